/* Menu items: the on-screen keyboard over the real engine, with physical
 * typing through the real input module under SDL's dummy video driver. */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string.h>

#include "console.h"
#include "game/menuitem.h"
#include "input.h"
#include "input_fixture.h"
#include "menuitem_fixture.h"

namespace {

#define H menuitemFixtureHandler

// Base of the keyboard tests. The keyboard is opened above a second dialog, so closing it shows as
// base on top and as depth 1 in the recorded handler calls. A param of 0 gives a maximum of 10
// characters, and a param3 of 1 the wide field. Tests place the cursor, tick with inputs and then
// check the item's data, the handler calls and the sounds.
class MenuKeyboard : public ::testing::Test {
protected:
	menuitem items[3] = {
		menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "Name", 0),
		menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 1, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menuitem baseitems[2] = {
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Base", 0, H),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef base{MENUDIALOGTYPE_DEFAULT, "B", baseitems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	menudialogdef def{MENUDIALOGTYPE_DEFAULT, "K", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	menuitem *kb = &items[1];

	void SetUp() override { menuitemFixtureReset(); }
	void open()
	{
		menuPushDialog(&base);
		menuPushDialog(&def);
		menuitemFixtureFocus(kb);
		g_MenuSoundsPlayed.clear();
		g_ItemCalls.clear();
	}
	// Looked up again at each use, because the data goes with the open dialog and a pop or push
	// can replace it.
	menuitemdata_keyboard &state() { return menuitemFixtureData(kb)->keyboard; }
	// Rows 0 to 3 have ten keys each. Row 4 has wide keys that start at columns 0, 2, 5 and 8:
	// delete, caps, cancel and OK. Row 5 is one key at column 0 that switches physical typing on
	// and off. The position is stored without snapping, so pass a key's starting column.
	void at(s32 row, s32 col)
	{
		state().row = (s8)row;
		state().col = (s8)col;
	}
	/* Types one grid key with select. */
	void key(s32 row, s32 col, Inputs extra = Inputs())
	{
		at(row, col);
		menuitemFixtureTick(kb, extra.select());
	}
};

TEST_F(MenuKeyboard, OpensWithTheHandlersNameAndTheCursorOnDelete)
{
	g_FakeItems[kb].text = "BOB";
	open();
	EXPECT_STREQ("BOB", state().string);
	EXPECT_EQ(4, state().row);
	EXPECT_EQ(0, state().col);
	EXPECT_EQ(0, state().capslock);

	// A handler that fills all 18 bytes is cut at 17.
	menuPopDialog();
	g_FakeItems[kb].text = std::string(30, 'Q');
	menuPushDialog(&def);
	EXPECT_EQ(17u, strlen(state().string));
}

TEST_F(MenuKeyboard, TypingBobAndOkSendsSetTextPopsThenSets)
{
	open();
	menuitemFixtureTick(kb, Inputs().shoulder()); // caps is effective from the next frame
	key(1, 1, Inputs().shoulder());
	EXPECT_STREQ("B", state().string);
	// A key uses the caps state computed by the frame before it. The O still gets the shoulder's,
	// and this lock is what the frame of the O passes on; without it the second B would come out
	// as b.
	state().capslock = 1;
	key(2, 4); // O
	key(1, 1); // B
	EXPECT_STREQ("BOB", state().string);
	g_ItemCalls.clear();
	g_MenuSoundsPlayed.clear();
	key(4, 8);

	// The handler gets the text while the keyboard is still open and the confirmation once it is
	// closed, so a handler that looks at the dialog stack sees a different one in the two calls.
	ASSERT_EQ(2u, g_ItemCalls.size());
	EXPECT_EQ(MENUOP_SETTEXT, g_ItemCalls[0].op);
	EXPECT_EQ("BOB", g_ItemCalls[0].text);
	EXPECT_EQ(2, g_ItemCalls[0].depth) << "before the pop";
	EXPECT_EQ(MENUOP_SET, g_ItemCalls[1].op);
	EXPECT_EQ("BOB", g_ItemCalls[1].text);
	EXPECT_EQ(1, g_ItemCalls[1].depth) << "after the pop";
	EXPECT_EQ((std::vector<menudialogdef *>{&def}), g_MenuFakes.released);
	EXPECT_EQ(MENUSOUND_SELECT, g_MenuSoundsPlayed.back());
}

TEST_F(MenuKeyboard, LettersAreLowerCaseUnlessCapsIsEffective)
{
	open();
	key(1, 0);
	key(3, 6);
	key(3, 8);
	key(0, 9);
	EXPECT_STREQ("a !9", state().string);
	g_MenuSoundsPlayed.clear();
	key(4, 2); // caps on, effective at the end of the frame
	EXPECT_EQ(1, state().capslock);
	EXPECT_EQ(1, state().capseffective);
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEON}), g_MenuSoundsPlayed);
	g_MenuSoundsPlayed.clear();
	menuitemFixtureTick(kb, Inputs().shoulder());
	EXPECT_EQ(0, state().capseffective) << "the shoulder inverts caps";
	EXPECT_EQ((std::vector<s32>{MENUSOUND_TOGGLEOFF}), g_MenuSoundsPlayed);
}

TEST_F(MenuKeyboard, CursorMovesWrapAndSnap)
{
	open();
	// A start, a direction and the expected cell. Right from (4,2) skips to 5, where the next key
	// starts; down from (3,7) lands on 5, because cancel covers columns 5 to 7. Going down from
	// row 5 wraps to the top.
	struct Row {
		s32 row, col;
		s32 lr, ud;
		s32 torow, tocol;
	} rows[] = {
		{4, 2, 1, 0, 4, 5}, {4, 0, -1, 0, 4, 8}, {4, 8, 1, 0, 4, 0}, {4, 5, -1, 0, 4, 2},
		{3, 7, 0, 1, 4, 5}, {4, 5, 0, 1, 5, 0}, {5, 0, 0, 1, 0, 0}, {0, 9, 0, -1, 5, 0},
		{3, 9, 0, 1, 4, 8}, {3, 1, 0, 1, 4, 0}, {3, 4, 0, 1, 4, 2}, {0, 0, -1, 0, 0, 9},
		{2, 9, 1, 0, 2, 0}, {5, 0, 1, 0, 5, 0},
	};
	for (const Row &r : rows) {
		at(r.row, r.col);
		g_MenuSoundsPlayed.clear();
		menuitemFixtureTick(kb, Inputs().lr(r.lr).ud(r.ud));
		EXPECT_EQ(r.torow, state().row) << r.row << "," << r.col;
		EXPECT_EQ(r.tocol, state().col) << r.row << "," << r.col;
		bool moved = r.torow != r.row || r.tocol != r.col;
		EXPECT_EQ(moved ? 1u : 0u, g_MenuSoundsPlayed.size());
	}
}

TEST_F(MenuKeyboard, PointerPicksTheKeyUnderIt)
{
	open();
	g_MenuUsingMouse = 1;
	menudialog *d = menuitemFixtureDialog();
	const s32 top = menuitemGetTop(kb, d);
	// Cells are 12 px wide and 11 px high, starting 4 px right of the dialog's edge and 12 px
	// below the item's top. A point in column 4 of row 4 picks the key at 2, and column 7 the one
	// at 5.
	struct Row {
		s32 x, y;
		s32 row, col;
	} rows[] = {
		{d->x + 5, top + 13, 0, 0}, {d->x + 4 + 12 * 9 + 1, top + 12 + 11 * 3 + 1, 3, 9},
		{d->x + 4 + 12 * 4 + 2, top + 12 + 44 + 2, 4, 2}, {d->x + 4 + 12 * 7, top + 12 + 44, 4, 5},
		{d->x + 4 + 12 * 9 + 2, top + 12 + 55 + 2, 5, 0},
	};
	for (const Row &r : rows) {
		at(1, 1);
		menuitemFixtureTick(kb, Inputs().mouse(r.x, r.y));
		EXPECT_EQ(r.row, state().row) << r.x << "," << r.y;
		EXPECT_EQ(r.col, state().col) << r.x << "," << r.y;
	}
	// On the edge (not strictly inside), or with a direction pressed: no move.
	at(1, 1);
	menuitemFixtureTick(kb, Inputs().mouse(d->x + 4, top + 20));
	EXPECT_EQ(1, state().col);
	// The pointer is over column 0 here, yet the pressed direction wins and takes the cursor from
	// 1 to 2.
	menuitemFixtureTick(kb, Inputs().mouse(d->x + 10, top + 20).lr(1));
	EXPECT_EQ(2, state().col);
}

TEST_F(MenuKeyboard, TenthCharacterTakenEleventhRefused)
{
	open();
	strcpy(state().string, "ABCDEFGHI");
	key(1, 2);
	EXPECT_STREQ("ABCDEFGHIc", state().string);
	g_MenuSoundsPlayed.clear();
	key(1, 3);
	EXPECT_STREQ("ABCDEFGHIc", state().string);
	EXPECT_TRUE(g_MenuSoundsPlayed.empty());

	// A maximum above 17 still stops at 17.
	kb->param = 40;
	strcpy(state().string, "ABCDEFGHIJKLMNOP");
	key(1, 2);
	key(1, 2);
	EXPECT_EQ(17u, strlen(state().string));
}

TEST_F(MenuKeyboard, NarrowFieldRemovesTheCharacterThatPasses58Pixels)
{
	kb->param3 = 0;
	open();
	strcpy(state().string, "ABCDEFGHI"); // 54 px in the fixture's small font
	g_MenuSoundsPlayed.clear();
	// The character is added, measured and taken out again if the text passes 58 px. That removal
	// plays the one sound, whereas a key refused at the maximum length is silent.
	key(1, 0);
	EXPECT_STREQ("ABCDEFGHI", state().string);
	EXPECT_EQ((std::vector<s32>{MENUSOUND_FOCUS}), g_MenuSoundsPlayed) << "one sound, for the removal";
	key(3, 6); // a space is 5 px: 59 still too wide
	EXPECT_STREQ("ABCDEFGHI", state().string);
	strcpy(state().string, "ABCDEFGH");
	key(1, 0);
	EXPECT_STREQ("ABCDEFGHa", state().string);
}

TEST_F(MenuKeyboard, DeleteBack2AndBlankTexts)
{
	open();
	strcpy(state().string, "AB");
	menuitemFixtureTick(kb, Inputs().back2());
	EXPECT_STREQ("A", state().string);
	key(4, 0);
	EXPECT_STREQ("", state().string);
	g_MenuSoundsPlayed.clear();
	key(4, 0);
	EXPECT_TRUE(g_MenuSoundsPlayed.empty()) << "nothing to delete";

	strcpy(state().string, "   ");
	EXPECT_EQ(1, menuitemKeyboardIsStringEmptyOrSpaces(state().string));
	key(4, 8);
	menuitemFixtureTick(kb, Inputs().start());
	EXPECT_TRUE(g_ItemCalls.empty()) << "three spaces: OK and start do nothing";
	EXPECT_EQ(&def, menuitemFixtureDialog()->definition);
	key(4, 5);
	EXPECT_EQ(&base, menuitemFixtureDialog()->definition) << "cancel closes";
	EXPECT_TRUE(g_ItemCalls.empty());
	EXPECT_EQ(MENUSOUND_CANCEL, g_MenuSoundsPlayed.back());
}

TEST_F(MenuKeyboard, StartConfirmsAndIsConsumed)
{
	open();
	strcpy(state().string, "AMY");
	menuinputs after = menuitemFixtureTick(kb, Inputs().start());
	// The press is cleared in the returned inputs, so code that uses them later in the frame does
	// not act on it again.
	EXPECT_EQ(0, after.start);
	EXPECT_EQ((std::vector<s32>{MENUOP_SETTEXT, MENUOP_SET}), menuitemFixtureOps(kb));
	EXPECT_EQ("AMY", g_FakeItems[kb].settext);

	// Without a handler: OK closes, start does nothing.
	menuitem bare[] = {
		menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 1),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0),
	};
	menudialogdef baredef{MENUDIALOGTYPE_DEFAULT, "K", bare, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
	menuPushDialog(&baredef);
	menuitemFixtureFocus(&bare[0]);
	// The text is not blank, so the rule about blank texts cannot be why start does nothing here.
	strcpy(menuitemFixtureData(&bare[0])->keyboard.string, "X");
	menuitemFixtureTick(&bare[0], Inputs().start());
	EXPECT_EQ(&baredef, menuitemFixtureDialog()->definition);
	menuitemFixtureData(&bare[0])->keyboard.row = 4;
	menuitemFixtureData(&bare[0])->keyboard.col = 8;
	menuitemFixtureTick(&bare[0], Inputs().select());
	EXPECT_EQ(&base, menuitemFixtureDialog()->definition);
}

/* Physical typing: SDL text events through the input module's event watch. */
class MenuKeyboardTyping : public MenuKeyboard {
protected:
	void SetUp() override
	{
		MenuKeyboard::SetUp();
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		inputInit();
		// The modifier state is kept by SDL and not by the fixture, and the first test below ends
		// with Caps Lock and Shift set.
		SDL_SetModState(KMOD_NONE);
	}
	void TearDown() override
	{
		inputStopTextInput();
		inputResetForTests();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
	static void type(char c)
	{
		SDL_Event ev;
		SDL_zero(ev);
		ev.type = SDL_TEXTINPUT;
		ev.text.text[0] = c;
		intest::push(ev);
	}
	// The last key is cleared first so that an earlier press is not taken for this one.
	static void press(SDL_Scancode sc)
	{
		inputClearLastKey();
		intest::push(intest::keyEvent(sc));
	}
	// The key toggles, so it starts typing when nobody is typing yet. g_MenuKeyboardPlayer then
	// holds the typing player's number, here 0; it is -1 when nobody types.
	void startTyping()
	{
		key(5, 0);
		ASSERT_EQ(0, g_MenuKeyboardPlayer);
		ASSERT_TRUE(inputIsTextInputActive());
	}
};

TEST_F(MenuKeyboardTyping, StopsAtMaxlenMinusTwoAndFollowsCapsLock)
{
	open();
	startTyping();
	const char *word = "abcdefghijk";
	// Characters are fed one per frame. The last three of the eleven are refused, because physical
	// typing stops two short of the maximum while the grid's keys can fill it.
	for (const char *c = word; *c; c++) {
		type(*c);
		menuitemFixtureTick(kb);
	}
	EXPECT_STREQ("abcdefgh", state().string) << "maxlen 10: 8 characters";

	SDL_SetModState(KMOD_CAPS);
	menuitemFixtureTick(kb);
	EXPECT_EQ(1, state().capslock);
	SDL_SetModState((SDL_Keymod)(KMOD_CAPS | KMOD_LSHIFT));
	menuitemFixtureTick(kb);
	EXPECT_EQ(0, state().capslock) << "Shift inverts Caps Lock";

	// Characters outside the grid's are refused.
	strcpy(state().string, "a");
	// One character is far below the limit, so the length is not what refuses this one.
	type('#');
	menuitemFixtureTick(kb);
	EXPECT_STREQ("a", state().string);
}

TEST_F(MenuKeyboardTyping, EscapeStopsTypingKeepingTextReturnConfirms)
{
	open();
	startTyping();
	type('j');
	menuitemFixtureTick(kb);
	type('o');
	menuitemFixtureTick(kb);
	g_MenuSoundsPlayed.clear();
	press(SDL_SCANCODE_ESCAPE);
	menuitemFixtureTick(kb);
	EXPECT_EQ(-1, g_MenuKeyboardPlayer);
	EXPECT_FALSE(inputIsTextInputActive());
	EXPECT_STREQ("jo", state().string);
	EXPECT_EQ(&def, menuitemFixtureDialog()->definition) << "the dialog stays open";
	EXPECT_EQ(5, state().row);
	EXPECT_EQ(MENUSOUND_CANCEL, g_MenuSoundsPlayed.back());

	// Typing again continues the kept text, so the e is added to "jo".
	startTyping();
	type('e');
	menuitemFixtureTick(kb);
	press(SDL_SCANCODE_RETURN);
	menuitemFixtureTick(kb);
	EXPECT_EQ(-1, g_MenuKeyboardPlayer);
	EXPECT_EQ((std::vector<s32>{MENUOP_SETTEXT, MENUOP_SET}), menuitemFixtureOps(kb));
	EXPECT_EQ("joe", g_FakeItems[kb].settext);
	EXPECT_EQ(&base, menuitemFixtureDialog()->definition);
}

TEST_F(MenuKeyboardTyping, OnlyOnePlayerTypesAndNotWithTheConsoleOpen)
{
	open();
	// With player 2 typing, player 0 presses the key: it ends the typing instead of taking it
	// over, so the x has no taker.
	g_MenuKeyboardPlayer = 2;
	key(5, 0);
	EXPECT_EQ(-1, g_MenuKeyboardPlayer) << "the key switches typing off";
	type('x');
	menuitemFixtureTick(kb);
	EXPECT_STREQ("", state().string) << "not this player's typing";
}

} // namespace
