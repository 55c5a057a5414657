/*
 * Smoke clouds: short-lived props of type PROPTYPE_SMOKE.
 *
 * A cloud owns up to ten puffs that it emits one at a time from its source
 * (its own position, a source prop or pad effect, or the current player's
 * gun muzzle for types 15 to 18). Each puff rises, grows, turns, sways and
 * fades on its own; the cloud is freed by its tick once its age has passed
 * the type's spread speed and its last puff has faded. Stopping a cloud
 * sets its age to its type's duration: it emits no more and fades out.
 *
 * There are 20 slots per stage (none on the title, menu and credits
 * stages). Puffs are camera-facing quads drawn in the translucent pass,
 * pulled toward the camera so they do not cut into walls; near clouds use
 * a tenth-scale vertex space, far ones a fifth, so room-relative vertices
 * fit 16 bits.
 *
 * Random draws (puff values) keep their order: peers and replays replay
 * them.
 *
 * Index:
 *   [SECTION] types and slots
 *   [SECTION] creation and clearing
 *   [SECTION] tick
 *   [SECTION] drawing
 */
#include "game/smoke.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/bgrender.h"
#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/roomlight.h"
#include "game/tex.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"
#include "../weapons/textgbi.h"
#include "effects_local.h"

using textgbi::emit;
using textgbi::emitPtr;

// Clouds live in a fixed array of slots, each tied to one prop, and a slot is free exactly when
// its prop pointer is null. Creation claims a slot and links the prop, while the tick ages the
// puffs, emits new ones and lets the slot go. Within a cloud a puff of size 0 is free, and the
// emitter, the tick and the drawing all rely on that. Duplicate requests are turned down by asking
// whether an existing cloud can still emit. The scale matrices and the slots have to be set up
// before anything is drawn or created.
smoke *g_Smokes;
// Zero whenever there is no slot array, so loops bounded by it do nothing.
s32 g_MaxSmokes;

// [SECTION] types and slots

// clang-format off
smoketype g_SmokeTypes[SMOKETYPE_COUNT] = {
	{  1, 60,  99,   0, 0,      128, 128, 128, 0.3f, 120, 0.15f, 0.3f,  1},
	{220, 60,  45,  60, 0.02f,   80,  80,  96, 0.3f, 120, 0.15f, 0.3f,  1},
	{220, 60,  50,  20, 0.01f,  128, 128, 128, 0.3f, 120, 0.15f, 0.3f,  1},
	{280, 60, 120, 100, 0.01f,  192, 192, 192, 0.3f, 120, 0.15f, 0.3f,  1},
	{280, 60,  60,  80, 0.02f,   64,  64,  64, 0.3f, 120, 0.15f, 0.3f,  1},
	{340, 60,  50, 190, 0.015f,  64,  64,  64, 0.3f, 120, 0.15f, 0.3f,  1},
	{380, 60,  70, 300, 0.01f,   64,  64,  64, 0.3f, 120, 0.15f, 0.3f,  1},
	{ 60, 60,   8,  15, 0.03f,  255, 255, 255, 0.3f, 120, 0.15f, 0.3f,  1},
	{ 20,  1,   6,  30, 0.03f,  255, 255, 255, 2,     30, 0.15f, 0.3f,  1},
	{ 25,  1,   7,  16, 0.03f,  224, 224, 224, 3,     30, 0.15f, 0.3f,  1},
	{900, 60,  70, 900, 0.01f,   64,  64,  64, 0.3f, 180, 0.15f, 0.3f,  1},
	{ 20,  1,   6,  30, 0.03f,   24,  32,  64, 2,     30, 0.15f, 0.3f,  1},
	{ 50, 25,   7,   2, 0.03f,  255, 255, 191, 0.3f, 150, 0.15f, 0.3f,  1},
	{ 12, 15,   7,   5, 0.03f,  102,  64,  64, 1,     18, 0.15f, 0.3f,  1},
	{ 12, 15,   7,   5, 0.03f,  102, 102,   0, 1,     18, 0.15f, 0.3f,  1},
	{ 50,  5,   5,   3, 0.03f,  255, 255, 255, 0.3f, 150, 0,     0.45f, 0},
	{ 50,  5,   6,   3, 0.03f,  175, 255, 175, 0.3f, 150, 0.09f, 0.3f,  0},
	{ 50,  5,   3,   3, 0.03f,  255, 255, 255, 0.3f, 150, 0,     0.35f, 0},
	{ 50,  5,   3,   3, 0.03f,  175, 143, 111, 0.3f, 150, 0.1f,  0.3f,  0},
	{ 50,  1,   2,  16, 0.03f,  255, 255, 128, 3,     30, 0.15f, 0.3f,  1},
	{180, 10,   8,  18, 0.06f,  255, 255, 255, 0.3f,   0, 0.19f, 0.07f, 1},
	{220, 40,  45,  60, 0.02f,   32,  32,  32, 0.3f,  30, 1.5f,  1.8f,  6},
	{220,  5,   8,  60, 0.03f,  175, 143, 111, 0.3f,  30, 1.5f,  0.3f,  1},
};
// clang-format on

namespace {

/* Scale matrices of the near (0.1) and far (0.2) vertex spaces. */
Mtx s_SmokeNearScale;
Mtx s_SmokeFarScale;

// Limits the catch-up after a long frame: an update of 40 sixtieths ages a cloud by only 15 steps.
constexpr s32 kMaxSteps = 15;

// For these types a cloud's option field is the hand its puffs come from. For the others it tells
// whether the source is a prop (0) or a pad effect (1).
bool s_isMuzzle(s32 type)
{
	return type >= 15 && type <= 18;
}

/* Spared when other clouds are told to stop. */
bool s_isSpared(s32 type)
{
	return type == 7 || type == 8 || type == 9 || type == 11;
}

f32 s_unit(void)
{
	return rngRandom() * (1.0f / 4294967296.0f);
}

void s_stop(smoke *s)
{
	// Emission needs an age below the duration, so this ends it at once while the puffs already
	// out keep fading in smokeTick.
	s->age = g_SmokeTypes[s->type].duration;
}

bool s_hasFreePart(const smoke *s)
{
	for (const smokepart &p : s->parts) {
		if (p.size == 0) {
			return true;
		}
	}
	return false;
}

} // namespace

void smokesInit(void)
{
	guScale(&s_SmokeNearScale, 0.1f, 0.1f, 0.1f);
	guScale(&s_SmokeFarScale, 0.2f, 0.2f, 0.2f);
}

void smokeReset(void)
{
	const s32 stage = g_Vars.stagenum;
	g_MaxSmokes = (stage >= 90 && stage <= 92) ? 0 : SMOKE_MAX;
	// The old array came from the stage pool, so the pointer is dropped before anything else can
	// fail.
	g_Smokes = nullptr;
	if (g_MaxSmokes > 0) {
		g_Smokes = (smoke *)mempAlloc(sizeof(smoke) * (u32)g_MaxSmokes, MEMPOOL_STAGE);
		if (!g_Smokes) {
			g_MaxSmokes = 0;
			return;
		}
		// All zero is the empty state for both levels: no slot has a prop and every puff has size
		// 0.
		memset(g_Smokes, 0, sizeof(smoke) * (size_t)g_MaxSmokes);
	}
}

void smokeStop(void)
{
	if (!g_Smokes) {
		return;
	}
	for (s32 i = 0; i < g_MaxSmokes; i++) {
		smoke *s = &g_Smokes[i];
		if (s->prop) {
			propDelist(s->prop);
			propDisable(s->prop);
			propFree(s->prop);
			s->prop = nullptr;
		}
	}
}

// [SECTION] creation and clearing

smoke *smokeCreate(coord *pos, RoomNum *rooms, s16 type)
{
	// The type indexes g_SmokeTypes unchecked everywhere else, so a bad one has to be refused
	// here.
	if (type < 0 || type >= SMOKETYPE_COUNT) {
		sysLogPrintf(LOG_WARNING, "SMOKE: smoke type %d does not exist; no smoke made", type);
		return nullptr;
	}
	if (!g_Smokes || !pos) {
		return nullptr;
	}
	const s32 numplayers = playerGetCount();
	s32 num7 = 0;
	smoke *slot = nullptr;
	// The scan ends at the first free slot, so only clouds in front of it are counted or told to
	// stop.
	for (s32 i = 0; i < g_MaxSmokes; i++) {
		smoke *s = &g_Smokes[i];
		if (!s->prop) {
			slot = s;
			break;
		}
		if (numplayers >= 2) {
			if (!s_isSpared(s->type)) {
				s_stop(s);
			}
		} else if (s_isMuzzle(type) && s->type == 7) {
			// In a one-player game a new muzzle cloud stops the fourth type 7 cloud the scan
			// meets; the first three carry on.
			if (num7 == 3) {
				s_stop(s);
			}
			num7++;
		}
	}
	// Clouds stopped above still hold their slots until they have faded, so with all slots taken
	// this request is dropped.
	if (!slot) {
		return nullptr;
	}
	// Allocated only once a slot is known, so a full array costs no prop. If this fails the slot
	// is still free, as its prop is not yet set.
	prop *p = propAllocate();
	if (!p) {
		return nullptr;
	}
	p->type = PROPTYPE_SMOKE;
	p->smoke = slot;
	p->pos = *pos;
	s32 n = 0;
	// Takes at most seven rooms and leaves the eighth entry for the terminator. A null list gives
	// a prop in no room.
	for (; rooms && n < 7 && rooms[n] != -1; n++) {
		p->rooms[n] = rooms[n];
	}
	p->rooms[n] = -1;
	propActivateThisFrame(p);
	propEnable(p);

	slot->prop = p;
	slot->age = 0;
	slot->type = (u16)type;
	slot->source = nullptr;
	sysLogPrintf(LOG_VERBOSE, "SMOKE: cloud of type %d at (%.1f,%.1f,%.1f)", type, pos->x, pos->y, pos->z);
	return slot;
}

smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type)
{
	return smokeCreate(pos, rooms, type);
}

s32 smokeCreateForHand(coord *pos, RoomNum *rooms, s16 type, s32 hand)
{
	for (s32 i = 0; g_Smokes && i < g_MaxSmokes; i++) {
		const smoke *s = &g_Smokes[i];
		// A hand keeps one cloud for as long as it can emit and has a free puff. Once all its
		// puffs are in use, a second cloud may join it.
		if (s->prop && s_isMuzzle(s->type) && (s32)s->option == hand && s->age < g_SmokeTypes[s->type].duration
			&& s_hasFreePart(s)) {
			return 0;
		}
	}
	smoke *s = smokeCreate(pos, rooms, type);
	if (!s) {
		return 0;
	}
	// The value later indexes the player's hands, so it is cut down to 0 or 1.
	s->option = (u16)(hand & 1);
	return 1;
}

s32 smokeCreateWithSource(void *source, coord *pos, RoomNum *rooms, s16 type, s32 srcispadeffect)
{
	// Type 22 gets a new cloud on every request. For other types a source that already has an
	// emitting cloud with a free puff gets none, even if that cloud is of another type.
	if (type != 22) {
		for (s32 i = 0; g_Smokes && i < g_MaxSmokes; i++) {
			const smoke *s = &g_Smokes[i];
			if (s->prop && s->source == source && s->age < g_SmokeTypes[s->type].duration && s_hasFreePart(s)) {
				return 0;
			}
		}
	}
	smoke *s = smokeCreate(pos, rooms, type);
	if (!s) {
		return 0;
	}
	s->source = source;
	// Decides where puffs start: with 0 they follow the source prop as it moves, with 1 they start
	// at the cloud's own position.
	s->option = srcispadeffect ? 1 : 0;
	return 1;
}

s32 smokeCreateAtProp(prop *prop, s16 type)
{
	return smokeCreateWithSource(prop, &prop->pos, prop->rooms, type, 0);
}

s32 smokeCreateAtPadEffect(struct padeffectobj *effect, coord *pos, RoomNum *rooms, s16 type)
{
	return smokeCreateWithSource(effect, pos, rooms, type, 1);
}

void smokeClearForProp(prop *prop)
{
	for (s32 i = 0; g_Smokes && i < g_MaxSmokes; i++) {
		smoke *s = &g_Smokes[i];
		// The option test leaves out pad effects, whose source pointer is not a prop. Clearing the
		// source as well means s_emit can no longer read the prop's position.
		if (s->prop && s->sourceprop == prop && s->option == 0) {
			s_stop(s);
			s->source = nullptr;
		}
	}
}

void smokeClearSomeTypes(void)
{
	for (s32 i = 0; g_Smokes && i < g_MaxSmokes; i++) {
		smoke *s = &g_Smokes[i];
		if (s->prop && !s_isSpared(s->type)) {
			s_stop(s);
		}
	}
}

// [SECTION] tick

namespace {

void s_emit(smoke *s, const smoketype *t)
{
	smokepart *part = nullptr;
	for (smokepart &p : s->parts) {
		if (p.size == 0) {
			part = &p;
			break;
		}
	}
	// With every puff in use this emission is skipped, not put off.
	if (!part) {
		return;
	}
	// The result is 1 to 1.5 times the type's size. A type size of 0 becomes 0.33, because a puff
	// of size 0 would count as free.
	part->size = (1 + 0.5f * s_unit()) * (t->size == 0 ? 0.33f : (f32)t->size);
	part->alpha = (f32)(110 + rngRandom() % 70);
	part->count = 0;
	part->rot = 6.282185f * s_unit();
	// Centred on zero, so puffs turn either way by at most half of bgrotatespeed a step.
	part->deltarot = (0.5f - s_unit()) * t->bgrotatespeed;

	player *cur = g_Vars.currentplayer;
	// The muzzle is read anew for each puff, so the trail follows the gun. Without a current
	// player it falls through to the source or the cloud's position.
	if (s_isMuzzle(s->type) && cur) {
		part->pos = cur->hands[s->option].muzzlepos;
	} else if (s->source && s->option == 0) {
		part->pos = s->sourceprop->pos;
	} else {
		part->pos = s->prop->pos;
	}
	// Scatters the puffs up to 35 units in x, 20 in z and from 25 below to 15 above in y. They are
	// much fainter and up to twice as large.
	if (s->type == 20) {
		part->pos.x += 70 * s_unit() - 35;
		part->pos.y += 40 * s_unit() - 25;
		part->pos.z += 40 * s_unit() - 20;
		part->alpha *= 0.23f;
		part->size *= 1 + s_unit();
	}
	part->offset1 = 0.5f * s_unit();
	part->offset2 = 0.5f * s_unit();
	// Puffs born in the last numclouds steps start fainter: with numclouds at 60 and 15 steps
	// left, alpha is a quarter. The caller keeps the age below the duration, so a numclouds of 0
	// never reaches the division.
	if (s->age > t->duration - t->numclouds) {
		part->alpha *= (f32)(t->duration - s->age) / t->numclouds;
	}
}

} // namespace

s32 smokeTick(prop *prop)
{
	smoke *s = prop->smoke;
	if (!s || g_Vars.lvupdate240 == 0) {
		return TICKOP_NONE;
	}
	const smoketype *t = &g_SmokeTypes[s->type];
	const s32 steps = g_Vars.lvupdate60 < kMaxSteps ? g_Vars.lvupdate60 : kMaxSteps;
	for (s32 step = 0; step < steps; step++) {
		s->age++;
		// Puffs move before the emission below, so a new one is not aged on its first step, and a
		// place freed in this step can be used at once.
		for (smokepart &p : s->parts) {
			if (p.size == 0) {
				continue;
			}
			p.pos.y += t->unk1c;
			p.size += t->unk18;
			if (p.size < 0) {
				p.size = 0;
			}
			// Despite its name, fgrotatespeed is the alpha lost per step. A puff starting at 120
			// and losing 0.3 drops below 4, and so ends, after about 387 steps.
			p.alpha -= t->fgrotatespeed;
			p.count++;
			p.rot += p.deltarot;
			p.offset1 += 0.02f + 0.01f * s_unit();
			p.offset2 += 0.02f + 0.01f * s_unit();
			if (p.alpha < 4) {
				p.size = 0;
			}
		}
		// A spreadspeed of 8 emits at ages 1, 9, 17 and so on, so the first puff comes on the
		// first step. The test above zero guards the remainder.
		if (s->age < t->duration && t->spreadspeed > 0 && s->age % t->spreadspeed == 1) {
			s_emit(s, t);
		}
	}

	// Starts as a small box around the prop, so it is valid even with no puffs, and grows to hold
	// each live one.
	coord bbmin = {{{prop->pos.x - 1, prop->pos.y - 1, prop->pos.z - 1}}};
	coord bbmax = {{{prop->pos.x + 1, prop->pos.y + 1, prop->pos.z + 1}}};
	bool live = false;
	for (const smokepart &p : s->parts) {
		if (p.size > 0) {
			live = true;
			for (s32 c = 0; c < 3; c++) {
				bbmin.f[c] = fminf(bbmin.f[c], p.pos.f[c] - p.size);
				bbmax.f[c] = fmaxf(bbmax.f[c], p.pos.f[c] + p.size);
			}
		}
	}
	RoomNum rooms[8];
	memcpy(rooms, prop->rooms, sizeof(rooms));
	rooms[7] = -1;
	bgFindEnteredRooms(&bbmin, &bbmax, rooms, 7, 0);
	// An empty result keeps the old rooms, because a cloud without rooms would not be drawn.
	if (rooms[0] != -1) {
		memcpy(prop->rooms, rooms, sizeof(rooms));
	}

	// Waiting for the last puff also leaves every part at size 0 for the slot's next cloud, since
	// smokeCreate does not clear them. Clearing the prop frees the slot; the prop itself is left
	// to the caller through the return value.
	if (s->age > t->spreadspeed && !live) {
		s->prop = nullptr;
		return TICKOP_FREE;
	}
	return TICKOP_NONE;
}

s32 smokeTickPlayer(prop *prop)
{
	if (Mtxf *m = camGetWorldToScreenMtxf()) {
		const coord &p = prop->pos;
		const f32 d = m->m[0][2] * p.x + m->m[1][2] * p.y + m->m[2][2] * p.z + m->m[3][2];
		prop->z = d > -100 ? -d * 0.5f : -d - 100;
	}
	// Set without any view test; smokeRender later drops clouds that have no room on screen.
	prop->flags |= PROPFLAG_ONSCREEN | PROPFLAG_ONSCREENTHISFRAME;
	return TICKOP_NONE;
}

// [SECTION] drawing

namespace {

/* The room the cloud draws in: the first of its rooms that is resident and on screen, or -1. The port's
 * rooms hold no display lists of their own (the scene draws them), so residency stands for "graphics
 * loaded". */
s32 s_drawRoom(const prop *prop)
{
	for (s32 i = 0; i < 8 && prop->rooms[i] != -1; i++) {
		const s32 r = prop->rooms[i];
		if (g_Rooms && r >= 0 && r < g_Vars.roomcount && g_Rooms[r].loaded240 != 0
			&& (g_Rooms[r].flags & ROOMFLAG_ONSCREEN)) {
			return r;
		}
	}
	return -1;
}

bool s_fitsS16(f32 v)
{
	// The limit stays short of 32767 because only the first corner is tested, which leaves some
	// room for the others. NaN fails the test.
	return v >= -30000 && v <= 30000;
}

Gfx *smokeRenderPart(const smoke *s, const smokepart *part, Gfx *gdl, const coord *roompos, f32 factor)
{
	const smoketype *t = &g_SmokeTypes[s->type];
	player *p = g_Vars.currentplayer;
	Mtxf *cam = camGetProjectionMtxF();
	if (!p || !cam) {
		return gdl;
	}
	Vtx *v = gfxAllocateVertices(4);
	u32 *col = gfxAllocateColours(1);
	if (!v || !col) {
		return gdl;
	}

	// Fades in over the first fadespeed steps: alpha 120 with fadespeed 60 shows 30 at a count of
	// 15.
	f32 alpha = part->count > t->fadespeed ? part->alpha : (f32)effectTrunc(part->count * (part->alpha / t->fadespeed));
	// Only the drawn position sways, by up to 7 * unk20 units in x and z; the stored one is left
	// alone.
	coord c = {{{part->pos.x + sinf(part->offset1) * 7 * t->unk20, part->pos.y,
		part->pos.z + sinf(part->offset2) * 7 * t->unk20}}};
	const coord &eye = p->cam_pos;
	const f32 dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
	const f32 h = sqrtf(dx * dx + dy * dy + dz * dz);
	if (h > 30000) {
		return gdl;
	}
	// Beyond 200 units the puff moves 100 toward the eye, so 500 gives a factor of 0.8; nearer, it
	// moves halfway. The two agree at 200.
	const f32 m = h * 0.5f > 100 ? (h - 100) / h : h == 0 ? 0 : 0.5f;
	c = {{{eye.x + dx * m, eye.y + dy * m, eye.z + dz * m}}};

	// The size shrinks by the same factor as the distance, so the pull does not change how large
	// the puff looks.
	const f32 b = cosf(part->rot) * part->size * m;
	const f32 cc = sinf(part->rot) * part->size * m;
	const f32 *R = cam->m[0];
	const f32 *U = cam->m[1];
	// Each corner is a quarter turn from the one before, so size is the distance from centre to
	// corner and not half a side.
	const f32 corners[4][3] = {
		{c.x - R[0] * b - U[0] * cc, c.y - R[1] * b - U[1] * cc, c.z - R[2] * b - U[2] * cc},
		{c.x + R[0] * cc - U[0] * b, c.y + R[1] * cc - U[1] * b, c.z + R[2] * cc - U[2] * b},
		{c.x + R[0] * b + U[0] * cc, c.y + R[1] * b + U[1] * cc, c.z + R[2] * b + U[2] * cc},
		{c.x - R[0] * cc + U[0] * b, c.y - R[1] * cc + U[1] * b, c.z - R[2] * cc + U[2] * b},
	};
	const s16 st[4][2] = {{1760, 0}, {0, 0}, {0, 1760}, {1760, 1760}};
	for (s32 i = 0; i < 4; i++) {
		f32 w[3];
		for (s32 k = 0; k < 3; k++) {
			// roompos comes already multiplied by factor. With a factor of 10, a corner at 512.3
			// in a room at 500 becomes 5123 - 5000 = 123, which keeps tenths of a unit in whole
			// numbers.
			w[k] = corners[i][k] * factor - roompos->f[k];
		}
		if (i == 0 && !(s_fitsS16(w[0]) && s_fitsS16(w[1]) && s_fitsS16(w[2]))) {
			return gdl;
		}
		v[i].x = effectVtxCoord(w[0]);
		v[i].y = effectVtxCoord(w[1]);
		v[i].z = effectVtxCoord(w[2]);
		v[i].flags = 0;
		v[i].colour = 0;
		v[i].s = st[i][0];
		v[i].t = st[i][1];
	}

	u8 rgb[3];
	// In this mode colour shows the distance from eraserpos, green when near and red at the range,
	// with nothing drawn beyond. Alpha is halved and fades out over the last 150 units: a range of
	// 500 and a distance of 425 leave a quarter.
	if (p->visionmode == 1) {
		const f32 ex = c.x - p->eraserpos.x, ey = c.y - p->eraserpos.y, ez = c.z - p->eraserpos.z;
		const f32 d = sqrtf(ex * ex + ey * ey + ez * ez);
		const f32 range = p->eraserpropdist;
		if (d > range) {
			return gdl;
		}
		f32 f = range > 0 ? d / range : 1;
		f = f > 1 ? 1 : f;
		rgb[0] = (u8)effectTrunc(255 * f);
		rgb[1] = (u8)effectTrunc(255 * (1 - f));
		rgb[2] = 0;
		alpha *= d > range - 150 ? (1 - (d - (range - 150)) / 150) * 0.5f : 0.5f;
	} else if (s->type == 19) {
		rgb[0] = t->r;
		rgb[1] = t->g;
		rgb[2] = t->b;
	} else {
		const s32 room = s->prop->rooms[0];
		f32 bright = room >= 0 ? (roomGetFinalBrightnessForPlayer(room) & 0xff) * (1.0f / 255) : 0;
		bright = bright > 1 ? 1 : bright;
		rgb[0] = (u8)effectTrunc(t->r * bright);
		rgb[1] = (u8)effectTrunc(t->g * bright);
		rgb[2] = (u8)effectTrunc(t->b * bright);
	}
	// Alpha is clamped before the cast, which could not hold values outside a byte. Copying single
	// bytes keeps the order red, green, blue, alpha in memory on any host.
	const u8 bytes[4] = {rgb[0], rgb[1], rgb[2], (u8)effectTrunc(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha)};
	memcpy(col, bytes, 4);

	gdl = emitPtr(gdl, 0x07000004, col);
	gdl = emitPtr(gdl, 0x04300030, v);
	return emit(gdl, 0xb1000032, 0x2010);
}

} // namespace

Gfx *smokeRender(prop *prop, Gfx *gdl, s32 xlupass)
{
	smoke *s = prop->smoke;
	if (!xlupass || !s) {
		return gdl;
	}
	const s32 room = s_drawRoom(prop);
	if (room < 0) {
		return gdl;
	}
	const coord roompos = g_BgRooms ? g_BgRooms[room].pos : coord{{{0, 0, 0}}};
	bool far = false;
	// One matrix serves the whole cloud, so the first puff decides for all. Up to 2000 units from
	// the room at factor 10 gives 20000, inside the limit of s_fitsS16; if that puff is free, the
	// near scale is used.
	if (s->parts[0].size > 0) {
		for (s32 k = 0; k < 3; k++) {
			far = far || fabsf(s->parts[0].pos.f[k] - roompos.f[k]) > 2000;
		}
	}
	// Must match the matrix chosen below: 10 * 0.1 and 5 * 0.2 both come back to world size.
	const f32 factor = far ? 5 : 10;
	const coord scaledroom = {{{roompos.x * factor, roompos.y * factor, roompos.z * factor}}};

	gdl = bgScissorToViewport(gdl);
	gdl = emit(gdl, 0xb6000000, 0x13000);
	gdl = emitPtr(gdl, 0x01030040, camGetOrthogonalMtxL());
	gdl = roomApplyMtx(gdl, room);
	gdl = emitPtr(gdl, 0x01000040, far ? &s_SmokeFarScale : &s_SmokeNearScale);
	gdl = emitPtr(gdl, 0x06000000, g_TexGdl1);
	gdl = emit(gdl, 0xba000602, 0x80);
	for (smokepart &part : s->parts) {
		if (part.size > 0) {
			gdl = smokeRenderPart(s, &part, gdl, &scaledroom, factor);
		} else {
			part.size = 0;
		}
	}
	gdl = emit(gdl, 0xba000602, 0x40);
	// Puts the perspective matrix back in place of the orthogonal one loaded above, so later
	// drawing does not inherit it.
	return emitPtr(gdl, 0x01030040, camGetPerspectiveMtxL());
}
