#ifndef QV_GAME_CHRAI_H
#define QV_GAME_CHRAI_H
/*
 * The AI list interpreter and the small script state of characters.
 *
 * Lists: every list that can run is registered with its validated length
 * (chraiRegisterList); the interpreter finds a list's length by its address
 * and runs nothing for an address it does not know. A list that fails the
 * check is replaced by an idle list. The built-in global lists (ids 0 to
 * 45) are checked on first use; the stage's lists when the setup loads.
 *
 * Running: chraiExecute runs one owner (a character, or a truck, heli,
 * hovercar or chopper object) until a command yields or ends the run, or
 * until the step limit stops a run that never yields. Handlers take no
 * arguments; the running owner, list and offset are fields of g_Vars.
 *
 * Script state (presets, flag banks, stage flags, the timer, teams and
 * squadrons) is kept in the character records, g_StageFlags and the team
 * and squadron lists of chrmgr.h.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/libsvc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
struct chrdata;
struct prop;
struct waypoint;

#define AI_NUM_GLOBAL_LISTS 46
/* A run of this many commands without a yield stops as at the end command. */
#define AI_STEP_LIMIT 10000

// [SECTION] lists

/* Why a list was refused (chraiCheckList). */
enum {
	AILIST_OK = 0,
	AILIST_OUTSIDE,   /* a command runs past the bytes available */
	AILIST_PRINT,     /* a print's text has no NUL inside the bytes */
	AILIST_NOEND,     /* the bytes end before the end command */
	AILIST_TOOLONG    /* 65,536 bytes or more: offsets are 16-bit */
};

/* Walks the list from offset 0 inside its first `available` bytes: AILIST_OK with *length set (end command
 * included), or the reason with *badoffset at the command that failed. */
s32 chraiCheckList(const u8 *list, u32 available, u32 *length, u32 *badoffset);
/* The text of a refusal reason. */
const char *chraiCheckReason(s32 reason);
/* Checks and registers a list; returns the list to use: the list itself, or the idle list when it fails (one
 * warning naming id, offset and reason). Null for a null list. */
u8 *chraiRegisterList(u8 *list, u32 available, s32 id);
/* Forgets the stage's registrations (global lists stay). */
void chraiForgetStageLists(void);
/* Checks the stage's list table against the end of its setup block; failing rows get the idle list. */
void chraiRegisterStageLists(ailist *rows, s32 count, const u8 *blockend);
/* The validated length of a registered list, 0 for an address that is not registered. */
u32 chraiGetValidatedLength(const u8 *list);
/* Rises with every registration and every forgetting of lists: what was found in a list (its length, its label
 * targets) holds while the value is unchanged. */
extern u32 g_ChraiListsGeneration;
/* Checks the built-in global lists (once; later calls do nothing). */
void chraiInitGlobalLists(void);
/* Installs a table of global lists in place of the built-in one: rows of (list, id), checked and registered
 * with the sizes given; at most AI_NUM_GLOBAL_LISTS rows. Null rows (or a negative count) put the built-in
 * table back. */
void chraiInstallGlobalLists(const ailist *rows, const u32 *sizes, s32 count);
/* The id of a list (stage lists first, then global ones); *isglobal says which. -1 when none. */
s32 chraiGetListIdByList(const u8 *ailist, s32 *isglobal);
/* The idle list a refused list runs instead. */
u8 *chraiGetIdleList(void);

// [SECTION] the interpreter

typedef s32 (*aicommand)(void);
extern aicommand g_CommandPointers[481];

/* Runs the AI list of one owner for this tick: proptype 3 a chrdata, 1 an object (trucks, helis, hovercars and
 * choppers run lists). */
void chraiExecute(void *entity, s32 proptype);
/* The label search bounded by the running list's validated length (answers found before are kept). */
u32 chraiGoToLabelInRun(u32 aioffset, u8 label);
/* The same search walked through the list every time. */
u32 chraiFindLabelInRun(u32 aioffset, u8 label);
/* The end of the running list (its validated length). */
u32 chraiRunLength(void);
/* Stand-in handler of the commands built later: advances by the command's length, logs once per opcode. */
s32 chraiCommandNotBuilt(void);
s32 func0f04e418(void);

// [SECTION] saturating bytes

void incrementByte(u8 *dst, s32 amount);
void decrementByte(u8 *dst, s32 amount);

// [SECTION] presets

s32 chrResolvePadId(struct chrdata *chr, s32 pad_id);
s32 chrSetChrPreset(struct chrdata *chr, s32 chrpreset);
void chrSetChrPresetByChrnum(struct chrdata *basechr, s32 chrnum, s32 chrpreset);
s32 chrSetPadPreset(struct chrdata *chr, s32 pad_id);
void chrSetPadPresetByChrnum(struct chrdata *basechr, s32 chrnum, s32 pad_id);
s32 chrSetChrPresetToChrNearPos(u8 checktype, struct chrdata *chr, f32 distance, coord *pos, RoomNum *rooms);
s32 chrSetChrPresetToChrNearSelf(u8 checktype, struct chrdata *chr, f32 distance);
s32 chrSetChrPresetToAnyChrNearSelf(struct chrdata *chr, f32 distance);
s32 chrSetChrPresetToChrNearPad(u32 checktype, struct chrdata *chr, f32 distance, s32 padnum);
s32 chrSetPadPresetToPadOnRouteToTarget(struct chrdata *chr);
s32 chrSetPadPresetToWaypointWithinTargetQuadrant(struct chrdata *chr, u8 quadrant);
s32 func0f04a4ec(struct chrdata *chr, u8 quadrant);
s32 chrFindWaypointWithinPosQuadrant(coord *pos, RoomNum *rooms, f32 angle, u8 quadrant);
s32 waypointIsWithin90DegreesOfPosAngle(struct waypoint *waypoint, coord *pos, f32 angle);

// [SECTION] flags, stage flags and the timer

void chrSetFlags(struct chrdata *chr, u32 flags, u8 bank);
void chrUnsetFlags(struct chrdata *chr, u32 flags, u8 bank);
s32 chrHasFlag(struct chrdata *chr, u32 flag, u8 bank);
void chrSetFlagsById(struct chrdata *ref, s32 chrnum, u32 flags, u32 bank);
void chrUnsetFlagsById(struct chrdata *ref, s32 chrnum, u32 flags, u32 bank);
s32 chrHasFlagById(struct chrdata *ref, s32 chrnum, u32 flag, u32 bank);
void chrSetStageFlag(struct chrdata *chr, u32 flag);
void chrUnsetStageFlag(struct chrdata *chr, u32 flag);
s32 chrHasStageFlag(struct chrdata *chr, u32 flag);
void chrRestartTimer(struct chrdata *chr);
f32 chrGetTimer(struct chrdata *chr);

// [SECTION] teams and squadrons

#define TEAMLIST_ENTRIES 264
#define SQUADRONLIST_ENTRIES 272

/* checktype (its low 8 bits): 0 any, 1 friends, 2 enemies. */
s32 chrCompareTeams(struct chrdata *chr1, struct chrdata *chr2, s32 checktype);
void rebuildTeams(void);
void rebuildSquadrons(void);
s16 *teamGetChrIds(s32 team_id);
s16 *squadronGetChrIds(s32 squadron_id);
/* A clone just spawned from src: the next free number, src's weapons, hat, flags, team, squadron and voice. */
void chrFitClone(struct chrdata *src, struct chrdata *clone, u32 spawnflags);

#ifdef __cplusplus
}
#endif

#endif
