// Match music: the playlist draws with one, none and several enabled tracks,
// the selected track and the last-track rule, and the menus' track accessors.
#include <gtest/gtest.h>

#include "game/bossfile.h"
#include "game/mplayer.h"
#include "lib/rng.h"

namespace {

struct Tracks : ::testing::Test {
	void SetUp() override
	{
		g_BossFile = {};
		g_MpLockInfo.unk04 = -1;
		rngSetSeed(3);
	}
};

} // namespace

TEST_F(Tracks, SevenBaseTracksAreAlwaysUnlocked)
{
	EXPECT_EQ(7, mpGetNumUnlockedTracks());
	EXPECT_EQ(6, mpGetTrackNumAtSlotIndex(6));
	EXPECT_EQ(MP_NUM_TRACKS, mpGetTrackNumAtSlotIndex(7));
	EXPECT_FALSE(mpIsTrackUnlocked(7)) << "solo stage 0 has no best time";
	EXPECT_TRUE(mpIsTrackUnlocked(0));
}

TEST_F(Tracks, OneEnabledTrackRepeatsNoneEnabledNeverTwiceInARow)
{
	g_BossFile.usingmultipletunes = 1;
	mpSetMultiTrackSlotEnabled(4, 1);
	mpSetMultiTrackSlotEnabled(9, 1); // locked: not in the playlist
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(63, mpChooseTrack());
		EXPECT_EQ(4, g_MpLockInfo.unk04);
	}
	mpSetMultiTrackSlotEnabled(4, 0);
	EXPECT_FALSE(mpIsMultiTrackSlotEnabled(4));
	s32 last = -1;
	for (s32 i = 0; i < 50; i++) {
		mpChooseTrack();
		EXPECT_NE(last, g_MpLockInfo.unk04);
		EXPECT_LT(g_MpLockInfo.unk04, 7);
		last = g_MpLockInfo.unk04;
	}
}

TEST_F(Tracks, SingleModePlaysTheSelectedTrackOrDrawsAnother)
{
	g_BossFile.tracknum = 5;
	EXPECT_EQ(64, mpChooseTrack());
	EXPECT_EQ(64, mpChooseTrack()) << "a selected track repeats";
	g_BossFile.tracknum = -1;
	for (s32 i = 0; i < 20; i++) {
		const s32 before = g_MpLockInfo.unk04;
		mpChooseTrack();
		EXPECT_NE(before, g_MpLockInfo.unk04);
	}
	// The same seed gives the same sequence.
	rngSetSeed(11);
	g_MpLockInfo.unk04 = -1;
	const s32 a = mpChooseTrack();
	const s32 b = mpChooseTrack();
	rngSetSeed(11);
	g_MpLockInfo.unk04 = -1;
	EXPECT_EQ(a, mpChooseTrack());
	EXPECT_EQ(b, mpChooseTrack());
}

TEST_F(Tracks, MenuPositionsAndTheTrackSlotToggleOrSelect)
{
	EXPECT_EQ(4, mpGetTrackSlotIndex(4));
	EXPECT_EQ(7, mpGetTrackSlotIndex(20)) << "locked tracks take no position";
	EXPECT_EQ(63, mpGetTrackMusicNum(4));
	EXPECT_EQ(-1, mpGetTrackMusicNum(7));
	EXPECT_STREQ("", mpGetTrackName(7));

	mpSetTrackSlotEnabled(2);
	EXPECT_EQ(2, mpGetCurrentTrackSlotNum()) << "single mode selects the track";
	mpSetTrackToRandom();
	EXPECT_GT(0, mpGetCurrentTrackSlotNum());

	mpSetUsingMultipleTunes(1);
	EXPECT_EQ(1, mpGetUsingMultipleTunes());
	mpSetTrackSlotEnabled(2);
	EXPECT_EQ(1, mpIsMultiTrackSlotEnabled(2));
	mpSetTrackSlotEnabled(2);
	EXPECT_EQ(0, mpIsMultiTrackSlotEnabled(2)) << "multi-tune mode toggles the playlist bit";
	mpEnableAllMultiTracks();
	EXPECT_EQ(1, mpIsMultiTrackSlotEnabled(47));
	mpDisableAllMultiTracks();
	EXPECT_EQ(0, mpIsMultiTrackSlotEnabled(0));
}
