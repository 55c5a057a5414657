// Line-of-sight and cylinder-move queries on synthetic stages of 50, 200
// and 512 rooms (10 by 5, 20 by 10 and 32 by 16; each room 1000 square with
// a floor, a ceiling, a pillar, a post and walls with doorways, the
// doorways being the portals). Lines run from a random point of a random
// room to a point up to `reach` units away (500, 1500 or 3000), so they
// cross about one, two or three rooms and many end at a wall.
//
// A query's cost must follow the rooms it crosses, not the stage's size:
// each row gives the mean number of rooms its lines cross ("rooms") and the
// time per room crossed ("ns/room"), which should stay about the same down
// a column of stage sizes. Each row also gives one query's share of a 60 Hz
// frame.
//
// Reference: the same query kind and reach on the 50-room stage, measured
// in the same run. Both stages' 4096 queries are timed in alternating
// rounds (the best round of each kept, as the one least disturbed by other
// work on the machine); the row prints both times per room crossed and
// their ratio ("x_50rooms"), with the goal that ten times the stage costs
// at most 1.5x per room crossed. On the 50-room rows the ratio is the
// stage against itself: the measurement's own spread.
#include <benchmark/benchmark.h>

#include <math.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_row.h"
#include "frame_budget.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "tilebuilder.h"

using namespace qvtest;

namespace {

constexpr f32 kRoom = 1000.0f;

struct Query {
	coord from;
	coord to;
	RoomNum rooms[2];
};

/* The room cells a segment's x-z projection passes through (a grid walk). */
s32 roomsCrossed(const coord &from, const coord &to)
{
	s32 ix = (s32)floorf(from.x / kRoom), iz = (s32)floorf(from.z / kRoom);
	const s32 ex = (s32)floorf(to.x / kRoom), ez = (s32)floorf(to.z / kRoom);
	const f32 dx = to.x - from.x, dz = to.z - from.z;
	const s32 sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
	f32 tx = dx != 0 ? ((ix + (sx > 0)) * kRoom - from.x) / dx : INFINITY;
	f32 tz = dz != 0 ? ((iz + (sz > 0)) * kRoom - from.z) / dz : INFINITY;
	const f32 stepx = dx != 0 ? kRoom / fabsf(dx) : INFINITY, stepz = dz != 0 ? kRoom / fabsf(dz) : INFINITY;
	s32 n = 1;

	while ((ix != ex || iz != ez) && n < 1000) {
		if (tx < tz) {
			ix += sx;
			tx += stepx;
		} else {
			iz += sz;
			tz += stepz;
		}
		n++;
	}

	return n;
}

struct Stage {
	s32 nx, nz;
	TileBuilder tiles;
	PortalBuilder portals;

	Stage(s32 nx_, s32 nz_) : nx(nx_), nz(nz_) { sceneGrid(tiles, portals, nx, nz); }

	/* 4096 queries of the given reach, and the mean rooms crossed by the
	 * first `along` of their lines (the part a query tests). */
	std::vector<Query> queries(f32 reach, f32 along, f64 *meanrooms) const
	{
		std::mt19937 rng(1234);
		std::uniform_real_distribution<f32> in(20, 980), off(-reach, reach);
		std::uniform_int_distribution<s32> rx(0, nx - 1), rz(0, nz - 1);
		std::vector<Query> out;
		s64 rooms = 0;

		for (s32 i = 0; i < 4096; i++) {
			Query q;
			s32 ix = rx(rng), iz = rz(rng);
			q.from.x = ix * kRoom + in(rng);
			q.from.y = 100;
			q.from.z = iz * kRoom + in(rng);
			q.to.x = std::min(std::max(q.from.x + off(rng), 1.0f), nx * kRoom - 1.0f);
			q.to.y = 100;
			q.to.z = std::min(std::max(q.from.z + off(rng), 1.0f), nz * kRoom - 1.0f);
			q.rooms[0] = (RoomNum)(1 + iz * nx + ix);
			q.rooms[1] = -1;
			coord end = q.from;
			end.x += (q.to.x - q.from.x) * along;
			end.z += (q.to.z - q.from.z) * along;
			rooms += roomsCrossed(q.from, end);
			out.push_back(q);
		}

		*meanrooms = (f64)rooms / out.size();
		return out;
	}
};

/* The stage of `rooms` rooms, installed as the current stage. */
const Stage &stage(s32 rooms)
{
	static std::map<s32, std::unique_ptr<Stage>> stages;
	static const Stage *installed = nullptr;
	std::unique_ptr<Stage> &s = stages[rooms];

	if (!s) {
		const s32 nx = rooms == 50 ? 10 : rooms == 200 ? 20 : 32;
		s = std::make_unique<Stage>(nx, rooms / nx);
	}

	if (installed != s.get()) {
		Stage *mut = s.get();
		mut->tiles.install();
		mut->portals.install();
		installed = s.get();
	}

	return *s;
}

/* The smallest stage, the reference of every row. */
constexpr s32 kRefRooms = 50;

/* Nanoseconds per room crossed of the stage's queries, and the same of the
 * 50-room stage's, each the best of alternating rounds over all queries. */
template <typename Fn>
void perRoomBeside(s32 rooms, f32 reach, f32 along, Fn query, f64 *here, f64 *ref)
{
	f64 roomsHere, roomsRef;
	const std::vector<Query> qsHere = stage(rooms).queries(reach, along, &roomsHere);
	const std::vector<Query> qsRef = stage(kRefRooms).queries(reach, along, &roomsRef);
	f64 best[2] = {1e30, 1e30};

	for (s32 round = 0; round < 14; round++) {
		const bool isref = round & 1;
		const std::vector<Query> &qs = isref ? qsRef : qsHere;
		stage(isref ? kRefRooms : rooms);
		s32 sum = 0;
		const auto t0 = std::chrono::steady_clock::now();
		for (const Query &q : qs) {
			sum += query(q);
		}
		const f64 t = std::chrono::duration<f64>(std::chrono::steady_clock::now() - t0).count();
		benchmark::DoNotOptimize(sum);
		best[isref] = t < best[isref] ? t : best[isref];
	}

	stage(rooms);
	*here = best[0] * 1e9 / (f64)qsHere.size() / roomsHere;
	*ref = best[1] * 1e9 / (f64)qsRef.size() / roomsRef;
}

/* Runs one query kind on the stage and reach of the row's arguments; the
 * query tests the first `along` of each line, and with countclear its
 * result counts the lines found clear. */
template <typename Fn>
void runQueries(benchmark::State &state, const char *what, f32 along, bool countclear, Fn query)
{
	const s32 rooms = (s32)state.range(0);
	const f32 reach = (f32)state.range(1);
	f64 meanrooms;
	const std::vector<Query> qs = stage(rooms).queries(reach, along, &meanrooms);
	size_t i = 0;
	s64 clear = 0;

	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		const s32 result = query(qs[i++ & 4095]);
		benchmark::DoNotOptimize(result);
		clear += result != 0;
	}
	const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - t0).count()
		/ (f64)state.iterations();

	state.SetItemsProcessed(state.iterations());
	if (countclear) {
		state.counters["clear%"] = 100.0 * clear / (f64)state.iterations();
	}
	state.counters["rooms"] = meanrooms;
	state.counters["ns/room"] = seconds * 1e9 / meanrooms;
	const std::string label =
		std::string(what) + ", " + std::to_string(rooms) + " rooms, reach " + std::to_string((s32)reach);
	framebudget::share(state, label, seconds);

	f64 here, ref;
	perRoomBeside(rooms, reach, along, query, &here, &ref);
	const f64 ratio = here / ref;
	const f64 goal = 1.5;
	state.counters["ref_ns/room"] = ref;
	state.counters["x_50rooms"] = ratio;
	char text[160];
	snprintf(text, sizeof(text), "; %.0f ns a room crossed, %d-room stage %.0f ns, %.2fx (goal %.1fx, %s)", here,
		kRefRooms, ref, ratio, goal, ratio <= goal ? "met" : "MISSED");
	framebudget::lines()[label] += text;
	// The row is the cost per room crossed beside the small stage's: the frame share has no goal of its own.
	benchrow::rows().erase(label);
	benchrow::row(label + ", per room crossed", label + ", per room crossed", here, "ns",
		std::to_string(kRefRooms) + "-room stage", ref, goal);
}

void BM_LineOfSight(benchmark::State &state)
{
	runQueries(state, "line of sight", 1.0f, true,
		[](const Query &q) { return cdTestLos04(&q.from, q.rooms, &q.to, CDTYPE_ALL); });
}

void BM_LineOfSightExam(benchmark::State &state)
{
	runQueries(state, "line of sight with its hit", 1.0f, false,
		[](const Query &q) { return cdExamLos09(&q.from, q.rooms, &q.to, CDTYPE_ALL); });
}

/* A step of a walking character: a fifth of the query's line. */
constexpr f32 kStep = 0.2f;

coord stepOf(const Query &q)
{
	coord to = q.from;
	to.x += (q.to.x - q.from.x) * kStep;
	to.z += (q.to.z - q.from.z) * kStep;
	return to;
}

void BM_CylinderMove(benchmark::State &state)
{
	runQueries(state, "cylinder move", kStep, false, [](const Query &q) {
		RoomNum end[8];
		coord to = stepOf(q);
		return cdExamCylMove08(&q.from, q.rooms, &to, end, 30, CDTYPE_ALL, 1, 150, -30);
	});
}

void BM_CylinderFootprint(benchmark::State &state)
{
	runQueries(state, "cylinder footprint", kStep, false, [](const Query &q) {
		coord to = stepOf(q);
		return cdExamCylMove02(&q.from, &to, 30, q.rooms, CDTYPE_ALL, 1, 150, -30);
	});
}

void sizes(benchmark::internal::Benchmark *b)
{
	for (s64 rooms : {50, 200, 512}) {
		for (s64 reach : {500, 1500, 3000}) {
			b->Args({rooms, reach});
		}
	}
}

} // namespace

BENCHMARK(BM_LineOfSight)->Apply(sizes)->ArgNames({"rooms", "reach"});
BENCHMARK(BM_LineOfSightExam)->Apply(sizes)->ArgNames({"rooms", "reach"});
BENCHMARK(BM_CylinderMove)->Apply(sizes)->ArgNames({"rooms", "reach"});
BENCHMARK(BM_CylinderFootprint)->Apply(sizes)->ArgNames({"rooms", "reach"});
