/*
 * Gun effects. A tracer beam is a segment that runs from the muzzle
 * towards the hit at a speed set by its length, drawn as one textured quad
 * facing the camera; the laser's stream lives one tick. Bolt beams are
 * ribbons between a bolt and the point it left, shrinking once the bolt
 * lands. Casings keep their own motion (the gun code moves them); this
 * module makes and draws them. Laser sights hold a beam and a dot per
 * sight, set every frame while the sight is on.
 *
 * Index:
 *   [SECTION] tracer beams
 *   [SECTION] ribbons and bolt beams
 *   [SECTION] casings
 *   [SECTION] laser sights
 */
#include "game/gunfx.h"

#include <math.h>
#include <string.h>

#include "game/bgun.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "game/weapontypes.h"
#include "gunfx_local.h"

extern "C" {

casing g_Casings[GUNFX_MAX_CASINGS];
s32 g_CasingsActive;
boltbeam g_BoltBeams[GUNFX_MAX_BOLTBEAMS];
lasersight g_LaserSights[GUNFX_MAX_LASERSIGHTS];

}

namespace {

constexpr s8 BEAM_FINISHED = -1;
constexpr s32 BEAM_PLAIN = -1;
constexpr s32 BEAM_STREAM = -2;
/* A casing is a few nodes; a model needing more rw data than this is not a casing. */
constexpr s32 CASING_MAX_RWDATA = 256;

f32 s_frac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

Gfx *s_emit(Gfx *gdl, uintptr_t w0, uintptr_t w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

coord s_sub(const coord &a, const coord &b)
{
	return {{{a.x - b.x, a.y - b.y, a.z - b.z}}};
}

coord s_add(const coord &a, const coord &b)
{
	return {{{a.x + b.x, a.y + b.y, a.z + b.z}}};
}

coord s_scale(const coord &a, f32 k)
{
	return {{{a.x * k, a.y * k, a.z * k}}};
}

coord s_cross(const coord &a, const coord &b)
{
	return {{{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}}};
}

f32 s_len(const coord &a)
{
	return sqrtf(a.x * a.x + a.y * a.y + a.z * a.z);
}

/* a normalised and scaled to length w; `fallback` when a is zero. */
coord s_toLength(const coord &a, f32 w, const coord &fallback)
{
	const f32 l = s_len(a);
	return l > 0 ? s_scale(a, w / l) : fallback;
}

bool s_within(f32 v, f32 limit)
{
	return v >= -limit && v <= limit;
}

bool s_coordWithin(const coord &c, f32 limit)
{
	return s_within(c.x, limit) && s_within(c.y, limit) && s_within(c.z, limit);
}

const coord &s_campos()
{
	static const coord zero = {};
	return g_Vars.currentplayer ? g_Vars.currentplayer->cam_pos : zero;
}

Vtx s_vtx(const coord &p, s16 s, s16 t, u8 colour)
{
	Vtx v = {};
	v.x = (s16)p.x;
	v.y = (s16)p.y;
	v.z = (s16)p.z;
	v.colour = colour;
	v.s = s;
	v.t = t;
	return v;
}

/* The model matrix of a tenth-scale space at `origin`, times the world-to-screen matrix. */
bool s_tenthMatrix(const coord &origin, f32 scale, Mtxf *out)
{
	const Mtxf *w2s = camGetWorldToScreenMtxf();
	if (!w2s) {
		return false;
	}
	Mtxf model;
	mtx4LoadIdentity(&model);
	model.m[0][0] = model.m[1][1] = model.m[2][2] = scale;
	model.m[3][0] = origin.x;
	model.m[3][1] = origin.y;
	model.m[3][2] = origin.z;
	mtx4MultMtx4(w2s, &model, out);
	return true;
}

bool s_matrixWithin(const Mtxf &m, f32 limit)
{
	for (s32 i = 0; i < 4; i++) {
		for (s32 j = 0; j < 4; j++) {
			if (!s_within(m.m[i][j], limit)) {
				return false;
			}
		}
	}
	return true;
}

bool s_isLaser(s32 weaponnum)
{
	return weaponnum == WEAPON_LASER || weaponnum == WEAPON_WATCHLASER;
}

s32 s_beamTexture(s32 weaponnum, u8 texindex)
{
	switch (weaponnum) {
	case WEAPON_VERAVO:
	case WEAPON_ZEVIDIZ:
	case WEAPON_VUZIVERO:
	case WEAPON_REAPER:
	case WEAPON_VAZADIRO:
		return 4;
	case WEAPON_CYCLONE:
		return 1;
	case WEAPON_TRANQUILIZER:
		return 3;
	default:
		return texindex;
	}
}

textureconfig *s_config(textureconfig *table, s32 index)
{
	return table ? &table[index] : nullptr;
}

s16 s_texw(const textureconfig *tc)
{
	return tc ? (s16)(tc->width << 5) : 0;
}

s16 s_texh(const textureconfig *tc)
{
	return tc ? (s16)(tc->height << 5) : 0;
}

} // namespace

extern "C" {

// [SECTION] tracer beams

void beamCreate(struct beam *beam, s32 weaponnum, coord *from, coord *to)
{
	beam->from = *from;
	const coord d = s_sub(*to, *from);
	f32 len = s_len(d);
	if (len > 0) {
		beam->dir = s_scale(d, 1.0f / len);
		if (len > 10000) {
			len = 10000;
		}
	}
	beam->age = 0;
	beam->weaponnum = (s8)weaponnum;
	beam->maxdist = len;

	const f32 D = len > 500 ? len : 500;
	if (weaponnum == BEAM_PLAIN || weaponnum == BEAM_STREAM) {
		beam->speed = 0;
		beam->mindist = D;
		beam->dist = 0;
	} else if (s_isLaser(weaponnum)) {
		beam->speed = 0.25f * D;
		beam->mindist = 0.6f * D;
		beam->dist = (-0.1f - 0.3f * s_frac()) * D;
	} else {
		beam->speed = 0.2f * D;
		beam->mindist = 0.2f * D;
		beam->dist = (2 * s_frac() - 1) * beam->speed;
	}
	if (beam->mindist > 3000) {
		beam->mindist = 3000;
	}
	if (beam->dist >= beam->maxdist) {
		beam->age = BEAM_FINISHED;
	}
}

void beamCreateForHand(s32 handnum)
{
	player *p = g_Vars.currentplayer;
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	hand *h = &p->hands[handnum];
	const Mtxf *m = camGetWorldToScreenMtxf();
	if (m) {
		const f32 depth =
			-(m->m[0][2] * h->hitpos.x + m->m[1][2] * h->hitpos.y + m->m[2][2] * h->hitpos.z + m->m[3][2]);
		// The hit is nearer than the muzzle: nothing to trace.
		if (h->muzzlez > depth) {
			return;
		}
	}
	s32 weaponnum = bgunGetWeaponNum(handnum);
	if (h->gset.weaponnum == WEAPON_LASER && h->gset.weaponfunc == 1) {
		weaponnum = BEAM_STREAM;
	}
	beamCreate(&h->beam, weaponnum, &h->muzzlepos, &h->hitpos);
	if (weaponnum == WEAPON_VERAVO) {
		h->beam.weaponnum = (s8)(-3 - (s32)h->matmot1);
	}

	// Other players see the beam from the firing character's own gun.
	if (!p->prop || !p->prop->chr || playerGetCount() < 2) {
		return;
	}
	chrdata *chr = p->prop->chr;
	if (chr->fireslots[handnum] < 0) {
		chr->fireslots[handnum] = (s8)bgunAllocateFireslot();
		if (chr->fireslots[handnum] < 0) {
			return;
		}
	}
	struct beam *copy = bgunGetFireslotBeam(chr->fireslots[handnum]);
	if (!copy) {
		return;
	}
	const coord a = s_sub(h->hitpos, p->chrmuzzlelastpos[handnum]);
	const coord b = s_sub(h->hitpos, h->muzzlepos);
	const f32 la = s_len(a), lb = s_len(b);
	if (la > 0 && lb > 0 && weaponnum != BEAM_STREAM) {
		f32 c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
		c = c > 1 ? 1 : c < -1 ? -1 : c;
		if (acosf(c) > 0.08725257f) {
			return;
		}
	}
	beamCreate(copy, weaponnum, &p->chrmuzzlelastpos[handnum], &h->hitpos);
	if (weaponnum == WEAPON_VERAVO) {
		copy->weaponnum = (s8)(-3 - (s32)h->matmot1);
	}
}

void beamTick(struct beam *beam)
{
	if (beam->age == BEAM_FINISHED) {
		return;
	}
	if (beam->weaponnum == BEAM_STREAM) {
		// The stream lives one tick.
		if (beam->age >= 1) {
			beam->age = BEAM_FINISHED;
		} else {
			beam->age = 1;
		}
		return;
	}
	if (g_Vars.lvupdate240 > 8) {
		beam->dist += beam->speed * (2 + 0.5f * s_frac());
	} else {
		beam->dist += beam->speed * g_Vars.lvupdate60f;
	}
	if (beam->dist >= beam->maxdist) {
		beam->age = BEAM_FINISHED;
	}
}

Gfx *beamRender(Gfx *gdl, struct beam *beam, s32 texarg, u8 texindex)
{
	if (texindex > 4 || beam->age == BEAM_FINISHED) {
		return gdl;
	}
	const s32 wn = beam->weaponnum;
	textureconfig *tex = s_config(g_TexBeamConfigs, s_beamTexture(wn, texindex));
	u32 colour = (wn == BEAM_PLAIN || wn == WEAPON_CYCLONE) ? 0x7fffffffu : 0xffffffffu;
	f32 w = 30;
	if (wn == WEAPON_LASER) {
		tex = s_config(g_TexLaserConfigs, 0);
		w = 50;
	} else if (wn == BEAM_STREAM) {
		tex = s_config(g_TexLaserConfigs, 0);
		w = 10;
		const u8 alpha = (u8)((s32)(rngRandom() % 50) - 106);
		u32 rg = 0xff;
		if (rngRandom() % 5 == 0) {
			rg = (rngRandom() % 100) ^ 0xff;
		}
		// Colour memory is read byte by byte as red, green, blue, alpha: the low byte is red.
		colour = ((u32)alpha << 24) | (0xffu << 16) | (rg << 8) | rg;
	} else if (wn <= -3) {
		tex = s_config(g_TexBeamConfigs, 4);
		w = (f32)(2 * (wn + 3) + 1) * w;
	}

	// The drawn segment, never past the hit.
	coord start = beam->from;
	f32 L;
	if (beam->dist > 0) {
		start = s_add(beam->from, s_scale(beam->dir, beam->dist));
		L = beam->mindist;
	} else {
		L = beam->mindist + beam->dist;
	}
	const f32 from = beam->dist > 0 ? beam->dist : 0;
	if (from + L > beam->maxdist) {
		L = beam->maxdist - from;
	}
	if (!(L > 0) || !s_coordWithin(start, 32000)) {
		return gdl;
	}
	const coord end = s_add(start, s_scale(beam->dir, L));
	const coord &cam = s_campos();
	const coord side = s_toLength(s_cross(beam->dir, s_sub(cam, end)), w, {{{0, w, 0}}});
	const coord up = s_toLength(s_cross(beam->dir, side), w, {{{0, 0, 0}}});

	Mtxf mf;
	if (!s_tenthMatrix(start, 0.1f, &mf) || !s_matrixWithin(mf, 32000)) {
		return gdl;
	}
	coord V = s_scale(beam->dir, L * 10);
	if (wn == BEAM_STREAM && playerGetCount() == 1) {
		// A stream seen end-on keeps at least two pixels: its end is pulled towards the camera.
		const Mtxf *w2s = camGetWorldToScreenMtxf();
		coord endcam;
		mtx4TransformVec(w2s, &end, &endcam);
		// The projected size of the beam's width at the end's depth.
		const f32 depth = -endcam.z;
		f32 in[2] = {w / 10, w / 10}, size[2] = {0, 0};
		if (depth > 0) {
			cam0f0b4e68(in, depth, size);
		}
		if (size[0] < 2 && size[0] > 0) {
			const coord towards = s_sub(cam, end);
			const coord moved = s_add(end, s_scale(towards, 0.5f * size[0] / (s_len(towards) > 0 ? s_len(towards) : 1)));
			V = s_scale(s_sub(moved, start), 10);
		}
	}
	if (!s_coordWithin(V, 30000)) {
		return gdl;
	}

	const bool laser = wn == WEAPON_LASER;
	Vtx *verts = gfxAllocateVertices(laser ? 8 : 4);
	u32 *colours = gfxAllocateColours(1);
	Mtx *mtx = gfxAllocateMatrix();
	if (!verts || !colours || !mtx) {
		return gdl;
	}
	*colours = colour;
	const s16 tw = s_texw(tex), th = s_texh(tex);
	verts[0] = s_vtx(side, tw, 0, 0);
	verts[1] = s_vtx(s_scale(side, -1), 0, 0, 0);
	verts[2] = s_vtx(s_add(V, s_scale(side, 0.9f)), tw, th, 0);
	verts[3] = s_vtx(s_sub(V, s_scale(side, 0.9f)), 0, th, 0);
	textureconfig *glow = laser ? s_config(g_TexGroup03Configs, 0) : nullptr;
	if (laser) {
		// The glow cross at the end nearer the camera.
		const bool camNearEnd = s_len(s_sub(cam, end)) < s_len(s_sub(cam, start));
		const coord centre = camNearEnd ? V : coord{{{0, 0, 0}}};
		const f32 k = camNearEnd ? 1.27278f : 1.4142f;
		const s16 gw = s_texw(glow), gh = s_texh(glow);
		verts[4] = s_vtx(s_add(centre, s_scale(up, k)), 0, 0, 0);
		verts[5] = s_vtx(s_sub(centre, s_scale(up, k)), gw, gh, 0);
		verts[6] = s_vtx(s_add(centre, s_scale(side, k)), gw, 0, 0);
		verts[7] = s_vtx(s_sub(centre, s_scale(side, k)), 0, gh, 0);
	}
	mtxF2L(&mf, mtx);

	gdl = s_emit(gdl, 0xb6000000, 0x00002000);
	gdl = s_emit(gdl, 0x01020040, (uintptr_t)mtx);
	gdl = s_emit(gdl, 0xba001402, 0);
	gdl = s_emit(gdl, 0xba000602, 0xc0);
	gdl = s_emit(gdl, 0xb900031d, 0x005049d8);
	gdl = s_emit(gdl, 0xb9000002, 0);
	gdl = s_emit(gdl, 0xba001001, 0);
	gdl = s_emit(gdl, 0xba000903, 0xc00);
	gdl = s_emit(gdl, 0xfc5098a1, 0x44327f3f);
	gdl = s_emit(gdl, 0x07000004, (uintptr_t)colours);
	if (laser) {
		texSelect(&gdl, glow, 4, texarg, 2, 1, nullptr);
		gdl = s_emit(gdl, 0x04700060, (uintptr_t)verts);
		gdl = s_emit(gdl, 0xb1000076, 0x00005454);
		texSelect(&gdl, tex, 4, texarg, 2, 1, nullptr);
	} else {
		texSelect(&gdl, tex, 4, texarg, 2, 1, nullptr);
		gdl = s_emit(gdl, 0x04300030, (uintptr_t)verts);
	}
	return s_emit(gdl, 0xb1000013, 0x00003020);
}

// [SECTION] ribbons and bolt beams

Gfx *beamRenderGeneric(Gfx *gdl, textureconfig *tconfig, f32 scale, coord *headpos, u32 headcolour, f32 width,
	coord *tailpos, u32 tailcolour)
{
	const coord d = s_sub(*tailpos, *headpos);
	const f32 len = s_len(d);
	if (len < 0.00001f) {
		return gdl;
	}
	const Mtxf *w2s = camGetWorldToScreenMtxf();
	if (!w2s) {
		return gdl;
	}
	coord hs, ts;
	mtx4TransformVec(w2s, headpos, &hs);
	mtx4TransformVec(w2s, tailpos, &ts);
	if (!s_coordWithin(s_scale(hs, scale), 10000) || !s_coordWithin(s_scale(ts, scale), 10000)) {
		return gdl;
	}
	u32 *colours = gfxAllocateColours(2);
	Vtx *verts = gfxAllocateVertices(4);
	Mtx *mtx = gfxAllocateMatrix();
	if (!colours || !verts || !mtx) {
		return gdl;
	}
	colours[0] = gfxColourEntry(headcolour);
	colours[1] = gfxColourEntry(tailcolour);

	const coord dir = s_scale(d, 1.0f / len);
	const coord side = s_toLength(s_cross(dir, s_sub(s_campos(), *tailpos)), 1, {{{0, 1, 0}}});
	const f32 hw = scale * width;
	const coord tail = s_scale(dir, len * scale);
	const s16 tw = s_texw(tconfig), th = s_texh(tconfig);
	verts[0] = s_vtx(s_scale(side, hw), 0, 0, 0);
	verts[1] = s_vtx(s_scale(side, -hw), tw, 0, 0);
	verts[2] = s_vtx(s_sub(tail, s_scale(side, hw)), tw, th, 4);
	verts[3] = s_vtx(s_add(tail, s_scale(side, hw)), 0, th, 4);

	Mtxf mf;
	s_tenthMatrix(*headpos, 1.0f / scale, &mf);
	mtxF2L(&mf, mtx);
	gdl = s_emit(gdl, 0xb6000000, 0x00002000);
	gdl = s_emit(gdl, 0x01020040, (uintptr_t)mtx);
	gdl = s_emit(gdl, 0x07040008, (uintptr_t)colours);
	texSelect(&gdl, tconfig, 4, 1, 2, 1, nullptr);
	gdl = s_emit(gdl, 0x04300030, (uintptr_t)verts);
	return s_emit(gdl, 0xb1000002, 0x00003210);
}

s32 boltbeamFindByProp(prop *prop)
{
	for (s32 i = 0; i < GUNFX_MAX_BOLTBEAMS; i++) {
		if (g_BoltBeams[i].unk00 == (intptr_t)prop) {
			return i;
		}
	}
	return -1;
}

s32 boltbeamCreate(prop *prop)
{
	for (s32 i = 0; i < GUNFX_MAX_BOLTBEAMS; i++) {
		if (g_BoltBeams[i].unk00 == -1) {
			g_BoltBeams[i].tickmode = 0;
			g_BoltBeams[i].unk00 = (intptr_t)prop;
			return i;
		}
	}
	return -1;
}

/* A failed create gives -1: every call on a number outside the slots does nothing. */
static boltbeam *s_bolt(s32 beamnum)
{
	return beamnum >= 0 && beamnum < GUNFX_MAX_BOLTBEAMS ? &g_BoltBeams[beamnum] : nullptr;
}

void boltbeamSetHeadPos(s32 beamnum, coord *pos)
{
	if (boltbeam *b = s_bolt(beamnum)) {
		b->headpos = *pos;
	}
}

void boltbeamSetTailPos(s32 beamnum, coord *pos)
{
	if (boltbeam *b = s_bolt(beamnum)) {
		b->tailpos = *pos;
	}
}

void boltbeamIncrementHeadPos(s32 beamnum, f32 length, s32 hold)
{
	boltbeam *b = s_bolt(beamnum);
	if (!b || hold) {
		return;
	}
	const coord d = s_sub(b->headpos, b->tailpos);
	const f32 cur = s_len(d);
	if (length < cur && cur > 0) {
		b->headpos = s_add(b->tailpos, s_scale(d, length / cur));
	}
}

void boltbeamSetAutomatic(s32 beamnum, f32 speed)
{
	if (boltbeam *b = s_bolt(beamnum)) {
		b->tickmode = 1;
		b->unk00 = 0;
		b->speed = speed;
	}
}

void boltbeamsTick(void)
{
	for (boltbeam &b : g_BoltBeams) {
		if (b.unk00 == -1 || b.tickmode != 1) {
			continue;
		}
		const coord d = s_sub(b.headpos, b.tailpos);
		const f32 cur = s_len(d);
		const f32 next = cur - g_Vars.lvupdate60f * b.speed / 60.0f;
		if (next < 0) {
			b.unk00 = -1;
			continue;
		}
		if (cur > 0) {
			b.headpos = s_add(b.tailpos, s_scale(d, next / cur));
		}
	}
}

Gfx *boltbeamsRender(Gfx *gdl)
{
	for (boltbeam &b : g_BoltBeams) {
		if (b.unk00 != -1) {
			gdl = beamRenderGeneric(gdl, s_config(g_TexLaserConfigs, 0), 1, &b.headpos, 0xafafff00, 2, &b.tailpos,
				0xafafff7f);
		}
	}
	return gdl;
}

void boltbeamsReset(void)
{
	for (boltbeam &b : g_BoltBeams) {
		b.unk00 = -1;
	}
}

// [SECTION] casings

casing *casingCreate(struct modeldef *modeldef, Mtxf *mtx)
{
	for (casing &c : g_Casings) {
		if (c.modeldef) {
			continue;
		}
		c.modeldef = modeldef;
		c.pos = {{{mtx->m[3][0], mtx->m[3][1], mtx->m[3][2]}}};
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				c.rot[i][j] = (s16)(mtx->m[i][j] * 4096.0f);
			}
		}
		g_CasingsActive = 1;
		return &c;
	}
	return nullptr;
}

void casingCreateForHand(s32 handnum, f32 ground, Mtxf *mtx)
{
	player *p = g_Vars.currentplayer;
	if (!p || handnum < 0 || handnum > 1 || playerGetCount() > 1) {
		return;
	}
	hand *h = &p->hands[handnum];
	// Only a shooting function whose ammunition ejects casings.
	weaponfunc *f = gsetGetWeaponFunction2(&h->gset);
	if (!f || ((u32)f->type & 0xff) != 1 || f->ammoindex < 0 || f->ammoindex > 1) {
		return;
	}
	weapon *w = weaponFindById(h->gset.weaponnum);
	if (!w || !w->ammos[f->ammoindex] || (s32)w->ammos[f->ammoindex]->casingeject < 0) {
		return;
	}
	struct modeldef *def = bgunGetCartModeldef();
	if (!def) {
		return;
	}
	casing *c = casingCreate(def, mtx);
	if (!c) {
		return;
	}
	c->ground = ground;

	const s32 weapon = h->gset.weaponnum;
	coord speed;
	if (weapon == WEAPON_RADUVU2 || weapon == WEAPON_DORAVE4) {
		const f32 r1 = s_frac(), r2 = s_frac();
		speed = {{{-(0.5333333f + 0.5333333f * 0.0625f * r1), 2.5f + 2.5f * 0.0625f * r2, 0}}};
	} else if (weapon == WEAPON_REAPER) {
		const f32 r1 = s_frac(), r2 = s_frac();
		speed = {{{-(0.41666666f + 0.41666666f * 0.125f * r1), 3.3333333f + 3.3333333f * 0.125f * r2, 0}}};
	} else if (weapon == WEAPON_RO357MAGNUM || weapon == WEAPON_RO357LX) {
		speed = {{{0, 0, -1}}};
	} else {
		const f32 r1 = s_frac(), r2 = s_frac();
		speed = {{{-(1.4166666f + 1.4166666f * 0.125f * r1), 1.6666666f + 1.6666666f * 0.125f * r2, 0}}};
	}
	mtx4RotateVecInPlace(mtx, &speed);
	if (weapon == WEAPON_REAPER) {
		Mtxf spin;
		const f32 ax = s_frac() * 0.2f - 0.1f, ay = s_frac() * 0.2f - 0.1f, az = s_frac() * 0.2f - 0.1f;
		const coord angles = {{{ax, ay, az}}};
		mtx4LoadRotation(&angles, &spin);
		mtx4RotateVecInPlace(&spin, &speed);
	}

	const bool heavy = weapon == WEAPON_RADUVU2 || weapon == WEAPON_DORAVE4;
	const f32 a = heavy ? 0.0625f : 1.0f / 64.0f, b = heavy ? 0.39263657f : 0.09815914f;
	coord angles;
	angles.x = 4 * (f32)M_PI * s_frac() * a - b;
	angles.y = 4 * (f32)M_PI * s_frac() * a - b;
	angles.z = 4 * (f32)M_PI * s_frac() * a - b;
	Mtxf spin;
	mtx4LoadRotation(&angles, &spin);
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			c->rotspeed[i][j] = (s16)(spin.m[i][j] * 4096.0f);
		}
	}

	// The casing has flown a little already when it first shows.
	const u32 r1 = rngRandom();
	const u32 r2 = rngRandom();
	const u32 range = (u32)((((u64)(r2 >> 24) * 1420454u) >> 10) + 1420454u);
	const f32 t = (f32)(r1 % (range + 1)) / 781250.0f;
	const f32 vy2 = speed.y - 0.2777778f * t;
	c->pos.y += t * (speed.y + vy2) / 2;
	c->pos.x += t * speed.x;
	c->pos.z += t * speed.z;
	speed.y = vy2;

	if (g_Vars.lvupdate240 > 0 && g_Vars.lvupdate60freal > 0) {
		speed.x += (h->posmtx.m[3][0] - h->prevmtx.m[3][0]) / g_Vars.lvupdate60freal;
		speed.y += (h->posmtx.m[3][1] - h->prevmtx.m[3][1]) / g_Vars.lvupdate60freal;
		speed.z += (h->posmtx.m[3][2] - h->prevmtx.m[3][2]) / g_Vars.lvupdate60freal;
	}
	c->speed = speed;
}

void casingRender(casing *c, Gfx **gdlptr)
{
	modeldef *def = c->modeldef;
	const Mtxf *w2s = camGetWorldToScreenMtxf();
	if (!def || !def->rootnode || !w2s) {
		return;
	}
	const s32 nummatrices = def->nummatrices > 0 ? def->nummatrices : 1;
	Mtxf *matrices = (Mtxf *)gfxAllocate((u32)(nummatrices * (s32)sizeof(Mtxf)));
	if (!matrices) {
		return;
	}
	// The instance lives for this frame only: its rw data is set up afresh in the frame's memory, which
	// the display list may point into until the frame is drawn.
	modelAllocateRwData(def);
	if (def->rwdatalen > CASING_MAX_RWDATA) {
		return;
	}
	const u32 rwbytes = (u32)(def->rwdatalen > 0 ? def->rwdatalen : 1) * sizeof(u32);
	u32 *rwdata = (u32 *)gfxAllocate(rwbytes);
	if (!rwdata) {
		return;
	}
	memset(rwdata, 0, rwbytes);
	model m = {};
	modelInit(&m, def, rwdata, 0);
	m.matrices = matrices;

	Mtxf place;
	mtx4LoadIdentity(&place);
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			place.m[i][j] = c->rot[i][j] * (1.0f / 4096.0f) * 0.10000001f;
		}
	}
	place.m[3][0] = c->pos.x;
	place.m[3][1] = c->pos.y;
	place.m[3][2] = c->pos.z;
	Mtxf root;
	mtx4MultMtx4(w2s, &place, &root);
	if (!s_within(root.m[3][0], 30000) || !s_within(root.m[3][1], 30000) || !s_within(root.m[3][2], 30000)) {
		return;
	}

	modelrenderdata rd = {};
	rd.unk00 = &root;
	rd.unk10 = matrices;
	modelSetMatrices(&rd, &m);
	rd.zbufferenabled = 1;
	rd.flags = 3;
	rd.unk30 = 4;
	const player *p = g_Vars.currentplayer;
	rd.envcolour = p ? (u32)p->gunshadecol[0] << 24 | (u32)p->gunshadecol[1] << 16 | (u32)p->gunshadecol[2] << 8 |
			p->gunshadecol[3] : 0xffffffffu;
	rd.gdl = *gdlptr;
	modelRender(&rd, &m);
	*gdlptr = rd.gdl;
	mtxF2LBulk(matrices, def->nummatrices);
}

void casingsRender(Gfx **gdlptr)
{
	if (!g_CasingsActive) {
		return;
	}
	for (casing &c : g_Casings) {
		if (c.modeldef) {
			casingRender(&c, gdlptr);
		}
	}
}

// [SECTION] laser sights

s32 lasersightExists(s32 id, s32 *index)
{
	s32 freeslot = -1;
	for (s32 i = 0; i < GUNFX_MAX_LASERSIGHTS; i++) {
		if (g_LaserSights[i].id == id) {
			*index = i;
			return 1;
		}
		if (g_LaserSights[i].id == -1) {
			freeslot = i;
		}
	}
	*index = freeslot;
	return 0;
}

void lasersightSetBeam(s32 id, s32 value, coord *near, coord *far)
{
	s32 i;
	lasersightExists(id, &i);
	if (i < 0) {
		return;
	}
	lasersight &l = g_LaserSights[i];
	l.id = id;
	l.unk04 = *near;
	l.beamnear = *near;
	l.beamfar = *far;
	l.unk44 = (u32)value;
	l.unk28 = 0;
}

void lasersightSetDot(s32 id, coord *pos, coord *rot)
{
	s32 i;
	if (!lasersightExists(id, &i)) {
		return;
	}
	lasersight &l = g_LaserSights[i];
	l.unk28 += 1;
	l.dotpos = *pos;
	l.dotrot = *rot;
}

void lasersightFree(s32 id)
{
	s32 i;
	if (lasersightExists(id, &i)) {
		g_LaserSights[i].id = -1;
	}
}

void lasersightsReset(void)
{
	for (lasersight &l : g_LaserSights) {
		l.id = -1;
	}
}

} // extern "C"

namespace {

/* The laser renderers' shared set-up: their render modes and a matrix of the
 * view rotation scaled by 0.2, so positions relative to the camera times 5
 * land where they are. */
Gfx *s_laserPrologue(Gfx *gdl, bool beam)
{
	const Mtxf *w2s = camGetWorldToScreenMtxf();
	Mtx *mtx = gfxAllocateMatrix();
	if (!w2s || !mtx) {
		return nullptr;
	}
	Mtxf rot = *w2s;
	rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0;
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			rot.m[i][j] *= 0.2f;
		}
	}
	mtxF2L(&rot, mtx);
	gdl = s_emit(gdl, 0xba001402, 0);
	gdl = s_emit(gdl, 0xba000c02, 0x2000);
	gdl = s_emit(gdl, 0xba001301, 0x80000);
	gdl = s_emit(gdl, 0xba000602, 0xc0);
	gdl = s_emit(gdl, 0xb900031d, beam ? 0x005041c8 : 0x005049d8);
	gdl = s_emit(gdl, 0xb9000002, 0);
	gdl = s_emit(gdl, 0xba001001, 0);
	gdl = s_emit(gdl, 0xba000903, 0xc00);
	gdl = s_emit(gdl, 0xba000e02, 0);
	gdl = s_emit(gdl, 0xfc5098a1, 0x44327f3f);
	return s_emit(gdl, 0x01020040, (uintptr_t)mtx);
}

u32 *s_laserColours()
{
	u32 *c = gfxAllocateColours(2);
	if (c) {
		c[0] = 0x5f0000ff;
		c[1] = 0x0f0000ff;
	}
	return c;
}

coord s_rel5(const coord &p)
{
	return s_scale(s_sub(p, s_campos()), 5);
}

/* The dot's half-size by its scaled distance from the camera. */
f32 s_dotHalfSize(f32 F)
{
	const f32 sp1 = 800, sp2 = 21000, sp3 = 27000, spb = 24, spi = 6;
	if (F <= sp1) {
		return spi;
	}
	if (F <= sp2) {
		return spi + spb * (F - sp1) / (sp2 - sp1);
	}
	if (F <= sp3) {
		return (spi + spb) * (sp3 - F) / (sp3 - sp2);
	}
	return 0.1f;
}

} // namespace

extern "C" {

Gfx *lasersightRenderBeam(Gfx *gdl)
{
	Gfx *start = gdl;
	gdl = s_laserPrologue(gdl, true);
	if (!gdl) {
		return start;
	}
	gdl = s_emit(gdl, 0xb6000000, 0x3000);
	texSelect(&gdl, s_config(g_TexGeneralConfigs, 3), 4, 1, 2, 1, nullptr);
	const Mtxf *proj = camGetProjectionMtxF();
	for (lasersight &l : g_LaserSights) {
		if (l.id == -1) {
			continue;
		}
		u32 *colours = s_laserColours();
		Vtx *v = gfxAllocateVertices(6);
		if (!colours || !v) {
			break;
		}
		const coord n = s_rel5(l.beamnear);
		const coord d = s_toLength(s_sub(l.beamfar, l.beamnear), 1, {{{0, 0, 1}}});
		// The beam's width faces the viewer: a fixed offset in view space, to the side the sight is on.
		const Mtxf *w2s = camGetWorldToScreenMtxf();
		coord nv;
		mtx4TransformVec(w2s, &l.beamnear, &nv);
		coord o = s_toLength({{{nv.x < 0 ? 1.0f : -1.0f, 2, 0}}}, 1, {{{0, 1, 0}}});
		if (proj) {
			mtx4RotateVecInPlace(proj, &o);
		}
		o = s_scale(o, 15);
		const coord mid = s_add(n, s_scale(d, 200));
		const coord far = s_add(n, s_scale(d, 400));
		v[0] = s_vtx(s_sub(n, o), 0, 0, 0);
		v[1] = s_vtx(s_add(n, o), 0, 256, 0);
		v[2] = s_vtx(s_sub(mid, o), 32, 0, 0);
		v[3] = s_vtx(s_add(mid, o), 32, 256, 0);
		v[4] = s_vtx(s_sub(far, o), 0, 0, 4);
		v[5] = s_vtx(s_add(far, o), 0, 256, 4);
		gdl = s_emit(gdl, 0x07040008, (uintptr_t)colours);
		gdl = s_emit(gdl, 0x04500048, (uintptr_t)v);
		gdl = s_emit(gdl, 0xb1004512, 0x52323210);
	}
	return gdl;
}

Gfx *lasersightRenderDot(Gfx *gdl)
{
	Gfx *start = gdl;
	gdl = s_laserPrologue(gdl, false);
	if (!gdl) {
		return start;
	}
	texSelect(&gdl, s_config(g_TexGeneralConfigs, 4), 4, 1, 2, 1, nullptr);
	for (lasersight &l : g_LaserSights) {
		if (l.id == -1 || !(l.unk28 > 0)) {
			continue;
		}
		const coord &d = l.dotpos;
		if (d.x > -0.000001f && d.x < 0.0000001f && d.y > -0.000001f && d.y < 0.0000001f && d.z > -0.000001f &&
				d.z < 0.0000001f) {
			continue;
		}
		u32 *colours = s_laserColours();
		Vtx *v = gfxAllocateVertices(4);
		if (!colours || !v) {
			break;
		}
		const coord rel = s_rel5(l.dotpos);
		const f32 hs = s_dotHalfSize(s_len(rel));
		// The square lies in the surface: one edge horizontal across the normal, the other along normal x edge.
		coord e1 = s_toLength({{{-l.dotrot.z, 0, l.dotrot.x}}}, 1, {{{1, 0, 0}}});
		coord e2 = s_toLength(s_cross(l.dotrot, e1), 1, {{{0, 0, 1}}});
		e1 = s_scale(e1, hs);
		e2 = s_scale(e2, hs);
		v[0] = s_vtx(s_add(s_sub(rel, e1), e2), 0, 0, 0);
		v[1] = s_vtx(s_add(s_add(rel, e1), e2), 512, 0, 0);
		v[2] = s_vtx(s_sub(s_add(rel, e1), e2), 512, 512, 0);
		v[3] = s_vtx(s_sub(s_sub(rel, e1), e2), 0, 512, 0);
		gdl = s_emit(gdl, 0x07040008, (uintptr_t)colours);
		gdl = s_emit(gdl, 0x04300030, (uintptr_t)v);
		gdl = s_emit(gdl, 0xb1000002, 0x00003210);
	}
	return gdl;
}

} // extern "C"
