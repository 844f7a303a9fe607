#!/usr/bin/env bash
# The built LV2 bundle as a host's scanner sees it: its descriptions pass lv2_validate against
# the installed LV2 schemas, and lilv, from a private LV2_PATH, lists the plug-in with its class,
# its editor and every port. lv2_validate exits 0 whatever it found, so its count is read.
# Usage: check-bundle.sh BUNDLE_DIR PLUGIN_URI PORT_COUNT
set -euo pipefail
bundle=$1 uri=$2 ports=$3
fail() { echo "check-bundle: $*" >&2; exit 1; }

report=$(lv2_validate "$bundle"/*.ttl 2>&1) || fail "lv2_validate failed: $report"
grep -q '^Found 0 errors among' <<<"$report" || fail "lv2_validate: $report"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$dir/vxm_barvox.lv2"
export LV2_PATH=$dir:/usr/lib/lv2
lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info=$(lv2info "$uri")
grep -q 'Class: *MIDI$' <<<"$info" || fail "class is not MIDI: $info"
grep -q 'Class: *http://lv2plug.in/ns/extensions/ui#X11UI' <<<"$info" || fail "no X11 editor"
count=$(grep -c '^	Port [0-9]*:$' <<<"$info")
[ "$count" -eq "$ports" ] || fail "$count ports listed, $ports expected"
echo "check-bundle: valid, listed with $count ports"
