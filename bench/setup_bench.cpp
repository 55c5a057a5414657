/*
 * Loading a stage's setup and creating its props from a 5,000-command
 * stream (objects at pads, weapons, tags, objectives and links), with the
 * recording fakes in place of the props and character services. The limit
 * is 10 ms per stage load; the line after the table gives the time, the
 * limit and their ratio (at most 1 is the goal).
 */
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/setup.h"
#include "lang_fixture.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "pad_fixture.h"
#include "setup_block.h"
#include "stage/setup_fakes.h"
#include "system.h"

namespace {

constexpr double kLimitSeconds = 0.010;
constexpr int kCommands = 5000;

std::vector<u8> s_Pool(64u << 20);
player s_Player;
std::string s_Line;

std::vector<u8> buildBlock()
{
	qvtest::SetupBlockBuilder b;
	int n = 0;
	while (n + 5 <= kCommands) {
		const int obj = b.add("prop", {{"modelnum", 21}, {"pad", n % 16}, {"flags", 0x20}});
		b.add("weapon_pickup", {{"weaponnum", 5}, {"modelnum", 3}, {"pad", (n + 1) % 16}});
		b.add("tag", {{"tagnum", n}, {"cmdoffset", obj - (n + 2)}});
		b.add("objective_begin", {{"index", 7}, {"text", 0x5801}});
		b.add("blocked_path", {{"blocker", obj - (n + 4)}, {"waypoint1", 0}, {"waypoint2", 1}});
		n += 5;
	}
	return b.build();
}

std::vector<u8> buildPads()
{
	qvtest::PadFileBuilder pads;
	for (int i = 0; i < 16; i++) {
		qvtest::PadRecord p;
		p.header = (1u << 4) | (1u << 23);
		p.pos = {100.0f * i, 0, 0};
		p.bbox = {-50, 50, 0, 100, -50, 50};
		pads.pads.push_back(p);
	}
	return pads.build();
}

void BM_SetupLoadAndCreate5000(benchmark::State &state)
{
	static bool s_Banks = false;
	if (!s_Banks) {
		qvtest::registerTextBank(benchtemp::dir("setup_bench") + "/lang", 10, 1); // goes with the run's folder
		s_Banks = true;
	}
	const std::vector<u8> block = buildBlock();
	const std::vector<u8> pads = buildPads();
	g_Vars.players[0] = &s_Player;
	g_Vars.stagenum = 0x20;
	double total = 0;
	for (auto _ : state) {
		state.PauseTiming();
		setupFakesReset();
		setupFakes().setupBlock = block;
		setupFakes().padsFile = pads;
		setupFakes().boxes[21] = {0, -50, 50, 0, 100, -50, 50};
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], s_Pool.data(), (u32)s_Pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = s_Pool.data();
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		setupLoadFiles(0x20);
		propsReset();
		setupCreateProps(0x20);
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	if (setupGetNumCmds() != kCommands) {
		state.SkipWithError("the stream did not load whole");
		return;
	}
	const double seconds = total / (double)state.iterations();
	state.counters["limit_ms"] = kLimitSeconds * 1e3;
	state.counters["x_limit"] = seconds / kLimitSeconds;
	benchrow::row("setup load and create", "setup load and create, 5,000 commands", seconds * 1e3, "ms", "limit 10 ms", kLimitSeconds * 1e3, 1.0);
	char text[160];
	snprintf(text, sizeof(text), "setup load and create, %d commands: %.3f ms; limit 10 ms; ratio %.3f", kCommands,
			seconds * 1e3, seconds / kLimitSeconds);
	s_Line = text;
	padsSetFile(nullptr, 0);
}

BENCHMARK(BM_SetupLoadAndCreate5000)->Unit(benchmark::kMillisecond);

struct PrintLine {
	~PrintLine()
	{
		if (!s_Line.empty()) {
			printf("%s\n", s_Line.c_str());
		}
	}
} s_PrintLine;

} // namespace
