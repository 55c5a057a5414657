#ifndef QV_GAME_MENUITEMSVC_H
#define QV_GAME_MENUITEMSVC_H
/*
 * What the menu items call of their neighbours that have no header of their
 * own yet: text wrapping, the objectives, the match's participants and
 * rankings, the weapon-set check and the challenge and training texts.
 * Subsystems not built yet answer through weak least forms (STANDIN) in
 * src/game/menuitem_standins.cpp; the real service replaces them.
 */
#include "types.h"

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

/* Common head of a player's or simulant's match configuration. */
typedef struct mpchrconfig {
	char name[15];
	char head_id[64];
	char body_id[64];
	u8 mpheadnum;
	u8 mpbodynum;
	u8 team;
	u32 displayoptions;
	u16 unk18;
	u16 unk1a;
	u16 unk1c;
	s8 placement;
	s32 rankablescore;
	s16 killcounts[40];
	s16 numdeaths;
	s16 numpoints;
	s16 unk40;
} mpchrconfig;

typedef struct ranking {
	mpchrconfig *mpchr;
	u32 teamnum;
	u32 positionindex;
	u8 unk0c;
	s32 score;
} ranking;

/* Fill up to 40 player rows or 8 team rows; the number of rows. */
s32 mpGetPlayerRankings(ranking *rankings);
s32 mpGetTeamRankings(ranking *rankings);
s32 mpGetNumChrs(void);
s32 mpIsParticipantActive(s32 index);
/* The configuration of participant slot n (players 0..7, simulants 8 + n);
 * null when there is none. */
mpchrconfig *mpParticipantConfig(s32 slot);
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
