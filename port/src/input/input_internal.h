#ifndef QV_INPUT_INTERNAL_H
#define QV_INPUT_INTERNAL_H
/*
 * State shared by the device half (input.cpp) and the keyboard, mouse and
 * text half (input_kbm.cpp) of the input module, and the hooks its tests use.
 */
#include <SDL2/SDL.h>

#include "input.h"

/* Per-slot controller settings, one per player slot. */
typedef struct controllercfg {
	s32 rumbleOn;
	f32 rumbleScale;
	u32 axisMap[2][2];
	f32 sens[4];
	s32 deadzone[4];
	s32 stickCButtons;
	s32 swapSticks;
	s32 deviceIndex;
	s32 cancelCButtons;
	s32 invertRStickY;
} controllercfg;

extern controllercfg padsCfg[INPUT_MAX_PLAYERS];

/* Filled by the event watch, read and cleared by the keyboard and text half. */
extern u32 lastKey;
extern char lastChar;
extern s32 mouseWheel;
extern s32 textInput;

/* Mouse settings bound to the Input.* keys. */
extern s32 mouseEnabled;
extern s32 mouseLockMode;
extern f32 mouseSensX;
extern f32 mouseSensY;

void inputInitKeyNames(void);
void inputUpdateMouse(void);
s32 inputEventFilter(void *data, SDL_Event *ev);
s32 inputAxisValueToStick(f32 value);
void inputSanitizeConfigString(char *s);
void inputSanitizeInputDeviceString(char *s);

/* Tests: a microsecond clock for the cursor's hide time (null = the system's). */
void inputSetClock(u64 (*clock)(void));
/* Tests: closes every device and returns the module to its start-up state. */
void inputResetForTests(void);

#endif
