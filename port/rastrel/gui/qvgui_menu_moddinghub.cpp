/*
 * The modding hub: the in-game panel from which the player reaches the ten
 * modding tools. The main menu opens it on tool 0, the settings screen's
 * Interface page opens it on the Menu Style or Font Mod tool, the main menu's
 * back handling hides it, and the GUI pass draws it each frame it is shown.
 *
 * The hub owns only view state: whether it is shown, which tool is active,
 * the GUI frame it last appeared on (a cancel within 4 frames of that is the
 * press that opened it, and is ignored) and the last tool it logged. Each
 * tool keeps its own state in its own file; becoming the active tool runs
 * the tool's activation step (tab button, shoulder inputs or
 * qvguiModdingHubShowTool), and closing the hub resets the chrome tool, so
 * an image loaded there never outlives the hub. Leaving the skin editor ends
 * its skin override of the character preview (its session stays open).
 *
 * Index:
 *   [SECTION] tool table
 *   [SECTION] colours and path helpers
 *   [SECTION] show, hide and close
 *   [SECTION] frame
 */
#include "qvgui_moddinghub_tools.h"

#include <stdio.h>
#include <string.h>

#include "fs.h"
#include "modmgr.h"
#include "qvgui_charpreview.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

namespace {

enum {
	SOUND_SWITCH = 0,
	SOUND_CANCEL = 13,
};

constexpr s32 kToolCount = 10;
constexpr s32 kSkinEditorTool = 5;
/* Frames after the hub appears during which a cancel is the opening press. */
constexpr s32 kCancelGuardFrames = 4;

struct HubTool {
	const char *label;
	const char *childId;
	const char *footer;
	void (*activate)(void);
};

const HubTool s_Tools[kToolCount] = {
	{ "Mod Manager", "##modhub_modmgr", "Enable/disable mod components", qvguiModManagerRefreshSnapshot },
	{ "INI Editor", "##modhub_ini", "Edit mod .ini manifests", iniRefreshEntries },
	{ "Scale Tool", "##modhub_scale", "Bake model scale to file", scaleRefreshEntries },
	{ "Mod Pack", "##modhub_pack", "Pack/import .qvmod archives", nullptr },
	{ "Audio Mods", "##modhub_audio", "Browse, audition, and import audio mods", qvguiAudioModRefresh },
	{ "Skin Editor", "##modhub_skin", "Paint custom character skins", qvguiSkinEditorRefresh },
	{ "Map Import", "##modhub_import", "Stage editable map source layouts and typed map archives", importReset },
	{ "Menu Style", "##modhub_nineslice", "Create UI chrome nine-slice mods in-game", chromeToolReset },
	{ "Font Mod", "##modhub_fontmod", "Import a .ttf/.otf font as a mod", fontToolReset },
	{ "Weapons", "##modhub_weapons", "Browse weapon archives and graph payloads", weaponToolRefresh },
};

bool s_Visible = false;
s32 s_ActiveTool = 0;
s32 s_ModHubOpenFrame = -1;
s32 s_LastLoggedTool = -1;
/* Shown since the last frame drawn: the next frame is an opening one even when
 * the GUI still has the window from a hide and show between two frames. */
bool s_Appearing = false;

} // namespace

bool s_WeaponTemplateMenuOpen = false;
bool s_WeaponMeshPickerOpen = false;


// Programs without the mod manager (the GUI's own tests) link the hub too.
#pragma weak modmgrGetModsDir
#pragma weak modmgrRescanDirectory
#pragma weak modmgrGetCount
#pragma weak modmgrGetModId
#pragma weak modmgrSetEnabled

// [SECTION] tool table

const char *hubToolName(s32 tool)
{
	return (u32)tool < (u32)kToolCount ? s_Tools[tool].label : "Unknown";
}

static void s_closeCreatorView(void)
{
	s_WeaponTemplateMenuOpen = false;
	s_WeaponMeshPickerOpen = false;
}

static void s_activateTool(s32 tool)
{
	if (s_ActiveTool == kSkinEditorTool && tool != kSkinEditorTool) {
		// A paint session stays open behind another tool, but its canvas must not dress that tool's previews; the
		// editor sets the override again on its next frame.
		qvguiCharPreviewClearSkinOverride();
	}
	s_ActiveTool = tool;
	if (s_Tools[tool].activate) {
		s_Tools[tool].activate();
	}
}

// [SECTION] colours and path helpers

static ImVec4 s_vec4(u32 rgba, s32 alpha)
{
	if (alpha < 0) {
		alpha = 0;
	} else if (alpha > 255) {
		alpha = 255;
	}
	return ImVec4((f32)((rgba >> 24) & 0xFF) / 255.0f, (f32)((rgba >> 16) & 0xFF) / 255.0f,
		(f32)((rgba >> 8) & 0xFF) / 255.0f, (f32)alpha / 255.0f);
}

ImVec4 qvguiVec4TitleGlow(s32 alpha)
{
	return s_vec4(qvguiGetTitleGlow(), alpha);
}

ImVec4 qvguiVec4TextWarning(s32 alpha)
{
	return s_vec4(qvguiGetTextWarning(), alpha);
}

ImVec4 qvguiVec4TintSuccess(s32 alpha)
{
	return s_vec4(qvguiGetTintSuccess(), alpha);
}

ImVec4 qvguiVec4TintDanger(s32 alpha)
{
	return s_vec4(qvguiGetTintDanger(), alpha);
}

ImVec4 qvguiVec4TintInfo(s32 alpha)
{
	return s_vec4(qvguiGetTintInfo(), alpha);
}

bool hubPathIsAbsolute(const char *path)
{
	if (!path) {
		return false;
	}
	if (path[0] == '/' || path[0] == '\\') {
		return true;
	}
	const char c = path[0];
	return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && path[1] == ':';
}

bool hubPathExists(const char *path)
{
	return path && path[0] && fsFileSize(path) >= 0;
}

std::string hubModsDir(void)
{
	const char *dir = modmgrGetModsDir ? modmgrGetModsDir() : nullptr;
	if (dir && dir[0]) {
		return dir;
	}
	const char *base = fsGetBaseDir();
	return base && base[0] ? std::string(base) + "/mods" : std::string("mods");
}

std::string hubResolveField(const char *field)
{
	if (!field || !field[0] || fsPathIsAbsolute(field)) {
		return field ? field : "";
	}
	const char *mods = modmgrGetModsDir ? modmgrGetModsDir() : nullptr;
	if (mods && mods[0] && (strcmp(field, "mods") == 0 || strncmp(field, "mods/", 5) == 0)) {
		const char *rest = field + 4;
		while (*rest == '/') {
			rest++;
		}
		return rest[0] ? std::string(mods) + "/" + rest : std::string(mods);
	}
	const char *base = fsGetBaseDir();
	return base && base[0] ? std::string(base) + "/" + field : std::string(field);
}

s32 hubRescanAndEnableMod(const char *modId)
{
	if (!modId || !modmgrRescanDirectory || !modmgrGetCount || !modmgrGetModId || !modmgrSetEnabled) {
		return -1;
	}
	modmgrRescanDirectory();
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const char *id = modmgrGetModId(i);
		if (id && strcmp(id, modId) == 0) {
			modmgrSetEnabled(i, 1);
			return i;
		}
	}
	return -1;
}

// [SECTION] show, hide and close

static void moddingHubClose(const char *reason)
{
	if (!s_Visible) {
		return;
	}
	s_Visible = false;
	qvguiSkinEditorDismissTransientUi();
	chromeToolReset();
	sysLogPrintf(LOG_NOTE, "MODHUB: closed (%s)", reason ? reason : "no-reason");
}

static void moddingHubCloseFromUi(const char *reason)
{
	moddingHubClose(reason);
	qvguiPlaySound(SOUND_CANCEL);
}

extern "C" {

void qvguiModdingHubShow(void)
{
	if (s_Visible) {
		return;
	}
	s_Visible = true;
	s_Appearing = true;
	s_ActiveTool = 0;
	s_closeCreatorView();
	qvguiModManagerRefreshSnapshot();
	sysLogPrintf(LOG_NOTE, "MODHUB: opened");
}

void qvguiModdingHubShowTool(s32 tool)
{
	if ((u32)tool >= (u32)kToolCount) {
		tool = 0;
	}
	s_Appearing = s_Appearing || !s_Visible;
	s_Visible = true;
	s_closeCreatorView();
	s_activateTool(tool);
	sysLogPrintf(LOG_NOTE, "MODHUB: opened on tool %d", tool);
}

void qvguiModdingHubHide(void)
{
	moddingHubClose("explicit-hide");
}

s32 qvguiModdingHubIsVisible(void)
{
	return s_Visible ? 1 : 0;
}

} // extern "C"

// [SECTION] frame

static bool s_anyPopupOpen(void)
{
	return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

/* The ten tab buttons; the active one in the toolbar tint, its hover 20 % nearer white. */
static void s_toolRow(f32 scale)
{
	if (s_ActiveTool != kSkinEditorTool) {
		// The skin editor uses the shoulder inputs for its own pages.
		if (qvguiMenuTabPrevPressed()) {
			s_activateTool((s_ActiveTool + kToolCount - 1) % kToolCount);
			qvguiPlaySound(SOUND_SWITCH);
		}
		if (qvguiMenuTabNextPressed()) {
			s_activateTool((s_ActiveTool + 1) % kToolCount);
			qvguiPlaySound(SOUND_SWITCH);
		}
	}
	// 120 wide when the row fits; on a narrower panel the ten share its width, so every tool stays in reach.
	const f32 spacing = ImGui::GetStyle().ItemSpacing.x;
	const f32 fitW = (ImGui::GetContentRegionAvail().x - spacing * (kToolCount - 1)) / kToolCount;
	const ImVec2 size(fitW > 0.0f && fitW < 120.0f * scale ? fitW : 120.0f * scale, 28.0f * scale);
	const s32 active = s_ActiveTool;
	for (s32 i = 0; i < kToolCount; i++) {
		if (i > 0) {
			ImGui::SameLine();
		}
		const bool isActive = i == active;
		if (isActive) {
			const ImVec4 tint = s_vec4(qvguiGetToolbarTint(), (s32)(qvguiGetToolbarTint() & 0xFF));
			const ImVec4 hover(tint.x + (1.0f - tint.x) * 0.2f, tint.y + (1.0f - tint.y) * 0.2f,
				tint.z + (1.0f - tint.z) * 0.2f, tint.w);
			ImGui::PushStyleColor(ImGuiCol_Button, tint);
			ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hover);
		}
		ImGui::PushID(i);
		const bool pressed = QvButton(s_Tools[i].label, size.x, size.y);
		ImGui::PopID();
		if (isActive) {
			ImGui::PopStyleColor(2);
		}
		if (pressed && !isActive) {
			s_activateTool(i);
		}
	}
}

/* Within the frames after opening, a cancel is the press that opened the hub. */
static bool s_inOpeningGuard(void)
{
	return s_ModHubOpenFrame >= 0 && ImGui::GetFrameCount() - s_ModHubOpenFrame <= kCancelGuardFrames;
}

static void s_toolContent(f32 w, f32 h, f32 scale)
{
	switch (s_ActiveTool) {
	case 0: {
		int closeRequest = 0;
		qvguiModManagerRenderContent(w, h, scale, &closeRequest);
		// The mod manager closes on the menu cancel too: the opening press must not close the hub through it.
		if (closeRequest && !s_inOpeningGuard()) {
			moddingHubClose("mod-manager-request");
		}
		break;
	}
	case 1: renderIniEditor(w, h, scale); break;
	case 2: renderScaleTool(w, h, scale); break;
	case 3: renderPackTool(w, h, scale); break;
	case 4: qvguiAudioModRender(w, h, scale); break;
	case 5: qvguiSkinEditorRender(w, h, scale); break;
	case 6: renderMapImport(w, h, scale); break;
	case 7: renderChromeTool(w, h, scale); break;
	case 8: renderFontTool(w, h, scale); break;
	case 9: renderWeaponTool(w, h, scale); break;
	default: break;
	}
}

static void s_backAndCancel(void)
{
	if (s_anyPopupOpen()) {
		return;
	}
	if (qvguiConsumeTitleClose()) {
		if (s_WeaponTemplateMenuOpen) {
			s_closeCreatorView();
		} else {
			moddingHubCloseFromUi("title-x-button");
		}
		return;
	}
	if (!qvguiMenuCancelPressed()) {
		return;
	}
	if (s_inOpeningGuard()) {
		return;
	}
	if (s_WeaponTemplateMenuOpen) {
		s_closeCreatorView();
		qvguiPlaySound(SOUND_SWITCH);
		return;
	}
	if (s_ActiveTool == kSkinEditorTool && qvguiSkinEditorTryConsumeHubEscape()) {
		return;
	}
	moddingHubCloseFromUi("escape-or-b-button");
}

static void renderModdingHub(s32 winW, s32 winH)
{
	ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2((f32)winW, (f32)winH),
		IM_COL32(0, 0, 0, 180));
	ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowSize(ImVec2((f32)winW, (f32)winH));
	const ImGuiWindowFlags hostFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground |
		ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
		ImGuiWindowFlags_NoSavedSettings;
	const bool hostOpen = ImGui::Begin("##modhub", nullptr, hostFlags);
	bool openingFrame = false;
	if (ImGui::IsWindowAppearing() || s_Appearing) {
		s_Appearing = false;
		// The press that opened the hub must not also work a control inside it.
		openingFrame = true;
		ImGui::SetWindowFocus();
		ImGuiIO &io = ImGui::GetIO();
		io.AddKeyEvent(ImGuiKey_GamepadFaceDown, false);
		io.AddKeyEvent(ImGuiKey_Enter, false);
		io.AddKeyEvent(ImGuiKey_Space, false);
		s_ModHubOpenFrame = ImGui::GetFrameCount();
	}
	if (hostOpen) {
		const f32 scale = qvguiScaleFactor();
		const ImVec2 disp = ImGui::GetIO().DisplaySize;
		const f32 panelW = qvguiMenuWidth();
		const f32 panelH = 0.8f * disp.y;
		f32 panelX = 0.0f, panelY = 0.0f;
		qvguiMenuPos(&panelX, &panelY);
		ImGui::GetForegroundDrawList()->AddRect(ImVec2(panelX, panelY), ImVec2(panelX + panelW, panelY + panelH),
			ImGui::ColorConvertFloat4ToU32(qvguiVec4TintInfo(220)), 4.0f, 0, 2.0f * scale);

		ImGui::SetCursorScreenPos(ImVec2(panelX, panelY));
		if (ImGui::BeginChild("##modhub_inner", ImVec2(panelW, panelH), ImGuiChildFlags_None,
				ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
					ImGuiWindowFlags_NavFlattened)) {
			const bool creator = s_WeaponTemplateMenuOpen;
			qvguiSetCursorBelowTitle(qvguiDialogTitleHeight(panelH));
			ImGui::TextColored(ImVec4(1.0f, 1.0f, 1.0f, 1.0f), "%s", creator ? "CREATE WEAPON MOD" : "MODDING");
			ImGui::Separator();
			if (creator) {
				ImGui::TextDisabled("Weapons > Create Weapon Mod");
			} else {
				s_toolRow(scale);
			}
			ImGui::Separator();
			const ImGuiStyle &style = ImGui::GetStyle();
			f32 contentH = panelH - ImGui::GetCursorPosY() - (22.0f * scale + qvguiActionBarHeight() + 12.0f * scale) -
				2.0f * style.ItemSpacing.y;
			if (contentH < 1.0f) {
				contentH = 1.0f;
			}
			// The tool may have changed above; draw the one now active.
			const s32 tool = s_ActiveTool;
			if (ImGui::BeginChild(creator ? "##modhub_weapon_creator" : s_Tools[tool].childId,
					ImVec2(panelW, contentH), ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground)) {
				if (creator) {
					weaponRenderTemplateEditor(scale);
					weaponRenderMeshPickerPopup(scale);
				} else {
					s_toolContent(panelW, contentH, scale);
				}
			}
			ImGui::EndChild();
			ImGui::TextDisabled("%s", creator ? "Create a self-contained .qvweapon from the selected weapon template"
											  : s_Tools[tool].footer);
			if (qvguiBeginActionBar("##modhub_ab")) {
				// Not the focused button on the opening frame: the accept press that opened the hub is still down.
				const f32 w = ImGui::GetContentRegionAvail().x;
				if (qvguiActionBarButton(creator ? "Back" : "Close", openingFrame ? 0 : 1, w)) {
					if (creator) {
						s_closeCreatorView();
					} else {
						moddingHubCloseFromUi("close-button");
					}
				}
			}
			qvguiEndActionBar();
			if (s_Visible) {
				s_backAndCancel();
			}
		}
		ImGui::EndChild();
	}
	ImGui::End();

	if (s_ActiveTool != s_LastLoggedTool) {
		sysLogPrintf(LOG_NOTE, "modhub: active tool -> %d (%s)", s_ActiveTool, hubToolName(s_ActiveTool));
		s_LastLoggedTool = s_ActiveTool;
	}
}

extern "C" void qvguiModdingHubRender(s32 winW, s32 winH)
{
	if (!s_Visible) {
		return;
	}
	renderModdingHub(winW, winH);
	if (!s_Visible || s_anyPopupOpen() || !ImGui::IsMouseClicked(ImGuiMouseButton_Left, false)) {
		return;
	}
	f32 x = 0.0f, y = 0.0f;
	qvguiMenuPos(&x, &y);
	const f32 w = qvguiMenuWidth();
	const f32 h = 0.8f * ImGui::GetIO().DisplaySize.y;
	const ImVec2 m = ImGui::GetIO().MousePos;
	if (m.x < x || m.x > x + w || m.y < y || m.y > y + h) {
		moddingHubClose("outside-click");
	}
}
