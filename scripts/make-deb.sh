#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage -us -uc -b,
# in a copy of the source tree inside OUT (default build-deb), so that
# neither the tree nor its parent folder gets the build's leftovers:
#   OUT/krandolite-intro_VERSION_amd64.deb (and the -dbgsym package, the
#   .buildinfo and .changes files), OUT/src/krandolite-intro/ the copy.
# The copy holds the files git tracks (and new ones it does not ignore), or
# without git every file but the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$out/src/krandolite-intro"
rm -rf "$out/src"
rm -f "$out"/krandolite-intro_* "$out"/krandolite-intro-dbgsym_*
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e "$f" || -L "$f" ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi
(cd "$src" && dpkg-buildpackage -us -uc -b)
# dpkg-buildpackage leaves its results beside the folder it built in.
mv "$out"/src/krandolite-intro_* "$out"/src/krandolite-intro-dbgsym_* "$out"/ 2>/dev/null || true
ls "$out"/*.deb
