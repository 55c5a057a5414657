// Capsule sweeps, world ray casts and floor queries on synthetic triangle
// worlds of 50k to 200k triangles: a bumpy terrain of square cells (two
// triangles each) with a wall triangle standing on every fourth cell. Every
// sweep is a player-sized capsule (radius 20, 0 to 90 above its feet) moving
// 12 units from a random point just above the terrain; no room geometry, so
// all sixteen volume samples are clear and all fifteen mesh rays run.
//
// The sweep is measured beside the same sweeps with the world cast testing
// every triangle (the linear cast the grid replaced), timed in the same run
// and checked to give the same results; the sweep's time is also given as
// a share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_row.h"
#include "frame_budget.h"
#include "lib/capsule.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "mesh_internal.h"

namespace {

constexpr f32 kCell = 64.0f;

f32 terrainHeight(s32 i, s32 j)
{
	return 20.0f * sinf(i * 0.37f) + 15.0f * cosf(j * 0.23f);
}

coord at(f32 x, f32 y, f32 z)
{
	coord c;
	c.x = x;
	c.y = y;
	c.z = z;
	return c;
}

struct World {
	s32 side = 0;
	std::vector<coord> starts;
	std::vector<coord> moves;

	explicit World(s32 numtris)
	{
		// 2 triangles per cell plus a wall on every fourth: 2.25 per cell.
		side = (s32)sqrtf(numtris / 2.25f);
		colmesh mesh;
		meshInit(&mesh);

		for (s32 j = 0; j < side; j++) {
			for (s32 i = 0; i < side; i++) {
				coord a = at(i * kCell, terrainHeight(i, j), j * kCell);
				coord b = at(i * kCell, terrainHeight(i, j + 1), (j + 1) * kCell);
				coord c = at((i + 1) * kCell, terrainHeight(i + 1, j + 1), (j + 1) * kCell);
				coord d = at((i + 1) * kCell, terrainHeight(i + 1, j), j * kCell);
				meshAddTriangle(&mesh, &a, &b, &c);
				meshAddTriangle(&mesh, &a, &c, &d);

				if (((i + j) & 3) == 0) {
					coord w0 = at(i * kCell + 20, a.y, j * kCell + 10);
					coord w1 = at(i * kCell + 20, a.y + 120, j * kCell + 10);
					coord w2 = at(i * kCell + 20, a.y, j * kCell + 50);
					meshAddTriangle(&mesh, &w0, &w1, &w2);
				}
			}
		}

		meshWorldShutdown();
		meshWorldInit();
		meshWorldAddMesh(&mesh, NULL);
		meshFree(&mesh);
		meshWorldFinalize();

		std::mt19937 rng(4321);
		std::uniform_real_distribution<f32> pos(kCell, (side - 1) * kCell), angle(0, 6.2831853f);
		for (s32 k = 0; k < 1024; k++) {
			f32 x = pos(rng), z = pos(rng);
			f32 y = terrainHeight((s32)(x / kCell), (s32)(z / kCell)) + 40.0f;
			f32 a = angle(rng);
			starts.push_back(at(x, y, z));
			moves.push_back(at(12.0f * sinf(a), -1.0f, 12.0f * cosf(a)));
		}
	}
};

capsulecast sweepRequest(const World &world, size_t k)
{
	capsulecast c = {};
	c.start = world.starts[k % world.starts.size()];
	c.move = world.moves[k % world.moves.size()];
	c.radius = 20;
	c.ymin_offset = -30;
	c.ymax_offset = 60;
	c.rooms[0] = 1;
	c.rooms[1] = -1;
	c.cdtypes = 0x3f;
	return c;
}

bool sameResult(const capsulecast &a, const capsulecast &b)
{
	return a.hittype == b.hittype && memcmp(&a.hitfrac, &b.hitfrac, sizeof(f32)) == 0
			&& memcmp(&a.hitpos, &b.hitpos, sizeof(coord)) == 0
			&& memcmp(&a.hitnormal, &b.hitnormal, sizeof(coord)) == 0 && a.hitprop == b.hitprop;
}

void BM_CapsuleSweep(benchmark::State &state)
{
	World world((s32)state.range(0));
	g_Vars.roomcount = 2;
	size_t k = 0;

	const auto elapsed = [](auto t0) {
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	};

	auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		capsulecast c = sweepRequest(world, k);
		benchmark::DoNotOptimize(capsuleSweep(&c));
		k++;
	}
	const double sweeptime = elapsed(t0) / (double)state.iterations();

	// The reference: the first 48 sweeps again through the grid and through
	// the linear cast, the latter timed, results compared.
	constexpr size_t kRef = 48;
	std::vector<capsulecast> grid(kRef), linear(kRef);
	for (size_t i = 0; i < kRef; i++) {
		grid[i] = sweepRequest(world, i);
		capsuleSweep(&grid[i]);
	}

	meshRayIndexUseGrid(0);
	t0 = std::chrono::steady_clock::now();
	for (size_t i = 0; i < kRef; i++) {
		linear[i] = sweepRequest(world, i);
		capsuleSweep(&linear[i]);
	}
	const double lineartime = elapsed(t0) / kRef;
	meshRayIndexUseGrid(1);

	s32 same = 1, hits = 0;
	for (size_t i = 0; i < kRef; i++) {
		same &= sameResult(grid[i], linear[i]);
		hits += grid[i].hitfrac < 1.0f;
	}

	state.counters["tris"] = g_WorldMesh.numtris;
	state.counters["same"] = same;
	state.counters["hit%"] = 100.0 * hits / kRef;
	state.SetItemsProcessed((s64)state.iterations());
	framebudget::shareBeside(state, "capsule sweep, " + std::to_string(state.range(0) / 1000) + "k triangles (goal >= 5x)",
			sweeptime, "linear cast", lineartime);

	if (!same) {
		state.SkipWithError("the grid's sweeps differ from the linear cast's");
	}

	meshWorldShutdown();
}

/* A query whose cost must not grow with the world: each larger world's time per query beside the smallest's, measured
 * in the same run (the sizes run in order, each to its measured run, before the next). */
void s_sizeRow(const char *what, s32 tris, double seconds)
{
	static std::map<std::string, std::map<s32, double>> s_bySize;
	std::map<s32, double> &sizes = s_bySize[what];
	sizes[tris] = seconds;
	const auto smallest = sizes.begin();
	if (smallest->first == tris) {
		return;
	}
	benchrow::row(std::string(what) + ", " + std::to_string(tris / 1000) + "k triangles",
		std::string(what) + " at " + std::to_string(tris / 1000) + "k triangles", seconds * 1e9, "ns",
		"the same at " + std::to_string(smallest->first / 1000) + "k", smallest->second * 1e9, 1.5);
}

void BM_WorldRayCast(benchmark::State &state)
{
	World world((s32)state.range(0));
	size_t k = 0;

	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		const coord &from = world.starts[k % world.starts.size()];
		const coord &move = world.moves[k % world.moves.size()];
		coord to = at(from.x + move.x * 10, from.y - 200, from.z + move.z * 10);
		coord n;
		benchmark::DoNotOptimize(meshRayCastWorld(&from, &to, NULL, &n));
		k++;
	}
	s_sizeRow("world ray cast", (s32)state.range(0),
		std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (double)state.iterations());

	state.counters["tris"] = g_WorldMesh.numtris;
	state.SetItemsProcessed((s64)state.iterations());
	meshWorldShutdown();
}

void BM_WorldFloor(benchmark::State &state)
{
	World world((s32)state.range(0));
	size_t k = 0;

	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		f32 ny;
		benchmark::DoNotOptimize(meshFindFloor(&world.starts[k % world.starts.size()], 20, &ny));
		k++;
	}
	s_sizeRow("floor query", (s32)state.range(0),
		std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (double)state.iterations());

	state.counters["tris"] = g_WorldMesh.numtris;
	state.SetItemsProcessed((s64)state.iterations());
	meshWorldShutdown();
}

} // namespace

BENCHMARK(BM_CapsuleSweep)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldRayCast)->Arg(50000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldFloor)->Arg(50000)->Arg(200000)->Unit(benchmark::kMicrosecond);
