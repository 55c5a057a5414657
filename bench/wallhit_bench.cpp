// Wall hits and room matrices at realistic sizes.
//
// Frame: a single-player pool of 360 hits held at capacity over 20 rooms; each
// frame creates 6 hits (the spare pacing and room limits fade the oldest),
// runs the tick and draws the background hits of every room in one view, 6 of
// them growing in at any time. Goal: at most 3 % of a 60 Hz frame.
//
// Room matrix: roomApplyMtx on a room whose slot is valid (the cached path:
// two comparisons and one command) against writing one matrix command out of
// line, the way the draws' writers emit one, measured in the same run (goal:
// within 3x); and, for scale, against the two stores inlined in the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench_row.h"
#include "frame_budget.h"
#include "game/room.h"
#include "game/wallhit.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "prop_harness.h"

using qvtest::PropHarness;

namespace {

constexpr s32 kRooms = 21;

struct Stage {
	Stage() : h(kRooms, 64, false, 256u << 10)
	{
		h.setPlayers(1);
		g_Vars.stagenum = 0x26;
		g_Vars.coopplayernum = g_Vars.antiplayernum = -1;
		g_Vars.lvupdate240 = 4;
		bgrooms.assign(kRooms, bgroom());
		g_BgRooms = bgrooms.data();
		var8005ef10[0] = 65536.0f;
		roomsReset();
		wallhitReset();
	}
	~Stage() { g_BgRooms = nullptr; }
	PropHarness h;
	std::vector<bgroom> bgrooms;
};

void BM_WallhitsFrameAtCapacity(benchmark::State &state)
{
	Stage s;
	std::mt19937 rng(67);
	std::vector<Gfx> gdl(16384);
	auto frame = [&] {
		for (s32 i = 0; i < 6; i++) {
			const s32 room = 1 + (s32)(rng() % (kRooms - 1));
			coord pos = {{{(f32)(rng() % 400), (f32)(rng() % 200), 0}}};
			coord normal = {{{0, 0, 1}}};
			wallhitCreateWith20Args(&pos, &normal, nullptr, nullptr, nullptr, (s16)(rng() % 7), (RoomNum)room,
					nullptr, nullptr, -1, 0, nullptr, 8, 8, 255, 255, 0, i == 0 ? 20 : 0, 0, 0);
		}
		g_Vars.lvframenum++;
		roomsTick();
		wallhitsTick();
		Gfx *g = gdl.data();
		for (s32 r = 1; r < kRooms; r++) {
			g = wallhitRenderBgHits(r, g);
		}
		benchmark::DoNotOptimize(g);
	};
	while (g_WallhitsNumFree > 0) {
		frame();
	}
	for (s32 i = 0; i < 200; i++) {
		frame();
	}
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	state.counters["inuse"] = g_WallhitsNumSettled + g_WallhitsNumUsed;
	framebudget::share(state, "wall hits frame, 360 at capacity, create + tick + draw (goal <= 3 %)", best);
}

/* A display-list writer as the draws call one: out of line, one command. */
__attribute__((noinline)) Gfx *writeCommand(Gfx *g, Mtx *mtx)
{
	g->words.w0 = 0x01020040u;
	g->words.w1 = (uintptr_t)mtx;
	return g + 1;
}

void BM_RoomApplyMtxCached(benchmark::State &state)
{
	Stage s;
	std::vector<Gfx> gdl(1000);
	roomApplyMtx(gdl.data(), 5);
	Mtx *mtx = &g_RoomMtxMatrices[g_Rooms[5].roommtxindex];

	auto timeIt = [&](s32 kind) {
		const auto t0 = std::chrono::steady_clock::now();
		Gfx *g = gdl.data();
		for (s32 i = 0; i < 1000; i++) {
			if (kind == 0) {
				g = roomApplyMtx(g, 5);
			} else if (kind == 1) {
				g = writeCommand(g, mtx);
			} else {
				g->words.w0 = 0x01020040u;
				g->words.w1 = (uintptr_t)mtx;
				g++;
			}
			benchmark::ClobberMemory();
		}
		benchmark::DoNotOptimize(g);
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 1000;
	};
	double best = 1e9, bestcall = 1e9, beststore = 1e9;
	for (auto _ : state) {
		best = std::min(best, timeIt(0));
		bestcall = std::min(bestcall, timeIt(1));
		beststore = std::min(beststore, timeIt(2));
	}
	framebudget::shareBeside(state, "cached roomApplyMtx (goal within 3x of one command)", best,
			"one matrix command written out of line", bestcall);
	framebudget::shareBeside(state, "cached roomApplyMtx against a bare store pair", best, "two inlined stores",
			beststore);
	// That pair is for scale only and has no goal: it stays out of the benchmark table.
	benchrow::rows().erase("cached roomApplyMtx against a bare store pair [beside two inlined stores]");
}

} // namespace

BENCHMARK(BM_WallhitsFrameAtCapacity)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_RoomApplyMtxCached)->Unit(benchmark::kNanosecond)->Iterations(200);
