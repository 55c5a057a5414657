/*
 * The star field: the stages' fields against the python one (tests/fixtures/
 * stars_ref.py), none in split screen, the cell of directions on face edges
 * and corners, the four colour runs of a cell, the dimmed stages, the lower
 * face and the strict view test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/menu.h"
#include "game/stars.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "pyref.h"
#include "sky_fixture.h"

// Checks the star field through its global tables and the drawing commands it emits. The tables
// come either from starsReset, run with a fixed stage and random seed, or from fieldOf, which
// points the globals at vectors owned by the fixture. The drawing tests then run starsRender and
// read the recorded commands by opcode. Stage number, view position and interval fraction are also
// globals, so they are set before the call that depends on them.
extern "C" s32 starsGetCell(const coord *dir, s32 n);
extern "C" void starsGetColours(u32 *colours);

using qvtest::SkyCmd;

namespace {

class Stars : public qvtest::SkyTest {
protected:
	std::vector<s8> positions;
	std::vector<s32> indexes;
	std::vector<f32> corners;

	void TearDown() override
	{
		// The pointer may lead into this fixture's vectors, which die with the test object, so it
		// is cleared first.
		g_StarPositions = nullptr;
		SkyTest::TearDown();
	}

	/* A field of grid 2 whose only stars are the given ones, all in one cell. */
	void fieldOf(s32 cell, const std::vector<std::array<s8, 3>> &stars, s32 below)
	{
		g_StarGridSize = 2;
		g_StarCount = (s32)stars.size();
		g_StarsBelowHorizon = below;
		positions.clear();
		for (const auto &s : stars) {
			positions.insert(positions.end(), s.begin(), s.end());
		}
		// Entry k is the first star of cell k and entry k + 1 its end. For cell 19, entries 0 to
		// 19 stay 0 and 20 to 24 hold the count, so only that cell has stars.
		indexes.assign(6 * 4 + 1, 0);
		for (s32 i = cell + 1; i <= 24; i++) {
			indexes[i] = g_StarCount;
		}
		corners.assign(6 * 9 * 3, 0);
		g_StarPositions = positions.data();
		g_StarPosIndexes = indexes.data();
		g_StarData3 = corners.data();
		// Takes no arguments, so the grid size and table pointers must be set before it.
		stars0f135c70();
	}

	static std::vector<std::array<s8, 3>> ahead(s32 count)
	{
		std::vector<std::array<s8, 3>> out;
		for (s32 k = 1; k <= count; k++) {
			// Multiples of 3 fit an s8 only up to k = 42 (126).
			out.push_back({(s8)(3 * k), (s8)(2 * k), -127});
		}
		return out;
	}
};

TEST_F(Stars, StageFieldsMatchThePythonField)
{
	struct Case {
		s32 stage, count, grid, below;
	} cases[] = {{0x4e, 1600, 3, 1}, {0x34, 1200, 3, 1}, {0x22, 200, 2, 0}, {0x19, 200, 2, 0}};
	std::vector<std::string> in;
	for (const Case &c : cases) {
		// The seed text must stand for the 0x1234 given to rngSetSeed below, as the two fields are
		// compared byte by byte.
		in.push_back("1234 " + std::to_string(c.count) + " " + std::to_string(c.grid) + " " + std::to_string(c.below));
	}
	const auto ref = pyref::run("stars_ref.py", in);
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}

	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.stagenum = c.stage;
		rngSetSeed(0x1234);
		starsReset();
		ASSERT_NE(nullptr, g_StarPositions) << c.stage;
		EXPECT_EQ(c.count, g_StarCount);
		EXPECT_EQ(c.grid, g_StarGridSize);
		EXPECT_EQ(c.below, g_StarsBelowHorizon);

		const s32 cells = 6 * c.grid * c.grid;
		// A reference row is the cell index followed by three bytes a star: 54 + 1 + 4800 = 4855
		// values for stage 0x4e. The loops below index by this size.
		ASSERT_EQ((size_t)(cells + 1 + 3 * c.count), ref[i].size());
		for (s32 k = 0; k <= cells; k++) {
			ASSERT_EQ((s32)ref[i][k], g_StarPosIndexes[k]) << c.stage << " cell " << k;
		}
		s32 lowest = 127;
		for (s32 k = 0; k < 3 * c.count; k++) {
			ASSERT_EQ((s32)ref[i][cells + 1 + k], g_StarPositions[k]) << c.stage << " byte " << k;
			// Byte 1 of each triple is y, the height.
			lowest = k % 3 == 1 && g_StarPositions[k] < lowest ? g_StarPositions[k] : lowest;
		}
		EXPECT_EQ(!c.below, lowest >= 0) << c.stage;
		// The block is one stage-pool allocation: the corner directions end it.
		EXPECT_EQ((u8 *)g_StarPositions + 3 * c.count, (u8 *)g_StarPosIndexes);
		// Counts divisible by four keep the s32 table aligned without padding; another count could
		// break these equalities.
		EXPECT_EQ((u8 *)(g_StarPosIndexes + cells + 1), (u8 *)g_StarData3);
	}
}

TEST_F(Stars, SplitScreenHasNone)
{
	// This stage has 1600 stars in the test above, so only the player count differs.
	allocate({.count = 2, .stagenum = 0x4e});
	starsReset();
	EXPECT_EQ(nullptr, g_StarPositions);
	EXPECT_TRUE(run(starsRender).empty());
}

TEST_F(Stars, DirectionsOnEdgesFileIntoTheLastCellAndXWinsTies)
{
	// The cells fit a coordinate from -1 to 1 scaled to 0 to grid: 0 in a grid of 2 gives 1, and 1
	// gives 2, held to the last column, 1.
	struct Case {
		coord dir;
		s32 grid, cell;
	} cases[] = {
		{{{0.70710677f, 0.70710677f, 0}}, 2, 1 * 4 + 1 * 2 + 1}, // face 1 (x first), column 1 (coordinate 1)
		{{{1, 1, 1}}, 3, 1 * 9 + 2 * 3 + 2},
		{{{0, -1, 0}}, 2, 2 * 4 + 1 * 2 + 1},
		{{{0, 0.5f, 1}}, 2, 5 * 4 + 1 * 2 + 1},
		{{{0, 0, -1}}, 3, 4 * 9 + 1 * 3 + 1},
		{{{-1, -1, -1}}, 2, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.cell, starsGetCell(&c.dir, c.grid)) << c.dir.x << " " << c.dir.y << " " << c.dir.z;
	}
}

TEST_F(Stars, ACellDrawsItsStarsInFourColourRuns)
{
	u32 colours[4];
	starsGetColours(colours);
	struct Case {
		s32 count;
		std::vector<s32> runs;
	} cases[] = {{7, {2, 2, 2, 1}}, {3, {1, 1, 1}}, {8, {3, 3, 2}}, {1, {1}}};
	// The run length is count / 4 + 1 in whole numbers: 8 gives 3, hence 3, 3, 2. Four runs
	// therefore hold any count.
	for (const Case &c : cases) {
		fieldOf(4 * 4 + 3, ahead(c.count), 1);
		const std::vector<SkyCmd> cmds = run(starsRender);
		std::vector<s32> runs;
		size_t colour = 0;
		size_t start = 0;
		while (start < cmds.size() && !(cmds[start].w0 == 0xb900031du && cmds[start].w1 == 0x00504340u)) {
			start++;
		}
		for (size_t i = start; i < cmds.size(); i++) { // after the white text set-up
			if (cmds[i].op() == 0xfa) {
				ASSERT_LT(colour, 4u);
				EXPECT_EQ(colours[colour++], cmds[i].w1) << c.count;
				runs.push_back(0);
			} else if (cmds[i].op() == 0xf6) {
				ASSERT_FALSE(runs.empty());
				runs.back()++;
				EXPECT_EQ(cmds[i].w0 & 0xffffff, cmds[i].w1 + (1u << 14) + (1u << 2)) << "one pixel";
			}
		}
		EXPECT_EQ(c.runs, runs) << c.count;
		EXPECT_EQ(0xfcff97ffu, cmds.back().w0) << "the text combiner closes";
	}
}

TEST_F(Stars, DimStagesKeepAThirdOfTheFirstThreeColours)
{
	g_20SecIntervalFrac = 0.3f;
	u32 bright[4], dim[4];
	g_Vars.stagenum = 0x4e;
	starsGetColours(bright);
	g_Vars.stagenum = 0x30;
	starsGetColours(dim);
	for (s32 i = 0; i < 4; i++) {
		for (s32 shift : {24, 16, 8}) {
			const s32 b = (bright[i] >> shift) & 0xff, d = (dim[i] >> shift) & 0xff;
			// A byte of 255 gives 94.6, so 94 and 95 both pass.
			EXPECT_NEAR(i < 3 ? b * 95 / 256.0 : b, d, 1.01) << i << "/" << shift;
		}
		EXPECT_NEAR(bright[i] & 0xff, dim[i] & 0xff, 1) << "alpha about kept";
	}
	g_20SecIntervalFrac = 0;
}

TEST_F(Stars, LowerFaceAndViewEdgesAreStrict)
{
	// Looking straight down at stars of the lower face.
	camera({{{0, 0, 0}}}, {{{0, -1, 0}}}, {{{0, 0, -1}}});
	for (s32 below : {0, 1}) {
		// The stars are in the tables both times, so a count of 0 means the renderer skipped the
		// face.
		fieldOf(2 * 4 + 3, {{2, -127, 3}, {5, -127, 6}}, below);
		EXPECT_EQ(below ? 2u : 0u, count(run(starsRender), 0xf6)) << below;
	}

	// A star straight ahead lands on the view's centre column, x = 160.
	camera({{{0, 0, 0}}}, {{{0, 0, -1}}}, {{{0, 1, 0}}});
	// The star is drawn at left 159 but not 160, and at top 109 but not 110: it must lie strictly
	// inside the edge.
	struct Case {
		s16 left, top;
		size_t drawn;
	} cases[] = {{0, 0, 1}, {159, 0, 1}, {160, 0, 0}, {0, 109, 1}, {0, 110, 0}};
	for (const Case &c : cases) {
		fieldOf(4 * 4 + 3, {{0, 0, -127}}, 1);
		// The video view moves; the camera's screen stays where it was.
		viSetViewPosition(c.left, c.top);
		// If the screen followed the view, the star would shift along with the edge being tested.
		g_Vars.currentplayer->c_screenleft = 0;
		g_Vars.currentplayer->c_screentop = 0;
		EXPECT_EQ(c.drawn, count(run(starsRender), 0xf6)) << c.left << "," << c.top;
	}
	viSetViewPosition(0, 0);
}

} // namespace
