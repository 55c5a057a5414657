/*
 * The end credits' backdrop: two textured background layers and a field of
 * 500 textured particles, drawn in the 3D space of an identity camera (the
 * viewer looks down -z; visible depths run from about -8,000 to 0).
 *
 * Layers: slots 0 and 1 are visible, 2 and 3 hold the pending layer that
 * replaces each. Every slot runs a 5-second cycle (slot 1 half a cycle
 * behind) in which the layer comes from z = -2,000 towards its type's depth
 * offset; in the last fifth of the cycle it cross-fades into its pending
 * layer, or into itself when none is pending, and the incoming layer takes
 * the slot when the next cycle begins. New pending layers are drawn only
 * for slots not in a cross-fade, so a fade never changes what it fades to.
 *
 * Particles fly towards the viewer at 1,800 units a second and are spawned
 * again 8,000 units back when they pass z = 0; new particles take the
 * current motion pattern and one of the two current textures. Their colours
 * fade between the palette's rows over 3 seconds and darken with depth.
 *
 * Every random value is drawn in a fixed number and order, so one seed
 * gives one sequence. A full turn is the constant 6.282185 wherever the
 * sequence uses it, not 2 pi.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] layers
 *   [SECTION] particles
 */
#include "game/credits.h"

#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "../weapons/textgbi.h"

namespace {

using textgbi::emit;
using textgbi::emitPtr;

constexpr f32 kTurn = 6.282185f;
constexpr f32 kQuarterTurn = 1.5707964f;

f32 randomFrac(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

s16 toS16(f32 v)
{
	return v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : (s16)v;
}

textureconfig *generalTexture(s32 index)
{
	return g_TexGeneralConfigs ? &g_TexGeneralConfigs[index] : nullptr;
}

Gfx *colourTable(Gfx *gdl, const u32 *table, s32 count)
{
	return emitPtr(gdl, 0x07000000u | ((u32)(count - 1) * 4 << 16) | (u32)(count * 4), table);
}

Gfx *vertexLoad(Gfx *gdl, const Vtx *v, s32 count)
{
	return emitPtr(gdl, 0x04000000u | ((u32)(count - 1) << 20) | (u32)(count * (s32)sizeof(Vtx)), v);
}

/* Up to four triangles of the loaded vertices in one command. */
Gfx *tri4(Gfx *gdl, const u8 (*tris)[3], s32 count)
{
	u32 w0 = 0xB1000000u, w1 = 0;
	for (s32 i = 0; i < count && i < 4; i++) {
		w0 |= (u32)tris[i][2] << (4 * i);
		w1 |= ((u32)tris[i][1] << 4 | tris[i][0]) << (8 * i);
	}
	return emit(gdl, w0, w1);
}

/* Textured, shaded, translucent and depth-tested: colour texture x shade,
 * alpha the shade's. */
Gfx *texturedState(Gfx *gdl, s32 texturenum)
{
	gdl = emit(gdl, 0xE7000000, 0);
	texSelect(&gdl, generalTexture(texturenum), 2, 1, 2, 1, nullptr);
	gdl = emit(gdl, 0xBA001402, 0);
	gdl = emit(gdl, 0xFC127E24, 0xFFFFF9FC);
	gdl = emit(gdl, 0xB900031D, 0x5049D8);
	gdl = emit(gdl, 0xB9000002, 0);
	gdl = emit(gdl, 0xBA000C02, 0x2000);
	return emit(gdl, 0xBA001301, 0x80000);
}

bool secondaryHeld(void)
{
	return actionHeld(0, ACTION_FIRE_SECONDARY) != 0;
}

bool secondaryPressed(void)
{
	return actionPressed(0, ACTION_FIRE_SECONDARY) != 0;
}

} // namespace

extern "C" {

// [SECTION] tables

const struct creditsbgtype g_CreditsBgTypes[12] = {
	{10000, 10000, -200, 4, 120, 0},
	{1000, 1000, -200, 5, 220, 0},
	{1000, 10000, -50, 6, 220, 0},
	{1000, 10000, -200, 38, 220, 0},
	{500, 10000, -200, 38, 520, 0},
	{1000, 20000, -50, 38, 120, 0},
	{10000, 10000, -200, 42, 120, 0},
	{10000, 10000, -200, 43, 80, 0},
	{10000, 3000, -200, 43, 80, 0},
	{3000, 3000, -200, 45, 120, 0},
	{10000, 10000, -200, 7, 80, 0},
	{10000, 1000, -200, 45, 220, 0},
};

/* Corners colour 0, edge midpoints colour 1, the centre colour 2. */
#define CREDITS_GRID {0, 1, 0, 1, 2, 1, 0, 1, 0}

const struct creditsbgconfig g_CreditsBgConfigs[6] = {
	{0.2f, CREDITS_GRID,
		{{0x000064, 0x000064, 0x000000}, {0x003d84, 0x003d84, 0x000000}, {0x36003d, 0x36003d, 0x000000}}},
	{1.0f, CREDITS_GRID,
		{{0x000037, 0x0079a2, 0x36003d}, {0x0079a2, 0x36003d, 0x000037}, {0x36003d, 0x000037, 0x0079a2}}},
	{0.2f, CREDITS_GRID,
		{{0x36003d, 0x51003f, 0x000037}, {0x51003f, 0x000037, 0x36003d}, {0x0000a6, 0x36003d, 0x51003f}}},
	{0.2f, CREDITS_GRID,
		{{0x003d84, 0x003d84, 0x000064}, {0x000064, 0x003d84, 0x003d84}, {0x36003d, 0x003d84, 0x36003d}}},
	{0.2f, CREDITS_GRID,
		{{0x004345, 0x004345, 0x51003f}, {0x000037, 0x000037, 0x004345}, {0x0079a2, 0x004345, 0x0079a2}}},
	{0.2f, CREDITS_GRID,
		{{0x0000a6, 0x0000a6, 0x000000}, {0x0000a6, 0x0000a6, 0x000000}, {0x0000a6, 0x0000a6, 0x000000}}},
};

#undef CREDITS_GRID

const u32 g_CreditColourPalette[4][4] = {
	{0x0000ffff, 0x0044ffff, 0x0088ffff, 0x00ffffff},
	{0x8888ff7f, 0xff88ff7f, 0xff88887f, 0x6666ff7f},
	{0xff00007f, 0xffffff7f, 0xff00004f, 0xffffff4f},
	{0xffffff7f, 0xffffff5f, 0xffffff3f, 0xffffff1f},
};

} // extern "C"

namespace {

struct particleconfig {
	s32 texturenum;
	s16 s1, t1, s2, t2;
};

const particleconfig g_CreditParticleConfigs[2] = {
	{42, 0, 0, 32, 32},
	{43, 0, 0, 32, 32},
};

} // namespace

extern "C" {

// [SECTION] layers

f32 creditsRandInRange(f32 range)
{
	f32 value;
	do {
		value = randomFrac() * 2.0f * range - range;
	} while (fabsf(value) < 0.0001f);
	return value;
}

void creditsCreatePendingBgLayers(u32 mask)
{
	creditsdata *d = g_CreditsData;
	if (!d) {
		return;
	}
	for (s32 i = 0; i < 2; i++) {
		if ((mask & (1u << i)) && d->bgtransitions[i] == 0) {
			creditsbglayer *l = &d->bglayers[i + 2];
			l->type = (s32)(rngRandom() % 12);
			l->rotspeed = creditsRandInRange(0.00223f);
			l->panspeed = creditsRandInRange(0.00223f);
			l->confignum = (s32)(rngRandom() % 6);
		}
	}
}

void creditsCopyBackgroundLayer(s32 srcindex, s32 dstindex, s32 move)
{
	creditsdata *d = g_CreditsData;
	d->bglayers[dstindex] = d->bglayers[srcindex];
	if (move) {
		d->bglayers[srcindex].type = -1;
	}
}

void creditsResetBackground(void)
{
	creditsdata *d = g_CreditsData;
	d->bgtransitions[0] = d->bgtransitions[1] = 0;
	creditsCreatePendingBgLayers(0xffffffff);
	creditsCopyBackgroundLayer(2, 0, 1);
	creditsCopyBackgroundLayer(3, 1, 1);
}

void creditsInitBgVertices(Vtx *vertices, s32 z)
{
	for (s32 row = 0; row < 3; row++) {
		for (s32 col = 0; col < 3; col++) {
			Vtx *v = &vertices[row * 3 + col];
			v->x = (s16)(-1800 + 1800 * col);
			v->y = (s16)(-1800 + 1800 * row);
			v->z = (s16)z;
			v->flags = 0;
			v->colour = (u8)((row * 3 + col) * 4);
			v->s = 0;
			v->t = 0;
		}
	}
}

void creditsMap9BgVertices(Vtx *vertices, s32 type, s32 layernum)
{
	const creditsbgtype *bt = &g_CreditsBgTypes[type];
	const creditsbglayer *l = &g_CreditsData->bglayers[layernum];
	const f32 frame = (f32)g_CreditsCurFrame2;
	const f32 pan = frame * l->panspeed * 0.25f;
	const f32 offs = sinf(pan) * 32.0f * bt->panradius;
	const f32 offt = cosf(pan) * 32.0f * bt->panradius;
	const f32 rot = frame * l->rotspeed * 0.25f;

	// Grid vertices of corners 0 to 3: (-x, -y), (+x, -y), (+x, +y), (-x, +y).
	static const s32 corners[4] = {0, 2, 8, 6};
	for (s32 k = 0; k < 4; k++) {
		const f32 a = rot + (f32)k * kQuarterTurn;
		const f32 s = sinf(a), c = cosf(a);
		vertices[corners[k]].s = toS16((s + c) * bt->scales + offs);
		vertices[corners[k]].t = toS16((c - s) * bt->scalet + offt);
	}
	auto mid = [&](s32 to, s32 a, s32 b) {
		vertices[to].s = (s16)(((s32)vertices[a].s + vertices[b].s) / 2);
		vertices[to].t = (s16)(((s32)vertices[a].t + vertices[b].t) / 2);
	};
	mid(1, 0, 2);
	mid(3, 0, 6);
	mid(5, 2, 8);
	mid(7, 6, 8);
	mid(4, 3, 5);
}

void creditsChooseBgColours(u32 *colours, s32 layernum, s32 alpha, s32 slot)
{
	const creditsbgconfig *cfg = &g_CreditsBgConfigs[g_CreditsData->bglayers[layernum].confignum];
	const s32 c = (s32)((f32)g_CreditsCurFrame2 * cfg->speed * 0.25f + 90.0f * (f32)slot) % 180;
	const s32 cur = c / 60;
	const s32 next = (cur + 1) % 3;
	const u32 weight = (u32)((f32)(c % 60) / 60.0f * 255.0f);
	u32 three[3];
	for (s32 k = 0; k < 3; k++) {
		// The blend keeps the colour; the alpha is the layer's exactly.
		three[k] = (colourBlend(cfg->sets[next][k] << 8, cfg->sets[cur][k] << 8, weight) & 0xFFFFFF00u)
			| ((u32)alpha & 0xFF);
	}
	for (s32 v = 0; v < 9; v++) {
		colours[v] = three[cfg->grid[v]];
	}
}

Gfx *creditsDrawBackgroundLayer(Gfx *gdl, s32 type, s32 layernum, f32 position, s32 alpha, s32 slot)
{
	if (type < 0 || type >= 12) {
		return gdl;
	}
	const creditsbgtype *bt = &g_CreditsBgTypes[type];
	Vtx *v = gfxAllocateVertices(9);
	u32 *cols = gfxAllocateColours(9);
	if (!v || !cols) {
		return gdl;
	}
	if (bt->texturenum == 4 || bt->texturenum == 38) {
		alpha = alpha * 2 / 3;
	}
	creditsInitBgVertices(v, (s32)((bt->depthoffset + 2000.0f) * position - 2000.0f));
	creditsMap9BgVertices(v, type, layernum);
	u32 rgba[9];
	creditsChooseBgColours(rgba, layernum, alpha, slot);
	for (s32 i = 0; i < 9; i++) {
		cols[i] = gfxColourEntry(rgba[i]);
	}

	gdl = texturedState(gdl, bt->texturenum);
	gdl = colourTable(gdl, cols, 9);
	gdl = vertexLoad(gdl, v, 9);
	static const u8 tris[8][3] = {
		{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}, {4, 5, 8}, {4, 8, 7},
	};
	gdl = tri4(gdl, &tris[0], 4);
	return tri4(gdl, &tris[4], 4);
}

Gfx *creditsDrawBackground(Gfx *gdl)
{
	creditsdata *d = g_CreditsData;
	struct entry {
		s32 layernum;
		f32 position;
		s32 alpha;
		s32 slot;
	} entries[4];
	s32 count = 0;

	for (s32 i = 0; i < 2; i++) {
		f32 f = 0.5f * (f32)i + (f32)g_CreditsCurFrame2 / 1200.0f;
		f -= floorf(f);
		if (f > 0.8f) {
			d->bgtransitions[i] = d->bglayers[i + 2].type >= 0 ? 1 : 2;
			const s32 in = (s32)((f - 0.8f) / 0.2f * 255.0f);
			entries[count++] = {d->bgtransitions[i] == 1 ? i + 2 : i, f - 1.0f, in, i};
			entries[count++] = {i, f, 255 - in, i};
		} else {
			if (d->bgtransitions[i] == 1) {
				creditsCopyBackgroundLayer(i + 2, i, 1);
			}
			d->bgtransitions[i] = 0;
			entries[count++] = {i, f, 255, i};
		}
	}

	// Farthest first: an insertion sort that keeps equal positions in order.
	for (s32 i = 1; i < count; i++) {
		const entry e = entries[i];
		s32 j = i - 1;
		while (j >= 0 && entries[j].position > e.position) {
			entries[j + 1] = entries[j];
			j--;
		}
		entries[j + 1] = e;
	}
	for (s32 i = 0; i < count; i++) {
		const entry &e = entries[i];
		gdl = creditsDrawBackgroundLayer(gdl, d->bglayers[e.layernum].type, e.layernum, e.position, e.alpha, e.slot);
	}
	return gdl;
}

// [SECTION] particles

} // extern "C"

namespace {

void spawnParticle(creditsdata *d, particle *p)
{
	p->x = randomFrac() * 6000.0f - 3000.0f;
	p->y = randomFrac() * 6000.0f - 3000.0f;
	p->spare = (u8)(rngRandom() % 4);
	p->colourindex = (u8)(rngRandom() % 4);
	p->rotation = randomFrac() * kTurn;
	if (d->particleminsize < d->particlemaxsize) {
		p->size = (u8)(d->particleminsize + rngRandom() % (u32)(d->particlemaxsize - d->particleminsize));
	} else {
		p->size = d->particleminsize;
	}
	p->movetype = d->particlemovetype;
	p->confignum = rngRandom() % 2 ? d->particleconfignum2 : d->particleconfignum1;
}

} // namespace

extern "C" {

void creditsResetParticles(void)
{
	creditsdata *d = g_CreditsData;
	d->particlecolourindex1 = -1;
	d->particlecolourindex2 = 0;
	d->particlecolourweight = 0.0f;
	d->particlemovetype = 0;
	d->particleconfignum1 = 0;
	d->particleconfignum2 = 0;
	d->particlemaxsize = 7;
	d->particleminsize = 0;
	for (s32 i = 0; i < CREDITS_NUM_PARTICLES; i++) {
		particle *p = &d->particles[i];
		spawnParticle(d, p);
		p->z = -randomFrac() * 8000.0f;
	}
}

void creditsTickParticles(void)
{
	creditsdata *d = g_CreditsData;

	// 1. The colour fade.
	if (d->particlecolourindex1 >= 0) {
		d->particlecolourweight += g_Vars.diffframe240f / 720.0f;
		if (d->particlecolourweight > 1.0f) {
			d->particlecolourindex2 = d->particlecolourindex1;
			d->particlecolourindex1 = -1;
		}
	} else if (randomFrac() < 0.007f && !secondaryHeld()) {
		d->particlecolourindex1 = (s8)(rngRandom() % 4);
		d->particlecolourweight = 0.0f;
	}

	// 2, 3. The motion of new particles.
	if (randomFrac() < 0.002f && !secondaryHeld()) {
		d->particlemovetype = (u8)(rngRandom() % 5);
	}
	if (secondaryPressed()) {
		d->particlemovetype = (u8)(rngRandom() % 5);
		if (d->particlecolourindex1 < 0) {
			d->particlecolourindex1 = (s8)(rngRandom() % 4);
			d->particlecolourweight = 0.0f;
		}
	}

	// 4. Their textures.
	if (randomFrac() < 0.007f) {
		d->particleconfignum1 = (u8)(rngRandom() % 2);
		d->particleconfignum2 = (u8)(rngRandom() % 2);
	}

	// 5. Every particle; the spin is per tick, the flight per time.
	for (s32 i = 0; i < CREDITS_NUM_PARTICLES; i++) {
		particle *p = &d->particles[i];
		const f32 spin = 0.01f * (f32)(i % 8 + 1);
		p->rotation += (i & 8) ? spin : -spin;
		p->z += 7.5f * g_Vars.diffframe240f;
		if (p->z > 0.0f) {
			spawnParticle(d, p);
			p->z -= 8000.0f;
		}
	}
}

void creditsGetParticlePos(f32 *pos, const struct particle *p, s32 particlenum)
{
	const f32 phase = g_CreditsParticleRotationFrac;
	const bool odd = (particlenum & 1) != 0;
	pos[2] = p->z;
	switch (p->movetype) {
	default:
	case 0:
		pos[0] = p->x;
		pos[1] = p->y;
		break;
	case 1: {
		f32 u = (cosf(p->z / 300.0f) + sinf(p->x / 300.0f)) * 100.0f - 400.0f;
		if (odd) {
			u += 800.0f;
		}
		const f32 a = kTurn * phase;
		const f32 s = sinf(a), c = cosf(a);
		pos[0] = u * c + p->x * s;
		pos[1] = p->x * c - u * s;
		break;
	}
	case 2:
		pos[0] = p->x + (sinf(p->z / 300.0f) + cosf(p->y / 300.0f)) * 100.0f;
		pos[1] = p->y + (cosf(p->z / 300.0f) + sinf(p->x / 300.0f)) * 100.0f;
		break;
	case 3: {
		f32 a = p->x / 5.0f, b = p->y / 5.0f;
		a += a >= 0.0f ? 420.0f : -420.0f;
		b += b >= 0.0f ? 420.0f : -420.0f;
		const f32 q = p->z / -8000.0f;
		const f32 ang = q * q * kTurn;
		const f32 s = sinf(ang), c = cosf(ang);
		pos[0] = b * c + a * s;
		pos[1] = a * c - b * s;
		break;
	}
	case 4: {
		const f32 u = odd ? -400.0f : 400.0f;
		const f32 a = p->x / 5.0f;
		const f32 q = p->z / -8000.0f;
		const f32 ang = q * q * kTurn + kTurn * phase;
		const f32 s = sinf(ang), c = cosf(ang);
		pos[0] = u * c + a * s;
		pos[1] = a * c - u * s;
		break;
	}
	}
}

Gfx *creditsDrawParticles(Gfx *gdl)
{
	creditsdata *d = g_CreditsData;
	u32 *cols = gfxAllocateColours(60);
	Vtx *v = gfxAllocateVertices(CREDITS_NUM_PARTICLES * 4);
	if (!cols || !v) {
		return gdl;
	}
	for (s32 i = 0; i < 4; i++) {
		u32 c = (u32)g_CreditColourPalette[d->particlecolourindex2][i];
		if (d->particlecolourindex1 >= 0) {
			c = colourBlend(g_CreditColourPalette[d->particlecolourindex1][i], c,
				(u32)(d->particlecolourweight * 255.0f));
		}
		for (s32 j = 0; j < 15; j++) {
			cols[i + 4 * j] = gfxColourEntry((c & 0xFFFFFF00u) | ((c & 0xFF) * (u32)(15 - j) / 15));
		}
	}

	s32 used = 0;
	for (s32 tex = 0; tex < 2; tex++) {
		const particleconfig *pc = &g_CreditParticleConfigs[tex];
		gdl = texturedState(gdl, pc->texturenum);
		gdl = colourTable(gdl, cols, 60);
		Vtx *batch = &v[used * 4];
		s32 inbatch = 0;
		for (s32 i = 0; i < CREDITS_NUM_PARTICLES; i++) {
			const particle *p = &d->particles[i];
			if (p->confignum != tex) {
				continue;
			}
			f32 pos[3];
			creditsGetParticlePos(pos, p, i);
			f32 depth = 1.0f - (4500.0f + p->z) / 3500.0f;
			depth = depth < 0.0f ? 0.0f : depth > 1.0f ? 1.0f : depth;
			const f32 h = 10.0f * (f32)p->size + 25.0f;
			const f32 s = sinf(p->rotation), c = cosf(p->rotation);
			const u8 colour = (u8)((p->colourindex + 4 * (s32)(depth * 14.99f)) * 4);
			const f32 corners[4][2] = {
				{pos[0] + (s + c) * h, pos[1] + (c - s) * h},
				{pos[0] + (s - c) * h, pos[1] + (s + c) * h},
				{pos[0] - (s + c) * h, pos[1] + (s - c) * h},
				{pos[0] + (c - s) * h, pos[1] - (s + c) * h},
			};
			const s16 st[4][2] = {{pc->s1, pc->t1}, {pc->s1, pc->t2}, {pc->s2, pc->t2}, {pc->s2, pc->t1}};
			Vtx *q = &batch[inbatch * 4];
			for (s32 k = 0; k < 4; k++) {
				q[k].x = toS16(corners[k][0]);
				q[k].y = toS16(corners[k][1]);
				q[k].z = toS16(pos[2]);
				q[k].flags = 0;
				q[k].colour = colour;
				q[k].s = st[k][0];
				q[k].t = st[k][1];
			}
			inbatch++;
			used++;
			// Four quads to a load of 16 vertices, two to a triangle command.
			if (inbatch == 4) {
				gdl = vertexLoad(gdl, batch, 16);
				static const u8 tris[8][3] = {
					{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 9, 10}, {8, 10, 11}, {12, 13, 14}, {12, 14, 15},
				};
				gdl = tri4(gdl, &tris[0], 4);
				gdl = tri4(gdl, &tris[4], 4);
				batch = &v[used * 4];
				inbatch = 0;
			}
		}
		if (inbatch > 0) {
			gdl = vertexLoad(gdl, batch, inbatch * 4);
			const u8 tris[8][3] = {
				{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {8, 9, 10}, {8, 10, 11}, {12, 13, 14}, {12, 14, 15},
			};
			gdl = tri4(gdl, &tris[0], inbatch * 2 < 4 ? inbatch * 2 : 4);
			if (inbatch > 2) {
				gdl = tri4(gdl, &tris[4], (inbatch - 2) * 2);
			}
		}
	}
	return gdl;
}

Gfx *creditsFillFramebuffer(Gfx *gdl, u32 colour)
{
	return text0f153a34(gdl, 0, 0, viGetBufWidth(), viGetBufHeight(), colour);
}

}
