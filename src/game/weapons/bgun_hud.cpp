/*
 * The weapon HUD: magazine and reserve gauges with their counts, the
 * function box, and the combat boost's timer.
 *
 * A gauge keeps an animated state (abmag): `ref` units are shown as full,
 * `change` more are on their way (positive filling, negative emptying) and
 * `timer60` moves them one at a time, 64 per unit, at a speed that grows
 * with the drop, so a shot fades the top unit from full to empty instead of
 * jumping. Magazines of more than 20 rounds work in pixels of the gauge.
 *
 * The HUD only reads game state and draws no random numbers. Ammunition
 * types come from weapon definitions that mods and catalogs extend, so a
 * type is checked against the ammunition table before it indexes
 * `ammoheldarr` or the capacities.
 *
 * Index: [SECTION] boost, text, gauge, layout (with the sight's entry).
 */
#include <cstdio>

#include "game/bgun.h"
#include "game/camera.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/options.h"
#include "game/player.h"
#include "game/text.h"
#include "game/weapontypes.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "gamesettings.h"
#include "hud_local.h"
#include "game/bgun_hud.h"
#include "game/sight.h"

extern "C" {

// Keeps the combat boost's time and draws the weapon display as graphics commands, each helper
// returning the advanced list pointer for the next. bgunDrawHud sets the scale, lays out the view,
// fades the function box, picks the ammunition slot and then draws the gauges with their counts.
// Drawing a gauge also advances its stored animation through bgun0f0a9da8, so each should be drawn
// once per frame. The scale and alignment set on the way in are shared state, put back on both
// exits that follow.
s32 lvGetSlowMotionType(void);
s32 playerCurrentCutsceneInProgress(void);
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 fxmix);
extern s32 var80095200;

#define BOOST_MAX 18000
#define SFX_BOOST_SLOWMO 685
#define SFX_BOOST_START 1481

// [SECTION] boost

void bgunAddBoost(s32 amount)
{
	// Time is held in sixtieths of a second, as the timer text divides it, so the cap of 18000 is
	// five minutes.
	g_Vars.speedpilltime += amount;
	if (g_Vars.speedpilltime > BOOST_MAX) {
		g_Vars.speedpilltime = BOOST_MAX;
	}
	// Tested before the flag is set, so the sound plays when a boost begins and not when a running
	// one is extended.
	if (!g_Vars.speedpillwant) {
		sndStart(var80095200, lvGetSlowMotionType() ? SFX_BOOST_SLOWMO : SFX_BOOST_START, nullptr, -1, -1, -1.0f,
			-1, -1);
	}
	g_Vars.speedpillwant = 1;
}

void bgunSubtractBoost(s32 amount)
{
	g_Vars.speedpilltime -= amount;
	// Time and the wanted flag end together, so an empty timer does not leave a boost requested.
	if (g_Vars.speedpilltime <= 0) {
		g_Vars.speedpilltime = 0;
		g_Vars.speedpillwant = 0;
	}
}

void bgunApplyBoost(void)
{
	// During slow motion the item shortens the boost time instead of extending it.
	if (lvGetSlowMotionType()) {
		bgunSubtractBoost(1200);
	} else {
		bgunAddBoost(600);
	}
}

void bgunRevertBoost(void)
{
	// Mirrors bgunApplyBoost, but limits are not undone: 17700 plus 600 stops at 18000, and
	// reverting leaves 17400.
	if (lvGetSlowMotionType()) {
		bgunAddBoost(1200);
	} else {
		bgunSubtractBoost(600);
	}
}

void bgunTickBoost(void)
{
	// Time runs only while the boost is on and no cutscene plays, so a cutscene uses none of it.
	if (g_Vars.speedpillon && g_Vars.speedpilltime > 0 && !playerCurrentCutsceneInProgress()) {
		g_Vars.speedpilltime -= g_Vars.lvupdate60;
		if (g_Vars.speedpilltime <= 0) {
			g_Vars.speedpilltime = 0;
			g_Vars.speedpillwant = 0;
		}
	}
}

// [SECTION] text

static Gfx *s_emit(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

Gfx *bgunDrawHudString(Gfx *gdl, const char *text, s32 x, s32 halign, s32 y, s32 valign, u32 colour)
{
	s32 textheight = 0, textwidth = 0;
	textMeasure(&textheight, &textwidth, text, g_CharsNumeric, g_FontNumeric, 0);
	s32 left = x, top = y;
	// For halign 0, x is the right edge, 2 centres on it, and other values make it the left edge;
	// valign treats y likewise from the bottom. Odd sizes round differently: 5 wide starts 3 left
	// of x, while 5 high starts 2 above y.
	if (halign == 0) {
		left = x - textwidth;
	} else if (halign == 2) {
		left = x + textwidth / 2 - textwidth;
	}
	if (valign == 0) {
		top = y - textheight;
	} else if (valign == 2) {
		top = y - textheight / 2;
	}
	// The call gets pointers to copies of the corners, so left and top reach textRender unchanged.
	s32 x1 = left, y1 = top, x2 = left + textwidth, y2 = top + textheight;
	gdl = text0f153858(gdl, &x1, &y1, &x2, &y2);
	return textRender(gdl, &left, &top, text, g_CharsNumeric, g_FontNumeric, colour, 0x000000a0, viGetWidth(),
		viGetHeight(), 0, 0);
}

Gfx *bgunDrawHudInteger(Gfx *gdl, s32 value, s32 x, s32 halign, s32 y, s32 valign, u32 colour)
{
	// "-2147483648\n" needs 13 bytes: 16 leave room.
	char text[16];
	snprintf(text, sizeof(text), "%d\n", value);
	return bgunDrawHudString(gdl, text, x, halign, y, valign, colour);
}

// [SECTION] gauge

void bgun0f0a9da8(struct abmag *mag, s32 remaining, s32 capacity, s32 height)
{
	if (capacity > 20) {
		// Large magazines are counted in pixel rows. 3 rounds of 200 in 57 rows would round to 0,
		// so a magazine that is not empty is raised to 1.
		s32 r = capacity > 0 ? remaining * height / capacity : 0;
		if (remaining > 0 && r < 1) {
			r = 1;
		}
		// A shot may be worth less than one row. Raising ref by one gives the top row something to
		// fade, so the shot still shows.
		if (r == mag->ref && remaining < mag->loadedammo) {
			mag->ref++;
		}
		mag->loadedammo = (s16)remaining;
		remaining = r;
		capacity = height;
	}
	s32 d = remaining - mag->ref;
	// On a change of direction the pending units are finished at once: ref 5 with change -2 and a
	// new count of 6 becomes ref 3, then fills by 3.
	if ((mag->change < 0 && d > 0) || (mag->change > 0 && d < 0)) {
		mag->ref += mag->change;
		mag->change = 0;
		mag->timer60 = 0;
		d = remaining - mag->ref;
	}
	// When more units start to empty, the timer is held to 64 per unit already pending, so the
	// added ones begin their fade at zero instead of partway through.
	if (mag->change < 0 && d < mag->change && mag->timer60 > -mag->change * 64) {
		mag->timer60 = (s16)(-mag->change * 64);
	}
	mag->change = (s8)d;
	if (d == 0) {
		mag->timer60 = 0;
		return;
	}
	s32 speed;
	if (d > 0) {
		// Filling speeds up with capacity, from a floor of 6. Emptying runs at 8 until more than
		// three units are pending; a drop of 5 runs at 18.
		speed = capacity < 6 ? 6 : capacity;
	} else {
		speed = d < -3 ? 8 - 2 * d : 8;
	}
	s32 timer = mag->timer60 + speed * g_Vars.lvupdate60;
	// A unit's fade takes 256, but units start 64 apart. Taking 64 off as one completes leaves the
	// next unit's progress unchanged, so the colours do not jump.
	while (timer > 255 && mag->change != 0) {
		if (mag->change > 0) {
			mag->change--;
			mag->ref++;
		} else {
			mag->change++;
			mag->ref--;
		}
		timer -= 64;
	}
	mag->timer60 = (s16)(timer > 0x7fff ? 0x7fff : timer);
}

static Gfx *s_rect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour, bool flip, s32 top, s32 bottom)
{
	if (flip) {
		// Mirrors the rectangle between top and bottom and swaps its ends to keep them in order:
		// rows 10 to 14 within 10 to 46 become 42 to 46.
		const s32 a = top + bottom - y2, b = top + bottom - y1;
		y1 = a;
		y2 = b;
	}
	gdl = textSetPrimColour(gdl, colour);
	// Coordinates are packed with two fraction bits, hence the 4, with the lower right corner in
	// the first word and the upper left in the second. Only x takes the scale.
	return s_emit(gdl, 0xf6000000u | ((u32)((x2 * g_ScaleX) * 4) & 0xfff) << 12 | ((u32)(y2 * 4) & 0xfff),
		((u32)((x1 * g_ScaleX) * 4) & 0xfff) << 12 | ((u32)(y1 * 4) & 0xfff));
}

/* The colour of unit i of n: the rules of the filling and emptying units, the rest keep the last colour. */
static u32 s_unitColour(const struct abmag *mag, s32 i, s32 n, u32 current, u32 emptycolour, u32 filledcolour)
{
	// Units are numbered from the top, so b is the first full one. The caller must go through i in
	// rising order and pass back the last colour, because settled units simply inherit it.
	const s32 f = mag->ref, ch = mag->change, t = mag->timer60, b = n - f;
	if (ch > 0 && i >= b - ch && i < b) {
		const s32 w = t + (i - b + 1) * 64;
		if (w < 0) {
			return current;
		}
		if (w <= 63) {
			return colourBlend(0xffffffbf, emptycolour, (u32)(4 * w));
		}
		// Filling goes to white over 0 to 63 and then to the full colour over 64 to 255; at 255
		// the formula gives 256, hence the limit.
		s32 k = (4 * w - 252) / 3;
		return colourBlend(filledcolour, 0xffffffbf, (u32)(k > 255 ? 255 : k));
	}
	if (ch < 0 && i >= b && i < b - ch) {
		const s32 w = t + (b - i) * 64;
		if (w < 0) {
			return current;
		}
		if (w > 255) {
			return emptycolour;
		}
		return colourBlend(emptycolour, filledcolour | 0xff, (u32)w);
	}
	// Emptying units still lie below b, so the settled full colour starts after them.
	if (i == (ch < 0 ? b - ch : b)) {
		return filledcolour;
	}
	return current;
}

Gfx *bgunDrawHudGauge(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, struct abmag *mag, s32 remaining, s32 capacity,
	u32 emptycolour, u32 filledcolour, s32 flip)
{
	const s32 h = y2 - y1;
	bgun0f0a9da8(mag, remaining, capacity, h);
	s32 n, u, c;
	if (capacity > 20) {
		n = h;
		u = 1;
		c = y1;
	} else {
		n = capacity > 0 ? capacity : 0;
		u = n > 0 ? (2 * h + n - 1) / (2 * n) : 1; // nearest, an exact half down
		if (u < 1) {
			u = 1;
		}
		// Units over 2 rows high leave a one-row gap, and the extra row makes the first match the
		// rest. With 57 rows and 8 rounds, u is 7 and each bar is 6 rows high.
		c = y2 - n * u + (u > 2 ? 1 : 0);
	}
	u32 colour = emptycolour;
	s32 runstart = c;
	u32 runcolour = colour;
	for (s32 i = 0; i < n; i++) {
		colour = s_unitColour(mag, i, n, colour, emptycolour, filledcolour);
		const s32 top = c + u * i;
		if (u > 2) {
			const s32 bottom = i == n - 1 ? y2 : top + u - 1;
			gdl = s_rect(gdl, x1, top, x2, bottom, colour, flip, y1, y2);
			continue;
		}
		// Thin units are joined while their colour stays the same, so a gauge of many rows needs
		// only a few rectangles. The last run is drawn after the loop.
		if (i > 0 && colour != runcolour) {
			gdl = s_rect(gdl, x1, runstart, x2, top, runcolour, flip, y1, y2);
			runstart = top;
		}
		runcolour = colour;
	}
	if (u <= 2 && n > 0) {
		gdl = s_rect(gdl, x1, runstart, x2, c + u * n, runcolour, flip, y1, y2);
	}
	gdl = text0f153838(gdl);
	return s_emit(gdl, 0xb900031d, 0x005041c8);
}

// [SECTION] layout

static bool s_ammoTypeValid(s32 type)
{
	return type >= 0 && type < NUM_AMMOTYPES;
}

static Gfx *s_align(Gfx *gdl, bool anchored, u32 mode)
{
	return anchored ? s_emit(gdl, 0x3affff8f, mode) : gdl;
}

Gfx *bgunDrawHud(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (!p || p->isdead || p->gunctrl.passivemode || g_Vars.lvframenum <= 4) {
		return gdl;
	}
	// Horizontal positions are divided by this scale and s_rect multiplies them back, so it must
	// be set before the layout and returned to 1 afterwards.
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	const s32 players = playerGetCount();
	const s32 pn = g_Vars.currentplayernum;
	const bool vsplit = players == 2 && optionsGetScreenSplit() == 1;
	const bool anchored = players <= 1 || (players == 2 && !vsplit);
	const s32 barwidth = players <= 1 ? 9 : 5;
	const s32 reserveh = players <= 1 ? 36 : 26;
	const s32 magh = players <= 1 ? 57 : 47;
	const s32 B = p->viewtop + p->viewheight;
	s32 bottom;
	if (players <= 1) {
		bottom = optionsGetEffectiveScreenSize() ? B - 5 : B - 13;
	} else if (players == 2) {
		bottom = (pn == 0 && !vsplit) ? B - 3 : B - 11;
	} else {
		bottom = pn <= 1 ? B - 3 : B - 11;
	}
	const s32 R = (p->viewleft + p->viewwidth) / g_ScaleX - barwidth;
	const s32 L = p->viewleft / g_ScaleX;
	const s32 xpos = ((vsplit && pn == 0) || (players >= 3 && !(pn & 1))) ? R - 9 : R - 24;
	const s32 leftx = ((vsplit && pn == 1) || (players >= 3 && (pn & 1))) ? L + 10 : L + 24;

	gdl = text0f153628(gdl);
	gdl = s_align(gdl, anchored, (u32)g_HudAlignModeR);

	// Function box: red, turning yellow once the fader passes 128.
	hand *right = &p->hands[0];
	s32 fn = bgunIsUsingSecondaryFunction();
	handweaponinfo info;
	bgunGetWeaponInfo(&info, 0);
	if (bgun0f098ca0(fn, &info, right) < 0) {
		fn = right->gset.weaponfunc;
	}
	u8 &fader = p->gunctrl.fnfader;
	const s32 step = 2 * g_Vars.lvupdate240;
	if (fn == 1) {
		if (fader != 255) {
			// Going to the secondary starts at 128 at the lowest, so yellow appears at once; going
			// back fades to red by 128 and then runs on to 0 unseen.
			s32 v = fader < 128 ? 128 : fader;
			v += step;
			fader = (u8)(v > 255 ? 255 : v);
		}
	} else {
		s32 v = fader - step;
		fader = (u8)(v < 0 ? 0 : v);
	}
	// Shifting by 17 doubles the part above 128 into the green byte: 192 gives 0xff800040, and 255
	// gives 0xfffe0040 without reaching the red byte.
	const u32 boxcolour = fader <= 128 ? 0xff000040 : 0xff000040 | ((u32)(fader - 128) << 17);
	gdl = textSetPrimColour(gdl, boxcolour);
	gdl = text0f153a34(gdl, xpos - 13, bottom - 11, xpos - 2, bottom, boxcolour);

	// The ammunition index of the function in the right hand's slot, else the other function's.
	const s32 weaponnum = right->gset.weaponnum;
	struct weapon *def = weaponFindById(weaponnum);
	s32 ammoindex = 0;
	if (def) {
		const s32 slot = right->gset.weaponfunc & 1;
		weaponfunc *cur = def->functions[slot];
		if (cur) {
			ammoindex = cur->ammoindex;
			if (ammoindex == -1) {
				weaponfunc *other = def->functions[slot ^ 1];
				ammoindex = other ? other->ammoindex : -1;
			}
		}
	}
	// With no usable slot only the function box is drawn, and alignment and scale must still be
	// restored here.
	if (ammoindex < 0 || ammoindex > 1) {
		gdl = s_align(gdl, anchored, 0);
		g_ScaleX = 1;
		return text0f153780(gdl);
	}
	// The gauges start afresh when the slot changes, so the old magazine's count does not animate
	// into the new one.
	if (ammoindex != p->gunctrl.lastmag) {
		bgunResetAbmag(&p->hands[0].abmag);
		bgunResetAbmag(&p->hands[1].abmag);
		bgunResetAbmag(&p->gunctrl.abmag);
		p->gunctrl.lastmag = (s8)ammoindex;
	}
	inventory_ammo *ammo = def ? def->ammos[ammoindex] : nullptr;
	hand *left = &p->hands[1];

	if (left->inuse && ammo && left->gset.weaponnum != WEAPON_REMOTEMINE && left->clipsizes[ammoindex] > 0
		&& !(ammo->flags & 0x02)) {
		gdl = s_align(gdl, anchored, (u32)g_HudAlignModeL);
		gdl = bgunDrawHudGauge(gdl, leftx, bottom - reserveh - magh - 3, leftx + barwidth, bottom - reserveh - 3,
			&left->abmag, left->loadedammo[ammoindex], left->clipsizes[ammoindex], 0x00300080, 0x00ff0040, 0);
		gdl = bgunDrawHudInteger(gdl, left->loadedammo[ammoindex], leftx + barwidth + 2, 1, bottom - reserveh - 8,
			0, 0x00ff00a0);
		gdl = s_align(gdl, anchored, (u32)g_HudAlignModeR);
	}

	const s32 type = p->gunctrl.ammotypes[ammoindex];
	if (right->inuse && type >= 0) {
		if (ammo && right->clipsizes[ammoindex] > 0 && !(ammo->flags & 0x02)) {
			gdl = bgunDrawHudGauge(gdl, xpos, bottom - reserveh - magh - 3, xpos + barwidth, bottom - reserveh - 3,
				&right->abmag, right->loadedammo[ammoindex], right->clipsizes[ammoindex], 0x00300080, 0x00ff0040, 0);
			gdl = bgunDrawHudInteger(gdl, right->loadedammo[ammoindex], xpos - 2, 0, bottom - reserveh - 8, 0,
				0x00ff00a0);
		}
		if (s_ammoTypeValid(type) && g_AmmoTypes[type].capacity > 0 && !(ammo && (ammo->flags & 0x01))) {
			s32 total = p->ammoheldarr[type];
			// Flag 0x02 suppresses the magazine gauges, so loaded rounds are counted here: 10 in
			// reserve and one in each hand show as 12.
			if (ammo && (ammo->flags & 0x02)) {
				for (s32 h = 0; h < 2; h++) {
					if (p->hands[h].clipsizes[ammoindex] > 0) {
						total += p->hands[h].loadedammo[ammoindex];
					}
				}
			}
			// Drawn flipped, so its full units sit at the top, next to the magazine gauge three
			// rows above.
			gdl = bgunDrawHudGauge(gdl, xpos, bottom - reserveh, xpos + barwidth, bottom, &p->gunctrl.abmag, total,
				g_AmmoTypes[type].capacity, 0x00403080, 0x00ffc040, 1);
			gdl = bgunDrawHudInteger(gdl, total, xpos - 2, 0, bottom - reserveh + 1, 0, 0x00ffc0a0);
		}
		if (weaponnum == WEAPON_COMBATBOOST) {
			const s32 t = g_Vars.speedpilltime;
			// The sixtieths left over become hundredths: 90 reads 01:50, and from 3600 on minutes
			// are added, so 3690 reads 01:01:50.
			const s32 hundredths = (t % 60) * 100 / 60;
			char text[24];
			if (t < 3600) {
				snprintf(text, sizeof(text), "%02d:%02d\n", t / 60, hundredths);
			} else {
				snprintf(text, sizeof(text), "%02d:%02d:%02d\n", t / 3600, (t / 60) % 60, hundredths);
			}
			gdl = bgunDrawHudString(gdl, text, xpos + barwidth - 2, 0, bottom - reserveh + 1, 0, 0x00ffc0a0);
		}
	}
	gdl = s_align(gdl, anchored, 0);
	g_ScaleX = 1;
	return text0f153780(gdl);
}

Gfx *bgunDrawSight(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return gdl;
	}
	// sightDraw is called even when the sight is off or a menu is open; the flag tells it which.
	return sightDraw(gdl, p->gunsightoff == 0 && p->mpmenuon == 0, (s32)currentPlayerGetSight());
}

}
