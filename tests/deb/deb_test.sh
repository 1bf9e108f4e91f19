#!/usr/bin/env bash
# The Debian package as a packager and a user meet it (make deb-test):
#   - built twice, in two different folders: the two packages are the same
#     byte for byte;
#   - lintian reports no error and no warning (what it says at the info
#     level is printed);
#   - installed with apt-get from the file (as root: into a clean root of
#     this system's release made by mmdebstrap, or where that cannot be
#     made onto this machine, only if the package is not installed there
#     already), the installed krandolite-capture runs the show from an
#     empty folder with the installed data, and removing the package
#     leaves none of its files.
# Run from the top of the tree; the packages go to build-deb/ and
# build-deb-again/.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL deb: $*" >&2; exit 1; }

scripts/make-deb.sh build-deb >/dev/null
scripts/make-deb.sh build-deb-again/elsewhere >/dev/null
debs=(build-deb/krandolite-intro_*_amd64.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "no single package in build-deb: ${debs[*]}"
deb=${debs[0]}
again="build-deb-again/elsewhere/$(basename "$deb")"
cmp "$deb" "$again" || fail "two builds differ: $deb $again"
echo "ok deb: $(basename "$deb") ($(stat -c %s "$deb") bytes) built twice, byte-identical"

report=$(lintian "$deb" 2>/dev/null) || fail "lintian: $report"
if grep -E '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
echo "ok deb: lintian reports no error and no warning; at the info level it says:"
lintian --display-info "$deb" 2>/dev/null | sed 's/^/  /'

if [[ $(id -u) -ne 0 ]]; then
  echo "skip deb install: needs root (apt-get install)"
  exit 0
fi
tmp=$(mktemp -d)
root=""
cleanup() {
  if [[ -n "$root" ]]; then
    mountpoint -q "$root/proc" && umount "$root/proc"
  fi
  rm -rf --one-file-system "$tmp"
}
trap cleanup EXIT

# Where to install: a clean root of this system's release made with
# mmdebstrap (what a user's fresh system holds: nothing of the build), or
# where that cannot be made, this machine itself.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if command -v mmdebstrap >/dev/null && [[ -n "$suite" ]] &&
   mmdebstrap --variant=apt --mode=root --quiet "$suite" "$tmp/root" >"$tmp/root.log" 2>&1; then
  root="$tmp/root"
  mount -t proc proc "$root/proc"
  in_root() { chroot "$root" "$@"; }
  cp "$deb" "$root/tmp/"
  package="/tmp/$(basename "$deb")"
  where="a clean $suite root"
else
  [[ -s "$tmp/root.log" ]] && echo "note: no clean root ($(tail -1 "$tmp/root.log")); installing onto this machine"
  if dpkg-query -W -f='${Status}' krandolite-intro 2>/dev/null | grep -q 'ok installed'; then
    echo "skip deb install: krandolite-intro is installed on this machine already; left alone"
    exit 0
  fi
  in_root() { "$@"; }
  package="./$deb"
  where="this machine"
fi
export DEBIAN_FRONTEND=noninteractive
if [[ -n "$root" ]]; then in_root apt-get update -qq >"$tmp/apt.log" 2>&1 || fail "apt-get update: $(cat "$tmp/apt.log")"; fi
in_root apt-get install -y -qq --no-install-recommends "$package" >"$tmp/apt.log" 2>&1 ||
  fail "apt-get install into $where: $(cat "$tmp/apt.log")"
in_root dpkg-query -L krandolite-intro >"$tmp/files"
capture=$(grep -E '/krandolite-capture$' "$tmp/files") || fail "no krandolite-capture installed"
status=0
in_root env -u INTRO_DATA -u INTRO_MACHINE sh -c 'cd "$(mktemp -d)" && exec "$0" --machine host' \
  "$capture" >"$tmp/out" 2>&1 || status=$?
in_root apt-get remove --purge -y -qq krandolite-intro >"$tmp/apt.log" 2>&1 ||
  fail "apt-get remove: $(cat "$tmp/apt.log")"
[[ $status -eq 0 ]] && grep -q "machine host, 5168 refreshes" "$tmp/out" ||
  fail "installed $capture: exit $status: $(cat "$tmp/out")"
echo "ok deb: installed into $where, $capture ran the show from an empty folder with the installed data: $(tail -1 "$tmp/out")"
left=()
while IFS= read -r f; do
  [[ -e "$root$f" && ! -d "$root$f" ]] && left+=("$f")
done <"$tmp/files"
[[ ${#left[@]} -eq 0 ]] || fail "files left after removing the package: ${left[*]}"
[[ ! -e "$root/usr/share/krandolite-intro" ]] || fail "/usr/share/krandolite-intro left after removing"
echo "ok deb: removed, none of its files left"
