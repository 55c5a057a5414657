// Pairs of benchmarks of one run, each ours beside its reference (a limit or
// a peer): a console reporter keeps every benchmark's real time per
// iteration, and after the table prints one line per pair with both times,
// their ratio (ours over the reference) and, when given, whether the goal
// holds. A program using it provides its own main (see runWithPairs). Run
// with --benchmark_repetitions=N and each pair takes the medians of the N
// runs instead of one run's times, which steadies a ratio of two noisy
// times.
#ifndef QV_BENCH_PAIRS_H
#define QV_BENCH_PAIRS_H

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_row.h"

namespace benchpairs {

struct Pair {
	std::string label, mine, reference;
	double goal; // the largest ratio allowed; 0 for none (a floor shown beside another row's goal: no table row)
};

class Collect : public benchmark::ConsoleReporter {
public:
	std::map<std::string, double> ns;
	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &r : runs) {
			const double t = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
				/ benchmark::GetTimeUnitMultiplier(r.time_unit);
			if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
				ns[r.benchmark_name()] = t;
			} else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
				// The repetitions' aggregates come after their runs: the median replaces the last run's time.
				ns[r.run_name.str()] = t;
				medians.insert(r.run_name.str());
			}
		}
		ConsoleReporter::ReportRuns(runs);
	}
	std::set<std::string> medians; // the benchmarks timed by their median
};

/* Runs the benchmarks selected on the command line, then prints the pairs. */
inline void runWithPairs(const char *title, const std::vector<Pair> &pairs)
{
	Collect collect;
	benchmark::RunSpecifiedBenchmarks(&collect);
	printf("\n%s (%s):\n", title,
		collect.medians.empty() ? "time per iteration, this run" : "median time per iteration of this run's repetitions");
	for (const Pair &p : pairs) {
		auto a = collect.ns.find(p.mine);
		auto b = collect.ns.find(p.reference);
		if (a == collect.ns.end() || b == collect.ns.end() || b->second <= 0.0) {
			continue;
		}
		const double ratio = a->second / b->second;
		if (p.goal > 0.0) {
			benchrow::row(std::string(title) + ": " + p.label, std::string(title) + ": " + p.label + " (" + p.mine + ")",
				a->second, "ns", p.reference, b->second, p.goal);
		}
		printf("%-26s %12.2f ns   reference %-34s %12.2f ns   ratio %6.2f", p.label.c_str(), a->second,
			p.reference.c_str(), b->second, ratio);
		if (p.goal > 0.0) {
			printf("   goal <= %.2f %s", p.goal, ratio <= p.goal ? "met" : "MISSED");
		}
		printf("\n");
	}
	fflush(stdout);
}

} // namespace benchpairs

#endif
