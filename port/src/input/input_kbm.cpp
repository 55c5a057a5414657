/*
 * Keyboard, mouse and text entry: the second half of the input module
 * (input.cpp has the devices, the Input.* keys and the event watch that
 * fills `lastKey`, `lastChar` and `mouseWheel` here).
 *
 * While the GUI owns input (a non-gameplay input context is on top) the key
 * and mouse queries read as idle, but the event watch still records the
 * first key, so key-binding capture works inside menus.
 *
 * The mouse has three wishes that meet: the lock mode ("Input.MouseLockMode":
 * off, on, or auto, where the game decides), the lock the game asked for,
 * and the input context stack, which switches SDL's relative mode on for
 * gameplay and off for menus whatever the wishes are. In auto mode with the
 * mouse free, the cursor hides after 3 s at rest and comes back on motion.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] key names
 *   [SECTION] keyboard
 *   [SECTION] mouse
 *   [SECTION] text entry and clipboard
 */
#include <SDL2/SDL.h>
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "input_internal.h"
#include "inputctx.h"
#include "qvgui.h"
#include "system.h"
#include "video.h"

// [SECTION] state

u32 lastKey = 0;
char lastChar = 0;
s32 mouseWheel = 0;
s32 textInput = 0;

s32 mouseEnabled = 1;
s32 mouseLockMode = MLOCK_AUTO;
f32 mouseSensX = 2.5f;
f32 mouseSensY = 2.5f;

static s32 mouseX, mouseY;
static s32 mouseDX, mouseDY;
/* Scripted motion waiting for the next update. */
static s32 mouseInjectDX, mouseInjectDY;
static u32 mouseButtons;
static s32 mouseLocked;
static u64 mouseCursorTime;
static s32 mouseShowCursor = 1;

static char *clipboardText;

#define VK_NAME_LEN 64
static char vkNames[VK_TOTAL_COUNT][VK_NAME_LEN];
static u8 vkPrevState[VK_TOTAL_COUNT];

static u64 (*s_Clock)(void);

void inputSetClock(u64 (*clock)(void))
{
	s_Clock = clock;
}

static u64 s_nowUs(void)
{
	return s_Clock ? s_Clock() : sysGetMicroseconds();
}

// [SECTION] key names

static void inputGetScancodeName(s32 sc, char *out)
{
	const char *name = SDL_GetScancodeName((SDL_Scancode)sc);
	if (!name) {
		snprintf(out, VK_NAME_LEN, "KEY%d", sc);
		return;
	}
	snprintf(out, VK_NAME_LEN, "%s", name);
	for (char *c = out; *c; c++) {
		*c = *c == ' ' ? '_' : (char)toupper((u8)*c);
	}
}

void inputInitKeyNames(void)
{
	static const char *const s_Punct[] = { "MINUS", "EQUALS", "LEFTBRACKET", "RIGHTBRACKET", "BACKSLASH", "HASH",
		"SEMICOLON", "APOSTROPHE", "GRAVE", "COMMA", "PERIOD", "SLASH" };
	static const char *const s_Chords[] = { "CTRL+TAB", "CTRL+SHIFT+TAB", "CTRL+Z", "CTRL+SHIFT+Z", "CTRL+Y",
		"CTRL+S" };
	static const char *const s_Mouse[] = { "MOUSE_LEFT", "MOUSE_MIDDLE", "MOUSE_RIGHT", "MOUSE_X1", "MOUSE_X2",
		"MOUSE_WHEEL_UP", "MOUSE_WHEEL_DN" };
	static const char *const s_Pad[VK_JOY_BLOCK] = { "A", "B", "X", "Y", "BACK", "GUIDE", "START", "LSTICK",
		"RSTICK", "LSHOULDER", "RSHOULDER", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT", "BUTTON_15",
		"BUTTON_16", "BUTTON_17", "BUTTON_18", "BUTTON_19", "TOUCHPAD", "BUTTON_21", "LSTICK_LEFT",
		"LSTICK_RIGHT", "LSTICK_UP", "LSTICK_DOWN", "RSTICK_LEFT", "RSTICK_RIGHT", "RSTICK_UP", "RSTICK_DOWN",
		"LTRIGGER", "RTRIGGER" };

	memset(vkNames, 0, sizeof(vkNames));
	for (s32 sc = 0; sc < VK_KEYBOARD_COUNT; sc++) {
		if ((sc >= 4 && sc <= 44) || (sc >= 57 && sc <= 83) || (sc >= 224 && sc <= 231)) {
			inputGetScancodeName(sc, vkNames[sc]);
		}
	}
	for (s32 i = 0; i < 12; i++) {
		snprintf(vkNames[45 + i], VK_NAME_LEN, "%s", s_Punct[i]);
	}
	snprintf(vkNames[84], VK_NAME_LEN, "KP_DIVIDE");
	snprintf(vkNames[85], VK_NAME_LEN, "KP_MULTIPLY");
	snprintf(vkNames[86], VK_NAME_LEN, "KP_MINUS");
	snprintf(vkNames[87], VK_NAME_LEN, "KP_PLUS");
	snprintf(vkNames[88], VK_NAME_LEN, "KP_ENTER");
	for (s32 i = 0; i < 9; i++) {
		snprintf(vkNames[89 + i], VK_NAME_LEN, "KP_%d", i + 1);
	}
	snprintf(vkNames[98], VK_NAME_LEN, "KP_0");
	snprintf(vkNames[99], VK_NAME_LEN, "KP_PERIOD");
	snprintf(vkNames[103], VK_NAME_LEN, "KP_EQUALS");
	for (s32 i = 0; i < 6; i++) {
		snprintf(vkNames[VK_CHORD_CTRL_TAB + i], VK_NAME_LEN, "%s", s_Chords[i]);
	}
	for (s32 i = 0; i < 7; i++) {
		snprintf(vkNames[VK_MOUSE_BEGIN + i], VK_NAME_LEN, "%s", s_Mouse[i]);
	}
	for (s32 vk = VK_JOY_BEGIN; vk < VK_TOTAL_COUNT; vk++) {
		snprintf(vkNames[vk], VK_NAME_LEN, "JOY%d_%s", 1 + vkPlayer(vk), s_Pad[vkPadOffset(vk)]);
	}
}

const char *inputGetKeyName(u32 vk)
{
	if (vk >= VK_TOTAL_COUNT) {
		vk = 0;
	}
	if (!vkNames[vk][0]) {
		snprintf(vkNames[vk], VK_NAME_LEN, "UNKNOWN%u", vk);
	}
	return vkNames[vk];
}

static s32 s_findName(const char *name, s32 from, s32 to)
{
	for (s32 vk = from; vk < to; vk++) {
		if (vkNames[vk][0] && strcmp(vkNames[vk], name) == 0) {
			return vk;
		}
	}
	return -1;
}

s32 inputGetKeyByName(const char *name)
{
	if (!name) {
		return -1;
	}
	s32 vk = -1;
	if (strncmp(name, "JOY", 3) == 0 && isdigit((u8)name[3])) {
		const s32 n = name[3] - '0';
		if (n >= 1 && n <= INPUT_MAX_PLAYERS) {
			const s32 begin = VK_JOY_BEGIN + VK_JOY_BLOCK * (n - 1);
			vk = s_findName(name, begin, begin + VK_JOY_BLOCK);
		}
	} else if (strncmp(name, "MOUSE", 5) == 0) {
		vk = s_findName(name, VK_MOUSE_BEGIN, VK_JOY_BEGIN);
	} else if (strncmp(name, "UNKNOWN", 7) == 0 && isdigit((u8)name[7])) {
		// Parsed without wrapping around: a huge number never becomes a small key.
		s32 n = 0;
		for (const char *c = name + 7; isdigit((u8)*c) && n < VK_TOTAL_COUNT; c++) {
			n = n * 10 + (*c - '0');
		}
		if (n < VK_TOTAL_COUNT) {
			vk = n;
		}
	} else {
		vk = s_findName(name, 0, VK_KEYBOARD_COUNT);
	}
	if (vk < 0) {
		char shown[64];
		snprintf(shown, sizeof(shown), "%s", name);
		inputSanitizeConfigString(shown);
		sysLogPrintf(LOG_WARNING, "unknown key name: `%s`", shown);
	}
	return vk;
}

// [SECTION] keyboard

s32 inputKeyPressed(u32 vk)
{
	if (qvguiIsActive()) {
		return 0;
	}
	if (vk < VK_KEYBOARD_COUNT) {
		s32 n = 0;
		const u8 *state = SDL_GetKeyboardState(&n);
		return state && (s32)vk < n && state[vk] ? 1 : 0;
	}
	if (vk < VK_JOY_BEGIN) {
		return (mouseButtons >> (vk - VK_MOUSE_BEGIN)) & 1;
	}
	return 0;
}

s32 inputKeyJustPressed(u32 vk)
{
	if (vk >= VK_TOTAL_COUNT) {
		return 0;
	}
	const u8 down = inputKeyPressed(vk) ? 1 : 0;
	const s32 edge = down && !vkPrevState[vk];
	vkPrevState[vk] = down;
	return edge;
}

u32 inputGetLastKey(void)
{
	return lastKey;
}

void inputClearLastKey(void)
{
	lastKey = 0;
}

u32 inputGetKeyModState(void)
{
	return (u32)SDL_GetModState();
}

// [SECTION] mouse

void inputLockMouse(s32 lock)
{
	mouseLocked = lock ? 1 : 0;
	if (!qvguiIsActive()) {
		SDL_SetRelativeMouseMode(mouseLocked ? SDL_TRUE : SDL_FALSE);
	}
}

s32 inputMouseIsLocked(void)
{
	return mouseLocked;
}

void inputMouseShowCursor(s32 show)
{
	mouseShowCursor = show ? 1 : 0;
	if (mouseShowCursor) {
		mouseCursorTime = s_nowUs() + 3000000;
	}
	if (!qvguiIsActive()) {
		inputCtxApplyCursorVisibility(mouseShowCursor);
	}
}

void inputUpdateMouse(void)
{
	if (qvguiIsActive()) {
		mouseWheel = 0;
		mouseButtons = 0;
		mouseDX = 0;
		mouseDY = 0;
		return;
	}
	s32 x = 0, y = 0;
	mouseButtons = SDL_GetMouseState(&x, &y);
	if (mouseWheel > 0) {
		mouseButtons |= 1u << (VK_MOUSE_WHEEL_UP - VK_MOUSE_BEGIN);
	} else if (mouseWheel < 0) {
		mouseButtons |= 1u << (VK_MOUSE_WHEEL_DN - VK_MOUSE_BEGIN);
	}
	mouseWheel = 0;

	// Read every frame, so a lock does not start with the motion gathered while free.
	s32 rx = 0, ry = 0;
	SDL_GetRelativeMouseState(&rx, &ry);
	if (mouseLocked) {
		mouseDX = rx;
		mouseDY = ry;
	} else {
		mouseDX = x - mouseX;
		mouseDY = y - mouseY;
	}
	mouseX = x;
	mouseY = y;
	mouseDX += mouseInjectDX;
	mouseDY += mouseInjectDY;
	mouseInjectDX = 0;
	mouseInjectDY = 0;

	if (mouseLockMode == MLOCK_AUTO && !mouseLocked) {
		const bool resting = mouseDX >= -1 && mouseDX <= 1 && mouseDY >= -1 && mouseDY <= 1;
		if (resting) {
			if (mouseShowCursor && s_nowUs() >= mouseCursorTime) {
				inputMouseShowCursor(0);
			}
		} else if (!mouseShowCursor) {
			inputMouseShowCursor(1);
		}
	}
}

void inputMouseInjectMotion(s32 dx, s32 dy)
{
	// Clamped so that a script's huge numbers cannot overflow the sum.
	mouseInjectDX = (s32)fmaxf(-100000.0f, fminf(100000.0f, (f32)mouseInjectDX + (f32)dx));
	mouseInjectDY = (s32)fmaxf(-100000.0f, fminf(100000.0f, (f32)mouseInjectDY + (f32)dy));
}

s32 inputMouseGetPosition(s32 *x, s32 *y)
{
	const s32 winW = videoGetWidth();
	const s32 winH = videoGetHeight();
	if (x) {
		*x = winW > 0 ? (s32)((s64)videoGetNativeWidth() * mouseX / winW) : 0;
	}
	if (y) {
		*y = winH > 0 ? (s32)((s64)videoGetNativeHeight() * mouseY / winH) : 0;
	}
	return mouseDX != 0 || mouseDY != 0;
}

void inputMouseGetRawDelta(s32 *dx, s32 *dy)
{
	if (dx) {
		*dx = mouseDX;
	}
	if (dy) {
		*dy = mouseDY;
	}
}

static void s_scaledDelta(f32 *dx, f32 *dy, f32 sensX, f32 sensY)
{
	if (dx) {
		*dx = mouseLocked ? (mouseDX / 3.5f) * sensX * 0.022f : 0.0f;
	}
	if (dy) {
		*dy = mouseLocked ? (mouseDY / 3.5f) * sensY * 0.022f : 0.0f;
	}
}

void inputMouseGetScaledDelta(f32 *dx, f32 *dy)
{
	s_scaledDelta(dx, dy, mouseSensX, mouseSensY);
}

void inputMouseGetAbsScaledDelta(f32 *dx, f32 *dy)
{
	s_scaledDelta(dx, dy, fabsf(mouseSensX), fabsf(mouseSensY));
}

void inputMouseGetSpeed(f32 *x, f32 *y)
{
	if (x) {
		*x = mouseSensX;
	}
	if (y) {
		*y = mouseSensY;
	}
}

void inputMouseSetSpeed(f32 x, f32 y)
{
	mouseSensX = x;
	mouseSensY = y;
}

s32 inputMouseIsEnabled(void)
{
	return mouseEnabled;
}

void inputMouseEnable(s32 enabled)
{
	mouseEnabled = enabled ? 1 : 0;
	if (!mouseEnabled && mouseLockMode != MLOCK_ON) {
		inputLockMouse(0);
	}
}

s32 inputAutoLockMouse(s32 wantlock)
{
	if (!mouseEnabled || mouseLockMode != MLOCK_AUTO) {
		return 0;
	}
	inputLockMouse(wantlock);
	return 1;
}

s32 inputGetMouseLockMode(void)
{
	return mouseLockMode;
}

void inputSetMouseLockMode(s32 lockmode)
{
	mouseLockMode = lockmode;
	inputLockMouse(lockmode == MLOCK_ON);
}

// [SECTION] text entry and clipboard

void inputStartTextInput(void)
{
	lastChar = 0;
	lastKey = 0;
	textInput = 1;
	SDL_StartTextInput();
}

void inputStopTextInput(void)
{
	textInput = 0;
	SDL_StopTextInput();
}

s32 inputIsTextInputActive(void)
{
	return textInput;
}

char inputGetLastTextChar(void)
{
	return lastChar;
}

void inputClearLastTextChar(void)
{
	lastChar = 0;
}

/* The on-screen keyboard's characters, or any printable one. */
static bool filterChar(char c, s32 oskCharsOnly)
{
	if (oskCharsOnly) {
		return isalnum((u8)c) || c == ' ' || c == '!' || c == '.' || c == '?';
	}
	return (u8)c >= 32 && (u8)c <= 126;
}

const char *inputGetClipboard(void)
{
	if (clipboardText) {
		return clipboardText;
	}
	if (!SDL_HasClipboardText()) {
		return NULL;
	}
	char *text = SDL_GetClipboardText();
	if (!text || !text[0]) {
		SDL_free(text);
		return NULL;
	}
	for (char *c = text; *c; c++) {
		if ((u8)*c < 32 || (u8)*c > 126) {
			*c = '?';
		}
	}
	clipboardText = text;
	return clipboardText;
}

void inputClearClipboard(void)
{
	SDL_free(clipboardText);
	clipboardText = NULL;
}

s32 inputTextHandler(char *out, u32 outSize, s32 *curCol, s32 oskCharsOnly)
{
	if (!out || outSize == 0 || !curCol) {
		return 0;
	}
	// The cursor always lies inside the buffer, so nothing is written outside it.
	if (*curCol < 0) {
		*curCol = 0;
	} else if ((u32)*curCol > outSize - 1) {
		*curCol = (s32)(outSize - 1);
	}
	const bool ctrl = ((u32)SDL_GetModState() & KM_CTRL) != 0;
	if (!ctrl) {
		const char c = lastChar;
		lastChar = 0;
		if (c && filterChar(c, oskCharsOnly) && (u32)*curCol < outSize - 1) {
			out[(*curCol)++] = c;
			out[*curCol] = '\0';
		}
	}
	const u32 key = lastKey;
	lastKey = 0;

	if (ctrl && key == SDL_SCANCODE_V) {
		const char *clip = inputGetClipboard();
		if (!clip) {
			return 0;
		}
		// Room including the terminator; never negative.
		const s64 room = (s64)outSize - *curCol - 1;
		if (room > 0) {
			snprintf(out + *curCol, (size_t)room, "%s", clip);
			*curCol = (s32)strlen(out);
		}
		inputClearClipboard();
		return 0;
	}
	switch (key) {
	case VK_BACKSPACE:
		if (*curCol > 0) {
			out[--(*curCol)] = '\0';
		} else {
			out[0] = '\0';
		}
		return 0;
	case VK_RETURN:
		return out[0] && *curCol > 0 ? 1 : 0;
	case VK_ESCAPE:
		return -1;
	default:
		return 0;
	}
}
