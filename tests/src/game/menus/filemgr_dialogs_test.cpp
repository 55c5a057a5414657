/*
 * The file manager's console dialogs over a real EEPROM image: copy and
 * delete from the operations menu, the duplicate-name and rename path of
 * the save-location choice, the pak chooser's recheck queue and poll
 * interval, and the notes editor. Items are selected through the menu
 * engine's item ticks.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filemgr_fixture.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "menu_fixture.h"
#include "oscalls.h"

namespace {

class FilemgrDialogs : public fmfix::FilemgrTest {
protected:
	void SetUp() override
	{
		fmfix::FilemgrTest::SetUp();
		// The notes test points this at a pakdata on its own stack. It is cleared before each test
		// and again ahead of the base teardown, so nothing later follows a pointer into a frame
		// that has ended.
		g_EditingPak = nullptr;
	}
	void TearDown() override
	{
		g_EditingPak = nullptr;
		fmfix::FilemgrTest::TearDown();
	}
	/* A selectable chosen on the console: the engine's selectable tick with select pressed. */
	static void select(menuitem *item)
	{
		// Going through the engine's tick, with the item focused, runs the same path as a button
		// press, including the opening of the dialog the item leads to. Calling the item's handler
		// directly would leave that out.
		menuinputs in = {};
		in.select = 1;
		menuitemSelectableTick(item, &in, MENUTICKFLAG_ITEMISFOCUSED);
	}
	/* A list option chosen on the console: the engine's list tick at that index. */
	static void choose(menuitem *list, s32 index)
	{
		menuitemdata d;
		memset(&d, 0, sizeof(d));
		d.list.index = (s16)index;
		menuinputs in = {};
		in.select = 1;
		menuitemListTick(list, &in, MENUTICKFLAG_ITEMISFOCUSED, &d);
	}
	/* The list index of the stored file with that name, -1 when absent. */
	static s32 indexOf(const filelist *l, const char *name)
	{
		for (s32 i = 0; i < l->numfiles; i++) {
			if (nameOf(l->files[i]) == name) {
				return i;
			}
		}
		return -1;
	}
	// Reads as many bytes as the file type's size table gives for a game file. A failed read is
	// reported with its file id and the buffer is still returned; an ASSERT is not possible in a
	// function that returns a value.
	static std::string body(s32 fileid)
	{
		std::string buf(g_FileTypeSizes[FILETYPE_GAME], '\0');
		EXPECT_EQ(pakReadBodyAtGuid(PAK_EEPROM, fileid, (u8 *)&buf[0], 0, (u32)buf.size()), PAKERR_OK) << fileid;
		return buf;
	}
	/* The file-select root with the operations menu over it, as the console opens them. */
	void openOperations()
	{
		menuPushRootDialog(&g_FilemgrFileSelectMenuDialog, MENUROOT_FILEMGR);
		menuPushDialog(&g_FilemgrOperationsMenuDialog);
		ASSERT_EQ(current(), &g_FilemgrOperationsMenuDialog);
	}
	static menuitem *operation(s32 n) { return &g_FilemgrOperationsMenuDialog.items[n]; }
};

TEST_F(FilemgrDialogs, CopyWritesTheChosenFileIntoTheFreeSlotWithTheSameBody)
{
	const fileguid bob = saveAgent("BOB");
	openOperations();
	select(operation(0)); // copy a game file
	EXPECT_EQ(current(), &g_FilemgrCopyMenuDialog);
	// The field holds the file type's number plus one, so that 0 can mean no operation is running.
	// Copying game files gives 1, and closing the list brings it back to 0.
	EXPECT_EQ(filemgrData()->filetypeplusone, 1u);
	filelistsTick();
	filelist *l = g_FileLists[0];
	ASSERT_EQ(l->numfiles, 1);

	choose(&g_FilemgrCopyMenuDialog.items[0], 0);
	EXPECT_EQ(current(), &g_FilemgrCopyMenuDialog) << "no failure shown";
	EXPECT_STREQ(filemgrData()->filename, "BOB");
	filelistsTick();
	ASSERT_EQ(l->numfiles, 2);
	// The order of the two entries is not fixed, so the copy is recognised as the one whose id
	// differs from the original's. Both carry the name BOB, which could not tell them apart.
	const s32 copy = l->files[0].fileid == bob.fileid ? l->files[1].fileid : l->files[0].fileid;
	EXPECT_NE(copy, bob.fileid);
	EXPECT_EQ(nameOf(l->files[0]), "BOB");
	EXPECT_EQ(nameOf(l->files[1]), "BOB");
	EXPECT_EQ(body(copy), body(bob.fileid));

	// Closing the copy list puts list 0 back on game files and ends the operation.
	menuPopDialog();
	EXPECT_EQ(filemgrData()->filetypeplusone, 0u);
	EXPECT_EQ(g_FileLists[0]->filetype, FILETYPE_GAME);
}

TEST_F(FilemgrDialogs, DeletingAsksFirstAndRefusesTheLoadedAgent)
{
	struct Case {
		const char *chosen;
		const menudialogdef *shown;
		std::vector<std::string> left;
	};
	// BOB, saved last, is the loaded agent.
	const Case cases[] = {
		{"ANN", &g_FilemgrConfirmDeleteMenuDialog, {"BOB"}},
		{"BOB", &g_FilemgrFileInUseMenuDialog, {"ANN", "BOB"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.chosen);
		// A fresh image per case.
		func0f110bf8();
		// The image is removed before restart, so the restart begins without the agents of the
		// previous case. The menus and the file manager's data are cleared as well, since both
		// would otherwise still describe the last delete.
		platRemove(imagePath().c_str());
		restart();
		menuFixtureReset();
		memset(filemgrData(), 0, sizeof(filemgrdata));
		saveAgent("ANN");
		saveAgent("BOB");
		openOperations();
		select(operation(2)); // delete a game file
		ASSERT_EQ(current(), &g_FilemgrDeleteMenuDialog);
		EXPECT_EQ(filemgrData()->renamesubject, 255);
		filelistsTick();
		const s32 i = indexOf(g_FileLists[0], c.chosen);
		ASSERT_GE(i, 0);
		choose(&g_FilemgrDeleteMenuDialog.items[0], i);
		EXPECT_EQ(current(), c.shown);
		if (c.shown == &g_FilemgrConfirmDeleteMenuDialog) {
			// The confirm dialog works from this stored file id, not from the list position, so it
			// has to match the row picked before the deletion is confirmed.
			EXPECT_EQ(g_FilemgrFileToDelete.fileid, g_FileLists[0]->files[i].fileid);
			select(&g_FilemgrConfirmDeleteMenuDialog.items[0]);
			EXPECT_EQ(current(), &g_FilemgrDeleteMenuDialog) << "deleted without an error";
		}
		// The lists are refreshed only by a tick, so without this one the deleted agent would
		// still be counted. The names are then sorted, because their order in the list is not what
		// is being checked.
		filelistsTick();
		std::vector<std::string> left;
		for (s32 n = 0; n < g_FileLists[0]->numfiles; n++) {
			left.push_back(nameOf(g_FileLists[0]->files[n]));
		}
		std::sort(left.begin(), left.end());
		EXPECT_EQ(left, c.left);
		func0f110bf8();
	}
}

TEST_F(FilemgrDialogs, ATakenNameAsksForAnotherAndTheRenamedAgentIsSaved)
{
	g_MenuFakes.texts[22127] = "Game Pak\n";
	g_MenuFakes.texts[22020] = "Unreadable\n";
	g_MenuFakes.texts[22388] = "Full\n";
	saveAgent("BOB");
	// The location dialog takes its list from listnum, so the game file list has to exist and be
	// filled by a tick before the dialog opens. With BOB saved it reports 3 spaces left.
	filemgrData()->listnum = (u8)filelistFindOrCreate(FILETYPE_GAME);
	filemgrData()->renamesubject = 0;
	filelistsTick();
	menuPushRootDialog(&g_FilemgrSelectLocationMenuDialog, MENUROOT_FILEMGR);
	menuitem *eeprom = &g_FilemgrSelectLocationMenuDialog.items[0];
	menuitem *pak1 = &g_FilemgrSelectLocationMenuDialog.items[1];
	struct Text {
		menuitem *item;
		const char *name, *spaces;
		uintptr_t disabled;
	};
	const Text texts[] = {{eeprom, "Game Pak\n", "3", 0}, {pak1, "Unreadable\n", "\n", 1}};
	for (const Text &t : texts) {
		EXPECT_STREQ(filemgrMenuTextLocationName2(t.item), t.name);
		EXPECT_STREQ(filemgrMenuTextSaveLocationSpaces(t.item), t.spaces);
		EXPECT_EQ(filemgrSelectLocationMenuHandler(MENUOP_CHECKDISABLED, t.item, nullptr), t.disabled);
	}

	// "bob" is BOB in another case: the duplicate dialog, nothing written; cancel leaves both dialogs.
	gamefileLoadDefaults(&g_GameFile);
	strcpy(g_GameFile.name, "bob");
	// A snapshot of the whole image is compared, so a write of any kind made before the player has
	// answered the duplicate question would be noticed, not only an extra agent.
	const std::string before = image();
	select(eeprom);
	EXPECT_EQ(current(), &g_FilemgrDuplicateNameMenuDialog);
	EXPECT_EQ(image(), before);
	select(&g_FilemgrDuplicateNameMenuDialog.items[1]);
	EXPECT_EQ(current(), nullptr);

	menuPushRootDialog(&g_FilemgrSelectLocationMenuDialog, MENUROOT_FILEMGR);
	select(eeprom);
	select(&g_FilemgrDuplicateNameMenuDialog.items[0]); // rename
	ASSERT_EQ(current(), &g_FilemgrRenameMenuDialog);
	menuitem *keyboard = &g_FilemgrRenameMenuDialog.items[0];
	char typed[20] = {};
	handlerdata d = {};
	d.keyboard.string = typed;
	// The keyboard's three steps in order: GETTEXT fills the buffer with the current name, SETTEXT
	// takes the edited one, and SET confirms it and saves. The save makes a second file, so BOB is
	// kept beside CAT.
	filemgrConfirmRenameMenuHandler(MENUOP_GETTEXT, keyboard, &d);
	EXPECT_STREQ(typed, "bob");
	strcpy(typed, "CAT");
	filemgrConfirmRenameMenuHandler(MENUOP_SETTEXT, keyboard, &d);
	filemgrConfirmRenameMenuHandler(MENUOP_SET, keyboard, &d);
	EXPECT_EQ(current(), &g_FilemgrRenameMenuDialog) << "saved without another question";
	filelist *l = gameList();
	ASSERT_EQ(l->numfiles, 2);
	EXPECT_GE(indexOf(l, "BOB"), 0);
	EXPECT_GE(indexOf(l, "CAT"), 0);
}

TEST_F(FilemgrDialogs, ThePakChooserQueuesChangedPaksWhenItClosesExceptOnTheBootPakStage)
{
	// The two intervals are read back from the global after each setter, so the expected values
	// follow whatever the joy code stores. The default is put in force again before the cases run.
	joySetDefaultPfsPollInterval();
	const s32 normal = g_JoyPfsPollInterval;
	joySetPfsPollInterval(3);
	const s32 three = g_JoyPfsPollInterval;
	joySetDefaultPfsPollInterval();
	struct Case {
		s32 stage;
		u16 before, after;
	};
	// Traced for 0x00f5: pak 0 gives 0xf0 | 8 | 0x100 = 0x1f8, then pak 2 gives 0x1f0 | 8 | 0x400
	// = 0x5f8. The bit set for pak 0 survives because only the low four bits are cleared. On stage
	// 0x5b the value is left alone, though the poll interval is still restored.
	const Case cases[] = {
		// Paks 0 and 2: (value & ~0xf) | 8 | 1 << (pak + 8), one after the other.
		{0x26, 0x00f5, 0x05f8},
		{0x26, 0x8001, 0x8508},
		{0x5b, 0x00f5, 0x00f5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "stage " << c.stage << " before " << c.before);
		menuFixtureReset();
		g_Vars.stagenum = c.stage;
		g_Vars.pakstocheck = c.before;
		// Filled with ones so that the check below proves opening the chooser clears it. The bits
		// for paks 0 and 2 can therefore be set only once the dialog is open.
		filemgrData()->pakrecheckbits = 0xff;
		bootmenuReset();
		ASSERT_EQ(current(), &g_PakChoosePakMenuDialog);
		EXPECT_EQ(g_JoyPfsPollInterval, three);
		EXPECT_EQ(filemgrData()->pakrecheckbits, 0u);
		for (s32 pak = 0; pak < 4; pak++) {
			EXPECT_EQ(pakSelectionMenuHandler(MENUOP_CHECKDISABLED, &g_PakChoosePakMenuDialog.items[pak], nullptr), 1u)
				<< "controller paks hold no notes";
		}
		filemgrData()->pakrecheckbits = 0x5;
		menuPopDialog();
		EXPECT_EQ(g_Vars.pakstocheck, c.after);
		EXPECT_EQ(g_JoyPfsPollInterval, normal);
	}
}

TEST_F(FilemgrDialogs, NotesEditorTextsAndDeletingANote)
{
	g_MenuFakes.texts[22410] = "free: none";
	g_MenuFakes.texts[22411] = "free: %d";
	g_MenuFakes.texts[22412] = "used: none";
	// The text keeps a literal %n, and the expected string still ends in it: only the page number
	// is filled in. Passing such a text to printf as a format would treat %n as a request to write
	// to memory.
	g_MenuFakes.texts[22413] = "used: %d %n";
	g_MenuFakes.texts[22414] = "ours";
	g_MenuFakes.texts[22415] = "room";
	g_MenuFakes.texts[22416] = "no room";
	EXPECT_STREQ(pakMenuTextPagesFree(nullptr), "free: none");
	EXPECT_STREQ(pakMenuTextPagesUsed(nullptr), "used: none");
	EXPECT_STREQ(pakMenuTextStatusMessage(nullptr), "no room");

	struct Case {
		u16 pagesfree;
		bool ournote, slotfree;
		const char *status;
	};
	// Room takes both 28 free pages and a free note slot: 27 pages with a slot fail, and so do 28
	// without one. A note of the game's own comes first and needs neither, as the case with 0
	// pages shows.
	const Case cases[] = {
		{0, true, false, "ours"},
		{28, false, true, "room"},
		{27, false, true, "no room"},
		{28, false, false, "no room"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.pagesfree << " " << c.ournote << " " << c.slotfree);
		pakdata pd = {};
		for (s32 i = 0; i < 16; i++) {
			// All sixteen notes are in use except, when a slot is wanted, the last one, so the
			// search has to reach the end of the table. The codes given to every note are not the
			// game's, and only note 3 is changed to them.
			pd.notesinuse[i] = !(c.slotfree && i == 15);
			pd.notes[i].company_code = 0x3031;
			pd.notes[i].game_code = 0x41424344;
		}
		if (c.ournote) {
			pd.notes[3].company_code = PAK_COMPANY_CODE;
			pd.notes[3].game_code = PAK_GAME_CODE;
		}
		pd.pagesfree = c.pagesfree;
		// Free and used pages add up to 123, so 28 free pages must be shown beside 95 used ones.
		pd.pagesused = 123 - c.pagesfree;
		g_EditingPak = &pd;
		EXPECT_STREQ(pakMenuTextStatusMessage(nullptr), c.status);
		EXPECT_EQ(std::string(pakMenuTextPagesFree(nullptr)), "free: " + std::to_string(c.pagesfree));
		EXPECT_EQ(std::string(pakMenuTextPagesUsed(nullptr)), "used: " + std::to_string(123 - c.pagesfree) + " %n");
	}

	// Deleting a note: the pak is marked for a new check either way; a failure shows error 8.
	struct Delete {
		u32 device;
		const menudialogdef *shown;
	};
	const Delete deletes[] = {
		{PAK_EEPROM, &g_PakGameNotesMenuDialog},
		{1, &g_FilemgrErrorMenuDialog},
	};
	for (const Delete &c : deletes) {
		SCOPED_TRACE(c.device);
		menuFixtureReset();
		pakdata pd = {};
		pd.notesinuse[2] = 1;
		g_EditingPak = &pd;
		// The stale mark is cleared first, so finding it set afterwards can only come from the
		// deletion. The recheck bits start at 0 for the same reason.
		g_Paks[PAK_EEPROM].flags &= (u8)~PAKFLAG_USAGESTALE;
		filemgrData()->pakrecheckbits = 0;
		filemgrData()->device = c.device;
		menuPushRootDialog(&g_PakGameNotesMenuDialog, MENUROOT_BOOTPAKMGR);
		menuitem *notes = &g_PakGameNotesMenuDialog.items[0];
		// Only note 2 is in use. Picking the empty note 1 must leave the list on top, and picking
		// note 2 must store its index for the confirm dialog, which deletes by that index on the
		// chosen device.
		choose(notes, 1);
		EXPECT_EQ(current(), &g_PakGameNotesMenuDialog) << "an empty note is not offered";
		choose(notes, 2);
		ASSERT_EQ(current(), &g_PakDeleteNoteMenuDialog);
		EXPECT_EQ(filemgrData()->noteindex, 2u);
		EXPECT_EQ(filemgrData()->isdeletingforsave, 0u) << "a later delete list is not taken for a save's";
		select(&g_PakDeleteNoteMenuDialog.items[0]);
		EXPECT_EQ(current(), c.shown);
		EXPECT_EQ(filemgrData()->pakrecheckbits, 1u << c.device);
		if (c.shown == &g_FilemgrErrorMenuDialog) {
			EXPECT_EQ(filemgrData()->errnum, 8);
			EXPECT_EQ(filemgrData()->device1, c.device);
		} else {
			EXPECT_NE(g_Paks[PAK_EEPROM].flags & PAKFLAG_USAGESTALE, 0) << "the usage is read again";
		}
	}
}

} // namespace
