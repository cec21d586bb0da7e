"""Small PE files for the tests of the release checks, and changes to real
ones: section names (long ones through a string table) and symbols."""
import struct

MZ_SIZE = 0x40
OPTIONAL_SIZE = 0xf0  # a PE32+ optional header
MACHINES = {'amd64': 0x8664, 'arm64': 0xaa64}


def minimal(machine='amd64', names=('.text', '.rdata', '.reloc')):
    """An image of a few empty sections: MZ header, PE signature, COFF
    header, optional header and section table."""
    code = MACHINES[machine] if isinstance(machine, str) else machine
    mz = bytearray(MZ_SIZE)
    mz[0:2] = b'MZ'
    struct.pack_into('<I', mz, 0x3c, MZ_SIZE)
    coff = struct.pack('<HHIIIHH', code, len(names), 0, 0, 0, OPTIONAL_SIZE, 0x22)
    optional = bytearray(OPTIONAL_SIZE)
    struct.pack_into('<H', optional, 0, 0x20b)
    table = b''.join(struct.pack('<8s32x', n.encode()) for n in names)
    return bytes(mz) + b'PE\0\0' + coff + bytes(optional) + table


def _headers(data):
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    optional = struct.unpack_from('<H', data, pe + 20)[0]
    return pe, pe + 24 + optional


def with_changes(data, names=None, symbols=0):
    """DATA with sections renamed ({index: name}) and SYMBOLS empty symbol
    records. Names of more than 8 bytes, and any symbols, go to a symbol and
    string table appended at the end, which the COFF header then points to."""
    data = bytearray(data)
    pe, sections = _headers(data)
    strings = bytearray()
    for index, name in (names or {}).items():
        raw = name.encode()
        if len(raw) > 8:
            raw = f'/{4 + len(strings)}'.encode()
            strings += name.encode() + b'\0'
        struct.pack_into('8s', data, sections + 40 * index, raw)
    if strings or symbols:
        struct.pack_into('<II', data, pe + 12, len(data), symbols)
        data += bytes(18 * symbols) + struct.pack('<I', 4 + len(strings)) + strings
    return bytes(data)
