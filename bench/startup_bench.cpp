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
// Each first start also runs with the boot telemetry on, and its extraction
// (the boot job's time less the catalog's, the walker's and the caches')
// is set beside the limit of writing the same bytes: every file that start
// put under its data folder, read back untimed, written again to the same
// names in a folder of their own and hashed (SHA-256, OpenSSL's EVP) by 14
// threads, measured right after that start.
// Without a display the program re-runs itself under xvfb-run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <SDL2/SDL.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
constexpr double kExtractionGoal = 2.0;
constexpr int kLimitThreads = 14;
const char *const kFrameMark = "entering tick loop";
const char *const kWindowMark = "BOOT: first overlay frame shown";
const char *const kChildFlag = "--startup-bench-child";

std::vector<double> g_Program, g_Window, g_FirstStart, g_Bare, g_Extraction, g_Limit;
size_t g_LimitFiles = 0;
double g_LimitBytes = 0;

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
 * when none did before `mark`). With `kept`, the lines holding `keep`, read
 * on after `mark` up to the line holding `keepUntil` when one is given.
 */
double timeToMark(const std::string &command, const char *mark, const char *early = nullptr,
	double *earlySeconds = nullptr, const char *keep = nullptr, std::vector<std::string> *kept = nullptr,
	const char *keepUntil = nullptr)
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
		if (keep && kept && strstr(line, keep)) {
			kept->push_back(line);
		}
		if (early && earlySeconds && *earlySeconds < 0 && strstr(line, early)) {
			*earlySeconds = now() - t0;
		}
		if (strstr(line, mark)) {
			seconds = now() - t0;
			break;
		}
	}
	// Lines logged after the mark (the start-up steps follow the first frame), up to the one holding keepUntil.
	while (seconds >= 0 && keepUntil && keep && kept && fgets(line, sizeof(line), p)) {
		if (strstr(line, keep)) {
			kept->push_back(line);
		}
		if (strstr(line, keepUntil)) {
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

/*
 * The boot job's extraction in ms from its telemetry lines: the job's wall
 * time ("BOOT_TELEMETRY: step boot_job <at>ms (+<took>ms)"; its phases may
 * run side by side, so their sum is no wall time) less the catalog's, the
 * walker's and the runtime caches' phases ("BOOT_TELEMETRY:   <phase>
 * <n>ms (..%)"), which run alone; negative when a line is missing.
 */
double extractionMs(const std::vector<std::string> &lines)
{
	double job = -1, others = 0;
	for (const std::string &l : lines) {
		const size_t step = l.find("BOOT_TELEMETRY: step boot_job");
		double at = 0, took = 0;
		if (step != std::string::npos && sscanf(l.c_str() + step + 29, " %lfms (+%lfms)", &at, &took) == 2) {
			job = took;
			continue;
		}
		const size_t phaseAt = l.find("BOOT_TELEMETRY:   ");
		char phase[64];
		double ms = 0;
		if (phaseAt == std::string::npos || sscanf(l.c_str() + phaseAt + 18, "%63s %lfms", phase, &ms) != 2) {
			continue;
		}
		if (strcmp(phase, "catalog_init") == 0 || strcmp(phase, "walker") == 0 || strcmp(phase, "build_caches") == 0) {
			others += ms;
		}
	}
	return job < 0 ? -1 : job - others;
}

struct OutFile {
	std::string rel;
	std::string bytes;
};

/*
 * The limit of the extraction: every file under dir/data (read now,
 * untimed; its folders made under dir/limit, untimed) written to the same
 * name under dir/limit and hashed by 14 threads, each taking the next file;
 * seconds, negative when there was nothing to write.
 */
double writeAndHashLimit(const std::string &dir)
{
	namespace fs = std::filesystem;
	const fs::path src = fs::path(dir) / "data", dst = fs::path(dir) / "limit";
	std::error_code ec;
	std::vector<OutFile> files;
	for (fs::recursive_directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
		if (it->is_directory()) {
			fs::create_directories(dst / fs::relative(it->path(), src), ec);
		} else if (it->is_regular_file()) {
			std::ifstream in(it->path(), std::ios::binary);
			files.push_back({ fs::relative(it->path(), src).string(),
				std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) });
		}
	}
	if (files.empty()) {
		return -1;
	}
	g_LimitFiles = files.size();
	g_LimitBytes = 0;
	for (const OutFile &f : files) {
		g_LimitBytes += (double)f.bytes.size();
	}
	const std::string base = dst.string() + "/";
	std::atomic<size_t> next{ 0 };
	const auto t0 = std::chrono::steady_clock::now();
	std::vector<std::thread> threads;
	for (int t = 0; t < kLimitThreads; t++) {
		threads.emplace_back([&] {
			EVP_MD_CTX *md = EVP_MD_CTX_new();
			for (size_t i; (i = next.fetch_add(1)) < files.size();) {
				const OutFile &f = files[i];
				unsigned char digest[EVP_MAX_MD_SIZE];
				unsigned len = 0;
				EVP_DigestInit_ex(md, EVP_sha256(), nullptr);
				EVP_DigestUpdate(md, f.bytes.data(), f.bytes.size());
				EVP_DigestFinal_ex(md, digest, &len);
				FILE *out = fopen((base + f.rel).c_str(), "wb");
				if (out) {
					fwrite(f.bytes.data(), 1, f.bytes.size(), out);
					fclose(out);
				}
			}
			EVP_MD_CTX_free(md);
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
			// Each first start extracts into a folder of its own, with the boot telemetry on.
			const std::string fresh = fixtureFolder("first" + std::to_string(i));
			std::vector<std::string> telemetry;
			double first = -1;
			if (!fresh.empty()) {
				std::ofstream(fresh + "/save/qv.ini") << "[Boot]\nTelemetry=1\n";
				first = timeToMark(programCommand(fresh), kFrameMark, nullptr, nullptr, "BOOT_TELEMETRY:", &telemetry,
					"BOOT_TELEMETRY: step first_frame");
			}
			const double extraction = extractionMs(telemetry);
			const double limit = first < 0 ? -1 : writeAndHashLimit(fresh);
			if (prog < 0 || ref < 0 || window < 0 || first < 0 || extraction < 0 || limit < 0) {
				fprintf(stderr,
					"start %d: later %.3f s, window %.3f s, first %.3f s, reference %.3f s, extraction %.0f ms, "
					"limit %.3f s (negative: no mark)\n",
					i, prog, window, first, ref, extraction, limit);
				g_Program.clear(); // no figures from a partial run
				state.SkipWithError("a start did not reach its first frame");
				return;
			}
			g_Program.push_back(prog);
			g_Window.push_back(window);
			g_FirstStart.push_back(first);
			g_Bare.push_back(ref);
			g_Extraction.push_back(extraction * 1e-3);
			g_Limit.push_back(limit);
		}
	}
	const double prog = median(g_Program), ref = median(g_Bare);
	state.counters["program_ms"] = prog * 1e3;
	state.counters["window_ms"] = median(g_Window) * 1e3;
	state.counters["first_start_ms"] = median(g_FirstStart) * 1e3;
	state.counters["ref_ms"] = ref * 1e3;
	state.counters["x_ref"] = ref > 0 ? prog / ref : 0;
	state.counters["extraction_ms"] = median(g_Extraction) * 1e3;
	state.counters["limit_ms"] = median(g_Limit) * 1e3;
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
		const double extraction = median(g_Extraction), limit = median(g_Limit);
		printf("  first start's extraction (boot job)        %7.0f ms  %5.2fx (goal %.1fx)\n", extraction * 1e3,
			limit > 0 ? extraction / limit : 0, kExtractionGoal);
		printf("  reference: %d-thread write-and-hash        %7.0f ms  (%zu files, %.1f MiB)\n", kLimitThreads,
			limit * 1e3, g_LimitFiles, g_LimitBytes / (1024.0 * 1024.0));
		benchrow::row("later start", "later start to the first game frame (median)", prog * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kGoal);
		benchrow::row("later start window", "later start to the window's first frame (median)", window * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kWindowGoal);
		benchrow::row("first start", "first start (extraction) to the first game frame (median)", first * 1e3, "ms",
			"minimal SDL+GL window", ref * 1e3, kFirstStartGoal);
		benchrow::row("first start extraction", "first start's extraction, the boot job less catalog, walker, caches (median)",
			extraction * 1e3, "ms", "14-thread write-and-hash of the same bytes", limit * 1e3, kExtractionGoal);
	}
	benchmark::Shutdown();
	return 0;
}
