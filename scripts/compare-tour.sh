#!/usr/bin/env bash
# The tour of every command (scripts/demo.sh) twice against the native
# build's sandbox and sk: once with the native plug-in, once with another
# program installed as the plug-in (one that starts a foreign build under
# Wine or qemu), and the two outputs compared byte for byte.
#
#   scripts/compare-tour.sh <native-build-dir> <plugin-program> <name>
#
# <name> names the other build in the messages ("Windows", "Linux arm64");
# the messages' prefix is the calling script's name (COMPARE_TOUR_PREFIX).
set -uo pipefail
native=$(cd "$1" && pwd)
plugin=$2
name=$3
prefix=${COMPARE_TOUR_PREFIX:-compare-tour}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What differs from run to run: the tour's temporary folder, the sandbox's
# port and the path of the program installed as the plug-in.
tour() {
  local out=$1
  shift
  timeout 600 env "$@" TMPDIR="$tmp" bash "$here/demo.sh" "$native" >"$out" 2>&1 </dev/null
  local status=$?
  sed -i -e '/^Sandbox at /d' -e 's/127\.0\.0\.1:[0-9]*/127.0.0.1:PORT/g' \
    -e 's|^\$ sk plugin install .*|$ sk plugin install PLUGIN|' -e 's|^Installing plugin .*|Installing plugin PLUGIN...|' "$out"
  return $status
}
# A space and letters outside ASCII in the home's path, as a user's may have.
tmp=$work/$'Jos\xc3\xa9 tmp'
mkdir -p "$tmp"
native_status=0 other_status=0
tour "$work/native.txt" || native_status=$?
tour "$work/other.txt" OFFERKEEP_PLUGIN="$plugin" || other_status=$?
grep -E '^The tour (ran|had) ' "$work/other.txt"
if [[ $native_status -ne 0 || $other_status -ne 0 ]]; then
  echo "$prefix: the tour failed (native: $native_status, $name: $other_status)" >&2
  cat "$work/other.txt" >&2
  exit 1
fi
if ! diff -u "$work/native.txt" "$work/other.txt"; then
  echo "$prefix: the $name plug-in's output differs from the native plug-in's (above)" >&2
  exit 1
fi
echo "The $name tour's output is byte-identical to the native one ($(wc -l <"$work/other.txt") lines, 13 commands)."
