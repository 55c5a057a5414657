// The level editor's tabs on the headless GUI back-end at 1920 x 1080, as a
// share of a 60 Hz frame (goal: at most 4 % each): the Objects tab over a
// full map of 1,024 objects with every catalog group open and the first of
// 64 selected objects in the properties panel, and the Control tab with 256
// logic nodes and 512 wires in its tables. Beside each, the same window
// over an empty map (catalog closed, no nodes) timed in the same run: the
// ratio is what the content costs over the bare window. Layout and draw
// lists are built through the real tab functions; nothing reaches a GPU.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdio.h>
#include <string.h>

#include "forgecore.h"
#include "frame_budget.h"
#include "qvgui.h"
#include "qvgui_forge.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"

namespace {

void frame(s32 tab)
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	ImGui::SetNextWindowPos(ImVec2(1280, 40));
	ImGui::SetNextWindowSize(ImVec2(620, 1000));
	if (ImGui::Begin("The Grid -- Editor", nullptr, ImGuiWindowFlags_NoCollapse)) {
		ImGui::BeginChild("##GridTabArea", ImVec2(0.0f, 0.0f));
		forgeDrawActiveTab(tab);
		ImGui::EndChild();
	}
	ImGui::End();
	ImGui::Render();
}

// Every catalog group's header open, as the user opens them one by one.
void openCatalogGroups()
{
	frame(FORGE_TAB_OBJECTS);
	for (ImGuiWindow *w : ImGui::GetCurrentContext()->Windows) {
		if (!strstr(w->Name, "/CatalogList_")) {
			continue;
		}
		for (s32 cat = 0; cat < FORGE_CAT_COUNT; cat++) {
			char hdr[64];
			snprintf(hdr, sizeof(hdr), "%s##cat%d", forgeCategoryName(cat), cat);
			w->StateStorage.SetInt(w->GetID(hdr), 1);
		}
	}
}

// The catalog list's laid-out height: every entry's row once all groups are open.
f32 catalogContentHeight()
{
	for (ImGuiWindow *w : ImGui::GetCurrentContext()->Windows) {
		if (strstr(w->Name, "/CatalogList_")) {
			return w->ContentSize.y;
		}
	}
	return 0.0f;
}

double timeFrames(benchmark::State &state, s32 tab, double *ref, void (*empty)(), void (*full)())
{
	double ours = 0, theirs = 0;
	for (auto _ : state) {
		state.PauseTiming();
		empty();
		frame(tab);
		state.ResumeTiming();
		const auto t0 = std::chrono::steady_clock::now();
		frame(tab);
		const auto t1 = std::chrono::steady_clock::now();
		state.PauseTiming();
		full();
		frame(tab);
		state.ResumeTiming();
		const auto t2 = std::chrono::steady_clock::now();
		frame(tab);
		const auto t3 = std::chrono::steady_clock::now();
		theirs += std::chrono::duration<double>(t1 - t0).count();
		ours += std::chrono::duration<double>(t3 - t2).count();
	}
	const double n = (double)(state.iterations() ? state.iterations() : 1);
	*ref = theirs / n;
	return ours / n;
}

// Swapping the map in and out between the timed frames: a full model is kept aside and copied back.
void emptyObjects()
{
	forgeCoreReset();
}

void fullObjects()
{
	forgeCoreReset();
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		const forge_catalog_entry *e = forgeCatalogGet(i % forgeCatalogCount());
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, e->id);
		if (o && i < FORGE_MAX_SELECTION) {
			forgeSelectionAdd(o->uid);
		}
	}
	openCatalogGroups();
}

void BM_ForgeObjectsTabFullMapWholeCatalog(benchmark::State &state)
{
	fullObjects();
	for (int i = 0; i < 3; i++) {
		frame(FORGE_TAB_OBJECTS); // the first frames size the windows and tables
	}
	if (forgeObjectCount() != FORGE_MAX_OBJECTS || catalogContentHeight() < (f32)forgeCatalogCount() * ImGui::GetFrameHeight()) {
		state.SkipWithError("the map did not fill or the catalog stayed closed");
		return;
	}
	double ref = 0;
	const double secs = timeFrames(state, FORGE_TAB_OBJECTS, &ref, emptyObjects, fullObjects);
	framebudget::shareBeside(state, "GUI: editor Objects tab, 1024 objects, whole catalog open (goal <= 4 %)", secs,
		"empty map, catalog closed", ref);
}

void emptyLogic()
{
	forgeCoreReset();
}

void fullLogic()
{
	forgeCoreReset();
	u32 uids[FORGE_MAX_LOGIC_NODES];
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		const forge_logic_kind kind = (forge_logic_kind)(i % 3);
		s32 first = 0, last = 0;
		flogic_kind_ops(kind, &first, &last);
		forge_logic_node *nd = forgeLogicNodeAllocate(kind, (forge_logic_op)(first + i % (last - first + 1)));
		uids[i] = nd ? nd->uid : 0;
		if (nd) {
			snprintf(nd->label, sizeof(nd->label), "node %d", (int)i);
			snprintf(nd->param_text_a, sizeof(nd->param_text_a), "channel_%d", (int)i);
		}
	}
	for (s32 i = 0; i < FORGE_MAX_LOGIC_WIRES; i++) {
		// Each node to its next and, in the second half, to the one after: no loops onto itself, no repeats.
		const s32 src = i % FORGE_MAX_LOGIC_NODES;
		forgeLogicWireCreate(uids[src], uids[(src + 1 + i / FORGE_MAX_LOGIC_NODES) % FORGE_MAX_LOGIC_NODES], 0, 0);
	}
}

void BM_ForgeControlTab256Nodes512Wires(benchmark::State &state)
{
	fullLogic();
	for (int i = 0; i < 3; i++) {
		frame(FORGE_TAB_CONTROL);
	}
	if (forgeLogicNodeCount() != FORGE_MAX_LOGIC_NODES || forgeLogicWireCount() != FORGE_MAX_LOGIC_WIRES) {
		state.SkipWithError("the graph did not fill");
		return;
	}
	double ref = 0;
	const double secs = timeFrames(state, FORGE_TAB_CONTROL, &ref, emptyLogic, fullLogic);
	framebudget::shareBeside(state, "GUI: editor Control tab, 256 nodes and 512 wires (goal <= 4 %)", secs,
		"no nodes or wires", ref);
}

} // namespace

BENCHMARK(BM_ForgeObjectsTabFullMapWholeCatalog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForgeControlTab256Nodes512Wires)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	forgeCoreInit();
	benchmark::RunSpecifiedBenchmarks();
	qvguiShutdown();
	return 0;
}
