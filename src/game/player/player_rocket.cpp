/*
 * The guided-rocket view: once a guided rocket is fired the camera rides on
 * it until the rocket is gone, stops being steerable, or has spent too long
 * outside every room (time outside counts up, time back inside counts it
 * down again; more than 120 sixtieths ends the view). While it rides, the
 * stick and the mouse steer the rocket, the aim axis and the brake set its
 * speed (1 to 12 units a 60th) and the trigger sets it off.
 */
#include <math.h>

#include "actionmap.h"
#include "input.h"
#include "game/bg.h"
#include "game/bmove.h"
#include "game/bmove_input.h"
#include "game/gamefile_svc.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/quaternion.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "system.h"
#include "player_tick_local.h"

namespace {

constexpr s32 ROCKET_LOST_LIMIT = 120;
constexpr f32 ROCKET_MIN_SPEED = 1;
constexpr f32 ROCKET_MAX_SPEED = 12;

/* The frame's steering requests. */
struct RocketInput {
	s32 speedin = 0; /* the aim axis, -80..80 */
	s32 stickx = 0, sticky = 0;
	bool detonate = false, slow = false;
};

s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

RocketInput s_readInput(player *p)
{
	const s32 pn = g_Vars.currentplayernum;
	const s32 mode = optionsGetControlMode(s_mpindex());
	RocketInput in;
	in.speedin = (s8)(actionValue(pn, ACTION_AXIS_AIM_Y) * 80);
	if (mode == CONTROLMODE_NETWORK) {
		return in;
	}
	if (!(pn >= 0 && pn < 4 && g_PlayersWithControl[pn])) {
		in.slow = true;
	} else {
		const bool use = actionHeld(pn, ACTION_USE), cancel = actionHeld(pn, ACTION_CANCEL_USE);
		const bool fire1 = actionHeld(pn, ACTION_FIRE_PRIMARY), fire2 = actionHeld(pn, ACTION_FIRE_SECONDARY);
		if (mode >= 4 && mode <= 7) {
			in.slow = use || cancel || fire1;
			in.detonate = actionPressed(pn, ACTION_FIRE_PRIMARY);
		} else if (mode == 2 || mode == 3) {
			in.slow = cancel || fire1 || fire2;
			in.detonate = actionPressed(pn, ACTION_USE);
		} else {
			in.slow = use || cancel || fire2;
			in.detonate = actionPressed(pn, ACTION_FIRE_PRIMARY);
		}
		in.stickx = (s8)(actionValue(pn, ACTION_AXIS_MOVE_X) * 80);
		in.sticky = (s8)(actionValue(pn, ACTION_AXIS_MOVE_Y) * 80);
	}
	// The pause opens once, not again every frame it is held.
	if (actionHeld(pn, ACTION_PAUSE) && p->pausemode == 0) {
		if (g_Vars.mplayerisrunning) {
			mpPushPauseDialog();
		} else {
			playerPause(2);
		}
	}
	return in;
}

f32 s_clampf(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : (v > hi ? hi : v);
}

/* v times the row-vector matrix m. */
coord s_apply(const Mtxf &m, const coord &v)
{
	coord out;
	for (s32 i = 0; i < 3; i++) {
		out.f[i] = v.x * m.m[0][i] + v.y * m.m[1][i] + v.z * m.m[2][i];
	}
	return out;
}

/* Turns the rocket and its flight by the frame's pitch and yaw, and brings its speed toward the requested one. */
void s_steer(weaponobj *rocket, projectile *proj, f32 scale, const coord &look, const coord &up, const RocketInput &in)
{
	const bool forwardpitch = optionsGetForwardPitch(s_mpindex()) != 0;
	const f32 turnrate = proj->flyturnrate > 0 ? proj->flyturnrate : 0.00025f;
	const f32 accel = proj->flyaccel > 0 ? proj->flyaccel : 0.05f;
	f32 pitch = in.sticky * g_Vars.lvupdate60f * turnrate;
	if (forwardpitch) {
		pitch = -pitch;
	}
	f32 yaw = -in.stickx * g_Vars.lvupdate60f * turnrate;
	if (g_Vars.currentplayernum == 0) {
		f32 mx = 0, my = 0;
		inputMouseGetScaledDelta(&mx, &my);
		if (mx != 0 || my != 0) {
			mx = s_clampf(mx * 0.022f, -128, 127);
			my = s_clampf(my * 0.022f, -128, 127);
			if (!forwardpitch) {
				my = -my;
			}
			yaw -= mx;
			pitch += my;
		}
	}

	// Pitch about the level axis across the heading, yaw about the world's vertical (reversed upside down).
	f32 qpitch[4] = {1, 0, 0, 0};
	const f32 hl = sqrtf(look.x * look.x + look.z * look.z);
	if (hl > 0) {
		const f32 sn = sinf(pitch / 2) / hl;
		qpitch[0] = cosf(pitch / 2);
		qpitch[1] = look.z * sn;
		qpitch[3] = -look.x * sn;
	}
	f32 qyaw[4];
	quaternionSetRotationAroundY(up.y < 0 ? -yaw : yaw, qyaw);
	f32 q[4];
	quaternionMultQuaternion(qpitch, qyaw, q);
	Mtxf turn;
	quaternionToMtx(q, &turn);

	proj->speed = s_apply(turn, proj->speed);
	f32(*rot)[3] = rocket->base.realrot;
	for (s32 r = 0; r < 3; r++) {
		const coord row = {{{rot[r][0] / scale, rot[r][1] / scale, rot[r][2] / scale}}};
		const coord turned = s_apply(turn, row);
		for (s32 c = 0; c < 3; c++) {
			rot[r][c] = turned.f[c] * scale;
		}
	}

	proj->powerlimit240 = -1;
	proj->flags |= PROJECTILEFLAG_NEVERLOST;
	proj->unk010 = proj->unk014 = proj->unk018 = 0;
	if (!(proj->flags & PROJECTILEFLAG_LAUNCHING)) {
		proj->ownerprop = nullptr;
	}
	if (in.detonate) {
		rocket->timer240 = 0;
	}

	const f32 request = in.speedin / 127.0f * ROCKET_MAX_SPEED + (in.slow ? ROCKET_MIN_SPEED : ROCKET_MAX_SPEED);
	const f32 target = s_clampf(request, ROCKET_MIN_SPEED, ROCKET_MAX_SPEED);
	const coord v = proj->speed;
	const f32 speed = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
	const f32 step = accel * g_Vars.lvupdate60f;
	const f32 next = speed < target ? fminf(target, speed + step) : fmaxf(target, speed - step);
	if (speed > 0) {
		const f32 k = next / speed;
		proj->speed = {{{v.x * k, v.y * k, v.z * k}}};
	} else {
		// A rocket at rest sets off along its nose.
		const coord nose = s_apply(turn, look);
		proj->speed = {{{nose.x * next, nose.y * next, nose.z * next}}};
	}
}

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
	const projectile *proj = rocket && (rocket->base.hidden & OBJHFLAG_PROJECTILE) ? rocket->base.projectile : nullptr;
	if (proj) {
		// Where the launch puts it and the way it heads: left unsteered, it flies on along that line.
		const coord &at = (proj->flags & PROJECTILEFLAG_LAUNCHING) ? proj->nextsteppos : rocket->base.prop->pos;
		sysLogPrintf(LOG_VERBOSE, "PLAYER: steered rocket of weapon %d sets off at (%.3f, %.3f, %.3f) heading (%.5f, "
			"%.5f, %.5f)", rocket->gunsettings.weaponnum, at.x, at.y, at.z, proj->speed.x, proj->speed.y,
			proj->speed.z);
	}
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

	f32 scale = 1;
	if (rprop) {
		const f32(*rot)[3] = rocket->base.realrot;
		scale = sqrtf(rot[0][0] * rot[0][0] + rot[0][1] * rot[0][1] + rot[0][2] * rot[0][2]);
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
	} else {
		const RocketInput in = s_readInput(p);
		// A rocket in flight carries its motion record (one stuck in a wall steers no more).
		projectile *proj = (rocket->base.hidden & OBJHFLAG_PROJECTILE) ? rocket->base.projectile : nullptr;
		if (rprop && proj) {
			s_steer(rocket, proj, scale, look, up, in);
		}
	}

	p->waitforzrelease = 1;
	if (rprop) {
		player0f0c1840(&pos, &up, &look, &rprop->pos, rprop->rooms);
	}
}

} // extern "C"
