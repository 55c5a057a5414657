// Player and team rankings over a full match of 40 participants, as the HUD
// asks each frame, beside their limit: 0.1 % of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>

#include "bench_row.h"
#include "bootsvc.h"
#include "game/mplayer.h"
#include "launchsvc.h"

namespace {

void setupMatch()
{
	mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	for (s32 slot = 0; slot < MP_MAX_PARTICIPANTS; slot++) {
		mpAddParticipantAt(slot, slot < 8 ? PARTICIPANT_LOCAL : PARTICIPANT_BOT, slot % 8, 0, slot);
		mpchrconfig *c = mpParticipantConfig(slot);
		c->team = (u8)(slot % 8);
		for (s32 v = 0; v < MP_MAX_PARTICIPANTS; v++) {
			c->killcounts[v] = (s16)((slot * 7 + v * 3) % 5);
		}
		c->numdeaths = (s16)(slot % 9);
	}
	g_MpSetup.options = 0x2; // teams on: both rankings run
}

void BM_RankingsPerFrame(benchmark::State &state)
{
	setupMatch();
	ranking players[MP_MAX_PARTICIPANTS];
	ranking teams[MP_MAX_TEAMS];
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		benchmark::DoNotOptimize(mpGetPlayerRankings(players));
		benchmark::DoNotOptimize(mpGetTeamRankings(teams));
	}
	const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
	const double perFrame = state.iterations() ? ns / (double)state.iterations() : 0.0;
	const double limitNs = 1e9 / 60.0 * 0.001; // 0.1 % of a 60 Hz frame
	state.counters["limit_ns"] = limitNs;
	state.counters["ns_per_frame"] = perFrame;
	state.counters["ratio"] = perFrame / limitNs;
	benchrow::row("rankings a frame", "rankings over 40 participants a frame", perFrame, "ns", "0.1 % of a 60 Hz frame", limitNs, 1.0);
	printf("rankings over 40 participants: %.0f ns, limit %.0f ns, ratio %.3f\n", perFrame, limitNs, perFrame / limitNs);
	mpParticipantPoolFree();
}
BENCHMARK(BM_RankingsPerFrame);

} // namespace
