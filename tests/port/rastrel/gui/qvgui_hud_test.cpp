// The in-match overlays on the headless GUI: the score panel's rows, limits,
// bars and placement; the countdown's logs, sounds and cancel; the
// cancellation banner's life; the prompts' smoothing and the cutscene
// prompt's choice of action; the subtitles' opacity; the radial menu.
#include "qvgui_hud_fakes.h"

#include <string.h>

#include "actionmap.h"
#include "inputctx.h"
#include "qvgui_style.h"

namespace hudfake {

// The one state shared by both sides: a test writes the inputs it wants and the __wrap_ functions
// below hand them to the HUD, which leaves its sounds, prompts and requests here for the test to
// check.
State g;

// Assigns a fresh State, so recorded sounds, prompts and counters go along with the inputs. The
// two values set afterwards turn on all 32 notification bits and give the radial menu one local
// player.
void reset(void)
{
	g = State();
	g.notifMask = 0xFFFFFFFFu;
	g.radialPlayers = 1;
}

} // namespace hudfake

using hudfake::g;

extern "C" {
// The __wrap_ prefix is the GNU linker's --wrap convention: a call to menuPlaySound lands here
// instead. The names must stay unmangled for that, hence extern "C", and the linker does not
// compare signatures, so each must be kept equal to the real function's by hand.
void __wrap_menuPlaySound(s32 sound)
{
	g.sounds.push_back(sound);
}
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return g.running; }
s32 __wrap_qvguiPauseGetPaused(void) { return g.paused; }
s32 __wrap_qvguiHudIsTeamsEnabled(void) { return g.teams; }
// Numbers above 7 read the last entry, so team 9 is "White"; the team row test counts on this.
const char *__wrap_qvguiHudGetTeamName(s32 team)
{
	static const char *const names[8] = { "Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Grey", "White" };
	return names[team > 7 ? 7 : team];
}
// Colours are packed as RGBA with alpha in the low byte, the reverse of the vertex colours that
// the subtitle test unpacks.
u32 __wrap_qvguiHudGetTeamColor(s32 team)
{
	static const u32 colours[8] = { 0xFF5555FF, 0x5588FFFF, 0x55FF55FF, 0xFFFF55FF, 0xFF8800FF, 0xDD55FFFF, 0x999999FF, 0xFFFFFFFF };
	return colours[team > 7 ? 7 : team];
}
s32 __wrap_qvguiHudGetScoreLimit(void) { return g.scoreLimit; }
s32 __wrap_qvguiHudGetTeamScoreLimit(void) { return g.teamScoreLimit; }
s32 __wrap_qvguiHudGetTimeLimitTicks(void) { return g.timeLimit; }
s32 __wrap_lvGetStageTime60(void) { return g.stageTime60; }
// The rectangle is in fractions of the window, not pixels. A hidden radar gives zeros as well as a
// 0 result, so stale numbers left in g.radarRect cannot place the panel.
s32 __wrap_qvguiHudGetRadarRect(f32 *x, f32 *y, f32 *w, f32 *h)
{
	*x = g.radar ? g.radarRect[0] : 0;
	*y = g.radar ? g.radarRect[1] : 0;
	*w = g.radar ? g.radarRect[2] : 0;
	*h = g.radar ? g.radarRect[3] : 0;
	return g.radar;
}
// Copies every ranking without a capacity, so the caller's array must hold as many entries as the
// test puts in g.teamRanks. The player version below works the same way.
s32 __wrap_mpGetTeamRankings(ranking *out)
{
	for (size_t i = 0; i < g.teamRanks.size(); i++) {
		out[i] = g.teamRanks[i];
	}
	return (s32)g.teamRanks.size();
}
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	for (size_t i = 0; i < g.playerRanks.size(); i++) {
		out[i] = g.playerRanks[i];
	}
	return (s32)g.playerRanks.size();
}
s32 __wrap_qvguiCountdownIsActive(void) { return g.countdownActive; }
s32 __wrap_qvguiCountdownGetSecs(void) { return g.countdownSecs; }
s32 __wrap_qvguiCancelledIsActive(void) { return g.cancelledActive; }
// The pointer leads into g.cancelledName and holds only until that string changes, which the clear
// below does.
const char *__wrap_qvguiCancelledGetName(void) { return g.cancelledName.c_str(); }
// Besides counting, this takes the notice down, as the banner would otherwise find it active again
// on the next frame and start over.
void __wrap_qvguiCancelledClear(void)
{
	g.cancelledClears++;
	g.cancelledActive = 0;
	g.cancelledName.clear();
}
s32 __wrap_netLobbyRequestCancel(void)
{
	g.lobbyCancels++;
	return 0;
}
// Copies at most capacity entries and returns the number copied, not the number waiting.
s32 __wrap_qvguiSubtitlesSnapshot(qvguiSubtitleEntry *out, s32 capacity)
{
	s32 n = 0;
	for (const qvguiSubtitleEntry &e : g.subtitles) {
		if (n < capacity) {
			out[n++] = e;
		}
	}
	return n;
}
s32 __wrap_qvguiCutsceneSkipPromptShouldRender(void) { return g.cutsceneShould; }
s32 __wrap_qvguiCutsceneSkipPromptPlayer(void) { return g.cutscenePlayer; }
s32 __wrap_qvguiActiveMenuIsOpen(void) { return g.radialOpen; }
f32 __wrap_qvguiActiveMenuRadialGetAlphaFrac(void) { return g.radialAlpha; }
// The corners run top, right, bottom, left. In a 640 x 480 window they are (320, 90), (520, 240),
// (320, 390) and (120, 240).
void __wrap_qvguiActiveMenuRadialGetOuterDiamondScreen(f32 winW, f32 winH, f32 *xs, f32 *ys)
{
	const f32 cx = winW / 2, cy = winH / 2;
	const f32 px[4] = { cx, cx + 200, cx, cx - 200 }, py[4] = { cy - 150, cy, cy + 150, cy };
	memcpy(xs, px, sizeof(px));
	memcpy(ys, py, sizeof(py));
}
f32 __wrap_qvguiActiveMenuRadialGetSlotWidthPx(f32 winW) { return winW / 4; }
s32 __wrap_qvguiActiveMenuRadialIsCramped(void) { return g.radialCramped; }
s32 __wrap_qvguiActiveMenuRadialIsEditMode(void) { return g.radialEdit; }
s32 __wrap_qvguiActiveMenuRadialGetLocalPlayerCount(void) { return g.radialPlayers; }
s32 __wrap_qvguiActiveMenuRadialGetSlotNum(void) { return g.radialSlotNum; }
// The window size is ignored because tests give slot centres directly in pixels. The label is cut
// to labelSize with its terminator, and the slot number indexes g.slots unchecked.
s32 __wrap_qvguiActiveMenuRadialQuerySlot(s32 slot, f32 winW, f32 winH, f32 *cx, f32 *cy, u32 *flags, char *label,
	s32 labelSize, s32 *mode)
{
	(void)winW;
	(void)winH;
	const hudfake::Slot &s = g.slots[slot];
	*cx = s.cx;
	*cy = s.cy;
	*flags = s.flags;
	snprintf(label, (size_t)labelSize, "%s", s.label.c_str());
	*mode = s.mode;
	return 1;
}
void __wrap_qvguiActiveMenuRadialGetSelectionCenterScreen(f32 winW, f32 winH, f32 *x, f32 *y)
{
	*x = winW / 2;
	*y = winH / 2;
}
// The green parameter is called gg so that it does not hide the global g.
void __wrap_qvguiActiveMenuRadialGetSelectionPulseRGBA(u8 *r, u8 *gg, u8 *b, u8 *a)
{
	*r = 255;
	*gg = 127;
	*b = 127;
	*a = 255;
}
// Records the request instead of drawing it. A null verb is kept as an empty string, since
// building a std::string from null is undefined.
f32 __wrap_qvguiDrawActionPromptCenteredWithHold(s32 action, f32 cx, f32 y, const char *verb, f32 progress)
{
	g.prompts.push_back({ action, cx, y, verb ? verb : "", progress });
	return 0;
}
u32 __wrap_socialNotifMaskGet(void) { return g.notifMask; }
// Returns a pointer into the vector, so a test must not add or remove friends while the HUD may
// still hold it.
const qvsocial_friend *__wrap_socialFriendByHandle(u32 handle)
{
	for (const qvsocial_friend &f : g.friends) {
		if (f.handle == handle) {
			return &f;
		}
	}
	return nullptr;
}
s32 __wrap_socialBlockIsHandle(u32 handle)
{
	for (u32 b : g.blocked) {
		if (b == handle) {
			return 1;
		}
	}
	return 0;
}
// Hands the unlocks out once: the list is emptied even when maxOut was too small, so three ids
// with room for two give two and lose the third.
s32 __wrap_achievementGetNewlyUnlocked(const char **ids, s32 maxOut)
{
	s32 n = 0;
	for (const char *id : g.newlyUnlocked) {
		if (n < maxOut) {
			ids[n++] = id;
		}
	}
	g.newlyUnlocked.clear();
	return n;
}
const char *__wrap_propInteractPromptLabel(void) { return g.propLabel; }
s32 __wrap_propInteractPromptHoldThresholdMs(void) { return g.propHoldMs; }
s32 __wrap_propInteractPromptPreferPressStyle(void) { return g.propPressStyle; }
s32 __wrap_achievementGetCount(void) { return (s32)g.achievements.size(); }
const achievement_def_t *__wrap_achievementGetByIndex(s32 i)
{
	return i >= 0 && i < (s32)g.achievements.size() ? &g.achievements[(size_t)i] : nullptr;
}
}

namespace {

using hudfake::HudTest;

// [SECTION] score panel

TEST_F(HudTest, ScoreLimitNinetyNineScalesToTheLeaderNineFillsAtTen)
{
	g.running = 1;
	g.playerRanks = { playerRow(0, "Alpha\n", 8), playerRow(1, "Bravo", 4) };
	// The stored setting is one below the limit, and 99 stands for no limit. At 9 the limit is 10
	// and the scores 8 and 4 fill 0.8 and 0.4; at 99 the limit is 0 and the bars are measured
	// against the leader, 8/8 and 4/8.
	struct {
		s32 setting;
		s32 limit;
		f32 first, second;
	} cases[] = { { 99, 0, 1.0f, 0.5f }, { 9, 10, 0.8f, 0.4f }, { 98, 99, 8.0f / 99, 4.0f / 99 } };
	for (const auto &c : cases) {
		g.scoreLimit = c.setting;
		QvguiHudScoreRow rows[2];
		// Starts at a value the builder should not give, so a limit that was never written fails
		// the check.
		s32 limit = -1;
		ASSERT_EQ(2, qvguiHudBuildScoreRows(rows, &limit));
		EXPECT_EQ(c.limit, limit) << c.setting;
		EXPECT_FLOAT_EQ(c.first, qvguiHudBarRatio(rows[0].score, limit, rows[0].score)) << c.setting;
		EXPECT_FLOAT_EQ(c.second, qvguiHudBarRatio(rows[1].score, limit, rows[0].score)) << c.setting;
		// The line feed at the end of the ranking's name must not reach the row.
		EXPECT_STREQ("Alpha", rows[0].name);
		EXPECT_EQ(0xFFD833FFu, rows[0].color);
		EXPECT_EQ(0xCCCCCCFFu, rows[1].color);
		EXPECT_EQ(-1, rows[0].teamIdx);
	}
	// The bar never overfills, and a score of 0 or less shows none.
	EXPECT_FLOAT_EQ(1.0f, qvguiHudBarRatio(15, 10, 15));
	// Without a limit the divisor is the leader's score, and -3 / -3 would give a full bar, so the
	// sign has to be tested before dividing.
	EXPECT_FLOAT_EQ(0.0f, qvguiHudBarRatio(-3, 0, -3));
	EXPECT_FLOAT_EQ(0.0f, qvguiHudBarRatio(0, 10, 5));
}

TEST_F(HudTest, TeamRowsTakeTeamNamesColoursAndTheTeamLimit)
{
	g.teams = 1;
	// A negative team limit must come out as 0, no limit, rather than as a negative divisor for
	// the bars.
	g.teamScoreLimit = -5;
	ranking a = {}, b = {}, c = {};
	a.teamnum = 1;
	a.score = 7;
	b.teamnum = 9;
	b.score = 3;
	c.teamnum = 0;
	// Three teams are ranked but the panel has two rows, so the third must be dropped without
	// writing past the array below.
	g.teamRanks = { a, b, c };
	QvguiHudScoreRow rows[2];
	s32 limit = -1;
	ASSERT_EQ(2, qvguiHudBuildScoreRows(rows, &limit));
	EXPECT_EQ(0, limit);
	EXPECT_STREQ("Blue", rows[0].name);
	EXPECT_EQ(0x5588FFFFu, rows[0].color);
	EXPECT_EQ(1, rows[0].teamIdx);
	EXPECT_STREQ("White", rows[1].name);
}

TEST_F(HudTest, NoPanelWithoutTimeLimitAndRowsAndPanelUnderTheRadar)
{
	g.running = 1;
	guitest::frame();
	EXPECT_EQ(nullptr, drawn("##hud_score_panel"));

	g.playerRanks = { playerRow(0, "", 5) };
	g.radar = 1;
	// The centre lies at (0.44375 + 0.05625) * 640 = 320 and the bottom edge at 0.575 * 480 = 276.
	// The panel is 150 units wide at scale 1, so it starts 75 scaled units left of the centre and
	// 4 below the edge.
	const f32 rect[4] = { 0.44375f, 0.425f, 0.1125f, 0.15f };
	memcpy(g.radarRect, rect, sizeof(rect));
	guitest::frame();
	ImGuiWindow *w = drawn("##hud_score_panel");
	ASSERT_NE(nullptr, w);
	const f32 s = qvguiScaleFactor();
	EXPECT_NEAR((0.44375f + 0.1125f / 2) * 640 - 75 * s, w->Pos.x, 0.5f);
	EXPECT_NEAR((0.425f + 0.15f) * 480 + 4 * s, w->Pos.y, 0.5f);
	// One row and the timer line: row + gap + line + 4.
	EXPECT_NEAR(14 * s + 3 * s + 6 * s + 14 * s + 4 * s, w->Size.y, 0.5f);
	QvguiHudScoreRow rows[2];
	s32 limit;
	ASSERT_EQ(1, qvguiHudBuildScoreRows(rows, &limit));
	EXPECT_STREQ("???", rows[0].name);

	// Without the radar: the top-right corner; never off the window's edge.
	g.radar = 0;
	guitest::frame();
	w = drawn("##hud_score_panel");
	ASSERT_NE(nullptr, w);
	EXPECT_NEAR(640 - 150 * s - 14 * s, w->Pos.x, 0.5f);
	EXPECT_NEAR(10 * s, w->Pos.y, 0.5f);
	g.radar = 1;
	// This puts the radar's centre at about -284 pixels, so the panel is held at the 4 pixel
	// margin instead of following it.
	g.radarRect[0] = -0.5f;
	guitest::frame();
	EXPECT_NEAR(4.0f, drawn("##hud_score_panel")->Pos.x, 0.01f);

	// The end screen hides it.
	g_MainIsEndscreen = 1;
	guitest::frame();
	// The flag is a global of the program that hudfake::reset() does not touch, so it is put back
	// before a check can leave the test early.
	g_MainIsEndscreen = 0;
	EXPECT_EQ(nullptr, drawn("##hud_score_panel"));
}

// [SECTION] countdown and banner

TEST_F(HudTest, CountdownTicksOncePerSecondAndStartsOnce)
{
	g.running = 1; // holds the frame gate
	g.countdownActive = 1;
	// Only log lines after this sequence number are counted, so those of earlier tests do not
	// matter.
	const u32 since = sysLogEntryGetSequence();
	// Repeated values stand for several frames within one second; only a change of value may log
	// or play anything.
	for (s32 secs : { 3, 3, 3, 2, 2, 1, 0, 0 }) {
		g.countdownSecs = secs;
		guitest::frame();
		EXPECT_NE(nullptr, drawn("##countdown_popup"));
	}
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown START secs=3", since));
	EXPECT_EQ(0, guitest::logCount("MENU_STACK: countdown START secs=2", since));
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown TICK secs=3", since));
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown TICK secs=2", since));
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown TICK secs=1", since));
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown GO", since));
	// Sound 10 goes with 3, 2 and 1, and sound 14 with the 0. The second frame at 0 adds none.
	EXPECT_EQ((std::vector<s32>{ 10, 10, 10, 14 }), g.sounds);

	// Gone: forgotten, so a new countdown starts again.
	g.countdownActive = 0;
	guitest::frame();
	// None is -1 and not 0, because 0 is a real value, the GO.
	EXPECT_EQ(-1, qvguiHudCountdownPrevSecs());
	EXPECT_EQ(nullptr, drawn("##countdown_popup"));
	g.countdownActive = 1;
	g.countdownSecs = 5;
	guitest::frame();
	EXPECT_EQ(1, guitest::logCount("MENU_STACK: countdown START secs=5", since));
}

TEST_F(HudTest, CancelLogsAndAsksTheLobbyEachFrameItReadsPressed)
{
	g.running = 1;
	g.countdownActive = 1;
	g.countdownSecs = 3;
	guitest::frame();
	const u32 since = sysLogEntryGetSequence();
	// Two presses of the cancel action (Escape in the room's menu context), each read as pressed in one frame.
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	// Each pass has one frame with the key down and one with it up; without the release the second
	// key-down would not be a new press.
	for (s32 i = 0; i < 2; i++) {
		amtest::key(SDL_SCANCODE_ESCAPE, true);
		amtest::g_Now += 16;
		guitest::frame();
		amtest::key(SDL_SCANCODE_ESCAPE, false);
		amtest::g_Now += 16;
		guitest::frame();
	}
	EXPECT_EQ(2, guitest::logCount("MENU_STACK: countdown CANCEL by local player (ESC/B)", since));
	// The fake lobby only counts the request and leaves the countdown active, which is why the
	// second press can cancel again.
	EXPECT_EQ(2, g.lobbyCancels);
}

TEST_F(HudTest, BannerFadesOverItsLastSixtyFramesAndClearsTheNotice)
{
	g.cancelledActive = 1;
	g.cancelledName = "";
	g.running = 1;
	guitest::frame();
	EXPECT_STREQ("Someone cancelled the match start", qvguiHudCancelMessage());
	EXPECT_EQ(180, qvguiHudCancelTimer());
	ImGuiWindow *w = drawn("##cancel_banner");
	ASSERT_NE(nullptr, w);
	EXPECT_NEAR(0.72f * 480, w->Pos.y, 1.0f);
	// The notice stays up on the bridge all along; it is cleared once, as the banner ends.
	for (s32 i = 0; i < 179; i++) {
		// The first frame left the timer at 180, so 179 more bring it to 1. The notice is active
		// throughout, so this also shows that an active notice does not restart a running banner.
		guitest::frame();
	}
	EXPECT_EQ(1, qvguiHudCancelTimer());
	EXPECT_EQ(0, g.cancelledClears);
	EXPECT_NE(nullptr, drawn("##cancel_banner"));
	guitest::frame();
	EXPECT_EQ(1, g.cancelledClears);
	EXPECT_STREQ("", qvguiHudCancelMessage());
	EXPECT_EQ(nullptr, drawn("##cancel_banner"));

	// A name from a peer is text, not a format.
	g.cancelledActive = 1;
	g.cancelledName = "%s%n";
	guitest::frame();
	EXPECT_STREQ("%s%n cancelled the match start", qvguiHudCancelMessage());
}

// [SECTION] prompts

TEST_F(HudTest, SmoothingRisesFastFallsSlowAndSnaps)
{
	// With a step of 0.016 s the rise covers 0.016 * 14 = 0.224 and the fall 0.016 * 5 = 0.08.
	EXPECT_FLOAT_EQ(1.0f * 0.016f * 14, qvguiHudSmoothStep(0, 1, 0.016f));
	EXPECT_FLOAT_EQ(1.0f - 1.0f * 0.016f * 5, qvguiHudSmoothStep(1, 0, 0.016f));
	EXPECT_FLOAT_EQ(0.0f, qvguiHudSmoothStep(0.0005f, 0.0f, 0.016f));
	EXPECT_FLOAT_EQ(1.0f, qvguiHudSmoothStep(0.9995f, 1.0f, 0.016f));
	// The snap depends on the distance to the target, not on being near 0 or 1: 0.9995 is far from
	// 0.5, so it must move down.
	EXPECT_LT(qvguiHudSmoothStep(0.9995f, 0.5f, 0.001f), 1.0f);
}

TEST_F(HudTest, CutscenePromptShowsTheHeldFireKeyFillingTowardsTheHold)
{
	g.cutsceneShould = 1;
	g.cutscenePlayer = 0;
	guitest::frame();
	EXPECT_TRUE(g.prompts.empty());

	amtest::mouseButton(SDL_BUTTON_LEFT, true);
	f32 last = 0.0f;
	for (s32 i = 0; i < 20; i++) {
		amtest::g_Now += 16;
		guitest::frame();
	}
	ASSERT_FALSE(g.prompts.empty());
	for (const hudfake::Prompt &p : g.prompts) {
		EXPECT_EQ(ACTION_FIRE_PRIMARY, p.action);
		EXPECT_EQ("Skip", p.verb);
		// Progress may stand still between frames but must not drop while the button is held.
		EXPECT_GE(p.progress, last);
		last = p.progress;
		EXPECT_NEAR(480 - 118 * qvguiScaleFactor(), p.y, 0.01f);
	}
	EXPECT_GT(last, 0.0f);
	EXPECT_LE(last, 1.0f);
	amtest::mouseButton(SDL_BUTTON_LEFT, false);

	// Not to render: the smoothing starts again from nothing.
	g.cutsceneShould = 0;
	// The cutscene flag no longer keeps frames drawing, so the running match does; without a drawn
	// frame the reset would not happen.
	g.running = 1;
	guitest::frame();
	EXPECT_FLOAT_EQ(0.0f, qvguiHudCutsceneSmoothed());
}

TEST_F(HudTest, InteractPromptPressStyleHoldFillAndDecay)
{
	const f32 s = qvguiScaleFactor();
	g.propLabel = "Open door";
	g.propPressStyle = 1;
	guitest::frame();
	ASSERT_EQ(1u, g.prompts.size());
	EXPECT_EQ(ACTION_USE, g.prompts[0].action);
	EXPECT_EQ("Open door", g.prompts[0].verb);
	// A progress of -1 marks a prompt without a hold ring, as distinct from 0, an empty ring.
	EXPECT_FLOAT_EQ(-1.0f, g.prompts[0].progress);
	EXPECT_NEAR(320.0f, g.prompts[0].cx, 0.01f);
	EXPECT_NEAR(240.0f + 28 * s, g.prompts[0].y, 0.01f);

	// Hold style: the use key (F in play) held fills the ring towards the prop's threshold.
	g.propPressStyle = 0;
	g.propHoldMs = 500;
	amtest::key(SDL_SCANCODE_F, true);
	// Ten frames of 16 ms are 160 ms of the 500 ms hold, a partly filled ring. The value is
	// smoothed, so the checks below give only its bounds.
	for (s32 i = 0; i < 10; i++) {
		amtest::g_Now += 16;
		guitest::frame();
	}
	amtest::key(SDL_SCANCODE_F, false);
	const f32 held = g.prompts.back().progress;
	EXPECT_GT(held, 0.0f);
	EXPECT_LE(held, 1.0f);

	// No label: nothing drawn, the value decays towards nothing.
	g.propLabel = nullptr;
	g.running = 1; // holds the frame gate
	// This count hides the fixture's drawn() helper for the rest of the test.
	const size_t drawn = g.prompts.size();
	guitest::frame();
	EXPECT_EQ(drawn, g.prompts.size());
	EXPECT_LT(qvguiHudInteractSmoothed(), held);
	// A menu owning input hides it too.
	g.propLabel = "Open door";
	inputCtxPush(&g_CtxImGuiMenu);
	inputCtxEndFrame();
	guitest::frame();
	EXPECT_EQ(drawn, g.prompts.size());
}

// [SECTION] subtitles and radial menu

TEST_F(HudTest, SubtitleOpacityScalesEachColoursAlpha)
{
	EXPECT_EQ(0xFFFFFF80u, qvguiHudSubtitleColour(0xFFFFFFFFu, 128));
	EXPECT_EQ(0x11223300u, qvguiHudSubtitleColour(0x112233FFu, 0));
	// The opacity multiplies the colour's own alpha: 0x80 is 128, and 128 * 128 / 255 is 64, or
	// 0x40. Red, green and blue stay as they were.
	EXPECT_EQ(0x11223340u, qvguiHudSubtitleColour(0x11223380u, 128));

	g.running = 1;
	qvguiSubtitleEntry e = {};
	e.text = "Hello there";
	e.textcolour = 0xFFFFFFFF;
	e.glowcolour = 0x000000FF;
	e.opacity = 128;
	qvguiSubtitleEntry empty = e;
	empty.text = "";
	// The empty entry comes first, so the line after it must still be drawn.
	g.subtitles = { empty, e };
	guitest::frame();
	// The text vertices of the panel carry alpha 128 (ImGui's packing: alpha in the high byte).
	ImDrawList *fg = ImGui::GetForegroundDrawList();
	s32 at128 = 0, at255Text = 0;
	for (const ImDrawVert &v : fg->VtxBuffer) {
		const u32 a = v.col >> 24;
		const u32 rgb = v.col & 0xFFFFFF;
		at128 += a == 128 && rgb == 0xFFFFFF;
		at255Text += a == 255 && rgb == 0xFFFFFF;
	}
	EXPECT_GT(at128, 0);
	// Opaque white would mean that text was drawn without its opacity.
	EXPECT_EQ(0, at255Text);
}

TEST_F(HudTest, RadialMenuDrawsOnlyOpenAndVisible)
{
	g.radialOpen = 1;
	// An alpha this low counts as invisible although the menu is open, so the vertex count of this
	// frame is the baseline for the later ones.
	g.radialAlpha = 0.005f;
	g.slots[0] = { 200, 200, 0, "Weapons", 0 };
	g.slots[4] = { 320, 240, 0, "", 0 };
	guitest::frame();
	const s32 before = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
	g.radialAlpha = 1.0f;
	guitest::frame();
	EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, before);
	// Looks for an exact packed colour among the vertices of the frame drawn last, so each check
	// must follow its own frame.
	const auto hasColour = [](ImU32 c) {
		for (const ImDrawVert &v : ImGui::GetForegroundDrawList()->VtxBuffer) {
			if (v.col == c) {
				return true;
			}
		}
		return false;
	};
	// The selection frame in the pulse colour; an unmarked slot outlined red at 79.
	EXPECT_TRUE(hasColour(IM_COL32(255, 127, 127, 255)));
	EXPECT_TRUE(hasColour(IM_COL32(255, 0, 0, 79)));
	EXPECT_TRUE(hasColour(IM_COL32(20, 20, 20, 79)));
	// Edit mode fills the slots black at 111; flag 8 labels (255, 175, 143); half alpha halves them.
	g.radialEdit = 1;
	g.slots[0].flags = 8;
	g.radialAlpha = 0.5f;
	guitest::frame();
	// The fade rounds to the nearest: 111 * 0.5 = 55.5 becomes 56, and the label's 255 * 0.5 =
	// 127.5 becomes 128.
	EXPECT_TRUE(hasColour(IM_COL32(0, 0, 0, 56)));
	EXPECT_TRUE(hasColour(IM_COL32(255, 175, 143, 128)));
	EXPECT_FALSE(hasColour(IM_COL32(255, 175, 143, 255)));
	// The cramped layout skips the centre slot; the selection on it shrinks to a marker.
	g.radialCramped = 1;
	// Slot 4 is the centre one, placed at (320, 240) above, so the selection sits on the slot that
	// this layout leaves out.
	g.radialSlotNum = 4;
	guitest::frame();
	EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, before);
}

} // namespace
