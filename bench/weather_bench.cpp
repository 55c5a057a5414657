// One frame of heavy rain for one view: the weather tick and draw of 500
// active drops with 50 weather-proof rooms near the camera to clip against,
// and six nerve-bomb storms ticked (damage over 256 props) and drawn. The
// goal is at most 2% of a 60 Hz frame; each benchmark prints that limit and
// the ratio of the measured time to it. The plain loop beside it moves 500
// particles by their velocity, the least a tick can do.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <vector>

#include "bench_row.h"
#include "game/bg.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/gfx.h"
#include "game/nbomb.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "game/weather.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "world/weather_fakes.h"

namespace {

constexpr double kFrameUs = 1e6 / 60.0;
constexpr double kGoalUs = kFrameUs * 0.02;

struct World {
	std::vector<u8> pool = std::vector<u8>(4u << 20);
	std::vector<room> rooms = std::vector<room>(120);
	std::vector<stagetableentry> stages = std::vector<stagetableentry>(1);
	std::vector<prop> props = std::vector<prop>(256);
	std::vector<chrdata> chrs = std::vector<chrdata>(256);
	player pl = {};
	Mtxf identity = {};

	World()
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &pl;
		g_Vars.currentplayer = &pl;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = 1;
		g_Vars.lvupdate60freal = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.stagenum = 0x1d;
		mtx4LoadIdentity(&identity);
		camSetWorldToScreenMtxf(&identity);
		stages[0].id = 29;
		g_Stages = stages.data();
		g_NumStages = 1;
		g_StageIndex = 0;
		rngSetSeed(3);
		weatherfake::fakeReset();
		gfxReset();
		/* The camera's open room, and 50 weather-proof buildings around it, all its on-screen neighbours. */
		pl.cam_room = 1;
		rooms[1].bbmin[0] = rooms[1].bbmin[2] = -2000;
		rooms[1].bbmin[1] = -200;
		rooms[1].bbmax[0] = rooms[1].bbmax[2] = 2000;
		rooms[1].bbmax[1] = 1000;
		std::vector<s32> near;
		for (s32 i = 0; i < 50; i++) {
			const s32 r = 3 + i;
			const f32 x = -750 + (f32)(i % 10) * 160, z = -750 + (f32)(i / 10) * 320;
			rooms[r].bbmin[0] = x;
			rooms[r].bbmax[0] = x + 60;
			rooms[r].bbmin[2] = z;
			rooms[r].bbmax[2] = z + 60;
			rooms[r].bbmin[1] = -200;
			rooms[r].bbmax[1] = 100;
			rooms[r].flags = ROOMFLAG_ONSCREEN;
			near.push_back(r);
		}
		weatherfake::neighbours[1] = std::vector<s32>(near.begin(), near.begin() + 20);
		for (s32 k = 0; k < 30; k++) {
			weatherfake::neighbours[near[k]] = {near[20 + k]};
		}
		for (s32 i = 0; i < 256; i++) {
			props[i].type = PROPTYPE_CHR;
			props[i].chr = &chrs[i];
			props[i].pos = {{{(f32)(i % 16) * 60 - 480, 0, (f32)(i / 16) * 60 - 480}}};
			weatherfake::roomprops.push_back((s16)i);
		}
		g_Vars.props = props.data();
		g_Vars.maxprops = (s32)props.size();
	}
	~World()
	{
		weatherStop();
		g_Stages = nullptr;
		g_NumStages = 0;
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
	}
};

using Clock = std::chrono::steady_clock;

void report(benchmark::State &state, Clock::time_point t0)
{
	const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count()
		/ (double)(state.iterations() ? state.iterations() : 1);
	state.counters["limit_us"] = kGoalUs;
	state.counters["ratio"] = us / kGoalUs;
}

void BM_RainFrame(benchmark::State &state)
{
	World w;
	weatherReset();
	weatherConfigureRain(3);
	for (weatherparticle &p : g_WeatherData->particledata[0]->particles) {
		p.active = 1;
	}
	g_WeatherData->unkd0 = WEATHER_NUMPARTICLES;
	std::vector<Gfx> gdl(4096);
	f32 t = 0;
	const Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		gfxSwapBuffers();
		weatherfake::calls.clear();
		weatherfake::splashes.clear();
		w.pl.cam_pos.x = t;
		t += 3;
		weatherTick();
		benchmark::DoNotOptimize(weatherRender(gdl.data()));
	}
	report(state, t0);
	benchrow::row(__func__, std::string(__func__).substr(3), benchrow::counter(state, "ratio") * kGoalUs, "us", "2 % of a 60 Hz frame", kGoalUs, 1.0);
}

void BM_StormsFrame(benchmark::State &state)
{
	World w;
	func0f0099a4();
	for (s32 i = 0; i < NBOMB_MAX; i++) {
		coord at = {{{(f32)i * 100 - 250, 0, 0}}};
		nbombCreateStorm(&at, nullptr);
	}
	g_Vars.lvframe240 = 0;
	std::vector<Gfx> gdl(256);
	const Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		gfxSwapBuffers();
		weatherfake::calls.clear();
		weatherfake::damage.clear();
		weatherfake::dimmed.clear();
		/* Hold the storms at age 200: full damage and the full dome every frame. */
		for (nbomb &n : g_Nbombs) {
			n.age240 = 199;
			n.spawnframe240 = g_Vars.lvframe240 - 200 * 4;
		}
		nbombsTick();
		benchmark::DoNotOptimize(nbombsRender(gdl.data()));
	}
	report(state, t0);
	benchrow::row(__func__, std::string(__func__).substr(3), benchrow::counter(state, "ratio") * kGoalUs, "us", "2 % of a 60 Hz frame", kGoalUs, 1.0);
}

/* The least a tick does: 500 particles moved by their velocity. */
void BM_PlainParticleLoop(benchmark::State &state)
{
	std::vector<weatherparticle> ps(WEATHER_NUMPARTICLES);
	for (size_t i = 0; i < ps.size(); i++) {
		ps[i].inc = {{{0.5f, -30.0f - (f32)(i % 7), 0.25f}}};
	}
	const Clock::time_point t0 = Clock::now();
	for (auto _ : state) {
		for (weatherparticle &p : ps) {
			p.pos.x += p.inc.x;
			p.pos.y += p.inc.y;
			p.pos.z += p.inc.z;
		}
		benchmark::DoNotOptimize(ps.data());
		benchmark::ClobberMemory();
	}
	report(state, t0);
	benchrow::row(__func__, std::string(__func__).substr(3), benchrow::counter(state, "ratio") * kGoalUs, "us", "2 % of a 60 Hz frame", kGoalUs, 1.0);
}

} // namespace

BENCHMARK(BM_RainFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StormsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleLoop)->Unit(benchmark::kMicrosecond);
