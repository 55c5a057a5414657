// Spawn pool build speed on a walled 10000 x 10000 arena with a field of
// pillars (the analytic world of the spawn tests): the whole build for 40
// points (no declared pads and no waypoints, so the grid does the work)
// beside the same candidate validations replayed alone in the same run:
// the grid's cells as the builder lays them, each validated against the
// points accepted so far. The build adds only the wall probe of each
// accepted point and its bookkeeping.
// Goal: the build takes at most 1.5 times its validations alone.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "bench_pairs.h"
#include "bench_quiet.h"
#include "spawn_world.h"
#include "game/bg.h"
#include "game/playerspawn.h"
#include "lib/vars.h"

namespace {

constexpr s32 kNeeded = 40;

void s_arena()
{
	qvtest::SpawnWorld &w = qvtest::spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{10000, 600, 10000}}});
	// Pillars every 1600 units: some grid cells stand in one and are refused.
	for (s32 x = 400; x < 10000; x += 1600) {
		for (s32 z = 400; z < 10000; z += 1600) {
			w.solids.push_back({{{{(f32)x - 150, 0, (f32)z - 150}}}, {{{(f32)x + 150, 600, (f32)z + 150}}}});
		}
	}
	w.install();
}

void BM_PoolBuild(benchmark::State &state)
{
	s_arena();
	benchquiet::QuietStdout quiet;
	spawn_pool_t pool;
	for (auto _ : state) {
		spawnPoolBuild(&pool, "base:arena", 0x5ec0be45u, kNeeded);
		benchmark::DoNotOptimize(pool.count);
	}
	state.counters["points"] = pool.count;
}

/* The grid's validations alone: the cells in the builder's order, accepted points kept as it keeps them. */
void BM_ValidationsAlone(benchmark::State &state)
{
	s_arena();
	benchquiet::QuietStdout quiet;
	coord lo, hi;
	s32 valid;
	spawnPoolComputeAABB(&lo, &hi, &valid);
	const f32 spacing = spawnPoolComputeMinSpacing(&lo, &hi, kNeeded);
	const f32 width = hi.x - lo.x, depth = hi.z - lo.z;
	f32 step = fmaxf(width, depth) / fmaxf(2.0f, sqrtf(4.0f * kNeeded));
	step = step < 50 ? 50 : step;
	const s32 cols = (s32)floorf(width / step) + 1, rows = (s32)floorf(depth / step) + 1;
	spawn_pool_t pool;
	for (auto _ : state) {
		pool.count = 0;
		for (s32 r = 0; r < rows && pool.count < kNeeded; r++) {
			for (s32 c = 0; c < cols && pool.count < kNeeded; c++) {
				coord pos = {{{lo.x + (c + 0.5f) * step, 10, lo.z + (r + 0.5f) * step}}};
				RoomNum room = 1;
				if (spawnPoolValidateCandidate(&pos, &room, &pool, spacing) >= 1500) {
					pool.points[pool.count++].pos = pos;
				}
			}
		}
		benchmark::DoNotOptimize(pool.count);
	}
	state.counters["points"] = pool.count;
}

} // namespace

BENCHMARK(BM_PoolBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidationsAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Spawn pool: 40 points on a 10000 x 10000 arena", {
		{"pool build", "BM_PoolBuild", "BM_ValidationsAlone", 1.5},
	});
	benchmark::Shutdown();
	return 0;
}
