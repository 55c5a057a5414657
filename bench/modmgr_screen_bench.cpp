// The mod manager screen on the headless GUI back-end at 1920 x 1080 with a
// catalog of 512 components (a quarter base-game rows, the rest mod rows
// in 8 categories over 8 types) and 32 folder mods scanned by the mod
// manager:
//   BM_ModMgrFrameComponents  a frame of "By Category" with every group open;
//   BM_ModMgrFrameInstalled   a frame of "Installed Mods" with the 32 mods;
//                             both as a share of a 60 Hz frame (limit 3 %);
//   BM_CatalogCopyReference   the catalog walked type by type, copying the
//                             same fields into rows of the same size;
//   BM_ModMgrSnapshotRefresh  qvguiModManagerRefreshSnapshot, beside the
//                             reference (goal: within 2x).
// The mods live below the benchmark's own temporary folder.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "assetcatalog.h"
#include "fs.h"
#include "modmgr.h"
#include "qvgui_bench_frame.h"
#include "qvgui_inieditor.h"
#include "qvgui_itemrec.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"

namespace {

constexpr int kEntries = 512;
constexpr int kMods = 32;

double s_RefSeconds = 0.0;
bool s_Ready = false;

struct CopyRow {
	char id[64];
	char category[64];
	char dirpath[1024];
	asset_type_e type;
	int enabled, orig_enabled, bundled;
};
CopyRow s_Copy[kEntries];
int s_CopyCount;

void setUp(void)
{
	if (s_Ready) {
		return;
	}
	s_Ready = true;
	char cwd[1024];
	if (!getcwd(cwd, sizeof(cwd))) {
		return;
	}
	const std::string base = std::string(cwd) + "/modmgr_screen";
	if (system(("rm -rf '" + base + "' && mkdir -p '" + base + "/save' '" + base + "/mods'").c_str()) != 0) {
		return;
	}
	std::ofstream(base + "/mods/.qvmod-migration-done") << "done\n";
	for (int i = 0; i < kMods; i++) {
		char name[32];
		snprintf(name, sizeof(name), "mod_%02d", i);
		const std::string dir = base + "/mods/" + name;
		if (system(("mkdir -p '" + dir + "'").c_str()) != 0) {
			return;
		}
		std::ofstream(dir + "/mod.json") << "{\"id\":\"" << name << "\",\"name\":\"Mod " << i
										 << "\",\"version\":\"1.0\",\"author\":\"bench\",\"description\":\"A mod\"}";
	}
	static std::string args[5] = { "qv_gui_modmgr_bench", "--basedir", base, "--savedir", base + "/save" };
	static char *argv[6];
	for (int i = 0; i < 5; i++) {
		argv[i] = args[i].data();
	}
	sysInitArgs(5, argv);
	fsInit();
	modmgrScanDirectory();

	assetCatalogInit();
	static const asset_type_e k_Types[] = { ASSET_WEAPON, ASSET_MAP, ASSET_BODY, ASSET_HEAD, ASSET_PROP, ASSET_SFX,
		ASSET_MODEL, ASSET_SKIN };
	for (int i = 0; i < kEntries; i++) {
		char id[48], cat[32];
		const bool bundled = i % 4 == 0;
		snprintf(id, sizeof(id), "%s_asset_%03d", bundled ? "base" : "mod", i);
		snprintf(cat, sizeof(cat), bundled ? "base" : "pack_%d", i % 8);
		asset_entry *e = assetCatalogRegister(id, k_Types[i % 8]);
		if (!e) {
			continue;
		}
		snprintf(e->category, sizeof(e->category), "%s", cat);
		snprintf(e->dirpath, sizeof(e->dirpath), "%s/mods/mod_%02d/%s", base.c_str(), i % kMods, id);
		e->enabled = i % 3 != 0;
		e->bundled = bundled;
	}
}

void screenFrame(void)
{
	qvguibench::frame([] {
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1920, 1080));
		ImGui::Begin("##modmgr_bench", nullptr, ImGuiWindowFlags_NoSavedSettings);
		int close = 0;
		qvguiModManagerRenderContent(1900.0f, 1060.0f, 1.0f, &close);
		ImGui::End();
	});
}

/* Clicks the tab labelled label (with the recorder on only for the click). */
bool selectTab(const char *label)
{
	qvguiItemRecInstall();
	// The recorder answers from the last finished frame.
	screenFrame();
	screenFrame();
	QvguiRecItem it;
	const bool found = qvguiItemRecFind("##modmgr_bench", label, &it) != 0;
	if (found) {
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2, (it.y0 + it.y1) / 2);
		screenFrame();
		io.AddMouseButtonEvent(0, true);
		screenFrame();
		io.AddMouseButtonEvent(0, false);
		screenFrame();
		io.AddMousePosEvent(-1, -1);
		screenFrame();
	}
	qvguiItemRecUninstall();
	return found;
}

void BM_ModMgrFrameComponents(benchmark::State &state)
{
	setUp();
	qvguiModManagerRefreshSnapshot();
	if (!selectTab("By Category")) {
		state.SkipWithError("the screen drew no \"By Category\" tab");
		return;
	}
	qvguibench::run(state, "GUI: mod manager, By Category, 512 components (limit 3 %)", screenFrame);
}

void BM_ModMgrFrameInstalled(benchmark::State &state)
{
	setUp();
	if (modmgrGetCount() != kMods) {
		state.SkipWithError("the mod manager did not find the 32 mods");
		return;
	}
	qvguiModManagerRefreshSnapshot();
	if (!selectTab("Installed Mods")) {
		state.SkipWithError("the screen drew no \"Installed Mods\" tab");
		return;
	}
	qvguibench::run(state, "GUI: mod manager, Installed Mods, 32 mods (limit 3 %)", screenFrame);
}

void copyCallback(const asset_entry *e, void *)
{
	if (s_CopyCount >= kEntries) {
		return;
	}
	CopyRow &r = s_Copy[s_CopyCount++];
	snprintf(r.id, sizeof(r.id), "%s", e->id);
	snprintf(r.category, sizeof(r.category), "%s", e->category);
	snprintf(r.dirpath, sizeof(r.dirpath), "%s", e->dirpath);
	r.type = e->type;
	r.enabled = r.orig_enabled = e->enabled ? 1 : 0;
	r.bundled = e->bundled ? 1 : 0;
}

void BM_CatalogCopyReference(benchmark::State &state)
{
	setUp();
	s_RefSeconds = qvguibench::meanFrame(state, [] {
		s_CopyCount = 0;
		for (asset_type_e type : s_AllTypes) {
			assetCatalogIterateByTypeIncludingDisabled(type, copyCallback, nullptr);
		}
		benchmark::DoNotOptimize(s_Copy[s_CopyCount ? s_CopyCount - 1 : 0]);
	});
	if (s_CopyCount != kEntries) {
		state.SkipWithError("the walk did not copy 512 rows");
		return;
	}
	framebudget::sharePeer(state, "catalog walk copying the snapshot's fields, 512 entries", s_RefSeconds);
}

void BM_ModMgrSnapshotRefresh(benchmark::State &state)
{
	setUp();
	const double secs = qvguibench::meanFrame(state, [] { qvguiModManagerRefreshSnapshot(); });
	qvguibench::report(state, "snapshot refresh, 512 entries (within 2x)", secs, "catalog walk and copy",
		s_RefSeconds);
}

} // namespace

BENCHMARK(BM_ModMgrFrameComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModMgrFrameInstalled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatalogCopyReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModMgrSnapshotRefresh)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	return qvguibench::runAll(argc, argv);
}
