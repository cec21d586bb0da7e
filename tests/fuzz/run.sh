#!/usr/bin/env bash
# Builds the libFuzzer targets in the clang sanitizer build folder (the one
# `make test-sanitize` uses) and runs each one over its seeds.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
# FUZZ_RUNS=N runs each target for N executions instead of a number of
# seconds (the long runs recorded in docs/development.md use 10000000).
# Without clang 16 or later and its fuzzer runtime the run is skipped (exit 0).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build folder}
seconds=${2:-2}
shift $(( $# > 2 ? 2 : $# ))

clang=$(bash scripts/find-clang.sh)
if [[ -z "$clang" ]]; then
  echo "fuzz: skipped (no clang 16 or later with the libFuzzer runtime; scripts/install-deps.sh installs them)"
  exit 0
fi

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
  done
fi

# Only the targets asked for are built.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$clang" -DOFFERKEEP_SANITIZE=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  # New inputs go to the build folder's corpus; the seeds in the repository stay as they are.
  if [[ -n "${FUZZ_RUNS:-}" ]]; then limit=(-runs="$FUZZ_RUNS"); else limit=(-max_total_time="$seconds"); fi
  # A table's output grows with the square of its input (every row is padded
  # to the widest cell), so long layout inputs cost much and find nothing new.
  [[ $t == layout ]] && limit+=(-max_len=512)
  if ! "$build/tests/fuzz/${t}_fuzz" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$build/crash-$t-" \
    "$corpus" "tests/fuzz/seeds/$t" >"$build/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t FAILED (see $build/fuzz-$t.log)"
    tail -n 40 "$build/fuzz-$t.log"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$' || echo '?')
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$' || echo '?')
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/fuzz-$t.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo '?')
  echo "fuzz: $t ok ($runs runs in ${secs}s, peak ${rss} MB)"
done
