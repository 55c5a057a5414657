/*
 * Agent create: the GUI drawing of the console enter-name dialog, which the
 * agent select screen pushes (its "create" edge) after resetting the game
 * file to its defaults. The player types a name and steps through the
 * bodies and heads the catalog reports as unlocked; a live model preview
 * shows the choice.
 *
 * The body and head lists are built from the catalog, sorted by display
 * name, and rebuilt only when the catalog's unlocked counts change (a mod
 * enabled, an item unlocked); positions index the sorted lists. The head
 * follows the body's default head until the player steps the head
 * ("overridden"); "Auto-match" gives it back to the body. A body whose
 * catalog record is complete carries its own head, and the head choice
 * does not apply to it.
 *
 * "Create" writes the name's first 10 characters into the game file and
 * name, head and body into the menu player's configuration, pops back to
 * the agent list ("save") and has the file manager's location dialog save
 * the game file as a new agent. The agent is not loaded: the player picks
 * it in the list. "Cancel" only pops. Both clear the screen's choice; the
 * next opening starts from the menu player's configuration.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] display names
 *   [SECTION] lists
 *   [SECTION] head choice
 *   [SECTION] controls
 *   [SECTION] render
 *   [SECTION] registration
 */
#include "qvgui_agentcreate.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "assetcatalog.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/mplayer.h"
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

#define SOUND_FOCUS 2
#define SOUND_TOGGLE_ON 8
#define SOUND_CANCEL 13
/* The console's create sound; the menu sound table assigns it nothing. */
#define SOUND_CREATE 14

#define LIST_MAX 128
#define ID_MAX 63
#define NAME_BUF 16        /* 15 characters */
#define GAMEFILE_NAME_MAX 10
#define PREVIEW_ROT_Y -0.45f

// [SECTION] state

struct HeadEntry {
	char id[64];
	char display[64];
};

struct BodyEntry {
	char id[64];
	char display[64];
	s32 mp_index;
};

static HeadEntry s_HeadList[LIST_MAX];
static s32 s_HeadListCount;
static BodyEntry s_BodyList[LIST_MAX];
static s32 s_BodyListCount;
static s32 s_HeadListCountKnown = -1;
static s32 s_BodyListCountKnown = -1;
static s32 s_SelectedHead;
static s32 s_SelectedBody;
static bool s_HeadOverridden;
static char s_AgentName[NAME_BUF];
static bool s_NameEnterPressedThisFrame;
static bool s_FirstFrame = true;
/* The opening is logged once the name field takes the typing. */
static bool s_AnnounceOpen;
static bool s_Registered;
static AgentCreateView s_View;

const AgentCreateView *agentCreateLastView(void)
{
	return &s_View;
}

s32 agentCreateGetSelectedBody(void)
{
	return s_SelectedBody;
}

s32 agentCreateGetSelectedHead(void)
{
	return s_SelectedHead;
}

s32 agentCreateIsHeadOverridden(void)
{
	return s_HeadOverridden ? 1 : 0;
}

const char *agentCreateGetName(void)
{
	return s_AgentName;
}

s32 agentCreateBodyCount(void)
{
	return s_BodyListCount;
}

s32 agentCreateHeadCount(void)
{
	return s_HeadListCount;
}

const char *agentCreateBodyId(s32 pos)
{
	return pos >= 0 && pos < s_BodyListCount ? s_BodyList[pos].id : "";
}

const char *agentCreateHeadId(s32 pos)
{
	return pos >= 0 && pos < s_HeadListCount ? s_HeadList[pos].id : "";
}

void qvguiMenuAgentCreateResetForTests(void)
{
	s_HeadListCount = 0;
	s_BodyListCount = 0;
	s_HeadListCountKnown = -1;
	s_BodyListCountKnown = -1;
	s_SelectedHead = 0;
	s_SelectedBody = 0;
	s_HeadOverridden = false;
	s_AgentName[0] = '\0';
	s_NameEnterPressedThisFrame = false;
	s_FirstFrame = true;
	s_AnnounceOpen = false;
	s_Registered = false;
	s_View = {};
}

// [SECTION] display names

static bool s_startsWith(const char *s, const char *prefix)
{
	return strncmp(s, prefix, strlen(prefix)) == 0;
}

static char s_upper(char c)
{
	return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

static char s_lower(char c)
{
	return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

void formatCatalogId(const char *id, const char *prefix, char *out, u32 outSize)
{
	if (!out || !outSize) {
		return;
	}
	out[0] = '\0';
	if (!id) {
		return;
	}
	const u32 cap = outSize - 1 < ID_MAX ? outSize - 1 : ID_MAX;
	const char *colon = strchr(id, ':');
	const char *rest = colon ? colon + 1 : id;
	const char *type = prefix ? prefix : "";
	bool special = false;
	if (s_startsWith(rest, "sp_") && s_startsWith(rest + 3, type)) {
		rest += 3 + strlen(type);
		special = true;
	} else if (s_startsWith(rest, type)) {
		rest += strlen(type);
	}
	u32 n = 0;
	if (special && rest[0] && strspn(rest, "0123456789") == strlen(rest)) {
		const char *word = s_startsWith(type, "head") ? "Head " : s_startsWith(type, "body") ? "Body " : "";
		for (; *word && n < cap; word++) {
			out[n++] = *word;
		}
	}
	bool wordStart = true;
	for (const char *p = rest; *p && n < cap; p++) {
		if (*p == '_') {
			out[n++] = ' ';
			wordStart = true;
			continue;
		}
		out[n++] = wordStart ? s_upper(*p) : s_lower(*p);
		wordStart = false;
	}
	out[n] = '\0';
}

const char *getHeadDisplayName(s32 pos)
{
	return pos >= 0 && pos < s_HeadListCount ? s_HeadList[pos].display : "Head ???";
}

const char *getBodyDisplayName(s32 pos)
{
	return pos >= 0 && pos < s_BodyListCount ? s_BodyList[pos].display : "???";
}

// [SECTION] lists

/* The lists hold at most 128 entries each, so a lookup is a short scan. */
s32 findBodyIndexById(const char *id)
{
	for (s32 i = 0; id && id[0] && i < s_BodyListCount; i++) {
		if (strcmp(s_BodyList[i].id, id) == 0) {
			return i;
		}
	}
	return 0;
}

s32 findHeadIndexById(const char *id)
{
	for (s32 i = 0; id && id[0] && i < s_HeadListCount; i++) {
		if (strcmp(s_HeadList[i].id, id) == 0) {
			return i;
		}
	}
	return 0;
}

static void s_collectHead(const asset_entry *e, void *)
{
	if (s_HeadListCount >= LIST_MAX) {
		return;
	}
	HeadEntry &h = s_HeadList[s_HeadListCount++];
	snprintf(h.id, sizeof(h.id), "%.63s", e->id);
	formatCatalogId(h.id, "head_", h.display, sizeof(h.display));
}

static void s_collectBody(const asset_entry *e, void *)
{
	if (s_BodyListCount >= LIST_MAX) {
		return;
	}
	BodyEntry &b = s_BodyList[s_BodyListCount++];
	snprintf(b.id, sizeof(b.id), "%.63s", e->id);
	b.mp_index = e->mp_index;
	const char *mpName = b.mp_index >= 0 ? mpGetBodyName(b.mp_index) : nullptr;
	if (mpName && mpName[0]) {
		snprintf(b.display, sizeof(b.display), "%.63s", mpName);
	} else {
		formatCatalogId(b.id, "body_", b.display, sizeof(b.display));
	}
}

/* By display name; equal names by id, so the order never depends on the catalog's. */
template <typename Entry> static bool s_byDisplay(const Entry &a, const Entry &b)
{
	const int c = strcmp(a.display, b.display);
	return c != 0 ? c < 0 : strcmp(a.id, b.id) < 0;
}

static void s_rebuildListsIfNeeded(void)
{
	const s32 heads = assetCatalogGetUnlockedCountByType(ASSET_HEAD);
	const s32 bodies = assetCatalogGetUnlockedCountByType(ASSET_BODY);
	if (heads == s_HeadListCountKnown && bodies == s_BodyListCountKnown) {
		return;
	}
	s_HeadListCount = 0;
	assetCatalogIterateUnlockedByType(ASSET_HEAD, s_collectHead, nullptr);
	std::sort(s_HeadList, s_HeadList + s_HeadListCount, s_byDisplay<HeadEntry>);
	s_BodyListCount = 0;
	assetCatalogIterateUnlockedByType(ASSET_BODY, s_collectBody, nullptr);
	std::sort(s_BodyList, s_BodyList + s_BodyListCount, s_byDisplay<BodyEntry>);
	s_HeadListCountKnown = heads;
	s_BodyListCountKnown = bodies;
	qvguiModelPreviewInvalidate();
	sysLogPrintf(LOG_VERBOSE, "qvgui_agentcreate: lists rebuilt (%d bodies, %d heads)", s_BodyListCount,
		s_HeadListCount);
}

static s32 s_clampPos(s32 pos, s32 count)
{
	return count <= 0 || pos < 0 ? 0 : pos >= count ? count - 1 : pos;
}

// [SECTION] head choice

/* A body with a complete catalog record carries its own head. */
static bool s_bodyHasIntegratedHead(s32 pos)
{
	if (pos < 0 || pos >= s_BodyListCount) {
		return false;
	}
	const asset_entry *e = assetCatalogResolve(s_BodyList[pos].id);
	return e && e->type == ASSET_BODY && catalogGetBodyIsComplete(e->runtime_index) != 0;
}

static void s_autoSelectHead(void)
{
	if (s_HeadOverridden || s_SelectedBody >= s_BodyListCount) {
		return;
	}
	s_SelectedHead = findHeadIndexById(catalogGetBodyDefaultHead(s_BodyList[s_SelectedBody].id));
}

/* The menu player's configured look, at each opening. */
static void s_takePlayerConfig(void)
{
	const s32 player = g_MpPlayerNum < 0 ? 0 : g_MpPlayerNum;
	const char *body = mpPlayerConfigGetBodyId(player);
	if (body && body[0]) {
		s_SelectedBody = findBodyIndexById(body);
	}
	const char *head = mpPlayerConfigGetHeadId(player);
	if (head && head[0]) {
		s_SelectedHead = findHeadIndexById(head);
		s_HeadOverridden = true;
	} else {
		// Following the body means wearing its default head now, not at its next change.
		s_HeadOverridden = false;
		s_autoSelectHead();
	}
}

static void s_clearChoice(void)
{
	s_AgentName[0] = '\0';
	s_SelectedHead = 0;
	s_SelectedBody = 0;
	s_HeadOverridden = false;
}

// [SECTION] controls

static AgentCreateRect s_itemRect(void)
{
	const ImVec2 a = ImGui::GetItemRectMin();
	const ImVec2 b = ImGui::GetItemRectMax();
	return AgentCreateRect{ a.x, a.y, b.x, b.y };
}

/* Printable ASCII only: a character is a byte, so the 15- and 10-character
 * limits never cut a multi-byte character apart. */
static int s_nameFilter(ImGuiInputTextCallbackData *data)
{
	return data->EventChar >= 0x20 && data->EventChar < 0x7F ? 0 : 1;
}

/* A frame-high box with the text centred in the dialog title colour. */
static void s_centredBox(const char *text, f32 w)
{
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 h = ImGui::GetFrameHeight();
	ImGui::Dummy(ImVec2(w, h));
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 q(p.x + w, p.y + h);
	dl->AddRectFilled(p, q, ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding);
	const ImVec2 ts = ImGui::CalcTextSize(text);
	dl->PushClipRect(p, q, true);
	dl->AddText(ImVec2(p.x + (w - ts.x) / 2.0f, p.y + (h - ts.y) / 2.0f),
		ImGui::GetColorU32(qvguiPalImU32(QVPAL_DIALOG_TITLEFG, 255)), text);
	dl->PopClipRect();
}

/* "(pos/count)" with a 1-based position; "(0/0)" for an empty list. */
static void s_countText(char *out, u32 size, s32 pos, s32 count)
{
	snprintf(out, size, "(%d/%d)", count > 0 ? pos + 1 : 0, count);
}

/* Steps pos by dir through count entries with wrapping; true when it moved. */
static bool s_step(s32 *pos, s32 count, s32 dir)
{
	if (count <= 0) {
		return false;
	}
	*pos = (*pos + dir + count) % count;
	return true;
}

static void s_bodyRow(f32 nameW)
{
	s32 dir = 0;
	if (ImGui::ArrowButton("##body_prev", ImGuiDir_Left)) {
		dir = -1;
	}
	s_View.bodyPrev = s_itemRect();
	ImGui::SameLine();
	const char *name = getBodyDisplayName(s_SelectedBody);
	s_centredBox(name, nameW);
	snprintf(s_View.bodyBox, sizeof(s_View.bodyBox), "%s", name);
	ImGui::SameLine();
	if (ImGui::ArrowButton("##body_next", ImGuiDir_Right)) {
		dir = 1;
	}
	s_View.bodyNext = s_itemRect();
	ImGui::SameLine();
	s_countText(s_View.bodyCount, sizeof(s_View.bodyCount), s_SelectedBody, s_BodyListCount);
	ImGui::TextDisabled("%s", s_View.bodyCount);
	if (dir && s_step(&s_SelectedBody, s_BodyListCount, dir)) {
		s_HeadOverridden = false;
		s_autoSelectHead();
		qvguiPlaySound(SOUND_FOCUS);
	}
}

static void s_headRow(f32 nameW)
{
	const bool integrated = s_bodyHasIntegratedHead(s_SelectedBody);
	const bool disabled = integrated || s_HeadListCount <= 1;
	s_View.headDisabled = disabled ? 1 : 0;
	s32 dir = 0;
	ImGui::BeginDisabled(disabled);
	if (ImGui::ArrowButton("##head_prev", ImGuiDir_Left)) {
		dir = -1;
	}
	s_View.headPrev = s_itemRect();
	ImGui::SameLine();
	const char *name = integrated ? "(integrated)" : getHeadDisplayName(s_SelectedHead);
	s_centredBox(name, nameW);
	snprintf(s_View.headBox, sizeof(s_View.headBox), "%s", name);
	ImGui::SameLine();
	if (ImGui::ArrowButton("##head_next", ImGuiDir_Right)) {
		dir = 1;
	}
	s_View.headNext = s_itemRect();
	ImGui::EndDisabled();
	ImGui::SameLine();
	if (integrated) {
		snprintf(s_View.headCount, sizeof(s_View.headCount), "(N/A)");
	} else {
		s_countText(s_View.headCount, sizeof(s_View.headCount), s_SelectedHead, s_HeadListCount);
	}
	ImGui::TextDisabled("%s", s_View.headCount);
	if (!disabled && dir && s_step(&s_SelectedHead, s_HeadListCount, dir)) {
		s_HeadOverridden = true;
		qvguiPlaySound(SOUND_FOCUS);
	}

	s_View.autoMatch = 0;
	s_View.autoMatchButton = {};
	if (integrated) {
		return;
	}
	if (s_HeadOverridden) {
		s_View.autoMatch = 1;
		const bool pressed = ImGui::SmallButton("Auto-match");
		s_View.autoMatchButton = s_itemRect();
		ImGui::SameLine();
		ImGui::TextDisabled("Reset head to character default");
		if (pressed) {
			s_HeadOverridden = false;
			s_autoSelectHead();
			qvguiPlaySound(SOUND_TOGGLE_ON);
		}
	} else {
		s_View.autoMatch = 2;
		ImGui::TextDisabled("(auto-matched to character)");
	}
}

/* The left column (name, body, head) and the preview beside it; the name field's id. */
static ImGuiID s_body(f32 s)
{
	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	ImGuiID nameId = 0;
	if (!ImGui::BeginChild("##ac_body", ImVec2(0.0f, bodyH), 0, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NavFlattened)) {
		ImGui::EndChild();
		s_NameEnterPressedThisFrame = false;
		return nameId;
	}
	const f32 contentW = ImGui::GetContentRegionAvail().x;
	const f32 leftW = ImMin(320.0f * s, contentW / 2.0f);
	const ImVec2 top = ImGui::GetCursorScreenPos();

	ImGui::BeginGroup();
	ImGui::PushItemWidth(leftW);
	ImGui::TextUnformatted("Agent Name");
	ImGui::Spacing();
	if (s_FirstFrame) {
		ImGui::SetKeyboardFocusHere();
		s_FirstFrame = false;
	}
	const bool enter = ImGui::InputText("##agent_name", s_AgentName, sizeof(s_AgentName),
		ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCharFilter, s_nameFilter);
	nameId = ImGui::GetItemID();
	s_View.nameField = s_itemRect();
	if (s_AnnounceOpen && ImGui::IsItemActive()) {
		s_AnnounceOpen = false;
		sysLogPrintf(LOG_NOTE, "qvgui_agentcreate: open (%d bodies, %d heads), name field focused", s_BodyListCount,
			s_HeadListCount);
	}

	const f32 nameW = ImMax(leftW - 2.0f * 28.0f * s - 80.0f * s, 80.0f * s);
	ImGui::Dummy(ImVec2(0.0f, 8.0f * s));
	ImGui::TextUnformatted("Character");
	ImGui::Spacing();
	s_bodyRow(nameW);

	ImGui::Dummy(ImVec2(0.0f, 8.0f * s));
	ImGui::TextUnformatted("Head");
	ImGui::Spacing();
	s_headRow(nameW);
	s_NameEnterPressedThisFrame = enter;
	ImGui::PopItemWidth();
	ImGui::EndGroup();

	ImGui::SameLine(0.0f, 20.0f * s);
	const ImVec2 at(top.x + leftW + 20.0f * s, top.y);
	const ImVec2 size(ImMax(contentW - 20.0f * s - leftW, 1.0f), ImMax(bodyH - 8.0f * s, 1.0f));
	qvguiCharPreviewSetRotY(PREVIEW_ROT_Y);
	ModelPreviewOpts opts = qvguiModelPreviewDefaultOpts();
	opts.showBodyName = 1;
	opts.showHeadName = 1;
	opts.idleRotation = 0;
	opts.cornerRadius = 6.0f * s;
	qvguiModelPreviewDraw(s_HeadListCount > 0 ? s_HeadList[s_SelectedHead].id : nullptr,
		s_BodyListCount > 0 ? s_BodyList[s_SelectedBody].id : nullptr, at.x, at.y, size.x, size.y, &opts);
	ImGui::SetCursorScreenPos(at);
	ImGui::Dummy(size);
	ImGui::EndChild();
	return nameId;
}

// [SECTION] render

static void s_create(void)
{
	qvguiPlaySound(SOUND_CREATE);
	memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
	memcpy(g_GameFile.name, s_AgentName, strnlen(s_AgentName, GAMEFILE_NAME_MAX));
	const s32 player = g_MpPlayerNum < 0 ? 0 : g_MpPlayerNum;
	const char *headId = agentCreateHeadId(s_SelectedHead);
	const char *bodyId = agentCreateBodyId(s_SelectedBody);
	mpPlayerConfigSetHeadBody(player, headId, bodyId);
	mpPlayerConfigSetName(player, s_AgentName);
	menuGraphFirePop(MENU_TYPE_AGENT_CREATE, "save");
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	sysLogPrintf(LOG_NOTE,
		"qvgui_agentcreate: Saved new agent '%s' body_id=\"%s\" head_id=\"%s\" (not loaded, requires selection)",
		s_AgentName, bodyId, headId);
	s_clearChoice();
}

static void s_cancel(void)
{
	qvguiPlaySound(SOUND_CANCEL);
	menuGraphFirePop(MENU_TYPE_AGENT_CREATE, "cancel");
	s_clearChoice();
}

s32 renderAgentCreate(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	if (dialog && menu && menu->curdialog != dialog) {
		// A dialog over this one (a file manager message) takes the input.
		return 1;
	}
	s_rebuildListsIfNeeded();
	s_SelectedBody = s_clampPos(s_SelectedBody, s_BodyListCount);
	s_SelectedHead = s_clampPos(s_SelectedHead, s_HeadListCount);

	const f32 s = qvguiScaleFactor();
	f32 x = 0, y = 0, w = 0, h = 0;
	if (!qvguiMenuWindowBegin("##agent_create", &x, &y, &w, &h)) {
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (appearing) {
		ImGui::SetWindowFocus();
		s_FirstFrame = true;
		s_AnnounceOpen = true;
		qvguiModelPreviewInvalidate();
		s_takePlayerConfig();
	}

	ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h),
		qvguiPalImU32(QVPAL_DIALOG_BODYBG, 255));
	qvguiDrawQvDialog(x, y, w, h, "Create Agent", 1);
	qvguiSetCursorBelowTitle(39.0f * s);

	const ImGuiID nameId = s_body(s);

	const bool named = s_AgentName[0] != '\0';
	s_View.createEnabled = named ? 1 : 0;
	bool createPressed = false, cancelPressed = false;
	if (qvguiBeginActionBar("##ac_actionbar")) {
		const f32 gap = 16.0f * s;
		const f32 createW = (ImGui::GetContentRegionAvail().x - gap) / 2.0f;
		// Create takes the menu accept unless navigation sits on another control,
		// whose own activation that accept is.
		const ImGuiID nav = ImGui::GetFocusID();
		const bool createFocused = named && (nav == 0 || nav == nameId || nav == ImGui::GetID("Create"));
		// While the name is typed, its own Enter creates: the GUI applies that Enter after the characters typed
		// before it, which the menu accept, taken the frame it arrives, does not wait for.
		const bool typing = ImGui::GetActiveID() == nameId;
		ImGui::BeginDisabled(!named);
		createPressed = qvguiActionBarButton("Create", createFocused && !typing ? 1 : 0, createW) != 0;
		ImGui::EndDisabled();
		s_View.create = s_itemRect();
		ImGui::SameLine(0.0f, gap);
		cancelPressed = qvguiActionBarButton("Cancel", 0, ImGui::GetContentRegionAvail().x) != 0;
		s_View.cancel = s_itemRect();
	}
	qvguiEndActionBar();

	if ((createPressed || s_NameEnterPressedThisFrame) && named) {
		s_create();
	} else if (cancelPressed || (!appearing && qvguiMenuCancelPressed())) {
		s_cancel();
	}
	ImGui::End();
	return 1;
}

// [SECTION] registration

void qvguiMenuAgentCreateRegister(void)
{
	if (s_Registered) {
		return;
	}
	qvguiHotswapRegister(&g_FilemgrEnterNameMenuDialog, renderAgentCreate, "Agent Create");
	s_Registered = true;
	sysLogPrintf(LOG_NOTE, "qvgui_menu_agentcreate: Registered");
}
