/*
 * Texture import costs: a cache hit (a hash lookup and a bind) against an
 * import (a miss: eviction, decoding into the staging buffer, the upload
 * call), through the headless back-end so only the renderer's own work is
 * measured. 64 x 64 texels in a 16-bit and a palette format. Each import
 * case also times, in the same run, a plain table-driven decode of the same
 * texels (the reference) and prints the ratio.
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "bench_row.h"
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
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		s_load(t.images[i++ & 255]);
		import_texture(0, 0, false);
	}
	const double hitNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count()
		/ (double)state.iterations();
	state.SetItemsProcessed(state.iterations());

	// The peer: a hash map from the same 256 texel addresses to a texture name, looked up in the same rotation.
	std::unordered_map<const uint8_t *, uint32_t> names;
	for (size_t k = 0; k < t.images.size(); k++) {
		names[t.images[k].data()] = (uint32_t)k;
	}
	constexpr size_t kLookups = 1 << 20;
	uint32_t sum = 0;
	const auto t1 = std::chrono::steady_clock::now();
	for (size_t k = 0; k < kLookups; k++) {
		const uint8_t *addr = t.images[k & 255].data();
		benchmark::DoNotOptimize(addr);
		sum += names.find(addr)->second;
	}
	benchmark::DoNotOptimize(sum);
	const double mapNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t1).count()
		/ (double)kLookups;
	state.counters["map_ns"] = mapNs;
	state.counters["ratio_to_map"] = mapNs > 0 ? hitNs / mapNs : 0;
	// A hit builds its key, looks it up, binds and refreshes its place in the LRU: within 4x the bare lookup.
	benchrow::row("texture cache hit", "texture cache hit: key, lookup, bind, LRU refresh", hitNs, "ns",
		"std::unordered_map find", mapNs, 4.0);
}
BENCHMARK(BM_TextureCacheHit);

// [SECTION] the table-driven reference

/* RGBA 5551 to RGBA8 by the channel formula, tabulated once. */
const std::vector<uint32_t> &s_refTable5551()
{
	static const std::vector<uint32_t> table = [] {
		std::vector<uint32_t> t(65536);
		for (uint32_t c = 0; c < 65536; c++) {
			const uint8_t px[4] = {(uint8_t)((c >> 11) * 255 / 31), (uint8_t)(((c >> 6) & 0x1f) * 255 / 31),
				(uint8_t)(((c >> 1) & 0x1f) * 255 / 31), (uint8_t)((c & 1) ? 255 : 0)};
			memcpy(&t[c], px, 4);
		}
		return t;
	}();
	return table;
}

double s_median(std::vector<double> &v)
{
	if (v.empty()) {
		return 0.0;
	}
	std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
	return v[v.size() / 2];
}

/* The reference: decode the texels into an RGBA8 buffer with a table (a
 * palette format first expands its 256 entries through it). */
void s_refDecode(const std::vector<uint8_t> &texels, bool palette, uint32_t *out)
{
	const std::vector<uint32_t> &table = s_refTable5551();
	if (palette) {
		uint32_t colours[256];
		for (int e = 0; e < 256; e++) {
			colours[e] = table[rdp.palette[e]];
		}
		for (size_t i = 0; i < texels.size(); i++) {
			out[i] = colours[texels[i]];
		}
	} else {
		for (size_t i = 0; i < texels.size() / 2; i++) {
			out[i] = table[texels[i * 2] << 8 | texels[i * 2 + 1]];
		}
	}
}

/* Every import misses (more distinct textures than the cache holds). Each
 * import is followed by a timed reference decode, and the medians are
 * compared, so a busy machine (other processes, preemption) slows both
 * alike; the reference takes the image half the set away, as long out of
 * the caches as the one just imported. */
void s_importCase(benchmark::State &state, const Texels &t, bool palette)
{
	std::vector<uint32_t> out(64 * 64);
	std::vector<double> importUs, refUs;
	size_t i = 0;
	for (auto _ : state) {
		const std::vector<uint8_t> &img = t.images[i++ % t.images.size()];
		const auto start = std::chrono::steady_clock::now();
		s_load(img);
		import_texture(0, 0, false);
		const auto mid = std::chrono::steady_clock::now();
		s_refDecode(t.images[(i + t.images.size() / 2) % t.images.size()], palette, out.data());
		benchmark::DoNotOptimize(out.data());
		const auto end = std::chrono::steady_clock::now();
		importUs.push_back(std::chrono::duration<double, std::micro>(mid - start).count());
		refUs.push_back(std::chrono::duration<double, std::micro>(end - mid).count());
	}
	const double importMedian = s_median(importUs), refMedian = s_median(refUs);
	const double ratio = refMedian > 0 ? importMedian / refMedian : 0.0;
	char label[128];
	snprintf(label, sizeof(label), "median import %.2f us, table reference %.2f us, ratio %.2f (goal <= 1.5)",
		importMedian, refMedian, ratio);
	state.SetLabel(label);
	state.counters["ratio_to_reference"] = ratio;
	benchrow::row(palette ? "texture import CI8" : "texture import RGBA16", palette ? "texture import on a miss, CI8 (median)" : "texture import on a miss, RGBA16 (median)", importMedian, "us", "table decode", refMedian, 1.5);
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * 64 * 64 * 4);
}

void BM_TextureImportRgba16(benchmark::State &state)
{
	Texels t(1100, 64 * 64 * 2);
	s_setTile(0, 2, 128);
	s_importCase(state, t, false);
}
BENCHMARK(BM_TextureImportRgba16);

void BM_TextureImportCi8(benchmark::State &state)
{
	Texels t(1100, 64 * 64);
	s_setTile(2, 1, 64);
	for (int e = 0; e < 256; e++) {
		rdp.palette[e] = (uint16_t)(e * 257);
	}
	s_importCase(state, t, true);
}
BENCHMARK(BM_TextureImportCi8);

} // namespace
