// The simulant list screen on the headless GUI back-end at 1920 x 1080, as
// a share of a 60 Hz frame (goal: at most 3 %): 32 simulants in the match
// (the list shows the first eight slots and asks the console handlers about
// each), beside the same screen with no simulants. The simulants go through
// the match participants and the simulant records the handlers read.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include "game/mplayer.h"
#include "menupool.h"
#include "qvgui_bench_frame.h"
#include "qvgui_menu_botsetup.h"
#include "system.h"

namespace {

double s_EmptySeconds = 0.0;

void fillSimulants(s32 n)
{
	mpParticipantPoolInit(MP_MAX_PLAYERS + MP_MAX_SIMULANTS);
	mpClearAllParticipants();
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	for (s32 i = 0; i < n && i < MP_MAX_SIMULANTS; i++) {
		mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, 0, 0);
		snprintf(g_BotConfigsArray[i].base.name, sizeof(g_BotConfigsArray[i].base.name), "Simulant %02d\n", i);
	}
}

void listFrame(void)
{
	// No console dialog behind it: the screen draws without a menu-pool slot.
	qvguibench::frame([] { renderMpSimulants(nullptr, nullptr, 1920, 1080); });
}

void BM_SimulantListEmpty(benchmark::State &state)
{
	fillSimulants(0);
	s_EmptySeconds = qvguibench::timed(state, listFrame);
	framebudget::sharePeer(state, "GUI: simulant list, no simulants", s_EmptySeconds);
}

void BM_SimulantListFull(benchmark::State &state)
{
	fillSimulants(MP_MAX_SIMULANTS);
	listFrame();
	const ImGuiWindow *w = ImGui::FindWindowByName("##bs_simulants");
	if (!w || !w->WasActive) {
		state.SkipWithError("the simulant list was not drawn");
		return;
	}
	const double secs = qvguibench::timed(state, listFrame);
	const char *label = "GUI: simulant list, 32 simulants (limit 3 %)";
	qvguibench::report(state, label, secs, "empty list", s_EmptySeconds);
	fillSimulants(0);
}

} // namespace

// The full list runs after the empty one, whose time it is reported beside.
BENCHMARK(BM_SimulantListEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulantListFull)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	return qvguibench::runAll(argc, argv);
}
