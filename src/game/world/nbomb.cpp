/*
 * Nerve-bomb storms and the gassed area.
 *
 * A storm is a sphere of gas in one of six slots: it grows for 80 60ths,
 * pulses, hurts every character inside and dims the rooms it touches until
 * age 350, fades from 310 to 350 and frees its slot after 370. Its age
 * follows the stage clock (lvframe240), so a pause does not stretch it. The
 * storms share one hum whose volume follows the youngest storm; each storm
 * also has two start sounds.
 *
 * Drawing: the dome (an octahedron subdivided towards a sphere, coarser in
 * split-screen) is written once per frame into display-list memory and
 * called by every running storm with its own matrix. While the camera is
 * inside a storm the screen is tinted; on stage 25 the gassed rooms tint it
 * by the state of three doors.
 *
 * Index:
 *   [SECTION] slots and creation
 *   [SECTION] tick and damage
 *   [SECTION] dome
 *   [SECTION] storms and screen tint
 *   [SECTION] gas
 */
#include "game/nbomb.h"

#include <math.h>
#include <string.h>

#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/door.h"
#include "game/gfx.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/roomlight.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/mtx.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/trig.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "system.h"
#include "../weapons/textgbi.h"

using textgbi::emit;
using textgbi::emitPtr;

extern "C" struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
		s32 fxbus, s32 fxmix);
extern "C" void chrDamageByMisc(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *prop);
extern "C" void chrUncloak(struct chrdata *chr, s32 value);

// A slot is free when its age is -1 and both of its sound handles are null. An age of 0 or more
// means the storm is running.
nbomb g_Nbombs[NBOMB_MAX];
s32 g_NbombsActive;
struct sndstate *g_NbombAudioHandle;
// Radius in model units at which the dome's vertices are written. nbombRender divides by the same
// 2000 when it scales the dome to a storm, so the two have to agree.
f32 var80061644 = 2000;
s16 var8009cb00;
s32 var8009cb04;

namespace {

constexpr s16 SFX_LAUNCH_ROCKET = 1;
// 33036 does not fit in an s16. The cast wraps it to -32500, which keeps the same 16 bits.
constexpr s16 SFX_SHIP_HUM = (s16)33036;
constexpr s16 AUDIOEVENT_VOLUME = 8;
constexpr s16 AUDIOEVENT_PITCH = 16;
constexpr u32 CHRCFLAG_NBOMBDAMAGED = 0x200000;
constexpr s32 STAGE_GASSED = 25;

void s_postPitch(struct sndstate *state, f32 pitch)
{
	// The event carries an s32, so the float's bits are copied unchanged. A plain conversion would
	// turn a pitch of 0.4 into 0.
	s32 bits;
	memcpy(&bits, &pitch, sizeof(bits));
	audioPostEvent(state, AUDIOEVENT_PITCH, bits);
}

/* Truncating remainder that keeps the dividend's sign. */
s32 s_mod2048(s32 v)
{
	return v % 2048;
}

} // namespace

// [SECTION] slots and creation

void func0f0099a4(void)
{
	// Only forgets the sound handles and does not stop what they refer to. Age -1 marks each slot
	// as free for nbombCreateStorm.
	g_NbombsActive = 0;
	g_NbombAudioHandle = nullptr;
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		g_Nbombs[i].age240 = -1;
		g_Nbombs[i].audiohandle20 = nullptr;
		g_Nbombs[i].audiohandle24 = nullptr;
	}
}

// Restarts the age at the current stage clock. nbombTick derives the age from spawnframe240 rather
// than counting it up, so a reused slot would jump straight to its old age without this.
void nbombReset(nbomb *nbomb)
{
	nbomb->age240 = 0;
	nbomb->spawnframe240 = g_Vars.lvframe240;
}

void nbombCreateStorm(coord *pos, prop *ownerprop)
{
	g_NbombsActive = 1;
	s32 slot = -1;
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		const nbomb &n = g_Nbombs[i];
		// An expired storm whose start sounds still hold a handle is passed over here, so a new
		// storm does not take over handles that are in use.
		if (n.age240 == -1 && !n.audiohandle20 && !n.audiohandle24) {
			slot = i;
			break;
		}
	}
	if (slot < 0) {
		slot = 0;
		// With no free slot the oldest storm is replaced. If the slots have all expired but still
		// hold handles, no age exceeds -1 and slot 0 is taken.
		s32 oldest = -1;
		for (s32 i = 0; i < NBOMB_MAX; i++) {
			if (g_Nbombs[i].age240 > oldest) {
				oldest = g_Nbombs[i].age240;
				slot = i;
			}
		}
	}
	nbomb *n = &g_Nbombs[slot];
	nbombReset(n);
	sysLogPrintf(LOG_VERBOSE, "NBOMB: storm in slot %d at (%.1f,%.1f,%.1f) frame60=%d", slot, pos->x, pos->y, pos->z,
		g_Vars.lvframe60);
	n->pos = *pos;
	n->age240 = 0;
	n->radius = 0;
	n->unk14 = 0;
	n->ownerprop = ownerprop;
	struct sndstate **handles[2] = {&n->audiohandle20, &n->audiohandle24};
	for (struct sndstate **h : handles) {
		// A slot taken from another storm may still hold a handle. That sound is kept, and only an
		// empty handle gets a new one.
		if (!*h) {
			sndStart(0, SFX_LAUNCH_ROCKET, h, -1, -1, -1.0f, -1, -1);
			if (*h) {
				s_postPitch(*h, 0.4f);
			}
		}
	}
}

// [SECTION] tick and damage

s32 nbombCalculateAlpha(nbomb *nbomb)
{
	if (nbomb->age240 <= 310) {
		return 127;
	}
	if (nbomb->age240 >= 350) {
		return 0;
	}
	// Linear fade in integers, where 44450 is 127 * 350. Age 310 gives 5080 / 40 = 127, age 330
	// gives 2540 / 40 = 63 and age 350 would give 0, so it meets both cases above without a step.
	return (44450 - 127 * nbomb->age240) / 40;
}

// Finds the rooms whose boxes overlap the storm, darkens them, then hurts the characters in those
// rooms whose position lies within the radius. Needs the radius already updated for this tick, and
// does nothing when no stage time has passed.
void nbombInflictDamage(nbomb *nbomb)
{
	if (g_Vars.lvupdate240 <= 0 || nbomb->age240 > 350 || !g_Rooms) {
		return;
	}
	RoomNum rooms[NBOMB_MAXROOMS + 1];
	s32 numrooms = 0;
	const f32 r = nbomb->radius;
	// Room 0 is skipped. The search stops at NBOMB_MAXROOMS so that the last array entry stays
	// free for the -1 that ends the list.
	for (s32 room = 1; room < g_Vars.roomcount && numrooms < NBOMB_MAXROOMS; room++) {
		const struct room &rm = g_Rooms[room];
		// Compares the room's box with the cube around the sphere, so a room near a corner of that
		// cube can be dimmed although the gas does not reach it. Characters get the exact distance
		// test further down.
		if (rm.bbmin[0] <= nbomb->pos.x + r && rm.bbmax[0] >= nbomb->pos.x - r && rm.bbmin[1] <= nbomb->pos.y + r
				&& rm.bbmax[1] >= nbomb->pos.y - r && rm.bbmin[2] <= nbomb->pos.z + r
				&& rm.bbmax[2] >= nbomb->pos.z - r) {
			rooms[numrooms++] = (RoomNum)room;
			roomFlashLighting(room, -38, -180);
		}
	}
	rooms[numrooms] = -1;
	if (numrooms == 0 || !g_Vars.props) {
		return;
	}
	s16 propnums[NBOMB_MAXPROPS + 1];
	// Ends the list in advance, so the loop below stops at once if no prop is written to it.
	propnums[0] = -1;
	roomGetProps(rooms, propnums, NBOMB_MAXPROPS);
	for (s32 i = 0; i < NBOMB_MAXPROPS && propnums[i] != -1; i++) {
		if (propnums[i] < 0 || propnums[i] >= g_Vars.maxprops) {
			continue;
		}
		prop *p = &g_Vars.props[propnums[i]];
		if (p->timetoregen != 0 || (p->type != PROPTYPE_CHR && p->type != PROPTYPE_PLAYER) || !p->chr) {
			continue;
		}
		const f32 dx = p->pos.x - nbomb->pos.x, dy = p->pos.y - nbomb->pos.y, dz = p->pos.z - nbomb->pos.z;
		if (dx * dx + dy * dy + dz * dz >= r * r) {
			continue;
		}
		chrdata *chr = p->chr;
		coord zero = {{{0, 0, 0}}};
		gset gs = {WEAPON_NBOMB, 0, 0, 0};
		// Damage is scaled by the elapsed 60ths, so the total does not depend on the frame rate:
		// 100 60ths inside the gas add up to 1.0.
		chrDamageByMisc(chr, 0.01f * g_Vars.lvupdate60freal, &zero, &gs, nbomb->ownerprop);
		chr->chrflags |= CHRCFLAG_NBOMBDAMAGED;
		if (chr->hidden & CHRH_CLOAKED) {
			chrUncloak(chr, 1);
		}
	}
}

// Advances one storm: age from the clock, radius from age, then damage with that radius, then the
// spin. The slot is released last, because the spin still needs the real age.
void nbombTick(nbomb *nbomb)
{
	const s32 prevage = nbomb->age240;
	// The clock counts 240ths and the age 60ths, hence the division. A clock that reads earlier
	// than the spawn frame gives age 0 and not a negative value, which would mean a free slot.
	const s32 age = (g_Vars.lvframe240 - nbomb->spawnframe240) / 4;
	nbomb->age240 = age < 0 ? 0 : age;
	const f32 a = (f32)nbomb->age240;
	if (nbomb->age240 < 80) {
		// The fourth root makes the gas burst out quickly and then slow down: age 5 gives 500 *
		// (1/16)^(1/4) = 250, half the full size, and age 80 gives 500.
		nbomb->radius = 500 * sqrtf(sqrtf(a / 80));
	} else {
		// The sine starts from 0 at age 80, so the radius carries on from 500 without a jump. It
		// then swings between 475 and 525 about once in 120 60ths.
		nbomb->radius = 500 * (1 + 0.05f * sinf((a - 80) * 0.052333336f));
	}
	nbombInflictDamage(nbomb);
	// Spin speed in 2048ths of a turn per 60th. It climbs with age to 40, which 160 / 4 already
	// reaches, so the switch at 164 causes no jump. The remainder keeps the angle within its s16.
	const s32 speed = nbomb->age240 < 164 ? nbomb->age240 / 4 : 40;
	nbomb->unk14 = (s16)s_mod2048(nbomb->unk14 + (nbomb->age240 - prevage) * speed);
	if (nbomb->age240 > 370) {
		nbomb->age240 = -1;
	}
}

// Ticks the running storms and drives the shared hum from the youngest one. When no stage time
// passes, the ages and g_NbombsActive stay as they are and the sounds are stopped instead.
void nbombsTick(void)
{
	const s32 t = g_Vars.lvupdate240;
	if (t != 0) {
		g_NbombsActive = 0;
	}
	// Stays at 20000 when no storm was ticked, which is above the 350 limit below and so leads to
	// the branch that stops the hum.
	s32 youngest = 20000;
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		nbomb *n = &g_Nbombs[i];
		if (n->age240 >= 0 && t != 0) {
			nbombTick(n);
			g_NbombsActive = 1;
			if (n->age240 >= 0 && n->age240 < youngest) {
				youngest = n->age240;
			}
		}
	}
	if (youngest < 350 && t != 0) {
		if (!g_NbombAudioHandle) {
			sndStart(0, SFX_SHIP_HUM, &g_NbombAudioHandle, -1, -1, -1.0f, -1, -1);
		}
		if (g_NbombAudioHandle) {
			// Full volume up to age 300, then a linear fall: age 325 gives (1 - 25/50) * 32767 =
			// 16383.
			const s32 vol = youngest <= 300 ? 32767 : (s32)((1 - (f32)(youngest - 300) / 50) * 32767);
			audioPostEvent(g_NbombAudioHandle, AUDIOEVENT_VOLUME, vol);
			s_postPitch(g_NbombAudioHandle, 0.4f + 0.02f * menuGetSinOscFrac(20));
		}
	} else if (g_NbombAudioHandle && sndGetState(g_NbombAudioHandle)) {
		audioStop(g_NbombAudioHandle);
	}
	if (t == 0) {
		for (s32 i = 0; i < NBOMB_MAX; i++) {
			nbomb *n = &g_Nbombs[i];
			if (n->age240 < 0) {
				continue;
			}
			if (n->audiohandle20 && sndGetState(n->audiohandle20)) {
				audioStop(n->audiohandle20);
			}
			if (n->audiohandle24 && sndGetState(n->audiohandle24)) {
				audioStop(n->audiohandle24);
			}
		}
	}
}

// [SECTION] dome

namespace {

/* The dome list's writer: commands stop (and the list still ends) when the buffer is full. */
struct DomeWriter {
	Gfx *cur;
	Gfx *end; /* one slot is kept for the end of the list */
	bool full = false;

	void put(u32 w0, uintptr_t w1)
	{
		if (cur < end) {
			cur->words.w0 = w0;
			cur->words.w1 = w1;
			cur++;
		} else {
			full = true;
		}
	}
};

// Points to a local of nbombCreateGdl and is set only while that function builds the dome. The
// dome functions write through it, and return their gdl unchanged when it is null.
DomeWriter *s_Dome;

void s_domeVertex(Vtx *v, const coord &unit)
{
	v->x = (s16)(s32)(unit.x * var80061644);
	v->y = (s16)(s32)(unit.y * var80061644);
	v->z = (s16)(s32)(unit.z * var80061644);
	v->flags = 0;
	v->colour = 0;
	// Texel s follows height and t follows the angle around the y axis, with 8192 for a full turn.
	// var8009cb00 is then added to t, which makes the texture drift around the dome.
	v->s = (s16)(s32)(unit.y * 8192);
	s32 t = (s32)(atan2f(unit.x, unit.z) / 6.2831855f * 8192);
	if (t == 0 && var8009cb04) {
		t = 8192;
	}
	v->t = (s16)(t + var8009cb00);
}

// The sum of two unit vectors points halfway between them, so normalising it gives the edge's
// midpoint pushed out onto the sphere. Opposite vectors sum to zero and are returned as zero
// instead of being divided by 0.
coord s_normalise(const coord &a, const coord &b)
{
	coord m = {{{a.x + b.x, a.y + b.y, a.z + b.z}}};
	const f32 len = sqrtf(m.x * m.x + m.y * m.y + m.z * m.z);
	if (len > 0) {
		m.x /= len;
		m.y /= len;
		m.z /= len;
	}
	return m;
}

// Packs a vertex load: count - 1, first slot and size in bytes. With 12-byte vertices, 3 vertices
// from slot 6 give 0x04260024, and 6 from slot 0 give the 0x04500048 used in func0f008558.
u32 s_vtxCmd(s32 count, s32 first)
{
	return 0x04000000u | (u32)(count - 1) << 20 | (u32)first << 16 | (u32)(count * (s32)sizeof(Vtx));
}

// Four triangles share one command. This word holds their third corners, four bits each, and
// s_tri4w1 holds the first and second. Triangles (0,1,2) and (2,3,0) followed by two empty ones
// give 0xb1000002 and 0x3210, the pair nbombRenderOverlay emits.
u32 s_tri4w0(const u8 (*t)[3])
{
	u32 w = 0xb1000000;
	for (s32 k = 0; k < 4; k++) {
		w |= (u32)(t[k][2] & 0xf) << (4 * k);
	}
	return w;
}

u32 s_tri4w1(const u8 (*t)[3])
{
	u32 w = 0;
	for (s32 k = 0; k < 4; k++) {
		w |= (u32)(t[k][0] & 0xf) << (8 * k) | (u32)(t[k][1] & 0xf) << (8 * k + 4);
	}
	return w;
}

} // namespace

// Splits a triangle into four at its edge midpoints and recurses until depth 0, where the four are
// drawn. sa, sb and sc are slots that already hold the corners; the midpoints go into three slots
// from firstfree.
Gfx *func0f006c80(Gfx *gdl, coord *a, coord *b, coord *c, u8 sa, u8 sb, u8 sc, u8 firstfree, s8 depth)
{
	DomeWriter *dw = s_Dome;
	if (!dw || dw->full) {
		return gdl;
	}
	coord mab = s_normalise(*a, *b), mbc = s_normalise(*b, *c), mca = s_normalise(*c, *a);
	Vtx *v = gfxAllocateVertices(3);
	if (!v) {
		// Marking the writer full makes the remaining recursive calls return at once, and
		// nbombCreateGdl then discards the dome.
		dw->full = true;
		return gdl;
	}
	s_domeVertex(&v[0], mab);
	s_domeVertex(&v[1], mbc);
	s_domeVertex(&v[2], mca);
	dw->put(s_vtxCmd(3, firstfree), (uintptr_t)v);
	const u8 ab = firstfree, bc = (u8)(firstfree + 1), ca = (u8)(firstfree + 2);
	if (depth <= 0) {
		const u8 t[4][3] = {{sa, ab, ca}, {sb, bc, ab}, {sc, ca, bc}, {ab, bc, ca}};
		dw->put(s_tri4w0(t), s_tri4w1(t));
		return dw->cur;
	}
	// The four children share the slots from here on and overwrite each other's midpoints, but
	// never the corners below. From firstfree 6, depth 2 uses slots up to 14. Depth 3 would pass
	// 15, the highest a four-bit index can hold.
	const u8 next = (u8)(firstfree + 3);
	func0f006c80(gdl, a, &mab, &mca, sa, ab, ca, next, (s8)(depth - 1));
	func0f006c80(gdl, b, &mbc, &mab, sb, bc, ab, next, (s8)(depth - 1));
	func0f006c80(gdl, c, &mca, &mbc, sc, ca, bc, next, (s8)(depth - 1));
	func0f006c80(gdl, &mab, &mbc, &mca, ab, bc, ca, next, (s8)(depth - 1));
	return dw->cur;
}

Gfx *func0f008558(Gfx *gdl, s32 depth)
{
	DomeWriter *dw = s_Dome;
	if (!dw) {
		return gdl;
	}
	coord corners[6] = {{{{0, 0, 1}}}, {{{1, 0, 0}}}, {{{0, 0, -1}}}, {{{-1, 0, 0}}}, {{{0, 1, 0}}}, {{{0, -1, 0}}}};
	static const u8 faces[2][4][3] = {{{0, 4, 1}, {1, 4, 2}, {1, 5, 0}, {2, 5, 1}},
			{{2, 4, 3}, {3, 4, 0}, {3, 5, 2}, {0, 5, 3}}};
	// The octahedron is drawn as its x >= 0 half, then its x <= 0 half. The six corners are loaded
	// again for the second because s_domeVertex picks texel t with var8009cb04.
	for (s32 half = 0; half < 2; half++) {
		var8009cb04 = half;
		Vtx *v = gfxAllocateVertices(6);
		if (!v) {
			dw->full = true;
			break;
		}
		for (s32 i = 0; i < 6; i++) {
			s_domeVertex(&v[i], corners[i]);
		}
		dw->put(0x04500048, (uintptr_t)v);
		for (s32 f = 0; f < 4; f++) {
			const u8 *s = faces[half][f];
			func0f006c80(gdl, &corners[s[0]], &corners[s[1]], &corners[s[2]], s[0], s[1], s[2], 6, (s8)depth);
		}
	}
	return dw->cur;
}

Gfx *nbombCreateGdl(void)
{
	s32 numplayers = 0;
	for (s32 i = 0; i < 8; i++) {
		numplayers += g_Vars.players[i] ? 1 : 0;
	}
	/* Sized in commands: 652 and 204 (5216 and 1632 bytes of 8-byte commands). */
	const s32 capacity = numplayers <= 1 ? 652 : 204;
	// Each level multiplies the triangles by four: depth 2 gives 8 * 64 = 512, depth 1 gives 8 *
	// 16 = 128.
	const s32 depth = numplayers <= 1 ? 2 : 1;
	Gfx *buf = (Gfx *)gfxAllocate((u32)(capacity * (s32)sizeof(Gfx)));
	if (!buf) {
		return nullptr;
	}
	// end is the buffer's last command, which put never fills, so the list end written directly at
	// cur below stays inside the buffer.
	DomeWriter dw{buf, buf + capacity - 1};
	s_Dome = &dw;
	var8009cb00 = (s16)s_mod2048((s32)(g_20SecIntervalFrac * 32768));

	Gfx *gdl = buf;
	texSelect(&gdl, g_TexGeneralConfigs ? &g_TexGeneralConfigs[10] : nullptr, 2, 1, 2, 1, nullptr);
	// texSelect has moved gdl past its own commands. The writer has to continue from there or it
	// would overwrite them.
	dw.cur = gdl;
	static const u32 state[9][2] = {{0xe7000000, 0}, {0xba001402, 0}, {0xb9000002, 0}, {0xfc121824, 0xff33ffff},
			{0xb6000000, 0x3000}, {0xba000602, 0xc0}, {0xba000c02, 0x2000}, {0xb900031d, 0x00504a50},
			{0xba001301, 0x80000}};
	for (const auto &cmd : state) {
		dw.put(cmd[0], cmd[1]);
	}
	Vtx *origin = gfxAllocateVertices(1);
	if (origin) {
		memset(origin, 0, sizeof(*origin));
		dw.put(0x0400000c, (uintptr_t)origin);
		func0f008558(dw.cur, depth);
	}
	dw.cur->words.w0 = 0xb8000000;
	dw.cur->words.w1 = 0;
	// dw goes out of scope on return, so the pointer to it must not survive.
	s_Dome = nullptr;
	/* A dome cut short by full memory is not drawn: the frame's storms are skipped. */
	return origin && !dw.full ? buf : nullptr;
}

// [SECTION] storms and screen tint

namespace {

Gfx *s_gasRenderState(Gfx *gdl, u32 rendermode)
{
	static const u32 state[9][2] = {{0xe7000000, 0}, {0xba001402, 0}, {0xb9000002, 0}, {0xfc121824, 0xff33ffff},
			{0xb6000000, 0x3000}, {0xba000602, 0xc0}, {0xba000c02, 0x2000}, {0xb900031d, 0},
			{0xba001301, 0x80000}};
	for (const auto &cmd : state) {
		// The table's render mode entry is a placeholder, filled in here so that the storm tint
		// and the stage gas can share the other settings.
		gdl = emit(gdl, cmd[0], cmd[0] == 0xb900031d ? rendermode : cmd[1]);
	}
	return gdl;
}

/* A quad over the current view with the given texels, in the two-dimensional projection. */
void s_screenQuad(Vtx *v, s32 s, s32 t, s32 ds, s32 dt)
{
	const s32 left = viGetViewLeft(), top = viGetViewTop();
	const s32 right = left + viGetViewWidth(), bottom = top + viGetViewHeight();
	const s32 xy[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
	const s32 st[4][2] = {{s, t}, {s + ds, t}, {s + ds, t + dt}, {s, t + dt}};
	for (s32 k = 0; k < 4; k++) {
		// Positions are in tenths of a pixel. The corners run clockwise from the top left, the
		// order the callers' triangle indices (0,1,2) and (2,3,0) rely on.
		v[k].x = (s16)(xy[k][0] * 10);
		v[k].y = (s16)(xy[k][1] * 10);
		v[k].z = -10;
		v[k].flags = 0;
		v[k].colour = 0;
		v[k].s = (s16)st[k][0];
		v[k].t = (s16)st[k][1];
	}
}

u32 *s_colour(u8 r, u8 g, u8 b, u8 a)
{
	u32 *col = gfxAllocateColours(1);
	if (col) {
		const Col c = {r, g, b, a};
		// Copying the bytes keeps the order r, g, b, a in memory whatever the machine's byte
		// order.
		memcpy(col, &c, sizeof(c));
	}
	return col;
}

} // namespace

Gfx *nbombRender(Gfx *gdl, nbomb *nbomb, Gfx *subgdl)
{
	var80061644 = 2000;
	u32 *cols = gfxAllocateColours(2);
	if (!cols) {
		return gdl;
	}
	// The dome's vertices carry colour 0 and so take the first entry, black with the storm's fade.
	// This is how one shared dome can show storms of different ages.
	const Col c[2] = {{0, 0, 0, (u8)nbombCalculateAlpha(nbomb)}, {255, 255, 255, 0}};
	memcpy(cols, c, sizeof(c));
	gdl = emitPtr(gdl, 0x07040008, cols);

	Mtxf model, final;
	mtx4LoadYRotationWithTranslation(&nbomb->pos, (f32)nbomb->unk14 * (6.2831855f / 2048), &model);
	// Brings the 2000-unit dome to the storm's size: a radius of 500 gives 0.25. Only the 3x3 part
	// is scaled, which leaves the translation to the storm's position intact.
	const f32 scale = nbomb->radius / 2000;
	for (s32 r = 0; r < 3; r++) {
		for (s32 k = 0; k < 3; k++) {
			model.m[r][k] *= scale;
		}
	}
	if (const Mtxf *w2s = camGetWorldToScreenMtxf()) {
		mtx4MultMtx4(w2s, &model, &final);
	} else {
		final = model;
	}
	Mtx *mtx = gfxAllocateMatrix();
	if (!mtx) {
		return gdl;
	}
	mtxF2L(&final, mtx);
	gdl = emitPtr(gdl, 0x01020040, mtx);
	return emitPtr(gdl, 0x06000000, subgdl);
}

Gfx *nbombsRender(Gfx *gdl)
{
	Gfx *subgdl = nullptr;
	// Keeps the dome from being built when no storm runs, and from being tried again after it
	// failed.
	bool tried = false;
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		if (g_Nbombs[i].age240 < 0) {
			continue;
		}
		if (!tried) {
			tried = true;
			subgdl = nbombCreateGdl();
		}
		if (!subgdl) {
			break;
		}
		gdl = nbombRender(gdl, &g_Nbombs[i], subgdl);
	}
	return gdl;
}

Gfx *nbombRenderOverlay(Gfx *gdl)
{
	if (!g_Vars.currentplayer) {
		return gdl;
	}
	const coord &cam = g_Vars.currentplayer->cam_pos;
	s32 alpha = -1;
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		nbomb *n = &g_Nbombs[i];
		if (n->age240 < 0 || n->age240 > 350) {
			continue;
		}
		const f32 dx = cam.x - n->pos.x, dy = cam.y - n->pos.y, dz = cam.z - n->pos.z;
		if (dx * dx + dy * dy + dz * dz < n->radius * n->radius) {
			const s32 a = nbombCalculateAlpha(n);
			// Overlapping storms do not add up; the strongest one sets the tint. -1 remains when
			// the camera is in none of them.
			alpha = a > alpha ? a : alpha;
		}
	}
	if (alpha < 0) {
		return gdl;
	}
	Vtx *v = gfxAllocateVertices(4);
	u32 *col = s_colour(0, 0, 0, (u8)alpha);
	if (!v || !col) {
		return gdl;
	}
	gdl = func0f0d479c(gdl);
	texSelect(&gdl, g_TexGeneralConfigs ? &g_TexGeneralConfigs[10] : nullptr, 2, 1, 2, 1, nullptr);
	gdl = s_gasRenderState(gdl, 0x00504a50);
	const s32 s = s_mod2048((s32)(g_20SecIntervalFrac * 32768));
	const s32 t = s_mod2048((s32)(8 * cam.y)) + (s32)(g_20SecIntervalFrac * 8192);
	s_screenQuad(v, s, t, 160, 960);
	gdl = emitPtr(gdl, 0x07000004, col);
	gdl = emitPtr(gdl, 0x04300030, v);
	gdl = emit(gdl, 0xb1000002, 0x3210);
	return func0f0d49c8(gdl);
}

// [SECTION] gas

namespace {

// Strength is 1 in the listed rooms except 145, where it follows the more open of two doors plus
// 0.2. Elsewhere it falls off linearly around a fixed point: 664 units away, half of door 50's
// fraction is left. Needs a current player, which gasRender checks first.
f32 s_gasStrength(void)
{
	const coord &cam = g_Vars.currentplayer->cam_pos;
	static const s16 gasrooms[] = {146, 147, 148, 149, 150, 151, 152, 153, 154, 145, 143, 144};
	for (const s16 room : gasrooms) {
		if (room < g_Vars.roomcount && bgRoomContainsCoord(&cam, room)) {
			if (room == 145) {
				return fmaxf(gasGetDoorFrac(48), gasGetDoorFrac(49)) + 0.2f;
			}
			return 1;
		}
	}
	const f32 dx = cam.x + 1473, dy = cam.y + 308, dz = cam.z + 13660;
	const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);
	if (d < 1328) {
		return gasGetDoorFrac(50) * (1 - d / 1328);
	}
	return 0;
}

} // namespace

Gfx *gasRender(Gfx *gdl)
{
	if (g_Vars.stagenum != STAGE_GASSED || !g_Vars.currentplayer) {
		return gdl;
	}
	f32 strength = s_gasStrength();
	if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
		const s32 frame = playerCurrentCutsceneCurAnimFrame60();
		if (frame < 2180) {
			strength = 0;
		} else if (frame < 2600) {
			// Fades the gas in over 420 frames of the cutscene: frame 2390 gives half strength.
			strength *= (f32)(frame - 2180) / 420;
		}
	}
	if (strength <= 0) {
		return gdl;
	}
	const player *pl = g_Vars.currentplayer;
	const f32 alpha = strength * 127;
	Vtx *v = gfxAllocateVertices(8);
	// Room 145 can push the strength above 1, for example 1.2 * 127 = 152. The cap stops a larger
	// value from wrapping in the u8.
	u32 *col = s_colour(63, 175, 17, (u8)(alpha > 255 ? 255 : alpha));
	if (!v || !col) {
		return gdl;
	}
	gdl = func0f0d479c(gdl);
	texSelect(&gdl, g_TexGeneralConfigs ? &g_TexGeneralConfigs[6] : nullptr, 4, 1, 2, 1, nullptr);
	gdl = s_gasRenderState(gdl, 0x00504340);

	const f32 sum = (pl->cam_pos.z + pl->cam_pos.x) / 3000;
	// When e wraps from 1 to 0, s1 shifts by 8192 and s2 by 1.5 * 8192 = 12288. Both are multiples
	// of 2048, so the remainder hides the wrap.
	const f32 e = sum - truncf(sum);
	const f32 h = atan2f(-pl->cam_look.x, pl->cam_look.z) / 6.282185f;
	const s32 o = s_mod2048((s32)(8 * pl->cam_pos.y));
	const s32 s1 = s_mod2048((s32)(((menuGetCosOscFrac(4) - 0.5f) / -9 + h + e) * 8192));
	const s32 t1 = o + (s32)(g_20SecIntervalFrac * 4096);
	const s32 s2 = s_mod2048((s32)(((menuGetSinOscFrac(4) - 0.5f) / 6 + h + 1.5f * e) * 8192));
	const s32 t2 = o + (s32)(g_20SecIntervalFrac * 8192);
	// Two layers with different texel spans and drift speeds are laid over each other. They fill
	// vertices 0-3 and 4-7, and the single triangle command below draws both quads.
	s_screenQuad(&v[0], s1, t1, 960, 640);
	s_screenQuad(&v[4], s2, t2, 640, 480);
	gdl = emitPtr(gdl, 0x07000004, col);
	gdl = emitPtr(gdl, 0x04700060, v);
	gdl = emit(gdl, 0xb1004602, 0x76543210);
	return func0f0d49c8(gdl);
}
