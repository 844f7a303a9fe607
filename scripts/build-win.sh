#!/usr/bin/env bash
# Cross-builds the Windows x64 bundle (build/win/vxm_barvox.vst3) and the Windows test programs
# with MinGW-w64. Run them under Wine with: ctest --test-dir build/win
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMFK_WARNINGS_AS_ERRORS=ON -DMFK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
