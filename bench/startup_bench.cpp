// Start-up: wall time from starting the built QorvaneVell on the fixture ROM
// to its first main-loop frame, beside a minimal SDL program that opens a
// window with an OpenGL context, clears and swaps once, all started as
// processes on the same Xvfb display in this run, alternately. Three
// figures, each the median of five starts: the later start (the data
// already extracted) to its first game frame and to the window's first
// frame (the boot overlay's), and the first start (a fresh folder, so the
// whole extraction) to its first game frame. The program's marks are its
// log lines "entering tick loop", which reaches the output once the first
// tick has flushed the log, and "BOOT: first overlay frame shown", flushed
// right after that frame; the reference's is its line after the swap.
// Without a display the program re-runs itself under xvfb-run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_temp.h"
#include "bench_xvfb.h"
#include "platform.h"

namespace {

constexpr int kStarts = 5;
constexpr double kGoal = 2.5;
constexpr double kWindowGoal = 1.5;
constexpr double kFirstStartGoal = 5.0;
const char *const kFrameMark = "entering tick loop";
const char *const kWindowMark = "BOOT: first overlay frame shown";
const char *const kChildFlag = "--startup-bench-child";

std::vector<double> g_Program, g_Window, g_FirstStart, g_Bare;

std::string binDir(void)
{
	char exe[4096];
	if (platExecutablePath(exe, sizeof(exe)) != 0) {
		return ".";
	}
	return std::filesystem::path(exe).parent_path().string();
}

double now(void)
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

double median(std::vector<double> v)
{
	if (v.empty()) {
		return 0;
	}
	std::sort(v.begin(), v.end());
	return v[(v.size() - 1) / 2];
}

/*
 * Starts `command` through the shell, which prints its pid and then execs
 * the program in its place; returns the seconds until a line holding `mark`
 * arrived (negative when the output ended first), then stops the program.
 * With `early`, also the seconds until a line holding it arrived (negative
 * when none did before `mark`).
 */
double timeToMark(const std::string &command, const char *mark, const char *early = nullptr,
	double *earlySeconds = nullptr)
{
	const double t0 = now();
	FILE *p = popen(("echo $$; exec " + command + " 2>&1").c_str(), "r");
	if (!p) {
		return -1;
	}
	char line[4096];
	long pid = 0;
	if (fgets(line, sizeof(line), p)) {
		pid = strtol(line, nullptr, 10);
	}
	double seconds = -1;
	if (earlySeconds) {
		*earlySeconds = -1;
	}
	while (fgets(line, sizeof(line), p)) {
		if (early && earlySeconds && *earlySeconds < 0 && strstr(line, early)) {
			*earlySeconds = now() - t0;
		}
		if (strstr(line, mark)) {
			seconds = now() - t0;
			break;
		}
	}
	if (pid > 0) {
		kill((pid_t)pid, SIGTERM);
	}
	while (fgets(line, sizeof(line), p)) {
	}
	pclose(p);
	return seconds;
}

/* A folder of the run's own with the fixture ROM and an empty save folder; empty on failure. */
std::string fixtureFolder(const std::string &name)
{
	const std::string d = benchtemp::dir("startup_bench") + "/" + name;
	const std::string make = "mkdir -p '" + d + "/save' && '" + binDir() + "/bin/qv_romfixture_tool' '" + d
		+ "/qv.ntsc-final.z64' > /dev/null";
	return system(make.c_str()) == 0 ? d : std::string();
}

std::string programCommand(const std::string &dir)
{
	return "env -u QV_HEADLESS -u SDL_VIDEODRIVER '" + binDir() + "/bin/QorvaneVell' --savedir '" + dir
		+ "/save' --basedir '" + dir + "' --no-update-check";
}

void BM_StartupToFirstFrame(benchmark::State &state)
{
	for (auto _ : state) {
		const std::string d = fixtureFolder("later");
		if (d.empty()) {
			state.SkipWithError("no fixture ROM");
			return;
		}
		// The first start extracts the ROM; the later starts measured find it done.
		if (timeToMark(programCommand(d), kFrameMark) < 0) {
			state.SkipWithError("the program never reached its main loop");
			return;
		}
		const std::string bare = "'" + binDir() + "/qv_startup_bench' " + kChildFlag;
		for (int i = 0; i < kStarts; i++) {
			double window = -1;
			const double prog = timeToMark(programCommand(d), kFrameMark, kWindowMark, &window);
			const double ref = timeToMark(bare, "swapped");
			// Each first start extracts into a folder of its own.
			const std::string fresh = fixtureFolder("first" + std::to_string(i));
			const double first = fresh.empty() ? -1 : timeToMark(programCommand(fresh), kFrameMark);
			if (prog < 0 || ref < 0 || window < 0 || first < 0) {
				fprintf(stderr, "start %d: later %.3f s, window %.3f s, first %.3f s, reference %.3f s (negative: no mark)\n",
					i, prog, window, first, ref);
				g_Program.clear(); // no figures from a partial run
				state.SkipWithError("a start did not reach its first frame");
				return;
			}
			g_Program.push_back(prog);
			g_Window.push_back(window);
			g_FirstStart.push_back(first);
			g_Bare.push_back(ref);
		}
	}
	const double prog = median(g_Program), ref = median(g_Bare);
	state.counters["program_ms"] = prog * 1e3;
	state.counters["window_ms"] = median(g_Window) * 1e3;
	state.counters["first_start_ms"] = median(g_FirstStart) * 1e3;
	state.counters["ref_ms"] = ref * 1e3;
	state.counters["x_ref"] = ref > 0 ? prog / ref : 0;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

/* The reference: a window, a GL context, one cleared frame swapped. */
int bareWindowChild(void)
{
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		return 1;
	}
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_Window *w = SDL_CreateWindow("bare", 100, 100, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
	SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
	typedef void (*ClearFn)(unsigned);
	ClearFn clear = (ClearFn)SDL_GL_GetProcAddress("glClear");
	if (!ctx || !clear) {
		return 1;
	}
	SDL_Event ev;
	while (SDL_PollEvent(&ev)) {
	}
	clear(0x00004000 | 0x00000100); // colour and depth
	SDL_GL_SwapWindow(w);
	printf("swapped\n");
	fflush(stdout);
	SDL_GL_DeleteContext(ctx);
	SDL_DestroyWindow(w);
	SDL_Quit();
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc > 1 && strcmp(argv[1], kChildFlag) == 0) {
		return bareWindowChild();
	}
	if (benchxvfb::reexecUnderXvfbIfNoDisplay(argc, argv, "QV_STARTUP_BENCH_XVFB") != 0) {
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	if (!g_Program.empty()) {
		const double prog = median(g_Program), window = median(g_Window), first = median(g_FirstStart);
		const double ref = median(g_Bare);
		const auto x = [ref](double v) { return ref > 0 ? v / ref : 0; };
		printf("\nStart-up, this run (Xvfb, Mesa), medians of %zu alternate starts:\n", g_Program.size());
		printf("  later start to the first game frame        %7.0f ms  %5.2fx (goal %.1fx)\n", prog * 1e3, x(prog),
			kGoal);
		printf("  later start to the window's first frame    %7.0f ms  %5.2fx (goal %.1fx)\n", window * 1e3,
			x(window), kWindowGoal);
		printf("  first start (extraction) to the game frame %7.0f ms  %5.2fx (goal %.1fx)\n", first * 1e3, x(first),
			kFirstStartGoal);
		printf("  reference: minimal SDL+GL window, 1 swap   %7.0f ms\n", ref * 1e3);
		benchrow::row("later start", "later start to the first game frame (median)", prog * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kGoal);
		benchrow::row("later start window", "later start to the window's first frame (median)", window * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kWindowGoal);
		benchrow::row("first start", "first start (extraction) to the first game frame (median)", first * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kFirstStartGoal);
	}
	benchmark::Shutdown();
	return 0;
}
