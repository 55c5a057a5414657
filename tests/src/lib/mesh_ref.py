#!/usr/bin/python3
"""Moller-Trumbore segment/triangle reference for the mesh tests.

Reads a little-endian file: u32 triangle count, u32 ray count, then per
triangle nine float32 (v0, v1, v2), then per ray six float32 (from, to).
Writes, per ray, one line: the nearest hit's triangle index (-1 for none),
its fraction as a float32 bit pattern in hex, then the indices of every
triangle the segment crosses.

Computed in float32 with the same operations in the same order as the
engine (no fused multiply-adds), so results agree exactly: edges e1 = v1 -
v0, e2 = v2 - v0, p = d x e2, det = e1 . p (|det| < 1e-4: parallel, no
hit), u = (s . p) / det in [-0.001, 1.001], q = s x e1, v = (d . q) / det
with v >= -0.001 and u + v <= 1.001, t = (e2 . q) / det in [0, 1], and the
hit point from + d * t inside the triangle's box widened by 1 + 0.01 * size
+ 1e-4 * farthest coordinate (size: the sum of the box's x, y and z
extents). The nearest hit is the smallest t, ties to the lower index.
"""
import struct
import sys

import numpy as np

f32 = np.float32


def cross(a, b):
    return np.stack([
        a[..., 1] * b[..., 2] - a[..., 2] * b[..., 1],
        a[..., 2] * b[..., 0] - a[..., 0] * b[..., 2],
        a[..., 0] * b[..., 1] - a[..., 1] * b[..., 0],
    ], axis=-1)


def dot(a, b):
    return (a[..., 0] * b[..., 0] + a[..., 1] * b[..., 1]) + a[..., 2] * b[..., 2]


def main():
    data = open(sys.argv[1], 'rb').read()
    ntris, nrays = struct.unpack_from('<II', data, 0)
    off = 8
    tris = np.frombuffer(data, dtype='<f4', count=ntris * 9, offset=off).reshape(ntris, 3, 3).astype(f32)
    off += ntris * 36
    rays = np.frombuffer(data, dtype='<f4', count=nrays * 6, offset=off).reshape(nrays, 2, 3).astype(f32)

    v0 = tris[:, 0][None, :, :]
    e1 = (tris[:, 1] - tris[:, 0])[None, :, :]
    e2 = (tris[:, 2] - tris[:, 0])[None, :, :]
    frm = rays[:, 0][:, None, :]
    d = (rays[:, 1] - rays[:, 0])[:, None, :]

    with np.errstate(divide='ignore', invalid='ignore', over='ignore'):
        p = cross(np.broadcast_to(d, (nrays, ntris, 3)), np.broadcast_to(e2, (nrays, ntris, 3)))
        det = dot(np.broadcast_to(e1, p.shape), p)
        s = frm - v0
        u = dot(s, p) / det
        q = cross(s, np.broadcast_to(e1, s.shape))
        v = dot(np.broadcast_to(d, q.shape), q) / det
        t = dot(np.broadcast_to(e2, q.shape), q) / det
        hit = ~(np.abs(det) < f32(1e-4))
        hit &= ~((u < f32(-0.001)) | (u > f32(1.001)))
        hit &= ~((v < f32(-0.001)) | ((u + v) > f32(1.001)))
        hit &= ~((t < f32(0)) | (t > f32(1)))

        lo = tris.min(axis=1)
        hi = tris.max(axis=1)
        ext = hi - lo
        size = (ext[:, 0] + ext[:, 1]) + ext[:, 2]
        far = np.abs(tris).max(axis=(1, 2))
        margin = (f32(1.0) + f32(0.01) * size) + f32(1e-4) * far
        point = frm + d * t[..., None]
        hit &= np.all((point >= (lo - margin[:, None])[None]) & (point <= (hi + margin[:, None])[None]), axis=-1)

    out = []
    for r in range(nrays):
        idx = np.nonzero(hit[r])[0]
        best = -1
        bestt = f32(1.0)
        for i in idx:
            if t[r, i] < bestt:
                bestt = t[r, i]
                best = int(i)
        bits = struct.unpack('<I', struct.pack('<f', float(bestt)))[0]
        out.append('%d %08x %s' % (best, bits, ' '.join(str(int(i)) for i in idx)))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
