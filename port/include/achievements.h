#ifndef QV_ACHIEVEMENTS_H
#define QV_ACHIEVEMENTS_H
/*
 * Sixteen goals, each a threshold on one player statistic. They are derived
 * from the statistics, never stored. Refreshing keeps the previous state, so
 * the end screens can ask for the achievements unlocked since the last poll.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ACHIEVEMENT_COUNT 16

typedef struct achievement_def {
	const char *id;
	const char *name;
	const char *description;
	s32 condition; /* 0 at least, 1 equal, 2 greater than the threshold */
	u64 threshold;
	const char *stat_key;
} achievement_def_t;

void achievementsInit(void);
void achievementsRefresh(void);
/* Up to max_out ids newly unlocked since the last poll, in table order; the count. */
s32 achievementGetNewlyUnlocked(const char **ids_out, s32 max_out);
s32 achievementIsUnlocked(const char *id);
s32 achievementGetCount(void);
const achievement_def_t *achievementGetByIndex(s32 idx);

#ifdef __cplusplus
}
#endif

#endif
