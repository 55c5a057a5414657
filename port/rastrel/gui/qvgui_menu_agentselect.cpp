/*
 * Agent select: the GUI drawing of the console file-select dialog. The
 * menu engine decides when it is open (the main menu's "Change Agent", for
 * instance); while it is, this screen lists the agents of the file
 * manager's game-file list (list 0, which the dialog's own handler creates
 * when it opens) and one "New Agent" row after them.
 *
 * Rows are the list's entries in order, then "New Agent" at index count;
 * the highlight wraps between the two ends. Leaving goes through the menu
 * graph: "load" (a local operation that asks the file manager to load the
 * file), "create" (the agent create screen) and "back".
 *
 * Delete and copy ask first, in a modal whose state is the confirmation
 * mode, its row and the GUI frame it was asked at: keyboard focus sits on
 * the safe button for the first frames and input counts only after two
 * frames, so the press that asked cannot also answer.
 *
 * The default agent ("Agent.DefaultFileId") is loaded at the screen's
 * first appearance in a run, only while no agent is loaded yet; every
 * appearance resets the per-agent look, which a load then applies again.
 * The agent chosen on the command line ("--profile", g_FileAutoSelect) is
 * loaded instead, once the list holds it: the console list that reads it
 * is never ticked under this screen, so without this the option did nothing.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] texts
 *   [SECTION] loading
 *   [SECTION] default agent
 *   [SECTION] confirmation
 *   [SECTION] rows
 *   [SECTION] render
 *   [SECTION] registration
 */
#include "qvgui_agentselect.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "config.h"
#include "framesvc.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "modelcatalog.h"
#include "prefs.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "screenmanifest.h"
#include "system.h"

#define SOUND_FOCUS 2
#define SOUND_CONFIRM 3
#define SOUND_DELETE 4
#define SOUND_CONTEXT 9
#define SOUND_CANCEL 13

#define CONFIRM_NONE 0
#define CONFIRM_DELETE 1
#define CONFIRM_COPY 2

#define AGENT_LIST 0
#define CONFIRM_POPUP "##agent_select_confirm_modal"
#define CONFIG_FILE "$S/qv.ini"

// [SECTION] state

static s32 s_SelectedIdx;
static s32 s_PrevSelectedIdx = -1;
static s32 s_ConfirmMode;
static s32 s_ConfirmIdx = -1;
static s32 s_ConfirmOpenFrame = -1;
static s32 s_DefaultAgentFileId = -1;
static bool s_AutoLoadTriggered;
/* The popup is opened where it is drawn (after the list window), so a request only marks it. */
static bool s_ConfirmOpenPending;
/* The list's count when a delete was confirmed: the list refreshes on a later tick. */
static s32 s_DeleteCountBefore = -1;
static bool s_ConfigRegistered;
static bool s_Registered;

static const char *const s_ManifestIds[] = { "base:vantis_combat", "base:head_vantis_combat", "base:lang_misc" };
static const u8 s_ManifestTypes[] = { SMFST_BODY, SMFST_HEAD, SMFST_LANG };

s32 agentSelectGetSelectedIdx(void)
{
	return s_SelectedIdx;
}

s32 agentSelectGetConfirmMode(void)
{
	return s_ConfirmMode;
}

s32 agentSelectGetDefaultFileId(void)
{
	return s_DefaultAgentFileId;
}

void qvguiMenuAgentSelectResetForTests(void)
{
	s_SelectedIdx = 0;
	s_PrevSelectedIdx = -1;
	s_ConfirmMode = CONFIRM_NONE;
	s_ConfirmIdx = -1;
	s_ConfirmOpenFrame = -1;
	s_DefaultAgentFileId = -1;
	s_AutoLoadTriggered = false;
	s_ConfirmOpenPending = false;
	s_DeleteCountBefore = -1;
	s_ConfigRegistered = false;
	s_Registered = false;
}

// [SECTION] texts

void formatPlayTime(u32 seconds, char *out, u32 outSize)
{
	if (!out || !outSize) {
		return;
	}
	const u32 s = seconds % 60;
	const u32 m = seconds / 60 % 60;
	const u32 h = seconds / 3600 % 24;
	const u32 d = seconds / 86400;
	if (seconds < 3600) {
		snprintf(out, outSize, "%u:%02u", seconds / 60, s);
	} else if (seconds < 86400) {
		snprintf(out, outSize, "%u:%02u:%02u", seconds / 3600, m, s);
	} else {
		snprintf(out, outSize, "%ud %02u:%02u:%02u", d, h, m, s);
	}
}

const char *agentSelectDifficultyName(u32 difficulty)
{
	static const char *const names[4] = { "Agent", "Special Agent", "Velnar Agent", "Velnar Agent" };
	return names[difficulty > 3 ? 3 : difficulty];
}

void agentSelectStageText(u32 stage, char *out, u32 outSize)
{
	if (!out || !outSize) {
		return;
	}
	if (stage == 0) {
		snprintf(out, outSize, "New Recruit");
		return;
	}
	const solostage &row = g_SoloStages[(stage > 17 ? 17 : stage) - 1];
	snprintf(out, outSize, "%s %s", langSafe(row.name1), langSafe(row.name2));
}

/* The overview's name without trailing spaces. */
static void s_overviewName(const filelistfile *file, char out[11])
{
	gamefileGetOverview((const u8 *)file->name, out, nullptr, nullptr, nullptr);
	out[10] = '\0';
	for (s32 n = (s32)strlen(out); n > 0 && out[n - 1] == ' '; n--) {
		out[n - 1] = '\0';
	}
}

// [SECTION] loading

void prefsLoadForFile(const filelistfile *file)
{
	if (!file) {
		return;
	}
	char name[16];
	char display[11];
	s_overviewName(file, display);
	snprintf(name, sizeof(name), "%s", display);
	if (!name[0]) {
		snprintf(name, sizeof(name), "id%d", file->fileid);
	}
	char raw[sizeof(file->name) + 1];
	memcpy(raw, file->name, sizeof(file->name));
	raw[sizeof(file->name)] = '\0';
	prefsAgentMigrateLegacySidecar(raw, name);
	prefsAgentLoad(name);
}

/* Loads the agent as the "load" edge does; the file is copied first, since
 * a successful load closes the menus and with them the lists. */
static void s_loadAgent(const filelistfile *file)
{
	const filelistfile copy = *file;
	g_GameFileGuid.fileid = copy.fileid;
	g_GameFileGuid.deviceserial = copy.deviceserial;
	filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_LOAD_GAME, 0);
	prefsLoadForFile(&copy);
}

s32 agentSelectGraphLoad(void *userdata)
{
	const AgentSelectLoadData *d = (const AgentSelectLoadData *)userdata;
	if (!d || !d->file) {
		return -1;
	}
	if (d->def) {
		menupoolReleaseDialog(d->def);
	}
	s_loadAgent(d->file);
	return 0;
}

static void s_fireLoad(const filelistfile *file, menudialogdef *def)
{
	AgentSelectLoadData d = { file, def };
	menuGraphFireLocalOp(MENU_TYPE_AGENT_SELECT, "load", agentSelectGraphLoad, &d);
}

static void s_fireCreate(void)
{
	gamefileLoadDefaults(&g_GameFile);
	menuGraphFirePushDialog(MENU_TYPE_AGENT_SELECT, "create", &g_FilemgrEnterNameMenuDialog);
}

// [SECTION] default agent

void qvguiMenuAgentSelectInitConfig(void)
{
	if (s_ConfigRegistered) {
		return;
	}
	configRegisterInt("Agent.DefaultFileId", &s_DefaultAgentFileId, -1, 9999);
	s_ConfigRegistered = true;
}

static void s_toggleDefault(const filelistfile *file)
{
	s_DefaultAgentFileId = s_DefaultAgentFileId == file->fileid ? -1 : file->fileid;
	configSave(CONFIG_FILE);
	qvguiPlaySound(SOUND_CONFIRM);
}

static s32 s_indexOfFileId(const filelist *list, s32 count, s32 fileid)
{
	for (s32 i = 0; i < count; i++) {
		if (list->files[i].fileid == fileid) {
			return i;
		}
	}
	return -1;
}

/* Once per run, at the first appearance: load or only highlight the default agent. */
static void s_firstAppearance(const filelist *list, s32 count)
{
	if (s_AutoLoadTriggered) {
		return;
	}
	s_AutoLoadTriggered = true;
	if (s_DefaultAgentFileId < 0) {
		return;
	}
	const s32 idx = s_indexOfFileId(list, count, s_DefaultAgentFileId);
	if (idx < 0) {
		return;
	}
	if (!presenceIsAgentLoaded()) {
		sysLogPrintf(LOG_NOTE, "qvgui_menu_agentselect: loading default agent (file %d)", s_DefaultAgentFileId);
		s_loadAgent(&list->files[idx]);
	}
	s_SelectedIdx = idx;
}

/* The command line's agent index: loaded and highlighted once the list
 * holds it, then forgotten, as the console list does with it. */
static void s_commandLineChoice(const filelist *list, s32 count)
{
	if (g_FileAutoSelect < 0 || g_FileAutoSelect >= count) {
		return;
	}
	const s32 idx = g_FileAutoSelect;
	g_FileAutoSelect = -1;
	sysLogPrintf(LOG_NOTE, "qvgui_menu_agentselect: loading agent %d chosen on the command line (file %d)", idx,
		list->files[idx].fileid);
	s_loadAgent(&list->files[idx]);
	s_SelectedIdx = idx;
}

// [SECTION] confirmation

static bool s_confirmPending(s32 count)
{
	return s_ConfirmMode != CONFIRM_NONE && s_ConfirmIdx >= 0 && s_ConfirmIdx < count;
}

static void s_clearConfirm(void)
{
	s_ConfirmMode = CONFIRM_NONE;
	s_ConfirmIdx = -1;
	s_ConfirmOpenFrame = -1;
	s_ConfirmOpenPending = false;
}

static void s_requestConfirm(s32 mode)
{
	s_ConfirmMode = mode;
	s_ConfirmIdx = s_SelectedIdx;
	s_ConfirmOpenFrame = ImGui::GetFrameCount();
	s_ConfirmOpenPending = true;
}

static void s_confirmDone(const filelist *list, s32 count, s32 result)
{
	const filelistfile file = list->files[s_ConfirmIdx];
	const s32 mode = s_ConfirmMode;
	ImGui::CloseCurrentPopup();
	s_clearConfirm();
	if (result == 2) {
		qvguiPlaySound(SOUND_CANCEL);
		return;
	}
	qvguiPlaySound(SOUND_CONFIRM);
	if (mode == CONFIRM_DELETE) {
		g_FilemgrFileToDelete.fileid = file.fileid;
		g_FilemgrFileToDelete.deviceserial = file.deviceserial;
		filemgrDeleteCurrentFile();
		s_DeleteCountBefore = count;
		if (s_SelectedIdx >= list->numfiles) {
			s_SelectedIdx = list->numfiles - 1;
		}
	} else {
		s_loadAgent(&file);
		filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	}
}

/* The modal after the list window, at the scope the popup was opened in. */
static void s_drawConfirm(const filelist *list, s32 count)
{
	if (!s_confirmPending(count)) {
		return;
	}
	const bool del = s_ConfirmMode == CONFIRM_DELETE;
	if (s_ConfirmOpenPending) {
		ImGui::OpenPopup(CONFIRM_POPUP);
		s_ConfirmOpenPending = false;
	}
	qvguiPopupDarkenBehind(0.65f);
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(del ? 2 : 1);

	const f32 s = qvguiScaleFactor();
	const ImVec2 size(540.0f * s, 260.0f * s);
	f32 px, py;
	qvguiCenterPos(size.x, size.y, &px, &py);
	ImGui::SetNextWindowPos(ImVec2(px, py));
	ImGui::SetNextWindowSize(size);
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
			ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
			ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::BeginPopupModal(CONFIRM_POPUP, nullptr, flags)) {
		s_clearConfirm();
		qvguiSetPalette(savedPalette);
		return;
	}
	const s32 framesOpen = ImGui::GetFrameCount() - s_ConfirmOpenFrame;
	const ImGuiStyle &style = ImGui::GetStyle();
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const char *title = del ? "Delete Agent?" : "Copy Agent?";
	dl->AddRectFilled(wp, ImVec2(wp.x + ws.x, wp.y + ws.y), qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, title, 1);
	const f32 strip = ImMax(36.0f * s, 18.0f);
	qvguiDrawTextGlow(wp.x + 8.0f, wp.y + 2.0f, ws.x - 16.0f, strip - 4.0f);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(wp.x + (ws.x - ts.x) / 2.0f, wp.y + (strip - ts.y) / 2.0f),
		del ? IM_COL32(255, 255, 0, 255) : qvguiImU32TitleGlow(255), title);

	qvguiSetCursorBelowTitle(strip);
	ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f * s);
	char name[11];
	s_overviewName(&list->files[s_ConfirmIdx], name);
	char body[160];
	if (del) {
		snprintf(body, sizeof(body), "Delete agent \"%s\"?\nThis cannot be undone.", name);
	} else {
		snprintf(body, sizeof(body), "Copy agent \"%s\" to a new profile?", name);
	}
	const f32 wrap = ws.x - 2.0f * style.WindowPadding.x;
	const ImVec2 bs = ImGui::CalcTextSize(body, nullptr, false, wrap);
	const f32 bodyX = (ws.x - bs.x) / 2.0f;
	ImGui::SetCursorPosX(bodyX);
	ImGui::PushTextWrapPos(bodyX + wrap);
	if (del) {
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.85f, 1.0f));
	}
	ImGui::TextUnformatted(body);
	if (del) {
		ImGui::PopStyleColor();
	}
	ImGui::PopTextWrapPos();
	ImGui::Spacing();
	ImGui::Spacing();

	const ImVec2 button(160.0f * s, 32.0f * s);
	const f32 gap = 16.0f * s;
	ImGui::SetCursorPosX((ws.x - (2.0f * button.x + gap)) / 2.0f);
	bool confirmClicked = false;
	bool cancelClicked = false;
	if (del) {
		if (framesOpen < 5) {
			ImGui::SetKeyboardFocusHere();
		}
		cancelClicked = ImGui::Button("Cancel##agent_delete_cancel", button);
		ImGui::SetItemDefaultFocus();
		ImGui::SameLine(0.0f, gap);
		ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.1f, 0.1f, 1.0f));
		ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.15f, 0.15f, 1.0f));
		ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.2f, 0.2f, 1.0f));
		confirmClicked = ImGui::Button("Delete##agent_delete_confirm", button);
		ImGui::PopStyleColor(3);
	} else {
		cancelClicked = ImGui::Button("Cancel##agent_copy_cancel", button);
		ImGui::SameLine(0.0f, gap);
		if (framesOpen < 5) {
			ImGui::SetKeyboardFocusHere();
		}
		confirmClicked = ImGui::Button("Copy##agent_copy_confirm", button);
		ImGui::SetItemDefaultFocus();
	}

	const f32 hintY = ImMax(ws.y - 22.0f * s, ImGui::GetCursorPosY() + 4.0f * s);
	static const char hintConfirm[] = "[Enter/Space/(A)] Confirm";
	static const char hintCancel[] = "[Esc/(B)] Cancel";
	ImGui::SetCursorPos(ImVec2(style.WindowPadding.x, hintY));
	ImGui::TextDisabled("%s", hintConfirm);
	ImGui::SetCursorPos(ImVec2(ws.x - style.WindowPadding.x - ImGui::CalcTextSize(hintCancel).x, hintY));
	ImGui::TextDisabled("%s", hintCancel);

	s32 result = 0;
	if (framesOpen > 2) {
		// Confirm wins when both come in one frame.
		if (confirmClicked || qvguiMenuAcceptPressed()) {
			result = 1;
		} else if (cancelClicked || qvguiMenuCancelPressed()) {
			result = 2;
		}
	}
	if (result) {
		s_confirmDone(list, count, result);
	}
	ImGui::EndPopup();
	qvguiSetPalette(savedPalette);
}

// [SECTION] rows

static void s_drawThumbnail(ImDrawList *dl, ImVec2 rowMin, f32 s, bool highlighted, const char *name)
{
	const ImVec2 a(rowMin.x + 8.0f * s, rowMin.y + 8.0f * s);
	const ImVec2 b(a.x + 48.0f * s, a.y + 48.0f * s);
	const f32 rounding = 3.0f * s;
	const u32 outline = qvguiImU32TintInfo(200);
	const u32 tex = highlighted ? qvguiCharPreviewGetTextureId() : 0;
	if (tex && qvguiCharPreviewIsReady()) {
		dl->AddRectFilled(a, b, IM_COL32(10, 15, 30, 240), rounding);
		// The preview's rows run bottom-up.
		dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(a.x + 1.0f, a.y + 1.0f), ImVec2(b.x - 1.0f, b.y - 1.0f),
			ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
		dl->AddRect(a, b, outline, rounding, 0, 1.0f);
		return;
	}
	dl->AddRectFilled(a, b, qvguiPalImU32(QVPAL_DIALOG_TITLEBG, 180), rounding);
	dl->AddRect(a, b, outline, rounding, 0, 1.0f);
	char initials[3] = { 0, 0, 0 };
	memcpy(initials, name, strnlen(name, 2));
	const ImVec2 ts = ImGui::CalcTextSize(initials);
	dl->AddText(ImVec2((a.x + b.x - ts.x) / 2.0f, (a.y + b.y - ts.y) / 2.0f), qvguiImU32TitleGlow(255), initials);
}

/* One agent row; true when it fired an edge. */
static bool s_agentRow(const filelist *list, s32 i, s32 count, f32 s, ImGuiID ctxId)
{
	const filelistfile *file = &list->files[i];
	char name[11];
	u8 stage = 0, difficulty = 0;
	u32 seconds = 0;
	gamefileGetOverview((const u8 *)file->name, name, &stage, &difficulty, &seconds);
	name[10] = '\0';
	const bool highlighted = s_SelectedIdx == i;
	const ImVec2 rowMin = ImGui::GetCursorScreenPos();
	const bool clicked = ImGui::Selectable("##agent_entry", highlighted, ImGuiSelectableFlags_AllowDoubleClick,
		ImVec2(0.0f, 64.0f * s));
	bool fired = false;
	if (clicked) {
		qvguiPlaySound(SOUND_CONFIRM);
		s_fireLoad(file, nullptr);
		fired = true;
	}
	if (ImGui::IsItemHovered()) {
		s_SelectedIdx = i;
		if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !s_confirmPending(count)) {
			ImGui::OpenPopup(ctxId);
			qvguiPlaySound(SOUND_CONTEXT);
		}
	}

	ImDrawList *dl = ImGui::GetWindowDrawList();
	s_drawThumbnail(dl, rowMin, s, highlighted, name);
	const f32 x = rowMin.x + 8.0f * s + 48.0f * s + 10.0f * s;
	f32 y = rowMin.y + 8.0f * s;
	dl->AddText(ImVec2(x, y), qvguiPalImU32(QVPAL_DIALOG_TITLEFG, 255), name);
	if (s_DefaultAgentFileId >= 0 && file->fileid == s_DefaultAgentFileId) {
		const f32 nameW = ImGui::CalcTextSize(name).x;
		dl->AddText(ImVec2(x + nameW + 8.0f * s, y), qvguiImU32TintSuccess(200), "[DEFAULT]");
	}
	char stageText[96];
	agentSelectStageText(stage, stageText, sizeof(stageText));
	char line[160];
	snprintf(line, sizeof(line), "%s  |  %s", stageText, agentSelectDifficultyName(difficulty));
	y += 18.0f * s;
	dl->AddText(ImVec2(x, y), IM_COL32(180, 180, 200, 200), line);
	char time[32];
	formatPlayTime(seconds, time, sizeof(time));
	snprintf(line, sizeof(line), "Time: %s", time);
	y += 14.0f * s;
	dl->AddText(ImVec2(x, y), IM_COL32(140, 140, 160, 180), line);
	return fired;
}

static void s_contextMenu(const filelist *list, s32 count)
{
	if (s_SelectedIdx < 0 || s_SelectedIdx >= count) {
		return;
	}
	if (!ImGui::BeginPopup("##agent_ctx")) {
		return;
	}
	const filelistfile *file = &list->files[s_SelectedIdx];
	char name[11];
	s_overviewName(file, name);
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(255)));
	ImGui::Text("Agent: %s", name[0] ? name : "(unnamed)");
	ImGui::PopStyleColor();
	ImGui::Separator();
	if (ImGui::MenuItem("Load")) {
		ImGui::CloseCurrentPopup();
		qvguiPlaySound(SOUND_CONFIRM);
		s_fireLoad(file, nullptr);
	} else if (ImGui::MenuItem("Copy")) {
		ImGui::CloseCurrentPopup();
		s_requestConfirm(CONFIRM_COPY);
		qvguiPlaySound(SOUND_CONTEXT);
	} else if (ImGui::MenuItem("Delete")) {
		ImGui::CloseCurrentPopup();
		s_requestConfirm(CONFIRM_DELETE);
		qvguiPlaySound(SOUND_DELETE);
	} else if (ImGui::MenuItem(file->fileid == s_DefaultAgentFileId ? "Clear Default Agent" : "Set as Default Agent")) {
		ImGui::CloseCurrentPopup();
		s_toggleDefault(file);
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Cancel")) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// [SECTION] render

/* Keyboard and pad input of a frame without a pending confirmation; true when the screen was left. */
static bool s_input(const filelist *list, s32 count, menudialogdef *def, ImGuiID ctxId, bool *fired)
{
	const bool agentRow = s_SelectedIdx < count;
	if (qvguiMenuAcceptPressed()) {
		qvguiPlaySound(SOUND_CONFIRM);
		if (agentRow) {
			s_fireLoad(&list->files[s_SelectedIdx], def);
		} else {
			menupoolReleaseDialog(def);
			s_fireCreate();
		}
		*fired = true;
		return false;
	}
	if (agentRow && qvguiMenuSecondaryPressed()) {
		ImGui::OpenPopup(ctxId);
		qvguiPlaySound(SOUND_CONTEXT);
	}
	if (agentRow && qvguiMenuDeletePressed()) {
		qvguiPlaySound(SOUND_DELETE);
		s_requestConfirm(CONFIRM_DELETE);
	}
	if (agentRow && qvguiMenuTertiaryPressed()) {
		s_toggleDefault(&list->files[s_SelectedIdx]);
	}
	if (qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_AGENT_SELECT, "back");
		return true;
	}
	if (qvguiMenuDownRepeat()) {
		s_SelectedIdx = s_SelectedIdx >= count ? 0 : s_SelectedIdx + 1;
		qvguiPlaySound(SOUND_FOCUS);
	} else if (qvguiMenuUpRepeat()) {
		s_SelectedIdx = s_SelectedIdx <= 0 ? count : s_SelectedIdx - 1;
		qvguiPlaySound(SOUND_FOCUS);
	}
	return false;
}

s32 renderAgentSelect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	const filelist *list = g_FileLists[AGENT_LIST];
	if (!list) {
		return 0;
	}
	s32 count = list->numfiles;
	count = count < 0 ? 0 : count > FILELIST_MAX_FILES ? FILELIST_MAX_FILES : count;
	if (s_DeleteCountBefore >= 0 && count < s_DeleteCountBefore) {
		// The refreshed list lost the deleted row: stay on an agent where one is left.
		if (s_SelectedIdx >= count) {
			s_SelectedIdx = count - 1;
		}
		s_DeleteCountBefore = -1;
	}
	s_SelectedIdx = s_SelectedIdx < 0 ? 0 : s_SelectedIdx > count ? count : s_SelectedIdx;
	if (dialog && menu && menu->curdialog != dialog) {
		// Behind a dialog pushed over it (agent create, a file manager message), which takes the input.
		return 1;
	}
	struct menudialogdef *def = dialog ? dialog->definition : nullptr;

	const f32 s = qvguiScaleFactor();
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	f32 x = 0, y = 0;
	qvguiMenuPos(&x, &y);
	const f32 w = qvguiMenuWidth();
	const f32 h = 0.8f * disp.y;
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
			ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
	const bool open = ImGui::Begin("##agent_select", nullptr, flags);
	const f32 t = ImClamp(0.06f * h, 20.0f, 28.0f);
	if (!open) {
		ImGui::End();
		if (def) {
			menupoolReleaseDialog(def);
		}
		return 1;
	}
	if (def) {
		menupoolAcquireDialog(def, &g_CtxImGuiMenu);
	}
	const ImGuiID ctxId = ImGui::GetID("##agent_ctx");

	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
		s_clearConfirm();
		prefsAgentResetVisuals();
		if (g_FileAutoSelect < 0) {
			s_firstAppearance(list, count);
		} else {
			s_AutoLoadTriggered = true; // the command line's choice comes first
		}
	}
	s_commandLineChoice(list, count);

	qvguiDrawQvDialog(x, y, w, h, "Qorvane Vell", 1);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	qvguiDrawTextGlow(x + 8.0f, y + 2.0f, w - 16.0f, t - 4.0f);
	dl->AddText(ImVec2(x + 10.0f, y + (t - ImGui::GetFontSize()) / 2.0f), qvguiPalImU32(QVPAL_DIALOG_TITLEFG, 255),
		"Qorvane Vell");
	qvguiSetCursorBelowTitle(t);
	ImGui::TextDisabled("Choose Your Reality");
	ImGui::Separator();

	bool fired = false;
	if (!s_confirmPending(count) && s_input(list, count, def, ctxId, &fired)) {
		ImGui::End();
		return 1;
	}

	const f32 listH = h - t - 36.0f * s - 44.0f * s;
	if (ImGui::BeginChild("##agent_list", ImVec2(0.0f, listH), ImGuiChildFlags_Border)) {
		for (s32 i = 0; i <= count && !fired; i++) {
			ImGui::PushID(i);
			if (i == count) {
				if (ImGui::Selectable("  + New Agent...", s_SelectedIdx == count, 0, ImVec2(0.0f, 40.0f * s))) {
					qvguiPlaySound(SOUND_CONFIRM);
					s_fireCreate();
					fired = true;
				}
				if (ImGui::IsItemHovered()) {
					s_SelectedIdx = count;
				}
			} else {
				fired = s_agentRow(list, i, count, s, ctxId);
			}
			ImGui::PopID();
		}
	}
	ImGui::EndChild();

	s_contextMenu(list, count);

	if (s_SelectedIdx < count) {
		const s32 player = g_MpPlayerNum < 0 ? 0 : g_MpPlayerNum;
		qvguiCharPreviewRequest(mpPlayerConfigGetHeadId(player), mpPlayerConfigGetBodyId(player));
	}
	if (s_SelectedIdx != s_PrevSelectedIdx && s_PrevSelectedIdx >= 0) {
		qvguiPlaySound(SOUND_FOCUS);
	}
	s_PrevSelectedIdx = s_SelectedIdx;

	ImGui::Separator();
	ImGui::TextDisabled("%s", s_SelectedIdx < count ? "A/Enter: Load  X/RClick: Menu  Y/Del: Delete  D/RB: Default"
													: "A/Enter: Select   D-Pad/Arrows: Navigate");
	ImGui::End();

	s_drawConfirm(list, count);
	return 1;
}

// [SECTION] registration

void qvguiMenuAgentSelectRegister(void)
{
	qvguiMenuAgentSelectInitConfig();
	if (s_Registered) {
		return;
	}
	qvguiHotswapRegister(&g_FilemgrFileSelectMenuDialog, renderAgentSelect, "Agent Select");
	screenManifestRegister(&g_FilemgrFileSelectMenuDialog, s_ManifestIds, s_ManifestTypes, 3);
	s_Registered = true;
	sysLogPrintf(LOG_NOTE, "qvgui_menu_agentselect: Registered");
}
