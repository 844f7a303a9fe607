#!/bin/sh
# Installs what this archive holds where hosts look for it: the VST 3 bundles into ~/.vst3, the
# LV2 bundles into ~/.lv2 and the programs into ~/.local/bin; with --system into /usr/lib/vst3,
# /usr/lib/lv2 and /usr/bin (through sudo when not root). --remove takes the same names away
# again (uninstall.sh does that). A bundle already there is replaced whole.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
system=0
remove=0
for arg in "$@"; do
  case $arg in
  --system) system=1 ;;
  --remove) remove=1 ;;
  -h | --help)
    echo "usage: $0 [--system] [--remove]"
    exit 0
    ;;
  *)
    echo "$0: unknown option '$arg' (usage: $0 [--system] [--remove])" >&2
    exit 2
    ;;
  esac
done

as_owner=
if [ $system -eq 1 ]; then
  [ "$(id -u)" -eq 0 ] || as_owner=sudo
elif [ -z "${HOME:-}" ]; then
  echo "$0: HOME is not set; name no folder or use --system" >&2
  exit 1
fi

# The folder each kind of thing goes to.
destination() {
  if [ $system -eq 1 ]; then
    case $1 in vst3) echo /usr/lib/vst3 ;; lv2) echo /usr/lib/lv2 ;; bin) echo /usr/bin ;; esac
  else
    case $1 in vst3) echo "$HOME/.vst3" ;; lv2) echo "$HOME/.lv2" ;; bin) echo "$HOME/.local/bin" ;; esac
  fi
}

for kind in vst3 lv2 bin; do
  [ -d "$here/$kind" ] || continue
  folder=$(destination $kind)
  for item in "$here/$kind"/*; do
    [ -e "$item" ] || continue
    name=$(basename "$item")
    if [ $remove -eq 1 ]; then
      if [ -e "$folder/$name" ] || [ -L "$folder/$name" ]; then
        $as_owner rm -rf "$folder/$name"
        echo "removed $folder/$name"
      fi
    else
      # Copied beside the old one first, so that a failed copy leaves the old one working.
      $as_owner mkdir -p "$folder"
      $as_owner rm -rf "$folder/.$name.new"
      $as_owner cp -R "$item" "$folder/.$name.new"
      $as_owner rm -rf "$folder/$name"
      $as_owner mv "$folder/.$name.new" "$folder/$name"
      echo "installed $folder/$name"
    fi
  done
done

if [ $remove -eq 0 ] && [ $system -eq 0 ] && [ -d "$here/bin" ]; then
  case ":${PATH:-}:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "note: $HOME/.local/bin is not in PATH; add it to run the programs by name" ;;
  esac
fi
