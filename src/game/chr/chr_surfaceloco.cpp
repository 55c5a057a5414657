/*
 * Surface locomotion: a character's drawn up direction follows the floor
 * under it or a wall ahead, and the model's root is tilted by the rotation
 * that takes the world's up axis to it.
 *
 * `surface_up` is the target direction; a change starts an 8-frame blend
 * from `surface_up_prev` (flag 0x04), counted down by the frame tick before
 * chrSurfaceLocoTick runs. Flag 0x08 says the last floor sample found
 * nothing. The forced-off override (0x02) wins over forced-on (0x01) and over
 * the Zozevo race, which is enabled by default. Movement and collision never
 * read the up direction: only drawing, the swarm and the network sync do.
 * A new sample during a blend restarts it from `surface_up`, not from the
 * direction being drawn.
 */
#include <math.h>

#include "chr_local.h"
#include "chraction_local.h"
#include "game/chr.h"
#include "game/chr_surfaceloco.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "lib/mtx.h"
#include "system.h"

#define SURFLOCO_FORCEON 0x01
#define SURFLOCO_FORCEOFF 0x02
#define SURFLOCO_BLENDING 0x04
#define SURFLOCO_NOFLOOR 0x08
#define SURFLOCO_BLEND_FRAMES 8
// Cosine of about 1.6 degrees. chrSurfaceLocoBuildTiltMtx treats an up direction this close to
// straight up or straight down as exactly vertical.
#define SURFLOCO_LEVEL_Y 0.99961925f

namespace {

void s_set(f32 *dst, const coord &v)
{
	dst[0] = v.x;
	dst[1] = v.y;
	dst[2] = v.z;
}

coord s_get(const f32 *src)
{
	coord v;
	v.x = src[0];
	v.y = src[1];
	v.z = src[2];
	return v;
}

coord s_level()
{
	coord v;
	v.x = 0;
	v.y = 1;
	v.z = 0;
	return v;
}

f32 s_dot(const coord &a, const coord &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

/* The stored up as a unit vector for the samplers: near zero is level, off-length is normalised. */
coord s_unitUp(const chrdata *chr)
{
	coord up = s_get(chr->surface_up);
	const f32 sq = s_dot(up, up);
	if (sq < 1e-6f) {
		return s_level();
	}
	if (sq < 0.999f || sq > 1.001f) {
		const f32 len = sqrtf(sq);
		up.x /= len;
		up.y /= len;
		up.z /= len;
	}
	return up;
}

// Both state bits are cleared before setflags is applied, so a caller must pass SURFLOCO_BLENDING,
// without which chrSurfaceLocoGetRenderUp ignores the frame count, and SURFLOCO_NOFLOOR if that is
// to stay set.
void s_startBlend(chrdata *chr, const coord &to, u8 setflags)
{
	chr->surface_up_prev[0] = chr->surface_up[0];
	chr->surface_up_prev[1] = chr->surface_up[1];
	chr->surface_up_prev[2] = chr->surface_up[2];
	s_set(chr->surface_up, to);
	chr->surface_blend_frames = SURFLOCO_BLEND_FRAMES;
	chr->surface_loco_flags = (chr->surface_loco_flags & ~(SURFLOCO_BLENDING | SURFLOCO_NOFLOOR)) | setflags;
}

} // namespace

extern "C" {

void chrSurfaceLocoInit(chrdata *chr)
{
	if (!chr) {
		return;
	}
	s_set(chr->surface_up, s_level());
	s_set(chr->surface_up_prev, s_level());
	chr->surface_blend_frames = 0;
	chr->surface_loco_flags = 0;
}

s32 chrSurfaceLocoIsEnabled(chrdata *chr)
{
	if (!chr || (chr->surface_loco_flags & SURFLOCO_FORCEOFF)) {
		return 0;
	}
	return (chr->surface_loco_flags & SURFLOCO_FORCEON) || chr->race == RACE_ZOZEVO;
}

void chrSurfaceLocoForceEnabled(chrdata *chr)
{
	if (chr) {
		// Clearing both override bits first keeps them exclusive. A leftover force-off bit would
		// win in chrSurfaceLocoIsEnabled and defeat this call.
		chr->surface_loco_flags = (chr->surface_loco_flags & ~(SURFLOCO_FORCEON | SURFLOCO_FORCEOFF)) | SURFLOCO_FORCEON;
	}
}

void chrSurfaceLocoForceDisabled(chrdata *chr)
{
	if (chr) {
		chr->surface_loco_flags = (chr->surface_loco_flags & ~(SURFLOCO_FORCEON | SURFLOCO_FORCEOFF)) | SURFLOCO_FORCEOFF;
	}
}

void chrSurfaceLocoClearOverride(chrdata *chr)
{
	if (chr) {
		chr->surface_loco_flags &= ~(SURFLOCO_FORCEON | SURFLOCO_FORCEOFF);
	}
}

void chrSurfaceLocoGetRenderUp(chrdata *chr, coord *out_up)
{
	if (!out_up) {
		return;
	}
	if (!chr) {
		*out_up = s_level();
		return;
	}
	if (chr->surface_blend_frames <= 0 || !(chr->surface_loco_flags & SURFLOCO_BLENDING)) {
		*out_up = s_get(chr->surface_up);
		return;
	}
	// With 8 frames left t is 0 and the old direction is drawn, with 4 left it is 0.5, with 1 left
	// 0.875. The 0.125 is one over SURFLOCO_BLEND_FRAMES, so the two must change together.
	const f32 t = 1.0f - chr->surface_blend_frames * 0.125f;
	coord v;
	v.x = (1 - t) * chr->surface_up_prev[0] + t * chr->surface_up[0];
	v.y = (1 - t) * chr->surface_up_prev[1] + t * chr->surface_up[1];
	v.z = (1 - t) * chr->surface_up_prev[2] + t * chr->surface_up[2];
	const f32 sq = s_dot(v, v);
	// Opposite directions cancel halfway: (0,1,0) and (0,-1,0) at t = 0.5 sum to zero, which
	// cannot be normalised, so level is drawn for that frame.
	if (sq < 1e-6f) {
		*out_up = s_level();
		return;
	}
	const f32 len = sqrtf(sq);
	out_up->x = v.x / len;
	out_up->y = v.y / len;
	out_up->z = v.z / len;
}

// Returns 1 when a surface was found. out_up is set to level first, so it holds a usable direction
// even when the result is 0.
s32 chrSurfaceLocoSampleFloorNormal(chrdata *chr, coord *out_up)
{
	if (out_up) {
		*out_up = s_level();
	}
	if (!chr || !chr->prop || !out_up) {
		return 0;
	}
	prop *p = chr->prop;
	coord n = s_level();
	s32 found; // the query's own answer (cdExamLos08 gives 0 on a hit)
	if (chrSurfaceLocoIsEnabled(chr)) {
		const coord up = s_unitUp(chr);
		// The probe runs against the character's own up, so it can reach a wall being stood on.
		// Height 100 gives the 200 minimum, height 180 gives 270.
		const f32 len = fmaxf(1.5f * chr->height, 200.0f);
		coord end;
		end.x = p->pos.x - up.x * len;
		end.y = p->pos.y - up.y * len;
		end.z = p->pos.z - up.z * len;
		if (cdExamLos08(&p->pos, p->rooms, &end, 0x3f, 0xf) != 0) {
			return 0;
		}
		found = 1;
		cdGetObstacleNormal(&n);
		// Turn the normal to the side the character's up points to, so a surface facing the other
		// way does not flip the character over.
		if (s_dot(n, up) < 0) {
			n.x = -n.x;
			n.y = -n.y;
			n.z = -n.z;
		}
	} else {
		// The start value marks "no floor": unless the query writes a height above -1e29, the
		// sample fails.
		f32 y = -1e30f;
		cdFindFloorRoomYColourNormalPropAtPos(&p->pos, p->rooms, &y, nullptr, &n, nullptr);
		if (y <= -1e29f) {
			return 0;
		}
		found = 1;
		if (n.y < 0) {
			n.x = -n.x;
			n.y = -n.y;
			n.z = -n.z;
		}
	}
	const f32 sq = s_dot(n, n);
	if (sq < 1e-6f) {
		// A surface was hit but its normal has no usable length, so the sample still succeeds,
		// with the level direction set at the top.
		return found;
	}
	const f32 len = sqrtf(sq);
	out_up->x = n.x / len;
	out_up->y = n.y / len;
	out_up->z = n.z / len;
	return 1;
}

s32 chrSurfaceLocoSampleWallAhead(chrdata *chr, const coord *vel_hint, coord *out_up)
{
	if (out_up) {
		*out_up = s_level();
	}
	if (!chr || !chr->prop || !out_up || !chrSurfaceLocoIsEnabled(chr)) {
		return 0;
	}
	prop *p = chr->prop;
	const coord up = s_unitUp(chr);
	coord v;
	if (vel_hint) {
		v = *vel_hint;
	} else {
		v.x = p->pos.x - chr->prevpos.x;
		v.y = p->pos.y - chr->prevpos.y;
		v.z = p->pos.z - chr->prevpos.z;
	}
	// Remove the part of the motion along up, leaving only travel across the current surface.
	// Rising or dropping alone then never triggers a wall probe.
	const f32 along = s_dot(v, up);
	v.x -= up.x * along;
	v.y -= up.y * along;
	v.z -= up.z * along;
	const f32 sq = s_dot(v, v);
	// Less than 2 units of travel gives no reliable heading. It also keeps the division by vlen
	// away from zero.
	if (sq < 4.0f) {
		return 0;
	}
	const f32 vlen = sqrtf(sq);
	// Reach depends on body size, not speed: radius 30 and height 180 give 45 + 90 = 135, and
	// small characters get at least 100.
	const f32 len = fmaxf(1.5f * chr->radius + 0.5f * chr->height, 100.0f);
	coord end;
	end.x = p->pos.x + v.x / vlen * len;
	end.y = p->pos.y + v.y / vlen * len;
	end.z = p->pos.z + v.z / vlen * len;
	if (cdExamLos08(&p->pos, p->rooms, &end, 0x3f, 0xc) != 0) {
		return 0;
	}
	coord n = s_level();
	cdGetObstacleNormal(&n);
	// Make the normal point back against the travel, towards the character.
	if (s_dot(n, v) > 0) {
		n.x = -n.x;
		n.y = -n.y;
		n.z = -n.z;
	}
	const f32 nsq = s_dot(n, n);
	if (nsq < 1e-6f) {
		return 0;
	}
	const f32 nlen = sqrtf(nsq);
	n.x /= nlen;
	n.y /= nlen;
	n.z /= nlen;
	// Only a surface tilted more than about 72 degrees from the current up counts as a wall. A
	// 45-degree ramp gives 0.71 and is left to the floor sample.
	if (s_dot(n, up) >= 0.3f) {
		return 0;
	}
	*out_up = n;
	return 1;
}

s32 chrSurfaceLocoRequestWallAhead(chrdata *chr, const coord *vel_hint)
{
	coord n;
	if (!chrSurfaceLocoSampleWallAhead(chr, vel_hint, &n)) {
		return 0;
	}
	// Within about 8 degrees of the stored up the character is already on this wall. Without this
	// test each tick would restart the blend and it would never finish.
	if (s_dot(s_get(chr->surface_up), n) >= 0.99f) {
		return 0;
	}
	s_startBlend(chr, n, SURFLOCO_BLENDING);
	sysLogPrintf(LOG_NOTE, "SURFACE_LOCO.WALL_BLEND: chrnum=%d wall_normal=(%.3f,%.3f,%.3f)", chr->chrnum, n.x, n.y,
		n.z);
	return 1;
}

void chrSurfaceLocoTick(chrdata *chr)
{
	if (!chr || !chr->prop || !chrSurfaceLocoIsEnabled(chr)) {
		return;
	}
	// A wall ahead takes precedence. Sampling the floor in the same tick could replace the new
	// target at once.
	if (chrSurfaceLocoRequestWallAhead(chr, nullptr)) {
		return;
	}
	coord n;
	if (chrSurfaceLocoSampleFloorNormal(chr, &n)) {
		chr->surface_loco_flags &= ~SURFLOCO_NOFLOOR;
		if (s_dot(s_get(chr->surface_up), n) >= 0.99f) {
			// A small change is stored without a new blend. One already running keeps its count
			// and start direction and simply ends at the updated target.
			s_set(chr->surface_up, n);
			if (chr->surface_blend_frames <= 0) {
				chr->surface_loco_flags &= ~(SURFLOCO_BLENDING | SURFLOCO_NOFLOOR);
			}
		} else {
			s_startBlend(chr, n, SURFLOCO_BLENDING);
		}
		return;
	}
	chr->surface_loco_flags |= SURFLOCO_NOFLOOR;
	if (chr->surface_up[1] >= 0.99f) {
		s_set(chr->surface_up, s_level());
		if (chr->surface_blend_frames <= 0) {
			chr->surface_loco_flags = (chr->surface_loco_flags & ~(SURFLOCO_BLENDING | SURFLOCO_NOFLOOR))
				| SURFLOCO_NOFLOOR;
		}
	} else {
		// s_startBlend makes level the stored up at once, so later ticks without a floor take the
		// branch above and let the blend run out.
		s_startBlend(chr, s_level(), SURFLOCO_BLENDING | SURFLOCO_NOFLOOR);
	}
}

void chrSurfaceLocoBuildTiltMtx(const coord *surface_up, Mtxf *out)
{
	if (!out) {
		return;
	}
	// Identity comes first so that each early return below leaves a valid matrix.
	mtx4LoadIdentity(out);
	if (!surface_up) {
		return;
	}
	const f32 sq = s_dot(*surface_up, *surface_up);
	if (sq < 1e-6f) {
		return;
	}
	const f32 len = sqrtf(sq);
	const f32 nx = surface_up->x / len, ny = surface_up->y / len, nz = surface_up->z / len;
	f32 *m = &out->m[0][0];
	if (ny > SURFLOCO_LEVEL_Y) {
		return;
	}
	// Straight down leaves the rotation axis undefined, so a half turn about x is used.
	if (ny < -SURFLOCO_LEVEL_Y) {
		m[5] = -1;
		m[10] = -1;
		return;
	}
	const f32 s2 = nx * nx + nz * nz;
	if (s2 < 1e-6f) {
		return;
	}
	const f32 c = ny;
	const f32 k = 1 - c;
	// Rotation about the horizontal axis perpendicular to the up direction, by the angle between
	// it and world up. The second row is where world up lands: for (1,0,0), c = 0 and k = 1, so y
	// maps to (1,0,0), x to (0,-1,0) and z stays put.
	m[0] = 1 - (nx * nx / s2) * k;
	m[1] = -nx;
	m[2] = -(nx * nz / s2) * k;
	m[4] = nx;
	m[5] = c;
	m[6] = nz;
	m[8] = -(nx * nz / s2) * k;
	m[9] = -nz;
	m[10] = 1 - (nz * nz / s2) * k;
}

s32 chrSurfaceLocoApplyContactPos(chrdata *chr, const coord *pos, const RoomNum *rooms, f32 theta)
{
	if (!chr || !chr->prop || !chr->model || !pos || !rooms) {
		return 0;
	}
	prop *p = chr->prop;
	// The caller's arrays may be the prop's own, which the move rewrites.
	const coord spot = *pos;
	RoomNum spotrooms[8];
	roomsCopySafe(rooms, spotrooms, 8);

	// The perimeter stays off during the move and is restored at the end, so a return added in
	// between must restore it too.
	propSetPerimEnabled(p, 0);
	p->pos = spot;
	// The ground heights are set together and the fall speed cleared, so no old height or fall
	// carries over to the new spot.
	chr->ground = chr->manground = spot.y;
	chr->sumground = spot.y * 9.999998f;
	chr->floorroom = spotrooms[0];
	chr->fallspeed.y = 0;
	// Deregister while p->rooms still lists the old rooms; the copy below overwrites them.
	propDeregisterRooms(p);
	roomsCopy(spotrooms, p->rooms);
	chr0f0220ac(chr);
	modelSetRootPosition(chr->model, &p->pos);
	modeldef *def = chr->model->definition;
	if (def && def->rootnode && (def->rootnode->type & 0xff) == MODELNODETYPE_CHRINFO) {
		if (modelrwdata_chrinfo *rw = (modelrwdata_chrinfo *)modelGetNodeRwData(chr->model, def->rootnode)) {
			rw->ground = spot.y;
		}
	}
	chr->chrflags |= CHRC_SNAPGROUND;
	// theta is in degrees and turns the opposite way to the look angle: 90 becomes 270 degrees,
	// about 4.71 radians.
	chrSetLookAngle(chr, (360.0f - theta) * 0.017450513f);
	propSetPerimEnabled(p, 1);
	return 1;
}

} // extern "C"
