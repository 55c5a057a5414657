/*
 * The mod manager screen: the modding hub's first tool, and a free-standing
 * window around the same body.
 *
 * It works on two levels. Components are every asset the catalog knows,
 * copied into a snapshot of at most 512 rows when the screen is (re)opened;
 * their checkboxes only change the snapshot, and a row whose wanted state
 * differs from the catalog's is pending until "Apply Changes" writes the
 * pending rows into the catalog and runs the mod manager's apply step.
 * Base-game rows are never toggled, so they are never pending. Mods are the
 * mod manager's own table: enabling, disabling and reordering go to it at
 * once (toggles also save its configuration), and its dirty flag makes the
 * Apply button offer the apply step until it runs.
 *
 * Every text that comes from a mod or the catalog (names, versions, ids,
 * descriptions, INI values, error texts) is drawn unformatted, and widget
 * ids come from indexes, so no outside text can act as a format or an id.
 *
 * Index:
 *   [SECTION] state and helpers
 *   [SECTION] snapshot
 *   [SECTION] group states
 *   [SECTION] component tabs
 *   [SECTION] installed mods
 *   [SECTION] details
 *   [SECTION] validation
 *   [SECTION] apply flow
 *   [SECTION] body and windows
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "modini.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_imgui.h"
#include "qvgui_inieditor.h"
#include "qvgui_interface.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_modmgr.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

// Programs and tests that link the GUI without the mod manager get an empty
// screen: the mod manager's calls are resolved only when it is linked.
#pragma weak modmgrGetCount
#pragma weak modmgrGetModValid
#pragma weak modmgrGetModEnabled
#pragma weak modmgrGetModName
#pragma weak modmgrGetModId
#pragma weak modmgrGetModVersion
#pragma weak modmgrGetModAuthor
#pragma weak modmgrGetModDescription
#pragma weak modmgrGetModBaseFallback
#pragma weak modmgrGetModSizeBytes
#pragma weak modmgrGetModNumDeps
#pragma weak modmgrGetModDep
#pragma weak modmgrGetModDir
#pragma weak modmgrGetModValidationError
#pragma weak modmgrGetModsDir
#pragma weak modmgrSetEnabled
#pragma weak modmgrSaveConfig
#pragma weak modmgrCheckDependencies
#pragma weak modmgrSwapOrder
#pragma weak modmgrIsDirty
#pragma weak modmgrApplyChanges
#pragma weak modmgrExceedsThreshold
#pragma weak modmgrGetSizeThresholdMB
#pragma weak iniParse
#pragma weak iniGet

// [SECTION] state and helpers

namespace {

// Bounds both the snapshot and the base-row holding array. populateCallback drops rows past it
// without a message.
#define MODMGR_MAX_ENTRIES 512
#define MODMGR_MAX_CATEGORIES 64
// addError stops recording here, so the issue count shown and logged never goes above 128.
#define MODMGR_MAX_ERRORS 128

enum {
	SND_TAB = 0,
	SND_CONFIRM = 3,
	SND_ON = 8,
	SND_OFF = 9,
	SND_CLOSE = 13,
};

// One snapshot row, a copy of a catalog entry that outlives the catalog walk. Texts longer than
// their field are cut by copyCut.
struct ModMgrEntry {
	char id[64];
	char category[64];
	char dirpath[1024];
	asset_type_e type;
	// The wanted state, changed by the checkboxes. orig_enabled keeps what the catalog held at the
	// snapshot, and a mod row is pending while the two differ.
	int enabled;
	int orig_enabled;
	int bundled;
};

// One validation finding. isError picks the [ERROR] or [WARN] tag in the popup and the matching
// log level.
struct ModMgrError {
	char id[64];
	char msg[256];
	bool isError;
};

// The first s_NumEntries rows are in use, mod rows first and base rows after them. An index holds
// until the next refreshSnapshot, which is why the selection is kept as an id.
ModMgrEntry s_Entries[MODMGR_MAX_ENTRIES];
int s_NumEntries;
// A content code, not a tab position: 2 is Installed Mods, 0 By Category, 1 By Mod. Starting at 0
// makes By Category the first tab shown.
int s_Tab;
// A tab position (0 to 2) to select on the next draw of the tab bar, or -1 for none. The body
// takes it and clears it in the same frame.
int s_ModMgrPendingTab = -1;
// The component selection, empty for none. It survives a refresh, and renderDetails copes with an
// id that is no longer in the snapshot.
char s_SelectedId[64];
// The mod selection, an index into the mod manager's table. The reorder buttons move it along with
// its mod, and renderModDetails checks its range before use.
int s_SelectedModIdx = -1;
// Indexed directly by the asset type's value, not by its place in s_AllTypes.
bool s_TypeCollapsed[ASSET_TYPE_COUNT];
bool s_BaseCollapsed = true;
char s_Categories[MODMGR_MAX_CATEGORIES][64];
int s_NumCategories;
bool s_CatCollapsed[MODMGR_MAX_CATEGORIES];
ModMgrError s_Errors[MODMGR_MAX_ERRORS];
int s_NumErrors;
bool s_ValidationDone;
// A one-shot request: runValidation raises it and renderValidationPopup clears it as it opens the
// popup.
bool s_ShowValidation;
// A one-shot request to open the Large Mod popup for the mod at s_SizeConfirmIdx.
bool s_SizeConfirmPending;
int s_SizeConfirmIdx = -1;
// 0 idle, 1 progress window drawn but no work done yet, 2 the work runs in this frame, 3 finished
// and waiting for OK. startApply sets 1 and renderApplyFlow does the rest.
int s_ApplyFlowState;
bool s_ApplyCloseAfterDone;
// Belongs to the free-standing window alone. While the hub draws the same body this stays as it
// was.
bool s_Visible;
bool s_OpenUnsaved;
// The GUI frame the screen was first drawn on since its snapshot: a cancel within 4 frames of it is the press
// that opened the screen (the hub ignores those too).
int s_FirstDrawFrame = -1;
#define MODMGR_CANCEL_GUARD_FRAMES 4

// A weak symbol that was not linked has a null address. The test is all or nothing, so one check
// here covers a call to any function of the group.
bool modsLinked(void)
{
	return modmgrGetCount && modmgrGetModValid && modmgrGetModEnabled && modmgrGetModName && modmgrGetModId
		&& modmgrGetModVersion && modmgrGetModAuthor && modmgrGetModDescription && modmgrGetModBaseFallback
		&& modmgrGetModSizeBytes && modmgrGetModNumDeps && modmgrGetModDep && modmgrGetModDir
		&& modmgrGetModValidationError && modmgrGetModsDir && modmgrSetEnabled && modmgrSaveConfig
		&& modmgrCheckDependencies && modmgrSwapOrder && modmgrIsDirty && modmgrApplyChanges
		&& modmgrExceedsThreshold && modmgrGetSizeThresholdMB && iniParse && iniGet;
}

// Zero without the mod manager. The mod loop and the mod details rely on this: with no index in
// range, they never reach a call through a null address.
int modCount(void)
{
	return modsLinked() ? modmgrGetCount() : 0;
}

bool modsDirty(void)
{
	return modsLinked() && modmgrIsDirty() != 0;
}

const char *safe(const char *s)
{
	return s ? s : "";
}

// snprintf cuts and terminates: a 70-character text in a 64-byte field keeps its first 63
// characters. A null source gives an empty text.
void copyCut(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", safe(src));
}

/* The display name of a type ("Unknown" outside 1..31). */
const char *typeName(int type)
{
	// The position in the list is the type's enum value, so a new type needs its name at the same
	// index. Index 0 is null and the range check below keeps it from being returned.
	static const char *const kNames[ASSET_TYPE_COUNT] = { nullptr, "Maps", "Characters", "Skins", "Bot Variants",
		"Weapons", "Texture Packs", "Sound Effects", "Music", "Props", "Vehicles", "Missions", "UI", "Tools", "Arenas",
		"Bodies", "Heads", "Animations", "Textures", "Game Modes", "Audio", "HUD", "Effects", "Meshes / Models",
		"Language", "Bot Profiles", "Projectiles", "Entities", "Materials", "Fonts", "Scenarios", "Themes" };
	return type >= 1 && type < ASSET_TYPE_COUNT ? kNames[type] : "Unknown";
}

ImVec4 colour(u32 rgba, s32 alpha)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiRgbaToImU32(rgba, alpha));
}

ImVec4 warningColour(s32 alpha = -1)
{
	return colour(qvguiGetTextWarning(), alpha);
}

ImVec4 dangerColour(s32 alpha = -1)
{
	return colour(qvguiGetTintDanger(), alpha);
}

ImVec4 successColour(s32 alpha = -1)
{
	return colour(qvguiGetTintSuccess(), alpha);
}

const ImVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

/* One line of text, drawn as given (never a format). */
void text(const char *s)
{
	ImGui::TextUnformatted(safe(s));
}

void textColoured(const ImVec4 &c, const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, c);
	text(s);
	ImGui::PopStyleColor();
}

// Takes the disabled colour from the style and draws through text(), because ImGui::TextDisabled
// would read the string as a format.
void textDisabled(const char *s)
{
	textColoured(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), s);
}

void textWrapped(const char *s)
{
	// A wrap position of 0 wraps at the edge of the window's content area. The push is used
	// instead of ImGui::TextWrapped, which takes a format.
	ImGui::PushTextWrapPos(0.0f);
	text(s);
	ImGui::PopTextWrapPos();
}

void textWrappedColoured(const ImVec4 &c, const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, c);
	textWrapped(s);
	ImGui::PopStyleColor();
}

/* A line of the screen's own, formatted first; the values given are drawn as values. */
void textf(const ImVec4 *c, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Results longer than 1399 characters are cut. A null colour keeps the current text colour.
// Outside texts belong in the arguments, never in fmt.
void textf(const ImVec4 *c, const char *fmt, ...)
{
	char buf[1400];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	if (c) {
		textColoured(*c, buf);
	} else {
		text(buf);
	}
}

/* "Label:" and a value from outside on one row. */
void labelValue(const char *label, const char *value)
{
	text(label);
	ImGui::SameLine();
	text(value);
}

// Returns the first row with this id, or -1. The ids compared are the stored ones, already cut to
// 63 characters.
int findEntry(const char *id)
{
	for (int i = 0; i < s_NumEntries; i++) {
		if (strcmp(s_Entries[i].id, id) == 0) {
			return i;
		}
	}
	return -1;
}

// Recounted from the rows at each call, so ticking a row and unticking it again brings the count
// back down with no bookkeeping.
int countPending(void)
{
	int n = 0;
	for (int i = 0; i < s_NumEntries; i++) {
		n += !s_Entries[i].bundled && s_Entries[i].enabled != s_Entries[i].orig_enabled;
	}
	return n;
}

} // namespace

// [SECTION] snapshot

namespace {

// Base-game rows wait here during the walk: mod rows take the snapshot's places first, so a large base catalog
// never pushes the player's own components past the 512 rows.
ModMgrEntry s_BaseRows[MODMGR_MAX_ENTRIES];
int s_NumBaseRows;

void copyRow(ModMgrEntry &row, const asset_entry *e)
{
	copyCut(row.id, sizeof(row.id), e->id);
	copyCut(row.category, sizeof(row.category), e->category);
	copyCut(row.dirpath, sizeof(row.dirpath), e->dirpath);
	row.type = e->type;
	// Both states are held as exactly 0 or 1, and the checkboxes write the same two values.
	// Otherwise two different nonzero values would count as a pending change.
	row.enabled = e->enabled ? 1 : 0;
	row.orig_enabled = row.enabled;
	row.bundled = e->bundled ? 1 : 0;
}

// Called by the catalog for each entry of a type. It relies on refreshSnapshot having zeroed both
// counters first, and sorts entries into mod rows and waiting base rows.
void populateCallback(const asset_entry *e, void *)
{
	if (!e) {
		return;
	}
	if (e->bundled) {
		if (s_NumBaseRows < MODMGR_MAX_ENTRIES) {
			copyRow(s_BaseRows[s_NumBaseRows++], e);
		}
	} else if (s_NumEntries < MODMGR_MAX_ENTRIES) {
		copyRow(s_Entries[s_NumEntries++], e);
	}
}

// Rebuilds the whole screen state from the catalog. Unapplied ticks, folded groups and validation
// results are lost; the selections and the current tab are kept.
void refreshSnapshot(void)
{
	s_NumEntries = 0;
	s_NumBaseRows = 0;
	for (asset_type_e type : s_AllTypes) {
		// Disabled entries must be included, or a component that was switched off would vanish
		// from the list and could not be switched on again.
		assetCatalogIterateByTypeIncludingDisabled(type, populateCallback, nullptr);
	}
	// Base rows fill what the mod rows left. With 200 mod rows and 400 base rows, room is 312 and
	// 88 base rows are left out; with 512 mod rows, room is 0 and none are copied.
	const int room = MODMGR_MAX_ENTRIES - s_NumEntries;
	const int base = s_NumBaseRows < room ? s_NumBaseRows : room;
	memcpy(&s_Entries[s_NumEntries], s_BaseRows, (size_t)base * sizeof(ModMgrEntry));
	s_NumEntries += base;
	// Zero means unfolded, so the type groups start open while the base-game group starts closed.
	memset(s_TypeCollapsed, 0, sizeof(s_TypeCollapsed));
	s_BaseCollapsed = true;
	s_NumCategories = assetCatalogGetUniqueCategories(s_Categories, MODMGR_MAX_CATEGORIES);
	// The count is forced into 0..64 because the loops index s_Categories and s_CatCollapsed with
	// it.
	if (s_NumCategories < 0) {
		s_NumCategories = 0;
	}
	if (s_NumCategories > MODMGR_MAX_CATEGORIES) {
		s_NumCategories = MODMGR_MAX_CATEGORIES;
	}
	memset(s_CatCollapsed, 0, sizeof(s_CatCollapsed));
	s_NumErrors = 0;
	s_ValidationDone = false;
	s_ShowValidation = false;
	// Makes the next drawn frame count as the first, which starts the cancel guard again. This
	// also happens after an apply, since that refreshes too.
	s_FirstDrawFrame = -1;
	sysLogPrintf(LOG_NOTE, "MODMGR: snapshot loaded — %d entries, %d categories", s_NumEntries, s_NumCategories);
}

} // namespace

// [SECTION] group states

namespace {

/* -1 no rows, 0 none enabled, 1 all enabled, 2 mixed. */
int triStateOf(int total, int on)
{
	// The empty group must be tested first, because on is 0 there as well. For 5 rows, 0 on gives
	// 0, 5 on gives 1 and 2 on gives 2.
	return total == 0 ? -1 : on == 0 ? 0 : on == total ? 1 : 2;
}

// Counts mod rows or base rows of the type, never both together, and reads the wanted state so the
// group box follows unapplied ticks.
int typeTriState(asset_type_e type, bool base)
{
	int total = 0, on = 0;
	for (int i = 0; i < s_NumEntries; i++) {
		if (s_Entries[i].type == type && (s_Entries[i].bundled != 0) == base) {
			total++;
			on += s_Entries[i].enabled != 0;
		}
	}
	return triStateOf(total, on);
}

void setTypeEnabled(asset_type_e type, bool base, int value)
{
	// Base rows are never changed, so with the base flag set nothing changes.
	if (base) {
		return;
	}
	// Changes wanted states in the snapshot alone; the catalog hears of them when startApply runs.
	for (int i = 0; i < s_NumEntries; i++) {
		if (s_Entries[i].type == type && !s_Entries[i].bundled) {
			s_Entries[i].enabled = value;
		}
	}
}

int catTriState(const char *cat)
{
	int total = 0, on = 0;
	for (int i = 0; i < s_NumEntries; i++) {
		if (!s_Entries[i].bundled && strcmp(s_Entries[i].category, cat) == 0) {
			total++;
			on += s_Entries[i].enabled != 0;
		}
	}
	return triStateOf(total, on);
}

// Matches the same rows as catTriState, so after a click the group reads as all on or all off.
void setCatEnabled(const char *cat, int value)
{
	for (int i = 0; i < s_NumEntries; i++) {
		if (!s_Entries[i].bundled && strcmp(s_Entries[i].category, cat) == 0) {
			s_Entries[i].enabled = value;
		}
	}
}

/* A group checkbox over a tri-state: ticked when all are on, the mixed style when mixed. Returns the value
 * the player set (1 on, 0 off) or -1. A click on a mixed group turns every row on. */
int triStateCheckbox(const char *label, int state)
{
	// A mixed group starts with v false, as an empty one does, and is told apart by the mixed
	// style.
	bool v = state == 1;
	const bool mixed = state == 2;
	if (mixed) {
		ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
	}
	const bool changed = ImGui::Checkbox(label, &v);
	if (mixed) {
		ImGui::PopItemFlag();
	}
	if (!changed) {
		return -1;
	}
	const int value = mixed ? 1 : (v ? 1 : 0);
	qvguiPlaySound(value ? SND_ON : SND_OFF);
	return value;
}

} // namespace

// [SECTION] component tabs

namespace {

// For display only: "red_suit_01" becomes "red suit 01". Lookups and the catalog need the
// untouched id. The output ends at 63 characters or at cap - 1, whichever is smaller.
void prettifyId(const char *id, char *out, size_t cap)
{
	size_t n = 0;
	for (; id[n] && n + 1 < cap && n < 63; n++) {
		out[n] = id[n] == '_' ? ' ' : id[n];
	}
	out[n] = '\0';
}

// Draws one component in either component tab. The pushed index keeps "##sel" distinct between
// rows; a click on the box changes the wanted state and a click on the name changes the selection.
void renderEntryRow(int idx)
{
	ModMgrEntry &e = s_Entries[idx];
	ImGui::PushID(idx);
	char chk[32];
	snprintf(chk, sizeof(chk), "##chk_%d", idx);
	bool v = e.enabled != 0;
	if (e.bundled) {
		ImGui::BeginDisabled();
	}
	// The row's base flag is tested again here, so a base row keeps its state even if the disabled
	// box were to report a click.
	if (ImGui::Checkbox(chk, &v) && !e.bundled) {
		e.enabled = v ? 1 : 0;
		qvguiPlaySound(v ? SND_ON : SND_OFF);
	}
	if (e.bundled) {
		ImGui::EndDisabled();
	}
	ImGui::SameLine();
	char pretty[64];
	prettifyId(e.id, pretty, sizeof(pretty));
	const bool selected = strcmp(s_SelectedId, e.id) == 0;
	ImGui::PushStyleColor(ImGuiCol_Header, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
	// The place is noted before the selectable is submitted, since the name and the pending star
	// are later drawn back over it.
	const ImVec2 at = ImGui::GetCursorScreenPos();
	const float textW = ImGui::CalcTextSize(pretty).x;
	// The selectable carries the row's id; the id text is drawn over it as it is.
	if (ImGui::Selectable("##sel", selected, ImGuiSelectableFlags_AllowOverlap,
			ImVec2(0.0f, ImGui::GetTextLineHeight()))) {
		copyCut(s_SelectedId, sizeof(s_SelectedId), e.id);
	}
	ImGui::PopStyleColor();
	ImGui::SetCursorScreenPos(at);
	text(pretty);
	// The star marks a row that differs from the catalog. It is placed by the measured width of
	// the name, because the selectable spans the rest of the line and SameLine alone would put it
	// at the far end.
	if (!e.bundled && e.enabled != e.orig_enabled) {
		ImGui::SameLine(0.0f, 0.0f);
		ImGui::SetCursorScreenPos(ImVec2(at.x + textW + ImGui::GetStyle().ItemSpacing.x, at.y));
		textColoured(warningColour(229), "*");
	}
	ImGui::PopID();
}

// Groups by asset type, although the tab says category; grouping by the catalog's category text is
// done in renderByModTab. Mod rows come first, then all base-game rows under one node.
void renderByCategoryTab(float scale)
{
	(void)scale;
	for (asset_type_e type : s_AllTypes) {
		int rows = 0;
		for (int i = 0; i < s_NumEntries; i++) {
			rows += s_Entries[i].type == type && !s_Entries[i].bundled;
		}
		if (rows == 0) {
			continue;
		}
		char label[96];
		snprintf(label, sizeof(label), "##hdr_%d", (int)type);
		// The group box is handled before the rows are drawn, so a click shows on every row of the
		// group in the same frame.
		const int set = triStateCheckbox(label, typeTriState(type, false));
		if (set >= 0) {
			setTypeEnabled(type, false, set);
		}
		ImGui::SameLine();
		// ImGui takes the id from the part after "###", so a changed row count alters the label
		// without making it a different node.
		snprintf(label, sizeof(label), "%s (%d)###typenode_%d", typeName(type), rows, (int)type);
		// The open state is forced from our flag and the result, with any click on the node, is
		// written back below. That is how refreshSnapshot can unfold the groups by clearing the
		// flags.
		ImGui::SetNextItemOpen(!s_TypeCollapsed[type], ImGuiCond_Always);
		const bool open = ImGui::TreeNodeEx(label, 0);
		s_TypeCollapsed[type] = !open;
		if (open) {
			for (int i = 0; i < s_NumEntries; i++) {
				if (s_Entries[i].type == type && !s_Entries[i].bundled) {
					renderEntryRow(i);
				}
			}
			ImGui::TreePop();
		}
	}
	int base = 0;
	for (int i = 0; i < s_NumEntries; i++) {
		base += s_Entries[i].bundled != 0;
	}
	if (base == 0) {
		return;
	}
	ImGui::Spacing();
	ImGui::Separator();
	char label[96];
	snprintf(label, sizeof(label), "Base Game Assets (%d)###basenode", base);
	ImGui::SetNextItemOpen(!s_BaseCollapsed, ImGuiCond_Always);
	const bool open = ImGui::TreeNodeEx(label, 0);
	s_BaseCollapsed = !open;
	// A closed tree node pushes nothing, so this return must not be preceded by a TreePop.
	if (!open) {
		return;
	}
	textDisabled("(always enabled — informational only)");
	for (asset_type_e type : s_AllTypes) {
		int rows = 0;
		for (int i = 0; i < s_NumEntries; i++) {
			rows += s_Entries[i].type == type && s_Entries[i].bundled;
		}
		if (rows == 0) {
			continue;
		}
		snprintf(label, sizeof(label), "%s (%d)###basetype_%d", typeName(type), rows, (int)type);
		// These inner nodes have no flag here; ImGui remembers whether each is open.
		if (ImGui::TreeNodeEx(label, 0)) {
			for (int i = 0; i < s_NumEntries; i++) {
				if (s_Entries[i].type == type && s_Entries[i].bundled) {
					renderEntryRow(i);
				}
			}
			ImGui::TreePop();
		}
	}
	ImGui::TreePop();
}

// Groups mod rows by their catalog category, then by type inside each category. The names come
// from s_Categories, so a row whose category is not in that list does not appear in this tab.
void renderByModTab(float scale)
{
	if (s_NumCategories == 0) {
		textDisabled("No mod components installed.");
		textDisabled("Add components to mods/{category}/{id}/ then click Apply Changes.");
		return;
	}
	for (int c = 0; c < s_NumCategories; c++) {
		const char *cat = s_Categories[c];
		int rows = 0;
		for (int i = 0; i < s_NumEntries; i++) {
			rows += !s_Entries[i].bundled && strcmp(s_Entries[i].category, cat) == 0;
		}
		// A category can have no rows here, for example when all its entries are base-game ones.
		if (rows == 0) {
			continue;
		}
		char label[128];
		snprintf(label, sizeof(label), "##catChk_%d", c);
		const int set = triStateCheckbox(label, catTriState(cat));
		if (set >= 0) {
			setCatEnabled(cat, set);
		}
		ImGui::SameLine();
		// The category is a catalog text: the node's id is its position, and the text is drawn over the node as it
		// is (a label would cut it at a "##").
		snprintf(label, sizeof(label), "##catnode_%d", c);
		ImGui::SetNextItemOpen(!s_CatCollapsed[c], ImGuiCond_Always);
		const bool open = ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_AllowOverlap);
		s_CatCollapsed[c] = !open;
		ImGui::SameLine();
		char shown[96];
		snprintf(shown, sizeof(shown), "%s (%d)", cat, rows);
		text(shown);
		// Closed nodes skip the TreePop at the end of the loop, which must run for open ones only.
		if (!open) {
			continue;
		}
		for (asset_type_e type : s_AllTypes) {
			bool any = false;
			// Looks for one matching row first, so a type heading is not drawn with nothing under
			// it.
			for (int i = 0; i < s_NumEntries && !any; i++) {
				any = !s_Entries[i].bundled && s_Entries[i].type == type && strcmp(s_Entries[i].category, cat) == 0;
			}
			if (!any) {
				continue;
			}
			textDisabled(typeName(type));
			ImGui::Indent(16.0f * scale);
			for (int i = 0; i < s_NumEntries; i++) {
				if (!s_Entries[i].bundled && s_Entries[i].type == type && strcmp(s_Entries[i].category, cat) == 0) {
					renderEntryRow(i);
				}
			}
			ImGui::Unindent(16.0f * scale);
		}
		ImGui::TreePop();
	}
}

} // namespace

// [SECTION] installed mods

namespace {

// Changes the mod manager's table and saves its configuration at once. Enabled mods still wait for
// the apply step if the manager reports itself dirty.
void enableMod(int i)
{
	modmgrSetEnabled(i, 1);
	modmgrSaveConfig();
}

void renderLargeModConfirm(float scale)
{
	// The popup is opened here and not at the checkbox, because ImGui popup ids depend on the id
	// stack: the checkbox sits inside PushID(i), while BeginPopupModal runs outside it.
	if (s_SizeConfirmPending) {
		ImGui::OpenPopup("Large Mod");
		s_SizeConfirmPending = false;
	}
	if (!ImGui::BeginPopupModal("Large Mod", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
		return;
	}
	const int i = s_SizeConfirmIdx;
	// The index was stored on an earlier frame, so it is checked against the present table. The
	// size is in units of 1048576 bytes: 52428800 bytes shows as 50.0 MB.
	const double mb = modsLinked() && i >= 0 && i < modCount() ? (double)modmgrGetModSizeBytes(i) / 1048576.0 : 0.0;
	textf(nullptr, "This mod is %.1f MB (threshold: %d MB).", mb, modsLinked() ? modmgrGetSizeThresholdMB() : 0);
	text("Enable it anyway?");
	ImGui::Separator();
	if (ImGui::Button("Yes, Enable", ImVec2(120.0f * scale, 0.0f))) {
		if (modsLinked() && i >= 0 && i < modCount()) {
			enableMod(i);
		}
		s_SizeConfirmIdx = -1;
		ImGui::CloseCurrentPopup();
		qvguiPlaySound(SND_ON);
	}
	ImGui::SameLine();
	// Nothing has to be undone: the mod was never enabled, and its checkbox is read afresh from
	// the table on each frame.
	if (ImGui::Button("Cancel", ImVec2(120.0f * scale, 0.0f))) {
		s_SizeConfirmIdx = -1;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Lists the mod manager's table directly, with no snapshot between. Changes to a mod act at once,
// unlike the ticks in the component tabs.
void renderInstalledModsTab(float scale)
{
	const int n = modCount();
	if (n == 0) {
		textColoured(warningColour(), "No mods found");
		const char *dir = modsLinked() ? modmgrGetModsDir() : nullptr;
		if (dir && dir[0]) {
			text("Place mod folders in:");
			text(dir);
		} else {
			text("Place mod folders in a 'mods/' directory next to the game executable.");
		}
		textDisabled("Each mod needs a mod.json or audio.ini manifest file.");
	}
	for (int i = 0; i < n; i++) {
		ImGui::PushID(i);
		const char *name = safe(modmgrGetModName(i));
		if (modmgrGetModValid(i)) {
			char label[32];
			snprintf(label, sizeof(label), "##mod_%d", i);
			bool on = modmgrGetModEnabled(i) != 0;
			if (ImGui::Checkbox(label, &on)) {
				if (on) {
					// A mod over the size threshold is not enabled yet. The index is kept for the
					// Large Mod popup, whose Yes button makes the call.
					if (modmgrExceedsThreshold(i)) {
						s_SizeConfirmIdx = i;
						s_SizeConfirmPending = true;
					} else {
						enableMod(i);
					}
				} else {
					modmgrSetEnabled(i, 0);
					modmgrSaveConfig();
				}
				qvguiPlaySound(on ? SND_ON : SND_OFF);
			}
			ImGui::SameLine();
			char shown[200];
			snprintf(shown, sizeof(shown), "%s v%s", name, safe(modmgrGetModVersion(i)));
			const ImVec2 at = ImGui::GetCursorScreenPos();
			const ImVec2 size = ImGui::CalcTextSize(shown);
			// Given the width of the text, so the selectable does not lie under the reorder
			// buttons at the right of the row.
			if (ImGui::Selectable("##modsel", s_SelectedModIdx == i, ImGuiSelectableFlags_AllowOverlap,
					ImVec2(size.x, 0.0f))) {
				s_SelectedModIdx = i;
			}
			char ctx[32];
			snprintf(ctx, sizeof(ctx), "##modctx_%d", i);
			// The context menu attaches to the last item submitted, so this must come straight
			// after the selectable and before the name is drawn over it.
			if (ImGui::BeginPopupContextItem(ctx)) {
				textDisabled(name);
				ImGui::Separator();
				if (ImGui::MenuItem("Delete Mod...")) {
					const char *dir = modmgrGetModDir(i);
					if (dir && dir[0]) {
						// Nothing is deleted here; the request is handed on, and the confirmation
						// is drawn once after the loop.
						qvguiInterfaceRequestModDelete(i, name, dir);
					}
				}
				ImGui::EndPopup();
			}
			ImGui::SetCursorScreenPos(at);
			text(shown);
			char missing[256] = "";
			// Dependencies are checked for enabled mods only. The names reported missing are drawn
			// as a value, not as a format.
			if (modmgrGetModEnabled(i) && modmgrCheckDependencies(i, missing, sizeof(missing)) > 0) {
				ImGui::SameLine();
				char deps[300];
				snprintf(deps, sizeof(deps), "[deps: %s]", missing);
				textColoured(warningColour(220), deps);
			}
			ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 50.0f * scale);
			// The first mod has nothing above it. The disabled button also keeps i - 1 from
			// becoming -1 in the swap.
			ImGui::BeginDisabled(i == 0);
			char up[24], dn[24];
			snprintf(up, sizeof(up), "^##up%d", i);
			snprintf(dn, sizeof(dn), "v##dn%d", i);
			if (ImGui::SmallButton(up)) {
				modmgrSwapOrder(i, i - 1);
				// Keeps the same mod selected after the swap. Moving mod 3 up turns a selection of
				// 3 into 2, and a selection of 2, the mod it passed, into 3.
				if (s_SelectedModIdx == i) {
					s_SelectedModIdx = i - 1;
				} else if (s_SelectedModIdx == i - 1) {
					s_SelectedModIdx = i;
				}
			}
			ImGui::EndDisabled();
			ImGui::SameLine();
			// The last mod has nothing below it, so i + 1 stays inside the table.
			ImGui::BeginDisabled(i == n - 1);
			if (ImGui::SmallButton(dn)) {
				modmgrSwapOrder(i, i + 1);
				if (s_SelectedModIdx == i) {
					s_SelectedModIdx = i + 1;
				} else if (s_SelectedModIdx == i + 1) {
					s_SelectedModIdx = i;
				}
			}
			ImGui::EndDisabled();
		} else {
			ImGui::Bullet();
			ImGui::SameLine();
			textColoured(dangerColour(), name[0] ? name : "(unknown mod)");
			ImGui::SameLine();
			textColoured(dangerColour(204), "[INVALID]");
			const char *err = modmgrGetModValidationError(i);
			if (err && err[0]) {
				ImGui::Indent(20.0f * scale);
				textWrappedColoured(dangerColour(230), err);
				ImGui::Unindent(20.0f * scale);
			}
		}
		ImGui::PopID();
	}
	// Both popups are drawn after the loop, outside the per-mod ids, so each is submitted once
	// whatever the number of mods.
	qvguiInterfaceRenderDeleteConfirm();
	renderLargeModConfirm(scale);
}

} // namespace

// [SECTION] details

namespace {

void renderDetails(void)
{
	if (!s_SelectedId[0]) {
		text("Select a component to see details.");
		return;
	}
	const int idx = findEntry(s_SelectedId);
	// Happens when the selected component dropped out of the snapshot, since a refresh leaves
	// s_SelectedId as it was.
	if (idx < 0) {
		text("(entry not found)");
		return;
	}
	const ModMgrEntry &e = s_Entries[idx];
	char pretty[64];
	prettifyId(e.id, pretty, sizeof(pretty));
	textWrappedColoured(kWhite, pretty);
	ImGui::Separator();
	labelValue("ID:", e.id);
	labelValue("Type:", typeName(e.type));
	if (e.category[0]) {
		labelValue("Category:", e.category);
	}
	ImGui::Spacing();
	if (e.bundled) {
		textColoured(colour(qvguiGetTintInfo(), -1), "Base Game Asset");
		textDisabled("(always enabled — cannot be\npermanently disabled)");
	} else {
		const char *ini = iniNameForType(e.type);
		// Three things are needed to read the manifest: a file name for this type, a directory,
		// and the linked INI parser. Without them the panel goes on to the directory line.
		if (ini[0] && e.dirpath[0] && modsLinked()) {
			char path[1100];
			snprintf(path, sizeof(path), "%s/%s", e.dirpath, ini);
			static ini_section sec;
			// Parsed again on each frame the component is selected, so edits to the file show
			// without a new snapshot. A file that fails to parse just leaves these lines out.
			if (iniParse(path, &sec)) {
				const char *keys[3][2] = { { "name", "Name:" }, { "author", "Author:" }, { "version", "Version:" } };
				for (const auto &k : keys) {
					const char *v = iniGet(&sec, k[0], "");
					if (v && v[0]) {
						labelValue(k[1], v);
					}
				}
				const char *deps = iniGet(&sec, "depends_on", "");
				if (deps && deps[0]) {
					ImGui::Spacing();
					labelValue("Depends on:", deps);
				}
				const char *desc = iniGet(&sec, "description", "");
				if (desc && desc[0]) {
					ImGui::Spacing();
					textWrapped(desc);
				}
			}
		}
		ImGui::Spacing();
		labelValue("Directory:", e.dirpath[0] ? e.dirpath : "(none)");
	}
	ImGui::Spacing();
	ImGui::Separator();
	// The wanted state, so a ticked but unapplied component already reads as enabled.
	if (e.enabled) {
		textColoured(successColour(), "* Enabled");
	} else {
		textColoured(dangerColour(), "* Disabled");
	}
}

void renderModDetails(void)
{
	const int i = s_SelectedModIdx;
	// Also the guard for the calls below: without the mod manager modCount() is 0 and every index
	// is turned away.
	if (i < 0 || i >= modCount()) {
		text("Select a mod to see details.");
		return;
	}
	textWrappedColoured(kWhite, modmgrGetModName(i));
	ImGui::Separator();
	labelValue("ID:", modmgrGetModId(i));
	labelValue("Version:", modmgrGetModVersion(i));
	const char *author = modmgrGetModAuthor(i);
	if (author && author[0]) {
		labelValue("Author:", author);
	}
	const char *fallback = modmgrGetModBaseFallback(i);
	if (fallback && fallback[0]) {
		labelValue("Fallback:", fallback);
	}
	const u32 bytes = modmgrGetModSizeBytes(i);
	// A size of 0 leaves the line out. 512000 bytes is shown as 500.0 KB and 3145728 bytes as 3.0
	// MB.
	if (bytes) {
		char size[48];
		if (bytes < 1048576u) {
			snprintf(size, sizeof(size), "%.1f KB", (double)bytes / 1024.0);
		} else {
			snprintf(size, sizeof(size), "%.1f MB", (double)bytes / 1048576.0);
		}
		labelValue("Size:", size);
	}
	const int deps = modmgrGetModNumDeps(i);
	if (deps > 0) {
		text("Dependencies:");
		for (int d = 0; d < deps; d++) {
			ImGui::Bullet();
			ImGui::SameLine();
			text(modmgrGetModDep(i, d));
		}
	}
	const char *desc = modmgrGetModDescription(i);
	if (desc && desc[0]) {
		textWrapped(desc);
	}
	ImGui::Separator();
	// Read live from the mod manager, not from the component snapshot.
	if (modmgrGetModEnabled(i)) {
		textColoured(successColour(), "* Enabled");
	} else {
		textColoured(dangerColour(), "* Disabled");
	}
}

} // namespace

// [SECTION] validation

namespace {

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 3 and its values start at 4.
void addError(const char *id, bool isError, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void addError(const char *id, bool isError, const char *fmt, ...)
{
	// Further findings are dropped once the list is full, and the earliest 128 stay.
	if (s_NumErrors >= MODMGR_MAX_ERRORS) {
		return;
	}
	ModMgrError &e = s_Errors[s_NumErrors++];
	copyCut(e.id, sizeof(e.id), id);
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(e.msg, sizeof(e.msg), fmt, ap);
	va_end(ap);
	e.isError = isError;
}

bool pathExists(const char *path)
{
	// Files and directories both count as existing; the two are not told apart.
	return platPathType(path) != PLAT_PATH_NONE;
}

/* Each name of a comma-separated list, spaces stripped on both sides, empty names skipped. */
void checkDependsOn(const char *id, const char *list)
{
	// Works on a copy because separators and trailing spaces are overwritten with terminators. "
	// red_a , ,blue_b" yields "red_a" and "blue_b", and the blank middle name is skipped.
	char buf[256];
	copyCut(buf, sizeof(buf), list);
	char *p = buf;
	while (p) {
		// The comma is found before trimming, so the start of the next name is known even after
		// the current one has been shortened.
		char *comma = strchr(p, ',');
		if (comma) {
			*comma = '\0';
		}
		while (*p == ' ') {
			p++;
		}
		size_t n = strlen(p);
		while (n > 0 && p[n - 1] == ' ') {
			p[--n] = '\0';
		}
		// An unknown dependency is a warning, not an error.
		if (n > 0 && !assetCatalogHasEntry(p)) {
			addError(id, false, "Dependency not found in catalog: '%s'", p);
		}
		p = comma ? comma + 1 : nullptr;
	}
}

// Checks the snapshot's mod rows from the outside in: directory, manifest file, parse,
// dependencies. The first failure ends the checks for that component, as the later ones depend on
// it. Results replace the previous run's; neither the catalog nor the ticks change.
void runValidation(void)
{
	s_NumErrors = 0;
	for (int i = 0; i < s_NumEntries; i++) {
		const ModMgrEntry &e = s_Entries[i];
		if (e.bundled) {
			continue;
		}
		if (!e.dirpath[0]) {
			addError(e.id, true, "No directory path registered in catalog");
			continue;
		}
		if (!pathExists(e.dirpath)) {
			addError(e.id, true, "Directory missing: %s", e.dirpath);
			continue;
		}
		const char *ini = iniNameForType(e.type);
		// A type with no manifest name has passed once its directory exists.
		if (!ini[0]) {
			continue;
		}
		char path[1100];
		snprintf(path, sizeof(path), "%s/%s", e.dirpath, ini);
		if (!pathExists(path)) {
			addError(e.id, true, "INI file missing: %s", path);
			continue;
		}
		static ini_section sec;
		// The link test comes first, so iniParse is never called through a null address.
		if (!modsLinked() || !iniParse(path, &sec)) {
			addError(e.id, false, "Could not parse %s (malformed?)", path);
			continue;
		}
		checkDependsOn(e.id, iniGet(&sec, "depends_on", ""));
	}
	s_ValidationDone = true;
	s_ShowValidation = true;
	sysLogPrintf(LOG_NOTE, "MODMGR: validation complete — %d issues found", s_NumErrors);
	for (int i = 0; i < s_NumErrors; i++) {
		sysLogPrintf(s_Errors[i].isError ? LOG_ERROR : LOG_WARNING, "MODMGR VALIDATE [%s]: %s", s_Errors[i].id,
			s_Errors[i].msg);
	}
}

void renderValidationModal(float scale)
{
	const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
	ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(750.0f * scale, 600.0f * scale), ImGuiCond_Always);
	if (!ImGui::BeginPopupModal("Validation Results", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize)) {
		return;
	}
	if (s_NumErrors > 0) {
		textf(nullptr, "%d issue(s) found:", s_NumErrors);
		ImGui::Separator();
		// The negative height leaves 40 scaled units below the list for the Close button.
		ImGui::BeginChild("##validate_scroll", ImVec2(0.0f, -40.0f * scale), true);
		for (int i = 0; i < s_NumErrors; i++) {
			const ModMgrError &e = s_Errors[i];
			textColoured(e.isError ? dangerColour() : warningColour(), e.isError ? "[ERROR]" : "[WARN]");
			ImGui::SameLine();
			text(e.id);
			char line[270];
			// 270 bytes hold the two-space indent and a full message of up to 255 characters
			// without cutting.
			snprintf(line, sizeof(line), "  %s", e.msg);
			textWrapped(line);
			ImGui::Spacing();
		}
		ImGui::EndChild();
	} else {
		const ImVec4 ok = successColour();
		textf(&ok, "All %d components validated OK.", s_NumEntries);
	}
	if (ImGui::Button("Close", ImVec2(120.0f * scale, 28.0f * scale))) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Validate is pressed in the middle of the body; the popup is opened here, at the same id level as
// the modal's begin, so that both use one id.
void renderValidationPopup(float scale)
{
	if (s_ShowValidation) {
		ImGui::OpenPopup("Validation Results");
		s_ShowValidation = false;
	}
	renderValidationModal(scale);
}

} // namespace

// [SECTION] apply flow

namespace {

// Sends only the rows that differ. orig_enabled is left alone, so they still count as pending
// until refreshSnapshot reads the catalog back.
void applyPendingSelectionToCatalog(void)
{
	for (int i = 0; i < s_NumEntries; i++) {
		const ModMgrEntry &e = s_Entries[i];
		if (!e.bundled && e.enabled != e.orig_enabled) {
			assetCatalogSetEnabled(e.id, e.enabled);
		}
	}
}

// Writes the ticks into the catalog now; the mod manager's apply step follows in renderApplyFlow
// on a later frame. closeAfter is remembered until the player presses OK.
void startApply(bool closeAfter)
{
	applyPendingSelectionToCatalog();
	s_ApplyCloseAfterDone = closeAfter;
	s_ApplyFlowState = 1;
}

/* The progress window; 1 when the flow ended with close-after set. */
bool renderApplyFlow(float scale)
{
	if (s_ApplyFlowState <= 0) {
		return false;
	}
	const ImGuiIO &io = ImGui::GetIO();
	ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
		ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(600.0f * scale, 240.0f * scale), ImGuiCond_Always);
	// Taken once at the top because the state can change below. The colour pop at the end must
	// match the push made here, not the new state.
	const bool done = s_ApplyFlowState == 3;
	if (done) {
		ImGui::PushStyleColor(ImGuiCol_WindowBg, successColour(60));
	}
	ImGui::Begin("Applying Changes", nullptr,
		ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
	bool closeScreen = false;
	if (s_ApplyFlowState == 1) {
		text("Applying mod changes...");
		textDisabled("Rebuilding catalog and refreshing assets.");
		ImGui::ProgressBar(0.5f, ImVec2(-1.0f, 24.0f), "");
		// The progress text is on screen for a frame before the work.
		s_ApplyFlowState = 2;
	} else if (s_ApplyFlowState == 2) {
		// The same picture as in state 1 is submitted again, so the window does not change while
		// the work holds up the frame.
		text("Applying mod changes...");
		textDisabled("Rebuilding catalog and refreshing assets.");
		ImGui::ProgressBar(0.5f, ImVec2(-1.0f, 24.0f), "");
		if (modsLinked()) {
			// Must run before the refresh: the snapshot has to read the catalog as the apply step
			// leaves it. Fresh rows start with equal states, so none is pending afterwards.
			modmgrApplyChanges();
		}
		refreshSnapshot();
		s_ApplyFlowState = 3;
	} else {
		text("Apply complete.");
		textDisabled("Catalog changes are live. No restart required.");
		const float bw = 120.0f * scale;
		ImGui::SetCursorPosX((ImGui::GetWindowWidth() - bw) * 0.5f);
		if (ImGui::Button(s_ApplyCloseAfterDone ? "OK & Close" : "OK", ImVec2(bw, 0.0f))) {
			// Read before the flag is cleared two lines down, or OK & Close would not close the
			// screen.
			closeScreen = s_ApplyCloseAfterDone;
			s_ApplyFlowState = 0;
			s_ApplyCloseAfterDone = false;
		}
	}
	ImGui::End();
	if (done) {
		ImGui::PopStyleColor();
	}
	return closeScreen;
}

} // namespace

// [SECTION] body and windows

namespace {

// Only ever sets the flag to 1, so the caller has to zero it before drawing. A null pointer is
// accepted and the request is dropped.
void requestClose(int *outClose)
{
	if (outClose) {
		*outClose = 1;
	}
}

/* Close and the menu cancel input: closes when nothing is pending, else asks. */
void closeOrAsk(int *outClose)
{
	// Both levels must be settled: ticks not yet written to the catalog, and mod changes still
	// waiting for the apply step.
	if (countPending() == 0 && !modsDirty()) {
		requestClose(outClose);
	} else {
		s_OpenUnsaved = true;
	}
	qvguiPlaySound(SND_CLOSE);
}

void renderUnsavedModal(float scale, int *outClose)
{
	// The request is raised by closeOrAsk and turned into an open popup here, next to the modal
	// that uses the same name.
	if (s_OpenUnsaved) {
		ImGui::OpenPopup("Unsaved Changes");
		s_OpenUnsaved = false;
	}
	if (!ImGui::BeginPopupModal("Unsaved Changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
		return;
	}
	text("You have unsaved changes.");
	text("Apply them now, or discard?");
	ImGui::Spacing();
	if (ImGui::Button("Apply & Close", ImVec2(120.0f * scale, 0.0f))) {
		ImGui::CloseCurrentPopup();
		// Does not ask for the close yet. renderApplyFlow reports it when the player confirms the
		// finished apply.
		startApply(true);
		qvguiPlaySound(SND_CONFIRM);
	}
	ImGui::SameLine();
	if (ImGui::Button("Discard & Close", ImVec2(120.0f * scale, 0.0f))) {
		// Pending rows stay in the snapshot unapplied; the next snapshot drops them.
		ImGui::CloseCurrentPopup();
		requestClose(outClose);
		qvguiPlaySound(SND_CLOSE);
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel", ImVec2(80.0f * scale, 0.0f))) {
		ImGui::CloseCurrentPopup();
		qvguiPlaySound(SND_CLOSE);
	}
	ImGui::EndPopup();
}

// The whole screen for both hosts, the hub and the free-standing window. Input is read first, then
// the tabs, the two panes and the button row are drawn, and the popups and the apply window come
// last. It never hides anything itself; a close is passed up through outClose.
void renderModManagerBody(float w, float h, float scale, int *outClose)
{
	const ImGuiStyle &style = ImGui::GetStyle();
	const int frameNow = ImGui::GetFrameCount();
	if (s_FirstDrawFrame < 0) {
		s_FirstDrawFrame = frameNow;
	}
	// If the first draw was on frame 100, a cancel on frames 100 to 104 is ignored and one on
	// frame 105 counts.
	const bool cancelGuarded = frameNow - s_FirstDrawFrame <= MODMGR_CANCEL_GUARD_FRAMES;
	textColoured(kWhite, "MOD MANAGER");
	ImGui::Separator();

	// Tab positions: 0 Installed Mods, 1 By Category, 2 By Mod.
	static const int kTabForPos[3] = { 2, 0, 1 };
	// The inverse of kTabForPos: s_Tab 2, 0 and 1 sit at positions 0, 1 and 2. Change the two
	// together.
	const int pos = s_Tab == 2 ? 0 : s_Tab == 0 ? 1 : 2;
	// Sampled before anything is drawn and used again for the cancel below, so a cancel meant for
	// a popup that was open at the start of the frame does not also close the screen.
	const bool popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
	if (!popupOpen && s_ApplyFlowState == 0) {
		if (qvguiMenuTabPrevPressed()) {
			// Adding 2 modulo 3 steps back one with wrap-around: position 0 goes to 2. Adding -1
			// would give a negative remainder.
			s_ModMgrPendingTab = (pos + 2) % 3;
			qvguiPlaySound(SND_TAB);
		} else if (qvguiMenuTabNextPressed()) {
			s_ModMgrPendingTab = (pos + 1) % 3;
			qvguiPlaySound(SND_TAB);
		}
	}
	// A tab bar the GUI has not seen yet would open on its first tab: it opens on s_Tab's.
	if (s_ModMgrPendingTab < 0 && !GImGui->TabBars.GetByKey(ImGui::GetID("##modmgr_tabs"))) {
		s_ModMgrPendingTab = pos;
	}
	// Taken and cleared at once, so the forced selection lasts for one frame. If it stayed, clicks
	// on other tabs would be overridden.
	const int pending = s_ModMgrPendingTab;
	s_ModMgrPendingTab = -1;
	static const char *const kTabNames[3] = { "Installed Mods", "By Category", "By Mod" };
	if (ImGui::BeginTabBar("##modmgr_tabs")) {
		for (int p = 0; p < 3; p++) {
			if (ImGui::BeginTabItem(kTabNames[p], nullptr, pending == p ? ImGuiTabItemFlags_SetSelected : 0)) {
				// s_Tab follows the tab ImGui reports as selected, whether by click or by shoulder
				// input, and the panes below depend on it.
				s_Tab = kTabForPos[p];
				ImGui::EndTabItem();
			}
		}
		ImGui::EndTabBar();
	}

	// What is left after the header and the 44-unit button row. With h 800, the cursor at 100,
	// scale 1 and a spacing of 4, it is 800 - 100 - 44 - 8 = 648.
	const float paneH = h - ImGui::GetCursorPosY() - 44.0f * scale - 2.0f * style.ItemSpacing.y;
	ImGui::BeginChild("##modmgr_list", ImVec2(0.65f * w - style.ItemSpacing.x, paneH), true);
	if (s_Tab == 2) {
		renderInstalledModsTab(scale);
	} else if (s_Tab == 0) {
		renderByCategoryTab(scale);
	} else {
		renderByModTab(scale);
	}
	ImGui::EndChild();
	ImGui::SameLine();
	ImGui::BeginChild("##modmgr_details", ImVec2(0.35f * w - 2.0f * style.ItemSpacing.x, paneH), true);
	if (s_Tab == 2) {
		renderModDetails();
	} else {
		renderDetails();
	}
	ImGui::EndChild();

	ImGui::Separator();
	// The button row is placed from the bottom of the body, so it does not move with the content
	// above it.
	ImGui::SetCursorPosY(h - 44.0f * scale + style.ItemSpacing.y);
	// Counted after the list was drawn, so a box ticked in this frame already shows in the count
	// and on the Apply button.
	const int pendingCount = countPending();
	const bool dirty = modsDirty();
	if (pendingCount > 0) {
		const ImVec4 warn = warningColour();
		textf(&warn, "%d change(s) pending", pendingCount);
	} else {
		textDisabled("No pending changes");
	}
	ImGui::SameLine(0.0f, 20.0f * scale);
	if (QvButton("Validate", 90.0f * scale, 28.0f * scale)) {
		runValidation();
	}
	ImGui::SameLine();
	char apply[48];
	if (pendingCount > 0) {
		snprintf(apply, sizeof(apply), "Apply Changes (%d)", pendingCount);
	} else {
		// The star stands for mod changes waiting in the mod manager, which have no count of their
		// own.
		snprintf(apply, sizeof(apply), dirty ? "Apply Changes*" : "Apply Changes");
	}
	ImGui::BeginDisabled(pendingCount == 0 && !dirty);
	// The label changes with the count: the id stays.
	char applyId[64];
	snprintf(applyId, sizeof(applyId), "%s###modmgr_apply", apply);
	if (QvButton(applyId, 160.0f * scale, 28.0f * scale)) {
		startApply(false);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	const ImVec4 danger = dangerColour(128);
	ImGui::PushStyleColor(ImGuiCol_Button, danger);
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, dangerColour(179));
	const bool closePressed = ImGui::Button("Close", ImVec2(70.0f * scale, 28.0f * scale));
	ImGui::PopStyleColor(2);
	if (closePressed) {
		closeOrAsk(outClose);
	} else if (!popupOpen && s_ApplyFlowState == 0 && !cancelGuarded && qvguiMenuCancelPressed()) {
		closeOrAsk(outClose);
	}

	// Drawn before the apply window, so pressing Apply & Close brings up the progress window in
	// the same frame.
	renderUnsavedModal(scale, outClose);
	if (renderApplyFlow(scale)) {
		requestClose(outClose);
	}
	renderValidationPopup(scale);
}

} // namespace

// Drops unapplied ticks. The hub calls it when it is shown and whenever this tool becomes active.
// An apply flow in progress is not reset here, unlike in qvguiModManagerShow.
extern "C" void qvguiModManagerRefreshSnapshot(void)
{
	refreshSnapshot();
}

// The caller zeroes closeRequest first and decides what a close means. The hub, for one, ignores
// it during its own opening frames.
extern "C" void qvguiModManagerRenderContent(float w, float h, float scale, int *closeRequest)
{
	renderModManagerBody(w, h, scale, closeRequest);
}

extern "C" void qvguiModManagerShow(void)
{
	// Showing an already visible screen must do nothing, or the refresh would throw away the
	// player's unapplied ticks.
	if (s_Visible) {
		return;
	}
	refreshSnapshot();
	s_ApplyFlowState = 0;
	s_ApplyCloseAfterDone = false;
	s_Visible = true;
	sysLogPrintf(LOG_NOTE, "MODMGR: opened");
}

// Leaves the snapshot as it is; the next show rebuilds it, which is when unapplied ticks go.
extern "C" void qvguiModManagerHide(void)
{
	s_ApplyFlowState = 0;
	s_ApplyCloseAfterDone = false;
	s_Visible = false;
}

extern "C" int qvguiModManagerIsVisible(void)
{
	return s_Visible ? 1 : 0;
}

extern "C" void qvguiModManagerRender(int winW, int winH)
{
	if (!s_Visible) {
		return;
	}
	(void)winW;
	const float scale = qvguiScaleFactor();
	// winH is used only while ImGui reports no display height.
	const float dispH = ImGui::GetIO().DisplaySize.y > 0.0f ? ImGui::GetIO().DisplaySize.y : (float)winH;
	const float menuW = qvguiMenuWidth();
	float x = 0.0f, y = 0.0f;
	qvguiMenuPos(&x, &y);
	// Same position, width and 0.8 height as the hub's panel, so the screen sits in the same place
	// in either host.
	const float panelH = 0.8f * dispH;
	ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
	ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize, ImGuiCond_Always);
	int close = 0;
	// The window covers the whole display. Without NoBringToFrontOnFocus, a click on it would
	// raise it over the separate Applying Changes window.
	if (ImGui::Begin("##modmgr", nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
				| ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings
				| ImGuiWindowFlags_NoBringToFrontOnFocus)) {
		ImDrawList *dl = ImGui::GetWindowDrawList();
		// The host window draws no background, so the panel's fill and border are painted by hand,
		// before the child window is placed over them.
		dl->AddRectFilled(ImVec2(x, y), ImVec2(x + menuW, y + panelH), ImGui::GetColorU32(ImGuiCol_WindowBg), 4.0f);
		dl->AddRect(ImVec2(x, y), ImVec2(x + menuW, y + panelH), qvguiImU32TintInfo(220), 4.0f, 0, 2.0f * scale);
		ImGui::SetCursorScreenPos(ImVec2(x, y));
		ImGui::BeginChild("##modmgr_inner", ImVec2(menuW, panelH), false);
		qvguiSetCursorBelowTitle(qvguiDialogTitleHeight(panelH));
		renderModManagerBody(menuW, panelH, scale, &close);
		ImGui::EndChild();
	}
	// ImGui needs End after Begin even when Begin returns false, so it stands outside the block.
	ImGui::End();
	// Hiding waits until all windows are ended, so the frame in which the player closes the screen
	// is still drawn in full.
	if (close) {
		qvguiModManagerHide();
	}
}
