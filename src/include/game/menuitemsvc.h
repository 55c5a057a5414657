#ifndef QV_GAME_MENUITEMSVC_H
#define QV_GAME_MENUITEMSVC_H
/*
 * What the menu items call of their neighbours that have no header of their
 * own yet: text wrapping, the objectives, the match's participants and
 * rankings, the weapon-set check and the challenge and training texts.
 * Subsystems not built yet answer through weak least forms (STANDIN) in
 * src/game/menus/menuitem_standins.cpp; the real service replaces them.
 */
#include "types.h"
#include "game/mplayer.h"

#ifdef __cplusplus
extern "C" {
#endif

struct fontchar;
struct font;

/* Copies src to dst (room for dstsize bytes) breaking lines so that none is
 * wider than wrapwidth pixels; always terminated. */
void textWrap(s32 wrapwidth, const char *src, char *dst, u32 dstsize, struct fontchar *chars, struct font *font);

/* Status of objective index: 0 incomplete, 1 complete, 2 failed. */
s32 objectiveCheck(s32 index);
/* The last status the server announced per objective (network clients). */
extern u32 g_ObjectiveStatuses[10];

/* mpchrconfig, ranking, the rankings and the participant lookups are in
 * game/mplayer.h. */

/* 1 while the chosen weapon set is the active one (weapon-slot items). */
s32 mpWeaponSetMatches(void);

/* Texts of the scrolling text kinds; null when there is none. */
char *challengeGetConfigDescription(void *mpconfig);
char *challengeGetCurrentDescription(void);
s32 challengeIsLoaded(void);
void challengeLoadAndStoreCurrent(void *allocstart, u32 alloclen);
char *ciGetChrBioDescription(void);
char *ciGetMiscBioDescription(void);
char *ciGetHangarBioDescription(void);
char *dtGetDescription(void);
char *dtGetTip1(void);
char *dtGetTip2(void);
char *frGetWeaponDescription(void);
char *htGetDescription(void);
char *htGetTip1(void);
char *htGetTip2(void);

#ifdef __cplusplus
}
#endif

#endif
