#ifndef QV_GAME_EYESPY_H
#define QV_GAME_EYESPY_H
/*
 * The remote camera drone's record: one per player that carries the drone
 * (the player field `eyespy`), beside the drone character whose prop moves.
 * Angles are degrees; times ending in 60 are 60ths of a second.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;

typedef struct eyespy {
	struct prop *prop; /* the drone character's prop */
	coord look;
	coord up;
	f32 theta;
	f32 costheta;
	f32 sintheta;
	f32 verta;
	f32 cosverta;
	f32 sinverta;
	u8 held;           /* in the player's inventory */
	u8 deployed;       /* out in the world */
	s8 startuptimer60;
	s8 active;         /* the player steers it */
	s8 buttonheld;
	s8 camerabuttonheld;
	s16 bobdir;
	u8 bobtimer;
	u8 bobactive;
	coord vel;
	coord unk4c;
	f32 speed;
	f32 oldground;
	f32 height;
	f32 gravity;
	s8 camerashuttertime;
	u8 hit;
	u8 opendoor;
	u8 mode;           /* 0 camera, 1 drug dart, 2 bomb */
	f32 velf[2];
	f32 vels[2];
	f32 pitch;
} eyespy;

s32 eyespyTryLaunch(void);
void eyespyProcessInput(s32 allowbuttons);

#ifdef __cplusplus
}
#endif

#endif
