#!/usr/bin/env bash
# Builds what ships and writes the release archives and installers into dist/:
#   vxm-barvox-VERSION-linux-x86_64.tar.gz      bundles, programs, install.sh and uninstall.sh
#   vxm-barvox_VERSION_amd64.deb                the same for /usr/lib/vst3, /usr/lib/lv2, /usr/bin
#   vxm-barvox-VERSION-windows-x64.zip          the Windows bundle (and programs, where built)
#   vxm-barvox-VERSION-windows-x64-setup.exe    its installer (NSIS)
# What ships is each build's shipping.txt (cmake/shipped.cmake); VERSION is CMakeLists.txt's.
# The archives are reproducible: entries sorted, owners and modes fixed, every time the last
# commit's (SOURCE_DATE_EPOCH, when set, wins).
#   --linux-build DIR     the Linux build to take (default build/release, configured as Release)
#   --windows-build DIR   the MinGW-w64 build to take (default build/win-release)
#   --out DIR             where the files go (default dist/)
#   --check-reproducible  assemble everything a second time from fresh copies and compare bytes
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$root/build/release
windows_build=$root/build/win-release
out=$root/dist
check=0
while [ $# -gt 0 ]; do
  case $1 in
  --linux-build) linux_build=$(realpath -m "$2"); shift ;;
  --windows-build) windows_build=$(realpath -m "$2"); shift ;;
  --out) out=$(realpath -m "$2"); shift ;;
  --check-reproducible) check=1 ;;
  *) echo "package.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out" "$root/build"
log=$root/build/package.log
: >"$log"

MFK_SETUP_LOG=$root/build/package-setup.log "$root/scripts/setup.sh" main windows packaging

fail() { echo "package.sh: $*; the log follows ($log)" >&2; tail -n 60 "$log" >&2; exit 1; }
run() { "$@" >>"$log" 2>&1 || fail "'$*' failed"; }

# A build that is not configured yet is configured for shipping: optimised, without tests.
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
  run cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DMFK_BUILD_TESTS=OFF \
    -DMFK_BUILD_BENCHMARKS=OFF
fi
if [ ! -f "$windows_build/CMakeCache.txt" ]; then
  run cmake -S "$root" -B "$windows_build" -DCMAKE_BUILD_TYPE=Release -DMFK_BUILD_TESTS=OFF \
    -DMFK_BUILD_BENCHMARKS=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
version_of() { sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt"; }
version=$(version_of "$linux_build")
[ -n "$version" ] && [ "$version" = "$(version_of "$windows_build")" ] ||
  fail "the builds disagree on the version ('$version', '$(version_of "$windows_build")')"
for build in "$linux_build" "$windows_build"; do
  run cmake "$build" # (re)writes shipping.txt
  targets=$(cut -d' ' -f2 "$build/shipping.txt" | paste -sd' ')
  echo "building $targets in $build (log: $log)"
  # shellcheck disable=SC2086
  run cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target $targets
done

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022
linux_name=vxm-barvox-$version-linux-x86_64
windows_name=vxm-barvox-$version-windows-x64
deb_name=vxm-barvox_${version}_amd64.deb

is_elf() { [ "$(od -An -tx1 -N4 "$1" | tr -d ' ')" = "7f454c46" ]; }
is_pe() { [ "$(od -An -tx1 -N2 "$1" | tr -d ' ')" = "4d5a" ]; }

# stage_shipped BUILD FOLDER: copies what BUILD ships into FOLDER/vst3, FOLDER/lv2, FOLDER/bin,
# stripped of what only a debugger reads.
stage_shipped() {
  local build=$1 folder=$2 kind target path
  while read -r kind target path; do
    mkdir -p "$folder/$kind"
    cp -R "$path" "$folder/$kind/"
  done <"$build/shipping.txt"
  while IFS= read -r -d '' file; do
    if is_elf "$file"; then
      strip --strip-unneeded --remove-section=.comment "$file"
    elif is_pe "$file"; then
      x86_64-w64-mingw32-strip --strip-unneeded "$file"
    fi
  done < <(find "$folder" -type f -print0)
}

# normalize FOLDER: the modes and times every archive gets, whatever the umask and the build did.
normalize() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  while IFS= read -r -d '' file; do
    if { is_elf "$file" && [[ $file != *.so ]]; } || [[ $file == *.sh ]]; then chmod 755 "$file"; fi
  done < <(find "$1" -path '*/bin/*' -type f -print0 -o -name '*.sh' -type f -print0)
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

tar_gz() { # FOLDER NAME OUTPUT: FOLDER/NAME as a .tar.gz
  tar -C "$1" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$2" | gzip -n -9 >"$3"
}

zip_folder() { # FOLDER NAME OUTPUT: FOLDER/NAME as a .zip, entries sorted, no extra fields
  rm -f "$3"
  (cd "$1" && find "$2" -type f | sort | zip -X -D -q -9 "$3" -@)
}

# What each program is, for the NAME line of its manual page (from --help and --version).
declare -A purpose=(
  [barvox-render]="run a MIDI file through the vxm Barvox plug-in as a host does"
  [vxm-barvox]="vxm Barvox as a JACK program"
)

# deb_tree TREE STAGE: the Debian package's files and control fields in TREE, from the staged
# archive folder STAGE.
deb_tree() {
  local tree=$1 stage=$2
  mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc/vxm-barvox" "$tree/usr/share/lintian/overrides"
  local kind dest
  for kind in vst3 lv2 bin; do
    [ -d "$stage/$kind" ] || continue
    case $kind in vst3) dest=usr/lib/vst3 ;; lv2) dest=usr/lib/lv2 ;; bin) dest=usr/bin ;; esac
    mkdir -p "$tree/$dest"
    cp -R "$stage/$kind/." "$tree/$dest/"
  done
  cp "$root/packaging/deb/copyright" "$tree/usr/share/doc/vxm-barvox/copyright"
  cp "$root/packaging/deb/lintian-overrides" "$tree/usr/share/lintian/overrides/vxm-barvox"
  gzip -n -9 -c "$root/README.md" >"$tree/usr/share/doc/vxm-barvox/README.md.gz"
  {
    echo "vxm-barvox ($version) stable; urgency=medium"
    echo
    echo "  * Release $version."
    echo
    echo " -- vxm <packages@vxm.invalid>  $(date -R -d "@$SOURCE_DATE_EPOCH")"
  } | gzip -n -9 >"$tree/usr/share/doc/vxm-barvox/changelog.gz"
  if [ -d "$tree/usr/bin" ]; then
    mkdir -p "$tree/usr/share/man/man1"
    local program name
    for program in "$tree"/usr/bin/*; do
      name=$(basename "$program")
      help2man --no-info --no-discard-stderr --name="${purpose[$name]:-a program of vxm Barvox}" \
        "$program" 2>>"$log" | gzip -n -9 >"$tree/usr/share/man/man1/$name.1.gz"
    done
  fi

  # Depends: the libraries the modules and programs need, as dpkg-shlibdeps finds them.
  local work elves
  work=$(mktemp -d)
  mkdir -p "$work/debian"
  printf 'Source: vxm-barvox\n\nPackage: vxm-barvox\nArchitecture: amd64\n' >"$work/debian/control"
  elves=()
  while IFS= read -r -d '' file; do is_elf "$file" && elves+=("-e$file"); done \
    < <(find "$tree/usr" -type f -print0 | sort -z)
  local depends
  depends=$(cd "$work" && dpkg-shlibdeps -O "${elves[@]}" 2>>"$log" | sed -n 's/^shlibs:Depends=//p')
  rm -rf "$work"
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"
  normalize "$tree"
  (cd "$tree" && find usr -type f | sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
  cat >"$tree/DEBIAN/control" <<EOF
Package: vxm-barvox
Version: $version
Architecture: amd64
Maintainer: vxm <packages@vxm.invalid>
Installed-Size: $(du -sk --apparent-size "$tree/usr" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Description: MIDI effect that morphs between two organ drawbar registrations
 vxm Barvox holds two drawbar registrations (manuals A and B, nine drawbars
 each) and turns the modulation wheel, or another controller, into a
 crossfade between them, sent to an organ as drawbar control-change messages.
 It catches incoming drawbar controllers and passes all other MIDI and the
 audio through.
 .
 This package holds the VST 3 bundle (in /usr/lib/vst3, where hosts look) and
 the command-line renderer barvox-render.
EOF
  chmod 644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
  touch -d "@$SOURCE_DATE_EPOCH" "$tree/DEBIAN" "$tree/DEBIAN"/*
}

# The NSIS include that names what the installer puts where and the uninstaller removes.
nsis_list() {
  local stage=$1 item name
  {
    echo '!macro InstallShipped'
    for item in "$stage"/vst3/*; do
      name=$(basename "$item")
      echo "  RMDir /r \"\$COMMONFILES64\\VST3\\$name\""
      echo "  SetOutPath \"\$COMMONFILES64\\VST3\\$name\""
      echo "  File /r \"$item/*\""
    done
    if [ -d "$stage/bin" ]; then
      echo '  SetOutPath "$INSTDIR"'
      for item in "$stage"/bin/*; do echo "  File \"$item\""; done
    fi
    echo '!macroend'
    echo '!macro RemoveShipped'
    for item in "$stage"/vst3/*; do
      echo "  RMDir /r \"\$COMMONFILES64\\VST3\\$(basename "$item")\""
    done
    if [ -d "$stage/bin" ]; then
      for item in "$stage"/bin/*; do echo "  Delete \"\$INSTDIR\\$(basename "$item")\""; done
    fi
    echo '!macroend'
  } >"$stage.nsh"
}

# assemble OUTPUT: every archive from fresh copies of the builds' files.
assemble() {
  local dest=$1 work
  work=$(mktemp -d "$root/build/package.XXXXXX")
  local linux=$work/linux/$linux_name
  mkdir -p "$linux"
  stage_shipped "$linux_build" "$linux"
  cp "$root/README.md" "$root/LICENSE" "$root/NOTICE" "$root/packaging/install.sh" \
    "$root/packaging/uninstall.sh" "$linux/"
  normalize "$linux"
  tar_gz "$work/linux" "$linux_name" "$dest/$linux_name.tar.gz"

  deb_tree "$work/deb" "$linux"
  run dpkg-deb --root-owner-group -Zxz --build "$work/deb" "$dest/$deb_name"

  local windows=$work/windows/$windows_name
  mkdir -p "$windows"
  stage_shipped "$windows_build" "$windows/staged"
  cp "$root/README.md" "$windows/"
  cp "$root/LICENSE" "$windows/LICENSE.txt"
  cp "$root/NOTICE" "$windows/NOTICE.txt"
  normalize "$windows"
  # The zip holds the bundles and programs at its top, as they are copied into place.
  local zipped=$work/zip/$windows_name
  mkdir -p "$zipped"
  cp -R "$windows/staged/vst3/." "$zipped/"
  [ ! -d "$windows/staged/bin" ] || cp -R "$windows/staged/bin/." "$zipped/"
  cp "$windows/README.md" "$windows/LICENSE.txt" "$windows/NOTICE.txt" "$zipped/"
  normalize "$zipped"
  zip_folder "$work/zip" "$windows_name" "$dest/$windows_name.zip"

  cp "$windows/README.md" "$windows/LICENSE.txt" "$windows/NOTICE.txt" "$windows/staged/"
  nsis_list "$windows/staged"
  mv "$windows/staged.nsh" "$windows/staged/shipped.nsh"
  run makensis -V2 -DVERSION="$version" -DSTAGE="$windows/staged" \
    -DOUTFILE="$dest/$windows_name-setup.exe" "$root/packaging/windows/installer.nsi"
  rm -rf "$work"
}

assemble "$out"
outputs=("$linux_name.tar.gz" "$deb_name" "$windows_name.zip" "$windows_name-setup.exe")
for file in "${outputs[@]}"; do echo "${out#"$root"/}/$file"; done

echo "lintian $deb_name (log: $log)"
if ! lintian --fail-on error,warning --display-info "$out/$deb_name" >>"$log" 2>&1; then
  fail "lintian found problems in $deb_name"
fi

if [ $check -eq 1 ]; then
  again=$(mktemp -d "$root/build/package-again.XXXXXX")
  trap 'rm -rf "$again"' EXIT
  sleep 1 # a time taken from the clock instead of the commit would differ now
  assemble "$again"
  for file in "${outputs[@]}"; do
    cmp -s "$out/$file" "$again/$file" || fail "$file differs between two runs"
  done
  echo "reproducible: two runs wrote the same ${#outputs[@]} files"
fi
