// Cutscene playback on the movement fixture's camera animation: the camera
// follows the root part and the camera channels, cut frames are stepped
// over, the overrun carries into the next cutscene, the tween returns to the
// eye, and a held button skips only after the guard and once per hold.
#include <gtest/gtest.h>
#include <math.h>

#include "actionmap_fixture.h"
#include "bmove_fixture.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/player_tick.h"
#include "lib/vars.h"
#include "log_fixture.h"

extern "C" {
// Plays the fixture's animation frame by frame and checks camera, timing, tween and skipping. The
// tests start a cutscene, in some cases move it close to the frame of interest, then call frame(),
// which advances wall time and stage time separately, because a held button is timed in
// milliseconds and the playback in 240ths of a second. The position exists in 240ths and in 60ths,
// and a test that jumps must set both. These two latches are globals that one test sets and clears
// again.
extern s32 g_NetHostLatch;
extern s32 g_NetJoinLatch;
}

namespace {

using qvtest::BmoveAnims;
using qvtest::BmoveWorld;

class CutscenePlay : public amtest::ActionmapTest {
protected:
	BmoveWorld w;

	void SetUp() override
	{
		amtest::ActionmapTest::SetUp();
		g_Vars.tickmode = TICKMODE_NORMAL;
		g_Vars.currentplayerindex = 0;
		g_Vars.autocutplaying = 0;
		g_NetMode = 0;
		// A leftover overrun would move the start of the next cutscene, so it is cleared before
		// and after each test.
		g_CutsceneFrameOverrun240 = 0;
		w.p->haschrbody = 1;
	}

	void TearDown() override
	{
		g_NetMode = 0;
		g_CutsceneFrameOverrun240 = 0;
		amtest::ActionmapTest::TearDown();
	}

	/* One stage frame of lvupdate240 240ths, `ms` of wall time later. */
	void frame(s32 lvupdate240 = 4, u32 ms = 17)
	{
		// Both clocks move before the tick, so it sees the new time; the action map closes its
		// frame afterwards, which lets it tell a hold from a new press.
		amtest::g_Now += ms;
		qvtest::chrStageAdvanceClock(lvupdate240);
		playerTickCutscene(1);
		actionmapEndFrame();
	}

	void start() { playerStartCutscene(BmoveAnims::CUTSCENE); }
};

TEST_F(CutscenePlay, CameraFollowsTheRootAndTheCameraChannels)
{
	start();
	ASSERT_EQ(TICKMODE_CUTSCENE, g_Vars.tickmode);
	EXPECT_TRUE(playerCurrentInCutscene());
	EXPECT_EQ(MOVEMODE_CUTSCENE, w.p->varekmovemode);
	// 8 units of a 240th are 2 frames of a 60th.
	frame(8); // frame 2
	ASSERT_EQ(2, playerCurrentCutsceneCurAnimFrame60());
	const f32 s = bgGetStageTranslationThing();
	EXPECT_NEAR(1020 * s, w.p->cam_pos.x, 1e-3);
	EXPECT_NEAR(200 * s, w.p->cam_pos.y, 1e-3);
	EXPECT_NEAR(-1, w.p->cam_look.z, 1e-5);
	EXPECT_NEAR(1, w.p->cam_up.y, 1e-5);
	// The field of view is 60 plus 0.1 per frame, and the blur 0.01 per frame, so frame 2 gives
	// 60.2 and 0.02.
	EXPECT_NEAR(60.2f, w.p->fovy, 1e-3);
	EXPECT_NEAR(0.02f, playerGetCutsceneBlurFrac(), 1e-5);
	EXPECT_EQ(CAMERAMODE_FIXED, w.p->cameramode);
}

TEST_F(CutscenePlay, CutFramesAreSteppedOverOneAtATime)
{
	start();
	g_CutsceneCurAnimFrame240 = 4 * 9;
	playerSetCutsceneCurAnimFrame60(0, 9);
	frame(4);
	// One step from frame 9 would reach 10, but 10 to 12 are cut, so playback lands on 13 and
	// counts 3 skipped frames.
	EXPECT_EQ(13, playerCurrentCutsceneCurAnimFrame60());
	EXPECT_EQ(3, g_Vars.cutsceneskip60ths);
	EXPECT_EQ(4 * 13, g_CutsceneCurAnimFrame240);
}

TEST_F(CutscenePlay, OverrunPastTheLastFrameCarriesIntoTheNextCutscene)
{
	start();
	const s32 last = BmoveAnims::CUT_FRAMES - 1;
	g_CutsceneCurAnimFrame240 = 4 * 98;
	playerSetCutsceneCurAnimFrame60(0, 98);
	// 98 * 4 + 11 is 403; the last frame, 99, is at 396, which leaves an overrun of 7.
	frame(11); // 403
	EXPECT_EQ(7, g_CutsceneFrameOverrun240);
	EXPECT_EQ(last, playerCurrentCutsceneCurAnimFrame60());
	EXPECT_FALSE(playerCurrentCutsceneInProgress());
	EXPECT_TRUE(playerCurrentInCutscene()) << "active until the cutscene is ended";

	playerEndCutscene();
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
	EXPECT_FALSE(playerCurrentInCutscene());
	start();
	EXPECT_EQ(7, g_CutsceneCurAnimFrame240);
	// Starting at 7 units of a 240th rounds down to frame 1.
	EXPECT_EQ(1, playerCurrentCutsceneCurAnimFrame60());
}

TEST_F(CutscenePlay, TweenReturnsToTheEyeOverTheLastFrames)
{
	player *p = w.p;
	g_Vars.varek = p;
	p->varek2.unk10 = {{{0, 160, 0}}};
	p->varek2.unk1c = {{{0, 0, 1}}};
	p->varek2.unk28 = {{{0, 1, 0}}};
	start();
	// The tween covers the last 10 frames, so at frame 94 of 99 its fraction is 0.5.
	playerReorientForCutsceneStop(10);
	g_CutsceneCurAnimFrame240 = 4 * 93;
	playerSetCutsceneCurAnimFrame60(0, 93);
	frame(4); // frame 94: five from the end, halfway
	const f32 wgt = 1 - cosf(0.5f * 1.5705463f);
	const f32 s = bgGetStageTranslationThing();
	EXPECT_NEAR(0.5f, g_CutsceneTweenFrac, 1e-5);
	// The position is eased: the weight is about 0.29 at the halfway point. The eye's x is 0, so
	// only the camera's share of 1940 remains.
	EXPECT_NEAR(1940 * s * (1 - wgt), p->cam_pos.x, 0.05);
	// The field of view goes linearly, halfway from the animation's 69.4 to 60, unlike the
	// position.
	EXPECT_NEAR(60 + (69.4f - 60) * 0.5f, p->fovy, 1e-3);
	EXPECT_NEAR(0.94f * 0.5f, playerGetCutsceneBlurFrac(), 1e-4);
	EXPECT_EQ(MOVEMODE_WALK, p->varekmovemode);
	g_Vars.varek = nullptr;
}

TEST_F(CutscenePlay, HeldButtonSkipsOnlyAfterTheGuardAndOncePerHold)
{
	start();
	amtest::key(SDL_SCANCODE_F, true); // use
	// 650 ms pass inside the first 30 sixtieths: no skip.
	for (s32 i = 0; i < 25; i++) {
		frame(4, 40);
	}
	EXPECT_FALSE(playerCurrentCutsceneSkipRequested());
	// Six more frames take playback past 30 sixtieths while the button stays down, and the old
	// hold now counts.
	for (s32 i = 0; i < 6; i++) {
		frame(4, 17);
	}
	EXPECT_TRUE(playerCurrentCutsceneSkipRequested());

	// Clearing the flag by hand would let a second skip show up if the hold were counted again.
	playerSetCutsceneSkipRequested(0, 0);
	for (s32 i = 0; i < 60; i++) {
		frame(4, 17);
	}
	EXPECT_FALSE(playerCurrentCutsceneSkipRequested()) << "the same hold skips once";

	amtest::key(SDL_SCANCODE_F, false);
	// One frame with the key up ends the old hold.
	frame();
	amtest::key(SDL_SCANCODE_F, true);
	// 30 frames of 17 ms are 510 ms, short of 650; the 20 frames after the check bring the hold to
	// about 850 ms.
	for (s32 i = 0; i < 30; i++) {
		frame(4, 17);
	}
	EXPECT_FALSE(playerCurrentCutsceneSkipRequested()) << "a new hold needs its 650 ms";
	for (s32 i = 0; i < 20; i++) {
		frame(4, 17);
	}
	EXPECT_TRUE(playerCurrentCutsceneSkipRequested());
}

TEST_F(CutscenePlay, ClientOnlyAsksItsServer)
{
	g_NetMode = 2;
	start();
	amtest::key(SDL_SCANCODE_F, true);
	// 60 frames pass both the guard and the 650 ms, so the hold is used up, yet the local flag
	// must stay clear.
	for (s32 i = 0; i < 60; i++) {
		frame(4, 17);
	}
	EXPECT_FALSE(playerCurrentCutsceneSkipRequested());
	EXPECT_TRUE(actionHoldConsumed(0, ACTION_USE));
}

TEST_F(CutscenePlay, NetworkStartLatchSkipsTheTrainingStageOpeningAfterTenSixtieths)
{
	struct Case {
		s32 stagenum, host, join;
		bool skips;
	} cases[] = {{STAGE_TRAINING, 1, 0, true}, {STAGE_TRAINING, 0, 1, true}, {STAGE_TRAINING, 0, 0, false},
		{0x09, 1, 0, false}};
	for (const Case &c : cases) {
		g_Vars.stagenum = c.stagenum;
		g_NetHostLatch = c.host;
		g_NetJoinLatch = c.join;
		// Leaves the cutscene of the previous case before a new one starts.
		playerSetTickMode(TICKMODE_NORMAL);
		start();
		for (s32 i = 0; i < 10; i++) {
			frame();
		}
		EXPECT_FALSE(playerCurrentCutsceneSkipRequested()) << "not before 10 sixtieths";
		// The eleventh sixtieth is the first past the limit.
		frame();
		EXPECT_EQ(c.skips, (bool)playerCurrentCutsceneSkipRequested()) << c.stagenum << c.host << c.join;
	}
	g_NetHostLatch = g_NetJoinLatch = 0;
	g_Vars.stagenum = 0;
}

TEST_F(CutscenePlay, AnimationWithoutFramesEndsTheCutsceneWithAWarning)
{
	// Set before the start, so that a warning given there would be counted too.
	LogMark mark;
	playerStartCutscene(0x7ff0);
	// The start itself succeeds; the first tick finds no frames and returns to normal play.
	ASSERT_EQ(TICKMODE_CUTSCENE, g_Vars.tickmode);
	frame();
	EXPECT_EQ(TICKMODE_NORMAL, g_Vars.tickmode);
	EXPECT_EQ(1u, mark.count("has no frames; the cutscene ends"));
}

} // namespace
