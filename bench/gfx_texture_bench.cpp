/*
 * Texture import costs: a cache hit (a hash lookup and a bind) against an
 * import (a miss: eviction, decoding into the staging buffer, the upload
 * call), through the headless back-end so only the renderer's own work is
 * measured. 64 x 64 texels in a 16-bit and a palette format.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx_pc_internal.h"
#include "gfx_sdl.h"

namespace {

struct Texels {
	std::vector<std::vector<uint8_t>> images;

	explicit Texels(size_t count, size_t bytes) : images(count, std::vector<uint8_t>(bytes))
	{
		for (size_t i = 0; i < count; i++) {
			for (size_t b = 0; b < bytes; b++) {
				images[i][b] = (uint8_t)(i * 31 + b * 7);
			}
		}
	}
};

/* Tile 0 as a 64 x 64 texture of the format, loaded whole. */
void s_setTile(uint8_t fmt, uint8_t siz, uint32_t line)
{
	gfx_rapi = &gfx_headless_rapi;
	gfx_texture_cache_reset();
	rdp.texture_tile[0] = {};
	rdp.texture_tile[0].fmt = fmt;
	rdp.texture_tile[0].siz = siz;
	rdp.texture_tile[0].line_size_bytes = line;
	rdp.texture_tile[0].width = 64;
	rdp.texture_tile[0].height = 64;
	rdp.palette_fmt = 0x8000;
}

void s_load(const std::vector<uint8_t> &texels)
{
	LoadedTexture &lt = rdp.loaded_texture[0];
	lt.addr = texels.data();
	lt.size_bytes = lt.orig_size_bytes = lt.full_size_bytes = (uint32_t)texels.size();
	lt.line_size_bytes = lt.full_image_line_size_bytes = (uint32_t)texels.size();
}

void BM_TextureCacheHit(benchmark::State &state)
{
	Texels t(256, 64 * 64 * 2);
	s_setTile(0, 2, 128);
	for (const auto &img : t.images) {
		s_load(img);
		import_texture(0, 0, false);
	}
	size_t i = 0;
	for (auto _ : state) {
		s_load(t.images[i++ & 255]);
		import_texture(0, 0, false);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextureCacheHit);

/* More distinct textures than the cache holds: every import misses. */
void BM_TextureImportRgba16(benchmark::State &state)
{
	Texels t(1100, 64 * 64 * 2);
	s_setTile(0, 2, 128);
	size_t i = 0;
	for (auto _ : state) {
		s_load(t.images[i++ % 1100]);
		import_texture(0, 0, false);
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}
BENCHMARK(BM_TextureImportRgba16);

void BM_TextureImportCi8(benchmark::State &state)
{
	Texels t(1100, 64 * 64);
	s_setTile(2, 1, 64);
	size_t i = 0;
	for (auto _ : state) {
		s_load(t.images[i++ % 1100]);
		import_texture(0, 0, false);
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}
BENCHMARK(BM_TextureImportCi8);

} // namespace
