#ifndef QV_GAME_FOOTSTEP_H
#define QV_GAME_FOOTSTEP_H
/*
 * Footstep sounds: the sound of a character's step by floor type and gait,
 * and the checks that make a step fall when a walk or run animation passes
 * one of its two foot frames (or, for a character moving without an
 * animation, when its counted frames do).
 */
#include "types.h"

struct chrdata;

#ifdef __cplusplus
extern "C" {
#endif

#define FOOTSTEP_NUM_ANIMS 35
#define FOOTSTEP_NUM_FLOORTYPES 9

typedef struct footstepframe {
	u16 animnum;
	u8 frame1; /* frame of the first foot */
	u8 frame2; /* frame of the second foot */
} footstepframe;

extern const footstepframe g_FootstepAnims[FOOTSTEP_NUM_ANIMS];
extern const s32 g_FootstepSounds[FOOTSTEP_NUM_FLOORTYPES * 8];

/* The sound of the character's current step, or -1 (row: its row of g_FootstepAnims). */
s32 footstepChooseSound(struct chrdata *chr, s32 footstepindex);
void footstepCheckDefault(struct chrdata *chr);
void footstepCheckMagic(struct chrdata *chr);
s32 footstepIsRunning(s32 animnum);

#ifdef __cplusplus
}
#endif

#endif
