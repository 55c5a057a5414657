/*
 * Least form of the player's frame, until the player tick exists: every
 * frame of a player whose reset gave it a prop runs the movement frame and
 * puts the camera at the eye, looking along the view's heading and pitch.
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

constexpr s32 REPORT_FRAMES = 60;

s32 s_MoveFrames[MAX_PLAYERS];

} // namespace

extern "C" {

void playerTick(s32 arg0)
{
	STANDIN();
	(void)arg0;
	playerConfigureVi();

	player *p = g_Vars.currentplayer;
	if (!p || !p->prop) {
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
