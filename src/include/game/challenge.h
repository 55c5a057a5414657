#ifndef QV_GAME_CHALLENGE_H
#define QV_GAME_CHALLENGE_H
/*
 * Combat-simulator challenges: 30 ready-made matches played in order, their
 * completions per player count and character, which of them are open, the
 * multiplayer features the open ones unlock, and loading a challenge's or
 * preset's configuration into the match setup.
 */
#include "types.h"
#include "game/mplayer.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUM_CHALLENGES 30
#define MP_NUM_CONFIGS 44
#define MP_NUM_FEATURES 80
#define MP_NUM_FORCEUNLOCKS 40
/* Bytes of one configuration's text record in a multiplayer-string bank. */
#define MP_STRINGS_RECORD 320
#define MP_NUM_STRINGBANKS 7

typedef struct challenge {
	u16 name;
	s16 confignum;
	u8 availability; /* bit 0: anyone; bit p + 1: player p (0..3) */
	u8 completions[MP_MAX_PLAYERS]; /* per human player count: bit 0 anyone, bit c + 1 character c (0..6) */
	u8 unlockfeatures[16];
} challenge;

extern challenge g_MpChallenges[NUM_CHALLENGES];
extern u8 g_MpFeaturesUnlocked[MP_NUM_FEATURES];
extern u8 g_MpFeaturesForceUnlocked[MP_NUM_FORCEUNLOCKS];
extern u32 g_MpChallengeIndex;
extern mpconfigfull *g_MpCurrentChallengeConfig;

/* The 44 match configurations; installable (tests and data loaders put their own in place). */
const mpconfig *challengeGetConfigTable(void);
void challengeInstallConfigTable(const mpconfig *configs);

s32 challengeIsFeatureUnlocked(s32 featurenum);
s32 challengeGetNumAvailable(void);
char *challengeGetName(s32 index);
char *challengeGetName2(s32 playernum, s32 index);
char *challengeGetNameBySlot(s32 slot);
s32 challengeGetCurrent(void);
s32 challengeIsCompletedByAnyPlayerWithNumPlayers(s32 index, s32 numplayers);
s32 challengeIsCompletedByPlayerWithNumPlayers(s32 mpchrnum, s32 index, s32 numplayers);
s32 challengeIsCompletedByPlayerWithNumPlayers2(s32 mpchrnum, s32 index, s32 numplayers);
s32 challengeIsCompletedByAnyChrWithNumPlayersBySlot(s32 slot, s32 numplayers);
s32 challengeIsCompletedByChrWithNumPlayersBySlot(s32 mpchrnum, s32 slot, s32 numplayers);
void challengeSetCompletedByAnyPlayerWithNumPlayers(s32 index, s32 numplayers, s32 completed);
void challengeSetCompletedByPlayerWithNumPlayers(s32 mpchrnum, s32 index, s32 numplayers, s32 completed);
s32 challengeIsAvailableToPlayer(s32 chrnum, s32 index);
s32 challengeIsAvailableToAnyPlayer(s32 index);
s32 challengeGetAutoFocusedIndex(s32 mpchrnum);
s32 challengeIsCompleteForEndscreen(void);
s32 challengeIsLoaded(void);
char *challengeGetCurrentDescription(void);
char *challengeGetConfigDescription(void *mpconfig);

mpconfigfull *challengeLoadConfig(s32 confignum, u8 *buffer, s32 len);
mpconfigfull *challengeLoad(s32 index, u8 *buffer, s32 len);
mpconfigfull *challengeLoadBySlot(s32 slot, u8 *buffer, s32 len);
mpconfigfull *challengeLoadCurrent(u8 *buffer, s32 len);
void challengeLoadAndStoreCurrent(void *allocstart, u32 alloclen);
void challengeUnsetCurrent(void);

void challengesInit(void);
void challengeDetermineUnlockedFeatures(void);
void challengeForceUnlockBotFeatures(void);
void challengeRemoveForceUnlocks(void);
void challengeConsiderMarkingComplete(void);
void challengePerformSanityChecks(void);
void challengeSetCurrentBySlot(s32 slot);
void challengeApply(void);
void challengeRemovePlayerLock(void);

s32 challengeForceUnlockFeature(s32 featurenum, u8 *array, s32 tail, s32 len);
s32 challengeForceUnlockSetupFeatures(mpsetup *setup, u8 *array, s32 len);
void challengeForceUnlockConfigFeatures(mpconfig *config, u8 *array, s32 len, s32 challengeindex);

#ifdef __cplusplus
}
#endif

#endif
