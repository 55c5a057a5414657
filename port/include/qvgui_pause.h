#ifndef QV_QVGUI_PAUSE_H
#define QV_QVGUI_PAUSE_H
/*
 * The GUI's in-match pause window and held scoreboard. Open and close are
 * ignored for 100 ms after each accepted one; outside network play they
 * pause and resume the match. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void qvguiPauseMenuOpen(void);
void qvguiPauseMenuClose(void);
s32 qvguiIsPauseMenuOpen(void);
s32 qvguiPauseMenuIsOpen(void);
/* The next scoreboard frame recomputes the flag from the held actions. */
void qvguiScorecardSetVisible(s32 visible);
s32 qvguiIsScorecardVisible(void);
s32 qvguiScorecardIsVisible(void);
/* Overlays of the GUI pass; the size arguments are not used. */
void qvguiPauseMenuRender(s32 w, s32 h);
void qvguiScorecardRender(s32 w, s32 h);
void qvguiGameOverRender(s32 w, s32 h);

#ifdef __cplusplus
}
#endif

#endif
