// Nine-slices and UI effects: the JSON reader and the completion of a
// definition, the registry, the regions a nine-slice draws (read back from
// the window's draw list), the size guess from a catalog payload, and the
// caustic and border effects. Textures named "test:…" are registered with
// the UI texture registry for each test (64 x 32), everything else has none.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "qvgui_nineslice.h"
#include "qvgui_style.h"
#include "qvgui_uitex.h"
#include "system.h"

using namespace guitest;

namespace {

nineslice_def s_parse(const std::string &text, s32 *ok = nullptr)
{
	nineslice_def d = {};
	const s32 r = qvguiNinesliceParse(text.data(), text.size(), &d);
	if (ok) {
		*ok = r;
	}
	return d;
}

struct Quad {
	f32 x0, y0, x1, y1;
	f32 u0, v0, u1, v1;
	u32 col;
};

class Nineslice : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// No GPU here: the late init only opens the registry; the ids name a texture number of their own.
		qvguiThemeLateInit();
		for (const char *id : { "test:twice", "test:framed", "test:plain", "test:water", "test:mask", "test:never" }) {
			qvguiThemeRegisterTexture(id, 9, 64, 32);
		}
	}
	void begin()
	{
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1920, 1080);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1200, 900));
		ImGui::Begin("ns", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		m_Start = ImGui::GetWindowDrawList()->VtxBuffer.Size;
	}
	// The images drawn since begin(), one quad each.
	std::vector<Quad> quads()
	{
		const ImDrawList *dl = ImGui::GetWindowDrawList();
		std::vector<Quad> out;
		for (s32 i = m_Start; i + 3 < dl->VtxBuffer.Size; i += 4) {
			const ImDrawVert &a = dl->VtxBuffer[i], &b = dl->VtxBuffer[i + 2];
			out.push_back({a.pos.x, a.pos.y, b.pos.x, b.pos.y, a.uv.x, a.uv.y, b.uv.x, b.uv.y, a.col});
		}
		return out;
	}
	void end()
	{
		ImGui::End();
		ImGui::Render();
	}
	s32 m_Start = 0;
};

} // namespace

TEST(NinesliceDef, TheReaderAndTheCompletionFillWhatTheTextLeavesOut)
{
	// The older inset set alone: sources and corners of 8, everything stretched.
	nineslice_def d = s_parse("{\"left\": 8, \"right\": 8, \"top\": 8, \"bottom\": 8}");
	EXPECT_EQ(8, d.src_left);
	EXPECT_EQ(8, d.src_bottom);
	EXPECT_EQ(8, d.dst_right);
	EXPECT_EQ(0, d.top_mode + d.bottom_mode + d.left_mode + d.right_mode + d.center_mode);

	d = s_parse("{\"src_inset\":{\"top\":16,\"bottom\":16,\"left\":16,\"right\":16},"
				"\"dst_corner_px\":{\"top\":8,\"bottom\":8,\"left\":8,\"right\":8}}");
	EXPECT_EQ(16, d.src_top);
	EXPECT_EQ(8, d.dst_top);
	EXPECT_EQ(1, d.has_split);

	// Once a per-edge mode is given the common one is not copied.
	d = s_parse("{\"edge_mode\":\"tile\",\"top_mode\":\"stretch\",\"center_mode\":\"tile\"}");
	EXPECT_EQ(1, d.has_per_edge_mode);
	EXPECT_EQ(0, d.top_mode + d.bottom_mode + d.left_mode + d.right_mode);
	EXPECT_EQ(1, d.center_mode);
	d = s_parse("{\"edgeMode\":\"tile\"}");
	EXPECT_EQ(4, d.top_mode + d.bottom_mode + d.left_mode + d.right_mode);

	// Stray text, an optional colon, signs, skipped members and nested values.
	s32 ok = 0;
	d = s_parse(" \r\n{ \"left\" 8 ,junk \"note\":\"a } b\", \"src_inset\": {\"top\":-2,\"bogus\":[1,{}],\"left\":3},"
				"\"extra\":{\"right\":99}, \"right\": +5, \"left_mode\": 7}",
			&ok);
	EXPECT_EQ(1, ok);
	EXPECT_EQ(8, d.left);
	EXPECT_EQ(5, d.right);
	EXPECT_EQ(-2, d.src_top);
	EXPECT_EQ(3, d.src_left);
	EXPECT_EQ(0, d.src_right) << "members of a skipped object are not read";
	EXPECT_EQ(1, d.has_per_edge_mode) << "a mode that is no string stretches";
	for (const char *refused : {"", "  x{\"left\":1}", "[{}]"}) {
		s_parse(refused, &ok);
		EXPECT_EQ(0, ok) << refused;
	}
	// The reader stops at the length it is given, terminator or not.
	const char cut[] = "{\"left\":12345";
	EXPECT_EQ(1, qvguiNinesliceParse(cut, 10, &d));
	EXPECT_EQ(12, d.left);
}

TEST(NinesliceDef, TheSizeGuessRecoversSquarePowersOfTwoOnly)
{
	struct Case {
		u32 bytes;
		s32 w, h;
	} cases[] = {{128 * 128 * 4, 128, 128}, {64 * 32 * 4, 256, 8}, {48 * 48 * 4, 256, 9}, {0, 64, 64},
		{7 * 4, 1, 7}, {257 * 257 * 4, 64, 64}};
	for (const Case &c : cases) {
		s32 w = 0, h = 0;
		qvguiNinesliceGuessSize(c.bytes, &w, &h);
		EXPECT_EQ(c.w, w) << c.bytes;
		EXPECT_EQ(c.h, h) << c.bytes;
	}
}

TEST_F(Nineslice, TheRegistryReplacesByIdAndRefusesTheEntryPastItsEnd)
{
	nineslice_def a = {};
	a.left = 3;
	nineslice_def b = {};
	b.left = 9;
	ASSERT_EQ(1, qvguiNinesliceRegister("test:twice", &a));
	ASSERT_EQ(1, qvguiNinesliceRegister("test:twice", &b));
	EXPECT_EQ(9, qvguiNinesliceGet("test:twice")->src_left) << "completed on registration";
	EXPECT_EQ(0, qvguiNinesliceRegister(nullptr, &a));
	EXPECT_EQ(0, qvguiNinesliceRegister("x", nullptr));
	EXPECT_EQ(nullptr, qvguiNinesliceGet("test:never"));

	const u32 since = sysLogEntryGetSequence();
	s32 stored = 0;
	for (s32 i = 0; i < QVGUI_NINESLICE_MAX + 4; i++) {
		stored += qvguiNinesliceRegister(("fill:" + std::to_string(i)).c_str(), &a);
	}
	EXPECT_LT(stored, QVGUI_NINESLICE_MAX);
	EXPECT_EQ(QVGUI_NINESLICE_MAX + 4 - stored, logCount("QVGUI nineslice: registry full (128), cannot register", since));
	EXPECT_EQ(1, qvguiNinesliceRegister("test:twice", &a)) << "a present id is still replaced when full";
}

TEST_F(Nineslice, RegionsGoFromTheirSourcesToTheirPlacesWithCornersScaledToANarrowTarget)
{
	nineslice_def d = s_parse("{\"src_inset\":{\"top\":8,\"bottom\":8,\"left\":16,\"right\":16},"
							  "\"dst_corner_px\":{\"top\":4,\"bottom\":4,\"left\":8,\"right\":8}}");
	begin();
	qvguiNinesliceDrawEx(9, 64, 32, &d, 100, 200, 80, 40, 0xFFFFFFFFu);
	std::vector<Quad> q = quads();
	end();
	ASSERT_EQ(9u, q.size());
	// Top-left corner: 16 x 8 texels at 8 x 4 pixels.
	EXPECT_FLOAT_EQ(100, q[0].x0);
	EXPECT_FLOAT_EQ(108, q[0].x1);
	EXPECT_FLOAT_EQ(204, q[0].y1);
	EXPECT_FLOAT_EQ(16.0f / 64, q[0].u1);
	EXPECT_FLOAT_EQ(8.0f / 32, q[0].v1);
	// The centre: texels 16..48 x 8..24 over the middle.
	EXPECT_FLOAT_EQ(108, q[4].x0);
	EXPECT_FLOAT_EQ(172, q[4].x1);
	EXPECT_FLOAT_EQ(0.25f, q[4].u0);
	EXPECT_FLOAT_EQ(0.75f, q[4].u1);
	// Bottom-right corner last.
	EXPECT_FLOAT_EQ(180, q[8].x1);
	EXPECT_FLOAT_EQ(240, q[8].y1);
	EXPECT_FLOAT_EQ(1.0f, q[8].u1);

	// 10 pixels wide with 8-pixel side corners: corners of 5 and no middle column.
	d = s_parse("{\"left\":8,\"right\":8,\"top\":8,\"bottom\":8}");
	begin();
	qvguiNinesliceDrawEx(9, 64, 32, &d, 0, 0, 10, 40, 0xFFFFFFFFu);
	q = quads();
	end();
	ASSERT_EQ(6u, q.size());
	EXPECT_FLOAT_EQ(5, q[0].x1);
	EXPECT_FLOAT_EQ(5, q[1].x0) << "the row's next region is the right corner";
	EXPECT_FLOAT_EQ(10, q[1].x1);

	// Nothing without a texture or a definition.
	begin();
	qvguiNinesliceDrawEx(0, 64, 32, &d, 0, 0, 10, 40, 0xFFFFFFFFu);
	qvguiNinesliceDrawEx(9, 64, 32, nullptr, 0, 0, 10, 40, 0xFFFFFFFFu);
	qvguiNinesliceDraw("none:here", 0, 0, 10, 10, 0xFFFFFFFFu);
	EXPECT_TRUE(quads().empty());
	end();
}

TEST_F(Nineslice, TiledEdgesRepeatOnePixelATexelAndCutTheLastCopy)
{
	// A 32-texel top edge (64 wide, 16 + 16 corners) tiled over 72 pixels: 32, 32 and a cut 8.
	nineslice_def d = s_parse("{\"left\":16,\"right\":16,\"top\":8,\"bottom\":8,\"top_mode\":\"tile\"}");
	begin();
	qvguiNinesliceDrawEx(9, 64, 32, &d, 0, 0, 104, 20, 0xFFFFFFFFu);
	const std::vector<Quad> q = quads();
	end();
	// Top row: corner, three tiles, corner; then the middle row (stretched) and the bottom row.
	ASSERT_EQ(11u, q.size());
	EXPECT_FLOAT_EQ(16, q[1].x0);
	EXPECT_FLOAT_EQ(48, q[1].x1);
	EXPECT_FLOAT_EQ(80, q[3].x0);
	EXPECT_FLOAT_EQ(88, q[3].x1);
	EXPECT_FLOAT_EQ(16.0f / 64, q[3].u0);
	EXPECT_FLOAT_EQ(24.0f / 64, q[3].u1) << "the cut copy keeps its share of the texels";
	EXPECT_FLOAT_EQ(88, q[4].x0);
}

TEST_F(Nineslice, DrawByIdUsesTheRegisteredDefinitionOrStretchesTheWholeTexture)
{
	nineslice_def d = s_parse("{\"left\":8,\"right\":8,\"top\":8,\"bottom\":8}");
	qvguiNinesliceRegister("test:framed", &d);
	begin();
	qvguiNinesliceDraw("test:framed", 0, 0, 100, 100, 0xFF0000FFu);
	const size_t framed = quads().size();
	qvguiNinesliceDraw("test:plain", 0, 0, 100, 100, 0xFF0000FFu);
	const std::vector<Quad> q = quads();
	end();
	EXPECT_EQ(9u, framed);
	ASSERT_EQ(10u, q.size());
	EXPECT_FLOAT_EQ(0, q[9].u0);
	EXPECT_FLOAT_EQ(1, q[9].u1);
	EXPECT_EQ((u32)IM_COL32(255, 0, 0, 255), q[9].col);
}

TEST_F(Nineslice, EffectsAreKeptByElementAndDrawnWithTheirBlendAndStrips)
{
	caustic_def c = {};
	snprintf(c.texture_id, sizeof(c.texture_id), "test:water");
	c.frame_count = 4;
	c.speed = 0;
	c.opacity = 0.5f;
	c.scale = 2;
	border_fx_def b = {};
	snprintf(b.mask_texture_id, sizeof(b.mask_texture_id), "test:mask");
	b.opacity = 0.5f;
	b.tint_color = 0x00FF00FFu;
	ASSERT_EQ(1, qvguiEffectsSetCaustic("panel", &c));
	ASSERT_EQ(1, qvguiEffectsSetBorderFx("panel", &b));

	struct Case {
		s32 blend;
		u32 col;
	} cases[] = {{0, IM_COL32(180, 180, 180, 127)}, {1, IM_COL32(255, 255, 255, 63)}, {2, IM_COL32(255, 255, 255, 42)}};
	for (const Case &k : cases) {
		c.blend_mode = k.blend;
		qvguiEffectsSetCaustic("panel", &c);
		begin();
		qvguiEffectsDrawCaustic("panel", 10, 10, 100, 50);
		const std::vector<Quad> q = quads();
		end();
		ASSERT_EQ(1u, q.size());
		EXPECT_EQ(k.col, q[0].col) << k.blend;
		EXPECT_FLOAT_EQ(0, q[0].u0);
		EXPECT_FLOAT_EQ(0.125f, q[0].u1) << "a quarter frame, halved by the scale";
	}

	// Border first, then the caustic: four strips and one quad; the tint's alpha times the opacity.
	begin();
	qvguiEffectsDrawAll("panel", 0, 0, 100, 50, 4, 6, 10, 5);
	const std::vector<Quad> q = quads();
	end();
	ASSERT_EQ(5u, q.size());
	EXPECT_EQ((u32)IM_COL32(0, 255, 0, 127), q[0].col);
	EXPECT_FLOAT_EQ(10, q[0].y1);
	EXPECT_FLOAT_EQ(0.2f, q[0].v1);
	EXPECT_FLOAT_EQ(45, q[1].y0);
	EXPECT_FLOAT_EQ(0.9f, q[1].v0);
	EXPECT_FLOAT_EQ(4, q[2].x1) << "left strip";
	EXPECT_FLOAT_EQ(0.04f, q[2].u1);
	EXPECT_FLOAT_EQ(94, q[3].x0) << "right strip";
	EXPECT_FLOAT_EQ(0.94f, q[3].u0);

	qvguiEffectsClear("panel");
	EXPECT_EQ(nullptr, qvguiEffectsGetCaustic("panel"));
	EXPECT_EQ(nullptr, qvguiEffectsGetBorderFx("panel"));
	// No texture, no opacity or no frames: nothing drawn.
	snprintf(c.texture_id, sizeof(c.texture_id), "none:water");
	qvguiEffectsSetCaustic("other", &c);
	begin();
	qvguiEffectsDrawAll("panel", 0, 0, 100, 50, 4, 6, 10, 5);
	qvguiEffectsDrawCaustic("other", 0, 0, 100, 50);
	EXPECT_TRUE(quads().empty());
	end();

	const u32 since = sysLogEntryGetSequence();
	s32 added = 0;
	for (s32 i = 0; i < QVGUI_EFFECTS_MAX + 2; i++) {
		added += qvguiEffectsSetCaustic(("el" + std::to_string(i)).c_str(), &c);
	}
	EXPECT_EQ(QVGUI_EFFECTS_MAX - 2, added) << "two entries were taken above";
	EXPECT_EQ(4, logCount("QVGUI effects: registry full (64), cannot add", since));
}
