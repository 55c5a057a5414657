// Lines per second through the log with verbose output on (file, ring and
// stream; the stream goes to /dev/null so the terminal is not measured).
#include <benchmark/benchmark.h>
#include <stdio.h>

#include "system.h"

static void BM_LogVerboseLine(benchmark::State &state)
{
	if (!freopen("/dev/null", "w", stdout)) {
		state.SkipWithError("cannot silence stdout");
		return;
	}
	sysLogSetVerbose(1);
	s64 n = 0;
	for (auto _ : state) {
		sysLogPrintf(LOG_VERBOSE, "BENCHMARK.log: line %lld with a value %f", (long long)n++, 1.5);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogVerboseLine);

static void BM_LogFilteredLine(benchmark::State &state)
{
	sysLogSetVerbose(0);
	for (auto _ : state) {
		sysLogPrintf(LOG_VERBOSE, "BENCHMARK.log: filtered");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFilteredLine);
