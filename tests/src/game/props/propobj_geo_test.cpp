/*
 * Object geometry: outlines and extents (checked by numpy and shapely), the
 * sizing and layout of the geometry list, the collision range, the real
 * collision queries over object lists, the bounded bounding-box search and
 * the setup's pad placement.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>

#include "game/pad.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/mtx.h"
#include "log_fixture.h"
#include "obj_fixture.h"
#include "pad_fixture.h"

using namespace qvtest;

namespace {

// Applies the x rotation first, then y, then z, so a case with ax and ay is tilted and then
// turned. The multiplication order decides which outlines come out, because swapping it would
// exchange the tiltedxy and tiltedyz shapes.
Mtxf rotation(f32 ax, f32 ay, f32 az)
{
	Mtxf x, y, z, t, m;
	mtx4LoadXRotation(ax, &x);
	mtx4LoadYRotation(ay, &y);
	mtx4LoadZRotation(az, &z);
	mtx4MultMtx4(&y, &x, &t);
	mtx4MultMtx4(&z, &t, &m);
	return m;
}

// Returns an empty string on success and some non-empty text on failure, so a caller compares the
// result with "" and gets the script's own output in the failure message.
std::string runPython(const std::string &json)
{
	// A writable array rather than a pointer to a literal, because mkstemp replaces the X
	// characters in place.
	char path[] = "/tmp/qv_objgeo_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		return "mkstemp failed";
	}
	FILE *f = fdopen(fd, "w");
	fputs(json.c_str(), f);
	// Closing flushes the JSON to disk and releases fd too. It has to happen before the script
	// starts, or the script could read an incomplete file.
	fclose(f);
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR "/tests/fixtures/objgeo_check.py " + path;
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[512];
	// Reading until end of file lets the script finish writing before pclose waits for it. Output
	// longer than buf is joined over several rounds.
	while (p && fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	// A failed popen leaves p null and becomes -1, which counts as a failure just like a non-zero
	// exit status.
	const int rc = p ? pclose(p) : -1;
	remove(path);
	// A check that could not run (python3, numpy or shapely missing) fails instead of passing in silence.
	return rc == 0 ? "" : out.empty() ? "python check failed, exit status " + std::to_string(rc) : out;
}

// Formats one ground-plane point as a JSON pair. Both the corners and the outline go through it,
// so they are rounded to the same six decimals before being compared.
std::string pt(f64 x, f64 z)
{
	char buf[96];
	snprintf(buf, sizeof(buf), "[%.6f,%.6f]", x, z);
	return buf;
}

} // namespace

TEST(ObjGeometry, OutlinesAndExtentsAgreeWithNumpy)
{
	struct Case {
		const char *name;
		ObjBox box;
		f32 ax, ay, az;
		s32 expectcount; // -1: at most 8
		// False for the two cases whose count is left open. It is not tested here but passed on to
		// the script.
		bool exact;
	};
	const Case cases[] = {
		{"upright", {-10, 20, 0, 30, -5, 15}, 0, 0, 0, 4, true},
		{"diamond45", {-10, 10, 0, 30, -10, 10}, 0, 0.7853f, 0, 4, true},
		// Tilted then turned: a box edge projects onto the outline's side, which the outline may keep.
		{"tiltedxy", {-10, 20, 0, 30, -5, 15}, 0.5f, 0.6f, 0, -1, false},
		// Turned then tilted: a hexagon.
		{"tiltedyz", {-10, 20, 0, 30, -5, 15}, 0, 0.6f, 0.5f, 6, true},
		{"tiltedxyz", {-40, 40, -5, 25, -20, 20}, 0.3f, 1.1f, 0.7f, -1, false},
		{"flat", {-10, 10, 0, 0, -10, 10}, 0, 0.3f, 0, 4, true},
	};
	std::string outlines, extents;
	for (const Case &c : cases) {
		Mtxf m = rotation(c.ax, c.ay, c.az);
		// Moves the box off the origin, so an outline that left out the translation would disagree
		// with the corners below, which add the same 100 and -50. Height plays no part in an
		// outline on x and z, so m[3][1] stays as it is.
		m.m[3][0] = 100;
		m.m[3][2] = -50;
		geoblock block{};
		const s32 n = objCalculateGeoBlockVertices(c.box.xmin, c.box.xmax, c.box.ymin, c.box.ymax, c.box.zmin,
			c.box.zmax, &m, &block);
		if (c.expectcount >= 0) {
			EXPECT_EQ(n, c.expectcount) << c.name;
		}
		EXPECT_LE(n, 8) << c.name;

		std::string corners, outline;
		const f32 xs[2] = {c.box.xmin, c.box.xmax}, ys[2] = {c.box.ymin, c.box.ymax}, zs[2] = {c.box.zmin, c.box.zmax};
		// Projects all eight box corners by hand with rows 0 to 2 of the matrix as the images of
		// local x, y and z. This gives the script an input that does not depend on the function
		// under test. For "flat", ymin equals ymax and the corners coincide in pairs.
		for (f32 x : xs) for (f32 y : ys) for (f32 z : zs) {
			corners += (corners.empty() ? "" : ",")
				+ pt(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + 100, x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] - 50);
		}
		for (s32 i = 0; i < n; i++) {
			outline += (i ? "," : "") + pt(block.vertices[i][0], block.vertices[i][1]);
		}
		outlines += std::string(outlines.empty() ? "" : ",") + "{\"name\":\"" + c.name + "\",\"corners\":[" + corners
			+ "],\"outline\":[" + outline + "],\"exact\":" + (c.exact ? "true" : "false") + "}";

		// Rotated extents along each world axis of the same matrix.
		modelrodata_bbox box{0, c.box.xmin, c.box.xmax, c.box.ymin, c.box.ymax, c.box.zmin, c.box.zmax};
		// The script gets the box and three coefficients for these but no translation, so the
		// extents are relative to the object's origin even though m is moved.
		const f32 mins[3] = {objGetRotatedLocalXMinByMtx4(&box, &m), objGetRotatedLocalYMinByMtx4(&box, &m),
			objGetRotatedLocalZMinByMtx4(&box, &m)};
		const f32 maxs[3] = {objGetRotatedLocalXMaxByMtx4(&box, &m), objGetRotatedLocalYMaxByMtx4(&box, &m),
			objGetRotatedLocalZMaxByMtx4(&box, &m)};
		for (s32 a = 0; a < 3; a++) {
			char buf[400];
			// The coefficients are column a of the rotation rows: how far world axis a moves per
			// unit of local x, y and z. With no rotation and a = 0 they are 1, 0, 0, and the
			// extents are simply xmin and xmax.
			snprintf(buf, sizeof(buf),
				"{\"name\":\"%s/%d\",\"box\":[%f,%f,%f,%f,%f,%f],\"coef\":[%.7f,%.7f,%.7f],\"min\":%.6f,\"max\":%.6f}",
				c.name, a, c.box.xmin, c.box.xmax, c.box.ymin, c.box.ymax, c.box.zmin, c.box.zmax, m.m[0][a], m.m[1][a],
				m.m[2][a], mins[a], maxs[a]);
			extents += (extents.empty() ? "" : ",") + std::string(buf);
		}
	}
	// Both lists are gathered over the whole loop so that Python starts once. The six cases give
	// six outlines and eighteen extents, and the names in the JSON tell them apart.
	EXPECT_EQ(runPython("{\"outlines\":[" + outlines + "],\"extents\":[" + extents + "]}"), "");
}

// Zero coefficients must give zero although the box does not touch zero at its bounds, and a null
// box is accepted by the extent functions called here, with zero as the answer.
TEST(ObjGeometry, ExtentsOfNullBoxAndZeroCoefficientsAreZero)
{
	modelrodata_bbox box{0, -3, 4, -5, 6, -7, 8};
	Mtxf m = rotation(0.2f, 0.4f, 0.6f);
	EXPECT_EQ(objGetRotatedLocalMin(&box, 0, 0, 0), 0.0f);
	EXPECT_EQ(objGetRotatedLocalMax(&box, 0, 0, 0), 0.0f);
	EXPECT_EQ(objGetRotatedLocalMin(nullptr, 1, 1, 1), 0.0f);
	EXPECT_EQ(objGetRotatedLocalYMaxByMtx4(nullptr, &m), 0.0f);
	EXPECT_EQ(objGetLocalZMax(nullptr), 0.0f);
}

TEST(ObjGeometry, ListSizingFollowsFlagsPartsAndSize)
{
	struct Case {
		const char *name;
		u32 flags, flags3;
		ObjBox box;
		bool floor101, wall102;
		s32 geocount;
		bool perim, top;
		// The sizes add up from a 76-byte perimeter block and 64 bytes per four-cornered tile; a
		// cylinder takes 24. For perim101top the list is block, floor tile and top face, so
		// geocount is 3 and the range is 76 + 2 x 64 = 204 bytes. The wall tile of perim101102
		// adds another 64.
		s32 rangebytes; // objUpdateGeometry end - start
	};
	const Case cases[] = {
		{"cylinder", OBJFLAG_COLLIDES, OBJFLAG3_PERIMCYLINDER, {-10, 10, 0, 10, -5, 5}, false, false, 1, true, false, 24},
		{"crate40", 0, 0, {-20, 20, 0, 40, -20, 20}, false, false, 1, false, true, 64},
		{"crate25x40", 0, 0, {-12.5f, 12.5f, 0, 40, -20, 20}, false, false, 0, false, false, 0},
		{"nogeometry", 0, OBJFLAG3_NOGEOMETRY, {-20, 20, 0, 40, -20, 20}, false, false, 0, false, false, 0},
		{"perim101top", OBJFLAG_COLLIDES, 0, {-50, 50, 0, 40, -50, 50}, true, false, 3, true, true, 76 + 128},
		{"perim101102", OBJFLAG_COLLIDES, 0, {-50, 50, 0, 40, -50, 50}, true, true, 4, true, true, 76 + 192},
	};
	for (const Case &c : cases) {
		// A new stage and model per case keep one case's geometry out of the next one's counts.
		ObjStage st;
		ObjModel m(c.box);
		// A small floor footprint, so the top face still counts.
		if (c.floor101) m.footprint(OBJPART_FLOOR, {{-5, 40, -5}, {-5, 40, 5}, {5, 40, 5}, {5, 40, -5}});
		// The wall outline stands upright on the box's z = 50 face. It raises the count to 4
		// without taking away the top face.
		if (c.wall102) m.footprint(OBJPART_WALL, {{-5, 0, 50}, {-5, 40, 50}, {5, 40, 50}, {5, 0, 50}});
		defaultobj *o = st.record(OBJTYPE_BASIC, c.flags, c.flags3);
		prop *p = st.make(o, m, {{{500, 0, 500}}});
		ASSERT_NE(p, nullptr) << c.name;
		EXPECT_EQ(o->geocount, c.geocount) << c.name;
		EXPECT_EQ((o->hidden2 & OBJH2FLAG_HASPERIMETER) != 0, c.perim) << c.name;
		EXPECT_EQ((o->hidden2 & OBJH2FLAG_HASTOPFACE) != 0, c.top) << c.name;
		EXPECT_EQ(o->geotilef != nullptr, c.geocount > 0) << c.name;
		u8 *start, *end;
		const s32 any = objUpdateGeometry(p, &start, &end);
		// The pointers have no initial value, so their difference is taken only when the call
		// reports a range.
		EXPECT_EQ(any ? (s32)(end - start) : 0, c.rangebytes) << c.name;
	}
}

// The 30 by 30 floor outline lies on the 40 by 40 top and takes its place, so the list holds one
// tile rather than two. There is no perimeter because OBJFLAG_COLLIDES is not set. Compare the 10
// by 10 outline on a 100 by 100 top in the sizing test, where both are kept.
TEST(ObjGeometry, FloorFootprintCoveringTheTopReplacesTheTopFace)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20});
	m.footprint(OBJPART_FLOOR, {{-15, 40, -15}, {-15, 40, 15}, {15, 40, 15}, {15, 40, -15}});
	defaultobj *o = st.record(OBJTYPE_BASIC);
	ASSERT_NE(st.make(o, m, {{{500, 0, 500}}}), nullptr);
	EXPECT_EQ(o->geocount, 1);
	EXPECT_FALSE(o->hidden2 & OBJH2FLAG_HASTOPFACE);
}

TEST(ObjGeometry, BadFootprintsAndPlainPartsAreNotTiles)
{
	ObjStage st;
	// The 20 by 20 box gets no top face of its own, so a count of zero shows that neither of the
	// two parts became a tile.
	ObjModel m({-10, 10, 0, 10, -10, 10});
	m.footprint(OBJPART_FLOOR, {{0, 0, 0}}, 900).plainPart(OBJPART_WALL);
	// Taken before the object is made, since that is when the footprint message is logged.
	LogMark mark;
	defaultobj *o = st.record(OBJTYPE_BASIC);
	ASSERT_NE(st.make(o, m, {{{500, 0, 500}}}), nullptr);
	EXPECT_EQ(o->geocount, 0);
	EXPECT_FALSE(mark.matching("PROP: footprint part 101").empty());
}

// The perimeter comes first in the list, so switching it off moves the start of the range past it.
// In count3disabled the start skips 76 bytes and the two tiles, 128 bytes, remain. With a count of
// 1 nothing is left and the call returns 0.
TEST(ObjGeometry, PerimeterSwitchesAndTheRangeThatRemains)
{
	struct Case {
		const char *name;
		bool floor101;
		u32 hidden;
		s32 any;
		s32 skipbytes, rangebytes;
	};
	const Case cases[] = {
		{"count1on", false, 0, 1, 0, 76},
		{"count1disabled", false, OBJHFLAG_PERIMDISABLED, 0, 0, 0},
		{"count1open", false, OBJHFLAG_PERIMOPEN, 0, 0, 0},
		{"count3disabled", true, OBJHFLAG_PERIMDISABLED, 1, 76, 128},
	};
	for (const Case &c : cases) {
		ObjStage st;
		ObjModel m(c.floor101 ? ObjBox{-50, 50, 0, 40, -50, 50} : ObjBox{-10, 10, 0, 40, -10, 10});
		if (c.floor101) m.footprint(OBJPART_FLOOR, {{-5, 40, -5}, {-5, 40, 5}, {5, 40, 5}, {5, 40, -5}});
		defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
		prop *p = st.make(o, m, {{{500, 0, 500}}});
		ASSERT_NE(p, nullptr);
		// Set after the object is made, so the list is already built with its perimeter and the
		// flags act on the range alone.
		o->hidden |= c.hidden;
		// Starting from non-null values proves that the call itself writes null to both pointers
		// when there is no range.
		u8 *start = (u8 *)1, *end = (u8 *)1;
		EXPECT_EQ(objUpdateGeometry(p, &start, &end), c.any) << c.name;
		if (c.any) {
			EXPECT_EQ(start - (u8 *)o->geotilef, c.skipbytes) << c.name;
			EXPECT_EQ(end - start, c.rangebytes) << c.name;
		} else {
			EXPECT_EQ(start, nullptr) << c.name;
			EXPECT_EQ(end, nullptr) << c.name;
		}
	}
}

TEST(ObjGeometry, CollisionQueriesUseTheListAndTheTopFaceFollowsMoves)
{
	ObjStage st;
	ObjModel m({-50, 50, 0, 40, -50, 50});
	m.footprint(OBJPART_FLOOR, {{-5, 40, -5}, {-5, 40, 5}, {5, 40, 5}, {5, 40, -5}});
	defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *p = st.make(o, m, {{{500, 0, 500}}});
	ASSERT_NE(p, nullptr);
	ASSERT_EQ(o->geocount, 3);
	// The room list ends with -1, so the queries look in room 1.
	RoomNum rooms[2] = {1, -1};

	// A cylinder standing where the crate is: blocked by the perimeter, free once it is off.
	coord at = {{{520, 10, 500}}};
	EXPECT_EQ(cdTestVolume(&at, 20, rooms, CDBIT_OBJECTS, 1, 30, -10), 0);
	propSetPerimEnabled(p, 0);
	EXPECT_EQ(cdTestVolume(&at, 20, rooms, CDBIT_OBJECTS, 1, 30, -10), 1);
	// Switched back on before the next query, so that its free result comes from the CDBIT_DOORS
	// filter and not from a missing perimeter.
	propSetPerimEnabled(p, 1);
	EXPECT_EQ(cdTestVolume(&at, 20, rooms, CDBIT_DOORS, 1, 30, -10), 1) << "objects answer only CDBIT_OBJECTS";

	// Standing on the top face, before and after a move.
	coord above = {{{530, 200, 480}}};
	f32 y = 0;
	u16 col = 0;
	EXPECT_EQ(cdFindFloorRoomYColourFlagsAtPos(&above, rooms, &y, &col, nullptr), 1);
	EXPECT_FLOAT_EQ(y, 40.0f);

	Mtxf id;
	mtx4LoadIdentity(&id);
	coord moved = {{{1500, 100, 1500}}};
	// Moves the object without making it again, so the tiles have to follow. The old spot then
	// finds the room's floor at 0, and the same offset at the new spot finds 100 + 40 = 140.
	func0f06a580(o, &moved, &id, rooms);
	coord aboveold = {{{530, 300, 480}}}, abovenew = {{{1530, 300, 1480}}};
	EXPECT_EQ(cdFindFloorRoomYColourFlagsAtPos(&aboveold, rooms, &y, &col, nullptr), 1);
	EXPECT_FLOAT_EQ(y, 0.0f);
	EXPECT_EQ(cdFindFloorRoomYColourFlagsAtPos(&abovenew, rooms, &y, &col, nullptr), 1);
	EXPECT_FLOAT_EQ(y, 140.0f);
}

// Covers the two perimeters that do not come straight from the box's outline. The cylinder still
// takes its heights from the box: placed at y 10 with a box from 0 to 30, it spans 10 to 40.
TEST(ObjGeometry, CylinderAndHoverPerimeters)
{
	ObjStage st;
	ObjModel small({-5, 5, 0, 30, -5, 5}, 1.0f);
	defaultobj *c = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES, OBJFLAG3_PERIMCYLINDER);
	ASSERT_NE(st.make(c, small, {{{300, 10, 300}}}), nullptr);
	EXPECT_EQ(c->geocyl->header.type, GEOTYPE_CYL);
	EXPECT_EQ(c->geocyl->radius, 90.0f);
	EXPECT_EQ(c->geocyl->ymin, 10.0f);
	EXPECT_EQ(c->geocyl->ymax, 40.0f);
	EXPECT_EQ(c->geocyl->header.flags, 0x1c);

	// A hoverbike rides above its ground: 120 up to 100 + bobymid (row 1: 80) + ymax x scale.
	ObjModel bike({-30, 30, 0, 25, -60, 60});
	// The base outline is smaller than the box, 20 by 50 against 30 by 60 from the centre, so the
	// vertices show which one was used. At (800, 800) the first corner is 800 - 20 = 780 and 800 -
	// 50 = 750; the box would give 770 and 740.
	bike.skeleton(st.skel(OBJSKEL_HOVERBIKE))
		.footprint(OBJPART_VEHICLEBASE, {{-20, 0, -50}, {-20, 0, 50}, {20, 0, 50}, {20, 0, -50}});
	// The type and ground fields are filled in before the object is made, because the perimeter's
	// heights are worked out from them at that point.
	defaultobj *h = st.record(OBJTYPE_HOVERBIKE, OBJFLAG_COLLIDES);
	((hoverbikeobj *)h)->hov.type = 1;
	((hoverbikeobj *)h)->hov.ground = 100;
	ASSERT_NE(st.make(h, bike, {{{800, 100, 800}}}), nullptr);
	EXPECT_EQ(h->geoblock->header.type, GEOTYPE_BLOCK);
	EXPECT_EQ(h->geoblock->header.numvertices, 4) << "the base outline, not the box";
	EXPECT_EQ(h->geoblock->vertices[0][0], 780.0f);
	EXPECT_EQ(h->geoblock->vertices[0][1], 750.0f);
	EXPECT_EQ(h->geoblock->ymin, 120.0f);
	EXPECT_EQ(h->geoblock->ymax, 100.0f + 80.0f + 25.0f);

	f32 r, ymax, ymin;
	objGetBbox(c->prop, &r, &ymax, &ymin);
	EXPECT_EQ(r, 90.0f);
	EXPECT_EQ(ymax, 40.0f);
	objGetBbox(h->prop, &r, &ymax, &ymin);
	EXPECT_EQ(r, 1.0f) << "a block reports the model's scale";
}

TEST(ObjGeometry, BoundingBoxSearchIsBounded)
{
	ObjStage st;
	{
		// Neither chain yields a box, so the result is null both times and the log alone tells a
		// stopped walk from a completed one. The limit lies between 10,000 and 10,001 steps, and
		// going over it is logged once.
		auto chain = ObjModel::chain(10001);
		LogMark mark;
		EXPECT_EQ(modeldefFindBboxNode(chain->def()), nullptr);
		EXPECT_EQ(mark.matching("modeldefFindBboxNode: walker exceeded 10000 steps").size(), 1u);
	}
	{
		auto chain = ObjModel::chain(10000);
		LogMark mark;
		EXPECT_EQ(modeldefFindBboxNode(chain->def()), nullptr);
		EXPECT_TRUE(mark.matching("walker exceeded").empty()) << "10,000 steps are allowed";
	}
	ObjModel wide({-1, 1, -1, 1, -1, 1});
	EXPECT_NE(modeldefFindBboxRodata(wide.def()), nullptr);
	modeldef *d = wide.def();
	// The same definition was accepted just above, so the part count alone causes the refusal.
	d->numparts = 501;
	EXPECT_EQ(modeldefFindBboxRodata(d), nullptr);
	ObjModel flat({-1, 1, -1, 1, -1, 1}, 0.0f);
	EXPECT_EQ(modeldefFindBboxRodata(flat.def()), nullptr);
}

// Without a flag, an object drops to the floor with its bottom on it plus a clearance: 0 + 10 + 4
// = 14, or 10 for a weapon, whose clearance is 0. Upright, or with no floor below, the bottom sits
// on the pad's centre: 100 + 10 = 110. Upside down, the top at 20 points downwards, giving 120. On
// another object no clearance is added: 60 + 10 = 70.
TEST(ObjGeometry, PadPlacement)
{
	struct Case {
		const char *name;
		u8 type;
		u32 flags;
		coord centre;
		bool oncrate;
		coord expect;
		bool restsonobj;
	};
	// Crate box: x, z -20..20, y -10..20, so its bottom lies 10 below its origin. The base crate below
	// stands at (1000, 0, 1000), 60 high, with a collision block.
	const Case cases[] = {
		{"floor", OBJTYPE_BASIC, 0, {{{500, 100, 500}}}, false, {{{500, 14, 500}}}, false},
		{"weapon", OBJTYPE_WEAPON, 0, {{{500, 100, 500}}}, false, {{{500, 10, 500}}}, false},
		{"upright", OBJTYPE_BASIC, OBJFLAG_UPRIGHT, {{{500, 100, 500}}}, false, {{{500, 110, 500}}}, false},
		{"upsidedown", OBJTYPE_BASIC, OBJFLAG_UPSIDEDOWN, {{{500, 100, 500}}}, false, {{{500, 120, 500}}}, false},
		{"nofloor", OBJTYPE_BASIC, 0, {{{3000, 100, 3000}}}, false, {{{3000, 110, 3000}}}, false},
		{"oncrate", OBJTYPE_BASIC, 0, {{{1005, 200, 1000}}}, true, {{{1005, 70, 1000}}}, true},
	};
	for (const Case &c : cases) {
		// A stage for every case, so that the base crate exists for "oncrate" and is not there to
		// catch any other object.
		ObjStage st;
		if (c.oncrate) {
			// Too narrow for a top face, so the floor below it is the room's.
			ObjModel base({-14, 14, 0, 60, -50, 50});
			ASSERT_NE(st.make(st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES), base, {{{1000, 0, 1000}}}), nullptr);
		}
		ObjModel crate({-20, 20, -10, 20, -20, 20});
		defaultobj *o = st.record(c.type, c.flags);
		Mtxf pad;
		mtx4LoadIdentity(&pad);
		prop *p = st.place(o, crate, pad, c.centre);
		ASSERT_NE(p, nullptr) << c.name;
		EXPECT_NEAR(p->pos.x, c.expect.x, 0.02f) << c.name;
		EXPECT_NEAR(p->pos.y, c.expect.y, 0.01f) << c.name;
		EXPECT_NEAR(p->pos.z, c.expect.z, 0.01f) << c.name;
		EXPECT_EQ((o->hidden & OBJHFLAG_RESTSONOBJECT) != 0, c.restsonobj) << c.name;
		EXPECT_EQ(p->rooms[0], 1) << c.name;
	}

	// Wall-mounted: the box's back (local z minimum) rests on the centre, its z axis along the pad's up.
	ObjStage st;
	ObjModel crate({-20, 20, -10, 20, -20, 20});
	defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_WALLMOUNTED);
	Mtxf pad;
	mtx4LoadIdentity(&pad);
	prop *p = st.place(o, crate, pad, {{{500, 100, 500}}});
	ASSERT_NE(p, nullptr);
	// The sign is left open: the z axis must be vertical, but may point up or down.
	EXPECT_NEAR(fabsf(o->realrot[2][1]), 1.0f, 1e-3f);
	for (s32 a = 0; a < 3; a++) {
		// Row 2 of realrot is the box's z axis in the world, and the back is 20 behind the origin
		// along it. Taking those 20 away from the position must give the pad's centre; with the
		// axis pointing straight up, the origin is at y 120 and the back at 100.
		EXPECT_NEAR(p->pos.f[a] - 20 * o->realrot[2][a], a == 1 ? 100.0f : 500.0f, 0.01f) << a;
	}
}

// The values depend on the object's type, as the records are given no position or model in this
// test. The clearances of 4 and 0 are the ones behind the heights 14 and 10 in PadPlacement.
TEST(ObjGeometry, LooseRadiusClearanceAndLooseItems)
{
	ObjStage st;
	struct Case {
		u8 type;
		f32 radius, clearance;
		s32 loose;
	};
	const Case cases[] = {
		{OBJTYPE_KEY, 20, 4, 1}, {OBJTYPE_WEAPON, 10, 0, 1}, {OBJTYPE_BASIC, 10, 4, 0}, {OBJTYPE_ESCASTEP, 10, 4, 1},
		{OBJTYPE_DOOR, 10, 4, 0}, {OBJTYPE_SHIELD, 10, 4, 1},
	};
	for (const Case &c : cases) {
		defaultobj *o = st.record(c.type);
		EXPECT_EQ(objGetRadius(o), c.radius) << (int)c.type;
		EXPECT_EQ(func0f06a620(o), c.clearance) << (int)c.type;
		EXPECT_EQ(func0f085194(o), c.loose) << (int)c.type;
	}
}

TEST(ObjGeometry, CameraSpaceExtentsOfTheBoxes)
{
	ObjStage st;
	ObjModel m({-20, 20, 0, 40, -20, 20}, 1.0f, true);
	defaultobj *o = st.record(OBJTYPE_BASIC);
	ASSERT_NE(st.make(o, m, {{{500, 0, 500}}}), nullptr);
	Mtxf mtx;
	mtx4LoadIdentity(&mtx);
	mtx.m[3][0] = 10, mtx.m[3][1] = 20, mtx.m[3][2] = -300;
	// The model borrows this local matrix, so the extents can be worked out by hand: x runs from
	// -20 + 10 to 20 + 10 and z from -300 - 20 to -300 + 20. The last argument picks the axis, and
	// the maximum is returned before the minimum.
	o->model->matrices = &mtx;

	f32 max = 0, min = 0;
	func0f067bc4(o->model, &max, &min, 0);
	EXPECT_EQ(min, -10.0f);
	EXPECT_EQ(max, 30.0f);
	func0f067bc4(o->model, &max, &min, 2);
	EXPECT_EQ(min, -320.0f);
	EXPECT_EQ(max, -280.0f);

	// A window given by centre and half size on x and y. It covers -5 to 5 and 25 to 35, within
	// the box's -10 to 30 and 20 to 60. With the centre moved to x 100 it starts at 95, beyond the
	// box's edge at 30.
	f32 centre[2] = {0, 30}, half[2] = {5, 5};
	EXPECT_EQ(func0f0679ac(o->model, &max, &min, centre, half), 1);
	EXPECT_EQ(min, -320.0f);
	centre[0] = 100;
	EXPECT_EQ(func0f0679ac(o->model, &max, &min, centre, half), 0) << "the window misses the box";
	// Cleared so that the model does not keep a pointer to mtx after this function's locals are
	// gone.
	o->model->matrices = nullptr;
}

TEST(ObjGeometry, SetupPlacesObjectsOnTheirPads)
{
	ObjStage st;
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	ObjModel base({-14, 14, 0, 60, -50, 50}); // too narrow for a top face
	// The cases' modelnum is an index into these rows: 1 is the crate, 2 the base, and row 0 has
	// no model.
	modelstate rows[3] = {{nullptr, 0, 4096}, {crate.def(), 0, 4096}, {base.def(), 0, 4096}};
	modeldefSetModelStates(rows, 3);

	// Both boxes have their bottom at the origin, so a floor placement gives just the clearance of
	// 4. The base therefore stands at 4 with its top at 64, which is where the crate on it lands,
	// again without clearance. Upside down, the crate's height of 40 is added to the pad's 100.
	struct Case {
		const char *name;
		u8 type;
		s16 modelnum;
		u32 flags;
		std::array<float, 3> pad;
		coord expect;
		bool restsonobj;
	};
	// In order: the base crate first, so the one after it can rest on it. (Weapons are made by the
	// weapon code; PadPlacement covers their clearance.)
	const Case cases[] = {
		{"base", OBJTYPE_BASIC, 2, OBJFLAG_COLLIDES, {1000, 100, 1000}, {{{1000, 4, 1000}}}, false},
		{"oncrate", OBJTYPE_BASIC, 1, 0, {1005, 300, 1000}, {{{1005, 64, 1000}}}, true},
		{"floor", OBJTYPE_BASIC, 1, 0, {500, 100, 500}, {{{500, 4, 500}}}, false},
		{"upright", OBJTYPE_BASIC, 1, OBJFLAG_UPRIGHT, {500, 100, 900}, {{{500, 100, 900}}}, false},
		{"upsidedown", OBJTYPE_BASIC, 1, OBJFLAG_UPSIDEDOWN, {500, 100, 1100}, {{{500, 140, 1100}}}, false},
		{"nofloor", OBJTYPE_BASIC, 1, 0, {3000, 100, 3000}, {{{3000, 100, 3000}}}, false},
	};
	PadFileBuilder pb;
	// Pads are added in the order of the cases, so pad i belongs to case i and the loop below can
	// use its counter as the pad number.
	for (const Case &c : cases) {
		PadRecord r;
		r.header = 1u << 4;
		r.pos = c.pad;
		pb.pads.push_back(r);
	}
	std::vector<u8> file = pb.build();
	padsSetFile(file.data(), (u32)file.size());

	s32 i = 0;
	for (const Case &c : cases) {
		defaultobj *o = st.record(c.type, c.flags);
		o->modelnum = c.modelnum;
		// Stored before the call that follows, which passes the same i and then advances it.
		o->pad = (s16)i;
		o->extrascale = 256;
		setupCreateObject(o, i++);
		ASSERT_NE(o->prop, nullptr) << c.name;
		// The half turn is a little under pi, so an upside-down object leans a few hundredths.
		EXPECT_NEAR(o->prop->pos.x, c.expect.x, 0.05f) << c.name;
		EXPECT_NEAR(o->prop->pos.y, c.expect.y, 0.02f) << c.name;
		EXPECT_NEAR(o->prop->pos.z, c.expect.z, 0.05f) << c.name;
		EXPECT_EQ((o->hidden & OBJHFLAG_RESTSONOBJECT) != 0, c.restsonobj) << c.name;
		EXPECT_TRUE(o->prop->flags & PROPFLAG_ENABLED) << c.name;
	}
	// Takes the pad file out of use before the buffer that holds it is freed at the end of the
	// test.
	padsSetFile(nullptr, 0);
}
