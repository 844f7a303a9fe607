#!/usr/bin/env bash
# check-installer.sh SETUP PREFIX TEST_PROGRAM VERSION: the Windows installer as a user runs it,
# silently (/S), in a fresh Wine prefix at PREFIX: the bundle must land in
# %CommonProgramFiles%\VST3 and barvox-render.exe in %ProgramFiles%\vxm Barvox, telling VERSION,
# the uninstaller be registered, TEST_PROGRAM pass on the installed bundle, and the registered
# uninstaller, run silently, take the bundle, its own folder and its entry away again.
# Exits 77 (skipped) when there is no SETUP: scripts/package.sh writes it, and the test command
# runs that before the tests.
set -uo pipefail
setup=${1:?setup} prefix=${2:?prefix} test=${3:?test program} version=${4:?version}
runner=$(cd "$(dirname "$0")" && pwd)/wine-test.sh
if [ ! -f "$setup" ]; then
  echo "no $setup: run scripts/package.sh first (the test command does)"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
win() { "$runner" wait "$prefix" "$@"; }
text() { win "$@" 2>/dev/null | tr -d '\r'; }
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vxm Barvox'

"$runner" fresh "$prefix" || exit 1
win "$setup" /S || fail "the installer failed"
common=$(text cmd /c echo %CommonProgramFiles%)
[[ $common == ?:\\* ]] || fail "no %CommonProgramFiles% ('$common')"
bundle="$common\\VST3\\vxm_barvox.vst3"
unix_bundle=$(text winepath -u "$bundle")
echo "installed bundle: $bundle ($unix_bundle)"
[ -f "$unix_bundle/Contents/x86_64-win/vxm_barvox.vst3" ] || fail "no module in $unix_bundle"
[ -f "$unix_bundle/Contents/Resources/moduleinfo.json" ] || fail "no moduleinfo.json in $unix_bundle"

uninstall=$(text reg query "$key" /v QuietUninstallString | sed -n 's/.*REG_SZ *//p')
echo "registered uninstaller: $uninstall"
[[ $uninstall == *'uninstall.exe" /S' ]] || fail "no silent uninstaller registered ('$uninstall')"
[ "$(text reg query "$key" /v DisplayVersion | sed -n 's/.*REG_SZ *//p')" != "" ] ||
  fail "no DisplayVersion"

MFK_TEST_BUNDLE=$bundle win "$test" --gtest_brief=1 || fail "$(basename "$test") on $bundle"

program=${uninstall%\" /S}
program=${program#\"}
# Beside the uninstaller, in %ProgramFiles%\vxm Barvox.
render=${program%\\uninstall.exe}\\barvox-render.exe
told=$(text "$render" --version)
[ "$told" = "barvox-render $version" ] || fail "$render --version says '$told'"
echo "installed renderer: $render ($told)"
unix_program=$(text winepath -u "$program")
win "$program" /S || fail "the uninstaller failed"
[ ! -e "$unix_bundle" ] || fail "the uninstaller left $unix_bundle"
[ ! -e "$(dirname "$unix_program")" ] || fail "the uninstaller left $(dirname "$unix_program")"
win reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left its registry entry"
echo "installer: installed, tested and removed"
