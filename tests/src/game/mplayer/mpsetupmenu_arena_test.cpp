// The arena list over arenas registered in the asset catalog (and merged by
// the mod manager), through its handler with the operations the menu engine
// sends: the group headers and their signs, collapsing, which arenas are
// never listed ("???", an empty name, no stage, a locked feature until it
// opens), choosing and the selected row, the arena name text; and the random
// pools the match start draws from: 70 arenas leave 64 in the pool, none
// gives the fallbacks. Bank texts come from the langGet wrap of
// mpsetupmenu_limits_test.cpp ("T<id>\n"; 30098 empty, 30099 "???").
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "game/challenge.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/rng.h"
#include "modmgr.h"

namespace {

struct Arena {
	s32 pos, stagenum, feature, name;
};

struct MpSetupMenuArena : ::testing::Test {
	void SetUp() override
	{
		assetCatalogInit();
		g_ArenaGroupCollapsed = 0;
		memset(g_MpFeaturesUnlocked, 0, sizeof(g_MpFeaturesUnlocked));
	}
	void TearDown() override
	{
		assetCatalogClear();
		modmgrCatalogChanged();
	}
	static void add(const std::vector<Arena> &arenas, const char *category = "Vantis")
	{
		for (const Arena &a : arenas) {
			const std::string id = "t:arena" + std::to_string(a.pos);
			asset_entry *e = assetCatalogRegisterArena(id.c_str(), a.stagenum, (u8)a.feature, a.name);
			ASSERT_NE(nullptr, e);
			e->runtime_index = a.pos;
			snprintf(e->category, sizeof(e->category), "%s", category);
		}
		modmgrCatalogChanged();
	}
	static uintptr_t call(s32 op, uintptr_t value = 0)
	{
		menuitem item(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpArenaMenuHandler);
		handlerdata d = {};
		d.list.value = value;
		const uintptr_t r = mpArenaMenuHandler(op, &item, &d);
		return op == MENUOP_GETOPTIONTEXT ? r : d.list.value;
	}
	static std::vector<std::string> rows()
	{
		std::vector<std::string> out;
		const s32 n = (s32)call(MENUOP_GETOPTIONCOUNT);
		for (s32 i = 0; i < n; i++) {
			out.push_back((const char *)call(MENUOP_GETOPTIONTEXT, (uintptr_t)i));
		}
		return out;
	}
};

} // namespace

TEST_F(MpSetupMenuArena, GroupsShowTheirUsableArenasUnderHeadersThatCollapse)
{
	add({{0, 0x20, 0, 31000}, {1, 0x21, 0, 30099}, {2, 0x22, 0, 30098}, {3, 0, 0, 31003}, {4, 0x24, 40, 31004},
		{13, 0x25, 0, 31013}, {71, 0x26, 0, 31071}, {72, 0x27, 0, 31072}});
	const std::vector<std::string> open = {"- T20596\n", "T31000\n", "- T22133\n", "T31013\n", "- T20597\n",
		"- T20776\n", "- T20777\n", "- T20806\n", "- T20598\n", "T31071\n", "T31072\n"};
	EXPECT_EQ(open, rows());

	// Group 0 collapses: its arenas leave and its sign turns; again, and it opens.
	call(MENUOP_SET, 0);
	std::vector<std::string> collapsed = open;
	collapsed.erase(collapsed.begin() + 1);
	collapsed[0] = "+ T20596\n";
	EXPECT_EQ(collapsed, rows());
	call(MENUOP_SET, 0);
	EXPECT_EQ(open, rows());

	// The locked arena is offered once a challenge opens its feature.
	g_MpFeaturesUnlocked[40] = 1;
	std::vector<std::string> unlocked = open;
	unlocked.insert(unlocked.begin() + 2, "T31004\n");
	EXPECT_EQ(unlocked, rows());
}

TEST_F(MpSetupMenuArena, ChoosingAnArenaSetsTheStageAndItsRowIsSelected)
{
	add({{0, 0x20, 0, 31000}, {13, 0x25, 0, 31013}, {14, 0x25, 0, 31014}});
	call(MENUOP_SET, 3); // the first arena of group 1
	EXPECT_EQ(0x25, g_MpSetup.stagenum);
	EXPECT_EQ(3u, call(MENUOP_GETSELECTEDINDEX));
	EXPECT_EQ("T31013\n", std::string(mpMenuTextArenaName(nullptr))) << "the first with the stage";
	// The advanced setup's and quick team's arena rows show that name.
	for (menudialogdef *setup : {&g_MpAdvancedSetupMenuDialog, &g_MpQuickTeamGameSetupMenuDialog}) {
		menuitem *row = setup->items;
		while (row->type != MENUITEMTYPE_END && !(row->param2.kind == MENUREF_NUMBER && row->param2.value == 20500)) {
			row++;
		}
		ASSERT_EQ(20500, row->param2.value);
		EXPECT_EQ(&g_MpArenaMenuDialog, row->dialogdef);
		const char *value = menuResolveText(row->param3, row);
		ASSERT_NE(nullptr, value) << "the row shows no value";
		EXPECT_EQ("T31013\n", std::string(value));
	}
	g_ArenaGroupCollapsed = 1u << 1;
	EXPECT_EQ(0u, call(MENUOP_GETSELECTEDINDEX)) << "not visible";
	g_MpSetup.stagenum = 0x60;
	EXPECT_EQ("\n", std::string(mpMenuTextArenaName(nullptr)));
}

TEST_F(MpSetupMenuArena, RandomPoolsHoldAtMostSixtyFourArenasAndFallBackWhenEmpty)
{
	std::vector<Arena> many;
	for (s32 i = 0; i < 70; i++) {
		many.push_back({i, 1 + i, 0, 31000 + i});
	}
	add(many, "Classic");
	std::set<s32> seen;
	rngSetSeed(11);
	for (s32 i = 0; i < 2000; i++) {
		seen.insert(mpChooseRandomMultiStage());
	}
	ASSERT_FALSE(seen.empty());
	EXPECT_EQ(1, *seen.begin());
	EXPECT_EQ(64, *seen.rbegin()) << "the first 64 arenas only";
	EXPECT_EQ(64u, seen.size());
	// No arena of the solo category: the fallbacks.
	EXPECT_EQ(0x30, mpChooseRandomSoloStage());
	assetCatalogClear();
	modmgrCatalogChanged();
	EXPECT_EQ(0x32, mpChooseRandomStage());
	EXPECT_EQ(0x32, mpChooseRandomMultiStage());
}
