// One row of the benchmark table (scripts/bench.sh): what a benchmark
// measures, its figure, the reference measured in the same run (a limit or a
// peer) in the same unit, and the goal as the largest ratio of figure over
// reference allowed. A goal of "at least 10x faster than the scan" is the
// ratio 0.1; "within 2 % of a frame" is the ratio 0.02 against the frame.
//
// Each call keeps the row under its key (the last call wins, so only the
// measured run of a benchmark that Google Benchmark calls several times is
// kept); the rows are printed once at exit, one line each, tab-separated:
//   BENCH <key> <what> <figure> <unit> <reference name> <reference> <goal>
// Rows come from figures computed after the runs too (pairs of benchmarks,
// a program's own log), which is why they are lines of their own and not
// counters of one run.
#ifndef QV_BENCH_ROW_H
#define QV_BENCH_ROW_H

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

namespace benchrow {

struct Row {
	std::string what, unit, refname;
	double figure = 0, reference = 0, goal = 0;
};

inline std::map<std::string, Row> &rows()
{
	static std::map<std::string, Row> s_rows;
	static bool s_registered = false;
	if (!s_registered) {
		s_registered = true;
		atexit([] {
			for (const auto &r : rows()) {
				printf("BENCH\t%s\t%s\t%.6g\t%s\t%s\t%.6g\t%.6g\n", r.first.c_str(), r.second.what.c_str(),
					r.second.figure, r.second.unit.c_str(), r.second.refname.c_str(), r.second.reference,
					r.second.goal);
			}
			fflush(stdout);
		});
	}
	return s_rows;
}

/* Tabs and line ends would break the line apart. */
inline std::string cell(std::string s)
{
	for (char &c : s) {
		if (c == '\t' || c == '\n' || c == '\r') {
			c = ' ';
		}
	}
	return s;
}

inline void row(const std::string &key, const std::string &what, double figure, const char *unit,
	const std::string &refname, double reference, double goal)
{
	rows()[cell(key)] = Row{ cell(what), cell(unit), cell(refname), figure, reference, goal };
}

/* A counter the benchmark set; 0 when it set none. */
inline double counter(const benchmark::State &state, const char *name)
{
	const auto it = state.counters.find(name);
	return it == state.counters.end() ? 0.0 : (double)it->second;
}

/* The row of a benchmark whose figure and reference are already its counters (in the same unit). */
inline void fromCounters(const benchmark::State &state, const std::string &key, const std::string &what,
	const char *figure, const char *unit, const std::string &refname, const char *reference, double goal)
{
	row(key, what, counter(state, figure), unit, refname, counter(state, reference), goal);
}

} // namespace benchrow

#endif
