/*
 * Least forms of what explosions call of subsystems not built yet (smoke,
 * the danger list, character and object damage, the match's players). All
 * are weak: the real service replaces its stand-in wherever it is linked.
 */
#include "game/chr.h"
#include "game/chraction.h"
#include "game/propobj.h"
#include "explosion_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type)
{
	LINK_FALLBACK();
	(void)pos, (void)rooms, (void)type;
	return nullptr;
}

QV_WEAK void smokeClearSomeTypes(void) { LINK_FALLBACK(); }
/* Programs without the characters have no one to warn of danger. */
QV_WEAK void propSetDangerous(struct prop *prop) { LINK_FALLBACK(); (void)prop; }
QV_WEAK void propUnsetDangerous(struct prop *prop) { LINK_FALLBACK(); (void)prop; }

/* Without the character library there is no one to hurt. */
QV_WEAK void chrDamageByExplosion(chrdata *chr, f32 damage, coord *vector, struct prop *attacker, coord *explosionpos)
{
	(void)chr, (void)damage, (void)vector, (void)attacker, (void)explosionpos;
}

/* Without the character library there is no body to tear. */
QV_WEAK void chrDisfigure(chrdata *chr, coord *explosionpos)
{
	LINK_FALLBACK();
	(void)chr, (void)explosionpos;
}

QV_WEAK chrdata *mpGetChrFromPlayerIndex(s32 index)
{
	LINK_FALLBACK();
	(void)index;
	return nullptr;
}

QV_WEAK void objUpdateLinkedScenery(struct defaultobj *obj, struct prop *prop)
{
	LINK_FALLBACK();
	(void)obj, (void)prop;
}

QV_WEAK void func0f085050(struct prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	LINK_FALLBACK();
	(void)prop, (void)damage, (void)pos, (void)weaponnum, (void)playernum;
}

/* The character library links over these in the program. */
QV_WEAK prop *chrGetTargetProp(chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
	return nullptr;
}

QV_WEAK void chrRecordLastHearTargetTime(chrdata *chr)
{
	LINK_FALLBACK();
	(void)chr;
}

}
