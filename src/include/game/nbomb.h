#ifndef QV_GAME_NBOMB_H
#define QV_GAME_NBOMB_H
/*
 * Nerve-bomb storms and gas.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NBOMB_MAX 6
/* Rooms a storm dims in one tick and props it examines. */
#define NBOMB_MAXROOMS 52
#define NBOMB_MAXPROPS 256

struct sndstate;

typedef struct nbomb {
	coord pos;
	s32 age240; /* 60ths since the start; -1 idle */
	f32 radius;
	s16 unk14; /* rotation about the vertical axis, 2048 a turn */
	prop *ownerprop;
	struct sndstate *audiohandle20;
	struct sndstate *audiohandle24;
	s32 spawnframe240;
} nbomb;

extern nbomb g_Nbombs[NBOMB_MAX];
extern s32 g_NbombsActive;
extern struct sndstate *g_NbombAudioHandle;
extern f32 var80061644;
extern s16 var8009cb00;
extern s32 var8009cb04;

void func0f0099a4(void);
void nbombCreateStorm(coord *pos, prop *ownerprop);
void nbombReset(nbomb *nbomb);
void nbombsTick(void);
void nbombTick(nbomb *nbomb);
void nbombInflictDamage(nbomb *nbomb);
s32 nbombCalculateAlpha(nbomb *nbomb);
Gfx *nbombsRender(Gfx *gdl);
Gfx *nbombCreateGdl(void);
Gfx *func0f008558(Gfx *gdl, s32 depth);
Gfx *func0f006c80(Gfx *gdl, coord *a, coord *b, coord *c, u8 sa, u8 sb, u8 sc, u8 firstfree, s8 depth);
Gfx *nbombRender(Gfx *gdl, nbomb *nbomb, Gfx *subgdl);
Gfx *nbombRenderOverlay(Gfx *gdl);
Gfx *gasRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
