// The pause window's Rankings tab on the headless GUI back-end at
// 1920 x 1080, as a share of a 60 Hz frame (goal: at most 3 %): forty rows
// of a team match, each row's kills summed over the forty participant
// slots, through the real table code; the rankings and the match options
// are answered through the linker's wrapping; nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include "game/mplayer.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_imgui.h"
#include "qvgui_pause_internal.h"
#include "qvgui_theme.h"

namespace {
mpchrconfig s_Chrs[40];
} // namespace

extern "C" {
u32 __wrap_qvguiPauseGetOptions(void) { return 0x02; }
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	for (s32 i = 0; i < 40; i++) {
		out[i] = ranking{};
		out[i].mpchr = &s_Chrs[i];
		out[i].teamnum = (u32)i;
		out[i].score = 40 - i;
	}
	return 40;
}
}

namespace {

void frame()
{
	// The tab's body as the window gives it: half the width, most of 0.6 of the height.
	qvguibench::frame([] { qvguiPauseRenderRankingsWindow(960.0f - 48.0f, 648.0f - 200.0f); });
}

void BM_PauseRankingsTab(benchmark::State &state)
{
	for (s32 i = 0; i < 40; i++) {
		snprintf(s_Chrs[i].name, sizeof(s_Chrs[i].name), "Participant %d", i);
		s_Chrs[i].team = (u8)(i % 8);
		s_Chrs[i].numdeaths = (s16)(i % 5);
		for (s32 j = 0; j < 40; j++) {
			s_Chrs[i].killcounts[j] = (s16)((i + j) % 3);
		}
	}
	qvguibench::run(state, "GUI: pause window Rankings tab, 40 team rows (goal <= 3 %)", frame);
}

} // namespace

BENCHMARK(BM_PauseRankingsTab)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	return qvguibench::runAll(argc, argv);
}
