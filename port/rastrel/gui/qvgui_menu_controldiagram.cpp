/*
 * Two small dialogs about the player's controls: the control-style chooser
 * (nine rows, each with a description of what the style does) and the
 * multiplayer control options of the in-match pause (display and assist
 * switches, the aim mode and an entry to the chooser). Both read and write
 * the player options through the GUI bridge's control accessors only.
 *
 * Styles are stored as numbers: rows 0 to 7 are styles 0 to 7 and the PC
 * row stands for style 8. A stored value above 7 other than 8 is not a
 * style: the chooser opens on row 0 and the options dialog shows "--".
 * The chooser always edits the solo player's slot (4), whichever dialog
 * opened it; the options dialog shows player slot 0.
 *
 * In the chooser the keys move only the highlight; a click (or a hover
 * then a click) chooses. Its Back button counts as focused, so the menu
 * Accept press closes the chooser.
 *
 * Index:
 *   [SECTION] tables and state
 *   [SECTION] window frame
 *   [SECTION] style chooser
 *   [SECTION] multiplayer control options
 *   [SECTION] registration
 */
#include "qvgui_menu_controldiagram.h"

#include <stdio.h>

#include "game/menu.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" {
extern struct menudialogdef g_SoloMissionControlStyleMenuDialog;
extern struct menudialogdef g_MpControlMenuDialog;
}

#define SOUND_ACCEPT 3
#define SOUND_VALUE 10
#define SOUND_CANCEL 13

#define CD_TITLE_BAND 39.0f
#define CD_SOLO_SLOT 4
#define CD_MP_SLOT 0
#define CD_ROW_H 24.0f
#define CD_LIST_W 260.0f

// [SECTION] tables and state

struct ControlMode {
	const char *name;
	const char *description;
	bool pcExtended;
};

static const ControlMode g_ControlModes[QVGUI_CONTROL_STYLE_COUNT] = {
	{ "1.1 Vudor",
		"Left stick  : Look\nC buttons   : Move / Strafe\nA button    : Jump / Accept\nB button    : Crouch / "
		"Cancel\nZ trigger   : Fire / Use\nR trigger   : Aim mode\nStart       : Pause menu\n",
		false },
	{ "1.2 Vazarirar",
		"Left stick  : Look Y + Strafe\nC buttons   : Look X + Move fwd/back\nA button    : Jump / Accept\nB button    : "
		"Crouch / Cancel\nZ trigger   : Fire / Use\nR trigger   : Aim mode\nStart       : Pause menu\n",
		false },
	{ "1.3 Deded",
		"Left stick  : Move\nC buttons   : Look\nA button    : Jump / Accept\nB button    : Crouch / Cancel\nZ trigger   : "
		"Fire / Use\nR trigger   : Aim mode\nStart       : Pause menu\n",
		false },
	{ "1.4 Ridivori",
		"Left stick  : Look\nC up / down : Move forward / back\nC left/right: Turn\nA button    : Jump / Accept\nB "
		"button    : Crouch / Cancel\nZ trigger   : Fire / Use\nR trigger   : Aim mode\n",
		false },
	{ "2.1 Double Vudor", "Two-controller variant of 1.1 (dead on PC).\nRetained for configuration compatibility.",
		false },
	{ "2.2 Double Vazarirar",
		"Two-controller variant of 1.2 (dead on PC).\nRetained for configuration compatibility.", false },
	{ "2.3 Double Deded", "Two-controller variant of 1.3 (dead on PC).\nRetained for configuration compatibility.",
		false },
	{ "2.4 Double Ridivori", "Two-controller variant of 1.4 (dead on PC).\nRetained for configuration compatibility.",
		false },
	{ "Ext (PC)",
		"Mouse + keyboard routing.  Bindings managed through\nSettings -> Controls / Rebind UI.\n\nLeft stick = WASD by "
		"default.  Look = mouse.\nJump = Space.  Use = F.  Fire = LMB.\n\nThis is the recommended mode for PC players.",
		true },
};

struct MpCtrlRow {
	const char *label;
	u32 bit;
};

static const MpCtrlRow g_MpCtrlRows[10] = {
	{ "Reverse Pitch", 0x1 },
	{ "Look Ahead", 0x2 },
	{ "Head Roll", 0x80 },
	{ "Auto-Aim", 0x8 },
	{ "Sight on Screen", 0x4 },
	{ "Show Target", 0x200 },
	{ "Zoom Range", 0x400 },
	{ "Ammo on Screen", 0x20 },
	{ "Gun Function", 0x40 },
	{ "Paintball", 0x800 },
};

static s32 s_SmcCursor = -1;
static bool s_Registered = false;

namespace {

/* The row a stored style opens on: 8 is the PC row, anything else above 7 is row 0. */
s32 s_rowOfStyle(s32 style)
{
	return style == QVGUI_CONTROL_STYLE_PC ? 8 : style < 0 || style > 7 ? 0 : style;
}

s32 s_styleOfRow(s32 row)
{
	return g_ControlModes[row].pcExtended ? QVGUI_CONTROL_STYLE_PC : row;
}

// [SECTION] window frame

struct Layout {
	f32 scale, x, y, w, h;
};

/* The window of both dialogs at the menu position; false when it is not
 * drawn (the caller ends it in both cases). */
bool beginQvWindow(const char *id, const char *title, struct menudialog *dialog, Layout *L)
{
	L->scale = qvguiScaleFactor();
	L->w = qvguiMenuWidth();
	L->h = 0.8f * ImGui::GetIO().DisplaySize.y;
	qvguiMenuPos(&L->x, &L->y);
	ImGui::SetNextWindowPos(ImVec2(L->x, L->y));
	ImGui::SetNextWindowSize(ImVec2(L->w, L->h));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::Begin(id, nullptr, flags)) {
		return false;
	}
	if (dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
	}
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(L->x, L->y), ImVec2(L->x + L->w, L->y + L->h), qvguiPalImU32(4, 255));
	qvguiDrawQvDialog(L->x, L->y, L->w, L->h, title, 1);
	const f32 band = CD_TITLE_BAND * L->scale;
	qvguiDrawTextGlow(L->x + 8.0f * L->scale, L->y + 2.0f * L->scale, L->w - 16.0f * L->scale, band - 4.0f * L->scale);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(L->x + (L->w - ts.x) * 0.5f, L->y + (band - ts.y) * 0.5f), qvguiPalImU32(3, 255), title);
	qvguiSetCursorBelowTitle(band);
	return true;
}

bool backPressed(void)
{
	return qvguiMenuCancelPressed() != 0;
}

/* A full-width "Back" that counts as focused, so the menu Accept press triggers it too. */
bool s_backBar(const char *id)
{
	bool back = false;
	if (qvguiBeginActionBar(id)) {
		back = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
	}
	qvguiEndActionBar();
	return back;
}

void s_wrapped(const char *text)
{
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(text);
	ImGui::PopTextWrapPos();
}

} // namespace

extern "C" const char *qvguiControlStyleShortName(s32 style, char *buf, size_t size)
{
	if (!buf || size == 0) {
		return "";
	}
	if (style == QVGUI_CONTROL_STYLE_PC) {
		snprintf(buf, size, "%s", g_ControlModes[8].name);
	} else if (style < 0 || style > 7) {
		snprintf(buf, size, "--");
	} else {
		snprintf(buf, size, "%s.%d", style <= 3 ? "1" : "2", style % 4 + 1);
	}
	return buf;
}

// [SECTION] style chooser

extern "C" s32 renderSoloMissionControlStyle(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	Layout L;
	if (!beginQvWindow("##cd_smc", "Control", dialog, &L)) {
		ImGui::End();
		return 1;
	}
	if (backPressed()) {
		ImGui::End();
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_OPTIONS, "close");
		return 1;
	}
	const s32 current = s_rowOfStyle(qvguiCdGetControlMode(CD_SOLO_SLOT));
	if (s_SmcCursor < 0 || s_SmcCursor >= QVGUI_CONTROL_STYLE_COUNT) {
		s_SmcCursor = current;
	}
	if (qvguiMenuDownRepeat() && s_SmcCursor + 1 < QVGUI_CONTROL_STYLE_COUNT) {
		s_SmcCursor++;
		qvguiPlaySound(SOUND_VALUE);
	} else if (qvguiMenuUpRepeat() && s_SmcCursor > 0) {
		s_SmcCursor--;
		qvguiPlaySound(SOUND_VALUE);
	}

	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	if (ImGui::BeginChild("##smc_list", ImVec2(CD_LIST_W * L.scale, bodyH), ImGuiChildFlags_Border,
			ImGuiWindowFlags_None)) {
		for (s32 row = 0; row < QVGUI_CONTROL_STYLE_COUNT; row++) {
			ImGui::PushID(row);
			const bool selected = row == s_SmcCursor;
			if (ImGui::Selectable(g_ControlModes[row].name, selected, 0, ImVec2(0.0f, CD_ROW_H * L.scale))) {
				s_SmcCursor = row;
				qvguiCdSetControlMode(CD_SOLO_SLOT, s_styleOfRow(row));
				qvguiPlaySound(SOUND_ACCEPT);
			} else if (ImGui::IsItemHovered()) {
				s_SmcCursor = row;
			}
			if (selected) {
				ImGui::SetItemDefaultFocus();
			}
			ImGui::PopID();
		}
	}
	ImGui::EndChild();
	ImGui::SameLine(0.0f, 20.0f * L.scale);
	const f32 infoW = ImMax(L.w - (CD_LIST_W + 80.0f) * L.scale, CD_LIST_W * L.scale);
	if (ImGui::BeginChild("##smc_info", ImVec2(infoW, bodyH), ImGuiChildFlags_Border,
			ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
		const ControlMode &m = g_ControlModes[s_SmcCursor];
		ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
		ImGui::TextUnformatted(m.name);
		ImGui::PopStyleColor();
		ImGui::Separator();
		ImGui::Spacing();
		s_wrapped(m.description);
	}
	ImGui::EndChild();
	const bool back = s_backBar("##cd_smc_ab");
	ImGui::End();
	if (back) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_OPTIONS, "close");
	}
	return 1;
}

// [SECTION] multiplayer control options

extern "C" s32 renderMpControl(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	Layout L;
	if (!beginQvWindow("##cd_mpctrl", "Control", dialog, &L)) {
		ImGui::End();
		return 1;
	}
	if (backPressed()) {
		ImGui::End();
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_MP_PAUSE, "resume");
		return 1;
	}
	bool openStyles = false;
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	if (ImGui::BeginChild("##mp_ctrl_body", ImVec2(ImMax(L.w - 60.0f * L.scale, 1.0f), bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_NoBackground)) {
		ImGui::TextDisabled("%s", "Tune per-player display and assist options.");
		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();

		const f32 rowH = CD_ROW_H * L.scale;
		if (ImGui::Selectable("Control Style", false, 0, ImVec2(0.0f, rowH))) {
			openStyles = true;
		}
		char style[16];
		qvguiControlStyleShortName(qvguiCdGetControlMode(CD_MP_SLOT), style, sizeof(style));
		const ImVec2 a = ImGui::GetItemRectMin();
		const ImVec2 b = ImGui::GetItemRectMax();
		const ImVec2 ts = ImGui::CalcTextSize(style);
		ImGui::GetWindowDrawList()->AddText(ImVec2(b.x - 12.0f * L.scale - ts.x, a.y + (b.y - a.y - ts.y) * 0.5f),
			qvguiPalImU32(6, 220), style);

		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();
		for (const MpCtrlRow &r : g_MpCtrlRows) {
			bool on = qvguiCdGetPlayerOption(r.bit) != 0;
			if (ImGui::Checkbox(r.label, &on)) {
				qvguiCdSetPlayerOption(r.bit, on ? 1 : 0);
				qvguiPlaySound(SOUND_ACCEPT);
			}
		}

		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();
		ImGui::TextUnformatted("Aim Control");
		ImGui::SameLine(180.0f * L.scale);
		ImGui::SetNextItemWidth(180.0f * L.scale);
		static const char *const k_Aim[2] = { "Hold", "Toggle" };
		const s32 aim = qvguiCdGetAimControl();
		const s32 shown = aim == 1 ? 1 : 0;
		if (ImGui::BeginCombo("##aim_ctrl", k_Aim[shown])) {
			for (s32 i = 0; i < 2; i++) {
				if (ImGui::Selectable(k_Aim[i], i == shown)) {
					qvguiCdSetAimControl(i);
					qvguiPlaySound(SOUND_ACCEPT);
				}
			}
			ImGui::EndCombo();
		}
	}
	ImGui::EndChild();
	const bool back = s_backBar("##cd_mpctrl_ab");
	ImGui::End();
	// After the window: the pushed chooser is drawn from the next frame on.
	if (back) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_MP_PAUSE, "resume");
	} else if (openStyles) {
		menuGraphFirePushDialog(MENU_TYPE_MP_PAUSE, "control_style", &g_SoloMissionControlStyleMenuDialog);
		qvguiPlaySound(SOUND_ACCEPT);
	}
	return 1;
}

extern "C" s32 qvguiControlStyleCursor(void)
{
	return s_SmcCursor;
}

// [SECTION] registration

extern "C" void qvguiMenuControlDiagramRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_SoloMissionControlStyleMenuDialog, renderSoloMissionControlStyle, "Solo Control Style");
	qvguiHotswapRegister(&g_MpControlMenuDialog, renderMpControl, "MP Control Options");
	sysLogPrintf(LOG_NOTE, "qvgui_menu_controldiagram: registered (Batch 10, 2 dialogs)");
}

extern "C" void qvguiMenuControlDiagramResetForTests(void)
{
	s_Registered = false;
	s_SmcCursor = -1;
}
