#!/usr/bin/env bash
# Checks the VSTGUI stand-in and the editor code against a real VSTGUI 4 (optional; the test
# command does not run it, since it needs a VST 3 SDK checkout with VSTGUI):
#   scripts/check-real-vstgui.sh SDK   (SDK holds vstgui4/, pluginterfaces/, base/, public.sdk/)
# 1. the include table of sdk/vstgui/header-scope.cmake against VSTGUI's own headers;
# 2. the class probes of that file compiled against VSTGUI's headers: what they assert of the
#    stand-in's headers holds for VSTGUI's;
# 3. every source and header of framework/gui/ and framework/gui/controls/ and the product's
#    editor and its pages compiled (syntax only) against VSTGUI's headers instead of the stand-in's.
# Prints one line per file; exits non-zero when anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sdk=${1:?usage: scripts/check-real-vstgui.sh SDK_FOLDER}
sdk=$(cd "$sdk" && pwd)
cxx=${CXX:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

compile() { # file: syntax check against VSTGUI; prints OK or FAIL and the first errors
  local out
  if out=$("$cxx" -std=c++17 -fsyntax-only -x c++ -DRELEASE=1 -I"$sdk/vstgui4" -I"$sdk" -I"$root" \
             $(pkg-config --cflags cairo) "$1" 2>&1); then
    echo "OK    ${1#"$root"/}"
  else
    echo "FAIL  ${1#"$root"/}"
    grep -m 3 'error' <<<"$out" | sed 's/^/        /'
    failed=1
  fi
}

echo "== include table against $sdk/vstgui4"
cmake -DREAL="$sdk/vstgui4" -P "$root/sdk/vstgui/check-header-scope.cmake" || failed=1

echo "== class probes against VSTGUI's headers"
cmake -DPROBES="$work/probes" -P "$root/sdk/vstgui/check-header-scope.cmake"
for probe in "$work"/probes/*.cpp; do
  compile "$probe"
done

echo "== editor code against VSTGUI's headers"
for file in "$root"/framework/gui/*.{h,cpp} "$root"/framework/gui/controls/*.{h,cpp} \
            "$root"/product/BarvoxEditor.{h,cpp} "$root"/product/RegistrationsPage.{h,cpp} \
            "$root"/product/SettingsExtras.{h,cpp} "$root"/product/OrganPage.{h,cpp} \
            "$root"/product/MorphStatus.{h,cpp} "$root"/product/LearnControls.{h,cpp}; do
  compile "$file"
done
exit $failed
