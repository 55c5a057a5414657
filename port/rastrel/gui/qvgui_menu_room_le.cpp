/*
 * The room screen's level editor tab: a staging area for an asset sandbox.
 * The left panel browses the asset catalog by type and search text and
 * "spawns" the chosen asset into a table of object records; the right
 * panel lists the records and edits one (scale, collision, interaction,
 * texture override); the overlay window shows the editor's status while
 * it is active. The records live only here: nothing places them in a
 * stage, and the overlay's camera readout is a fixed placeholder.
 *
 * The catalog list is a copy of ids and types built for one type filter
 * and rebuilt when the filter changes; it and the records are bounded
 * (512 and 128). The filter, search, list and records survive room
 * sessions: only roomLeReset forgets them.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] catalog list
 *   [SECTION] left panel
 *   [SECTION] object panel
 *   [SECTION] overlay
 *   [SECTION] lifecycle
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_SELECT 3
#define SOUND_VALUE 10
#define SOUND_BACK 13

// Room for 63 characters and the terminator. The precision in leCatalogCollect's "%.63s" is this
// value less one, so the two change together.
#define LE_ID_LEN 64
#define LE_CATALOG_MAX 512
#define LE_SPAWNED_MAX 128
// The texture combo offers at most this many entries, however many textures the catalog holds.
#define LE_TEX_ITEMS_MAX 32
// Not a catalog type: leBuildCatalog tests for it before any cast to asset_type_e.
#define LE_TYPE_ALL (-1)

// [SECTION] state

struct le_type_filter_t {
	const char *label;
	int type;
};

// s_LETypeFilter is an index into this table. "All" has to stay first, because both s_clampFilter
// and roomLeReset fall back to index 0.
static const le_type_filter_t s_LETypeFilters[] = {
	{"All", LE_TYPE_ALL},
	{"Props", ASSET_PROP},
	{"Characters", ASSET_CHARACTER},
	{"Weapons", ASSET_WEAPON},
	{"Models", ASSET_MODEL},
	{"Vehicles", ASSET_VEHICLE},
	{"Maps", ASSET_MAP},
	{"Textures", ASSET_TEXTURE},
	{"Skins", ASSET_SKIN},
};
#define LE_FILTER_COUNT ((s32)(sizeof(s_LETypeFilters) / sizeof(s_LETypeFilters[0])))

struct le_cat_entry_t {
	char id[LE_ID_LEN];
	int type;
};

// One spawned object, as plain data that is copied by assignment when s_deleteSpawned fills a gap.
// Only the first s_LENumSpawned records of the table are live; later slots may still hold old
// contents.
struct le_spawned_t {
	char id[LE_ID_LEN];
	int asset_type;
	float pos[3];
	float scale[3];
	bool uniform_scale;
	// -1 for the default texture, otherwise the position (0 to 31) picked in the texture combo,
	// not a catalog id.
	int tex_override_idx;
	bool collision;
	// Index into s_LEInteractNames.
	int interaction;
};

static const char *const s_LEInteractNames[] = {"Static", "Pickup", "Use", "Door"};
// Has to equal the number of names above, since it bounds every lookup in that table.
#define LE_INTERACT_COUNT 4

static s32 s_LETypeFilter;
static le_cat_entry_t s_LECatalog[LE_CATALOG_MAX];
static s32 s_LECatalogCount;
static bool s_LECatalogBuilt;
// The asset type the list was built for, not the filter's table index. renderLevelEditorTab
// compares it with the current filter's type to notice a stale list.
static int s_LECatalogBuiltType;
static char s_LESearch[LE_ID_LEN];
// A copy of the chosen id rather than a list index, so the choice outlives a rebuild of the
// catalog list under another filter. An empty string means nothing is chosen.
static char s_LESelId[LE_ID_LEN];
static int s_LESelType;
static le_spawned_t s_LESpawned[LE_SPAWNED_MAX];
static s32 s_LENumSpawned;
// Index of the record being edited, -1 for none. Code that reads the record goes through
// s_validSelection first.
static s32 s_LESelectedSpawned = -1;
static bool s_LEActive;

static const ImVec4 s_LabelColour(0.7f, 0.7f, 0.9f, 1.0f);
static const ImVec4 s_HintColour(0.8f, 0.7f, 0.3f, 1.0f);
static const ImVec4 s_SelectedColour(1.0f, 0.85f, 0.3f, 1.0f);


// Draws text without treating it as a format, so a "%" in a catalog id shows as it is.
static void s_text(const char *text)
{
	ImGui::TextUnformatted(text);
}

static void s_colouredText(const ImVec4 &colour, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, colour);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_glowText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_disabledText(const char *text)
{
	s_colouredText(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], text);
}

static const char *s_typeTag(int type)
{
	switch (type) {
	case ASSET_MAP: return "MAP";
	case ASSET_CHARACTER: return "CHR";
	case ASSET_SKIN: return "SKN";
	case ASSET_WEAPON: return "WPN";
	case ASSET_PROP: return "PROP";
	case ASSET_VEHICLE: return "VEH";
	case ASSET_ARENA: return "AREA";
	case ASSET_BODY: return "BODY";
	case ASSET_HEAD: return "HEAD";
	case ASSET_TEXTURE: return "TEX";
	case ASSET_AUDIO: return "SFX";
	case ASSET_MODEL: return "MDL";
	default: return "???";
	}
}

// Any index outside the table becomes 0, the "All" row: with nine rows, 8 stays 8, while 9 and -1
// both give 0.
static s32 s_clampFilter(s32 v)
{
	return v < 0 || v >= LE_FILTER_COUNT ? 0 : v;
}

static bool s_validSelection(void)
{
	return s_LESelectedSpawned >= 0 && s_LESelectedSpawned < s_LENumSpawned;
}

// [SECTION] catalog list

void leCatalogCollect(const struct asset_entry *entry, void *userdata)
{
	(void)userdata;
	// Once the list is full, further entries are dropped while the walk goes on. Under "All" the
	// types arrive in ascending order, so with 600 entries the first 512 are kept and the highest
	// types are the ones missing.
	if (!entry || s_LECatalogCount >= LE_CATALOG_MAX) {
		return;
	}
	le_cat_entry_t &e = s_LECatalog[s_LECatalogCount++];
	// The id is cut to fit and copied, so drawing the list later does not depend on the catalog's
	// entry.
	snprintf(e.id, sizeof(e.id), "%.63s", entry->id);
	e.type = (int)entry->type;
}

void leBuildCatalog(void)
{
	s_LETypeFilter = s_clampFilter(s_LETypeFilter);
	const int type = s_LETypeFilters[s_LETypeFilter].type;
	// The callback appends at the count, so it must be zero before the walk starts or the old
	// entries would stay in front.
	s_LECatalogCount = 0;
	if (type == LE_TYPE_ALL) {
		for (int t = ASSET_MAP; t < ASSET_TYPE_COUNT; t++) {
			assetCatalogIterateByType((asset_type_e)t, leCatalogCollect, nullptr);
		}
	} else {
		assetCatalogIterateByType((asset_type_e)type, leCatalogCollect, nullptr);
	}
	// Set even when the walk found nothing. An empty result therefore counts as built and is not
	// walked again each frame.
	s_LECatalogBuilt = true;
	s_LECatalogBuiltType = type;
}

/* The first 63 characters of text, lower-cased. */
static void s_lowerCopy(char *out, const char *text)
{
	size_t i = 0;
	// Stops one short of LE_ID_LEN to leave room for the terminator; out must hold LE_ID_LEN
	// bytes.
	for (; i < LE_ID_LEN - 1 && text[i]; i++) {
		// tolower takes only unsigned char values or EOF, so a byte above 127 in a signed char has
		// to be cast first.
		out[i] = (char)tolower((unsigned char)text[i]);
	}
	out[i] = '\0';
}

// [SECTION] left panel

static void s_typeCombo(f32 width)
{
	s_colouredText(s_LabelColour, "Asset Type");
	ImGui::SetNextItemWidth(width);
	// Indexes the table directly and relies on renderLevelEditorTab having clamped the filter
	// earlier in the frame.
	if (roomBeginCombo("##le_type", s_LETypeFilters[s_LETypeFilter].label)) {
		for (s32 i = 0; i < LE_FILTER_COUNT; i++) {
			const bool selected = i == s_LETypeFilter;
			if (ImGui::Selectable(s_LETypeFilters[i].label, selected)) {
				s_LETypeFilter = i;
				// Only marks the list stale. The rows drawn later in this frame still come from
				// the old list, and the next renderLevelEditorTab call rebuilds it.
				s_LECatalogBuilt = false;
				qvguiPlaySound(SOUND_VALUE);
			}
			if (selected) {
				ImGui::SetItemDefaultFocus();
			}
		}
		ImGui::EndCombo();
	}
}

static void s_catalogList(f32 panelH, f32 s)
{
	char line[LE_ID_LEN + 32];
	snprintf(line, sizeof(line), "Catalog  (%d entries)", (int)s_LECatalogCount);
	s_text(line);
	const ImGuiStyle &style = ImGui::GetStyle();
	// The list takes the height left after the Spawn button, three item gaps and the bottom
	// padding. At scale 1 with panelH 600, the cursor at 150, spacing 4 and padding 8, that is 600
	// - 150 - 39 - 12 - 8 = 391. The next line keeps at least 90 scaled units on a short panel.
	f32 listH = panelH - ImGui::GetCursorPosY() - 39.0f * s - 3.0f * style.ItemSpacing.y - style.WindowPadding.y;
	listH = listH < 90.0f * s ? 90.0f * s : listH;
	if (ImGui::BeginChild("##le_catlist", ImVec2(0.0f, listH), ImGuiChildFlags_Border,
				ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
		char needle[LE_ID_LEN];
		// The search text is lowered once per frame and each id as it is tested, so the match
		// ignores case and may fall anywhere in the id. An empty search skips the test and shows
		// every row.
		s_lowerCopy(needle, s_LESearch);
		for (s32 i = 0; i < s_LECatalogCount; i++) {
			const le_cat_entry_t &e = s_LECatalog[i];
			if (needle[0]) {
				char hay[LE_ID_LEN];
				s_lowerCopy(hay, e.id);
				if (!strstr(hay, needle)) {
					continue;
				}
			}
			// The row's label is only its id: a catalog id from a mod is
			// drawn as it is, never read as a label with "##" in it.
			char rowId[24];
			// Built from the list index, not the visible row number, so a row keeps its ImGui id
			// while the search text hides its neighbours.
			snprintf(rowId, sizeof(rowId), "##lecat%d", (int)i);
			const ImVec2 at = ImGui::GetCursorPos();
			if (ImGui::Selectable(rowId, strcmp(e.id, s_LESelId) == 0, ImGuiSelectableFlags_AllowOverlap)) {
				snprintf(s_LESelId, sizeof(s_LESelId), "%s", e.id);
				s_LESelType = e.type;
				qvguiPlaySound(SOUND_VALUE);
			}
			ImGui::SameLine();
			// Goes back to the row's start so the text is drawn on top of the Selectable, whose
			// own label is invisible.
			ImGui::SetCursorPos(at);
			snprintf(line, sizeof(line), "[%s] %s", s_typeTag(e.type), e.id);
			s_text(line);
		}
	}
	// ImGui wants EndChild after every BeginChild, even one that returned false, so it stands
	// outside the if.
	ImGui::EndChild();
}

// Appends a record for the chosen asset and selects it. It checks neither the table's room nor the
// chosen id: the caller's canSpawn test has to hold first.
static void s_spawn(void)
{
	le_spawned_t &o = s_LESpawned[s_LENumSpawned];
	// The slot may hold a record from before a delete or a clear, so it is emptied before the
	// fields are set.
	o = {};
	snprintf(o.id, sizeof(o.id), "%s", s_LESelId);
	o.asset_type = s_LESelType;
	o.pos[0] = 0.0f;
	o.pos[1] = 100.0f;
	o.pos[2] = 0.0f;
	o.scale[0] = o.scale[1] = o.scale[2] = 1.0f;
	o.uniform_scale = true;
	o.tex_override_idx = -1;
	o.collision = true;
	o.interaction = 0;
	// With three records, the new one sits at index 3, becomes the selection, and the count goes
	// to 4.
	s_LESelectedSpawned = s_LENumSpawned++;
	sysLogPrintf(LOG_NOTE, "LEVEL_EDITOR: spawned \"%s\" (type %d) at (%.1f, %.1f, %.1f)", o.id, o.asset_type,
			(double)o.pos[0], (double)o.pos[1], (double)o.pos[2]);
	qvguiPlaySound(SOUND_SELECT);
}

void renderLevelEditorTab(f32 panelW, f32 panelH)
{
	s_LETypeFilter = s_clampFilter(s_LETypeFilter);
	// Runs before anything is drawn, so the list matches the filter chosen in an earlier frame.
	// The type is compared as well as the flag.
	if (!s_LECatalogBuilt || s_LECatalogBuiltType != s_LETypeFilters[s_LETypeFilter].type) {
		leBuildCatalog();
	}
	const f32 s = qvguiScaleFactor();
	if (ImGui::BeginChild("##le_left", ImVec2(panelW, panelH))) {
		s_glowText("Level Editor");
		s_disabledText("Spawn catalog assets into an empty level and explore freely.");
		ImGui::Separator();
		const f32 fieldW = panelW - 2.0f * ImGui::GetStyle().WindowPadding.x;
		s_typeCombo(fieldW);
		s_text("Search");
		ImGui::SetNextItemWidth(fieldW);
		ImGui::InputText("##le_search", s_LESearch, sizeof(s_LESearch));
		s_catalogList(panelH, s);
		// Needs an active editor, a chosen id and a free slot. The chosen id may be one that the
		// current filter or search hides.
		const bool canSpawn = s_LEActive && s_LESelId[0] && s_LENumSpawned < LE_SPAWNED_MAX;
		ImGui::BeginDisabled(!canSpawn);
		if (ImGui::Button("Spawn at Camera##le_spawn", ImVec2(ImGui::GetContentRegionAvail().x, 39.0f * s))
				&& canSpawn) {
			s_spawn();
		}
		ImGui::EndDisabled();
		if (!s_LEActive) {
			s_colouredText(s_HintColour, "Launch the editor below to enable spawning.");
		}
	}
	ImGui::EndChild();
}

// [SECTION] object panel

/*
 * Removes record idx: the last record moves into its place. A selection of
 * the moved record follows it; any selection left at or beyond the new
 * count goes to the new last record (none when nothing is left).
 */
static void s_deleteSpawned(s32 idx)
{
	// With five records, deleting index 1 copies record 4 into slot 1 and leaves four; a selection
	// of 4 becomes 1. Deleting index 4 while it is selected moves the selection to 3. Deleting the
	// only record leaves -1. The caller must pass a live index.
	const s32 last = s_LENumSpawned - 1;
	if (idx < last) {
		s_LESpawned[idx] = s_LESpawned[last];
	}
	s_LENumSpawned--;
	if (s_LESelectedSpawned == last && idx != last) {
		s_LESelectedSpawned = idx;
	}
	if (s_LESelectedSpawned >= s_LENumSpawned) {
		s_LESelectedSpawned = s_LENumSpawned - 1;
	}
	qvguiPlaySound(SOUND_BACK);
}

static void s_spawnedList(f32 panelW, f32 panelH, f32 s)
{
	s32 remove = -1;
	if (ImGui::BeginChild("##le_spawned_list", ImVec2(0.0f, 0.38f * panelH), ImGuiChildFlags_None,
				ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
		if (s_LENumSpawned == 0) {
			s_disabledText("(none yet)");
		}
		// The row leaves room for its delete button inside the list, so the
		// button is never clipped away on a narrow panel.
		const ImGuiStyle &style = ImGui::GetStyle();
		const f32 buttonW = ImGui::CalcTextSize("X").x + 2.0f * style.FramePadding.x;
		// The row is the panel width less a margin, cut to what the button leaves free. At scale 1
		// with panelW 300 the first figure is 252; with 270 available, a button of 20 and spacing
		// 8, the limit is 242 and wins.
		f32 rowW = panelW - 48.0f * s;
		const f32 roomW = ImGui::GetContentRegionAvail().x - buttonW - style.ItemSpacing.x;
		rowW = rowW > roomW ? roomW : rowW;
		// A Selectable given width 0 stretches over the free width and would run under the button,
		// so the width stays at least 1.
		rowW = rowW < 1.0f ? 1.0f : rowW;
		for (s32 i = 0; i < s_LENumSpawned; i++) {
			char id[24];
			snprintf(id, sizeof(id), "##obj%d", (int)i);
			const ImVec2 at = ImGui::GetCursorPos();
			if (ImGui::Selectable(id, i == s_LESelectedSpawned, ImGuiSelectableFlags_AllowOverlap,
						ImVec2(rowW, 0.0f))) {
				s_LESelectedSpawned = i;
				qvguiPlaySound(SOUND_VALUE);
			}
			// Where the next row should start. The cursor is moved about below to place the text
			// and the button, and is brought back down to this height if it ends above it.
			const ImVec2 after = ImGui::GetCursorPos();
			ImGui::SameLine();
			const f32 buttonX = ImGui::GetCursorPosX();
			// The id stays inside its row, clear of the button.
			ImGui::PushClipRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), true);
			ImGui::SetCursorPos(at);
			s_text(s_LESpawned[i].id);
			ImGui::PopClipRect();
			ImGui::SetCursorPos(ImVec2(buttonX, at.y));
			// The text after "##" makes each button's id unique, since all of them show the same
			// "X".
			snprintf(id, sizeof(id), "X##d%d", (int)i);
			if (ImGui::SmallButton(id)) {
				remove = i;
			}
			if (ImGui::GetCursorPosY() < after.y) {
				ImGui::SetCursorPosY(after.y);
			}
		}
	}
	ImGui::EndChild();
	// After the walk, so no row is drawn from a record already moved.
	if (remove >= 0) {
		s_deleteSpawned(remove);
	}
}

static void s_rowLabel(const char *label, f32 labelW)
{
	s_text(label);
	ImGui::SameLine(labelW);
}

/* The start of a field line with no label of its own. */
static void s_fieldIndent(f32 labelW)
{
	// A line's cursor starts at the window padding, so adding labelW less that padding lands on
	// the column s_rowLabel uses: with padding 8 and labelW 80, 8 + 80 - 8 = 80.
	ImGui::SetCursorPosX(ImGui::GetCursorPosX() + labelW - ImGui::GetStyle().WindowPadding.x);
}

static void s_textureOverride(le_spawned_t &o, f32 fieldW)
{
	const s32 texCount = assetCatalogGetCountByType(ASSET_TEXTURE);
	if (texCount <= 0) {
		s_disabledText("(no textures in catalog)");
		return;
	}
	// With 40 textures the combo lists "Texture 0" to "Texture 31", and "(40 total)" appears
	// beside it.
	const s32 items = texCount < LE_TEX_ITEMS_MAX ? texCount : LE_TEX_ITEMS_MAX;
	ImGui::SetNextItemWidth(fieldW);
	if (roomBeginCombo("##le_tex", o.tex_override_idx < 0 ? "Default" : "Custom")) {
		if (ImGui::Selectable("Default", o.tex_override_idx < 0)) {
			o.tex_override_idx = -1;
			qvguiPlaySound(SOUND_VALUE);
		}
		for (s32 i = 0; i < items; i++) {
			char label[32];
			snprintf(label, sizeof(label), "Texture %d", (int)i);
			if (ImGui::Selectable(label, o.tex_override_idx == i)) {
				o.tex_override_idx = i;
				qvguiPlaySound(SOUND_VALUE);
			}
		}
		ImGui::EndCombo();
	}
	if (texCount > LE_TEX_ITEMS_MAX) {
		char total[32];
		snprintf(total, sizeof(total), "(%d total)", (int)texCount);
		ImGui::SameLine();
		s_disabledText(total);
	}
}

static void s_properties(f32 panelW, f32 s)
{
	ImGui::Separator();
	s_glowText("Properties");
	if (!s_validSelection()) {
		s_text("Select a spawned object to edit.");
		return;
	}
	// A reference into the table: the widgets below write straight to the record, so edits take
	// effect at once with no apply step.
	le_spawned_t &o = s_LESpawned[s_LESelectedSpawned];
	const ImGuiStyle &style = ImGui::GetStyle();
	const f32 labelW = 80.0f * s;
	f32 fieldW = panelW - labelW - 2.0f * style.WindowPadding.x - style.ItemSpacing.x;
	fieldW = fieldW < 90.0f * s ? 90.0f * s : fieldW;
	char line[96];

	s_rowLabel("Position:", labelW);
	snprintf(line, sizeof(line), "(%.0f, %.0f, %.0f)", (double)o.pos[0], (double)o.pos[1], (double)o.pos[2]);
	s_disabledText(line);

	s_rowLabel("Scale", labelW);
	ImGui::Checkbox("Uniform", &o.uniform_scale);
	if (o.uniform_scale) {
		s_fieldIndent(labelW);
		ImGui::SetNextItemWidth(fieldW);
		// The slider edits X and copies it to Y and Z only when it changes. Ticking "Uniform"
		// alone leaves differing axes as they were until the slider moves.
		if (ImGui::SliderFloat("##le_scaleU", &o.scale[0], 0.1f, 10.0f, "%.2f")) {
			o.scale[1] = o.scale[2] = o.scale[0];
		}
	} else {
		static const char *const axes[] = {"X##le_scaleX", "Y##le_scaleY", "Z##le_scaleZ"};
		for (s32 a = 0; a < 3; a++) {
			s_fieldIndent(labelW);
			ImGui::SetNextItemWidth(fieldW);
			ImGui::SliderFloat(axes[a], &o.scale[a], 0.1f, 10.0f, "%.2f");
		}
	}

	s_rowLabel("Collision", labelW);
	ImGui::Checkbox("Enabled", &o.collision);

	s_rowLabel("Interaction", labelW);
	// Brought into range before it is used to look up the name for the combo's preview.
	o.interaction = o.interaction < 0 || o.interaction >= LE_INTERACT_COUNT ? 0 : o.interaction;
	ImGui::SetNextItemWidth(fieldW);
	if (roomBeginCombo("##le_interact", s_LEInteractNames[o.interaction])) {
		for (s32 i = 0; i < LE_INTERACT_COUNT; i++) {
			if (ImGui::Selectable(s_LEInteractNames[i], i == o.interaction)) {
				o.interaction = i;
				qvguiPlaySound(SOUND_VALUE);
			}
		}
		ImGui::EndCombo();
	}

	s_rowLabel("Texture Override", labelW);
	s_textureOverride(o, fieldW);
}

void renderLevelEditorObjectPanel(f32 panelW, f32 panelH)
{
	const f32 s = qvguiScaleFactor();
	if (ImGui::BeginChild("##le_right_outer", ImVec2(panelW, panelH), ImGuiChildFlags_Border)) {
		char line[48];
		snprintf(line, sizeof(line), "Spawned Objects  (%d)", (int)s_LENumSpawned);
		s_glowText(line);
		ImGui::Separator();
		s_spawnedList(panelW, panelH, s);
		s_properties(panelW, s);
		ImGui::Separator();
		// The button exists only while there are records; a width of -FLT_MIN stretches it to the
		// right edge.
		if (s_LENumSpawned > 0 && ImGui::Button("Clear All##le_clearall", ImVec2(-FLT_MIN, 36.0f * s))) {
			// Only the count is reset. The old records stay in the array unread until s_spawn
			// overwrites them.
			s_LENumSpawned = 0;
			s_LESelectedSpawned = -1;
			qvguiPlaySound(SOUND_BACK);
		}
	}
	ImGui::EndChild();
}

// [SECTION] overlay

void renderLevelEditorOverlay(void)
{
	if (!s_LEActive) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const ImVec2 display = ImGui::GetIO().DisplaySize;
	// Placed again every frame, so the window keeps to the top right corner when the display size
	// changes. At scale 1 on a display 1920 wide, x is 1920 - 420 - 12 = 1488.
	ImGui::SetNextWindowPos(ImVec2(display.x - 420.0f * s - 12.0f * s, 12.0f * s), ImGuiCond_Always);
	ImGui::SetNextWindowSize(ImVec2(420.0f * s, 510.0f * s), ImGuiCond_Always);
	ImGui::SetNextWindowBgAlpha(0.85f);
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse
		| ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
	if (ImGui::Begin("Level Editor##leoverlay", nullptr, flags)) {
		char line[LE_ID_LEN + 64];
		s_glowText("Level Editor  [Active]");
		ImGui::Separator();
		s_text("Camera");
		// A fixed readout until the free-fly camera exists.
		snprintf(line, sizeof(line), "Pos:   %.1f, %.1f, %.1f", 0.0, 100.0, 0.0);
		s_text(line);
		snprintf(line, sizeof(line), "Yaw: %.1f   Pitch: %.1f", 0.0, 0.0);
		s_text(line);
		s_disabledText("(free-fly: WASD + mouse -- in development)");
		ImGui::Separator();
		snprintf(line, sizeof(line), "Objects: %d / %d", (int)s_LENumSpawned, LE_SPAWNED_MAX);
		s_text(line);
		if (s_validSelection()) {
			const le_spawned_t &o = s_LESpawned[s_LESelectedSpawned];
			ImGui::Separator();
			s_colouredText(s_SelectedColour, "Selected:");
			snprintf(line, sizeof(line), "  %s", o.id);
			s_text(line);
			snprintf(line, sizeof(line), "  Pos (%.0f, %.0f, %.0f)", (double)o.pos[0], (double)o.pos[1],
					(double)o.pos[2]);
			s_text(line);
			snprintf(line, sizeof(line), "  Scale %.2f x %.2f x %.2f", (double)o.scale[0], (double)o.scale[1],
					(double)o.scale[2]);
			s_text(line);
			// Checked here too, because the overlay can be drawn in a frame where s_properties has
			// not run. The record is const here, so only the local index is adjusted.
			const s32 interact = o.interaction >= 0 && o.interaction < LE_INTERACT_COUNT ? o.interaction : 0;
			snprintf(line, sizeof(line), "  Collision: %s   Interact: %s", o.collision ? "on" : "off",
					s_LEInteractNames[interact]);
			s_text(line);
		}
		const f32 exitW = 420.0f * s - 2.0f * ImGui::GetStyle().WindowPadding.x;
		if (ImGui::Button("Exit Level Editor##le_exit", ImVec2(exitW, 39.0f * s))) {
			// Hides the overlay and disables spawning, but the records stay listed until they are
			// cleared, reset or the editor is launched again.
			s_LEActive = false;
			sysLogPrintf(LOG_NOTE, "LEVEL_EDITOR: overlay closed.");
			qvguiPlaySound(SOUND_BACK);
		}
	}
	ImGui::End();
}

// [SECTION] lifecycle

bool roomLeIsActive(void)
{
	return s_LEActive;
}

void roomLeActivate(void)
{
	s_LEActive = true;
	// Each launch starts with no objects, while the filter, search text and chosen catalog id
	// carry over, so an asset picked beforehand can be spawned straight away.
	s_LENumSpawned = 0;
	s_LESelectedSpawned = -1;
}

void roomLeReset(void)
{
	s_LETypeFilter = 0;
	s_LESearch[0] = '\0';
	s_LECatalogCount = 0;
	// Clearing the flag makes the next renderLevelEditorTab call walk the catalog again, whatever
	// type is stored below.
	s_LECatalogBuilt = false;
	s_LECatalogBuiltType = LE_TYPE_ALL;
	s_LESelId[0] = '\0';
	s_LESelType = 0;
	s_LENumSpawned = 0;
	s_LESelectedSpawned = -1;
	s_LEActive = false;
}
