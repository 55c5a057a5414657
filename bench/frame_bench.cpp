// The program's frame: CPU time of the main thread per main-loop tick
// (median and 99th percentile) of the built QorvaneVell running on the
// fixture ROM in a window under Xvfb, as its own --smoke run reports it
// ("SMOKE: frame cpu_us ..."), beside the same figures of a bare SDL window
// with an OpenGL context that only clears and swaps, measured in this run
// on the same display. Without a display the program re-runs itself under
// xvfb-run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_temp.h"
#include "platform.h"

namespace {

struct FrameCpu {
	double median = 0, p99 = 0;
	long ticks = 0;
	bool ok = false;
};

FrameCpu g_Program, g_Bare;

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

void BM_ProgramFrameCpu(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string d = benchtemp::dir("frame_bench"), bin = binDir();
		std::ofstream(d + "/script.json") << R"({"scenario_name": "frame", "timeout_seconds": 120,
			"input_sequence": [{"at_ms": 8000, "type": "exit"}]})";
		const std::string cmd = "cd '" + d + "' && mkdir -p save && '" + bin + "/bin/qv_romfixture_tool' qv.ntsc-final.z64 "
			">/dev/null && env -u QV_HEADLESS -u SDL_VIDEODRIVER '" + bin + "/bin/QorvaneVell' --savedir ./save --basedir '"
			+ d + "' --smoke script.json > out.txt 2>&1";
		const int rc = system(cmd.c_str());
		std::ifstream f(d + "/out.txt");
		std::stringstream ss;
		ss << f.rdbuf();
		const std::string out = ss.str();
		const size_t at = out.find("SMOKE: frame cpu_us ");
		unsigned median = 0, p99 = 0, max = 0;
		long ticks = 0;
		if (rc != 0 || at == std::string::npos
			|| sscanf(out.c_str() + at, "SMOKE: frame cpu_us median=%u p99=%u max=%u ticks=%ld", &median, &p99, &max,
				&ticks) != 4) {
			state.SkipWithError("the program's smoke run gave no frame report");
			fprintf(stderr, "%s\n", out.c_str());
			return;
		}
		g_Program = { (double)median, (double)p99, ticks, true };
	}
	state.counters["median_us"] = g_Program.median;
	state.counters["p99_us"] = g_Program.p99;
	state.counters["ticks"] = (double)g_Program.ticks;
}
BENCHMARK(BM_ProgramFrameCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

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
	const char *display = getenv("DISPLAY");
	if ((!display || !*display) && !getenv("QV_FRAME_BENCH_XVFB")) {
		setenv("QV_FRAME_BENCH_XVFB", "1", 1);
		std::vector<char *> args = { (char *)"xvfb-run", (char *)"-a", (char *)"-s", (char *)"-screen 0 1280x1024x24" };
		for (int i = 0; i < argc; i++) {
			args.push_back(argv[i]);
		}
		args.push_back(nullptr);
		execvp("xvfb-run", args.data());
		perror("xvfb-run");
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	printf("\nFrame: main-thread CPU per tick, this run (Xvfb, Mesa):\n");
	if (g_Program.ok) {
		printf("  QorvaneVell (fixture ROM, title stage)  median %8.0f us   p99 %8.0f us   (%ld ticks)\n",
			g_Program.median, g_Program.p99, g_Program.ticks);
	}
	if (g_Bare.ok) {
		printf("  reference: bare SDL+GL window            median %8.0f us   p99 %8.0f us   (%ld frames)\n",
			g_Bare.median, g_Bare.p99, g_Bare.ticks);
	}
	if (g_Program.ok && g_Bare.ok && g_Bare.median > 0 && g_Bare.p99 > 0) {
		printf("  ratio: median %.2f   p99 %.2f\n", g_Program.median / g_Bare.median, g_Program.p99 / g_Bare.p99);
	}
	benchmark::Shutdown();
	return 0;
}
