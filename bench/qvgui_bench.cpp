// A GUI frame with the console window open, on the headless back-end: the
// log ring full (2048 lines) against 40 lines, in the same run. The console
// lays out only the rows in view, so the full ring should cost about what
// the short one does (goal: at most 1.5 times).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_pairs.h"
#include "qvgui.h"
#include "system.h"

namespace {

/* Tops the log ring up to `lines` lines (the ring keeps at most 2048). */
void fillRing(s32 lines)
{
	fflush(stdout);
	fflush(stderr);
	const int saved = dup(1), savedErr = dup(2);
	const int null = open("/dev/null", O_WRONLY);
	dup2(null, 1);
	dup2(null, 2);
	close(null);
	for (s32 i = sysLogRingGetCount(); i < lines; i++) {
		sysLogPrintf(i % 7 == 0 ? LOG_WARNING : LOG_NOTE, "LOAD: bench line %d of the console's log ring", i);
	}
	sysLogFlush();
	dup2(saved, 1);
	dup2(savedErr, 2);
	close(saved);
	close(savedErr);
}

void consoleFrames(benchmark::State &state, s32 lines)
{
	fillRing(lines);
	if (!qvguiConsoleIsVisible()) {
		qvguiConsoleToggle();
	}
	for (auto _ : state) {
		qvguiNewFrame();
		qvguiRender();
	}
	state.counters["ring_lines"] = (double)sysLogRingGetCount();
}

// Registered in this order: the short ring must be measured before the ring fills.
void BM_ConsoleFrame40Lines(benchmark::State &state)
{
	consoleFrames(state, 40);
}
BENCHMARK(BM_ConsoleFrame40Lines)->Unit(benchmark::kMicrosecond);

void BM_ConsoleFrameFullRing(benchmark::State &state)
{
	consoleFrames(state, 2048);
}
BENCHMARK(BM_ConsoleFrameFullRing)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	benchpairs::runWithPairs("GUI: a frame with the console open", {
		{ "console, full ring", "BM_ConsoleFrameFullRing", "BM_ConsoleFrame40Lines", 1.5 },
	});
	qvguiShutdown();
	return 0;
}
