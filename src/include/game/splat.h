#ifndef QV_GAME_SPLAT_H
#define QV_GAME_SPLAT_H
/*
 * Blood splats: wounds leave splats on the floor and walls around a
 * character: sprays behind a shot character, drips under a wounded one that
 * moves about and under a dying or dead one.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct shotdata;
struct chrdata;

/* One splat being placed. */
typedef struct splatdata {
	coord relpos; /* hit point, relative to the hit object when there is one */
	coord unk0c;  /* hit point */
	coord unk18;  /* surface normal */
	coord gunpos; /* ray origin */
	s32 splattype; /* 0 spray, 1 dying or dead drip, 2 wounded drip */
	prop *objprop;
	prop *chrprop;
	struct chrdata *chr; /* the character credited (the last attacker) */
	s32 mtxindex;
	s32 room;
	s32 iszozevo;
	s32 translucent;
	f32 unk50; /* size scale */
	s32 timermax;
	s32 timerspeed;
} splatdata;

extern f32 g_SplatMaxDistance;

void splatsTick(void);
/* The per-player splat tick of a character or player body; returns a tick operation. */
s32 splatTickChr(prop *prop);
void splatResetChr(struct chrdata *chr);
/* A character was shot: arg2 and arg3 are the 2D and 3D hit positions on it, chr2 the shooter. */
void splatsCreateForChrHit(prop *prop, struct shotdata *shotdata, coord *arg2, coord *arg3, s32 iszozevo,
		s32 splattype, struct chrdata *chr2);
/* Returns the number of splats placed. */
s32 splatsCreate(s32 qty, f32 scale, prop *prop, struct shotdata *shotdata, coord *arg4, coord *arg5, s32 iszozevo,
		s32 splattype, s32 timermax, struct chrdata *chr, s32 timerspeed);
/* One ray; 1 when a splat was placed. */
s32 splat0f149274(f32 scale, prop *chrprop, struct shotdata *shotdata, f32 extradist, s32 iszozevo, s32 splattype,
		s32 timermax, struct chrdata *chr, s32 timerspeed);
void splat0f14986c(splatdata *splat);

#ifdef __cplusplus
}
#endif

#endif
