// Line-of-sight and cylinder-move queries per second on a synthetic stage of
// 200 rooms (20 by 10, each with a floor, a ceiling, a pillar, a post and
// walls with doorways; the doorways are the portals). Lines run from a
// random point of a random room to a point up to 1500 units away, so most
// cross a few rooms and many end at a wall.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "lib/collision.h"
#include "lib/vars.h"
#include "tilebuilder.h"

using namespace qvtest;

namespace {

constexpr s32 kNx = 20;
constexpr s32 kNz = 10;

struct Query {
	coord from;
	coord to;
	RoomNum rooms[2];
};

struct Stage {
	TileBuilder tiles;
	PortalBuilder portals;
	std::vector<Query> queries;

	Stage()
	{
		sceneGrid(tiles, portals, kNx, kNz);
		tiles.install();
		portals.install();

		std::mt19937 rng(1234);
		std::uniform_real_distribution<f32> in(20, 980), off(-1500, 1500);
		std::uniform_int_distribution<s32> rx(0, kNx - 1), rz(0, kNz - 1);

		for (s32 i = 0; i < 4096; i++) {
			Query q;
			s32 ix = rx(rng), iz = rz(rng);
			q.from.x = ix * 1000 + in(rng);
			q.from.y = 100;
			q.from.z = iz * 1000 + in(rng);
			q.to.x = std::min(std::max(q.from.x + off(rng), 1.0f), kNx * 1000 - 1.0f);
			q.to.y = 100;
			q.to.z = std::min(std::max(q.from.z + off(rng), 1.0f), kNz * 1000 - 1.0f);
			q.rooms[0] = (RoomNum)(1 + iz * kNx + ix);
			q.rooms[1] = -1;
			queries.push_back(q);
		}
	}
};

Stage &stage()
{
	static Stage s;
	return s;
}

void BM_LineOfSight(benchmark::State &state)
{
	Stage &s = stage();
	size_t i = 0;
	s64 clear = 0;

	for (auto _ : state) {
		const Query &q = s.queries[i++ & 4095];
		clear += cdTestLos04(&q.from, q.rooms, &q.to, CDTYPE_ALL);
	}

	state.SetItemsProcessed(state.iterations());
	state.counters["clear%"] = 100.0 * clear / (f64)state.iterations();
}
BENCHMARK(BM_LineOfSight);

void BM_LineOfSightExam(benchmark::State &state)
{
	Stage &s = stage();
	size_t i = 0;

	for (auto _ : state) {
		const Query &q = s.queries[i++ & 4095];
		benchmark::DoNotOptimize(cdExamLos09(&q.from, q.rooms, &q.to, CDTYPE_ALL));
	}

	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfSightExam);

void BM_CylinderMove(benchmark::State &state)
{
	Stage &s = stage();
	size_t i = 0;
	RoomNum end[8];

	for (auto _ : state) {
		const Query &q = s.queries[i++ & 4095];
		// A step of a walking character: a fifth of the query's line.
		coord to = q.from;
		to.x += (q.to.x - q.from.x) * 0.2f;
		to.z += (q.to.z - q.from.z) * 0.2f;
		benchmark::DoNotOptimize(cdExamCylMove08(&q.from, q.rooms, &to, end, 30, CDTYPE_ALL, 1, 150, -30));
	}

	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CylinderMove);

void BM_CylinderFootprint(benchmark::State &state)
{
	Stage &s = stage();
	size_t i = 0;

	for (auto _ : state) {
		const Query &q = s.queries[i++ & 4095];
		coord to = q.from;
		to.x += (q.to.x - q.from.x) * 0.2f;
		to.z += (q.to.z - q.from.z) * 0.2f;
		benchmark::DoNotOptimize(cdExamCylMove02(&q.from, &to, 30, q.rooms, CDTYPE_ALL, 1, 150, -30));
	}

	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CylinderFootprint);

} // namespace
