// What the AI gate benchmarks share: a frame timed with the graph active or inactive, the two runs taking turns
// frame by frame, and the tags hung in the stage's list past the stream's own.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <vector>

#include "scenario/scenario_source_ai_internal.h"

namespace aibench {

/* A command of a benchmark's AI list and the byte that holds its label (-1 for none). */
struct ListCmd {
	std::vector<u8> bytes;
	s32 label;
};

/* The commands in order, each labelled one gets its label from 10 on and a label command after it, and the list's
 * end. */
inline std::vector<u8> assembleList(const std::vector<ListCmd> &cmds)
{
	std::vector<u8> list;
	u8 label = 10;
	for (const ListCmd &c : cmds) {
		list.insert(list.end(), c.bytes.begin(), c.bytes.end());
		if (c.label >= 0) {
			list[list.size() - c.bytes.size() + (size_t)c.label] = label;
			list.insert(list.end(), { 0x00, 0x02, label });
			label++;
		}
	}
	list.push_back(0x00);
	list.push_back(0x04);
	return list;
}

/* The thread's CPU time in seconds: on a loaded machine the wall clock also counts the time others held the core. */
inline double threadCpuSeconds()
{
	timespec ts = {};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

/* One frame of b with the graph active or inactive, timed on the wall clock (returned) and in the thread's CPU
 * time (*cpu, when given; its clock is read outside the wall clock's); *ops gains what *counter grew by over it. */
template <typename B>
double frameSeconds(B &b, bool active, const s64 *counter = nullptr, s64 *ops = nullptr, double *cpu = nullptr)
{
	s_ActiveScenarioGraphs.level_graph_active = active ? 1 : 0;
	const s64 before = counter ? *counter : 0;
	const double c0 = cpu ? threadCpuSeconds() : 0;
	const auto t0 = std::chrono::steady_clock::now();
	b.frame();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	if (cpu) {
		*cpu = threadCpuSeconds() - c0;
	}
	if (counter && ops) {
		*ops += *counter - before;
	}
	return seconds;
}

struct Alternated {
	double inactive, active; /* seconds a frame, wall clock */
	s64 inactiveOps, activeOps; /* operations over all the frames */
	double inactiveCpu, activeCpu; /* seconds a frame, the thread's CPU time */
};

/* Notes and caches first; then the two runs take turns frame by frame, so a load change on the machine meets both
 * alike. The time reported is the active frame's; the counters name both, on the wall clock and in CPU time, and the
 * operations when counted. */
template <typename B>
Alternated alternate(benchmark::State &state, B &b, double frameLimitSeconds, const s64 *counter = nullptr)
{
	frameSeconds(b, false, counter);
	frameSeconds(b, true, counter);
	double inactiveTotal = 0, activeTotal = 0, inactiveCpuTotal = 0, activeCpuTotal = 0;
	s64 frames = 0, inactiveOps = 0, activeOps = 0;
	for (auto _ : state) {
		double cpu = 0;
		inactiveTotal += frameSeconds(b, false, counter, &inactiveOps, &cpu);
		inactiveCpuTotal += cpu;
		const double a = frameSeconds(b, true, counter, &activeOps, &cpu);
		activeCpuTotal += cpu;
		activeTotal += a;
		state.SetIterationTime(a);
		frames++;
	}
	const double n = (double)frames;
	const Alternated r = {inactiveTotal / n, activeTotal / n, inactiveOps, activeOps, inactiveCpuTotal / n,
		activeCpuTotal / n};
	state.counters["inactive_us"] = r.inactive * 1e6;
	state.counters["x_inactive"] = r.active / r.inactive;
	state.counters["x_frame_limit"] = r.active / frameLimitSeconds;
	state.counters["cpu_us"] = r.activeCpu * 1e6;
	state.counters["inactive_cpu_us"] = r.inactiveCpu * 1e6;
	state.counters["x_inactive_cpu"] = r.activeCpu / r.inactiveCpu;
	if (counter) {
		state.counters["ops_inactive"] = (double)inactiveOps / (double)frames;
		state.counters["ops_active"] = (double)activeOps / (double)frames;
	}
	return r;
}

/* Hangs the tags of extra, count of them, after the last tag of the stage's list. */
inline void chainExtraTags(std::vector<tag> &extra, size_t count)
{
	extra.assign(count, tag());
	tag *last = g_TagsLinkedList;
	while (last && last->next) {
		last = last->next;
	}
	for (size_t i = 0; i < extra.size(); i++) {
		extra[i].next = i + 1 < extra.size() ? &extra[i + 1] : nullptr;
	}
	if (last && !extra.empty()) {
		last->next = &extra[0];
	}
}

} // namespace aibench
