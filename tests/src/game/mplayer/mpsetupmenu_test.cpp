// The combat simulator's setup dialogs through their handlers, called with
// the operations the menu engine sends, over the real match setup and
// participant pool. The dialogs the handlers open and close, the file
// manager's saves, loads and error dialogs are recorded (the engine's calls
// are wrapped, -Wl,--wrap): the name keyboards' bytes, the automatic teams,
// the integrated head's carousel, the ready dialog's save, a player file in
// use, the statistics texts, the controls' bits and the setup's entry.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "game/bossfile.h"
#include "game/cheats.h"
#include "qvmain.h"
#include "game/filemgr.h"
#include "game/gamefile_svc.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "game/player.h"
#include "framesvc.h"
#include "net.h"
#include "game/challenge.h"

extern "C" {
// The four dialogs and the handlers below are declared here by hand, inside the C linkage block so
// their names link unmangled. The tests use the dialogs only by address, as the expected sibling
// or pushed dialog.
extern struct menudialogdef g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsMenuDialog;
extern struct menudialogdef g_MpQuickTeamGameSetupMenuDialog;
MenuItemHandlerResult menuhandlerMpControlStyle(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpTeamsLabel(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpUsernamePassword(s32 operation, struct menuitem *item, union handlerdata *data);
char *mpMenuTextStatValue(struct menuitem *item);
MenuDialogHandlerResult mpCharacterSelectDialogHandler(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
}

namespace {

/* What the handlers asked of the engine, in order. */
std::vector<std::string> s_Calls;
// Holds the definitions given to the two push calls, in order. Pops and other calls add nothing
// here, so an index in this list is not an index in s_Calls; tests that need both clear both.
std::vector<const menudialogdef *> s_Pushed;

} // namespace

extern "C" {
// The linker's --wrap option sends calls to menuPushDialog here. Nothing is opened: the definition
// is only recorded, so a handler's push does not change the menu's current dialog or depth.
void __wrap_menuPushDialog(menudialogdef *def)
{
	s_Pushed.push_back(def);
	s_Calls.push_back("push");
}
void __wrap_menuPopDialog(void)
{
	s_Calls.push_back("pop");
}
// Records the root number in the text as well as the definition, so a root push ("root 3") cannot
// be mistaken for an ordinary "push" when the order of calls is compared.
void __wrap_menuPushRootDialog(menudialogdef *def, s32 root)
{
	s_Pushed.push_back(def);
	s_Calls.push_back("root " + std::to_string(root));
}
// Builds "file", the file id, the operation and the player number, so "file 12 101 0" is file 12,
// operation 101, player 0. The device part of the guid is left out, and the returned 0 reaches the
// handler without a file being read or written.
s32 __wrap_filemgrSaveOrLoad(fileguid *guid, s32 fileop, s32 playernum)
{
	s_Calls.push_back("file " + std::to_string(guid->fileid) + " " + std::to_string(fileop) + " " +
		std::to_string(playernum));
	return 0;
}
void __wrap_filemgrPushErrorDialog(u16 errnum)
{
	s_Calls.push_back("error " + std::to_string(errnum));
}
void __wrap_filemgrPushSelectLocationDialog(s32 context, u32 filetype)
{
	s_Calls.push_back("location " + std::to_string(context) + " " + std::to_string(filetype));
}
// The sound number arrives as a signed 16-bit value. The cast back to u16 keeps numbers above
// 32767 readable: 32922 arrives as -32614 and is recorded as 32922 again.
struct sndstate *__wrap_sndStart(s32, s16 sound, struct sndstate **, s32, s32, f32, s32, s32)
{
	s_Calls.push_back("sound " + std::to_string((u16)sound));
	return nullptr;
}
// Does nothing and records nothing, so a call to it does not disturb the tests that compare the
// whole of s_Calls.
void __wrap_func0f0f8300(void)
{
}
/* The team rankings' leader, when a test names one; else the real rankings. */
s32 s_RankedTeam = -1;
s32 __real_mpGetTeamRankings(ranking *rankings);
// With s_RankedTeam below 0 the call goes on to the real rankings through the linker's __real_
// name. Otherwise only the first entry is written, zeroed apart from its team number, and the
// returned count of 1 tells the caller to read no further.
s32 __wrap_mpGetTeamRankings(ranking *rankings)
{
	if (s_RankedTeam < 0) {
		return __real_mpGetTeamRankings(rankings);
	}
	rankings[0] = {};
	rankings[0].teamnum = (u32)s_RankedTeam;
	return 1;
}
s32 __wrap_netDisconnect(void)
{
	s_Calls.push_back("disconnect");
	return 0;
}
/* The stage end, the stage clock and the network's settings message and pause controls, which this test's
 * libraries do not hold. */
void mainEndStage(void)
{
	s_Calls.push_back("end stage");
}
// The stage clock in sixtieths of a second, set directly by the test that formats the match time.
s32 s_StageTime60;
s32 lvGetStageTime60(void)
{
	return s_StageTime60;
}
void netClientSettingsChanged(void)
{
	s_Calls.push_back("settings");
}
// Only the address matters: a test checks that this is the dialog the Controls row pushes. Its
// contents stay zero.
struct menudialogdef g_NetPauseControlsMenuDialog = {};
/* The GUI's in-match pause menu, answered here. */
s32 s_PauseOpen;
// Answers from s_PauseOpen, which the open and close functions below keep up to date. That state
// is what lets two pause requests in a row be seen as one open and one close.
s32 qvguiIsPauseMenuOpen(void)
{
	return s_PauseOpen;
}
void qvguiPauseMenuOpen(void)
{
	s_PauseOpen = 1;
	s_Calls.push_back("pause open");
}
void qvguiPauseMenuClose(void)
{
	s_PauseOpen = 0;
	s_Calls.push_back("pause close");
}
}

namespace {

// The handlers work on globals, so SetUp puts back the ones nearly every test depends on. Others,
// such as g_Menus, g_MenuData, g_NetMode, the player pointers, s_RankedTeam and the cheat banks,
// carry over from one test to the next, so a test that changes them has to restore them or set
// what it needs first.
struct MpSetupMenu : ::testing::Test {
	void SetUp() override
	{
		// The pool is sized before it is cleared, and the configurations are zeroed after that, so
		// a test begins with no participants, no names, no teams and no file ids.
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		mpClearAllParticipants();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		memset(&g_BossFile, 0, sizeof(g_BossFile));
		// Teams on with the combat scenario is the starting point because the team rows are
		// disabled without it. Tests of the other state clear the options themselves.
		g_MpSetup.options = MPOPTION_TEAMSENABLED;
		g_MpSetup.scenario = MPSCENARIO_COMBAT;
		g_MpPlayerNum = 0;
		g_Vars.modifiedfiles = 0;
		s_Calls.clear();
		s_Pushed.clear();
	}
	void TearDown() override { mpClearAllParticipants(); }

	/* Human participants at slots 0..humans-1, simulants at 8.. */
	static void participants(s32 humans, s32 sims)
	{
		for (s32 i = 0; i < humans; i++) {
			mpAddParticipantAt(i, PARTICIPANT_LOCAL, 0, 0, i);
		}
		// Simulants start at pool slot MP_MAX_PLAYERS, leaving a gap after the humans.
		// mpParticipantConfig takes that pool slot, while mpGetChrConfigBySlotNum and the team
		// rows count the participants in use without the gap: with one human and one simulant, the
		// simulant is pool slot 8 but row 1.
		for (s32 i = 0; i < sims; i++) {
			mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, -1, 255);
		}
	}
	// Calls a handler with a throwaway item and data block. The value goes in through the list
	// member, and handlers for other kinds of item read it through their own member of the union.
	// param3 carries the option bit for the check boxes. Only the return value comes back, so
	// tests of operations that answer in the data block, such as option counts, build their own
	// item and data.
	static uintptr_t call(MenuItemHandler h, s32 op, uintptr_t value = 0, s32 param = 0, s32 param3 = 0)
	{
		menuitem item(MENUITEMTYPE_SELECTABLE, (u8)param, 0, menuref(), menuref(param3), h);
		handlerdata d = {};
		d.list.value = value;
		return h(op, &item, &d);
	}
	static std::string keyboard(MenuItemHandler h, s32 op, const char *text)
	{
		menuitem item(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), h);
		char buf[MENUKEYBOARD_LEN] = {};
		snprintf(buf, sizeof(buf), "%s", text);
		// For a read, the buffer is filled with 'x' first, so a byte the handler fails to write
		// shows up in the result instead of passing as a zero. The last byte stays zero to end the
		// string.
		if (op == MENUOP_GETTEXT) {
			memset(buf, 'x', sizeof(buf));
			buf[sizeof(buf) - 1] = 0;
		}
		handlerdata d = {};
		d.keyboard.string = buf;
		h(op, &item, &d);
		// Returns exactly 11 bytes, zeros included, rather than stopping at the first terminator.
		// This lets the tests compare the padding after a short name as well as the name.
		return std::string(buf, 11);
	}
};

TEST_F(MpSetupMenu, NameKeyboardsStoreElevenWithoutNewlineFewerWithNewlineAndZeros)
{
	char *name = g_PlayerConfigsArray[0].base.name;
	// The field is filled with a visible character so that the zeros expected below can only come
	// from the handler.
	memset(name, 'z', sizeof(g_PlayerConfigsArray[0].base.name));
	// Fourteen characters are typed: A to K are kept, there is no room for a newline, and the last
	// 4 of the field's 15 bytes become zero.
	keyboard(mpPlayerNameMenuHandler, MENUOP_SETTEXT, "ABCDEFGHIJKLMN");
	EXPECT_EQ(std::string("ABCDEFGHIJK\0\0\0\0", 15), std::string(name, 15));
	// A name shorter than 11 characters gets a newline: "Bob" takes 3 bytes, the newline 1, and
	// the other 11 of the 15 must be zero, with nothing left of the longer name before it.
	keyboard(mpPlayerNameMenuHandler, MENUOP_SETTEXT, "Bob");
	EXPECT_EQ(std::string("Bob\n\0\0\0\0\0\0\0\0\0\0\0", 15), std::string(name, 15));
	// The edit buffer takes the name up to its newline and zeros the rest of its 11 bytes.
	EXPECT_EQ(std::string("Bob\0\0\0\0\0\0\0\0", 11), keyboard(mpPlayerNameMenuHandler, MENUOP_GETTEXT, ""));
	// A full field with no newline and no terminator is read within its bytes.
	memset(name, 'Q', 15);
	EXPECT_EQ(std::string(11, 'Q'), keyboard(mpPlayerNameMenuHandler, MENUOP_GETTEXT, ""));

	g_MenuData.root = 0;
	// The team name handler finds the name to edit through the menu's slotindex, here team 3, so
	// this has to be set before the keyboard is called.
	g_Menus[0].scratch.mpsetup.slotindex = 3;
	char *team = g_BossFile.teamnames[3];
	memset(team, 'T', 12);
	EXPECT_EQ(std::string(11, 'T'), keyboard(mpTeamNameMenuHandler, MENUOP_GETTEXT, ""));
	keyboard(mpTeamNameMenuHandler, MENUOP_SETTEXT, "Reds and Blues");
	// Team names are 12 bytes. "Reds and Blues" is cut to its first 11 characters, "Reds and Bl",
	// and the twelfth byte is the terminator.
	EXPECT_EQ(std::string("Reds and Bl\0", 12), std::string(team, 12));
	// Storing a team name also marks bit 0x02 in modifiedfiles. SetUp cleared the field, so the
	// bit comes from the keyboard call above.
	EXPECT_EQ(0x02u, g_Vars.modifiedfiles & 0x02u);
	keyboard(mpTeamNameMenuHandler, MENUOP_SETTEXT, "Red");
	EXPECT_EQ(std::string("Red\n\0\0\0\0\0\0\0\0", 12), std::string(team, 12));
	// The row's text number picks the team: 22024 + 3 is team 3. The displayed name loses the
	// newline that the stored one keeps.
	menuitem row(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(22024 + 3), menuref(), nullptr);
	EXPECT_STREQ("Red", mpMenuTextTeamName(&row));
}

// The handlers draw their assignments at random, so the test checks rules that hold for any draw,
// not exact teams. Each mix of participants runs with 40 fixed seeds, which makes a failure
// repeatable from the seed in its message.
TEST_F(MpSetupMenu, AutomaticTeamsKeepCapsAndLeaveNoTeamEmpty)
{
	struct Case {
		s32 humans, sims, teams;
	} cases[] = {{1, 4, 2}, {2, 3, 2}, {1, 6, 3}, {4, 5, 4}, {1, 3, 4}};
	for (const Case &c : cases) {
		for (u64 seed = 0; seed < 40; seed++) {
			mpClearAllParticipants();
			participants(c.humans, c.sims);
			rngSetSeed(seed);
			s_Calls.clear();
			MenuItemHandler h = c.teams == 2 ? menuhandlerMpTwoTeams
				: c.teams == 3              ? menuhandlerMpThreeTeams
											: menuhandlerMpFourTeams;
			call(h, MENUOP_SET);
			const s32 n = c.humans + c.sims;
			// The largest fair team is the participant count divided by the teams, rounded up. For
			// 1 human and 4 simulants in 2 teams this is (2 + 5 - 1) / 2 = 3, so 3 against 2
			// passes and 4 against 1 fails. With 4 participants in 4 teams the cap is 1, so each
			// team gets exactly one.
			const s32 cap = (c.teams + n - 1) / c.teams;
			s32 members[8] = {};
			for (s32 i = 0; i < n; i++) {
				const s32 t = mpGetChrConfigBySlotNum(i)->team;
				// This stops the test before the team number is used as an index: a bad value
				// would otherwise count outside the array.
				ASSERT_LT(t, c.teams);
				members[t]++;
			}
			for (s32 t = 0; t < c.teams; t++) {
				EXPECT_LE(members[t], cap) << c.humans << "+" << c.sims << " seed " << seed;
				EXPECT_GT(members[t], 0) << c.humans << "+" << c.sims << " seed " << seed << " team " << t;
			}
			// A successful assignment closes the dialog exactly once, and does nothing else that
			// is recorded.
			EXPECT_EQ(std::vector<std::string>{"pop"}, s_Calls);
		}
	}
	// With no participants nothing is assigned and the dialog stays.
	mpClearAllParticipants();
	s_Calls.clear();
	call(menuhandlerMpTwoTeams, MENUOP_SET);
	EXPECT_TRUE(s_Calls.empty());
}

TEST_F(MpSetupMenu, HumansVersusSimulantsPairsAndMaximumTeams)
{
	participants(3, 4);
	call(menuhandlerMpHumansVsSimulants, MENUOP_SET);
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(0, mpParticipantConfig(i)->team);
	}
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(1, mpParticipantConfig(MP_MAX_PLAYERS + i)->team);
	}

	mpClearAllParticipants();
	participants(2, 5);
	call(menuhandlerMpHumanSimulantPairs, MENUOP_SET);
	EXPECT_EQ(0, mpParticipantConfig(0)->team);
	EXPECT_EQ(1, mpParticipantConfig(1)->team);
	// The simulants are dealt to the humans in turn: with 2 humans, simulant i joins team i % 2,
	// so five simulants give 0, 1, 0, 1, 0.
	const u8 want[] = {0, 1, 0, 1, 0};
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(want[i], mpParticipantConfig(MP_MAX_PLAYERS + i)->team) << i;
	}

	// No human in play: every simulant in team 0 (no division by the human count).
	mpClearAllParticipants();
	participants(0, 3);
	// The teams start at 5 so that the expected 0 has to be written by the handler, not left over
	// from the zeroed configurations.
	for (s32 i = 0; i < 3; i++) {
		mpParticipantConfig(MP_MAX_PLAYERS + i)->team = 5;
	}
	call(menuhandlerMpHumanSimulantPairs, MENUOP_SET);
	for (s32 i = 0; i < 3; i++) {
		EXPECT_EQ(0, mpParticipantConfig(MP_MAX_PLAYERS + i)->team);
	}

	mpClearAllParticipants();
	participants(1, 9);
	call(menuhandlerMpMaximumTeams, MENUOP_SET);
	// The number of teams depends on the scenario, so it is asked for instead of fixed, and it
	// must be above 0 before it is used as a divisor. Ten participants then wrap round it:
	// participant i gets team i % max.
	const s32 max = scenarioGetMaxTeams();
	ASSERT_GT(max, 0);
	for (s32 i = 0; i < 10; i++) {
		EXPECT_EQ(i % max, mpGetChrConfigBySlotNum(i)->team) << i;
	}
}

TEST_F(MpSetupMenu, TeamSlotsFollowTheTeamsOptionAndParticipants)
{
	participants(1, 1);
	// The lone simulant is the second participant, so row 1 below must read and write this
	// configuration although it sits at pool slot MP_MAX_PLAYERS.
	mpParticipantConfig(MP_MAX_PLAYERS)->team = 2;
	snprintf(g_BossFile.teamnames[2], 12, "Greens\n");
	EXPECT_EQ(0u, call(menuhandlerMpTeamSlot, MENUOP_CHECKDISABLED, 0, 1));
	EXPECT_EQ(1u, call(menuhandlerMpTeamSlot, MENUOP_CHECKDISABLED, 0, 2)) << "no third participant";
	menuitem slot1(MENUITEMTYPE_DROPDOWN, 1, 0, menuref(), menuref(), menuhandlerMpTeamSlot);
	handlerdata d = {};
	menuhandlerMpTeamSlot(MENUOP_GETSELECTEDINDEX, &slot1, &d);
	EXPECT_EQ(2u, d.dropdown.value);
	d.dropdown.value = 2;
	EXPECT_STREQ("Greens", (const char *)menuhandlerMpTeamSlot(MENUOP_GETOPTIONTEXT, &slot1, &d));
	menuitem slot5(MENUITEMTYPE_DROPDOWN, 5, 0, menuref(), menuref(), menuhandlerMpTeamSlot);
	menuhandlerMpTeamSlot(MENUOP_GETSELECTEDINDEX, &slot5, &d);
	// A row without a participant answers 255, which is no team's index, instead of leaving the
	// value from the row before.
	EXPECT_EQ(255u, d.dropdown.value);
	d.dropdown.value = 3;
	menuhandlerMpTeamSlot(MENUOP_SET, &slot1, &d);
	EXPECT_EQ(3, mpParticipantConfig(MP_MAX_PLAYERS)->team);

	g_MpSetup.options = 0;
	EXPECT_EQ(1u, call(menuhandlerMpTeamSlot, MENUOP_CHECKDISABLED, 0, 1));
	EXPECT_EQ(1u, call(menuhandlerMpTeamsLabel, MENUOP_CHECKDISABLED));
	// With teams off, the option text is a bare newline even though index 2 still has the name
	// "Greens".
	d.dropdown.value = 2;
	EXPECT_STREQ("\n", (const char *)menuhandlerMpTeamSlot(MENUOP_GETOPTIONTEXT, &slot1, &d));
	// The teams box: its bit, and no teams in the two scenarios without them.
	call(menuhandlerMpTeamsEnabled, MENUOP_SET, 1, 0, MPOPTION_TEAMSENABLED);
	EXPECT_EQ((u32)MPOPTION_TEAMSENABLED, g_MpSetup.options);
	EXPECT_EQ(0u, call(menuhandlerMpTeamsEnabled, MENUOP_CHECKDISABLED));
	// The box's disabled state follows the scenario alone here, as the teams option is on through
	// both checks.
	for (s32 sc : {MPSCENARIO_KINGOFTHEHILL, MPSCENARIO_CAPTURETHECASE}) {
		g_MpSetup.scenario = (u8)sc;
		EXPECT_EQ(1u, call(menuhandlerMpTeamsEnabled, MENUOP_CHECKDISABLED)) << sc;
	}
}

TEST_F(MpSetupMenu, AnIntegratedHeadLeavesOneCarouselEntry)
{
	EXPECT_TRUE(mpBodyHasIntegratedHead(152));
	EXPECT_TRUE(mpBodyHasIntegratedHead(200));
	// The head starts at 4 so that a change made by the carousel would show. With an integrated
	// head there is one entry, and setting index 2 leaves the 4 in place.
	g_PlayerConfigsArray[0].base.mpbodynum = 152;
	g_PlayerConfigsArray[0].base.mpheadnum = 4;
	menuitem item(MENUITEMTYPE_CAROUSEL, 0, 0, menuref(), menuref(), menuhandlerMpCharacterHead);
	handlerdata d = {};
	menuhandlerMpCharacterHead(MENUOP_GETOPTIONCOUNT, &item, &d);
	EXPECT_EQ(1, d.carousel.value);
	d.carousel.value = 2;
	menuhandlerMpCharacterHead(MENUOP_SET, &item, &d);
	EXPECT_EQ(4, g_PlayerConfigsArray[0].base.mpheadnum) << "the carousel changes nothing";
}

TEST_F(MpSetupMenu, ReadySavesOnlyAnExistingPlayerFile)
{
	handlerdata d = {};
	menudialogMpReady(MENUOP_DIALOGOPEN, &g_MpReadyMenuDialog, &d);
	// A file counts as existing only when the guid has both parts. Id 7 with device 0 is treated
	// like no file, so opening the ready dialog saves nothing until the device is filled in too.
	g_PlayerConfigsArray[0].fileguid = {7, 0};
	menudialogMpReady(MENUOP_DIALOGOPEN, &g_MpReadyMenuDialog, &d);
	EXPECT_TRUE(s_Calls.empty()) << "no file, or a file id without a device";
	g_PlayerConfigsArray[0].fileguid = {7, 0x1234};
	menudialogMpReady(MENUOP_DIALOGOPEN, &g_MpReadyMenuDialog, &d);
	EXPECT_EQ(std::vector<std::string>{"file 7 3 0"}, s_Calls);

	// Save: an existing file asks first, a new one chooses its place.
	s_Calls.clear();
	s_Pushed.clear();
	call(menuhandlerMpSavePlayer, MENUOP_SET);
	ASSERT_EQ(1u, s_Pushed.size());
	EXPECT_EQ(&g_MpSavePlayerMenuDialog, s_Pushed[0]);
	// With an empty guid there is nothing to overwrite, so the save goes straight to the location
	// dialog: context 6, file type 2.
	g_PlayerConfigsArray[0].fileguid = {0, 0};
	s_Calls.clear();
	call(menuhandlerMpSavePlayer, MENUOP_SET);
	EXPECT_EQ(std::vector<std::string>{"location 6 2"}, s_Calls);
}

TEST_F(MpSetupMenu, APlayerFileInUseOpensErrorFiveAndChangesNothing)
{
	static filelist list = {};
	memset(&list, 0, sizeof(list));
	list.filetype = FILETYPE_MPPLAYER;
	list.numfiles = 2;
	list.files[0] = {11, 0x55, "Ann\n"};
	list.files[1] = {12, 0x55, "Ben\n"};
	// The file list is a global pointer. It is kept here and put back at the end, so later tests
	// do not read this test's two files.
	filelist *saved = g_FileLists[0];
	g_FileLists[0] = &list;
	// Players 0 and 1 are in play and player 2 is not. Player 1 holds file 11 and player 2 holds
	// file 12, which gives one file that must be refused and one that can be taken over.
	participants(2, 0);
	g_PlayerConfigsArray[1].fileguid = {11, 0x55};
	snprintf(g_PlayerConfigsArray[2].base.name, 15, "Cy\n");
	g_PlayerConfigsArray[2].fileguid = {12, 0x55};

	call(mpLoadPlayerMenuHandler, MENUOP_SET, 0);
	// The error is the only recorded call: the list stays open, no load is started, and player 1
	// still has the file.
	EXPECT_EQ(std::vector<std::string>{"error 5"}, s_Calls);
	EXPECT_EQ(11, g_PlayerConfigsArray[1].fileguid.fileid);

	// A file an inactive player holds: that player is reset, then the file loads for the menu player.
	s_Calls.clear();
	call(mpLoadPlayerMenuHandler, MENUOP_SET, 1);
	EXPECT_EQ((std::vector<std::string>{"pop", "file 12 101 0"}), s_Calls);
	EXPECT_EQ(0, g_PlayerConfigsArray[2].fileguid.fileid);
	EXPECT_STREQ("Ben", (const char *)call(mpLoadPlayerMenuHandler, MENUOP_GETOPTIONTEXT, 1));
	// The conditional turns the result round: a row past the two files must return 0, which
	// becomes 1 and matches the 0u only when the handler did return text. It is written against
	// the value 0 on the left.
	EXPECT_EQ(0u, call(mpLoadPlayerMenuHandler, MENUOP_GETOPTIONTEXT, 9) ? 0u : 1u);
	g_FileLists[0] = saved;
}

TEST_F(MpSetupMenu, StatisticsTexts)
{
	char buf[64];
	// Counts up to 100000 are shown in full. Above that they are cut to whole thousands, as long
	// as these do not exceed 100000: 100000999 / 1000 is 100000, still "K". At 100001000 the
	// thousands reach 100001 and the text changes to whole millions, "100M".
	struct {
		u32 v;
		const char *want;
	} ammo[] = {{0, "0\n"}, {100000, "100000\n"}, {100001, "100K\n"}, {100000999, "100000K\n"},
		{100001000, "100M\n"}};
	for (auto &c : ammo) {
		mpFormatAmmoUsed(buf, sizeof(buf), c.v);
		EXPECT_STREQ(c.want, buf) << c.v;
	}
	// Two values have fixed texts: 0 and 0x7fffffff. Below a day the form is
	// hours:minutes.seconds, so 3661 is 1 hour, 1 minute and 1 second. From a day on it is
	// days:hours:minutes and the seconds are dropped: 86401 gives "1:00:00", and 0x7ffffffe is
	// 24855 days, 3 hours and 14 minutes.
	struct {
		u32 v;
		const char *want;
	} times[] = {{0, "--:--\n"}, {0x7fffffff, "==:==\n"}, {0x7ffffffe, "24855:03:14"}, {3661, "1:01.01"},
		{86399, "23:59.59"}, {86401, "1:00:00"}};
	for (auto &c : times) {
		mpFormatPlayTime(buf, sizeof(buf), c.v);
		EXPECT_STREQ(c.want, buf) << c.v;
	}
	// The value is in tenths and is cut, not rounded. 9999 is 999.9; from 10000 the decimal goes,
	// and larger values move to K and M with one decimal while the leading part is short: 123456
	// is 12345.6, shown as "12.3K", and 1234567 is shown as "123K".
	struct {
		u32 v;
		const char *want;
	} damage[] = {{9999, "999.9"}, {10000, "1000"}, {123456, "12.3K"}, {1234567, "123K"},
		{12345678, "1.2M"}, {123456789, "12M"}};
	for (auto &c : damage) {
		mpFormatDamageValue(buf, 8, c.v);
		EXPECT_STREQ(c.want, buf) << c.v;
	}
	// Every form stays inside a small destination.
	mpFormatPlayTime(buf, 4, 0x7ffffffe);
	// A destination of 4 bytes holds 3 characters and the terminator, whatever the full length of
	// the text.
	EXPECT_EQ(3u, strlen(buf));

	// Both statistics are stored in tenths, so 456 reads as 45.6 percent and 123 as 12.3 km. The
	// label's text number decides which one is shown.
	g_PlayerConfigsArray[0].accuracy = 456;
	g_PlayerConfigsArray[0].distance = 123;
	menuitem acc(MENUITEMTYPE_LABEL, 0, 0, menuref(20628), menuref(), nullptr);
	EXPECT_STREQ("45.6%", mpMenuTextStatValue(&acc));
	menuitem dist(MENUITEMTYPE_LABEL, 0, 0, menuref(20637), menuref(), nullptr);
	EXPECT_STREQ("12.3km\n", mpMenuTextStatValue(&dist));

	// The username and password rows only for title 20.
	EXPECT_EQ(1u, call(menuhandlerMpUsernamePassword, MENUOP_CHECKHIDDEN));
	g_PlayerConfigsArray[0].title = 20;
	EXPECT_EQ(0u, call(menuhandlerMpUsernamePassword, MENUOP_CHECKHIDDEN));
}

TEST_F(MpSetupMenu, ControlAndDisplayBits)
{
	u16 &options = g_PlayerConfigsArray[0].options;
	options = 0;
	// Bit 0x1 is the opposite of its box.
	EXPECT_EQ(1u, call(menuhandlerMpControlCheckbox, MENUOP_GET, 0, 0, 0x1));
	// Unticking this box sets the bit, so 0 options read as ticked. The 0x800 box further down
	// works the usual way round, and the 0x801 after it shows that setting one bit keeps the
	// other.
	call(menuhandlerMpControlCheckbox, MENUOP_SET, 0, 0, 0x1);
	EXPECT_EQ(0x1, options);
	EXPECT_EQ(0u, call(menuhandlerMpControlCheckbox, MENUOP_GET, 0, 0, 0x1));
	call(menuhandlerMpControlCheckbox, MENUOP_SET, 1, 0, 0x800);
	EXPECT_EQ(0x801, options);
	call(menuhandlerMpControlCheckbox, MENUOP_SET, 0, 0, 0x800);
	EXPECT_EQ(0x1, options);

	call(menuhandlerMpDisplayOptionCheckbox, MENUOP_SET, 1, 0, 0x8);
	EXPECT_EQ(0x8u, g_PlayerConfigsArray[0].base.displayoptions);
	EXPECT_EQ(1u, call(menuhandlerMpDisplayOptionCheckbox, MENUOP_GET, 0, 0, 0x8));

	// Index 4 is the extended style: it stores control mode 8 and raises extcontrols. Choosing an
	// ordinary style, here 2, must also clear that flag, or the player would stay on the extended
	// controls.
	call(menuhandlerMpControlStyle, MENUOP_SET, 4);
	EXPECT_EQ(8, optionsGetControlMode(0));
	EXPECT_EQ(1, g_PlayerExtCfg[0].extcontrols);
	call(menuhandlerMpControlStyle, MENUOP_SET, 2);
	EXPECT_EQ(2, optionsGetControlMode(0));
	EXPECT_EQ(0, g_PlayerExtCfg[0].extcontrols);
	EXPECT_STREQ("Ext", (const char *)call(menuhandlerMpControlStyle, MENUOP_GETOPTIONTEXT, 4));
}

TEST_F(MpSetupMenu, EntryHubAndQuickTeam)
{
	// The setup root: the challenge list first under the challenge lock, else the advanced setup.
	g_MpPlayerNum = 1;
	// The argument decides the sound: 0 opens the root and plays it, 1 only opens the root. The
	// menu's playernum is taken from g_MpPlayerNum, which is why it is 1 here.
	func0f17fcb0(0);
	ASSERT_EQ(1u, s_Pushed.size());
	EXPECT_EQ(&g_MpAdvancedSetupMenuDialog, s_Pushed[0]);
	EXPECT_EQ((std::vector<std::string>{"root 3", "sound 32922"}), s_Calls);
	EXPECT_EQ(1, g_Menus[1].playernum);
	s_Calls.clear();
	func0f17fcb0(1);
	EXPECT_EQ(std::vector<std::string>{"root 3"}, s_Calls);
	g_MpPlayerNum = 0;

	// The advanced setup's siblings, and the challenge copies.
	EXPECT_EQ(&g_MpPlayerSetupViaAdvMenuDialog, g_MpAdvancedSetupMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpStuffMenuDialog, g_MpPlayerSetupViaAdvMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpChallengeListOrDetailsMenuDialog, g_MpStuffMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpPlayerSetupViaAdvChallengeMenuDialog, g_MpAdvancedSetupViaAdvChallengeMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog, g_MpStuffViaAdvChallengeMenuDialog.nextsibling);

	handlerdata d = {};
	// One entry inside the range that is cleared and one outside it, so the check catches a loop
	// that stops short as well as one that runs too far.
	g_Vars.waitingtojoin[2] = 1;
	g_Vars.waitingtojoin[5] = 1;
	menudialogCombatSimulator(MENUOP_DIALOGOPEN, &g_CombatSimulatorMenuDialog, &d);
	EXPECT_EQ(0, g_Vars.waitingtojoin[2]);
	EXPECT_EQ(1, g_Vars.waitingtojoin[5]) << "only entries 0 to 3";
	g_Vars.waitingtojoin[5] = 0;
	menudialogMpGameSetup(MENUOP_DIALOGOPEN, &g_MpAdvancedSetupMenuDialog, &d);
	EXPECT_EQ(1, g_Vars.mpsetupmenu);
	EXPECT_EQ(1, g_Vars.usingadvsetup);
	menudialogMpQuickGo(MENUOP_DIALOGOPEN, &g_MpQuickGoMenuDialog, &d);
	EXPECT_EQ(3, g_Vars.mpsetupmenu);

	// Quick team: the mode dialog, then the mode, a combat scenario for modes 0 and 1, and its setup; each
	// replaces the one before as the setup root (all three share the menu pool's slot, which refuses a push).
	s_Pushed.clear();
	// Cleared first, so the dialog found afterwards must come from the handler. The quick team
	// dialogs are handed over through prevmenudialog and prevmenuroot, not pushed, and s_Pushed
	// staying empty confirms it.
	g_MenuData.prevmenudialog = nullptr;
	call(menuhandlerMpQuickTeam, MENUOP_SET);
	EXPECT_EQ(&g_MpQuickTeamMenuDialog, g_MenuData.prevmenudialog);
	EXPECT_EQ(MENUROOT_MPSETUP, g_MenuData.prevmenuroot);
	g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
	// The item's parameter is the mode. Mode 3 keeps the King of the Hill scenario, while mode 1
	// in the next call changes it to combat.
	call(menuhandlerMpQuickTeamOption, MENUOP_SET, 0, 3);
	EXPECT_EQ(3u, (u32)g_Vars.mpquickteam);
	EXPECT_EQ(MPSCENARIO_KINGOFTHEHILL, g_MpSetup.scenario);
	call(menuhandlerMpQuickTeamOption, MENUOP_SET, 0, 1);
	EXPECT_EQ(MPSCENARIO_COMBAT, g_MpSetup.scenario);
	EXPECT_EQ(&g_MpQuickTeamGameSetupMenuDialog, g_MenuData.prevmenudialog);
	EXPECT_TRUE(s_Pushed.empty());
	// These two globals would carry the last requested dialog into later tests, so they are reset.
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.prevmenuroot = 0;

	s_Calls.clear();
	call(menuhandlerMpDropOut, MENUOP_SET);
	EXPECT_EQ((std::vector<std::string>{"pop", "pop"}), s_Calls);
}

TEST_F(MpSetupMenu, SimulantSlotsOpenTheEditorOrTheList)
{
	participants(1, 1);
	s_Pushed.clear();
	// Slot 0 holds the simulant and opens the editor; slot 1 is empty and opens the list of
	// simulants to add. The slot is kept in slotindex, so after the second call it is 1.
	call(menuhandlerMpSimulantSlot, MENUOP_SET, 0, 0);
	call(menuhandlerMpSimulantSlot, MENUOP_SET, 0, 1);
	ASSERT_EQ(2u, s_Pushed.size());
	EXPECT_EQ(&g_MpEditSimulantMenuDialog, s_Pushed[0]);
	EXPECT_EQ(&g_MpAddSimulantMenuDialog, s_Pushed[1]);
	EXPECT_EQ(1, g_Menus[0].scratch.mpsetup.slotindex);
	EXPECT_EQ(1u, call(menuhandlerMpSimulantSlot, MENUOP_CHECKHIDDEN, 0, 32));
	snprintf(g_BotConfigsArray[0].base.name, 15, "Sim\n");
	menuitem row(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(), menuref(), menuhandlerMpSimulantSlot);
	EXPECT_STREQ("Sim", mpMenuTextSimulantName(&row));
	row.param = 1;
	EXPECT_STREQ("", mpMenuTextSimulantName(&row));

	s_Pushed.clear();
	call(menuhandlerMpAddSimulant, MENUOP_SET);
	// Adding from the general row names no slot, which slotindex shows as -1, unlike the 1 left by
	// choosing an empty slot above.
	EXPECT_EQ(-1, g_Menus[0].scratch.mpsetup.slotindex);
	ASSERT_EQ(1u, s_Pushed.size());
	EXPECT_EQ(&g_MpAddSimulantMenuDialog, s_Pushed[0]);
}

TEST_F(MpSetupMenu, EndOfMatchRootByTeamsLockAndCheatsAndTheSaveOffer)
{
	// The table fixes the order of the decisions. With teams off, the individual dialog is shown
	// whatever the lock or cheats. With teams on, only lock type 5 leads to the challenge dialogs,
	// and there an active cheat comes before success or failure.
	struct Case {
		u32 options;
		u8 locktype;
		u32 cheats;
		const menudialogdef *want;
	} cases[] = {
		{0, 0, 0, &g_MpEndscreenIndGameOverMenuDialog},
		{0, 5, 1, &g_MpEndscreenIndGameOverMenuDialog},
		{MPOPTION_TEAMSENABLED, 0, 1, &g_MpEndscreenTeamGameOverMenuDialog},
		{MPOPTION_TEAMSENABLED, 5, 1, &g_MpEndscreenChallengeCheatedMenuDialog},
		{MPOPTION_TEAMSENABLED, 5, 0, &g_MpEndscreenChallengeFailedMenuDialog},
	};
	for (const Case &c : cases) {
		g_MpSetup.options = c.options;
		g_BossFile.locktype = c.locktype;
		g_CheatsActiveBank0 = c.cheats;
		EXPECT_EQ(c.want, mpEndscreenRootDialog()) << c.options << " " << (int)c.locktype << " " << c.cheats;
	}
	g_CheatsActiveBank0 = 0;

	// Each menu shows the result player it was given; a player without a file is offered the save.
	g_MpSetup.options = 0;
	g_BossFile.locktype = 0;
	g_PlayerConfigsArray[1].options = 0;
	g_PlayerConfigsArray[2].options = 0;
	g_PlayerConfigsArray[2].fileguid = {9, 3};
	g_MpPlayerNum = 1;
	s_Pushed.clear();
	s_Calls.clear();
	// The first argument is the player whose results are shown and the second the player whose
	// menu and configuration are used: menu 1 shows player 3, and configuration 1 gets the save
	// offer, bit 0x4000. The call also sets paused to 2, the value that stops the pause menu from
	// opening.
	mpPushEndscreenDialog(3, 1);
	EXPECT_EQ(3, g_Menus[1].playernum);
	EXPECT_EQ(2, g_MpSetup.paused);
	ASSERT_EQ(1u, s_Pushed.size());
	EXPECT_EQ(&g_MpEndscreenIndGameOverMenuDialog, s_Pushed[0]);
	EXPECT_EQ(std::vector<std::string>{"root 5"}, s_Calls);
	EXPECT_EQ(0x4000, g_PlayerConfigsArray[1].options & 0x4000);
	// Configuration 2 has a complete file guid, so its 0x4000 bit stays clear.
	mpPushEndscreenDialog(0, 2);
	EXPECT_EQ(0, g_PlayerConfigsArray[2].options & 0x4000) << "a player with a file";
	g_MpPlayerNum = 0;
	g_MpSetup.paused = 0;
}

TEST_F(MpSetupMenu, PauseTogglesTheGuiPauseMenuUntilTheMatchEnds)
{
	static player p = {};
	player *saved = g_Vars.currentplayer;
	const s32 savednum = g_Vars.currentplayernum;
	// The pause code works on the current player, so an empty one is put in place and the earlier
	// pointer and number are restored at the end.
	g_Vars.currentplayer = &p;
	g_Vars.currentplayernum = 0;
	s_PauseOpen = 0;
	g_MpSetup.paused = 0;
	mpPushPauseDialog();
	mpPushPauseDialog();
	EXPECT_EQ((std::vector<std::string>{"pause open", "pause close"}), s_Calls);
	s_Calls.clear();
	// A paused value of 2 and the end screen flag are tested one at a time, since either alone
	// must block the pause menu.
	g_MpSetup.paused = 2;
	mpPushPauseDialog();
	g_MpSetup.paused = 0;
	g_MainIsEndscreen = 1;
	mpPushPauseDialog();
	g_MainIsEndscreen = 0;
	EXPECT_TRUE(s_Calls.empty()) << "nothing once the match or the stage has ended";
	g_Vars.currentplayer = saved;
	g_Vars.currentplayernum = savednum;
}

TEST_F(MpSetupMenu, QuickTeamPlacesThePlayersByModeAndTheFinishOpensQuickGo)
{
	// For each mode: whether teams are switched on, the team of players 0 to 3, and the simulants
	// left. A 7 means untouched, because the configurations are set to 7 before the call.
	struct Case {
		u32 mode;
		bool teams;
		std::vector<u8> want; // players 0..3
		s32 botsLeft;
	} cases[] = {
		{0, false, {7, 7, 7, 7}, 0},
		{1, false, {7, 7, 7, 7}, 0},
		{2, true, {5, 6, 0, 1}, 0}, // an entry outside the eight teams is held to team 0
		{3, true, {0, 0, 0, 0}, 0},
		{4, true, {0, 1, 2, 3}, 0},
		{5, false, {7, 7, 7, 7}, 3}, // the challenges' setup: untouched
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		mpClearAllParticipants();
		participants(4, 0);
		// Three simulants are added so that removing them can be seen: modes 0 to 4 must end with
		// none, mode 5 with the same 3.
		for (s32 i = 0; i < 3; i++) {
			mpCreateBotFromProfile(i, 0);
		}
		ASSERT_EQ(3, mpGetActiveBotCount());
		for (s32 i = 0; i < MAX_MPPLAYERCONFIGS; i++) {
			g_PlayerConfigsArray[i].base.team = 7;
		}
		// Only mode 2 reads these entries. Player 2's entry is 9, which is not one of the teams 0
		// to 7, so that player gets team 0; the others get 5, 6 and 1.
		const s8 entries[8] = {5, 6, 9, 1, 2, 2, 2, 2};
		memcpy(g_Vars.mpplayerteams, entries, sizeof(entries));
		g_MpSetup.options = 0;
		g_Vars.mpquickteam = c.mode;
		mpConfigureQuickTeamPlayers();
		EXPECT_EQ(c.teams, (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0);
		for (s32 i = 0; i < 4; i++) {
			EXPECT_EQ(c.want[i], g_PlayerConfigsArray[i].base.team) << i;
		}
		EXPECT_EQ(c.botsLeft, mpGetActiveBotCount());
	}

	// Mode 3 through the finish and the match start's simulants: every configuration in team 1, players in 0.
	mpClearAllParticipants();
	participants(2, 0);
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	g_Vars.mpquickteam = 3;
	g_Vars.mpquickteamnumsims = 2;
	g_Vars.mpsimdifficulty = 1;
	g_MenuData.prevmenudialog = nullptr;
	EXPECT_EQ(1u, call(menuhandlerMpFinishedSetup, MENUOP_CHECKPREFOCUSED));
	call(menuhandlerMpFinishedSetup, MENUOP_SET);
	EXPECT_EQ(&g_MpQuickGoMenuDialog, g_MenuData.prevmenudialog);
	EXPECT_EQ(MENUROOT_MPSETUP, g_MenuData.prevmenuroot);
	mpConfigureQuickTeamSimulants();
	EXPECT_EQ(2, mpGetActiveBotCount());
	// The loop covers the whole array, not just the 2 simulants in play: the team is set on unused
	// configurations too.
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		EXPECT_EQ(1, g_BotConfigsArray[i].base.team) << "configuration " << i;
	}
	EXPECT_EQ(0, g_PlayerConfigsArray[0].base.team);
	EXPECT_EQ(0, g_PlayerConfigsArray[1].base.team);
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.prevmenuroot = 0;
	g_Vars.mpquickteam = 0;
}

TEST_F(MpSetupMenu, QuickTeamDropdownsShowForTheirModesAndStoreTheirChoices)
{
	// The setup's weapons row opens the quick team's weapons, showing the set's name; the finish takes the focus.
	const menuitem *weapons = nullptr;
	// The row is found by its text number instead of its position, so adding or moving rows does
	// not break the test. The kind is checked first because the number means nothing for other
	// kinds of reference.
	for (const menuitem *row = g_MpQuickTeamGameSetupMenuDialog.items; row->type != MENUITEMTYPE_END; row++) {
		if (row->param2.kind == MENUREF_NUMBER && row->param2.value == 20503) {
			weapons = row;
		}
	}
	ASSERT_NE(nullptr, weapons);
	EXPECT_EQ(&g_MpQuickTeamWeaponsMenuDialog, weapons->dialogdef);
	EXPECT_EQ(MENUREF_ITEMFN, weapons->param3.kind);
	EXPECT_EQ(&mpMenuTextWeaponSetName, weapons->param3.itemfn);

	// Hidden per mode 0..4: separator, team, number, per team, difficulty.
	const char *const hidden[] = {"11111", "01010", "00111", "01010", "01100"};
	// The handlers stand in the order of the characters in the strings above, one string per mode.
	// Mode 3 is "01010": the separator, number and difficulty show, while the player team and
	// per-team rows are hidden.
	const MenuItemHandler handlers[] = {menuhandlerQuickTeamSeparator, menuhandlerPlayerTeam,
		menuhandlerMpNumberOfSimulants, menuhandlerMpSimulantsPerTeam, mpQuickTeamSimulantDifficultyHandler};
	for (u32 mode = 0; mode < 5; mode++) {
		g_Vars.mpquickteam = mode;
		for (s32 h = 0; h < 5; h++) {
			EXPECT_EQ(hidden[mode][h] == '1', call(handlers[h], MENUOP_CHECKHIDDEN) != 0) << mode << " " << h;
		}
	}

	handlerdata d = {};
	menuitem item(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(), menuref(), nullptr);
	menuhandlerMpNumberOfSimulants(MENUOP_GETOPTIONCOUNT, &item, &d);
	EXPECT_EQ(32u, d.dropdown.value);
	// The dropdown counts from 0 and the number of simulants from 1: index 31 reads "32", and
	// index 4 stores 5. Index 32 is past the end and leaves the 5 alone.
	d.dropdown.value = 31;
	EXPECT_STREQ("32\n", (const char *)menuhandlerMpNumberOfSimulants(MENUOP_GETOPTIONTEXT, &item, &d));
	d.dropdown.value = 4;
	menuhandlerMpNumberOfSimulants(MENUOP_SET, &item, &d);
	EXPECT_EQ(5, g_Vars.mpquickteamnumsims);
	d.dropdown.value = 32;
	menuhandlerMpNumberOfSimulants(MENUOP_SET, &item, &d);
	EXPECT_EQ(5, g_Vars.mpquickteamnumsims) << "past the options";
	menuhandlerMpNumberOfSimulants(MENUOP_GETSELECTEDINDEX, &item, &d);
	EXPECT_EQ(4u, d.dropdown.value);

	menuhandlerMpSimulantsPerTeam(MENUOP_GETOPTIONCOUNT, &item, &d);
	EXPECT_EQ(2u, d.dropdown.value);
	d.dropdown.value = 1;
	menuhandlerMpSimulantsPerTeam(MENUOP_SET, &item, &d);
	// Stored as index plus one, like the number of simulants above: index 1 means 2 per team.
	EXPECT_EQ(2, g_Vars.unk0004a0);

	// A player's team: the boss file's names read within their 12 bytes, the entry of the item's player.
	memcpy(g_BossFile.teamnames[3], "ABCDEFGHIJKL", 12);
	memcpy(g_BossFile.teamnames[4], "Red\n", 5);
	item.param = 2;
	d.dropdown.value = 3;
	EXPECT_STREQ("ABCDEFGHIJKL", (const char *)menuhandlerPlayerTeam(MENUOP_GETOPTIONTEXT, &item, &d));
	d.dropdown.value = 4;
	EXPECT_STREQ("Red", (const char *)menuhandlerPlayerTeam(MENUOP_GETOPTIONTEXT, &item, &d));
	menuhandlerPlayerTeam(MENUOP_SET, &item, &d);
	EXPECT_EQ(4, g_Vars.mpplayerteams[2]);
	d.dropdown.value = 8;
	menuhandlerPlayerTeam(MENUOP_SET, &item, &d);
	EXPECT_EQ(4, g_Vars.mpplayerteams[2]) << "only the eight teams";

	// Difficulty: the first six profiles whose feature is unlocked; the choice stores the profile.
	s32 unlocked = 0;
	// The expected count is worked out from the same unlock check, so the test does not depend on
	// which features are unlocked, as long as there are at least two for the choice below.
	for (s32 i = 0; i < 6; i++) {
		unlocked += challengeIsFeatureUnlocked(g_BotProfiles[i].requirefeature) ? 1 : 0;
	}
	item.param = 0;
	mpQuickTeamSimulantDifficultyHandler(MENUOP_GETOPTIONCOUNT, &item, &d);
	EXPECT_EQ((uintptr_t)unlocked, d.dropdown.value);
	ASSERT_GT(unlocked, 1);
	d.dropdown.value = 1;
	mpQuickTeamSimulantDifficultyHandler(MENUOP_SET, &item, &d);
	const s32 chosen = g_Vars.mpsimdifficulty;
	// A list position is not a profile number when a profile is locked. If profile 1 were locked
	// and 0 and 2 unlocked, position 1 would store 2. The read back below must then turn the
	// stored profile into position 1 again.
	EXPECT_TRUE(chosen >= 1 && chosen < 6);
	mpQuickTeamSimulantDifficultyHandler(MENUOP_GETSELECTEDINDEX, &item, &d);
	EXPECT_EQ(1u, d.dropdown.value);
	g_Vars.mpquickteam = 0;
}

TEST_F(MpSetupMenu, TheCharacterPreviewFollowsTheDialogTheListAndTheCarousel)
{
	// Body 3 is used below, so the test cannot go on with fewer than four bodies.
	ASSERT_GT(mpGetNumBodies(), 3);
	menumodel &m = g_Menus[0].menumodel;
	memset(&m, 0, sizeof(m));
	mpchrconfig &cfg = g_PlayerConfigsArray[0].base;
	mpchrSetBodyByIndex(&cfg, 1);
	mpchrSetHeadByIndex(&cfg, 2);
	handlerdata d = {};
	mpCharacterSelectDialogHandler(MENUOP_DIALOGOPEN, &g_MpCharacterMenuDialog, &d);
	EXPECT_EQ(1, mpsetupmenuPreviewBodyNum());
	EXPECT_EQ(2, mpsetupmenuPreviewHeadNum());
	EXPECT_EQ(16, m.loaddelay) << "the body preview as prefocused";
	EXPECT_FLOAT_EQ(35.0f, m.curposx);
	EXPECT_FLOAT_EQ(35.0f, m.newposx);
	EXPECT_FLOAT_EQ(-4.5f, m.newposy);
	EXPECT_FLOAT_EQ(0.0018f, m.curscale);
	EXPECT_FLOAT_EQ(-0.2f, m.newroty);
	EXPECT_EQ(60, m.rottimer60);
	EXPECT_EQ(120, m.zoomtimer60);
	EXPECT_EQ(1u, m.configuring);

	// Moving over a body previews it with its default head; the configuration keeps its own.
	menuitem list(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpCharacterBodyListHandler);
	// Moving the focus changes only the preview. The configuration still has body 1 and head 2, so
	// leaving the list without choosing needs nothing undone.
	d.list.value = 3;
	mpCharacterBodyListHandler(MENUOP_LISTITEMFOCUS, &list, &d);
	EXPECT_EQ(3, mpsetupmenuPreviewBodyNum());
	EXPECT_EQ(mpDefaultHeadForBody(3), mpsetupmenuPreviewHeadNum());
	EXPECT_EQ(1, cfg.mpbodynum);
	EXPECT_EQ(2, cfg.mpheadnum);

	// Choosing it sets it, previews it and starts the row's reveal.
	m.removingpiece = 1;
	// Unlike the focus, this writes the configuration, and the preview must then agree with it. A
	// piece being removed is cancelled, which is why removingpiece is set to 1 first.
	d.list.value = 3;
	mpCharacterBodyListHandler(MENUOP_SET, &list, &d);
	EXPECT_EQ(3, cfg.mpbodynum);
	EXPECT_EQ(cfg.mpheadnum, mpsetupmenuPreviewHeadNum());
	EXPECT_EQ(8, m.loaddelay);
	EXPECT_EQ(0, m.removingpiece);
	bool revealed = false;
	// The timer may be in any of the slots, so the test looks for one that belongs to this list
	// and starts at exactly -0.4 seconds.
	for (const menudfc &t : g_Menus[0].revealtimers) {
		revealed |= t.item == &list && t.seconds == -0.4f;
	}
	EXPECT_TRUE(revealed);

	// The head's placement: loaded models reload sooner.
	menuitem carousel(MENUITEMTYPE_CAROUSEL, 0, 0, menuref(), menuref(), menuhandlerMpCharacterHead);
	d = {};
	menuhandlerMpCharacterHead(MENUOP_FOCUS, &carousel, &d);
	EXPECT_EQ(8, m.loaddelay);
	EXPECT_FLOAT_EQ(0.0f, m.newposx);
	EXPECT_FLOAT_EQ(-3.0f, m.newposy);
	EXPECT_FLOAT_EQ(0.01f, m.curscale);
	EXPECT_FLOAT_EQ(1.0f, m.newscale);
	EXPECT_FLOAT_EQ(-0.3f, m.curroty);
	EXPECT_FLOAT_EQ(30.0f, m.zoom);
	static modeldef loaded = {};
	// A body model that is already loaded shortens the delay: 3 here, against 8 just before with
	// none.
	m.bodymodeldef = &loaded;
	d.carousel.value = 0;
	menuhandlerMpCharacterHead(MENUOP_SET, &carousel, &d);
	EXPECT_EQ(3, m.loaddelay);
	EXPECT_EQ(0, cfg.mpheadnum);
	EXPECT_EQ(0, mpsetupmenuPreviewHeadNum());
	// Clears the preview, so the menu no longer points at this test's model.
	memset(&m, 0, sizeof(m));
}

TEST_F(MpSetupMenu, EndRootsForCompletedAndFailedChallengesAndACheatedOneRecordsNothing)
{
	static player p = {};
	player *saved = g_Vars.players[0];
	// A zeroed player is put in place because the result depends on whether the player has ended
	// the match. Its aborted field is 0 for the three cases and 1 in the last check.
	g_Vars.players[0] = &p;
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	g_BossFile.locktype = 5;
	g_MpChallengeIndex = 3;
	struct Case {
		s32 leader;
		u32 cheats;
		const menudialogdef *want;
		bool recorded;
	} cases[] = {
		{0, 0, &g_MpEndscreenChallengeCompletedMenuDialog, true},
		{1, 0, &g_MpEndscreenChallengeFailedMenuDialog, false},
		{0, 1, &g_MpEndscreenChallengeCheatedMenuDialog, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.leader * 10 + (s32)c.cheats);
		// The completions are cleared before each case, since the first one sets bit 0 and would
		// make the later ones look recorded.
		memset(g_MpChallenges[3].completions, 0, sizeof(g_MpChallenges[3].completions));
		s_RankedTeam = c.leader;
		// This is the second cheat bank; the end of match test above uses the first. Either one
		// must lead to the cheated dialog.
		g_CheatsActiveBank1 = c.cheats;
		EXPECT_EQ(c.want, mpEndscreenRootDialog());
		challengeConsiderMarkingComplete();
		EXPECT_EQ(c.recorded, (g_MpChallenges[3].completions[0] & 1) != 0);
	}
	// A player who ended the match is no winner.
	p.aborted = 1;
	// The same ranking and cheats as the completed case, so only the aborted player can account
	// for the failed dialog.
	s_RankedTeam = 0;
	g_CheatsActiveBank1 = 0;
	EXPECT_EQ(&g_MpEndscreenChallengeFailedMenuDialog, mpEndscreenRootDialog());
	p.aborted = 0;
	memset(g_MpChallenges[3].completions, 0, sizeof(g_MpChallenges[3].completions));
	// Back to -1, so later tests get the real rankings again.
	s_RankedTeam = -1;
	g_Vars.players[0] = saved;
}

TEST_F(MpSetupMenu, PauseChainRowsByNetworkPlayersAndLimits)
{
	EXPECT_EQ(&g_MpPausePlayerRankingMenuDialog, g_MpPauseTeamRankingsMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpPausePlayerStatsMenuDialog, g_MpPausePlayerRankingMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpPauseInventoryMenuDialog, g_MpPausePlayerStatsMenuDialog.nextsibling);
	EXPECT_EQ(&g_MpPauseControlMenuDialog, g_MpPauseInventoryMenuDialog.nextsibling);
	EXPECT_EQ(nullptr, g_MpPauseControlMenuDialog.nextsibling);

	static player a = {}, b = {};
	player *saved[2] = {g_Vars.players[0], g_Vars.players[1]};
	player *savedcur = g_Vars.currentplayer;
	const s32 savedmode = g_NetMode;
	netclient *savedlocal = g_NetLocalClient;
	g_Vars.players[0] = &a;
	// The number of local players is read from which entries are set: a null second entry makes
	// this a one-player match, and filling it in below makes it two.
	g_Vars.players[1] = nullptr;

	// Local, one player: no pause toggle, no Team, no Controls.
	g_NetMode = NETMODE_NONE;
	EXPECT_NE(0u, call(menuhandlerMpPause, MENUOP_CHECKHIDDEN, 0, 1));
	EXPECT_NE(0u, call(menuhandlerNetTeamSwitch, MENUOP_CHECKHIDDEN));
	EXPECT_NE(0u, call(menuhandlerNetPauseControls, MENUOP_CHECKHIDDEN));
	// Two local players: the toggle shows, takes the focus and pauses and resumes.
	g_Vars.players[1] = &b;
	EXPECT_EQ(0u, call(menuhandlerMpPause, MENUOP_CHECKHIDDEN, 0, 1));
	EXPECT_EQ(1u, call(menuhandlerMpPause, MENUOP_CHECKPREFOCUSED, 0, 1));
	g_MpSetup.paused = 0;
	call(menuhandlerMpPause, MENUOP_SET, 0, 1);
	EXPECT_EQ(1, g_MpSetup.paused);
	call(menuhandlerMpPause, MENUOP_SET, 0, 1);
	EXPECT_EQ(0, g_MpSetup.paused);

	// A network game: Team (with teams on) and Controls show, the toggle does not.
	g_NetMode = NETMODE_SERVER;
	EXPECT_NE(0u, call(menuhandlerMpPause, MENUOP_CHECKHIDDEN, 0, 1));
	EXPECT_EQ(0u, call(menuhandlerNetTeamSwitch, MENUOP_CHECKHIDDEN));
	EXPECT_EQ(0u, call(menuhandlerNetPauseControls, MENUOP_CHECKHIDDEN));
	g_MpSetup.options = 0;
	EXPECT_NE(0u, call(menuhandlerNetTeamSwitch, MENUOP_CHECKHIDDEN)) << "teams off";
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	s_Pushed.clear();
	call(menuhandlerNetPauseControls, MENUOP_SET);
	ASSERT_EQ(1u, s_Pushed.size());
	EXPECT_EQ(&g_NetPauseControlsMenuDialog, s_Pushed[0]);

	// The team switch sets the client's team and its configuration's, and sends the settings.
	static netclient local = {};
	local.config = &g_PlayerConfigsArray[0];
	// 0xff marks a team not chosen yet. The dropdown has no entry for it and shows index 0.
	local.settings.team = 0xff;
	g_NetLocalClient = &local;
	memcpy(g_BossFile.teamnames[0], "Alpha\n", 7);
	handlerdata d = {};
	menuitem item(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(), menuref(), menuhandlerNetTeamSwitch);
	menuhandlerNetTeamSwitch(MENUOP_GETSELECTEDINDEX, &item, &d);
	EXPECT_EQ(0u, d.dropdown.value) << "an unset team shows team 0";
	// An index past the eight teams gives the name of team 0, with its newline removed.
	d.dropdown.value = 9;
	EXPECT_STREQ("Alpha", (const char *)menuhandlerNetTeamSwitch(MENUOP_GETOPTIONTEXT, &item, &d));
	s_Calls.clear();
	d.dropdown.value = 5;
	menuhandlerNetTeamSwitch(MENUOP_SET, &item, &d);
	// The team is kept in two places, the client's settings and the player's configuration. Both
	// must change together, followed by one settings message.
	EXPECT_EQ(5, local.settings.team);
	EXPECT_EQ(5, g_PlayerConfigsArray[0].base.team);
	EXPECT_EQ(std::vector<std::string>{"settings"}, s_Calls);
	d.dropdown.value = 8;
	menuhandlerNetTeamSwitch(MENUOP_SET, &item, &d);
	EXPECT_EQ(5, local.settings.team) << "only the eight teams";

	// Ending the game: a client disconnects, anyone else ends the stage; the player is marked as having ended it.
	g_Vars.currentplayer = &a;
	for (s32 mode : {NETMODE_CLIENT, NETMODE_SERVER, NETMODE_NONE}) {
		// Cleared on each pass, so the 1 expected afterwards is set by this mode's call.
		a.aborted = 0;
		g_NetMode = mode;
		s_Calls.clear();
		call(menuhandlerMpEndGame, MENUOP_SET);
		EXPECT_EQ(1, a.aborted);
		EXPECT_EQ(std::vector<std::string>{mode == NETMODE_CLIENT ? "disconnect" : "end stage"}, s_Calls) << mode;
	}
	EXPECT_STREQ("\n", mpMenuTextWeaponDescription(nullptr)) << "no weapon focused";

	// The challenge name shows only under the challenge lock; the match time at seconds precision.
	g_BossFile.locktype = 0;
	EXPECT_NE(0u, call(menuhandler00178018, MENUOP_CHECKHIDDEN));
	g_BossFile.locktype = 5;
	EXPECT_EQ(0u, call(menuhandler00178018, MENUOP_CHECKHIDDEN));
	g_BossFile.locktype = 0;
	// 3725 seconds in sixtieths: 3600 + 120 + 5 gives 1 hour, 2 minutes and 5 seconds.
	s_StageTime60 = 3725 * 60;
	EXPECT_STREQ("1:02:05", menutextMatchTime(nullptr));

	// The players and the client are static objects of this test, and the globals still point at
	// them, so the saved values go back before it ends.
	a.aborted = 0;
	g_NetMode = savedmode;
	g_NetLocalClient = savedlocal;
	g_Vars.players[0] = saved[0];
	g_Vars.players[1] = saved[1];
	g_Vars.currentplayer = savedcur;
}

} // namespace
