#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Prints one line; the
# package manager's own output goes to the log (MFK_SETUP_LOG, default build/setup.log) and is
# shown whole only when the installation fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=${MFK_SETUP_LOG:-$root/build/setup.log}

packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  juce-modules-source-data
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libxcb1-dev
  libxkbcommon-x11-dev
  libxcb-xtest0-dev
  fonts-roboto
  xvfb xauth
  libsmf-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
  libgl1-mesa-dri
  libjsoncpp-dev
  libjack-jackd2-dev liblo-dev
  jackd2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "packages: all ${#packages[@]} installed"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
mkdir -p "$(dirname "$log")"
echo "packages: installing ${missing[*]} (log: $log)"
if ! { "${sudo_cmd[@]}" apt-get update -q &&
       "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
       >"$log" 2>&1; then
  echo "packages: installation failed; the whole log follows" >&2
  cat "$log" >&2
  exit 1
fi
