#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages a group of make targets needs, if any
# are missing. As root it runs apt-get; otherwise it prints the command to
# run and stops. Other systems: see README.md for the package names.
#
#   install-deps.sh          building and running the programs (make build,
#                            make run, make install)
#   install-deps.sh test     those, and the test tools (make test)
#   install-deps.sh web      those, and the browser page's compiler, its
#                            compressor and the browser its tests drive
#                            (make web)
#   install-deps.sh deb      those, and the Debian packaging tools (make deb)
#
# Groups combine: `install-deps.sh test web`.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libgif-dev libpng-dev zlib1g-dev
)
for group in "$@"; do
  case "$group" in
    test) packages+=(
            libgtest-dev libgmock-dev libbenchmark-dev
            xvfb xauth xdotool openbox python3 libx11-dev
            desktop-file-utils appstream man-db ffmpeg
            clang libclang-rt-dev) ;;
    web) packages+=(emscripten zopfli chromium python3) ;;
    deb) packages+=(debhelper dpkg-dev fakeroot lintian mmdebstrap) ;;
    *) echo "install-deps: unknown package group '$group' (known: test, web, deb)" >&2; exit 2 ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: not a Debian/Ubuntu system; install the equivalents of: ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "install-deps: missing packages; run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
