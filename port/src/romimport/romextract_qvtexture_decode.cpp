/*
 * Texture decoding for export: a base-game texture from the ROM's texture
 * segments to 8-bit RGBA, as a TGA and a PNG file.
 *
 * The blob is inflated by the game's own decompressor (its per-thread
 * buffers, outside the main thread's LOD size cache) into a private pool
 * of 256 KB, laid out the way the texture loader lays it out (texture
 * number word, then the texels; the record at the pool's right end). Only
 * level 0 is converted. Texels keep the decoder's memory layout: 32-bit
 * texels are machine-order words with red on top, 16-bit texels and
 * palette entries high byte first.
 *
 * Export formats (from the record's palette mode, format and depth):
 *   0 RGBA 8888   1 RGBA 5551   4 IA 88   5 IA 44   6 IA 31   7 I 8
 *   8 I 4   9/10 8/4-bit indices into RGBA 5551   11/12 into IA 88
 * (2 and 3 unused). Anything else (YUV, colour indices without a palette
 * mode) cannot be exported. Texels become RGBA through tables shared with
 * the renderer's texture import (texel.h): 16-bit texels index the 5551
 * table, and the 8- and 4-bit formats, palettes included, are expanded into
 * a table of their values once per texture.
 *
 * The texture list and data are outside data: every offset is checked
 * against both segments, and no texel or palette read goes past the bytes
 * the decompressor produced.
 */
#include "romextract_qvtexture.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>

#include "game/tex.h"
#include "romdata.h"
#include "texel.h"

/* Debian's stb library carries the PNG writer; its header declares it only with the implementation. */
extern "C" unsigned char *stbi_write_png_to_mem(const unsigned char *pixels, int stride_bytes, int x, int y, int n,
		int *out_len);

const u8 g_QvTextureEmptyPng[QVTEXTURE_EMPTY_PNG_LEN] = {
	0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
	0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
	0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
	0x01, 0xe9, 0xfa, 0xdc, 0xd8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

namespace {

constexpr u32 k_MaxTgaSide = 8192;
constexpr u32 k_TexNumWord = 8;

u32 s_up(u32 v, u32 m)
{
	return (v + m - 1) / m * m;
}

u32 s_be16(const u8 *p)
{
	return (u32)p[0] << 8 | p[1];
}

bool s_isPaletted(s32 format)
{
	return format >= 9 && format <= 12;
}

/* Formats of one texel per nibble (the left texel in the high bits). */
bool s_isNibbles(s32 format)
{
	return format == 6 || format == 8 || format == 10 || format == 12;
}

/* What each byte (or nibble) value of an 8- or 4-bit format gives, as RGBA
 * words: the format's rule, or the palette entry it indexes, worked out once
 * per texture instead of per texel. An index past the palette is magenta. */
void s_expandSmallFormat(s32 format, const u8 *palette, u32 numColours, u32 lut[256])
{
	const u32 *rgba5551 = texelRgba5551Table();
	const u32 count = s_isNibbles(format) ? 16 : 256;
	for (u32 v = 0; v < count; v++) {
		switch (format) {
		case 5: {
			const u8 i = (u8)((v >> 4) * 17);
			lut[v] = texelWord(i, i, i, (u8)((v & 15) * 17));
			break;
		}
		case 6: {
			const u8 i = (u8)((v >> 1) * 255 / 7);
			lut[v] = texelWord(i, i, i, (v & 1) ? 255 : 0);
			break;
		}
		case 7: lut[v] = texelWord((u8)v, (u8)v, (u8)v, 255); break;
		case 8: lut[v] = texelWord((u8)(v * 17), (u8)(v * 17), (u8)(v * 17), 255); break;
		default:
			if (v >= numColours) {
				lut[v] = texelWord(255, 0, 255, 255);
			} else {
				const u32 p = s_be16(palette + v * 2);
				lut[v] = (format == 9 || format == 10) ? rgba5551[p] : texelIa88Word(p);
			}
			break;
		}
	}
}

/* The data offset (bits 8..31 of the first native word) of list record n. */
u32 s_dataOffset(const u8 *list, u32 n)
{
	u32 word;
	memcpy(&word, list + (size_t)n * 8, 4);
	return word >> 8;
}

/* The list (at least 16 bytes) and whether record n + 1 exists for a number n up to 3502. */
const u8 *s_listFor(u16 texnum)
{
	const u8 *list = romdataSegGetData("textureslist");
	const u32 listSize = romdataSegGetSize("textureslist");
	if (!list || listSize <= 15 || texnum > QVTEXTURE_MAX_NUM || (u32)texnum + 1 >= listSize / 8) {
		return nullptr;
	}
	return list;
}

} // namespace

extern "C" {

s32 romExtractTexExportFormat(const tex *t)
{
	if (!t) {
		return -1;
	}
	const u32 depth = t->depth;
	switch (t->lutmodeindex) {
	case 0:
		switch (t->gbiformat) {
		case 0: return depth == 3 ? 0 : 1;                         // RGBA
		case 3: return depth == 2 ? 4 : depth == 0 ? 6 : 5;        // IA
		case 4: return depth == 0 ? 8 : 7;                         // I
		default: return -1;
		}
	case 2: return depth == 0 ? 10 : 9;
	default: return depth == 0 ? 12 : 11;                          // palette modes 1 and 3
	}
}

u32 romExtractTexStrideBytes(s32 format, u32 width)
{
	switch (format) {
	case 0: return 4 * s_up(width, 4);
	case 1:
	case 4: return 2 * s_up(width, 4);
	case 5:
	case 7:
	case 9:
	case 11: return s_up(width, 8);
	case 6:
	case 8: return s_up(width, 16) / 2;
	case 10:
	case 12: return s_up((width + 1) / 2, 8);
	default: return 0;
	}
}

u8 *romExtractTexToRgba(const tex *t, u32 avail)
{
	if (!t || !t->data || t->width == 0 || t->height == 0) {
		return nullptr;
	}
	const s32 format = romExtractTexExportFormat(t);
	if (format < 0) {
		return nullptr;
	}
	const u32 w = t->width, h = t->height;
	const u32 stride = romExtractTexStrideBytes(format, w);
	if (stride == 0 || (u64)stride * h > avail) {
		return nullptr;
	}
	// The palette follows the texel data of every kept level: the decompressor writes the
	// levels (whole 8-byte rows), then the entries, then pads to 8 bytes. Taken from the end,
	// it is also found behind stored levels whose sizes are not the halved ones.
	const u8 *palette = nullptr;
	u32 numColours = 0;
	if (s_isPaletted(format)) {
		numColours = (u32)t->unk0a + 1;
		const u32 paletteBytes = s_up(numColours * 2, 8);
		if (paletteBytes > avail || avail - paletteBytes < (u64)stride * h) {
			return nullptr;
		}
		palette = t->data + (avail - paletteBytes);
	}
	u8 *out = (u8 *)malloc((size_t)w * h * 4);
	if (!out) {
		return nullptr;
	}
	// One table load per texel: 16-bit texels through the 5551 table, the
	// 8- and 4-bit formats through their values expanded here.
	const u32 *rgba5551 = texelRgba5551Table();
	u32 lut[256];
	if (format >= 5) {
		s_expandSmallFormat(format, palette, numColours, lut);
	}
	for (u32 y = 0; y < h; y++) {
		const u8 *row = t->data + (size_t)y * stride;
		u8 *o = out + (size_t)y * w * 4;
		switch (format) {
		case 0:
			for (u32 x = 0; x < w; x++) {
				u32 q;
				memcpy(&q, row + x * 4, 4);
				texelStore(o + x * 4, texelWord((u8)(q >> 24), (u8)(q >> 16), (u8)(q >> 8), (u8)q));
			}
			break;
		case 1:
			for (u32 x = 0; x < w; x++) {
				texelStore(o + x * 4, rgba5551[s_be16(row + x * 2)]);
			}
			break;
		case 4:
			// Intensity, then alpha: the decoder stores 16-bit texels high byte first.
			for (u32 x = 0; x < w; x++) {
				texelStore(o + x * 4, texelIa88Word(s_be16(row + x * 2)));
			}
			break;
		case 5:
		case 7:
		case 9:
		case 11:
			for (u32 x = 0; x < w; x++) {
				texelStore(o + x * 4, lut[row[x]]);
			}
			break;
		default:
			for (u32 x = 0; x + 1 < w; x += 2) {
				texelStore(o + x * 4, lut[row[x / 2] >> 4]);
				texelStore(o + x * 4 + 4, lut[row[x / 2] & 15]);
			}
			if (w & 1) {
				texelStore(o + (w - 1) * 4, lut[row[w / 2] >> 4]);
			}
			break;
		}
	}
	return out;
}

u8 *romExtractTgaFromRgba(const u8 *rgba, u32 width, u32 height, u32 *outSize)
{
	*outSize = 0;
	if (!rgba || width == 0 || height == 0 || width > k_MaxTgaSide || height > k_MaxTgaSide) {
		return nullptr;
	}
	const size_t size = 18 + (size_t)width * height * 4;
	u8 *tga = (u8 *)calloc(1, size);
	if (!tga) {
		return nullptr;
	}
	tga[2] = 2; // uncompressed true colour
	tga[12] = (u8)width, tga[13] = (u8)(width >> 8);
	tga[14] = (u8)height, tga[15] = (u8)(height >> 8);
	tga[16] = 32;
	tga[17] = 0x28; // 8 alpha bits, top-left origin
	for (size_t p = 0; p < (size_t)width * height; p++) {
		const u8 *s = rgba + p * 4;
		u8 *d = tga + 18 + p * 4;
		d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
	}
	*outSize = (u32)size;
	return tga;
}

u8 *romExtractPngFromRgba(const u8 *rgba, u32 width, u32 height, u32 *outSize)
{
	*outSize = 0;
	if (!rgba || width == 0 || height == 0 || width > k_MaxTgaSide || height > k_MaxTgaSide) {
		return nullptr;
	}
	int len = 0;
	u8 *png = stbi_write_png_to_mem(rgba, (int)(width * 4), (int)width, (int)height, 4, &len);
	if (png && len <= 0) {
		free(png);
		png = nullptr;
	}
	*outSize = png ? (u32)len : 0;
	return png;
}

s32 romExtractTextureSlotIsEmpty(u16 texnum)
{
	const u8 *list = s_listFor(texnum);
	return list && s_dataOffset(list, texnum) == s_dataOffset(list, (u32)texnum + 1) ? 1 : 0;
}

s32 romExtractDecodeTextureImages(u16 texnum, u8 **outTga, u32 *outTgaSize, u8 **outPng, u32 *outPngSize,
		s32 *outWidth, s32 *outHeight, s32 *outAlpha)
{
	if (!outTga || !outTgaSize || !outPng || !outPngSize) {
		return -1;
	}
	*outTga = *outPng = nullptr;
	*outTgaSize = *outPngSize = 0;
	if (outWidth) {
		*outWidth = 0;
	}
	if (outHeight) {
		*outHeight = 0;
	}
	if (outAlpha) {
		*outAlpha = 0;
	}
	const u8 *list = s_listFor(texnum);
	const u8 *data = romdataSegGetData("texturesdata");
	const u32 dataSize = romdataSegGetSize("texturesdata");
	if (!list || !data) {
		return -1;
	}
	const u32 start = s_dataOffset(list, texnum), next = s_dataOffset(list, (u32)texnum + 1);
	if (start >= next) {
		return -1;
	}
	const u64 need = s_up(next - start + (start & 7), 16);
	if ((u64)dataSize < (u64)(start & ~7u) + need) {
		return -1;
	}
	const u8 header = data[start];
	const bool hasLodData = (header >> 7) & 1;
	const bool zlib = (header >> 6) & 1;
	const s32 numLods = (header & 0x3f) > 5 ? 5 : header & 0x3f;
	// The blob runs to the next record's data; the padding behind it is only read when the segment holds it.
	const u8 *src = data + start + 1;
	const u32 srcLen = next - start - 1;

	// One pool a thread, cleared for each texture as a fresh one would be: a
	// block this size is mapped and unmapped anew at every allocation, and
	// each unmapping stops every thread of the process.
	static thread_local std::unique_ptr<u8[]> t_pool;
	if (!t_pool) {
		t_pool.reset(new (std::nothrow) u8[QVTEXTURE_POOL_LEN]);
		if (!t_pool) {
			return -1;
		}
	}
	u8 *poolMem = t_pool.get();
	memset(poolMem, 0, QVTEXTURE_POOL_LEN);
	texpool pool;
	texInitPool(&pool, poolMem, QVTEXTURE_POOL_LEN);
	const u16 numWord = texnum;
	memcpy(pool.leftpos, &numWord, 2);
	pool.leftpos += k_TexNumWord;
	pool.rightpos--;
	tex *rec = pool.rightpos;
	memset(rec, 0, sizeof(*rec));
	rec->texturenum = texnum & 0xfff;
	rec->data = pool.leftpos;
	const u32 cap = (u32)((u8 *)pool.rightpos - pool.leftpos);
	// Exports run on any boot worker: the main thread's LOD size cache stays out of them.
	texDecompBypassCache(1);
	const s32 bytes = zlib ? texInflateZlib(src, srcLen, pool.leftpos, cap, hasLodData, numLods, &pool)
						   : texInflateNonZlib(src, srcLen, pool.leftpos, cap, hasLodData, numLods, &pool);
	texDecompBypassCache(0);
	s32 result = -1;
	u8 *rgba = nullptr;
	if (bytes > 0 && rec->width != 0 && rec->height != 0 && (rgba = romExtractTexToRgba(rec, (u32)bytes)) != nullptr) {
		const u32 w = rec->width, h = rec->height;
		s32 alpha = 0;
		for (size_t p = 0; p < (size_t)w * h && !alpha; p++) {
			alpha = rgba[p * 4 + 3] != 255;
		}
		u32 tgaSize = 0, pngSize = 0;
		u8 *tga = romExtractTgaFromRgba(rgba, w, h, &tgaSize);
		u8 *png = tga ? romExtractPngFromRgba(rgba, w, h, &pngSize) : nullptr;
		if (tga && png) {
			*outTga = tga, *outTgaSize = tgaSize;
			*outPng = png, *outPngSize = pngSize;
			if (outWidth) {
				*outWidth = (s32)w;
			}
			if (outHeight) {
				*outHeight = (s32)h;
			}
			if (outAlpha) {
				*outAlpha = alpha;
			}
			result = 0;
		} else {
			free(tga);
			free(png);
		}
	}
	free(rgba);
	return result;
}

} // extern "C"
