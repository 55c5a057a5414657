// Save file speed, each beside its reference in the same run:
//   - parsing a 256 KiB worst-case agent file (every key, then a large
//     unknown value of nested arrays and objects the walk must skip) against
//     nlohmann-json's parse of the same text; goal at most 1x;
//   - saving a 512-entry statistics file against one atomic write of the
//     same bytes; goal at most 1.5x.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "bench_temp.h"
#include "fs.h"
#include "game/gamefile.h"
#include "platform.h"
#include "playerstats.h"
#include "saves/savefile_internal.h"
#include "system.h"

namespace {

std::string s_Dir;
std::vector<std::string> s_ArgText;
std::vector<char *> s_Argv;

void s_setUp(void)
{
	if (!s_Dir.empty()) {
		return;
	}
	s_Dir = benchtemp::dir("savefile_bench");
	s_ArgText = {"qv_savefile_bench", "--savedir", s_Dir};
	for (auto &s : s_ArgText) {
		s_Argv.push_back(s.data());
	}
	s_Argv.push_back(nullptr);
	sysInitArgs((s32)s_ArgText.size(), s_Argv.data());
	fsInit();
}

/* A real agent file followed by unknown values up to just under 256 KiB. */
const std::string &s_worstAgent(void)
{
	static std::string text;
	if (!text.empty()) {
		return text;
	}
	struct gamefile f;
	memset(&f, 0x5a, sizeof(f));
	f.name[10] = '\0';
	text = saveFormatAgent(&f, "WORSTCASE");
	text.resize(text.rfind('}'));
	text.insert(text.rfind('\n'), ",\n  \"extra\": [");
	std::string pad;
	for (int i = 0; pad.size() < 262144 - text.size() - 200; i++) {
		pad += (i ? ", " : "") + std::string("{\"k\": [1, 22, 333, {\"s\": \"text\\\"q\"}], \"t\": true}");
	}
	text += pad + "]\n}\n";
	return text;
}

void BM_AgentParse(benchmark::State &state)
{
	const std::string &text = s_worstAgent();
	struct gamefile f;
	for (auto _ : state) {
		if (saveParseAgentText(text.c_str(), &f, "bench") != 0) {
			state.SkipWithError("parse failed");
			return;
		}
		benchmark::DoNotOptimize(f);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_AgentParse)->Unit(benchmark::kMicrosecond);

void BM_AgentParseNlohmann(benchmark::State &state)
{
	const std::string &text = s_worstAgent();
	for (auto _ : state) {
		nlohmann::json j = nlohmann::json::parse(text);
		benchmark::DoNotOptimize(j);
	}
	state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_AgentParseNlohmann)->Unit(benchmark::kMicrosecond);

void s_fillStats(void)
{
	s_setUp();
	statsInit();
	for (int i = statsGetCount(); i < STATS_MAX; i++) {
		statIncrement(("kills.weapon.bench_" + std::to_string(i)).c_str(), (u64)i * 1234567);
	}
}

void BM_StatsSave(benchmark::State &state)
{
	s_fillStats();
	for (auto _ : state) {
		statIncrement("kills.total", 1); // a change, as at the end of a match
		statsSave();
	}
}
BENCHMARK(BM_StatsSave)->Unit(benchmark::kMicrosecond);

void BM_StatsSaveAtomicWrite(benchmark::State &state)
{
	s_fillStats();
	statsSave();
	std::ifstream in(statsPath(), std::ios::binary);
	std::stringstream s;
	s << in.rdbuf();
	const std::string bytes = s.str();
	const std::string path = s_Dir + "/reference.json";
	for (auto _ : state) {
		if (platWriteFileAtomic(path.c_str(), bytes.data(), bytes.size()) != 0) {
			state.SkipWithError("write failed");
			return;
		}
	}
}
BENCHMARK(BM_StatsSaveAtomicWrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Save files",
		{
			{"agent parse 256 KiB", "BM_AgentParse", "BM_AgentParseNlohmann", 1.0},
			{"stats save 512 entries", "BM_StatsSave", "BM_StatsSaveAtomicWrite", 1.5},
		});
	return 0;
}
