#ifndef QV_QVGUI_BOOTOVERLAY_H
#define QV_QVGUI_BOOTOVERLAY_H
/*
 * The boot progress overlay: a deep-blue screen with a centred panel
 * showing the boot phase, a status line, a bar and a percentage, pumped by
 * the entry while the boot job runs (before any game frame exists).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct boot_progress_snapshot_t;

void qvguiBootOverlayInit(void);
void qvguiBootOverlayPump(void);
void qvguiBootOverlayShutdown(void);

/* One overlay on a W x H screen from a snapshot, inside a begun GUI frame. */
void qvguiBootOverlayDraw(const struct boot_progress_snapshot_t *snap, f32 W, f32 H);
/* What the last draw laid out (tests and diagnostics). */
typedef struct QvguiBootOverlayLayout {
	f32 panelX, panelY, panelW, panelH;
	f32 barX, barY, barW, barH, fillW;
	f32 displayed;            /* eased progress 0..1 */
	char status[256];         /* the status line ("" = none drawn) */
	char percent[16];
} QvguiBootOverlayLayout;
void qvguiBootOverlayGetLayout(QvguiBootOverlayLayout *out);

#ifdef __cplusplus
}
#endif

#endif
