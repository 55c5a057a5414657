// Ground, floor and ceiling queries, ladders and props on platforms.
#include "collision_testutil.h"

#include <vector>

using namespace qvtest;

namespace {

const std::vector<V3f> kSquareF = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};

std::vector<V3f> squareAt(f32 y, f32 x0 = 0, f32 x1 = 100)
{
	return {{x0, y, 0}, {x0, y, 100}, {x1, y, 100}, {x1, y, 0}};
}

} // namespace

// [SECTION] Height in a tile

TEST_F(CollisionTest, HeightInAFloatTileFollowsItsPlaneWithinItsRange)
{
	GeoList ramp;
	ramp.tileF(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 50, 100}, {100, 50, 0}});
	GeoList wall;
	sceneWallF(wall, 0, 0, 100, 0, 10, 80);
	std::vector<u8> r = ramp.bytes(), w = wall.bytes();

	EXPECT_FLOAT_EQ(cdFindGroundInFltTile((geotilef *)r.data(), 50, 30), 25);
	EXPECT_FLOAT_EQ(cdFindGroundInFltTile((geotilef *)r.data(), 200, 30), 50) << "clamped to the top";
	EXPECT_FLOAT_EQ(cdFindGroundInFltTile((geotilef *)r.data(), -200, 30), 0) << "clamped to the bottom";
	EXPECT_FLOAT_EQ(cdFindGroundInFltTile((geotilef *)w.data(), 50, 0), 80) << "vertical: the top";
}

TEST_F(CollisionTest, HeightInAnIntegerTileUsesTheFanTriangleHoldingThePoint)
{
	// Not planar: triangle (0, 1, 2) is flat at 0, triangle (0, 2, 3) rises to 60.
	GeoList list;
	list.tileI(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 60, 0}});
	std::vector<u8> b = list.bytes();
	const geotilei *tile = (const geotilei *)b.data();

	EXPECT_FLOAT_EQ(cdFindGroundInIntTile(tile, 10, 90), 0);
	EXPECT_FLOAT_EQ(cdFindGroundInIntTile(tile, 90, 10), 48);
	EXPECT_FLOAT_EQ(cdFindGroundInIntTile(tile, 50, 0), 30) << "the closing edge uses the last fan triangle";
	EXPECT_FLOAT_EQ(cdFindGroundInIntTileAtVertex(tile, 50, 0, 0), 0) << "index 0 means triangle 1";
	EXPECT_FLOAT_EQ(cdFindGroundInIntTileAtVertex(tile, 90, 10, 2), 48);
}

// [SECTION] Vertical search

class VerticalSearch : public CollisionTest {
protected:
	void SetUp() override
	{
		CollisionTest::SetUp();
		sceneStackedFloors(tiles);
		tiles.install();
	}

	TileBuilder tiles;
	RoomNum rooms[3] = {1, 2, -1};
};

TEST_F(VerticalSearch, FindsTheNearestSurfaceAboveOrBelow)
{
	struct Case {
		coord pos;
		s32 ceiling;
		f32 y;
		s32 room;
		u16 col;
	} cases[] = {
		{C(50, 60, 50), 0, 50, 2, 0x222},
		{C(50, 50, 50), 0, 50, 2, 0x222}, // exactly at a floor's height stands on it
		{C(50, 40, 50), 0, 0, 1, 0x111},
		{C(50, 60, 50), 1, 100, 1, 0x333},
		{C(50, 40, 50), 1, 50, 2, 0x222},
		{C(150, 40, 50), 0, CD_NOFLOOR, 0, 0xfff},
		{C(150, 40, 50), 1, CD_NOCEILING, 0, 0xfff},
	};

	for (const Case &c : cases) {
		geo *g = (geo *)1;
		s32 room = -5;
		f32 y = 0;
		prop *owner = (prop *)1;
		cdFindClosestVertical(&c.pos, rooms, 0x3, &g, &room, &y, &owner, c.ceiling);
		EXPECT_EQ(y, c.y) << c.pos.y << (c.ceiling ? " up" : " down");
		EXPECT_EQ(room, c.room);
		EXPECT_EQ(owner, nullptr);
		u16 col = 0;
		cdGetFloorCol(g, &col);
		EXPECT_EQ(col, c.col);
	}
}

TEST_F(VerticalSearch, WrappersFillOnlyTheOutputsTheyAreGiven)
{
	coord pos = C(50, 60, 50);
	u16 col = 0, flags = 0;
	u8 type = 0;
	f32 y = -1;
	coord n = C(9, 9, 9);

	EXPECT_EQ(cdFindFloorYColourTypeAtPos(&pos, rooms, &col, &type), 50);
	EXPECT_EQ(col, 0x222);
	EXPECT_EQ(type, 7);
	EXPECT_EQ(cdFindFloorYColourTypeAtPos(&pos, rooms, NULL, NULL), 50);
	EXPECT_EQ(cdFindFloorRoomAtPos(&pos, rooms), 2);

	EXPECT_EQ(cdFindFloorRoomYColourFlagsAtPos(&pos, rooms, &y, &col, &flags), 2);
	EXPECT_EQ(y, 50);
	EXPECT_EQ(flags, 0x1);
	EXPECT_EQ(cdFindCeilingRoomYColourFlagsAtPos(&pos, rooms, &y, NULL, &flags), 1);
	EXPECT_EQ(y, 100);
	EXPECT_EQ(flags, 0x2);

	EXPECT_EQ(cdFindFloorRoomYColourNormalPropAtPos(&pos, rooms, &y, &col, &n, NULL), 2);
	EXPECT_EQ(n.y, 10000);
	EXPECT_EQ(cdFindCeilingRoomYColourFlagsNormalAtPos(&pos, rooms, &y, &col, &flags, &n), 1);
	EXPECT_EQ(col, 0x333);

	// Nothing found: height, flags and normal untouched, colour 4095.
	coord far = C(500, 60, 500);
	y = -1;
	flags = 0x77;
	n = C(9, 9, 9);
	EXPECT_EQ(cdFindCeilingRoomYColourFlagsNormalAtPos(&far, rooms, &y, &col, &flags, &n), 0);
	EXPECT_EQ(y, -1);
	EXPECT_EQ(flags, 0x77);
	EXPECT_EQ(n.x, 9);
	EXPECT_EQ(col, 0xfff);
}

TEST_F(VerticalSearch, PropShapesCountWithTheirFirstRoom)
{
	PropWorld props;
	GeoList shelf;
	shelf.tileF(0x1, squareAt(70));
	s32 n = props.add(PROPTYPE_OBJ, {50, 0, 50}, {2, -1}, &shelf, 0);
	props.install();

	coord pos = C(50, 80, 50);
	geo *g;
	s32 room;
	f32 y;
	prop *owner = NULL;
	cdFindClosestVertical(&pos, rooms, 0x3, &g, &room, &y, &owner, 0);
	EXPECT_EQ(y, 70) << "props are taken without a type test";
	EXPECT_EQ(owner, props.get(n));
	EXPECT_EQ(room, 2);

	pos.y = 60;
	cdFindClosestVertical(&pos, rooms, 0x3, &g, &room, &y, &owner, 0);
	EXPECT_EQ(y, 50);
	EXPECT_EQ(owner, nullptr);
}

// [SECTION] Ground under a cylinder

TEST_F(CollisionTest, GroundUnderACylinder)
{
	TileBuilder tiles;
	tiles.room();
	tiles.room().tileF(0x1, squareAt(0), 3, 0x123);
	tiles.install();
	RoomNum rooms[] = {1, -1};

	u16 col = 0, flags = 0;
	u8 type = 0;
	RoomNum floorroom = 0;
	s32 inlift = 5;
	prop *lift = (prop *)1;
	coord pos = C(50, 10, 50);

	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 5, rooms, &col, &type, &flags, &floorroom, &inlift, &lift), 0);
	EXPECT_EQ(col, 0x123);
	EXPECT_EQ(type, 3);
	EXPECT_EQ(flags, 0x1);
	EXPECT_EQ(floorroom, 1);
	EXPECT_EQ(inlift, 0);
	EXPECT_EQ(lift, nullptr);

	// Below the floor there is none.
	pos.y = -1;
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 5, rooms, &col, &type, NULL, &floorroom, NULL, NULL), CD_NOFLOOR);
	EXPECT_EQ(col, 0xfff);
	EXPECT_EQ(type, 255);
	EXPECT_EQ(floorroom, -1);
	EXPECT_EQ(cdFindGroundAtCyl(&pos, 5, rooms, NULL, NULL), CD_NOFLOOR);
}

TEST_F(CollisionTest, AProbeStandingExactlyOnAFloorFindsIt)
{
	// A flat floor at 40 and a ramp rising to 40 at its edge x 100 (a cylinder over an edge takes the edge's
	// height): a probe exactly at 40 stands on each, as one a unit above does; so it does on a step tile at 40.
	struct Case {
		const char *name;
		coord pos;
		f32 radius;
	} cases[] = {
		{"the floor under the centre", C(50, 40, 50), 5},
		{"the nearest edge of a flat tile", C(105, 40, 50), 10},
		{"the nearest edge of a ramp", C(105, 40, 250), 10},
	};
	TileBuilder tiles;
	GeoList &room = tiles.room();
	room.tileF(0x1, squareAt(40), 3, 0x123);
	sceneRamp(room, 0, 100, 200, 300, 0, 40);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	for (const Case &c : cases) {
		for (const f32 above : {1.0f, 0.0f}) {
			coord pos = c.pos;
			pos.y += above;
			RoomNum floorroom = -1;
			EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, c.radius, rooms, NULL, NULL, NULL, &floorroom, NULL, NULL), 40)
					<< c.name << ", " << above << " above";
			EXPECT_EQ(floorroom, 0) << c.name << ", " << above << " above";
			EXPECT_EQ(cdFindGroundAtCyl(&pos, c.radius, rooms, NULL, NULL), 40) << c.name << ", " << above << " above";
		}
	}
	TileBuilder step;
	step.room().tileI(0x2001, {{0, 40, 0}, {0, 40, 100}, {100, 40, 100}, {100, 40, 0}});
	step.room().tileI(0x1, {{0, 20, 0}, {0, 20, 100}, {100, 20, 100}, {100, 20, 0}});
	step.install();
	coord at = C(50, 40, 50);
	RoomNum both[] = {0, 1, -1};
	EXPECT_EQ(cdFindGroundAtCyl(&at, 5, both, NULL, NULL), 40) << "a step tile at the probe's height";
}


TEST_F(CollisionTest, ACeilingLevelWithTheProbeIsAboveItNotUnder)
{
	// A room 300 high, its ceiling (a downward-facing record, collected first) over its floor. A probe level with
	// the ceiling, as the spawn pool's grid probes from the top of the stage, finds the floor, under the tiles or
	// beside their edges; a unit above, the ceiling lies under it. A record that is both floor and ceiling (a
	// prop's top) level with the probe is a floor.
	struct Case {
		const char *name;
		coord pos;
		f32 radius;
		f32 want;
	} cases[] = {
		{"level, under the tiles", C(50, 300, 50), 5, 0},
		{"level, beside their edges", C(105, 300, 50), 10, 0},
		{"a unit above, under the tiles", C(50, 301, 50), 5, 300},
		{"a unit above, beside their edges", C(105, 301, 50), 10, 300},
	};
	TileBuilder tiles;
	GeoList &room = tiles.room();
	room.tileF(0x2, squareAt(300));
	room.tileF(0x1, squareAt(0));
	tiles.install();
	RoomNum rooms[] = {0, -1};
	for (const Case &c : cases) {
		coord pos = c.pos;
		EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, c.radius, rooms, NULL, NULL, NULL, NULL, NULL, NULL), c.want) << c.name;
		EXPECT_EQ(cdFindGroundAtCyl(&pos, c.radius, rooms, NULL, NULL), c.want) << c.name;
	}
	TileBuilder top;
	top.room().tileF(0x3, squareAt(40));
	top.install();
	coord at = C(50, 40, 50);
	EXPECT_EQ(cdFindGroundAtCyl(&at, 5, rooms, NULL, NULL), 40) << "a prop's top level with the probe";
}
TEST_F(CollisionTest, GroundFallsBackOnTheMeshWorld)
{
	RoomNum rooms[] = {-1};
	coord pos = C(0, 120, 0);
	u16 flags = 0;
	RoomNum floorroom = 0;

	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 10, rooms, NULL, NULL, &flags, &floorroom, NULL, NULL), CD_NOFLOOR);
	EXPECT_EQ(flags, 0) << "left alone without a floor";

	// A mesh floor at y 100 under the cylinder, 200 units square.
	colmesh floor;
	meshInit(&floor);
	coord a = C(-100, 100, -100), b = C(-100, 100, 100), c = C(100, 100, 100), d = C(100, 100, -100);
	ASSERT_TRUE(meshAddTriangle(&floor, &a, &b, &c));
	ASSERT_TRUE(meshAddTriangle(&floor, &a, &c, &d));
	meshWorldAddMesh(&floor, NULL);
	meshFree(&floor);
	meshWorldFinalize();

	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 10, rooms, NULL, NULL, &flags, &floorroom, NULL, NULL), 100);
	EXPECT_EQ(flags, 1);
	EXPECT_EQ(floorroom, -1);

	// Below the mesh floor there is none; beside it neither.
	flags = 0;
	pos = C(0, 99, 0);
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 10, rooms, NULL, NULL, &flags, &floorroom, NULL, NULL), CD_NOFLOOR);
	EXPECT_EQ(flags, 0);
	pos = C(500, 120, 0);
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 10, rooms, NULL, NULL, &flags, &floorroom, NULL, NULL), CD_NOFLOOR);

	// A mesh floor far below the old -30000 mark is a floor all the same.
	meshWorldShutdown();
	meshWorldInit();
	meshInit(&floor);
	a = C(-100, -40000, -100), b = C(-100, -40000, 100), c = C(100, -40000, 100);
	ASSERT_TRUE(meshAddTriangle(&floor, &a, &b, &c));
	meshWorldAddMesh(&floor, NULL);
	meshFree(&floor);
	meshWorldFinalize();
	pos = C(-50, 120, 0);
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 10, rooms, NULL, NULL, &flags, &floorroom, NULL, NULL), -40000);
	EXPECT_EQ(flags, 1);
}

TEST_F(CollisionTest, OverhangingCylinderTakesTheNearestEdgeBelowIt)
{
	TileBuilder tiles;
	GeoList &room = tiles.room();
	sceneRamp(room, 0, 100, 0, 100, 0, 20);   // edge x 100 at height 20
	sceneRamp(room, -100, -10, 0, 100, 0, 5); // farther away
	sceneRamp(room, 112, 200, 0, 100, 90, 95); // nearer but above the probe
	tiles.install();
	RoomNum rooms[] = {0, -1};

	coord pos = C(105, 30, 50);
	EXPECT_FLOAT_EQ(cdFindGroundAtCyl(&pos, 10, rooms, NULL, NULL), 20);

	// Beyond the ramp's corner the nearest vertex gives the height.
	pos = C(104, 30, 103);
	EXPECT_FLOAT_EQ(cdFindGroundAtCyl(&pos, 10, rooms, NULL, NULL), 20);
}

TEST_F(CollisionTest, EqualFloorsGoToTheLaterCollected)
{
	TileBuilder tiles;
	tiles.room();
	tiles.room().tileF(0x1, squareAt(0));
	tiles.room().tileF(0x1, squareAt(0));
	tiles.install();
	RoomNum rooms[] = {1, 2, -1};
	coord pos = C(50, 10, 50);
	RoomNum floorroom = 0;

	cdFindGroundInfoAtCyl(&pos, 5, rooms, NULL, NULL, NULL, &floorroom, NULL, NULL);
	EXPECT_EQ(floorroom, 2);
}

TEST_F(CollisionTest, StepAndSlopeTilesInTheGroundSearch)
{
	RoomNum rooms[] = {0, -1};
	coord pos = C(50, 10, 50);

	// A step tile above the probe is taken when nothing else is.
	TileBuilder step;
	step.room().tileI(0x2001, {{0, 20, 0}, {0, 20, 100}, {100, 20, 100}, {100, 20, 0}});
	step.install();
	EXPECT_EQ(cdFindGroundAtCyl(&pos, 5, rooms, NULL, NULL), 20);

	// With a slope beside it, the nearest slope edge below the probe wins
	// over the floor under the centre.
	for (u16 slopeflags : {0x1, 0x101}) {
		TileBuilder tiles;
		GeoList &room = tiles.room();
		room.tileF(0x1, squareAt(0));
		sceneRamp(room, 100, 200, 0, 100, 5, 25, slopeflags);
		tiles.install();
		pos = C(95, 30, 50);
		EXPECT_FLOAT_EQ(cdFindGroundAtCyl(&pos, 10, rooms, NULL, NULL), slopeflags == 0x101 ? 5 : 0);
	}
}

TEST_F(CollisionTest, LiftFloorsReportTheLift)
{
	TileBuilder tiles;
	tiles.room();
	tiles.install();
	PropWorld props;
	GeoList platform;
	sceneLiftTile(platform, 50, 50, 50, 40, 2, 0x55);
	s32 lift228 = props.add(PROPTYPE_OBJ, {50, 40, 50}, {1, -1}, &platform, CDTYPE_OBJS, 228);
	GeoList other;
	sceneLiftTile(other, 250, 50, 50, 40, 2, 0x55);
	s32 lift12 = props.add(PROPTYPE_OBJ, {250, 40, 50}, {1, -1}, &other, CDTYPE_OBJS, 12);
	props.install();
	RoomNum rooms[] = {1, -1};

	coord pos = C(50, 45, 50);
	u8 type = 0;
	s32 inlift = 0;
	prop *lift = NULL;
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 5, rooms, NULL, &type, NULL, NULL, &inlift, &lift), 40);
	EXPECT_EQ(inlift, 1);
	EXPECT_EQ(lift, props.get(lift228));
	EXPECT_EQ(type, 4);

	pos = C(250, 45, 50);
	EXPECT_EQ(cdFindGroundInfoAtCyl(&pos, 5, rooms, NULL, &type, NULL, NULL, &inlift, &lift), 40);
	EXPECT_EQ(lift, props.get(lift12));
	EXPECT_EQ(type, 2);
}

// [SECTION] Ladders

TEST_F(CollisionTest, LadderNormalFacesTheProbe)
{
	TileBuilder tiles;
	sceneLadder(tiles.room(), 100, 0, 100, 0, 200);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord n = C(7, 7, 7);

	coord front = C(95, 50, 50);
	EXPECT_EQ(cdFindLadder(&front, 10, 10, -10, rooms, 0x40, &n), 1);
	EXPECT_GT(0, n.x);
	EXPECT_EQ(n.y, 0);

	coord back = C(105, 50, 50);
	EXPECT_EQ(cdFindLadder(&back, 10, 10, -10, rooms, 0x8040, &n), 1);
	EXPECT_LT(0, n.x);

	coord above = C(95, 300, 50);
	n = C(7, 7, 7);
	EXPECT_EQ(cdFindLadder(&above, 10, 10, -10, rooms, 0x40, &n), 0);
	EXPECT_EQ(n.x, 7);
	EXPECT_EQ(cdFindLadder(&front, 10, 10, -10, rooms, 0x8000, &n), 0);
	EXPECT_EQ(cd0002a13c(&front, 10, 10, -10, rooms, 0x40), 1);
	EXPECT_EQ(cd0002a13c(&front, 3, 10, -10, rooms, 0x40), 0);
}

// [SECTION] Props on a platform

TEST_F(CollisionTest, PropsStandingOnAPlatform)
{
	PropWorld props;
	GeoList top;
	top.tileF(0x1, squareAt(50)).tileI(0x1, {{0, 90, 0}, {0, 90, 100}, {100, 90, 100}});
	s32 platform = props.add(PROPTYPE_OBJ, {50, 50, 50}, {1, -1}, &top, CDTYPE_OBJS);
	s32 a = props.add(PROPTYPE_CHR, {50, 60, 50}, {1, -1}, NULL, 0);
	props.add(PROPTYPE_CHR, {50, 40, 50}, {1, -1}, NULL, 0);  // below
	props.add(PROPTYPE_CHR, {150, 60, 50}, {1, -1}, NULL, 0); // beside
	props.add(PROPTYPE_CHR, {50, 60, 50}, {3, -1}, NULL, 0);  // in another room
	s32 b = props.add(PROPTYPE_CHR, {10, 50, 10}, {1, -1}, NULL, 0);
	s32 c = props.add(PROPTYPE_PLAYER, {90, 55, 90}, {1, 2, -1}, NULL, 0);
	props.install();

	s16 list[8];
	cdGetPropsOnPlatform(props.get(platform), list, 8);
	EXPECT_EQ(list[0], a);
	EXPECT_EQ(list[1], b);
	EXPECT_EQ(list[2], c);
	EXPECT_EQ(list[3], -1);

	cdGetPropsOnPlatform(props.get(platform), list, 4);
	EXPECT_EQ(list[1], b);
	EXPECT_EQ(list[2], -1) << "at most maxlen - 2 entries";

	cdGetPropsOnPlatform(props.get(a), list, 8);
	EXPECT_EQ(list[0], -1) << "a prop without a shape carries nothing";
}
