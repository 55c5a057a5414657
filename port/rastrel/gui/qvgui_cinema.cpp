/*
 * The cinema list: the cutscene viewer's grouped list drawn by the GUI
 * over the console cinema dialog. The console list handler of that dialog
 * stays the one that knows the cutscenes, which missions unlocked them and
 * how playback starts; this screen only asks it, through the console
 * handler protocol, for the option count, the groups and the texts, and
 * hands it the chosen option. Option 0 plays every unlocked cutscene;
 * option n plays cutscene n - 1. The selection has one position more than
 * there are options: the "Back" button.
 *
 * Index:
 *   [SECTION] state and handler
 *   [SECTION] render
 */
#include <stdio.h>

#include "game/menu.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"

extern "C" {
extern struct menudialogdef g_CinemaMenuDialog;
}

#define SOUND_OPEN 1
#define SOUND_FOCUS 2
#define SOUND_ACCEPT 3
#define SOUND_BACK 13

/* Groups asked for at most; the handler has 11. */
#define CINEMA_GROUP_MAX 64

// [SECTION] state and handler

static s32 s_CinemaSelectIdx = 0;
/* The GUI frame the list last drew on; a gap means it was closed. */
static s32 s_CinemaLastFrame = -2;

/* The list handler of the cinema dialog's items (null when the dialog has none). */
static MenuItemHandler cn_handler(void)
{
	for (struct menuitem *it = g_CinemaMenuDialog.items; it && it->type != MENUITEMTYPE_END; it++) {
		if (it->type == MENUITEMTYPE_LIST && it->handler) {
			return it->handler;
		}
	}
	return nullptr;
}

/* The handler's answer: the reported value for 1 and 2, the group start for 5, the returned text for 3 and 4. */
static MenuItemHandlerResult cn_handlerQuery(s32 operation, s32 argument)
{
	const MenuItemHandler handler = cn_handler();
	if (!handler) {
		return 0;
	}
	struct menuitem item;
	union handlerdata data = {};
	data.list.value = (uintptr_t)(u32)argument;
	const MenuItemHandlerResult r = handler(operation, &item, &data);
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
	case MENUOP_GETOPTGROUPCOUNT: return (MenuItemHandlerResult)data.list.values32;
	case MENUOP_GETGROUPSTARTINDEX: return (MenuItemHandlerResult)data.list.groupstartindex;
	default: return r;
	}
}

static const char *cn_text(s32 operation, s32 argument)
{
	const char *t = (const char *)cn_handlerQuery(operation, argument);
	return t ? t : "";
}

// [SECTION] render

extern "C" s32 renderCinemaList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	struct menudialogdef *def = dialog ? dialog->definition : &g_CinemaMenuDialog;
	const f32 scale = qvguiScaleFactor();
	qvguiPopupDarkenBehind(0.55f);
	const f32 w = 0.55f * qvguiMenuWidth();
	const f32 h = 0.64f * ImGui::GetIO().DisplaySize.y;
	f32 x = 0, y = 0;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	if (!ImGui::Begin("##cinema_list", nullptr, QVGUI_MENU_WINDOW_FLAGS)) {
		ImGui::End();
		menupoolReleaseDialog(def);
		return 1;
	}
	menupoolAcquireDialog(def, &g_CtxImGuiMenu);

	const s32 frame = ImGui::GetFrameCount();
	const bool first = s_CinemaLastFrame != frame - 1;
	s_CinemaLastFrame = frame;
	if (first) {
		ImGui::SetWindowFocus();
		s_CinemaSelectIdx = 0;
		qvguiPlaySound(SOUND_OPEN);
	}

	qvguiDrawQvDialog(x, y, w, h, "Cinema", 1);
	f32 left, right, top, bottom;
	qvguiMenuMargins(scale, 39.0f * scale, &left, &right, &top, &bottom);
	ImGui::SetCursorPos(ImVec2(left, top));

	bool back = false;
	if (!first && (qvguiConsumeTitleClose() || qvguiMenuCancelPressed())) {
		qvguiPlaySound(SOUND_BACK);
		back = true;
	}

	s32 count = (s32)cn_handlerQuery(MENUOP_GETOPTIONCOUNT, 0);
	if (count < 1) {
		count = 1;
	}
	s32 groups = (s32)cn_handlerQuery(MENUOP_GETOPTGROUPCOUNT, 0);
	groups = groups < 0 ? 0 : groups > CINEMA_GROUP_MAX ? CINEMA_GROUP_MAX : groups;
	s32 starts[CINEMA_GROUP_MAX];
	for (s32 g = 0; g < groups; g++) {
		starts[g] = (s32)cn_handlerQuery(MENUOP_GETGROUPSTARTINDEX, g);
	}
	s_CinemaSelectIdx = s_CinemaSelectIdx < 0 ? 0 : s_CinemaSelectIdx > count ? count : s_CinemaSelectIdx;
	bool keyMoved = false;
	if (qvguiMenuDownRepeat()) {
		s_CinemaSelectIdx = (s_CinemaSelectIdx + 1) % (count + 1);
		keyMoved = true;
		qvguiPlaySound(SOUND_FOCUS);
	} else if (qvguiMenuUpRepeat()) {
		s_CinemaSelectIdx = (s_CinemaSelectIdx + count) % (count + 1);
		keyMoved = true;
		qvguiPlaySound(SOUND_FOCUS);
	}
	const bool accept = !first && !back && qvguiMenuAcceptPressed();

	const f32 bodyW = ImMax(w - left - right, 80.0f * scale);
	const f32 bodyH = qvguiBodyHeightForActionBar(h - top - bottom);
	// The mouse takes the selection only when it moves, so a pointer resting over the list leaves the keys theirs.
	const ImVec2 md = ImGui::GetIO().MouseDelta;
	const bool mouseMoved = md.x != 0.0f || md.y != 0.0f;
	if (ImGui::BeginChild("##cinema_body", ImVec2(bodyW, bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
		s32 titles = 0;
		for (s32 n = 0; n < count; n++) {
			for (s32 g = 0; n >= 1 && g < groups; g++) {
				if (starts[g] + 1 != n) {
					continue;
				}
				if (titles++ > 0) {
					ImGui::Spacing();
				}
				ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
				ImGui::TextUnformatted(cn_text(MENUOP_GETOPTGROUPTEXT, g));
				ImGui::PopStyleColor();
				ImGui::Separator();
			}
			char label[160];
			snprintf(label, sizeof(label), "%s##cinema_%d", cn_text(MENUOP_GETOPTIONTEXT, n), n);
			// The GUI's own keyboard focus follows the selection, so its activation hits the same entry.
			if ((keyMoved || first) && n == s_CinemaSelectIdx) {
				ImGui::SetKeyboardFocusHere();
			}
			const bool clicked = ImGui::Selectable(label, n == s_CinemaSelectIdx, ImGuiSelectableFlags_None,
				ImVec2(0.0f, 36.0f * scale));
			if (mouseMoved && ImGui::IsItemHovered()) {
				s_CinemaSelectIdx = n;
			}
			if (keyMoved && n == s_CinemaSelectIdx) {
				ImGui::SetScrollHereY();
			}
			if (clicked || (accept && n == s_CinemaSelectIdx)) {
				qvguiPlaySound(SOUND_ACCEPT);
				cn_handlerQuery(MENUOP_SET, n);
				ImGui::EndChild();
				ImGui::End();
				return 1;
			}
		}
	}
	ImGui::EndChild();

	if (qvguiBeginActionBar("##cinema_ab")) {
		if (keyMoved && s_CinemaSelectIdx == count) {
			ImGui::SetKeyboardFocusHere();
		}
		if (qvguiActionBarButton("Back", !first && s_CinemaSelectIdx == count ? 1 : 0, 160.0f * scale)) {
			back = true;
		}
	}
	qvguiEndActionBar();
	if (back) {
		menuGraphFirePop(MENU_TYPE_CINEMA, "back");
	}
	qvguiNavTickWrap();
	ImGui::End();
	return 1;
}
