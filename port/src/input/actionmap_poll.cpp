/*
 * The run-time half of the action map: device events turned into action
 * states, the sticks read into the move and aim axes once per frame, the
 * one-frame edges cleared at frame end, and the queries every consumer uses.
 *
 * Frame order: SDL events reach actionmapDispatch as the window back end
 * pumps them; the scheduler's frame start calls actionmapPollFrame; the game
 * ticks and asks its questions; the scheduler's frame end calls
 * actionmapEndFrame last among the input work. `pressed` and `released`
 * therefore live exactly one frame; a wheel notch is held for one frame and
 * released in the next.
 *
 * A key resolves through the active contexts, highest priority first: in
 * the first context that binds it, the lowest slot wins, then the lowest
 * action. While gameplay input is suppressed (a menu owns input, the
 * window lost focus) the gameplay, vehicle and observer contexts are
 * skipped. The input-layer filter (actionLayerAllows) then decides whether
 * the action may change at all; the queries apply it again, so a layer
 * pushed while a key is down silences the action at once.
 *
 * Everything lives in fixed arrays: dispatch, polling, frame end and the
 * queries allocate nothing.
 *
 * Index:
 *   [SECTION] state           arrays, clock, reset
 *   [SECTION] firing keys     fireVk, chords, stick and trigger latches
 *   [SECTION] dispatch        SDL events
 *   [SECTION] polling         sticks and keyboard movement into the axes
 *   [SECTION] frame end       wheel release, last device, edge clearing
 *   [SECTION] queries         the layer filter and the action queries
 *   [SECTION] flushing        gameplay and action-set flushes
 *   [SECTION] cheats and smoke
 */
#include <SDL2/SDL.h>
#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "actionmap_internal.h"
#include "forge.h"
#include "inputctx.h"
#include "inputlayer.h"
#include "smoke.h"
#include "system.h"

// [SECTION] state

#define STICK_LATCHES 10
#define CHEAT_RING 20
#define DEVICE_SETTLE_MS 500
#define HOLD_PIN_MS 200
#define HOLD_GRACE_MS 100

static ActionState s_State[ACTIONMAP_MAX_PLAYERS][ACTION_COUNT];
static u8 s_StickHeld[ACTIONMAP_MAX_PLAYERS][STICK_LATCHES];
static u32 s_KeyDownChordVk[VK_KEYBOARD_COUNT];
static s32 s_WheelActions[ACTION_COUNT];
static s32 s_NumWheelActions;
/* Player 0's actions a wheel notch pressed this frame: only these end with the frame, so that a key bound to the
 * same action as the wheel still holds it. */
static u8 s_WheelPressed[ACTION_COUNT];
static s32 s_RawDevice;
static s32 s_RawInputClass;
static u32 s_DeviceChangeTime;
static s32 s_LastDevice;
static s32 s_LastInputClass;
static s32 s_CheatBuf[CHEAT_RING];
static s32 s_CheatHead;
static s32 s_CheatCount;
static u32 s_DiagFrameCount;

static u32 s_sdlTicks(void)
{
	return SDL_GetTicks();
}

static ActionmapClockFn s_Clock = s_sdlTicks;

void actionmapSetClock(ActionmapClockFn fn)
{
	s_Clock = fn ? fn : s_sdlTicks;
}

u32 actionmapNow(void)
{
	return s_Clock();
}

void actionmapPollReset(void)
{
	memset(s_State, 0, sizeof(s_State));
	memset(s_StickHeld, 0, sizeof(s_StickHeld));
	memset(s_KeyDownChordVk, 0, sizeof(s_KeyDownChordVk));
	memset(s_WheelActions, 0, sizeof(s_WheelActions));
	memset(s_WheelPressed, 0, sizeof(s_WheelPressed));
	s_NumWheelActions = 0;
	s_RawDevice = s_RawInputClass = 0;
	s_LastDevice = s_LastInputClass = 0;
	s_DeviceChangeTime = 0;
	memset(s_CheatBuf, 0, sizeof(s_CheatBuf));
	s_CheatHead = s_CheatCount = 0;
	s_DiagFrameCount = 0;
}

ActionState *actionmapGetState(s32 player, s32 action)
{
	if (player < 0 || player >= ACTIONMAP_MAX_PLAYERS || action < 0 || action >= ACTION_COUNT) {
		return NULL;
	}
	return &s_State[player][action];
}

s32 actionmapGetStickLatch(s32 player, s32 index)
{
	if (player < 0 || player >= ACTIONMAP_MAX_PLAYERS || index < 0 || index >= STICK_LATCHES) {
		return 0;
	}
	return s_StickHeld[player][index];
}

/* Tick `until` still lies ahead of `now` (wrap-safe). */
static bool s_ahead(u32 until, u32 now)
{
	return (s32)(until - now) > 0;
}

// [SECTION] firing keys

static bool s_isAxisAction(s32 action)
{
	return action == ACTION_AXIS_MOVE_X || action == ACTION_AXIS_MOVE_Y
		|| action == ACTION_AXIS_AIM_X || action == ACTION_AXIS_AIM_Y;
}

static void cheatRecord(s32 action)
{
	s_CheatBuf[s_CheatHead] = action;
	s_CheatHead = (s_CheatHead + 1) % CHEAT_RING;
	if (s_CheatCount < CHEAT_RING) {
		s_CheatCount++;
	}
}

static void s_stateDown(ActionState *st, s32 action, u32 now)
{
	if (st->held) {
		return;
	}
	st->held = 1;
	st->pressed = 1;
	st->value = 1.0f;
	st->down_time_ms = now;
	st->hold_consumed = 0;
	st->hold_vis_grace_until_ms = 0;
	st->hold_pin_full_until_ms = 0;
	if (!s_isAxisAction(action)) {
		cheatRecord(action);
	}
}

static void s_stateUp(ActionState *st, u32 now)
{
	if (!st->held) {
		return;
	}
	st->held = 0;
	st->released = 1;
	st->value = 0.0f;
	st->up_time_ms = now;
	st->hold_vis_grace_until_ms = now + HOLD_GRACE_MS;
}

static bool s_skippedWhileSuppressed(const InputMappingContext *imc)
{
	return imc == &g_ImcGameplay || imc == &g_ImcVehicle || imc == &g_ImcObserver;
}

/* The action vk resolves to in one context: lowest slot first, then lowest action; -1 none. */
static s32 s_findInContext(const InputMappingContext *imc, u32 vk)
{
	for (s32 slot = 0; slot < ACTIONMAP_MAX_TRIGGERS; slot++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			if (imc->has_mapping[a] && imc->mappings[a].triggers[slot].vk == vk) {
				return a;
			}
		}
	}
	return -1;
}

static void fireVk(u32 vk, bool isDown)
{
	if (vk == 0) {
		return;
	}
	s32 player = vkPlayer(vk);
	bool suppressed = gameplayInputSuppressed() != 0;
	s32 action = -1;
	const InputMappingContext *by = NULL;
	s32 numActive = actionmapGetNumActive();
	for (s32 i = 0; i < numActive && action < 0; i++) {
		const InputMappingContext *imc = actionmapGetActive(i);
		if (suppressed && s_skippedWhileSuppressed(imc)) {
			continue;
		}
		action = s_findInContext(imc, vk);
		by = imc;
	}
	bool padButton = vkIsPad(vk) && vkPadOffset(vk) < VK_PAD_BUTTON_COUNT;
	if (action < 0) {
		if (isDown && padButton && sysLogGetVerbose()) {
			sysLogPrintf(LOG_WARNING, "DIAG fireVk: vk=%u player=%d NO BINDING FOUND in %d active IMCs", vk, player, numActive);
		}
		return;
	}
	if (!actionLayerAllows(action)) {
		return;
	}
	if (isDown && vkIsPad(vk) && sysLogGetVerbose()) {
		const char *name = actionmapGetActionName(action);
		sysLogPrintf(LOG_VERBOSE, "DIAG fireVk: vk=%u player=%d -> IMC '%s' action=%d(%s) DOWN", vk, player,
			(by && by->name) ? by->name : "?", action, name ? name : actionmapGetActionEnumName(action));
	}
	ActionState *st = &s_State[player][action];
	if (isDown) {
		if ((vk == VK_MOUSE_WHEEL_UP || vk == VK_MOUSE_WHEEL_DN) && player == 0 && !st->held) {
			s_WheelPressed[action] = 1;
		}
		s_stateDown(st, action, actionmapNow());
	} else {
		s_stateUp(st, actionmapNow());
	}
}

static u32 chordVkForKeysym(s32 scancode, u16 mod)
{
	bool ctrl = (mod & KMOD_CTRL) != 0;
	bool shift = (mod & KMOD_SHIFT) != 0;
	bool alt = (mod & KMOD_ALT) != 0;
	if (ctrl) {
		switch (scancode) {
		case SDL_SCANCODE_Z: return shift ? VK_CHORD_CTRL_SHIFT_Z : VK_CHORD_CTRL_Z;
		case SDL_SCANCODE_TAB: return shift ? VK_CHORD_CTRL_SHIFT_TAB : VK_CHORD_CTRL_TAB;
		case SDL_SCANCODE_Y: return VK_CHORD_CTRL_Y;
		case SDL_SCANCODE_S: return VK_CHORD_CTRL_S;
		default: return 0;
		}
	}
	if (shift && !alt) {
		if (scancode == SDL_SCANCODE_F1) {
			return VK_CHORD_SHIFT_F1;
		}
		if (scancode == SDL_SCANCODE_F2) {
			return VK_CHORD_SHIFT_F2;
		}
		return 0;
	}
	if (!shift && alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
		return VK_CHORD_ALT_RETURN;
	}
	return 0;
}

/* Hysteresis on one stick axis: each direction goes down past 12000 and up inside 8000. */
static void handleAxisDigital(s32 player, s32 latchNeg, u32 vkNeg, u32 vkPos, s32 value)
{
	u8 *neg = &s_StickHeld[player][latchNeg];
	u8 *pos = &s_StickHeld[player][latchNeg + 1];
	if (!*neg && value < -12000) {
		*neg = 1;
		fireVk(vkNeg, true);
	} else if (*neg && value >= -7999) {
		*neg = 0;
		fireVk(vkNeg, false);
	}
	if (!*pos && value > 12000) {
		*pos = 1;
		fireVk(vkPos, true);
	} else if (*pos && value <= 7999) {
		*pos = 0;
		fireVk(vkPos, false);
	}
}

static void handleTriggerDigital(s32 player, s32 latch, u32 vk, s32 value)
{
	u8 *held = &s_StickHeld[player][latch];
	if (!*held && value > 7680) {
		*held = 1;
		fireVk(vk, true);
	} else if (*held && value < 3840) {
		*held = 0;
		fireVk(vk, false);
	}
}

/* SDL axes 0 to 3 are the stick directions, 4 and 5 the triggers. */
static void s_padAxis(s32 player, s32 axis, s32 value)
{
	if (axis >= 0 && axis <= 3) {
		s32 latch = axis * 2;
		handleAxisDigital(player, latch, vkPad(player, VK_PAD_LSTICK_LEFT + latch),
			vkPad(player, VK_PAD_LSTICK_LEFT + latch + 1), value);
	} else if (axis == 4 || axis == 5) {
		handleTriggerDigital(player, 8 + (axis - 4), vkPad(player, VK_PAD_LTRIGGER + (axis - 4)), value);
	}
}

// [SECTION] dispatch

static void updateDevice(s32 device, s32 inputClass)
{
	if (device != s_RawDevice || inputClass != s_RawInputClass) {
		s_RawDevice = device;
		s_RawInputClass = inputClass;
		s_DeviceChangeTime = actionmapNow();
	}
}

/* Whether SDL treats the joystick with this instance id as a game controller. */
static bool s_isGameControllerInstance(SDL_JoystickID jid)
{
	if (SDL_GameControllerFromInstanceID(jid)) {
		return true;
	}
	s32 n = SDL_NumJoysticks();
	for (s32 i = 0; i < n; i++) {
		if (SDL_JoystickGetDeviceInstanceID(i) == jid) {
			return SDL_IsGameController(i) == SDL_TRUE;
		}
	}
	return false;
}

/* The player of a controller: its SDL player index, 0 when outside 0 to 3 or unknown. */
static s32 s_controllerPlayer(SDL_JoystickID jid)
{
	SDL_GameController *gc = SDL_GameControllerFromInstanceID(jid);
	s32 p = gc ? SDL_GameControllerGetPlayerIndex(gc) : -1;
	return (p >= 0 && p < ACTIONMAP_MAX_PLAYERS) ? p : 0;
}

void actionmapDispatch(const SDL_Event *ev)
{
	if (!ev) {
		return;
	}
	switch (ev->type) {
	case SDL_KEYDOWN: {
		if (ev->key.repeat) {
			return;
		}
		updateDevice(0, INPUT_CLASS_MKB);
		s32 sc = ev->key.keysym.scancode;
		if (sc < 0 || sc >= VK_KEYBOARD_COUNT) {
			return;
		}
		u32 chord = chordVkForKeysym(sc, ev->key.keysym.mod);
		s_KeyDownChordVk[sc] = chord;
		fireVk(chord ? chord : (u32)sc, true);
		break;
	}
	case SDL_KEYUP: {
		if (ev->key.repeat) {
			return;
		}
		updateDevice(0, INPUT_CLASS_MKB);
		s32 sc = ev->key.keysym.scancode;
		if (sc < 0 || sc >= VK_KEYBOARD_COUNT) {
			return; // never a keyboard key: it would alias a mouse or pad code
		}
		u32 vk = s_KeyDownChordVk[sc] ? s_KeyDownChordVk[sc] : (u32)sc;
		s_KeyDownChordVk[sc] = 0;
		fireVk(vk, false);
		break;
	}
	case SDL_MOUSEMOTION:
		updateDevice(0, INPUT_CLASS_MKB);
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		updateDevice(0, INPUT_CLASS_MKB);
		if (ev->button.button >= 1 && ev->button.button <= 5) {
			fireVk(VK_MOUSE_BEGIN - 1 + ev->button.button, ev->type == SDL_MOUSEBUTTONDOWN);
		}
		break;
	case SDL_MOUSEWHEEL:
		updateDevice(0, INPUT_CLASS_MKB);
		if (ev->wheel.y > 0) {
			fireVk(VK_MOUSE_WHEEL_UP, true);
		} else if (ev->wheel.y < 0) {
			fireVk(VK_MOUSE_WHEEL_DN, true);
		}
		break;
	case SDL_JOYAXISMOTION:
		if (s_isGameControllerInstance(ev->jaxis.which)) {
			return;
		}
		if (ev->jaxis.value < -4000 || ev->jaxis.value > 4000) {
			updateDevice(1, classifyJoystickInstance(ev->jaxis.which));
		}
		s_padAxis(0, ev->jaxis.axis, ev->jaxis.value);
		break;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		if (s_isGameControllerInstance(ev->jbutton.which)) {
			return;
		}
		updateDevice(1, classifyJoystickInstance(ev->jbutton.which));
		if (ev->jbutton.button < VK_JOY_BLOCK) {
			fireVk(vkPad(0, ev->jbutton.button), ev->type == SDL_JOYBUTTONDOWN);
		}
		break;
	case SDL_CONTROLLERAXISMOTION: {
		s32 player = s_controllerPlayer(ev->caxis.which);
		if (ev->caxis.value < -4000 || ev->caxis.value > 4000) {
			updateDevice(1, classifyControllerInstance(ev->caxis.which));
		}
		s_padAxis(player, ev->caxis.axis, ev->caxis.value);
		break;
	}
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP: {
		s32 player = s_controllerPlayer(ev->cbutton.which);
		updateDevice(1, classifyControllerInstance(ev->cbutton.which));
		bool down = ev->type == SDL_CONTROLLERBUTTONDOWN;
		if (ev->cbutton.button >= VK_PAD_BUTTON_COUNT) {
			return; // would land on the stick directions of the block
		}
		u32 vk = vkPad(player, ev->cbutton.button);
		if (sysLogGetVerbose()) {
			sysLogPrintf(LOG_VERBOSE, "DIAG btn: SDL btn=%d player=%d vk=%u %s ctrl=%p", ev->cbutton.button, player, vk,
				down ? "DOWN" : "UP", (void *)SDL_GameControllerFromInstanceID(ev->cbutton.which));
		}
		fireVk(vk, down);
		break;
	}
	default:
		break;
	}
}

// [SECTION] polling

void applyRadialStick2D(f32 *x, f32 *y, f32 dz, f32 sens)
{
	f32 m = sqrtf(*x * *x + *y * *y);
	if (m < 0.00001f || m <= dz) {
		*x = 0.0f;
		*y = 0.0f;
		return;
	}
	f32 k = ((m - dz) / (1.0f - dz)) / m * sens;
	*x = fminf(1.0f, fmaxf(-1.0f, *x * k));
	*y = fminf(1.0f, fmaxf(-1.0f, *y * k));
}

static f32 s_clampUnit(f32 v)
{
	return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}

static void s_setAxisPair(s32 player, s32 actionX, s32 actionY, f32 x, f32 y)
{
	ActionState *sx = &s_State[player][actionX];
	ActionState *sy = &s_State[player][actionY];
	sx->value = s_clampUnit(x);
	sy->value = s_clampUnit(y);
	sx->held = sx->value != 0.0f;
	sy->held = sy->value != 0.0f;
}

static void actionmapZeroGameplayAxes(s32 player, bool move, bool aim)
{
	if (move) {
		s_setAxisPair(player, ACTION_AXIS_MOVE_X, ACTION_AXIS_MOVE_Y, 0.0f, 0.0f);
	}
	if (aim) {
		s_setAxisPair(player, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y, 0.0f, 0.0f);
	}
}

static f32 s_axisUnit(SDL_GameController *gc, s32 axis)
{
	return (f32)SDL_GameControllerGetAxis(gc, (SDL_GameControllerAxis)axis) / 32767.0f;
}

void actionmapPollFrame(void)
{
	s_DiagFrameCount++;
	bool suppressed = gameplayInputSuppressed() != 0;
	bool moveMay = !suppressed && actionLayerAllows(ACTION_AXIS_MOVE_X) && actionLayerAllows(ACTION_AXIS_MOVE_Y);
	bool aimMay = !suppressed && actionLayerAllows(ACTION_AXIS_AIM_X) && actionLayerAllows(ACTION_AXIS_AIM_Y);
	bool diag = sysLogGetVerbose() && s_DiagFrameCount % 120 == 1;

	if (diag) {
		const InputMappingContext *top = actionmapGetActive(0);
		sysLogPrintf(LOG_VERBOSE, "DIAG poll: frame=%u topCtx='%s' menuActive=%d numActiveIMCs=%d pad0=%p", s_DiagFrameCount,
			!top ? "NULL" : top->name ? top->name : "unnamed", g_ImcMenu.active, actionmapGetNumActive(),
			(void *)SDL_GameControllerFromPlayerIndex(0));
		for (s32 i = 0; i < actionmapGetNumActive(); i++) {
			const InputMappingContext *imc = actionmapGetActive(i);
			sysLogPrintf(LOG_VERBOSE, "DIAG poll: IMC[%d]='%s' prio=%d", i, imc->name ? imc->name : "unnamed", imc->priority);
		}
	}

	bool swap = actionmapGetSwapSticks() != 0;
	bool invertY = actionmapGetStickInvertY() != 0;
	bool padFedMove0 = false;
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		SDL_GameController *gc = SDL_GameControllerFromPlayerIndex(p);
		if (!gc) {
			continue;
		}
		if (!moveMay && !aimMay) {
			actionmapZeroGameplayAxes(p, true, true);
			continue;
		}
		s32 moveAxis = swap ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX;
		s32 aimAxis = swap ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
		f32 mx = s_axisUnit(gc, moveAxis);
		f32 my = -s_axisUnit(gc, moveAxis + 1);
		f32 ax = s_axisUnit(gc, aimAxis);
		f32 ay = -s_axisUnit(gc, aimAxis + 1);
		bool rawNonZero = mx != 0.0f || my != 0.0f || ax != 0.0f || ay != 0.0f;
		applyRadialStick2D(&mx, &my, actionmapGetStickDeadzoneMove(), actionmapGetStickSensitivityMove());
		applyRadialStick2D(&ax, &ay, actionmapGetStickDeadzoneAim(), actionmapGetStickSensitivityAim());
		if (invertY) {
			ay = -ay;
		}
		s_setAxisPair(p, ACTION_AXIS_MOVE_X, ACTION_AXIS_MOVE_Y, moveMay ? mx : 0.0f, moveMay ? my : 0.0f);
		s_setAxisPair(p, ACTION_AXIS_AIM_X, ACTION_AXIS_AIM_Y, aimMay ? ax : 0.0f, aimMay ? ay : 0.0f);
		if (p == 0 && moveMay) {
			padFedMove0 = true;
		}
		if (diag && p == 0 && rawNonZero) {
			sysLogPrintf(LOG_VERBOSE, "DIAG axes p%d: raw lx=%d ly=%d rx=%d ry=%d -> mv=%.3f,%.3f av=%.3f,%.3f", p,
				SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX), SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY),
				SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX), SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY),
				(f64)mx, (f64)my, (f64)ax, (f64)ay);
		}
	}

	actionmapZeroGameplayAxes(0, !moveMay, !aimMay);
	if (!moveMay) {
		return;
	}

	// Keyboard movement for player 0, unless the stick already moves player 0.
	const ActionState *st = s_State[0];
	f32 x = (f32)(st[ACTION_MOVE_RIGHT].held != 0) - (f32)(st[ACTION_MOVE_LEFT].held != 0);
	f32 y = (f32)(st[ACTION_MOVE_FORWARD].held != 0) - (f32)(st[ACTION_MOVE_BACKWARD].held != 0);
	bool stickMoves = padFedMove0 && (st[ACTION_AXIS_MOVE_X].value != 0.0f || st[ACTION_AXIS_MOVE_Y].value != 0.0f);
	if (!stickMoves) {
		f32 len = sqrtf(x * x + y * y);
		if (len > 1.0f) {
			x /= len;
			y /= len;
		}
		s_setAxisPair(0, ACTION_AXIS_MOVE_X, ACTION_AXIS_MOVE_Y, x, y);
	}

	if (sysLogGetVerbose() && s_DiagFrameCount % 120 == 1) {
		f32 mvx = st[ACTION_AXIS_MOVE_X].value, mvy = st[ACTION_AXIS_MOVE_Y].value;
		f32 avx = st[ACTION_AXIS_AIM_X].value, avy = st[ACTION_AXIS_AIM_Y].value;
		if (mvx != 0.0f || mvy != 0.0f || avx != 0.0f || avy != 0.0f) {
			sysLogPrintf(LOG_VERBOSE, "DIAG axis: move=%.3f,%.3f aim=%.3f,%.3f fwd=%d back=%d left=%d right=%d",
				(f64)mvx, (f64)mvy, (f64)avx, (f64)avy, st[ACTION_MOVE_FORWARD].held, st[ACTION_MOVE_BACKWARD].held,
				st[ACTION_MOVE_LEFT].held, st[ACTION_MOVE_RIGHT].held);
		}
	}
}

// [SECTION] frame end

void actionmapEndFrame(void)
{
	// 1. Actions bound to a wheel key in an active context.
	bool seen[ACTION_COUNT] = {};
	s_NumWheelActions = 0;
	for (s32 i = 0; i < actionmapGetNumActive(); i++) {
		const InputMappingContext *imc = actionmapGetActive(i);
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			if (!imc->has_mapping[a] || seen[a]) {
				continue;
			}
			for (s32 slot = 0; slot < ACTIONMAP_MAX_TRIGGERS; slot++) {
				u32 vk = imc->mappings[a].triggers[slot].vk;
				if (vk == VK_MOUSE_WHEEL_UP || vk == VK_MOUSE_WHEEL_DN) {
					if (s_NumWheelActions < ACTION_COUNT) {
						s_WheelActions[s_NumWheelActions++] = a;
					}
					seen[a] = true;
					break;
				}
			}
		}
	}

	// 2. The last device changes only after it has been steady for a while.
	u32 now = actionmapNow();
	if ((s_RawDevice != s_LastDevice || s_RawInputClass != s_LastInputClass)
			&& now - s_DeviceChangeTime >= DEVICE_SETTLE_MS) {
		s_LastDevice = s_RawDevice;
		s_LastInputClass = s_RawInputClass;
	}

	// 3. Edges live one frame; a wheel notch is released now, visible next frame.
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			s_State[p][a].pressed = 0;
			s_State[p][a].released = 0;
		}
	}
	for (s32 i = 0; i < s_NumWheelActions; i++) {
		// Wheel keys are the mouse's, so player 0's. A wheel action that a key or button holds stays held: the
		// notch has no release of its own, the key has.
		const s32 a = s_WheelActions[i];
		if (s_WheelPressed[a]) {
			s_stateUp(&s_State[0][a], now);
		}
	}
	memset(s_WheelPressed, 0, sizeof(s_WheelPressed));
}

// [SECTION] queries

s32 actionLayerAllows(s32 action)
{
	bool gameplayOnly = actionIsGameplayOnly(action) != 0;
	LayerHandle top = inputLayerTop();
	if (gameplayOnly && top.def && top.def->action_set && top.def->action_set_count >= 1) {
		for (s32 i = 0; i < top.def->action_set_count; i++) {
			if (top.def->action_set[i] == action) {
				return 1;
			}
		}
		return 0;
	}
	if (gameplayOnly) {
		return gameplayInputSuppressed() ? 0 : 1;
	}
	return 1;
}

/* A menu over the editor's free-fly owns input: the top context is neither gameplay nor the editor's panel. */
static bool s_menuOwnsInput(void)
{
	const InputContext *top = inputCtxGetTop();
	return top && top != &g_CtxGameplay && top != &g_CtxForgeEditor;
}

/* The state behind a query, or null when the player, action, layer filter or free-fly block says no. */
static const ActionState *s_query(s32 player, s32 action, bool freeflyBlocks)
{
	if (player < 0 || player >= ACTIONMAP_MAX_PLAYERS || action < 0 || action >= ACTION_COUNT) {
		return NULL;
	}
	if (!actionLayerAllows(action)) {
		return NULL;
	}
	// A menu opened in free-fly (pause, agent selection) still needs its accept and cancel (use and cancel-use lie
	// inside the blocked range); the gameplay actions of that range stay silenced by the menu itself.
	if (freeflyBlocks && actionIsBlockedInFreefly(action) && forgeIsFreefly()
			&& !(s_menuOwnsInput() && !actionIsGameplayOnly(action))) {
		return NULL;
	}
	return &s_State[player][action];
}

s32 actionPressed(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	return st ? st->pressed : 0;
}

s32 actionHeld(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	return st ? st->held : 0;
}

s32 actionReleased(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	return st ? st->released : 0;
}

f32 actionValue(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	return st ? st->value : 0.0f;
}

void actionAxis(s32 player, s32 action, f32 *out_x, f32 *out_y)
{
	if (!out_x || !out_y) {
		return;
	}
	*out_x = 0.0f;
	*out_y = 0.0f;
	if (!s_query(player, action, false)) {
		return;
	}
	const ActionState *st = s_State[player];
	if (action == ACTION_AXIS_MOVE_X || action == ACTION_AXIS_MOVE_Y) {
		*out_x = st[ACTION_AXIS_MOVE_X].value;
		*out_y = st[ACTION_AXIS_MOVE_Y].value;
	} else if (action == ACTION_AXIS_AIM_X || action == ACTION_AXIS_AIM_Y) {
		*out_x = st[ACTION_AXIS_AIM_X].value;
		*out_y = st[ACTION_AXIS_AIM_Y].value;
	} else {
		*out_x = st[action].value;
	}
}

s32 actionHeldForMs(s32 player, s32 action, s32 threshold_ms)
{
	const ActionState *st = s_query(player, action, true);
	if (!st || !st->held || st->down_time_ms == 0) {
		return 0;
	}
	return threshold_ms <= 0 || actionmapNow() - st->down_time_ms >= (u32)threshold_ms;
}

s32 actionWasTap(s32 player, s32 action, s32 max_hold_ms)
{
	const ActionState *st = s_query(player, action, true);
	if (!st || !st->released || st->hold_consumed || st->down_time_ms == 0) {
		return 0;
	}
	s64 dt = (s64)st->up_time_ms - (s64)st->down_time_ms;
	return dt >= 0 && dt < max_hold_ms;
}

s32 actionLastGestureHoldMs(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	if (!st || !st->released || st->down_time_ms == 0) {
		return 0;
	}
	s64 dt = (s64)st->up_time_ms - (s64)st->down_time_ms;
	return dt > 0 ? (s32)dt : 0;
}

void actionConsumeHold(s32 player, s32 action)
{
	if (!s_query(player, action, true)) {
		return;
	}
	ActionState *st = &s_State[player][action];
	st->hold_consumed = 1;
	st->hold_pin_full_until_ms = actionmapNow() + HOLD_PIN_MS;
}

s32 actionHoldConsumed(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, true);
	return st ? st->hold_consumed : 0;
}

f32 actionHoldProgress(s32 player, s32 action, s32 threshold_ms)
{
	if (threshold_ms < 1 || !s_query(player, action, true)) {
		return 0.0f;
	}
	ActionState *st = &s_State[player][action];
	u32 now = actionmapNow();
	if (st->hold_pin_full_until_ms != 0) {
		if (s_ahead(st->hold_pin_full_until_ms, now)) {
			return 1.0f;
		}
		st->hold_pin_full_until_ms = 0;
	}
	if (st->hold_consumed) {
		return 0.0f;
	}
	if (st->held && st->down_time_ms != 0) {
		s32 elapsed = (s32)(now - st->down_time_ms);
		if (elapsed < 0) {
			return 0.0f;
		}
		f32 progress = fminf(1.0f, (f32)elapsed / (f32)threshold_ms);
		st->hold_vis_last_down_progress = progress;
		return progress;
	}
	if (st->hold_vis_grace_until_ms != 0 && s_ahead(st->hold_vis_grace_until_ms, now)) {
		return st->hold_vis_last_down_progress;
	}
	return 0.0f;
}

u32 actionHoldPressStartMs(s32 player, s32 action)
{
	const ActionState *st = s_query(player, action, false);
	return (st && st->held) ? st->down_time_ms : 0;
}

s32 actionmapGetLastDevice(void)
{
	return s_LastDevice;
}

s32 actionmapGetLastInputClass(void)
{
	return s_LastInputClass;
}

// [SECTION] flushing

static void actionmapFlushStateSlot(ActionState *st)
{
	if (st->held) {
		st->released = 1;
		st->up_time_ms = actionmapNow();
	}
	st->held = 0;
	st->pressed = 0;
	st->value = 0.0f;
	st->hold_consumed = 0;
	st->hold_pin_full_until_ms = 0;
	st->hold_vis_grace_until_ms = 0;
	st->hold_vis_last_down_progress = 0.0f;
}

void actionmapFlushGameplayState(void)
{
	for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
		for (s32 a = 0; a < ACTION_COUNT; a++) {
			if (actionIsGameplayOnly(a)) {
				actionmapFlushStateSlot(&s_State[p][a]);
			}
		}
	}
	memset(s_StickHeld, 0, sizeof(s_StickHeld));
}

void actionmapFlushActionSet(const s32 *actions, s32 action_count)
{
	if (!actions || action_count <= 0) {
		return;
	}
	for (s32 i = 0; i < action_count; i++) {
		s32 a = actions[i];
		if (a < 0 || a >= ACTION_COUNT) {
			continue;
		}
		for (s32 p = 0; p < ACTIONMAP_MAX_PLAYERS; p++) {
			actionmapFlushStateSlot(&s_State[p][a]);
		}
	}
}

// [SECTION] cheats and smoke

s32 actionmapCheckCheat(const s32 *seq, s32 len)
{
	if (!seq || len < 1 || len > CHEAT_RING || s_CheatCount < len) {
		return 0;
	}
	for (s32 i = 0; i < len; i++) {
		// The last len presses, oldest first.
		s32 idx = (s_CheatHead - len + i + CHEAT_RING) % CHEAT_RING;
		if (s_CheatBuf[idx] != seq[i]) {
			return 0;
		}
	}
	return 1;
}

void actionmapClearCheat(void)
{
	memset(s_CheatBuf, 0, sizeof(s_CheatBuf));
	s_CheatHead = 0;
	s_CheatCount = 0;
}

s32 actionmapInjectStateForSmoke(s32 player, s32 action, s32 down)
{
	if (!smokeHarnessIsActive()) {
		return 0;
	}
	if (player < 0 || player >= ACTIONMAP_MAX_PLAYERS || action < 0 || action >= ACTION_COUNT) {
		return 0;
	}
	ActionState *st = &s_State[player][action];
	if (down) {
		s_stateDown(st, action, actionmapNow());
	} else {
		s_stateUp(st, actionmapNow());
	}
	return 1;
}

s32 actionmapResolveByName(const char *name)
{
	if (!name || !name[0]) {
		return -1;
	}
	static const struct {
		const char *name;
		s32 action;
	} aliases[] = {
		{"ACTION_INTERACT", ACTION_USE},
		{"ACTION_MENU_ACCEPT", ACTION_USE},
		{"ACTION_MENU_CANCEL", ACTION_CANCEL_USE},
		{"ACTION_MENU_CONTEXT", ACTION_MENU_SECONDARY},
		{"ACTION_MENU_SOCIAL", ACTION_MENU_TERTIARY},
	};
	// The smoke table: every enumerator name, then the aliases; then the profile names.
	for (s32 a = 0; a < ACTION_COUNT; a++) {
		if (strcmp(actionmapGetActionEnumName(a), name) == 0) {
			return a;
		}
	}
	for (const auto &e : aliases) {
		if (strcmp(e.name, name) == 0) {
			return e.action;
		}
	}
	s32 a = actionmapFindActionByName(name);
	return a < ACTION_COUNT ? a : -1;
}
