#ifndef QV_ROMEXTRACT_QVTEXTURE_H
#define QV_ROMEXTRACT_QVTEXTURE_H
/*
 * Game textures as ordinary images, and their typed archives.
 *
 * The decoder takes a base-game texture number, inflates its blob from the
 * ROM's texture segments with the game's own decompressor into a private
 * pool, converts level 0 to 8-bit RGBA and returns it as a TGA and a PNG
 * file. The exporter writes one ".qvtexture" archive per bundled texture
 * entry of the catalog ("textures" under the data folder) and checks after
 * every run that each texture's bound archive exists.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct tex;
struct asset_entry;

#define QVTEXTURE_CACHE_KIND "qvtexture_png_v1_decoded_rom_rgba_manifest_texture_file"
#define QVTEXTURE_MAX_NUM 3502        /* highest texture number the list can give data */
#define QVTEXTURE_POOL_LEN 0x40000    /* the decoder's private pool */
#define QVTEXTURE_EMPTY_PNG_LEN 68

/* One fully transparent pixel (1 x 1, 8-bit RGBA): what an empty ROM slot exports. */
extern const u8 g_QvTextureEmptyPng[QVTEXTURE_EMPTY_PNG_LEN];

// [SECTION] decoding (port/src/romimport/romextract_qvtexture_decode.cpp)

/*
 * Decodes level 0 of texture texnum. 0 on success with both images newly
 * allocated (free them with free); -1 on any failure with every given out
 * value cleared. The four image outs are required; width, height and the
 * alpha flag (1 when any texel is not opaque) may be null. Not reentrant:
 * the game's decompressor keeps shared state.
 */
s32 romExtractDecodeTextureImages(u16 texnum, u8 **outTga, u32 *outTgaSize, u8 **outPng, u32 *outPngSize,
		s32 *outWidth, s32 *outHeight, s32 *outAlpha);
/* 1 when the texture list gives texnum no data (its offset equals the next record's); 0 otherwise. */
s32 romExtractTextureSlotIsEmpty(u16 texnum);

/* The export format (0..12, see the decoder) of a decoded record, or -1 when it cannot be exported. */
s32 romExtractTexExportFormat(const struct tex *t);
/* Row length in bytes of one level of an export format (0 for a number that is none). */
u32 romExtractTexStrideBytes(s32 format, u32 width);
/*
 * Level 0 of a decoded record as width x height RGBA bytes (malloc'd), or
 * null. avail is how many bytes from t->data on are decoded (the
 * decompressor's result); a paletted texture's palette is their last
 * (unk0a + 1) entries, padded to 8 bytes. A texel or palette entry past
 * them refuses the texture.
 */
u8 *romExtractTexToRgba(const struct tex *t, u32 avail);
/* An uncompressed 32-bit TGA of an RGBA image (malloc'd, *outSize bytes), or null (sizes 1..8192). */
u8 *romExtractTgaFromRgba(const u8 *rgba, u32 width, u32 height, u32 *outSize);
/* A PNG of an RGBA image (malloc'd, *outSize bytes), or null. */
u8 *romExtractPngFromRgba(const u8 *rgba, u32 width, u32 height, u32 *outSize);

// [SECTION] archives (port/src/romimport/romextract_qvtexture.cpp)

/* One texture's archive under folder (relative): 1 written, 0 skipped, -1 failed. */
s32 romExtractQvtextureEmit(const struct asset_entry *e, const char *folder, s32 forceRewrite);
/* Logs each handled texture whose bound archive is missing and the "TEXTURE.BIND:" summary; the missing count. */
s32 romExtractQvtextureVerifyBinds(void);

#ifdef __cplusplus
}
#endif

#endif
