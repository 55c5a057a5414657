#!/usr/bin/python3
"""Reference of the renderer's vertex maths, written with numpy float32.

Reads the cases written by the vertex-pipeline test (matrix commands as
fixed-point words, lights, colour table, vertices, modes, dimensions and the
interpreter's results), recomputes every loaded vertex in single precision in
the documented order of operations, and reports each disagreement. Exit code
0 when everything agrees, 1 otherwise.

Usage: gfx_vertex_reference.py cases.json
"""
import json
import sys

import numpy as np

F = np.float32


def fixed_matrix(words):
    """Console matrix: 8 words of integer halves, 8 of fraction halves."""
    m = np.zeros((4, 4), dtype=np.float32)
    for i in range(4):
        for k in range(2):
            ints = words[i * 2 + k]
            fracs = words[8 + i * 2 + k]
            even = np.int64((ints & 0xFFFF0000) | (fracs >> 16))
            odd = np.int64(((ints << 16) & 0xFFFFFFFF) | (fracs & 0xFFFF))
            even = even - (1 << 32) if even >= (1 << 31) else even
            odd = odd - (1 << 32) if odd >= (1 << 31) else odd
            m[i][2 * k] = F(even) / F(65536.0)
            m[i][2 * k + 1] = F(odd) / F(65536.0)
    return m


def matmul(a, b):
    """a x b with row vectors, each sum taken left to right in float32."""
    r = np.zeros((4, 4), dtype=np.float32)
    for i in range(4):
        for j in range(4):
            r[i][j] = ((a[i][0] * b[0][j] + a[i][1] * b[1][j]) + a[i][2] * b[2][j]) + a[i][3] * b[3][j]
    return r


def normal_dir(d, top):
    """Direction bytes / 127 through the transposed rotation, normalised."""
    v = [F(d[0]) / F(127.0), F(d[1]) / F(127.0), F(d[2]) / F(127.0)]
    r = [(v[0] * top[k][0] + v[1] * top[k][1]) + v[2] * top[k][2] for k in range(3)]
    s = np.sqrt((r[0] * r[0] + r[1] * r[1]) + r[2] * r[2])
    if s == F(0.0):
        return r
    return [r[0] / s, r[1] / s, r[2] / s]


def s8(b):
    return b - 256 if b >= 128 else b


def run_case(case):
    stack = [np.eye(4, dtype=np.float32)]
    proj = np.eye(4, dtype=np.float32)
    for cmd in case["matrices"]:
        m = fixed_matrix(cmd["words"])
        p = cmd["params"]
        if p & 1:
            proj = m.copy() if p & 2 else matmul(m, proj)
        else:
            if p & 4 and len(stack) < 11:
                stack.append(stack[-1].copy())
            stack[-1] = m.copy() if p & 2 else matmul(m, stack[-1])
    top = stack[-1]
    mp = matmul(top, proj)

    # Aspect state.
    ww, wh = case["window"]
    nw, nh = case["native"]
    mode = case["aspect_mode"]
    window_aspect = F(ww) / F(wh)
    render = window_aspect
    native = F(nw) / F(nh)
    scale = native if mode != 0 else window_aspect
    anchor = mode & 0x30
    if anchor == 0x10:
        ofs = F(1.0) - render / native
    elif anchor == 0x20:
        ofs = render / native - F(1.0)
    else:
        ofs = F(0.0)
    if anchor in (0x10, 0x20) and (mode & 0x40) and render > F(1.7777778):
        ofs = ofs * (F(1.7777778) / render)

    geom = case["geometry_mode"]
    lights = case["lights"]  # directional lights then the ambient one
    coeffs = [normal_dir(l["dir"], top) for l in lights[:-1]]
    lookat = [normal_dir(d, top) for d in case["lookat"]]
    ts, tt = case["tex_scale"]
    fog_mul, fog_ofs = case["fog"]
    fog_alpha = case["fog_color_alpha"]

    out = []
    for v in case["vertices"]:
        vx, vy, vz = F(v["x"]), F(v["y"]), F(v["z"])
        c = [((vx * mp[0][j] + vy * mp[1][j]) + vz * mp[2][j]) + mp[3][j] for j in range(4)]
        x, y, z, w = c
        x = ((x + w * ofs) * scale) / render

        U = (v["s"] * ts) >> 16
        V = (v["t"] * tt) >> 16
        entry = case["colors"][v["colour"] >> 2]
        approx_uv = False
        if geom & 0x20000:
            amb = lights[-1]["col"]
            r, g, b = amb
            n = [F(s8(entry[0])), F(s8(entry[1])), F(s8(entry[2]))]
            for j, l in enumerate(lights[:-1]):
                cj = coeffs[j]
                intensity = ((n[0] * cj[0] + n[1] * cj[1]) + n[2] * cj[2]) / F(127.0)
                if intensity > F(0.0):
                    r = int(F(r) + F(l["col"][0]) * intensity)
                    g = int(F(g) + F(l["col"][1]) * intensity)
                    b = int(F(b) + F(l["col"][2]) * intensity)
            color = [min(r, 255), min(g, 255), min(b, 255)]
            if geom & 0x40000:
                dx = ((n[0] * lookat[0][0] + n[1] * lookat[0][1]) + n[2] * lookat[0][2]) / F(127.0)
                dy = ((n[0] * lookat[1][0] + n[1] * lookat[1][1]) + n[2] * lookat[1][2]) / F(127.0)
                dx = min(max(dx, F(-1.0)), F(1.0))
                dy = min(max(dy, F(-1.0)), F(1.0))
                if geom & 0x80000:
                    gu = F(np.arccos(-dx)) * F(0.25)
                    gv = F(np.arccos(-dy)) * F(0.25)
                    # The game's own arc cosine (a table and a short polynomial)
                    # is within 0.003 radians of the true one.
                    approx_uv = True
                else:
                    gu = (dx + F(1.0)) * F(0.25)
                    gv = (dy + F(1.0)) * F(0.25)
                U = int(F(ts) * gu)
                V = int(F(tt) * gv)
        else:
            color = list(entry[:3])

        clip = 0
        if x < -w:
            clip |= 1
        if x > w:
            clip |= 2
        if y < -w:
            clip |= 4
        if y > w:
            clip |= 8
        if z > w:
            clip |= 0x20

        if geom & 0x10000:
            winv = F(999.99994) if abs(w) < F(0.001) else F(1.0) / w
            if winv < F(0.0):
                winv = F(32767.0)
            f = F(fog_mul) * (z * winv) + F(fog_ofs)
            fog = 0 if not f > 0 else (255 if f > 255 else int(f))
        else:
            fog = fog_alpha
        out.append({"x": x, "y": y, "z": z, "w": w, "u": U, "v": V, "r": color[0], "g": color[1],
                    "b": color[2], "a": entry[3], "fog": fog, "clip": clip, "approx_uv": approx_uv})
    return out


def close(a, b):
    a, b = float(a), float(b)
    return abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b))


def main():
    with open(sys.argv[1]) as f:
        cases = json.load(f)
    failures = 0
    checked = 0
    for ci, case in enumerate(cases):
        expected = run_case(case)
        for vi, (e, got) in enumerate(zip(expected, case["results"])):
            checked += 1
            problems = []
            for key in ("x", "y", "z", "w"):
                if not close(e[key], got[key]):
                    problems.append("%s %r != %r" % (key, got[key], float(e[key])))
            for key in ("r", "g", "b", "a", "fog", "clip"):
                if int(e[key]) != int(got[key]):
                    problems.append("%s %d != %d" % (key, got[key], e[key]))
            for key, scale in (("u", case["tex_scale"][0]), ("v", case["tex_scale"][1])):
                tol = int(scale * 0.25 * 0.003) + 2 if e["approx_uv"] else 0
                if abs(int(e[key]) - int(got[key])) > tol:
                    problems.append("%s %d != %d" % (key, got[key], e[key]))
            if problems:
                failures += 1
                if failures <= 20:
                    print("case %d (%s) vertex %d: %s" % (ci, case["name"], vi, "; ".join(problems)))
    print("checked %d vertices, %d disagree" % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
