// The end screens on the headless GUI context, drawn through the hot-swap
// registry as the render pass hands them their dialogs: the ranking rows
// (team order, highlighted humans, kills without the own slot), the
// accuracy cap, the objective filter, the final stage's Credits action and
// Cancel on a failed against a completed mission. The match rankings, shot
// counts, objectives and the bridge's end-screen rows are the test's own.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "game/menu.h"
#include "game/mplayer.h"
#include "framesvc.h"
#include "game/mpsetupmenu.h"
#include "game/solomission.h"
#include "launchsvc.h"
#include "system.h"
#include "menupool.h"
#include "qvgui_endscreen_internal.h"

using namespace guitest;

// The fakes below answer from these globals instead of from game state. s_Chrs and s_Slots run in
// parallel: entry i of one belongs to entry i of the other, so a test that fills one has to fill
// the other to the same length.
static std::vector<mpchrconfig> s_Chrs;
static std::vector<s32> s_Slots;
// Indexed by hit region. The accuracy test puts the shots fired in 0, head hits in 1, body hits in
// 2 and other hits in 6; the remaining entries stay zero.
static s32 s_Shots[7];
// One fake objective. Bit n of bits lists it on difficulty n, so 0x4 shows on difficulty 2 alone
// and 0x3 on 0 and 1.
struct Objective {
	s32 bits;
	const char *text;
};
static std::vector<Objective> s_Objectives;
static s32 s_HasNext, s_Difficulty;
static const char *s_NextLabel = "Next Mission";
// Counts of the leaving actions. The fakes only count, so the screen stays up after a choice and a
// test can go on ticking and see that no other action fired.
static s32 s_MainMenuCalls, s_NextCalls, s_RetryCalls, s_SoloRoomCalls;

// The linker's --wrap option sends calls of a function to the symbol with the __wrap_ prefix.
// extern "C" keeps the names unmangled, which that match by symbol name needs.
extern "C" s32 __wrap_mpGetPlayerRankings(ranking *rankings)
{
	for (size_t i = 0; i < s_Chrs.size(); i++) {
		rankings[i] = {};
		// The row points into s_Chrs, so the vector must not grow or be cleared while rankings
		// built from it are in use.
		rankings[i].mpchr = s_Slots[i] < 0 ? nullptr : &s_Chrs[i]; // a negative slot: no participant record
		rankings[i].teamnum = s_Slots[i] < 0 ? 0 : (u32)s_Slots[i];
		// Set even for a row without a record, so a builder that trusted this score would show it;
		// the test of such a row expects 0.
		rankings[i].score = s_Chrs[i].numpoints;
	}
	return (s32)s_Chrs.size();
}
extern "C" s32 __wrap_mpstatsGetPlayerShotCountByRegion(u32 region)
{
	// The region is unsigned, so one comparison covers the whole range; region 7 and above count
	// as no shots.
	return region < 7 ? s_Shots[region] : 0;
}
extern "C" s32 __wrap_mpstatsGetPlayerKillCount(void)
{
	return 0;
}
extern "C" s32 __wrap_objectiveGetCount(void)
{
	return (s32)s_Objectives.size();
}
extern "C" s32 __wrap_objectiveGetDifficultyBits(s32 index)
{
	// at() throws on an index past the list, and a negative one becomes huge through the cast and
	// throws as well, so a wrong index fails the test instead of reading stray memory.
	return s_Objectives.at((size_t)index).bits;
}
extern "C" char *__wrap_objectiveGetText(s32 index)
{
	// The cast only fits the game's signature. The text is a string literal and must not be
	// written to.
	return const_cast<char *>(s_Objectives.at((size_t)index).text);
}
extern "C" s32 __wrap_objectiveCheck(s32 index)
{
	(void)index;
	return 0;
}
extern "C" s32 __wrap_qvguiEndscreenHasNextMission(void)
{
	return s_HasNext;
}
extern "C" const char *__wrap_qvguiEndscreenNextMissionLabel(void)
{
	return s_NextLabel;
}
extern "C" s32 __wrap_qvguiEndscreenGetDifficulty(void)
{
	return s_Difficulty;
}
extern "C" void __wrap_qvguiEndscreenExitToMainMenu(void)
{
	s_MainMenuCalls++;
}
extern "C" void __wrap_qvguiSoloRoomReturn(void)
{
	// Play Again and Quit both raise s_MainMenuCalls; only Play Again raises this counter too,
	// which is how the tests tell them apart.
	s_SoloRoomCalls++;
}
extern "C" void __wrap_qvguiEndscreenNextMission(void)
{
	s_NextCalls++;
}
extern "C" void __wrap_qvguiEndscreenStartMission(void)
{
	s_RetryCalls++;
}
extern "C" char *__wrap_endscreenMenuTitleStageCompleted(struct menudialogdef *)
{
	// Ends in a line feed followed by blanks, so trimming one kind of character is not enough.
	// Static, because the caller uses the pointer after the return.
	static char t[] = "Stage: Completed\n  ";
	return t;
}
extern "C" char *__wrap_endscreenMenuTitleStageFailed(struct menudialogdef *)
{
	static char t[] = "Stage: Failed\n";
	return t;
}

namespace {

// Everything not passed in is zero, so a test sets killcounts and numdeaths itself where they
// matter. A name too long for the field is cut by snprintf.
mpchrconfig chr(const char *name, u8 team, s16 points)
{
	mpchrconfig c = {};
	snprintf(c.name, sizeof(c.name), "%s", name);
	c.team = team;
	c.numpoints = points;
	return c;
}

ESRankRow row(const char *name, u8 team, s32 score)
{
	ESRankRow r = {};
	snprintf(r.name, sizeof(r.name), "%s", name);
	r.team = team;
	r.score = score;
	return r;
}

// The globals outlive a test, so each one has to start from here. The fixture calls it in SetUp;
// the plain tests whose fakes need a known state call it themselves.
void resetFakes(void)
{
	s_Chrs.clear();
	s_Slots.clear();
	memset(s_Shots, 0, sizeof(s_Shots));
	s_Objectives.clear();
	s_HasNext = 0;
	s_Difficulty = 0;
	s_NextLabel = "Next Mission";
	s_MainMenuCalls = s_NextCalls = s_RetryCalls = s_SoloRoomCalls = 0;
}

class GuiEndscreen : public GuiTest {
protected:
	void SetUp() override
	{
		// The base fixture comes up first and goes down last, so the pool and the menu stage are
		// set and released while it is still in place.
		GuiTest::SetUp();
		resetFakes();
		endscreenResetForTests();
		qvguiMenuEndscreenRegister();
		menuStageReset();
		menupoolReleaseAll();
	}
	void TearDown() override
	{
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	/* One frame with the dialog handed to the GUI, as the menu engine's render pass does. */
	void tick(struct menudialogdef *def)
	{
		// The dialog has to be handed over before the frame that draws it. A failed ASSERT_EQ
		// returns from this helper only: the frame is skipped but the calling test runs on.
		m_Dialog.definition = def;
		ASSERT_EQ(qvguiHotswapCheck(def, &m_Dialog, &g_Menus[0]), 1);
		frame();
	}
	// Press and release get a frame each, so one tap costs two frames. The tests of the ignored
	// first frames count on that.
	void tapKey(struct menudialogdef *def, SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick(def);
		amtest::key(sc, false);
		tick(def);
	}
	static bool popupShown(const char *name)
	{
		// ImGui keeps a window it has drawn once, so finding it does not prove that it is open.
		// WasActive is taken over from Active when a frame starts and so looks one frame back,
		// which the release tick of tapKey covers.
		ImGuiWindow *w = ImGui::FindWindowByName(name);
		return w && w->WasActive;
	}
	menudialog m_Dialog = {};
};

} // namespace

TEST(GuiEndscreenRankings, TeamSortIsStableByTeamThenScore)
{
	// Ranking order in; equal scores (b1/b2, r1/r2) keep it.
	ESRankRow rows[] = { row("b1", 1, 30), row("r1", 0, 20), row("y1", 3, 50), row("b2", 1, 30), row("r2", 0, 20),
		row("r3", 0, 25), row("b3", 1, 40) };
	// Teams ascend and scores descend within a team: team 0 gives r3 (25), r1 and r2 (20 each),
	// team 1 gives b3 (40), b1 and b2 (30 each). y1 comes last in spite of the highest score, as
	// its team is 3.
	endscreenSortRankingsByTeam(rows, 7);
	const char *want[] = { "r3", "r1", "r2", "b3", "b1", "b2", "y1" };
	for (int i = 0; i < 7; i++) {
		EXPECT_STREQ(rows[i].name, want[i]) << i;
	}
	endscreenSortRankingsByTeam(rows, 0); // no rows: nothing to touch
	EXPECT_STREQ(rows[0].name, "r3");
}

TEST(GuiEndscreenRankings, EveryHumanHighlightedAndOwnSlotKillsLeftOut)
{
	resetFakes();
	s_Chrs = { chr("Host\n", 0, 9), chr("Guest", 1, 7), chr("Sim", 0, 5), chr("Remote", 1, 3) };
	// Slots 0, 1 and 7 are humans here and 8 is a simulant. killcounts is indexed by the victim's
	// slot, not by the row, so the own entry of the third row is killcounts[8].
	s_Slots = { 0, 1, 8, 7 };
	s_Chrs[0].killcounts[0] = 4; // suicides: not kills
	s_Chrs[0].killcounts[1] = 2;
	s_Chrs[0].killcounts[8] = 3;
	s_Chrs[2].killcounts[0] = 1;
	s_Chrs[2].killcounts[8] = 6;
	s_Chrs[1].numdeaths = 5;
	ESRankRow rows[ES_MAX_RANKINGS];
	ASSERT_EQ(endscreenBuildRankings(rows, ES_MAX_RANKINGS), 4);
	EXPECT_STREQ(rows[0].name, "Host"); // cut at the line feed
	// 2 against slot 1 and 3 against slot 8; the 4 in its own slot 0 are left out.
	EXPECT_EQ(rows[0].kills, 5);
	// Only the one kill against slot 0 counts; the 6 under its own slot 8 do not.
	EXPECT_EQ(rows[2].kills, 1);
	EXPECT_EQ(rows[1].deaths, 5);
	EXPECT_EQ(rows[0].score, 9);
	EXPECT_TRUE(rows[0].isLocalPlayer);
	EXPECT_TRUE(rows[1].isLocalPlayer);
	EXPECT_FALSE(rows[2].isLocalPlayer); // simulant
	EXPECT_TRUE(rows[3].isLocalPlayer);  // a remote human, slot 7
	// The second argument caps the output: four rankings, two rows written and returned.
	ASSERT_EQ(endscreenBuildRankings(rows, 2), 2);
}

TEST(GuiEndscreenRankings, RowWithoutRecordShowsAQuestionMarkAndZeros)
{
	resetFakes();
	s_Chrs = { chr("A", 2, 1), chr("Gone", 5, 9) };
	// The absent player gets a score, a team, deaths and kills on purpose, so the zeros expected
	// below cannot come from empty input.
	s_Chrs[1].numdeaths = 3;
	s_Chrs[1].killcounts[1] = 4;
	s_Slots = { 0, -1 };
	ESRankRow rows[ES_MAX_RANKINGS];
	// Filled with a non-zero pattern so that a field the builder leaves unwritten shows up in the
	// checks for zero.
	memset(rows, 0x5a, sizeof(rows));
	ASSERT_EQ(endscreenBuildRankings(rows, ES_MAX_RANKINGS), 2);
	EXPECT_EQ(rows[0].team, 2);
	EXPECT_STREQ(rows[1].name, "?");
	EXPECT_EQ(rows[1].score, 0);
	EXPECT_EQ(rows[1].kills, 0);
	EXPECT_EQ(rows[1].deaths, 0);
	EXPECT_EQ(rows[1].team, 0);
	EXPECT_FALSE(rows[1].isLocalPlayer);
	s_Chrs.clear();
	s_Slots.clear();
	EXPECT_EQ(endscreenBuildRankings(rows, ES_MAX_RANKINGS), 0);
}

TEST(GuiEndscreenAccuracy, NoShotsIsZeroAndNeverAbove100)
{
	// The expected share is the sum of the hits over the shots: 2 + 1 of 4 gives 75.0%, while 2 +
	// 2 + 1 of 3 would be 167% and is held at 100.0%. Zero shots must not lead to a division.
	const struct {
		s32 total, head, body, other;
		const char *text;
	} cases[] = {
		{ 0, 0, 0, 0, "0.0%" },	   // no shots
		{ 0, 3, 0, 0, "0.0%" },	   // hits without a counted shot
		{ 4, 2, 1, 0, "75.0%" },
		{ 3, 2, 2, 1, "100.0%" }, // more hits than shots (shotgun pellets)
		{ 10, 0, 0, 1, "10.0%" },
	};
	for (const auto &c : cases) {
		resetFakes();
		s_Shots[0] = c.total;
		s_Shots[1] = c.head;
		s_Shots[2] = c.body;
		s_Shots[6] = c.other;
		const f32 a = endscreenAccuracy();
		EXPECT_LE(a, 1.0f);
		char buf[16];
		endscreenAccuracyText(buf, sizeof(buf), a);
		EXPECT_STREQ(buf, c.text) << c.total << " " << c.head << " " << c.body;
	}
}

TEST(GuiEndscreenObjectives, OnlyThoseOfTheDifficultyAndNames)
{
	resetFakes();
	// Difficulty d asks for bit 1 << d. For 1 that is 0x2, found in 0x7 and 0x3, so entries 0 and
	// 2; for 2 it is 0x4, found in entries 0 and 1. Difficulty 3 would need 0x8, which no entry
	// has, and -1 and 40 lie outside the mask and list nothing.
	s_Objectives = { { 0x7, "all" }, { 0x4, "hard only" }, { 0x3, "easy and normal" }, { 0x0, "none" } };
	const struct {
		s32 difficulty;
		std::vector<s32> want;
	} cases[] = { { 0, { 0, 2 } }, { 1, { 0, 2 } }, { 2, { 0, 1 } }, { 3, {} }, { -1, {} }, { 40, {} } };
	for (const auto &c : cases) {
		s32 out[8];
		const s32 n = endscreenObjectivesFor(c.difficulty, out, 8);
		EXPECT_EQ(std::vector<s32>(out, out + n), c.want) << c.difficulty;
	}
	// Difficulty 3 has a name although no objective above is listed for it; only values outside 0
	// to 3 give "Unknown".
	EXPECT_STREQ(endscreenDifficultyName(3), "Qorvane Vell");
	EXPECT_STREQ(endscreenDifficultyName(0), "Agent");
	EXPECT_STREQ(endscreenDifficultyName(4), "Unknown");
	EXPECT_STREQ(endscreenDifficultyName(-1), "Unknown");
}

TEST(GuiEndscreenTitle, TrailingLineFeedsAndSpacesAreCut)
{
	char buf[128];
	// The dialog may be null here because the title fakes ignore their argument.
	endscreenStageTitle(nullptr, true, buf, sizeof(buf));
	EXPECT_STREQ(buf, "Stage: Completed");
	endscreenStageTitle(nullptr, false, buf, sizeof(buf));
	EXPECT_STREQ(buf, "Stage: Failed");
	// Seven characters fit beside the terminator, "Stage: " with its blank, so the trim has to
	// come after the cut.
	char small[8];
	endscreenStageTitle(nullptr, true, small, sizeof(small));
	EXPECT_STREQ(small, "Stage:"); // cut to the buffer, then its trailing blank
}

TEST_F(GuiEndscreen, FinalStageOffersCredits)
{
	s_HasNext = 1;
	s_NextLabel = "Credits";
	// Lets the ignored first frames pass, so that the Return below counts.
	for (int i = 0; i < 5; i++) {
		tick(&g_SoloMissionEndscreenCompletedMenuDialog);
	}
	QvguiRecItem it;
	EXPECT_EQ(qvguiItemRecFind("##SoloEndscreen", "Credits", &it), 1);
	EXPECT_EQ(qvguiItemRecFind("##SoloEndscreen", "Retry Mission", &it), 1);
	EXPECT_EQ(qvguiItemRecFind("##SoloEndscreen", "Main Menu", &it), 0);
	// No navigation comes before it, so Return hits the item that has the focus by default, which
	// must be the next stage and not the retry.
	tapKey(&g_SoloMissionEndscreenCompletedMenuDialog, SDL_SCANCODE_RETURN);
	EXPECT_EQ(s_NextCalls, 1);
	EXPECT_EQ(s_RetryCalls, 0);
}

TEST_F(GuiEndscreen, CancelOnFailedAsksAndOnCompletedLeaves)
{
	// The first frames ignore Cancel: the press that ended the stage.
	tick(&g_SoloMissionEndscreenFailedMenuDialog);
	// Pressed in the second frame of the entry, still inside the ignored ones.
	tapKey(&g_SoloMissionEndscreenFailedMenuDialog, SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(popupShown("Return to Main Menu?##es_solo_mm"));
	for (int i = 0; i < 4; i++) {
		tick(&g_SoloMissionEndscreenFailedMenuDialog);
	}
	tapKey(&g_SoloMissionEndscreenFailedMenuDialog, SDL_SCANCODE_ESCAPE);
	EXPECT_TRUE(popupShown("Return to Main Menu?##es_solo_mm"));
	EXPECT_EQ(s_MainMenuCalls, 0);
	QvguiRecItem it;
	EXPECT_EQ(qvguiItemRecFind("##SoloEndscreen", "Retry Mission", &it), 1);

	// A new entry on a completed mission leaves at once.
	for (int i = 0; i < 3; i++) {
		// Frames without the dialog being handed over end the entry. Without this gap the
		// completed screen would not count as newly opened.
		frame();
	}
	menupoolReleaseAll();
	for (int i = 0; i < 5; i++) {
		tick(&g_SoloMissionEndscreenCompletedMenuDialog);
	}
	tapKey(&g_SoloMissionEndscreenCompletedMenuDialog, SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(s_MainMenuCalls, 1);
	EXPECT_FALSE(popupShown("Return to Main Menu?##es_solo_mm"));
}

TEST_F(GuiEndscreen, MpEntryLogsRankingsIgnoresEarlyAcceptThenPlayAgainReturnsToTheRoom)
{
	g_NetMode = 0;
	g_MpSetup.options = 0;
	s_Chrs = { chr("A", 0, 4), chr("B", 0, 3), chr("C", 0, 2), chr("D", 0, 1) };
	s_Slots = { 0, 8, 9, 10 };
	// Taken before the first tick, so the log counts below leave out lines of earlier tests.
	const u32 since = sysLogEntryGetSequence();
	tick(&g_MpEndscreenIndGameOverMenuDialog);
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: ENTRY (fresh)", since), 1);
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: rankings built count=4 teamsMode=0", since), 1);
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: awards path=SKIP", since), 1);
	// Frames 2-4 of the five ignored ones.
	tapKey(&g_MpEndscreenIndGameOverMenuDialog, SDL_SCANCODE_RETURN);
	tick(&g_MpEndscreenIndGameOverMenuDialog);
	EXPECT_EQ(s_MainMenuCalls, 0);
	QvguiRecItem it;
	EXPECT_EQ(qvguiItemRecFind("##MpEndscreen", "Play Again", &it), 1);
	EXPECT_EQ(qvguiItemRecFind("##MpEndscreen", "Quit", &it), 1);
	EXPECT_EQ(qvguiItemRecFind("##MpEndscreen", "Return to Room", &it), 0);
	// The fifth and last ignored frame: one tick, two for the tap, two single ticks. The next
	// press falls into frame 6 and is taken.
	tick(&g_MpEndscreenIndGameOverMenuDialog);
	tapKey(&g_MpEndscreenIndGameOverMenuDialog, SDL_SCANCODE_RETURN);
	EXPECT_EQ(s_MainMenuCalls, 1);
	EXPECT_EQ(s_SoloRoomCalls, 1);
	EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=endscreen_mp edge=continue", since), 1);
	// Still one entry, as the dialog was handed over in each frame without a gap.
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: ENTRY (fresh)", since), 1);
}

TEST_F(GuiEndscreen, MpCancelAsksToQuitAConfirmedQuitLeavesAndAGapIsAFreshEntry)
{
	g_NetMode = 0;
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	s_Chrs = { chr("A", 1, 4), chr("B", 0, 3) };
	s_Slots = { 0, 8 };
	const u32 since = sysLogEntryGetSequence();
	for (int i = 0; i < 6; i++) {
		tick(&g_MpEndscreenTeamGameOverMenuDialog);
	}
	EXPECT_EQ(logCount("rankings built count=2 teamsMode=1", since), 1);
	tapKey(&g_MpEndscreenTeamGameOverMenuDialog, SDL_SCANCODE_ESCAPE);
	EXPECT_TRUE(popupShown("Quit Game?##es_mp_quit"));
	EXPECT_FALSE(popupShown("Disconnect?##es_mp_disc"));
	EXPECT_EQ(s_MainMenuCalls, 0);
	// Confirmed, it quits (and only then).
	for (int i = 0; i < 3; i++) {
		// The open question alone must not quit, however long it stays up.
		tick(&g_MpEndscreenTeamGameOverMenuDialog);
	}
	EXPECT_EQ(s_MainMenuCalls, 0);
	tapKey(&g_MpEndscreenTeamGameOverMenuDialog, SDL_SCANCODE_RETURN);
	EXPECT_EQ(s_MainMenuCalls, 1);
	EXPECT_EQ(s_SoloRoomCalls, 0);
	EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=endscreen_mp edge=quit", since), 1);
	EXPECT_EQ(logCount("MENU.GRAPH.FIRE source=endscreen_mp edge=continue", since), 0);
	// Two frames without the dialog make the next tick a second fresh entry.
	frame();
	frame();
	tick(&g_MpEndscreenTeamGameOverMenuDialog);
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: ENTRY (fresh)", since), 2);
	// The options are a game global that the fixture does not restore, so the test clears them for
	// the ones after it.
	g_MpSetup.options = 0;
}

TEST_F(GuiEndscreen, MpDiagnosticLinesStopAtEightyPerEntry)
{
	g_NetMode = 0;
	g_MpSetup.options = 0;
	s_Chrs = { chr("A", 0, 4) };
	s_Slots = { 0 };
	const u32 since = sysLogEntryGetSequence();
	// Nine lines in the first 30 frames, then one every 120 frames: 80 are reached well before frame 9000.
	for (int i = 0; i < 9000; i++) {
		tick(&g_MpEndscreenIndGameOverMenuDialog);
	}
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: ", since), 80);
	// A fresh entry counts again from zero.
	frame();
	frame();
	tick(&g_MpEndscreenIndGameOverMenuDialog);
	EXPECT_EQ(logCount("ENDSCREEN.DIAG: ENTRY (fresh)", since), 2);
}

// The rows are logged once per entry as the screen shows them (a team match: by team), with the kills of the other
// slots and a name's control characters replaced.
TEST_F(GuiEndscreen, MpEntryLogsEachRowOnceAsShown)
{
	g_NetMode = 0;
	g_MpSetup.options = MPOPTION_TEAMSENABLED;
	s_Chrs = { chr("Al\tf", 1, 4), chr("Bo", 0, 3) };
	s_Chrs[0].killcounts[8] = 2;
	s_Chrs[0].killcounts[0] = 1; // its own slot: a suicide, not a kill
	s_Chrs[0].numdeaths = 1;
	s_Slots = { 0, 8 };
	const u32 since = sysLogEntryGetSequence();
	// Forty frames, so that a row logged per frame instead of per entry would push the count past
	// 2.
	for (int i = 0; i < 40; i++) {
		tick(&g_MpEndscreenTeamGameOverMenuDialog);
	}
	EXPECT_EQ(logCount("ENDSCREEN: ranking row=", since), 2);
	// Row numbers start at 1, and Bo leads with fewer points because team 0 sorts before team 1.
	EXPECT_EQ(logCount("ENDSCREEN: ranking row=1 name='Bo' team=0 score=3 kills=0 deaths=0 local=0", since), 1);
	EXPECT_EQ(logCount("ENDSCREEN: ranking row=2 name='Al?f' team=1 score=4 kills=2 deaths=1 local=1", since), 1);
	g_MpSetup.options = 0;
}
