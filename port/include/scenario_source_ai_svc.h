#ifndef QV_SCENARIO_SOURCE_AI_SVC_H
#define QV_SCENARIO_SOURCE_AI_SVC_H
/*
 * What the AI graph gates call of subsystems not built yet: the character
 * actions and queries, the chopper's attack modes, gun-setting damage,
 * paths and teams, and prop sounds. port/src/scenario/scenario_source_ai_standins.cpp
 * holds weak least forms (`git grep STANDIN`); the real ones replace them at
 * link time, and the gate tests put recording fakes in their place.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/body.h" /* animtablerow */

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct chopperobj;
struct gset;
struct prop;
struct path;
struct audiochannel;
typedef s16 RoomNum;

// [SECTION] character actions: 1 when the action started, else 0

s32 chrTryStop(struct chrdata *chr);
s32 chrTryKneel(struct chrdata *chr);
s32 chrTrySurrender(struct chrdata *chr);
/* Kills the character at once and fades its corpse; 1. */
s32 chrFadeOut(struct chrdata *chr);
s32 chrTrySidestep(struct chrdata *chr);
s32 chrTryJumpOut(struct chrdata *chr);
s32 chrTryRunSideways(struct chrdata *chr);
s32 chrTryAttackWalk(struct chrdata *chr);
s32 chrTryAttackRun(struct chrdata *chr);
s32 chrTryAttackRoll(struct chrdata *chr);
s32 chrTryAttackStand(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackKneel(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackLie(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryModifyAttack(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrFaceEntity(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrConsiderGrenadeThrow(struct chrdata *chr, u32 attackflags, s32 entityid);
s32 chrDropItem(struct chrdata *chr, u32 modelnum, u32 weaponnum);
void chrDamageByImpact(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *prop,
		s32 hitpart);
s32 chrGoToPad(struct chrdata *chr, s32 padnum, u32 goposflags);
/* The assigned cover number, or -1 when none. */
s32 chrAssignCoverByCriteria(struct chrdata *chr, u16 criteria, s32 refdist);

// [SECTION] character queries

/* Pad 9000 (the pad preset) becomes the character's padpreset1; other ids are returned unchanged. */
s32 chrResolvePadId(struct chrdata *chr, s32 pad_id);
s32 chrGetNumArghs(struct chrdata *chr);
/* The distance to the character chr2num names (chrFindById from chr1); 0 when it or its prop is missing. */
f32 chrGetDistanceToChr(struct chrdata *chr1, s32 chr2num);
s32 chrHasLosToProp(struct chrdata *chr, struct prop *prop);
/* The signed change of the distance to the target over the last second. */
s32 chrGetDistanceLostToTargetInLastSecond(struct chrdata *chr);
/* The character numbers of a team (a team bit or an index 0 to 7), ended by -2; null for other values. */
s16 *teamGetChrIds(s32 team_id);
/* The stage path with that id among the leading entries that have pads; null when none. */
struct path *pathFindById(u32 path_id);

/* The special death animations: rows 0 to 4 fall-back, three rolls and over-railing; 5 the chair fall-back,
 * 6 the chair death, 7 its alternate. */
extern animtablerow g_SpecialDieAnims[];

// [SECTION] vehicles, guns and prop sounds

/* Out of attack mode with a patrol timer of 120 (chopperStop) or into it with 240 (chopperAttack); 1, or 0
 * without a chopper. */
s32 chopperStop(struct chopperobj *chopper);
s32 chopperAttack(struct chopperobj *chopper);
/* The damage of a gun setting. */
f32 gsetGetDamage(struct gset *gset);
/* Stops the prop's busy sound channels of that type (1 any) whose flags meet the mask. */
void psStopSound(struct prop *prop, s32 type, u16 flags);

#ifdef __cplusplus
}
#endif

#endif
