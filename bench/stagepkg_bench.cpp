// The stage package builders over a full-size stage (16,383 setup records,
// 8,192 pads, 16,384 AI list entries), each beside nlohmann-json serialising
// the same rows (the builder's own output parsed once, outside the timing,
// then dumped in the same run). Goal: ratio <= 1 for every builder.
//
//   BM_SetupTables / BM_RefSetupTablesJson   objects, objectives and fields
//   BM_PadsJson / BM_RefPadsJson             pads and volumes
//   BM_AiLists / BM_RefAiListsJson           ai/ailists.json and its graph fragments
#include <benchmark/benchmark.h>

#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "preprocess.h"
#include "romdata.h"
#include "romimport/romextract_qvarena.h"
#include "stage_console.h"

using namespace qvtest;
using nlohmann::json;

namespace {

Bytes convert(s32 loadType, const Bytes &stored)
{
	Bytes buf(stored);
	buf.resize(romdataFileGetEstimatedSize((u32)stored.size(), (u32)loadType) + 16, 0);
	u32 size = 0;
	romdataFilePreprocess(30, loadType, buf.data(), (u32)stored.size(), &size);
	buf.resize(size);
	return buf;
}

/* The full-size setup: 16,383 records cycling through doors, pickups, characters, tags and objective steps. */
const Bytes &fullSetup()
{
	static Bytes setup;
	if (setup.empty()) {
		ConsoleSetup s;
		const u8 kinds[] = { 1, 8, 9, 22, 3, 25, 14 };
		for (u32 i = 0; i < 16383; i++) {
			Bytes c = consoleCommand(kinds[i % 7]);
			if (c.size() >= 8) {
				putBE16(c, 6, (u16)(i % 500));
			}
			s.commands.push_back(c);
		}
		s.lists = { { 0x00, 0xB5, 'h', 'i', 0x00, 0x00, 0x03, 0x00, 0x04 }, { 0x00, 0x04 } };
		for (u32 i = 0; i < 16384; i++) {
			s.ailists.push_back({ i % 2, (s32)(0x400 + i) });
		}
		setup = convert(LOADTYPE_SETUP, s.build());
	}
	return setup;
}

/*
 * 8,192 pads: their 16-bit offsets cannot reach 8,192 stored pads, so they
 * share 512 converted records of every kind (short and float positions,
 * stored and axis vectors, boxes).
 */
const Bytes &fullPads()
{
	static Bytes pads;
	if (pads.empty()) {
		ConsolePads p;
		p.pads.resize(512);
		for (u32 i = 0; i < 512; i++) {
			p.pads[i].header = (i % 3 == 0 ? 0x4000u : 0) | (i % 5 == 0 ? 1u << 16 : 0) | (i % 7 == 0 ? 1u << 23 : 0) |
					((i % 100) << 4);
			p.pads[i].pos[0] = (float)i;
		}
		const Bytes small = convert(LOADTYPE_PADS, p.build());
		const u32 n = 8192, shift = 2 * (n - 512);
		pads.assign(small.begin(), small.begin() + 32);
		pads.resize(32 + 2 * n, 0);
		pads.insert(pads.end(), small.begin() + 32 + 2 * 512, small.end());
		memcpy(pads.data(), &n, 4);
		const u32 none = 0;
		memcpy(pads.data() + 4, &none, 4); // no covers
		memset(pads.data() + 8, 0, 24);
		for (u32 i = 0; i < n; i++) {
			u16 off;
			memcpy(&off, small.data() + 32 + 2 * (i % 512), 2);
			off = (u16)(off + shift);
			memcpy(pads.data() + 32 + 2 * i, &off, 2);
		}
	}
	return pads;
}

struct Out {
	qvscenario_textbuf_t a{}, b{}, c{};
	~Out()
	{
		s_textbufFree(&a);
		s_textbufFree(&b);
		s_textbufFree(&c);
	}
};

void BM_SetupTables(benchmark::State &state)
{
	const Bytes &setup = fullSetup();
	for (auto _ : state) {
		Out o;
		s32 n1, n2;
		if (s_buildSetupTables(setup.data(), (u32)setup.size(), &o.a, &o.b, &o.c, &n1, &n2) != 0) {
			state.SkipWithError("setup tables failed");
			return;
		}
		benchmark::DoNotOptimize(o.c.len);
	}
}

void BM_PadsJson(benchmark::State &state)
{
	const Bytes &pads = fullPads();
	for (auto _ : state) {
		Out o;
		s32 n;
		if (s_buildPadsJson(pads.data(), (u32)pads.size(), &o.a, nullptr, &o.b, &n) != 0) {
			state.SkipWithError("pads failed");
			return;
		}
		benchmark::DoNotOptimize(o.b.len);
	}
}

void BM_AiLists(benchmark::State &state)
{
	const Bytes &setup = fullSetup();
	for (auto _ : state) {
		Out o;
		s32 n1, n2;
		if (s_buildAiListsTable(setup.data(), (u32)setup.size(), &o.a, &o.b, &o.c, &n1, &n2) != 0) {
			state.SkipWithError("AI lists failed");
			return;
		}
		benchmark::DoNotOptimize(o.c.len);
	}
}

/* The same rows as nlohmann-json documents (built once), dumped each iteration. */
void s_refDump(benchmark::State &state, const std::vector<json> &docs)
{
	for (auto _ : state) {
		size_t n = 0;
		for (const json &d : docs) {
			n += d.dump(2).size();
		}
		benchmark::DoNotOptimize(n);
	}
}

void BM_RefSetupTablesJson(benchmark::State &state)
{
	static std::vector<json> docs;
	if (docs.empty()) {
		const Bytes &setup = fullSetup();
		Out o;
		s32 n1, n2;
		s_buildSetupTables(setup.data(), (u32)setup.size(), &o.a, &o.b, &o.c, &n1, &n2);
		docs = { json::parse(o.a.data), json::parse(o.b.data), json::parse(o.c.data) };
	}
	s_refDump(state, docs);
}

void BM_RefPadsJson(benchmark::State &state)
{
	static std::vector<json> docs;
	if (docs.empty()) {
		const Bytes &pads = fullPads();
		Out o;
		s32 n;
		s_buildPadsJson(pads.data(), (u32)pads.size(), &o.a, nullptr, &o.b, &n);
		docs = { json::parse(o.a.data), json::parse(o.b.data) };
	}
	s_refDump(state, docs);
}

void BM_RefAiListsJson(benchmark::State &state)
{
	static std::vector<json> docs;
	if (docs.empty()) {
		const Bytes &setup = fullSetup();
		Out o;
		s32 n1, n2;
		s_buildAiListsTable(setup.data(), (u32)setup.size(), &o.a, &o.b, &o.c, &n1, &n2);
		docs = { json::parse(o.a.data), json::parse("[{}" + std::string(o.b.data) + "]"),
			json::parse("[{}" + std::string(o.c.data) + "]") };
	}
	s_refDump(state, docs);
}

} // namespace

BENCHMARK(BM_SetupTables)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefSetupTablesJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PadsJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefPadsJson)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AiLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefAiListsJson)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Stage package builders, full-size stage, against nlohmann-json", {
		{ "setup tables", "BM_SetupTables/real_time", "BM_RefSetupTablesJson/real_time", 1.0 },
		{ "pads and volumes", "BM_PadsJson/real_time", "BM_RefPadsJson/real_time", 1.0 },
		{ "AI lists", "BM_AiLists/real_time", "BM_RefAiListsJson/real_time", 1.0 },
	});
	benchmark::Shutdown();
	return 0;
}
