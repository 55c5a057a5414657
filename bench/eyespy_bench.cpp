// The camera drone's frame (eyespyProcessInput) flying forward over the
// movement fixture's open floor, beside the collision queries that frame
// makes called directly: the ground twice, the rooms and the short move at
// the target, and the two volume tests of the height. Goal: within 3x of
// the queries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bmove_fixture.h"
#include "eyespy_wraps.h"
#include "frame_budget.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/player_tick.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "prop_fixture.h"

namespace {

constexpr s32 kFrames = 200;

void BM_EyespyFrame(benchmark::State &state)
{
	qvtest::BmoveWorld w;
	qvtest::propFixtureAdopt(w.stage.props.data(), qvtest::ChrStage::NUM_PROPS, g_Vars.roomcount);
	pad pd = {};
	pd.pos = {{{500, 0, 500}}};
	pd.room = 1;
	prop *dp = bodyAllocateEyespy(&pd, 1);
	eyespy e{};
	e.prop = dp;
	e.held = 1;
	e.bobdir = 1;
	e.bobactive = 1;
	dp->chr->chrflags |= 0x410;
	w.p->eyespy = &e;
	g_PlayersWithControl[0] = 1;
	g_Vars.currentplayerstats = nullptr;
	qvtest::eyespyControlMode() = 0;
	qvtest::eyespyInput() = {};
	qvtest::eyespyInput().axes[1] = 60; // forward, under the speed cap

	// Runs before each timed section and outside its clock, so the frames and the queries both
	// begin from a fresh launch at the same spot.
	auto restart = [&]() {
		w.place(2000, 0, 500);
		e.held = 1;
		dp->chr->chrflags |= 0x410;
		eyespyTryLaunch();
	};
	// The clock moves on by 4 before each frame, 800 over the 200 frames of one pass.
	auto frames = [&]() {
		for (s32 i = 0; i < kFrames; i++) {
			qvtest::chrStageAdvanceClock(4);
			eyespyProcessInput(1);
		}
	};
	// Nothing here assigns dp->pos, so the 200 passes repeat one 8-unit step in z from the launch
	// position, while frames() lets the drone travel.
	auto queries = [&]() {
		for (s32 i = 0; i < kFrames; i++) {
			const coord from = {{{dp->pos.x, dp->pos.y + 50, dp->pos.z}}};
			RoomNum floorroom = -1;
			benchmark::DoNotOptimize(
				cdFindGroundInfoAtCyl(&from, 26, dp->rooms, nullptr, nullptr, nullptr, &floorroom, nullptr, nullptr));
			const coord dst = {{{dp->pos.x, dp->pos.y, dp->pos.z + 8}}};
			RoomNum dstrooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
			RoomNum more[21];
			// The list starts out empty, ended by -1; the array holds one entry more than the
			// limit of 20 passed below.
			more[0] = -1;
			func0f065dfc(&dp->pos, dp->rooms, &dst, dstrooms, more, 20);
			chr0f021fa8(dp->chr, &dst, dstrooms);
			benchmark::DoNotOptimize(cdExamCylMove02(&dp->pos, &dst, 26, more, 63, 1, 15, -50));
			benchmark::DoNotOptimize(
				cdFindGroundInfoAtCyl(&from, 26, dp->rooms, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
			// The destination's rooms are worked out again for each volume test, so their cost is
			// counted twice.
			for (s32 k = 0; k < 2; k++) {
				RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
				func0f065e74(&dp->pos, dp->rooms, &dst, rooms);
				chr0f021fa8(dp->chr, &dst, rooms);
				benchmark::DoNotOptimize(cdTestVolume(&dst, 26, rooms, 63, 1, 15, -50.1f));
			}
		}
	};

	// In seconds, and high enough that the first pass replaces them. Keeping the minimum drops
	// passes slowed by other work on the machine.
	double best = 1e9, bestq = 1e9;
	for (auto _ : state) {
		restart();
		auto t0 = std::chrono::steady_clock::now();
		frames();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		restart();
		t0 = std::chrono::steady_clock::now();
		queries();
		bestq = std::min(bestq, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	framebudget::shareBeside(state, "one drone frame (within 3x of its collision queries)", best / kFrames,
		"the same collision queries alone", bestq / kFrames);
	// e is a local declared after w, so it is destroyed first; clearing the pointer keeps w's
	// teardown from seeing a dead object.
	w.p->eyespy = nullptr;
}

} // namespace

// The library's own time per iteration covers both loops and both restarts, so the comparison
// comes from the shareBeside figures.
BENCHMARK(BM_EyespyFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
