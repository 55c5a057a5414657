#!/usr/bin/python3
"""Reference answers for the collision tests, computed with shapely.

Writes random cases, one per line, for collision_shapely_test.cpp:

  PIP n x0 z0 ... x z inside          point in a convex polygon
  WALL n x0 z0 ... ax az bx bz hit hx hz
                                      segment against a positively wound
                                      outline in the wall form: hit, and
                                      where (the start when it starts and
                                      ends inside, else the boundary
                                      crossing nearest the start)
  XING ax az bx bz cx cz dx dz cross t
                                      segment AB against edge CD; t is the
                                      fraction along AB of the crossing
  OVL n1 ... n2 ... overlap           interiors of two convex outlines meet

Coordinates are multiples of 1/64 so they are exact as 32-bit floats.
Cases closer than EPS to a boundary, a vertex or touching are left out:
there the answer depends on rounding, not on the rule.

Usage: collision_ref.py SEED COUNT
"""
import random
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.geometry.polygon import orient

EPS = 1e-2


def coord(rng, lo=-1000.0, hi=1000.0):
    return round(rng.uniform(lo, hi) * 64) / 64


def convex(rng, maxverts, integer=False):
    while True:
        cx, cz = coord(rng, -500, 500), coord(rng, -500, 500)
        r = rng.uniform(20, 600)
        pts = []
        for _ in range(rng.randint(3, 16)):
            x, z = cx + coord(rng, -r, r), cz + coord(rng, -r, r)
            if integer:
                x, z = float(round(x)), float(round(z))
            pts.append((x, z))
        hull = Polygon(pts).convex_hull
        if not isinstance(hull, Polygon) or hull.area < 100:
            continue
        hull = orient(hull, 1.0)
        verts = list(hull.exterior.coords)[:-1]
        if 3 <= len(verts) <= maxverts:
            return verts, hull


def fmt(verts):
    return "%d %s" % (len(verts), " ".join("%r %r" % v for v in verts))


def near_vertex(geom, verts):
    return any(geom.distance(Point(v)) < EPS for v in verts)


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    out = []

    for i in range(count):
        verts, poly = convex(rng, 64, integer=(i % 2 == 0))
        p = Point(coord(rng, -1100, 1100), coord(rng, -1100, 1100))
        if rng.random() < 0.5:
            c = poly.centroid
            p = Point(round((c.x + rng.uniform(-100, 100)) * 64) / 64, round((c.y + rng.uniform(-100, 100)) * 64) / 64)
        if poly.exterior.distance(p) < EPS:
            continue
        out.append("PIP %s %r %r %d" % (fmt(verts), p.x, p.y, poly.contains(p)))

    for i in range(count):
        verts, poly = convex(rng, 8)
        c = poly.centroid
        a = (round((c.x + rng.uniform(-800, 800)) * 64) / 64, round((c.y + rng.uniform(-800, 800)) * 64) / 64)
        b = (round((c.x + rng.uniform(-800, 800)) * 64) / 64, round((c.y + rng.uniform(-800, 800)) * 64) / 64)
        if a == b:
            continue
        seg = LineString([a, b])
        if poly.exterior.distance(Point(a)) < EPS or poly.exterior.distance(Point(b)) < EPS:
            continue
        if near_vertex(seg, verts):
            continue
        crossing = seg.intersection(poly.exterior)
        if poly.contains(Point(a)) and crossing.is_empty:
            out.append("WALL %s %r %r %r %r 1 %r %r" % (fmt(verts), a[0], a[1], b[0], b[1], a[0], a[1]))
        elif crossing.is_empty:
            out.append("WALL %s %r %r %r %r 0 0 0" % (fmt(verts), a[0], a[1], b[0], b[1]))
        else:
            pts = [crossing] if crossing.geom_type == "Point" else list(crossing.geoms)
            first = min(pts, key=lambda q: q.distance(Point(a)))
            out.append("WALL %s %r %r %r %r 1 %r %r" % (fmt(verts), a[0], a[1], b[0], b[1], first.x, first.y))

    for i in range(count):
        pts = [(coord(rng), coord(rng)) for _ in range(4)]
        ab, cd = LineString(pts[0:2]), LineString(pts[2:4])
        if ab.length < 1 or cd.length < 1:
            continue
        if any(ab.distance(Point(q)) < EPS for q in pts[2:4]) or any(cd.distance(Point(q)) < EPS for q in pts[0:2]):
            continue
        x = ab.intersection(cd)
        t = Point(pts[0]).distance(x) / ab.length if not x.is_empty else 1.0
        out.append("XING %r %r %r %r %r %r %r %r %d %r" % (pts[0] + pts[1] + pts[2] + pts[3] + (int(not x.is_empty), t)))

    for i in range(count):
        va, pa = convex(rng, 8)
        vb, pb = convex(rng, 8)
        if rng.random() < 0.5:
            # Pull the second near the first so that both answers occur.
            dx = pa.centroid.x - pb.centroid.x + rng.uniform(-300, 300)
            dz = pa.centroid.y - pb.centroid.y + rng.uniform(-300, 300)
            vb = [(round((x + dx) * 64) / 64, round((z + dz) * 64) / 64) for x, z in vb]
            pb = Polygon(vb)
        area = pa.intersection(pb).area
        if area < EPS and pa.distance(pb) < EPS:
            continue
        out.append("OVL %s %s %d" % (fmt(va), fmt(vb), int(area >= EPS)))

    print("\n".join(out))


if __name__ == "__main__":
    main()
