"""Writes and reads replay files with struct, independently of the program.

  theater_files.py write <path> <case>   writes one named file
  theater_files.py many <dir> <case> <name>...   the same file under each name
  theater_files.py read <path>           prints the file, one line a record
"""
import struct
import sys

PART = struct.Struct('<BBBBhh3fffI32s')  # 64 bytes
PART_BITS = struct.Struct('<BBBBhhIIIIII32s')  # the same, floats as their bits


def header(version=1, start=1700000000, frames=0, fanout=10, magic=b'QVTH'):
    return magic + struct.pack('<IQIIQ', version, start, frames, fanout, 0)


def part(i, name=None):
    name = name if name is not None else ('P%d' % i).encode()
    return PART.pack(1, i % 4, i & 1, 0, 10 * i - 5, i, 1.5 * i, -2.25, 100.0 + i, 0.5 * i, -0.25, 7 + i, name)


def state(host, index, n, count=None, length=None, parts=None):
    body = struct.pack('<IIB', host, index, n if count is None else count)
    body += parts if parts is not None else b''.join(part(index * 16 + k) for k in range(n))
    return struct.pack('<BI', 0, len(body) if length is None else length) + body


def rec(kind, body=b'', length=None):
    return struct.pack('<BI', kind, len(body) if length is None else length) + body


END = rec(2)
H = 0xA11CE5

CASES = {
    'good': header(frames=3) + state(H, 0, 2) + state(H, 1, 16) + state(H, 2, 0) + END,
    'four': header(frames=4) + b''.join(state(H, k, 1) for k in range(4)) + END,
    'cut_record': header() + state(H, 0, 2) + state(H, 1, 2) + state(H, 2, 2)[:70],
    'no_end': header() + state(H, 0, 1) + state(H, 1, 1),
    'cut_length': header() + state(H, 0, 1) + b'\x00\x10',
    'cut_header': header()[:20],
    'magic_only': b'QVTH',
    'empty': b'',
    'bad_magic': header(magic=b'QVTX') + state(H, 0, 1) + END,
    'version2': header(version=2, frames=1) + state(H, 0, 1) + END,
    'kind5': header() + state(H, 0, 1) + rec(5, b'x' * 12) + state(H, 1, 1) + END,
    'kind5_big': header() + state(H, 0, 1) + rec(5, b'y' * 70000) + state(H, 1, 1) + END,
    'kind5_past_end': header() + state(H, 0, 1) + rec(5, b'z' * 8, length=4096),
    'count17': header() + state(H, 0, 1) + state(H, 1, 17) + state(H, 2, 1) + END,
    'count_mismatch': header() + state(H, 0, 2, count=3) + END,
    'length_huge': header() + state(H, 0, 1, length=0xFFFFFFFF) + END,
    'length_odd': header() + state(H, 0, 1, length=9 + 64 + 1) + b'\x00' + END,
    'full_name': header() + state(H, 0, 1, parts=PART.pack(1, 2, 0, 0, 3, 4, 1, 2, 3, 0, 0, 9, b'N' * 32)) + END,
    'end_then_more': header() + state(H, 0, 1) + END + state(H, 1, 1),
    # A process ended mid-recording: whole header, two frames, half a third.
    'part_whole': header() + state(H, 0, 1) + state(H, 1, 1) + state(H, 2, 1)[:30],
    'part_cut': header()[:24],
}


def read(path):
    data = open(path, 'rb').read()
    if len(data) < 32:
        print('SHORT %d' % len(data))
        return
    magic, version, start, frames, fanout, reserved = struct.unpack_from('<4sIQIIQ', data, 0)
    print('H %s %d %d %d %d %d' % (magic.decode('latin-1'), version, start, frames, fanout, reserved))
    off = 32
    while off < len(data):
        if off + 5 > len(data):
            print('TRAIL %d' % (len(data) - off))
            return
        kind, length = struct.unpack_from('<BI', data, off)
        off += 5
        body = data[off:off + length]
        off += length
        if kind == 0:
            host, index, n = struct.unpack_from('<IIB', body, 0)
            print('S %d %d %d %d' % (length, host, index, n))
            for k in range(n):
                f = PART_BITS.unpack_from(body, 9 + 64 * k)
                print('P %d %d %d %d %d %d %08x %08x %08x %08x %08x %d %s' % (f[:12] + (f[12].hex(),)))
        else:
            print('K %d %d' % (kind, length))
    print('DONE')


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        open(sys.argv[2], 'wb').write(CASES[sys.argv[3]])
    elif sys.argv[1] == 'many':
        for name in sys.argv[4:]:
            open(sys.argv[2] + '/' + name, 'wb').write(CASES[sys.argv[3]])
    else:
        read(sys.argv[2])
