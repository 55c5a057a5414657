// The saved-setups dialogs over real files: each item's handler is called
// with the operations the menu engine sends, the dialogs they open and close
// are recorded (the engine's push and pop are wrapped, -Wl,--wrap), and python
// (tests/fixtures/mprecord_golden.py) reads "mpsetups.bin" back: choose and
// rename, delete with the default's shift, the default toggle, a missing
// import file, the name conflict's Add and Overwrite, and an export of a
// selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menu.h"
#include "game/menuitem.h"
#include "mpsetups.h"
#include "src/game/mplayer/mprecord_fixture.h"

namespace {

/* What the handlers asked of the engine: "+Title" a push, "-" a pop. */
std::vector<std::string> s_Stack;

std::string s_title(const menudialogdef *def)
{
	if (def->flags & MENUDIALOGFLAG_LITERALTITLE) {
		std::string t = def->title.text ? def->title.text : "";
		return t.substr(0, t.find('\n'));
	}
	if (def == &g_StatusErrorDialog || def == &g_StatusDialog) {
		return def == &g_StatusErrorDialog ? "StatusError" : "Status";
	}
	// A dialog titled by a text id (the setup menus' save dialogs): its id.
	return def->title.kind == MENUREF_NUMBER ? "#" + std::to_string(def->title.value) : "?";
}

} // namespace

/* The recorded pushes and pops, for the setup menus' saving tests (mpsetupmenu_saved_test.cpp). */
std::vector<std::string> &mpsetupsMenuTestStack(void)
{
	return s_Stack;
}

extern "C" {
void __wrap_menuPushDialog(menudialogdef *def)
{
	s_Stack.push_back("+" + s_title(def));
}
void __wrap_menuPopDialog(void)
{
	s_Stack.push_back("-");
}
}

namespace {

struct MpSetupsMenu : mprecord::Fresh {
	void SetUp() override
	{
		mprecord::Fresh::SetUp();
		memset(&g_MpSetupFile, 0, sizeof(g_MpSetupFile));
		memset(&g_ImportMpSetupFile, 0, sizeof(g_ImportMpSetupFile));
		g_MpCurrentSetup = -1;
		g_MpPlayerNum = 0;
		s_Stack.clear();
	}
	std::string path(const char *rel) const { return dir + "/" + rel; }
	std::string list(const char *rel) const { return mprecord::tool("list '" + path(rel) + "'"); }
	/* Saved setups named by names, as the save menus leave them. */
	void saveSetups(std::initializer_list<const char *> names)
	{
		for (const char *n : names) {
			snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "%s", n);
			ASSERT_EQ(0, mpsetupSaveSetup(g_MpSetupFile.numsetups, 1));
		}
	}
	/* The first item of dialog def with that handler. */
	static menuitem *itemOf(menudialogdef &def, MenuItemHandler handler, s32 param = -1)
	{
		for (menuitem *it = def.items; it->type != MENUITEMTYPE_END; it++) {
			if (it->handler == handler && (param < 0 || it->param == param)) {
				return it;
			}
		}
		ADD_FAILURE() << "no such item";
		return def.items;
	}
	static uintptr_t call(menuitem *item, s32 op, uintptr_t value = 0)
	{
		handlerdata d = {};
		d.list.value = value;
		return item->handler(op, item, &d);
	}
	static std::string text(menuitem *item, s32 index)
	{
		handlerdata d = {};
		d.list.value = (uintptr_t)index;
		return (const char *)item->handler(MENUOP_GETOPTIONTEXT, item, &d);
	}
	static s32 count(menuitem *item)
	{
		handlerdata d = {};
		item->handler(MENUOP_GETOPTIONCOUNT, item, &d);
		return (s32)d.list.value;
	}
	menuitem *setupList() { return itemOf(g_ManageSettingsDialog, g_ManageSettingsDialog.items[0].handler); }
	/* Choose row i of the saved setups: the setup's dialog opens. */
	void choose(s32 i) { call(setupList(), MENUOP_SET, (uintptr_t)i); }
	menuitem *manageItem(s32 row) { return &g_ManageSetupDialog.items[row]; } /* 0 rename, 1 delete, 2 default */
};

} // namespace

TEST_F(MpSetupsMenu, TheListShowsTheSavedSetupsAndARenameRewritesOnlyTheChosenName)
{
	saveSetups({"Alpha", "Beta", "Gamma"});
	menuitem *rows = setupList();
	ASSERT_EQ(3, count(rows));
	EXPECT_EQ("Beta\n", text(rows, 1));
	choose(1);
	EXPECT_EQ(std::vector<std::string>{"+Manage Setup"}, s_Stack);
	EXPECT_STREQ("Set Default\n", g_LabelSetDefault);
	EXPECT_STREQ("Set Default\n", manageItem(2)->param2.text) << "the item shows the label";

	// Rename: the field starts with the block's name; the edit leaves the match setup's name alone.
	snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "Current");
	call(manageItem(0), MENUOP_SET);
	EXPECT_EQ("+Setup Name:", s_Stack.back());
	menuitem *field = &g_RenameSetupDialog.items[1];
	char buf[MENUKEYBOARD_LEN] = {};
	handlerdata d = {};
	d.keyboard.string = buf;
	field->handler(MENUOP_GETTEXT, field, &d);
	EXPECT_STREQ("Beta", buf);
	snprintf(buf, sizeof(buf), "Delta");
	field->handler(MENUOP_SETTEXT, field, &d);
	field->handler(MENUOP_SET, field, &d);
	EXPECT_STREQ("Current", g_MpSetup.name);
	const std::string l = list("mpsetups.bin");
	EXPECT_NE(std::string::npos, l.find("block=0 name=Alpha ")) << l;
	EXPECT_NE(std::string::npos, l.find("block=1 name=Delta ")) << l;
	EXPECT_NE(std::string::npos, l.find("block=2 name=Gamma ")) << l;
}

TEST_F(MpSetupsMenu, DefaultToggleAndDeleteShiftTheDefaultAndCloseBothDialogs)
{
	saveSetups({"Alpha", "Beta", "Gamma"});
	choose(2);
	call(manageItem(2), MENUOP_SET);
	EXPECT_STREQ("Clear Default\n", g_LabelSetDefault);
	EXPECT_NE(std::string::npos, list("mpsetups.bin").find("default=3"));
	// Deleting a setup before the default moves it down.
	choose(0);
	EXPECT_STREQ("Set Default\n", g_LabelSetDefault);
	s_Stack.clear();
	call(manageItem(1), MENUOP_SET);
	EXPECT_EQ(std::vector<std::string>{"+Delete Setup"}, s_Stack);
	menuitem *confirm = &g_DeleteSetupDialog.items[3];
	call(confirm, MENUOP_SET);
	EXPECT_EQ((std::vector<std::string>{"+Delete Setup", "-", "-"}), s_Stack);
	std::string l = list("mpsetups.bin");
	EXPECT_NE(std::string::npos, l.find("default=2 count=2")) << l;
	EXPECT_NE(std::string::npos, l.find("block=0 name=Beta ")) << l;
	// The default itself, toggled off: none.
	choose(1);
	EXPECT_STREQ("Clear Default\n", g_LabelSetDefault);
	call(manageItem(2), MENUOP_SET);
	EXPECT_STREQ("Set Default\n", g_LabelSetDefault);
	EXPECT_NE(std::string::npos, list("mpsetups.bin").find("default=0")) << list("mpsetups.bin");
}

TEST_F(MpSetupsMenu, ImportWithoutAFileSaysWhereToPutIt)
{
	saveSetups({"Alpha"});
	call(itemOf(g_ManageSettingsDialog, g_ManageSettingsDialog.items[2].handler, 1), MENUOP_SET);
	EXPECT_EQ(std::vector<std::string>{"+StatusError"}, s_Stack);
	EXPECT_STREQ("No import file found.\nPlace the file mpsetups-ext.bin\nNext to your mpsetups.bin file\n",
		g_StatusText);
}

TEST_F(MpSetupsMenu, ImportConflictOffersAddAndOverwrite)
{
	struct Case {
		s32 param; /* 1 Add, 0 Overwrite */
		const char *count;
	};
	for (const Case c : {Case{1, "count=4"}, Case{0, "count=3"}}) {
		SCOPED_TRACE(c.param);
		SetUp();
		saveSetups({"Alpha", "Beta"});
		mprecord::tool("file '" + path("mpsetups-ext.bin") +
			"' '{\"version\":2,\"blocks\":[{\"name\":\"Beta\",\"stagenum\":31,\"time\":20},"
			"{\"name\":\"Omega\",\"stagenum\":31,\"time\":20}]}'");
		call(&g_ManageSettingsDialog.items[2], MENUOP_SET);
		EXPECT_STREQ("Import Settings\n", g_TitleImportExportDialog);
		menuitem *rows = &g_ImportExportDialog.items[0];
		ASSERT_EQ(5, count(rows)) << "two blocks, then select all, select none and the action";
		EXPECT_EQ("Omega\n", text(rows, 1));
		EXPECT_EQ("Import\n", text(rows, 4));
		// Nothing selected: the action does nothing.
		call(rows, MENUOP_SET, 3);
		s_Stack.clear();
		call(rows, MENUOP_SET, 4);
		EXPECT_TRUE(s_Stack.empty());
		call(rows, MENUOP_SET, 2);
		call(rows, MENUOP_SET, 4);
		EXPECT_EQ((std::vector<std::string>{"-", "+Name Conflicts"}), s_Stack);
		EXPECT_NE(std::string::npos, list("mpsetups.bin").find("count=2")) << "nothing imported before the choice";
		s_Stack.clear();
		call(&g_NameConflictsDialog.items[c.param ? 2 : 3], MENUOP_SET);
		EXPECT_EQ((std::vector<std::string>{"-", "+Manage Settings"}), s_Stack);
		const std::string l = list("mpsetups.bin");
		EXPECT_NE(std::string::npos, l.find(c.count)) << l;
		EXPECT_NE(std::string::npos, l.find("name=Omega")) << l;
	}
}

TEST_F(MpSetupsMenu, ExportWritesTheSelectedSetupsInTheirOrder)
{
	saveSetups({"S0", "S1", "S2", "S3", "S4"});
	call(&g_ManageSettingsDialog.items[3], MENUOP_SET);
	EXPECT_STREQ("Export Settings\n", g_TitleImportExportDialog);
	menuitem *rows = &g_ImportExportDialog.items[0];
	EXPECT_EQ("Export\n", text(rows, 7));
	// Everything starts selected: leave S1, S3 and S4.
	for (s32 i : {0, 2}) {
		call(rows, MENUOP_SET, (uintptr_t)i);
	}
	s_Stack.clear();
	call(rows, MENUOP_SET, 7);
	EXPECT_EQ((std::vector<std::string>{"-", "+Status"}), s_Stack);
	EXPECT_STREQ("File mpsetups-ext.bin\nwritten to the folder 'exported'\n", g_StatusText);
	const std::string l = list("exported/mpsetups-ext.bin");
	EXPECT_NE(std::string::npos, l.find("count=3")) << l;
	EXPECT_NE(std::string::npos, l.find("block=0 name=S1 ")) << l;
	EXPECT_NE(std::string::npos, l.find("block=1 name=S3 ")) << l;
	EXPECT_NE(std::string::npos, l.find("block=2 name=S4 ")) << l;
}
