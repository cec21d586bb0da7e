#!/usr/bin/env bash
# Runs the benchmarks of a build directory (default: build).
set -euo pipefail
build=${1:-build}
if [[ -x "$build/rest_bench" ]]; then
  "$build/rest_bench" --benchmark_min_time=1
else
  echo "rest_bench is not built (configure with the tests on)."
fi
if [[ -x "$build/verify_bench" ]]; then
  "$build/verify_bench" --benchmark_min_time=1
fi
