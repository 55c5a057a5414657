/*
 * Prop sounds over the recording sound player: fall-off and pan tables, a
 * moving prop's trace against the independent reference script, the busy
 * and one-shot limits, reserved channels, the group of number 10, fades,
 * dormant restarts, pitch glides, subtitle opacity and MP3 length.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/gamefile_svc.h"
#include "lib/memp.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "sndplayer_recording.h"

namespace {

// Drives the channel functions one call at a time and compares two views of the result: the fields
// of the channel and the calls that reached the recording player. The fixture points the game's
// globals at its own members, so a test can place the listener and the source freely. A test
// usually starts a sound through startAt, moves the source or changes a global, then runs psTick,
// which applies movement and fades and frees stopped or ended channels. The number returned by the
// start is what links a test to its channel through ch.
constexpr s16 kSound = 0x0123;

// Globals keep raw pointers to the pool, the players and the mapping rows held here, so SetUp and
// TearDown must stay paired: a global left set would dangle once the test object is gone.
class PropSound : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(64u << 10);
	player listener = {};
	player second = {};
	prop source = {};
	std::vector<audiohaldomapping> mappings;

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		listener.cam_room = 1;
		g_Vars.players[0] = &listener;
		g_Vars.currentplayer = &listener;
		// One psTick therefore covers one 60th of a second, counted as four 240ths; the fade and
		// pitch expectations depend on this ratio.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.langfilteron = 0;
		g_SoundMode = 1;
		// The room list ends with -1, so the source is in room 1 alone, the same room as the
		// listener's camera.
		source.rooms[0] = 1;
		source.rooms[1] = -1;
		sndrec::reset();
		memset(g_AudioConfigs, 0, sizeof(g_AudioConfigs));
		/* Row 0: config 5, sound kSound with a far reach; row 1: config 6, a fading loop. */
		g_AudioConfigs[5] = {400, 7000, 8000, -1, 100, -1, 0, 0};
		// The first three values are the fall-off distances and the fifth is the volume in
		// percent. This row's 60 is the change speed that makes its sound persistent.
		g_AudioConfigs[6] = {400, 2500, 3000, -1, 50, -1, 60, 0};
		// A sound number with bit 0x8000 set picks a row here by its low bits: 0x8000 is row 0 and
		// 0x8001 is row 1. Two rows make 0x8002 the first number out of range.
		mappings = {{kSound, 5}, {kSound, 6}};
		g_AudioHaldoMappings = mappings.data();
		g_NumAudioHaldoMappings = (s32)mappings.size();
		// Comes last, once the pool, the players and the sound tables are in place.
		psReset();
	}
	void TearDown() override
	{
		g_AudioHaldoMappings = nullptr;
		g_NumAudioHaldoMappings = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_PsChannels = nullptr;
	}

	// Returns the channel number, or -1 when the start is refused. All sounds started here share
	// one source prop, so a later call with another position also moves the earlier ones at their
	// next tick.
	s32 startAt(coord pos, s16 sound = kSound, s32 type = 0, u32 flags = 0)
	{
		source.pos = pos;
		// The -1 arguments leave pan, volume, pitch, room and the three distances to their
		// defaults.
		return psCreate(nullptr, &source, sound, -1, -1, flags, 0, type, nullptr, -1, nullptr, -1, -1, -1, -1);
	}
	pschannel &ch(s32 n) { return g_PsChannels[n]; }
};

TEST_F(PropSound, VolumeFallsWithDistanceAsTheTableSays)
{
	struct Case {
		f32 dist, d1, d2, d3;
		s32 vol;
	} cases[] = {
		{0, 400, 2500, 3000, 32767},
		{399.9f, 400, 2500, 3000, 32767},
		{400, 400, 2500, 3000, 32767},
		{2500, 400, 2500, 3000, 1000},
		{2750, 400, 2500, 3000, 500},
		{2990, 400, 2500, 3000, 0}, /* 20 is below the floor of 40 */
		{3000, 400, 2500, 3000, 0},
		{7000, 400, 7000, 8000, 0}, /* the cap at 6000 makes the last fall negative */
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.vol, psCalculateVolumeFromDistance(c.dist, c.d1, c.d2, c.d3, 0x7fff)) << c.dist;
	}

	/* Through a channel: a configured sound heard at 7000 starts silent. */
	s32 vol = -1, pan = -1;
	coord far = {{{0, 0, 7000}}};
	// Sound 0x8000 is mapping row 0, so the distances are those of config 5 and the result is that
	// of the last table case.
	psGetTheoreticalVolPan(&far, source.rooms, (s16)0x8000, &vol, &pan);
	EXPECT_EQ(0, vol);
}

TEST_F(PropSound, PanFollowsTheAngleInEverySoundMode)
{
	/* The source straight ahead on +z; the listener's turn gives the angle exactly. */
	struct Case {
		s32 mode;
		f32 angle;
		s32 pan;
	} cases[] = {
		{1, 180, 64}, {1, -180, 64}, {1, 90, 127}, {1, -90, 1}, {1, 120, 106}, {1, 0, 64},
		{0, 90, 127}, {2, -90, 1},
		{3, 120, 220}, {3, -120, 164}, {3, 10, 78}, {3, 0, 64},
	};
	coord ahead = {{{0, 0, 1000}}};
	for (const Case &c : cases) {
		g_SoundMode = c.mode;
		listener.vv_theta = -c.angle;
		EXPECT_EQ(c.pan, psCalculatePan(&ahead, 400, 2500, 3000, 1000, 0)) << c.mode << " " << c.angle;
	}
	EXPECT_EQ(64, psCalculatePan(nullptr, 400, 2500, 3000, 1000, 0));
	EXPECT_EQ(64, psCalculatePan(&ahead, 400, 2500, 3000, 3000, 0));
	/* Spread: nearer than dist1 centres; between dist1 and dist2 the sideways part shrinks (60 degrees to 26). */
	g_SoundMode = 1;
	listener.vv_theta = -60;
	EXPECT_EQ(106, psCalculatePan(&ahead, 400, 2500, 3000, 1000, 0));
	EXPECT_EQ(64, psCalculatePan(&ahead, 400, 2500, 3000, 300, 1));
	// At 1000 the sideways part is scaled by (1000 - 400) / (2500 - 400), about 0.29. For 60
	// degrees that leaves 0.25 sideways against 0.5 forward, about 26 degrees, and 63 * 26 / 90
	// adds 18 to the centre.
	EXPECT_EQ(82, psCalculatePan(&ahead, 400, 2500, 3000, 1000, 1));
}

TEST_F(PropSound, TwoPlayersCentreThePanAndTheNearerDecidesTheVolume)
{
	second.cam_room = 1;
	second.cam_pos = {{{0, 0, 2400}}};
	g_Vars.players[1] = &second;
	// With one player this turn would give a pan of 127, so the 64 below comes from the second
	// player's presence.
	listener.vv_theta = -90;
	ASSERT_EQ(8, startAt({{{0, 0, 2500}}}));
	EXPECT_EQ(64, ch(8).currentpan);
	EXPECT_EQ(32767, ch(8).currentvol); /* 100 from the second player */
	EXPECT_FLOAT_EQ(100, ch(8).distance);
}

nlohmann::json reference(const nlohmann::json &req)
{
	// The request is passed inside single quotes, which holds only while the JSON contains no
	// apostrophe; its own double quotes need no escaping.
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/propsnd_ref.py '"
		+ req.dump() + "'";
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[4096];
	size_t n;
	while (p && (n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	// A failed popen must not reach pclose. The empty array returned on failure trips the caller's
	// size check before any frame is indexed.
	if (!p || pclose(p) != 0) {
		ADD_FAILURE() << "propsnd_ref.py failed: " << out;
		return nlohmann::json::array();
	}
	return nlohmann::json::parse(out);
}

TEST_F(PropSound, MovingPropTraceMatchesTheReferenceInStereoAndSurround)
{
	for (s32 mode : {1, 3}) {
		SCOPED_TRACE(mode);
		// Each mode needs a fresh start, because the calls are counted from zero and the first
		// mode's channel would still be playing.
		TearDown();
		SetUp();
		g_SoundMode = mode;
		listener.cam_pos = {{{30, 0, -20}}};
		listener.vv_theta = 35;
		/* A loop passing from ahead-left to behind-right, through all three fall-off segments. */
		std::vector<coord> path;
		nlohmann::json frames = nlohmann::json::array();
		for (s32 i = 0; i < 60; i++) {
			// Seen from the camera, the path starts about 2157 away, passes inside 400 near frame
			// 27, and only its last frame, at about 2505, lies beyond 2500. A shorter path or
			// smaller steps would lose the third segment.
			const coord c = {{{-1500.0f + i * 57.9f, 15.0f, 1500.0f - i * 53.7f}}};
			path.push_back(c);
			frames.push_back({c.x, c.y, c.z});
		}
		const nlohmann::json want = reference({{"mode", mode}, {"theta", 35}, {"cam", {30, 0, -20}},
			{"dists", {400, 2500, 3000}}, {"lvupdate240", 4}, {"frames", frames}});
		ASSERT_EQ(path.size(), want.size());

		source.pos = path[0];
		// No distances are passed, so the match with the reference also pins the defaults of 400,
		// 2500 and 3000.
		const s32 n = psCreate(nullptr, &source, 0x0044, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
		ASSERT_GE(n, 8);
		for (size_t i = 1; i < path.size(); i++) {
			source.pos = path[i];
			psTick();
		}
		/* The first frame starts the sound (the path begins in earshot), each later one adjusts it. */
		std::vector<sndrec::Call> starts = sndrec::of(sndrec::START);
		std::vector<sndrec::Call> adjusts = sndrec::of(sndrec::ADJUST);
		ASSERT_EQ(1u, starts.size());
		ASSERT_EQ(path.size() - 1, adjusts.size());
		EXPECT_EQ(want[0]["vol"].get<s32>(), starts[0].vol);
		EXPECT_EQ(want[0]["pan"].get<s32>(), starts[0].pan);
		for (size_t i = 1; i < path.size(); i++) {
			// Adjust calls run one behind the frames, since frame 0 was spent on the start.
			EXPECT_EQ(want[i]["vol"].get<s32>(), adjusts[i - 1].vol) << "frame " << i;
			EXPECT_EQ(want[i]["pan"].get<s32>(), adjusts[i - 1].pan) << "frame " << i;
		}
	}
}

TEST_F(PropSound, BusyPlayerRefusesPoolStartsButUnlimitedAndReservedOnes)
{
	// Thirteen playing sounds is the first count that refuses an ordinary pool start; twelve, set
	// below, still allows one.
	g_SndNumPlaying = 13;
	EXPECT_EQ(-1, startAt({{{0, 0, 100}}}));
	EXPECT_EQ(8, startAt({{{0, 0, 100}}}, kSound, PSTYPE_UNLIMITED));
	EXPECT_EQ(3, psPlayFromProp(3, kSound, 0, &source, 0, 0));
	EXPECT_EQ(-1, psPlayFromProp(20, kSound, 0, &source, 0, 0));
	g_SndNumPlaying = 12;
	EXPECT_EQ(9, startAt({{{0, 0, 100}}}));

	/* Every pool channel taken: -1. */
	for (s32 i = 10; i < PS_NUM_CHANNELS; i++) {
		ASSERT_EQ(i, startAt({{{0, 0, 100}}}));
	}
	// The unlimited type lifts the busy limit but cannot create a channel.
	EXPECT_EQ(-1, startAt({{{0, 0, 100}}}, kSound, PSTYPE_UNLIMITED));
}

TEST_F(PropSound, ThirdOneShotStopsTheOldestFirst)
{
	const s32 a = startAt({{{0, 0, 100}}}, kSound, PSTYPE_ONESHOOT);
	const s32 b = startAt({{{0, 0, 100}}}, kSound, PSTYPE_ONESHOOT);
	EXPECT_EQ(0, ch(a).flags2 & PSFLAG2_STOPPED);
	const s32 c = startAt({{{0, 0, 100}}}, kSound, PSTYPE_ONESHOOT);
	// The stop happens while the third sound is being created, but it only marks the channel; the
	// tick below frees it.
	EXPECT_NE(0, ch(a).flags2 & PSFLAG2_STOPPED);
	EXPECT_EQ(0, ch(b).flags2 & PSFLAG2_STOPPED);
	EXPECT_EQ(0, ch(c).flags2 & PSFLAG2_STOPPED);
	EXPECT_EQ(1u, sndrec::of(sndrec::STOP).size());
	psTick();
	EXPECT_NE(0, ch(a).flags & PSFLAG_FREE);
	EXPECT_EQ(2, sndrec::live());
}

TEST_F(PropSound, RecordedSoundStartsOnModifyWithTheDefaultNearDistance)
{
	EXPECT_EQ(3, psPlayFromProp(3, kSound, 0, &source, PSTYPE_RECORDED, 0));
	// Number 9 belongs to the pool, and a recorded sound can wait only on a reserved channel.
	EXPECT_EQ(-1, psPlayFromProp(9, kSound, 0, &source, PSTYPE_RECORDED, 0));
	EXPECT_EQ(0, psIsChannelFree(3));
	// The waiting channel has no sound yet, and the tick must neither start one nor take it for an
	// ended sound.
	psTick();
	EXPECT_TRUE(sndrec::g.calls.empty());

	source.pos = {{{0, 0, 100}}};
	psModify(3, 500, -1, &source, 0, 1800, 2200, 0);
	ASSERT_EQ(1u, sndrec::of(sndrec::START).size());
	EXPECT_EQ(kSound, sndrec::of(sndrec::START)[0].soundnum);
	EXPECT_EQ(0, ch(3).type);
	// psModify takes no near distance, so this one is filled in with the default.
	EXPECT_FLOAT_EQ(400, ch(3).dist1);
	EXPECT_FLOAT_EQ(1800, ch(3).dist2);
	EXPECT_FLOAT_EQ(2200, ch(3).dist3);

	/* On a live channel: a fade above 5 ticks runs linearly, a fade of 5 or less changes the target at once. */
	psModify(3, 1000, -1, nullptr, 30, 1800, 2200, PSFLAG_PERSISTENT);
	EXPECT_EQ(30, ch(3).volchangetimer60);
	EXPECT_EQ(1000, ch(3).targetvol);
	EXPECT_NE(0, ch(3).flags & PSFLAG_PERSISTENT);
	source.pos = {{{0, 0, 2000}}};
	psTick(); /* the target follows the distance (500 with 1800/2200); the fade takes a 30th of the way */
	EXPECT_EQ(500, ch(3).targetvol);
	// The way from 32767 to 500 is 32267; a 30th of it, cut to a whole number, is 1075, and 32767
	// - 1075 = 31692.
	EXPECT_EQ(31692, ch(3).currentvol);
	EXPECT_EQ(29, ch(3).volchangetimer60);
}

TEST_F(PropSound, NumberTenNamesItsGroupOfPoolChannels)
{
	EXPECT_EQ(1, psIsChannelFree(10));
	EXPECT_EQ(1, psIsChannelFree(12));
	// Ten is a group name here, not an index: the sound lands on a pool channel and carries a flag
	// that the calls for number 10 look for.
	const s32 n = psPlayFromProp(10, kSound, 0, &source, 0, 0);
	ASSERT_GE(n, 8);
	EXPECT_NE(0, ch(n).flags & PSFLAG_CHANNEL10);
	EXPECT_EQ(0, psIsChannelFree(10));
	EXPECT_EQ(1, psIsChannelFree(12));
	EXPECT_EQ(0, psGetVolume(12));
	psMuteChannel(12); /* does nothing */
	EXPECT_EQ(0, ch(n).flags2 & PSFLAG2_STOPPED);
	psMuteChannel(10);
	EXPECT_NE(0, ch(n).flags2 & PSFLAG2_STOPPED);
	EXPECT_EQ(0, psIsChannelFree(10)); /* still in use until reaped */
	psTick();
	EXPECT_EQ(1, psIsChannelFree(10));
}

TEST_F(PropSound, SubtitleOpacityFollowsTheVolume)
{
	const s32 n = startAt({{{0, 0, 100}}});
	struct Case {
		s16 vol;
		s32 opacity;
	} cases[] = {{200, 0}, {1000, 12}, {16062, 255}, {32767, 255}, {-1, 255}, {0, 0}};
	for (const Case &c : cases) {
		// The volume is written straight into the channel with no tick in between, as a tick would
		// work it out again from the distance.
		ch(n).currentvol = c.vol;
		EXPECT_EQ(c.opacity, psGetSubtitleOpacity(n)) << c.vol;
	}
	EXPECT_EQ(1, psGetSubtitleOpacity(-1));
	EXPECT_EQ(0, psGetSubtitleOpacity(n + 1)); /* free */
	EXPECT_EQ(0, psGetSubtitleOpacity(40));
}

/* A file of size bytes in the temporary folder; its path. */
std::string tempFile(size_t size)
{
	// This must be a writable array, because mkstemp replaces the trailing X characters with the
	// name it picked. The caller deletes the file.
	char path[] = "/tmp/qv_propsnd_mp3_XXXXXX";
	const int fd = mkstemp(path);
	EXPECT_GE(fd, 0);
	std::vector<char> bytes(size, 'x');
	EXPECT_EQ((ssize_t)bytes.size(), write(fd, bytes.data(), bytes.size()));
	close(fd);
	return path;
}

TEST_F(PropSound, Mp3DurationComesFromItsCatalogSourceOrTheExtractedFile)
{
	// The local name hides the fixture's source prop in this test, but startAt still uses the
	// prop.
	const std::string source = tempFile(30720), extracted = tempFile(3072);
	sndrec::g.extractedpath = extracted;

	// Bit 0x0800 marks an MP3 and the low part is its file number, 0x55, which the catalog entry
	// below must repeat to be found.
	const s16 mp3 = 0x0800 | 0x55;
	const s32 n = psCreate(nullptr, nullptr, mp3, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	ASSERT_GE(n, 8);
	EXPECT_NE(0, ch(n).flags & PSFLAG_MP3);
	ASSERT_EQ(1u, sndrec::of(sndrec::MP3START).size());
	EXPECT_EQ(60, psGetDuration60(n)); /* no catalog source: the extracted file */

	assetCatalogInit();
	asset_entry *e = assetCatalogRegister("base:voice_85", ASSET_AUDIO);
	e->source_filenum = 0x55;
	catalogSetPrimaryFile(e, source.c_str());
	catalogLoadInit();
	EXPECT_EQ(600, psGetDuration60(n)); /* 30720 bytes at 3072 a second */
	// The catalog is global and TearDown does not touch it, so the entry naming a file deleted
	// below is dealt with here.
	assetCatalogInit();
	catalogLoadInit();

	EXPECT_EQ(-1, psGetDuration60(startAt({{{0, 0, 100}}}))); /* not an MP3 */
	EXPECT_EQ(-1, psGetDuration60(40));
	EXPECT_EQ(-1, psGetDuration60(-5));

	/* The stream ends: the channel is freed by the next tick. */
	sndrec::g.mp3playing = 0;
	psTick();
	EXPECT_NE(0, ch(n).flags & PSFLAG_FREE);
	unlink(source.c_str());
	unlink(extracted.c_str());
}

TEST_F(PropSound, PersistentSoundGoesDormantOutOfEarshotAndRestarts)
{
	const s32 n = startAt({{{0, 0, 100}}}, kSound, 5, PSFLAG_PERSISTENT);
	ASSERT_EQ(1u, sndrec::of(sndrec::START).size());
	// Beyond the default far distance of 3000 the volume is 0: the player's sound is stopped, but
	// the channel is kept for the restart.
	source.pos = {{{0, 0, 5000}}};
	psTick();
	EXPECT_NE(0, ch(n).flags & PSFLAG_DORMANT);
	EXPECT_EQ(1u, sndrec::of(sndrec::STOP).size());
	psTick();
	EXPECT_NE(0, ch(n).flags & PSFLAG_DORMANT);
	EXPECT_EQ(0, ch(n).flags & PSFLAG_FREE);

	source.pos = {{{0, 0, 200}}};
	psTick();
	EXPECT_EQ(0, ch(n).flags & PSFLAG_DORMANT);
	ASSERT_EQ(2u, sndrec::of(sndrec::START).size());
	EXPECT_EQ(32767, sndrec::of(sndrec::START)[1].vol);

	/* Only a stop ends it. */
	psStopChannel(n);
	psTick();
	EXPECT_NE(0, ch(n).flags & PSFLAG_FREE);
}

TEST_F(PropSound, PitchGlideStepsWithinOneHundredthDoNotMove)
{
	const s32 n = psCreate(nullptr, &source, kSound, -1, -1, 0, 0, 0, nullptr, 1.0f, nullptr, -1, -1, -1, -1);
	source.pos = {{{0, 0, 100}}};
	sndrec::g.calls.clear();
	psSetPitch(&source, 1.2f, 60);
	EXPECT_EQ(240, ch(n).pitchchangespeed);
	ASSERT_EQ(1u, sndrec::of(sndrec::ADJUST).size());
	// A pitch of -1 tells the player to leave it unchanged. The glide of 0.2 over 60 ticks moves
	// about 0.0033 a tick, which is under the hundredth needed to move; a glide time of 0 below
	// jumps at once.
	EXPECT_EQ(-1.0f, sndrec::of(sndrec::ADJUST)[0].pitch);
	EXPECT_FLOAT_EQ(1.0f, ch(n).currentpitch);

	psSetPitch(&source, 1.2f, 0);
	EXPECT_EQ(-1, ch(n).pitchchangespeed);
	EXPECT_FLOAT_EQ(1.2f, sndrec::of(sndrec::ADJUST)[1].pitch);
	EXPECT_FLOAT_EQ(1.2f, ch(n).currentpitch);
}

TEST_F(PropSound, NonPositionalSoundKeepsItsStartVolume)
{
	const s32 n = psCreate(nullptr, nullptr, kSound, -1, 9000, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	ASSERT_GE(n, 8);
	EXPECT_NE(0, ch(n).flags2 & PSFLAG2_NONPOSITIONAL);
	EXPECT_EQ(32767, sndrec::of(sndrec::START)[0].vol); /* vol10 at the start */
	sndrec::g.calls.clear();
	psSetVolume(nullptr, 50);
	// Half of 32767, cut to a whole number. A config's 50 percent is scaled by 327 instead and
	// gives 16350, so the two paths differ slightly.
	EXPECT_EQ(16383, ch(n).vol10);
	psTick();
	EXPECT_TRUE(sndrec::g.calls.empty());
	EXPECT_EQ(32767, ch(n).currentvol);

	/* The sound ends by itself: reaped on the next tick. */
	sndrec::end(ch(n).audiohandle);
	psTick();
	EXPECT_NE(0, ch(n).flags & PSFLAG_FREE);
}

TEST_F(PropSound, ConfiguredSoundTakesItsRowAndAnUnknownRowIsRefused)
{
	const s32 n = startAt({{{0, 0, 100}}}, (s16)0x8001);
	ASSERT_GE(n, 8);
	EXPECT_EQ(kSound, ch(n).soundnum26);
	EXPECT_EQ(50 * 327, ch(n).vol10);
	EXPECT_NE(0, ch(n).flags & PSFLAG_PERSISTENT); /* the config's change speed */
	EXPECT_NE(0, ch(n).flags & PSFLAG_CONFIGURED);

	LogMark log;
	// An unknown row must be refused before an identifier is used up, so the counter has to stay
	// as it was.
	const u32 uuid = g_AudioPrevUuid;
	EXPECT_EQ(-1, startAt({{{0, 0, 100}}}, (s16)0x8002));
	EXPECT_EQ(uuid, g_AudioPrevUuid);
	EXPECT_EQ(1u, log.count("PROP: sound 0x8002 names mapping row 2 of 2"));
}

TEST_F(PropSound, WithoutChannelMemoryNothingStarts)
{
	g_PsChannels = nullptr;
	EXPECT_EQ(-1, startAt({{{0, 0, 100}}}));
	EXPECT_EQ(-1, psPlayFromProp(3, kSound, 0, &source, 0, 0));
	psTick();
	psStop();
	// Without channel memory a number still reads as free, although playing on it is refused.
	EXPECT_EQ(1, psIsChannelFree(3));
	EXPECT_TRUE(sndrec::g.calls.empty());
}

TEST_F(PropSound, SparkSoundIsOneOfSix)
{
	for (s32 i = 0; i < 24; i++) {
		const s32 s = psGetRandomSparkSound();
		// These bounds are 0x80b0 and 0x80b5, mapping rows 0xb0 to 0xb5. The fixture has only two
		// rows, so the numbers are checked without starting them.
		EXPECT_GE(s, 32944);
		EXPECT_LE(s, 32949);
	}
}

} // namespace
