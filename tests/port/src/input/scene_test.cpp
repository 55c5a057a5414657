// Scene events: the layers each event pushes and pops, tracked handles, rejections and stage transitions.
#include <gtest/gtest.h>
#include <string.h>

#include "actionmap_fixture.h"
#include "inputlayer.h"
#include "scene.h"

using namespace amtest;

namespace {

// Fires scene events and compares the layer stack, by depth and top type, with the module's own
// counters. The module tracks a handle for the layer a start event pushed, and the end event pops
// through that handle, so several tests disturb the stack in between. A handled event returns 0
// even when its pop fails; only the rejection counter shows that. Tests begin with gameplay over
// boot, which is depth 2.
class Scene : public ActionmapTest {
protected:
	void SetUp() override
	{
		ActionmapTest::SetUp();
		inputLayerInit();
		sceneInit();
		// A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
		// half-built stack. This fire is counted too, which the reset test relies on.
		ASSERT_EQ(sceneFire(SCENE_EVENT_BOOT_COMPLETE, NULL), 0);
	}
	void TearDown() override
	{
		sceneShutdown();
		ActionmapTest::TearDown();
	}
	// Counters add up within a test, so the expectations are running totals and not the effect of
	// the latest event alone.
	static s32 rejects(SceneEvent e) { return sceneInstrumentGet()->reject_count[e]; }
	static s32 fires(SceneEvent e) { return sceneInstrumentGet()->fire_count[e]; }
};

TEST_F(Scene, BootCompleteAndStageReadyBuildGameplayOverBoot)
{
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);
	EXPECT_EQ(sceneFire(SCENE_EVENT_STAGE_READY, NULL), 0); // already gameplay: nothing
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_EQ(sceneFire(SCENE_EVENT_STAGE_LOADING, NULL), 0);
	// Teardown leaves boot alone on the stack, so the gameplay start that follows has a layer to
	// push and brings the depth back to 2.
	EXPECT_EQ(sceneFire(SCENE_EVENT_STAGE_TEARDOWN, NULL), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_BOOT);
	EXPECT_EQ(sceneFire(SCENE_EVENT_GAMEPLAY_START, NULL), 0);
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);

	// Without the boot layer at the bottom the rebuild is refused.
	inputLayerShutdown();
	inputLayerPush(&g_LayerCutscene, NULL);
	// The code tells which event was refused: -2 for boot complete, -3 for stage ready.
	EXPECT_EQ(sceneFire(SCENE_EVENT_BOOT_COMPLETE, NULL), -2);
	EXPECT_EQ(sceneFire(SCENE_EVENT_STAGE_READY, NULL), -3);
	EXPECT_EQ(rejects(SCENE_EVENT_BOOT_COMPLETE), 1);
	EXPECT_EQ(rejects(SCENE_EVENT_STAGE_READY), 1);
	inputLayerShutdown();
	// An empty stack has no top, so the answer is the count, a value past the last layer type.
	EXPECT_EQ(sceneCurrentLayer(), LAYER_TYPE_COUNT);
}

TEST_F(Scene, EachStartEventPushesItsLayerOnceAndItsEndPopsIt)
{
	struct Row {
		SceneEvent start, end;
		LayerType type;
	} rows[] = {
		{ SCENE_EVENT_CUTSCENE_START, SCENE_EVENT_CUTSCENE_END, LAYER_CUTSCENE },
		{ SCENE_EVENT_PAUSE_OPEN, SCENE_EVENT_PAUSE_CLOSE, LAYER_MENU },
		{ SCENE_EVENT_VEHICLE_BOARD, SCENE_EVENT_VEHICLE_DISMOUNT, LAYER_VEHICLE_DRIVER },
		{ SCENE_EVENT_OBSERVER_ENTER, SCENE_EVENT_OBSERVER_EXIT, LAYER_OBSERVER },
	};
	// Each row returns to depth 2, so the next one starts from the same stack.
	for (const Row &r : rows) {
		EXPECT_EQ(sceneFire(r.start, NULL), 0);
		EXPECT_EQ(sceneFire(r.start, NULL), 0); // repeated: no second push
		EXPECT_EQ(inputLayerDepth(), 3) << r.start;
		EXPECT_EQ(sceneCurrentLayer(), r.type);
		EXPECT_EQ(sceneFire(r.end, NULL), 0);
		EXPECT_EQ(inputLayerDepth(), 2) << r.end;
		EXPECT_EQ(sceneFire(r.end, NULL), 0); // nothing tracked: nothing happens
		EXPECT_EQ(inputLayerDepth(), 2);
		EXPECT_EQ(fires(r.start), 2);
		EXPECT_EQ(rejects(r.end), 0);
	}
}

TEST_F(Scene, VehicleSeatChoosesDriverOrTurret)
{
	// The payload is the seat: nonzero 1 gives the turret layer and 0 the driver layer. A null
	// payload means driver, as the table in the test above shows.
	const s32 turret = 1, driver = 0;
	EXPECT_EQ(sceneFire(SCENE_EVENT_VEHICLE_BOARD, &turret), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_VEHICLE_TURRET);
	sceneFire(SCENE_EVENT_VEHICLE_DISMOUNT, NULL);
	EXPECT_EQ(sceneFire(SCENE_EVENT_VEHICLE_BOARD, &driver), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_VEHICLE_DRIVER);
	EXPECT_TRUE(g_ImcVehicle.active);
	sceneFire(SCENE_EVENT_VEHICLE_DISMOUNT, NULL);
	EXPECT_FALSE(g_ImcVehicle.active);
}

TEST_F(Scene, PopBelowTheTopAbortsTheLayersAboveAndForgetsTheirHandles)
{
	sceneFire(SCENE_EVENT_PAUSE_OPEN, NULL);
	sceneFire(SCENE_EVENT_CUTSCENE_START, NULL);
	EXPECT_TRUE(g_ImcCutscene.active);
	// The stack is boot, gameplay, menu, cutscene. Popping the menu takes the cutscene above it
	// along, so the depth falls from 4 to 2.
	EXPECT_EQ(sceneFire(SCENE_EVENT_PAUSE_CLOSE, NULL), 0);
	EXPECT_EQ(rejects(SCENE_EVENT_PAUSE_CLOSE), 1); // the pop answered -2
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_FALSE(g_ImcCutscene.active); // aborted with the pause layer
	EXPECT_EQ(sceneFire(SCENE_EVENT_CUTSCENE_END, NULL), 0);
	EXPECT_EQ(rejects(SCENE_EVENT_CUTSCENE_END), 0); // forgotten: nothing to pop
	EXPECT_EQ(inputLayerDepth(), 2);
	// And a new cutscene can start.
	EXPECT_EQ(sceneFire(SCENE_EVENT_CUTSCENE_START, NULL), 0);
	EXPECT_EQ(inputLayerDepth(), 3);
}

TEST_F(Scene, ObserverExitForAnotherSourceIsIgnored)
{
	// The payload names who is observing, and an exit is compared with the source that entered. 3
	// also turns the observer bindings on; 1, used further down, pushes the same layer without
	// them.
	const s32 spectator = 3, other = 5;
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_ENTER, &spectator), 0);
	EXPECT_TRUE(g_ImcObserver.active); // the spectator's source activates the observer bindings
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_EXIT, &other), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_OBSERVER);
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_EXIT, &spectator), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);
	EXPECT_FALSE(g_ImcObserver.active);

	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_ENTER, &spectator), 0);
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_EXIT, NULL), 0); // no payload: pops
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);

	const s32 editor = 1;
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_ENTER, &editor), 0);
	EXPECT_FALSE(g_ImcObserver.active);
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_EXIT, &editor), 0);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);
}

TEST_F(Scene, StageReadyOverACutsceneLeavesAStaleHandleThatLaterCountsARejection)
{
	sceneFire(SCENE_EVENT_CUTSCENE_START, NULL);
	// Boot, gameplay, cutscene: the ready event rebuilds gameplay over boot.
	ASSERT_EQ(inputLayerDepth(), 3);
	// The rebuild drops the cutscene layer but not its handle. The first end event therefore tries
	// a pop that fails, which raises the count to 1, and clears the handle. The second finds no
	// handle, so the count stays at 1.
	EXPECT_EQ(sceneFire(SCENE_EVENT_STAGE_READY, NULL), 0);
	EXPECT_EQ(inputLayerDepth(), 2);
	EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);
	EXPECT_EQ(sceneFire(SCENE_EVENT_CUTSCENE_END, NULL), 0);
	EXPECT_EQ(rejects(SCENE_EVENT_CUTSCENE_END), 1);
	EXPECT_EQ(sceneFire(SCENE_EVENT_CUTSCENE_END, NULL), 0); // the slot was cleared
	EXPECT_EQ(rejects(SCENE_EVENT_CUTSCENE_END), 1);
	EXPECT_EQ(inputLayerDepth(), 2);
}

TEST_F(Scene, AStartAfterAStageRebuildPushesAFreshLayer)
{
	struct Row {
		SceneEvent start, rebuild, end;
		LayerType type;
	} rows[] = {
		{ SCENE_EVENT_CUTSCENE_START, SCENE_EVENT_STAGE_READY, SCENE_EVENT_CUTSCENE_END, LAYER_CUTSCENE },
		{ SCENE_EVENT_PAUSE_OPEN, SCENE_EVENT_GAMEPLAY_START, SCENE_EVENT_PAUSE_CLOSE, LAYER_MENU },
		{ SCENE_EVENT_VEHICLE_BOARD, SCENE_EVENT_STAGE_READY, SCENE_EVENT_VEHICLE_DISMOUNT, LAYER_VEHICLE_DRIVER },
		{ SCENE_EVENT_OBSERVER_ENTER, SCENE_EVENT_GAMEPLAY_START, SCENE_EVENT_OBSERVER_EXIT, LAYER_OBSERVER },
	};
	for (const Row &r : rows) {
		ASSERT_EQ(sceneFire(r.start, NULL), 0);
		ASSERT_EQ(sceneFire(r.rebuild, NULL), 0); // aborts the start's layer behind the module's back
		ASSERT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY);
		// Were the stale handle taken for an open layer, this start would pass as a repeat, push
		// nothing and leave gameplay on top.
		EXPECT_EQ(sceneFire(r.start, NULL), 0) << r.start;
		EXPECT_EQ(sceneCurrentLayer(), r.type) << r.start;
		EXPECT_EQ(inputLayerDepth(), 3);
		EXPECT_EQ(sceneFire(r.start, NULL), 0); // the fresh layer is tracked again: no second push
		EXPECT_EQ(inputLayerDepth(), 3);
		EXPECT_EQ(sceneFire(r.end, NULL), 0); // its end pops it cleanly
		EXPECT_EQ(sceneCurrentLayer(), LAYER_GAMEPLAY) << r.start;
	}
}

TEST_F(Scene, TeardownAndDisconnectForgetEverything)
{
	for (SceneEvent end : { SCENE_EVENT_STAGE_TEARDOWN, SCENE_EVENT_DISCONNECT }) {
		const s32 spectator = 3;
		// Does nothing in the first pass, where gameplay is there already. In the second, teardown
		// has left only boot, so this push is needed to reach depth 5: boot, gameplay, cutscene,
		// vehicle, observer.
		sceneFire(SCENE_EVENT_GAMEPLAY_START, NULL);
		sceneFire(SCENE_EVENT_CUTSCENE_START, NULL);
		sceneFire(SCENE_EVENT_VEHICLE_BOARD, NULL);
		sceneFire(SCENE_EVENT_OBSERVER_ENTER, &spectator);
		ASSERT_EQ(inputLayerDepth(), 5);
		EXPECT_EQ(sceneFire(end, NULL), 0);
		EXPECT_EQ(inputLayerDepth(), 1);
		EXPECT_FALSE(g_ImcObserver.active);
		EXPECT_FALSE(g_ImcVehicle.active);
		EXPECT_FALSE(g_ImcCutscene.active);
		// The end events now find nothing.
		sceneFire(SCENE_EVENT_CUTSCENE_END, NULL);
		sceneFire(SCENE_EVENT_OBSERVER_EXIT, NULL);
		// Unlike a stage rebuild, these events drop the handles with the layers, so a later end
		// event attempts no pop and counts no rejection.
		EXPECT_EQ(rejects(SCENE_EVENT_CUTSCENE_END), 0);
		EXPECT_EQ(rejects(SCENE_EVENT_OBSERVER_EXIT), 0);
	}
}

TEST_F(Scene, AFullLayerStackRejectsEachStartEventWithItsCode)
{
	// Filled through the layer calls directly, so the module tracks none of these layers.
	while (inputLayerDepth() < LAYER_STACK_MAX) {
		inputLayerPush(&g_LayerGameplay, NULL);
	}
	const s32 source = 3;
	// Each start event has its own code for a failed push, from -4 to -7, so the return value
	// alone tells which one failed.
	EXPECT_EQ(sceneFire(SCENE_EVENT_CUTSCENE_START, NULL), -4);
	EXPECT_EQ(sceneFire(SCENE_EVENT_PAUSE_OPEN, NULL), -5);
	EXPECT_EQ(sceneFire(SCENE_EVENT_VEHICLE_BOARD, NULL), -6);
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_ENTER, &source), -7);
	EXPECT_EQ(rejects(SCENE_EVENT_OBSERVER_ENTER), 1);
	// Nothing is tracked, so the end events do nothing.
	inputLayerAbort(LAYER_STACK_MAX - 2, LAYER_ABORT_REPAIR);
	// The abort took LAYER_STACK_MAX - 2 layers and left 2. A handle kept from the failed push
	// could show here as a changed depth.
	EXPECT_EQ(sceneFire(SCENE_EVENT_OBSERVER_EXIT, NULL), 0);
	EXPECT_EQ(inputLayerDepth(), 2);
}

TEST_F(Scene, UnknownEventsAreRefusedAndNotCounted)
{
	// The whole structure is copied and compared bytewise, so a refused event that touched a
	// counter of another event would show as well.
	SceneFireCounts before = *sceneInstrumentGet();
	EXPECT_EQ(sceneFire((SceneEvent)14, NULL), -1);
	EXPECT_EQ(sceneFire((SceneEvent)-1, NULL), -1);
	EXPECT_EQ(memcmp(&before, sceneInstrumentGet(), sizeof(before)), 0);

	SceneFireCounts copy;
	// The counts are handed out before they are cleared, so the copy holds the fixture's boot
	// event while the live counter is back at 0. A null pointer is allowed and skips the copy.
	sceneInstrumentReset(&copy);
	EXPECT_EQ(copy.fire_count[SCENE_EVENT_BOOT_COMPLETE], 1);
	EXPECT_EQ(fires(SCENE_EVENT_BOOT_COMPLETE), 0);
	sceneInstrumentReset(NULL);
}

} // namespace
