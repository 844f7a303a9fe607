#!/usr/bin/env bash
# Builds the plug-in bundles, the JACK program and the command-line renderer, installs the VST 3
# bundle into ~/.vst3/, the LV2 bundle into ~/.lv2/ and the JACK program into ~/.local/bin/, and
# renders the demo MIDI file through the installed VST 3 bundle, printing what the plug-in sends.
# One line per step; each step's full output is kept in build/release/<step>.log and shown
# whole when that step fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
mkdir -p "$build"

# Only what this command uses: the tests, the Windows build and packaging install their own.
MFK_SETUP_LOG=$build/setup.log "$root/scripts/setup.sh" main

# step NAME TEXT COMMAND...: runs COMMAND with its output in $build/NAME.log.
step() {
  local log=$build/$1.log text=$2
  shift 2
  echo "$text (log: $log)"
  if ! "$@" >"$log" 2>&1; then
    echo "$text failed; the whole log follows" >&2
    cat "$log" >&2
    exit 1
  fi
}

installed=$HOME/.vst3/vxm_barvox.vst3
installed_lv2=$HOME/.lv2/vxm_barvox.lv2
install_bundle() {
  mkdir -p "$HOME/.vst3" && rm -rf "$installed" && cp -r "$build/vxm_barvox.vst3" "$HOME/.vst3/"
}
install_lv2_bundle() {
  mkdir -p "$HOME/.lv2" && rm -rf "$installed_lv2" && cp -r "$build/vxm_barvox.lv2" "$HOME/.lv2/"
}

step configure "configuring" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DMFK_BUILD_TESTS=OFF -DMFK_BUILD_BENCHMARKS=OFF
step build "building the bundles, the JACK program and the renderer" \
  cmake --build "$build" --parallel "$(nproc)" --target vxm_barvox vxm_barvox_lv2 vxm-barvox \
  barvox-render barvox-demo
step install "installing the bundle into $installed" install_bundle
step install-lv2 "installing the LV2 bundle into $installed_lv2" install_lv2_bundle
step install-jack "installing the JACK program as $HOME/.local/bin/vxm-barvox" \
  install -D -m 755 "$build/formats/jack/vxm-barvox" "$HOME/.local/bin/vxm-barvox"
# The rendering is the demo itself: its events go to standard output, its summary to standard
# error, once the run has succeeded.
echo "rendering $build/tools/demo.mid (events: $build/render.txt, log: $build/render.log)"
if ! "$build/tools/barvox-render" --bundle "$installed" "$build/tools/demo.mid" --dump \
     >"$build/render.txt" 2>"$build/render.log"; then
  echo "rendering failed; its whole output follows" >&2
  cat "$build/render.txt" "$build/render.log" >&2
  exit 1
fi
cat "$build/render.txt"
cat "$build/render.log" >&2
