// Every view effect of a four-player split-screen frame: per 160 x 110 view the motion blur, the static, both
// interlaces, the zoom blur, the two opening effects, night vision, the IR lens with its binocular mask, the
// horizon scanner, the drone's lens (shutter half shut, laser-door flicker) and its read-out, each started as
// its view's first guarded effect so that all of them draw. Goal: at most 1 % of the 16.7 ms frame together, with
// no heap allocation (counted through the sanitizer's hooks where the build has them). Framebuffer support, the
// texts, the input, the frame's pools and the overlay projection are plain stand-ins here: what is measured is the
// effects' own work.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "frame_budget.h"
#include "game/bview.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvsched.h"

extern "C" {
s32 __wrap_videoFramebuffersSupported(void) { return 1; }
s32 __wrap_videoGetNativeWidth(void) { return 640; }
s32 __wrap_videoGetNativeHeight(void) { return 440; }
s32 __wrap_roomGetFinalBrightness(s32) { return 100; }
void __wrap_skySetOverexposure(s32, s32, s32) {}
s32 __wrap_playerGetCount(void) { return 4; }
u8 __wrap_optionsGetScreenSplit(void) { return 0; }
s32 __wrap_optionsGetControlMode(s32) { return 0; }
char *__wrap_langGet(s32)
{
	static char text[] = "LABEL";
	return text;
}
void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *, struct font *, s32)
{
	*textheight = 7;
	*textwidth = 4 * (s32)strlen(text);
}
Gfx *__wrap_textRender(Gfx *gdl, s32 *x, s32 *, const char *text, struct fontchar *, struct font *, u32, u32, s32,
		s32, s32, s32)
{
	*x += 4 * (s32)strlen(text);
	return gdl;
}
Gfx *__wrap_textRenderProjected(Gfx *gdl, s32 *x, s32 *, const char *text, struct fontchar *, struct font *, u32,
		s32, s32, s32, s32)
{
	*x += 4 * (s32)strlen(text);
	return gdl;
}
s32 __wrap_actionHeld(s32, s32 action) { return action == 16; }
s32 __wrap_actionPressed(s32, s32) { return 0; }
f32 __wrap_actionValue(s32, s32) { return 0.5f; }
Vtx g_BenchVertices[4 * 4 * 34];
u32 g_BenchColours[4 * 2 * 34];
s32 g_BenchNumVertices, g_BenchNumColours;
Vtx *__wrap_gfxAllocateVertices(u32 count)
{
	if (g_BenchNumVertices + (s32)count > (s32)(sizeof(g_BenchVertices) / sizeof(Vtx))) {
		return nullptr;
	}
	g_BenchNumVertices += (s32)count;
	return &g_BenchVertices[g_BenchNumVertices - (s32)count];
}
u32 *__wrap_gfxAllocateColours(s32 count)
{
	if (g_BenchNumColours + count > (s32)(sizeof(g_BenchColours) / sizeof(u32))) {
		return nullptr;
	}
	g_BenchNumColours += count;
	return &g_BenchColours[g_BenchNumColours - count];
}
Gfx *__wrap_func0f0d479c(Gfx *gdl) { return gdl; }
Gfx *__wrap_func0f0d49c8(Gfx *gdl) { return gdl; }
}

namespace {

struct Scene {
	player players[4] = {};
	playerstats stats[4] = {};
	prop playerprops[4] = {};
	prop droneprops[4] = {};
	chrdata dronechrs[4] = {};
	eyespy spies[4] = {};
};

void s_setUp(Scene &s)
{
	for (s32 i = 0; i < 4; i++) {
		player &p = s.players[i];
		s.playerprops[i].rooms[0] = 3;
		p.prop = &s.playerprops[i];
		p.cam_look = {{{0.3f, 0, 0.95f}}};
		p.eyespy = &s.spies[i];
		p.eyespydarts = 3;
		s.spies[i].prop = &s.droneprops[i];
		s.spies[i].mode = (u8)(i % 3);
		s.spies[i].height = 120;
		s.spies[i].theta = 200;
		s.spies[i].verta = 20;
		s.droneprops[i].chr = &s.dronechrs[i];
		s.droneprops[i].pos = {{{10, 0, 5}}};
		s.stats[i].mpindex = i;
		g_Vars.players[i] = &p;
	}
	for (s32 i = 0; i < 4; i++) {
		g_Menus[i].curdialog = nullptr;
	}
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	g_BlurFbDirty = 0;
	viSetFovY(60.0f);
}

/* One frame: the four views, every effect in each. */
Gfx *s_frame(Scene &s, Gfx *gdl)
{
	g_BenchNumVertices = g_BenchNumColours = 0;
	for (s32 n = 0; n < 4; n++) {
		g_Vars.currentplayer = &s.players[n];
		g_Vars.currentplayerstats = &s.stats[n];
		g_Vars.currentplayernum = n;
		viSetViewPosition((s16)(n % 2 * 160), (s16)(n / 2 * 110));
		viSetViewSize(160, 110);

		bviewSetMotionBlur(120);
		gdl = bviewDrawMotionBlur(gdl, 0xFFFFFFFF, 255);
		gdl = bviewDrawStatic(gdl, 0x4FFFFFFF, 128);
		gdl = bviewDrawSlayerRocketInterlace(gdl, 0xFFFFFFFF, 255);
		bviewSetMotionBlur(0);
		gdl = bviewDrawFilmInterlace(gdl, 0xFFFFFFFF, 255);
		bviewSetMotionBlur(0);
		gdl = bviewDrawZoomBlur(gdl, 0xFFFFFFFF, 128, 1.05f, 1.05f);
		bviewSetMotionBlur(0);
		gdl = bviewDrawIntroFaderBlur(gdl, 0);
		bviewSetMotionBlur(0);
		gdl = bviewDrawIntroText(gdl);
		bviewSetMotionBlur(0);
		gdl = bviewDrawNvLens(gdl);
		gdl = bviewDrawNvBinoculars(gdl);
		bviewSetMotionBlur(0);
		gdl = bviewDrawIrLens(gdl);
		gdl = bviewDrawIrBinoculars(gdl);
		bviewSetMotionBlur(0);
		gdl = bviewDrawHorizonScanner(gdl);
		bviewSetMotionBlur(0);
		gdl = bviewDrawFisheye(gdl, 0xFFFFFFFF, 255, 6, 50, 4);
		gdl = bviewDrawEyespyMetrics(gdl);
	}
	g_Vars.currentplayer = nullptr;
	g_Vars.currentplayerstats = nullptr;
	return gdl;
}

void BM_ViewEffectsFourPlayerFrame(benchmark::State &state)
{
	static Scene scene;
	static std::vector<Gfx> gfx(64 * 1024);
	s_setUp(scene);
	s64 commands = s_frame(scene, gfx.data()) - gfx.data();
	const bool counting = alloccount::available();
	if (counting) {
		alloccount::start();
	}
	double total = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		Gfx *end = s_frame(scene, gfx.data());
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		benchmark::DoNotOptimize(end);
	}
	const long allocs = counting ? alloccount::stop() : -1;
	state.counters["allocs"] = (double)allocs;
	state.counters["commands"] = (double)commands;
	const std::string label = counting
		? "every view effect of a four-player split frame (limit 1 %; heap allocations: " + std::to_string(allocs) +
				", limit 0)"
		: "every view effect of a four-player split frame (limit 1 %; allocations not counted in this build)";
	framebudget::share(state, label, state.iterations() ? total / (double)state.iterations() : 0);
	state.counters["ratio"] = state.counters["frame%"] / 1.0;
}

} // namespace

BENCHMARK(BM_ViewEffectsFourPlayerFrame)->Unit(benchmark::kMicrosecond);
