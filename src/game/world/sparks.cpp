/*
 * Sparks: short bursts of glowing streaks from impacts, blood, paint,
 * splashes, broken lights and pad effects.
 *
 * A burst is a spark group: a world position, a type and a run of
 * particles in one shared ring of 100. Groups (10) are used in turn, so the
 * 11th burst takes over the oldest group even while it lives (type 15
 * alone waits for a free group). A burst overwriting ring slots takes them
 * from whatever group started there, which shortens that group. Each stage
 * tick moves the particles (deceleration, then weight on the vertical);
 * the render draws each visible group as one textured triangle per live
 * particle, streaked along its velocity. Everything is skipped while
 * nothing is alive.
 *
 * The rows of the built-in types are shared: blood and paintball bursts
 * recolour them, and the colours stay for later bursts.
 *
 * Random draws (velocities, lifetimes, paint colours) keep their order:
 * peers and replays replay them.
 *
 * Index:
 *   [SECTION] types
 *   [SECTION] bursts
 *   [SECTION] tick
 *   [SECTION] drawing
 */
#include "game/sparks.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/tex.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"
#include "../weapons/textgbi.h"
#include "effects_local.h"

using textgbi::emit;
using textgbi::emitPtr;

spark g_Sparks[SPARKS_MAX];
sparkgroup g_SparkGroups[SPARKGROUPS_MAX];
s32 g_NextSparkIndex;
s32 g_NextSparkGroupIndex;
s32 g_SparksAreActive;

// [SECTION] types

// clang-format off
sparktype g_SparkTypes[SPARKTYPE_NUM_BUILTIN] = {
	{100,  28,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{100,  28,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0x80ffffff, 0xffffffff, 0.02f},
	{ 40,  -1,   30,  30,  0, 0, 2.0f,  35,  35,  5, 0x1, 0x301010ff, 0x401010ff, 0.02f},
	{ 40,  -1,  300, 200,  0, 0, 0.15f,  5,   5,  4, 0x1, 0xffffff40, 0x560011a0, 0.02f},
	{ 10,   1, 1200, 400,  0, 0, 0.15f,  5,   5,  5, 0x1, 0xa0a0e000, 0xffffffff, 0.02f},
	{ 40,  10,   10,  10,  0, 0, 3.0f, 180,  90,  5, 0x1, 0x00ff6aff, 0xffffffff, 0.02f},
	{ 15,  10,   20,  20,  0, 0, 0.65f, 180, 90,  5, 0x1, 0xa0a0e0ff, 0xffffffff, 0.02f},
	{  1,   1,  120,   2,  0, 0, 0.0f,  60,  60,  5, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{  1,   1,  300,  50,  0, 0, 0.0f,   5,   5,  5, 0x1, 0xffff8000, 0xffffffff, 0.02f},
	{  1,   1,  400, 100,  0, 0, 0.0f,  10,  10,  5, 0x1, 0xffff8000, 0xffffffff, 0.02f},
	{ 75, 100,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{ 75, 100,   20,   5,  0, 0, 1.5f,  60,  60, 20, 0x1, 0xa0a0e0ff, 0xffffffff, 0.02f},
	{ 20,  10,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{ 20,  10,   20,   5,  0, 0, 1.5f,  60,  60, 20, 0x1, 0xa0a0e0ff, 0xffffffff, 0.02f},
	{  1,   0,   80,   1, 30, 5, 0.0f, 120,  90, 15, 0x0, 0x0808f000, 0xffffffff, 0.02f},
	{ 70,   0,  150,  15,  0, 0, 6.0f,  40,  10,  3, 0x0, 0x11112880, 0xaaaaaa40, 0.02f},
	{ 50,  28,  100,   1,  0, 0, 1.0f,  60,  30, 10, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{300, 100,  100,   2,  0, 0, 0.3f,  30,   1, 40, 0x2, 0xffff80ff, 0xffffffff, 0.1f},
	{170,  80,   60,   5,  0, 0, 0.4f,  30,   5, 10, 0x3, 0xa0a0e0ff, 0xffffffff, 0.1f},
	{120,  40,   30,   7,  0, 0, 0.2f,  60,   5, 15, 0x3, 0xffff80ff, 0xffffffff, 0.1f},
	{ 80,  10,   10,   9,  0, 0, 0.1f,  30,   5, 20, 0x3, 0xa0a0e0ff, 0xffffffff, 0.1f},
	{100,   1,  100,  50,  0, 0, 2.0f,  30,  20, 15, 0x1, 0xffff80ff, 0xffffffff, 0.02f},
	{100,  28,  100,   1,  0, 0, 2.0f, 120, 120, 30, 0x1, 0xff8080ff, 0xffff80ff, 0.02f},
	{100,  28,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0x4fff4fff, 0xffffffff, 0.02f},
	{100,  28,  100,   1,  0, 0, 2.0f,  60,  60, 15, 0x1, 0xffff7f7f, 0xffffffff, 0.02f},
	{ 40,  -1,   30,  10,  0, 0, 2.0f,  50,  35, 10, 0x1, 0x301010ff, 0x401010ff, 0.02f},
	{ 70,   0,  150,  15,  0, 0, 6.0f,  40,  10,  3, 0x0, 0x1111a880, 0xaaaaff40, 0.02f},
};
// clang-format on

namespace {

constexpr s32 kTypeBloodSpray = 2;
constexpr s32 kTypeBloodMist = 3;
constexpr s32 kTypeNeverTakesOver = 15;
constexpr s32 kTypePaint = 25;
/* Stage 0x1c keeps its lights through the bright bursts. */
constexpr s32 kStageNoFlash = 0x1c;
constexpr f32 kFarSkip = 20000;

/* One of 0xff or 0 by a random bit, for red, green and blue in that order; never black. */
u32 s_paintColour(void)
{
	u32 r = (rngRandom() & 1) ? 0xff : 0;
	u32 g = (rngRandom() & 1) ? 0xff : 0;
	u32 b = (rngRandom() & 1) ? 0xff : 0;
	if (!r && !g && !b) {
		switch (rngRandom() % 3) {
		case 0: b = 0xff; break;
		case 1: g = 0xff; break;
		default: r = 0xff; break;
		}
	}
	return r << 24 | g << 16 | b << 8 | 0xff;
}

void s_recolour(prop *prop, s32 typenum)
{
	if ((typenum == kTypeBloodSpray || typenum == kTypeBloodMist) && prop && prop->type == PROPTYPE_CHR && prop->chr) {
		u32 cols[3];
		chrGetBloodColour(prop->chr->bodynum, nullptr, cols);
		if (typenum == kTypeBloodSpray) {
			g_SparkTypes[typenum].unk1c = cols[0];
			g_SparkTypes[typenum].unk20 = cols[1];
		} else {
			g_SparkTypes[typenum].unk20 = cols[2];
		}
	} else if (typenum == kTypePaint) {
		g_SparkTypes[typenum].unk1c = s_paintColour();
		g_SparkTypes[typenum].unk20 = s_paintColour();
	}
}

/* The velocity every particle of the burst shares. */
coord s_baseVelocity(const sparktype *st, const coord *dir, coord *normal)
{
	coord v = {{{0, 0, 0}}};
	if (dir && normal) {
		const f32 nlen = sqrtf(normal->x * normal->x + normal->y * normal->y + normal->z * normal->z);
		if (nlen > 0) {
			normal->x /= nlen;
			normal->y /= nlen;
			normal->z /= nlen;
		}
		const f32 dot = dir->x * normal->x + dir->y * normal->y + dir->z * normal->z;
		const coord r = {{{dir->x - 2 * dot * normal->x, dir->y - 2 * dot * normal->y, dir->z - 2 * dot * normal->z}}};
		f32 rlen = sqrtf(r.x * r.x + r.y * r.y + r.z * r.z);
		if (rlen == 0) {
			rlen = 1;
		}
		const f32 scale = st->unk02 / rlen;
		v = {{{r.x * scale, r.y * scale, r.z * scale}}};
	} else if (dir && st->unk02 >= -1 && st->unk02 <= 1) {
		const f32 scale = 10.0f * st->unk02;
		v = {{{dir->x * scale, dir->y * scale, dir->z * scale}}};
	}
	return v;
}

/* The ring slot about to be overwritten leaves the group that starts there. */
void s_takeSlot(const sparkgroup *owner, s32 slot)
{
	for (sparkgroup &g : g_SparkGroups) {
		if (&g != owner && g.numsparks > 0 && g.startindex == slot) {
			g.startindex = (g.startindex + 1) % SPARKS_MAX;
			g.numsparks--;
			if (g.numsparks == 0) {
				g.age = 0;
			}
		}
	}
}

} // namespace

// [SECTION] bursts

void sparksReset(void)
{
	g_NextSparkIndex = 0;
	for (sparkgroup &g : g_SparkGroups) {
		g.age = 0;
	}
	g_NextSparkGroupIndex = 0;
	g_SparksAreActive = 0;
}

void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	sparkgroup *group = &g_SparkGroups[g_NextSparkGroupIndex];
	if (typenum == kTypeNeverTakesOver && group->age != 0) {
		group = nullptr;
		for (sparkgroup &g : g_SparkGroups) {
			if (g.age == 0) {
				group = &g;
				break;
			}
		}
		if (!group) {
			return;
		}
	}
	g_NextSparkGroupIndex = (g_NextSparkGroupIndex + 1) % SPARKGROUPS_MAX;

	s_recolour(prop, typenum);
	const sparktype *st = sparkTypeFor(typenum);
	const coord v = s_baseVelocity(st, dir, normal);

	group->type = typenum;
	group->age = 1;
	group->startindex = g_NextSparkIndex;
	group->numsparks = st->numsparks > SPARKS_MAX ? SPARKS_MAX : st->numsparks;
	group->pos = pos ? *pos : coord{{{0, 0, 0}}};
	group->room = room;
	group->prop = prop;
	sysLogPrintf(LOG_VERBOSE, "SPARKS: burst of type %d (%d sparks) in room %d at (%.1f,%.1f,%.1f)", typenum,
		group->numsparks, room, group->pos.x, group->pos.y, group->pos.z);

	const s32 spread = st->unk00;
	for (s32 i = 0; i < group->numsparks; i++) {
		s_takeSlot(group, g_NextSparkIndex);
		spark *s = &g_Sparks[g_NextSparkIndex];
		g_NextSparkIndex = (g_NextSparkIndex + 1) % SPARKS_MAX;

		s->pos = {{{0, 0, 0}}};
		for (s32 c = 0; c < 3; c++) {
			s->speed.f[c] = (f32)((s32)(rngRandom() % (u32)(2 * spread + 1)) - spread);
		}
		if (s->speed.y == 0) {
			s->speed.y = -0.0001f;
		}
		const f32 len = sqrtf(s->speed.x * s->speed.x + s->speed.y * s->speed.y + s->speed.z * s->speed.z);
		f32 biggest = fabsf(s->speed.x);
		biggest = fabsf(s->speed.y) > biggest ? fabsf(s->speed.y) : biggest;
		biggest = fabsf(s->speed.z) > biggest ? fabsf(s->speed.z) : biggest;
		if (len > 0) {
			for (s32 c = 0; c < 3; c++) {
				s->speed.f[c] = s->speed.f[c] * biggest / len;
			}
		}
		s->speed.y += spread / 2;
		s->speed.x += v.x;
		s->speed.y += v.y;
		s->speed.z += v.z;
		if (s->speed.y == 0) {
			s->speed.y = -0.0001f;
		}
		s->ttl = (st->unk18 & 1) ? (s32)(rngRandom() % st->maxage) : st->maxage;
	}

	const bool flashstage = g_Vars.stagenum != kStageNoFlash;
	if (room >= 0 && room < g_Vars.roomcount) {
		if (typenum == 0) {
			roomFlashLighting(room, 24, 32);
		} else if (typenum == 9 && flashstage) {
			roomFlashLighting(room, 32, 128);
		} else if (typenum == 10 && flashstage) {
			roomFlashLighting(room, 64, 128);
		} else if (typenum == 11 && flashstage) {
			roomFlashLighting(room, 200, 255);
		}
	}

	g_SparksAreActive = 1;
}

// [SECTION] tick

void sparksTick(void)
{
	if (!g_SparksAreActive) {
		return;
	}
	g_SparksAreActive = 0;
	for (sparkgroup &g : g_SparkGroups) {
		const sparktype *st = sparkTypeFor(g.type);
		if (g.age >= st->maxage) {
			g.age = 0;
		}
		if (g.age <= 0) {
			continue;
		}
		g_SparksAreActive = 1;
		for (s32 step = 0; step < g_Vars.lvupdate60; step++) {
			g.age++;
			for (s32 i = 0; i < g.numsparks; i++) {
				spark *s = &g_Sparks[(g.startindex + i) % SPARKS_MAX];
				if (s->ttl <= 0) {
					continue;
				}
				s->speed.x -= s->speed.x * st->decel;
				s->speed.z -= s->speed.z * st->decel;
				s->speed.y -= s->speed.y * st->decel;
				s->speed.y -= st->weight;
				if (s->speed.y == 0) {
					s->speed.y = -0.0001f;
				}
				s->pos.x += s->speed.x;
				s->pos.y += s->speed.y;
				s->pos.z += s->speed.z;
				s->ttl--;
			}
		}
	}
}

// [SECTION] drawing

namespace {

void s_setVtx(Vtx *v, f32 x, f32 y, f32 z, u8 colour, s16 s, s16 t)
{
	v->x = effectVtxCoord(x);
	v->y = effectVtxCoord(y);
	v->z = effectVtxCoord(z);
	v->flags = 0;
	v->colour = colour;
	v->s = s;
	v->t = t;
}

/* The eyespy record is not built yet: nobody looks through one. */
bool s_eyespyActive(const player *p)
{
	STANDIN();
	(void)p;
	return false;
}

/* X-ray vision keeps the true colours only while night vision or infra-red is in use. */
bool s_xrayKeepsColours(const player *p)
{
	const u32 devices = p->devicesactive & ~p->devicesinhibit;
	return !p->isdead && !g_Vars.in_cutscene && !s_eyespyActive(p) && (devices & (0x1 | 0x8));
}

f32 s_dist(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return sqrtf(dx * dx + dy * dy + dz * dz);
}

bool s_groupVisible(const sparkgroup &g)
{
	if (g.prop) {
		return (g.prop->flags & PROPFLAG_ONSCREEN) != 0;
	}
	return g_Rooms && g.room >= 0 && g.room < g_Vars.roomcount && (g_Rooms[g.room].flags & ROOMFLAG_ONSCREEN);
}

} // namespace

Gfx *sparksRender(Gfx *gdl)
{
	player *p = g_Vars.currentplayer;
	if (!g_SparksAreActive || !p) {
		return gdl;
	}
	Mtxf *worldtocam = camGetWorldToScreenMtxf();
	if (!worldtocam) {
		return gdl;
	}

	const coord &look = p->cam_look;
	s32 axis;
	if (fabsf(look.y) > fabsf(look.x) && fabsf(look.z) <= fabsf(look.y)) {
		axis = 1;
	} else if (fabsf(look.y) <= fabsf(look.x) && fabsf(look.z) <= fabsf(look.x)) {
		axis = 0;
	} else {
		axis = 2;
	}

	texSelect(&gdl, g_TexSparkConfigs, 4, 0, 2, 1, nullptr);
	gdl = emit(gdl, 0xba001402, 0);
	gdl = emit(gdl, 0xba000602, 0xc0);
	gdl = emit(gdl, 0xb900031d, 0x5049d8);
	gdl = emit(gdl, 0xb9000002, 0);
	gdl = emit(gdl, 0xba001001, 0);
	gdl = emit(gdl, 0xba000903, 0xc00);
	gdl = emit(gdl, 0xfcff99ff, 0xff327f3f);

	const bool xray = p->visionmode == 1;
	for (const sparkgroup &g : g_SparkGroups) {
		if (g.age <= 0 || !s_groupVisible(g)) {
			continue;
		}
		f32 fade = 1, t = 0;
		if (xray) {
			const f32 r = p->eraserpropdist;
			const f32 d = s_dist(g.pos, p->eraserpos);
			if (d > r) {
				continue;
			}
			if (d > r - 150) {
				fade = 1 - (d - (r - 150)) / 150;
			}
			t = r > 0 ? d / r : 1;
			t = t > 1 ? 1 : t;
		}
		const f32 camdist = s_dist(g.pos, p->cam_pos);
		if (camdist > kFarSkip) {
			continue;
		}

		const sparktype *st = sparkTypeFor(g.type);
		u32 c0 = st->unk1c, c1 = st->unk20;
		if (xray && !s_xrayKeepsColours(p)) {
			c0 = c1 = (u32)(effectTrunc(t * 255) & 0xff) << 24 | (u32)(effectTrunc((1 - t) * 255) & 0xff) << 16 | 0x3f << 8
				| (u32)(effectTrunc((st->unk1c & 0xff) * fade) & 0xff);
		}
		if (st->unk12 < st->maxage && g.age > st->unk12) {
			const f32 k = (f32)(st->maxage - g.age) / (f32)(st->maxage - st->unk12);
			const f32 k0 = k < 0 ? 0 : k;
			c0 = (c0 & ~0xffu) | (u32)(effectTrunc((c0 & 0xff) * k0) & 0xff);
			c1 = (c1 & ~0xffu) | (u32)(effectTrunc((c1 & 0xff) * k0) & 0xff);
		}

		u32 *cols = gfxAllocateColours(2);
		Mtx *mtx = gfxAllocateMatrix();
		if (!cols || !mtx) {
			break;
		}
		cols[0] = gfxColourEntry(c0);
		cols[1] = gfxColourEntry(c1);
		gdl = emitPtr(gdl, 0x07040008, cols);

		Mtxf local;
		mtx4LoadIdentity(&local);
		// Particle positions are in twentieths of a unit. The scale is the axes' alone: a w of 0.05 as well
		// would divide the group's position by it after projection, drawing the sparks at 20 times their
		// distance, behind the walls.
		local.m[0][0] = local.m[1][1] = local.m[2][2] = 0.05f;
		local.m[3][0] = g.pos.x;
		local.m[3][1] = g.pos.y;
		local.m[3][2] = g.pos.z;
		Mtxf tocam;
		mtx4MultMtx4(worldtocam, &local, &tocam);
		mtxF2L(&tocam, mtx);
		gdl = emitPtr(gdl, 0x01020040, mtx);

		const f32 extra = (p->fovy / 60.0f) * (camdist * 0.2f) * 0.5f;
		const f32 len = st->unk04 + st->unk08 * g.age + extra;
		const s32 width = effectTrunc(st->unk06 + st->unk0a * g.age + effectTrunc(extra));

		for (s32 i = 0; i < g.numsparks; i++) {
			const spark *s = &g_Sparks[(g.startindex + i) % SPARKS_MAX];
			if (s->ttl <= 0) {
				continue;
			}
			Vtx *v = gfxAllocateVertices(3);
			if (!v) {
				return gdl;
			}
			const coord &sp = s->speed;
			const f32 vlen = sqrtf(sp.x * sp.x + sp.y * sp.y + sp.z * sp.z);
			const f32 k = vlen > 0 ? len / vlen : 0;
			const coord tip = {{{s->pos.x + sp.x * k, s->pos.y + sp.y * k, s->pos.z + sp.z * k}}};
			coord a = tip, b = tip;
			s32 across;
			if (axis == 1) {
				across = fabsf(sp.x) > fabsf(sp.z) ? 2 : 0;
			} else if (axis == 2) {
				across = fabsf(sp.x) > fabsf(sp.y) ? 1 : 0;
			} else {
				across = fabsf(sp.z) > fabsf(sp.y) ? 1 : 2;
			}
			a.f[across] -= width;
			b.f[across] += width;
			s_setVtx(&v[0], s->pos.x, s->pos.y, s->pos.z, 4, 128, -256);
			s_setVtx(&v[1], a.x, a.y, a.z, 0, -32, 496);
			s_setVtx(&v[2], b.x, b.y, b.z, 0, 288, 496);
			gdl = emitPtr(gdl, 0x04200024, v);
			gdl = emit(gdl, 0xbf000000, 0xa14);
		}
	}
	return gdl;
}
