/*
 * The guided-rocket view: once a guided rocket is fired the camera rides on
 * it until the rocket is gone, stops being steerable, or has spent too long
 * outside every room (time outside counts up, time back inside counts it
 * down again; more than 120 sixtieths ends the view).
 */
#include <math.h>

#include "game/bg.h"
#include "game/bmove.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "player_tick_local.h"

namespace {

constexpr s32 ROCKET_LOST_LIMIT = 120;

/* The rotation's row applied to v, with the rotation divided by its scale. */
coord s_rotate(const f32 rot[3][3], f32 scale, f32 x, f32 y, f32 z)
{
	coord out;
	for (s32 i = 0; i < 3; i++) {
		out.f[i] = (rot[0][i] * x + rot[1][i] * y + rot[2][i] * z) / scale;
	}
	return out;
}

} // namespace

extern "C" {

void playerLaunchSlayerRocket(weaponobj *rocket)
{
	player *p = g_Vars.currentplayer;
	p->slayerrocket = rocket;
	p->visionmode = VISIONMODE_SLAYERROCKET;
	p->devicesactive &= ~0x0fu;
	p->badrockettime = 0;
}

void playerTickRocketView(void)
{
	player *p = g_Vars.currentplayer;
	playerSetCameraMode(CAMERAMODE_FIXED);
	playerTickChrBody();
	bmoveTick(0, 0, 0, 1);
	playerUpdateShake();

	coord pos = {};
	coord look = {{{0, 0, 1}}};
	coord up = {{{0, 1, 0}}};
	weaponobj *rocket = p->slayerrocket;
	prop *rprop = rocket ? rocket->base.prop : nullptr;

	if (rprop) {
		const f32(*rot)[3] = rocket->base.realrot;
		f32 scale = sqrtf(rot[0][0] * rot[0][0] + rot[0][1] * rot[0][1] + rot[0][2] * rot[0][2]);
		if (scale <= 0) {
			scale = 1;
		}
		pos = rprop->pos;

		RoomNum inrooms[21];
		RoomNum aboverooms[21];
		bgFindRoomsByPos(&pos, inrooms, aboverooms, 20, nullptr);
		if (inrooms[0] == -1) {
			p->badrockettime += g_Vars.lvupdate60;
			if (p->badrockettime > ROCKET_LOST_LIMIT) {
				p->visionmode = VISIONMODE_NORMAL;
			}
		} else if (p->badrockettime > 0) {
			p->badrockettime -= g_Vars.lvupdate60;
			if (p->badrockettime < 0) {
				p->badrockettime = 0;
			}
		}
		look = s_rotate(rot, scale, 0, 0, 1);
		up = s_rotate(rot, scale, 0, 1, 0);
	}

	if (!rocket || !(rocket->base.hidden & 0x80)) {
		p->slayerrocket = nullptr;
		p->visionmode = VISIONMODE_NORMAL;
	}

	p->waitforzrelease = 1;
	if (rprop) {
		player0f0c1840(&pos, &up, &look, &rprop->pos, rprop->rooms);
	}
}

} // extern "C"
