/*
 * Palette reduction for the skin editor's "QV Style" conversion.
 *
 * The palette comes from median cut over the pixels whose alpha is not 0:
 * one box holds them all; while fewer boxes than colours exist, the box with
 * the widest channel range (the first on ties) is sorted stably along that
 * channel and split at count / 2. A palette colour is its box's truncated
 * average, so a colour may appear twice and the loop ends once every box is
 * one colour. Each opaque pixel then takes its nearest palette colour
 * (squared RGB distance, the first entry on ties), after an ordered Bayer
 * offset or with Floyd-Steinberg error diffusion; alpha is kept and fully
 * transparent pixels become (0, 0, 0, 0).
 *
 * The nearest-colour search returns exactly the brute-force answer: for a
 * large palette, each cell of the colour cube (32 values a side) gets on its
 * first query the list of entries that can be nearest to any colour in it,
 * ordered by their distance to the cell, so a scan stops early; ties go to
 * the lower palette index as in a plain scan. A direct-mapped cache serves
 * repeated colours. Median cut's stable sort is a counting sort by the
 * channel value over runs of equal colours: the same pixel order as any
 * stable sort. Floyd-Steinberg keeps its float error in two rows (the
 * current and the next), the only ones it reaches.
 *
 * Index:
 *   [SECTION] median cut
 *   [SECTION] nearest colour
 *   [SECTION] quantising
 */
#include "qvgui_skin_quantize.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// [SECTION] median cut

// The pixels median cut sorts are kept as runs: a run is consecutive pixels
// (in the current order) of one colour, packed as red | green << 8 |
// blue << 16. Median cut only ever reads a pixel's colour, and a stable sort
// moves a run of equal colours as a whole, so sorting runs gives the same
// pixel order as sorting the pixels, at the cost of the runs (a resampled
// capture has a run for every few pixels). A split at count / 2 that falls
// inside a run cuts that run in two.
struct Run {
	u32 color;
	s32 count;
};

// A box owns the runs [start, start + runs) of the shared pool and count pixels.
struct ColorBox {
	s32 rMin, rMax, gMin, gMax, bMin, bMax;
	s32 count;
	size_t start;
	s32 runs;
};

inline s32 s_channel(u32 c, s32 ch)
{
	return (s32)((c >> (8 * ch)) & 0xff);
}

void s_boxBounds(ColorBox &box, const Run *pool)
{
	s32 rMin = 255, rMax = 0, gMin = 255, gMax = 0, bMin = 255, bMax = 0;
	const Run *runs = pool + box.start;
	for (s32 i = 0; i < box.runs; i++) {
		const u32 c = runs[i].color;
		const s32 r = s_channel(c, 0), g = s_channel(c, 1), b = s_channel(c, 2);
		rMin = std::min(rMin, r);
		rMax = std::max(rMax, r);
		gMin = std::min(gMin, g);
		gMax = std::max(gMax, g);
		bMin = std::min(bMin, b);
		bMax = std::max(bMax, b);
	}
	box.rMin = rMin, box.rMax = rMax;
	box.gMin = gMin, box.gMax = gMax;
	box.bMin = bMin, box.bMax = bMax;
}

// Splits a box along one channel: a stable counting sort of its runs (the
// pixel order of any stable comparison sort, insertion sort included, at
// linear cost) appended to the pool, neighbouring runs of one colour joined,
// then the first count / 2 pixels stay in the box and the rest form the new
// box. Old runs stay in the pool unused until the palette is built.
void s_splitBox(ColorBox &box, ColorBox &added, s32 ch, std::vector<Run> &pool)
{
	const size_t base = pool.size();
	pool.resize(base + (size_t)box.runs + 1); // one more, for a run cut at the split
	const Run *in = pool.data() + box.start;
	Run *out = pool.data() + base;
	s32 start[257] = {};
	for (s32 i = 0; i < box.runs; i++) {
		start[s_channel(in[i].color, ch) + 1]++;
	}
	for (s32 v = 0; v < 256; v++) {
		start[v + 1] += start[v];
	}
	for (s32 i = 0; i < box.runs; i++) {
		out[start[s_channel(in[i].color, ch)]++] = in[i];
	}
	s32 n = 0;
	for (s32 i = 0; i < box.runs; i++) {
		if (n > 0 && out[n - 1].color == out[i].color) {
			out[n - 1].count += out[i].count;
		} else {
			out[n++] = out[i];
		}
	}
	const s32 keep = box.count / 2;
	s32 acc = 0, k = 0;
	while (acc + out[k].count <= keep) {
		acc += out[k++].count;
	}
	if (acc < keep) {
		memmove(&out[k + 1], &out[k], (size_t)(n - k) * sizeof(Run));
		out[k].count = keep - acc;
		out[k + 1].count -= keep - acc;
		n++;
		k++;
	}
	pool.resize(base + (size_t)n);
	added = ColorBox{0, 0, 0, 0, 0, 0, box.count - keep, base + (size_t)k, n - k};
	box = ColorBox{0, 0, 0, 0, 0, 0, keep, base, k};
	s_boxBounds(box, pool.data());
	s_boxBounds(added, pool.data());
}

s32 s_boxRange(const ColorBox &box)
{
	return std::max({box.rMax - box.rMin, box.gMax - box.gMin, box.bMax - box.bMin});
}

// Fills palette (3 bytes a colour) and returns its size; false on short memory.
bool s_medianCut(const u8 *src, size_t npix, s32 maxColors, u8 *palette, s32 *outCount)
{
	std::vector<Run> pool;
	s32 total = 0;
	try {
		for (size_t i = 0; i < npix; i++) {
			const u8 *p = src + i * 4;
			if (p[3] == 0) {
				continue;
			}
			const u32 c = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16;
			if (!pool.empty() && pool.back().color == c) {
				pool.back().count++;
			} else {
				pool.push_back(Run{c, 1});
			}
			total++;
		}
		// Each split level rewrites about every run once.
		pool.reserve(pool.size() * 10 + 512);
	} catch (...) {
		return false;
	}
	if (pool.empty()) {
		palette[0] = palette[1] = palette[2] = 0;
		*outCount = 1;
		return true;
	}
	ColorBox boxes[SKIN_QUANTIZE_MAX_COLORS];
	s32 numBoxes = 1;
	boxes[0] = ColorBox{0, 0, 0, 0, 0, 0, total, 0, (s32)pool.size()};
	s_boxBounds(boxes[0], pool.data());
	try {
		while (numBoxes < maxColors) {
			s32 best = -1, bestRange = 0;
			for (s32 b = 0; b < numBoxes; b++) {
				if (boxes[b].count > 1) {
					const s32 range = s_boxRange(boxes[b]);
					if (range > bestRange) {
						bestRange = range;
						best = b;
					}
				}
			}
			if (best < 0) {
				break;
			}
			ColorBox &box = boxes[best];
			const s32 rR = box.rMax - box.rMin, gR = box.gMax - box.gMin, bR = box.bMax - box.bMin;
			const s32 ch = (rR >= gR && rR >= bR) ? 0 : (bR > gR ? 2 : 1);
			s_splitBox(box, boxes[numBoxes], ch, pool);
			numBoxes++;
		}
	} catch (...) {
		return false;
	}
	for (s32 b = 0; b < numBoxes; b++) {
		u64 sum[3] = {0, 0, 0};
		const Run *runs = pool.data() + boxes[b].start;
		for (s32 i = 0; i < boxes[b].runs; i++) {
			for (int c = 0; c < 3; c++) {
				sum[c] += (u64)s_channel(runs[i].color, c) * (u64)runs[i].count;
			}
		}
		for (int c = 0; c < 3; c++) {
			palette[b * 3 + c] = (u8)(sum[c] / (u64)boxes[b].count);
		}
	}
	*outCount = numBoxes;
	return true;
}

// [SECTION] nearest colour

class Nearest {
public:
	Nearest(const u8 *palette, s32 n) : m_Palette(palette), m_N(n)
	{
		m_Cache.assign(kCacheSize, 0);
		if (n > kLinearMax) {
			m_Cells.assign((size_t)1 << (3 * kCellBits), Span{-1, 0});
			for (s32 c = 0; c < 3; c++) {
				for (s32 i = 0; i < n; i++) {
					m_Channel[c][i] = palette[i * 3 + c];
				}
			}
		}
	}

	// The palette index nearest to (r, g, b).
	s32 find(s32 r, s32 g, s32 b)
	{
		const u32 key = (u32)r << 16 | (u32)g << 8 | (u32)b;
		u64 &slot = m_Cache[(key * 2654435761u) >> (32 - kCacheBits)];
		if ((u32)(slot >> 32) == key + 1) {
			return (s32)(u32)slot;
		}
		const s32 idx = m_N <= kLinearMax ? s_scanAll(r, g, b) : s_scanCell(r, g, b);
		slot = (u64)(key + 1) << 32 | (u32)idx;
		return idx;
	}

private:
	struct Span {
		s32 start, count; // into m_List and m_ListMinD; start -1 until built
	};

	static constexpr s32 kLinearMax = 16;
	static constexpr s32 kCacheBits = 12; // 32 KiB: near the first-level data cache
	static constexpr size_t kCacheSize = (size_t)1 << kCacheBits;
	static constexpr s32 kCellBits = 3; // 8 cells an axis, 32 values each
	static constexpr s32 kCellShift = 8 - kCellBits;

	s32 s_dist(s32 i, s32 r, s32 g, s32 b) const
	{
		const s32 dr = r - m_Palette[i * 3], dg = g - m_Palette[i * 3 + 1], db = b - m_Palette[i * 3 + 2];
		return dr * dr + dg * dg + db * db;
	}

	s32 s_scanAll(s32 r, s32 g, s32 b) const
	{
		s32 best = 0, bestD = s_dist(0, r, g, b);
		for (s32 i = 1; i < m_N; i++) {
			const s32 d = s_dist(i, r, g, b);
			if (d < bestD) {
				bestD = d;
				best = i;
			}
		}
		return best;
	}

	// The cell's candidates come nearest first by their distance to the cell's
	// box, a lower bound for any colour in it: once that exceeds the best
	// distance found, no later candidate can win or tie.
	s32 s_scanCell(s32 r, s32 g, s32 b)
	{
		const size_t cell = (size_t)((r >> kCellShift) << (2 * kCellBits) | (g >> kCellShift) << kCellBits
			| (b >> kCellShift));
		if (m_Cells[cell].start < 0) {
			s_build(cell, r, g, b);
		}
		const Span span = m_Cells[cell];
		const u32 *list = &m_List[(size_t)span.start];
		const s32 *minD = &m_ListMinD[(size_t)span.start];
		// The distance and the index in one key (distances stay below 2^18): the smallest key is the first
		// entry of the smallest distance.
		s32 bestKey = 0x7fffffff;
		for (s32 k = 0; k < span.count && minD[k] <= (bestKey >> 8); k++) {
			const u32 e = list[k];
			const s32 dr = r - (s32)(e & 0xff), dg = g - (s32)((e >> 8) & 0xff), db = b - (s32)((e >> 16) & 0xff);
			const s32 key = (dr * dr + dg * dg + db * db) << 8 | (s32)(e >> 24);
			bestKey = std::min(bestKey, key);
		}
		return bestKey & 0xff;
	}

	// The entries whose distance to the cell's box is not above the smallest
	// farthest distance of any entry to it (only they can be nearest, or tie,
	// for a colour of the cell), ordered by that distance.
	void s_build(size_t cell, s32 r, s32 g, s32 b)
	{
		const s32 side = 1 << kCellShift;
		const s32 lo[3] = {(r >> kCellShift) << kCellShift, (g >> kCellShift) << kCellShift,
			(b >> kCellShift) << kCellShift};
		s32 minD[SKIN_QUANTIZE_MAX_COLORS] = {}, maxD[SKIN_QUANTIZE_MAX_COLORS] = {};
		for (s32 c = 0; c < 3; c++) {
			const s32 a = lo[c], z = lo[c] + side - 1;
			const s32 *v = m_Channel[c];
			for (s32 i = 0; i < m_N; i++) {
				const s32 near = std::max(a - v[i], 0) + std::max(v[i] - z, 0);
				const s32 far = std::max(v[i] - a, z - v[i]);
				minD[i] += near * near;
				maxD[i] += far * far;
			}
		}
		const s32 bound = *std::min_element(maxD, maxD + m_N);
		u16 order[SKIN_QUANTIZE_MAX_COLORS];
		s32 count = 0;
		for (s32 i = 0; i < m_N; i++) {
			if (minD[i] <= bound) {
				order[count++] = (u16)i;
			}
		}
		std::stable_sort(order, order + count, [&minD](u16 x, u16 y) { return minD[x] < minD[y]; });
		m_Cells[cell] = Span{(s32)m_List.size(), count};
		for (s32 k = 0; k < count; k++) {
			const s32 i = order[k];
			m_List.push_back((u32)m_Palette[i * 3] | (u32)m_Palette[i * 3 + 1] << 8 | (u32)m_Palette[i * 3 + 2] << 16
				| (u32)i << 24);
			m_ListMinD.push_back(minD[i]);
		}
	}

	const u8 *m_Palette;
	s32 m_N;
	s32 m_Channel[3][SKIN_QUANTIZE_MAX_COLORS]; // the palette by channel, for the cell lists
	std::vector<u64> m_Cache;
	std::vector<Span> m_Cells;
	std::vector<u32> m_List; // red | green << 8 | blue << 16 | index << 24
	std::vector<s32> m_ListMinD;
};

// [SECTION] quantising

const u8 s_Bayer4x4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

inline s32 s_clamp255(s32 v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

s32 s_clampColors(s32 maxColors)
{
	return maxColors < 1 ? 1 : (maxColors > SKIN_QUANTIZE_MAX_COLORS ? SKIN_QUANTIZE_MAX_COLORS : maxColors);
}

void s_writePalette(u8 *dst, const u8 *palette, s32 idx, u8 alpha)
{
	dst[0] = palette[idx * 3];
	dst[1] = palette[idx * 3 + 1];
	dst[2] = palette[idx * 3 + 2];
	dst[3] = alpha;
}

// Error goes only to the right and to the next row, so two rows of float
// channels hold all of it: the current row and the next, each starting from
// the source's values.
void s_floydSteinberg(const u8 *src, u8 *dst, s32 w, s32 h, const u8 *palette, Nearest &nearest, float *rows)
{
	float *cur = rows, *next = rows + (size_t)w * 3;
	const auto load = [src, w](float *row, s32 y) {
		const u8 *p = src + (size_t)y * (size_t)w * 4;
		for (s32 x = 0; x < w; x++) {
			row[x * 3] = p[x * 4];
			row[x * 3 + 1] = p[x * 4 + 1];
			row[x * 3 + 2] = p[x * 4 + 2];
		}
	};
	load(cur, 0);
	for (s32 y = 0; y < h; y++) {
		const bool below = y + 1 < h;
		if (below) {
			load(next, y + 1);
		}
		for (s32 x = 0; x < w; x++) {
			const size_t i = (size_t)y * (size_t)w + (size_t)x;
			if (src[i * 4 + 3] == 0) {
				memset(dst + i * 4, 0, 4);
				continue;
			}
			float *px = cur + x * 3;
			s32 c[3];
			for (int k = 0; k < 3; k++) {
				c[k] = s_clamp255((s32)px[k]);
			}
			const s32 idx = nearest.find(c[0], c[1], c[2]);
			s_writePalette(dst + i * 4, palette, idx, src[i * 4 + 3]);
			for (int k = 0; k < 3; k++) {
				const float err = (float)(c[k] - palette[idx * 3 + k]);
				if (x + 1 < w) {
					px[3 + k] += err * (7.0f / 16.0f);
				}
				if (below) {
					float *dn = next + x * 3;
					if (x > 0) {
						dn[k - 3] += err * (3.0f / 16.0f);
					}
					dn[k] += err * (5.0f / 16.0f);
					if (x + 1 < w) {
						dn[k + 3] += err * (1.0f / 16.0f);
					}
				}
			}
		}
		std::swap(cur, next);
	}
}

} // namespace

extern "C" s32 skinQuantizeBuildPalette(const u8 *src, s32 w, s32 h, s32 max_colors, u8 *palette_rgb)
{
	if (!palette_rgb) {
		return 0;
	}
	s32 n = 1;
	palette_rgb[0] = palette_rgb[1] = palette_rgb[2] = 0;
	if (!src || w <= 0 || h <= 0) {
		return n;
	}
	if (!s_medianCut(src, (size_t)w * (size_t)h, s_clampColors(max_colors), palette_rgb, &n)) {
		return 0;
	}
	return n;
}

extern "C" void skinQuantize(const u8 *src, u8 *dst, s32 w, s32 h, s32 max_colors, s32 dither_mode)
{
	if (!src || !dst || w <= 0 || h <= 0) {
		return;
	}
	const size_t npix = (size_t)w * (size_t)h;
	u8 palette[SKIN_QUANTIZE_MAX_COLORS * 3];
	s32 n = 0;
	if (!s_medianCut(src, npix, s_clampColors(max_colors), palette, &n)) {
		return; // short memory: dst stays as it was
	}
	try {
		Nearest nearest(palette, n);
		if (dither_mode == SKIN_DITHER_NONE || dither_mode == SKIN_DITHER_BAYER) {
			const double step = 255.0 / (double)n;
			for (s32 y = 0; y < h; y++) {
				for (s32 x = 0; x < w; x++) {
					const size_t i = (size_t)y * (size_t)w + (size_t)x;
					const u8 *p = src + i * 4;
					u8 *o = dst + i * 4;
					if (p[3] == 0) {
						memset(o, 0, 4);
						continue;
					}
					s32 r = p[0], g = p[1], b = p[2];
					if (dither_mode == SKIN_DITHER_BAYER) {
						const double off = (s_Bayer4x4[y & 3][x & 3] / 16.0 - 0.5) * step;
						r = s_clamp255((s32)(r + off));
						g = s_clamp255((s32)(g + off));
						b = s_clamp255((s32)(b + off));
					}
					s_writePalette(o, palette, nearest.find(r, g, b), p[3]);
				}
			}
		} else {
			std::vector<float> rows((size_t)w * 6);
			s_floydSteinberg(src, dst, w, h, palette, nearest, rows.data());
		}
	} catch (...) {
		// short memory: dst stays as it was
	}
}
