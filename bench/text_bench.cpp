/*
 * A full screen of text per frame: 20 lines of 45 characters with the
 * diagonal circle and the wave on, for each renderer (HUD style, menu
 * style). Two figures per renderer, each a share of a 60 Hz frame beside
 * its limit: building the display list (at most 2 %) and the renderer's
 * interpretation of that list through a back-end that draws nothing (at
 * most 15 %).
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "frame_budget.h"
#include "gfx_null_api.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "game/text.h"
#include "lib/vi.h"
#include "text_font_fixture.h"

namespace {

constexpr int kLines = 20;
constexpr int kColumns = 45;

struct Screen {
	textfix::Face face{textfix::blockFont()};
	std::vector<std::string> lines;
	std::vector<Gfx> buf = std::vector<Gfx>(64 * 1024);

	Screen()
	{
		const char *pool = "The quick brown fox jumps over the lazy dog 0123456789 AV HAVH!?";
		for (int i = 0; i < kLines; i++) {
			std::string l;
			for (int c = 0; c < kColumns; c++) {
				l += pool[(i * 7 + c) % (int)strlen(pool)];
			}
			lines.push_back(l);
		}
	}

	/* One frame's text: the overlay state, the lines, the way back. */
	Gfx *build(bool hud)
	{
		memset(&g_Blend, 0, sizeof(g_Blend));
		textSetDiagonalBlend(160, 110, 150.0f, 0);
		textSetWaveBlend(0, 0, 40);
		Gfx *g = text0f153628(buf.data());
		for (int i = 0; i < kLines; i++) {
			s32 x = 4, y = 4 + i * 11;
			g = hud ? textRender(g, &x, &y, lines[i].c_str(), face.chars(), face.fnt(), 0xFFFFFFFF, 0x00FF00A0, 320,
					240, 0, 0)
				: textRenderProjected(g, &x, &y, lines[i].c_str(), face.chars(), face.fnt(), 0xFFFFFFFF, 320, 240, 0, 0);
		}
		g = text0f153780(g);
		g->words.w0 = 0xB8000000;
		g->words.w1 = 0;
		textResetBlends();
		return g + 1;
	}
};

void limitNote(const std::string &label, double seconds, double limitPercent)
{
	const double percent = 100.0 * seconds / framebudget::kFrameSeconds;
	char text[128];
	snprintf(text, sizeof(text), "; limit %.0f %% (%.3g ms), %.3g of the limit", limitPercent,
		framebudget::kFrameSeconds * limitPercent * 10.0, percent / limitPercent);
	framebudget::lines()[label] += text;
	benchrow::rows()[label].goal = limitPercent / 100.0;
}

void BM_TextBuild(benchmark::State &state)
{
	viSetSize(320, 240);
	static Screen screen;
	const bool hud = state.range(0) == 0;
	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		benchmark::DoNotOptimize(screen.build(hud));
		frames++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const std::string label = std::string("text build, ") + (hud ? "HUD style" : "menu style");
	framebudget::share(state, label, frames ? seconds / (double)frames : 0.0);
	limitNote(label, frames ? seconds / (double)frames : 0.0, 2.0);
}

void BM_TextInterpret(benchmark::State &state)
{
	viSetSize(320, 240);
	static Screen screen;
	const bool hud = state.range(0) == 0;
	gfxTestResetRenderer();
	static GfxRenderingAPI api = gfxnull::makeNullApi();
	gfx_rapi = &api;
	gfxTestSetDimensions(1920, 1080, 320, 240);
	Gfx *end = screen.build(hud);
	state.counters["cmds/frame"] = (double)(end - screen.buf.data());
	size_t frames = 0;
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		gfx_sp_reset();
		gfx_run_dl(screen.buf.data());
		gfx_flush();
		frames++;
	}
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	const std::string label = std::string("text interpretation, ") + (hud ? "HUD style" : "menu style");
	framebudget::share(state, label, frames ? seconds / (double)frames : 0.0);
	limitNote(label, frames ? seconds / (double)frames : 0.0, 15.0);
}

} // namespace

BENCHMARK(BM_TextBuild)->Arg(0)->Arg(1);
BENCHMARK(BM_TextInterpret)->Arg(0)->Arg(1);
