// The skin editor's two heavy steps at their largest sizes, each against the
// share of a 60 Hz frame it may take: compositing a 256 x 256 canvas of 8
// layers (Hue and Saturation layers among them) at most 10 % of a frame, as
// it runs after every paint stroke; quantising 256 x 256 to 256 colours with
// Floyd-Steinberg at most 25 % of one, as the "QV Style" preview runs on a
// click. A plain loop mixing 8 opaque layers in Normal mode is measured
// beside the compositing as its floor. Headless: no GL texture is uploaded.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_pairs.h"
#include "bench_row.h"
#include "qvgui_skin_canvas.h"
#include "qvgui_skin_quantize.h"

namespace {

constexpr int SIDE = 256;
constexpr double kFrameUs = 1e6 / 60.0;

// The canvas as a paint session holds it: the Background is a 64 x 64
// capture resampled to 256 x 256 (a varied texture, each texel four pixels
// wide), painted layers carry flat strokes with soft edges over transparent
// ground, and the two tint layers (Hue, Saturation) cover the whole canvas
// with one colour at partial alpha.
std::vector<u8> s_capture(void)
{
	std::mt19937 rng(64);
	std::vector<u8> small((size_t)64 * 64 * 4);
	for (size_t i = 0; i < small.size(); i += 4) {
		small[i] = (u8)rng(), small[i + 1] = (u8)rng(), small[i + 2] = (u8)rng(), small[i + 3] = 255;
	}
	return small;
}

std::vector<u8> s_strokes(int seed)
{
	std::mt19937 rng((unsigned)seed);
	std::vector<u8> px((size_t)SIDE * SIDE * 4, 0);
	for (int stroke = 0; stroke < 24; stroke++) {
		const int cx = (int)(rng() % SIDE), cy = (int)(rng() % SIDE), rad = 6 + (int)(rng() % 20);
		const u8 col[3] = {(u8)rng(), (u8)rng(), (u8)rng()};
		for (int y = std::max(0, cy - rad); y < std::min(SIDE, cy + rad); y++) {
			for (int x = std::max(0, cx - rad); x < std::min(SIDE, cx + rad); x++) {
				const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
				if (d2 < rad * rad) {
					u8 *p = &px[((size_t)y * SIDE + x) * 4];
					p[0] = col[0], p[1] = col[1], p[2] = col[2];
					p[3] = d2 > (rad - 2) * (rad - 2) ? 128 : 255;
				}
			}
		}
	}
	return px;
}

std::vector<u8> s_tint(u8 r, u8 g, u8 b, u8 a)
{
	std::vector<u8> px((size_t)SIDE * SIDE * 4);
	for (size_t i = 0; i < px.size(); i += 4) {
		px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
	}
	return px;
}

// Every run of each benchmark (iterations, time per iteration) and its goal as a share of the frame.
struct Share {
	std::vector<std::pair<s64, double>> runs;
	double goal = 0;
};
std::map<std::string, Share> s_Shares;

// The median time of the measured runs: those of the final iteration count (the shorter ones only size it).
double s_median(const Share &share)
{
	s64 most = 0;
	for (const auto &r : share.runs) {
		most = std::max(most, r.first);
	}
	std::vector<double> t;
	for (const auto &r : share.runs) {
		if (r.first == most) {
			t.push_back(r.second);
		}
	}
	std::sort(t.begin(), t.end());
	return t.empty() ? 0.0 : t[t.size() / 2];
}

struct FrameShare {
	benchmark::State &state;
	const char *key, *what;
	double goal;
	std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
	~FrameShare()
	{
		const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
			/ (double)(state.iterations() ? state.iterations() : 1);
		Share &share = s_Shares[key];
		share.runs.emplace_back((s64)state.iterations(), us);
		share.goal = goal;
		benchrow::row(key, what, s_median(share), "us", "a 60 Hz frame", kFrameUs, goal);
	}
};

void BM_SkinCompositeEightLayers(benchmark::State &state)
{
	if (skinCanvasCreate(SIDE, SIDE) != 0) {
		state.SkipWithError("no canvas");
		return;
	}
	const std::vector<u8> capture = s_capture();
	skinCanvasSetLayerPixels(0, capture.data(), 64, 64);
	struct Layer {
		int mode;
		float opacity;
		std::vector<u8> px;
	} layers[7] = {
		{SKIN_BLEND_NORMAL, 1.0f, s_strokes(1)},
		{SKIN_BLEND_HUE, 1.0f, s_tint(30, 90, 220, 160)},
		{SKIN_BLEND_MULTIPLY, 0.8f, s_strokes(2)},
		{SKIN_BLEND_SATURATION, 0.7f, s_tint(200, 40, 40, 200)},
		{SKIN_BLEND_SCREEN, 0.6f, s_strokes(3)},
		{SKIN_BLEND_BURN, 0.5f, s_strokes(4)},
		{SKIN_BLEND_NORMAL, 0.9f, s_strokes(5)},
	};
	for (int l = 1; l < 8; l++) {
		if (skinCanvasAddLayer() != l) {
			state.SkipWithError("no layer");
			return;
		}
		skinCanvasSetLayerPixels(l, layers[l - 1].px.data(), SIDE, SIDE);
		skinCanvasSetLayerBlendMode(l, layers[l - 1].mode);
		skinCanvasSetLayerOpacity(l, layers[l - 1].opacity);
	}
	FrameShare share{state, "skin compositing", "256x256 canvas of 8 layers with Hue and Saturation layers", 0.10};
	for (auto _ : state) {
		skinCanvasMarkDirty();
		skinCanvasUpdate();
		benchmark::DoNotOptimize(skinCanvasGetCompositePixels()[0]);
	}
	skinCanvasDestroy();
}
BENCHMARK(BM_SkinCompositeEightLayers)->Unit(benchmark::kMicrosecond);

// The floor: 8 opaque layers mixed in Normal mode by a plain loop at opacity 0.8.
void BM_RefPlainEightLayerMix(benchmark::State &state)
{
	std::vector<std::vector<u8>> layers;
	for (int l = 0; l < 8; l++) {
		layers.push_back(s_tint((u8)(l * 30), (u8)(200 - l * 20), (u8)(l * 11), 255));
	}
	std::vector<u8> out((size_t)SIDE * SIDE * 4);
	for (auto _ : state) {
		memset(out.data(), 0, out.size());
		for (const std::vector<u8> &layer : layers) {
			const u8 *s = layer.data();
			u8 *d = out.data();
			for (size_t i = 0; i < out.size(); i += 4) {
				const double a = (s[i + 3] / 255.0) * 0.8;
				for (int c = 0; c < 3; c++) {
					d[i + c] = (u8)(d[i + c] * (1.0 - a) + s[i + c] * a);
				}
				d[i + 3] = (u8)(fmin(1.0, a + (1.0 - a) * (d[i + 3] / 255.0)) * 255.0);
			}
		}
		benchmark::DoNotOptimize(out[0]);
	}
}
BENCHMARK(BM_RefPlainEightLayerMix)->Unit(benchmark::kMicrosecond);

void BM_SkinQuantize256FloydSteinberg(benchmark::State &state)
{
	// The composite of a painted canvas, as the preview converts it.
	if (skinCanvasCreate(SIDE, SIDE) != 0 || skinCanvasAddLayer() != 1) {
		state.SkipWithError("no canvas");
		return;
	}
	const std::vector<u8> capture = s_capture(), strokes = s_strokes(9);
	skinCanvasSetLayerPixels(0, capture.data(), 64, 64);
	skinCanvasSetLayerPixels(1, strokes.data(), SIDE, SIDE);
	skinCanvasUpdate();
	const std::vector<u8> src(skinCanvasGetCompositePixels(), skinCanvasGetCompositePixels() + (size_t)SIDE * SIDE * 4);
	skinCanvasDestroy();
	std::vector<u8> dst(src.size());
	FrameShare share{state, "skin quantising", "256x256 to 256 colours with Floyd-Steinberg", 0.25};
	for (auto _ : state) {
		skinQuantize(src.data(), dst.data(), SIDE, SIDE, 256, SKIN_DITHER_FLOYD_STEINBERG);
		benchmark::DoNotOptimize(dst[0]);
	}
}
BENCHMARK(BM_SkinQuantize256FloydSteinberg)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Skin canvas",
		{{"256x256x8 compositing vs a plain Normal-mode mix of 8 layers (no goal: the frame share is the goal)",
			"BM_SkinCompositeEightLayers", "BM_RefPlainEightLayerMix", 0.0}});
	for (const auto &share : s_Shares) {
		const double us = s_median(share.second), goal = share.second.goal;
		printf("%-18s %10.1f us   reference a 60 Hz frame %10.1f us   ratio %6.3f   goal <= %.2f %s\n",
			share.first.c_str(), us, kFrameUs, us / kFrameUs, goal, us <= goal * kFrameUs ? "met" : "MISSED");
	}
	fflush(stdout);
	benchmark::Shutdown();
	return 0;
}
