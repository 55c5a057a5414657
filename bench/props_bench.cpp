// The prop walks and room lists at a realistic size: 1,000 props in 30 rooms.
//
// Frame: propsTick, four player passes (propsTickPlayer, propsSort and the
// drawing passes of each view into the harness's counting fakes) with 199
// props on screen in every view; goal at most 2 % of a 60 Hz frame.
//
// Room lists: roomGetProps for every one of the 30 rooms against the same
// answer found by scanning the prop array and each prop's rooms (the least
// form it replaced), measured in the same run; goal at least 10x faster.
//
// Registration churn: a prop deregistered and registered again in another
// room, 1,000 times, with the chunk pool near full (about 1,750 of its
// 1,792 slots taken); reference: the same churn with the pool a quarter full.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "frame_budget.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "prop_harness.h"

using qvtest::PropHarness;

namespace {

constexpr s32 kRooms = 30;

std::vector<prop *> populate(PropHarness &h, s32 n, u32 seed)
{
	std::mt19937 rng(seed);
	std::vector<prop *> out;
	for (s32 i = 0; i < n; i++) {
		prop *p = h.spawnObj({(s16)(1 + rng() % (kRooms - 1))}, OBJTYPE_DOOR);
		p->z = (f32)(rng() % 5000);
		out.push_back(p);
	}
	return out;
}

void BM_PropsFrameFourPlayers(benchmark::State &state)
{
	PropHarness h(kRooms, 1100);
	h.setPlayers(4);
	populate(h, 1000 - 4, 1);
	for (s32 r = 1; r <= 7; r++) {
		h.setOnscreen(r, true);
	}
	for (s32 i = 0; i < 10; i++) {
		h.frame(4);
	}
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		h.frame(4);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
		h.draws.clear();
		h.sortedz.clear();
	}
	state.counters["onscreen"] = g_Vars.numonscreenprops;
	framebudget::share(state, "props frame, 1000 props, 4 views of 199 (goal <= 2 %)", best);
}

/* The least form's way: every prop of the array, its rooms against the asked ones. */
s32 scanRoom(RoomNum room, s16 *out, s32 len)
{
	s32 n = 0;
	for (s32 i = 0; i < g_Vars.maxprops; i++) {
		const prop *p = &g_Vars.props[i];
		if (p->type == 0) {
			continue;
		}
		for (s32 j = 0; j < 8 && p->rooms[j] != -1; j++) {
			if (p->rooms[j] == room && n < len - 1) {
				out[n++] = (s16)i;
				break;
			}
		}
	}
	out[n] = -1;
	return n;
}

void BM_RoomGetPropsAllRooms(benchmark::State &state)
{
	PropHarness h(kRooms, 1100);
	populate(h, 1000, 2);
	s16 buf[256];
	auto timeIt = [&](bool lists) {
		const auto t0 = std::chrono::steady_clock::now();
		for (s32 round = 0; round < 20; round++) {
			for (s32 r = 0; r < kRooms; r++) {
				if (lists) {
					const RoomNum rooms[2] = {(RoomNum)r, -1};
					roomGetProps(rooms, buf, 256);
				} else {
					scanRoom((RoomNum)r, buf, 256);
				}
				benchmark::DoNotOptimize(buf[0]);
			}
		}
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20;
	};
	double best = 1e9, bestscan = 1e9;
	for (auto _ : state) {
		best = std::min(best, timeIt(true));
		bestscan = std::min(bestscan, timeIt(false));
	}
	framebudget::shareBeside(state, "roomGetProps over 30 rooms, 1000 props (goal >= 10x the scan)", best,
		"array scan", bestscan);
}

void churn(benchmark::State &state, s32 fill, const char *label, double *out)
{
	PropHarness h(kRooms, 1600);
	std::vector<prop *> props = populate(h, fill, 3);
	std::mt19937 rng(4);
	double best = 1e9;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		for (s32 i = 0; i < 1000; i++) {
			h.move(props[rng() % props.size()], {(s16)(1 + rng() % (kRooms - 1))});
		}
		propsDefragRoomProps();
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	*out = best;
	(void)label;
}

double s_ChurnQuarter;

void BM_RegistrationChurnQuarterPool(benchmark::State &state)
{
	churn(state, 440, "quarter", &s_ChurnQuarter);
}

void BM_RegistrationChurnNearFullPool(benchmark::State &state)
{
	double best = 0;
	churn(state, 1540, "near full", &best);
	framebudget::shareBeside(state, "1000 moves and a compaction, pool near full (1540 props; goal within 2x)", best,
		"quarter-full pool", s_ChurnQuarter);
}

} // namespace

BENCHMARK(BM_PropsFrameFourPlayers)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_RoomGetPropsAllRooms)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_RegistrationChurnQuarterPool)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_RegistrationChurnNearFullPool)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK_MAIN();
