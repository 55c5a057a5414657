// The setup menus' presets and saved setups over a real "mpsetups.bin":
// each handler is called with the operations the menu engine sends, the
// dialogs they open and close are recorded (the push and pop wraps of
// mpsetups_menu_test.cpp), and python (tests/fixtures/mprecord_golden.py)
// reads the file back: a new setup through the name keyboard, overwrite and
// copy, the full store's refusal, the load list with and without presets,
// the marquee's refusals and the dialogs closed for a new setup.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mpsetupmenu.h"
#include "mpsetups.h"
#include "src/game/mplayer/mprecord_fixture.h"

std::vector<std::string> &mpsetupsMenuTestStack(void);

namespace {
s32 s_AltPressed;
}

extern "C" s32 __wrap_menuAltAnyPressed(s32 playernum)
{
	(void)playernum;
	return s_AltPressed;
}

namespace {

struct MpSetupMenuSaved : mprecord::Fresh {
	void SetUp() override
	{
		mprecord::Fresh::SetUp();
		memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
		g_MpCurrentSetup = -1;
		g_MpPlayerNum = 0;
		memset(g_Menus, 0, sizeof(g_Menus));
		stack().clear();
		s_AltPressed = 0;
	}
	static std::vector<std::string> &stack() { return mpsetupsMenuTestStack(); }
	std::string list() const { return mprecord::tool("list '" + dir + "/mpsetups.bin'"); }
	std::string bytes() const
	{
		std::ifstream f(dir + "/mpsetups.bin", std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(f), {});
	}
	static uintptr_t call(MenuItemHandler h, s32 op, uintptr_t value = 0, s32 param = 0)
	{
		menuitem item(MENUITEMTYPE_LIST, (u8)param, 0, menuref(), menuref(), h);
		handlerdata d = {};
		d.list.value = value;
		const uintptr_t r = h(op, &item, &d);
		return op == MENUOP_GETOPTIONCOUNT || op == MENUOP_GETOPTGROUPCOUNT ? d.list.value
			: op == MENUOP_GETGROUPSTARTINDEX                               ? (uintptr_t)d.list.groupstartindex
																			: r;
	}
	static std::string keyboard(s32 op, const char *text)
	{
		char buf[MENUKEYBOARD_LEN] = {};
		snprintf(buf, sizeof(buf), "%s", text);
		handlerdata d = {};
		d.keyboard.string = buf;
		menuhandlerMpSetupName(op, nullptr, &d);
		return buf;
	}
	static void save(const char *name)
	{
		menuhandlerMpSaveSettings(MENUOP_SET, nullptr, nullptr);
		keyboard(MENUOP_SETTEXT, name);
		keyboard(MENUOP_SET, name);
	}
};

} // namespace

TEST_F(MpSetupMenuSaved, ANewSetupIsNamedSavedOverwrittenAndCopiedInTheFile)
{
	g_MpSetup.timelimit = 9;
	// Twenty characters typed: the name keeps 17 and its 18th byte ends it.
	save("ABCDEFGHIJKLMNOPQRST");
	EXPECT_EQ((std::vector<std::string>{"+#20668", "+#22361"}), stack());
	EXPECT_EQ(std::string("ABCDEFGHIJKLMNOPQ"), g_MpSetup.name);
	EXPECT_EQ(0, g_MpCurrentSetup);
	EXPECT_NE(std::string::npos, list().find("block=0 name=ABCDEFGHIJKLMNOPQ ")) << list();
	EXPECT_NE(std::string::npos, list().find("count=1 ")) << list();

	// Saved once: the save asks whether to overwrite; overwriting rewrites block 0 only.
	stack().clear();
	g_MpSetup.timelimit = 30;
	menuhandlerMpSaveSettings(MENUOP_SET, nullptr, nullptr);
	menuhandlerMpSaveSetupOverwrite(MENUOP_SET, nullptr, nullptr);
	EXPECT_EQ((std::vector<std::string>{"+#20663", "-", "+#22361"}), stack());
	EXPECT_NE(std::string::npos, list().find("count=1 ")) << list();
	EXPECT_NE(std::string::npos, list().find("time=30 ")) << list();

	// A copy asks for a name and appends, becoming the current setup.
	stack().clear();
	menuhandlerMpSaveSettings(MENUOP_SET, nullptr, nullptr);
	menuhandlerMpSaveSetupCopy(MENUOP_SET, nullptr, nullptr);
	keyboard(MENUOP_SETTEXT, "Copy");
	keyboard(MENUOP_SET, "Copy");
	EXPECT_EQ((std::vector<std::string>{"+#20663", "-", "+#20668", "+#22361"}), stack());
	EXPECT_EQ(1, g_MpCurrentSetup);
	EXPECT_NE(std::string::npos, list().find("block=1 name=Copy ")) << list();
	EXPECT_EQ("Copy", std::string(mpMenuTextSetupName(nullptr)));
}

TEST_F(MpSetupMenuSaved, TheNameKeyboardShowsAtMostSeventeenCharactersOfAFullField)
{
	memset(g_MpSetup.name, 'Z', sizeof(g_MpSetup.name)); // no terminator at all
	EXPECT_EQ(std::string(17, 'Z'), keyboard(MENUOP_GETTEXT, ""));
	EXPECT_EQ(std::string(17, 'Z'), keyboard(MENUOP_SETTEXT, std::string(40, 'Z').c_str()).substr(0, 17));
	EXPECT_EQ('\0', g_MpSetup.name[17]);
}

TEST_F(MpSetupMenuSaved, AFullStoreRefusesANewSetupLeavingMemoryAndFileUnchanged)
{
	for (s32 i = 0; i < MPSETUPFILE_MAX_SETUPS; i++) {
		snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "Set %d", i);
		ASSERT_EQ(0, mpsetupSaveSetup(g_MpSetupFile.numsetups, 1));
	}
	g_MpCurrentSetup = -1;
	const std::string before = bytes();
	static mpsetupfile copy;
	copy = g_MpSetupFile;
	stack().clear();
	save("One too many");
	EXPECT_EQ((std::vector<std::string>{"+#20668", "+StatusError"}), stack());
	EXPECT_EQ(-1, g_MpCurrentSetup);
	EXPECT_EQ(MPSETUPFILE_MAX_SETUPS, g_MpSetupFile.numsetups);
	EXPECT_EQ(0, memcmp(&copy, &g_MpSetupFile, sizeof(copy)));
	EXPECT_EQ(before, bytes());
	EXPECT_NE(std::string::npos, std::string(g_StatusText).find("128")) << g_StatusText;
}

TEST_F(MpSetupMenuSaved, TheLoadListGroupsPresetsAndSavedSetupsAndLoadsTheChosenOne)
{
	g_MpSetup.timelimit = 5;
	save("First");
	g_MpSetup.timelimit = 25;
	save("Second");
	g_MpSetup.timelimit = 0;
	const s32 p = mpGetNumUnlockedPresets();

	struct Case {
		bool presets;
		s32 groups;
		s32 customstart;
	} cases[] = {{true, 2, p}, {false, 1, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.presets);
		// The menu alternative button toggles the presets while the list is open.
		const bool shown = call(mpLoadSettingsMenuHandler, MENUOP_GETOPTGROUPCOUNT) == 2;
		if (shown != c.presets) {
			s_AltPressed = 1;
			mpLoadSettingsDialogHandler(MENUOP_DIALOGTICK, &g_MpLoadSettingsMenuDialog, nullptr);
			s_AltPressed = 0;
		}
		const s32 presets = c.presets ? p : 0;
		EXPECT_EQ((uintptr_t)(presets + 2), call(mpLoadSettingsMenuHandler, MENUOP_GETOPTIONCOUNT));
		EXPECT_EQ((uintptr_t)c.groups, call(mpLoadSettingsMenuHandler, MENUOP_GETOPTGROUPCOUNT));
		EXPECT_EQ((uintptr_t)c.customstart,
			call(mpLoadSettingsMenuHandler, MENUOP_GETGROUPSTARTINDEX, (uintptr_t)(c.groups - 1)));
		EXPECT_EQ("Custom\n",
			std::string((const char *)call(mpLoadSettingsMenuHandler, MENUOP_GETOPTGROUPTEXT,
				(uintptr_t)(c.groups - 1))));
		EXPECT_EQ("Second", std::string((const char *)call(mpLoadSettingsMenuHandler, MENUOP_GETOPTIONTEXT,
								(uintptr_t)(presets + 1))));
		// Focus on a saved row names it for the marquee.
		call(mpLoadSettingsMenuHandler, MENUOP_LISTITEMFOCUS, (uintptr_t)(presets + 1));
		EXPECT_EQ(1, g_Menus[0].scratch.mpsetup.slotindex);
	}
	// Loading the first saved setup (presets hidden) makes it the match setup and the current one.
	call(mpLoadSettingsMenuHandler, MENUOP_SET, 0);
	EXPECT_EQ(5, g_MpSetup.timelimit);
	EXPECT_EQ(0, g_MpCurrentSetup);
	// Rows past the list do nothing.
	call(mpLoadSettingsMenuHandler, MENUOP_SET, 7);
	EXPECT_EQ(0, g_MpCurrentSetup);
}

TEST_F(MpSetupMenuSaved, TheMarqueeIsEmptyForPresetsMissingSetupsAndUnknownArenas)
{
	save("Alpha");
	struct Case {
		s32 slot;
		const char *why;
	} cases[] = {{0xffff, "a preset"}, {-1, "nothing focused"}, {5, "past the store"},
		{0, "no usable arena with the setup's stage"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.why);
		g_Menus[0].scratch.mpsetup.slotindex = c.slot;
		EXPECT_EQ("", std::string(mpMenuTextMpconfigMarquee(nullptr)));
	}
}

TEST_F(MpSetupMenuSaved, ANewSetupClosesOnlyMenusShowingAnEditorOrSaveDialog)
{
	static menudialog save = {}, other = {};
	save.definition = &g_MpSaveSetupNameMenuDialog;
	other.definition = &g_MpLoadSettingsMenuDialog;
	// Player 0 shows the save dialog, player 1 only the list; player 2 has no menu.
	g_Menus[0].curdialog = &save;
	g_Menus[0].depth = 1;
	g_Menus[0].layers[0].siblings[0] = &save;
	g_Menus[0].layers[0].numsiblings = 1;
	g_Menus[1].curdialog = &other;
	g_Menus[1].depth = 1;
	g_Menus[1].layers[0].siblings[0] = &other;
	g_Menus[1].layers[0].numsiblings = 1;
	mpCloseDialogsForNewSetup();
	// One pop for player 0's one layer (the recorded pop removes nothing, so the depth bounds it).
	EXPECT_EQ((std::vector<std::string>{"-"}), stack());
	EXPECT_EQ(0, g_MpPlayerNum);
}
