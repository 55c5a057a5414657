// Screen effects of the player's frame: the damage flash by health, the
// health bar's phases, fades, the fade's display list, and pausing.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "bmove_fixture.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/player_tick.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {
// Positions in the order the explosions were made. The list outlives a test, so a test that counts
// them clears it first.
std::vector<coord> g_Explosions;
}

/* Surrounding explosions are recorded (linked with --wrap=explosionCreateSimple). */
extern "C" s32 __wrap_explosionCreateSimple(struct prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	(void)prop, (void)rooms, (void)playernum;
	EXPECT_EQ(18, type);
	g_Explosions.push_back(*pos);
	return 1;
}

namespace {

using qvtest::BmoveWorld;

class PlayerFx : public ::testing::Test {
protected:
	BmoveWorld w;

	void SetUp() override
	{
		player *p = w.p;
		// A negative damageshowtime means that no flash is running, so a first hit starts a new
		// flash and does not restart an old one.
		p->damageshowtime = -1;
		p->colourfadetimemax60 = -1;
		p->varekfadetimemax60 = -1;
		p->healthshowmode = 0;
		p->varekhealth = 1;
		// One tick advances one sixtieth, so the tests can count ticks and compare them directly
		// with frame numbers.
		g_Vars.lvupdate60freal = 1;
		g_Vars.diffframe60freal = 1;
	}

	/* The flash's alpha after each 60th, from a hit at health `health`. */
	std::vector<f32> flash(f32 health, s32 frames)
	{
		w.p->varekhealth = health;
		playerDisplayDamage();
		std::vector<f32> alphas;
		for (s32 i = 0; i < frames; i++) {
			playerTickDamageAndHealth();
			// A finished flash is recorded as -1, which keeps it apart from a running one whose
			// alpha has dropped to 0.
			alphas.push_back(w.p->damageshowtime < 0 ? -1 : w.p->colourscreenfrac);
		}
		return alphas;
	}
};

TEST_F(PlayerFx, DamageFlashPeaksAndLastsByHealth)
{
	struct Case {
		f32 health, peak;
		s32 end;
	} cases[] = {{1.0f, 0.40f, 15}, {0.05f, 0.70f, 40}, {0.3f, 0.65f, 30}};
	for (const Case &c : cases) {
		// Entry i holds the alpha after i + 1 ticks. With an end of 15, a[14] is the 15th tick,
		// faded to 0, and a[16] is the 17th, with the flash gone. The three extra ticks also
		// finish the flash, so the next case's hit starts from the beginning and does not jump to
		// the peak.
		const std::vector<f32> a = flash(c.health, c.end + 3);
		EXPECT_NEAR(c.peak, a[4], 1e-5) << "peak on the 5th sixtieth at health " << c.health;
		for (s32 i = 0; i < 4; i++) {
			EXPECT_LT(a[i], c.peak) << i;
		}
		EXPECT_NEAR(0, a[c.end - 1], 1e-5) << "faded out at the end frame";
		EXPECT_EQ(-1, a[c.end + 1]) << "gone after the end frame";
		EXPECT_EQ(0, w.p->colourscreenfrac);
	}
}

TEST_F(PlayerFx, SecondHitDuringTheFallOffJumpsBackToThePeak)
{
	// Nine ticks are past the peak at the 5th and short of the end at 15, so the flash is falling
	// when the second hit lands.
	flash(1.0f, 9);
	ASSERT_GT(w.p->damageshowtime, 5);
	playerDisplayDamage();
	EXPECT_FLOAT_EQ(5, w.p->damageshowtime);
	// A hit while the flash rises keeps its place.
	w.p->damageshowtime = 2;
	playerDisplayDamage();
	EXPECT_FLOAT_EQ(2, w.p->damageshowtime);
}

TEST_F(PlayerFx, HealthBarRunsItsPhasesAndReanimatesFromTheShownValues)
{
	player *p = w.p;
	p->varekhealth = 1.0f; // row 7 (no shield on the fixture's body)
	playerDisplayHealth();
	EXPECT_EQ(1u, p->healthshowmode);
	const healthdamagetype &row = g_HealthDamageTypes[7];

	std::vector<u32> modes;
	p->varekhealth = 0.9f; // the hit after the bar opened
	// The two ticks past closeendframe let the loop see the bar reach mode 0.
	for (s32 t = 0; t < row.closeendframe + 2; t++) {
		playerTickDamageAndHealth();
		// Only changes of mode are kept, so the list is the order of the phases, however many
		// ticks each one lasts.
		if (modes.empty() || modes.back() != p->healthshowmode) {
			modes.push_back(p->healthshowmode);
		}
		// t counts from 0, so t + 1 ticks have run here. If openendframe were 16, t = 7 would be
		// the 8th tick and the bar 8/16 open.
		if (t == row.openendframe / 2 - 1) {
			EXPECT_FLOAT_EQ(0.5f, playerGetHealthBarHeightFrac());
		}
	}
	EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5, 0}), modes);

	// Holding after a slide: another hit slides on from what is shown.
	p->healthshowmode = 4;
	// The hit must replace this time with the start of the slide. The row is picked again for the
	// new health, so the check below reads it through healthdamagetype and not from row 7.
	p->healthshowtime = 100;
	p->apparenthealth = 0.6f;
	p->varekhealth = 0.3f;
	playerDisplayHealth();
	EXPECT_EQ(3u, p->healthshowmode);
	EXPECT_FLOAT_EQ((f32)g_HealthDamageTypes[p->healthdamagetype].updatestartframe, p->healthshowtime);
	// The slide starts at the 0.6 on screen and not at an earlier health value, so the bar does
	// not jump before moving to 0.3.
	EXPECT_FLOAT_EQ(0.6f, p->oldhealth);

	// A closing bar reopens from its height.
	p->healthshowmode = 5;
	p->healthdamagetype = 7;
	// Halfway through closing the bar stands at half height. Reopening continues at the opening
	// time with that same height, openendframe * 0.5, so the bar does not snap shut first.
	p->healthshowtime = row.closestartframe + (row.closeendframe - row.closestartframe) / 2.0f;
	playerDisplayHealth();
	EXPECT_EQ(1u, p->healthshowmode);
	EXPECT_FLOAT_EQ(row.openendframe * 0.5f, p->healthshowtime);
}

TEST_F(PlayerFx, WhileAMenuIsOpenTheBarHoldsAndNeverCloses)
{
	static menudialog open{};
	// The menu root is a global shared with other tests, so it is saved here and put back below.
	const s32 root = g_MenuData.root;
	g_MenuData.root = MENUROOT_MPPAUSE;
	g_Menus[0].curdialog = &open;
	player *p = w.p;
	playerDisplayHealth();
	const healthdamagetype &row = g_HealthDamageTypes[7];
	// Three times the row's whole length would have closed the bar long ago if the menu did not
	// hold it.
	for (s32 t = 0; t < row.closeendframe * 3; t++) {
		playerTickDamageAndHealth();
	}
	EXPECT_EQ(4u, p->healthshowmode) << "held open";
	// The time stays pinned at the first closing frame and does not run on, so the bar starts to
	// close on the first tick without the menu.
	EXPECT_FLOAT_EQ((f32)row.closestartframe, p->healthshowtime);

	g_Menus[0].curdialog = nullptr;
	g_MenuData.root = root;
	playerTickDamageAndHealth();
	EXPECT_EQ(5u, p->healthshowmode) << "closing once the menu is gone";
}

TEST_F(PlayerFx, DeadPlayersBarIsHiddenAtOnce)
{
	playerDisplayHealth();
	w.p->isdead = 1;
	playerTickDamageAndHealth();
	// Death skips the closing phase: one tick takes the bar from opening straight to mode 0.
	EXPECT_EQ(0u, w.p->healthshowmode);
	EXPECT_FALSE(playerIsHealthVisible());
}

TEST_F(PlayerFx, FadesMoveTheColourScreenAndAZeroLengthOneCompletesNextTick)
{
	playerSetFadeColour(0, 0, 0, 0);
	// A fade of four ticks from clear black. After two of them each channel is halfway: red 200
	// gives 100, green 100 gives 50 and the alpha is 0.5.
	playerAdjustFade(4, 200, 100, 40, 1);
	EXPECT_FALSE(playerIsFadeComplete());
	playerUpdateColourScreenProperties();
	playerUpdateColourScreenProperties();
	EXPECT_FLOAT_EQ(0.5f, w.p->colourscreenfrac);
	EXPECT_EQ(100, w.p->colourscreenred);
	EXPECT_EQ(50, w.p->colourscreengreen);
	playerUpdateColourScreenProperties();
	playerUpdateColourScreenProperties();
	EXPECT_TRUE(playerIsFadeComplete());
	EXPECT_EQ(200, w.p->colourscreenred);

	// Even a fade of length 0 stays pending until the next update, which applies the alpha and
	// completes it. A caller that waits for completion must keep the updates running.
	playerSetFadeFrac(0, 0.25f);
	EXPECT_FALSE(playerIsFadeComplete());
	playerUpdateColourScreenProperties();
	EXPECT_TRUE(playerIsFadeComplete());
	EXPECT_FLOAT_EQ(0.25f, w.p->colourscreenfrac);
	EXPECT_EQ(200, w.p->colourscreenred) << "an alpha fade keeps the colour";
}

TEST_F(PlayerFx, FadeDrawsSeventeenCommandsOverTheViewAndNothingWhenClear)
{
	Gfx buf[32] = {};
	// At alpha 0 the list pointer comes back unchanged, so no command was added.
	EXPECT_EQ(buf, playerDrawFade(buf, 10, 20, 30, 0));
	Gfx *end = playerDrawFade(buf, 10, 20, 30, 1.0f);
	ASSERT_EQ(17, end - buf);
	EXPECT_EQ(0xe7000000u, (u32)buf[0].words.w0);
	EXPECT_EQ(0x00504340u, (u32)buf[9].words.w1);
	EXPECT_EQ(0xfcffffffu, (u32)buf[10].words.w0);
	EXPECT_EQ(0xfffdf6fbu, (u32)buf[10].words.w1);
	// The colour is packed one byte per channel: 10, 20, 30 and alpha 1.0 become 0a, 14, 1e and
	// ff.
	EXPECT_EQ(0x0a141effu, (u32)buf[11].words.w1);
	// Only the top byte, the command's code, is compared; the rest of the word is left open.
	EXPECT_EQ(0xf6u, (u32)buf[12].words.w0 >> 24);
	EXPECT_EQ(0xe7000000u, (u32)buf[13].words.w0);
}

TEST_F(PlayerFx, PauseStopsTheStageOnceTheMenuCanOpenAndUnpauseResumesIt)
{
	player *p = w.p;
	lvSetPaused(0);
	// The argument is a menu root, unrelated to the pausemode 3 expected below. The call only
	// files a request, mode 1; the stage keeps running until playerTickPauseMenu opens the menu
	// and moves to mode 3.
	playerPause(3);
	EXPECT_EQ(1, p->pausemode);
	EXPECT_FALSE(lvIsPaused());
	playerTickPauseMenu();
	EXPECT_EQ(3, p->pausemode);
	EXPECT_TRUE(lvIsPaused());
	playerPause(3); // already paused: no new request
	EXPECT_EQ(3, p->pausemode);
	playerUnpause();
	EXPECT_EQ(0, p->pausemode);
	EXPECT_FALSE(lvIsPaused());

	// The file-select root waits until that dialog can be pushed.
	g_Menus[0].openinhibit = 1;
	playerPause(6);
	playerTickPauseMenu();
	// A second refused tick shows that the request stays pending. Once the inhibit is lifted, the
	// next tick opens the menu without another call to playerPause.
	playerTickPauseMenu();
	EXPECT_EQ(1, p->pausemode);
	EXPECT_FALSE(lvIsPaused());
	g_Menus[0].openinhibit = 0;
	playerTickPauseMenu();
	EXPECT_EQ(3, p->pausemode);
	EXPECT_TRUE(lvIsPaused());
	playerUnpause();

	// An unknown root waits.
	playerPause(99);
	playerTickPauseMenu();
	EXPECT_EQ(1, p->pausemode);
	EXPECT_FALSE(lvIsPaused());
	// The request is still pending, so the test drops it by hand.
	p->pausemode = 0;
}

TEST_F(PlayerFx, SurroundingExplosionsCircleThePlayerFromTheMainGenerator)
{
	player *p = w.p;
	const coord at = p->prop->pos;
	g_Explosions.clear();
	g_PlayerInvincible = 0;
	g_Vars.lvframe60 = 100;
	rngSetSeed(77);
	u64 seed = g_RngSeed;
	playerSurroundWithExplosions(0);
	for (s32 n = 0; n < 4; n++) {
		// What the main generator will hand out: the offset, then the delay.
		const u64 before = g_RngSeed;
		// The two draws are made in the order the tick makes them, then the seed is wound back so
		// that the tick gets the same values. Changing the order of the draws in the game code
		// breaks the expected positions and delays.
		const f32 r = rngRandom() * (1.0f / 4294967296.0f);
		const u32 delay = rngRandom() % 15;
		g_RngSeed = before;

		// One frame past the due time, so this tick must explode.
		g_Vars.lvframe60 = p->vareknextexplode + 1;
		playerTickExplode();
		ASSERT_EQ((size_t)n + 1, g_Explosions.size());
		const coord &e = g_Explosions.back();
		// r lies between 0 and 1, which puts the explosion 250 to 400 units out and up to 100
		// above or below the player. An r of 0.5 gives 325 out at the player's own height.
		const f32 out = 250 + r * 150;
		const coord want[4] = {{{{at.x + out, 0, at.z}}}, {{{at.x - out, 0, at.z}}}, {{{at.x, 0, at.z + out}}},
			{{{at.x, 0, at.z - out}}}};
		EXPECT_NEAR(want[n].x, e.x, 1e-3) << n;
		EXPECT_NEAR(want[n].z, e.z, 1e-3) << n;
		EXPECT_NEAR(at.y + r * 200 - 100, e.y, 1e-3) << n;
		// The delay is 0 to 14, so the next explosion is due 15 to 29 frames later.
		EXPECT_EQ(g_Vars.lvframe60 + 15 + (s32)delay, p->vareknextexplode) << n;
	}
	EXPECT_NE(seed, g_RngSeed);

	// Not before its time, and never for an invincible player.
	playerTickExplode();
	EXPECT_EQ(4u, g_Explosions.size());
	g_PlayerInvincible = 1;
	// The next explosion is due again, so only the invincibility can hold it back.
	g_Vars.lvframe60 = p->vareknextexplode + 1;
	playerTickExplode();
	EXPECT_EQ(4u, g_Explosions.size());
	g_PlayerInvincible = 0;
	p->varekexploding = 0;
}

TEST_F(PlayerFx, BackShotsCountOnlyInAMatchAndForRealAttackers)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.playerstats[1].backshotcount = 0;
	w.p->vv_theta = 0;
	playerCheckIfShotInBack(1, 0, 1);   // from along +z: 360 - 0 = 360, d 360 > 270
	playerCheckIfShotInBack(1, 1, 0);   // from +x: d = 270, not a back shot
	playerCheckIfShotInBack(9, 0, 1);   // no such attacker
	playerCheckIfShotInBack(-1, 0, 1);
	// Of the four calls above only the first counts; attackers 9 and -1 must be turned away before
	// they are used as an index into the player stats.
	EXPECT_EQ(1, g_Vars.playerstats[1].backshotcount);
	g_Vars.normmplayerisrunning = 0;
	// The same shot that counted during the match adds nothing once no match is running.
	playerCheckIfShotInBack(1, 0, 1);
	EXPECT_EQ(1, g_Vars.playerstats[1].backshotcount);
}

} // namespace
