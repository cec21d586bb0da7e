#!/usr/bin/env python3
"""Says whether a Windows executable still holds what a stripped release
leaves out: debugging sections or a COFF symbol table.

    scripts/pe-debug-tables.py FILE

Reads the PE/COFF headers itself (no objdump, which knows only the
processors it was built for): the COFF header's PointerToSymbolTable and
NumberOfSymbols, and the name of every section, long names (`/<offset>`)
through the string table that follows the symbol table.

Exit status 0: stripped, nothing printed. 1: it holds debugging sections
(`.debug*`, `.zdebug*`) or a symbol table, named on one line of standard
output. 2: FILE is not a PE file this script can read (the reason on
standard error).
"""
import struct
import sys

# The processors an executable may be built for; another one is not read.
MACHINES = {
    0x014c: 'i386',
    0x8664: 'amd64',
    0x01c4: 'armnt',
    0xaa64: 'arm64',
    0xa641: 'arm64ec',
}
COFF_HEADER = struct.Struct('<HHIIIHH')
SECTION_HEADER_SIZE = 40
SYMBOL_SIZE = 18


class Unreadable(Exception):
    pass


def field(data, offset, fmt, what):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise Unreadable(f'{what} at offset {offset} is past the end of the file ({len(data)} bytes)')
    return struct.unpack_from(fmt, data, offset)


def tables(data):
    """The debugging sections and symbol table of a PE image, as names."""
    if data[:2] != b'MZ':
        raise Unreadable('no MZ header')
    (pe,) = field(data, 0x3c, '<I', 'the PE header offset')
    if data[pe:pe + 4] != b'PE\0\0':
        raise Unreadable(f'no PE signature at offset {pe}')
    machine, sections, _, symtab, symbols, optional, _ = field(
        data, pe + 4, COFF_HEADER.format, 'the COFF header')
    if machine not in MACHINES:
        raise Unreadable(f'unknown machine 0x{machine:04x}')
    # The string table follows the symbols; a file without symbols may still
    # have one, for its long section names.
    strings = None
    if symtab:
        strings = symtab + SYMBOL_SIZE * symbols
        (size,) = field(data, strings, '<I', 'the string table')
        if size < 4 or strings + size > len(data):
            raise Unreadable(f'the string table at offset {strings} claims {size} bytes')
    found = []
    if symbols:
        if not symtab:
            raise Unreadable(f'{symbols} symbols but no offset of the symbol table')
        found.append(f'a symbol table ({symbols} symbols at offset {symtab})')
    first = pe + 4 + COFF_HEADER.size + optional
    for i in range(sections):
        (raw,) = field(data, first + i * SECTION_HEADER_SIZE, '8s', f'section header {i}')
        name = raw.rstrip(b'\0')
        if name.startswith(b'/'):
            if strings is None:
                raise Unreadable(f'section {i} is named {name.decode("latin-1")} but there is no string table')
            try:
                offset = int(name[1:].decode('ascii'), 10)
            except ValueError:
                raise Unreadable(f'section {i} has the name {name!r}')
            start = strings + offset
            end = data.find(b'\0', start, strings + size)
            if offset < 4 or start >= strings + size or end < 0:
                raise Unreadable(f'section {i}: no name at string table offset {offset}')
            name = data[start:end]
        name = name.decode('latin-1')
        if name.startswith(('.debug', '.zdebug')):
            found.append(name)
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], 'rb') as f:
            data = f.read()
        found = tables(data)
    except (OSError, Unreadable) as e:
        print(f'pe-debug-tables: {argv[1]}: {e}', file=sys.stderr)
        return 2
    if found:
        print(' '.join(found))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
