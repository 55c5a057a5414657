#ifndef QV_QVGUI_STYLE_H
#define QV_QVGUI_STYLE_H
/*
 * The GUI's look: the active palette of 24 colour words (0xRRGGBBAA), the
 * seven built-in palettes and the custom one, the GUI style derived from
 * it, the theme record, the chrome switch and the drawing routines of the
 * console-style dialog frame, focus pulse, glows and shimmers.
 * Main thread only, inside the GUI frame for the drawing routines.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	QVPAL_DIALOG_BORDER1 = 0,
	QVPAL_DIALOG_TITLEBG,
	QVPAL_DIALOG_BORDER2,
	QVPAL_DIALOG_TITLEFG,
	QVPAL_DIALOG_BODYBG,
	QVPAL_UNUSED14,
	QVPAL_ITEM_UNFOCUSED,
	QVPAL_ITEM_DISABLED,
	QVPAL_ITEM_FOCUSED_INNER,
	QVPAL_CHECKBOX_CHECKED,
	QVPAL_ITEM_FOCUSED_OUTER,
	QVPAL_LISTGROUP_HEADERBG,
	QVPAL_LISTGROUP_HEADERFG,
	QVPAL_UNUSED34,
	QVPAL_UNUSED38,
	QVPAL_TOOLBAR_TINT,
	QVPAL_TEXT_POSITIVE,
	QVPAL_TEXT_WARNING,
	QVPAL_BUTTON_HOVER,
	QVPAL_BUTTON_ACTIVE,
	QVPAL_TITLE_GLOW,
	QVPAL_TINT_SUCCESS,
	QVPAL_TINT_DANGER,
	QVPAL_TINT_INFO,
	QVPAL_COUNT
};

typedef struct qvgui_palette {
	u32 dialog_border1;
	u32 dialog_titlebg;
	u32 dialog_border2;
	u32 dialog_titlefg;
	u32 dialog_bodybg;
	u32 unused14;
	u32 item_unfocused;
	u32 item_disabled;
	u32 item_focused_inner;
	u32 checkbox_checked;
	u32 item_focused_outer;
	u32 listgroup_headerbg;
	u32 listgroup_headerfg;
	u32 unused34;
	u32 unused38;
	u32 toolbar_tint;
	u32 text_positive;
	u32 text_warning;
	u32 button_hover;
	u32 button_active;
	u32 title_glow;
	u32 tint_success;
	u32 tint_danger;
	u32 tint_info;
} qvgui_palette;

typedef struct qvgui_theme {
	s32 paletteIndex;
	f32 tintStrength;
	u32 tintColor;
	f32 textGlowIntensity;
	u32 textGlowColor;
	s32 soundPack;
} qvgui_theme;

/* [SECTION] palette selection and style */
void qvguiSetPalette(s32 index);
s32 qvguiGetPalette(void);
void qvguiSetPaletteCustom(const u32 *colors15);
void qvguiSetPaletteExtensions(u32 toolbarTint, u32 textPositive, u32 textWarning, u32 buttonHover, u32 buttonActive);
void qvguiSetPaletteExtensions2(u32 titleGlow, u32 tintSuccess, u32 tintDanger, u32 tintInfo);
const u32 *qvguiGetActivePaletteRaw(void);
/* The 24 words of built-in palette index (0-6); null outside. */
const u32 *qvguiGetBuiltinPaletteRaw(s32 index);
void qvguiApplyQvStyle(void);

/* [SECTION] derived colours (0xRRGGBBAA) */
u32 qvguiGetToolbarTint(void);
u32 qvguiGetTextPositive(void);
u32 qvguiGetTextWarning(void);
u32 qvguiGetCheckmarkColor(void);
u32 qvguiGetTitleGlow(void);
u32 qvguiGetTintSuccess(void);
u32 qvguiGetTintDanger(void);
u32 qvguiGetTintInfo(void);

/* [SECTION] packed GUI colours (0xAABBGGRR); alpha < 0 keeps the word's own */
u32 qvguiGetPaletteColor(s32 index);
u32 qvguiPalImU32(s32 index, s32 alpha);
u32 qvguiRgbaToImU32(u32 rgba, s32 alpha);
u32 qvguiImU32TitleGlow(s32 alpha);
u32 qvguiImU32TintSuccess(s32 alpha);
u32 qvguiImU32TintDanger(s32 alpha);
u32 qvguiImU32TintInfo(s32 alpha);

/* [SECTION] theme record */
void qvguiThemeSetPalette(s32 index);
void qvguiThemeSetTint(f32 strength, u32 color);
void qvguiThemeSetTextGlow(f32 intensity, u32 color);
f32 qvguiThemeGetTintStrength(void);
f32 qvguiThemeGetTextGlowIntensity(void);
u32 qvguiThemeGetTextGlowColor(void);
void qvguiThemeSetSoundPack(s32 pack);
s32 qvguiThemeGetSoundPack(void);

/* [SECTION] chrome switch */
void qvguiChromeSetEnabled(s32 enabled);
s32 qvguiChromeIsEnabled(void);
void qvguiSetPanelNineSlice(const char *nineslice_catalog_id);
const char *qvguiGetPanelNineSlice(void);
void qvguiClearPanelNineSlice(void);

/* [SECTION] drawing (screen pixels, current window's draw list) */
void qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused);
void qvguiDrawItemHighlight(f32 x, f32 y, f32 w, f32 h);
void qvguiDrawTextGlow(f32 x, f32 y, f32 textW, f32 textH);
void qvguiDrawButtonEdgeGlow(f32 x, f32 y, f32 w, f32 h, s32 isActive);
void qvguiRenderAllWindowShimmers(void);
void qvguiRenderWindowBg(void);
s32 qvguiConsumeTitleClose(void);
/* Title-bar height of a dialog h pixels high (h x 0.08 within 20..32). */
f32 qvguiDialogTitleHeight(f32 h);

/* [SECTION] what the look asks of texture modules (none until they exist):
 * a nine-slice's texture and destination insets, a texture by catalog id. */
typedef struct QvguiNineSliceInfo {
	u32 texId;   /* GL texture name */
	s32 texW, texH;
	f32 src_left, src_right, src_top, src_bottom;  /* pixels of the texture */
	f32 dst_left, dst_right, dst_top, dst_bottom;  /* drawn pixels */
} QvguiNineSliceInfo;
/* Non-zero with *out filled when a nine-slice of that id exists with a texture of non-zero size. */
s32 qvguiLookNineSlice(const char *catalogId, QvguiNineSliceInfo *out);
/* A texture by catalog id: its GL name, or 0 when it does not exist. */
u32 qvguiLookTexture(const char *catalogId);
/* Tests: answers in place of the texture modules (null = none). */
void qvguiLookSetProviders(s32 (*nineSlice)(const char *, QvguiNineSliceInfo *), u32 (*texture)(const char *));

#ifdef __cplusplus
}
struct ImDrawList;
/* A white highlight travelling along an edge (one cycle every 20 s of GUI time). */
void qvguiDrawShimmerExact(ImDrawList *dl, f32 x1, f32 y1, f32 x2, f32 y2, s32 baseAlpha, s32 width, bool reverse);
#endif

#endif
