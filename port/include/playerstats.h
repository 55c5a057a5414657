#ifndef QV_PLAYERSTATS_H
#define QV_PLAYERSTATS_H
/*
 * Named 64-bit player counters that outlive a run ("kills.total",
 * "kills.weapon.laptopgun", ...), kept in "$S/playerstats.json": loaded by
 * statsInit, saved at the end of missions and matches and by statsShutdown.
 * At most 512 keys of at most 127 characters; main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STATS_MAX 512
#define STATS_KEY_LEN 128

void statsInit(void);
void statsShutdown(void);
void statsLoad(void);
void statsSave(void);
void statIncrement(const char *key, u64 amount);
void statSetMax(const char *key, u64 newval);
u64 statGet(const char *key);
s32 statsGetCount(void);
const char *statsGetKeyByIndex(s32 idx);
u64 statsGetValueByIndex(s32 idx);
/* Reads the file's one-member-per-line text into the table (statsLoad's reader). */
void statsParseText(const char *text, size_t len);
/* The file path ("$S/playerstats.json"). */
const char *statsPath(void);

#ifdef __cplusplus
}
#endif

#endif
