#!/usr/bin/env bash
# Checks scripts/install-deps.sh without installing anything.
#   list        the sets hold what their targets build with, and no more
#   no-install  with fake dpkg-query, sudo and apt-get on PATH: what is asked
#               for root, when, and what a failed step names as missing
#
#   tests/scripts/install_deps_test.sh <source folder> list|no-install
set -uo pipefail
script=$1/scripts/install-deps.sh
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# has LIST WORD...: each word is a line of LIST.
has() {
  local list=$1 w
  shift
  for w in "$@"; do grep -qxF -- "$w" <<<"$list" || return 1; done
}

case_list() {
  local demo test set out status
  demo=$(bash "$script" --list demo) || fail "--list demo exited $?"
  test=$(bash "$script" --list test) || fail "--list test exited $?"
  # What the plug-in, sk and the sandbox compile and link with.
  has "$demo" g++ cmake ninja-build pkg-config libcurl4-openssl-dev nlohmann-json3-dev zlib1g-dev \
    libssl-dev libcpp-httplib-dev || fail "the demo set lacks a build package: $(echo $demo)"
  # Nothing of the tests, the other systems, the sanitizers or the benchmarks.
  out=$(grep -E 'mingw|wine|clang|libc\+\+|gtest|gmock|googletest|benchmark|hyperfine|valgrind|gnuplot|qemu|llvm' <<<"$demo")
  [[ -z $out ]] || fail "the demo set holds $(echo $out)"
  has "$test" libgtest-dev libgmock-dev || fail "the test set lacks GoogleTest: $(echo $test)"
  out=$(grep -E 'mingw|wine|clang|libc\+\+|benchmark|hyperfine|valgrind|gnuplot|qemu' <<<"$test")
  [[ -z $out ]] || fail "the test set holds $(echo $out)"
  # Each set of a target that builds the native tests holds the test set.
  for set in test sanitize windows bench; do
    # shellcheck disable=SC2046
    has "$(bash "$script" --list $set)" $demo || fail "the $set set lacks part of the demo set"
  done
  for set in sanitize windows bench; do
    has "$(bash "$script" --list $set)" $test || fail "the $set set lacks part of the test set"
  done
  has "$(bash "$script" --list sanitize)" clang-16 libclang-rt-16-dev libc++-16-dev || fail "the sanitize set lacks clang or libc++"
  has "$(bash "$script" --list windows)" g++-mingw-w64-x86-64-posix wine64 || fail "the windows set lacks mingw or Wine"
  has "$(bash "$script" --list bench)" libbenchmark-dev hyperfine || fail "the bench set lacks Google Benchmark or hyperfine"
  # Sets named together: each package once.
  out=$(bash "$script" --list demo test windows)
  [[ -z $(sort <<<"$out" | uniq -d) ]] || fail "a package is listed twice: $(sort <<<"$out" | uniq -d)"
  out=$(bash "$script" --list demo nonesuch 2>&1)
  status=$?
  [[ $status -eq 2 && $out == *"unknown set 'nonesuch'"* ]] || fail "an unknown set gave status $status: $out"
}

# Fakes on PATH. dpkg-query reports the packages of $FAKE_INSTALLED as
# installed, those of $FAKE_REMOVED as removed with their configuration
# kept, and knows no other; sudo and apt-get log their arguments; id says
# who we are ($FAKE_UID).
make_fakes() {
  mkdir -p "$work/bin"
  cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
status=0
for p in "$@"; do
  [[ $p == -* ]] && continue
  if [[ " $FAKE_INSTALLED " == *" $p "* ]]; then
    echo "$p install ok installed"
  elif [[ " $FAKE_REMOVED " == *" $p "* ]]; then
    echo "$p deinstall ok config-files"
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit $status
FAKE
  cat >"$work/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
echo "sudo $*" >>"$FAKE_LOG"
exec "$@"
FAKE
  cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_LOG"
FAKE
  cat >"$work/bin/id" <<'FAKE'
#!/usr/bin/env bash
echo "${FAKE_UID:-1000}"
FAKE
  chmod +x "$work/bin"/*
}

# run ENV... -- ARGS...: install-deps.sh with the fakes; sets out, status, log.
run() {
  local envs=()
  while [[ $1 != -- ]]; do envs+=("$1"); shift; done
  shift
  : >"$work/log"
  out=$(env PATH="$work/bin:$PATH" FAKE_LOG="$work/log" "${envs[@]}" bash "$script" "$@" 2>&1)
  status=$?
  log=$(cat "$work/log")
}

case_no_install() {
  make_fakes
  local demo all_but
  mapfile -t demo < <(bash "$script" --list demo)
  # All of the demo set but libcpp-httplib-dev (unknown) and libssl-dev (removed).
  all_but=$(printf '%s ' "${demo[@]}" | sed -e 's/ libcpp-httplib-dev / /' -e 's/ libssl-dev / /')

  # Nothing installed, whatever is missing; a failing step names what is.
  run OFFERKEEP_NO_INSTALL=1 FAKE_INSTALLED="$all_but" FAKE_REMOVED=libssl-dev -- demo -- false
  [[ $status -eq 1 ]] || fail "the failed step's status became $status"
  [[ -z $log ]] || fail "OFFERKEEP_NO_INSTALL=1 still ran: $log"
  [[ $out == *"missing packages: libssl-dev libcpp-httplib-dev "* ]] ||
    fail "the missing packages were not named: $out"
  # A step that works says nothing of packages.
  run OFFERKEEP_NO_INSTALL=1 FAKE_INSTALLED="$all_but" -- demo -- echo built
  [[ $status -eq 0 && $out == built && -z $log ]] || fail "a working step: status $status, '$out', log '$log'"
  # --missing names the same, one a line.
  run FAKE_INSTALLED="$all_but" FAKE_REMOVED=libssl-dev -- --missing demo
  [[ $status -eq 0 && $out == $'libssl-dev\nlibcpp-httplib-dev' && -z $log ]] ||
    fail "--missing: status $status, '$out', log '$log'"

  # Everything present, not root: no sudo, no apt-get update.
  run FAKE_INSTALLED="${demo[*]}" -- demo -- echo built
  [[ $status -eq 0 && $out == built && -z $log ]] || fail "with every package present: status $status, '$out', log '$log'"
  # A failing step with every package present blames no package.
  run FAKE_INSTALLED="${demo[*]}" -- demo -- false
  [[ $status -eq 1 && $out != *missing* ]] || fail "a failure with nothing missing: status $status, '$out'"

  # Something missing, not root: one update and one install of just that, through sudo.
  run FAKE_INSTALLED="$all_but" -- demo
  local want="sudo apt-get update -qq
apt-get update -qq
sudo apt-get install -y -qq --no-install-recommends libssl-dev libcpp-httplib-dev
apt-get install -y -qq --no-install-recommends libssl-dev libcpp-httplib-dev"
  [[ $status -eq 0 && $log == "$want" ]] || fail "installing as a user: status $status, log
$log"
  # As root, without sudo.
  run FAKE_UID=0 FAKE_INSTALLED="$all_but" -- demo
  [[ $status -eq 0 && $log != *sudo* && $log == *"install -y -qq --no-install-recommends libssl-dev libcpp-httplib-dev"* ]] ||
    fail "installing as root: status $status, log
$log"
}

case ${2:-} in
  list) case_list ;;
  no-install) case_no_install ;;
  *)
    echo "usage: $0 <source folder> list|no-install" >&2
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] || exit 1
echo "install-deps $2: all checks passed"
