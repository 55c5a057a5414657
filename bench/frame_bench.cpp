// The program's frame: CPU time of the main thread per main-loop tick
// (median and 99th percentile) of the built QorvaneVell running on the
// fixture ROM in a window under Xvfb, as its own --smoke run reports it
// ("SMOKE: frame cpu_us ..."), against the frame budget of 16.7 ms at 60 Hz
// and beside the same figures of a bare SDL window with an OpenGL context
// that only clears and swaps, measured in this run on the same display.
// The same is measured on the fixture stage (0x26) loaded from its package.
// Without a display the program re-runs itself under xvfb-run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_log.h"
#include "bench_row.h"
#include "bench_temp.h"
#include "bench_xvfb.h"
#include "platform.h"

namespace {

struct FrameCpu {
	double median = 0, p99 = 0;
	long ticks = 0;
	bool ok = false;
};

FrameCpu g_Program, g_Stage, g_Bare;
// The main loop's first line names the stage it runs.
const char *const kTitleLine = "entering tick loop with g_StageNum=0x5a";
const char *const kStageLine = "entering tick loop with g_StageNum=0x26";
constexpr long kMinTicks = 120;

#ifndef QV_SOURCE_DIR_DEFAULT
#define QV_SOURCE_DIR_DEFAULT "."
#endif

std::string binDir(void)
{
	char exe[4096];
	if (platExecutablePath(exe, sizeof(exe)) != 0) {
		return ".";
	}
	return std::filesystem::path(exe).parent_path().string();
}

FrameCpu summarise(std::vector<double> us)
{
	FrameCpu f;
	if (us.empty()) {
		return f;
	}
	std::sort(us.begin(), us.end());
	f.median = us[(us.size() - 1) / 2];
	f.p99 = us[(size_t)((us.size() * 99 + 99) / 100) - 1];
	f.ticks = (long)us.size();
	f.ok = true;
	return f;
}

/* Runs `program` (a file under bin/) in dir on a 20-second smoke script
 * (boot included) with `args` and reads its frame report; an error text, or
 * "" with *out set. A loaded machine that boots too slowly to leave
 * kMinTicks frames gives an error rather than a figure of a few ticks. */
std::string smokeFrames(const std::string &dir, const char *program, const std::string &args, const char *stageLine,
	FrameCpu *out)
{
	std::ofstream(dir + "/script.json") << R"({"scenario_name": "frame", "timeout_seconds": 120,
		"input_sequence": [{"at_ms": 20000, "type": "exit"}]})";
	const std::string cmd = "cd '" + dir + "' && env -u QV_HEADLESS -u SDL_VIDEODRIVER '" + binDir() + "/bin/"
		+ program + "' --savedir ./save --basedir '" + dir + "' " + args + " --smoke script.json > out.txt 2>&1";
	const int rc = system(cmd.c_str());
	const std::string text = benchlog::readText(dir + "/out.txt");
	const size_t at = text.find("SMOKE: frame cpu_us ");
	unsigned median = 0, p99 = 0, max = 0;
	long ticks = 0;
	if (rc != 0 || at == std::string::npos
		|| sscanf(text.c_str() + at, "SMOKE: frame cpu_us median=%u p99=%u max=%u ticks=%ld", &median, &p99, &max,
			&ticks) != 4) {
		fprintf(stderr, "%s\n", text.c_str());
		return "the program's smoke run gave no frame report";
	}
	if (ticks < kMinTicks) {
		return "too few ticks (" + std::to_string(ticks) + ") after boot";
	}
	if (text.find(stageLine) == std::string::npos) {
		fprintf(stderr, "%s\n", text.c_str());
		return std::string("the run never reached its stage (") + stageLine + ")";
	}
	*out = { (double)median, (double)p99, ticks, true };
	return "";
}

void BM_ProgramFrameCpu(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string d = benchtemp::dir("frame_bench") + "/title";
		// The first start extracts the ROM; the measured one is a later start. The title stage draws the
		// hand model, so the image carries it.
		const std::string make = "mkdir -p '" + d + "/save' && '" + binDir() + "/bin/qv_romfixture_tool' '" + d
			+ "/qv.ntsc-final.z64' --hand-model > /dev/null && cd '" + d + "' && env -u QV_HEADLESS -u SDL_VIDEODRIVER '" + binDir()
			+ "/bin/QorvaneVell' --savedir ./save --basedir '" + d + "' --extract-assets-only > first.txt 2>&1";
		const std::string error = system(make.c_str()) == 0 ? smokeFrames(d, "QorvaneVell", "", kTitleLine, &g_Program)
																: "the fixture ROM could not be extracted";
		if (!error.empty()) {
			state.SkipWithError(error.c_str());
			return;
		}
	}
	state.counters["median_us"] = g_Program.median;
	state.counters["p99_us"] = g_Program.p99;
	state.counters["ticks"] = (double)g_Program.ticks;
}
BENCHMARK(BM_ProgramFrameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

/*
 * The fixture stage: a first start of the program extracts the ROM, then
 * the packaged fixture stage is added to the data (the project's own
 * fixture builder) and a second start boots into 0x26.
 */
void BM_FixtureStageFrameCpu(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string bin = binDir();
		const std::string d = benchtemp::dir("frame_bench") + "/stage";
		const std::string src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : QV_SOURCE_DIR_DEFAULT;
		const std::string data = d + "/data/ntsc-final";
		const std::string scenario = data + "/scenarios/fixture_world.qvscenario";
		const std::string first = "mkdir -p '" + d + "/save' && '" + bin + "/bin/qv_romfixture_tool' '" + d
			+ "/qv.ntsc-final.z64' --hand-model > /dev/null && cd '" + d + "' && env -u QV_HEADLESS -u SDL_VIDEODRIVER '" + bin
			+ "/bin/QorvaneVell' --savedir ./save --basedir '" + d + "' --extract-assets-only > first.txt 2>&1";
		const std::string package = "mkdir -p '" + data + "/scenarios' && /usr/bin/python3 '" + src
			+ "/tests/fixtures/stage_world_package.py' '" + src + "/tests/fixtures/stage_world.json' '" + scenario
			+ "' > /dev/null";
		if (system(first.c_str()) != 0 || system(package.c_str()) != 0) {
			state.SkipWithError("the fixture stage could not be prepared");
			return;
		}
		const std::string error = smokeFrames(d, "QorvaneVell", "--boot-stage 0x26", kStageLine, &g_Stage);
		if (!error.empty()) {
			state.SkipWithError(error.c_str());
			return;
		}
	}
	state.counters["median_us"] = g_Stage.median;
	state.counters["p99_us"] = g_Stage.p99;
	state.counters["ticks"] = (double)g_Stage.ticks;
}
BENCHMARK(BM_FixtureStageFrameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RefBareWindowFrameCpu(benchmark::State &state)
{
	for (auto _ : state) {
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			state.SkipWithError("no SDL video");
			return;
		}
		SDL_Window *w = SDL_CreateWindow("bare", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
		SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
		typedef void (*ClearColorFn)(float, float, float, float);
		typedef void (*ClearFn)(unsigned);
		ClearColorFn clearColor = (ClearColorFn)SDL_GL_GetProcAddress("glClearColor");
		ClearFn clear = (ClearFn)SDL_GL_GetProcAddress("glClear");
		if (!ctx || !clearColor || !clear) {
			state.SkipWithError("no GL window");
			return;
		}
		SDL_GL_SetSwapInterval(1);
		std::vector<double> us;
		for (int frame = 0; frame < 480; frame++) {
			const u64 cpu0 = platThreadCpuMicroseconds();
			SDL_Event ev;
			while (SDL_PollEvent(&ev)) {
			}
			clearColor(0.1f, 0.2f, 0.3f, 1.0f);
			clear(0x00004000 | 0x00000100); // colour and depth
			SDL_GL_SwapWindow(w);
			us.push_back((double)(platThreadCpuMicroseconds() - cpu0));
			SDL_Delay(16); // the program paces at 60 frames a second too
		}
		SDL_GL_DeleteContext(ctx);
		SDL_DestroyWindow(w);
		SDL_Quit();
		g_Bare = summarise(us);
	}
	state.counters["median_us"] = g_Bare.median;
	state.counters["p99_us"] = g_Bare.p99;
}
BENCHMARK(BM_RefBareWindowFrameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
	if (benchxvfb::reexecUnderXvfbIfNoDisplay(argc, argv, "QV_FRAME_BENCH_XVFB") != 0) {
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	const double budgetUs = 1e6 / 60.0;
	printf("\nFrame: main-thread CPU per tick, this run (Xvfb, Mesa); reference: the frame budget %.1f ms at 60 Hz\n",
		budgetUs / 1e3);
	const auto row = [&](const char *name, const FrameCpu &f, const char *unit) {
		printf("  %-42s median %8.0f us (%.3f of budget)   p99 %8.0f us (%.3f of budget)   (%ld %s)\n", name,
			f.median, f.median / budgetUs, f.p99, f.p99 / budgetUs, f.ticks, unit);
	};
	if (g_Program.ok) {
		row("QorvaneVell (fixture ROM, title stage)", g_Program, "ticks");
	}
	if (g_Stage.ok) {
		row("QorvaneVell (fixture stage 0x26)", g_Stage, "ticks");
	}
	if (g_Bare.ok) {
		row("peer: bare SDL+GL window", g_Bare, "frames");
	}
	if (g_Program.ok && g_Bare.ok && g_Bare.median > 0 && g_Bare.p99 > 0) {
		printf("  QorvaneVell over the bare window: median %.2f   p99 %.2f\n", g_Program.median / g_Bare.median,
			g_Program.p99 / g_Bare.p99);
	}
	// The main thread's median tick within 2.5x a bare 60 Hz loop's.
	if (g_Bare.ok) {
		if (g_Program.ok) {
			benchrow::row("title stage tick", "main-thread CPU a tick, title stage (median)", g_Program.median, "us",
				"bare SDL+GL window", g_Bare.median, 2.5);
		}
		if (g_Stage.ok) {
			benchrow::row("fixture stage tick", "main-thread CPU a tick, fixture stage 0x26 (median)", g_Stage.median,
				"us", "bare SDL+GL window", g_Bare.median, 2.5);
		}
	}
	benchmark::Shutdown();
	return 0;
}
