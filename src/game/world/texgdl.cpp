/*
 * Texture tile and load commands: the rewrite of a stored display list.
 *
 * Stored room and model lists name their textures with one compact
 * reference command (GBI_SETTEXNUM: type, wrap modes, shifts, one or two
 * texture numbers). texLoadFromGdl loads each referenced texture into a pool
 * and replaces the reference with what the renderer needs: the texture
 * command's level count, the image and load commands (with the palette of a
 * paletted texture), and tile descriptors and sizes for every level, so
 * drawing needs no texture logic later.
 *
 * Tile, tile-size and LUT-mode commands are written only when the state the
 * list has already set changes (tracked for one rewrite), and pipe syncs only
 * when no sync has been written since the last triangle. Tiles 0..5 hold
 * levels, tile 5 (or tile 7 for 16-bit data at 0) loads, tile 6 palettes;
 * texture memory addresses and sizes count 64-bit words.
 *
 * The output is bounded: a rewrite that would not fit its capacity fails as
 * a whole (-1), and model loading then refuses the model.
 */
#include <string.h>

#include "game/tex.h"

typedef struct tilestate {
	s32 inuse, format, depth, line, tmem, smode, tmode, masks, maskt, shifts, shiftt;
} tilestate;

typedef struct tilesize {
	s32 inuse, uls, ult, lrs, lrt;
} tilesize;

static tilestate g_TexTileStates[8];
static tilesize g_TexTileSizes[8];
static s32 g_TexLutMode = -1;
static s32 g_TexPipeSynced;

static s32 s_RecordingRoom = -1;

// [SECTION] animated textures

/* Stage rooms carry no display lists here, so no room is ever recorded. */
extern "C" void dyntexReset(void)
{
	s_RecordingRoom = -1;
}

extern "C" s32 dyntexHasRoom(void)
{
	return s_RecordingRoom >= 0 ? 1 : 0;
}

// [SECTION] output and tracking

static Gfx *s_Out;
static Gfx *s_OutEnd;
static bool s_Overflow;

static Gfx *s_emit(uintptr_t w0, uintptr_t w1)
{
	if (s_Out >= s_OutEnd) {
		s_Overflow = true;
		return nullptr;
	}
	Gfx *g = s_Out++;
	g->words.w0 = w0;
	g->words.w1 = w1;
	return g;
}

static void s_texResetTiles(void)
{
	memset(g_TexTileStates, 0, sizeof(g_TexTileStates));
	memset(g_TexTileSizes, 0, sizeof(g_TexTileSizes));
	g_TexLutMode = -1;
}

static s32 s_texTrySetTileState(s32 tile, const tilestate &s)
{
	tilestate want = s;
	want.inuse = 1;
	if (memcmp(&g_TexTileStates[tile], &want, sizeof(want)) == 0) {
		return 0;
	}
	g_TexTileStates[tile] = want;
	return 1;
}

static s32 s_texTrySetTileSize(s32 tile, s32 uls, s32 ult, s32 lrs, s32 lrt)
{
	tilesize want = {1, uls, ult, lrs, lrt};
	if (memcmp(&g_TexTileSizes[tile], &want, sizeof(want)) == 0) {
		return 0;
	}
	g_TexTileSizes[tile] = want;
	return 1;
}

static s32 s_texTrySetLutMode(s32 mode)
{
	if (mode == g_TexLutMode) {
		return 0;
	}
	g_TexLutMode = mode;
	return 1;
}

// [SECTION] level geometry

extern "C" s32 texGetLineSizeInBytes(const tex *t, s32 lod)
{
	s32 w = texGetWidthAtLod(t, lod);
	switch (t->depth) {
	case 0: return ((w + 15) & ~15) / 16;
	case 1: return ((w + 7) & ~7) / 8;
	default: return ((w + 3) & ~3) / 4;
	}
}

extern "C" s32 texGetSizeInBytes(const tex *t, s32 lod)
{
	return texGetHeightAtLod(t, lod) * texGetLineSizeInBytes(t, lod);
}

extern "C" s32 texGetDepthAndSize(const tex *t, s32 *depth, s32 *size)
{
	*depth = t->depth == 3 ? 3 : 2;
	s32 levels = t->numlods > 0 ? t->numlods : 1;
	s32 words = 0;
	for (s32 i = 0; i < levels; i++) {
		words += texGetSizeInBytes(t, i);
	}
	*size = words * 4;
	return *size;
}

static s32 s_texDimensionToMask(s32 dim)
{
	s32 bits = texGetBitSize(dim);
	return bits > 8 ? 8 : bits;
}

static u32 s_texModeToGbiMode(s32 mode)
{
	return mode == 1 ? 2 : mode == 2 ? 1 : 0;
}

static u32 s_loadField(s32 n)
{
	return n - 1 > 2046 ? 0x7ff : (u32)(n - 1) & 0xfff;
}

// [SECTION] commands

static void s_texWriteTextureCmd(Gfx **texcmd, const tex *t, bool append)
{
	u32 lod = t->numlods > 0 ? (u32)(t->numlods - 1) : 0;
	if (!append && *texcmd) {
		(*texcmd)->words.w0 = ((*texcmd)->words.w0 & ~(uintptr_t)(7u << 11)) | lod << 11;
		return;
	}
	if (*texcmd) {
		uintptr_t w0 = ((*texcmd)->words.w0 & ~(uintptr_t)(7u << 11)) | lod << 11;
		if (w0 != (*texcmd)->words.w0) {
			s_emit(w0, (*texcmd)->words.w1);
		}
		return;
	}
	s_emit(0xbb000001u | lod << 11, 0xffffffffu);
}

static void s_pipeSync(void)
{
	s_emit((uintptr_t)GBI_RDPPIPESYNC << 24, 0);
	g_TexPipeSynced = 1;
}

static void s_texWriteLoadToTmemAddr(const tex *t, s32 m)
{
	s32 d, n;
	texGetDepthAndSize(t, &d, &n);
	s_emit(0xfd000000u | (u32)t->gbiformat << 21 | (u32)d << 19, (uintptr_t)t->data);
	if (!g_TexPipeSynced) {
		s_pipeSync();
	}
	if (d == 2 && m == 0) {
		s_emit((uintptr_t)GBI_RDPLOADSYNC << 24, 0);
		s_emit(0xf3000000u, 0x07000000u | s_loadField(n) << 12);
	} else {
		tilestate st = {};
		st.depth = d;
		st.tmem = m;
		if (s_texTrySetTileState(5, st)) {
			s_emit(0xf5000000u | (u32)d << 19 | ((u32)m & 0x1ff), 0x05000000u);
		}
		s_emit((uintptr_t)GBI_RDPLOADSYNC << 24, 0);
		s_emit(0xf3000000u, 0x05000000u | s_loadField(n) << 12);
	}
	if (t->lutmodeindex != 0) {
		s32 c = 1023 - t->unk0a < n ? 1023 - t->unk0a : 0;
		s_emit((uintptr_t)GBI_RDPLOADSYNC << 24, 0);
		s_emit(0xf0000000u | ((u32)(n - c) & 0x3ff) << 14 | ((u32)c & 0x3ff) << 2,
			0x06000000u | ((u32)(t->unk0a + n - c) & 0x3ff) << 14 | ((u32)c & 0x3ff) << 2);
	}
}

static void s_lutMode(const tex *t)
{
	s32 mode = t->lutmodeindex << 14;
	if (s_texTrySetLutMode(mode)) {
		s_emit(0xba000e02u, (u32)mode);
	}
}

static void s_tileSize(const tex *t, s32 tile, s32 lod, s32 offset)
{
	s32 u = (offset == 2 && !t->hasloddata) ? 2 : 0;
	s32 lrs = u + 4 * texGetWidthAtLod(t, lod) - 4;
	s32 lrt = u + 4 * texGetHeightAtLod(t, lod) - 4;
	if (s_texTrySetTileSize(tile, u, u, lrs, lrt)) {
		s_emit(0xf2000000u | (u32)u << 12 | (u32)u,
			(u32)tile << 24 | ((u32)lrs & 0xfff) << 12 | ((u32)lrt & 0xfff));
	}
}

static void s_tile(const tex *t, s32 tile, s32 lod, s32 tmem, s32 smode, s32 tmode, s32 shift, s32 offset)
{
	s_lutMode(t);
	tilestate st = {};
	st.format = t->gbiformat;
	st.depth = t->depth;
	st.line = texGetLineSizeInBytes(t, lod);
	st.tmem = tmem;
	st.smode = (s32)s_texModeToGbiMode(smode);
	st.tmode = (s32)s_texModeToGbiMode(tmode);
	st.masks = s_texDimensionToMask(texGetWidthAtLod(t, lod));
	st.maskt = s_texDimensionToMask(texGetHeightAtLod(t, lod));
	st.shifts = shift;
	st.shiftt = shift;
	if (s_texTrySetTileState(tile, st)) {
		s_emit(0xf5000000u | (u32)st.format << 21 | (u32)st.depth << 19 | ((u32)st.line & 0x1ff) << 9
				| ((u32)tmem & 0x1ff),
			(u32)tile << 24 | (u32)st.tmode << 18 | ((u32)st.maskt & 0xf) << 14 | ((u32)shift & 0xf) << 10
				| (u32)st.smode << 8 | ((u32)st.masks & 0xf) << 4 | ((u32)shift & 0xf));
	}
	s_tileSize(t, tile, lod, offset);
}

static void s_texWriteTileLods(const tex *t, s32 smode, s32 tmode, s32 offset, s32 starttile, s32 numlodsarg,
	s32 tmemoffsetarg)
{
	s32 levels = (numlodsarg >= 0 && numlodsarg <= t->numlods) ? numlodsarg : t->numlods;
	s32 a = tmemoffsetarg;
	for (s32 tile = starttile; tile - starttile < levels && tile <= 5; tile++) {
		s32 lod = tile - starttile;
		s_tile(t, tile, lod, a, smode, tmode, lod, offset);
		a += texGetSizeInBytes(t, lod);
	}
}

static void s_texWriteTile(const tex *t, s32 smode, s32 tmode, s32 offset, s32 tile)
{
	s_tile(t, tile, 0, 0, smode, tmode, 0, offset);
}

static void s_texWriteTileFromDefinition(const tex *t, s32 offset, s32 shifts, s32 shiftt, s32 min)
{
	s_emit(0xfa000000u | ((u32)min & 0xff) << 8, 0xffffffffu);
	s_lutMode(t);
	texture entry = {};
	if (g_Textures && t->texturenum < g_TexNumTextures) {
		entry = g_Textures[t->texturenum];
	}
	tilestate st = {};
	st.format = t->gbiformat;
	st.depth = t->depth;
	st.line = texGetLineSizeInBytes(t, 0);
	st.tmem = entry.unk04_00 + st.line * entry.unk04_04;
	st.masks = s_texDimensionToMask(t->width) - entry.unk04_08;
	st.maskt = s_texDimensionToMask(t->height) - entry.unk04_0c;
	st.shifts = shifts;
	st.shiftt = shiftt;
	if (s_texTrySetTileState(0, st)) {
		s_emit(0xf5000000u | (u32)st.format << 21 | (u32)st.depth << 19 | ((u32)st.line & 0x1ff) << 9
				| ((u32)st.tmem & 0x1ff),
			((u32)st.maskt & 0xf) << 14 | ((u32)shiftt & 0xf) << 10 | ((u32)st.masks & 0xf) << 4
				| ((u32)shifts & 0xf));
	}
	s_tileSize(t, 0, 0, offset);
}

// [SECTION] handlers

typedef struct texref {
	s32 type, extralevel, shiftt, shifts, offset, tmode, smode, num, num2, min;
} texref;

/* Levels of a texture from the first level tile, with the extra level flag
 * and the repetition of a single level. */
static void s_levels(const tex *t, const texref &r, s32 first, s32 tmem)
{
	if (r.extralevel) {
		s_texWriteTileLods(t, r.smode, r.tmode, r.offset, first, 1, tmem);
		s_texWriteTileLods(t, r.smode, r.tmode, r.offset, first + 1, -1, tmem);
	} else {
		s_texWriteTileLods(t, r.smode, r.tmode, r.offset, first, -1, tmem);
		if (t->numlods == 1) {
			s_texWriteTileLods(t, r.smode, r.tmode, r.offset, first + 1, 1, tmem);
		}
	}
}

static void s_texHandleType0(const tex *t, const texref &r)
{
	s_texWriteLoadToTmemAddr(t, 0);
	s_texWriteTileFromDefinition(t, r.offset, r.shifts, r.shiftt, r.min);
	s_levels(t, r, 1, 0);
	s_pipeSync();
}

static void s_texHandleType1(const tex *t, const texref &r, texpool *pool)
{
	texLoadFromTextureNum(r.num2, pool);
	const tex *def = texFindInPool(r.num2, pool);
	if (!def) {
		return;
	}
	s32 m = texGetSizeInBytes(def, 0);
	s_texWriteLoadToTmemAddr(def, 0);
	s_emit((uintptr_t)GBI_RDPTILESYNC << 24, 0);
	s_texWriteLoadToTmemAddr(t, m);
	s_texWriteTileFromDefinition(def, r.offset, r.shifts, r.shiftt, r.min);
	s_levels(t, r, 1, m);
	s_pipeSync();
}

static void s_texHandleType2(const tex *t, const texref &r)
{
	s_texWriteLoadToTmemAddr(t, 0);
	s_levels(t, r, 0, 0);
	s_pipeSync();
}

static void s_texHandleType3(const tex *t, const texref &r)
{
	s_texWriteLoadToTmemAddr(t, 0);
	s_texWriteTile(t, r.smode, r.tmode, r.offset, 0);
	s_texWriteTile(t, r.smode, r.tmode, r.offset, 1);
	s_pipeSync();
}

static void s_texHandleType4(const tex *t, const texref &r)
{
	s_texWriteLoadToTmemAddr(t, 0);
	s_texWriteTile(t, r.smode, r.tmode, r.offset, 0);
	s_pipeSync();
}

// [SECTION] rewrite

extern "C" void texCopyGdls(Gfx *src, Gfx *dst, s32 count)
{
	for (s32 i = count / (s32)sizeof(Gfx) - 1; i >= 0; i--) {
		dst[i] = src[i];
	}
}

extern "C" s32 texLoadFromGdl(const Gfx *instart, s32 gdlsizeinbytes, Gfx *outstart, s32 outcap, texpool *pool,
	u8 *vtxstart)
{
	(void)vtxstart;
	g_TexPipeSynced = 0;
	s_texResetTiles();
	s_Out = outstart;
	s_OutEnd = outstart + (outcap > 0 ? outcap / (s32)sizeof(Gfx) : 0);
	s_Overflow = false;
	Gfx *texcmd = nullptr;
	bool append = true;
	// Animated surfaces would be collected here; no room is ever recorded.
	(void)dyntexHasRoom();

	s32 count = gdlsizeinbytes > 0 ? gdlsizeinbytes / (s32)sizeof(Gfx) : 0;
	for (s32 i = 0; i < count && !s_Overflow; i++) {
		Gfx in = instart[i];
		u32 w0 = (u32)in.words.w0;
		u32 op = w0 >> 24;
		switch (op) {
		case GBI_TRI1:
		case GBI_TRI4:
			g_TexPipeSynced = 0;
			append = true;
			s_emit(in.words.w0, in.words.w1);
			break;
		case GBI_TEXTURE: {
			Gfx *copy = s_emit(in.words.w0, in.words.w1);
			if (copy) {
				texcmd = copy;
			}
			append = false;
			break;
		}
		case GBI_SETTEXNUM: {
			u32 w1 = (u32)in.words.w1;
			texref r;
			r.type = (s32)(w0 & 7);
			r.extralevel = (s32)(w0 >> 9 & 1);
			r.shiftt = (s32)(w0 >> 10 & 15);
			r.shifts = (s32)(w0 >> 14 & 15);
			r.offset = (s32)(w0 >> 18 & 3);
			r.tmode = (s32)(w0 >> 20 & 3);
			r.smode = (s32)(w0 >> 22 & 3);
			r.num = (s32)(w1 & 0xfff);
			r.num2 = (s32)(w1 >> 12 & 0xfff);
			r.min = (s32)(w1 >> 24 & 0xff);
			texLoadFromTextureNum(r.num, pool);
			const tex *t = texFindInPool(r.num, pool);
			if (!t) {
				break;
			}
			s_texWriteTextureCmd(&texcmd, t, append);
			switch (r.type) {
			case 0: s_texHandleType0(t, r); break;
			case 1: s_texHandleType1(t, r, pool); break;
			case 2: s_texHandleType2(t, r); break;
			case 3: s_texHandleType3(t, r); break;
			case 4: s_texHandleType4(t, r); break;
			default: break; // 5..7: the texture command alone
			}
			append = false;
			break;
		}
		case GBI_RDPPIPESYNC:
			g_TexPipeSynced = 1;
			s_emit(in.words.w0, in.words.w1);
			break;
		default:
			s_emit(in.words.w0, in.words.w1);
			break;
		}
	}
	if (s_Overflow) {
		return -1;
	}
	return (s32)((u8 *)s_Out - (u8 *)outstart);
}
