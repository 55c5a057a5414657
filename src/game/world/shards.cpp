/*
 * Shards: the triangles a broken pane of glass, camera lens or wooden
 * target bursts into.
 *
 * shardsCreate covers the broken rectangle with a grid of cells, plays the
 * breaking sound and makes one shard per cell in a ring of 200 / players
 * slots (none on the title, menu and credits stages); slots are reused in
 * ring order whether or not their shard still flies. Each tick moves the
 * shards (gravity applied step by step, at most 15 steps a frame) and
 * frees them after two and a half seconds. Wood is drawn flat-shaded;
 * glass is environment-mapped, its random vertex colours serving as
 * normals. X-ray vision tints both by distance.
 *
 * Random draws (sound, sizes, velocities, triangles, colours, spins) keep
 * their order: peers and replays replay them.
 *
 * Index:
 *   [SECTION] ring
 *   [SECTION] breaking
 *   [SECTION] tick
 *   [SECTION] drawing
 */
#include "game/shards.h"

#include <math.h>
#include <string.h>

#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/propsnd.h"
#include "game/roomlight.h"
#include "game/tex.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "../weapons/textgbi.h"
#include "effects_local.h"

using textgbi::emit;
using textgbi::emitPtr;

shard *g_Shards;
s32 g_MaxShards;
s32 g_NextShardNum;
s32 g_ShardsActive;

namespace {

constexpr s32 kRingTotal = 200;
constexpr s32 kMaxSteps = 15;
constexpr s32 kLifetime = 149;

constexpr s16 SFX_0012 = 18;
constexpr s16 SFX_BOTTLE_BREAK = 16;
constexpr s16 SFX_WOOD_BREAK = 1496;
constexpr s16 SFX_GLASS_SHATTER = (s16)32888;

f32 s_unit(void)
{
	return rngRandom() * (1.0f / 4294967296.0f);
}

} // namespace

// [SECTION] ring

void shardsReset(void)
{
	const s32 stage = g_Vars.stagenum;
	s32 players = playerGetCount();
	players = players < 1 ? 1 : players;
	g_MaxShards = (stage >= 0x5a && stage <= 0x5c) ? 0 : kRingTotal / players;
	g_Shards = nullptr;
	if (g_MaxShards > 0) {
		g_Shards = (shard *)mempAlloc(sizeof(shard) * (u32)g_MaxShards, MEMPOOL_STAGE);
		if (!g_Shards) {
			g_MaxShards = 0;
		} else {
			memset(g_Shards, 0, sizeof(shard) * (size_t)g_MaxShards);
		}
	}
	g_NextShardNum = 0;
}

void shardsStop(void)
{
	for (s32 i = 0; g_Shards && i < g_MaxShards; i++) {
		g_Shards[i].age60 = 0;
	}
}

// [SECTION] breaking

void shardCreate(RoomNum room, coord *pos, f32 rotx, f32 size, s32 type)
{
	if (!g_Shards || g_MaxShards <= 0) {
		return;
	}
	shard *s = &g_Shards[g_NextShardNum];
	s->type = (u8)type;
	s->room = room;
	s->age60 = 1;
	s->pos = *pos;

	s->vel.x = (2 * s_unit() - 1) * 1.5f;
	s->vel.y = (1.12f * s_unit() - 0.12f) * 3;
	s->vel.z = (2 * s_unit() - 1) * 1.5f;

	const s16 sign[3][2] = {{1, 1}, {1, -1}, {-1, -1}};
	for (s32 i = 0; i < 3; i++) {
		Vtx *v = &s->vertices[i];
		const f32 kx = 0.5f * s_unit() + 1;
		v->x = effectVtxCoord(sign[i][0] * kx * size);
		const f32 ky = 0.5f * s_unit() + 1;
		v->y = effectVtxCoord(sign[i][1] * ky * size);
		v->z = 0;
		v->flags = 0;
		v->colour = (u8)(i * 4);
		v->s = 0;
		v->t = 0;
	}

	if (type == SHARDTYPE_WOOD) {
		const u32 pick = rngRandom() % 100;
		static const Col light[3] = {{0xbb, 0xbb, 0xbb, 0xf0}, {0xaa, 0xaa, 0xaa, 0xf0}, {0x77, 0x77, 0x77, 0xf0}};
		for (s32 i = 0; i < 3; i++) {
			s->colours[i] = pick < 20 ? light[i]
				: pick < 40        ? Col{0, 0, 0, 0xf0}
				: pick < 60        ? Col{0x55, 0x33, 0x11, 0xf0}
								   : Col{0xdd, 0xaa, 0x88, 0xf0};
		}
	} else {
		for (s32 i = 0; i < 3; i++) {
			s->colours[i].r = (u8)(rngRandom() % 255);
			s->colours[i].g = (u8)(rngRandom() % 255);
			s->colours[i].b = (u8)(rngRandom() % 255);
			s->colours[i].a = 255;
		}
	}

	s->rot.x = rotx;
	s->rot.y = 0;
	s->rot.z = s_unit() * 6.282185f;
	s->rotspeed.x = s_unit() * 0.1f;
	s->rotspeed.y = s_unit() * 0.1f;
	s->rotspeed.z = s_unit() * 0.1f;

	g_NextShardNum = (g_NextShardNum + 1) % g_MaxShards;
	g_ShardsActive = 1;
}

void shardsCreate(coord *pos, f32 *rotx, f32 *roty, f32 *rotz, f32 relxmin, f32 relxmax, f32 relymin, f32 relymax,
	s32 type, prop *prop)
{
	const f32 lx = sqrtf(rotx[0] * rotx[0] + rotx[1] * rotx[1] + rotx[2] * rotx[2]);
	const f32 ly = sqrtf(roty[0] * roty[0] + roty[1] * roty[1] + roty[2] * roty[2]);
	const f32 angle = atan2f(rotz[0], rotz[2]);
	const f32 width = lx * relxmax - lx * relxmin;
	const f32 height = ly * relymax - ly * relymin;

	s16 sound = -1;
	if (type == SHARDTYPE_GLASS) {
		sound = SFX_GLASS_SHATTER;
	} else if (type == SHARDTYPE_BOTTLE) {
		sound = (rngRandom() & 1) ? SFX_0012 : SFX_BOTTLE_BREAK;
	} else if (type == SHARDTYPE_WOOD) {
		sound = SFX_WOOD_BREAK;
	}
	if (sound != -1) {
		psCreate(nullptr, nullptr, sound, -1, -1, 0, 0, 0, prop ? &prop->pos : pos, -1.0f, prop ? prop->rooms : nullptr,
			-1, -1.0f, -1.0f, -1.0f);
	}

	// Surfaces come from object data: a rectangle that cannot be measured, or a ring too small to halve,
	// breaks with its sound and no shards.
	const s32 cells = g_MaxShards / 2;
	if (!g_Shards || cells < 1 || !(lx > 0) || !(ly > 0) || !isfinite(width) || !isfinite(height) || width < 0
		|| height < 0) {
		return;
	}
	const f32 s = sqrtf(height * width / cells);
	if (!(s >= 1) || !isfinite(s)) {
		return;
	}
	const f32 w = (f32)(s32)s;
	const s32 half = (s32)s >> 1;
	const coord u = {{{rotx[0] / lx, rotx[1] / lx, rotx[2] / lx}}};
	const coord v = {{{roty[0] / ly, roty[1] / ly, roty[2] / ly}}};
	const f32 ou = lx * relxmin + half;
	const f32 ov = ly * relymin + half;
	const coord origin = {{{pos->x + u.x * ou + v.x * ov, pos->y + u.y * ou + v.y * ov, pos->z + u.z * ou + v.z * ov}}};

	const f32 fr = height / w, fc = width / w;
	const s32 rows = fr < (f32)g_MaxShards ? (s32)fr : g_MaxShards;
	const s32 cols = fc < (f32)g_MaxShards ? (s32)fc : g_MaxShards;
	const RoomNum room = prop ? prop->rooms[0] : -1;
	s32 made = 0;
	for (s32 y = 0; y < rows; y++) {
		for (s32 x = 0; x < cols; x++) {
			if (made++ >= g_MaxShards) {
				return;
			}
			const f32 du = x * w, dv = y * w;
			coord at = {{{origin.x + u.x * du + v.x * dv, origin.y + u.y * du + v.y * dv,
				origin.z + u.z * du + v.z * dv}}};
			shardCreate(room, &at, angle, (s_unit() * 0.7f + 0.1f) * s, type);
		}
	}
}

// [SECTION] tick

void shardsTick(void)
{
	if (!g_ShardsActive || !g_Shards) {
		return;
	}
	const s32 n = g_Vars.lvupdate60 < kMaxSteps ? g_Vars.lvupdate60 : kMaxSteps;
	for (s32 i = 0; i < g_MaxShards; i++) {
		shard *s = &g_Shards[i];
		if (s->age60 <= 0) {
			continue;
		}
		s->age60 += n;
		s->rot.x += n * s->rotspeed.x;
		s->rot.y += n * s->rotspeed.y;
		s->rot.z += n * s->rotspeed.z;
		s->pos.x += n * s->vel.x;
		s->pos.z += n * s->vel.z;
		for (s32 k = 0; k < n; k++) {
			s->pos.y += s->vel.y;
			s->vel.y -= 0.1f;
		}
		if (s->age60 > kLifetime || s->pos.y < -30000 || s->pos.y > 30000) {
			s->age60 = 0;
		}
	}
}

// [SECTION] drawing

namespace {

/* The loop both drawings share: the living shards of the wanted kind, each with its matrix, colours,
 * vertices and one triangle. */
Gfx *s_renderShards(Gfx *gdl, bool wood)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return gdl;
	}
	const bool xray = p->visionmode == 1;
	s32 lastroom = 0;
	for (s32 i = 0; i < g_MaxShards; i++) {
		shard *s = &g_Shards[i];
		if (s->age60 <= 0 || (s->type == SHARDTYPE_WOOD) != wood) {
			continue;
		}
		f32 fade = 1, q = 0;
		if (xray) {
			const f32 dx = s->pos.x - p->eraserpos.x, dy = s->pos.y - p->eraserpos.y, dz = s->pos.z - p->eraserpos.z;
			const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
			const f32 range = p->eraserpropdist;
			if (d > range) {
				continue;
			}
			if (d > range - 150) {
				fade = 1 - (d - (range - 150)) / 150;
			}
			q = range > 0 ? d / range : 1;
			q = q > 1 ? 1 : q;
		}

		Mtxf m;
		mtx4LoadRotationAndTranslation(&s->pos, &s->rot, &m);
		m.m[3][0] -= p->globaldrawworldoffset.x;
		m.m[3][1] -= p->globaldrawworldoffset.y;
		m.m[3][2] -= p->globaldrawworldoffset.z;
		if (!(fabsf(m.m[3][0]) < 10000 && fabsf(m.m[3][1]) < 10000 && fabsf(m.m[3][2]) < 10000)) {
			continue;
		}
		Mtx *mtx = gfxAllocateMatrix();
		if (!mtx) {
			break;
		}
		mtxF2L(&m, mtx);
		gdl = emitPtr(gdl, 0x01020040, mtx);

		const Col *cols = s->colours;
		if (xray) {
			Col *x = (Col *)gfxAllocateColours(3);
			if (!x) {
				break;
			}
			const f32 f = s->age60 > 99 ? 0 : fade;
			for (s32 k = 0; k < 3; k++) {
				x[k].r = (u8)effectTrunc(q * 255);
				x[k].g = (u8)effectTrunc((1 - q) * 255);
				x[k].b = 0;
				x[k].a = (u8)effectTrunc(s->colours[k].a * f * 0.5f);
			}
			cols = x;
		} else if (s->room != lastroom) {
			gdl = lightsSetForRoom(gdl, s->room);
			lastroom = s->room;
		}
		gdl = emitPtr(gdl, 0x0708000c, cols);
		gdl = emitPtr(gdl, 0x04200024, s->vertices);
		gdl = emit(gdl, 0xbf000000, 0xa14);
	}
	if (lastroom == 0) {
		gdl = lightsSetDefault(gdl);
	}
	gdl = emit(gdl, 0xb6000000, 0x60000);
	gdl = emitPtr(gdl, 0x01030040, camGetPerspectiveMtxL());
	return emitPtr(gdl, 0x01020040, camGetMtxL173c());
}

} // namespace

Gfx *shardsRenderWood(Gfx *gdl)
{
	if (!g_ShardsActive || !g_Shards) {
		return gdl;
	}
	gdl = emit(gdl, 0xb6000000, 0x3000);
	gdl = emit(gdl, 0xb7000000, 0x204);
	gdl = emit(gdl, 0xfcffffff, 0xfffe793c);
	gdl = emit(gdl, 0xba000c02, 0x2000);
	gdl = emit(gdl, 0xba001402, 0x100000);
	gdl = emit(gdl, 0xba001001, 0x10000);
	gdl = emitPtr(gdl, 0x01030040, camGetOrthogonalMtxL());
	return s_renderShards(gdl, true);
}

Gfx *shardsRenderGlass(Gfx *gdl)
{
	if (!g_ShardsActive || !g_Shards) {
		return gdl;
	}
	const player *p = g_Vars.currentplayer;
	const bool xray = p && p->visionmode == 1;
	texSelect(&gdl, xray || !g_TexShardConfigs ? nullptr : &g_TexShardConfigs[1], 2, 1, 2, 1, nullptr);
	gdl = emit(gdl, 0xbb001001, 0x0d800d80);
	gdl = emit(gdl, 0xba001402, 0x100000);
	gdl = emit(gdl, 0xba001001, 0x10000);
	gdl = emit(gdl, 0xb6000000, 0x3000);
	gdl = emit(gdl, 0xba000c02, 0x2000);
	if (!xray) {
		gdl = emit(gdl, 0xb7000000, 0x60000);
	}
	gdl = emitPtr(gdl, 0x01030040, camGetOrthogonalMtxL());
	return s_renderShards(gdl, false);
}

Gfx *shardsRender(Gfx *gdl)
{
	gdl = shardsRenderWood(gdl);
	return shardsRenderGlass(gdl);
}
