/*
 * Least form of the player's spawn, until the player subsystem's own
 * exists: a player the stage has not placed gets the stage defaults (eye
 * 159, head 172, radius 30, walk mode) and a prop standing on pad 0, facing
 * the pad's look, the first time its frame runs, and then returns to
 * normal play as every spawn does.
 */
#include <math.h>

#include "game/bmove.h"
#include "game/camera.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "player_tick_local.h"
#include "standin.h"
#include "system.h"


namespace {

constexpr f32 DEG2RAD = 0.017450513f;

/* The player stands on pad 0 with the stage defaults. */
bool s_spawn(player *p)
{
	if (!g_PadsFile || g_PadsFile->numpads <= 0) {
		return false;
	}

	prop *pr = propAllocate();
	if (!pr) {
		return false;
	}

	pad pad0 = {};
	padUnpack(0, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &pad0);

	pr->type = PROPTYPE_PLAYER;
	pr->pos = pad0.pos;
	pr->rooms[0] = pad0.room;
	pr->rooms[1] = -1;
	p->prop = pr;
	// On the active list and in its room, like every prop the stage holds.
	propActivate(pr);
	propEnable(pr);
	propRegisterRooms(pr);

	p->vv_eyeheight = 159;
	p->vv_headheight = 172;
	p->varek2.radius = 30;
	p->vv_manground = pad0.pos.y;
	p->vv_ground = pad0.pos.y;
	p->sumground = pad0.pos.y / 0.04549998f;
	p->vv_height = p->vv_eyeheight;
	p->vv_verta = 0;
	p->speedboost = 1;
	p->crouchpos = 2;
	p->autocrouchpos = 2;

	// Facing the pad's look: the facing vector is (-sin theta, 0, cos theta).
	f32 theta = atan2f(-pad0.look.x, pad0.look.z) / DEG2RAD;
	if (theta < 0) {
		theta += 360;
	}
	if (theta >= 360) {
		theta -= 360;
	}
	p->vv_theta = theta;

	p->varekmovemode = -1;
	bmoveSetMode(MOVEMODE_WALK);
	pr->pos.y = p->vv_manground + p->vv_eyeheight;
	bmoveUpdateVerta();
	p->varek2.unk10 = pr->pos;
	bmoveUpdateRooms(p);
	sysLogPrintf(LOG_NOTE, "BMOVE: player %d stands on pad 0 at (%.1f,%.1f,%.1f) facing %.1f", g_Vars.currentplayernum,
			pr->pos.x, p->vv_manground, pr->pos.z, p->vv_theta);
	return true;
}

} // namespace

extern "C" {

/* The spawn's end: the player is back in normal play. */
void playerSpawnOnPadZero(void)
{
	STANDIN();
	player *p = g_Vars.currentplayer;
	if (p && !p->prop && s_spawn(p)) {
		player0f0b9a20();
	}
}

} // extern "C"
