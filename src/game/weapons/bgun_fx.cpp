/*
 * Per-weapon behaviour of the first-person guns, run by the gun placement
 * for one hand with the gun model definition and the frame's node
 * matrices (camera space, the model's 0.1 scale included): barrels spin,
 * scopes telescope, slides load, shells and pins fly, muzzles flash,
 * barrels smoke, laser sights draw and charged shots hum.
 *
 * Times scale with the frame: lvupdate60f (60ths), lvupdate60freal (real
 * 60ths) and lvupdate240 (240ths); a frame without time starts no sound.
 * Missing model parts skip their effect silently.
 *
 * The joint hook bgun0f0a256c is installed while one hand's matrices are
 * computed. Each installer records its own nodes and clears the other's
 * when they belong to another hand, so one hand's nodes never turn the
 * other hand's gun.
 *
 * Index:
 *   [SECTION] joint hook
 *   [SECTION] sideways pose and laser sight
 *   [SECTION] special guns
 *   [SECTION] ejection
 *   [SECTION] muzzle flash, fire effects and smoke
 *   [SECTION] Veravo charge
 */
#include "game/bgun_place.h"

#include <math.h>
#include <string.h>

#include "bootsvc.h"
#include "game/bgun.h"
#include "game/bgun_shot.h"
#include "game/camera.h"
#include "game/gunfx.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/smoke.h"
#include "lib/gu.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

// Animates parts of the held guns by editing node matrices and starts the matching sounds,
// casings, beams and smoke. What must last between frames lives in the hand struct, where matmot1
// serves the Reaper, shotgun, laser and Veravo with a different meaning for each. Most routines
// change matrices that are already computed. bgunUpdateReaper and bgun0f0a45d0 instead store part
// indices and install bgun0f0a256c, so they must run before the joints are positioned. An ejected
// part takes both routes: the hook records its pose, bgunTickEject launches and flies it, and the
// hook puts the result back.
extern "C" void chrUncloakTemporarily(struct chrdata *chr);

namespace {

constexpr f32 PI = 3.1415927f;
constexpr f32 TURN = 6.282185f;
// Above 32767, so the cast stores it as the negative s16 with the same 16 bits, -32674.
constexpr s16 SFX_REAPER_WHINE = (s16)32862;
constexpr s16 SFX_VERAVO_CHARGE = (s16)32869;
constexpr s16 SFX_LASER_STREAM = 101;

constexpr u32 FUNCTYPE_SHOOT = 1;
constexpr u32 FUNCTYPE_THROW = 2;
constexpr u32 FUNCTYPE_MELEE = 3;
constexpr u32 FUNCTYPE_SPECIAL = 4;
// Lies above the low byte that holds the function kind, so kind tests mask with 0xff first: 0x201
// is still a shoot function.
constexpr u32 FUNCTYPE_PROJECTILE_BIT = 0x200;

player *s_player()
{
	return g_Vars.currentplayer;
}

f32 s_frac()
{
	// Scales a 32-bit random value to 0..1. Values close to 2^32 round up in the conversion to
	// f32, so exactly 1.0 can come out.
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

const Mtxf *s_camToWorld()
{
	static Mtxf s_identity;
	if (const Mtxf *m = camGetProjectionMtxF()) {
		return m;
	}
	// Without a camera matrix the callers get an identity, so points stay in camera space and no
	// caller needs a null test. It is reloaded on each such call because the static is shared.
	mtx4LoadIdentity(&s_identity);
	return &s_identity;
}

bool s_isShoot(const weaponfunc *func)
{
	return func && ((u32)func->type & 0xff) == FUNCTYPE_SHOOT;
}

/* The matrix index of a model part, or -1 when the model lacks it or the index is outside its matrices. */
s32 s_partIndex(modeldef *def, s32 part)
{
	modelnode *node = def ? modelGetPart(def, part) : nullptr;
	const s32 idx = node ? modelFindNodeMtxIndex(node, 0) : -1;
	// Callers index the matrix array directly with this result, so the upper bound matters as much
	// as the sign.
	return idx >= 0 && idx < def->nummatrices ? idx : -1;
}

/* Moves a matrix along one of its own axes. */
void s_moveAlong(Mtxf *m, f32 x, f32 y, f32 z)
{
	coord local = {{{x, y, z}}}, moved;
	// Only the rotation part is applied, and it carries the matrix's scale: under the 0.1 model
	// scale a local step of 100 moves the part by 10.
	mtx4RotateVec(m, &local, &moved);
	m->m[3][0] += moved.x;
	m->m[3][1] += moved.y;
	m->m[3][2] += moved.z;
}

void s_pitch(sndstate *state, f32 pitch)
{
	s32 bits;
	// The event carries an s32, so the float's bit pattern is copied instead of its value being
	// converted; 1.0 travels as 0x3f800000.
	memcpy(&bits, &pitch, sizeof(bits));
	audioPostEvent(state, AL_SNDP_PITCH_EVT, bits);
}

// [SECTION] joint hook

hand *s_ejectHand;
s32 s_ejectIndex = -1;
hand *s_reaperHand;

} // namespace

extern "C" {

// Barrel angle in radians that bgunUpdateReaper leaves for the hook. The two index variables below
// say which joints it turns, with -1 for an empty slot.
f32 var8009d140;
s32 var8009d0dc = -1;
s32 var8009d0f0[3] = {-1, -1, -1};

// Does two separate jobs for a joint: first it records or replaces the ejected part's pose, then
// it adds the barrel spin. A joint that matches neither index passes through unchanged.
void bgun0f0a256c(s32 mtxindex, Mtxf *mtx)
{
	hand *h = s_ejectHand;
	if (h && h->ejectstate && mtxindex == s_ejectIndex) {
		// State 1 only copies the animated pose out, giving bgunTickEject its starting point. In
		// later states the direction is reversed and the stored pose overwrites the joint, so the
		// part no longer follows the hand.
		if (h->ejectstate == 1) {
			h->unk0d14 = mtx->m[3][0];
			h->unk0d18 = mtx->m[3][1];
			h->unk0d1c = mtx->m[3][2];
			mtx4ToMtx3(mtx, h->unk0d2c);
		} else {
			// The part stays where its flight has taken it.
			for (s32 r = 0; r < 3; r++) {
				for (s32 c = 0; c < 3; c++) {
					mtx->m[r][c] = h->unk0d2c[r][c];
				}
			}
			mtx->m[3][0] = h->unk0d14;
			mtx->m[3][1] = h->unk0d18;
			mtx->m[3][2] = h->unk0d1c;
		}
	}
	// Empty slots hold -1, so a negative joint index would match them and be rotated.
	if (mtxindex < 0) {
		return;
	}
	f32 angle = 0.0f;
	if (mtxindex == var8009d0dc) {
		angle = var8009d140;
	} else if (mtxindex == var8009d0f0[0] || mtxindex == var8009d0f0[1] || mtxindex == var8009d0f0[2]) {
		// The three other parts turn the opposite way at twice the rate: an angle of 0.5 gives
		// them -1.0.
		angle = -2.0f * var8009d140;
	} else {
		return;
	}
	Mtxf rot;
	mtx4LoadZRotation(angle, &rot);
	mtx4MultMtx4InPlace(&rot, mtx);
}

// [SECTION] sideways pose and laser sight

void bgunUpdateGangsta(hand *h, s32 handnum, coord *pos, weaponfunc *func, coord *rot, Mtxf *mtx)
{
	player *p = s_player();
	const bool shoot = s_isShoot(func);
	const bool stateok = h->state == 0 || h->state == 2 || h->state == 3 || h->state == 4;
	const bool wanted = p->gunctrl.gangsta && shoot && stateok;
	if (wanted) {
		// gangstarot runs from 0 (upright) to 1 (fully tilted) and ispare1 counts the delay in
		// 240ths. The wish must last over 60 ticks, a quarter second, before the gun tilts, and
		// the tilt then takes 30 60ths.
		if (h->gangstarot < 1.0f) {
			h->ispare1 += g_Vars.lvupdate240;
			if (h->ispare1 > 60) {
				h->gangstarot += g_Vars.lvupdate60f / 30.0f;
				if (h->gangstarot > 1.0f) {
					h->gangstarot = 1.0f;
				}
			}
		} else {
			// Cleared at full tilt so that the delay before lowering starts from zero.
			h->ispare1 = 0;
		}
	} else if (h->gangstarot > 0.0f) {
		h->ispare1 += g_Vars.lvupdate240;
		if (h->gangstarot < 1.0f) {
			// A half-raised pose drops at once.
			h->ispare1 = 244;
		}
		// A full tilt is held for 120 ticks, half a second, after the wish ends, unless the hand's
		// state or a non-shooting function in animmode 2 cuts it short. The 244 set above passes
		// this test, and also the 60-tick test for raising, so a gun wanted again in mid-drop
		// turns back without a delay.
		if (h->ispare1 > 120 || (h->animmode == 2 && !shoot) || !stateok) {
			h->gangstarot -= g_Vars.lvupdate60f / (h->animmode == 2 ? 15.0f : 30.0f);
			if (h->gangstarot < 0.0f) {
				h->gangstarot = 0.0f;
			}
		}
	} else {
		h->ispare1 = 0;
	}

	const f32 r = h->gangstarot;
	const f32 s = handnum == 0 ? -1.0f : 1.0f;
	// A cosine ease: no tilt at r = 0, 33.3 degrees at 0.5 and 66.6 at 1, mirrored between the
	// hands by s. The position offsets below follow r linearly instead.
	coord angles = {{{0.0f, 0.0f, (0.5f - 0.5f * cosf(PI * r)) * 66.6f * (PI / 180.0f) * s}}};
	Mtxf turn;
	mtx4LoadRotation(&angles, &turn);
	mtx00015be0(&turn, mtx);
	if (rot) {
		*rot = angles;
	}
	pos->x += 2.0f * r * s;
	pos->y += 4.0f * r;
}

void bgunUpdateLasersight(hand *h, modeldef *def, s32 handnum, Mtxf *mtxes)
{
	const s32 idx = mtxes ? s_partIndex(def, 52) : -1;
	if (idx < 0) {
		// A model without the emitter part must give up its beam here, because nothing further
		// down would run to update it.
		lasersightFree(handnum);
		return;
	}
	player *p = s_player();
	const Mtxf *world = s_camToWorld();
	const Mtxf &e = mtxes[idx];
	coord local = {{{e.m[3][0], e.m[3][1], e.m[3][2]}}}, nearpos, farpos;
	mtx4TransformVec(world, &local, &nearpos);
	const u32 active = p->devicesactive & ~p->devicesinhibit;
	// The beam normally follows the emitter's own z axis. With useposrot set or device bit 0x2
	// active it takes its direction from the hand's cammtx, and no dot is placed.
	if (!h->useposrot && !(active & 0x2)) {
		const f32 len = sqrtf(e.m[2][0] * e.m[2][0] + e.m[2][1] * e.m[2][1] + e.m[2][2] * e.m[2][2]);
		// Dividing by the axis length cancels the model scale, so the beam is 500 units long
		// whatever the matrix's scale. A zero axis gives k = 0 and a beam of no length instead of
		// a division by zero.
		const f32 k = len > 0.0f ? 500.0f / len : 0.0f;
		coord far = {{{local.x + e.m[2][0] * k, local.y + e.m[2][1] * k, local.z + e.m[2][2] * k}}};
		mtx4TransformVec(world, &far, &farpos);
		lasersightSetBeam(handnum, 1, &nearpos, &farpos);
		if (handnum == 0 && h->hasdotinfo) {
			lasersightSetDot(handnum, &h->dotpos, &h->dotrot);
		}
	} else {
		const Mtxf &c = h->cammtx;
		const f32 len = sqrtf(c.m[2][0] * c.m[2][0] + c.m[2][1] * c.m[2][1] + c.m[2][2] * c.m[2][2]);
		const f32 k = len > 0.0f ? 500.0f / len : 0.0f;
		coord along = {{{c.m[2][0] * k, c.m[2][1] * k, c.m[2][2] * k}}}, turned;
		mtx4RotateVec(world, &along, &turned);
		farpos = {{{nearpos.x + turned.x, nearpos.y + turned.y, nearpos.z + turned.z}}};
		lasersightSetBeam(handnum, 1, &nearpos, &farpos);
	}
}

void bgunCullLasersightsBeforeRender(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	for (s32 i = 0; i < 2; i++) {
		const hand *h = &p->hands[i];
		const s32 w = h->gset.weaponnum;
		// bgunUpdateLasersight deals only with the hand it is called for, so this pass drops the
		// beams of hands whose weapon has changed. The range test relies on the order of the
		// weapon constants.
		if (!bgunShouldRenderLasersight(h) || w < WEAPON_RADUVU2 || w > WEAPON_RADUVU2_SCOPE) {
			lasersightFree(i);
		}
	}
}

// [SECTION] special guns

void bgunUpdateReaper(hand *h, modeldef *def)
{
	// These are references, so the changes last into the next frame: matmot1 is the barrel angle,
	// matmot2 the wanted speed and matmot3 the current speed. Speed follows a rising target at
	// once; only the run-down is eased here.
	f32 &angle = h->matmot1;
	f32 &target = h->matmot2;
	f32 &spin = h->matmot3;
	const f32 t = g_Vars.lvupdate60f;
	if (spin > target) {
		f32 step = 0.005f * t;
		if (target < 1e-7f) {
			// Let go: the barrels overrun briefly backwards before they settle.
			target = -0.14f;
			// Below 0.15 the slowdown is four times as fast: from there to -0.14 takes about 15
			// 60ths. The branch below then brings target and spin back to 0 together in 14 more.
			if (spin < 0.15f) {
				step *= 4.0f;
			}
		}
		spin -= step;
		if (spin < target) {
			spin = target;
		}
	} else {
		if (target < 0.0f) {
			target += 0.01f * t;
			if (target > 0.0f) {
				target = 0.0f;
			}
		}
		spin = target;
	}

	// Eases speed into rotation: spin 1 gives 0.2 radians per 60th and spin 0.5 gives 0.1. Cosine
	// ignores the sign, so the next line restores the direction.
	const f32 d = (1.0f - cosf(PI * spin)) * 0.5f * t * 0.2f;
	angle += spin >= 0.0f ? d : -d;
	angle = fmodf(angle, 6.28318f);
	var8009d140 = angle;

	if (!h->audiohandle && spin > 0.1f && g_Vars.lvupdate240 != 0) {
		sndStart(0, SFX_REAPER_WHINE, &h->audiohandle, -1, -1, -1.0f, -1, -1);
	}
	if (h->audiohandle) {
		if (spin < 0.1f) {
			audioStop(h->audiohandle);
		} else {
			// Volume climbs from 0 at spin 0.1 to full at 0.6, where the formula meets the fixed
			// value without a jump; 0.35 gives about half.
			const s32 vol = spin < 0.6f ? (s32)((spin - 0.1f) * 32767.0f * 2.0f) : 32767;
			audioPostEvent(h->audiohandle, AL_SNDP_VOL_EVT, vol);
			s_pitch(h->audiohandle, spin * 2.0f + 0.4f);
		}
	}

	if (def && modelGetPart(def, 44)) {
		var8009d0dc = s_partIndex(def, 44);
		var8009d0f0[0] = var8009d0f0[1] = var8009d0f0[2] = -1;
		for (s32 i = 0; i < 3; i++) {
			if (modelGetPart(def, 45 + i)) {
				var8009d0f0[i] = s_partIndex(def, 45 + i);
			}
		}
		s_reaperHand = h;
		// The hook holds a single eject index. One left by the other hand could equal an unrelated
		// joint of this model.
		if (s_ejectHand != h) {
			s_ejectIndex = -1;
		}
		g_ModelJointPositionedFunc = bgun0f0a256c;
	}
}

void bgunUpdateSniperRifle(modeldef *def, Mtxf *mtxes)
{
	// Maps a field of view of 60 to 0 and of 2 to 1. At 31, e is 2 and the four sections move out
	// by 200, 100, 0 and 0; at 2 they move by 400, 300, 200 and 100.
	const f32 z = 1.0f - (currentPlayerGetGunZoomFov() - 2.0f) / 58.0f;
	const f32 e = 4.0f * z;
	for (s32 i = 0; i < 4; i++) {
		const s32 idx = mtxes ? s_partIndex(def, 42 + i) : -1;
		if (idx >= 0) {
			const f32 offset = (f32)i > e ? 0.0f : (e - (f32)i) * 100.0f;
			s_moveAlong(&mtxes[idx], 0.0f, 0.0f, offset);
		}
	}
}

void bgunUpdateDevastator(hand *h, Mtxf *mtxes, modeldef *def)
{
	const s32 idx = mtxes ? s_partIndex(def, 40) : -1;
	if (idx < 0) {
		return;
	}
	// Takes 100 60ths to go from 0 to 1, where the part is shifted by -16.36 along its own x axis.
	// Without the part the early return leaves loadslide where it was.
	h->loadslide += 0.01f * g_Vars.lvupdate60f;
	if (h->loadslide > 1.0f) {
		h->loadslide = 1.0f;
	}
	s_moveAlong(&mtxes[idx], -10.0f * h->loadslide * 1.636f, 0.0f, 0.0f);
}

void bgunUpdateShotgun(hand *h, Mtxf *mtxes, s32 *flashtoggle, modeldef *def)
{
	if (h->flashon) {
		h->matmot1 = 1.0f;
	}
	// The flash lasts six 60ths after the last frame with flashon. It is already reduced in the
	// frame that sets it, so at one 60th per frame it first shows at about 0.83.
	if (h->matmot1 > 0.0f) {
		h->matmot1 -= g_Vars.lvupdate60f / 6.0f;
		if (h->matmot1 < 0.01f) {
			h->matmot1 = 0.0f;
		}
	}
	if (h->matmot1 <= 0.0f) {
		return;
	}
	if (flashtoggle) {
		*flashtoggle = 1;
	}
	const s32 idx = mtxes ? s_partIndex(def, 80) : -1;
	if (idx >= 0) {
		// The flash grows as it fades.
		const f32 grow = 1.0f - h->matmot1;
		// The first two factors grow from 1 towards 4 and the third from 0.5 towards 8.5; halfway
		// through the fade they are 2.5, 2.5 and 4.5.
		mtx00015e24(grow * 3.0f + 1.0f, &mtxes[idx]);
		mtx00015e80(grow * 3.0f + 1.0f, &mtxes[idx]);
		mtx00015edc(grow * 8.0f + 0.5f, &mtxes[idx]);
	}
}

void bgunUpdateLaser(hand *h)
{
	if (h->firing && h->gset.weaponfunc == 1) {
		if (!h->audiohandle && g_Vars.lvupdate240 != 0) {
			sndStart(0, SFX_LASER_STREAM, &h->audiohandle, -1, -1, -1.0f, -1, -1);
		}
		// Held at 1 while the stream fires and then run down over ten 60ths, so a short break in
		// firing does not cut the sound.
		h->matmot1 = 1.0f;
		return;
	}
	if (h->matmot1 > 0.0f) {
		h->matmot1 -= g_Vars.lvupdate60f / 10.0f;
	}
	if (h->matmot1 <= 0.0f && h->audiohandle) {
		audioStop(h->audiohandle);
	}
}

void bgunUpdateMagnum(hand *h, s32 handnum, modeldef *def, Mtxf *mtxes)
{
	if (!def) {
		return;
	}
	player *p = s_player();
	for (s32 n = 0; n < h->unk0cc8_04; n++) {
		// Picks one of parts 10 to 15 afresh for each casing, so two may leave from the same part.
		// A part the model lacks costs that casing.
		const s32 part = 10 + (s32)(rngRandom() % 6);
		const s32 idx = mtxes ? s_partIndex(def, part) : -1;
		if (idx < 0) {
			continue;
		}
		Mtxf m = mtxes[idx], world;
		// Cancels the 0.1 model scale so the casing has its full size in the world. It works on a
		// copy, which leaves the gun's own node alone.
		mtx00015f4c(9.999999f, &m);
		mtx4MultMtx4(s_camToWorld(), &m, &world);
		casingCreateForHand(handnum, p->vv_ground, &world);
	}
}

void bgunUpdateRocketLauncher(hand *h, s32 handnum, weaponfunc *func)
{
	if (!h->rocket) {
		if (h->loadedammo[0] > 0) {
			bgunCreateHeldRocket(handnum, func);
		}
	} else {
		bgunUpdateHeldRocket(handnum);
	}
}

// [SECTION] ejection

void bgun0f0a45d0(hand *h, modeldef *def, s32 isdetonator)
{
	s32 part = -1;
	if (h->ejecttype == 1 || h->ejecttype == 2) {
		part = 43;
	} else if (h->ejecttype == 0) {
		part = isdetonator ? 42 : 55;
	}
	const s32 idx = part >= 0 ? s_partIndex(def, part) : -1;
	s_ejectHand = h;
	s_ejectIndex = idx;
	// Barrel indices recorded for the other hand's model would turn unrelated joints in this one.
	if (s_reaperHand != h) {
		var8009d0dc = -1;
		var8009d0f0[0] = var8009d0f0[1] = var8009d0f0[2] = -1;
	}
	if (idx >= 0) {
		g_ModelJointPositionedFunc = bgun0f0a256c;
	}
}

void bgunTickEject(hand *h, modeldef *def)
{
	(void)def;
	player *p = s_player();
	// State 1 is the launch and needs the pose the hook has recorded, since the end height is
	// taken from it. State 2 is the flight and state 3 its end. Speeds are per 60th, the spin step
	// per 240th.
	if (h->ejectstate == 1) {
		coord spin;
		if (h->ejecttype == 1) {
			h->unk0d20.x = -((s_frac() - 0.5f) * 0.5333333f * 0.0625f + 1.5999999f);
			h->unk0d20.y = s_frac() * 2.5f * 0.125f + 2.5f;
			h->unk0d20.z = -(s_frac() + 1.0f);
			spin.x = (s_frac() + 3.0f) * TURN / 208.0f;
			spin.y = s_frac() * 2.0f * TURN / 544.0f - 0.0115481345f;
			// The subtracted constant is half the random range, so this spin is equally likely in
			// either direction.
			spin.z = s_frac() * 2.0f * TURN / 544.0f - 0.0115481345f;
		} else if (h->ejecttype == 2) {
			h->unk0d20.x = 0.0f;
			h->unk0d20.y = s_frac() * 2.5f * 0.125f + 2.5f;
			h->unk0d20.z = (s_frac() + 1.0f) * 0.25f;
			spin.x = (s_frac() + 3.0f) * TURN / 368.0f;
			spin.y = s_frac() * 2.0f * TURN / 944.0f - 0.006654857f;
			spin.z = s_frac() * 2.0f * TURN / 944.0f - 0.006654857f;
		} else {
			h->unk0d20.x = (s_frac() - 0.5f) * 0.5333333f * 0.0625f + 0.5333333f;
			h->unk0d20.y = s_frac() * 2.5f * 0.0625f + 2.5f;
			h->unk0d20.z = 0.0f;
			spin.x = s_frac() * 2.0f * TURN / 184.0f - 0.03414231f;
			spin.y = s_frac() * 2.0f * TURN / 184.0f - 0.03414231f;
			spin.z = s_frac() * 2.0f * TURN / 184.0f - 0.03414231f;
		}
		// The flight ends 200 units below its start. With a launch speed of 2.5 upwards and no
		// added swing that takes 48 60ths.
		h->unk0d10 = h->unk0d18 - 200.0f;
		Mtxf rot;
		mtx4LoadRotation(&spin, &rot);
		mtx4ToMtx3(&rot, h->unk0d50);
		if (h->ejecttype != 0 && g_Vars.lvupdate240 > 0 && g_Vars.lvupdate60freal > 0.0f) {
			// The part leaves with some of the gun's own swing.
			const f32 t = g_Vars.lvupdate60freal;
			coord motion = {{{(h->posmtx.m[3][0] - h->prevmtx.m[3][0]) / t, (h->posmtx.m[3][1] - h->prevmtx.m[3][1]) / t,
				(h->posmtx.m[3][2] - h->prevmtx.m[3][2]) / t}}};
			Mtxf inv;
			mtx00017588(&h->posmtx, &inv);
			coord local;
			mtx4RotateVec(&inv, &motion, &local);
			// Inverting a degenerate hand matrix can give infinities or NaN, and one such value in
			// the velocity would spoil the whole flight.
			if (isfinite(local.x) && isfinite(local.y) && isfinite(local.z)) {
				h->unk0d20.x += 0.3f * local.x;
				h->unk0d20.y += 0.3f * local.y;
				h->unk0d20.z += 0.3f * local.z;
			}
		}
		h->ejectstate = 2;
	} else if (h->ejectstate == 2) {
		f32 dt = g_Vars.lvupdate60freal;
		if (p && p->isdead && dt > 1.5f) {
			dt = 1.5f;
		}
		if (h->unk0d18 < h->unk0d10) {
			// The part stops moving here, but the hook tests for any nonzero ejectstate and so
			// keeps it at its last position.
			h->ejectstate = 3;
			return;
		}
		const f32 oldvy = h->unk0d20.y;
		h->unk0d20.y -= dt * 0.2777778f;
		// Averaging the old and new speed is exact under constant gravity, so the height does not
		// depend on how the time is cut into frames.
		h->unk0d18 += dt * 0.5f * (oldvy + h->unk0d20.y);
		h->unk0d14 += dt * h->unk0d20.x;
		h->unk0d1c += dt * h->unk0d20.z;
		// unk0d50 is a fixed turn for one 240th, so it is applied once per elapsed tick.
		for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
			mtx00016110(h->unk0d50, h->unk0d2c);
		}
	}
}

// [SECTION] muzzle flash, fire effects and smoke

void bgun0f0a4e44(hand *h, weapon *weapondef, modeldef *def, weaponfunc *func, s32 numtoggles, Mtxf *mtxes,
	s32 weaponnum, s32 **toggles, s32 mtxindex, Mtxf *rot, Mtxf *scratch)
{
	(void)func;
	if (!mtxes || !def || mtxindex < 0 || mtxindex >= def->nummatrices) {
		return;
	}
	// Successive bullets start at different flashes: with three toggles, bullet 7 starts at index
	// 1. Without toggles the modulo would divide by zero.
	const s32 index = numtoggles > 0 ? h->burstbullets % numtoggles : 0;
	const f32 scale = 1.0f + 0.25f * s_frac();
	const f32 muzzlez = weapondef ? weapondef->muzzlez : 1.0f;

	Mtxf roll, flash;
	mtx4LoadZRotation(s_frac() * 0.3f - 0.15f, &roll);
	mtx4MultMtx4(&mtxes[mtxindex], &roll, &flash);
	mtx00015f4c(scale, &flash);
	mtx00015ea8(muzzlez, &flash);
	mtxes[mtxindex] = flash;

	if (numtoggles > 0 && toggles) {
		s32 n = h->shotstotake;
		if (n == 0 && weaponnum != WEAPON_REAPER) {
			n = 1;
		}
		// Lights n neighbouring flashes and wraps round: start 2 and n = 2 out of three gives 2
		// and 0. The second limit stops it after one full round.
		for (s32 k = 0; k < n && k < numtoggles; k++) {
			if (s32 *t = toggles[(index + k) % numtoggles]) {
				*t = 1;
			}
		}
	}

	if (weaponnum == WEAPON_REAPER || weaponnum == WEAPON_SHOTGUN || !scratch) {
		return;
	}
	for (s32 part = 80; part <= 82; part++) {
		modelnode *node = modelGetPart(def, part);
		const s32 idx = s_partIndex(def, part);
		// The type must be checked before rodata is cast, because another node type would be read
		// with the wrong layout.
		if (!node || idx < 0 || (node->type & 0xff) != MODELNODETYPE_POSITION || !node->rodata) {
			continue;
		}
		const modelrodata_position *rd = (const modelrodata_position *)node->rodata;
		coord local = rd->pos, pt;
		mtx4TransformVec(&flash, &local, &pt);
		Mtxf sprite, tmp;
		// In camera space the eye is the origin, so the negated position points from the sprite to
		// the viewer. The random angle rolls it about that line.
		mtx4Align(&sprite, s_frac() * TURN, -pt.x, -pt.y, -pt.z);
		mtx00015f4c(scale * 0.1f, &sprite);
		const Mtxf &root = mtxes[0];
		mtx00016e98(scratch, 0.0f, root.m[3][0] - h->aimpos.x, root.m[3][1] - h->aimpos.y, root.m[3][2] - h->aimpos.z);
		mtx4MultMtx4(scratch, &sprite, &tmp);
		mtx00016710(muzzlez, &tmp);
		if (rot) {
			mtx4MultMtx4(rot, &tmp, &sprite);
		} else {
			sprite = tmp;
		}
		// The products above also change the translation, so the sprite is set back on its muzzle
		// point at the end.
		sprite.m[3][0] = pt.x;
		sprite.m[3][1] = pt.y;
		sprite.m[3][2] = pt.z;
		mtxes[idx] = sprite;
	}
}

void bgunCreateFx(hand *h, s32 handnum, weaponfunc *func, s32 weaponnum, modeldef *def, Mtxf *mtxes)
{
	player *p = s_player();
	p->gunctrl.throwing = 0;
	const u32 type = func ? (u32)func->type : 0;
	if (func) {
		// The two magnums are left out because bgunUpdateMagnum makes their casings.
		if (weaponnum != WEAPON_RO357MAGNUM && weaponnum != WEAPON_RO357LX && def) {
			const s32 part = weaponnum == WEAPON_REAPER ? ((h->burstbullets & 1) ? 48 : 49) : 60;
			const s32 idx = mtxes ? s_partIndex(def, part) : -1;
			if (idx >= 0) {
				Mtxf m = mtxes[idx], world;
				mtx00015f4c(9.999999f, &m);
				mtx4MultMtx4(s_camToWorld(), &m, &world);
				casingCreateForHand(handnum, p->vv_ground, &world);
			} else {
				casingCreateForHand(handnum, p->vv_ground, &h->posmtx);
			}
			bgunSetPartVisible(70, 0, h, def);
			bgunSetPartVisible(71, 1, h, def);
		}
		// Matches a shoot function with the projectile bit on its full low 16 bits, but a throw on
		// its kind alone.
		if ((type & 0xffff) == 0x201 || (type & 0xff) == FUNCTYPE_THROW) {
			if (p->prop && p->prop->chr) {
				chrUncloakTemporarily(p->prop->chr);
			}
		}
	}
	const u32 kind = type & 0xff;
	const bool tracer =
		!func || !(kind == FUNCTYPE_THROW || kind == FUNCTYPE_MELEE || kind == FUNCTYPE_SPECIAL ||
			(type & FUNCTYPE_PROJECTILE_BIT));
	if (!tracer) {
		return;
	}
	if ((weaponnum >= WEAPON_RADUVU2 && weaponnum <= WEAPON_VUDAVARIRUD) ||
		(weaponnum >= WEAPON_REAPER && weaponnum <= WEAPON_VAZADIRO) || weaponnum == WEAPON_TRANQUILIZER) {
		beamCreateForHand(handnum);
		h->numfires++;
	} else if (weaponnum == WEAPON_LASER) {
		// Here beamCreateForHand runs after numfires has gone up; in the branch above it runs
		// before.
		h->numfires++;
		beamCreateForHand(handnum);
	}
}

void bgunUpdateSmoke(hand *h, s32 handnum, s32 weaponnum, weaponfunc *func)
{
	player *p = s_player();
	const bool shoot = s_isShoot(func);
	const bool magnum = weaponnum == WEAPON_RO357MAGNUM || weaponnum == WEAPON_RO357LX;
	if (h->firing) {
		if (!magnum) {
			h->gunsmokepoint += 0.2f;
		} else if (shoot) {
			h->gunsmokepoint += 0.6f;
		}
	}
	// Heat drains by 1 in 120 60ths, so slow single shots may never reach the smoke thresholds
	// below, while quick ones add up.
	h->gunsmokepoint -= g_Vars.lvupdate60f / 120.0f;
	if (h->gunsmokepoint < 0.0f) {
		h->gunsmokepoint = 0.0f;
	}

	if (shoot) {
		// With a second gun in use heat counts 1.5 times, so the 0.66 limit is already passed at
		// 0.44.
		const f32 heat = (p->hands[1].inuse ? 1.5f : 1.0f) * h->gunsmokepoint;
		h->forcecreatesmoke = 0;
		switch (weaponnum) {
		case WEAPON_RADUVU2:
		case WEAPON_RADUVU2_SCOPE:
			if (heat > 0.66f) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_DORAVE4:
		case WEAPON_VERAVO:
			if (heat > 0.75f) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_RO357MAGNUM:
		case WEAPON_RO357LX:
			if (heat > 0.9f) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_VOZ150:
		case WEAPON_DRAGON:
		case WEAPON_K7AVENGER:
		case WEAPON_AR34:
		case WEAPON_VUDAVARIRUD:
			h->forcecreatesmoke = 1;
			if (h->burstbullets > 14) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_CYCLONE:
		case WEAPON_LAPTOPGUN:
			if (h->burstbullets > 20) {
				h->createsmoke = 1;
			}
			h->forcecreatesmoke = 1;
			break;
		case WEAPON_RCP120:
			h->forcecreatesmoke = 1;
			if (h->burstbullets > 25) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_REAPER:
			h->forcecreatesmoke = 1;
			if (h->firing) {
				h->createsmoke = 1;
			}
			break;
		case WEAPON_SHOTGUN:
			if (h->firing) {
				h->createsmoke = 1;
			}
			break;
		default:
			break;
		}
	}

	// createsmoke stays set until a puff is made. Weapons without forcecreatesmoke therefore hold
	// their smoke back until the hand leaves the attack state.
	if (!h->createsmoke || (h->state == HANDSTATE_ATTACK && !h->forcecreatesmoke)) {
		return;
	}
	s16 type = 17;
	if (weaponnum == WEAPON_RADUVU2 || weaponnum == WEAPON_RADUVU2_SCOPE || weaponnum == WEAPON_DORAVE4 ||
		weaponnum == WEAPON_VERAVO || magnum) {
		type = 15;
	} else if (weaponnum == WEAPON_SHOTGUN) {
		type = 18;
	} else if (weaponnum == WEAPON_REAPER) {
		type = 16;
	}
	h->gunsmokepoint = 0.0f;
	RoomNum rooms[2] = {(RoomNum)p->cam_room, -1};
	// If no smoke could be created the request stays set and is tried again on the next call,
	// although the heat is already cleared.
	if (smokeCreateForHand(&h->muzzlepos, rooms, type, handnum)) {
		h->createsmoke = 0;
	}
}

// [SECTION] Veravo charge

void bgunTickVeravoCharge(void)
{
	player *p = s_player();
	for (s32 i = 0; i < 2; i++) {
		hand *h = &p->hands[i];
		if (i == 1 && !h->inuse) {
			continue;
		}
		f32 &charge = h->matmot1;
		bool charging = false;
		const f32 t = g_Vars.lvupdate60freal;
		if (bgunIsReloading(h)) {
			charge = 0.0f;
		} else if (h->gset.weaponfunc == 1) {
			// Charging takes 100 60ths to reach 5. At 5, or with one cartridge left, charging
			// stays false: the hum stops but the charge is kept.
			if (h->loadedammo[0] > 1 && charge < 5.0f) {
				const f32 before = charge;
				charge += 0.05f * t;
				if (charge > 5.0f) {
					charge = 5.0f;
				}
				charging = true;
				// Each whole unit of charge costs one cartridge, never the last one.
				for (s32 w = (s32)before; w < (s32)charge && h->loadedammo[0] > 1; w++) {
					h->loadedammo[0]--;
				}
			}
		} else {
			// With the other function selected the charge leaks away ten times more slowly than it
			// builds, 1000 60ths from full to empty.
			charge -= 0.005f * t;
			if (charge < 0.0f) {
				charge = 0.0f;
			}
		}

		if (charging && charge > 0.1f && !h->audiohandle && g_Vars.lvupdate240 != 0) {
			sndStart(0, SFX_VERAVO_CHARGE, &h->audiohandle, -1, -1, -1.0f, -1, -1);
		}
		if (h->audiohandle) {
			if (!charging || charge < 0.1f) {
				audioStop(h->audiohandle);
			} else {
				// Pitch rises with the charge, from 0.5 towards about 2.17, with a wobble of 0.03
				// either way. As the fraction goes from 0 to 1 the sine completes 16 whole cycles,
				// so the wrap makes no jump.
				s_pitch(h->audiohandle, charge / 3.0f + 0.5f + 0.03f * sinf(PI * g_20SecIntervalFrac * 32.0f));
			}
		}
	}
}

} // extern "C"
