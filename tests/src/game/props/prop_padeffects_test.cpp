/*
 * Pad effects with the real sparks, smoke and prop sounds: a sparking
 * point bursts in types 9, 10 and 11 at its odds with a spark sound for
 * each, smoke vents of kinds 2 and 4 make types 20 and 21 held back while
 * their cloud still emits, and kind 5 vents only in the closing cutscene.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "assetcatalog_svc.h"
#include "game/bg.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/setup.h"
#include "game/smoke.h"
#include "game/sparks.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "pad_fixture.h"
#include "sndplayer_recording.h"

namespace {

constexpr s16 kSparkBank = 0x33;

class PadEffects : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(512u << 10);
	std::vector<room> rooms = std::vector<room>(4);
	std::vector<uint8_t> padsfile;
	std::vector<padeffectobj> effects;
	std::vector<audiohaldomapping> mappings = std::vector<audiohaldomapping>(0xb6, audiohaldomapping{kSparkBank, 0});
	player listener = {};

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		rooms[1].flags = ROOMFLAG_ONSCREEN;
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		g_Vars.maxprops = 32;
		varsReset();
		qvtest::PadFileBuilder b;
		for (s32 i = 0; i < 3; i++) {
			qvtest::PadRecord p;
			p.header = 1u << 4; /* room 1 */
			p.pos = {(float)(i * 40), 0, 100};
			b.pads.push_back(p);
		}
		padsfile = b.build();
		padsSetFile(padsfile.data(), (u32)padsfile.size());
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		listener.cam_room = 1;
		g_Vars.players[0] = &listener;
		g_Vars.currentplayer = &listener;
		g_Vars.stagenum = 0x20;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.tickmode = 1;
		sndrec::reset();
		g_AudioConfigs[0] = {200, 1000, 1200, -1, 100, -1, 0, 0};
		g_AudioHaldoMappings = mappings.data();
		g_NumAudioHaldoMappings = (s32)mappings.size();
		psReset();
		sparksReset();
		smokeReset();
	}
	void TearDown() override
	{
		smokeStop();
		g_PadEffects = nullptr;
		g_LastPadEffectIndex = -1;
		padsSetFile(nullptr, 0);
		g_AudioHaldoMappings = nullptr;
		g_NumAudioHaldoMappings = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
		g_PsChannels = nullptr;
	}
	void place(std::vector<padeffectobj> list)
	{
		effects = std::move(list);
		g_PadEffects = effects.data();
		g_LastPadEffectIndex = (s32)effects.size() - 1;
	}
};

TEST_F(PadEffects, SparkingPointBurstsAtItsOddsWithASoundEach)
{
	place({{0, 0, 0}});
	rngSetSeed(2026);
	s32 bursts[12] = {};
	s32 sounds = 0;
	constexpr s32 kFrames = 8192;
	for (s32 f = 0; f < kFrames; f++) {
		const s32 before = g_NextSparkGroupIndex;
		propsTickPadEffects();
		for (s32 g = before; g != g_NextSparkGroupIndex; g = (g + 1) % SPARKGROUPS_MAX) {
			bursts[g_SparkGroups[g].type]++;
		}
		/* Each sound ends within its frame, so the pool never fills. */
		sounds += (s32)sndrec::of(sndrec::START).size();
		for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
			sndrec::end(g_PsChannels[i].audiohandle);
		}
		sndrec::g.calls.clear();
		psTick();
		sparksTick();
	}
	/* Per frame: one type-9 burst with odds 51/2048, 9 and 10 with 1/128, 9 and 11 with 6/2048. */
	EXPECT_NEAR(kFrames / 128.0, bursts[10], 25);
	EXPECT_NEAR(kFrames * 6 / 2048.0, bursts[11], 14);
	EXPECT_NEAR(kFrames * 51 / 2048.0, bursts[9] - bursts[10] - bursts[11], 45);
	EXPECT_EQ(bursts[9], sounds) << "one spark sound for each way a burst comes";
	for (s32 t : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
		EXPECT_EQ(0, bursts[t]) << t;
	}
}

TEST_F(PadEffects, SmokeVentsMakeTheirTypesAndKindFiveWaitsForTheClosingCutscene)
{
	place({{0, 2, 0}, {0, 4, 1}});
	propsTickPadEffects();
	ASSERT_NE(nullptr, g_Smokes[0].prop);
	ASSERT_NE(nullptr, g_Smokes[1].prop);
	EXPECT_EQ(20, g_Smokes[0].type);
	EXPECT_EQ(21, g_Smokes[1].type);
	EXPECT_EQ(&effects[0], g_Smokes[0].padeffect);
	EXPECT_EQ(1, g_Smokes[0].option);
	propsTickPadEffects(); /* both clouds still have free puffs: nothing more */
	EXPECT_EQ(nullptr, g_Smokes[2].prop);

	smokeStop();
	smokeReset();
	place({{0, 5, 2}});
	propsTickPadEffects();
	EXPECT_EQ(nullptr, g_Smokes[0].prop);
	g_Vars.tickmode = 6; /* the closing cutscene, with every objective complete */
	propsTickPadEffects();
	ASSERT_NE(nullptr, g_Smokes[0].prop);
	EXPECT_EQ(21, g_Smokes[0].type);
	g_Vars.tickmode = 1;
}

} // namespace
