#ifndef QV_GAME_PLAYER_LOCAL_H
#define QV_GAME_PLAYER_LOCAL_H
/*
 * What the player manager, cutscene state and camera call of subsystems
 * not built yet. Their least forms (STANDIN) are weak, in
 * src/game/player/player_standins.cpp; the owning subsystem's real ones replace
 * them.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct prop;
struct weaponobj;
struct modeldef;

#define MAX_MPCHRS 40

#if __has_include("game/mplayer.h")
#include "game/mplayer.h"
#else
/* Least form of a match character's configuration until the match module
 * brings its own: the team is all the team-mate walk reads. */
typedef struct mpchrconfig {
	u8 team;
} mpchrconfig;
#endif

/* Characters of the match: the players first, then the simulants. */
extern s32 g_MpNumChrs;
extern mpchrconfig *g_MpAllChrConfigPtrs[MAX_MPCHRS];

s32 cheatIsActive(s32 cheat_id);
void netPlayersAllocate(void);
struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags,
	struct weaponobj *obj, struct modeldef *def);
void weaponDeleteFromChr(struct chrdata *chr, s32 hand);

/* The aim direction through the crosshair, in camera space. */
void bgun0f0a0c08(coord *arg0, coord *dir);
/* The field of view while a teleport runs. */
f32 playerGetTeleportFovY(void);
/* The room's origin, and the room the draw offset was last taken from. */
void roomGetPos(s32 room, coord *pos);
void roomSetLastForOffset(s32 room);

/* The menu system's full-screen flag. */
extern s32 var8009dfc0;
/* The return tween after a cutscene: its length and how far it has come. */
extern s32 g_CutsceneTweenDuration60;
extern f32 g_CutsceneTweenFrac;

#ifdef __cplusplus
}
#endif

#endif
