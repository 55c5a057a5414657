// The mission search of a mod scenario over 100 mission archives, only the last of which names the scenario:
// every mission graph is loaded and searched. Its reference is the least that work can cost: loading the same 100
// graph members through the archive layer and searching each for the id with memmem.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_pairs.h"
#include "bench_temp.h"
#include "fs.h"
#include "mission_package.h"
#include "scenario/scenario_source_mission.h"

namespace {

constexpr int kMissions = 100;
const char kScenario[] = "mod:scenario_bench";

struct Missions {
	asset_entry *scenario = nullptr;
	const asset_entry *last = nullptr;
	std::vector<std::string> graphPaths;
};

const Missions &missions()
{
	static const Missions m = [] {
		Missions x;
		assetCatalogInit();
		x.scenario = assetCatalogRegister(kScenario, ASSET_SCENARIO);
		const std::string dir = benchtemp::dir("mission_bench");
		for (int i = 0; i < kMissions; i++) {
			missionpkg::Graph g;
			g.scenario = i == kMissions - 1 ? kScenario : "mod:scenario_other_" + std::to_string(i);
			g.padding = std::string(16 << 10, 'x'); // a mission graph of some 16 KB
			const std::string archive = dir + "/m" + std::to_string(i) + ".qvmission";
			const std::string id = "mod:mission_" + std::to_string(i);
			if (!missionpkg::writeArchive(archive, id, { { "mission.graph.json", missionpkg::graphText(g) } })) {
				abort();
			}
			asset_entry *e = assetCatalogRegister(id.c_str(), ASSET_MISSION);
			snprintf(e->ext.mission.mission_graph_file, sizeof(e->ext.mission.mission_graph_file),
					"%s::mission.graph.json", archive.c_str());
			x.graphPaths.push_back(e->ext.mission.mission_graph_file);
			x.last = e;
		}
		return x;
	}();
	return m;
}

void BM_MissionSearch100(benchmark::State &state)
{
	const Missions &m = missions();
	for (auto _ : state) {
		const asset_entry *found = s_findMissionForScenario(m.scenario);
		if (found != m.last) {
			state.SkipWithError("the search missed the mission naming the scenario");
			break;
		}
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_MissionSearch100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefLoadAndMemmem100(benchmark::State &state)
{
	const Missions &m = missions();
	const size_t idLen = strlen(kScenario);
	for (auto _ : state) {
		int hits = 0;
		for (const std::string &path : m.graphPaths) {
			u32 size = 0;
			void *data = fsFileLoad(path.c_str(), &size);
			hits += data && memmem(data, size, kScenario, idLen) != nullptr;
			free(data);
		}
		if (hits != 1) {
			state.SkipWithError("the reference missed the mission naming the scenario");
			break;
		}
		benchmark::DoNotOptimize(hits);
	}
}
BENCHMARK(BM_RefLoadAndMemmem100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Mission search", {
		{ "search of 100 missions", "BM_MissionSearch100/real_time", "BM_RefLoadAndMemmem100/real_time", 2.0 },
	});
	benchmark::Shutdown();
	return 0;
}
