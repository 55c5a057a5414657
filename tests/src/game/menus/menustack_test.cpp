/* The dialog stack: push, siblings, pop and close, roots, the save queue and the pool watchdog. */
#include <gtest/gtest.h>

#include <algorithm>

#include <string.h>

#include "game/menu.h"
#include "game/player.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "menu_fixture.h"

namespace {

/* A chain of up to 8 dialogs, each with one selectable and the recording
 * dialog handler; chain[i].nextsibling = chain[i + 1] for i < linked - 1. */
struct Chain {
	// Each dialog has two entries: the selectable and the END item that closes its list. The
	// definitions point into this array and the open menus point at the definitions, so a Chain
	// must stay where it was built and outlive the dialogs pushed from it.
	menuitem items[8][2];
	menudialogdef defs[8];

	// Chain(4) links definitions 0 to 3 and leaves 4 to 7 on their own. Chain(1) links nothing, so
	// its eight definitions serve as eight independent dialogs.
	explicit Chain(s32 linked, u8 type = MENUDIALOGTYPE_DEFAULT)
	{
		for (s32 i = 0; i < 8; i++) {
			items[i][0] = menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Go", 0, menuFixtureItemHandler);
			items[i][1] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
			defs[i] = menudialogdef{type, "Title", items[i], menuFixtureDialogHandler, MENUDIALOGFLAG_LITERALTITLE, nullptr};
		}
		// The bound stops one short because each step links to the next entry: with linked = 4 it
		// sets 0->1, 1->2 and 2->3, and the fourth keeps its null end. A count above 8 would index
		// past the array.
		for (s32 i = 0; i + 1 < linked; i++) {
			defs[i].nextsibling = &defs[i + 1];
		}
	}
};

class MenuStack : public ::testing::Test {
protected:
	// The menus are globals that outlive a test, so each one starts from a reset. Tests with
	// several scenarios call the reset again between them.
	void SetUp() override { menuFixtureReset(); }
	// The player number is read at every call, so after a test changes g_MpPlayerNum the same
	// expression refers to another player's menu.
	menu &M() { return g_Menus[g_MpPlayerNum]; }
};

TEST_F(MenuStack, PushOpensSiblingsRefusesDuplicatesVetoKeepsLayerAndLastPopDrainsSaves)
{
	Chain c(4);
	menuPushDialog(&c.defs[0]);

	ASSERT_EQ(1, M().depth);
	EXPECT_EQ(4, M().layers[0].numsiblings);
	EXPECT_EQ(4, M().numdialogs);
	EXPECT_EQ(M().curdialog, M().layers[0].siblings[0]);
	EXPECT_EQ((std::vector<menudialogdef *>{&c.defs[0], &c.defs[1], &c.defs[2], &c.defs[3]}), g_MenuFakes.acquired)
		<< "one pool acquire per sibling";
	for (s32 i = 1; i < 4; i++) {
		// Siblings 1 to 3 are open but not shown. Their position and destination are both -320, so
		// they rest there until a switch brings them in.
		menudialog *sib = M().layers[0].siblings[i];
		EXPECT_EQ(&c.defs[i], sib->definition);
		EXPECT_EQ(-1, sib->swipedir);
		EXPECT_EQ(-320, sib->x);
		EXPECT_EQ(-320, sib->dstx);
		EXPECT_EQ(0, sib->type);
	}
	// The open operation reaches each sibling's handler when the layer is pushed, not when the
	// sibling is first shown.
	EXPECT_EQ(4u, menuFixtureDialogsGot(MENUOP_DIALOGOPEN).size());

	LogMark mark;
	menuPushDialog(&c.defs[2]);
	char expect[128];
	// The definition is already open as the third sibling, so a duplicate is found anywhere in a
	// layer and not just as its current dialog. The logged depth counts from zero: it is 0 while
	// one layer is open.
	snprintf(expect, sizeof(expect), "MENU: menuPushDialog rejected duplicate def %p at depth 0", (void *)&c.defs[2]);
	EXPECT_EQ(1u, mark.count(expect));
	EXPECT_EQ(1, M().depth);
	EXPECT_EQ(4u, g_MenuFakes.acquired.size());

	// The third sibling vetoes: nothing closes and the fourth is not asked.
	g_MenuFakes.vetoClose.insert(&c.defs[2]);
	menuPopDialog();
	EXPECT_EQ(1, M().depth);
	EXPECT_EQ(4, M().numdialogs);
	EXPECT_TRUE(g_MenuFakes.released.empty());
	EXPECT_EQ((std::vector<menudialogdef *>{&c.defs[0], &c.defs[1], &c.defs[2]}),
		menuFixtureDialogsGot(MENUOP_DIALOGCLOSE));

	g_MenuFakes.vetoClose.clear();
	// The push above was no root push, so the count of open menus is set by hand. The pop below
	// then takes it from 1 to 0.
	g_MenuData.count = 1;
	// The argument is what gets saved: 0 to 3 name a player's file and 4 the game file. The queue
	// is worked from its end, so the game file queued first is written last.
	func0f0fd548(4);
	func0f0fd548(1);
	menuPopDialog();
	EXPECT_EQ(0, M().depth);
	EXPECT_EQ(0, M().numdialogs);
	EXPECT_EQ(nullptr, M().curdialog);
	EXPECT_EQ(4u, g_MenuFakes.released.size());
	EXPECT_TRUE(g_MenuFakes.active.empty());
	ASSERT_EQ(2u, g_MenuFakes.saves.size()) << "both queued saves are performed";
	EXPECT_EQ((std::vector<s32>{3, 1, 1}), g_MenuFakes.saves[0]) << "newest first: player 1's file, as player 1";
	EXPECT_EQ((std::vector<s32>{0, 0, 0}), g_MenuFakes.saves[1]) << "then the game file";
	EXPECT_EQ(0, g_MenuData.savequeuelen);
	EXPECT_EQ(10, M().openinhibit);
	EXPECT_EQ(0, g_MenuData.count);
	EXPECT_EQ(0xffffffffu, g_Vars.currentplayer->joybutinhibit);
	EXPECT_EQ(1, g_MenuFakes.mouseLocks.back());
	// The layout pools are rewound to their start along with the stack. Without that, rows and
	// columns of closed dialogs would stay taken and later pushes would be refused.
	EXPECT_EQ(0, M().rowend);
	EXPECT_EQ(0, M().colend);
	EXPECT_EQ(0, M().blockend);

	// Popped definitions can be pushed again.
	menuPushDialog(&c.defs[2]);
	EXPECT_EQ(1, M().depth);
}

TEST_F(MenuStack, RootPushDiscardsTheStackWithoutClosingIt)
{
	Chain c(1);
	menuPushDialog(&c.defs[0]);
	menuPushDialog(&c.defs[1]);
	// Clears the calls recorded for the two pushes, so that what follows reflects the root push
	// alone.
	g_MenuFakes.dialogCalls.clear();

	g_MenuData.count = 2;
	menuPushRootDialog(&c.defs[2], MENUROOT_MAINMENU);
	EXPECT_TRUE(menuFixtureDialogsGot(MENUOP_DIALOGCLOSE).empty());
	// The pool is emptied by one release-all call rather than dialog by dialog. The new root's
	// slot must be taken after it, since it is the one left active below.
	EXPECT_EQ(1, g_MenuFakes.releaseAllCalls);
	EXPECT_EQ(1, M().depth);
	EXPECT_EQ(1, M().numdialogs);
	EXPECT_EQ(&c.defs[2], M().curdialog->definition);
	EXPECT_EQ((std::set<menudialogdef *>{&c.defs[2]}), g_MenuFakes.active);
	EXPECT_EQ(1, g_MenuData.count);
	EXPECT_EQ(MENUROOT_MAINMENU, menuGetRoot());
	// Opening takes control from the player and unlocks the mouse. The last pop undoes both, as
	// the pop tests check.
	EXPECT_EQ(0, g_PlayersWithControl[0]);
	EXPECT_EQ(0, g_MenuFakes.mouseLocks.back());
	EXPECT_EQ(1, g_MenuFakes.healthShown) << "a solo menu off the training stage shows the health bar";
}

TEST_F(MenuStack, PopOnEmptyStackReleasesStalePoolSlots)
{
	Chain c(1);
	// Puts definitions straight into the pool's active set with no stack showing them, which is
	// the state a leaked slot leaves behind.
	g_MenuFakes.active = {&c.defs[0], &c.defs[1]};
	LogMark mark;
	menuPopDialog();
	EXPECT_EQ(1u, mark.count("MENU: menuPopDialog called at depth 0 (underflow)"));
	EXPECT_EQ(1u, mark.count("MENU: underflow detected 2 stale pool slot(s)"));
	EXPECT_EQ(1, g_MenuFakes.releaseAllCalls);
	EXPECT_TRUE(g_MenuFakes.active.empty());

	LogMark again;
	menuPopDialog();
	// The new mark counts from its own construction, so the first pop's lines are left out. The
	// closing bracket in the search text matches the depth-0 line but not "underflow detected".
	EXPECT_EQ(1u, again.count("underflow)"));
	EXPECT_EQ(0u, again.count("stale pool slot"));
	// The count stays at 1: with no stale slot left, an underflowing pop logs its line and leaves
	// the pool alone.
	EXPECT_EQ(1, g_MenuFakes.releaseAllCalls);
}

TEST_F(MenuStack, SiblingChains)
{
	{
		SCOPED_TRACE("a chain of six opens the dialog and four further siblings");
		Chain c(6);
		menuPushDialog(&c.defs[0]);
		// A layer holds at most five siblings. The sixth definition is dropped without taking a
		// pool slot, and the push itself still succeeds.
		EXPECT_EQ(5, M().layers[0].numsiblings);
		EXPECT_EQ(5u, g_MenuFakes.acquired.size());
		EXPECT_EQ(0u, g_MenuFakes.active.count(&c.defs[5]));
	}
	// The block's Chain ended at the brace while the menus still point into it, so the reset has
	// to come before the next push.
	menuFixtureReset();
	{
		SCOPED_TRACE("a sibling whose slot is active is skipped and the chain goes on");
		Chain c(4);
		g_MenuFakes.active.insert(&c.defs[2]);
		LogMark mark;
		menuPushDialog(&c.defs[0]);
		ASSERT_EQ(3, M().layers[0].numsiblings);
		EXPECT_EQ(&c.defs[1], M().layers[0].siblings[1]->definition);
		// Siblings are packed without a gap: with the third definition skipped, the fourth takes
		// index 2.
		EXPECT_EQ(&c.defs[3], M().layers[0].siblings[2]->definition);
		EXPECT_EQ(1u, mark.count("MENU: nextsibling auto-open skipped \xe2\x80\x94 pool slot [test_dialog] already active"));
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("with 9 slots used a dialog opens without its siblings");
		Chain five(5);
		Chain singles(1);
		menuPushDialog(&five.defs[0]);
		// Five siblings in one layer and four single layers make 9 dialogs at depth 5. The pair's
		// first dialog becomes the tenth, in layer index 5, and its sibling would be an eleventh.
		for (s32 i = 0; i < 4; i++) {
			menuPushDialog(&singles.defs[i]);
		}
		ASSERT_EQ(9, M().numdialogs);
		Chain pair(2);
		menuPushDialog(&pair.defs[0]);
		EXPECT_EQ(10, M().numdialogs);
		EXPECT_EQ(6, M().depth);
		EXPECT_EQ(1, M().layers[5].numsiblings);
		EXPECT_EQ(0u, g_MenuFakes.active.count(&pair.defs[1]));
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("a chain that loops back to its first dialog ends");
		Chain c(3);
		// Makes a cycle 0 -> 1 -> 2 -> 0. The walk along the links must notice that the first
		// definition is already open, or it would go round again.
		c.defs[2].nextsibling = &c.defs[0];
		menuPushDialog(&c.defs[0]);
		EXPECT_EQ(3, M().layers[0].numsiblings);
	}
}

TEST_F(MenuStack, SwitchToSiblingTakesTheShorterDirection)
{
	struct Case {
		// olddir is the swipedir left on the dialog being switched away from: -1 after a forward
		// move, 1 after a backward one, 0 when nothing moved. Distances wrap, so with four
		// siblings 0 -> 3 is three steps forward but one backward.
		s32 from, to, result, olddir;
	};
	const Case cases[] = {
		{0, 2, 1, -1}, // forward 2, backward 2: ties go forward
		{0, 3, 1, 1},  // backward 1
		{0, 1, 1, -1},
		{3, 0, 1, -1}, // forward 1 wraps
		{1, 1, 1, 0},  // already visible
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(testing::Message() << tc.from << "->" << tc.to);
		menuFixtureReset();
		Chain c(4);
		menuPushDialog(&c.defs[0]);
		ASSERT_EQ(1, menuSwitchToDialog(&c.defs[tc.from]));
		menudialog *old = M().layers[0].siblings[tc.from];
		// Bringing the starting sibling up is itself a switch and may leave a direction and a
		// sound behind. Both are cleared so that the checks see the measured switch alone.
		old->swipedir = 0;
		g_MenuFakes.sounds.clear();
		EXPECT_EQ(tc.result, menuSwitchToDialog(&c.defs[tc.to]));
		EXPECT_EQ(tc.to, M().layers[0].cursibling);
		EXPECT_EQ(&c.defs[tc.to], M().curdialog->definition);
		EXPECT_EQ(tc.olddir, old->swipedir);
		EXPECT_EQ(0, M().curdialog->swipedir);
		// Switching to the dialog already shown returns 1 as well, so the return value means that
		// the dialog is current, not that something moved.
		if (tc.from != tc.to) {
			EXPECT_EQ(std::vector<s32>{1467}, g_MenuFakes.sounds);
		}
	}

	menuFixtureReset();
	Chain c(2);
	Chain other(1);
	EXPECT_EQ(0, menuSwitchToDialog(&c.defs[1])) << "empty stack";
	menuPushDialog(&c.defs[0]);
	EXPECT_EQ(0, menuSwitchToDialog(nullptr));
	EXPECT_EQ(0, menuSwitchToDialog(&other.defs[0])) << "not a sibling of the top layer";
}

TEST_F(MenuStack, SwitchFocusesFromTheSideItComesFrom)
{
	// Three siblings, each with a selectable in each of two columns.
	menuitem items[3][3];
	menudialogdef defs[3];
	for (s32 i = 0; i < 3; i++) {
		items[i][0] = menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Left", 0, menuFixtureItemHandler);
		items[i][1] = menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT | MENUITEMFLAG_NEWCOLUMN, "Right", 0,
			menuFixtureItemHandler);
		items[i][2] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
		defs[i] = menudialogdef{MENUDIALOGTYPE_DEFAULT, 0, items[i], nullptr, 0, i < 2 ? &defs[i + 1] : nullptr};
	}
	menuPushDialog(&defs[0]);
	EXPECT_EQ(&items[0][0], M().curdialog->focuseditem);

	menuSwitchToDialog(&defs[2]); // 0 -> 2 of 3 is one step backward
	EXPECT_EQ(&items[2][1], M().curdialog->focuseditem) << "coming from the right: the right column first";
	EXPECT_EQ(MENUOP_FOCUS, menuFixtureOpsFor(&items[2][1]).back());

	menuSwitchToDialog(&defs[0]); // 2 -> 0 is one step forward
	EXPECT_EQ(&items[0][0], M().curdialog->focuseditem);

	// A pre-focus answer overrides the left-to-right choice.
	g_MenuFakes.itemAnswers[{&items[1][1], MENUOP_CHECKPREFOCUSED}] = 1;
	menuSwitchToDialog(&defs[1]);
	EXPECT_EQ(&items[1][1], M().curdialog->focuseditem);
}

TEST_F(MenuStack, FullStacksAndOversizedLayoutsAreRefusedAndGiveTheirSlotBack)
{
	Chain singles(1);
	Chain more(1);
	{
		SCOPED_TRACE("six layers");
		for (s32 i = 0; i < 6; i++) {
			menuPushDialog(&singles.defs[i]);
		}
		menuPushDialog(&singles.defs[6]);
		EXPECT_EQ(6, M().depth);
		EXPECT_EQ(0u, g_MenuFakes.active.count(&singles.defs[6]));
		// The refused dialog is the last one released, so its slot is handed back and the
		// definition can be pushed again later.
		EXPECT_EQ(&singles.defs[6], g_MenuFakes.released.back());
	}
	menuFixtureReset();
	{
		SCOPED_TRACE("ten dialogs");
		Chain five(5);
		Chain five2(5);
		// Two chains of five reach ten dialogs in just two layers, which separates the dialog
		// limit from the layer limit tested above.
		menuPushDialog(&five.defs[0]);
		menuPushDialog(&five2.defs[0]);
		ASSERT_EQ(10, M().numdialogs);
		menuPushDialog(&more.defs[0]);
		EXPECT_EQ(2, M().depth);
		EXPECT_EQ(0u, g_MenuFakes.active.count(&more.defs[0]));
	}

	struct Case {
		const char *what;
		s32 count;
		u8 type;
		u32 flags;
	};
	// Each case overruns one layout pool. A label takes one row, so 89 labels need 89 rows; 14
	// keyboards come to 84 state words, six apiece.
	const Case cases[] = {
		{"13 columns", 13, MENUITEMTYPE_LABEL, MENUITEMFLAG_NEWCOLUMN},
		{"89 rows", 89, MENUITEMTYPE_LABEL, 0},
		{"84 state words", 14, MENUITEMTYPE_KEYBOARD, 0},
		{"no end within the pools' reach", 200, MENUITEMTYPE_LABEL, 0},
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(tc.what);
		menuFixtureReset();
		// The 201 entries hold the longest case's 200 items and its END. Items left from an
		// earlier, longer case lie behind the new END and are not part of the dialog.
		static menuitem items[201];
		for (s32 i = 0; i < tc.count; i++) {
			items[i] = menuitem(tc.type, 0, tc.flags, 0, 0);
		}
		items[tc.count] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
		menudialogdef big{MENUDIALOGTYPE_DEFAULT, 0, items, nullptr, 0, nullptr};
		LogMark mark;
		menuPushDialog(&big);
		EXPECT_EQ(0, M().depth);
		// A refused layout must leave nothing claimed: the row pool is still at 0 and the slot is
		// back in the pool.
		EXPECT_EQ(0, M().rowend);
		EXPECT_TRUE(g_MenuFakes.active.empty());
		EXPECT_EQ(1u, mark.count("refused: its layout needs"));
	}

	// Pools are shared by the player's open dialogs: 50 rows and 50 rows do not fit.
	menuFixtureReset();
	static menuitem half[2][51];
	menudialogdef halves[2];
	for (s32 d = 0; d < 2; d++) {
		for (s32 i = 0; i < 50; i++) {
			half[d][i] = menuitem(MENUITEMTYPE_LABEL, 0, 0, 0, 0);
		}
		half[d][50] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
		halves[d] = menudialogdef{MENUDIALOGTYPE_DEFAULT, 0, half[d], nullptr, 0, nullptr};
	}
	menuPushDialog(&halves[0]);
	menuPushDialog(&halves[1]);
	EXPECT_EQ(1, M().depth);
	// The second dialog would have needed rows 50 to 99, and 89 rows are already too many. The
	// refusal leaves the first dialog's 50 rows untouched.
	EXPECT_EQ(50, M().rowend);
	menuPopDialog();
	menuPushDialog(&halves[1]);
	EXPECT_EQ(1, M().depth) << "the rewound pools take the second dialog";
}

TEST_F(MenuStack, SaveQueueLimitsAndPostponedGameFile)
{
	LogMark mark;
	// The requests are 0, 1, 2, 3, 0, 1. The repeated 0 takes an entry of its own, which fills the
	// queue at five, and the sixth request is dropped with a log line.
	for (s32 i = 0; i < 6; i++) {
		func0f0fd548(i % 4);
	}
	EXPECT_EQ(5, g_MenuData.savequeuelen);
	EXPECT_EQ(1u, mark.count("MENU: save queue full"));

	// A game-file save waits behind a danger dialog; the newer entry in
	// front of it is performed and the game file stays queued.
	menuFixtureReset();
	Chain danger(1, MENUDIALOGTYPE_DANGER);
	menuPushDialog(&danger.defs[0]);
	g_MenuData.savequeuetimer = 9;
	func0f0fd548(4);
	// Queueing a save restarts the timer, whatever it had reached.
	EXPECT_EQ(0, g_MenuData.savequeuetimer);
	func0f0fd548(2);
	// The argument is an index into the queue and the result tells whether that entry was
	// performed and removed. Index 1 holds player 2's file; index 0 holds the game file, which has
	// to wait.
	EXPECT_EQ(1, func0f0f3220(1));
	EXPECT_EQ(0, func0f0f3220(0));
	ASSERT_EQ(1, g_MenuData.savequeuelen);
	EXPECT_EQ(4, g_MenuData.savequeue[0]);
	ASSERT_EQ(1u, g_MenuFakes.saves.size());
	EXPECT_EQ((std::vector<s32>{3, 2, 2}), g_MenuFakes.saves[0]);
	EXPECT_EQ(0, g_MpPlayerNum) << "the current menu player is restored";
	EXPECT_EQ(0, func0f0f3220(3)) << "an index past the queue does nothing";

	// The challenge end screens are danger dialogs that let it through, at any depth.
	Chain plain(1);
	menuPushDialog(&plain.defs[0]);
	menudialogdef saved = g_MpEndscreenChallengeFailedMenuDialog;
	g_MpEndscreenChallengeFailedMenuDialog.type = MENUDIALOGTYPE_DANGER;
	// The stack is now danger, plain and end screen, three layers deep. The dialog on top decides
	// here, in spite of the danger dialog below it.
	menuPushDialog(&g_MpEndscreenChallengeFailedMenuDialog);
	EXPECT_EQ(1, func0f0f3220(0));
	EXPECT_EQ(0, g_MenuData.savequeuelen);
	// The definition is a global shared with other tests, so its type is put back. The checks in
	// between are EXPECTs, which do not leave the test before this line.
	g_MpEndscreenChallengeFailedMenuDialog = saved;
}

TEST_F(MenuStack, GameFileSaveGoesFromTheLowestOpenMenu)
{
	Chain c(1);
	g_MpPlayerNum = 2;
	menuPushDialog(&c.defs[0]);
	menuPushDialog(&c.defs[1]);
	// The request comes from player 3, who has no menu open. What holds the game file back is the
	// depth of player 2's menu.
	g_MpPlayerNum = 3;
	func0f0fd548(4);
	EXPECT_EQ(0, func0f0f3220(0)) << "player 2's menu has two layers open";
	g_MpPlayerNum = 2;
	menuPopDialog();
	g_MpPlayerNum = 3;
	EXPECT_EQ(1, func0f0f3220(0));
	// The last number is the player the save is performed as: 2, the lowest with an open menu, not
	// the 3 who asked.
	EXPECT_EQ((std::vector<s32>{0, 0, 2}), g_MenuFakes.saves.back());
	EXPECT_EQ(3, g_MpPlayerNum);
}

TEST_F(MenuStack, WatchdogReleasesLeakedSlotsOnlyWhenAllStacksAreEmpty)
{
	Chain c(1);
	g_MenuFakes.legacyLeaks = 2;
	g_MpPlayerNum = 5;
	menuPushDialog(&c.defs[0]);
	menuPoolConsistencyCheck();
	// One open dialog of player 5 is enough to hold the watchdog back, although two leaked slots
	// are reported.
	EXPECT_EQ(0, g_MenuFakes.legacyReleased);

	menuPopDialog();
	LogMark mark;
	menuPoolConsistencyCheck();
	EXPECT_EQ(2, g_MenuFakes.legacyReleased);
	EXPECT_EQ(1u, mark.count("MENU: watchdog -- legacy stack empty but 2 legacy-stack pool slot(s) active"));
}

TEST_F(MenuStack, ClosingWholeMenusAndRequestingARootChange)
{
	Chain c(1);
	// Player 0 gets definitions 0 and 1 and player 3 gets 3 and 4, so no definition is shared
	// between the two stacks.
	for (s32 p : {0, 3}) {
		g_MpPlayerNum = p;
		menuPushDialog(&c.defs[p]);
		menuPushDialog(&c.defs[p + 1]);
	}
	g_MenuData.count = 2;
	g_MpPlayerNum = 6;
	// Closes the menus of all players, not just the caller's, and records the wanted root and
	// dialog. The dialog is not opened yet, as the empty pool shows.
	func0f0f820c(&c.defs[7], MENUROOT_MPSETUP);
	EXPECT_EQ(6, g_MpPlayerNum);
	EXPECT_EQ(nullptr, g_Menus[0].curdialog);
	EXPECT_EQ(nullptr, g_Menus[3].curdialog);
	EXPECT_EQ(MENUROOT_MPSETUP, g_MenuData.prevmenuroot);
	EXPECT_EQ(&c.defs[7], g_MenuData.prevmenudialog);
	EXPECT_TRUE(g_MenuFakes.active.empty());

	// A dialog that keeps vetoing leaves its layer open instead of hanging.
	g_MpPlayerNum = 1;
	menuPushDialog(&c.defs[5]);
	g_MenuFakes.vetoClose.insert(&c.defs[5]);
	func0f0f8120();
	EXPECT_EQ(1, M().depth);

	g_MpPlayerNum = 9;
	func0f0f8120(); // a player outside 0..7 is ignored
}

TEST_F(MenuStack, MenuCloseOnPauseAndBootRoots)
{
	Chain c(1);
	menuPushRootDialog(&c.defs[0], MENUROOT_PICKTARGET);
	// The pick-target root is stored as the multiplayer pause root with a flag, so code that
	// compares the root sees an ordinary pause menu.
	EXPECT_EQ(MENUROOT_MPPAUSE, g_MenuData.root);
	EXPECT_TRUE(M().scratch.mppause.flags & MENUMPPAUSEFLAG_PICKTARGET);
	g_Vars.currentplayer->activemenumode = 2;
	menuPopDialog();
	EXPECT_EQ(1, g_PlayersWithControl[0]);
	EXPECT_EQ(1, g_Vars.currentplayer->activemenumode);
	EXPECT_TRUE(g_MenuFakes.stageChanges.empty());

	menuPushRootDialog(&c.defs[1], MENUROOT_BOOTPAKMGR);
	menuPopDialog();
	EXPECT_EQ(std::vector<s32>{0x5a}, g_MenuFakes.stageChanges);
}

TEST_F(MenuStack, RootPushCountsHudPieceAndBackgrounds)
{
	struct Case {
		s32 root;
		u8 type;
		// Starting from 2, a result of 1 means that the root starts the count over, and 3 means
		// that it adds one menu to those already open.
		s32 count;         // from 2 open menus
		bool hudopening;   // with no HUD piece pending
		std::vector<s32> backgrounds;
		s32 bg, nextbg, music;
	};
	const Case cases[] = {
		{1, MENUDIALOGTYPE_DEFAULT, 1, false, {MENUBG_BLUR}, 0, 255, 0},
		{1, MENUDIALOGTYPE_DANGER, 1, false, {}, 0, MENUBG_FAILURE, 0},
		{2, MENUDIALOGTYPE_DEFAULT, 1, true, {MENUBG_BLUR}, 0, 255, 0},
		{3, MENUDIALOGTYPE_DEFAULT, 3, true, {MENUBG_CONE}, 0, 255, 0},
		{4, MENUDIALOGTYPE_DEFAULT, 3, false, {}, 0, 255, 0},
		{5, MENUDIALOGTYPE_DEFAULT, 3, false, {MENUBG_BLUR}, 0, 255, 0},
		{6, MENUDIALOGTYPE_DEFAULT, 1, true, {MENUBG_BLUR}, 0, 255, 0},
		{7, MENUDIALOGTYPE_DEFAULT, 1, false, {}, MENUBG_GRADIENT, 255, 1},
		{9, MENUDIALOGTYPE_DEFAULT, 1, false, {MENUBG_BLUR}, 0, 255, 0},
		{10, MENUDIALOGTYPE_DEFAULT, 1, false, {}, MENUBG_GRADIENT2, 255, 1},
		{11, MENUDIALOGTYPE_DEFAULT, 3, false, {}, MENUBG_GRADIENT2, 255, 0},
		{12, MENUDIALOGTYPE_DEFAULT, 3, false, {}, 0, 255, 0},
		{13, MENUDIALOGTYPE_DEFAULT, 1, true, {MENUBG_BLUR}, 0, 255, 0},
	};
	for (const Case &tc : cases) {
		SCOPED_TRACE(testing::Message() << "root " << tc.root << " type " << (int)tc.type);
		menuFixtureReset();
		Chain c(1, tc.type);
		g_MenuData.count = 2;
		// This and the two settings below plant stale values, so that the checks after the push
		// prove they were cleared rather than never set.
		g_MenuData.prevmenuroot = 5;
		g_MenuData.gunmemreleased = 1;
		M().revealtimers[2].item = &c.items[0][0];
		menuPushRootDialog(&c.defs[0], tc.root);
		EXPECT_EQ(tc.count, g_MenuData.count);
		EXPECT_EQ(tc.root, g_MenuData.root);
		EXPECT_EQ(-1, g_MenuData.prevmenuroot);
		EXPECT_EQ(tc.hudopening, (bool)g_MenuData.hudpieceopening);
		EXPECT_EQ(tc.backgrounds, g_MenuFakes.backgrounds);
		EXPECT_EQ(tc.bg, g_MenuData.bg);
		EXPECT_EQ(tc.nextbg, g_MenuData.nextbg);
		EXPECT_EQ(tc.music, g_MenuFakes.musicStarts);
		EXPECT_EQ(0, g_MenuData.gunmemreleased);
		EXPECT_EQ(nullptr, M().revealtimers[2].item);
		// A danger root plays a second sound after the opening one.
		EXPECT_EQ(tc.type == MENUDIALOGTYPE_DANGER ? (std::vector<s32>{1468, 0x8040}) : std::vector<s32>{1468},
			g_MenuFakes.sounds);
	}

	// A HUD piece still pending and playing forwards is not reopened.
	menuFixtureReset();
	Chain c(1);
	g_MenuData.hudpiecepending = 1;
	menuPushRootDialog(&c.defs[0], MENUROOT_MAINMENU);
	EXPECT_FALSE(g_MenuData.hudpieceopening);
	// With reverseanim set, the same pending piece no longer counts as open and is opened again.
	g_MenuData.hudpiece.reverseanim = 1;
	menuPushRootDialog(&c.defs[1], MENUROOT_MAINMENU);
	EXPECT_TRUE(g_MenuData.hudpieceopening);

	// On the training stage the main menu is no solo mission menu.
	menuFixtureReset();
	g_Vars.stagenum = 0x26;
	menuPushRootDialog(&c.defs[0], MENUROOT_MAINMENU);
	EXPECT_EQ(0, g_MenuFakes.healthShown);
	EXPECT_EQ(0, menuIsSoloMissionOrMp());
}

TEST_F(MenuStack, TerminalRootPushPausesTheStage)
{
	Chain c(1);
	func0f0f85e0(&c.defs[0], MENUROOT_TRAINING);
	EXPECT_EQ(std::vector<s32>{1}, g_MenuFakes.paused);
	EXPECT_EQ(3, g_Vars.currentplayer->pausemode);
	EXPECT_EQ(0, g_MenuFakes.musicStarts);

	menuFixtureReset();
	func0f0f85e0(&g_CiMenuViaPcMenuDialog, MENUROOT_MAINMENU);
	EXPECT_EQ(1, g_MenuFakes.musicStarts);
}

TEST_F(MenuStack, Queries)
{
	Chain c(2);
	EXPECT_EQ(0, menuGetRoot());
	menuPushRootDialog(&c.defs[0], MENUROOT_MPPAUSE);
	EXPECT_EQ(MENUROOT_MPPAUSE, menuGetRoot());
	// The lookup by definition also finds a sibling that is open but not shown, whereas
	// menuDialogIsCurrent accepts just the shown one.
	EXPECT_EQ(M().layers[0].siblings[1], menuIsDialogOpen(&c.defs[1]));
	EXPECT_EQ(nullptr, menuIsDialogOpen(&c.defs[3]));
	EXPECT_EQ(1, menuDialogIsCurrent(M().layers[0].siblings[0]));
	EXPECT_EQ(0, menuDialogIsCurrent(M().layers[0].siblings[1]));
	EXPECT_EQ(1, currentPlayerIsMenuOpenInSoloOrMp());
	g_Vars.currentplayerstats->mpindex = 4; // statistics slots 4..7 map to menus 0..3
	EXPECT_EQ(1, currentPlayerIsMenuOpenInSoloOrMp());
	g_Vars.currentplayerstats->mpindex = 9;
	EXPECT_EQ(0, currentPlayerIsMenuOpenInSoloOrMp());
	EXPECT_EQ(1, func0f0f0c68());
	g_MenuData.nextbg = MENUBG_BLUR;
	// A pending blur background alone turns the answer to 0, with the menu still open.
	EXPECT_EQ(0, func0f0f0c68());
}

} // namespace

namespace {

/* Random pushes, pops, switches, root pushes, whole-menu closes and save
 * queue use over all eight players, with chains, vetoes and dialogs big
 * enough to fill the layout pools: after every step each stack keeps its
 * limits and invariants, and the pool holds only definitions that a stack
 * shows. Under the sanitizers this also shows that no step writes outside
 * the engine's arrays. */
TEST_F(MenuStack, RandomOperationsKeepEveryStackWithinItsLimits)
{
	constexpr s32 NUMDEFS = 16;
	// The largest dialogs have 20 + 18 = 38 items, so with the END item they fit in 40 entries.
	static menuitem items[NUMDEFS][40];
	static menudialogdef defs[NUMDEFS];
	// The seed is fixed, so each run takes the same walk and the step number in a failure can be
	// reached again.
	u32 seed = 12345;
	auto next = [&seed](u32 n) {
		seed = seed * 1103515245u + 12345u;
		// The low bits of this kind of generator repeat after short periods, so the upper 16 bits
		// are used. The result lies in 0 to n - 1, and n must not be 0.
		return (seed >> 16) % n;
	};
	for (s32 d = 0; d < NUMDEFS; d++) {
		// Mostly small dialogs; every fourth is big enough to press on the pools.
		s32 count = (s32)(d % 4 == 3 ? 20 + next(19) : next(8));
		for (s32 i = 0; i < count; i++) {
			static const u8 types[] = {MENUITEMTYPE_KEYBOARD, MENUITEMTYPE_SELECTABLE, MENUITEMTYPE_DROPDOWN,
				MENUITEMTYPE_LABEL, MENUITEMTYPE_SELECTABLE, MENUITEMTYPE_CHECKBOX};
			u32 flags = MENUITEMFLAG_LITERAL_TEXT | (next(6) == 0 ? MENUITEMFLAG_NEWCOLUMN : 0);
			items[d][i] = menuitem(types[next(6)], 0, flags, "Item", 0, menuFixtureItemHandler);
		}
		items[d][count] = menuitem(MENUITEMTYPE_END, 0, 0, 0, 0);
		u8 type = (u8)next(4);
		defs[d] = menudialogdef{type, "Title", items[d], menuFixtureDialogHandler, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	}
	for (s32 d = 0; d < NUMDEFS; d++) {
		// About two in three definitions get a link to a random one, which may be the definition
		// itself or close a loop, so the chain walk also meets cycles.
		if (next(3) != 0) {
			defs[d].nextsibling = &defs[next(NUMDEFS)];
		}
	}

	s32 deepest = 0;
	s32 fullest = 0;
	for (s32 step = 0; step < 4000; step++) {
		SCOPED_TRACE(step);
		// Five of the twelve outcomes push and one pops, so the stacks tend to fill up and the
		// limits come under pressure.
		switch (next(12)) {
		case 0: case 1: case 2: case 3: case 4:
			menuPushDialog(&defs[next(NUMDEFS)]);
			break;
		case 5:
			menuPopDialog();
			break;
		case 6:
			menuSwitchToDialog(&defs[next(NUMDEFS)]);
			break;
		case 7:
			menuPushRootDialog(&defs[next(NUMDEFS)], 1 + (s32)next(13));
			break;
		case 8:
			if (next(4) == 0) {
				func0f0f820c(nullptr, 3);
			} else {
				func0f0f8120();
			}
			break;
		case 9:
			func0f0fd548((s32)next(6));
			// The index runs from -1 to 6 while the queue has entries 0 to 4 at most, so indexes
			// on both sides of it are tried.
			func0f0f3220((s32)next(8) - 1);
			break;
		case 10:
			// Three times in four the player is 0 or 1, so that their stacks grow deep; otherwise
			// it is any of the menus.
			g_MpPlayerNum = (s32)(next(4) == 0 ? next(MAX_MENUS) : next(2));
			g_Menus[g_MpPlayerNum].playernum = (u8)next(4);
			break;
		default: {
			menudialogdef *def = &defs[next(NUMDEFS)];
			// Toggles the veto: erase returns 0 when the definition was not in the set, and then
			// it is inserted.
			if (!g_MenuFakes.vetoClose.erase(def)) {
				g_MenuFakes.vetoClose.insert(def);
			}
			menuPoolConsistencyCheck();
			break;
		}
		}

		std::set<menudialogdef *> shown;
		for (s32 p = 0; p < MAX_MENUS; p++) {
			const menu &m = g_Menus[p];
			ASSERT_GE(m.depth, 0);
			ASSERT_LE(m.depth, MENU_MAX_LAYERS);
			ASSERT_GE(m.numdialogs, 0);
			ASSERT_LE(m.numdialogs, MENU_MAX_DIALOGS);
			ASSERT_LE(m.colend, MENU_MAX_COLS);
			ASSERT_LE(m.rowend, MENU_MAX_ROWS);
			ASSERT_LE(m.blockend, MENU_MAX_BLOCKS);
			s32 total = 0;
			std::set<menudialogdef *> onstack;
			for (s32 l = 0; l < m.depth; l++) {
				const menulayer &layer = m.layers[l];
				ASSERT_GE(layer.numsiblings, 1);
				ASSERT_LE(layer.numsiblings, MENU_MAX_SIBLINGS);
				ASSERT_LT(layer.cursibling, layer.numsiblings);
				total += layer.numsiblings;
				for (s32 s = 0; s < layer.numsiblings; s++) {
					// insert reports false for a definition already in this stack. Two players may
					// show the same one, so the set is started afresh for each player.
					ASSERT_TRUE(onstack.insert(layer.siblings[s]->definition).second) << "a definition once per stack";
				}
			}
			ASSERT_EQ(total, m.numdialogs);
			deepest = std::max<s32>(deepest, m.depth);
			fullest = std::max<s32>(fullest, m.numdialogs);
			if (m.depth == 0) {
				ASSERT_EQ(nullptr, m.curdialog);
			} else {
				const menulayer &top = m.layers[m.depth - 1];
				ASSERT_EQ(top.siblings[top.cursibling], m.curdialog);
			}
			shown.insert(onstack.begin(), onstack.end());
		}
		// The check runs one way: each active slot must be shown by some stack.
		for (menudialogdef *def : g_MenuFakes.active) {
			ASSERT_TRUE(shown.count(def)) << "an active pool slot that no stack shows";
		}
		ASSERT_GE(g_MenuData.savequeuelen, 0);
		ASSERT_LE(g_MenuData.savequeuelen, MENU_SAVEQUEUE_LEN);
	}
	// Without these two checks a walk that stayed shallow would pass while proving little about
	// the limits.
	EXPECT_EQ(MENU_MAX_LAYERS, deepest) << "the walk reaches full stacks";
	EXPECT_GE(fullest, MENU_MAX_DIALOGS - 1);
}

} // namespace
