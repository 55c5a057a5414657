#ifndef QV_SCENARIO_SAVE_H
#define QV_SCENARIO_SAVE_H
/*
 * Saved match scenarios: named snapshots of the match configuration (arena,
 * game mode, limits, options, weapons, spawn weapon, simulants) as JSON
 * files in "<save folder>/scenarios". Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SCENARIO_PATH_LEN 1024

s32 scenarioSave(const char *name);
/* Loads a file of the scenarios folder into the match configuration, bots up to the limit for humanCount. */
s32 scenarioLoad(const char *filepath, s32 humanCount);
s32 scenarioDelete(const char *filepath);
/* Full paths of the folder's ".json" files, sorted; the count. */
s32 scenarioListFiles(char (*outPaths)[SCENARIO_PATH_LEN], s32 maxCount);
/* Reads a scenario's text into the match configuration (scenarioLoad's reader); 0 or -1. */
s32 scenarioApplyText(const char *text, const char *label, s32 humanCount);

/* Match operations a scenario uses. */
s32 matchConfigMaxBotsForHumans(s32 humans);
u32 matchOptionsUserView(u32 options, u32 forced);
const char *matchGetWeaponSlotCatalogId(s32 slot);
void mpSetWeaponSet(s32 index);
s32 mpGetWeaponSlot(s32 slot);

#ifdef __cplusplus
}
#endif

#endif
