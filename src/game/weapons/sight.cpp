/*
 * The crosshair, the sights and target tracking.
 *
 * Each view's HUD pass draws the crosshair of the gun in the right hand
 * once per frame through `sightDraw`. The sight type (0..7) picks the
 * drawing; the tracking mode of the gun (0..5) decides which props the
 * player is locked onto. Locked props sit in `trackedprops`[4] with a timer
 * in `targetset` (240ths, held to 512 while the box closes in and to 1020
 * after) that moves each target box in from the view's edges; the shot
 * code keeps their screen boxes and `lookingatprop`, the prop under the
 * crosshair.
 *
 * Coordinates are screen pixels; x is divided by `g_ScaleX` (2 in the
 * high-resolution mode) and the rectangles scale it back. The sights read
 * game state only and draw no random numbers, so split screens and network
 * peers stay in step. Sound numbers, weapon and text ids come from the
 * game's tables.
 *
 * Index: [SECTION] rules, tracking, primitives, sights, entry.
 */
#include "game/sight.h"

#include <cmath>

#include "game/bgun.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/eyespy.h"
#include "game/gamefile_svc.h"
#include "game/gfx.h"
#include "game/guntypes.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/tex.h"
#include "game/text.h"
#include "game/weapontypes.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "gamesettings.h"
#include "qvmain.h"
#include "video.h"

extern "C" {

// Keeps the current player's lock-on list and draws the crosshair and target boxes. sightDraw sets
// g_ScaleX, settles the sight number, runs sightTick and then draws one sight, at times followed
// by the cross of sightDrawTarget. The tick comes first so that the drawing sees this frame's
// locks and timers, and no prop that has stopped being reactive. Both halves share lookingatprop,
// trackedprops and targetset in the player. The sights share a few primitives: s_fill for
// rectangles, s_tris for shaded triangles and s_label for text. Both s_fill and s_tris multiply x
// by g_ScaleX themselves, so callers must not.
extern s32 g_ViRes;

#define SIGHT_FRIEND 0x0000ff60u
#define SIGHT_FOE 0xff000060u
#define SIGHT_LABEL 0x00ff00a0u
#define SFX_LOCKON 7
#define FUNCFLAG_THREATDETECTOR 0x80000u
#define FUNCTYPE_MELEE 3
#define OBJFLAG3_REACTTOSIGHT 0x8000u
#define TEXT_IDENTIFY 22967
#define CHRHFLAG_FRIENDLY 0x08

// Writes at gdl and returns the slot after it; the result must replace the caller's pointer.
static Gfx *s_emit(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

static player *s_player(void)
{
	return g_Vars.currentplayer;
}

// Without statistics index 0 is used, so the option lookups still have a player to ask about.
static s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

static const extplayerconfig &s_extcfg(void)
{
	// The mask keeps the index within 0 to 3: an mpindex of 5 reads entry 1.
	return g_PlayerExtCfg[s_mpindex() & 3];
}

// [SECTION] rules

s32 sightIsReactiveToProp(struct prop *prop)
{
	// Zero makes sightTick drop the prop from the locks and from lookingatprop.
	if (!prop || !prop->obj) {
		return 0;
	}
	switch (prop->type) {
	case PROPTYPE_OBJ:
	case PROPTYPE_WEAPON:
	case PROPTYPE_DOOR: {
		// The training stage's practice targets stay lockable when shot to pieces.
		const s32 model = prop->obj->modelnum;
		if (g_Vars.stagenum == STAGE_CITRAINING && (model == 0xb0 || model == 0x14c || model == 0x1aa)) {
			return 1;
		}
		return objGetDestroyedLevel(prop->obj) <= 0;
	}
	case PROPTYPE_CHR:
		// An eyespy can be locked only while deployed; other chrs pass whatever their state.
		if (prop->chr->race == RACE_EYESPY) {
			struct eyespy *spy = chrToEyespy(prop->chr);
			return spy && spy->deployed;
		}
		return 1;
	default:
		return 1;
	}
}

// Returns the lowest empty slot below max, and -1 when all of those are taken or there is no
// player. max is held to the four slots.
s32 sightFindFreeTargetIndex(s32 max)
{
	player *p = s_player();
	for (s32 i = 0; p && i < max && i < 4; i++) {
		if (!p->trackedprops[i].prop) {
			return i;
		}
	}
	return -1;
}

s32 sightCanTargetProp(struct prop *prop, s32 max)
{
	player *p = s_player();
	if (!p || !prop) {
		return 0;
	}
	for (s32 i = 0; i < max && i < 4; i++) {
		// A prop that already holds a slot is refused, so one prop cannot fill several.
		if (p->trackedprops[i].prop == prop) {
			return 0;
		}
	}
	switch (prop->type) {
	case PROPTYPE_CHR:
	case PROPTYPE_PLAYER:
		return 1;
	case PROPTYPE_OBJ:
	case PROPTYPE_WEAPON:
	case PROPTYPE_DOOR:
		// Objects, weapons and doors must carry the flag, while chrs and players are accepted
		// without one.
		return prop->obj && (prop->obj->flags3 & OBJFLAG3_REACTTOSIGHT) ? 1 : 0;
	default:
		return bgunGetWeaponNum(0) == WEAPON_ROCKETLAUNCHER;
	}
}

// Null stands for the prop under the crosshair. Anything but a chr or player counts as not
// friendly, so a box around an object is drawn in the foe colour.
s32 sightIsPropFriendly(struct prop *prop)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	if (!prop) {
		prop = p->lookingatprop.prop;
	}
	if (!prop || (prop->type != PROPTYPE_CHR && prop->type != PROPTYPE_PLAYER)) {
		return 0;
	}
	// Another player is settled by the game mode before teams are looked at: friend in co-op, foe
	// in counter-operative. The player's own prop falls through to the team comparison.
	if (prop->type == PROPTYPE_PLAYER && prop != p->prop) {
		if (g_Vars.coopplayernum >= 0) {
			return 1;
		}
		if (g_Vars.antiplayernum >= 0) {
			return 0;
		}
	}
	if (!prop->chr) {
		return 0;
	}
	// The chr's own friendly flag counts only outside normal multiplayer, where teams alone
	// decide.
	if (!g_Vars.normmplayerisrunning && (prop->chr->hidden2 & CHRHFLAG_FRIENDLY)) {
		return 1;
	}
	chrdata *own = p->prop ? p->prop->chr : nullptr;
	return own ? chrCompareTeams(own, prop->chr, 1) : 0;
}

// Moves a side in a straight line from the view edge to the target: from 20 to 100 with 40 of 80
// elapsed gives 20 + 40 * 80 / 80 = 60. Past timeend it stays on the target. The product is taken
// before the division, as a whole-number quotient of t and timeend would be 0 until the end.
// timeend must not be 0.
s32 sightCalculateBoxBound(s32 targetx, s32 viewleft, s32 timeelapsed, s32 timeend)
{
	const s32 t = timeelapsed < timeend ? timeelapsed : timeend;
	return viewleft + t * (targetx - viewleft) / timeend;
}

// The same two sights for which sightDraw adds the cross while aiming.
s32 sightHasTargetWhileAiming(s32 sight)
{
	return sight == 0 || sight == 5;
}

void sight0f0d715c(void)
{
}

Gfx *sight0f0d7164(Gfx *gdl)
{
	return gdl;
}

// Colours by the sum of health and shield, capped at 2. It runs from red through yellow at 0.6 to
// green at 1 and cyan at 2 in mode 1, or to white at 1 and green at 2 in the other modes.
u32 sightGetCrosshairHealthColor(f32 health, f32 shield)
{
	const s32 mode = s_extcfg().crosshairhealth;
	f32 h = health + shield;
	if (h > 2.0f) {
		h = 2.0f;
	}
	s32 r, g, b;
	// Written as a negated test so that a sum that is not a number also ends up red and never
	// reaches the conversions below.
	if (!(h >= 0.2f)) { // negative sums too
		r = 255, g = 0, b = 0;
	} else if (h < 0.6f) {
		// A sum of 0.4 is halfway through this band and gives g = 127, an orange.
		r = 255, g = (s32)((h - 0.2f) / 0.4f * 255.0f), b = 0;
	} else if (h < 1.0f) {
		if (mode == 1) {
			r = (s32)((h - 0.6f) / 0.4f * 255.0f), g = 255, b = 0;
		} else {
			r = 255, g = 255, b = (s32)((h - 0.6f) / 0.4f * 255.0f);
		}
	} else if (mode == 1) {
		r = 0, g = 255, b = (s32)((h - 1.0f) * 255.0f);
	} else {
		r = (s32)((2.0f - h) * 255.0f), g = 255, b = (s32)((2.0f - h) * 255.0f);
	}
	// The alpha is the player's own crosshair setting, so the health colours stay as translucent
	// as the plain one.
	return (u32)r << 24 | (u32)g << 16 | (u32)b << 8 | (s_extcfg().crosshaircolour & 0xff);
}

static u32 s_crosshairColour(void)
{
	const extplayerconfig &cfg = s_extcfg();
	player *p = s_player();
	// A setting of 0 or less turns health colouring off.
	if (cfg.crosshairhealth <= 0 || !p) {
		return cfg.crosshaircolour;
	}
	// The shield is brought to the scale of health: a cshield of 8 adds 1.0, as much as a health
	// of 1. A missing prop or chr counts as no shield.
	const f32 shield = p->prop && p->prop->chr ? p->prop->chr->cshield : 0.0f;
	return sightGetCrosshairHealthColor(p->varekhealth, 0.125f * shield);
}

// Stretches the distance from the middle column 160 by the aspect ratio, with 1.4545455 leaving x
// unchanged. At 1.7777778 an x of 260 becomes 160 + 100 * 1.2222, so 282.
s32 sightGetAdjustedX(s32 x)
{
	return (s32)roundf(160.0f + (f32)(x - 160) * videoGetAspect() / 1.4545455f);
}

// [SECTION] tracking

static void s_clearTarget(trackedprop *t)
{
	// The null prop is what marks a slot as free for sightFindFreeTargetIndex.
	t->prop = nullptr;
	t->x1 = t->y1 = t->x2 = t->y2 = -1;
}

static void s_lockOnSound(void)
{
	snd00010718(nullptr, 0, 0x7fff, 64, SFX_LOCKON, 1.0f, 1, -1, 1);
}

// Starts from the gun's aim settings, or 0 without any, and lets the current function override
// them. The melee test comes last, so it wins over the threat detector flag.
static s32 s_trackType(void)
{
	gset gs;
	gsetPopulateFromCurrentPlayer(0, &gs);
	invaimsettings *aim = gsetGetAimSettings(&gs);
	s32 mode = aim ? aim->tracktype : 0;
	weaponfunc *f = weaponGetFunctionById(gs.weaponnum, gs.weaponfunc);
	if (f && (f->flags & FUNCFLAG_THREATDETECTOR)) {
		mode = 5;
	}
	if (f && (f->type & 0xff) == FUNCTYPE_MELEE) {
		mode = 0;
	}
	return mode;
}

void sightTick(s32 sighton)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	const s32 step = g_Vars.lvupdate240;
	// Counts on in every tick; only sightDrawZozevo sets it back, while no prop is under the
	// crosshair.
	p->sighttimer240 += step;
	for (u16 &t : p->targetset) {
		// Held at 512 while a box closes in, then on to 1020.
		if (t <= 512) {
			t = (u16)(t >= 516 - step ? 512 : t + step);
		} else {
			t = (u16)(t >= 1024 - step ? 1020 : t + step);
		}
	}

	const s32 mode = s_trackType();
	// Acts only on the change into mode 5, so that locks of the former mode are not shown as
	// threats. The locking code below adds nothing in mode 5.
	if (mode != p->sighttracktype && mode == 5) {
		for (trackedprop &t : p->trackedprops) {
			s_clearTarget(&t);
		}
	}
	p->sighttracktype = (u8)mode;

	// Raising the sight starts with an empty list. Mode 5 is left out because its boxes do not
	// depend on aiming.
	if (sighton && !p->lastsighton && mode != 5) {
		for (trackedprop &t : p->trackedprops) {
			s_clearTarget(&t);
		}
	}
	for (trackedprop &t : p->trackedprops) {
		if (t.prop && !sightIsReactiveToProp(t.prop)) {
			s_clearTarget(&t);
		}
	}
	// Must come before look is read, or a prop that has just been destroyed could be locked again
	// in the same tick.
	if (p->lookingatprop.prop && !sightIsReactiveToProp(p->lookingatprop.prop)) {
		p->lookingatprop.prop = nullptr;
	}

	struct prop *look = p->lookingatprop.prop;
	// These modes use slot 0 alone, and it follows the crosshair: looking at nothing frees it and
	// another prop replaces it.
	if ((mode == 1 || mode == 2) && sighton) {
		if (!look) {
			s_clearTarget(&p->trackedprops[0]);
		} else if (look != p->trackedprops[0].prop) {
			// Copies the whole entry, with its screen box. The timer goes to 0 so that the new box
			// starts from the view's edges.
			p->trackedprops[0] = p->lookingatprop;
			p->targetset[0] = 0;
			s_lockOnSound();
		}
	} else if ((mode == 3 || mode == 4) && sighton && look) {
		// In modes 3 and 4 a lock stays when the crosshair moves off the prop.
		const s32 max = mode == 3 ? 1 : 4;
		if (sightCanTargetProp(look, max)) {
			const s32 i = sightFindFreeTargetIndex(max);
			// With every allowed slot full the new prop is ignored and no sound plays; older locks
			// are not pushed out.
			if (i >= 0) {
				p->trackedprops[i] = p->lookingatprop;
				p->targetset[i] = 0;
				s_lockOnSound();
			}
		}
	}
	// Stored last, because the test for a newly raised sight needs last tick's value.
	p->lastsighton = sighton;
}

// [SECTION] primitives

/* The view in HUD x units (divided by g_ScaleX). */
struct View {
	s32 left, top, right, bottom, width, height;
};

// Only the horizontal values are divided by the scale. right and bottom lie one past the last
// pixel.
static View s_view(void)
{
	View v;
	v.left = viGetViewLeft() / g_ScaleX;
	v.top = viGetViewTop();
	v.width = viGetViewWidth() / g_ScaleX;
	v.height = viGetViewHeight();
	v.right = v.left + v.width;
	v.bottom = v.top + v.height;
	return v;
}

/* A filled rectangle [x1, x2) x [y1, y2) in the colour set last. */
static Gfx *s_fill(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	// Callers rely on this: an aimer arm whose end has passed the crosshair comes out with x2 <=
	// x1 and must draw nothing.
	if (x2 <= x1 || y2 <= y1) {
		return gdl;
	}
	// Corners are in quarter pixels, the lower right one first: x2 = 100 at scale 2 becomes 800.
	// The masks hold each value to its 12 bits.
	return s_emit(gdl, 0xf6000000u | ((u32)((x2 * g_ScaleX) * 4) & 0xfff) << 12 | ((u32)(y2 * 4) & 0xfff),
		((u32)((x1 * g_ScaleX) * 4) & 0xfff) << 12 | ((u32)(y1 * 4) & 0xfff));
}

// Each use must be closed by s_alignOff on the same path, or the mode carries over into later
// drawing.
static Gfx *s_alignOn(Gfx *gdl)
{
	gdl = s_emit(gdl, 0x3affffff, 0x30);
	return s_emit(gdl, 0x4500fffe, 0xfffe);
}

static Gfx *s_alignOff(Gfx *gdl)
{
	gdl = s_emit(gdl, 0x3affffcf, 0);
	return s_emit(gdl, 0x45000000, 0);
}

// Each corner has its own colour, which lets a triangle fade from one end to the other.
struct Tri {
	f32 x[3], y[3];
	u32 colour[3];
};

/* Shaded triangles in screen pixels through the overlay projection (vertices in tenths). */
static Gfx *s_tris(Gfx *gdl, const Tri *tris, s32 count)
{
	// Five triangles have 15 vertices, the most whole triangles that the 4-bit vertex numbers
	// below can address.
	if (count <= 0 || count > 5) {
		return gdl;
	}
	Vtx *v = gfxAllocateVertices((u32)(count * 3));
	u32 *cols = (u32 *)gfxAllocateColours(count * 3);
	// Without memory for either array nothing is emitted, so the list never points at missing
	// data.
	if (!v || !cols) {
		return gdl;
	}
	for (s32 i = 0; i < count * 3; i++) {
		const Tri &t = tris[i / 3];
		const s32 k = i % 3;
		// Tenths of a pixel must fit 16 bits, which allows screen positions up to 3276 after
		// scaling.
		v[i].x = (s16)(t.x[k] * (f32)g_ScaleX * 10.0f);
		v[i].y = (s16)(t.y[k] * 10.0f);
		v[i].z = -10;
		v[i].flags = 0;
		// A byte offset into the colour table, four bytes to an entry, and not an entry number.
		v[i].colour = (u8)(i * 4);
		v[i].s = v[i].t = 0;
		cols[i] = gfxColourEntry(t.colour[k]);
	}
	gdl = func0f0d479c(gdl);
	gdl = menugfx0f0e2498(gdl);
	// The colour table is loaded first because the vertices refer to it.
	gdl = s_emit(gdl, 0x07000000u | ((u32)(count * 3 - 1) * 4 << 16) | (u32)(count * 3 * 4), (uintptr_t)cols);
	gdl = s_emit(gdl, 0x04000000u | ((u32)(count * 3 - 1) << 20) | (u32)(count * 3 * (s32)sizeof(Vtx)),
		(uintptr_t)v);
	// Packs two triangles into a command. The first pair uses vertices 0 to 5 and gives 0xb1000052
	// with 0x4310. With an odd count the unused half stays 0,0,0, a triangle without area.
	for (s32 i = 0; i < count; i += 2) {
		u32 w0 = 0xb1000000, w1 = 0;
		for (s32 k = 0; k < 2 && i + k < count; k++) {
			const u32 a = (u32)((i + k) * 3);
			w1 |= (a & 0xf) << (8 * k) | ((a + 1) & 0xf) << (8 * k + 4);
			w0 |= ((a + 2) & 0xf) << (4 * k);
		}
		gdl = s_emit(gdl, w0, w1);
	}
	gdl = func0f0d49c8(gdl);
	// Goes back to the text state that sightDraw set up, which the sights drawn after this expect.
	return text0f153628(gdl);
}

/* A triangle with its apex at (ax, ay) pointing along (dx, dy): the base 7 behind, 5 to each side. */
static Tri s_pointer(f32 ax, f32 ay, f32 dx, f32 dy, u32 colour, f32 side = 5.0f, f32 back = 7.0f)
{
	// The base corners get an alpha of only 8, so the pointer fades out away from its apex.
	const u32 base = (colour & 0xffffff00u) | 8;
	Tri t;
	t.x[0] = ax, t.y[0] = ay, t.colour[0] = colour;
	// Steps back along the direction, then sideways at a right angle to it. An apex at (100, 50)
	// pointing down, (0, 1), puts the base at (95, 43) and (105, 43). The direction must have
	// length 1 for side and back to be pixels.
	t.x[1] = ax - back * dx - side * dy, t.y[1] = ay - back * dy + side * dx, t.colour[1] = base;
	t.x[2] = ax - back * dx + side * dy, t.y[2] = ay - back * dy - side * dx, t.colour[2] = base;
	return t;
}

static Gfx *s_label(Gfx *gdl, s32 x, s32 y, s32 textid)
{
	// Small ids are digits and not language texts: 2 gives character 49, a 1, so the four locks of
	// mode 4 read 1 to 4.
	if (textid <= 6) {
		const char text[3] = {(char)(textid + 47), '\n', 0};
		return textRender(gdl, &x, &y, text, g_CharsNumeric, g_FontNumeric, SIGHT_LABEL, 0xa0, viGetWidth(),
			viGetHeight(), 0, 0);
	}
	const char *text = langGet(textid);
	if (!text) {
		return gdl;
	}
	return textRender(gdl, &x, &y, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, SIGHT_LABEL, 0xa0,
		viGetWidth(), viGetHeight(), 0, 0);
}

// Draws one lock as four separate lines that close in on the prop. An empty slot draws nothing, so
// callers may pass all four. A textid of 0 means no label.
Gfx *sightDrawTargetBox(Gfx *gdl, struct trackedprop *tp, s32 textid, s32 time)
{
	if (!tp || !tp->prop) {
		return gdl;
	}
	if (time > 512) {
		time = 512;
	}
	const View v = s_view();
	// The closing-in takes 80 ticks of a 240th, a third of a second; at 40 each side is halfway.
	const s32 left = sightCalculateBoxBound(tp->x1, v.left, time, 80);
	const s32 top = sightCalculateBoxBound(tp->y1, v.top, time, 80);
	const s32 right = sightCalculateBoxBound(tp->x2, v.right, time, 80);
	const s32 bottom = sightCalculateBoxBound(tp->y2, v.bottom, time, 80);
	gdl = textSetPrimColour(gdl, sightIsPropFriendly(tp->prop) ? SIGHT_FRIEND : SIGHT_FOE);
	bool drewright = false, drewtop = false;
	// Each line is tested on its own, so a box partly outside the view shows just the sides that
	// fall within it.
	if (left >= v.left && left < v.right) {
		gdl = s_fill(gdl, left, top, left + 1, bottom);
	}
	if (top >= v.top && top < v.bottom) {
		gdl = s_fill(gdl, left, top, right, top + 1);
		drewtop = true;
	}
	if (right >= v.left && right < v.right) {
		// Runs one pixel further down than the left side, to fill the lower right corner that the
		// bottom line stops short of.
		gdl = s_fill(gdl, right, top, right + 1, bottom + 1);
		drewright = true;
	}
	if (bottom >= v.top && bottom < v.bottom) {
		gdl = s_fill(gdl, left, bottom, right, bottom + 1);
	}
	gdl = text0f153838(gdl);
	// The label hangs on the upper right corner, so it is left out unless both lines meeting there
	// were drawn.
	if (drewright && drewtop && textid) {
		gdl = s_label(gdl, right + 3, top + 3, textid);
	}
	return gdl;
}

Gfx *sightDrawAimer(Gfx *gdl, s32 x, s32 y, s32 radius, s32 cornergap, u32 colour)
{
	// The aspect correction is made here, so callers pass the uncorrected column.
	x = sightGetAdjustedX(x);
	const View v = s_view();
	const s32 r = radius;
	s32 L = v.left, R = v.right, T = v.top, B = v.bottom;
	if (playerGetCount() == 1) {
		// A single view keeps the arms clear of the screen's border; split views run them to their
		// edges.
		L = v.left + 48, R = v.right - 49, T = v.top + 10, B = v.bottom - 10;
	}
	gdl = textSetPrimColour(gdl, s_crosshairColour());
	// The arms end slightly inside the square. With x = 160 and a radius of 8 the square spans 152
	// to 168, and the left arm's last pixel is 154.
	gdl = s_fill(gdl, L, y, x - r + 3, y + 1);
	gdl = s_fill(gdl, x + r - 2, y, R, y + 1);
	gdl = s_fill(gdl, x, T, x + 1, y - r + 3);
	gdl = s_fill(gdl, x, y + r - 2, x + 1, B);

	// The square, then its corners again so that a translucent colour shows them brighter.
	gdl = textSetPrimColour(gdl, colour);
	gdl = s_fill(gdl, x - r, y - r, x + r + 1, y - r + 1);
	gdl = s_fill(gdl, x - r, y + r, x + r + 1, y + r + 1);
	// The sides leave out the corner pixels, which the top and bottom lines already cover; a
	// second coat would make them brighter.
	gdl = s_fill(gdl, x - r, y - r + 1, x - r + 1, y + r);
	gdl = s_fill(gdl, x + r, y - r + 1, x + r + 1, y + r);
	// The corner pieces stop short of the middle by this much. Radius 8 with gap 5 and radius 6
	// with gap 3 both give pieces 3 pixels long.
	const s32 g = cornergap;
	gdl = s_fill(gdl, x - r, y - r, x - g, y - r + 1);
	gdl = s_fill(gdl, x + g + 1, y - r, x + r + 1, y - r + 1);
	gdl = s_fill(gdl, x - r, y + r, x - g, y + r + 1);
	gdl = s_fill(gdl, x + g + 1, y + r, x + r + 1, y + r + 1);
	gdl = s_fill(gdl, x - r, y - r, x - r + 1, y - g);
	gdl = s_fill(gdl, x - r, y + g + 1, x - r + 1, y + r + 1);
	gdl = s_fill(gdl, x + r, y - r, x + r + 1, y - g);
	gdl = s_fill(gdl, x + r, y + g + 1, x + r + 1, y + r + 1);
	return text0f153838(gdl);
}

// [SECTION] sights

static u32 s_friendFoe(void)
{
	// Null asks about the prop under the crosshair.
	return sightIsPropFriendly(nullptr) ? SIGHT_FRIEND : SIGHT_FOE;
}

/* The mode-1 aimer: tighter and in the friend or foe colour over a prop. */
static Gfx *s_trackAimer(Gfx *gdl, player *p, s32 x, s32 y)
{
	if (p->lookingatprop.prop) {
		return sightDrawAimer(gdl, x, y, 6, 3, s_friendFoe());
	}
	return sightDrawAimer(gdl, x, y, 8, 5, s_crosshairColour());
}

/* The threat detector's label for a prop: what it is that can hurt. */
static s32 s_threatLabel(struct prop *prop)
{
	// A result of 0 still gets a box, just no text, as sightDrawTargetBox skips a zero label.
	if (!prop || !prop->obj) {
		return 0;
	}
	if (prop->type == PROPTYPE_OBJ && prop->obj->type == OBJTYPE_AUTOGUN) {
		// Either of the two flag bits is enough to leave the label out.
		return (prop->obj->flags2 & 0xa0000000u) ? 0 : 19671;
	}
	if (prop->type != PROPTYPE_WEAPON) {
		return 0;
	}
	const gset &gs = prop->weapon->gunsettings;
	// For three of the weapons the chosen function decides the label, and a dragon in its primary
	// function gets none.
	const bool secondary = gs.weaponfunc == 1;
	switch (gs.weaponnum) {
	case WEAPON_DRAGON: return secondary ? 19668 : 0;
	case WEAPON_GRENADE: return secondary ? 19668 : 19669;
	case WEAPON_NBOMB: return secondary ? 19668 : 19672;
	case WEAPON_TIMEDMINE: return 19669;
	case WEAPON_PROXIMITYMINE: return 19668;
	case WEAPON_REMOTEMINE: return 19670;
	default: return 0;
	}
}

/* The identify text's blink clock (240ths). */
static s32 s_IdentifyClock;

// Draws by the tracking mode. The flag on holds back only the aimer; boxes and the identify text
// appear without it, so locks stay visible when the gun is lowered.
static Gfx *sightDrawDefault(Gfx *gdl, player *p, s32 x, s32 y, bool on)
{
	gdl = s_alignOn(gdl);
	switch (p->sighttracktype) {
	case 0:
		if (on) {
			gdl = sightDrawAimer(gdl, x, y, 8, 5, s_crosshairColour());
		}
		break;
	case 1:
		if (on) {
			gdl = s_trackAimer(gdl, p, x, y);
		}
		break;
	case 2:
		if (on) {
			gdl = s_trackAimer(gdl, p, x, y);
		}
		s_IdentifyClock += g_Vars.lvupdate240;
		// Bit 0x80 flips every 128 ticks, so the text shows for about half a second and is gone
		// for as long.
		if (s_IdentifyClock & 0x80) {
			if (const char *text = langGet(TEXT_IDENTIFY)) {
				s32 tx = 135, ty = 200;
				gdl = textRender(gdl, &tx, &ty, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, SIGHT_LABEL,
					0xa0, viGetWidth(), viGetHeight(), 0, 0);
			}
		}
		if (p->lookingatprop.prop) {
			// Boxes the prop under the crosshair itself but borrows slot 0's timer, which
			// sightTick restarts when that prop changes.
			gdl = sightDrawTargetBox(gdl, &p->lookingatprop, 1, p->targetset[0]);
		}
		break;
	case 3:
		gdl = sightDrawTargetBox(gdl, &p->trackedprops[0], 0, p->targetset[0]);
		if (on) {
			gdl = s_trackAimer(gdl, p, x, y);
		}
		break;
	case 4:
	case 5:
		for (s32 i = 0; i < 4; i++) {
			trackedprop *t = &p->trackedprops[i];
			// Mode 4 numbers the slots, mode 5 names the danger; s_threatLabel accepts the null
			// prop of an empty slot.
			const s32 label = p->sighttracktype == 4 ? i + 2 : s_threatLabel(t->prop);
			gdl = sightDrawTargetBox(gdl, t, label, p->targetset[i]);
		}
		if (on) {
			gdl = s_trackAimer(gdl, p, x, y);
		}
		break;
	default:
		break;
	}
	return s_alignOff(gdl);
}

static Gfx *sightDrawTarget(Gfx *gdl, s32 x, s32 y)
{
	const s32 s = (s32)s_extcfg().crosshairsize;
	gdl = s_alignOn(gdl);
	gdl = textSetPrimColour(gdl, s_crosshairColour());
	// At size 0 the arms below would have no length, so a single pixel marks the spot.
	if (s == 0) {
		gdl = s_fill(gdl, x, y, x + 1, y + 1);
	} else {
		// Each arm, then its inner half again.
		for (s32 pass = 0; pass < 2; pass++) {
			const s32 far = pass == 0 ? 3 * s : 2 * s;
			// With s = 4 and x = 160 the first pass covers 164 to 171 and the second 164 to 167.
			// The left arm's + 1 offsets mirror this to 149 to 156, since the right end of a fill
			// is not drawn.
			gdl = s_fill(gdl, x + s, y, x + far, y + 1);
			gdl = s_fill(gdl, x - far + 1, y, x - s + 1, y + 1);
			gdl = s_fill(gdl, x, y + s, x + 1, y + far);
			gdl = s_fill(gdl, x, y - far + 1, x + 1, y - s + 1);
		}
	}
	gdl = text0f153838(gdl);
	return s_alignOff(gdl);
}

// The minimum is applied last, so an arm is at least 5 long even when the frame is narrower than
// that.
static s32 s_clampArm(f32 arm, s32 frame)
{
	s32 a = (s32)arm;
	if (a > frame) {
		a = frame;
	}
	return a < 5 ? 5 : a;
}

static Gfx *sightDrawZoom(Gfx *gdl, player *p, s32 x, s32 y, bool on)
{
	f32 f = currentPlayerGetGunZoomFov();
	// Either value means no zoom: the plain sight is drawn, except for the sniper rifle, which
	// gets its frame at full size.
	if (f == 0.0f || f == 60.0f) {
		if (bgunGetWeaponNum(0) != WEAPON_SNIPERRIFLE) {
			return sightDrawDefault(gdl, p, x, y, on);
		}
		f = 1.0f;
	} else if (p->zoominfovy > 0.0f) {
		// The ratio is 1 when the zoom set on the gun has been reached.
		f /= p->zoominfovy;
	}
	const s32 mpindex = s_mpindex();
	if (optionsGetShowZoomRange(mpindex) && optionsGetSightOnScreen(mpindex)) {
		const View v = s_view();
		const f32 W = (f32)v.width, H = (f32)v.height;
		// f = 1 puts the frame near the view's border and smaller values draw it towards the
		// middle. In a view 320 wide at 0, f = 0.5 gives 160 - 112 * 0.5 = 104.
		const s32 lx = v.left + (s32)(W / 2 - (W / 2 - 48) * f);
		const s32 rx = v.right - (s32)(W / 2 - (W / 2 - 49) * f);
		const s32 vm = (s32)(H / 2 - (H / 2 - 10) * f);
		const s32 ty = v.top + vm, by = v.bottom - vm;
		// The arms shrink with the frame, but by no more than to a fifth.
		const f32 g = f > 0.2f ? f : 0.2f;
		f32 tall = (H / 4 - 22) * g;
		if (playerGetCount() >= 2) {
			tall *= 2;
		}
		const s32 aw = s_clampArm((W / 4 - 60) * g, rx - lx);
		const s32 ah = s_clampArm(tall, by - ty);
		gdl = s_alignOn(gdl);
		gdl = textSetPrimColour(gdl, s_crosshairColour());
		for (s32 pass = 0; pass < 2; pass++) {
			// The full arm, then its outer half again.
			const s32 w = pass == 0 ? aw : aw / 2, h = pass == 0 ? ah : ah / 2;
			gdl = s_fill(gdl, lx, ty, lx + w, ty + 1);
			gdl = s_fill(gdl, lx, ty, lx + 1, ty + h);
			gdl = s_fill(gdl, rx - w, ty, rx, ty + 1);
			gdl = s_fill(gdl, rx - 1, ty, rx, ty + h);
			gdl = s_fill(gdl, lx, by - 1, lx + w, by);
			gdl = s_fill(gdl, lx, by - h, lx + 1, by);
			gdl = s_fill(gdl, rx - w, by - 1, rx, by);
			gdl = s_fill(gdl, rx - 1, by - h, rx, by);
		}
		gdl = text0f153838(gdl);
		gdl = s_alignOff(gdl);
	}
	// The frame is an addition; crosshair and target boxes come from the default sight in either
	// case.
	return sightDrawDefault(gdl, p, x, y, on);
}

static f32 s_clampf(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

static f32 s_sign(f32 v)
{
	return v < 0 ? -1.0f : 1.0f;
}

static Gfx *sightDrawZozevo(Gfx *gdl, player *p, s32 x, s32 y)
{
	const View v = s_view();
	const f32 fx = (f32)x, fy = (f32)y;
	// The pointers rest a quarter of the view in from each side.
	const f32 insetl = (f32)(v.left + v.width / 4), insetr = (f32)(v.right - v.width / 4);
	const f32 insett = (f32)(v.top + v.height / 4), insetb = (f32)(v.bottom - v.height / 4);
	const u32 green = 0x55ff5564u, red = 0xff555564u;
	Tri tris[5];
	s32 n = 0;
	bool inner = true;
	u32 innercolour = green;
	if (!p->lookingatprop.prop) {
		// Held at 0 without a prop, so that the pointers start closing in from the beginning when
		// one appears.
		p->sighttimer240 = 0;
		const f32 cx = s_clampf(fx, insetl, insetr), cy = s_clampf(fy, insett, insetb);
		// Outside the middle half the pointers stop at its border, turn towards the crosshair and
		// go red. In a view 320 wide an x of 260 is clamped to 240, and the top and bottom
		// pointers turn right.
		const bool clampx = cx != fx, clampy = cy != fy;
		// Top and bottom follow the crosshair's column, left and right its row.
		tris[n++] = clampx ? s_pointer(cx, insett, s_sign(fx - cx), 0, red) : s_pointer(cx, insett, 0, 1, green);
		tris[n++] = clampx ? s_pointer(cx, insetb, s_sign(fx - cx), 0, red) : s_pointer(cx, insetb, 0, -1, green);
		tris[n++] = clampy ? s_pointer(insetl, cy, 0, s_sign(fy - cy), red) : s_pointer(insetl, cy, 1, 0, green);
		tris[n++] = clampy ? s_pointer(insetr, cy, 0, s_sign(fy - cy), red) : s_pointer(insetr, cy, -1, 0, green);
	} else {
		const s32 t = p->sighttimer240;
		// The pointers travel for 48 ticks, a fifth of a second, and then stay at k = 1.
		const f32 k = t >= 48 ? 1.0f : (f32)t / 48.0f;
		u32 colour = red;
		if (t >= 48) {
			colour = sightIsPropFriendly(nullptr) ? SIGHT_FRIEND : 0xff0000b2u;
			// The large pointers have arrived at the crosshair, where the small ones would lie on
			// top of them.
			inner = false;
		}
		innercolour = colour;
		const f32 cx = s_clampf(fx, insetl, insetr), cy = s_clampf(fy, insett, insetb);
		// Each apex stops 2 pixels short of the crosshair. From an inset of 60 to a crosshair at
		// 120 the half way point is 60 + (118 - 60) * 0.5 = 89.
		tris[n++] = s_pointer(cx + (fx - cx) * k, insett + (fy - 2 - insett) * k, 0, 1, colour);
		tris[n++] = s_pointer(cx + (fx - cx) * k, insetb + (fy + 2 - insetb) * k, 0, -1, colour);
		tris[n++] = s_pointer(insetl + (fx - 2 - insetl) * k, cy + (fy - cy) * k, 1, 0, colour);
		tris[n++] = s_pointer(insetr + (fx + 2 - insetr) * k, cy + (fy - cy) * k, -1, 0, colour);
	}
	gdl = s_tris(gdl, tris, n);
	if (inner) {
		// The small ones a third the size, 2 pixels out.
		const Tri small[4] = {
			s_pointer(fx, fy - 2, 0, 1, innercolour, 2, 3),
			s_pointer(fx, fy + 2, 0, -1, innercolour, 2, 3),
			s_pointer(fx - 2, fy, 1, 0, innercolour, 2, 3),
			s_pointer(fx + 2, fy, -1, 0, innercolour, 2, 3),
		};
		gdl = s_tris(gdl, small, 4);
	}
	return gdl;
}

static Gfx *sightDrawDoroz(Gfx *gdl, player *p, s32 x, s32 y)
{
	const View v = s_view();
	// The far corners are almost transparent, so the colour grows stronger towards the box.
	const u32 edge = 0x00ff000fu;
	const u32 in = p->lookingatprop.prop ? s_friendFoe() : 0x00ff0044u;
	const f32 l = (f32)(x - 4), r = (f32)(x + 4), t = (f32)(y - 4), b = (f32)(y + 4);
	const f32 mx = (f32)(v.left + v.width / 2), my = (f32)(v.top + v.height / 2);
	// Each triangle has its tip near one view edge and its base along the facing side of the box.
	const Tri tris[4] = {
		{{mx, l, r}, {(f32)(v.top + 10), t, t}, {edge, in, in}},
		{{mx, l, r}, {(f32)(v.bottom - 11), b, b}, {edge, in, in}},
		{{(f32)(v.left + 48), l, l}, {my, t, b}, {edge, in, in}},
		{{(f32)(v.right - 50), r, r}, {my, t, b}, {edge, in, in}},
	};
	gdl = s_tris(gdl, tris, 4);
	gdl = s_alignOn(gdl);
	gdl = textSetPrimColour(gdl, s_crosshairColour());
	// A 9 by 9 outline; the side lines leave out the corners, so no pixel of a translucent colour
	// is painted twice.
	gdl = s_fill(gdl, x - 4, y - 4, x + 5, y - 3);
	gdl = s_fill(gdl, x - 4, y + 4, x + 5, y + 5);
	gdl = s_fill(gdl, x - 4, y - 3, x - 3, y + 4);
	gdl = s_fill(gdl, x + 4, y - 3, x + 5, y + 4);
	gdl = text0f153838(gdl);
	return s_alignOff(gdl);
}

static Gfx *sightDrawClassic(Gfx *gdl, s32 x, s32 y)
{
	textureconfig *tc = g_TexAxCrosshairConfigs;
	// Without the texture table this sight draws nothing.
	if (!tc) {
		return gdl;
	}
	static const u32 before[][2] = {
		{0xe7000000, 0}, {0xba000602, 0xc0}, {0xba001301, 0}, {0xba001001, 0}, {0xba000c02, 0},
		{0xba000903, 0xc00}, {0xba000e02, 0}, {0xba001402, 0}, {0xb900031d, 0x00504240}, {0xfa000000, 0},
	};
	for (const auto &w : before) {
		gdl = s_emit(gdl, w[0], w[1]);
	}
	texSelect(&gdl, tc, 2, 0, 2, 1, nullptr);
	const f32 aspect = videoGetAspect();
	f32 pos[2] = {(f32)(x * g_ScaleX), (f32)(y + 1)};
	// The half width shrinks as the screen gets wider, to keep the picture's shape. A texture 32
	// wide at aspect 1.7777778 gives 16 * 0.818, rounded to 13, then scaled. The fallback avoids
	// dividing by zero.
	f32 size[2] = {roundf(1.4545455f / (aspect > 0 ? aspect : 1.3333334f) * (f32)(tc->width / 2)) * (f32)g_ScaleX,
		(f32)(tc->height / 2)};
	func0f0b278c(&gdl, pos, size, tc->width, tc->height, 0, 0, 0, 255, 255, 255, 127, 0, 0);
	static const u32 after[][2] = {
		{0xba000602, 0x40}, {0xba001301, 0x80000}, {0xba001001, 0x10000}, {0xba000c02, 0x2000},
		{0xba000903, 0xc00}, {0xba000e02, 0},
	};
	// Sends six of the mode commands again, so that later drawing does not run with the values
	// chosen for this picture.
	for (const auto &w : after) {
		gdl = s_emit(gdl, w[0], w[1]);
	}
	return gdl;
}

// [SECTION] entry

Gfx *sightDraw(Gfx *gdl, s32 sighton, s32 sight)
{
	player *p = s_player();
	// Returns before the tick, so locks and timers stand still while a menu is open or the gun is
	// passive.
	if (!p || p->activemenumode || p->gunctrl.passivemode) {
		return gdl;
	}
	// Every conversion between HUD units and pixels below depends on this value, so it is set
	// before the first use and put back to 1 at the end.
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	const s32 x = (s32)roundf(p->crosspos[0]), y = (s32)roundf(p->crosspos[1]);
	// With several players and neither co-op nor counter-operative, the gun's own sight is
	// ignored.
	if (playerGetCount() >= 2 && g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0) {
		sight = 0;
	}
	// Comes after the multiplayer rule so that death wins; 7 matches no drawing and also rules out
	// the cross.
	if (p->varekhealth <= 0.0f) {
		sight = 7;
	}
	// Runs for every sight number, including those that show no target boxes, so the lock list
	// stays current.
	sightTick(sighton);

	const s32 mpindex = s_mpindex();
	const bool onscreen = optionsGetSightOnScreen(mpindex) != 0;
	const bool on = sighton && onscreen;
	gdl = text0f153628(gdl);
	switch (sight) {
	case 0:
	case 3:
		gdl = sightDrawDefault(gdl, p, x, y, on);
		break;
	case 1:
	case 2:
		if (on) {
			gdl = sightDrawClassic(gdl, x, y);
		}
		break;
	case 4:
		if (on) {
			gdl = sightDrawZozevo(gdl, p, x, y);
		}
		break;
	case 5:
		gdl = sightDrawZoom(gdl, p, x, y, on);
		break;
	case 6:
		if (on) {
			gdl = sightDrawDoroz(gdl, p, x, y);
		}
		break;
	default:
		break;
	}
	// While aiming, the cross joins only sights 0 and 5. Without aiming it needs the option that
	// keeps it shown, and then it appears with any sight but 7.
	if (sight != 7 && onscreen && (optionsGetAlwaysShowTarget(mpindex) || sighton)
		&& (!sighton || sight == 0 || sight == 5)) {
		gdl = sightDrawTarget(gdl, x, y);
	}
	gdl = text0f153780(gdl);
	g_ScaleX = 1;
	return gdl;
}

}
