// The Update Manager on the headless GUI back-end at 1920 x 1080, as a share
// of a 60 Hz frame (goal: at most 2 %): the release list with 50 releases
// (the table, colours, sizes and action buttons of every row) beside the
// same window after a check that found none. The updater's getters answer
// from the benchmark's state through the linker's wrapping (gui_updater.cmake).
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <vector>

#include "qvgui_bench_frame.h"
#include "qvgui_updater.h"
#include "system.h"
#include "updater.h"

namespace {

std::vector<updater_release_t> g_Releases;
const qvversion_t kStaged = { 0, 1, 90 };

double s_EmptySeconds = 0.0;

void fill(s32 n)
{
	g_Releases.clear();
	for (s32 i = 0; i < n; i++) {
		updater_release_t r = {};
		// Newest first, around the running 0.1.102: newer, the running one, older ones.
		r.version = { 0, 1, 110 - i };
		snprintf(r.tag, sizeof(r.tag), "v0.1.%d", 110 - i);
		snprintf(r.name, sizeof(r.name), "Release %d with a title of some length", 110 - i);
		snprintf(r.body, sizeof(r.body), "Changes of %s", r.tag);
		if (i % 7 != 3) {
			snprintf(r.assetUrl, sizeof(r.assetUrl), "https://example.invalid/QorvaneVell-%s.zip", r.tag);
		}
		r.assetSize = i % 5 == 4 ? 0 : (s64)(40 + i) * 1048576;
		r.isPrerelease = i % 3 == 0;
		g_Releases.push_back(r);
	}
}

} // namespace

extern "C" {
updater_status_t __wrap_updaterGetStatus(void) { return UPDATER_CHECK_DONE; }
s32 __wrap_updaterGetReleaseCount(void) { return (s32)g_Releases.size(); }
const updater_release_t *__wrap_updaterGetRelease(s32 i)
{
	return i >= 0 && i < (s32)g_Releases.size() ? &g_Releases[(size_t)i] : nullptr;
}
const updater_release_t *__wrap_updaterGetLatest(void) { return g_Releases.empty() ? nullptr : &g_Releases[0]; }
s32 __wrap_updaterIsUpdateAvailable(void) { return !g_Releases.empty(); }
updater_progress_t __wrap_updaterGetProgress(void) { return updater_progress_t{ 0, 0, 0.0f }; }
const qvversion_t *__wrap_updaterGetStagedVersion(void) { return &kStaged; }
const char *__wrap_updaterGetError(void) { return ""; }
s32 __wrap_updaterGetShowDevReleases(void) { return 1; }
void __wrap_updaterSetShowDevReleases(s32 show) { (void)show; }
void __wrap_updaterCheckAsync(void) {}
void __wrap_updaterDownloadAsync(const updater_release_t *release) { (void)release; }
void __wrap_updaterDownloadCancel(void) {}
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return 1; } // no bar: the window alone
s32 __wrap_qvguiPauseMenuIsOpen(void) { return 0; }
}

namespace {

void managerFrame(void)
{
	qvguibench::frame([] { qvguiUpdateRender(); });
}

void BM_UpdateManagerNoReleases(benchmark::State &state)
{
	fill(0);
	qvguiUpdateReset();
	qvguiUpdateShowPicker();
	s_EmptySeconds = qvguibench::timed(state, managerFrame);
	framebudget::sharePeer(state, "GUI: Update Manager, no releases", s_EmptySeconds);
}

void BM_UpdateManager50Releases(benchmark::State &state)
{
	fill(50);
	qvguiUpdateReset();
	qvguiUpdateShowPicker();
	managerFrame();
	managerFrame();
	const ImGuiWindow *w = ImGui::FindWindowByName("Update Manager");
	if (!w || !w->WasActive || !ImGui::TableFindByID(ImGui::GetIDWithSeed("versions", nullptr, w->ID))) {
		state.SkipWithError("the Update Manager's release table was not drawn");
		return;
	}
	const double secs = qvguibench::timed(state, managerFrame);
	qvguibench::report(state, "GUI: Update Manager with 50 releases (limit 2 %)", secs, "no releases",
		s_EmptySeconds);
}

} // namespace

BENCHMARK(BM_UpdateManagerNoReleases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateManager50Releases)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	return qvguibench::runAll(argc, argv);
}
