/*
 * One frame of the menu render pass with the success background (its 280
 * particles), fading into the blur, and the HUD piece: the display-list
 * building beside a plain loop that writes the same commands, vertices and
 * colours (recorded from one pass) into buffers of its own. Goal: at most 3x.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_pairs.h"
#include "boot.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menurender.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"

namespace {

struct Pass {
	std::vector<Gfx> buf = std::vector<Gfx>(64 * 1024);
	std::vector<Gfx> cmds;
	std::vector<Vtx> vtx;
	std::vector<u32> cols;

	Pass()
	{
		g_MempHeapSize = 64u * 1024 * 1024;
		g_MempHeap = (u8 *)calloc(1, g_MempHeapSize);
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		gfxReset();
		viSetSize(320, 240);
		viSetViewSize(320, 240);
		memset(&g_MenuData, 0, sizeof(g_MenuData));
		g_MenuData.bg = MENUBG_SUCCESS;
		g_MenuData.nextbg = MENUBG_BLUR;
		g_MenuData.bgfrac = 0.5f;
		g_MenuData.bannernum = -1;
		g_MenuData.root = MENUROOT_MAINMENU;
		g_MenuData.hudpiecepending = 1;
		g_Vars.diffframe240f = 4.0f;
		g_Vars.diffframe60 = 1;

		// The reference writes what one pass wrote: its commands, and the
		// vertices and colours they name.
		Gfx *end = frame();
		for (Gfx *g = buf.data(); g < end; g++) {
			cmds.push_back(*g);
			const u32 op = (u32)g->words.w0 >> 24;
			if (op == 0x04) {
				const Vtx *v = (const Vtx *)g->words.w1;
				vtx.insert(vtx.end(), v, v + ((g->words.w0 & 0xffff) / sizeof(Vtx)));
			} else if (op == 0x07) {
				const u32 *c = (const u32 *)g->words.w1;
				cols.insert(cols.end(), c, c + ((g->words.w0 & 0xffff) / 4));
			}
		}
	}
	Gfx *frame()
	{
		gfxSwapBuffers();
		return menuRender(buf.data());
	}
};

Pass &pass()
{
	static Pass p;
	return p;
}

void BM_MenuPassBuild(benchmark::State &state)
{
	Pass &p = pass();
	for (auto _ : state) {
		benchmark::DoNotOptimize(p.frame());
	}
	state.counters["cmds"] = (double)p.cmds.size();
	state.counters["vertices"] = (double)p.vtx.size();
}

void BM_RefPlainLoop(benchmark::State &state)
{
	Pass &p = pass();
	std::vector<Gfx> out(p.cmds.size());
	std::vector<Vtx> vout(p.vtx.size());
	std::vector<u32> cout(p.cols.size());
	for (auto _ : state) {
		for (size_t i = 0; i < p.cmds.size(); i++) {
			out[i].words.w0 = p.cmds[i].words.w0;
			out[i].words.w1 = p.cmds[i].words.w1;
		}
		for (size_t i = 0; i < p.vtx.size(); i++) {
			vout[i].x = p.vtx[i].x;
			vout[i].y = p.vtx[i].y;
			vout[i].z = p.vtx[i].z;
			vout[i].flags = 0;
			vout[i].colour = p.vtx[i].colour;
			vout[i].s = p.vtx[i].s;
			vout[i].t = p.vtx[i].t;
		}
		for (size_t i = 0; i < p.cols.size(); i++) {
			cout[i] = p.cols[i];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::DoNotOptimize(vout.data());
		benchmark::DoNotOptimize(cout.data());
		benchmark::ClobberMemory();
	}
}

} // namespace

BENCHMARK(BM_MenuPassBuild);
BENCHMARK(BM_RefPlainLoop);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Menu render pass: one frame's display list",
		{{"pass vs plain loop", "BM_MenuPassBuild", "BM_RefPlainLoop", 3.0}});
	benchmark::Shutdown();
	return 0;
}
