/*
 * Plane routines of the collision queries: segment crossing fractions and
 * swept circles, all in the horizontal x/z plane. The movement queries use
 * them to say how far a mover got before it touched an obstacle.
 */
#include "game/collisionutils.h"

#include <float.h>
#include <math.h>

f32 func0f1577f0(const f32 p0[2], const f32 p1[2], const f32 p2[2], const f32 p3[2])
{
	f32 denom = (p1[1] - p0[1]) * (p3[0] - p2[0]) + (p1[0] - p0[0]) * (p2[1] - p3[1]);

	if (denom == 0.0f) {
		return 1.0f;
	}

	f32 t = ((p2[1] - p0[1]) * (p3[0] - p2[0]) + (p2[0] - p0[0]) * (p2[1] - p3[1])) / denom;

	if (t < 0.0f || t > 1.0f) {
		return 1.0f;
	}

	return t;
}

f32 func0f1578c8(const widthxz *circle, const xz *dir, const xz *point)
{
	f32 px = point->x - circle->x;
	f32 pz = point->z - circle->z;
	f32 side = dir->x * pz - dir->z * px;
	f32 h = (circle->width - side) * (circle->width + side);

	if (h < 0.0f) {
		return FLT_MAX;
	}

	f32 s = dir->x * px + dir->z * pz - sqrtf(h);

	if (s >= 0.0f) {
		return s;
	}

	if (circle->width * circle->width >= s * s + side * side) {
		return 0.0f;
	}

	return FLT_MAX;
}

f32 func0f1579cc(const widthxz *circle, const xz *e1, const xz *e2, const xz *move)
{
	f32 len = sqrtf(move->x * move->x + move->z * move->z);

	if (len == 0.0f) {
		return 1.0f;
	}

	xz dir = {move->x / len, move->z / len};
	xz a = *e1;
	xz b = *e2;
	f32 ex = b.x - a.x;
	f32 ez = b.z - a.z;
	f32 elen = sqrtf(ex * ex + ez * ez);
	f32 w = circle->width;
	f32 s;

	if (elen == 0.0f) {
		s = func0f1578c8(circle, &dir, &b);
	} else {
		f32 nx = ez / elen;
		f32 nz = -ex / elen;
		f32 ox = w * nx;
		f32 oz = w * nz;

		// Offset the edge towards the centre by the radius.
		if ((circle->x - a.x) * ox + (circle->z - a.z) * oz < 0.0f) {
			ox = -ox;
			oz = -oz;
		}

		f32 k1 = (a.x + ox) * move->z - (a.z + oz) * move->x;
		f32 k2 = (b.x + ox) * move->z - (b.z + oz) * move->x;

		if (k1 > k2) {
			xz tmp = a;
			a = b;
			b = tmp;
			f32 k = k1;
			k1 = k2;
			k2 = k;
			nx = -nx;
			nz = -nz;
		}

		if (k1 == k2) {
			f32 s1 = func0f1578c8(circle, &dir, &a);
			f32 s2 = func0f1578c8(circle, &dir, &b);
			s = s2 < s1 ? s2 : s1;
		} else {
			f32 kc = circle->x * move->z - circle->z * move->x;

			if (kc > k2) {
				s = func0f1578c8(circle, &dir, &b);
			} else if (kc < k1) {
				s = func0f1578c8(circle, &dir, &a);
			} else {
				// The centre's path meets the offset edge itself.
				f32 u = (circle->x - a.x) * nx + (circle->z - a.z) * nz;
				f32 g = (circle->x + move->x - a.x) * nx + (circle->z + move->z - a.z) * nz;

				if (u == g) {
					return 1.0f;
				}

				s = (u - w) * len / (u - g);
			}
		}
	}

	if (s > len) {
		return 1.0f;
	}

	if (s < 0.0f) {
		return 0.0f;
	}

	return s / len;
}
