#!/usr/bin/env bash
# scripts/dist.sh packing executables put in place beforehand (MAKE=true: it
# builds nothing), in two copies of the files it reads, in folders of
# different names and depths:
# - both copies give the same archives;
# - each archive holds its folder, the executable, README.md, LICENSE and
#   docs/*.md (as in the tree), owned by 0:0 with fixed modes;
# - every relative link of the unpacked README.md and docs/*.md resolves
#   inside the archive, but for the README files of tools/ and bench/,
#   which are those of the repository (the sandbox and the benchmarks are
#   not released);
# - an executable with debugging sections or a symbol table (ELF, PE for
#   amd64 and arm64), or one that cannot be read, is refused.
#
#   tests/scripts/dist_archive_test.sh <source folder>
set -uo pipefail
src=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
version=$(sed -n 's/^project(offerkeep VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")

# A PE file of pe_file.py: pe <out> <machine> [<section index> <name>] [symbols]
pe() {
  python3 -B - "$here" "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import pe_file
out, machine, rest = sys.argv[2], sys.argv[3], sys.argv[4:]
names = {int(rest[0]): rest[1]} if len(rest) >= 2 else {}
symbols = int(rest[2]) if len(rest) == 3 else 0
with open(out, "wb") as f:
    f.write(pe_file.with_changes(pe_file.minimal(machine), names, symbols))
PY
}

# A copy of what dist.sh reads, with stripped executables in the build folders.
tree() {
  local t=$1
  mkdir -p "$t/scripts" "$t/docs" "$t/b-linux-amd64" "$t/b-windows" "$t/b-windows-arm64"
  cp "$src/scripts/dist.sh" "$src/scripts/pe-debug-tables.py" "$t/scripts/"
  cp "$src/CMakeLists.txt" "$src/README.md" "$src/LICENSE" "$t/"
  cp "$src/docs/"*.md "$t/docs/"
  strip -s -o "$t/b-linux-amd64/offerkeep" "$(type -P true)"
  pe "$t/b-windows/offerkeep.exe" amd64
  pe "$t/b-windows-arm64/offerkeep.exe" arm64
}
dist() {
  (cd "$1" && env MAKE=true BUILD=b SOURCE_DATE_EPOCH=1700000000 DIST_TARGETS="$2" bash scripts/dist.sh)
}
all="linux-amd64 windows-amd64 windows-arm64"
first=$work/a/src
second=$work/bb/ccc/src
for t in "$first" "$second"; do
  tree "$t"
  dist "$t" "$all" >"$t.log" 2>&1 || fail "dist.sh failed in $t: $(cat "$t.log")"
done
cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" ||
  fail "the two copies made different archives: $(diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS")"

source "$src/scripts/archive-contents.sh"
count=0
for name in $all; do
  base=offerkeep-$version-$name
  exe=offerkeep archive=$second/dist/$base.tar.gz
  [[ $name == windows-* ]] && exe=offerkeep.exe archive=$second/dist/$base.zip
  [[ -f $archive ]] || { fail "no $archive"; continue; }
  expected=$(archive_expected "$base" "$exe" "$src/docs")
  got=$(archive_members "$archive")
  [[ $got == "$expected" ]] || fail "$base holds
$got
where it should hold
$expected"
  unpacked=$work/unpacked-$name
  mkdir "$unpacked"
  archive_unpack "$archive" "$unpacked"
  for doc in "$src"/docs/*.md; do
    cmp -s "$doc" "$unpacked/$base/docs/${doc##*/}" || fail "$base/docs/${doc##*/} is not docs/${doc##*/}"
  done
  broken=$(archive_broken_links "$unpacked/$base" "$src/scripts/check-links.py") ||
    fail "check-links.py could not check $base"
  [[ -z $broken ]] || fail "$base: links that do not resolve in the archive:
$broken"
  count=$((count + 1))
done

# Refused: name, what the executable is, what dist.sh says.
while IFS='|' read -r name what message; do
  [[ -n $name ]] || continue
  t=$work/refused-$name-${what// /-}
  tree "$t"
  exe=$t/b-windows-arm64/offerkeep.exe
  [[ $name == windows-amd64 ]] && exe=$t/b-windows/offerkeep.exe
  [[ $name == linux-amd64 ]] && exe=$t/b-linux-amd64/offerkeep
  case $what in
    "ELF with debugging tables") printf 'int main() { return 0; }\n' | c++ -g -x c++ - -o "$exe" ;;
    "PE with .debug_info") pe "$exe" "${name#windows-}" 1 .debug_info ;;
    "PE with .debug_x") pe "$exe" "${name#windows-}" 1 .debug_x ;;
    "PE with symbols") pe "$exe" "${name#windows-}" 0 .text 7 ;;
    "unreadable PE") printf 'MZ not a PE file' >"$exe" ;;
    "text") printf 'not an executable\n' >"$exe" ;;
  esac
  if out=$(dist "$t" "$name" 2>&1); then
    fail "dist.sh packed $name's $what"
  elif ! grep -qF -- "$message" <<<"$out"; then
    fail "dist.sh refused $name's $what without saying \"$message\": $out"
  fi
  [[ ! -e $t/dist/offerkeep-$version-$name.zip && ! -e $t/dist/offerkeep-$version-$name.tar.gz ]] ||
    fail "dist.sh left an archive of $name's $what"
done <<'CASES'
linux-amd64|ELF with debugging tables|is not stripped: it holds .debug_
linux-amd64|text|is neither ELF, PE nor Mach-O
windows-amd64|PE with .debug_info|is not stripped: it holds .debug_info
windows-arm64|PE with .debug_info|is not stripped: it holds .debug_info
windows-arm64|PE with .debug_x|is not stripped: it holds .debug_x
windows-arm64|PE with symbols|is not stripped: it holds a symbol table (7 symbols
windows-arm64|unreadable PE|cannot read the sections of
CASES

[[ $failures -eq 0 ]] || exit 1
echo "dist archives: $count archives, all checks passed"
