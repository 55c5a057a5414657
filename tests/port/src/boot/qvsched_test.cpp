// The frame scheduler: its record, tasks, artifact lists, the frame-rate cap
// at frame start, the menu-blur capture and the native resolution handed to
// the video layer.
#include <gtest/gtest.h>

#include "boot.h"
#include "frame_fixture.h"
#include "framesvc.h"
#include "game/menugfx.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvmain.h"
#include "qvsched.h"

using namespace framefx;

namespace {

TEST(Sched, CreationMakesTheTwoFramebuffersAndClearsTheRecord)
{
	openFakeVideo();
	// A stale count is planted first, so the zero expected below shows that creation resets the
	// record.
	g_Sched.frameCount = 7;
	osCreateScheduler(&g_Sched, nullptr, 2, 1);
	EXPECT_EQ(0u, g_Sched.frameCount);
	EXPECT_EQ(OS_SC_RETRACE_MSG, g_Sched.retraceMsg.type);
	EXPECT_EQ(OS_SC_PRE_NMI_MSG, g_Sched.prenmiMsg.type);
	EXPECT_EQ(&g_Sched.cmdQ, osScGetCmdQ(&g_Sched));
	EXPECT_EQ(1, g_PrevFrameFb);
	EXPECT_EQ(2, g_BlurFb);
	EXPECT_EQ(&var8008dd68[0], var8008dd60[0]);

	OSScClient a, b;
	OSMesgQueue q;
	// Clients are pushed at the head of the list: b, added last, becomes clientList and its next
	// leads to a. The last argument ends up in is30fps.
	osScAddClient(&g_Sched, &a, &q, 0);
	osScAddClient(&g_Sched, &b, &q, 1);
	EXPECT_EQ(&b, g_Sched.clientList);
	EXPECT_EQ(&a, b.next);
	EXPECT_EQ(1, b.is30fps);
}

TEST(Sched, OnlyGraphicsTasksReachTheRenderer)
{
	openFakeVideo();
	Gfx list[2] = {};
	OSScTask task = {};
	task.list.t.data_ptr = (u64 *)list;
	// The same task goes in twice with only its type changed, so the type alone decides whether
	// the list is drawn.
	task.list.t.type = 2; // audio
	schedSubmitTask(&g_Sched, &task);
	EXPECT_TRUE(g_ren.lists.empty());
	task.list.t.type = M_GFXTASK;
	schedSubmitTask(&g_Sched, &task);
	ASSERT_EQ(1u, g_ren.lists.size());
	EXPECT_EQ(list, g_ren.lists[0]);
}

TEST(Sched, ArtifactListsTakeTurns)
{
	schedResetArtifacts();
	EXPECT_EQ(g_ArtifactLists[0], schedGetWriteArtifacts());
	EXPECT_EQ(g_ArtifactLists[1], schedGetFrontArtifacts());
	EXPECT_EQ(g_ArtifactLists[0], schedGetPendingArtifacts());
	// The write index goes 0, 1, 2 and back to 0, while the front index stays at 1 until its own
	// increment moves it to 2.
	schedIncrementWriteArtifacts();
	schedIncrementWriteArtifacts();
	schedIncrementWriteArtifacts();
	EXPECT_EQ(g_ArtifactLists[0], schedGetWriteArtifacts()) << "modulo 3";
	schedIncrementFrontArtifacts();
	EXPECT_EQ(g_ArtifactLists[2], schedGetFrontArtifacts());
	g_SchedSpecialArtifactIndexes[0] = 9;
	schedUpdatePendingArtifacts();
	EXPECT_EQ(0, g_SchedSpecialArtifactIndexes[0]);
	EXPECT_EQ(2, schedIncrementPendingArtifacts());
	g_ArtifactLists[1][5].type = 3;
	schedInitArtifacts();
	EXPECT_EQ(0, g_ArtifactLists[1][5].type);
}

TEST(Sched, FrameStartCapsTheRateOnlyWhenASixtiethElapsed)
{
	openFakeVideo();
	g_win.targetFpsCalls.clear();
	g_Vars.diffframe60 = 0;
	// The network mode is already on here, so the missing call shows that the elapsed 60ths are
	// checked before the mode matters.
	g_NetMode = 1;
	schedStartFrame(&g_Sched);
	EXPECT_TRUE(g_win.targetFpsCalls.empty()) << "no 60th elapsed: cap unchanged";

	g_Vars.diffframe60 = 1;
	schedStartFrame(&g_Sched);
	g_NetMode = 0;
	schedStartFrame(&g_Sched);
	ASSERT_EQ(2u, g_win.targetFpsCalls.size());
	EXPECT_EQ(120, g_win.targetFpsCalls[0]) << "network session";
	EXPECT_EQ(0, g_win.targetFpsCalls[1]) << "cap removed";
	EXPECT_EQ(3, g_ren.startFrames) << "the video frame starts every time";
}

TEST(Sched, BlurCaptureCountsDownAndSkipsWhileBooting)
{
	openFakeVideo();
	osCreateScheduler(&g_Sched, nullptr, 2, 1);
	// Traced over three calls: the capture timer goes 1, 0, -1 and copies on the call that finds
	// it at 0; the screenshot timer goes 3, 2, 1, 0 and copies on the call that finds it at 1. At
	// -1 the capture timer is idle and the framebuffer is marked dirty.
	g_BlurFbCapTimer = 1;
	g_MenuData.screenshottimer = 3;
	schedConsiderScreenshot();
	EXPECT_EQ(0, g_BlurFbCapTimer);
	EXPECT_EQ(2, g_MenuData.screenshottimer);
	EXPECT_TRUE(g_ren.copies.empty());
	schedConsiderScreenshot();
	ASSERT_EQ(1u, g_ren.copies.size());
	EXPECT_EQ((std::vector<int> {g_BlurFb, 0, -1, -1, 0}), g_ren.copies[0]);
	EXPECT_EQ(-1, g_BlurFbCapTimer);
	EXPECT_EQ(0, g_BlurFbDirty);
	EXPECT_EQ(1, g_MenuData.screenshottimer);
	schedConsiderScreenshot();
	EXPECT_EQ(0, g_MenuData.screenshottimer) << "timer 1: the blur is made and the timer cleared";
	EXPECT_EQ(1, g_BlurFbDirty) << "idle capture timer";
	// The menu blur's capture of the screen into its small framebuffer.
	ASSERT_EQ(2u, g_ren.copies.size());
	EXPECT_EQ((std::vector<int> {g_MenuBlurFb, 0, -1, -1, 0}), g_ren.copies[1]);

	// While booting the end of frame captures nothing.
	g_BlurFbCapTimer = 0;
	g_MainIsBooting = 1;
	schedEndFrame(&g_Sched);
	EXPECT_EQ(2u, g_ren.copies.size());
	EXPECT_EQ(1u, g_Sched.frameCount);
	g_MainIsBooting = 0;
	schedEndFrame(&g_Sched);
	EXPECT_EQ(3u, g_ren.copies.size());
}

TEST(Sched, AFrameOfModeOneOrTwoReportsItsBufferSizeOnce)
{
	openFakeVideo();
	viSetMode(2);
	viUpdateMode(); // marks the slot of this frame
	__scUpdateViMode();
	EXPECT_EQ(640u, g_ren.native.width);
	EXPECT_EQ(440u, g_ren.native.height);
	// A marker width that no mode reports: it survives only if mode 0 leaves the native size
	// untouched.
	g_ren.native.width = 1;
	viSetMode(0);
	viUpdateMode();
	__scUpdateViMode();
	EXPECT_EQ(1u, g_ren.native.width) << "mode 0 reports nothing";
}

} // namespace
