// The skin canvas headless (no GL context: the composite is still built and
// the texture stays 0): creation limits, the locked Background, layer
// records and their clamps, the blend-mode values and the alpha mix, the
// undo ring's 32 slots and redo rules, and a python3 reference of the blend
// modes and compositing compared on random layered images.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "pyref.h"
#include "qvgui_skin_canvas.h"

namespace {

// The channels are int, not u8, so expected values computed in int, such as 7 * x / 3, can be
// brace-initialised without a narrowing error.
struct Rgba {
	int r, g, b, a;
	bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// gtest finds this operator by argument-dependent lookup and prints colours as numbers in failure
// messages instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
	return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Reads the composite as the last update left it. It does not update by itself, so a test that
// changes a layer has to call skinCanvasUpdate first.
Rgba composite(int x, int y)
{
	u8 r, g, b, a;
	skinCanvasGetCompositePixel(x, y, &r, &g, &b, &a);
	return {r, g, b, a};
}

// Reads the active layer only and ignores every other layer, so select the layer to check before
// calling this.
Rgba activePixel(int x, int y)
{
	u8 r, g, b, a;
	skinCanvasGetPixel(x, y, &r, &g, &b, &a);
	return {r, g, b, a};
}

// Fills a layer with one colour through the whole-image setter.
void fillLayer(int idx, Rgba c)
{
	// Taking the canvas's own size makes the setter's resampling map each pixel to itself, so the
	// colour arrives unchanged.
	const int w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
	std::vector<u8> px((size_t)w * h * 4);
	for (size_t i = 0; i < px.size(); i += 4) {
		px[i] = (u8)c.r, px[i + 1] = (u8)c.g, px[i + 2] = (u8)c.b, px[i + 3] = (u8)c.a;
	}
	skinCanvasSetLayerPixels(idx, px.data(), w, h);
}

class SkinCanvas : public ::testing::Test {
protected:
	// The canvas is global state shared by all the tests. Destroying it here also covers a test
	// that a failed ASSERT ended early.
	void TearDown() override { skinCanvasDestroy(); }
};

TEST_F(SkinCanvas, SizesOutsideOneTo256AreRefusedAndLeaveNoCanvas)
{
	struct Case {
		int w, h, rc;
	} cases[] = {{257, 64, -1}, {64, 257, -1}, {0, 10, -1}, {10, 0, -1}, {-5, 5, -1}, {1, 1, 0}, {256, 256, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
		// Starting from a live canvas shows that a refused create drops the old one. Without it,
		// the zeros below could just mean that nothing had been created yet.
		ASSERT_EQ(skinCanvasCreate(32, 32), 0); // a canvas existed before
		EXPECT_EQ(skinCanvasCreate(c.w, c.h), c.rc);
		if (c.rc == 0) {
			EXPECT_EQ(skinCanvasGetWidth(), c.w);
			EXPECT_EQ(skinCanvasGetNumLayers(), 1);
			continue;
		}
		EXPECT_EQ(skinCanvasGetWidth(), 0);
		EXPECT_EQ(skinCanvasGetHeight(), 0);
		EXPECT_EQ(skinCanvasGetNumLayers(), 0);
		EXPECT_EQ(skinCanvasGetActivePixels(), nullptr);
		EXPECT_EQ(skinCanvasGetCompositePixels(), nullptr);
		EXPECT_EQ(skinCanvasAddLayer(), -1);
		// With no canvas the calls must still be harmless: the update builds nothing, pixel reads
		// give zeros, and a push stores no step for the undo to find.
		skinCanvasUpdate();
		EXPECT_EQ(composite(0, 0), (Rgba{0, 0, 0, 0}));
		skinCanvasUndoPush();
		EXPECT_EQ(skinCanvasUndo(), -1);
	}
}

TEST_F(SkinCanvas, NewCanvasIsALockedWhiteBackgroundAndPaintGoesToLayerOne)
{
	LogMark mark;
	ASSERT_EQ(skinCanvasCreate(64, 32), 0);
	EXPECT_EQ(mark.count("skin_canvas: created 64x32, 1 layer"), 1u);
	EXPECT_STREQ(skinCanvasGetLayerName(0), "Background");
	EXPECT_EQ(skinCanvasGetActiveLayer(), 0);
	EXPECT_EQ(skinCanvasGetLayerVisible(0), 1);
	EXPECT_EQ(skinCanvasGetLayerOpacity(0), 1.0f);
	EXPECT_EQ(skinCanvasGetLayerBlendMode(0), SKIN_BLEND_NORMAL);
	EXPECT_EQ(activePixel(5, 5), (Rgba{255, 255, 255, 255}));

	skinCanvasSetPixel(5, 5, 10, 20, 30, 255); // the Background is locked
	EXPECT_EQ(activePixel(5, 5), (Rgba{255, 255, 255, 255}));

	ASSERT_EQ(skinCanvasAddLayer(), 1);
	EXPECT_STREQ(skinCanvasGetLayerName(1), "Layer 1");
	EXPECT_EQ(skinCanvasGetActiveLayer(), 1);
	EXPECT_EQ(activePixel(5, 5), (Rgba{0, 0, 0, 0}));
	skinCanvasSetPixel(5, 5, 10, 20, 30, 255);
	EXPECT_EQ(activePixel(5, 5), (Rgba{10, 20, 30, 255}));
	// On a canvas 64 wide, x runs from 0 to 63, so 64 is the first column outside.
	skinCanvasSetPixel(64, 0, 1, 1, 1, 1); // outside: nothing
	skinCanvasSetPixel(-1, 3, 1, 1, 1, 1);
	EXPECT_EQ(activePixel(64, 0), (Rgba{0, 0, 0, 0}));

	// Nothing is composited before the update; without a GL context there is no texture.
	EXPECT_EQ(composite(5, 5), (Rgba{0, 0, 0, 0}));
	skinCanvasUpdate();
	EXPECT_EQ(composite(5, 5), (Rgba{10, 20, 30, 255}));
	// Layer 1 is still transparent at this pixel, so the white Background shows through.
	EXPECT_EQ(composite(6, 5), (Rgba{255, 255, 255, 255}));
	EXPECT_EQ(skinCanvasGetGlTexture(), 0u);

	// The whole-image setter ignores the lock.
	fillLayer(0, {1, 2, 3, 255});
	// activePixel reads the active layer, which is still layer 1 here.
	skinCanvasSetActiveLayer(0);
	EXPECT_EQ(activePixel(0, 0), (Rgba{1, 2, 3, 255}));
}

// Each case puts one source pixel on a uniform background and compares the blended result,
// truncation included: red at 0.5 over white gives 127.5 in green and blue, stored as 127.
TEST_F(SkinCanvas, BlendModesGiveTheirValuesOverOneBackground)
{
	struct Case {
		const char *what;
		int mode;
		float opacity;
		// The expected values follow from integer arithmetic. Multiply is s * d / 255: 200 * 100 /
		// 255 = 78. Screen is 255 - (255 - s) * (255 - d) / 255: for 100 and 100, 155 * 155 / 255
		// = 94, giving 161. Burn divides by s + 1, so a source of 0 causes no division by zero:
		// for s = 10 and d = 250, 255 * 5 / 11 = 115, giving 140.
		Rgba src, dst, want;
	} cases[] = {
		{"red at 0.5 over white", SKIN_BLEND_NORMAL, 0.5f, {255, 0, 0, 255}, {255, 255, 255, 255}, {255, 127, 127, 255}},
		{"multiply grey over white", SKIN_BLEND_MULTIPLY, 1.0f, {128, 128, 128, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}},
		{"multiply over grey", SKIN_BLEND_MULTIPLY, 1.0f, {100, 200, 255, 255}, {100, 100, 100, 255}, {39, 78, 100, 255}},
		{"screen grey over black", SKIN_BLEND_SCREEN, 1.0f, {128, 128, 128, 255}, {0, 0, 0, 255}, {128, 128, 128, 255}},
		{"screen over grey", SKIN_BLEND_SCREEN, 1.0f, {100, 0, 255, 255}, {100, 100, 100, 255}, {161, 100, 255, 255}},
		{"burn 0 over 0", SKIN_BLEND_BURN, 1.0f, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
		// 255 - 255 * (255 - d) / 256 for d = 0, 100, 255
		{"burn 255", SKIN_BLEND_BURN, 1.0f, {255, 255, 255, 255}, {0, 100, 255, 255}, {1, 101, 255, 255}},
		{"burn floors at 0", SKIN_BLEND_BURN, 1.0f, {10, 10, 10, 255}, {100, 250, 0, 255}, {0, 140, 0, 255}},
		// The hue of pure red over a grey keeps the grey (no saturation to carry a hue).
		{"hue over grey", SKIN_BLEND_HUE, 1.0f, {255, 0, 0, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}},
		{"hue of blue over red", SKIN_BLEND_HUE, 1.0f, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}},
		{"saturation of grey over red", SKIN_BLEND_SATURATION, 1.0f, {128, 128, 128, 255}, {255, 0, 0, 255}, {127, 127, 127, 255}},
		{"half-alpha source over white", SKIN_BLEND_NORMAL, 1.0f, {0, 0, 0, 128}, {255, 255, 255, 255}, {127, 127, 127, 255}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_EQ(skinCanvasCreate(4, 4), 0);
		// The whole-image setter is needed here, because the Background is locked against
		// skinCanvasSetPixel.
		fillLayer(0, c.dst);
		ASSERT_EQ(skinCanvasAddLayer(), 1);
		skinCanvasSetLayerBlendMode(1, c.mode);
		skinCanvasSetLayerOpacity(1, c.opacity);
		// Only this pixel is painted. The rest of layer 1 stays transparent, so the check at (0,
		// 0) shows that the mode and opacity leave uncovered pixels alone.
		skinCanvasSetPixel(2, 1, (u8)c.src.r, (u8)c.src.g, (u8)c.src.b, (u8)c.src.a);
		skinCanvasUpdate();
		EXPECT_EQ(composite(2, 1), c.want);
		EXPECT_EQ(composite(0, 0), c.dst);
	}
}

TEST_F(SkinCanvas, FirstLayerMixesWithBlackAndAlphaAccumulates)
{
	ASSERT_EQ(skinCanvasCreate(2, 1), 0);
	fillLayer(0, {200, 100, 50, 128});
	skinCanvasUpdate();
	// a = 128 / 255 over the all-zero start: colour 200 * a, alpha a.
	EXPECT_EQ(composite(0, 0), (Rgba{100, 50, 25, 128}));
	skinCanvasSetLayerOpacity(0, 0.0f); // opacity 0 skips the layer
	skinCanvasUpdate();
	EXPECT_EQ(composite(0, 0), (Rgba{0, 0, 0, 0}));
	// Opacity goes back to 1 first, so that only the visibility flag can explain the empty
	// composite below.
	skinCanvasSetLayerOpacity(0, 1.0f);
	skinCanvasSetLayerVisible(0, 0);
	skinCanvasUpdate();
	EXPECT_EQ(composite(1, 0), (Rgba{0, 0, 0, 0}));
}

// Composites once with a layer whose pixels all have alpha 0 and once with that layer hidden. The
// two must be equal in every blend mode, so the colour stored under a zero alpha never leaks
// through.
TEST_F(SkinCanvas, TransparentLayerPixelsNeverChangeTheComposite)
{
	std::mt19937 rng(173);
	for (int mode = 0; mode < SKIN_BLEND_COUNT; mode++) {
		SCOPED_TRACE(skinCanvasBlendModeName(mode));
		ASSERT_EQ(skinCanvasCreate(8, 8), 0);
		fillLayer(0, {90, 160, 30, 200});
		ASSERT_EQ(skinCanvasAddLayer(), 1);
		skinCanvasSetLayerBlendMode(1, mode);
		for (int y = 0; y < 8; y++) {
			for (int x = 0; x < 8; x++) {
				// The order in which the three rng() arguments are evaluated is unspecified, so
				// the colours may differ between compilers. That does not matter, since the result
				// is compared with the same canvas and not with fixed values.
				skinCanvasSetPixel(x, y, (u8)rng(), (u8)rng(), (u8)rng(), 0);
			}
		}
		skinCanvasUpdate();
		// This has to be a copy: the next update rebuilds the composite that the pointer refers
		// to.
		std::vector<u8> with(skinCanvasGetCompositePixels(), skinCanvasGetCompositePixels() + 8 * 8 * 4);
		skinCanvasSetLayerVisible(1, 0);
		skinCanvasUpdate();
		std::vector<u8> without(skinCanvasGetCompositePixels(), skinCanvasGetCompositePixels() + 8 * 8 * 4);
		EXPECT_EQ(with, without);
	}
}

TEST_F(SkinCanvas, LayerSettersClampAndIgnoreBadValues)
{
	ASSERT_EQ(skinCanvasCreate(8, 8), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	skinCanvasSetLayerOpacity(1, 1.7f);
	EXPECT_EQ(skinCanvasGetLayerOpacity(1), 1.0f);
	skinCanvasSetLayerOpacity(1, -0.5f);
	EXPECT_EQ(skinCanvasGetLayerOpacity(1), 0.0f);
	// 0.25 has an exact float representation, so an exact comparison is valid.
	skinCanvasSetLayerOpacity(1, 0.25f);
	EXPECT_EQ(skinCanvasGetLayerOpacity(1), 0.25f);
	// Screen is set as a known value that both bad modes below must leave in place. Valid modes
	// run from 0 to 5, so 6 is the first one past the end.
	skinCanvasSetLayerBlendMode(1, SKIN_BLEND_SCREEN);
	skinCanvasSetLayerBlendMode(1, 6);
	skinCanvasSetLayerBlendMode(1, -1);
	EXPECT_EQ(skinCanvasGetLayerBlendMode(1), SKIN_BLEND_SCREEN);
	// Bad indexes: setters do nothing, getters read 0 or "".
	skinCanvasSetLayerVisible(2, 0);
	skinCanvasSetActiveLayer(5);
	EXPECT_EQ(skinCanvasGetActiveLayer(), 1);
	// A bad index reads the same as a hidden layer, so the returned 0 alone does not tell a caller
	// which it is.
	EXPECT_EQ(skinCanvasGetLayerVisible(2), 0);
	EXPECT_EQ(skinCanvasGetLayerOpacity(-1), 0.0f);
	EXPECT_EQ(skinCanvasGetLayerBlendMode(8), 0);
	EXPECT_STREQ(skinCanvasGetLayerName(2), "");
	EXPECT_STREQ(skinCanvasBlendModeName(4), "Burn");
	EXPECT_STREQ(skinCanvasBlendModeName(6), "");
	// Eight layers at most.
	for (int i = 2; i < SKIN_CANVAS_MAX_LAYERS; i++) {
		EXPECT_EQ(skinCanvasAddLayer(), i);
	}
	EXPECT_EQ(skinCanvasAddLayer(), -1);
	EXPECT_STREQ(skinCanvasGetLayerName(7), "Layer 7");
	EXPECT_EQ(skinCanvasGetNumLayers(), 8);
}

TEST_F(SkinCanvas, RemovingLayersMovesRecordsDownAndKeepsOne)
{
	ASSERT_EQ(skinCanvasCreate(4, 4), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	ASSERT_EQ(skinCanvasAddLayer(), 2);
	// Adding a layer makes it active, so this paint lands on layer 2.
	skinCanvasSetPixel(0, 0, 7, 7, 7, 255); // on layer 2
	EXPECT_EQ(skinCanvasRemoveLayer(3), -1);
	EXPECT_EQ(skinCanvasRemoveLayer(2), 0); // the active top layer
	EXPECT_EQ(skinCanvasGetNumLayers(), 2);
	EXPECT_EQ(skinCanvasGetActiveLayer(), 1);
	EXPECT_STREQ(skinCanvasGetLayerName(2), "");

	ASSERT_EQ(skinCanvasAddLayer(), 2); // numbered by its index again
	EXPECT_STREQ(skinCanvasGetLayerName(2), "Layer 2");
	skinCanvasSetPixel(1, 1, 9, 9, 9, 255);
	EXPECT_EQ(skinCanvasRemoveLayer(0), 0); // the Background may go too
	EXPECT_STREQ(skinCanvasGetLayerName(0), "Layer 1");
	EXPECT_STREQ(skinCanvasGetLayerName(1), "Layer 2");
	// Layer 2 was active and moved down to index 1. The active index follows it, and the pixel
	// painted above confirms that it is the same image.
	EXPECT_EQ(skinCanvasGetActiveLayer(), 1);
	EXPECT_EQ(activePixel(1, 1), (Rgba{9, 9, 9, 255}));
	EXPECT_EQ(skinCanvasRemoveLayer(1), 0);
	EXPECT_EQ(skinCanvasGetActiveLayer(), 0);
	EXPECT_EQ(skinCanvasRemoveLayer(0), -1); // the last one stays
	EXPECT_EQ(skinCanvasGetNumLayers(), 1);
}

TEST_F(SkinCanvas, WholeImagesAreResampledByNearestNeighbour)
{
	ASSERT_EQ(skinCanvasCreate(3, 2), 0);
	std::vector<u8> src(7 * 5 * 4);
	for (int y = 0; y < 5; y++) {
		for (int x = 0; x < 7; x++) {
			u8 *p = &src[(y * 7 + x) * 4];
			// Red and green hold the source coordinates, so a resampled pixel tells which source
			// pixel it came from.
			p[0] = (u8)x, p[1] = (u8)y, p[2] = 50, p[3] = 255;
		}
	}
	skinCanvasSetLayerPixels(0, src.data(), 7, 5);
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 3; x++) {
			// Neither size divides evenly, so the rounding shows: columns 0, 1, 2 take source
			// columns 0, 2, 4, and rows 0, 1 take source rows 0, 2.
			EXPECT_EQ(activePixel(x, y), (Rgba{7 * x / 3, 5 * y / 2, 50, 255})) << x << "," << y;
		}
	}
	// A 1 x 1 source fills everything; bad sizes or a null image do nothing.
	const u8 one[4] = {4, 5, 6, 7};
	skinCanvasSetLayerPixels(0, one, 1, 1);
	EXPECT_EQ(activePixel(2, 1), (Rgba{4, 5, 6, 7}));
	skinCanvasSetLayerPixels(0, nullptr, 3, 2);
	skinCanvasSetLayerPixels(0, src.data(), 0, 2);
	skinCanvasSetLayerPixels(3, src.data(), 7, 5);
	EXPECT_EQ(activePixel(2, 1), (Rgba{4, 5, 6, 7}));
}

TEST_F(SkinCanvas, UndoRingHoldsThirtyTwoStepsAndSwapsImages)
{
	ASSERT_EQ(skinCanvasCreate(4, 4), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	for (int i = 0; i < 33; i++) {
		// The push comes before the paint, so push i holds the image with red = i. The 33rd push
		// overwrites the blank image of push 0, leaving red 1 to 32 in the slots.
		skinCanvasUndoPush();
		skinCanvasSetPixel(0, 0, (u8)(i + 1), 0, 0, 255);
	}
	for (int i = 0; i < 32; i++) {
		ASSERT_EQ(skinCanvasUndo(), 0) << i;
	}
	EXPECT_EQ(skinCanvasUndo(), -1);
	// The oldest snapshot (before paint 1) was overwritten: 32 steps back is paint 1.
	EXPECT_EQ(activePixel(0, 0), (Rgba{1, 0, 0, 255}));
	// The undo swapped images with the slot instead of just copying out of it, so the redo can
	// bring back red 2.
	ASSERT_EQ(skinCanvasRedo(), 0);
	EXPECT_EQ(activePixel(0, 0), (Rgba{2, 0, 0, 255}));

	// A push after an undo clears redo.
	ASSERT_EQ(skinCanvasUndo(), 0);
	skinCanvasUndoPush();
	EXPECT_EQ(skinCanvasRedo(), -1);
	EXPECT_EQ(skinCanvasUndo(), 0);

	// Undo and redo of one stroke, composite after the update.
	ASSERT_EQ(skinCanvasCreate(4, 4), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	// The undo just before the new create left a step that could be redone. Failure here shows
	// that creating a canvas also empties the history.
	EXPECT_EQ(skinCanvasRedo(), -1);
	skinCanvasUndoPush();
	skinCanvasSetPixel(3, 3, 0, 0, 255, 255);
	ASSERT_EQ(skinCanvasUndo(), 0);
	// Undo and redo change only the layer's pixels. The composite follows at the next update.
	skinCanvasUpdate();
	EXPECT_EQ(composite(3, 3), (Rgba{255, 255, 255, 255}));
	ASSERT_EQ(skinCanvasRedo(), 0);
	skinCanvasUpdate();
	EXPECT_EQ(composite(3, 3), (Rgba{0, 0, 255, 255}));
	EXPECT_EQ(skinCanvasRedo(), -1);
}

TEST_F(SkinCanvas, SnapshotsNameTheirLayerByIndex)
{
	// A snapshot of layer 2 is restored into whichever layer holds index 2 after a removal below it.
	ASSERT_EQ(skinCanvasCreate(2, 2), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	ASSERT_EQ(skinCanvasAddLayer(), 2);
	ASSERT_EQ(skinCanvasAddLayer(), 3);
	skinCanvasSetActiveLayer(2);
	skinCanvasSetPixel(0, 0, 1, 2, 3, 255);
	skinCanvasUndoPush();
	skinCanvasSetActiveLayer(3);
	skinCanvasSetPixel(1, 1, 4, 4, 4, 255);
	ASSERT_EQ(skinCanvasRemoveLayer(1), 0); // the old layer 3 is now layer 2
	// The snapshot was taken from the layer now at index 1, but it is written to index 2, over the
	// former layer 3. That layer's image goes into the slot, which is why the redo below restores
	// its pixel (1, 1).
	ASSERT_EQ(skinCanvasUndo(), 0);
	skinCanvasSetActiveLayer(2);
	EXPECT_EQ(activePixel(0, 0), (Rgba{1, 2, 3, 255}));
	EXPECT_EQ(activePixel(1, 1), (Rgba{0, 0, 0, 0}));
	ASSERT_EQ(skinCanvasRedo(), 0);
	EXPECT_EQ(activePixel(1, 1), (Rgba{4, 4, 4, 255}));

	// One whose index no longer exists fails and changes nothing.
	ASSERT_EQ(skinCanvasCreate(2, 2), 0);
	ASSERT_EQ(skinCanvasAddLayer(), 1);
	ASSERT_EQ(skinCanvasAddLayer(), 2);
	// The last added layer is active, so this snapshot carries index 2. After the removal only
	// indexes 0 and 1 exist.
	skinCanvasUndoPush();
	skinCanvasSetActiveLayer(1);
	skinCanvasSetPixel(0, 1, 5, 5, 5, 255);
	ASSERT_EQ(skinCanvasRemoveLayer(2), 0);
	EXPECT_EQ(skinCanvasUndo(), -1);
	EXPECT_EQ(activePixel(0, 1), (Rgba{5, 5, 5, 255}));
}

// Random layered images against the python reference of the blend modes and the compositing.
TEST_F(SkinCanvas, CompositingMatchesThePythonReference)
{
	std::mt19937 rng(2026);
	struct Layer {
		int visible, mode;
		float opacity;
		std::vector<u8> px;
	};
	std::vector<std::vector<Layer>> images;
	std::vector<std::string> cases;
	const int w = 12, h = 10;
	for (int n = 0; n < 24; n++) {
		std::vector<Layer> layers;
		// One to eight layers, eight being the most a canvas holds.
		const int count = 1 + (int)(rng() % 8);
		for (int l = 0; l < count; l++) {
			Layer layer;
			layer.visible = rng() % 6 != 0;
			layer.mode = (int)(rng() % 6);
			// One layer in five is fully opaque. The others get an opacity in thousandths from 0
			// to 1, both ends included.
			layer.opacity = (rng() % 5 == 0) ? 1.0f : (float)(rng() % 1001) / 1000.0f;
			layer.px.resize(w * h * 4);
			const int palette = 2 + (int)(rng() % 6); // a few colours, so the same pairs meet often
			std::vector<u8> cols(palette * 4);
			for (u8 &c : cols) {
				const unsigned v = rng() % 10;
				// About a fifth of the channel values are forced to 0 or 255, the extremes where
				// blend formulas clamp or divide by their smallest values.
				c = v == 0 ? 0 : (v == 1 ? 255 : (u8)rng());
			}
			for (int i = 0; i < w * h; i++) {
				memcpy(&layer.px[i * 4], &cols[(rng() % palette) * 4], 4);
				if (rng() % 7 == 0) {
					// Only the alpha is cleared. The colour stays, so both sides must ignore it.
					layer.px[i * 4 + 3] = 0;
				}
			}
			layers.push_back(std::move(layer));
		}
		// One line per image: the width, height and layer count, then for each layer its
		// visibility, opacity, mode and 12 * 10 * 4 = 480 byte values.
		std::string line = "composite " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(count);
		char op[32];
		for (const Layer &l : layers) {
			// Nine significant digits are enough to restore any float exactly, so the reference
			// works with the same opacity as the canvas.
			snprintf(op, sizeof(op), "%.9g", (double)l.opacity);
			line += " " + std::to_string(l.visible) + " " + op + " " + std::to_string(l.mode);
			for (u8 v : l.px) {
				line += " " + std::to_string(v);
			}
		}
		cases.push_back(line);
		images.push_back(std::move(layers));
	}
	const auto ref = pyref::run("skin_reference.py", cases);
	// This must stop the test, because the loop below indexes ref by image number.
	ASSERT_EQ(ref.size(), cases.size()) << "the python3 reference did not answer";
	for (size_t n = 0; n < images.size(); n++) {
		SCOPED_TRACE("image " + std::to_string(n));
		ASSERT_EQ(skinCanvasCreate(w, h), 0);
		for (size_t l = 0; l < images[n].size(); l++) {
			const Layer &layer = images[n][l];
			// Creating the canvas already made layer 0, so only the later ones are added.
			if (l > 0) {
				ASSERT_EQ(skinCanvasAddLayer(), (int)l);
			}
			// This setter also works on the locked layer 0, and with the source at canvas size it
			// copies the pixels unchanged.
			skinCanvasSetLayerPixels((int)l, layer.px.data(), w, h);
			skinCanvasSetLayerVisible((int)l, layer.visible);
			skinCanvasSetLayerOpacity((int)l, layer.opacity);
			skinCanvasSetLayerBlendMode((int)l, layer.mode);
		}
		skinCanvasUpdate();
		const u8 *got = skinCanvasGetCompositePixels();
		ASSERT_EQ(ref[n].size(), (size_t)w * h * 4);
		int mismatches = 0;
		for (int i = 0; i < w * h * 4; i++) {
			// The increment runs for each differing byte, so mismatches counts them all while only
			// the first five are reported one by one.
			if (got[i] != (u8)ref[n][i] && mismatches++ < 5) {
				ADD_FAILURE() << "byte " << i << ": " << (int)got[i] << " vs reference " << ref[n][i];
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

} // namespace
