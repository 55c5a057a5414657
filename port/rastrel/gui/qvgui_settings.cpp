/*
 * The unified settings view: seven tabs (Video, Interface, Audio, Input,
 * Game, Updates, Catalog) drawn inside the main menu's Settings view and in
 * the redirect window that stands in for the console game's option
 * dialogs, so every route into "options" lands in the same view.
 *
 * Every row reads its value from its owner each frame and writes it back
 * through the owner only when the widget reports a change; the owners
 * clamp and persist. The bumpers move between tabs with wrap-around; a tab
 * chosen that way is selected by the next frame's tab bar.
 *
 * Index:
 *   [SECTION] state and helpers
 *   [SECTION] settings view
 *   [SECTION] redirect window
 *   [SECTION] video tab
 *   [SECTION] audio tab
 *   [SECTION] game tab
 */
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "audio.h"
#include "config.h"
#include "game/gamefile_svc.h"
#include "game/menu.h"
#include "gamesettings.h"
#include "inputctx.h"
#include "lib/snd_init.h"
#include "menugraph.h"
#include "menupool.h"
#include "prefs.h"
#include "qvgui_extoptions.h"
#include "qvgui_imgui.h"
#include "qvgui_nav.h"
#include "qvgui_prompts.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "bootsvc.h"
#include "system.h"
#include "video.h"

extern "C" {
extern struct menudialogdef g_CiControlOptionsMenuDialog;
extern struct menudialogdef g_CiControlStyleMenuDialog;
}

// [SECTION] state and helpers

s32 s_SettingsSubTab = 0;
// Holds the tab the next tab bar draw should select; -1 means no request.
static s32 s_BumperPendingTab = -1;
static const struct menudialogdef *s_LastDialog = nullptr;
// Starting at -2 makes even frame 0 count as an opening, since the frame before it would be -1.
static s32 s_RedirectLastFrame = -2;
static char s_SaveStatus[128];
/* The menu node the view is drawn for: the main menu's Settings, or the redirect of the console options. */
static s32 s_SettingsSource = MENU_TYPE_MAIN_SETTINGS_VIEW;

// The region string is the ID of the tab's scrolling child window. It differs per tab, so each one
// keeps its own window state. The draw function runs inside that child.
struct SettingsTab {
	const char *label;
	const char *region;
	void (*draw)(f32 scale);
};

// A row's position is its tab index, so the order must agree with the QVGUI_SETTINGS_TAB constants
// used by the redirect. The view below also uses 6 as a literal last index, which has to follow
// any change in the number of rows.
static const SettingsTab s_Tabs[QVGUI_SETTINGS_TAB_COUNT] = {
	{ "Video", "##settings_scroll_v", renderSettingsVideo },
	{ "Interface", "##settings_scroll_i", renderSettingsInterface },
	{ "Audio", "##settings_scroll_a", renderSettingsAudio },
	{ "Input", "##settings_scroll_input", renderSettingsInput },
	{ "Game", "##settings_scroll_g", renderSettingsGame },
	{ "Updates", "##settings_scroll_u", renderSettingsUpdates },
	{ "Catalog", "##settings_scroll_cat", renderSettingsCatalog },
};

s32 qvguiSettingsGetSubTab(void)
{
	return s_SettingsSubTab;
}

void qvguiSettingsSelectTab(s32 tab)
{
	// Out-of-range requests go to the nearest end. Both variables are set: the getter reports the
	// new tab at once, while the tab bar only follows when it is next drawn.
	s_BumperPendingTab = tab < 0 ? 0 : (tab >= QVGUI_SETTINGS_TAB_COUNT ? QVGUI_SETTINGS_TAB_COUNT - 1 : tab);
	s_SettingsSubTab = s_BumperPendingTab;
}

/* A disabled caption and a separator; groups after the first get a spacing line first. */
static void s_group(const char *caption, bool first)
{
	if (!first) {
		ImGui::Spacing();
	}
	ImGui::TextDisabled("%s", caption);
	ImGui::Separator();
}

// Returns true only when the user changed the box, and leaves *out untouched otherwise, so callers
// may read it only inside the if. Any nonzero value shows as ticked, and what is written back is
// exactly 0 or 1.
bool qvguiSettingsCheck(const char *label, s32 value, s32 *out)
{
	bool v = value != 0;
	if (qvguiCheckbox(label, &v)) {
		*out = v ? 1 : 0;
		return true;
	}
	return false;
}

static bool s_combo(const char *label, s32 value, const char *const *items, s32 count, s32 fallback, s32 *out)
{
	// A stored value outside the list only changes what is shown. Sound Mode has four items and
	// fallback 1, so a stored 7 appears as "Stereo" and stays 7 until the user picks an entry.
	int cur = value >= 0 && value < count ? value : fallback;
	if (qvguiCombo(label, &cur, items, count)) {
		*out = cur;
		return true;
	}
	return false;
}

static void s_tooltip(const char *text)
{
	// Tests the item submitted last, so a tooltip call has to come straight after its row.
	if (ImGui::IsItemHovered()) {
		ImGui::SetTooltip("%s", text);
	}
}

// [SECTION] settings view

void renderSettingsView(f32 scale, f32 contentHeight)
{
	(void)contentHeight;
	(void)scale;
	// The index has external linkage and can be set outside this code, so it is brought back into
	// 0 to 6 before the steps below use it.
	if (s_SettingsSubTab > 6) {
		s_SettingsSubTab = 6;
	}
	if (s_SettingsSubTab < 0) {
		s_SettingsSubTab = 0;
	}
	// While a key capture runs the bumpers are keys like any other.
	if (!qvguiSettingsCaptureActive()) {
		s32 next = -1;
		if (qvguiMenuTabPrevPressed()) {
			// Going back from 0 gives 6, and going forward from 6 gives 0. If both bumpers are
			// pressed in one frame, the previous-tab one wins.
			next = s_SettingsSubTab == 0 ? 6 : s_SettingsSubTab - 1;
		} else if (qvguiMenuTabNextPressed()) {
			next = s_SettingsSubTab == 6 ? 0 : s_SettingsSubTab + 1;
		}
		if (next >= 0) {
			s_BumperPendingTab = next;
			s_NeedsFocus = true;
			qvguiPlaySound(0);
		}
	}

	if (ImGui::BeginTabBar("##settings_tabs")) {
		// The request is taken and cleared before the loop, so it forces the selection once. Left
		// in place, it would reselect the same tab every frame and clicks on other tabs would not
		// hold. With -1 no index matches and no flag is set.
		const s32 pending = s_BumperPendingTab;
		s_BumperPendingTab = -1;
		for (s32 i = 0; i < QVGUI_SETTINGS_TAB_COUNT; i++) {
			const ImGuiTabItemFlags f = i == pending ? ImGuiTabItemFlags_SetSelected : 0;
			if (!ImGui::BeginTabItem(s_Tabs[i].label, nullptr, f)) {
				continue;
			}
			// The tab bar has the last word on which tab is showing, so a mouse click reaches the
			// stored index here.
			s_SettingsSubTab = i;
			const ImGuiWindowFlags cf = ImGuiWindowFlags_NavFlattened;
			// The negative height leaves one row free at the bottom for the hint line and the
			// button. NavFlattened lets pad and keyboard navigation move between this child and
			// its parent.
			if (ImGui::BeginChild(s_Tabs[i].region, ImVec2(0, -ImGui::GetFrameHeightWithSpacing()), ImGuiChildFlags_None,
					cf)) {
				if (ImGui::IsWindowAppearing()) {
					ImGui::SetScrollY(0.0f);
				}
				// The focus request is used once, by the first tab body drawn after it was made.
				// It has to come before the draw call, because it targets the next widget
				// submitted.
				if (s_NeedsFocus) {
					ImGui::SetKeyboardFocusHere();
					s_NeedsFocus = false;
				}
				s_Tabs[i].draw(qvguiScaleFactor());
			}
			// ImGui wants EndChild whatever BeginChild returned, whereas EndTabItem is only due
			// for a tab whose BeginTabItem returned true.
			ImGui::EndChild();
			ImGui::EndTabItem();
		}
		ImGui::EndTabBar();
	}

	char prev[32], next[32];
	// The labels are looked up on each draw, so a changed binding or device shows without further
	// work. An unbound action gives code 0, which is labelled "?".
	qvguiGlyphVkShortLabel(qvguiGlyphGetPrimaryVk(ACTION_MENU_TAB_PREV), prev, 25);
	qvguiGlyphVkShortLabel(qvguiGlyphGetPrimaryVk(ACTION_MENU_TAB_NEXT), next, 25);
	ImGui::TextDisabled("%s / %s to switch tabs", prev, next);
	// The desktop-only options as their console dialogs, over this view.
	ImGui::SameLine();
	// During a key capture a press on this button is ignored, so the input being captured cannot
	// also open the dialog. The push is fired from s_SettingsSource, the node this view is
	// currently drawn for.
	if (ImGui::Button("Extended Options") && !qvguiSettingsCaptureActive()) {
		qvguiPlaySound(1);
		menuGraphFirePushDialog(s_SettingsSource, "extended_options", &g_ExtendedMenuDialog);
	}
}

// [SECTION] redirect window

s32 ciRedirectTargetTabForDialog(const struct menudialogdef *def)
{
	// Only the two control dialogs lead to the Input tab; any other definition opens on Video.
	return def == &g_CiControlOptionsMenuDialog || def == &g_CiControlStyleMenuDialog ? QVGUI_SETTINGS_TAB_INPUT
																					   : QVGUI_SETTINGS_TAB_VIDEO;
}

s32 renderCiSettingsRedirect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	// Draws only while the dialog is the menu's current one. The result is 1 on every path,
	// including those that draw nothing.
	if (!dialog || !menu || menu->curdialog != dialog) {
		return 1;
	}
	struct menudialogdef *def = dialog->definition;
	const f32 scale = qvguiScaleFactor();
	qvguiPopupDarkenBehind(0.55f);
	f32 x = 0, y = 0;
	qvguiMenuPos(&x, &y);
	const f32 w = qvguiMenuWidth();
	const f32 h = 0.8f * ImGui::GetIO().DisplaySize.y;
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	const ImGuiWindowFlags flags = QVGUI_MENU_WINDOW_FLAGS;
	if (!ImGui::Begin("##ci_settings_redirect", nullptr, flags)) {
		// With the window collapsed or clipped the dialog is released rather than acquired. End is
		// still required, because ImGui pairs it with Begin whatever Begin returned.
		menupoolReleaseDialog(def);
		ImGui::End();
		return 1;
	}
	menupoolAcquireDialog(def, &g_CtxImGuiMenu);

	const s32 frame = ImGui::GetFrameCount();
	// The window counts as just opened if it was not drawn in the previous frame or now stands for
	// another dialog. With 100 stored, frame 101 continues and frame 103 opens again, which
	// refocuses the window and picks the tab afresh.
	const bool first = s_RedirectLastFrame != frame - 1 || def != s_LastDialog;
	s_RedirectLastFrame = frame;
	if (first) {
		ImGui::SetWindowFocus();
		s_NeedsFocus = true;
		qvguiSettingsSelectTab(ciRedirectTargetTabForDialog(def));
		qvguiPlaySound(1);
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: CI Options redirect OPEN (dialog=%p subtab=%d)", (void *)def, s_SettingsSubTab);
		s_LastDialog = def;
	}

	const f32 strip = drawQvWindowFrame(x, y, w, h, "Settings");
	f32 l, r, t, b;
	qvguiMenuMargins(scale, strip, &l, &r, &t, &b);
	ImGui::SetCursorPos(ImVec2(l, t));
	// An Escape that ends a key capture this frame is the capture's alone.
	const bool capturing = qvguiSettingsCaptureActive();
	// The floor keeps both sizes above zero in a very small window. ImGui reads a zero or negative
	// child size as space measured from the remaining area, not as a small child.
	const f32 bodyW = ImMax(w - l - r, 80.0f * scale);
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(h - t - b), 80.0f * scale);
	if (ImGui::BeginChild("##ci_settings_body", ImVec2(bodyW, bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground)) {
		// Set only around this call, so Extended Options is pushed from the redirect's node. It is
		// restored straight after, so the main menu's own Settings view pushes from its own node.
		s_SettingsSource = MENU_TYPE_CI_OPTIONS;
		renderSettingsView(scale, bodyH);
		s_SettingsSource = MENU_TYPE_MAIN_SETTINGS_VIEW;
	}
	ImGui::EndChild();
	ImGui::SetCursorPosX(l);
	bool back = false;
	if (qvguiBeginActionBar("##ci_settings_ab")) {
		back = qvguiActionBarButton("Back", 1, 160.0f * scale) != 0;
	}
	qvguiEndActionBar();

	// Called every frame, outside the condition below, so the call is made even when its result is
	// then ignored.
	const bool viaX = qvguiConsumeTitleClose() != 0;
	// The opening frame is excluded so that the press that opened the window cannot close it as
	// well. The Back button is separate from these guards, and sound 13 is played only for a
	// cancel.
	const bool cancel = !first && !capturing && (viaX || qvguiMenuCancelPressed());
	if (cancel || back) {
		if (cancel) {
			qvguiPlaySound(13);
		}
		qvguiSettingsCaptureCancel();
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: CI Options redirect CLOSE (dialog=%p)%s", (void *)def, viaX ? " [via X]" : "");
		// Forgetting the dialog makes its next appearance count as an opening, even if it comes in
		// the very next frame.
		s_LastDialog = nullptr;
		s_ControlsNeedsInit = true;
		menuGraphFirePop(MENU_TYPE_CI_OPTIONS, "close");
	}
	qvguiNavTickWrap();
	ImGui::End();
	return 1;
}

// [SECTION] video tab

s32 qvguiSettingsVsyncIndex(s32 interval)
{
	// Maps -1, 0 and 1 to the list positions 0, 1 and 2 and clamps the rest, so an interval of 3
	// shows as "On". The video tab reverses this with v - 1.
	const s32 i = interval + 1;
	return i < 0 ? 0 : (i > 2 ? 2 : i);
}

s32 qvguiSettingsMsaaIndex(s32 samples)
{
	// Rounds down to the nearest listed level: 6 samples give index 2, "4x MSAA", and 0 or 1 gives
	// "Off". The video tab turns an index back with 1 << v, so "Off" is stored as 1 and index 4 as
	// 16.
	return samples >= 16 ? 4 : samples >= 8 ? 3 : samples >= 4 ? 2 : samples >= 2 ? 1 : 0;
}

static void s_modeLabel(const displaymode &m, char *buf, size_t cap)
{
	if (m.width == 0 && m.height == 0) {
		snprintf(buf, cap, "Custom");
	} else {
		snprintf(buf, cap, "%dx%d", m.width, m.height);
	}
}

static void s_resolutionRow(void)
{
	// The row is greyed out in borderless fullscreen, where mode 0 is in use. It stays usable in a
	// window or in exclusive fullscreen.
	const bool disabled = videoGetFullscreen() && videoGetFullscreenMode() == 0;
	const s32 cur = videoGetDisplayModeIndex();
	displaymode m = {};
	videoGetDisplayMode(&m, cur);
	char preview[32];
	s_modeLabel(m, preview, sizeof(preview));
	qvguiSettingsBeginRow("Resolution");
	ImGui::BeginDisabled(disabled);
	ImGui::SetNextItemWidth(ImMax(ImGui::GetContentRegionAvail().x, 80.0f * qvguiScaleFactor()));
	if (ImGui::BeginCombo("##Resolution", preview)) {
		const s32 n = videoGetNumDisplayModes();
		for (s32 i = 0; i < n; i++) {
			// Cleared for each entry, so a mode that is left unfilled reads as 0 by 0 and is
			// labelled "Custom" instead of repeating the entry before it.
			displaymode e = {};
			videoGetDisplayMode(&e, i);
			char label[32];
			s_modeLabel(e, label, sizeof(label));
			// Two modes may produce the same text, and ImGui derives IDs from labels, so the index
			// keeps the entries apart.
			ImGui::PushID(i);
			// Entry 0 can be shown as the current one, but choosing it changes nothing.
			if (ImGui::Selectable(label, i == cur) && i != 0) {
				videoSetDisplayMode(i);
			}
			if (i == cur) {
				ImGui::SetItemDefaultFocus();
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::EndDisabled();
}

void renderSettingsVideo(f32 scale)
{
	(void)scale;
	// One scratch variable serves every row; it holds a meaningful value only inside the if whose
	// widget has just reported a change.
	s32 v;
	s_group("Display", true);
	if (qvguiSettingsCheck("Fullscreen", videoGetFullscreen(), &v)) {
		videoSetFullscreen(v);
	}
	// Fullscreen is asked for again after the row above may have changed it, so the mode row can
	// appear or vanish within the same frame.
	if (videoGetFullscreen()) {
		static const char *const modes[] = { "Borderless", "Exclusive" };
		if (s_combo("Fullscreen Mode", videoGetFullscreenMode(), modes, 2, 0, &v)) {
			videoSetFullscreenMode(v);
		}
	}
	s_resolutionRow();
	// The owner keeps a multiplier while the slider works in percent: 1.5 is shown as 150 and
	// divided by 100 again on the way back.
	f32 ui = videoGetUiScaleMult() * 100.0f;
	if (qvguiSliderFloat("UI Scale", &ui, 50.0f, 200.0f, "%.0f%%")) {
		videoSetUiScaleMult(ui / 100.0f);
	}
	if (qvguiSettingsCheck("Center Window", videoGetCenterWindow(), &v)) {
		videoSetCenterWindow(v);
	}
	if (!videoGetFullscreen() && qvguiSettingsCheck("Maximize Window", videoGetMaximizeWindow(), &v)) {
		videoSetMaximizeWindow(v);
	}

	s_group("Performance", false);
	static const char *const vsync[] = { "Adaptive", "Off", "On" };
	if (s_combo("VSync", qvguiSettingsVsyncIndex(videoGetVsync()), vsync, 3, 2, &v)) {
		videoSetVsync(v - 1);
	}
	int fps = videoGetFramerateLimit();
	// At 0 the format has no number in it, so the slider shows just "Off". The format is chosen
	// from the value read before the widget runs.
	if (qvguiSliderInt("Framerate Limit", &fps, 0, 480, fps == 0 ? "Off" : "%d FPS")) {
		videoSetFramerateLimit(fps);
	}
	if (qvguiSettingsCheck("Uncap Tickrate", g_TickRateDiv == 0, &v)) {
		// Uncapped is stored as a divisor of 0. Clearing the box always gives 1, so any larger
		// divisor held earlier does not come back.
		g_TickRateDiv = v ? 0 : 1;
	}
	if (qvguiSettingsCheck("Display FPS", videoGetDisplayFPS(), &v)) {
		videoSetDisplayFPS(v);
	}

	s_group("Rendering", false);
	static const char *const msaa[] = { "Off", "2x MSAA", "4x MSAA", "8x MSAA", "16x MSAA" };
	if (s_combo("Anti-aliasing *", qvguiSettingsMsaaIndex(videoGetMSAA()), msaa, 5, 0, &v)) {
		videoSetMSAA(1 << v);
	}
	ImGui::SameLine();
	ImGui::TextDisabled("(restart required)");
	static const char *const filters[] = { "Nearest", "Bilinear", "Three Point" };
	if (s_combo("Texture Filtering", videoGetTextureFilter(), filters, 3, 1, &v)) {
		videoSetTextureFilter((u32)v);
	}
	if (qvguiSettingsCheck("GUI Texture Filtering", videoGetTextureFilter2D(), &v)) {
		videoSetTextureFilter2D(v);
	}
	if (qvguiSettingsCheck("Detail Textures", videoGetDetailTextures(), &v)) {
		videoSetDetailTextures(v);
	}
	if (qvguiSettingsCheck("CRT Filter", qvguiThemeGetScanlineEnabled(), &v)) {
		qvguiThemeSetScanlineEnabled(v);
	}
	if (qvguiThemeGetScanlineEnabled()) {
		f32 a = qvguiThemeGetScanlineAlpha() * 100.0f;
		// Adding a half rounds to the nearest percent. A product that lands slightly low, such as
		// 28.99, then shows as 29 and not 28.
		int strength = (int)(a + 0.5f);
		if (qvguiSliderInt("CRT Strength", &strength, 0, 100, "%d%%")) {
			qvguiThemeSetScanlineAlpha((f32)strength / 100.0f);
		}
		f32 vs = qvguiThemeGetScanlineVerticalScale();
		if (qvguiSliderFloat("CRT Line Spacing", &vs, 0.25f, 4.0f, "%.2fx")) {
			qvguiThemeSetScanlineVerticalScale(vs);
		}
	}
	ImGui::TextDisabled("Menu Style, Title Bar, Color Theme, Font → Settings → Interface");

	s_group("Gameplay Visuals", false);
	static const char *const hud[] = { "None", "4:3", "Wide" };
	if (s_combo("HUD Centering", g_HudCenter, hud, 3, 0, &v)) {
		g_HudCenter = v;
	}
	if (qvguiSettingsCheck("AX64-style Muzzle Flashes", g_BgunAxMuzzleFlashes, &v)) {
		g_BgunAxMuzzleFlashes = v;
	}
	f32 shake = g_ViShakeIntensityMult;
	if (qvguiSliderFloat("Explosion Shake", &shake, 0.0f, 2.0f, "%.1f")) {
		g_ViShakeIntensityMult = shake;
	}

	s_group("Gameplay Screen", false);
	static const char *const sizes[] = { "Full", "Wide", "Cinema" };
	if (s_combo("Screen Size", optionsGetScreenSize(), sizes, 3, 0, &v)) {
		optionsSetScreenSize(v);
	}
	s_tooltip("Full:   standard viewport fills the frame\nWide:   moderate letterbox (top/bottom bars)\nCinema: heavy "
			  "letterbox (cinematic crop)");
	static const char *const splits[] = { "Horizontal", "Vertical" };
	if (s_combo("2-Player Screen Split", optionsGetScreenSplit(), splits, 2, 0, &v)) {
		optionsSetScreenSplit((u8)v);
	}
}

// [SECTION] audio tab

void renderSettingsAudio(f32 scale)
{
	(void)scale;
	// Each row pairs a getter and a setter that work on a 0 to 1 scale, and the loop converts to
	// percent and back: 0.75 is shown as 75. Table order is screen order.
	static const struct {
		const char *label;
		f32 (*get)(void);
		void (*set)(f32);
	} volumes[] = {
		{ "Master Volume", audioGetMasterVolume, audioSetMasterVolume },
		{ "Music", audioGetMusicVolume, audioSetMusicVolume },
		{ "Gameplay", audioGetGameplayVolume, audioSetGameplayVolume },
		{ "UI", audioGetUiVolume, audioSetUiVolume },
	};
	s_group("Volume Controls", true);
	for (const auto &row : volumes) {
		f32 pct = row.get() * 100.0f;
		if (qvguiSliderFloat(row.label, &pct, 0.0f, 100.0f, "%.0f%%")) {
			row.set(pct / 100.0f);
		}
	}
	ImGui::Separator();
	s_group("Output", true);
	static const char *const modes[] = { "Mono", "Stereo", "Headphone", "Surround" };
	s32 v;
	// The mode is read straight from the global but changed through sndSetSoundMode, not by
	// assignment.
	if (s_combo("Sound Mode", g_SoundMode, modes, 4, 1, &v)) {
		sndSetSoundMode(v);
	}
	ImGui::Spacing();
	if (qvguiSettingsCheck("Disable MP Death Music", g_MusicDisableMpDeath, &v)) {
		g_MusicDisableMpDeath = v;
	}
}

// [SECTION] game tab

const char *qvguiSettingsJumpHeightFormat(f32 height)
{
	// The result is used as a slider format. Zero or less gives text with no number, so the slider
	// shows the words; any positive height is printed with one decimal.
	return height <= 0.0f ? "Match Default" : "%.1f";
}

/* Writes the settings file now; a failure shows under the row that asked. */
static void s_saveNow(void)
{
	// A successful save empties the message. After a failure it stays on screen until a later save
	// works.
	if (configSave("$S/qv.ini")) {
		s_SaveStatus[0] = '\0';
	} else {
		snprintf(s_SaveStatus, sizeof(s_SaveStatus), "Could not save %s", "qv.ini");
		sysLogPrintf(LOG_WARNING, "MENU_IMGUI: %s", s_SaveStatus);
	}
}

// For getters and setters that take a player index; both are called with 0, so these rows always
// concern the first player.
static void s_options(const char *label, s32 (*get)(s32), void (*set)(s32, s32))
{
	s32 v;
	if (qvguiSettingsCheck(label, get(0), &v)) {
		set(0, v);
	}
}

void renderSettingsGame(f32 scale)
{
	(void)scale;
	// Points at the live settings of player 0, so the assignments below take effect in place.
	extplayerconfig *p = &g_PlayerExtCfg[0];
	s32 v;
	s_group("Gameplay", true);
	static const char *const crouch[] = { "Hold", "Analog", "Toggle", "Toggle + Analog" };
	if (s_combo("Crouch Mode", p->crouchmode, crouch, 4, 0, &v)) {
		p->crouchmode = v;
	}
	f32 f = p->fovy;
	if (qvguiSliderFloat("Vertical FOV", &f, 15.0f, 170.0f, "%.0f")) {
		p->fovy = f;
	}
	f = p->crosshairsway;
	if (qvguiSliderFloat("Crosshair Sway", &f, 0.0f, 2.0f, "%.1f")) {
		p->crosshairsway = f;
	}
	int size = (int)p->crosshairsize;
	if (qvguiSliderInt("Crosshair Size", &size, 0, 4, "%d")) {
		p->crosshairsize = (u32)size;
	}
	const u32 c = p->crosshaircolour;
	// The colour is packed with red in the top byte and alpha in the lowest, and is spread into
	// four values from 0 to 1 for the editor.
	f32 rgba[4] = { (f32)((c >> 24) & 0xff) / 255.0f, (f32)((c >> 16) & 0xff) / 255.0f, (f32)((c >> 8) & 0xff) / 255.0f,
		(f32)(c & 0xff) / 255.0f };
	qvguiSettingsBeginRow("Crosshair Colour");
	if (ImGui::ColorEdit4("##Crosshair Colour", rgba)) {
		u32 out = 0;
		for (s32 i = 0; i < 4; i++) {
			// Clamped before the cast, since converting a negative float to unsigned is undefined
			// and a value above 1 would lose its high bits in the mask. Each pass shifts the
			// earlier channels up: 1, 0.5, 0, 1 becomes 0xff7f00ff, with 127.5 cut to 127.
			// Repacking happens only on an edit, so merely viewing a colour never alters it.
			const f32 ch = rgba[i] < 0.0f ? 0.0f : (rgba[i] > 1.0f ? 1.0f : rgba[i]);
			out = (out << 8) | ((u32)(ch * 255.0f) & 0xff);
		}
		p->crosshaircolour = out;
	}
	static const char *const health[] = { "Off", "On (Green)", "On (White)" };
	if (s_combo("Crosshair Colour by Health", p->crosshairhealth, health, 3, 0, &v)) {
		p->crosshairhealth = v;
	}

	ImGui::Separator();
	if (qvguiSettingsCheck("Skip Intro", g_SkipIntro, &v)) {
		g_SkipIntro = v;
		// This is the one row on the tab that writes the settings file at once.
		s_saveNow();
	}
	if (s_SaveStatus[0]) {
		ImGui::TextDisabled("%s", s_SaveStatus);
	}
	if (qvguiSettingsCheck("Use Key Reloads", p->usereloads, &v)) {
		p->usereloads = v;
	}
	f = p->jumpheight;
	if (qvguiSliderFloat("Jump Height", &f, 0.0f, 20.0f, qvguiSettingsJumpHeightFormat(f))) {
		p->jumpheight = f;
	}
	if (qvguiSettingsCheck("Show Dev Releases", updaterGetShowDevReleases(), &v)) {
		// The preference is set before the new check starts, so the check is not begun under the
		// old choice.
		updaterSetShowDevReleases(v);
		updaterCheckAsync();
	}
	s_tooltip("Off: only show stable releases in the update list\nOn: also show pre-release / dev builds");

	s_group("HUD & Display", false);
	s_options("Sight on Screen", optionsGetSightOnScreen, optionsSetSightOnScreen);
	s_options("Ammo on Screen", optionsGetAmmoOnScreen, optionsSetAmmoOnScreen);
	s_options("Show Gun Function", optionsGetShowGunFunction, optionsSetShowGunFunction);
	s_options("Always Show Target", optionsGetAlwaysShowTarget, optionsSetAlwaysShowTarget);
	s_options("Show Zoom Range", optionsGetShowZoomRange, optionsSetShowZoomRange);
	s_options("Show Mission Time", optionsGetShowMissionTime, optionsSetShowMissionTime);
	s_options("Head Roll", optionsGetHeadRoll, optionsSetHeadRoll);

	s_group("Subtitles", false);
	// The subtitle calls take no player index, so these two rows cannot go through s_options.
	if (qvguiSettingsCheck("In-Game Subtitles", optionsGetInGameSubtitles(), &v)) {
		optionsSetInGameSubtitles(v);
	}
	if (qvguiSettingsCheck("Cutscene Subtitles", optionsGetCutsceneSubtitles(), &v)) {
		optionsSetCutsceneSubtitles(v);
	}

	s_group("Visual Effects", false);
	s_options("Paintball Mode", optionsGetPaintball, optionsSetPaintball);
	s_tooltip("Replace bullet wounds with coloured paint splatters");

	s_group("Combat Assist", false);
	static const char *const aim[] = { "Hold", "Toggle" };
	// Written out because it is a choice from a list, while s_options handles checkboxes only; it
	// uses player index 0 just the same.
	if (s_combo("Aim Mode", optionsGetAimControl(0), aim, 2, 0, &v)) {
		optionsSetAimControl(0, v);
	}
	s_tooltip("Hold:   hold Fire to aim; release to holster\nToggle: press Fire to enter aim mode; press again to exit");
	s_options("Auto Aim", optionsGetAutoAim, optionsSetAutoAim);
	s_options("Look Ahead", optionsGetLookAhead, optionsSetLookAhead);
	s_tooltip("Camera tilts forward slightly when moving");
}
