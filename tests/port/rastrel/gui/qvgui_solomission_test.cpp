// The solo mission screens on the headless GUI context, opened through the
// real menu engine (dialogs pushed, the render pass handing them to the
// GUI) and driven by keys: the mission list's focus groups and Cancel
// chain, stage and difficulty choice, Start and the custom-mode edge, the
// difficulty and overview screens, the co-op and counter-op setup, and in a
// mission the pause screen, its restart confirmation, the inventory list,
// the options panel and the abort modal. The solo front end's rule and
// handlers are the test's own recording forms.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "game/briefing.h"
#include "game/gamefile.h"
#include "game/menurender.h"
#include "fs.h"
#include "gamesettings.h"
#include "gbi.h"
#include "launchsvc.h"
#include "menupool.h"
#include "qvgui_mainmenu.h"
#include "qvgui_solomission.h"
#include "../rastrel/gui/qvgui_solomission_internal.h"
#include "system.h"
#include "virtkey.h"

using namespace guitest;

extern "C" briefing g_Briefing;

// Sound ids in call order, filled by the wrapped menuPlaySound. A test clears this just before the
// key it checks, or a sound from an earlier key would satisfy played().
static std::vector<s32> s_Sounds;
// Indexed by stage (0 to 20), then difficulty (0 to 2). This table is what
// isStageDifficultyUnlocked answers from, so a test opens stages by setting entries here rather
// than through best times.
static bool s_Open[21][3];
static s32 s_AcceptCalls, s_AbortCalls;
static std::string s_BriefingIds;

extern "C" void __real_menuPlaySound(s32 menusound);
// The __wrap_ name is the linker's --wrap convention: calls to menuPlaySound land here, are
// recorded, and make no sound.
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

extern "C" char *__wrap_langGet(s32 textid)
{
	(void)textid;
	// Static, so the returned pointer stays valid after the call, and zero-filled, so it reads as
	// an empty string.
	static char empty[1];
	return empty; /* every screen shows its literal fallbacks */
}

extern "C" s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	// The unsigned cast catches both ends with one comparison: -1 becomes 4294967295, which is
	// above 20. An index outside the table counts as unlocked at any difficulty, while stage 5 at
	// difficulty 3 gives 0 without reading past its row.
	if ((u32)stageindex > 20u) {
		return 1;
	}
	return difficulty >= 0 && difficulty < 3 && s_Open[stageindex][difficulty] ? 1 : 0;
}

extern "C" void soloLoadBriefingForStageId(const char *stage_id)
{
	// The separator makes count and order visible in one string: two loads of the same stage would
	// read "id;id;".
	s_BriefingIds += std::string(stage_id) + ";";
}

extern "C" MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *, union handlerdata *)
{
	// Adds 1 for MENUOP_SET only, so other operations sent to the handler do not count as a start.
	s_AcceptCalls += operation == MENUOP_SET;
	return 0;
}

extern "C" MenuItemHandlerResult menuhandlerAbortMission(s32 operation, struct menuitem *, union handlerdata *)
{
	s_AbortCalls += operation == MENUOP_SET;
	return 0;
}

/* The player's inventory as the weapons subsystem would list it. */
static std::vector<std::string> s_Inventory;
extern "C" s32 __wrap_invGetCount(void)
{
	// A nameless item still counts here, which is how a test tells an empty list from a list of
	// blanks.
	return (s32)s_Inventory.size();
}
extern "C" char *__wrap_invGetNameByIndex(s32 index)
{
	// Points into the string held by s_Inventory, so the pointer is good only until that vector
	// changes. An empty name gives a pointer to its terminator, not null; null is kept for an
	// index out of range.
	return index >= 0 && index < (s32)s_Inventory.size() ? s_Inventory[index].data() : nullptr;
}

/* The co-op options as the console handlers would keep them; every set is recorded. */
static s32 s_Radar, s_BuddyCount, s_Buddy, s_ContinueCalls;
static std::vector<std::string> s_Sets;

// Shared body for on/off options. A get returns the value itself instead of writing it to data; a
// set stores the checkbox value and logs it as "radar=1". Gets leave no entry in s_Sets.
static MenuItemHandlerResult s_recordSwitch(const char *name, s32 *v, s32 op, union handlerdata *data)
{
	if (op == MENUOP_GET) {
		return (MenuItemHandlerResult)*v;
	}
	if (op == MENUOP_SET) {
		*v = (s32)data->checkbox.value;
		s_Sets.push_back(std::string(name) + "=" + std::to_string(*v));
	}
	return 0;
}

extern "C" MenuItemHandlerResult menuhandlerCoopRadar(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_recordSwitch("radar", &s_Radar, op, data);
}

extern "C" MenuItemHandlerResult menuhandlerCoopBuddy(s32 op, struct menuitem *, union handlerdata *data)
{
	// One buffer for every option text, so each request overwrites the text returned by the one
	// before.
	static char text[16];
	switch (op) {
	// data->list.value runs both ways: the count and selected index are written into it, while the
	// text and set operations read the option index from it. The text goes back as a pointer cast
	// to the result type.
	case MENUOP_GETOPTIONCOUNT: data->list.value = (uintptr_t)s_BuddyCount; break;
	case MENUOP_GETSELECTEDINDEX: data->list.value = (uintptr_t)s_Buddy; break;
	case MENUOP_GETOPTIONTEXT: snprintf(text, sizeof(text), "B%d", (int)data->list.value); return (MenuItemHandlerResult)text;
	case MENUOP_SET:
		s_Buddy = (s32)data->list.value;
		s_Sets.push_back("buddy=" + std::to_string(s_Buddy));
		break;
	default: break;
	}
	return 0;
}

extern "C" MenuItemHandlerResult menuhandlerBuddyOptionsContinue(s32 op, struct menuitem *, union handlerdata *)
{
	s_ContinueCalls += op == MENUOP_SET;
	return 0;
}

namespace {

QvguiSoloMissionState state(void)
{
	// A fresh snapshot on each call; a copy kept across a key press would be out of date.
	QvguiSoloMissionState s;
	qvguiSoloMissionGetState(&s);
	return s;
}

// Base fixture for the solo screens. Every test starts with no progress, a zeroed mission config
// and empty recordings, then drives the screens through push() and tapKey() and reads the outcome
// from state(), current() and the recording globals.
class SoloMission : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// Clears the registered mark first, so the following call registers the screens again for
		// this test's context.
		qvguiMenuSoloMissionResetRegistrationForTests();
		qvguiMenuSoloMissionRegister();
		menuStageReset();
		menupoolReleaseAll();
		qvguiSoloMissionReset();
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		memset(&g_Briefing, 0, sizeof(g_Briefing));
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		memset(s_Open, 0, sizeof(s_Open));
		s_Sounds.clear();
		s_AcceptCalls = s_AbortCalls = 0;
		s_BriefingIds.clear();
		s_Radar = s_Buddy = s_ContinueCalls = 0;
		s_BuddyCount = 3;
		s_Sets.clear();
	}
	void TearDown() override
	{
		// Dialogs can be stacked, so popping goes on until none is left. This runs while the menu
		// pool and the GUI context still exist, before the base class tears down.
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	void tick(void)
	{
		// The engine's render pass runs only with a menu present and comes before the GUI frame,
		// so a dialog pushed before the tick reaches the GUI within it.
		if (g_MenuData.count > 0 || g_Menus[0].curdialog) {
			// Static keeps the 4096-entry display list off the stack; each tick writes over it.
			static Gfx s_List[4096];
			menuRender(s_List);
		}
		frame();
	}
	void tapKey(SDL_Scancode sc)
	{
		// Press and release each get their own frame, so one tap costs two frames. Tests that
		// count frames have to allow for that.
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	/* Opens the dialog as the menu's root, as the main menu's solo entry leaves it. */
	void push(struct menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MAINMENU);
		// Two frames pass before any key is sent, so tests read the state of a screen that has
		// already been drawn.
		tick();
		tick();
	}
	/* Stages 0..n-1 open at the given difficulties. */
	void openStages(s32 n, s32 upToDifficulty = 0)
	{
		// upToDifficulty is inclusive: openStages(3, 1) opens stages 0, 1 and 2 at difficulties 0
		// and 1. Entries are only set, so whatever was opened earlier stays open.
		for (s32 s = 0; s < n; s++) {
			for (s32 d = 0; d <= upToDifficulty; d++) {
				s_Open[s][d] = true;
			}
		}
	}
	bool played(s32 id) const
	{
		// Looks through everything recorded since the last clear; order and repeats do not matter.
		for (s32 s : s_Sounds) {
			if (s == id) {
				return true;
			}
		}
		return false;
	}
	const menudialogdef *current(void) const
	{
		// Gives the definition rather than the open instance, so tests can compare it with the
		// address of a global dialog. Null means no dialog is open.
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
};

TEST(SoloMissionTexts, BestTimesAndObjectiveTags)
{
	const struct {
		s32 seconds;
		const char *text;
	} times[] = { { 0, "--:--" }, { 4095, "==:==" }, { 4094, "1h:08m:14s" }, { 3725, "1h:02m:05s" }, { 3600, "1h:00m:00s" },
		{ 125, "2m:05s" }, { 59, "0m:59s" } };
	// 4094 is 3600 + 8 * 60 + 14, hence 1h:08m:14s. Hours appear from 3600 seconds on, and only
	// then are the minutes padded to two digits: 125 gives 2m:05s. 0 and 4095 are special values
	// with texts of their own.
	for (const auto &c : times) {
		char buf[32];
		formatBestTime(buf, sizeof(buf), c.seconds);
		EXPECT_STREQ(c.text, buf) << c.seconds;
	}
	// Four bytes hold three characters and the terminator, so "1h:02m:05s" ends after "1h:".
	char small[4];
	formatBestTime(small, sizeof(small), 3725);
	EXPECT_STREQ("1h:", small) << "cut to the buffer, terminated";

	const struct {
		u16 bits;
		const char *tag;
	} tags[] = { { 0, "" }, { 7, "[A SA VA]" }, { 1, "[A ]" }, { 2, "[SA ]" }, { 4, "[VA]" }, { 6, "[SA VA]" } };
	// Bits 1, 2 and 4 stand for A, SA and VA. A and SA bring a trailing space even when nothing
	// follows, so 1 gives "[A ]", while 7 gives "[A SA VA]". No bits give an empty string without
	// brackets.
	for (const auto &c : tags) {
		char buf[24];
		qvguiSoloObjectiveTag(c.bits, buf, sizeof(buf));
		EXPECT_STREQ(c.tag, buf) << c.bits;
	}
}

TEST_F(SoloMission, RegistersOnceWithItsLogLine)
{
	const u32 since = sysLogEntryGetSequence();
	// SetUp has already registered the screens, so the mark is cleared again. Of the two calls
	// that follow, only the first may log.
	qvguiMenuSoloMissionResetRegistrationForTests();
	qvguiMenuSoloMissionRegister();
	qvguiMenuSoloMissionRegister();
	EXPECT_EQ(1, logCount("qvgui_menu_solomission: Registered Group 1 + Batch 2 \xE2\x80\x94 12 ImGui + 7 legacy/inline",
					 since));
}

TEST_F(SoloMission, SelectingAStageCopiesItsIdAndLoadsItsBriefingOnce)
{
	missionSelectStage(2);
	EXPECT_EQ(2, g_MissionConfig.stageindex);
	// A stage without a catalog id compares as an empty string, since a null pointer cannot go to
	// EXPECT_STREQ.
	EXPECT_STREQ(g_SoloStages[2].catalog_id ? g_SoloStages[2].catalog_id : "", g_MissionConfig.stage_id);
	missionSelectStage(2);
	missionSelectStage(21);
	missionSelectStage(-1);
	EXPECT_EQ(2, state().missionSelectIdx) << "indices outside 0..20 are ignored";
	EXPECT_EQ(std::string(g_MissionConfig.stage_id) + ";", s_BriefingIds) << "the same stage loads once";

	// An id longer than the field is cut and terminated.
	const solostage saved = g_SoloStages[3];
	const std::string longId(100, 'x');
	g_SoloStages[3].catalog_id = longId.c_str();
	missionSelectStage(3);
	// The 100 characters are cut to 63, followed by the terminator.
	EXPECT_EQ(std::string(63, 'x'), g_MissionConfig.stage_id);
	// Takes the pointer to the local longId out of the table, then moves the selection to stage 4,
	// off the patched entry.
	g_SoloStages[3].catalog_id = nullptr;
	missionSelectStage(4);
	g_SoloStages[3] = saved;
}

TEST_F(SoloMission, ListOpensOnTheFirstAccessibleStageAndCancelStepsBackOneGroupAtATime)
{
	// Gaps on purpose: 0, 1, 3 and 4 stay closed, so opening must find 2 and Down must jump to 5.
	s_Open[2][0] = s_Open[5][0] = true;
	push(&g_SelectMissionMenuDialog);
	ASSERT_EQ(&g_SelectMissionMenuDialog, current());
	EXPECT_EQ(2, state().missionSelectIdx);
	EXPECT_EQ(0, state().focusGroup);
	tapKey(SDL_SCANCODE_DOWN);
	EXPECT_EQ(5, state().missionSelectIdx) << "the closed stages 3 and 4 are skipped";
	tapKey(SDL_SCANCODE_DOWN);
	EXPECT_EQ(5, state().missionSelectIdx) << "no accessible stage after 5";

	tapKey(SDL_SCANCODE_RIGHT);
	EXPECT_EQ(1, state().focusGroup);
	// The detail items are difficulty rows 0 to 2 and then Start, so three Downs from the first
	// row reach index 3, which is focus group 2.
	for (int i = 0; i < 3; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	EXPECT_EQ(2, state().focusGroup) << "the last detail item is Start";
	EXPECT_EQ(3, state().detailFocusIdx);
	// Cancel unwinds one group per press: Start (2), difficulty rows (1), stage list (0). Only the
	// next press leaves the screen.
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, state().focusGroup);
	EXPECT_EQ(0, state().detailFocusIdx) << "back on the chosen difficulty row";
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, state().focusGroup);
	ASSERT_EQ(&g_SelectMissionMenuDialog, current());
	// Taken right before the key, so only log entries made by this Cancel are counted.
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_NE(&g_SelectMissionMenuDialog, current());
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission edge=back", since));
}

TEST_F(SoloMission, ChosenDifficultyStartsTheMissionAndANewStageResetsIt)
{
	openStages(3, 1);
	push(&g_SelectMissionMenuDialog);
	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_RETURN); // Special Agent
	EXPECT_EQ(1, state().detailDiffIdx);
	EXPECT_EQ(2, state().focusGroup) << "choosing a row moves the focus to Start";
	EXPECT_TRUE(played(3));

	// One Left from Start already reaches the stage list, as the following Down changes the stage;
	// Cancel would need two presses.
	tapKey(SDL_SCANCODE_LEFT);
	tapKey(SDL_SCANCODE_DOWN);
	EXPECT_EQ(1, state().missionSelectIdx);
	EXPECT_EQ(0, state().detailDiffIdx) << "a new stage starts at Agent";

	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_DOWN);
	// The row has to be chosen again because the stage change reset it. Choosing does not start
	// anything; the next Return does.
	tapKey(SDL_SCANCODE_RETURN); // Special Agent again, focus on Start
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN); // Start
	EXPECT_EQ(1, s_AcceptCalls);
	EXPECT_EQ(1, g_MissionConfig.difficulty);
	EXPECT_EQ(0, g_MissionConfig.qvmode);
	EXPECT_EQ(1, g_MissionConfig.stageindex);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission edge=start", since));
}

TEST_F(SoloMission, LockedDifficultyRowRefusesAndKeepsTheChoice)
{
	openStages(1, 0);
	push(&g_SelectMissionMenuDialog);
	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_DOWN);
	// Drops the sounds of moving to the row, so sound 4 can only come from the refused Return.
	s_Sounds.clear();
	tapKey(SDL_SCANCODE_RETURN); // Special Agent is locked
	EXPECT_TRUE(played(4));
	EXPECT_EQ(0, state().detailDiffIdx);
	EXPECT_EQ(1, state().focusGroup);
	EXPECT_EQ(0, s_AcceptCalls);
}

TEST_F(SoloMission, CustomModeRowNeedsTheFinalStagesVelnarTimeAndStartsItsSettings)
{
	// All three difficulties are open, so the missing fourth row depends on the best time alone.
	openStages(1, 2);
	push(&g_SelectMissionMenuDialog);
	tapKey(SDL_SCANCODE_RIGHT);
	for (int i = 0; i < 3; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	EXPECT_EQ(2, state().focusGroup) << "without the time the fourth item is Start";
	// Two Cancels go from Start back to the stage list, so the next Right enters the details at
	// the first row again.
	tapKey(SDL_SCANCODE_ESCAPE);
	tapKey(SDL_SCANCODE_ESCAPE);

	// Any time on stage index 16 at difficulty 2 will do here. The custom row then takes index 3,
	// where Start was, and Start moves one further down.
	g_GameFile.besttimes[16][2] = 900;
	tapKey(SDL_SCANCODE_RIGHT);
	for (int i = 0; i < 3; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	EXPECT_EQ(1, state().focusGroup) << "the fourth item is the custom mode row";
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(3, state().detailDiffIdx);
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN); // Start
	// Start follows the choice: with row 3 it fires the settings edge instead of calling the
	// accept handler, and writes difficulty 2, not 3.
	EXPECT_EQ(0, s_AcceptCalls);
	EXPECT_EQ(2, g_MissionConfig.difficulty);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission edge=qv_mode_settings", since));
}

TEST_F(SoloMission, NothingAccessibleSelectsNothingInTheList)
{
	// A leftover selection that is not open; the list must not keep 7 but fall back to 0.
	g_MissionConfig.stageindex = 7;
	push(&g_SelectMissionMenuDialog);
	EXPECT_EQ(0, state().missionSelectIdx) << "the detail panel shows stage 0";
	s_Sounds.clear();
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_UP);
	EXPECT_EQ(0, state().missionSelectIdx);
	EXPECT_FALSE(played(2)) << "no row to move to";
}

TEST_F(SoloMission, DifficultyScreenFocusesTheLastPlayedAndReplacesItselfByTheOverview)
{
	const struct {
		u8 autodifficulty;
		s32 focused;
	} cases[] = { { 5, 0 }, { 2, 2 }, { 1, 1 } };
	openStages(1, 2);
	for (const auto &c : cases) {
		// Values that name a row are used as they are: 2 focuses row 2. The 5 names no row and
		// falls back to row 0.
		g_GameFile.autodifficulty = c.autodifficulty;
		push(&g_SoloMissionDifficultyMenuDialog);
		EXPECT_EQ(c.focused, state().diffSelectIdx) << (int)c.autodifficulty;
		menuPopDialog();
		tick();
		tick();
	}
	g_GameFile.autodifficulty = 1;
	push(&g_SoloMissionDifficultyMenuDialog);
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(1, g_MissionConfig.difficulty);
	// The overview takes over as the current dialog once the difficulty is stored.
	EXPECT_EQ(&g_AcceptMissionMenuDialog, current());
}

TEST_F(SoloMission, DifficultyScreensCustomModeLeavesTheDifficultyAlone)
{
	openStages(1, 2);
	g_GameFile.besttimes[16][2] = 900;
	// A marker value: choosing custom mode here must leave it at 1, whereas the mission list's
	// Start writes 2.
	g_MissionConfig.difficulty = 1;
	push(&g_SoloMissionDifficultyMenuDialog);
	// autodifficulty is 0 after SetUp, so the focus starts on row 0 and three Downs reach the
	// custom row.
	for (int i = 0; i < 3; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(1, g_MissionConfig.difficulty);
	EXPECT_EQ(1, logCount("edge=qv_mode_settings", since));
}

TEST_F(SoloMission, OverviewDeclinesByCancelWhicheverButtonIsFocused)
{
	for (bool down : { false, true }) {
		push(&g_AcceptMissionMenuDialog);
		if (down) {
			tapKey(SDL_SCANCODE_DOWN);
			EXPECT_EQ(1, state().acceptSelectIdx);
		}
		tapKey(SDL_SCANCODE_ESCAPE);
		// The overview was pushed as the root with nothing under it, so declining leaves no dialog
		// at all.
		EXPECT_EQ(nullptr, current()) << down;
		EXPECT_EQ(0, s_AcceptCalls);
	}
	push(&g_AcceptMissionMenuDialog);
	tapKey(SDL_SCANCODE_RETURN);
	// The counter is not cleared after the loop; exactly 1 also shows that neither Cancel
	// accepted.
	EXPECT_EQ(1, s_AcceptCalls);
}

TEST_F(SoloMission, CounterOpNeverLocksADifficultyCoopDoes)
{
	const struct {
		struct menudialogdef *dialog, *options;
		bool opens;
	} cases[] = { { &g_AntiMissionDifficultyMenuDialog, &g_AntiOptionsMenuDialog, true },
		{ &g_CoopMissionDifficultyMenuDialog, &g_CoopOptionsMenuDialog, false } };
	// No stage is opened in this test, so the same Return on the same row shows the difference:
	// counter-op goes on to its options, co-op refuses with sound 4.
	for (const auto &c : cases) {
		push(c.dialog);
		tapKey(SDL_SCANCODE_DOWN);
		s_Sounds.clear();
		tapKey(SDL_SCANCODE_RETURN); // Special Agent, no stage progress at all
		if (c.opens) {
			EXPECT_EQ(c.options, current());
			EXPECT_EQ(1, g_MissionConfig.difficulty);
		} else {
			EXPECT_EQ(c.dialog, current());
			EXPECT_TRUE(played(4));
		}
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		tick();
		tick();
	}
}

// The difficulty and option screens before a mission: Up on the first row wraps to the last with the focus sound,
// Down wraps back, and Cancel leaves the screen by the back edge with the cancel sound.
TEST_F(SoloMission, PreMissionScreensWrapTheirFocusAndCancelGoesBack)
{
	const struct {
		struct menudialogdef *dialog;
		// A pointer to member picks the focus index each screen uses, so one loop can check all
		// five.
		s32 QvguiSoloMissionState::*focus;
		s32 rows;
	} cases[] = { { &g_SoloMissionDifficultyMenuDialog, &QvguiSoloMissionState::diffSelectIdx, 4 },
		{ &g_CoopMissionDifficultyMenuDialog, &QvguiSoloMissionState::coopAntiDiffSelectIdx, 4 },
		{ &g_AntiMissionDifficultyMenuDialog, &QvguiSoloMissionState::coopAntiDiffSelectIdx, 4 },
		{ &g_CoopOptionsMenuDialog, &QvguiSoloMissionState::coopAntiOptSelectIdx, 5 },
		{ &g_AntiOptionsMenuDialog, &QvguiSoloMissionState::coopAntiOptSelectIdx, 4 } };
	openStages(1, 2);
	g_GameFile.autodifficulty = 0;
	for (const auto &c : cases) {
		// The pointer difference is the case's index in the table, which names the failing screen.
		SCOPED_TRACE(&c - cases);
		push(c.dialog);
		ASSERT_EQ(c.dialog, current());
		EXPECT_EQ(0, state().*c.focus);
		s_Sounds.clear();
		tapKey(SDL_SCANCODE_UP);
		// With 4 rows, Up from row 0 lands on row 3.
		EXPECT_EQ(c.rows - 1, state().*c.focus);
		EXPECT_TRUE(played(2));
		tapKey(SDL_SCANCODE_DOWN);
		EXPECT_EQ(0, state().*c.focus);
		s_Sounds.clear();
		const u32 since = sysLogEntryGetSequence();
		tapKey(SDL_SCANCODE_ESCAPE);
		EXPECT_TRUE(played(13));
		EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=solo_mission edge=back", since));
		EXPECT_NE(c.dialog, current());
		// The next case must open as a root on an empty menu, so whatever Cancel left behind is
		// popped first.
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		tick();
		tick();
	}
}

TEST_F(SoloMission, CoopOptionsSwitchByLeftRightOrAcceptAndStepTheBuddyList)
{
	push(&g_CoopOptionsMenuDialog);
	// Left, Right and Return all flip the switch rather than set a direction: from 0 the three
	// keys give 1, 0, 1.
	tapKey(SDL_SCANCODE_LEFT);
	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ((std::vector<std::string>{ "radar=1", "radar=0", "radar=1" }), s_Sets);
	s_Sets.clear();
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_DOWN); // the buddy list, option 0 of 3
	// From option 0 of 3, Left wraps to 2, the first Right wraps back to 0 and the second reaches
	// 1.
	tapKey(SDL_SCANCODE_LEFT);
	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_RIGHT);
	EXPECT_EQ((std::vector<std::string>{ "buddy=2", "buddy=0", "buddy=1" }), s_Sets) << "wraps both ways";

	s_Sets.clear();
	// With a single option, wrapping would land on option 0 again; the screen must then send no
	// set at all.
	s_BuddyCount = 1;
	s_Buddy = 0;
	tapKey(SDL_SCANCODE_LEFT);
	tapKey(SDL_SCANCODE_RIGHT);
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_TRUE(s_Sets.empty()) << "one option cannot change";
	tapKey(SDL_SCANCODE_DOWN); // Continue
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(1, s_ContinueCalls);
}

// Adds the sibling links the pause screen needs to reach the inventory and options dialogs. They
// live in global dialog definitions, so they are set and cleared around each test.
class SoloPause : public SoloMission {
protected:
	// The pause dialog's siblings, as the console table links them.
	void SetUp() override
	{
		SoloMission::SetUp();
		g_SoloMissionPauseMenuDialog.nextsibling = &g_SoloMissionInventoryMenuDialog;
		g_SoloMissionInventoryMenuDialog.nextsibling = &g_SoloMissionOptionsMenuDialog;
	}
	void TearDown() override
	{
		// The base class pops the open dialogs first; only then are the links cut, so no open
		// dialog loses its siblings.
		SoloMission::TearDown();
		g_SoloMissionPauseMenuDialog.nextsibling = nullptr;
		g_SoloMissionInventoryMenuDialog.nextsibling = nullptr;
	}
	void openPause(void)
	{
		menuPushRootDialog(&g_SoloMissionPauseMenuDialog, MENUROOT_MAINMENU);
		tick();
		tick();
		// A failed ASSERT returns from this helper only; the calling test is marked failed but
		// carries on.
		ASSERT_EQ(&g_SoloMissionPauseMenuDialog, current());
	}
};

TEST_F(SoloPause, CancelInsideTheRestartConfirmationBelongsToIt)
{
	openPause();
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_RETURN); // Restart Mission
	// A frame number of 0 or more means the confirmation has opened.
	EXPECT_GE(state().restartOpenFrame, 0);
	for (int i = 0; i < 4; i++) {
		tick();
	}
	// Both Cancels are the same key. The first is used up by the confirmation and must not reach
	// the pause screen behind it.
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&g_SoloMissionPauseMenuDialog, current()) << "the confirmation closed, the pause screen stays";
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(nullptr, current()) << "now Cancel resumes";
}

TEST_F(SoloPause, InventorySwitchesInPlaceOfThePauseScreenAndBackReturns)
{
	openPause();
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_DOWN);
	tapKey(SDL_SCANCODE_RETURN); // Inventory
	EXPECT_EQ(&g_SoloMissionInventoryMenuDialog, current());
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&g_SoloMissionPauseMenuDialog, current());
	EXPECT_EQ(0, state().pauseSelectIdx) << "the pause screen opens afresh";
}

/* The height of what the inventory list drew on the last frame. */
f32 inventoryContentHeight(void)
{
	for (ImGuiWindow *w : GImGui->Windows) {
		// ImGui builds a child window's name from its parent's name and an id, so the label is
		// searched for inside it. Windows stay in this list after they stop being drawn, which
		// WasActive filters out.
		if (strstr(w->Name, "##inv_scroll") && w->WasActive) {
			return w->ContentSize.y;
		}
	}
	// Differs from 0, the height of a list that drew nothing, so a missing window cannot pass for
	// a blank one.
	return -1.0f;
}

TEST_F(SoloPause, InventoryListsNamedItemsAndANamelessOneShowsNothing)
{
	const std::vector<std::string> cases[] = { {}, { "" }, { "Falcon", "", "Knife" } };
	f32 heights[3] = {};
	for (int i = 0; i < 3; i++) {
		// Replaced while no dialog is open, because names handed out earlier point into the old
		// strings.
		s_Inventory = cases[i];
		menuPushRootDialog(&g_SoloMissionInventoryMenuDialog, MENUROOT_MAINMENU);
		tick();
		tick();
		// ImGui works out a window's content size when the window begins again, so the height lags
		// behind what was drawn and needs a further frame.
		tick();
		heights[i] = inventoryContentHeight();
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		tick();
	}
	s_Inventory.clear();
	EXPECT_GT(heights[0], 0.0f) << "the empty-list text";
	// The count is 1, so the empty-list text is not due, and the only item has no name: nothing is
	// drawn and the height is 0.
	EXPECT_EQ(0.0f, heights[1]) << "a nameless item draws no row and no text";
	EXPECT_GT(heights[2], heights[0]) << "two named rows, the nameless one skipped";
}

TEST_F(SoloPause, AbortModalIgnoresAcceptForTwoFramesThenAborts)
{
	openPause();
	for (int i = 0; i < 4; i++) {
		tapKey(SDL_SCANCODE_UP); // wraps from Resume to Abort
		if (state().pauseSelectIdx == 4) {
			break;
		}
	}
	ASSERT_EQ(4, state().pauseSelectIdx);
	tapKey(SDL_SCANCODE_RETURN);
	ASSERT_EQ(&g_MissionAbortMenuDialog, current());
	// The modal's own opening frame, the base from which the ignored frames are counted.
	const s32 opened = state().abortOpenFrame;
	ASSERT_GE(opened, 0);
	// Return held from the frame the modal opened: frames 0..2 ignore it.
	amtest::key(SDL_SCANCODE_RETURN, true);
	// The check follows the tick, so the last one is made with the difference at 2 or more. Return
	// stays down throughout.
	while (guiFrames() - opened < 2) {
		tick();
		EXPECT_EQ(0, s_AbortCalls) << "frame " << guiFrames() - opened;
	}
	// Letting go must not count as Accept either; only a fresh press after the ignored frames
	// aborts.
	amtest::key(SDL_SCANCODE_RETURN, false);
	tick();
	EXPECT_EQ(0, s_AbortCalls);
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(1, s_AbortCalls);
	EXPECT_EQ(nullptr, state().abortOpenedForDialog);
}

TEST_F(SoloPause, AbortModalCancelReturnsToThePauseScreen)
{
	openPause();
	tapKey(SDL_SCANCODE_UP);
	ASSERT_EQ(4, state().pauseSelectIdx);
	tapKey(SDL_SCANCODE_RETURN);
	ASSERT_EQ(&g_MissionAbortMenuDialog, current());
	// Lets the first frames after opening pass before Cancel is pressed.
	for (int i = 0; i < 3; i++) {
		tick();
	}
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, s_AbortCalls);
	EXPECT_EQ(&g_SoloMissionPauseMenuDialog, current());
}

} // namespace

namespace {

TEST(SoloOptions, FramerateTextAndFieldOfViewZoom)
{
	EXPECT_STREQ("Off", qvguiSoloOptionsFramerateFormat(0));
	// The function returns a format string, not the finished text, so the number itself does not
	// appear.
	EXPECT_STREQ("%d FPS", qvguiSoloOptionsFramerateFormat(144));
	// The player's configuration is global and is restored at the end.
	const extplayerconfig saved = g_PlayerExtCfg[0];
	const struct {
		s32 fovzoom;
		f32 fovy, mult;
	} cases[] = { { 0, 90.0f, 1.0f }, { 1, 90.0f, 1.5f }, { 1, 60.0f, 1.0f } };
	for (const auto &c : cases) {
		g_PlayerExtCfg[0].fovzoom = c.fovzoom;
		// A value no case expects, so a multiplier left unwritten would show up.
		g_PlayerExtCfg[0].fovzoommult = 7.0f;
		qvguiSoloOptionsSetFov(c.fovy);
		EXPECT_FLOAT_EQ(c.fovy, g_PlayerExtCfg[0].fovy);
		// With zoom on, the multiplier is the field of view over 60: 90 / 60 = 1.5 and 60 / 60 =
		// 1. With zoom off it is 1 whatever the angle.
		EXPECT_FLOAT_EQ(c.mult, g_PlayerExtCfg[0].fovzoommult) << c.fovzoom << " " << c.fovy;
	}
	g_PlayerExtCfg[0] = saved;
}

TEST_F(SoloPause, SettingsOpensTheOptionsPanelAndClosingItWritesTheSettingsFile)
{
	const std::string dir = "solooptions_fx";
	// Starts from an empty directory, so a settings file left by an earlier run cannot pass the
	// last check.
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	char cwd[1024];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	// Static, like argv below, so the pointers given to sysInitArgs stay valid after the test
	// returns.
	static std::string args[3];
	args[0] = "qv_gui_solomission_test";
	args[1] = "--savedir";
	args[2] = std::string(cwd) + "/" + dir;
	static char *argv[4];
	for (int i = 0; i < 3; i++) {
		argv[i] = args[i].data();
	}
	argv[3] = nullptr;
	// Must come before fsInit, which takes no parameters; the save directory is named only in
	// these arguments.
	sysInitArgs(3, argv);
	fsInit();

	openPause();
	// From Resume at row 0, three Downs pass Restart and Inventory and stop on Settings at row 3.
	for (int i = 0; i < 3; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	tapKey(SDL_SCANCODE_RETURN); // Settings
	ASSERT_EQ(&g_SoloMissionOptionsMenuDialog, current());
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(&g_SoloMissionPauseMenuDialog, current()) << "back to the pause screen";
	EXPECT_TRUE(std::ifstream(dir + "/qv.ini").good()) << "the panel's close saves the settings";
}

} // namespace
