/*
 * The room screen's combat simulator tab: the left panel of tab 0, editing
 * the match part of g_MatchConfig (arena, scenario, limits, weapon set or
 * custom slots, option bits, spawn weapon, handicaps), the pushes to the
 * team setup and music screens, and the saved scenario files.
 *
 * The arena list is the one Start Match reads: built from the catalog on a
 * room session's first frame, sorted into three sections (multiplayer
 * arenas, "Solo Missions" maps, mod maps) and freed by the room reset only.
 * The spawn-weapon list is built once and kept across sessions; the custom
 * weapon option list is re-collected every frame it is shown, so a mod
 * installed mid-session shows at once.
 *
 * Names from the catalog and mods are drawn unformatted and cut to their
 * fields. Only the leader edits; every edit but the spawn-weapon choice
 * marks the room settings dirty so the frame pushes them.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] arena list
 *   [SECTION] spawn weapons
 *   [SECTION] custom weapon options
 *   [SECTION] panel
 *   [SECTION] scenario modals
 *   [SECTION] queries and reset
 */
#include "qvgui_menu_room_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_nav.h"
#include "qvgui_widgets.h"
#include "scenario_save.h"
#include "system.h"

// [SECTION] state

namespace {

// These numbers go to qvguiPlaySound as they are, so changing one changes what is heard, not just
// a label.
enum {
	SOUND_SELECT = 3,
	SOUND_VALUE = 10,
	SOUND_BACK = 13,
};

// The values do two jobs: they index k_SectionNames, s_SectionCount and s_SectionStart, and
// arenaCompare uses them as the sort rank. Reordering them reorders the sections on screen, and
// the names must follow.
enum {
	ARENA_SECTION_MP = 0,
	ARENA_SECTION_CAMPAIGN = 1,
	ARENA_SECTION_MOD = 2,
	ARENA_SECTION_COUNT = 3,
};

/* The raw number of the weapon set whose six slots are chosen one by one. */
const s32 WEAPONSET_CUSTOM = 14;

// Two of these rows go to Random and Fiesta, so at most 62 weapons fit. Weapons past that are left
// out before the sort, in catalog order.
const s32 MAX_SPAWN_WEAPONS = 64;
const s32 MAX_WEAPON_OPTIONS = 128;
const s32 MAX_WEAPON_SETS = 64;
const s32 MAX_SCENARIO_FILES = 64;

// Holds its own copies of the catalog's strings, cut to 63 characters for name and id and 31 for
// category, so a row does not depend on the catalog entry it was made from.
struct arena_entry {
	char name[64];
	char id[64];
	s32 stagenum;
	u8 requirefeature;
	char category[32];
	s32 bundled;
	s32 section;
};

// One row of the spawn-weapon combo. catalog_id is filled for SPAWNWEAPON_MODE_SPECIFIC rows only;
// Random and Fiesta leave it empty and are told apart by mode.
struct spawnweapon_entry {
	char catalog_id[64];
	char name[64];
	u8 mode;
};

struct weaponoption_entry {
	char catalog_id[64];
	char name[64];
	s32 mp_weapon_id;
};

// Pairs a set's name with its raw number, because sorting by name loses the link between a row's
// position and the number mpSetWeaponSet takes.
struct WSEntry {
	char name[64];
	s32 idx;
};

const char *const k_SectionNames[ARENA_SECTION_COUNT] = {"Multiplayer Arenas", "Campaign Maps", "Mod Maps"};
// Indexed by g_MatchConfig.scenario. The rows table in s_scenarioToggles uses the same order, so
// the two must change together.
const char *const s_ScenarioNames[6] = {"Combat", "Hold the Briefcase", "Hacker Central", "Dev i Viv",
	"King of the Hill", "Capture the Case"};

// Heap block grown by catalogArenaCollect. Pointers into it die when the list is rebuilt or reset,
// so keep an index or an id rather than an arena_entry pointer.
arena_entry *s_Arenas;
s32 s_NumArenas;
s32 s_ArenasCapacity;
// Kept apart from s_NumArenas so that a catalog with no usable arenas counts as built and is not
// walked again on every frame.
bool s_ArenasBuilt;
// Count and start describe one contiguous run of s_Arenas per section. That holds only while the
// array stays sorted by section first.
s32 s_SectionCount[ARENA_SECTION_COUNT];
s32 s_SectionStart[ARENA_SECTION_COUNT];
s32 s_SelectedArena;

spawnweapon_entry s_SpawnWeapons[MAX_SPAWN_WEAPONS];
s32 s_NumSpawnWeapons;
s32 s_SpawnWeaponIdx;

weaponoption_entry s_CombatWeaponOptions[MAX_WEAPON_OPTIONS];
s32 s_NumCombatWeaponOptions;

WSEntry s_WSorted[MAX_WEAPON_SETS];

char s_ScenarioFiles[MAX_SCENARIO_FILES][SCENARIO_PATH_LEN];
s32 s_ScenarioCount;
s32 s_ScenarioSelected = -1;
char s_SaveNameBuf[64];
// The buttons only set these two flags; the modal code opens the popup later. ImGui ties a popup's
// id to the window it is opened from, so OpenPopup and BeginPopupModal have to run at the same
// level, not one of them inside the settings child.
bool s_ShowSaveScenario;
bool s_ShowLoadScenario;
bool s_ShowScenarioDeleteConfirm;
// ImGui frame number at which the delete question opened, or -1 when none is recorded. It is what
// delays the answers in s_renderDeleteConfirm.
s32 s_ScenarioDeleteConfirmOpenFrame = -1;
// The target's path is copied when Delete is pressed, so the question still names the same file if
// the list or the selection changes under it.
char s_ScenarioDeletePath[SCENARIO_PATH_LEN];
char s_ScenarioDeleteDisplay[SCENARIO_PATH_LEN];
char s_ScenarioStatusMsg[128];
bool s_StartMatchFocusRequested;

// Bounded copy for all the fixed fields here: a null source becomes an empty string, and one that
// is too long is cut and still terminated. cap must be the size of the destination array, not of a
// pointer.
void s_copy(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", src ? src : "");
}

// Goes through TextUnformatted, so a percent sign in a status message or a name is drawn as text
// and not read as a format.
void s_heading(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

void s_sectionLabel(const char *text)
{
	s_heading(ImVec4(0.7f, 0.7f, 0.9f, 1.0f), text);
}

} // namespace

// [SECTION] arena list

/* The arena's display name: the language bank's text for its id, else the
 * catalog's own name for it (never empty, so the list has no blank rows). */
static const char *arenaGetName(s32 textId, const char *catalogName)
{
	// A text id of zero or below skips the language bank. An empty text from the bank counts as
	// missing too, so the catalog name steps in for both.
	const char *text = textId > 0 ? langSafe(textId) : "";
	if (text && text[0]) {
		return text;
	}
	return catalogName && catalogName[0] ? catalogName : "???";
}

// Iterator callback for buildArenaListFromCatalog: filters one catalog entry and appends it
// unsorted to s_Arenas. Locked arenas are dropped here, so everything later in the panel sees only
// unlocked ones.
static void catalogArenaCollect(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	if (!entry || entry->type != ASSET_ARENA) {
		return;
	}
	if (!challengeIsFeatureUnlocked(entry->ext.arena.requirefeature)) {
		return;
	}
	// Capacity goes 32, 64, 128 and so on. The result of realloc is held in a separate pointer
	// because a failed call leaves the old block alive; the rows gathered so far stay usable and
	// only this entry is skipped.
	if (s_NumArenas >= s_ArenasCapacity) {
		const s32 cap = s_ArenasCapacity ? s_ArenasCapacity * 2 : 32;
		arena_entry *grown = (arena_entry *)realloc(s_Arenas, (size_t)cap * sizeof(arena_entry));
		if (!grown) {
			sysLogPrintf(LOG_WARNING, "CATALOG: arena list realloc failed at %d entries", s_NumArenas);
			return;
		}
		s_Arenas = grown;
		s_ArenasCapacity = cap;
	}
	arena_entry &a = s_Arenas[s_NumArenas];
	// The slot comes from realloc and holds garbage until cleared.
	memset(&a, 0, sizeof(a));
	s_copy(a.name, sizeof(a.name), arenaGetName(entry->ext.arena.name_langid, entry->id));
	s_copy(a.id, sizeof(a.id), entry->id);
	a.stagenum = entry->ext.arena.stagenum;
	a.requirefeature = entry->ext.arena.requirefeature;
	s_copy(a.category, sizeof(a.category), entry->category);
	a.bundled = entry->bundled;
	// The bundled flag is tested first, so an unbundled arena lands in the mod section even when
	// its category is "Solo Missions".
	a.section = !a.bundled ? ARENA_SECTION_MOD
				: strcmp(entry->category, "Solo Missions") == 0 ? ARENA_SECTION_CAMPAIGN
										: ARENA_SECTION_MP;
	sysLogPrintf(LOG_NOTE, "CATALOG: arena[%d] \"%s\" id='%s' stagenum=0x%02x sec=%d registered", s_NumArenas,
		a.name, a.id, (u32)a.stagenum & 0xffu, a.section);
	s_NumArenas++;
}

// Section outranks name. buildArenaListFromCatalog relies on this to describe each section by a
// start and a count.
static int arenaCompare(const void *pa, const void *pb)
{
	const arena_entry *a = (const arena_entry *)pa;
	const arena_entry *b = (const arena_entry *)pb;
	if (a->section != b->section) {
		return a->section < b->section ? -1 : 1;
	}
	const int byName = strcasecmp(a->name, b->name);
	// Ids break ties so the catalog's registration order never decides the list.
	return byName ? byName : strcmp(a->id, b->id);
}

// Starts from nothing each time: frees the old block, collects, sorts, then derives the section
// runs. It leaves s_SelectedArena alone, so an index from an earlier list means nothing until
// syncArenaFromConfig has run.
void buildArenaListFromCatalog(void)
{
	free(s_Arenas);
	s_Arenas = nullptr;
	s_NumArenas = 0;
	s_ArenasCapacity = 0;
	memset(s_SectionCount, 0, sizeof(s_SectionCount));
	memset(s_SectionStart, 0, sizeof(s_SectionStart));
	sysLogPrintf(LOG_NOTE, "CATALOG: building arena list from catalog (%d ASSET_ARENA entries)",
		assetCatalogGetCountByType(ASSET_ARENA));
	assetCatalogIterateByType(ASSET_ARENA, catalogArenaCollect, nullptr);
	// Besides saving work, the test keeps a null s_Arenas away from qsort when nothing was
	// collected.
	if (s_NumArenas > 1) {
		qsort(s_Arenas, (size_t)s_NumArenas, sizeof(arena_entry), arenaCompare);
	}
	// An empty section keeps this value as its start, which is one past the last row.
	for (s32 sec = ARENA_SECTION_COUNT - 1; sec >= 0; sec--) {
		s_SectionStart[sec] = s_NumArenas;
	}
	// Walking backwards means the last write for a section is its lowest index. With three
	// multiplayer rows, no campaign rows and two mod rows, the starts end as 0, 5 and 3 and the
	// counts as 3, 0 and 2.
	for (s32 i = s_NumArenas - 1; i >= 0; i--) {
		s_SectionCount[s_Arenas[i].section]++;
		s_SectionStart[s_Arenas[i].section] = i;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: arena list built: %d arenas (MP=%d, Campaign=%d, Mod=%d)", s_NumArenas,
		s_SectionCount[0], s_SectionCount[1], s_SectionCount[2]);
	s_ArenasBuilt = true;
}

// Makes s_SelectedArena and g_MatchConfig.stage_id agree, trying the exact id, then the stage
// number, then the current selection. In the last two cases the config's id is rewritten, so
// afterwards it names a row of the list. With an empty list nothing is touched.
void syncArenaFromConfig(void)
{
	if (s_NumArenas <= 0) {
		return;
	}
	matchconfig &m = g_MatchConfig;
	if (m.stage_id[0]) {
		for (s32 i = 0; i < s_NumArenas; i++) {
			if (strcmp(s_Arenas[i].id, m.stage_id) == 0) {
				s_SelectedArena = i;
				return;
			}
		}
		// A map id (a scenario file or a launch option naming the stage
		// itself) stands for the arena of the same stage number.
		const asset_entry *e = assetCatalogResolve(m.stage_id);
		// Stays -1 when the id does not resolve or is neither an arena nor a map, which skips the
		// search by number.
		s32 stagenum = -1;
		if (e && e->type == ASSET_ARENA) {
			stagenum = e->ext.arena.stagenum;
		} else if (e && e->type == ASSET_MAP) {
			stagenum = e->runtime_index;
		}
		if (stagenum >= 0) {
			// The first match in list order wins, so when a multiplayer arena and a mod arena
			// share a stage number, the multiplayer one is chosen.
			for (s32 i = 0; i < s_NumArenas; i++) {
				if (s_Arenas[i].stagenum == stagenum) {
					s_SelectedArena = i;
					s_copy(m.stage_id, sizeof(m.stage_id), s_Arenas[i].id);
					return;
				}
			}
		}
	}
	// Reached when the config names no stage or one that matches no row. The previous selection is
	// kept if it is still in range, else the first row is used, and its id replaces the one in the
	// config.
	if (s_SelectedArena < 0 || s_SelectedArena >= s_NumArenas) {
		s_SelectedArena = 0;
	}
	s_copy(m.stage_id, sizeof(m.stage_id), s_Arenas[s_SelectedArena].id);
}

// [SECTION] spawn weapons

static bool s_spawnWeaponExcluded(s32 mpWeaponId)
{
	// No weapon, the shield, the disabled row and the two rows no spawn may carry.
	return mpWeaponId == 0 || mpWeaponId == 39 || mpWeaponId == 40 || mpWeaponId == 47 || mpWeaponId == 48;
}

// Unlike the arena and weapon option orders this one is case-sensitive: "Zeta" sorts before
// "alpha". The id settles equal names, since qsort does not promise to keep their order.
static int spawnWeaponCompare(const void *pa, const void *pb)
{
	const spawnweapon_entry *a = (const spawnweapon_entry *)pa;
	const spawnweapon_entry *b = (const spawnweapon_entry *)pb;
	const int byName = strcmp(a->name, b->name);
	return byName ? byName : strcmp(a->catalog_id, b->catalog_id);
}

// Rows 0 and 1 are always Random and Fiesta, so the count is at least 2 once this has run.
// renderCombatSimTab uses a count of zero to mean "not built yet".
void buildSpawnWeaponList(void)
{
	memset(s_SpawnWeapons, 0, sizeof(s_SpawnWeapons));
	s_copy(s_SpawnWeapons[0].name, sizeof(s_SpawnWeapons[0].name), "Random");
	s_SpawnWeapons[0].mode = SPAWNWEAPON_MODE_RANDOM;
	s_copy(s_SpawnWeapons[1].name, sizeof(s_SpawnWeapons[1].name), "Fiesta");
	s_SpawnWeapons[1].mode = SPAWNWEAPON_MODE_FIESTA;
	s_NumSpawnWeapons = 2;
	const s32 pool = assetCatalogGetPoolSize();
	for (s32 i = 0; i < pool && s_NumSpawnWeapons < MAX_SPAWN_WEAPONS; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || e->type != ASSET_WEAPON || s_spawnWeaponExcluded(e->ext.weapon.weapon_id)) {
			continue;
		}
		spawnweapon_entry &w = s_SpawnWeapons[s_NumSpawnWeapons++];
		s_copy(w.catalog_id, sizeof(w.catalog_id), e->id);
		s_copy(w.name, sizeof(w.name), e->ext.weapon.name);
		w.mode = SPAWNWEAPON_MODE_SPECIFIC;
	}
	// Sorting starts at row 2 to keep the two fixed rows on top. A total of 3 means a single
	// weapon, which needs no sort.
	if (s_NumSpawnWeapons > 3) {
		qsort(&s_SpawnWeapons[2], (size_t)(s_NumSpawnWeapons - 2), sizeof(spawnweapon_entry), spawnWeaponCompare);
	}
}

// Works out the shown row from the config and never writes to the config. Random has no case of
// its own: it is row 0, as is a specific weapon whose id is empty or not in the list.
void syncSpawnWeaponFromConfig(void)
{
	const matchconfig &m = g_MatchConfig;
	s_SpawnWeaponIdx = 0;
	for (s32 i = 0; i < s_NumSpawnWeapons; i++) {
		const spawnweapon_entry &w = s_SpawnWeapons[i];
		if (m.spawnWeaponMode == SPAWNWEAPON_MODE_FIESTA && w.mode == SPAWNWEAPON_MODE_FIESTA) {
			s_SpawnWeaponIdx = i;
			return;
		}
		if (m.spawnWeaponMode == SPAWNWEAPON_MODE_SPECIFIC && m.spawn_weapon_id[0] &&
			w.mode == SPAWNWEAPON_MODE_SPECIFIC && strcmp(w.catalog_id, m.spawn_weapon_id) == 0) {
			s_SpawnWeaponIdx = i;
			return;
		}
	}
}

// [SECTION] custom weapon options

static void combatWeaponOptionCollect(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	// The catalog iterator keeps calling after the array is full; the extra weapons are ignored
	// here.
	if (!entry || entry->type != ASSET_WEAPON || s_NumCombatWeaponOptions >= MAX_WEAPON_OPTIONS) {
		return;
	}
	weaponoption_entry &o = s_CombatWeaponOptions[s_NumCombatWeaponOptions++];
	s_copy(o.catalog_id, sizeof(o.catalog_id), entry->id);
	// A weapon without a name is listed under its id, so its row is never blank.
	s_copy(o.name, sizeof(o.name), entry->ext.weapon.name[0] ? entry->ext.weapon.name : entry->id);
	o.mp_weapon_id = entry->ext.weapon.weapon_id;
}

static int weaponOptionCompare(const void *pa, const void *pb)
{
	const weaponoption_entry *a = (const weaponoption_entry *)pa;
	const weaponoption_entry *b = (const weaponoption_entry *)pb;
	const int byName = strcasecmp(a->name, b->name);
	return byName ? byName : strcasecmp(a->catalog_id, b->catalog_id);
}

// Refills the static array in place. Pointers from findCombatWeaponOptionById therefore hold only
// until the next call, which s_customSlots respects by building once before its loop.
static void buildCombatWeaponOptionList(void)
{
	s_NumCombatWeaponOptions = 0;
	assetCatalogIterateUnlockedByType(ASSET_WEAPON, combatWeaponOptionCollect, nullptr);
	if (s_NumCombatWeaponOptions > 1) {
		qsort(s_CombatWeaponOptions, (size_t)s_NumCombatWeaponOptions, sizeof(weaponoption_entry),
			weaponOptionCompare);
	}
}

// Returns null for a null or empty id, and for one that is not listed, such as a weapon that is
// still locked. Callers must handle null.
static const weaponoption_entry *findCombatWeaponOptionById(const char *id)
{
	if (!id || !id[0]) {
		return nullptr;
	}
	for (s32 i = 0; i < s_NumCombatWeaponOptions; i++) {
		if (strcmp(s_CombatWeaponOptions[i].catalog_id, id) == 0) {
			return &s_CombatWeaponOptions[i];
		}
	}
	return nullptr;
}

// [SECTION] panel

static void optToggleBits(const char *label, u32 flag, bool leader, bool inverted)
{
	u32 &options = g_MatchConfig.options;
	bool on = ((options & flag) != 0) != inverted;
	ImGui::BeginDisabled(!leader);
	// Disabled widgets already refuse input; testing leader again here keeps the edit itself tied
	// to the role and not only to how the widget is drawn. The other controls do the same.
	if (qvguiCheckbox(label, &on) && leader) {
		if (on != inverted) {
			options |= flag;
		} else {
			options &= ~flag;
		}
		roomMarkSettingsDirty();
	}
	ImGui::EndDisabled();
	roomCsSectionTrackLastItem(ROOM_CS_OPTIONS);
}

static void optToggle(const char *label, u32 flag, bool leader)
{
	optToggleBits(label, flag, leader, false);
}

static void optToggleInverted(const char *label, u32 flag, bool leader)
{
	optToggleBits(label, flag, leader, true);
}

// Draws the sorted list as one combo with a heading per non-empty section. A pick updates the
// selection, the config's id and its stage number together; roomCsSelectedArena reads the
// selection, so none of them may be set alone.
static void s_arenaCombo(f32 w, bool leader)
{
	const char *preview = s_SelectedArena >= 0 && s_SelectedArena < s_NumArenas ? s_Arenas[s_SelectedArena].name
										      : "(none)";
	roomCsSectionPrepareFocus(ROOM_CS_ARENA);
	ImGui::SetNextItemWidth(w);
	// The disabled block spans the list too: the combo's popup begins inside it.
	ImGui::BeginDisabled(!leader);
	const bool open = ImGui::BeginCombo("##arena", preview);
	// Called before the early return so that the closed combo is tracked as well. Each exit path
	// below must balance BeginDisabled with one EndDisabled.
	roomCsSectionTrackLastItem(ROOM_CS_ARENA);
	if (!open) {
		ImGui::EndDisabled();
		return;
	}
	char label[96];
	for (s32 sec = 0; sec < ARENA_SECTION_COUNT; sec++) {
		if (s_SectionCount[sec] <= 0) {
			continue;
		}
		ImGui::TextDisabled("%s (%d)", k_SectionNames[sec], s_SectionCount[sec]);
		ImGui::Indent();
		for (s32 i = s_SectionStart[sec]; i < s_SectionStart[sec] + s_SectionCount[sec] && i < s_NumArenas; i++) {
			// The row index after "##" is hidden but part of the widget id, so two arenas with the
			// same name remain separate rows. A full 63-character name and the suffix fit in the
			// 96 bytes.
			snprintf(label, sizeof(label), "%s##arena%d", s_Arenas[i].name, i);
			if (ImGui::Selectable(label, i == s_SelectedArena) && leader) {
				s_SelectedArena = i;
				s_copy(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), s_Arenas[i].id);
				// A saved scenario stores the stage number beside the id: it names the same arena.
				g_MatchConfig.stagenum = (u8)s_Arenas[i].stagenum;
				sysLogPrintf(LOG_NOTE, "ROOM: arena selected \"%s\" id='%s'", s_Arenas[i].name, s_Arenas[i].id);
				qvguiPlaySound(SOUND_VALUE);
				roomMarkSettingsDirty();
			}
			// On the popup's first frame only, moves focus to the current arena so that the list
			// opens at it.
			if (i == s_SelectedArena && ImGui::IsWindowAppearing()) {
				ImGui::SetItemDefaultFocus();
			}
		}
		ImGui::Unindent();
	}
	ImGui::EndCombo();
	ImGui::EndDisabled();
}

static void s_scenarioCombo(f32 w, bool leader)
{
	matchconfig &m = g_MatchConfig;
	// A scenario number outside the table is shown as entry 0. The config keeps its value until
	// the leader picks something.
	const s32 cur = m.scenario < 6 ? m.scenario : 0;
	roomCsSectionPrepareFocus(ROOM_CS_SCENARIO);
	ImGui::SetNextItemWidth(w);
	ImGui::BeginDisabled(!leader);
	const bool open = ImGui::BeginCombo("##scenario", s_ScenarioNames[cur]);
	roomCsSectionTrackLastItem(ROOM_CS_SCENARIO);
	if (!open) {
		ImGui::EndDisabled();
		return;
	}
	for (s32 i = 0; i < 6; i++) {
		if (ImGui::Selectable(s_ScenarioNames[i], i == cur) && leader) {
			m.scenario = (u8)i;
			// The config holds the scenario both as an index and as a catalog id. When the catalog
			// has no id for the index, scenario_id is left as it was.
			const char *modeId = catalogGameModeIdByScenarioIndex(i);
			if (modeId && modeId[0]) {
				s_copy(m.scenario_id, sizeof(m.scenario_id), modeId);
			}
			qvguiPlaySound(SOUND_VALUE);
			roomMarkSettingsDirty();
			// A scenario is usually the last choice before starting.
			s_StartMatchFocusRequested = true;
		}
	}
	ImGui::EndCombo();
	ImGui::EndDisabled();
}

// The byte is stored one below the shown value, and max itself means no limit. With max 60, a
// stored 9 shows as 10 min, while a stored 60 puts the slider at 61 and reads "No limit". unitFmt
// must take exactly one int.
static void s_limitSlider(const char *label, u8 *field, s32 max, const char *unitFmt, f32 w, bool leader)
{
	s32 v = (s32)*field + 1;
	// A stored byte above max is shown at the "No limit" end. This changes the local copy only;
	// the field is written just when the slider moves.
	if (v > max + 1) {
		v = max + 1;
	}
	ImGui::SetNextItemWidth(0.6f * w);
	ImGui::BeginDisabled(!leader);
	if (ImGui::SliderInt(label, &v, 1, max + 1, "%d") && leader) {
		// ImGui lets the user type a number into a slider, and that number can lie outside the
		// range. Without the clamp it could wrap when cut to a byte.
		v = v < 1 ? 1 : v > max + 1 ? max + 1 : v;
		*field = (u8)(v - 1);
		roomMarkSettingsDirty();
	}
	ImGui::EndDisabled();
	roomCsSectionTrackLastItem(ROOM_CS_LIMITS);
	ImGui::SameLine();
	// Reads the field and not v, after any edit above, so the text beside the slider follows in
	// the same frame.
	if (*field < max) {
		ImGui::Text(unitFmt, (s32)*field + 1);
	} else {
		s_heading(ImVec4(0.5f, 0.7f, 0.5f, 1.0f), "No limit");
	}
}

// Equal names fall back to the raw number. Comparing twice and subtracting the results gives -1, 0
// or 1 without the overflow that a plain difference could have.
static int s_wsCompare(const void *pa, const void *pb)
{
	const WSEntry *a = (const WSEntry *)pa;
	const WSEntry *b = (const WSEntry *)pb;
	const int byName = strcmp(a->name, b->name);
	return byName ? byName : (a->idx > b->idx) - (a->idx < b->idx);
}

// Rebuilds and sorts the rows on every frame. The row position i serves only for drawing;
// everything stored or compared uses idx, the set's raw number.
static void s_weaponSets(bool leader)
{
	s32 n = 0;
	const s32 total = mpGetNumWeaponSetMenuEntries(3);
	for (s32 i = 0; i < total && n < MAX_WEAPON_SETS; i++) {
		const char *name = mpGetWeaponSetName(i);
		if (name && name[0]) {
			s_copy(s_WSorted[n].name, sizeof(s_WSorted[n].name), name);
			s_WSorted[n].idx = i;
			n++;
		}
	}
	if (n > 1) {
		qsort(s_WSorted, (size_t)n, sizeof(WSEntry), s_wsCompare);
	}
	const s32 cur = mpGetWeaponSet();
	ImGui::TextDisabled("Base Game (%d)", n);
	ImGui::Indent();
	char label[96];
	ImGui::BeginDisabled(!leader);
	for (s32 i = 0; i < n; i++) {
		// The raw number, not the row position, goes into the id, so a row keeps its ImGui
		// identity when the sort order changes.
		snprintf(label, sizeof(label), "%s##ws%d", s_WSorted[i].name, s_WSorted[i].idx);
		if (ImGui::Selectable(label, s_WSorted[i].idx == cur) && leader) {
			mpSetWeaponSet(s_WSorted[i].idx);
			g_MatchConfig.weaponSetIndex = (s8)s_WSorted[i].idx;
			qvguiPlaySound(SOUND_VALUE);
			roomMarkSettingsDirty();
		}
		roomCsSectionTrackLastItem(ROOM_CS_WEAPONS);
	}
	ImGui::EndDisabled();
	ImGui::Unindent();
}

static void s_customSlots(f32 w, bool leader)
{
	buildCombatWeaponOptionList();
	char label[160];
	for (s32 slot = 0; slot < 6; slot++) {
		char *slotId = g_MatchConfig.weapon_ids[slot];
		// An empty slot in the config falls back to the weapon the match setup reports for it, so
		// the preview shows that weapon until the leader chooses one.
		const char *curId = slotId[0] ? slotId : matchGetWeaponSlotCatalogId(slot);
		const weaponoption_entry *cur = findCombatWeaponOptionById(curId);
		// An id that is not among the options is shown as the raw id, which leaves the choice
		// visible. "None" appears only when there is no id at all.
		const char *preview = cur ? cur->name : curId && curId[0] ? curId : "None";
		snprintf(label, sizeof(label), "Slot %d##cws", slot + 1);
		ImGui::SetNextItemWidth(w);
		ImGui::BeginDisabled(!leader);
		const bool open = ImGui::BeginCombo(label, preview);
		roomCsSectionTrackLastItem(ROOM_CS_WEAPONS);
		if (!open) {
			ImGui::EndDisabled();
			continue;
		}
		for (s32 i = 0; i < s_NumCombatWeaponOptions; i++) {
			const weaponoption_entry &o = s_CombatWeaponOptions[i];
			snprintf(label, sizeof(label), "%s##cws%d_%d", o.name, slot, i);
			// Comparing addresses is enough, because cur points into the same array and that array
			// is not rebuilt inside the loop.
			if (ImGui::Selectable(label, cur == &o) && leader) {
				s_copy(slotId, sizeof(g_MatchConfig.weapon_ids[slot]), o.catalog_id);
				qvguiPlaySound(SOUND_VALUE);
				roomMarkSettingsDirty();
			}
		}
		ImGui::EndCombo();
		ImGui::EndDisabled();
	}
}

static void s_spawnWeaponCombo(f32 w, bool leader)
{
	if (s_NumSpawnWeapons <= 0) {
		return;
	}
	if (s_SpawnWeaponIdx < 0 || s_SpawnWeaponIdx >= s_NumSpawnWeapons) {
		s_SpawnWeaponIdx = 0;
	}
	ImGui::SetNextItemWidth(0.9f * w);
	ImGui::BeginDisabled(!leader);
	const bool open = ImGui::BeginCombo("Spawn Weapon##spawnwep", s_SpawnWeapons[s_SpawnWeaponIdx].name);
	roomCsSectionTrackLastItem(ROOM_CS_OPTIONS);
	if (!open) {
		ImGui::EndDisabled();
		return;
	}
	char label[96];
	for (s32 i = 0; i < s_NumSpawnWeapons; i++) {
		const spawnweapon_entry &sw = s_SpawnWeapons[i];
		snprintf(label, sizeof(label), "%s##spw%d", sw.name, i);
		if (ImGui::Selectable(label, i == s_SpawnWeaponIdx) && leader) {
			s_SpawnWeaponIdx = i;
			// Random and Fiesta rows carry an empty id, so picking one also clears the weapon id
			// chosen before.
			s_copy(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), sw.catalog_id);
			g_MatchConfig.spawnWeaponMode = sw.mode;
			qvguiPlaySound(SOUND_VALUE);
		}
	}
	ImGui::EndCombo();
	ImGui::EndDisabled();
}

// Walks the match slots but numbers only the human ones. The player index passed to the handicap
// calls is the count of humans so far: with a human, a bot and a human, the third slot is player
// 1.
static void s_handicaps(bool leader)
{
	ImGui::Spacing();
	ImGui::TextDisabled("Player Handicaps");
	ImGui::Indent();
	s32 player = 0;
	char label[64];
	for (s32 i = 0; i < MATCHCONFIG_MAX_SLOTS && player < MATCHCONFIG_MAX_PLAYERS; i++) {
		const matchslot &slot = g_MatchConfig.slots[i];
		if (slot.type != MATCHSLOT_PLAYER) {
			continue;
		}
		// The local copy forces a terminator, in case the slot's name fills its whole array.
		char name[sizeof(slot.name)];
		memcpy(name, slot.name, sizeof(name));
		name[sizeof(name) - 1] = '\0';
		snprintf(label, sizeof(label), "P%d: %s##hcap%d", player + 1, name[0] ? name : "Player", player);
		// A stored 128 is 100 %. Integer division rounds down both ways: 50 % is stored as 64 and
		// reads back as 50.
		s32 pct = (s32)matchGetPlayerHandicap(player) * 100 / 128;
		ImGui::BeginDisabled(!leader);
		if (ImGui::SliderInt(label, &pct, 0, 200, "%d%%") && leader) {
			pct = pct < 0 ? 0 : pct > 200 ? 200 : pct;
			s32 v = pct * 128 / 100;
			// 200 % works out at 256, which does not fit in the byte and would become 0 in the
			// cast, so it is held at 255.
			v = v > 255 ? 255 : v;
			// Any handicap above 0 % keeps the player in the match.
			if (v == 0 && pct > 0) {
				v = 1;
			}
			matchSetPlayerHandicap(player, (u8)v);
			roomMarkSettingsDirty();
		}
		ImGui::EndDisabled();
		roomCsSectionTrackLastItem(ROOM_CS_OPTIONS);
		player++;
	}
	if (player == 0) {
		ImGui::TextUnformatted("No human player slots in this match.");
	}
	ImGui::Unindent();
}

static void s_scenarioToggles(bool leader)
{
	struct Row {
		const char *label;
		u32 flag;
	};
	// Row n belongs to scenario n, with up to two toggles; a null label marks an unused cell. The
	// flags share g_MatchConfig.options with the general toggles in renderCombatSimTab, so a new
	// one needs a bit that no other row uses.
	static const Row rows[6][2] = {
		{{nullptr, 0}, {nullptr, 0}},
		{{"Highlight Briefcase", 0x800}, {"Show on Radar", 0x1000}},
		{{"Highlight Terminal", 0x20000}, {"Show on Radar", 0x40000}},
		{{"Highlight Target", 0x80000}, {"Show on Radar", 0x100000}},
		{{"Hill on Radar", 0x4000}, {"Mobile Hill", 0x8000}},
		{{"Show on Radar", 0x2000}, {nullptr, 0}},
	};
	const s32 sc = g_MatchConfig.scenario;
	// Scenario 0 has no toggles, and anything above 5 would read past both tables.
	if (sc < 1 || sc > 5) {
		return;
	}
	ImGui::Spacing();
	s_heading(ImVec4(0.6f, 0.6f, 0.8f, 0.9f), s_ScenarioNames[sc]);
	for (const Row &r : rows[sc]) {
		if (r.label) {
			// The same label serves several scenarios: the scenario keeps the ids apart.
			ImGui::PushID(sc);
			optToggle(r.label, r.flag, leader);
			ImGui::PopID();
		}
	}
}

static void s_scenarioButtons(bool leader)
{
	const f32 s = qvguiScaleFactor();
	// Two buttons and the gap between them fill the row: a 408 pixel width with an 8 pixel gap
	// gives 200 each.
	const f32 half = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
	ImGui::BeginDisabled(!leader);
	if (ImGui::Button("Save Scenario", ImVec2(half, 36.0f * s)) && leader) {
		s_SaveNameBuf[0] = '\0';
		s_ScenarioStatusMsg[0] = '\0';
		s_ShowSaveScenario = true;
		qvguiPlaySound(SOUND_VALUE);
	}
	ImGui::SameLine();
	if (ImGui::Button("Load Scenario", ImVec2(half, 36.0f * s)) && leader) {
		s_ScenarioCount = scenarioListFiles(s_ScenarioFiles, MAX_SCENARIO_FILES);
		// Keeps the count within the array whatever scenarioListFiles returns, since the load
		// modal indexes s_ScenarioFiles up to it.
		s_ScenarioCount = s_ScenarioCount < 0 ? 0 : s_ScenarioCount > MAX_SCENARIO_FILES ? MAX_SCENARIO_FILES
											: s_ScenarioCount;
		s_ScenarioSelected = -1;
		s_ScenarioStatusMsg[0] = '\0';
		s_ShowLoadScenario = true;
		qvguiPlaySound(SOUND_VALUE);
	}
	ImGui::EndDisabled();
	if (s_ScenarioStatusMsg[0]) {
		s_heading(ImVec4(0.4f, 0.9f, 0.4f, 1.0f), s_ScenarioStatusMsg);
	}
}

// Draws the whole tab for one frame. The lists are prepared before any widget, each followed by
// its sync, because the syncs search the lists and find nothing in empty ones. Guests run the same
// code with the editing controls disabled.
void renderCombatSimTab(f32 panelW, f32 panelH, bool leader)
{
	if (!s_ArenasBuilt) {
		buildArenaListFromCatalog();
		syncArenaFromConfig();
	}
	if (s_NumSpawnWeapons == 0) {
		buildSpawnWeaponList();
		syncSpawnWeaponFromConfig();
	}
	if (!ImGui::BeginChild("##room_cs_settings", ImVec2(panelW, panelH), false, ImGuiWindowFlags_NavFlattened)) {
		// ImGui wants EndChild for every BeginChild, even when the child reports that nothing is
		// visible.
		ImGui::EndChild();
		return;
	}
	roomCsHandlePendingSectionJump();
	const f32 s = qvguiScaleFactor();
	const f32 w = panelW - 2.0f * ImGui::GetStyle().WindowPadding.x;

	s_sectionLabel("Arena");
	s_arenaCombo(w, leader);

	s_sectionLabel("Scenario");
	s_scenarioCombo(w, leader);

	s_sectionLabel("Limits");
	roomCsSectionPrepareFocus(ROOM_CS_LIMITS);
	s_limitSlider("Time (min)", &g_MatchConfig.timelimit, 60, "%d min", w, leader);
	s_limitSlider("Score", &g_MatchConfig.scorelimit, 100, "%d kills", w, leader);

	s_sectionLabel("Weapon Set");
	roomCsSectionPrepareFocus(ROOM_CS_WEAPONS);
	s_weaponSets(leader);
	if (g_MpWeaponSetNum == WEAPONSET_CUSTOM) {
		s_customSlots(w, leader);
	}

	ImGui::Separator();
	s_sectionLabel("Options");
	roomCsSectionPrepareFocus(ROOM_CS_OPTIONS);
	optToggleInverted("Auto-Aim", 0x8, leader);
	optToggleInverted("Radar", 0x4, leader);
	optToggle("Teams", 0x2, leader);
	optToggle("One-Hit Kills", 0x1, leader);
	optToggle("Friendly Fire", 0x2000000, leader);
	optToggle("Fast Movement", 0x100, leader);
	optToggle("Bot Jumping", 0x10000000, leader);
	optToggle("Spawn w/ Weapon", 0x200000, leader);
	// Tested after the checkbox above has been drawn, so the weapon combo appears or goes in the
	// same frame as the click.
	if (g_MatchConfig.options & 0x200000) {
		s_spawnWeaponCombo(w, leader);
	}
	optToggleInverted("Player Highlight", 0x10, leader);
	optToggleInverted("Pickup Highlight", 0x20, leader);
	optToggle("No Doors", 0x8000000, leader);
	optToggle("Slow Motion", 0x40, leader);

	s_handicaps(leader);

	const ImVec2 big(ImGui::GetContentRegionAvail().x, 36.0f * s);
	ImGui::BeginDisabled(!leader);
	if (ImGui::Button("Team Setup...", big) && leader) {
		qvguiPlaySound(SOUND_SELECT);
		menuGraphFirePushDialog(MENU_TYPE_ROOM, "team_setup", &g_MpTeamsMenuDialog);
	}
	ImGui::EndDisabled();
	// Outside the disabled block on purpose of the role check: guests can open the music screen
	// too, unlike team setup.
	if (ImGui::Button("Select Music...", big)) {
		qvguiPlaySound(SOUND_SELECT);
		menuGraphFirePushDialog(MENU_TYPE_ROOM, "select_music", &g_MpSelectTunesMenuDialog);
	}

	s_scenarioToggles(leader);

	ImGui::Separator();
	s_sectionLabel("Scenarios");
	s_scenarioButtons(leader);
	ImGui::EndChild();
}

// [SECTION] scenario modals

/* The file name without its folder (either slash) and, when longer than
 * five characters, without its ".json". */
static void s_displayName(const char *path, char *out, size_t cap)
{
	// For example, "scenarios/duel.json" becomes "duel", while a bare ".json" is five characters
	// long and stays whole, so the result is not blank. The extension is looked for after the
	// copy, so a name cut by cap may keep part of it.
	const char *base = path;
	for (const char *p = path; *p; p++) {
		if (*p == '/' || *p == '\\') {
			base = p + 1;
		}
	}
	s_copy(out, cap, base);
	const size_t len = strlen(out);
	if (len > 5 && strcmp(out + len - 5, ".json") == 0) {
		out[len - 5] = '\0';
	}
}

// Run after a successful delete. The rows may have moved, so the old selected index could point at
// another file and is dropped.
static void s_relist(void)
{
	s_ScenarioCount = scenarioListFiles(s_ScenarioFiles, MAX_SCENARIO_FILES);
	s_ScenarioCount = s_ScenarioCount < 0 ? 0 : s_ScenarioCount > MAX_SCENARIO_FILES ? MAX_SCENARIO_FILES
										: s_ScenarioCount;
	s_ScenarioSelected = -1;
}

// idx must be a valid row; s_renderLoadModal checks it before calling. The outcome is left in
// s_ScenarioStatusMsg, which the panel shows under its buttons.
static void s_loadFile(s32 idx)
{
	const char *path = s_ScenarioFiles[idx];
	char display[SCENARIO_PATH_LEN];
	s_displayName(path, display, sizeof(display));
	s32 humans = lobbyGetPlayerCount();
	// The loader is told of at least one human, even when the lobby counts none.
	humans = humans < 1 ? 1 : humans;
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: scenario LOAD \"%s\" humans=%d", path, humans);
	if (scenarioLoad(path, humans) != 0) {
		sysLogPrintf(LOG_WARNING, "MENU_IMGUI: scenario LOAD FAILED \"%s\"", path);
		s_copy(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Load failed.");
		qvguiPlaySound(SOUND_BACK);
	} else {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: scenario LOAD OK \"%s\"", path);
		// The load changes g_MatchConfig behind the panel's back, so both selections are worked
		// out again. The arena sync may also turn a stage id from the file into the id of a listed
		// arena.
		syncArenaFromConfig();
		syncSpawnWeaponFromConfig();
		// The precision keeps the text inside the 128-byte message: 8 characters of prefix, at
		// most 110 of name and the terminator make 119.
		snprintf(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Loaded: %.110s", display);
		qvguiPlaySound(SOUND_SELECT);
		roomMarkSettingsDirty();
	}
}

// Clears the flag, the frame and both strings as one unit, so that no path stays behind from an
// earlier question.
static void s_clearDeleteConfirm(void)
{
	s_ShowScenarioDeleteConfirm = false;
	s_ScenarioDeleteConfirmOpenFrame = -1;
	s_ScenarioDeletePath[0] = '\0';
	s_ScenarioDeleteDisplay[0] = '\0';
}

// Asks for and carries out the delete, driven by s_ShowScenarioDeleteConfirm. It has to be called
// inside the load modal, between that popup's begin and end.
static void s_renderDeleteConfirm(f32 s)
{
	const char *popupId = "Delete Scenario?##scen_del_confirm";
	if (s_ShowScenarioDeleteConfirm && !ImGui::IsPopupOpen(popupId)) {
		ImGui::OpenPopup(popupId);
		s_ScenarioDeleteConfirmOpenFrame = ImGui::GetFrameCount();
	}
	if (ImGui::IsPopupOpen(popupId)) {
		qvguiPopupDarkenBehind(0.65f);
	}
	ImGui::SetNextWindowSize(ImVec2(460.0f * s, 0.0f));
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::BeginPopupModal(popupId, nullptr, flags)) {
		// The question was wanted but its popup is not showing. Dropping the request stops it from
		// reopening on the next frame.
		if (s_ShowScenarioDeleteConfirm) {
			s_clearDeleteConfirm();
		}
		return;
	}
	// Frames since the popup opened. Answers count from n = 3, and focus is held on Cancel while n
	// is 0 to 4. With no recorded frame, n is 6, which is past both limits.
	const s32 n =
		s_ScenarioDeleteConfirmOpenFrame < 0 ? 6 : ImGui::GetFrameCount() - s_ScenarioDeleteConfirmOpenFrame;
	ImGui::TextUnformatted("Delete Scenario?");
	ImGui::Separator();
	char text[SCENARIO_PATH_LEN + 32];
	snprintf(text, sizeof(text), "Permanently delete \"%s\"?", s_ScenarioDeleteDisplay);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(text);
	ImGui::PopTextWrapPos();
	ImGui::TextDisabled("This cannot be undone.");
	ImGui::Spacing();
	const ImVec2 bs(150.0f * s, 0.0f);
	// The press that asked for the confirmation must not answer it.
	if (n < 5) {
		ImGui::SetKeyboardFocusHere();
	}
	const bool cancelClicked = ImGui::Button("Cancel##scendel", bs) && n > 2;
	ImGui::SetItemDefaultFocus();
	ImGui::SameLine();
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.10f, 0.10f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.80f, 0.15f, 0.15f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.20f, 0.20f, 1.0f));
	const bool okClicked = ImGui::Button("Delete##scendel", bs) && n > 2;
	ImGui::PopStyleColor(3);
	const bool accept = n > 2 && qvguiMenuAcceptPressed();
	const bool cancel = n > 2 && qvguiMenuCancelPressed();
	// One press can both click the focused Cancel button and read as a menu accept. Cancel wins in
	// that case, so nothing is deleted.
	if (okClicked || (accept && !cancelClicked)) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: scenario DELETE confirmed \"%s\"", s_ScenarioDeletePath);
		if (scenarioDelete(s_ScenarioDeletePath) != 0) {
			s_copy(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Delete failed.");
		} else {
			s_relist();
			snprintf(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Deleted: %.110s", s_ScenarioDeleteDisplay);
		}
		qvguiPlaySound(SOUND_BACK);
		// Must come after the delete and the status message, as both read the strings that this
		// empties.
		s_clearDeleteConfirm();
		ImGui::CloseCurrentPopup();
	} else if (cancelClicked || cancel) {
		qvguiPlaySound(SOUND_BACK);
		s_clearDeleteConfirm();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

static void s_renderSaveModal(f32 s)
{
	const char *popupId = "Save Scenario##savescenpop";
	// The flag is used up at once: OpenPopup is needed for a single frame, after which ImGui keeps
	// the popup open itself.
	if (s_ShowSaveScenario) {
		ImGui::OpenPopup(popupId);
		s_ShowSaveScenario = false;
	}
	ImGui::SetNextWindowSize(ImVec2(480.0f * s, 0.0f));
	if (!ImGui::BeginPopupModal(popupId, nullptr,
		    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	ImGui::TextUnformatted("Save Scenario");
	ImGui::Separator();
	ImGui::TextUnformatted("Name:");
	ImGui::SetNextItemWidth(420.0f * s);
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetKeyboardFocusHere();
	}
	ImGui::InputText("##savename", s_SaveNameBuf, sizeof(s_SaveNameBuf));
	// An empty name does nothing and leaves the dialog open. With a name, the dialog closes
	// whether or not the save worked, and the status message tells which.
	if (ImGui::Button("Save", ImVec2(150.0f * s, 0.0f)) && s_SaveNameBuf[0]) {
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: scenario SAVE \"%s\"", s_SaveNameBuf);
		// The saver cleans the name into a file of the scenarios folder.
		if (scenarioSave(s_SaveNameBuf) == 0) {
			sysLogPrintf(LOG_NOTE, "MENU_IMGUI: scenario SAVE OK \"%s\"", s_SaveNameBuf);
			snprintf(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Saved: %s", s_SaveNameBuf);
		} else {
			sysLogPrintf(LOG_WARNING, "MENU_IMGUI: scenario SAVE FAILED \"%s\"", s_SaveNameBuf);
			s_copy(s_ScenarioStatusMsg, sizeof(s_ScenarioStatusMsg), "Save failed.");
		}
		qvguiPlaySound(SOUND_SELECT);
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel##savescen", ImVec2(150.0f * s, 0.0f))) {
		qvguiPlaySound(SOUND_BACK);
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Picks a file to load or delete. A load is only noted in loadNow while the widgets are drawn and
// carried out near the end, so the list is not changed while it is being walked.
static void s_renderLoadModal(f32 s)
{
	const char *popupId = "Load Scenario##loadscenpop";
	if (s_ShowLoadScenario) {
		ImGui::OpenPopup(popupId);
		s_ShowLoadScenario = false;
	}
	ImGui::SetNextWindowSize(ImVec2(570.0f * s, 420.0f * s));
	if (!ImGui::BeginPopupModal(popupId, nullptr,
		    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	ImGui::TextUnformatted("Load Scenario");
	ImGui::Separator();
	char display[SCENARIO_PATH_LEN];
	s32 loadNow = -1;
	if (s_ScenarioCount > 0) {
		if (ImGui::BeginChild("##scen_list", ImVec2(-1.0f, 270.0f * s), true)) {
			for (s32 i = 0; i < s_ScenarioCount; i++) {
				s_displayName(s_ScenarioFiles[i], display, sizeof(display));
				// Files in different folders can share a display name; the row number keeps their
				// ids apart.
				ImGui::PushID(i);
				// The double-click flag makes the row report the second click as well, without
				// which the test inside could miss it.
				if (ImGui::Selectable(display, i == s_ScenarioSelected, ImGuiSelectableFlags_AllowDoubleClick)) {
					s_ScenarioSelected = i;
					if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
						loadNow = i;
					}
				}
				ImGui::PopID();
			}
		}
		ImGui::EndChild();
	} else {
		ImGui::TextUnformatted("No saved scenarios found.");
		ImGui::TextUnformatted("Save a scenario first using \"Save Scenario\".");
	}
	// Worked out after the list, so a row clicked in this frame enables the buttons below at once.
	const bool valid = s_ScenarioSelected >= 0 && s_ScenarioSelected < s_ScenarioCount;
	const ImVec2 bs(150.0f * s, 0.0f);
	ImGui::BeginDisabled(!valid);
	if (ImGui::Button("Load", bs) && valid) {
		loadNow = s_ScenarioSelected;
	}
	ImGui::SameLine();
	if (ImGui::Button("Delete", bs) && valid) {
		s_copy(s_ScenarioDeletePath, sizeof(s_ScenarioDeletePath), s_ScenarioFiles[s_ScenarioSelected]);
		s_displayName(s_ScenarioDeletePath, s_ScenarioDeleteDisplay, sizeof(s_ScenarioDeleteDisplay));
		s_ShowScenarioDeleteConfirm = true;
		qvguiPlaySound(SOUND_VALUE);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	bool close = false;
	if (ImGui::Button("Close##loadscen", bs)) {
		qvguiPlaySound(SOUND_BACK);
		close = true;
	}
	// The modal closes even when the load fails; s_loadFile has left the reason for the panel to
	// show.
	if (loadNow >= 0 && loadNow < s_ScenarioCount) {
		s_loadFile(loadNow);
		close = true;
	}
	// Nested in the list's modal so it stacks above it.
	s_renderDeleteConfirm(s);
	if (close) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Called apart from the settings panel, and opens what s_scenarioButtons asked for. The delete
// question has no call here because s_renderLoadModal draws it.
void roomCsRenderModals(bool leader)
{
	if (!leader) {
		// Only the leader asks for them; a lost leadership drops the requests.
		s_ShowSaveScenario = false;
		s_ShowLoadScenario = false;
	}
	const f32 s = qvguiScaleFactor();
	const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
	// Applies to the next window only, hence the repeat before the second modal. The position is
	// set when the popup appears, and the 0.5 pivot puts its middle on the centre.
	ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	s_renderSaveModal(s);
	ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	s_renderLoadModal(s);
}

// [SECTION] queries and reset

bool roomCsArenaListBuilt(void)
{
	return s_ArenasBuilt;
}

s32 roomCsArenaCount(void)
{
	return s_NumArenas;
}

s32 roomCsSpawnWeaponCount(void)
{
	return s_NumSpawnWeapons;
}

// Each out pointer may be null. The id and name returned point into s_Arenas, so copy them if they
// must outlive a rebuild or roomCsReset. With no arenas it returns false and writes nothing.
bool roomCsSelectedArena(const char **id, const char **name, u8 *stagenum)
{
	if (s_NumArenas <= 0 || !s_Arenas) {
		return false;
	}
	// An index out of range falls back to the first arena, without correcting s_SelectedArena.
	const s32 i = s_SelectedArena >= 0 && s_SelectedArena < s_NumArenas ? s_SelectedArena : 0;
	if (id) {
		*id = s_Arenas[i].id;
	}
	if (name) {
		*name = s_Arenas[i].name;
	}
	if (stagenum) {
		*stagenum = (u8)s_Arenas[i].stagenum;
	}
	return true;
}

// Reading the request also clears it, so one scenario pick moves the focus once and a second
// caller in the same frame gets false.
bool roomCsTakeStartMatchFocusRequest(void)
{
	const bool requested = s_StartMatchFocusRequested;
	s_StartMatchFocusRequested = false;
	return requested;
}

// Ends a room session. Clearing s_ArenasBuilt is what makes renderCombatSimTab collect the arenas
// again, and the counts must go with the freed block so that no loop or query reaches into it.
void roomCsReset(void)
{
	s_StartMatchFocusRequested = false;
	free(s_Arenas);
	s_Arenas = nullptr;
	s_NumArenas = 0;
	s_ArenasCapacity = 0;
	s_ArenasBuilt = false;
	memset(s_SectionCount, 0, sizeof(s_SectionCount));
	memset(s_SectionStart, 0, sizeof(s_SectionStart));
	s_SelectedArena = 0;
	s_SpawnWeaponIdx = 0;
	s_ShowSaveScenario = false;
	s_ShowLoadScenario = false;
	s_SaveNameBuf[0] = '\0';
	// The old paths stay in s_ScenarioFiles; a count of zero is enough to hide them until the next
	// listing.
	s_ScenarioCount = 0;
	s_ScenarioSelected = -1;
	s_ScenarioStatusMsg[0] = '\0';
	s_clearDeleteConfirm();
}
