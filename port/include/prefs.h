#ifndef QV_PREFS_H
#define QV_PREFS_H
/*
 * Per-agent preferences: an INI sidecar "prefs_<agent>.ini" in the save
 * folder holding one agent's look, sound and game options on top of the
 * global settings. Loading an agent applies its sidecar; the interface
 * settings screen saves it (only when its text changed); the agent
 * selection screen returns everything to the baseline captured at start-up.
 * Main thread only.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PREFS_TEXT_MAX 4096

void prefsAgentInit(void);
void prefsAgentSetActive(const char *agent_name);
const char *prefsAgentGetActive(void);
void prefsAgentLoad(const char *agent_name);
void prefsAgentSave(void);
void prefsAgentMigrateLegacySidecar(const char *raw_name, const char *display_name);
void prefsAgentRefreshVisualsBaseline(void);
void prefsAgentResetVisuals(void);
/* Applies a sidecar's text (the loader's reader); the count of lines applied. */
s32 prefsAgentApplyText(const char *text, size_t len);
/* The sidecar's text for the current settings; its length. */
s32 prefsAgentBuildText(char *out, size_t outmax);

// [SECTION] settings of other modules the sidecar carries

s32 qvguiThemeLoadFromCatalog(const char *id);
const char *qvguiThemeGetActiveId(void);
void qvguiThemeSetUiChromeStyleId(const char *id);
const char *qvguiThemeGetUiChromeStyleId(void);
void qvguiSetPanelNineSlice(const char *id);
void qvguiThemeSetUiChromeEnabled(s32 enabled);
s32 qvguiThemeGetUiChromeEnabled(void);
void qvguiChromeSetEnabled(s32 enabled);
void qvguiThemeSetTitleBarStyle(s32 style);
s32 qvguiThemeGetTitleBarStyle(void);
void qvguiFontModSetActiveId(const char *id);
const char *qvguiFontModGetActiveId(void);
void qvguiThemeSetScanlineEnabled(s32 enabled);
s32 qvguiThemeGetScanlineEnabled(void);
void qvguiThemeSetScanlineAlpha(f32 alpha);
f32 qvguiThemeGetScanlineAlpha(void);
void updaterSetShowDevReleases(s32 show);
s32 updaterGetShowDevReleases(void);
void socialRebindToActiveAgent(const char *name);
void socialHubBringOnline(void);
void presenceMarkAgentLoaded(void);

#ifdef __cplusplus
}
#endif

#endif
