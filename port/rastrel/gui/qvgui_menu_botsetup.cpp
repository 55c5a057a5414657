/*
 * Simulant setup: the screens over the console simulant dialogs of the
 * combat simulator's setup: the list of simulant slots, adding a simulant
 * or changing its type from the unlocked simulant profiles, editing one
 * (difficulty, type, character, copy, delete), and its head and body from
 * the asset catalog with a turning model preview.
 *
 * The console handlers own everything: which simulant is being edited (the
 * slot rows, "Add Simulant..." and "Change Type..." set it before they push
 * the next dialog), the simulant records, the profiles and their names.
 * The screens ask them through the shared adaptors and draw the answers;
 * they keep only the character lists.
 *
 * Only the menu's current dialog is drawn: the menu engine also queues the
 * dialog under it (the list under the editor), which would otherwise come
 * back over the screen on top, take its focus and answer its back press.
 *
 * Slots: the list shows simulant slots 0 to 7 (participants 8 to 15), not
 * the 32 the setup holds. A slot whose participant is not active reads
 * "(empty)" whatever name the handler still reports.
 *
 * Character lists: built from the catalog's unlocked heads and bodies that
 * carry a multiplayer index, at most 128 each (the surplus is logged once),
 * sorted by display name without regard to case (equal names by the index,
 * so the order never depends on the catalog's), and rebuilt whenever the
 * catalog's unlocked counts change, so a head unlocked while the screen is
 * open is listed on the next frame. A body that carries its own head
 * disables the head choice. Catalog names are cut to their fields and are
 * never a format string.
 *
 * Index:
 *   [SECTION] console handlers
 *   [SECTION] window
 *   [SECTION] texts
 *   [SECTION] character lists
 *   [SECTION] simulant list
 *   [SECTION] add and change
 *   [SECTION] edit
 *   [SECTION] character
 *   [SECTION] registration
 */
#include "qvgui_menu_botsetup.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "assetcatalog.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_hotswap.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_OPEN 1
#define SOUND_CONFIRM 3

#define BS_LIST_MAX 128
/* The simulant slots the list shows. */
#define BS_SHOWN_SLOTS 8
/* Groups of the profile list the screen draws headers for. */
#define BS_MAX_GROUPS 8
/* More profiles than the console has; a handler's count beyond it is not listed. */
#define BS_MAX_OPTIONS 1024
#define BS_TEXT_CAP 256

// [SECTION] console handlers

/* Handlers of the simulant dialogs that the game's header does not carry. */
extern "C" {
MenuItemHandlerResult menuhandlerMpChangeSimulantType(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpCopySimulant(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpDeleteSimulant(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSimulantHead(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpSimulantBody(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextSimulantDescription(struct menuitem *item);
char *mpMenuTitleEditSimulant(struct menudialogdef *dialogdef);
}

enum SimDialogVariant {
	SIM_VAR_ADD = 0,
	SIM_VAR_CHANGE = 1,
};

struct BsHeadEntry {
	s32 mp_idx;
	char display[64];
};

struct BsBodyEntry {
	s32 mp_idx;
	char display[64];
};

static bool s_Registered = false;

static BsHeadEntry s_BsHeadList[BS_LIST_MAX];
static BsBodyEntry s_BsBodyList[BS_LIST_MAX];
static s32 s_BsHeadListCount = 0;
static s32 s_BsBodyListCount = 0;
static s32 s_BsHeadListCountKnown = -1;
static s32 s_BsBodyListCountKnown = -1;
/* Entries a full list turned away in its last build, and whether that was told. */
static s32 s_BsHeadSurplus = 0;
static s32 s_BsBodySurplus = 0;
static bool s_BsHeadSurplusLogged = false;
static bool s_BsBodySurplusLogged = false;

// [SECTION] window

static WindowFrame bs_BeginStandardWindow(const char *imguiId, const char *title, f32 widthFrac, f32 heightFrac,
		struct menudialogdef *def)
{
	return mp_BeginStandardWindow(imguiId, title, widthFrac, heightFrac, def);
}

static bool bs_BackPressed(void)
{
	return mp_BackPressed();
}

static void bs_CloseCurrentDialog(void)
{
	mp_CloseCurrentDialog(MENU_TYPE_MP_BOT_SETUP, "back");
}

static QvguiStdScreen s_screen(const char *id, const char *title, f32 w, f32 h, const char *body, const char *bar)
{
	return QvguiStdScreen{ id, title, w, h, body, bar, MENU_TYPE_MP_BOT_SETUP, "back" };
}

// [SECTION] texts

static const char *bot_GetSlotName(s32 slot)
{
	return pc_GetDynTextWithParam(mpMenuTextSimulantName, (u8)slot);
}

static const char *bot_GetEditTitle(void)
{
	const char *t = mpMenuTitleEditSimulant(&g_MpEditSimulantMenuDialog);
	return t ? t : "Edit Simulant";
}

static const char *bot_GetProfileDescription(void)
{
	return pc_GetDynTextWithParam(mpMenuTextSimulantDescription, 0);
}

extern "C" void bot_FormatHeadName(s32 index, char *out, size_t outsz)
{
	if (!out || outsz == 0) {
		return;
	}
	const char *id = catalogMpHeadId(index);
	if (!id) {
		snprintf(out, outsz, "Head %d", index);
		return;
	}
	mp_FormatHeadId(id, out, outsz);
}

// [SECTION] character lists

/* By display name without case, then byte-wise, then by index: one order for any catalog order. */
template <typename Entry> static bool s_byDisplay(const Entry &a, const Entry &b)
{
	int c = mp_CaselessCompare(a.display, b.display);
	if (c == 0) {
		c = strcmp(a.display, b.display);
	}
	return c != 0 ? c < 0 : a.mp_idx < b.mp_idx;
}

static bool s_bsCompareHead(const BsHeadEntry &a, const BsHeadEntry &b)
{
	return s_byDisplay(a, b);
}

static bool s_bsCompareBody(const BsBodyEntry &a, const BsBodyEntry &b)
{
	return s_byDisplay(a, b);
}

static void s_bsCollectUnlockedHead(const asset_entry *e, void *)
{
	if (!e || e->mp_index < 0) {
		return;
	}
	if (s_BsHeadListCount >= BS_LIST_MAX) {
		s_BsHeadSurplus++;
		return;
	}
	BsHeadEntry &h = s_BsHeadList[s_BsHeadListCount++];
	h.mp_idx = e->mp_index;
	bot_FormatHeadName(h.mp_idx, h.display, sizeof(h.display));
}

static void s_bsCollectUnlockedBody(const asset_entry *e, void *)
{
	if (!e || e->mp_index < 0) {
		return;
	}
	if (s_BsBodyListCount >= BS_LIST_MAX) {
		s_BsBodySurplus++;
		return;
	}
	BsBodyEntry &b = s_BsBodyList[s_BsBodyListCount++];
	b.mp_idx = e->mp_index;
	const char *name = mpGetBodyName(b.mp_idx);
	if (name && name[0]) {
		qvguiAdaptCopyText(name, b.display, sizeof(b.display));
	} else {
		snprintf(b.display, sizeof(b.display), "Body %d", b.mp_idx);
	}
}

static void s_logSurplus(const char *what, s32 surplus, bool *logged)
{
	if (surplus > 0 && !*logged) {
		*logged = true;
		sysLogPrintf(LOG_WARNING,
				"MENU_IMGUI: simulant character lists hold %d %s; %d more unlocked %s are not offered", BS_LIST_MAX,
				what, surplus, what);
	}
}

static void s_bsRebuildHeadList(void)
{
	s_BsHeadListCount = 0;
	s_BsHeadSurplus = 0;
	assetCatalogIterateUnlockedByType(ASSET_HEAD, s_bsCollectUnlockedHead, nullptr);
	if (s_BsHeadListCount > 1) {
		std::sort(s_BsHeadList, s_BsHeadList + s_BsHeadListCount, s_bsCompareHead);
	}
	s_BsHeadListCountKnown = assetCatalogGetUnlockedCountByType(ASSET_HEAD);
	s_logSurplus("heads", s_BsHeadSurplus, &s_BsHeadSurplusLogged);
}

static void s_bsRebuildBodyList(void)
{
	s_BsBodyListCount = 0;
	s_BsBodySurplus = 0;
	assetCatalogIterateUnlockedByType(ASSET_BODY, s_bsCollectUnlockedBody, nullptr);
	if (s_BsBodyListCount > 1) {
		std::sort(s_BsBodyList, s_BsBodyList + s_BsBodyListCount, s_bsCompareBody);
	}
	s_BsBodyListCountKnown = assetCatalogGetUnlockedCountByType(ASSET_BODY);
	s_logSurplus("bodies", s_BsBodySurplus, &s_BsBodySurplusLogged);
}

/* The first entry of a list with the index; -1 when none (the caller shows the first). */
template <typename Entry> static s32 s_bsFindByMpIdx(const Entry *list, s32 count, s32 mp_idx)
{
	for (s32 i = 0; i < count; i++) {
		if (list[i].mp_idx == mp_idx) {
			return i;
		}
	}
	return -1;
}

static s32 s_bsFindHeadIndexByMpIdx(s32 mp_idx)
{
	return s_bsFindByMpIdx(s_BsHeadList, s_BsHeadListCount, mp_idx);
}

static s32 s_bsFindBodyIndexByMpIdx(s32 mp_idx)
{
	return s_bsFindByMpIdx(s_BsBodyList, s_BsBodyListCount, mp_idx);
}

static bool s_bsBodyHasIntegratedHead(s32 mp_idx)
{
	if (mp_idx < 0) {
		return false;
	}
	const char *id = catalogMpBodyId(mp_idx);
	if (!id || !id[0]) {
		return false;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != ASSET_BODY) {
		return false;
	}
	return catalogGetBodyIsComplete(e->runtime_index) != 0;
}

// [SECTION] simulant list

static void s_simulantRows(void)
{
	const bool addDisabled = plain_IsDisabled(menuhandlerMpAddSimulant, 0);
	ImGui::BeginDisabled(addDisabled);
	if (ImGui::Selectable("Add Simulant...")) {
		plain_Set(menuhandlerMpAddSimulant, 0);
		qvguiPlaySound(SOUND_OPEN);
	}
	ImGui::EndDisabled();
	ImGui::Separator();
	for (s32 i = 0; i < BS_SHOWN_SLOTS; i++) {
		if (plain_IsHidden(menuhandlerMpSimulantSlot, (u8)i)) {
			continue;
		}
		char name[BS_TEXT_CAP];
		qvguiAdaptCopyText(bot_GetSlotName(i), name, sizeof(name));
		char label[BS_TEXT_CAP + 16];
		if (name[0] && mpIsParticipantActive(i + MP_MAX_PLAYERS)) {
			snprintf(label, sizeof(label), "%d: %s", i + 1, name);
		} else {
			snprintf(label, sizeof(label), "%d: (empty)", i + 1);
		}
		ImGui::PushID(i);
		ImGui::BeginDisabled(plain_IsDisabled(menuhandlerMpSimulantSlot, (u8)i));
		if (ImGui::Selectable(label)) {
			plain_Set(menuhandlerMpSimulantSlot, (u8)i);
			qvguiPlaySound(SOUND_OPEN);
		}
		ImGui::EndDisabled();
		ImGui::PopID();
	}
	ImGui::Separator();
	if (ImGui::Selectable("Clear All")) {
		plain_Set(menuhandlerMpClearAllSimulants, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
}

extern "C" void qvguiBotSetupDrawSimulantsBody(f32 bodyHeight)
{
	const f32 h = bodyHeight > 0.0f ? bodyHeight : ImMax(ImGui::GetContentRegionAvail().y, 1.0f);
	ImGui::BeginChild("##bs_sim_body", ImVec2(0.0f, h), false,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
	s_simulantRows();
	ImGui::EndChild();
}

MP_SCREEN_ENTRY(renderMpSimulants,
	mp_RenderStandardScreen(dialog, s_screen("##bs_simulants", "Simulants", 0.5f, 0.72f, "##bs_sim_body", "##bs_sim_ab"),
		[](void *) { s_simulantRows(); }, nullptr))

// [SECTION] add and change

/* The profile list with its group headers; false once a profile was chosen (the dialog is leaving). */
static bool s_profileList(void)
{
	MenuItemHandler fn = mpAddChangeSimulantMenuHandler;
	const s32 selected = list_GetSelectedIndex(fn, 0);
	s32 count = list_GetOptionCount(fn, 0);
	count = count < 0 ? 0 : count > BS_MAX_OPTIONS ? BS_MAX_OPTIONS : count;
	s32 groups = list_GetOptGroupCount(fn, 0);
	groups = groups < 0 ? 0 : groups > BS_MAX_GROUPS ? BS_MAX_GROUPS : groups;
	s32 starts[BS_MAX_GROUPS];
	for (s32 g = 0; g < groups; g++) {
		starts[g] = list_GetGroupStartIndex(fn, 0, g);
	}
	char text[BS_TEXT_CAP];
	const auto header = [&](s32 g) {
		qvguiAdaptCopyText(list_GetOptGroupText(fn, 0, g), text, sizeof(text));
		ImGui::PushID(1000 + g);
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.85f, 1.0f, 1.0f));
		ImGui::PushStyleColor(ImGuiCol_TextDisabled, ImVec4(0.75f, 0.85f, 1.0f, 1.0f));
		ImGui::Selectable(text, false, ImGuiSelectableFlags_Disabled);
		ImGui::PopStyleColor(2);
		ImGui::PopID();
	};
	for (s32 i = 0; i < count; i++) {
		for (s32 g = 0; g < groups; g++) {
			if (starts[g] == i) {
				header(g);
			}
		}
		qvguiAdaptCopyText(list_GetOptionText(fn, 0, i), text, sizeof(text));
		ImGui::PushID(i);
		const bool chosen = ImGui::Selectable(text, i == selected);
		if (ImGui::IsItemHovered()) {
			list_ListItemFocus(fn, 0, i);
		}
		ImGui::PopID();
		if (chosen) {
			list_Set(fn, 0, i);
			qvguiPlaySound(SOUND_CONFIRM);
			// Chosen is done: the dialog closes on select, without the back sound.
			menuGraphFirePop(MENU_TYPE_MP_BOT_SETUP, "back");
			return false;
		}
	}
	for (s32 g = 0; g < groups; g++) {
		if (starts[g] >= count) {
			qvguiAdaptCopyText(list_GetOptGroupText(fn, 0, g), text, sizeof(text));
			if (text[0]) {
				header(g);
			}
		}
	}
	return true;
}

static s32 renderMpAddChangeSimulantImpl(struct menudialog *dialog, SimDialogVariant variant)
{
	struct menudialogdef *def = dialog ? menupoolDialogDef(dialog) : nullptr;
	const bool add = variant == SIM_VAR_ADD;
	const WindowFrame f = bs_BeginStandardWindow(add ? "##bs_addsim" : "##bs_chgsim",
			add ? "Add Simulant" : "Change Simulant", 0.6f, 0.78f, def);
	if (f.mw == 0.0f) {
		ImGui::End();
		return 1;
	}
	if (bs_BackPressed()) {
		bs_CloseCurrentDialog();
		ImGui::End();
		return 1;
	}
	const f32 s = qvguiScaleFactor();
	const f32 a = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	const f32 listH = ImMax(a - 0.28f * a - 2.0f * ImGui::GetStyle().ItemSpacing.y, 60.0f * s);
	ImGui::BeginChild("##bs_addsim_body", ImVec2(0.0f, listH), false,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
	const bool staying = s_profileList();
	ImGui::EndChild();
	if (staying) {
		ImGui::BeginChild("##bs_addsim_desc", ImVec2(0.0f, 0.28f * a), false, ImGuiWindowFlags_NoBackground);
		char desc[BS_TEXT_CAP * 4];
		qvguiAdaptCopyText(bot_GetProfileDescription(), desc, sizeof(desc));
		if (desc[0]) {
			ImGui::Separator();
			ImGui::PushTextWrapPos(0.0f);
			ImGui::TextUnformatted(desc);
			ImGui::PopTextWrapPos();
		}
		ImGui::EndChild();
		bool back = false;
		if (qvguiBeginActionBar("##bs_addsim_ab")) {
			back = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
		}
		qvguiEndActionBar();
		if (back) {
			bs_CloseCurrentDialog();
		}
	}
	ImGui::End();
	return 1;
}

MP_SCREEN_ENTRY(renderMpAddSimulant,
	renderMpAddChangeSimulantImpl(dialog, SIM_VAR_ADD))

MP_SCREEN_ENTRY(renderMpChangeSimulant,
	renderMpAddChangeSimulantImpl(dialog, SIM_VAR_CHANGE))

// [SECTION] edit

static void s_editRows(void)
{
	ImGui::TextUnformatted("Difficulty:");
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::PushID("##bs_diff");
	renderHandlerDropdown("##bs_diff_cb", mpBotDifficultyMenuHandler, 0, 0);
	ImGui::PopID();
	ImGui::Spacing();
	if (ImGui::Selectable("Change Type...")) {
		plain_Set(menuhandlerMpChangeSimulantType, 0);
		qvguiPlaySound(SOUND_OPEN);
	}
	if (ImGui::Selectable("Character...")) {
		qvguiPlaySound(SOUND_OPEN);
		menuGraphFirePushDialog(MENU_TYPE_MP_BOT_SETUP, "character", &g_MpSimulantCharacterMenuDialog);
	}
	ImGui::Separator();
	ImGui::BeginDisabled(plain_IsDisabled(menuhandlerMpCopySimulant, 0));
	if (ImGui::Selectable("Copy Simulant")) {
		plain_Set(menuhandlerMpCopySimulant, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::EndDisabled();
	if (ImGui::Selectable("Delete Simulant")) {
		plain_Set(menuhandlerMpDeleteSimulant, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
}

static s32 s_editScreen(struct menudialog *dialog)
{
	char title[BS_TEXT_CAP];
	qvguiAdaptCopyText(bot_GetEditTitle(), title, sizeof(title));
	return mp_RenderStandardScreen(dialog,
			s_screen("##bs_editsim", title, 0.52f, 0.62f, "##bs_editsim_body", "##bs_editsim_ab"),
			[](void *) { s_editRows(); }, nullptr);
}

MP_SCREEN_ENTRY(renderMpEditSimulant, s_editScreen(dialog))

// [SECTION] character

/* The head or the body combo: every entry of its list, the one at pos
 * marked; choosing one sets it through the handler with a confirm sound. */
template <typename Entry>
static void s_bsListCombo(const char *comboId, const char *scopeId, const char *preview, const Entry *list, s32 count,
	s32 pos, MenuItemHandler handler)
{
	if (!roomBeginCombo(comboId, preview)) {
		return;
	}
	ImGui::PushID(scopeId);
	for (s32 i = 0; i < count; i++) {
		ImGui::PushID(i);
		const bool selected = i == pos;
		if (ImGui::Selectable(list[i].display, selected)) {
			car_Set(handler, 0, list[i].mp_idx);
			qvguiPlaySound(SOUND_CONFIRM);
		}
		if (selected) {
			ImGui::SetItemDefaultFocus();
		}
		ImGui::PopID();
	}
	ImGui::PopID();
	ImGui::EndCombo();
}

static void s_characterRows(void)
{
	const f32 s = qvguiScaleFactor();
	const s32 curHead = car_GetSelectedIndex(menuhandlerMpSimulantHead, 0);
	const s32 curBody = car_GetSelectedIndex(menuhandlerMpSimulantBody, 0);
	if (assetCatalogGetUnlockedCountByType(ASSET_HEAD) != s_BsHeadListCountKnown) {
		s_bsRebuildHeadList();
	}
	if (assetCatalogGetUnlockedCountByType(ASSET_BODY) != s_BsBodyListCountKnown) {
		s_bsRebuildBodyList();
	}
	const s32 headFound = s_bsFindHeadIndexByMpIdx(curHead);
	const s32 bodyFound = s_bsFindBodyIndexByMpIdx(curBody);
	const s32 headPos = headFound >= 0 ? headFound : 0;
	const s32 bodyPos = bodyFound >= 0 ? bodyFound : 0;

	const f32 pw = 300.0f * s;
	const f32 ph = 340.0f * s;
	const ImVec2 at = ImGui::GetCursorScreenPos();
	ModelPreviewOpts opts = qvguiModelPreviewDefaultOpts();
	opts.idleRotation = 1;
	opts.idleRotSpeed = 0.4f;
	opts.cornerRadius = 4.0f * s;
	qvguiModelPreviewDraw(catalogMpHeadId(curHead), catalogMpBodyId(curBody), at.x, at.y, pw, ph, &opts);
	ImGui::SetCursorScreenPos(at);
	ImGui::Dummy(ImVec2(pw, ph));

	ImGui::SameLine(0.0f, 20.0f * s);
	ImGui::BeginGroup();
	const f32 drop = ImMax(0.0f, (ph - 2.5f * ImGui::GetFrameHeightWithSpacing()) / 2.0f);
	ImGui::Dummy(ImVec2(1.0f, drop));

	const bool integrated = s_bsBodyHasIntegratedHead(curBody);
	// A head not in the list shows as the first entry; an empty list has none to show.
	const char *headPreview = integrated ? "(integrated)"
		: headPos < s_BsHeadListCount	 ? s_BsHeadList[headPos].display
										 : "Head ???";
	ImGui::TextUnformatted("Head:");
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::BeginDisabled(integrated);
	s_bsListCombo("##bs_head_cb", "##bs_head", headPreview, s_BsHeadList, s_BsHeadListCount, headPos,
		menuhandlerMpSimulantHead);
	ImGui::EndDisabled();
	if (integrated && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
		ImGui::SetTooltip("%s", "This character has an integrated head.");
	}

	ImGui::Spacing();
	const char *bodyPreview = bodyPos < s_BsBodyListCount ? s_BsBodyList[bodyPos].display : "Body ???";
	ImGui::TextUnformatted("Body:");
	ImGui::SetNextItemWidth(-FLT_MIN);
	// The body handler also gives the body its default head.
	s_bsListCombo("##bs_body_cb", "##bs_body", bodyPreview, s_BsBodyList, s_BsBodyListCount, bodyPos,
		menuhandlerMpSimulantBody);
	ImGui::EndGroup();
}

MP_SCREEN_ENTRY(renderMpSimulantCharacter,
	mp_RenderStandardScreen(dialog,
		s_screen("##bs_simchar", "Simulant Character", 0.62f, 0.62f, "##bs_simchar_body", "##bs_simchar_ab"),
		[](void *) { s_characterRows(); }, nullptr))

extern "C" s32 qvguiBotSetupHeadListCount(void)
{
	return s_BsHeadListCount;
}

extern "C" s32 qvguiBotSetupBodyListCount(void)
{
	return s_BsBodyListCount;
}

/* Entry i of a list, its index through mpIdx; nullptr past the end. */
template <typename Entry> static const char *s_bsListAt(const Entry *list, s32 count, s32 i, s32 *mpIdx)
{
	if (i < 0 || i >= count) {
		return nullptr;
	}
	if (mpIdx) {
		*mpIdx = list[i].mp_idx;
	}
	return list[i].display;
}

extern "C" const char *qvguiBotSetupHeadListAt(s32 i, s32 *mpIdx)
{
	return s_bsListAt(s_BsHeadList, s_BsHeadListCount, i, mpIdx);
}

extern "C" const char *qvguiBotSetupBodyListAt(s32 i, s32 *mpIdx)
{
	return s_bsListAt(s_BsBodyList, s_BsBodyListCount, i, mpIdx);
}

// [SECTION] registration

extern "C" void qvguiMenuBotSetupRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_MpSimulantsMenuDialog, renderMpSimulants, "MP Simulants");
	qvguiHotswapRegister(&g_MpAddSimulantMenuDialog, renderMpAddSimulant, "MP Add Simulant");
	qvguiHotswapRegister(&g_MpChangeSimulantMenuDialog, renderMpChangeSimulant, "MP Change Simulant");
	qvguiHotswapRegister(&g_MpEditSimulantMenuDialog, renderMpEditSimulant, "MP Edit Simulant");
	qvguiHotswapRegister(&g_MpSimulantCharacterMenuDialog, renderMpSimulantCharacter, "MP Simulant Character");
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Batch 6 Bot Setup registered (5 dialogs)");
}

extern "C" void qvguiMenuSimulantSetupRegister(void)
{
	qvguiMenuBotSetupRegister();
}

extern "C" void qvguiMenuBotSetupResetForTests(void)
{
	s_Registered = false;
	s_BsHeadListCount = 0;
	s_BsBodyListCount = 0;
	s_BsHeadListCountKnown = -1;
	s_BsBodyListCountKnown = -1;
	s_BsHeadSurplusLogged = false;
	s_BsBodySurplusLogged = false;
}
