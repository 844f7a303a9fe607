#!/usr/bin/env bash
# Installs the Debian packages of the groups named (default: all of them) and prints one line;
# the package manager's own output goes to the log (MFK_SETUP_LOG, default build/setup.log) and
# is shown whole only when the installation fails.
#   scripts/setup.sh main               what the main command builds and runs (scripts/build.sh)
#   scripts/setup.sh main windows ...   several groups
#   scripts/setup.sh                    every group (the test command)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=${MFK_SETUP_LOG:-$root/build/setup.log}

declare -A groups
# The bundle, barvox-render and the demo file.
groups[main]="build-essential cmake pkg-config
  juce-modules-source-data
  libcairo2-dev libpango1.0-dev libfontconfig-dev libxcb1-dev libxkbcommon-x11-dev
  fonts-roboto
  lv2-dev
  libjack-jackd2-dev liblo-dev"
# The suite, the benchmarks, the sanitizer and fuzz builds and their X server.
groups[tests]="git
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libxcb-xtest0-dev
  xvfb xauth
  libsmf-dev
  libjsoncpp-dev
  sordi liblilv-dev lilv-utils
  jackd2"
# The Windows bundle, cross-built, and Wine for its tests.
groups[windows]="g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
  libgl1-mesa-dri"
# scripts/package.sh: the Debian package and its check, the Windows archive and installer.
groups[packaging]="git dpkg-dev lintian help2man zip nsis"

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(main tests windows packaging)
packages=()
declare -A seen
for group in "${wanted[@]}"; do
  if [ -z "${groups[$group]+set}" ]; then
    echo "setup.sh: no group '$group' (groups: main tests windows packaging)" >&2
    exit 2
  fi
  read -r -a listed <<<"${groups[$group]//$'\n'/ }"
  for p in "${listed[@]}"; do
    [ -n "${seen[$p]+set}" ] || packages+=("$p")
    seen[$p]=1
  done
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "packages (${wanted[*]}): all ${#packages[@]} installed"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
mkdir -p "$(dirname "$log")"
echo "packages (${wanted[*]}): installing ${missing[*]} (log: $log)"
if ! { "${sudo_cmd[@]}" apt-get update -q &&
       "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
       >"$log" 2>&1; then
  echo "packages: installation failed; the whole log follows" >&2
  cat "$log" >&2
  exit 1
fi
