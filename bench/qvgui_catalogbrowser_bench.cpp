// The Catalog tab on the headless GUI back-end at 1920 x 1080 over a
// 10,000-entry catalog, as a share of a 60 Hz frame:
//   - a frame without change (limit 2 %), which must gather nothing, beside
//     a bare frame of the same window without the tab;
//   - a frame that rebuilds the entries table for a search text (limit one
//     frame, 100 %), beside the frame without change.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include "assetcatalog.h"
#include "qvgui_bench_frame.h"
#include "qvgui_catalogbrowser.h"
#include "system.h"

namespace {

constexpr int kEntries = 10000;

double s_BareSeconds = 0.0;
double s_SteadySeconds = 0.0;

void fillCatalog(void)
{
	assetCatalogInit();
	static const asset_type_e k_Types[] = { ASSET_WEAPON, ASSET_ARENA, ASSET_BODY, ASSET_HEAD, ASSET_TEXTURE,
		ASSET_SFX, ASSET_ANIMATION, ASSET_MODEL };
	for (int i = 0; i < kEntries; i++) {
		char id[48];
		// A tenth are mod assets in namespaces of their own; ids are not in pool order.
		const bool mod = i % 10 == 3;
		snprintf(id, sizeof(id), "%s:asset_%05d", mod ? "mod_pack" : "base", (i * 7919) % kEntries);
		asset_entry *e = assetCatalogRegister(id, k_Types[i % 8]);
		if (!e) {
			continue;
		}
		e->enabled = 1;
		e->bundled = mod ? 0 : 1;
		e->load_state = (asset_load_state_t)(i % 4);
		e->runtime_index = i % 5 == 0 ? -1 : i;
	}
}

void windowFrame(bool withTab)
{
	qvguibench::frame([withTab] {
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1920, 1080));
		ImGui::Begin("##cat_bench", nullptr, ImGuiWindowFlags_NoSavedSettings);
		if (withTab) {
			renderSettingsCatalog(1.0f);
		}
		ImGui::End();
	});
}

void BM_BareWindow(benchmark::State &state)
{
	s_BareSeconds = qvguibench::timed(state, [] { windowFrame(false); });
	framebudget::sharePeer(state, "GUI: bare 1920x1080 window", s_BareSeconds);
}

void BM_CatalogTabUnchanged(benchmark::State &state)
{
	fillCatalog();
	qvguiCatalogBrowserResetForTests();
	qvguibench::warmUp([] { windowFrame(true); });
	if (qvguiCatalogBrowserRowCount() != kEntries) {
		state.SkipWithError("the entries table does not hold the 10,000 entries");
		return;
	}
	const u32 rebuilds = qvguiCatalogBrowserRebuildCount();
	s_SteadySeconds = qvguibench::meanFrame(state, [] { windowFrame(true); });
	if (qvguiCatalogBrowserRebuildCount() != rebuilds) {
		state.SkipWithError("a frame without change rebuilt the entries table");
		return;
	}
	qvguibench::report(state, "GUI: catalog tab, 10,000 entries, no change (limit 2 %)", s_SteadySeconds,
		"bare window", s_BareSeconds);
}

void BM_CatalogTabSearchRebuild(benchmark::State &state)
{
	fillCatalog();
	qvguiCatalogBrowserResetForTests();
	qvguibench::warmUp([] { windowFrame(true); });
	// The frame that sees a new search text marks the list and the next one gathers and
	// sorts it, so each measured step is that pair: a bound on the rebuilding frame.
	static const char *const k_Search[] = { "asset_01", "asset_02" };
	int n = 0;
	u32 rebuilds = qvguiCatalogBrowserRebuildCount();
	const double secs = qvguibench::meanFrame(state, [&n] {
		qvguiCatalogBrowserSetFilter(0, k_Search[n++ & 1]);
		windowFrame(true);
		windowFrame(true);
	});
	rebuilds = qvguiCatalogBrowserRebuildCount() - rebuilds;
	if (rebuilds != (u32)state.iterations() || qvguiCatalogBrowserRowCount() != kEntries / 10) {
		state.SkipWithError("search steps did not rebuild the entries table once each");
		return;
	}
	qvguibench::report(state, "GUI: catalog tab, 10,000 entries, search rebuild and its marking frame (limit 100 %)", secs,
		"no change", s_SteadySeconds);
	fillCatalog();
	assetCatalogInit();
}

} // namespace

// The bare window and the unchanged tab run first; the later rows are reported beside them.
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogTabUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogTabSearchRebuild)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	return qvguibench::runAll(argc, argv);
}
