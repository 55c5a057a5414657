/*
 * Least forms of the world's custom tinted spark registry, which the effect
 * runtime calls for a spark with a usable tint. Until the world effects
 * keep custom spark rows, the registry reads as full: the spark keeps the
 * console-era type (-1), its colour words are still recorded. Weak, so the
 * world's own definitions take their place.
 */
#include "standin.h"
#include "weapon_graph_registry.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 sparksRegisterCustomTintedType(u32 color1, u32 color2)
{
	STANDIN();
	(void)color1;
	(void)color2;
	return -1;
}

QV_WEAK void sparksResetCustomTypes(void)
{
	STANDIN();
}
