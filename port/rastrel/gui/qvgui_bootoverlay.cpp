/*
 * The boot progress overlay.
 *
 * While the boot job runs on the worker pool the main thread only pumps
 * this overlay: each pump runs one renderer overlay frame whose callback
 * draws a GUI frame with a full-screen background, a centred panel with
 * the phase, a status line, a bar and a percentage, then ends the renderer
 * frame (buffer swap). The shown progress eases up by 30 % of the gap per
 * frame but follows a drop (a phase restarting) at once. Colours come from
 * the active palette.
 */
#include "qvgui_bootoverlay.h"

#include <SDL2/SDL.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bootprogress.h"
#include "bootsvc.h"
#include "gfx_pc.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl2.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_style.h"
#include "system.h"

// Turns a boot progress snapshot into one drawn frame and remembers where each piece went.
// qvguiBootOverlayInit must come first, since the pump only sleeps until then; after that the pump
// hands s_drawFrame to the renderer, which takes a snapshot and passes it with the display size to
// qvguiBootOverlayDraw. The eased progress and the layout are statics that last from frame to
// frame, so the layout getter reports the last frame drawn. With no GUI backends running the frame
// is still built, but its draw data is not submitted.
static bool s_Initialized;
static double s_StartTime;
static f32 s_DisplayedProgress;
static QvguiBootOverlayLayout s_Layout;

static double s_seconds(void)
{
	return (double)SDL_GetTicks64() / 1000.0;
}

void qvguiBootOverlayInit(void)
{
	// A repeated call must not restart the clock or throw the eased progress back to 0.
	if (s_Initialized) {
		return;
	}
	s_Initialized = true;
	s_StartTime = s_seconds();
	s_DisplayedProgress = 0.0f;
	sysLogPrintf(LOG_NOTE, "BOOT_OVERLAY: ready");
}

void qvguiBootOverlayShutdown(void)
{
	if (!s_Initialized) {
		return;
	}
	s_Initialized = false;
	sysLogPrintf(LOG_NOTE, "BOOT_OVERLAY: dismissed (visible for %.2fs)", s_seconds() - s_StartTime);
}

void qvguiBootOverlayGetLayout(QvguiBootOverlayLayout *out)
{
	if (out) {
		*out = s_Layout;
	}
}

void qvguiBootOverlayDraw(const boot_progress_snapshot_t *snap, f32 W, f32 H)
{
	if (!snap || !ImGui::GetCurrentContext()) {
		return;
	}
	const f32 target = snap->overall_progress;
	if (target > s_DisplayedProgress) {
		// The step depends on frames, not on time: from 0 towards 1 the bar shows 0.3, then 0.51,
		// then 0.657.
		s_DisplayedProgress += (target - s_DisplayedProgress) * 0.3f;
	} else {
		s_DisplayedProgress = target;
	}
	const u32 *pal = qvguiGetActivePaletteRaw();
	const ImU32 fill = qvguiRgbaToImU32(pal[QVPAL_DIALOG_BORDER2], -1);
	const ImU32 track = qvguiRgbaToImU32(pal[QVPAL_DIALOG_TITLEBG], -1);
	const ImU32 border = qvguiRgbaToImU32(pal[QVPAL_DIALOG_BORDER1], -1);
	const ImU32 text = qvguiRgbaToImU32(pal[QVPAL_DIALOG_TITLEFG], -1);
	const ImU32 dim = qvguiRgbaToImU32(pal[QVPAL_ITEM_DISABLED], -1);

	ImDrawList *bg = ImGui::GetBackgroundDrawList();
	// The backdrop and the panel fill are fixed colours; the border, bar and text follow the
	// palette.
	bg->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), 0xFF140800u);

	QvguiBootOverlayLayout &L = s_Layout;
	// Narrow displays keep a margin of 24 on each side: W 700 gives a panel 652 wide at x 24, W
	// 760 gives 640 at x 60.
	L.panelW = W < 760.0f ? W - 48.0f : 640.0f;
	L.panelH = 148.0f;
	L.panelX = (W - L.panelW) / 2.0f;
	// Lifted above the centre by 4 % of the height: for H 720 that is 286 - 28.8 = 257.2.
	L.panelY = (H - 148.0f) / 2.0f - 0.04f * H;
	bg->AddRectFilled(ImVec2(L.panelX, L.panelY), ImVec2(L.panelX + L.panelW, L.panelY + L.panelH), 0xEC261200u, 8.0f);
	bg->AddRect(ImVec2(L.panelX, L.panelY), ImVec2(L.panelX + L.panelW, L.panelY + L.panelH), border, 8.0f, 0, 1.0f);

	L.barX = L.panelX + 28.0f;
	L.barW = L.panelW - 56.0f;
	L.barY = L.panelY + 88.0f;
	L.barH = 16.0f;
	const ImVec2 b0(L.barX, L.barY), b1(L.barX + L.barW, L.barY + L.barH);
	bg->AddRectFilled(b0, b1, track, 4.0f);
	L.fillW = L.barW * s_DisplayedProgress;
	// Progress below 0 or above 1 must not draw outside the track.
	L.fillW = L.fillW < 0.0f ? 0.0f : (L.fillW > L.barW ? L.barW : L.fillW);
	if (L.fillW > 0.0f) {
		bg->AddRectFilled(b0, ImVec2(L.barX + L.fillW, b1.y), fill, 4.0f);
	}
	bg->AddRect(b0, b1, border, 4.0f, 0, 1.0f);
	L.displayed = s_DisplayedProgress;

	ImFont *font = ImGui::GetFont();
	const char *phase = snap->phase_label[0] ? snap->phase_label : "Loading...";
	bg->AddText(font, 22.0f, ImVec2(L.barX, L.panelY + 22.0f), text, phase);
	// A total of 0 or less means the phase has nothing to count. Otherwise 3 of 12 reads "label
	// (3 / 12)", or just "3 / 12" without a label.
	if (snap->current_total <= 0) {
		snprintf(L.status, sizeof(L.status), "%s", snap->status_label);
	} else if (snap->status_label[0]) {
		snprintf(L.status, sizeof(L.status), "%s  (%d / %d)", snap->status_label, snap->current_value,
				snap->current_total);
	} else {
		snprintf(L.status, sizeof(L.status), "%d / %d", snap->current_value, snap->current_total);
	}
	if (L.status[0]) {
		bg->AddText(font, 16.0f, ImVec2(L.barX, L.barY - 26.0f), dim, L.status);
	}
	snprintf(L.percent, sizeof(L.percent), "%d%%", (int)lroundf(100.0f * s_DisplayedProgress));
	// Measured first because the text is right-aligned to the end of the bar and its width changes
	// with the number.
	const ImVec2 pw = font->CalcTextSizeA(22.0f, FLT_MAX, 0.0f, L.percent);
	bg->AddText(font, 22.0f, ImVec2(L.barX + L.barW - pw.x, L.panelY + 22.0f), text, L.percent);
}

static void s_drawFrame(void *user)
{
	(void)user;
	const bool backends = qvguiBackendsRunning() != 0;
	if (backends) {
		ImGui_ImplOpenGL3_NewFrame();
		ImGui_ImplSDL2_NewFrame();
	} else {
		// No backend supplies the frame time here, and ImGui::NewFrame needs a positive one.
		ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
	}
	ImGui::NewFrame();
	ImVec2 size = ImGui::GetIO().DisplaySize;
	// Only the overlay's own layout uses this fallback size; ImGui's display size stays as it was.
	if (size.x <= 0.0f || size.y <= 0.0f) {
		size = ImVec2(1280.0f, 720.0f);
	}
	boot_progress_snapshot_t snap;
	bootProgressSnapshot(&snap);
	qvguiBootOverlayDraw(&snap, size.x, size.y);
	ImGui::Render();
	if (backends) {
		qvguiRenderDrawData(ImGui::GetDrawData());
	}
}

void qvguiBootOverlayPump(void)
{
	// The sleep keeps a caller that pumps in a loop from spinning while there is nothing to draw.
	if (g_NetDedicated || !s_Initialized || !qvguiIsInitialized()) {
		SDL_Delay(16);
		return;
	}
	gfx_run_boot_overlay_frame(s_drawFrame, nullptr);
	gfx_end_frame();
	if (!qvguiBackendsRunning()) {
		SDL_Delay(16); // nothing paces a headless frame
	}
}
