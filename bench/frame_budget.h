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
#include <string.h>

#include <map>
#include <string>

#include "bench_row.h"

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
	// The table's row: the share of the frame, its goal read from the label's "(goal <= N %)" or "(limit N %)".
	double goal = 0.0;
	for (const char *mark : { "goal <= ", "limit " }) {
		const size_t at = label.find(mark);
		if (at != std::string::npos && goal <= 0) {
			char *end = nullptr;
			const double labelled = strtod(label.c_str() + at + strlen(mark), &end);
			goal = end && (end[0] == '%' || (end[0] == ' ' && end[1] == '%')) ? labelled / 100.0 : 0.0;
		}
	}
	benchrow::row(label, label, seconds * 1e3, "ms", "a 60 Hz frame", kFrameSeconds * 1e3, goal);
}

// A run measured only as the peer of another (the reference a shareBeside or report names): its line, but no
// table row of its own, since it has no goal; its time is printed beside the run it serves.
inline void sharePeer(benchmark::State &state, const std::string &label, double seconds)
{
	share(state, label, seconds);
	benchrow::rows().erase(label);
}

// The goal of a label beside its reference, as the largest ratio of ours over the reference: "within 3x" is 3,
// ">= 10x" (the reference takes ten times ours) is 0.1; 0 when the label names none.
inline double besideGoal(const std::string &label)
{
	size_t at = label.find("within ");
	if (at != std::string::npos && label.find('x', at) != std::string::npos) {
		return atof(label.c_str() + at + 7);
	}
	at = label.find(">= ");
	if (at != std::string::npos) {
		const double times = atof(label.c_str() + at + 3);
		return times > 0 ? 1.0 / times : 0.0;
	}
	return 0.0;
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
	const double goal = besideGoal(label);
	if (goal > 0 || benchrow::rows()[label].goal <= 0) {
		// The frame's row gives way to the reference's when the goal is on the reference, or when neither has one.
		if (benchrow::rows()[label].goal <= 0) {
			benchrow::rows().erase(label);
		}
		benchrow::row(label + " [beside " + refname + "]", label, seconds * 1e3, "ms", refname, refseconds * 1e3,
			goal);
	}
}

} // namespace framebudget

#endif
