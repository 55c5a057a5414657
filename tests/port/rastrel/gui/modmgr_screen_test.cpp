// The mod manager screen on the headless GUI over the real catalog: the
// pending marker, counter and Apply label of one toggled component, the
// group checkboxes' three states and what a click on each does, base-game
// rows that no click makes pending, the validation findings (folders, INI
// files, the "depends_on" list split at commas) with their cap of 128, and
// the Close button's unsaved-changes modal.
#include "modmgr_fixture.h"

#include <functional>

#include "actionmap.h"
#include "assetcatalog.h"
#include "qvgui_modmgr.h"
#include "system.h"

using namespace modmgrtest;

namespace {

struct Row {
	const char *id;
	asset_type_e type;
	const char *category;
	bool enabled;
	bool bundled;
	std::string dir;
};

class ModMgrScreen : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		assetCatalogInit();
		g_Sounds.clear();
		m_Close = 0;
	}
	void TearDown() override
	{
		assetCatalogClear();
		ScreenTest::TearDown();
	}
	/* The catalog holds exactly rows (in pool order); the screen's snapshot is taken. */
	void catalog(const std::vector<Row> &rows)
	{
		assetCatalogClear();
		for (const Row &r : rows) {
			asset_entry *e = assetCatalogRegister(r.id, r.type);
			ASSERT_NE(e, nullptr) << r.id;
			snprintf(e->category, sizeof(e->category), "%s", r.category);
			snprintf(e->dirpath, sizeof(e->dirpath), "%s", r.dir.c_str());
			e->enabled = r.enabled;
			e->bundled = r.bundled;
		}
		qvguiModManagerRefreshSnapshot();
		show();
		show();
	}
	void show() { frame(m_Page); }
	/* One frame with the menu action pressed. */
	void action(s32 a)
	{
		actionmapGetState(0, a)->pressed = 1;
		actionmapGetState(0, a)->held = 1;
		show();
		actionmapGetState(0, a)->pressed = 0;
		actionmapGetState(0, a)->held = 0;
		show();
	}
	bool press(const char *window, const char *label) { return click(m_Page, window, label); }
	int m_Close = 0;
	std::function<void()> m_Page = [this] {
		int close = 0;
		qvguiModManagerRenderContent(kW, kH, 1.0f, &close);
		m_Close += close;
	};
};

TEST_F(ModMgrScreen, OneToggledComponentShowsItsMarkerCounterAndApplyLabelUntilToggledBack)
{
	catalog({ { "mod_pad_gun", ASSET_WEAPON, "guns", true, false, "" },
		{ "base_pistol", ASSET_WEAPON, "base", true, true, "" } });
	EXPECT_TRUE(drawn("No pending changes"));
	EXPECT_TRUE(has("Host", "Apply Changes"));
	EXPECT_TRUE(drawn("mod pad gun")); // the id with its "_" as spaces
	EXPECT_FALSE(drawn("*"));
	EXPECT_TRUE(drawn("Select a component to see details."));

	ASSERT_TRUE(press("Host", "chk_0"));
	EXPECT_TRUE(drawn("*"));
	EXPECT_TRUE(drawn("1 change(s) pending"));
	EXPECT_TRUE(has("Host", "Apply Changes (1)"));
	EXPECT_EQ(guitest::countOf(g_Sounds, 9), 1);
	// Only the snapshot changed.
	EXPECT_EQ(assetCatalogIsEnabled("mod_pad_gun"), 1);

	ASSERT_TRUE(press("Host", "chk_0"));
	EXPECT_FALSE(drawn("*"));
	EXPECT_FALSE(drawn("1 change(s) pending"));
	EXPECT_TRUE(drawn("No pending changes"));
	EXPECT_FALSE(has("Host", "Apply Changes (1)"));
	EXPECT_TRUE(has("Host", "Apply Changes"));
	EXPECT_EQ(guitest::countOf(g_Sounds, 8), 1);
	// The details pane follows the selection.
	ASSERT_TRUE(press("Host", "sel"));
	EXPECT_TRUE(drawn("mod_pad_gun"));
	EXPECT_TRUE(drawn("Weapons"));
	EXPECT_TRUE(drawn("* Enabled"));
}

TEST_F(ModMgrScreen, GroupCheckboxesShowThreeStatesAndAClickOnAMixedGroupEnablesAll)
{
	struct Case {
		bool a, b;          // the two mod weapons' catalog states
		bool tickedBefore;  // the group checkbox as drawn
		bool aAfter, bAfter; // after one click on it
		const char *pending;
	} cases[] = {
		{ true, true, true, false, false, "2 change(s) pending" },
		{ false, false, false, true, true, "2 change(s) pending" },
		{ true, false, false, true, true, "1 change(s) pending" }, // mixed: drawn unticked, becomes all on
	};
	for (const char *group : { "hdr_5", "catChk_0" }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(group) + (c.a ? " a on" : " a off") + (c.b ? " b on" : " b off"));
			catalog({ { "mod_a", ASSET_WEAPON, "guns", c.a, false, "" }, { "mod_b", ASSET_WEAPON, "guns", c.b, false, "" },
				{ "base_c", ASSET_WEAPON, "guns", false, true, "" } });
			if (group[0] == 'c') {
				ASSERT_TRUE(press("Host", "By Mod"));
				// The category's group counts its mod rows only.
				EXPECT_TRUE(drawn("guns (2)"));
			}
			EXPECT_EQ(checked("Host", group), c.tickedBefore);
			ASSERT_TRUE(press("Host", group));
			EXPECT_EQ(checked("Host", group), c.aAfter && c.bAfter);
			EXPECT_TRUE(drawn(c.pending));
			// The base row of the same type and category stays as it was and is never pending.
			EXPECT_EQ(checked("Host", "chk_0"), c.aAfter) << "mod_a";
			EXPECT_EQ(checked("Host", "chk_1"), c.bAfter) << "mod_b";
			if (group[0] == 'c') {
				ASSERT_TRUE(press("Host", "By Category"));
			}
		}
	}
	// A type with base rows only has no group checkbox of its own.
	catalog({ { "base_only", ASSET_PROP, "base", true, true, "" } });
	EXPECT_FALSE(has("Host", "hdr_9"));
	EXPECT_TRUE(has("Host", "Base Game Assets (1)"));
}

TEST_F(ModMgrScreen, BaseRowsAreListedApartWithDisabledCheckboxesAndNeverPending)
{
	catalog({ { "base_crate", ASSET_PROP, "base", true, true, "" },
		{ "mod_pad_gun", ASSET_WEAPON, "guns", true, false, "" } });
	// Rows follow the types' walk order: the weapon is row 0, the prop row 1. Closed by default, the base group
	// does not draw its row until it is opened.
	EXPECT_TRUE(has("Host", "chk_0"));
	EXPECT_FALSE(has("Host", "chk_1"));
	ASSERT_TRUE(press("Host", "Base Game Assets (1)"));
	EXPECT_TRUE(drawn("(always enabled — informational only)"));
	ASSERT_TRUE(press("Host", "Props (1)"));
	ASSERT_TRUE(has("Host", "chk_1"));
	ASSERT_TRUE(press("Host", "chk_1"));
	EXPECT_TRUE(checked("Host", "chk_1"));
	EXPECT_TRUE(drawn("No pending changes"));
	EXPECT_TRUE(g_Sounds.empty());
}

TEST_F(ModMgrScreen, ValidationReportsFoldersIniFilesAndEachDependencyOfTheCommaList)
{
	const std::string root = freshDir("modmgr_validate");
	const std::string ok = root + "/ok", deps = root + "/deps", noini = root + "/noini", bad = root + "/bad";
	ASSERT_EQ(0, system(("mkdir -p '" + ok + "' '" + deps + "' '" + noini + "' '" + bad + "'").c_str()));
	writeFile(ok + "/weapon.ini", "[weapon]\nname = Fine\n");
	// a and b with spaces around both and an empty item between them.
	writeFile(deps + "/weapon.ini", "[weapon]\ndepends_on =  a , , b \n");
	writeFile(bad + "/weapon.ini", "no section here\n");
	struct Case {
		bool registerDeps;
		std::vector<std::string> findings;
	} cases[] = {
		{ false,
			{ "MODMGR VALIDATE [mod_nodir]: No directory path registered in catalog",
				"MODMGR VALIDATE [mod_gone]: Directory missing: " + root + "/gone",
				"MODMGR VALIDATE [mod_noini]: INI file missing: " + noini + "/weapon.ini",
				"MODMGR VALIDATE [mod_bad]: Could not parse " + bad + "/weapon.ini (malformed?)",
				"MODMGR VALIDATE [mod_deps]: Dependency not found in catalog: 'a'",
				"MODMGR VALIDATE [mod_deps]: Dependency not found in catalog: 'b'" } },
		{ true,
			{ "MODMGR VALIDATE [mod_nodir]: No directory path registered in catalog",
				"MODMGR VALIDATE [mod_gone]: Directory missing: " + root + "/gone",
				"MODMGR VALIDATE [mod_noini]: INI file missing: " + noini + "/weapon.ini",
				"MODMGR VALIDATE [mod_bad]: Could not parse " + bad + "/weapon.ini (malformed?)" } },
	};
	for (const Case &c : cases) {
		std::vector<Row> rows = { { "mod_ok", ASSET_WEAPON, "guns", true, false, ok },
			{ "mod_nodir", ASSET_WEAPON, "guns", true, false, "" },
			{ "mod_gone", ASSET_WEAPON, "guns", true, false, root + "/gone" },
			{ "mod_noini", ASSET_WEAPON, "guns", true, false, noini },
			{ "mod_bad", ASSET_WEAPON, "guns", true, false, bad },
			{ "mod_deps", ASSET_WEAPON, "guns", true, false, deps },
			// Base rows are not validated.
			{ "base_x", ASSET_WEAPON, "base", true, true, "" } };
		if (c.registerDeps) {
			rows.push_back({ "a", ASSET_PROP, "base", true, true, "" });
			rows.push_back({ "b", ASSET_PROP, "base", true, true, "" });
		}
		catalog(rows);
		const u32 since = sysLogEntryGetSequence();
		ASSERT_TRUE(press("Host", "Validate"));
		EXPECT_EQ(guitest::logCount("MODMGR VALIDATE [", since), (s32)c.findings.size());
		for (const std::string &f : c.findings) {
			EXPECT_EQ(guitest::logCount(f.c_str(), since), 1) << f;
		}
		const std::string summary = "MODMGR: validation complete — " + std::to_string(c.findings.size()) + " issues found";
		EXPECT_EQ(guitest::logCount(summary.c_str(), since), 1);
		const std::string count = std::to_string(c.findings.size()) + " issue(s) found:";
		EXPECT_TRUE(drawn(count)) << count;
		EXPECT_TRUE(drawn("Dependency not found in catalog: 'a'") == false); // drawn indented, as "  %s"
		EXPECT_EQ(drawn("  Dependency not found in catalog: 'a'"), !c.registerDeps);
		ASSERT_TRUE(press("Validation Results", "Close"));
		EXPECT_FALSE(has("Validation Results", "Close"));
	}
	// Without findings the window counts the snapshot's rows.
	catalog({ { "mod_ok", ASSET_WEAPON, "guns", true, false, ok }, { "base_x", ASSET_WEAPON, "base", true, true, "" } });
	ASSERT_TRUE(press("Host", "Validate"));
	EXPECT_TRUE(drawn("All 2 components validated OK."));
}

TEST_F(ModMgrScreen, ValidationKeepsAtMost128Findings)
{
	std::vector<std::string> ids;
	std::vector<Row> rows;
	for (int i = 0; i < 130; i++) {
		ids.push_back("mod_" + std::to_string(i));
	}
	for (const std::string &id : ids) {
		rows.push_back({ id.c_str(), ASSET_PROP, "props", true, false, "" });
	}
	catalog(rows);
	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(press("Host", "Validate"));
	EXPECT_EQ(guitest::logCount("MODMGR: validation complete — 128 issues found", since), 1);
	EXPECT_EQ(guitest::logCount("MODMGR VALIDATE [", since), 128);
	EXPECT_TRUE(drawn("128 issue(s) found:"));
}

TEST_F(ModMgrScreen, CloseAsksWhilePendingAndDiscardClosesWithoutTouchingTheCatalog)
{
	catalog({ { "mod_pad_gun", ASSET_WEAPON, "guns", true, false, "" } });
	// Nothing pending: Close closes at once.
	ASSERT_TRUE(press("Host", "Close"));
	EXPECT_EQ(m_Close, 1);
	EXPECT_EQ(guitest::countOf(g_Sounds, 13), 1);
	m_Close = 0;

	ASSERT_TRUE(press("Host", "chk_0"));
	ASSERT_TRUE(press("Host", "Close"));
	EXPECT_EQ(m_Close, 0);
	EXPECT_TRUE(drawn("You have unsaved changes."));
	// Cancel keeps the screen and its pending change.
	ASSERT_TRUE(press("Unsaved Changes", "Cancel"));
	EXPECT_EQ(m_Close, 0);
	EXPECT_FALSE(has("Unsaved Changes", "Cancel"));
	EXPECT_TRUE(drawn("1 change(s) pending"));

	ASSERT_TRUE(press("Host", "Close"));
	ASSERT_TRUE(press("Unsaved Changes", "Discard & Close"));
	EXPECT_EQ(m_Close, 1);
	EXPECT_FALSE(has("Unsaved Changes", "Discard & Close"));
	EXPECT_EQ(assetCatalogIsEnabled("mod_pad_gun"), 1);
	// The next snapshot forgets the discarded change.
	qvguiModManagerRefreshSnapshot();
	show();
	show();
	EXPECT_TRUE(drawn("No pending changes"));
}

TEST_F(ModMgrScreen, TheFreeStandingWindowOpensOnceWithAFreshSnapshotAndItsCloseHidesIt)
{
	catalog({ { "mod_pad_gun", ASSET_WEAPON, "guns", true, false, "" } });
	ASSERT_TRUE(press("Host", "chk_0"));
	EXPECT_TRUE(drawn("1 change(s) pending"));
	m_Page = [] { qvguiModManagerRender(1280, 960); };
	m_Host = false;
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(qvguiModManagerIsVisible(), 0);
	qvguiModManagerShow();
	qvguiModManagerShow();
	EXPECT_EQ(qvguiModManagerIsVisible(), 1);
	EXPECT_EQ(guitest::logCount("MODMGR: opened", since), 1);
	EXPECT_EQ(guitest::logCount("MODMGR: snapshot loaded — 1 entries, 1 categories", since), 1);
	show();
	show();
	// Opening took a new snapshot: the change made before is gone.
	EXPECT_TRUE(drawn("MOD MANAGER"));
	EXPECT_TRUE(drawn("No pending changes"));
	ASSERT_TRUE(press("##modmgr", "Close"));
	EXPECT_EQ(qvguiModManagerIsVisible(), 0);
	show();
	EXPECT_FALSE(drawn("MOD MANAGER"));
}

TEST_F(ModMgrScreen, ApplyAndCloseRunsTheFlowToItsCompletionWhoseButtonClosesTheScreen)
{
	catalog({ { "mod_pad_gun", ASSET_WEAPON, "guns", true, false, "" } });
	ASSERT_TRUE(press("Host", "chk_0"));
	ASSERT_TRUE(press("Host", "Close"));
	const u32 since = sysLogEntryGetSequence();
	// The press's frames run the whole flow: announced, working (the apply step and a new snapshot), done.
	ASSERT_TRUE(press("Unsaved Changes", "Apply & Close"));
	EXPECT_EQ(guitest::logCount("modmgr: applying changes...", since), 1);
	EXPECT_EQ(guitest::logCount("MODMGR: snapshot loaded — ", since), 1);
	EXPECT_TRUE(drawn("Apply complete."));
	EXPECT_TRUE(drawn("Catalog changes are live. No restart required."));
	EXPECT_EQ(m_Close, 0);
	ASSERT_TRUE(press("Applying Changes", "OK & Close"));
	EXPECT_EQ(m_Close, 1);
	EXPECT_FALSE(has("Applying Changes", "OK & Close"));
}

TEST_F(ModMgrScreen, TabInputsWalkTheThreeTabsAndCancelActsOnlyAfterTheOpeningFrames)
{
	// No categories: "By Mod" says so; no mod manager mods: "Installed Mods" says so.
	catalog({ { "base_crate", ASSET_PROP, "", true, true, "" } });
	ASSERT_TRUE(press("Host", "By Category"));
	g_Sounds.clear();
	struct Step {
		s32 action;
		const char *shows;
	} steps[] = {
		{ ACTION_MENU_TAB_NEXT, "No mod components installed." },
		{ ACTION_MENU_TAB_NEXT, "No mods found" },
		{ ACTION_MENU_TAB_PREV, "No mod components installed." },
		{ ACTION_MENU_TAB_PREV, "Base Game Assets (1)" },
	};
	for (const Step &st : steps) {
		action(st.action);
		show();
		EXPECT_TRUE(drawn(st.shows) || has("Host", st.shows)) << st.shows;
	}
	EXPECT_EQ(guitest::countOf(g_Sounds, 0), 4);

	// A fresh snapshot: the cancel of the frames that open the screen is not a close.
	qvguiModManagerRefreshSnapshot();
	action(ACTION_CANCEL_USE);
	EXPECT_EQ(m_Close, 0);
	show();
	show();
	show();
	action(ACTION_CANCEL_USE);
	EXPECT_EQ(m_Close, 1);
}

TEST_F(ModMgrScreen, TheSnapshotKeepsAtMost512RowsAndModRowsComeBeforeBaseRows)
{
	// 600 base rows of an early type, then one mod row of a late one: the mod row is kept, base rows fill the rest.
	std::vector<std::string> ids;
	for (int i = 0; i < 600; i++) {
		ids.push_back("base_map_" + std::to_string(i));
	}
	std::vector<Row> rows;
	for (const std::string &id : ids) {
		rows.push_back({ id.c_str(), ASSET_MAP, "base", true, true, "" });
	}
	rows.push_back({ "mod_crate", ASSET_PROP, "props", true, false, "" });
	const u32 since = sysLogEntryGetSequence();
	catalog(rows);
	EXPECT_EQ(guitest::logCount("MODMGR: snapshot loaded — 512 entries, 1 categories", since), 1);
	EXPECT_TRUE(has("Host", "hdr_9"));
	EXPECT_TRUE(has("Host", "Base Game Assets (511)"));
	ASSERT_TRUE(press("Host", "chk_0"));
	EXPECT_TRUE(drawn("1 change(s) pending"));
}

} // namespace
