// The stage's match hooks: which simulants play on a team without humans,
// and when the modal texts (pause, restart prompt) are drawn.
#include <gtest/gtest.h>

#include <string.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"

extern "C" s32 g_NumReasonsToEndMpMatch;

namespace {

struct StageHooks : ::testing::Test {
	chrdata chrs[4] = {};
	mpchrconfig cfgs[4] = {};
	aibot bots[2] = {};
	void SetUp() override
	{
		g_MpSetup = {};
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		// Two humans (teams 0 and 1), then two simulants (teams 1 and 2) and a simulant-less chr slot.
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
		mpAddParticipantAt(1, PARTICIPANT_LOCAL, 1, 0, 1);
		const u8 teams[4] = {0, 1, 1, 2};
		for (s32 i = 0; i < 4; i++) {
			cfgs[i].team = teams[i];
			g_MpAllChrPtrs[i] = &chrs[i];
			g_MpAllChrConfigPtrs[i] = &cfgs[i];
		}
		chrs[2].aibot = &bots[0];
		chrs[3].aibot = &bots[1];
		g_MpNumChrs = 4;
	}
	void TearDown() override
	{
		mpClearRuntimeChrState();
		mpParticipantPoolFree();
		g_MpSetup = {};
	}
};

} // namespace

TEST_F(StageHooks, SimulantsKnowWhenNoHumanSharesTheirTeam)
{
	mpCalculateTeamIsOnlyAi();
	EXPECT_EQ(1, bots[0].teamisonlyai) << "teams off: every simulant";
	EXPECT_EQ(1, bots[1].teamisonlyai);

	g_MpSetup.options = 0x2;
	mpCalculateTeamIsOnlyAi();
	EXPECT_EQ(0, bots[0].teamisonlyai) << "the second human plays on team 1";
	EXPECT_EQ(1, bots[1].teamisonlyai);
	EXPECT_EQ(nullptr, chrs[0].aibot) << "humans have no simulant record";
}

TEST_F(StageHooks, ModalTextsDrawOnlyWhenPausedOrForAFinishedDeath)
{
	Gfx buf[256];
	player p = {};
	g_Vars.currentplayer = &p;
	g_Vars.currentplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;

	g_MpSetup.paused = 1;
	EXPECT_LT(buf, mpRenderModalText(buf)) << "the pause text";
	for (u8 paused : {2, 3}) {
		g_MpSetup.paused = paused;
		EXPECT_EQ(buf, mpRenderModalText(buf)) << "ended or other pause state: nothing";
	}
	g_MpSetup.paused = 0;
	EXPECT_EQ(buf, mpRenderModalText(buf)) << "alive";

	// Dead: the prompt waits for the blood and the death animation, and for no pending end of the match.
	struct Case {
		s32 blood, anim, reasons;
		bool shown;
	};
	for (const Case c : {Case{1, 0, 0, false}, Case{0, 1, 0, false}, Case{1, 1, 1, false}, Case{1, 1, 0, true}}) {
		p.isdead = 1;
		p.redbloodfinished = c.blood;
		p.deathanimfinished = c.anim;
		p.deadtimer = 90;
		g_NumReasonsToEndMpMatch = c.reasons;
		g_Menus[0].openinhibit = 0;
		const Gfx *end = mpRenderModalText(buf);
		EXPECT_EQ(c.shown, end != buf);
		EXPECT_EQ(c.shown ? 10 : 0, g_Menus[0].openinhibit) << "the prompt keeps the menu shut";
	}
	g_NumReasonsToEndMpMatch = 0;

	// Co-op: no prompt while both are dead, the player may not restart, or a cutscene plays.
	player partner = {};
	g_Vars.players[0] = &p;
	g_Vars.players[1] = &partner;
	g_Vars.coopplayernum = 0;
	struct CoopCase {
		s32 partnerdead, canrestart, cutscene;
		bool shown;
	};
	for (const CoopCase c : {CoopCase{0, 1, 0, true}, CoopCase{1, 1, 0, false}, CoopCase{0, 0, 0, false},
			 CoopCase{0, 1, 1, false}}) {
		SCOPED_TRACE(c.canrestart);
		partner.isdead = c.partnerdead;
		p.coopcanrestart = c.canrestart;
		g_Vars.in_cutscene = c.cutscene;
		EXPECT_EQ(c.shown, mpRenderModalText(buf) != buf);
	}
	g_Vars.in_cutscene = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.players[0] = g_Vars.players[1] = nullptr;
	g_Vars.currentplayer = nullptr;
}
