/*
 * STANDIN: what the projectile code calls of poisoning, the pause state and
 * the effect graphs, until those land.
 *
 * Also the weapon objects' graph lookups, as weak null forms (no graph, no
 * custom rocket, no sticky device): the weapon objects' library has the real ones, and the
 * programs that link the projectile code without it fly every object on its
 * built-in rules.
 */
#include "projectile_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK const weapon_graph_projectile_runtime_t *weaponGetCustomProjectileGraph(weaponobj *weapon)
{
	(void)weapon;
	return nullptr;
}

QV_WEAK const weapon_graph_projectile_runtime_t *weaponGetContactImpactGraph(weaponobj *weapon)
{
	(void)weapon;
	return nullptr;
}

QV_WEAK s32 weaponIsCustomRocket(weaponobj *weapon)
{
	(void)weapon;
	return 0;
}

QV_WEAK const weapon_graph_entity_runtime_t *weaponGetStickyDeviceGraph(weaponobj *weapon)
{
	(void)weapon;
	return nullptr;
}

} // extern "C"

/* Programs without the character library have no one to poison. */
extern "C" QV_WEAK void chrSetPoisoned(struct chrdata *chr, struct prop *poisonprop)
{
	LINK_FALLBACK();
	(void)chr, (void)poisonprop;
}

/* The stage loop and the effect graphs answer these in the program; programs
 * that link the objects without them run unpaused with the built-in sparks. */
extern "C" QV_WEAK s32 lvIsPaused(void)
{
	LINK_FALLBACK();
	return 0;
}

extern "C" QV_WEAK s32 effectGraphResolveSparkType(const char *effect_ref, s32 fallback)
{
	LINK_FALLBACK();
	(void)effect_ref;
	return fallback;
}
