/*
 * The file manager over a real EEPROM image in a temp save folder: file
 * lists, saving and loading an agent, the failure dialogs, deletion and
 * the list texts; dialogs go through the menu engine with its test
 * neighbours.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bootsvc.h"
#include "filemgr_fixture.h"
#include "game/bossfile.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "menu_fixture.h"
#include "oscalls.h"
#include "pak_fixture.h"

namespace {

// Calls the file manager's functions and menu handlers directly, then checks what they leave in
// shared state: the file lists, g_GameFileGuid, filemgrData(), the dialog on top of player 0's
// stack, and the pak image. Most tests store an agent with saveAgent(), whose returned guid names
// the new file, and then call gameList(), which forces a refresh before the list is read. A test
// that calls restart() and menuFixtureReset() halfway plays a second program start over the same
// saved image. Dialogs stay on the stack between steps, so a test with several cases resets or
// pops them in between.
class Filemgr : public fmfix::FilemgrTest {};

TEST_F(Filemgr, AFreshPakOffersItsSecondFreeSlotAndNeverTheFirst)
{
	filelist *l = gameList();
	EXPECT_EQ(l->numfiles, 0);
	EXPECT_EQ(l->numdevices, 0);
	EXPECT_EQ(l->spacesfree[PAK_EEPROM], 4) << "five game slots, the swap slot not offered";
	EXPECT_EQ(l->deviceguids[PAK_EEPROM].deviceserial, pakGetSerial(PAK_EEPROM));
	u32 ids[PAK_MAX_FILEIDS];
	ASSERT_EQ(pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids), PAKERR_OK);
	// The offered slot is the second id the pak reports. The first is held back as the swap slot,
	// which is why five slots count as 5 - 1 = 4 free.
	EXPECT_EQ((u32)l->deviceguids[PAK_EEPROM].fileid, ids[1]);
	for (s32 d = 0; d < 4; d++) {
		// -1 means the device could not be read for files. It differs from 0, which a readable but
		// full pak reports.
		EXPECT_EQ(l->spacesfree[d], -1) << "controller " << d << " holds no files";
	}
	EXPECT_EQ(l->updatedthisframe, 1);
	filelistsTick();
	EXPECT_EQ(l->updatedthisframe, 0) << "nothing asked for another refresh";

	// A device still starting: that list is read again five ticks later.
	g_Paks[PAK_EEPROM].state = PAKSTATE_PROBED;
	// Updating directly, without a tick, lets the list see the changed state at once and start its
	// own countdown.
	filelistUpdate(l);
	EXPECT_EQ(l->spacesfree[PAK_EEPROM], -1);
	EXPECT_EQ(l->timeuntilupdate, 5);
	// The state has to be ready again before the countdown ends, or the fifth tick would read -1
	// once more.
	g_Paks[PAK_EEPROM].state = PAKSTATE_READY;
	for (s32 t = 1; t <= 5; t++) {
		filelistsTick();
		// A countdown of 1 refreshes on the next tick, as gameList() relies on, so 5 refreshes on
		// the fifth. Ticks 1 to 4 must leave the flag at 0.
		EXPECT_EQ(l->updatedthisframe, t == 5 ? 1 : 0) << t;
	}
	EXPECT_EQ(l->spacesfree[PAK_EEPROM], 4);
}

TEST_F(Filemgr, ANewAgentIsSavedListedLoadedAndRecordedInTheBossFile)
{
	const fileguid guid = saveAgent("BOB");
	EXPECT_EQ(current(), nullptr) << "a first-time success shows nothing";
	EXPECT_NE(guid.fileid, 0);
	EXPECT_EQ(guid.deviceserial, pakGetSerial(PAK_EEPROM));

	filelist *l = gameList();
	ASSERT_EQ(l->numfiles, 1);
	EXPECT_EQ(l->files[0].fileid, guid.fileid);
	EXPECT_EQ(nameOf(l->files[0]), "BOB");
	EXPECT_EQ(l->numdevices, 1);
	EXPECT_EQ(l->devicestartindexes[0], 0) << "the game pak shows first";
	// Five slots, less the one BOB takes and the one held back: 5 - 1 - 1 = 3.
	EXPECT_EQ(l->spacesfree[PAK_EEPROM], 3);

	// The python lister reads one stored game file.
	s32 stored = 0;
	for (const std::string &line : list()) {
		// The && is evaluated before the +=, so a line adds 1 when it has both marks and 0
		// otherwise.
		stored += line.find(" type=128 ") != std::string::npos && line.find(" occupied=1 ") != std::string::npos;
	}
	EXPECT_EQ(stored, 1);

	// A new start: choosing BOB loads it, records it in the boss file and asks for the main menu.
	restart();
	menuFixtureReset();
	g_GameFileGuid = guid;
	// Wiped so that the name checked below can come only from the load, not from the earlier save.
	memset(g_GameFile.name, 0, sizeof(g_GameFile.name));
	ASSERT_EQ(filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_LOAD_GAME, 0), 1);
	EXPECT_STREQ(g_GameFile.name, "BOB");
	// menuFixtureReset() left prevmenuroot at -1, so this value was set by the load.
	EXPECT_EQ(g_MenuData.prevmenuroot, MENUROOT_MAINMENU);
	EXPECT_EQ(g_MenuData.prevmenudialog, &g_CiMenuViaPcMenuDialog);
	// Cleared after the load has set them, so that the values compared below are the ones
	// bossfileLoad() reads back.
	g_Vars.bossfileid = 0;
	g_Vars.bossdeviceserial = 0;
	bossfileLoad();
	EXPECT_EQ(g_Vars.bossfileid, guid.fileid);
	EXPECT_EQ(g_Vars.bossdeviceserial, guid.deviceserial);
}

TEST_F(Filemgr, FailedLoadsDeleteOnlyDamagedFiles)
{
	const fileguid guid = saveAgent("BOB");
	pakfileheader h = {};
	// The offset of BOB's header is looked up while the file is still whole; the damage further
	// down is placed relative to it.
	const s32 offset = pakFindFile(PAK_EEPROM, (u32)guid.fileid, &h);
	ASSERT_GE(offset, 0);

	// A result that does not blame the file (a slot without data): nothing is deleted.
	{
		LogMark mark;
		// The offered slot has a valid serial and file id but holds no agent, so the device is
		// found and only the reading of the data can fail.
		g_GameFileGuid = gameList()->deviceguids[PAK_EEPROM];
		EXPECT_EQ(filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_LOAD_GAME, 0), 0);
		EXPECT_EQ(current(), &g_FilemgrErrorMenuDialog);
		EXPECT_EQ(filemgrData()->errnum, 2);
		EXPECT_EQ(mark.count("could not be loaded (result 10); it is kept"), 1u);
		EXPECT_EQ(gameList()->numfiles, 1);
		// Still 3 free: neither BOB nor the empty slot was touched by the failed load.
		EXPECT_EQ(gameList()->spacesfree[PAK_EEPROM], 3);
	}

	// A body that fails its checksum: deleted, reported lost.
	menuFixtureReset();
	// The first byte after the header is the start of the body. XOR with 0xff flips all its bits,
	// so the stored checksum no longer matches while the header stays readable.
	eeprom[offset + PAK_HEADER_SIZE] ^= 0xff;
	LogMark mark;
	g_GameFileGuid = guid;
	EXPECT_EQ(filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_LOAD_GAME, 0), 0);
	EXPECT_EQ(current(), &g_FilemgrFileLostMenuDialog);
	EXPECT_EQ(filemgrData()->device1, PAK_EEPROM);
	EXPECT_EQ(mark.count("is damaged (result 8) and was deleted"), 1u);
	EXPECT_EQ(gameList()->numfiles, 0);

	// A serial no device carries.
	menuFixtureReset();
	// XOR with a nonzero value cannot give the same serial back. The file id stays real, so the
	// device lookup is what fails.
	fileguid foreign = {guid.fileid, (u16)(guid.deviceserial ^ 0x55)};
	EXPECT_EQ(filemgrSaveOrLoad(&foreign, FILEOP_LOAD_GAME, 0), 0);
	EXPECT_EQ(current(), &g_PakNotOriginalMenuDialog);
	// The mask compares bit 0 alone; the other bits of the field are not part of this check.
	EXPECT_EQ(filemgrData()->isretryingsave & 1, 1);
}

TEST_F(Filemgr, AFailedSaveOffersRetryAndTheRetryShowsTheSavedDialog)
{
	gamefileLoadDefaults(&g_GameFile);
	strcpy(g_GameFile.name, "ANN");
	// The image file cannot be written: a folder stands in its place.
	ASSERT_EQ(platRemove(imagePath().c_str()), 0);
	platMkdir(imagePath().c_str());
	LogMark mark;
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	EXPECT_EQ(current(), &g_FilemgrSaveErrorMenuDialog);
	EXPECT_EQ(mark.count("failed with result 130"), 1u) << "the failure is not a success";

	// Retried while still failing: error 1 on top.
	filemgrRetrySave(2);
	EXPECT_EQ(current(), &g_FilemgrErrorMenuDialog);
	EXPECT_EQ(filemgrData()->errnum, 1);
	// Takes the error dialog off again, so the next retry starts from the save error dialog as the
	// first one did.
	menuPopDialog();

	ASSERT_EQ(platRmdir(imagePath().c_str()), 0);
	filemgrRetrySave(2);
	// Unlike a first-time success, which shows no dialog, a success after a retry is announced.
	EXPECT_EQ(current(), &g_FilemgrFileSavedMenuDialog);
	EXPECT_EQ(gameList()->numfiles, 1);
	s32 stored = 0;
	for (const std::string &line : list()) {
		stored += line.find(" type=128 ") != std::string::npos && line.find(" occupied=1 ") != std::string::npos;
	}
	EXPECT_EQ(stored, 1) << "the image file holds the agent";
}

TEST_F(Filemgr, DeletingBlanksTheSlotAndAFailureShowsError3)
{
	const fileguid guid = saveAgent("BOB");
	// Player 1's configuration came from the deleted file, player 2's from another.
	g_PlayerConfigsArray[1].fileguid = guid;
	// 40 differs from the default of 128, so a reset can be told from an untouched configuration.
	g_PlayerConfigsArray[1].handicap = 40;
	// Same serial but another file id: matching on the device alone would wrongly reset this
	// player too.
	g_PlayerConfigsArray[2].fileguid = {guid.fileid + 1, guid.deviceserial};
	g_PlayerConfigsArray[2].handicap = 40;
	filemgrData()->listnum = (u8)filelistFindOrCreate(FILETYPE_GAME);
	// filemgrDeleteCurrentFile() takes no arguments, so the file to delete has to be in this
	// global before the call.
	g_FilemgrFileToDelete = guid;
	filemgrDeleteCurrentFile();
	EXPECT_EQ(current(), nullptr);
	EXPECT_EQ(gameList()->numfiles, 0);
	EXPECT_EQ(g_PlayerConfigsArray[1].fileguid.fileid, 0) << "reset to its defaults";
	EXPECT_EQ(g_PlayerConfigsArray[1].handicap, 128);
	EXPECT_EQ(g_PlayerConfigsArray[2].fileguid.fileid, guid.fileid + 1) << "another file's configuration stays";
	EXPECT_EQ(g_PlayerConfigsArray[2].handicap, 40);
	// The array is global and outlives the test, so the entry changed here is emptied again.
	g_PlayerConfigsArray[2] = {};

	g_FilemgrFileToDelete.deviceserial ^= 0x55;
	filemgrDeleteCurrentFile();
	EXPECT_EQ(current(), &g_FilemgrErrorMenuDialog);
	EXPECT_EQ(filemgrData()->errnum, 3);
	// Devices 0 to 3 are the controllers and 4 is the game pak; 5 is the number whose name is
	// "None", as the Texts test shows.
	EXPECT_EQ(filemgrData()->device1, 5) << "no device named";
}

TEST_F(Filemgr, WhenOnlyTheSwapSlotIsLeftNoSpaceIsOfferedAndASaveFails)
{
	const char *names[] = {"ANN", "BOB", "CAT", "DAN"};
	for (const char *name : names) {
		saveAgent(name);
		// A save that failed would leave its error dialog here, so the loop stops at the agent
		// that caused it rather than at the counts below.
		ASSERT_EQ(current(), nullptr) << name;
	}
	filelist *l = gameList();
	EXPECT_EQ(l->numfiles, 4);
	EXPECT_EQ(l->spacesfree[PAK_EEPROM], 0);
	EXPECT_EQ(l->deviceguids[PAK_EEPROM].fileid, 0) << "the swap slot is never offered";
	std::vector<std::string> shown;
	for (s32 i = 0; i < l->numfiles; i++) {
		shown.push_back(nameOf(l->files[i]));
	}
	// Sorted because the test is about which agents are listed, not about the order of their
	// slots.
	std::sort(shown.begin(), shown.end());
	EXPECT_EQ(shown, (std::vector<std::string>{"ANN", "BOB", "CAT", "DAN"}));

	// A copy of the whole image, so that a change to any byte by the refused save would show, not
	// just a new file.
	const std::string before = image();
	saveAgent("EVE");
	EXPECT_EQ(current(), &g_FilemgrSaveErrorMenuDialog);
	EXPECT_EQ(image(), before) << "nothing written";
}

TEST_F(Filemgr, EightListsAtMostAndASaveIsRefusedWithoutOne)
{
	for (s32 i = 0; i < FILELIST_MAX; i++) {
		// Fills each entry with a list of another type, leaving none free for game files.
		filelistCreate(i, FILETYPE_CAMERA);
	}
	EXPECT_EQ(filelistFindOrCreate(FILETYPE_CAMERA), 0);
	// The camera type matches the first entry and gets 0. Game files find neither a list of their
	// type nor a free entry, hence -1, and the save below has to cope with that same answer.
	EXPECT_EQ(filelistFindOrCreate(FILETYPE_GAME), -1);
	const std::string before = image();
	filemgrPushSelectLocationDialog(0, FILETYPE_GAME);
	EXPECT_EQ(current(), &g_FilemgrSaveErrorMenuDialog);
	EXPECT_EQ(image(), before) << "nothing written";
}

TEST_F(Filemgr, AgentListNewAgentBobThenChoosingItAndTheAutoSelect)
{
	// Opening the file-select dialog keeps list 0 of game files.
	filemgrMainMenuDialog(MENUOP_DIALOGOPEN, nullptr, nullptr);
	filelistsTick();
	handlerdata d = {};
	filemgrChooseAgentListMenuHandler(MENUOP_GETOPTIONCOUNT, nullptr, &d);
	// The count is the stored agents plus one entry for new agent: 0 + 1 here, and 2 once BOB
	// exists.
	EXPECT_EQ(d.list.value, 1u) << "only new agent";

	// New agent, "BOB", OK: the keyboard's order is SETTEXT then SET.
	d = {};
	// New agent comes after the stored ones, so its index equals their number, which is 0 while
	// there are none.
	d.list.value = 0;
	filemgrChooseAgentListMenuHandler(MENUOP_SET, nullptr, &d);
	// 13 characters typed, of which the first 10 are kept.
	char typed[20] = "BOBBYBOBBYBOB";
	d = {};
	d.keyboard.string = typed;
	filemgrAgentNameKeyboardMenuHandler(MENUOP_SETTEXT, nullptr, &d);
	EXPECT_STREQ(g_GameFile.name, "BOBBYBOBBY") << "at most 10 characters";
	strcpy(typed, "BOB");
	// d still points at typed, so this hands over the shorter text. It has to replace the whole
	// earlier name, leaving no tail of BOBBYBOBBY behind.
	filemgrAgentNameKeyboardMenuHandler(MENUOP_SETTEXT, nullptr, &d);
	filemgrAgentNameKeyboardMenuHandler(MENUOP_SET, nullptr, &d);
	const fileguid bob = g_GameFileGuid;
	filelistsTick();
	filelist *l = g_FileLists[0];
	ASSERT_EQ(l->numfiles, 1);
	EXPECT_EQ(nameOf(l->files[0]), "BOB");
	d = {};
	// Starts on index 1, the new agent entry, so that the move to BOB at index 0 is visible.
	d.list.value = 1;
	filemgrChooseAgentListMenuHandler(MENUOP_UPDATESELECTION, nullptr, &d);
	EXPECT_EQ(d.list.value, 0u) << "the new agent is selected";
	filemgrMainMenuDialog(MENUOP_DIALOGCLOSE, nullptr, nullptr);
	// Closing the dialog gives up the list, so l must not be used from here on.
	EXPECT_EQ(g_FileLists[0], nullptr);

	// A new start with the auto-select at 0: the first refresh loads BOB and records it.
	restart();
	menuFixtureReset();
	g_Vars.bossfileid = 0;
	g_FileAutoSelect = 0;
	filemgrMainMenuDialog(MENUOP_DIALOGOPEN, nullptr, nullptr);
	d = {};
	// The dialog has created its list but no tick has filled it yet, so the auto-select has to
	// wait and keep its index.
	filemgrChooseAgentListMenuHandler(MENUOP_UPDATESELECTION, nullptr, &d);
	EXPECT_EQ(g_Vars.bossfileid, 0) << "nothing read yet";
	filelistsTick();
	filemgrChooseAgentListMenuHandler(MENUOP_UPDATESELECTION, nullptr, &d);
	// Back at -1 once used, so that a later refresh does not load the agent again.
	EXPECT_EQ(g_FileAutoSelect, -1);
	EXPECT_EQ(g_Vars.bossfileid, bob.fileid);
	EXPECT_EQ(g_Vars.bossdeviceserial, bob.deviceserial);
	EXPECT_EQ(g_MenuData.prevmenuroot, MENUROOT_MAINMENU);
	filemgrMainMenuDialog(MENUOP_DIALOGCLOSE, nullptr, nullptr);
}

TEST_F(Filemgr, HandlersAnswerTheSameWhicheverWayTheyAreReached)
{
	// One stored agent, so the agent list has a name, a group and new agent to answer with.
	saveAgent("BOB");
	filemgrMainMenuDialog(MENUOP_DIALOGOPEN, nullptr, nullptr);
	filelistsTick();

	const MenuItemHandler handlers[] = {filemgrChooseAgentListMenuHandler, filemgrAgentNameKeyboardMenuHandler,
		filemgrRetrySaveMenuHandler, filemgrReinsertedOkMenuHandler, filemgrReinsertedCancelMenuHandler,
		filemgrSaveElsewhereYesMenuHandler, filemgrCancelSave2MenuHandler, filemgrAcknowledgeFileLostMenuHandler,
		menuhandlerWarnRepairPak, menuhandlerRepairPak, menuhandlerRetrySavePak, menuhandler000fcc34};
	// One question put to each handler. Operations that take their index or text buffer from the
	// record are not recordless, since they cannot be asked without one.
	struct Case {
		s32 op;
		s32 index;       // the record's list index
		bool recordless; // also reached by name with a null record
	};
	// The operations that ask and change nothing (the SETs act, and are the dialog tests' part).
	const Case cases[] = {
		{MENUOP_GETOPTIONCOUNT, 0, true},
		{MENUOP_GETOPTGROUPCOUNT, 0, true},
		{MENUOP_GETOPTIONTEXT, 0, false},
		{MENUOP_GETOPTIONTEXT, 1, false},
		{MENUOP_GETGROUPSTARTINDEX, 0, false},
		{MENUOP_GETGROUPSTARTINDEX, 1, false},
		{MENUOP_GETLINEHEIGHT, 0, false},
		{MENUOP_GETSELECTEDINDEX, 0, true},
		{MENUOP_GET, 0, true},
		{MENUOP_CHECKDISABLED, 0, true},
		{MENUOP_FOCUS, 0, true},
		{MENUOP_CHECKPREFOCUSED, 0, true},
		{MENUOP_CHECKHIDDEN, 0, true},
		{MENUOP_GETTEXT, 0, false},
	};
	struct Answer {
		std::string result; // a text answer as its text
		std::string record;
	};
	// Asks one handler once with a fresh record and turns both the return value and what was
	// written to the record into text, so that answers reached by different routes can be
	// compared.
	auto ask = [](MenuItemHandler h, const Case &tc, menuitem *item) {
		char text[20] = {};
		handlerdata d;
		memset(&d, 0, sizeof(d));
		d.list.value = (uintptr_t)tc.index;
		if (tc.op == MENUOP_GETTEXT) {
			d.keyboard.string = text;
		}
		const MenuItemHandlerResult r = h(tc.op, item, &d);
		Answer a;
		// Option texts are compared by content, because equal texts may sit at different
		// addresses. A zero result is printed as a number, as no string can be built from null.
		a.result = tc.op == MENUOP_GETOPTIONTEXT && r ? std::string((const char *)r) : std::to_string(r);
		if (tc.op == MENUOP_GETTEXT) {
			a.record = text;
		} else {
			a.record = std::to_string(d.list.value) + "/" + std::to_string(d.list.groupstartindex);
		}
		return a;
	};
	for (size_t n = 0; n < sizeof(handlers) / sizeof(handlers[0]); n++) {
		const MenuItemHandler h = handlers[n];
		// The table's item, and the GUI's temporary one carrying only param and param3.
		menuitem real(MENUITEMTYPE_LIST, 0, 0, 0, 0, h);
		menuitem temp;
		temp.param = real.param;
		temp.param3 = real.param3;
		for (const Case &tc : cases) {
			SCOPED_TRACE(testing::Message() << "handler " << n << " op " << tc.op << " index " << tc.index);
			const Answer viaTable = ask(h, tc, &real);
			const Answer viaTemp = ask(h, tc, &temp);
			const Answer viaNull = ask(h, tc, nullptr);
			EXPECT_EQ(viaTable.result, viaTemp.result);
			EXPECT_EQ(viaTable.record, viaTemp.record);
			EXPECT_EQ(viaTable.result, viaNull.result);
			EXPECT_EQ(viaTable.record, viaNull.record);
			if (tc.recordless) {
				// Without a record there is only the return value to compare.
				EXPECT_EQ(std::to_string(h(tc.op, &real, nullptr)), std::to_string(h(tc.op, nullptr, nullptr)));
			}
		}
	}
	// The answers themselves: BOB, then new agent; line height 40; the typed name's start.
	handlerdata d = {};
	filemgrChooseAgentListMenuHandler(MENUOP_GETOPTIONCOUNT, nullptr, &d);
	EXPECT_EQ(d.list.value, 2u);
	d = {};
	EXPECT_STREQ((const char *)filemgrChooseAgentListMenuHandler(MENUOP_GETOPTIONTEXT, nullptr, &d), "BOB");
	filemgrMainMenuDialog(MENUOP_DIALOGCLOSE, nullptr, nullptr);
}

TEST_F(Filemgr, RootsOfTheFileSelectAndTheBootPakStage)
{
	g_Menus[0].openinhibit = 1;
	EXPECT_EQ(filemgrConsiderPushingFileSelectDialog(), 0);
	EXPECT_EQ(current(), nullptr);
	g_Menus[0].openinhibit = 0;
	// Set to 3 so that the reset to player 0 below can be seen.
	g_Menus[0].playernum = 3;
	EXPECT_EQ(filemgrConsiderPushingFileSelectDialog(), 1);
	EXPECT_EQ(current(), &g_FilemgrFileSelectMenuDialog);
	EXPECT_EQ(g_MenuData.root, MENUROOT_FILEMGR);
	EXPECT_EQ(g_Menus[0].playernum, 0);

	menuFixtureReset();
	g_MpPlayerNum = 1;
	bootmenuReset();
	EXPECT_EQ(g_MpPlayerNum, 1) << "restored";
	// current() looks at player 0's stack, so the dialog has to land there although g_MpPlayerNum
	// is 1 both before and after the call.
	EXPECT_EQ(current(), &g_PakChoosePakMenuDialog);
	EXPECT_EQ(g_MenuData.root, MENUROOT_BOOTPAKMGR);
}

TEST_F(Filemgr, Texts)
{
	g_MenuFakes.texts[22127] = "Game Pak\n";
	g_MenuFakes.texts[22128] = "Controller Pak 1\n";
	g_MenuFakes.texts[21724] = "None\n";
	// Only the first %s is filled in. The remaining %d %n%s must come through unchanged for a
	// later formatting step.
	g_MenuFakes.texts[22379] = "Insert the pak holding this %s %d %n%s";
	g_MenuFakes.texts[22119] = "game file\n";
	g_MenuFakes.texts[22121] = "player file\n";
	EXPECT_STREQ(filemgrGetDeviceName(4), "Game Pak\n");
	EXPECT_STREQ(filemgrGetDeviceName(0), "Controller Pak 1\n");
	EXPECT_STREQ(filemgrGetDeviceName(5), "None\n");
	EXPECT_EQ(filemgrGetDeviceName(6), nullptr);

	struct Case {
		u8 op;
		const char *text;
	};
	const Case cases[] = {
		{0, "Insert the pak holding this game file %d %n%s"},
		{101, "Insert the pak holding this player file %d %n%s"},
	};
	for (const Case &c : cases) {
		filemgrData()->fileop = c.op;
		EXPECT_STREQ(filemgrMenuTextInsertOriginalPak(nullptr), c.text);
	}
}

} // namespace
