/*
 * One end-credits frame: both background layers, the 500 particles and a
 * four-row slide with every line's glow (credits 44 to 47, in their display
 * time), with the block font as the slide's three faces. Two figures, each
 * a share of a 60 Hz frame beside its goal: building the frame's display
 * list (the tick included; goal at most 2 %) and the renderer's
 * interpretation of that list through a back-end that draws nothing (goal
 * at most 10 %).
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "boot.h"
#include "frame_budget.h"
#include "gfx_null_api.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "game/credits.h"
#include "game/gfx.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "text_font_fixture.h"

/* The bank's texts: "CREDIT <id>", a line of a dozen letters. */
extern "C" char *__wrap_langGet(s32 id)
{
	static std::map<s32, std::string> s_Bank;
	std::string &t = s_Bank[id];
	t = "CREDIT " + std::to_string(id);
	return t.data();
}

namespace {

struct Frame {
	textfix::Face face{textfix::blockFont()};
	std::vector<Gfx> buf = std::vector<Gfx>(64 * 1024);

	Frame()
	{
		g_MempHeapSize = 64u * 1024 * 1024;
		g_MempHeap = (u8 *)calloc(1, g_MempHeapSize);
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		gfxReset();
		viSetSize(320, 240);
		viSetBufSize(320, 240);
		g_CharsHandelGothicSm = g_CharsHandelGothicMd = g_CharsHandelGothicLg = face.chars();
		g_FontHandelGothicSm = g_FontHandelGothicMd = g_FontHandelGothicLg = face.fnt();
		g_Vars.diffframe240 = 4;
		g_Vars.diffframe240f = 4.0f;
		g_Vars.diffframe60 = 1;
		g_Vars.diffframe60f = 1.0f;
		rngSetSeed(150);
		creditsReset();
	}

	/* Each frame shows the same slide at the same point of its display. */
	Gfx *build()
	{
		gfxSwapBuffers();
		g_CreditsData->creditnum = 44;
		g_CreditsData->numthisslide = 4;
		g_CreditsData->slideage = 3.0f;
		Gfx *g = creditsDraw(buf.data());
		g->words.w0 = 0xB8000000;
		g->words.w1 = 0;
		return g + 1;
	}
};

Frame &frame()
{
	static Frame f;
	return f;
}

void BM_CreditsBuild(benchmark::State &state)
{
	Frame &f = frame();
	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		benchmark::DoNotOptimize(f.build());
		frames++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	framebudget::share(state, "credits frame build (goal <= 2 %)", frames ? seconds / (double)frames : 0.0);
}

void BM_CreditsInterpret(benchmark::State &state)
{
	Frame &f = frame();
	gfxTestResetRenderer();
	static GfxRenderingAPI api = gfxnull::makeNullApi();
	gfx_rapi = &api;
	gfxTestSetDimensions(1920, 1080, 320, 240);
	Gfx *end = f.build();
	state.counters["cmds/frame"] = (double)(end - f.buf.data());
	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		gfx_sp_reset();
		gfx_run_dl(f.buf.data());
		gfx_flush();
		frames++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	framebudget::share(state, "credits frame interpretation (goal <= 10 %)", frames ? seconds / (double)frames : 0.0);
}

} // namespace

BENCHMARK(BM_CreditsBuild);
BENCHMARK(BM_CreditsInterpret);
