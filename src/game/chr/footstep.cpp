/*
 * Footstep sounds. A step falls when the character's walk or run animation
 * passes one of the two foot frames of its row; a character that moves
 * without an animation (the cheap movement of far characters) keeps
 * counting frames at the speed its animation last had. Steps are heard only
 * with exactly one player: split screens have no single listener.
 */
#include "game/footstep.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/debug.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

enum : s32 {
	SFX_FOOTSTEP_818F = 0x818f,
	SFX_FOOTSTEP_8190 = 0x8190,
	SFX_FOOTSTEP_8191 = 0x8191,
	SFX_FOOTSTEP_8192 = 0x8192,
};

constexpr s16 BODY_ZOZEVO_TABLE = 123;
constexpr s32 FLOORTYPE_ZOZEVO_ALT = 4;

s32 s_row(s32 animnum)
{
	for (s32 i = 0; i < FOOTSTEP_NUM_ANIMS; i++) {
		if (g_FootstepAnims[i].animnum == animnum) {
			return i;
		}
	}
	return -1;
}

/* The Zozevo run's two feet at frames 2/17 and 10/25 of its loop. */
s8 s_zozevoFoot(f32 frame, f32 prev)
{
	if (frame >= 2 && (prev < 2 || (frame >= 17 && prev < 17))) {
		return 1;
	}
	if (frame >= 10 && (prev < 10 || (frame >= 25 && prev < 25))) {
		return 2;
	}
	return 0;
}

s8 s_foot(const footstepframe &row, f32 frame, f32 prev)
{
	if (frame >= row.frame1 && row.frame1 > prev) {
		return 1;
	}
	if (frame >= row.frame2 && row.frame2 > prev) {
		return 2;
	}
	return 0;
}

void s_play(chrdata *chr, s32 row)
{
	const s32 sound = footstepChooseSound(chr, row);
	if (sound != -1 && chr->footstep != 0) {
		psCreate(nullptr, chr->prop, sound, -1, -1, 0x400, 0, 0x10, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f,
			-1.0f);
	}
}

} // namespace

extern "C" {

const footstepframe g_FootstepAnims[FOOTSTEP_NUM_ANIMS] = {
	{43, 8, 25}, {41, 5, 14}, {107, 8, 25}, {40, 27, 8}, {ANIM_RUNNING_TWOHANDGUN, 18, 6}, {82, 8, 25},
	{83, 25, 8}, {84, 25, 8}, {85, 7, 18}, {86, 7, 18}, {87, 18, 7}, {88, 15, 5},
	{ANIM_RUNNING_ONEHANDGUN, 8, 20}, {90, 6, 15}, {108, 25, 8}, {109, 25, 8}, {110, 8, 19}, {111, 21, 8},
	{112, 15, 5}, {113, 15, 5}, {114, 23, 8}, {115, 8, 19}, {147, 23, 10}, {148, 15, 5}, {95, 14, 1},
	{22, 29, 10}, {24, 24, 46}, {27, 10, 28}, {29, 13, 2}, {30, 12, 1}, {92, 19, 42}, {93, 15, 5}, {94, 4, 12},
	{914, 5, 20}, {ANIM_ZOZEVO_RUNNING, 0, 0},
};

/* Eight per floor type; walking steps use slots 0, 1, 4, 5 and running steps 2, 3, 6, 7. */
const s32 g_FootstepSounds[FOOTSTEP_NUM_FLOORTYPES * 8] = {
	-1, -1, -1, -1, -1, -1, -1, -1,
	0x80dc, 0x80dd, 0x80e0, 0x80e1, 0x80de, 0x80df, 0x80e2, 0x80e3,
	0x80c4, 0x80c5, 0x80c8, 0x80c9, 0x80c6, 0x80c7, 0x80ca, 0x80cb,
	0x80e6, 0x80e7, 0x80ea, 0x80eb, 0x80e8, 0x80e9, 0x80ec, 0x80ed,
	0x80d4, 0x80d5, 0x80d8, 0x80d9, 0x80d6, 0x80d7, 0x80da, 0x80db,
	0x80ee, 0x80ef, 0x80f2, 0x80f3, 0x80f0, 0x80f1, 0x80f4, 0x80f5,
	0x80e4, 0x80e5, 0x80e4, 0x80e5, 0x80e4, 0x80e5, 0x80e4, 0x80e5,
	0x80cc, 0x80cd, 0x80d0, 0x80d1, 0x80ce, 0x80cf, 0x80d2, 0x80d3,
	0x8187, 0x8188, 0x818b, 0x818c, 0x8189, 0x818a, 0x818d, 0x818e,
};

s32 footstepIsRunning(s32 animnum)
{
	switch (animnum) {
	case 29: case 30: case 41: case 42:
	case 85: case 86: case 87: case 88: case 89: case 90:
	case 93: case 94: case 95:
	case 110: case 111: case 112: case 113: case 115:
	case 147: case 148:
	case ANIM_ZOZEVO_RUNNING:
		return 1;
	default:
		return 0;
	}
}

s32 footstepChooseSound(chrdata *chr, s32 footstepindex)
{
	if (chr->footstep == 0) {
		return -1;
	}
	const s32 floor = chr->floortype > 8 ? 0 : chr->floortype;
	if (chr->race == RACE_ZOZEVO && chr->bodynum != BODY_ZOZEVO_TABLE) {
		const u8 foot = chr->lastfootsample;
		chr->lastfootsample ^= 1;
		if (floor == FLOORTYPE_ZOZEVO_ALT) {
			return foot == 1 ? SFX_FOOTSTEP_8192 : SFX_FOOTSTEP_8191;
		}
		return foot == 1 ? SFX_FOOTSTEP_8190 : SFX_FOOTSTEP_818F;
	}
	const bool running = footstepindex >= 0 && footstepindex < FOOTSTEP_NUM_ANIMS &&
		footstepIsRunning(g_FootstepAnims[footstepindex].animnum);
	const s32 base = floor * 8 + (running ? 2 : 0);
	s32 index = base + (s32)(rngRandom() & 5);
	// A step does not repeat the last sample while another is at hand; after 16 equal draws it may.
	for (s32 draws = 1; index == chr->lastfootsample && draws < 16; draws++) {
		index = base + (s32)(rngRandom() & 5);
	}
	chr->lastfootsample = (u8)index;
	return g_FootstepSounds[index];
}

void footstepCheckDefault(chrdata *chr)
{
	if (!debugIsFootstepsEnabled() || playerGetCount() != 1) {
		return;
	}
	chr->footstep = 0;
	chr->magicanim = -1;
	chr->magicframe = 0;
	if (!chr->model || !chr->model->anim) {
		return;
	}
	anim *a = chr->model->anim;
	const f32 prev = chr->oldframe;
	const f32 frame = a->frame;
	chr->oldframe = frame;
	const s32 animnum = modelGetAnimNum(chr->model);
	const s32 row = s_row(animnum);
	if (row < 0) {
		return;
	}
	const footstepframe &r = g_FootstepAnims[row];
	if (chr->race == RACE_ZOZEVO && animnum == ANIM_ZOZEVO_RUNNING) {
		chr->footstep = s_zozevoFoot(frame, prev);
	} else if (g_Vars.lvupdate240 > 3) {
		chr->footstep = s_foot(r, frame, prev);
	} else if (g_Vars.lvupdate240 > 0) {
		// Short ticks land between frames: the step falls on the tick whose
		// scaled frame meets the foot frame exactly.
		const s32 scaled = (s32)(4.0f / (f32)g_Vars.lvupdate240 * frame);
		if (scaled == 2 * r.frame1 && prev < r.frame1) {
			chr->footstep = 1;
		} else if (scaled == 2 * r.frame2 && prev < r.frame2) {
			chr->footstep = 2;
		}
	}
	s_play(chr, row);
	chr->magicanim = (s16)row;
	chr->magicspeed = 0.25f * a->speed;
}

void footstepCheckMagic(chrdata *chr)
{
	if (!debugIsFootstepsEnabled() || playerGetCount() != 1 || chr->magicanim < 0 || chr->magicanim >= FOOTSTEP_NUM_ANIMS) {
		return;
	}
	chr->magicframe += g_Vars.lvupdate240 * chr->magicspeed;
	if (!chr->prop) {
		return;
	}
	const f32 prev = chr->oldframe;
	chr->footstep = 0;
	chr->oldframe = chr->magicframe;
	const footstepframe &r = g_FootstepAnims[chr->magicanim];
	const player *pl = g_Vars.currentplayer;
	if (pl && pl->prop) {
		const coord &a = chr->prop->pos;
		const coord &b = pl->prop->pos;
		const f32 dx = a.x - b.x, dz = a.z - b.z;
		const f32 dy = a.y - b.y;
		if (dy < 250 && dy > -250 && dx * dx + dz * dz < 3000000.0f) {
			chr->footstep = r.animnum == ANIM_ZOZEVO_RUNNING ? s_zozevoFoot(chr->magicframe, prev)
			                                                 : s_foot(r, chr->magicframe, prev);
			s_play(chr, chr->magicanim);
		}
	}
	const f32 wrap = footstepIsRunning(r.animnum) ? 22.0f : 34.0f;
	if (chr->magicframe > wrap) {
		chr->magicframe -= wrap;
	}
}

}
