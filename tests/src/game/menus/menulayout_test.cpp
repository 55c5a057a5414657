/* Dialog layout: allocation, item sizes, disabled and focusable items, the initial focus and placement. */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/menu.h"
#include "game/menusvc.h"
#include "game/player.h"
#include "lib/vars.h"
#include "menu_fixture.h"

namespace {

// Checks how a dialog definition, a flat item array closed by an END item, becomes columns, rows,
// state blocks, sizes, a focused item and a place on the screen. Some tests push a definition with
// menuPushDialog and read the result from the current player's entry in g_Menus; others call the
// size, focus and geometry functions directly. Texts, handler answers, objectives and screen
// settings come from g_MenuFakes. Because all of that is global, the fixture resets it before each
// test, and tests that lay out several dialogs or areas reset it again before the next one. Sizes
// fixed by the first table return as summands in the later tests.
constexpr u32 LIT = MENUITEMFLAG_LITERAL_TEXT;

// Searches the operations the fixture recorded for this item. The items asked about here carry
// menuFixtureItemHandler, so a false answer means that the operation was not sent, not that nobody
// was listening.
bool hasOp(menuitem *item, s32 op)
{
	std::vector<s32> ops = menuFixtureOpsFor(item);
	return std::find(ops.begin(), ops.end(), op) != ops.end();
}

class MenuLayout : public ::testing::Test {
protected:
	void SetUp() override { menuFixtureReset(); }
	// Looks the menu up on each call, so it follows g_MpPlayerNum when a test changes the player.
	menu &M() { return g_Menus[g_MpPlayerNum]; }
};

// One item with the size it must get. The address of the item inside the case is the key for the
// faked handler answers, so a case must stay where it is while it is being measured.
struct SizeCase {
	const char *what;
	menuitem item;
	s32 w, h;
	bool hidden = false;       // the handler answers MENUOP_CHECKHIDDEN
	// Null leaves the option unanswered, and the item is then measured by its label alone.
	const char *option = nullptr; // the handler's option text
};

TEST_F(MenuLayout, ItemSizesByTypeAndFlags)
{
	// Items without LIT name their text by id. Only 23039 is given a text here, so the label with
	// id 500 must measure 0 x 0, like one with no text.
	g_MenuFakes.texts[23039] = "Exit";
	// Difficulties are bit masks with bit 0 for difficulty 0: 1, 3 and 7 contain it, 2 does not.
	// Of the six objectives, index 2 drops out by its mask and index 3 for lack of a name. Four
	// remain, hence the factor 4 in the expected heights: 4 * 18 + 9 = 81 for the full form, 65
	// for the compact one and 129 for the narrow one.
	g_MenuFakes.objectiveNames[0] = 1, g_MenuFakes.objectiveDifficulties[0] = 1;
	g_MenuFakes.objectiveNames[1] = 2, g_MenuFakes.objectiveDifficulties[1] = 3;
	g_MenuFakes.objectiveNames[2] = 3, g_MenuFakes.objectiveDifficulties[2] = 2; // not on difficulty 0
	g_MenuFakes.objectiveNames[3] = 0, g_MenuFakes.objectiveDifficulties[3] = 1; // no name
	g_MenuFakes.objectiveNames[4] = 5, g_MenuFakes.objectiveDifficulties[4] = 1;
	g_MenuFakes.objectiveNames[5] = 6, g_MenuFakes.objectiveDifficulties[5] = 7;
	// The text widths work out at six units a character, or five in the small font, plus a margin
	// by type. "Start" as a label is 5 * 6 + 28 = 58, and 5 * 5 + 28 = 53 when small; the checkbox
	// "Music" is 30 + 34 = 64. With two lines the wider one counts: "Cde" gives 18 + 28 = 46. The
	// slider at index 30 is used again below the loop, so a case inserted before it shifts that
	// index.
	static SizeCase cases[] = {
		{"label, no text", {MENUITEMTYPE_LABEL, 0, 0, 0, 0}, 0, 0},
		{"label, text id without text", {MENUITEMTYPE_LABEL, 0, 0, 500, 0}, 0, 0},
		{"label, empty", {MENUITEMTYPE_LABEL, 0, LIT, "", 0}, 0, 0},
		{"label, empty, big font", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_BIGFONT, "", 0}, 36, 26},
		{"label, empty, less height", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_LESSHEIGHT, "", 0}, 0, 0},
		{"label", {MENUITEMTYPE_LABEL, 0, LIT, "Start", 0}, 58, 3},
		{"label, text id 23039", {MENUITEMTYPE_LABEL, 0, 0, 23039, 0}, 52, 3},
		{"label with value", {MENUITEMTYPE_LABEL, 0, LIT, "Start", "On"}, 75, 3},
		{"label with empty value", {MENUITEMTYPE_LABEL, 0, LIT, "Start", ""}, 58, 3},
		{"compact", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_COMPACT, "Start", 0}, 38, 3},
		{"compact value", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_COMPACTVALUE, "Start", "On"}, 49, 3},
		{"no value", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_NOVALUE, "Start", "On"}, 58, 3},
		{"small font", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_SMALLFONT, "Start", 0}, 53, 1},
		{"big font ignores the value", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_BIGFONT, "Start", "On"}, 104, 26},
		{"less height", {MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_LESSHEIGHT, "Start", 0}, 58, 2},
		{"two lines", {MENUITEMTYPE_LABEL, 0, LIT, "Ab\nCde", 0}, 46, 14},
		{"selectable", {MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0}, 40, 3},
		{"hidden", {MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0, menuFixtureItemHandler}, 0, 0, true},
		{"list", {MENUITEMTYPE_LIST, 0, 0, 0, 0}, 80, 121},
		{"wide list", {MENUITEMTYPE_LIST, 0, MENUITEMFLAG_LIST_WIDE, 0, 0}, 180, 121},
		{"sized list", {MENUITEMTYPE_LIST, 0, 0, 100, 50}, 100, 50},
		{"scrollable", {MENUITEMTYPE_SCROLLABLE, 0, 0, 0, 0}, 240, 150},
		{"sized scrollable", {MENUITEMTYPE_SCROLLABLE, 0, 0, 200, 100}, 200, 100},
		{"objectives full", {MENUITEMTYPE_OBJECTIVES, 0, 0, 0, 0}, 240, 4 * 18 + 9},
		{"objectives compact", {MENUITEMTYPE_OBJECTIVES, 1, 0, 0, 0}, 240, 4 * 14 + 9},
		{"objectives narrow", {MENUITEMTYPE_OBJECTIVES, 2, 0, 0, 0}, 120, 4 * 30 + 9},
		{"objectives, other mode leaves the size", {MENUITEMTYPE_OBJECTIVES, 3, 0, 0, 0}, 7, 7},
		{"type 7", {MENUITEMTYPE_07, 0, 0, 0, 0}, 120, 120},
		{"separator", {MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0}, 1, 5},
		{"sized separator", {MENUITEMTYPE_SEPARATOR, 0, 0, 50, 0}, 50, 5},
		{"slider", {MENUITEMTYPE_SLIDER, 0, 0, 0, 100}, 150, 12},
		{"tall slider", {MENUITEMTYPE_SLIDER, 0, MENUITEMFLAG_SLIDER_TALL, 0, 100}, 120, 22},
		{"long slider", {MENUITEMTYPE_SLIDER, 0, MENUITEMFLAG_SLIDER_LONG, 0, 100}, 200, 12},
		{"checkbox, no label", {MENUITEMTYPE_CHECKBOX, 0, 0, 0, 0}, 120, 12},
		{"checkbox", {MENUITEMTYPE_CHECKBOX, 0, LIT, "Music", 0}, 64, 12},
		{"checkbox, small font", {MENUITEMTYPE_CHECKBOX, 0, LIT | MENUITEMFLAG_SMALLFONT, "Music", 0}, 59, 12},
		{"checkbox, empty label", {MENUITEMTYPE_CHECKBOX, 0, LIT, "", 0}, 0, 12},
		{"dropdown", {MENUITEMTYPE_DROPDOWN, 0, LIT, "Mode", 0}, 44, 12},
		{"dropdown, no label", {MENUITEMTYPE_DROPDOWN, 0, 0, 0, 0}, 20, 12},
		{"dropdown, empty label", {MENUITEMTYPE_DROPDOWN, 0, LIT, "", 0, menuFixtureItemHandler}, 0, 0},
		{"dropdown with option", {MENUITEMTYPE_DROPDOWN, 0, LIT, "Mode", 0, menuFixtureItemHandler}, 78, 12, false,
			"Easy"},
		{"keyboard", {MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0}, 130, 84},
		{"ranking", {MENUITEMTYPE_RANKING, 0, 0, 0, 0}, 125, 58},
		{"player statistics", {MENUITEMTYPE_PLAYERSTATS, 0, 0, 0, 0}, 125, 68},
		{"type 16", {MENUITEMTYPE_16, 0, 0, 0, 0}, 66, 66},
		{"sized type 16", {MENUITEMTYPE_16, 0, 0, 10, 0}, 12, 12},
		{"carousel", {MENUITEMTYPE_CAROUSEL, 0, 0, 0, 30}, 130, 30},
		{"model", {MENUITEMTYPE_MODEL, 0, 0, 40, 50}, 40, 50},
		{"type 19", {MENUITEMTYPE_19, 0, 0, 0, 0}, 70, 50},
		{"type 20", {MENUITEMTYPE_20, 0, 0, 0, 0}, 90, 54},
		{"meter", {MENUITEMTYPE_METER, 0, 0, 0, 0}, 24, 6},
		{"type 22", {MENUITEMTYPE_22, 0, 0, 0, 0}, 66, 66},
		{"marquee", {MENUITEMTYPE_MARQUEE, 0, 0, 0, 0}, 1, 13},
		{"small marquee", {MENUITEMTYPE_MARQUEE, 0, MENUITEMFLAG_SMALLFONT, 0, 0}, 1, 11},
		{"type 24", {MENUITEMTYPE_24, 0, 0, 0, 0}, 210, 126},
		{"tall type 24", {MENUITEMTYPE_24, 0, 0, 1, 0}, 210, 170},
		{"controller", {MENUITEMTYPE_CONTROLLER, 0, 0, 0, 0}, 230, 150},
		{"type 3", {MENUITEMTYPE_03, 0, 0, 0, 0}, 80, 12},
		{"type 10", {MENUITEMTYPE_10, 0, 0, 0, 0}, 80, 12},
		{"colour box", {MENUITEMTYPE_COLORBOX, 0, 0, 0, 0}, 80, 12},
	};
	// Iterates by reference because the answers are keyed by &tc.item; a copy would be measured
	// under a different address from the one in the table.
	for (SizeCase &tc : cases) {
		SCOPED_TRACE(tc.what);
		if (tc.hidden) {
			// Without this answer the item would measure 40 x 3 like the visible "Go" above it;
			// hidden, it must take no room at all.
			g_MenuFakes.itemAnswers[{&tc.item, MENUOP_CHECKHIDDEN}] = 1;
		}
		if (tc.option) {
			// Handler answers are stored as integers, so the text pointer travels as one. "Easy"
			// widens the dropdown from 44 to 78.
			g_MenuFakes.itemAnswers[{&tc.item, MENUOP_GETOPTIONTEXT}] = (uintptr_t)tc.option;
		}
		// Starts at a value other than 0 so that an untouched size can be told from one set to
		// zero. The objectives case with mode 3 relies on this: it must come back as 7 x 7.
		s16 w = 7;
		s16 h = 7;
		menuCalculateItemSize(&tc.item, &w, &h, nullptr);
		EXPECT_EQ(tc.w, w);
		EXPECT_EQ(tc.h, h);
	}

	// A dialog opened under the setup roots lays sliders out tall.
	menudialog setup{};
	// The same slider measured 150 x 12 with a null dialog. It has no SLIDER_TALL flag, so the
	// change to 120 x 22 can come only from the dialog's style.
	setup.mpsetupstyle = 1;
	s16 w = 0;
	s16 h = 0;
	menuCalculateItemSize(&cases[30].item, &w, &h, &setup);
	EXPECT_EQ(120, w);
	EXPECT_EQ(22, h);
}

// Lays out one item of every type on top of another dialog and follows the shared pools of
// columns, rows and blocks: where the second layer starts, how far it reaches and that closing it
// gives its share back.
TEST_F(MenuLayout, EveryItemTypeGetsItsRowsColumnsAndStateWords)
{
	// Types 1 to 27 without END make 26 items, and the closing END brings the array to 27 of its
	// 28 slots.
	static menuitem items[28];
	s32 n = 0;
	for (u8 type = 1; type <= MENUITEMTYPE_COLORBOX; type++) {
		if (type == MENUITEMTYPE_END) {
			continue;
		}
		// Two flags give three columns, as the first column opens without one. The slider is type
		// 8 and the carousel type 17, which splits the 26 items into 7, 9 and 10.
		u32 flags = (type == MENUITEMTYPE_SLIDER || type == MENUITEMTYPE_CAROUSEL) ? MENUITEMFLAG_NEWCOLUMN : 0;
		items[n++] = menuitem(type, 0, flags | LIT, "Item", 10);
	}
	items[n] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};

	// A dialog below takes the first share of the pools.
	static menuitem lower[] = {{MENUITEMTYPE_CHECKBOX, 0, LIT, "On", 0}, {MENUITEMTYPE_END, 0, 0, 0, 0}};
	menudialogdef lowerdef{MENUDIALOGTYPE_DEFAULT, 0, lower, nullptr, 0, nullptr};
	// Its single checkbox uses one column, one row and one block, so every index of the dialog
	// above is shifted by one.
	menuPushDialog(&lowerdef);
	// Drops the record of the lower dialog's item, so that inits[i] below lines up with items[i].
	g_MenuFakes.inits.clear();

	menuPushDialog(&def);
	menudialog *d = M().curdialog;
	ASSERT_EQ(&def, d->definition);
	// Start and end are pool positions, not counts. Columns run from 1 up to but not including 4,
	// rows up to 27 and blocks up to 36, since the state words of all the items add up to 35.
	EXPECT_EQ(1, d->colstart);
	EXPECT_EQ(3, d->numcols);
	EXPECT_EQ(1, d->blockstart);
	EXPECT_EQ(4, M().colend);
	EXPECT_EQ(1 + 26, M().rowend);
	EXPECT_EQ(1 + 35, M().blockend);
	EXPECT_EQ(7, M().cols[1].numrows) << "types 1..7";
	EXPECT_EQ(9, M().cols[2].numrows) << "types 8..16";
	EXPECT_EQ(10, M().cols[3].numrows) << "types 17..25 and 27";

	// State words needed, indexed by item type rather than by place in the array. Entries 0 and 26
	// are fillers: no item has type 0, and END is left out of the loop.
	const s32 words[28] = {0, 0, 3, 0, 0, 2, 0, 0, 1, 1, 0, 0, 4, 6, 1, 5, 3, 0, 0, 0, 1, 0, 3, 2, 1, 2, 0, 0};
	ASSERT_EQ(26u, g_MenuFakes.inits.size());
	// Follows the block pool by hand. Type 1 needs nothing and gets -1; type 2 takes blocks 1 to
	// 3, type 5 takes 4 and 5, type 8 takes 6, type 9 takes 7 and type 12 starts at 8.
	s32 next = 1;
	for (s32 i = 0; i < n; i++) {
		SCOPED_TRACE(testing::Message() << "type " << (int)items[i].type);
		const menurow &row = M().rows[1 + i];
		// The row's item index counts from the start of its own definition, although the row
		// itself lies one further on in the pool.
		EXPECT_EQ(i, row.itemindex);
		s32 count = 0;
		menuGetItemBlocksRequired(&items[i], &count);
		EXPECT_EQ(words[items[i].type], count);
		EXPECT_EQ(count ? next : -1, row.blockindex);
		EXPECT_EQ(&items[i], g_MenuFakes.inits[i].first);
		// An item is initialised with a pointer to its first block, or with null when it needs no
		// state; a null there is expected and does not mean that the pool ran out.
		EXPECT_EQ(count ? (void *)&M().blocks[next] : nullptr, g_MenuFakes.inits[i].second);
		next += count;
	}

	// Closing the layer rewinds the pools to where it began.
	menuPopDialog();
	// The ends return to 1 and not to 0, because the lower dialog is still open and keeps its
	// share.
	EXPECT_EQ(1, M().colend);
	EXPECT_EQ(1, M().rowend);
	EXPECT_EQ(1, M().blockend);
}

// A column is as wide as its widest item and as high as its items together; the dialog is as wide
// as its columns side by side, unless the title needs more.
TEST_F(MenuLayout, ContentSizeSumsColumnsAndHonoursTheTitle)
{
	static menuitem items[] = {
		{MENUITEMTYPE_LABEL, 0, LIT, "Start", 0},
		{MENUITEMTYPE_LIST, 0, 0, 0, 0},
		{MENUITEMTYPE_CHECKBOX, 0, LIT | MENUITEMFLAG_NEWCOLUMN, "Music", 0},
		{MENUITEMTYPE_END, 0, 0, 0, 0},
	};
	struct Case {
		const char *title;
		s32 root;
		s32 width;
	};
	// The columns need 80 + 64 = 144. "Options" is only 42 wide and changes nothing, while 26
	// letters take 156 and win. The allowance beside the title is 17 under the setup and pause
	// roots and 8 under the others tried here.
	const Case cases[] = {
		{"Options", 0, 80 + 64},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 156 + 8},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", MENUROOT_MPSETUP, 156 + 17},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", MENUROOT_MPPAUSE, 156 + 17},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", MENUROOT_MAINMENU, 156 + 8},
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(testing::Message() << tc.title << " root " << tc.root);
		// Each round has to start with empty pools, because the checks below read columns 0 and 1
		// and row 1 directly. The root is set after the reset and before the push, since the
		// layout depends on it.
		menuFixtureReset();
		g_MenuData.root = tc.root;
		// LITERALTITLE makes the title field a string, as LIT does for an item's text.
		menudialogdef def{MENUDIALOGTYPE_DEFAULT, tc.title, items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
		menuPushDialog(&def);
		menudialog *d = M().curdialog;
		EXPECT_EQ(tc.width, d->contentwidth);
		// 3 + 121 is the height of the first column, the taller one; the further 12 is the same
		// for every title and root in the table.
		EXPECT_EQ(3 + 121 + 12, d->contentheight);
		EXPECT_EQ(80, M().cols[0].width);
		EXPECT_EQ(124, M().cols[0].height);
		EXPECT_EQ(121, M().rows[1].height);
		EXPECT_EQ(64, M().cols[1].width);
	}
}

// The two answers are not opposites. A disabled item must never be focusable, but labels,
// separators and other display items are neither disabled nor focusable.
TEST_F(MenuLayout, DisabledAndFocusableItems)
{
	struct Case {
		const char *what;
		menuitem item;
		bool disabled, focusable;
		bool lockedOut = false;
		bool handlerDisables = false;
	};
	// An empty label disables a selectable but not a checkbox, which still has its box to work
	// with. For scrollables the second field decides: kinds 1, 5 and 8 are disabled, 0 and 3 are
	// not.
	static Case cases[] = {
		{"selectable", {MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0}, false, true},
		{"always disabled", {MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_ALWAYSDISABLED, "Go", 0}, true, false},
		{"lockable, not locked out", {MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_LOCKABLEMAJOR, "Go", 0}, false,
			true},
		{"lockable, locked out", {MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_LOCKABLEMAJOR, "Go", 0}, true, false,
			true},
		{"handler disables", {MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0, menuFixtureItemHandler}, true, false, false,
			true},
		{"null label", {MENUITEMTYPE_SELECTABLE, 0, 0, 0, 0}, true, false},
		{"empty label", {MENUITEMTYPE_SELECTABLE, 0, LIT, "", 0}, true, false},
		{"checkbox with empty label", {MENUITEMTYPE_CHECKBOX, 0, LIT, "", 0}, false, true},
		{"label", {MENUITEMTYPE_LABEL, 0, LIT, "Start", 0}, false, false},
		{"scrollable kind 0", {MENUITEMTYPE_SCROLLABLE, 0, 0, 0, 0}, false, true},
		{"scrollable kind 1", {MENUITEMTYPE_SCROLLABLE, 1, 0, 0, 0}, true, false},
		{"scrollable kind 5", {MENUITEMTYPE_SCROLLABLE, 5, 0, 0, 0}, true, false},
		{"scrollable kind 8", {MENUITEMTYPE_SCROLLABLE, 8, 0, 0, 0}, true, false},
		{"scrollable kind 3", {MENUITEMTYPE_SCROLLABLE, 3, 0, 0, 0}, false, true},
		{"separator", {MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0}, false, false},
		{"model", {MENUITEMTYPE_MODEL, 0, 0, 10, 10}, false, false},
		{"marquee", {MENUITEMTYPE_MARQUEE, 0, 0, 0, 0}, false, false},
		{"controller", {MENUITEMTYPE_CONTROLLER, 0, 0, 0, 0}, false, false},
		{"colour box", {MENUITEMTYPE_COLORBOX, 0, 0, 0, 0}, false, false},
		{"type 3", {MENUITEMTYPE_03, 0, 0, 0, 0}, false, true},
		{"keyboard", {MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0}, false, true},
		{"list", {MENUITEMTYPE_LIST, 0, 0, 0, 0}, false, true},
	};
	for (Case &tc : cases) {
		SCOPED_TRACE(tc.what);
		// Assigned in every round, so a locked-out case does not carry over to the next one. The
		// handler answers need no clearing, as they are keyed by item.
		g_MenuFakes.lockedOut = tc.lockedOut;
		if (tc.handlerDisables) {
			g_MenuFakes.itemAnswers[{&tc.item, MENUOP_CHECKDISABLED}] = 1;
		}
		EXPECT_EQ(tc.disabled, menuIsItemDisabled(&tc.item, nullptr) != 0);
		EXPECT_EQ(tc.focusable, menuIsItemFocusable(&tc.item, nullptr) != 0);
	}
}

// Each block pushes its own dialog after a reset. The order under test is: an item whose handler
// claims the focus, then the first focusable one, then simply the first item.
TEST_F(MenuLayout, InitialFocus)
{
	{
		SCOPED_TRACE("null and empty labels never take the focus");
		static menuitem items[] = {
			{MENUITEMTYPE_SELECTABLE, 0, 0, 0, 0},
			{MENUITEMTYPE_SELECTABLE, 0, LIT, "", 0},
			{MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0},
			{MENUITEMTYPE_END, 0, 0, 0, 0},
		};
		menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
		menuPushDialog(&def);
		// The first two selectables count as disabled for want of a label, so the search passes
		// them and stops at "Go".
		EXPECT_EQ(&items[2], M().curdialog->focuseditem);
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("all labels: the first item");
		static menuitem items[] = {
			{MENUITEMTYPE_LABEL, 0, LIT, "One", 0},
			{MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_NEWCOLUMN, "Two", 0},
			{MENUITEMTYPE_END, 0, 0, 0, 0},
		};
		menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
		menuPushDialog(&def);
		EXPECT_EQ(&items[0], M().curdialog->focuseditem);
		// With nothing focusable in either column, the search from the right also falls back to
		// the first item and not to "Two".
		EXPECT_EQ(&items[0], dialogFindFirstItemRight(M().curdialog));
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("three columns, the last holds the only focusable item");
		static menuitem items[] = {
			{MENUITEMTYPE_LABEL, 0, LIT, "One", 0, menuFixtureItemHandler},
			{MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0},
			{MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_NEWCOLUMN, "Two", 0},
			{MENUITEMTYPE_SELECTABLE, 0, LIT | MENUITEMFLAG_ALWAYSDISABLED, "Off", 0},
			{MENUITEMTYPE_LABEL, 0, LIT | MENUITEMFLAG_NEWCOLUMN, "Three", 0},
			{MENUITEMTYPE_CHECKBOX, 0, LIT, "On", 0, menuFixtureItemHandler},
			{MENUITEMTYPE_END, 0, 0, 0, 0},
		};
		menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
		menuPushDialog(&def);
		// The first column holds only display items and the second a disabled one, so the search
		// has to go on past two column breaks. Both directions must end at the same checkbox.
		EXPECT_EQ(&items[5], M().curdialog->focuseditem);
		EXPECT_EQ(&items[5], dialogFindFirstItem(M().curdialog));
		EXPECT_EQ(&items[5], dialogFindFirstItemRight(M().curdialog));
		EXPECT_TRUE(hasOp(&items[5], MENUOP_FOCUS));
		// This label can never be focused, yet its handler is asked, and that question is the
		// first operation it receives.
		EXPECT_EQ(MENUOP_CHECKPREFOCUSED, menuFixtureOpsFor(&items[0])[0]) << "the pre-focus pass asks every handler";
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("the last item answering the pre-focus pass wins");
		static menuitem items[] = {
			{MENUITEMTYPE_SELECTABLE, 0, LIT, "A", 0, menuFixtureItemHandler},
			{MENUITEMTYPE_SELECTABLE, 0, LIT, "B", 0, menuFixtureItemHandler},
			{MENUITEMTYPE_SELECTABLE, 0, LIT, "C", 0, menuFixtureItemHandler},
			{MENUITEMTYPE_END, 0, 0, 0, 0},
		};
		// Both A and B claim the focus. The pass goes on after the first claim, so B replaces A,
		// and only the final choice may be sent MENUOP_FOCUS.
		g_MenuFakes.itemAnswers[{&items[0], MENUOP_CHECKPREFOCUSED}] = 1;
		g_MenuFakes.itemAnswers[{&items[1], MENUOP_CHECKPREFOCUSED}] = 1;
		menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
		menuPushDialog(&def);
		EXPECT_EQ(&items[1], M().curdialog->focuseditem);
		EXPECT_TRUE(hasOp(&items[1], MENUOP_FOCUS));
		EXPECT_FALSE(hasOp(&items[0], MENUOP_FOCUS));
	}
}

// Converts both ways between an item and its place: dialogFindItem gives the item's row, column
// and offset from the top of its column, dialogFindItemAtColY gives the item to focus for a column
// and a height.
TEST_F(MenuLayout, FindItemAndItemAtColumnY)
{
	static menuitem items[] = {
		{MENUITEMTYPE_LABEL, 0, LIT, "Head", 0},          // 3 high
		{MENUITEMTYPE_LIST, 0, 0, 0, 20},                 // 20 high, focusable
		{MENUITEMTYPE_LABEL, 0, LIT, "Mid", 0},           // 3 high
		{MENUITEMTYPE_SELECTABLE, 0, LIT, "Go", 0},       // 3 high, focusable
		{MENUITEMTYPE_CHECKBOX, 0, LIT | MENUITEMFLAG_NEWCOLUMN, "On", 0},
		{MENUITEMTYPE_END, 0, 0, 0, 0},
	};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
	menuPushDialog(&def);
	menudialog *d = M().curdialog;
	s32 row = -1;
	s32 col = -1;
	// The offset is the sum of the heights above the item: 3 + 20 + 3 = 26.
	EXPECT_EQ(26, dialogFindItem(d, &items[3], &row, &col));
	EXPECT_EQ(3, row);
	EXPECT_EQ(0, col);
	// The offset starts again at 0 in the second column, while the row number runs on through the
	// whole dialog.
	EXPECT_EQ(0, dialogFindItem(d, &items[4], &row, &col));
	EXPECT_EQ(4, row);
	EXPECT_EQ(1, col);
	menuitem stranger(MENUITEMTYPE_LABEL, 0, 0, 0, 0);
	// An item that is not in the dialog yields offset 0 and row 0, the same as the very first
	// item, so the result alone does not tell a caller that the search failed.
	EXPECT_EQ(0, dialogFindItem(d, &stranger, &row, &col));
	EXPECT_EQ(0, row);

	// Height 0 lies on the label, which cannot take the focus, so the list starting at 3 is
	// chosen. At height 10 the list, which spans 3 to 23, is passed over because it starts above
	// that point, and the selectable at 26 follows.
	EXPECT_EQ(&items[1], dialogFindItemAtColY(0, 0, &def, &row, d));
	EXPECT_EQ(&items[3], dialogFindItemAtColY(10, 0, &def, &row, d));
	EXPECT_EQ(3, row);
	EXPECT_EQ(&items[3], dialogFindItemAtColY(100, 0, &def, &row, d)) << "below everything: the last above";
}

// Settings for one area query and the rectangle expected from it. The setup roots divide the
// screen by the joined count, the pause and end screen roots by the number of players, so each
// case varies the one that matters to its root.
struct AreaCase {
	const char *what;
	s32 root;
	s32 numplayers;  // fake players (and their views)
	s32 joined;      // g_MpNumJoined
	s32 playernum;
	s32 l, t, r, b;
	bool menuOpen = false;
	s32 screensize = 0;
	u8 split = 0;
	u8 joinalpha = 0xff; // index of a lit join prompt, 0xff none
	s32 scalex = 1;
};

// Puts a case's settings into the globals. The reset has to come first, as it would otherwise undo
// them. The position test uses this too and leaves the expected rectangle at zero, because it is
// not read here.
void setUpArea(const AreaCase &tc)
{
	menuFixtureReset(tc.numplayers);
	g_MenuData.root = tc.root;
	g_MpNumJoined = tc.joined;
	g_MpPlayerNum = tc.playernum;
	g_Menus[tc.playernum].playernum = (u8)tc.playernum;
	g_MenuFakes.effectiveScreenSize = tc.screensize;
	g_MenuFakes.screenSplit = tc.split;
	g_ScaleX = tc.scalex;
	if (tc.joinalpha != 0xff) {
		// Any index other than 0xff lights that player's join prompt; in the table, 1 takes ten
		// units from the top of the area and 3 takes ten from the bottom.
		g_MenuData.playerjoinalpha[tc.joinalpha] = 200;
	}
	// Static because g_Menus keeps its address after this function returns.
	static menudialog open;
	if (tc.menuOpen) {
		g_Menus[0].curdialog = &open;
	}
}

TEST_F(MenuLayout, AvailableAreaForPlayersAndRoots)
{
	// Setup areas are cut from 20..300 x 4..216 at x 160 and y 110; with three players the third
	// gets the whole lower half. Pause areas are cut from 320 x 220, and with a side-by-side view
	// the outer edge moves in by 22: 0 becomes 22 on the left, 320 becomes 298 on the right. A
	// horizontal scale of 2 halves the width to 160.
	const AreaCase cases[] = {
		{"no menu open", 0, 1, 0, 0, 20, 4, 300, 216},
		{"solo menu open", MENUROOT_MAINMENU, 1, 0, 0, 20, 26, 300, 216, true},
		{"solo menu open, screen size 2", MENUROOT_MAINMENU, 1, 0, 0, 20, 18, 300, 220, true, 2},
		{"setup, 1 player", MENUROOT_MPSETUP, 1, 1, 0, 20, 4, 300, 216},
		{"setup, 2 players, left", MENUROOT_MPSETUP, 1, 2, 0, 20, 4, 160, 216},
		{"setup, 2 players, right", MENUROOT_MPSETUP, 1, 2, 1, 160, 4, 300, 216},
		{"setup, join prompt at the top", MENUROOT_MPSETUP, 1, 2, 1, 160, 14, 300, 216, false, 0, 0, 1},
		{"setup, join prompt at the bottom", MENUROOT_4MBMAINMENU, 1, 2, 1, 160, 4, 300, 206, false, 0, 0, 3},
		{"setup, 3 players, 0", MENUROOT_MPSETUP, 1, 3, 0, 20, 4, 160, 110},
		{"setup, 3 players, 1", MENUROOT_MPSETUP, 1, 3, 1, 160, 4, 300, 110},
		{"setup, 3 players, 2", MENUROOT_MPSETUP, 1, 3, 2, 20, 110, 300, 216},
		{"setup, 4 players, 0", MENUROOT_MPSETUP, 1, 4, 0, 20, 4, 160, 110},
		{"setup, 4 players, 1", MENUROOT_MPSETUP, 1, 4, 1, 160, 4, 300, 110},
		{"setup, 4 players, 2", MENUROOT_MPSETUP, 1, 4, 2, 20, 110, 160, 216},
		{"setup, 4 players, 3", MENUROOT_MPSETUP, 1, 4, 3, 160, 110, 300, 216},
		{"pause, 1 player", MENUROOT_MPPAUSE, 1, 0, 0, 0, 0, 320, 220},
		{"pause, 1 player, high resolution", MENUROOT_MPPAUSE, 1, 0, 0, 0, 0, 160, 220, false, 0, 0, 0xff, 2},
		{"pause, 2 players, 1", MENUROOT_MPPAUSE, 2, 0, 1, 0, 110, 320, 220},
		{"pause, 2 players split, 0", MENUROOT_MPPAUSE, 2, 0, 0, 22, 0, 320, 110, false, 0, 1},
		{"pause, 2 players split, 1", MENUROOT_MPPAUSE, 2, 0, 1, 0, 110, 298, 220, false, 0, 1},
		{"pause, 3 players, 2", MENUROOT_MPPAUSE, 3, 0, 2, 22, 110, 160, 220},
		{"pause, 4 players, 0", MENUROOT_MPPAUSE, 4, 0, 0, 22, 0, 160, 110},
		{"pause, 4 players, 1", MENUROOT_MPPAUSE, 4, 0, 1, 160, 0, 298, 110},
		{"pause, 4 players, 3", MENUROOT_MPPAUSE, 4, 0, 3, 160, 110, 298, 220},
		{"multiplayer end screen, 2 players, 1", MENUROOT_MPENDSCREEN, 2, 0, 1, 0, 110, 320, 220},
		{"reduced-memory file select", MENUROOT_4MBFILEMGR, 1, 0, 0, 0, 0, 320, 220},
	};
	for (const AreaCase &tc : cases) {
		SCOPED_TRACE(tc.what);
		setUpArea(tc);
		s32 l, t, r, b;
		menuFindAvailableSize(&l, &t, &r, &b);
		EXPECT_EQ(tc.l, l);
		EXPECT_EQ(tc.t, t);
		EXPECT_EQ(tc.r, r);
		EXPECT_EQ(tc.b, b);
	}
}

// A dialog without a swipe direction is centred in its player's area; one with a direction is
// placed just outside the screen on the side it will come from or leave to.
TEST_F(MenuLayout, PositionsAndOffScreenSiblings)
{
	struct Case {
		const char *what;
		s32 root, joined, playernum, swipedir;
		s32 w, h, x, y;
	};
	// Content 100x50; the full area is 20..300 x 4..216.
	const Case cases[] = {
		{"centred", 0, 0, 0, 0, 100, 50, 110, 85},
		{"too big", 0, 0, 0, 0, 400, 300, 23, 7},
		{"left", 0, 0, 0, -1, 100, 50, -104, 85},
		{"right", 0, 0, 0, 1, 100, 50, 324, 85},
		{"pause root goes sideways", MENUROOT_MPPAUSE, 0, 0, 1, 100, 50, 324, 85},
		{"setup, 1 player", MENUROOT_MPSETUP, 1, 0, -1, 100, 50, -104, 85},
		{"setup, 2 players, 0 back: left", MENUROOT_MPSETUP, 2, 0, -1, 100, 50, -104, 85},
		{"setup, 2 players, 0 forward: up", MENUROOT_MPSETUP, 2, 0, 1, 100, 50, 40, -54},
		{"setup, 2 players, 1 forward: right", MENUROOT_MPSETUP, 2, 1, 1, 100, 50, 324, 85},
		{"setup, 2 players, 1 back: down", MENUROOT_MPSETUP, 2, 1, -1, 100, 50, 180, 224},
		{"setup, 3 players, 2 forward: right", MENUROOT_MPSETUP, 3, 2, 1, 100, 50, 324, 138},
		{"setup, 3 players, 0 forward: up", MENUROOT_MPSETUP, 3, 0, 1, 100, 50, 40, -54},
		{"setup, 3 players, 1 back: up", MENUROOT_MPSETUP, 3, 1, -1, 100, 50, 180, -54},
		{"setup, 4 players, 0 back: left", MENUROOT_MPSETUP, 4, 0, -1, 100, 50, -104, 32},
		{"setup, 4 players, 0 forward: up", MENUROOT_MPSETUP, 4, 0, 1, 100, 50, 40, -54},
		{"setup, 4 players, 3 forward: right", MENUROOT_MPSETUP, 4, 3, 1, 100, 50, 324, 138},
		{"setup, 4 players, 3 back: down", MENUROOT_MPSETUP, 4, 3, -1, 100, 50, 180, 224},
		{"setup, 4 players, 2 forward: down", MENUROOT_MPSETUP, 4, 2, 1, 100, 50, 40, 224},
	};
	// Centred: (20 + 300 - 100) / 2 = 110 and (4 + 216 - 50) / 2 = 85. Outside, a gap of 4 is
	// kept: left -100 - 4 = -104, right 320 + 4 = 324, up -50 - 4 = -54, down 220 + 4 = 224. The
	// other coordinate stays centred in the player's own area, so player 0 of two gets x = (20 +
	// 160 - 100) / 2 = 40.
	for (const Case &tc : cases) {
		SCOPED_TRACE(tc.what);
		AreaCase area{tc.what, tc.root, 1, tc.joined, tc.playernum, 0, 0, 0, 0};
		setUpArea(area);
		// The dialog is never pushed; the content size and the swipe direction are the only fields
		// filled in.
		menudialog d{};
		d.contentwidth = tc.w;
		d.contentheight = tc.h;
		d.swipedir = (s8)tc.swipedir;
		dialogCalculatePosition(&d);
		EXPECT_EQ(tc.x, d.dstx);
		EXPECT_EQ(tc.y, d.dsty);
		// The width is limited to the area less 3 on each side: 280 - 6 = 274, which puts the
		// oversized dialog at x 23.
		EXPECT_EQ(tc.w > 274 ? 274 : tc.w, d.dstwidth);
	}
}

TEST_F(MenuLayout, RevealTimersAndProjectedPoint)
{
	menuitem items[5];
	for (s32 i = 0; i < 5; i++) {
		// The fifth call finds all four timers taken and is dropped without disturbing the others.
		func0f0f139c(&items[i], (f32)i);
	}
	EXPECT_EQ(nullptr, func0f0f1338(&items[4])) << "only four timers";
	ASSERT_NE(nullptr, func0f0f1338(&items[2]));
	EXPECT_EQ(2.0f, func0f0f1338(&items[2])->seconds);
	// An item that already has a timer gets its value replaced; no second timer is needed,
	// although none is free.
	func0f0f139c(&items[2], 9.0f);
	EXPECT_EQ(9.0f, func0f0f1338(&items[2])->seconds);
	// Time is counted in 60ths of a second, so 30 adds half a second: 9.0 becomes 9.5.
	g_Vars.diffframe60f = 30.0f;
	func0f0f1418();
	EXPECT_EQ(9.5f, func0f0f1338(&items[2])->seconds);
	func0f0f13ec(&items[2]);
	EXPECT_EQ(nullptr, func0f0f1338(&items[2]));
	func0f0f139c(&items[4], 1.0f);
	EXPECT_NE(nullptr, func0f0f1338(&items[4])) << "a freed timer is taken again";
	// Clears the timers together; item 0 held one since the first loop.
	func0f0f1494();
	EXPECT_EQ(nullptr, func0f0f1338(&items[0]));

	g_MenuData.hudpieceopening = 1;
	coord pos{};
	func0f0fd494(&pos);
	EXPECT_TRUE(g_MenuData.hasprojectedpoint);
	EXPECT_FALSE(g_MenuData.hudpieceopening);
	// The failed projection gives 0, 0, and the stored point is relative to the centre of a 320 x
	// 240 view: 0 - 160 and 0 - 120.
	EXPECT_EQ(-160, g_MenuData.projectedx) << "the projection without a camera is the screen's corner";
	EXPECT_EQ(-120, g_MenuData.projectedy);
}

TEST_F(MenuLayout, ADialogOpenedFromAWorldObjectOpensFromItsScreenPoint)
{
	// A camera 50 units along x from the origin, looking down -z, and a
	// 320 x 240 view with 100 pixels per unit of x/z and y/z.
	player pl{};
	Mtxf view{};
	for (s32 i = 0; i < 4; i++) {
		view.m[i][i] = 1.0f;
	}
	// The translation sits in the last row, so a world x of 60 becomes 10 in front of the camera.
	view.m[3][0] = -50.0f;
	pl.worldtoscreenmtx = &view;
	pl.c_halfwidth = 160.0f;
	pl.c_halfheight = 120.0f;
	pl.c_recipscalex = 100.0f;
	pl.c_recipscaley = 100.0f;
	// The player is a local, so the global must be put back before the test ends. The checks in
	// between are EXPECTs, which do not return early and so cannot skip that step.
	player *const before = g_Vars.currentplayer;
	g_Vars.currentplayer = &pl;
	struct Case {
		coord pos;
		s32 x, y; // relative to the screen's centre
	} cases[] = {
		{ { { 50.0f, 0.0f, -100.0f } }, 0, 0 },     // straight ahead: the centre
		{ { { 60.0f, 20.0f, -100.0f } }, 10, -20 }, // right and up
		{ { { 40.0f, -5.0f, -50.0f } }, -20, 10 },  // left, down and nearer
	};
	for (const Case &c : cases) {
		coord pos = c.pos;
		// Set again for each point, because the call clears it once the point is stored.
		g_MenuData.hudpieceopening = 1;
		func0f0fd494(&pos);
		EXPECT_TRUE(g_MenuData.hasprojectedpoint);
		EXPECT_FALSE(g_MenuData.hudpieceopening);
		EXPECT_EQ(c.x, g_MenuData.projectedx) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
		EXPECT_EQ(c.y, g_MenuData.projectedy) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
	}
	// A point in the camera's plane has no screen point: the corner, as without a camera.
	coord flat{ { 10.0f, 10.0f, 0.0f } };
	// Start at 1 so that the zeros below prove that the failing call writes its outputs. At z 0
	// the distance to divide by is zero.
	f32 sx = 1.0f, sy = 1.0f;
	EXPECT_EQ(0, menuProjectWorldPoint(&flat, &sx, &sy));
	EXPECT_EQ(0.0f, sx);
	EXPECT_EQ(0.0f, sy);
	g_Vars.currentplayer = before;
}

} // namespace
