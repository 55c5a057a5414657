// Reporting a benchmark's figure as a share of one 60 Hz frame (16.7 ms),
// and beside the reference it is measured against. Each call sets the
// benchmark's counters and keeps one line under the label; the lines are
// printed once, after the results table, with the figures of the last (the
// measured) run of each benchmark.
#ifndef QV_BENCH_FRAME_BUDGET_H
#define QV_BENCH_FRAME_BUDGET_H

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

namespace framebudget {

constexpr double kFrameSeconds = 1.0 / 60.0;

inline std::map<std::string, std::string> &lines()
{
	static std::map<std::string, std::string> s_lines;
	static bool s_registered = false;

	if (!s_registered) {
		s_registered = true;
		atexit([] {
			for (const auto &line : lines()) {
				printf("%s\n", line.second.c_str());
			}
		});
	}

	return s_lines;
}

// `seconds` is the cost of one item of work (a frame's worth when the
// benchmark measures a frame): counter "frame%" and the line
// "<label>: 12.3 % of 16.7 ms (0.345 ms)".
inline void share(benchmark::State &state, const std::string &label, double seconds)
{
	const double percent = 100.0 * seconds / kFrameSeconds;
	char text[256];
	snprintf(text, sizeof(text), "%s: %.3g %% of 16.7 ms (%.4g ms)", label.c_str(), percent, seconds * 1e3);
	state.counters["frame%"] = percent;
	lines()[label] = text;
}

// The same with a reference measured in the same run: counters "ref_ms" and
// "x_ref" (the reference's time over ours), and the line
// "<label>: 0.1 % of 16.7 ms (0.02 ms); <refname> 5.1 ms, 255x".
inline void shareBeside(benchmark::State &state, const std::string &label, double seconds, const char *refname,
		double refseconds)
{
	share(state, label, seconds);
	const double ratio = seconds > 0 ? refseconds / seconds : 0;
	char text[192];
	snprintf(text, sizeof(text), "; %s %.4g ms, %.3gx", refname, refseconds * 1e3, ratio);
	state.counters["ref_ms"] = refseconds * 1e3;
	state.counters["x_ref"] = ratio;
	lines()[label] += text;
}

} // namespace framebudget

#endif
