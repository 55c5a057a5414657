/*
 * Spent cartridges in flight and the shot beam slots. The gun effects make
 * a casing (first free slot of g_Casings) and draw it; here it falls under
 * gravity, tumbles once per 240th and clicks when it passes its ground
 * height, which frees the slot. At most one landing click per 20/240 s and
 * two at once, so a burst landing together plays one sound.
 *
 * The stage reset also frees every shot beam slot, drops the hit-sound
 * handles and zeroes the stage's kill counters.
 *
 * Index:
 *   [SECTION] shot beam slots
 *   [SECTION] reset
 *   [SECTION] motion
 */
#include "game/bgun_mem.h"

#include <string.h>

#include "bootsvc.h"
#include "game/gunfx.h"
#include "game/player.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

namespace {

constexpr s16 SFX_CASING_LAND = (s16)32849;
constexpr s32 LANDING_COOLDOWN240 = 20;
constexpr f32 CASING_GRAVITY = 0.2777778f;

f32 s_frac()
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

void s_landingSound()
{
	if (var8009d0d8 != 0 || g_Vars.lvupdate240 <= 0) {
		return;
	}
	player *p = g_Vars.currentplayer;
	if (p && (p->hands[0].mode == 2 || p->hands[1].mode == 2)) {
		return;
	}
	sndstate **handle = nullptr;
	if (!g_CasingAudioHandles[1]) {
		handle = &g_CasingAudioHandles[1];
	} else if (!g_CasingAudioHandles[0]) {
		handle = &g_CasingAudioHandles[0];
	} else {
		return;
	}
	var8009d0d8 = LANDING_COOLDOWN240;
	sndstate *state = sndStart(var80095200, SFX_CASING_LAND, handle, -1, -1, -1.0f, -1, -1);
	if (state) {
		const f32 pitch = 0.98f + 0.25f * s_frac();
		s32 bits;
		memcpy(&bits, &pitch, sizeof(bits));
		audioPostEvent(state, AL_SNDP_PITCH_EVT, bits);
	}
}

} // namespace

extern "C" {

fireslot g_Fireslots[BGUN_MAX_FIRESLOTS];
sndstate *g_CasingAudioHandles[2];
s32 var8009d0d8;

// [SECTION] shot beam slots

s32 bgunAllocateFireslot(void)
{
	for (s32 i = 0; i < BGUN_MAX_FIRESLOTS; i++) {
		if (g_Fireslots[i].endlvframe < 0) {
			g_Fireslots[i].endlvframe = 0;
			g_Fireslots[i].beam.age = -1;
			return i;
		}
	}
	return -1;
}

s32 bgunFreeFireslot(s32 slot)
{
	if (slot >= 0 && slot < BGUN_MAX_FIRESLOTS) {
		g_Fireslots[slot].endlvframe = -1;
	}
	return -1;
}

void bgunFreeFireslotWrapper(s32 slot)
{
	bgunFreeFireslot(slot);
}

struct beam *bgunGetFireslotBeam(s32 slot)
{
	return slot >= 0 && slot < BGUN_MAX_FIRESLOTS ? &g_Fireslots[slot].beam : nullptr;
}

// [SECTION] reset

void casingsReset(void)
{
	g_CasingAudioHandles[0] = g_CasingAudioHandles[1] = nullptr;
	var8009d0d8 = 0;
	for (sndstate *&h : g_BgunAudioHandles) {
		h = nullptr;
	}
	for (casing &c : g_Casings) {
		c.modeldef = nullptr;
	}
	g_CasingsActive = 0;
	for (fireslot &f : g_Fireslots) {
		f.endlvframe = -1;
	}
	g_Vars.killcount = 0;
	g_Vars.knockoutcount = 0;
}

// [SECTION] motion

void casingTick(struct casing *c)
{
	const f32 dt = g_Vars.lvupdate60freal;
	const f32 vy = c->speed.y - dt * CASING_GRAVITY;
	c->pos.y += dt * 0.5f * (c->speed.y + vy);

	if (c->pos.y < c->ground) {
		s_landingSound();
		c->modeldef = nullptr;
		return;
	}

	c->speed.y = vy;
	c->pos.x += dt * c->speed.x;
	c->pos.z += dt * c->speed.z;

	f32 spin[3][3];
	f32 rot[3][3];
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			spin[i][j] = c->rotspeed[i][j] * (1.0f / 4096.0f);
			rot[i][j] = c->rot[i][j] * (1.0f / 4096.0f);
		}
	}
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		mtx00016110(spin, rot);
	}
	for (s32 i = 0; i < 3; i++) {
		for (s32 j = 0; j < 3; j++) {
			c->rot[i][j] = (s16)(rot[i][j] * 4096.0f);
		}
	}
}

void casingsTick(void)
{
	if (var8009d0d8 > 0) {
		var8009d0d8 -= g_Vars.lvupdate240;
		if (var8009d0d8 < 0) {
			var8009d0d8 = 0;
		}
	}
	if (!g_CasingsActive) {
		return;
	}
	g_CasingsActive = 0;
	for (casing &c : g_Casings) {
		if (c.modeldef) {
			casingTick(&c);
			g_CasingsActive = 1;
		}
	}
}

} // extern "C"
