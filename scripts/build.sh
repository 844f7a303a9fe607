#!/usr/bin/env bash
# Builds the plug-in bundle and installs it into ~/.vst3/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --parallel "$(nproc)" --target vxm_barvox
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/vxm_barvox.vst3"
cp -r "$root/build/release/vxm_barvox.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/vxm_barvox.vst3"
