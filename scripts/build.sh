#!/usr/bin/env bash
# Builds the plug-in bundle and the command-line renderer, installs the bundle into ~/.vst3/ and
# renders the demo MIDI file through the installed bundle, printing what the plug-in sends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=$root/build/release
log=$build/build.log
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" --parallel "$(nproc)" --target vxm_barvox barvox-render barvox-demo; } \
       >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/vxm_barvox.vst3"
cp -r "$build/vxm_barvox.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/vxm_barvox.vst3"
echo "rendering $build/tools/demo.mid:"
"$build/tools/barvox-render" --bundle "$HOME/.vst3/vxm_barvox.vst3" "$build/tools/demo.mid" --dump
