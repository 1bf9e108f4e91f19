#!/usr/bin/env bash
# Removes what the last install to a prefix put there, as the manifest that
# install left in the prefix lists it (share/krandolite-intro/
# install-manifest.txt): each file, then each folder the install made (the
# prefix itself last, when the install made it), if nothing else has been
# put into it since. A file is removed as the entry
# it is (a link, not what it points to); an entry that is not a regular
# file or a link, or that names a path outside the prefix, is refused.
#
#   uninstall.sh PREFIX      (make uninstall PREFIX=... [DESTDIR=...])
set -euo pipefail
[[ $# -eq 1 && -n "$1" ]] || { echo "usage: uninstall.sh PREFIX" >&2; exit 2; }
prefix=${1%/}
manifest_name=share/krandolite-intro/install-manifest.txt
manifest="$prefix/$manifest_name"
if [[ ! -f "$manifest" || -L "$manifest" ]]; then
  echo "uninstall: no install manifest at $manifest (nothing was installed there by make install)" >&2
  exit 1
fi

files=()
folders=()
while IFS= read -r line || [[ -n "$line" ]]; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  if [[ "$line" == "./" ]]; then folders+=("."); continue; fi  # the prefix itself
  if [[ "$line" == /* || "/$line/" == */../* || "/$line/" == */./* ]]; then
    echo "uninstall: refusing manifest entry '$line' (not a path inside the prefix)" >&2
    exit 1
  fi
  if [[ "$line" == */ ]]; then folders+=("${line%/}"); else files+=("$line"); fi
done < "$manifest"

# True when a folder between the prefix and the entry is a link: removing
# through it would remove something outside the installation.
through_link() {
  local rest=$1 at=$prefix
  while [[ "$rest" == */* ]]; do
    at="$at/${rest%%/*}"
    rest=${rest#*/}
    [[ -L "$at" ]] && return 0
  done
  return 1
}

status=0
for f in "${files[@]}"; do
  [[ "$f" == "$manifest_name" ]] && continue  # last, so a failed run can be repeated
  path="$prefix/$f"
  if through_link "$f"; then
    echo "uninstall: $path lies behind a link; left in place" >&2
    status=1
  elif [[ -L "$path" || -f "$path" ]]; then
    rm -f -- "$path" && echo "-- Removing: $path"
  elif [[ -e "$path" ]]; then
    echo "uninstall: $path is not a file or a link; left in place" >&2
    status=1
  fi
done
if [[ $status -ne 0 ]]; then
  echo "uninstall: the manifest was kept; remove what is in the way and run it again" >&2
  exit 1
fi
rm -f -- "$manifest" && echo "-- Removing: $manifest"
for d in "${folders[@]}"; do
  path="$prefix/$d"
  [[ "$d" == "." ]] && path=$prefix
  if [[ -d "$path" && ! -L "$path" ]] && ! through_link "$d"; then
    rmdir -- "$path" 2>/dev/null && echo "-- Removing: $path/" ||
      echo "-- Keeping: $path/ (not empty)"
  fi
done
