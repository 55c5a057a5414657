// The look's cost on the headless GUI back-end at 1920 x 1080, as a share
// of a 60 Hz frame: a frame with four dialog frames (title bars, shimmers,
// close boxes), glowing buttons, window shimmers, an open confirmation
// modal and the scanline overlay (goal: at most 5 %), and the scanline
// overlay alone, which is on by default (goal: at most 1 %). The GUI's
// layout and draw lists are built; nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <chrono>

#include "frame_budget.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"

namespace {

void beginFrame()
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
}

void BM_LookFullFrame(benchmark::State &state)
{
	s32 openFrame = -1;
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		beginFrame();
		for (s32 i = 0; i < 4; i++) {
			char name[16];
			snprintf(name, sizeof(name), "dialog%d", i);
			const f32 x = 40.0f + 460.0f * (f32)i, y = 100.0f, w = 440.0f, h = 700.0f;
			ImGui::SetNextWindowPos(ImVec2(x, y));
			ImGui::SetNextWindowSize(ImVec2(w, h));
			ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
			qvguiDrawQvDialog(x, y, w, h, name, 1);
			qvguiDrawTextGlow(x + 8, y + 4, 200, 24);
			for (s32 b = 0; b < 3; b++) {
				ImGui::SetCursorPos(ImVec2(20, 80 + 50.0f * (f32)b));
				ImGui::Button("Button", ImVec2(160, 36));
				const ImVec2 a = ImGui::GetItemRectMin();
				qvguiDrawButtonEdgeGlow(a.x, a.y, 160, 36, b == 0);
			}
			qvguiDrawItemHighlight(x + 20, y + 300, 300, 30);
			ImGui::End();
		}
		if (openFrame < 0) {
			ImGui::OpenPopup("bench_confirm");
			openFrame = ImGui::GetFrameCount();
		}
		qvguiRenderConfirmModal("bench_confirm", "End Match?", "The match ends for every player.", "End", &openFrame);
		qvguiRenderAllWindowShimmers();
		qvguiThemeDrawScanlineFg(0, 0, 1920, 1080);
		qvguiPopupDarkenFlush();
		ImGui::Render();
	}
	const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	framebudget::share(state, "GUI: four dialog frames, glows, confirm modal and scanlines (goal <= 5 %)",
			secs / (double)(state.iterations() ? state.iterations() : 1));
}

// The overlay's own drawing, beside an empty GUI frame timed in the same run.
void BM_LookScanlinesOnly(benchmark::State &state)
{
	double overlay = 0, empty = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		beginFrame();
		const auto t1 = std::chrono::steady_clock::now();
		qvguiThemeDrawScanlineFg(0, 0, 1920, 1080);
		const auto t2 = std::chrono::steady_clock::now();
		ImGui::Render();
		const auto t3 = std::chrono::steady_clock::now();
		overlay += std::chrono::duration<double>(t2 - t1).count();
		empty += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
	}
	const double n = (double)(state.iterations() ? state.iterations() : 1);
	framebudget::shareBeside(state, "GUI: scanline overlay alone at 1080 lines (goal <= 1 %)", overlay / n,
			"empty GUI frame", empty / n);
}

} // namespace

BENCHMARK(BM_LookFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookScanlinesOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(1);
	benchmark::RunSpecifiedBenchmarks();
	qvguiShutdown();
	return 0;
}
