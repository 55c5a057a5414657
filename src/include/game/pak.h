#ifndef QV_GAME_PAK_H
#define QV_GAME_PAK_H
/*
 * The console save layer's pak devices: controller paks 0 to 3 and the
 * EEPROM 4. Least form: the fields the controller module reads and writes
 * (rumble paks), until the front end and saves bring the whole record.
 */
#include "oslib.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PAK_NUM_DEVICES 5

/* Device states the controller module knows. */
#define PAKSTATE_READY 11
#define PAKSTATE_RUMBLE_PENDING 13

/* Rumble states (`rumblestate`). */
enum {
	RUMBLESTATE_IDLE = 2,
	RUMBLESTATE_START = 3,
	RUMBLESTATE_RUNNING = 4,
	RUMBLESTATE_STOP = 5,
	RUMBLESTATE_STOP_HOLD = 6,
	RUMBLESTATE_HELD = 7,
	RUMBLESTATE_RESET = 8,
};

typedef struct pak {
	s32 type;               /* 1 rumble pak (motor driven); 2 and 3 skipped by the rumble stop */
	u32 rumblestate;
	s32 state;
	s32 rumblepulsestopat;  /* -1: no pulsing */
	u32 rumblepulselen;
	u32 rumblepulsetimer;
	f32 rumblettl;          /* frames of rumble left */
} pak;

extern struct pak g_Paks[PAK_NUM_DEVICES];
/* One console pak record per controller channel, handed to the motor calls. */
extern OSPfs g_Pfses[8];

void pakSetState(s8 device, s32 state);

#ifdef __cplusplus
}
#endif

#endif
