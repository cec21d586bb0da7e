#!/usr/bin/env bash
# The build configures with what its package sets bring: the release build
# that `make demo` makes without GoogleTest, Google Benchmark or Python,
# the test build without Google Benchmark (which only `make bench` installs).
# CMake is told that those packages are not there (CMAKE_DISABLE_FIND_PACKAGE_*);
# nothing is built.
#
#   tests/scripts/configure_sets_test.sh <cmake> <source folder>
set -uo pipefail
cmake=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# configure NAME ARGS...: the sources configured into $work/NAME.
configure() {
  local name=$1
  shift
  if ! "$cmake" -S "$src" -B "$work/$name" -G Ninja -DCCACHE_PROGRAM=OFF "$@" >"$work/$name.log" 2>&1; then
    echo "FAIL: the $name build does not configure:" >&2
    grep -A3 -E 'CMake Error' "$work/$name.log" >&2
    failures=$((failures + 1))
    return 1
  fi
}

configure demo -DCMAKE_BUILD_TYPE=Release -DOFFERKEEP_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON &&
  for target in offerkeep sk offerkeep-sandbox; do
    grep -q "^build $target:" "$work/demo/build.ninja" || {
      echo "FAIL: the demo build has no $target" >&2
      failures=$((failures + 1))
    }
  done
if configure test -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON; then
  grep -q '^build tests/unit_tests:' "$work/test/build.ninja" || {
    echo "FAIL: the test build has no unit tests" >&2
    failures=$((failures + 1))
  }
  ! grep -q '^build rest_bench:' "$work/test/build.ninja" || {
    echo "FAIL: the test build has benchmarks without Google Benchmark" >&2
    failures=$((failures + 1))
  }
fi
[[ $failures -eq 0 ]] || exit 1
echo "configure: the demo and test builds configure without the packages of other sets"
