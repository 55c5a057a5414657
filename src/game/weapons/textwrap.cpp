/*
 * Word wrapping by the faces' measured widths. Kept apart from the
 * measurer so that wrapping always goes through textMeasure's public entry.
 */
#include "game/text.h"

extern "C" {

void textWrap(s32 wrapwidth, const char *src, char *dst, u32 dstsize, struct fontchar *chars, struct font *font)
{
	if (!dst || dstsize == 0) {
		return;
	}
	u32 out = 0;
	auto put = [&](char c) {
		if (out + 1 < dstsize) {
			dst[out++] = c;
		}
	};
	/* A break replaces the space that ended the line, else it is inserted. */
	auto lineBreak = [&]() {
		if (out > 0 && dst[out - 1] == ' ') {
			dst[out - 1] = '\n';
		} else {
			put('\n');
		}
	};
	dst[0] = '\0';
	if (!src) {
		return;
	}
	s32 linewidth = 0;
	const u8 *p = (const u8 *)src;
	for (;;) {
		/* One word into a 31-byte buffer; a longer word is emitted in pieces,
		 * each measured and placed as a word of its own. */
		char word[32];
		u32 n = 0;
		/* Control bytes read as "?" and belong to the word. */
		while (*p && *p != ' ' && *p != '\n' && n < 31) {
			if (*p >= 0x80) {
				if (n + 2 > 31) {
					break;
				}
				word[n++] = (char)*p++;
				if (*p) {
					word[n++] = (char)*p++;
				}
			} else {
				word[n++] = (char)*p++;
			}
		}
		word[n] = '\0';
		u8 ender = *p;
		bool piece = ender && ender != ' ' && ender != '\n'; /* the word goes on without a break */

		s32 h = 0;
		s32 wordwidth = 0;
		textMeasure(&h, &wordwidth, word, chars, font, 0);
		linewidth += wordwidth;
		bool fits = linewidth <= wrapwidth;

		if (piece) {
			if (!fits && linewidth != wordwidth) {
				lineBreak();
				linewidth = wordwidth;
			}
			for (u32 i = 0; i < n; i++) {
				put(word[i]);
			}
			continue;
		}
		if (ender == '\n') {
			if (!fits) {
				lineBreak();
			}
			for (u32 i = 0; i < n; i++) {
				put(word[i]);
			}
			put('\n');
			linewidth = 0;
		} else if (ender == '\0') {
			if (!fits) {
				lineBreak();
			}
			for (u32 i = 0; i < n; i++) {
				put(word[i]);
			}
			break;
		} else {
			if (fits) {
				linewidth += FONT_SPACE_ADVANCE;
			} else {
				lineBreak();
				linewidth = wordwidth + FONT_SPACE_ADVANCE;
			}
			for (u32 i = 0; i < n; i++) {
				put(word[i]);
			}
			put(' ');
		}
		p++;
	}
	dst[out] = '\0';
}

}
