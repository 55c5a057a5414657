// Scene events, the stage-transition half: the log line, the clean-ups in flag order, and the stage request.
#include <gtest/gtest.h>

#include "actionmap_fixture.h"
#include "framesvc.h"
#include "inputlayer.h"
#include "qvmain.h"
#include "scene.h"

using namespace amtest;

namespace {

// Judges a stage transition by its effects: the log line, the manifest count, the depth of the
// layer stack and the requested stage number. Each test begins after the boot event, with gameplay
// over boot, so the depth is 2 before it adds layers.
class SceneStage : public ActionmapTest {
protected:
	void SetUp() override
	{
		ActionmapTest::SetUp();
		inputLayerInit();
		sceneInit();
		sceneFire(SCENE_EVENT_BOOT_COMPLETE, NULL);
	}
};

TEST_F(SceneStage, FlagsChooseTheCleanUps)
{
	g_ClientManifest.num_entries = 5;
	sceneFire(SCENE_EVENT_CUTSCENE_START, NULL);
	u32 mark = sysLogEntryGetSequence();
	// This flag touches neither the manifest nor the layers: boot, gameplay and cutscene stay,
	// hence depth 3.
	sceneStageTransitionPrepare(0x02, "menu");
	EXPECT_EQ(logCount("TRANSITION.STAGE.PREP reason='menu' flags=0x02 client_manifest=5", mark), 1);
	EXPECT_EQ(g_ClientManifest.num_entries, 5);
	EXPECT_EQ(inputLayerDepth(), 3);

	// 0x05 sets two bits, 0x01 and 0x04. The line still reports 5 entries although the manifest
	// ends empty, so it must be logged before the clean-ups.
	sceneStageTransitionPrepare(0x05, NULL);
	EXPECT_EQ(logCount("TRANSITION.STAGE.PREP reason='(unspecified)' flags=0x05 client_manifest=5", mark), 1);
	EXPECT_EQ(g_ClientManifest.num_entries, 0);
	EXPECT_EQ(inputLayerDepth(), 1); // the disconnect event cut the layers back
	EXPECT_EQ(sceneInstrumentGet()->fire_count[SCENE_EVENT_DISCONNECT], 1);
}

TEST_F(SceneStage, ChangeToRequestsTheStageAfterPreparing)
{
	u32 mark = sysLogEntryGetSequence();
	sceneStageChangeTo(STAGE_CITRAINING, 0x01, "disconnect to lobby");
	EXPECT_EQ(logCount("TRANSITION.STAGE.PREP reason='disconnect to lobby' flags=0x01", mark), 1);
	EXPECT_EQ(g_MainChangeToStageNum, STAGE_CITRAINING);
}

} // namespace
