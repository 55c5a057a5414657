// A 176-byte game-file save and its reload against the reference of one
// atomic 2048-byte EEPROM image write (temporary file, flush, rename) in
// the same run. Goal: a save costs at most 5 such writes (it writes the
// image once per transfer: the new copy, its completion, the freed slot and
// its completion), a reload less than one.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "fs.h"
#include "game/pak.h"
#include "oscalls.h"
#include "system.h"

namespace {

std::string s_Dir;
std::vector<std::string> s_ArgText;
std::vector<char *> s_Argv;
s32 s_GameId;

/* The run's folder as the save folder, the devices started, and one game file saved. */
void s_setUp(void)
{
	if (!s_Dir.empty()) {
		return;
	}
	s_Dir = benchtemp::dir("saves_bench");
	s_ArgText = { "qv_saves_bench", "--savedir", s_Dir };
	for (auto &s : s_ArgText) {
		s_Argv.push_back(s.data());
	}
	s_Argv.push_back(nullptr);
	sysInitArgs((s32)s_ArgText.size(), s_Argv.data());
	fsInit();
	paksInit();
	u32 ids[PAK_MAX_FILEIDS];
	pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids);
	s_GameId = (s32)ids[0];
	u8 body[160];
	memset(body, 0x42, sizeof(body));
	pakSaveAtGuid(PAK_EEPROM, s_GameId, PAKFILETYPE_GAM, body, nullptr, nullptr);
}

double s_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/* Each iteration times one reference image write and one operation, so both see the same disk load. */
template <typename Op>
void s_measure(benchmark::State &state, Op op, double goal)
{
	s_setUp();
	double reference = 0;
	double total = 0;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		osEeepromSave(eepromPath);
		reference += s_since(t0);
		t0 = std::chrono::steady_clock::now();
		const bool ok = op();
		total += s_since(t0);
		if (!ok) {
			state.SkipWithError("operation failed");
			return;
		}
	}
	const double n = (double)state.iterations();
	state.counters["image_write_us"] = reference / n * 1e6;
	state.counters["op_us"] = total / n * 1e6;
	state.counters["ratio"] = total / reference;
	state.counters["goal_ratio_max"] = goal;
}

void BM_GameFileSave(benchmark::State &state)
{
	u8 body[160];
	s32 n = 0;
	s_measure(
		state,
		[&] {
			memset(body, n++ & 0xff, sizeof(body));
			return pakSaveAtGuid(PAK_EEPROM, s_GameId, PAKFILETYPE_GAM, body, nullptr, nullptr) == PAKERR_OK;
		},
		5.0);
	benchrow::fromCounters(state, __func__, "game file save", "op_us", "us", "writing the save image once", "image_write_us", benchrow::counter(state, "goal_ratio_max"));
}
BENCHMARK(BM_GameFileSave)->Unit(benchmark::kMicrosecond);

void BM_GameFileReload(benchmark::State &state)
{
	u8 back[220];
	s_measure(
		state,
		[&] {
			// As at a new start: the image comes from its file, the headers from the image.
			eepromLoaded = 0;
			pakEmptyHeaderCache(PAK_EEPROM);
			return pakReadBodyAtGuid(PAK_EEPROM, s_GameId, back, 0, sizeof(back)) == PAKERR_OK;
		},
		1.0);
	benchrow::fromCounters(state, __func__, "game file reload", "op_us", "us", "writing the save image once", "image_write_us", benchrow::counter(state, "goal_ratio_max"));
}
BENCHMARK(BM_GameFileReload)->Unit(benchmark::kMicrosecond);

} // namespace
