/*
 * Typed dialogs and suppressed console dialogs.
 *
 * Most console dialogs have no GUI screen of their own. The typed dialog
 * draws any of them as a small centred modal: it walks the definition's
 * items up to the end marker and asks each item's handler for its state
 * (handler data zeroed before every call), telling it the user's changes
 * the same way. The dialog type picks one of three looks: default (blue),
 * danger (red, the error sound on opening, "Warning" for an empty title)
 * and success (green, "Complete"). Leaving always goes through the menu
 * graph's warning-modal edges: "confirm" and "cancel" pop the dialog.
 *
 * Selectable items keep the console engine's meaning of their flags: one
 * that closes its dialog pops it before its handler runs, one that opens a
 * dialog pushes that dialog (its handler slot holds the definition, so it
 * is never called).
 *
 * A text-entry item is initialised once per definition: its handler fills
 * the buffer the first time the definition is drawn, and again after Enter
 * or cancel. The buffer is 64 bytes so a handler writing more than the
 * field holds stays inside it; the field edits 17 characters and the text
 * is cut there.
 *
 * The end-match modal is tied to one open dialog instance: it opens on the
 * first drawing of that instance and ignores accept for its first two
 * frames, so the press that opened it cannot end the match. An instance
 * that was not drawn in the frame before counts as a new opening.
 *
 * Index:
 *   [SECTION] state and looks
 *   [SECTION] texts and handler calls
 *   [SECTION] items
 *   [SECTION] typed dialog
 *   [SECTION] end-match modal
 *   [SECTION] file-manager placeholder
 *   [SECTION] registration
 */
#include "qvgui_typeddialog.h"

#include <float.h>
#include <stdio.h>
#include <string.h>

#include "game/menu.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" {
extern struct menudialogdef g_MpEndscreenConfirmNameMenuDialog;
extern struct menudialogdef g_PakNotOriginalMenuDialog;
extern struct menudialogdef g_FilemgrSaveErrorMenuDialog;
extern struct menudialogdef g_FilemgrFileLostMenuDialog;
extern struct menudialogdef g_ExitGameMenuDialog;
extern struct menudialogdef g_QvModeSettingsMenuDialog;
extern struct menudialogdef g_MpEndGameMenuDialog;
extern struct menudialogdef g_FilemgrDeleteMenuDialog;
extern struct menudialogdef g_FilemgrCopyMenuDialog;
extern struct menudialogdef g_FilemgrOperationsMenuDialog;
extern struct menudialogdef g_FilemgrSelectLocationMenuDialog;
extern struct menudialogdef g_CheatsMenuDialog;
extern struct menudialogdef g_CheatsFunMenuDialog;
extern struct menudialogdef g_CheatsGameplayMenuDialog;
extern struct menudialogdef g_CheatsSoloWeaponsMenuDialog;
extern struct menudialogdef g_CheatsWeaponsMenuDialog;
extern struct menudialogdef g_CheatsBuddiesMenuDialog;
extern struct menudialogdef g_CheatsWarningMenuDialog;
extern struct menudialogdef g_MpPauseControlMenuDialog;
extern struct menudialogdef g_MpPlayerOptionsMenuDialog;
extern struct menudialogdef g_MpPauseInventoryMenuDialog;
extern struct menudialogdef g_MpPausePlayerStatsMenuDialog;
extern struct menudialogdef g_MpPausePlayerRankingMenuDialog;
extern struct menudialogdef g_MpPauseTeamRankingsMenuDialog;
extern struct menudialogdef g_MpCharacterMenuDialog;
extern struct menudialogdef g_MpPlayerStatsMenuDialog;
extern struct menudialogdef g_MpLoadSettingsMenuDialog;
extern struct menudialogdef g_MpLoadPresetMenuDialog;
extern struct menudialogdef g_MpLoadPlayerMenuDialog;
}

#define SOUND_OPEN 1
#define SOUND_SELECT 3
#define SOUND_ERROR 4
#define SOUND_TOGGLEON 8
#define SOUND_TOGGLEOFF 9
#define SOUND_STEP 10
#define SOUND_CANCEL 13
#define SOUND_SUCCESS 14

#define DIALOG_WINDOW_FLAGS                                                                                        \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings)

/* The field's own length; the buffer behind it is larger (see the top of the file). */
#define KBD_FIELD_CHARS 17
#define KBD_BUFFER_SIZE 64
/* More options than any console list offers: a handler's count beyond it is taken as this. */
#define DROPDOWN_MAX_OPTIONS 512

// [SECTION] state and looks

static char s_KbdBuffer[KBD_BUFFER_SIZE];
static const menudialogdef *s_KbdDialogDef = nullptr;
static bool s_KbdInitialised = false;
static const menudialog *s_EndGameOpenedForDialog = nullptr;
static s32 s_EndGameOpenFrame = -1;
/* The last GUI frame the modal was drawn: an instance not drawn in the frame before is a new opening, even when the
 * menu engine put it in the same dialog slot as the one it closed without us. */
static s32 s_EndGameDrawnFrame = -1;
static bool s_Registered = false;
static QvguiTypedDialogItemObserver s_Observer = nullptr;

namespace {

struct Look {
	s32 palette;
	s32 openSound; /* -1: none */
	bool glowTitle; /* the title in the palette's title-glow colour, else titleColour */
	ImU32 titleColour;
	const char *fallbackTitle;
};

const Look k_LookDefault = { 1, -1, true, 0, "" };
const Look k_LookDanger = { 2, SOUND_ERROR, false, IM_COL32(255, 255, 0, 255), "Warning" };
const Look k_LookSuccess = { 3, SOUND_SUCCESS, false, IM_COL32(255, 255, 0, 255), "Complete" };

} // namespace

// [SECTION] texts and handler calls

extern "C" const char *getDialogTitle(struct menudialogdef *def, const char *fallback)
{
	const char *t = def ? menuResolveDialogTitle(def) : nullptr;
	return t && *t ? t : (fallback ? fallback : "");
}

extern "C" const char *getItemLabel(struct menuitem *item)
{
	const char *t = item ? menuResolveParam2Text(item) : nullptr;
	return t ? t : "";
}

extern "C" void qvguiTypedDialogSetItemObserver(QvguiTypedDialogItemObserver observer)
{
	s_Observer = observer;
}

namespace {

bool s_hasHandler(const menuitem *item)
{
	return item->handler && !(item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG);
}

/* One handler call with zeroed data; 0 for an item without a handler. */
MenuItemHandlerResult s_call(menuitem *item, s32 op, handlerdata *data)
{
	memset(data, 0, sizeof(*data));
	return s_hasHandler(item) ? item->handler(op, item, data) : 0;
}

/* A label for one line of a widget: console labels end in a newline, which a widget would draw as a second line. */
const char *s_line(const char *text, const char *fallback, char *buf, size_t size)
{
	if (!text || !*text) {
		return fallback;
	}
	snprintf(buf, size, "%s", text);
	size_t n = strlen(buf);
	while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) {
		buf[--n] = '\0';
	}
	return *buf ? buf : fallback;
}

void s_observe(const menuitem *item, s32 option)
{
	if (s_Observer) {
		const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
		s_Observer(item, option, a.x, a.y, b.x, b.y);
	}
}

void s_centredWrapped(const char *text, bool disabled)
{
	const f32 wrap = ImGui::GetWindowWidth() - 2.0f * ImGui::GetStyle().WindowPadding.x;
	const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
	const f32 x = (ImGui::GetWindowWidth() - size.x) / 2.0f;
	ImGui::SetCursorPosX(x > 0.0f ? x : 0.0f);
	ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
	if (disabled) {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	}
	ImGui::TextUnformatted(text);
	if (disabled) {
		ImGui::PopStyleColor();
	}
	ImGui::PopTextWrapPos();
}

void s_titleBar(const char *title, const Look &look, f32 s, f32 *stripOut)
{
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	const f32 strip = ImMax(36.0f * s, 18.0f);
	dl->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + ws.y), qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, title, 1);
	qvguiDrawTextGlow(wp.x + 8.0f, wp.y + 2.0f, ws.x - 16.0f, strip - 4.0f);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	const ImU32 colour = look.glowTitle ? qvguiImU32TitleGlow(255) : look.titleColour;
	dl->AddText(ImVec2(wp.x + (ws.x - ts.x) / 2.0f, wp.y + (strip - ts.y) / 2.0f), colour, title);
	*stripOut = strip;
}

/* The GUI's menu input context while the dialog shows (the menu engine's pool pops it when the dialog closes). */
void s_takeMenuInput(menudialog *dialog)
{
	menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
}

/* The dialog is the one its player's menu shows on top (others drawn beside it take no input). */
bool s_isCurrent(const menudialog *dialog, const struct menu *menu)
{
	return !menu || menu->curdialog == dialog;
}

} // namespace

// [SECTION] items

namespace {

struct ItemPass {
	menudialog *dialog;
	bool current;
	bool appearing;
	bool leave; /* an item fired an edge or changed the stack: draw no more */
	bool popupOpen;
	bool selectablesDrawn;
};

void s_label(menuitem *item)
{
	char buf[1024];
	const char *text = s_line(getItemLabel(item), "", buf, sizeof(buf));
	if (*text) {
		s_centredWrapped(text, false);
	}
}

void s_pressSelectable(menuitem *item, ItemPass &pass)
{
	qvguiPlaySound(SOUND_SELECT);
	pass.leave = true;
	if (item->flags & MENUITEMFLAG_SELECT_CLOSES_DIALOG) {
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
	}
	if (item->flags & MENUITEMFLAG_SELECT_OPENS_DIALOG) {
		if (item->dialogdef) {
			menuPushDialog(item->dialogdef);
		}
		return;
	}
	handlerdata data;
	s_call(item, MENUOP_SET, &data);
}

/* Every selectable of the dialog as one centred row of buttons (wrapped into more rows when it would not fit). */
void s_selectables(menuitem *items, ItemPass &pass, f32 s)
{
	pass.selectablesDrawn = true;
	const ImVec2 size(120.0f * s, 28.0f * s);
	const f32 gap = 8.0f * s;
	const f32 avail = ImGui::GetWindowWidth() - 2.0f * ImGui::GetStyle().WindowPadding.x;
	s32 total = 0;
	for (menuitem *it = items; it->type != MENUITEMTYPE_END; it++) {
		total += it->type == MENUITEMTYPE_SELECTABLE ? 1 : 0;
	}
	s32 perRow = (s32)((avail + gap) / (size.x + gap));
	perRow = perRow < 1 ? 1 : perRow;
	s32 drawn = 0;
	menuitem *pressed = nullptr;
	for (menuitem *it = items; it->type != MENUITEMTYPE_END; it++) {
		if (it->type != MENUITEMTYPE_SELECTABLE) {
			continue;
		}
		const s32 inRow = drawn % perRow;
		if (inRow == 0) {
			const s32 n = total - drawn < perRow ? total - drawn : perRow;
			const f32 rowW = n * size.x + (n - 1) * gap;
			ImGui::SetCursorPosX((ImGui::GetWindowWidth() - rowW) / 2.0f);
		} else {
			ImGui::SameLine(0.0f, gap);
		}
		ImGui::PushID((s32)(it - items));
		if (s_hasHandler(it)) {
			handlerdata data;
			if (s_call(it, MENUOP_CHECKHIDDEN, &data)) {
				ImGui::Dummy(size);
				ImGui::PopID();
				drawn++;
				continue;
			}
		}
		char buf[256], label[300];
		snprintf(label, sizeof(label), "%s##sel", s_line(getItemLabel(it), "OK", buf, sizeof(buf)));
		if (ImGui::Button(label, size) && !pressed) {
			pressed = it;
		}
		if (drawn == 0) {
			ImGui::SetItemDefaultFocus();
		}
		s_observe(it, -1);
		ImGui::PopID();
		drawn++;
	}
	if (pressed && pass.current) {
		s_pressSelectable(pressed, pass);
	}
}

bool s_disabled(menuitem *item)
{
	handlerdata data;
	return s_hasHandler(item) && s_call(item, MENUOP_CHECKDISABLED, &data) != 0;
}

/* 0..255, or the range the item's table gives in its third parameter (as the console engine reads it). */
s32 s_sliderMax(const menuitem *item)
{
	const intptr_t range = item->param3.num();
	return range > 0 ? (range > 0x7fff ? 0x7fff : (s32)range) : 255;
}

void s_slider(menuitem *item, ItemPass &pass)
{
	char buf[256];
	const char *label = s_line(getItemLabel(item), "(slider)", buf, sizeof(buf));
	handlerdata data;
	s_call(item, MENUOP_GETSLIDER, &data);
	const s32 max = s_sliderMax(item);
	s32 value = data.list.values32;
	value = value < 0 ? 0 : value > max ? max : value;
	char valueText[32] = "";
	if (s_hasHandler(item)) {
		memset(&data, 0, sizeof(data));
		data.slider.value = (u32)value;
		data.slider.label = valueText;
		item->handler(MENUOP_GETSLIDERLABEL, item, &data);
		valueText[sizeof(valueText) - 1] = '\0';
	}
	const bool disabled = s_disabled(item);
	ImGui::BeginDisabled(disabled);
	ImGui::TextUnformatted(label);
	if (valueText[0]) {
		const f32 w = ImGui::CalcTextSize(valueText).x;
		ImGui::SameLine(ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x - w);
		ImGui::TextUnformatted(valueText);
	}
	ImGui::SetNextItemWidth(-FLT_MIN);
	s32 v = value;
	const bool changed = ImGui::SliderInt("##slider_val", &v, 0, max, "", ImGuiSliderFlags_NoInput | ImGuiSliderFlags_AlwaysClamp);
	s_observe(item, -1);
	ImGui::EndDisabled();
	if (changed && pass.current && !disabled) {
		v = v < 0 ? 0 : v > max ? max : v;
		if (v != value) {
			memset(&data, 0, sizeof(data));
			data.slider.value = (u32)v;
			if (s_hasHandler(item)) {
				item->handler(MENUOP_SET, item, &data);
			}
			qvguiPlaySound(SOUND_STEP);
		}
	}
}

void s_checkbox(menuitem *item, ItemPass &pass)
{
	char buf[256];
	const char *label = s_line(getItemLabel(item), "(unnamed)", buf, sizeof(buf));
	handlerdata data;
	const MenuItemHandlerResult r = s_call(item, MENUOP_GET, &data);
	bool checked = r != 0 || data.dropdown.value != 0;
	const bool disabled = s_disabled(item);
	ImGui::BeginDisabled(disabled);
	char id[300];
	snprintf(id, sizeof(id), "%s##cb", label);
	const bool clicked = ImGui::Checkbox(id, &checked);
	s_observe(item, -1);
	ImGui::EndDisabled();
	if (clicked && pass.current && !disabled) {
		qvguiPlaySound(checked ? SOUND_TOGGLEON : SOUND_TOGGLEOFF);
		memset(&data, 0, sizeof(data));
		data.checkbox.value = checked ? 1 : 0;
		if (s_hasHandler(item)) {
			item->handler(MENUOP_SET, item, &data);
		}
	}
}

/* An option's text: what the handler returned, else the text it left in the second word, else "Option n". */
const char *s_optionText(menuitem *item, s32 index, char *buf, size_t size)
{
	handlerdata data;
	memset(&data, 0, sizeof(data));
	data.dropdown.value = (uintptr_t)index;
	const char *t = s_hasHandler(item) ? (const char *)item->handler(MENUOP_GETOPTIONTEXT, item, &data) : nullptr;
	if (!t || !*t) {
		t = (const char *)data.dropdown.aux;
	}
	if (t && *t) {
		return s_line(t, "", buf, size);
	}
	snprintf(buf, size, "Option %d", index);
	return buf;
}

void s_dropdown(menuitem *item, ItemPass &pass)
{
	char buf[256];
	const char *rowLabel = s_line(getItemLabel(item), "(option)", buf, sizeof(buf));
	ImGui::TextUnformatted(rowLabel);
	handlerdata data;
	s32 count = 1;
	s32 selected = 0;
	if (s_hasHandler(item)) {
		s_call(item, MENUOP_GETOPTIONCOUNT, &data);
		count = data.list.values32;
		count = count < 1 ? 1 : count > DROPDOWN_MAX_OPTIONS ? DROPDOWN_MAX_OPTIONS : count;
		s_call(item, MENUOP_GETSELECTEDINDEX, &data);
		selected = data.list.values32;
		// A negative index is "none chosen" (every option is a choice); past the end is the last option.
		selected = selected < 0 ? -1 : selected >= count ? count - 1 : selected;
	}
	char preview[256] = "";
	if (selected >= 0) {
		s_optionText(item, selected, preview, sizeof(preview));
	}
	const bool disabled = s_disabled(item);
	ImGui::BeginDisabled(disabled);
	ImGui::SetNextItemWidth(-FLT_MIN);
	const ImVec2 comboMin = ImGui::GetCursorScreenPos();
	const ImVec2 comboMax(comboMin.x + ImGui::CalcItemWidth(), comboMin.y + ImGui::GetFrameHeight());
	const ImGuiID comboId = ImGui::GetID("##dropdown");
	const bool open = ImGui::BeginCombo("##dropdown", preview);
	// The combo is known by its row's label to whoever finds items by label.
	if (ImGuiContext *g = ImGui::GetCurrentContext(); g && g->TestEngineHookItems) {
		ImGuiTestEngineHook_ItemInfo(g, comboId, rowLabel, 0);
	}
	if (s_Observer) {
		s_Observer(item, -1, comboMin.x, comboMin.y, comboMax.x, comboMax.y);
	}
	s32 chosen = -1;
	if (open) {
		pass.popupOpen = true;
		for (s32 i = 0; i < count; i++) {
			char text[256];
			s_optionText(item, i, text, sizeof(text));
			ImGui::PushID(i);
			char id[300];
			snprintf(id, sizeof(id), "%s##opt", text);
			if (ImGui::Selectable(id, i == selected)) {
				chosen = i;
			}
			if (i == selected) {
				ImGui::SetItemDefaultFocus();
			}
			s_observe(item, i);
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::EndDisabled();
	if (chosen >= 0 && chosen != selected && pass.current && !disabled) {
		memset(&data, 0, sizeof(data));
		data.dropdown.value = (uintptr_t)chosen;
		if (s_hasHandler(item)) {
			item->handler(MENUOP_SET, item, &data);
		}
		qvguiPlaySound(SOUND_STEP);
	}
}

void s_textEntry(menuitem *item, ItemPass &pass, const menudialogdef *def)
{
	if (s_KbdDialogDef != def || !s_KbdInitialised) {
		memset(s_KbdBuffer, 0, sizeof(s_KbdBuffer));
		handlerdata data;
		memset(&data, 0, sizeof(data));
		data.keyboard.string = s_KbdBuffer;
		if (s_hasHandler(item)) {
			item->handler(MENUOP_GETTEXT, item, &data);
		}
		s_KbdBuffer[KBD_FIELD_CHARS] = '\0';
		s_KbdDialogDef = def;
		s_KbdInitialised = true;
	}
	const f32 w = ImGui::GetWindowWidth() - 2.0f * ImGui::GetStyle().WindowPadding.x;
	ImGui::SetNextItemWidth(w > 1.0f ? w : 1.0f);
	if (pass.appearing) {
		ImGui::SetKeyboardFocusHere();
	}
	const bool entered = ImGui::InputText("##kbd_input", s_KbdBuffer, KBD_FIELD_CHARS + 1,
		ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
	s_observe(item, -1);
	if (entered && pass.current) {
		qvguiPlaySound(SOUND_SELECT);
		handlerdata data;
		memset(&data, 0, sizeof(data));
		data.keyboard.string = s_KbdBuffer;
		if (s_hasHandler(item)) {
			item->handler(MENUOP_SET, item, &data);
		}
		s_KbdInitialised = false;
	}
}

void s_items(menudialogdef *def, ItemPass &pass, f32 s)
{
	bool hasSelectable = false;
	for (menuitem *it = def->items; it->type != MENUITEMTYPE_END; it++) {
		hasSelectable |= it->type == MENUITEMTYPE_SELECTABLE;
	}
	for (menuitem *it = def->items; !pass.leave; it++) {
		if (it->type == MENUITEMTYPE_END) {
			if (!hasSelectable) {
				ImGui::Spacing();
				const ImVec2 size(100.0f * s, 28.0f * s);
				ImGui::SetCursorPosX((ImGui::GetWindowWidth() - size.x) / 2.0f);
				const bool pressed = ImGui::Button("OK##typed_ok", size);
				ImGui::SetItemDefaultFocus();
				s_observe(it, -1);
				if (pressed && pass.current) {
					qvguiPlaySound(SOUND_SELECT);
					pass.leave = true;
					menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
				}
			}
			break;
		}
		if (it->type != MENUITEMTYPE_SELECTABLE && s_hasHandler(it) && it->type != MENUITEMTYPE_LABEL
			&& it->type != MENUITEMTYPE_SEPARATOR) {
			handlerdata data;
			if (s_call(it, MENUOP_CHECKHIDDEN, &data)) {
				continue;
			}
		}
		ImGui::PushID((s32)(it - def->items));
		switch (it->type) {
		case MENUITEMTYPE_LABEL: s_label(it); break;
		case MENUITEMTYPE_SELECTABLE:
			if (!pass.selectablesDrawn) {
				ImGui::PopID();
				s_selectables(def->items, pass, s);
				ImGui::PushID((s32)(it - def->items));
			}
			break;
		case MENUITEMTYPE_SLIDER: s_slider(it, pass); break;
		case MENUITEMTYPE_CHECKBOX: s_checkbox(it, pass); break;
		case MENUITEMTYPE_SEPARATOR:
			ImGui::Spacing();
			ImGui::Separator();
			ImGui::Spacing();
			break;
		case MENUITEMTYPE_DROPDOWN: s_dropdown(it, pass); break;
		case MENUITEMTYPE_KEYBOARD: s_textEntry(it, pass, def); break;
		case MENUITEMTYPE_MARQUEE: {
			char buf[1024];
			const char *text = s_line(getItemLabel(it), "", buf, sizeof(buf));
			if (*text) {
				s_centredWrapped(text, true);
			}
			break;
		}
		default: ImGui::TextDisabled("[%s]", getItemLabel(it)); break;
		}
		ImGui::PopID();
	}
}

} // namespace

// [SECTION] typed dialog

static s32 renderTypedDialog(struct menudialog *dialog, struct menu *menu, const Look &look)
{
	if (!dialog || !dialog->definition) {
		return 0;
	}
	menudialogdef *def = dialog->definition;
	s_takeMenuInput(dialog);
	const f32 s = qvguiScaleFactor();
	qvguiPopupDarkenBehind(0.55f);
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(look.palette);

	const f32 w = 570.0f * s, h = 330.0f * s;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	// The window is known by its title (the first line) to whoever finds its
	// items by window, and keeps one id per dialog whatever the title says.
	// The definition is part of the id: a window keeps the name it was made
	// with, so a slot given another dialog (a root replaced) is a new window.
	const char *title = getDialogTitle(def, look.fallbackTitle);
	char name[160];
	snprintf(name, sizeof(name), "%.*s###typed_dialog_%p_%p", (int)strcspn(title, "\n#"), title, (void *)dialog,
		(void *)def);
	if (ImGui::Begin(name, nullptr, DIALOG_WINDOW_FLAGS)) {
		ItemPass pass = {};
		pass.dialog = dialog;
		pass.current = s_isCurrent(dialog, menu);
		pass.appearing = ImGui::IsWindowAppearing();
		if (pass.appearing) {
			ImGui::SetWindowFocus();
			if (look.openSound >= 0) {
				qvguiPlaySound(look.openSound);
			}
		}
		f32 strip = 0.0f;
		s_titleBar(getDialogTitle(def, look.fallbackTitle), look, s, &strip);
		qvguiSetCursorBelowTitle(strip);
		ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f * s);
		if (def->items) {
			s_items(def, pass, s);
		}
		const bool closeClicked = qvguiConsumeTitleClose() != 0;
		if (!pass.leave && pass.current && (closeClicked || (!pass.popupOpen && qvguiMenuCancelPressed()))) {
			qvguiPlaySound(SOUND_CANCEL);
			s_KbdInitialised = false;
			menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
		}
	}
	ImGui::End();
	qvguiStylePaletteRestore(savedPalette);
	return 1;
}

extern "C" s32 qvguiTypedDialogRenderDefault(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	return renderTypedDialog(dialog, menu, k_LookDefault);
}

extern "C" s32 qvguiTypedDialogRenderDanger(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	return renderTypedDialog(dialog, menu, k_LookDanger);
}

extern "C" s32 qvguiTypedDialogRenderSuccess(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	return renderTypedDialog(dialog, menu, k_LookSuccess);
}

extern "C" s32 qvguiTypedDialogRenderSuppressed(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)dialog;
	(void)menu;
	(void)winW;
	(void)winH;
	return 1;
}

// [SECTION] end-match modal

static void s_endGameForget(void)
{
	s_EndGameOpenedForDialog = nullptr;
	s_EndGameOpenFrame = -1;
	s_EndGameDrawnFrame = -1;
}

static s32 renderMpEndGameDialog(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	if (!dialog || !dialog->definition) {
		return 0;
	}
	static const char *const kPopup = "##mp_endgame_modal";
	const s32 frame = ImGui::GetFrameCount();
	s_takeMenuInput(dialog);
	qvguiPopupDarkenBehind(0.6f);
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(2);
	const bool reopened = dialog == s_EndGameOpenedForDialog && s_EndGameDrawnFrame < frame - 1;
	s_EndGameDrawnFrame = frame;
	if (dialog != s_EndGameOpenedForDialog || reopened) {
		ImGui::OpenPopup(kPopup);
		s_EndGameOpenedForDialog = dialog;
		s_EndGameOpenFrame = frame;
		qvguiPlaySound(SOUND_ERROR);
	} else if (!ImGui::IsPopupOpen(kPopup)) {
		// Closed from outside: the dialog is left as a cancel.
		s_endGameForget();
		qvguiPlaySound(SOUND_CANCEL);
		qvguiStylePaletteRestore(savedPalette);
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
		return 1;
	}
	const f32 s = qvguiScaleFactor();
	const f32 w = 540.0f * s, h = 260.0f * s;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	const bool current = s_isCurrent(dialog, menu);
	s32 result = 0; /* 1 confirm, 2 cancel */
	if (ImGui::BeginPopupModal(kPopup, nullptr, DIALOG_WINDOW_FLAGS)) {
		const s32 framesOpen = frame - s_EndGameOpenFrame;
		const ImVec2 ws = ImGui::GetWindowSize();
		const char *title = "End Match?";
		f32 strip = 0.0f;
		s_titleBar(title, k_LookDanger, s, &strip);
		qvguiSetCursorBelowTitle(strip);
		ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f * s);
		s_centredWrapped("Are you sure you want to end the match?", false);
		ImGui::Spacing();
		ImGui::Spacing();

		bool cancelClicked = false;
		bool endClicked = false;
		qvguiDrawWarningButtons("Cancel##mpendgame", "End Match##mpendgame", s, framesOpen < 5, &cancelClicked,
			&endClicked);
		if (cancelClicked && framesOpen > 2) {
			result = 2;
		}
		if (endClicked && framesOpen > 2) {
			result = 1;
		}
		const f32 pad = ImGui::GetStyle().WindowPadding.x;
		const f32 hintY = ImMax(ws.y - 22.0f * s, ImGui::GetCursorPosY() + 4.0f * s);
		ImGui::SetCursorPos(ImVec2(pad, hintY));
		ImGui::TextDisabled("[Enter/Space/(A)] Confirm");
		const char *hint = "[Esc/(B)] Cancel";
		ImGui::SameLine(ws.x - pad - ImGui::CalcTextSize(hint).x);
		ImGui::TextDisabled("%s", hint);
		if (framesOpen > 2 && result == 0) {
			if (qvguiMenuAcceptPressed()) {
				result = 1;
			} else if (qvguiMenuCancelPressed()) {
				result = 2;
			}
		}
		if (!current) {
			result = 0;
		}
		if (result) {
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
	}
	qvguiStylePaletteRestore(savedPalette);
	if (result == 1) {
		qvguiPlaySound(SOUND_SELECT);
		menudialogdef *def = dialog->definition;
		for (menuitem *it = def->items; it && it->type != MENUITEMTYPE_END; it++) {
			if (it->type == MENUITEMTYPE_SELECTABLE && s_hasHandler(it)) {
				handlerdata data;
				s_call(it, MENUOP_SET, &data);
				break;
			}
		}
		s_endGameForget();
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
	} else if (result == 2) {
		qvguiPlaySound(SOUND_CANCEL);
		s_endGameForget();
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
	}
	return 1;
}

// [SECTION] file-manager placeholder

static s32 renderFilemgrPcPlaceholder(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	if (!dialog || !dialog->definition) {
		return 0;
	}
	s_takeMenuInput(dialog);
	const f32 s = qvguiScaleFactor();
	qvguiPopupDarkenBehind(0.55f);
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(1);
	const f32 w = 600.0f * s, h = 240.0f * s;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	char name[64];
	snprintf(name, sizeof(name), "##filemgr_pc_%p", (void *)dialog);
	if (ImGui::Begin(name, nullptr, DIALOG_WINDOW_FLAGS)) {
		const bool current = s_isCurrent(dialog, menu);
		if (ImGui::IsWindowAppearing()) {
			ImGui::SetWindowFocus();
			qvguiPlaySound(SOUND_OPEN);
		}
		f32 strip = 0.0f;
		s_titleBar(getDialogTitle(dialog->definition, "File Manager"), k_LookDefault, s, &strip);
		qvguiSetCursorBelowTitle(strip);
		ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 6.0f * s);
		const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
		if (ImGui::BeginChild("##fm_body", ImVec2(0.0f, bodyH), 0, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NavFlattened)) {
			static const char *const kText =
				"This is a Tovan controller pak dialog.\n\nOn PC, agents are created, selected and deleted from the Main\n"
				"Menu via Agent Select.  Saved profiles live in\n  saves/agent_<name>.json\nand are managed directly by "
				"Agent Select.";
			const f32 bw = ImGui::GetContentRegionAvail().x;
			const ImVec2 ts = ImGui::CalcTextSize(kText, nullptr, false, bw);
			const f32 top = (ImGui::GetContentRegionAvail().y - ts.y) / 2.0f;
			if (top > 0.0f) {
				ImGui::SetCursorPosY(ImGui::GetCursorPosY() + top);
			}
			ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + bw);
			ImGui::TextUnformatted(kText);
			ImGui::PopTextWrapPos();
		}
		ImGui::EndChild();
		s32 result = 0;
		if (qvguiBeginActionBar("##fm_action_bar")) {
			if (qvguiActionBarButton("OK", 1, ImGui::GetContentRegionAvail().x)) {
				result = 1;
			}
		}
		qvguiEndActionBar();
		const bool closeClicked = qvguiConsumeTitleClose() != 0;
		if (result == 0 && (closeClicked || qvguiMenuCancelPressed())) {
			result = 2;
		}
		if (current && result == 1) {
			menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
		} else if (current && result == 2) {
			qvguiPlaySound(SOUND_CANCEL);
			menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
		}
	}
	ImGui::End();
	qvguiStylePaletteRestore(savedPalette);
	return 1;
}

// [SECTION] registration

extern "C" void qvguiMenuWarningRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegisterType(MENUDIALOGTYPE_DEFAULT, qvguiTypedDialogRenderDefault, "Default Dialog");
	qvguiHotswapRegisterType(MENUDIALOGTYPE_DANGER, qvguiTypedDialogRenderDanger, "Danger Dialog");
	qvguiHotswapRegisterType(MENUDIALOGTYPE_SUCCESS, qvguiTypedDialogRenderSuccess, "Success Dialog");
	qvguiHotswapRegisterType(0, qvguiTypedDialogRenderDefault, "Default Dialog (type 0)");

	static const struct {
		menudialogdef *def;
		QvguiMenuRenderFn fn;
		const char *name;
	} explicitDialogs[] = {
		{ &g_MpEndscreenConfirmNameMenuDialog, qvguiTypedDialogRenderSuppressed, "Confirm Name (suppressed)" },
		{ &g_PakNotOriginalMenuDialog, qvguiTypedDialogRenderSuppressed, "Pak Not Original (suppressed)" },
		{ &g_FilemgrSaveErrorMenuDialog, qvguiTypedDialogRenderSuppressed, "Filemgr Save Error (suppressed)" },
		{ &g_FilemgrFileLostMenuDialog, qvguiTypedDialogRenderSuppressed, "Filemgr File Lost (suppressed)" },
		{ &g_ExitGameMenuDialog, qvguiTypedDialogRenderDanger, "Exit Game (Batch 1)" },
		{ &g_QvModeSettingsMenuDialog, qvguiTypedDialogRenderDefault, "QV Mode Settings (Batch 1)" },
		{ &g_MpEndGameMenuDialog, renderMpEndGameDialog, "MP End Game (modal confirm)" },
		{ &g_FilemgrDeleteMenuDialog, renderFilemgrPcPlaceholder, "Filemgr Delete (PC placeholder, Batch 1)" },
		{ &g_FilemgrCopyMenuDialog, renderFilemgrPcPlaceholder, "Filemgr Copy (PC placeholder, Batch 1)" },
		{ &g_FilemgrOperationsMenuDialog, renderFilemgrPcPlaceholder, "Filemgr Operations (PC placeholder, Batch 1)" },
		{ &g_FilemgrSelectLocationMenuDialog, renderFilemgrPcPlaceholder,
			"Filemgr Select Location (PC placeholder, Batch 1)" },
		{ &g_CheatsMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Root (Batch 4)" },
		{ &g_CheatsFunMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Fun (Batch 4)" },
		{ &g_CheatsGameplayMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Gameplay (Batch 4)" },
		{ &g_CheatsSoloWeaponsMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Solo Weapons (Batch 4)" },
		{ &g_CheatsWeaponsMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Weapons (Batch 4)" },
		{ &g_CheatsBuddiesMenuDialog, qvguiTypedDialogRenderDefault, "Cheats Buddies (Batch 4)" },
		{ &g_CheatsWarningMenuDialog, qvguiTypedDialogRenderDanger, "Cheats Warning (Batch 4)" },
		{ &g_MpPauseControlMenuDialog, qvguiTypedDialogRenderDefault, "MP Pause Control (Batch 8)" },
		{ &g_MpPlayerOptionsMenuDialog, qvguiTypedDialogRenderDefault, "MP Player Options (Batch 8)" },
		{ &g_MpPauseInventoryMenuDialog, qvguiTypedDialogRenderDefault,
			"MP Pause Inventory (Batch 8 partial - LIST deferred)" },
		{ &g_MpPausePlayerStatsMenuDialog, qvguiTypedDialogRenderDefault,
			"MP Pause Player Stats (Batch 8 partial - PLAYERSTATS deferred)" },
		{ &g_MpPausePlayerRankingMenuDialog, qvguiTypedDialogRenderDefault,
			"MP Pause Player Ranking (Batch 8 partial - RANKING deferred)" },
		{ &g_MpPauseTeamRankingsMenuDialog, qvguiTypedDialogRenderDefault,
			"MP Pause Team Rankings (Batch 8 partial - RANKING deferred)" },
		{ &g_MpCharacterMenuDialog, qvguiTypedDialogRenderDefault, "MP Character (Batch 11 partial - LIST deferred)" },
		{ &g_MpPlayerStatsMenuDialog, qvguiTypedDialogRenderDefault,
			"MP Player Stats (Batch 11 partial - PLAYERSTATS deferred)" },
		{ &g_MpLoadSettingsMenuDialog, qvguiTypedDialogRenderDefault, "MP Load Settings (Batch 11 partial - LIST deferred)" },
		{ &g_MpLoadPresetMenuDialog, qvguiTypedDialogRenderDefault, "MP Load Preset (Batch 11 partial - LIST deferred)" },
		{ &g_MpLoadPlayerMenuDialog, qvguiTypedDialogRenderDefault, "MP Load Player (Batch 11 partial - LIST deferred)" },
	};
	for (const auto &e : explicitDialogs) {
		qvguiHotswapRegister(e.def, e.fn, e.name);
	}
	sysLogPrintf(LOG_NOTE,
		"qvgui_menu_warning: Registered DEFAULT + DANGER + SUCCESS fallbacks + S193 Batch 1 + S195 Batches 4/8/11 "
		"explicit dialogs");
}

extern "C" void qvguiMenuWarningResetRegistrationForTests(void)
{
	s_Registered = false;
	s_KbdDialogDef = nullptr;
	s_KbdInitialised = false;
	s_endGameForget();
}
