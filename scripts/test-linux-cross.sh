#!/usr/bin/env bash
# A Linux build for another processor under qemu-user, named explicitly
# with the build's target root as its -L (no binfmt handler is registered):
#  1. the metadata answer in several locales, and the host file the run
#     writes, compared byte for byte with the native plug-in's;
#  2. the unit tests, through ctest, which starts each shard of them under
#     the build's emulator;
#  3. the tour of every command with the foreign plug-in against this
#     machine's sandbox, logged in by this machine's sk, compared byte for
#     byte with the same tour of the native plug-in.
#
#   scripts/test-linux-cross.sh <arch> <native-build-dir> <cross-build-dir>
set -euo pipefail
arch=$1
native=$(cd "$2" && pwd)
cross=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$cross/root
# The emulator the build's toolchain found for its processor.
qemu=$(sed -n 's/^OFFERKEEP_QEMU:FILEPATH=//p' "$cross/CMakeCache.txt")
[[ -x $qemu ]] || {
  echo "test-linux-cross: $cross names no emulator (make linux-$arch configures it)" >&2
  exit 1
}
jobs=${JOBS:-$(nproc)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== The metadata answer on Linux $arch, compared with the native plug-in's"
# Each run in a home of its own, which the run fills with the host's file.
metadata() {
  local out=$1 locale=$2
  shift 2
  mkdir -p "$out"
  local status=0
  env -i PATH="$PATH" SKYLOFT_HOME="$out" LANG="$locale" "$@" SendMetadata >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" >"$out/status"
}
compared=0
for locale in C en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 ja_JP.UTF-8 zh_TW.UTF-8 pt_BR.UTF-8; do
  metadata "$work/native/$locale" "$locale" "$native/offerkeep"
  metadata "$work/$arch/$locale" "$locale" "$qemu" -L "$root" "$cross/offerkeep"
  if ! diff -r "$work/native/$locale" "$work/$arch/$locale"; then
    echo "test-linux-cross: the $arch metadata answer for LANG=$locale differs from the native one (above)" >&2
    exit 1
  fi
  compared=$((compared + 1))
done
echo "The metadata answer is byte-identical to the native one in $compared locales ($(wc -c <"$work/native/C/stdout") bytes in C)."

echo
echo "== Unit tests under $qemu"
# The suite's time limit: a hang fails the stage instead of holding it. The
# shards wait on servers and time limits part of the time: twice as many
# at once as there are jobs.
(cd "$cross" && timeout 1200 ctest --output-on-failure -j "$((jobs * 2))" </dev/null)
# What the shards ran, from their GoogleTest summaries: every test of the
# program once, passed or skipped (with the reason the test gives).
log=$cross/Testing/Temporary/LastTest.log
listed=$(cd "$cross/tests" && "$qemu" -L "$root" ./unit_tests --gtest_list_tests | grep -c '^  ')
passed=$(sed -En 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
skipped=$(sed -En 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
if [[ $passed -eq 0 || $((passed + skipped)) -ne $listed ]]; then
  echo "test-linux-cross: the shards ran $passed + $skipped skipped of the program's $listed tests" >&2
  exit 1
fi
echo "$passed passed, 0 failed, $skipped skipped (of $listed unit tests)"
# A summary lists each skipped test by name alone, with no time after it.
sed -En 's/^\[  SKIPPED \] ([A-Za-z0-9_/]+\.[A-Za-z0-9_/]+)$/  skipped: \1/p' "$log" | sort

echo
echo "== The tour with the Linux $arch plug-in, compared with the native plug-in's"
cat >"$work/offerkeep-qemu" <<WRAPPER
#!/usr/bin/env bash
exec "$qemu" -L "$root" "$cross/offerkeep" "\$@"
WRAPPER
chmod +x "$work/offerkeep-qemu"
COMPARE_TOUR_PREFIX=test-linux-cross bash "$here/compare-tour.sh" "$native" "$work/offerkeep-qemu" "Linux $arch"
