#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs, if any are missing:
#
#   windows-deps.sh build   the mingw-w64 cross compiler and its zlib
#   windows-deps.sh test    those, Wine to run the programs, and the X
#                           server, key sender and screen grabber of the
#                           windowed test
#
# As root it runs apt-get; otherwise it prints the command to run and stops.
set -euo pipefail

packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev cmake)
case "${1:-build}" in
  build) ;;
  test) packages+=(wine wine64 xvfb xauth xdotool x11-utils imagemagick python3) ;;
  *) echo "windows-deps: unknown group '$1' (known: build, test)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "windows-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "windows-deps: missing packages; run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
