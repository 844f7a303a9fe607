#!/usr/bin/env bash
# wine-test.sh start PREFIX | run PREFIX PROGRAM [ARGS...] | stop PREFIX | fresh PREFIX |
#              wait PREFIX PROGRAM [ARGS...]
# start: a fresh Wine prefix at PREFIX and a persistent wineserver for it (so each program starts
#        in well under a second); fails with a clear message when Wine cannot run at all.
# run:   one Windows program under that prefix; its exit status is the test's.
# run-x: the same for a program that draws (Wine's Direct2D needs an X display), failing plainly
#        when there is none.
# stop:  ends the prefix's wineserver (CTest runs it as cleanup, also after failures).
# fresh: a fresh Wine prefix at PREFIX, with no wineserver left running.
# wait:  one Windows program under PREFIX, then waits until every process it started has ended
#        (an uninstaller that runs on from a copy of itself); its exit status is the program's.
# once:  one Windows program in a prefix kept between runs (made on first use), its wineserver
#        stopped afterwards; for build steps. WINE names the wine program to use, if set.
set -uo pipefail
action=${1:?action} prefix=${2:?prefix}
shift 2

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installers: nothing here needs them, and they would want a network.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Direct3D, under Direct2D, without its command-stream thread: with it, a program that drew was
# now and then killed by SIGKILL as it exited, after its last line with every test passed (6 of
# 40 runs of win_gui_tests; none of 40 without the thread).
export WINE_D3D_CONFIG=${WINE_D3D_CONFIG:-csmt=0}

find_tool() { # name: in PATH, else Debian's private folder
  command -v "$1" 2>/dev/null || { [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"; }
}
wine=${WINE:-$(find_tool wine64 || find_tool wine || true)}
wineserver=$(find_tool wineserver || true)
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
  echo "Wine is not installed (no wine64/wine or wineserver found): the Windows tests cannot run." >&2
  exit 1
fi

# A new prefix at $prefix, or a clear message and failure when Wine cannot make one.
boot() {
  mkdir -p "$prefix"
  if ! timeout 180 "$wine" wineboot --init >"$prefix.start.log" 2>&1; then
    echo "Wine cannot start on this machine (wineboot failed)." >&2
    cat "$prefix.start.log" >&2
    "$wineserver" -k 2>/dev/null
    exit 1
  fi
}

case $action in
start)
  rm -rf "$prefix"
  mkdir -p "$prefix"
  log=$prefix.start.log
  if ! timeout 180 "$wine" wineboot --init >"$log" 2>&1; then
    echo "Wine cannot start on this machine (wineboot failed); the Windows tests fail." >&2
    cat "$log" >&2
    exit 1
  fi
  "$wineserver" -p </dev/null >/dev/null 2>&1
  answer=$(timeout 60 "$wine" cmd /c echo wine-ok 2>>"$log" | tr -d '\r')
  if [ "$answer" != "wine-ok" ]; then
    echo "Wine cannot start on this machine (cmd did not answer); the Windows tests fail." >&2
    cat "$log" >&2
    "$wineserver" -k 2>/dev/null
    exit 1
  fi
  touch "$prefix/.ready"
  echo "Wine prefix ready: $prefix ($("$wine" --version 2>/dev/null))"
  ;;
run | run-x)
  if [ "$action" = run-x ] && [ -z "${DISPLAY:-}" ]; then
    echo "no X display (DISPLAY is unset): Wine's Direct2D cannot draw; run under Xvfb" >&2
    exit 1
  fi
  program=${1:?program}
  shift
  if [ ! -f "$prefix/.ready" ]; then
    echo "no Wine prefix at $prefix: wine_start did not run or failed" >&2
    exit 1
  fi
  timeout 600 "$wine" "$program" "$@"
  ;;
once)
  program=${1:?program}
  shift
  if [ ! -f "$prefix/.ready" ]; then
    boot
    touch "$prefix/.ready"
  fi
  timeout 300 "$wine" "$program" "$@"
  status=$?
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  exit $status
  ;;
fresh)
  rm -rf "$prefix"
  boot
  timeout 60 "$wineserver" -w
  ;;
wait)
  program=${1:?program}
  shift
  # A server that stays one second after its last process, where Wine's default is three.
  "$wineserver" -p1
  timeout 300 "$wine" "$program" "$@"
  status=$?
  timeout 120 "$wineserver" -w
  exit $status
  ;;
stop)
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  exit 0
  ;;
*)
  echo "unknown action $action" >&2
  exit 2
  ;;
esac
