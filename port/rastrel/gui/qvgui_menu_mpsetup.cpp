/*
 * The setup core of the combat simulator: the screens over the console
 * dialogs that pick the scenario and set its options, the match limits, the
 * weapon set and its slots, the weapons random sets draw from, and the
 * arena.
 *
 * The console handlers own every value (the setup's options word, limits,
 * weapon sets, random filters); the screens ask them through the shared
 * adaptors on every frame and tell them what was chosen, so a change made
 * anywhere else shows at once. Only the arena list is the screen's own: it
 * is built from the catalog's unlocked arenas, sorted by section (combat
 * simulator, solo missions, mods) and then by name without regard to case,
 * and rebuilt whenever the screen opens or the number of unlocked arenas
 * changes. The chosen arena goes to the setup through the GUI bridge.
 *
 * Option rows whose handler reports hidden are left out without a gap;
 * disabled ones are drawn greyed and take no clicks. Handler texts are
 * copied bounded (up to a newline, which console texts end with) and are
 * never used as a format.
 *
 * Only the menu's current dialog is drawn: the menu engine also queues the
 * dialog under it (the scenario options under "More Options"), which would
 * otherwise come back over the screen on top and answer its back press.
 *
 * Index:
 *   [SECTION] console dialogs
 *   [SECTION] window
 *   [SECTION] shared rows
 *   [SECTION] scenario lists
 *   [SECTION] scenario options
 *   [SECTION] limits
 *   [SECTION] weapons
 *   [SECTION] arena list
 *   [SECTION] registration
 */
#include "qvgui_menu_mpsetup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "assetcatalog.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_OPEN 1
#define SOUND_CONFIRM 3
#define SOUND_VALUE 10

/* More options than any console list has; a handler's count beyond it is not listed. */
#define MPS_MAX_OPTIONS 1024
#define MPS_TEXT_CAP 256
#define MPS_SLIDER_LABEL_CAP 64
/* The random-weapon list ends in three action rows. */
#define MPS_SRW_ACTIONS 3
#define MPS_ARENA_FIRST_CAPACITY 32
#define MPS_ARENA_SECTIONS 3

enum ScenarioOptionVariant {
	SC_OPT_COMBAT = 0,
	SC_OPT_CTC = 1,
	SC_OPT_HTM = 2,
	SC_OPT_HTB = 3,
	SC_OPT_KOH = 4,
	SC_OPT_PAC = 5,
	SC_OPT_COUNT = 6,
};

struct ScenarioOptionsDesc {
	const char *imguiId;
	const char *title;
	ScenarioOptionVariant variant;
};

static const ScenarioOptionsDesc k_ScenarioOptions[SC_OPT_COUNT] = {
	{ "##mp_opt_combat", "Combat Options", SC_OPT_COMBAT },
	{ "##mp_opt_ctc", "Capture Options", SC_OPT_CTC },
	{ "##mp_opt_htm", "Hacker Options", SC_OPT_HTM },
	{ "##mp_opt_htb", "Briefcase Options", SC_OPT_HTB },
	{ "##mp_opt_koh", "Hill Options", SC_OPT_KOH },
	{ "##mp_opt_pac", "Dev i Viv Options", SC_OPT_PAC },
};

/* Option bits of the setup's options word the rows drive. */
enum : u32 {
	OPT_ONEHITKILLS = 0x1,
	OPT_NORADAR = 0x4,
	OPT_NOAUTOAIM = 0x8,
	OPT_NOPLAYERHIGHLIGHT = 0x10,
	OPT_NOPICKUPHIGHLIGHT = 0x20,
	OPT_FASTMOVEMENT = 0x100,
	OPT_DISPLAYTEAM = 0x200,
	OPT_KILLSSCORE = 0x400,
	OPT_HTB_HIGHLIGHT = 0x800,
	OPT_HTB_ONRADAR = 0x1000,
	OPT_CTC_ONRADAR = 0x2000,
	OPT_KOH_HILLONRADAR = 0x4000,
	OPT_KOH_MOBILEHILL = 0x8000,
	OPT_HTM_HIGHLIGHT = 0x20000,
	OPT_HTM_ONRADAR = 0x40000,
	OPT_PAC_HIGHLIGHT = 0x80000,
	OPT_PAC_ONRADAR = 0x100000,
	OPT_STARTARMED = 0x200000,
	OPT_NODRUGBLUR = 0x400000,
	OPT_FRIENDLYFIRE = 0x2000000,
	OPT_NOPLAYERONRADAR = 0x4000000,
	OPT_NODOORS = 0x8000000,
	OPT_BOTJUMPING = 0x10000000,
};

struct mpsetup_arena_entry {
	char name[64];
	char id[64];
	s32 stagenum;
	s32 section;
	char category[32];
};

static bool s_Registered = false;

/* Focus-pending flags: the two scenario lists (by the list's param & 1) and the arena list. */
static bool s_ScenarioFocusPending[2] = { false, false };
static bool s_ArenaFocusPending = false;

static mpsetup_arena_entry *s_MpArenaList = nullptr;
static s32 s_MpArenaCount = 0;
static s32 s_MpArenaCapacity = 0;
static s32 s_MpArenaSectionCount[MPS_ARENA_SECTIONS] = { 0, 0, 0 };
static s32 s_MpArenaUnlockedCountKnown = -1;
/* Catalog ids already told to have no name (told once per id). */
static std::unordered_set<std::string> s_MpArenaNamelessWarned;

// [SECTION] console dialogs

#define MPS_CHECK(text, bit, handler) \
	menuitem(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT, menuref(text), menuref(bit), handler)

/* The console has no table of its own for these options; this one gives
 * the menu engine a dialog to stack, which the screen below draws. */
static menuitem s_ExtGameOptionsItems[] = {
	MPS_CHECK("Start Armed\n", OPT_STARTARMED, menuhandlerMpCheckboxOption),
	MPS_CHECK("No Drug Blur\n", OPT_NODRUGBLUR, menuhandlerMpCheckboxOption),
	MPS_CHECK("Friendly Fire\n", OPT_FRIENDLYFIRE, menuhandlerMpDisplayTeam),
	MPS_CHECK("No Player on Radar\n", OPT_NOPLAYERONRADAR, menuhandlerMpCheckboxOption),
	MPS_CHECK("No Doors\n", OPT_NODOORS, menuhandlerMpCheckboxOption),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG | MENUITEMFLAG_LITERAL_TEXT,
		menuref("Back\n"), menuref(), nullptr),
	menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr),
};

extern "C" {
menudialogdef g_ExtGameOptionsMenuDialog = { MENUDIALOGTYPE_DEFAULT, menuref("More Options"), s_ExtGameOptionsItems,
	nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr };
}

// [SECTION] window

static void mp_Close(void)
{
	mp_CloseCurrentDialog(MENU_TYPE_MP_SETUP, "back");
}

static struct menudialogdef *s_def(struct menudialog *dialog)
{
	return dialog ? menupoolDialogDef(dialog) : nullptr;
}

static QvguiStdScreen s_screen(const char *id, const char *title, f32 w, f32 h, const char *body, const char *bar)
{
	return QvguiStdScreen{ id, title, w, h, body, bar, MENU_TYPE_MP_SETUP, "back" };
}

/* text up to its first newline, at most n - 1 bytes; "" for null. */
static const char *s_line(const char *text, char *buf, size_t n)
{
	size_t i = 0;
	if (text) {
		while (i + 1 < n && text[i] && text[i] != '\n' && text[i] != '\r') {
			buf[i] = text[i];
			i++;
		}
	}
	buf[i] = '\0';
	return buf;
}

static void s_disabledText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_space(f32 designPx)
{
	ImGui::Dummy(ImVec2(0.0f, designPx * qvguiScaleFactor()));
}

static s32 s_clampCount(s32 n)
{
	return n < 0 ? 0 : n > MPS_MAX_OPTIONS ? MPS_MAX_OPTIONS : n;
}

/* A plain button with the confirm sound; whether it was pressed. */
static bool s_button(const char *label)
{
	if (!ImGui::Button(label)) {
		return false;
	}
	qvguiPlaySound(SOUND_CONFIRM);
	return true;
}

// [SECTION] shared rows

/* appearing: the screen's window is on its first shown frame. */
static void mp_ArmFocusOnOpen(bool &flag, bool appearing)
{
	if (appearing) {
		flag = true;
	}
}

/* Called just before a row is drawn: the target row takes the keyboard
 * focus once; with no target row drawn the flag stays armed. */
static void mp_ConsumePendingFocus(bool &flag, bool isTargetRow)
{
	if (flag && isTargetRow) {
		ImGui::SetKeyboardFocusHere();
		flag = false;
	}
}

static void renderOptionCheckboxRow(const char *label, MenuItemHandler fn, u32 bitFlag)
{
	const bool disabled = cb_IsDisabled(fn, 0, bitFlag);
	if (cb_IsHidden(fn, 0, bitFlag)) {
		return;
	}
	const bool value = cb_Get(fn, 0, bitFlag);
	bool shown = value;
	ImGui::PushID(label);
	ImGui::BeginDisabled(disabled);
	if (qvguiCheckbox(label, &shown) && shown != value) {
		cb_Set(fn, 0, bitFlag, shown);
	}
	ImGui::EndDisabled();
	ImGui::PopID();
}

static bool renderSliderRow(const char *label, MenuItemHandler fn, u8 param, intptr_t param3, s32 maxVal)
{
	const u32 cur = sl_Get(fn, param, param3);
	char raw[MPS_SLIDER_LABEL_CAP];
	sl_GetLabel(fn, param, param3, cur, raw, sizeof(raw));
	char text[MPS_SLIDER_LABEL_CAP];
	s_line(raw, text, sizeof(text));
	ImGui::PushID(label);
	ImGui::TextUnformatted(label);
	ImGui::SameLine();
	s_disabledText(text);
	int v = cur > (u32)maxVal ? maxVal : (int)cur;
	bool changed = ImGui::SliderInt("##slider", &v, 0, maxVal, "", ImGuiSliderFlags_None);
	if (changed) {
		// A typed value may lie outside the slider's range; the handler gets it clamped.
		v = v < 0 ? 0 : v > maxVal ? maxVal : v;
		sl_Set(fn, param, param3, (u32)v);
		qvguiPlaySound(SOUND_VALUE);
	}
	ImGui::PopID();
	return changed;
}

// [SECTION] scenario lists

struct ScenarioListCtx {
	u8 param;
};

static bool s_scenarioBody(void *ctx, f32, bool appearing)
{
	const u8 param = ((const ScenarioListCtx *)ctx)->param;
	bool &focus = s_ScenarioFocusPending[param & 1];
	mp_ArmFocusOnOpen(focus, appearing);
	MenuItemHandler fn = scenarioScenarioMenuHandler;
	const s32 selected = list_GetSelectedIndex(fn, param);
	const s32 n = s_clampCount(list_GetOptionCount(fn, param));
	char text[MPS_TEXT_CAP];
	for (s32 i = 0; i < n; i++) {
		s_line(list_GetOptionText(fn, param, i), text, sizeof(text));
		ImGui::PushID(i);
		mp_ConsumePendingFocus(focus, i == selected);
		if (ImGui::Selectable(text, i == selected)) {
			list_Set(fn, param, i);
			qvguiPlaySound(SOUND_CONFIRM);
		}
		ImGui::PopID();
	}
	return true;
}

static s32 renderMpScenarioImpl(struct menudialog *dialog, u8 param, const char *imguiId, const char *title)
{
	ScenarioListCtx ctx{ param };
	const QvguiStdScreenHooks hooks{ nullptr, s_scenarioBody, &ctx, nullptr };
	return mp_RenderStandardScreenHooked(dialog, s_screen(imguiId, title, 0.6f, 0.75f, "##mp_scen_body", "##mp_scen_ab"),
		hooks);
}

MP_SCREEN_ENTRY(renderMpScenario,
	renderMpScenarioImpl(dialog, 0, "##mp_scen", "Scenario"))

MP_SCREEN_ENTRY(renderMpQuickTeamScenario,
	renderMpScenarioImpl(dialog, 1, "##mp_scen_qt", "Scenario"))

// [SECTION] scenario options

static void renderSharedScenarioTop(void)
{
	renderOptionCheckboxRow("One-Hit Kills", menuhandlerMpOneHitKills, OPT_ONEHITKILLS);
	ImGui::PushID("slowmo");
	if (!dd_IsHidden(menuhandlerMpSlowMotion, 0, 0)) {
		ImGui::SetNextItemWidth(180.0f * qvguiScaleFactor());
		ImGui::BeginDisabled(cb_IsDisabled(menuhandlerMpSlowMotion, 0, 0));
		renderHandlerDropdown("Slow Motion", menuhandlerMpSlowMotion, 0, 0);
		ImGui::EndDisabled();
	}
	ImGui::PopID();
	renderOptionCheckboxRow("Fast Movement", menuhandlerMpCheckboxOption, OPT_FASTMOVEMENT);
	renderOptionCheckboxRow("Display Team", menuhandlerMpDisplayTeam, OPT_DISPLAYTEAM);
	renderOptionCheckboxRow("No Radar", menuhandlerMpCheckboxOption, OPT_NORADAR);
	renderOptionCheckboxRow("No Auto-Aim", menuhandlerMpCheckboxOption, OPT_NOAUTOAIM);
	renderOptionCheckboxRow("Bot Jumping", menuhandlerMpCheckboxOption, OPT_BOTJUMPING);
}

static void s_killsScoreThenSeparator(void)
{
	renderOptionCheckboxRow("Kills Score", menuhandlerMpCheckboxOption, OPT_KILLSSCORE);
	ImGui::Separator();
	s_space(4.0f);
}

static void renderScenarioOptionsBody(ScenarioOptionVariant variant)
{
	MenuItemHandler opt = menuhandlerMpCheckboxOption;
	renderSharedScenarioTop();
	ImGui::Separator();
	s_space(4.0f);
	switch (variant) {
	case SC_OPT_COMBAT:
		renderOptionCheckboxRow("No Player Highlight", opt, OPT_NOPLAYERHIGHLIGHT);
		renderOptionCheckboxRow("No Pickup Highlight", opt, OPT_NOPICKUPHIGHLIGHT);
		break;
	case SC_OPT_CTC:
		s_killsScoreThenSeparator();
		renderOptionCheckboxRow("Show on Radar", opt, OPT_CTC_ONRADAR);
		break;
	case SC_OPT_KOH:
		s_killsScoreThenSeparator();
		renderOptionCheckboxRow("Hill on Radar", opt, OPT_KOH_HILLONRADAR);
		renderOptionCheckboxRow("Mobile Hill", opt, OPT_KOH_MOBILEHILL);
		s_space(4.0f);
		ImGui::PushItemWidth(260.0f * qvguiScaleFactor());
		renderSliderRow("Hill Time", menuhandlerMpHillTime, 0, 110, 110);
		ImGui::PopItemWidth();
		break;
	case SC_OPT_HTM:
		s_killsScoreThenSeparator();
		renderOptionCheckboxRow("Highlight Terminal", opt, OPT_HTM_HIGHLIGHT);
		renderOptionCheckboxRow("Show on Radar", opt, OPT_HTM_ONRADAR);
		break;
	case SC_OPT_HTB:
		s_killsScoreThenSeparator();
		renderOptionCheckboxRow("Highlight Briefcase", opt, OPT_HTB_HIGHLIGHT);
		renderOptionCheckboxRow("Show on Radar", opt, OPT_HTB_ONRADAR);
		break;
	case SC_OPT_PAC:
		s_killsScoreThenSeparator();
		renderOptionCheckboxRow("Highlight Target", opt, OPT_PAC_HIGHLIGHT);
		renderOptionCheckboxRow("Show on Radar", opt, OPT_PAC_ONRADAR);
		break;
	default:
		break;
	}
}

static s32 renderMpScenarioOptionsImpl(struct menudialog *dialog, struct menu *menu, ScenarioOptionVariant variant)
{
	(void)menu;
	const ScenarioOptionsDesc &desc = k_ScenarioOptions[variant];
	const WindowFrame f = mp_BeginStandardWindow(desc.imguiId, desc.title, 0.6f, 0.8f, s_def(dialog));
	if (f.mw == 0.0f) {
		ImGui::End();
		return 1;
	}
	if (mp_BackPressed()) {
		mp_Close();
		ImGui::End();
		return 1;
	}
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	ImGui::BeginChild("##mp_opt_body", ImVec2(0.0f, bodyH), false,
		ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
	renderScenarioOptionsBody(desc.variant);
	ImGui::EndChild();
	bool more = false;
	bool back = false;
	if (qvguiBeginActionBar("##mp_opt_ab")) {
		const f32 w = ImGui::GetContentRegionAvail().x;
		more = qvguiActionBarButton("More Options...", 0, w * 0.5f) != 0;
		ImGui::SameLine();
		back = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
	}
	qvguiEndActionBar();
	if (back) {
		mp_Close();
		more = false;
	}
	ImGui::End();
	// After the window: the pushed dialog is drawn from the next frame on.
	if (more) {
		menuGraphFirePushDialog(MENU_TYPE_MP_SETUP, "more_options", &g_ExtGameOptionsMenuDialog);
		qvguiPlaySound(SOUND_OPEN);
	}
	return 1;
}

MP_SCREEN_ENTRY(renderMpCombatOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_COMBAT))
MP_SCREEN_ENTRY(renderMpCtcOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_CTC))
MP_SCREEN_ENTRY(renderMpHtmOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_HTM))
MP_SCREEN_ENTRY(renderMpHtbOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_HTB))
MP_SCREEN_ENTRY(renderMpKohOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_KOH))
MP_SCREEN_ENTRY(renderMpPacOptions, renderMpScenarioOptionsImpl(dialog, menu, SC_OPT_PAC))

static void s_extOptionsRows(void *)
{
	MenuItemHandler opt = menuhandlerMpCheckboxOption;
	renderOptionCheckboxRow("Start Armed", opt, OPT_STARTARMED);
	renderOptionCheckboxRow("No Drug Blur", opt, OPT_NODRUGBLUR);
	renderOptionCheckboxRow("Friendly Fire", menuhandlerMpDisplayTeam, OPT_FRIENDLYFIRE);
	renderOptionCheckboxRow("No Player on Radar", opt, OPT_NOPLAYERONRADAR);
	renderOptionCheckboxRow("No Doors", opt, OPT_NODOORS);
}

MP_SCREEN_ENTRY(renderMpExtGameOptions,
	mp_RenderStandardScreen(dialog,
	s_screen("##mp_extopt", "More Options", 0.55f, 0.65f, "##mp_extopt_body", "##mp_extopt_ab"), s_extOptionsRows,
	nullptr))

// [SECTION] limits

/* The control just drawn takes the keyboard focus on the window's first
 * frame. Not by a focus request before it: that turns a slider into its
 * text field. */
static void s_focusFirstControl(bool appearing)
{
	if (appearing) {
		ImGui::SetItemDefaultFocus();
	}
}

static bool s_limitsBody(void *, f32, bool appearing)
{
	ImGui::PushItemWidth(260.0f * qvguiScaleFactor());
	renderSliderRow("Time", menuhandlerMpTimeLimitSlider, 0, 60, 60);
	s_focusFirstControl(appearing);
	s_space(6.0f);
	renderSliderRow("Score", menuhandlerMpScoreLimitSlider, 0, 100, 100);
	s_space(6.0f);
	renderSliderRow("Team Score", menuhandlerMpTeamScoreLimitSlider, 0, 400, 400);
	s_space(8.0f);
	ImGui::PopItemWidth();
	ImGui::Separator();
	s_space(4.0f);
	if (s_button("Restore Defaults##mp_rd")) {
		plain_Set(menuhandlerMpRestoreScoreDefaults, 0);
	}
	return true;
}

MP_SCREEN_ENTRY(renderMpLimits,
	mp_RenderStandardScreenHooked(dialog,
		s_screen("##mp_limits", "Limits", 0.55f, 0.65f, "##mp_limits_body", "##mp_limits_ab"),
		(QvguiStdScreenHooks{ nullptr, s_limitsBody, nullptr, nullptr })))

// [SECTION] weapons

static bool s_weaponsBody(void *, f32, bool appearing)
{
	ImGui::PushItemWidth(260.0f * qvguiScaleFactor());
	renderHandlerDropdown("Set##mp_ws", menuhandlerMpWeaponSetDropdown, 1, 0);
	s_focusFirstControl(appearing);
	s_space(6.0f);
	// Shown only while one of the random weapon sets is chosen.
	if (!plain_IsHidden(menuhandlerMpSelectRandomWeapons, 0)) {
		if (s_button("Select Weapons...##mp_srw")) {
			plain_Set(menuhandlerMpSelectRandomWeapons, 0);
		}
		s_space(4.0f);
		renderHandlerDropdown("Auto Random##mp_ar", menuhandlerMpAutoRandomWeapon, 0, 0);
	}
	ImGui::Separator();
	s_space(4.0f);
	static const char *const kSlots[6] = { "Slot 1##mp_ws0", "Slot 2##mp_ws1", "Slot 3##mp_ws2", "Slot 4##mp_ws3",
		"Slot 5##mp_ws4", "Slot 6##mp_ws5" };
	for (s32 slot = 0; slot < 6; slot++) {
		renderHandlerDropdown(kSlots[slot], menuhandlerMpWeaponSlot, 0, slot);
	}
	ImGui::PopItemWidth();
	return true;
}

MP_SCREEN_ENTRY(renderMpWeapons,
	mp_RenderStandardScreenHooked(dialog,
		s_screen("##mp_weapons", "Weapons", 0.6f, 0.8f, "##mp_weapons_body", "##mp_weapons_ab"),
		(QvguiStdScreenHooks{ nullptr, s_weaponsBody, nullptr, nullptr })))

/* The option text of the slot's current weapon; "" for none. */
static const char *qtw_SlotName(s32 slot, char *buf, size_t n)
{
	const s32 idx = dd_GetSelectedIndex(menuhandlerMpWeaponSlot, 0, slot);
	return s_line(dd_GetOptionText(menuhandlerMpWeaponSlot, 0, slot, idx), buf, n);
}

static void s_quickTeamWeaponsRows(void *)
{
	ImGui::PushItemWidth(260.0f * qvguiScaleFactor());
	renderHandlerDropdown("Set##mp_qtws", menuhandlerMpWeaponSetDropdown, 0, 0);
	ImGui::PopItemWidth();
	ImGui::Separator();
	s_space(4.0f);
	s_disabledText("Current Weapon Setup:");
	// Quick team shows five slots, not six.
	for (s32 slot = 0; slot < 5; slot++) {
		char name[MPS_TEXT_CAP];
		char line[MPS_TEXT_CAP + 16];
		snprintf(line, sizeof(line), "  %d:  %s", slot + 1, qtw_SlotName(slot, name, sizeof(name)));
		ImGui::TextUnformatted(line);
	}
}

MP_SCREEN_ENTRY(renderMpQuickTeamWeapons,
	mp_RenderStandardScreen(dialog,
	s_screen("##mp_qtw", "Weapons", 0.55f, 0.75f, "##mp_qtw_body", "##mp_qtw_ab"), s_quickTeamWeaponsRows,
	nullptr))

/* Whether weapon row idx is in the random pool. The answer is written into
 * the list member's aux; a handler that returns it instead is read too. */
static bool srw_GetRowChecked(s32 idx)
{
	menuitem item;
	QvguiAdaptData data;
	memset(&data, 0, sizeof(data));
	data.hd.list.value = (uintptr_t)(intptr_t)idx;
	const MenuItemHandlerResult r = mpSelectRandomWeaponListHandler(MENUOP_GETOPTIONCHECKED, &item, &data.hd);
	return data.hd.list.aux != 0 || r != 0;
}

/* Toggles weapon row idx in the random pool. */
static void srw_ToggleRow(s32 idx)
{
	list_Set(mpSelectRandomWeaponListHandler, 0, idx);
}

static void s_selectRandomWeaponsRows(void *)
{
	MenuItemHandler fn = mpSelectRandomWeaponListHandler;
	const s32 total = s_clampCount(list_GetOptionCount(fn, 0));
	const s32 n = total - MPS_SRW_ACTIONS > 0 ? total - MPS_SRW_ACTIONS : 0;
	char text[MPS_TEXT_CAP];
	for (s32 i = 0; i < n; i++) {
		s_line(list_GetOptionText(fn, 0, i), text, sizeof(text));
		const bool checked = srw_GetRowChecked(i);
		bool shown = checked;
		ImGui::PushID(i);
		if (qvguiCheckbox(text, &shown) && shown != checked) {
			srw_ToggleRow(i);
		}
		ImGui::PopID();
	}
	ImGui::Separator();
	s_space(4.0f);
	for (s32 k = 0; k < MPS_SRW_ACTIONS; k++) {
		const s32 row = n + k;
		if (k > 0) {
			ImGui::SameLine();
		}
		s_line(list_GetOptionText(fn, 0, row), text, sizeof(text));
		ImGui::PushID(row);
		if (s_button(text)) {
			list_Set(fn, 0, row);
		}
		ImGui::PopID();
	}
}

MP_SCREEN_ENTRY(renderMpSelectRandomWeapons,
	mp_RenderStandardScreen(dialog,
	s_screen("##mp_srw", "Select Weapons", 0.55f, 0.85f, "##mp_srw_body", "##mp_srw_ab"),
	s_selectRandomWeaponsRows, nullptr))

// [SECTION] arena list

static const char *mpsetupArenaSectionLabel(s32 section)
{
	switch (section) {
	case 0:
		return "Combat Simulator";
	case 1:
		return "Solo Missions";
	case 2:
		return "Mods";
	default:
		return "Other";
	}
}

/* The arena's display name: its language text; "???" when it has none. */
static const char *arenaGetName(u16 textId)
{
	const char *text = langSafe(textId);
	return text && text[0] ? text : "???";
}

/* By section, then by name without case; equal names by their bytes and
 * then by id, so the order never depends on the catalog's. */
static int mpsetupArenaCompare(const mpsetup_arena_entry &a, const mpsetup_arena_entry &b)
{
	if (a.section != b.section) {
		return a.section < b.section ? -1 : 1;
	}
	int c = mp_CaselessCompare(a.name, b.name);
	if (c == 0) {
		c = strcmp(a.name, b.name);
	}
	return c != 0 ? c : strcmp(a.id, b.id);
}

static void mpsetupArenaCollect(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	if (!entry || entry->type != ASSET_ARENA) {
		return;
	}
	if (s_MpArenaCount >= s_MpArenaCapacity) {
		const s32 cap = s_MpArenaCapacity ? s_MpArenaCapacity * 2 : MPS_ARENA_FIRST_CAPACITY;
		mpsetup_arena_entry *grown =
			(mpsetup_arena_entry *)realloc(s_MpArenaList, (size_t)cap * sizeof(mpsetup_arena_entry));
		if (!grown) {
			sysLogPrintf(LOG_WARNING, "MPSETUP.ARENA: list realloc failed at %d entries", s_MpArenaCount);
			return;
		}
		s_MpArenaList = grown;
		s_MpArenaCapacity = cap;
	}
	const u16 langid = (u16)entry->ext.arena.name_langid;
	const char *name = arenaGetName(langid);
	if (!name || !name[0] || strcmp(name, "???") == 0) {
		if (s_MpArenaNamelessWarned.insert(entry->id).second) {
			sysLogPrintf(LOG_WARNING, "MPSETUP.ARENA: id=\"%s\" stagenum=0x%02x langid=0x%04x has no name, skipping",
				entry->id, (u32)entry->ext.arena.stagenum & 0xffu, (u32)langid);
		}
		return;
	}
	mpsetup_arena_entry &a = s_MpArenaList[s_MpArenaCount++];
	memset(&a, 0, sizeof(a));
	qvguiAdaptCopyText(name, a.name, sizeof(a.name));
	qvguiAdaptCopyText(entry->id, a.id, sizeof(a.id));
	a.stagenum = entry->ext.arena.stagenum;
	qvguiAdaptCopyText(entry->category, a.category, sizeof(a.category));
	a.section = !entry->bundled ? 2 : strcmp(entry->category, "Solo Missions") == 0 ? 1 : 0;
}

static void mpsetupArenaListBuild(void)
{
	s_MpArenaCount = 0;
	assetCatalogIterateUnlockedByType(ASSET_ARENA, mpsetupArenaCollect, nullptr);
	if (s_MpArenaCount > 1) {
		std::sort(s_MpArenaList, s_MpArenaList + s_MpArenaCount,
			[](const mpsetup_arena_entry &a, const mpsetup_arena_entry &b) { return mpsetupArenaCompare(a, b) < 0; });
	}
	for (s32 &c : s_MpArenaSectionCount) {
		c = 0;
	}
	for (s32 i = 0; i < s_MpArenaCount; i++) {
		const s32 sec = s_MpArenaList[i].section;
		if (sec >= 0 && sec < MPS_ARENA_SECTIONS) {
			s_MpArenaSectionCount[sec]++;
		}
	}
	s_MpArenaUnlockedCountKnown = assetCatalogGetUnlockedCountByType(ASSET_ARENA);
	sysLogPrintf(LOG_NOTE, "MPSETUP.ARENA: list built: %d arenas (MP=%d, Campaign=%d, Mod=%d)", s_MpArenaCount,
		s_MpArenaSectionCount[0], s_MpArenaSectionCount[1], s_MpArenaSectionCount[2]);
}

static void mpsetupArenaListEnsure(bool windowAppearing)
{
	if (windowAppearing || s_MpArenaUnlockedCountKnown < 0
		|| s_MpArenaUnlockedCountKnown != assetCatalogGetUnlockedCountByType(ASSET_ARENA)) {
		mpsetupArenaListBuild();
	}
}

/* The arena rows; whether one was chosen this frame. */
static bool s_arenaRows(s32 current)
{
	bool chosen = false;
	for (s32 i = 0; i < s_MpArenaCount; i++) {
		const mpsetup_arena_entry &a = s_MpArenaList[i];
		if (i == 0 || a.section != s_MpArenaList[i - 1].section) {
			if (i > 0) {
				s_space(8.0f);
			}
			s_disabledText(mpsetupArenaSectionLabel(a.section));
			ImGui::Separator();
		}
		ImGui::PushID(i);
		mp_ConsumePendingFocus(s_ArenaFocusPending, i == current);
		if (ImGui::Selectable(a.name, i == current) && !chosen) {
			qvguiMpSetupSetArena((u8)a.stagenum, a.id);
			qvguiPlaySound(SOUND_CONFIRM);
			chosen = true;
		}
		ImGui::PopID();
	}
	if (s_MpArenaCount == 0) {
		s_disabledText("No arenas available.");
	}
	return chosen;
}

static s32 s_arenaScreen(struct menudialog *dialog)
{
	const WindowFrame f = mp_BeginStandardWindow("##mp_arena", "Arena", 0.7f, 0.8f, s_def(dialog));
	if (f.mw == 0.0f) {
		ImGui::End();
		return 1;
	}
	if (mp_BackPressed()) {
		mp_Close();
		ImGui::End();
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	mp_ArmFocusOnOpen(s_ArenaFocusPending, appearing);
	mpsetupArenaListEnsure(appearing);
	const u8 stagenum = qvguiPauseGetStagenum();
	s32 current = -1;
	for (s32 i = 0; i < s_MpArenaCount && current < 0; i++) {
		if ((u8)s_MpArenaList[i].stagenum == stagenum) {
			current = i;
		}
	}
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	ImGui::BeginChild("##mp_arena_body", ImVec2(0.0f, bodyH), false,
		ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
	bool chosen = s_arenaRows(current);
	ImGui::EndChild();
	bool back = false;
	if (qvguiBeginActionBar("##mp_arena_ab")) {
		back = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
	}
	qvguiEndActionBar();
	ImGui::End();
	// One click picks and leaves; one pop, whichever came first.
	if (chosen || back) {
		mp_Close();
	}
	return 1;
}

MP_SCREEN_ENTRY(renderMpArena, s_arenaScreen(dialog))

extern "C" s32 qvguiMpSetupArenaCount(void)
{
	return s_MpArenaCount;
}

extern "C" const char *qvguiMpSetupArenaAt(s32 i, s32 *section, s32 *stagenum)
{
	if (i < 0 || i >= s_MpArenaCount) {
		return nullptr;
	}
	if (section) {
		*section = s_MpArenaList[i].section;
	}
	if (stagenum) {
		*stagenum = s_MpArenaList[i].stagenum;
	}
	return s_MpArenaList[i].name;
}

// [SECTION] registration

extern "C" void qvguiMenuMpSetupRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_MpArenaMenuDialog, renderMpArena, "MP Arena");
	qvguiHotswapRegister(&g_MpScenarioMenuDialog, renderMpScenario, "MP Scenario");
	qvguiHotswapRegister(&g_MpQuickTeamScenarioMenuDialog, renderMpQuickTeamScenario, "MP QT Scenario");
	qvguiHotswapRegister(&g_MpWeaponsMenuDialog, renderMpWeapons, "MP Weapons");
	qvguiHotswapRegister(&g_MpSelectRandomWeaponsMenuDialog, renderMpSelectRandomWeapons, "MP Select Random Weapons");
	qvguiHotswapRegister(&g_MpQuickTeamWeaponsMenuDialog, renderMpQuickTeamWeapons, "MP QT Weapons");
	qvguiHotswapRegister(&g_MpLimitsMenuDialog, renderMpLimits, "MP Limits");
	qvguiHotswapRegister(&g_MpCombatOptionsMenuDialog, renderMpCombatOptions, "MP Combat Options");
	qvguiHotswapRegister(&g_CtcOptionsMenuDialog, renderMpCtcOptions, "MP CTC Options");
	qvguiHotswapRegister(&g_HtmOptionsMenuDialog, renderMpHtmOptions, "MP HTM Options");
	qvguiHotswapRegister(&g_HtbOptionsMenuDialog, renderMpHtbOptions, "MP HTB Options");
	qvguiHotswapRegister(&g_KohOptionsMenuDialog, renderMpKohOptions, "MP KOH Options");
	qvguiHotswapRegister(&g_PacOptionsMenuDialog, renderMpPacOptions, "MP PAC Options");
	qvguiHotswapRegister(&g_ExtGameOptionsMenuDialog, renderMpExtGameOptions, "MP Ext Game Options");
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Batch 5 MP Setup Core registered (14 dialogs)");
}

extern "C" void qvguiMenuMpSetupResetForTests(void)
{
	s_Registered = false;
	s_ScenarioFocusPending[0] = s_ScenarioFocusPending[1] = false;
	s_ArenaFocusPending = false;
	s_MpArenaCount = 0;
	s_MpArenaUnlockedCountKnown = -1;
	for (s32 &c : s_MpArenaSectionCount) {
		c = 0;
	}
	s_MpArenaNamelessWarned.clear();
}
