/*
 * The movement frame and the move modes. A player is always in exactly one
 * move mode (`varekmovemode`): 0 walk, 3 hoverbike, 4 grab, 5 cutscene.
 * bmoveSetMode leaves the current mode, then the new mode's enter
 * operation stores its own value. The player tick calls bmoveTick once per
 * frame and local player: the input stage first (which applies the frame's
 * movedata to the mode through bmoveApplyMoveData), then the mode's frame
 * step, then footsteps. While a smoke script runs it logs, once a second
 * of game time, the positions of what the player carries or steers.
 *
 * A client's movement goes to the host as the `ucmd` bits built here after
 * the mode's apply step.
 *
 * Index:
 *   [SECTION] modes and dispatch
 *   [SECTION] the movement frame
 *   [SECTION] view angles
 *   [SECTION] cutscene mode
 */
#include <math.h>
#include <string.h>

#include "bmove_local.h"
#include "framesvc.h"
#include "actionmap.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/options.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "smoke.h"
#include "system.h"

namespace {

constexpr f32 DEG2RAD = 0.017450513f;

/* The cosine and sine of an angle; a steady heading or pitch (the same angle, bit for bit, as last time) reuses
 * them, as they depend on nothing else. */
struct CosSin {
	bool valid = false;
	u32 bits = 0;
	f32 c = 0, s = 0;
};

void s_cosSin(f32 radians, CosSin &last, f32 *c, f32 *s)
{
	u32 bits;
	memcpy(&bits, &radians, sizeof(bits));
	if (!last.valid || bits != last.bits) {
		last.c = cosf(radians);
		last.s = sinf(radians);
		last.bits = bits;
		last.valid = true;
	}
	*c = last.c;
	*s = last.s;
}

CosSin s_theta, s_verta;

} // namespace

extern "C" {

// [SECTION] modes and dispatch

void bmoveSetMode(u32 movemode)
{
	player *p = g_Vars.currentplayer;

	if (p->varekmovemode == MOVEMODE_GRAB) {
		bgrabExit();
	} else if (p->varekmovemode == MOVEMODE_BIKE) {
		bbikeExit();
	}

	switch (movemode) {
	case MOVEMODE_BIKE:
		bbikeInit();
		break;
	case MOVEMODE_GRAB:
		bgrabInit();
		break;
	case MOVEMODE_CUTSCENE:
		bcutsceneInit();
		break;
	case MOVEMODE_WALK:
		bwalkInit();
		break;
	default:
		break;
	}
}

void bmoveSetModeForAllPlayers(u32 movemode)
{
	const s32 prev = g_Vars.currentplayernum;

	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			setCurrentPlayerNum(i);
			bmoveSetMode(movemode);
		}
	}

	setCurrentPlayerNum(prev);
}

void bmoveApplyMoveData(movedata *data)
{
	player *p = g_Vars.currentplayer;

	switch (p->varekmovemode) {
	case MOVEMODE_WALK:
		bwalkApplyMoveData(data);
		break;
	case MOVEMODE_GRAB:
		bgrabApplyMoveData(data);
		break;
	case MOVEMODE_BIKE:
		bbikeApplyMoveData(data);
		break;
	default:
		break;
	}

	if (g_NetMode == 0 || p->isremote) {
		return;
	}

	p->ucmd = 0;

	if (!p->isdead) {
		p->ucmd |= data->triggeron ? UCMD_FIRE : 0;
		p->ucmd |= (p->varekactivateorreload & 1) ? UCMD_ACTIVATE : 0;
		p->ucmd |= (p->varekactivateorreload & 2) ? UCMD_RELOAD : 0;
		p->ucmd |= data->aiming ? UCMD_AIMMODE : 0;
		p->ucmd |= (data->weaponbackoffset || data->weaponforwardoffset) ? UCMD_SELECT : 0;
		p->ucmd |= p->eyesshut ? UCMD_EYESSHUT : 0;
	} else if (g_NetMode == 2) {
		const s32 pad = optionsGetContpadNum1(g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0);

		if (actionHeld(pad, ACTION_USE) || actionHeld(pad, ACTION_FIRE_PRIMARY) || actionHeld(pad, ACTION_PAUSE)) {
			p->ucmd |= UCMD_RESPAWN;
		}
	}
}

void bmoveHandleActivate(void)
{
	switch (g_Vars.currentplayer->varekmovemode) {
	case MOVEMODE_BIKE:
		bbikeHandleActivate();
		break;
	case MOVEMODE_GRAB:
		bgrabHandleActivate();
		break;
	case MOVEMODE_WALK:
		bwalkHandleActivate();
		break;
	default:
		break;
	}
}

void bmoveUpdateSpeedTheta(void)
{
	switch (g_Vars.currentplayer->varekmovemode) {
	case MOVEMODE_WALK:
		bwalkUpdateSpeedTheta();
		break;
	case MOVEMODE_GRAB:
		bgrabUpdateSpeedTheta();
		break;
	default:
		break;
	}
}

prop *bmoveGetHoverbike(void)
{
	const player *p = g_Vars.currentplayer;
	return p->varekmovemode == MOVEMODE_BIKE ? p->hoverbike : nullptr;
}

prop *bmoveGetGrabbedProp(void)
{
	const player *p = g_Vars.currentplayer;
	return p->varekmovemode == MOVEMODE_GRAB ? p->grabbedprop : nullptr;
}

void bmoveGrabProp(prop *prop)
{
	// An object already held (0x8000000) or one marked 0x4000000 cannot be taken.
	if (!prop || !prop->obj || (prop->obj->hidden & (0x4000000 | 0x8000000))) {
		return;
	}

	g_Vars.currentplayer->grabbedprop = prop;
	bgrabInit();
}

// [SECTION] the movement frame

void bmoveTick(s32 allowc1x, s32 allowc1y, s32 allowc1buttons, s32 ignorec2)
{
	player *p = g_Vars.currentplayer;

	bmoveProcessInput(allowc1x, allowc1y, allowc1buttons, ignorec2);

	switch (p->varekmovemode) {
	case MOVEMODE_BIKE:
		bbikeTick();
		break;
	case MOVEMODE_GRAB:
		bgrabTick();
		break;
	case MOVEMODE_CUTSCENE:
		bcutsceneTick();
		break;
	case MOVEMODE_WALK:
		bwalkTick();
		break;
	default:
		break;
	}

	// Footsteps: one every 150 units walked, not in split-screen matches.
	if ((p->varekmovemode == MOVEMODE_WALK || p->varekmovemode == MOVEMODE_GRAB)
			&& (p->speedforwards != 0 || p->speedsideways != 0)
			&& (!g_Vars.normmplayerisrunning || playerGetCount() == 1)
			&& p->cameramode == 0 && p->bdeltapos.y >= -6 && p->prop) {
		const f32 dx = p->prop->pos.x - p->varekprevpos.x;
		const f32 dy = p->prop->pos.y - p->varekprevpos.y;
		const f32 dz = p->prop->pos.z - p->varekprevpos.z;
		const f32 d = sqrtf(dx * dx + dy * dy + dz * dz);

		p->footstepdist += d;

		if (p->footstepdist >= 150) {
			chrdata *chr = p->prop->chr;
			p->footstepdist = 0;

			if (chr) {
				chr->footstep = p->foot == 0 ? 2 : 1;
				chr->floortype = p->floortype;
			}

			p->foot = !p->foot;

			if (chr) {
				const s32 sound = footstepChooseSound(chr, d > 10);

				if (sound != -1) {
					snd00010718(nullptr, 0, 0x7fff, 0x40, sound, 1.0f, 1, -1, 1);
				}
			}
		}
	}

	// A smoke run follows the held object, the ridden bike and the drone from the log.
	if (smokeHarnessIsActive() && g_Vars.lvupdate60 > 0
			&& g_Vars.lvframe60 / 60 != (g_Vars.lvframe60 - g_Vars.lvupdate60) / 60) {
		const coord none = {};
		const prop *grabbed = p->varekmovemode == MOVEMODE_GRAB ? p->grabbedprop : nullptr;
		const prop *bike = p->varekmovemode == MOVEMODE_BIKE ? p->hoverbike : nullptr;
		const prop *drone = p->eyespy ? p->eyespy->prop : nullptr;
		const coord &g = grabbed ? grabbed->pos : none;
		const coord &b = bike ? bike->pos : none;
		const coord &e = drone ? drone->pos : none;
		sysLogPrintf(LOG_NOTE,
				"BMOVE: smoke mode=%d grabbed=(%.1f,%.1f,%.1f) bike=(%.1f,%.1f,%.1f) drone=(%.1f,%.1f,%.1f) active=%d",
				(s32)p->varekmovemode, g.x, g.y, g.z, b.x, b.y, b.z, e.x, e.y, e.z, p->eyespy ? p->eyespy->active : 0);
	}
}

// [SECTION] view angles

void bmoveUpdateVerta(void)
{
	player *p = g_Vars.currentplayer;

	while (p->vv_verta < -180) {
		p->vv_verta += 360;
	}
	while (p->vv_verta >= 180) {
		p->vv_verta -= 360;
	}
	if (p->vv_verta < -90) {
		p->vv_verta = -90;
	} else if (p->vv_verta > 90) {
		p->vv_verta = 90;
	}

	s_cosSin(p->vv_theta * DEG2RAD, s_theta, &p->vv_costheta, &p->vv_sintheta);

	p->vv_verta360 = p->vv_verta < 0 ? p->vv_verta + 360 : p->vv_verta;
	s_cosSin(p->vv_verta360 * DEG2RAD, s_verta, &p->vv_cosverta, &p->vv_sinverta);

	p->varek2.unk00.x = -p->vv_sintheta;
	p->varek2.unk00.y = 0;
	p->varek2.unk00.z = p->vv_costheta;

	if (p->prop && p->prop->chr && p->prop->chr->model) {
		chrSetLookAngle(p->prop->chr, (360 - p->vv_theta) * DEG2RAD);
	}
}

// [SECTION] cutscene mode

void bcutsceneInit(void)
{
	g_Vars.currentplayer->varekmovemode = MOVEMODE_CUTSCENE;

	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		player *p = g_Vars.players[i];

		if (!p) {
			continue;
		}

		// Buttons held now count only once released.
		p->joybutinhibit = 0xffffffff;

		if (p->hands[0].audiohandle && sndGetState(p->hands[0].audiohandle)) {
			audioStop(p->hands[0].audiohandle);
		}
		p->hands[0].audiohandle = nullptr;
		p->hands[0].firing = 0;
	}
}

void bcutsceneTick(void)
{
	// The player record's cutscene tick moves the camera.
}

} // extern "C"
