// Hold the briefcase through the scenario row on a list of props the test
// builds: where the briefcase is placed (a crate's pad with the crate
// removed, a scenario pad, pad 0), the token found again each frame (in the
// world, a player's, a simulant's, or a new one), the point after 30 s of
// carrying and none after 29.9 s, the pick-up by a player and by a simulant,
// the score and a seeded rerun. The weapon placement and the player's
// inventory are answered by the test (linked with -Wl,--wrap).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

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

/* The world the wraps answer from. */
struct World {
	std::deque<prop> props; /* stable addresses */
	std::vector<std::pair<s32, s32>> placed; /* pad, command index */
	bool placefails = false;
} s_W;

void s_link(prop *p)
{
	p->next = g_Vars.activeprops;
	p->prev = nullptr;
	if (g_Vars.activeprops) {
		g_Vars.activeprops->prev = p;
	}
	g_Vars.activeprops = p;
}

void s_unlink(prop *p)
{
	if (p->prev) {
		p->prev->next = p->next;
	} else if (g_Vars.activeprops == p) {
		g_Vars.activeprops = p->next;
	}
	if (p->next) {
		p->next->prev = p->prev;
	}
	p->next = p->prev = nullptr;
}

} // namespace

extern "C" {
void __wrap_setupPlaceWeapon(weaponobj *weapon, s32 cmdindex)
{
	s_W.placed.push_back({weapon->base.pad, cmdindex});
	if (s_W.placefails) {
		return;
	}
	// As the setup leaves a placed object: its prop in the list, able to regenerate.
	prop &p = s_W.props.emplace_back();
	p.type = PROPTYPE_WEAPON;
	p.weapon = weapon;
	p.pos = {100.0f * weapon->base.pad, 0.0f, 0.0f};
	weapon->base.prop = &p;
	weapon->base.hidden2 |= OBJH2FLAG_CANREGEN;
	s_link(&p);
}
}

namespace {

constexpr s32 kNumChrs = 4; /* 2 human players, 2 simulants */

struct Htb : ::testing::Test {
	qvtest::ScenarioTextBank texts;
	chrdata chrs[kNumChrs] = {};
	prop chrprops[kNumChrs] = {};
	aibot bots[kNumChrs] = {};
	player players[2] = {};
	mpchrconfig configs[kNumChrs] = {};
	multiammocrateobj crates[3] = {};
	prop crateprops[3] = {};

	void SetUp() override
	{
		g_ScenarioRec = qvtest::ScenarioRecord();
		s_W.props.clear();
		s_W.placed.clear();
		s_W.placefails = false;
		g_Vars.activeprops = nullptr;
		g_MpSetup = {};
		g_MpSetup.scenario = MPSCENARIO_HOLDTHEBRIEFCASE;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframenum = 100;
		static const char kJson[] = "{\"strings\":["
					    "{\"index\":0,\"text\":\"%s has the %s\\n\"},"
					    "{\"index\":24,\"text\":\"Point for holding\\n\"}]}";
		ASSERT_TRUE(texts.install(kJson, sizeof(kJson) - 1));
		g_MpNumChrs = kNumChrs;
		for (s32 i = 0; i < kNumChrs; i++) {
			chrs[i].prop = &chrprops[i];
			chrprops[i].chr = &chrs[i];
			chrprops[i].type = i < 2 ? PROPTYPE_PLAYER : PROPTYPE_CHR;
			chrprops[i].pos = {1.0f * i, 2.0f, 3.0f};
			chrs[i].aibot = i < 2 ? nullptr : &bots[i];
			snprintf(configs[i].name, sizeof(configs[i].name), "Chr%d\n", i);
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = &configs[i];
		}
		for (s32 p = 0; p < 2; p++) {
			players[p].prop = &chrprops[p];
			g_Vars.players[p] = &players[p];
			g_Vars.playerstats[p] = {};
		}
		g_Vars.players[2] = g_Vars.players[3] = nullptr;
		setCurrentPlayerNum(0);
		for (s32 c = 0; c < 3; c++) {
			crates[c].base.type = OBJTYPE_MULTIAMMOCRATE;
			crates[c].base.pad = (s16)(10 + c);
			crates[c].base.prop = &crateprops[c];
			crateprops[c].type = PROPTYPE_OBJ;
			crateprops[c].obj = &crates[c].base;
		}
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
		mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, 0, 1);
	}
	void TearDown() override { qvtest::scenarioTestClearMatch(kNumChrs); }

	void restart()
	{
		TearDown();
		for (s32 c = 0; c < 3; c++) {
			crates[c] = {};
			crateprops[c] = {};
		}
		SetUp();
	}
	void addCrates(s32 n)
	{
		for (s32 c = n - 1; c >= 0; c--) {
			s_link(&crateprops[c]);
		}
	}
	/* Scenario init, the stage-load reset with scenario pads from the intro, the props. */
	void start(std::vector<s32> pads = {}, u32 seed = 3)
	{
		qvtest::scenarioTestStart(qvtest::scenarioTestPadIntro(pads), seed);
	}
	/* One frame: the scenario tick, then each simulant's and the current player's tick. */
	void frames(s32 n)
	{
		qvtest::scenarioTestFrames(n, chrs, 2, kNumChrs);
	}
	prop *briefcase() { return g_HtbTokenObj.base.prop; }
	/* A player picks the briefcase up as the pick-up code does, then the object is freed. */
	void playerPicksUp(s32 p)
	{
		setCurrentPlayerNum(p);
		prop *b = briefcase();
		ASSERT_NE(nullptr, b);
		EXPECT_EQ(1, scenarioPickUpBriefcase(&chrs[p], b)) << "a player's briefcase is freed by the caller";
		s_unlink(b);
		g_HtbTokenObj.base.prop = nullptr;
		setCurrentPlayerNum(0);
	}
};

} // namespace

TEST_F(Htb, BriefcasePadIsACratesElseAScenarioPadElsePadZero)
{
	// Neither crates nor scenario pads: pad 0.
	start();
	ASSERT_EQ(1u, s_W.placed.size());
	EXPECT_EQ(0, s_W.placed[0].first);
	EXPECT_EQ(999, s_W.placed[0].second);
	ASSERT_NE(nullptr, briefcase());
	EXPECT_EQ(briefcase(), g_ScenarioData.htb.token);
	EXPECT_TRUE(briefcase()->flags & PROPFLAG_ENABLED);
	EXPECT_FALSE(g_HtbTokenObj.base.hidden2 & OBJH2FLAG_CANREGEN) << "the briefcase never regenerates";
	EXPECT_EQ(WEAPON_BRIEFCASE2, g_HtbTokenObj.gunsettings.weaponnum);
	EXPECT_EQ(1, scenarioNumProps());

	// Scenario pads without crates: one of them.
	restart();
	start({5, 6, 7});
	ASSERT_EQ(1u, s_W.placed.size());
	EXPECT_TRUE(s_W.placed[0].first >= 5 && s_W.placed[0].first <= 7) << s_W.placed[0].first;

	// Crates win over pads: the chosen crate is removed, able to come back, the others stay.
	restart();
	addCrates(3);
	start({5});
	ASSERT_EQ(1u, s_W.placed.size());
	const s32 pad = s_W.placed[0].first;
	ASSERT_TRUE(pad >= 10 && pad <= 12) << pad;
	for (s32 c = 0; c < 3; c++) {
		const bool chosen = crates[c].base.pad == pad;
		EXPECT_EQ(chosen, (crates[c].base.hidden & OBJHFLAG_REMOVE) != 0) << c;
		EXPECT_EQ(chosen, (crates[c].base.hidden2 & OBJH2FLAG_CANREGEN) != 0) << c;
	}
	// While the briefcase lies there the crate does not come back.
	const s32 chosen = pad - 10;
	crateprops[chosen].timetoregen = 5;
	frames(1);
	EXPECT_EQ(1200, crateprops[chosen].timetoregen);
	playerPicksUp(0);
	crateprops[chosen].timetoregen = 5;
	frames(1);
	EXPECT_EQ(5, crateprops[chosen].timetoregen) << "carried away: the crate is forgotten and may regenerate";
}

TEST_F(Htb, TokenIsTheBriefcaseElseItsHolderElseANewOne)
{
	start();
	frames(1);
	EXPECT_EQ(briefcase(), g_ScenarioData.htb.token);
	EXPECT_FLOAT_EQ(0.0f, g_ScenarioData.htb.pos[0]);

	// Player 1 takes it: every other human player is told, with the carrier's name.
	playerPicksUp(1);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Chr1 has the"));
	EXPECT_EQ(std::vector<s32>{1 * 1000 + WEAPON_BRIEFCASE2}, g_ScenarioRec.given);
	frames(1);
	EXPECT_EQ(&chrprops[1], g_ScenarioData.htb.token);
	EXPECT_FLOAT_EQ(1.0f, g_ScenarioData.htb.pos[0]);

	// A simulant with it, nobody else: the simulant.
	g_ScenarioRec.held[1].erase(WEAPON_BRIEFCASE2);
	bots[3].hasbriefcase = 1;
	frames(1);
	EXPECT_EQ(&chrprops[3], g_ScenarioData.htb.token);

	// Nobody: a new briefcase.
	bots[3].hasbriefcase = 0;
	frames(1);
	EXPECT_EQ(2u, s_W.placed.size());
	EXPECT_EQ(briefcase(), g_ScenarioData.htb.token);
	frames(5);
	EXPECT_EQ(2u, s_W.placed.size()) << "one briefcase at a time";
}

TEST_F(Htb, CarryingScoresEveryThirtySecondsAndLettingGoRestartsTheTimer)
{
	start();
	frames(1);
	playerPicksUp(0);
	const LogMark mark;
	// 29.9 s: 1794 frames of 4 240ths; then dropped.
	frames(1794);
	EXPECT_EQ(7176, g_Vars.playerstats[0].tokenheldtime);
	g_ScenarioRec.held[0].erase(WEAPON_BRIEFCASE2);
	frames(1);
	EXPECT_EQ(0, g_Vars.playerstats[0].tokenheldtime);
	EXPECT_EQ(0, configs[0].numpoints);

	// Picked up again, the count starts from nothing: the point comes after a whole 30 s.
	frames(1);
	playerPicksUp(0);
	frames(1799);
	EXPECT_EQ(0, configs[0].numpoints);
	frames(1);
	EXPECT_EQ(1, configs[0].numpoints);
	EXPECT_EQ(0, g_Vars.playerstats[0].tokenheldtime);
	EXPECT_EQ(1464, g_ScenarioRec.sounds.back());
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("Point for holding"));
	EXPECT_EQ(1u, mark.count("SCENARIO: briefcase point to 0 (total 1)"));

	// A simulant carrying it scores the same way.
	g_ScenarioRec.held[0].erase(WEAPON_BRIEFCASE2);
	bots[2].hasbriefcase = 1;
	frames(1800);
	EXPECT_EQ(1, configs[2].numpoints);
	EXPECT_EQ(0, bots[3].htbheldtimer60) << "not holding: no time";

	s32 score = -1, deaths = -1;
	configs[2].numdeaths = 3;
	scenarioCalculatePlayerScore(&configs[2], 8, &score, &deaths);
	EXPECT_EQ(1, score);
	EXPECT_EQ(3, deaths);
}

TEST_F(Htb, SimulantPickUpKeepsTheObjectAndTellsEveryPlayer)
{
	start();
	frames(1);
	prop *b = briefcase();
	EXPECT_EQ(0, scenarioPickUpBriefcase(&chrs[2], b));
	EXPECT_EQ(1, bots[2].hasbriefcase);
	EXPECT_TRUE(g_HtbTokenObj.base.hidden & OBJHFLAG_REMOVE) << "hidden, not freed by the caller";
	EXPECT_EQ((std::vector<s32>{0, 1}), g_ScenarioRec.recipients("Chr2 has the"));
	frames(1);
	EXPECT_EQ(&chrprops[2], g_ScenarioData.htb.token);
	EXPECT_EQ(1u, s_W.placed.size()) << "the hidden briefcase is not replaced while its object stands";
}

TEST_F(Htb, ABriefcaseThatCannotBePlacedIsNotTriedEachFrame)
{
	s_W.placefails = true;
	const LogMark mark;
	start();
	frames(30);
	EXPECT_EQ(1u, s_W.placed.size());
	EXPECT_EQ(nullptr, g_ScenarioData.htb.token);
	EXPECT_EQ(1u, mark.count("SCENARIO: the briefcase could not be placed at pad 0"));
	// The next stage tries again.
	s_W.placefails = false;
	scenarioInitProps();
	EXPECT_EQ(2u, s_W.placed.size());
	EXPECT_NE(nullptr, g_ScenarioData.htb.token);
}

TEST_F(Htb, GlowFollowsItsOption)
{
	start();
	frames(1);
	s32 colour[4] = {};
	EXPECT_EQ(0, htbHighlightProp(briefcase(), colour));
	g_MpSetup.options = MPOPTION_HTB_HIGHLIGHT;
	EXPECT_EQ(1, htbHighlightProp(briefcase(), colour));
	EXPECT_EQ(0, colour[0]);
	EXPECT_EQ(255, colour[1]);
	EXPECT_EQ(64, colour[3]);
	EXPECT_EQ(0, htbHighlightProp(&chrprops[0], colour));
}

// The carrier's radar dot: only with the option, only for the prop holding the briefcase (a player's or a
// simulant's), never for another character.
TEST_F(Htb, RadarShowsTheCarrierOnlyWithItsOption)
{
	start();
	frames(1);
	playerPicksUp(1);
	frames(1);
	ASSERT_EQ(&chrprops[1], g_ScenarioData.htb.token);
	union Gfx *gdl = nullptr;
	EXPECT_EQ(0, htbRadarChr(&gdl, &chrprops[1])) << "off without the option";
	g_MpSetup.options = MPOPTION_HTB_ONRADAR;
	EXPECT_EQ(1, htbRadarChr(&gdl, &chrprops[1]));
	EXPECT_EQ(0, htbRadarChr(&gdl, &chrprops[2])) << "not the carrier";
	EXPECT_EQ(0, htbRadarChr(&gdl, nullptr));
	g_ScenarioData.htb.token = &chrprops[3];
	EXPECT_EQ(1, htbRadarChr(&gdl, &chrprops[3])) << "a simulant carrier";
	g_Vars.currentplayer = nullptr;
	EXPECT_EQ(0, htbRadarChr(&gdl, &chrprops[3])) << "no player to draw for";
}

TEST_F(Htb, SeededRerunPlacesTheSameBriefcases)
{
	auto run = [&](u32 seed) {
		restart();
		addCrates(3);
		start({5, 6, 7}, seed);
		std::vector<s32> out;
		for (s32 k = 0; k < 6; k++) {
			frames(1);
			playerPicksUp(0);
			frames(100);
			g_ScenarioRec.held[0].erase(WEAPON_BRIEFCASE2);
		}
		frames(1);
		for (const auto &pl : s_W.placed) {
			out.push_back(pl.first);
		}
		return out;
	};
	const std::vector<s32> a = run(41);
	EXPECT_EQ(a, run(41));
	EXPECT_EQ(7u, a.size());
}
