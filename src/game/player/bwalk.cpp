/*
 * The walk mode (move mode 0): a walking player's input, the horizontal
 * step with collision, sliding along walls and pushing what blocks the
 * way, leaning, crouching, ladders and escalators, and on the host the
 * pull of a client's player toward the position its client reported. The
 * vertical step (ground, gravity, jumps, landing) is in bwalk_vertical.cpp.
 *
 * A frame (bwalkTick): remember the position, turn, derive the view
 * angles, step horizontally, step vertically, update the rooms, place the
 * eye. Walking speed is the head animation's displacement (headpos, made
 * by the head step of bhead.cpp): the move vector is headpos turned into
 * the world by the facing, plus the lean, the residual vehicle speed and
 * any forced drift.
 *
 * Units: world units, 60ths of a second; headings in degrees, turn amounts
 * handed to the collision move in radians on a circle of 6.282185. The
 * player's box (playerGetBbox) starts 30 above the feet, so lower steps
 * pass the horizontal move and the vertical step climbs them.
 *
 * Index:
 *   [SECTION] entering the mode and input
 *   [SECTION] crouch and lean
 *   [SECTION] the frame
 *   [SECTION] the horizontal step
 *   [SECTION] collision move and pushing
 *   [SECTION] sliding
 *   [SECTION] remote players on the host
 */
#include <math.h>

#include "bmove_local.h"
#include "edgeslide_local.h"
#include "crash.h"
#include "system.h"
#include "framesvc.h"
#include "bootsvc.h"
#include "net.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/debug.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propmotion.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

namespace {

constexpr f32 DEG2RAD = 0.017450513f;
constexpr f32 FULLTURN = 6.282185f;
constexpr u32 CDTYPES_ALL = 63;
constexpr u32 CDTYPES_BG = 32;
constexpr s32 SFX_PICKUP_LASER = 242;

player *s_cur() { return g_Vars.currentplayer; }

f32 s_rampToward(f32 value, f32 target, f32 step)
{
	if (value < target) {
		value += step;
		return value > target ? target : value;
	}
	if (value > target) {
		value -= step;
		return value < target ? target : value;
	}
	return value;
}

/* A normal multiplayer match scales every ramp target by the player's speed setting. */
f32 s_matchTarget(f32 target)
{
	if (g_Vars.normmplayerisrunning && g_Vars.currentplayerstats) {
		const s32 idx = g_Vars.currentplayerstats->mpindex;

		if (idx >= 0 && idx < MAX_MPPLAYERCONFIGS) {
			target *= (g_PlayerConfigsArray[idx].base.unk1c + 25) / 100.0f;
		}
	}
	return target;
}

void s_updateSpeedSideways(f32 target, f32 step)
{
	player *p = s_cur();
	p->speedstrafe = s_rampToward(p->speedstrafe, s_matchTarget(target), step);
	p->speedsideways = p->speedstrafe;
}

void s_updateSpeedForwards(f32 target, f32 step)
{
	player *p = s_cur();
	p->speedgo = s_rampToward(p->speedgo, s_matchTarget(target), step);
	p->speedforwards = p->speedgo;
}

f32 s_clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

extern "C" {

// [SECTION] entering the mode and input

void bwalkInit(void)
{
	player *p = s_cur();
	const s32 prevmode = p->varekmovemode;

	p->varekmovemode = MOVEMODE_WALK;
	p->varekonground = 0;
	p->tank = nullptr;
	p->unk1af0 = nullptr;
	p->varekonturret = 0;
	p->swaypos = 0;
	p->swayoffset = 0;
	p->swaytarget = 0;
	p->swayoffset0 = 0;
	p->swayoffset2 = 0;
	p->isfalling = 0;
	p->fallstart = 0;
	p->gunextraaimx = 0;
	p->gunextraaimy = 0;
	p->varekforcespeed = {};
	p->bdeltapos = {{{0, -0.0001f, 0}}};

	if (prevmode != MOVEMODE_WALK && prevmode != MOVEMODE_CUTSCENE) {
		p->sumcrouch = 0;
		p->crouchheight = 0;
		p->crouchtime240 = 0;
		p->crouchfall = 0;
		p->crouchspeed = 0;
		p->crouchoffset = 0;
		p->guncloseroffset = 0;
		p->crouchpos = 2;
		p->autocrouchpos = 2;
	}

	bwalkUpdateCrouchOffsetReal();

	if (prevmode != MOVEMODE_WALK && prevmode != MOVEMODE_GRAB) {
		p->varekshotspeed = {};
		p->speedsideways = 0;
		p->speedstrafe = 0;
		p->speedgo = 0;
		p->speedmaxtime60 = 0;
		p->speedforwards = 0;
		p->speedtheta = 0;
		p->speedthetacontrol = 0;
		p->speedboost = 1;
	}

	if (p->walkinitmove) {
		const coord &look = p->varek2.unk1c;
		const coord &up = p->varek2.unk28;
		mtx00016b58(&p->walkinitmtx, 0, 0, 0, -look.x, -look.y, -look.z, up.x, up.y, up.z);
		p->walkinitt = 0;
		p->walkinitt2 = 0;
		p->walkinitstart = p->prop->pos;

		coord delta = {{{p->walkinitpos.x - p->prop->pos.x, 0, p->walkinitpos.z - p->prop->pos.z}}};
		// The hoverbike's own perimeter must not block the step off it.
		prop *bike = p->hoverbike;
		if (bike) {
			propSetPerimEnabled(bike, 0);
		}
		bwalkCalculateNewPositionWithPush(&delta, 0, 1, 0, CDTYPES_ALL);
		if (bike) {
			propSetPerimEnabled(bike, 1);
		}
	} else if (prevmode != MOVEMODE_WALK && prevmode != MOVEMODE_GRAB) {
		p->moveinitspeed = {};
	}
}

void bwalkApplyMoveData(movedata *data)
{
	player *p = s_cur();

	if (p->walkinitmove) {
		return;
	}

	if (data->digitalstepleft) {
		s_updateSpeedSideways(-1, 0.2f * data->digitalstepleft);
	} else if (data->digitalstepright) {
		s_updateSpeedSideways(1, 0.2f * data->digitalstepright);
	} else if (data->unk14) {
		s_updateSpeedSideways(data->analogstrafe / 70.0f, 0.2f * g_Vars.lvupdate60);
	} else {
		s_updateSpeedSideways(0, 0.2f * g_Vars.lvupdate60);
	}

	const f32 fstep = g_Vars.lvupdate60freal;
	if (data->digitalstepforward) {
		s_updateSpeedForwards(1, fstep);
		p->speedmaxtime60 += g_Vars.lvupdate60;
	} else if (data->digitalstepback) {
		s_updateSpeedForwards(-1, fstep);
	} else if (data->canlookahead) {
		s_updateSpeedForwards(data->analogwalk / 70.0f, fstep);
	} else {
		s_updateSpeedForwards(0, fstep);
	}

	if (data->canlookahead) {
		if (data->analogwalk > 60) {
			p->speedmaxtime60 += g_Vars.lvupdate60;
		} else {
			p->speedmaxtime60 = 0;
		}
	}

	p->speedforwards = s_clamp(p->speedforwards, -1, 1);
	p->speedsideways = s_clamp(p->speedsideways, -1, 1);
	p->speedforwards *= 1.08f;
	p->speedforwards *= p->speedboost;

	if (!((data->canlookahead || data->digitalstepforward) && bmoveGetCrouchPos() == 2)) {
		p->speedmaxtime60 = 0;
	}

	if (data->rleanleft) {
		bwalkSetSwayTarget(-1);
	} else if (data->rleanright) {
		bwalkSetSwayTarget(1);
	} else if (data->analoglean != 0) {
		bwalkSetSwayTargetf(data->analoglean);
	} else {
		bwalkSetSwayTarget(0);
	}

	for (; data->crouchdown > 0; data->crouchdown--) {
		bwalkAdjustCrouchPos(-1);
	}
	for (; data->crouchup > 0; data->crouchup--) {
		bwalkAdjustCrouchPos(1);
	}

	p->eyesshut = data->eyesshut;
}

void bwalkHandleActivate(void)
{
	if (s_cur()->walkinitmove) {
		s_cur()->varekactivateorreload = 0;
	}
}

void bwalkUpdateSpeedTheta(void)
{
}

void bwalk0f0c4d98(void)
{
}

// [SECTION] crouch and lean

void bwalkAdjustCrouchPos(s32 value)
{
	player *p = s_cur();
	p->crouchpos += value;

	if (p->crouchpos < 0) {
		p->crouchpos = 0;
	} else if (p->crouchpos > 2) {
		p->crouchpos = 2;
	}
}

void bwalkSetSwayTarget(s32 value)
{
	s_cur()->swaytarget = value * 75.0f;
}

void bwalkSetSwayTargetf(f32 value)
{
	s_cur()->swaytarget = value * 75.0f;
}

void bwalkApplyCrouchSpeed(void)
{
	player *p = s_cur();
	const s32 pos = bmoveGetCrouchPos();

	if (pos == 1) {
		p->speedsideways *= 0.5f;
		p->speedforwards *= 0.5f;
	} else if (pos == 0) {
		p->speedsideways *= 0.35f;
		p->speedforwards *= 0.35f;
	}
}

void bwalkApplyAdsSpeed(void)
{
	player *p = s_cur();

	if (p->insightaimmode) {
		p->speedsideways *= 0.5f;
		p->speedforwards *= 0.5f;
	}
}

void bwalkUpdateCrouchOffsetReal(void)
{
	player *p = s_cur();
	const f32 h = p->vv_eyeheight;

	// A short body squats less, so the eye never goes below 69.
	if (h - 90 * h / 159 < 69) {
		p->crouchoffsetreal = (s32)((h - 69) / 90 * p->crouchoffset);
	} else {
		p->crouchoffsetreal = (s32)(h / 159 * p->crouchoffset);
	}

	p->crouchoffsetsmall = p->crouchoffset;
	p->crouchoffsetrealsmall = p->crouchoffsetreal;
}

static f32 s_crouchTarget(void)
{
	switch (bmoveGetCrouchPos()) {
	case 0:
		return -90;
	case 1:
		return -45;
	default:
		return 0;
	}
}

void bwalkUpdateCrouchOffset(void)
{
	player *p = s_cur();
	const f32 target = s_crouchTarget();

	if (p->crouchoffset != target) {
		const f32 savedoffset = p->crouchoffset;
		const s32 savedreal = p->crouchoffsetreal;
		const f32 savedsmall = p->crouchoffsetsmall;
		const s32 savedrealsmall = p->crouchoffsetrealsmall;

		applySpeed(&p->crouchoffset, target, &p->crouchspeed, 0.5f, 0.5f, 5);
		bwalkUpdateCrouchOffsetReal();

		if (!bwalkTryMoveUpwards(0)) {
			// No room for that height: stay and give up one crouch step.
			p->crouchoffset = savedoffset;
			p->crouchoffsetreal = savedreal;
			p->crouchoffsetsmall = savedsmall;
			p->crouchoffsetrealsmall = savedrealsmall;
			p->crouchspeed = 0;
			bwalkAdjustCrouchPos(-1);
		}
	}

	if (p->crouchoffset == target) {
		p->crouchspeed = 0;
	}

	p->guncloseroffset = p->crouchoffset / -90;
}

s32 bwalkCanUncrouch(void)
{
	player *p = s_cur();
	const f32 target = s_crouchTarget();

	if (p->crouchoffset == target) {
		return 1;
	}

	const f32 savedoffset = p->crouchoffset;
	const s32 savedreal = p->crouchoffsetreal;
	const f32 savedsmall = p->crouchoffsetsmall;
	const s32 savedrealsmall = p->crouchoffsetrealsmall;
	const f32 savedspeed = p->crouchspeed;

	p->crouchoffset = target;
	bwalkUpdateCrouchOffsetReal();
	const s32 result = bwalkCanMoveUpwards(0);

	p->crouchoffset = savedoffset;
	p->crouchoffsetreal = savedreal;
	p->crouchoffsetsmall = savedsmall;
	p->crouchoffsetrealsmall = savedrealsmall;
	p->crouchspeed = savedspeed;
	return result;
}

// [SECTION] the frame

static void s_horizontalStep(void);

void bwalkTick(void)
{
	player *p = s_cur();

	if (!p) {
		crashBreadcrumbPush("BWALK.TICK player=%d (null currentplayer)", g_Vars.currentplayernum);
		return;
	}

	prop *pr = p->prop;
	crashBreadcrumbPush("BWALK.TICK player=%d pos=(%.0f,%.0f,%.0f) room=%d floorroom=%d", g_Vars.currentplayernum,
			pr->pos.x, pr->pos.y, pr->pos.z, pr->rooms[0], p->floorroom);

	p->varekprevpos = pr->pos;
	roomsCopy(pr->rooms, p->varekprevrooms);

	coord zero = {};
	bwalkCalculateNewPosition(&zero, g_Vars.lvupdate60freal * p->speedtheta * DEG2RAD * 3.5f, 1, 0, CDTYPES_ALL);

	bmoveUpdateVerta();

	if (p->isremote) {
		bwalkUpdateRemote();
	} else {
		s_horizontalStep();
	}

	bwalkUpdateVertical();

	for (s32 i = 0; i < 8 && pr->rooms[i] != -1; i++) {
		if (pr->rooms[i] == p->floorroom) {
			propDeregisterRooms(pr);
			pr->rooms[0] = p->floorroom;
			pr->rooms[1] = -1;
			break;
		}
	}

	bmoveUpdateRooms(p);
	objectiveCheckRoomEntered(pr->rooms[0]);

	coord eye = pr->pos;
	if (p->walkinitmove) {
		const f32 u = 1 - p->walkinitt2;
		eye.x = pr->pos.x + (p->walkinitstart.x - p->walkinitpos.x) * u;
		eye.y = pr->pos.y + (p->walkinitstart.y - pr->pos.y) * u;
		eye.z = pr->pos.z + (p->walkinitstart.z - p->walkinitpos.z) * u;
	}
	bmove0f0cc19c(&eye);

	playerUpdatePerimInfo();
	doorsCheckAutomatic();
}

// [SECTION] the horizontal step

static void s_gunTail(void)
{
	player *p = s_cur();
	const f32 c = s_clamp(p->speedverta / 0.7f + p->crouchspeed / 5, -1, 1);
	f32 breathing = bheadGetBreathingValue();

	if (p->headanim == 1) {
		breathing *= 1.2f;
	}

	bgun0f09d8dc(breathing, p->gunspeed, c, p->speedtheta, 0);
	bgunSetAdjustPos(p->vv_verta360 * DEG2RAD);
}

static f32 s_leanCrouchScale(f32 v)
{
	const player *p = s_cur();

	if (p->crouchoffset < -45) {
		return v * 0.35f;
	}
	if (p->crouchoffset < 0) {
		return v * 0.5f;
	}
	return v;
}

static void s_horizontalStep(void)
{
	player *p = s_cur();
	prop *pr = p->prop;
	const f32 fr = g_Vars.lvupdate60freal;

	// 1. Speed scale by body height; the briefcase slows, "Fast Movement" speeds.
	f32 term = p->vv_eyeheight - 159;
	if (g_Vars.mplayerisrunning && (g_MpSetup.scenario == 1 || g_MpSetup.scenario == 5) && invHasBriefcase()) {
		term = -63.6f;
	}
	f32 k = term / 353.3333f + 1;
	if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x100)) {
		k *= 1.25f;
	}

	// 2. Stepping off the hoverbike: the view turns from the seat, no walking.
	if (p->walkinitmove) {
		p->walkinitt += fr / 60;
		if (p->walkinitt >= 1) {
			p->walkinitt = 1;
			p->walkinitmove = 0;
		}
		p->walkinitt2 = 1 - (cosf(3.1410925f * p->walkinitt) + 1) / 2;
		bmoveUpdateHead(0, 0, 0, &p->walkinitmtx, 1 - p->walkinitt2);
		p->gunspeed = 0;

		coord move = {};
		bmoveUpdateMoveInitSpeed(&move);
		bwalkCalculateNewPositionWithPush(&move, 0, 1, 0, CDTYPES_ALL);
		s_gunTail();
		return;
	}

	// 3. A remote player's speeds are the ones its own machine's walk sent, slowed there already: slowing
	// them again at every machine they pass through made a relayed squat-walk look like standing still.
	if (!p->isremote) {
		bwalkApplyCrouchSpeed();
		bwalkApplyAdsSpeed();
	}
	bwalkUpdateCrouchOffset();

	// The knock-back split into its part along the facing (f) and across it (s).
	f32 f, s;
	bmove0f0cba88(&f, &s, &p->varekshotspeed, p->vv_sintheta, p->vv_costheta);

	// 4. Lean target, a quarter turn to the side of the facing.
	const coord F = p->varek2.unk00;
	f32 lx = s_leanCrouchScale(p->swaytarget * k * -F.z);
	f32 lz = s_leanCrouchScale(p->swaytarget * k * F.x);
	f32 dx = lx - p->swayoffset0;
	f32 dz = lz - p->swayoffset2;
	f32 d = sqrtf(dx * dx + dz * dz);

	// 5. The lean's speed limit.
	s32 n = g_Vars.lvupdate60;
	f32 t = fr;
	if (fr > 4) {
		n = 4;
		t = 4;
	}
	f32 a = 0;
	for (s32 i = 0; i < n; i++) {
		a += (d - a) * 0.1f;
	}
	const f32 limit = s_leanCrouchScale(t * 3.75f + a);
	if (d > limit) {
		dx *= limit / d;
		dz *= limit / d;
	}

	// 6. Movement intensity and exertion.
	f32 g = fabsf(0.8f * (s + p->speedsideways));
	if (fabsf(f + p->speedforwards) > g) {
		g = fabsf(f + p->speedforwards);
	}
	if (fabsf(0.8f * p->speedtheta) > g) {
		g = fabsf(0.8f * p->speedtheta);
	}
	if (d >= 0.1f && g < 0.8f) {
		g = 0.8f;
		p->varekbreathing += 0.05f * fr / 900;
	} else if (g >= 0.75f) {
		p->varekbreathing += (g - 0.75f) * fr / 900;
	} else {
		p->varekbreathing -= (0.75f - g) * fr / 2700;
	}
	p->varekbreathing = s_clamp(p->varekbreathing, 0, 1);

	// 7. The head step makes this frame's displacement.
	bmove0f0cc654(g, f + k * p->speedforwards,
			(s + k * p->speedsideways) * fr * 0.5f * g_HeadAnims[1].translateperframe);
	p->gunspeed = g;

	// 8. The head's displacement turned into the world, plus the lean.
	const coord H = p->headpos;
	coord M = {{{(F.x * H.z - F.z * H.x) * fr + dx, 0, (F.z * H.z + F.x * H.x) * fr + dz}}};

	// 9 to 11.
	bmoveUpdateMoveInitSpeed(&M);
	if (debugIsTurboModeEnabled()) {
		M.x += 10 * fr * (F.x * p->speedforwards - F.z * p->speedsideways);
		M.z += 10 * fr * (F.z * p->speedforwards + F.x * p->speedsideways);
	}
	if (p->varekforcespeed.x != 0 || p->varekforcespeed.z != 0) {
		M.x += p->varekforcespeed.x * fr;
		M.z += p->varekforcespeed.z * fr;
	}

	// 12. Ladders: pushing into one climbs at 30 % of the push.
	if (p->onladder) {
		coord N = p->laddernormal;
		const f32 nlen = sqrtf(N.x * N.x + N.z * N.z);
		if (nlen > 0) {
			N.x /= nlen;
			N.z /= nlen;
		}
		const f32 pdot = M.x * N.x + M.z * N.z;

		if (pdot >= 4 * fr) {
			p->ladderupdown = 0;
		} else {
			bool climb = pdot > 0;

			if (!climb) {
				f32 radius, ymax, ymin;
				playerGetBbox(pr, &radius, &ymax, &ymin);
				climb = cd0002a13c(&pr->pos, 1.1f * radius, ymax - pr->pos.y, p->vv_manground + 1 - pr->pos.y,
						pr->rooms, 0x8040) != 0;
			}

			if (climb) {
				M.x -= N.x * pdot;
				M.z -= N.z * pdot;
				p->ladderupdown = -pdot * 0.3f;
			} else {
				p->ladderupdown = 0;
			}

			M.x *= 0.3f;
			M.z *= 0.3f;
		}
	}

	// 13. An escalator step carries its rider.
	if (p->lift && p->lift->obj && p->lift->type == PROPTYPE_OBJ && p->lift->obj->type == OBJTYPE_ESCASTEP) {
		const escalatorobj *esc = (const escalatorobj *)p->lift->obj;
		M.x += p->lift->pos.x - esc->prevpos.x;
		M.z += p->lift->pos.z - esc->prevpos.z;
	}

	// 14. Move, sliding along walls unless leaning.
	const f32 beforex = pr->pos.x;
	const f32 beforez = pr->pos.z;
	bwalk0f0c63bc(&M, p->swaytarget == 0, CDTYPES_ALL);
	bwalkClampAirborneLateralEntry();

	// 15. What the body really moved damps the knock-back, the speeds and the lean.
	const f32 A[2] = {pr->pos.x - p->varekprevpos.x, pr->pos.z - p->varekprevpos.z};
	const f32 Mv[2] = {M.x, M.z};
	f32 *shot[2] = {&p->varekshotspeed.x, &p->varekshotspeed.z};

	for (s32 i = 0; i < 2; i++) {
		const f32 av = A[i];
		const f32 mv = Mv[i];
		f32 &sv = *shot[i];

		if (av >= 0) {
			if (sv > 0) {
				if (mv >= 0 && mv > av) {
					sv *= av / mv;
				}
			} else if (mv < 0) {
				sv = 0;
			}
		} else {
			if (sv < 0) {
				if (mv <= 0 && mv < av) {
					sv *= av / mv;
				}
			} else if (mv > 0) {
				sv = 0;
			}
		}
	}

	const f32 side[2] = {-F.z, F.x};
	const f32 plannedside = M.x * side[0] + M.z * side[1];
	const f32 actualside = A[0] * side[0] + A[1] * side[1];
	if (plannedside != 0 && (plannedside > 0) == (p->speedstrafe > 0) && p->speedstrafe != 0) {
		const f32 r = actualside / plannedside;
		if (r <= 0) {
			p->speedstrafe = 0;
		} else if (r < 1) {
			p->speedstrafe *= r;
		}
	}
	const f32 plannedfwd = M.x * F.x + M.z * F.z;
	const f32 actualfwd = A[0] * F.x + A[1] * F.z;
	if (plannedfwd != 0 && (plannedfwd > 0) == (p->speedgo > 0) && p->speedgo != 0) {
		const f32 r = actualfwd / plannedfwd;
		if (r <= 0) {
			p->speedgo = 0;
		} else if (r < 1) {
			p->speedgo *= r;
		}
	}

	const f32 movedx = pr->pos.x - beforex;
	const f32 movedz = pr->pos.z - beforez;
	const f32 mm = M.x * M.x + M.z * M.z;
	// The lean never passes its target: a push larger than a vanishing planned move would give an endless
	// ratio, and a lean that was already there times that ratio is no number at all.
	f32 q = mm > 0 ? sqrtf((movedx * movedx + movedz * movedz) / mm) : 0;
	if (!(q <= 1)) {
		q = 1;
	}
	p->swayoffset0 += dx * q;
	p->swayoffset2 += dz * q;

	// 16.
	s_gunTail();
}

// [SECTION] collision move and pushing

s32 bwalkCalculateNewPosition(coord *vel, f32 rotateamount, s32 apply, f32 extrawidth, s32 checktypes)
{
	player *p = s_cur();
	prop *pr = p->prop;
	s32 result = 1;
	coord dst = pr->pos;
	RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	bool tested = false;

	g_Vars.enableslopes = (p->floorflags & 0x0100) ? 0 : 1;

	if (vel->x != 0 || vel->y != 0 || vel->z != 0) {
		if (p->tank) {
			propSetPerimEnabled(p->tank, 0);
		}
		playerSetPerimEnabled(pr, 0);

		dst.x += vel->x;
		dst.y += vel->y;
		dst.z += vel->z;

		if (!g_Vars.varekcollisions) {
			checktypes = CDTYPES_BG;
		}

		f32 radius, ymax, ymin;
		playerGetBbox(pr, &radius, &ymax, &ymin);
		radius += extrawidth;
		const f32 top = ymax - pr->pos.y;
		const f32 bottom = ymin - pr->pos.y;

		RoomNum morerooms[21];
		morerooms[0] = -1;
		func0f065dfc(&pr->pos, pr->rooms, &dst, dstrooms, morerooms, 20);
		bmoveFindEnteredRoomsByPos(p, &dst, dstrooms);
		bmoveFindEnteredRoomsByPos(p, &dst, morerooms);

		const f32 half = radius * 0.5f;
		if (vel->x > half || vel->x < -half || vel->z > half || vel->z < -half) {
			result = cdExamCylMove06(&pr->pos, pr->rooms, &dst, dstrooms, radius, checktypes, 1, top, bottom);
			if (result == 1) {
				result = cdExamCylMove02(&pr->pos, &dst, radius, dstrooms, checktypes, 1, top, bottom);
			}
		} else {
			result = cdExamCylMove02(&pr->pos, &dst, radius, morerooms, checktypes, 1, top, bottom);
		}
		tested = true;

		if (p->tank) {
			propSetPerimEnabled(p->tank, 1);
		}
		playerSetPerimEnabled(pr, 1);
	}

	if (apply && result == 1) {
		p->vv_theta += rotateamount * 360 / FULLTURN;
		while (p->vv_theta < 0) {
			p->vv_theta += 360;
		}
		while (p->vv_theta >= 360) {
			p->vv_theta -= 360;
		}

		pr->pos = dst;
		if (tested) {
			roomsCopy(dstrooms, pr->rooms);
		}
	}

	g_Vars.enableslopes = 1;
	return result;
}

void bwalk0f0c3b38(coord *reltarget, defaultobj *obj)
{
	prop *objprop = obj->prop;
	const coord pos = objprop->pos;
	const coord T = {{{pos.x + reltarget->x, pos.y, pos.z + reltarget->z}}};
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord N = cdEdgeNormalXZ(&e1, &e2);

	// Where the line through T along N meets the edge's line (horizontally).
	coord P;
	const f32 ex = e2.x - e1.x;
	const f32 ez = e2.z - e1.z;
	const f32 denom = N.x * ez - N.z * ex;
	if (denom != 0) {
		const f32 u = ((e1.x - T.x) * ez - (e1.z - T.z) * ex) / denom;
		P = {{{T.x + N.x * u, T.y, T.z + N.z * u}}};
	} else if (N.x != 0 || N.z != 0) {
		P = e1;
	} else {
		P = T;
	}

	const f32 fr = g_Vars.lvupdate60freal;
	coord velocity = {{{(T.x - pos.x) / fr, 0, (T.z - pos.z) / fr}}};
	func0f082e84(obj, &P, &N, &velocity, 0);
}

static s32 s_pushChr(prop *obstacle, coord *vel)
{
	player *p = s_cur();
	chrdata *chr = obstacle->chr;

	if (!chr) {
		return 0;
	}

	if (g_Vars.normmplayerisrunning) {
		if (!p->prop->chr || !chrCompareTeams(p->prop->chr, chr, 1)) {
			return 0;
		}
	} else {
		if (!(chr->chrflags & 0x1000000)) {
			return 0;
		}
		if (g_Vars.antiplayernum >= 0 && p != g_Vars.varek && (chr->hidden & 0x40000000)) {
			return 0;
		}
	}

	const f32 v = sqrtf(vel->x * vel->x + vel->z * vel->z) / g_Vars.lvupdate60f;
	const f32 ox = obstacle->pos.x - p->prop->pos.x;
	const f32 oz = obstacle->pos.z - p->prop->pos.z;
	const f32 olen = sqrtf(ox * ox + oz * oz);

	if (olen == 0) {
		return 0;
	}

	// Pushed away from the player at half the player's speed.
	chr->pushspeed[0] = ox * v / olen * 0.5f;
	chr->pushspeed[1] = oz * v / olen * 0.5f;
	coord want = {{{obstacle->pos.x + chr->pushspeed[0] * g_Vars.lvupdate60f, obstacle->pos.y,
			obstacle->pos.z + chr->pushspeed[1] * g_Vars.lvupdate60f}}};
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	chrCalculatePushPos(chr, &want, rooms, 0);

	obstacle->pos = want;
	if (rooms[0] != -1) {
		roomsCopy(rooms, obstacle->rooms);
	}
	chr0f0220ac(chr);
	if (chr->model) {
		modelSetRootPosition(chr->model, &obstacle->pos);
	}
	return 1;
}

s32 bwalkCalculateNewPositionWithPush(coord *vel, f32 rotateamount, s32 apply, f32 extrawidth, s32 checktypes)
{
	player *p = s_cur();
	s32 result = bwalkCalculateNewPosition(vel, rotateamount, apply, extrawidth, checktypes);

	if (result != 0) {
		return result;
	}

	prop *obstacle = cdGetObstacleProp();
	if (!obstacle || g_Vars.lvupdate240 <= 0) {
		return result;
	}

	if (obstacle->type == PROPTYPE_OBJ && obstacle->obj) {
		defaultobj *obj = obstacle->obj;

		if (obj->hidden & (0x4000000 | 0x8000000)) {
			return result;
		}
		if (!p->unk1af0 && obj->type == OBJTYPE_TANK) {
			p->tank = obstacle;
			return result;
		}
		if (!(obj->flags3 & 1)) {
			return result;
		}

		p->speedmaxtime60 = 0;
		projectile *proj = (obj->hidden & 0x80) ? obj->projectile : nullptr;
		if (proj && (proj->flags & 0x1000)) {
			return result;
		}

		bwalk0f0c3b38(vel, obj);

		if (proj && (proj->flags & 0x800)) {
			const s32 moved = projectileTick(obj);
			proj->flags |= 0x1000;
			if (moved) {
				proj->flags |= 0x2000;
				return bwalkCalculateNewPosition(vel, rotateamount, apply, extrawidth, checktypes);
			}
			proj->flags &= ~0x2000;
		}
		return result;
	}

	if (obstacle->type == PROPTYPE_DOOR && obstacle->obj) {
		doorobj *door = (doorobj *)obstacle->obj;

		if ((door->doorflags & 0x0400) && !p->isdead) {
			coord e1, e2;
			cdGetEdge(&e1, &e2, __LINE__, __FILE__);
			coord dir = cdEdgeNormalXZ(&e1, &e2);
			chrDamageByLaser(p->prop->chr, 0.4f, &dir, nullptr, p->prop);
			psCreate(nullptr, p->prop, SFX_PICKUP_LASER, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
		}
		return result;
	}

	if (obstacle->type == PROPTYPE_CHR) {
		if (s_pushChr(obstacle, vel)) {
			return bwalkCalculateNewPosition(vel, rotateamount, apply, extrawidth, checktypes);
		}
	}

	return result;
}

// [SECTION] sliding

/* The whole move; on a block, the first obstacle edge. */
static s32 bwalk0f0c4764(coord *delta, coord *edge1, coord *edge2, s32 types)
{
	const s32 result = bwalkCalculateNewPositionWithPush(delta, 0, 1, 0, types);

	if (result == 0) {
		cdGetEdge(edge1, edge2, __LINE__, __FILE__);
	}
	return result;
}

/* Up to the wall: a quarter of the way to the contact; 0 when a second, different wall stops that. */
static s32 bwalk0f0c47d0(coord *delta, const coord *e1a, const coord *e1b, coord *e2a, coord *e2b, s32 types)
{
	if (!cd00024ea4()) {
		return -1;
	}

	const f32 frac = cd00024e98() * 0.25f;
	coord part = {{{delta->x * frac, delta->y * frac, delta->z * frac}}};
	const s32 result = bwalkCalculateNewPositionWithPush(&part, 0, 1, 0, types);

	if (result == 1) {
		return 1;
	}
	if (result != 0) {
		return -1;
	}

	cdGetEdge(e2a, e2b, __LINE__, __FILE__);
	if (edgeSlideSameEdge(e1a, e1b, e2a, e2b)) {
		return -1;
	}
	return 0;
}

/* Along an edge: the move projected on the edge's horizontal direction. */
static s32 bwalk0f0c494c(coord *delta, const coord *ea, const coord *eb, s32 types)
{
	coord move;
	if (!edgeSlideAlong(delta, ea, eb, &move)) {
		return -1;
	}
	return bwalkCalculateNewPositionWithPush(&move, 0, 1, 0, types);
}

/* Around the corner of an edge that lies within reach of the destination. */
static s32 bwalk0f0c4a5c(coord *delta, const coord *ea, const coord *eb, s32 types)
{
	player *p = s_cur();
	const prop *pr = p->prop;
	f32 radius, ymax, ymin;
	playerGetBbox((prop *)pr, &radius, &ymax, &ymin);
	const f32 destx = pr->pos.x + delta->x;
	const f32 destz = pr->pos.z + delta->z;
	const coord *corner = edgeSlideCorner(
			pr->pos, ea, eb, [&](const coord *c) { return edgeSlideWithinSquare(c, destx, destz, radius); });
	coord move;
	if (!corner || !edgeSlideRound(pr->pos, corner, delta, &move)) {
		return 0;
	}
	return bwalkCalculateNewPositionWithPush(&move, 0, 1, 0, types) == 1 ? 1 : 0;
}

s32 bwalk0f0c63bc(coord *delta, u32 slide, s32 types)
{
	player *p = s_cur();
	coord e1a, e1b, e2a, e2b;

	p->varekonturret = 0;
	p->autocrouchpos = 2;

	const s32 full = bwalk0f0c4764(delta, &e1a, &e1b, types);
	if (full != 0) {
		return full;
	}

	const s32 first = bwalk0f0c47d0(delta, &e1a, &e1b, &e2a, &e2b, types);

	if (first != 0) {
		if (slide && bwalk0f0c494c(delta, &e1a, &e1b, types) <= 0) {
			bwalk0f0c4a5c(delta, &e1a, &e1b, types);
		}
		return 0;
	}

	// A second wall: up to it too, then along either wall or round either corner.
	coord e3a, e3b;
	bwalk0f0c47d0(delta, &e2a, &e2b, &e3a, &e3b, types);

	if (slide) {
		if (bwalk0f0c494c(delta, &e2a, &e2b, types) > 0) {
			return 0;
		}
		if (bwalk0f0c494c(delta, &e1a, &e1b, types) > 0) {
			return 0;
		}
		if (bwalk0f0c4a5c(delta, &e2a, &e2b, types) > 0) {
			return 0;
		}
		bwalk0f0c4a5c(delta, &e1a, &e1b, types);
	}
	return 0;
}

// [SECTION] remote players on the host

/* Puts a remote player's copy on a reported place when a player can stand there: inside a room with ground below. */
static bool s_placeRemoteCopy(player *p, const coord &target)
{
	prop *pr = p->prop;
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	func0f065e74(&pr->pos, pr->rooms, &target, rooms);
	bmoveFindEnteredRoomsByPos(p, &target, rooms);
	f32 ground = -30000;
	if (rooms[0] != -1) {
		ground = cdFindGroundInfoAtCyl(&target, p->varek2.radius, rooms, nullptr, nullptr, nullptr, nullptr, nullptr,
				nullptr);
	}
	if (rooms[0] == -1 || ground <= -30000 || ground > target.y) {
		return false;
	}
	pr->pos = target;
	roomsCopy(rooms, pr->rooms);
	return true;
}

void bwalkUpdateRemote(void)
{
	player *p = s_cur();
	netclient *cl = p->client;

	if (!cl) {
		s_horizontalStep();
		return;
	}

	const netplayermove &newest = cl->inmove[0];
	const netplayermove &older = cl->inmove[1];
	u32 moveticks = newest.tick - older.tick;
	if (moveticks > g_NetInterpTicks) {
		moveticks = g_NetInterpTicks;
	}
	cl->inmovetick = newest.tick;
	p->varekshotspeed = {};
	p->varekbreathing = 0;

	const coord target = newest.pos;
	const bool finite = isfinite(target.x) && isfinite(target.y) && isfinite(target.z);
	prop *pr = p->prop;

	bool forced = older.tick == 0 || (newest.ucmd & UCMD_TELEPORT) != 0;
	if (finite && !forced) {
		forced = fabsf(pr->pos.x - target.x) > 512 || fabsf(pr->pos.y - target.y) > 512
				|| fabsf(pr->pos.z - target.z) > 512;
	}

	s_horizontalStep();

	if (!finite) {
		// A report that is no position at all moves nobody.
		return;
	}

	if (forced) {
		if (!s_placeRemoteCopy(p, target)) {
			sysLogPrintf(LOG_WARNING, "BMOVE: ignoring forced position (%.1f,%.1f,%.1f) of player %d: not in the world",
					target.x, target.y, target.z, g_Vars.currentplayernum);
			return;
		}
		cl->lerpticks = g_NetInterpTicks + 1;
		return;
	}

	const u32 slide = p->swaytarget == 0;
	// The pull toward the report passes through characters: the owner's machine already kept its player clear of
	// them, and this machine's copies of them lag their owners, so one standing in the way here would hold the copy
	// short of its owner's place for good.
	const u32 types = CDTYPES_ALL & ~(CDTYPE_PLAYERS | CDTYPE_CHRS);
	if (moveticks > 0 && moveticks >= cl->lerpticks) {
		// The copy goes in a straight line from where it stands to the newest report over the ticks left of the
		// gap between the reports, so it stands on the report when they are over whatever the frames' lengths
		// (a share of the whole gap each frame would leave it short for as long as no newer report comes). A
		// frame longer than the ticks left reaches the report and stops there: stepping further overshoots,
		// upward through a ceiling too.
		const f32 left = (f32)(moveticks - cl->lerpticks);
		const f32 scale = left > g_Vars.lvupdate60freal ? g_Vars.lvupdate60freal / left : 1.0f;
		coord delta = {{{(target.x - pr->pos.x) * scale, (target.y - pr->pos.y) * scale,
				(target.z - pr->pos.z) * scale}}};
		bwalk0f0c63bc(&delta, slide, types);
		cl->lerpticks += g_Vars.lvupdate60;
	} else {
		// Without a gap between the reports, or once its ticks are over, the copy stands on the newest report: the
		// walk above still moves it on the speeds the owner sent last, and while the player rests no newer report
		// comes to take it back.
		coord delta = {{{target.x - pr->pos.x, target.y - pr->pos.y, target.z - pr->pos.z}}};
		bwalk0f0c63bc(&delta, slide, types);
		// What stands between here and the report on this machine (a wall corner the copy's walk cut, an object)
		// can hold the copy short for good; the owner stands there, so the copy does too.
		const f32 dx = target.x - pr->pos.x, dy = target.y - pr->pos.y, dz = target.z - pr->pos.z;
		if (dx * dx + dy * dy + dz * dz > 0.25f) {
			s_placeRemoteCopy(p, target);
		}
	}
}

} // extern "C"
