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
/* The challenge completion check after a challenge match. */
void mpCheckChallengeCompletion(void);
/* The network session's client records: how many, and the state of one
 * (above 2: connected and past the handshake). */
s32 mpNetMaxClients(void);
s32 mpNetClientState(s32 client);
/* The arena's sound and surface classes of its patched textures. */
void mpApplySurfacePatches(const char *stage_id);
void mpSetNumPlayers(s32 numplayers);
/* The title code's play mode (5). */
void mpSetTitleModePlay(void);
/* A mod track first (the playlist's next, else the configured one): nonzero
 * with *result set when it answered. */
s32 mpChooseModTrack(s32 *result);
/* The current challenge's name (lock type 5). */
const char *mpCurrentChallengeName(void);
/* The scenario modules' stage-load state and the pads the intro names. */
void mpScenarioResetState(s32 scenario);
void mpScenarioBasePad(const s32 *command);
void mpScenarioAddPad(s32 pad);
void mpScenarioAddHillPad(s32 pad);
/* The stage loop's limits: 0 means none. */
void mpSetStageLimits(s32 time60, s32 score, s32 teamscore);

/* Reasons the stage loop has this frame to end the match (reached scores). */
extern s32 g_NumReasonsToEndMpMatch;
/* The general spawn choice among the stage's spawn pads: the facing angle. */
f32 playerChooseGeneralSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop);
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
