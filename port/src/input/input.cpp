/*
 * Input devices: the layer between SDL2's joystick and game-controller
 * subsystems and the rest of input.
 *
 * Player slots. Four slots, one game controller each at most. Slot 0 is
 * also the keyboard and mouse player, so it always counts as connected;
 * slots 1 to 3 count while they hold a controller (or while
 * "Input.FakeGamepads" pretends they do). A controller's SDL player index
 * is its slot: the action map reads it back to find the player of a pad
 * event, so opening and closing a slot keeps the two in step.
 *
 * Assignment. At start-up the slots first take back the devices they held
 * last time ("Input.PlayerN.ControllerIndex", an SDL device index); the
 * remaining controllers fill free slots from "Input.FirstGamepadNum" up.
 * Joysticks that SDL does not know as game controllers are opened as
 * "custom" devices (at most eight) so the action map and key capture see
 * their events. Hot-plugging runs through an SDL event watch, which also
 * records the first key, character and wheel turn for the keyboard half
 * (input_kbm.cpp) while SDL pumps events on the main thread.
 *
 * The console pad record is built from action states, not from the device:
 * every console button follows an action, so rebinding reaches the
 * console-era code too. Analog sticks come from the action map's axes.
 *
 * Index:
 *   [SECTION] state and settings
 *   [SECTION] helpers
 *   [SECTION] slots
 *   [SECTION] custom joysticks
 *   [SECTION] start-up and frame
 *   [SECTION] event watch
 *   [SECTION] device queries
 *   [SECTION] per-slot settings and rumble
 *   [SECTION] console pad
 *   [SECTION] device profiles
 */
#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "config.h"
#include "fs.h"
#include "input_internal.h"
#include "qvgui.h"
#include "system.h"

// [SECTION] state and settings

controllercfg padsCfg[INPUT_MAX_PLAYERS];

// An entry is NULL while its slot is empty. A remembered device index in padsCfg does not mean the
// slot is filled: only an open handle here does.
static SDL_GameController *pads[INPUT_MAX_PLAYERS];
// This array and rawJoystickIds share an index: an entry with a NULL handle has id -1, and opening
// or closing a joystick updates both.
static SDL_Joystick *rawJoysticks[INPUT_MAX_RAW_JOYSTICKS];
static SDL_JoystickID rawJoystickIds[INPUT_MAX_RAW_JOYSTICKS];
// Cached SDL_NumJoysticks(), the bound for every loop over device indices. It has to be refreshed
// before a lookup when devices come or go, or a new device stays out of reach.
static s32 numJoysticks;
// Bit n stands for slot n. It starts at 1 because slot 0 counts even without a controller.
static s32 connectedMask = 1;
static s32 firstController = 0;
static s32 fakeControllers = 0;
static s32 s_UseHidapi = 1;
static s32 s_UseRawInput = 1;

static char inputProfileNamesIni[256] = "Default|Shooter|Accessibility|HOTAS/HOSAS|MKB|Custom";
static char inputDeviceProfilesIni[1024];
static s32 inputActiveProfile = 0;

// The mapping file is read whole by SDL; a real one is well under a megabyte.
#define INPUT_MAPPING_FILE_CAP (16 * 1024 * 1024)

// The four-element arrays run left X, left Y, right X, right Y, which is stick * 2 + axis. The
// default deadzone of 6144 out of 32767 is about 0.19 of full travel.
static void s_defaultPadCfg(controllercfg *cfg)
{
	cfg->rumbleOn = 0;
	cfg->rumbleScale = 0.5f;
	for (s32 i = 0; i < 4; i++) {
		cfg->sens[i] = 1.0f;
		cfg->deadzone[i] = 6144;
	}
	cfg->stickCButtons = 0;
	cfg->swapSticks = 1;
	// -1 means no device is remembered. 0 would not do, as it is a valid SDL device index.
	cfg->deviceIndex = -1;
	cfg->cancelCButtons = 0;
	cfg->invertRStickY = 0;
	// The map follows swapSticks: applied at start-up by inputInit.
	cfg->axisMap[0][0] = 0;
	cfg->axisMap[0][1] = 1;
	cfg->axisMap[1][0] = 2;
	cfg->axisMap[1][1] = 3;
}

void inputConfigInit(void)
{
	configRegisterInt("Input.MouseEnabled", &mouseEnabled, 0, 1);
	configRegisterInt("Input.MouseLockMode", &mouseLockMode, 0, 2);
	configRegisterFloat("Input.MouseSpeedX", &mouseSensX, -30.0f, 30.0f);
	configRegisterFloat("Input.MouseSpeedY", &mouseSensY, -30.0f, 30.0f);
	configRegisterInt("Input.FakeGamepads", &fakeControllers, 0, INPUT_MAX_PLAYERS);
	configRegisterInt("Input.FirstGamepadNum", &firstController, 0, INPUT_MAX_PLAYERS - 1);
	configRegisterInt("Input.UseHIDAPI", &s_UseHidapi, 0, 1);
	configRegisterInt("Input.UseRawInput", &s_UseRawInput, 0, 1);
	configRegisterString("Input.ProfileNames", inputProfileNamesIni, sizeof(inputProfileNamesIni));
	configRegisterInt("Input.ActiveProfile", &inputActiveProfile, 0, INPUT_MAX_PROFILES - 1);
	configRegisterString("Input.DeviceProfiles", inputDeviceProfilesIni, sizeof(inputDeviceProfilesIni));

	// The names follow the element order of deadzone and sens, so reordering them would tie a key
	// to the wrong axis.
	static const char *const s_DeadzoneKeys[4] = { "LStickDeadzoneX", "LStickDeadzoneY", "RStickDeadzoneX",
		"RStickDeadzoneY" };
	static const char *const s_ScaleKeys[4] = { "LStickScaleX", "LStickScaleY", "RStickScaleX", "RStickScaleY" };
	char section[32];
	char key[64];
	for (s32 p = 0; p < INPUT_MAX_PLAYERS; p++) {
		controllercfg *cfg = &padsCfg[p];
		// Keys count players from 1 while slots count from 0: slot 0 is stored under
		// "Input.Player1".
		snprintf(section, sizeof(section), "Input.Player%d", p + 1);
		snprintf(key, sizeof(key), "%s.RumbleScale", section);
		configRegisterFloat(key, &cfg->rumbleScale, 0.0f, 1.0f);
		for (s32 i = 0; i < 4; i++) {
			snprintf(key, sizeof(key), "%s.%s", section, s_DeadzoneKeys[i]);
			configRegisterInt(key, &cfg->deadzone[i], 0, 32767);
		}
		for (s32 i = 0; i < 4; i++) {
			snprintf(key, sizeof(key), "%s.%s", section, s_ScaleKeys[i]);
			configRegisterFloat(key, &cfg->sens[i], -10.0f, 10.0f);
		}
		snprintf(key, sizeof(key), "%s.StickCButtons", section);
		configRegisterInt(key, &cfg->stickCButtons, 0, 1);
		snprintf(key, sizeof(key), "%s.CancelCButtons", section);
		configRegisterInt(key, &cfg->cancelCButtons, 0, 1);
		snprintf(key, sizeof(key), "%s.SwapSticks", section);
		configRegisterInt(key, &cfg->swapSticks, 0, 1);
		snprintf(key, sizeof(key), "%s.InvertRStickY", section);
		configRegisterInt(key, &cfg->invertRStickY, 0, 1);
		snprintf(key, sizeof(key), "%s.ControllerIndex", section);
		configRegisterInt(key, &cfg->deviceIndex, -1, 0x7fffffff);
	}
}

namespace {
// The constructor of the static object below runs during static initialisation, so the keys are
// registered without an explicit call.
struct InputConfigRegistrar {
	InputConfigRegistrar()
	{
		// Defaults go in before registration. A deviceIndex left at its zero-initialised 0 would
		// read as a claim on SDL device 0.
		for (s32 p = 0; p < INPUT_MAX_PLAYERS; p++) {
			s_defaultPadCfg(&padsCfg[p]);
		}
		for (s32 i = 0; i < INPUT_MAX_RAW_JOYSTICKS; i++) {
			rawJoystickIds[i] = -1;
		}
		inputConfigInit();
	}
};
InputConfigRegistrar s_InputConfigRegistrar;
} // namespace

// [SECTION] helpers

static bool s_slotValid(s32 idx)
{
	return idx >= 0 && idx < INPUT_MAX_PLAYERS;
}

// Works in place and keeps the length: each byte outside 32 to 126 becomes one space, so a
// two-byte UTF-8 letter turns into two spaces. A null pointer is accepted and does nothing.
void inputSanitizeConfigString(char *s)
{
	for (; s && *s; s++) {
		if ((u8)*s < 32 || (u8)*s > 126) {
			*s = ' ';
		}
	}
}

// Goes further than inputSanitizeConfigString by also blanking '|', ';' and '=', so a device name
// cannot bring such separators into text built from it.
void inputSanitizeInputDeviceString(char *s)
{
	for (; s && *s; s++) {
		if ((u8)*s < 32 || (u8)*s > 126 || *s == '|' || *s == ';' || *s == '=') {
			*s = ' ';
		}
	}
}

/* A device name as it may appear in a log line: printable, bounded. */
static const char *s_logName(const char *name, char *buf, size_t size)
{
	// A null name becomes an empty string and a long one is cut to fit. Returning buf lets the
	// call sit directly among the log arguments.
	snprintf(buf, size, "%s", name ? name : "");
	inputSanitizeConfigString(buf);
	return buf;
}

// Both tests matter: an empty slot may still remember an index from last time, and that alone does
// not make it the holder.
static s32 inputControllerGetIndexByDeviceIndex(s32 devidx)
{
	for (s32 s = 0; s < INPUT_MAX_PLAYERS; s++) {
		if (pads[s] && padsCfg[s].deviceIndex == devidx) {
			return s;
		}
	}
	return -1;
}

// Instance ids stay fixed while a device is connected, but device indices shift as others come and
// go. Code therefore keeps ids and looks the index up again through this search. The result is -1
// for a device that is no longer listed.
static s32 inputDeviceIndexFromId(s32 id)
{
	if (id < 0) {
		return -1;
	}
	for (s32 i = 0; i < numJoysticks; i++) {
		if (SDL_JoystickGetDeviceInstanceID(i) == id) {
			return i;
		}
	}
	return -1;
}

// Reads the id from the open handle, so it stays right even when device indices have shifted since
// the slot was filled.
static s32 inputControllerGetId(s32 slot)
{
	if (!s_slotValid(slot) || !pads[slot]) {
		return -1;
	}
	return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[slot]));
}

/* The slot holding the controller with instance id `id`, or -1. */
static s32 s_slotOfId(s32 id)
{
	// The id >= 0 test is needed because inputControllerGetId reports -1 for an empty slot; a
	// search for -1 would otherwise match the first empty one.
	for (s32 s = 0; s < INPUT_MAX_PLAYERS && id >= 0; s++) {
		if (inputControllerGetId(s) == id) {
			return s;
		}
	}
	return -1;
}

// An id that is no longer listed gives false, the same answer as for a plain joystick.
static bool s_isGameControllerId(s32 id)
{
	s32 devidx = inputDeviceIndexFromId(id);
	return devidx >= 0 && SDL_IsGameController(devidx);
}

// Prefers the game-controller name, then the joystick name, then a fixed text, so callers never
// get null or an empty string.
static const char *inputDeviceDisplayNameForIndex(s32 devidx)
{
	if (devidx < 0 || devidx >= numJoysticks) {
		return "Unnamed Input Device";
	}
	if (SDL_IsGameController(devidx)) {
		const char *name = SDL_GameControllerNameForIndex(devidx);
		if (name && name[0]) {
			return name;
		}
	}
	const char *name = SDL_JoystickNameForIndex(devidx);
	return name && name[0] ? name : "Unnamed Input Device";
}

// [SECTION] slots

static void inputInitController(s32 slot, s32 devidx)
{
	SDL_GameController *gc = pads[slot];
	controllercfg *cfg = &padsCfg[slot];
	// Records what the device can do, not a player's choice; the player's setting is rumbleScale.
	cfg->rumbleOn = SDL_GameControllerHasRumble(gc) ? 1 : 0;
	SDL_GameControllerSetPlayerIndex(gc, slot);
	cfg->deviceIndex = devidx;
	connectedMask |= 1 << slot;

	char name[128];
	char guid[64];
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(gc)), guid, sizeof(guid));
	sysLogPrintf(LOG_NOTE, "input: assigned controller '%d: (%s)' (id %d) to player %d", devidx,
		s_logName(SDL_GameControllerName(gc), name, sizeof(name)), inputControllerGetId(slot), slot);
	sysLogPrintf(LOG_NOTE, "input: GUID for controller %d: %s", devidx, guid);
}

/* Opens device `devidx` into an empty slot; 0 when the slot is taken or SDL cannot open it. */
static s32 inputTryController(s32 slot, s32 devidx)
{
	if (pads[slot]) {
		return 0;
	}
	SDL_GameController *gc = SDL_GameControllerOpen(devidx);
	if (!gc) {
		return 0;
	}
	// The handle must be stored first, because inputInitController reads it back from pads[slot].
	pads[slot] = gc;
	inputInitController(slot, devidx);
	return 1;
}

// Leaves deviceIndex as it was. Callers that want the slot to forget the device set it to -1
// themselves.
static void inputCloseController(s32 slot)
{
	SDL_GameController *gc = pads[slot];
	if (!gc) {
		return;
	}
	char name[128];
	// Logged before closing, since both the name and the id are read through the handle.
	sysLogPrintf(LOG_NOTE, "input: removed controller '%d: (%s)' (id %d) from player %d", padsCfg[slot].deviceIndex,
		s_logName(SDL_GameControllerName(gc), name, sizeof(name)), inputControllerGetId(slot), slot);
	SDL_GameControllerSetPlayerIndex(gc, -1);
	SDL_GameControllerClose(gc);
	pads[slot] = NULL;
	padsCfg[slot].rumbleOn = 0;
	// Slot 0 keeps its bit, as the keyboard and mouse player is still there.
	if (slot != 0) {
		connectedMask &= ~(1 << slot);
	}
}

/* A new controller takes the first empty slot from "Input.FirstGamepadNum" up. */
static void s_offerController(s32 devidx)
{
	if (s_slotOfId(SDL_JoystickGetDeviceInstanceID(devidx)) >= 0) {
		return; // already seated (start-up assignment saw it before its event)
	}
	// Only the first empty slot is tried. When all of them are taken, the controller stays
	// connected but without a player.
	for (s32 s = firstController; s < INPUT_MAX_PLAYERS; s++) {
		if (!pads[s]) {
			inputTryController(s, devidx);
			return;
		}
	}
}

// Seats the controller with instance id `id` in slot `cidx`, or empties the slot when `id` is
// negative. Returns 1 on success; 0 means a bad slot, an already empty slot to clear, an id that
// is not a listed game controller, or a failed open.
s32 inputAssignController(s32 cidx, s32 id)
{
	if (!s_slotValid(cidx)) {
		return 0;
	}
	if (id < 0) {
		if (!pads[cidx]) {
			return 0;
		}
		inputCloseController(cidx);
		padsCfg[cidx].deviceIndex = -1;
		return 1;
	}
	s32 devidx = inputDeviceIndexFromId(id);
	if (devidx < 0 || !SDL_IsGameController(devidx)) {
		return 0;
	}
	// Already in place: report success without closing and reopening the device.
	if (inputControllerGetId(cidx) == id) {
		return 1;
	}
	// A controller belongs to one slot, so its former holder gives it up. Clearing the remembered
	// index as well keeps two slots from claiming the same device at the next start.
	for (s32 s = 0; s < INPUT_MAX_PLAYERS; s++) {
		if (s != cidx && inputControllerGetId(s) == id) {
			inputCloseController(s);
			padsCfg[s].deviceIndex = -1;
		}
	}
	// inputTryController refuses a taken slot, so the present holder has to go first.
	inputCloseController(cidx);
	return inputTryController(cidx, devidx);
}

s32 inputGetAssignedControllerId(s32 cidx)
{
	return inputControllerGetId(cidx);
}

void *inputGetPad(s32 idx)
{
	return s_slotValid(idx) ? pads[idx] : NULL;
}

s32 inputControllerConnected(s32 idx)
{
	if (!s_slotValid(idx)) {
		return 0;
	}
	// An open controller counts whatever the mask says, because "Input.FakeGamepads" can replace
	// the mask at start-up with one that lacks this slot's bit.
	return pads[idx] ? 1 : (connectedMask >> idx) & 1;
}

s32 inputControllerMask(void)
{
	return connectedMask;
}

// [SECTION] custom joysticks

static s32 inputRawJoystickIndexFromId(s32 id)
{
	for (s32 i = 0; i < INPUT_MAX_RAW_JOYSTICKS; i++) {
		if (rawJoysticks[i] && rawJoystickIds[i] == id) {
			return i;
		}
	}
	return -1;
}

// Does nothing for an index out of range, a game controller, a joystick that is already open or a
// full table. Game controllers are left to the slots.
static void inputOpenRawJoystick(s32 devidx)
{
	if (devidx < 0 || devidx >= numJoysticks || SDL_IsGameController(devidx)) {
		return;
	}
	SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(devidx);
	// The same joystick can be met twice, once in the start-up scan and again through its added
	// event.
	if (inputRawJoystickIndexFromId(id) >= 0) {
		return;
	}
	for (s32 i = 0; i < INPUT_MAX_RAW_JOYSTICKS; i++) {
		if (!rawJoysticks[i]) {
			SDL_Joystick *joy = SDL_JoystickOpen(devidx);
			if (!joy) {
				return;
			}
			rawJoysticks[i] = joy;
			rawJoystickIds[i] = SDL_JoystickInstanceID(joy);
			char name[128];
			sysLogPrintf(LOG_NOTE, "input: opened custom joystick '%d: (%s)' (id %d)", devidx,
				s_logName(SDL_JoystickName(joy), name, sizeof(name)), rawJoystickIds[i]);
			return;
		}
	}
}

// SDL reports the removal of game controllers as joystick removals too, so an id that is not in
// the table is normal and ignored.
static void inputCloseRawJoystick(s32 id)
{
	s32 i = inputRawJoystickIndexFromId(id);
	if (i < 0) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "input: closed custom joystick id %d", id);
	SDL_JoystickClose(rawJoysticks[i]);
	rawJoysticks[i] = NULL;
	rawJoystickIds[i] = -1;
}

// [SECTION] start-up and frame

static void inputInitAllControllers(void)
{
	SDL_GameControllerUpdate();
	numJoysticks = SDL_NumJoysticks();
	connectedMask = 1;

	// Slots first take back the devices they held last time.
	for (s32 s = 0; s < INPUT_MAX_PLAYERS; s++) {
		s32 devidx = padsCfg[s].deviceIndex;
		if (devidx < 0 || devidx >= numJoysticks) {
			continue; // beyond today's devices: kept for the day it is back
		}
		// If two slots remember the same device, the lower one wins. With slots 0 and 1 both set
		// to device 2, slot 0 opens it, then slot 1 finds holder 0 and forgets its index.
		s32 holder = inputControllerGetIndexByDeviceIndex(devidx);
		if (!SDL_IsGameController(devidx) || (holder >= 0 && holder != s) || !inputTryController(s, devidx)) {
			padsCfg[s].deviceIndex = -1;
		}
	}
	for (s32 i = 0; i < numJoysticks; i++) {
		if (SDL_IsGameController(i)) {
			if (s_slotOfId(SDL_JoystickGetDeviceInstanceID(i)) >= 0) {
				continue;
			}
			// A taken slot makes inputTryController return 0, so the loop moves on until one
			// accepts the controller or the slots run out.
			for (s32 s = firstController; s < INPUT_MAX_PLAYERS; s++) {
				if (inputTryController(s, i)) {
					break;
				}
			}
		} else {
			inputOpenRawJoystick(i);
		}
	}
	// Replaces the bits set while assigning. A value of 3 gives (1 << 3) - 1 = 7, so slots 0 to 2
	// count as connected.
	if (fakeControllers > 0) {
		connectedMask = (1 << fakeControllers) - 1;
	}
}

s32 inputInit(void)
{
	// These hints choose SDL's joystick drivers and have to be set before the subsystem starts
	// below, as that is when SDL reads them.
	if (s_UseHidapi) {
		static const char *const s_Hints[] = { "SDL_JOYSTICK_HIDAPI_GAMECUBE", "SDL_JOYSTICK_HIDAPI_PS5",
			"SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_HIDAPI_PS4", "SDL_JOYSTICK_HIDAPI_SWITCH",
			"SDL_JOYSTICK_HIDAPI_JOY_CONS", "SDL_JOYSTICK_HIDAPI_PS4_RUMBLE", "SDL_JOYSTICK_HIDAPI_PS5_RUMBLE",
			"SDL_JOYSTICK_HIDAPI_COMBINE_JOY_CONS", "SDL_JOYSTICK_HIDAPI_PS3", "SDL_JOYSTICK_HIDAPI_WII" };
		for (const char *hint : s_Hints) {
			SDL_SetHint(hint, "1");
		}
	}
	if (s_UseRawInput) {
		SDL_SetHint("SDL_JOYSTICK_RAWINPUT", "1");
		SDL_SetHint("SDL_JOYSTICK_RAWINPUT_CORRELATE_XINPUT", "1");
	}
	if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC)) {
		if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
			sysLogPrintf(LOG_WARNING, "input: could not start SDL's game controllers: %s", SDL_GetError());
		}
	}

	// Mappings are loaded before any device is opened, because they decide which joysticks
	// SDL_IsGameController accepts, and so which become players and which custom devices. A size
	// of 0 skips the step.
	const s32 size = fsFileSize("$S/gamecontrollerdb.txt");
	if (size > INPUT_MAPPING_FILE_CAP) {
		sysLogPrintf(LOG_WARNING, "input: gamecontrollerdb.txt is too large (%d bytes), mappings not loaded", size);
	} else if (size != 0) {
		char path[1025];
		if (fsFullPath("$S/gamecontrollerdb.txt", path, sizeof(path))) {
			s32 n = SDL_GameControllerAddMappingsFromFile(path);
			if (n >= 0) {
				sysLogPrintf(LOG_NOTE, "input: added %d controller mappings from %s", n, path);
			}
		}
	}

	inputInitAllControllers();
	SDL_DelEventWatch(inputEventFilter, NULL); // a second start must not watch twice
	SDL_AddEventWatch(inputEventFilter, NULL);
	inputInitKeyNames();

	if (mouseLockMode != MLOCK_AUTO) {
		inputLockMouse(mouseLockMode == MLOCK_ON);
	}
	// Rebuilds each axisMap from the setting, which may differ from the default by now.
	for (s32 s = 0; s < INPUT_MAX_PLAYERS; s++) {
		inputControllerSetSticksSwapped(s, padsCfg[s].swapSticks);
	}
	return connectedMask;
}

void inputUpdate(void)
{
	SDL_GameControllerUpdate();
	if (mouseEnabled) {
		inputUpdateMouse();
	}
}

// Stops the event watch first so no device event can refill a slot during the reset. Handles are
// closed directly, without log lines. Mouse settings, profile names and device rules are left
// alone.
void inputResetForTests(void)
{
	SDL_DelEventWatch(inputEventFilter, NULL);
	for (s32 s = 0; s < INPUT_MAX_PLAYERS; s++) {
		if (pads[s]) {
			SDL_GameControllerSetPlayerIndex(pads[s], -1);
			SDL_GameControllerClose(pads[s]);
			pads[s] = NULL;
		}
		s_defaultPadCfg(&padsCfg[s]);
	}
	for (s32 i = 0; i < INPUT_MAX_RAW_JOYSTICKS; i++) {
		if (rawJoysticks[i]) {
			SDL_JoystickClose(rawJoysticks[i]);
		}
		rawJoysticks[i] = NULL;
		rawJoystickIds[i] = -1;
	}
	numJoysticks = 0;
	connectedMask = 1;
	firstController = 0;
	fakeControllers = 0;
	lastKey = 0;
	lastChar = 0;
	mouseWheel = 0;
}

// [SECTION] event watch

/* The pad key of a stick or trigger moved past a third of the way, or 0. */
static u32 s_axisKey(s32 axis, s32 value)
{
	// 7680 of 32767 is about 23 percent of full travel.
	const s32 threshold = 7680;
	if (axis >= 0 && axis <= 3) {
		if (value < -threshold) {
			// Each stick axis has two consecutive codes, negative direction first. Axis 1 at 20000
			// gives VK_JOY1_LSTICK_LEFT + 2 * 1 + 1, the fourth code of the block.
			return VK_JOY1_LSTICK_LEFT + 2 * axis;
		}
		if (value > threshold) {
			return VK_JOY1_LSTICK_LEFT + 2 * axis + 1;
		}
		return 0;
	}
	// Triggers have one code each, since only their positive direction counts.
	if ((axis == 4 || axis == 5) && value > threshold) {
		return VK_JOY1_LTRIG + (axis - 4);
	}
	return 0;
}

// lastKey and lastChar keep the first input seen: while one is nonzero, later input does not
// replace it until it is set back to zero. SDL ignores the return value of an event watch, so
// returning 0 does not drop the event.
s32 inputEventFilter(void *data, SDL_Event *ev)
{
	(void)data;
	switch (ev->type) {
	case SDL_KEYDOWN:
		if (!lastKey) {
			lastKey = ev->key.keysym.scancode;
		}
		break;
	case SDL_TEXTINPUT:
		// Takes only the first byte, and only when it is ASCII, so a lone byte of a longer UTF-8
		// character is never recorded.
		if (!lastChar && (u8)ev->text.text[0] >= 1 && (u8)ev->text.text[0] <= 127) {
			lastChar = ev->text.text[0];
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
		// Buttons past X2 would alias the wheel and pad codes.
		if (!lastKey && ev->button.button >= SDL_BUTTON_LEFT && ev->button.button <= SDL_BUTTON_X2) {
			// SDL numbers buttons from 1, hence the - 1: left gives VK_MOUSE_BEGIN and X2, button
			// 5, gives VK_MOUSE_BEGIN + 4.
			lastKey = VK_MOUSE_BEGIN - 1 + ev->button.button;
		}
		break;
	case SDL_MOUSEWHEEL:
		// Holds the latest wheel event rather than a sum, and is updated even when lastKey is
		// already set.
		mouseWheel = ev->wheel.y;
		if (!lastKey && ev->wheel.y != 0) {
			lastKey = ev->wheel.y > 0 ? VK_MOUSE_WHEEL_UP : VK_MOUSE_WHEEL_DN;
		}
		break;
	case SDL_JOYAXISMOTION:
		// SDL sends joystick events for game controllers as well. They are skipped here because
		// the controller events below record them with the code of their slot.
		if (!lastKey && !s_isGameControllerId(ev->jaxis.which)) {
			lastKey = s_axisKey(ev->jaxis.axis, ev->jaxis.value);
		}
		break;
	case SDL_JOYBUTTONDOWN:
		// A button number of VK_JOY_BLOCK or more would run into the codes of the next slot.
		// Custom joysticks all share the codes of slot 0.
		if (!lastKey && ev->jbutton.button < VK_JOY_BLOCK && !s_isGameControllerId(ev->jbutton.which)) {
			lastKey = VK_JOY1_BEGIN + ev->jbutton.button;
		}
		break;
	case SDL_JOYDEVICEADDED:
		// The count comes first, as inputOpenRawJoystick rejects an index at or beyond it.
		numJoysticks = SDL_NumJoysticks();
		inputOpenRawJoystick(ev->jdevice.which);
		break;
	case SDL_JOYDEVICEREMOVED:
		numJoysticks = SDL_NumJoysticks();
		// For a removal `which` is an instance id, while for an added device it is a device index.
		// The controller events below differ in the same way.
		inputCloseRawJoystick(ev->jdevice.which);
		break;
	case SDL_CONTROLLERAXISMOTION:
		if (!lastKey) {
			u32 vk = s_axisKey(ev->caxis.axis, ev->caxis.value);
			s32 slot = s_slotOfId(ev->caxis.which);
			// Each slot's codes lie VK_JOY_BLOCK apart, so slot 2 adds two blocks. A controller
			// without a slot gives -1 and is recorded as slot 0. A zero key must stay zero, or a
			// resting stick would count as input.
			if (vk && slot > 0) {
				vk += VK_JOY_BLOCK * slot;
			}
			lastKey = vk;
		}
		break;
	case SDL_CONTROLLERBUTTONDOWN:
		if (!lastKey && ev->cbutton.button < VK_PAD_BUTTON_COUNT) {
			s32 slot = s_slotOfId(ev->cbutton.which);
			lastKey = VK_JOY1_BEGIN + ev->cbutton.button + VK_JOY_BLOCK * (slot > 0 ? slot : 0);
		}
		break;
	case SDL_CONTROLLERDEVICEADDED:
		numJoysticks = SDL_NumJoysticks();
		s_offerController(ev->cdevice.which);
		break;
	case SDL_CONTROLLERDEVICEREMOVED: {
		s32 slot = s_slotOfId(ev->cdevice.which);
		if (slot >= 0) {
			inputCloseController(slot);
			// Device indices shift after a removal, so the old number could soon name another
			// device.
			padsCfg[slot].deviceIndex = -1;
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

// [SECTION] device queries

s32 inputGetConnectedControllers(s32 *out)
{
	// `out` needs room for INPUT_MAX_RAW_JOYSTICKS ids, and null only counts. The result is the
	// full count and can exceed the number written, so callers must bound their loops.
	s32 n = 0;
	for (s32 i = 0; i < numJoysticks; i++) {
		if (SDL_IsGameController(i)) {
			if (out && n < INPUT_MAX_RAW_JOYSTICKS) {
				out[n] = SDL_JoystickGetDeviceInstanceID(i);
			}
			n++;
		}
	}
	return n;
}

s32 inputGetConnectedInputDevices(s32 *out)
{
	s32 n = 0;
	for (s32 i = 0; i < numJoysticks; i++) {
		if (out && n < INPUT_MAX_RAW_JOYSTICKS) {
			out[n] = SDL_JoystickGetDeviceInstanceID(i);
		}
		n++;
	}
	return n;
}

const char *inputGetConnectedControllerName(s32 id)
{
	// The returned text lives in this static buffer and lasts only until the next call.
	static char s_Buf[256];
	s32 devidx = inputDeviceIndexFromId(id);
	if (devidx < 0) {
		return "Invalid";
	}
	const char *name = SDL_GameControllerNameForIndex(devidx);
	snprintf(s_Buf, sizeof(s_Buf), "%d: %s", devidx, name && name[0] ? name : "Unnamed Controller");
	for (char *c = s_Buf; *c; c++) {
		if ((u8)*c > 126) {
			*c = ' ';
		}
	}
	return s_Buf;
}

const char *inputGetConnectedInputDeviceName(s32 id)
{
	static char s_Buf[256];
	s32 devidx = inputDeviceIndexFromId(id);
	if (devidx < 0) {
		return "Invalid";
	}
	snprintf(s_Buf, sizeof(s_Buf), "%d: %s", devidx, inputDeviceDisplayNameForIndex(devidx));
	inputSanitizeInputDeviceString(s_Buf);
	return s_Buf;
}

// Leaves out the device index, which can change between sessions, and builds the key from GUID and
// name. Two units of the same model can therefore share a key. The result lives in a static buffer
// that the next call overwrites.
const char *inputGetConnectedInputDeviceStableKey(s32 id)
{
	static char s_Buf[256];
	s32 devidx = inputDeviceIndexFromId(id);
	if (devidx < 0) {
		return "invalid";
	}
	char guid[64];
	SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(devidx), guid, sizeof(guid));
	snprintf(s_Buf, sizeof(s_Buf), "%s|%s", guid, inputDeviceDisplayNameForIndex(devidx));
	inputSanitizeInputDeviceString(s_Buf);
	return s_Buf;
}

s32 inputGetConnectedInputDeviceClass(s32 id)
{
	s32 devidx = inputDeviceIndexFromId(id);
	if (devidx < 0) {
		return INPUT_CLASS_CUSTOM;
	}
	const s32 isGc = SDL_IsGameController(devidx) ? 1 : 0;
	s32 axes = 0, buttons = 0, hats = 0;
	SDL_Joystick *joy = SDL_JoystickFromInstanceID(id);
	// Remembers whether this call opened the joystick, so that only such a handle is closed again
	// and one owned by a slot or the custom table is left open. If opening fails, the counts stay
	// 0 and the class rests on the name and isGc.
	const bool opened = !joy;
	if (!joy) {
		joy = SDL_JoystickOpen(devidx);
	}
	if (joy) {
		axes = SDL_JoystickNumAxes(joy);
		buttons = SDL_JoystickNumButtons(joy);
		hats = SDL_JoystickNumHats(joy);
		if (opened) {
			SDL_JoystickClose(joy);
		}
	}
	return actionmapClassifyDeviceName(inputDeviceDisplayNameForIndex(devidx), isGc, axes, buttons, hats);
}

// [SECTION] per-slot settings and rumble

static bool s_axisValid(s32 cidx, s32 stick, s32 axis)
{
	return s_slotValid(cidx) && stick >= 0 && stick <= 1 && axis >= 0 && axis <= 1;
}

s32 inputControllerGetSticksSwapped(s32 cidx)
{
	return s_slotValid(cidx) ? padsCfg[cidx].swapSticks : 0;
}

void inputControllerSetSticksSwapped(s32 cidx, s32 swapped)
{
	if (!s_slotValid(cidx)) {
		return;
	}
	controllercfg *cfg = &padsCfg[cidx];
	cfg->swapSticks = swapped;
	// Axes 0 and 1 are the left stick, 2 and 3 the right. Swapped gives {2, 3} then {0, 1};
	// unswapped gives {0, 1} then {2, 3}.
	const u32 first = swapped ? 2 : 0;
	const u32 second = swapped ? 0 : 2;
	cfg->axisMap[0][0] = first;
	cfg->axisMap[0][1] = first + 1;
	cfg->axisMap[1][0] = second;
	cfg->axisMap[1][1] = second + 1;
}

// Dual analog is stored as its opposite, stickCButtons, so both the getter and the setter negate.
s32 inputControllerGetDualAnalog(s32 cidx)
{
	return s_slotValid(cidx) ? !padsCfg[cidx].stickCButtons : 0;
}

void inputControllerSetDualAnalog(s32 cidx, s32 enable)
{
	if (s_slotValid(cidx)) {
		padsCfg[cidx].stickCButtons = !enable;
	}
}

s32 inputControllerGetCancelCButtons(s32 cidx)
{
	return s_slotValid(cidx) ? padsCfg[cidx].cancelCButtons : 0;
}

void inputControllerSetCancelCButtons(s32 cidx, s32 cancel)
{
	if (s_slotValid(cidx)) {
		padsCfg[cidx].cancelCButtons = cancel;
	}
}

s32 inputControllerGetInvertRStickY(s32 cidx)
{
	return s_slotValid(cidx) ? padsCfg[cidx].invertRStickY : 0;
}

void inputControllerSetInvertRStickY(s32 cidx, s32 invert)
{
	if (s_slotValid(cidx)) {
		padsCfg[cidx].invertRStickY = invert;
	}
}

f32 inputControllerGetAxisScale(s32 cidx, s32 stick, s32 axis)
{
	// stick * 2 + axis picks the element: stick 1, axis 1 is 1 * 2 + 1 = 3, the right stick's Y.
	return s_axisValid(cidx, stick, axis) ? padsCfg[cidx].sens[stick * 2 + axis] : 0.0f;
}

void inputControllerSetAxisScale(s32 cidx, s32 stick, s32 axis, f32 value)
{
	if (s_axisValid(cidx, stick, axis)) {
		padsCfg[cidx].sens[stick * 2 + axis] = value;
	}
}

f32 inputControllerGetAxisDeadzone(s32 cidx, s32 stick, s32 axis)
{
	// Callers see a fraction while the config keeps SDL units: the default 6144 reads as about
	// 0.1875.
	return s_axisValid(cidx, stick, axis) ? padsCfg[cidx].deadzone[stick * 2 + axis] / 32767.0f : 0.0f;
}

void inputControllerSetAxisDeadzone(s32 cidx, s32 stick, s32 axis, f32 value)
{
	if (!s_axisValid(cidx, stick, axis)) {
		return;
	}
	// The stored range is the key's, 0 to 32767.
	if (!(value > 0.0f)) {
		// NaN fails the comparison above and lands here too, so it never reaches the integer
		// conversion.
		value = 0.0f;
	} else if (value > 1.0f) {
		value = 1.0f;
	}
	// The fraction is cut off: 0.5 becomes 16383.
	padsCfg[cidx].deadzone[stick * 2 + axis] = (s32)(value * 32767.0f);
}

s32 inputRumbleSupported(s32 idx)
{
	return s_slotValid(idx) ? padsCfg[idx].rumbleOn : 0;
}

void inputRumble(s32 idx, f32 strength, f32 time)
{
	if (!s_slotValid(idx) || !pads[idx] || !(padsCfg[idx].rumbleScale > 0.0f)) {
		return;
	}
	// With a scale of 0.5 and strength 1.0 the product is 0.5, and the motor value becomes 32767
	// of 65535.
	f32 s = padsCfg[idx].rumbleScale * strength;
	u16 motor = 0;
	u32 ms = 0;
	// A strength of zero or less leaves both values at 0, and sending that stops a rumble still
	// running.
	if (s > 0.0f) {
		// Full strength at most: a larger product would wrap to a weak rumble.
		motor = s >= 1.0f ? 0xffff : (u16)(s * 65535.0f);
		// Seconds to whole milliseconds: 0.25 becomes 250.
		ms = time > 0.0f ? (u32)(time * 1000.0f) : 0;
	}
	if (padsCfg[idx].rumbleOn) {
		SDL_GameControllerRumble(pads[idx], motor, motor, ms);
	}
}

f32 inputRumbleGetStrength(s32 cidx)
{
	return s_slotValid(cidx) ? padsCfg[cidx].rumbleScale : 0.0f;
}

void inputRumbleSetStrength(s32 cidx, f32 val)
{
	if (s_slotValid(cidx)) {
		padsCfg[cidx].rumbleScale = val;
	}
}

// [SECTION] console pad

/* Console button bits and the action whose held state sets each (all OR-ed). */
static const struct {
	// Unsigned, because the top bit 0x80000000 does not fit a signed 32-bit value. One action may
	// appear in several rows: ACTION_CROUCH sets three bits at once.
	u32 bit;
	s32 action;
} s_ContToAction[] = {
	{ 0x1, ACTION_CBUTTON_RIGHT },
	{ 0x2, ACTION_CBUTTON_LEFT },
	{ 0x4, ACTION_CBUTTON_DOWN },
	{ 0x8, ACTION_CBUTTON_UP },
	{ 0x10, ACTION_FIRE_SECONDARY },
	{ 0x20, ACTION_FIRE_MODE },
	{ 0x40, ACTION_RELOAD },
	{ 0x80, ACTION_WEAPON_NEXT },
	{ 0x100, ACTION_DPAD_RIGHT },
	{ 0x200, ACTION_DPAD_LEFT },
	{ 0x400, ACTION_DPAD_DOWN },
	{ 0x800, ACTION_DPAD_UP },
	{ 0x1000, ACTION_PAUSE },
	{ 0x2000, ACTION_FIRE_PRIMARY },
	{ 0x4000, ACTION_CANCEL_USE },
	{ 0x8000, ACTION_USE },
	{ 0x100000, ACTION_USE },
	{ 0x200000, ACTION_CANCEL_USE },
	{ 0x20000000, ACTION_CROUCH },
	{ 0x40000000, ACTION_CROUCH },
	{ 0x80000000, ACTION_CROUCH },
};

// The ends map to the full signed byte range, -128 and 127. Values between are scaled by 127 and
// cut toward zero: -0.5 gives -63, and anything smaller than 1/127 in size gives 0.
s32 inputAxisValueToStick(f32 value)
{
	if (value <= -1.0f) {
		return -128;
	}
	if (value >= 1.0f) {
		return 127;
	}
	return (s32)(value * 127.0f);
}

static s8 s_digitalStick(s32 positive, s32 negative)
{
	// Equal inputs cancel to 0, so holding both directions leaves the stick centred.
	const s32 d = positive - negative;
	return d > 0 ? 127 : d < 0 ? -128 : 0;
}

// Returns -1 for a bad slot or null record and 0 otherwise. Buttons and digital directions come
// first, then opposite C buttons are cancelled, and last the analog axes fill in what the keys
// left at zero.
s32 inputReadController(s32 idx, OSContPad *npad)
{
	if (!s_slotValid(idx) || !npad) {
		return -1;
	}
	npad->button = 0;
	// While the menu is active or text is being typed, the game gets a neutral record, so that
	// input does not also act in play.
	if (qvguiIsActive() || textInput) {
		npad->stick_x = 0;
		npad->stick_y = 0;
		npad->rstick_x = 0;
		npad->rstick_y = 0;
		return 0;
	}
	for (const auto &row : s_ContToAction) {
		if (actionHeld(idx, row.action)) {
			npad->button |= row.bit;
		}
	}
	npad->stick_x = s_digitalStick(actionHeld(idx, ACTION_MOVE_RIGHT), actionHeld(idx, ACTION_MOVE_LEFT));
	npad->stick_y = s_digitalStick(actionHeld(idx, ACTION_MOVE_FORWARD), actionHeld(idx, ACTION_MOVE_BACKWARD));
	// Bits 0x1 and 0x2 are right and left, 0x4 and 0x8 down and up. A pair is cleared only when
	// both its bits are set, so 0x7 becomes 0x4.
	if (padsCfg[idx].cancelCButtons) {
		if ((npad->button & 0x3) == 0x3) {
			npad->button &= ~0x3u;
		}
		if ((npad->button & 0xc) == 0xc) {
			npad->button &= ~0xcu;
		}
	}
	// Without a controller the record is finished with the button and digital stick state; the
	// analog axes are read only for a slot that holds one.
	if (!pads[idx]) {
		return 0;
	}
	const s32 mx = inputAxisValueToStick(actionValue(idx, ACTION_AXIS_MOVE_X));
	const s32 my = inputAxisValueToStick(actionValue(idx, ACTION_AXIS_MOVE_Y));
	const s32 ax = inputAxisValueToStick(actionValue(idx, ACTION_AXIS_AIM_X));
	const s32 ay = inputAxisValueToStick(actionValue(idx, ACTION_AXIS_AIM_Y));
	// Keys win over the stick.
	if (npad->stick_x == 0 && mx != 0) {
		npad->stick_x = (s8)mx;
	}
	if (npad->stick_y == 0 && my != 0) {
		npad->stick_y = (s8)my;
	}
	if (ax != 0) {
		npad->rstick_x = (s8)ax;
	}
	if (ay != 0) {
		npad->rstick_y = (s8)ay;
	}
	return 0;
}

// [SECTION] device profiles

const char *inputProfilesGetNamesIni(void)
{
	// Returns the live buffer, so a later set changes the text the caller sees.
	return inputProfileNamesIni;
}

void inputProfilesSetNamesIni(const char *str)
{
	if (!str) {
		return;
	}
	// Longer text is cut to 255 characters. `str` must not point into this same buffer, as
	// snprintf does not allow source and target to overlap.
	snprintf(inputProfileNamesIni, sizeof(inputProfileNamesIni), "%s", str);
	inputSanitizeConfigString(inputProfileNamesIni);
}

s32 inputProfilesGetActive(void)
{
	return inputActiveProfile;
}

void inputProfilesSetActive(s32 idx)
{
	// Clamps to the same range the config key allows, so a negative index selects profile 0 and
	// one too large selects the last.
	inputActiveProfile = idx < 0 ? 0 : idx >= INPUT_MAX_PROFILES ? INPUT_MAX_PROFILES - 1 : idx;
}

const char *inputProfilesGetDeviceRulesIni(void)
{
	return inputDeviceProfilesIni;
}

// Null clears the rules here, whereas inputProfilesSetNamesIni ignores it. The text is cut to 1023
// characters, but '|', ';' and '=' are kept.
void inputProfilesSetDeviceRulesIni(const char *str)
{
	snprintf(inputDeviceProfilesIni, sizeof(inputDeviceProfilesIni), "%s", str ? str : "");
	inputSanitizeConfigString(inputDeviceProfilesIni);
}
