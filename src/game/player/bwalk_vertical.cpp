/*
 * The vertical step of a walking player, run every frame right after the
 * horizontal step: find the ground (world floor, props, lifts), keep the
 * player on a ladder, follow steps smoothly (never more than 50 behind
 * rising ground), fall under gravity with a capsule sweep against floors
 * and ceilings, carry out the jump the input asked for, land with a dip of
 * the view and footsteps, die after a long fall, below the kill depth or on
 * a deadly floor, and place the prop at eye height.
 *
 * Heights: `vv_manground` is the feet, `vv_ground` the ground under them,
 * the prop's y the eye. Velocities (bdeltapos.y) are units per 60th,
 * positive upward. Smoothing filters run once per 240th of the frame so
 * that they do not depend on the frame rate.
 *
 * The move-up test (bwalkTryMoveUpwards) also serves crouching and the
 * moving platforms of the props.
 *
 * Index:
 *   [SECTION] move-up tests
 *   [SECTION] airborne clamps
 *   [SECTION] the vertical step
 */
#include <math.h>

#include "bmove_local.h"
#include "gamesettings.h"
#include "system.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/debug.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/capsule.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"

namespace {

// Lowers the speed by this much per 60th. A default jump of 8.2 therefore peaks 8.2 * 8.2 / (2 *
// 0.2777778), about 121 units, above its take-off height after roughly 30 sixtieths.
constexpr f32 GRAVITY = 0.2777778f;
constexpr f32 GRAVITY_TURBO = 1.3888889f;
constexpr f32 DEFAULT_JUMP = 8.2f;
// Equals 1 - 0.9545, the gain of the ground filter in step 10. A filter resting at height h holds
// h / GROUND_SUM, so multiplying by this constant turns the sum back into a height.
constexpr f32 GROUND_SUM = 0.04549998f;
constexpr f32 LOWEST_GROUND = -30000;
constexpr s32 LONGEST_FALL60 = 240;
// Sits just under the 99999 that the ceiling probes start from, so a probe that found nothing
// fails the test and clamps nothing.
constexpr f32 NO_CEILING = 99990;
constexpr s32 SFX_MIR_LANDING_046F = 1135;
constexpr s32 SFX_MIR_LANDING_05B6 = 1462;
constexpr s32 SFX_MIR_LANDING_05B7 = 1463;

player *s_cur() { return g_Vars.currentplayer; }

u32 s_types() { return g_Vars.varekcollisions ? 63 : 32; }

// The least distance kept between feet and ceiling. It shrinks with crouching but stops at 80;
// both ceiling clamps in s_airborne use it, so they agree on where the head stops.
f32 s_headroom()
{
	const player *p = s_cur();
	const f32 h = p->crouchoffsetrealsmall + p->vv_headheight;
	return h > 80 ? h : 80;
}

/* The jump impulse of the current player's settings (0 or none: the default). */
f32 s_jumpImpulse()
{
	// Without a stats block the settings of slot 0 apply; an index outside the table, or a height
	// of 0 or less, gives DEFAULT_JUMP.
	const s32 idx = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;

	if (idx >= 0 && idx < MAX_EXT_PLAYERS && g_PlayerExtCfg[idx].jumpheight > 0) {
		return g_PlayerExtCfg[idx].jumpheight;
	}
	return DEFAULT_JUMP;
}

/* The player's box at its prop, as a capsule moving by move from start. */
void s_castInit(capsulecast *cast, const coord &start, const RoomNum *rooms, const coord &move)
{
	player *p = s_cur();
	prop *pr = p->prop;
	f32 r, ymax, ymin;
	playerGetBbox(pr, &r, &ymax, &ymin);

	*cast = {};
	cast->start = start;
	cast->radius = r;
	// playerGetBbox gives absolute heights, so they are turned into offsets from the prop. That
	// keeps the capsule's shape right even when start is not the prop's position, as in
	// s_sideSweep.
	cast->ymin_offset = ymin - pr->pos.y;
	cast->ymax_offset = ymax - pr->pos.y;
	cast->move = move;
	roomsCopy(rooms, cast->rooms);
	cast->cdtypes = s_types();
	cast->selfprop = pr;
}

/* The move-up test's steps 1 to 4: is the box free amount higher? */
s32 s_volumeFreeAt(f32 amount, coord *dst, RoomNum *dstrooms)
{
	player *p = s_cur();
	prop *pr = p->prop;
	f32 r, ymax, ymin;

	// This global is still changed on return. Both callers set it back to 1, and
	// bwalkTryMoveUpwards does so only after its sweep, so that the sweep runs under the same
	// setting.
	g_Vars.enableslopes = (p->floorflags & 0x0100) ? 0 : 1;
	*dst = pr->pos;
	dst->y += amount;
	playerGetBbox(pr, &r, &ymax, &ymin);
	ymin -= 0.1f;

	func0f065e74(&pr->pos, pr->rooms, dst, dstrooms);
	bmoveFindEnteredRoomsByPos(p, dst, dstrooms);

	// The player's own perimeter must not count as an obstacle in its own place, so it is off for
	// this one test and back on before returning.
	playerSetPerimEnabled(pr, 0);
	// The height offsets are taken from the current position, not from dst, because the box was
	// measured there; dst already carries the shift.
	const s32 free = cdTestVolume(dst, r, dstrooms, s_types(), 1, ymax - pr->pos.y, ymin - pr->pos.y);
	playerSetPerimEnabled(pr, 1);
	return free;
}

/* The rooms at newpos, traced from the prop and completed by the player's box. */
void s_roomsAt(const coord &newpos, RoomNum *rooms)
{
	player *p = s_cur();
	rooms[0] = -1;
	func0f065e74(&p->prop->pos, p->prop->rooms, &newpos, rooms);
	bmoveFindEnteredRoomsByPos(p, &newpos, rooms);
}

} // namespace

extern "C" {

// [SECTION] move-up tests

s32 bwalkTryMoveUpwards(f32 amount)
{
	// Moves only the prop and its rooms: on success the caller has to bring vv_manground along
	// itself. On failure nothing has moved. A negative amount moves down, but with the end
	// position as its only check.
	player *p = s_cur();
	prop *pr = p->prop;
	coord dst;
	RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	s32 free = s_volumeFreeAt(amount, &dst, dstrooms);
	prop *obstacle = free ? nullptr : cdGetObstacleProp();

	// A free end position does not rule out something thin in between, so real upward moves are
	// swept as well. Anything short of the full fraction 1 refuses the whole move; there is no
	// partial rise.
	if (free && amount > 0.1f) {
		capsulecast cast;
		s_castInit(&cast, pr->pos, pr->rooms, coord{{{0, amount, 0}}});
		if (capsuleSweep(&cast) < 1) {
			free = 0;
			obstacle = cast.hitprop;
		}
	}

	if (free) {
		pr->pos.y = dst.y;
		roomsCopy(dstrooms, pr->rooms);
		g_Vars.enableslopes = 1;
		return 1;
	}

	// Reports refused rises only; a blocked downward or tiny move fails silently.
	if (amount > 0.1f) {
		f32 r, ymax, ymin;
		playerGetBbox(pr, &r, &ymax, &ymin);

		if (obstacle) {
			sysLogPrintf(LOG_NOTE,
					"JUMP_BLOCKED: bwalkTryMoveUpwards(%.2f) HIT prop type=%d pos=(%.1f,%.1f,%.1f) "
					"playerpos=(%.1f,%.1f,%.1f) radius=%.1f ymax=%.1f ymin=%.1f types=0x%x",
					amount, obstacle->type, obstacle->pos.x, obstacle->pos.y, obstacle->pos.z, pr->pos.x, pr->pos.y,
					pr->pos.z, r, ymax, ymin, s_types());
			if (obstacle->type == PROPTYPE_OBJ && obstacle->obj) {
				sysLogPrintf(LOG_NOTE, "JUMP_BLOCKED: obstacle is OBJ model=%d flags=0x%x", obstacle->obj->modelnum,
						obstacle->obj->flags);
			}
		} else {
			sysLogPrintf(LOG_NOTE,
					"JUMP_BLOCKED: bwalkTryMoveUpwards(%.2f) HIT bg/world geometry playerpos=(%.1f,%.1f,%.1f) "
					"radius=%.1f ymax=%.1f ymin=%.1f",
					amount, pr->pos.x, pr->pos.y, pr->pos.z, r, ymax, ymin);
		}
	}

	g_Vars.enableslopes = 1;
	return 0;
}

s32 bwalkCanMoveUpwards(f32 amount)
{
	// Asks the same volume question without moving the prop and without the sweep, so it can say
	// yes to a rise that bwalkTryMoveUpwards then refuses.
	coord dst;
	RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	const s32 free = s_volumeFreeAt(amount, &dst, dstrooms);
	g_Vars.enableslopes = 1;
	return free;
}

// [SECTION] airborne clamps

/* Sweeps the frame's sideways movement (plus vertical) from the start of the frame; on a hit pulls x and z back.
 * Returns the hit type after props are classified by their normal, 0 for no hit. */
static s32 s_sideSweep(f32 vertical, f32 *clampout, f32 *fracout)
{
	player *p = s_cur();
	prop *pr = p->prop;
	// Starts at last frame's x and z but at the present height, so the sweep covers the sideways
	// path already taken by the horizontal step.
	const coord start = {{{p->varekprevpos.x, pr->pos.y, p->varekprevpos.z}}};
	const coord move = {{{pr->pos.x - p->varekprevpos.x, vertical, pr->pos.z - p->varekprevpos.z}}};
	capsulecast cast;
	s_castInit(&cast, start, p->varekprevrooms, move);
	const f32 f = capsuleSweep(&cast);

	// The out values stay untouched without a hit, which is why callers set them to 1 beforehand.
	if (f >= 1) {
		return 0;
	}

	s32 type = cast.hittype;
	// A normal with y of 0.35 belongs to a surface tilted about 70 degrees from level. Anything
	// flatter counts as floor or ceiling, anything steeper as wall.
	if (type == CAPSULE_HIT_PROP) {
		type = cast.hitnormal.y >= 0.35f ? CAPSULE_HIT_FLOOR
				: cast.hitnormal.y <= -0.35f ? CAPSULE_HIT_CEILING : CAPSULE_HIT_WALL;
	}

	*fracout = f;
	*clampout = f <= 0.02f ? 0 : f - 0.02f;

	// In a purely sideways sweep, touching a floor is no reason to stop, so the player keeps x and
	// z. This return has to come before the pull-back.
	if (vertical == 0 && type == CAPSULE_HIT_FLOOR) {
		return type;
	}

	// The 0.02 taken off the fraction leaves a small gap to the surface. With a sideways move of
	// 10 and a hit at 0.5, the player ends 4.8 from the start; a hit at 0.02 or less puts them
	// back at the start.
	const f32 c = *clampout;
	const coord back = {{{p->varekprevpos.x + move.x * c, pr->pos.y, p->varekprevpos.z + move.z * c}}};
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	// Rooms are traced from the start of the frame with the rooms of that moment, since the prop's
	// present rooms belong to the position being given up.
	func0f065e74(&start, p->varekprevrooms, &back, rooms);
	bmoveFindEnteredRoomsByPos(p, &back, rooms);
	pr->pos.x = back.x;
	pr->pos.z = back.z;
	roomsCopy(rooms, pr->rooms);

	if (g_JumpLoggingEnabled) {
		if (vertical != 0) {
			sysLogPrintf(LOG_NOTE,
					"JUMP_SIDE_SWEEP: hit frac=%.3f clamp=%.3f type=%d rendered=%d lateral=(%.2f,%.2f) vertical=%.2f", f,
					c, type, cast.hitfromrendered, move.x, move.z, vertical);
		} else {
			sysLogPrintf(LOG_NOTE, "JUMP_LATERAL_SWEEP: hit frac=%.3f clamp=%.3f type=%d rendered=%d lateral=(%.2f,%.2f)",
					f, c, type, cast.hitfromrendered, move.x, move.z);
		}
	}
	return type;
}

static bool s_movedSideways(void)
{
	const player *p = s_cur();
	const f32 dx = p->prop->pos.x - p->varekprevpos.x;
	const f32 dz = p->prop->pos.z - p->varekprevpos.z;
	return sqrtf(dx * dx + dz * dz) >= 0.1f;
}

void bwalkClampAirborneSideEntry(f32 *verticalDelta, f32 *newmanground, f32 *fallspeed)
{
	// Only a rise is handled here; falling goes straight to the vertical sweep in s_airborne.
	if (*verticalDelta <= 0.1f || !s_movedSideways()) {
		return;
	}

	f32 c = 1, f = 1;
	// The call may pull x and z back whatever it hits, but only a ceiling shortens the rise and
	// ends the speed. Against a wall the player goes on rising. Delta and new feet height have to
	// change together, as s_airborne uses both.
	if (s_sideSweep(*verticalDelta, &c, &f) == CAPSULE_HIT_CEILING) {
		*verticalDelta *= c;
		*newmanground = s_cur()->vv_manground + *verticalDelta;
		*fallspeed = 0;
	}
}

s32 bwalkPlayerNeedsAirborneLateralClamp(player *player)
{
	// A fresh jump counts at once, because s_jump puts the feet 3 above the ground before
	// isfalling is set. The smaller 0.1 limits catch slight gaps, but only while there is vertical
	// speed.
	const f32 above = player->vv_manground - player->vv_ground;
	return player->isfalling || above > 2 || (fabsf(player->bdeltapos.y) > 0.1f && above > 0.1f);
}

void bwalkClampAirborneLateralEntry(void)
{
	if (!bwalkPlayerNeedsAirborneLateralClamp(s_cur()) || !s_movedSideways()) {
		return;
	}

	f32 c = 1, f = 1;
	// The result and both fractions are dropped: the pull-back of x and z inside s_sideSweep is
	// the whole effect.
	s_sideSweep(0, &c, &f);
}

// [SECTION] the vertical step

static void s_jump(void)
{
	player *p = s_cur();

	if (!p->wantsjump) {
		return;
	}

	// The request is used up even when the jump is refused below, so pressing jump in mid-air does
	// not store a jump for the landing.
	p->wantsjump = 0;
	p->jumpconsumed = 1;

	const f32 impulse = s_jumpImpulse();
	const f32 gap = p->vv_manground - p->vv_ground;
	const f32 vel = p->bdeltapos.y;
	// The ground here is still last frame's, as the probe comes later. Up to 3 above it always
	// counts as standing; up to 20 does unless the player is rising at 6 or more. At a gap of 10,
	// a speed of -3 may jump and a speed of 8 may not.
	const s32 grounded = !p->onladder && (gap < 3 || (gap < 20 && vel < 6));

	sysLogPrintf(LOG_NOTE,
			"JUMP: impulse=%.1f grounded=%d gap=%.2f manground=%.2f ground=%.2f bdeltaY=%.2f onladder=%d isfalling=%d "
			"inlift=%d",
			impulse, grounded, gap, p->vv_manground, p->vv_ground, vel, p->onladder, p->isfalling, p->inlift);

	if (impulse > 0 && grounded) {
		// Leaving the lift here keeps step 6 from carrying the jumper along in the same frame.
		p->inlift = 0;
		p->isfalling = 0;
		p->bdeltapos.y = impulse;
		// Step 11 applies gravity and motion only while the feet are above the ground. With feet
		// level with it, the impulse would not lift the player.
		if (p->vv_manground <= p->vv_ground + 1) {
			p->vv_manground = p->vv_ground + 3;
		}
		p->prop->pos.y = p->vv_height + p->vv_manground;
		sysLogPrintf(LOG_NOTE, "JUMP: APPLIED impulse=%.1f newManground=%.2f newPosY=%.2f", impulse, p->vv_manground,
				p->prop->pos.y);
	} else {
		sysLogPrintf(LOG_NOTE, "JUMP: BLOCKED impulse=%.1f grounded=%d gap=%.2f vel=%.2f", impulse, grounded, gap, vel);
	}
}

static const char *s_hitName(s32 type)
{
	switch (type) {
	case CAPSULE_HIT_FLOOR:
		return "FLOOR";
	case CAPSULE_HIT_CEILING:
		return "CEILING";
	case CAPSULE_HIT_WALL:
		return "WALL";
	default:
		return "PROP";
	}
}

/* Gravity for one frame: the sweep, the ceiling probe and the move. */
static void s_airborne(void)
{
	player *p = s_cur();
	prop *pr = p->prop;
	const f32 fr = g_Vars.lvupdate60freal;
	const f32 v = p->bdeltapos.y;
	const f32 a = debugIsTurboModeEnabled() && p->varekforcespeed.x == 0 && p->varekforcespeed.z == 0 ? GRAVITY_TURBO
			: GRAVITY;
	// Moving by the average of old and new speed gives the exact height under constant pull,
	// whatever the frame length. From 8.2 over one 60th: the speed becomes 7.92 and the feet rise
	// 8.06.
	f32 v2 = v - a * fr;
	f32 F = p->vv_manground + (v + v2) / 2 * fr;

	if (p->vv_ground > F) {
		// Touching down within the frame: the speed at the ground.
		F = p->vv_ground;
		// Follows from v² + 2gh. At speed -3 with 2 units left, the touchdown speed is -sqrt(9 +
		// 1.11), about -3.18. The minus sign matters, since s_landing reacts only to a downward
		// speed.
		v2 = -sqrtf(v * v + 2 * GRAVITY * (p->vv_manground - p->vv_ground));
	}

	f32 d = F - p->vv_manground;
	// Has to run before the vertical sweep: it may shorten d and shift the prop sideways, and the
	// sweep starts from the prop.
	bwalkClampAirborneSideEntry(&d, &F, &v2);

	if (d != 0) {
		capsulecast cast;
		s_castInit(&cast, pr->pos, pr->rooms, coord{{{0, d, 0}}});
		const f32 frac = capsuleSweep(&cast);

		if (frac < 1) {
			const f32 before = d;
			d *= frac;
			F = p->vv_manground + d;
			sysLogPrintf(LOG_NOTE,
					"CAPSULE_SWEEP: hit %s at frac=%.3f, clamping move %.2f -> %.2f hittype=%d geoflags=0x%x prop=%s",
					s_hitName(cast.hittype), frac, before, d, cast.hittype, cast.hitgeoflags,
					cast.hitprop ? "yes" : "no");

			if (d > 0 && (cast.hittype == CAPSULE_HIT_CEILING || cast.hittype == CAPSULE_HIT_WALL)) {
				v2 = 0;
			}
			// What stopped the fall becomes the ground, so s_landing sees the feet on it in this
			// same frame. For props the tilt of the surface decides.
			if ((d < 0 && cast.hittype == CAPSULE_HIT_FLOOR)
					|| (cast.hittype == CAPSULE_HIT_PROP && cast.hitnormal.y >= 0.35f)) {
				p->vv_ground = F;
			}
		}
	}

	// Takes the lowest ceiling over the centre and four points at the body's radius, so that an
	// edge above one shoulder is noticed too.
	if (d > 0.5f) {
		f32 radius, ymax, ymin;
		playerGetBbox(pr, &radius, &ymax, &ymin);
		const f32 offs[5][2] = {{0, 0}, {radius, 0}, {-radius, 0}, {0, radius}, {0, -radius}};
		f32 C = 99999;

		for (const auto &o : offs) {
			coord pt = {{{pr->pos.x + o[0], pr->pos.y, pr->pos.z + o[1]}}};
			f32 y = 99999;
			cdFindCeilingRoomYColourFlagsAtPos(&pt, pr->rooms, &y, nullptr, nullptr);
			if (y < C) {
				C = y;
			}
		}

		if (C < NO_CEILING) {
			// H is the highest the feet may go. With a ceiling at 500 and headroom 160 it is 340:
			// feet at 335 wanting to rise 8 get 5 and lose their speed. Feet already above H get 0
			// rather than being pushed down.
			const f32 H = C - s_headroom();
			if (p->vv_manground + d > H) {
				f32 nd = H - p->vv_manground;
				if (nd < 0) {
					nd = 0;
				}
				sysLogPrintf(LOG_NOTE, "PRE_CEIL_CLAMP: ceilY=%.1f maxGround=%.1f delta %.2f -> %.2f, killing velocity",
						C, H, d, nd);
				d = nd;
				F = p->vv_manground + d;
				v2 = 0;
			}
		}
	}

	// Despite the name this also carries out the fall, with d negative. Until it succeeds, F and
	// v2 are only proposals.
	const s32 ok = bwalkTryMoveUpwards(d);
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_MOVE: tryMove=%.2f result=%d (1=nocol)", d, ok);
	}

	if (ok) {
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE,
					"JUMP_DEBUG: bwalkUpdateVertical: NOCOLLISION branch newManground=%.1f newVelY=%.2f isfalling=%d", F,
					v2, p->isfalling);
		}
		p->vv_manground = F;
		p->bdeltapos.y = v2;

		// Still rising, so the ceiling is looked up again from the new position. The feet may be
		// lowered to fit under it, but not below the ground; the prop follows in step 14.
		if (v2 > 0) {
			f32 radius, ymax, ymin;
			playerGetBbox(pr, &radius, &ymax, &ymin);
			const f32 ceil = capsuleFindCeilingForProp(pr, &pr->pos, radius, ymin - pr->pos.y, ymax - pr->pos.y,
					pr->rooms, s_types(), nullptr);
			const f32 headroom = s_headroom();
			if (ceil < NO_CEILING && ceil - p->vv_manground < headroom) {
				f32 to = ceil - headroom;
				if (to < p->vv_ground) {
					to = p->vv_ground;
				}
				sysLogPrintf(LOG_NOTE,
						"CAPSULE_CEIL_CLAMP: clamping manground %.1f -> %.1f (ceilY=%.1f headheight=%.1f) KILLING velocity",
						p->vv_manground, to, ceil, headroom);
				p->vv_manground = to;
				p->bdeltapos.y = 0;
			}
		}

		// The clock starts with the first airborne frame, so the rise of a jump counts towards the
		// 240 sixtieths, which are four seconds.
		if (!p->isfalling) {
			p->isfalling = 1;
			p->fallstart = g_Vars.lvframe60;
		} else if (g_Vars.lvframe60 - p->fallstart > LONGEST_FALL60) {
			playerDie(1);
		}
		return;
	}

	sysLogPrintf(LOG_NOTE, "JUMP_COLLIDED: upward move blocked! manground=%.1f ground=%.1f vel=%.2f -> setting vel=0 "
			"isfalling=%d", p->vv_manground, p->vv_ground, p->bdeltapos.y, p->isfalling);

	if (!g_Vars.normmplayerisrunning && p->vv_manground > p->vv_ground + 30) {
		// Whoever stands in a lift under a falling player is squashed.
		prop *obstacle = cdGetObstacleProp();

		if (obstacle && obstacle->type == PROPTYPE_CHR && obstacle->chr && obstacle->chr->inlift) {
			coord from = pr->pos;
			chrYeetFromPos(obstacle->chr, &from, 0);
		} else if (obstacle && obstacle->type == PROPTYPE_PLAYER) {
			const s32 victim = playermgrGetPlayerNumByProp(obstacle);
			if (victim >= 0 && g_Vars.players[victim]->inlift) {
				// playerDieByShooter takes no victim, so the victim is made the current player for
				// the call. The falling player must be current again afterwards, as later helpers
				// read g_Vars.currentplayer.
				const s32 shooter = g_Vars.currentplayernum;
				setCurrentPlayerNum(victim);
				playerDieByShooter(shooter, 1);
				setCurrentPlayerNum(shooter);
			}
		}
	}

	// A blocked player stays at the same height with no speed. Clearing isfalling also means that
	// the fall clock starts afresh if they are airborne next frame.
	p->bdeltapos.y = 0;
	p->isfalling = 0;
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: isfalling cleared (COLLIDED branch) manground=%.1f "
				"ground=%.1f", p->vv_manground, p->vv_ground);
	}
	if (p->vv_manground <= LOWEST_GROUND) {
		playerDie(1);
	}
}

static void s_landingSound(chrdata *chr, s32 footstep, const char *which)
{
	chr->footstep = (s8)footstep;
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: footstepChooseSound (%s) footstep=%d", which, footstep);
	}
	// The choice is made from chr, so its footstep, and the floor type set in s_landing, have to
	// be in place before this call.
	const s32 sound = footstepChooseSound(chr, 0);
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: footstepChooseSound (%s) returned sound=%d", which,
				sound);
	}
	if (sound > 0) {
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: psCreate footstep%s sound=%d",
					footstep == 1 ? "1" : "2", sound);
		}
		psCreate(nullptr, s_cur()->prop, sound, -1, -1, 0x400, 0, 0x10, nullptr, -1, nullptr, -1, -1, -1, -1);
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: psCreate footstep%s done", footstep == 1 ? "1" : "2");
		}
	}
}

static void s_landing(void)
{
	player *p = s_cur();
	const f32 v = p->bdeltapos.y;

	// Speed is needed as well as contact: a player simply standing has their feet on the ground
	// every frame, but a speed of 0.
	if (!(v < 0 && p->vv_ground >= p->vv_manground)) {
		return;
	}

	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: landing block entered bdeltaY=%.2f manground=%.1f "
				"ground=%.1f floortype=%d floorflags=0x%x", v, p->vv_manground, p->vv_ground, p->floortype,
				p->floorflags);
	}

	p->isfalling = 0;

	// The dip grows evenly from nothing at -5 to -90 at -13.33 and stays there beyond. A landing
	// at -10 gives 5 * -90 / 8.33 = -54. The 60 ticks hold it for a quarter of a second before it
	// recovers.
	if (v < -13.333333f) {
		p->crouchtime240 = 60;
		p->crouchfall = -90;
	} else if (v < -5) {
		p->crouchtime240 = 60;
		p->crouchfall = (-5 - v) * -90 / 8.333333f;
	}

	chrdata *chr = p->prop->chr;
	if (v < -6 && chr) {
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: landing sound block bdeltaY=%.2f floortype=%d chr=%p",
					v, p->floortype, (void *)chr);
		}
		chr->floortype = p->floortype;
		s_landingSound(chr, 1, "1st");
		s_landingSound(chr, 2, "2nd");

		// Counted from leaving the ground, not from the top of the arc: a default jump on level
		// ground lasts nearly 60 and so passes the limit of 40.
		const s32 fallframes = g_Vars.lvframe60 - p->fallstart;
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: landing grunt check mplayerisrunning=%d headnum=%d "
					"fallframes=%d", g_Vars.mplayerisrunning, chr->headnum, fallframes);
		}
		if (!g_Vars.mplayerisrunning && (chr->headnum == 4 || chr->headnum == 12) && fallframes > 40) {
			static const s32 grunts[] = {SFX_MIR_LANDING_046F, SFX_MIR_LANDING_05B6, SFX_MIR_LANDING_05B7};
			if (g_JumpLoggingEnabled) {
				sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: psCreate landing grunt");
			}
			psCreate(nullptr, p->prop, grunts[rngRandom() % 3], -1, -1, 0x8400, 0, 0, nullptr, -1, nullptr, -1, -1,
					-1, -1);
			if (g_JumpLoggingEnabled) {
				sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: psCreate landing grunt done");
			}
		}
	}

	// Left negative, the speed would trigger the landing again next frame and, with the feet at
	// ground level, keep step 10 from running.
	p->bdeltapos.y = 0;
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: landing block complete, bdeltaY zeroed");
	}
}

void bwalkUpdateVertical(void)
{
	// The order of the steps matters. The jump and the lift both compare against vv_ground of the
	// previous frame, which step 9 replaces; landing needs the speed left by s_airborne, and the
	// eye needs the final feet height.
	player *p = s_cur();
	prop *pr = p->prop;
	f32 r, ymax, ymin;

	// 1. A counter-operative's body takes the standard radius where it fits.
	playerGetBbox(pr, &r, &ymax, &ymin);
	// Tried again each frame until there is room. The local r changes too, so the ladder and
	// standing tests below already use the new width.
	if (g_Vars.antiplayernum >= 0 && p != g_Vars.varek && p->varek2.radius != 30) {
		if (cdTestVolume(&pr->pos, 30, pr->rooms, 63, 1, ymax - pr->pos.y, ymin - pr->pos.y)) {
			if (pr->chr) {
				pr->chr->radius = 30;
			}
			p->varek2.radius = 30;
			r = 30;
		}
	}

	// 2.
	s_jump();

	// 3. Ladders.
	const s32 L1 = cdFindLadder(&pr->pos, 1.2f * r, ymax - pr->pos.y, p->vv_manground + 1 - pr->pos.y, pr->rooms,
			0x8040, &p->laddernormal);
	s32 L2 = 0;
	// Looks for a ladder up to 10 below the feet. If there is one, step 9 keeps the old ground, so
	// stepping over the top of a ladder does not at once become a drop.
	if (!L1) {
		const coord below = {{{pr->pos.x, pr->pos.y - 10, pr->pos.z}}};
		RoomNum rooms[8];
		s_roomsAt(below, rooms);
		L2 = cd0002a13c(&pr->pos, 1.1f * r, ymax - pr->pos.y, p->vv_manground - 10 - pr->pos.y, rooms, 0x8040);
	}

	// 4. The ground.
	coord probe = pr->pos;
	// Takes crouch and landing dip out of the eye height, so that the lift is probed from a height
	// that does not bob with the view.
	if (p->inlift) {
		probe.y -= p->crouchoffsetrealsmall + p->crouchheight;
	}
	RoomNum probrooms[8];
	roomsCopy(pr->rooms, probrooms);
	bmoveFindEnteredRoomsByPos(p, &probe, probrooms);
	s32 newinlift = 0;
	prop *liftfound = nullptr;
	// Also overwrites the floor type and flags, which the deadly-floor test, s_landing and the
	// next move-up test read.
	f32 ground = cdFindGroundInfoAtCyl(&probe, p->varek2.radius, probrooms, &p->floorcol, &p->floortype,
			&p->floorflags, &p->floorroom, &newinlift, &liftfound) + p->varekonground;
	if (ground < LOWEST_GROUND) {
		ground = LOWEST_GROUND;
	}

	// 5. Standing on things.
	const f32 vel = p->bdeltapos.y;
	// The probe says the ground is lower, yet a box reaching 1 below the feet does not fit:
	// something is carrying the player, so their own height becomes the ground. Rising players are
	// left out.
	if (p->vv_manground > ground + 2 && g_Vars.varekcollisions && vel <= 0) {
		playerSetPerimEnabled(pr, 0);
		const s32 fits = cdTestVolume(&pr->pos, r, pr->rooms, 63, 1, ymax - pr->pos.y, ymin - 1 - pr->pos.y);
		playerSetPerimEnabled(pr, 1);
		if (!fits) {
			ground = p->vv_manground;
		}
	}
	// Accepts a floor the probe missed, up to 20 above the feet. The speed limit of 4 keeps a
	// default jump, starting at 8.2, from being caught by the floor it just left.
	if (p->vv_manground > ground + 2 && g_Vars.varekcollisions && vel <= 4) {
		const f32 floor = capsuleFindFloorForProp(pr, &pr->pos, r, ymin - pr->pos.y, ymax - pr->pos.y, pr->rooms,
				s_types(), nullptr, nullptr);
		if (floor > ground + 1 && floor <= p->vv_manground + 20) {
			ground = floor;
		}
	}

	// 6. Lifts carry a player who stood on them.
	if (p->inlift && newinlift && !p->onladder) {
		// How far the ground moved since last frame. It is passed on only to someone who stood on
		// this same lift, with feet within 1 of its last height; one passing above it is not
		// dragged along.
		const f32 m = ground - p->vv_ground;

		if (m != 0) {
			if (!p->isfalling && liftfound == p->lift && fabsf(p->liftground - p->vv_manground) < 1) {
				p->vv_ground += m;
				bool follow = m > 0;
				if (!follow) {
					const defaultobj *obj = liftfound ? liftfound->obj : nullptr;
					// Going down, a lift object with this flag takes the player along only if the
					// lower position is free. Rising is not tested here.
					follow = !obj || !(obj->flags & 0x80000000) || bwalkTryMoveUpwards(m);
				}
				if (follow) {
					p->vv_manground += m;
					p->sumground = p->vv_manground / GROUND_SUM;
				}
			} else {
				// Step 7 then stores no lift, so the rider is not carried until a later frame
				// records it again.
				liftfound = nullptr;
			}
			if (p->walkinitmove) {
				p->walkinitstart.y += m;
			}
		}
	}

	// 7.
	p->inlift = newinlift;
	if (newinlift) {
		p->liftground = ground;
	}
	p->lift = liftfound;

	// 8. Climbing or descending the ladder held last frame.
	s32 onladder = L1;
	if (p->onladder) {
		const f32 climb = p->ladderupdown;
		// Climbs up, or down while the feet stay at or above the ground. Otherwise the last bit is
		// cut to end exactly on the ground, and the ladder is let go.
		if (climb >= 0 || (p->vv_manground >= ground && p->vv_manground + climb >= ground)) {
			if (bwalkTryMoveUpwards(climb)) {
				p->vv_manground += climb;
			}
		} else if (bwalkTryMoveUpwards(ground - p->vv_manground)) {
			p->vv_manground = ground;
			onladder = 0;
		}
	}

	// 9.
	p->onladder = onladder;
	// Ground equal to feet keeps step 11 from applying gravity, which is what holds the player on
	// the ladder.
	if (p->onladder) {
		p->vv_ground = p->vv_manground;
	} else if (!L2) {
		p->vv_ground = ground;
	}

	// 10. Following the ground, smoothly and at most 50 behind.
	if (p->bdeltapos.y >= 0 || p->vv_ground > p->vv_manground) {
		p->sumground = p->vv_manground / GROUND_SUM;
		for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
			// Each tick closes 4.55% of the gap. With 4 ticks in a frame that is about 17%, so on
			// a step of 20 the feet rise 3.4 in the first frame.
			p->sumground = 0.9545f * p->sumground + p->vv_ground;
		}

		if (p->vv_ground > p->vv_manground) {
			f32 target = p->sumground * GROUND_SUM;
			// Limits the lag: with the ground 100 higher, the filter alone would give 17 in that
			// frame, but the feet go up 50.
			if (p->vv_ground - 50 > target) {
				target = p->vv_ground - 50;
			}

			if (bwalkTryMoveUpwards(target - p->vv_manground)) {
				p->vv_manground = target;
			} else {
				prop *obstacle = cdGetObstacleProp();
				if (obstacle && obstacle->type == PROPTYPE_OBJ && obstacle->obj && obstacle->obj->modelnum == 58
						&& obstacle->pos.y > pr->pos.y) {
					// A hoverbike above blocks the way up: it breaks.
					defaultobj *bike = obstacle->obj;
					bike->flags &= ~0x20000;
					// Asks for one point more than the bike has left, so that the blow is enough
					// to finish it.
					objDamage(bike, (bike->maxdamage - bike->damage + 1) / 250.0f, &obstacle->pos, 34, -1);
				}
			}
		}

		// Sits inside this block, so falling towards such a floor is not yet deadly. After a
		// landing has zeroed the speed, the next frame gets here.
		if ((p->floorflags & 0x4000) && p->vv_ground > p->vv_manground - 20 && !L1 && !L2) {
			playerDie(1);
		}
	}

	// 11.
	if (p->vv_manground > p->vv_ground) {
		s_airborne();
	} else {
		p->isfalling = 0;
		if (p->vv_manground <= LOWEST_GROUND) {
			playerDie(1);
		}
	}

	// 12.
	s_landing();

	// 13. The landing dip.
	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: pre-crouchloop lvupdate240=%d crouchtime240=%d "
				"crouchfall=%.1f", g_Vars.lvupdate240, p->crouchtime240, p->crouchfall);
	}
	// Once the hold runs out, a full dip of -90 needs 90 / 1.125 = 80 ticks, a third of a second,
	// to return to 0. The sum smooths both ends; its factor in crouchheight is 1 - 0.9456, so the
	// height settles towards crouchfall.
	for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
		if (p->crouchtime240 > 0) {
			p->crouchtime240--;
		} else if (p->crouchfall < 0) {
			p->crouchfall += 1.125f;
			if (p->crouchfall > 0) {
				p->crouchfall = 0;
			}
		}
		p->sumcrouch = 0.9456f * p->sumcrouch + p->crouchfall;
	}
	p->crouchheight = 0.05440003f * p->sumcrouch;

	// 14. The eye.
	p->vv_height = p->standheight != 0 ? p->headpos.y / p->standheight * p->vv_eyeheight : p->vv_eyeheight;
	f32 offset = p->crouchoffsetrealsmall + p->vv_height + p->vv_eyeheight * p->crouchheight / 159;
	if (offset < 30) {
		offset = 30;
	}
	f32 newy = p->vv_manground + offset;
	// The feet may lag 50 below rising ground, and an offset of 30 would then leave the eye 20
	// under it. This lifts it to 10 above.
	if (newy < p->vv_ground + 10) {
		newy = p->vv_ground + 10;
	}

	if (newy != pr->pos.y) {
		const coord newpos = {{{pr->pos.x, newy, pr->pos.z}}};
		RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: func0f065e74 entry pos=(%.1f,%.1f,%.1f) "
					"newpos=(%.1f,%.1f,%.1f)", pr->pos.x, pr->pos.y, pr->pos.z, newpos.x, newpos.y, newpos.z);
		}
		// The rooms are traced from the old position, so this must come before pos.y changes. The
		// eye is placed without a collision test.
		func0f065e74(&pr->pos, pr->rooms, &newpos, rooms);
		if (g_JumpLoggingEnabled) {
			sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: func0f065e74 done, updating pos+rooms");
		}
		pr->pos.y = newy;
		roomsCopy(rooms, pr->rooms);
	}

	if (g_JumpLoggingEnabled) {
		sysLogPrintf(LOG_NOTE, "JUMP_DEBUG: bwalkUpdateVertical: function complete manground=%.1f ground=%.1f "
				"bdeltaY=%.2f isfalling=%d", p->vv_manground, p->vv_ground, p->bdeltapos.y, p->isfalling);
	}
}

} // extern "C"
