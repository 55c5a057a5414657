// The chat load on loopback: 32 harness clients on one dedicated harness
// server for 60 s (QV_NET_LOAD_SECONDS changes it), each sending two lines a
// second. Reports the server's worst 99th-percentile network time per frame
// (netStartFrame plus netEndFrame, processor time) over windows of 600
// frames against its limit, a tenth of a 120 Hz frame (833 us), with the
// ratio; the wall time, which includes the frame's one wait of at most
// 1 ms for traffic, is shown beside it. Fails when a line is lost,
// repeated or out of order, or a client drops out. Run from the build
// folder (it starts bin/qv_net_harness).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>

#include "bench_row.h"
#include "net_load.h"

namespace {

void BM_ChatLoad32Clients(benchmark::State &state)
{
	const char *env = getenv("QV_NET_LOAD_SECONDS");
	const int seconds = env ? std::max(1, atoi(env)) : 60;
	for (auto _ : state) {
		const netload::Result r = netload::run("net_load_bench", 41401, 32, seconds);
		if (!r.problems.empty() || r.disconnects || r.p99Us.empty()) {
			state.SkipWithError(r.problems.empty() ? "clients dropped out or no frame times" : r.problems[0].c_str());
			break;
		}
		const int worst = *std::max_element(r.p99Us.begin(), r.p99Us.end());
		const int worstWall = *std::max_element(r.p99WallUs.begin(), r.p99WallUs.end());
		state.counters["p99_us"] = worst;
		state.counters["limit_us"] = 833;
		state.counters["ratio"] = worst / 833.0;
		state.counters["p99_wall_us"] = worstWall;
		state.counters["windows"] = (double)r.p99Us.size();
		benchrow::row("chat load, 32 clients", "server's worst p99 network time a frame, 32 chatting clients", worst,
			"us", "a tenth of a 120 Hz frame", 833, 1.0);
	}
	state.SetLabel("limit: a tenth of a 120 Hz frame");
}
BENCHMARK(BM_ChatLoad32Clients)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
