// The in-match overlays' cost on the headless GUI back-end at 1920 x 1080,
// as a share of a 60 Hz frame (goal: at most 3 %): the score panel with two
// rows and a timer, a full kill feed of twelve lines, four subtitles and the
// open radial quick menu with nine labelled slots. The open radial menu
// hides the feed, so the feed is drawn with the menu read as closed and the
// menu then with it open. The bridge rows they read are answered through the
// linker's wrapping; layout and draw lists are built through the real
// render functions; nothing is sent to a GPU.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include "game/mplayer.h"
#include "qvgui.h"
#include "qvgui_bench_frame.h"
#include "qvgui_hud_internal.h"
#include "qvgui_imgui.h"
#include "qvgui_theme.h"

namespace {
s32 s_RadialOpen;
mpchrconfig s_Chrs[2];
} // namespace

extern "C" {
s32 __wrap_qvguiPauseGetNormMplayerIsRunning(void) { return 1; }
s32 __wrap_qvguiPauseGetPaused(void) { return 0; }
s32 __wrap_qvguiHudIsTeamsEnabled(void) { return 0; }
s32 __wrap_qvguiHudGetScoreLimit(void) { return 9; }
s32 __wrap_qvguiHudGetTimeLimitTicks(void) { return 60 * 60 * 10; }
s32 __wrap_qvguiHudGetRadarRect(f32 *x, f32 *y, f32 *w, f32 *h)
{
	*x = 0.44375f;
	*y = 0.425f;
	*w = 0.1125f;
	*h = 0.15f;
	return 1;
}
s32 __wrap_mpGetPlayerRankings(ranking *out)
{
	for (s32 i = 0; i < 2; i++) {
		out[i] = ranking{};
		out[i].mpchr = &s_Chrs[i];
		out[i].score = 7 - 3 * i;
	}
	return 2;
}
s32 __wrap_qvguiSubtitlesSnapshot(qvguiSubtitleEntry *out, s32 capacity)
{
	static const char *const texts[4] = { "The first line of what is being said, long enough to wrap once on the panel.",
		"A second speaker answers.", "A third line, plain.", "And a fourth one to fill the panel." };
	s32 n = 0;
	for (; n < 4 && n < capacity; n++) {
		out[n] = qvguiSubtitleEntry{};
		out[n].text = texts[n];
		out[n].textcolour = 0xFFFFFFFF;
		out[n].glowcolour = 0x00FF00FF;
		out[n].opacity = 255;
	}
	return n;
}
s32 __wrap_qvguiActiveMenuIsOpen(void) { return s_RadialOpen; }
f32 __wrap_qvguiActiveMenuRadialGetAlphaFrac(void) { return 1.0f; }
void __wrap_qvguiActiveMenuRadialGetOuterDiamondScreen(f32 winW, f32 winH, f32 *xs, f32 *ys)
{
	const f32 px[4] = { winW / 2, winW / 2 + 400, winW / 2, winW / 2 - 400 };
	const f32 py[4] = { winH / 2 - 300, winH / 2, winH / 2 + 300, winH / 2 };
	memcpy(xs, px, sizeof(px));
	memcpy(ys, py, sizeof(py));
}
f32 __wrap_qvguiActiveMenuRadialGetSlotWidthPx(f32 winW) { return winW / 4; }
s32 __wrap_qvguiActiveMenuRadialIsCramped(void) { return 0; }
s32 __wrap_qvguiActiveMenuRadialIsEditMode(void) { return 0; }
s32 __wrap_qvguiActiveMenuRadialGetLocalPlayerCount(void) { return 1; }
s32 __wrap_qvguiActiveMenuRadialGetSlotNum(void) { return 1; }
s32 __wrap_qvguiActiveMenuRadialQuerySlot(s32 slot, f32 winW, f32 winH, f32 *cx, f32 *cy, u32 *flags, char *label,
	s32 labelSize, s32 *mode)
{
	*cx = winW / 2 + (f32)(slot % 3 - 1) * 260;
	*cy = winH / 2 + (f32)(slot / 3 - 1) * 200;
	*flags = slot == 2 ? 2 : 0;
	*mode = slot == 1 ? 1 : 0;
	snprintf(label, (size_t)labelSize, "Slot %d", slot);
	return 1;
}
void __wrap_qvguiActiveMenuRadialGetSelectionCenterScreen(f32 winW, f32 winH, f32 *x, f32 *y)
{
	*x = winW / 2;
	*y = winH / 2 - 200;
}
void __wrap_qvguiActiveMenuRadialGetSelectionPulseRGBA(u8 *r, u8 *g, u8 *b, u8 *a)
{
	*r = 255;
	*g = *b = 127;
	*a = 255;
}
}

namespace {

void frame()
{
	qvguibench::frame([] {
		qvguiHudRender(1920, 1080);
		s_RadialOpen = 0;
		qvguiMpIngameRender(1920, 1080);
		s_RadialOpen = 1;
		qvguiActiveMenuRadialRender(1920, 1080);
		qvguiSubtitlesRender(1920, 1080);
	});
}

void BM_HudOverlays(benchmark::State &state)
{
	snprintf(s_Chrs[0].name, sizeof(s_Chrs[0].name), "Leader");
	snprintf(s_Chrs[1].name, sizeof(s_Chrs[1].name), "Second");
	for (s32 i = 0; i < 12; i++) {
		char a[16], v[16];
		snprintf(a, sizeof(a), "Attacker %d", i);
		snprintf(v, sizeof(v), "Victim %d", i);
		qvguiKillfeedPush(a, i % 8, v, (i + 1) % 8, i == 5);
	}
	qvguibench::run(state, "GUI: score panel, 12 feed lines, 4 subtitles, open radial menu (goal <= 3 %)", frame);
}

} // namespace

BENCHMARK(BM_HudOverlays)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	return qvguibench::runAll(argc, argv);
}
