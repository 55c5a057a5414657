// Scenario dispatch: the fifth-frame messages, a damaged scenario number, the
// stage-load reset's skip line, the intro walk's bounds, the limits, and the
// scenario table's callbacks against Combat's defaults.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "game/bossfile.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/savebuffer.h"
#include "game/setup.h"
#include "gbi.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"

namespace {

// One captured message, with the player who was current when it was sent. The HUD call has no
// player argument, so this is how a test tells whom it was for.
struct Hudmsg {
	s32 playernum;
	std::string text;
	s32 type;
	u32 flags;
};

struct Recorded {
	std::vector<Hudmsg> hudmsgs;
	// The limits start at -1 so that a limit passed as 0 can be told from no call at all.
	s32 limits[3] = {-1, -1, -1};
} s_Rec;

} // namespace

/* Recording fakes of the HUD, the scenario modules and the stage loop; the spawn pads' count. */
extern "C" {
s32 g_NumSpawnPoints;
void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	s_Rec.hudmsgs.push_back({g_Vars.currentplayernum, text, type, flags});
}
void mpSetStageLimits(s32 time60, s32 score, s32 teamscore)
{
	s_Rec.limits[0] = time60;
	s_Rec.limits[1] = score;
	s_Rec.limits[2] = teamscore;
}
// The __wrap_ prefix is the linker's --wrap naming: calls to mpCurrentChallengeName land here,
// which gives the challenge a fixed name to compare with.
const char *__wrap_mpCurrentChallengeName(void)
{
	return "Challenge 3";
}
}

namespace {

struct Scenario : ::testing::Test {
	void SetUp() override
	{
		s_Rec = Recorded();
		g_MpSetup = {};
		g_BossFile.locktype = 0;
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		// scenarioTick does nothing while this is 0, so the fixture turns it on for each test and
		// TearDown turns it off again.
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvframenum = 0;
	}
	void TearDown() override
	{
		mpParticipantPoolFree();
		g_Vars.normmplayerisrunning = 0;
		g_BossFile.locktype = 0;
	}
};

/* The pads the scenario modules collected, read from the shared record. */
std::vector<s32> padsOf(const s16 *pads, s32 count)
{
	// A count of zero or below gives an empty list; a negative one would put the range's end
	// before its start.
	return std::vector<s32>(pads, pads + (count > 0 ? count : 0));
}

/* The match's scenario reset, as a stage load of the match's stage runs it (no intro). */
void resetFor(s32 scenario)
{
	// Passing the setup's own stage number is what keeps the reset from being skipped. With no
	// intro the pad lists stay empty, ready for the walk a test runs itself.
	g_MpSetup.scenario = (u8)scenario;
	g_StageSetup.intro = nullptr;
	scenarioResetForStageLoad(g_MpSetup.stagenum);
}

} // namespace

TEST_F(Scenario, FifthFrameGreetsEveryHumanPlayerOnce)
{
	// All three slots have a player record, but only 0 and 2 get a participant below. Slot 1
	// therefore shows that a record alone earns no greeting.
	player players[3] = {};
	for (s32 i = 0; i < 3; i++) {
		g_Vars.players[i] = &players[i];
	}
	// Player 1 is neither of the greeted players, so the restore check further down fails if the
	// tick leaves the last greeted player current.
	setCurrentPlayerNum(1);
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(2, PARTICIPANT_LOCAL, 0, 0, 2);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 0, -1, 255);
	// Eight frames pass over the fifth. Two messages in total mean that one frame alone sends
	// them, one to each human player, and that the simulant in slot 8 gets none.
	for (s32 f = 1; f <= 8; f++) {
		g_Vars.lvframenum = f;
		scenarioTick();
	}
	ASSERT_EQ(2u, s_Rec.hudmsgs.size());
	EXPECT_EQ(0, s_Rec.hudmsgs[0].playernum) << "shown as that player";
	EXPECT_EQ(2, s_Rec.hudmsgs[1].playernum);
	EXPECT_EQ('\n', s_Rec.hudmsgs[0].text.back());
	EXPECT_EQ(9, s_Rec.hudmsgs[0].type) << "the scenarios' subtitle style";
	EXPECT_EQ(1u, s_Rec.hudmsgs[0].flags);
	EXPECT_EQ(1, g_Vars.currentplayernum) << "the current player is restored";
	EXPECT_EQ(&players[1], g_Vars.currentplayer);

	// A challenge names itself first.
	s_Rec.hudmsgs.clear();
	// With locktype 5 each of the two human players gets the challenge's name as well as the
	// greeting, so 2 * 2 = 4 messages.
	g_BossFile.locktype = 5;
	g_Vars.lvframenum = 5;
	scenarioTick();
	ASSERT_EQ(4u, s_Rec.hudmsgs.size());
	EXPECT_EQ("Challenge 3:\n", s_Rec.hudmsgs[0].text);

	// Only to a present human player: inactive slots, simulants and players without a record get nothing.
	s_Rec.hudmsgs.clear();
	g_Vars.players[2] = nullptr;
	// Here -1 is below the slots, 1 has a record but no participant, 2 is a participant whose
	// record was just taken away, and 8 is a simulant.
	for (s32 p : {-1, 1, 2, 8}) {
		scenarioCreateHudmsg(p, "x\n");
	}
	EXPECT_TRUE(s_Rec.hudmsgs.empty());
	// The records are locals of this test, so the global pointers to them must be cleared before
	// it returns.
	for (s32 i = 0; i < 3; i++) {
		g_Vars.players[i] = nullptr;
	}
	setCurrentPlayerNum(0);

	// Outside a normal match the tick does nothing.
	s_Rec.hudmsgs.clear();
	g_Vars.normmplayerisrunning = 0;
	scenarioTick();
	EXPECT_TRUE(s_Rec.hudmsgs.empty());
}

TEST_F(Scenario, ScenarioSevenPlaysAsCombatAndANonMatchStageSkipsTheReset)
{
	// The scenario table has six rows, 0 to 5, so 7 lies past its end.
	g_MpSetup.scenario = 7;
	g_MpSetup.stagenum = 0x32;
	LogMark mark;
	g_Vars.lvframenum = 5;
	scenarioTick();
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: scenarioTick invalid scenario=7; using Combat"));
	// The reset needs both a valid scenario and the match's own stage. This call has the right
	// stage but scenario 7, the next has scenario 0 but stage 0x26, and the last has both, so the
	// count of skip lines stays at 2.
	scenarioResetForStageLoad(0x32);
	EXPECT_EQ(1u, mark.count("SCENARIO: skip MP scenario reset for stage load stage=0x32 mp_stage=0x32 scenario=7"));
	g_MpSetup.scenario = 0;
	scenarioResetForStageLoad(0x26);
	EXPECT_EQ(1u, mark.count("SCENARIO: skip MP scenario reset for stage load stage=0x26 mp_stage=0x32 scenario=0"));
	scenarioResetForStageLoad(0x32);
	EXPECT_EQ(2u, mark.count("SCENARIO: skip")) << "the match's own stage resets";
}

TEST_F(Scenario, IntroWalkReadsPadsAndStopsAtItsBounds)
{
	// 9 (3 words), 0 (3), 11 (2), 10 (3), 12 end, then a command never read.
	const std::vector<s32> intro = {9, 0, 41, 0, 1, 2, 11, 77, 10, 0, 42, 12, 9, 0, 43};
	resetFor(MPSCENARIO_HOLDTHEBRIEFCASE);
	// The four commands are 9, 0, 11 and 10. The end command 12 is not counted, and pad 43 behind
	// it must not turn up in the list.
	EXPECT_EQ(4, scenarioWalkIntro(intro.data(), (s32)intro.size()));
	EXPECT_EQ((std::vector<s32>{41, 42}), padsOf(g_ScenarioData.htb.padnums, g_ScenarioData.htb.nextindex));
	// The slot after the last collected pad still holds -1 from the reset, not 0, which could be
	// read as a pad number.
	EXPECT_EQ(-1, g_ScenarioData.htb.padnums[2]);

	// The same block now runs under another scenario, which takes only command 11. Its pad is the
	// second word, 77, while commands 9 and 10 carry a base number second and the pad third.
	resetFor(MPSCENARIO_KINGOFTHEHILL);
	scenarioWalkIntro(intro.data(), (s32)intro.size());
	EXPECT_EQ((std::vector<s32>{77}), padsOf(g_ScenarioData.koh.hillpads, g_ScenarioData.koh.hillcount));
	resetFor(MPSCENARIO_CAPTURETHECASE);
	scenarioWalkIntro(intro.data(), (s32)intro.size());
	// Both commands name base 0 in their second word, so everything lands here and base 1 keeps
	// its -1 home pad.
	const ctcspawnpadsperteam &base0 = g_ScenarioData.ctc.spawnpadsperteam[0];
	EXPECT_EQ(41, base0.homepad) << "command 9: the base's home pad";
	EXPECT_EQ((std::vector<s32>{42}), padsOf(base0.spawnpads, base0.numspawnpads)) << "command 10: a spawn pad";
	EXPECT_EQ(-1, g_ScenarioData.ctc.spawnpadsperteam[1].homepad);
	EXPECT_EQ(-1, g_ScenarioData.ctc.teamindexes[3]);

	// No terminator: 9999 commands at most; a block ending inside a command stops before it.
	const std::vector<s32> endless(20000, 4); // command 4: two words each
	// 20000 words hold 10000 two-word commands, one more than the cap, so it is the cap and not
	// the block's end that stops this walk.
	EXPECT_EQ(9999, scenarioWalkIntro(endless.data(), (s32)endless.size()));
	// Command 4 uses the first two words. Command 6 needs more than the three words left, so it is
	// not counted.
	const std::vector<s32> cut = {4, 0, 6, 0, 0};
	EXPECT_EQ(1, scenarioWalkIntro(cut.data(), (s32)cut.size()));
	EXPECT_EQ(0, scenarioWalkIntro(nullptr, 10));
}

TEST_F(Scenario, StageLoadWalksTheIntroOfTheLoadedSetupBlock)
{
	// The intro sits after a header in the loaded block and has no terminator: the block's end stops it.
	s32 block[16] = {7, 7, 7, 7, 9, 0, 41, 0, 1, 2, 10, 0, 42, 4, 0, 9};
	// The walk finds its length from the loaded block's start and size. The block has 16 words and
	// the intro starts at word 4, which leaves 12: commands of 3, 3, 3 and 2 words use 11, and the
	// last 9 has one word where it needs three.
	g_AxCreditsData = (u8 *)block;
	g_SetupBlockSize = sizeof(block);
	g_StageSetup.intro = &block[4];
	g_MpSetup.scenario = MPSCENARIO_HACKERCENTRAL;
	// The setup's stage has to equal the stage being loaded, or the reset is skipped and no pad is
	// read.
	g_MpSetup.stagenum = 0x1f;
	scenarioResetForStageLoad(0x1f);
	const scenariodata_htm &htm = g_ScenarioData.htm;
	EXPECT_EQ((std::vector<s32>{41, 42}), padsOf(htm.padnums, htm.numpads))
		<< "the last command runs past the block and is not read";
	// These two fields rest at -1 and 255 rather than 0, because 0 is a valid player and a valid
	// team. Zeroing the record would not be enough.
	EXPECT_EQ(-1, htm.dlplayernum);
	EXPECT_EQ(255, htm.terminals[0].team);

	// An intro outside the block is not walked; each load starts from an empty list.
	s32 elsewhere[3] = {9, 0, 43};
	g_StageSetup.intro = elsewhere;
	scenarioResetForStageLoad(0x1f);
	EXPECT_EQ(0, htm.numpads);
	g_StageSetup.intro = nullptr;
	scenarioResetForStageLoad(0x1f);
	EXPECT_EQ(0, htm.numpads);
	// The block is a local array, so the pointer and the size are cleared together before it goes
	// away.
	g_AxCreditsData = nullptr;
	g_SetupBlockSize = 0;
}

TEST_F(Scenario, SpawnChoiceLogsTheStagesSpawnPads)
{
	g_NumSpawnPoints = 7;
	LogMark mark;
	coord pos = {};
	s16 rooms[8] = {};
	// The line's numpads comes from g_NumSpawnPoints and its normmplay from the flag set in SetUp.
	// Scenario 0 has no spawn callback, hence spawnfunc=0.
	scenarioChooseSpawnLocation(30.0f, &pos, rooms, nullptr);
	EXPECT_EQ(1u, mark.count("SPAWN: scenarioChooseSpawnLocation scenario=0 normmplay=1 spawnfunc=0 numpads=7"));
	g_NumSpawnPoints = 0;
}

TEST_F(Scenario, LimitsGoToTheStageLoop)
{
	// Stored limits are one less than what they mean: 0 is one minute, or 60 * 60 = 3600 ticks, 9
	// is a score of 10 and 19 a team score of 20.
	g_MpSetup.timelimit = 0;
	g_MpSetup.scorelimit = 9;
	g_MpSetup.teamscorelimit = 19;
	mpApplyLimits();
	EXPECT_EQ(3600, s_Rec.limits[0]) << "one minute";
	EXPECT_EQ(10, s_Rec.limits[1]);
	EXPECT_EQ(20, s_Rec.limits[2]);
	// These stored values mean no limit, which reaches the stage loop as 0 rather than as 61
	// minutes, 101 or 401.
	g_MpSetup.timelimit = 60;
	g_MpSetup.scorelimit = 100;
	g_MpSetup.teamscorelimit = 400;
	mpApplyLimits();
	EXPECT_EQ(0, s_Rec.limits[0]);
	EXPECT_EQ(0, s_Rec.limits[1]);
	EXPECT_EQ(0, s_Rec.limits[2]);
}

// [SECTION] the scenario table

namespace {

// The table holds plain function pointers, so its lambdas cannot capture a test's locals and count
// in this shared object instead.
struct Calls {
	s32 init = 0, tick = 0, hud = 0;
} s_Calls;

// Tests here overwrite rows of the global scenario table. The whole table is copied before a test
// and put back after it, so that no callback leaks into the next one.
struct ScenarioTable : Scenario {
	mpscenario saved[MPSCENARIO_COUNT];
	void SetUp() override
	{
		Scenario::SetUp();
		memcpy(saved, g_MpScenarios, sizeof(saved));
		s_Calls = Calls();
	}
	void TearDown() override
	{
		memcpy(g_MpScenarios, saved, sizeof(saved));
		Scenario::TearDown();
	}
	/* Capture the case with a callback in every slot the dispatch tests read. */
	static void fillCaptureTheCase()
	{
		mpscenario &r = g_MpScenarios[MPSCENARIO_CAPTURETHECASE];
		r.initfunc = [] { s_Calls.init++; };
		r.numpropsfunc = [] { return 3; };
		r.tickfunc = [] { s_Calls.tick++; };
		r.maxteamsfunc = [] { return 4; };
		// Later slots score higher, the reverse of the Combat order the test sets up, so the
		// ranking shows which rule was used.
		r.calcscorefunc = [](mpchrconfig *, s32 slot, s32 *score, s32 *deaths) {
			*score = 100 + slot;
			*deaths = 0;
		};
		r.isroomhighlightedfunc = [](s16 room) { return room == 7 ? 1 : 0; };
		// Returning the pointer unmoved means that whatever the display list grows by was added by
		// the caller.
		r.hudfunc = [](Gfx *gdl) {
			s_Calls.hud++;
			return gdl;
		};
	}
};

} // namespace

TEST_F(ScenarioTable, FilledSlotsAnswerAndEmptyOnesPlayCombat)
{
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	mpParticipantConfig(0)->killcounts[1] = 2; // Combat: player 0 leads
	fillCaptureTheCase();
	ranking r[MP_MAX_PARTICIPANTS];

	for (s32 scenario : {0, 7}) { // Combat's row (no callbacks) and a damaged number
		g_MpSetup.scenario = (u8)scenario;
		SCOPED_TRACE(scenario);
		EXPECT_EQ(0, scenarioNumProps());
		EXPECT_EQ(8, scenarioGetMaxTeams());
		EXPECT_EQ(0, scenarioIsRoomHighlighted(7));
		// With no callback the colour must stay as it was, so the starting 1 has to come back.
		s32 rgb[3] = {1, 2, 3};
		scenarioHighlightRoom(7, &rgb[0], &rgb[1], &rgb[2]);
		EXPECT_EQ(1, rgb[0]);
		ASSERT_EQ(2, mpGetPlayerRankings(r));
		EXPECT_EQ(0u, r[0].teamnum);
	}

	g_MpSetup.scenario = MPSCENARIO_CAPTURETHECASE;
	scenarioInit();
	EXPECT_EQ(1, s_Calls.init);
	EXPECT_EQ(3, scenarioNumProps());
	EXPECT_EQ(4, scenarioGetMaxTeams());
	EXPECT_EQ(1, scenarioIsRoomHighlighted(7));
	ASSERT_EQ(2, mpGetPlayerRankings(r));
	// The callback gives slot 0 a score of 100 and slot 1 a score of 101. Slot 0's two kills,
	// which put it first under Combat, no longer count.
	EXPECT_EQ(1u, r[0].teamnum) << "the scenario's own score ranks slot 1 first";
	EXPECT_EQ(101, r[0].score);

	scenarioTick();
	EXPECT_EQ(1, s_Calls.tick);
	g_Vars.normmplayerisrunning = 0;
	scenarioTick();
	EXPECT_EQ(1, s_Calls.tick) << "no scenario tick outside a normal match";

	LogMark mark;
	g_MpSetup.scenario = 7;
	scenarioInit();
	// Scenario 7 falls back to Combat, whose row has no init callback, so the count stays at 1.
	EXPECT_EQ(1, s_Calls.init);
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: scenarioInit invalid scenario=7; using Combat"));
}

TEST_F(ScenarioTable, SavesWithoutCallbacksSkipAndWriteThirtyTwoBits)
{
	savebuffer b;
	savebufferClear(&b);
	// Without a save callback the scenario still fills its 32-bit field, which keeps whatever
	// follows in the record at a fixed place.
	scenarioWriteSave(&b);
	EXPECT_EQ(32u, b.bitpos);
	savebufferClear(&b);
	scenarioReadSave(&b, 0);
	EXPECT_EQ(8u, b.bitpos) << "version 0 stored one byte";
	// The buffer is not cleared between the two reads, so the positions add up: 8 bits for version
	// 0, then 32 for version 1, make 40.
	scenarioReadSave(&b, 1);
	EXPECT_EQ(40u, b.bitpos);
}

namespace {

/* The y of the last fill rectangle between start and end, -1 without. */
s32 barY(const Gfx *start, const Gfx *end)
{
	s32 y = -1;
	for (const Gfx *g = start; g < end; g++) {
		// The top byte of a command's first word is its opcode.
		if ((g->words.w0 >> 24) == GBI_FILLRECT) {
			// The y is stored two bits up and ten bits wide: 219 is held as 219 * 4 = 876, and 876
			// >> 2 gives 219 again. Later rectangles overwrite earlier ones.
			y = (s32)((g->words.w1 >> 2) & 0x3ff);
		}
	}
	return y;
}

} // namespace

TEST_F(ScenarioTable, HudRunsItsPrologueAndTheTeamBarSitsOnTheSharedEdge)
{
	// The view covers rows 100 to 100 + 120 - 1 = 219, which are the two bar positions expected
	// below.
	viSetViewPosition(0, 100);
	viSetViewSize(320, 120);
	Gfx buf[64];
	fillCaptureTheCase();
	g_MpSetup.scenario = MPSCENARIO_CAPTURETHECASE;
	EXPECT_EQ(buf + 8, scenarioRenderHud(buf)) << "eight commands of render state, then the scenario's HUD";
	EXPECT_EQ(1, s_Calls.hud);
	g_MpSetup.paused = 2;
	EXPECT_EQ(buf, scenarioRenderHud(buf)) << "no scenario HUD once the match has ended";
	g_MpSetup.paused = 0;

	// Teams and the team bar on: bottom edge for player 0, and for player 1 of three.
	g_MpSetup.scenario = MPSCENARIO_COMBAT;
	// Bit 0x2 turns teams on and 0x200 shows the team bar.
	g_MpSetup.options = 0x2 | 0x200;
	playerstats stats = {};
	g_Vars.currentplayerstats = &stats;
	struct Case {
		s32 players, current, y;
	};
	// The bar lies on the edge between upper and lower views: row 219 for a view in the upper
	// half, row 100 for one in the lower half. Player 1 is below with two players but above with
	// three, so its bar moves from 100 to 219.
	for (const Case c : {Case{2, 0, 219}, Case{2, 1, 100}, Case{3, 1, 219}, Case{3, 2, 100}}) {
		SCOPED_TRACE(c.current);
		// The pool is set up anew so that players of the former case do not add to this one's
		// count.
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		for (s32 i = 0; i < c.players; i++) {
			mpAddParticipantAt(i, PARTICIPANT_LOCAL, 0, 0, i);
		}
		g_Vars.currentplayernum = c.current;
		stats.mpindex = c.current;
		EXPECT_EQ(c.y, barY(buf, scenarioRenderHud(buf)));
	}
	// The last case left three players, so taking out 1 and 2 leaves player 0 alone.
	mpRemoveParticipant(1);
	mpRemoveParticipant(2);
	EXPECT_EQ(buf, scenarioRenderHud(buf)) << "one human player has no bar";
	g_Vars.currentplayerstats = nullptr;
	g_MpSetup.options = 0;
}

TEST_F(ScenarioTable, ChrsShareATeamOnlyWithTeamsOnAndValidIndexes)
{
	// Zero initialisation puts a in team 0 as well, so a and b match while c differs.
	mpchrconfig a = {}, b = {}, c = {};
	b.team = 0;
	c.team = 3;
	g_MpAllChrConfigPtrs[0] = &a;
	g_MpAllChrConfigPtrs[1] = &b;
	g_MpAllChrConfigPtrs[2] = &c;
	g_MpNumChrs = 3;
	EXPECT_EQ(0, scenarioChrsAreSameTeam(0, 1)) << "teams off";
	g_MpSetup.options = 0x2;
	EXPECT_EQ(1, scenarioChrsAreSameTeam(0, 1));
	EXPECT_EQ(0, scenarioChrsAreSameTeam(0, 2));
	// Valid indexes run from 0 to g_MpNumChrs - 1, so with three chrs index 3 is the first one out
	// of range.
	EXPECT_EQ(0, scenarioChrsAreSameTeam(0, 3));
	EXPECT_EQ(0, scenarioChrsAreSameTeam(-1, 0));
	g_MpNumChrs = 0;
	memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
	g_MpSetup.options = 0;
}

TEST_F(Scenario, ACommandingPlayerSeesOnlyItsSimulantInItsTeamColour)
{
	// Player 0 (team 0, team highlight on) with two simulants of teams 1 and 2.
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpchrconfig *me = mpParticipantConfig(0);
	me->team = 0;
	me->displayoptions = 8 | 1;
	playerstats stats = {};
	stats.mpindex = 0;
	g_Vars.currentplayerstats = &stats;
	player pl = {};
	g_Vars.currentplayer = &pl;
	chrdata chrs[2] = {};
	mpchrconfig cfgs[2] = {};
	cfgs[0].team = 1;
	cfgs[1].team = 2;
	prop props[2] = {};
	// The two global arrays run in parallel: entry i holds a chr and its config, so the order here
	// decides which team a prop's chr belongs to.
	for (s32 i = 0; i < 2; i++) {
		props[i].type = PROPTYPE_CHR;
		props[i].chr = &chrs[i];
		g_MpAllChrPtrs[i] = &chrs[i];
		g_MpAllChrConfigPtrs[i] = &cfgs[i];
	}
	g_MpNumChrs = 2;

	struct Case {
		u32 options;
		bool commanding;
		s32 prop;
		s32 shown, r, g, b, maxalpha;
	};
	const Case cases[] = {
		{0x2, true, 0, 1, 0x00, 0x55, 0xFF, 128}, // the commanded simulant: its team (blue), alpha up to 128
		{0x2, true, 1, 0, 0, 0, 0, 0},            // every other chr: nothing
		{0x2 | 0x10, true, 0, 1, 0x00, 0x55, 0xFF, 128}, // even with Combat's no-team-highlight bit
		{0x2, false, 1, 1, 0x00, 0xFF, 0x00, 75},  // not commanding: the team colour (green)
		{0x0, true, 1, 1, 0x00, 0xCD, 0xFF, 205},  // teams off: the commanded one is nobody special
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.options << " " << c.commanding << " " << c.prop);
		g_MpSetup.options = c.options;
		// The commanded simulant is chrs[0] whenever there is one, so prop 0 is the commanded one
		// in the table and prop 1 is the other.
		pl.commandingaibot = c.commanding ? &chrs[0] : nullptr;
		s32 colour[4] = {-1, -1, -1, -1};
		ASSERT_EQ(c.shown, scenarioHighlightProp(&props[c.prop], colour));
		if (c.shown) {
			EXPECT_EQ(c.r, colour[0]);
			EXPECT_EQ(c.g, colour[1]);
			EXPECT_EQ(c.b, colour[2]);
			EXPECT_LE(colour[3], c.maxalpha);
			// Together with the upper bound this pins the steady highlight to exactly 75; the
			// other shown rows only have to lie between 0 and their maximum.
			EXPECT_GE(colour[3], c.maxalpha == 75 ? 75 : 0) << "the team highlight is steady";
		}
	}
	g_MpNumChrs = 0;
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
	memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
	g_Vars.currentplayerstats = nullptr;
	g_Vars.currentplayer = nullptr;
	g_MpSetup.options = 0;
}

TEST_F(Scenario, IntroPadsBeyondTheListsAreRefusedWithOneWarning)
{
	struct Case {
		s32 scenario;
		s32 command, words, count;
	};
	// 70 briefcase or uplink pads keep 60; 12 hills keep 9; 8 spawn pads of a base keep 6; base 4 is refused.
	for (const Case c : {Case{MPSCENARIO_HOLDTHEBRIEFCASE, 9, 3, 70}, Case{MPSCENARIO_HACKERCENTRAL, 10, 3, 70},
			 Case{MPSCENARIO_KINGOFTHEHILL, 11, 2, 12}, Case{MPSCENARIO_CAPTURETHECASE, 10, 3, 8}}) {
		SCOPED_TRACE(c.scenario);
		std::vector<s32> intro;
		for (s32 i = 0; i < c.count; i++) {
			if (c.words == 3) {
				// Base 1 is used so that base 0 stays untouched, and its home pad can show whether
				// a refused command wrote to the wrong base.
				intro.insert(intro.end(), {c.command, 1, 100 + i});
			} else {
				intro.insert(intro.end(), {c.command, 100 + i});
			}
		}
		// One more command for base 4, past the four bases 0 to 3, and then the end. Where the
		// list is already full this is one pad too many as well, yet the whole walk may warn only
		// once.
		intro.insert(intro.end(), {9, 4, 55, 12});
		resetFor(c.scenario);
		LogMark mark;
		scenarioWalkIntro(intro.data(), (s32)intro.size());
		EXPECT_EQ(1u, mark.count("SCENARIO: the stage's intro")) << "one warning per stage load";
		switch (c.scenario) {
		case MPSCENARIO_HOLDTHEBRIEFCASE:
			EXPECT_EQ(60, g_ScenarioData.htb.nextindex);
			// Pads are numbered from 100, so the 60th one kept is 100 + 59 = 159: the first pads
			// stay and the later ones are refused.
			EXPECT_EQ(159, g_ScenarioData.htb.padnums[59]);
			break;
		case MPSCENARIO_HACKERCENTRAL:
			EXPECT_EQ(60, g_ScenarioData.htm.numpads);
			break;
		case MPSCENARIO_KINGOFTHEHILL:
			EXPECT_EQ(9, g_ScenarioData.koh.hillcount);
			break;
		default:
			EXPECT_EQ(6, g_ScenarioData.ctc.spawnpadsperteam[1].numspawnpads);
			EXPECT_EQ(-1, g_ScenarioData.ctc.spawnpadsperteam[0].homepad);
			break;
		}
	}
}
