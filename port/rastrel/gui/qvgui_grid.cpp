/*
 * "The Grid": the main menu's view 6, the way into the level editor's
 * play-test mode.
 *
 * Two lists come from the catalog: the base maps (arenas that are unlocked
 * and have a name text, behind a "Blank Map" entry that is always first)
 * and the game types. Both are built the first time the view needs them
 * and kept until qvguiGridArenasInvalidate (the mod manager calls it when
 * the catalog changed). The rules (limits, teams, one-hit kills, slow
 * motion) live here for the whole run and are not saved.
 *
 * Entering resets g_MatchConfig, writes the map, game type and rules into
 * it and asks the editor to start a session on the map's stage. The two
 * random arenas (stage numbers 2 and 3) draw their stage at that moment.
 * The blank entry starts a normal editor run on its stage.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] categories
 *   [SECTION] arena list
 *   [SECTION] scenario list
 *   [SECTION] commit
 *   [SECTION] view
 *   [SECTION] state access
 */
#include "qvgui_grid.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "forge.h"
#include "game/mplayer.h"
#include "game/stagetable.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_widgets.h"
#include "system.h"

// [SECTION] state

namespace {

enum {
	SOUND_SWITCH = 0,
	SOUND_OPEN = 1,
	SOUND_CANCEL = 13,
};

// gridCommitEnter hands this number straight to the editor: the blank entry skips the
// s_stageLoadable test that other maps must pass.
const s32 BLANK_STAGENUM = 0x1a;
const s32 ARENA_START_CAPACITY = 32;
const s32 SCENARIO_START_CAPACITY = 8;
// Used in two places: the sort puts the game type with this exact id first, and gridCommitEnter
// writes it when the catalog gave no game types.
const char *const DEFAULT_SCENARIO = "base:combat";

} // namespace

// Owned here and grown with realloc, so the block can move while the list is being built. Entries
// must stay plain data that may be copied and zeroed bytewise.
static GridArenaEntry *s_GridArenas;
static s32 s_GridArenaCount;
static s32 s_GridArenaCapacity;
// Cleared on its own by an invalidate: the old entries and count stay readable until the next
// qvguiGridEnsureLists rebuilds them.
static bool s_GridArenasBuilt;
// A position in the sorted list, not a map id. It is brought back into range after a rebuild and
// tested again at commit.
static s32 s_GridSelectedArena;

static GridScenarioEntry *s_GridScenarios;
static s32 s_GridScenarioCount;
static s32 s_GridScenarioCapacity;
static bool s_GridScenariosBuilt;
static s32 s_GridScenarioIdx;

static s32 s_GridTimeLimit = 10;
static s32 s_GridScoreLimit = 10;
static bool s_GridTeamsOn;
static bool s_GridOneHitKills;
static bool s_GridSlowMotion;

/* The list box scrolls to the selection once per build. */
static bool s_GridScrollPending = true;

// A null source becomes an empty string, and text longer than the buffer is cut but still
// terminated.
static void s_copy(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

static void s_noteDisabled(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

// [SECTION] categories

GridArenaCategory gridArenaCategoryFromText(const char *text)
{
	// The match is exact and case-sensitive: "Classic" gives GRID_CAT_CLASSIC, while "classic"
	// falls through to GRID_CAT_UNKNOWN.
	static const struct {
		const char *text;
		GridArenaCategory cat;
	} k_Map[] = { { "Vantis", GRID_CAT_MP }, { "Solo Missions", GRID_CAT_SP }, { "Classic", GRID_CAT_CLASSIC },
		{ "Bonus", GRID_CAT_BONUS }, { "Random", GRID_CAT_RANDOM } };
	if (!text) {
		return GRID_CAT_UNKNOWN;
	}
	for (const auto &m : k_Map) {
		if (strcmp(text, m.text) == 0) {
			return m.cat;
		}
	}
	return GRID_CAT_UNKNOWN;
}

const char *gridArenaCategoryTag(GridArenaCategory cat)
{
	// Indexed by the category's value, so the order must follow GridArenaCategory, with "?" at
	// GRID_CAT_UNKNOWN. The range test below covers values outside the enum.
	static const char *const k_Tags[] = { "MP", "SP", "Classic", "Bonus", "Random", "?" };
	return cat >= GRID_CAT_MP && cat <= GRID_CAT_UNKNOWN ? k_Tags[cat] : "?";
}

// [SECTION] arena list

static bool s_arenaGrow(void)
{
	// Doubling gives 32, 64, 128 entries and so on, which keeps the number of reallocations low.
	const s32 cap = s_GridArenaCapacity ? s_GridArenaCapacity * 2 : ARENA_START_CAPACITY;
	// The result goes to a local first: when realloc fails the old block is still valid, and
	// s_GridArenas must keep pointing to it.
	GridArenaEntry *grown = (GridArenaEntry *)realloc(s_GridArenas, (size_t)cap * sizeof(GridArenaEntry));
	if (!grown) {
		return false;
	}
	s_GridArenas = grown;
	s_GridArenaCapacity = cap;
	return true;
}

// Runs once for each arena the catalog iterates and appends those that are unlocked and named. The
// order in which they arrive doesn't matter, because gridArenaListBuild sorts afterwards.
static void s_arenaCollect(const asset_entry *e, void *userdata)
{
	(void)userdata;
	if (!e || e->type != ASSET_ARENA || !challengeIsFeatureUnlocked(e->ext.arena.requirefeature)) {
		return;
	}
	const char *name = langSafe(e->ext.arena.name_langid);
	if (!name || !name[0]) {
		sysLogPrintf(LOG_ERROR,
			"GRID.MENU: arena id=\"%s\" stagenum=0x%02x langid=0x%04x has no langbank name -- catalog registration bug, entry skipped",
			e->id, (u32)e->ext.arena.stagenum & 0xffu, (u32)e->ext.arena.name_langid & 0xffffu);
		return;
	}
	// Growth is tried when the array is full. If it fails this arena is dropped, but those
	// collected so far stay usable.
	if (s_GridArenaCount >= s_GridArenaCapacity && !s_arenaGrow()) {
		sysLogPrintf(LOG_WARNING, "GRID.MENU: arena list realloc failed at %d", s_GridArenaCount);
		return;
	}
	// The reference is taken after the growth step, since s_arenaGrow may have moved the array.
	GridArenaEntry &a = s_GridArenas[s_GridArenaCount++];
	memset(&a, 0, sizeof(a));
	s_copy(a.name, sizeof(a.name), name);
	s_copy(a.id, sizeof(a.id), e->id);
	a.stagenum = e->ext.arena.stagenum;
	a.category = gridArenaCategoryFromText(e->category);
	a.load_mode = e->ext.arena.load_mode;
	a.is_blank = false;
}

// Rebuilds from nothing: frees the old array, adds the blank entry, collects the arenas, sorts,
// then repairs the selection. Pointers handed out earlier by qvguiGridArena are dead after this.
static void gridArenaListBuild(void)
{
	free(s_GridArenas);
	s_GridArenas = nullptr;
	s_GridArenaCount = 0;
	s_GridArenaCapacity = 0;
	// This first growth also makes room for the blank entry. If it fails the list stays empty, the
	// view shows its notice and gridCommitEnter refuses.
	if (s_arenaGrow()) {
		GridArenaEntry &b = s_GridArenas[s_GridArenaCount++];
		memset(&b, 0, sizeof(b));
		s_copy(b.name, sizeof(b.name), "Blank Map");
		b.stagenum = BLANK_STAGENUM;
		b.category = GRID_CAT_UNKNOWN;
		b.is_blank = true;
		// Left as a normal session: the blank map is played and edited like any other.
		b.load_mode = 0;
		assetCatalogIterateByType(ASSET_ARENA, s_arenaCollect, nullptr);
	} else {
		sysLogPrintf(LOG_WARNING, "GRID.MENU: arena list realloc failed at %d", 0);
	}
	if (s_GridArenaCount > 1) {
		// Ids break name ties so the catalog's registration order never decides the list.
		std::sort(s_GridArenas, s_GridArenas + s_GridArenaCount, [](const GridArenaEntry &a, const GridArenaEntry &b) {
			// The blank entry must win before names are compared, or "Arena" would sort ahead of
			// "Blank Map".
			if (a.is_blank != b.is_blank) {
				return a.is_blank;
			}
			const int byName = strcasecmp(a.name, b.name);
			return byName ? byName < 0 : strcmp(a.id, b.id) < 0;
		});
	}
	sysLogPrintf(LOG_NOTE, "GRID.MENU: arena list built (%d entries)", s_GridArenaCount);
	// A rebuilt list can be shorter: a selection of 12 in a list of 10 goes back to 0, the blank
	// entry.
	if (s_GridSelectedArena < 0 || s_GridSelectedArena >= s_GridArenaCount) {
		s_GridSelectedArena = 0;
	}
	// Set even when the allocation failed, so the build and its log lines aren't repeated each
	// frame. The next attempt follows an invalidate or a reset.
	s_GridArenasBuilt = true;
	s_GridScrollPending = true;
}

// [SECTION] scenario list

static void s_scenarioCollect(const asset_entry *e, void *userdata)
{
	(void)userdata;
	if (!e || e->type != ASSET_GAMEMODE) {
		return;
	}
	if (s_GridScenarioCount >= s_GridScenarioCapacity) {
		const s32 cap = s_GridScenarioCapacity ? s_GridScenarioCapacity * 2 : SCENARIO_START_CAPACITY;
		GridScenarioEntry *grown =
			(GridScenarioEntry *)realloc(s_GridScenarios, (size_t)cap * sizeof(GridScenarioEntry));
		if (!grown) {
			sysLogPrintf(LOG_WARNING, "GRID.MENU: scenario list realloc failed at %d", s_GridScenarioCount);
			return;
		}
		s_GridScenarios = grown;
		s_GridScenarioCapacity = cap;
	}
	GridScenarioEntry &s = s_GridScenarios[s_GridScenarioCount++];
	memset(&s, 0, sizeof(s));
	s_copy(s.id, sizeof(s.id), e->id);
	// A game type without a display name is listed under its id, so its row is never blank for
	// want of a name.
	s_copy(s.label, sizeof(s.label), e->ext.gamemode.name[0] ? e->ext.gamemode.name : e->id);
	s.teams = e->ext.gamemode.team_based != 0;
}

// Same steps as the arena build, but with no built-in entry, so this list can be empty. The view
// and gridCommitEnter both handle that case.
static void gridScenarioListBuild(void)
{
	free(s_GridScenarios);
	s_GridScenarios = nullptr;
	s_GridScenarioCount = 0;
	s_GridScenarioCapacity = 0;
	assetCatalogIterateByType(ASSET_GAMEMODE, s_scenarioCollect, nullptr);
	if (s_GridScenarioCount > 1) {
		std::sort(s_GridScenarios, s_GridScenarios + s_GridScenarioCount,
			[](const GridScenarioEntry &a, const GridScenarioEntry &b) {
				// Putting the default game type first makes index 0 mean "base:combat" when it is
				// registered, which is what the starting index and the out-of-range reset rely on.
				const bool ad = strcmp(a.id, DEFAULT_SCENARIO) == 0, bd = strcmp(b.id, DEFAULT_SCENARIO) == 0;
				if (ad != bd) {
					return ad;
				}
				const int byLabel = strcasecmp(a.label, b.label);
				return byLabel ? byLabel < 0 : strcmp(a.id, b.id) < 0;
			});
	}
	sysLogPrintf(LOG_NOTE, "GRID.MENU: scenario list built (%d entries)", s_GridScenarioCount);
	if (s_GridScenarioIdx < 0 || s_GridScenarioIdx >= s_GridScenarioCount) {
		s_GridScenarioIdx = 0;
	}
	s_GridScenariosBuilt = true;
}

static void gridScenarioListEnsure(void)
{
	if (!s_GridScenariosBuilt) {
		gridScenarioListBuild();
	}
}

// Frees nothing, so entries already handed out stay readable until the next build.
void qvguiGridArenasInvalidate(void)
{
	s_GridArenasBuilt = false;
	s_GridScenariosBuilt = false;
}

void qvguiGridEnsureLists(void)
{
	if (!s_GridArenasBuilt) {
		gridArenaListBuild();
	}
	gridScenarioListEnsure();
}

// [SECTION] commit

static bool s_stageLoadable(s32 stagenum)
{
	// Stage numbers 90 to 92 are refused even if the stage table knows them; for the rest, a
	// positive number with a table index passes.
	return stagenum > 0 && !(stagenum >= 90 && stagenum <= 92) && stageGetIndex(stagenum) >= 0;
}

// Needs the arena list built beforehand, as it builds just the game types itself. The map checks
// come before matchConfigInit, so a commit refused by them leaves g_MatchConfig untouched.
bool gridCommitEnter(void)
{
	if (s_GridArenaCount <= 0) {
		sysLogPrintf(LOG_WARNING, "GRID.MENU: commit rejected -- arena list empty");
		return false;
	}
	if (s_GridSelectedArena < 0 || s_GridSelectedArena >= s_GridArenaCount) {
		sysLogPrintf(LOG_WARNING, "GRID.MENU: commit rejected -- selected=%d of %d", s_GridSelectedArena,
			s_GridArenaCount);
		return false;
	}
	const GridArenaEntry &a = s_GridArenas[s_GridSelectedArena];
	s32 stage = a.stagenum;
	const char *id = a.id;
	// The id belongs to the random entry and not to the stage drawn, so it is emptied and stagenum
	// alone carries the choice. The drawn stage still goes through the loadable test below.
	if (!a.is_blank && (stage == 2 || stage == 3)) {
		stage = stage == 2 ? mpChooseRandomMultiStage() : mpChooseRandomSoloStage();
		id = "";
	}
	if (!a.is_blank && !s_stageLoadable(stage)) {
		sysLogPrintf(LOG_ERROR,
			"GRID.MENU: commit ABORT -- resolved stagenum 0x%02x for arena \"%s\" is not a loadable gameplay stage (data bug)",
			(u32)stage & 0xffu, a.name);
		return false;
	}

	// Must come before the writes below, which would otherwise be lost to the reset.
	matchConfigInit();
	matchconfig &m = g_MatchConfig;
	s_copy(m.stage_id, sizeof(m.stage_id), a.is_blank ? "" : id);
	m.stagenum = (u8)stage;
	// An invalidate may have come since the view last drew. This touches the game type array
	// alone, so the arena reference above stays valid.
	gridScenarioListEnsure();
	if (s_GridScenarioCount <= 0) {
		sysLogPrintf(LOG_WARNING, "GRID.MENU: no scenarios registered in catalog; defaulting to base:combat");
		s_copy(m.scenario_id, sizeof(m.scenario_id), DEFAULT_SCENARIO);
	} else {
		if (s_GridScenarioIdx < 0 || s_GridScenarioIdx >= s_GridScenarioCount) {
			s_GridScenarioIdx = 0;
		}
		s_copy(m.scenario_id, sizeof(m.scenario_id), s_GridScenarios[s_GridScenarioIdx].id);
	}
	m.timelimit = (u8)s_GridTimeLimit;
	m.scorelimit = (u8)s_GridScoreLimit;
	m.teamscorelimit = (u16)s_GridScoreLimit;
	// The three rule bits are cleared and then set from the checkboxes; other option bits keep
	// what matchConfigInit gave them. With teams and slow motion on, MATCH_OPTION_TEAMS and 0x40
	// end up set and 0x1 clear.
	const u32 bits = MATCH_OPTION_TEAMS | 0x1u | 0x40u;
	m.options = (m.options & ~bits) | (s_GridTeamsOn ? MATCH_OPTION_TEAMS : 0u) | (s_GridOneHitKills ? 0x1u : 0u) |
		(s_GridSlowMotion ? 0x40u : 0u);

	sysLogPrintf(LOG_NOTE, "GRID.MENU: enter map='%s' stagenum=0x%02x scenario='%s' tl=%d sl=%d teams=%d ohk=%d slo=%d",
		a.is_blank ? "(blank)" : a.name, (u32)a.stagenum & 0xffu, m.scenario_id, s_GridTimeLimit, s_GridScoreLimit,
		s_GridTeamsOn ? 1 : 0, s_GridOneHitKills ? 1 : 0, s_GridSlowMotion ? 1 : 0);

	// Load mode 1 picks the canvas start; other values, including the blank entry's 0, take the
	// ordinary one. Both get the resolved stage, not the entry's number, and zero from either
	// means the session did not start.
	const s32 started = a.load_mode == 1 ? qvguiForgeStartSessionOnCanvas(stage) : qvguiForgeStartSessionOn(stage);
	return started != 0;
}

// Turns the commit's true or false into the 0 or -1 that renderGridSubmenu tests after firing the
// "enter" operation.
s32 qvguiMainMenuGraphEnterGrid(void *userdata)
{
	(void)userdata;
	return gridCommitEnter() ? 0 : -1;
}

// [SECTION] view

static void s_chooseScenario(s32 index)
{
	// Refusing bad indexes here keeps s_GridScenarioIdx usable for the combo's label lookup in
	// s_variant.
	if (index < 0 || index >= s_GridScenarioCount) {
		return;
	}
	s_GridScenarioIdx = index;
	// Only ever ticks: a hand-cleared box stays clear until another team game type is chosen.
	if (s_GridScenarios[index].teams) {
		s_GridTeamsOn = true;
	}
}

static void s_arenaList(f32 buttonW, f32 buttonH)
{
	if (s_GridArenaCount <= 0) {
		s_noteDisabled("No playable arenas registered in the catalog.");
		return;
	}
	// Five and a half rows, with a floor of 120: a button height of 20 gives 110 and is raised to
	// 120, while 30 gives 165.
	const f32 h = ImMax(5.5f * buttonH, 120.0f);
	if (!ImGui::BeginListBox("##grid_arena_list", ImVec2(buttonW, h))) {
		return;
	}
	char row[160];
	for (s32 i = 0; i < s_GridArenaCount; i++) {
		const GridArenaEntry &a = s_GridArenas[i];
		if (a.is_blank) {
			snprintf(row, sizeof(row), "%-32s  [Blank]", a.name);
		} else {
			snprintf(row, sizeof(row), "%-32s  [%s]", a.name, gridArenaCategoryTag(a.category));
		}
		// The index keeps rows with the same text apart, since ImGui otherwise derives a row's
		// identity from its label.
		ImGui::PushID(i);
		const bool selected = i == s_GridSelectedArena;
		if (ImGui::Selectable(row, selected)) {
			s_GridSelectedArena = i;
		}
		// One scroll per build: repeating it each frame would pull the list back whenever the
		// player scrolled away.
		if (selected && s_GridScrollPending) {
			ImGui::SetScrollHereY(0.25f);
			s_GridScrollPending = false;
		}
		ImGui::PopID();
	}
	ImGui::EndListBox();
}

static void s_variant(f32 buttonW)
{
	if (s_GridScenarioCount <= 0) {
		s_noteDisabled("(no scenarios registered in catalog)");
	} else {
		ImGui::SetNextItemWidth(buttonW);
		if (ImGui::BeginCombo("Gametype", s_GridScenarios[s_GridScenarioIdx].label)) {
			for (s32 i = 0; i < s_GridScenarioCount; i++) {
				ImGui::PushID(i);
				const bool selected = i == s_GridScenarioIdx;
				if (ImGui::Selectable(s_GridScenarios[i].label, selected)) {
					s_chooseScenario(i);
				}
				if (selected) {
					ImGui::SetItemDefaultFocus();
				}
				ImGui::PopID();
			}
			ImGui::EndCombo();
		}
	}
	ImGui::SetNextItemWidth(buttonW);
	ImGui::SliderInt("Time Limit (min, 0 = unlimited)", &s_GridTimeLimit, 0, 60, "%d");
	ImGui::SetNextItemWidth(buttonW);
	ImGui::SliderInt("Score Limit (0 = unlimited)", &s_GridScoreLimit, 0, 100, "%d");
	ImGui::Checkbox("Teams enabled", &s_GridTeamsOn);
	ImGui::SameLine();
	ImGui::Checkbox("One-hit kills", &s_GridOneHitKills);
	ImGui::SameLine();
	ImGui::Checkbox("Slow motion", &s_GridSlowMotion);
}

void renderGridSubmenu(f32 scale, f32 contentW, f32 buttonH, f32 spacing)
{
	ImGui::Dummy(ImVec2(1, 4.0f * scale));
	// Comes before the drawing so that the lists, the indexes and the disabled state of the Enter
	// button agree within this frame.
	qvguiGridEnsureLists();
	ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + contentW);
	ImGui::TextWrapped("%s",
		"The Grid is a live-bot-test and edit facility.  Pick a base map, configure the variant (gametype + rules), "
		"then Enter The Grid to spin up the session.");
	ImGui::PopTextWrapPos();

	ImGui::SeparatorText("Base Map");
	s_arenaList(contentW, buttonH);
	ImGui::SeparatorText("Variant");
	s_variant(contentW);

	ImGui::Dummy(ImVec2(1, spacing));
	ImGui::BeginDisabled(s_GridArenaCount <= 0);
	if (QvButton("Enter The Grid", contentW, 1.2f * buttonH)) {
		// A nonzero result keeps the player in this view with the cancel sound; on 0 the menu
		// returns to view 0.
		if (menuGraphFireSceneOp(MENU_TYPE_GRID_SUBMENU, "enter", qvguiMainMenuGraphEnterGrid, nullptr) != 0) {
			qvguiPlaySound(SOUND_CANCEL);
		} else {
			qvguiPlaySound(SOUND_OPEN);
			qvguiMainMenuSetView(0, "grid-enter");
		}
	}
	ImGui::EndDisabled();
	ImGui::Dummy(ImVec2(1, spacing));
	if (QvButton("Back", contentW, buttonH)) {
		qvguiMainMenuFireSubviewBackEdge("grid-back");
		qvguiPlaySound(SOUND_SWITCH);
	}
}

// [SECTION] state access

s32 qvguiGridArenaCount(void)
{
	return s_GridArenaCount;
}

// The pointer refers into the live array, so don't keep it across a rebuild or reset. An index out
// of range gives null.
const GridArenaEntry *qvguiGridArena(s32 index)
{
	return index >= 0 && index < s_GridArenaCount ? &s_GridArenas[index] : nullptr;
}

s32 qvguiGridScenarioCount(void)
{
	return s_GridScenarioCount;
}

const GridScenarioEntry *qvguiGridScenario(s32 index)
{
	return index >= 0 && index < s_GridScenarioCount ? &s_GridScenarios[index] : nullptr;
}

s32 qvguiGridGetSelectedArena(void)
{
	return s_GridSelectedArena;
}

// Stored as given: an index outside the list makes gridCommitEnter refuse, and a rebuild puts it
// back to 0.
void qvguiGridSetSelectedArena(s32 index)
{
	s_GridSelectedArena = index;
}

s32 qvguiGridGetScenarioIndex(void)
{
	return s_GridScenarioIdx;
}

void qvguiGridChooseScenario(s32 index)
{
	s_chooseScenario(index);
}

void qvguiGridGetRules(GridRules *out)
{
	if (out) {
		out->timelimit = s_GridTimeLimit;
		out->scorelimit = s_GridScoreLimit;
		out->teams = s_GridTeamsOn;
		out->onehitkills = s_GridOneHitKills;
		out->slowmotion = s_GridSlowMotion;
	}
}

// Limits are held to the sliders' ranges, so a time limit of 90 becomes 60 and -5 becomes 0.
// Choosing a team game type afterwards ticks teams again, so call this last to keep teams off.
void qvguiGridSetRules(const GridRules *rules)
{
	if (rules) {
		s_GridTimeLimit = std::clamp(rules->timelimit, 0, 60);
		s_GridScoreLimit = std::clamp(rules->scorelimit, 0, 100);
		s_GridTeamsOn = rules->teams;
		s_GridOneHitKills = rules->onehitkills;
		s_GridSlowMotion = rules->slowmotion;
	}
}

// Restores the startup values and drops both lists; the next qvguiGridEnsureLists builds them
// again from the catalog.
void qvguiGridResetForTests(void)
{
	free(s_GridArenas);
	free(s_GridScenarios);
	s_GridArenas = nullptr;
	s_GridScenarios = nullptr;
	s_GridArenaCount = s_GridArenaCapacity = 0;
	s_GridScenarioCount = s_GridScenarioCapacity = 0;
	s_GridArenasBuilt = s_GridScenariosBuilt = false;
	s_GridSelectedArena = s_GridScenarioIdx = 0;
	s_GridTimeLimit = 10;
	s_GridScoreLimit = 10;
	s_GridTeamsOn = s_GridOneHitKills = s_GridSlowMotion = false;
	s_GridScrollPending = true;
}
