#ifndef QV_GAME_MPMATCH_LOCAL_H
#define QV_GAME_MPMATCH_LOCAL_H
/*
 * What the match's start, reset, end and scenario dispatch call of
 * subsystems not built yet. Weak least forms (STANDIN) are in
 * mpmatch_standins.cpp; the owners' real ones replace them wherever they
 * are linked.
 */
#include "types.h"

struct coord;
struct prop;
struct chrdata;
struct menuitem;
union handlerdata;

#ifdef __cplusplus
extern "C" {
#endif

extern s32 g_MpEnableMusicSwitching;

/* Nonzero when a cheat was active during the match. */
s32 mpCheatsActive(void);
/* Stops every looping sound before the awards are computed. */
void mpStopLoopingSounds(void);
void mpStartMenuMusic(void);
/* The challenge completion check after a challenge match. */
void mpCheckChallengeCompletion(void);
/* Closes all players' menus and remembers the end-screen root. */
void mpCloseMenusForEndScreens(void);
/* The network session's client records: how many, and the state of one
 * (above 2: connected and past the handshake). */
s32 mpNetMaxClients(void);
s32 mpNetClientState(s32 client);
/* The setup menus' quick-team simulant configuration. */
void mpQuickTeamApply(void);
/* A concrete arena for the random choices 1 (any), 2 (multiplayer), 3 (solo). */
s32 mpChooseRandomArena(s32 kind);
/* The arena's sound and surface classes of its patched textures. */
void mpApplySurfacePatches(const char *stage_id);
/* The local match content manifest; its entry count and hash. */
s32 mpBuildLocalManifest(u32 *hash);
void mpSetNumPlayers(s32 numplayers);
/* The title code's play mode (5). */
void mpSetTitleModePlay(void);
/* The mod manager's name of simulant profile n; null or empty when it has none. */
const char *mpBotProfileModName(s32 profilenum);
/* A mod track first (the playlist's next, else the configured one): nonzero
 * with *result set when it answered. */
s32 mpChooseModTrack(s32 *result);
/* Nonzero when solo stage n has a best time on any difficulty. */
s32 mpSoloStageHasBestTime(s32 stage);
/* How long the chosen track plays before the next choice, in frames. */
void mpSetMusicLife(s32 frames);
/* The current challenge's name (lock type 5). */
const char *mpCurrentChallengeName(void);
/* A subtitle-style HUD message to human player n. */
void mpHudmsgCreate(s32 playernum, const char *text);
/* The scenario modules' stage-load state and the pads the intro names. */
void mpScenarioResetState(s32 scenario);
void mpScenarioBasePad(const s32 *command);
void mpScenarioAddPad(s32 pad);
void mpScenarioAddHillPad(s32 pad);
/* The stage setup's intro command stream and its length in words. */
const s32 *mpStageIntroStream(s32 *numwords);
/* The stage loop's limits: 0 means none. */
void mpSetStageLimits(s32 time60, s32 score, s32 teamscore);
/* Nonzero while human player n's menu has a dialog open. */
s32 mpPlayerMenuIsOpen(s32 playernum);
/* Removes all simulant characters of the match. */
void mpRemoveAllSimulantChrs(void);

/* Reasons the stage loop has this frame to end the match (reached scores). */
extern s32 g_NumReasonsToEndMpMatch;
/* The general spawn choice among the stage's spawn pads: the facing angle. */
f32 playerChooseGeneralSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop);
/* The number of the stage's spawn pads. */
s32 mpNumSpawnPads(void);
/* A simulant character's team-is-only-simulants flag; chrs without a simulant record ignore it. */
void mpSetChrTeamIsOnlyAi(struct chrdata *chr, s32 on);
/* The setup's generic checkbox on the option bit of the item (item->param3). */
uintptr_t menuhandlerMpCheckboxOption(s32 operation, struct menuitem *item, union handlerdata *data);

struct mpconfigfull;
/* Copies configuration confignum into buffer (len bytes, room for one plus 15); null without one. */
struct mpconfigfull *challengeLoadConfig(s32 confignum, u8 *buffer, s32 len);
/* Features unlocked only for a loaded setup go back to their earned state. */
void challengeRemoveForceUnlocks(void);
/* The simulant features a setup always offers. */
void challengeForceUnlockBotFeatures(void);
/* A player's completion of challenge c with n players (1..4); the unlocked features follow it. */
void challengeSetCompletedByPlayerWithNumPlayers(s32 playernum, s32 challenge, s32 numplayers, s32 completed);
void challengeDetermineUnlockedFeatures(void);

/* The weapon's display name (null when the weapon code has none). */
const char *bgunGetName(s32 weaponnum);

#ifdef __cplusplus
}
#endif

#endif
