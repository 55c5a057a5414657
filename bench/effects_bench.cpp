// One frame of the world effects for one view at their full sizes: 100
// sparks in 10 groups, 20 clouds of 10 puffs, 200 shards and 40 live
// prop-sound channels ticked and drawn. The goal is at most 2% of a 60 Hz
// frame; the benchmark prints that limit and the ratio of the measured time
// to it. The effects' state is put back from a snapshot before each frame
// (a copy of about 40 KB, inside the measurement) so every frame does the
// full work; the sound player is the recording one.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <vector>

#include "bench_row.h"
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
#include "lib/vars.h"
#include "sndplayer_recording.h"

namespace {

constexpr double kFrameUs = 1e6 / 60.0;

void BM_EffectsFrame(benchmark::State &state)
{
	std::vector<u8> pool(1u << 20);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
	std::vector<room> rooms(4);
	for (room &r : rooms) {
		r.flags = ROOMFLAG_ONSCREEN;
		r.loaded240 = 1;
	}
	g_Rooms = rooms.data();
	g_Vars.roomcount = (s32)rooms.size();
	g_Vars.maxprops = 128;
	varsReset();
	player pl = {};
	pl.cam_look = {{{0, 0, -1}}};
	pl.fovy = 60;
	pl.visionmode = 3;
	pl.cam_room = 1;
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
	rngSetSeed(5);
	sndrec::reset();
	smokesInit();
	psReset();
	sparksReset();
	smokeReset();
	shardsReset();

	RoomNum inroom[2] = {1, -1};
	for (s32 i = 0; i < 10; i++) {
		coord pos = {{{(f32)(i * 50 - 250), 0, -800}}};
		sparksCreate(1, nullptr, &pos, nullptr, nullptr, 16);
	}
	std::vector<prop *> clouds;
	for (s32 i = 0; i < SMOKE_MAX; i++) {
		coord pos = {{{(f32)(i * 40 - 400), 0, -1000}}};
		smoke *s = smokeCreate(&pos, inroom, 10);
		for (smokepart &p : s->parts) {
			p.pos = pos;
			p.size = 90;
			p.alpha = 150;
			p.count = 100;
		}
		clouds.push_back(s->prop);
	}
	for (s32 i = 0; i < g_MaxShards; i++) {
		coord pos = {{{(f32)(i % 20) * 10, 100, -600 - (f32)(i / 20) * 10}}};
		shardCreate(1, &pos, 0, 8, i % 3);
	}
	prop source = {};
	source.rooms[0] = 1;
	source.rooms[1] = -1;
	source.pos = {{{300, 0, -900}}};
	for (s32 i = 0; i < PS_NUM_CHANNELS; i++) {
		psCreate(i < PS_NUM_RESERVED ? &g_PsChannels[i] : nullptr, &source, 0x44 + i, -1, -1, PSFLAG_PERSISTENT, 0,
			PSTYPE_UNLIMITED, nullptr, -1, nullptr, -1, -1, -1, -1);
	}

	const std::vector<spark> sparks(g_Sparks, g_Sparks + SPARKS_MAX);
	const std::vector<sparkgroup> groups(g_SparkGroups, g_SparkGroups + SPARKGROUPS_MAX);
	const std::vector<smoke> smokes(g_Smokes, g_Smokes + g_MaxSmokes);
	const std::vector<shard> shards(g_Shards, g_Shards + g_MaxShards);
	std::vector<Gfx> gdl(32768);
	s64 commands = 0;

	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		memcpy(g_Sparks, sparks.data(), sizeof(spark) * sparks.size());
		memcpy(g_SparkGroups, groups.data(), sizeof(sparkgroup) * groups.size());
		memcpy(g_Smokes, smokes.data(), sizeof(smoke) * smokes.size());
		memcpy(g_Shards, shards.data(), sizeof(shard) * shards.size());
		g_SparksAreActive = 1;
		sndrec::g.calls.clear();

		shardsTick();
		sparksTick();
		for (prop *p : clouds) {
			smokeTick(p);
		}
		psTick();

		Gfx *g = gdl.data();
		for (prop *p : clouds) {
			smokeTickPlayer(p);
			g = smokeRender(p, g, 1);
		}
		g = shardsRender(g);
		g = sparksRender(g);
		commands += g - gdl.data();
		benchmark::DoNotOptimize(g);
	}
	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
		/ (double)state.iterations();
	const double limit = kFrameUs * 0.02;
	state.counters["commands"] = (double)commands / (double)state.iterations();
	state.counters["limit_us"] = limit;
	state.counters["ratio"] = us / limit;
	benchrow::row("effects frame", "effects frame (shards, sparks ...)", us, "us", "2 % of a 60 Hz frame", limit, 1.0);

	smokeStop();
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	g_Vars.currentplayer = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
	g_PsChannels = nullptr;
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
