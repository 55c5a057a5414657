/*
 * The settings view's Catalog tab: a read-only look at the asset catalog
 * and at the content manifest of the current stage, with a self-test of
 * the UI texture path on top. Nothing here changes the catalog.
 *
 * The entries table lists catalog pool indices. The list is gathered and
 * sorted again only when something it depends on changed: the type filter,
 * the search text (both compared with the last rebuild's after the header
 * is drawn, so a change shows on the next frame), the table's sort
 * columns, or the catalog's pool (its size or generation). Every
 * other frame draws only the visible rows, each read from the catalog by
 * its index.
 *
 * The counts line is kept the same way: counted in full when the pool
 * changed, otherwise refreshed by a sweep over a slice of the pool per
 * frame (load states and sources change without the pool changing), whose
 * totals replace the shown ones when the sweep has passed the whole pool.
 *
 * Index:
 *   [SECTION] names
 *   [SECTION] state
 *   [SECTION] sorting
 *   [SECTION] counts
 *   [SECTION] entries table
 *   [SECTION] manifest table
 *   [SECTION] tab
 *   [SECTION] state access
 */
#include "qvgui_catalogbrowser.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "assetcatalog.h"
#include "manifest.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"

// [SECTION] names

/* Every text of the tab goes out unformatted (ids come from mods), in a colour or the disabled one. */
static void s_textColoredV(const ImVec4 *col, bool disabled, const char *fmt, va_list ap)
{
	// Holds 255 characters and the terminator; vsnprintf cuts longer text to fit. The result is
	// drawn as it is, so a '%' inside an id is not read as a format.
	char buf[256];
	vsnprintf(buf, sizeof(buf), fmt, ap);
	// A given colour wins over the disabled flag. The push and the pop below test the same
	// condition, which keeps ImGui's style stack level.
	if (col || disabled) {
		ImGui::PushStyleColor(ImGuiCol_Text, col ? *col : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	}
	ImGui::TextUnformatted(buf);
	if (col || disabled) {
		ImGui::PopStyleColor();
	}
}

// The argument check sits on a declaration of its own because GCC does not accept the attribute on
// a definition. The number is the position of the format string.
static void s_text(const char *fmt, ...) IM_FMTARGS(1);
static void s_text(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	s_textColoredV(nullptr, false, fmt, ap);
	va_end(ap);
}

static void s_textDisabled(const char *fmt, ...) IM_FMTARGS(1);
static void s_textDisabled(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	s_textColoredV(nullptr, true, fmt, ap);
	va_end(ap);
}

// Position 2 here, since the colour comes before the format string.
static void s_textColored(const ImVec4 &col, const char *fmt, ...) IM_FMTARGS(2);
static void s_textColored(const ImVec4 &col, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	s_textColoredV(&col, false, fmt, ap);
	va_end(ap);
}

// Indexed by the entry's type value, so the order must follow the type enum. The 28 names cover 0
// to 27; qvguiCatalogTypeName shows 28 to 31 by number.
static const char *const s_AssetTypeNames[28] = { "None", "Map", "Character", "Skin", "Bot Variant", "Weapon",
	"Texture Pack", "SFX", "Music", "Prop", "Vehicle", "Mission", "UI", "Tool", "Arena", "Body", "Head", "Animation",
	"Texture", "Game Mode", "Voice", "HUD", "Effect", "Model", "Lang", "Bot Profile", "Projectile", "Entity" };
// Indexed by load_state. s_entriesRow checks for 0 to 3 before it indexes, and draws 2 and 3 in
// green.
static const char *const s_LoadStateNames[4] = { "Registered", "Enabled", "Loaded", "Active" };
static const char *const s_ManifestTypeNames[13] = { "Body", "Head", "Stage", "Weapon", "Component", "Model", "Anim",
	"Texture", "Lang", "Audio", "Projectile", "Entity", "Asset" };

/* The catalog's type range: the tab walks 1..31. */
static const s32 TYPE_LAST = 31;

// Returns either a fixed name or buf itself, so the caller's buffer must outlive the use of the
// result and a second call with it may overwrite the first text. Type 18 gives "Texture", 30 gives
// "Type 30" written into buf, and 32 or -1 gives "?".
const char *qvguiCatalogTypeName(s32 type, char *buf, size_t size)
{
	if (type >= 0 && type < (s32)(sizeof(s_AssetTypeNames) / sizeof(s_AssetTypeNames[0]))) {
		return s_AssetTypeNames[type];
	}
	if (type >= 0 && type <= TYPE_LAST && buf && size > 0) {
		// Types the name table does not reach are shown by number.
		snprintf(buf, size, "Type %d", type);
		return buf;
	}
	return "?";
}

/* Characters before the first ':' (4 for an id without one). */
static size_t s_namespaceLen(const char *id)
{
	const char *colon = strchr(id, ':');
	return colon ? (size_t)(colon - id) : 4;
}

// The part of an id before its first ':', copied into buf and cut to its size: "mymod:head_a"
// gives "mymod". A null id, an id without ':' and one that starts with ':' all give the fixed text
// "base", and buf is then left untouched.
const char *qvguiCatalogNamespace(const char *id, char *buf, size_t size)
{
	const char *colon = id ? strchr(id, ':') : nullptr;
	if (!colon || colon == id || !buf || size == 0) {
		return "base";
	}
	// The precision stops the copy at the colon, so the id itself need not be changed or
	// terminated there.
	snprintf(buf, size, "%.*s", (int)(colon - id), id);
	return buf;
}

// Compares the two namespaces in place, without copying them; both ids must be non-null. For
// "ab:x" and "abc:y" the first 2 characters are equal, so the lengths 2 and 3 decide and the
// shorter comes first. Two ids of one namespace give 0, which leaves their order to the caller's
// tie break.
int qvguiCatalogNamespaceCompare(const char *a, const char *b)
{
	const size_t na = s_namespaceLen(a), nb = s_namespaceLen(b);
	const int c = strncmp(a, b, std::min(na, nb));
	if (c != 0) {
		return c;
	}
	return na < nb ? -1 : na > nb ? 1 : 0;
}

// [SECTION] state

static s32 s_FilterType = 0;
// Must stay the same size as s_PrevSearch: a rebuild copies the whole array with memcpy.
static char s_SearchBuf[64];
// -1 is no filter value (0 is all types, 1 to 31 are single ones), so until a rebuild has run the
// filter counts as changed.
static s32 s_PrevFilter = -1;
static char s_PrevSearch[64];
// Pool indices in display order, in a block this code owns and grows in s_entriesTable.
// s_EntSortedCap is the room in elements, and just the first s_EntSortedCount of them are valid.
static s32 *s_EntSortedIdx;
static s32 s_EntSortedCap;
static s32 s_EntSortedCount;
// Starts true so that the first table drawn gathers its list. s_rebuildEntries clears it.
static bool s_EntSortDirty = true;
static s32 s_EntSortColumn = QVGUI_CATCOL_ID;
static bool s_EntSortDescending;
// Goes up by one per rebuild, which lets a caller see whether drawing a frame rebuilt the list.
static u32 s_EntRebuilds;
/* The pool the list was gathered from. */
static s32 s_EntPool = -1;
static u32 s_EntGeneration;

// The manifest table's rows: indices into g_CurrentLoadedManifest.entries, not into the catalog
// pool.
static s32 *s_MfSortedIdx;
static s32 s_MfSortedCap;
static s32 s_MfSortedCount;
static bool s_MfSortDirty = true;
static u16 s_MfPrevNum = 65535;

// [SECTION] sorting

namespace {

// Keeps the entry pointer beside its pool index so that the sort does not look entries up at each
// comparison. The pointer serves the sort alone; what is stored for later frames is the index.
struct SortItem {
	const asset_entry *e;
	s32 idx;
};

/* Reused across rebuilds so a rebuild allocates only when the pool grew. */
std::vector<SortItem> s_Scratch;

// Negative, zero or positive in the manner of strcmp, for one column. Numbers are compared and not
// subtracted, so extreme values cannot overflow. A column without a case of its own sorts by id.
int s_compareEntries(const asset_entry *a, const asset_entry *b, s32 column)
{
	auto num = [](s32 x, s32 y) { return x < y ? -1 : x > y ? 1 : 0; };
	switch (column) {
	case QVGUI_CATCOL_TYPE: return num((s32)a->type, (s32)b->type);
	case QVGUI_CATCOL_STATE: return num((s32)a->load_state, (s32)b->load_state);
	case QVGUI_CATCOL_IDX: return num(a->runtime_index, b->runtime_index);
	case QVGUI_CATCOL_NAMESPACE: return qvguiCatalogNamespaceCompare(a->id, b->id);
	case QVGUI_CATCOL_SRC: return num(a->bundled, b->bundled);
	default: return strcmp(a->id, b->id);
	}
}

void s_sortItems(SortItem *items, s32 count, s32 column, bool descending)
{
	// Pool order breaks ties, so equal keys keep one order whatever the sort does.
	std::sort(items, items + count, [column, descending](const SortItem &x, const SortItem &y) {
		// Descending turns the key test around but not the tie break: two entries of equal type at
		// pool indices 3 and 7 come out as 3, 7 in both directions. An item is not less than
		// itself, which std::sort requires.
		const int c = s_compareEntries(x.e, y.e, column);
		if (c != 0) {
			return descending ? c > 0 : c < 0;
		}
		return x.idx < y.idx;
	});
}

} // namespace

// Sorts a caller's list of pool indices in place by the same rules as the table. It uses a vector
// of its own, so s_Scratch and the shown list are not disturbed. The indices are expected to name
// existing entries; one without an entry is left out of the sort.
void qvguiCatalogBrowserSortIndices(s32 *indices, s32 count, s32 column, bool descending)
{
	if (!indices || count <= 0) {
		return;
	}
	std::vector<SortItem> items;
	items.reserve((size_t)count);
	for (s32 i = 0; i < count; i++) {
		const asset_entry *e = assetCatalogGetByIndex(indices[i]);
		if (e) {
			items.push_back({ e, indices[i] });
		}
	}
	s_sortItems(items.data(), (s32)items.size(), column, descending);
	for (size_t i = 0; i < items.size(); i++) {
		indices[i] = items[i].idx;
	}
}

// Walks the whole pool, keeps the entries that pass the type filter and the search, sorts them and
// writes their indices to s_EntSortedIdx. s_entriesTable must have read the sort column and sized
// the array first.
static void s_rebuildEntries(void)
{
	const s32 pool = assetCatalogGetPoolSize();
	s_Scratch.clear();
	if (s_Scratch.capacity() < (size_t)pool) {
		s_Scratch.reserve((size_t)pool);
	}
	for (s32 i = 0; i < pool; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || (s_FilterType != 0 && (s32)e->type != s_FilterType)) {
			continue;
		}
		// strstr finds the text anywhere in the id, the namespace included, and tells upper from
		// lower case. An empty search lets everything through.
		if (s_SearchBuf[0] && !strstr(e->id, s_SearchBuf)) {
			continue;
		}
		s_Scratch.push_back({ e, i });
	}
	s_sortItems(s_Scratch.data(), (s32)s_Scratch.size(), s_EntSortColumn, s_EntSortDescending);
	// The room is 0 after a failed allocation in s_entriesTable; the list is then empty and
	// nothing is written through the null pointer.
	const s32 n = std::min((s32)s_Scratch.size(), s_EntSortedCap);
	for (s32 i = 0; i < n; i++) {
		s_EntSortedIdx[i] = s_Scratch[(size_t)i].idx;
	}
	s_EntSortedCount = n;
	// Records what this list was built from. s_entriesTable compares the filter and the search
	// with these copies to decide whether the next frame has to rebuild.
	s_PrevFilter = s_FilterType;
	memcpy(s_PrevSearch, s_SearchBuf, sizeof(s_PrevSearch));
	s_EntSortDirty = false;
	s_EntRebuilds++;
}

// [SECTION] counts

namespace {

// mods counts entries that are not bundled. perType is indexed by type value; type 0 is counted
// there too, though the tab lists from 1 on.
struct CatalogCounts {
	s32 total, loaded, mods;
	s32 perType[32];
};

// A pool of 2000 takes four frames: the sweep stops at 512, 1024, 1536 and 2000, and the fourth
// frame publishes the totals.
const s32 COUNT_SWEEP_PER_FRAME = 512;

CatalogCounts s_Counts;    /* shown */
// Kept apart from s_Counts so that a half-finished sweep does not show as a drop in the numbers.
CatalogCounts s_SweepAcc;  /* being gathered */
s32 s_SweepPos;
// No pool has size -1, so the first tick counts in full.
s32 s_CountPool = -1;
u32 s_CountGeneration;

// An entry counts as loaded when its state is past ASSET_STATE_ENABLED. One with a type outside 0
// to 31 still counts in the total but has no slot in perType, which the range check protects.
void s_countOne(CatalogCounts &c, const asset_entry *e)
{
	c.total++;
	c.loaded += e->load_state > ASSET_STATE_ENABLED ? 1 : 0;
	c.mods += e->bundled ? 0 : 1;
	if ((s32)e->type >= 0 && (s32)e->type < 32) {
		c.perType[e->type]++;
	}
}

void s_countsTick(void)
{
	const s32 pool = assetCatalogGetPoolSize();
	const u32 gen = assetCatalogGetGeneration();
	if (pool != s_CountPool || gen != s_CountGeneration) {
		memset(&s_Counts, 0, sizeof(s_Counts));
		for (s32 i = 0; i < pool; i++) {
			if (const asset_entry *e = assetCatalogGetByIndex(i)) {
				s_countOne(s_Counts, e);
			}
		}
		s_CountPool = pool;
		s_CountGeneration = gen;
		// A sweep that was under way has summed entries of the old pool, so it starts again from
		// zero.
		memset(&s_SweepAcc, 0, sizeof(s_SweepAcc));
		s_SweepPos = 0;
		return;
	}
	const s32 end = std::min(pool, s_SweepPos + COUNT_SWEEP_PER_FRAME);
	for (s32 i = s_SweepPos; i < end; i++) {
		if (const asset_entry *e = assetCatalogGetByIndex(i)) {
			s_countOne(s_SweepAcc, e);
		}
	}
	s_SweepPos = end;
	// An empty pool gets here at once, with end at 0, and publishes zeros.
	if (s_SweepPos >= pool) {
		s_Counts = s_SweepAcc;
		memset(&s_SweepAcc, 0, sizeof(s_SweepAcc));
		s_SweepPos = 0;
	}
}

const ImVec4 k_Caption(1.0f, 0.85f, 0.3f, 1.0f);
const ImVec4 k_ModGreen(0.5f, 1.0f, 0.5f, 1.0f);
const ImVec4 k_StateGreen(0.4f, 1.0f, 0.4f, 1.0f);
// Shared by both tables. Sortable is what makes ImGui hand out sort specs, and ScrollY gives the
// table the scrolling region that its frozen header row needs.
const ImGuiTableFlags k_TableFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable |
	ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV |
	ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;

void s_caption(const char *text)
{
	s_textColored(k_Caption, "%s", text);
	ImGui::Separator();
}

/* The first sort column ImGui reports for a table (column 0 ascending when there is none). */
void s_readSort(const ImGuiTableSortSpecs *specs, s32 *column, bool *descending)
{
	*column = 0;
	*descending = false;
	// The specs are null when the table is not sortable. ColumnUserID is the last argument of
	// TableSetupColumn, so the result does not depend on the order the user has dragged the
	// columns into.
	if (specs && specs->SpecsCount > 0) {
		*column = (s32)specs->Specs[0].ColumnUserID;
		*descending = specs->Specs[0].SortDirection == ImGuiSortDirection_Descending;
	}
}

} // namespace

// [SECTION] entries table

static void s_entriesFilterRow(f32 scale)
{
	char buf[16];
	ImGui::SetNextItemWidth(130.0f * scale);
	// The preview may point into buf, which the loop below writes again. That works because
	// BeginCombo draws the preview before it returns.
	const char *preview = s_FilterType == 0 ? "All Types" : qvguiCatalogTypeName(s_FilterType, buf, sizeof(buf));
	if (ImGui::BeginCombo("##cat_type_filter", preview)) {
		if (ImGui::Selectable("All Types", s_FilterType == 0)) {
			s_FilterType = 0;
		}
		for (s32 t = 1; t <= TYPE_LAST; t++) {
			// Gives each choice an id from its type number, so that equal labels could not clash.
			ImGui::PushID(t);
			if (ImGui::Selectable(qvguiCatalogTypeName(t, buf, sizeof(buf)), s_FilterType == t)) {
				s_FilterType = t;
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::SameLine();
	const ImGuiStyle &st = ImGui::GetStyle();
	// The word to the right gets its width and one spacing, and the input takes the rest. With 300
	// pixels left, a word of 42 and a spacing of 8, the input is 250 wide; in a narrow window it
	// stops shrinking at 40 times the scale.
	const f32 word = ImGui::CalcTextSize("Search").x + st.ItemSpacing.x;
	ImGui::SetNextItemWidth(ImMax(40.0f * scale, ImGui::GetContentRegionAvail().x - word));
	ImGui::InputText("##cat_search", s_SearchBuf, sizeof(s_SearchBuf));
	ImGui::SameLine();
	s_textDisabled("Search");
}

// Fills the six cells in the order s_entriesTable sets its columns up; the caller has started the
// row. The values are read from the entry as it is now, while the row's place comes from the last
// sort.
static void s_entriesRow(const asset_entry *e)
{
	char buf[64];
	const bool mod = !e->bundled;
	ImGui::TableNextColumn();
	if (mod) {
		ImGui::PushStyleColor(ImGuiCol_Text, k_ModGreen);
	}
	ImGui::TextUnformatted(e->id);
	if (mod) {
		ImGui::PopStyleColor();
	}
	ImGui::TableNextColumn();
	s_textDisabled("%s", qvguiCatalogTypeName((s32)e->type, buf, sizeof(buf)));
	ImGui::TableNextColumn();
	const s32 st = (s32)e->load_state;
	// The state is checked before it indexes the name table; any other value shows as "?".
	const char *state = st >= 0 && st <= 3 ? s_LoadStateNames[st] : "?";
	if (st >= 2 && st <= 3) {
		s_textColored(k_StateGreen, "%s", state);
	} else {
		s_textDisabled("%s", state);
	}
	ImGui::TableNextColumn();
	if (e->runtime_index < 0) {
		s_textDisabled("--");
	} else {
		s_text("%d", e->runtime_index);
	}
	ImGui::TableNextColumn();
	s_textDisabled("%s", qvguiCatalogNamespace(e->id, buf, sizeof(buf)));
	ImGui::TableNextColumn();
	if (mod) {
		s_textColored(k_ModGreen, "MOD");
	} else {
		s_textDisabled("base");
	}
}

static void s_entriesTable(f32 scale)
{
	const s32 pool = assetCatalogGetPoolSize();
	// Room for the whole pool, since without a filter each entry is a row.
	if (pool > s_EntSortedCap) {
		s32 *grown = (s32 *)realloc(s_EntSortedIdx, (size_t)pool * sizeof(s32));
		if (grown) {
			s_EntSortedIdx = grown;
			s_EntSortedCap = pool;
		} else {
			// A failed realloc leaves the old block alive, so it is freed here. With room and
			// count at 0 the table draws no rows, and the next frame tries to allocate again.
			free(s_EntSortedIdx);
			s_EntSortedIdx = nullptr;
			s_EntSortedCap = 0;
			s_EntSortedCount = 0;
		}
		s_EntSortDirty = true;
	}
	// A cleared and refilled catalog of the same size holds other entries.
	const u32 gen = assetCatalogGetGeneration();
	// Must come before the rows are drawn: the stored indices belong to the pool they were
	// gathered from.
	if (pool != s_EntPool || gen != s_EntGeneration) {
		s_EntPool = pool;
		s_EntGeneration = gen;
		s_EntSortDirty = true;
	}

	// Takes 55 percent of the height that is left and leaves the rest for the manifest below: 220
	// of 400 pixels, but no less than 60 times the scale.
	const f32 h = ImMax(0.55f * ImGui::GetContentRegionAvail().y, 60.0f * scale);
	// EndTable may be called only after BeginTable returned true. A dirty flag set above stays set
	// until the table is drawn.
	if (!ImGui::BeginTable("##cat_entries", 6, k_TableFlags, ImVec2(0.0f, h))) {
		return;
	}
	ImGui::TableSetupColumn("ID", ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_DefaultSort, 3.0f,
		QVGUI_CATCOL_ID);
	ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthStretch, 1.2f, QVGUI_CATCOL_TYPE);
	ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthStretch, 1.0f, QVGUI_CATCOL_STATE);
	ImGui::TableSetupColumn("Idx", ImGuiTableColumnFlags_WidthFixed, 40.0f * scale, QVGUI_CATCOL_IDX);
	ImGui::TableSetupColumn("Namespace", ImGuiTableColumnFlags_WidthFixed, 90.0f * scale, QVGUI_CATCOL_NAMESPACE);
	ImGui::TableSetupColumn("Src", ImGuiTableColumnFlags_WidthFixed, 36.0f * scale, QVGUI_CATCOL_SRC);
	ImGui::TableSetupScrollFreeze(0, 1);

	// This call fixes the table's layout, so all columns and the frozen row must be set up before
	// it.
	ImGuiTableSortSpecs *specs = ImGui::TableGetSortSpecs();
	const bool specsChanged = specs && specs->SpecsDirty;
	if (specsChanged || s_EntSortDirty) {
		s_readSort(specs, &s_EntSortColumn, &s_EntSortDescending);
		s_rebuildEntries();
	}
	if (specs) {
		// ImGui leaves this flag set until the caller clears it; without this the list would be
		// sorted again on each frame.
		specs->SpecsDirty = false;
	}
	ImGui::TableHeadersRow();
	// strcmp stops at the terminator, so bytes left over behind a shortened search text do not
	// count as a change.
	if (s_FilterType != s_PrevFilter || strcmp(s_SearchBuf, s_PrevSearch) != 0) {
		s_EntSortDirty = true;
	}

	ImGuiListClipper clipper;
	clipper.Begin(s_EntSortedCount);
	while (clipper.Step()) {
		for (s32 row = clipper.DisplayStart; row < clipper.DisplayEnd; row++) {
			// The row is started before the lookup, so an index without an entry gives an empty
			// row and the clipper's count of rows still holds.
			ImGui::TableNextRow();
			const asset_entry *e = assetCatalogGetByIndex(s_EntSortedIdx[row]);
			if (e) {
				ImGui::PushID(row);
				s_entriesRow(e);
				ImGui::PopID();
			}
		}
	}
	ImGui::EndTable();
}

// [SECTION] manifest table

static int s_compareManifest(const match_manifest_entry_t &a, const match_manifest_entry_t &b, s32 column)
{
	// The cases are the user ids 1 to 3 from s_manifestSection, not the QVGUI_CATCOL values; 0 is
	// the id column.
	switch (column) {
	case 1: return (int)a.type - (int)b.type;
	case 2: return (int)a.slot_index - (int)b.slot_index;
	case 3: return qvguiCatalogNamespaceCompare(a.id, b.id);
	default: return strcmp(a.id, b.id);
	}
}

// Orders a list of indices and leaves the manifest's own entries where they are.
static void s_manifestSort(const ImGuiTableSortSpecs *specs)
{
	const match_manifest_t &m = g_CurrentLoadedManifest;
	const s32 count = m.entries ? (s32)m.num_entries : 0;
	if (count > s_MfSortedCap) {
		s32 *grown = (s32 *)realloc(s_MfSortedIdx, (size_t)count * sizeof(s32));
		// Neither the dirty flag nor s_MfPrevNum is updated here, so the next frame tries again.
		// The old, smaller block stays in use.
		if (!grown) {
			s_MfSortedCount = 0;
			return;
		}
		s_MfSortedIdx = grown;
		s_MfSortedCap = count;
	}
	// Starts again from 0, 1, 2 and so on, so each entry appears once whatever an earlier, longer
	// or shorter manifest left behind.
	for (s32 i = 0; i < count; i++) {
		s_MfSortedIdx[i] = i;
	}
	s32 column = 0;
	bool descending = false;
	s_readSort(specs, &column, &descending);
	const match_manifest_entry_t *entries = m.entries;
	std::sort(s_MfSortedIdx, s_MfSortedIdx + count, [&](s32 x, s32 y) {
		const int c = s_compareManifest(entries[x], entries[y], column);
		if (c != 0) {
			return descending ? c > 0 : c < 0;
		}
		return x < y;
	});
	s_MfSortedCount = count;
	s_MfPrevNum = (u16)count;
	s_MfSortDirty = false;
}

static void s_manifestSection(f32 scale)
{
	if (!ImGui::BeginChild("ManifestList", ImVec2(0.0f, 300.0f * scale))) {
		// Unlike EndTable, EndChild must be called even when BeginChild returned false.
		ImGui::EndChild();
		return;
	}
	const match_manifest_t &m = g_CurrentLoadedManifest;
	const s32 count = m.entries ? (s32)m.num_entries : 0;
	if (count <= 0) {
		s_textDisabled("No manifest loaded (not in a match or SP stage)");
		// Old rows must not outlive their manifest, as the row accessors below would still report
		// them. The previous count of 0 makes the next manifest with entries sort afresh.
		s_MfSortedCount = 0;
		s_MfPrevNum = 0;
		ImGui::EndChild();
		return;
	}
	s_text("Entries: %d", count);
	const f32 h = ImMax(60.0f * scale, ImGui::GetContentRegionAvail().y - 4.0f * scale);
	if (ImGui::BeginTable("##manifest_entries", 4, k_TableFlags, ImVec2(0.0f, h))) {
		ImGui::TableSetupColumn("ID", ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_DefaultSort, 3.0f, 0);
		ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthStretch, 1.0f, 1);
		ImGui::TableSetupColumn("Slot", ImGuiTableColumnFlags_WidthFixed, 36.0f * scale, 2);
		ImGui::TableSetupColumn("Namespace", ImGuiTableColumnFlags_WidthFixed, 90.0f * scale, 3);
		ImGui::TableSetupScrollFreeze(0, 1);
		ImGuiTableSortSpecs *specs = ImGui::TableGetSortSpecs();
		if ((specs && specs->SpecsDirty) || s_MfSortDirty || count != (s32)s_MfPrevNum) {
			s_manifestSort(specs);
		}
		if (specs) {
			specs->SpecsDirty = false;
		}
		ImGui::TableHeadersRow();
		ImGuiListClipper clipper;
		// The smaller of the two counts keeps both reads in range: the sorted list is empty after
		// a failed allocation.
		clipper.Begin(std::min(s_MfSortedCount, count));
		char buf[64];
		while (clipper.Step()) {
			for (s32 row = clipper.DisplayStart; row < clipper.DisplayEnd; row++) {
				const match_manifest_entry_t &e = m.entries[s_MfSortedIdx[row]];
				ImGui::TableNextRow();
				ImGui::PushID(row);
				ImGui::TableNextColumn();
				ImGui::TextUnformatted(e.id);
				ImGui::TableNextColumn();
				// The name table ends at 12; a higher type shows as "?".
				s_textDisabled("%s", e.type <= 12 ? s_ManifestTypeNames[e.type] : "?");
				ImGui::TableNextColumn();
				if (e.slot_index == MANIFEST_SLOT_MATCH) {
					s_textDisabled("all");
				} else {
					s_text("%d", (int)e.slot_index);
				}
				ImGui::TableNextColumn();
				s_textDisabled("%s", qvguiCatalogNamespace(e.id, buf, sizeof(buf)));
				ImGui::PopID();
			}
		}
		ImGui::EndTable();
	}
	ImGui::EndChild();
}

// [SECTION] tab

static void s_textureSelfTest(f32 scale)
{
	s_textColored(ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(-1)), "D5.0a Texture Bridge Spike");
	ImGui::SameLine();
	s_textDisabled("catalog id: ui/test_panel");
	// 0 means there is no texture. The test looks at the id alone and does not check any pixels.
	const u32 tex = qvguiThemeGetTexture("ui/test_panel");
	if (tex) {
		ImGui::Image((ImTextureID)(intptr_t)tex, ImVec2(64.0f * scale, 64.0f * scale), ImVec2(0.0f, 0.0f),
			ImVec2(1.0f, 1.0f));
		s_textDisabled("PASS: ImGui::Image() rendered via qvguiGetUiTexture()");
	} else {
		s_textColored(ImVec4(1.0f, 0.3f, 0.3f, 1.0f), "FAIL: qvguiGetUiTexture() returned NULL");
	}
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
}

static void s_countsSection(void)
{
	// Comes before the text, so the first frame already shows a full count.
	s_countsTick();
	s_caption("Asset Catalog");
	s_text("Total registered: %d", s_Counts.total);
	ImGui::SameLine();
	s_textDisabled("  Loaded: %d", s_Counts.loaded);
	ImGui::SameLine();
	s_textDisabled("  Mod-overridden: %d", s_Counts.mods);
	ImGui::Columns(2, "##cat_type_cols", false);
	char buf[16];
	for (s32 t = 1; t <= TYPE_LAST; t++) {
		// A skipped type does not advance the column either, so the two columns fill without gaps.
		if (s_Counts.perType[t] == 0) {
			continue;
		}
		s_textDisabled("%-12s  %d", qvguiCatalogTypeName(t, buf, sizeof(buf)), s_Counts.perType[t]);
		ImGui::NextColumn();
	}
	// Back to one column, or what follows would be laid out in two.
	ImGui::Columns(1);
}

// The count sweep advances only from here, so it stands still while the tab is not drawn. The
// filter row comes before the table, which then sees an edit in the same frame.
void renderSettingsCatalog(f32 scale)
{
	s_textureSelfTest(scale);
	s_countsSection();
	ImGui::Spacing();
	s_caption("Entries");
	s_entriesFilterRow(scale);
	s_entriesTable(scale);
	ImGui::Spacing();
	s_caption("Current Stage Manifest");
	s_manifestSection(scale);
}

// [SECTION] state access

void qvguiCatalogBrowserSetFilter(s32 type, const char *search)
{
	// A type outside 0 to 31 selects all types, a null search clears the text, and a search is cut
	// to 63 characters. The list follows after two draws: the first notices the change below its
	// header and the second rebuilds.
	s_FilterType = type >= 0 && type <= TYPE_LAST ? type : 0;
	snprintf(s_SearchBuf, sizeof(s_SearchBuf), "%s", search ? search : "");
}

s32 qvguiCatalogBrowserRowCount(void)
{
	return s_EntSortedCount;
}

s32 qvguiCatalogBrowserRowPoolIndex(s32 row)
{
	// -1 for a row outside the list. A valid result can be passed to assetCatalogGetByIndex.
	return row >= 0 && row < s_EntSortedCount ? s_EntSortedIdx[row] : -1;
}

u32 qvguiCatalogBrowserRebuildCount(void)
{
	return s_EntRebuilds;
}

// Copies the totals last shown, without counting anew. Each pointer may be null when its value is
// not wanted.
void qvguiCatalogBrowserCounts(s32 *total, s32 *loaded, s32 *mods, s32 perType[32])
{
	if (total) {
		*total = s_Counts.total;
	}
	if (loaded) {
		*loaded = s_Counts.loaded;
	}
	if (mods) {
		*mods = s_Counts.mods;
	}
	if (perType) {
		memcpy(perType, s_Counts.perType, sizeof(s_Counts.perType));
	}
}

s32 qvguiCatalogBrowserManifestRowCount(void)
{
	return s_MfSortedCount;
}

s32 qvguiCatalogBrowserManifestRow(s32 row)
{
	// An index into the manifest's entries, or -1 for a row outside the list.
	return row >= 0 && row < s_MfSortedCount ? s_MfSortedIdx[row] : -1;
}

// Puts filter, sort and counts back to their starting values, with pool sizes of -1 so that the
// next draw gathers and counts everything. The index arrays keep their memory, and s_EntRebuilds
// runs on, so a test has to compare it with a value read earlier.
void qvguiCatalogBrowserResetForTests(void)
{
	s_FilterType = 0;
	s_SearchBuf[0] = 0;
	s_PrevFilter = -1;
	s_PrevSearch[0] = 0;
	s_EntSortedCount = 0;
	s_EntSortDirty = true;
	s_EntSortColumn = QVGUI_CATCOL_ID;
	s_EntSortDescending = false;
	s_EntPool = -1;
	s_MfSortedCount = 0;
	s_MfSortDirty = true;
	s_MfPrevNum = 65535;
	s_CountPool = -1;
	memset(&s_Counts, 0, sizeof(s_Counts));
	memset(&s_SweepAcc, 0, sizeof(s_SweepAcc));
	s_SweepPos = 0;
}
