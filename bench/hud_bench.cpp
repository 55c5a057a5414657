// The HUD of four split-screen players in a match for one frame: the
// message tick and, per player, the magazine and reserve gauges animating
// after a shot, the open health bar with its three bands, the radar with
// eight blips (three players, four simulants and the player) and the
// player's two messages on screen (eight in all), and the sight of a gun
// locked onto four targets (their boxes closing in, numbered) over the
// default aimer, as a share of the 16.7 ms frame. Goal: at most 2 %, with no
// heap allocation (counted through the sanitizer's hooks where the build has
// them).
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>

#include <string>
#include <vector>

#include "alloc_count.h"
#include "bench_quiet.h"
#include "boot.h"
#include "frame_budget.h"
#include "framesvc.h"
#include "game/bgun_hud.h"
#include "game/gamefile_svc.h"
#include "game/gfx.h"
#include "game/guntypes.h"
#include "game/healthbar.h"
#include "game/hudmsg.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/radar.h"
#include "game/sight.h"
#include "game/weapontypes.h"
#include "game/chr.h"
#include "game/setupsvc.h"
#include "bootsvc.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "text_font_fixture.h"

extern "C" {
s32 __wrap_psIsChannelFree(s32) { return 0; }
s32 __wrap_psGetSubtitleOpacity(s32) { return 255; }
s32 __wrap_psGetDuration60(s32) { return -1; }
struct sndstate *__wrap_sndStart(s32, s16, struct sndstate **, s32, s32, f32, s32, s32) { return nullptr; }
s32 __wrap_lvGetSlowMotionType(void) { return 0; }
/* The storm tint and the gassed area are the weather library's, not linked here. */
Gfx *__wrap_nbombRenderOverlay(Gfx *gdl) { return gdl; }
Gfx *__wrap_gasRender(Gfx *gdl) { return gdl; }
/* Every player's gun locks onto up to four targets. */
struct invaimsettings *__wrap_gsetGetAimSettings(struct gset *)
{
	static invaimsettings aim = [] {
		invaimsettings a = {};
		a.tracktype = 4;
		return a;
	}();
	return &aim;
}
/* The nerve-gas count lives with the stage loop, not linked here. */
s32 g_NbombsActive;
/* The match's simulants live with the main loop, not linked here. */
struct chrdata *g_MpBotChrPtrs[MAX_MPBOTS];
/* No movement frame runs here: the input stage is not linked. */
void bmoveProcessInput(s32, s32, s32, s32) {}
}

namespace {

constexpr s32 kPlayers = 4;

void s_setUp(void)
{
	static textfix::Face face{textfix::blockFont()};
	static std::vector<u8> heap(64u * 1024 * 1024);
	g_MempHeap = heap.data();
	g_MempHeapSize = (u32)heap.size();
	mempInit();
	mempSetHeap(g_MempHeap, g_MempHeapSize);
	mempResetPool(MEMPOOL_STAGE);
	g_FontHandelGothicXs = g_FontHandelGothicSm = g_FontHandelGothicMd = g_FontNumeric = face.fnt();
	g_CharsHandelGothicXs = g_CharsHandelGothicSm = g_CharsHandelGothicMd = g_CharsNumeric = face.chars();
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	g_Vars.mplayerisrunning = 1;
	g_Vars.tickmode = TICKMODE_NORMAL;
	g_Vars.lvupdate60 = 1;
	g_Vars.normmplayerisrunning = 1;
	playermgrAllocatePlayers(kPlayers);
	static prop props[kPlayers + 4];
	static chrdata chrs[kPlayers + 4];
	for (s32 i = 0; i < kPlayers + 4; i++) {
		props[i].type = PROPTYPE_CHR;
		props[i].chr = &chrs[i];
		chrs[i].prop = &props[i];
		props[i].pos.x = (f32)(i * 700);
		props[i].pos.z = (f32)(i * 300);
	}
	g_BotCount = 4;
	for (s32 i = 0; i < 4; i++) {
		g_MpBotChrPtrs[i] = &chrs[kPlayers + i];
	}
	for (auto &cfg : g_PlayerConfigsArray) {
		cfg.base.displayoptions |= 0x4;
	}
	gfxReset();
	hudmsgsReset();
	for (s32 i = 0; i < kPlayers; i++) {
		setCurrentPlayerNum(i);
		player *p = g_Vars.players[i];
		p->viewleft = (s16)((i & 1) * 160);
		p->viewtop = (s16)((i >> 1) * 110);
		p->viewwidth = 160;
		p->viewheight = 110;
		p->healthshowmode = 2;
		p->apparenthealth = 0.6f;
		p->apparentarmour = 0.4f;
		p->prop = &props[i];
		p->varekhealth = 1.0f;
		p->crosspos[0] = (f32)(p->viewleft + 80);
		p->crosspos[1] = (f32)(p->viewtop + 55);
		p->lastsighton = 1;
		for (s32 k = 0; k < 4; k++) {
			trackedprop &t = p->trackedprops[k];
			t.prop = &props[(i + 1 + k) % (kPlayers + 4)];
			t.x1 = (s16)(p->viewleft + 20 + 30 * k);
			t.y1 = (s16)(p->viewtop + 30);
			t.x2 = (s16)(t.x1 + 16);
			t.y2 = (s16)(t.y1 + 30);
		}
		// Two messages per player at different places: one at the top, one in the middle.
		hudmsgCreate(("PLAYER " + std::to_string(i) + " SCORED").c_str(), 5);
		hudmsgCreate(("ROUND " + std::to_string(i)).c_str(), 1);
	}
	for (s32 i = 0; i < 200; i++) {
		hudmsgsTick();
	}
	setCurrentPlayerNum(0);
}

void s_frame(std::vector<Gfx> &gfx, s32 frame)
{
	gfxSwapBuffers();
	hudmsgsTick();
	for (s32 i = 0; i < kPlayers; i++) {
		setCurrentPlayerNum(i);
		player *p = g_Vars.players[i];
		Gfx *gdl = gfx.data();
		const s32 rounds = 30 - (frame / 20) % 30;
		gdl = bgunDrawHudGauge(gdl, 130, 40, 135, 87, &p->hands[0].abmag, rounds, 30, 0x00300080, 0x00ff0040, 0);
		gdl = bgunDrawHudGauge(gdl, 130, 87, 135, 113, &p->gunctrl.abmag, 200 - rounds, 300, 0x00403080,
			0x00ffc040, 1);
		gdl = healthbarDraw(gdl, nullptr, 0, 0);
		gdl = radarRender(gdl);
		gdl = hudmsgsRender(gdl);
		for (s32 k = 0; k < 4; k++) {
			p->targetset[k] = (u16)((frame * 4 + 40 * k) % 120); // the boxes keep closing in
		}
		gdl = sightDraw(gdl, 1, 0);
		benchmark::DoNotOptimize(gdl);
	}
	setCurrentPlayerNum(0);
}

void BM_HudFourSplitScreenPlayers(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	s_setUp();
	static std::vector<Gfx> gfx(64 * 1024);
	s32 frame = 0;
	s_frame(gfx, frame++);
	const bool counting = alloccount::available();
	if (counting) {
		alloccount::start();
	}
	double total = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		s_frame(gfx, frame++);
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	}
	const long allocs = counting ? alloccount::stop() : -1;
	state.counters["allocs"] = (double)allocs;
	const std::string label = counting
		? "HUD of four split-screen players with radars and sights (limit 2 %; heap allocations: " + std::to_string(allocs) + ", limit 0)"
		: "HUD of four split-screen players with radars and sights (limit 2 %; allocations not counted in this build)";
	framebudget::share(state, label, state.iterations() ? total / (double)state.iterations() : 0);
}

} // namespace

BENCHMARK(BM_HudFourSplitScreenPlayers)->Unit(benchmark::kMicrosecond);
