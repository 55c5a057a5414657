// The participant pool: slot records, counts, walks and the network's mask
// of used slots, including a pool that was never created.
#include <gtest/gtest.h>

#include <vector>

#include "bootsvc.h"
#include "game/mplayer.h"

namespace {

// Exercises the participant pool as a fixed set of slots with a count of active ones, creating it
// before each test and freeing it after. Participants are added at a chosen or the first free
// slot, then read back through counts, walks and the active mask. Decoding a mask rebuilds the
// slots from their numbers alone. The last test stands outside the fixture, because it needs the
// pool to be absent.
struct Pool : ::testing::Test {
	void SetUp() override { mpParticipantPoolInit(MP_MAX_PARTICIPANTS); }
	void TearDown() override { mpParticipantPoolFree(); }
};

} // namespace

TEST_F(Pool, MaskOfSlotsZeroOneEightDecodesAsTwoRemotePlayersAndASimulant)
{
	ASSERT_EQ(0, mpAddParticipantAt(0, PARTICIPANT_LOCAL, 1, 0, 0));
	ASSERT_EQ(1, mpAddParticipantAt(1, PARTICIPANT_LOCAL, 2, 0, 1));
	ASSERT_EQ(8, mpAddParticipantAt(8, PARTICIPANT_BOT, 3, -1, 255));
	// Slots 0, 1 and 8 give 1 + 2 + 256 = 0x103.
	EXPECT_EQ(0x103u, mpParticipantsEncodeActiveMask());

	// Bits above 39 are not slots of the match.
	mpParticipantsDecodeActiveMask(0x103ULL | (1ULL << 45));
	// Decoding takes the type from the slot number: 0 and 1 become remote players although they
	// were local, and 8 becomes a simulant. Bit 45 adds nobody.
	EXPECT_EQ(3, mpGetActiveParticipantCount());
	EXPECT_EQ(2, mpGetActiveRemotePlayerCount());
	EXPECT_EQ(0, mpGetActiveLocalPlayerCount());
	EXPECT_EQ(1, mpGetActiveBotCount());
	for (s32 slot : {0, 1}) {
		const MpParticipant *p = mpGetParticipant(slot);
		ASSERT_NE(nullptr, p);
		EXPECT_EQ(PARTICIPANT_REMOTE, p->type);
		// The teams 1 and 2 given above are gone, since the mask carries only which slots are
		// used.
		EXPECT_EQ(0, p->team);
		EXPECT_EQ(0, p->client_id);
		EXPECT_EQ(slot, p->localslot);
	}
	const MpParticipant *bot = mpGetParticipant(8);
	ASSERT_NE(nullptr, bot);
	EXPECT_EQ(PARTICIPANT_BOT, bot->type);
	EXPECT_EQ(-1, bot->client_id);
	EXPECT_EQ(255, bot->localslot);
	EXPECT_EQ(0x103u, mpParticipantsEncodeActiveMask());
}

TEST_F(Pool, AddingAtAnOccupiedSlotReplacesItWithoutCountingAgain)
{
	mpAddParticipantAt(3, PARTICIPANT_LOCAL, 1, 0, 3);
	// Set by hand so that the replacement below has something to clear.
	g_MpParticipants.slots[3].config = mpParticipantConfig(3);
	EXPECT_EQ(1, mpGetActiveParticipantCount());
	EXPECT_EQ(3, mpAddParticipantAt(3, PARTICIPANT_REMOTE, 5, 7, 3));
	EXPECT_EQ(1, mpGetActiveParticipantCount());
	EXPECT_EQ(PARTICIPANT_REMOTE, mpGetParticipant(3)->type);
	EXPECT_EQ(5, mpGetParticipant(3)->team);
	EXPECT_EQ(nullptr, mpGetParticipant(3)->config) << "filling a slot clears its configuration";

	// One below the first slot and one past the last: both are refused with -1.
	EXPECT_EQ(-1, mpAddParticipantAt(-1, PARTICIPANT_LOCAL, 0, 0, 0));
	EXPECT_EQ(-1, mpAddParticipantAt(MP_MAX_PARTICIPANTS, PARTICIPANT_LOCAL, 0, 0, 0));

	mpRemoveParticipant(4); // free: nothing changes
	mpRemoveParticipant(99);
	EXPECT_EQ(1, mpGetActiveParticipantCount());
	mpRemoveParticipant(3);
	EXPECT_EQ(0, mpGetActiveParticipantCount());
	EXPECT_EQ(nullptr, mpGetParticipant(3));
}

TEST_F(Pool, WalksCountsAndClientRemoval)
{
	EXPECT_EQ(0, mpAddParticipant(PARTICIPANT_LOCAL, 0, 0, 0));
	mpAddParticipantAt(2, PARTICIPANT_REMOTE, 0, 4, 2);
	mpAddParticipantAt(5, PARTICIPANT_REMOTE, 0, 4, 5);
	mpAddParticipantAt(10, PARTICIPANT_BOT, 0, -1, 255);
	// Type does not decide the slot here: a simulant may take slot 1, below the remote players.
	EXPECT_EQ(1, mpAddParticipant(PARTICIPANT_BOT, 0, -1, 255)) << "first free slot";

	std::vector<s32> all;
	// Both kinds of walk end with a negative index, not with the capacity.
	for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
		all.push_back(i);
	}
	EXPECT_EQ((std::vector<s32>{0, 1, 2, 5, 10}), all);
	std::vector<s32> bots;
	for (s32 i = mpParticipantFirstOfType(PARTICIPANT_BOT); i >= 0; i = mpParticipantNextOfType(i, PARTICIPANT_BOT)) {
		bots.push_back(i);
	}
	EXPECT_EQ((std::vector<s32>{1, 10}), bots);
	// Slots 0, 2 and 5. The simulants in 1 and 10 are left out.
	EXPECT_EQ(3, mpGetActivePlayerCount());
	EXPECT_EQ(3, mpGetFirstEmptySlot());

	// Client 4 owns slots 2 and 5. Slots 0, 1 and 10 belong to other clients and stay.
	mpRemoveClientParticipants(4);
	EXPECT_EQ(3, mpGetActiveParticipantCount());
	EXPECT_FALSE(mpIsParticipantActive(2));
	EXPECT_FALSE(mpIsParticipantActive(5));

	// The n-th active participant in slot order.
	EXPECT_EQ(mpParticipantConfig(10), mpGetChrConfigBySlotNum(2));
	// The active slots are now 0, 1 and 10, so position 2 is slot 10.
	EXPECT_EQ(10, mpGetChrIndexBySlotNum(2));
	EXPECT_EQ(nullptr, mpGetChrConfigBySlotNum(3));
	// Past the end the index is 0, which is also a valid index. Only the null configuration above
	// tells the two apart.
	EXPECT_EQ(0, mpGetChrIndexBySlotNum(3));
	EXPECT_EQ(&g_PlayerConfigsArray[7].base, mpParticipantConfig(7));
	// Slots below 8 use the player configurations, and slot 8 is the first simulant, so simulant i
	// sits at slot 8 + i.
	EXPECT_EQ(&g_BotConfigsArray[0].base, mpParticipantConfig(8));
	EXPECT_EQ(nullptr, mpParticipantConfig(40));

	mpClearAllParticipants();
	EXPECT_EQ(-1, mpParticipantFirst());
	EXPECT_EQ(0, mpGetActiveParticipantCount());
}

TEST_F(Pool, ShrinkingBelowAUsedSlotDropsItFromTheCount)
{
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	mpAddParticipantAt(30, PARTICIPANT_BOT, 0, -1, 255);
	// Size 0 is refused and leaves both participants in place.
	EXPECT_EQ(0, mpParticipantPoolResize(0));
	EXPECT_EQ(2, mpGetActiveParticipantCount());
	// Slot 30 no longer exists at 20 slots, so the count has to fall with it or it would stay at
	// 2.
	EXPECT_EQ(1, mpParticipantPoolResize(20));
	EXPECT_EQ(1, mpGetActiveParticipantCount());
	EXPECT_EQ(1, mpParticipantPoolResize(64));
	EXPECT_FALSE(mpIsParticipantActive(30)) << "grown slots start free";
	EXPECT_EQ(0x2u, mpParticipantsEncodeActiveMask());
}

TEST(PoolMissing, EveryQueryAnswersNone)
{
	// Makes sure that no pool exists, whichever test ran before.
	mpParticipantPoolFree();
	EXPECT_EQ(-1, mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0));
	EXPECT_EQ(-1, mpAddParticipant(PARTICIPANT_LOCAL, 0, 0, 0));
	// These three return nothing to check: the test only needs them to come back without a pool.
	mpRemoveParticipant(0);
	mpRemoveClientParticipants(0);
	mpClearAllParticipants();
	EXPECT_EQ(0, mpIsParticipantActive(0));
	EXPECT_EQ(nullptr, mpGetParticipant(0));
	EXPECT_EQ(0, mpGetActiveParticipantCount());
	EXPECT_EQ(0, mpGetActiveBotCount());
	EXPECT_EQ(0, mpGetActivePlayerCount());
	EXPECT_EQ(-1, mpGetFirstEmptySlot());
	EXPECT_EQ(-1, mpParticipantFirst());
	EXPECT_EQ(-1, mpParticipantNext(0));
	EXPECT_EQ(-1, mpParticipantFirstOfType(PARTICIPANT_BOT));
	EXPECT_EQ(0u, mpParticipantsEncodeActiveMask());
	EXPECT_EQ(nullptr, mpGetChrConfigBySlotNum(0));

	mpParticipantPoolInit(0);
	EXPECT_EQ(32, g_MpParticipants.capacity) << "no size asked: 32 slots";
	mpParticipantPoolFree();
}
