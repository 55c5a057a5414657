#ifndef QV_VIRTKEY_H
#define QV_VIRTKEY_H
/*
 * The virtual-key space shared by the input devices and the action map:
 * one integer per key, button, stick direction or trigger of every device.
 *
 *   0 to 511     keyboard keys, numbered as SDL scancodes
 *   300 to 308   chord codes inside that range (Ctrl+Tab ...); no key
 *                produces them itself, the action map makes them
 *   512 to 518   mouse buttons and wheel directions
 *   519 to 646   four pad blocks of 32; block n belongs to player n - 1
 *
 * Inside a pad block the offset is the SDL game-controller button number
 * (0 to 21), then the eight stick directions (22 to 29), then the left
 * and right triggers (30, 31). Keyboard and mouse keys belong to player 0.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	VK_A = 4,
	VK_Z = 29,
	VK_1 = 30,
	VK_0 = 39,
	VK_RETURN = 40,
	VK_ESCAPE = 41,
	VK_BACKSPACE = 42,
	VK_SPACE = 44,
	VK_F1 = 58,
	VK_DELETE = 76,
	VK_LCTRL = 224,
	VK_LSHIFT = 225,
	VK_LALT = 226,
	VK_RCTRL = 228,
	VK_RSHIFT = 229,

	VK_KEYBOARD_COUNT = 512,

	VK_CHORD_CTRL_TAB = 300,
	VK_CHORD_CTRL_SHIFT_TAB = 301,
	VK_CHORD_CTRL_Z = 302,
	VK_CHORD_CTRL_SHIFT_Z = 303,
	VK_CHORD_CTRL_Y = 304,
	VK_CHORD_CTRL_S = 305,
	VK_CHORD_SHIFT_F1 = 306,
	VK_CHORD_SHIFT_F2 = 307,
	VK_CHORD_ALT_RETURN = 308,

	VK_MOUSE_BEGIN = 512,
	VK_MOUSE_LEFT = 512,
	VK_MOUSE_MIDDLE = 513,
	VK_MOUSE_RIGHT = 514,
	VK_MOUSE_X1 = 515,
	VK_MOUSE_X2 = 516,
	VK_MOUSE_WHEEL_UP = 517,
	VK_MOUSE_WHEEL_DN = 518,

	VK_JOY_BEGIN = 519,
	VK_JOY1_BEGIN = 519,
	VK_JOY2_BEGIN = 551,
	VK_JOY3_BEGIN = 583,
	VK_JOY4_BEGIN = 615,
	VK_JOY_BLOCK = 32,
	VK_JOY1_LSTICK_LEFT = 541,
	VK_JOY1_RSTICK_DOWN = 548,
	VK_JOY1_LTRIG = 549,
	VK_JOY1_RTRIG = 550,

	VK_TOTAL_COUNT = 647,
};

/* Offsets inside a pad block. */
enum {
	VK_PAD_A = 0,
	VK_PAD_B = 1,
	VK_PAD_X = 2,
	VK_PAD_Y = 3,
	VK_PAD_BACK = 4,
	VK_PAD_GUIDE = 5,
	VK_PAD_START = 6,
	VK_PAD_LSTICK = 7,
	VK_PAD_RSTICK = 8,
	VK_PAD_LSHOULDER = 9,
	VK_PAD_RSHOULDER = 10,
	VK_PAD_DPAD_UP = 11,
	VK_PAD_DPAD_DOWN = 12,
	VK_PAD_DPAD_LEFT = 13,
	VK_PAD_DPAD_RIGHT = 14,
	VK_PAD_BUTTON_COUNT = 22,
	VK_PAD_LSTICK_LEFT = 22,
	VK_PAD_LSTICK_RIGHT = 23,
	VK_PAD_LSTICK_UP = 24,
	VK_PAD_LSTICK_DOWN = 25,
	VK_PAD_RSTICK_LEFT = 26,
	VK_PAD_RSTICK_RIGHT = 27,
	VK_PAD_RSTICK_UP = 28,
	VK_PAD_RSTICK_DOWN = 29,
	VK_PAD_LTRIGGER = 30,
	VK_PAD_RTRIGGER = 31,
};

/* The key of pad offset `off` for player 0 to 3. */
static inline u32 vkPad(s32 player, s32 off)
{
	return (u32)(VK_JOY_BEGIN + VK_JOY_BLOCK * player + off);
}

static inline s32 vkIsPad(u32 vk)
{
	return vk >= VK_JOY_BEGIN && vk < VK_TOTAL_COUNT;
}

/* The player a key belongs to: its pad block, else 0 (keyboard and mouse). */
static inline s32 vkPlayer(u32 vk)
{
	return vkIsPad(vk) ? (s32)((vk - VK_JOY_BEGIN) / VK_JOY_BLOCK) : 0;
}

/* Offset inside the pad block, or -1 for a keyboard or mouse key. */
static inline s32 vkPadOffset(u32 vk)
{
	return vkIsPad(vk) ? (s32)((vk - VK_JOY_BEGIN) % VK_JOY_BLOCK) : -1;
}

#ifdef __cplusplus
}
#endif

#endif
