#!/usr/bin/env bash
# Builds the part of zlib that the plug-in uses (inflate) as a static
# library for a Zig target, from the copy of zlib's sources in Debian's
# binutils-source package (`bash scripts/install-deps.sh zlib-source`):
#   scripts/build-zlib.sh <zig target> <folder>
# gives <folder>/include/{zlib.h,zconf.h} and <folder>/lib/libz.a. Quiet and
# quick when the folder already holds them.
set -euo pipefail
target=$1
out=$2
[[ -f "$out/lib/libz.a" && -f "$out/include/zlib.h" ]] && exit 0

tarball=$(ls /usr/src/binutils/binutils-*.tar.xz 2>/dev/null | head -n 1 || true)
if [[ -z "$tarball" ]]; then
  echo "build-zlib: no /usr/src/binutils/binutils-*.tar.xz: run 'bash scripts/install-deps.sh zlib-source'" >&2
  exit 1
fi
zig="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/zig/zig"
work="$out/src"
rm -rf "$out"
mkdir -p "$work" "$out/include" "$out/lib"
# inflate and what it needs: the checksums, the tables, the allocator hooks.
names=(adler32 crc32 inflate inftrees inffast zutil)
members=()
top=$(basename "$tarball" .tar.xz)
for file in "${names[@]/%/.c}" crc32.h inflate.h inftrees.h inffast.h inffixed.h zutil.h gzguts.h zlib.h zconf.h; do
  members+=("$top/zlib/$file")
done
tar -xJf "$tarball" -C "$work" --strip-components=2 "${members[@]}"
objects=()
for name in "${names[@]}"; do
  "$zig" cc -target "$target" -O2 -w -c "$work/$name.c" -o "$work/$name.o"
  objects+=("$work/$name.o")
done
"$zig" ar rcs "$out/lib/libz.a" "${objects[@]}"
cp "$work/zlib.h" "$work/zconf.h" "$out/include/"
