// The weapon creator's graph tab and its regeneration, in the same run:
// - one GUI frame of the graph tab (seed rows, the node editor with 48
//   nodes and 96 edges, Validate, Advanced JSON) laid out at 1920 x 1080 on
//   the headless GUI, against 3 % of a 60 Hz frame (500 us);
// - regenerating the largest graph the 8,192-byte text holds, against
//   nlohmann-json dumping the same document (goal: at most 2 times).
// The frames are the benchmark's own (ImGui's frame with the display size
// set), so the headless back-end's fixed 640 x 480 does not apply.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench_pairs.h"
#include "imgui.h"
#include "qvgui.h"
#include "qvgui_weapongraph_builder.h"

namespace {

constexpr double kFrameBudgetNs = 1e9 / 60.0 * 0.03;

// 48 nodes of every module in turn, in all three scopes, and 96 distinct links.
void fullModel(void)
{
	weaponGraphBuilderClear();
	QvWeaponGraphEditModel *m = weaponGraphBuilderModel();
	for (s32 i = 0; i < 48; i++) {
		m->scope_pick = i % 3;
		weaponGraphBuilderAddModule(i % weaponGraphBuilderModuleCount, false);
	}
	for (s32 e = 0; e < 96; e++) {
		weaponGraphBuilderAddEdge(e % 48, (e % 48 + 1 + e / 48) % 48, false);
	}
	m->scope_pick = 0;
}

// As many nodes, each linked from the one before, as the text holds, every context on.
void largestGraph(void)
{
	weaponGraphBuilderClear();
	QvWeaponGraphEditModel *m = weaponGraphBuilderModel();
	for (s32 i = 0; i < weaponGraphBuilderContextCount; i++) {
		m->context_enabled[i] = true;
	}
	while (m->node_count < 48) {
		m->scope_pick = m->node_count % 3;
		weaponGraphBuilderAddModule(m->node_count % weaponGraphBuilderModuleCount, false);
		if (m->node_count > 1) {
			weaponGraphBuilderAddEdge(m->node_count - 2, m->node_count - 1, false);
		}
		if (!weaponGraphBuilderWriteText()) {
			weaponGraphBuilderRemoveNode(m->node_count - 1);
			break;
		}
	}
	weaponGraphBuilderWriteText();
}

void BM_GraphTabFrame1080p(benchmark::State &state)
{
	fullModel();
	ImGuiIO &io = ImGui::GetIO();
	for (auto _ : state) {
		io.DisplaySize = ImVec2(1920, 1080);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1920, 1080));
		ImGui::Begin("Weapon Creator", nullptr, ImGuiWindowFlags_NoSavedSettings);
		weaponRenderGraphBuilder(nullptr, "Primary Graph", 1.0f);
		ImGui::End();
		ImGui::Render();
	}
	state.counters["nodes"] = weaponGraphBuilderModel()->node_count;
	state.counters["edges"] = weaponGraphBuilderModel()->edge_count;
}
BENCHMARK(BM_GraphTabFrame1080p)->Unit(benchmark::kMicrosecond);

void BM_RegenerateLargestGraph(benchmark::State &state)
{
	largestGraph();
	for (auto _ : state) {
		benchmark::DoNotOptimize(weaponGraphBuilderWriteText());
	}
	state.counters["nodes"] = weaponGraphBuilderModel()->node_count;
	state.counters["edges"] = weaponGraphBuilderModel()->edge_count;
	state.counters["bytes"] = (double)strlen(weaponGraphBuilderText());
}
BENCHMARK(BM_RegenerateLargestGraph)->Unit(benchmark::kMicrosecond);

void BM_NlohmannDumpLargestGraph(benchmark::State &state)
{
	largestGraph();
	const nlohmann::json doc = nlohmann::json::parse(weaponGraphBuilderText());
	for (auto _ : state) {
		std::string out = doc.dump(2);
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_NlohmannDumpLargestGraph)->Unit(benchmark::kMicrosecond);


void printPair(const benchpairs::Collect &c, const char *label, const char *mine, const char *refName, double ref,
	double goal)
{
	auto a = c.ns.find(mine);
	if (a == c.ns.end() || ref <= 0.0) {
		return;
	}
	const double ratio = a->second / ref;
	benchrow::row(std::string("Weapon graph: ") + label, std::string("Weapon graph: ") + label + " (" + mine + ")",
		a->second, "ns", refName, ref, goal);
	printf("%-26s %12.2f ns   reference %-34s %12.2f ns   ratio %6.2f   goal <= %.2f %s\n", label, a->second, refName,
		ref, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	benchpairs::Collect collect;
	benchmark::RunSpecifiedBenchmarks(&collect);
	printf("\nWeapon graph (time per iteration, this run):\n");
	// The frame's reference is a budget, 3 % of a 60 Hz frame; the regeneration's a peer in the same run.
	printPair(collect, "graph tab frame 1080p", "BM_GraphTabFrame1080p", "3% of a 60 Hz frame", kFrameBudgetNs, 1.0);
	auto dump = collect.ns.find("BM_NlohmannDumpLargestGraph");
	if (dump != collect.ns.end()) {
		printPair(collect, "largest graph text", "BM_RegenerateLargestGraph", "BM_NlohmannDumpLargestGraph",
			dump->second, 2.0);
	}
	fflush(stdout);
	qvguiShutdown();
	return 0;
}
