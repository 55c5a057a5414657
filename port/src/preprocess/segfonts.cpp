/*
 * Font segments. Console font: 169 big-endian s32 kerning values, 94
 * characters of 12 bytes (index, baseline, height, width, s32 kerning index,
 * u32 pixel offset from the font's start), then the pixel data: 1,804 bytes
 * of header. The native font widens each pixel offset to 8 bytes, so the
 * header grows to 2,184 bytes and every pixel offset by 380.
 */
#include <stdlib.h>
#include <string.h>

#include "preprocess.h"
#include "preprocess/common.h"
#include "system.h"

#define FONT_NUM_KERNING 169
#define FONT_NUM_CHARS 94
#define FONT_CONSOLE_CHAR 12
#define FONT_NATIVE_CHAR 16
#define FONT_GROWTH (FONT_NATIVE_HEADER_SIZE - FONT_CONSOLE_HEADER_SIZE)

static_assert(FONT_NUM_KERNING * 4 + FONT_NUM_CHARS * FONT_CONSOLE_CHAR == FONT_CONSOLE_HEADER_SIZE, "console font");
static_assert(FONT_NUM_KERNING * 4 + FONT_NUM_CHARS * FONT_NATIVE_CHAR + 4 == FONT_NATIVE_HEADER_SIZE,
		"native font: the character array is 8-aligned");

u8 *preprocessFont(u8 *data, u32 size, u32 *outSize)
{
	if (!data || size < FONT_CONSOLE_HEADER_SIZE || size > 0x7FFFFFFF - 512) {
		sysLogPrintf(LOG_WARNING, "preprocessFont: %u bytes is no font (the header alone is %d)", size,
				FONT_CONSOLE_HEADER_SIZE);
		if (outSize) {
			*outSize = 0;
		}
		return nullptr;
	}
	const u32 cap = size + 408;
	u8 *dst = (u8 *)calloc(1, cap);
	if (!dst) {
		sysLogPrintf(LOG_ERROR, "preprocessFont: out of memory for %u bytes", cap);
		if (outSize) {
			*outSize = 0;
		}
		return nullptr;
	}
	for (u32 i = 0; i < FONT_NUM_KERNING; i++) {
		u32 v;
		ppReadBE32(data, size, i * 4, &v);
		ppWriteLE32(dst, cap, i * 4, v);
	}
	// The native character array starts 8-aligned after the kerning table.
	const u32 srcChars = FONT_NUM_KERNING * 4;
	const u32 dstChars = FONT_NATIVE_HEADER_SIZE - FONT_NUM_CHARS * FONT_NATIVE_CHAR;
	for (u32 i = 0; i < FONT_NUM_CHARS; i++) {
		const u32 s = srcChars + i * FONT_CONSOLE_CHAR;
		const u32 d = dstChars + i * FONT_NATIVE_CHAR;
		memcpy(dst + d, data + s, 4); // index, baseline, height, width
		u32 kern, pix;
		ppReadBE32(data, size, s + 4, &kern);
		ppReadBE32(data, size, s + 8, &pix);
		ppWriteLE32(dst, cap, d + 4, kern);
		ppWriteLE64(dst, cap, d + 8, pix ? (u64)pix + FONT_GROWTH : 0);
	}
	memcpy(dst + FONT_NATIVE_HEADER_SIZE, data + FONT_CONSOLE_HEADER_SIZE, size - FONT_CONSOLE_HEADER_SIZE);
	if (outSize) {
		*outSize = (size + FONT_GROWTH + 15) & ~15u;
	}
	return dst;
}

u8 *preprocessJpnFont(u8 *data, u32 size, u32 *outSize)
{
	// The Japanese fonts are byte data already; nothing to convert.
	(void)data;
	(void)size;
	(void)outSize;
	return nullptr;
}
