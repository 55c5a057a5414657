// The mission list's cost on the headless GUI back-end at 1920 x 1080, as a
// share of a 60 Hz frame (goal: at most 3 %): every stage open with best
// times, the detail panel on a stage with six objectives and a long
// briefing. Layout and draw lists are built through the real render
// function; nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string.h>

#include "assetcatalog_svc.h"
#include "frame_budget.h"
#include "game/briefing.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "qvgui.h"
#include "qvgui_imgui.h"
#include "qvgui_solomission.h"
#include "qvgui_theme.h"

extern "C" struct menudialogdef g_SelectMissionMenuDialog;
extern "C" briefing g_Briefing;

/* The language texts: a long paragraph for the briefing, short names otherwise. */
extern "C" char *__wrap_langGet(s32 textid)
{
	static char briefing[2048];
	static char name[] = "Objective or stage name";
	if (!briefing[0]) {
		for (size_t i = 0; i + 60 < sizeof(briefing); i += 60) {
			memcpy(briefing + i, "The briefing text runs on for many lines in the panel here. ", 60);
		}
	}
	return textid == 999 ? briefing : name;
}

/* Every stage open at every difficulty. */
extern "C" s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	(void)stageindex;
	return difficulty >= 0 && difficulty < 3;
}

namespace {

menudialog s_Dialog;
menu s_Menu;

void frame()
{
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(1920, 1080);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	renderMissionSelect(&s_Dialog, &s_Menu, 1920, 1080);
	ImGui::Render();
}

void BM_MissionSelectWithDetails(benchmark::State &state)
{
	s_Dialog.definition = &g_SelectMissionMenuDialog;
	s_Menu.curdialog = &s_Dialog;
	for (int s = 0; s < 21; s++) {
		for (int d = 0; d < 3; d++) {
			g_GameFile.besttimes[s][d] = (u16)(100 + s * 10 + d);
		}
	}
	for (int i = 0; i < 6; i++) {
		g_Briefing.objectivenames[i] = (u16)(100 + i);
		g_Briefing.objectivedifficulties[i] = 7;
	}
	g_Briefing.briefingtextnum = 999;
	for (int i = 0; i < 3; i++) {
		frame(); // the window's first frames (focus, briefing load) are not the steady cost
	}
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		frame();
	}
	const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	framebudget::share(state, "GUI: mission select with details and briefing (goal <= 3 %)",
		secs / (double)(state.iterations() ? state.iterations() : 1));
}

} // namespace

BENCHMARK(BM_MissionSelectWithDetails)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	qvguiInit(nullptr);
	qvguiThemeSetScanlineEnabled(0);
	benchmark::RunSpecifiedBenchmarks();
	qvguiShutdown();
	return 0;
}
