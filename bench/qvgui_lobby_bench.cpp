// The dedicated server's log window on the headless GUI back-end at
// 1920 x 1080: with the whole ring of 2,048 lines against 40 lines (goal:
// within 1.5 times). The window lays out only the lines in view. The ring
// is filled once; the line count the window sees is set through the
// linker's wrapping of the ring's count.
#include <benchmark/benchmark.h>

#include "bench_pairs.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_lobby.h"
#include "qvgui_theme.h"
#include "system.h"

namespace {

s32 s_Lines = LOG_RING_SIZE;

void frame()
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	renderDedicatedServerOverlay(1920, 1080, 12);
	ImGui::Render();
}

void run(benchmark::State &state, s32 lines)
{
	s_Lines = lines;
	for (int i = 0; i < 3; i++) {
		frame(); // the window's first frames (sizes, scroll to the bottom) are not the steady cost
	}
	for (auto _ : state) {
		frame();
	}
}

void BM_ServerLog40(benchmark::State &state)
{
	run(state, 40);
}

void BM_ServerLog2048(benchmark::State &state)
{
	run(state, LOG_RING_SIZE);
}

} // namespace

extern "C" s32 __real_sysLogRingGetCount(void);
extern "C" s32 __wrap_sysLogRingGetCount(void)
{
	const s32 n = __real_sysLogRingGetCount();
	return n < s_Lines ? n : s_Lines;
}

BENCHMARK(BM_ServerLog40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerLog2048)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	sysLogSilence();
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	for (s32 i = 0; i < LOG_RING_SIZE; i++) {
		sysLogPrintf(LOG_NOTE, i % 7 == 0 ? "WARNING: server line %d of the bench" : "server line %d of the bench", i);
	}
	benchpairs::runWithPairs("Server log window",
		{ { "2,048 lines vs 40", "BM_ServerLog2048", "BM_ServerLog40", 1.5 } });
	qvguiShutdown();
	return 0;
}
