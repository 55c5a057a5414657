/* Menu items: option lists and dropdowns driven over the real engine. */
#include <gtest/gtest.h>

#include "game/menuitem.h"
#include "menuitem_fixture.h"

namespace {

#define H menuitemFixtureHandler

// Base of the list and dropdown tests. The handler's answers are set in g_FakeItems before open(),
// because opening already asks for the selected option. The third item is there to take the focus
// away from the two under test. A line is 11 px high unless the handler gives another height.
class MenuList : public ::testing::Test {
protected:
	menuitem items[4] = {
		menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 0, H),
		menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LITERAL_TEXT, "Drop", 0, H),
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Other", 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "L", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	menuitem *list = &items[0];
	menuitem *drop = &items[1];

	void SetUp() override { menuitemFixtureReset(); }
	void open()
	{
		menuPushDialog(&def);
		g_MenuSoundsPlayed.clear();
	}
	menuitemdata *data(menuitem *item) { return menuitemFixtureData(item); }
};

TEST_F(MenuList, GroupedOffsetsAndTheirInverse)
{
	FakeItem &f = g_FakeItems[list];
	f.count = 6;
	f.groups = {0, 3};
	// The groups are given by the index of their first option, and a heading takes one line:
	// option 3 comes after two headings and three options, 5 * 11 = 55. A negative index gives the
	// first option's offset, so it has no inverse to check.
	struct Row {
		s16 index;
		s16 offset;
	} rows[] = {{0, 11}, {1, 22}, {2, 33}, {3, 55}, {4, 66}, {5, 77}, {-4, 11}};
	for (const Row &r : rows) {
		EXPECT_EQ(r.offset, menuitemListGetOffsetY(r.index, list)) << r.index;
		if (r.index >= 0) {
			EXPECT_EQ(r.index, menuitem0f0e5d2c(r.offset, list)) << r.offset;
		}
	}
	// Inside a heading: the group's first option; inside a line: that option.
	EXPECT_EQ(0, menuitem0f0e5d2c(0, list));
	EXPECT_EQ(3, menuitem0f0e5d2c(44, list));
	EXPECT_EQ(3, menuitem0f0e5d2c(54, list));
	EXPECT_EQ(5, menuitem0f0e5d2c(87, list));
	EXPECT_EQ(5, menuitem0f0e5d2c(500, list)) << "past the end: the last option";
	EXPECT_EQ(0, menuitem0f0e5d2c(-5, list));

	// Without groups, with a handler's line height; a height of 0 keeps 11.
	f.groups.clear();
	list->flags = MENUITEMFLAG_HANDLER_LINEHEIGHT;
	// Option 3 starts at 3 * 20 = 60, so offset 59 is the last one inside option 2.
	f.lineheight = 20;
	EXPECT_EQ(60, menuitemListGetOffsetY(3, list));
	EXPECT_EQ(2, menuitem0f0e5d2c(59, list));
	f.lineheight = 0;
	g_FakeItems[list].lineheight = 0;
	EXPECT_EQ(33, menuitemListGetOffsetY(3, list));
	EXPECT_EQ(11, g_LineHeight);

	menuitem orphan(MENUITEMTYPE_LIST, 0, 0, 0, 0);
	EXPECT_EQ(0, menuitemListGetOffsetY(5, &orphan)) << "no handler: offset 0";
}

TEST_F(MenuList, FourOptionsWrapBothWaysWithFocusAndSound10)
{
	g_FakeItems[list].count = 4;
	g_FakeItems[list].selected = 3;
	open();
	menuitemFixtureFocus(list);
	// Opening reports a focused option as well; clearing it leaves the two calls that come from
	// the two moves below.
	g_ItemCalls.clear();

	menuinputs after = menuitemFixtureTick(list, Inputs().ud(1));
	EXPECT_EQ(0, data(list)->list.index);
	EXPECT_EQ(0, after.updown) << "up/down consumed";
	menuitemFixtureTick(list, Inputs().ud(-1));
	EXPECT_EQ(3, data(list)->list.index);
	auto focus = menuitemFixtureCalls(list, MENUOP_LISTITEMFOCUS);
	ASSERT_EQ(2u, focus.size());
	EXPECT_EQ(0u, focus[0].value);
	EXPECT_EQ(3u, focus[1].value);
	EXPECT_EQ((std::vector<s32>{MENUSOUND_LISTSCROLL, MENUSOUND_LISTSCROLL}), g_MenuSoundsPlayed);
	EXPECT_EQ(33, data(list)->list.targetoffsety);

	// The wheel moves too; select sends the highlighted option.
	menuitemFixtureTick(list, Inputs().wheel(-1));
	EXPECT_EQ(2, data(list)->list.index);
	g_MenuSoundsPlayed.clear();
	menuitemFixtureTick(list, Inputs().select().start());
	auto sets = menuitemFixtureCalls(list, MENUOP_SET);
	ASSERT_EQ(1u, sets.size());
	EXPECT_EQ(2u, sets[0].value);
	EXPECT_EQ(1, sets[0].aux) << "confirmed with start";
	EXPECT_EQ((std::vector<s32>{MENUSOUND_SELECT}), g_MenuSoundsPlayed);
}

TEST_F(MenuList, HandlerMayConsumeTheStartPress)
{
	g_FakeItems[list].count = 2;
	// The handler clears the start press while it is being called, and the item hands the changed
	// inputs back to the caller.
	g_FakeItems[list].consumeStart = true;
	open();
	menuitemFixtureFocus(list);
	EXPECT_EQ(0, menuitemFixtureTick(list, Inputs().select().start()).start);
	g_FakeItems[list].consumeStart = false;
	EXPECT_EQ(1, menuitemFixtureTick(list, Inputs().select().start()).start);
}

TEST_F(MenuList, SmoothScrollPerElapsedSixtieth)
{
	g_FakeItems[list].count = 20;
	open();
	// Each elapsed 60th covers about 35 hundredths of the distance left, with fractions cut: from
	// 35 to 100 the step is 22.75, which gives 57. A step is at least 1 px, so 98 still reaches 99
	// and then 100 instead of stopping short.
	struct Row {
		s16 from;
		s16 target;
		s32 elapsed;
		s16 to;
	} rows[] = {{0, 100, 1, 35}, {35, 100, 1, 57}, {0, 100, 3, 72}, {98, 100, 1, 99}, {99, 100, 1, 100},
		{100, 0, 1, 65}, {2, 0, 1, 1}};
	for (const Row &r : rows) {
		menuitemFixtureSetElapsed(r.elapsed);
		data(list)->list.curoffsety = r.from;
		data(list)->list.targetoffsety = r.target;
		menuitemFixtureFocus(&items[2]); // unfocused: the target stays
		menuitemFixtureTick(list);
		EXPECT_EQ(r.to, data(list)->list.curoffsety) << r.from << "->" << r.target << " x" << r.elapsed;
	}
}

TEST_F(MenuList, NoChoiceAsksUpdateSelectionWithZeroAndEveryFrame)
{
	g_FakeItems[list].count = 5;
	// 0xffff means that no option is chosen; the handler is then asked with 0, and its answer 2
	// becomes the highlight.
	g_FakeItems[list].selected = 0xffff;
	g_FakeItems[list].updateselection = 2;
	open();
	auto upd = menuitemFixtureCalls(list, MENUOP_UPDATESELECTION);
	ASSERT_EQ(1u, upd.size());
	EXPECT_EQ(0u, upd[0].value);
	EXPECT_EQ(0, upd[0].aux);
	EXPECT_EQ(2, data(list)->list.index);
	auto focus = menuitemFixtureCalls(list, MENUOP_LISTITEMFOCUS);
	ASSERT_EQ(1u, focus.size());
	EXPECT_EQ(2u, focus[0].value);

	// Every frame, focused or not, even with no options; a moved answer
	// becomes the highlight.
	g_ItemCalls.clear();
	g_FakeItems[list].count = 0;
	g_FakeItems[list].updateselection = 4;
	menuitemFixtureFocus(list);
	// Down and select change nothing in an empty list, but the question still goes out with the
	// current index 2. The answer 4 differs, so it is taken over, and its offset is 4 * 11 = 44.
	menuitemFixtureTick(list, Inputs().ud(1).select());
	upd = menuitemFixtureCalls(list, MENUOP_UPDATESELECTION);
	ASSERT_EQ(1u, upd.size());
	EXPECT_EQ(2u, upd[0].value);
	EXPECT_EQ(1, upd[0].aux);
	EXPECT_EQ(1, upd[0].groupstart) << "focused";
	EXPECT_EQ(2, upd[0].previndex);
	EXPECT_EQ(4, data(list)->list.index);
	EXPECT_EQ(44, data(list)->list.targetoffsety);
	EXPECT_TRUE(menuitemFixtureCalls(list, MENUOP_SET).empty()) << "no options: select does nothing";
}

TEST_F(MenuList, OutOfRangeIndexBecomesTheLastOption)
{
	g_FakeItems[list].count = 3;
	open();
	menuitemFixtureFocus(list);
	data(list)->list.index = -1;
	// The -1 is not taken as the first option: with three options it becomes 2, at 22 px.
	menuitemFixtureTick(list);
	EXPECT_EQ(2, data(list)->list.index);
	EXPECT_EQ(22, data(list)->list.targetoffsety);
}

TEST_F(MenuList, DropdownOpensClosesOnBackWithoutSetAndSelectSendsWithSound3)
{
	g_FakeItems[drop].count = 4;
	g_FakeItems[drop].selected = 1;
	open();
	menuitemFixtureFocus(drop);
	menudialog *d = menuitemFixtureDialog();
	g_ItemCalls.clear();

	menuitemFixtureTick(drop, Inputs().select());
	EXPECT_EQ(1, d->dimmed) << "open";
	EXPECT_EQ(11, data(drop)->dropdown.openoffset);
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEOFF}), g_MenuSoundsPlayed);
	EXPECT_EQ(1u, menuitemFixtureCalls(drop, MENUOP_LISTITEMFOCUS).size()) << "opening initialises again";

	menuitemFixtureTick(drop, Inputs().ud(1));
	EXPECT_EQ(2, data(drop)->list.index);
	g_MenuSoundsPlayed.clear();
	menuinputs after = menuitemFixtureTick(drop, Inputs().back());
	EXPECT_EQ(0, d->dimmed) << "back closes";
	EXPECT_EQ(0, after.back) << "and is consumed";
	EXPECT_TRUE(menuitemFixtureCalls(drop, MENUOP_SET).empty());
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEOFF}), g_MenuSoundsPlayed);

	// Reopening reads the handler's selected option again, so the highlight starts at 1 and not at
	// the 2 left by the cancelled choice. Two moves down give 3; from 2 they would have wrapped to
	// 0.
	menuitemFixtureTick(drop, Inputs().select());
	menuitemFixtureTick(drop, Inputs().ud(1));
	menuitemFixtureTick(drop, Inputs().ud(1));
	g_MenuSoundsPlayed.clear();
	menuitemFixtureTick(drop, Inputs().select());
	auto sets = menuitemFixtureCalls(drop, MENUOP_SET);
	ASSERT_EQ(1u, sets.size());
	EXPECT_EQ(3u, sets[0].value);
	EXPECT_EQ(MENUSOUND_SELECT, g_MenuSoundsPlayed.front());
	EXPECT_EQ(0, d->dimmed) << "select closes after sending";
}

TEST_F(MenuList, OpenDropdownClampsItsTargetToTheView)
{
	g_FakeItems[drop].count = 10;
	open();
	menuitemFixtureFocus(drop);
	menudialog *d = menuitemFixtureDialog();
	d->dimmed = 1;
	data(drop)->list.viewheight = 44; // four lines: m = 22
	// The target is the option's offset held between m and the list height less m, here 22 and 110
	// - 22 = 88. Option 0 is raised from 0 to 22, option 9 lowered from 99 to 88, and options 3, 7
	// and 8 keep their own offsets.
	struct Row {
		s16 index;
		s16 target;
	} rows[] = {{0, 22}, {3, 33}, {9, 88}, {8, 88}, {7, 77}};
	for (const Row &r : rows) {
		data(drop)->list.index = r.index;
		menuitemFixtureTick(drop);
		EXPECT_EQ(r.target, data(drop)->list.targetoffsety) << r.index;
	}
}

TEST_F(MenuList, ViewTopKeepsTheOffsetHalfAViewOfWholeLinesDown)
{
	g_FakeItems[list].count = 10;
	open();
	data(list)->list.curoffsety = 55;
	data(list)->list.viewheight = 50; // half is 25: two whole lines
	// Half the view is cut to two lines, 22 px, and 55 - 22 = 33.
	EXPECT_EQ(33, menuitemListGetViewTop(list, data(list)));
	data(list)->list.curoffsety = 0;
	EXPECT_EQ(-22, menuitemListGetViewTop(list, data(list))) << "a plain list leaves the space above empty";
}

TEST_F(MenuList, LockedOutPlayerLosesTheOpenDropdown)
{
	g_FakeItems[drop].count = 4;
	drop->flags |= MENUITEMFLAG_LOCKABLEMAJOR;
	open();
	menuitemFixtureFocus(drop);
	// The dropdown is opened by hand here; the next tick finds the player locked out and closes it
	// without a select or back press.
	menuitemFixtureDialog()->dimmed = 1;
	g_MenuFakes.lockedOut = true;
	menuitemFixtureTick(drop);
	EXPECT_EQ(0, menuitemFixtureDialog()->dimmed);
}

} // namespace
