/*
 * Portal open fractions with glass and door portals, and portal outlines in
 * camera space against the numpy reference.
 */
#include "game/portal.h"

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "game/bg.h"
#include "game/bgsvc.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "prop_harness.h"
#include "wallhit_ref.h"

using qvtest::PropHarness;

namespace {

/* A portal table: the records, the end record, then each outline's vertex block. */
std::vector<u8> s_portalTable(const std::vector<std::vector<coord>> &outlines)
{
	// One record per outline plus one that stays zero as the end record. The vertex blocks follow
	// it, so every real record has a nonzero verticesoffset.
	const size_t recs = (outlines.size() + 1) * sizeof(bgportal);
	std::vector<u8> block(recs, 0);
	for (size_t i = 0; i < outlines.size(); i++) {
		bgportal rec = {};
		// The offset counts bytes from the start of the table and is taken before this outline's
		// block is appended. It is cut to 16 bits, so a block has to start below 65536.
		rec.verticesoffset = (u16)block.size();
		rec.roomnum1 = 1;
		rec.roomnum2 = 2;
		memcpy(&block[i * sizeof(bgportal)], &rec, sizeof(rec));
		// The point count fills one byte and three zero bytes pad it to four, so the coordinates
		// start 4 bytes after verticesoffset.
		block.push_back((u8)outlines[i].size());
		block.insert(block.end(), 3, 0);
		const u8 *v = (const u8 *)outlines[i].data();
		block.insert(block.end(), v, v + outlines[i].size() * sizeof(coord));
	}
	return block;
}

struct PortalStage {
	explicit PortalStage(const std::vector<std::vector<coord>> &outlines) : h(6, 50, false, 64u << 10)
	{
		table = s_portalTable(outlines);
		bgAdoptPortalTableSized(table.data(), (u32)table.size(), (s32)outlines.size());
	}
	// The destructor body runs before the members are destroyed, so the game lets go of the table
	// while its bytes still exist.
	~PortalStage() { bgAdoptPortalTableSized(nullptr, 0, 0); }
	PropHarness h;
	std::vector<u8> table;
};

// A 20 x 20 quad whose lower edge lies at z0 and upper edge at z1. Unequal depths tilt it, so
// (-50, 50) passes through the camera plane.
std::vector<coord> s_quad(f32 z0, f32 z1)
{
	return {{{{-10, -10, z0}}}, {{{10, -10, z0}}}, {{{10, 10, z1}}}, {{{-10, 10, z1}}}};
}

} // namespace

TEST(PortalFrac, ResetOpensEveryPortalAndClosesGlassForTheLight)
{
	PortalStage s({s_quad(-5, -5), s_quad(-5, -5), s_quad(-5, -5), s_quad(-5, -5)});
	ASSERT_EQ(g_NumPortalXluFracs, 4);

	glassobj glass = {};
	glass.base.type = OBJTYPE_GLASS;
	glass.portalnum = 1;
	tintedglassobj tinted = {};
	tinted.base.type = OBJTYPE_TINTEDGLASS;
	tinted.portalnum = 3;
	glassobj unattached = {};
	unattached.base.type = OBJTYPE_GLASS;
	unattached.portalnum = -1;
	prop *p1 = s.h.spawnObj({1}), *p2 = s.h.spawnObj({1}), *p3 = s.h.spawnObj({1});
	defaultobj *own[3] = {p1->obj, p2->obj, p3->obj};
	p1->obj = &glass.base;
	p2->obj = &tinted.base;
	p3->obj = &unattached.base;

	portalsReset();
	const f32 expect4[] = {1, 0, 1, 0};
	for (s32 i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(portalGetXluFrac(i), expect4[i]) << i;
		EXPECT_FLOAT_EQ(portalGetXluFrac2(i), 1.0f) << i;
	}
	p1->obj = own[0];
	p2->obj = own[1];
	p3->obj = own[2];
}

TEST(PortalFrac, SettersKeepTheOtherFieldAndRefuseUnknownPortals)
{
	PortalStage s({s_quad(-5, -5), s_quad(-5, -5)});
	// The 4-bit fraction sits in bits 8-11 and the 8-bit one in bits 0-7, both cut down to whole
	// steps: 0.5 x 15 = 7 and 0.5 x 255 = 127 give 0x077f. NaN and infinity store 0.
	struct Case {
		f32 frac4, frac8;
		u16 bits;
	};
	const Case cases[] = {
		{0, 0, 0x0000},
		{1, 1, 0x0fff},
		{0.5f, 0.5f, 0x077f},
		{0.99f, 0.999f, 0x0efe},
		{2.0f, 2.0f, 0x0efe}, // 30 and 510 keep their low bits
		{NAN, INFINITY, 0x0000},
	};
	for (const Case &c : cases) {
		// The top four bits belong to neither fraction, and both setters have to leave them as
		// they are.
		g_PortalXluFracs[0] = 0xa000;
		portalSetXluFrac(0, c.frac4);
		portalSetXluFrac2(0, c.frac8);
		EXPECT_EQ(g_PortalXluFracs[0], 0xa000 | c.bits) << c.frac4;
	}
	// A door writes both as it moves.
	portalSetXluFrac(1, 0.4f);
	portalSetXluFrac2(1, 0.4f);
	EXPECT_NEAR(portalGetXluFrac(1), 6 / 15.0f, 1e-6);
	EXPECT_NEAR(portalGetXluFrac2(1), 102 / 255.0f, 1e-6);

	const u16 before[2] = {g_PortalXluFracs[0], g_PortalXluFracs[1]};
	// Portal 2 is the first one past the two in the table. An unknown portal reads as fully open,
	// and writes to it must leave both real entries alone.
	for (s32 bad : {-1, 2, 1000}) {
		portalSetXluFrac(bad, 0.0f);
		portalSetXluFrac2(bad, 0.0f);
		EXPECT_FLOAT_EQ(portalGetXluFrac(bad), 1.0f);
	}
	EXPECT_EQ(memcmp(before, g_PortalXluFracs, sizeof(before)), 0);
}

TEST(PortalConvert, OutlinesMatchTheReference)
{
	// Portals in front, behind, crossing the camera plane, and random ones around the camera.
	std::vector<std::vector<coord>> outlines = {s_quad(-50, -50), s_quad(50, 50), s_quad(-50, 50), s_quad(30, -30)};
	std::mt19937 rng(67);
	std::uniform_real_distribution<f32> d(-100, 100);
	for (s32 i = 0; i < 24; i++) {
		// Between 3 and 11 points, so the clip meets triangles as well as long, non-planar
		// outlines.
		std::vector<coord> o((size_t)(3 + i % 9));
		for (coord &c : o) {
			c = {{{d(rng), d(rng), d(rng)}}};
		}
		outlines.push_back(o);
	}
	PortalStage s(outlines);

	// The camera stands at z = 1 and looks towards -z, so outline 0 at z = -50 is in front and
	// outline 1 at z = 50 is behind.
	const coord pos = {{{3, -2, 1}}}, look = {{{0.2f, 0.1f, -1}}}, up = {{{0, 1, 0}}};
	bgStandinSetPinholeCamera(&pos, &look, &up, 60, 0, 0, 320, 240);

	std::vector<std::string> cases;
	for (const auto &o : outlines) {
		std::ostringstream c;
		// Nine significant digits carry an f32 through text without loss, so the reference works
		// on the same inputs.
		c.precision(9);
		c << "portal " << pos.x << ' ' << pos.y << ' ' << pos.z << ' ' << look.x << ' ' << look.y << ' ' << look.z
		  << " 0 1 0 " << o.size();
		for (const coord &v : o) {
			c << ' ' << v.x << ' ' << v.y << ' ' << v.z;
		}
		cases.push_back(c.str());
	}
	const auto ref = wallhitref::run(cases);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}

	for (size_t i = 0; i < outlines.size(); i++) {
		SCOPED_TRACE("portal " + std::to_string(i));
		portalthing2 things[PORTAL_CONVERT_MAX_THINGS];
		s32 start = -1;
		const s32 n = portalConvertCoordinates((s32)i, &start, things);
		// Start and count must match before the loop below uses them as indexes, so a mismatch
		// ends the test here. Each reference row holds start, count, then three values per point:
		// point 1's z is at 2 + 3 + 2 = 7.
		ASSERT_EQ(start, (s32)ref[i][0]);
		ASSERT_EQ(n, (s32)ref[i][1]);
		for (s32 k = 0; k < n; k++) {
			for (s32 a = 0; a < 3; a++) {
				EXPECT_NEAR(things[start + k].coord.f[a], ref[i][2 + 3 * (size_t)k + (size_t)a], 1e-3);
			}
		}
	}
	// All in front: the whole outline from 40 - count; all behind: nothing.
	portalthing2 things[PORTAL_CONVERT_MAX_THINGS];
	s32 start;
	EXPECT_EQ(portalConvertCoordinates(0, &start, things), 4);
	EXPECT_EQ(start, 36);
	EXPECT_EQ(portalConvertCoordinates(1, &start, things), 0);
}

TEST(PortalConvert, RefusesMissingPortalsAndOutlinesTooLongForTheArray)
{
	// Only the 39-point ring is accepted. Its points 0 and 38 are both in front, so 20 points are
	// in front and 38 of its 39 edges cross the camera plane.
	std::vector<coord> ring39(39), ring40(40);
	for (size_t i = 0; i < 40; i++) {
		const f32 a = (f32)i * 6.2831853f / 40;
		// Alternating in front and behind: the clip makes more points than the array holds.
		const coord c = {{{cosf(a) * 10, sinf(a) * 10, i % 2 ? 5.0f : -5.0f}}};
		if (i < 39) {
			ring39[i] = c;
		}
		ring40[i] = c;
	}
	PortalStage s({ring39, ring40});
	const coord pos = {{{0, 0, 0}}}, look = {{{0, 0, -1}}}, up = {{{0, 1, 0}}};
	bgStandinSetPinholeCamera(&pos, &look, &up, 60, 0, 0, 320, 240);

	// The elements on either side of the array show a write past its ends, because their 0x5a fill
	// would change.
	struct Guarded {
		portalthing2 before;
		portalthing2 things[PORTAL_CONVERT_MAX_THINGS];
		portalthing2 after;
	} g;
	memset(&g, 0x5a, sizeof(g));
	s32 start = -1;
	const s32 n = portalConvertCoordinates(0, &start, g.things);
	EXPECT_EQ(start, 0);
	EXPECT_GT(n, 0);
	EXPECT_LE(n, PORTAL_CONVERT_MAX_THINGS);
	portalthing2 untouched;
	memset(&untouched, 0x5a, sizeof(untouched));
	EXPECT_EQ(memcmp(&g.before, &untouched, sizeof(untouched)), 0);
	EXPECT_EQ(memcmp(&g.after, &untouched, sizeof(untouched)), 0);

	// Portal 1 is the 40-point ring, which is refused for its length; 2 and -1 are not in the
	// table.
	for (s32 portal : {1, 2, -1}) {
		EXPECT_EQ(portalConvertCoordinates(portal, &start, g.things), 0) << portal;
	}
}
