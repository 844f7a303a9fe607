#!/usr/bin/env bash
# check-render.sh PREFIX BUNDLE RENDER GONE_RENDER LINUX_RENDER DEMO: barvox-render.exe under
# Wine in the test prefix PREFIX, in a folder named with accents and CJK letters:
# - the demo through the Windows bundle, as a dump, as an output file with a saved state, and
#   again from that state, byte for byte as LINUX_RENDER (the Linux build's) writes them;
# - option and file errors: one line, the exit status, and no file made or left behind;
# - an existing output replaced whole, its other hard link keeping the old bytes;
# - Ctrl+C (Wine turns SIGINT into it) while a temporary file is open: removed, status
#   STATUS_CONTROL_C_EXIT;
# - GONE_RENDER, built with a default bundle that does not exist, takes the installed one in
#   %CommonProgramFiles%\VST3 (BUNDLE, the build's, linked there), and says so.
set -uo pipefail
prefix=${1:?prefix} bundle=${2:?bundle} render=${3:?render} gone_render=${4:?gone render}
linux=${5:?linux render} demo=${6:?demo}
here=$(cd "$(dirname "$0")" && pwd)
runner=$here/wine-test.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
for file in "$linux" "$demo"; do
  [ -f "$file" ] || fail "no $file: build the Linux build first (MFK_LINUX_BUILD_DIR names it; the test command builds it)"
done
[ -f "$prefix/.ready" ] || fail "no Wine prefix at $prefix: wine_start did not run or failed"
# Wine reads a program's arguments in the locale's character set.
export LC_ALL=C.UTF-8

top=$(mktemp -d)
installed="$prefix/drive_c/Program Files/Common Files/VST3/vxm_barvox.vst3"
trap 'chmod -R u+w "$top"; rm -rf "$top"; rm -f "$installed"' EXIT
work="$top/Ünïcødé 音楽"
mkdir -p "$work"
cd "$work" || exit 1
cp "$demo" demo.mid

# win PROGRAM ARGS...: the Windows program, its standard output and error (line feeds only) in
# out.txt and err.txt beside this folder, its status in $status.
win() {
  "$runner" run "$prefix" "$@" >"$top/out.txt" 2>"$top/err.bin"
  status=$?
  tr -d '\r' <"$top/err.bin" >"$top/err.txt"
}
same() { cmp -s "$1" "$2" || fail "$3: $1 and $2 differ"; }

# The Linux build's renderer, with its own bundle, writes what the Windows one must match.
options=(--a 888000000 --b 008880000 --preset "B-3 X" --morph-mode switch --send-edits
  --rate 44100 --block 256)
"$linux" demo.mid --dump >"$top/linux-dump.txt" 2>/dev/null || fail "$linux on the demo"
"$linux" demo.mid -o "$top/linux-out.mid" --save-state "$top/linux-state.bin" "${options[@]}" \
  2>/dev/null || fail "$linux with options"
"$linux" demo.mid --state "$top/linux-state.bin" --dump >"$top/linux-state-dump.txt" 2>/dev/null ||
  fail "$linux with the state"

# The demo by its full Windows path, backslashes and all.
win "$render" "Z:${work//\//\\}\\demo.mid" --dump
[ $status -eq 0 ] || fail "the demo's dump: status $status: $(cat "$top/err.txt")"
same "$top/out.txt" "$top/linux-dump.txt" "the demo's dump"
grep -q "control-change 22 127" "$top/out.txt" || fail "the dump holds no drawbar controller"
grep -q "drawbar controllers sent" "$top/err.txt" || fail "no summary: $(cat "$top/err.txt")"
win "$render" demo.mid -o out.mid --save-state state.bin "${options[@]}"
[ $status -eq 0 ] || fail "the demo with options: status $status: $(cat "$top/err.txt")"
same out.mid "$top/linux-out.mid" "the output file"
same state.bin "$top/linux-state.bin" "the saved state"
win "$render" demo.mid --state state.bin --dump
[ $status -eq 0 ] || fail "the demo from the state: status $status: $(cat "$top/err.txt")"
same "$top/out.txt" "$top/linux-state-dump.txt" "the dump from the saved state"
echo "demo: the dump, the output file and the state are the Linux build's, byte for byte"

# An existing output is replaced whole; another hard link to it keeps the old bytes.
printf 'old' >replaced.mid
ln replaced.mid other-name.mid
win "$render" demo.mid -o replaced.mid --save-state state.bin "${options[@]}"
[ $status -eq 0 ] || fail "replacing an output: status $status: $(cat "$top/err.txt")"
same replaced.mid "$top/linux-out.mid" "the replaced output"
[ "$(cat other-name.mid)" = old ] || fail "the output's other hard link changed"
rm other-name.mid replaced.mid
echo "replace: the output replaced whole, its other link kept"

# The errors. Each leaves the folder as it was: no output, no temporary file.
printf 'these are not MIDI bytes\n' >text.mid
cp demo.mid good.mid
ln good.mid hard.mid
printf 'old' >readonly.mid
chmod a-w readonly.mid
mkdir folder
before=$(ls -A)
# refuse STATUS MESSAGE ARGS...
refuse() {
  local want=$1 message=$2
  shift 2
  win "$render" "$@"
  [ $status -eq "$want" ] || fail "$*: status $status, not $want ($(cat "$top/err.txt"))"
  [ "$(wc -l <"$top/err.txt")" -eq 1 ] || fail "$*: not one line: $(cat "$top/err.txt")"
  grep -qF -- "$message" "$top/err.txt" || fail "$*: '$(cat "$top/err.txt")' does not say '$message'"
  [ ! -s "$top/out.txt" ] || fail "$*: printed $(cat "$top/out.txt")"
  [ "$(ls -A)" = "$before" ] || fail "$*: left $(ls -A)"
}
refuse 1 "missing.mid: cannot open: " missing.mid -o out.mid
refuse 1 "text.mid: not a MIDI file" text.mid -o out.mid
refuse 2 "--first-cc '200': the first drawbar controller is a number 0..127" good.mid -o out.mid --first-cc 200
refuse 2 "no output given" good.mid
refuse 1 "folder: is a directory, not a file" folder -o out.mid
refuse 1 "NUL: is a device, not a file" NUL -o out.mid
refuse 1 "folder: is a directory, not a file" good.mid -o folder
refuse 1 "NUL: is a device, not a file" good.mid -o NUL
refuse 1 "good.mid: the same file as the input" good.mid -o good.mid
refuse 1 "GOOD.MID: the same file as the input" good.mid -o GOOD.MID
refuse 1 ".\\folder\\..\\good.mid: the same file as the input" good.mid -o '.\folder\..\good.mid'
refuse 1 "hard.mid: the same file as the input" good.mid --dump --save-state hard.mid
refuse 1 "NEW.MID: the same file as the output new.mid" good.mid -o new.mid --save-state NEW.MID
refuse 1 "good.mid: the same file as the state" text.mid -o good.mid --state good.mid
refuse 1 "readonly.mid: cannot replace a read-only file" good.mid -o readonly.mid
refuse 1 "no\\such\\out.mid: cannot create: " good.mid -o 'no\such\out.mid'
refuse 1 "folder: not a VST 3 bundle (a folder NAME.vst3 holding Contents\\x86_64-win\\NAME.vst3)" \
  good.mid -o out.mid --bundle folder
refuse 1 "text.mid: not a processor state" good.mid -o out.mid --state text.mid
[ "$(cat readonly.mid)" = old ] || fail "the read-only file changed"
echo "errors: one line each, nothing left behind"

# Ctrl+C while the state's temporary file is open: the dump of many notes fills a pipe that no
# one reads, so the program waits in its last write with the temporary file made.
notes=$top/notes
printf '\x00\x90\x3c\x64\x01\x80\x3c\x00' >"$notes"
for _ in $(seq 12); do cat "$notes" "$notes" >"$notes.2" && mv "$notes.2" "$notes"; done
length=$(($(stat -c %s "$notes") + 4))
{
  printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk'
  printf "\\x$(printf %02x $((length >> 24 & 255)))\\x$(printf %02x $((length >> 16 & 255)))"
  printf "\\x$(printf %02x $((length >> 8 & 255)))\\x$(printf %02x $((length & 255)))"
  cat "$notes"
  printf '\x00\xff\x2f\x00'
} >notes.mid
before=$(ls -A)
mkfifo "$top/stdout"
exec 3<>"$top/stdout"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINEPREFIX=$prefix WINEDEBUG=-all "$wine" "$render" notes.mid --dump --save-state interrupted.bin \
  >"$top/stdout" 2>/dev/null &
pid=$!
temporary() { compgen -G '.interrupted.bin.*' >/dev/null; }
for ((tenths = 0; tenths < 300; ++tenths)); do temporary && break; sleep 0.1; done
temporary || { kill -9 $pid; fail "no temporary file of the state appeared"; }
sleep 0.5 # into the write that waits
kill -INT $pid
wait $pid
status=$?
exec 3<&-
# STATUS_CONTROL_C_EXIT is 0xC000013A; Wine hands its low byte to the shell.
[ $status -eq $((0xC000013A & 0xFF)) ] || fail "Ctrl+C: status $status"
# The file goes when Wine has closed the ended process's handles.
for ((tenths = 0; tenths < 50; ++tenths)); do temporary || break; sleep 0.1; done
[ "$(ls -A)" = "$before" ] || fail "Ctrl+C left $(ls -A)"
echo "Ctrl+C: the temporary file removed, status 0x3A"

# Without the build's bundle, the one where the installer puts it, named in the summary.
rm -f "$installed"
win "$gone_render" demo.mid --dump
[ $status -eq 1 ] || fail "no bundle at all: status $status"
grep -qF "the build's bundle is gone, and no bundle is installed as C:\\Program Files\\Common Files\\VST3\\vxm_barvox.vst3 (name one with --bundle)" \
  "$top/err.txt" || fail "no bundle at all: $(cat "$top/err.txt")"
mkdir -p "$(dirname "$installed")"
ln -s "$bundle" "$installed"
win "$gone_render" demo.mid --dump
[ $status -eq 0 ] || fail "the installed bundle: status $status: $(cat "$top/err.txt")"
same "$top/out.txt" "$top/linux-dump.txt" "the dump through the installed bundle"
grep -qF "used the installed bundle C:\\Program Files\\Common Files\\VST3\\vxm_barvox.vst3" \
  "$top/err.txt" || fail "the summary does not name the installed bundle: $(cat "$top/err.txt")"
echo "installed bundle: taken when the build's is gone, and named"
