#!/usr/bin/env python3
"""Reference answers for ray tests against model hit boxes, computed with numpy.

Reads a JSON list of cases on standard input: a box ("lo", "hi": its bounds
on the local x, y and z axes), the node matrix "m" (16 numbers, row-major,
row vectors, row 3 the translation), a ray start "p" and direction "d" in
world space. Prints one line per case: 1 when the half-line p + t d, t >= 0,
meets the box (faces included), else 0, then the margin: how far (in world
units) the ray is from changing its answer, for leaving out grazing rays.

Independent of the engine's cross-multiplied slab test: the matrix is
inverted and the ray clipped against the box in local space, in double
precision.
"""
import json
import math
import sys

import numpy as np


def test(case):
    m = np.array(case["m"], dtype=float).reshape(4, 4)
    r = m[:3, :3]
    t = m[3, :3]
    inv = np.linalg.inv(r)
    p = (np.array(case["p"], dtype=float) - t) @ inv
    d = np.array(case["d"], dtype=float) @ inv
    lo = np.array(case["lo"], dtype=float)
    hi = np.array(case["hi"], dtype=float)
    world_len = float(np.linalg.norm(case["d"]))

    tmin, tmax = 0.0, math.inf
    margin = math.inf
    for a in range(3):
        if abs(d[a]) < 1e-12:
            # Parallel: inside the slab or never.
            inside = lo[a] <= p[a] <= hi[a]
            gap = min(p[a] - lo[a], hi[a] - p[a])
            margin = min(margin, abs(gap) * float(np.linalg.norm(r[a])))
            if not inside:
                return 0, margin
            continue
        t1 = (lo[a] - p[a]) / d[a]
        t2 = (hi[a] - p[a]) / d[a]
        tmin = max(tmin, min(t1, t2))
        tmax = min(tmax, max(t1, t2))
    if world_len == 0:
        return 1 if tmax >= tmin else 0, margin
    hit = tmax >= tmin
    gap = abs(tmax - tmin) * world_len if math.isfinite(tmax) else math.inf
    # A box that ends just behind the start is as delicate as one just missed.
    behind = abs(tmax) * world_len if math.isfinite(tmax) else math.inf
    return (1 if hit else 0), min(margin, gap, behind)


def main():
    for case in json.load(sys.stdin):
        hit, margin = test(case)
        print("%d %.9g" % (hit, margin))


if __name__ == "__main__":
    main()
