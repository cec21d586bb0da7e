#!/usr/bin/env python3
"""scripts/pe-debug-tables.py on small PE files written here: what it finds
(debugging sections by short and long name, a symbol table), on amd64 and
arm64 alike, and that a file it cannot read fails with status 2.

    tests/scripts/pe_debug_tables_test.py <source folder>
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_file  # noqa: E402

source = sys.argv[1]
check = os.path.join(source, 'scripts', 'pe-debug-tables.py')
amd64, arm64 = pe_file.minimal('amd64'), pe_file.minimal('arm64')
elf = b'\x7fELF\x02\x01\x01' + bytes(57)

# name, file, exit status, standard output
cases = [
    ('stripped amd64', amd64, 0, ''),
    ('stripped arm64', arm64, 0, ''),
    ('short debugging name', pe_file.with_changes(arm64, {1: '.debug_x'}), 1, '.debug_x'),
    ('long debugging names', pe_file.with_changes(amd64, {0: '.debug_info', 2: '.debug_line'}), 1,
     '.debug_info .debug_line'),
    ('compressed debugging name', pe_file.with_changes(amd64, {2: '.zdebug_info'}), 1, '.zdebug_info'),
    ('long name that is not debugging', pe_file.with_changes(arm64, {1: '.rdata_long_name'}), 0, ''),
    ('symbol table', pe_file.with_changes(arm64, symbols=3), 1,
     f'a symbol table (3 symbols at offset {len(arm64)})'),
    ('symbols and a long debugging name', pe_file.with_changes(amd64, {1: '.debug_str'}, symbols=2), 1,
     f'a symbol table (2 symbols at offset {len(amd64)}) .debug_str'),
    ('ELF', elf, 2, ''),
    ('empty', b'', 2, ''),
    ('cut in the section table', amd64[:-50], 2, ''),
    ('unknown machine', pe_file.minimal(0x1234), 2, ''),
    ('long name without string table', amd64.replace(b'.rdata\0\0', b'/4\0\0\0\0\0\0'), 2, ''),
    ('long name past the string table', pe_file.with_changes(amd64, {1: '.debug_info'}).replace(b'/4\0', b'/99'), 2, ''),
]

failures = 0
with tempfile.TemporaryDirectory() as work:
    for name, data, status, out in cases:
        path = os.path.join(work, 'offerkeep.exe')
        with open(path, 'wb') as f:
            f.write(data)
        got = subprocess.run([sys.executable, '-B', check, path], capture_output=True, text=True)
        problems = []
        if got.returncode != status:
            problems.append(f'exit status {got.returncode}, not {status}')
        if got.stdout.strip() != out:
            problems.append(f'printed {got.stdout.strip()!r}, not {out!r}')
        if status == 2 and 'pe-debug-tables: ' not in got.stderr:
            problems.append(f'said nothing of why: {got.stderr!r}')
        if problems:
            failures += 1
            print(f'FAIL: {name}: ' + '; '.join(problems))
if failures:
    sys.exit(1)
print(f'pe-debug-tables: all {len(cases)} cases passed')
