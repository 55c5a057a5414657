/*
 * STANDIN: least forms of what the AI graph gates call of the characters,
 * props and weapons subsystems (port/include/scenario_source_ai_svc.h).
 * Weak, so the real operations replace them at link time. Actions start
 * nothing, queries answer "none"; the few pure lookups keep their meaning.
 */
#include "scenario_source_ai_svc.h"

#include "game/chr.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 chrFadeOut(chrdata *chr)
{
	STANDIN();
	(void)chr;
	return 1;
}

#define QV_AI_STANDIN_TRY(fn)   \
	QV_WEAK s32 fn(chrdata *chr) \
	{                            \
		STANDIN();               \
		(void)chr;               \
		return 0;                \
	}

QV_AI_STANDIN_TRY(chrTryRunSideways)
QV_AI_STANDIN_TRY(chrTryAttackWalk)
QV_AI_STANDIN_TRY(chrTryAttackRun)
QV_AI_STANDIN_TRY(chrTryAttackRoll)
#undef QV_AI_STANDIN_TRY

#define QV_AI_STANDIN_ENTITY(fn)                                 \
	QV_WEAK s32 fn(chrdata *chr, u32 attackflags, s32 entityid) \
	{                                                            \
		STANDIN();                                               \
		(void)chr;                                               \
		(void)attackflags;                                       \
		(void)entityid;                                          \
		return 0;                                                \
	}

QV_AI_STANDIN_ENTITY(chrTryAttackStand)
QV_AI_STANDIN_ENTITY(chrTryAttackKneel)
QV_AI_STANDIN_ENTITY(chrTryAttackLie)
QV_AI_STANDIN_ENTITY(chrTryModifyAttack)
QV_AI_STANDIN_ENTITY(chrConsiderGrenadeThrow)
#undef QV_AI_STANDIN_ENTITY

QV_WEAK void chrDamageByImpact(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *prop, s32 hitpart)
{
	STANDIN();
	(void)chr;
	(void)damage;
	(void)vector;
	(void)gset;
	(void)prop;
	(void)hitpart;
}

QV_WEAK s32 chrGoToPad(chrdata *chr, s32 padnum, u32 goposflags)
{
	STANDIN();
	(void)chr;
	(void)padnum;
	(void)goposflags;
	return 0;
}

QV_WEAK s32 chrAssignCoverByCriteria(chrdata *chr, u16 criteria, s32 refdist)
{
	STANDIN();
	(void)chr;
	(void)criteria;
	(void)refdist;
	return -1;
}

QV_WEAK s32 chrGetNumArghs(chrdata *chr)
{
	STANDIN();
	return chr ? chr->numarghs : 0;
}

QV_WEAK s32 chrHasLosToProp(chrdata *chr, prop *prop)
{
	STANDIN();
	(void)chr;
	(void)prop;
	return 0;
}

QV_WEAK path *pathFindById(u32 path_id)
{
	STANDIN();
	for (s32 i = 0; g_StageSetup.paths && i < 256 && g_StageSetup.paths[i].pads; i++) {
		if (g_StageSetup.paths[i].id == path_id) {
			return &g_StageSetup.paths[i];
		}
	}
	return nullptr;
}

/* No special death animations until the race tables carry them (animation 0 names none). */
QV_WEAK animtablerow g_SpecialDieAnims[8];

QV_WEAK s32 chopperStop(chopperobj *chopper)
{
	STANDIN();
	return chopper ? 1 : 0;
}

QV_WEAK s32 chopperAttack(chopperobj *chopper)
{
	STANDIN();
	return chopper ? 1 : 0;
}

QV_WEAK f32 gsetGetDamage(gset *gset)
{
	STANDIN();
	(void)gset;
	return 0;
}


} // extern "C"
