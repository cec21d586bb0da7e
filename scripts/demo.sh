#!/usr/bin/env bash
# A short tour of the plug-in: the metadata answer the host reads, and the
# help of two commands.
set -euo pipefail
build=${1:-build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export SKYLOFT_HOME=$home
run() {
  printf '\n$ %s\n' "$*"
  "$@" || printf '(exit status %d)\n' $?
}
run "$build/offerkeep" SendMetadata
echo
run "$build/offerkeep" help service-broker-delete
run "$build/offerkeep" console-api --help
