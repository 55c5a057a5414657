#ifndef QV_QVGUI_STATS_H
#define QV_QVGUI_STATS_H
/*
 * The player statistics panel: the lifetime counters of the statistics
 * store and the achievements, in four tabs (Overview, Weapons, Modes,
 * Achievements), drawn over the main menu's Stats view. It only reads the
 * store. Main thread, inside the GUI frame.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVGUI_STATS_TAB_OVERVIEW 0
#define QVGUI_STATS_TAB_WEAPONS 1
#define QVGUI_STATS_TAB_MODES 2
#define QVGUI_STATS_TAB_ACHIEVEMENTS 3
#define QVGUI_STATS_TAB_COUNT 4

/* Opens the panel on the Overview tab. */
void qvguiMenuStatsShow(void);
void qvguiMenuStatsHide(void);
s32 qvguiMenuStatsIsVisible(void);
s32 qvguiMenuStatsGetTab(void);
/* Draws the panel when it is open. */
void qvguiMenuStatsRender(void);

/* A count of seconds as "1h 0m", "59m 59s" or "59s"; returns out. */
const char *formatDuration(u64 seconds, char *out, size_t cap);

#ifdef __cplusplus
}
#endif

#endif
