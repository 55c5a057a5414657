// The in-match pause window and the scoreboard on the headless GUI: the
// cool-down and the offline-only pause, the first frame that never closes,
// the Settings tab's limits, the shortcut list and the end-match
// confirmation taking cancel and accept before the window does, the rows,
// and the scoreboard's hold.
#include "qvgui_fixture.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actionmap.h"
#include "framesvc.h"
#include "game/mplayer.h"
#include "input.h"
#include "inputctx.h"
#include "menupool.h"
#include "qvgui_itemrec.h"
#include "qvgui_nav.h"
#include "qvgui_pause_internal.h"
#include "system.h"

namespace {

// Everything the wrapped game functions read and record. A test fills in the match state (options,
// limits, slots, ranks) and afterwards reads what the GUI did (pauseCalls, aborted, endStages,
// saves, sounds).
struct Fakes {
	u32 options;
	u8 scenario, stagenum, timelimit, scorelimit;
	s32 paused;
	u64 slots;
	s32 running;
	s32 aborted, endStages;
	s32 stageTime60;
	std::vector<ranking> ranks;
	// Storage for the characters that the entries of ranks point to; row() fills it.
	mpchrconfig chrs[8];
	std::vector<s32> pauseCalls, sounds;
	std::vector<std::string> saves;
};
Fakes g;

} // namespace

extern "C" {
void __wrap_menuPlaySound(s32 sound)
{
	g.sounds.push_back(sound);
}
u32 __wrap_qvguiPauseGetOptions(void) { return g.options; }
u8 __wrap_qvguiPauseGetScenario(void) { return g.scenario; }
u8 __wrap_qvguiPauseGetStagenum(void) { return g.stagenum; }
u8 __wrap_qvguiPauseGetTimelimit(void) { return g.timelimit; }
u8 __wrap_qvguiPauseGetScorelimit(void) { return g.scorelimit; }
s32 __wrap_qvguiPauseGetPaused(void) { return g.paused; }
u64 __wrap_qvguiPauseGetChrSlots(void) { return g.slots; }
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return g.running; }
void __wrap_qvguiPauseSetPlayerAborted(void) { g.aborted++; }
const char *__wrap_qvguiPauseGetStageName(s32 stagenum) { return stagenum == 3 ? "Complex" : "Unknown"; }
s32 __wrap_lvGetStageTime60(void) { return g.stageTime60; }
void __wrap_mainEndStage(void) { g.endStages++; }
s32 __wrap_configSave(const char *fname)
{
	g.saves.push_back(fname ? fname : "");
	return 1;
}
// Records each request in order and also stores the mode, so that the paused getter above answers
// with it from then on.
void __wrap_mpSetPaused(u8 mode)
{
	g.pauseCalls.push_back(mode);
	g.paused = mode;
}
// Copies the whole of g.ranks and is told no capacity, so a test should list no more rows than the
// caller's array holds.
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	for (size_t i = 0; i < g.ranks.size(); i++) {
		out[i] = g.ranks[i];
	}
	return (s32)g.ranks.size();
}
}

namespace {

class PauseTest : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The tests compare whole lists such as g.pauseCalls, so nothing recorded by an earlier
		// test may remain.
		g = Fakes();
		// 0 is offline play, the only mode here in which opening the window pauses the match.
		g_NetMode = 0;
		menupoolReleaseAll();
		qvguiPauseReset();
	}
	void TearDown() override
	{
		// Undone before the base class takes the GUI down.
		qvguiPauseReset();
		menupoolReleaseAll();
		g_NetMode = 0;
		GuiTest::TearDown();
	}
	QvguiPauseState state(void)
	{
		QvguiPauseState st;
		qvguiPauseGetState(&st);
		return st;
	}
	/* Frames on a 60 Hz clock. */
	void frames(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			// The clock moves before the frame is drawn, 16 ms each time, so n frames take 16 * n
			// ms.
			amtest::g_Now += 16;
			guitest::frame();
		}
	}
	void tap(SDL_Scancode sc)
	{
		// Press and release each get a frame of their own, so the GUI sees both edges of the key.
		amtest::key(sc, true);
		frames(1);
		amtest::key(sc, false);
		frames(1);
	}
	/* Opens the window and lets the cool-down and the first frame pass. */
	void openSettled(void)
	{
		qvguiPauseMenuOpen();
		ASSERT_TRUE(state().open);
		// 8 frames are 128 ms, more than the 100 ms cool-down, so a close right after this is not
		// ignored.
		frames(8);
	}
	void click(const char *window, const char *label)
	{
		// The rectangle comes from the record of drawn items, so the item must have been drawn
		// before the click. A failed ASSERT leaves only this helper; the test itself goes on.
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind(window, label, &it)) << label << " was not drawn";
		ImGui::GetIO().AddMousePosEvent((it.x0 + it.x1) / 2, (it.y0 + it.y1) / 2);
		// Move, press and release are spread over three frames, so the item is hovered before the
		// button goes down. Whatever the click starts therefore begins in the last of them.
		frames(1);
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		frames(1);
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		frames(1);
	}
	ranking row(s32 slot, const char *name, s32 score)
	{
		// The slot is reduced to the 8 stored characters: slot 9 uses g.chrs[1]. Two rows with the
		// same remainder would share one character, and the memset means kills, deaths and team
		// have to be set after this call.
		mpchrconfig &c = g.chrs[slot % 8];
		memset(&c, 0, sizeof(c));
		snprintf(c.name, sizeof(c.name), "%s", name);
		ranking r = {};
		r.mpchr = &c;
		r.teamnum = (u32)slot;
		r.score = score;
		return r;
	}
};

// [SECTION] open, close and the cool-down

TEST_F(PauseTest, SecondRequestWithin100msIsIgnoredAndOfflinePlayIsPaused)
{
	qvguiPauseMenuOpen();
	EXPECT_TRUE(state().open);
	EXPECT_TRUE(menupoolIsActive(MENU_TYPE_PAUSE_MENU));
	EXPECT_EQ(1, qvguiPauseMenuIsOpen());
	// One millisecond short of the limit: neither the close nor the second open may get through,
	// and g.pauseCalls still holds the single 1.
	amtest::g_Now += 99;
	qvguiPauseMenuClose(); // the game and the window both reacting to one press
	qvguiPauseMenuOpen();
	EXPECT_TRUE(state().open);
	EXPECT_EQ((std::vector<s32>{ 1 }), g.pauseCalls);
	// Now exactly 100 ms after the open. The close works, so the limit itself is already outside
	// the cool-down, and the ignored requests did not restart it.
	amtest::g_Now += 1;
	qvguiPauseMenuClose();
	EXPECT_FALSE(state().open);
	EXPECT_FALSE(menupoolIsActive(MENU_TYPE_PAUSE_MENU));
	EXPECT_EQ((std::vector<s32>{ 1, 0 }), g.pauseCalls);
	qvguiPauseMenuOpen(); // the close started its own cool-down
	EXPECT_FALSE(state().open);
}

TEST_F(PauseTest, NetworkPlayOpensWithoutPausingAndDrawsTheScrim)
{
	for (s32 mode : { 1, 2 }) {
		g_NetMode = mode;
		g.pauseCalls.clear();
		openSettled();
		ImGuiWindow *w = ImGui::FindWindowByName("##QvPauseMenu");
		ASSERT_NE(nullptr, w);
		EXPECT_TRUE(w->Active);
		// The scrim covers the display on the background list although the match runs on.
		const ImDrawList *bg = ImGui::GetBackgroundDrawList();
		bool scrim = false;
		// Looks for one black vertex of alpha 140 in the top left corner, which is enough to tell
		// the scrim was drawn.
		for (s32 i = 0; i + 3 < bg->VtxBuffer.Size; i++) {
			const ImDrawVert &v = bg->VtxBuffer[i];
			scrim = scrim || (v.col == IM_COL32(0, 0, 0, 140) && v.pos.x == 0.0f && v.pos.y == 0.0f);
		}
		EXPECT_TRUE(scrim) << mode;
		qvguiPauseMenuClose();
		EXPECT_FALSE(state().open);
		EXPECT_TRUE(g.pauseCalls.empty()) << mode;
		EXPECT_EQ(0, g.paused);
		// Lets the cool-down started by the close run out, or the next mode could not open the
		// window.
		frames(8);
	}
}

TEST_F(PauseTest, FirstFrameNeverClosesALaterCancelDoes)
{
	// The press that opened the window also reads as menu cancel in its first frame.
	qvguiPauseMenuOpen();
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	amtest::g_Now += 200; // past the cool-down, so only the first-frame rule keeps it open
	guitest::frame();
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	frames(2);
	EXPECT_TRUE(state().open);
	EXPECT_FALSE(state().justOpened);
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(state().open);
	EXPECT_EQ((std::vector<s32>{ 1, 0 }), g.pauseCalls);
}

// [SECTION] settings tab and rows

TEST_F(PauseTest, SettingsLinesShowLimitsTheMatchApplies)
{
	// Limits are stored one below what is shown: 59 reads as 60 minutes and 99 as a score of 100.
	// From 60 and 100 upwards there is no limit.
	struct {
		u8 timelimit, scorelimit;
		const char *time, *score;
	} cases[] = {
		{ 0, 0, "Time Limit:  1 min", "Score Limit: 1" },
		{ 59, 99, "Time Limit:  60 min", "Score Limit: 100" },
		{ 60, 100, "Time Limit:  None", "Score Limit: None" },
		{ 255, 255, "Time Limit:  None", "Score Limit: None" },
	};
	for (const auto &c : cases) {
		g.timelimit = c.timelimit;
		g.scorelimit = c.scorelimit;
		QvguiPauseSettingsText t;
		qvguiPauseComposeSettings(&t);
		EXPECT_STREQ(c.time, t.timeLimit) << (int)c.timelimit;
		EXPECT_STREQ(c.score, t.scoreLimit) << (int)c.scorelimit;
	}
	g.scenario = 5;
	g.stagenum = 3;
	// Four option bits go in but three lines are expected, so one of them has no line on the tab.
	g.options = 0x01 | 0x40 | 0x100 | 0x04;
	// The low 8 bits are players and the higher ones bots: 0x3 gives 2 players, bits 8 to 10 and
	// bit 39 give 4 bots.
	g.slots = 0x3ull | (0x7ull << 8) | (1ull << 39);
	QvguiPauseSettingsText t;
	qvguiPauseComposeSettings(&t);
	EXPECT_STREQ("Scenario:    Capture the Case", t.scenario);
	EXPECT_STREQ("Arena:       Complex", t.arena);
	ASSERT_EQ(3, t.optionCount);
	EXPECT_STREQ("One Hit Kills", t.options[0]);
	EXPECT_STREQ("Slow Motion", t.options[1]);
	EXPECT_STREQ("Fast Movement", t.options[2]);
	EXPECT_STREQ("Players: 2   Bots: 4", t.counts);
	g.scenario = 6;
	qvguiPauseComposeSettings(&t);
	EXPECT_STREQ("Scenario:    Unknown", t.scenario);
}

TEST_F(PauseTest, RowsCutNamesCountKillsWithoutSuicidesAndMarkHumans)
{
	// The name ends at the line break. Kills are 3 + 2 = 5, as the 5 in the character's own slot 0
	// are left out.
	ranking a = row(0, "Alpha\nx", 12);
	g.chrs[0].killcounts[0] = 5; // suicides
	g.chrs[0].killcounts[9] = 3;
	g.chrs[0].killcounts[39] = 2;
	g.chrs[0].numdeaths = 4;
	g.chrs[0].team = 2;
	ranking b = row(9, "ABCDEFGHIJKLMNO", 7); // a simulant with a 15-character name (no terminator)
	// Puts back all 15 characters without the terminator that snprintf adds in row(); the
	// scorecard is expected to show 14 of them.
	memcpy(g.chrs[1].name, "ABCDEFGHIJKLMNO", 15);
	b.mpchr = &g.chrs[1];
	g.chrs[1].killcounts[0] = 1;
	g.chrs[1].killcounts[9] = 6; // its own slot
	// A ranking with no character: it still takes a row, named "?", and its score of 99 is shown
	// as 0.
	ranking none = {};
	none.score = 99;
	g.ranks = { a, b, none };
	QvguiScorecardRow rows[QVGUI_SCORECARD_MAX_ROWS];
	ASSERT_EQ(3, qvguiPauseBuildScorecardData(rows, QVGUI_SCORECARD_MAX_ROWS));
	EXPECT_STREQ("Alpha", rows[0].name);
	EXPECT_EQ(12, rows[0].score);
	EXPECT_EQ(5, rows[0].kills);
	EXPECT_EQ(4, rows[0].deaths);
	EXPECT_EQ(2, rows[0].team);
	EXPECT_TRUE(rows[0].isPlayer);
	EXPECT_STREQ("ABCDEFGHIJKLMN", rows[1].name);
	EXPECT_EQ(1, rows[1].kills);
	EXPECT_FALSE(rows[1].isPlayer);
	EXPECT_STREQ("?", rows[2].name);
	EXPECT_EQ(0, rows[2].score);
	EXPECT_FALSE(rows[2].isPlayer);
	// The caller's row limit cuts the list and the return value alike.
	EXPECT_EQ(2, qvguiPauseBuildScorecardData(rows, 2));
}

TEST_F(PauseTest, InvertYOnTheSettingsTabAppliesAndSavesTheConfiguration)
{
	// Starts from off, so the one click below has to turn it on.
	inputControllerSetInvertRStickY(0, 0);
	openSettled();
	click("##QvPauseMenu", "Settings");
	EXPECT_EQ(1, state().tab);
	// The tab is taller than the window leaves it at 640 x 480: scroll its end into view.
	ImGui::GetIO().AddMousePosEvent(320, 240);
	// The pointer has to be over the window before the wheel turns, because ImGui scrolls the
	// hovered window.
	frames(1);
	ImGui::GetIO().AddMouseWheelEvent(0, -20);
	frames(2);
	click("##QvPauseMenu", "Invert Y-Axis");
	EXPECT_EQ(1, inputControllerGetInvertRStickY(0));
	EXPECT_EQ((std::vector<std::string>{ "$S/qv.ini" }), g.saves);
	inputControllerSetInvertRStickY(0, 0);
}

// [SECTION] modals

TEST_F(PauseTest, ShortcutListTakesCancelAndClosesAlone)
{
	openSettled();
	click("##QvPauseMenu", "Shortcuts");
	EXPECT_TRUE(state().shortcutsArmed);
	frames(3);
	EXPECT_TRUE(ImGui::IsPopupOpen("Debug Shortcuts##pm_shortcuts", ImGuiPopupFlags_AnyPopupId));
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(state().shortcutsArmed);
	EXPECT_TRUE(state().open) << "cancel closes only the list";
	EXPECT_NE(g.sounds.end(), std::find(g.sounds.begin(), g.sounds.end(), 13));
	// The same key now reaches the window, which shows that the first press was used up by the
	// list.
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(state().open);
}

TEST_F(PauseTest, EndMatchIgnoresAcceptForTwoFramesThenEndsTheStage)
{
	openSettled();
	click("##QvPauseMenu", "End Game");
	ASSERT_TRUE(state().endGameConfirm);
	// The click's release frame opened the confirmation; accept in the next two frames does nothing.
	const s32 opened = state().endGameOpenFrame;
	ASSERT_GE(opened, 0);
	amtest::key(SDL_SCANCODE_RETURN, true);
	frames(1);
	amtest::key(SDL_SCANCODE_RETURN, false);
	frames(1);
	// Checks the test's own timing: if the confirmation opened in frame 20, the press and release
	// fell in 21 and 22, and 22 - 20 = 2 is still inside the ignored span.
	EXPECT_LE(guitest::guiFrames() - 1 - opened, 2);
	EXPECT_EQ(0, g.endStages);
	EXPECT_TRUE(state().endGameConfirm);
	const u32 since = sysLogEntryGetSequence();
	// One idle frame leaves the ignored span, so the next press is a new one that counts.
	frames(1);
	tap(SDL_SCANCODE_RETURN); // Cancel has the focus; accept ends the match all the same
	EXPECT_EQ(1, g.endStages);
	EXPECT_EQ(1, g.aborted);
	EXPECT_GE(guitest::logCount("end_mission", since), 1);
	EXPECT_FALSE(state().open);
	EXPECT_FALSE(state().endGameConfirm);
	EXPECT_FALSE(menupoolIsActive(MENU_TYPE_PAUSE_MENU));
	EXPECT_EQ(0, g.paused);
}

TEST_F(PauseTest, EndMatchCancelKeepsTheWindowOpen)
{
	openSettled();
	click("##QvPauseMenu", "End Game");
	// Goes past the two opening frames, so the cancel is tested on a settled confirmation.
	frames(4);
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_FALSE(state().endGameConfirm);
	EXPECT_TRUE(state().open);
	EXPECT_EQ(0, g.endStages);
}

// [SECTION] scoreboard

TEST_F(PauseTest, ScoreboardShowsAtOnceForItsActionAfter400msForTheHold)
{
	g.running = 1;
	g.ranks = { row(0, "Alpha", 3) };
	// A key of its own for the hold action, so that it cannot be mixed up with Tab, which shows
	// the scoreboard at once.
	const SDL_Scancode holdKey = SDL_SCANCODE_F20;
	actionmapBind(&g_ImcGameplay, 0, ACTION_SCORECARD_HOLD, -1, (u32)holdKey);
	// ImGui still finds a window that is no longer drawn, so Active is what tells whether the last
	// frame drew it.
	auto shown = [] {
		ImGuiWindow *w = ImGui::FindWindowByName("##QvScorecard");
		return w && w->Active;
	};
	amtest::key(SDL_SCANCODE_TAB, true);
	frames(1);
	EXPECT_TRUE(qvguiScorecardIsVisible());
	EXPECT_TRUE(shown());
	amtest::key(SDL_SCANCODE_TAB, false);
	frames(1);
	EXPECT_FALSE(qvguiScorecardIsVisible());

	amtest::key(holdKey, true);
	frames(1);
	const u32 pressedAt = amtest::g_Now;
	// Checks from 0 to 368 ms after the press and stops at 384; the two frames that follow reach
	// 416 ms, past the 400 ms hold.
	while (amtest::g_Now - pressedAt < 384) {
		EXPECT_FALSE(qvguiScorecardIsVisible()) << amtest::g_Now - pressedAt;
		frames(1);
	}
	frames(2);
	EXPECT_TRUE(qvguiScorecardIsVisible());
	EXPECT_TRUE(shown());

	// Hidden under the pause window and once the match is over.
	qvguiPauseMenuOpen();
	frames(1);
	EXPECT_FALSE(shown());
	// Past the cool-down of the open. The key is still held, so the scoreboard returns in the next
	// frame without a new wait.
	amtest::g_Now += 200;
	qvguiPauseMenuClose();
	frames(1);
	EXPECT_TRUE(shown());
	// Set straight in the fake, as the game would report it, without a call to mpSetPaused.
	g.paused = 2;
	frames(1);
	EXPECT_FALSE(qvguiScorecardIsVisible());
	EXPECT_FALSE(shown());
	amtest::key(holdKey, false);
}

} // namespace
