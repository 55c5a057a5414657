// The Grid view on the headless GUI over the real catalog, match
// configuration, stage table and main menu: the arena and game-type lists
// (blank entry first, names, tags, skipped entries, the default game type
// first), the commit into g_MatchConfig with its refusals, the editor start
// (recorded through the linker's wrapping of the session starts), the team
// tick of a team game type, invalidation, and Enter The Grid from the view.
#include "qvgui_fixture.h"

#include <map>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/stagetable.h"
#include "matchconfig.h"
#include "menupool.h"
#include "qvgui_grid.h"
#include "qvgui_mainmenu.h"
#include "system.h"

using namespace guitest;

// Filled by the wrapped play call below. A test that clears it before a click can count the sounds
// of that click alone.
std::vector<s32> g_GridSounds;
// Names by text id. An id without an entry makes the wrapped langGet return null, which is how a
// test gets an arena that has no name.
std::map<s32, std::string> g_GridTexts;
std::vector<std::string> g_GridDrawn;
namespace {
// One recorded editor start. Both wrapped session starts append to the same list, so canvas is
// what tells them apart.
struct EditorStart {
	bool canvas;
	s32 stage;
};
std::vector<EditorStart> s_Starts;
// The result of both wrapped starts: 1 accepts the session, 0 refuses it. SetUp puts it back to 1,
// so a refusal set in one test does not reach the next.
s32 s_EditorAccepts = 1;
} // namespace

// The linker sends calls to qvguiPlaySound here. The C linkage is needed because the wrapped name
// must match exactly, without C++ name mangling.
extern "C" void __wrap_qvguiPlaySound(s32 id)
{
	g_GridSounds.push_back(id);
}

extern "C" char *__wrap_langGet(s32 textid)
{
	auto it = g_GridTexts.find(textid);
	// The pointer leads into the map's own string. Map nodes do not move on insertion, so it stays
	// valid while further arenas are added, until that name is reassigned or the map is cleared.
	return it == g_GridTexts.end() ? nullptr : it->second.data();
}

extern "C" s32 __wrap_qvguiForgeStartSessionOn(s32 stagenum)
{
	// The start is recorded before the result is given, so a refused start is in the list too.
	s_Starts.push_back({ false, stagenum });
	return s_EditorAccepts;
}

extern "C" s32 __wrap_qvguiForgeStartSessionOnCanvas(s32 stagenum)
{
	s_Starts.push_back({ true, stagenum });
	return s_EditorAccepts;
}

namespace {

class Grid : public GuiTest {
protected:
	// The base fixture comes up first. The catalog, the Grid view's state and the recorders are
	// then emptied, so each test sees only the arenas and game types it registers itself.
	void SetUp() override
	{
		GuiTest::SetUp();
		assetCatalogInit();
		stageTableInit();
		qvguiGridResetForTests();
		g_GridSounds.clear();
		g_GridTexts.clear();
		g_GridDrawn.clear();
		s_Starts.clear();
		s_EditorAccepts = 1;
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		menuStageReset();
		g_PlayersWithControl[0] = 0;
		qvguiMainMenuSetView(0, "test");
		menupoolReleaseAll();
	}
	void TearDown() override
	{
		// The menu stage is closed and the test's catalog entries are dropped while the GUI is
		// still up. The base fixture is taken down last.
		menuStageClose();
		qvguiGridResetForTests();
		assetCatalogInit();
		GuiTest::TearDown();
	}
	// Registers an enabled arena under the next text id. A null name still uses up an id but gets
	// no text. A load mode of 1 makes the commit take the canvas start instead of the plain one.
	asset_entry *arena(const char *id, s32 stagenum, const char *name, const char *category = "Vantis",
		u8 feature = 0, u8 loadMode = 0)
	{
		const s32 textid = 0x4000 + s_NextText++;
		if (name) {
			g_GridTexts[textid] = name;
		}
		asset_entry *e = assetCatalogRegisterArena(id, stagenum, feature, textid);
		e->enabled = 1;
		e->bundled = 1;
		e->ext.arena.load_mode = loadMode;
		snprintf(e->category, sizeof(e->category), "%s", category);
		return e;
	}
	void gameMode(const char *id, const char *name, bool teams)
	{
		asset_entry *e = assetCatalogRegisterGameMode(id, 0, name, "", 1, 8, teams ? 1 : 0);
		e->enabled = 1;
	}
	// Position in the built list, or -1 if the arena was skipped or the list does not hold it yet.
	// Call qvguiGridEnsureLists first, as this does not build anything.
	s32 indexOf(const char *id)
	{
		for (s32 i = 0; i < qvguiGridArenaCount(); i++) {
			if (strcmp(qvguiGridArena(i)->id, id) == 0) {
				return i;
			}
		}
		return -1;
	}
	void openGrid(void)
	{
		qvguiMainMenuOpenAtView(QVGUI_MAINMENU_VIEW_GRID, nullptr);
		// The frames let the view draw, so that its rows and buttons are recorded before a test
		// looks them up or clicks them.
		menuFrames(3);
	}
	// gtest makes a new fixture object for each test, so the ids start again at 0x4000 every time.
	s32 s_NextText = 0;
};

TEST_F(Grid, ArenaListPutsBlankFirstThenNamesAndSkipsUnnamedAndLocked)
{
	arena("base:zeta", 0x1f, "zeta Tower", "Vantis");
	arena("base:alpha", 0x20, "Alpha Base", "Solo Missions");
	arena("base:beta", 0x21, "beta Hall", "Classic");
	arena("base:nameless", 0x22, nullptr);
	// The feature value 7 is what keeps this arena out of the list; its name and category would be
	// accepted.
	arena("base:locked", 0x23, "Locked", "Bonus", 7);
	const u32 since = sysLogEntryGetSequence();
	qvguiGridEnsureLists();
	ASSERT_EQ(4, qvguiGridArenaCount());
	const char *order[] = { "Blank Map", "Alpha Base", "beta Hall", "zeta Tower" };
	for (s32 i = 0; i < 4; i++) {
		EXPECT_STREQ(order[i], qvguiGridArena(i)->name) << i;
	}
	const GridArenaEntry *blank = qvguiGridArena(0);
	EXPECT_TRUE(blank->is_blank);
	EXPECT_STREQ("", blank->id);
	EXPECT_EQ(0x1a, blank->stagenum);
	EXPECT_EQ(GRID_CAT_SP, qvguiGridArena(1)->category);
	EXPECT_EQ(GRID_CAT_CLASSIC, qvguiGridArena(2)->category);
	// The nameless arena is the fourth one registered, so its text id is 0x4000 + 3 = 0x4003.
	EXPECT_EQ(1, logCount("GRID.MENU: arena id=\"base:nameless\" stagenum=0x22 langid=0x4003 has no langbank name", since));
	// Five arenas are registered, two are skipped, and the blank entry is added: 5 - 2 + 1 = 4.
	EXPECT_EQ(1, logCount("GRID.MENU: arena list built (4 entries)", since));

	// The rows as the view shows them.
	openGrid();
	char row[128];
	// The lookup needs the whole label, padding included: the name is filled up to 32 columns,
	// then come two spaces and the tag.
	snprintf(row, sizeof(row), "%-32s  [Blank]", "Blank Map");
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##main_menu", row, &it));
	snprintf(row, sizeof(row), "%-32s  [%s]", "zeta Tower", "MP");
	EXPECT_TRUE(qvguiItemRecFind("##main_menu", row, &it));
}

TEST_F(Grid, CategoryTextsMapExactly)
{
	// The match is case-sensitive: "Vantis" is a known category while "vantis" is not. Empty and
	// null texts also end up as unknown.
	const struct {
		const char *text;
		GridArenaCategory cat;
		const char *tag;
	} cases[] = { { "Vantis", GRID_CAT_MP, "MP" }, { "Solo Missions", GRID_CAT_SP, "SP" },
		{ "Classic", GRID_CAT_CLASSIC, "Classic" }, { "Bonus", GRID_CAT_BONUS, "Bonus" },
		{ "Random", GRID_CAT_RANDOM, "Random" }, { "vantis", GRID_CAT_UNKNOWN, "?" }, { "", GRID_CAT_UNKNOWN, "?" },
		{ nullptr, GRID_CAT_UNKNOWN, "?" } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.cat, gridArenaCategoryFromText(c.text)) << (c.text ? c.text : "(null)");
		EXPECT_STREQ(c.tag, gridArenaCategoryTag(gridArenaCategoryFromText(c.text)));
	}
}

TEST_F(Grid, CommitWritesTheMatchConfigurationOrRefuses)
{
	arena("base:tower", 0x1f, "Tower");
	// Stages 90 to 92 are 0x5a to 0x5c in the log. They are refused although they are listed as
	// arenas, as are 0 and 0xee.
	arena("base:stage90", 90, "Ninety");
	arena("base:stage91", 91, "Ninety-one");
	arena("base:stage92", 92, "Ninety-two");
	arena("base:nowhere", 0xee, "Nowhere");
	arena("base:zero", 0, "Zero");
	arena("base:canvas", 0x20, "Canvas", "Vantis", 0, 1);
	qvguiGridEnsureLists();
	const struct {
		const char *id; /* nullptr: the blank entry */
		GridRules rules;
		bool started, canvas;
		s32 stage;
		const char *stageId, *log;
	} cases[] = {
		{ nullptr, { 10, 10, false, false, false }, true, false, 0x1a, "",
			"GRID.MENU: enter map='(blank)' stagenum=0x1a scenario='base:combat' tl=10 sl=10 teams=0 ohk=0 slo=0" },
		{ "base:tower", { 0, 100, true, true, true }, true, false, 0x1f, "base:tower",
			"GRID.MENU: enter map='Tower' stagenum=0x1f scenario='base:combat' tl=0 sl=100 teams=1 ohk=1 slo=1" },
		{ "base:canvas", { 60, 0, false, true, false }, true, true, 0x20, "base:canvas",
			"GRID.MENU: enter map='Canvas' stagenum=0x20 scenario='base:combat' tl=60 sl=0 teams=0 ohk=1 slo=0" },
		{ "base:stage90", { 10, 10, false, false, false }, false, false, 90, nullptr,
			"GRID.MENU: commit ABORT -- resolved stagenum 0x5a for arena \"Ninety\" is not a loadable gameplay stage (data bug)" },
		{ "base:stage91", { 10, 10, false, false, false }, false, false, 91, nullptr,
			"GRID.MENU: commit ABORT -- resolved stagenum 0x5b for arena \"Ninety-one\"" },
		{ "base:stage92", { 10, 10, false, false, false }, false, false, 92, nullptr,
			"GRID.MENU: commit ABORT -- resolved stagenum 0x5c for arena \"Ninety-two\"" },
		{ "base:nowhere", { 10, 10, false, false, false }, false, false, 0xee, nullptr,
			"GRID.MENU: commit ABORT -- resolved stagenum 0xee for arena \"Nowhere\"" },
		{ "base:zero", { 10, 10, false, false, false }, false, false, 0, nullptr,
			"GRID.MENU: commit ABORT -- resolved stagenum 0x00 for arena \"Zero\"" },
	};
	for (const auto &c : cases) {
		const char *name = c.id ? c.id : "(blank)";
		const s32 sel = c.id ? indexOf(c.id) : 0;
		ASSERT_GE(sel, 0) << name;
		qvguiGridSetSelectedArena(sel);
		qvguiGridSetRules(&c.rules);
		matchConfigInit();
		// A marker that no case writes. The blank entry commits an empty stage id, so starting
		// from an empty one could not show whether the commit had written the field.
		snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "left:over");
		s_Starts.clear();
		const u32 since = sysLogEntryGetSequence();
		EXPECT_EQ(c.started, gridCommitEnter()) << name;
		// The expected texts may be just the start of a message, as in the refusals after the
		// first.
		EXPECT_EQ(1, logCount(c.log, since)) << name;
		if (!c.started) {
			EXPECT_TRUE(s_Starts.empty()) << name;
			EXPECT_STREQ("left:over", g_MatchConfig.stage_id) << "a refusal leaves the configuration alone: " << name;
			continue;
		}
		ASSERT_EQ(1u, s_Starts.size()) << name;
		EXPECT_EQ(c.canvas, s_Starts[0].canvas) << name;
		EXPECT_EQ(c.stage, s_Starts[0].stage) << name;
		const matchconfig &m = g_MatchConfig;
		EXPECT_STREQ(c.stageId, m.stage_id) << name;
		EXPECT_EQ(c.stage, m.stagenum) << name;
		EXPECT_STREQ("base:combat", m.scenario_id) << name;
		EXPECT_EQ(c.rules.timelimit, m.timelimit) << name;
		EXPECT_EQ(c.rules.scorelimit, m.scorelimit) << name;
		// The view has one score limit, and the commit copies it to both the player and the team
		// limit.
		EXPECT_EQ(c.rules.scorelimit, m.teamscorelimit) << name;
		// The three boxes are bits of the options word: 0x1 for one-hit kills, 0x2 for teams and
		// 0x40 for slow motion. Together they make the 0x43 used further down.
		EXPECT_EQ(c.rules.teams, (m.options & 0x2u) != 0) << name;
		EXPECT_EQ(c.rules.onehitkills, (m.options & 0x1u) != 0) << name;
		EXPECT_EQ(c.rules.slowmotion, (m.options & 0x40u) != 0) << name;
		// This test registers no game type, so every accepted commit has to fall back to
		// base:combat and say so.
		EXPECT_EQ(1, logCount("GRID.MENU: no scenarios registered in catalog; defaulting to base:combat", since)) << name;
	}

	// The other option bits are the reset configuration's.
	matchConfigInit();
	const u32 resetBits = g_MatchConfig.options & ~0x43u;
	qvguiGridSetSelectedArena(indexOf("base:tower"));
	GridRules all = { 5, 5, true, true, true };
	qvguiGridSetRules(&all);
	// Every bit is set beforehand. If the commit only switched its own three bits, the others
	// would survive; the result must be the reset value with 0x43 added.
	g_MatchConfig.options = 0xffffffffu;
	ASSERT_TRUE(gridCommitEnter());
	EXPECT_EQ(resetBits | 0x43u, g_MatchConfig.options);

	// An editor that refuses is a failed commit.
	s_EditorAccepts = 0;
	EXPECT_FALSE(gridCommitEnter());
	// The menu graph's action reports the failed commit as -1, where the commit itself returns
	// false.
	EXPECT_EQ(-1, qvguiMainMenuGraphEnterGrid(nullptr));
}

TEST_F(Grid, CommitRefusesAnEmptyListAndASelectionOutside)
{
	qvguiGridEnsureLists();
	// The list holds just the blank entry, so index 0 is the only valid one. The setter takes 5
	// and -1 as they are, and the commit does the range check.
	qvguiGridSetSelectedArena(5);
	u32 since = sysLogEntryGetSequence();
	EXPECT_FALSE(gridCommitEnter());
	EXPECT_EQ(1, logCount("GRID.MENU: commit rejected -- selected=5 of 1", since));
	qvguiGridSetSelectedArena(-1);
	EXPECT_FALSE(gridCommitEnter());
	// The reset leaves the list empty, and the commit does not build it on its own, so the refusal
	// now names the empty list instead of the selection.
	qvguiGridResetForTests();
	since = sysLogEntryGetSequence();
	EXPECT_FALSE(gridCommitEnter()) << "the lists were never built";
	EXPECT_EQ(1, logCount("GRID.MENU: commit rejected -- arena list empty", since));
	EXPECT_TRUE(s_Starts.empty());
}

TEST_F(Grid, RandomArenaDrawsTheStageTheEditorStartsOn)
{
	arena("base:random_mp", 2, "Random Arena", "Random");
	arena("base:random_sp", 3, "Random Solo", "Random");
	qvguiGridEnsureLists();
	for (const char *id : { "base:random_mp", "base:random_sp" }) {
		qvguiGridSetSelectedArena(indexOf(id));
		s_Starts.clear();
		ASSERT_TRUE(gridCommitEnter()) << id;
		ASSERT_EQ(1u, s_Starts.size());
		// Numbers 2 and 3 only mark the random arenas. The commit has to replace them with a stage
		// the stage table knows, and use that same stage for the editor and the configuration.
		EXPECT_NE(2, s_Starts[0].stage);
		EXPECT_NE(3, s_Starts[0].stage);
		EXPECT_GE(stageGetIndex(s_Starts[0].stage), 0) << id;
		EXPECT_EQ(s_Starts[0].stage, g_MatchConfig.stagenum) << id;
		// The drawn stage does not belong to the chosen arena's id, so no id is written.
		EXPECT_STREQ("", g_MatchConfig.stage_id) << id;
	}
}

TEST_F(Grid, GameTypesPutTheDefaultFirstAndTeamTypesTickTeams)
{
	gameMode("mod:zz", "Zebra Teams", true);
	gameMode("base:koth", "king of the Hill", false);
	gameMode("base:combat", "Combat", false);
	gameMode("base:unnamed", "", false);
	const u32 since = sysLogEntryGetSequence();
	qvguiGridEnsureLists();
	ASSERT_EQ(4, qvguiGridScenarioCount());
	// base:combat leads whatever its name. The rest are sorted without regard to case, since a
	// byte order would put "Zebra Teams" ahead of the lowercase labels. An empty name is replaced
	// by the id, which then takes part in the sorting.
	const char *labels[] = { "Combat", "base:unnamed", "king of the Hill", "Zebra Teams" };
	for (s32 i = 0; i < 4; i++) {
		EXPECT_STREQ(labels[i], qvguiGridScenario(i)->label) << i;
	}
	EXPECT_EQ(1, logCount("GRID.MENU: scenario list built (4 entries)", since));

	GridRules r;
	// Index 3 is "Zebra Teams", the only team type here. Choosing it sets the box in the rules at
	// once, before any commit.
	qvguiGridChooseScenario(3);
	qvguiGridGetRules(&r);
	EXPECT_TRUE(r.teams) << "a team game type ticks teams";
	r.teams = false; // the user unticks it
	qvguiGridSetRules(&r);
	qvguiGridChooseScenario(2);
	qvguiGridGetRules(&r);
	EXPECT_FALSE(r.teams) << "another game type leaves the hand-set box alone";
	qvguiGridChooseScenario(3);
	qvguiGridGetRules(&r);
	EXPECT_TRUE(r.teams);

	arena("base:tower", 0x1f, "Tower");
	// The new arena shows up only after this call. The chosen game type has to survive the
	// rebuild, as the commit below still writes mod:zz.
	qvguiGridArenasInvalidate();
	qvguiGridEnsureLists();
	qvguiGridSetSelectedArena(indexOf("base:tower"));
	ASSERT_TRUE(gridCommitEnter());
	EXPECT_STREQ("mod:zz", g_MatchConfig.scenario_id);
}

TEST_F(Grid, InvalidateRebuildsBothListsFromTheCatalog)
{
	qvguiGridEnsureLists();
	// An empty catalog still gives one arena, the blank entry, while the game-type list has no
	// built-in entry and stays at 0.
	EXPECT_EQ(1, qvguiGridArenaCount());
	EXPECT_EQ(0, qvguiGridScenarioCount());
	arena("base:tower", 0x1f, "Tower");
	gameMode("base:combat", "Combat", false);
	qvguiGridEnsureLists();
	EXPECT_EQ(1, qvguiGridArenaCount()) << "kept until invalidated";
	qvguiGridArenasInvalidate();
	qvguiGridEnsureLists();
	EXPECT_EQ(2, qvguiGridArenaCount());
	EXPECT_EQ(1, qvguiGridScenarioCount());
}

TEST_F(Grid, EnterTheGridFromTheViewStartsTheBlankMapAndBackReturns)
{
	openGrid();
	ASSERT_EQ(QVGUI_MAINMENU_VIEW_GRID, qvguiMainMenuGetView());
	u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(menuClick("##main_menu", "Enter The Grid"));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=grid_submenu edge=enter", since));
	EXPECT_EQ(1, logCount("GRID.MENU: enter map='(blank)' stagenum=0x1a scenario='base:combat' tl=10 sl=10", since));
	ASSERT_EQ(1u, s_Starts.size());
	EXPECT_FALSE(s_Starts[0].canvas);
	EXPECT_EQ(0x1a, s_Starts[0].stage);
	EXPECT_STREQ("", g_MatchConfig.stage_id);
	EXPECT_EQ(0x1a, g_MatchConfig.stagenum);
	// Sound 1 goes with an accepted start and sound 13 with a refused one.
	EXPECT_EQ(1, countOf(g_GridSounds, 1));
	EXPECT_EQ(0, qvguiMainMenuGetView());

	// A refusal keeps the view open with the refusal sound.
	s_EditorAccepts = 0;
	// The accepted start went back to view 0, so the Grid view has to be opened and drawn again
	// before the next click.
	qvguiMainMenuSetView(QVGUI_MAINMENU_VIEW_GRID, "test");
	menuFrames(2);
	g_GridSounds.clear();
	ASSERT_TRUE(menuClick("##main_menu", "Enter The Grid"));
	EXPECT_EQ(1, countOf(g_GridSounds, 13));
	EXPECT_EQ(QVGUI_MAINMENU_VIEW_GRID, qvguiMainMenuGetView());

	since = sysLogEntryGetSequence();
	ASSERT_TRUE(menuClick("##main_menu", "Back"));
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=grid_submenu edge=back", since));
	EXPECT_EQ(0, qvguiMainMenuGetView());
}

} // namespace
