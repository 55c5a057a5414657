#ifndef QV_GAME_CHRDAMAGE_H
#define QV_GAME_CHRDAMAGE_H
/*
 * Harm to characters and to players' bodies: the damage path and its entry
 * points (chr_damage.cpp), shots testing and hitting characters and their
 * shields (chr_hit.cpp), and what follows the damage: injury reactions,
 * death, throws by explosions, knock-outs and corpses (chr_death.cpp).
 */
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/propshot.h"

#ifdef __cplusplus
extern "C" {
#endif

struct model;
struct modelnode;

/* Hit parts: the model's boxes name the body parts, the held items and the hat. */
#define HITPART_PELVIS         7
#define HITPART_HEAD           8
#define HITPART_LEFTHAND       9
#define HITPART_LEFTFOREARM    10
#define HITPART_LEFTBICEP      11
#define HITPART_RIGHTHAND      12
#define HITPART_RIGHTFOREARM   13
#define HITPART_RIGHTBICEP     14
#define HITPART_TORSO          15
#define HITPART_TAIL           16  /* the Zozevo's */
#define HITPART_GUN            100
#define HITPART_HAT            110
#define HITPART_GENERAL        200 /* unspecified: torso at half damage */
#define HITPART_GENERALHALF    201 /* unspecified: torso at a quarter */

/* In a character's `flags`: it drops a gun that is shot, and drops both when disarmed. */
#define CHRFLAG_LOSEGUNWHENSHOT 0x80000000u

// [SECTION] damage (chr_damage.cpp)

extern f32 g_PlayerDamageTxScale;
extern f32 g_PlayerDamageRxScale;
extern f32 g_ExplosionDamageTxScale;

void chrDamage(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, s32 damageshield,
		prop *prop2, struct modelnode *node, struct model *model, s32 side, s16 *hitpos, s32 explosion,
		coord *explosionpos);
void chrDamageByMisc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop);
void chrDamageByLaser(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop);
void func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
		struct modelnode *node, struct model *model, s32 side, s16 *hitpos);
void chrDamageByImpact(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart);
void func0f034248(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop);
void chrDamageByExplosion(chrdata *chr, f32 damage, coord *vector, prop *aprop, coord *explosionpos);
s32 func0f034080(chrdata *chr, struct modelnode *node, prop *prop2, struct model *model, s32 side, s16 *hitpos);
void playerUpdateDamageStats(prop *attacker, prop *victim, f32 amount);
s32 gsetGetBlurAmount(gset *gset);
void chrKnockOut(chrdata *chr, f32 angle, s32 hitpart, gset *gset);
void chrChoke(chrdata *chr, s32 choketype);
s32 chrGetNumArghs(chrdata *chr);
s32 chrGetNumCloseArghs(chrdata *chr);

// [SECTION] shots hitting characters (chr_hit.cpp)

f32 chrGetHitRadius(chrdata *chr);
void chrTestHit(prop *prop, shotdata *shotdata, s32 isshooting, s32 cheap);
void chrHit(shotdata *shotdata, hit *hit);
void chrCalculateShieldHit(chrdata *chr, coord *pos, coord *vector, struct modelnode **node, s32 *hitpart,
		struct model **model, s32 *side);

// [SECTION] injury, death, knock-outs and corpses (chr_death.cpp)

void chrReactToDamage(chrdata *chr, coord *vector, f32 angle, s32 hitpart, gset *gset, s32 aplayernum);
s32 chrIsAnimPreventingArgh(chrdata *chr, f32 *endframe);
void chrBeginArgh(chrdata *chr, f32 angle, s32 hitpart);
void chrTickArgh(chrdata *chr);
void chrTickPreArgh(chrdata *chr);
void chrBeginDeath(chrdata *chr, coord *dir, f32 relangle, s32 hitpart, gset *gset, s32 knockout, s32 aplayernum);
void chrYeetFromPos(chrdata *chr, coord *explosionpos, f32 force);
/* The living body slides along dir for 15 ticks per unit of impact. */
void chrPushLivingBody(chrdata *chr, const coord *dir, f32 impact);
void chrDie(chrdata *chr, s32 aplayernum);
void chrTickDie(chrdata *chr);
void chrTickVarekDie(void);
void chrBeginDead(chrdata *chr);
void chrTickDead(chrdata *chr);
s32 chrFadeCorpse(chrdata *chr);
void chrFadeCorpseWhenOffScreen(chrdata *chr);
s32 chrFadeOut(chrdata *chr);
void chrTickDruggedComingUp(chrdata *chr);
void chrTickDruggedDrop(chrdata *chr);
void chrTickDruggedKo(chrdata *chr);
void chrAlertOthersOfInjury(chrdata *chr, s32 dying);
s32 chrSawInjury(chrdata *chr, u8 mode);
s32 chrSawDeath(chrdata *chr, u8 mode);
f32 func0f02e684(prop *prop, f32 angle, f32 distance);

#ifdef __cplusplus
}
#endif

#endif
