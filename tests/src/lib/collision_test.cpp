// Collision records, the shared result, point tests, plane primitives and
// the checks on the stage's tile data.
#include "collision_testutil.h"

#include <string.h>

#include <vector>

using namespace qvtest;

namespace {

/* One record built by the fixture, kept alive with its bytes. */
struct Record {
	// Owns the memory that get() and as() point into, so those pointers are valid only while the
	// Record lives.
	std::vector<u8> bytes;
	// Passing true asks for the loaded form, in which an integer tile's locators are byte offsets.
	explicit Record(const GeoList &list) : bytes(list.bytes(true)) {}
	geo *get() { return reinterpret_cast<geo *>(bytes.data()); }
	template <typename T>
	T *as() { return reinterpret_cast<T *>(bytes.data()); }
};

// The three squares share one footprint, 0 to 100 in x and z. Their vertex order gives a normal
// along +y; reversed() turns the winding round without moving the shape.
const std::vector<V3i> kSquareI = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
const std::vector<V3f> kSquareF = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
const std::vector<V2f> kSquareB = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

template <typename T>
std::vector<T> reversed(std::vector<T> v)
{
	return std::vector<T>(v.rbegin(), v.rend());
}

} // namespace

// [SECTION] Records and getters

TEST_F(CollisionTest, RecordsReadAtTheirDocumentedOffsets)
{
	Record ti(GeoList().tileI(0x1234, kSquareI, 0xab77, 0x0555));
	geotilei *t = ti.as<geotilei>();
	// 14 bytes come before the vertices and each vertex takes three s16, so four vertices make 14
	// + 24 = 38 bytes.
	EXPECT_EQ(ti.bytes.size(), 14u + 6 * 4);
	EXPECT_EQ(t->header.type, 0);
	EXPECT_EQ(t->header.numvertices, 4);
	EXPECT_EQ(t->header.flags, 0x1234);
	EXPECT_EQ(t->vertices[2][0], 100);
	EXPECT_EQ(t->vertices[2][2], 100);
	// Loaded locators are byte offsets: xmax names vertex 2's x (first largest x).
	EXPECT_EQ(t->xmax, 14 + 6 * 2 + 0);

	Record tf(GeoList().tileF(0x1, kSquareF));
	EXPECT_EQ(tf.bytes.size(), 16u + 12 * 4);
	EXPECT_EQ(tf.as<geotilef>()->vertices[3][0], 100.0f);
	// A float tile's locator stays a vertex index. Vertices 2 and 3 both have x = 100, and the
	// first one is named.
	EXPECT_EQ(tf.as<geotilef>()->max[0], 2);

	Record b(GeoList().block(0x4, -5, 50, kSquareB));
	// The size is fixed however many vertices are used: 12 bytes of header and heights plus eight
	// x z pairs of 8 bytes.
	EXPECT_EQ(b.bytes.size(), 76u);
	EXPECT_EQ(b.as<geoblock>()->ymin, -5.0f);
	EXPECT_EQ(b.as<geoblock>()->ymax, 50.0f);
	EXPECT_EQ(b.as<geoblock>()->vertices[1][1], 100.0f);

	Record c(GeoList().cyl(0x4, 1, 2, 3, 4, 5));
	EXPECT_EQ(c.bytes.size(), 24u);
	EXPECT_EQ(c.as<geocyl>()->x, 3.0f);
	EXPECT_EQ(c.as<geocyl>()->radius, 5.0f);
}

TEST_F(CollisionTest, FloorColourAndTypeByRecordKind)
{
	Record ti(GeoList().tileI(0x1, kSquareI, 0x1234, 0x0321));
	Record tf(GeoList().tileF(0x1, kSquareF, 0x0007, 0x0aaa));
	Record b(GeoList().block(0x4, 0, 1, kSquareB));
	Record b200(GeoList().block(0x200, 0, 1, kSquareB));
	Record cyl(GeoList().cyl(0x4, 0, 1, 0, 0, 1));
	Record t200(GeoList().tileF(0x201, kSquareF, 0x0007, 0x0aaa));

	// Only the low byte of a tile's floor type is reported, so 0x1234 reads as 0x34. Flag 0x200
	// forces type 6, even over a tile's own 7, but leaves the colour alone. A null geo and records
	// without a floor colour give 0xfff.
	struct Case {
		geo *g;
		u16 col;
		u8 type;
	} cases[] = {
		{NULL, 0xfff, 255},
		{ti.get(), 0x0321, 0x34},
		{tf.get(), 0x0aaa, 7},
		{b.get(), 0xfff, 255},
		{b200.get(), 0xfff, 6},
		{cyl.get(), 0xfff, 255},
		{t200.get(), 0x0aaa, 6},
	};

	for (const Case &c : cases) {
		// Both outputs start at 1, a value no case expects, so a getter that writes nothing fails
		// the check.
		u16 col = 1;
		u8 type = 1;
		cdGetFloorCol(c.g, &col);
		cdGetFloorType(c.g, &type);
		EXPECT_EQ(col, c.col);
		EXPECT_EQ(type, c.type);
	}

	geo unknown = {9, 0, 0x200};
	u16 col = 77;
	cdGetFloorCol(&unknown, &col);
	EXPECT_EQ(col, 77) << "other types leave the colour alone";
}

TEST_F(CollisionTest, GeoNormalIsTheUnnormalisedCrossProduct)
{
	coord n;
	Record ti(GeoList().tileI(0x1, kSquareI));
	cdGetGeoNormal(ti.get(), &n);
	// The first two edges are (0, 0, 100) and (100, 0, 0); their cross product has y = 100 * 100 =
	// 10000.
	EXPECT_COORD_NEAR(n, 0, 10000, 0, 0);

	Record tf(GeoList().tileF(0x1, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}));
	cdGetGeoNormal(tf.get(), &n);
	EXPECT_COORD_NEAR(n, 0, 0, 100, 0);

	Record b(GeoList().block(0x4, 0, 1, kSquareB));
	cdGetGeoNormal(b.get(), &n);
	// A block has no surface of its own to measure, so it reports straight up whatever its
	// vertices.
	EXPECT_COORD_NEAR(n, 0, 1, 0, 0);

	// A tile 60000 units wide: the cross product needs more than 32 bits.
	Record big(GeoList().tileI(0x1, {{-30000, 0, -30000}, {-30000, 0, 30000}, {30000, 0, 30000}}));
	cdGetGeoNormal(big.get(), &n);
	// 60000 * 60000 = 3.6e9, above the signed 32-bit maximum of 2147483647.
	EXPECT_FLOAT_EQ(n.y, 3.6e9f);

	geo unknown = {9, 3, 0};
	n = C(7, 8, 9);
	cdGetGeoNormal(&unknown, &n);
	EXPECT_COORD_NEAR(n, 7, 8, 9, 0);
}

// [SECTION] Point tests

TEST_F(CollisionTest, PointInShapeCountsEdgesInsideForEitherWinding)
{
	// Points on an edge or a corner count as inside; the near misses at -0.01 and 100.5 fix where
	// the outside begins.
	struct Point {
		f32 x, z;
		s32 inside;
	} points[] = {
		{50, 50, 1}, {0, 50, 1}, {100, 100, 1}, {0, 0, 1}, {150, 50, 0}, {-0.01f, 50, 0}, {50, 100.5f, 0},
	};

	for (s32 wind = 0; wind < 2; wind++) {
		Record ti(GeoList().tileI(0x1, wind ? reversed(kSquareI) : kSquareI));
		Record tf(GeoList().tileF(0x1, wind ? reversed(kSquareF) : kSquareF));
		Record b(GeoList().block(0x4, 0, 1, wind ? reversed(kSquareB) : kSquareB));

		for (const Point &p : points) {
			EXPECT_EQ(cdIs2dPointInIntTile(ti.as<geotilei>(), p.x, p.z), p.inside) << p.x << "," << p.z;
			EXPECT_EQ(cdIs2dPointInFltTile(tf.as<geotilef>(), p.x, p.z), p.inside) << p.x << "," << p.z;
			EXPECT_EQ(cdIs2dPointInBlock(b.as<geoblock>(), p.x, p.z), p.inside) << p.x << "," << p.z;
			EXPECT_EQ(cd000266a4(p.x, p.z, b.get()), p.inside);
		}

		EXPECT_EQ(cd000266a4(50, 50, ti.get()), 0) << "tiles are not volumes";
	}

	// Three equal vertices enclose nothing, so even the point they share is outside, unlike a
	// corner of a real shape.
	Record degenerate(GeoList().tileF(0x1, {{5, 0, 5}, {5, 0, 5}, {5, 0, 5}}));
	EXPECT_EQ(cdIs2dPointInFltTile(degenerate.as<geotilef>(), 5, 5), 0);
	EXPECT_EQ(cd000266a4(5, 5, NULL), 0);

	Record cyl(GeoList().cyl(0x4, 0, 1, 0, 0, 10));
	EXPECT_EQ(cdIs2dPointInCyl(cyl.as<geocyl>(), 10, 0), 1) << "rim is inside";
	EXPECT_EQ(cdIs2dPointInCyl(cyl.as<geocyl>(), 10.01f, 0), 0);
	EXPECT_EQ(cd000266a4(0, -10, cyl.get()), 1);
}

// [SECTION] Result state

TEST_F(CollisionTest, SettersSetTheirPartsAndClearTheRest)
{
	// The calls below build on each other through the shared collision result, so their order
	// matters: several checks look at what an earlier setter left behind.
	prop p = {};
	coord v1 = C(1, 2, 3), v2 = C(4, 5, 6), col = C(7, 8, 9), out1, out2;
	Record block(GeoList().block(0x1, 0, 1, kSquareB));
	Record tile(GeoList().tileF(0x4 | 0x100, kSquareF));

	cdSetObstacleVtxColPropFltGeo(&v1, &v2, &col, &p, 12.5f, block.get());
	cdSetSavedPos(&v1, &v2);
	EXPECT_EQ(cdGetObstacleProp(), &p);
	EXPECT_EQ(cd00024e40(), 12.5f);
	EXPECT_EQ(cdGetGeoFlags(), 0x1cu) << "a block reports 0x1c whatever its flags";
	EXPECT_EQ(cd00024ea4(), 0);
	EXPECT_EQ(cdGetSavedPos(&out1, &out2), 1);
	// cdGetPos returns the third coord given to the setter, not either end of the edge.
	cdGetPos(&out1, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(out1, 7, 8, 9, 0);
	coord n;
	cdGetObstacleNormal(&n);
	EXPECT_COORD_NEAR(n, 0, 1, 0, 0);

	// The ends are swapped so that cdGetEdge can only pass with the new values. This setter takes
	// no geo, and it also drops the saved positions.
	cdSetObstacleVtxPropFlt(&v2, &v1, NULL, 0.25f);
	EXPECT_EQ(cdGetObstacleProp(), nullptr);
	EXPECT_EQ(cd00024ea4(), 1);
	EXPECT_EQ(cd00024e98(), 0.25f);
	EXPECT_EQ(cdGetSavedPos(&out1, &out2), 0);
	cdGetEdge(&out1, &out2, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(out1, 4, 5, 6, 0);
	EXPECT_COORD_NEAR(out2, 1, 2, 3, 0);
	EXPECT_EQ(cdGetGeoFlags(), 0x1cu) << "the geo pointer survives other setters";

	cdSetObstacleVtxColPropFltGeo(&v1, &v2, &col, NULL, 1.0f, tile.get());
	// A tile reports its own flags, 0x4 | 0x100, where the block above gave the fixed 0x1c.
	EXPECT_EQ(cdGetGeoFlags(), 0x104u);

	cdSetObstacleVtxProp(&v1, &v2, &p);
	EXPECT_EQ(cd00024ea4(), 0);
	cdSetObstacleVtxColProp(&v1, &v2, &col, &p);
	EXPECT_EQ(cdGetObstacleProp(), &p);
	cdSetObstacleProp(&p);
	EXPECT_EQ(cdGetObstacleProp(), &p);

	geoblock saved = *block.as<geoblock>();
	cdSetSavedBlock(&saved);
	// Clearing resets the prop and the saved positions but not the geo, so the tile's 0x104 is
	// still reported at the end.
	cdClearResults();
	EXPECT_EQ(cdGetObstacleProp(), nullptr);
	EXPECT_EQ(cd00024ea4(), 0);
	out1 = C(-1, -1, -1);
	EXPECT_EQ(cdGetSavedPos(&out1, &out2), 0);
	EXPECT_COORD_NEAR(out1, -1, -1, -1, 0); // outputs untouched when nothing is saved
	EXPECT_EQ(cdGetGeoFlags(), 0x104u);
}

// [SECTION] Plane primitives

TEST_F(CollisionTest, OrientationOfTwoVectors)
{
	// The result is the sign of a0 * a3 - a1 * a2. When that is 0, as for (2, 0) and (3, 0),
	// opposite vectors give -1, a longer second vector gives 1, and an equal or shorter one gives
	// 0.
	struct Case {
		f32 a0, a1, a2, a3;
		s32 expect;
	} cases[] = {
		{1, 0, 0, 1, 1},
		{1, 0, 0, -1, -1},
		{2, 0, 1, 0, 0},   // parallel, same way, shorter
		{2, 0, 3, 0, 1},   // longer
		{2, 0, -1, 0, -1}, // opposite
		{0, 2, 0, -1, -1},
		{0, 2, 0, 2, 0},
	};

	for (const Case &c : cases) {
		EXPECT_EQ(cd00025410(c.a0, c.a1, c.a2, c.a3), c.expect) << c.a0 << " " << c.a1 << " " << c.a2 << " " << c.a3;
	}
}

TEST_F(CollisionTest, SegmentCrossingAndInsideFlag)
{
	coord a = C(0, 0, -10), b = C(0, 0, 10);
	// The flag starts at 1 because the call either clears it or leaves it alone, depending on
	// which side of the edge A lies.
	s32 inside = 1;
	EXPECT_EQ(cd000254d8(&a, &b, -5, 0, 5, 0, &inside), 1);
	EXPECT_EQ(inside, 0);

	a = C(0, 0, 1);
	b = C(0, 0, 10);
	inside = 1;
	EXPECT_EQ(cd000254d8(&a, &b, -5, 0, 5, 0, &inside), 0);
	EXPECT_EQ(inside, 1) << "A strictly on the positive side";

	a = C(0, 0, -1);
	b = C(0, 0, -10);
	// The flag is still 1 from the case before, so a 0 here shows that A at z = -1 clears it even
	// without a crossing.
	EXPECT_EQ(cd000254d8(&a, &b, -5, 0, 5, 0, &inside), 0);
	EXPECT_EQ(inside, 0);

	// Touching the edge's end counts as crossing.
	a = C(5, 0, -10);
	b = C(5, 0, 10);
	inside = 0;
	EXPECT_EQ(cd000254d8(&a, &b, -5, 0, 5, 0, &inside), 1);
}

TEST_F(CollisionTest, DistancesAndProjections)
{
	// The distance is signed: for a line running towards +x, points at positive z are negative.
	EXPECT_FLOAT_EQ(cd00025654(0, 0, 10, 0, 5, 3), -3);
	EXPECT_FLOAT_EQ(cd00025654(0, 0, 10, 0, 5, -3), 3);
	EXPECT_FLOAT_EQ(cd00025654(1, 1, 1, 1, 4, 5), 5) << "coinciding points: plain distance";
	EXPECT_FLOAT_EQ(cd00025724(0, 0, 3, 4), 5);
	// Tells whether the point projects strictly between the two ends; its distance from the line
	// does not matter, and a projection exactly on an end gives 0.
	EXPECT_EQ(cd00025774(0, 0, 10, 0, 5, 7), 1);
	EXPECT_EQ(cd00025774(0, 0, 10, 0, 0, 1), 0);
	EXPECT_EQ(cd00025774(0, 0, 10, 0, 10, 1), 0);
	EXPECT_EQ(cd00025774(0, 0, 10, 0, -1, 0), 0);

	f32 x1, z1, x2, z2;
	// The two results mirror each other across the line from (0, 0) to (20, 0).
	cd00025848(0, 0, 10, 20, 0, &x1, &z1, &x2, &z2);
	EXPECT_FLOAT_EQ(x1, 10);
	EXPECT_FLOAT_EQ(z1, -10);
	EXPECT_FLOAT_EQ(x2, 10);
	EXPECT_FLOAT_EQ(z2, 10);

	// Equal points give no direction, so both results fall back to the point itself and the 10 has
	// no effect.
	cd00025848(3, 4, 10, 3, 4, &x1, &z1, &x2, &z2);
	EXPECT_EQ(x1, 3);
	EXPECT_EQ(z1, 4);
	EXPECT_EQ(x2, 3);
	EXPECT_EQ(z2, 4);

	EXPECT_EQ(cdReturnZero(), 0.0f);
	EXPECT_EQ(cdRender(NULL), nullptr);
}

// [SECTION] Stage tile data

TEST_F(CollisionTest, StageLoaderRewritesLocatorsAndKeepsOtherRecords)
{
	TileBuilder tiles;
	tiles.room().tileI(0x1, kSquareI).tileF(0x1, kSquareF);
	// The second room puts an integer tile after a block and a cylinder, so the loader must step
	// over both by their exact sizes to reach its locators.
	tiles.room().block(0x4, 0, 1, kSquareB).cyl(0x4, 0, 1, 5, 5, 5).tileI(0x4, reversed(kSquareI));
	tiles.install();

	EXPECT_EQ(g_TileNumRooms, 2);
	std::vector<u8> loaded = tiles.build(true);
	// A fatal check, so that memcmp never compares buffers of different lengths.
	ASSERT_EQ(g_TileFileSize, loaded.size());
	EXPECT_EQ(memcmp(g_TileFileData, loaded.data(), loaded.size()), 0);
}

TEST_F(CollisionTest, RoomOffsetsOutsideTheDataDropTheRooms)
{
	TileBuilder tiles;
	tiles.room().tileF(0x1, kSquareF);
	tiles.room().tileF(0x1, kSquareF);
	tiles.room().tileF(0x1, kSquareF);
	const std::vector<u8> good = tiles.build(false);

	// The data begins with a u32 room count, then one offset per room and a final end offset, so
	// three rooms need a 20-byte header. Each room ends where the next offset says. Writing 20 at
	// byte 12 therefore ends room 1 before it starts, and only room 0 is kept. Rooms ahead of the
	// first bad offset survive.
	struct Case {
		const char *what;
		u32 at;      // byte to patch (u32), or ~0 for none
		u32 value;
		size_t size; // bytes kept
		s32 rooms;
	} cases[] = {
		{"well formed", ~0u, 0, good.size(), 3},
		{"too short for a header", ~0u, 0, 6, 0},
		{"count beyond the data", 0, 0xffffffffu, good.size(), 0},
		{"first offset inside the header", 4, 8, good.size(), 0},
		{"offsets falling", 12, 20, good.size(), 1},
		{"offset beyond the end", 16, 100000, good.size(), 2},
		{"odd offset", 8, 0x41, good.size(), 0},
		{"block cut short", ~0u, 0, good.size() - 10, 2},
	};

	for (const Case &c : cases) {
		// Each case patches a fresh copy, so no damage carries over to the next one.
		std::vector<u8> bytes(good.begin(), good.begin() + c.size);
		if (c.at != ~0u) {
			memcpy(bytes.data() + c.at, &c.value, 4);
		}
		OwnedBytes owned;
		TileBuilder::installRaw(owned, bytes);
		EXPECT_EQ(g_TileNumRooms, c.rooms) << c.what;
	}
	EXPECT_TRUE(logContains("TILES: room"));
	TileBuilder::uninstall();
}

TEST_F(CollisionTest, MalformedRecordEndsTheWalkOfItsList)
{
	struct Case {
		const char *what;
		std::vector<u8> bad;
	} cases[] = {
		{"unknown type", {7, 3, 1, 0}},
		{"tile of two vertices", {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
			0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
		{"block of nine vertices", std::vector<u8>(76, 0)},
		{"tile longer than the list", {1, 60, 1, 0}},
	};
	// Type 2 is a block. Its 76 bytes are complete, so only the count of nine is wrong.
	cases[2].bad[0] = 2;
	cases[2].bad[1] = 9;

	for (const Case &c : cases) {
		TileBuilder tiles;
		GeoList &room = tiles.room();
		room.raw(c.bad);
		// A good floor follows the bad record, and reaching it would show that the walk went on.
		// The 60-vertex tile gets none: it claims 16 + 12 * 60 = 736 bytes and must run past the
		// end of its list.
		if (c.bad.size() != 4 || c.bad[0] == 7) {
			sceneFlatFloor(room, 50, 50, 50, 0);
		}
		tiles.install();

		RoomNum rooms[] = {0, -1};
		coord pos = C(50, 10, 50);
		// One more entry than the maximum of 4 passed below, leaving space for the null geo that
		// ends the results. The array is uninitialised, so the call has to write that entry even
		// when it finds nothing.
		collision collisions[5];
		cdCollectGeoForCyl(&pos, 1, rooms, CDTYPE_BG, 0x3, 0, 0, 0, collisions, 4);
		EXPECT_EQ(collisions[0].geo, nullptr) << c.what;
		EXPECT_EQ(cdFindFloorYColourTypeAtPos(&pos, rooms, NULL, NULL), CD_NOFLOOR) << c.what;
	}

	EXPECT_TRUE(logContains("cdCollectGeoForCylFromList: unknown geo->type 7 at"));
	EXPECT_TRUE(logContains("aborting geo walk"));
}

TEST_F(CollisionTest, TileNamingAMissingVertexCutsItsList)
{
	// Stored form: the y-max locator names vertex 5 of a triangle.
	TileBuilder tiles;
	GeoList &room = tiles.room();
	room.tileI(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 0, 0}});
	sceneFlatFloor(room, 50, 50, 50, -10);
	std::vector<u8> bytes = tiles.build(false);
	// Byte 10 of an integer tile is its y-max locator. In the stored form it holds a vertex index,
	// and a triangle has only 0 to 2.
	bytes[tiles.roomOffset(0) + 10] = 5;
	OwnedBytes owned;
	TileBuilder::installRaw(owned, bytes);

	RoomNum rooms[] = {0, -1};
	coord pos = C(50, 10, 50);
	// The intact floor after the bad tile is lost too, because the list is cut at the tile.
	EXPECT_EQ(cdFindFloorYColourTypeAtPos(&pos, rooms, NULL, NULL), CD_NOFLOOR);
	EXPECT_TRUE(logContains("TILES: room 0: tile at offset"));

	// 50 vertices with the largest x at vertex 45: its offset needs more
	// than the locator's byte.
	std::vector<V3i> many;
	for (s32 i = 0; i < 50; i++) {
		// Vertex 45 starts at 14 + 6 * 45 = 284, above the 255 a byte can hold; vertex 40, at 254,
		// is the last whose x fits. The largest z, at vertex 49, is out of reach as well.
		many.push_back({(s16)(i == 45 ? 200 : i), 0, (s16)(i * i)});
	}
	TileBuilder big;
	GeoList &bigroom = big.room();
	bigroom.tileI(0x1, many);
	sceneFlatFloor(bigroom, 50, 50, 50, -10);
	big.install();
	EXPECT_EQ(cdFindFloorYColourTypeAtPos(&pos, rooms, NULL, NULL), CD_NOFLOOR);
	TileBuilder::uninstall();
}
