/*
 * This folder holds the player: player state and manager, movement and control modes, camera, spawns and per-player options.
 *
 * The input stage of the movement frame, once per frame and local player.
 *
 * The first half turns the action map (as the player's controller number),
 * the mouse and the per-player options into two console-style pad button
 * masks for the frame (held and this-frame) and one `movedata` record, and
 * runs the input state machines that live in the player record: aim mode,
 * the crouch and jump keys, the use key's tap and hold, weapon cycling and
 * the active menu, the gun-function button and the pause key. The second
 * half activates, zooms, hands the record to the move mode, turns and pitches
 * the view (with automatic pitch centring toward the ground ahead) and places
 * the crosshair.
 *
 * Counters of the player record and their encodings:
 *   invdowntime  >= 0 sixtieths the weapon button is held; -1 used up (wait
 *                for release); -2 ignore until released; below -2 a countdown.
 *   usedowntime  >= 0 sixtieths the gun-function button is held; -1 and -2
 *                results of a toggle; -3 toggled by the fire chord.
 *   aimtaptime   sixtieths of aiming since the aim press; -1 after a crouch
 *                step while aiming.
 *   joybutinhibit buttons ignored until released (set by the cutscene mode).
 *
 * The per-sample loops run once per controller sample read since the last
 * frame and test the same frame masks each time; a console mode with no
 * sample keeps its aim state, steps and counters, mode 8 assumes one.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] helpers
 *   [SECTION] buttons
 *   [SECTION] one-controller path
 *   [SECTION] two-controller path
 *   [SECTION] second half
 *   [SECTION] entry
 *   [SECTION] speed controls
 *   [SECTION] look-ahead
 *   [SECTION] auto-aim
 *   [SECTION] weapon selection
 *   [SECTION] gun-function key and quick detonation
 */
#include "game/bmove_input.h"
#include "bmove_input_local.h"

#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "gamesettings.h"
#include "input.h"
#include "launchsvc.h"
#include "qvmain.h"
#include "smoke.h"
#include "system.h"
#include "weapon_graph_registry.h"
#include "game/camera.h"
#include "game/chraction.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/options.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "lib/collision.h"
#include "lib/joy.h"
#include "lib/mtx.h"
#include "lib/portal.h"
#include "lib/trig.h"
#include "lib/vars.h"
#include "lib/vi.h"

extern "C" s32 g_NetMode;

// [SECTION] state

extern "C" {
// One entry per controller slot: 0 means no jump is pending, 1 means a jump was pressed and the
// crouch boost is still available, 2 means the boost was spent. Landing puts it back to 0.
s32 g_VarekCrouchJumpActive[8];
}

// Holds the stage sixtieth of the last use-key tap that was passed on as a reload. Zero means
// there is none, so the next tap counts as a first one.
static u32 s_VarekLastUseTapReleaseFrame[8];
// Last frame's ground contact per slot, kept so that landing can be seen as the change from 0 to
// 1.
static s32 s_VarekPrevOnGround[8];
/* Set by the mouse step of the first half: the crosshair follows the mouse. */
static s32 s_MouseSwivel;
/* The next stage sixtieth at which the smoke note is due, per player. */
static s32 s_SmokeNextFrame60[MAX_PLAYERS];
static s32 s_SmokeLastFrame60[MAX_PLAYERS];
// Optional replacement source for the mouse delta. While it is null, bmoveProcessInput reads
// inputMouseGetScaledDelta instead.
static BmoveMouseDeltaFn s_MouseDeltaFn;

void bmoveInputSetMouseDeltaFn(BmoveMouseDeltaFn fn)
{
	s_MouseDeltaFn = fn;
}

// Clears the per-slot and per-player history kept in statics. The installed mouse source is left
// in place, so a caller that set one need not set it again after a reset.
void bmoveInputResetState(void)
{
	memset(g_VarekCrouchJumpActive, 0, sizeof(g_VarekCrouchJumpActive));
	memset(s_VarekLastUseTapReleaseFrame, 0, sizeof(s_VarekLastUseTapReleaseFrame));
	memset(s_VarekPrevOnGround, 0, sizeof(s_VarekPrevOnGround));
	memset(s_SmokeNextFrame60, 0, sizeof(s_SmokeNextFrame60));
	memset(s_SmokeLastFrame60, 0, sizeof(s_SmokeLastFrame60));
	s_MouseSwivel = 0;
	bmoveTestFireReset();
}

// [SECTION] helpers

static s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

static extplayerconfig *s_extcfg(void)
{
	// The mask keeps the index within 0 to 3, so an mpindex of 5 would use record 1.
	return &g_PlayerExtCfg[s_mpindex() & 3];
}

/* The action map knows four players; other controller numbers read nothing. */
static s32 s_held(s32 pad, s32 action)
{
	return actionHeld(pad, action);
}

static s32 s_pressed(s32 pad, s32 action)
{
	return actionPressed(pad, action);
}

// Subtracts the dead zone instead of just cutting it out, so the output grows from zero without a
// jump: 5 gives 0, 6 gives 1 and -20 gives -15.
static s32 s_deadzone(s32 value)
{
	if (value < -5) {
		return value + 5;
	}
	if (value > 5) {
		return value - 5;
	}
	return 0;
}

// Turns an axis value into a signed stick byte. The self-comparison catches NaN, which must not
// reach the integer conversion, and the clamp comes before the cast for the same reason. The cast
// truncates: 0.5 at scale 127 is 63.5 and becomes 63.
static s8 s_axisByte(f32 value, f32 scale)
{
	if (!(value == value)) {
		return 0;
	}
	f32 v = value * scale;
	v = v < -128.0f ? -128.0f : v > 127.0f ? 127.0f : v;
	return (s8)(s32)v;
}

static f32 s_minf(f32 a, f32 b)
{
	return a < b ? a : b;
}

/* Analog value / 70 clamped to -1..1, squared keeping its sign. */
static f32 s_curve70(s32 value)
{
	// Full effect is reached at 70, well before the end of the byte range. Squaring gives finer
	// control near the centre: 35 gives 0.25, not 0.5, and -35 gives -0.25.
	f32 t = value / 70.0f;
	t = t < -1.0f ? -1.0f : t > 1.0f ? 1.0f : t;
	return t < 0.0f ? -(t * t) : t * t;
}

// The conversion drops the fraction, so callers that want rounding add a half before calling. The
// range is symmetric, so negating a result cannot overflow a signed byte.
static s32 s_clamp127(f32 v)
{
	s32 i = (s32)v;
	return i < -127 ? -127 : i > 127 ? 127 : i;
}

// An up step first cancels a pending down step. Both counters start at zero each frame and change
// through this pair of helpers, so at most one of them is above zero when the move mode reads the
// record.
static void s_stepUp(movedata *data)
{
	if (data->crouchdown > 0) {
		data->crouchdown--;
	} else {
		data->crouchup++;
	}
}

static void s_stepDown(movedata *data)
{
	if (data->crouchup > 0) {
		data->crouchup--;
	} else {
		data->crouchdown++;
	}
}

/* Every 60 stage sixtieths while a smoke script runs: where the player stands
 * and faces, so a scripted run can measure walking and turning. */
static void s_smokeNote(void)
{
	if (!smokeHarnessIsActive()) {
		return;
	}
	s32 pn = g_Vars.currentplayernum;
	player *p = g_Vars.currentplayer;
	if (pn < 0 || pn >= MAX_PLAYERS || !p || !p->prop) {
		return;
	}
	s32 f60 = g_Vars.lvframe60;
	// The stage clock running backwards is the sign of a restart. Without this test the old due
	// time could silence the notes until the new stage had caught up with it.
	if (f60 < s_SmokeLastFrame60[pn]) {
		s_SmokeNextFrame60[pn] = 0; // a new stage
	}
	s_SmokeLastFrame60[pn] = f60;
	if (f60 < s_SmokeNextFrame60[pn]) {
		return;
	}
	// Rounds up to the next whole multiple of 60, so a late note does not shift the later ones: a
	// note written at 125 makes the next one due at 180.
	s_SmokeNextFrame60[pn] = (f60 / 60 + 1) * 60;
	sysLogPrintf(LOG_NOTE, "BMOVE: smoke player=%d frame60=%d pos=(%.1f,%.1f,%.1f) theta=%.1f", pn, f60,
		(f64)p->prop->pos.x, (f64)p->prop->pos.y, (f64)p->prop->pos.z, (f64)p->vv_theta);
}

// [SECTION] buttons

/* The frame's input, shared by both halves. */
typedef struct inputframe {
	// Permissions from the caller. A refused stick axis reads as zero, refused buttons leave both
	// masks empty, and ignorec2 leaves the second controller's inputs at zero.
	s32 allowc1x, allowc1y, allowc1buttons, ignorec2;
	s32 contpad;
	s32 controlmode;
	s32 weaponnum;      /* right hand, for the whole frame */
	s32 aimflag;        /* its sight zooms */
	// Turns a whole frame's mouse delta into a rate per sixtieth, because the view step later
	// multiplies the speed by the frame's length.
	f32 mousescale;
	s32 mouselook;
	s8 stickx, sticky, aimx, aimy;
	// Button masks for this frame. Queries go through s_h and s_tf, which also apply `allowed`, so
	// code that reads the first two directly has to mask them itself.
	u32 held, thisframe, allowed;
	// Number of controller samples since the last frame. It drives the per-sample loops and is at
	// least 1 in mode 8.
	s32 samples;
	movedata data;
} inputframe;

/* The player whose crouch position the controller number names. */
static player *s_crouchPlayer(s32 contpad)
{
	// An out-of-range controller number or an empty player slot falls back to the current player.
	player *p = contpad >= 0 && contpad < MAX_PLAYERS ? g_Vars.players[contpad] : NULL;
	return p ? p : g_Vars.currentplayer;
}

// Builds both masks and runs the key state machines that act directly on the player. The order
// matters: the squat and jump bits are taken before the crouch key changes the position, and the
// landing test comes after the jump press. It runs only when buttons are allowed, so crouch, jump
// and use-key state stand still otherwise.
static void s_buildButtons(inputframe *f)
{
	player *p = g_Vars.currentplayer;
	s32 pad = f->contpad;
	player *cp = s_crouchPlayer(pad);
	u32 held = 0;
	u32 tf = 0;

	if (pad == 0 && g_Vars.lvframenum % 60 == 29) {
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: fire-input pi=0 fire_held=%d fire_pressed=%d use_held=%d wnext_held=%d allowc1=%d frame=%d",
			s_held(0, ACTION_FIRE_PRIMARY), s_pressed(0, ACTION_FIRE_PRIMARY), s_held(0, ACTION_USE),
			s_held(0, ACTION_WEAPON_NEXT), f->allowc1buttons, g_Vars.lvframenum);
	}

	static const struct {
		u32 bit;
		s32 action;
	} s_Plain[] = {
		{PADBTN_B, ACTION_CANCEL_USE}, {PADBTN_START, ACTION_PAUSE}, {PADBTN_DUP, ACTION_DPAD_UP},
		{PADBTN_DDOWN, ACTION_DPAD_DOWN}, {PADBTN_DLEFT, ACTION_DPAD_LEFT}, {PADBTN_DRIGHT, ACTION_DPAD_RIGHT},
		{PADBTN_RELOAD, ACTION_RELOAD}, {PADBTN_L, ACTION_FIRE_MODE}, {PADBTN_R, ACTION_FIRE_SECONDARY},
		{PADBTN_CUP, ACTION_CBUTTON_UP}, {PADBTN_CDOWN, ACTION_CBUTTON_DOWN}, {PADBTN_CLEFT, ACTION_CBUTTON_LEFT},
		{PADBTN_CRIGHT, ACTION_CBUTTON_RIGHT}, {PADBTN_Z, ACTION_FIRE_PRIMARY},
	};
	// The A bit is absent from this table on purpose: it comes only from a completed hold of the
	// use key further down.
	for (const auto &e : s_Plain) {
		if (s_held(pad, e.action)) {
			held |= e.bit;
		}
		if (s_pressed(pad, e.action)) {
			tf |= e.bit;
		}
	}
	// The reload bit of the this-frame mask is the reload press (step 7 below).
	tf &= ~(u32)PADBTN_RELOAD;

	// A scripted shot sets both bits, as a real press would, so the trigger and the fire chords
	// see it in the same way.
	if (pad == 0 && bmoveTestFireDueThisFrame()) {
		held |= PADBTN_Z;
		tf |= PADBTN_Z;
	}
	// A weapon-next hold of 250 ms becomes one d-pad-down press, which opens the active menu in
	// mode 8. Consuming the hold keeps it from repeating on later frames. A shorter tap is read
	// separately in s_oneController and selects the next weapon.
	if (actionHeldForMs(pad, ACTION_WEAPON_NEXT, 250) && !actionHoldConsumed(pad, ACTION_WEAPON_NEXT)) {
		held |= PADBTN_DDOWN;
		tf |= PADBTN_DDOWN;
		actionConsumeHold(pad, ACTION_WEAPON_NEXT);
	}
	// Squat and jump read the crouch position from before the crouch key acts.
	if (s_held(pad, ACTION_JUMP) || (cp && cp->crouchpos == 1)) {
		held |= PADBTN_JUMP;
	}
	if (cp && cp->crouchpos == 0) {
		held |= PADBTN_SQUAT;
	}

	// Crouch key: a 250 ms hold squats, a shorter tap toggles half crouch.
	if (cp) {
		if (actionHeldForMs(pad, ACTION_CROUCH, 250) && !actionHoldConsumed(pad, ACTION_CROUCH)) {
			cp->crouchpos = 0;
			actionConsumeHold(pad, ACTION_CROUCH);
		} else if (actionWasTap(pad, ACTION_CROUCH, 250)) {
			// Positions are 2 standing, 1 half crouched and 0 squatting. A tap swaps 2 and 1, and
			// from a squat it rises only to 1.
			cp->crouchpos = cp->crouchpos == 2 ? 1 : cp->crouchpos == 1 ? 2 : 1;
		}
	}

	// Controller numbers outside 0 to 7 share slot 0, which keeps the index inside the arrays.
	s32 slot = pad >= 0 && pad < 8 ? pad : 0;

	// Jump, and crouching while rising adds height once per jump.
	if (s_pressed(pad, ACTION_JUMP)) {
		tf |= PADBTN_JUMP;
		if (cp) {
			cp->crouchpos = 2;
		}
		// Arms the boost and also stands the player up, so the crouch press that triggers the
		// boost has to come after the jump press.
		g_VarekCrouchJumpActive[slot] = 1;
	}
	// The boost needs upward motion, so a crouch press on the way down adds nothing. Moving to
	// state 2 stops a second press in the same jump from adding another 1.5.
	if (g_VarekCrouchJumpActive[slot] == 1 && s_pressed(pad, ACTION_CROUCH) && p->bdeltapos.y > 0.0f) {
		p->bdeltapos.y += 1.5f;
		g_VarekCrouchJumpActive[slot] = 2;
	}
	s32 onground = p->varekonground != 0.0f;
	// Acts on the landing frame only. A player who still holds crouch keeps the present position;
	// otherwise the landing stands them up again.
	if (g_VarekCrouchJumpActive[slot] > 0 && !s_VarekPrevOnGround[slot] && onground) {
		if (cp && !s_held(pad, ACTION_CROUCH)) {
			cp->crouchpos = 2;
		}
		g_VarekCrouchJumpActive[slot] = 0;
	}
	// Must stay after the landing test. Updated any earlier, the two values would be equal and no
	// landing would be seen.
	s_VarekPrevOnGround[slot] = onground;

	if (s_pressed(pad, ACTION_RELOAD)) {
		tf |= PADBTN_RELOAD;
	}

	// Use key: a hold is A, a tap is reload; a second tap within 15 sixtieths is swallowed.
	s32 threshold = propGetActionUseHoldThresholdMs();
	// The hold is consumed at once, so both A bits last a single frame however long the key stays
	// down. In mode 8 that frame starts the function-button count, and the next frame without A
	// ends it as a tap, which leads to activation.
	if (actionHeldForMs(pad, ACTION_USE, threshold) && !actionHoldConsumed(pad, ACTION_USE)) {
		actionConsumeHold(pad, ACTION_USE);
		held |= PADBTN_A;
		tf |= PADBTN_A;
	} else if (actionWasTap(pad, ACTION_USE, threshold)) {
		u32 last = s_VarekLastUseTapReleaseFrame[slot];
		// Example: a tap at 100 reloads and stores 100. A tap at 110 is only 10 later, so it is
		// dropped and the store is cleared. A tap at 112 therefore counts as a first one and
		// reloads again.
		if (last != 0 && (u32)g_Vars.lvframe60 - last <= 15) {
			s_VarekLastUseTapReleaseFrame[slot] = 0;
		} else {
			held |= PADBTN_RELOAD;
			tf |= PADBTN_RELOAD;
			s_VarekLastUseTapReleaseFrame[slot] = (u32)g_Vars.lvframe60;
		}
	}

	f->held = held;
	f->thisframe = tf;
}

static void s_applyInhibit(inputframe *f)
{
	player *p = g_Vars.currentplayer;
	if (p->joybutinhibit) {
		// `allowed` is taken from the mask as it was before this frame's releases. With bits 1 and
		// 2 inhibited and only bit 1 still held, both stay blocked this frame; the stored mask
		// shrinks to bit 1, so bit 2 works from the next frame on.
		f->allowed = ~p->joybutinhibit;
		p->joybutinhibit &= f->held;
		f->held &= ~p->joybutinhibit;
		f->thisframe &= ~p->joybutinhibit;
	} else {
		f->allowed = 0xffffffff;
	}
}

static s32 s_h(const inputframe *f, u32 mask)
{
	return (f->held & f->allowed & mask) != 0;
}

static s32 s_tf(const inputframe *f, u32 mask)
{
	return (f->thisframe & f->allowed & mask) != 0;
}

static void s_pauseKey(inputframe *f)
{
	player *p = g_Vars.currentplayer;
	if (!s_tf(f, PADBTN_START)) {
		return;
	}
	s32 pn = g_Vars.currentplayernum;
	// A living player opens the match's pause dialog or, in a solo game, pauses once the level has
	// run more than 15 frames. A dead player can only act in a match that is already paused: alone
	// they lift the pause unless its state is 2, and with others they open the dialog. A dead solo
	// player gets no response here.
	if (!p->isdead) {
		sysLogPrintf(LOG_NOTE,
			"MENU: ACTION_PAUSE detected, pausemode=%d g_PlayersWithControl[0]=%d mplayerisrunning=%d lvframenum=%d",
			p->pausemode, pn >= 0 && pn < 4 ? g_PlayersWithControl[pn] : 0, (s32)g_Vars.mplayerisrunning,
			g_Vars.lvframenum);
		if (p->pausemode == 0) {
			if (g_Vars.mplayerisrunning) {
				mpPushPauseDialog();
			} else if (g_Vars.lvframenum > 15) {
				playerPause(2);
			}
		}
	} else if (g_Vars.mplayerisrunning) {
		if (playerGetCount() == 1) {
			if (mpIsPaused() && g_MpSetup.paused != 2) {
				mpSetPaused(0);
			}
		} else if (mpIsPaused()) {
			mpPushPauseDialog();
		}
	}
}

// [SECTION] one-controller path

/* Aim, weapon and fire buttons and the direction masks of a control mode. */
typedef struct modemasks {
	u32 aim, weapon, fire;
	u32 up, down, left, right;
} modemasks;

// Modes 2 and 3 aim with Z and fire with A; the other console modes aim with L or R and fire with
// Z. Mode 8 has no weapon button, since it selects weapons by action, and its directions leave out
// the d-pad because d-pad left and down select the previous weapon and open the active menu there.
static modemasks s_modeMasks(s32 mode)
{
	modemasks m;
	if (mode == CONTROLMODE_PC) {
		m.aim = PADBTN_R;
		m.weapon = 0;
		m.fire = PADBTN_Z;
		m.up = PADBTN_CUP;
		m.down = PADBTN_CDOWN;
		m.left = PADBTN_CLEFT;
		m.right = PADBTN_CRIGHT;
	} else {
		if (mode == 2 || mode == 3) {
			m.aim = PADBTN_Z;
			m.weapon = PADBTN_L | PADBTN_R;
			m.fire = PADBTN_A;
		} else {
			m.aim = PADBTN_L | PADBTN_R;
			m.weapon = PADBTN_A;
			m.fire = PADBTN_Z;
		}
		m.up = PADBTN_CUP | PADBTN_DUP;
		m.down = PADBTN_CDOWN | PADBTN_DDOWN;
		m.left = PADBTN_CLEFT | PADBTN_DLEFT;
		m.right = PADBTN_CRIGHT | PADBTN_DRIGHT;
	}
	return m;
}

/* Weapon switching of the console modes: a tap selects the next weapon, a
 * hold of 16 sixtieths opens the active menu, fire while holding selects the
 * previous weapon. */
static void s_weaponSwitchConsole(inputframe *f, s32 weaponheld, s32 fireheld, s32 firepressed)
{
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	if (!weaponheld) {
		// Release counts as a tap only if the counter is still positive. A hold that opened the
		// menu or chose the previous weapon left -1 and so does not also switch forward, nor does
		// a release while fire is down.
		if (p->invdowntime > 0 && !fireheld) {
			d->weaponforwardoffset++;
		}
		p->invdowntime = 0;
	} else if (p->invdowntime >= -1) {
		if (firepressed) {
			d->weaponbackoffset++;
			p->invdowntime = -1;
		}
		// The count stands still while fire is held, so holding a shot together with the weapon
		// button does not drift into opening the menu.
		if (p->invdowntime >= 0 && !fireheld) {
			if (p->invdowntime > 15) {
				amOpen();
				p->invdowntime = -1;
			} else {
				p->invdowntime += g_Vars.lvupdate60;
			}
		}
	}
}

/* The weapon-switch counter's countdown below -2: true when it used the frame. */
static s32 s_invCountdown(inputframe *f)
{
	player *p = g_Vars.currentplayer;
	// Example with 2 samples per frame: -5 goes to -3, then to -1, which has passed -2 and is set
	// to 0. That last frame still returns 1, so switching resumes on the following frame. A value
	// of exactly -2 is not counted and waits for the button's release.
	if (p->invdowntime < -2) {
		p->invdowntime += f->samples;
		if (p->invdowntime >= -2) {
			p->invdowntime = 0;
		}
		return 1;
	}
	return 0;
}

/* Gun-function button, one sample. */
static void s_gunFunctionButton(inputframe *f, s32 held, s32 firepressed, s32 console)
{
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	if (!held) {
		// A release from a positive count is a tap, and the second half turns it into an
		// activation. The negative result states skip this, so a press that already toggled the
		// gun function does not also activate something.
		if (p->usedowntime > 0) {
			d->btapcount++;
		}
		p->usedowntime = 0;
		bgun0f0a8c50();
	} else if (p->usedowntime < -1) {
		// Result 2 of a toggle leaves -2, which repeats the toggle call for each sample while the
		// button stays down. The state -3 does nothing until release.
		if (console && p->usedowntime == -2) {
			bgunConsiderToggleGunFunction(-2, 0, 0, 0);
		}
	} else {
		// Fire pressed while the button is down asks for the toggle at once, without waiting for
		// the hold time. It is recorded as -3 only when the call reports success.
		if (console && firepressed && p->usedowntime >= 0) {
			if (bgunConsiderToggleGunFunction(p->usedowntime, 1, 0, 0)) {
				p->usedowntime = -3;
			}
		}
		if (p->usedowntime >= 0) {
			// The counter rises by one per sample. Past 25 a console mode asks for the toggle on
			// each sample until it gets result 1 or 2, while mode 8 just keeps counting, so there
			// even a long hold ends as a tap.
			if (p->usedowntime <= 25) {
				p->usedowntime++;
			} else if (console) {
				s32 result = bgunConsiderToggleGunFunction(p->usedowntime, 0, 0, 0);
				if (result == 1) {
					p->usedowntime = -1;
				} else if (result == 2) {
					p->usedowntime = -2;
				} else {
					p->usedowntime++;
				}
			} else {
				p->usedowntime++;
			}
		}
	}
}

/* Stick turning while aiming, from the raw stick. */
static void s_aimStickTurn(movedata *d, s32 x, s32 y)
{
	// Nothing happens up to 60, then the speed ramps to full at 70: 65 gives 0.5. Pushing up fills
	// the down speed because the second half swaps the two when pitch is not inverted.
	if (y > 60) {
		d->speedvertadown = s_minf(1.0f, (y - 60) / 10.0f);
	}
	if (y < -60) {
		d->speedvertaup = s_minf(1.0f, (-60 - y) / 10.0f);
	}
	if (x < -60) {
		d->aimturnleftspeed = s_minf(1.0f, (-60 - x) / 10.0f);
	}
	if (x > 60) {
		d->aimturnrightspeed = s_minf(1.0f, (x - 60) / 10.0f);
	}
}

/* The aim tap rule of "hold" aim control, one sample. */
static void s_aimTap(movedata *d, s32 aimcontrol, s32 sampleaiming)
{
	player *p = g_Vars.currentplayer;
	if (aimcontrol != 0) {
		return;
	}
	if (!sampleaiming) {
		// Letting go of aim after 1 to 14 samples counts as a tap and rises one crouch step. A
		// crouch step made while aiming has set the counter to -1, which blocks both the counting
		// and this extra step until aim is released.
		if (p->aimtaptime >= 1 && p->aimtaptime <= 14) {
			s_stepUp(d);
		}
		p->aimtaptime = 0;
	} else if (p->aimtaptime >= 0) {
		p->aimtaptime++;
	}
}

/* Trigger, aim and look-ahead flags: also computed while the level is paused. */
static void s_trigger(inputframe *f, s32 fireheld, s32 firepressed, s32 extrablock)
{
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	// Takes the aim state as the mode code left it, so each caller settles insightaimmode first.
	d->aiming = d->zooming = p->insightaimmode;
	if (!fireheld) {
		p->waitforzrelease = 0;
	}
	// Weapons with this flag do not pull a trigger at all: a fire press is counted as a tap of the
	// use button and goes down the activation path. For the others, waitforzrelease holds fire
	// back until the button has been let go once.
	if (!weaponHasFlag(f->weaponnum, 0x80000000u)) {
		d->triggeron = p->waitforzrelease == 0 && fireheld && p->pausemode == 0 && !extrablock;
	} else if (firepressed && p->pausemode == 0) {
		d->btapcount++;
	}
}

// Fills the movement record for modes 0 to 3 and 8. Aim is settled first because the steps, zoom,
// crouch and lean below all depend on it. The detonation chords come after weapon switching and
// the function button because they undo what those just counted.
static void s_oneController(inputframe *f)
{
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	extplayerconfig *cfg = s_extcfg();
	const s32 mode = f->controlmode;
	const s32 pc = mode == CONTROLMODE_PC;
	const modemasks m = s_modeMasks(mode);
	const s32 n = f->samples;
	const s32 nn = n > JOY_NUM_SAMPLES ? JOY_NUM_SAMPLES : n;
	u32 aimoff[JOY_NUM_SAMPLES] = {};
	s32 aiming;

	// In mode 8 the second stick turns and pitches. Strafe and walk keep the move stick's values
	// that bmoveProcessInput put in the record.
	if (pc) {
		d->analogturn = f->aimx;
		d->analogpitch = f->aimy;
		d->unk14 = 1;
	}

	// Aim mode.
	s32 aimcontrol = optionsGetAimControl(s_mpindex());
	if (aimcontrol == 0) {
		s32 last = p->insightaimmode;
		for (s32 i = 0; i < n; i++) {
			s32 on = f->allowc1buttons && s_h(f, m.aim);
			// aimoff marks the samples in which the player was not aiming. Sidesteps count by it,
			// and the crouch steps read it back inverted. The bound keeps a larger sample count
			// from writing past the array.
			if (i < nn) {
				aimoff[i] = !on;
			}
			last = on;
		}
		// With no sample the aim state stays as it was, so a console mode does not drop out of
		// aiming on a frame without a controller read.
		if (n > 0) {
			p->insightaimmode = last;
		}
		// A paused level still needs the aim flags and the release of the fire button tracked, but
		// none of the movement or weapon steps, so only the trigger part runs.
		if (lvIsPaused()) {
			s_trigger(f, s_h(f, m.fire), s_tf(f, m.fire), mode <= 3 && s_h(f, m.weapon));
			if (mode == 1 || mode == 3 || pc) {
				d->disablelookahead = 1;
			}
			return;
		}
	} else {
		for (s32 i = 0; i < n; i++) {
			if (f->allowc1buttons && s_tf(f, m.aim)) {
				p->insightaimmode = !p->insightaimmode;
			}
			if (i < nn) {
				aimoff[i] = !p->insightaimmode;
			}
		}
	}
	// This weapon works only through its sight, so aim is forced on whatever the buttons or the
	// aim option say.
	if (f->weaponnum == WEAPON_HORIZONSCANNER) {
		p->insightaimmode = 1;
	}
	aiming = p->insightaimmode != 0;
	d->canswivelgun = d->canautoaim = !aiming;
	d->canmanualaim = aiming;

	// Steps and analog use.
	s32 leftheld = s_h(f, m.left), rightheld = s_h(f, m.right);
	s32 upheld = s_h(f, m.up), downheld = s_h(f, m.down);
	// In modes 0 and 2 the stick walks and turns while the up and down buttons pitch the view,
	// hence no natural pitch. While aiming, the same buttons are left for zoom and crouch steps.
	if (mode == 0 || mode == 2) {
		if (!aiming && f->allowc1buttons) {
			d->digitalstepleft = joyCountButtonsOnSpecificSamples(aimoff, (s8)f->contpad, m.left & f->allowed);
			d->digitalstepright = joyCountButtonsOnSpecificSamples(aimoff, (s8)f->contpad, m.right & f->allowed);
		}
		if (leftheld) {
			d->unk30 = 1.0f;
		}
		if (rightheld) {
			d->unk34 = 1.0f;
		}
		d->canlookahead = d->cannaturalturn = !aiming;
		d->cannaturalpitch = 0;
		d->unk14 = 0;
		if (!aiming) {
			if (upheld) {
				d->speedvertadown = 1.0f;
			}
			if (downheld) {
				d->speedvertaup = 1.0f;
			}
		}
	} else {
		if (!aiming) {
			if (f->allowc1buttons) {
				d->digitalstepleft = joyCountButtonsOnSpecificSamples(aimoff, (s8)f->contpad, m.left & f->allowed);
				d->digitalstepright = joyCountButtonsOnSpecificSamples(aimoff, (s8)f->contpad, m.right & f->allowed);
			}
			// In the remaining modes up and down walk, and the stick turns and pitches.
			d->digitalstepforward = upheld;
			d->digitalstepback = downheld;
		} else if (pc) {
			// Mode 8 keeps the direction keys as movement while aiming, where the console modes 1
			// and 3 give them up to other uses. A held side key counts for the whole frame's
			// samples.
			if (f->allowc1buttons) {
				d->digitalstepleft = leftheld ? n : 0;
				d->digitalstepright = rightheld ? n : 0;
			}
			d->digitalstepforward = upheld;
			d->digitalstepback = downheld;
		} else {
			if (leftheld) {
				d->unk30 = 1.0f;
			}
			if (rightheld) {
				d->unk34 = 1.0f;
			}
		}
		d->canlookahead = pc ? 1 : 0;
		d->cannaturalturn = d->cannaturalpitch = !aiming;
		if (pc) {
			d->unk14 = 1;
		}
	}
	if (pc) {
		// Drops stick input while a device, a special vision mode or another tick mode has
		// control. This has to run before the auto-walk step, which fills some of the same fields
		// in tick mode 7.
		if ((p->devicesactive & 4) || p->visionmode > 1 || g_Vars.tickmode != 1) {
			d->analogturn = d->analogpitch = d->analogstrafe = d->analogwalk = 0;
			d->analoglean = 0.0f;
		}
		// In this mouse mode, or with the scanner, mouse movement turns the view even while
		// aiming, so natural turning is switched back on for each axis that moved.
		if (cfg->mouseaimmode == 1 || f->weaponnum == WEAPON_HORIZONSCANNER) {
			if (d->freelookdx != 0.0f) {
				d->cannaturalturn = 1;
			}
			if (d->freelookdy != 0.0f) {
				d->cannaturalpitch = 1;
			}
		}
	}

	// Auto-walk.
	if (g_Vars.tickmode == 7) {
		if (mode == 0 || mode == 2) {
			// Auto-walk drives the same inputs the mode would use: an analog walk for modes 0 and
			// 2, and for the others only the sign of the value as a step forward or back. Mouse,
			// lean, strafe and pitch are cleared so the player cannot steer against it.
			d->analogwalk = p->autocontrol_y;
			d->analogturn = p->autocontrol_x;
		} else {
			d->digitalstepforward = p->autocontrol_y > 0;
			d->digitalstepback = p->autocontrol_y < 0;
			d->analogturn = p->autocontrol_x;
		}
		d->analogstrafe = d->analogpitch = 0;
		d->freelookdx = d->freelookdy = 0.0f;
		d->analoglean = 0.0f;
	}

	if (aiming && !pc) {
		s_aimStickTurn(d, d->c1stickxraw, d->c1stickyraw);
	}

	// Turning at the crosshair's edge while the mouse aims.
	if (aiming && s_MouseSwivel && f->weaponnum != WEAPON_HORIZONSCANNER) {
		f32 x = p->swivelpos[0], y = p->swivelpos[1];
		// Only the outer tenth of the screen turns the view, with speed rising toward the edge: a
		// position of 0.95 gives half speed.
		if (x > 0.9f) {
			d->aimturnrightspeed = (x - 0.9f) / 0.1f;
			d->aimturnleftspeed = 0.0f;
		} else if (x < -0.9f) {
			d->aimturnleftspeed = (x + 0.9f) / -0.1f;
			d->aimturnrightspeed = 0.0f;
		}
		f32 hi = y > 0.9f ? (y - 0.9f) / 0.1f : 0.0f;
		f32 lo = y < -0.9f ? (y + 0.9f) / -0.1f : 0.0f;
		// The second half swaps the up and down speeds when pitch is not inverted, so they are
		// stored the other way round here. Both branches end with the high edge driving the down
		// speed.
		if (!d->invertpitch) {
			d->speedvertaup = hi;
			d->speedvertadown = lo;
		} else {
			d->speedvertadown = hi;
			d->speedvertaup = lo;
		}
	} else {
		// Recentring also lets s_MouseSwivel go off, since a position away from zero would keep it
		// on in the next frame.
		p->swivelpos[0] = p->swivelpos[1] = 0.0f;
	}

	// Weapon switching.
	if (f->allowc1buttons && !s_invCountdown(f)) {
		for (s32 i = 0; i < n; i++) {
			if (pc) {
				// Every sample sees the same press, so mode 8 acts on the first one only;
				// otherwise a single tap on a frame with two samples would move two weapons on. A
				// direct slot choice wins over next, and next wins over previous.
				if (i != 0) {
					continue;
				}
				if (bmoveHandleDirectWeaponSelect(f->contpad)) {
					p->invdowntime = -1;
				} else if (actionWasTap(f->contpad, ACTION_WEAPON_NEXT, 250)) {
					d->weaponforwardoffset++;
					p->invdowntime = -1;
				} else if (s_pressed(f->contpad, ACTION_WEAPON_PREV) || s_tf(f, PADBTN_DLEFT)) {
					d->weaponbackoffset++;
					p->invdowntime = -1;
				}
			} else {
				s_weaponSwitchConsole(f, s_h(f, m.weapon), s_h(f, m.fire), s_tf(f, m.fire));
			}
		}
	}

	// Gun-function button: B on a console controller, A in mode 8.
	if (f->allowc1buttons) {
		u32 fnbtn = pc ? PADBTN_A : PADBTN_B;
		for (s32 i = 0; i < n; i++) {
			s_gunFunctionButton(f, s_h(f, fnbtn), s_tf(f, m.fire), !pc);
		}
	}

	// Mouse and keyboard extras.
	if (pc && f->allowc1buttons) {
		for (s32 i = 0; i < n; i++) {
			// The gun-function key has its own counter, altdowntime, apart from the A button's
			// usedowntime used just above.
			bgunProcessInputAltButton(d, (s8)f->contpad, i);
		}
		for (s32 i = 0; i < n; i++) {
			if (s_h(f, PADBTN_RELOAD)) {
				d->alt1tapcount++;
			}
		}
		for (s32 i = 0; i < n; i++) {
			// Opens the active menu once per press: -1 then holds until the button is released.
			// Values below -2 count up by samples as a delay before the button works again.
			if (!s_h(f, PADBTN_DDOWN)) {
				p->amdowntime = 0;
			} else if (p->amdowntime < -2) {
				p->amdowntime += n;
				if (p->amdowntime >= -2) {
					p->amdowntime = 0;
				}
			} else if (p->amdowntime >= 0) {
				if (s_tf(f, PADBTN_DDOWN)) {
					amOpen();
					p->amdowntime = -1;
				} else {
					p->amdowntime++;
				}
			}
		}
		player *cp = s_crouchPlayer(f->contpad);
		// Read after s_buildButtons, so it already includes a crouch tap or hold of this frame.
		// The uncrouch check below therefore undoes only the rise made by the hold mode.
		s32 before = cp->crouchpos;
		for (s32 i = 0; i < n; i++) {
			if (cfg->crouchmode & 2) {
				continue; // toggle: the crouch key's tap and hold already acted
			}
			if (cfg->crouchmode == 0) {
				// Hold: squat while the key is held, stand on release.
				cp->crouchpos = s_held(f->contpad, ACTION_CROUCH) ? 0 : 2;
			}
		}
		// Rising needs headroom. From a squat, releasing the key asks for 2; if that does not fit,
		// 1 is tried, and failing that the player stays at 0.
		while (cp->crouchpos > before && !bwalkCanUncrouch()) {
			cp->crouchpos--;
		}
		if (s_tf(f, PADBTN_JUMP)) {
			// wantsjump is raised only while jumpconsumed is clear, and a frame without a jump
			// press clears that flag, so one press cannot ask for a second jump after it has been
			// used.
			if (!p->jumpconsumed) {
				p->wantsjump = 1;
			}
		} else {
			p->jumpconsumed = 0;
		}
	}

	// Zoom.
	if (f->aimflag && aiming) {
		// With this weapon in the left hand, the zoom buttons work at half speed.
		f32 speed = bgunGetWeaponNum(1) == WEAPON_VAZADIRO ? 0.5f : 1.0f;
		if (downheld) {
			d->zoomoutfovpersec = speed;
		}
		if (upheld) {
			d->zoominfovpersec = speed;
		}
		if (pc) {
			// The stick overrides the button speed and may go twice as fast: 35 gives 1.0, and 70
			// or more gives 2.0.
			if (f->aimy < 0) {
				d->zoomoutfovpersec = 2.0f * s_minf(1.0f, -f->aimy / 70.0f);
			} else if (f->aimy > 0) {
				d->zoominfovpersec = 2.0f * s_minf(1.0f, f->aimy / 70.0f);
			}
		}
	}

	// Crouch steps while aiming.
	if (f->allowc1buttons && (!pc || (cfg->crouchmode & 1))) {
		for (s32 i = 0; i < n; i++) {
			s32 sampleaiming = i < nn ? !aimoff[i] : aiming;
			// A weapon whose sight zooms uses up and down for zooming, so those directions do not
			// change the crouch position. The aim tap below still works with it.
			if (!f->aimflag && sampleaiming) {
				if (s_tf(f, m.up) || (pc && s_pressed(f->contpad, ACTION_CBUTTON_UP) && f->aimy > 30)) {
					s_stepUp(d);
					p->aimtaptime = -1;
				}
				if (s_tf(f, m.down) || (pc && s_pressed(f->contpad, ACTION_CBUTTON_DOWN) && f->aimy < -30)) {
					s_stepDown(d);
					p->aimtaptime = -1;
				}
			}
			s_aimTap(d, aimcontrol, sampleaiming);
		}
	}

	// Eyes shut: squatting fully with the head down in a match, aiming a plain weapon, looking down.
	if (bmoveGetCrouchPos() == 0 && p->crouchoffset == -90.0f && g_Vars.mplayerisrunning && g_Vars.coopplayernum < 0
			&& aiming && !f->aimflag && downheld) {
		d->eyesshut = 1;
	}

	// Vazadiro seek and lean.
	if (f->weaponnum == WEAPON_VAZADIRO) {
		// With this weapon the side buttons ask for automatic seeking while aiming, so they do not
		// lean. Every other weapon takes the lean branch.
		d->vazadirotempautoseek = aiming && (leftheld || rightheld);
		if (pc && aiming) {
			d->unk14 = 1;
			d->analogstrafe = d->c1stickxsafe;
		}
	} else {
		d->rleanleft = aiming && leftheld;
		d->rleanright = aiming && rightheld;
		if (pc && aiming) {
			d->analoglean = f->aimx / 127.0f;
		}
	}

	// Remote-mine detonation chords.
	if (f->weaponnum == WEAPON_REMOTEMINE) {
		if (!pc) {
			// Either button may be held first, as long as the other is pressed this frame. The
			// switch and the activation counted above are cancelled, and -2 makes both counters
			// ignore the buttons until they are released, so letting go does not act as a tap.
			if ((s_h(f, m.weapon) && s_tf(f, PADBTN_B)) || (s_h(f, PADBTN_B) && s_tf(f, m.weapon))) {
				d->detonating = 1;
				d->weaponbackoffset = d->weaponforwardoffset = 0;
				d->btapcount = 0;
				p->invdowntime = p->usedowntime = -2;
			}
		} else {
			bgunProcessQuickDetonate(d, f->held & f->allowed, f->thisframe & f->allowed, PADBTN_A | PADBTN_B,
				PADBTN_DDOWN | PADBTN_DLEFT | PADBTN_RELOAD);
		}
	}

	// In modes 0 to 3 a held weapon button blocks the trigger, because fire pressed together with
	// it selects the previous weapon.
	s_trigger(f, s_h(f, m.fire), s_tf(f, m.fire), mode <= 3 && s_h(f, m.weapon));
	if (mode == 1 || mode == 3 || pc) {
		d->disablelookahead = 1;
	}
}

// [SECTION] two-controller path

static void s_twoControllers(inputframe *f)
{
	// Fills the record for modes 4 to 7. The first controller comes through the frame masks, the
	// second is read straight from the action map, and whichever controller carries the gun
	// supplies fire while the other supplies aim.
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	const s32 mode = f->controlmode;
	const s32 pad1 = f->contpad;
	const s32 pad2 = optionsGetContpadNum2(s_mpindex());
	const s32 n = f->samples;
	s8 x2 = 0, y2 = 0;
	u32 held2 = 0, tf2 = 0;
	u32 fire2held = 0, fire2pressed = 0, cup2 = 0, cdown2 = 0;

	if (!f->ignorec2) {
		// The second stick is scaled to 80, not 127 like the first, so full deflection is 75 after
		// the dead zone. That is still above the 60 and 70 thresholds used later.
		x2 = s_axisByte(actionValue(pad2, ACTION_AXIS_MOVE_X), 80.0f);
		y2 = s_axisByte(actionValue(pad2, ACTION_AXIS_MOVE_Y), 80.0f);
		held2 = (s_held(pad2, ACTION_USE) ? PADBTN_A : 0) | (s_held(pad2, ACTION_CANCEL_USE) ? PADBTN_B : 0);
		tf2 = (s_pressed(pad2, ACTION_USE) ? PADBTN_A : 0) | (s_pressed(pad2, ACTION_CANCEL_USE) ? PADBTN_B : 0);
		held2 &= ~p->joybutinhibit;
		tf2 &= ~p->joybutinhibit;
		fire2held = s_held(pad2, ACTION_FIRE_PRIMARY);
		fire2pressed = s_pressed(pad2, ACTION_FIRE_PRIMARY);
		cup2 = s_pressed(pad2, ACTION_CBUTTON_UP);
		cdown2 = s_pressed(pad2, ACTION_CBUTTON_DOWN);
	}
	s32 sx2 = s_deadzone(x2), sy2 = s_deadzone(y2);
	d->analogstrafe = sx2;
	// The first stick was already stored as both walk and pitch. Modes 4 and 6 replace the pitch
	// with the second stick, modes 5 and 7 replace the walk, and the other value stays with the
	// first stick.
	if (mode == 4 || mode == 6) {
		d->analogpitch = sy2;
	} else {
		d->analogwalk = sy2;
	}

	if (g_Vars.tickmode == 7) {
		d->analogwalk = p->autocontrol_y;
		d->analogturn = p->autocontrol_x;
		d->analogstrafe = d->analogpitch = 0;
		d->freelookdx = d->freelookdy = 0.0f;
		d->analoglean = 0.0f;
	}

	// The gun controller fires; the other one aims.
	const s32 gunon2 = mode == 6 || mode == 7;
	s32 firegunheld = gunon2 ? (s32)fire2held : s_h(f, PADBTN_Z);
	s32 firegunpressed = gunon2 ? (s32)fire2pressed : s_tf(f, PADBTN_Z);
	s32 aimheld = gunon2 ? s_h(f, PADBTN_Z) : (s32)fire2held;
	s32 aimpressed = gunon2 ? s_tf(f, PADBTN_Z) : (s32)fire2pressed;

	s32 aimcontrol = optionsGetAimControl(s_mpindex());
	const s32 nn = n > JOY_NUM_SAMPLES ? JOY_NUM_SAMPLES : n;
	s32 sampleaim[JOY_NUM_SAMPLES] = {};
	if (aimcontrol == 0) {
		s32 last = p->insightaimmode;
		for (s32 i = 0; i < n; i++) {
			// Unlike the one-controller path, this array marks the samples that were aiming, so
			// the crouch loop below uses it without inverting.
			last = f->allowc1buttons && aimheld;
			if (i < nn) {
				sampleaim[i] = last;
			}
		}
		if (n > 0) {
			p->insightaimmode = last;
		}
		// The trigger still has to see the fire button's release while paused; the rest of the
		// path is skipped.
		if (lvIsPaused()) {
			s_trigger(f, firegunheld, firegunpressed, s_h(f, PADBTN_A) || (held2 & PADBTN_A));
			d->disablelookahead = 1;
			return;
		}
	} else {
		for (s32 i = 0; i < n; i++) {
			if (f->allowc1buttons && aimpressed) {
				p->insightaimmode = !p->insightaimmode;
			}
			if (i < nn) {
				sampleaim[i] = p->insightaimmode;
			}
		}
	}
	if (f->weaponnum == WEAPON_HORIZONSCANNER) {
		p->insightaimmode = 1;
	}
	s32 aiming = p->insightaimmode != 0;
	d->canswivelgun = d->canautoaim = !aiming;
	d->canmanualaim = aiming;
	if (!aiming) {
		d->canlookahead = d->cannaturalturn = d->cannaturalpitch = 1;
	} else {
		s_aimStickTurn(d, d->c1stickxraw, d->c1stickyraw);
	}
	d->unk14 = 1;

	// The use key on either controller works as the weapon button and cancel on either as the
	// function button. The trigger call at the end is blocked by use as well, so the
	// previous-weapon chord does not fire a shot.
	s32 useheld = s_held(pad1, ACTION_USE) || (held2 & PADBTN_A);
	s32 cancelheld = s_held(pad1, ACTION_CANCEL_USE) || (held2 & PADBTN_B);
	if (f->allowc1buttons && !s_invCountdown(f)) {
		for (s32 i = 0; i < n; i++) {
			s_weaponSwitchConsole(f, useheld, firegunheld, firegunpressed);
		}
	}
	if (f->allowc1buttons) {
		for (s32 i = 0; i < n; i++) {
			s_gunFunctionButton(f, cancelheld, firegunpressed, 1);
		}
	}

	if (f->aimflag && aiming) {
		// Zoom follows the second stick directly, before its dead zone is taken off: -35 zooms out
		// at 1.0 and -70 or beyond at 2.0.
		if (y2 < 0) {
			d->zoomoutfovpersec = 2.0f * s_minf(1.0f, -y2 / 70.0f);
		} else if (y2 > 0) {
			d->zoominfovpersec = 2.0f * s_minf(1.0f, y2 / 70.0f);
		}
	}

	if (f->allowc1buttons) {
		for (s32 i = 0; i < n; i++) {
			s32 sa = i < nn ? sampleaim[i] : aiming;
			if (!f->aimflag && sa) {
				if (cup2) {
					s_stepUp(d);
					p->aimtaptime = -1;
				}
				if (cdown2) {
					s_stepDown(d);
					p->aimtaptime = -1;
				}
			}
			s_aimTap(d, aimcontrol, sa);
		}
	}

	if (bmoveGetCrouchPos() == 0 && p->crouchoffset == -90.0f && g_Vars.mplayerisrunning && g_Vars.coopplayernum < 0
			&& aiming && !f->aimflag && y2 < -30) {
		d->eyesshut = 1;
	}
	if (f->weaponnum == WEAPON_VAZADIRO) {
		d->vazadirotempautoseek = aiming && (x2 > 30 || x2 < -30);
	}

	if (f->weaponnum == WEAPON_REMOTEMINE) {
		u32 h = (f->held & f->allowed) | held2;
		u32 t = (f->thisframe & f->allowed) | tf2;
		// The masks of both controllers are merged first, so the chord may be split between them:
		// A held on one and B pressed on the other detonates.
		if (((h & PADBTN_A) && (t & PADBTN_B)) || ((h & PADBTN_B) && (t & PADBTN_A))) {
			d->detonating = 1;
			d->weaponbackoffset = d->weaponforwardoffset = 0;
			d->btapcount = 0;
			p->invdowntime = p->usedowntime = -2;
		}
	}

	s_trigger(f, firegunheld, firegunpressed, useheld);
	d->disablelookahead = 1;
}

// [SECTION] second half

static void s_secondHalf(inputframe *f)
{
	// Applies the record to the player. It also runs for a paused or dead player, whose
	// button-driven fields are then still zero, so turning and crosshair settle instead of
	// freezing in motion.
	player *p = g_Vars.currentplayer;
	movedata *d = &f->data;
	extplayerconfig *cfg = s_extcfg();
	const s32 pc = f->controlmode == CONTROLMODE_PC;
	const f32 fr = g_Vars.lvupdate60freal;

	// Activation.
	p->varekactivateorreload = 0;
	p->pcinteractusekind = 0;
	// Bit 1 of this field stands for activation and bit 2 for reload. A console tap sets both,
	// while mode 8 has separate inputs for them.
	if (pc && d->alt1tapcount) {
		p->varekactivateorreload |= 2;
	}
	if (d->btapcount) {
		// The previous time must be saved before it is overwritten; the pair lets other code
		// measure the gap between two activations.
		p->activatetimelast = p->activatetimethis;
		p->activatetimethis = g_Vars.lvframe60;
		if (pc) {
			// Mode 8 activates only when the use key's hold was consumed. Other taps, such as a
			// fire press with a weapon that has no trigger, are recorded as kind 1 and activate
			// nothing here.
			s32 hold = actionHoldConsumed(f->contpad, ACTION_USE) != 0;
			p->pcinteractusekind = hold ? 2 : 1;
			if (hold) {
				p->varekactivateorreload |= 1;
				bmoveHandleActivate();
			}
		} else {
			p->varekactivateorreload |= 3;
			bmoveHandleActivate();
		}
	}

	// All pitch inputs that depend on the option are flipped together here, so the code below can
	// work with one sign. Mouse pitch is not among them: bmoveProcessInput has already given it
	// its sign.
	if (!d->invertpitch) {
		d->analogpitch = -d->analogpitch;
		d->c1stickyraw = -d->c1stickyraw;
		f32 t = d->speedvertadown;
		d->speedvertadown = d->speedvertaup;
		d->speedvertaup = t;
	}

	if (pc && d->aiming) {
		f32 s = actionmapGetStickSensitivityAim();
		f32 mult = actionmapSensUiToMult(actionmapGetSensAdsUi());
		// Replaces one sensitivity by another through the ratio mult / s, so a divisor near zero
		// skips the rescaling and leaves the values as they are.
		if (s > 0.0001f) {
			f32 k = mult / s;
			f32 half = k < 0.0f ? -0.5f : 0.5f;
			d->analogturn = s_clamp127(d->analogturn * k + half);
			d->analogpitch = s_clamp127(d->analogpitch * k + half);
		}
		// Aiming slows movement to 88 percent. The half has the sign of the value, which rounds to
		// nearest: 50 becomes 44.5 and then 44, and -50 becomes -44.
		d->analogstrafe = s_clamp127(d->analogstrafe * 0.88f + (d->analogstrafe < 0 ? -0.5f : 0.5f));
		d->analogwalk = s_clamp127(d->analogwalk * 0.88f + (d->analogwalk < 0 ? -0.5f : 0.5f));
	}

	// The gun step comes before the noise step, which asks whether each hand is firing.
	bgunTickGameplay(d->triggeron);
	bmoveMakeFiringAudible();
	bgunSetSightVisible(2, d->aiming);

	if (d->zoomoutfovpersec > 0.0f) {
		currentPlayerZoomOut(d->zoomoutfovpersec);
	}
	if (d->zoominfovpersec > 0.0f) {
		currentPlayerZoomIn(d->zoominfovpersec);
	}

	// Field of view, with the Vazadiro's zoom toward its target.
	if (p->pausemode == 0 && g_MainIsEndscreen == 0) {
		f32 fov = cfg->fovy;
		if (f->weaponnum == WEAPON_VAZADIRO && d->aiming
				&& (d->vazadirotempautoseek || p->hands[0].gset.weaponfunc == 1) && p->autoeraserdist > 0.0f) {
			// The zoom follows the target's distance but stays between twice fovzoommult and the
			// player's normal field of view, so a very near or far target cannot push it out of
			// range.
			f32 g = cam0f0b49b8(500.0f / p->autoeraserdist);
			f32 z = s_minf(g, cfg->fovy);
			if (z < 2.0f * cfg->fovzoommult) {
				z = 2.0f * cfg->fovzoommult;
			}
			p->gunzoomfovs[1] = z;
			Mtxf *w2s = camGetWorldToScreenMtxf();
			if (p->autoerasertarget && w2s) {
				coord view;
				f32 screen[2];
				mtx4TransformVec(w2s, &p->autoerasertarget->pos, &view);
				cam0f0b4eb8(&view, screen, z, p->c_perspaspect);
				f32 cx = camGetScreenLeft() + camGetScreenWidth() * 0.5f;
				f32 cy = camGetScreenTop() + camGetScreenHeight() * 0.5f;
				// Turns toward the target only when it is more than 20 screen units from the
				// centre, which keeps the view from hunting back and forth around it. The speeds
				// are set before the pitch and turn steps below, so they act in this same frame.
				if (screen[0] < cx - 20.0f) {
					d->aimturnleftspeed = 0.25f;
				} else if (screen[0] > cx + 20.0f) {
					d->aimturnrightspeed = 0.25f;
				}
				if (screen[1] < cy - 20.0f) {
					d->speedvertaup = 0.25f;
				} else if (screen[1] > cy + 20.0f) {
					d->speedvertadown = 0.25f;
				}
			}
		}
		if (d->zooming) {
			fov = currentPlayerGetGunZoomFov();
			if (pc) {
				fov *= actionmapGetPcAdsZoomFovMul();
			}
		}
		// This weapon's second function takes the gun's zoom even without aiming, and it comes
		// after the sight case, so it also replaces the mode 8 zoom factor.
		if (f->weaponnum == WEAPON_AR34 && p->hands[0].gset.weaponfunc == 1) {
			fov = currentPlayerGetGunZoomFov();
		}
		// A gun without a usable zoom value falls back to the player's normal field of view.
		if (fov <= 0.0f) {
			fov = cfg->fovy;
		}
		playerTweenFovY(fov);
		playerUpdateZoom();
	}

	// The move mode receives the finished record before this frame's pitch and turn are worked
	// out. Only turn, pitch, detonation, switching and crosshair read the record after this point.
	bmoveApplyMoveData(d);

	// Speed boost after three seconds at full speed.
	if (p->speedmaxtime60 >= 180) {
		// The boost moves between 1.0 and 1.25 at 0.01 per sixtieth, so building it up or losing
		// it takes 25 sixtieths.
		if (p->speedboost < 1.25f) {
			p->speedboost += 0.01f * fr;
		}
		if (p->speedboost > 1.25f) {
			p->speedboost = 1.25f;
		}
	} else {
		if (p->speedboost > 1.0f) {
			p->speedboost -= 0.01f * fr;
		}
		if (p->speedboost < 1.0f) {
			p->speedboost = 1.0f;
		}
	}

	const s32 walkorgrab = p->varekmovemode == MOVEMODE_WALK || p->varekmovemode == MOVEMODE_GRAB;
	if (p->pausemode == 0) {
		// Each player probes the ground ahead every fourth frame, on its own frames.
		if (g_Vars.lvframenum != 0 && (g_Vars.lvframenum & 3) == g_Vars.currentplayernum) {
			p->cachedlookahead = bmoveCalculateLookahead();
		}
		f32 target = p->cachedlookahead;
		// Bringing the walk input back to the middle ends the suppression that a manual pitch
		// during full walking set, so centring may start again.
		if (d->analogwalk > -40 && d->analogwalk < 40) {
			p->movecentrerelease = 0;
		}
		if (walkorgrab) {
			// Any manual pitch stops a running centring and forgets that one was wanted, so the
			// player's own choice of view wins.
			if (d->speedvertadown > 0.0f || d->speedvertaup > 0.0f) {
				p->docentreupdown = 0;
				p->prevupdown = 1;
				p->automovecentre = 0;
			} else {
				p->prevupdown = 0;
				if (d->disablelookahead) {
					p->automovecentre = 0;
				} else if (p->automovecentreenabled) {
					if (d->canlookahead && (d->analogwalk > 60 || d->analogwalk < -60)) {
						p->automovecentre = 1;
					}
					// The band is uneven: with a target of -4, centring starts above 1 or below
					// -14. Inside the band the view is left alone, which avoids constant small
					// corrections.
					if (p->automovecentre && (p->vv_verta > target + 5.0f || p->vv_verta < target - 10.0f)
							&& !p->movecentrerelease) {
						p->docentreupdown = 1;
					}
				}
			}
		}
		if (p->varekmovemode == MOVEMODE_BIKE) {
			p->docentreupdown = 0;
		}
		if (!p->docentreupdown) {
			if (!d->cannaturalpitch) {
				if (d->speedvertadown > 0.0f || d->speedvertaup > 0.0f) {
					bmoveUpdateSpeedVerta(d->speedvertadown > 0.0f ? d->speedvertadown : -d->speedvertaup);
					if (d->canlookahead && (d->analogwalk > 60 || d->analogwalk < -60)) {
						// Pitching by hand while walking at full input holds automatic centring
						// off until the walk input falls below 40.
						p->movecentrerelease = 1;
					}
				} else {
					bmoveUpdateSpeedVerta(0.0f);
				}
			} else {
				f32 pt = s_curve70(d->analogpitch);
				// Scaling by the field of view slows the turn when zoomed in: at 30 the same input
				// gives half the speed it gives at 60.
				p->speedverta = -(pt + f->mousescale * d->freelookdy) * viGetFovY() / 60.0f;
			}
			p->vv_verta += fr * p->speedverta * 3.5f;
		} else if (walkorgrab) {
			// Distance needed to stop from the present speed at a braking rate of 0.05: a speed of
			// 0.2 gives 0.02 / 0.05 = 0.4. Asking for a stop within that distance slows the view
			// before it reaches the target.
			f32 stop = p->speedverta * p->speedverta * 0.5f / 0.05f;
			if (p->vv_verta > target + stop) {
				bmoveUpdateSpeedVerta(1.0f);
			} else if (p->vv_verta < target - stop) {
				bmoveUpdateSpeedVerta(-1.0f);
			} else {
				bmoveUpdateSpeedVerta(0.0f);
			}
			f32 next = p->vv_verta + 2.0f * fr * p->speedverta;
			// The step is kept only if the angle stays on the same side of the target.
			if ((next > target) == (p->vv_verta > target) && next != target) {
				p->vv_verta = next;
			} else {
				// It would overshoot: snap to the target.
				p->vv_verta = target;
				p->speedverta = 0.0f;
				if (!p->prevupdown) {
					p->docentreupdown = 0;
				}
			}
		}
	}

	// Turning, also while paused.
	if (!d->cannaturalturn) {
		if (d->aimturnleftspeed > 0.0f) {
			bmoveUpdateSpeedThetaControl(d->aimturnleftspeed);
		} else if (d->aimturnrightspeed > 0.0f) {
			// A positive control value means left, and s_speedLimit turns it into a negative
			// speed, hence the minus sign for a right turn.
			bmoveUpdateSpeedThetaControl(-d->aimturnrightspeed);
		} else {
			bmoveUpdateSpeedThetaControl(0.0f);
		}
	} else {
		f32 t = s_curve70(d->analogturn);
		p->speedthetacontrol = viGetFovY() / 60.0f * (f->mousescale * d->freelookdx + t);
	}
	p->speedtheta = p->speedthetacontrol;
	bmoveUpdateSpeedTheta();

	if (d->detonating) {
		p->hands[0].mode = 0;
		p->hands[0].modenext = 0;
		playerActivateRemoteMineDetonator(g_Vars.currentplayernum, f->weaponnum);
	}

	// The same limits as in bmoveSelectInventoryWeaponIndex: no weapon change in a level's first
	// ten frames or in tick mode 6.
	if (g_Vars.lvframenum > 9 && g_Vars.tickmode != 6) {
		for (s32 i = 0; i < d->weaponbackoffset; i++) {
			bgunCycleBack();
		}
		for (s32 i = 0; i < d->weaponforwardoffset; i++) {
			bgunCycleForward();
		}
	}

	// Crosshair.
	if (!d->canswivelgun && d->canmanualaim) {
		bgunSetAimType(0);
		if (s_MouseSwivel) {
			f32 aspect = p->aspect != 0.0f ? p->aspect : 1.0f;
			// The mouse moves a stored crosshair position, which stays where it was left, within
			// -1 to 1. Dividing by the aspect keeps the horizontal pace in proportion on wide
			// screens.
			f32 x = p->swivelpos[0] + cfg->mouseaimspeedx * 0.2962963f / aspect * d->freelookdx;
			f32 y = p->swivelpos[1] + cfg->mouseaimspeedy * 0.22222222f * d->freelookdy;
			x = x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x;
			y = y < -1.0f ? -1.0f : y > 1.0f ? 1.0f : y;
			p->swivelpos[0] = x;
			p->swivelpos[1] = y;
			bgunSwivelWithDamp(x, y, 0.01f);
		} else if (pc) {
			bgunSwivelWithoutDamp(d->analogturn * 0.65f / 80.0f, d->analogpitch * 0.65f / 80.0f);
		} else {
			// The stick sets the crosshair position directly, so it returns to the centre with the
			// stick: a raw value of 80 puts it at 0.65.
			bgunSwivelWithoutDamp(d->c1stickxraw * 0.65f / 80.0f, d->c1stickyraw * 0.65f / 80.0f);
		}
	} else if (d->canswivelgun) {
		bgunSetAimType(0);
		const s32 vozsecondary = f->weaponnum == WEAPON_VOZ150 && p->hands[0].gset.weaponfunc == 1;
		s32 autoaim = d->canautoaim && (bmoveIsAutoAimXEnabledForCurrentWeapon() || bmoveIsAutoAimYEnabledForCurrentWeapon())
			&& p->autoxaimprop && p->autoyaimprop && weaponHasAimFlag(f->weaponnum, 2);
		if (autoaim || vozsecondary) {
			// The damping slides between 0.963 with auto-aim and 0.979 without, at 0.00032 per
			// sixtieth. The full change takes 50 sixtieths, so the gun's motion does not jerk when
			// a target is gained or lost.
			if (p->autoaimdamp > 0.963f) {
				p->autoaimdamp -= 0.00032f * fr;
			}
			if (p->autoaimdamp < 0.963f) {
				p->autoaimdamp = 0.963f;
			}
			if (vozsecondary) {
				bgunSwivel(p->autoaimx, p->autoaimy, 0.915f, 0.915f);
			} else {
				bgunSwivelWithDamp(p->autoaimx, p->autoaimy, p->autoaimdamp);
			}
		} else {
			if (p->autoaimdamp < 0.979f) {
				p->autoaimdamp += 0.00032f * fr;
			}
			if (p->autoaimdamp > 0.979f) {
				p->autoaimdamp = 0.979f;
			}
			f32 sway = cfg->crosshairsway;
			f32 xf = sway, yf = sway;
			// The gun sways with the turning speed. Mouse movement produces sharper speeds than a
			// stick, so the sway is cut to a fifth sideways and three tenths vertically.
			if (d->freelookdx != 0.0f || d->freelookdy != 0.0f) {
				xf = 0.2f * sway;
				yf = 0.3f * sway;
			}
			bgunSwivelWithDamp(p->gunextraaimx + 0.3f * p->speedtheta * xf, p->gunextraaimy - 0.1f * p->speedverta * yf,
				0.963f);
		}
	}
}

void bmoveMakeFiringAudible(void)
{
	if (!g_Vars.varekvisible) {
		return;
	}
	s32 right = bgunIsFiring(0), left = bgunIsFiring(1);
	if (!right && !left) {
		return;
	}
	// Only hands that are firing count, and the louder one sets the radius; the two are not added
	// up.
	f32 radius = 0.0f;
	if (right && bgunGetNoiseRadius(0) > 0.0f) {
		radius = bgunGetNoiseRadius(0);
	}
	if (left && bgunGetNoiseRadius(1) > radius) {
		radius = bgunGetNoiseRadius(1);
	}
	chrsCheckForNoise(radius);
}

// [SECTION] entry

void bmoveResetMoveData(movedata *data)
{
	// Everything starts at zero, and the mode code relies on it: most fields are written only when
	// their input is active. Anything placed in the record before this call is lost.
	memset(data, 0, sizeof(*data));
	data->invertpitch = 1 - optionsGetForwardPitch(s_mpindex());
}

// Runs the whole input frame for the current player. Remote players and the network control mode
// leave early through their own path and touch none of the local state machines. For the rest the
// order is masks, inhibit, record, pause key, mode path, second half.
void bmoveProcessInput(s32 allowc1x, s32 allowc1y, s32 allowc1buttons, s32 ignorec2)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	s_smokeNote();

	inputframe f;
	memset(&f, 0, sizeof(f));
	f.allowc1x = allowc1x;
	f.allowc1y = allowc1y;
	f.allowc1buttons = allowc1buttons;
	f.ignorec2 = ignorec2;
	// Four 240ths give a scale of 1 and eight give 0.5, so the same mouse travel turns the view
	// equally far at any frame rate. A frame of zero length uses 4 to avoid dividing by zero.
	f.mousescale = g_Vars.lvupdate240 != 0 ? 4.0f / g_Vars.lvupdate240 : 4.0f;
	f.mouselook = g_Vars.currentplayernum == 0 && (allowc1x || allowc1y);
	f.controlmode = optionsGetControlMode(s_mpindex());

	if (p->isremote || f.controlmode == CONTROLMODE_NETWORK) {
		bmoveProcessRemoteInput(allowc1buttons);
		return;
	}

	f.weaponnum = bgunGetWeaponNum(0);
	f.aimflag = weaponHasAimFlag(f.weaponnum, 1);
	f.contpad = optionsGetContpadNum1(s_mpindex());

	if (g_Vars.lvframenum % 120 == 1) {
		sysLogPrintf(LOG_NOTE,
			"BMOVE: allowc1x=%d allowc1y=%d allowc1buttons=%d actionPlayer=%d AXIS_MOVE=%.3f,%.3f pausemode=%d lvupdate240=%d lvIsPaused=%d",
			allowc1x, allowc1y, allowc1buttons, f.contpad, (f64)actionValue(f.contpad, ACTION_AXIS_MOVE_X),
			(f64)actionValue(f.contpad, ACTION_AXIS_MOVE_Y), p->pausemode, g_Vars.lvupdate240, lvIsPaused());
	}

	f.stickx = allowc1x ? s_axisByte(actionValue(f.contpad, ACTION_AXIS_MOVE_X), 127.0f) : 0;
	f.sticky = allowc1y ? s_axisByte(actionValue(f.contpad, ACTION_AXIS_MOVE_Y), 127.0f) : 0;
	// With the active menu open the aim axes stay at zero, so the stick can be used for the menu
	// without turning the view.
	if (p->activemenumode == 0) {
		f.aimx = s_axisByte(actionValue(f.contpad, ACTION_AXIS_AIM_X), 127.0f);
		f.aimy = s_axisByte(actionValue(f.contpad, ACTION_AXIS_AIM_Y), 127.0f);
	}

	if (allowc1buttons) {
		s_buildButtons(&f);
	}
	s_applyInhibit(&f);

	f.samples = joyGetNumSamples();
	// Mode 8 does its button work in loops over the samples, so a frame without a controller read
	// would lose key presses. One sample is assumed instead.
	if (f.controlmode == CONTROLMODE_PC && f.samples < 1) {
		f.samples = 1;
	}

	movedata *d = &f.data;
	bmoveResetMoveData(d);
	d->c1stickxraw = f.stickx;
	d->c1stickyraw = f.sticky;
	d->c1stickxsafe = s_deadzone(f.stickx);
	d->c1stickysafe = s_deadzone(f.sticky);
	// The first stick is stored in both the turning and the moving fields. The mode path replaces
	// the ones it drives from elsewhere, and its flags decide which are used.
	d->analogturn = d->analogstrafe = d->c1stickxsafe;
	d->analogpitch = d->analogwalk = d->c1stickysafe;

	if (f.mouselook) {
		f32 dx = 0.0f, dy = 0.0f;
		if (s_MouseDeltaFn) {
			s_MouseDeltaFn(&dx, &dy);
		} else {
			inputMouseGetScaledDelta(&dx, &dy);
		}
		d->freelookdx = dx;
		d->freelookdy = dy;
	}
	// The mouse stays in charge while the crosshair is off centre, even when it is not moving;
	// otherwise the crosshair would jump back as soon as the hand rested.
	s_MouseSwivel = s_extcfg()->mouseaimmode == 0
		&& (d->freelookdx != 0.0f || d->freelookdy != 0.0f || p->swivelpos[0] != 0.0f || p->swivelpos[1] != 0.0f);
	if (d->invertpitch) {
		d->freelookdy = -d->freelookdy;
	}

	// Comes before the check of pausemode below, so a pause that takes effect at once also stops
	// this frame's movement and firing.
	s_pauseKey(&f);

	if (p->pausemode == 0 && !p->isdead) {
		if (f.controlmode >= 4 && f.controlmode <= 7) {
			s_twoControllers(&f);
		} else {
			s_oneController(&f);
		}
	}

	s_secondHalf(&f);
}

// [SECTION] speed controls

static f32 s_speedLimit(f32 value)
{
	// The sign is reversed: a request of 1 at a field of view of 60 gives a limit of -0.7, and
	// -0.5 gives 0.35.
	if (value > 0.0f) {
		return viGetFovY() * value * -0.7f / 60.0f;
	}
	if (value < 0.0f) {
		return viGetFovY() * -value * 0.7f / 60.0f;
	}
	return 0.0f;
}

f32 bmoveGetSpeedVertaLimit(f32 value)
{
	return s_speedLimit(value);
}

f32 bmoveGetSpeedThetaControlLimit(f32 value)
{
	return s_speedLimit(value);
}

/* Accelerates a speed toward the value's limit: braking at 0.05 per 60th,
 * speeding up at a quarter of that, both scaled by the field of view. */
static void s_updateSpeed(f32 *speed, f32 value)
{
	const f32 limit = s_speedLimit(value);
	// At a field of view of 60, reaching the full 0.7 from rest takes 56 sixtieths and stopping
	// from it takes 14.
	const f32 step = g_Vars.lvupdate60freal * viGetFovY() / 60.0f;
	if (value > 0.0f) {
		*speed -= (*speed > 0.0f ? 0.05f : 0.0125f) * step;
		// The limit also acts at once on a speed that is already beyond it: going at -0.7, a
		// request reduced to 0.5 sets -0.35 immediately.
		if (*speed < limit) {
			*speed = limit;
		}
	} else if (value < 0.0f) {
		*speed += (*speed < 0.0f ? 0.05f : 0.0125f) * step;
		if (*speed > limit) {
			*speed = limit;
		}
	} else if (*speed > 0.0f) {
		*speed -= 0.05f * step;
		// Stops exactly at zero; without the clamp the speed would swing from one side to the
		// other by a step each frame.
		if (*speed < 0.0f) {
			*speed = 0.0f;
		}
	} else {
		*speed += 0.05f * step;
		if (*speed > 0.0f) {
			*speed = 0.0f;
		}
	}
}

void bmoveUpdateSpeedVerta(f32 value)
{
	s_updateSpeed(&g_Vars.currentplayer->speedverta, value);
}

void bmoveUpdateSpeedThetaControl(f32 value)
{
	s_updateSpeed(&g_Vars.currentplayer->speedthetacontrol, value);
}

// [SECTION] look-ahead

f32 bmoveCalculateLookahead(void)
{
	player *p = g_Vars.currentplayer;
	// -4 is the resting pitch, looking slightly down, and is returned whenever there is no useful
	// ground ahead.
	if (p->inlift) {
		return -4.0f;
	}
	if (!p->prop) {
		return -4.0f;
	}
	const coord dir = p->varek2.unk00;
	coord start = p->prop->pos;
	// Probes along the horizontal facing, starting 30 below the player's position. The end takes
	// only x and z from the direction, so looking up or down does not change what is probed.
	start.y -= 30.0f;
	coord end = start;
	end.x += dir.x * 400.0f;
	end.z += dir.z * 400.0f;
	RoomNum endrooms[21];
	RoomNum passed[21];
	endrooms[0] = passed[0] = -1;
	portal00018148(&start, &end, p->prop->rooms, endrooms, passed, 20);

	f32 dist = 400.0f;
	u32 geoflags = 0;
	if (!cdExamLos08(&start, p->prop->rooms, &end, 0x1020, 15)) {
		coord hit;
		cdGetPos(&hit, __LINE__, __FILE__);
		f32 dx = hit.x - start.x, dy = hit.y - start.y, dz = hit.z - start.z;
		dist = sqrtf(dx * dx + dy * dy + dz * dz);
		geoflags = cdGetGeoFlags();
	}
	// Something closer than 60 leaves too little floor to judge a slope, so the view rests, unless
	// the geometry hit has flag 1 set.
	if (dist <= 60.0f && !(geoflags & 1)) {
		return -4.0f;
	}

	f32 angles[5];
	s32 count = 0;
	f32 reference = p->vv_ground;
	for (s32 i = 1; i <= 5; i++) {
		f32 along = i * dist * 0.2f;
		coord pos = start;
		pos.x += dir.x * along;
		pos.z += dir.z * along;
		f32 floor = 0.0f;
		s32 room = cdFindFloorRoomYColourFlagsAtPos(&pos, passed[0] != -1 ? passed : p->prop->rooms, &floor, NULL, NULL);
		// Skips points with no floor, a floor more than 400 below the probe, or a step of 200 or
		// more from the last accepted floor, so a pit or ledge does not pull the view with it.
		if (room <= 0 || floor < pos.y - 400.0f || fabsf(floor - reference) >= 200.0f) {
			continue;
		}
		// Angle from the player's ground to the floor point, less the 4 of the resting pitch: a
		// floor 50 higher at a distance of 400 is about 7.1 degrees and gives 3.1. Flat ground
		// gives exactly -4.
		f32 a = atan2f(floor - p->vv_ground, along) * 360.0f / 6.282185f - 4.0f;
		if (a >= 180.0f) {
			a -= 360.0f;
		}
		if (a >= -50.0f && a <= 40.0f) {
			angles[count++] = a;
			// Only an accepted point moves the reference, so a long slope is followed step by step
			// while a rejected point has no influence on the next.
			reference = floor;
		}
	}
	if (count == 0) {
		return -4.0f;
	}

	// Drop the extremes alternately, largest first; the first left (in sample order) wins.
	s32 alive[5] = {1, 1, 1, 1, 1};
	for (s32 pass = 0; pass < count - 1; pass++) {
		s32 pick = -1;
		for (s32 i = 0; i < count; i++) {
			if (!alive[i]) {
				continue;
			}
			if (pick < 0 || (pass % 2 == 0 ? angles[i] > angles[pick] : angles[i] < angles[pick])) {
				pick = i;
			}
		}
		// This leaves a middle value. Of 10, 2, 5 and 3 it drops 10, then 2, then 5, and keeps 3,
		// so a single odd floor sample does not decide the pitch.
		alive[pick] = 0;
	}
	f32 result = -4.0f;
	for (s32 i = 0; i < count; i++) {
		if (alive[i]) {
			result = angles[i];
			break;
		}
	}
	// Upward slopes are followed a little less than fully: 15 becomes 13.
	if (result > 0.0f) {
		result *= 0.8666667f;
	}
	return result;
}

// [SECTION] auto-aim

void bmoveSetAutoAimY(s32 enabled)
{
	g_Vars.currentplayer->autoyaimenabled = enabled;
}

void bmoveSetAutoAimX(s32 enabled)
{
	g_Vars.currentplayer->autoxaimenabled = enabled;
}

static s32 s_autoAimEnabled(s32 own)
{
	if (g_Vars.normmplayerisrunning) {
		// In a normal match, option bit 8 turns auto-aim off for everyone, and otherwise the
		// player's saved option decides. The flag on the player record counts only outside such
		// matches.
		return (g_MpSetup.options & 8) ? 0 : optionsGetAutoAim(s_mpindex());
	}
	return own;
}

s32 bmoveIsAutoAimYEnabled(void)
{
	return s_autoAimEnabled(g_Vars.currentplayer->autoyaimenabled);
}

s32 bmoveIsAutoAimXEnabled(void)
{
	return s_autoAimEnabled(g_Vars.currentplayer->autoxaimenabled);
}

/* Flag 0x40 of a function turns auto-aim off; a melee function has it always. */
static s32 s_autoAimForWeapon(s32 fallback)
{
	player *p = g_Vars.currentplayer;
	const weapon_graph_held_function_t *held =
		weaponGraphRuntimeGetHeldFunctionForGameplay(bgunGetWeaponNum(0), p->hands[0].gset.weaponfunc);
	// The registry's entry is consulted first, and its off flag or melee type settles the matter.
	// If it does neither, the weapon's own definition gets the same two tests, and only then does
	// the player's setting apply.
	if (held) {
		if (held->flags & 0x40) {
			return 0;
		}
		if (held->has_function_type_id && held->function_type_id == 3) {
			return 1;
		}
	}
	const weaponfunc *fn = currentPlayerGetWeaponFunction(0);
	if (fn) {
		if (fn->flags & 0x40) {
			return 0;
		}
		if (fn->type == 3) {
			return 1;
		}
	}
	return fallback;
}

s32 bmoveIsAutoAimYEnabledForCurrentWeapon(void)
{
	return s_autoAimForWeapon(bmoveIsAutoAimYEnabled());
}

s32 bmoveIsAutoAimXEnabledForCurrentWeapon(void)
{
	return s_autoAimForWeapon(bmoveIsAutoAimXEnabled());
}

/* A new target replaces the old one at most every 30 sixtieths; the value
 * follows every call. */
static void s_updateAutoAimProp(prop **target, s32 *time60, f32 *aim, prop *prop, f32 value)
{
	if (*time60 >= 0) {
		*time60 -= g_Vars.lvupdate60;
	}
	if (prop != *target) {
		// While the wait lasts, the call returns without storing the value, so the aim does not
		// mix the old target with the new one's position. A null prop counts as a target too, so
		// losing one is also delayed.
		if (*time60 >= 0) {
			return;
		}
		*target = prop;
		*time60 = 30;
	}
	*aim = value;
}

void bmoveUpdateAutoAimYProp(prop *prop, f32 value)
{
	player *p = g_Vars.currentplayer;
	s_updateAutoAimProp(&p->autoyaimprop, &p->autoyaimtime60, &p->autoaimy, prop, value);
}

void bmoveUpdateAutoAimXProp(prop *prop, f32 value)
{
	player *p = g_Vars.currentplayer;
	s_updateAutoAimProp(&p->autoxaimprop, &p->autoxaimtime60, &p->autoaimx, prop, value);
}

void bmoveSetAutoMoveCentreEnabled(s32 enabled)
{
	g_Vars.currentplayer->automovecentreenabled = enabled;
}

s32 bmoveIsInSightAimMode(void)
{
	return g_Vars.currentplayer->insightaimmode;
}

s32 bmoveIsAutoMoveCentreEnabled(void)
{
	return g_Vars.currentplayer->automovecentreenabled;
}

void bmoveSetControlDef(u32 controldef)
{
	g_Vars.currentplayer->controldef = (s32)controldef;
}

// [SECTION] weapon selection

s32 bmoveGetPressedWeaponSlotIndex(s32 playeridx)
{
	// If several slot keys are pressed together, the lowest slot wins. This relies on the six
	// weapon actions having consecutive numbers.
	for (s32 i = 0; i < 6; i++) {
		if (actionPressed(playeridx, ACTION_WEAPON_1 + i)) {
			return i;
		}
	}
	return -1;
}

s32 bmoveSelectInventoryWeaponIndex(s32 invindex)
{
	// Also takes the -1 that means no slot key was pressed, so bmoveHandleDirectWeaponSelect can
	// pass it on unchecked. Returning 0 tells the caller to try the other weapon keys.
	if (g_Vars.tickmode == 6 || g_Vars.lvframenum < 10 || invindex < 0 || invindex >= invGetCount()) {
		return 0;
	}
	s32 weapon = invGetWeaponNumByIndex(invindex);
	if (weapon == 0) {
		return 0;
	}
	s32 device = currentPlayerGetDeviceState(weapon);
	// An inventory entry with a device state is switched on or off in place; the weapons in both
	// hands stay as they are.
	if (device != -1) {
		currentPlayerSetDeviceActive(weapon, !device);
		return 1;
	}
	invSetCurrentIndex(invindex);
	if (invHasDoubleWeaponIncAllGuns(weapon, weapon)) {
		for (s32 hand = 0; hand < 2; hand++) {
			// A hand that already holds the weapon is skipped, so choosing the present weapon
			// again does not restart it.
			if (bgunGetWeaponNum(hand) != weapon) {
				bgunEquipWeapon2(hand, weapon);
			}
		}
	} else {
		if (bgunGetWeaponNum(0) != weapon) {
			bgunEquipWeapon2(0, weapon);
		}
		// Remote mines occupy both hands even when the player does not own a pair. For other
		// single weapons the left hand is emptied, so no weapon from an earlier pair remains
		// there.
		if (weapon == WEAPON_REMOTEMINE) {
			if (bgunGetWeaponNum(1) != weapon) {
				bgunEquipWeapon2(1, weapon);
			}
		} else if (bgunGetWeaponNum(1) != 0) {
			bgunEquipWeapon2(1, 0);
		}
	}
	return 1;
}

s32 bmoveHandleDirectWeaponSelect(s32 playeridx)
{
	return bmoveSelectInventoryWeaponIndex(bmoveGetPressedWeaponSlotIndex(playeridx));
}

// [SECTION] gun-function key and quick detonation

void bgunProcessInputAltButton(movedata *data, s8 contpad, s32 i)
{
	(void)data;
	(void)i;
	// The count goes from 0 to 1 and stops there, so the length of the hold does not matter: the
	// toggle is asked for on release. Fire during the hold asks for it at once, and success leaves
	// -3, which is passed on at release so the callee can tell the two cases apart.
	player *p = g_Vars.currentplayer;
	const s32 fire = actionHeld(contpad, ACTION_FIRE_PRIMARY);
	if (actionHeld(contpad, ACTION_FIRE_MODE)) {
		if (p->altdowntime == -2) {
			bgunConsiderToggleGunFunction(-2, 0, 0, 1);
			p->altdowntime = -4;
		} else if (p->altdowntime >= -1) {
			if (p->altdowntime >= 0 && fire && bgunConsiderToggleGunFunction(p->altdowntime, 1, 0, 1)) {
				p->altdowntime = -3;
			}
			if (p->altdowntime != -4 && p->altdowntime <= 0) {
				p->altdowntime++;
			}
		}
	} else if (actionHeld(contpad, ACTION_CANCEL_USE) || actionHeld(contpad, ACTION_USE)) {
		// While cancel or use is down, letting go of the mode key does not yet finish the gesture.
		// The state is kept, and the release step runs only when all three keys are up.
		if (p->altdowntime >= 0 && fire && bgunConsiderToggleGunFunction(p->altdowntime, 1, 0, 1)) {
			p->altdowntime = -3;
		}
	} else {
		if (p->altdowntime != 0) {
			bgunConsiderToggleGunFunction(p->altdowntime, p->altdowntime == -3 ? 1 : 0, 0, 1);
		}
		p->altdowntime = 0;
		bgun0f0a8c50();
	}
}

void bgunProcessQuickDetonate(movedata *data, u32 held, u32 thisframe, u32 buttons1, u32 buttons2)
{
	// One button of either group must be held while one of the other group is pressed this frame.
	// Order does not matter, but both merely being held is not enough, so the chord fires once.
	if (!(((held & buttons1) && (thisframe & buttons2)) || ((held & buttons2) && (thisframe & buttons1)))) {
		return;
	}
	if (bgunGetWeaponNum(0) != WEAPON_REMOTEMINE) {
		return;
	}
	player *p = g_Vars.currentplayer;
	data->detonating = 1;
	data->weaponbackoffset = data->weaponforwardoffset = 0;
	data->btapcount = 0;
	// The d-pad-down half of the chord may have opened the active menu earlier in the same frame,
	// so it is closed again here.
	amSetSelectedSlot(4);
	amClose();
	// Both counters now ignore their buttons until release, so letting go of the chord does not
	// count as a tap.
	p->invdowntime = p->usedowntime = -2;
}
