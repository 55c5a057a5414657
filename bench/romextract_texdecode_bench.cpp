/*
 * Texture decoding for export, texels to RGBA: 64 x 64 textures of the
 * formats the game's textures mostly use (RGBA 5551, 8- and 4-bit indices
 * into RGBA 5551 and IA 88 palettes, IA 31, IA 44), 1,024 different images
 * per format, each converted and freed as the exporter does.
 *
 * Reference, in the same run: a straightforward table-driven decoder of the
 * same texels into a fresh buffer (one 65,536-entry table for 5551 texels;
 * the palette or the small formats expanded once into RGBA words, then one
 * load per texel). The goal is a ratio of at most 1.5.
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_row.h"
#include "game/tex.h"
#include "romextract_qvtexture.h"

namespace {

constexpr int k_Side = 64;
constexpr int k_Images = 1024;

struct Case {
	const char *name;
	int lut, gbi, depth;
};

// The export formats 1, 9, 10, 11, 12, 6 and 5.
const Case k_Cases[] = {
	{ "rgba5551", 0, 0, 2 },
	{ "ci8_rgba5551", 2, 2, 1 },
	{ "ci4_rgba5551", 2, 2, 0 },
	{ "ci8_ia88", 3, 2, 1 },
	{ "ci4_ia88", 1, 2, 0 },
	{ "ia31", 0, 3, 0 },
	{ "ia44", 0, 3, 1 },
};

struct Images {
	std::vector<std::vector<u8>> data;
	std::vector<tex> records;
	u32 avail = 0;
	s32 format = -1;
};

Images makeImages(const Case &c)
{
	Images im;
	tex t;
	memset(&t, 0, sizeof(t));
	t.width = t.height = k_Side;
	t.lutmodeindex = (u16)c.lut;
	t.gbiformat = (u16)c.gbi;
	t.depth = (u16)c.depth;
	t.numlods = 1;
	t.unk0a = c.lut ? 255 : 0;
	im.format = romExtractTexExportFormat(&t);
	const u32 palette = c.lut ? 512 : 0;
	im.avail = romExtractTexStrideBytes(im.format, k_Side) * k_Side + palette;
	uint32_t x = 0x9e3779b9u;
	for (int i = 0; i < k_Images; i++) {
		std::vector<u8> d(im.avail);
		for (u8 &b : d) {
			x = x * 1664525u + 1013904223u;
			b = (u8)(x >> 24);
		}
		im.data.push_back(std::move(d));
	}
	for (int i = 0; i < k_Images; i++) {
		t.data = im.data[i].data();
		im.records.push_back(t);
	}
	return im;
}

// [SECTION] the table-driven reference

const uint32_t *refTable5551()
{
	static const std::vector<uint32_t> table = [] {
		std::vector<uint32_t> t(65536);
		for (uint32_t p = 0; p < 65536; p++) {
			const u8 px[4] = { (u8)((p >> 11) * 255 / 31), (u8)(((p >> 6) & 31) * 255 / 31),
				(u8)(((p >> 1) & 31) * 255 / 31), (u8)((p & 1) ? 255 : 0) };
			memcpy(&t[p], px, 4);
		}
		return t;
	}();
	return table.data();
}

uint32_t refWord(u32 r, u32 g, u32 b, u32 a)
{
	const u8 px[4] = { (u8)r, (u8)g, (u8)b, (u8)a };
	uint32_t w;
	memcpy(&w, px, 4);
	return w;
}

u8 *refDecode(const tex &t, s32 format, u32 avail)
{
	const u32 w = t.width, h = t.height, stride = romExtractTexStrideBytes(format, w);
	uint32_t *out = (uint32_t *)malloc((size_t)w * h * 4);
	const uint32_t *t5551 = refTable5551();
	uint32_t lut[256];
	if (format == 1) {
		for (u32 y = 0; y < h; y++) {
			const u8 *row = t.data + (size_t)y * stride;
			for (u32 x = 0; x < w; x++) {
				out[y * w + x] = t5551[row[x * 2] << 8 | row[x * 2 + 1]];
			}
		}
		return (u8 *)out;
	}
	const u8 *pal = t.data + avail - 512;
	for (u32 v = 0; v < 256; v++) {
		switch (format) {
		case 5: lut[v] = refWord((v >> 4) * 17, (v >> 4) * 17, (v >> 4) * 17, (v & 15) * 17); break;
		case 6: lut[v] = refWord((v >> 1 & 7) * 255 / 7, (v >> 1 & 7) * 255 / 7, (v >> 1 & 7) * 255 / 7,
				(v & 1) ? 255 : 0); break;
		case 9:
		case 10: lut[v] = t5551[pal[v * 2] << 8 | pal[v * 2 + 1]]; break;
		default: lut[v] = refWord(pal[v * 2], pal[v * 2], pal[v * 2], pal[v * 2 + 1]); break;
		}
	}
	const bool nibbles = format == 6 || format == 10 || format == 12;
	for (u32 y = 0; y < h; y++) {
		const u8 *row = t.data + (size_t)y * stride;
		uint32_t *o = out + (size_t)y * w;
		if (nibbles) {
			for (u32 x = 0; x < w; x += 2) {
				o[x] = lut[row[x / 2] >> 4];
				o[x + 1] = lut[row[x / 2] & 15];
			}
		} else {
			for (u32 x = 0; x < w; x++) {
				o[x] = lut[row[x]];
			}
		}
	}
	return (u8 *)out;
}

double median(std::vector<double> &v)
{
	if (v.empty()) {
		return 0.0;
	}
	std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
	return v[v.size() / 2];
}

void BM_ExportTexelsToRgba(benchmark::State &state)
{
	const Case &c = k_Cases[state.range(0)];
	const Images im = makeImages(c);
	// Both decoders agree before anything is timed.
	for (int i = 0; i < k_Images; i++) {
		u8 *a = romExtractTexToRgba(&im.records[i], im.avail);
		u8 *b = refDecode(im.records[i], im.format, im.avail);
		const bool same = a && memcmp(a, b, (size_t)k_Side * k_Side * 4) == 0;
		free(a);
		free(b);
		if (!same) {
			state.SkipWithError("the decoder and the reference disagree");
			return;
		}
	}
	// Each decode is followed by a timed reference decode and the medians
	// are compared, so a busy machine (other processes, preemption) slows
	// both alike; the reference takes the image half the set away, as long
	// out of the caches as the one just decoded.
	std::vector<double> projectUs, referenceUs;
	size_t n = 0;
	for (auto _ : state) {
		const tex &t = im.records[n % k_Images];
		const tex &r = im.records[(n + k_Images / 2) % k_Images];
		n++;
		auto start = std::chrono::steady_clock::now();
		u8 *a = romExtractTexToRgba(&t, im.avail);
		benchmark::DoNotOptimize(a);
		free(a);
		auto mid = std::chrono::steady_clock::now();
		u8 *b = refDecode(r, im.format, im.avail);
		benchmark::DoNotOptimize(b);
		free(b);
		auto end = std::chrono::steady_clock::now();
		projectUs.push_back(std::chrono::duration<double, std::micro>(mid - start).count());
		referenceUs.push_back(std::chrono::duration<double, std::micro>(end - mid).count());
	}
	const double project = median(projectUs), reference = median(referenceUs);
	const double ratio = reference > 0 ? project / reference : 0.0;
	char label[160];
	snprintf(label, sizeof(label), "%s %dx%d: median decode %.2f us, table reference %.2f us, ratio %.2f (goal <= 1.5)",
		c.name, k_Side, k_Side, project, reference, ratio);
	state.SetLabel(label);
	state.counters["decode_us"] = project;
	state.counters["reference_us"] = reference;
	state.counters["ratio_to_reference"] = ratio;
	benchrow::row(std::string("texel export ") + c.name, std::string("texel export to RGBA, ") + c.name + " (median)", project, "us", "table decode", reference, 1.5);
	state.SetBytesProcessed(state.iterations() * (int64_t)k_Side * k_Side * 4);
}
BENCHMARK(BM_ExportTexelsToRgba)->DenseRange(0, (int)(sizeof(k_Cases) / sizeof(k_Cases[0])) - 1)->MinTime(0.5);

} // namespace
