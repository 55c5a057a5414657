/*
 * Waypoints sorted by room: setupLoadWaypoints over 8,192 waypoints on
 * 2,000 pads, spread over 60 rooms and all in one room, beside its limit
 * (2% of a 60 Hz frame, 333 us) and the insertion scan that defines the
 * order (measured in the same run, as the peer), with both ratios.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "game/bg.h"
#include "game/pad.h"
#include "game/setup.h"
#include "game/setup_pads.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "pad_fixture.h"

namespace {

// Waypoint indices are stored as s16 in the sorted list, so this count must stay within 32,768.
constexpr int kWaypoints = 8192;
constexpr int kPads = 2000;
constexpr double kLimitSeconds = 0.02 / 60.0;

std::vector<u8> s_Pool(4u << 20);
// Indexed by room number. buildPads gives out rooms 1 to 60 at most, so 64 entries leave room for
// the highest.
std::vector<room> s_Rooms(64);
std::vector<std::string> s_Lines;

std::vector<u8> buildPads(int rooms)
{
	qvtest::PadFileBuilder b;
	for (int i = 0; i < kPads; i++) {
		qvtest::PadRecord p;
		// Packed position, up and look along axes: 12 bytes a pad, so 16-bit offsets reach them all.
		p.header = ((u32)(1 + (i * 7) % rooms) << 4) | (1u << 14) | (1u << 16) | (1u << 21)
				| (i % 9 == 0 ? (0x2000u << 14) : 0);
		p.pos = {(f32)(i % 100), 0, (f32)(i / 100)};
		b.pads.push_back(p);
	}
	// 37 shares no factor with 2,000, so the waypoints step through all pads before repeating.
	// Each pad gets four or five waypoints (0, 2000, 4000, 6000 and 8000 are all on pad 0), which
	// puts ties into the order.
	for (int i = 0; i < kWaypoints; i++) {
		b.waypoints.push_back({(int32_t)((i * 37) % kPads), {}, 0});
	}
	return b.build();
}

/* The order's definition: each waypoint placed by a scan of the list so far. */
void insertionScan(std::vector<s16> &out)
{
	std::vector<s32> rooms(kWaypoints), padnums(kWaypoints);
	std::vector<bool> flagged(kWaypoints);
	for (int i = 0; i < kWaypoints; i++) {
		pad p;
		padUnpack(g_StageSetup.waypoints[i].padnum, PADFIELD_ROOM | PADFIELD_FLAGS, &p);
		rooms[i] = p.room;
		padnums[i] = g_StageSetup.waypoints[i].padnum;
		flagged[i] = (p.flags & 0x2000) != 0;
	}
	out.clear();
	for (int i = 0; i < kWaypoints; i++) {
		size_t j = 0;
		for (; j < out.size(); j++) {
			const int o = out[j];
			// Equal unflagged pads keep their index order, as the scan moves past them. The result
			// depends on arrival and is no plain sort by key: in one room, flagged pad 9 arriving
			// after 20 goes before it, and pad 30 then stops at the flagged 9, giving 30, 9, 20.
			if (rooms[i] < rooms[o] || (rooms[i] == rooms[o] && (flagged[o] || padnums[i] < padnums[o]))) {
				break;
			}
		}
		out.insert(out.begin() + (ptrdiff_t)j, (s16)i);
	}
}

void BM_SetupLoadWaypoints8192(benchmark::State &state)
{
	const int rooms = (int)state.range(0);
	for (room &r : s_Rooms) {
		r = {};
	}
	g_Rooms = s_Rooms.data();
	g_Vars.roomcount = (s32)s_Rooms.size();
	std::vector<u8> file = buildPads(rooms);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], s_Pool.data(), (u32)s_Pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = s_Pool.data();
	// The setup is cleared before the pad data is attached, and data and size must both be in
	// place when setupPreparePads runs. The setup points into the local vector file, hence the
	// clearing at the end.
	g_StageSetup = {};
	g_StageSetup.padfiledata = file.data();
	setupSetPadFileDataSize((s32)file.size());
	setupPreparePads();
	if (!g_StageSetup.waypoints) {
		state.SkipWithError("the waypoint table was refused");
		return;
	}
	double total = 0;
	for (auto _ : state) {
		state.PauseTiming();
		// Done with the clock paused and before the load, never after it, so the list from the
		// last iteration is still there for the comparison below.
		mempResetPool(MEMPOOL_STAGE);
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		setupLoadWaypoints();
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	const double seconds = total / (double)state.iterations();

	std::vector<s16> scan;
	// Timed over a single run, including the unpacking of the pads.
	const auto t0 = std::chrono::steady_clock::now();
	insertionScan(scan);
	const double scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	if (!g_Vars.waypointnums || std::vector<s16>(g_Vars.waypointnums, g_Vars.waypointnums + kWaypoints) != scan) {
		state.SkipWithError("the order differs from the insertion scan");
		return;
	}
	state.counters["limit_us"] = kLimitSeconds * 1e6;
	state.counters["x_limit"] = seconds / kLimitSeconds;
	benchrow::row("load 8,192 waypoints", "setupLoadWaypoints, 8,192 waypoints", seconds * 1e6, "us", "2 % of a 60 Hz frame", kLimitSeconds * 1e6, 1.0);
	state.counters["x_scan"] = seconds / scanSeconds;
	char text[200];
	snprintf(text, sizeof(text),
			"setupLoadWaypoints, %d waypoints in %d room(s): %.1f us; limit 333 us (ratio %.3f); insertion scan %.1f us "
			"(ratio %.3f)",
			kWaypoints, rooms, seconds * 1e6, seconds / kLimitSeconds, scanSeconds * 1e6, seconds / scanSeconds);
	s_Lines.push_back(text);
	padsSetFile(nullptr, 0);
	g_StageSetup = {};
	g_Vars.waypointnums = nullptr;
	g_Rooms = nullptr;
	g_Vars.roomcount = 0;
}

BENCHMARK(BM_SetupLoadWaypoints8192)->Arg(60)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints at program exit, below the benchmark table. It is defined after s_Lines and so destroyed
// before it, which keeps the strings alive while they are printed.
struct PrintLines {
	~PrintLines()
	{
		for (const std::string &l : s_Lines) {
			printf("%s\n", l.c_str());
		}
	}
} s_PrintLines;

} // namespace
