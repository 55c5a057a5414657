#ifndef QV_GAME_PLAYER_BODY_H
#define QV_GAME_PLAYER_BODY_H
/* The third-person body (player_body.cpp) and its animation (player_body_anim.cpp). */
#include <stdbool.h>

#include "types.h"
#include "game/body.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;

/* A row of the third-person animation table: wield mode x 7 + movement kind. */
typedef struct thirdpersonanim {
	attackanimconfig *animcfg; /* gives the animation when animnum is 0 */
	s16 animnum;
	f32 speed;
	f32 startframe; /* -1: none; else the animation loops from here */
	f32 endframe;   /* -1: none */
	f32 maxoffset;  /* largest facing offset, radians */
} thirdpersonanim;

/* Movement kind, speed factor (negative: backwards) and target facing offset of a movement. */
typedef struct thirdpersonmotion {
	s32 kind;
	f32 factor;
	f32 target;
} thirdpersonmotion;

extern const thirdpersonanim var80070ba4[28];

void playerThirdPersonMotion(s32 crouchpos, f32 speedsideways, f32 speedforwards, f32 speedtheta, bool canrun,
	thirdpersonmotion *out);
/* The body's facing offset one frame on: towards the target, limited per 60th and to the row's limit. */
f32 playerThirdPersonLag(f32 offset, f32 target, f32 limit);
s32 playerThirdPersonWieldMode(struct chrdata *chr);
/* Ends the program when the asset-source debug mode is on for the type; else 0 (the caller falls back). */
s32 playerFatalSourceOnlyCharacterAssetFailure(s32 type, const char *asset_id, s32 runtime_index, const char *context);
struct prop;
struct sndstate;
Gfx *playerRender(struct prop *prop, Gfx *gdl, s32 xlupass);
Gfx *playerLoadMatrix(Gfx *gdl);
void player0f0c3320(Mtxf *matrices, s32 count);
struct sndstate *playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum, f32 pitch,
	s32 fxbus, s32 fxmix);
s32 playerTickThirdPerson(struct prop *prop);

void playerChooseThirdPersonAnimation(struct chrdata *chr, s32 crouchpos, f32 speedsideways, f32 speedforwards,
	f32 speedtheta, f32 *angleoffset, attackanimconfig **animcfgptr);

#ifdef __cplusplus
}
#endif

#endif
