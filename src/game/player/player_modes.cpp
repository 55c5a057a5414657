/*
 * The tick modes other than normal play, and how a camera position becomes
 * the player's camera.
 *
 * Tick modes are shared by all players and written only by
 * playerSetTickMode: the opening (0) until player0f0b9a20 ends it, normal
 * play (1), a warp's fixed shot (3), the multiplayer intro swirl (4), a
 * cutscene (6) and the scripted auto-walk (7). A teleport is not a mode: it
 * runs beside normal play as the player's own teleportstate (1 starting,
 * 2 whitening, 3 fully white, 4 clearing).
 *
 * Camera placement: every camera position needs its room. A placement with
 * a hint (a position and rooms known to be near) follows the portals from
 * the hint to the camera; without one, every room whose box holds the
 * camera is a candidate. A found room is remembered (memcampos, memcamroom)
 * as the hint of the next placement; a guess is used without remembering.
 * Of two overlapping rooms the one not flagged 0x10 wins.
 *
 * Pads of warps, teleports and auto-walk come from AI lists and graphs: an
 * unknown pad leaves the camera where it is, with a warning.
 *
 * The warp latch (var8007073c) lets a list wait for its warp: a warp begun
 * while the latch is 1 moves it to 2 the first time its camera is placed. A
 * warp to an unknown pad never places one, so it never completes.
 *
 * Index:
 *   [SECTION] tick modes
 *   [SECTION] warps
 *   [SECTION] teleport
 *   [SECTION] auto-walk
 *   [SECTION] multiplayer swirl
 *   [SECTION] camera placement
 */
#include <math.h>

#include "game/bg.h"
#include "game/bmove.h"
#include "game/env.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "lib/collision.h"
#include "lib/portal.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_tick_local.h"
#include "scene.h"
#include "system.h"

extern "C" {

s16 g_WarpType1Pad = -1;
warpparams *g_WarpType2Params;
s32 g_WarpType2HasDirection;
s32 g_WarpType2Arg2;
f32 g_WarpType3PosAngle;
f32 g_WarpType3RotAngle;
f32 g_WarpType3Range;
f32 g_WarpType3Height;
f32 g_WarpType3MoreHeight;
s32 g_WarpType3Pad;
f32 g_MpSwirlAngleDegrees;
f32 g_MpSwirlRotateSpeed;
f32 g_MpSwirlForwardSpeed;
f32 g_MpSwirlDistance;

}

namespace {

constexpr f32 TAU = 6.282185f;
constexpr f32 HALF_PI = 1.5705463f;
constexpr u16 ROOMFLAG_OVERLAP = 0x10;
constexpr u32 WARPLATCH_ARMED = 1;
constexpr u32 WARPLATCH_DONE = 2;

/* Whether the warp being shown was begun with the latch armed and has not yet placed its camera. */
bool s_warpCompletesLatch;

/* The pad's position and room, or false with a warning for a pad the stage lacks. */
bool s_pad(s32 padnum, coord *pos, RoomNum *room, const char *what)
{
	if (!g_PadsFile || padnum < 0 || padnum >= g_PadsFile->numpads) {
		sysLogPrintf(LOG_WARNING, "PLAYER: %s names pad %d, which the stage lacks; the camera stays", what, padnum);
		return false;
	}
	pad p = {};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &p);
	*pos = p.pos;
	*room = p.room;
	return true;
}

void s_forEachPlayer(void (*fn)(void))
{
	const s32 prev = g_Vars.currentplayernum;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i]) {
			setCurrentPlayerNum(i);
			fn();
		}
	}
	setCurrentPlayerNum(prev);
}

f32 s_wrap(f32 a)
{
	while (a < 0) {
		a += TAU;
	}
	while (a >= TAU) {
		a -= TAU;
	}
	return a;
}

void s_enterWarp(void)
{
	s_warpCompletesLatch = var8007073c == WARPLATCH_ARMED;
	playerSetTickMode(TICKMODE_WARP);
	g_PlayerTriggerAxFadeIn = 0;
	bmoveSetModeForAllPlayers(MOVEMODE_CUTSCENE);
	playersClearMemCamRoom();
}

} // namespace

extern "C" {

// [SECTION] tick modes

void playerSetTickMode(s32 tickmode)
{
	const s32 prev = g_Vars.tickmode;
	g_Vars.tickmode = tickmode;
	if (tickmode != TICKMODE_CUTSCENE) {
		playerSetCutsceneInProgress(g_Vars.currentplayernum, 0);
		if (prev == TICKMODE_CUTSCENE) {
			playerSetCutsceneActive(g_Vars.currentplayernum, 0);
			sceneFire(SCENE_EVENT_CUTSCENE_END, nullptr);
		}
	}
}

void playerBeginAxFadeIn(void)
{
	playerSetTickMode(TICKMODE_OPENING);
	g_PlayerTriggerAxFadeIn = 0;
}

void player0f0b9a20(void)
{
	playerSetTickMode(TICKMODE_NORMAL);
	g_PlayerTriggerAxFadeIn = 0;
	bmoveSetMode(MOVEMODE_WALK);
	if (g_Vars.stagenum == 0x36) {
		playerSetFadeColour(0, 0, 0, 1);
		playerSetFadeFrac(0, 1);
	}
	envChooseAndApply(g_Vars.stagenum, 0);
	bgunEquipWeapon2(1, g_DefaultWeapons[1]);
	bgunEquipWeapon2(0, g_DefaultWeapons[0]);
}

void playersBeginMpSwirl(void)
{
	playerSetTickMode(TICKMODE_MPSWIRL);
	g_PlayerTriggerAxFadeIn = 0;
	bmoveSetMode(MOVEMODE_WALK);
	g_MpSwirlRotateSpeed = 0;
	g_MpSwirlAngleDegrees = -90;
	g_MpSwirlForwardSpeed = 0;
	g_MpSwirlDistance = 80;
	envChooseAndApply(g_Vars.stagenum, 0);
}

// [SECTION] warps

void playerPrepareWarpType1(s16 pad)
{
	s_enterWarp();
	g_WarpType1Pad = pad;
}

void playerPrepareWarpType2(warpparams *cmd, s32 hasdir, s32 arg2)
{
	s_enterWarp();
	g_WarpType1Pad = -1;
	g_WarpType2Params = cmd;
	g_WarpType2HasDirection = hasdir;
	g_WarpType2Arg2 = arg2;
}

void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum)
{
	s_enterWarp();
	g_WarpType1Pad = -1;
	g_WarpType2Params = nullptr;
	g_WarpType3PosAngle = posangle;
	g_WarpType3RotAngle = rotangle;
	g_WarpType3Range = range;
	g_WarpType3Height = height1;
	g_WarpType3MoreHeight = height2;
	g_WarpType3Pad = padnum;
}

void playerExecutePreparedWarp(void)
{
	coord pos = {};
	coord up = {{{0, 1, 0}}};
	coord look = {{{0, 0, 1}}};
	coord hintpos = {};
	RoomNum hintroom = -1;

	playerSetCameraMode(CAMERAMODE_FIXED);

	if (g_WarpType1Pad >= 0) {
		if (!s_pad(g_WarpType1Pad, &pos, &hintroom, "a warp")) {
			return;
		}
		hintpos = pos;
	} else if (g_WarpType2Params) {
		const warpparams *w = g_WarpType2Params;
		if (!s_pad(w->pad, &hintpos, &hintroom, "a warp")) {
			return;
		}
		pos = w->pos;
		if (g_WarpType2HasDirection != 1) {
			const f32 yaw = w->look[0];
			const f32 pitch = w->look[1];
			look = {{{sinf(yaw) * cosf(pitch), sinf(pitch), cosf(yaw) * cosf(pitch)}}};
		}
	} else {
		coord padpos;
		if (!s_pad(g_WarpType3Pad, &padpos, &hintroom, "an orbit shot")) {
			return;
		}
		const f32 a = g_WarpType3PosAngle;
		pos.x = padpos.x + sinf(a) * g_WarpType3Range;
		pos.y = padpos.y + g_WarpType3MoreHeight + g_WarpType3Height;
		pos.z = padpos.z + cosf(a) * g_WarpType3Range;
		look.x = padpos.x - pos.x;
		look.y = padpos.y + g_WarpType3MoreHeight - pos.y;
		look.z = padpos.z - pos.z;
		g_WarpType3PosAngle = s_wrap(a + g_Vars.lvupdate60freal * g_WarpType3RotAngle);
		hintpos = padpos;
	}

	player0f0c1ba4(&pos, &up, &look, &hintpos, hintroom);

	// A fully white teleport places its camera here too, but it is no warp of the latch's.
	if (s_warpCompletesLatch && g_Vars.tickmode == TICKMODE_WARP) {
		s_warpCompletesLatch = false;
		if (var8007073c == WARPLATCH_ARMED) {
			var8007073c = WARPLATCH_DONE;
		}
	}
}

// [SECTION] teleport

f32 playerGetTeleportFovY(void)
{
	const player *p = g_Vars.currentplayer;
	if (p->teleportstate == 1) {
		return 60;
	}
	const f32 t = p->teleportstate == 4 ? 47 - p->teleporttime : p->teleporttime;
	return 60 + (s32)((1 - cosf(t / 48 * HALF_PI)) * 117);
}

void playerTickTeleport(f32 *aspectratio)
{
	player *p = g_Vars.currentplayer;
	const s32 step = g_Vars.lvupdate60;

	switch (p->teleportstate) {
	case 1:
		p->teleporttime += step;
		if (p->teleporttime >= 24) {
			p->teleporttime = 0;
			p->teleportstate = 2;
		}
		break;
	case 2:
		if (p->teleporttime == 48) {
			p->teleportstate = 3;
			p->teleporttime = 0;
		} else if (p->teleporttime + step < 48) {
			p->teleporttime += step;
			*aspectratio /= (1 - cosf(p->teleporttime / 48.0f * HALF_PI)) * 4 + 1;
		} else {
			p->teleporttime = 48;
		}
		break;
	case 4:
		// Clearing starts slowly: its first frames advance one at a time.
		p->teleporttime += p->teleporttime < 7 ? 1 : step;
		if (p->teleporttime < 48) {
			*aspectratio *= (1 - cosf((47 - p->teleporttime) / 48.0f * HALF_PI)) * 4 + 1;
		} else {
			p->teleporttime = 0;
			p->teleportstate = 0;
		}
		break;
	default:
		break;
	}

	if (p->teleportstate != 0) {
		const f32 fovy = playerGetTeleportFovY();
		playermgrSetFovY(fovy);
		viSetFovY(fovy);
	}
}

// [SECTION] auto-walk

void playerAutoWalk(s16 aimpad, u8 walkspeed, u8 turnspeed, u8 lookup, u8 dist)
{
	player *p = g_Vars.currentplayer;
	playerSetTickMode(TICKMODE_AUTOWALK);
	p->resetheadpos = 1;
	p->autocontrol_aimpad = aimpad;
	p->autocontrol_walkspeed = walkspeed;
	p->autocontrol_turnspeed = turnspeed;
	p->autocontrol_lookup = lookup;
	p->autocontrol_dist = dist;
}

void playerTickAutoWalk(void)
{
	player *p = g_Vars.currentplayer;
	coord target;
	RoomNum room;
	if (!s_pad(p->autocontrol_aimpad, &target, &room, "an auto-walk")) {
		// Without a target the walk cannot end by itself: normal play resumes.
		p->autocontrol_x = 0;
		p->autocontrol_y = 0;
		playerSetTickMode(TICKMODE_NORMAL);
		return;
	}
	if (stageGetIndex(g_Vars.stagenum) == 14 && p->autocontrol_aimpad == 25) {
		target.x -= 100;
	}

	const f32 dx = target.x - p->varek2.unk10.x;
	const f32 dz = target.z - p->varek2.unk10.z;
	const f32 want = s_wrap(atan2f(dx, dz));
	const f32 have = s_wrap(atan2f(p->varek2.unk00.x, p->varek2.unk00.z));
	f32 d = have - want;
	if (d < -TAU / 2) {
		d += TAU;
	} else if (d > TAU / 2) {
		d -= TAU;
	}

	p->autocontrol_x = d < 0 ? -p->autocontrol_turnspeed : p->autocontrol_turnspeed;
	if (d > -0.09f && d < 0.09f) {
		p->autocontrol_x = 0;
		if (p->autocontrol_walkspeed == 0) {
			p->autocontrol_turnspeed = 0;
		}
	}

	if (p->vv_verta <= 30) {
		p->vv_verta += p->autocontrol_lookup / 360.0f * TAU;
	}

	const f32 s = sqrtf(dx * dx + dz * dz);
	const f32 dist = p->autocontrol_dist;
	if (p->autocontrol_walkspeed ? s < dist : (d > -0.2f && d < 0.2f)) {
		playerSetTickMode(TICKMODE_NORMAL);
	}

	f32 walk;
	if (s >= 2 * dist) {
		walk = 1;
	} else if (s < dist) {
		walk = 0;
	} else {
		walk = (s - dist) / dist * 0.5f + 0.5f;
	}
	p->autocontrol_y = (s32)(walk * p->autocontrol_walkspeed);
}

// [SECTION] multiplayer swirl

void playerTickMpSwirl(void)
{
	player *p = g_Vars.currentplayer;
	playerSetCameraMode(CAMERAMODE_FIXED);

	if (g_Vars.currentplayerindex == 0) {
		for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
			if (g_MpSwirlAngleDegrees < 179.5f) {
				if (g_MpSwirlAngleDegrees < -20) {
					g_MpSwirlRotateSpeed += 0.1f;
				}
				if (g_MpSwirlAngleDegrees > 110) {
					g_MpSwirlRotateSpeed -= 0.1f;
				}
				g_MpSwirlAngleDegrees += g_MpSwirlRotateSpeed;
			} else {
				g_MpSwirlAngleDegrees = 180;
			}
			if (g_MpSwirlAngleDegrees > 80) {
				g_MpSwirlForwardSpeed += g_MpSwirlDistance > 60 ? -0.1f : 0.015f;
				g_MpSwirlDistance += g_MpSwirlForwardSpeed;
				if (g_MpSwirlDistance < 1) {
					g_MpSwirlDistance = 1;
				}
			}
		}
	}

	const f32 a = (g_MpSwirlAngleDegrees - p->vv_theta) * (f32)M_PI / 180;
	const coord eye = p->varek2.unk10;
	coord pos = {{{eye.x + sinf(a) * g_MpSwirlDistance, eye.y + g_MpSwirlDistance * 0.08f,
		eye.z + cosf(a) * g_MpSwirlDistance}}};
	coord look = {{{eye.x - pos.x, eye.y - pos.y, eye.z - pos.z}}};
	coord up = {{{0, 1, 0}}};
	if (p->prop) {
		player0f0c1840(&pos, &up, &look, &p->prop->pos, p->prop->rooms);
	} else {
		player0f0c1840(&pos, &up, &look, nullptr, nullptr);
	}

	if (g_MpSwirlDistance < 5) {
		playerEndCutscene();
	}
}

// [SECTION] camera placement

void playerSetCameraMode(s32 mode)
{
	g_Vars.currentplayer->cameramode = mode;
}

void playerSetCamProperties(coord *pos, coord *up, coord *look, s32 room)
{
	player *p = g_Vars.currentplayer;
	p->cam_pos = *pos;
	p->cam_up = *up;
	p->cam_look = *look;
	p->cam_room = room;
}

void playerSetCamPropertiesWithRoom(coord *pos, coord *up, coord *look, s32 room)
{
	player *p = g_Vars.currentplayer;
	p->memcampos = *pos;
	p->memcamroom = room;
	playerSetCamProperties(pos, up, look, room);
}

void playerSetCamPropertiesWithoutRoom(coord *pos, coord *up, coord *look, s32 room)
{
	g_Vars.currentplayer->memcamroom = -1;
	playerSetCamProperties(pos, up, look, room);
}

void playerClearMemCamRoom(void)
{
	g_Vars.currentplayer->memcamroom = -1;
}

void playersClearMemCamRoom(void)
{
	s_forEachPlayer(playerClearMemCamRoom);
}

namespace {

bool s_flagged(RoomNum room)
{
	return g_Rooms && room > 0 && room < g_Vars.roomcount && (g_Rooms[room].flags & ROOMFLAG_OVERLAP);
}

/* Of rooms, the first not flagged 0x10 holding pos, else the first flagged one; -1 for none. */
RoomNum s_pickByGeometry(const RoomNum *rooms, const coord *pos)
{
	for (s32 pass = 0; pass < 2; pass++) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (s_flagged(rooms[i]) == (pass == 1) && bgTestPosInRoom(pos, rooms[i])) {
				return rooms[i];
			}
		}
	}
	return -1;
}

} // namespace

void player0f0c1840(coord *pos, coord *up, coord *look, coord *pos2, RoomNum *rooms2)
{
	if (rooms2 && pos2 && rooms2[0] != -1) {
		RoomNum ends[8];
		RoomNum reached[21];
		portal00018148(pos2, pos, rooms2, ends, reached, 20);
		RoomNum holding[21];
		s32 n = 0;
		for (s32 i = 0; reached[i] != -1; i++) {
			if (bgRoomContainsCoord(pos, reached[i])) {
				holding[n++] = reached[i];
			}
		}
		holding[n] = -1;
		const RoomNum room = n == 1 ? holding[0] : s_pickByGeometry(holding, pos);
		if (room > 0) {
			playerSetCamPropertiesWithRoom(pos, up, look, room);
			return;
		}
	}

	RoomNum inrooms[21];
	RoomNum nearrooms[21];
	RoomNum best = -1;
	bgFindRoomsByPos(pos, inrooms, nearrooms, 20, &best);
	if (inrooms[0] != -1) {
		const s32 floor = cdFindFloorRoomAtPos(pos, inrooms);
		playerSetCamPropertiesWithRoom(pos, up, look, floor > 0 ? floor : inrooms[0]);
		return;
	}

	s32 room;
	if (nearrooms[0] != -1) {
		const s32 floor = cdFindFloorRoomAtPos(pos, nearrooms);
		room = floor > 0 ? floor : nearrooms[0];
	} else {
		room = best >= 0 ? best : 1;
	}
	playerSetCamPropertiesWithoutRoom(pos, up, look, room);
}

void player0f0c1ba4(coord *pos, coord *up, coord *look, coord *memcampos, s32 memcamroom)
{
	RoomNum rooms[2] = {(RoomNum)memcamroom, -1};
	player0f0c1840(pos, up, look, memcampos, rooms);
}

void player0f0c1bd8(coord *pos, coord *up, coord *look)
{
	player *p = g_Vars.currentplayer;
	if (p->memcamroom < 0) {
		player0f0c1840(pos, up, look, nullptr, nullptr);
	} else {
		player0f0c1ba4(pos, up, look, &p->memcampos, p->memcamroom);
	}
}

} // extern "C"
