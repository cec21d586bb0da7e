#!/usr/bin/env bash
# The plug-in `make demo` installs into sk is the release build (the one the
# release archive packs: optimised, stripped), built with the demo packages
# alone. Read from what make would run (make -n: nothing is built).
#
#   tests/scripts/release_build_test.sh <source folder>
set -uo pipefail
src=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
dry() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -n -C "$src" "$@" BUILD=/nonexistent/b JOBS=1; }

demo=$(dry demo) || fail "make -n demo failed"
folder=$(sed -n 's|.*scripts/demo\.sh \([^ ]*\).*|\1|p' <<<"$demo")
[[ -n $folder ]] || fail "make demo runs no tour: $demo"
# The folder the tour installs from is configured as a release build.
configure=$(grep -E "cmake -S \. -B $folder( |$)" <<<"$demo")
[[ -n $configure ]] || fail "make demo does not configure $folder"
[[ $configure == *"-DCMAKE_BUILD_TYPE=Release "* ]] || fail "the tour's plug-in is not a release build: $configure"
# ... and is the folder of the release archive's build.
release=$(dry linux-amd64 | grep -E "cmake -S \. -B ")
[[ $release == "$configure" ]] || fail "make demo and make linux-amd64 configure differently:
$configure
$release"
# Only the demo set of packages is asked for.
sets=$(grep -o 'install-deps\.sh [^-]*' <<<"$demo" | sort -u)
[[ $sets == "install-deps.sh demo " ]] || fail "make demo asks for the sets: $sets"
[[ $failures -eq 0 ]] || exit 1
echo "release build: all checks passed"
