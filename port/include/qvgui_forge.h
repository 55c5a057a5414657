#ifndef QV_QVGUI_FORGE_H
#define QV_QVGUI_FORGE_H
/*
 * The level editor's GUI: the editor window drawn while a session flies
 * (header, controller sidebar, tab bar, footer), the tick that keeps the
 * placement ghost and the held object in front of the camera, and the HUD
 * overlay of a running session. Main thread, inside the GUI frame.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { FORGE_TAB_LEVEL = 0, FORGE_TAB_OBJECTS, FORGE_TAB_CONTROL, FORGE_TAB_GAMEPLAY, FORGE_TAB_SETUP, FORGE_TAB_COUNT };

/* How far ahead of the camera the ghost, the held object and one-click placement sit. */
#define FORGE_EDITOR_PLACE_DISTANCE 400.0f

typedef struct ForgeSidebarEntry {
	const char *label;
	s32 payload;
} ForgeSidebarEntry;

typedef struct ForgeSidebarList {
	const ForgeSidebarEntry *items;
	s32 count;
} ForgeSidebarList;

// [SECTION] window
void qvguiForgeEditorRender(s32 w, s32 h);
void qvguiForgeEditorTick(void);
/* A GUI frame-gate reason: a session runs (its window or its HUD is drawn). */
s32 qvguiForgeSessionHoldsFrame(void);

// [SECTION] sidebar and tabs
const char *forgeTabLabel(s32 tab);
ForgeSidebarList forgeSidebarForTab(s32 tab);
void forgeSidebarHandleInput(void);
void forgeSidebarDraw(void);
void forgeSidebarActivate(s32 tab, s32 row);
void forgeDrawActiveTab(s32 tab);
void forgeScrollAnchorMaybe(s32 tab, s32 anchor);

/* The window's state, for tests and the tabs. */
s32 forgeEditorIsVisible(void);
s32 forgeEditorActiveTab(void);
s32 forgeEditorSidebarSelection(s32 tab);
s32 forgeEditorScrollRequest(s32 tab);
void forgeEditorResetForTest(void);

// [SECTION] shared widgets
s32 forgeEditColor(const char *label, f32 *rgb);
s32 forgeEditVec3(const char *label, f32 *v, f32 step);
const char *fcat_label(s32 category);

// [SECTION] tab sections (each tab's own file)
void forgeSetupDrawSettings(void);

// [SECTION] Control tab
void forgeDrawLogicTab(void);
void forgeDrawZonesTab(void);
const char *flogic_kind_name(s32 kind);
/* RGBA, 0-255 each, packed as IM_COL32. */
u32 flogic_kind_color(s32 kind);
const char *flogic_op_name(s32 op);
const char *fzone_name(s32 type);
/* The operations a node kind offers, first to last (events for an unknown kind). */
void flogic_kind_ops(s32 kind, s32 *first, s32 *last);
/* The node-creation choice (kind, operation) as the radio buttons and the combo keep it. */
void forgeControlSetAddOp(s32 kind, s32 op);
s32 forgeControlAddKind(void);
s32 forgeControlAddOp(void);
void forgeControlResetForTest(void);

// [SECTION] Gameplay tab
void forgeDrawGameTypeTab(void);
void forgeDrawBotsTab(void);
/* "Add Wave": the next wave with its defaults while fewer than FORGE_MAX_WAVES exist. */
void forgeGameplayAddWave(void);

// [SECTION] Level tab
void forgeDrawLightingTab(void);
void forgeDrawMissionTab(void);
void forgeDrawLevelExtras(void);
/* Objects in use whose category is light. */
s32 forgeLevelPlacedLightCount(void);
s32 forgeLevelSkyStageOptionCount(void);
s32 forgeLevelSkyStageOptionStage(s32 index);
s32 forgeLevelMusicOptionCount(void);
/* -1: the row that stops the music. */
s32 forgeLevelMusicOptionTrack(s32 index);
/* A sky stage or music row chosen as the combos choose it. */
void forgeLevelChooseSkyStage(s32 index);
void forgeLevelChooseMusic(s32 index);
/* The level extras' fog: a far value below near becomes near + 1. */
void forgeLevelApplyFog(s32 fog_near, s32 fog_far);

// [SECTION] Objects tab
void forgeDrawCatalogTab(void);
void forgeDrawPropertiesTab(void);
/* 1 when needle occurs in text ignoring ASCII case; also 1 when either is missing or the needle is empty. */
s32 f_icontains(const char *text, const char *needle);
/* The category combo's entry for a category filter (0 "(All)" for 12 and above) and back. */
s32 forgeCatalogComboIndex(s32 category_filter);
s32 forgeCatalogFilterFromCombo(s32 index);

// [SECTION] Setup tab
void forgeDrawSettingsTab(void);
/* A folder-name slug of at most n - 1 characters from a map name; "grid-map-<uid>" when nothing is left. */
void f_slug_from_name(const char *name, char *out, size_t n);
const char *forgeSetupSaveSlug(void);
void forgeSetupSetSaveSlug(const char *slug);

// [SECTION] HUD
void qvguiForgeHudRender(s32 w, s32 h);
const char *forgehudModeLabel(s32 state);
/* RGBA, 0-255 each, packed as ImGui's colour words (IM_COL32). */
u32 forgehudModeColor(s32 state);
struct ImDrawList;
void forgehudDrawReticle(struct ImDrawList *dl, f32 cx, f32 cy, f32 s);
/* The speed tag of the camera readout for a speed scale. */
const char *forgehudSpeedTag(f32 speed_scale);

#ifdef __cplusplus
}
#endif

#endif
