/*
 * STANDIN: what the projectile code calls of the weapon objects (graph
 * lookups), poisoning, the pause state and the effect graphs, until those
 * land.
 */
#include "projectile_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK const weapon_graph_projectile_runtime_t *weaponGetCustomProjectileGraph(weaponobj *weapon)
{
	STANDIN();
	(void)weapon;
	return nullptr;
}

QV_WEAK const weapon_graph_projectile_runtime_t *weaponGetContactImpactGraph(weaponobj *weapon)
{
	STANDIN();
	(void)weapon;
	return nullptr;
}

} // extern "C"

extern "C" QV_WEAK void chrSetPoisoned(struct chrdata *chr, struct prop *poisonprop)
{
	STANDIN();
	(void)chr, (void)poisonprop;
}

/* The stage loop and the effect graphs answer these in the program; programs
 * that link the objects without them run unpaused with the built-in sparks. */
extern "C" QV_WEAK s32 lvIsPaused(void)
{
	STANDIN();
	return 0;
}

extern "C" QV_WEAK s32 effectGraphResolveSparkType(const char *effect_ref, s32 fallback)
{
	STANDIN();
	(void)effect_ref;
	return fallback;
}
