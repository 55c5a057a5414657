#ifndef QV_QVGUI_THEME_H
#define QV_QVGUI_THEME_H
/*
 * The look's settings outside the palette: the dialog frame's title-bar
 * style, its background texture, the content insets that keep window
 * contents inside the chrome, and the scanline overlay. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Once: registers the look's configuration keys and logs the early-init line. */
void qvguiThemeInit(void);
/* Forgets that once, so the next qvguiThemeInit registers the keys again (tests that empty the registry). */
void qvguiThemeResetForTests(void);

/* Title-bar styles 0 "Classic (gradient)", 1 "Solid", 2 "Vertical Bars", 3 "Scanlines", 4 "Diagonal Stripes". */
void qvguiThemeSetTitleBarStyle(s32 style);
s32 qvguiThemeGetTitleBarStyle(void);
const char *qvguiThemeGetTitleBarStyleName(s32 style);

/* The dialog background texture's catalog id (the pointer is kept, not copied). */
const char *qvguiThemeGetBgTexId(void);
void qvguiThemeSetBgTexId(const char *catalog_id);

/* Insets of window contents: 2, or the active chrome nine-slice's destination insets (at least 2). */
void qvguiThemeGetContentInset(f32 *out_l, f32 *out_r, f32 *out_t, f32 *out_b);
void qvguiThemeApplyContentInset(f32 *x, f32 *y, f32 *w, f32 *h);
/* The GUI cursor at the contents' top-left below a title band title_h high. */
void qvguiThemeResolveContentPad(f32 title_h, f32 base_l, f32 base_t, f32 base_r, f32 base_b, f32 *out_l, f32 *out_t,
		f32 *out_r, f32 *out_b);
void qvguiSetCursorBelowTitle(f32 title_h);

/* The chrome configuration ("Video.UiChromeEnabled", "Video.UiChromeStyleId"). */
void qvguiThemeSetUiChromeEnabled(s32 enabled);
s32 qvguiThemeGetUiChromeEnabled(void);
void qvguiThemeSetUiChromeStyleId(const char *id);
const char *qvguiThemeGetUiChromeStyleId(void);

/* UI textures by catalog id: the GPU texture name (0 when unknown or before the late init), and its size. */
u32 qvguiThemeGetTexture(const char *catalog_id);
s32 qvguiThemeGetTextureSize(const char *catalog_id, s32 *out_w, s32 *out_h);

/* Scanlines. */
void qvguiThemeSetScanlineEnabled(s32 enabled);
s32 qvguiThemeGetScanlineEnabled(void);
void qvguiThemeSetScanlineAlpha(f32 alpha);
f32 qvguiThemeGetScanlineAlpha(void);
void qvguiThemeSetScanlineVerticalScale(f32 scale);
f32 qvguiThemeGetScanlineVerticalScale(void);
void qvguiResolveScanlineMetrics(f32 *out_thick, f32 *out_stride);
void qvguiThemeDrawScanlineFg(f32 x, f32 y, f32 w, f32 h);

#ifdef __cplusplus
}
#endif

#endif
