/*
 * Room matrices and acoustics: slot sharing, base rooms, ageing, scale
 * rebuilds, the rooms placed by position alone, and the acoustic records.
 */
#include "game/room.h"

#include <string.h>

#include <gtest/gtest.h>

#include <vector>

#include "game/stagetable.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "prop_harness.h"

using qvtest::PropHarness;

namespace {

struct RoomStage {
	explicit RoomStage(s32 numplayers = 2, s32 numrooms = 20) : h(numrooms, 200)
	{
		// The players must exist before roomsReset, which sizes the slot table by their number and
		// clears their offsets.
		h.setPlayers(numplayers);
		bgrooms.assign((size_t)numrooms, bgroom());
		for (s32 r = 0; r < numrooms; r++) {
			// Room r stands at (100r, 10, -50r), so room 6 is at (600, 10, -300). The placement
			// checks below rely on these numbers.
			bgrooms[(size_t)r].pos = {{{r * 100.0f, 10.0f, -r * 50.0f}}};
		}
		g_BgRooms = bgrooms.data();
		var8005ef10[0] = 65536.0f;
		roomsReset();
	}
	~RoomStage() { g_BgRooms = nullptr; }

	/* The slot a command loads. */
	static s32 slotOf(const Gfx &g)
	{
		// The second word of the command is the matrix's address, and its distance from the start
		// of the matrix array is the slot number.
		EXPECT_EQ(g.words.w0, 0x01020040u);
		return (s32)((Mtx *)g.words.w1 - g_RoomMtxMatrices);
	}

	// Makes a player current and sets both the base room and the draw-world offset that goes with
	// it. The player comes first because the offset is written through currentplayer.
	static void view(s32 playernum, s32 baseroom)
	{
		setCurrentPlayerNum(playernum);
		roomSetLastForOffset(baseroom);
		g_Vars.currentplayer->globaldrawworldoffset = *roomGetPosPtr(baseroom);
	}

	PropHarness h;
	std::vector<bgroom> bgrooms;
};

} // namespace

TEST(RoomMtx, SlotCountGrowsWithPlayersAndResetClearsOffsets)
{
	for (auto [players, slots] : {std::pair{1, 120}, {2, 120}, {3, 200}, {4, 200}}) {
		RoomStage s(players);
		EXPECT_EQ(g_RoomMtxNumSlots, slots);
		for (s32 i = 0; i < players; i++) {
			EXPECT_EQ(s.h.players[(size_t)i]->lastroomforoffset, -1);
		}
		EXPECT_EQ(g_Rooms[3].roommtxindex, -1);
	}
}

TEST(RoomMtx, TwoDrawsShareASlotAndAnotherBaseRoomTakesASecond)
{
	RoomStage s;
	Gfx gdl[4];
	s.view(0, 1);
	roomApplyMtx(&gdl[0], 5);
	roomApplyMtx(&gdl[1], 5);
	const s32 first = RoomStage::slotOf(gdl[0]);
	EXPECT_EQ(RoomStage::slotOf(gdl[1]), first);
	const Mtx before = g_RoomMtxMatrices[first];

	s.view(1, 7);
	roomApplyMtx(&gdl[2], 5);
	const s32 second = RoomStage::slotOf(gdl[2]);
	EXPECT_NE(second, first);
	// Display list commands already written still point at the first slot, so its matrix must stay
	// byte for byte the same when the second player draws.
	EXPECT_EQ(memcmp(&g_RoomMtxMatrices[first], &before, sizeof(Mtx)), 0);
	EXPECT_EQ(g_RoomMtxBaseRooms[first], 1) << "the old slot stays in use until the tick retires it";
	EXPECT_EQ(g_Rooms[5].roommtxindex, second);
	EXPECT_EQ(g_RoomMtxLinkedRooms[first], -1);
}

TEST(RoomMtx, SlotsAgeOutAtTheSecondTickWithoutUse)
{
	RoomStage s(1);
	Gfx g;
	s.view(0, 1);
	roomApplyMtx(&g, 4); // frame N
	const s32 slot = RoomStage::slotOf(g);
	roomsTick(); // N + 1
	EXPECT_EQ(g_RoomMtxAges[slot], 1);
	EXPECT_EQ(g_RoomMtxBaseRooms[slot], 1);
	EXPECT_EQ(g_Rooms[4].roommtxindex, slot);
	roomsTick(); // N + 2
	EXPECT_EQ(g_RoomMtxBaseRooms[slot], -1);
	EXPECT_EQ(g_RoomMtxAges[slot], 2);
	EXPECT_EQ(g_Rooms[4].roommtxindex, -1);
	// Slot 0 is handed out again, which shows that the retired slot is free for a new room.
	EXPECT_EQ(roomAllocateMtx(), 0);
}

TEST(RoomMtx, ScaleChangeRebuildsAndFixedRoomsIgnoreTheOffset)
{
	RoomStage s(1);
	Gfx g;
	s.view(0, 2);
	roomApplyMtx(&g, 6);
	const s32 slot = RoomStage::slotOf(g);
	// The stored matrix was built at another scale, so the next draw must not reuse it and takes a
	// different slot.
	var8005ef10[0] = 32768.0f;
	roomApplyMtx(&g, 6);
	EXPECT_NE(RoomStage::slotOf(g), slot);
	// The scale goes back before the placement checks, which expect 1.0 on the diagonal.
	var8005ef10[0] = 65536.0f;

	// Placement: the room's position less the draw-world offset, except room 15 on the first row's stage.
	Mtxf m;
	// Room 6 at x = 600 less 1000 gives -400, and z = -300 less 1000 gives -1300.
	g_Vars.currentplayer->globaldrawworldoffset = {{{1000, 1000, 1000}}};
	roomPopulateMtx(&m, 6);
	EXPECT_FLOAT_EQ(m.m[3][0], 600 - 1000);
	EXPECT_FLOAT_EQ(m.m[3][2], -300 - 1000);
	EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);

	if (!g_Stages) {
		stageTableInit();
	}
	ASSERT_NE(stageGetEntry(0), nullptr);
	ASSERT_EQ(stageGetEntry(0)->id, 0x09);
	// Both the stage and the room number have to match: room 15 ignores the offset here, while
	// room 14 on this stage and room 15 on stage 0x26 are still shifted.
	g_Vars.stagenum = 0x09;
	roomPopulateMtx(&m, 15);
	EXPECT_FLOAT_EQ(m.m[3][0], 1500);
	EXPECT_FLOAT_EQ(m.m[3][1], 10);
	roomPopulateMtx(&m, 14);
	EXPECT_FLOAT_EQ(m.m[3][0], 1400 - 1000);
	g_Vars.stagenum = 0x26;
	roomPopulateMtx(&m, 15);
	EXPECT_FLOAT_EQ(m.m[3][0], 1500 - 1000);
}

TEST(RoomMtx, OverflowTakesSlotZeroAndUnlinksItsRoom)
{
	RoomStage s(1, 130);
	s.view(0, 1);
	Gfx g;
	// One player has 120 slots, and no tick runs to free any, so rooms 1 to 120 fill slots 0 to
	// 119 in order. The next room finds none left.
	for (s32 r = 1; r <= g_RoomMtxNumSlots; r++) {
		roomApplyMtx(&g, r);
		ASSERT_EQ(RoomStage::slotOf(g), r - 1);
	}
	roomApplyMtx(&g, 125);
	EXPECT_EQ(RoomStage::slotOf(g), 0);
	EXPECT_EQ(g_RoomMtxLinkedRooms[0], 125);
	EXPECT_EQ(g_Rooms[1].roommtxindex, -1) << "the room that lost slot 0 rebuilds on its next touch";
	EXPECT_EQ(g_Rooms[2].roommtxindex, 1);
}

TEST(RoomAcoustics, VolumeAndSurfaceFromTheBoundingBox)
{
	RoomStage s(1);
	struct Case {
		f32 min[3], max[3];
		f32 volume, surface;
	};
	// Volume multiplies the sides in hundreds of units, surface uses plain units: the first box
	// gives 6 and 220000. A side that is zero or negative is left out of the volume, and the
	// surface becomes a fixed 20000000.
	const Case cases[] = {
		{{0, 0, 0}, {100, 200, 300}, 1 * 2 * 3, 2 * (100 * 200 + 100 * 300 + 200 * 300)},
		{{0, 5, 0}, {100, 5, 300}, 1 * 3, 20000000},  // flat on y
		{{0, 0, 0}, {-10, 50, 50}, 0.5f * 0.5f, 20000000},
	};
	for (size_t i = 0; i < 3; i++) {
		memcpy(g_Rooms[i + 1].bbmin, cases[i].min, sizeof(cases[i].min));
		memcpy(g_Rooms[i + 1].bbmax, cases[i].max, sizeof(cases[i].max));
	}
	// The records are computed from the boxes during this call, so the boxes have to be filled in
	// first.
	acousticReset();
	ASSERT_NE(g_RoomAcousticData, nullptr);
	for (size_t i = 0; i < 3; i++) {
		EXPECT_FLOAT_EQ(g_RoomAcousticData[i + 1].roomvolume, cases[i].volume);
		EXPECT_FLOAT_EQ(g_RoomAcousticData[i + 1].surfacearea, cases[i].surface);
		EXPECT_EQ(g_RoomAcousticData[i + 1].unk04, 0.0f);
	}
	EXPECT_EQ(var8009dd78[9].unk00, -1);
}
