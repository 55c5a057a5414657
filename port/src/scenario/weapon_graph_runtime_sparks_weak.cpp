/*
 * Null forms of the world's custom tinted spark registry, which the effect
 * runtime calls for a spark with a usable tint, for programs and tests that
 * link the runtime without the world effects (qv_effects holds the real
 * registry): the registry reads as full, so the spark keeps the console-era
 * type (-1) and its colour words are still recorded. Weak, so the world's
 * own definitions take their place.
 */
#include "weapon_graph_registry.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 sparksRegisterCustomTintedType(u32 color1, u32 color2)
{
	(void)color1;
	(void)color2;
	return -1;
}

QV_WEAK void sparksResetCustomTypes(void)
{
}
