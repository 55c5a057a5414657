// The mod playlist and the network music synchronisation, against the
// tests' mod music player (position clock, rate, seek) and a recorder of
// music-advance sends; tracks are catalog entries registered here.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "audio.h"
#include "modsequence.h"
#include "audio_fakes.h"
#include "lib/music.h"
#include "audiosink.h"
#include "framesvc.h"
#include "fs.h"
#include "log_fixture.h"

namespace {

class Playlist : public ::testing::Test {
protected:
	void SetUp() override
	{
		audioClearModPlaylist();
		audioSetModShuffle(0);
		audioMusicSyncReset();
		g_ModMusicFake.reset();
		audioSetSink(audioSinkVirtual());
		audioVirtualSinkReset();
		assetCatalogClear();
		assetCatalogInit();
	}
	void TearDown() override
	{
		audioClearModPlaylist();
		audioSetModShuffle(1);
		audioMusicSyncReset();
		g_NetMode = 0;
		audioSetSink(nullptr);
	}
	static void advanceMs(u64 ms) { audioVirtualSinkAdvanceUs(ms * 1000); }
};

TEST_F(Playlist, HoldsSixteenEntriesWithoutDuplicates)
{
	for (s32 i = 0; i < 16; i++) {
		ASSERT_EQ(i, audioAddModPlaylistEntry(("mod:track" + std::to_string(i)).c_str()));
	}
	EXPECT_EQ(-1, audioAddModPlaylistEntry("mod:track16"));
	EXPECT_EQ(5, audioAddModPlaylistEntry("mod:track5"));
	EXPECT_EQ(16, audioGetModPlaylistCount());
	EXPECT_EQ(-1, audioAddModPlaylistEntry(""));
	EXPECT_EQ(-1, audioAddModPlaylistEntry(nullptr));
	EXPECT_STREQ("", audioGetModPlaylistEntry(16));
	EXPECT_STREQ("", audioGetModPlaylistEntry(-1));
	EXPECT_STREQ("mod:track0", audioGetModTrackId());
	EXPECT_EQ(0, audioRemoveModPlaylistEntry("mod:track3"));
	EXPECT_EQ(-1, audioRemoveModPlaylistEntry("mod:track3"));
	EXPECT_STREQ("mod:track4", audioGetModPlaylistEntry(3));
	EXPECT_FALSE(audioIsInModPlaylist("mod:track3"));
	EXPECT_TRUE(audioIsInModPlaylist("mod:track4"));
}

TEST_F(Playlist, StringStaysWithinItsBufferAndReadsBack)
{
	// Sixteen ids of 63 characters make more than 1040 bytes joined.
	for (s32 i = 0; i < 16; i++) {
		std::string id(63, (char)('a' + i));
		ASSERT_EQ(i, audioAddModPlaylistEntry(id.c_str()));
	}
	size_t len = strnlen(g_AudioModPlaylistStr, sizeof(g_AudioModPlaylistStr));
	EXPECT_LT(len, sizeof(g_AudioModPlaylistStr));
	EXPECT_EQ(std::string(63, 'a') + ";" + std::string(63, 'b'), std::string(g_AudioModPlaylistStr, 127));
	// Read back: whole entries only, and parts too long or empty are skipped.
	snprintf(g_AudioModPlaylistStr, sizeof(g_AudioModPlaylistStr), "one;;%s;two;", std::string(64, 'x').c_str());
	audioPlaylistDeserialise();
	ASSERT_EQ(2, audioGetModPlaylistCount());
	EXPECT_STREQ("one", audioGetModPlaylistEntry(0));
	EXPECT_STREQ("two", audioGetModPlaylistEntry(1));
	EXPECT_STREQ("one", g_AudioModTrackId);
}

TEST_F(Playlist, PicksInOrderAndRemovingTheLastAtTheIndexResetsIt)
{
	for (const char *id : { "a", "b", "c" }) {
		audioAddModPlaylistEntry(id);
	}
	std::string picks;
	for (s32 i = 0; i < 4; i++) {
		picks += audioPickNextPlaylistTrack();
	}
	EXPECT_EQ("abca", picks);
	EXPECT_STREQ("a", g_AudioModTrackId);
	audioPickNextPlaylistTrack(); // b; the index is now 2, the last entry
	audioRemoveModPlaylistEntry("c");
	EXPECT_EQ(0, g_AudioModPlaylistSeqIdx);
	audioSetModShuffle(1);
	for (s32 i = 0; i < 20; i++) {
		std::string p = audioPickNextPlaylistTrack();
		EXPECT_TRUE(p == "a" || p == "b") << p;
	}
	audioClearModPlaylist();
	EXPECT_STREQ("", audioPickNextPlaylistTrack());
}

TEST_F(Playlist, ServerAdvancesWhenTheTrackEndsAndAnnouncesEveryTwoSeconds)
{
	assetCatalogRegisterAudio("mod:one", 0, "one", 1, 0, "music/one.ogg");
	assetCatalogRegisterAudio("mod:two", 0, "two", 1, 0, "music/two.ogg");
	assetCatalogRegisterAudio("mod:evil", 0, "evil", 1, 0, "../../etc/passwd");
	audioAddModPlaylistEntry("mod:one");
	audioAddModPlaylistEntry("mod:two");
	audioAddModPlaylistEntry("mod:evil");
	g_NetMode = 1;
	g_LocalRoomId = 255;
	g_ModMusicFake.playing = true;
	audioNetworkMusicTick(); // playing, nothing recorded yet: nothing sent
	EXPECT_TRUE(g_ModMusicFake.sends.empty());
	g_ModMusicFake.playing = false;
	LogMark mark;
	audioNetworkMusicTick();
	ASSERT_EQ(1u, g_ModMusicFake.sends.size());
	EXPECT_EQ("mod:one", g_ModMusicFake.sends[0].id);
	EXPECT_EQ(0u, g_ModMusicFake.sends[0].offset);
	EXPECT_EQ(255, g_ModMusicFake.sends[0].room);
	ASSERT_EQ(1u, g_ModMusicFake.played.size());
	EXPECT_NE(std::string::npos, g_ModMusicFake.played[0].find("music/one.ogg"));
	EXPECT_EQ(1u, mark.count("AUDIO: playlist auto-advance -> 'mod:one'"));
	advanceMs(1999);
	audioNetworkMusicTick();
	EXPECT_EQ(1u, g_ModMusicFake.sends.size());
	advanceMs(1);
	audioNetworkMusicTick();
	ASSERT_EQ(2u, g_ModMusicFake.sends.size());
	EXPECT_EQ(2000u, g_ModMusicFake.sends[1].offset);
	advanceMs(2000);
	audioNetworkMusicTick();
	ASSERT_EQ(3u, g_ModMusicFake.sends.size());
	EXPECT_EQ(4000u, g_ModMusicFake.sends[2].offset);
	// Two more ends: the second track, then one whose file name escapes
	// its folder, which is announced but never opened.
	for (const char *want : { "mod:two", "mod:evil" }) {
		g_ModMusicFake.playing = true;
		audioNetworkMusicTick();
		g_ModMusicFake.playing = false;
		audioNetworkMusicTick();
		EXPECT_EQ(want, g_ModMusicFake.sends.back().id);
		EXPECT_EQ(0u, g_ModMusicFake.sends.back().offset);
	}
	EXPECT_EQ(2u, g_ModMusicFake.played.size());
	// Only a server advances.
	g_NetMode = 2;
	g_ModMusicFake.playing = true;
	audioNetworkMusicTick();
	g_ModMusicFake.playing = false;
	size_t sends = g_ModMusicFake.sends.size();
	audioNetworkMusicTick();
	EXPECT_EQ(sends, g_ModMusicFake.sends.size());
}

TEST_F(Playlist, ClientCorrectsDriftByRateOrSeek)
{
	assetCatalogRegisterAudio("mod:song", 0, "song", 1, 0, "music/song.ogg");
	LogMark mark;
	audioMusicSyncReceive("mod:song", 10000);
	ASSERT_EQ(1u, g_ModMusicFake.played.size());
	ASSERT_EQ(1u, g_ModMusicFake.seeks.size());
	EXPECT_EQ(10000u, g_ModMusicFake.seeks[0]);
	EXPECT_EQ(1u, mark.count("MUSIC.SYNC: track-change -> 'mod:song' offset=10000 ms"));
	EXPECT_STREQ("mod:song", g_AudioModTrackId);
	struct Case {
		s64 driftMs; // where the server's clock is, ahead of the stream
		f32 rate;
		bool seek;
	} cases[] = { { 3000, 1.03f, false }, { -3000, 0.97f, false }, { 20, 1.0f, false }, { 29, 1.0f, false },
		{ 30, 1.03f, false }, { 6000, 1.0f, true }, { -6000, 1.0f, true }, { 5000, 1.03f, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.driftMs);
		g_ModMusicFake.rate = 0.5f;
		g_ModMusicFake.seeks.clear();
		g_ModMusicFake.positionMs = (u32)(10000 + 500 - c.driftMs);
		advanceMs(500);
		audioMusicSyncCorrectionTick();
		EXPECT_FLOAT_EQ(c.rate, g_ModMusicFake.rate);
		EXPECT_EQ(c.seek ? 1u : 0u, g_ModMusicFake.seeks.size());
		if (c.seek) {
			EXPECT_EQ(10000u + 500, g_ModMusicFake.seeks[0]);
		}
		audioVirtualSinkReset(); // the clock back at the receive time
		audioMusicSyncReceive("mod:song", 10000);
	}
	// Same track again: only the timing is refreshed.
	EXPECT_EQ(1u, g_ModMusicFake.played.size());
	// The stream ending ends the synchronisation.
	g_ModMusicFake.playing = false;
	audioMusicSyncCorrectionTick();
	EXPECT_FALSE(audioMusicSyncIsActive());
	EXPECT_FLOAT_EQ(1.0f, g_ModMusicFake.rate);
}

TEST_F(Playlist, ClientEndsSynchronisationForSequenceAndUnknownTracks)
{
	assetCatalogRegisterAudio("mod:seq", 0, "seq", 1, 0, "");
	// The real private-slot table: all 32 slots taken leaves the song no track.
	modSequenceResetForTest();
	char fill[32];
	for (s32 i = 0; i < MOD_SEQ_VIRTUAL_SLOTS; i++) {
		snprintf(fill, sizeof(fill), "mod:fill%d", i);
		assetCatalogRegisterAudio(fill, 0, fill, 1, 0, "");
		ASSERT_EQ(0x4000 + i, modSequenceVirtualTrackForCatalogId(fill));
	}
	LogMark mark;
	audioMusicSyncReceive("mod:none", 0);
	EXPECT_FALSE(audioMusicSyncIsActive());
	EXPECT_EQ(1u, mark.count("MUSIC.SYNC: track 'mod:none' not in catalog"));
	audioMusicSyncReceive("mod:seq", 0);
	EXPECT_FALSE(audioMusicSyncIsActive());
	EXPECT_EQ(1u, mark.count("MUSIC.SYNC: track 'mod:seq' has no playable public music source"));
	modSequenceResetForTest();
	g_TemporaryPrimaryTrack = -1;
	audioMusicSyncReset();
	audioMusicSyncReceive("mod:seq", 0);
	EXPECT_FALSE(audioMusicSyncIsActive());
	EXPECT_EQ(0x4000, g_TemporaryPrimaryTrack);
	ASSERT_GE(g_MusicEventQueueLength, 1);
	EXPECT_EQ(0x4000, g_MusicEventQueue[g_MusicEventQueueLength - 1].tracknum) << "its start is queued";
	g_TemporaryPrimaryTrack = -1;
	g_MusicEventQueueLength = 0;
	EXPECT_EQ(1, g_ModMusicFake.stops);
	EXPECT_EQ(1u, mark.count("MUSIC.SYNC: sequence track-change -> 'mod:seq' private_slot=16384"));
	audioMusicSyncReceive("", 5);
	audioMusicSyncReceive(nullptr, 5);
	EXPECT_TRUE(g_ModMusicFake.played.empty());
}

// A track's file: a name an entry gives, joined to its folder, or the whole path the catalog's scanner found
// below the entry's folder; a song archive's member is a nested name. Each part of what follows the folder is
// checked: one that escapes it is refused, and so is a path the buffer would cut.
TEST_F(Playlist, ATracksFileMayBeASongArchivesMemberAndEachPartIsChecked)
{
	struct Case {
		const char *dir;
		const char *file;
		const char *path; // the end of the path played, null when refused
	} cases[] = {
		{ "", "music/one.ogg", "music/one.ogg" },
		{ "", "theme.qvsong::track.mp3", "theme.qvsong::track.mp3" },
		{ "./mods/m/audio/music", "one.ogg", "./mods/m/audio/music/one.ogg" },
		{ "./mods/m/audio/music", "./mods/m/audio/music/theme.qvsong::track.mp3",
			"./mods/m/audio/music/theme.qvsong::track.mp3" },
		{ "./mods/m/audio/music", "./mods/m/audio/music/theme.qvsong::inner/track.mp3",
			"./mods/m/audio/music/theme.qvsong::inner/track.mp3" },
		{ "", "../../etc/passwd", nullptr },
		{ "", "theme.qvsong::../track.mp3", nullptr },
		{ "", "/abs/theme.qvsong::track.mp3", nullptr },
		{ "", "theme.qvsong::", nullptr },
		{ "./mods/m/audio/music", "./mods/m/audio/music/../../../x.mp3", nullptr },
		{ "./mods/m/audio/music", "./mods/m/audio/musicx/track.mp3", nullptr },
	};
	s32 n = 0;
	for (const Case &c : cases) {
		const std::string id = "mod:t" + std::to_string(n++);
		asset_entry *e = assetCatalogRegisterAudio(id.c_str(), 0, "t", 1, 0, c.file);
		ASSERT_NE(nullptr, e);
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", c.dir);
		char path[FS_PATH_MAX];
		LogMark mark;
		EXPECT_EQ(c.path ? 1 : 0, audioModTrackFilePath(e, path, sizeof(path))) << c.file;
		if (c.path) {
			const std::string got = path, want = c.path;
			EXPECT_TRUE(got.size() >= want.size() && got.compare(got.size() - want.size(), want.size(), want) == 0)
				<< got;
		} else {
			EXPECT_EQ(1u, mark.count("file refused")) << c.file;
		}
	}
	char tiny[8];
	EXPECT_EQ(0, audioModTrackFilePath(assetCatalogResolve("mod:t1"), tiny, sizeof(tiny)));
}

} // namespace
