// Stage load: the time the built QorvaneVell spends in its stage reset on a
// large synthetic stage (200 rooms, 400 portals, 2,000 pads, a setup of
// 5,000 commands; tests/fixtures/big_stage.py, packaged by qv_stagepack
// into the data folder), read from its own log: from "LOAD: lv entering
// stage load sequence" to the main loop's first line, whose timestamps
// have a resolution of 10 ms. The median of three starts is set against
// the limit of 250 ms.
//
// Stage frame: the same program on the fixture stage (0x26, packaged by
// tests/fixtures/stage_world_package.py) in a 640 x 480 window on Mesa's
// llvmpipe, its own smoke report splitting each game frame into the
// stage's own work (lvTick and lvRender, main-thread CPU) and the
// renderer's interpretation of the frame's display list measured in the
// same run. The stage's work is set against the renderer's own
// interpretation benchmark, BM_InterpretStageFrame (150 rooms through the
// null back-end), run in this same process: the share must stay below 25 %.
// The program's interpretation of its own frames is printed beside it.
// GPU time is the driver's and is not weighed here.
//
// Without a display the program re-runs itself under xvfb-run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_log.h"
#include "bench_row.h"
#include "bench_temp.h"
#include "bench_xvfb.h"
#include "gfx_frame.h"
#include "platform.h"

namespace {

constexpr double kLimitMs = 250.0;
constexpr int kStarts = 3;
const char *const kEnter = "LOAD: lv entering stage load sequence for stagenum=0x26";
const char *const kLoop = "entering tick loop with g_StageNum=0x26";

#ifndef QV_SOURCE_DIR_DEFAULT
#define QV_SOURCE_DIR_DEFAULT "."
#endif

double g_MedianMs = -1;
std::vector<double> g_Runs;

std::string binDir(void)
{
	char exe[4096];
	if (platExecutablePath(exe, sizeof(exe)) != 0) {
		return ".";
	}
	return std::filesystem::path(exe).parent_path().string();
}

void BM_ProgramStageResetBigStage(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string bin = binDir();
		const std::string src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : QV_SOURCE_DIR_DEFAULT;
		const std::string d = benchtemp::dir("lv_bench");
		const std::string data = d + "/data/ntsc-final/scenarios";
		const std::string run = "cd '" + d + "' && env -u QV_HEADLESS -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 '"
			+ bin + "/bin/QorvaneVell' --savedir ./save --basedir '" + d + "' ";
		const std::string prepare = "mkdir -p '" + d + "/save' '" + data + "' && '" + bin + "/bin/qv_romfixture_tool' '"
			+ d + "/qv.ntsc-final.z64' --hand-model > /dev/null && /usr/bin/python3 '" + src + "/tests/fixtures/big_stage.py' '" + d
			+ "/big' && ASAN_OPTIONS=detect_leaks=0 '" + bin + "/bin/qv_stagepack' '" + d + "/big' '" + data
			+ "/big_stage.qvscenario' > pack.txt 2>&1 && " + run + "--extract-assets-only > first.txt 2>&1";
		if (system(prepare.c_str()) != 0) {
			state.SkipWithError("the big stage could not be prepared");
			return;
		}
		std::ofstream(d + "/script.json") << R"({"scenario_name": "stage load", "timeout_seconds": 120,
			"input_sequence": [{"at_ms": 3000, "type": "exit"}]})";
		g_Runs.clear();
		for (int i = 0; i < kStarts; i++) {
			const int rc = system((run + "--boot-stage 0x26 --smoke script.json > out.txt 2>&1").c_str());
			const std::string log = benchlog::readText(d + "/out.txt");
			const double t0 = benchlog::secondsAt(log, kEnter), t1 = benchlog::secondsAt(log, kLoop);
			if (rc != 0 || t0 < 0 || t1 < t0 || log.find("'qv:big_stage'") == std::string::npos) {
				fprintf(stderr, "%s\n", log.c_str());
				state.SkipWithError("the program did not load the big stage");
				return;
			}
			g_Runs.push_back((t1 - t0) * 1e3);
		}
	}
	std::vector<double> sorted = g_Runs;
	std::sort(sorted.begin(), sorted.end());
	g_MedianMs = sorted[sorted.size() / 2];
	state.counters["median_ms"] = g_MedianMs;
}
BENCHMARK(BM_ProgramStageResetBigStage)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr double kStageShareGoal = 0.25;
constexpr long kMinFrames = 300;
double g_StageUs = -1, g_InterpretUs = -1;
long g_StageFrames = 0;

void BM_ProgramFixtureStageFrame(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string bin = binDir();
		const std::string src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : QV_SOURCE_DIR_DEFAULT;
		const std::string d = benchtemp::dir("lv_bench") + "/frame";
		const std::string data = d + "/data/ntsc-final/scenarios";
		const std::string run = "cd '" + d + "' && env -u QV_HEADLESS -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 '"
			+ bin + "/bin/QorvaneVell' --savedir ./save --basedir '" + d + "' ";
		const std::string prepare = "mkdir -p '" + d + "/save' '" + data + "' && printf '[Video]\\nDisplayFPS=0\\n"
			"DefaultFullscreen=0\\nDefaultWidth=640\\nDefaultHeight=480\\n' > '" + d + "/save/qv.ini' && '" + bin
			+ "/bin/qv_romfixture_tool' '" + d + "/qv.ntsc-final.z64' --hand-model > /dev/null && " + run
			+ "--extract-assets-only > first.txt 2>&1 && /usr/bin/python3 '" + src
			+ "/tests/fixtures/stage_world_package.py' '" + src + "/tests/fixtures/stage_world.json' '" + data
			+ "/fixture_world.qvscenario' > /dev/null";
		if (system(prepare.c_str()) != 0) {
			state.SkipWithError("the fixture stage could not be prepared");
			return;
		}
		std::ofstream(d + "/script.json") << R"({"scenario_name": "stage frame", "timeout_seconds": 120,
			"input_sequence": [{"at_ms": 15000, "type": "exit"}]})";
		const int rc = system((run + "--boot-stage 0x26 --smoke script.json > out.txt 2>&1").c_str());
		const std::string log = benchlog::readText(d + "/out.txt");
		const size_t at = log.find("SMOKE: stage cpu_us ");
		unsigned stage = 0, interpret = 0;
		long frames = 0;
		if (rc != 0 || at == std::string::npos || log.find("'base:fixture_world'") == std::string::npos
			|| sscanf(log.c_str() + at, "SMOKE: stage cpu_us median=%u interpret cpu_us median=%u frames=%ld", &stage,
				   &interpret, &frames) != 3) {
			fprintf(stderr, "%s\n", log.c_str());
			state.SkipWithError("the program gave no stage frame report on the fixture stage");
			return;
		}
		if (frames < kMinFrames || interpret == 0) {
			state.SkipWithError("too few frames after the stage load");
			return;
		}
		g_StageUs = stage;
		g_InterpretUs = interpret;
		g_StageFrames = frames;
	}
	state.counters["stage_us"] = g_StageUs;
	state.counters["interpret_us"] = g_InterpretUs;
	state.counters["share"] = g_StageUs / g_InterpretUs;
}
BENCHMARK(BM_ProgramFixtureStageFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kReferenceRooms = 150;
double g_ReferenceUs = -1;

/* The renderer's stress frame, as the renderer's benchmark of the same name runs it. */
void BM_InterpretStageFrame(benchmark::State &state)
{
	g_ReferenceUs = gfxframe::interpretCase(state, gfxframe::Layout::Stress) * 1e3;
}
BENCHMARK(BM_InterpretStageFrame)->Arg(kReferenceRooms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	if (benchxvfb::reexecUnderXvfbIfNoDisplay(argc, argv, "QV_LV_BENCH_XVFB") != 0) {
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	if (g_MedianMs >= 0) {
		printf("\nStage reset of the big stage (200 rooms, 400 portals, 2,000 pads, 5,000 setup commands) in the "
			   "program:\n  starts:");
		for (double ms : g_Runs) {
			printf(" %.0f ms", ms);
		}
		printf("\n  median %.0f ms; reference: the limit %.0f ms; ratio %.2f (goal at most 1; the log's clock "
			   "resolution is 10 ms)\n",
			g_MedianMs, kLimitMs, g_MedianMs / kLimitMs);
		benchrow::row("big stage reset", "stage reset of the big stage in the program (median)", g_MedianMs, "ms",
			"the limit", kLimitMs, 1.0);
	}
	if (g_InterpretUs > 0 && g_ReferenceUs > 0) {
		printf("\nOne fixture-stage frame at 640 x 480 on llvmpipe (medians of %ld frames, main-thread CPU):\n"
			   "  the stage's own work (lvTick + lvRender) %.0f us; reference: BM_InterpretStageFrame/%d in this run "
			   "%.0f us;\n  share %.1f %% (goal below %.0f %%)\n"
			   "  (the program's interpretation of its own frames: %.0f us, share %.1f %%)\n",
			g_StageFrames, g_StageUs, kReferenceRooms, g_ReferenceUs, g_StageUs / g_ReferenceUs * 100.0,
			kStageShareGoal * 100.0, g_InterpretUs, g_StageUs / g_InterpretUs * 100.0);
		benchrow::row("fixture stage frame", "the stage's own work a frame (lvTick + lvRender, median)", g_StageUs, "us",
			"BM_InterpretStageFrame in this run", g_ReferenceUs, kStageShareGoal);
	}
	benchmark::Shutdown();
	return 0;
}
