#ifndef QV_QVGUI_MODDINGHUB_TOOLS_H
#define QV_QVGUI_MODDINGHUB_TOOLS_H
/*
 * The ten tools of the modding hub as the hub sees them: each tool's page
 * (drawn into the hub's content child, content width x height at the GUI
 * scale) and the step that runs whenever the tool becomes active. Every tool
 * keeps its own state in its own file; the hub only activates, draws and
 * closes them.
 */
#include <string>

#include "qvgui_imgui.h"
#include "types.h"

extern "C" {
/* The hub itself: shown on tool 0, or on a tool (outside 0..9 means 0). */
void qvguiModdingHubShow(void);
void qvguiModdingHubShowTool(s32 tool);
void qvguiModdingHubHide(void);
s32 qvguiModdingHubIsVisible(void);
void qvguiModdingHubRender(s32 winW, s32 winH);

/* Tool 0, the mod manager screen. The caller clears *closeRequest; the
 * screen sets it to 1 when the player closes it. */
void qvguiModManagerRenderContent(float w, float h, float scale, int *closeRequest);
void qvguiModManagerRefreshSnapshot(void);

/* Tool 4, audio mods. */
void qvguiAudioModRender(float contentW, float contentH, float scale);
void qvguiAudioModRefresh(void);

/* Tool 5, the skin editor; it also hears about the hub closing and may
 * claim the hub's cancel input (non-zero when it used it). */
void qvguiSkinEditorRender(float contentW, float contentH, float scale);
void qvguiSkinEditorRefresh(void);
void qvguiSkinEditorDismissTransientUi(void);
int qvguiSkinEditorTryConsumeHubEscape(void);
}

/* Tool 1, the INI editor, and tool 2, the model scale tool. */
void renderIniEditor(float contentW, float contentH, float scale);
void iniRefreshEntries(void);
void renderScaleTool(float contentW, float contentH, float scale);
void scaleRefreshEntries(void);

/* Tool 3, Mod Pack (no activation step), and tool 6, Map Import. */
void renderPackTool(float contentW, float contentH, float scale);
void renderMapImport(float contentW, float contentH, float scale);
void importReset(void);

/* Tool 7, Menu Style (nine-slice chrome). Its reset also frees the loaded
 * image and preview texture; the hub runs it on activation and on close. */
void renderChromeTool(float contentW, float contentH, float scale);
void chromeToolReset(void);

/* Tool 8, Font Mod. */
void renderFontTool(float contentW, float contentH, float scale);
void fontToolReset(void);

/* Tool 9, Weapons: the list view, and the creator view the hub draws in
 * place of the tab row and list while s_WeaponTemplateMenuOpen is set. */
void renderWeaponTool(float contentW, float contentH, float scale);
void weaponToolRefresh(void);
void weaponRenderTemplateEditor(float scale);
void weaponRenderMeshPickerPopup(float scale);

/* Owned by the weapon tool; the hub reads them and clears them when it
 * opens or leaves the creator view. Defined with the hub. */
extern bool s_WeaponTemplateMenuOpen;
extern bool s_WeaponMeshPickerOpen;

/* Path helpers the hub offers the weapon tool. */
bool hubPathIsAbsolute(const char *path);
bool hubPathExists(const char *path);
/* After a rescan of the mods folder, the mod of that id switched on: its
 * index in the mod manager, -1 when the rescan did not find it (or the
 * program carries no mod manager). The caller saves the enabled list. */
s32 hubRescanAndEnableMod(const char *modId);
/* The mod manager's mods folder; without one, "mods" below the base folder. */
std::string hubModsDir(void);
/* The file a tool's path field names: as typed when empty or absolute, "mods"
 * and "mods/..." inside the mods folder, anything else below the base folder
 * (never the working folder). */
std::string hubResolveField(const char *field);
/* The tab label of a tool, "Unknown" outside 0..9. */
const char *hubToolName(s32 tool);

/* Theme colours (title glow, warning text, success, danger, info) at an
 * alpha of 0-255, as the four floats ImGui takes. */
ImVec4 qvguiVec4TitleGlow(s32 alpha);
ImVec4 qvguiVec4TextWarning(s32 alpha);
ImVec4 qvguiVec4TintSuccess(s32 alpha);
ImVec4 qvguiVec4TintDanger(s32 alpha);
ImVec4 qvguiVec4TintInfo(s32 alpha);

#endif
