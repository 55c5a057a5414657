/*
 * Texture selection and render modes.
 *
 * Effects, HUD elements, sky, glares and similar code draw with a texture
 * named by a configuration instead of a rewritten display list. texSelect
 * appends everything needed to draw with it: render mode and cycle type,
 * the texture command, a combiner chosen by the texture's format, the image
 * and load commands (with the palette of a paletted texture) and the tile
 * descriptors and sizes of every level. With the setup flag clear only the
 * image, load and palette commands are written.
 *
 * A configuration of the stage tables finds its texture record through
 * g_TexWords by index, filled on first use and cleared at every stage reset.
 * An image command never carries an unresolved texture number: such a word
 * is drawn from the transparent placeholder texture.
 */
#include "game/tex.h"

static inline void s_emit(Gfx **gdl, uintptr_t w0, uintptr_t w1)
{
	(*gdl)->words.w0 = w0;
	(*gdl)->words.w1 = w1;
	(*gdl)++;
}

static inline bool s_isReference(uintptr_t word)
{
	u32 hi = (u32)(word >> 16) & 0xffff;
	return (hi == 0 || hi == 0xabcd) && (word >> 32) == 0;
}

extern "C" void texSetRenderMode(Gfx **gdlptr, s32 mode, s32 numcycles, s32 depthkind)
{
	// Rows: depth kind 0, 1, 2 and above; one cycle, then two.
	static const u32 s_Modes[4][3][2] = {
		{{0x5041c8, 0xc1841c8}, {0x5049d8, 0xc1849d8}, {0x504dd8, 0xc184dd8}},
		{{0x553048, 0xc193048}, {0x553078, 0xc193078}, {0x553078, 0xc193078}},
		{{0x504340, 0xc184340}, {0x504b50, 0xc184b50}, {0x504b50, 0xc184b50}},
		{{0x552048, 0xc192048}, {0x552078, 0xc192078}, {0x552d58, 0xc192d58}},
	};
	s32 row = mode == 2 ? 0 : mode == 3 ? 1 : mode == 4 ? 2 : 3;
	s32 kind = depthkind == 0 ? 0 : depthkind >= 2 ? 2 : 1;
	s32 cycle = numcycles == 1 ? 0 : 1;
	s_emit(gdlptr, 0xe7000000u, 0);
	s_emit(gdlptr, 0xba001402u, numcycles == 1 ? 0 : 0x100000u);
	s_emit(gdlptr, 0xb900031du, s_Modes[row][kind][cycle]);
}

extern "C" s32 texGetMask(s32 size)
{
	if (size < 2) return 0;
	if (size < 3) return 1;
	if (size < 5) return 2;
	if (size < 9) return 3;
	if (size <= 16) return 4;
	if (size <= 32) return 5;
	if (size <= 64) return 6;
	if (size <= 128) return 7;
	return 8;
}

/* Load length in texel units of a texture without explicit levels. */
static s32 s_loadLength(s32 depth, s32 width, s32 height, s32 levels)
{
	static const s32 s_K[4] = {16, 8, 4, 4};
	if (depth < 0 || depth > 3) {
		return 0;
	}
	s32 k = s_K[depth];
	s32 total = 0;
	for (s32 i = 0; i < (levels > 0 ? levels : 1); i++) {
		total += height * ((width + k - 1) / k) * 4;
		if (width >= 2) width /= 2;
		if (height >= 2) height /= 2;
	}
	return total;
}

static u32 s_loadField(s32 nminus1)
{
	if (nminus1 < 0) {
		return 0;
	}
	return nminus1 > 2046 ? 0x7ff : (u32)nminus1;
}

static s32 s_line(s32 depth, s32 width)
{
	switch (depth) {
	case 0: return (width + 15) / 16;
	case 1: return (width + 7) / 8;
	default: return (width + 3) / 4;
	}
}

/* The record of a loaded configuration, cached by its stage-table index. */
static tex *s_findRecord(textureconfig *tconfig, texpool *pool)
{
	if (tconfig->unk0b != 1 || s_isReference(tconfig->texturenum)) {
		return nullptr;
	}
	u16 num;
	__builtin_memcpy(&num, tconfig->textureptr - 8, 2);
	s64 index = -1;
	if (g_TexWallhitConfigs && g_TexWords) {
		s64 diff = (s64)((intptr_t)tconfig - (intptr_t)g_TexWallhitConfigs);
		if (diff >= 0 && diff % (s64)sizeof(textureconfig) == 0) {
			index = diff / (s64)sizeof(textureconfig);
		}
		if (index >= g_TexNumConfigs) {
			index = -1;
		}
	}
	if (index >= 0 && g_TexWords[index]) {
		return g_TexWords[index];
	}
	tex *t = texFindInPool(num, pool);
	if (index >= 0) {
		g_TexWords[index] = t;
	}
	return t;
}

static void s_combiner(Gfx **gdl, s32 format, s32 lutmode, bool twocycles)
{
	bool ci = format == 2 && (lutmode == 0x8000 || lutmode == 0xc000);
	if (twocycles) {
		if (format == 0 || format == 3) {
			s_emit(gdl, 0xfc26a004u, 0x1f1093ffu);
		} else if (format == 4) {
			s_emit(gdl, 0xfc26a004u, 0x1ffc93fcu);
		} else if (ci) {
			s_emit(gdl, 0xfc121824u, 0xff33ffffu);
		}
	} else {
		if (format == 0 || format == 3 || ci) {
			s_emit(gdl, 0xfc121824u, 0xff33ffffu);
		} else if (format == 4) {
			s_emit(gdl, 0xfc127e24u, 0xfffff9fcu);
		}
	}
}

/* Image, load, pipe sync, and for paletted textures the palette load. */
static void s_load(Gfx **gdl, textureconfig *tconfig, const tex *rec, s32 format, s32 d, s32 nminus1,
	s32 lutmode, s32 setmode)
{
	uintptr_t addr = s_isReference(tconfig->texturenum) ? (uintptr_t)texGetPlaceholder() : tconfig->texturenum;
	s_emit(gdl, 0xfd000000u | (u32)(format & 7) << 21 | (u32)d << 19, addr);
	u32 field = s_loadField(nminus1);
	if (d == 2) {
		s_emit(gdl, 0xe6000000u, 0);
		s_emit(gdl, 0xf3000000u, 0x07000000u | field << 12);
	} else {
		s_emit(gdl, 0xf5000000u | (u32)d << 19, 0x05000000u);
		s_emit(gdl, 0xe6000000u, 0);
		s_emit(gdl, 0xf3000000u | 0, 0x05000000u | field << 12);
	}
	s_emit(gdl, 0xe7000000u, 0);
	if (format == 2) {
		// The palette size is only known from the record; without one
		// nothing is loaded for the palette.
		if (rec) {
			s32 n = nminus1 + 1;
			s32 c = 1023 - rec->unk0a < n ? 1023 - rec->unk0a : 0;
			s_emit(gdl, 0xe6000000u, 0);
			s_emit(gdl, 0xf0000000u | ((u32)(n - c) & 0x3ff) << 14 | ((u32)c & 0x3ff) << 2,
				0x06000000u | ((u32)(rec->unk0a + n - c) & 0x3ff) << 14 | ((u32)c & 0x3ff) << 2);
			s_emit(gdl, 0xe7000000u, 0);
		}
		if (setmode) {
			s_emit(gdl, 0xba000e02u, (u32)lutmode);
		}
	} else if (setmode) {
		s_emit(gdl, 0xba000e02u, 0);
	}
}

extern "C" void texSelect(Gfx **gdlptr, textureconfig *tconfig, u32 mode, s32 depthkind, u32 ulst, s32 setmode,
	struct texpool *pool)
{
	u32 texw0 = 0xbb000001u | (depthkind >= 2 ? ((u32)depthkind & 0xff) << 16 : 0);
	if (!tconfig) {
		texSetRenderMode(gdlptr, (s32)mode, 1, depthkind);
		s_emit(gdlptr, texw0, 0xffffffffu);
		s_emit(gdlptr, 0xfcffffffu, 0xfffe793cu);
		return;
	}
	if (tconfig->texturenum <= TEX_MAX_NUM) {
		texLoadFromConfigs(tconfig, 1, pool, 0);
	}
	tex *rec = s_findRecord(tconfig, pool);
	s32 format = rec ? rec->gbiformat : tconfig->format;
	s32 depth = rec ? rec->depth : tconfig->depth;
	s32 lutmode = rec ? rec->lutmodeindex << 14 : 0;
	u32 sizew0 = 0xf2000000u | (ulst & 0xfff) << 12 | (ulst & 0xfff);
	s32 levels = tconfig->level > 6 ? 6 : tconfig->level;

	if (levels >= 1) {
		s32 d, nminus1;
		if (rec && rec->hasloddata) {
			s32 n;
			texGetDepthAndSize(rec, &d, &n);
			nminus1 = n - 1;
		} else {
			d = depth == 3 ? 3 : 2;
			nminus1 = s_loadLength(depth, tconfig->width, tconfig->height, levels) - 1;
		}
		if (setmode) {
			texSetRenderMode(gdlptr, (s32)mode, 2, depthkind);
			s_emit(gdlptr, texw0 | (u32)(levels - 1) << 11, 0xffffffffu);
			s_emit(gdlptr, 0xba001001u, 0x10000u);
			s_combiner(gdlptr, format, lutmode, true);
		}
		s_load(gdlptr, tconfig, rec, format, d, nminus1, lutmode, setmode);
		s32 w = tconfig->width, h = tconfig->height, a = 0;
		for (s32 t = 0; t < levels; t++) {
			if (t > 0) {
				if (rec && rec->hasloddata) {
					w = texGetWidthAtLod(rec, t);
					h = texGetHeightAtLod(rec, t);
				} else {
					if (w > 1) w /= 2;
					if (h > 1) h /= 2;
				}
			}
			s32 line = s_line(depth, w);
			if (setmode) {
				s_emit(gdlptr,
					0xf5000000u | (u32)(format & 7) << 21 | (u32)(depth & 3) << 19 | ((u32)line & 0x1ff) << 9
						| ((u32)a & 0x1ff),
					(u32)t << 24 | ((u32)tconfig->t & 3) << 18 | (u32)texGetMask(h) << 14 | (u32)t << 10
						| ((u32)tconfig->s & 3) << 8 | (u32)texGetMask(w) << 4 | (u32)t);
				s_emit(gdlptr, sizew0,
					(u32)t << 24 | ((ulst + 4 * w - 4) & 0xfff) << 12 | ((ulst + 4 * h - 4) & 0xfff));
			}
			a += h * line;
		}
		return;
	}

	s32 w = tconfig->width, h = tconfig->height;
	s32 line = s_line(depth, w);
	s32 d = depth == 3 ? 3 : 2;
	s32 nminus1 = s_loadLength(depth, w, h, 1) - 1;
	if (setmode) {
		texSetRenderMode(gdlptr, (s32)mode, 1, depthkind);
		s_emit(gdlptr, texw0, 0xffffffffu);
		s_emit(gdlptr, 0xba001001u, 0);
		s_combiner(gdlptr, format, lutmode, false);
	}
	s_load(gdlptr, tconfig, rec, format, d, nminus1, lutmode, setmode);
	if (setmode) {
		s_emit(gdlptr,
			0xf5000000u | (u32)(format & 7) << 21 | (u32)(depth & 3) << 19 | ((u32)line & 0x1ff) << 9,
			((u32)tconfig->t & 3) << 18 | (u32)texGetMask(h) << 14 | ((u32)tconfig->s & 3) << 8
				| (u32)texGetMask(w) << 4);
		s_emit(gdlptr, sizew0, ((ulst + 4 * w - 4) & 0xfff) << 12 | ((ulst + 4 * h - 4) & 0xfff));
	}
}
