/*
 * Least forms of the player's own stage start and frame, until the player
 * subsystem's spawn and tick exist: each player gets the stage defaults
 * (eye 159, head 172, radius 30, walk mode) and a prop standing on pad 0,
 * facing the pad's look, the first time its frame runs; every frame then
 * runs the movement frame and puts the camera at the eye, looking along
 * the view's heading and pitch.
 */
#include <math.h>

#include "game/bmove.h"
#include "game/camera.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"


namespace {

constexpr f32 DEG2RAD = 0.017450513f;
constexpr s32 REPORT_FRAMES = 60;

s32 s_MoveFrames[MAX_PLAYERS];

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
	s_MoveFrames[g_Vars.currentplayernum & 7] = 0;
	sysLogPrintf(LOG_NOTE, "BMOVE: player %d stands on pad 0 at (%.1f,%.1f,%.1f) facing %.1f", g_Vars.currentplayernum,
			pr->pos.x, p->vv_manground, pr->pos.z, p->vv_theta);
	return true;
}

} // namespace

extern "C" {

void playerTick(s32 arg0)
{
	STANDIN();
	(void)arg0;
	playerConfigureVi();

	player *p = g_Vars.currentplayer;
	if (!p || (!p->prop && !s_spawn(p))) {
		return;
	}

	bmoveTick(1, 1, 1, 0);

	p->cam_pos = p->varek2.unk10;
	p->cam_look = {{{-p->vv_sintheta * p->vv_cosverta, p->vv_sinverta, p->vv_costheta * p->vv_cosverta}}};
	p->cam_up = {{{p->vv_sintheta * p->vv_sinverta, p->vv_cosverta, -p->vv_costheta * p->vv_sinverta}}};
	if (p->prop->rooms[0] != -1) {
		p->cam_room = p->prop->rooms[0];
	}

	// Where the eye is, now and then, for whoever follows the run.
	s32 &frames = s_MoveFrames[g_Vars.currentplayernum & 7];
	if (++frames % REPORT_FRAMES == 0) {
		sysLogPrintf(LOG_VERBOSE, "BMOVE: player %d movement frame %d eye=(%.1f,%.1f,%.1f)", g_Vars.currentplayernum,
				frames, p->cam_pos.x, p->cam_pos.y, p->cam_pos.z);
	}
}

} // extern "C"
