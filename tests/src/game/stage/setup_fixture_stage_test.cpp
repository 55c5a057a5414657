/*
 * The fixture stage with its setup and pads (tests/fixtures/stage_world.json):
 * loaded and created through the setup with the recording fakes, its
 * door, crate and weapon exist, the crate's tag resolves, its objective
 * reads incomplete, and destroying the crate completes it with the HUD
 * text from bank 44 ("B44 S44 1: B44 S45" in the test banks).
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/lang.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "launchsvc.h"
#include "lang_fixture.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "setup_fakes.h"
#include "../world/stage_world_env.h"

extern "C" void setupFakesSetDifficulty(s32 d);

namespace {

std::set<defaultobj *> s_Destroyed;
std::vector<std::string> s_Hud;

} // namespace

extern "C" {

/* Health and the HUD through this test's fakes. */
s32 objIsHealthy(struct defaultobj *obj)
{
	return obj && !s_Destroyed.count(obj);
}

void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	(void)type;
	(void)flags;
	s_Hud.push_back(text);
}

} // extern "C"

namespace {

class FixtureStage : public ::testing::Test {
protected:
	StageWorldEnv env;
	std::vector<u8> pool = std::vector<u8>(48u << 20);
	player players[1] = {};

	static void SetUpTestSuite()
	{
		char dir[] = "/tmp/qv_fixture_stage_langXXXXXX";
		ASSERT_TRUE(mkdtemp(dir));
		for (int bank = 1; bank <= 68; bank++) {
			qvtest::registerTextBank(dir, bank, bank == 44 ? 48 : 1);
		}
	}

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		setupFakesReset();
		setupFakesSetDifficulty(0);
		s_Destroyed.clear();
		s_Hud.clear();
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &players[0];
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.stagenum = 0x20;
		g_MpSetup = {};
		g_MatchConfig = {};
		setCurrentPlayerNum(0);
	}

	void TearDown() override
	{
		padsSetFile(nullptr, 0);
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	}
};

TEST_F(FixtureStage, DestroyingTheTaggedCrateCompletesItsObjective)
{
	ASSERT_EQ(env.world.pads.size(), 4u);
	ASSERT_EQ(env.world.setup.size(), 7u);
	setupFakes().setupBlock = env.world.setupBlock();
	setupFakes().padsFile = env.world.padsFile();
	setupLoadFiles(0x20);
	propsReset();
	setupCreateProps(0x20);
	tagsReset();
	langLoad(44);

	EXPECT_EQ(setupFakes().doors.size(), 1u);
	defaultobj *crate = objFindByTagId(1);
	ASSERT_NE(crate, nullptr);
	EXPECT_EQ(crate, setupGetObjByCmdIndex(1));
	ASSERT_NE(crate->prop, nullptr);
	defaultobj *weapon = setupGetObjByCmdIndex(2);
	ASSERT_NE(weapon, nullptr);
	EXPECT_NE(weapon->prop, nullptr);

	EXPECT_EQ(objectiveGetCount(), 1);
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_INCOMPLETE);
	objectivesCheckAll();
	EXPECT_TRUE(s_Hud.empty());

	s_Destroyed.insert(crate);
	objectivesCheckAll();
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_COMPLETE);
	ASSERT_EQ(s_Hud.size(), 1u);
	EXPECT_EQ(s_Hud[0], "B44 S44 1: B44 S45");
}

} // namespace
