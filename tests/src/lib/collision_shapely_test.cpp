// Point-in-polygon, segment crossing, wall-form line tests and block overlap
// checked against shapely on random convex outlines (collision_ref.py).
#include "collision_testutil.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/collisionutils.h"

using namespace qvtest;

namespace {

// Runs the Python reference script through a shell and returns each line it prints as one test
// case. A failed popen gives an empty list, and a script that fails early gives a short one; the
// caller's size check catches both. Each line must stay below 8192 characters, because fgets would
// split a longer one into two entries.
std::vector<std::string> referenceCases(s32 seed, s32 count)
{
	const char *src = getenv("QV_SOURCE_DIR");
	std::string cmd = std::string("/usr/bin/python3 ") + (src ? src : ".") + "/tests/src/lib/collision_ref.py "
		+ std::to_string(seed) + " " + std::to_string(count);
	std::vector<std::string> lines;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return lines;
	}
	char buf[8192];
	while (fgets(buf, sizeof(buf), p)) {
		lines.emplace_back(buf);
	}
	pclose(p);
	return lines;
}

// Reads a vertex count and then that many x z pairs, leaving the stream just after the outline so
// the caller can read the fields that follow.
std::vector<V2f> readOutline(std::istringstream &in)
{
	s32 n;
	in >> n;
	std::vector<V2f> v(n);
	for (V2f &p : v) {
		in >> p.x >> p.z;
	}
	return v;
}

std::vector<u8> blockOf(const std::vector<V2f> &v)
{
	return GeoList().block(0x4, 0, 100, v).bytes();
}

} // namespace

TEST_F(CollisionTest, AgreesWithShapelyOnRandomOutlines)
{
	std::vector<std::string> lines = referenceCases(20261217, 1500);
	ASSERT_GT(lines.size(), 5000u) << "python3 with shapely (Debian python3-shapely) is needed";

	s32 checked[4] = {};
	s32 wrong = 0;

	for (const std::string &line : lines) {
		std::istringstream in(line);
		std::string kind;
		in >> kind;

		if (kind == "PIP") {
			std::vector<V2f> v = readOutline(in);
			f32 x, z;
			s32 expect;
			in >> x >> z >> expect;

			std::vector<V3f> v3;
			// Integer tiles hold s16 coordinates, so only an outline with whole-number vertices
			// can be built in both forms and compared.
			bool integral = true;
			for (const V2f &p : v) {
				v3.push_back({p.x, 0, p.z});
				integral = integral && p.x == floorf(p.x) && p.z == floorf(p.z);
			}
			std::vector<u8> tf = GeoList().tileF(0x1, v3).bytes();
			s32 got = cdIs2dPointInFltTile((const geotilef *)tf.data(), x, z);
			if (integral) {
				std::vector<V3i> vi;
				for (const V2f &p : v) {
					vi.push_back({(s16)p.x, 0, (s16)p.z});
				}
				std::vector<u8> ti = GeoList().tileI(0x1, vi).bytes();
				EXPECT_EQ(cdIs2dPointInIntTile((const geotilei *)ti.data(), x, z), got) << line;
			}
			// A block record has room for eight vertices; longer outlines are tested as tiles
			// only.
			if (v.size() <= 8) {
				std::vector<u8> b = blockOf(v);
				EXPECT_EQ(cdIs2dPointInBlock((const geoblock *)b.data(), x, z), got) << line;
			}
			wrong += got != expect;
			EXPECT_EQ(got, expect) << line;
			checked[0]++;
		} else if (kind == "WALL") {
			std::vector<V2f> v = readOutline(in);
			// Height 50 is the middle of the 0 to 100 span that blockOf gives the block, so only x
			// and z decide the result.
			coord a = C(0, 50, 0), b = C(0, 50, 0), hit;
			s32 expect;
			f32 hx, hz;
			in >> a.x >> a.z >> b.x >> b.z >> expect >> hx >> hz;
			std::vector<u8> block = blockOf(v);
			coord dir = C(b.x - a.x, 0, b.z - a.z);
			s32 got = cd0002b560Block(&a, &b, &dir, (const geoblock *)block.data(), &hit, NULL, NULL, 0, 0, 0);
			wrong += got != expect;
			EXPECT_EQ(got, expect) << line;
			// hit starts uninitialised, so it is compared only when both sides report a crossing.
			if (got && expect) {
				EXPECT_NEAR(hit.x, hx, 0.05) << line;
				EXPECT_NEAR(hit.z, hz, 0.05) << line;
			}
			checked[1]++;
		} else if (kind == "XING") {
			coord a = C(0, 0, 0), b = C(0, 0, 0);
			f32 cx, cz, dx, dz, t;
			s32 expect;
			in >> a.x >> a.z >> b.x >> b.z >> cx >> cz >> dx >> dz >> expect >> t;
			s32 inside = 0;
			s32 got = cd000254d8(&a, &b, cx, cz, dx, dz, &inside);
			wrong += got != expect;
			EXPECT_EQ(got, expect) << line;
			if (expect) {
				const f32 p0[2] = {a.x, a.z}, p1[2] = {b.x, b.z}, p2[2] = {cx, cz}, p3[2] = {dx, dz};
				EXPECT_NEAR(func0f1577f0(p0, p1, p2, p3), t, 1e-4) << line;
			}
			checked[2]++;
		} else if (kind == "OVL") {
			std::vector<V2f> va = readOutline(in);
			std::vector<V2f> vb = readOutline(in);
			s32 expect;
			in >> expect;
			std::vector<u8> a = blockOf(va);
			std::vector<u8> b = blockOf(vb);
			// The return value is negated: an expected 1 is met when the call returns 0. Outline B
			// forms a list of one record, and 0x4 matches the flag blockOf sets.
			s32 got = !cdTestBlockOverlapsGeolist(b.data(), b.data() + b.size(), (const geoblock *)a.data(), 0x4);
			wrong += got != expect;
			EXPECT_EQ(got, expect) << line;
			checked[3]++;
		}
	}

	// Lines of an unknown kind are skipped silently, so this makes sure no kind passes merely by
	// being absent.
	for (s32 kind = 0; kind < 4; kind++) {
		EXPECT_GT(checked[kind], 1000) << "kind " << kind;
	}
	EXPECT_EQ(wrong, 0);
}
