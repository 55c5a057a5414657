#ifndef QV_GAME_BODY_H
#define QV_GAME_BODY_H
/*
 * Bodies, heads and races: which player body and guard faces a stage uses,
 * building a body model with its head, creating the setup's characters and
 * the camera drone's, and the race tables prepared at start-up.
 */
#include "types.h"
#include "game/chr.h"
#include "game/pad.h"
#include "game/setup.h"
#include "lib/anim.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct model;

#define BODY_MAX_ACTIVE_HEADS 8
#define BODY_HEAD_NONE        1000

extern s32 g_VarekBodies[];
extern s32 g_MaleGuardHeads[];
extern s32 g_MaleGuardTeamHeads[];
extern s32 g_FemaleGuardHeads[];
extern s32 g_FemaleGuardTeamHeads[];
extern s32 g_FemGuardHeads[3];
extern s32 g_NumVarekBodies, g_NumMaleGuardHeads, g_NumFemaleGuardHeads;
extern s32 g_NumMaleGuardTeamHeads, g_NumFemaleGuardTeamHeads;

extern s32 g_VarekBodyIndex;
extern s32 g_NumActiveHeadsPerGender;
extern s32 g_ActiveMaleHeads[BODY_MAX_ACTIVE_HEADS];
extern s32 g_ActiveFemaleHeads[BODY_MAX_ACTIVE_HEADS];
extern s32 g_ActiveMaleHeadsIndex, g_ActiveFemaleHeadsIndex;

/* The standard human skeleton record; a body wears a separate head only on it. */
extern skeleton *g_SkelChr;
/* The robot skeleton: a model whose definition uses it is a robot (the arm guns). */
extern skeleton *g_SkelRobot;

void bodiesInit(void);
void bodiesReset(s32 stagenum);
s32 body0f02d3f8(void);
s32 bodyChooseHead(s32 bodynum);
u32 bodyGetRace(s32 bodynum);
s32 bodyLoad(s32 bodynum);
void bodyFatalSourceOnlyCharacterAssetFailure(s32 type, const char *asset_id, s32 runtime_index, const char *context);
void bodyCalculateHeadOffset(struct modeldef *headmodeldef, s32 headnum, s32 bodynum);
struct model *body0f02ce8c(s32 bodynum, s32 headnum, struct modeldef *bodymodeldef, struct modeldef *headmodeldef,
		s32 sunglasses, struct model *model, s32 isplayer, s32 varyheight);
struct model *body0f02d338(s32 bodynum, s32 headnum, struct modeldef *bodymodeldef, struct modeldef *headmodeldef,
		s32 sunglasses, s32 varyheight);
struct model *bodyAllocateModel(s32 bodynum, s32 headnum, u32 spawnflags);
chrdata *bodyAllocateChr(s32 stagenum, packedchr *packed, s32 cmdindex);
prop *bodyAllocateEyespy(pad *pad, RoomNum room);
void bodyInitChrBeams(chrdata *chr, s32 bodynum);

s32 bodyTinyModeCheatActive(void);
s32 bodyTinyModeIsUniqueBody(s32 bodynum);
s32 bodyTinyModeIsGenericEnemy(const packedchr *packed, s32 bodynum);
s32 bodyTinyModeExtraChrCountForPacked(const packedchr *packed);
void bodyTinyModeScaleGenericEnemy(chrdata *chr, const packedchr *packed, s32 bodynum);

// [SECTION] races

/* One death or injury animation; a list ends at a non-positive animnum. */
typedef struct animtablerow {
	s16 animnum;
	s32 flip;
	f32 endframe; /* negative: the last frame */
	f32 speed;
	u32 unk10;    /* 1: the shot's impact pushes the body */
	f32 thudframe1; /* frames the body hits the ground at; negative: none */
	f32 thudframe2;
} animtablerow;

typedef struct animtable {
	s32 hitpart;
	animtablerow *deathanims;
	animtablerow *injuryanims;
	s32 deathanimcount;
	s32 injuryanimcount;
} animtable;

/* One animation of a body thrown by an explosion. */
typedef struct yeetanim {
	s16 animnum;
	s32 flip;
	f32 speed;
	f32 startframe;
	f32 thudframe;
	f32 endframe;
} yeetanim;

/* The rows of a race's yeetanim list that suit one of eight throw directions. */
typedef struct yeetanimindexlist {
	s32 *indexes;
	s32 count;
} yeetanimindexlist;

typedef struct raceanimspeed {
	s16 animnum;
	f32 value;
} raceanimspeed;

typedef struct attackanimconfig {
	s16 animnum;
	f32 unk04;
	f32 unk08;
	f32 unk0c; /* aim offset added to the facing while it runs */
	f32 unk10; /* start frame */
	f32 unk14; /* end frame; negative: the last */
	f32 unk18; /* fire window start (automatic weapons) */
	f32 unk1c; /* fire window end; a burst resumes here */
	f32 unk20; /* shot window start (single shots); negative: unk18 */
	f32 unk24; /* shot window end / loop-back frame; negative: none */
	f32 unk28; /* aim window start */
	f32 unk2c; /* aim window end */
	f32 unk30; /* highest shoulder pitch */
	f32 unk34; /* lowest shoulder pitch */
	f32 unk38; /* largest side aim */
	f32 unk3c; /* smallest side aim */
	f32 unk40; /* off-hand shoulder factor, pitch above 0 */
	f32 unk44; /* off-hand shoulder factor, pitch 0 or below */
} attackanimconfig;

typedef struct attackanimgroup {
	attackanimconfig *animcfg;
	s32 len;
} attackanimgroup;

#define NUM_RACES 5

extern animtable *g_AnimTablesByRace[NUM_RACES];
/* The death and injury tables (chr_animtables.cpp): by hit part for humans and Zozevo, the AI-chosen
 * special deaths 1-9 (row = special death - 1), the deaths slumped against a wall, and the throws by
 * explosions with the candidate rows of each direction (race 0 humans, 1 Zozevo). */
extern animtable g_AnimTablesHuman[];
extern animtable g_AnimTablesZozevo[];
extern animtablerow g_SpecialDieAnims[];
extern animtablerow g_AnimTableHumanSlumped[];
extern yeetanim g_YeetAnimsHuman[];
extern yeetanim g_YeetAnimsZozevo[];
extern yeetanimindexlist g_YeetAnimIndexesByRaceAngle[2][8];
extern raceanimspeed *g_RaceRunAnims[NUM_RACES];
extern attackanimgroup *g_StandHeavyAttackAnims[2][32];
extern attackanimgroup *g_StandLightAttackAnims[2][32];
extern attackanimgroup *g_StandDualAttackAnims[2][32];
extern attackanimgroup *g_KneelHeavyAttackAnims[2][32];
extern attackanimgroup *g_KneelLightAttackAnims[2][32];
extern attackanimgroup *g_KneelDualAttackAnims[2][32];
/* The lying attack: its get-down (0) and on-the-ground (1) configurations; its address selects lying. */
extern attackanimgroup g_LieAttackAnims;
extern attackanimconfig *g_RollAttackAnims;
extern attackanimconfig *g_WalkAttackAnims;

void racesInit(void);
void raceInitAnims(void);
s32 raceCountAnims(const animtablerow *rows);
/* The root part's integer translation z, and its 16-bit rotation (wrapping), summed over frames 0 .. endframe-1. */
s32 raceGetAnimSumForwardAsInt(s16 animnum, s32 endframe);
u16 raceGetAnimSumAngleAsInt(s16 animnum, s32 endframe);
/* Stores an animation's average forward movement per frame for the animation library's averaged reads. */
void animSetCachedForwardSpeed(s16 animnum, s32 speed);

#ifdef __cplusplus
}
#endif

#endif
