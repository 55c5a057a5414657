// The arena list screen on the headless GUI back-end at 1920 x 1080, as a
// share of a 60 Hz frame (limit: 3 %): 200 unlocked arenas in the catalog,
// in the three sections (the screen checks the catalog's unlocked count on
// every frame and draws every row), beside the same screen with an empty
// catalog. The arena names are language texts, given here by the linker's
// wrapping of the text lookup.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>

#include "assetcatalog.h"
#include "qvgui_bench_frame.h"
#include "qvgui_menu_mpsetup.h"
#include "system.h"

constexpr int kArenaTextBase = 0x5000;

extern "C" char *__wrap_langGet(int textid)
{
	static std::map<int, std::string> s_Texts;
	std::string &t = s_Texts[textid];
	if (t.empty()) {
		char name[32];
		snprintf(name, sizeof(name), "Arena %03d", textid - kArenaTextBase);
		t = name;
	}
	return t.data();
}

namespace {

double s_EmptySeconds = 0.0;

void fillArenas(int n)
{
	assetCatalogInit();
	for (int i = 0; i < n; i++) {
		char id[32];
		snprintf(id, sizeof(id), "bench:arena_%03d", i);
		asset_entry *e = assetCatalogRegisterArena(id, i & 0xff, 0, kArenaTextBase + (n - i));
		// A third each: combat simulator, solo missions, mods.
		e->bundled = i % 3 != 2;
		snprintf(e->category, sizeof(e->category), "%s", i % 3 == 1 ? "Solo Missions" : "Combat Simulator");
		e->enabled = 1;
	}
}

void arenaFrame(void)
{
	// No console dialog behind it: the screen draws without a menu-pool slot.
	qvguibench::frame([] { renderMpArena(nullptr, nullptr, 1920, 1080); });
}

void BM_ArenaListEmpty(benchmark::State &state)
{
	fillArenas(0);
	s_EmptySeconds = qvguibench::timed(state, arenaFrame);
	framebudget::sharePeer(state, "GUI: arena list, no arenas", s_EmptySeconds);
}

void BM_ArenaList200(benchmark::State &state)
{
	fillArenas(200);
	arenaFrame();
	if (qvguiMpSetupArenaCount() != 200) {
		state.SkipWithError("the arena list does not hold the 200 arenas");
		return;
	}
	const double secs = qvguibench::timed(state, arenaFrame);
	const char *label = "GUI: arena list, 200 arenas (limit 3 %)";
	qvguibench::report(state, label, secs, "empty list", s_EmptySeconds);
	fillArenas(0);
}

} // namespace

// The full list runs after the empty one, whose time it is reported beside.
BENCHMARK(BM_ArenaListEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaList200)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	sysLogSilence();
	return qvguibench::runAll(argc, argv);
}
