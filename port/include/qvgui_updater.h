#ifndef QV_QVGUI_UPDATER_H
#define QV_QVGUI_UPDATER_H
/*
 * The updater's screens: the version watermark, the update bar, the Update
 * Manager with the release list, the download window, the restart prompt
 * and the settings view's Updates tab. They read the updater through its
 * getters (updater.h) and never touch files. Inside the GUI frame only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws every updater screen; once per GUI frame. */
void qvguiUpdateRender(void);
/* 1 while the Update Manager, the download window or the restart prompt shows. */
s32 qvguiUpdateIsActive(void);
/* The settings view's "Updates" tab. */
void qvguiUpdateRenderSettingsTab(void);
/* Opens the Update Manager; starts a check when none was made or the last one failed. */
void qvguiUpdateShowPicker(void);

/* What "Restart Now" starts the program with: path, argv (null-ended); 0,
 * or -1 with the reason in err. The platform's program start unless a test
 * installs its own (null puts the platform's back). */
typedef s32 (*QvguiUpdateLauncher)(const char *path, char *const *argv, char *err, size_t errSize);
void qvguiUpdateSetLauncher(QvguiUpdateLauncher launcher);
/* Forgets the screens' state (bar dismissal, selection, staged row, ...), as at start. */
void qvguiUpdateReset(void);

#ifdef __cplusplus
}
#endif

#endif
