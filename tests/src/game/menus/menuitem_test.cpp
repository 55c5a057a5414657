/* Menu items: the type dispatch, initialisation at every open, the
 * substitute record, and the simple types driven over the real engine. */
#include <gtest/gtest.h>

#include <string.h>

#include "game/menuitem.h"
#include "game/menuitemsvc.h"
#include "log_fixture.h"
#include "menuitem_fixture.h"

namespace {

// Checks the item engine through its visible effects: the state words of an item, the handler
// calls it makes, the sounds it plays and the input it consumes. A test builds a dialog definition
// in memory, opens it, focuses an item and ticks it with made-up input, while the fake models
// carry values from one tick to the next. The slider and carousel fixtures derive from this one
// and open their dialog during setup. Definitions and items are used by address, so they must
// outlive the open dialog.
class MenuItem : public ::testing::Test {
protected:
	void SetUp() override { menuitemFixtureReset(); }
	// Sounds recorded during the push are dropped, but handler calls are kept, so a test that
	// counts calls from its own ticks has to clear g_ItemCalls after opening.
	void open(menudialogdef *def)
	{
		menuPushDialog(def);
		g_MenuSoundsPlayed.clear();
	}
};

#define H menuitemFixtureHandler

/* Every item type with state, and some without. */
struct AllTypes {
	// Tests address these by position, so inserting an entry shifts the indexes used below. The
	// two NEWCOLUMN flags, at 6 and 9, split the dialog into three columns, and the END entry
	// closes the list.
	menuitem items[14] = {
		menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "Label", 0, H),
		menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 0, H),
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Go", 0, H),
		menuitem(MENUITEMTYPE_SCROLLABLE, 0, 0, 0, 0),
		menuitem(MENUITEMTYPE_SLIDER, 0, MENUITEMFLAG_LITERAL_TEXT, "Slide", 10, H),
		menuitem(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT, "Tick", 0, H),
		menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_NEWCOLUMN, "Drop", 0, H),
		menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0, H),
		menuitem(MENUITEMTYPE_RANKING, 0, 0, 0, 0),
		menuitem(MENUITEMTYPE_PLAYERSTATS, 0, MENUITEMFLAG_NEWCOLUMN, 0, 0, H),
		menuitem(MENUITEMTYPE_CAROUSEL, 0, 0, 0, 20, H),
		menuitem(MENUITEMTYPE_MARQUEE, 0, MENUITEMFLAG_LITERAL_TEXT, "News", 0),
		menuitem(MENUITEMTYPE_CONTROLLER, 0, 0, 0, 0),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	// Points at the array of the same object, so a copied AllTypes would still refer to the items
	// of the original.
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "All", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
};

// Opens the same dialog twice and spoils the state in between. The first round proves the starting
// values, the second proves that they are written at each open and not merely left over from
// cleared memory.
TEST_F(MenuItem, EveryOpenInitialisesEveryTypeFreshWithinItsWords)
{
	AllTypes t;
	g_FakeItems[&t.items[1]] = FakeItem{.count = 4, .selected = 2};
	g_FakeItems[&t.items[6]] = FakeItem{.count = 3, .selected = 1};
	g_FakeItems[&t.items[7]].text = "BOB";
	// A player other than 0 shows that state goes to the menu of the current player; the fixture
	// helpers follow the same number.
	g_MpPlayerNum = 3;
	// Starts at 7 so that the 3 expected after opening can only have been written by the opening.
	g_MpSelectedPlayersForStats[3] = 7;

	for (s32 round = 0; round < 2; round++) {
		open(&t.def);
		menu &m = g_Menus[3];
		EXPECT_EQ(2, menuitemFixtureData(&t.items[1])->list.index);
		// Option 2 at the line height of 11 set by the fixture reset gives 2 x 11 = 22, while the
		// current offset still starts at 0.
		EXPECT_EQ(22, menuitemFixtureData(&t.items[1])->list.targetoffsety);
		EXPECT_EQ(0, menuitemFixtureData(&t.items[1])->list.curoffsety);
		EXPECT_EQ(-10, menuitemFixtureData(&t.items[3])->scrollable.scrolloffset);
		EXPECT_EQ(-1, menuitemFixtureData(&t.items[3])->scrollable.dialogheight);
		EXPECT_EQ(0, menuitemFixtureData(&t.items[4])->slider.multiplier);
		EXPECT_EQ(1, menuitemFixtureData(&t.items[6])->list.index);
		EXPECT_STREQ("BOB", menuitemFixtureData(&t.items[7])->keyboard.string);
		EXPECT_EQ(4, menuitemFixtureData(&t.items[7])->keyboard.row);
		EXPECT_EQ(0, menuitemFixtureData(&t.items[7])->keyboard.col);
		EXPECT_EQ(0, menuitemFixtureData(&t.items[8])->ranking.scrolloffset);
		EXPECT_EQ(3, g_MpSelectedPlayersForStats[3]) << "statistics open on the opener";
		EXPECT_EQ(0, menuitemFixtureData(&t.items[9])->dropdown.scrolloffset);
		EXPECT_EQ(50, menuitemFixtureData(&t.items[11])->marquee.viewwidth);
		EXPECT_EQ(0, menuitemFixtureData(&t.items[11])->marquee.totalmoved);
		EXPECT_EQ(255, menuitemFixtureData(&t.items[12])->controller.curmode);
		EXPECT_EQ(255, menuitemFixtureData(&t.items[12])->controller.controlgroup);
		EXPECT_EQ(-1, menuitemFixtureData(&t.items[12])->controller.prevmode);
		EXPECT_LE(m.blockend, MENU_MAX_BLOCKS);

		// Dirty every state; the next opening must not see any of it.
		menuitemFixtureData(&t.items[1])->list.index = 3;
		menuitemFixtureData(&t.items[3])->scrollable.scrolloffset = 40;
		menuitemFixtureData(&t.items[4])->slider.multiplier = 500;
		strcpy(menuitemFixtureData(&t.items[7])->keyboard.string, "XYZZY");
		menuitemFixtureData(&t.items[7])->keyboard.row = 1;
		menuitemFixtureData(&t.items[8])->ranking.scrolloffset = 9;
		menuitemFixtureData(&t.items[11])->marquee.totalmoved = 77;
		menuitemFixtureData(&t.items[12])->controller.curmode = 2;
		g_MpSelectedPlayersForStats[3] = 12;
		menuPopDialog();
		// The second round must start from a closed menu, otherwise it would not be a fresh
		// opening.
		ASSERT_EQ(nullptr, g_Menus[3].curdialog);
	}
}

// Compares the bytes each type uses with the words the engine reserves, at 4 bytes a word. The
// keyboard's 21 bytes need at least 6 words (24 bytes), and the controller's 5 need at least 2.
// Too few words would let one item's state run into its neighbour's.
TEST_F(MenuItem, StateStaysInsideTheReservedWords)
{
	// The items' state must end within the words each type reserves.
	struct Row {
		u8 type;
		size_t used;
	} rows[] = {
		{MENUITEMTYPE_LIST, sizeof(menuitemdata_list) + 4},
		{MENUITEMTYPE_DROPDOWN, sizeof(menuitemdata_dropdown)},
		{MENUITEMTYPE_PLAYERSTATS, sizeof(menuitemdata_dropdown)},
		{MENUITEMTYPE_KEYBOARD, 21},
		{MENUITEMTYPE_SCROLLABLE, sizeof(menuitemdata_scrollable)},
		{MENUITEMTYPE_SLIDER, sizeof(menuitemdata_slider)},
		{MENUITEMTYPE_MARQUEE, sizeof(menuitemdata_marquee)},
		{MENUITEMTYPE_RANKING, sizeof(menuitemdata_ranking)},
		{MENUITEMTYPE_CONTROLLER, 5},
	};
	for (const Row &r : rows) {
		menuitem item(r.type, 0, 0, 0, 0);
		// Starting from 0 makes a type fail if the engine reports no words for it, since each row
		// uses at least one byte.
		s32 words = 0;
		menuGetItemBlocksRequired(&item, &words);
		EXPECT_LE(r.used, (size_t)words * 4) << (int)r.type;
	}
	// Ties the literal 21 in the table to the real structure, so growing the structure fails here
	// until the row is updated as well.
	EXPECT_EQ(21u, sizeof(menuitemdata_keyboard));
}

TEST_F(MenuItem, ListWithoutHandlerIsSkippedWithOneWarningNeverCalled)
{
	menuitem items[] = {
		menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 0),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "L", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	// Taken before the dialog opens, because the warning is expected from the opening itself.
	LogMark mark;
	open(&def);
	EXPECT_EQ(1u, mark.matching("has no handler").size());
	menuitemFixtureFocus(&items[0]);
	menuitemFixtureTick(&items[0], Inputs().ud(1).select());
	EXPECT_TRUE(g_ItemCalls.empty());
	// The tick asked for one step down, so an index still at 0 shows that the list did not act on
	// its input.
	EXPECT_EQ(0, menuitemFixtureData(&items[0])->list.index);
}

TEST_F(MenuItem, CheckboxTogglesOffWithSound9ThenOnWithSound8)
{
	menuitem items[] = {
		menuitem(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT, "Tick", 0, H),
		menuitem(MENUITEMTYPE_CHECKBOX, 0, MENUITEMFLAG_LITERAL_TEXT, "None", 0),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "C", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	// Starting ticked makes the first press an off. The handler stores the 0 it is sent, so the
	// second press reads 0 and sends 1.
	g_FakeItems[&items[0]].checked = 1;
	open(&def);
	menuitemFixtureFocus(&items[0]);
	g_ItemCalls.clear();

	menuitemFixtureTick(&items[0], Inputs().select());
	menuitemFixtureTick(&items[0], Inputs().select());
	auto sets = menuitemFixtureCalls(&items[0], MENUOP_SET);
	ASSERT_EQ(2u, sets.size());
	EXPECT_EQ(0u, sets[0].value);
	EXPECT_EQ(1u, sets[1].value);
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEOFF, MENUSOUND_TOGGLEON}), g_MenuSoundsPlayed);

	// Unfocused: nothing. Without a handler: the on sound, nothing sent.
	menuitemFixtureFocus(&items[1]);
	// This item no longer has the focus, so the SET count below must stay at the 2 from before.
	menuitemFixtureTick(&items[0], Inputs().select());
	g_MenuSoundsPlayed.clear();
	menuitemFixtureTick(&items[1], Inputs().select());
	EXPECT_EQ(2u, menuitemFixtureCalls(&items[0], MENUOP_SET).size());
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEON}), g_MenuSoundsPlayed);
}

// The opening flag makes the last constructor argument a dialog definition instead of a handler.
// The old dialog has to be popped before the new one is pushed, so the depth ends at 1 and not 2.
TEST_F(MenuItem, SelectableWithBothFlagsReplacesTheDialogAndSendsNothing)
{
	menuitem nextitems[] = {
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Next", 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef next{MENUDIALOGTYPE_DEFAULT, "N", nextitems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	menuitem items[] = {
		menuitem(MENUITEMTYPE_SELECTABLE, 0,
			MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_SELECT_OPENS_DIALOG | MENUITEMFLAG_SELECT_CLOSES_DIALOG, "Go", 0,
			&next),
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Set", 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "S", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	open(&def);
	menuitemFixtureFocus(&items[0]);
	// Drops the calls made while opening, so the loop below judges only what the press caused.
	g_ItemCalls.clear();
	menuitemFixtureTick(&items[0], Inputs().select());

	EXPECT_EQ((std::vector<menudialogdef *>{&def}), g_MenuFakes.released) << "popped first";
	EXPECT_EQ(&next, g_MenuFakes.acquired.back()) << "then pushed";
	EXPECT_EQ(1, g_Menus[0].depth);
	EXPECT_EQ(&next, menuitemFixtureDialog()->definition);
	EXPECT_EQ(MENUSOUND_SELECT, g_MenuSoundsPlayed.front());
	for (const ItemCall &c : g_ItemCalls) {
		EXPECT_NE(MENUOP_SET, c.op);
	}

	// A plain selectable sends MENUOP_SET with the select sound.
	open(&def);
	menuitemFixtureFocus(&items[1]);
	menuitemFixtureTick(&items[1], Inputs().select());
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[1], MENUOP_SET).size());
	EXPECT_EQ((std::vector<s32>{MENUSOUND_SELECT}), g_MenuSoundsPlayed);
}

TEST_F(MenuItem, LockedOutOrRoot12ItemsMoveButAreNotOperated)
{
	menuitem items[] = {
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_LOCKABLEMINOR, "Go", 0, H),
		menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_LOCKABLEMINOR, 0, 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "S", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	// With three options the list has room to step from 0 to 1.
	g_FakeItems[&items[1]].count = 3;
	open(&def);
	// The lock is switched on after opening, so it affects only the ticks.
	g_MenuFakes.lockedOut = true;
	menuitemFixtureFocus(&items[0]);
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_TRUE(menuitemFixtureCalls(&items[0], MENUOP_SET).empty());

	menuitemFixtureFocus(&items[1]);
	menuinputs after = menuitemFixtureTick(&items[1], Inputs().ud(1).select());
	EXPECT_EQ(1, menuitemFixtureData(&items[1])->list.index) << "directions still move";
	EXPECT_TRUE(menuitemFixtureCalls(&items[1], MENUOP_SET).empty());
	EXPECT_EQ(0, after.updown) << "what the item consumed stays consumed";
	// The list used the direction but not the press, so select is left set in the returned record.
	EXPECT_EQ(1, after.select);

	g_MenuFakes.lockedOut = false;
	g_MenuData.root = MENUROOT_12;
	menuitemFixtureFocus(&items[0]);
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_TRUE(menuitemFixtureCalls(&items[0], MENUOP_SET).empty());
	// The same press on the same item now gets through, which shows that the root alone was
	// holding it back. A count of exactly 1 also shows that the refused presses were not saved up.
	g_MenuData.root = MENUROOT_MAINMENU;
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[0], MENUOP_SET).size());
}

// Opens a dialog with one slider ranging from 0 to 4 and focuses it. Several tests change param3
// or the flags after the opening, which works because the open dialog refers to this same items
// array.
class MenuSlider : public MenuItem {
protected:
	menuitem items[3] = {
		menuitem(MENUITEMTYPE_SLIDER, 0, MENUITEMFLAG_LITERAL_TEXT, "Slide", 4, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "S", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	void SetUp() override
	{
		MenuItem::SetUp();
		open(&def);
		menuitemFixtureFocus(&items[0]);
	}
	// The track starts 82 units left of the dialog's right edge: a dialog at x 100 with width 200
	// puts it at 218. It is read from the open dialog each time, so it needs one.
	s32 trackLeft() { return menuitemFixtureDialog()->x + menuitemFixtureDialog()->width - 82; }
	// Needs at least one SET in the log, since back() on an empty vector is undefined.
	s32 lastSet() { return (s32)menuitemFixtureCalls(&items[0], MENUOP_SET).back().value; }
};

// The model starts at 0 and stores what is sent, so the steps run 0 to 1, back to 0, then stay at
// 0. Opening the editing sends nothing; only a change of value by direction does here.
TEST_F(MenuSlider, SelectOpensEditingAndSelectEndsIt)
{
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_EQ(1, menuitemFixtureDialog()->dimmed);
	EXPECT_TRUE(menuitemFixtureCalls(&items[0], MENUOP_SET).empty());
	menuinputs after = menuitemFixtureTick(&items[0], Inputs().lr(1));
	EXPECT_EQ(1, lastSet());
	EXPECT_EQ(0, after.leftright) << "left/right consumed";
	menuitemFixtureTick(&items[0], Inputs().lr(-1));
	menuitemFixtureTick(&items[0], Inputs().lr(-1));
	EXPECT_EQ(0, lastSet()) << "clamped at 0";
	menuitemFixtureTick(&items[0], Inputs().select());
	EXPECT_EQ(0, menuitemFixtureDialog()->dimmed);
}

TEST_F(MenuSlider, PointerOnTheTrackSetsValueFromDistance)
{
	g_AllowMouseHeld = 1;
	g_MenuUsingMouse = 1;
	menuitemFixtureTick(&items[0], Inputs().mouse(trackLeft() + 40, 0, true));
	EXPECT_EQ(1, g_MouseDimmedMode) << "a press on a closed slider asks the menu to open it";
	// The press only raised the request, so the test opens the editing itself before trying
	// positions.
	menuitemFixtureDialog()->dimmed = 1;
	struct Row {
		s32 d;
		s32 value;
	} rows[] = {{83, 4}, {-8, 0}, {75, 4}, {37, 1}, {38, 2}};
	for (const Row &r : rows) {
		menuitemFixtureTick(&items[0], Inputs().mouse(trackLeft() + r.d, 0, true));
		EXPECT_EQ(r.value, lastSet()) << r.d;
	}
	size_t before = menuitemFixtureCalls(&items[0], MENUOP_SET).size();
	// One unit past the strip, a value worked out from distance would be 4, so getting 2 back
	// shows that the stored value was used.
	g_FakeItems[&items[0]].slider = 2;
	menuitemFixtureTick(&items[0], Inputs().mouse(trackLeft() + 84, 0, true));
	EXPECT_EQ(before + 1, menuitemFixtureCalls(&items[0], MENUOP_SET).size());
	EXPECT_EQ(2, lastSet()) << "off the track: the value is only resent";
}

// A positive wheel step lowers the value. With a range of 20 a fortieth is below one, so the step
// is 1 and 10 becomes 9. With 1000 it is 25, so 500 becomes 475, and two steps the other way add
// 50 to give 550.
TEST_F(MenuSlider, FastWheelStepsAFortiethOfTheRangeAtLeastOne)
{
	struct Row {
		s32 max;
		s32 start;
		s32 wheel;
		s32 value;
	} rows[] = {{20, 10, 1, 9}, {20, 10, -1, 11}, {1000, 500, 1, 475}, {1000, 500, -2, 550}};
	for (const Row &r : rows) {
		items[0].param3 = r.max;
		items[0].flags = MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_SLIDER_FAST;
		// Each row starts from its own value, not from the one the row before it sent.
		g_FakeItems[&items[0]].slider = r.start;
		menuitemFixtureDialog()->dimmed = 1;
		menuitemFixtureTick(&items[0], Inputs().wheel(r.wheel));
		EXPECT_EQ(r.value, lastSet()) << r.max << " " << r.wheel;
	}
}

// The running total is 0.5, 1.0, 1.5, 2.0, and the whole part is sent each frame. Without the
// carried fraction each frame would round down to nothing and the slider would never leave 0.
TEST_F(MenuSlider, HeldFastMovementCarriesTheFraction)
{
	items[0].param3 = 50;
	items[0].flags = MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_SLIDER_FAST;
	menuitemFixtureDialog()->dimmed = 1;
	// 1% of 50 is half a unit per 60th: a unit every second frame.
	std::vector<s32> values;
	for (s32 i = 0; i < 4; i++) {
		menuitemFixtureTick(&items[0], Inputs().lrHeld(1));
		values.push_back(lastSet());
	}
	EXPECT_EQ((std::vector<s32>{0, 1, 1, 2}), values);
}

// Each expectation builds on the value and fraction left by the tick before, so the order of the
// ticks matters. From 50 the first tick reaches 52.5 and sends 52; the second adds 2.5 more and
// sends 55.
TEST_F(MenuSlider, StickMovesPastItsDeadZone)
{
	items[0].param3 = 100;
	g_FakeItems[&items[0]].slider = 50;
	menuitemFixtureDialog()->dimmed = 1;
	// (60 - 20) x 0.0625 % of 100 per 60th: 2.5 units, the half carried.
	menuitemFixtureTick(&items[0], Inputs().stick(60, 0));
	EXPECT_EQ(52, lastSet());
	menuitemFixtureTick(&items[0], Inputs().stick(60, 0));
	EXPECT_EQ(55, lastSet());
	menuitemFixtureTick(&items[0], Inputs().stick(-39, 0));
	EXPECT_EQ(55, lastSet()) << "below 40 a plain slider ignores the stick";
	items[0].flags |= MENUITEMFLAG_SLIDER_FAST;
	menuitemFixtureTick(&items[0], Inputs().stick(-20, 0));
	EXPECT_EQ(55, lastSet()) << "no movement up to 20";
	// Four 60ths make the slow movement visible: (36 - 20) x 0.0625 is 1% of 100, so one unit per
	// 60th, and 55 drops by 4 to 51.
	menuitemFixtureSetElapsed(4);
	menuitemFixtureTick(&items[0], Inputs().stick(-36, 0));
	EXPECT_EQ(51, lastSet()) << "a fast slider follows any deflection past 20";
}

// While editing, the new value lives only in deferredindex and the model keeps 5. The second step
// must therefore start from the pending 6 to reach 7; starting from the model again would give 6.
TEST_F(MenuSlider, DeferredSliderSendsOnlyWhenEditingEnds)
{
	items[0].param3 = 10;
	items[0].flags = MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_SLIDER_DEFERRED;
	g_FakeItems[&items[0]].slider = 5;
	menuitemFixtureDialog()->dimmed = 1;
	menuitemFixtureTick(&items[0], Inputs().lr(1));
	menuitemFixtureTick(&items[0], Inputs().lr(1));
	EXPECT_TRUE(menuitemFixtureCalls(&items[0], MENUOP_SET).empty());
	EXPECT_EQ(7, deferredindex);
	// Ends the editing on the next tick without any input. The pending value is sent once and
	// deferredindex goes back to -1, so nothing is left for another slider to pick up.
	g_MouseEndDeferredSlider = 1;
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(7, lastSet());
	EXPECT_EQ(-1, deferredindex);
	EXPECT_EQ(0, menuitemFixtureDialog()->dimmed);
}

// Two carousels that differ only in the always-tick flag; the first one has the focus at the
// start.
class MenuCarousel : public MenuItem {
protected:
	menuitem items[3] = {
		menuitem(MENUITEMTYPE_CAROUSEL, 0, 0, 0, 20, H),
		menuitem(MENUITEMTYPE_CAROUSEL, 0, MENUITEMFLAG_CAROUSEL_ALWAYSTICK, 0, 20, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "C", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	void SetUp() override
	{
		MenuItem::SetUp();
		open(&def);
		menuitemFixtureFocus(&items[0]);
	}
};

// Of five options, stepping back from 0 wraps to 4, or to 3 when 4 is locked, and stepping on from
// 1 passes the locked 2 and 3 to land on 4. The tick call has to carry the option landed on, not
// the one the step began from.
TEST_F(MenuCarousel, StepsWithWrapSkippingLockedOptions)
{
	struct Row {
		s32 start;
		s32 dir;
		std::set<s32> locked;
		s32 landed;
	} rows[] = {{0, -1, {}, 4}, {0, -1, {4}, 3}, {4, 1, {}, 0}, {1, 1, {2, 3}, 4}};
	for (const Row &r : rows) {
		FakeItem &f = g_FakeItems[&items[0]];
		f.count = 5;
		f.selected = (uintptr_t)r.start;
		f.locked = r.locked;
		// Keeps the counts below per row, as every row uses the same item.
		g_ItemCalls.clear();
		menuitemFixtureTick(&items[0], Inputs().lr(r.dir).shoulder());
		auto sets = menuitemFixtureCalls(&items[0], MENUOP_SET);
		ASSERT_EQ(1u, sets.size());
		EXPECT_EQ((uintptr_t)r.landed, sets[0].value) << r.start;
		EXPECT_EQ(1, sets[0].aux) << "the shoulder state travels";
		auto ticks = menuitemFixtureCalls(&items[0], MENUOP_ITEMTICK);
		ASSERT_EQ(1u, ticks.size());
		EXPECT_EQ((uintptr_t)r.landed, ticks[0].value);
	}
}

// Covers the case where skipping finds nowhere to land. The search asks about five options and
// then gives up; without that limit it would go round forever. The selection stays at 2, and the
// item still gets its tick call.
TEST_F(MenuCarousel, AllLockedStopsAfterOneRoundWithoutSet)
{
	FakeItem &f = g_FakeItems[&items[0]];
	f.count = 5;
	f.selected = 2;
	f.locked = {0, 1, 2, 3, 4};
	menuitemFixtureTick(&items[0], Inputs().lr(1));
	EXPECT_TRUE(menuitemFixtureCalls(&items[0], MENUOP_SET).empty());
	EXPECT_EQ(5u, menuitemFixtureCalls(&items[0], MENUOP_CHECKOPTIONLOCKED).size());
	EXPECT_EQ(2u, f.selected);
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[0], MENUOP_ITEMTICK).size());
}

TEST_F(MenuCarousel, AlwaysTickCarouselTicksUnfocused)
{
	menuitemFixtureTick(&items[0]);
	menuitemFixtureTick(&items[1]);
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[0], MENUOP_ITEMTICK).size()) << "focused";
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[1], MENUOP_ITEMTICK).size()) << "always";
	menuitemFixtureFocus(&items[1]);
	// The count stays at the 1 from the first tick, when this item still had the focus.
	menuitemFixtureTick(&items[0]);
	EXPECT_EQ(1u, menuitemFixtureCalls(&items[0], MENUOP_ITEMTICK).size()) << "not focused: not driven";
}

TEST_F(MenuItem, LabelColoursComeFromTheHandlerOnlyWithCustomColour)
{
	menuitem plain(MENUITEMTYPE_LABEL, 0, 0, 0, 0, H);
	menuitem custom(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_CUSTOMCOLOUR, 0, 0, H);
	// Both models offer a colour, so the plain label keeping the value colour shows that the flag
	// decides, not the lack of an answer. The custom model leaves its second colour at 0, which
	// the handler treats as no answer.
	g_FakeItems[&plain].colour1 = 0x11111111;
	g_FakeItems[&custom].colour1 = 0x22222222;
	u32 c1 = 0, c2 = 0;
	menuitemLabelGetColours(&plain, 0xabcdefff, &c1, &c2);
	EXPECT_EQ(0xabcdefffu, c1);
	EXPECT_EQ(0xabcdefffu, c2);
	menuitemLabelGetColours(&custom, 0xabcdefff, &c1, &c2);
	EXPECT_EQ(0x22222222u, c1);
	EXPECT_EQ(0xabcdefffu, c2) << "the handler left the value colour";
}

// The first item has no rows above it, so its top is the bare 12 below the dialog's y. The third
// adds the heights of two label rows, read from the engine's own layout so that the test doesn't
// depend on font sizes.
TEST_F(MenuItem, GetTopIsDialogYPlus12PlusTheRowsAbove)
{
	menuitem items[] = {
		menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "A", 0),
		menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "B", 0),
		menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "T", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	open(&def);
	menudialog *d = menuitemFixtureDialog();
	menu &m = g_Menus[0];
	// All items share one column, so the rows above the keyboard are the first two from the
	// column's rowstart.
	s32 above = m.rows[m.cols[d->colstart].rowstart].height + m.rows[m.cols[d->colstart].rowstart + 1].height;
	EXPECT_EQ(d->y + 12, menuitemGetTop(&items[0], d));
	EXPECT_EQ(d->y + 12 + above, menuitemGetTop(&items[2], d));
}

} // namespace
