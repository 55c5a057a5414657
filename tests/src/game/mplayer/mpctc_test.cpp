// Capture the case through the scenario row on a pads file of eight pads:
// teams folded into four (team 6 plays for 2), one base drawn per team with
// players (two teams: two of the four bases, the others without a case), the
// home pads from intro command 9 or the base's own number, the spawn pads of
// command 10, the pick-up and capture rules with their messages, a dropped
// case sent home, the score, radar, glow, rooms and a seeded rerun. The weapon
// placement and the player's inventory are answered by the wraps of
// mphtb_test.cpp and scenario_fakes.cpp; the drops, the radar and the spawn
// choice (libraries above the match) by the fakes here.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <deque>
#include <set>
#include <string>
#include <utility>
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

constexpr s32 kNumChrs = 6; /* 2 human players, 4 simulants */
constexpr s32 kScorePoint = 1464;

/* What the fakes of the libraries above the match saw. */
struct Above {
	std::deque<prop> dropped; /* stable addresses */
	std::deque<weaponobj> droppedobjs;
	std::vector<std::pair<u32, u32>> dots; /* colour1, colour2 */
	std::vector<std::vector<s16>> spawnpads;
	s32 freedprojectiles = 0;
} s_A;

prop *s_newDrop(chrdata *chr)
{
	weaponobj &w = s_A.droppedobjs.emplace_back();
	w.gunsettings.weaponnum = WEAPON_BRIEFCASE2;
	prop &p = s_A.dropped.emplace_back();
	p.type = PROPTYPE_WEAPON;
	p.weapon = &w;
	p.pos = chr && chr->prop ? chr->prop->pos : coord{};
	w.base.prop = &p;
	scenarioHandleDroppedToken(chr, &p);
	return &p;
}

} // namespace

extern "C" {
struct prop *weaponCreateForPlayerDrop(s32 weaponnum)
{
	EXPECT_EQ(WEAPON_BRIEFCASE2, weaponnum);
	return s_newDrop(g_Vars.currentplayer && g_Vars.currentplayer->prop ? g_Vars.currentplayer->prop->chr : nullptr);
}
void botinvDrop(struct chrdata *chr, s32 weaponnum, u8 dropall)
{
	EXPECT_EQ(WEAPON_BRIEFCASE2, weaponnum);
	EXPECT_EQ(0, dropall);
	s_newDrop(chr);
}
void objFreeProjectile(struct defaultobj *obj)
{
	(void)obj;
	s_A.freedprojectiles++;
}
union Gfx *radarDrawDot(union Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2,
	s32 swapcolours)
{
	(void)prop, (void)offset, (void)swapcolours;
	s_A.dots.push_back({colour1, colour2});
	return gdl;
}
f32 playerChooseSpawnLocation(f32 chrradius, struct coord *dstpos, RoomNum *dstrooms, struct prop *prop, s16 *pads,
	s32 numpads)
{
	(void)chrradius, (void)dstrooms, (void)prop;
	s_A.spawnpads.emplace_back(pads, pads + numpads);
	*dstpos = {1.0f, 2.0f, 3.0f};
	return 1.5f;
}
}

namespace {

/* Eight pads, pad n at x = 10 n in room 20 + n. */
struct Ctc : ::testing::Test {
	std::vector<uint8_t> padsfile;
	qvtest::ScenarioTextBank texts;
	chrdata chrs[kNumChrs] = {};
	prop chrprops[kNumChrs] = {};
	aibot bots[kNumChrs] = {};
	player players[2] = {};

	void SetUp() override
	{
		g_ScenarioRec = qvtest::ScenarioRecord();
		s_A = Above();
		g_Vars.activeprops = nullptr;
		g_MpSetup = {};
		g_MpSetup.scenario = MPSCENARIO_CAPTURETHECASE;
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvframenum = 100;
		qvtest::PadFileBuilder b;
		for (s32 n = 0; n < 8; n++) {
			qvtest::PadRecord r;
			r.header = (u32)(20 + n) << 4;
			r.pos = {10.0f * n, 0.0f, 0.0f};
			b.pads.push_back(r);
		}
		padsfile = b.build();
		padsSetFile(padsfile.data(), (u32)padsfile.size());
		static const char kJson[] = "{\"strings\":["
					    "{\"index\":1,\"text\":\"%s took %s's %s\\n\"},"
					    "{\"index\":2,\"text\":\"%s took your %s\\n\"},"
					    "{\"index\":3,\"text\":\"You took %s's %s\\n\"},"
					    "{\"index\":4,\"text\":\"You captured %s's %s\\n\"},"
					    "{\"index\":5,\"text\":\"%s captured your %s\\n\"},"
					    "{\"index\":6,\"text\":\"%s captured %s's %s\\n\"}]}";
		ASSERT_TRUE(texts.install(kJson, sizeof(kJson) - 1));
		static const char *const kTeams[8] = {"Red", "Blue", "Green", "Gold", "Orange", "Purple", "Grey", "White"};
		for (s32 t = 0; t < 8; t++) {
			memset(g_BossFile.teamnames[t], 0, sizeof(g_BossFile.teamnames[t]));
			strncpy(g_BossFile.teamnames[t], kTeams[t], sizeof(g_BossFile.teamnames[t]) - 1);
		}
		g_MpNumChrs = kNumChrs;
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		for (s32 i = 0; i < kNumChrs; i++) {
			chrs[i].prop = &chrprops[i];
			chrprops[i].chr = &chrs[i];
			chrprops[i].type = i < 2 ? PROPTYPE_PLAYER : PROPTYPE_CHR;
			chrprops[i].pos = {1.0f * i, 2.0f, 3.0f};
			chrs[i].aibot = i < 2 ? nullptr : &bots[i];
			const s32 slot = i < 2 ? i : MP_MAX_PLAYERS + i - 2;
			mpchrconfig *c = mpParticipantConfig(slot);
			*c = {};
			snprintf(c->name, sizeof(c->name), "Chr%d\n", i);
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = c;
			mpAddParticipantAt(slot, i < 2 ? PARTICIPANT_LOCAL : PARTICIPANT_BOT, 0, i < 2 ? 0 : -1, i < 2 ? i : 255);
		}
		for (s32 p = 0; p < 2; p++) {
			players[p].prop = &chrprops[p];
			g_Vars.players[p] = &players[p];
			g_Vars.playerstats[p] = {};
		}
		g_Vars.players[2] = g_Vars.players[3] = nullptr;
		setCurrentPlayerNum(0);
	}
	void TearDown() override { qvtest::scenarioTestClearMatch(kNumChrs); }

	mpchrconfig *config(s32 i) { return g_MpAllChrConfigPtrs[i]; }
	/* Teams of the six chrs, the scenario's init, the stage-load reset with an intro, the props. */
	void start(std::vector<u8> teams, std::vector<s32> intro = {12}, u32 seed = 3)
	{
		for (s32 i = 0; i < kNumChrs; i++) {
			config(i)->team = teams[i];
		}
		qvtest::scenarioTestStart(intro, seed);
	}
	/* A fresh start of two teams from seed: the drawn bases noted; the teams without players have none. */
	void restartFor(u32 seed, std::set<std::pair<s32, s32>> &pairs, std::vector<s32> &seq)
	{
		TearDown();
		SetUp();
		start({0, 1, 0, 1, 0, 1}, {12}, seed);
		pairs.insert({d().teamindexes[0], d().teamindexes[1]});
		seq.push_back(d().teamindexes[0] * 4 + d().teamindexes[1]);
		EXPECT_EQ(-1, d().teamindexes[2]);
		EXPECT_EQ(-1, d().teamindexes[3]);
		EXPECT_EQ(nullptr, caseOf(2));
		EXPECT_EQ(nullptr, caseOf(3));
		EXPECT_NE(nullptr, caseOf(0));
		EXPECT_NE(nullptr, caseOf(1));
	}
	scenariodata_ctc &d() { return g_ScenarioData.ctc; }
	prop *caseOf(s32 team) { return d().tokens[team]; }
	s32 pickUp(s32 chr, prop *p)
	{
		if (chr < 2) {
			setCurrentPlayerNum(chr);
		}
		const s32 r = scenarioPickUpBriefcase(&chrs[chr], p);
		setCurrentPlayerNum(0);
		return r;
	}
};

} // namespace

TEST_F(Ctc, TeamsFoldIntoFourAndEachTeamWithPlayersGetsABaseAndItsCase)
{
	// Team 6 plays for 2, team 5 for 1: players on teams 1 and 2 only.
	start({6, 1, 2, 5, 6, 1}, {9, 0, 4, 9, 1, 5, 9, 2, 6, 9, 3, 7, 12});
	EXPECT_TRUE(g_MpSetup.options & MPOPTION_TEAMSENABLED);
	EXPECT_EQ(4, scenarioGetMaxTeams());
	EXPECT_EQ(4, scenarioNumProps());
	const u8 want[kNumChrs] = {2, 1, 2, 1, 2, 1};
	for (s32 i = 0; i < kNumChrs; i++) {
		EXPECT_EQ(want[i], config(i)->team) << i;
		EXPECT_EQ(1u << want[i], chrs[i].team) << i;
	}
	EXPECT_EQ(0, d().playercountsperteam[0]);
	EXPECT_EQ(3, d().playercountsperteam[1]);
	EXPECT_EQ(3, d().playercountsperteam[2]);
	EXPECT_EQ(-1, d().teamindexes[0]);
	EXPECT_EQ(-1, d().teamindexes[3]);
	ASSERT_GE(d().teamindexes[1], 0);
	ASSERT_GE(d().teamindexes[2], 0);
	EXPECT_NE(d().teamindexes[1], d().teamindexes[2]);
	// Teams without players show no case.
	EXPECT_EQ(nullptr, caseOf(0));
	EXPECT_EQ(nullptr, caseOf(3));
	weaponobj *const tmpl[4] = {&g_CtcTokenObj0, &g_CtcTokenObj1, &g_CtcTokenObj2, &g_CtcTokenObj3};
	for (s32 t = 1; t <= 2; t++) {
		ASSERT_NE(nullptr, caseOf(t)) << t;
		EXPECT_EQ(tmpl[t]->base.prop, caseOf(t));
		EXPECT_EQ(4 + d().teamindexes[t], tmpl[t]->base.pad) << "the base's home pad from command 9";
		EXPECT_EQ(t, tmpl[t]->timer240) << "the case keeps its team";
		EXPECT_EQ(WEAPON_BRIEFCASE2, tmpl[t]->gunsettings.weaponnum);
		EXPECT_EQ(17, tmpl[t]->base.modelnum);
		EXPECT_FALSE(tmpl[t]->base.hidden2 & OBJH2FLAG_CANREGEN);
	}
}

TEST_F(Ctc, TwoTeamsUseTwoOfTheFourBasesChosenAtRandomAndRerunsAgree)
{
	std::set<std::pair<s32, s32>> pairs;
	std::vector<s32> first;
	for (u32 seed = 1; seed <= 24; seed++) {
		restartFor(seed, pairs, first);
	}
	EXPECT_GT(pairs.size(), 3u) << "the bases are drawn, not fixed";
	// The same seed draws the same bases.
	std::set<std::pair<s32, s32>> again;
	std::vector<s32> second;
	for (u32 seed = 1; seed <= 24; seed++) {
		restartFor(seed, again, second);
	}
	EXPECT_EQ(first, second);
}

TEST_F(Ctc, ABaseTheIntroNamesNoHomePadForKeepsItsOwnNumber)
{
	start({0, 1, 2, 3, 0, 1});
	for (s32 t = 0; t < 4; t++) {
		ASSERT_NE(nullptr, caseOf(t)) << t;
		EXPECT_EQ(d().teamindexes[t], caseOf(t)->weapon->base.pad) << t;
	}
}

TEST_F(Ctc, EnemyCaseTakenThenBroughtHomeScoresThreeAndGoesBack)
{
	start({2, 1, 2, 1, 2, 1}, {9, 0, 4, 9, 1, 5, 9, 2, 6, 9, 3, 7, 12});
	const s32 base1 = d().teamindexes[1];
	prop *enemy = caseOf(1);
	prop *own = caseOf(2);
	// Touching the own case while carrying nothing does nothing.
	EXPECT_EQ(0, pickUp(0, own));
	EXPECT_EQ(0, config(0)->numpoints);
	EXPECT_TRUE(g_ScenarioRec.hudmsgs.empty());

	// Player 0 (team 2) takes team 1's case: freed by the caller, the case's token is the player.
	EXPECT_EQ(1, pickUp(0, enemy));
	EXPECT_EQ(&chrprops[0], caseOf(1));
	EXPECT_EQ(std::vector<s32>{0 * 1000 + WEAPON_BRIEFCASE2}, g_ScenarioRec.given);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("You took Blue's"));
	EXPECT_EQ(std::vector<s32>{1}, g_ScenarioRec.recipients("Chr0 took your"));

	// Back at the own case: a point worth three, the case dropped and sent to its home pad.
	const LogMark mark;
	g_ScenarioRec.hudmsgs.clear();
	EXPECT_EQ(0, pickUp(0, own)) << "the own case stays";
	EXPECT_EQ(1, config(0)->numpoints);
	EXPECT_EQ(kScorePoint, g_ScenarioRec.sounds.back());
	EXPECT_EQ(0u, g_ScenarioRec.held[0].count(WEAPON_BRIEFCASE2)) << "the item is gone";
	ASSERT_EQ(1u, s_A.dropped.size());
	EXPECT_EQ(&s_A.dropped[0], caseOf(1));
	EXPECT_EQ(1, s_A.dropped[0].weapon->timer240);
	EXPECT_FLOAT_EQ(10.0f * (4 + base1), s_A.dropped[0].pos.x) << "at team 1's home pad";
	EXPECT_EQ(1, s_A.freedprojectiles);
	EXPECT_EQ(std::vector<s32>{0}, g_ScenarioRec.recipients("You captured Blue's"));
	EXPECT_EQ(std::vector<s32>{1}, g_ScenarioRec.recipients("Chr0 captured your"));
	EXPECT_EQ(1u, mark.count("SCENARIO: case point to 0 (total 1)"));
	s32 score = -1, deaths = -1;
	config(0)->numdeaths = 2;
	scenarioCalculatePlayerScore(config(0), 0, &score, &deaths);
	EXPECT_EQ(3, score);
	EXPECT_EQ(2, deaths);
	config(0)->killcounts[1] = 2; // team 1's player: an enemy
	scenarioCalculatePlayerScore(config(0), 0, &score, &deaths);
	EXPECT_EQ(3, score) << "kills count only with option bit 10";
	g_MpSetup.options |= MPOPTION_SCENARIO_KILLSCORE;
	scenarioCalculatePlayerScore(config(0), 0, &score, &deaths);
	EXPECT_EQ(5, score);
}

TEST_F(Ctc, ACarrierCannotTakeASecondCaseAndASimulantKeepsTheObjectHidden)
{
	start({0, 1, 2, 0, 1, 2});
	// Simulant 2 (team 2) takes team 0's case: the object is hidden, not freed.
	prop *red = caseOf(0);
	EXPECT_EQ(0, pickUp(2, red));
	EXPECT_EQ(1, bots[2].hascase);
	EXPECT_TRUE(red->weapon->base.hidden & OBJHFLAG_REMOVE);
	EXPECT_EQ(&chrprops[2], caseOf(0));
	EXPECT_EQ((std::vector<s32>{0}), g_ScenarioRec.recipients("Chr2 took your")) << "player 0 is on team 0";
	EXPECT_EQ((std::vector<s32>{1}), g_ScenarioRec.recipients("Chr2 took Red's"));
	// Already carrying: team 1's case stays where it is.
	prop *blue = caseOf(1);
	EXPECT_EQ(0, pickUp(2, blue));
	EXPECT_EQ(blue, caseOf(1));
	EXPECT_FALSE(blue->weapon->base.hidden & OBJHFLAG_REMOVE);
	// Home: the simulant scores, drops the case (sent home) and no longer has one.
	EXPECT_EQ(0, pickUp(2, caseOf(2)));
	EXPECT_EQ(1, config(2)->numpoints);
	EXPECT_EQ(0, bots[2].hascase);
	ASSERT_EQ(1u, s_A.dropped.size());
	EXPECT_EQ(&s_A.dropped[0], caseOf(0));
	EXPECT_EQ((std::vector<s32>{0, 1}), g_ScenarioRec.recipients("Chr2 captured"));
}

TEST_F(Ctc, ACaseDroppedByItsCarrierGoesHomeAndOtherDropsAreLeftAlone)
{
	start({2, 1, 2, 1, 2, 1});
	const s32 base2 = d().teamindexes[2];
	EXPECT_EQ(0, pickUp(3, caseOf(2)));
	// Another chr letting go of a briefcase changes nothing.
	prop *other = s_newDrop(&chrs[4]);
	EXPECT_EQ(&chrprops[3], caseOf(2));
	EXPECT_FLOAT_EQ(4.0f, other->pos.x);
	// The carrier dies and drops it: home.
	prop *dropped = s_newDrop(&chrs[3]);
	EXPECT_EQ(dropped, caseOf(2));
	EXPECT_FLOAT_EQ(10.0f * base2, dropped->pos.x);
	EXPECT_EQ(2, dropped->weapon->timer240);
	// In another scenario the handler does nothing.
	EXPECT_EQ(0, pickUp(3, caseOf(1)));
	g_MpSetup.scenario = MPSCENARIO_HOLDTHEBRIEFCASE;
	prop *elsewhere = s_newDrop(&chrs[3]);
	EXPECT_NE(elsewhere, caseOf(1));
}

TEST_F(Ctc, SpawnsUseTheBasesSpawnPadsWhenItHasAny)
{
	start({0, 1, 0, 1, 0, 1}, {10, 0, 1, 10, 0, 2, 10, 1, 3, 12});
	coord pos = {};
	s16 rooms[8] = {};
	f32 angle = 0.0f;
	const scenariodata_ctc &c = d();
	// A chr of each team: through the base's pads when it has some, else the general choice.
	for (s32 chr = 0; chr < 2; chr++) {
		s_A.spawnpads.clear();
		const s32 base = c.teamindexes[config(chr)->team];
		const s32 r = ctcChooseSpawnLocation(30.0f, &pos, rooms, &chrprops[chr], &angle);
		if (base == 0) {
			EXPECT_EQ(1, r);
			ASSERT_EQ(1u, s_A.spawnpads.size());
			EXPECT_EQ((std::vector<s16>{1, 2}), s_A.spawnpads[0]);
			EXPECT_FLOAT_EQ(1.5f, angle);
		} else if (base == 1) {
			EXPECT_EQ(1, r);
			EXPECT_EQ((std::vector<s16>{3}), s_A.spawnpads.at(0));
		} else {
			EXPECT_EQ(0, r) << "a base without spawn pads leaves the choice to the general one";
			EXPECT_TRUE(s_A.spawnpads.empty());
		}
	}
}

TEST_F(Ctc, RadarGlowAndRoomsShowTheCasesInTheirTeamsColours)
{
	start({0, 1, 0, 1, 0, 1});
	g_Vars.currentplayer = &players[0];
	scenarioRadarExtra(nullptr);
	EXPECT_TRUE(s_A.dots.empty()) << "off without option bit 13";
	g_MpSetup.options |= MPOPTION_CTC_ONRADAR;
	scenarioRadarExtra(nullptr);
	EXPECT_EQ((std::vector<std::pair<u32, u32>>{{scenarioTeamColour(0), 0}, {scenarioTeamColour(1), 0}}), s_A.dots);
	// Player 1 (team 1) carries team 0's case: the case leaves the extra dots, the carrier shows both colours.
	EXPECT_EQ(1, pickUp(1, caseOf(0)));
	s_A.dots.clear();
	scenarioRadarExtra(nullptr);
	EXPECT_EQ((std::vector<std::pair<u32, u32>>{{scenarioTeamColour(1), 0}}), s_A.dots);
	s_A.dots.clear();
	union Gfx *gdl = nullptr;
	EXPECT_EQ(1, scenarioRadarChr(&gdl, &chrprops[1]));
	EXPECT_EQ((std::vector<std::pair<u32, u32>>{{scenarioTeamColour(0), scenarioTeamColour(1)}}), s_A.dots);
	EXPECT_EQ(0, scenarioRadarChr(&gdl, &chrprops[2])) << "not a carrier";

	s32 colour[4] = {};
	ASSERT_EQ(1, scenarioHighlightProp(caseOf(1), colour));
	const u32 blue = scenarioTeamColour(1);
	EXPECT_EQ((s32)(blue >> 24 & 0xff), colour[0]);
	EXPECT_EQ((s32)(blue >> 16 & 0xff), colour[1]);
	EXPECT_EQ((s32)(blue >> 8 & 0xff), colour[2]);
	EXPECT_EQ(75, colour[3]);

	g_ScenarioData.ctc.baserooms[1] = 33;
	EXPECT_TRUE(scenarioIsRoomHighlighted(33));
	EXPECT_FALSE(scenarioIsRoomHighlighted(34));
	s32 r = 100, g = 100, b = 100;
	scenarioHighlightRoom(33, &r, &g, &b);
	EXPECT_EQ(100 * (s32)((blue >> 24 & 0xff) + 255) / 512, r);
	EXPECT_EQ(100 * (s32)((blue >> 16 & 0xff) + 255) / 512, g);
	EXPECT_EQ(100 * (s32)((blue >> 8 & 0xff) + 255) / 512, b);
	r = 100;
	scenarioHighlightRoom(34, &r, &g, &b);
	EXPECT_EQ(100, r);
}
