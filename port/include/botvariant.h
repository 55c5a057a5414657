#ifndef QV_BOTVARIANT_H
#define QV_BOTVARIANT_H
/*
 * Bot variants: a named simulant personality (a base simulant type with
 * accuracy, reaction time and aggression) saved as "bot_variants/<slug>/bot.ini"
 * in the mods directory and registered in the catalog at once; the scan
 * reads the saved folders back at every start and catalog rebuild.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Texts may be null. 1 when the file was written and the entry registered. */
s32 botVariantSave(const char *name, const char *baseType, f32 accuracy, f32 reactionTime, f32 aggression,
	const char *category, const char *description, const char *author);

#ifdef __cplusplus
}
#endif

#endif
