// Capsule sweeps (room geometry and props first, then the mesh rays) against
// wall, step, ramp and prop scenes; the vertical probes; floor and ceiling
// searches; the hit classification and the room lookup.
#include "mesh_testutil.h"

#include <math.h>

#include "game/chr.h"
#include "game/player.h"
#include "lib/capsule.h"

using namespace qvtest;

namespace {

/* A capsule of radius 20 from 0 to 90 above the ground at y 0, standing at
 * the origin in room 1 and moving by `move`; rooms and props collide. */
capsulecast castAlong(coord move, f32 radius = 20)
{
	capsulecast c = {};
	c.start = C(0, 30, 0);
	c.radius = radius;
	c.ymin_offset = -30;
	c.ymax_offset = 60;
	c.move = move;
	c.rooms[0] = 1;
	c.rooms[1] = -1;
	c.cdtypes = CDTYPE_BG | CDTYPE_OBJS;
	return c;
}

/* A mesh wall in the plane x = x, z and y from -1000 to 1000 (or the z
 * range given), facing -x. */
void meshWallAtX(colmesh *mesh, f32 x, f32 z0 = -1000, f32 z1 = 1000)
{
	meshQuad(mesh, C(x, -1000, z0), C(x, -1000, z1), C(x, 1000, z1), C(x, 1000, z0));
}

} // namespace

// [SECTION] Sweeps

TEST_F(MeshTest, ShortMoveTouchesNothing)
{
	capsulecast c = castAlong(C(0.02f, 0, 0.02f));
	c.hitpos = C(7, 7, 7);
	c.hittype = 3;
	c.hitgeoflags = 5;
	c.hitfromrendered = 1;
	EXPECT_EQ(capsuleSweep(&c), 1.0f);
	EXPECT_EQ(c.hittype, CAPSULE_HIT_NONE);
	EXPECT_EQ(c.hitfrac, 1.0f);
	EXPECT_EQ(c.hitgeoflags, 0);
	EXPECT_EQ(c.hitfromrendered, 0);
	EXPECT_NEAR3(c.hitpos, 7, 7, 7, 0) << "untouched";
}

TEST_F(MeshTest, WallBlockingTheThirdSampleStopsAtAnEighth)
{
	// The capsule (radius 20) first reaches the wall at x 45 at sample 3 (x 30).
	TileBuilder tiles;
	tiles.room();
	sceneWallF(tiles.room(), 45, -500, 45, 500, -100, 300);
	tiles.install();

	capsulecast c = castAlong(C(160, 0, 0));
	EXPECT_FLOAT_EQ(capsuleSweep(&c), 0.125f);
	EXPECT_EQ(c.hitfrac, 0.125f);
	EXPECT_NEAR3(c.hitpos, 30, 30, 0, 1e-5f) << "the blocked sample, 3/16 of the move";
	EXPECT_EQ(c.hittype, CAPSULE_HIT_WALL);
	EXPECT_NEAR3(c.hitnormal, -1, 0, 0, 1e-6f);
	EXPECT_EQ(c.hitgeoflags, 0x1c) << "the wall's own flags";
	EXPECT_EQ(c.hitprop, nullptr);
	EXPECT_EQ(c.hitfromrendered, 0);

	// A mesh wall the rays meet nearer (x 15: 15/160 by the centre rays)
	// replaces it; one farther (x 40: 23/160 by the ray starting 17 ahead)
	// does not.
	for (f32 x : {40.0f, 15.0f}) {
		meshWorldShutdown();
		meshWorldInit();
		colmesh mesh;
		meshInit(&mesh);
		meshWallAtX(&mesh, x);
		meshWorldFromMesh(&mesh);

		c = castAlong(C(160, 0, 0));
		f32 frac = capsuleSweep(&c);
		if (x == 40.0f) {
			EXPECT_EQ(frac, 0.125f);
			EXPECT_EQ(c.hitfromrendered, 0);
		} else {
			EXPECT_FLOAT_EQ(frac, 15.0f / 160.0f);
			EXPECT_EQ(c.hitfromrendered, 1);
			EXPECT_EQ(c.hitgeoflags, 0);
			EXPECT_EQ(c.hittype, CAPSULE_HIT_WALL);
			EXPECT_NEAR3(c.hitpos, 15, 30, 0, 1e-4f);
			EXPECT_NEAR3(c.hitnormal, -1, 0, 0, 1e-6f) << "turned against the move";
		}
	}
}

TEST_F(MeshTest, StepStopsTheSweepUnlessTheCapsuleClearsIt)
{
	// A step block from x 95 to 300, 30 high: reached at sample 8 (x 80).
	TileBuilder tiles;
	tiles.room();
	sceneBoxBlock(tiles.room(), 95, -200, 300, 200, 0, 30);
	tiles.install();

	capsulecast c = castAlong(C(160, 0, 0));
	EXPECT_FLOAT_EQ(capsuleSweep(&c), 7.0f / 16.0f);
	EXPECT_EQ(c.hittype, CAPSULE_HIT_WALL);
	EXPECT_EQ(c.hitgeoflags, GEOFLAGS_BLOCKMASK) << "a block reports 0x1c";
	EXPECT_NEAR3(c.hitpos, 80, 30, 0, 1e-5f);

	// With its bottom above the step the capsule passes.
	c = castAlong(C(160, 0, 0));
	c.start.y = 70;
	EXPECT_EQ(capsuleSweep(&c), 1.0f);
	EXPECT_EQ(c.hittype, CAPSULE_HIT_NONE);

	// Room geometry does not count when the types leave it out.
	c = castAlong(C(160, 0, 0));
	c.cdtypes = CDTYPE_OBJS;
	EXPECT_EQ(capsuleSweep(&c), 1.0f);
}

TEST_F(MeshTest, RampMeetsTheBottomRayAsAFloor)
{
	// A mesh ramp rising from y 0 at x 100 to y 100 at x 200. The bottom
	// rays (y 10) meet it at x 110; the one starting 17 ahead first.
	colmesh mesh;
	meshInit(&mesh);
	meshQuad(&mesh, C(100, 0, -100), C(100, 0, 100), C(200, 100, 100), C(200, 100, -100));
	meshWorldFromMesh(&mesh);

	capsulecast c = castAlong(C(200, 0, 0));
	c.start.y = 40;
	EXPECT_FLOAT_EQ(capsuleSweep(&c), (110.0f - 17.0f) / 200.0f);
	EXPECT_EQ(c.hittype, CAPSULE_HIT_FLOOR);
	EXPECT_EQ(c.hitfromrendered, 1);
	EXPECT_NEAR(c.hitnormal.x, -sqrtf(0.5f), 1e-6f);
	EXPECT_NEAR(c.hitnormal.y, sqrtf(0.5f), 1e-6f);

	// From the other side the bottom rays pass under the ramp and meet its
	// underside, turned against the move: a ceiling. The top rays meet its
	// upper edge first (x 200, halfway; the one starting 17 ahead sooner).
	c = castAlong(C(-200, 0, 0));
	c.start = C(300, 40, 0);
	EXPECT_FLOAT_EQ(capsuleSweep(&c), (100.0f - 17.0f) / 200.0f);
	EXPECT_EQ(c.hitfromrendered, 1);
}

TEST_F(MeshTest, MiddleRayMeetsATriangleAtSixTenths)
{
	// A small triangle across the diagonal move, on the centre ray at the
	// middle height only (y 45, the point (60, 45, 60)).
	colmesh mesh;
	meshInit(&mesh);
	coord a = C(57, 42, 63), b = C(63, 42, 57), t = C(60, 48, 60);
	ASSERT_TRUE(meshAddTriangle(&mesh, &a, &b, &t));
	meshWorldFromMesh(&mesh);

	capsulecast c = castAlong(C(100, 0, 100));
	EXPECT_NEAR(capsuleSweep(&c), 0.6f, 1e-6f);
	EXPECT_EQ(c.hitfromrendered, 1);
	EXPECT_EQ(c.hitgeoflags, 0);
	EXPECT_EQ(c.hittype, CAPSULE_HIT_WALL);
	EXPECT_LT(vec3Dot(&c.hitnormal, &c.move), 0.0f);

	// A mask without walls passes it through.
	c = castAlong(C(100, 0, 100));
	coord n = C(5, 5, 5);
	s32 type = 9;
	prop *p = (prop *)&c;
	EXPECT_EQ(capsuleMeshSweepSamples(&c, CAPSULE_HITMASK_FLOOR, &n, &type, &p), 1.0f);
	EXPECT_NEAR3(n, 5, 5, 5, 0) << "outputs untouched";
	EXPECT_EQ(type, 9);
}

TEST_F(MeshTest, SideRaysAreOffsetByTheRadiusTimesPoint85AboveOne)
{
	struct Case {
		f32 radius;
		f32 postz; // a thin post around this z
		bool hit;
	} cases[] = {
		{1.0f, 1.0f, true},
		{1.1f, 1.1f, false}, // the side ray is at 0.935
		{1.1f, 0.935f, true},
		{20.0f, 17.0f, true},
		{20.0f, 20.0f, false},
	};

	for (const Case &k : cases) {
		meshWorldShutdown();
		meshWorldInit();
		colmesh mesh;
		meshInit(&mesh);
		meshWallAtX(&mesh, 50, k.postz - 0.01f, k.postz + 0.01f);
		meshWorldFromMesh(&mesh);

		capsulecast c = castAlong(C(100, 0, 0), k.radius);
		EXPECT_EQ(capsuleMeshSweepSamples(&c, CAPSULE_HITMASK_ALL, NULL, NULL, NULL) < 1.0f, k.hit)
				<< "radius " << k.radius << ", post at z " << k.postz;
	}
}

TEST_F(MeshTest, PropsBlockAsPropsAndTheMovingPropNeverBlocksItself)
{
	TileBuilder tiles;
	tiles.room();
	tiles.room();
	tiles.install();

	GeoList self, crate;
	sceneBoxBlock(self, -25, -25, 25, 25, 0, 90);
	sceneBoxBlock(crate, 65, -30, 125, 30, 0, 50);
	PropWorld props;
	s32 me = props.add(PROPTYPE_OBJ, V3f{0, 0, 0}, {1}, &self, CDTYPE_OBJS);
	s32 box = props.add(PROPTYPE_OBJ, V3f{90, 0, 0}, {1}, &crate, CDTYPE_OBJS);
	props.install();

	capsulecast c = castAlong(C(160, 0, 0));
	c.selfprop = props.get(me);
	EXPECT_FLOAT_EQ(capsuleSweep(&c), 4.0f / 16.0f) << "the crate is reached at sample 5 (x 50)";
	EXPECT_EQ(c.hittype, CAPSULE_HIT_PROP);
	EXPECT_EQ(c.hitprop, props.get(box));
	EXPECT_EQ(c.hitgeoflags, 0) << "no room geometry was hit";
	EXPECT_EQ(cdGetObstacleProp(), props.get(box)) << "recorded as the volume test does";
	EXPECT_EQ(props.get(me)->standinperimoff, 0) << "the perimeter is back on";

	// Without the self exclusion the capsule is stuck in its own shape.
	c = castAlong(C(160, 0, 0));
	EXPECT_EQ(capsuleSweep(&c), 0.0f);
	EXPECT_EQ(c.hitprop, props.get(me));
}

// [SECTION] Classification and helpers

TEST_F(MeshTest, FirstStageHitsAreClassifiedInOrder)
{
	prop obstacle = {};
	struct Case {
		const char *what;
		f32 my;
		prop *obstacle;
		u32 geoflags;
		s32 type;
	} cases[] = {
		{"rising into a floor or ceiling", 1, NULL, 0x1, CAPSULE_HIT_CEILING},
		{"falling onto a floor or ceiling", -1, NULL, 0x2, CAPSULE_HIT_FLOOR},
		{"level, a surface that is also a wall", 0, NULL, 0x5, CAPSULE_HIT_WALL},
		{"a wall before a prop", 0, &obstacle, 0x4, CAPSULE_HIT_WALL},
		{"a prop", 1, &obstacle, 0x8, CAPSULE_HIT_PROP},
		{"rising into something else", 1, NULL, 0, CAPSULE_HIT_CEILING},
		{"falling onto something else", -1, NULL, 0x10, CAPSULE_HIT_FLOOR},
		{"level into something else", 0.05f, NULL, 0, CAPSULE_HIT_WALL},
	};

	for (const Case &k : cases) {
		capsulecast c = castAlong(C(10, k.my, 0));
		EXPECT_EQ(capsuleClassifyStage1Hit(&c, k.obstacle, k.geoflags), k.type) << k.what;
	}
}

TEST_F(MeshTest, NormalsComeFromAndTurnAgainstTheMove)
{
	coord n;
	coord move = C(3, 0, 4);
	capsuleNormalFromMove(&move, &n);
	EXPECT_NEAR3(n, -0.6f, 0, -0.8f, 1e-6f);

	move = C(0.01f, 0, 0.02f);
	capsuleNormalFromMove(&move, &n);
	EXPECT_NEAR3(n, -0.01f, 0, -0.02f, 0) << "too short to normalise";

	n = C(1, 0, 0);
	move = C(5, 1, 0);
	capsuleOrientNormalAgainstMove(&n, &move);
	EXPECT_NEAR3(n, -1, 0, 0, 0);
	capsuleOrientNormalAgainstMove(&n, &move);
	EXPECT_NEAR3(n, -1, 0, 0, 0);
	capsuleOrientNormalAgainstMove(NULL, &move);

	coord from = C(0, 0, 0), to = C(0.01f, 0.01f, 0.01f);
	EXPECT_EQ(capsuleStage2RayCast(&from, &to, NULL, &n), 1.0f);
	to = C(10, 0, 0);
	RoomNum rooms[] = {-1};
	EXPECT_EQ(capsuleStage2RayCast(&from, &to, rooms, NULL), 1.0f);
}

TEST_F(MeshTest, RoomsAtAPositionFollowTheMoverKind)
{
	// Rooms 1 to 3 side by side along x, 100 wide.
	std::vector<room> rooms(4);
	for (s32 r = 1; r < 4; r++) {
		rooms[r].bbmin[0] = (r - 1) * 100.0f;
		rooms[r].bbmax[0] = r * 100.0f;
		rooms[r].bbmin[1] = rooms[r].bbmin[2] = -100;
		rooms[r].bbmax[1] = rooms[r].bbmax[2] = 100;
	}
	g_Rooms = rooms.data();
	g_Vars.roomcount = 4;

	RoomNum start[] = {1, -1};
	coord from = C(50, 0, 0), pos = C(160, 0, 0);
	RoomNum out[8];

	capsuleFindRoomsForPos(NULL, &from, start, &pos, out);
	EXPECT_EQ(out[0], 2) << "the room found at the position";
	EXPECT_EQ(out[1], -1);

	// The current player: the rooms the movement code finds its box entering
	// (through portals; this stage has none, so the answer is the movement
	// code's own for the same start).
	prop self = {};
	self.type = PROPTYPE_PLAYER;
	player pl = {};
	pl.prop = &self;
	g_Vars.currentplayer = &pl;
	EXPECT_EQ(capsuleCurrentPlayerProp(), &self);
	pos = C(195, 0, 0);
	RoomNum mine[8];
	capsuleFindRoomsForPos(NULL, &from, start, &pos, mine);
	bmoveFindEnteredRoomsByPos(&pl, &pos, mine);
	capsuleFindRoomsForPos(&self, &from, start, &pos, out);
	EXPECT_EQ(out[0], 2);
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(out[i], mine[i]) << i;
		if (mine[i] == -1) {
			break;
		}
	}

	// A player prop that is not the current player's is looked up plainly.
	prop otherplayer = {};
	otherplayer.type = PROPTYPE_PLAYER;
	capsuleFindRoomsForPos(&otherplayer, &from, start, &pos, out);
	EXPECT_EQ(out[0], 2);
	EXPECT_EQ(out[1], -1);

	// A character with its record: the plain lookup, then the rooms the
	// character code finds its box entering (through portals; this stage has
	// none, so the answer is the character code's own for the same start).
	prop chrprop = {};
	chrdata chr = {};
	chrprop.type = PROPTYPE_CHR;
	chrprop.chr = &chr;
	chr.prop = &chrprop;
	pos = C(60, 0, 0);
	RoomNum want[8];
	capsuleFindRoomsForPos(NULL, &from, start, &pos, want);
	chr0f021fa8(&chr, &pos, want);
	capsuleFindRoomsForPos(&chrprop, &from, start, &pos, out);
	EXPECT_EQ(out[0], 1);
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(out[i], want[i]) << i;
		if (want[i] == -1) {
			break;
		}
	}

	g_Vars.currentplayer = NULL;
	EXPECT_EQ(capsuleCurrentPlayerProp(), nullptr);
}

// [SECTION] Vertical probes, floors and ceilings

TEST_F(MeshTest, VerticalProbesFindMeshFloorsAndCeilings)
{
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, -100, -100, 100, 100, -50);
	// A ceiling (facing down) at y 250 and a wall beside.
	meshQuad(&mesh, C(-100, 250, -100), C(100, 250, -100), C(100, 250, 100), C(-100, 250, 100));
	meshWorldFromMesh(&mesh);

	RoomNum rooms[] = {1, -1};
	coord pos = C(0, 30, 0);
	coord n = {};

	EXPECT_FLOAT_EQ(capsuleFindRenderedFloor(NULL, &pos, 20, -30, rooms, 2000, &n), -50);
	EXPECT_NEAR3(n, 0, 1, 0, 1e-6f);
	EXPECT_EQ(capsuleFindRenderedFloor(NULL, &pos, 20, -30, rooms, 40, &n), MESH_NOFLOOR) << "beyond the depth";
	EXPECT_FLOAT_EQ(capsuleFindRenderedCeiling(NULL, &pos, 20, 60, rooms, 2000, &n), 250);
	EXPECT_NEAR3(n, 0, -1, 0, 1e-6f);

	// From below, a floor's underside turned against the ray is a ceiling;
	// a wall is no floor.
	pos = C(0, -300, 0);
	EXPECT_FLOAT_EQ(capsuleFindRenderedCeiling(NULL, &pos, 20, 60, rooms, 2000, &n), -50);
	EXPECT_NEAR3(n, 0, -1, 0, 1e-6f);
	EXPECT_EQ(capsuleFindMeshVertical(NULL, &pos, 20, 0, rooms, 0, 1, CAPSULE_HITMASK_ALL, &n), MESH_NOFLOOR)
			<< "no distance";
	EXPECT_EQ(capsuleFindMeshVertical(NULL, &pos, 20, 0, NULL, 10, 1, CAPSULE_HITMASK_ALL, &n), MESH_NOFLOOR);

	// Starting 2 beyond the capsule's end: a floor just under the feet counts.
	meshWorldShutdown();
	meshWorldInit();
	meshInit(&mesh);
	meshFloorQuad(&mesh, -100, -100, 100, 100, 1.5f);
	meshWorldFromMesh(&mesh);
	pos = C(0, 30, 0);
	EXPECT_FLOAT_EQ(capsuleFindRenderedFloor(NULL, &pos, 20, -30, rooms, 2000, NULL), 1.5f);
}

TEST_F(MeshTest, FloorUnderACapsuleCombinesGroundPropsAndMesh)
{
	TileBuilder tiles;
	tiles.room();
	sceneFlatFloor(tiles.room(), 0, 0, 500, 0);
	tiles.install();
	RoomNum rooms[] = {1, -1};
	prop *found = (prop *)&rooms;
	u16 flags = 0;

	// Open ground, feet 1 above it: the ground, no prop search.
	coord pos = C(0, 41, 0);
	EXPECT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found, &flags), 0.0f);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(flags, 0x1);

	// A mesh floor under the probe start, more than 1 above the ground, wins;
	// one not more than 1 above it does not.
	for (f32 y : {2.5f, 0.5f}) {
		meshWorldShutdown();
		meshWorldInit();
		colmesh mesh;
		meshInit(&mesh);
		meshFloorQuad(&mesh, -100, -100, 100, 100, y);
		meshWorldFromMesh(&mesh);
		EXPECT_FLOAT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found, &flags),
				y == 2.5f ? 2.5f : 0.0f);
	}
	meshWorldShutdown();
	meshWorldInit();

	// A crate 60 high under feet at 101: found by halving, with the crate.
	GeoList crate;
	sceneBoxBlock(crate, -40, -40, 40, 40, 0, 60);
	PropWorld props;
	s32 box = props.add(PROPTYPE_OBJ, V3f{0, 0, 0}, {1}, &crate, CDTYPE_OBJS);
	props.install();
	pos = C(0, 141, 0);
	f32 y = capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found, &flags);
	EXPECT_GT(y, 60.0f);
	EXPECT_LE(y, 60.0f + 101.0f / 4096.0f);
	EXPECT_EQ(found, props.get(box));

	// The crate itself, as the mover, is not its own floor.
	y = capsuleFindFloorForProp(props.get(box), &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found, &flags);
	EXPECT_EQ(y, 0.0f);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(props.get(box)->standinperimoff, 0);
}

TEST_F(MeshTest, NoFloorIsOneExplicitAnswer)
{
	// Nothing at all under the capsule.
	RoomNum rooms[] = {1, -1};
	coord pos = C(0, 41, 0);
	u16 flags = 7;
	EXPECT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, NULL, &flags), MESH_NOFLOOR);
	EXPECT_EQ(flags, 0);

	// A real floor far below the no-floor mark is a floor, not "none".
	TileBuilder tiles;
	tiles.room();
	sceneFlatFloor(tiles.room(), 0, 0, 500, -31000);
	tiles.install();
	EXPECT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, NULL, &flags), -31000.0f);

	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, -100, -100, 100, 100, -30500);
	meshWorldFromMesh(&mesh);
	EXPECT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, NULL, &flags), -31000.0f)
			<< "the mesh floor is beyond the probe's 2000";
	pos.y = -29000;
	EXPECT_EQ(capsuleFindFloorForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, NULL, &flags), -30500.0f);
}

TEST_F(MeshTest, CeilingAboveACapsuleCombinesRoomPropsAndMesh)
{
	RoomNum rooms[] = {1, -1};
	coord pos = C(0, 40, 0); // head at 100
	prop *found = (prop *)&rooms;

	// Nothing above: the top of the 2000-unit window.
	EXPECT_FLOAT_EQ(capsuleFindCeilingForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found), 2100);
	EXPECT_EQ(found, nullptr) << "no test was blocked";

	// A room ceiling at 500 bounds it.
	TileBuilder tiles;
	tiles.room();
	tiles.room().tileF(0x2, {{-500, 500, -500}, {500, 500, -500}, {500, 500, 500}, {-500, 500, 500}});
	tiles.install();
	EXPECT_FLOAT_EQ(capsuleFindCeilingForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found), 500);

	// A prop overhead from 300 to 400: its underside, found by halving.
	GeoList slab;
	sceneBoxBlock(slab, -50, -50, 50, 50, 300, 400);
	PropWorld props;
	s32 over = props.add(PROPTYPE_OBJ, V3f{0, 0, 0}, {1}, &slab, CDTYPE_OBJS);
	props.install();
	f32 c = capsuleFindCeilingForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found);
	EXPECT_GE(c, 300.0f);
	EXPECT_LE(c, 300.0f + 400.0f / 4096.0f);
	EXPECT_EQ(found, props.get(over));

	// Already touching it 10 above the head: the head itself.
	pos.y = 245;
	EXPECT_FLOAT_EQ(capsuleFindCeilingForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found), 305);
	EXPECT_EQ(found, props.get(over));
	PropWorld::uninstall();

	// A mesh ceiling below the room's: the mesh one.
	pos.y = 40;
	colmesh mesh;
	meshInit(&mesh);
	meshQuad(&mesh, C(-100, 250, -100), C(100, 250, -100), C(100, 250, 100), C(-100, 250, 100));
	meshWorldFromMesh(&mesh);
	EXPECT_FLOAT_EQ(capsuleFindCeilingForProp(NULL, &pos, 20, -40, 60, rooms, CDTYPE_ALL, &found), 250);
}
