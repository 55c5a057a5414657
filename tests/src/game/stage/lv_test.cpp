// Stage loop state: fade, difficulty, clock and the misc sound slots. The
// sound player is wrapped by a recorder (see engine_stageloop.cmake).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assetcatalog_load.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/chrmgr.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "launchsvc.h"
#include "game/lv.h"
#include "lib/vars.h"

namespace {

// One call to the sound player. A stop is stored with sound 0, because __wrap_audioStop gets only
// the state, so tests match a stop to its start by the handle.
struct SoundCall {
	bool start;
	s16 sound;
	sndstate *handle;
};

std::vector<SoundCall> g_calls;
// Distinct addresses handed out as sound states; never dereferenced.
char g_states[8];
// LvState::SetUp puts this back to 0, so the first sound of each test gets the address of
// g_states[0], the second that of g_states[1], and so on.
int g_nextState;

} // namespace

// The __wrap_ names follow the linker's --wrap option, which sends calls to sndStart here. The
// name needs C linkage, or the linker would not find it.
extern "C" sndstate *__wrap_sndStart(s32, s16 sound, sndstate **handle, s32, s32, f32, s32, s32)
{
	// The index wraps, so a ninth start would hand out the first address again. A test that tells
	// sounds apart by handle has to stay within eight starts. Entries 6 and 7 also serve as
	// countdown sounds further down.
	sndstate *state = reinterpret_cast<sndstate *>(&g_states[g_nextState++ % 8]);
	// Writing the handle makes the slot look busy to the code under test. The fake audioStop never
	// clears it, so it stays set until a test or a reset nulls it.
	if (handle) {
		*handle = state;
	}
	g_calls.push_back({true, sound, state});
	return state;
}

// These switches are globals that outlive a test. A test that changes one has to put it back, or
// later tests run with its value.
s32 g_cheatSlowMotion;
s32 g_debugSlowMotion;
f32 g_health = 1.0f;
f32 g_shield;

extern "C" s32 __wrap_cheatIsActive(s32 cheat)
{
	// Cheats other than number 6 read as off, so a lookup with the wrong number shows up as slow
	// motion that does not start.
	return cheat == 6 ? g_cheatSlowMotion : 0;
}

extern "C" s32 __wrap_debugGetSlowMotion(void)
{
	return g_debugSlowMotion;
}

extern "C" f32 __wrap_playerGetHealthFrac(void)
{
	return g_health;
}

extern "C" f32 __wrap_playerGetShieldFrac(void)
{
	return g_shield;
}

s32 g_mpPaused;
s32 g_cutscene;
// (room, playernum): that room is on that player's screen.
std::vector<std::pair<s32, u32>> g_roomsOnScreen;
// Rumble and mp3 calls go into one list, so a test can check their order against each other and
// not just that they happened.
std::vector<std::string> g_pauseCalls;

extern "C" s32 __wrap_mpIsPaused(void)
{
	return g_mpPaused;
}

extern "C" s32 __wrap_playerAnyCutsceneInProgress(void)
{
	return g_cutscene;
}

extern "C" s32 __wrap_bgRoomIsOnPlayerScreen(s32 room, u32 playernum)
{
	// The pair {10, 1} means that room 10 is visible to player 1 and to nobody else. An empty list
	// means no room is on any screen.
	for (const auto &r : g_roomsOnScreen) {
		if (r.first == room && r.second == playernum) {
			return 1;
		}
	}
	return 0;
}

extern "C" void __wrap_pakDisableRumbleForAllPlayers(void)
{
	g_pauseCalls.push_back("rumble off");
}

extern "C" void __wrap_pakEnableRumbleForAllPlayers(void)
{
	g_pauseCalls.push_back("rumble on");
}

extern "C" void __wrap_func00037e38(void)
{
	g_pauseCalls.push_back("mp3 pause");
}

extern "C" void __wrap_func00037e68(void)
{
	g_pauseCalls.push_back("mp3 resume");
}

// States the recorder has handed out and not yet seen stopped.
s32 g_playingStates;

extern "C" s32 __wrap_sndGetState(sndstate *state)
{
	// One switch answers for every sound: while g_playingStates is nonzero each non-null state
	// reports 1, and a null state reports 0 either way.
	return state && g_playingStates ? 1 : 0;
}

// Messages, the countdown start and the end of the match share this log, so one comparison covers
// both what happened and in which order.
std::vector<std::string> g_matchCalls;
std::vector<s32> g_playerScores;
std::vector<s32> g_teamScores;
char g_minuteText[] = "one minute";

extern "C" char *__wrap_langGet(s32 textid)
{
	// Only this id has a text. Any other id gives null, which __wrap_hudmsgCreate logs as an empty
	// string, so an expected "one minute" also proves the id.
	return textid == 0x5844 ? g_minuteText : nullptr;
}

extern "C" void __wrap_hudmsgCreate(const char *text, s32 type)
{
	// The current player is logged with the text because the message call does not name its
	// receiver. "hudmsg 1 one minute 0" is a message of type 0 created while player 1 was current.
	g_matchCalls.push_back(std::string("hudmsg ") + std::to_string(g_Vars.currentplayernum) + " " + (text ? text : "") +
		" " + std::to_string(type));
}

extern "C" void __wrap_setCurrentPlayerNum(s32 playernum)
{
	// Only the number changes here. g_Vars.currentplayer does not follow it, so a test that needs
	// the pointer has to set it itself.
	g_Vars.currentplayernum = playernum;
}

extern "C" void __wrap_mainEndStage(void)
{
	g_matchCalls.push_back("end");
}

extern "C" sndstate *__wrap_snd00010718(sndstate **handle, s32 flags, s32 volume, s32 pan, s32 soundnum, f32 pitch,
	s32 fxbus, s32 fxmix, s32 forcefxmix)
{
	// A fixed address, written through the handle without a null check. The non-null handle is
	// what later ticks see as a countdown already started.
	sndstate *state = reinterpret_cast<sndstate *>(&g_states[6]);
	*handle = state;
	g_matchCalls.push_back("countdown " + std::to_string(soundnum) + " " + std::to_string(volume) + " " +
		std::to_string(pan) + " " + std::to_string(fxbus) + " " + std::to_string(forcefxmix));
	return state;
}

// Fills in the score and nothing else, and returns the number of entries. The caller's array must
// have room for as many rankings as the test lists scores.
static s32 s_fillRankings(ranking *rankings, const std::vector<s32> &scores)
{
	for (size_t i = 0; i < scores.size(); i++) {
		rankings[i].score = scores[i];
	}
	return (s32)scores.size();
}

extern "C" s32 __wrap_mpGetPlayerRankings(ranking *rankings)
{
	return s_fillRankings(rankings, g_playerScores);
}

extern "C" s32 __wrap_mpGetTeamRankings(ranking *rankings)
{
	return s_fillRankings(rankings, g_teamScores);
}

// The catalog: one map entry, a table of registered ids and their types,
// a fixed diff; every call is recorded in order.
std::vector<std::string> g_catalogCalls;
asset_entry g_mapEntry;
asset_entry g_typedEntry;
bool g_haveMap;
std::vector<const char *> g_diffLoad, g_diffUnload;
const char *g_defaultStageId = "base:stage_26";

extern "C" void __wrap_assetCatalogActivateStage(s32 stagenum)
{
	g_catalogCalls.push_back("activate " + std::to_string(stagenum));
}

extern "C" asset_entry *__wrap_assetCatalogFindModMapByStagenum(s32)
{
	// The stage number is ignored, so one entry answers for every stage. Tests choose between "map
	// found" and "no map" with g_haveMap.
	return g_haveMap ? &g_mapEntry : nullptr;
}

extern "C" s32 __wrap_catalogComputeStageDiff(const char *id, const char **load, s32 *nload, const char **unload,
	s32 *nunload, s32 max)
{
	// The limit is logged but not applied, so the diff lists must fit the caller's arrays. A null
	// id is spelled out because a std::string cannot be built from a null pointer.
	g_catalogCalls.push_back(std::string("diff ") + (id ? id : "(null)") + " " + std::to_string(max));
	*nload = (s32)g_diffLoad.size();
	*nunload = (s32)g_diffUnload.size();
	for (size_t i = 0; i < g_diffLoad.size(); i++) {
		load[i] = g_diffLoad[i];
	}
	for (size_t i = 0; i < g_diffUnload.size(); i++) {
		unload[i] = g_diffUnload[i];
	}
	return *nload + *nunload;
}

extern "C" void __wrap_catalogReleaseTypedAsset(s32 type, const char *id)
{
	g_catalogCalls.push_back("release " + std::to_string(type) + " " + id);
}

extern "C" s32 __wrap_catalogLoadTypedAsset(s32 type, const char *id)
{
	g_catalogCalls.push_back("load " + std::to_string(type) + " " + id);
	// Returns 0 for every asset, including ids that __wrap_assetCatalogResolve does not know.
	return 0;
}

extern "C" const asset_entry *__wrap_assetCatalogResolve(const char *id)
{
	// A single id is known. Every other id resolves to null, which is how "mod:unknown" comes to
	// be loaded with type 0.
	return std::string(id) == g_typedEntry.id ? &g_typedEntry : nullptr;
}

extern "C" const char *__wrap_catalogStageIdByStagenum(s32)
{
	return g_defaultStageId;
}

extern "C" s32 __wrap_catalogResolveStage(const char *id, catalog_stage_result_t *out)
{
	g_catalogCalls.push_back(std::string("resolve ") + id);
	// The stage number is the same for every id, so tests judge the choice of stage by the id in
	// the log and not by this result.
	out->stagenum = 0x26;
	return 1;
}

extern "C" void __wrap_audioStop(sndstate *state)
{
	// Leaves the caller's handle alone, as if the sound were still fading out. Tests null the
	// handle by hand to play the moment at which it has ended.
	g_calls.push_back({false, 0, state});
}

namespace {

// Base fixture: each test starts with an empty call log, free sound slots and no fade. Other
// globals of the stage loop are not touched here, so tests set what they depend on.
class LvState : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_calls.clear();
		g_nextState = 0;
		lvResetMiscSfx();
		lvFadeReset();
	}
};

TEST_F(LvState, InitLeavesLockScreenOffAndControllerCountdownDone)
{
	// Both fields start with values that lvInit has to change, so a call that did nothing would
	// fail the test.
	g_Vars.lockscreen = 1;
	g_Vars.joydisableframestogo = 10;
	lvInit();
	EXPECT_EQ(0, g_Vars.lockscreen);
	EXPECT_EQ(-1, g_Vars.joydisableframestogo);
}

TEST_F(LvState, DifficultyOutsideRangeIsStoredAsZero)
{
	const struct {
		s32 in, stored;
	} cases[] = {{0, 0}, {3, 3}, {2, 2}, {7, 0}, {4, 0}, {-1, 0}};
	for (const auto &c : cases) {
		// Storing 1 first tells the two possible outcomes apart: a rejected value that left the
		// old one in place would read back as 1, not as 0. The accepted range ends at 3, so 4
		// already becomes 0.
		lvSetDifficulty(1);
		lvSetDifficulty(c.in);
		EXPECT_EQ(c.stored, lvGetDifficulty()) << c.in;
	}
}

TEST_F(LvState, FadeWithFramesStartsAfterDelayFromPreviousTarget)
{
	// A fade of zero frames makes 0x000000ff the current target at once. The second call then
	// moves that colour to g_FadePrevColour before it stores its own.
	lvConfigureFade(0x000000ff, 0);
	lvConfigureFade(0xff000080, 30);
	EXPECT_TRUE(lvIsFadeActive());
	EXPECT_EQ(0.0f, g_FadeFrac);
	// The fade already counts as active here, although its fraction is still 0 and the delay of 2
	// has yet to run down.
	EXPECT_EQ(2, g_FadeDelay);
	EXPECT_EQ(30, g_FadeNumFrames);
	EXPECT_EQ(0x000000ffu, g_FadePrevColour);
	EXPECT_EQ(0xff000080u, g_FadeColour);
}

TEST_F(LvState, FadeOfZeroFramesShowsItsColourAtOnce)
{
	// Only the low 16 bits count as frames: 0x10000 frames is no fade.
	for (s32 frames : {0, 0x10000}) {
		lvConfigureFade(0x11223344, frames);
		EXPECT_FALSE(lvIsFadeActive()) << frames;
		EXPECT_EQ(0x11223344u, g_FadeColour);
	}
	lvFadeReset();
	EXPECT_EQ(0u, g_FadeColour);
	EXPECT_EQ(0u, g_FadePrevColour);
	EXPECT_FALSE(lvIsFadeActive());
}

TEST_F(LvState, ClockAndLimitsReadBack)
{
	// The two getters read separate variables, so both are set: 3600 ticks at 60 per second are
	// the 60 seconds of the float clock.
	g_StageTimeElapsed60 = 3600;
	g_StageTimeElapsed1f = 60.0f;
	EXPECT_EQ(3600, lvGetStageTime60());
	EXPECT_EQ(60.0f, lvGetStageTimeInSeconds());
	lvSetMpTimeLimit60(36000);
	lvSetMpScoreLimit(10);
	lvSetMpTeamScoreLimit(20);
	EXPECT_EQ(36000u, g_MpTimeLimit60);
	EXPECT_EQ(10u, g_MpScoreLimit);
	EXPECT_EQ(20u, g_MpTeamScoreLimit);
}

TEST_F(LvState, MiscSfxStartsTypeSoundOnceInFirstFreeSlot)
{
	// The repeated call for type 0 finds the type already in a slot and starts nothing, so three
	// calls give two sounds.
	lvSetMiscSfxState(0, 1);
	lvSetMiscSfxState(0, 1);
	lvSetMiscSfxState(1, 1);
	ASSERT_EQ(2u, g_calls.size());
	EXPECT_EQ(0x05c8, g_calls[0].sound);
	// 0x8068 does not fit a signed 16-bit value and is stored as -32664. Without the cast the
	// comparison would be against 32872 and fail.
	EXPECT_EQ((s16)0x8068, g_calls[1].sound);
	EXPECT_EQ(0, lvGetMiscSfxIndex(0));
	EXPECT_EQ(1, lvGetMiscSfxIndex(1));
	// A free slot holds type -1, so looking up -1 finds the first free slot. With slots 0 and 1
	// taken that is 2.
	EXPECT_EQ(2, lvGetMiscSfxIndex((u32)-1));
	EXPECT_EQ(g_calls[0].handle, g_MiscSfxAudioHandles[0]);
}

TEST_F(LvState, MiscSfxStopFreesSlotButKeepsItUntilSoundEnds)
{
	lvSetMiscSfxState(2, 1);
	lvSetMiscSfxState(2, 0);
	ASSERT_EQ(2u, g_calls.size());
	EXPECT_FALSE(g_calls[1].start);
	EXPECT_EQ(g_calls[0].handle, g_calls[1].handle);
	// Stopping frees the type at once but leaves the handle. From here on slot 0 has type -1 and a
	// handle that is not null.
	EXPECT_EQ(-1, lvGetMiscSfxIndex(2));

	// The handle is still set (the sound is fading out): nothing starts.
	lvSetMiscSfxState(0, 1);
	// Slots 1 and 2 are entirely free, yet nothing starts: the search settles on the first slot of
	// type -1, which is slot 0, and gives up when its handle is still set.
	EXPECT_EQ(2u, g_calls.size());
	EXPECT_EQ(-1, lvGetMiscSfxIndex(0));

	// Once the player has cleared the handle, the slot is taken again.
	g_MiscSfxAudioHandles[0] = nullptr;
	lvSetMiscSfxState(0, 1);
	ASSERT_EQ(3u, g_calls.size());
	EXPECT_EQ(0, lvGetMiscSfxIndex(0));
}

TEST_F(LvState, MiscSfxIgnoresStopOfIdleTypeAndFullSlotsAndUnknownTypes)
{
	lvSetMiscSfxState(1, 0);
	EXPECT_TRUE(g_calls.empty());

	for (u32 t = 0; t < 3; t++) {
		lvSetMiscSfxState(t, 1);
	}
	ASSERT_EQ(3u, g_calls.size());
	// Three types fill all the slots, so there is no free one left to find.
	EXPECT_EQ(-1, lvGetMiscSfxIndex((u32)-1));

	// The reset adds no call to the log: it empties the slots without stopping their sounds. The
	// count therefore stays at 3, and type 3, which is outside the known 0 to 2, does not raise
	// it.
	lvResetMiscSfx();
	lvSetMiscSfxState(3, 1);
	EXPECT_EQ(3u, g_calls.size());
	for (s32 i = 0; i < LV_NUM_MISC_SFX; i++) {
		EXPECT_EQ(-1, g_MiscSfxActiveTypes[i]);
		EXPECT_EQ(nullptr, g_MiscSfxAudioHandles[i]);
	}
}

TEST_F(LvState, SlowMotionTypeFromMatchOptionsOrCheatOrDebugSwitch)
{
	// During a match only the options count: 0x40 is on, 0x80 is smart, and on wins when both are
	// set. Outside a match the options are ignored and the cheat comes before the debug switch,
	// whose values 1 and 2 mean on and smart, while 3 counts as off.
	const struct {
		u32 normmplay, options;
		s32 cheat, debug, type;
	} cases[] = {
		{1, 0x40, 1, 2, SLOWMOTION_ON},
		{1, 0xc0, 0, 0, SLOWMOTION_ON},
		{1, 0x80, 0, 0, SLOWMOTION_SMART},
		{1, 0x00, 1, 1, SLOWMOTION_OFF},
		{0, 0x40, 0, 0, SLOWMOTION_OFF},
		{0, 0x00, 1, 2, SLOWMOTION_ON},
		{0, 0x00, 0, 2, SLOWMOTION_SMART},
		{0, 0x00, 0, 1, SLOWMOTION_ON},
		{0, 0x00, 0, 3, SLOWMOTION_OFF},
	};
	for (const auto &c : cases) {
		g_Vars.normmplayerisrunning = c.normmplay;
		g_MpSetup.options = c.options;
		g_cheatSlowMotion = c.cheat;
		g_debugSlowMotion = c.debug;
		EXPECT_EQ(c.type, lvGetSlowMotionType()) << c.normmplay << " " << c.options << " " << c.cheat << " " << c.debug;
	}
	g_Vars.normmplayerisrunning = 0;
	g_MpSetup.options = 0;
	g_cheatSlowMotion = 0;
	g_debugSlowMotion = 0;
}

// expectScales walks this struct as a row of floats, so every field must stay an f32. A new field
// also needs a place in readScales and a higher count in the loop of expectScales.
struct Scales {
	f32 cctvWait, cctvDamageRx, autogunAccuracy, autogunDamageTx, autogunDamageRx, enemyAccuracy, playerDamageRx,
		playerDamageTx, explosionDamageTx, autoAim, ammoQuantity, attackWalkDuration;
};

Scales readScales()
{
	// The values are matched to the fields by position alone. Two swapped entries would still
	// compile and would compare the wrong scales.
	return {g_CctvWaitScale, g_CctvDamageRxScale, g_AutogunAccuracyScale, g_AutogunDamageTxScale,
		g_AutogunDamageRxScale, g_EnemyAccuracyScale, g_PlayerDamageRxScale, g_PlayerDamageTxScale,
		g_ExplosionDamageTxScale, g_AutoAimScale, g_AmmoQuantityScale, g_AttackWalkDurationScale};
}

void expectScales(const Scales &want, const char *what)
{
	const Scales got = readScales();
	// Both pointers start at the first field and step through the rest. The column in a failure
	// message counts from there, so column 5 is enemyAccuracy and column 9 is autoAim.
	const f32 *w = &want.cctvWait;
	const f32 *g = &got.cctvWait;
	for (int i = 0; i < 12; i++) {
		EXPECT_FLOAT_EQ(w[i], g[i]) << what << " column " << i;
	}
}

TEST_F(LvState, HandicapsFollowModeDifficultyAndTextSwitch)
{
	// A player number of -1 switches that mode off. Row "anti 3" also has a coop player set and
	// still gets the counter-operative values, so that mode is looked at first. The two "solo 1"
	// rows differ only in auto aim, 0.75 against 1.1, which is the effect of the text switch
	// there.
	const struct {
		const char *what;
		s32 anti, coop, difficulty, jpn;
		Scales want;
	} cases[] = {
		{"anti 0", 1, -1, 0, 0, {2, 2, 0.5f, 0.5f, 2, 0.5f, 0.35f, 4, 0.25f, 1.5f, 3, 0.2f}},
		{"anti 3", 1, 0, 3, 0, {2, 1, 0.5f, 0.5f, 1, 0.7f, 0.65f, 2, 0.25f, 0.75f, 2, 1}},
		{"solo 1", -1, -1, 1, 0, {1, 1, 0.75f, 0.75f, 1, 0.8f, 0.6f, 1, 0.75f, 0.75f, 1.5f, 0.5f}},
		{"solo 1 jpn", -1, -1, 1, 1, {1, 1, 0.75f, 0.75f, 1, 0.8f, 0.6f, 1, 0.75f, 1.1f, 1.5f, 0.5f}},
		{"solo 2", -1, -1, 2, 0, {1, 1, 1, 1, 1, 1.175f, 1, 1, 1, 0.2f, 1, 1}},
		{"solo 3", -1, -1, 3, 1, {1, 1, 1, 1, 1, 1.1f, 1, 1, 1, 1, 1, 1}},
		{"coop 1", -1, 1, 1, 0, {1, 1, 0.75f, 1, 1, 0.75f, 1, 1, 1, 0.75f, 1.5f, 0.5f}},
		{"coop 2 jpn", -1, 1, 2, 1, {1, 1, 1, 1.5f, 1, 1.5f, 1.5f, 1, 1.5f, 0.75f, 1, 1}},
	};
	for (const auto &c : cases) {
		g_Vars.antiplayernum = c.anti;
		g_Vars.coopplayernum = c.coop;
		g_Difficulty = c.difficulty;
		g_Jpn = c.jpn;
		lvUpdateSoloHandicaps();
		expectScales(c.want, c.what);
	}
	g_Jpn = 0;
}

TEST_F(LvState, EasySoloHandicapsShrinkWithHealthAndShield)
{
	g_Vars.antiplayernum = -1;
	g_Vars.coopplayernum = -1;
	g_Difficulty = 0;
	// The factor f follows health plus shield: 0.5 up to a sum of 0.125, 1 from 0.6, and a
	// straight line between them. The last row has 0.2 + 0.1625 = 0.3625, halfway between the two
	// ends, so f is 0.75.
	const struct {
		f32 health, shield, f;
	} cases[] = {{1, 0, 1}, {0.3f, 0.3f, 1}, {0.1f, 0, 0.5f}, {0.125f, 0, 0.5f}, {0.2f, 0.1625f, 0.75f}};
	for (const auto &c : cases) {
		g_health = c.health;
		g_shield = c.shield;
		lvUpdateSoloHandicaps();
		// Only four scales carry the factor: autogun accuracy, autogun damage dealt, damage taken
		// by the player and explosion damage. The others are fixed for this difficulty.
		expectScales({2, 2, c.f * 0.5f, c.f * 0.5f, 2, 0.6f, c.f * 0.5f, 2, c.f * 0.25f, 1.5f, 2, 0.2f}, "solo 0");
	}
	g_health = 1;
	g_shield = 0;
}

TEST_F(LvState, SoloDifficultyOutsideRangeLeavesScalesUnchanged)
{
	g_Vars.antiplayernum = -1;
	g_Vars.coopplayernum = -1;
	// Difficulty 2 first puts known values in place, so that "unchanged" has something to be
	// compared with.
	g_Difficulty = 2;
	lvUpdateSoloHandicaps();
	const Scales before = readScales();
	g_Difficulty = 5;
	lvUpdateSoloHandicaps();
	expectScales(before, "solo 5");

	// Counter-operative outside the range still takes the mode's defaults.
	g_Vars.antiplayernum = 1;
	// Solo difficulty 2 left 1, 1 and 0.2 in these three scales, so the new values must come from
	// this call. They are not the row of difficulty 0 either, where the ammo scale is 3.
	lvUpdateSoloHandicaps();
	EXPECT_FLOAT_EQ(0.2f, g_AttackWalkDurationScale);
	EXPECT_FLOAT_EQ(2.0f, g_AmmoQuantityScale);
	EXPECT_FLOAT_EQ(1.5f, g_AutoAimScale);
	g_Vars.antiplayernum = -1;
	g_Difficulty = 0;
}

TEST_F(LvState, PauseHoldsRumbleAndMp3AndMatchPauseOnlyRumble)
{
	g_pauseCalls.clear();
	// Resuming undoes the steps in reverse: rumble goes off before the mp3 pauses, and comes back
	// after the mp3 resumes.
	lvSetPaused(1);
	EXPECT_EQ(1, lvIsPaused());
	lvSetPaused(0);
	EXPECT_EQ(0, lvIsPaused());
	EXPECT_EQ((std::vector<std::string>{"rumble off", "mp3 pause", "mp3 resume", "rumble on"}), g_pauseCalls);

	g_pauseCalls.clear();
	var80084010 = 0;
	g_mpPaused = 1;
	// The function acts on a change and not on the state, so the second call with the match still
	// paused logs nothing.
	lvCheckPauseStateChanged();
	lvCheckPauseStateChanged();
	g_mpPaused = 0;
	lvCheckPauseStateChanged();
	EXPECT_EQ((std::vector<std::string>{"rumble off", "rumble on"}), g_pauseCalls);
}

// Adds two players, each in a room of its own, to the base fixture. They are not entered in
// g_Vars.players until a test does so, because a null entry means that there is no such player.
class LvTimeStep : public LvState {
protected:
	player m_players[2] = {};
	prop m_props[2] = {};

	void SetUp() override
	{
		LvState::SetUp();
		// The remainder carries over from one step to the next, so a leftover from an earlier test
		// would shift the first lvupdate60.
		g_Vars.lvupdate240rem = 0;
		g_Vars.lvframenum = 0;
		g_Vars.lvframe60 = 0;
		g_Vars.lvframe240 = 0;
		g_Vars.speedpillon = 0;
		g_Vars.normmplayerisrunning = 0;
		g_MpSetup.options = 0;
		for (auto &pl : g_Vars.players) {
			pl = nullptr;
		}
		for (int i = 0; i < 2; i++) {
			m_props[i].rooms[0] = (RoomNum)(10 + i);
			// The rest of the room list is filled with -1, the mark for no room. Left at zero, the
			// entries would name room 0.
			for (int r = 1; r < 8; r++) {
				m_props[i].rooms[r] = -1;
			}
			m_players[i].prop = &m_props[i];
		}
	}

	void TearDown() override
	{
		// The entries point into this fixture, which is destroyed after the test, so they must not
		// stay behind.
		for (auto &pl : g_Vars.players) {
			pl = nullptr;
		}
		lvSetPaused(0);
		g_mpPaused = 0;
		g_cutscene = 0;
		g_cheatSlowMotion = 0;
		g_roomsOnScreen.clear();
		g_Vars.normmplayerisrunning = 0;
		g_MpSetup.options = 0;
		g_Vars.speedpillon = 0;
	}

	// Feeds in a frame length in 240ths of a second and returns how many of them the game
	// advances, after pause, cap and slow motion.
	s32 step(s32 diffframe240)
	{
		g_Vars.diffframe240 = diffframe240;
		lvUpdateTimeStep();
		return g_Vars.lvupdate240;
	}
};

TEST_F(LvTimeStep, PausedStageOrMatchStandsStill)
{
	lvSetPaused(1);
	EXPECT_EQ(0, step(4));
	EXPECT_EQ(0, g_Vars.lvframenum);
	EXPECT_EQ(0, g_Vars.lvupdate60);
	lvSetPaused(0);

	g_Vars.players[0] = &m_players[0];
	g_mpPaused = 1;
	EXPECT_EQ(0, step(4));
	// While the match is paused, every button bit except 0x1000 is held back for the player.
	EXPECT_EQ(0xffffefffu, m_players[0].joybutinhibit);
	EXPECT_EQ(0, g_Vars.lvframenum);
}

TEST_F(LvTimeStep, LongFramesAreCappedAndSlowMotionHalves)
{
	// The cap comes before the halving: 20 becomes 8 and then 4, while halving first would give 10
	// and then 8. Halving rounds down, so 3 gives 1, but a running frame never drops to 0, so 1
	// stays 1.
	const struct {
		s32 diff, cheat, speedpill, cutscene, want;
	} cases[] = {
		{20, 0, 0, 0, 8},
		{20, 1, 0, 0, 4},
		{4, 1, 0, 0, 2},
		{1, 1, 0, 0, 1},
		{4, 0, 1, 0, 2}, // the boost pill slows the world down
		{4, 0, 1, 1, 4}, // but not during a cutscene
		{4, 1, 1, 0, 4}, // slow motion and the boost pill cancel out
		{4, 1, 1, 1, 2},
		{3, 1, 0, 0, 1},
	};
	for (const auto &c : cases) {
		g_cheatSlowMotion = c.cheat;
		g_Vars.speedpillon = c.speedpill;
		g_cutscene = c.cutscene;
		EXPECT_EQ(c.want, step(c.diff)) << c.diff << " " << c.cheat << " " << c.speedpill << " " << c.cutscene;
	}
}

TEST_F(LvTimeStep, SmartSlowMotionInMatchHalvesOnlyWhenAPlayerSeesAnother)
{
	g_Vars.normmplayerisrunning = 1;
	g_MpSetup.options = 0x80;
	g_Vars.players[0] = &m_players[0];
	g_Vars.players[1] = &m_players[1];

	// Neither player sees the other yet, so only the cap applies and smart slow motion leaves the
	// step alone.
	EXPECT_EQ(8, step(20));
	EXPECT_EQ(4, step(4));

	// Player 1 sees player 0's room.
	g_roomsOnScreen = {{10, 1}};
	EXPECT_EQ(2, step(4));

	// A dead player's room does not count, nor does a dead watcher.
	m_players[0].isdead = 1;
	EXPECT_EQ(4, step(4));
	m_players[0].isdead = 0;
	m_players[1].isdead = 1;
	EXPECT_EQ(4, step(4));
	m_players[1].isdead = 0;

	// A player seeing its own room is not another player.
	g_roomsOnScreen = {{10, 0}};
	EXPECT_EQ(4, step(4));

	// Outside a match, smart slow motion always halves.
	g_Vars.normmplayerisrunning = 0;
	// The debug value 2 selects smart slow motion without a match. TearDown does not reset this
	// switch, so the test does it below.
	g_debugSlowMotion = 2;
	EXPECT_EQ(2, step(4));
	g_debugSlowMotion = 0;
}

TEST_F(LvTimeStep, SubFramesCarryIntoSixtiethsAndCounters)
{
	// Gives the step an old value to move into lvupdate60frealprev before it writes the new one.
	g_Vars.lvupdate60freal = 0.5f;
	EXPECT_EQ(3, step(3));
	EXPECT_EQ(0, g_Vars.lvupdate60);
	EXPECT_EQ(3, g_Vars.lvupdate240rem);
	EXPECT_EQ(1, g_Vars.lvframenum);
	EXPECT_FLOAT_EQ(0.75f, g_Vars.lvupdate60f);
	EXPECT_FLOAT_EQ(0.5f, g_Vars.lvupdate60frealprev);
	EXPECT_FLOAT_EQ(0.75f, g_Vars.lvupdate60freal);

	// The 3 left over plus 5 make 8 sub-frames, which is exactly two 60ths with nothing left.
	// lvframenum counts steps and not time, so it is 2 after two steps.
	EXPECT_EQ(5, step(5));
	EXPECT_EQ(2, g_Vars.lvupdate60);
	EXPECT_EQ(0, g_Vars.lvupdate240rem);
	EXPECT_EQ(2, g_Vars.lvframe60);
	EXPECT_EQ(8, g_Vars.lvframe240);
	EXPECT_EQ(2, g_Vars.lvframenum);
}

TEST_F(LvTimeStep, MiscSfxFollowBoostPillAndRocketView)
{
	g_Vars.players[0] = &m_players[0];
	g_Vars.players[1] = &m_players[1];
	// The step must not be zero, because a standing frame stops these sounds instead of starting
	// them.
	g_Vars.lvupdate240 = 4;

	g_Vars.speedpillon = 1;
	lvUpdateMiscSfx();
	ASSERT_EQ(1u, g_calls.size());
	EXPECT_EQ(0x05c8, g_calls[0].sound);

	// Slow motion or a cutscene silences the boost loop.
	g_cheatSlowMotion = 1;
	lvUpdateMiscSfx();
	EXPECT_EQ(-1, lvGetMiscSfxIndex(0));
	g_cheatSlowMotion = 0;
	// The fake stop leaves the handle in slot 0, which would keep the next sounds from starting.
	g_MiscSfxAudioHandles[0] = nullptr;

	// One player in this view is enough, even if it is not the first. The mode runs sound types 1
	// and 2 together, and which slots they land in does not matter.
	m_players[1].visionmode = 2;
	g_Vars.speedpillon = 0;
	lvUpdateMiscSfx();
	EXPECT_NE(-1, lvGetMiscSfxIndex(1));
	EXPECT_NE(-1, lvGetMiscSfxIndex(2));
	m_players[1].visionmode = 3;
}

TEST_F(LvTimeStep, StandingFrameStopsEveryMiscSoundAndTheCountdown)
{
	g_Vars.players[0] = &m_players[0];
	m_players[0].visionmode = 2;
	g_Vars.speedpillon = 1;
	g_Vars.lvupdate240 = 4;
	lvUpdateMiscSfx();
	ASSERT_EQ(3u, g_calls.size());

	// Entry 7 differs from the three addresses given to the loops above, so the last stop can be
	// recognised as the countdown's.
	sndstate *countdown = reinterpret_cast<sndstate *>(&g_states[7]);
	g_MiscAudioHandle = countdown;
	g_playingStates = 1;
	g_Vars.lvupdate240 = 0;
	lvUpdateMiscSfx();
	for (u32 t = 0; t < 3; t++) {
		EXPECT_EQ(-1, lvGetMiscSfxIndex(t));
	}
	// Three starts, three stops for the loops and one for the countdown, which comes last.
	ASSERT_EQ(7u, g_calls.size());
	EXPECT_EQ(countdown, g_calls.back().handle);
	EXPECT_FALSE(g_calls.back().start);

	// A countdown that has already ended is not stopped again.
	g_playingStates = 0;
	// The handle is still set here, so it is the state reported by the player that prevents a
	// second stop. The loops are already gone from their slots and add nothing.
	lvUpdateMiscSfx();
	EXPECT_EQ(7u, g_calls.size());
	g_MiscAudioHandle = nullptr;
	m_players[0].visionmode = 0;
}

TEST_F(LvTimeStep, CutsceneTimeRunsOnlyDuringCutscenes)
{
	g_CutsceneTime240_60 = 0;
	g_cutscene = 1;
	// The frame of 16 is capped at 8 sub-frames, which are two 60ths. Each update of the cutscene
	// time adds those two, so two updates give 4.
	EXPECT_EQ(8, step(16));
	lvUpdateCutsceneTime();
	lvUpdateCutsceneTime();
	EXPECT_EQ(4, g_CutsceneTime240_60);
	g_cutscene = 0;
	lvUpdateCutsceneTime();
	EXPECT_EQ(0, g_CutsceneTime240_60);
}

// Sets up a running match of two players on an ordinary stage. A limit of 0 means no limit, so
// each test switches on just the ones it is about.
class LvMatch : public LvTimeStep {
protected:
	void SetUp() override
	{
		LvTimeStep::SetUp();
		g_matchCalls.clear();
		g_playerScores.clear();
		g_teamScores.clear();
		g_Vars.normmplayerisrunning = 1;
		g_Vars.stagenum = 0x1f;
		g_Vars.players[0] = &m_players[0];
		g_Vars.players[1] = &m_players[1];
		// Player 1 is current at the start, so a test can see whether the number is put back after
		// messages to both players.
		g_Vars.currentplayernum = 1;
		g_MiscAudioHandle = nullptr;
		g_StageTimeElapsed60 = 0;
		g_NetMode = 0;
		g_MpNumChrs = 0;
		lvSetMpTimeLimit60(0);
		lvSetMpScoreLimit(0);
		lvSetMpTeamScoreLimit(0);
	}

	void TearDown() override
	{
		g_MiscAudioHandle = nullptr;
		g_NetMode = 0;
		g_MpNumChrs = 0;
		g_StageTimeElapsed60 = 0;
		g_StageTimeElapsed1f = 0;
		lvSetMpTimeLimit60(0);
		lvSetMpScoreLimit(0);
		lvSetMpTeamScoreLimit(0);
		// The base teardown comes last and removes the player pointers.
		LvTimeStep::TearDown();
	}

	/* One tick of the limits and the clock at a step of 4 sub-frames (one 60th). */
	void tickTo(s32 elapsed)
	{
		// The clock is set one tick early, so that the advance at the end lands exactly on the
		// wanted time.
		g_StageTimeElapsed60 = elapsed - 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		// The limits run before the clock moves and count the coming step themselves:
		// tickTo(36000) ends the match while the stored time is still 35999.
		lvTickMatchLimits();
		lvAdvanceStageClock();
	}
};

TEST_F(LvMatch, TimeLimitWarnsAtOneMinuteCountsDownAndEndsAtTheLimit)
{
	// A limit of 36000 ticks is ten minutes. The warning belongs at 36000 - 3600 = 32400 and the
	// countdown at 36000 - 600 = 35400, and each is checked one tick before as well.
	lvSetMpTimeLimit60(36000);

	tickTo(32399);
	EXPECT_TRUE(g_matchCalls.empty());
	tickTo(32400);
	EXPECT_EQ((std::vector<std::string>{"hudmsg 0 one minute 0", "hudmsg 1 one minute 0"}), g_matchCalls);
	EXPECT_EQ(1, g_Vars.currentplayernum);

	g_matchCalls.clear();
	tickTo(35399);
	EXPECT_TRUE(g_matchCalls.empty());
	tickTo(35400);
	EXPECT_EQ((std::vector<std::string>{"countdown 163 32767 64 1 1"}), g_matchCalls);
	// The handle written at 35400 is still set, and no second countdown starts on top of the
	// first.
	tickTo(35401);
	EXPECT_EQ(1u, g_matchCalls.size());

	g_matchCalls.clear();
	// Even with the handle cleared, the tick that reaches the limit logs the end alone and no new
	// countdown.
	g_MiscAudioHandle = nullptr;
	tickTo(36000);
	EXPECT_EQ((std::vector<std::string>{"end"}), g_matchCalls);
	EXPECT_EQ(36000, lvGetStageTime60());
	EXPECT_FLOAT_EQ(600.0f, lvGetStageTimeInSeconds());
}

TEST_F(LvMatch, ClientNeverEndsAndPausedStageStartsNoCountdown)
{
	lvSetMpTimeLimit60(36000);
	// Mode 2 is a network client. It reaches the time limit like the others but does not end the
	// stage itself.
	g_NetMode = 2;
	tickTo(36000);
	EXPECT_TRUE(g_matchCalls.empty());

	g_NetMode = 0;
	lvSetPaused(1);
	// 35500 lies inside the last ten seconds, which begin at 35400, so the pause is what keeps the
	// countdown silent.
	tickTo(35500);
	EXPECT_TRUE(g_matchCalls.empty());
}

TEST_F(LvMatch, ReachedScoreWaitsUntilNobodyIsDying)
{
	lvSetMpScoreLimit(10);
	g_playerScores = {10, 3};
	m_players[1].isdead = 1;
	m_players[1].redbloodfinished = 1;
	// The other death fields are already set to their finished values, so this one alone decides
	// whether the player is still dying.
	m_players[1].deathanimfinished = 0;
	m_players[1].colourfadetimemax60 = -1;
	tickTo(100);
	EXPECT_TRUE(g_matchCalls.empty());
	// The reason is counted although the end is held back, so the match can end on a later tick as
	// soon as nobody is dying.
	EXPECT_EQ(1, g_NumReasonsToEndMpMatch);

	m_players[1].deathanimfinished = 1;
	// The player is still dead here. What counts is that the death has played out, not that the
	// player is alive again.
	tickTo(101);
	EXPECT_EQ((std::vector<std::string>{"end"}), g_matchCalls);

	// A dying character of the match holds it back too.
	g_matchCalls.clear();
	chrdata chr = {};
	chr.actiontype = 4;
	g_MpAllChrPtrs[0] = &chr;
	g_MpNumChrs = 1;
	tickTo(102);
	EXPECT_TRUE(g_matchCalls.empty());
	// The character is a local variable, so its pointer has to leave the global list before the
	// test returns.
	g_MpAllChrPtrs[0] = nullptr;
	m_players[1].isdead = 0;
}

TEST_F(LvMatch, LimitsAreLeftAloneOutsideNormalMatchesAndOnMenuStages)
{
	lvSetMpScoreLimit(1);
	lvSetMpTeamScoreLimit(5);
	g_playerScores = {0};
	// Both teams have reached the limit of 5 and each counts as a reason, while the player's score
	// of 0 stays below 1. Two reasons still end the match only once.
	g_teamScores = {5, 7};
	tickTo(10);
	EXPECT_EQ(2, g_NumReasonsToEndMpMatch);
	EXPECT_EQ((std::vector<std::string>{"end"}), g_matchCalls);

	g_matchCalls.clear();
	for (s32 stage : {0x5a, 0x5b, 0x5c}) {
		g_Vars.stagenum = stage;
		tickTo(20);
	}
	g_Vars.stagenum = 0x1f;
	g_Vars.normmplayerisrunning = 0;
	tickTo(30);
	EXPECT_TRUE(g_matchCalls.empty());
	// The count is back at 0 after the skipped ticks and not left at the 2 from above.
	EXPECT_EQ(0, g_NumReasonsToEndMpMatch);
}

class LvCatalog : public LvState {
protected:
	void SetUp() override
	{
		LvState::SetUp();
		g_catalogCalls.clear();
		// Cleared first because snprintf writes no further than the end of each string, and the
		// other fields would keep values from an earlier test.
		g_mapEntry = {};
		g_typedEntry = {};
		snprintf(g_mapEntry.id, sizeof(g_mapEntry.id), "mod:map_x");
		snprintf(g_mapEntry.category, sizeof(g_mapEntry.category), "mapx");
		g_mapEntry.enabled = 1;
		snprintf(g_typedEntry.id, sizeof(g_typedEntry.id), "mod:crate");
		g_typedEntry.type = (asset_type_e)5;
		g_haveMap = true;
		// The crate is in both lists, so the log shows whether releases come before loads. The
		// unknown id covers an asset that the catalog cannot resolve.
		g_diffLoad = {"mod:crate", "mod:unknown"};
		g_diffUnload = {"mod:crate"};
		g_ClientManifest.num_entries = 0;
		g_defaultStageId = "base:stage_26";
	}

	void TearDown() override
	{
		// A manifest left with entries would make later stage switches skip their diff.
		g_ClientManifest.num_entries = 0;
		g_haveMap = false;
	}
};

TEST_F(LvCatalog, SwitchReleasesEverythingBeforeLoadingAndReturnsTheCategory)
{
	EXPECT_STREQ("mapx", lvSwitchStageCatalog(0x30));
	// Stage 0x30 appears as 48 because the log is decimal. The unknown asset is still loaded, with
	// type 0.
	EXPECT_EQ((std::vector<std::string>{"activate 48", "diff mod:map_x 64", "release 5 mod:crate", "load 5 mod:crate",
				  "load 0 mod:unknown"}),
		g_catalogCalls);
}

TEST_F(LvCatalog, ClientManifestSkipsTheSwitchAndNoMapAsksForTheBaseSet)
{
	// With a manifest present the diff, the releases and the loads are all skipped, but the stage
	// is still activated and the category returned.
	g_ClientManifest.num_entries = 3;
	EXPECT_STREQ("mapx", lvSwitchStageCatalog(0x30));
	EXPECT_EQ((std::vector<std::string>{"activate 48"}), g_catalogCalls);

	g_ClientManifest.num_entries = 0;
	g_catalogCalls.clear();
	g_haveMap = false;
	g_diffLoad.clear();
	g_diffUnload.clear();
	// Without a map the diff is still asked for, with a null id, so assets of the previous map can
	// be released.
	EXPECT_EQ(nullptr, lvSwitchStageCatalog(0x26));
	EXPECT_EQ((std::vector<std::string>{"activate 38", "diff (null) 64"}), g_catalogCalls);

	// An empty category is no category.
	g_haveMap = true;
	g_mapEntry.category[0] = '\0';
	EXPECT_EQ(nullptr, lvSwitchStageCatalog(0x30));
}

TEST_F(LvCatalog, ScenarioSourceStageResolvesTheEnabledMapOrTheBaseStage)
{
	catalog_stage_result_t out = {};
	EXPECT_EQ(1, lvResolveStageForScenarioSource(0x30, &out));
	// A disabled map is passed over as if there were none, and the id of the base stage is
	// resolved instead.
	g_mapEntry.enabled = 0;
	EXPECT_EQ(1, lvResolveStageForScenarioSource(0x26, &out));
	EXPECT_EQ((std::vector<std::string>{"resolve mod:map_x", "resolve base:stage_26"}), g_catalogCalls);

	g_catalogCalls.clear();
	g_defaultStageId = "";
	EXPECT_EQ(0, lvResolveStageForScenarioSource(0x26, &out));
	g_defaultStageId = nullptr;
	EXPECT_EQ(0, lvResolveStageForScenarioSource(0x26, &out));
	EXPECT_EQ(0, lvResolveStageForScenarioSource(0x26, nullptr));
	// The empty id, the null id and the null result all fail before the resolver is called, so the
	// log stays empty.
	EXPECT_TRUE(g_catalogCalls.empty());

	EXPECT_EQ((asset_type_e)5, lvCatalogAssetTypeForId("mod:crate"));
	EXPECT_EQ((asset_type_e)0, lvCatalogAssetTypeForId("mod:none"));
}

TEST_F(LvState, StageResetStartsTheClockAndFlagsAfresh)
{
	var80084014 = 1;
	var80084040 = 0;
	// These fields start with values that differ from the expected ones, so each check proves that
	// the reset wrote the field.
	g_Vars.lvframenum = 99;
	g_Vars.lvupdate240 = 0;
	g_Vars.antiheadnum = 3;
	g_Vars.speedpillon = 1;
	g_Vars.paksneededforgame = 0x1f;
	g_StageTimeElapsed60 = 500;
	g_MiscAudioHandle = reinterpret_cast<sndstate *>(&g_states[0]);

	lvResetStageState(0x26);

	EXPECT_EQ(0, lvIsPaused());
	EXPECT_EQ(1, var80084040);
	EXPECT_EQ(0x26, g_Vars.stagenum);
	// Input stays disabled for the first 10 frames of a stage, whereas lvInit leaves this counter
	// at -1, already run out.
	EXPECT_EQ(10, g_Vars.joydisableframestogo);
	EXPECT_EQ(0, g_Vars.paksneededforgame);
	EXPECT_EQ(0, g_Vars.lvframenum);
	// The first frame counts as one full 60th: 4 sub-frames, which agrees with the 1.0 in
	// lvupdate60frealprev.
	EXPECT_EQ(4, g_Vars.lvupdate240);
	EXPECT_FLOAT_EQ(1.0f, g_Vars.lvupdate60frealprev);
	EXPECT_EQ(-1, g_Vars.antiheadnum);
	EXPECT_EQ(-1, g_Vars.antibodynum);
	EXPECT_EQ(0, g_Vars.speedpillon);
	EXPECT_EQ(0, lvGetStageTime60());
	EXPECT_EQ(nullptr, g_MiscAudioHandle);
}

TEST_F(LvState, PlayerStatsStartAfreshKeepingTheMatchSlot)
{
	for (s32 i = 0; i < 8; i++) {
		// Every slot gets an index that differs from its position, so an index rebuilt from the
		// loop counter would be noticed.
		g_Vars.playerstats[i].mpindex = i + 2;
		g_Vars.playerstats[i].killcount = 5;
		g_Vars.playerstats[i].kills[7] = 1;
		g_Vars.playerstats[i].distance = 100.0f;
		g_Vars.playerstats[i].damtransmitted = 3.0f;
	}
	g_PlayerConfigsArray[0].contpad1 = 3;
	g_PlayerConfigsArray[0].contpad2 = 3;

	g_Vars.mplayerisrunning = 1;
	lvResetPlayerStats();
	EXPECT_EQ(2, g_Vars.playerstats[0].mpindex);
	EXPECT_EQ(3, g_PlayerConfigsArray[0].contpad1);
	for (s32 i = 0; i < 8; i++) {
		const playerstats &s = g_Vars.playerstats[i];
		EXPECT_EQ(i + 2, s.mpindex);
		EXPECT_EQ(0, s.killcount);
		EXPECT_EQ(0, s.kills[7]);
		EXPECT_EQ(0.0f, s.distance);
		EXPECT_EQ(0.0f, s.damtransmitted);
		// The two records for lowest values start at the largest s32, so the first real time is
		// lower and replaces them. Zero could never be beaten.
		EXPECT_EQ(0x7fffffff, s.fastest2kills);
		EXPECT_EQ(0x7fffffff, s.shortestlife);
		EXPECT_EQ(1.0f, s.damagescale);
	}

	// Outside a match the first player is the solo player on controllers 0 and 1.
	g_Vars.mplayerisrunning = 0;
	// Only entry 0 gets a new index outside a match. Entry 1 keeps its 3, so the other slots are
	// left as they were.
	lvResetPlayerStats();
	EXPECT_EQ(0, g_Vars.playerstats[0].mpindex);
	EXPECT_EQ(0, g_PlayerConfigsArray[0].contpad1);
	EXPECT_EQ(1, g_PlayerConfigsArray[0].contpad2);
	EXPECT_EQ(3, g_Vars.playerstats[1].mpindex);
}

} // namespace
