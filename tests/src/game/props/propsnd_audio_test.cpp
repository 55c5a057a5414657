/*
 * Prop sounds over the real sound player and synthesizer: a pad effect's
 * spark sound starts, plays to its end and its channel is reaped, while
 * sparks, smoke and shards run beside it; none of it allocates memory.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "alloc_count.h"
#include "assetcatalog_svc.h"
#include "game/bg.h"
#include "game/camera.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/shards.h"
#include "game/smoke.h"
#include "game/sparks.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "snd_services_fake.h"
#include "synth_harness.h"
#include "synthbank_fixture.h"

/* The extracted files are not part of this program; no sound here is an MP3. */
extern "C" s32 romExtractRelPathForFilenum(s32 fileNum, char *out, s32 outLen)
{
	(void)fileNum, (void)out, (void)outLen;
	return 0;
}

namespace {

using namespace synthfix;

constexpr s16 kSparkSound = 5;

TEST(PropSoundAudio, PadEffectSparkSoundPlaysToItsEndAndItsChannelIsReaped)
{
	Synth s;
	ALEnvelope env = {0, 200000, 20000, 127, 100};
	ALKeyMap km = {0, 0, 0, 0, 60, 0};
	std::vector<ALSound> sounds(8, ALSound{&env, &km, s.wave(INST_TONE), 64, 127, 0});
	std::vector<ALSound *> table;
	for (ALSound &x : sounds) {
		table.push_back(&x);
	}
	sndSetEffectSounds(table.data(), (s32)table.size());
	g_NumSounds = (s32)table.size() + 1;
	sndfake::reset();
	sndfake::startSoundPlayer(&s.heap);

	/* The six spark sounds map to one bank sound with config 0. */
	std::vector<audiohaldomapping> mappings(0xb6, audiohaldomapping{0, 0});
	for (s32 i = 0xb0; i < 0xb6; i++) {
		mappings[(size_t)i] = {kSparkSound, 0};
	}
	g_AudioHaldoMappings = mappings.data();
	g_NumAudioHaldoMappings = (s32)mappings.size();

	std::vector<u8> pool(1u << 20);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
	std::vector<room> rooms(4);
	g_Rooms = rooms.data();
	g_Vars.roomcount = (s32)rooms.size();
	g_Vars.maxprops = 32;
	varsReset();
	player pl = {};
	pl.cam_room = 1;
	pl.visionmode = 3;
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.players[0] = &pl;
	g_Vars.currentplayer = &pl;
	g_Vars.stagenum = 0x20;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate240 = 4;
	Mtxf identity;
	mtx4LoadIdentity(&identity);
	camSetWorldToScreenMtxf(&identity);
	camSetProjectionMtxF(&identity);
	rngSetSeed(42);
	psReset();
	sparksReset();
	smokeReset();
	shardsReset();

	/* What a sparking pad effect does: a burst and a random spark sound at the pad. */
	coord pad = {{{0, 0, 100}}};
	RoomNum padrooms[2] = {1, -1};
	sparksCreate(1, nullptr, &pad, nullptr, nullptr, 9);
	const s32 sfx = psGetRandomSparkSound();
	ASSERT_GE(sfx, SFX_80B0);
	ASSERT_LE(sfx, SFX_80B5);
	const s32 n = psCreate(nullptr, nullptr, sfx, -1, -1, 0, 0, 0, &pad, -1.0f, padrooms, -1, -1.0f, -1.0f, -1.0f);
	ASSERT_GE(n, PS_NUM_RESERVED);
	pschannel &c = g_PsChannels[n];
	ASSERT_NE(nullptr, c.audiohandle);
	EXPECT_EQ(kSparkSound, c.soundnum26);
	smoke *cloud = smokeCreate(&pad, padrooms, 20);
	ASSERT_NE(nullptr, cloud);
	shardCreate(1, &pad, 0, 10, SHARDTYPE_GLASS);

	std::vector<Gfx> gdl(4096);
	/* The first draw logs the room matrix's stand-in once; after it nothing may allocate. */
	smokeRender(cloud->prop, gdl.data(), 1);
	const bool counting = alloccount::available();
	long allocs = 0;
	s32 frames = 0;
	s32 playedframes = 0;
	while (!(c.flags & PSFLAG_FREE) && frames < 200) {
		if (counting) {
			alloccount::start();
		}
		shardsTick();
		sparksTick();
		smokeTick(cloud->prop);
		psTick();
		smokeTickPlayer(cloud->prop);
		smokeRender(cloud->prop, gdl.data(), 1);
		sparksRender(gdl.data());
		shardsRender(gdl.data());
		allocs += counting ? alloccount::stop() : 0;
		s.render(368); /* the harness keeps what it renders */
		playedframes += c.audiohandle && sndGetState(c.audiohandle) == 1;
		frames++;
	}
	EXPECT_NE(0, c.flags & PSFLAG_FREE) << "reaped within " << frames << " frames";
	EXPECT_GE(playedframes, 10); /* its envelope lasts about 0.2 s */
	EXPECT_EQ(0, allocs);

	smokeStop();
	g_AudioHaldoMappings = nullptr;
	g_NumAudioHaldoMappings = 0;
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.currentplayer = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	g_PsChannels = nullptr;
	sndfake::reset();
	sndSetEffectSounds(nullptr, 0);
	g_NumSounds = 0;
}

} // namespace
