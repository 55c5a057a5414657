/*
 * The look's settings outside the palette: the title-bar style of the
 * dialog frame, its background texture, the chrome configuration, the
 * content insets and the scanline overlay.
 *
 * The six configuration keys are registered once by qvguiThemeInit (the
 * GUI start-up's theme runtime). The scanline overlay's live switch starts
 * on and follows "Video.Scanlines" from then on; while it is on the GUI
 * draws every frame and lays dark lines over the whole display, spaced by
 * the UI scale so they keep their look at any resolution.
 *
 * Content insets are 2 pixels unless the configured chrome style resolves
 * to a nine-slice with a texture; then the nine-slice's drawn insets keep
 * window contents inside the frame.
 *
 * Index:
 *   [SECTION] state and start-up
 *   [SECTION] title bar, background and chrome configuration
 *   [SECTION] insets and padding
 *   [SECTION] scanlines
 */
#include "qvgui_theme.h"

#include <stdio.h>
#include <string.h>

#include "config.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_style.h"
#include "system.h"
#include "video.h"

#define QVGUI_CHROME_DEFAULT_ID "base:ui_chrome_frame"

// [SECTION] state and start-up

static s32 s_CfgScanlineEnabled = 1;
static f32 s_ScanlineAlpha = 0.5f;
static f32 s_ScanlineVerticalScale = 1.0f;
static s32 s_CfgUiChromeEnabled;
static char s_CfgUiChromeStyleId[64] = QVGUI_CHROME_DEFAULT_ID;
static s32 s_CfgTitleBarStyle;
static s32 s_ScanlineEnabled = 1;
static const char *s_BgTexId;
static bool s_ThemeInitDone;

void qvguiThemeInit(void)
{
	if (s_ThemeInitDone) {
		return;
	}
	s_ThemeInitDone = true;
	configRegisterInt("Video.Scanlines", &s_CfgScanlineEnabled, 0, 1);
	configRegisterFloat("Video.ScanlineAlpha", &s_ScanlineAlpha, 0.0f, 1.0f);
	configRegisterFloat("Video.ScanlineVerticalScale", &s_ScanlineVerticalScale, 0.25f, 4.0f);
	configRegisterInt("Video.UiChromeEnabled", &s_CfgUiChromeEnabled, 0, 1);
	configRegisterString("Video.UiChromeStyleId", s_CfgUiChromeStyleId, sizeof(s_CfgUiChromeStyleId));
	configRegisterInt("Video.UiTitleBarStyle", &s_CfgTitleBarStyle, 0, 4);
	s_ScanlineEnabled = s_CfgScanlineEnabled ? 1 : 0;
	sysLogPrintf(LOG_NOTE, "QVGUI theme: D5.0 early init (scanlines=%s alpha=%.0f%% chrome=%s, textures deferred)",
			s_ScanlineEnabled ? "ON" : "OFF", (double)(s_ScanlineAlpha * 100.0f), s_CfgUiChromeEnabled ? "ON" : "OFF");
}

void qvguiThemeResetForTests(void)
{
	s_ThemeInitDone = false;
}

// The GUI start-up's theme runtime step.
extern "C" void qvguiThemeRuntimeInit(void)
{
	qvguiThemeInit();
}

// [SECTION] title bar, background and chrome configuration

void qvguiThemeSetTitleBarStyle(s32 style)
{
	s_CfgTitleBarStyle = style >= 0 && style <= 4 ? style : 0;
}

s32 qvguiThemeGetTitleBarStyle(void)
{
	if (s_CfgTitleBarStyle < 0 || s_CfgTitleBarStyle > 4) {
		s_CfgTitleBarStyle = 0;
	}
	return s_CfgTitleBarStyle;
}

const char *qvguiThemeGetTitleBarStyleName(s32 style)
{
	static const char *const names[] = { "Classic (gradient)", "Solid", "Vertical Bars", "Scanlines",
		"Diagonal Stripes" };
	return style >= 0 && style <= 4 ? names[style] : names[0];
}

const char *qvguiThemeGetBgTexId(void)
{
	return s_BgTexId;
}

void qvguiThemeSetBgTexId(const char *catalog_id)
{
	s_BgTexId = catalog_id;
}

void qvguiThemeSetUiChromeEnabled(s32 enabled)
{
	s_CfgUiChromeEnabled = enabled != 0 ? 1 : 0;
}

s32 qvguiThemeGetUiChromeEnabled(void)
{
	return s_CfgUiChromeEnabled;
}

void qvguiThemeSetUiChromeStyleId(const char *id)
{
	snprintf(s_CfgUiChromeStyleId, sizeof(s_CfgUiChromeStyleId), "%s", id && id[0] ? id : QVGUI_CHROME_DEFAULT_ID);
}

const char *qvguiThemeGetUiChromeStyleId(void)
{
	return s_CfgUiChromeStyleId;
}

// [SECTION] insets and padding

void qvguiThemeGetContentInset(f32 *out_l, f32 *out_r, f32 *out_t, f32 *out_b)
{
	f32 l = 2.0f, r = 2.0f, t = 2.0f, b = 2.0f;
	QvguiNineSliceInfo ns;
	if (s_CfgUiChromeEnabled && s_CfgUiChromeStyleId[0] && qvguiLookNineSlice(s_CfgUiChromeStyleId, &ns)) {
		l = ns.dst_left > 2.0f ? ns.dst_left : 2.0f;
		r = ns.dst_right > 2.0f ? ns.dst_right : 2.0f;
		t = ns.dst_top > 2.0f ? ns.dst_top : 2.0f;
		b = ns.dst_bottom > 2.0f ? ns.dst_bottom : 2.0f;
	}
	if (out_l) {
		*out_l = l;
	}
	if (out_r) {
		*out_r = r;
	}
	if (out_t) {
		*out_t = t;
	}
	if (out_b) {
		*out_b = b;
	}
}

void qvguiThemeApplyContentInset(f32 *x, f32 *y, f32 *w, f32 *h)
{
	f32 l, r, t, b;
	qvguiThemeGetContentInset(&l, &r, &t, &b);
	if (x) {
		*x += l;
	}
	if (y) {
		*y += t;
	}
	if (w) {
		*w = *w - l - r > 0.0f ? *w - l - r : 0.0f;
	}
	if (h) {
		*h = *h - t - b > 0.0f ? *h - t - b : 0.0f;
	}
}

static f32 s_max(f32 a, f32 b)
{
	return a > b ? a : b;
}

void qvguiThemeResolveContentPad(f32 title_h, f32 base_l, f32 base_t, f32 base_r, f32 base_b, f32 *out_l, f32 *out_t,
		f32 *out_r, f32 *out_b)
{
	f32 l, r, t, b;
	qvguiThemeGetContentInset(&l, &r, &t, &b);
	const f32 breathe = 8.0f * qvguiGetScale();
	if (out_l) {
		*out_l = s_max(base_l, breathe + l);
	}
	if (out_r) {
		*out_r = s_max(base_r, breathe + r);
	}
	if (out_t) {
		*out_t = s_max(title_h + base_t, title_h + t + breathe);
	}
	if (out_b) {
		*out_b = s_max(base_b, breathe + b);
	}
}

void qvguiSetCursorBelowTitle(f32 title_h)
{
	if (!ImGui::GetCurrentContext() || !GImGui->CurrentWindow) {
		return;
	}
	const ImVec2 pad = ImGui::GetStyle().WindowPadding;
	f32 l, t;
	qvguiThemeResolveContentPad(title_h, pad.x, pad.y, pad.x, pad.y, &l, &t, nullptr, nullptr);
	ImGui::SetCursorPos(ImVec2(l, t));
}

// [SECTION] scanlines

void qvguiThemeSetScanlineEnabled(s32 enabled)
{
	s_ScanlineEnabled = s_CfgScanlineEnabled = enabled != 0 ? 1 : 0;
}

s32 qvguiThemeGetScanlineEnabled(void)
{
	return s_ScanlineEnabled;
}

void qvguiThemeSetScanlineAlpha(f32 alpha)
{
	s_ScanlineAlpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

f32 qvguiThemeGetScanlineAlpha(void)
{
	return s_ScanlineAlpha;
}

void qvguiThemeSetScanlineVerticalScale(f32 scale)
{
	s_ScanlineVerticalScale = scale < 0.25f ? 0.25f : (scale > 4.0f ? 4.0f : scale);
}

f32 qvguiThemeGetScanlineVerticalScale(void)
{
	return s_ScanlineVerticalScale;
}

void qvguiResolveScanlineMetrics(f32 *out_thick, f32 *out_stride)
{
	f32 f = qvguiGetScale();
	f = f < 0.5f ? 0.5f : (f > 8.0f ? 8.0f : f);
	f32 v = s_ScanlineVerticalScale;
	v = v < 0.25f ? 0.25f : (v > 4.0f ? 4.0f : v);
	const f32 thick = s_max(f, 1.0f);
	const f32 stride = s_max(2.0f * f * v, thick + 1.0f);
	if (out_thick) {
		*out_thick = thick;
	}
	if (out_stride) {
		*out_stride = stride;
	}
}

void qvguiThemeDrawScanlineFg(f32 x, f32 y, f32 w, f32 h)
{
	if (!s_ScanlineEnabled || s_ScanlineAlpha <= 0.0f || !ImGui::GetCurrentContext()) {
		return;
	}
	f32 thick, stride;
	qvguiResolveScanlineMetrics(&thick, &stride);
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	const ImU32 col = IM_COL32(0, 0, 0, (s32)(140.0f * s_ScanlineAlpha));
	for (f32 ly = y; ly < y + h; ly += stride) {
		dl->AddRectFilled(ImVec2(x, ly), ImVec2(x + w, ly + thick), col);
	}
}

// The frame gate's reason and the GUI pass's overlay slot.
extern "C" s32 qvguiThemeScanlinesEnabled(void)
{
	return s_ScanlineEnabled;
}

extern "C" void qvguiThemeScanlineRender(s32 w, s32 h)
{
	qvguiThemeDrawScanlineFg(0.0f, 0.0f, (f32)w, (f32)h);
}
