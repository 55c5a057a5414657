// King of the hill through the scenario row: the hill's pad (pad 0 with fewer
// than two hill pads), the holder among the teams present (contested, dead
// chrs, a holder leaving), the point after the hill time and again while the
// team stays, the mobile hill's fade and move, the score with the kill score,
// the holder's countdown and a seeded rerun.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "pad_fixture.h"
#include "scenario_fakes.h"

#include "game/bossfile.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "langmanifest.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

using qvtest::g_ScenarioRec;

namespace {

// Sound numbers as g_ScenarioRec.sounds stores them: kHillEntered is expected when a team takes
// the hill, kScorePoint when its hill time is full.
constexpr s32 kScorePoint = 1464;
constexpr s32 kHillEntered = 1465;
constexpr s32 kNumChrs = 6; /* 2 human players, 4 simulants */
constexpr s16 kHillRoomOfPad[] = {10, 11, 12, 13, 14, 15};

/* A stage of six pads, pad n in room 10 + n; two humans and four simulants. */
struct Koh : ::testing::Test {
	// padsSetFile() is given a pointer into this vector, so the bytes must live in the fixture
	// until TearDown() takes the pointer back.
	std::vector<uint8_t> padsfile;
	qvtest::ScenarioTextBank texts;
	chrdata chrs[kNumChrs] = {};
	prop props[kNumChrs] = {};
	aibot bots[kNumChrs] = {};
	player players[2] = {};
	mpchrconfig configs[kNumChrs] = {};

	void SetUp() override
	{
		// The recorder collects sounds and messages for the whole test, and the tests compare
		// complete lists, so it has to start empty.
		g_ScenarioRec = qvtest::ScenarioRecord();
		g_MpSetup = {};
		g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.mphilltime = 0;
		// One tick is worth four 240ths of a second. frames() does not change this, so 600 ticks
		// make 2400 units, which is ten seconds.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframenum = 100; // past the match-start messages
		qvtest::PadFileBuilder b;
		for (s32 n = 0; n < 6; n++) {
			qvtest::PadRecord r;
			// The room number sits above the low four bits of the header: room 10 is stored as
			// 0xA0.
			r.header = (u32)kHillRoomOfPad[n] << 4;
			// Each pad has its own x, so a hill position names its pad: pad 3 lies at (300, 5,
			// -150).
			r.pos = {100.0f * n, 5.0f, -50.0f * n};
			b.pads.push_back(r);
		}
		padsfile = b.build();
		padsSetFile(padsfile.data(), (u32)padsfile.size());

		static const char kJson[] = "{\"strings\":["
					    "{\"index\":20,\"text\":\"Point scored\\n\"},"
					    "{\"index\":21,\"text\":\"You have the hill\\n\"},"
					    "{\"index\":22,\"text\":\"%s has the hill\\n\"}]}";
		ASSERT_TRUE(texts.install(kJson, sizeof(kJson) - 1));
		static const char *kTeams[8] = {"Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Grey", "White"};
		for (s32 t = 0; t < 8; t++) {
			memset(g_BossFile.teamnames[t], 0, sizeof(g_BossFile.teamnames[t]));
			strncpy(g_BossFile.teamnames[t], kTeams[t], sizeof(g_BossFile.teamnames[t]));
		}

		g_MpNumChrs = kNumChrs;
		for (s32 i = 0; i < kNumChrs; i++) {
			chrs[i].prop = &props[i];
			props[i].chr = &chrs[i];
			props[i].type = i < 2 ? PROPTYPE_PLAYER : PROPTYPE_CHR;
			props[i].rooms[0] = 1; // outside every hill
			// -1 ends the room list, so each character stands in exactly one room.
			props[i].rooms[1] = -1;
			chrs[i].actiontype = ACT_STAND;
			chrs[i].aibot = i < 2 ? nullptr : &bots[i];
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = &configs[i];
			setTeam(i, 0);
		}
		for (s32 p = 0; p < 2; p++) {
			players[p].prop = &props[p];
			g_Vars.players[p] = &players[p];
		}
		g_Vars.players[2] = g_Vars.players[3] = nullptr;
		g_Vars.currentplayernum = 0;
		g_Vars.currentplayer = &players[0];
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		// Only the two humans enter the participant pool here; the simulants exist through the
		// character and config pointer arrays filled above.
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
		mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	}
	void TearDown() override
	{
		qvtest::scenarioTestClearMatch(kNumChrs);
		padsSetFile(nullptr, 0);
	}

	// Keeps both forms of the team in step: the character holds a bit mask and the config an
	// index, so team 3 is 8 in one and 3 in the other.
	void setTeam(s32 i, s32 team)
	{
		chrs[i].team = (u8)(1u << team);
		configs[i].team = (u8)team;
	}
	// Reads the hill's room at the moment of the call, so it must come after start(), and has to
	// be called again once the hill has moved.
	void enter(s32 i) { props[i].rooms[0] = g_ScenarioData.koh.hillrooms[0]; }
	void leave(s32 i) { props[i].rooms[0] = 1; }

	/* The match's start of stage: scenario init, the stage-load reset with its intro, the props. */
	void start(std::vector<s32> hillpads, u32 seed = 1)
	{
		// The intro is a flat command list: 11 and a pad number for each hill pad, then 12 as the
		// end. Pads {2, 3, 5} become 11, 2, 11, 3, 11, 5, 12.
		std::vector<s32> intro;
		for (s32 pad : hillpads) {
			intro.push_back(11);
			intro.push_back(pad);
		}
		intro.push_back(12);
		qvtest::scenarioTestStart(intro, seed);
	}
	void frames(s32 n)
	{
		for (s32 f = 0; f < n; f++) {
			scenarioTick();
		}
	}
};

} // namespace

TEST_F(Koh, InitForcesTeamsAndPlacesTheHillAtPadZeroWithFewerThanTwoHillPads)
{
	const struct {
		std::vector<s32> pads;
		s16 room;
	} cases[] = {
		{{}, kHillRoomOfPad[0]},
		{{4}, kHillRoomOfPad[0]}, // a single hill pad is not used either
	};
	for (const auto &c : cases) {
		// Cleared for each case, so the team option checked below can only have been set by the
		// start itself.
		g_MpSetup.options = 0;
		start(c.pads);
		EXPECT_TRUE(g_MpSetup.options & MPOPTION_TEAMSENABLED);
		// The count still reports the single pad that was listed, although the hill is placed at
		// pad 0 instead of it.
		EXPECT_EQ(c.pads.size(), (size_t)g_ScenarioData.koh.hillcount);
		EXPECT_EQ(0, g_ScenarioData.koh.hillindex);
		EXPECT_EQ(c.room, g_ScenarioData.koh.hillrooms[0]);
		EXPECT_EQ(-1, g_ScenarioData.koh.hillrooms[1]);
		EXPECT_EQ(-1, g_ScenarioData.koh.occupiedteam);
		EXPECT_FLOAT_EQ(5.0f, g_ScenarioData.koh.hillpos[1]) << "no floor under the pad: its own height";
		EXPECT_TRUE(scenarioIsRoomHighlighted(c.room));
		// Room 14 belongs to pad 4, the pad listed in the second case; it must stay dark because
		// that pad is passed over.
		EXPECT_FALSE(scenarioIsRoomHighlighted(kHillRoomOfPad[4]));
	}
}

TEST_F(Koh, HillIsOneOfTheHillPads)
{
	start({2, 3, 5}, 7);
	const s16 room = g_ScenarioData.koh.hillrooms[0];
	// The index counts within the listed hill pads, not the stage's pads: index 1 means pad 3,
	// hence room 13 and x 300.
	const s32 index = g_ScenarioData.koh.hillindex;
	ASSERT_GE(index, 0);
	ASSERT_LT(index, 3);
	const s32 pads[] = {2, 3, 5};
	EXPECT_EQ(kHillRoomOfPad[pads[index]], room);
	EXPECT_FLOAT_EQ(100.0f * pads[index], g_ScenarioData.koh.hillpos[0]);
}

TEST_F(Koh, AloneTeamTakesTheHillAndScoresAfterTheHillTime)
{
	setTeam(0, 1);
	setTeam(1, 2);
	setTeam(2, 1);
	start({});
	const LogMark mark;
	enter(0);
	enter(2);
	frames(1);
	EXPECT_EQ(1, g_ScenarioData.koh.occupiedteam);
	// Two members enter in the same frame, yet the taking is announced with one sound.
	EXPECT_EQ(std::vector<s32>{kHillEntered}, g_ScenarioRec.sounds);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("You have the hill"));
	EXPECT_EQ(std::vector<s32>{1}, g_ScenarioRec.recipients("Blue has the hill")) << "the other team's player, with the team name";

	// 10 s of 240ths at 4 per frame: the point comes with frame 600 after the taking frame.
	frames(599);
	// The taking frame adds no time, so 599 further frames give 2396 units, just short of the 2400
	// needed.
	EXPECT_EQ(0, configs[0].numpoints);
	frames(1);
	EXPECT_EQ(1, configs[0].numpoints);
	EXPECT_EQ(1, configs[2].numpoints) << "every member in the hill";
	EXPECT_EQ(0, configs[1].numpoints);
	EXPECT_EQ(kScorePoint, g_ScenarioRec.sounds.back());
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Point scored"));
	EXPECT_EQ(1u, mark.count("SCENARIO: hill point to 0 (total 1)"));
	EXPECT_EQ(1u, mark.count("SCENARIO: hill point to 2 (total 1)"));

	// Without the mobile hill the team goes on scoring while it stays.
	frames(600);
	EXPECT_EQ(2, configs[0].numpoints);
	EXPECT_EQ(0, g_ScenarioData.koh.movehill);

	// The hill time counts: 30 + 10 s.
	g_Vars.mphilltime = 30;
	// The time restarted with the second point. 40 s are 9600 units: 2399 frames reach 9596 and
	// the next one completes them.
	frames(2399);
	EXPECT_EQ(2, configs[0].numpoints);
	frames(1);
	EXPECT_EQ(3, configs[0].numpoints);
}

TEST_F(Koh, ContestedHillKeepsItsHolderWithItsTimeStanding)
{
	setTeam(0, 0);
	setTeam(1, 3);
	setTeam(3, 3);
	setTeam(4, 5);
	start({});
	enter(0);
	frames(101);
	ASSERT_EQ(0, g_ScenarioData.koh.occupiedteam);
	const s16 held = g_ScenarioData.koh.elapsed240;
	// Of the 101 frames the first takes the hill and the other 100 add 4 units each.
	EXPECT_EQ(400, held);

	enter(3);
	// If time ran while contested, 1000 frames would add 4000 units, more than a point needs, so
	// the zero score below proves that it stands.
	frames(1000);
	EXPECT_EQ(0, g_ScenarioData.koh.occupiedteam) << "contested: the holder keeps the hill";
	EXPECT_EQ(held, g_ScenarioData.koh.elapsed240) << "its time stands";
	EXPECT_EQ(0, configs[0].numpoints);

	// With two other teams there when the holder leaves, nobody holds it.
	enter(4);
	leave(0);
	const size_t msgs = g_ScenarioRec.hudmsgs.size();
	frames(1);
	EXPECT_EQ(-1, g_ScenarioData.koh.occupiedteam);
	EXPECT_EQ(0, g_ScenarioData.koh.elapsed240);
	EXPECT_EQ(msgs, g_ScenarioRec.hudmsgs.size()) << "falling to nobody says nothing";

	leave(4);
	frames(1);
	EXPECT_EQ(3, g_ScenarioData.koh.occupiedteam) << "one team alone takes it";
}

TEST_F(Koh, DeadChrsInTheHillDoNotCount)
{
	setTeam(0, 0);
	setTeam(1, 2);
	setTeam(2, 4);
	start({});
	enter(0);
	enter(1);
	enter(2);
	// Death is read from different places: a player's from its player record, a simulant's from
	// its character's action.
	players[1].isdead = 1;
	chrs[2].actiontype = ACT_DEAD;
	frames(1);
	EXPECT_EQ(0, g_ScenarioData.koh.occupiedteam) << "a dead player and a dead simulant do not contest";
	// A chr that is still dying counts as dead too. Were it a contest, the holder's time would
	// stand and the point after 600 frames would not come.
	chrs[2].actiontype = ACT_DIE;
	frames(600);
	EXPECT_EQ(1, configs[0].numpoints);

	players[0].isdead = 1;
	frames(1);
	EXPECT_EQ(-1, g_ScenarioData.koh.occupiedteam) << "nobody living: no holder";
}

TEST_F(Koh, MobileHillFadesToWhiteThenMovesToAnotherPad)
{
	g_MpSetup.options = MPOPTION_KOH_MOBILEHILL;
	setTeam(0, 1);
	start({1, 2, 3, 4}, 99);
	const s32 first = g_ScenarioData.koh.hillindex;
	enter(0);
	frames(601);
	ASSERT_EQ(1, configs[0].numpoints);
	ASSERT_EQ(1, g_ScenarioData.koh.movehill);
	s32 moved = 0;
	// The bound turns a fade that never finishes into a failure at the assertion below instead of
	// an endless loop.
	for (s32 f = 0; f < 2000 && g_ScenarioData.koh.movehill; f++) {
		frames(1);
		moved++;
		// The holder is still standing in the old hill during the fade, but gathers no time
		// towards another point.
		EXPECT_EQ(0, g_ScenarioData.koh.elapsed240);
	}
	ASSERT_EQ(0, g_ScenarioData.koh.movehill);
	EXPECT_GT(moved, 1) << "the colour eases over frames before the move";
	EXPECT_NE(first, g_ScenarioData.koh.hillindex);
	EXPECT_EQ(-1, g_ScenarioData.koh.occupiedteam);
	const s32 pads[] = {1, 2, 3, 4};
	EXPECT_EQ(kHillRoomOfPad[pads[g_ScenarioData.koh.hillindex]], g_ScenarioData.koh.hillrooms[0]);
	EXPECT_GE(g_ScenarioData.koh.colourfracb, 0.95f);

	// The room's light follows the colour: a held hill tints towards the team.
	s32 r = 200, g = 200, b = 200;
	scenarioHighlightRoom(g_ScenarioData.koh.hillrooms[0], &r, &g, &b);
	// With the blue fraction at 0.95 or more, a light of 200 keeps at least 190.
	EXPECT_GE(b, 190);
	s32 r2 = 200, g2 = 200, b2 = 200;
	// The hill pads here lie in rooms 11 to 14, so room 10 is normally the one asked about; 99
	// stands by in case room 10 were the hill.
	scenarioHighlightRoom(kHillRoomOfPad[0] == g_ScenarioData.koh.hillrooms[0] ? 99 : kHillRoomOfPad[0], &r2, &g2, &b2);
	EXPECT_EQ(200, r2) << "other rooms keep their light";
}

TEST_F(Koh, ScoreIsPointsPlusTheKillScoreWithItsOption)
{
	start({});
	mpchrconfig *c = mpParticipantConfig(0);
	c->numpoints = 4;
	c->killcounts[1] = 3; // kills of participant 1
	c->killcounts[0] = 1; // a suicide
	c->numdeaths = 2;
	// Both start at -1, a value neither result should have, so an output left unwritten would
	// show.
	s32 score = -1, deaths = -1;
	scenarioCalculatePlayerScore(c, 0, &score, &deaths);
	EXPECT_EQ(4, score);
	EXPECT_EQ(2, deaths);
	g_MpSetup.options |= MPOPTION_SCENARIO_KILLSCORE;
	// start() has forced teams on, so the option is cleared again before the kill score is added.
	g_MpSetup.options &= ~MPOPTION_TEAMSENABLED;
	scenarioCalculatePlayerScore(c, 0, &score, &deaths);
	// Kills of others add and suicides subtract: 4 points, plus 3, minus 1, gives 6.
	EXPECT_EQ(4 + 3 - 1, score);
}

TEST_F(Koh, CountdownShowsOnlyForTheHoldingTeam)
{
	setTeam(0, 1);
	setTeam(1, 2);
	start({});
	Gfx buf[256];
	enter(0);
	frames(1);
	g_Vars.currentplayernum = 1;
	// The renderer returns the advanced display list pointer; getting buf back means that nothing
	// was drawn.
	EXPECT_EQ(buf, kohRenderHud(buf)) << "the other team sees no countdown";
	g_ScenarioData.koh.movehill = 1;
	g_Vars.currentplayernum = 0;
	EXPECT_EQ(buf, kohRenderHud(buf)) << "nor while the hill moves";
}

TEST_F(Koh, SeededRerunGivesTheSameHillsAndPoints)
{
	g_MpSetup.options = MPOPTION_KOH_MOBILEHILL;
	auto run = [&](u32 seed) {
		setTeam(0, 1);
		// The configs outlive a run, so points from the first would otherwise carry into the
		// second.
		configs[0].numpoints = 0;
		start({1, 2, 3, 4, 5}, seed);
		std::vector<s32> hills{g_ScenarioData.koh.hillindex};
		for (s32 f = 0; f < 6000; f++) {
			// Entering again before each tick makes the chr follow the hill, so scoring and moving
			// go on for all 6000 frames.
			enter(0);
			const s32 before = g_ScenarioData.koh.hillindex;
			frames(1);
			if (g_ScenarioData.koh.hillindex != before) {
				hills.push_back(g_ScenarioData.koh.hillindex);
			}
		}
		// The points go last into the same list, so one comparison covers the order of hills and
		// the score.
		hills.push_back(configs[0].numpoints);
		return hills;
	};
	const std::vector<s32> a = run(1234);
	const std::vector<s32> b = run(1234);
	EXPECT_EQ(a, b);
	// The list also holds the starting hill and the points, so five entries mean at least three
	// moves.
	EXPECT_GE(a.size(), 5u) << "the hill moved several times";
}
