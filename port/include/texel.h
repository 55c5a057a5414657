#ifndef QV_TEXEL_H
#define QV_TEXEL_H
/*
 * Console texels as 8-bit RGBA: the conversions the renderer's texture
 * import and the texture export share, so both give the same colours.
 *
 * An RGBA word is the four bytes R, G, B, A in memory order, whatever the
 * host's byte order: storing it into an RGBA8 buffer writes one pixel.
 * Decoders look texels up in tables of such words (the 65,536 16-bit
 * values, or a palette expanded once per texture) rather than computing
 * each texel's channels.
 */
#include <stdint.h>
#include <string.h>

/* The four bytes as an RGBA word. */
inline uint32_t texelWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	const uint8_t px[4] = { r, g, b, a };
	uint32_t word;
	memcpy(&word, px, sizeof(word));
	return word;
}

/* Writes one pixel: unaligned stores into a byte buffer are fine. */
inline void texelStore(uint8_t *out, uint32_t word)
{
	memcpy(out, &word, sizeof(word));
}

/* The 5-5-5-1 expansion of p (as read, high byte first): each 5-bit channel
 * times 255 / 31, truncated; alpha 255 when bit 0 is set, else 0. */
inline uint32_t texelRgba5551Word(uint32_t p)
{
	return texelWord((uint8_t)(((p >> 11) & 31) * 255 / 31), (uint8_t)(((p >> 6) & 31) * 255 / 31),
		(uint8_t)(((p >> 1) & 31) * 255 / 31), (p & 1) ? 255 : 0);
}

/* texelRgba5551Word of every 16-bit value, built on first use (from any
 * thread) and kept for the program's life. */
inline const uint32_t *texelRgba5551Table(void)
{
	static const uint32_t *const table = [] {
		uint32_t *t = new uint32_t[65536];
		for (uint32_t p = 0; p < 65536; p++) {
			t[p] = texelRgba5551Word(p);
		}
		return t;
	}();
	return table;
}

/* An intensity-alpha 8+8 value (intensity in the high byte) as grey with alpha. */
inline uint32_t texelIa88Word(uint32_t p)
{
	const uint8_t i = (uint8_t)(p >> 8);
	return texelWord(i, i, i, (uint8_t)p);
}

#endif
