/*
 * The remote camera drone: a hovering camera a player sends out and flies
 * in his place. Each player who carries it owns an eyespy record beside a
 * drone character whose prop is what moves (player_reset.cpp creates both).
 *
 * States: in the inventory (held), steered (deployed and active) and parked
 * (deployed, not active). The player's frame (player_tick.cpp) launches the
 * drone when the device is switched on, calls eyespyProcessInput in every
 * frame in which game time passes while it is out, and makes a parked drone
 * active again; the stage's frame code carries out the camera button and the
 * door opening from the fields set here.
 *
 * A frame (eyespyProcessInput): input → angles and pushes → damping and the
 * idle bob → the move (horizontal with sliding, ground following, height
 * band) → bump sounds → buttons (after 50 60ths) → pickup → proximity mines.
 * The drone keeps `height` above its character's `manground`; its prop's y
 * is manground + height. Its collision shape is a cylinder of radius 26
 * reaching 15 above the tested point, its bottom max(manground + 30,
 * oldground). Angles are degrees; they become radians with 0.017453292.
 *
 * Index:
 *   [SECTION] globals and accessors
 *   [SECTION] launch
 *   [SECTION] input
 *   [SECTION] the steering frame
 *   [SECTION] movement
 *   [SECTION] collision moves and sliding
 */
#include "game/eyespy.h"

#include <math.h>
#include <stdio.h>

#include "actionmap.h"
#include "bootsvc.h"
#include "edgeslide_local.h"
#include "input.h"
#include "game/bgun.h"
#include "game/chr.h"
#include "game/gamefile_svc.h"
#include "game/hudmsg.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/options.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propinteract.h"
#include "game/propsnd.h"
#include "game/stagetable.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/vars.h"

extern "C" void playerSetPerimEnabled(prop *prop, s32 enable);

namespace {

constexpr f32 DEG2RAD = 0.017453292f;
constexpr f32 FULLTURN = 6.282185f;
constexpr f32 RADIUS = 26;
constexpr f32 TOP = 15;
constexpr s32 WEAPON_DRONE = 38;
constexpr s32 SFX_DETONATE = 32939;
constexpr s32 SFX_EYESPY_RUNNING = 445;
constexpr s32 SFX_EYESPYHIT = 32908;
constexpr s32 SFX_PICKUP_LASER = 242;
constexpr s32 TEXT_LAUNCH_REFUSED = 22746;

/* Button bits of the drone's button word. */
constexpr u16 B_FIRE2 = 0x0010, B_FIRE = 0x2000, B_USE = 0x8000, B_CANCELUSE = 0x4000;

player *s_cur() { return g_Vars.currentplayer; }

// The steered moves take their types from here, so they follow varekcollisions frame by frame; the
// launch test passes a fixed 63 instead.
u32 s_types() { return g_Vars.varekcollisions ? 63 : 32; }

f32 s_wrap360(f32 a)
{
	// Loops rather than a single step, so an angle several turns out still lands in [0, 360): -30
	// becomes 330, 360 becomes 0 and 750 becomes 30.
	while (a >= 360) {
		a -= 360;
	}
	while (a < 0) {
		a += 360;
	}
	return a;
}

/* Integer stick values: a dead zone, and the rest moved toward zero by its size. */
s32 s_deadzone(s32 v, s32 zone)
{
	if (v >= -zone && v <= zone) {
		return 0;
	}
	// With a zone of 9, a value of 10 still gives 0, 11 gives 1 and 80 gives 70, so motion starts
	// from nothing at the rim of the zone without a jump.
	return v > 0 ? v - (zone + 1) : v + (zone + 1);
}

s8 s_axis(s32 pad, s32 action)
{
	f32 v = 80 * actionValue(pad, action);
	// Out-of-range axes saturate instead of wrapping in the signed byte.
	if (!(v > -128)) {
		// The negated test also catches a NaN, which would otherwise reach the integer cast below.
		v = -128;
	} else if (v > 127) {
		v = 127;
	}
	return (s8)(s32)v;
}

void s_updateAngles(eyespy *e)
{
	e->costheta = cosf(e->theta * DEG2RAD);
	e->sintheta = sinf(e->theta * DEG2RAD);
	e->cosverta = cosf(e->verta * DEG2RAD);
	e->sinverta = sinf(e->verta * DEG2RAD);
}

f32 s_bottom(const eyespy *e, const chrdata *chr)
{
	// A world height; callers subtract the prop's y to get an offset. With manground 0 and height
	// 80 the bottom is 30, so the shape reaches 50 below the drone. While manground is still
	// climbing toward higher ground, oldground can exceed manground + 30 and then lifts the bottom
	// to that floor.
	const f32 a = chr->manground + 30;
	return a > e->oldground ? a : e->oldground;
}

} // namespace

extern "C" {

// [SECTION] globals and accessors

f32 g_EyespyMaxHeight = 160;
// Not a constant: each launch sets it again to 30 or 80, depending on the stage.
f32 g_EyespyMinHeight = 80;
// This and the limit below are in hundredths: 100 adds 1 unit per frame to the ground-following
// speed, and 3000 caps it at 30.
u32 g_EyespyFallAccel = 100;
u32 g_EyespyMaxFallSpeed = 3000;
// What blocked the drone this frame: 0 nothing, 1 something not told apart, 2 a character or
// player, 3 a door, 4 a door with flag 0x0400, 5 an object. The previous frame's value is kept
// beside it so that a lasting contact does not repeat its sound.
u8 g_EyespyHit = 0;
u8 g_EyespyPrevHit = 0;
u8 g_EyespyPickup = 0;

struct eyespy *chrToEyespy(chrdata *chr)
{
	// Without this test a null chr would match a drone whose prop has no character.
	if (!chr) {
		return nullptr;
	}
	for (s32 i = 0; i < 8; i++) {
		player *p = g_Vars.players[i];
		if (p && p->eyespy && p->eyespy->prop && p->eyespy->prop->chr == chr) {
			return p->eyespy;
		}
	}
	return nullptr;
}

f32 eyespyGetHeight(struct eyespy *eyespy) { return eyespy ? eyespy->height : 0; }
s32 eyespyIsDeployed(struct eyespy *eyespy) { return eyespy ? eyespy->deployed : 0; }
s32 eyespyIsActive(struct eyespy *eyespy) { return eyespy ? eyespy->active : 0; }

// [SECTION] launch

s32 eyespyTryLaunch(void)
{
	// The record and the drone's place are filled in before the launch is known to succeed,
	// because the line test needs the drone's position. A refusal then clears deployed and moves
	// the prop back to the player.
	player *p = s_cur();
	eyespy *e = p ? p->eyespy : nullptr;
	if (!e || !e->prop || !e->prop->chr || !p->prop) {
		return 0;
	}
	prop *dp = e->prop;
	chrdata *chr = dp->chr;
	const coord P = p->prop->pos;
	const s32 stageindex = stageGetIndex(g_Vars.stagenum);

	// 1.
	const bool insafe = stageindex == 10 && p->prop->rooms[0] == 83;

	// 2.
	chr->soundtimer = 10;
	e->held = 0;
	e->up = {{{0, 1, 0}}};
	// Until this reaches 50 again, eyespyProcessInput returns before its button steps, so a button
	// still held from the launch neither takes a picture nor parks the drone.
	e->startuptimer60 = 0;
	g_EyespyMinHeight = (stageindex == 10 || stageindex == 18) ? 30 : 80;

	// 3.
	e->oldground = p->vv_ground;
	chr->ground = chr->manground = e->oldground;
	// Uses the minimum chosen just above for this stage, so that line must come first. The prop's
	// y is later set from the same two values, oldground + height.
	e->height = g_EyespyMinHeight;

	// 4.
	e->theta = p->vv_theta + 180;
	// The drone's angle is half a turn from the player's. One subtraction is enough for a player
	// angle below 360: 270 + 180 = 450 becomes 90.
	if (e->theta >= 360) {
		e->theta -= 360;
	}
	e->costheta = cosf(e->theta * DEG2RAD);
	e->sintheta = sinf(e->theta * DEG2RAD);

	// 5. 100 in front of the player, facing his way.
	dp->pos = {{{P.x + 100 * e->sintheta, e->oldground + e->height, P.z - 100 * e->costheta}}};
	chr->prevpos = dp->pos;
	chr->fallspeed = {};

	// 6.
	e->look = {{{e->sintheta, 0, -e->costheta}}};
	e->verta = 0;
	e->cosverta = 1;
	e->sinverta = 0;
	e->vel = {};
	e->bobdir = 1;
	e->bobtimer = 0;
	e->bobactive = 1;
	e->speed = 0;
	e->gravity = 0;
	e->active = 1;
	e->camerabuttonheld = 0;
	e->buttonheld = 0;
	e->camerashuttertime = 0;
	e->opendoor = 0;
	e->velf[0] = e->velf[1] = 0;
	e->vels[0] = e->vels[1] = 0;
	e->pitch = 0;

	// 7.
	playerSetPerimEnabled(p->prop, 0);

	// 8.
	const coord from = {{{P.x, e->oldground + e->height, P.z}}};
	s32 result;
	// Room 83 of stage index 10 refuses without testing. Elsewhere the line runs at hover height
	// from above the player's position to the launch point, and a result of 0 means it is blocked.
	if (insafe || cdExamLos08(&from, p->prop->rooms, &dp->pos, 63, 15) == 0) {
		e->deployed = 0;
		dp->pos = from;
		chr->prevpos = from;
		propSetPerimEnabled(dp, 0);
		const char *text = langGet(TEXT_LAUNCH_REFUSED);
		const char *name = bgunGetName(WEAPON_DRONE);
		char buffer[48];
		// Cuts the message to 47 characters and a terminator; a missing text or name counts as
		// empty.
		snprintf(buffer, sizeof(buffer), "%s%s", text ? text : "", name ? name : "");
		hudmsgCreate(buffer, 0);
		result = 0;
	} else {
		// 9.
		e->deployed = 1;
		sndStart(var80095200, (s16)SFX_DETONATE, nullptr, -1, -1, -1.0f, -1, -1);
		// The pickup in eyespyProcessInput sets these same two flags again.
		chr->chrflags &= ~0x410;
		psCreate(nullptr, dp, SFX_EYESPY_RUNNING, -1, -1, 2, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
		result = 1;
	}

	// 10.
	playerSetPerimEnabled(p->prop, 1);
	// Deregistering comes first because the next call rewrites dp->rooms. The new rooms are traced
	// from the player's position and rooms, since the drone's own list still describes wherever it
	// was before.
	propDeregisterRooms(dp);
	func0f065e74(&P, p->prop->rooms, &dp->pos, dp->rooms);
	chr0f0220ac(chr);
	return result;
}

// [SECTION] input

namespace {

struct DroneInput {
	u16 b = 0;
	s32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, c = 0;
	bool up = false, down = false, left = false, right = false;
	bool modifier = false, camera = false, exitbtn = false, door = false;
	f32 T = 0, P = 0, F = 0, A = 0, S = 0;
	// Gate for the forward input: when false, F is ignored and the view is not levelled out. In
	// modes 0 to 3 and 8 holding the modifier leaves it false, so the stick pitches instead of
	// flying.
	bool K = false;
};

// Reports what is held, not what was just pressed; the one-shot behaviour of the camera and door
// buttons comes from the latches in the eyespy record.
u16 s_buttonWord(s32 pl)
{
	static const struct {
		s32 action;
		u16 bit;
	} k_Bits[] = {
		{ACTION_FIRE_PRIMARY, 0x2000}, {ACTION_FIRE_SECONDARY, 0x0010}, {ACTION_USE, 0x8000},
		{ACTION_CANCEL_USE, 0x4000}, {ACTION_CBUTTON_UP, 0x0008}, {ACTION_CBUTTON_DOWN, 0x0004},
		{ACTION_CBUTTON_LEFT, 0x0002}, {ACTION_CBUTTON_RIGHT, 0x0001}, {ACTION_DPAD_UP, 0x0800},
		{ACTION_DPAD_DOWN, 0x0400}, {ACTION_DPAD_LEFT, 0x0200}, {ACTION_DPAD_RIGHT, 0x0100},
	};
	u16 b = 0;
	for (const auto &k : k_Bits) {
		if (actionHeld(pl, k.action)) {
			b |= k.bit;
		}
	}
	return b;
}

} // namespace

/* The frame's inputs by control mode: the roles of the buttons and the turn, pitch, forward, climb and side
 * inputs (the table of the drone's controls). */
static DroneInput s_readInput(s32 allowbuttons, s32 mode)
{
	DroneInput in;
	const s32 pl = g_Vars.currentplayernum;
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const s32 pad = optionsGetContpadNum1(mpindex);

	in.b = allowbuttons ? s_buttonWord(pl) : 0;
	in.x1 = s_axis(pad, ACTION_AXIS_MOVE_X);
	in.y1 = s_axis(pad, ACTION_AXIS_MOVE_Y);
	// Modes 4 to 8 read a second stick; the others mirror the first, so later code can use x2 and
	// y2 in any mode. The copy must come before the dead zones, or 80 would shrink to 70 and then
	// to 60.
	if (mode >= 4 && mode <= 8) {
		in.x2 = s_axis(pl, ACTION_AXIS_AIM_X);
		in.y2 = s_axis(pl, ACTION_AXIS_AIM_Y);
	} else {
		in.x2 = in.x1;
		in.y2 = in.y1;
	}
	in.x1 = s_deadzone(in.x1, 9);
	in.x2 = s_deadzone(in.x2, 9);
	in.y1 = s_deadzone(in.y1, 19);
	in.y2 = s_deadzone(in.y2, 19);
	// A full 80 leaves 60 after the dead zone and gives 18. The cast drops fractions, so a raw 23
	// (3 after the zone, 0.9 here) still gives 0 and 24 gives 1.
	in.w = (s32)(in.y1 * 0.3f);
	in.c = (s32)(in.y2 * 0.3f);

	const u16 b = in.b;
	const bool m8 = mode == 8;
	// Mode 8 leaves the D-pad out of the directions because its exit mask, 0x0600, is D-pad down
	// and left.
	in.up = b & (m8 ? 0x0008 : 0x0808);
	in.down = b & (m8 ? 0x0004 : 0x0404);
	in.left = b & (m8 ? 0x0002 : 0x0202);
	in.right = b & (m8 ? 0x0001 : 0x0101);

	u16 mod, cam, ex, door;
	if (mode <= 1) {
		mod = B_FIRE2, cam = B_FIRE, ex = B_USE, door = B_CANCELUSE;
	} else if (mode <= 3) {
		mod = B_FIRE, cam = B_USE, ex = B_FIRE2, door = B_CANCELUSE;
	} else if (mode <= 7) {
		// Fire has two roles in these modes: while held it turns the stick to pitch and also works
		// the camera.
		mod = B_FIRE, cam = B_FIRE, ex = B_USE, door = B_CANCELUSE;
	} else {
		mod = B_FIRE2, cam = B_FIRE, ex = 0x0600, door = 0xC000;
	}
	in.modifier = b & mod;
	in.camera = b & cam;
	in.exitbtn = b & ex;
	in.door = b & door;

	const f32 ud = (f32)in.up - (f32)in.down;
	const f32 rl = (f32)in.right - (f32)in.left;
	in.T = (f32)(m8 ? in.x2 : in.x1);

	switch (mode) {
	case 0:
	case 2:
		if (in.modifier) {
			in.P = (f32)in.w;
		} else {
			in.F = (f32)in.w;
			in.K = true;
		}
		in.A = ud;
		in.S = rl;
		break;
	case 1:
	case 3:
	case 8: {
		const s32 v = m8 ? in.c : in.w;
		if (in.modifier) {
			in.P = (f32)v;
		} else {
			// A full stick climbs with 18 × 0.25 = 4.5, while forward flight comes from the up and
			// down buttons at a fixed 24. Mode 8 adds its first stick to that.
			in.A = v * 0.25f;
			in.F = 24 * ud + (m8 ? (f32)in.w : 0);
			in.K = true;
		}
		in.S = rl;
		// Side buttons win over the stick. A full stick gives 70 × 0.0125 = 0.875, a little less
		// than a button's 1.
		if (m8 && in.S == 0) {
			in.S = in.x1 * 0.0125f;
		}
		break;
	}
	case 4:
	case 6:
		if (in.modifier) {
			in.P = (f32)in.c;
		} else {
			in.A = in.c * 0.25f;
		}
		// Set outside the modifier test, so in modes 4 to 7 the drone keeps flying forward while
		// the modifier is held.
		in.F = (f32)in.w;
		in.S = in.x2 * 0.0125f;
		in.K = true;
		break;
	default: // 5, 7
		if (in.modifier) {
			in.P = (f32)in.w;
		} else {
			in.A = in.w * 0.25f;
		}
		in.F = (f32)in.c;
		in.S = in.x2 * 0.0125f;
		in.K = true;
		break;
	}
	return in;
}

// [SECTION] the steering frame

f32 eyespyUpdateVertical(void);

// Works on the current player's drone. A parked drone skips the steering block only: it still
// drifts out its speed, bobs, follows the ground and can be picked up.
void eyespyProcessInput(s32 allowbuttons)
{
	player *p = s_cur();
	eyespy *e = p ? p->eyespy : nullptr;
	if (!e || !e->prop || !e->prop->chr) {
		return;
	}
	prop *dp = e->prop;
	chrdata *chr = dp->chr;
	// Pushes and turns scale with the fractional t, while the timers count in the whole 60ths of
	// n.
	const f32 t = g_Vars.lvupdate60freal;
	const s32 n = g_Vars.lvupdate60;
	const f32 startverta = e->verta;
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
	const s32 mode = optionsGetControlMode(mpindex);
	const bool fwdpitch = g_Vars.currentplayerstats && optionsGetForwardPitch(mpindex);
	const DroneInput in = s_readInput(allowbuttons, mode);

	// 1. The damping of a frame: 0.96 per started 60th, at least once.
	g_EyespyPickup = 0;
	s32 k = (s32)ceilf(t);
	if (k < 1) {
		k = 1;
	}
	// A frame of one 60th keeps 0.96 of the speed, one of 2.3 counts as three and keeps about
	// 0.885.
	f32 D = 1;
	for (s32 i = 0; i < k; i++) {
		D *= 0.96f;
	}

	// 2, 3.
	if (e->startuptimer60 > 49) {
		e->startuptimer60 = 50;
	} else {
		e->startuptimer60 = (s8)(e->startuptimer60 + n);
	}
	chr->prevpos = dp->pos;

	// 4. The weapon is gone: back into the inventory.
	if (!invHasSingleWeaponIncAllGuns(WEAPON_DRONE)) {
		// There is no return here: clearing active sends the rest of the frame down the parked
		// path, so the move and the timers still run.
		e->deployed = 0;
		e->held = 1;
		e->active = 0;
		chr->chrflags |= 0x400;
		chrClearReferences((s32)(dp - g_Vars.props));
	}

	f32 ay = 0;
	const s32 pnum = g_Vars.currentplayernum;
	const bool control = pnum >= 0 && pnum < 4 && g_PlayersWithControl[pnum];
	if (e->active && control) {
		// 5a.
		p->joybutinhibit = 0xffffffff;
		// A copy, since the mouse may add to the climb below.
		f32 A = in.A;

		// 5b. Only player 0 has the mouse.
		if (pnum == 0) {
			f32 mx = 0, my = 0;
			inputMouseGetScaledDelta(&mx, &my);
			if (mx != 0 || my != 0) {
				if (!fwdpitch) {
					my = -my;
				}
				// Not scaled by t, because a mouse delta already covers the whole frame. With the
				// modifier held, vertical mouse motion climbs, whereas the stick pitches.
				e->theta += 1.5f * mx;
				if (in.modifier) {
					A -= my;
				} else {
					e->verta -= 1.5f * my;
				}
			}
		}

		// 5c.
		e->theta = s_wrap360(e->theta + in.T * 0.0625f * t);
		// Refreshed before the pushes below, which need this frame's heading. A full stick has
		// just turned it 70 × 0.0625 = 4.375 degrees per 60th.
		e->costheta = cosf(e->theta * DEG2RAD);
		e->sintheta = sinf(e->theta * DEG2RAD);

		// 5d.
		const f32 P = fwdpitch ? -in.P : in.P;
		e->verta -= P * 0.0625f * t;

		// 5e. Pitch stops at 75 up or down; stored in [0, 360).
		if (e->verta != startverta) {
			// Brings the stored angle to a signed one so that both limits can be compared: 280
			// becomes -80, is held at -75 and is stored again as 285.
			while (e->verta > 90) {
				e->verta -= 360;
			}
			if (e->verta < -75) {
				e->verta = -75;
			} else if (e->verta > 75) {
				e->verta = 75;
			}
			e->verta = s_wrap360(e->verta);
			e->cosverta = cosf(e->verta * DEG2RAD);
			e->sinverta = sinf(e->verta * DEG2RAD);
		}

		// 5f. Forward flight levels the view out in the console styles.
		f32 fx = 0, fz = 0;
		if (in.K) {
			if (e->verta > 0 && in.F != 0) {
				if (mode >= 0 && mode <= 7) {
					if (e->verta < 180) {
						// d shrinks to 4% at each step, so the first 60th does nearly all the
						// levelling: from 10 degrees, one 60th gives 9.6 and a second 9.584. The
						// result nears level without crossing it.
						f32 d = e->verta;
						for (s32 i = 0; i < n; i++) {
							d *= 0.04f;
							e->verta -= d;
						}
					} else {
						f32 d = 360 - e->verta;
						for (s32 i = 0; i < n; i++) {
							d *= 0.04f;
							e->verta += d;
						}
					}
				}
				e->cosverta = cosf(e->verta * DEG2RAD);
				e->sinverta = sinf(e->verta * DEG2RAD);
			}
			fx = in.F * e->sintheta * 0.15f * t;
			fz = -in.F * e->costheta * 0.15f * t;
		}

		// 5g.
		f32 sx = 0, sz = 0;
		if (in.S != 0) {
			// The side push lies at right angles to the heading: forward is (sin, -cos), sideways
			// (cos, sin). A side button adds 5 × 0.15 = 0.75 per 60th.
			sx = 5 * in.S * e->costheta * 0.15f * t;
			sz = 5 * in.S * e->sintheta * 0.15f * t;
		}

		// 5h.
		if (A != 0) {
			ay = A * 3 * 0.15f * t;
			// The bob later resumes in the direction of the last climb, once the vertical speed
			// has faded below 0.1.
			e->bobdir = A < 0 ? -1 : 1;
			e->bobtimer = 0;
			e->bobactive = 0;
		}

		// 5i. Speed caps.
		e->velf[0] += fx;
		e->velf[1] += fz;
		e->vels[0] += sx;
		e->vels[1] += sz;
		// Velocities are distances for the whole frame, so the caps grow with t. Forward and side
		// speeds are capped apart, and scaling both components keeps the direction; flying
		// diagonally can reach about 17.8 per 60th, from 9.5 and 15.
		const f32 lf = sqrtf(e->velf[0] * e->velf[0] + e->velf[1] * e->velf[1]);
		if (lf > 9.5f * t) {
			e->velf[0] *= 9.5f * t / lf;
			e->velf[1] *= 9.5f * t / lf;
		}
		const f32 ls = sqrtf(e->vels[0] * e->vels[0] + e->vels[1] * e->vels[1]);
		if (ls > 15 * t) {
			e->vels[0] *= 15 * t / ls;
			e->vels[1] *= 15 * t / ls;
		}

		// 5j.
		e->vel.y += ay;
		if (e->vel.y < -5 * t) {
			e->vel.y = -5 * t;
		} else if (e->vel.y > 5 * t) {
			e->vel.y = 5 * t;
		}
	} else {
		// 6.
		e->bobactive = 1;
	}

	// 7. The idle bob.
	if (ay == 0 && (e->bobactive || fabsf(e->vel.y) < 0.1f)) {
		e->bobactive = 1;
		e->bobtimer = (u8)(e->bobtimer + n);
		e->vel.y += e->bobdir * (t <= 1.1f ? 0.0055f : 0.0125f) * t;
		// Turns the bob round after about two seconds and keeps the byte-sized timer small.
		if (e->bobtimer > 120) {
			e->bobtimer = 0;
			e->bobdir = -e->bobdir;
		}
	}

	// 8.
	e->vel.y *= D;
	for (s32 i = 0; i < 2; i++) {
		// Damping follows the caps, so a steady full push at one 60th per frame moves 9.5 × 0.96 =
		// 9.12, not 9.5.
		e->vels[i] *= D;
		e->velf[i] *= D;
	}
	e->vel.x = e->velf[0] + e->vels[0];
	e->vel.z = e->velf[1] + e->vels[1];
	e->look = {{{e->sintheta * e->cosverta, e->sinverta, -e->costheta * e->cosverta}}};
	e->up = {{{-e->sinverta * e->sintheta, e->cosverta, e->costheta * e->sinverta}}};

	// 9.
	g_EyespyPrevHit = g_EyespyHit;
	// Must be cleared before the move, which writes the new code; the old one was saved just
	// above.
	g_EyespyHit = 0;
	eyespyUpdateVertical();

	// 10. A new kind of bump sounds, at most once per 10 60ths.
	if (e->active && g_EyespyHit != 0 && g_EyespyHit != g_EyespyPrevHit && chr->soundtimer > 10) {
		chr->soundtimer = 0;
		if (g_EyespyHit == 4) {
			sndStart(var80095200, (s16)SFX_PICKUP_LASER, nullptr, -1, -1, -1.0f, -1, -1);
		} else {
			snd00010718(nullptr, 0, 16000, 64, SFX_EYESPYHIT, 1.0f, 1, -1, 1);
		}
	}

	// 11.
	if (e->speed > 1600) {
		e->speed = 1600;
	}
	// speed is a squared distance, so the cap of 1600 stands for 40 units in a frame. Moving 20
	// units gives 400 and a volume of 100.
	psSetVolume(dp, (s32)(e->speed / 1600 * 400));

	// 12.
	f32 look = 180 - e->theta;
	if (look < 0) {
		look += 360;
	}
	chrSetLookAngle(chr, look / 360 * FULLTURN);

	// 13. Buttons and pickup wait 50 60ths.
	if (e->startuptimer60 <= 49) {
		// Leaves the pickup and the mines out too. A bump into the owner in this time has no
		// effect, since the pickup mark is cleared at the start of the next frame.
		return;
	}

	// 14. One picture each time the shutter has run out.
	if (e->camerashuttertime > 0) {
		e->camerabuttonheld = 0;
	} else if (in.camera && e->active) {
		if (e->camerabuttonheld == 0) {
			e->camerabuttonheld = 1;
			e->camerashuttertime = 24;
		}
	} else {
		e->camerabuttonheld = 0;
	}

	// 15.
	if (e->active && in.exitbtn) {
		e->active = 0;
		p->devicesactive &= ~DEVICE_EYESPY;
	}

	// 16.
	if (e->active && in.door) {
		// opendoor stays up for a single frame per press; releasing the button or parking the
		// drone rearms it.
		if (!e->buttonheld) {
			e->buttonheld = 1;
			e->opendoor = 1;
		} else {
			e->opendoor = 0;
		}
	} else {
		e->opendoor = 0;
		e->buttonheld = 0;
	}

	// 17.
	e->hit = g_EyespyHit;

	// 18.
	if (e->active) {
		// Drops a mark left by bumping into the owner, so an actively steered drone is not picked
		// up.
		g_EyespyPickup = 0;
	} else if (g_EyespyPickup == 0) {
		const f32 dx = dp->pos.x - p->prop->pos.x;
		const f32 dz = dp->pos.z - p->prop->pos.z;
		// Within 100 units horizontally (10000 is 100 squared) and with a clear line; height
		// counts only through the line test. The && yields 0 or 1, which the test for 1 below
		// relies on.
		g_EyespyPickup = dx * dx + dz * dz <= 10000
				&& cdTestLos05(&p->prop->pos, p->prop->rooms, &dp->pos, dp->rooms, 0x22, 0x1c);
	}

	// 19.
	if (g_EyespyPickup == 1) {
		e->deployed = 0;
		e->held = 1;
		e->active = 0;
		chr->chrflags |= 0x410;
		weaponPlayPickupSound(WEAPON_DRONE);
		currentPlayerQueuePickupWeaponHudmsg(WEAPON_DRONE, 0);
		psStopSound(dp, 1, 0xffff);
		chrClearReferences((s32)(dp - g_Vars.props));
	}

	// 20.
	coord pos = dp->pos;
	coordTriggerProxies(&pos, 1);
}

// [SECTION] movement

f32 eyespyFindGround(RoomNum *floorroom)
{
	eyespy *e = s_cur()->eyespy;
	prop *dp = e->prop;
	// Starts the ground probe above the drone by the headroom left, at most 50: height 80 under a
	// maximum of 160 gives 50, height 140 gives 20. Floors a little higher than the drone can thus
	// still be found.
	f32 k = g_EyespyMaxHeight - e->height;
	if (k < 0) {
		k = 0;
	} else if (k > 50) {
		k = 50;
	}
	const coord from = {{{dp->pos.x, dp->pos.y + k, dp->pos.z}}};
	RoomNum room = -1;
	f32 ground = cdFindGroundInfoAtCyl(&from, RADIUS, dp->rooms, nullptr, nullptr, nullptr, &room, nullptr, nullptr);
	if (floorroom) {
		*floorroom = room;
	}
	// Written as a negation so that a NaN also becomes -30000, the lowest ground the callers see.
	if (!(ground >= -30000)) {
		ground = -30000;
	}
	return ground;
}

// Moves the prop by dy, up or down, if there is room. On 1 the caller must change manground or
// height by the same amount, or the prop's y no longer equals their sum.
s32 eyespyTryMoveUpwards(f32 dy)
{
	eyespy *e = s_cur()->eyespy;
	prop *dp = e->prop;
	chrdata *chr = dp->chr;
	coord pos = dp->pos;
	pos.y += dy;
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	func0f065e74(&dp->pos, dp->rooms, &pos, rooms);
	chr0f021fa8(chr, &pos, rooms);

	// The drone's own perimeter must be off during the test, or it could block itself; it goes
	// back on whatever the result.
	propSetPerimEnabled(dp, 0);
	const s32 result = cdTestVolume(&pos, RADIUS, rooms, s_types(), 1, TOP, s_bottom(e, chr) - dp->pos.y - 0.1f);
	propSetPerimEnabled(dp, 1);

	if (result == 1) {
		dp->pos.y = pos.y;
		propDeregisterRooms(dp);
		roomsCopy(rooms, dp->rooms);
	}
	return result;
}

// All or nothing: on 1 the prop stands at the full destination, otherwise position and rooms are
// unchanged. Collision details of the failed test remain for the callers to read.
s32 eyespyCalculateNewPosition(coord *vel)
{
	player *p = s_cur();
	eyespy *e = p->eyespy;
	prop *dp = e->prop;
	chrdata *chr = dp->chr;

	// 1, 2.
	RoomNum floorroom = -1;
	// Called for the floor's room, which narrows the destination rooms below; the height it
	// returns is not needed.
	eyespyFindGround(&floorroom);
	if (vel->x == 0 && vel->y == 0 && vel->z == 0) {
		return 1;
	}

	// 3.
	propSetPerimEnabled(dp, 0);
	const coord dst = {{{dp->pos.x + vel->x, dp->pos.y + vel->y, dp->pos.z + vel->z}}};
	const f32 top = TOP;
	const f32 bottom = s_bottom(e, chr) - dp->pos.y;
	const u32 types = s_types();
	RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	RoomNum morerooms[21];
	morerooms[0] = -1;
	func0f065dfc(&dp->pos, dp->rooms, &dst, dstrooms, morerooms, 20);
	// When the room of the floor below is among the destination rooms, the list is reduced to that
	// one room.
	for (s32 i = 0; i < 8 && dstrooms[i] != -1; i++) {
		if (dstrooms[i] == floorroom) {
			dstrooms[0] = floorroom;
			dstrooms[1] = -1;
			break;
		}
	}
	chr0f021fa8(chr, &dst, dstrooms);

	// 4.
	s32 result;
	// A move of more than 13, half the radius, on either axis must pass two tests. A shorter one
	// takes the second test alone, but over the longer room list.
	if (vel->x > 13 || vel->x < -13 || vel->z > 13 || vel->z < -13) {
		result = cdExamCylMove06(&dp->pos, dp->rooms, &dst, dstrooms, RADIUS, types, 1, top, bottom);
		if (result == 1) {
			result = cdExamCylMove02(&dp->pos, &dst, RADIUS, dstrooms, types, 1, top, bottom);
		}
	} else {
		result = cdExamCylMove02(&dp->pos, &dst, RADIUS, morerooms, types, 1, top, bottom);
	}

	// 5. Blocked by its own player: he picks it up.
	if (result != 1) {
		prop *obstacle = cdGetObstacleProp();
		// Only the drone's own player counts; another player is just an obstacle.
		if (obstacle && obstacle->type == PROPTYPE_PLAYER && obstacle == p->prop) {
			g_EyespyPickup = 1;
		}
	}

	// 6.
	propSetPerimEnabled(dp, 1);
	if (result == 1) {
		dp->pos = dst;
		propDeregisterRooms(dp);
		roomsCopy(dstrooms, dp->rooms);
	}
	return result;
}

s32 eyespyCalculateNewPositionWithPush(coord *vel)
{
	const s32 result = eyespyCalculateNewPosition(vel);
	if (result == 1) {
		return result;
	}
	// Stays 1 when no prop is reported, as with a wall. A later slide that succeeds does not reset
	// it, so a drone gliding along a wall still counts as touching it.
	g_EyespyHit = 1;
	prop *obstacle = cdGetObstacleProp();
	if (obstacle && g_Vars.lvupdate240 > 0) {
		if (obstacle->type == PROPTYPE_DOOR) {
			const doorobj *door = (const doorobj *)obstacle->obj;
			g_EyespyHit = (door && (door->doorflags & 0x0400)) ? 4 : 3;
		} else if (obstacle->type == PROPTYPE_OBJ) {
			g_EyespyHit = 5;
		} else if (obstacle->type == PROPTYPE_CHR || obstacle->type == PROPTYPE_PLAYER) {
			g_EyespyHit = 2;
		}
	}
	return result;
}

// [SECTION] collision moves and sliding

s32 eyespy0f0cfdd0(coord *vel, coord *e1, coord *e2)
{
	const s32 result = eyespyCalculateNewPositionWithPush(vel);
	if (result != 1) {
		// The edge is written only for a blocked move; after a 1 the caller must not read e1 and
		// e2.
		cdGetEdge(e1, e2, __LINE__, __FILE__);
	}
	return result;
}

// Tries the part of the move that the last collision left open. Returns 1 if it was made, 0 if a
// different edge stopped it (given in f1 and f2), and -1 if there was no fraction, another
// failure, or the same edge again.
s32 eyespy0f0cf890(coord *vel, coord *e1, coord *e2, coord *f1, coord *f2)
{
	if (!cd00024ea4()) {
		return -1;
	}
	// Takes a quarter of the reported value: 0.8 moves a fifth of vel.
	const f32 frac = cd00024e98() * 0.25f;
	coord part = {{{vel->x * frac, vel->y * frac, vel->z * frac}}};
	const s32 result = eyespyCalculateNewPositionWithPush(&part);
	if (result == 1) {
		return 1;
	}
	if (result != 0) {
		return -1;
	}
	cdGetEdge(f1, f2, __LINE__, __FILE__);
	if (f1->x == e1->x && f1->y == e1->y && f1->z == e1->z && f2->x == e2->x && f2->y == e2->y && f2->z == e2->z) {
		return -1;
	}
	return 0;
}

s32 eyespy0f0cf9f8(coord *vel, coord *e1, coord *e2)
{
	coord move;
	// Keeps the part of the move that runs along the edge: (10, 0, 0) against an edge at 45
	// degrees becomes about (5, 0, 5). The -1 for an edge without direction counts as a failed
	// slide, as the callers test for <= 0.
	if (!edgeSlideAlong(vel, e1, e2, &move)) {
		return -1;
	}
	return eyespyCalculateNewPositionWithPush(&move);
}

s32 eyespy0f0cfafc(coord *vel, coord *e1, coord *e2)
{
	const prop *dp = s_cur()->eyespy->prop;
	const f32 destx = dp->pos.x + vel->x;
	const f32 destz = dp->pos.z + vel->z;
	auto near = [&](const coord *c) {
		const f32 dx = c->x - destx, dz = c->z - destz;
		// The corner must lie within the drone's radius of the intended destination; one farther
		// off is not what stopped it.
		return dx * dx + dz * dz <= RADIUS * RADIUS;
	};
	const coord *corner = edgeSlideCorner(dp->pos, e1, e2, near);
	coord move;
	if (!corner || !edgeSlideRound(dp->pos, corner, vel, &move)) {
		return 0;
	}
	return eyespyCalculateNewPositionWithPush(&move) == 1 ? 1 : 0;
}

// Order matters: the horizontal move comes first, so the ground is looked up at the new place, and
// the height band is applied last, over the updated manground. Returns the squared distance moved.
f32 eyespyUpdateVertical(void)
{
	eyespy *e = s_cur()->eyespy;
	prop *dp = e->prop;
	chrdata *chr = dp->chr;
	const coord P0 = dp->pos;

	// 1. The horizontal move, sliding as walking does.
	coord vel = {{{e->vel.x, 0, e->vel.z}}};
	coord e1a, e1b, e2a, e2b, e3a, e3b;
	if (eyespy0f0cfdd0(&vel, &e1a, &e1b) == 0) {
		const s32 first = eyespy0f0cf890(&vel, &e1a, &e1b, &e2a, &e2b);
		if (first != 0) {
			// Here the partial move was made or led nowhere new, so there is one edge to deal
			// with: slide along it, and failing that round its end.
			if (eyespy0f0cf9f8(&vel, &e1a, &e1b) <= 0) {
				eyespy0f0cfafc(&vel, &e1a, &e1b);
			}
		} else {
			// A second edge stopped the partial move, so what can be moved before it is tried
			// first and its result ignored. The slides then go along the second edge, along the
			// first, round the second and round the first, stopping at the first success.
			eyespy0f0cf890(&vel, &e2a, &e2b, &e3a, &e3b);
			if (eyespy0f0cf9f8(&vel, &e2a, &e2b) <= 0 && eyespy0f0cf9f8(&vel, &e1a, &e1b) <= 0
					&& eyespy0f0cfafc(&vel, &e2a, &e2b) <= 0) {
				eyespy0f0cfafc(&vel, &e1a, &e1b);
			}
		}
	}

	// 2. Ground following, faster each frame up to the limit.
	const f32 G = eyespyFindGround(nullptr);
	f32 y = chr->manground;
	if (G != chr->manground) {
		const f32 a = g_EyespyFallAccel * 0.01f;
		const f32 m = g_EyespyMaxFallSpeed * 0.01f;
		// From rest the steps grow 1, 2, 3 and so on: for ground 5 lower, manground goes to -1, -3
		// and then, as -6 would overshoot, to -5 exactly, where the speed is reset.
		e->gravity = e->gravity < m ? e->gravity + a : m;
		if (G < chr->manground) {
			y = chr->manground - e->gravity;
			if (y < G) {
				e->gravity = 0;
				y = G;
			}
		} else {
			y = chr->manground + e->gravity;
			if (y > G) {
				e->gravity = 0;
				y = G;
			}
		}
	}
	// Overrides the gradual rise when the ground comes too close: with the ground at 50, manground
	// 0, height 100 and a minimum of 80, y becomes 30 at once, so the drone hovers at 130.
	if (G + g_EyespyMinHeight > chr->manground + e->height) {
		y = G + g_EyespyMinHeight - e->height;
	}

	// 3, 4.
	if (eyespyTryMoveUpwards(y - chr->manground) == 1) {
		chr->manground = y;
	} else {
		// The blocked step leaves manground where it was, and the next one starts slowly again.
		e->gravity = 0;
	}
	e->oldground = G;
	chr->ground = chr->manground;
	chr->sumground = chr->manground * 9.999998f;

	// 5. The height band, rebounding at a quarter of the speed.
	u8 ownhit = 0;
	if (e->vel.y != 0) {
		f32 h = e->height + e->vel.y;
		bool rebound = false;
		if (h < g_EyespyMinHeight) {
			h = g_EyespyMinHeight;
			rebound = true;
		} else if (h > g_EyespyMaxHeight) {
			h = g_EyespyMaxHeight;
			rebound = true;
		}
		// Passes the clamped difference, not the velocity: from height 158 at speed 5 the band
		// stops at 160, the prop rises 2 and the speed becomes -1.25.
		if (eyespyTryMoveUpwards(h - e->height) == 1) {
			e->height = h;
			if (rebound) {
				e->vel.y = -e->vel.y * 0.25f;
			}
		} else {
			e->vel.y = -e->vel.y * 0.25f;
			ownhit = 1;
		}
	}

	// 6 to 8.
	if (g_EyespyHit == 0) {
		// A code from the horizontal move is more specific and is kept; a blocked climb or descent
		// counts only when there was none.
		g_EyespyHit = ownhit;
	}
	chr0f0220ac(chr);
	const f32 dx = dp->pos.x - P0.x, dy = dp->pos.y - P0.y, dz = dp->pos.z - P0.z;
	e->speed = dx * dx + dy * dy + dz * dz;
	return e->speed;
}

} // extern "C"
