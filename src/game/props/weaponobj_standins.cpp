/*
 * Stand-ins for what weapon objects call of subsystems not built yet:
 * object explosions, nerve-bomb storms, projectile records, the detonator
 * animation, bolt beams, object drops, mission-critical items, simulants'
 * ammunition and the weapon graphs' entity and fire-cadence answers; and a
 * link fallback of the match's dropped-case handler for programs without the
 * match. Each is weak and changes nothing.
 */
#include "weaponobj_local.h"

#include "standin.h"
#include "weapon_graph_registry.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 propExplode(struct prop *prop, s32 exptype)
{
	LINK_FALLBACK();
	(void)prop, (void)exptype;
	return 0;
}

QV_WEAK void func0f0685e4(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK void projectileSetSticky(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK s32 boltbeamFindByProp(struct prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
	return -1;
}

QV_WEAK void boltbeamSetTailPos(s32 beamnum, coord *pos)
{
	LINK_FALLBACK();
	(void)beamnum, (void)pos;
}

QV_WEAK void boltbeamIncrementHeadPos(s32 beamnum, f32 speed, s32 arg2)
{
	LINK_FALLBACK();
	(void)beamnum, (void)speed, (void)arg2;
}

QV_WEAK void boltbeamSetAutomatic(s32 beamnum, f32 speed)
{
	LINK_FALLBACK();
	(void)beamnum, (void)speed;
}

QV_WEAK s32 objDrop(struct prop *prop, s32 lazy)
{
	LINK_FALLBACK();
	(void)prop, (void)lazy;
	return 0;
}

QV_WEAK void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop)
{
	LINK_FALLBACK();
	(void)chr, (void)prop;
}

QV_WEAK s32 bgunIsMissionCritical(s32 weaponnum)
{
	LINK_FALLBACK();
	(void)weaponnum;
	return 0;
}

QV_WEAK s32 botactTryRemoveAmmoFromReserve(struct aibot *aibot, s32 weaponnum, s32 func, s32 max)
{
	LINK_FALLBACK();
	(void)aibot, (void)weaponnum, (void)func, (void)max;
	return 0;
}

QV_WEAK const weapon_graph_entity_runtime_t *weaponGraphRuntimeGetEntityForProjectile(
	const weapon_graph_projectile_runtime_t *projectile)
{
	LINK_FALLBACK();
	(void)projectile;
	return nullptr;
}

QV_WEAK s32 weaponGraphAutogunFireInterval(f32 rpm)
{
	LINK_FALLBACK();
	(void)rpm;
	return 1;
}

/* Not stand-ins: the graph runtime answers these in the program; programs that link the weapon objects without it
 * take the built-in explosion, and a device that names a detonator answers none. */
QV_WEAK s32 effectGraphResolveExplosionType(const char *effect_ref, s32 fallback)
{
	(void)effect_ref;
	return fallback;
}

QV_WEAK s32 weaponGraphEntityRemoteSignalMatches(const weapon_graph_entity_runtime_t *entity, s32 weaponnum)
{
	(void)weaponnum;
	return !entity || !entity->detonator_ref[0];
}

}
