// One view's sky work: skyRender with clouds and water, three suns with
// their probes, skyRenderArtifacts with three lens flares, and starsRender
// over the 1600 stars of stage 0x4e, as a share of a 60 Hz frame. The
// reference beside it is the view's clear alone: a 320 x 220 16-bit colour
// buffer filled with the sky colour by a plain loop, the least a sky costs.
// Goal: at most 1 % of the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "boot.h"
#include "frame_budget.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/bgrender.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/sky.h"
#include "game/stars.h"
#include "game/zbuf.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "sky_view.h"

/* The probes' line of sight: always clear (no stage geometry here). */
extern "C" s32 __wrap_shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d)
{
	(void)gunpos2d, (void)gundir2d, (void)gunpos3d, (void)gundir3d, (void)endpos3d;
	return 1;
}

namespace {

struct View {
	std::vector<u8> heap = std::vector<u8>(64u * 1024 * 1024);
	std::vector<u16> zbuf = std::vector<u16>(ZBUF_WIDTH * ZBUF_HEIGHT);
	std::vector<Gfx> gdl = std::vector<Gfx>(65536);
	sun suns[3] = {};
	Mtxf persp = {};
	// Looking a little up, so the suns, clouds, water and most stars show at once.
	coord pos = {{{0, 0, 0}}}, look = {{{0, 0.2f, -0.98f}}}, up = {{{0, 0.98f, 0.2f}}};

	/* The frame's camera matrices live in display memory: the view sets them after each swap. */
	void frame()
	{
		gfxSwapBuffers();
		playerAllocateMatrices(&pos, &look, &up);
	}

	View()
	{
		qvtest::skyViewSetUp(heap, &persp);

		player *p = g_Vars.currentplayer;
		p->cam_pos = pos;
		p->cam_look = look;

		g_Env.sky_r = 40;
		g_Env.sky_g = 80;
		g_Env.sky_b = 120;
		g_Env.clouds_enabled = 1;
		g_Env.clouds_scale = 1000;
		g_Env.clouds_r = 200;
		g_Env.water_enabled = 1;
		g_Env.water_scale = -1000;
		g_Env.water_b = 200;
		for (s32 i = 0; i < 3; i++) {
			suns[i] = {1, 255, 220, 150, {(f32)(i - 1) * 300, 400, -2000}, 40, 60};
		}
		g_Env.numsuns = 3;
		g_Env.suns = suns;
		g_ZbufPtr1 = zbuf.data();
		g_ZbufWidth = ZBUF_WIDTH;
		g_ZbufHeight = ZBUF_HEIGHT;
		g_Vars.lvupdate240 = 4;
		rngSetSeed(7);
		starsReset();
	}
};

View &view()
{
	static View v;
	return v;
}

void BM_SkyView(benchmark::State &state)
{
	View &v = view();
	size_t cmds = 0;
	double seconds = 0;
	for (auto _ : state) {
		v.frame();
		const auto t0 = std::chrono::steady_clock::now();
		Gfx *g = skyRender(v.gdl.data());
		g = starsRender(g);
		g = skyRenderSuns(g, 0);
		g = skyRenderArtifacts(g);
		artifactsTick();
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		cmds = (size_t)(g - v.gdl.data());
		benchmark::DoNotOptimize(g);
	}
	state.counters["commands"] = (double)cmds;
	size_t stars = 0, flares = 0;
	for (size_t i = 0; i < cmds; i++) {
		stars += (v.gdl[i].words.w0 >> 24) == 0xf6;
		flares += v.gdl[i].words.w0 == 0xfcff9bffu;
	}
	state.counters["stars"] = (double)stars;
	state.counters["flare_parts"] = (double)flares / 2;

	// The reference: the view's clear by a plain loop.
	std::vector<u16> colour(320 * 220);
	const auto r0 = std::chrono::steady_clock::now();
	const int reps = 200;
	for (int r = 0; r < reps; r++) {
		for (u16 &px : colour) {
			px = (u16)(0x2a9f + r);
		}
		benchmark::DoNotOptimize(colour.data());
	}
	const double ref = std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count() / reps;
	framebudget::shareBeside(state, "sky view (clouds, water, 3 suns and flares, 1600 stars; goal <= 1 %)",
		seconds / (double)state.iterations(), "320x220 clear", ref);
}
BENCHMARK(BM_SkyView)->Unit(benchmark::kMicrosecond);

} // namespace
