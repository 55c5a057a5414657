#ifndef QV_GAME_CHRMGR_H
#define QV_GAME_CHRMGR_H
/*
 * The stage's character slots and per-stage character state: the slot
 * table sized at stage setup, the chrnums in use, shield hits, the
 * background characters that run the stage's global AI lists with their
 * team and squadron buffers, and the stage-wide scales reset every stage.
 */
#include "types.h"
#include "game/chr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUM_SHIELDHITS 20
#define NUM_DANGEROUSPROPS 12
#define CHRMGR_SCRATCH_BYTES 5280
#define TEAMLIST_BYTES 528
#define SQUADRONLIST_BYTES 544

#define SHIELDHIT_NUMCMS 32

/* A hit on a shielded prop (src/game/chr/chr_shieldhit.cpp); a null prop marks a free record. */
typedef struct shieldhit {
	prop *prop;
	struct modelnode *node;   /* the bounding box struck; null for the whole prop */
	struct model *model;      /* the model holding node */
	s32 lvframe60;            /* the frame of the hit */
	s8 side;                  /* the face struck, 0..5 */
	s8 unk011;                /* the ripple's reach in generations, 2..7 */
	s16 unk012;               /* the hit position in the model's coordinates; unk012 0x7fff: none */
	s16 unk014;
	s16 unk016;
	s8 unk018[SHIELDHIT_NUMCMS];   /* ripple timer per matrix index: -1 unreached, 0..29 running, -2 done, -3 new */
	u8 unk038[SHIELDHIT_NUMCMS];   /* ripple generation per matrix index */
	f32 shield;               /* the shield shown, eased toward the prop's */
} shieldhit;

extern chrdata *g_ChrSlots;
extern s32 g_NumChrSlots;
extern s32 g_NumChrs;
extern s16 *g_Chrnums;
extern s16 *g_ChrIndexes;
extern s32 g_NextChrnum;
extern shieldhit *g_ShieldHits;
extern s32 g_ShieldHitActive;
extern s32 var8009ccc0[NUM_SHIELDHITS];
extern chrdata *g_BgChrs;
extern s16 *g_BgChrnums;
extern s32 g_NumBgChrs;
extern u8 *g_TeamList;
extern u8 *g_SquadronList;
extern void *var80062960;
extern f32 var80062968;
extern s32 var8006296c, var80062974, var80062978, var8006297c;
/* Sets var8006296c and the animations' wrap-all switch (var8005efbc) to animhost. */
void chr0f028498(s32 animhost);
extern s32 g_SelectedAnimNum;

extern f32 g_EnemyAccuracyScale;
extern f32 g_PlayerDamageRxScale;
extern f32 g_PlayerDamageTxScale;
extern f32 g_AttackWalkDurationScale;
extern u32 g_StageFlags;
extern prop *g_DangerousProps[NUM_DANGEROUSPROPS];
extern s32 g_NumChrsSeenPlayerRecently2;

void chrmgrReset(void);
void resetSomeStageThings(void);
void chrmgrConfigure(s32 numchrs);
void chrmgrStop(void);
void stageAllocateBgChrs(void);

/* What the slot table calls of the character and prop subsystems (weak stand-ins until they exist). */
void chrRemove(prop *prop, s32 delete_);
void propDelist(prop *prop);
void propDisable(prop *prop);
void propFree(prop *prop);
/* Records the stage flags in the objective graph. */
void scenarioSourceObjectiveGraphRecordStageFlags(u32 flags);

#ifdef __cplusplus
}
#endif

#endif
