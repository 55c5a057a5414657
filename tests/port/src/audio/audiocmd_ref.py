#!/usr/bin/env python3
"""Reference for the console audio commands, written from their description
(integer arithmetic on a 3072-byte work memory of signed 16-bit samples).

Usage: audiocmd_ref.py INPUT OUTPUT
INPUT holds lines "name int int ...": book (64 values: two predictors),
adpcm0 and adpcm1 (the bytes of 16 ADPCM frames for each audio frame),
adpcmstate (16), pitch, setvol (vol_left dry wet target_left rate_left_hi
rate_left_lo target_right rate_right_hi rate_right_lo), rvol, mixgain.
OUTPUT gets "frameN" lines with the 368 saved samples of each frame and the
final voice states.
"""
import sys

import numpy as np

BUF_BYTES = 3072
MAIN_L, MAIN_R, AUX_L, AUX_R = 1248, 1616, 1984, 2352
ADPCM_IN, DEC_OUT = 2720, 400

ROWS = [
    (3129, 26285, 3398, -33), (2873, 26262, 3679, -40), (2628, 26217, 3971, -48),
    (2394, 26150, 4276, -56), (2173, 26061, 4592, -65), (1963, 25950, 4920, -74),
    (1764, 25817, 5260, -84), (1576, 25663, 5611, -95), (1399, 25487, 5974, -106),
    (1233, 25291, 6347, -118), (1077, 25075, 6732, -130), (932, 24838, 7127, -143),
    (796, 24583, 7532, -156), (671, 24309, 7947, -170), (554, 24016, 8371, -184),
    (446, 23706, 8804, -198), (347, 23379, 9246, -212), (257, 23036, 9696, -226),
    (174, 22678, 10153, -240), (99, 22304, 10618, -254), (31, 21917, 11088, -268),
    (-30, 21517, 11564, -280), (-84, 21104, 12045, -293), (-132, 20679, 12531, -304),
    (-173, 20244, 13020, -314), (-210, 19799, 13512, -323), (-241, 19345, 14006, -330),
    (-267, 18882, 14501, -336), (-289, 18413, 14997, -340), (-306, 17937, 15493, -341),
    (-320, 17456, 15988, -340), (-330, 16970, 16480, -337),
]
# Row 63 - r is row r reversed.
TABLE = np.array(ROWS + [tuple(reversed(ROWS[31 - r])) for r in range(32)], dtype=np.int64)


def clamp16(v):
    return int(min(32767, max(-32768, v)))


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def s32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v & 0x80000000 else v


class Dmem:
    def __init__(self):
        self.mem = np.zeros(BUF_BYTES // 2, dtype=np.int16)

    def bytes_view(self):
        return self.mem.view(np.uint8)

    def get(self, byteoff):
        return int(self.mem[byteoff // 2])

    def put(self, byteoff, value):
        self.mem[byteoff // 2] = value


def adpcm_decode(d, book, flags, state, nbytes, inofs, outofs):
    out = outofs & ~1
    if flags & 1:
        hist = [0] * 16
    else:
        hist = list(state)
    for k in range(16):
        d.put(out + 2 * k, hist[k])
    n = (nbytes + 31) & ~31
    raw = d.bytes_view()
    pos = inofs
    w = out + 32
    for _ in range(n // 32):
        h = int(raw[pos]); pos += 1
        shift, pred = h >> 4, h & 15
        row0, row1 = book[pred][0], book[pred][1]
        for _half in range(2):
            codes = []
            for _b in range(4):
                byte = int(raw[pos]); pos += 1
                for nib in (byte >> 4, byte & 15):
                    sv = nib - 16 if nib & 8 else nib
                    codes.append(s16(sv << shift))
            x2, x1 = d.get(w - 4), d.get(w - 2)
            for k in range(8):
                acc = row0[k] * x2 + row1[k] * x1 + (codes[k] << 11)
                for m in range(k):
                    acc += row1[k - 1 - m] * codes[m]
                d.put(w, clamp16(acc >> 11))
                w += 2
    return [d.get(w - 32 + 2 * k) for k in range(16)]


def resample(d, flags, pitch, state, inofs, outflag):
    tmp = [0] * 16 if flags & 1 else list(state)
    base = inofs & ~1
    pos = base
    if flags & 2:
        for k in range(8):
            d.put(base - 16 + 2 * k, tmp[8 + k])
        pos = base - (tmp[5] & ~1)
    pos -= 8
    for k in range(4):
        d.put(pos + 2 * k, tmp[k])
    a = tmp[4] & 0xFFFF
    out = 368 if outflag & 3 else 0
    for i in range(184):
        row = TABLE[a >> 10]
        total = 0
        for k in range(4):
            total += (d.get(pos + 2 * k) * int(row[k]) + 0x4000) >> 15
        d.put(out + 2 * i, clamp16(total))
        a32 = a + 2 * pitch
        pos += (a32 >> 16) * 2
        a = a32 & 0xFFFF
    st = list(state)
    st[4] = s16(a)
    for k in range(4):
        st[k] = d.get(pos + 2 * k)
    i = ((pos - base) // 2 + 4) & 7
    for k in range(8):
        st[8 + k] = d.get(pos - 2 * i + 2 * k)
    st[5] = -8 - i if i else 0
    return st


def envmix(d, rsp, flags, state, rvol):
    rsp['vol'][1] = rvol
    if flags & 1:
        V = [s32(rsp['vol'][j] << 16) for j in range(2)]
        R = [rsp['rate'][j] >> 3 for j in range(2)]
        T = [s32(rsp['target'][j] << 16) for j in range(2)]
        dry, wet = rsp['dry'], rsp['wet']
    else:
        V, R = list(state['vol']), list(state['rate'])
        T = [s32(t << 16) for t in state['target']]
        dry, wet = state['dry'], state['wet']
    for n in range(184):
        i = n ^ 1
        v = [0, 0]
        for j in range(2):
            nxt = V[j] + R[j]
            if (R[j] <= 0 and nxt <= T[j]) or (R[j] > 0 and nxt >= T[j]):
                V[j], R[j] = T[j], 0
            else:
                V[j] = nxt
            v[j] = V[j] >> 16
        gains = [clamp16((v[0] * dry + 0x4000) >> 15), clamp16((v[1] * dry + 0x4000) >> 15),
                 clamp16((v[0] * wet + 0x4000) >> 15), clamp16((v[1] * wet + 0x4000) >> 15)]
        x = d.get(2 * i)
        for ch, g in zip((MAIN_L, MAIN_R, AUX_L, AUX_R), gains):
            d.put(ch + 2 * i, clamp16(d.get(ch + 2 * i) + ((g * x) >> 15)))
    return {'vol': V, 'rate': R, 'target': [T[0] >> 16, T[1] >> 16], 'dry': dry, 'wet': wet}


def mix(d, gain, inaddr, outaddr):
    for i in range(184):
        o, x = d.get(outaddr + 2 * i), d.get(inaddr + 2 * i)
        if gain == -0x8000:
            d.put(outaddr + 2 * i, clamp16(o - x))
        else:
            d.put(outaddr + 2 * i, clamp16((o * 32767 + x * gain + 0x4000) >> 15))


def interleave(d):
    left = [d.get(MAIN_L + 2 * i) for i in range(192)]
    right = [d.get(MAIN_R + 2 * i) for i in range(192)]
    for i in range(192):
        d.put(4 * i, left[i])
        d.put(4 * i + 2, right[i])


def main():
    fields = {}
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if parts:
                fields[parts[0]] = [int(x) for x in parts[1:]]
    flat = fields['book']
    book = [[flat[p * 16:p * 16 + 8], flat[p * 16 + 8:p * 16 + 16]] for p in range(4)]
    book += [[[0] * 8, [0] * 8]] * 12
    sv = fields['setvol']
    rsp = {'vol': [sv[0], 0], 'dry': sv[1], 'wet': sv[2],
           'target': [sv[3], sv[6]],
           'rate': [s32((sv[4] & 0xFFFF) << 16 | (sv[5] & 0xFFFF)),
                    s32((sv[7] & 0xFFFF) << 16 | (sv[8] & 0xFFFF))]}
    d = Dmem()
    astate = fields['adpcmstate']
    rstate = [0] * 16
    env = None
    lines = []
    for frame in range(2):
        init = 1 if frame == 0 else 0
        if frame == 0:
            d.mem[:] = 0
        for ch in (MAIN_L, MAIN_R, AUX_L, AUX_R):
            for k in range(184):
                d.put(ch + 2 * k, 0)
        data = fields['adpcm%d' % frame]
        raw = d.bytes_view()
        raw[ADPCM_IN:ADPCM_IN + len(data)] = np.array(data, dtype=np.uint8)
        astate = adpcm_decode(d, book, init, astate, 16 * 32, ADPCM_IN, DEC_OUT)
        rstate = resample(d, init, fields['pitch'][0], rstate, DEC_OUT + 32, 0)
        env = envmix(d, rsp, init, env, fields['rvol'][0])
        mix(d, fields['mixgain'][0], AUX_L, MAIN_L)
        mix(d, fields['mixgain'][0], AUX_R, MAIN_R)
        interleave(d)
        lines.append('frame%d %s' % (frame, ' '.join(str(d.get(2 * k)) for k in range(368))))
    lines.append('adpcmstate %s' % ' '.join(map(str, astate)))
    lines.append('resamplestate %s' % ' '.join(map(str, rstate)))
    lines.append('envstate %s' % ' '.join(map(str, env['vol'] + env['rate'] + env['target'] + [env['dry'], env['wet']])))
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
