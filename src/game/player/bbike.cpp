/*
 * Hoverbike mode: the player rides a hoverbike. The rider's input becomes
 * forward, sideways and turn speeds; the bike's own motion model turns
 * them into its velocity, turn rate and tilt, and this mode moves the bike
 * with collision and sliding, pushes objects in its way, seats the player
 * on it, follows the ground and lifts under the seat, blends the view in
 * over the one-second boarding, leans the view with the bike and drives
 * the engine sound. Getting off looks for a free spot beside the bike; the
 * player then walks, and the bike coasts on with its own momentum.
 *
 * Index:
 *   [SECTION] mounting and leaving
 *   [SECTION] input and dismounting
 *   [SECTION] collision move of the bike and pushing
 *   [SECTION] sliding
 *   [SECTION] seating
 *   [SECTION] the frame step
 */
#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "bmove_local.h"
#include "bmove_turn_local.h"
#include "edgeslide_local.h"
#include "game/bgun.h"
#include "game/bmove.h"
#include "game/camera.h"
#include "game/chraction.h"
#include "game/hover.h"
#include "game/lv.h"
#include "game/objectives.h"
#include "game/options.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/propsnd.h"
#include "game/quaternion.h"
#include "game/setup.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/joy.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "scene.h"

namespace {

constexpr f32 FULLTURN = BMOVE_FULLTURN;
constexpr f32 HALFTURN = 3.1410925f;
constexpr f32 DEG2RAD = 0.017450513f;
constexpr u32 TYPES_ALL = 63;
constexpr u32 HIDDEN_RIDDEN = 0x4000000;
constexpr u32 HIDDEN_GRABBED = 0x8000000;
constexpr u32 HIDDEN_PROJECTILE = 0x80;
constexpr u32 FLAG_COASTING = 0x40000000;
constexpr s32 SFX_BIKE_TAKEOFF = 245;
constexpr s32 SFX_BIKE_ENGINE = 436;
constexpr s32 SFX_BIKE_PULSE = 32943;
constexpr s32 CONTROLMODE_EXT = 8;
constexpr f32 NO_GROUND = -30000;

/* The dismount spots: side, diagonal and front angles from the bike's heading. */
constexpr f32 SIDE_R = 1.5705463f, SIDE_L = 4.711639f;
constexpr f32 DIAG_FR = 0.78527313f, DIAG_FL = 5.496912f, DIAG_BR = 2.3558195f, DIAG_BL = 3.9263656f;

/* The vehicle kind and prop handed with the board and dismount events; the scene reads the leading seat. */
struct SceneVehiclePayload {
	s32 vehicle_kind;
	struct prop *prop;
};

/* The engine level lasts the program run: it is not reset per ride. */
f32 s_EngineLevel;

player *s_cur() { return g_Vars.currentplayer; }

f32 s_clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

hoverbikeobj *s_bike(const player *p)
{
	prop *b = p->hoverbike;
	if (!b || !b->obj || b->obj->type != OBJTYPE_HOVERBIKE) {
		return nullptr;
	}
	return (hoverbikeobj *)b->obj;
}

f32 s_scale(const defaultobj *obj) { return obj->model && obj->model->scale != 0 ? obj->model->scale : 1.0f; }

s32 s_controlMode()
{
	return optionsGetControlMode(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0);
}

/* pos' = off turned by the bike's rotation, plus the bike's position. */
coord s_toWorld(defaultobj *obj, const coord &off)
{
	coord out;
	mtx000161b0(obj->realrot, &off, &out);
	out.x += obj->prop->pos.x;
	out.y += obj->prop->pos.y;
	out.z += obj->prop->pos.z;
	return out;
}

void s_sound(prop *on, s32 sfx)
{
	psCreate(nullptr, on, sfx, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
}

} // namespace

extern "C" {

void bbikeUpdateVehicleOffset(void);
s32 bbikeCalculateNewPosition(coord *vel, f32 angledelta);
s32 bbikeCalculateNewPositionWithPush(coord *vel, f32 angledelta);
void bbike0f0d2b40(defaultobj *bike, coord *vel, f32 rotation, defaultobj *obstacle);
void bbikeUpdateVertical(coord *pos);
s32 bbike0f0d363c(f32 angle);
s32 bbike0f0d3680(coord *vel, coord *e1, coord *e2);
s32 bbike0f0d36d4(coord *vel, coord *e1a, coord *e1b, coord *e2a, coord *e2b);
s32 bbike0f0d3840(coord *vel, coord *ea, coord *eb);
s32 bbike0f0d3940(coord *vel, coord *ea, coord *eb);
s32 bbike0f0d3c60(coord *vel);
void bbikeTryDismountAngle(f32 relativeangle, f32 distance);

// [SECTION] mounting and leaving

void bbikeUpdateVehicleOffset(void)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	const f32 s = bike ? s_scale(&bike->base) : 1.0f;
	p->varekvehicleoffset = {{{0, 80 / s, -50 / s}}};
}

void bbikeInit(void)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	if (!bike || !p->prop) {
		// Nothing to ride: the player stays on foot.
		p->varekmovemode = MOVEMODE_WALK;
		return;
	}
	defaultobj *obj = &bike->base;

	// 1.
	p->varekmovemode = MOVEMODE_BIKE;
	p->varekvehiclemode = 0;
	p->guncloseroffset = 0;
	p->gunextraaimx = 0;
	p->gunextraaimy = 0;
	bbikeUpdateVehicleOffset();

	// 2.
	p->varekentert = 0;
	p->varekentert2 = 1;
	p->varekenterpos = p->prop->pos;
	p->varekenteraim = s_toWorld(obj, p->varekvehicleoffset);
	const coord &look = p->varek2.unk1c;
	const coord &up = p->varek2.unk28;
	mtx00016d58(&p->varekentermtx, 0, 0, 0, -look.x, -look.y, -look.z, up.x, up.y, up.z);

	// 3.
	p->speedtheta = 0;
	p->speedthetacontrol = 0;
	p->speedforwards = 0;
	p->speedsideways = 0;

	// 4. A bike knocked about keeps the motion it had.
	if ((obj->hidden & HIDDEN_PROJECTILE) && obj->projectile) {
		bike->speed[0] = obj->projectile->speed.x;
		bike->speed[1] = obj->projectile->speed.z;
		bike->w = obj->projectile->unk0dc;
		objFreeEmbedmentOrProjectile(obj->prop);
	}

	// 5.
	obj->hidden |= HIDDEN_RIDDEN;
	SceneVehiclePayload payload = {0, obj->prop};
	sceneFire(SCENE_EVENT_VEHICLE_BOARD, &payload);
}

void bbikeExit(void)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	if (!bike) {
		return;
	}
	defaultobj *obj = &bike->base;
	obj->hidden &= ~HIDDEN_RIDDEN;
	coord speed = {{{bike->speed[0], 0, bike->speed[1]}}};
	objApplyMomentum(obj, &speed, bike->w, 0, 0);
	psStopSound(obj->prop, 1, 0xffff);
	if (p->prop) {
		psStopSound(p->prop, 1, 0xffff);
	}
	s_sound(obj->prop, SFX_BIKE_PULSE);
	obj->flags |= FLAG_COASTING;
	SceneVehiclePayload payload = {0, obj->prop};
	sceneFire(SCENE_EVENT_VEHICLE_DISMOUNT, &payload);
}

/* The bike's turn rate, by which the rider's body is drawn leaning. */
f32 bmoveGetHoverbikeLean(struct player *player)
{
	if (!player || player->varekmovemode != MOVEMODE_BIKE) {
		return 0;
	}
	const hoverbikeobj *bike = s_bike(player);
	return bike ? bike->w : 0;
}

// [SECTION] input and dismounting

void bbikeTryDismountAngle(f32 relativeangle, f32 distance)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	if (p->walkinitmove || !bike || !p->prop) {
		return;
	}
	prop *pr = p->prop;
	prop *bp = bike->base.prop;

	f32 angle = hoverpropGetTurnAngle(&bike->base) + relativeangle;
	if (angle >= FULLTURN) {
		angle -= FULLTURN;
	}
	f32 radius, ymax, ymin;
	playerGetBbox(pr, &radius, &ymax, &ymin);
	const f32 d = 10 + radius + distance;
	coord spot = {{{bp->pos.x + sinf(angle) * d, bp->pos.y, bp->pos.z + cosf(angle) * d}}};
	const f32 top = ymax - pr->pos.y;
	const f32 bottom = ymin - pr->pos.y;

	propSetPerimEnabled(bp, 0);
	playerSetPerimEnabled(pr, 0);
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	func0f065e74(&pr->pos, pr->rooms, &spot, rooms);
	bmoveFindEnteredRoomsByPos(p, &spot, rooms);
	const s32 path = cdTestCylMove02(&pr->pos, pr->rooms, &spot, rooms, TYPES_ALL, 1, top, bottom);
	propSetPerimEnabled(bp, 1);

	if (path == 1 && cdTestVolume(&spot, radius, rooms, TYPES_ALL, 1, top, bottom) == 1) {
		p->walkinitmove = 1;
		p->walkinitpos = spot;
		p->moveinitspeed = {{{bike->speed[0], 0, bike->speed[1]}}};
	}
	playerSetPerimEnabled(pr, 1);
}

/* The bike's half-size across, along and corner to corner; false without a box. */
static bool s_bikeExtents(f32 *side, f32 *front, f32 *diag)
{
	hoverbikeobj *bike = s_bike(s_cur());
	modelrodata_bbox *bbox = bike ? objFindBboxRodata(&bike->base) : nullptr;
	if (!bbox) {
		return false;
	}
	const f32 s = s_scale(&bike->base);
	*side = s * bbox->xmax;
	*front = s * bbox->zmax;
	*diag = sqrtf(fmaxf(0, *side * *side + *front * *front));
	return true;
}

void bbikeApplyMoveData(movedata *data)
{
	player *p = s_cur();
	const s32 mode = s_controlMode();

	// 1. The action-map controls.
	if (mode == CONTROLMODE_EXT) {
		if (actionPressed(0, ACTION_VEHICLE_EXIT)) {
			f32 side, front, diag;
			if (s_bikeExtents(&side, &front, &diag)) {
				p->walkinitmove = 0;
				if (actionValue(0, ACTION_VEHICLE_STEER_RIGHT) - actionValue(0, ACTION_VEHICLE_STEER_LEFT) > 0.25f) {
					bbikeTryDismountAngle(SIDE_L, side);
					bbikeTryDismountAngle(DIAG_FL, diag);
					bbikeTryDismountAngle(DIAG_BL, diag);
					bbikeTryDismountAngle(SIDE_R, side);
				} else {
					bbikeTryDismountAngle(SIDE_R, side);
					bbikeTryDismountAngle(DIAG_FR, diag);
					bbikeTryDismountAngle(DIAG_BR, diag);
					bbikeTryDismountAngle(SIDE_L, side);
				}
				bbikeTryDismountAngle(0, front);
				bbikeTryDismountAngle(HALFTURN, front);
			}
			// Without a free spot the rider stays on: leaving would put him inside the bike.
			if (p->walkinitmove) {
				bmoveSetMode(MOVEMODE_WALK);
			}
			return;
		}

		const f32 acc = actionValue(0, ACTION_VEHICLE_ACCELERATE);
		const f32 brake = actionValue(0, ACTION_VEHICLE_BRAKE);
		const f32 left = actionValue(0, ACTION_VEHICLE_STEER_LEFT);
		const f32 right = actionValue(0, ACTION_VEHICLE_STEER_RIGHT);
		if (acc > 0 || brake > 0 || left > 0 || right > 0) {
			const f32 hand = actionValue(0, ACTION_VEHICLE_HANDBRAKE);
			data->analogwalk = (s32)((acc - fminf(1, hand + brake)) * 70);
			data->analogstrafe = (s32)((right - left) * 70);
			data->canlookahead = 1;
			data->unk14 = 1;
			data->digitalstepforward = 0;
			data->digitalstepback = 0;
			data->digitalstepleft = 0;
			data->digitalstepright = 0;
		}

		const f32 lx = actionValue(0, ACTION_VEHICLE_LOOK_X);
		data->aimturnrightspeed = lx > 0.05f ? lx : 0;
		data->aimturnleftspeed = lx < -0.05f ? -lx : 0;
		const f32 ly = actionValue(0, ACTION_VEHICLE_LOOK_Y);
		data->speedvertaup = ly > 0.05f ? ly : 0;
		data->speedvertadown = ly < -0.05f ? -ly : 0;
	}

	// 2. Sideways steps count the samples the step buttons were held in.
	if ((mode <= 3 || mode == CONTROLMODE_EXT) && !lvIsPaused()) {
		const s8 pad = (s8)optionsGetContpadNum1(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0);
		const bool ext = mode == CONTROLMODE_EXT;
		data->digitalstepleft = joyCountButtonsOnSpecificSamples(nullptr, pad, ext ? 2 : 0x202);
		data->digitalstepright = joyCountButtonsOnSpecificSamples(nullptr, pad, ext ? 1 : 0x101);
	}

	// 3.
	const f32 step = 0.1f * g_Vars.lvupdate60freal;
	if (data->digitalstepforward) {
		p->speedforwards = fminf(1, p->speedforwards + step);
	} else if (data->digitalstepback) {
		p->speedforwards = fmaxf(-1, p->speedforwards - step);
	} else if (data->canlookahead) {
		p->speedforwards = s_clamp(data->analogwalk / 70.0f, -1, 1);
	} else {
		p->speedforwards = 0;
	}

	// 4.
	if (data->digitalstepleft) {
		p->speedsideways = fmaxf(-1, p->speedsideways - 0.1f * data->digitalstepleft);
	} else if (data->digitalstepright) {
		p->speedsideways = fminf(1, p->speedsideways + 0.1f * data->digitalstepright);
	} else if (data->unk14) {
		p->speedsideways = s_clamp(data->analogstrafe / 70.0f, -1, 1);
	} else {
		p->speedsideways = 0;
	}

	// 5. The gun aims along the bike's nose.
	hoverbikeobj *bike = s_bike(p);
	if (bike) {
		const f32 pc = bike->hov.bobpitchcur;
		const f32 a = bmoveWrapTurn((pc < 3.1415927f ? -pc : FULLTURN - pc) * 0.8f - bike->exreal);
		// The nose's pitch holds while the bike rides level: its sine and cosine are the last ones then.
		static struct {
			bool valid;
			f32 angle, sin, cos;
		} nose;
		if (!nose.valid || memcmp(&nose.angle, &a, sizeof(a)) != 0) {
			nose.sin = sinf(a);
			nose.cos = cosf(a);
			nose.angle = a;
			nose.valid = true;
		}
		const coord dir = {{{0, -nose.sin, nose.cos}}};
		f32 screen[2];
		if (dir.z != 0 && p->c_screenheight > 0) {
			cam0f0b4d04(&dir, screen);
			const f32 y = -((screen[1] - p->c_screentop) * 2 / p->c_screenheight - 1) * 0.75f;
			if (isfinite(y)) {
				p->gunextraaimy = y;
			}
		}
	}
}

void bbikeHandleActivate(void)
{
	player *p = s_cur();
	if (p->varekvehiclemode != 2) {
		return;
	}
	if (s_controlMode() != CONTROLMODE_EXT && g_Vars.lvframe60 - p->activatetimelast > 24) {
		return;
	}
	f32 side, front, diag;
	if (!s_bikeExtents(&side, &front, &diag)) {
		return;
	}
	p->walkinitmove = 0;
	bbikeTryDismountAngle(SIDE_R, side);
	bbikeTryDismountAngle(SIDE_L, side);
	bbikeTryDismountAngle(DIAG_FR, diag);
	bbikeTryDismountAngle(DIAG_FL, diag);
	bbikeTryDismountAngle(DIAG_BR, diag);
	bbikeTryDismountAngle(DIAG_BL, diag);
	bbikeTryDismountAngle(0, front);
	bbikeTryDismountAngle(HALFTURN, front);
	if (p->walkinitmove) {
		bmoveSetMode(MOVEMODE_WALK);
	}
	p->varekactivateorreload = 0;
}

// [SECTION] collision move of the bike and pushing

s32 bbikeCalculateNewPosition(coord *vel, f32 angledelta)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	if (!bike) {
		return 0;
	}
	defaultobj *obj = &bike->base;
	prop *bp = obj->prop;
	prop *pr = p->prop;
	s32 result = 1;

	// The turn applies whether or not the move is free.
	if (angledelta != 0) {
		const f32 angle = bmoveWrapTurn(hoverpropGetTurnAngle(obj) - angledelta);
		hoverpropSetTurnAngle(obj, angle);
		Mtxf m;
		mtx4LoadYRotation(angle, &m);
		const f32 s = s_scale(obj);
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 3; c++) {
				obj->realrot[r][c] = m.m[r][c] * s;
			}
		}
	}

	if (vel->x != 0 || vel->z != 0) {
		f32 radius, ymax, ymin;
		objGetBbox(bp, &radius, &ymax, &ymin);
		const f32 top = ymax - bp->pos.y;
		const f32 bottom = ymin - bp->pos.y;

		playerSetPerimEnabled(pr, 0);
		propSetPerimEnabled(bp, 0);

		coord dst = {{{bp->pos.x + vel->x, bp->pos.y, bp->pos.z + vel->z}}};
		RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
		RoomNum morerooms[21];
		morerooms[0] = -1;
		func0f065dfc(&bp->pos, bp->rooms, &dst, dstrooms, morerooms, 20);
		setup0f09233c(obj, &dst, obj->realrot, dstrooms);
		setup0f09233c(obj, &dst, obj->realrot, morerooms);

		hov h = bike->hov;
		hovUpdateGround(obj, &h, &dst, dstrooms, obj->realrot);
		dst.y = bp->pos.y + (h.ground - bike->hov.ground);

		const f32 half = radius * 0.5f;
		if (vel->x > half || vel->x < -half || vel->z > half || vel->z < -half) {
			result = cdExamCylMove06(&bp->pos, bp->rooms, &dst, dstrooms, radius, TYPES_ALL, 1, top, bottom);
			if (result == 1) {
				result = cdExamCylMove02(&bp->pos, &dst, radius, dstrooms, TYPES_ALL, 1, top, bottom);
			}
		} else {
			result = cdExamCylMove02(&bp->pos, &dst, radius, morerooms, TYPES_ALL, 1, top, bottom);
		}

		playerSetPerimEnabled(pr, 1);
		propSetPerimEnabled(bp, 1);

		if (result == 1) {
			bp->pos.x = dst.x;
			bp->pos.z = dst.z;
			propDeregisterRooms(bp);
			roomsCopy(dstrooms, bp->rooms);
			propRegisterRooms(bp);
			bike->hov = h;
		}
	}
	return result;
}

/* The bike pushes the object it ran into along its move, and spins it when turning. */
void bbike0f0d2b40(defaultobj *bikeobj, coord *vel, f32 rotation, defaultobj *obstacle)
{
	if (!bikeobj || !bikeobj->prop || !obstacle || !obstacle->prop || g_Vars.lvupdate240 <= 0) {
		return;
	}
	const f32 t = g_Vars.lvupdate60freal;
	const coord from = bikeobj->prop->pos;
	coord e1, e2;
	cdGetEdge(&e1, &e2, __LINE__, __FILE__);
	coord start = from;
	coord towards = {{{obstacle->prop->pos.x - from.x, 0, obstacle->prop->pos.z - from.z}}};
	coord contact;
	func0f02e3dc(&e1, &e2, &start, &towards, &contact);

	coord dir = {{{vel->x, 0, vel->z}}};
	const f32 len = sqrtf(dir.x * dir.x + dir.z * dir.z);
	if (len > 0) {
		dir.x /= len;
		dir.z /= len;
	} else {
		dir = {{{0, 0, 1}}};
	}
	coord pushvel = {{{vel->x / t, 0, vel->z / t}}};
	func0f082e84(obstacle, &contact, &dir, &pushvel, 0);

	if (rotation != 0) {
		const f32 rx = contact.x - from.x;
		const f32 rz = contact.z - from.z;
		const f32 r = sqrtf(rx * rx + rz * rz);
		if (r > 0) {
			const f32 q = rotation / t;
			coord spin = {{{-rz / r * q * 40, 0, rx / r * q * 40}}};
			objApplyMomentum(obstacle, &spin, q * 0.1f, 1, 1);
		}
	}
}

s32 bbikeCalculateNewPositionWithPush(coord *vel, f32 angledelta)
{
	player *p = s_cur();
	s32 result = bbikeCalculateNewPosition(vel, angledelta);
	if (result == 1) {
		return result;
	}
	prop *obstacle = cdGetObstacleProp();
	hoverbikeobj *bike = s_bike(p);
	if (!bike || !obstacle || obstacle->type != PROPTYPE_OBJ || !obstacle->obj || g_Vars.lvupdate240 <= 0) {
		return result;
	}
	defaultobj *obj2 = obstacle->obj;
	if ((obj2->hidden & (HIDDEN_RIDDEN | HIDDEN_GRABBED)) || !(obj2->flags3 & 1)) {
		return result;
	}
	projectile *proj = (obj2->hidden & HIDDEN_PROJECTILE) ? obj2->projectile : nullptr;
	if (proj && (proj->flags & 0x1000)) {
		return result;
	}
	bbike0f0d2b40(&bike->base, vel, angledelta, obj2);
	proj = (obj2->hidden & HIDDEN_PROJECTILE) ? obj2->projectile : nullptr;
	if (proj && (proj->flags & 0x800)) {
		const s32 moved = projectileTick(obj2);
		proj->flags |= 0x1000;
		if (moved) {
			proj->flags |= 0x2000;
			// The turn was made already: the retry only moves.
			return bbikeCalculateNewPosition(vel, 0);
		}
		proj->flags &= ~0x2000;
	}
	return result;
}

/* A turn without a move. */
s32 bbike0f0d363c(f32 angle)
{
	coord zero = {};
	return bbikeCalculateNewPositionWithPush(&zero, angle);
}

// [SECTION] sliding

/* The whole move; on a block, the first obstacle edge. */
s32 bbike0f0d3680(coord *vel, coord *e1, coord *e2)
{
	const s32 result = bbikeCalculateNewPositionWithPush(vel, 0);
	if (result == 0) {
		cdGetEdge(e1, e2, __LINE__, __FILE__);
	}
	return result;
}

/* A quarter of the way to the contact; 0 when a second, different edge stops that. */
s32 bbike0f0d36d4(coord *vel, coord *e1a, coord *e1b, coord *e2a, coord *e2b)
{
	if (!cd00024ea4()) {
		return -1;
	}
	const f32 frac = cd00024e98() * 0.25f;
	coord part = {{{vel->x * frac, 0, vel->z * frac}}};
	const s32 result = bbikeCalculateNewPositionWithPush(&part, 0);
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
s32 bbike0f0d3840(coord *vel, coord *ea, coord *eb)
{
	coord move;
	if (!edgeSlideAlong(vel, ea, eb, &move)) {
		return -1;
	}
	return bbikeCalculateNewPositionWithPush(&move, 0);
}

/* Around the end of an edge that lies within the bike's reach of the destination. */
s32 bbike0f0d3940(coord *vel, coord *ea, coord *eb)
{
	hoverbikeobj *bike = s_bike(s_cur());
	if (!bike) {
		return 0;
	}
	const prop *bp = bike->base.prop;
	f32 radius, ymax, ymin;
	objGetBbox((prop *)bp, &radius, &ymax, &ymin);
	const f32 destx = bp->pos.x + vel->x;
	const f32 destz = bp->pos.z + vel->z;
	const coord *corner = edgeSlideCorner(
			bp->pos, ea, eb, [&](const coord *c) { return edgeSlideWithinSquare(c, destx, destz, radius); });
	coord move;
	if (!corner || !edgeSlideRound(bp->pos, corner, vel, &move)) {
		return 0;
	}
	return bbikeCalculateNewPositionWithPush(&move, 0) == 1 ? 1 : 0;
}

s32 bbike0f0d3c60(coord *vel)
{
	coord e1a, e1b, e2a, e2b;
	const s32 full = bbike0f0d3680(vel, &e1a, &e1b);
	if (full != 0) {
		return full;
	}
	const s32 first = bbike0f0d36d4(vel, &e1a, &e1b, &e2a, &e2b);
	if (first != 0) {
		if (bbike0f0d3840(vel, &e1a, &e1b) <= 0) {
			bbike0f0d3940(vel, &e1a, &e1b);
		}
		return 0;
	}
	coord e3a, e3b;
	bbike0f0d36d4(vel, &e2a, &e2b, &e3a, &e3b);
	if (bbike0f0d3840(vel, &e2a, &e2b) > 0) {
		return 0;
	}
	if (bbike0f0d3840(vel, &e1a, &e1b) > 0) {
		return 0;
	}
	if (bbike0f0d3940(vel, &e2a, &e2b) > 0) {
		return 0;
	}
	bbike0f0d3940(vel, &e1a, &e1b);
	return 0;
}

// [SECTION] seating

void bbikeUpdateVertical(coord *pos)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	prop *pr = p->prop;
	if (!bike || !pr) {
		return;
	}
	prop *bp = bike->base.prop;

	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	func0f065e74(&bp->pos, bp->rooms, pos, rooms);
	bmoveFindEnteredRoomsByPos(p, pos, rooms);
	propDeregisterRooms(pr);
	roomsCopy(rooms, pr->rooms);

	p->vv_theta = (FULLTURN - hoverpropGetTurnAngle(&bike->base)) * 360 / FULLTURN;
	pr->pos = *pos;

	s32 inlift = 0;
	prop *lift = nullptr;
	f32 ground = cdFindGroundInfoAtCyl(&pr->pos, p->varek2.radius, pr->rooms, &p->floorcol, &p->floortype,
		&p->floorflags, &p->floorroom, &inlift, &lift);
	if (ground < NO_GROUND) {
		ground = NO_GROUND;
	}

	if (p->inlift && inlift && lift == p->lift) {
		// The lift carries the boarding start along.
		if (p->varekvehiclemode == 0) {
			p->varekenterpos.y += ground - p->liftground;
		}
	} else {
		lift = nullptr;
	}
	p->inlift = inlift;
	if (inlift) {
		p->liftground = ground;
	}
	p->lift = lift;
	p->vv_ground = ground;

	if (p->standheight != 0) {
		p->vv_height = p->headpos.y / p->standheight * p->vv_eyeheight;
	}
	p->vv_manground = pr->pos.y - p->vv_height;

	if (p->floorflags & 0x4000) {
		playerDie(1);
	}
	bmoveUpdateVerta();
}

// [SECTION] the frame step

/*
 * The view's pitch turn depends on the pitch alone, and the bike's part of the view on its rotation, scale and
 * heading alone: a steady pitch and a bike holding its attitude (the same values, bit for bit, as last frame:
 * riding level and straight) reuse the last ones.
 */
struct ViewPitch {
	bool valid;
	f32 angle;
	Mtxf rotation;
};
static ViewPitch s_viewPitch;

struct ViewOrient {
	bool valid;
	f32 realrot[3][3];
	f32 scale;
	f32 angle;
	Mtxf orient;
};
static ViewOrient s_viewOrient;

/* The view: the pitch and head look, turned by the bike's orientation, most of its pitch and roll. */
static void s_viewMatrix(const player *p, defaultobj *obj, Mtxf *out)
{
	const f32 pitch = (360 - p->vv_verta360) * DEG2RAD;
	ViewPitch &held = s_viewPitch;
	if (!held.valid || memcmp(&held.angle, &pitch, sizeof(pitch)) != 0) {
		mtx4LoadXRotation(pitch, &held.rotation);
		held.angle = pitch;
		held.valid = true;
	}
	Mtxf m = held.rotation, tmp;
	mtx00016d58(&tmp, 0, 0, 0, -p->headlook.x, -p->headlook.y, -p->headlook.z, p->headup.x, p->headup.y,
		p->headup.z);
	mtx4MultMtx4InPlace(&tmp, &m);

	const f32 s = s_scale(obj);
	const f32 angle = hoverpropGetTurnAngle(obj);
	ViewOrient &last = s_viewOrient;
	if (!last.valid || memcmp(last.realrot, obj->realrot, sizeof(last.realrot)) != 0
			|| memcmp(&last.scale, &s, sizeof(s)) != 0 || memcmp(&last.angle, &angle, sizeof(angle)) != 0) {
		Mtxf full;
		mtx4LoadIdentity(&full);
		for (s32 r = 0; r < 3; r++) {
			for (s32 c = 0; c < 3; c++) {
				full.m[r][c] = obj->realrot[r][c] / s;
			}
		}
		Mtxf turn;
		mtx4LoadYRotation(angle, &turn);
		f32 q1[4], q2[4], q[4];
		quaternion0f097044(&turn, q1);
		quaternion0f097044(&full, q2);
		quaternion0f0976c0(q1, q2);
		quaternionSlerp(q1, q2, 0.8f, q);
		quaternionToMtx(q, &last.orient);
		memcpy(last.realrot, obj->realrot, sizeof(last.realrot));
		last.scale = s;
		last.angle = angle;
		last.valid = true;
	}
	Mtxf orient = last.orient;
	mtx4MultMtx4InPlace(&orient, &m);
	*out = m;
}

void bbikeTick(void)
{
	player *p = s_cur();
	hoverbikeobj *bike = s_bike(p);
	prop *pr = p->prop;
	if (!bike || !pr) {
		bmoveSetMode(MOVEMODE_WALK);
		return;
	}
	defaultobj *obj = &bike->base;
	prop *bp = obj->prop;
	const f32 t = g_Vars.lvupdate60freal;

	if (g_Vars.lvupdate240 > 0) {
		// 1.
		p->varekprevpos = pr->pos;
		p->varekbreathing = fmaxf(0, p->varekbreathing - 0.75f * t / 2700);

		// 2.
		if (p->varekvehiclemode == 1) {
			p->varekvehiclemode = 2;
		}
		hoverbikeUpdateMovement(bike, p->speedforwards, p->speedsideways, p->speedtheta);

		// 3. The engine follows the throttle over some 400 240ths.
		if (p->varekvehiclemode == 2) {
			const f32 target = fminf(1, p->speedforwards * p->speedforwards + p->speedsideways * p->speedsideways);
			for (s32 i = 0; i < g_Vars.lvupdate240; i++) {
				s_EngineLevel += (target - s_EngineLevel) * 0.0025f;
			}
			psSetPitch(bp, s_EngineLevel, -1);
			psSetVolume(bp, (s32)(300 * s_EngineLevel));
			psSetVolume(pr, (s32)(300 * fmaxf(0, 1 - 2 * s_EngineLevel)));
		}

		// 4.
		bbike0f0d363c(t * bike->w);

		// 5. The velocity becomes what the bike actually moved, never more than it was.
		bike->prevpos[0] = bp->pos.x;
		bike->prevpos[1] = bp->pos.z;
		coord move = {{{t * bike->speed[0], 0, t * bike->speed[1]}}};
		bbike0f0d3c60(&move);
		f32 vx = (bp->pos.x - bike->prevpos[0]) / t;
		f32 vz = (bp->pos.z - bike->prevpos[1]) / t;
		const f32 oldsq = bike->speed[0] * bike->speed[0] + bike->speed[1] * bike->speed[1];
		const f32 newsq = vx * vx + vz * vz;
		if (newsq > oldsq && newsq > 0) {
			const f32 k = sqrtf(oldsq / newsq);
			vx *= k;
			vz *= k;
		}
		bike->speed[0] = vx;
		bike->speed[1] = vz;

		// 6.
		hovTick(obj, &bike->hov);
		func0f069c70(obj, 1, 1);

		// 7.
		coord seat = s_toWorld(obj, p->varekvehicleoffset);
		bbikeUpdateVertical(&seat);

		// 8.
		for (s32 i = 0; i < 8 && pr->rooms[i] != -1; i++) {
			if (pr->rooms[i] == p->floorroom) {
				pr->rooms[0] = p->floorroom;
				pr->rooms[1] = -1;
				break;
			}
		}
	}

	// 9.
	bheadAdjustAnimation(0);
	bheadUpdate(0, 0);

	// 10.
	Mtxf view;
	s_viewMatrix(p, obj, &view);

	// 11. Boarding blends the view from the walking player's over one second.
	if (p->varekvehiclemode == 0) {
		p->varekentert = fminf(1, p->varekentert + t / 60);
		p->varekentert2 = (cosf(p->varekentert * HALFTURN) + 1) * 0.5f;
		if (p->varekentert >= 1) {
			p->varekvehiclemode = 1;
			psStopSound(bp, 1, 0xffff);
			s_sound(pr, SFX_BIKE_TAKEOFF);
			s_sound(pr, SFX_BIKE_PULSE);
			s_sound(bp, SFX_BIKE_ENGINE);
		}
		f32 q1[4], q2[4], q[4];
		quaternion0f097044(&p->varekentermtx, q1);
		quaternion0f097044(&view, q2);
		quaternion0f0976c0(q1, q2);
		quaternionSlerp(q1, q2, 1 - p->varekentert2, q);
		quaternionToMtx(q, &view);
	}

	// 12.
	p->varek2.unk1c = {{{view.m[2][0], view.m[2][1], view.m[2][2]}}};
	p->varek2.unk28 = {{{view.m[1][0], view.m[1][1], view.m[1][2]}}};

	// 13.
	coord eye = pr->pos;
	if (p->varekvehiclemode == 0) {
		const f32 e = p->varekentert2;
		const coord &S = p->varekenterpos;
		const coord &A = p->varekenteraim;
		eye.x += (S.x - A.x) * e;
		eye.y += (S.y - pr->pos.y) * e;
		eye.z += (S.z - A.z) * e;
	}
	bmove0f0cc19c(&eye);

	// 14.
	bgun0f09d8dc(bheadGetBreathingValue(), 0, s_clamp(p->speedverta / 0.7f, -1, 1), 0, p->speedsideways);
	bgunSetAdjustPos(p->vv_verta360 * DEG2RAD);

	// 15.
	playerUpdatePerimInfo();
	bmoveUpdateRooms(p);
	objectiveCheckRoomEntered(pr->rooms[0]);
	doorsCheckAutomatic();
}

} // extern "C"
