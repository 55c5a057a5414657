/*
 * What colours or shakes the current player's view, the timing of the
 * health bar, and the in-game pause.
 *
 * The colour screen is one full-view colour with an alpha; a fade moves it
 * from where it stands to a target over a time (a negative maximum time
 * means no fade runs). The damage flash draws on the colour screen: a hit
 * starts it (or jumps it back to its peak), and the row of g_DamageTypes
 * chosen by health gives how strong and how long it is. The health bar
 * runs through phases: hidden, opening, open, updating (the shown values
 * slide to the real ones), holding and closing; a hit while it is up
 * animates again from the values on show. An open menu keeps the bar up.
 *
 * Pausing is asked for (pausemode 1) and happens on a later tick once the
 * menu the request names can be opened (pausemode 3).
 *
 * Index:
 *   [SECTION] fades
 *   [SECTION] damage flash and health bar
 *   [SECTION] shield, back shots, explosions and shake
 *   [SECTION] pause
 */
#include <math.h>

#include "game/chr.h"
#include "game/filemgr.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/gu.h"
#include "lib/music.h"
#include "lib/rng.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "player_tick_local.h"

extern "C" {

// Row 0 serves the lowest health and has the longest, strongest flash. The first three numbers are
// the start, peak and end times, then comes the peak alpha, then the colour. s_tickFlash divides
// by the peak time and by the stretch from peak to end, so the peak must lie strictly between
// start and end.
const damagetype g_DamageTypes[8] = {
	{0, 5, 40, 0.70f, 150, 0, 0},
	{0, 5, 40, 0.70f, 150, 0, 0},
	{0, 5, 30, 0.65f, 150, 0, 0},
	{0, 5, 25, 0.60f, 150, 0, 0},
	{0, 5, 22, 0.55f, 150, 0, 0},
	{0, 5, 19, 0.50f, 150, 0, 0},
	{0, 5, 17, 0.45f, 150, 0, 0},
	{0, 5, 15, 0.40f, 150, 0, 0},
};

// Times on one clock: opening ends, sliding starts, sliding ends, closing starts, closing ends.
// They must increase along a row, because their differences are divisors. Row 0 slides from 34 to
// 46 and then holds until 270, so the bar stays up longest when the player is weakest.
const healthdamagetype g_HealthDamageTypes[8] = {
	{20, 34, 46, 270, 285},
	{20, 37, 52, 250, 265},
	{20, 40, 58, 230, 245},
	{20, 43, 64, 210, 225},
	{20, 46, 70, 190, 205},
	{20, 49, 76, 170, 185},
	{20, 52, 82, 150, 165},
	{20, 55, 88, 130, 145},
};

}

namespace {

// Eighths of the fraction, cut down and clamped: 0.3 gives 2.4 and row 2, while 1.0 gives 8 and is
// held at row 7. The clamp also takes sums above 1, which the health bar passes in.
s32 s_row(f32 frac)
{
	const s32 row = (s32)(frac * 8);
	return row < 0 ? 0 : row > 7 ? 7 : row;
}

// Null when there is no prop or the prop is not of the player type, so callers must test the
// result.
chrdata *s_chr(const player *p)
{
	return p->prop && p->prop->type == PROPTYPE_PLAYER ? p->prop->chr : nullptr;
}

// Fills one two-word command and returns the slot after it. The caller has to keep the returned
// pointer, or the next command overwrites this one.
Gfx *s_cmd(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

// Rectangle corners are given in quarter pixels within twelve bits: 320 becomes 1280. Whole pixels
// from 0 to 1023 fit.
u32 s_quarter(s32 v)
{
	return (u32)(v * 4) & 0xfff;
}

} // namespace

extern "C" {

// [SECTION] fades

void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac)
{
	// The colour is set at once, but a running fade is not stopped: its next update writes over
	// these values.
	player *p = g_Vars.currentplayer;
	p->colourscreenred = r;
	p->colourscreengreen = g;
	p->colourscreenblue = b;
	p->colourscreenfrac = frac;
}

void playerAdjustFade(f32 maxfadetime, s32 r, s32 g, s32 b, f32 frac)
{
	player *p = g_Vars.currentplayer;
	// The old values are taken from what is on screen now, so a fade started in the middle of
	// another continues without a jump. A maximum time of 0 makes the next update land on the
	// target; a negative one leaves the screen as it is.
	p->colourfadetime60 = 0;
	p->colourfadetimemax60 = maxfadetime;
	p->colourfaderedold = p->colourscreenred;
	p->colourfaderednew = r;
	p->colourfadegreenold = p->colourscreengreen;
	p->colourfadegreennew = g;
	p->colourfadeblueold = p->colourscreenblue;
	p->colourfadebluenew = b;
	p->colourfadefracold = p->colourscreenfrac;
	p->colourfadefracnew = frac;
}

void playerSetFadeFrac(f32 maxfadetime, f32 frac)
{
	const player *p = g_Vars.currentplayer;
	// The colour now on screen is also the target, so a colour change under way stops where it
	// stands and the alpha alone moves.
	playerAdjustFade(maxfadetime, p->colourscreenred, p->colourscreengreen, p->colourscreenblue, frac);
}

s32 playerIsFadeComplete(void)
{
	return g_Vars.currentplayer->colourfadetimemax60 < 0;
}

void playerUpdateColourScreenProperties(void)
{
	player *p = g_Vars.currentplayer;
	if (p->colourfadetimemax60 < 0) {
		return;
	}
	p->colourfadetime60 += g_Vars.lvupdate60freal;
	// A maximum time of 0 fails this test and goes to the other branch, so the division below
	// never sees zero.
	if (p->colourfadetime60 < p->colourfadetimemax60) {
		const f32 t = p->colourfadetime60 / p->colourfadetimemax60;
		p->colourscreenfrac = p->colourfadefracold + (p->colourfadefracnew - p->colourfadefracold) * t;
		// The step, not the sum, is cut to a whole number: from 100 to 0 at a third of the time
		// the step is -33 and the result 67.
		p->colourscreenred = p->colourfaderedold + (s32)((p->colourfaderednew - p->colourfaderedold) * t);
		p->colourscreengreen = p->colourfadegreenold + (s32)((p->colourfadegreennew - p->colourfadegreenold) * t);
		p->colourscreenblue = p->colourfadeblueold + (s32)((p->colourfadebluenew - p->colourfadeblueold) * t);
	} else {
		// The targets are copied exactly, so no rounding is left over, and -1 then marks the fade
		// as finished for playerIsFadeComplete.
		p->colourscreenfrac = p->colourfadefracnew;
		p->colourscreenred = p->colourfaderednew;
		p->colourscreengreen = p->colourfadegreennew;
		p->colourscreenblue = p->colourfadebluenew;
		p->colourfadetimemax60 = -1;
	}
}

Gfx *playerDrawFade(Gfx *gdl, s32 r, s32 g, s32 b, f32 frac)
{
	if (frac <= 0) {
		return gdl;
	}
	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();
	const s32 right = left + viGetViewWidth();
	const s32 bottom = top + viGetViewHeight();
	// Packed as red, green, blue, alpha from the top byte down. An alpha of 0.7 becomes 178. The
	// mask wraps and does not clamp, so frac should not exceed 1.
	const u32 colour = (u32)(r & 0xff) << 24 | (u32)(g & 0xff) << 16 | (u32)(b & 0xff) << 8 | ((u32)(frac * 255) & 0xff);

	gdl = s_cmd(gdl, 0xe7000000, 0);          // pipe sync
	gdl = s_cmd(gdl, 0xba001402, 0);          // one cycle
	gdl = s_cmd(gdl, 0xba000602, 0xc0);       // no dithering
	gdl = s_cmd(gdl, 0xba001301, 0);          // no perspective correction
	gdl = s_cmd(gdl, 0xb9000002, 0);          // no alpha compare
	gdl = s_cmd(gdl, 0xba001001, 0);          // tile level of detail
	gdl = s_cmd(gdl, 0xba000c02, 0x2000);     // bilinear filtering
	gdl = s_cmd(gdl, 0xba000903, 0xc00);      // filter conversion
	gdl = s_cmd(gdl, 0xba000e02, 0);          // no palette lookup
	gdl = s_cmd(gdl, 0xb900031d, 0x00504340); // blend over the frame by alpha
	gdl = s_cmd(gdl, 0xfcffffff, 0xfffdf6fb); // primitive colour and alpha
	gdl = s_cmd(gdl, 0xfa000000, colour);
	// The lower right corner goes in the first word and the upper left in the second.
	gdl = s_cmd(gdl, 0xf6000000 | s_quarter(right) << 12 | s_quarter(bottom), s_quarter(left) << 12 | s_quarter(top));
	// The rectangle must be finished before the modes it was drawn with are changed below.
	gdl = s_cmd(gdl, 0xe7000000, 0);
	gdl = s_cmd(gdl, 0xba000602, 0x40);       // dithering back
	gdl = s_cmd(gdl, 0xba001301, 0x80000);    // perspective correction back
	gdl = s_cmd(gdl, 0xba001001, 0x10000);    // level-of-detail filtering back
	return gdl;
}

Gfx *playerDrawStoredFade(Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;
	return playerDrawFade(gdl, p->colourscreenred, p->colourscreengreen, p->colourscreenblue, p->colourscreenfrac);
}

void playerStartChrFade(f32 duration60, f32 targetfrac)
{
	player *p = g_Vars.currentplayer;
	const chrdata *chr = s_chr(p);
	// Without a body there is no alpha to start from, so a fade already set up is left untouched.
	if (!chr) {
		return;
	}
	p->varekfadetime60 = 0;
	p->varekfadetimemax60 = duration60;
	// Starting from the body's present alpha avoids a visible jump when one fade replaces another.
	p->varekfadefracold = chr->fadealpha / 255.0f;
	p->varekfadefracnew = targetfrac;
}

void playerTickChrFade(void)
{
	player *p = g_Vars.currentplayer;
	if (p->varekfadetimemax60 < 0) {
		return;
	}
	p->varekfadetime60 += g_Vars.lvupdate60freal;
	f32 frac;
	if (p->varekfadetime60 < p->varekfadetimemax60) {
		frac = p->varekfadefracold
			+ p->varekfadetime60 * (p->varekfadefracnew - p->varekfadefracold) / p->varekfadetimemax60;
	} else {
		frac = p->varekfadefracnew;
		p->varekfadetimemax60 = -1;
	}
	// The clock above runs even without a body. If one appears later, it gets the alpha for that
	// moment, not the start of the fade.
	if (chrdata *chr = s_chr(p)) {
		chr->fadealpha = (u8)(s32)(frac * 255);
	}
}

// [SECTION] damage flash and health bar

void playerDisplayDamage(void)
{
	player *p = g_Vars.currentplayer;
	// A negative time means no flash, so a hit starts one at 0. Past the peak it goes back to the
	// peak: 20 becomes 5. Before the peak nothing changes, and the flash goes on rising.
	const f32 full = g_DamageTypes[s_row(p->varekhealth)].flashfullframe;
	if (p->damageshowtime < 0) {
		p->damageshowtime = 0;
	} else if (p->damageshowtime > full) {
		p->damageshowtime = full;
	}
}

f32 playerGetHealthFrac(void)
{
	return g_Vars.currentplayer->varekhealth;
}

f32 playerGetShieldFrac(void)
{
	const chrdata *chr = s_chr(g_Vars.currentplayer);
	if (!chr) {
		return 0;
	}
	// The body's shield is counted up to 8, so 4 reads as 0.5. playerSetShieldFrac uses the same
	// scale the other way.
	const f32 frac = chrGetShield((chrdata *)chr) / 8.0f;
	return frac < 0 ? 0 : frac > 1 ? 1 : frac;
}

void playerSetShieldFrac(f32 frac)
{
	frac = frac < 0 ? 0 : frac > 1 ? 1 : frac;
	if (chrdata *chr = s_chr(g_Vars.currentplayer)) {
		chrSetShield(chr, frac * 8);
	}
}

f32 playerGetHealthBarHeightFrac(void)
{
	const player *p = g_Vars.currentplayer;
	const healthdamagetype &row = g_HealthDamageTypes[p->healthdamagetype & 7];
	switch (p->healthshowmode) {
	case 0:
		return 0;
	case 1:
		return p->healthshowtime / row.openendframe;
	case 5:
		// With row 0 the bar closes from 270 to 285, so at 276 the height is 1 - 6/15 = 0.6.
		return 1 - (p->healthshowtime - row.closestartframe) / (f32)(row.closeendframe - row.closestartframe);
	default:
		return 1;
	}
}

s32 playerIsHealthVisible(void)
{
	return g_Vars.currentplayer->healthshowmode != 0;
}

void playerDisplayHealth(void)
{
	player *p = g_Vars.currentplayer;
	const healthdamagetype &row = g_HealthDamageTypes[p->healthdamagetype & 7];

	// The starting values must be chosen before the second switch changes the phase. From hidden
	// or closing they are the present real values, so the slide shows a change made after this
	// call. From updating or holding they are the values on show. While opening or open the old
	// values stay, since the slide has yet to run.
	switch (p->healthshowmode) {
	case 0:
	case 5:
		p->oldhealth = p->varekhealth;
		p->oldarmour = playerGetShieldFrac();
		break;
	case 3:
	case 4:
		p->oldhealth = p->apparenthealth;
		p->oldarmour = p->apparentarmour;
		break;
	default:
		break;
	}

	switch (p->healthshowmode) {
	case 0:
		p->healthshowtime = 0;
		p->healthshowmode = 1;
		break;
	case 3:
	case 4:
		p->healthshowtime = row.updatestartframe;
		p->healthshowmode = 3;
		break;
	case 5:
		// Reopens from the height reached: 0.6 of 20 gives time 12. The height has to be read
		// while the phase is still closing, so the phase changes on the line after.
		p->healthshowtime = row.openendframe * playerGetHealthBarHeightFrac();
		p->healthshowmode = 1;
		break;
	default:
		break;
	}
}

namespace {

void s_tickFlash(void)
{
	player *p = g_Vars.currentplayer;
	if (p->damageshowtime < 0) {
		return;
	}
	// Time 0 marks a fresh flash. A hit that sends a running flash back to its peak does not pass
	// here, so it keeps the row picked at the start.
	if (p->damageshowtime == 0) {
		bgunSetSightVisible(16, 0);
		p->damagetype = s_row(p->varekhealth);
	}
	const damagetype &row = g_DamageTypes[p->damagetype & 7];

	if (!p->isdead && p->damageshowtime <= row.flashendframe) {
		const f32 step = p->pausemode ? g_Vars.diffframe240freal : g_Vars.lvupdate60freal;
		// The cap of 5 keeps a slow frame from skipping the rise: from 0, one tick reaches the
		// peak at most.
		p->damageshowtime += step < 5 ? step : 5;
		const f32 t = p->damageshowtime;
		// A step beyond the end sets no colour, so the last one stays for one more tick, until the
		// outer else clears it.
		if (t >= row.flashstartframe && t <= row.flashendframe) {
			const f32 in = t - row.flashstartframe;
			// Rises to the peak, then falls in a straight line to 0 at the end. With row 0, time 2
			// gives 0.7 * 2/5 = 0.28 and time 20 gives 0.7 * 20/35 = 0.4.
			const f32 alpha = in < row.flashfullframe
				? row.maxalpha * in / row.flashfullframe
				: row.maxalpha * (row.flashendframe - row.flashstartframe - in)
					/ (row.flashendframe - row.flashstartframe - row.flashfullframe);
			playerSetFadeColour(row.red, row.green, row.blue, alpha);
		}
	} else {
		p->damageshowtime = -1;
		playerSetFadeColour(0xff, 0xff, 0xff, 0);
		// A dead player's sight stays hidden; otherwise this undoes the hiding done at time 0.
		if (!p->isdead) {
			bgunSetSightVisible(16, 1);
		}
	}
}

void s_tickHealthBar(void)
{
	player *p = g_Vars.currentplayer;
	if (p->healthshowmode == 0) {
		return;
	}
	if (p->healthshowmode == 1) {
		// Health and shield are added: 0.5 and 0.25 give row 6. The choice is renewed while
		// opening and then kept, so the later phase times do not shift under a bar that is already
		// open.
		p->healthdamagetype = s_row(p->varekhealth + playerGetShieldFrac());
	}
	if (p->isdead) {
		p->healthshowtime = -1;
		p->healthshowmode = 0;
		return;
	}
	const healthdamagetype &row = g_HealthDamageTypes[p->healthdamagetype & 7];
	const bool menu = currentPlayerIsMenuOpenInSoloOrMp() != 0;
	const f32 dt = g_Vars.diffframe60freal;

	switch (p->healthshowmode) {
	case 1:
	case 2:
		p->apparenthealth = p->oldhealth;
		p->apparentarmour = p->oldarmour;
		p->healthshowtime += dt;
		if (p->healthshowmode == 1) {
			if (p->healthshowtime >= row.openendframe) {
				p->healthshowmode = 2;
			}
		} else if (menu) {
			// An open menu skips the slide; the holding phase shows the real values from the next
			// tick.
			p->healthshowmode = 4;
		} else if (p->healthshowtime >= row.updatestartframe) {
			p->healthshowmode = 3;
		}
		break;
	case 3: {
		p->healthshowtime += dt;
		f32 f = (p->healthshowtime - row.updatestartframe) / (f32)(row.updateendframe - row.updatestartframe);
		f = f < 0 ? 0 : f > 1 ? 1 : f;
		// The slide aims at the live health, so a further loss during it moves the end point. From
		// 0.8 to 0.4 with row 0, time 40 is halfway and shows 0.6.
		p->apparenthealth = p->oldhealth - (p->oldhealth - p->varekhealth) * f;
		p->apparentarmour = p->oldarmour - f * (p->oldarmour - playerGetShieldFrac());
		if (menu) {
			p->healthshowmode = 4;
		} else if (p->healthshowtime >= row.updateendframe) {
			p->healthshowmode = 4;
		}
		break;
	}
	case 4:
		p->apparenthealth = p->varekhealth;
		p->apparentarmour = playerGetShieldFrac();
		p->healthshowtime += dt;
		if (menu) {
			// Holding the clock at the closing time keeps the bar up and lets it start closing
			// soon after the menu goes away, however long that was open.
			if (p->healthshowtime > row.closestartframe) {
				p->healthshowtime = row.closestartframe;
			}
		} else if (p->healthshowtime >= row.closestartframe) {
			p->healthshowmode = 5;
			// Drops the overshoot so that closing begins at full height.
			p->healthshowtime = row.closestartframe;
		}
		break;
	case 5:
		p->healthshowtime += dt;
		if (p->healthshowtime >= row.closeendframe) {
			p->healthshowtime = -1;
			p->healthshowmode = 0;
		}
		break;
	default:
		break;
	}
}

} // namespace

void playerTickDamageAndHealth(void)
{
	s_tickFlash();
	s_tickHealthBar();
}

// [SECTION] shield, back shots, explosions and shake

void playerDisplayShield(void)
{
	player *p = g_Vars.currentplayer;
	// A hit while the shield effect is showing restarts its time but keeps its rotation, so the
	// pattern does not jump.
	if (p->shieldshowtime < 0) {
		const u32 prev = p->shieldshowrnd;
		p->shieldshowrnd = rngRandom();
		// The previous random number picks a period from 800 to 1596 in steps of 4; the new one is
		// kept for the next display.
		const s32 period = (s32)((prev >> 16) % 200) * 4 + 800;
		// The second remainder keeps the result from 0 to period - 1 even for a negative clock.
		p->shieldshowrot = (f32)(((g_Vars.thisframestart240 % period) + period) % period);
	}
	p->shieldshowtime = 0;
}

void playerCheckIfShotInBack(s32 attackerplayernum, f32 x, f32 z)
{
	// Attackers outside the player slots count nowhere.
	if (!g_Vars.normmplayerisrunning || attackerplayernum < 0 || attackerplayernum >= MAX_PLAYERS) {
		return;
	}
	const f32 angle = 360 - atan2f(x, z) * 180 / (f32)M_PI;
	const f32 d = fabsf(g_Vars.currentplayer->vv_theta - angle);
	if (d < 90 || d > 270) {
		g_Vars.playerstats[attackerplayernum].backshotcount++;
	}
}

void playerSurroundWithExplosions(s32 delay)
{
	player *p = g_Vars.currentplayer;
	p->varekexploding = 1;
	p->vareknextexplode = g_Vars.lvframe60 + delay;
	p->varekcurexplode = 0;
}

void playerTickExplode(void)
{
	player *p = g_Vars.currentplayer;
	// Counts ticks, not blasts, and moves on even when the function returns early. The side of a
	// blast therefore depends on the tick it falls on.
	const s32 counter = p->varekcurexplode++;
	if (!p->varekexploding || g_PlayerInvincible || g_Vars.lvframe60 <= p->vareknextexplode || !p->prop) {
		return;
	}
	coord pos = p->prop->pos;
	// One random number sets both distance and height: 0 gives 250 out and 100 down, 0.5 gives 325
	// out and level.
	const f32 r = rngRandom() * (1.0f / 4294967296.0f);
	const f32 out = 250 + r * 150;
	switch (counter & 3) {
	case 0: pos.x += out; break;
	case 1: pos.x -= out; break;
	case 2: pos.z += out; break;
	default: pos.z -= out; break;
	}
	pos.y += r * 200 - 100;
	explosionCreateSimple(nullptr, &pos, p->prop->rooms, 18, g_Vars.currentplayernum);
	// The next blast falls due 15 to 29 frames from now.
	p->vareknextexplode = g_Vars.lvframe60 + 15 + (s32)(rngRandom() % 15);
}

void playerUpdateShake(void)
{
	player *p = g_Vars.currentplayer;
	if (p->isdead) {
		viShake(0);
		return;
	}
	coord out = {};
	// The two vectors are the ones playerTickCutscene uses as the player's eye and look direction.
	explosionsUpdateShake(&p->varek2.unk10, &p->varek2.unk1c, &out);
}

// [SECTION] pause

void playerPause(s32 root)
{
	player *p = g_Vars.currentplayer;
	// The root is replaced even when a request is waiting or the game is already paused, so the
	// latest request decides which menu the tick tries.
	g_GlobalMenuRoot = root;
	if (p->pausemode == 0) {
		p->pausemode = 1;
	}
}

void playerTickPauseMenu(void)
{
	player *p = g_Vars.currentplayer;
	if (p->pausemode != 1) {
		return;
	}
	const s32 root = g_GlobalMenuRoot;
	switch (root) {
	case 2:
	case 13:
		// Where this function is absent the pause goes ahead. Where it refuses, pausemode stays 1
		// and the next tick tries again.
		if (soloChoosePauseDialog && !soloChoosePauseDialog()) {
			return;
		}
		break;
	case 3:
	case 11:
		break;
	case 6:
		if (!filemgrConsiderPushingFileSelectDialog()) {
			return;
		}
		break;
	default:
		// An unlisted root pauses nothing, and the request waits until playerPause names another.
		return;
	}

	// Reached once the menu is settled, so a refused one never leaves the level paused.
	lvSetPaused(1);
	p->pausemode = 3;

	bool quiet = false;
	if ((root == 2 || root == 13) && g_Vars.stagenum == STAGE_TRAINING) {
		// Without a prop the room is -1, which matches none of the quiet rooms.
		const s32 room = p->prop ? p->prop->rooms[0] : -1;
		quiet = (room >= 22 && room <= 25) || room == 10 || room == 30 || (dtGetData() && (*(const u8 *)dtGetData() & 0x01));
	}
	if (!quiet) {
		musicStartMenu();
	}
}

void playerUnpause(void)
{
	player *p = g_Vars.currentplayer;
	// A request still at 1 is not withdrawn here and can pause on a later tick.
	if (p && p->pausemode == 3) {
		lvSetPaused(0);
		musicEndMenu();
		p->pausemode = 0;
	}
}

void playerStopAudioForPause(void)
{
	player *p = g_Vars.currentplayer;
	alarmStopAudio();
	gasStopAudio();
	for (s32 h = 0; h < 2; h++) {
		if (p->hands[h].audiohandle2 && sndGetState(p->hands[h].audiohandle2) != 0) {
			audioStop(p->hands[h].audiohandle2);
		}
	}
}

Gfx *player0f0baf84(Gfx *gdl)
{
	if (!lvIsPaused()) {
		return gdl;
	}
	Mtx *mtx = gfxAllocateMatrix();
	if (!mtx) {
		return gdl;
	}
	u16 norm = 0;
	guPerspective(mtx, &norm, playerGetZoomFovY(), 1.4545455f, 10, 300, 1);
	// The command holds the matrix's address, not a copy, so the matrix must last until the list
	// has been drawn. The next command passes on the scale guPerspective worked out for this same
	// matrix, so the two belong together.
	gdl = s_cmd(gdl, 0x01030040, (uintptr_t)mtx);
	gdl = s_cmd(gdl, 0xbc00000e, norm);
	return gdl;
}

} // extern "C"
