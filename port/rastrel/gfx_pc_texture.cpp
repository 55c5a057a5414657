/*
 * Texture state: the texture image, the eight tile descriptors, the loads
 * into texture memory (one LoadedTexture per tmem value) and the palette.
 * Every tile, load and palette command sets both `textures_changed` flags,
 * so the next triangle imports what it samples (gfx_pc_texture_import.cpp).
 */
#include <string.h>

#include "gfx_pc_internal.h"
#include "system.h"

// [SECTION] tile and load state

static void s_texturesChanged(void)
{
	// Nothing here knows which slot samples the changed tile, so both are marked.
	rdp.textures_changed[0] = true;
	rdp.textures_changed[1] = true;
}

void gfx_dp_set_texture_image(uint32_t format, uint32_t size, uint32_t width, uint32_t tex_flags, const void *addr)
{
	(void)format;
	// Only the pointer is kept. The texels are read at import, so the memory has to stay readable
	// until then.
	rdp.texture_to_load.addr = (const uint8_t *)addr;
	rdp.texture_to_load.siz = (uint8_t)size;
	rdp.texture_to_load.width = width;
	rdp.texture_to_load.tex_flags = tex_flags;
	rdp.texture_to_load.raw_tex_metadata.width = 0;
	rdp.texture_to_load.raw_tex_metadata.height = 0;
	rdp.texture_to_load.raw_tex_metadata.h_byte_scale = 1.0f;
	rdp.texture_to_load.raw_tex_metadata.v_pixel_scale = 1.0f;
}

void gfx_dp_set_tile(uint8_t fmt, uint32_t siz, uint32_t line, uint32_t tmem, uint8_t tile, uint32_t palette,
	uint32_t cmt, uint32_t maskt, uint32_t shiftt, uint32_t cms, uint32_t masks, uint32_t shifts)
{
	uint8_t nfmt = fmt, nsiz = (uint8_t)siz;
	gfx_normalize_legacy_texture_tuple(&nfmt, &nsiz);
	struct TextureTile &tt = rdp.texture_tile[tile & 7];
	tt.palette = (uint8_t)palette;
	tt.fmt = nfmt;
	tt.siz = nsiz;
	tt.shifts = (uint8_t)shifts;
	tt.shiftt = (uint8_t)shiftt;
	tt.tmem = (uint16_t)tmem;
	// The line counts 8-byte words: 4 gives 32 bytes, which the importers turn into 16 texels of
	// 16 bits or 64 of 4 bits.
	tt.line_size_bytes = line * 8;
	// No wrap mode and no mask means clamp.
	tt.cms = (uint8_t)((cms == 0 && masks == 0) ? 2 : cms);
	tt.cmt = (uint8_t)((cmt == 0 && maskt == 0) ? 2 : cmt);
	s_texturesChanged();
}

void gfx_dp_set_tile_size(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt)
{
	struct TextureTile &tt = rdp.texture_tile[tile & 7];
	tt.uls = uls;
	tt.ult = ult;
	tt.lrs = lrs;
	tt.lrt = lrt;
	// Coordinates are in quarter texels with both ends included: uls 0 and lrs 124 give 128 / 4 =
	// 32 texels.
	tt.width = (uint16_t)(((int32_t)lrs - (int32_t)uls + 4) / 4);
	tt.height = (uint16_t)(((int32_t)lrt - (int32_t)ult + 4) / 4);
	s_texturesChanged();
}

static void s_setLoaded(struct LoadedTexture &lt, const uint8_t *addr)
{
	// The address comes from the caller because a tile load starts inside the image.
	lt.addr = addr;
	lt.tex_flags = rdp.texture_to_load.tex_flags;
	lt.raw_tex_metadata = rdp.texture_to_load.raw_tex_metadata;
}

void gfx_dp_load_block(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t dxt)
{
	(void)uls;
	(void)ult;
	(void)dxt;
	// lrs is the last texel, not a count: 1023 at siz 2 gives (1024 << 2) >> 1 = 2048 bytes.
	const uint32_t size = ((lrs + 1) << rdp.texture_to_load.siz) >> 1;
	// Import finds the load by the same tmem index, so the tile that draws may differ from the one
	// that loaded. The tile's tmem must be set before the load.
	struct LoadedTexture &lt = rdp.loaded_texture[rdp.texture_tile[tile & 7].tmem % 512];
	s_setLoaded(lt, rdp.texture_to_load.addr);
	lt.orig_size_bytes = size;
	lt.full_size_bytes = size;
	lt.size_bytes = size;
	// A block is one unbroken run, so each line size is the whole size and the CI 8 importer skips
	// nothing between rows.
	lt.full_image_line_size_bytes = size;
	lt.line_size_bytes = size;
	s_texturesChanged();
}

void gfx_dp_load_tile(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t lrt)
{
	const uint32_t siz = rdp.texture_to_load.siz;
	const int32_t dx = ((int32_t)lrs - (int32_t)uls) >> 2;
	const int32_t dy = ((int32_t)lrt - (int32_t)ult) >> 2;
	const uint32_t tile_line = (uint32_t)(((dx + 1) << siz) >> 1);
	const uint32_t tile_height = (uint32_t)(dy + 1);
	const uint32_t full_line = ((rdp.texture_to_load.width + 1) << siz) >> 1;
	// The stored image width is one less than the row's texels. With siz 1, width 63, uls 32 and
	// ult 16, a row is 64 bytes and the load starts at 8 + 4 * 64 = 264.
	const uint32_t start = (((uls / 4) << siz) >> 1) + (ult / 4) * full_line;

	struct TextureTile &tt = rdp.texture_tile[tile & 7];
	struct LoadedTexture &lt = rdp.loaded_texture[tt.tmem % 512];
	// Without an image there is nothing to offset into.
	s_setLoaded(lt, rdp.texture_to_load.addr ? rdp.texture_to_load.addr + start : nullptr);
	lt.orig_size_bytes = tile_height * tile_line;
	lt.size_bytes = lt.orig_size_bytes;
	lt.full_size_bytes = tile_height * full_line;
	lt.full_image_line_size_bytes = full_line;
	lt.line_size_bytes = tile_line;

	// The load also sets the tile's rectangle, replacing that of an earlier gfx_dp_set_tile_size.
	tt.uls = (uint16_t)uls;
	tt.ult = (uint16_t)ult;
	tt.lrs = (uint16_t)lrs;
	tt.lrt = (uint16_t)lrt;
	tt.width = (uint16_t)(dx + 1);
	tt.height = (uint16_t)(dy + 1);
	s_texturesChanged();
}

void gfx_dp_load_tlut(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t lrt)
{
	struct TextureTile &tt = rdp.texture_tile[tile & 7];
	if (tt.tmem < 256) {
		// Palettes start at tmem 256; raising a lower value keeps the subtraction for the first
		// entry from wrapping.
		tt.tmem = 256;
	}
	tt.uls = (uint16_t)uls;
	tt.ult = (uint16_t)ult;
	tt.lrs = (uint16_t)lrs;
	tt.lrt = (uint16_t)lrt;

	// Unlike in gfx_dp_load_tile, the coordinates count whole entries of two bytes.
	const uint8_t *src = rdp.texture_to_load.addr
		? rdp.texture_to_load.addr + ult * (rdp.texture_to_load.width + 1) * 2 + uls * 2
		: nullptr;
	int32_t count = ((int32_t)lrs - (int32_t)uls + 1) * ((int32_t)lrt - (int32_t)ult + 1);
	const uint32_t first = tt.tmem - 256;
	if (tt.tmem == 256) {
		// These addresses, not the colours, tell palettes apart in the cache key of colour-indexed
		// textures.
		rdp.palette_addrs[0] = src;
		if (count >= 256) {
			rdp.palette_addrs[1] = src ? src + 256 : nullptr;
		}
	} else {
		rdp.palette_addrs[1] = src;
	}
	// The palette has 256 entries; a load never runs past them.
	if (count < 0) {
		// This has to come before the unsigned comparison, which would take a negative count for a
		// huge one and fill the remaining entries.
		count = 0;
	}
	// At tmem 272 the first entry is 16, so a count of 256 is cut to 240.
	if ((uint32_t)count > 256 - first) {
		count = (int32_t)(256 - first);
	}
	if (src) {
		for (int32_t i = 0; i < count; i++) {
			// Entries are copied now, unlike texels, and joined high byte first on any host.
			rdp.palette[first + i] = (uint16_t)(src[i * 2] << 8 | src[i * 2 + 1]);
		}
	}
	s_texturesChanged();
}
