/*
 * The bot preset writer for GUI programs linked without the mods library
 * (the real one: port/src/mods/modcomp_botvariant.cpp): nothing is saved,
 * so the player panel keeps its preset cache as it is.
 */
#include "botvariant.h"
#include "standin.h"

#define WEAK extern "C" __attribute__((weak))

WEAK s32 botVariantSave(const char *name, const char *baseType, f32 accuracy, f32 reactionTime, f32 aggression,
	const char *category, const char *description, const char *author)
{
	LINK_FALLBACK();
	(void)name, (void)baseType, (void)accuracy, (void)reactionTime, (void)aggression, (void)category,
		(void)description, (void)author;
	return 0;
}
