// Lookups between the match's characters and its participant slots, and
// the simulant slots the stage setup asks about.
#include <gtest/gtest.h>

#include "bootsvc.h"
#include "game/chr.h"
#include "game/mplayer.h"

namespace {

// Three characters whose config pointers lead to scattered player and simulant slots, so that a
// character's index never equals its slot. No participant is added to the pool: the mapping tests
// rest on the pointer arrays alone.
struct Lookups : ::testing::Test {
	chrdata chrs[3] = {};
	void SetUp() override
	{
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		// Match chrs: player 2, player 5, simulant 3 (participant 11).
		const mpchrconfig *cfgs[3] = {&g_PlayerConfigsArray[2].base, &g_PlayerConfigsArray[5].base,
			&g_BotConfigsArray[3].base};
		for (s32 i = 0; i < 3; i++) {
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = (mpchrconfig *)cfgs[i];
		}
		g_MpNumChrs = 3;
	}
	void TearDown() override
	{
		// The global arrays point into this fixture's chrs, so they are cleared before it goes
		// away.
		mpClearRuntimeChrState();
		mpParticipantPoolFree();
	}
};

} // namespace

TEST_F(Lookups, ChrIndexesAndParticipantSlotsMapBothWays)
{
	struct Case {
		s32 chrindex, slot;
	};
	for (const Case c : {Case{0, 2}, Case{1, 5}, Case{2, 11}}) {
		EXPECT_EQ(c.slot, mpChrIndexToParticipantSlot(c.chrindex));
		EXPECT_EQ(c.chrindex, mpParticipantSlotToChrIndex(c.slot));
		EXPECT_EQ(c.chrindex, mpPlayerGetIndex(&chrs[c.chrindex]));
		EXPECT_EQ(&chrs[c.chrindex], mpGetChrFromPlayerIndex(c.chrindex));
	}
	chrdata stranger = {};
	EXPECT_EQ(-1, mpPlayerGetIndex(&stranger));
	EXPECT_EQ(-1, mpPlayerGetIndex(nullptr));
	// Index 3 is one past the last of the three characters.
	EXPECT_EQ(nullptr, mpGetChrFromPlayerIndex(3));
	EXPECT_EQ(-1, mpChrIndexToParticipantSlot(3));
	EXPECT_EQ(-1, mpParticipantSlotToChrIndex(0)) << "player 0 has no character in this match";
	EXPECT_EQ(-1, mpParticipantSlotToChrIndex(40));
}

TEST_F(Lookups, SimulantSlotsAreEnabledWhileRoomIsLeft)
{
	EXPECT_FALSE(mpHasSimulants());
	// Nothing has been added yet; an empty slot is enabled because there is room.
	EXPECT_TRUE(mpIsSimSlotEnabled(0));
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, -1, 255);
	}
	EXPECT_TRUE(mpHasSimulants());
	EXPECT_FALSE(mpHasUnusedBotSlots());
	EXPECT_TRUE(mpIsSimSlotEnabled(31)) << "an active simulant stays enabled";
	// Slot 4 is empty again, and the free place enables it.
	mpRemoveParticipant(MP_MAX_PLAYERS + 4);
	EXPECT_TRUE(mpHasUnusedBotSlots());
	EXPECT_TRUE(mpIsSimSlotEnabled(4));
	// Slots run from 0 to 31, so 32 is refused even though a place is free.
	EXPECT_FALSE(mpIsSimSlotEnabled(32));
}
