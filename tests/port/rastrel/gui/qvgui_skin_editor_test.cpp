// The skin editor's tools on the real canvas, without a GUI frame: the
// brush square at the edge and inside, the Bresenham walk, the flood fill
// (which also fills the locked Background, where the brush does nothing),
// the mouse rules of the canvas (right button erases with any tool,
// Alt-click picks a colour and keeps a pending line), the eyedrop reading
// the composite of the last update, the recent colours, the zoom steps and
// the colour conversions; a session over a body the test registers in the
// real catalog; and the screens inside the hub on the headless GUI, with the
// action map's keys and the hub's Escape.
#include "qvgui_fixture.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assetcatalog.h"
#include "system.h"
#include "qvgui_charpreview.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_skin_canvas.h"
#include "qvgui_skin_editor.h"
#include "qvgui_skin_editor_dialogs.h"

namespace {

using Px = std::pair<int, int>;

struct Rgba {
	u8 r, g, b, a;
	bool operator==(const Rgba &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

Rgba pixel(int x, int y)
{
	Rgba c{};
	skinCanvasGetPixel(x, y, &c.r, &c.g, &c.b, &c.a);
	return c;
}

Rgba composite(int x, int y)
{
	Rgba c{};
	skinCanvasGetCompositePixel(x, y, &c.r, &c.g, &c.b, &c.a);
	return c;
}

/* The pixels of the active layer that are not transparent. */
std::set<Px> painted()
{
	std::set<Px> out;
	for (int y = 0; y < skinCanvasGetHeight(); y++) {
		for (int x = 0; x < skinCanvasGetWidth(); x++) {
			if (pixel(x, y).a != 0) {
				out.insert({x, y});
			}
		}
	}
	return out;
}

/* A canvas of w x h with a transparent paint layer active above the Background. */
void paintCanvas(int w = 32, int h = 32)
{
	ASSERT_EQ(0, skinCanvasCreate(w, h));
	ASSERT_EQ(1, skinCanvasAddLayer());
}

/* One frame of canvas input with the mouse over pixel (x, y) of an image whose corner is at the origin. */
SkinCanvasInput over(int x, int y)
{
	SkinCanvasInput in{};
	in.hovered = 1;
	in.mouseX = (x + 0.5f) * skinEditorGetZoom();
	in.mouseY = (y + 0.5f) * skinEditorGetZoom();
	return in;
}

void frame(SkinCanvasInput in)
{
	skinEditorCanvasInput(&in);
}

void release()
{
	SkinCanvasInput in{};
	skinEditorCanvasInput(&in);
}

class SkinTools : public ::testing::Test {
protected:
	void SetUp() override
	{
		skinEditorSetBrushSize(1);
		skinEditorSetTool(SKIN_TOOL_DRAW);
		skinEditorSetColor(255, 0, 0, 255);
		release();
	}
	void TearDown() override { skinCanvasDestroy(); }
};

TEST_F(SkinTools, TheBrushSquareStartsHalfItsSizeBeforeThePixelAndSkipsWhatLiesOutside)
{
	struct Case {
		int size, x, y;
		int x0, y0, x1, y1; // the painted rectangle inside the 32 x 32 canvas
	} cases[] = {
		{1, 5, 5, 5, 5, 5, 5},
		{2, 0, 0, 0, 0, 0, 0},         // (-1, -1) .. (0, 0): only (0, 0) is inside
		{3, 10, 10, 9, 9, 11, 11},
		{4, 10, 10, 8, 8, 11, 11},
		{8, 31, 31, 27, 27, 31, 31},   // 27 .. 34, cut at the last column and row
		{5, 0, 20, 0, 18, 2, 22},
	};
	for (const Case &c : cases) {
		paintCanvas();
		skinEditorSetBrushSize(c.size);
		drawPixelBrush(c.x, c.y, 0, 255, 0, 255);
		std::set<Px> want;
		for (int y = c.y0; y <= c.y1; y++) {
			for (int x = c.x0; x <= c.x1; x++) {
				want.insert({x, y});
			}
		}
		EXPECT_EQ(want, painted()) << "size " << c.size << " at " << c.x << "," << c.y;
	}
	// The size keeps to 1..8.
	skinEditorSetBrushSize(0);
	EXPECT_EQ(1, skinEditorGetBrushSize());
	skinEditorSetBrushSize(9);
	EXPECT_EQ(8, skinEditorGetBrushSize());
}

TEST_F(SkinTools, TheLineWalksBresenhamAndPaintsItsEndPoint)
{
	struct Case {
		int x0, y0, x1, y1;
		std::set<Px> want;
	} cases[] = {
		{0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
		{5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
		{0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
		{2, 5, 2, 0, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
		{3, 3, 3, 3, {{3, 3}}},
		{1, 0, 3, 7, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}}},
		{-3, 4, 2, 4, {{0, 4}, {1, 4}, {2, 4}}}, // the part off the canvas is skipped
	};
	for (const Case &c : cases) {
		paintCanvas();
		drawBresenhamLine(c.x0, c.y0, c.x1, c.y1, 0, 0, 255, 255);
		EXPECT_EQ(c.want, painted()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
	}
	// With a brush of 3 each point paints its square.
	paintCanvas();
	skinEditorSetBrushSize(3);
	drawBresenhamLine(5, 5, 7, 5, 0, 0, 255, 255);
	std::set<Px> want;
	for (int y = 4; y <= 6; y++) {
		for (int x = 4; x <= 8; x++) {
			want.insert({x, y});
		}
	}
	EXPECT_EQ(want, painted());
}

TEST_F(SkinTools, FillFillsTheLockedBackgroundWhereDrawingDoesNothing)
{
	ASSERT_EQ(0, skinCanvasCreate(16, 16));
	ASSERT_EQ(0, skinCanvasGetActiveLayer());
	frame([] {
		SkinCanvasInput in = over(3, 3);
		in.leftClicked = in.leftDown = 1;
		return in;
	}());
	release();
	EXPECT_EQ((Rgba{255, 255, 255, 255}), pixel(3, 3)) << "the brush wrote into the locked Background";

	skinEditorSetTool(SKIN_TOOL_FILL);
	skinEditorSetColor(0, 128, 255, 255);
	SkinCanvasInput click = over(3, 3);
	click.leftClicked = click.leftDown = 1;
	frame(click);
	release();
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++) {
			ASSERT_EQ((Rgba{0, 128, 255, 255}), pixel(x, y)) << x << "," << y;
		}
	}
	// The fill took one undo step; the colour went to the recent colours.
	EXPECT_EQ(0, skinCanvasUndo());
	EXPECT_EQ((Rgba{255, 255, 255, 255}), pixel(3, 3));
	EXPECT_EQ(0x0080FFFFu, skinEditorGetRecentColor(0));
	// Filling with the colour already there changes nothing.
	floodFill(0, 0, 255, 255, 255, 255);
	EXPECT_EQ((Rgba{255, 255, 255, 255}), pixel(15, 15));
}

TEST_F(SkinTools, FillReachesEveryPixelOfTheLargestEmptyLayer)
{
	// A depth-first fill of 256 x 256 needs more stack entries than there are pixels; none may be dropped.
	for (Px start : {Px{128, 128}, Px{0, 0}, Px{255, 0}, Px{37, 201}}) {
		paintCanvas(256, 256);
		floodFill(start.first, start.second, 255, 0, 0, 255);
		int missed = 0;
		for (int y = 0; y < 256; y++) {
			for (int x = 0; x < 256; x++) {
				missed += !(pixel(x, y) == Rgba{255, 0, 0, 255});
			}
		}
		EXPECT_EQ(0, missed) << "from " << start.first << "," << start.second;
	}
}

TEST_F(SkinTools, FillStopsAtADifferentValueFourConnected)
{
	paintCanvas(8, 8);
	// A ring round (2..4, 2..4) with a diagonal gap the fill must not pass.
	for (int i = 1; i <= 5; i++) {
		for (Px p : {Px{i, 1}, Px{i, 5}, Px{1, i}, Px{5, i}}) {
			skinCanvasSetPixel(p.first, p.second, 9, 9, 9, 255);
		}
	}
	skinCanvasSetPixel(5, 5, 0, 0, 0, 0);
	floodFill(3, 3, 200, 0, 0, 255);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
			if (inside) {
				EXPECT_EQ((Rgba{200, 0, 0, 255}), pixel(x, y)) << x << "," << y;
			} else {
				EXPECT_NE(200, pixel(x, y).r) << x << "," << y;
			}
		}
	}
}

TEST_F(SkinTools, TheRightButtonErasesUnderTheBrushWithAnyToolInOneUndoStep)
{
	paintCanvas(16, 16);
	floodFill(0, 0, 255, 0, 0, 255);
	skinEditorSetTool(SKIN_TOOL_FILL);
	skinEditorSetBrushSize(2);
	SkinCanvasInput in = over(6, 6);
	in.rightDown = 1;
	frame(in);
	in = over(9, 6);
	in.rightDown = 1;
	frame(in);
	release();
	const std::set<Px> erased = {{5, 5}, {6, 5}, {5, 6}, {6, 6}, {8, 5}, {9, 5}, {8, 6}, {9, 6}};
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++) {
			const Rgba want = erased.count({x, y}) ? Rgba{0, 0, 0, 0} : Rgba{255, 0, 0, 255};
			ASSERT_EQ(want, pixel(x, y)) << x << "," << y;
		}
	}
	// The two frames are one stroke: one undo brings all of it back, and there is no second step.
	EXPECT_EQ(0, skinCanvasUndo());
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(9, 6));
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(5, 5));
	EXPECT_EQ(-1, skinCanvasUndo());
}

TEST_F(SkinTools, AltClickWithAPendingLinePicksTheColourSwitchesToDrawAndKeepsTheLine)
{
	paintCanvas(16, 16);
	skinCanvasSetPixel(8, 8, 10, 20, 30, 255);
	skinCanvasUpdate();
	skinEditorSetTool(SKIN_TOOL_LINE);
	SkinCanvasInput click = over(2, 2);
	click.leftClicked = click.leftDown = 1;
	frame(click);
	release();
	int lx = -1, ly = -1;
	ASSERT_EQ(1, skinEditorGetPendingLine(&lx, &ly));
	EXPECT_EQ(2, lx);
	EXPECT_EQ(2, ly);

	SkinCanvasInput alt = over(8, 8);
	alt.leftClicked = alt.leftDown = alt.altHeld = 1;
	frame(alt);
	release();
	Rgba c{};
	skinEditorGetColor(&c.r, &c.g, &c.b, &c.a);
	EXPECT_EQ((Rgba{10, 20, 30, 255}), c);
	EXPECT_EQ(SKIN_TOOL_DRAW, skinEditorGetTool());
	EXPECT_EQ(1, skinEditorGetPendingLine(&lx, &ly));
	EXPECT_EQ(2, lx);
	EXPECT_EQ((std::set<Px>{{8, 8}}), painted()) << "the Alt-click painted";

	// Choosing the line tool from the panel clears the pending end; two clicks then draw.
	skinEditorSetTool(SKIN_TOOL_LINE);
	EXPECT_EQ(0, skinEditorGetPendingLine(nullptr, nullptr));
	for (Px p : {Px{0, 0}, Px{3, 0}}) {
		click = over(p.first, p.second);
		click.leftClicked = click.leftDown = 1;
		frame(click);
		release();
	}
	EXPECT_EQ(0, skinEditorGetPendingLine(nullptr, nullptr));
	EXPECT_EQ((std::set<Px>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {8, 8}}), painted());
}

TEST_F(SkinTools, TheEyedropReadsTheCompositeOfTheLastUpdate)
{
	paintCanvas(8, 8);
	skinCanvasUpdate();
	skinCanvasSetPixel(1, 1, 0, 255, 0, 255); // painted this frame, not yet composited
	skinEditorSetTool(SKIN_TOOL_EYEDROP);
	SkinCanvasInput click = over(1, 1);
	click.leftClicked = click.leftDown = 1;
	frame(click);
	release();
	Rgba c{};
	skinEditorGetColor(&c.r, &c.g, &c.b, &c.a);
	EXPECT_EQ((Rgba{255, 255, 255, 255}), c);
	f32 h, s, v;
	skinEditorGetHsv(&h, &s, &v);
	EXPECT_FLOAT_EQ(0.0f, s);
	EXPECT_FLOAT_EQ(1.0f, v);
	EXPECT_EQ(SKIN_TOOL_DRAW, skinEditorGetTool());

	skinCanvasUpdate();
	skinEditorSetTool(SKIN_TOOL_EYEDROP);
	frame(click);
	release();
	skinEditorGetColor(&c.r, &c.g, &c.b, &c.a);
	EXPECT_EQ((Rgba{0, 255, 0, 255}), c);
	skinEditorGetHsv(&h, &s, &v);
	EXPECT_FLOAT_EQ(120.0f, h);
}

TEST_F(SkinTools, ANinthColourDropsTheOldestAndAReusedOneKeepsTheOrder)
{
	paintCanvas(8, 8);
	// Eight colours no other test uses fill the list whatever it held.
	for (u8 i = 0; i < 8; i++) {
		skinEditorSetColor(1, 2, 3, (u8)(100 + i));
		pushRecentColor();
	}
	ASSERT_EQ(8, skinEditorGetNumRecentColors());
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(0x01020300u | (u32)(107 - i), skinEditorGetRecentColor(i)) << i;
	}
	// Reusing one already listed (by a stroke) leaves the order as it was.
	skinEditorSetColor(1, 2, 3, 103);
	SkinCanvasInput draw = over(4, 4);
	draw.leftClicked = draw.leftDown = 1;
	frame(draw);
	release();
	EXPECT_EQ(0x0102036Bu, skinEditorGetRecentColor(0));
	EXPECT_EQ(0x01020367u, skinEditorGetRecentColor(4));
	// The ninth distinct colour goes in front and the oldest (alpha 100) drops off.
	skinEditorSetColor(1, 2, 3, 200);
	pushRecentColor();
	EXPECT_EQ(8, skinEditorGetNumRecentColors());
	EXPECT_EQ(0x010203C8u, skinEditorGetRecentColor(0));
	EXPECT_EQ(0x01020365u, skinEditorGetRecentColor(7));
	EXPECT_EQ(0u, skinEditorGetRecentColor(8));
	// A swatch makes its colour current, alpha included, without reordering.
	skinEditorPickRecentColor(3);
	Rgba c{};
	skinEditorGetColor(&c.r, &c.g, &c.b, &c.a);
	EXPECT_EQ((Rgba{1, 2, 3, 105}), c);
	EXPECT_EQ(0x010203C8u, skinEditorGetRecentColor(0));
}

TEST(SkinColours, HsvConversionsBothWays)
{
	struct ToHsv {
		u8 r, g, b;
		f32 h, s, v;
	} toHsv[] = {
		{255, 0, 0, 0, 1, 1},
		{0, 255, 0, 120, 1, 1},
		{0, 0, 255, 240, 1, 1},
		{255, 0, 255, 300, 1, 1},
		{255, 255, 0, 60, 1, 1},
		{0, 0, 0, 0, 0, 0},
		{128, 128, 128, 0, 0, 128 / 255.0f},
		{255, 0, 128, 360 - 60 * 128 / 255.0f, 1, 1}, // a negative remainder gets 360
	};
	for (const ToHsv &c : toHsv) {
		f32 h, s, v;
		rgbToHsv(c.r, c.g, c.b, &h, &s, &v);
		EXPECT_NEAR(c.h, h, 1e-3f) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
		EXPECT_NEAR(c.s, s, 1e-6f);
		EXPECT_NEAR(c.v, v, 1e-6f);
	}
	struct ToRgb {
		f32 h, s, v;
		u8 r, g, b;
	} toRgb[] = {
		{0, 1, 1, 255, 0, 0},
		{120, 1, 1, 0, 255, 0},
		{240, 1, 0.5f, 0, 0, 127},
		{60, 1, 1, 255, 255, 0},
		{300, 0.5f, 1, 255, 127, 255},
		{0, 0, 1, 255, 255, 255},
		{30, 1, 1, 255, 127, 0},
	};
	for (const ToRgb &c : toRgb) {
		u8 r, g, b;
		hsvToRgb(c.h, c.s, c.v, &r, &g, &b);
		EXPECT_EQ(c.r, r) << c.h << "," << c.s << "," << c.v;
		EXPECT_EQ(c.g, g);
		EXPECT_EQ(c.b, b);
	}
}

/* A session over a body of the real catalog. */
class SkinSession : public SkinTools {
protected:
	void SetUp() override
	{
		assetCatalogInit();
		ASSERT_NE(nullptr, assetCatalogRegisterBody("mod:skin_test_body", 900, 0, -1, 0));
		refreshCharacterList();
		ASSERT_GE(skinEditorGetNumChars(), 1);
		int row = -1;
		for (int i = 0; i < skinEditorGetNumChars(); i++) {
			if (std::string(skinEditorGetCharId(i)) == "mod:skin_test_body") {
				row = i;
			}
		}
		ASSERT_GE(row, 0);
		skinEditorSelectChar(row);
		skinEditorSetCanvasSize(64, 64);
		ASSERT_EQ(0, skinEditorStartSession());
		SkinTools::SetUp();
	}
	void TearDown() override { skinEditorEndSession(); }
};

TEST_F(SkinSession, DrawingPaintsLayerOneAndTheBackgroundStaysUnlessFilled)
{
	EXPECT_EQ(1, skinEditorIsActive());
	EXPECT_STREQ("mod:skin_test_body", skinEditorGetPreviewBodyId());
	EXPECT_STREQ("", skinEditorGetPreviewHeadId());
	ASSERT_EQ(64, skinCanvasGetWidth());
	ASSERT_EQ(2, skinCanvasGetNumLayers());
	EXPECT_STREQ("Layer 1", skinCanvasGetLayerName(1));
	EXPECT_EQ(1, skinCanvasGetActiveLayer());

	SkinCanvasInput draw = over(10, 10);
	draw.leftClicked = draw.leftDown = 1;
	frame(draw);
	draw = over(11, 10);
	draw.leftDown = 1;
	frame(draw);
	release();
	EXPECT_EQ((std::set<Px>{{10, 10}, {11, 10}}), painted());
	skinCanvasUpdate();
	EXPECT_EQ((Rgba{255, 0, 0, 255}), composite(10, 10));
	EXPECT_EQ((Rgba{255, 255, 255, 255}), composite(12, 10));

	skinCanvasSetActiveLayer(0);
	draw = over(20, 20);
	draw.leftClicked = draw.leftDown = 1;
	frame(draw);
	release();
	EXPECT_EQ((Rgba{255, 255, 255, 255}), pixel(20, 20));
	skinEditorSetTool(SKIN_TOOL_FILL);
	frame(draw);
	release();
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(20, 20));
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(63, 63));

	// The size buttons during a session only choose the next canvas.
	skinEditorSetCanvasSize(128, 128);
	EXPECT_EQ(64, skinCanvasGetWidth());
	skinEditorEndSession();
	EXPECT_EQ(0, skinEditorIsActive());
	EXPECT_EQ(0, skinCanvasGetWidth());
	ASSERT_EQ(0, skinEditorStartSession());
	EXPECT_EQ(128, skinCanvasGetWidth());
}

TEST_F(SkinSession, TheWheelZoomsBy125PercentUpTo38AndDownTo1AndTheMiddleButtonPans)
{
	ASSERT_FLOAT_EQ(8.0f, skinEditorGetZoom());
	const double in[] = {10, 12.5, 15.625, 19.53125, 24.4140625, 30.517578125, 38.14697265625, 38.14697265625};
	for (double want : in) {
		SkinCanvasInput wheel{};
		wheel.hovered = 1;
		wheel.mouseX = wheel.mouseY = -100; // off the image: zooming needs only the hover
		wheel.wheel = 1;
		frame(wheel);
		EXPECT_FLOAT_EQ((float)want, skinEditorGetZoom());
	}
	for (int i = 0; i < 30; i++) {
		SkinCanvasInput wheel{};
		wheel.hovered = 1;
		wheel.wheel = -1;
		frame(wheel);
	}
	EXPECT_LE(skinEditorGetZoom(), 1.0f);
	EXPECT_GT(skinEditorGetZoom(), 1.0f / 1.25f);
	// Not hovered, nothing moves.
	SkinCanvasInput away{};
	away.wheel = 1;
	away.middleDragging = 1;
	away.dragDX = 5;
	frame(away);
	EXPECT_LE(skinEditorGetZoom(), 1.0f);
	f32 px, py;
	skinEditorGetPan(&px, &py);
	EXPECT_EQ(0.0f, px);
	SkinCanvasInput drag{};
	drag.hovered = 1;
	drag.middleDragging = 1;
	drag.dragDX = 7;
	drag.dragDY = -3;
	frame(drag);
	frame(drag);
	skinEditorGetPan(&px, &py);
	EXPECT_EQ(14.0f, px);
	EXPECT_EQ(-6.0f, py);
	// A new session starts again at 8, centred.
	skinEditorEndSession();
	ASSERT_EQ(0, skinEditorStartSession());
	EXPECT_FLOAT_EQ(8.0f, skinEditorGetZoom());
	skinEditorGetPan(&px, &py);
	EXPECT_EQ(0.0f, px);
}

TEST_F(SkinSession, TheHubClosingKeepsTheSessionButTakesTheSkinOffThePreview)
{
	qvguiCharPreviewSetSkinOverride(77, 64, 64);
	qvguiSkinEditorDismissTransientUi();
	EXPECT_EQ(0, qvguiCharPreviewHasSkinOverride());
	EXPECT_EQ(1, skinEditorIsActive());
	EXPECT_EQ(64, skinCanvasGetWidth());
	// Ending the session clears it too.
	qvguiCharPreviewSetSkinOverride(77, 64, 64);
	skinEditorEndSession();
	EXPECT_EQ(0, qvguiCharPreviewHasSkinOverride());
}

TEST_F(SkinSession, TheHubsEscapeEndsASessionAndOnlyThen)
{
	EXPECT_EQ(1, qvguiSkinEditorTryConsumeHubEscape());
	EXPECT_EQ(0, skinEditorIsActive());
	EXPECT_EQ(0, skinCanvasGetWidth());
	EXPECT_EQ(0, qvguiSkinEditorTryConsumeHubEscape());
	// The selection stays, so the session can start again.
	EXPECT_STREQ("mod:skin_test_body", skinEditorGetPreviewBodyId());
	EXPECT_EQ(0, skinEditorStartSession());
}

/* The editor as the hub draws it, on the headless GUI over the main menu's input context. */
class SkinEditorScreen : public guitest::GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		inputCtxPush(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		// The editor keeps its settings (canvas size, colour, what it logged) from one opening of the hub to the
		// next; each case starts from a fresh program's.
		skinEditorResetForTests();
		assetCatalogInit();
		assetCatalogClear();
		since = sysLogEntryGetSequence();
	}
	void TearDown() override
	{
		skinEditorEndSession();
		qvguiModdingHubHide();
		inputCtxPopDeferred(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		GuiTest::TearDown();
	}
	void frames(int n)
	{
		for (int i = 0; i < n; i++) {
			guitest::frame();
		}
	}
	void tap(SDL_Scancode sc, SDL_Scancode held = SDL_SCANCODE_UNKNOWN)
	{
		// The chords read the modifier the key's own event carries.
		const u16 mod = held == SDL_SCANCODE_LCTRL ? KMOD_LCTRL : 0;
		if (held != SDL_SCANCODE_UNKNOWN) {
			amtest::key(held, true, mod);
		}
		amtest::key(sc, true, mod);
		guitest::frame();
		amtest::key(sc, false, mod);
		if (held != SDL_SCANCODE_UNKNOWN) {
			amtest::key(held, false);
		}
		guitest::frame();
	}
	s32 logged(const char *text) const { return amtest::logCount(text, since); }
	/* Scrolls the tool panel to its end (its project buttons are below a small display's edge). */
	void scrollToolPanel()
	{
		QvguiRecItem it;
		ASSERT_TRUE(qvguiItemRecFind("##modhub", "[1] Draw", &it) || qvguiItemRecFind("##modhub", "- Remove", &it)
			|| qvguiItemRecFind("##modhub", "Save as Mod", &it));
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((it.x0 + it.x1) / 2.0f, (it.y0 + it.y1) / 2.0f);
		guitest::frame();
		for (int i = 0; i < 10; i++) {
			io.AddMouseWheelEvent(0.0f, -10.0f);
			guitest::frame();
		}
		io.AddMousePosEvent(-1.0f, -1.0f);
		frames(2);
	}
	u32 since = 0;
};

TEST_F(SkinEditorScreen, AnEmptyCatalogIsLookedUpAndWarnedOncePerActivation)
{
	ASSERT_EQ(0, assetCatalogGetCountByType(ASSET_BODY));
	qvguiModdingHubShowTool(5);
	frames(8);
	EXPECT_EQ(1, logged("skin_editor: refresh requested by Modding Hub"));
	// The activation's refresh and the selector's one look-up of the still empty list.
	EXPECT_EQ(2, logged("skin_editor: refreshCharacterList -> 0 ASSET_BODY entries"));
	EXPECT_EQ(1, logged("skin_editor: no ASSET_BODY entries available for character selector"));
	EXPECT_EQ(0, logged("auto-selected"));
	EXPECT_EQ(-1, skinEditorGetSelectedChar());
	// "New Skin" stays disabled without a row.
	guitest::menuClick("##modhub", "New Skin");
	EXPECT_EQ(0, skinEditorIsActive());
	// Activating the tool again arms one more look-up and warning.
	qvguiModdingHubShowTool(5);
	frames(4);
	EXPECT_EQ(2, logged("skin_editor: no ASSET_BODY entries available for character selector"));
}

TEST_F(SkinEditorScreen, ASessionFromNewSkinPaintsWithTheButtonsKeysAndEndsOnTheHubsEscape)
{
	ASSERT_NE(nullptr, assetCatalogRegisterBody("mod:skin_gui_body", 901, 0, -1, 0));
	qvguiModdingHubShowTool(5);
	frames(8);
	EXPECT_EQ(1, logged("skin_editor: refreshCharacterList -> 1 ASSET_BODY entries"));
	EXPECT_EQ(1, logged("skin_editor: auto-selected first character body='mod:skin_gui_body' head=''"));
	EXPECT_EQ(1, logged("skin_editor: editor_active -> 0"));
	ASSERT_TRUE(guitest::menuClick("##modhub", "New Skin"));
	ASSERT_EQ(1, skinEditorIsActive());
	EXPECT_EQ(1, logged("skin_editor: new skin 256x256 for mod:skin_gui_body (capture requested)"));
	EXPECT_EQ(1, logged("skin_editor: editor_active -> 1"));
	frames(4);
	// Without a GL context the canvas has no texture: one warning, however many frames.
	EXPECT_EQ(skinCanvasGetGlTexture() == 0 ? 1 : 0,
		logged("skin_editor: canvas texture is 0 while editor active (preview override not applied)"));

	ASSERT_TRUE(guitest::menuClick("##modhub", "[3] Fill"));
	EXPECT_EQ(SKIN_TOOL_FILL, skinEditorGetTool());
	ASSERT_TRUE(guitest::menuClick("##modhub", "skin_canvas"));
	ASSERT_EQ(1, skinCanvasGetActiveLayer());
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(0, 0));
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(255, 255));
	skinCanvasSetActiveLayer(0);
	EXPECT_EQ((Rgba{255, 255, 255, 255}), pixel(0, 0));
	skinCanvasSetActiveLayer(1);

	// The action map's keys while the hub has the keyboard.
	tap(SDL_SCANCODE_RIGHTBRACKET);
	tap(SDL_SCANCODE_RIGHTBRACKET);
	EXPECT_EQ(3, skinEditorGetBrushSize());
	for (int i = 0; i < 9; i++) {
		tap(SDL_SCANCODE_RIGHTBRACKET);
	}
	EXPECT_EQ(8, skinEditorGetBrushSize());
	for (int i = 0; i < 9; i++) {
		tap(SDL_SCANCODE_LEFTBRACKET);
	}
	EXPECT_EQ(1, skinEditorGetBrushSize());
	const struct {
		SDL_Scancode key;
		s32 tool;
	} tools[] = {{SDL_SCANCODE_5, SKIN_TOOL_LINE}, {SDL_SCANCODE_2, SKIN_TOOL_ERASE}, {SDL_SCANCODE_4, SKIN_TOOL_EYEDROP},
		{SDL_SCANCODE_1, SKIN_TOOL_DRAW}};
	for (const auto &t : tools) {
		tap(t.key);
		EXPECT_EQ(t.tool, skinEditorGetTool()) << (int)t.key;
	}
	const s32 grid = skinEditorGetShowGrid(), uv = skinEditorGetShowUv();
	tap(SDL_SCANCODE_G);
	tap(SDL_SCANCODE_U);
	EXPECT_EQ(!grid, skinEditorGetShowGrid());
	EXPECT_EQ(!uv, skinEditorGetShowUv());
	tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
	EXPECT_EQ((Rgba{0, 0, 0, 0}), pixel(0, 0)) << "Ctrl+Z did not undo the fill";
	tap(SDL_SCANCODE_Y, SDL_SCANCODE_LCTRL);
	EXPECT_EQ((Rgba{255, 0, 0, 255}), pixel(0, 0)) << "Ctrl+Y did not redo the fill";

	// Ctrl+S opens the save dialog; while its modal is up the tool keys do nothing.
	tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
	EXPECT_TRUE(skinEditorSaveDialogIsOpen());
	frames(2);
	tap(SDL_SCANCODE_5);
	EXPECT_EQ(SKIN_TOOL_DRAW, skinEditorGetTool());
	skinEditorDismissDialogs();

	// The hub's Escape ends the session and leaves the hub open; the next one closes the hub.
	frames(6);
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, skinEditorIsActive());
	EXPECT_EQ(1, qvguiModdingHubIsVisible());
	EXPECT_EQ(1, logged("skin_editor: hub Escape \xe2\x80\x94 exited paint session to character select"));
	EXPECT_EQ(0, skinCanvasGetWidth());
	frames(6);
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, qvguiModdingHubIsVisible());
	EXPECT_EQ(1, logged("skin_editor: transient popups/dialogs dismissed"));
}

TEST_F(SkinEditorScreen, BackToCharactersKeepsTheRowAndTheToolPanelsNewSkinClearsIt)
{
	ASSERT_NE(nullptr, assetCatalogRegisterBody("mod:skin_gui_a", 902, 0, -1, 0));
	ASSERT_NE(nullptr, assetCatalogRegisterBody("mod:skin_gui_b", 903, 0, -1, 0));
	qvguiModdingHubShowTool(5);
	frames(8);
	ASSERT_TRUE(guitest::menuClick("##modhub", "mod:skin_gui_b"));
	EXPECT_EQ(1, logged("SKIN_EDITOR: selected char 1 'mod:skin_gui_b' body='mod:skin_gui_b' head=''"));
	ASSERT_TRUE(guitest::menuClick("##modhub", "64x64"));
	ASSERT_TRUE(guitest::menuClick("##modhub", "New Skin"));
	ASSERT_EQ(1, skinEditorIsActive());
	EXPECT_EQ(64, skinCanvasGetWidth());
	EXPECT_EQ(1, logged("skin_editor: new skin 64x64 for mod:skin_gui_b (capture requested)"));
	scrollToolPanel();
	ASSERT_TRUE(guitest::menuClick("##modhub", "Back to Characters"));
	EXPECT_EQ(0, skinEditorIsActive());
	EXPECT_STREQ("mod:skin_gui_b", skinEditorGetPreviewBodyId());
	ASSERT_TRUE(guitest::menuClick("##modhub", "New Skin"));
	ASSERT_EQ(1, skinEditorIsActive());
	// The tool panel's "New Skin" ends the session and forgets the row; the selector then takes the first again.
	scrollToolPanel();
	ASSERT_TRUE(guitest::menuClick("##modhub", "New Skin"));
	EXPECT_EQ(0, skinEditorIsActive());
	frames(2);
	EXPECT_EQ(0, skinEditorGetSelectedChar());
	EXPECT_STREQ("mod:skin_gui_a", skinEditorGetPreviewBodyId());
	skinEditorSetCanvasSize(256, 256);
}

// The preview turns, so it is asked for every frame: a body the catalog gives no multiplayer index is warned about
// once, not once a frame.
TEST_F(SkinEditorScreen, APreviewBodyWithoutMultiplayerIndexIsWarnedOnce)
{
	qvguiCharPreviewResetForTests();
	ASSERT_NE(nullptr, assetCatalogRegisterBody("mod:skin_gui_body", 901, 0, -1, 0));
	ASSERT_GT(0, assetCatalogResolve("mod:skin_gui_body")->mp_index);
	qvguiModdingHubShowTool(5);
	frames(2);
	ASSERT_EQ(1, skinEditorGetNumChars());
	skinEditorSelectChar(0);
	frames(2);
	ASSERT_STREQ("mod:skin_gui_body", skinEditorGetPreviewBodyId());
	const f32 turned = g_Menus[0].menumodel.newroty;
	frames(20);
	EXPECT_NE(turned, g_Menus[0].menumodel.newroty) << "each frame asks with the preview's turn";
	EXPECT_EQ(1, logged("qvgui_charpreview: body resolve failed id='mod:skin_gui_body'"));
	EXPECT_EQ(1, logged("qvgui_charpreview: request character head_id='' body_id='mod:skin_gui_body'"));
	qvguiCharPreviewResetForTests();
}

} // namespace
