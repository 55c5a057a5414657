// The match's spawn pool in the analytic world (spawn_world.h): the builder's
// generator and hash against python3, a tiny stage's waypoint layer against
// python3's pool for the same seed, the needed count, candidate validation,
// the selection tiers, the clear-position search with the body's capsule
// height, and the smoke sweep and its CSV read back by python3's csv module.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "log_fixture.h"
#include "spawn_world.h"
#include "assetcatalog.h"
#include "game/chr.h"
#include "game/playerspawn.h"
#include "lib/model.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

// Feeds the input to the script through a file on stdin and returns what it prints. The exit
// status is not looked at: a script that cannot run only gives short or empty output, so callers
// must check the number of lines or the whole text. The input file is left in the working folder.
std::string python(const std::string &script, const std::string &input)
{
	// The environment variable wins over the path built into the program, so a moved source tree
	// can still be found.
	const char *src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : QV_SOURCE_DIR;
	// Tests of this program may run side by side in one folder: each input file is its own.
	static int calls;
	// The process id keeps parallel processes apart, and the counter keeps the calls within one
	// process apart.
	const std::string in = "spawn_ref_in_" + std::to_string(getpid()) + "_" + std::to_string(calls++) + ".txt";
	// The temporary stream closes at the end of this statement, so the text is on file before the
	// shell opens it for reading.
	std::ofstream(in) << input;
	const std::string cmd = "/usr/bin/python3 " + std::string(src ? src : ".") + "/" + script + " < " + in;
	FILE *p = popen(cmd.c_str(), "r");
	std::string out;
	char buf[4096];
	// A line longer than the buffer arrives in several pieces, which the appending joins again.
	while (p && fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	if (p) {
		pclose(p);
	}
	return out;
}

// Drops the line ends; a final line feed adds no empty entry, so the size equals the number of
// lines printed.
std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string l; std::getline(in, l);) {
		out.push_back(l);
	}
	return out;
}

/* One open room 4000 x 4000, 1000 high, floor at 0. */
SpawnWorld &openRoom()
{
	// The world is already installed on return. A test that adds pads or waypoints to it
	// afterwards installs it again.
	SpawnWorld &w = spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{4000, 1000, 4000}}});
	w.install();
	return w;
}

} // namespace

TEST(SpawnPool, GeneratorAndHashMatchThePythonReference)
{
	// Both kinds of query go to one Python run, seeds first. Answers 0 to 3 therefore belong to
	// the seeds and 4 to 7 to the texts; a new seed or text shifts these indexes and the expected
	// size.
	const u32 seeds[] = {0, 1, 0x5ec0be45u, 0xffffffffu};
	std::string in;
	for (u32 s : seeds) {
		in += "xorshift " + std::to_string(s) + " 5\n";
	}
	const char *texts[] = {"", "base:duel", "mod:a,b\"c", "qv:default_stage"};
	for (const char *t : texts) {
		in += std::string("fnv ") + t + "\n";
	}
	const std::vector<std::string> ref = lines(python("tests/src/game/player/spawnpool_ref.py", in));
	// This must stop the test, because the loops below index eight answers and a failed script
	// returns fewer.
	ASSERT_EQ(8u, ref.size());
	for (size_t i = 0; i < 4; i++) {
		spawnRngSeed(seeds[i]);
		std::string got;
		for (s32 k = 0; k < 5; k++) {
			got += (k ? " " : "") + std::to_string(spawnRngNext());
		}
		EXPECT_EQ(ref[i], got) << "seed " << seeds[i];
	}
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(ref[4 + i], std::to_string(spawnHashString(texts[i]))) << texts[i];
	}
	// Seed 0 stands for 0xdeadbeef; a missing text hashes to the start value.
	spawnRngSeed(0);
	// A xorshift state of zero yields nothing but zeros, so seed 0 has to be mapped to another
	// state. Reseeding with that value must give the same first number.
	const u32 zero = spawnRngNext();
	spawnRngSeed(0xdeadbeef);
	EXPECT_EQ(zero, spawnRngNext());
	EXPECT_EQ(0x811c9dc5u, spawnHashString(nullptr));
}

TEST(SpawnPool, WaypointLayerMatchesThePythonPoolForTheSeed)
{
	SpawnWorld &w = openRoom();
	// Twelve waypoints on a 500-unit grid, some closer than the spacing to others.
	const f32 xs[] = {500, 1000, 1500, 2000, 2500, 3000, 500, 700, 2200, 3500, 3500, 1800};
	// Points 6 and 7, at (500, 3000) and (700, 3000), are the closest pair, 200 units apart; the
	// first three stand 500 apart in a row.
	const f32 zs[] = {500, 500, 500, 1000, 1500, 2000, 3000, 3000, 3200, 500, 3500, 1900};
	for (s32 i = 0; i < 12; i++) {
		// The pad number goes into the waypoint and comes back as source_pad, so the pads must be
		// added in the order in which the script receives the coordinates.
		w.waypoints.push_back({w.addPad({{{xs[i], 0, zs[i]}}}, 1), nullptr, 0, 0});
	}
	w.install();

	const s32 needed = 8;
	coord lo = {{{0, 0, 0}}}, hi = {{{4000, 1000, 4000}}};
	char spacing[32];
	// The spacing comes from the game's own function and is handed to the script, so this test
	// compares the choice of points and not the spacing formula. Nine significant digits tell any
	// two floats apart, so the text loses no precision.
	snprintf(spacing, sizeof(spacing), "%.9g", spawnPoolComputeMinSpacing(&lo, &hi, needed));
	for (u32 seed : {7u, 0x5ec0be45u}) {
		// The request is one line: seed, stage id, needed count, spacing, then x and z pairs. The
		// coordinates are whole numbers, so the casts to int lose nothing.
		std::string in = "pool " + std::to_string(seed) + " base:tiny " + std::to_string(needed) + " " + spacing;
		for (s32 i = 0; i < 12; i++) {
			in += " " + std::to_string((int)xs[i]) + " " + std::to_string((int)zs[i]);
		}
		const std::vector<std::string> ref = lines(python("tests/src/game/player/spawnpool_ref.py", in + "\n"));
		ASSERT_EQ(1u, ref.size());

		spawn_pool_t a, b;
		spawnPoolBuild(&a, "base:tiny", seed, needed);
		spawnPoolBuild(&b, "base:tiny", seed, needed);
		std::string got;
		// Only the leading run of layer 2 points is compared. When the waypoints give fewer than
		// eight points, later layers fill the rest, and the reference does not cover those.
		for (s32 i = 0; i < a.count && a.points[i].layer == 2; i++) {
			got += (i ? " " : "") + std::to_string(a.points[i].source_pad);
		}
		EXPECT_EQ(ref[0], got) << "seed " << seed;
		// The counts must agree first, since the byte comparison takes its length from the first
		// pool.
		ASSERT_EQ(a.count, b.count);
		EXPECT_EQ(0, memcmp(a.points, b.points, sizeof(spawn_point_t) * a.count)) << "the same seed gives the same pool";
	}
}

TEST(SpawnPool, NeededCountsAndTheDefaultBox)
{
	SpawnWorld &w = openRoom();
	(void)w;
	struct Case {
		// The request is stored as given while the pool itself stops at 40: asking for 55 keeps
		// needed at 55 but yields 40 points. Asking for 0 still leaves a pool that counts as
		// ready, only empty.
		s32 needed, wantNeeded, maxCount;
	} cases[] = {{0, 0, 0}, {55, 55, 40}, {16, 16, 16}};
	for (const Case &c : cases) {
		spawnPoolBuildGlobal("base:needed", 3, c.needed);
		EXPECT_TRUE(spawnPoolIsReady()) << c.needed;
		EXPECT_EQ(c.wantNeeded, spawnPoolGet()->needed);
		EXPECT_LE(spawnPoolGet()->count, c.maxCount);
		EXPECT_EQ(c.maxCount, spawnPoolGet()->count) << "an open room fills the pool from its grid";
	}

	spawnWorldReset();
	coord lo, hi;
	// Starts at 0 so that the 1 expected below must have been written by the call, even though
	// this world has no room to measure.
	s32 valid = 0;
	spawnPoolComputeAABB(&lo, &hi, &valid);
	EXPECT_EQ(1, valid);
	EXPECT_EQ(0.0f, lo.x);
	EXPECT_EQ(1000.0f, hi.x);
	EXPECT_EQ(1000.0f, hi.y);
	EXPECT_EQ(1000.0f, hi.z);
}

TEST(SpawnPool, CandidatesNeedFloorWithinReachAndHeadRoom)
{
	struct Case {
		f32 above, ceiling;
		// The first number is the candidate's height above the floor, the second the free space
		// above the candidate; the room is as high as their sum. A drop of 500 is accepted and 501
		// is not; head room of 179 is too low and 181 is enough.
		bool ok;
	} cases[] = {{0, 1000, true}, {500, 1000, true}, {501, 1000, false}, {0, 179, false}, {0, 181, true}};
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{4000, c.above + c.ceiling, 4000}}});
		w.install();
		coord pos = {{{2000, c.above, 2000}}};
		// Starting from -1 makes the call look the room up. It must be filled in for rejected
		// candidates too, whose budget comes back negative.
		RoomNum room = -1;
		const f32 budget = spawnPoolValidateCandidate(&pos, &room, nullptr, 60);
		EXPECT_EQ(c.ok, budget >= 0) << "above " << c.above << " ceiling " << c.ceiling << " budget " << budget;
		EXPECT_EQ(1, room) << "the room is found from the position";
	}
}

TEST(SpawnPool, TheBuildLogsEveryLineOnceInOrderWithItsWarningsInPlace)
{
	// Declared pads: 0 and 2 stand, 1 is over a hole; the grid fills the rest.
	SpawnWorld &w = spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{4000, 1000, 4000}}});
	// The hole covers 2800 to 3200 on both axes and so takes the floor from under pad 1 at (3000,
	// 3000). Two declared pads remain, and with five points needed the grid has to supply three.
	w.holes.push_back({{{{2800, 0, 2800}}}, {{{3200, 0, 3200}}}});
	w.addPad({{{1000, 0, 1000}}}, 1, {{{0, 0, 1}}});
	w.addPad({{{3000, 0, 3000}}}, 1, {{{0, 0, 1}}});
	w.addPad({{{1000, 0, 3000}}}, 1, {{{0, 0, 1}}});
	w.install();
	g_NumSpawnPoints = 3;
	for (s16 i = 0; i < 3; i++) {
		g_SpawnPoints[i] = i;
	}
	LogMark mark;
	spawn_pool_t pool;
	spawnPoolBuild(&pool, "base:order", 7, 5);
	// Cleared before the first check that can end the test, so a failure leaves no declared pads
	// to later tests. The second build below also relies on it.
	g_NumSpawnPoints = 0;
	ASSERT_EQ(5, pool.count);

	// These are beginnings of lines, compared at position 0. They stop where the text depends on
	// ray results or on the grid's choice of place.
	const char *const order[] = {
		"SPAWNPOOL: build start -- stage=base:order seed=0x00000007 needed=5",
		"SPAWNPOOL: L1 declared pad 1 failed validation (budget=-1, room=1) -- falling through to L2",
		"SPAWNPOOL: L1 declared: 2/5 accepted from 3 pads",
		"SPAWNPOOL: L2 skipped -- no waypoints",
		"SPAWNPOOL: L3 grid: 3 accepted from ",
		"SPAWNPOOL: build complete -- 5 points (needed 5), max_layer=3",
		"SPAWNPOOL:   [0] L1 pad=0 pos=(1000,0,1000) room=1 budget=",
		"SPAWNPOOL:   [1] L1 pad=2 pos=(1000,0,3000) room=1 budget=",
		"SPAWNPOOL:   [2] L3 pad=-1 ",
		"SPAWNPOOL:   [3] L3 pad=-1 ",
		"SPAWNPOOL:   [4] L3 pad=-1 ",
	};
	const std::vector<std::string> got = mark.matching("SPAWNPOOL");
	ASSERT_EQ(std::size(order), got.size()) << "every line once, none lost";
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_EQ(0u, got[i].find(order[i])) << i << ": " << got[i];
	}

	// A line feed in the stage id stays inside its one line, as a line logged alone keeps it.
	LogMark again;
	spawnPoolBuild(&pool, "two\nlines", 7, 5);
	const std::vector<std::string> start = again.matching("SPAWNPOOL: build start");
	ASSERT_EQ(1u, start.size());
	EXPECT_NE(std::string::npos, start[0].find("stage=two\nlines seed=0x00000007")) << start[0];
	// Of the eleven lines above only the warning for pad 1 goes away; the grid alone now supplies
	// the five points.
	EXPECT_EQ(std::size(order) - 1, again.matching("SPAWNPOOL").size()) << "no L1 warning without declared pads";
}

TEST(SpawnPool, ThePointLinesPrintTheirNumbersAsPrintfDoes)
{
	// Halves round to even, a small negative height prints "-0"; the budgets are whatever the rays give.
	SpawnWorld &w = spawnWorldReset();
	// The floor lies at -500 so that pads with a small negative height stay within the 500 units a
	// candidate may stand above it: the highest, at -0.25, is 499.75 above.
	w.room({{{-4000, -500, -4000}}}, {{{4000, 1000, 4000}}});
	const coord pads[] = {{{{-1000.5f, -0.25f, 1000.5f}}}, {{{1001.5f, -1.5f, -1000.5f}}}, {{{-2.5f, -499.5f, 2500.5f}}},
		{{{2999.5f, -2.5f, 2999.4f}}}};
	for (const coord &pos : pads) {
		w.addPad(pos, 1, {{{0, 0, 1}}});
	}
	w.install();
	g_NumSpawnPoints = (s32)std::size(pads);
	for (s16 i = 0; i < g_NumSpawnPoints; i++) {
		g_SpawnPoints[i] = i;
	}
	LogMark mark;
	spawn_pool_t pool;
	// Asking for exactly as many points as there are pads keeps the other layers out, so point i
	// is pad i.
	spawnPoolBuild(&pool, "base:digits", 7, (s32)std::size(pads));
	g_NumSpawnPoints = 0;
	ASSERT_EQ((s32)std::size(pads), pool.count);

	const std::vector<std::string> got = mark.matching("SPAWNPOOL:   [");
	ASSERT_EQ(std::size(pads), got.size());
	for (s32 i = 0; i < pool.count; i++) {
		const spawn_point_t &p = pool.points[i];
		char want[256];
		// The budget is taken from the pool, so the full line can be compared without knowing the
		// value. The literal beginnings below fix the rounding independently of this call: -1000.5
		// gives -1000, 1001.5 gives 1002 and -499.5 gives -500.
		snprintf(want, sizeof(want), "SPAWNPOOL:   [%d] L%d pad=%d pos=(%.0f,%.0f,%.0f) room=%d budget=%.0f", i, p.layer,
			p.source_pad, p.pos.x, p.pos.y, p.pos.z, p.room, p.budget_score);
		EXPECT_EQ(want, got[i]);
	}
	EXPECT_EQ(0u, got[0].find("SPAWNPOOL:   [0] L1 pad=0 pos=(-1000,-0,1000) room=1")) << got[0];
	EXPECT_EQ(0u, got[1].find("SPAWNPOOL:   [1] L1 pad=1 pos=(1002,-2,-1000) room=1")) << got[1];
	EXPECT_EQ(0u, got[2].find("SPAWNPOOL:   [2] L1 pad=2 pos=(-2,-500,2500) room=1")) << got[2];
	EXPECT_EQ(0u, got[3].find("SPAWNPOOL:   [3] L1 pad=3 pos=(3000,-2,2999) room=1")) << got[3];
	const std::vector<std::string> grid = mark.matching("SPAWNPOOL: L1 declared: ");
	ASSERT_EQ(1u, grid.size());
	EXPECT_EQ("SPAWNPOOL: L1 declared: 4/4 accepted from 4 pads", grid[0]);
}

TEST(SpawnPool, SelectionTiersCycleThenReuse)
{
	openRoom();
	spawn_pool_t pool = {};
	pool.count = 3;
	for (s32 i = 0; i < 3; i++) {
		pool.points[i].pos = {{{1000.0f * (i + 1), 0, 1000}}};
		pool.points[i].room = 1;
		// Budgets of 2000, 2001 and 2002 rise with the index, so picking the highest first gives
		// the order 2, 1, 0.
		pool.points[i].budget_score = 2000.0f + i;
	}
	g_Vars.lvframenum = 50;
	LogMark mark;
	spawn_select_tier_t tier;
	// A plain array, because a growing vector would allocate inside the counted stretch.
	s32 picks[3];
	// Counting is not available in every build, so start and stop are guarded by the same test.
	if (alloccount::available()) {
		alloccount::start();
	}
	for (s32 &pick : picks) {
		pick = spawnPoolSelectTiered(&pool, nullptr, 0, -1, 0, nullptr, nullptr, 0, &tier);
		EXPECT_EQ(SPAWN_TIER_1_OPTIMAL, tier);
	}
	if (alloccount::available()) {
		EXPECT_EQ(0, alloccount::stop()) << "a selection allocates nothing";
	}
	EXPECT_EQ((std::vector<s32>{2, 1, 0}), std::vector<s32>(picks, picks + 3))
		<< "highest budget first, never the same point twice in a frame";
	// The fourth pick in the same frame finds the three points reserved. The reservations are
	// dropped and a point is handed out again, which the tier reports.
	EXPECT_GE(spawnPoolSelectTiered(&pool, nullptr, 0, -1, 0, nullptr, nullptr, 0, &tier), 0);
	EXPECT_EQ(SPAWN_TIER_2_CYCLED, tier);
	EXPECT_EQ(1u, mark.count("SPAWN.TIER: T2_CYCLED — reservations cleared (pool=3 occupied=0)"));

	// Every point within 10 units of somebody: reused.
	coord occupied[3] = {{{{1005, 0, 1000}}}, {{{2000, 0, 1003}}}, {{{3000, 0, 1000}}}};
	g_Vars.lvframenum = 51;
	// The occupants stand 5, 3 and 0 units from the points, so no point is free. The call must
	// still return one rather than fail.
	EXPECT_GE(spawnPoolSelectTiered(&pool, occupied, 3, -1, 0, nullptr, nullptr, 0, &tier), 0);
	EXPECT_EQ(SPAWN_TIER_3_REUSED, tier);
	EXPECT_EQ(1u, mark.count("SPAWN.TIER: T3_REUSED — pool oversubscribed (pool=3 occupied=3)"));
	EXPECT_STREQ("T4_LAST_RESORT", spawnPoolTierName(SPAWN_TIER_4_LASTRESORT));

	pool.count = 0;
	// Only an empty pool gives no index; the tier variable, still holding the reuse tier, must be
	// overwritten too.
	EXPECT_EQ(-1, spawnPoolSelectTiered(&pool, nullptr, 0, -1, 0, nullptr, nullptr, 0, &tier));
	EXPECT_EQ(SPAWN_TIER_NONE, tier);
}

TEST(SpawnPool, ClearPositionSweepsOutOfAPillar)
{
	SpawnWorld &w = openRoom();
	w.solids.push_back({{{{1950, 0, 1950}}}, {{{2050, 300, 2050}}}});
	coord pos = {{{2000, 0, 2000}}};
	RoomNum rooms[2] = {1, -1};
	LogMark mark;
	ASSERT_EQ(1, spawnPoolFindClearPosition(&pos, rooms, 30, 185));
	// The pillar reaches 50 units from its centre and the body's radius is 30, so a clear place is
	// at least 80 away along x or z.
	EXPECT_GE(std::max(fabsf(pos.x - 2000), fabsf(pos.z - 2000)), 80.0f) << pos.x << "," << pos.z;
	EXPECT_EQ(1u, mark.count("SPAWN.CLIP: original=(2000,0,2000) clipped, swept iter="));

	// Nowhere to go: the position stays and the caller is told.
	w.solids[0] = {{{{1000, 0, 1000}}}, {{{3000, 300, 3000}}}};
	pos = {{{2000, 0, 2000}}};
	EXPECT_EQ(0, spawnPoolFindClearPosition(&pos, rooms, 30, 185));
	EXPECT_EQ(2000.0f, pos.x);
	EXPECT_EQ(1u, mark.count("sweep_failed"));
}

TEST(SpawnPool, CapsuleHeightTakesATallerModelBoxBelow1000)
{
	struct Case {
		f32 chrheight;
		bool model;
		f32 box; /* 0: the model has no box */
		f32 expected;
	} cases[] = {
		{0, false, 0, 185},     // no height, no model
		{150, true, 0, 150},    // a model without a box
		{150, true, 190, 190},  // a taller box
		{200, true, 190, 200},  // a lower box
		{0, true, 999, 999},    // below 1000
		{150, true, 1000, 150}, // too tall to be a body's
	};
	EXPECT_FLOAT_EQ(185, spawnPoolGetChrCapsuleHeight(nullptr));
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		struct model m = {};
		chrdata chr = {};
		chr.height = c.chrheight;
		chr.model = c.model ? &m : nullptr;
		if (c.box > 0) {
			// Boxes are looked up by the model's address, and a model without an entry has none.
			w.boxHeights[&m] = c.box;
		}
		EXPECT_FLOAT_EQ(c.expected, spawnPoolGetChrCapsuleHeight(&chr)) << c.chrheight << " " << c.box;
	}
}

TEST(SpawnPool, SmokeCsvReadsBackInPythonCsv)
{
	spawnPoolSmokeClear();
	// Records are keyed by stage id, so these four calls leave two rows. The comma and the quotes
	// in the second id make the writer quote and escape the field.
	spawnPoolSmokeRecord("base:duel", 16, 16, 1, 'L', 3);
	spawnPoolSmokeRecord("mod:arena, \"big\"", 40, 38, 4, 'O', 12);
	spawnPoolSmokeRecord("mod:arena, \"big\"", 40, 40, 2, 'O', 7); // an offline record is replaced
	spawnPoolSmokeRecord("base:duel", 16, 10, 3, 'O', 9);          // a live one is not, by an offline one

	LogMark mark;
	EXPECT_EQ(0, spawnPoolSmokeWriteCSV(""));
	EXPECT_TRUE(mark.lines().empty());

	// With the folder gone, the writer has to create both directory levels itself.
	ASSERT_EQ(0, system("rm -rf smoke_csv"));
	const std::string path = "smoke_csv/Build/smoke-test-results.csv";
	ASSERT_EQ(1, spawnPoolSmokeWriteCSV(path.c_str()));
	EXPECT_EQ(1u, mark.count("SPAWNPOOL SMOKE: CSV written to smoke_csv/Build/smoke-test-results.csv (2 rows)"));
	const std::string got = python("tests/src/game/player/spawn_csv_read.py", path + "\n");
	EXPECT_EQ("stage_id|needed|produced|max_layer_used|source|time_ms|flag\n"
			  "base:duel|16|16|1|L|3|OK\n"
			  "mod:arena, \"big\"|40|40|2|O|7|OK\n",
		got);
}

TEST(SpawnPool, SmokeSweepBuildsEveryArenaWithoutALiveRecordOffline)
{
	openRoom();
	assetCatalogInit();
	// Registered out of alphabetical order, so the checks on the records can tell catalog order
	// from a sorted one.
	assetCatalogRegister("mod:zeta", ASSET_ARENA);
	assetCatalogRegister("mod:yak", ASSET_ARENA);
	assetCatalogRegister("base:alpha", ASSET_ARENA);
	spawnPoolSmokeClear();
	spawnPoolSmokeRecord("mod:zeta", 16, 16, 1, 'L', 1); // built during play: its layer counts as it stands
	// A count other than zero lets the check after the sweep tell a restored value from a cleared
	// one.
	g_NumSpawnPoints = 3;
	LogMark mark;
	// The result counts the arenas built now: two, since the third already has a live record. That
	// record stays first in the list, and the new ones follow from index 1.
	EXPECT_EQ(2, spawnPoolSmokeAll());
	EXPECT_EQ(3, g_NumSpawnPoints) << "the declared pads come back";
	s32 count = 0;
	const spawn_smoke_record *r = spawnPoolSmokeRecords(&count);
	ASSERT_EQ(3, count);
	EXPECT_STREQ("mod:yak", r[1].stage_id) << "in the catalog's order";
	EXPECT_STREQ("base:alpha", r[2].stage_id);
	for (s32 i = 1; i < 3; i++) {
		EXPECT_EQ('O', r[i].source);
		EXPECT_EQ(40, r[i].needed);
		EXPECT_EQ(3, r[i].max_layer) << "an open room without pads or waypoints fills from the grid";
	}
	// The live arena is among the three tested, but its layer 1 keeps it out of the two that
	// needed the grid.
	EXPECT_EQ(1u, mark.count("SPAWNPOOL SMOKE ALL: 3 arenas tested, 2 needed L3/L4"));
	g_NumSpawnPoints = 0;
	// Empties the catalog again so that these arenas do not reach later tests.
	assetCatalogInit();
}
