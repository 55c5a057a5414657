#!/usr/bin/env python3
"""Reference matrices of an animated model, computed with numpy.

Reads a JSON scene on standard input: the animations (header and stored
frame bytes in hexadecimal), the node tree in preorder (chr info, position
and position-held nodes with their parts, positions, matrix indexes and
half-rotation / half-yaw flags), the animation state and the character
root's facing. Prints every matrix of the instance, 16 numbers a line.

Written from the formats and rules alone, in double precision, with its own
bit reader, Euler and quaternion maths: an independent check of the engine.
Matrices are row-major with row vectors; row 3 is the translation; a local
matrix L placed under its parent P is L x P.
"""
import json
import math
import sys

import numpy as np

TURN = 6.282185
HALF = 3.1415927


def bits(data, offset, count):
    v = 0
    for i in range(count):
        b = offset + i
        v = (v << 1) | ((data[b >> 3] >> (7 - (b & 7))) & 1)
    return v


def decode(anim, frame_index):
    """Per part: (flags, translation (x, y, z), rotation angles in radians)."""
    header = bytes.fromhex(anim["header"])
    frame = bytes.fromhex(anim["frames"][frame_index])
    shift = 16 - anim["framelen"]
    parts = []
    pos = 0
    off = 0
    while pos < len(header) and len(parts) < anim["numparts"]:
        flags = header[pos]
        pos += 1
        t = [0.0, 0.0, 0.0]
        r = [0.0, 0.0, 0.0]
        if flags & 0x02:
            for a in range(3):
                base = (header[pos] << 8) | header[pos + 1]
                n = header[pos + 2]
                pos += 3
                v = bits(frame, off, n)
                off += n
                if 0 < n <= 15 and v & (1 << (n - 1)):
                    v -= 1 << n
                val = (base + v) & 0xFFFF
                t[a] = float(val - 0x10000 if val & 0x8000 else val)
        if flags & 0x01:
            for a in range(3):
                base = (header[pos] << 8) | header[pos + 1]
                n = header[pos + 2]
                pos += 3
                v = bits(frame, off, n)
                off += n
                r[a] = (((base + v) << shift) & 0xFFFF) * TURN / 65536.0
        parts.append((flags, t, r))
    return parts


def euler(rot):
    sx, cx = math.sin(rot[0]), math.cos(rot[0])
    sy, cy = math.sin(rot[1]), math.cos(rot[1])
    sz, cz = math.sin(rot[2]), math.cos(rot[2])
    m = np.identity(4)
    m[0, :3] = [cz * cy, sz * cy, -sy]
    m[1, :3] = [sy * sx * cz - cx * sz, sy * sx * sz + cx * cz, sx * cy]
    m[2, :3] = [cx * cz * sy + sx * sz, sy * cx * sz - sx * cz, cx * cy]
    return m


def yrot(angle, pos=(0, 0, 0)):
    c, s = math.cos(angle), math.sin(angle)
    m = np.identity(4)
    m[0, :3] = [c, 0, -s]
    m[2, :3] = [s, 0, c]
    m[3, :3] = pos
    return m


def quat_of_euler(rot):
    bx, sx = math.cos(rot[0] / 2), math.sin(rot[0] / 2)
    by, sy = math.cos(rot[1] / 2), math.sin(rot[1] / 2)
    bz, sz = math.cos(rot[2] / 2), math.sin(rot[2] / 2)
    return np.array([
        bz * bx * by + sz * sx * sy,
        bz * by * sx - sz * bx * sy,
        bx * sy * bz + by * sx * sz,
        sz * bx * by - bz * sx * sy,
    ])


def quat_mtx(q, pos=(0, 0, 0)):
    w, x, y, z = q
    e = 2.0 / (w * w + x * x + y * y + z * z)
    m = np.identity(4)
    m[0, :3] = [1 - e * (y * y + z * z), e * (w * z + x * y), e * (x * z - w * y)]
    m[1, :3] = [e * (x * y - w * z), 1 - e * (z * z + x * x), e * (w * x + y * z)]
    m[2, :3] = [e * (w * y + x * z), e * (y * z - w * x), 1 - e * (x * x + y * y)]
    m[3, :3] = pos
    return m


def slerp(q1, q2, t):
    dp = float(np.dot(q1, q2))
    if dp < -0.99999:
        return (1 - t) * q1 - t * q2
    if dp > 0.99999:
        return (1 - t) * q1 + t * q2
    th = math.acos(dp)
    return (math.sin((1 - t) * th) / math.sin(th)) * q1 + (math.sin(t * th) / math.sin(th)) * q2


def slerp_from_identity(q, t):
    sign = -1.0 if q[0] < 0 else 1.0
    dp = abs(q[0])
    if dp <= 0.99999:
        th = math.acos(dp)
        f = math.sin(t * th) / math.sin(th)
        w = q[0] * f + (math.sin((1 - t) * th) / math.sin(th)) * sign
        return np.array([w, q[1] * f, q[2] * f, q[3] * f])
    return np.array([q[0] * t + (1 - t) * sign, q[1] * t, q[2] * t, q[3] * t])


def tween_axis(cur, goal, mult):
    diff = goal - cur
    if cur > goal:
        diff += TURN
    if diff < HALF:
        cur += diff * mult
        if cur >= TURN:
            cur -= TURN
    else:
        cur -= (TURN - diff) * mult
        if cur < 0:
            cur += TURN
    return cur


def place(local, parent):
    if parent is None:
        return local.copy()
    out = np.identity(4)
    out[:3, :3] = local[:3, :3] @ parent[:3, :3]
    out[3, :3] = local[3, :3] @ parent[:3, :3] + parent[3, :3]
    return out


def half_yaw(y, pos):
    half = y * 0.5 if y < HALF else TURN - (TURN - y) * 0.5
    fold = half if half < HALF else TURN - half
    h = yrot(half, pos)
    h[2, :3] *= math.sqrt(math.tan(fold) + 1) if fold < 0.890118 else 1.5
    return h


def main():
    scene = json.load(sys.stdin)
    anims = scene["anims"]
    st = scene["anim"]
    a1 = anims[str(st["animnum"])]
    fa = decode(a1, st["framea"])
    fb = decode(a1, st["frameb"])
    merge = st["fracmerge"] != 0
    if merge:
        a2 = anims[str(st["animnum2"])]
        ma = decode(a2, st["frame2a"])
        mb = decode(a2, st["frame2b"])

    def part_rot(frames_a, frames_b, part, frac):
        if part >= len(frames_a):
            return [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
        rot = list(frames_a[part][2])
        t = list(frames_a[part][1])
        if frac != 0:
            rot = [tween_axis(rot[i], frames_b[part][2][i], frac) for i in range(3)]
        return rot, t

    mats = [np.identity(4) for _ in range(scene["nummatrices"])]
    nodes = scene["nodes"]
    first = {}
    unk00 = np.array(scene["unk00"], dtype=float).reshape(4, 4)
    chr = scene["chr"]
    scale = scene["scale"]

    for idx, node in enumerate(nodes):
        parent = node["parent"]
        while parent >= 0 and parent not in first:
            parent = nodes[parent]["parent"]
        pm = mats[first[parent]] if parent >= 0 else unk00
        isroot = idx == 0

        if node["kind"] == "chrinfo":
            rot, _ = part_rot(fa, fb, node["part"], st["frac"])
            if merge:
                rot2, _ = part_rot(ma, mb, node["part"], st["frac2"])
                q1 = quat_of_euler(rot)
                q2 = quat_of_euler(rot2)
                if np.dot(q1, q2) < 0:
                    q2 = -q2
                r = quat_mtx(slerp(q1, q2, st["fracmerge"]))
            else:
                r = euler(rot)
            yaw = chr["yrot"]
            if chr["unk18"] != 0:
                yaw = tween_axis(chr["yrot"], chr["unk1c"], chr["unk18"])
            m = place(r, yrot(yaw, chr["pos"]))
            if scale != 1:
                m[:3, :3] *= scale
            mats[node["mtx"][0]] = place(m, pm)
            first[idx] = node["mtx"][0]
        elif node["kind"] == "position":
            rot, t = part_rot(fa, fb, node["part"], st["frac"])
            if any(t):
                p = [v * st["animscale"] for v in t]
                if not isroot:
                    p = [p[i] + node["pos"][i] for i in range(3)]
            else:
                p = [0.0, 0.0, 0.0] if isroot else list(node["pos"])
            if merge:
                rot2, _ = part_rot(ma, mb, node["part"], st["frac2"])
                q1 = quat_of_euler(rot)
                q2 = quat_of_euler(rot2)
                if np.dot(q1, q2) < 0:
                    q2 = -q2
                q = slerp(q1, q2, st["fracmerge"])
                local = quat_mtx(q, p)
                yang = 2 * math.acos(max(-1.0, min(1.0, q[0])))
            else:
                local = euler(rot)
                local[3, :3] = p
                q = quat_of_euler(rot)
                yang = rot[1]
            mats[node["mtx"][0]] = place(local, pm)
            if node["flags"] & 0x100:
                mats[node["mtx"][1]] = place(quat_mtx(slerp_from_identity(q, 0.5), p), pm)
            if node["flags"] & 0x200:
                mats[node["mtx"][2]] = place(half_yaw(yang, p), pm)
            first[idx] = node["mtx"][0]
        elif node["kind"] == "held":
            local = np.identity(4)
            local[3, :3] = node["pos"]
            mats[node["mtx"][0]] = place(local, pm)
            first[idx] = node["mtx"][0]

    for m in mats:
        print(" ".join("%.9g" % v for v in m.flatten()))


if __name__ == "__main__":
    main()
