// Match music: the playlist draws with one, none and several enabled tracks,
// the selected track and the last-track rule, and the menus' track accessors.
#include <gtest/gtest.h>

#include <string.h>

#include "assetcatalog_svc.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/mplayer.h"
#include "lib/rng.h"

/* The music's life, which the audio library owns in the game. */
extern "C" {
s32 g_MusicLife60;
}

namespace {

struct Tracks : ::testing::Test {
	void SetUp() override
	{
		memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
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

TEST_F(Tracks, ASoloStagesBestTimeOnAnyDifficultyUnlocksItsTracks)
{
	struct Case {
		s32 stage, difficulty;
		s32 unlocked; // the seven base tracks and the stage's own
	};
	for (const Case c : {Case{3, 0, 7 + 2}, Case{3, 2, 7 + 2}, Case{0, 1, 7 + 2}, Case{16, 0, 7 + 4}, Case{17, 0, 7}}) {
		SCOPED_TRACE(c.stage);
		memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
		g_GameFile.besttimes[c.stage][c.difficulty] = 95;
		EXPECT_EQ(c.unlocked, mpGetNumUnlockedTracks());
	}
	memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
	g_GameFile.besttimes[3][1] = 1;
	EXPECT_TRUE(mpIsTrackUnlocked(13));
	EXPECT_TRUE(mpIsTrackUnlocked(14));
	EXPECT_FALSE(mpIsTrackUnlocked(15)) << "stage 4 not finished";
	EXPECT_EQ(13, mpGetTrackNumAtSlotIndex(7)) << "the first unlocked stage track follows the seven base ones";
}

TEST_F(Tracks, TheChosenTrackSetsTheMusicLifeToItsDuration)
{
	struct Case {
		s32 tracknum, life60;
	};
	for (const Case c : {Case{0, 160 * 60}, Case{4, 200 * 60}, Case{6, 120 * 60}}) {
		g_BossFile.tracknum = (s8)c.tracknum;
		g_MusicLife60 = 0;
		EXPECT_EQ(g_MpTracks[c.tracknum].musicnum, mpChooseTrack());
		EXPECT_EQ(c.life60, g_MusicLife60);
	}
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
