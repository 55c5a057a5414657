/*
 * The swarm bots' behaviour hooks: a movement intent or an AI decision of
 * one bot (from the driver for CPU bots, from the GPU simulation for the
 * bots it steps) turned into its target, the Zozevo's wall pin and leap, a
 * cheap shot and its animation; and the plain seek that moves GPU-method
 * bots when no GPU simulation runs.
 */
#include "swarmtest.h"
#include "swarmtest_driver.h"

#include <math.h>
#include <string.h>

#include "swarm_gpu_svc.h"
#include "system.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"

namespace {

// Compared with a character's race; characters of another race skip the wall and leap branches of
// swarmTestApplyMovementIntent.
constexpr u8 kZozevoRace = 1;
// Both ends are inclusive: a leap may start at a range of exactly 200 or 550.
constexpr f32 kLeapMin = 200.0f;
constexpr f32 kLeapMax = 550.0f;
constexpr s32 kLeapEvery = 60;
constexpr s32 kFireEvery = 30;
constexpr s32 kTraceEvery = 30;
constexpr s32 kPinLogEvery = 60;
// Compared with |x| + |z| of the up vector, not its length: a level floor (0, 1, 0) gives 0, while
// (0.2, 0.96, 0.2) gives 0.4 and counts as a wall.
constexpr f32 kWallTilt = 0.3f;
constexpr s32 kAnimStanding = 175;
constexpr s32 kHitPart = 200;

// In these per-slot frame tables 0 means "not yet", so a slot's first shot, leap or log line needs
// no wait. Callers check the slot with swarmSlotIsLive before indexing.
s32 s_SwarmLastFire60[SWARM_MAX_SLOTS];
s32 s_SwarmLastSkJump60[SWARM_MAX_SLOTS];
s32 s_SwarmLastWallPin60[SWARM_MAX_SLOTS];
// Holds a real position only once the slot's s_SwarmLastTraceFrame is non-zero.
coord s_SwarmLastTracePos[SWARM_MAX_SLOTS];
s32 s_SwarmLastTraceFrame[SWARM_MAX_SLOTS];
s32 s_SwarmGpuAiFiresApplied = 0;

bool onWall(const chrdata *chr)
{
	return swarmSurfaceHorizUp(chr->surface_up) >= kWallTilt;
}

coord upOf(const chrdata *chr)
{
	coord up;
	up.x = chr->surface_up[0];
	up.y = chr->surface_up[1];
	up.z = chr->surface_up[2];
	return up;
}

// Holds a character to the wall it is on: one ray along -up finds the surface, a second checks the
// new place, then applyContact moves it. Returns 1 only when that move was accepted.
s32 applySurfaceContact(chrdata *chr, s32 slot)
{
	if (!onWall(chr)) {
		return 0;
	}
	prop *p = chr->prop;
	const coord up = upOf(chr);
	// The reach grows with the body but is at least 120: radius 30 and height 185 give 189.75,
	// while radius 10 and height 64 give 77.4, raised to 120.
	f32 len = 3.5f * chr->radius + 0.35f * chr->height + 20.0f;
	if (len < 120.0f) {
		len = 120.0f;
	}
	const coord from = p->pos;
	coord to;
	to.x = from.x - up.x * len;
	to.y = from.y - up.y * len;
	to.z = from.z - up.z * len;
	coord normal{};
	const f32 frac = g_SwarmServices.rayCast(&from, &to, p->rooms, &normal);
	// The cast returns the fraction of the ray travelled, so 1 or more means no surface within
	// reach.
	if (frac >= 1.0f) {
		return 0;
	}
	// The hit point, lifted 1.05 radii along up so that the body rests just off the surface.
	coord c;
	c.x = from.x + (to.x - from.x) * frac + up.x * 1.05f * chr->radius;
	c.y = from.y + (to.y - from.y) * frac + up.y * 1.05f * chr->radius;
	c.z = from.z + (to.z - from.z) * frac + up.z * 1.05f * chr->radius;
	// One radius back towards the wall, which stops 0.05 radius short of the surface just hit. A
	// hit in the first 15% of this ray means other geometry crowds the new place, and the move is
	// dropped.
	coord below;
	below.x = c.x - up.x * chr->radius;
	below.y = c.y - up.y * chr->radius;
	below.z = c.z - up.z * chr->radius;
	const f32 clear = g_SwarmServices.rayCast(&c, &below, p->rooms, &normal);
	if (clear < 0.15f) {
		sysLogPrintf(LOG_WARNING,
			"SURFACE_LOCO.PIN_INTERSECT: chrnum=%d slot=%d intersect_frac=%.2f newpos=(%.0f,%.0f,%.0f) "
			"sup=(%.2f,%.2f,%.2f) -- skipped (would clip)",
			chr->chrnum, slot, clear, c.x, c.y, c.z, up.x, up.y, up.z);
		return 0;
	}
	// The list ends with -1; only the prop's first room is passed on.
	RoomNum rooms[2] = {p->rooms[0], -1};
	// 1.40625 is 360 / 256, turning the byte angle into degrees: 64 becomes 90.
	if (!g_SwarmServices.applyContact(chr, &c, rooms, (f32)chr->yvisang * 1.40625f)) {
		return 0;
	}
	const s32 now = g_Vars.lvframe60;
	// Only the log line is rate limited; the contact above is applied on every call.
	if (s_SwarmLastWallPin60[slot] == 0 || now - s_SwarmLastWallPin60[slot] >= kPinLogEvery) {
		s_SwarmLastWallPin60[slot] = now;
		sysLogPrintf(LOG_NOTE,
			"SURFACE_LOCO.PIN: chrnum=%d slot=%d horiz_up=%.2f pos=(%.0f,%.0f,%.0f) sup=(%.2f,%.2f,%.2f) frame=%d",
			chr->chrnum, slot, swarmSurfaceHorizUp(chr->surface_up), c.x, c.y, c.z, up.x, up.y, up.z, now);
	}
	return 1;
}

void traceSurfaceContact(chrdata *chr, s32 slot)
{
	if (!onWall(chr)) {
		return;
	}
	const s32 now = g_Vars.lvframe60;
	const s32 last = s_SwarmLastTraceFrame[slot];
	if (last != 0 && now - last < kTraceEvery) {
		return;
	}
	const coord pos = chr->prop->pos;
	// The first sample has nothing to compare with, so it is stored without a log line.
	if (last != 0) {
		const coord &prev = s_SwarmLastTracePos[slot];
		const coord up = upOf(chr);
		const f32 dx = pos.x - prev.x;
		const f32 dy = pos.y - prev.y;
		const f32 dz = pos.z - prev.z;
		// normal_drift is the movement projected on up: near 0 while sliding along the wall,
		// positive when leaving it, negative when sinking in.
		sysLogPrintf(LOG_NOTE,
			"SURFACE_LOCO.TRACE: chrnum=%d slot=%d pos=(%.0f,%.0f,%.0f) delta=(%.1f,%.1f,%.1f) |d|=%.1f "
			"normal_drift=%.2f sup=(%.2f,%.2f,%.2f)",
			chr->chrnum, slot, pos.x, pos.y, pos.z, dx, dy, dz, sqrtf(dx * dx + dy * dy + dz * dz),
			dx * up.x + dy * up.y + dz * up.z, up.x, up.y, up.z);
	}
	s_SwarmLastTracePos[slot] = pos;
	s_SwarmLastTraceFrame[slot] = now;
}

} // namespace

void swarmHooksResetForTest(void)
{
	memset(s_SwarmLastFire60, 0, sizeof(s_SwarmLastFire60));
	memset(s_SwarmLastSkJump60, 0, sizeof(s_SwarmLastSkJump60));
	memset(s_SwarmLastWallPin60, 0, sizeof(s_SwarmLastWallPin60));
	memset(s_SwarmLastTracePos, 0, sizeof(s_SwarmLastTracePos));
	memset(s_SwarmLastTraceFrame, 0, sizeof(s_SwarmLastTraceFrame));
	s_SwarmGpuAiFiresApplied = 0;
}

void gpu_fallback_seek_tick(const coord *player)
{
	const s32 count = swarmTestGetActiveCount();
	swarm_slot_t *slots = swarmTestSlots();
	// Moves each living bot at most 5 units straight towards the player. swarmSeekStep returns 0
	// within one unit horizontally, leaving the bot where it stands and next unset.
	for (s32 i = 0; i < count; i++) {
		chrdata *chr = slots[i].chr;
		if (!swarmLivePropForChr(chr) || chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD) {
			continue;
		}
		coord next;
		f32 heading = 0.0f;
		if (!swarmSeekStep(chr->prop->pos, *player, &next, &heading)) {
			continue;
		}
		g_SwarmServices.setPos(chr, &next, chr->prop->rooms, heading, 1);
	}
}

extern "C" {

// Returns how many effects took place, 0 to 3: wall blend, wall pin and leap.
s32 swarmTestApplyMovementIntent(chrdata *chr, s32 slot, s32 target_propnum, s32 jump_request, s32 surface_request,
	f32 range, const f32 *velocity)
{
	if (!swarmSlotIsLive(slot, chr)) {
		return 0;
	}
	// An index out of range keeps the previous target; the rest of the intent still applies.
	if (target_propnum >= 0 && target_propnum < g_Vars.maxprops) {
		chr->target = (s16)target_propnum;
	}
	// A null velocity marks the intent as the CPU driver's; this also decides whether wallAhead
	// gets a hint.
	const char *source = velocity ? "GPU" : "CPU";
	s32 result = 0;
	if (surface_request && chr->race == kZozevoRace) {
		coord hint{};
		if (velocity) {
			hint.x = velocity[0];
			hint.y = velocity[1];
			hint.z = velocity[2];
		}
		const s32 blend = g_SwarmServices.wallAhead(chr, velocity ? &hint : nullptr);
		const s32 pin = applySurfaceContact(chr, slot);
		if (blend || pin) {
			sysLogPrintf(LOG_NOTE, "SWARM.BEHAVIOR.SURFACE: chrnum=%d slot=%d source=%s blend=%d pin=%d vel=(%.2f,%.2f,%.2f)",
				chr->chrnum, slot, source, blend, pin, hint.x, hint.y, hint.z);
		}
		traceSurfaceContact(chr, slot);
		result = pin + (blend ? 1 : 0);
	}
	const s32 now = g_Vars.lvframe60;
	// The order matters: swarmSkjumpStartAllowed spends one of the frame's shared grants, so the
	// slot's own conditions come first. With 20 bots, slot 5 gets a turn every 8 frames; after
	// leaping at frame 67 it must wait until 127, and its next turn is 131. If tryLeap refuses,
	// the grant is spent but the slot's 60-frame wait does not start.
	if (jump_request && chr->race == kZozevoRace && range >= kLeapMin && range <= kLeapMax
		&& (s_SwarmLastSkJump60[slot] == 0 || now - s_SwarmLastSkJump60[slot] >= kLeapEvery)
		&& swarmSkjumpStartAllowed(slot, now, swarmTestGetActiveCount()) && g_SwarmServices.tryLeap(chr)) {
		s_SwarmLastSkJump60[slot] = now;
		sysLogPrintf(LOG_NOTE, "SKJUMP.SWARM: chrnum=%d slot=%d dist=%.0f frame=%d", chr->chrnum, slot, range, now);
		sysLogPrintf(LOG_NOTE, "SWARM.BEHAVIOR.JUMP: chrnum=%d slot=%d source=%s dist=%.0f frame=%d", chr->chrnum, slot,
			source, range, now);
		return result + 1;
	}
	return result;
}

// Returns 1 when a shot was applied, else 0; the animation is updated either way.
s32 swarmTestApplyAiDecision(chrdata *chr, s32 slot, s32 target_propnum, s32 action_class, s32 fire_request,
	s32 anim_key)
{
	(void)action_class;
	if (!swarmSlotIsLive(slot, chr)) {
		return 0;
	}
	s32 fired = 0;
	const s32 now = g_Vars.lvframe60;
	if (fire_request && target_propnum >= 0 && target_propnum < g_Vars.maxprops && g_Vars.props
		&& (s_SwarmLastFire60[slot] == 0 || now - s_SwarmLastFire60[slot] >= kFireEvery)) {
		prop *tp = &g_Vars.props[target_propnum];
		// Other prop types give no target, and then the slot's fire wait is not restarted.
		chrdata *target = tp->type == PROPTYPE_CHR || tp->type == PROPTYPE_PLAYER ? tp->chr : nullptr;
		if (target) {
			gset g{};
			g.weaponnum = WEAPON_UNARMED;
			coord dir;
			const f32 dx = tp->pos.x - chr->prop->pos.x;
			const f32 dz = tp->pos.z - chr->prop->pos.z;
			const f32 d = sqrtf(dx * dx + dz * dz);
			// Avoids dividing by zero when both stand on the same spot. Otherwise the direction is
			// a horizontal unit vector: an offset of (3, 4) gives (0.6, 0.8).
			if (d < 0.001f) {
				dir.x = 1.0f;
				dir.z = 0.0f;
			} else {
				dir.x = dx / d;
				dir.z = dz / d;
			}
			dir.y = 0.0f;
			g_SwarmServices.damage(target, 1.0f, &dir, &g, chr->prop, kHitPart);
			s_SwarmLastFire60[slot] = now;
			s_SwarmGpuAiFiresApplied++;
			fired = 1;
		}
	}
	// A leaping character keeps the animation of its leap.
	if (chr->actiontype != ACT_SKJUMP && chr->model) {
		const s16 want = anim_key == 1 ? ANIM_ZOZEVO_RUNNING : anim_key == 2 ? 0x034c : kAnimStanding;
		// Set only on a change; setting it on every call would keep restarting it at frame 0.
		if (g_SwarmServices.animNum(chr->model) != want) {
			g_SwarmServices.setAnimation(chr->model, want, 0, 0.0f, anim_key == 1 ? 0.5f : 1.0f, 16.0f);
		}
	}
	return fired;
}

// Reading clears the count, so each shot is reported once.
s32 swarmTestGetAndResetGpuAiFireCount(void)
{
	const s32 n = s_SwarmGpuAiFiresApplied;
	s_SwarmGpuAiFiresApplied = 0;
	return n;
}

} // extern "C"
