// Match music: the playlist draws with one, none and several enabled tracks,
// the selected track and the last-track rule, and the menus' track accessors.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "audio.h"
#include "log_fixture.h"
#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/mplayer.h"
#include "lib/rng.h"

/* The music's life, which the audio library owns in the game; the mod music player and the mods' sequence slots
 * answer as the recorder below says. */
namespace modmusic {
std::string played;
s32 stops = 0;
// Slot answered for mod:sequence_song, the one id the recorder knows; -1 means that it has none.
s32 seqSlot = -1;
} // namespace modmusic

extern "C" {
s32 g_MusicLife60;

s32 modMusicPlay(const char *path)
{
	modmusic::played = path ? path : "";
	return 1;
}

void modMusicStop(void)
{
	modmusic::stops++;
}

s32 modSequenceVirtualTrackForCatalogId(const char *id)
{
	return id && strcmp(id, "mod:sequence_song") == 0 ? modmusic::seqSlot : -1;
}
}

namespace {

// Without best times only the seven base tracks are unlocked, and unk04 at -1 means no last track,
// so the first draw excludes none. The fixed seed makes the draws repeatable. The catalog, the mod
// playlist and the mod track id are not reset here.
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
	// Stages 0 and 3 own two tracks each, stage 16 four and stage 17 none. Which difficulty holds
	// the time makes no difference.
	for (const Case c : {Case{3, 0, 7 + 2}, Case{3, 2, 7 + 2}, Case{0, 1, 7 + 2}, Case{16, 0, 7 + 4}, Case{17, 0, 7}}) {
		SCOPED_TRACE(c.stage);
		memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
		g_GameFile.besttimes[c.stage][c.difficulty] = 95;
		EXPECT_EQ(c.unlocked, mpGetNumUnlockedTracks());
	}
	memset(g_GameFile.besttimes, 0, sizeof(g_GameFile.besttimes));
	// Even a time of 1 counts as finished. Stage 3 owns tracks 13 and 14, which take slots 7 and 8
	// because the locked tracks 7 to 12 take none.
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
	// The life counts sixtieths of a second: track 0 lasts 160 seconds, so 160 * 60 = 9600.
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
	// With a single playable entry the rule against repeats has to give way, or no track would be
	// left to play. Music number 63 belongs to track 4.
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(63, mpChooseTrack());
		EXPECT_EQ(4, g_MpLockInfo.unk04);
	}
	// An empty playlist falls back to the unlocked tracks, here 0 to 6, and then the previous
	// track is left out of the draw.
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
	// A negative track number asks for a random draw, which leaves out the track held in unk04.
	g_BossFile.tracknum = -1;
	for (s32 i = 0; i < 20; i++) {
		const s32 before = g_MpLockInfo.unk04;
		mpChooseTrack();
		EXPECT_NE(before, g_MpLockInfo.unk04);
	}
	// The same seed gives the same sequence.
	rngSetSeed(11);
	// The draw depends on the last track as well as on the seed, so both must be restored for the
	// sequence to repeat.
	g_MpLockInfo.unk04 = -1;
	const s32 a = mpChooseTrack();
	const s32 b = mpChooseTrack();
	rngSetSeed(11);
	g_MpLockInfo.unk04 = -1;
	EXPECT_EQ(a, mpChooseTrack());
	EXPECT_EQ(b, mpChooseTrack());
}

TEST_F(Tracks, AModTrackComesFirstFromThePlaylistElseTheConfiguredId)
{
	assetCatalogInit();
	asset_entry *file = assetCatalogRegister("mod:file_song", ASSET_AUDIO);
	strcpy(file->ext.audio.file_path, "song.ogg");
	strcpy(file->dirpath, "mods/soundtrack");
	asset_entry *bundled = assetCatalogRegister("base:bundled_song", ASSET_AUDIO);
	bundled->bundled = 1;
	bundled->ext.audio.sound_id = 58;
	// The duration is cut to whole seconds: 90500 ms becomes 90 s, and 90 * 60 = 5400.
	bundled->ext.audio.duration_ms = 90500;
	bundled->mp_index = 0;
	asset_entry *brief = assetCatalogRegister("base:brief_song", ASSET_AUDIO);
	brief->bundled = 1;
	brief->ext.audio.sound_id = 13;
	brief->mp_index = 6;
	assetCatalogRegister("mod:sequence_song", ASSET_AUDIO)->ext.audio.category = 1;
	modmusic::seqSlot = 1210;
	g_BossFile.tracknum = 4; // the match's own choice: music number 63

	struct Case {
		const char *what;
		const char *playlist; // one entry, or none
		const char *trackid;
		// A file returns -2 instead of a music number and leaves the life at 0 and the last track
		// at -1. A sequence returns its own number, stops the mod stream once and records its
		// mp_index, or the slot number for a private slot; without a duration its life is 120.
		s32 result, life60, last, stops;
		const char *played;
	} cases[] = {
		{"nothing configured", nullptr, nullptr, 63, 200 * 60, 4, 0, ""},
		{"a file plays on the mod music stream", nullptr, "mod:file_song", -2, 0, -1, 0, "mods/soundtrack/song.ogg"},
		{"a bundled sequence with its duration", "base:bundled_song", nullptr, 58, 90 * 60, 0, 1, ""},
		{"a bundled sequence without one", "base:brief_song", nullptr, 13, 120, 6, 1, ""},
		{"a mod's private sequence slot", nullptr, "mod:sequence_song", 1210, 120, 1210, 1, ""},
		{"the playlist before the configured id", "base:bundled_song", "mod:file_song", 58, 90 * 60, 0, 1, ""},
		{"an id the catalog does not know", nullptr, "mod:missing_song", 63, 200 * 60, 4, 0, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		audioClearModPlaylist();
		audioSetModTrackId(c.trackid);
		if (c.playlist) {
			ASSERT_EQ(0, audioAddModPlaylistEntry(c.playlist));
		}
		modmusic::played.clear();
		modmusic::stops = 0;
		g_MusicLife60 = 0;
		g_MpLockInfo.unk04 = -1;
		LogMark mark;
		EXPECT_EQ(c.result, mpChooseTrack());
		EXPECT_EQ(c.life60, g_MusicLife60);
		EXPECT_EQ(c.last, g_MpLockInfo.unk04);
		EXPECT_EQ(c.stops, modmusic::stops);
		// The recorded path may carry a prefix, so the expected one only has to occur in it. An
		// empty expectation is found in any string, hence the separate check for emptiness below.
		EXPECT_NE(std::string::npos, modmusic::played.find(c.played)) << modmusic::played;
		EXPECT_EQ(c.played[0] == '\0', modmusic::played.empty());
		EXPECT_EQ(c.result == 1210 ? 1u : 0u, mark.count("CATALOG: music 'mod:sequence_song' -> private sequence slot 1210"));
	}
	// The playlist and the configured id win over the match's own track, so leaving them set would
	// change what later tests draw.
	audioClearModPlaylist();
	audioSetModTrackId(nullptr);
	modmusic::seqSlot = -1;
	assetCatalogInit();
}

TEST_F(Tracks, MenuPositionsAndTheTrackSlotToggleOrSelect)
{
	EXPECT_EQ(4, mpGetTrackSlotIndex(4));
	EXPECT_EQ(7, mpGetTrackSlotIndex(20)) << "locked tracks take no position";
	EXPECT_EQ(63, mpGetTrackMusicNum(4));
	// Position 7 is one past the last unlocked track, so it has no music number and an empty name.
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
	// Enabling all sets the bits of locked tracks too: track 47 is locked here.
	EXPECT_EQ(1, mpIsMultiTrackSlotEnabled(47));
	mpDisableAllMultiTracks();
	EXPECT_EQ(0, mpIsMultiTrackSlotEnabled(0));
}
