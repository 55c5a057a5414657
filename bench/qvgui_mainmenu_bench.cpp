// The main menu's cost on the headless GUI back-end at 1920 x 1080, as a
// share of a 60 Hz frame: view 0 (goal: at most 2 %), the Settings view on
// its Video tab (4 %) and on its Input tab with the Mission scheme, whose
// binding table is the largest page (6 %). Layout and draw lists are
// built through the real render function; nothing is sent to a GPU.
#include <benchmark/benchmark.h>


#include "game/menu.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_theme.h"

extern "C" struct menudialogdef g_CiMenuViaPauseMenuDialog;

namespace {

menudialog s_Dialog;
menu s_Menu;

void frame()
{
	qvguibench::frame([] { renderMainMenu(&s_Dialog, &s_Menu, 1920, 1080); });
}

void run(benchmark::State &state, s32 view, s32 tab, const char *label)
{
	s_Dialog.definition = &g_CiMenuViaPauseMenuDialog;
	s_Menu.curdialog = &s_Dialog;
	qvguiMainMenuSetView(view, "bench");
	qvguiSettingsSelectTab(tab);
	qvguibench::warmUp(frame);
	qvguiMainMenuSetView(view, "bench");
	qvguibench::measure(state, label, frame);
}

void BM_MainMenuTop(benchmark::State &state)
{
	run(state, 0, 0, "GUI: main menu, view 0 (goal <= 2 %)");
}

void BM_MainMenuVideoTab(benchmark::State &state)
{
	run(state, 2, 0, "GUI: settings, Video tab (goal <= 4 %)");
}

void BM_MainMenuInputTab(benchmark::State &state)
{
	run(state, 2, 3, "GUI: settings, Input tab, Mission scheme (goal <= 6 %)");
}

} // namespace

BENCHMARK(BM_MainMenuTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuVideoTab)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuInputTab)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	return qvguibench::runAll(argc, argv);
}
