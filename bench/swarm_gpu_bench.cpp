// The GPU swarm's host work per step for 4,096 characters walking across
// the fixture stage (five box rooms): the floor cache with its collision
// queries, packing and upload, readback and applying the results, with the
// GL faked (tests/fixtures/swarm_gl_fake.h: buffers in host memory, a
// dispatch that moves each record 3 units). Averaged over 60 steps against
// 10% of a 60 Hz frame; the collision queries (cdFindGroundInfoAtCyl,
// counted) against one per character per nine steps. GPU time is not
// measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench_row.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "lib/mesh.h"
#include "world/stage_world_env.h"
#include "swarm_gl_fake.h"
#include "swarm_gpu.h"

namespace {

long s_groundQueries;

} // namespace

extern "C" f32 __real_cdFindGroundInfoAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol,
	u8 *floortype, u16 *floorflags, RoomNum *floorroom, s32 *inlift, prop **lift);

extern "C" f32 __wrap_cdFindGroundInfoAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol,
	u8 *floortype, u16 *floorflags, RoomNum *floorroom, s32 *inlift, prop **lift)
{
	s_groundQueries++;
	return __real_cdFindGroundInfoAtCyl(pos, radius, rooms, floorcol, floortype, floorflags, floorroom, inlift, lift);
}

namespace {

constexpr double kFrameUs = 1e6 / 60.0;
constexpr int kChars = SWARM_GPU_MAX;
constexpr int kSteps = 60;

struct Swarm {
	StageWorldEnv env;
	std::vector<chrdata> chrs = std::vector<chrdata>(kChars);
	std::vector<prop> props = std::vector<prop>(kChars);
	std::vector<chrdata *> list = std::vector<chrdata *>(kChars);
	std::vector<coord> start = std::vector<coord>(kChars);
	int model = 0;

	Swarm()
	{
		colmesh mesh = {};
		mesh.tris = env.tris.data();
		mesh.numtris = (s32)env.tris.size();
		meshWorldInit();
		meshWorldAddMesh(&mesh, nullptr);
		meshWorldFinalize();
		std::mt19937 rng(7);
		std::uniform_real_distribution<float> x(100, 4600), z(-450, 450);
		for (int i = 0; i < kChars; i++) {
			start[i] = {{{x(rng), 0, z(rng)}}};
			chrs[i].chrnum = (s16)i;
			chrs[i].prop = &props[i];
			chrs[i].model = (struct model *)&model;
			chrs[i].radius = 20;
			props[i].chr = &chrs[i];
			list[i] = &chrs[i];
		}
		place();
	}

	void place()
	{
		for (int i = 0; i < kChars; i++) {
			props[i].pos = start[i];
			props[i].rooms[0] = (RoomNum)(1 + (int)(start[i].x / 1000));
			props[i].rooms[1] = -1;
		}
		swarmGpuInvalidateReadback();
		swarmGpuInvalidateFloorCache();
	}
};

void BM_SwarmGpuHostStep(benchmark::State &state)
{
	swarmfake::install(3.0f);
	Swarm swarm;
	coord player = {{{2500, 0, 0}}};
	long steps = 0, queries = 0;
	double us = 0;
	for (auto _ : state) {
		state.PauseTiming();
		swarm.place();
		const long before = s_groundQueries;
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		for (int s = 0; s < kSteps; s++) {
			swarmGpuStepAndApply(&player, swarm.list.data(), kChars, 1, 0);
		}
		us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
		state.PauseTiming();
		queries += s_groundQueries - before;
		steps += kSteps;
		state.ResumeTiming();
	}
	const double stepUs = steps ? us / (double)steps : 0.0;
	const double perCharPerStep = steps ? (double)queries / ((double)steps * kChars) : 0.0;
	state.counters["step_us"] = stepUs;
	state.counters["limit_us"] = kFrameUs * 0.10;
	state.counters["ratio"] = stepUs / (kFrameUs * 0.10);
	state.counters["queries_per_char_step"] = perCharPerStep;
	state.counters["query_limit"] = 1.0 / 9.0;
	state.counters["query_ratio"] = perCharPerStep * 9.0;
	benchrow::row("swarm host step", "swarm host step", stepUs, "us", "10 % of a 60 Hz frame", kFrameUs * 0.10, 1.0);
	state.counters["moved"] = swarm.props[0].pos.x - swarm.start[0].x;
	swarmfake::uninstall();
	meshWorldShutdown();
}
BENCHMARK(BM_SwarmGpuHostStep)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
