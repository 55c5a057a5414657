#ifndef QV_GAME_CHR_LOCAL_H
#define QV_GAME_CHR_LOCAL_H
/*
 * What character creation, removal and upkeep call of subsystems built
 * later: props, objects, splats, sounds, shield hits, projectiles,
 * surface locomotion (the movement callback is chr_move.cpp's).
 * src/game/chr/chr_standins.cpp holds weak least forms until their owners
 * bring the real ones.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/chrai.h" /* rebuildTeams, rebuildSquadrons */

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct model;
struct chrdata;
struct defaultobj;
struct modeldef;

struct prop *propAllocate(void);
void propFree(struct prop *prop);
void propActivate(struct prop *prop);
void propEnable(struct prop *prop);
void propDeregisterRooms(struct prop *prop);
void propRegisterRooms(struct prop *prop);
void propCalculateShadeColour(struct prop *prop, u8 *nextcol, u16 floorcol);

void chrSurfaceLocoInit(struct chrdata *chr);
void splatResetChr(struct chrdata *chr);
s32 chr0f01f378(struct model *model, coord *oldpos, coord *newpos, f32 *ground);
void bgunFreeFireslotWrapper(s32 fireslot);
void wallhitFadeSplatsForRemovedChr(struct prop *prop);
void psStopSound(struct prop *prop, s32 type, u16 channel);
void shieldhitsRemoveByProp(struct prop *prop);
void modelFreeVertices(s32 vtxstoretype, struct model *model);
void objDetach(struct prop *prop);
void objFreePermanently(struct defaultobj *obj, s32 freeprop);
void objFree(struct defaultobj *obj, s32 freeprop, s32 canregen);
void projectilesUnrefOwner(struct prop *owner);
void func0f07063c(struct prop *prop, s32 fulltick);
void func0f0706f8(struct prop *prop, s32 fulltick);
/* The multiplayer random-head table: entry index, null when it holds none. */
struct modeldef *func0f18e57c(s32 index, s32 *headnum);
s32 weaponHasFlag(s32 weaponnum, u32 flag);
s32 cheatIsActive(s32 cheat_id);
s32 lvGetDifficulty(void);
s32 forgeIsCanvasMode(void);

/* The first child prop of a prop and the sibling after it (the prop tree is the props subsystem's). */
struct prop *propGetFirstChild(struct prop *prop);
struct prop *propGetNextSibling(struct prop *prop);

#ifdef __cplusplus
}

struct player;

/* The player whose prop this is; null for any other prop (chr_move.cpp). */
struct player *chrPlayerOfProp(struct prop *p);
#endif

#endif
