/*
 * Residency and portal visibility on the fixture stage with the pinhole
 * camera: rooms on screen, on standby and load candidates, draw orders and
 * boxes, the portal flags, the frame counter, the slot limit, and the
 * residency counters over many frames.
 */
#include <gtest/gtest.h>

#include <set>

#include "stage_world_env.h"

namespace {

coord C(f32 x, f32 y, f32 z)
{
	return {{x, y, z}};
}

std::set<s32> roomsWith(u16 flag)
{
	std::set<s32> out;

	for (s32 i = 0; i < g_Vars.roomcount; i++) {
		if (g_Rooms[i].flags & flag) {
			out.insert(i);
		}
	}

	return out;
}

/* A stage of count box rooms without portals, 100 units wide, in a row across the view 2000 units ahead. */
StageWorld rowOfRooms(s32 count)
{
	StageWorld w = StageWorld::load();
	w.rooms.clear();
	w.portals.clear();

	for (s32 i = 0; i < count; i++) {
		const f32 z = -50.0f * count + 100.0f * i;
		w.rooms.push_back({i + 1, C(2500, 0, z), C(2600, 200, z + 90)});
	}

	w.camera.pos = C(0, 100, 0);
	w.camera.fovy = 170.0f; // wide enough to see the whole row
	return w;
}

void setUpView(StageWorldEnv &env)
{
	env.setCamera(env.world.camera.pos, env.world.camera.look, env.world.camera.room);
}

TEST(BgVisibility, FixtureStageRoomsOrdersBoxesAndFlags)
{
	StageWorldEnv env;
	var8007fc0c = 0;

	struct Case {
		const char *name;
		coord pos, look;
		s32 camroom;
		std::function<void()> setup;
		std::set<s32> onscreen, standby;
		std::vector<std::pair<s32, s32>> orders; // room, draw order
	} cases[] = {
		{"looking through the open doorway", C(500, 100, 0), C(1, 0, 0), 1, nullptr, {1, 2}, {3}, {{1, 0}, {2, 1}}},
		{"portals behind the camera", C(500, 100, 0), C(-1, 0, 0), 1, nullptr, {1}, {2}, {{1, 0}}},
		{"a closed door", C(1500, 100, 0), C(1, 0, 0), 2, nullptr, {2}, {1, 3}, {{2, 0}}},
		{"an open door and a see-through one", C(1500, 100, 0), C(1, 0, 0), 2, [] { bgSetPortalOpenState(1, 1); },
				{2, 3, 4, 5}, {1}, {{2, 0}, {3, 1}, {4, 2}, {5, 3}}},
		{"a portal that puts nothing on standby", C(500, 100, 0), C(1, 0, 0), 1,
				[] { g_BgPortals[1].flags |= PORTALFLAG_NOSTANDBY; }, {1, 2}, {}, {{1, 0}, {2, 1}}},
		{"a camera room outside the table tests every room", C(500, 100, 0), C(1, 0, 0), 9, nullptr, {1, 2, 3, 4, 5},
				{}, {{1, 0}, {2, 0}, {5, 0}}},
	};

	for (Case &c : cases) {
		for (s32 p = 0; p < 4; p++) {
			g_BgPortals[p].flags = (u8)env.world.portals[p].flags;
		}

		if (c.setup) {
			c.setup();
		}

		env.setCamera(c.pos, c.look, c.camroom);
		bgTick();
		EXPECT_EQ(roomsWith(ROOMFLAG_ONSCREEN), c.onscreen) << c.name;
		EXPECT_EQ(roomsWith(ROOMFLAG_STANDBY), c.standby) << c.name;
		EXPECT_EQ(g_BgNumDrawSlots, (s32)c.onscreen.size()) << c.name;

		for (auto [roomnum, order] : c.orders) {
			const drawslot *slot = bgGetRoomDrawSlot(roomnum);
			EXPECT_EQ(slot->roomnum, roomnum) << c.name;
			EXPECT_EQ(slot->draworder, order) << c.name << " room " << roomnum;
		}

		for (s32 r = 0; r < g_Vars.roomcount; r++) {
			EXPECT_EQ(bgRoomIsOnscreen(r), c.onscreen.count(r) ? 1 : 0) << c.name;
			EXPECT_EQ(bgRoomIsStandby(r), c.standby.count(r) ? 1 : 0) << c.name;
		}
	}

	// The doorway's box: the portal 500 units ahead, 200 wide and high, through a 60-degree
	// view of 320 x 240 pixels, widened by 0.5 and truncated.
	for (s32 p = 0; p < 4; p++) {
		g_BgPortals[p].flags = (u8)env.world.portals[p].flags;
	}

	env.setCamera(C(500, 100, 0), C(1, 0, 0), 1);
	bgTick();
	const drawslot *slot = bgGetRoomDrawSlot(2);
	EXPECT_EQ(slot->box.xmin, 117);
	EXPECT_EQ(slot->box.xmax, 202);
	EXPECT_EQ(slot->box.ymin, 77);
	EXPECT_EQ(slot->box.ymax, 162);
	EXPECT_EQ(bgGetRoomDrawSlot(1)->box.xmax, 320) << "the camera room has the view box";
	EXPECT_EQ(bgGetRoomDrawSlot(4), g_BgSpecialDrawSlot) << "not on screen: the whole-view slot";
	EXPECT_EQ(g_BgSpecialDrawSlot->roomnum, -1);
	EXPECT_EQ(g_BgSpecialDrawSlot->draworder, 255);

	// Flag 0x2: the room is seen through the box of the room it is seen from, unprojected.
	g_BgPortals[0].flags |= PORTALFLAG_SKIPBBOX;
	bgTick();
	EXPECT_EQ(bgGetRoomDrawSlot(2)->box.xmin, 0);
	EXPECT_EQ(bgGetRoomDrawSlot(2)->box.xmax, 320);

	// A portal wholly behind the camera projects to nothing.
	env.setCamera(C(500, 100, 0), C(-1, 0, 0), 1);
	bgTick();
	screenbox box = {1, 1, 1, 1};
	EXPECT_EQ(bgGetPortalScreenBbox(0, &box), 0);
	EXPECT_EQ(box.xmin, 0);
	EXPECT_EQ(box.xmax, 0);
	EXPECT_EQ(box.ymax, 0);

	// Straddling the camera plane: clipped, then its edges clamp at 32000.
	env.setCamera(C(1000, 100, 0), C(0, 0.001f, -1), 1);
	bgTick();
	EXPECT_GT(bgGetPortalScreenBbox(0, &box), 0);
	EXPECT_LE(box.ymax, 32000);
	EXPECT_GE(box.ymin, -32000);
}

TEST(BgVisibility, FrameCounterWrapsToOneAndClearsTheCache)
{
	StageWorldEnv env;
	g_BgFrameCount = 0xfffd;
	bgTick();
	EXPECT_EQ(g_BgFrameCount, 0xfffe);
	EXPECT_EQ(g_PortalCameraCache[0].updatedframe2, 0xfffe);
	bgTickCounter();
	EXPECT_EQ(g_BgFrameCount, 1) << "0xffff and 0 are never current";
	EXPECT_EQ(g_PortalCameraCache[0].updatedframe2, 0);
	EXPECT_EQ(g_PortalCameraCache[0].bboxisvalid, -1);
	EXPECT_EQ(bgGetRoomDrawSlot(2), g_BgSpecialDrawSlot) << "the old stamps no longer match";
}

TEST(BgVisibility, SeventyRoomsShareSlotFiftyNine)
{
	StageWorldEnv env(rowOfRooms(69));
	setUpView(env);
	ASSERT_EQ(g_Vars.roomcount, 70);
	bgTick();
	EXPECT_EQ(roomsWith(ROOMFLAG_ONSCREEN).size(), 69u);
	EXPECT_EQ(g_BgNumDrawSlots, 59);
	EXPECT_EQ(g_BgNumAttemptedDrawSlots, 69);
	EXPECT_EQ(g_BgDrawSlots[59].roomnum, 69) << "every further room writes over slot 59";
	EXPECT_EQ(bgGetRoomDrawSlot(60)->roomnum, 69);
	bgTick();
	EXPECT_EQ(g_BgMostAttemptedDrawSlots, 69);
}

TEST(BgResidency, CountersAgeReleaseAndRefillOverManyFrames)
{
	StageWorldEnv env(rowOfRooms(6));
	setUpView(env);
	g_Vars.tickmode = 1;
	var8007fc0c = 0;
	const coord away = C(-1, 0, 0), ahead = C(1, 0, 0);

	// Seen in frame n, never again: 1, 2, ... in the following frames, released at n + 120.
	env.setCamera(env.world.camera.pos, ahead, 1);
	bgTick();
	env.setCamera(env.world.camera.pos, away, 1);

	for (s32 frame = 1; frame <= 125; frame++) {
		bgTick();
		const s32 expect = frame < 120 ? frame : 0;

		if (frame <= 2) {
			// Rooms 1..6 reach the cap together: two are released per frame.
			EXPECT_EQ(bgRoomIsLoaded(3), frame) << frame;
		}

		if (frame == 119) {
			EXPECT_EQ(bgRoomIsLoaded(1), 119);
		}

		if (frame == 120) {
			EXPECT_EQ(bgRoomIsLoaded(1), 0) << "released";
			EXPECT_EQ(bgRoomIsLoaded(2), 0);
			EXPECT_EQ(bgRoomIsLoaded(3), 120) << "the third waits at the cap";
		}

		if (frame == 121) {
			EXPECT_EQ(bgRoomIsLoaded(3), 0);
			EXPECT_EQ(bgRoomIsLoaded(5), 120);
		}

		(void)expect;
	}

	EXPECT_EQ(bgRoomIsLoaded(6), 0);

	// Six rooms come into view, non-resident, in normal play: four become resident, the budget ends at -2.
	env.setCamera(env.world.camera.pos, ahead, 1);
	bgTick();
	s32 resident = 0;

	for (s32 i = 1; i <= 6; i++) {
		resident += bgRoomIsLoaded(i) != 0;
	}

	EXPECT_EQ(resident, 4);
	EXPECT_EQ(var8007fc10, -2);

	// The start-up countdown: 200 rooms a frame for 8 frames after a tick mode other than 1.
	bgUnloadAllRooms();
	g_Vars.tickmode = 0;
	bgTick();
	EXPECT_EQ(var8007fc0c, 8);
	EXPECT_EQ(var8007fc10, 194);
	g_Vars.tickmode = 1;

	// A room seen again while its counter is 100 drops back to 1.
	env.setCamera(env.world.camera.pos, away, 1);

	for (s32 i = 0; i < 100; i++) {
		bgTick();
	}

	EXPECT_EQ(bgRoomIsLoaded(2), 100);
	env.setCamera(env.world.camera.pos, ahead, 1);
	bgTick();
	bgTick();
	EXPECT_EQ(bgRoomIsLoaded(2), 1);

	// Out-of-range numbers are ignored.
	bgLoadRoom(0);
	bgLoadRoom(7);
	EXPECT_EQ(g_Rooms[0].loaded240, 1);
}

TEST(BgResidency, LoadCandidatesBeyondAClosedDoor)
{
	StageWorldEnv env;
	g_Vars.tickmode = 1;
	var8007fc0c = 0;
	bgUnloadAllRooms();
	env.setCamera(C(1500, 100, 0), C(1, 0, 0), 2);
	bgTick();
	// Room 2 became resident; room 1 and room 3 are on standby, and the rooms beyond room 3's
	// closed door (room 2 resident, room 4 not) are candidates.
	EXPECT_EQ(roomsWith(ROOMFLAG_LOADCANDIDATE), (std::set<s32>{1, 3, 4}));
	EXPECT_EQ(g_BgNumRoomLoadCandidates, 3);

	// The candidate step makes the nearest one resident and waits 64 240ths.
	g_BgLoadCandidateTimer240 = 0;
	var8007fc10 = 4;
	env.pl.prop = nullptr;
	bgLoadCandidateStep();
	EXPECT_EQ(g_BgLoadCandidateTimer240, 64);
	EXPECT_EQ(bgRoomIsLoaded(1) + bgRoomIsLoaded(3) + bgRoomIsLoaded(4), 1);

	// X-ray vision keeps a budget of 100: no candidate is made resident.
	env.pl.visionmode = 1;
	bgTick();
	EXPECT_EQ(var8007fc10, 100);
	g_BgLoadCandidateTimer240 = 0;
	const s32 before = bgRoomIsLoaded(1) + bgRoomIsLoaded(3) + bgRoomIsLoaded(4);
	bgLoadCandidateStep();
	EXPECT_EQ(bgRoomIsLoaded(1) + bgRoomIsLoaded(3) + bgRoomIsLoaded(4), before);
	env.pl.visionmode = 0;

	// No candidate flagged: the timer stays at 0 and nothing happens.
	g_BgNumRoomLoadCandidates = 0;
	var8007fc10 = 4;
	bgLoadCandidateStep();
	EXPECT_EQ(g_BgLoadCandidateTimer240, 0);
}

TEST(BgVisibility, MultiplayerBitsPerPlayer)
{
	g_Vars.mplayerisrunning = 1;
	{
		StageWorldEnv env;
		ASSERT_NE(g_MpRoomVisibility, nullptr);
		g_Vars.currentplayernum = 0;
		env.setCamera(C(500, 100, 0), C(1, 0, 0), 1);
		bgTick();
		g_Vars.currentplayernum = 1;
		g_Vars.currentplayerindex = 1;
		env.setCamera(C(4500, 100, 0), C(-1, 0, 0), 5);
		bgTick();
		// Player 0 sees rooms 1 and 2 with room 3 on standby; player 1 sees 5, 4 and (through
		// the glass) 3, with room 2 on standby behind the closed door.
		EXPECT_EQ(g_MpRoomVisibility[1], 0x01);
		EXPECT_EQ(g_MpRoomVisibility[2], 0x21);
		EXPECT_EQ(g_MpRoomVisibility[3], 0x12);
		EXPECT_EQ(g_MpRoomVisibility[4], 0x02);
		EXPECT_EQ(g_MpRoomVisibility[5], 0x02);
		EXPECT_EQ(bgRoomIsOnPlayerScreen(2, 0), 1);
		EXPECT_EQ(bgRoomIsOnPlayerScreen(2, 1), 0);
		EXPECT_EQ(bgRoomIsOnPlayerStandby(3, 0), 1);
		EXPECT_EQ(bgRoomIsOnscreen(5), 1);
		EXPECT_EQ(bgRoomIsStandby(3), 1);
		g_Vars.currentplayernum = 0;
		g_Vars.currentplayerindex = 0;
	}
	g_Vars.mplayerisrunning = 0;
}

} // namespace
