// The log's cost per line beside its limits, measured in one run:
//  - a filtered-out verbose line against the bare level test it needs, made
//    where the line is, as the log's own inline filter makes it;
//  - a line dropped by the channel mask against classifying its text;
//  - a kept line (ring, file, standard-output copy) against formatting the
//    same line and writing it to a file with one write, the least a line
//    that reaches the file at once can cost.
// Everything is written inside a temporary folder that is removed at the
// end; standard output goes to /dev/null only while a log benchmark runs, so
// the report below stays visible.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "bench_pairs.h"
#include "bench_quiet.h"
#include "bench_temp.h"
#include "system.h"

namespace {

using benchquiet::QuietStdout;

s32 g_Verbose = 0;

__attribute__((noinline)) void bareLine(s32 level, const char *fmt, ...)
{
	benchmark::DoNotOptimize(fmt);
}

/* The least a dropped line can cost at its call site: one load of the
 * verbose switch (which the compiler may not keep in a register, as it can
 * change on another thread) and a branch. */
inline void bareLevelTest(s32 level, const char *fmt, s32 a, const char *b)
{
	if ((level & 0xF) == LOG_VERBOSE && !__atomic_load_n(&g_Verbose, __ATOMIC_RELAXED)) {
		return;
	}
	bareLine(level, fmt, a, b);
}

void BM_LogFilteredVerbose(benchmark::State &state)
{
	for (auto _ : state) {
		sysLogPrintf(LOG_VERBOSE, "BENCHMARK.log: filtered %d %s", 42, "text");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFilteredVerbose);

void BM_RefBareLevelTest(benchmark::State &state)
{
	for (auto _ : state) {
		bareLevelTest(LOG_VERBOSE, "BENCHMARK.log: filtered %d %s", 42, "text");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefBareLevelTest);

void BM_LogMaskedNote(benchmark::State &state)
{
	QuietStdout quiet;
	sysLogSetChannelMask(LOGCH_GAME);
	for (auto _ : state) {
		sysLogPrintf(LOG_NOTE, "NET: masked %d %s", 42, "text");
	}
	sysLogSetChannelMask(0xFFFF);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogMaskedNote);

void BM_RefClassify(benchmark::State &state)
{
	for (auto _ : state) {
		benchmark::DoNotOptimize(sysLogClassifyMessage("NET: masked %d %s"));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefClassify);

void BM_LogKeptLine(benchmark::State &state)
{
	QuietStdout quiet;
	s64 n = 0;
	for (auto _ : state) {
		sysLogPrintf(LOG_NOTE | LOGFLAG_NOCON, "BENCHMARK.log: line %lld with a value %f", (long long)n++, 1.5);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogKeptLine);

__attribute__((noinline)) void formatAndWrite(int fd, const char *fmt, ...)
{
	char msg[2048];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(msg, sizeof(msg), fmt, ap);
	va_end(ap);
	char line[2200];
	int len = snprintf(line, sizeof(line), "[%02d:%05.2f] %s\n", 0, 1.25, msg);
	if (write(fd, line, (size_t)len) != len) {
		abort();
	}
}

void BM_RefFormatAndWrite(benchmark::State &state)
{
	int fd = open("reference.log", O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0644);
	s64 n = 0;
	for (auto _ : state) {
		formatAndWrite(fd, "BENCHMARK.log: line %lld with a value %f", (long long)n++, 1.5);
	}
	close(fd);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefFormatAndWrite);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	// The log chooses "logs/game client" below the working folder: a temporary one.
	const std::filesystem::path before = std::filesystem::current_path();
	std::filesystem::current_path(benchtemp::dir("log_bench"));
	{
		QuietStdout quiet;
		sysLogSetPath("logs/game client", "qv-client.log");
	}

	benchpairs::runWithPairs("Log: time per line", {
		{ "filtered verbose line", "BM_LogFilteredVerbose", "BM_RefBareLevelTest", 2.0 },
		{ "masked tagged note", "BM_LogMaskedNote", "BM_RefClassify", 2.0 },
		{ "kept line", "BM_LogKeptLine", "BM_RefFormatAndWrite", 2.0 },
	});

	std::filesystem::current_path(before); // the folder goes at exit
	benchmark::Shutdown();
	return 0;
}
