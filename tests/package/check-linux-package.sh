#!/usr/bin/env bash
# check-linux-package.sh archive|deb DIST VERSION DEMO.mid TEST_PROGRAM...
# archive: unpacks DIST's .tar.gz, runs its install.sh with a temporary HOME, runs each test
#          program on the bundle it installed and the installed barvox-render on DEMO.mid, then
#          checks that uninstall.sh leaves none of the installed files behind.
# deb:     unpacks DIST's .deb with dpkg -x into a temporary root, checks its Depends and runs
#          the same programs on the bundle in its /usr/lib/vst3.
# Exits 77 (skipped) when DIST holds no such file: scripts/package.sh writes them, and the test
# command runs it before the tests.
set -euo pipefail
kind=${1:?kind} dist=${2:?dist} version=${3:?version} demo=${4:?demo}
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $kind in
archive) file=$dist/vxm-barvox-$version-linux-x86_64.tar.gz ;;
deb) file=$dist/vxm-barvox_${version}_amd64.deb ;;
*) echo "unknown kind $kind" >&2; exit 2 ;;
esac
if [ ! -f "$file" ]; then
  echo "no $file: run scripts/package.sh first (the test command does)"
  exit 77
fi

# run_on BUNDLE RENDER TEST_PROGRAM...: the installed renderer and the tests on BUNDLE.
run_on() {
  local bundle=$1 render=$2 test
  shift 2
  [ -f "$bundle/Contents/x86_64-linux/vxm_barvox.so" ] || fail "no module in $bundle"
  [ "$("$render" --version)" = "barvox-render $version" ] || fail "$render --version"
  "$render" --bundle "$bundle" "$demo" --dump >"$work/render.txt" 2>"$work/render.log" ||
    fail "$render on $demo: $(cat "$work/render.log")"
  grep -q "control-change 22" "$work/render.txt" || fail "$render sent no drawbar controller"
  for test in "$@"; do
    echo "== $(basename "$test") on $bundle"
    MFK_TEST_BUNDLE=$bundle "$test" --gtest_brief=1 || fail "$(basename "$test") on $bundle"
  done
}

# portable DIR: every program and module below DIR loads with the C library of glibc 2.34 and
# needs no C++ library of the system's (it is linked in).
portable() {
  local elf newest
  while IFS= read -r -d '' elf; do
    [ "$(head -c 4 "$elf" | tail -c 3)" = ELF ] || continue
    newest=$(objdump -T "$elf" | grep -o 'GLIBC_2\.[0-9.]*' | sort -uV | tail -n 1)
    echo "$(basename "$elf"): $newest"
    [ "$(printf '%s\n' "$newest" GLIBC_2.34 | sort -V | tail -n 1)" = GLIBC_2.34 ] ||
      fail "$elf needs $newest"
    ! objdump -T "$elf" | grep -q -E 'GLIBCXX_|CXXABI_' || fail "$elf needs the system's libstdc++"
  done < <(find "$1" -type f \( -name '*.so' -o -perm -u+x \) -print0)
}

if [ "$kind" = archive ]; then
  tar -C "$work" -xzf "$file"
  unpacked=$work/vxm-barvox-$version-linux-x86_64
  home=$work/home
  mkdir -p "$home"
  HOME=$home "$unpacked/install.sh" | tee "$work/install.txt"
  # Every bundle and program of the archive, in its place.
  for item in "$unpacked"/vst3/* "$unpacked"/lv2/* "$unpacked"/bin/*; do
    [ -e "$item" ] || continue
    case $item in
    */vst3/*) installed=$home/.vst3 ;;
    */lv2/*) installed=$home/.lv2 ;;
    */bin/*) installed=$home/.local/bin ;;
    esac
    installed=$installed/$(basename "$item")
    diff -r "$item" "$installed" || fail "$installed differs from the archive's"
  done
  portable "$unpacked"
  run_on "$home/.vst3/vxm_barvox.vst3" "$home/.local/bin/barvox-render" "$@"
  # Without --bundle the installed renderer takes the installed bundle and names no build tree.
  HOME=$home "$home/.local/bin/barvox-render" "$demo" --dump >"$work/default.txt" \
    2>"$work/default.log" || fail "barvox-render without --bundle: $(cat "$work/default.log")"
  cmp -s "$work/render.txt" "$work/default.txt" || fail "without --bundle it rendered otherwise"
  ! grep -q -E "installed bundle|gone" "$work/default.log" ||
    fail "barvox-render without --bundle said: $(cat "$work/default.log")"
  HOME=$home "$unpacked/uninstall.sh"
  left=$(find "$home" -mindepth 1 -not -type d)
  [ -z "$left" ] || fail "uninstall.sh left $left"
  echo "archive: installed, tested and removed"
else
  depends=$(dpkg-deb -f "$file" Depends)
  echo "Depends: $depends"
  [[ $depends == *"libc6 (>= "* && $depends == *libcairo2* ]] || fail "Depends lacks libc6 or libcairo2"
  [[ $depends != *libstdc++* ]] || fail "the package depends on libstdc++, which is linked in"
  dpkg -x "$file" "$work/root"
  portable "$work/root"
  run_on "$work/root/usr/lib/vst3/vxm_barvox.vst3" "$work/root/usr/bin/barvox-render" "$@"
  echo "deb: unpacked and tested"
fi
