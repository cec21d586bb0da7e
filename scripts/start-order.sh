#!/usr/bin/env bash
# Writes cmake/start_order.ld: the functions that the plug-in's short runs
# execute (metadata, help, version, the not-logged-in guard), placed
# together at the start of the code, so that a start touches a few pages
# of code instead of pages all over the executable. Run it after changes to
# the start path and commit the result; a function missing from the list
# only runs from wherever the linker put it.
#
# usage: scripts/start-order.sh [BUILD_DIR]   (needs valgrind)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
plugin=$build/offerkeep
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SKYLOFT_HOME=$work/home
mkdir -p "$SKYLOFT_HOME"
# The files a first run writes, as every later start finds them.
"$plugin" service-offerings >/dev/null 2>&1 || true

n=0
for run in "SendMetadata" "help service-broker-delete" "service-offerings" "help" "--version"; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/run$n.out" "$plugin" $run >/dev/null 2>&1 || true
done

python3 - "$plugin" "$work" "$here/cmake/start_order.ld" <<'EOF'
import re, subprocess, sys, glob
plugin, work, target = sys.argv[1:4]
# The plug-in's own functions (valgrind may not tie code already placed
# by this script to the executable, so names are matched, not objects).
defined = set()
for line in subprocess.run(['nm', '--defined-only', plugin], capture_output=True, text=True).stdout.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] in 'tTwW':
        defined.add(parts[2])
names, seen = [], set()
for out in sorted(glob.glob(work + '/run*.out')):
    text = subprocess.run(['callgrind_annotate', '--threshold=100', '--inclusive=no', out],
                          capture_output=True, text=True).stdout
    for line in text.splitlines():
        if ' [' not in line:
            continue
        name = re.sub(r"'\d+$", '', line.rsplit(' [', 1)[0].rsplit(':', 1)[-1])
        if name not in defined:
            continue
        # A constructor or destructor is called by its complete-object name
        # and compiled into the section of its base-object variant.
        for variant in (name, name.replace('C1E', 'C2E'), name.replace('D1E', 'D2E')):
            if variant not in seen:
                seen.add(variant)
                names.append(variant)
with open(target, 'w') as f:
    f.write('/* Written by scripts/start-order.sh: the code of the short runs, together. */\n')
    f.write('SECTIONS {\n  .text.start : {\n')
    for name in names:
        f.write('    *(.text.%s)\n' % name)
    f.write('  }\n} INSERT BEFORE .text;\n')
print('%s: %d functions' % (target, len(names)))
EOF
