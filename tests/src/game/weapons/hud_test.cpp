// The HUD frame: the objectives check it makes outside a match, the eyelids,
// and the death sequence across frames with its restart rules (match
// buttons, the lock-type-5 countdown, a network client, a co-op revive and
// the training stage).
#include <gtest/gtest.h>

#include <vector>

#include "framesvc.h"
#include "game/player_tick.h"
#include "game/bossfile.h"
#include "game/chr.h"
#include "game/hudmsg.h"
#include "game/player.h"
#include "game/prop.h"
#include "hud_fixture.h"
#include "lib/model.h"
#include "lib/vars.h"

extern "C" {
Gfx *playerRenderHud(Gfx *gdl);
s32 g_HudTestHeld;
s32 g_NbombsActive;
/* The match's simulants live with the main loop, not linked here. */
struct chrdata *g_MpBotChrPtrs[MAX_MPBOTS];

/* Every restart button of the test's players (linked with --wrap=actionHeld). */
s32 __wrap_actionHeld(s32 pad, s32 action)
{
	(void)pad;
	(void)action;
	return g_HudTestHeld;
}
}

namespace {

using qvtest::hudCalls;

class HudFrame : public qvtest::HudTest {
protected:
	std::vector<Gfx> gfx = std::vector<Gfx>(16384);
	anim deathanim{};
	prop props[2]{};
	chrdata chrs[2]{};

	void SetUp() override
	{
		HudTest::SetUp();
		g_HudTestHeld = 0;
		g_BossFile.locktype = 0;
		g_NbombsActive = 0;
	}

	void TearDown() override
	{
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_BossFile.locktype = 0;
		HudTest::TearDown();
	}

	/* Player n gets a body (for shields and the body flag) and a head model playing a 10-frame death. */
	void giveBody(s32 n)
	{
		player *p = g_Vars.players[n];
		props[n].chr = &chrs[n];
		p->prop = &props[n];
		deathanim.frame = 0;
		deathanim.endframe = 10;
		p->model.anim = &deathanim;
		p->headanim = -1; // the death animation plays
	}

	void frame(s32 playernum = 0)
	{
		setCurrentPlayerNum(playernum);
		playerRenderHud(gfx.data());
	}

	/* Player n dead with the animation and the fade to black over. */
	void deadAndFaded(s32 n)
	{
		player *p = g_Vars.players[n];
		p->isdead = 2;
		p->redbloodfinished = 1;
		p->deathanimfinished = 1;
		p->colourfadetimemax60 = -1;
	}
};

TEST_F(HudFrame, TheFrameChecksObjectivesOutsideAMatchInBothViewsButNotOnAFixedCamera)
{
	struct Case {
		s32 cameramode;
		u32 match;
		s32 checks;
	} cases[] = {{0, 0, 1}, {2, 0, 1}, {1, 0, 0}, {0, 1, 0}};
	for (const Case &c : cases) {
		hudCalls().objectivechecks = 0;
		g_Vars.players[0]->cameramode = c.cameramode;
		g_Vars.normmplayerisrunning = c.match;
		frame();
		EXPECT_EQ(c.checks, hudCalls().objectivechecks) << "camera mode " << c.cameramode << " match " << c.match;
	}
	g_Vars.normmplayerisrunning = 0;
	g_Vars.players[0]->cameramode = 0;
}

TEST_F(HudFrame, EyelidsCloseToNinetyFivePercentAndOpenAgain)
{
	player *p = g_Vars.players[0];
	p->eyesshut = 1;
	frame();
	EXPECT_FLOAT_EQ(0.12f, p->eyesshutfrac);
	for (s32 i = 0; i < 20; i++) {
		frame();
	}
	EXPECT_FLOAT_EQ(0.95f, p->eyesshutfrac);
	p->eyesshut = 0;
	for (s32 i = 0; i < 20; i++) {
		frame();
	}
	EXPECT_FLOAT_EQ(0.0f, p->eyesshutfrac);
}

TEST_F(HudFrame, DeathPlaysOutRumbleBloodTintThenFadeAndTheTrainingStageRestartsAtOnce)
{
	giveBody(0);
	player *p = g_Vars.players[0];
	p->isdead = 1;
	frame();
	EXPECT_EQ(2, p->isdead);
	EXPECT_EQ(0, p->redbloodfinished);
	frame();
	EXPECT_EQ(1, p->redbloodfinished) << "second dead frame";
	EXPECT_LT(p->colourscreenfrac, 0.01f) << "no tint yet";
	frame();
	EXPECT_EQ(150, p->colourscreenred) << "the red tint from the third frame";
	EXPECT_EQ(0, p->deathanimfinished);

	deathanim.frame = 10;
	frame();
	EXPECT_EQ(1, p->deathanimfinished);
	EXPECT_GT(p->colourscreenfrac, 0.7f) << "tinted until the animation ended";
	EXPECT_GE(p->colourfadetimemax60, 0.0f) << "the fade to black runs";
	EXPECT_EQ(0, p->dostartnewlife);

	// A solo death elsewhere waits (the stage ends it); the training stage starts a new life at once.
	p->colourfadetimemax60 = -1;
	frame();
	EXPECT_EQ(0, p->dostartnewlife);
	g_Vars.stagenum = 0x26;
	frame();
	EXPECT_EQ(1, p->dostartnewlife);
	EXPECT_TRUE(chrs[0].chrflags & 0x400);
}

TEST_F(HudFrame, ADeathWithoutADeathAnimationPlaysOutOnItsSecondFrame)
{
	giveBody(0);
	player *p = g_Vars.players[0];
	p->headanim = 0; // the stage has no death animations: the head's walk cycle stays
	p->isdead = 1;
	frame();
	EXPECT_EQ(0, p->deathanimfinished);
	frame();
	EXPECT_EQ(1, p->deathanimfinished);
}

TEST_F(HudFrame, AMatchPlayerRestartsByButtonOrAfterTheSixHundredFrameCountdown)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	giveBody(0);
	player *p = g_Vars.players[0];

	// Buttons: at once once the fade is over.
	deadAndFaded(0);
	frame();
	EXPECT_EQ(0, p->dostartnewlife);
	g_HudTestHeld = 1;
	frame();
	EXPECT_EQ(1, p->dostartnewlife);

	// Lock type 5: the countdown starts with the fade and runs out 600 frames after it.
	struct Case {
		s32 netmode;
		s32 held;
	} cases[] = {{0, 0}, {2, 1}};
	for (const Case &c : cases) {
		g_NetMode = c.netmode;
		g_HudTestHeld = c.held;
		g_BossFile.locktype = 5;
		p->dostartnewlife = 0;
		p->isdead = 2;
		p->redbloodfinished = 1;
		p->deathanimfinished = 0;
		deathanim.frame = 10;
		frame();
		EXPECT_EQ(600, p->deadtimer);
		p->colourfadetimemax60 = -1;
		s32 frames = 0;
		while (!p->dostartnewlife && frames < 1000) {
			frame();
			frames++;
		}
		EXPECT_EQ(601, frames) << "netmode " << c.netmode << ": buttons do nothing on a client";
	}

	// A client without the countdown never restarts on its own.
	g_BossFile.locktype = 0;
	p->dostartnewlife = 0;
	deadAndFaded(0);
	for (s32 i = 0; i < 700; i++) {
		frame();
	}
	EXPECT_EQ(0, p->dostartnewlife);
	g_NetMode = 0;
	g_Vars.normmplayerisrunning = 0;
	g_Vars.mplayerisrunning = 0;
}

TEST_F(HudFrame, ACoopReviveTakesHalfThePartnersLifeShieldFirst)
{
	struct Case {
		f32 health, shield; // the partner's (shield as a fraction of 8 chr units)
		bool prompt;
		f32 health2, shield2, stolen;
	} cases[] = {
		{1.0f, 1.0f, true, 1.0f, 0.0f, 1.0f},    // t = 2 takes 1: all of the shield
		{0.1f, 0.0f, false, 0.1f, 0.0f, -1.0f},  // t <= 0.125: no prompt, no revive (nothing stolen)
		{1.0f, 0.75f, true, 0.875f, 0.0f, 0.875f},
		{0.2f, 0.8f, true, 0.2f, 0.3f, 0.5f},    // the shield covers the half
	};
	for (const Case &c : cases) {
		g_Vars.coopplayernum = 1;
		setPlayers(2);
		giveBody(0);
		giveBody(1);
		player *mainp = g_Vars.players[0];
		player *coop = g_Vars.players[1];
		mainp->varekhealth = c.health;
		chrs[0].cshield = c.shield * 8;
		deadAndFaded(1);

		g_HudTestHeld = 0;
		frame(1);
		EXPECT_EQ(c.prompt ? 1 : 0, coop->coopcanrestart) << "partner health " << c.health;
		EXPECT_EQ(0, coop->dostartnewlife);

		g_HudTestHeld = 1;
		frame(1);
		EXPECT_EQ(c.prompt ? 1 : 0, coop->dostartnewlife);
		EXPECT_NEAR(c.health2, mainp->varekhealth, 1e-5) << "partner health " << c.health;
		EXPECT_NEAR(c.shield2 * 8, chrs[0].cshield, 1e-4) << "partner health " << c.health;
		EXPECT_NEAR(c.stolen, coop->stealhealth, 1e-5);
		EXPECT_EQ(1, g_Vars.currentplayernum) << "the dead player is current again";
	}
	g_Vars.coopplayernum = -1;
}

} // namespace
