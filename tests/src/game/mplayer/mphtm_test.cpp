// Hacker central through the scenario row: the terminal pad drawn among the
// pads above 0 (pad 0 and one warning without), the terminal's use, the
// download pausing while turned away, ending past 250 units or 200 above, its
// point after 20 s, and a second carrier waiting for the running download.
// The terminal's placement is answered by the test (-Wl,--wrap), the uplink's
// by mphtb_test.cpp's, the inventories and hands by scenario_fakes.cpp.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <deque>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "scenario_fakes.h"

#include "game/bot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "langmanifest.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

using qvtest::g_ScenarioRec;

namespace {

struct Terminals {
	std::deque<prop> props;
	std::vector<s32> pads;
} s_T;

} // namespace

extern "C" void __wrap_setupCreateObject(defaultobj *obj, s32 cmdindex)
{
	(void)cmdindex;
	s_T.pads.push_back(obj->pad);
	prop &p = s_T.props.emplace_back();
	p.type = PROPTYPE_OBJ;
	p.obj = obj;
	p.pos = {100.0f * obj->pad, 0.0f, 0.0f};
	obj->prop = &p;
}

namespace {

constexpr s32 kNumChrs = 4; /* 2 human players, 2 simulants */

struct Htm : ::testing::Test {
	qvtest::ScenarioTextBank texts;
	chrdata chrs[kNumChrs] = {};
	prop chrprops[kNumChrs] = {};
	aibot bots[kNumChrs] = {};
	player players[2] = {};
	mpchrconfig configs[kNumChrs] = {};

	void SetUp() override
	{
		g_ScenarioRec = qvtest::ScenarioRecord();
		s_T.props.clear();
		s_T.pads.clear();
		g_Vars.activeprops = nullptr;
		g_MpSetup = {};
		g_MpSetup.scenario = MPSCENARIO_HACKERCENTRAL;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframenum = 100;
		static const char kJson[] = "{\"strings\":["
					    "{\"index\":16,\"text\":\"Download complete\\n\"},"
					    "{\"index\":17,\"text\":\"Connection broken\\n\"},"
					    "{\"index\":18,\"text\":\"Starting download\\n\"},"
					    "{\"index\":19,\"text\":\"You need the uplink\\n\"}]}";
		ASSERT_TRUE(texts.install(kJson, sizeof(kJson) - 1));
		g_MpNumChrs = kNumChrs;
		for (s32 i = 0; i < kNumChrs; i++) {
			chrs[i].prop = &chrprops[i];
			chrprops[i].chr = &chrs[i];
			chrprops[i].type = i < 2 ? PROPTYPE_PLAYER : PROPTYPE_CHR;
			chrprops[i].pos = {500.0f, 0.0f, -2000.0f};
			chrs[i].aibot = i < 2 ? nullptr : &bots[i];
			bots[i].weaponnum = WEAPON_UNARMED;
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = &configs[i];
		}
		for (s32 p = 0; p < 2; p++) {
			players[p].prop = &chrprops[p];
			g_Vars.players[p] = &players[p];
		}
		g_Vars.players[2] = g_Vars.players[3] = nullptr;
		setCurrentPlayerNum(0);
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
		mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	}
	void TearDown() override { qvtest::scenarioTestClearMatch(kNumChrs); }

	void start(std::vector<s32> pads, u32 seed = 9)
	{
		qvtest::scenarioTestStart(qvtest::scenarioTestPadIntro(pads), seed);
	}
	void frames(s32 n)
	{
		qvtest::scenarioTestFrames(n, chrs, 2, kNumChrs);
	}
	prop *terminal() { return g_ScenarioData.htm.terminals[0].prop; }
	/* Player p with the uplink in hand, dist in front of the terminal (facing it), height above it. */
	void carry(s32 p, f32 dist, f32 height = 0.0f)
	{
		g_ScenarioRec.held[p].insert(WEAPON_DATAUPLINK);
		g_ScenarioRec.hand[p] = WEAPON_DATAUPLINK;
		chrprops[p].pos = {terminal()->pos.x, terminal()->pos.y + height, terminal()->pos.z - dist};
		players[p].vv_theta = 0.0f; // the terminal lies along +z
	}
	void use(s32 i) { scenarioHandleActivatedProp(&chrs[i], terminal()); }
};

} // namespace

TEST_F(Htm, TerminalPadIsDrawnAmongPadsAboveZero)
{
	const LogMark mark;
	start({0, 5, 0});
	ASSERT_EQ(1u, s_T.pads.size());
	EXPECT_EQ(5, s_T.pads[0]) << "the one eligible pad";
	EXPECT_EQ(1, g_ScenarioData.htm.numterminals) << "the draw ends when no eligible pad is left";
	ASSERT_NE(nullptr, terminal());
	EXPECT_EQ(342, terminal()->obj->modelnum);
	EXPECT_TRUE(terminal()->obj->flags3 & 0x2000) << "usable as a terminal";
	EXPECT_EQ(0u, mark.count("no terminal pad"));
	EXPECT_EQ(2, scenarioNumProps());

	TearDown();
	SetUp();
	const LogMark mark2;
	start({0});
	ASSERT_EQ(1u, s_T.pads.size());
	EXPECT_EQ(0, s_T.pads[0]);
	EXPECT_EQ(1u, mark2.count("no terminal pad numbered above 0"));
}

TEST_F(Htm, DownloadPausesTurnedAwayEndsOutOfRangeAndScoresAfterTwentySeconds)
{
	start({4, 6});
	ASSERT_NE(nullptr, terminal());
	// Without the uplink, using the terminal only says so.
	use(0);
	frames(1);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("You need the uplink"));
	EXPECT_EQ(-1, g_ScenarioData.htm.dlplayernum);

	carry(0, 100.0f);
	use(0);
	frames(1);
	EXPECT_EQ(0, g_ScenarioData.htm.dlplayernum);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Starting download"));
	EXPECT_FALSE(terminal()->obj->hidden & 0x4000) << "the use is consumed";
	const s32 at = g_ScenarioData.htm.dltime240[0];

	// Turned away: paused, still downloading.
	players[0].vv_theta = 90.0f;
	frames(50);
	EXPECT_EQ(at, g_ScenarioData.htm.dltime240[0]);
	EXPECT_EQ(0, g_ScenarioData.htm.dlplayernum);
	// Exactly at 250 units the download goes on while facing the terminal, and ends once turned away.
	players[0].vv_theta = 0.0f;
	carry(0, 250.0f);
	frames(10);
	EXPECT_EQ(at + 40, g_ScenarioData.htm.dltime240[0]);
	players[0].vv_theta = 90.0f;
	frames(1);
	EXPECT_EQ(-1, g_ScenarioData.htm.dlplayernum);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Connection broken"));

	// Height above 200 ends it too.
	carry(0, 100.0f, 201.0f);
	use(0);
	frames(1);
	EXPECT_EQ(-1, g_ScenarioData.htm.dlplayernum);
	EXPECT_EQ(2u, g_ScenarioRec.recipients("Connection broken").size());

	// In range and facing for 20 s (and a frame past): a download, two points.
	const LogMark mark;
	carry(0, 100.0f);
	use(0);
	frames(1200);
	EXPECT_EQ(4800, g_ScenarioData.htm.dltime240[0]) << "not yet above 20 s";
	EXPECT_EQ(0, g_ScenarioData.htm.numpoints[0]);
	frames(1);
	EXPECT_EQ(1, g_ScenarioData.htm.numpoints[0]);
	EXPECT_EQ(-1, g_ScenarioData.htm.dlplayernum);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Download complete"));
	EXPECT_EQ(1u, mark.count("SCENARIO: uplink point to 0 (total 2)"));
	s32 score = -1, deaths = -1;
	scenarioCalculatePlayerScore(&configs[0], 0, &score, &deaths);
	EXPECT_EQ(2, score);
}

// The carrier's radar dot and the glow: each only with its option, the dot only for the uplink's carrier, the glow
// for the uplink lying and the terminal.
TEST_F(Htm, RadarAndGlowFollowTheirOptions)
{
	start({4, 6});
	ASSERT_NE(nullptr, terminal());
	g_ScenarioData.htm.uplink = &chrprops[2];
	union Gfx *gdl = nullptr;
	EXPECT_EQ(0, htmRadarChr(&gdl, &chrprops[2])) << "off without the option";
	g_MpSetup.options = MPOPTION_HTM_ONRADAR;
	EXPECT_EQ(1, htmRadarChr(&gdl, &chrprops[2]));
	EXPECT_EQ(0, htmRadarChr(&gdl, &chrprops[0])) << "not the carrier";
	g_ScenarioData.htm.uplink = terminal();
	EXPECT_EQ(0, htmRadarChr(&gdl, terminal())) << "not a character";

	s32 colour[4] = {};
	EXPECT_EQ(0, htmHighlightProp(terminal(), colour));
	g_MpSetup.options = MPOPTION_HTM_HIGHLIGHT;
	EXPECT_EQ(1, htmHighlightProp(terminal(), colour));
	EXPECT_EQ((std::vector<s32>{0, 255, 0, 64}), std::vector<s32>(colour, colour + 4));
	EXPECT_EQ(0, htmHighlightProp(&chrprops[2], colour)) << "a carrier does not glow";
}

TEST_F(Htm, SecondCarrierWaitsForTheRunningDownload)
{
	start({4, 6});
	ASSERT_NE(nullptr, terminal());
	// A simulant with the uplink facing the terminal downloads.
	bots[2].hasuplink = 1;
	chrprops[2].pos = {terminal()->pos.x, 0.0f, terminal()->pos.z - 50.0f};
	frames(1);
	ASSERT_EQ(2, g_ScenarioData.htm.dlplayernum);
	// The player with an uplink too uses the terminal: it waits.
	carry(0, 100.0f);
	use(0);
	frames(100);
	EXPECT_EQ(2, g_ScenarioData.htm.dlplayernum);
	EXPECT_EQ(0, g_ScenarioData.htm.dltime240[0]);
	EXPECT_TRUE(g_ScenarioRec.recipients("Starting download").empty());
	// The simulant's download ends (it lets the uplink go): the player's next use starts its own.
	for (s32 f = 0; f < 2000 && g_ScenarioData.htm.numpoints[2] == 0; f++) {
		frames(1);
	}
	EXPECT_EQ(1, g_ScenarioData.htm.numpoints[2]);
	EXPECT_EQ(-1, g_ScenarioData.htm.dlplayernum);
	bots[2].hasuplink = 0;
	use(0);
	frames(1);
	EXPECT_EQ(0, g_ScenarioData.htm.dlplayernum);
}
