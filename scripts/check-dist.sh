#!/usr/bin/env bash
# Checks that `make dist` is reproducible: two clones of the last commit, in
# folders of different names and depths, each make the archives. The first
# runs `make windows` on its own before, as the test stages do, so that its
# dist reuses a folder built without SOURCE_DATE_EPOCH; the second starts
# from nothing and runs without the compiler cache (nothing it builds comes
# from the first). Then both must give the same dist/SHA256SUMS, each
# archive must hold its folder, the executable, README.md, LICENSE and
# docs/*.md owned by 0:0 with fixed modes, the relative links of its README
# and docs/ must resolve inside it (but for the repository's tools/ and
# bench/ README files), and no packed executable may name either clone's
# folder. Changes that are not committed are not in the clones.
#
#   scripts/check-dist.sh [work folder]     (JOBS and DIST_TARGETS as for make dist)
set -euo pipefail
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$source" rev-parse HEAD)
if [[ -n ${1:-} ]]; then
  work=$1
else
  # A folder of its own, gone when the check ends: the two clones hold
  # every target's build.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
first=$work/a/x
second=$work/bb/yyy

fail() { echo "check-dist: $*" >&2; exit 1; }

for clone in "$first" "$second"; do
  rm -rf "$clone"
  git clone -q "$source" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done

echo "== make windows, then make dist, in $first"
(
  cd "$first"
  if [[ -z ${DIST_TARGETS:-} || " $DIST_TARGETS " == *" windows-amd64 "* ]]; then
    env -u SOURCE_DATE_EPOCH make --no-print-directory windows
  fi
  time make --no-print-directory dist
)
echo "== make dist in $second, without the compiler cache"
(cd "$second" && time CCACHE_DISABLE=1 make --no-print-directory dist)

cmp "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" ||
  fail "the two clones made different archives: $(diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS")"
(cd "$second/dist" && sha256sum --quiet -c SHA256SUMS) || fail "an archive does not match SHA256SUMS"

source "$second/scripts/archive-contents.sh"
count=0
for archive in "$second"/dist/offerkeep-*; do
  base=$(basename "$archive")
  base=${base%.tar.gz}
  base=${base%.zip}
  exe=offerkeep
  [[ $base == *-windows-* ]] && exe=offerkeep.exe
  expected=$(archive_expected "$base" "$exe" "$second/docs")
  got=$(archive_members "$archive")
  [[ $got == "$expected" ]] || fail "$(basename "$archive") holds
$got
where it should hold
$expected"
  rm -rf "$work/unpacked" && mkdir "$work/unpacked"
  archive_unpack "$archive" "$work/unpacked"
  for clone in "$first" "$second"; do
    ! grep -qF "$clone" "$work/unpacked/$base/$exe" || fail "$base/$exe names the folder $clone"
  done
  broken=$(archive_broken_links "$work/unpacked/$base" "$second/scripts/check-links.py") ||
    fail "check-links.py could not check $base"
  [[ -z $broken ]] || fail "$base: links that do not resolve in the archive:
$broken"
  count=$((count + 1))
done
[[ $count -gt 0 ]] || fail "no archive was made"
echo "== the same $count archives from both clones:"
cat "$second/dist/SHA256SUMS"
