#ifndef QV_ROMEXTRACT_QVFONT_H
#define QV_ROMEXTRACT_QVFONT_H
/*
 * Font archives: each of the six bitmap fonts (one ROM segment each, in the
 * native layout after conversion) becomes "<data>/fonts/base_font_<face>.qvfont",
 * a typed asset archive of kind "font" holding "font.ini", the manifest, the
 * glyph atlas "glyphs.pgm" (binary PGM, 16 cells a row, 4-bit pixels x 17)
 * and "font.metrics.json" (every glyph's metrics and atlas place, and the
 * 13 x 13 kerning table). romExtractAllQvfont (romextract.h) runs the faces
 * on the boot pool; the builder is exposed for tests and fuzzing.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVFONT_NUM_CHARS 94
#define QVFONT_KERNING 169
#define QVFONT_NATIVE_HEADER 2184 /* kerning, padding, 94 records of 16 bytes */
#define QVFONT_SCHEMA 2
#define QVFONT_CACHE_KIND "qvfont_metrics_json_v2"

typedef struct qvfont_face_t {
	const char *face;
	const char *segment;
} qvfont_face_t;

/* The six faces in work-item order. */
extern const qvfont_face_t k_FontFaces[6];

/*
 * Builds the atlas and the metrics text of a native font of size bytes:
 * 0 with two heap blocks (free()) and the character count (94), or -1
 * (outs cleared) when the font is too short or the metrics do not fit.
 */
s32 romExtractQvfontBuildExports(const char *face, const u8 *font, u32 size, u8 **outAtlas, u32 *outAtlasSize,
		char **outMetrics, u32 *outMetricsSize, s32 *outCount);

#ifdef __cplusplus
}
#endif

#endif
