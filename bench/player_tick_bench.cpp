// The player's frame in normal play on the movement fixture's stage: one
// stage frame of four player ticks (the fixture's player walking forward
// and turning, ticked four times, as four players would be), as a share of
// the 16.7 ms frame. Goal: at most 5 %.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bmove_fixture.h"
#include "frame_budget.h"
#include "game/player_tick.h"
#include "lib/vars.h"
#include "player_tick_fakes.h"

namespace {

constexpr s32 kPlayers = 4;

void BM_PlayerTickFourPlayers(benchmark::State &state)
{
	qvtest::BmoveWorld w;
	g_Vars.tickmode = TICKMODE_NORMAL;
	g_Vars.stagenum = 0x09;
	movedata &script = qvtest::bmoveScript();
	script.digitalstepforward = 1;

	double total = 0;
	s64 frames = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		qvtest::chrStageAdvanceClock(4);
		g_Vars.diffframe60freal = 1;
		for (s32 i = 0; i < kPlayers; i++) {
			g_Vars.currentplayerindex = i;
			w.p->speedtheta = 0.2f;
			playerTick(1);
		}
		const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		total += dt;
		frames++;
		state.SetIterationTime(dt);
		// Keep the walk on the open floor of the arena.
		if (frames % 240 == 0) {
			w.place(2000, 0, 2000);
		}
	}
	g_Vars.currentplayerindex = 0;
	framebudget::share(state, "playerTick, 4 players in normal play (limit 5 %)", total / (double)frames);
}

} // namespace

BENCHMARK(BM_PlayerTickFourPlayers)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
