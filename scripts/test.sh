#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# the whole suite in both builds, after packaging the plain and Windows builds, whose package
# tests install the archives. The X11 tests run against a private Xvfb server, the JACK tests
# against a private JACK server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=$(nproc)
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMFK_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
}

build "$root/build/test"
build "$root/build/asan" -DMFK_SANITIZE=ON
# The Windows bundle and its test programs, cross-built with MinGW-w64.
JOBS=$jobs "$root/scripts/build-win.sh" "$root/build/win"
# Two clang builds with only their own targets: the fuzz targets (libFuzzer, ASan, UBSan) and
# the ThreadSanitizer tests (the stress tests and the suite's threaded tests).
clang_build() { # dir, target, extra cmake args...
  local dir=$1 target=$2; shift 2
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMFK_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" --target "$target" --parallel "$jobs"
}
clang_build "$root/build/tsan" tsan-all -DMFK_TSAN=ON
clang_build "$root/build/fuzz" fuzz-all -DMFK_FUZZ=ON

# The release archives and installers into dist/, from the plain and the Windows builds,
# assembled a second time to check that the bytes repeat; the package tests of both builds
# install them.
echo "== packages"
JOBS=$jobs "$root/scripts/package.sh" --linux-build "$root/build/test" \
  --windows-build "$root/build/win" --check-reproducible

# The X11 tests' own server. Xvfb picks a display no other server holds and writes its number
# to the -displayfd descriptor once it accepts clients.
xvfb_dir=$(mktemp -d)
: >"$xvfb_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_dir/display" \
  >"$xvfb_dir/output" 2>&1 &
xvfb=$!
# The Windows tests' wineserver is stopped by their own CTest cleanup; this covers an interrupt.
stop_wine() { WINEPREFIX=$root/build/win/wine-prefix "$root/tests/win32/wine-test.sh" stop \
  "$root/build/win/wine-prefix" >/dev/null 2>&1 || true; }
jackd_pid=
stop_jackd() { [[ -z $jackd_pid ]] || { kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; } || true; }
trap 'stop_wine; stop_jackd; kill $xvfb 2>/dev/null || true; rm -rf "$xvfb_dir"' EXIT
number=
for ((tenths = 0; tenths < 600; ++tenths)); do
  # read fails on a line without its newline yet, so a number half written is read again.
  if read -r number <"$xvfb_dir/display" && [[ $number =~ ^[0-9]+$ ]]; then break; fi
  number=
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
problem=
if ! kill -0 "$xvfb" 2>/dev/null; then
  problem="exited before it named a display"
elif [[ -z $number ]]; then
  problem="named no display within 60 s"
fi
if [[ -n $problem ]]; then
  echo "test.sh: the X server did not start: Xvfb $problem. Its output:" >&2
  cat "$xvfb_dir/output" >&2
  exit 1
fi
echo "== X server: Xvfb on :$number"
export DISPLAY=:$number

# The JACK tests' own server: the dummy driver at 48 kHz in periods of 256, synchronous (each
# period waits for every client, so that frames stay exact on a loaded machine), under a name of
# this run's own.
export JACK_DEFAULT_SERVER=barvox-test-$$
jackd -n "$JACK_DEFAULT_SERVER" -S -t 5000 -d dummy -r 48000 -p 256 >"$xvfb_dir/jackd" 2>&1 &
jackd_pid=$!
for ((tenths = 0; tenths < 100; ++tenths)); do
  jack_lsp >/dev/null 2>&1 && break
  kill -0 "$jackd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
  echo "test.sh: the JACK server $JACK_DEFAULT_SERVER did not start. Its output:" >&2
  cat "$xvfb_dir/jackd" >&2
  exit 1
fi
echo "== JACK server: jackd $JACK_DEFAULT_SERVER (dummy, 48000 Hz, periods of 256)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== plain build"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
ctest --test-dir "$root/build/asan" --output-on-failure --parallel "$jobs"
echo "== Windows build under Wine"
ctest --test-dir "$root/build/win" --output-on-failure
echo "== ThreadSanitizer build"
ctest --test-dir "$root/build/tsan" --output-on-failure
echo "== fuzz targets, short fixed runs"
ctest --test-dir "$root/build/fuzz" --output-on-failure --parallel "$jobs"
