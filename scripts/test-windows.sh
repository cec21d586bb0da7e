#!/usr/bin/env bash
# The Windows build under Wine:
#  1. the unit tests (offerkeep.exe's code without the network);
#  2. the WinHTTP transport against loopback servers of this machine;
#  3. the tour of every command with offerkeep.exe against this machine's
#     sandbox platform, logged in by this machine's sk, compared byte for
#     byte with the same tour of the native plug-in.
#
#   scripts/test-windows.sh <native-build-dir> <windows-build-dir>
set -euo pipefail
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
wine=${WINE:-/usr/lib/wine/wine64}
[[ -x $wine ]] || { echo "test-windows: $wine is missing (Debian package wine64)" >&2; exit 1; }

work=$(mktemp -d)
# Ends what a stopped step left running in the prefix, then removes it.
trap '"${wine%/*}/wineserver64" -k 2>/dev/null || true; rm -rf "$work"' EXIT
# One Wine prefix for every step: a new one takes a few seconds to make.
export WINEPREFIX=$work/wine WINEDEBUG=-all
# Wine reaches this machine's files through the drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Under Wine a test process that dies of an unhandled fault (a page fault in
# a test or in one of its threads) can end with status 0: a run of the tests
# counts only when GoogleTest's summary at its end says that they passed.
tests_passed() {
  local log=$1 what=$2
  if ! grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
    echo "test-windows: the $what did not end with a passing summary (see above)" >&2
    return 1
  fi
}

echo "== Unit tests under Wine"
# The transport's cases need the servers of the next step.
# Each step has a time limit, so that a hang fails the run instead of
# holding it (the whole of this script takes under two minutes).
(cd "$windows/tests" && timeout 600 "$wine" unit_tests.exe --gtest_brief=1 --gtest_filter=-WinHTTPTransport.* </dev/null) 2>&1 |
  tee "$work/unit_tests.txt"
tests_passed "$work/unit_tests.txt" "unit tests"

echo
echo "== The WinHTTP transport against loopback servers"
timeout 600 bash "$here/../tests/windows/run_transport_checks.sh" "$windows" </dev/null 2>&1 | tee "$work/transport.txt"
tests_passed "$work/transport.txt" "transport checks"

echo
echo "== The tour with offerkeep.exe, compared with the native plug-in's"
# What sk installs and starts: offerkeep.exe under Wine, with its home and
# trusted certificates given as Windows paths (a space and letters outside
# ASCII in the home's path, as a user's may have).
cat >"$work/offerkeep-wine" <<WRAPPER
#!/usr/bin/env bash
export SKYLOFT_HOME="\$(printf 'Z:%s' "\${SKYLOFT_HOME//\\//\\\\}")"
[[ -n \${SSL_CERT_FILE:-} ]] && export SSL_CERT_FILE="\$(printf 'Z:%s' "\${SSL_CERT_FILE//\\//\\\\}")"
exec "$wine" "$windows/offerkeep.exe" "\$@"
WRAPPER
chmod +x "$work/offerkeep-wine"

COMPARE_TOUR_PREFIX=test-windows bash "$here/compare-tour.sh" "$native" "$work/offerkeep-wine" Windows
