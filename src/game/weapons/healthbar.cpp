/*
 * The health bar: the curved meter over the view when the player is hurt or
 * picks up a shield. Three bands built as shaded triangle strips in a flat
 * model space (the HUD frame supplies the matrix that tilts and scales it):
 * the outer shield arc, the armour band (health above a quarter) and, at its
 * left, the trauma band that fills as health drops below a quarter.
 *
 * Each band is a list of markers (an outer and an inner edge point and the
 * marker's place along the band, 0..1). The fill edge of a band gets two
 * extra markers, one where the fill colour starts fading and one where the
 * fade reaches the empty colour, so the edge is sharp or soft by the band's
 * fade width. A band's list has room for its base markers and those two;
 * insertion never writes beyond it.
 *
 * The bar is the same from frame to frame while the armour, the health and
 * the opening hold still (a paused menu shows it every frame): the last
 * bar's vertices, colours and band commands are kept, and a frame with the
 * same three inputs copies them into its own allocations in place of
 * building the bands again.
 */
#include "game/healthbar.h"

#include <string.h>

#include "game/gfx.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/text.h"
#include "lib/vars.h"

extern "C" {

static const f32 radmax = 30;
static const f32 radmed = 18;
static const f32 radmin = 12;
static const f32 len1 = 170;
static const f32 len2 = 47;
static const f32 len3 = 40;
static const f32 offx = -85;
static const f32 offy = -185;
static const u32 shieldcol = 0x10500090;
static const u32 armourcol = 0x00c00060;
static const u32 traumacol = 0xff000060;
static const u32 bgcol = 0x00000080;
static const s32 shieldfade = 100;
static const s32 armourfade = 100;
static const s32 traumafade = 200;
static const s32 shielddir = 1;
static const s32 underleft = 95;
static const s32 undertop = 18;
static const s32 underright = 225;
static const s32 underbottom = 46;
static const u32 undercol = 0;

#define SHIELD_MARKERS 10
#define BAND_MARKERS 6
#define BAR_VERTICES 56
/* The three bands' commands at most: a colour load, two vertex loads and their triangles each. */
#define BAR_COMMANDS 32

/* The last bar built: its inputs (compared bit for bit), its vertices and colours, and its band commands, whose
 * vertex and colour loads hold offsets into those two in place of addresses. */
static struct {
	bool valid;
	f32 key[3];
	s32 ncmds;
	Gfx cmds[BAR_COMMANDS];
	Vtx verts[BAR_VERTICES];
	u32 cols[BAR_VERTICES];
} s_Last;

static Gfx *s_emit(Gfx *gdl, u32 w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

s32 healthbarMaybeInsertMarker(struct marker *markers, s32 *indexes, s32 maxlen, f32 fillfrac)
{
	fillfrac = fillfrac < 0 ? 0 : fillfrac > 1 ? 1 : fillfrac;
	s32 n = -1, used = 0;
	for (s32 i = 0; i < maxlen; i++) {
		if (indexes[i] < 0) {
			break;
		}
		used = i + 1;
		if (indexes[i] > n) {
			n = indexes[i];
		}
	}
	// The new marker and its index both need room in the band's lists.
	if (used >= maxlen || n + 1 >= maxlen) {
		return 0;
	}
	for (s32 i = 0; i + 1 < used; i++) {
		const struct marker *a = &markers[indexes[i]];
		const struct marker *b = &markers[indexes[i + 1]];
		if (a->frac < fillfrac && fillfrac < b->frac) {
			const f32 t = (fillfrac - a->frac) / (b->frac - a->frac);
			struct marker *m = &markers[n + 1];
			m->x1 = a->x1 + (b->x1 - a->x1) * t;
			m->y1 = a->y1 + (b->y1 - a->y1) * t;
			m->x2 = a->x2 + (b->x2 - a->x2) * t;
			m->y2 = a->y2 + (b->y2 - a->y2) * t;
			m->frac = fillfrac;
			for (s32 j = used; j > i + 1; j--) {
				indexes[j] = indexes[j - 1];
			}
			indexes[i + 1] = n + 1;
			return 1;
		}
	}
	return 0;
}

u32 healthbarChooseColour(u32 fillcol, u32 bgcolour, f32 fillexcfade, f32 fillincfade, f32 frac)
{
	if (frac >= fillincfade) {
		return bgcolour;
	}
	if (frac <= fillexcfade) {
		return fillcol;
	}
	const f32 t = (frac - fillexcfade) / (fillincfade - fillexcfade);
	u32 out = 0;
	for (s32 shift = 0; shift < 32; shift += 8) {
		const s32 a = (s32)((fillcol >> shift) & 0xff);
		const s32 b = (s32)((bgcolour >> shift) & 0xff);
		out |= (u32)((s32)(a + (b - a) * t) & 0xff) << shift;
	}
	return out;
}

static void s_set(struct marker *m, f32 x1, f32 y1, f32 x2, f32 y2, f32 frac)
{
	m->x1 = x1;
	m->y1 = y1;
	m->x2 = x2;
	m->y2 = y2;
	m->frac = frac;
}

void healthbarBuildShield(struct marker *m, f32 h)
{
	const f32 R = radmax, r = radmed, L = len1;
	s_set(&m[0], L + 1.08f * R, 0, L + r, 0, 0);
	s_set(&m[1], L + 0.924f * 1.04f * R, 0.383f * R * h, L + 0.924f * r, 0.383f * r * h, 0.05f);
	s_set(&m[2], L + 0.707f * 1.02f * R, 0.707f * R * h, L + 0.707f * r, 0.707f * r * h, 0.1f);
	s_set(&m[3], L + 0.383f * R, 0.924f * R * h, L + 0.383f * r, 0.924f * r * h, 0.15f);
	s_set(&m[4], L, R * h, L, r * h, 0.2f);
	s_set(&m[5], 0, R * h, 0, r * h, 0.8f);
	s_set(&m[6], -0.383f * R, 0.924f * R * h, -0.383f * r, 0.924f * r * h, 0.85f);
	s_set(&m[7], -0.707f * 1.02f * R, 0.707f * R * h, -0.707f * r, 0.707f * r * h, 0.9f);
	s_set(&m[8], -0.924f * 1.04f * R, 0.383f * R * h, -0.924f * r, 0.383f * r * h, 0.95f);
	s_set(&m[9], -1.08f * R, 0, -r, 0, 1);
}

static void s_band(struct marker *m, const f32 (*pts)[3], f32 h)
{
	const f32 mm = radmin * h;
	for (s32 i = 0; i < BAND_MARKERS; i++) {
		s_set(&m[i], pts[i][0], pts[i][1] * mm, pts[i][0], -pts[i][1] * mm, pts[i][2]);
	}
}

void healthbarBuildArmour(struct marker *m, f32 h)
{
	const f32 pts[BAND_MARKERS][3] = {{len2, 1, 0}, {len1, 1, 0.9f}, {len1 + 0.342f * radmin, 0.94f, 0.94f},
		{len1 + 0.643f * radmin, 0.766f, 0.97f}, {len1 + 0.866f * radmin, 0.5f, 0.99f},
		{len1 + 0.985f * radmin, 0.174f, 1}};
	s_band(m, pts, h);
}

void healthbarBuildTrauma(struct marker *m, f32 h)
{
	const f32 pts[BAND_MARKERS][3] = {{len3, 1, 0}, {0, 1, 0.8f}, {-0.383f * radmin, 0.924f, 0.85f},
		{-0.707f * radmin, 0.707f, 0.9f}, {-0.924f * radmin, 0.383f, 0.95f}, {-radmin, 0, 1}};
	s_band(m, pts, h);
}

/* Sets a band's fill edge and the colour of each marker; returns the marker count in order. */
static s32 s_fillBand(struct marker *m, s32 *indexes, s32 base, u32 *colours, u32 fillcol, u32 emptycol,
	s32 fade, f32 fill)
{
	const s32 maxlen = base + 2;
	for (s32 i = 0; i < maxlen; i++) {
		indexes[i] = i < base ? i : -1;
	}
	const f32 w = fade * 0.001f;
	const f32 fillincfade = (w + 1) * fill;
	const f32 fillexcfade = fillincfade - w;
	healthbarMaybeInsertMarker(m, indexes, maxlen, fillexcfade);
	healthbarMaybeInsertMarker(m, indexes, maxlen, fillincfade);
	s32 count = 0;
	while (count < maxlen && indexes[count] >= 0) {
		count++;
	}
	for (s32 i = 0; i < count; i++) {
		colours[i] = healthbarChooseColour(fillcol, emptycol, fillexcfade, fillincfade, m[indexes[i]].frac);
	}
	return count;
}

static void s_vtx(Vtx *v, f32 x, f32 z, s32 colourslot)
{
	v->x = (s16)(offx + x);
	v->y = 0;
	v->z = (s16)(offy + z);
	v->flags = 0;
	v->colour = (u8)(colourslot * 4);
	v->s = 0;
	v->t = 0;
}

/* Loads vertices [first, first + count) of the band into slots 0.. and draws their strip. */
static Gfx *s_strip(Gfx *gdl, const Vtx *v, s32 first, s32 count)
{
	gdl = s_emit(gdl, 0x04000000u | ((u32)(count - 1) << 20) | (u32)(count * (s32)sizeof(Vtx)),
		(uintptr_t)(v + first));
	const s32 tris = count - 2;
	for (s32 t = 0; t < tris; t += 4) {
		u32 w0 = 0xb1000000, w1 = 0;
		for (s32 k = 0; k < 4 && t + k < tris; k++) {
			const u32 a = (u32)(t + k), b = a + 1, c = a + 2;
			w1 |= (a & 0xf) << (8 * k) | (b & 0xf) << (8 * k + 4);
			w0 |= (c & 0xf) << (4 * k);
		}
		gdl = s_emit(gdl, w0, w1);
	}
	return gdl;
}

static Gfx *s_drawBand(Gfx *gdl, const struct marker *m, const s32 *indexes, s32 count, const u32 *colours,
	Vtx *verts, u32 *cols)
{
	for (s32 i = 0; i < count; i++) {
		const struct marker *mk = &m[indexes[i]];
		s_vtx(&verts[2 * i], mk->x1, mk->y1, 2 * i);
		s_vtx(&verts[2 * i + 1], mk->x2, mk->y2, 2 * i + 1);
		cols[2 * i] = gfxColourEntry(colours[i]);
		cols[2 * i + 1] = gfxColourEntry(colours[i]);
	}
	const s32 nverts = 2 * count;
	gdl = s_emit(gdl, 0x07000000u | ((u32)(nverts - 1) * 4 << 16) | (u32)(nverts * 4), (uintptr_t)cols);
	if (nverts <= 16) {
		return s_strip(gdl, verts, 0, nverts);
	}
	gdl = s_strip(gdl, verts, 0, 14);
	return s_strip(gdl, verts, 12, nverts - 12);
}

Gfx *healthbarDraw(Gfx *gdl, struct chrdata *chr, s32 offyarg, f32 heightfracarg)
{
	(void)chr;
	(void)offyarg;
	(void)heightfracarg;
	player *p = g_Vars.currentplayer;
	if (!p) {
		return gdl;
	}
	const f32 s = p->apparentarmour < 0 ? 0 : p->apparentarmour > 1 ? 1 : p->apparentarmour;
	const f32 a = p->apparenthealth;
	const f32 h = playerGetHealthBarHeightFrac();

	Vtx *verts = gfxAllocateVertices(BAR_VERTICES);
	u32 *cols = gfxAllocateColours(BAR_VERTICES);
	if (!verts || !cols) {
		return gdl;
	}

	gdl = text0f153628(gdl);
	gdl = text0f153a34(gdl, underleft, undertop, underright, underbottom, undercol);
	gdl = text0f153780(gdl);
	gdl = s_emit(gdl, 0xb900031d, 0x005041c8);
	gdl = s_emit(gdl, 0xfcffffff, 0xfffe793c);

	const f32 key[3] = {s, a, h};
	if (s_Last.valid && memcmp(key, s_Last.key, sizeof(key)) == 0) {
		memcpy(verts, s_Last.verts, sizeof(s_Last.verts));
		memcpy(cols, s_Last.cols, sizeof(s_Last.cols));
		for (s32 i = 0; i < s_Last.ncmds; i++) {
			const Gfx *c = &s_Last.cmds[i];
			const u32 op = c->words.w0 >> 24;
			const uintptr_t w1 = op == 0x04 ? (uintptr_t)verts + c->words.w1
				: op == 0x07 ? (uintptr_t)cols + c->words.w1 : c->words.w1;
			gdl = s_emit(gdl, c->words.w0, w1);
		}
		return gdl;
	}
	Gfx *const bands = gdl;

	struct marker m[SHIELD_MARKERS + 2];
	s32 indexes[SHIELD_MARKERS + 2];
	u32 colours[SHIELD_MARKERS + 2];

	healthbarBuildShield(m, h);
	const f32 shieldfill = shielddir ? 1 - s : s;
	const u32 sfill = shielddir ? bgcol : shieldcol, sempty = shielddir ? shieldcol : bgcol;
	s32 count = s_fillBand(m, indexes, SHIELD_MARKERS, colours, sfill, sempty, shieldfade, shieldfill);
	gdl = s_drawBand(gdl, m, indexes, count, colours, verts, cols);

	const f32 armour = a - 0.25f > 0 ? (a - 0.25f) / 0.75f : 0;
	healthbarBuildArmour(m, h);
	count = s_fillBand(m, indexes, BAND_MARKERS, colours, armourcol, bgcol, armourfade, armour);
	gdl = s_drawBand(gdl, m, indexes, count, colours, verts + 24, cols + 24);

	const f32 trauma = 0.25f - a > 0 ? (0.25f - a) * 4 : 0;
	healthbarBuildTrauma(m, h);
	count = s_fillBand(m, indexes, BAND_MARKERS, colours, traumacol, bgcol, traumafade, trauma);
	gdl = s_drawBand(gdl, m, indexes, count, colours, verts + 40, cols + 40);

	s_Last.valid = gdl - bands <= BAR_COMMANDS;
	if (s_Last.valid) {
		memcpy(s_Last.key, key, sizeof(key));
		memcpy(s_Last.verts, verts, sizeof(s_Last.verts));
		memcpy(s_Last.cols, cols, sizeof(s_Last.cols));
		s_Last.ncmds = (s32)(gdl - bands);
		for (s32 i = 0; i < s_Last.ncmds; i++) {
			const u32 op = bands[i].words.w0 >> 24;
			s_Last.cmds[i] = bands[i];
			if (op == 0x04) {
				s_Last.cmds[i].words.w1 -= (uintptr_t)verts;
			} else if (op == 0x07) {
				s_Last.cmds[i].words.w1 -= (uintptr_t)cols;
			}
		}
	}
	return gdl;
}

}
