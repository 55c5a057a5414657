// The health bar: the bands' fills at the health and shield edges, marker
// insertion inside a band's lists, the decoded display list, and the
// strips against the numpy reference (healthbar_ref.py).
#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "gamesettings.h"
#include "game/gfx.h"
#include "game/healthbar.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "hud_fixture.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "pyref.h"

// Draws the health bar into a plain command buffer and checks the commands that come out, without
// rendering a picture. Most tests set the player's values through draw(), which runs healthbarDraw
// and hands the list to decode(); that turns it back into bands of vertices, colours and a
// triangle count. The fixture keeps the buffer and its end, so a test can also walk the raw
// commands of the latest draw. The view test calls the function declared here directly, and the
// marker test works on the marker and index arrays without drawing.
extern "C" Gfx *playerRenderHealthBar(Gfx *gdl);

namespace {

constexpr u32 kShield = 0x10500090, kArmour = 0x00c00060, kTrauma = 0xff000060, kEmpty = 0x00000080;

struct Band {
	std::vector<Vtx> verts;
	std::vector<u32> colours; /* per vertex, 0xRRGGBBAA */
	s32 tris = 0;
};

/* The three bands of a drawn bar, decoded from its colour, vertex and triangle commands. */
std::vector<Band> decode(const Gfx *start, const Gfx *end)
{
	std::vector<Band> bands;
	const u32 *cols = nullptr;
	for (const Gfx *g = start; g < end; g++) {
		const u32 op = (u32)(g->words.w0 >> 24);
		// A colour table load is what separates the bands, so each band has to load its own table
		// exactly once, before its vertices. Vertex and triangle commands ahead of the first table
		// belong to no band and are skipped.
		if (op == 0x07) {
			bands.emplace_back();
			cols = (const u32 *)g->words.w1;
		} else if (op == 0x04 && !bands.empty()) {
			// The field holds the count less one, so 0xf means 16 vertices.
			const s32 n = (s32)((g->words.w0 >> 20) & 0xf) + 1;
			const Vtx *v = (const Vtx *)g->words.w1;
			// A second load of the same band repeats the two vertices the strip continues from.
			for (s32 i = bands.back().verts.empty() ? 0 : 2; i < n; i++) {
				bands.back().verts.push_back(v[i]);
				// The vertex's colour is a byte offset into the table, hence the division: offset
				// 8 is entry 2. The swap gives 0xRRGGBBAA, the order the constants above use.
				bands.back().colours.push_back(__builtin_bswap32(cols[v[i].colour / 4]));
			}
		} else if (op == 0xb1 && !bands.empty()) {
			// One command packs up to four triangles. Triangle k takes two corners from byte k of
			// w1 and the third from nibble k of w0: a low byte of 0x10 with a low nibble of 2 is
			// triangle 0, 1, 2. A slot with all three at zero is unused.
			for (s32 k = 0; k < 4; k++) {
				const u32 a = (u32)(g->words.w1 >> (8 * k)) & 0xf, b = (u32)(g->words.w1 >> (8 * k + 4)) & 0xf;
				const u32 c = (u32)(g->words.w0 >> (4 * k)) & 0xf;
				if (a || b || c) {
					// Corners must be three consecutive vertices, which is what makes the band a
					// strip.
					EXPECT_EQ(a + 1, b);
					EXPECT_EQ(a + 2, c);
					bands.back().tris++;
				}
			}
		}
	}
	return bands;
}

class Healthbar : public qvtest::HudTest {
protected:
	std::vector<Gfx> gfx = std::vector<Gfx>(4096);
	Gfx *end = nullptr;

	void SetUp() override
	{
		HudTest::SetUp();
		gfxReset();
	}

	// Every call writes from the start of the same buffer and moves `end`, so raw commands of an
	// earlier draw are lost. The returned bands hold copies of their vertices and colours and stay
	// valid.
	std::vector<Band> draw(f32 shield, f32 health, u32 showmode = 2)
	{
		player *p = g_Vars.players[0];
		p->apparentarmour = shield;
		p->apparenthealth = health;
		p->healthshowmode = showmode;
		end = healthbarDraw(gfx.data(), nullptr, 0, 0);
		return decode(gfx.data(), end);
	}
};

bool all(const Band &b, u32 colour)
{
	for (u32 c : b.colours) {
		if (c != colour) {
			return false;
		}
	}
	// A band without vertices counts as a failure, so a missing band cannot pass as a filled one.
	return !b.colours.empty();
}

TEST_F(Healthbar, BandsFillByHealthAndShieldAtTheirEdges)
{
	// A health of 0.25 is the edge between the two health bands: both are empty there, the armour
	// band is full at 1 and the trauma band at 0.
	struct Case {
		f32 shield, health;
		u32 shieldall, armourall, traumaall;
	} cases[] = {
		{0, 1, kEmpty, kArmour, kEmpty},
		{0, 0.25f, kEmpty, kEmpty, kEmpty},
		{1, 0, kShield, kEmpty, kTrauma},
		{1, 1, kShield, kArmour, kEmpty},
	};
	for (const Case &c : cases) {
		const std::vector<Band> bands = draw(c.shield, c.health);
		ASSERT_EQ(3u, bands.size());
		EXPECT_TRUE(all(bands[0], c.shieldall)) << "shield " << c.shield << " health " << c.health;
		EXPECT_TRUE(all(bands[1], c.armourall)) << "shield " << c.shield << " health " << c.health;
		EXPECT_TRUE(all(bands[2], c.traumaall)) << "shield " << c.shield << " health " << c.health;
		for (const Band &b : bands) {
			// A strip of n vertices makes n - 2 triangles.
			EXPECT_EQ((s32)b.verts.size() - 2, b.tris) << "one strip per band";
		}
	}
}

TEST_F(Healthbar, TheDisplayListSetsItsModesAroundTheUnderRectangle)
{
	draw(0.5f, 0.5f);
	std::vector<std::pair<u32, u32>> words;
	for (const Gfx *g = gfx.data(); g < end; g++) {
		words.emplace_back((u32)g->words.w0, (u32)g->words.w1);
	}
	// Index of the first command matching both words, or -1.
	auto at = [&](u32 w0, u32 w1) {
		for (size_t i = 0; i < words.size(); i++) {
			if (words[i].first == w0 && words[i].second == w1) {
				return (s32)i;
			}
		}
		return -1;
	};
	const s32 mode = at(0xb900031d, 0x005041c8), combine = at(0xfcffffff, 0xfffe793c);
	ASSERT_GE(mode, 0);
	EXPECT_EQ(mode + 1, combine);
	EXPECT_EQ(0xe7000000u, words[0].first) << "the text set-up opens the list";
	for (s32 i = 0; i < mode; i++) {
		EXPECT_NE(0x07u, words[i].first >> 24) << "the under rectangle comes first";
	}
}

TEST_F(Healthbar, AClosedBarCollapsesAndAHalfOpenOneMatchesTheReference)
{
	const std::vector<Band> closed = draw(0.4f, 0.6f, 0);
	for (const Band &b : closed) {
		for (const Vtx &v : b.verts) {
			EXPECT_EQ(-185, v.z);
			EXPECT_EQ(0, v.y);
		}
	}

	struct Case {
		f32 shield, health;
		u32 showmode;
	} cases[] = {{0.5f, 0.6f, 2}, {1, 1, 2}, {0, 0, 2}, {0.3f, 0.1f, 2}, {0.2f, 0.25f, 2}, {0.73f, 0.9f, 0}};
	std::vector<std::string> lines;
	std::vector<std::vector<Band>> drawn;
	for (const Case &c : cases) {
		drawn.push_back(draw(c.shield, c.health, c.showmode));
		std::ostringstream line;
		// The height fraction has to be read here, while the player still holds this case's
		// values; the next draw replaces them.
		line << c.shield << " " << c.health << " " << playerGetHealthBarHeightFrac();
		lines.push_back(line.str());
	}
	const std::vector<std::vector<double>> ref = pyref::run("healthbar_ref.py", lines);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is not available";
	}
	ASSERT_EQ(lines.size(), ref.size());
	for (size_t i = 0; i < ref.size(); i++) {
		// The reference row is flat: for each band a vertex count, then x, z and colour per
		// vertex, so a band of n vertices takes 1 + 3n numbers. k walks through it and must end
		// exactly at the row's length.
		size_t k = 0;
		for (const Band &b : drawn[i]) {
			ASSERT_LT(k, ref[i].size());
			ASSERT_EQ((size_t)ref[i][k], b.verts.size()) << lines[i];
			k++;
			for (size_t v = 0; v < b.verts.size(); v++, k += 3) {
				EXPECT_NEAR(ref[i][k], b.verts[v].x, 1) << lines[i] << " vertex " << v;
				EXPECT_NEAR(ref[i][k + 1], b.verts[v].z, 1) << lines[i] << " vertex " << v;
				EXPECT_EQ((u32)ref[i][k + 2], b.colours[v]) << lines[i] << " vertex " << v;
			}
		}
		EXPECT_EQ(ref[i].size(), k);
	}
}

TEST_F(Healthbar, ARepeatedBarIsCopiedIntoItsOwnFrameAndAChangedOneIsBuiltAgain)
{
	// Neighbouring cases repeat the bar, change only the health, go back, change only the shield,
	// then only the show mode.
	struct Case {
		f32 shield, health;
		u32 showmode;
	} cases[] = {{0.5f, 0.6f, 2}, {0.5f, 0.6f, 2}, {0.5f, 0.3f, 2}, {0.5f, 0.6f, 2}, {0.2f, 0.6f, 2}, {0.2f, 0.6f, 1}};
	for (const Case &c : cases) {
		std::vector<Gfx> first(4096);
		player *p = g_Vars.players[0];
		p->apparentarmour = c.shield;
		p->apparenthealth = c.health;
		p->healthshowmode = c.showmode;
		p->healthshowtime = 3;
		Gfx *firstend = healthbarDraw(first.data(), nullptr, 0, 0);
		const std::vector<Band> built = decode(first.data(), firstend);
		// The next frame's allocations are elsewhere: what it draws must point there, not at the last frame's.
		const u8 *at = (const u8 *)gfxAllocate(16);
		// `at` marks how far the allocator has got, so a pointer above it was allocated by this
		// second draw.
		const std::vector<Band> again = draw(c.shield, c.health, c.showmode);
		ASSERT_EQ(firstend - first.data(), end - gfx.data());
		for (const Gfx *g = gfx.data(); g < end; g++) {
			const u32 op = (u32)(g->words.w0 >> 24);
			if (op == 0x04 || op == 0x07) {
				EXPECT_GT((const u8 *)g->words.w1, at) << "shield " << c.shield << " health " << c.health;
			}
		}
		ASSERT_EQ(built.size(), again.size());
		for (size_t b = 0; b < built.size(); b++) {
			ASSERT_EQ(built[b].verts.size(), again[b].verts.size());
			EXPECT_EQ(0, memcmp(built[b].verts.data(), again[b].verts.data(), built[b].verts.size() * sizeof(Vtx)));
			EXPECT_EQ(built[b].colours, again[b].colours);
			EXPECT_EQ(built[b].tris, again[b].tris);
		}
	}
	// A bar after other inputs matches the one built from scratch for its own.
	const std::vector<Band> low = draw(0.9f, 0.1f);
	// A different bar in between, so the third draw cannot simply repeat the one before it.
	const std::vector<Band> high = draw(0.1f, 0.9f);
	const std::vector<Band> lowagain = draw(0.9f, 0.1f);
	ASSERT_EQ(low.size(), lowagain.size());
	EXPECT_FALSE(all(high[2], kTrauma));
	EXPECT_EQ(low[2].colours, lowagain[2].colours);
	EXPECT_EQ(low[0].colours, lowagain[0].colours);
}

TEST_F(Healthbar, TheBarsViewFollowsTheFieldOfViewAndTheConversionScale)
{
	struct Case {
		f32 fovy, scale;
	} cases[] = {{60, 1}, {60, 1}, {90, 1}, {60, 1}, {60, 0.5f}, {30, 0.5f}};
	// The setting and the scale are global, so both are put back at the end.
	const f32 fovy = g_PlayerExtCfg[0].fovy;
	for (const Case &c : cases) {
		g_PlayerExtCfg[0].fovy = c.fovy;
		mtx00016748(c.scale);
		f32 k = 60.0f / c.fovy;
		// The distance 370 * k is 370 at 60 degrees and about 246.7 at 90. At 30, k is 2 and grows
		// to 2.2, giving 814.
		k = k > 1.01f ? k * 1.1f : k;
		Mtxf view;
		mtx00016ae4(&view, 0, 370.0f * k, 0, 0, 0, 0, 0, 0, -1);
		Mtx want;
		mtxF2L(&view, &want);
		end = playerRenderHealthBar(gfx.data());
		ASSERT_EQ(0x01020040u, gfx[0].words.w0);
		EXPECT_EQ(0, memcmp(&want, (const Mtx *)gfx[0].words.w1, sizeof(want))) << c.fovy << " " << c.scale;
	}
	g_PlayerExtCfg[0].fovy = fovy;
	mtx00016748(1);
}

TEST_F(Healthbar, MarkerInsertionStaysInsideTheBandsLists)
{
	marker m[8];
	s32 idx[8];
	healthbarBuildArmour(m, 1);
	struct Case {
		f32 frac;
		s32 inserted;
	} cases[] = {{0.5f, 1}, {0.9f, 0} /* on a marker */, {0, 0}, {1, 0}, {-3, 0}, {7, 0}};
	for (const Case &c : cases) {
		for (s32 i = 0; i < 8; i++) {
			// Six markers in order, with -1 for a free slot. The list is rebuilt for each case
			// because an insertion changes it.
			idx[i] = i < 6 ? i : -1;
		}
		EXPECT_EQ(c.inserted, healthbarMaybeInsertMarker(m, idx, 8, c.frac)) << c.frac;
		if (c.inserted) {
			// The new marker is stored after the others, at m[6], but its index goes between
			// markers 0 and 1, where 0.5 falls. Its x1 is interpolated between theirs: 47 + 123 *
			// 0.5 / 0.9, about 115.3.
			EXPECT_EQ(6, idx[1]);
			EXPECT_FLOAT_EQ(c.frac, m[6].frac);
			EXPECT_FLOAT_EQ(47 + (170 - 47) * (0.5f / 0.9f), m[6].x1);
		}
	}
	// A full list takes nothing more.
	for (s32 i = 0; i < 8; i++) {
		idx[i] = i < 6 ? i : -1;
	}
	EXPECT_EQ(1, healthbarMaybeInsertMarker(m, idx, 7, 0.3f));
	EXPECT_EQ(0, healthbarMaybeInsertMarker(m, idx, 7, 0.6f));
	// Slot 7 lies beyond the length of 7 passed in and must stay untouched.
	EXPECT_EQ(-1, idx[7]);

	// Halfway between 0xff and 0x00 is 127.5, cut to 0x7f in each channel; adding 1 per byte gives
	// 0x80 without a carry.
	EXPECT_EQ(0x80808080u, healthbarChooseColour(0xffffffff, 0x00000000, 0.4f, 0.6f, 0.5f) + 0x01010101u);
	EXPECT_EQ(0xffffffffu, healthbarChooseColour(0xffffffff, 0, 0.4f, 0.6f, 0.4f));
	EXPECT_EQ(0u, healthbarChooseColour(0xffffffff, 0, 0.4f, 0.6f, 0.6f));
}

} // namespace
