#!/usr/bin/env python3
"""Reference of the spawn pool's generator, hash and waypoint layer.

Commands on standard input, one a line; one answer line each:
  xorshift SEED N       -> the first N numbers after seeding (seed 0 means 0xdeadbeef)
  fnv TEXT              -> FNV-1a of TEXT (the rest of the line, may be empty)
  pool SEED STAGE NEEDED SPACING X Z X Z ...
                        -> the waypoint indexes the waypoint layer accepts, in order, for a stage
                           whose waypoints stand at (X, Z) on open floor (each passes validation
                           unless it is nearer than SPACING to a point already taken)
"""
import math
import sys

MASK = 0xFFFFFFFF


def fnv(text):
    h = 0x811C9DC5
    for b in text.encode():
        h ^= b
        h = (h * 16777619) & MASK
    return h


class Xorshift:
    def __init__(self, seed):
        self.x = seed or 0xDEADBEEF

    def next(self):
        x = self.x
        x ^= (x << 13) & MASK
        x ^= x >> 17
        x ^= (x << 5) & MASK
        self.x = x
        return x


for line in sys.stdin:
    words = line.rstrip("\n").split(" ")
    if words[0] == "xorshift":
        r = Xorshift(int(words[1]))
        print(" ".join(str(r.next()) for _ in range(int(words[2]))))
    elif words[0] == "fnv":
        print(fnv(line.rstrip("\n")[4:]))
    elif words[0] == "pool":
        seed, stage, needed, spacing = int(words[1]), words[2], int(words[3]), float(words[4])
        pts = [(float(words[i]), float(words[i + 1])) for i in range(5, len(words), 2)]
        r = Xorshift(seed ^ fnv(stage))
        taken = []
        for _ in range(4 * len(pts)):
            if len(taken) >= needed:
                break
            i = r.next() % len(pts)
            x, z = pts[i]
            if all((x - pts[k][0]) ** 2 + (z - pts[k][1]) ** 2 >= spacing * spacing for k in taken):
                taken.append(i)
        print(" ".join(str(i) for i in taken))
    sys.stdout.flush()
