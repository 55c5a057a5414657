// Cylinder volume and movement tests.
#include "collision_testutil.h"

#include <vector>

using namespace qvtest;

namespace {

// Lays out collision shapes as raw bytes and runs the cylinder volume and movement queries on
// them, first one shape at a time, then through installed rooms and props. The shape tests return
// 1 for a touch, while cdTestVolume and the move queries return 1 for clear and 0 for blocked.
// Obstacle, edge and travelled fraction are left in shared state, so the tests read them straight
// after the query that set them.
struct Bytes {
	std::vector<u8> b;
	explicit Bytes(const GeoList &l) : b(l.bytes()) {}
	// The pointer leads into b, so it is good only while this object lives.
	template <typename T>
	const T *as() const { return reinterpret_cast<const T *>(b.data()); }
};

} // namespace

TEST_F(CollisionTest, CircleTouchesAnEdgeAtExactlyItsRadius)
{
	GeoList l;
	sceneWallI(l, 100, 0, 100, 100, 0, 200);
	Bytes wall(l);
	collision c = {};

	// The wall stands at x 100, exactly 10 from the centre: equality counts as touching, and 9.99
	// below falls short.
	EXPECT_EQ(cd0002709cIntTile(wall.as<geotilei>(), 90, 50, 10, NULL, &c), 1);
	EXPECT_EQ(c.vertexindex, 1);
	EXPECT_EQ(c.geo, (geo *)wall.b.data());
	EXPECT_EQ(cd0002709cIntTile(wall.as<geotilei>(), 90, 50, 9.99f, NULL, NULL), 0);
	// Past the wall's end only the end point counts.
	EXPECT_EQ(cd0002709cIntTile(wall.as<geotilei>(), 94, 108, 10, NULL, NULL), 1);
	// 10 to the side and 8 past the end is about 12.8 from the end point (100, 100); the 6 and 8
	// offset before it is exactly 10.
	EXPECT_EQ(cd0002709cIntTile(wall.as<geotilei>(), 90, 108, 10, NULL, NULL), 0);

	GeoList cl;
	cl.cyl(0x4, 0, 100, 0, 0, 10);
	Bytes cyl(cl);
	// The limit is the sum of both radii, 10 + 5 = 15, again inclusive.
	EXPECT_EQ(cd000276c8Cyl(cyl.as<geocyl>(), 15, 0, 5, NULL, &c), 1);
	EXPECT_EQ(cd000276c8Cyl(cyl.as<geocyl>(), 15.01f, 0, 5, NULL, &c), 0);

	GeoList bl;
	sceneBoxBlock(bl, 90, 40, 110, 60, 0, 50);
	Bytes block(bl);
	EXPECT_EQ(cd000274e0Block(block.as<geoblock>(), 100, 50, 1, NULL, &c), 1);
	EXPECT_EQ(c.vertexindex, 0) << "centre inside";
	EXPECT_EQ(cd000274e0Block(block.as<geoblock>(), 85, 50, 10, NULL, &c), 1);
	EXPECT_EQ(c.vertexindex, 3);
}

TEST_F(CollisionTest, VolumeCollectorSeesTilesUnderTheCentreEdgeCollectorDoesNot)
{
	TileBuilder tiles;
	sceneFlatFloor(tiles.room(), 0, 0, 1000, 0);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord pos = C(10, 5, 10);
	// Three entries plus the one with a null geo that ends the list, hence the limit of 3 passed
	// in.
	collision c[4];

	cdCollectGeoForCyl(&pos, 20, rooms, CDTYPE_BG, 0x1, 0, 0, 0, c, 3);
	ASSERT_NE(c[0].geo, nullptr);
	EXPECT_EQ(c[0].vertexindex, 0);
	EXPECT_EQ(c[0].room, 0);
	EXPECT_EQ(c[0].prop, nullptr);
	EXPECT_EQ(c[1].geo, nullptr);

	cdCollectGeoForCylMove(&pos, 20, rooms, CDTYPE_BG, 0x1, 0, 0, 0, c, 3);
	EXPECT_EQ(c[0].geo, nullptr);

	// Near the floor's edge the edge collector finds the edge.
	pos = C(990, 5, 10);
	cdCollectGeoForCylMove(&pos, 20, rooms, CDTYPE_BG, 0x1, 0, 0, 0, c, 3);
	ASSERT_NE(c[0].geo, nullptr);
	EXPECT_EQ(c[1].geo, nullptr);
}

TEST_F(CollisionTest, VerticalCheckLimitsWallsToTheBand)
{
	TileBuilder tiles;
	sceneWallI(tiles.room(), 100, 0, 100, 100, 0, 200);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord high = C(95, 500, 50);

	// The centre is 5 from the wall with radius 10, so height alone decides. Unchecked, it is
	// ignored; checked, the band 500 to 550 clears the wall's top at 200.
	EXPECT_EQ(cdTestVolume(&high, 10, rooms, CDTYPE_BG, 0, 50, 0), 0);
	EXPECT_EQ(cdTestVolume(&high, 10, rooms, CDTYPE_BG, 1, 50, 0), 1);
	coord level = C(95, 180, 50);
	EXPECT_EQ(cdTestVolume(&level, 10, rooms, CDTYPE_BG, 1, 50, 0), 0);
}

TEST_F(CollisionTest, RampsAreWallsWhereTheyCrossTheBand)
{
	RoomNum rooms[] = {0, -1};
	coord pos = C(150, 10, 50);

	// The band runs from y 10 to 60. A rise of 100 crosses it, a rise of 8 stays below it. With
	// flag 0x100 set, the steep tile blocks only while slopes are enabled.
	struct Case {
		const char *what;
		s16 rise;
		u16 flags;
		s32 enableslopes;
		s32 clear;
	} cases[] = {
		{"steep ramp", 100, 0x84, 0, 0},
		{"shallow ramp", 8, 0x84, 0, 1},
		{"steep slope, slopes off", 100, 0x184, 0, 1},
		{"steep slope, slopes on", 100, 0x184, 1, 0},
	};

	for (const Case &c : cases) {
		TileBuilder tiles;
		sceneRamp(tiles.room(), 100, 200, 0, 100, 0, c.rise, c.flags);
		tiles.install();
		g_Vars.enableslopes = c.enableslopes;
		EXPECT_EQ(cdTestVolume(&pos, 5, rooms, CDTYPE_BG, 1, 50, 0), c.clear) << c.what;
		std::vector<u8> b = tiles.build(true);
		const geotilei *tile = (const geotilei *)(b.data() + tiles.roomOffset(0));
		// This call takes absolute heights, 10 and 60, where cdTestVolume takes offsets from the
		// position. Nonzero means the ramp is a wall.
		EXPECT_EQ(cdTestRampWall(tile, &pos, 0, pos.y, pos.y + 50) == 0, c.clear == 1) << c.what;
	}
}

TEST_F(CollisionTest, FullCollisionArrayHoldsOneAndTheTerminator)
{
	TileBuilder tiles;
	GeoList &room = tiles.room();
	sceneWallI(room, 100, 0, 100, 100, 0, 200);
	sceneWallI(room, 105, 0, 105, 100, 0, 200);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord pos = C(98, 50, 50);
	collision c[2];
	// A non-null marker, so the null check below proves that the collector wrote the terminator.
	c[1].geo = (geo *)1;

	cdCollectGeoForCyl(&pos, 10, rooms, CDTYPE_BG, 0x4, 0, 0, 0, c, 1);
	EXPECT_NE(c[0].geo, nullptr);
	EXPECT_EQ(c[1].geo, nullptr);

	collision many[5];
	cdCollectGeoForCylMove(&pos, 10, rooms, CDTYPE_BG, 0x4, 0, 0, 0, many, 4);
	s32 n = 0;
	while (many[n].geo) {
		n++;
	}
	EXPECT_EQ(n, 4) << "two touching edges per wall";
}

TEST_F(CollisionTest, VolumeAndFootprintRecordTheObstacle)
{
	PropWorld props;
	GeoList crate;
	sceneBoxBlock(crate, 90, 40, 110, 60, 0, 50);
	s32 n = props.add(PROPTYPE_OBJ, {100, 0, 50}, {1, -1}, &crate, CDTYPE_OBJS);
	props.install();
	RoomNum rooms[] = {1, -1};
	coord from = C(50, 20, 50), to = C(85, 20, 50), e1, e2;

	EXPECT_EQ(cdTestVolume(&to, 10, rooms, CDTYPE_OBJS, 1, 10, -10), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n));
	EXPECT_EQ(cdTestVolume(&to, 10, rooms, CDTYPE_CHRS, 1, 10, -10), 1);

	// Drops the obstacle left by the volume test, so the check after the move cannot pass on an
	// old result.
	cdClearResults();
	EXPECT_EQ(cdExamCylMove01(&from, &to, 10, rooms, CDTYPE_OBJS, 1, 10, -10), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n));
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(e1, 90, 20, 60, 0);
	EXPECT_COORD_NEAR(e2, 90, 20, 40, 0);
	EXPECT_EQ(cdExamCylMove01(&from, &from, 10, rooms, CDTYPE_OBJS, 1, 10, -10), 1);
}

TEST_F(CollisionTest, FootprintMoveRecordsTheEdgeMetFirst)
{
	TileBuilder tiles;
	GeoList &room = tiles.room();
	// The farther wall is added first, so a result that followed collection order would report x
	// 103.
	sceneWallI(room, 103, 0, 103, 100, 0, 200, 0x204);
	sceneWallI(room, 100, 0, 100, 100, 0, 200, 0x104);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord from = C(0, 50, 50), to = C(95, 50, 50), e1, e2;

	EXPECT_EQ(cdExamCylMove02(&from, &to, 10, rooms, CDTYPE_BG, 0, 0, 0), 0);
	EXPECT_EQ(cd00024ea4(), 1);
	// The cylinder meets the wall at x 100 with its centre at 90, and the one at x 103 with its
	// centre at 93; the smaller fraction wins.
	EXPECT_NEAR(cd00024e98(), 90.0f / 95.0f, 1e-5);
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	// The edge is given at the wall's top, 200, whereas the prop edge from cdExamCylMove01 came at
	// the mover's height.
	EXPECT_COORD_NEAR(e1, 100, 200, 0, 0);
	EXPECT_COORD_NEAR(e2, 100, 200, 100, 0);

	coord open = C(50, 50, 50);
	EXPECT_EQ(cdExamCylMove02(&from, &open, 10, rooms, CDTYPE_BG, 0, 0, 0), 1);
}

TEST_F(CollisionTest, LineMoveRecordsHowFarTheMoverGot)
{
	TileBuilder tiles;
	sceneWallI(tiles.room(), 100, 0, 100, 1000, 0, 200);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	RoomNum end[8];
	coord from = C(0, 50, 500), to = C(200, 50, 500);

	EXPECT_EQ(cdExamCylMove08(&from, rooms, &to, end, 20, CDTYPE_BG, 1, 10, -10), 0);
	// The centre line meets the wall at 100 / 200 = 0.5, and the radius takes off 20 / 200,
	// leaving 0.4.
	EXPECT_NEAR(cd00024e98(), 0.5f - 20.0f / 200.0f, 1e-5);
	EXPECT_EQ(cd00024ea4(), 1);
	EXPECT_EQ(end[0], 0);
	EXPECT_EQ(cdExamCylMove07(&from, rooms, &to, end, CDTYPE_BG, 1, 10, -10), 0);
	// This variant takes no radius and leaves no fraction, so the flag set by the call before is
	// down again.
	EXPECT_EQ(cd00024ea4(), 0);
	EXPECT_EQ(cdTestCylMove01(&from, rooms, &to, CDTYPE_BG, 1, 10, -10), 0);
	EXPECT_EQ(cdTestCylMove04(&from, rooms, &to, end, CDTYPE_BG, 1, 10, -10), 0);
	EXPECT_EQ(cdExamCylMove03(&from, rooms, &to, CDTYPE_BG, 1, 10, -10), 0);

	// Over the wall's top with the band, through it without.
	from.y = to.y = 300;
	EXPECT_EQ(cdTestCylMove01(&from, rooms, &to, CDTYPE_BG, 1, 10, -10), 1);
	EXPECT_EQ(cdTestCylMove01(&from, rooms, &to, CDTYPE_BG, 0, 10, -10), 0);
}

class TwoRoomMoves : public CollisionTest {
protected:
	void SetUp() override
	{
		CollisionTest::SetUp();
		sceneTwoRooms(tiles, portals);
		tiles.install();
		portals.install();
	}

	TileBuilder tiles;
	PortalBuilder portals;
	RoomNum room1[2] = {1, -1};
	RoomNum room2[2] = {2, -1};
	coord from = C(500, 50, 500);
	coord through = C(1500, 50, 500);
	coord wall = C(1500, 50, 200);
};

TEST_F(TwoRoomMoves, MovesThroughTheDoorwayReachTheTargetRooms)
{
	EXPECT_EQ(cdTestCylMove02(&from, room1, &through, room2, CDTYPE_BG, 1, 10, -10), 1);
	// The path is as clear as before, but it ends in room 2, which is not among the target rooms.
	EXPECT_EQ(cdTestCylMove02(&from, room1, &through, room1, CDTYPE_BG, 1, 10, -10), 0);
	EXPECT_EQ(cdExamCylMove05(&from, room1, &through, room2, CDTYPE_BG, 1, 10, -10), 1);
	EXPECT_EQ(cdExamCylMove06(&from, room1, &wall, room2, 20, CDTYPE_BG, 1, 10, -10), 0);
	EXPECT_EQ(cd00024ea4(), 1);

	// A clear line that ends outside the target's rooms: -1, result cleared.
	coord inroom1 = C(800, 50, 500);
	prop p = {};
	// Planted so that the null check below shows the call clearing an old obstacle.
	cdSetObstacleProp(&p);
	EXPECT_EQ(cdExamCylMove05(&from, room1, &inroom1, room2, CDTYPE_BG, 1, 10, -10), -1);
	EXPECT_EQ(cdGetObstacleProp(), nullptr);
	EXPECT_EQ(cdExamCylMove06(&from, room1, &inroom1, room2, 20, CDTYPE_BG, 1, 10, -10), -1);
	EXPECT_EQ(cd00024ea4(), 0);
}
