// Behaviour graphs: the compiler and the canonical archive digest, each
// beside a reference measured in the same run.
//
//   BM_CompileLargestGraph   a graph at every limit (64 nodes, 512 params,
//                            128 edges, 16 exports, 16 contexts, 8 subgraphs)
//                            compiled into the IR.
//   BM_RefNlohmannParse      nlohmann-json parsing the same text into its
//                            DOM. Goal: compile <= 2x.
//   BM_CanonicalDigest32MiB  the canonical digest of a 32 MiB archive of 32
//                            deflated members.
//   BM_RefInflateAndHash     inflating each member of the same archive and
//                            hashing it with SHA-256. Goal: digest <= 1.5x.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../bench/bench_pairs.h"
#include "modarchive.h"
#include "sha256.h"
#include "weapon_graph_archive.h"
#include "weapon_graph_runtime.h"
#include "zip_fixture.h"

namespace {

// Times two pieces of work on behaviour graphs, each against a reference that reads the same
// input. The graph text and the archive are each built on first use and kept in a function-local
// static, so both benchmarks of a pair share identical bytes. Each benchmark fetches its input
// before its timed loop, which keeps the building out of the figures. At the end main runs them
// and pairs the results by benchmark name, each pair with its own limit.
const std::string &largestGraph()
{
	static const std::string text = [] {
		std::string s = "{\n  \"schema\": \"qv.weapon_graph.v1\",\n  \"asset_id\": \"base:bench_gun\",\n"
						"  \"graph_id\": \"bench\",\n  \"shared_context\": [";
		for (int i = 0; i < 16; i++) {
			s += std::string(i ? "," : "") + "\n    {\"name\": \"ctx" + std::to_string(i) +
				"\", \"scope\": \"weapon\", \"source\": \"inventory\", \"type\": \"int\", \"lifetime\": \"held\"}";
		}
		s += "\n  ],\n  \"nodes\": [";
		for (int n = 0; n < 64; n++) {
			s += std::string(n ? "," : "") + "\n    {\"id\": \"node_" + std::to_string(n) +
				"\", \"kind\": \"fire.hitscan\", \"subgraph\": \"sg" + std::to_string(n % 8) + "\", \"params\": {";
			for (int p = 7; p >= 0; p--) { // written out of order: the compiler sorts them
				// Values run on across nodes: node 2 with p = 5 gives v = 21, written as
				// "spread_5": 21.25. The p in the key keeps names distinct within a node, since p
				// % 4 alone would use each kind twice.
				const int v = n * 8 + p;
				s += (p != 7 ? ", " : "");
				switch (p % 4) {
				case 0: s += "\"damage_" + std::to_string(p) + "\": " + std::to_string(v); break;
				case 1: s += "\"spread_" + std::to_string(p) + "\": " + std::to_string(v) + ".25"; break;
				case 2: s += "\"sound_" + std::to_string(p) + "\": \"SFX_" + std::to_string(v) + "\""; break;
				default: s += "\"flag_" + std::to_string(p) + "\": true"; break;
				}
			}
			s += "}}";
		}
		s += "\n  ],\n  \"edges\": [";
		for (int e = 0; e < 128; e++) {
			// Edges only run forward, so the graph has no cycle, and from stops at 62, so the
			// modulus is at least 1. Edge 0 is 0 to 1, edge 63 is 0 to 2 and edge 126 is 0 to 3.
			// Edges 62 and 125 are both 62 to 63, and the count of 128 checked below includes that
			// repeat.
			const int from = e % 63, to = from + 1 + (e / 63) % (63 - from);
			s += std::string(e ? "," : "") + "\n    {\"from\": \"node_" + std::to_string(from) + "\", \"to\": \"node_" +
				std::to_string(to) + "\"}";
		}
		s += "\n  ],\n  \"exports\": [";
		for (int x = 0; x < 16; x++) {
			s += std::string(x ? "," : "") + "\n    {\"name\": \"export_" + std::to_string(x) + "\", \"node\": \"node_" +
				std::to_string(x * 4) + "\"}";
		}
		s += "\n  ],\n  \"subgraphs\": [";
		// Node g was given subgraph g % 8, so for g below 8 each entry node belongs to the
		// subgraph it opens.
		for (int g = 0; g < 8; g++) {
			s += std::string(g ? "," : "") + "\n    {\"id\": \"sg" + std::to_string(g) + "\", \"entry\": \"node_" +
				std::to_string(g) + "\"}";
		}
		return s + "\n  ]\n}\n";
	}();
	return text;
}

void BM_CompileLargestGraph(benchmark::State &state)
{
	const std::string &text = largestGraph();
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[192];
	// One untimed compile checks the counts first, so a change to the text that drops nodes,
	// params or edges stops the benchmark instead of timing a smaller graph.
	if (weaponGraphCompileJson(ASSET_WEAPON, text.data(), (u32)text.size(), ir.get(), err, sizeof(err)) != 0 ||
			ir->node_count != 64 || ir->param_count != 512 || ir->edge_count != 128) {
		state.SkipWithError(err);
		return;
	}
	for (auto _ : state) {
		weaponGraphCompileJson(ASSET_WEAPON, text.data(), (u32)text.size(), ir.get(), err, sizeof(err));
		benchmark::DoNotOptimize(ir->ir_sha256[0]);
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_CompileLargestGraph)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RefNlohmannParse(benchmark::State &state)
{
	const std::string &text = largestGraph();
	for (auto _ : state) {
		// The document is built and destroyed inside the loop, so freeing the DOM counts towards
		// the reference time.
		nlohmann::json doc = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(doc.size());
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_RefNlohmannParse)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct BigArchive {
	std::string bytes;
	std::vector<std::string> names;
};

const BigArchive &bigArchive()
{
	static const BigArchive a = [] {
		BigArchive b;
		zipfix::Archive z;
		for (int i = 0; i < 32; i++) {
			// Half noise, half repeated text: inflation does real work at a realistic ratio.
			std::string data = zipfix::noise(512 * 1024, (uint32_t)i + 1);
			while (data.size() < 1024 * 1024) {
				data += "{\"id\": \"node\", \"kind\": \"fire.hitscan\", \"params\": {\"damage\": 12}}\n";
			}
			// The loop adds whole 65-byte lines and can overshoot: 8066 of them after 512 KiB end
			// 2 bytes past 1 MiB. The cut makes each member exactly 1 MiB, which the byte rates
			// below rely on.
			data.resize(1024 * 1024);
			// Numbers count down, from part_31 first to part_0 last, so the stored order is not
			// the name order.
			std::string name = "members/part_" + std::to_string(31 - i) + ".bin";
			b.names.push_back(name);
			z.entries.push_back({name, data, 8});
		}
		b.bytes = zipfix::build(z);
		return b;
	}();
	return a;
}

void BM_CanonicalDigest32MiB(benchmark::State &state)
{
	const BigArchive &a = bigArchive();
	char hex[65];
	for (auto _ : state) {
		if (weaponGraphArchiveCanonicalSha256Bytes(a.bytes.data(), (u32)a.bytes.size(), hex) != 0) {
			state.SkipWithError("digest failed");
			return;
		}
		benchmark::DoNotOptimize(hex[0]);
	}
	// The rate counts inflated bytes, 32 members of 1 MiB, not the smaller archive size. It must
	// change together with bigArchive.
	state.SetBytesProcessed((int64_t)(state.iterations() * 32 * 1024 * 1024));
}
BENCHMARK(BM_CanonicalDigest32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefInflateAndHash(benchmark::State &state)
{
	const BigArchive &a = bigArchive();
	u8 digest[32];
	for (auto _ : state) {
		for (const std::string &name : a.names) {
			u32 size = 0;
			void *data = modArchiveExtractMemAlloc(a.bytes.data(), (u32)a.bytes.size(), name.c_str(), &size);
			sha256Hash(data, size, digest);
			benchmark::DoNotOptimize(digest[0]);
			// The extracted buffer belongs to the caller. Freeing it here keeps one member in
			// memory at a time and puts the release inside the measured time.
			free(data);
		}
	}
	state.SetBytesProcessed((int64_t)(state.iterations() * 32 * 1024 * 1024));
}
BENCHMARK(BM_RefInflateAndHash)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	// The /real_time suffix comes from UseRealTime on each registration, so these names must
	// change with it or with a renamed function.
	benchpairs::runWithPairs("Behaviour graphs", {
		{"compile vs nlohmann parse", "BM_CompileLargestGraph/real_time", "BM_RefNlohmannParse/real_time", 2.0},
		{"digest vs inflate+SHA-256", "BM_CanonicalDigest32MiB/real_time", "BM_RefInflateAndHash/real_time", 1.5},
	});
	benchmark::Shutdown();
	return 0;
}
