/*
 * The stage setup creating a stage's characters with the character
 * library: a compiled setup block with character commands on the fixture
 * stage goes through setupLoadFiles and setupCreateProps; the characters
 * stand below their pads with their commands' numbers, teams and races,
 * the one meant for another difficulty is left out, and removing one
 * clears the preset that named it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chrstage.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "setup_block.h"

namespace {

std::vector<u8> s_Block, s_Pads;

} // namespace

extern "C" {

s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp)
{
	(void)stage;
	(void)prefer_mp;
	return 1;
}

void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	(void)stage;
	(void)prefer_mp;
	*out_size = (u32)s_Block.size();
	return s_Block.empty() ? nullptr : s_Block.data();
}

void *scenarioSourceLoadPadsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	(void)stage;
	(void)prefer_mp;
	*out_size = (u32)s_Pads.size();
	return s_Pads.empty() ? nullptr : s_Pads.data();
}

/* The stage's text bank and catalog record are not this test's: the setup loads no text and finds no stage
 * record (linked with --wrap). */
void __wrap_langLoad(s32 bank)
{
	(void)bank;
}

void __wrap_langManifestRecordBank(s32 bank)
{
	(void)bank;
}

s32 __wrap_catalogGetStageResultByIndex(s32 stageindex, catalog_stage_result_t *out)
{
	(void)stageindex;
	*out = {};
	return 0;
}

} // extern "C"

namespace {

TEST(ChrSetup, TheStageSetupCreatesItsCharactersOnTheFixtureStage)
{
	qvtest::ChrStage stage;
	qvtest::chrStageDifficulty() = 1;
	bodiesReset(0x26);

	qvtest::SetupBlockBuilder b;
	b.add("character_spawn", {{"chrnum", 10}, {"padnum", 0}, {"bodynum", 10}, {"headnum", -1}, {"team", 2}});
	b.add("character_spawn", {{"chrnum", 11}, {"padnum", 2}, {"bodynum", 92}, {"headnum", 0}, {"team", 4}});
	b.add("character_spawn", {{"chrnum", 12}, {"padnum", 3}, {"bodynum", 10}, {"spawnflags", 0x20}}); // difficulty 0 only
	b.add("character_spawn", {{"chrnum", 13}, {"padnum", 4}, {"bodynum", 20}, {"headnum", -1}, {"flags", 0x20000000}, {"team", 1}});
	s_Block = b.build();
	s_Pads = stage.padsfile;

	g_Vars.stagenum = 0x26;
	setupLoadFiles(0x26);
	// The setup sizes the prop array for the props subsystem; the fixture keeps its own.
	g_Vars.props = stage.props.data();
	g_Vars.maxprops = qvtest::ChrStage::NUM_PROPS;
	setupCreateProps(0x26);

	EXPECT_EQ(g_NumChrSlots, 4 + 10) << "the setup's characters, no players, ten spare";
	struct Case {
		s32 chrnum;
		f32 x, z;
		u8 team;
		u8 race;
	};
	const Case cases[] = {{10, 200, 300, 2, RACE_HUMAN}, {11, 1300, 300, 4, RACE_ZOZEVO}, {13, 300, 700, 1, RACE_HUMAN}};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.chrnum);
		chrdata *chr = chrFindByLiteralId(k.chrnum);
		ASSERT_NE(chr, nullptr);
		ASSERT_NE(chr->prop, nullptr);
		ASSERT_NE(chr->model, nullptr);
		EXPECT_FLOAT_EQ(chr->prop->pos.x, k.x);
		EXPECT_FLOAT_EQ(chr->prop->pos.z, k.z);
		EXPECT_FLOAT_EQ(chr->ground, 0) << "on the floor below the pad";
		EXPECT_EQ(chr->team, k.team) << "the command's team";
		EXPECT_EQ(chr->race, k.race);
	}
	EXPECT_EQ(chrFindByLiteralId(12), nullptr) << "meant for difficulty 0 only";
	EXPECT_TRUE(chrFindByLiteralId(13)->chrflags & 0x2);
	EXPECT_EQ(chrFindByLiteralId(13)->voicebox, 3);
	EXPECT_EQ(chrFindByLiteralId(13)->headnum, g_ActiveFemaleHeads[0]) << "faces handed out in order";
	EXPECT_EQ(chrFindByLiteralId(10)->headnum, g_ActiveMaleHeads[0]);

	chrdata *a = chrFindByLiteralId(10);
	chrdata *b11 = chrFindByLiteralId(11);
	b11->chrpreset1 = 10;
	b11->target = (s16)(a->prop - g_Vars.props);
	EXPECT_EQ(chrFindById(b11, CHRREF_TARGET), a);
	chrRemove(a->prop, 1);
	EXPECT_EQ(b11->chrpreset1, -1);
	EXPECT_EQ(b11->target, -1);
	s_Block.clear();
	s_Pads.clear();
}

} // namespace
