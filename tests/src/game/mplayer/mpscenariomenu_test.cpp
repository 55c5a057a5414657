// The scenario list over the catalog's game modes, the option handlers and
// the six options dialogs of the match setup menus.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "log_fixture.h"

// Features that count as unlocked. Each test starts with 31 alone and adds or clears entries to
// open or lock menu items.
static std::set<s32> s_Unlocked;

/* The unlock table answers from the test's set (feature 0 is always open). */
extern "C" s32 __wrap_challengeIsFeatureUnlocked(s32 feature)
{
	// The || binds tighter than the ?:, so the whole condition picks between 1 and 0.
	return feature == 0 || s_Unlocked.count(feature) ? 1 : 0;
}

namespace {

s32 s_Inits;

struct ScenarioMenu : ::testing::Test {
	mpscenario saved[MPSCENARIO_COUNT];
	void SetUp() override
	{
		memcpy(saved, g_MpScenarios, sizeof(saved));
		// Each row's init callback is replaced by a counter, so choosing a scenario is seen
		// without running its real setup. TearDown puts the copied table back.
		for (mpscenario &row : g_MpScenarios) {
			row.initfunc = [] { s_Inits++; };
		}
		s_Inits = 0;
		s_Unlocked = {31};
		g_MpSetup = {};
		// Quick-team 5 is one of the values that keep team modes, so the quick-start list starts
		// out complete.
		g_Vars.mpquickteam = 5;
		assetCatalogInit();
		// Catalog order: Combat, Hold the briefcase, a damaged mode, King of the hill and Capture the case (teams).
		mode("test:combat", 0, 0, 0);
		mode("test:htb", 1, 0, 0);
		mode("test:broken", 7, 0, 0);
		mode("test:koh", 4, 1, 0);
		mode("test:ctc", 5, 1, 0);
		mode("test:locked", 2, 0, 78);
	}
	void TearDown() override
	{
		assetCatalogClear();
		memcpy(g_MpScenarios, saved, sizeof(saved));
		s_Unlocked.clear();
	}
	static void mode(const char *id, s32 scenario, s32 teams, u8 feature)
	{
		// The catalog must be initialised before this call. ASSERT_NE leaves only this helper when
		// it fails; SetUp goes on with the next mode.
		asset_entry *e = assetCatalogRegister(id, ASSET_GAMEMODE);
		ASSERT_NE(nullptr, e);
		e->ext.gamemode.mode_id = scenario;
		e->ext.gamemode.team_based = teams;
		e->ext.gamemode.requirefeature = feature;
	}
	// Sends one operation to the list handler and returns the answer from wherever that operation
	// leaves it.
	static uintptr_t ask(menuitem *item, s32 op, uintptr_t value = 0, handlerdata *out = nullptr)
	{
		handlerdata d;
		memset(&d, 0, sizeof(d));
		d.list.value = value;
		const uintptr_t r = scenarioScenarioMenuHandler(op, item, &d);
		if (out) {
			*out = d;
		}
		// Counts and the selected index come back in list.value and a group's start in
		// groupstartindex. Other operations, such as the option text, answer through the return
		// value.
		return op == MENUOP_GETOPTIONCOUNT || op == MENUOP_GETOPTGROUPCOUNT || op == MENUOP_GETSELECTEDINDEX ? d.list.value
			: op == MENUOP_GETGROUPSTARTINDEX ? (uintptr_t)d.list.groupstartindex
											: r;
	}
};

} // namespace

TEST_F(ScenarioMenu, ListOffersValidUnlockedModesAndQuickTeamDropsTeamModes)
{
	menuitem item(MENUITEMTYPE_LIST, 0, 0, 0, 0, scenarioScenarioMenuHandler);
	// Six modes are registered. Dropping scenario 7 and the one that needs feature 78 leaves
	// Combat, Hold the briefcase, King of the hill and Capture the case at positions 0 to 3.
	EXPECT_EQ(4u, ask(&item, MENUOP_GETOPTIONCOUNT)) << "scenario 7 and the locked mode are not offered";
	EXPECT_EQ(2u, ask(&item, MENUOP_GETOPTGROUPCOUNT));
	EXPECT_EQ(0u, ask(&item, MENUOP_GETGROUPSTARTINDEX, 0));
	EXPECT_EQ(2u, ask(&item, MENUOP_GETGROUPSTARTINDEX, 1)) << "the team group starts at King of the hill";

	// Positions count the offered modes, not scenario numbers: position 3 is scenario 5.
	ask(&item, MENUOP_SET, 3);
	EXPECT_EQ(MPSCENARIO_CAPTURETHECASE, g_MpSetup.scenario);
	EXPECT_EQ(1, s_Inits) << "choosing a scenario initialises it";
	EXPECT_EQ(3u, ask(&item, MENUOP_GETSELECTEDINDEX));
	ask(&item, MENUOP_SET, 9);
	EXPECT_EQ(MPSCENARIO_CAPTURETHECASE, g_MpSetup.scenario) << "a position past the list changes nothing";
	EXPECT_STREQ("", (const char *)ask(&item, MENUOP_GETOPTIONTEXT, 9));

	// The quick-start list (parameter set) drops team modes in quick-team 0 and 1 only.
	struct Case {
		u32 quickteam;
		uintptr_t count, groups;
	};
	menuitem quick(MENUITEMTYPE_LIST, 1, 0, 0, 0, scenarioScenarioMenuHandler);
	// Without team modes only Combat and Hold the briefcase remain, which gives 2 entries in 1
	// group instead of 4 in 2.
	for (const Case c : {Case{0, 2, 1}, Case{1, 2, 1}, Case{2, 4, 2}, Case{5, 4, 2}}) {
		SCOPED_TRACE(c.quickteam);
		g_Vars.mpquickteam = c.quickteam;
		EXPECT_EQ(c.count, ask(&quick, MENUOP_GETOPTIONCOUNT));
		EXPECT_EQ(c.groups, ask(&quick, MENUOP_GETOPTGROUPCOUNT));
	}
	s_Unlocked.clear();
	EXPECT_EQ(1u, ask(&item, MENUOP_GETOPTGROUPCOUNT)) << "one group while neither team scenario is unlocked";
}

TEST_F(ScenarioMenu, NameTextsEndWithANewlineAndADamagedScenarioReadsAsCombat)
{
	g_MpSetup.scenario = 9;
	LogMark mark;
	const std::string name = mpMenuTextScenarioName(nullptr);
	EXPECT_EQ('\n', name.back());
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: mpMenuTextScenarioName invalid scenario=9; using Combat"));
	EXPECT_EQ('\n', std::string(mpMenuTextScenarioShortName(nullptr)).back());
}

TEST_F(ScenarioMenu, RuleHandlersFollowTheirFeaturesAndOptionBits)
{
	handlerdata d;
	memset(&d, 0, sizeof(d));
	// The item's last number is the option bit its handler reads and writes, here 0x1.
	menuitem onehit(MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0x1, menuhandlerMpOneHitKills);
	EXPECT_EQ(1u, menuhandlerMpOneHitKills(MENUOP_CHECKHIDDEN, &onehit, &d)) << "feature 30 locked";
	s_Unlocked.insert(30);
	EXPECT_EQ(0u, menuhandlerMpOneHitKills(MENUOP_CHECKDISABLED, &onehit, &d));
	d.checkbox.value = 1;
	menuhandlerMpOneHitKills(MENUOP_SET, &onehit, &d);
	EXPECT_EQ(1u, g_MpSetup.options);
	EXPECT_EQ(1u, menuhandlerMpOneHitKills(MENUOP_GET, &onehit, &d));

	// Slow motion: off, bit 6 or bit 7, never both.
	menuitem slow(MENUITEMTYPE_DROPDOWN, 0, 0, 0, 0, menuhandlerMpSlowMotion);
	EXPECT_EQ(1u, menuhandlerMpSlowMotion(MENUOP_CHECKDISABLED, &slow, &d)) << "feature 29 locked";
	struct Case {
		uintptr_t choice;
		u32 bits;
	};
	// The options are not reset between cases, so going from 0x80 to 0x40 works only if setting
	// one bit clears the other.
	for (const Case c : {Case{2, 0x80}, Case{1, 0x40}, Case{0, 0}}) {
		d.dropdown.value = c.choice;
		menuhandlerMpSlowMotion(MENUOP_SET, &slow, &d);
		EXPECT_EQ(c.bits, g_MpSetup.options & 0xC0);
		// 99 is no valid choice, so the right answer can only come from the handler writing it.
		d.dropdown.value = 99;
		menuhandlerMpSlowMotion(MENUOP_GETSELECTEDINDEX, &slow, &d);
		EXPECT_EQ(c.choice, d.dropdown.value);
	}

	menuitem team(MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0x200, menuhandlerMpDisplayTeam);
	EXPECT_EQ(1u, menuhandlerMpDisplayTeam(MENUOP_CHECKDISABLED, &team, &d)) << "teams off";
	// The team display rule depends on teams being on, which is bit 0x2; its own bit 0x200 plays
	// no part in whether it is disabled.
	g_MpSetup.options |= 0x2;
	EXPECT_EQ(0u, menuhandlerMpDisplayTeam(MENUOP_CHECKDISABLED, &team, &d));

	// For this slider the last number is the maximum and not an option bit.
	menuitem hill(MENUITEMTYPE_SLIDER, 0, 0, 0, 110, menuhandlerMpHillTime);
	d.slider.value = 500;
	menuhandlerMpHillTime(MENUOP_SET, &hill, &d);
	EXPECT_EQ(110, g_Vars.mphilltime) << "the slider stops at 110 (two minutes)";
	d.slider.value = 0;
	menuhandlerMpHillTime(MENUOP_GETSLIDER, &hill, &d);
	EXPECT_EQ(110u, d.slider.value);
	// SetUp does not reset the hill time, so the test has to leave a plain value behind.
	g_Vars.mphilltime = 10;
}

TEST_F(ScenarioMenu, EachScenarioHasItsOptionsDialogWithTheCommonRulesFirst)
{
	// The option numbers of the shared rules, in the order the dialog lists them. The 0 stands for
	// an item that names no single bit.
	const std::vector<u32> common = {0x1, 0, 0x100, 0x200, 0x4, 0x8};
	// One row for each scenario, in scenario number order. Bits such as 0x400 return in several
	// rows, so their meaning depends on the scenario; the 110 in row 4 is the hill slider's
	// maximum.
	const std::vector<std::vector<u32>> own = {
		{0x10, 0x20},
		{0x400, 0x800, 0x1000},
		{0x400, 0x20000, 0x40000},
		{0x400, 0x80000, 0x100000},
		{0x400, 0x4000, 0x8000, 110},
		{0x400, 0x2000},
	};
	for (s32 s = 0; s < MPSCENARIO_COUNT; s++) {
		SCOPED_TRACE(s);
		menudialogdef *d = g_MpScenarios[s].optionsdialog;
		ASSERT_NE(nullptr, d);
		// The titles are consecutive texts: 40 * 512 + 215 = 20695 for Combat, then one more for
		// each scenario up to 20700.
		EXPECT_EQ(40 * 512 + 215 + s, d->title.num());
		EXPECT_EQ(mpOptionsMenuDialog, d->handler);
		std::vector<u32> values;
		s32 n = 0;
		for (; d->items[n].type != MENUITEMTYPE_END; n++) {
			// Separators and selectable items carry no rule, so only the others are compared.
			if (d->items[n].type != MENUITEMTYPE_SEPARATOR && d->items[n].type != MENUITEMTYPE_SELECTABLE) {
				values.push_back((u32)d->items[n].param3.num());
			}
		}
		std::vector<u32> want = common;
		want.insert(want.end(), own[s].begin(), own[s].end());
		EXPECT_EQ(want, values);
		// The loop stops on the end marker, so n - 1 is the last real item.
		EXPECT_EQ(MENUITEMTYPE_SELECTABLE, d->items[n - 1].type) << "back closes the dialog last";
	}
}
