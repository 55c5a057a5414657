// Line tests and line of sight.
#include "collision_testutil.h"

#include <vector>

using namespace qvtest;

namespace {

// Checks line tests on single shapes held as raw bytes, then the drivers that walk rooms and
// props, then line of sight between two rooms joined by a doorway. The shape tests return 1 for a
// hit, while the geometry walker, the drivers and the sight tests return 1 for a clear line and 0
// for a blocked one. Shape tests take the segment's ends together with their difference, so that
// difference has to be worked out again whenever an end moves. Drivers leave hit position, edge,
// flags and obstacle in shared state, which the getters read after the call.
struct Bytes {
	std::vector<u8> b;
	explicit Bytes(const GeoList &l) : b(l.bytes()) {}
	template <typename T>
	const T *as() const { return reinterpret_cast<const T *>(b.data()); }
	// With end() this bounds the half-open byte range that the geometry walker steps through; both
	// point into b and hold only while it is unchanged.
	u8 *start() { return b.data(); }
	u8 *end() { return b.data() + b.size(); }
};

// The result keeps the full length of the segment, so a fraction from 0 to 1 along it runs from a
// to b. From x 50 to x 150 a wall at x 100 lies at fraction 0.5.
coord dirOf(const coord &a, const coord &b)
{
	return C(b.x - a.x, b.y - a.y, b.z - a.z);
}

} // namespace

// [SECTION] Wall form

TEST_F(CollisionTest, WallFormHitsWhereTheSegmentCrossesTheOutline)
{
	GeoList l;
	sceneWallI(l, 100, 0, 100, 100, 0, 200);
	Bytes wall(l);
	const geotilei *tile = wall.as<geotilei>();
	coord a = C(50, 50, 50), b = C(150, 50, 50), d = dirOf(a, b), hit, e1, e2;

	ASSERT_EQ(cd0002ac70IntTile(&a, &b, &d, tile, &hit, &e1, &e2, 0, 0, 0), 1);
	EXPECT_COORD_NEAR(hit, 100, 50, 50, 1e-3);
	// The edge spans the wall from z 0 to z 100 but is reported at the height of the hit, 50, not
	// at the wall's top or bottom.
	EXPECT_COORD_NEAR(e1, 100, 50, 0, 0);
	EXPECT_COORD_NEAR(e2, 100, 50, 100, 0);

	// Ending exactly on the wall: crossing fraction 1 is not taken.
	b = C(100, 50, 50);
	d = dirOf(a, b);
	EXPECT_EQ(cd0002ac70IntTile(&a, &b, &d, tile, &hit, NULL, NULL, 0, 0, 0), 0);

	// The band: a line above the wall's top passes, one through it does not.
	a = C(50, 300, 50);
	b = C(150, 300, 50);
	d = dirOf(a, b);
	// The band reaches from 290 to 310, above the wall's top at 200. With the check off the height
	// is ignored and the same line hits; at y 150 the band 140 to 160 lies within the wall.
	EXPECT_EQ(cd0002ac70IntTile(&a, &b, &d, tile, &hit, NULL, NULL, 1, 10, -10), 0);
	EXPECT_EQ(cd0002ac70IntTile(&a, &b, &d, tile, &hit, NULL, NULL, 0, 10, -10), 1);
	a.y = b.y = 150;
	EXPECT_EQ(cd0002ac70IntTile(&a, &b, &d, tile, &hit, NULL, NULL, 1, 10, -10), 1);

	GeoList fl;
	sceneWallF(fl, 100, 0, 100, 100, 0, 200);
	Bytes fwall(fl);
	// This line comes from the far side of the wall, so the test must hit from both sides. Halfway
	// along, z is (20 + 80) / 2 = 50.
	a = C(150, 50, 20);
	b = C(50, 50, 80);
	d = dirOf(a, b);
	ASSERT_EQ(cd0002b128FltTile(&a, &b, &d, fwall.as<geotilef>(), &hit, &e1, &e2, 0, 0, 0), 1);
	EXPECT_COORD_NEAR(hit, 100, 50, 50, 1e-3);
}

TEST_F(CollisionTest, WallFormInsideABlockDependsOnItsWinding)
{
	GeoList pos;
	sceneBoxBlock(pos, 0, 0, 100, 100, 0, 100);
	GeoList neg;
	// The same square as above with its corners listed in a chosen order, which makes a segment
	// lying wholly inside it clear instead of a hit.
	neg.block(0x4, 0, 100, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
	Bytes p(pos), n(neg);
	coord a = C(40, 10, 50), b = C(60, 10, 50), d = dirOf(a, b), hit, e1, e2;

	ASSERT_EQ(cd0002b560Block(&a, &b, &d, p.as<geoblock>(), &hit, &e1, &e2, 1, 10, -10), 1);
	// No outline is crossed, so the hit is the start itself and both edge points collapse onto it.
	// A caller cannot take a direction from such an edge.
	EXPECT_COORD_NEAR(hit, 40, 10, 50, 0);
	EXPECT_COORD_NEAR(e1, 40, 10, 50, 0);
	EXPECT_COORD_NEAR(e2, 40, 10, 50, 0);
	EXPECT_EQ(cd0002b560Block(&a, &b, &d, n.as<geoblock>(), &hit, &e1, &e2, 1, 10, -10), 0);

	b = C(150, 10, 50);
	d = dirOf(a, b);
	// Once the line leaves the block, the crossing at x 100 is reported rather than the start, and
	// the winding no longer matters.
	ASSERT_EQ(cd0002b560Block(&a, &b, &d, p.as<geoblock>(), &hit, &e1, &e2, 1, 10, -10), 1);
	EXPECT_COORD_NEAR(hit, 100, 10, 50, 1e-3);
	EXPECT_EQ(cd0002b560Block(&a, &b, &d, n.as<geoblock>(), &hit, &e1, &e2, 1, 10, -10), 1);

	// A zero-length line only hits from inside.
	b = a;
	d = dirOf(a, b);
	EXPECT_EQ(cd0002b560Block(&a, &b, &d, p.as<geoblock>(), &hit, NULL, NULL, 0, 0, 0), 1);
	a = b = C(200, 10, 50);
	EXPECT_EQ(cd0002b560Block(&a, &b, &d, p.as<geoblock>(), &hit, NULL, NULL, 0, 0, 0), 0);
}

TEST_F(CollisionTest, WallFormAgainstACylinder)
{
	GeoList l;
	l.cyl(0x4, 0, 100, 0, 0, 10);
	Bytes cyl(l);
	coord a = C(-50, 50, 10), b = C(50, 50, 10), d = dirOf(a, b), hit, e1, e2;

	// The line passes exactly 10 from the axis, equal to the radius, and equality does not count
	// as a hit here.
	EXPECT_EQ(cd0002b954Cyl(&a, &b, &d, cyl.as<geocyl>(), &hit, &e1, &e2, 1, 0, 0), 0) << "grazing is clear";

	a = C(-50, 50, 0);
	b = C(50, 50, 0);
	d = dirOf(a, b);
	ASSERT_EQ(cd0002b954Cyl(&a, &b, &d, cyl.as<geocyl>(), &hit, &e1, &e2, 1, 0, 0), 1);
	EXPECT_COORD_NEAR(hit, -10, 50, 0, 1e-3);
	// A cylinder has no straight edge, so the pair is made up: a line through the hit at right
	// angles to the movement, one radius to either side, z 10 and z -10.
	EXPECT_COORD_NEAR(e1, -10, 50, 10, 1e-3);
	EXPECT_COORD_NEAR(e2, -10, 50, -10, 1e-3);

	a = C(20, 50, 0);
	d = dirOf(a, b);
	EXPECT_EQ(cd0002b954Cyl(&a, &b, &d, cyl.as<geocyl>(), &hit, NULL, NULL, 1, 0, 0), 0) << "centre behind the start";

	a = C(-50, 150, 0);
	b = C(50, 150, 0);
	d = dirOf(a, b);
	EXPECT_EQ(cd0002b954Cyl(&a, &b, &d, cyl.as<geocyl>(), &hit, NULL, NULL, 1, 10, -10), 0) << "above the top";
	EXPECT_EQ(cd0002b954Cyl(&a, &b, &d, cyl.as<geocyl>(), &hit, NULL, NULL, 0, 10, -10), 1);
}

// [SECTION] 3D form

TEST_F(CollisionTest, ThreeDimensionalTileTests)
{
	GeoList fl;
	fl.tileF(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
	Bytes floor(fl);
	GeoList il;
	il.tileI(0x1, {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
	Bytes ifloor(il);
	coord a = C(50, 10, 50), b = C(50, -10, 50), d = dirOf(a, b), hit, normal, e1, e2;

	ASSERT_EQ(cd0002ab98FltTile(&a, &b, &d, floor.as<geotilef>(), &hit, &normal), 1);
	EXPECT_COORD_NEAR(hit, 50, 0, 50, 1e-4);
	// The normal is scaled to a length of 10000, not 1.
	EXPECT_COORD_NEAR(normal, 0, 10000, 0, 0);
	// The edge is derived from the hit and the normal. It runs through the hit across the tile to
	// its outline, here from z 100 to z 0 at x 50.
	cd0002c528FltTile(floor.as<geotilef>(), &hit, &normal, &e1, &e2);
	EXPECT_COORD_NEAR(e1, 50, 0, 100, 1e-4);
	EXPECT_COORD_NEAR(e2, 50, 0, 0, 1e-4);

	ASSERT_EQ(cd0002aac0IntTile(&a, &b, &d, ifloor.as<geotilei>(), &hit, &normal), 1);
	cd0002c328IntTile(ifloor.as<geotilei>(), &hit, &normal, &e1, &e2);
	EXPECT_COORD_NEAR(e1, 50, 0, 100, 1e-4);

	// Stopping short of the plane, starting beyond it, or running along it.
	coord shortb = C(50, 5, 50);
	d = dirOf(a, shortb);
	EXPECT_EQ(cd0002ab98FltTile(&a, &shortb, &d, floor.as<geotilef>(), &hit, &normal), 0);
	coord a2 = C(50, -5, 50), b2 = C(50, -20, 50);
	d = dirOf(a2, b2);
	EXPECT_EQ(cd0002ab98FltTile(&a2, &b2, &d, floor.as<geotilef>(), &hit, &normal), 0);
	coord a3 = C(-10, 0, 50), b3 = C(110, 0, 50);
	d = dirOf(a3, b3);
	EXPECT_EQ(cd0002ab98FltTile(&a3, &b3, &d, floor.as<geotilef>(), &hit, &normal), 0);

	// The walker: the box pre-test and the 3D test.
	d = dirOf(a, b);
	// The floor carries flag 0x1, so a mask of 0x1 tests it and blocks the line, while 0x2 skips
	// it.
	EXPECT_EQ(cdTestAToBGeolist(floor.start(), floor.end(), &a, &b, &d, 0x1, 1, 1, 0, 0), 0);
	EXPECT_EQ(cdTestAToBGeolist(floor.start(), floor.end(), &a, &b, &d, 0x2, 1, 1, 0, 0), 1) << "mask";
	// At x 150 the line passes beside the tile, which ends at x 100, so it is clear although it
	// crosses the tile's plane.
	coord c = C(150, 10, 50), e = C(150, -10, 50);
	d = dirOf(c, e);
	EXPECT_EQ(cdTestAToBGeolist(floor.start(), floor.end(), &c, &e, &d, 0x1, 1, 1, 0, 0), 1);
}

TEST_F(CollisionTest, TriangleTestWithOffsetAndCornerHits)
{
	// The offset moves the triangle, not the line: its plane goes from y 0 to y 5, which is where
	// the hit is expected.
	coord a = C(1, 10, 1), b = C(1, 0, 1), d = dirOf(a, b), off = C(0, 5, 0), hit, n;
	coord p0 = C(0, 0, 0), p1 = C(10, 0, 0), p2 = C(0, 0, 10);

	ASSERT_EQ(func0002f560(&p0, &p1, &p2, &off, &a, &b, &d, &hit, &n), 1);
	EXPECT_COORD_NEAR(hit, 1, 5, 1, 1e-5);

	vec3s16 s0 = {0, 0, 0}, s1 = {10, 0, 0}, s2 = {0, 0, 10};
	coord corner = C(10, 10, 0), below = C(10, -10, 0);
	d = dirOf(corner, below);
	EXPECT_EQ(func0002f490(&s0, &s1, &s2, NULL, &corner, &below, &d, &hit, NULL), 1) << "corners count";
	// The slanted side is the line x + z = 10, and 6 + 6 = 12 lies beyond it.
	coord outside = C(6, 10, 6), under = C(6, -10, 6);
	d = dirOf(outside, under);
	EXPECT_EQ(func0002f490(&s0, &s1, &s2, NULL, &outside, &under, &d, NULL, NULL), 0);

	// Three points on one line span no area and give no normal, so the answer must be no hit.
	coord q0 = C(0, 0, 0), q1 = C(5, 0, 0), q2 = C(10, 0, 0);
	d = dirOf(a, b);
	EXPECT_EQ(func0002f560(&q0, &q1, &q2, NULL, &a, &b, &d, &hit, &n), 0) << "degenerate triangle";
}

// [SECTION] Drivers

TEST_F(CollisionTest, ExamRecordsTheNearestHitAndTheFirstOfEqualOnes)
{
	TileBuilder tiles;
	// An empty room 0, so that the walls below land in rooms 1, 2 and 3. Their differing flags
	// tell which wall was recorded.
	tiles.room();
	sceneWallI(tiles.room(), 100, 0, 100, 100, 0, 200, 0x11c);
	sceneWallI(tiles.room(), 100, 0, 100, 100, 0, 200, 0x21c);
	sceneWallI(tiles.room(), 80, 0, 80, 100, 0, 200, 0x41c);
	tiles.install();

	coord a = C(50, 50, 50), b = C(150, 50, 50), pos, e1, e2;
	RoomNum same[] = {1, 2, -1};
	// The walls in rooms 1 and 2 coincide. The one met first in the room list is kept, so an equal
	// distance does not replace a recorded hit.
	EXPECT_EQ(cdExamAToB(&a, &b, same, CDTYPE_BG, 0x4, 0, 0, 0, 0), 0);
	EXPECT_EQ(cdGetGeoFlags(), 0x11cu);
	// This is the squared distance from the start: 50 * 50 here, and 30 * 30 = 900 for the wall at
	// x 80.
	EXPECT_FLOAT_EQ(cd00024e40(), 2500);
	cdGetPos(&pos, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(pos, 100, 50, 50, 1e-3);

	RoomNum nearer[] = {1, 3, -1};
	EXPECT_EQ(cdExamAToB(&a, &b, nearer, CDTYPE_BG, 0x4, 0, 0, 0, 0), 0);
	EXPECT_EQ(cdGetGeoFlags(), 0x41cu);
	EXPECT_FLOAT_EQ(cd00024e40(), 900);
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(e1, 80, 50, 0, 1e-3);
	EXPECT_EQ(cdGetObstacleProp(), nullptr);

	// Clear: the result state is left as it was.
	coord c = C(10, 50, 50), e = C(20, 50, 50);
	EXPECT_EQ(cdExamAToB(&c, &e, nearer, CDTYPE_BG, 0x4, 0, 0, 0, 0), 1);
	// Still the flags of the earlier hit, so the return value must be looked at before the getters
	// are trusted.
	EXPECT_EQ(cdGetGeoFlags(), 0x41cu);
	EXPECT_EQ(cdExamAToB(&a, &b, nearer, 0, 0x4, 0, 0, 0, 0), 1) << "rooms only with 0x20";
}

TEST_F(CollisionTest, RampTilesBelowTheBandOnlyStopTheTest)
{
	TileBuilder tiles;
	sceneRamp(tiles.room(), 100, 200, 0, 100, 0, 20, 0x9c);
	tiles.install();
	RoomNum rooms[] = {0, -1};
	coord a = C(50, 100, 50), b = C(150, 100, 50);

	// The band from 90 to 110 lies wholly above the ramp's top at 20. cdTestAToB reports it
	// blocked and cdExamAToB clear, so the two are not interchangeable for such tiles.
	EXPECT_EQ(cdTestAToB(&a, &b, rooms, CDTYPE_BG, 0x4, 0, 0, 10, -10), 0);
	EXPECT_EQ(cdExamAToB(&a, &b, rooms, CDTYPE_BG, 0x4, 0, 0, 10, -10), 1);

	a.y = b.y = 10;
	EXPECT_EQ(cdExamAToB(&a, &b, rooms, CDTYPE_BG, 0x4, 0, 0, 10, -10), 0) << "the ramp passes through this band";
}

TEST_F(CollisionTest, PropsAreTestedAfterRoomsAndRecordedAsTheObstacle)
{
	TileBuilder tiles;
	tiles.room();
	sceneWallI(tiles.room(), 200, 0, 200, 100, 0, 200);
	tiles.install();
	PropWorld props;
	GeoList crate;
	sceneBoxBlock(crate, 90, 40, 110, 60, 0, 50);
	s32 n = props.add(PROPTYPE_OBJ, {100, 0, 50}, {1, -1}, &crate, CDTYPE_OBJS);
	GeoList post;
	post.cyl(0x1c, 0, 100, 300, 50, 10);
	s32 m = props.add(PROPTYPE_OBJ, {300, 0, 50}, {1, -1}, &post, CDTYPE_OBJS);
	props.install();
	RoomNum rooms[] = {1, -1};

	coord a = C(50, 20, 50), b = C(250, 20, 50), pos;
	// Planted so that the null check below shows the wall hit replacing an old obstacle.
	cdSetObstacleProp(props.get(m));
	// The crate at x 90 is nearer than the wall at x 200, but this driver stops at the first thing
	// that blocks and takes rooms before props. cdExamAToB below compares distances and picks the
	// crate.
	EXPECT_EQ(cdTestAToB(&a, &b, rooms, CDTYPE_BG | CDTYPE_OBJS, 0x4, 0, 1, 10, -10), 0);
	EXPECT_EQ(cdGetObstacleProp(), nullptr) << "room geometry first";
	EXPECT_EQ(cdTestAToB(&a, &b, rooms, CDTYPE_OBJS, 0x4, 0, 1, 10, -10), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n));
	EXPECT_EQ(cdTestAToB(&a, &b, rooms, CDTYPE_DOORS, 0x4, 0, 1, 10, -10), 1);

	EXPECT_EQ(cdExamAToB(&a, &b, rooms, CDTYPE_BG | CDTYPE_OBJS, 0x4, 0, 1, 10, -10), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(n)) << "the crate is nearer than the wall";
	cdGetPos(&pos, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(pos, 90, 20, 50, 1e-3);

	coord c = C(250, 20, 50), e = C(350, 20, 50);
	// Tests the line against the one prop passed in. The post's near side is at 300 - 10 = 290;
	// the line from a to b ends at x 250 and stays clear of it.
	EXPECT_EQ(cd0002ded8(&c, &e, props.get(m)), 0);
	EXPECT_EQ(cdGetObstacleProp(), props.get(m));
	cdGetPos(&pos, __LINE__, __FILE__);
	EXPECT_COORD_NEAR(pos, 290, 20, 50, 1e-3);
	EXPECT_EQ(cd0002ded8(&a, &b, props.get(m)), 1);
}

// [SECTION] Line of sight

class TwoRooms : public CollisionTest {
protected:
	void SetUp() override
	{
		// The override replaces the base fixture's SetUp, so that has to be called by hand before
		// the scene is installed.
		CollisionTest::SetUp();
		sceneTwoRooms(tiles, portals);
		tiles.install();
		portals.install();
	}

	TileBuilder tiles;
	PortalBuilder portals;
	RoomNum room1[2] = {1, -1};
	RoomNum room2[2] = {2, -1};
	coord view = C(500, 100, 500);
	coord through = C(1500, 100, 500); // through the doorway
	coord behind = C(1500, 100, 200);  // behind the wall
};

TEST_F(TwoRooms, LineOfSightThroughTheDoorwayOnly)
{
	RoomNum end[8];
	EXPECT_EQ(cdTestLos04(&view, room1, &through, CDTYPE_BG), 1);
	EXPECT_EQ(cdTestLos04(&view, room1, &behind, CDTYPE_BG), 0);
	EXPECT_EQ(cdTestLos03(&view, room1, &behind, CDTYPE_BG, 0x2), 1) << "walls do not carry 0x2";

	EXPECT_EQ(cdTestLos11(&view, room1, &through, end, CDTYPE_BG), 1);
	EXPECT_EQ(end[0], 2);
	EXPECT_EQ(end[1], -1);
	EXPECT_EQ(cdTestLos10(&view, room1, &behind, end, CDTYPE_BG, 0x1c), 0);
	// A blocked line ends in the room where it was stopped, not in the target's.
	EXPECT_EQ(end[0], 1);

	// Over the doorway's lintel the line meets the wall above it.
	coord high = C(1500, 600, 500);
	// Where it meets the dividing wall at x 1000 the line has climbed from 100 to 350.
	EXPECT_EQ(cdTestLos04(&view, room1, &high, CDTYPE_BG), 0);
}

TEST_F(TwoRooms, TargetRoomsMustBeReached)
{
	RoomNum rooms3[8];
	// Without geometry to test the answer only depends on the rooms.
	EXPECT_EQ(cdTestLos05(&view, room1, &through, room2, 0, 0x1c), 1);
	// With no types to test, walls cannot block. The line still fails because it passes beside the
	// doorway and so does not enter room 2.
	EXPECT_EQ(cdTestLos05(&view, room1, &behind, room2, 0, 0x1c), 0);
	EXPECT_EQ(cdTestLos06(&view, room1, &through, room1, 0), 0);
	EXPECT_EQ(cdTestLos07(&view, room1, &through, room2, rooms3, CDTYPE_BG, 0x1c), 1);
	EXPECT_EQ(rooms3[0], 2);
	EXPECT_EQ(rooms3[1], -1);
}

TEST_F(TwoRooms, ExamLineOfSightRecordsTheWall)
{
	coord pos;
	EXPECT_EQ(cdExamLos09(&view, room1, &through, CDTYPE_BG), 1);
	EXPECT_EQ(cdExamLos09(&view, room1, &behind, CDTYPE_BG), 0);
	cdGetPos(&pos, __LINE__, __FILE__);
	// Halfway from z 500 to z 200, at x 1000, the line is at z 350.
	EXPECT_COORD_NEAR(pos, 1000, 100, 350, 1e-2);
	EXPECT_EQ(cdExamLos08(&view, room1, &behind, CDTYPE_BG, 0x2), 1);
}

TEST_F(TwoRooms, NearlyInSightTriesBesideTheTarget)
{
	coord target = C(1500, 100, 150);
	EXPECT_EQ(cdTestLos04(&view, room1, &target, CDTYPE_BG), 0);
	EXPECT_EQ(cdIsNearlyInSight(&view, room1, &target, 200, CDTYPE_BG), 1);
	// A distance of 0 leaves no room beside the target, so the answer is that of the direct line,
	// which is blocked.
	EXPECT_EQ(cdIsNearlyInSight(&view, room1, &target, 0, CDTYPE_BG), 0);
	EXPECT_EQ(cdIsNearlyInSightWithFlags(&view, room1, &target, 200, CDTYPE_BG, 0x1c), 1);
}
