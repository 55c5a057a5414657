// The census of a 2 MB level graph (every node kind counted, in one pass)
// against its limit of 50 ms per stage load, with one substring search per
// kind beside it as a peer.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_pairs.h"
#include "scenario_source_level.h"

namespace {

/* Nodes of every kind, round after round, with a few fields each, until the text holds 2 MB. */
std::string graphText()
{
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	std::string t = "{\"schema\": \"qv2.level.graph.v1\", \"scenario\": \"bench:s\", \"kind\": \"any\", \"nodes\": [\n";
	for (int i = 0; t.size() < (2u << 20); i++) {
		t += "  {\"id\": \"n" + std::to_string(i) + "\", \"kind\": \"" + kinds[i % n].kind
				+ "\", \"pad\": \"pad_" + std::to_string(i % 700) + "\", \"next\": [\"n" + std::to_string(i + 1)
				+ "\"]},\n";
	}
	return t + "  {\"id\": \"end\"}\n], \"links\": []}\n";
}

void BM_Census2MB(benchmark::State &state)
{
	const std::string text = graphText();
	scenario_source_graph_state *s = new scenario_source_graph_state();
	for (auto _ : state) {
		s_levelGraphCensus(text.c_str(), s);
		benchmark::DoNotOptimize(s->level_ai_stop_node_count);
	}
	if (s->level_ai_stop_node_count < 2) {
		state.SkipWithError("census counted too few nodes");
	}
	delete s;
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_Census2MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerSearchPerKind2MB(benchmark::State &state)
{
	const std::string text = graphText();
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	for (auto _ : state) {
		s32 total = 0;
		for (s32 i = 0; i < n; i++) {
			total += s_countTextOccurrences(text.c_str(), ("\"kind\": \"" + std::string(kinds[i].kind) + "\"").c_str());
		}
		benchmark::DoNotOptimize(total);
	}
}
BENCHMARK(BM_PeerSearchPerKind2MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/* The limit, as a benchmark of exactly its time. */
void BM_Limit50ms(benchmark::State &state)
{
	for (auto _ : state) {
		state.SetIterationTime(0.050);
	}
}
BENCHMARK(BM_Limit50ms)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Level graph census", {
		{ "census of 2 MB vs 50 ms", "BM_Census2MB/real_time", "BM_Limit50ms/iterations:1/manual_time", 1.0 },
		{ "census vs search per kind", "BM_Census2MB/real_time", "BM_PeerSearchPerKind2MB/iterations:3/real_time", 0.0 },
	});
	benchmark::Shutdown();
	return 0;
}
