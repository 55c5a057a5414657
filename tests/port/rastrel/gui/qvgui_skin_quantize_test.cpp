// The skin quantiser: median-cut palettes and the three mappings on their
// edge cases (transparent images, two colours, the Bayer offsets at 16
// colours, Floyd-Steinberg down one column), and a python3 reference of
// median cut (its stable insertion sort), nearest colour and both
// ditherings compared on random images.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pyref.h"
#include "qvgui_skin_quantize.h"

namespace {

using Image = std::vector<u8>;

void put(Image &img, int w, int x, int y, const u8 rgba[4])
{
	memcpy(&img[(size_t)(y * w + x) * 4], rgba, 4);
}

std::vector<int> palette(const Image &img, int w, int h, int maxc)
{
	u8 pal[SKIN_QUANTIZE_MAX_COLORS * 3];
	const int n = skinQuantizeBuildPalette(img.data(), w, h, maxc, pal);
	std::vector<int> out;
	for (int i = 0; i < n * 3; i++) {
		out.push_back(pal[i]);
	}
	return out;
}

TEST(SkinQuantize, TransparentImageBecomesZeroWithABlackPalette)
{
	const int w = 5, h = 3;
	Image src(w * h * 4);
	for (size_t i = 0; i < src.size(); i++) {
		src[i] = (i % 4 == 3) ? 0 : (u8)(i * 37);
	}
	EXPECT_EQ(palette(src, w, h, 16), (std::vector<int>{0, 0, 0}));
	for (int mode : {0, 1, 2}) {
		Image dst(src.size(), 0xCD);
		skinQuantize(src.data(), dst.data(), w, h, 16, mode);
		EXPECT_EQ(dst, Image(src.size(), 0)) << "mode " << mode;
	}
	// An image of no pixels leaves the output alone.
	Image dst(8, 0xCD);
	skinQuantize(src.data(), dst.data(), 0, 3, 16, 0);
	skinQuantize(src.data(), dst.data(), 4, 0, 16, 2);
	EXPECT_EQ(dst, Image(8, 0xCD));
}

TEST(SkinQuantize, TwoColoursArePaletteAndReproducedExactly)
{
	const int w = 7, h = 6;
	const u8 a[4] = {200, 30, 90, 255}, b[4] = {15, 180, 60, 128}, clear[4] = {9, 9, 9, 0};
	Image src(w * h * 4);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			put(src, w, x, y, (x * 3 + y) % 5 == 0 ? clear : ((x + y) % 3 ? a : b));
		}
	}
	const std::vector<int> pal = palette(src, w, h, 16);
	std::set<std::vector<int>> colours;
	for (size_t i = 0; i < pal.size(); i += 3) {
		colours.insert({pal[i], pal[i + 1], pal[i + 2]});
	}
	EXPECT_EQ(colours, (std::set<std::vector<int>>{{200, 30, 90}, {15, 180, 60}}));

	Image dst(src.size(), 0xCD);
	skinQuantize(src.data(), dst.data(), w, h, 16, 0);
	for (int i = 0; i < w * h; i++) {
		const bool transparent = src[i * 4 + 3] == 0;
		const u8 *want = transparent ? (const u8 *)"\0\0\0\0" : &src[i * 4];
		EXPECT_EQ(memcmp(&dst[i * 4], want, 4), 0) << "pixel " << i;
	}
	// Floyd-Steinberg has no error to spread on an exact palette.
	Image fs(src.size(), 0xCD);
	skinQuantize(src.data(), fs.data(), w, h, 16, 2);
	EXPECT_EQ(fs, dst);
}

// Sixteen colours, one 4 x 4 tile each, so median cut gives exactly them and
// every tile covers the whole Bayer matrix. With two greys 100 and 113
// (decision boundary 106.5) the offsets (t - 0.5) * 255 / 16 shift a channel
// by trunc(-7.96875 .. +6.97265625): grey 113 falls to 100 only where the
// shift is -8 or -7 (matrix entries 0 and 1), and grey 100 never rises to 113.
TEST(SkinQuantize, BayerOffsetsAtSixteenColours)
{
	const int w = 16, h = 16;
	std::vector<std::vector<u8>> colours = {{100, 100, 100, 255}, {113, 113, 113, 255}};
	for (int i = 0; i < 14; i++) {
		colours.push_back({(u8)(i * 18), (u8)(255 - i * 18), (u8)(140 + i * 8), 255}); // 25 or more apart
	}
	Image src(w * h * 4);
	for (int t = 0; t < 16; t++) {
		for (int y = 0; y < 4; y++) {
			for (int x = 0; x < 4; x++) {
				put(src, w, (t % 4) * 4 + x, (t / 4) * 4 + y, colours[t].data());
			}
		}
	}
	ASSERT_EQ(palette(src, w, h, 16).size(), 48u);
	Image dst(src.size());
	skinQuantize(src.data(), dst.data(), w, h, 16, 1);
	static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(dst[(size_t)(y * w + x) * 4], 100) << "grey 100 at " << x << "," << y;
			const int grey113 = dst[(size_t)(y * w + 4 + x) * 4];
			EXPECT_EQ(grey113, bayer[y][x] <= 1 ? 100 : 113) << "grey 113 at " << x << "," << y;
		}
	}
	// The far colours stay themselves.
	for (int t = 2; t < 16; t++) {
		const size_t p = (size_t)(((t / 4) * 4 + 1) * w + (t % 4) * 4 + 2) * 4;
		EXPECT_EQ(std::vector<u8>(dst.begin() + p, dst.begin() + p + 4), colours[t]) << "tile " << t;
	}
}

// On an image one pixel wide all of the error goes down, weighted 5/16.
TEST(SkinQuantize, FloydSteinbergDownOneColumn)
{
	const int h = 40;
	std::mt19937 rng(7);
	Image src(h * 4);
	for (int y = 0; y < h; y++) {
		const u8 px[4] = {(u8)rng(), (u8)rng(), (u8)rng(), (u8)(y % 9 == 4 ? 0 : 255)};
		put(src, 1, 0, y, px);
	}
	u8 pal[SKIN_QUANTIZE_MAX_COLORS * 3];
	const int n = skinQuantizeBuildPalette(src.data(), 1, h, 4, pal);
	ASSERT_EQ(n, 4);
	Image dst(src.size(), 0xCD);
	skinQuantize(src.data(), dst.data(), 1, h, 4, 2);
	float carry[3] = {0, 0, 0};
	for (int y = 0; y < h; y++) {
		SCOPED_TRACE("row " + std::to_string(y));
		const u8 *s = &src[y * 4];
		if (s[3] == 0) {
			EXPECT_EQ(memcmp(&dst[y * 4], "\0\0\0\0", 4), 0);
			// A transparent pixel takes error but passes none on.
			carry[0] = carry[1] = carry[2] = 0;
			continue;
		}
		int c[3];
		for (int k = 0; k < 3; k++) {
			c[k] = std::clamp((int)(s[k] + carry[k]), 0, 255);
		}
		int best = 0, bestD = 1 << 30;
		for (int i = 0; i < n; i++) {
			const int d = (c[0] - pal[i * 3]) * (c[0] - pal[i * 3]) + (c[1] - pal[i * 3 + 1]) * (c[1] - pal[i * 3 + 1])
				+ (c[2] - pal[i * 3 + 2]) * (c[2] - pal[i * 3 + 2]);
			if (d < bestD) {
				bestD = d, best = i;
			}
		}
		EXPECT_EQ(dst[y * 4], pal[best * 3]);
		EXPECT_EQ(dst[y * 4 + 1], pal[best * 3 + 1]);
		EXPECT_EQ(dst[y * 4 + 2], pal[best * 3 + 2]);
		EXPECT_EQ(dst[y * 4 + 3], 255);
		for (int k = 0; k < 3; k++) {
			carry[k] = (c[k] - pal[best * 3 + k]) * (5.0f / 16.0f);
		}
	}
}

// Random images with a few dominant colours, noise and transparent holes, at
// the three palette sizes and the three modes, against the python reference.
TEST(SkinQuantize, MatchesThePythonReferenceOnRandomImages)
{
	std::mt19937 rng(116);
	struct Case {
		int w, h, maxc, mode;
		Image px;
	};
	std::vector<Case> cases;
	std::vector<std::string> lines;
	const int sizes[] = {16, 32, 256};
	for (int n = 0; n < 27; n++) {
		Case c;
		c.w = 8 + (int)(rng() % 17);
		c.h = 8 + (int)(rng() % 17);
		c.maxc = sizes[n % 3];
		c.mode = (n / 3) % 3 == 2 ? 2 + (int)(rng() % 3) : (n / 3) % 3; // "any other value" is Floyd-Steinberg
		c.px.resize((size_t)c.w * c.h * 4);
		std::vector<u8> base(3 * 6);
		for (u8 &v : base) {
			v = (u8)rng();
		}
		for (int i = 0; i < c.w * c.h; i++) {
			const int k = (int)(rng() % 6);
			for (int ch = 0; ch < 3; ch++) {
				const int noise = (int)(rng() % 41) - 20;
				c.px[i * 4 + ch] = (u8)std::clamp(base[k * 3 + ch] + (rng() % 3 ? noise : 0), 0, 255);
			}
			c.px[i * 4 + 3] = rng() % 8 == 0 ? 0 : (u8)(1 + rng() % 255);
		}
		std::string line = "palette " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.maxc);
		std::string q = "quantize " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.maxc) + " "
			+ std::to_string(c.mode);
		for (u8 v : c.px) {
			line += " " + std::to_string(v);
			q += " " + std::to_string(v);
		}
		lines.push_back(line);
		lines.push_back(q);
		cases.push_back(std::move(c));
	}
	const auto ref = pyref::run("skin_reference.py", lines);
	ASSERT_EQ(ref.size(), lines.size()) << "the python3 reference did not answer";
	for (size_t n = 0; n < cases.size(); n++) {
		const Case &c = cases[n];
		SCOPED_TRACE("image " + std::to_string(n) + " max " + std::to_string(c.maxc) + " mode " + std::to_string(c.mode));
		std::vector<int> want(ref[n * 2].begin() + 1, ref[n * 2].end());
		EXPECT_EQ((int)ref[n * 2][0] * 3, (int)want.size());
		EXPECT_EQ(palette(c.px, c.w, c.h, c.maxc), want);
		Image dst(c.px.size(), 0xCD);
		skinQuantize(c.px.data(), dst.data(), c.w, c.h, c.maxc, c.mode);
		const std::vector<double> &q = ref[n * 2 + 1];
		ASSERT_EQ(q.size(), dst.size());
		int mismatches = 0;
		for (size_t i = 0; i < dst.size(); i++) {
			if (dst[i] != (u8)q[i] && mismatches++ < 5) {
				ADD_FAILURE() << "byte " << i << ": " << (int)dst[i] << " vs reference " << q[i];
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

// The nearest-colour search over a large palette equals the brute-force scan,
// ties to the lower index included (a palette of repeated colours).
TEST(SkinQuantize, NearestColourOverLargePalettesIsTheFirstNearest)
{
	std::mt19937 rng(5);
	const int w = 64, h = 64;
	Image src(w * h * 4);
	for (size_t i = 0; i < src.size(); i++) {
		src[i] = (i % 4 == 3) ? 255 : (u8)((rng() % 8) * 36);
	}
	u8 pal[SKIN_QUANTIZE_MAX_COLORS * 3];
	const int n = skinQuantizeBuildPalette(src.data(), w, h, 256, pal);
	ASSERT_GT(n, 32);
	Image dst(src.size());
	skinQuantize(src.data(), dst.data(), w, h, 256, 0);
	for (int i = 0; i < w * h; i++) {
		int best = 0, bestD = 1 << 30;
		for (int p = 0; p < n; p++) {
			int d = 0;
			for (int k = 0; k < 3; k++) {
				d += (src[i * 4 + k] - pal[p * 3 + k]) * (src[i * 4 + k] - pal[p * 3 + k]);
			}
			if (d < bestD) {
				bestD = d, best = p;
			}
		}
		ASSERT_EQ(memcmp(&dst[i * 4], &pal[best * 3], 3), 0) << "pixel " << i;
	}
}

} // namespace
