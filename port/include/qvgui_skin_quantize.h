#ifndef QV_QVGUI_SKIN_QUANTIZE_H
#define QV_QVGUI_SKIN_QUANTIZE_H
/*
 * Palette reduction of an RGBA image for the skin editor: a median-cut
 * palette of at most max_colors (<= 256) colours built from the pixels whose
 * alpha is not 0, then each opaque pixel mapped to its nearest palette
 * colour, optionally with ordered (Bayer 4 x 4) or Floyd-Steinberg
 * dithering. Transparent pixels become (0, 0, 0, 0). Main thread only; no GL.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SKIN_QUANTIZE_MAX_COLORS 256

enum SkinDitherMode {
	SKIN_DITHER_NONE = 0,
	SKIN_DITHER_BAYER = 1,
	SKIN_DITHER_FLOYD_STEINBERG = 2, /* any value other than 0 and 1 */
};

/* src and dst are w x h RGBA images; dst is written completely (src only
 * read; they may not overlap). An image of 0 pixels leaves dst untouched. */
void skinQuantize(const u8 *src, u8 *dst, s32 w, s32 h, s32 max_colors, s32 dither_mode);

/* The median-cut palette of an image as skinQuantize builds it: writes up to
 * max_colors RGB triples into palette_rgb (3 bytes each) and returns their
 * number (1 for an image without an opaque pixel: black). */
s32 skinQuantizeBuildPalette(const u8 *src, s32 w, s32 h, s32 max_colors, u8 *palette_rgb);

#ifdef __cplusplus
}
#endif

#endif
