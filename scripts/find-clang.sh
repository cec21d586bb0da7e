#!/usr/bin/env bash
# Prints the newest clang++ (16 or later) that can build a libFuzzer target
# with the address and undefined-behaviour sanitizers; prints nothing when
# there is none.
set -uo pipefail
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
for v in 19 18 17 16; do
  command -v "clang++-$v" >/dev/null || continue
  if "clang++-$v" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "clang++-$v"
    exit 0
  fi
done
exit 0
