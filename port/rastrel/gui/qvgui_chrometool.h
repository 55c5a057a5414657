#ifndef QV_QVGUI_CHROMETOOL_H
#define QV_QVGUI_CHROMETOOL_H
/*
 * The modding hub's "Menu Style" tool (tool 7): turns an image into a
 * nine-slice UI chrome frame mod. The hub sees only renderChromeTool and
 * chromeToolReset (qvgui_moddinghub_tools.h); this header is the tool's
 * inside, for its own tests, fuzz target and benchmark.
 */
#include <stddef.h>

#include "qvgui_nineslice.h"
#include "types.h"

#define CHROME_MAX_DIM 4096
/* Files above this are refused before they are read. */
#define CHROME_MAX_FILE_BYTES (64 * 1024 * 1024)

extern char s_ChromeImgPath[1024];
extern char s_ChromeModName[96];
extern char s_ChromeStatus[192];
extern bool s_ChromeStatusOk;
extern bool s_ChromeLrSymmetry, s_ChromeTbSymmetry;
extern bool s_ChromeCenterTile, s_ChromeEdgeTile;
extern bool s_ChromeDesaturate;
extern int s_ChromeDesaturatePct;
extern int s_ChromeTrimL, s_ChromeTrimR, s_ChromeTrimT, s_ChromeTrimB;
extern int s_ChromeScaleXPct, s_ChromeScaleYPct;
extern int s_ChromeCenterCutAxis, s_ChromeCenterCutPct;
extern int s_ChromeInsetL, s_ChromeInsetR, s_ChromeInsetT, s_ChromeInsetB;
extern bool s_ChromeProportionalInsets;
extern float s_ChromeInsetLPct, s_ChromeInsetRPct, s_ChromeInsetTPct, s_ChromeInsetBPct;
extern float s_ChromeBorderScale;
extern int s_ChromeImgW, s_ChromeImgH;
extern int s_ChromeOutW, s_ChromeOutH;
extern u8 *s_ChromePixels;
extern u8 *s_ChromePreviewPixels;
extern u32 s_ChromePreviewTex;
extern int s_ChromePreviewTexW, s_ChromePreviewTexH;

/* What the pixel work needs, apart from the source. */
typedef struct ChromeProcessParams {
	int trimL, trimR, trimT, trimB;
	int scaleXPct, scaleYPct;
	int cutAxis, cutPct; /* 0 none, 1 rows, 2 columns */
	double desat; /* 0..1 */
} ChromeProcessParams;

/* The output size for a w x h source (never 0). */
void chromeToolOutputSize(int w, int h, const ChromeProcessParams *p, int *outW, int *outH);
/* Fills dst (outW x outH RGBA, from chromeToolOutputSize) from the source; no GL. */
void chromeToolProcessPixels(const u8 *src, int w, int h, const ChromeProcessParams *p, u8 *dst, int outW,
	int outH);

void chromeToolReset(void);
bool chromeToolLoadImage(const char *path);
/* Decodes an image held in memory (what the load does after reading the file). */
bool chromeToolLoadImageMemory(const u8 *data, size_t len);
void chromeToolUpdatePreviewTexture(void);
void chromeToolBuildDef(nineslice_def *out);
void chromeToolApplySquarePreset(void);
void chromeToolKeepInsetsDrawable(void);
bool chromeToolSaveMod(void);
bool chromeToolWriteTga(const char *path, const u8 *rgba, int w, int h);
void chromeToolSanitizeSlug(const char *name, char *out, size_t outSize);
void chromeToolJsonEscape(const char *in, char *out, size_t outSize);
/* The "mod.json" text for the slug and the current settings. */
bool chromeToolBuildModJson(const char *slug, char *out, size_t outSize);
void chromeToolReleaseImage(void);
void chromeToolRenderSettings(void);
void chromeToolRenderSidebarPreview(float sidebarW, float sidebarH, float scale);

#endif
