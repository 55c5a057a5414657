#ifndef QV_INPUT_H
#define QV_INPUT_H
/*
 * The input devices: game controllers, other joysticks, keyboard, mouse and
 * text entry, as SDL2 delivers them. Controllers sit in four player slots;
 * the console-era controller code reads each slot as a console pad record
 * (inputReadController). Game code reads actions (actionmap.h), not keys:
 * the key queries here serve key-binding capture, text fields and a few
 * menu and debug paths.
 *
 * Index:
 *   [SECTION] start-up and frame
 *   [SECTION] slots and devices
 *   [SECTION] per-slot settings and rumble
 *   [SECTION] console pad and device profiles
 *   [SECTION] keyboard
 *   [SECTION] mouse
 *   [SECTION] text entry
 */
#include "oslib.h"
#include "types.h"
#include "virtkey.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

#define INPUT_MAX_PLAYERS 4
#define INPUT_MAX_RAW_JOYSTICKS 8
#define INPUT_MAX_PROFILES 6

/* Key-modifier bits (SDL's values). */
enum {
	KM_LSHIFT = 0x0001,
	KM_RSHIFT = 0x0002,
	KM_SHIFT = 0x0003,
	KM_LCTRL = 0x0040,
	KM_RCTRL = 0x0080,
	KM_CTRL = 0x00c0,
	KM_CAPS = 0x2000,
};

typedef enum mouselockmode {
	MLOCK_OFF = 0,
	MLOCK_ON = 1,
	MLOCK_AUTO = 2,
} mouselockmode;

// [SECTION] start-up and frame

/* Registers the Input.* keys; runs as a static constructor before the file is read. */
void inputConfigInit(void);
/* Once, after the configuration is loaded and the window exists; returns the connected-slot mask. */
s32 inputInit(void);
/* Once per frame at the scheduler's frame end: controllers, then the mouse. */
void inputUpdate(void);
/* The program's event path (input_event.cpp): the opening-key check, the
 * GUI, the action map, then the input context stack. The window back-end
 * passes every polled event; non-zero when the event was consumed, and the
 * back-end then skips its own window handling of it. */
s32 inputRouteEvent(const union SDL_Event *ev);

// [SECTION] slots and devices (ids are SDL joystick instance ids)

s32 inputControllerConnected(s32 idx);
s32 inputControllerMask(void);
/* The slot's SDL_GameController, or null. */
void *inputGetPad(s32 idx);
/* 1 when the controller `id` now sits in slot cidx (id < 0 empties the slot). */
s32 inputAssignController(s32 cidx, s32 id);
s32 inputGetAssignedControllerId(s32 cidx);
/* Counts; each writes at most 8 ids when `out` is given. */
s32 inputGetConnectedControllers(s32 *out);
s32 inputGetConnectedInputDevices(s32 *out);
/* Names live in a static buffer until the next call of the same function. */
const char *inputGetConnectedControllerName(s32 id);
const char *inputGetConnectedInputDeviceName(s32 id);
const char *inputGetConnectedInputDeviceStableKey(s32 id);
s32 inputGetConnectedInputDeviceClass(s32 id);

// [SECTION] per-slot settings and rumble (slots 0 to 3; others read 0 and are ignored)

s32 inputControllerGetSticksSwapped(s32 cidx);
void inputControllerSetSticksSwapped(s32 cidx, s32 swapped);
s32 inputControllerGetDualAnalog(s32 cidx);
void inputControllerSetDualAnalog(s32 cidx, s32 enable);
s32 inputControllerGetCancelCButtons(s32 cidx);
void inputControllerSetCancelCButtons(s32 cidx, s32 cancel);
s32 inputControllerGetInvertRStickY(s32 cidx);
void inputControllerSetInvertRStickY(s32 cidx, s32 invert);
/* stick 0 left, 1 right; axis 0 x, 1 y. */
f32 inputControllerGetAxisScale(s32 cidx, s32 stick, s32 axis);
void inputControllerSetAxisScale(s32 cidx, s32 stick, s32 axis, f32 value);
/* 0 to 1 here, stored as 0 to 32767. */
f32 inputControllerGetAxisDeadzone(s32 cidx, s32 stick, s32 axis);
void inputControllerSetAxisDeadzone(s32 cidx, s32 stick, s32 axis, f32 value);

s32 inputRumbleSupported(s32 idx);
/* strength 0 to 1 (scaled by the slot's RumbleScale), time in seconds. */
void inputRumble(s32 idx, f32 strength, f32 time);
f32 inputRumbleGetStrength(s32 cidx);
void inputRumbleSetStrength(s32 cidx, f32 val);

// [SECTION] console pad and device profiles

/* -1 for a bad slot or null record, else 0 with the record filled. */
s32 inputReadController(s32 idx, OSContPad *npad);

const char *inputProfilesGetNamesIni(void);
void inputProfilesSetNamesIni(const char *str);
s32 inputProfilesGetActive(void);
void inputProfilesSetActive(s32 idx);
const char *inputProfilesGetDeviceRulesIni(void);
void inputProfilesSetDeviceRulesIni(const char *str);

// [SECTION] keyboard

s32 inputKeyPressed(u32 vk);
s32 inputKeyJustPressed(u32 vk);
const char *inputGetKeyName(u32 vk);
/* -1 (with a warning) when no key has that name. */
s32 inputGetKeyByName(const char *name);
u32 inputGetLastKey(void);
void inputClearLastKey(void);
u32 inputGetKeyModState(void);

// [SECTION] mouse

void inputLockMouse(s32 lock);
s32 inputMouseIsLocked(void);
/* Position in native framebuffer pixels; 1 when the mouse moved this frame. */
s32 inputMouseGetPosition(s32 *x, s32 *y);
void inputMouseGetRawDelta(s32 *dx, s32 *dy);
void inputMouseGetScaledDelta(f32 *dx, f32 *dy);
void inputMouseGetAbsScaledDelta(f32 *dx, f32 *dy);
void inputMouseGetSpeed(f32 *x, f32 *y);
void inputMouseSetSpeed(f32 x, f32 y);
s32 inputMouseIsEnabled(void);
void inputMouseEnable(s32 enabled);
s32 inputAutoLockMouse(s32 wantlock);
void inputMouseShowCursor(s32 show);
s32 inputGetMouseLockMode(void);
void inputSetMouseLockMode(s32 lockmode);
/* A scripted run's mouse motion (--smoke): added to the motion the next mouse update reads, as if the device had
 * moved by (dx, dy) pixels. */
void inputMouseInjectMotion(s32 dx, s32 dy);

// [SECTION] text entry

void inputStartTextInput(void);
void inputStopTextInput(void);
s32 inputIsTextInputActive(void);
char inputGetLastTextChar(void);
void inputClearLastTextChar(void);
/*
 * One frame of typing into `out` (size outSize) at its end, *curCol being
 * the text length: 1 Return with a text, -1 Escape, else 0.
 */
s32 inputTextHandler(char *out, u32 outSize, s32 *curCol, s32 oskCharsOnly);
/* The clipboard text with characters outside 32 to 126 as '?', or null; kept until inputClearClipboard. */
const char *inputGetClipboard(void);
void inputClearClipboard(void);

#ifdef __cplusplus
}
#endif

#endif
