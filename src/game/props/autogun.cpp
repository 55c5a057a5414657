/*
 * Autoguns: turrets, ceiling guns, firing-range guns and deployed laptop
 * guns share one record.
 *
 * Per frame autogunTick picks a target (the locked one, a scanned
 * character of targetteam, or the main player), turns toward it within its
 * arc and decides whether to fire: squarely aimed (within the aim
 * tolerance), roughly aimed (within twice it) or having seen the target in
 * the last 120 frames. A gun that is neither alerted nor damaged ignores a
 * target 70 degrees or more off its current heading.
 *
 * On the full tick autogunTickShoot fires the barrels by cadence (every
 * other frame at 60 Hz or faster), traces the shot, accumulates a hit
 * chance on players (shotvareksum, a hit at 1) and damages characters
 * directly, then sets the tracer, the gunfire sound and the muzzle flashes.
 * Friendly fire of a laptop gun is suppressed whole: no tracer, flash,
 * impact or sound that frame.
 *
 * Both run on the server or offline only: a network client's guns follow
 * the server.
 */
#include "game/machines.h"

#include <math.h>

#include <unordered_map>

#include "framesvc.h"
#include "launchsvc.h"
#include "net.h"
#include "game/bgun.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/objdamage.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/propmotion.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/sparks.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/portal.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "machines_local.h"

namespace {

// The true circle is kept for s_normTruePi alone; the other angle helpers wrap with M_BADTAU and
// M_BADPI, so the two sets must not be mixed within one comparison.
constexpr f32 kTrueTau = 6.2831855f;
constexpr f32 kTruePi = 3.1415927f;
// Rates for s_turnIdle. The pitch pair is half the heading pair, so idle pitch moves at half the
// pace of idle heading.
constexpr f32 kIdleAccelY = 1.1633676e-5f, kIdleMaxY = 0.0006980206f;
constexpr f32 kIdleAccelX = 5.816838e-6f, kIdleMaxX = 0.0003490103f;
constexpr f32 kAimAccel = 0.0008725257f;
constexpr f32 kBarrelAccel = 0.009971722f;
constexpr f32 kDegree = 0.017450513f;

/* The idle modes' goals, which the record has no fields for (kept per gun). */
struct Goal {
	// Both goals start at 0, so a gun's first idle turn heads for angle 0 unless it already stands
	// there or is held.
	f32 y = 0, x = 0;
};
std::unordered_map<const autogunobj *, Goal> s_goals;

f32 s_random01(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

/* Into (-h, h] after adding a full turn when negative. */
f32 s_normHalf(f32 a)
{
	// One turn at most is added or taken off, which is enough for the difference of two wrapped
	// headings. For example, heading 0.1 against yrot 6.2 gives -6.1, which becomes about 0.18:
	// the short way round.
	if (a < 0) {
		a += M_BADTAU;
	}
	if (a > M_BADPI) {
		a -= M_BADTAU;
	}
	return a;
}

/* Into [-pi, pi) with the true pi. */
f32 s_normTruePi(f32 a)
{
	// Loops rather than a single step, so a sum or difference several turns out is still brought
	// into range.
	while (a >= kTruePi) {
		a -= kTrueTau;
	}
	while (a < -kTruePi) {
		a += kTrueTau;
	}
	return a;
}

f32 s_wrapTurn(f32 a)
{
	// fmodf keeps the sign of its argument, so a negative angle needs a turn added: -0.5 comes out
	// as M_BADTAU - 0.5.
	a = fmodf(a, M_BADTAU);
	if (a < 0) {
		a += M_BADTAU;
	}
	return a;
}

bool s_isClient(void)
{
	return g_NetMode == NETMODE_CLIENT;
}

void s_turnIdle(autogunobj *gun, const Goal &goal)
{
	applyRotation(&gun->yrot, goal.y, &gun->yspeed, kIdleAccelY, kIdleAccelY, kIdleMaxY);
	applyRotation(&gun->xrot, goal.x, &gun->xspeed, kIdleAccelX, kIdleAccelX, kIdleMaxX);
}

void s_advanceBarrel(autogunobj *gun)
{
	// Only the upper end is wrapped, because autogunTick never drives a barrel speed below zero.
	gun->barrelrot += gun->barrelspeed * g_Vars.lvupdate60freal;
	if (gun->barrelrot >= M_BADTAU) {
		gun->barrelrot = fmodf(gun->barrelrot, M_BADTAU);
	}
}

bool s_chrIsTargetable(chrdata *chr)
{
	// Tested when the scan picks a candidate; s_targetIsVisible repeats these conditions every
	// frame, since a locked target can cloak or die later.
	return !(chr->chrflags & CHRC_HIDDEN) && !(chr->hidden & CHRH_CLOAKED) && !chrIsDead(chr);
}

/* The next acceptable character of the gun's team scan, or null at the end of the slots. */
prop *s_scanTeam(autogunobj *gun)
{
	const bool mp = g_Vars.normmplayerisrunning != 0;
	const s32 count = mp ? g_MpNumChrs : chrsGetNumSlots();
	const s32 owner = (s32)((gun->base.hidden >> 28) & 0xf);
	// The scan resumes after the last candidate returned, so one that autogunTick turns down is
	// followed by the next on a later frame. With 4 slots and nextchrtest 1, slots 2 and 3 are
	// tried; if neither fits, the result is null, nextchrtest becomes -1 and the next call starts
	// at slot 0.
	s32 start = gun->nextchrtest + 1;
	if (start < 0) {
		start = 0;
	}
	for (s32 i = start; i < count; i++) {
		gun->nextchrtest = (s16)i;
		chrdata *chr = nullptr;
		if (mp) {
			// The bound protects the participant array, and the owner's index, held in the top
			// four bits of hidden, is passed over so a gun does not pick its owner.
			if (i >= MP_MAX_PARTICIPANTS || i == owner) {
				continue;
			}
			chr = g_MpAllChrPtrs[i];
			if (!chr || !chr->prop || !chr->model) {
				continue;
			}
			// Teams count only while option bit 0x02 is set; otherwise every other participant is
			// a candidate.
			if ((g_MpSetup.options & 0x02) && !(gun->targetteam & chr->team)) {
				continue;
			}
		} else {
			if (!g_ChrSlots) {
				break;
			}
			chr = &g_ChrSlots[i];
			if (!chr->prop || !(gun->targetteam & chr->team)) {
				continue;
			}
			// A player's prop is accepted without a model or the enabled flag; other characters
			// need both.
			const bool live = chr->model && (chr->prop->flags & PROPFLAG_ENABLED);
			if (!live && chr->prop->type != PROPTYPE_PLAYER) {
				continue;
			}
		}
		if (s_chrIsTargetable(chr)) {
			return chr->prop;
		}
	}
	gun->nextchrtest = -1;
	return nullptr;
}

prop *s_chooseTarget(autogunobj *gun)
{
	// An empty gun gets no target, which also makes autogunTick drop its lock and turn back to the
	// rest pose.
	if (gun->ammoquantity == 0) {
		return nullptr;
	}
	prop *target = gun->target;
	if (!target) {
		if (frIsInTraining()) {
			target = frChooseAutogunTarget(&gun->base.prop->pos);
		} else if (gun->targetteam) {
			target = s_scanTeam(gun);
		} else {
			player *p = g_Vars.varek;
			// With a co-operative partner the candidate alternates by frame, the partner on even
			// frames and the main player on odd ones, until one of them is locked.
			if (g_Vars.coopplayernum >= 0 && (g_Vars.lvframenum & 1) == 0 && g_Vars.coop) {
				p = g_Vars.coop;
			}
			target = p ? p->prop : nullptr;
		}
	}
	// Runs for locked targets too, so a lock ends once its prop has no character. Training is
	// exempt because its targets may be plain objects.
	if (target && !frIsInTraining()) {
		if (!target->chr || (target->type != PROPTYPE_CHR && target->type != PROPTYPE_PLAYER)) {
			target = nullptr;
		}
	}
	return target;
}

bool s_targetIsVisible(autogunobj *gun, prop *target)
{
	// The player number can be out of range for a prop that belongs to no player, so it is checked
	// before indexing; such a target counts as not visible.
	if (target->type == PROPTYPE_PLAYER) {
		chrdata *chr = target->chr;
		const s32 num = playermgrGetPlayerNumByProp(target);
		player *p = num >= 0 && num < 8 ? g_Vars.players[num] : nullptr;
		const bool alive = p && !p->isdead;
		return g_Vars.varekvisible && alive && chr && !(chr->chrflags & CHRC_HIDDEN) && !(chr->hidden & CHRH_CLOAKED);
	}
	if (target->type == PROPTYPE_CHR) {
		chrdata *chr = target->chr;
		// Drugged characters are refused although they are not dead, so a gun stops treating a
		// falling or recovering one as visible.
		return chr && !(chr->chrflags & CHRC_HIDDEN) && !(chr->hidden & (CHRH_CLOAKED | 0x40000000))
			&& !chrIsDead(chr) && chr->actiontype != ACT_DRUGGEDDROP && chr->actiontype != ACT_DRUGGEDKO
			&& chr->actiontype != ACT_DRUGGEDCOMINGUP;
	}
	if (target->type == PROPTYPE_OBJ) {
		return target->obj && target->obj->modelnum == MODEL_FRTARGET
			&& frIsTargetFacingPos(target, &gun->base.prop->pos);
	}
	return true;
}

void s_setPerim(prop *p, s32 on)
{
	// Called in off and on pairs around a sight test, whose line runs between the two props' own
	// positions and would otherwise meet their own collision shapes.
	if (!p) {
		return;
	}
	if (p->type == PROPTYPE_PLAYER) {
		playerSetPerimEnabled(p, on);
	} else if (p->type == PROPTYPE_CHR) {
		chrSetPerimEnabled(p->chr, on);
	} else if (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_DOOR) {
		objSetPerimEnabled(p, on);
	}
}

bool s_seenLately(const autogunobj *gun)
{
	// The test for a negative time matters early in a stage: at frame 50 the threshold is -70, and
	// an unset time of -1 would pass as recent.
	return gun->lastseevarek60 >= 0 && gun->lastseevarek60 > g_Vars.lvframe60 - 120;
}

} // namespace

extern "C" {

// [SECTION] turning and the firing decision

void autogunTick(prop *prop)
{
	autogunobj *gun = prop ? (autogunobj *)prop->obj : nullptr;
	if (!gun || s_isClient()) {
		return;
	}
	defaultobj *obj = &gun->base;

	if (obj->flags2 & (OBJFLAG2_AUTOGUNWANDER | OBJFLAG2_AUTOGUNSPIN)) {
		// Wander wins when both flags are set. Either mode returns before any targeting, so an
		// idling gun neither looks for targets nor updates its firing state.
		const bool spin = !(obj->flags2 & OBJFLAG2_AUTOGUNWANDER);
		Goal &goal = s_goals[gun];
		if (obj->flags2 & OBJFLAG2_AUTOGUNHOLD) {
			goal.y = gun->yrot;
			goal.x = gun->xrot;
		} else if (spin) {
			// A new goal is drawn only on exact arrival, so this relies on applyRotation finishing
			// on the goal itself. Spin redraws the heading alone and leaves the pitch goal as it
			// is.
			if (gun->yrot == goal.y) {
				goal.y = s_random01() * M_BADTAU;
			}
		} else if (gun->yrot == goal.y && gun->xrot == goal.x) {
			// Pitch is drawn from 1 to 40 degrees and heading from the full circle, once both axes
			// have arrived.
			goal.x = (s_random01() * 39.0f + 1.0f) * kDegree;
			goal.y = s_random01() * M_BADTAU;
		}
		s_turnIdle(gun, goal);
		if (spin) {
			// The barrel's speed limit follows the cosine of the heading: full at heading 0, half
			// at 60 degrees (about 0.0126), and nearly nothing when facing away. A barrel already
			// above the limit is not slowed, only kept from speeding up.
			const f32 c = cosf(gun->yrot);
			const f32 limit = c > 0 ? c * 0.025128741f : 1e-6f;
			if (gun->barrelspeed < limit) {
				gun->barrelspeed += kBarrelAccel * g_Vars.lvupdate60freal;
				if (gun->barrelspeed > limit) {
					gun->barrelspeed = limit;
				}
			}
			s_advanceBarrel(gun);
		}
		return;
	}

	// The parameter named prop hides the type, hence the struct keyword here and in
	// autogunTickShoot.
	struct prop *target = s_chooseTarget(gun);
	// Without a usable target these goals stand, so the gun swings back to its rest pose.
	f32 ygoal = gun->yzero;
	f32 xgoal = gun->xzero;
	f32 tolerance = 0;
	bool awake = false;
	bool seen = false;

	if (target) {
		f32 dx = target->pos.x - prop->pos.x;
		f32 dy = target->pos.y - prop->pos.y;
		f32 dz = target->pos.z - prop->pos.z;
		if (target->type == PROPTYPE_PLAYER) {
			dy -= 20.0f;
		}
		const f32 hdist = sqrtf(dx * dx + dz * dz);
		// The flag changes only how range is measured; elevation below always uses the horizontal
		// distance.
		const f32 dist = (obj->flags & OBJFLAG_AUTOGUN3DRANGE) ? sqrtf(dx * dx + dy * dy + dz * dz) : hdist;
		tolerance = chrGetAimLimitAngle(dist * dist);
		// Leaving range ends the engagement at once; the 120-frame grace below applies only to a
		// target still in range.
		if (dist > gun->aimdist) {
			target = nullptr;
		} else {
			const f32 heading = s_wrapTurn(atan2f(dx, dz));
			const f32 elevation = atan2f(dy, hdist);
			// The 70 degree limit (1.2215 radians) stops applying after the first sighting,
			// because that sets the alerted flag and nothing in the tick clears it.
			if (!(obj->flags & (OBJFLAG_AUTOGUNALERTED | OBJFLAG_AUTOGUNDAMAGED))) {
				const f32 off = s_normHalf(heading - gun->yrot);
				if (off >= 1.2215360f || off <= -1.2215360f) {
					target = nullptr;
				}
			}
			if (target) {
				// The arc is measured from the rest heading, with ymaxright as the lower bound and
				// ymaxleft as the upper. The line of sight test comes last, so it is run only for
				// a target inside the arc and visible.
				const f32 rel = s_normTruePi(heading - gun->yzero);
				s_setPerim(prop, 0);
				s_setPerim(target, 0);
				if (rel >= gun->ymaxright && rel <= gun->ymaxleft && s_targetIsVisible(gun, target)
						&& cdTestLos05(&prop->pos, prop->rooms, &target->pos, target->rooms, 63, 8)) {
					obj->flags |= OBJFLAG_AUTOGUNALERTED;
					if (!gun->target) {
						gun->target = target;
					}
					ygoal = heading;
					xgoal = elevation;
					awake = true;
					seen = true;
				} else if (s_seenLately(gun)) {
					awake = true;
					ygoal = gun->yrot;
					xgoal = gun->xrot;
				}
				// Both collision shapes must come back on whichever branch was taken, or later
				// traces would pass through them.
				s_setPerim(prop, 1);
				s_setPerim(target, 1);
			}
		}
	}
	// Releasing the lock lets s_chooseTarget look for someone else next frame.
	if (!awake) {
		gun->target = nullptr;
	}

	// firing still holds last frame's decision here. A firing gun sweeps about its goal once per
	// 120 frames by 0.8 of the tolerance: the offset is about +0.8 of it at frame 30 and -0.8 at
	// frame 90, so the sweep alone stays within square aim.
	if (gun->firing) {
		ygoal = s_wrapTurn(ygoal + tolerance * 0.8f * sinf((f32)(g_Vars.lvframe60 % 120) * 0.05235154f));
	}
	// Clamped after the sweep is added, so the sweep cannot carry the goal outside the arc. With
	// ymaxleft 0.5, a goal 0.7 from rest becomes 0.5.
	const f32 fromzero = s_normTruePi(ygoal - gun->yzero);
	if (fromzero > gun->ymaxleft) {
		ygoal = s_wrapTurn(gun->yzero + gun->ymaxleft);
	} else if (fromzero < gun->ymaxright) {
		ygoal = s_wrapTurn(gun->yzero + gun->ymaxright);
	}
	applyRotation(&gun->yrot, ygoal, &gun->yspeed, kAimAccel, kAimAccel, gun->maxspeed);
	applyRotation(&gun->xrot, xgoal, &gun->xspeed, kAimAccel, kAimAccel, gun->maxspeed);

	gun->firing = 0;
	if (awake) {
		// Measured after turning, so the decision fits the pose autogunTickShoot will fire from.
		const f32 ydiff = s_normHalf(ygoal - gun->yrot);
		const f32 xdiff = s_normHalf(xgoal - gun->xrot);
		if (ydiff > -tolerance && ydiff < tolerance && xdiff > -tolerance && xdiff < tolerance) {
			gun->firing = 1;
			// lastaimvarek60 is set only for square aim with the target in sight. autogunTickShoot
			// needs it to equal the current frame before a shot adds to a player's hit chance;
			// rougher aim still fires but adds nothing.
			if (seen) {
				gun->lastseevarek60 = g_Vars.lvframe60;
				gun->lastaimvarek60 = g_Vars.lvframe60;
			}
		} else if (ydiff > -2 * tolerance && ydiff < 2 * tolerance && xdiff > -2 * tolerance && xdiff < 2 * tolerance) {
			gun->firing = 1;
			if (seen) {
				gun->lastseevarek60 = g_Vars.lvframe60;
			}
		} else if (s_seenLately(gun)) {
			gun->firing = 1;
		}
	}
	if (gun->firing) {
		// Full speed takes 60 frames of firing, as 60 times kBarrelAccel is the cap.
		gun->barrelspeed += kBarrelAccel * g_Vars.lvupdate60freal;
		if (gun->barrelspeed > 0.5983033f) {
			gun->barrelspeed = 0.5983033f;
		}
	} else if (gun->barrelspeed > 0) {
		// Decays once per elapsed frame so that the slowdown does not depend on the frame rate;
		// from full speed it takes about 865 frames to reach the cut-off and snap to zero.
		for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
			gun->barrelspeed *= 0.99f;
		}
		if (gun->barrelspeed <= 0.0001f) {
			gun->barrelspeed = 0;
		}
	}
	s_advanceBarrel(gun);
}

// [SECTION] shots

static void s_setFlash(model *m, s32 part, s32 on)
{
	if (!m || !m->definition) {
		return;
	}
	modelnode *node = modelGetPart(m->definition, part);
	void *rw = node ? modelGetNodeRwData(m, node) : nullptr;
	if (!rw) {
		return;
	}
	// The two node types keep visible in different records, so the cast must match the type; only
	// its low byte names the kind.
	if ((node->type & 0xff) == MODELNODETYPE_CHRGUNFIRE) {
		((modelrwdata_chrgunfire *)rw)->visible = (s16)on;
	} else {
		((modelrwdata_toggle *)rw)->visible = on;
	}
}

static bool s_hasPart(model *m, s32 part)
{
	return m && m->definition && modelGetPart(m->definition, part);
}

/* The muzzle: the flash node's point in the world while the gun is drawn and the point is reachable,
 * else the gun's own position. */
static void s_muzzle(prop *prop, autogunobj *gun, coord *pos, RoomNum *rooms)
{
	model *m = gun->base.model;
	*pos = prop->pos;
	// The fallback is written first, so each early return below leaves a valid position and room
	// list.
	roomsCopy(prop->rooms, rooms);
	if (!(prop->flags & PROPFLAG_ONSCREEN) || !m || !m->definition || !m->matrices) {
		return;
	}
	s32 part = (gun->firecount % 8) == 0 && s_hasPart(m, 7) ? 7 : 5;
	modelnode *node = modelGetPart(m->definition, part);
	coord offset = {};
	if (node && node->rodata && (node->type & 0xff) == MODELNODETYPE_CHRGUNFIRE) {
		offset = node->rodata->chrgunfire.pos;
	} else if (!node) {
		node = modelGetPart(m->definition, 3);
	}
	if (!node) {
		return;
	}
	Mtxf *nodemtx = modelFindNodeMtx(m, node, 0);
	if (!nodemtx || !camGetProjectionMtxF()) {
		return;
	}
	Mtxf world;
	// autogunInitMatrices stores node matrices with the camera's view already applied; this
	// product takes them back to world space.
	mtx4MultMtx4(camGetProjectionMtxF(), nodemtx, &world);
	coord point;
	mtx4TransformVec(&world, &offset, &point);
	RoomNum pointrooms[8];
	// A muzzle poking through a wall fails this test, and the shot then starts at the gun's own
	// position instead of beyond the wall.
	if (cdTestLos10(&prop->pos, prop->rooms, &point, pointrooms, 32, 16)) {
		*pos = point;
		roomsCopy(pointrooms, rooms);
	}
}

void autogunTickShoot(prop *prop)
{
	autogunobj *gun = prop ? (autogunobj *)prop->obj : nullptr;
	// At 60 Hz or faster lvupdate240 is at most 4 and odd frames are skipped; at slower rates
	// every call counts as a firing step.
	if (!gun || s_isClient() || lvIsPaused() || (g_Vars.lvupdate240 <= 4 && (g_Vars.lvframe60 & 1))) {
		return;
	}
	defaultobj *obj = &gun->base;
	model *m = obj->model;
	// The flashes are switched off here because otherwise the last one shown would stay lit after
	// firing stops.
	if (!gun->firing || (obj->flags & OBJFLAG_AUTOGUNDESTROYED)) {
		s_setFlash(m, 5, 0);
		s_setFlash(m, 7, 0);
		return;
	}

	// A null latch from here on means the defaults: alternate barrels, a tracer on every fourth
	// count and friendly fire suppressed.
	thrownlaptoplatch *latch = (obj->flags & OBJFLAG_DEPLOYEDLAPTOP) ? thrownLaptopLatchGet(gun) : nullptr;
	if (latch && !latch->valid) {
		latch = nullptr;
	}
	gun->firecount++;
	const bool ceiling = obj->modelnum == MODEL_CEILINGGUN;
	const bool laptop = obj->modelnum == MODEL_LAPTOPGUN;
	const bool hasright = s_hasPart(m, 5);
	bool fireleft, fireright;
	// With fireinterval 3 the phase runs 0 to 5: the left barrel fires at 0, the right at 3 if
	// alternation is on and the model has part 5. Without a longer interval, even counts fire left
	// and odd ones right.
	if (latch && latch->fireinterval > 1) {
		const s32 phase = gun->firecount % (2 * latch->fireinterval);
		fireleft = phase == 0;
		fireright = phase == latch->fireinterval && latch->alternate > 0 && hasright;
	} else {
		fireleft = (gun->firecount & 1) == 0;
		fireright = (gun->firecount & 1) == 1 && hasright && (!latch || latch->alternate > 0);
	}

	bool suppressed = false;
	if (fireleft || fireright) {
		const s32 beaminterval = latch && latch->beaminterval >= 1 ? latch->beaminterval : 4;
		const bool tracer = gun->firecount % beaminterval == 0;
		gset gunset = {};
		gunset.weaponnum = WEAPON_LAPTOPGUN;
		chrdata *ownerchr = nullptr;
		struct prop *ownerprop = nullptr;
		// The owner stays null for any other gun, so the friendly fire test further down cannot
		// match for it.
		if ((obj->flags & OBJFLAG_DEPLOYEDLAPTOP) && g_Vars.normmplayerisrunning) {
			ownerchr = mpGetChrFromPlayerIndex((s32)((obj->hidden >> 28) & 0xf));
			ownerprop = ownerchr ? ownerchr->prop : nullptr;
		}
		const bool paintball = ownerchr && chrIsUsingPaintball(ownerchr);

		coord muzzle;
		RoomNum muzzlerooms[8];
		// Off before s_muzzle, since its trace starts at the gun too, and on again after the shot
		// is resolved. A return added in between would leave the gun without collision.
		objSetPerimEnabled(prop, 0);
		s_muzzle(prop, gun, &muzzle, muzzlerooms);
		// Matches the atan2f(dx, dz) heading in autogunTick: with both angles 0 the shot goes
		// along +z. The end point is then pulled back to whatever the trace meets.
		const coord dir = {{{sinf(gun->yrot) * cosf(gun->xrot), sinf(gun->xrot), cosf(gun->yrot) * cosf(gun->xrot)}}};
		coord end = {{{muzzle.x + dir.x * 65536.0f, muzzle.y + dir.y * 65536.0f, muzzle.z + dir.z * 65536.0f}}};
		bool bgimpact = false;

		struct prop *target = gun->target;
		const bool mp = g_Vars.normmplayerisrunning != 0;
		player *anti = g_Vars.anti;
		const bool antirule = g_Vars.varek && target != g_Vars.varek->prop && anti && target == anti->prop;
		// Outside multiplayer, a shot at a player or at nothing goes through the accumulated hit
		// chance, and training objects are scored here too. Character targets, the
		// counter-operative player and all multiplayer shots use the direct trace in the other
		// branch.
		if (!mp && (!target || target->type != PROPTYPE_CHR) && !antirule) {
			if (target && target->type == PROPTYPE_OBJ) {
				if (!cdExamLos08(&muzzle, muzzlerooms, &end, 59, 16)) {
					cdGetPos(&end, __LINE__, __FILE__);
					struct prop *obstacle = cdGetObstacleProp();
					if (obstacle && obstacle->obj && obstacle->obj->modelnum == MODEL_FRTARGET) {
						frCalculateHit(obstacle->obj, &end, 0);
						sparksCreate(obstacle->rooms[0], obstacle, &end, nullptr, nullptr, paintball ? 25 : 0);
						bgunPlayPropHitSound(&gunset, obstacle, 242);
					} else {
						bgimpact = true;
					}
				}
			} else if (!cdExamLos08(&muzzle, muzzlerooms, &end, 34, 16)) {
				cdGetPos(&end, __LINE__, __FILE__);
				bgimpact = true;
			}
			if (target && target->type == PROPTYPE_PLAYER && gun->lastaimvarek60 == g_Vars.lvframe60) {
				const f32 tx = target->pos.x - muzzle.x, ty = target->pos.y - muzzle.y, tz = target->pos.z - muzzle.z;
				const f32 ex = end.x - muzzle.x, ey = end.y - muzzle.y, ez = end.z - muzzle.z;
				const f32 targetsq = tx * tx + ty * ty + tz * tz;
				// Adds to the chance only if the shot got at least as far as the player, so a wall
				// in between blocks it. Squared lengths are enough for the comparison.
				if (ex * ex + ey * ey + ez * ez >= targetsq) {
					// The gain falls off beyond 200 units. With a step of 2 frames, a scale of 1
					// and a distance of 400, each shot adds 0.16, so the seventh one hits.
					f32 add = 0.16f * g_Vars.lvupdate60freal * g_AutogunAccuracyScale;
					const f32 dist = sqrtf(targetsq);
					if (dist > 200) {
						add *= 200.0f / dist;
					}
					gun->shotvareksum += add;
					if (gun->shotvareksum >= 1.0f) {
						const bool up = (rngRandom() & 1) != 0;
						const f32 offset = 2.0f + (f32)(rngRandom() % 10);
						// The end point moves to 2 to 11 units above or below the player's
						// position, so the tracer ends there, and the wall impact is cancelled.
						end = target->pos;
						end.y += up ? offset : -offset;
						bgunPlayPropHitSound(&gunset, target, -1);
						if (target->chr) {
							chrDamageByImpact(target->chr, 0.5f * g_AutogunDamageTxScale, nullptr, &gunset, nullptr, 200);
						}
						gun->shotvareksum = 0;
						bgimpact = false;
					}
				}
			}
		} else if (!cdExamLos08(&muzzle, muzzlerooms, &end, 63, 16)) {
			cdGetPos(&end, __LINE__, __FILE__);
			struct prop *hit = cdGetObstacleProp();
			const bool ischr = hit && (hit->type == PROPTYPE_CHR || hit->type == PROPTYPE_PLAYER) && hit->chr;
			// Outside multiplayer only the chosen target can be hurt; another character in the way
			// is treated like scenery.
			if (!ischr || (!mp && hit != target)) {
				bgimpact = true;
			} else {
				chrdata *chr = hit->chr;
				// Only a valid latch with ffsuppress at 0 or below lets a laptop gun hurt its
				// owner or the owner's team.
				const bool ffcheck = !latch || latch->ffsuppress > 0;
				if (ffcheck && ((ownerprop && hit == ownerprop) || (ownerchr && chrCompareTeams(chr, ownerchr, 1)))) {
					suppressed = true;
				} else {
					f32 damage = gsetGetDamage(&gunset);
					if (mp) {
						damage *= 0.5f;
					}
					modelnode *node = nullptr;
					struct model *hitmodel = nullptr;
					s32 side = -1;
					s32 hitpart = 200;
					bgunPlayPropHitSound(&gunset, hit, -1);
					// The shield calculation can replace the default hit part, node, model and
					// side, which are then passed on with the damage.
					if (chr->model && chr->cshield > 0) {
						chrCalculateShieldHit(chr, &end, (coord *)&dir, &node, &hitpart, &hitmodel, &side);
					}
					chrEmitSparks(chr, hit, hitpart, &end, (coord *)&dir, ownerchr);
					func0f0341dc(chr, damage, (coord *)&dir, &gunset, ownerprop, hitpart, hit, node, hitmodel, side,
							nullptr);
				}
			}
		}
		objSetPerimEnabled(prop, 1);

		// Counts from 1 to 254 run down by one per shot, suppressed shots included; 0 is empty,
		// and a value such as 255 is never reduced.
		if (gun->ammoquantity >= 1 && gun->ammoquantity <= 254) {
			gun->ammoquantity--;
		}
		if (!suppressed) {
			if (bgimpact) {
				RoomNum endrooms[8];
				RoomNum scratch[21];
				scratch[0] = -1;
				// Finds the rooms at the end point, because the sparks and the impact sound belong
				// there and not in the muzzle's rooms.
				portal00018148(&muzzle, &end, muzzlerooms, endrooms, scratch, 20);
				sparksCreate(endrooms[0], nullptr, &end, (coord *)&dir, nullptr, paintball ? 25 : ceiling ? 23 : 0);
				bgunPlayBgHitSound(&gunset, &end, -1, endrooms);
			}
			if (tracer && gun->beam) {
				const f32 bx = end.x - muzzle.x, by = end.y - muzzle.y, bz = end.z - muzzle.z;
				const f32 len = sqrtf(bx * bx + by * by + bz * bz);
				// A zero length would divide by zero when the direction is normalised.
				if (len > 0) {
					beam *b = gun->beam;
					b->from = muzzle;
					b->dir = {{{bx / len, by / len, bz / len}}};
					b->maxdist = len > 10000 ? 10000 : len;
					b->age = 0;
					b->weaponnum = ceiling ? 12 : 14;
					// A floor of 500 keeps short beams moving: a length of 100 gives speed 100, a
					// length of 2000 gives 400. The start offset is random within one speed either
					// way, so tracers do not all begin at the muzzle.
					const f32 basis = b->maxdist > 500 ? b->maxdist : 500;
					b->speed = 0.2f * basis;
					b->mindist = b->speed > 3000 ? 3000 : b->speed;
					b->dist = (s_random01() * 2.0f - 1.0f) * b->speed;
				}
			}
		}
	}

	// Sound has its own timing, apart from the barrels: a laptop gun may restart it 5 frames
	// later, others 3. A suppressed shot stops the old sound but leaves the timer alone, so the
	// next allowed shot is heard at once.
	if (gun->allowsoundframe < g_Vars.lvframe60) {
		psStopSound(prop, PSTYPE_ANY, 0xffff);
		if (!suppressed) {
			const s32 sound = ceiling ? 0x8040 : laptop ? 0x8044 : 0x806f;
			psCreate(nullptr, prop, sound, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
			gun->allowsoundframe = g_Vars.lvframe60 + (laptop ? 4 : 2);
		}
	}
	s_setFlash(m, 5, fireleft && !suppressed);
	s_setFlash(m, 7, fireright && !suppressed);
}

// [SECTION] model

void autogunInitMatrices(prop *prop, Mtxf *mtx)
{
	autogunobj *gun = (autogunobj *)prop->obj;
	model *m = gun ? gun->base.model : nullptr;
	if (!m || !m->matrices || !m->definition) {
		return;
	}
	// Each matrix index is checked against this count before writing, so a part without a slot of
	// its own is skipped while its children are still placed.
	const s32 n = m->definition->nummatrices;
	const f32 scale = m->scale;
	Mtxf *view = camGetWorldToScreenMtxf();
	Mtxf swivel, tmp;

	// Parts hold their joints in model space: each child is placed at its offset from its parent's joint.
	auto joint = [](modelnode *node) {
		// A missing part counts as a joint at the origin, so a child without its parent keeps its
		// own model position.
		return node && node->rodata ? node->rodata->position.pos : coord{};
	};
	auto offset = [&](modelnode *child, modelnode *parent) {
		const coord c = joint(child), p = joint(parent);
		return coord{{{c.x - p.x, c.y - p.y, c.z - p.z}}};
	};

	modelnode *part1 = modelGetPart(m->definition, 1);
	if (part1 && part1->rodata) {
		coord pos;
		mtx4TransformVec(mtx, &part1->rodata->position.pos, &pos);
		// Part 1 carries the heading and the model's scale. Everything below is built on swivel
		// and inherits both, so scaling a child again would apply it twice. The view is multiplied
		// in only when a matrix is stored.
		mtx4LoadYRotation(s_wrapTurn(gun->yrot + 1.5705463f), &swivel);
		mtx00015f04(scale, &swivel);
		mtx4SetTranslation(&pos, &swivel);
		const s32 idx = modelFindNodeMtxIndex(part1, 0);
		if (idx >= 0 && idx < n) {
			mtx4MultMtx4(view, &swivel, &m->matrices[idx]);
		}
	} else {
		swivel = *mtx;
	}

	modelnode *part2 = modelGetPart(m->definition, 2);
	// Without part 2 the barrels and part 4 hang directly from the swivel.
	Mtxf gunmtx = swivel;
	if (part2 && part2->rodata) {
		const coord at = offset(part2, part1);
		mtx4LoadZRotation(-gun->xrot, &tmp);
		mtx4SetTranslation(&at, &tmp);
		mtx4MultMtx4(&swivel, &tmp, &gunmtx);
		const s32 idx = modelFindNodeMtxIndex(part2, 0);
		if (idx >= 0 && idx < n) {
			mtx4MultMtx4(view, &gunmtx, &m->matrices[idx]);
		}
		// A second matrix of part 2, when it has its own slot, takes half the pitch, so a pitch of
		// 0.4 turns it by 0.2, midway between swivel and gun.
		const s32 mid = modelFindNodeMtxIndex(part2, 256);
		if (mid >= 0 && mid < n && mid != idx) {
			Mtxf half, out;
			mtx4LoadZRotation(-gun->xrot / 2, &half);
			mtx4SetTranslation(&at, &half);
			mtx4MultMtx4(&swivel, &half, &out);
			mtx4MultMtx4(view, &out, &m->matrices[mid]);
		}
	}

	// Both barrels turn by the same barrelrot, about their own x axis and on top of the gun's
	// pitch.
	const s32 barrels[2] = {3, 6};
	for (s32 b : barrels) {
		modelnode *part = modelGetPart(m->definition, b);
		if (!part || !part->rodata) {
			continue;
		}
		Mtxf turn, out;
		const coord at = offset(part, part2);
		mtx4LoadXRotation(gun->barrelrot, &turn);
		mtx4SetTranslation(&at, &turn);
		mtx4MultMtx4(&gunmtx, &turn, &out);
		const s32 idx = modelFindNodeMtxIndex(part, 0);
		if (idx >= 0 && idx < n) {
			mtx4MultMtx4(view, &out, &m->matrices[idx]);
		}
	}

	modelnode *part4 = modelGetPart(m->definition, 4);
	if (part4 && part4->rodata) {
		Mtxf place, out;
		// Part 4 gets a translation only, so it follows heading and pitch but does not spin with
		// the barrels.
		const coord at = offset(part4, part2);
		mtx4LoadTranslation(&at, &place);
		mtx4MultMtx4(&gunmtx, &place, &out);
		const s32 idx = modelFindNodeMtxIndex(part4, 0);
		if (idx >= 0 && idx < n) {
			mtx4MultMtx4(view, &out, &m->matrices[idx]);
		}
	}
}

} // extern "C"
