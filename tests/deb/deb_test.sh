#!/usr/bin/env bash
# The Debian package as a packager and a user meet it (make deb-test):
#   - built twice, in two different folders: the two packages are the same
#     byte for byte;
#   - lintian reports no error and no warning (what it says at the info
#     level is printed);
#   - installed with apt-get from the file (as root: onto this machine, and
#     only if the package is not installed already), the installed
#     krandolite-capture runs the show from an empty folder with the
#     installed data, and removing the package leaves none of its files.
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
if dpkg-query -W -f='${Status}' krandolite-intro 2>/dev/null | grep -q 'ok installed'; then
  echo "skip deb install: krandolite-intro is installed on this machine already; left alone"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "./$deb" >"$tmp/apt.log" 2>&1 ||
  fail "apt-get install: $(cat "$tmp/apt.log")"
dpkg-query -L krandolite-intro >"$tmp/files"
capture=$(grep -E '/krandolite-capture$' "$tmp/files") || fail "no krandolite-capture installed"
mkdir "$tmp/empty"
status=0
(cd "$tmp/empty" && env -u INTRO_DATA -u INTRO_MACHINE "$capture" --machine host) \
  >"$tmp/out" 2>&1 || status=$?
apt-get remove --purge -y -qq krandolite-intro >"$tmp/apt.log" 2>&1 ||
  fail "apt-get remove: $(cat "$tmp/apt.log")"
[[ $status -eq 0 ]] && grep -q "machine host, 5168 refreshes" "$tmp/out" ||
  fail "installed $capture: exit $status: $(cat "$tmp/out")"
echo "ok deb: installed, $capture ran the show with the installed data: $(tail -1 "$tmp/out")"
left=()
while IFS= read -r f; do
  [[ -e "$f" && ! -d "$f" ]] && left+=("$f")
done <"$tmp/files"
[[ ${#left[@]} -eq 0 ]] || fail "files left after removing the package: ${left[*]}"
[[ ! -e /usr/share/krandolite-intro ]] || fail "/usr/share/krandolite-intro left after removing"
echo "ok deb: removed, none of its files left"
