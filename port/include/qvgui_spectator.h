#ifndef QV_QVGUI_SPECTATOR_H
#define QV_QVGUI_SPECTATOR_H
/*
 * The spectator overlay: while the local client spectates a match, the
 * observer actions of local player 0 become spectator commands and the
 * overlay draws a top strip (subset, focus, camera), a box of key hints
 * and the list of participants. The spectator service owns the camera and
 * the participants; its interface is below. Main thread only.
 */
#include "spectator.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] spectator service: spectator.h

// [SECTION] overlay

/* Whether the spectator is active (a reason of the GUI's frame gate). */
s32 qvguiSpectatorOverlayActive(void);
/* While the spectator is active: input, top strip, hints, participant list. */
void qvguiSpectatorRender(s32 winW, s32 winH);

#ifdef __cplusplus
}
#endif

#endif
