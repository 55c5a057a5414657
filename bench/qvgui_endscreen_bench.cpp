// The multiplayer end screen's cost on the headless GUI back-end at
// 1920 x 1080, as a share of a 60 Hz frame (goal: at most 3 %): forty
// ranking rows sorted by team, two awards and every medal, the statistics
// and the action bar. The screen is handed its dialog through the hot-swap
// registry, as the menu engine's render pass does; the rankings, shot counts
// and award rows are answered through the linker's wrapping; nothing is
// sent to a GPU.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "launchsvc.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_endscreen_internal.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"

namespace {
mpchrconfig s_Chrs[40];
menudialog s_Dialog;
} // namespace

extern "C" {
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	for (s32 i = 0; i < 40; i++) {
		out[i] = ranking{};
		out[i].mpchr = &s_Chrs[i];
		out[i].teamnum = (u32)i;
		out[i].score = 60 - i;
	}
	return 40;
}
s32 __wrap_mpstatsGetPlayerShotCountByRegion(u32 region) { return region == 0 ? 120 : (s32)(10 + region); }
s32 __wrap_mpstatsGetPlayerKillCount(void) { return 17; }
const char *__wrap_qvguiEndscreenGetAward1(void) { return "Most Deadly"; }
const char *__wrap_qvguiEndscreenGetAward2(void) { return "Marksmanship"; }
u32 __wrap_qvguiEndscreenGetMedals(void) { return 0xf; }
s32 __wrap_qvguiEndscreenGetPlacementIndex(void) { return 0; }
const char *__wrap_qvguiEndscreenGetWeaponOfChoiceName(void) { return "Rifle"; }
}

namespace {

void frame()
{
	qvguibench::frame([] {
		qvguiHotswapCheck(&g_MpEndscreenTeamGameOverMenuDialog, &s_Dialog, &g_Menus[0]);
		qvguiHotswapRenderQueued(1920, 1080);
	});
}

void BM_MpEndscreen40Rankings(benchmark::State &state)
{
	for (s32 i = 0; i < 40; i++) {
		snprintf(s_Chrs[i].name, sizeof(s_Chrs[i].name), "Player %d\n", i);
		s_Chrs[i].team = (u8)(i % 8);
		s_Chrs[i].numdeaths = (s16)(i % 5);
		s_Chrs[i].killcounts[(i + 1) % 40] = (s16)(i % 7);
	}
	g_MpSetup.options |= MPOPTION_TEAMSENABLED;
	s_Dialog.definition = &g_MpEndscreenTeamGameOverMenuDialog;
	qvguiMenuEndscreenRegister();
	qvguibench::run(state, "GUI: multiplayer end screen with 40 rankings by team (goal <= 3 %)", frame);
}

} // namespace

BENCHMARK(BM_MpEndscreen40Rankings)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	return qvguibench::runAll(argc, argv);
}
