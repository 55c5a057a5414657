// The stage setup: the block and its helpers, the command stream's two passes with their links, object
// construction with doors and box fitting, the pools, and malformed streams refused with their warnings.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "game/bg.h"
#include "game/modelmgr.h"
#include "game/pad.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "launchsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lang_fixture.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "game/objectives.h"
#include "setup_block.h"
#include "setup_fakes.h"
#include "../world/stage_world_env.h"

// Difficulty and cheats have their own setters, apart from the fields of setupFakes(), so SetUp
// puts them back by hand for each test.
extern "C" void setupFakesSetDifficulty(s32 d);
extern "C" void setupFakesSetCheat(s32 id, bool on);

using qvtest::PadFileBuilder;
using qvtest::PadRecord;
using qvtest::SetupBlockBuilder;

namespace {

// Bit 23 of a pad header says that the pad stores its own box.
constexpr u32 kBboxBit = 1u << 23;

// Builds a pad whose box is always stored. The box is relative to the pad and ordered xmin, xmax,
// ymin, ymax, zmin, zmax; the default is a cube of side 100 standing on the pad.
PadRecord padAt(s32 room, float x, float y, float z, std::array<float, 6> box = {-50, 50, 0, 100, -50, 50})
{
	PadRecord p;
	p.header = ((u32)room << 4) | kBboxBit;
	p.pos = {x, y, z};
	p.bbox = box;
	return p;
}

// Gives the record at a stream index, counted from 0 without the end command, or null when the
// index is outside the stream.
u32 *cmdAt(s32 index)
{
	return setupGetCmdByIndex(index);
}

// Like cmdAt, but also null when the record is not an object, such as a tag. An object that was
// left out still has its record here, with a null prop.
defaultobj *objAt(s32 index)
{
	return setupGetObjByCmdIndex(index);
}

/* A copy of a record field: packed records cannot be bound to references. */
template <typename T> T val(T v)
{
	return v;
}

// Each of the first three rows is where one model axis ends up, so its length is the scale along
// that axis whatever the rotation.
f32 rowLength(const Mtxf &m, int r)
{
	return sqrtf(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

// Runs the real setup code on a small stage, with faked models, characters and files. Globals are
// pointed at the pool and players held here, so TearDown has to detach them before the members go.
class SetupTest : public ::testing::Test {
protected:
	StageWorldEnv env; // rooms 1..5 along x, a portal at x = 1000
	std::vector<u8> pool = std::vector<u8>(48u << 20);
	player players[4] = {};
	PadFileBuilder pads;

	// Runs once for the whole suite, before the first SetUp, so the registered banks are shared by
	// its tests.
	static void SetUpTestSuite()
	{
		// Every stage loads its text bank: the catalog serves them all.
		char dir[] = "/tmp/qv_setup_langXXXXXX";
		// mkdtemp writes the final name over the X characters, so dir has to be a writable array.
		ASSERT_TRUE(mkdtemp(dir));
		for (int bank = 1; bank <= 68; bank++) {
			qvtest::registerTextBank(dir, bank, 1);
		}
	}

	void SetUp() override
	{
		// The stage pool starts again on this test's own buffer, so nothing allocated by an
		// earlier test is still in use. leftpos is set back to the start as well.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		setupFakesReset();
		setupFakesSetDifficulty(0);
		for (s32 c : {18, 20}) {
			setupFakesSetCheat(c, false);
		}
		// One player in slot 0 is the default. Code that counts players looks for non-null slots,
		// so a leftover pointer would change the result.
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &players[0];
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.lvmpbotlevel = 0;
		g_Vars.numaibuddies = 0;
		g_Vars.stagenum = 0x20;
		g_MissionConfig.iscoop = 0;
		g_MissionConfig.isanti = 0;
		g_MpSetup = {};
		g_MatchConfig = {};
		g_StageIndex = 0;
		g_BotCount = 0;
		// Pads 0..3 in room 1; pad 4 is a thin door pad across the doorway at x = 1000.
		pads.pads = {padAt(1, 100, 0, 0), padAt(1, 300, 0, 0, {-100, 100, 0, 100, -50, 50}), padAt(1, 500, 0, 0),
			padAt(1, 700, 0, 0), padAt(1, 990, 0, 0, {0, 20, 0, 200, -100, 100})};
	}

	void TearDown() override
	{
		// The players are this test's members: the next test's stage build must not find them.
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		padsSetFile(nullptr, 0);
		// Leaves the stage pool empty, so an allocation between tests cannot reach the freed
		// buffer.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	}

	/* Loads the block as the stage's setup and creates its props. */
	void run(SetupBlockBuilder &b, s32 stagenum = 0x20)
	{
		setupFakes().setupBlock = b.build();
		setupFakes().padsFile = pads.build();
		g_Vars.stagenum = stagenum;
		// The order matters: setupLoadFiles finds the stream and works out the model and prop
		// counts, propsReset makes the object pools for the stage in g_Vars.stagenum, and
		// setupCreateProps then fills them from the stream.
		setupLoadFiles(stagenum);
		propsReset();
		setupCreateProps(stagenum);
	}
};

// [SECTION] records and the python writer

TEST(SetupBlock, BuilderBytesEqualThePythonWriters)
{
	// The records mix the value forms that two writers could encode differently: negative link
	// offsets, 16.16 numbers, a fraction, 16-bit fields next to each other and AI lists given out
	// of order.
	SetupBlockBuilder b;
	b.intro = {0, 1, 2, 12};
	b.add("door_scale", {{"scale", 0x18000}});
	b.add("door", {{"modelnum", 12}, {"pad", 4}, {"flags", 0x10000000}, {"maxfrac", 65536}, {"accel", 65536000},
					  {"sibling", -1}, {"doortype", 4}, {"frac", 0.5}});
	b.add("prop", {{"modelnum", 7}, {"pad", 1}, {"flags", 0x20}, {"flags2", 0x40}, {"extrascale", 256}});
	b.add("weapon_pickup", {{"weaponnum", 243}, {"modelnum", 3}, {"pad", 2}});
	b.add("multi_ammo_crate", {{"modelnum", 9}, {"pad", 3}, {"slot1_model", 0xffff}, {"slot3_qty", 5}});
	b.add("tag", {{"tagnum", 4}, {"cmdoffset", -2}, {"identifier", 0x16000000}});
	b.add("objective_begin", {{"index", 0}, {"text", 0x5801}, {"difficulties", 7}});
	b.add("objective_destroy_object", {{"tag", 4}});
	b.add("objective_end");
	b.add("lift_door_link", {{"door", -7}, {"lift", 3}, {"stopnum", 2}});
	b.add("safe_item", {{"item", -1}, {"safe", 2}, {"door", -9}});
	b.add("conditional_scenery", {{"trigger", -8}});
	b.add("blocked_path", {{"blocker", -9}, {"waypoint1", 3}, {"waypoint2", 4}});
	b.add("camera_position", {{"x", 12345}, {"y", -200}, {"theta", 0x8000}, {"pad", 2}});
	b.add("lift", {{"modelnum", 15}, {"pad0", 3}, {"door0", -13}, {"accel", 0x100}});
	b.add("character_spawn", {{"chrnum", 40}, {"padnum", 2}, {"ailistnum", 0x401}});
	b.add("briefing", {{"type", 1}, {"text", 0x5810}});
	b.ailists = {{0x402, std::string("\x01\x02\x03", 3)}, {0x401, std::string("\x04\x04", 2)}};
	b.paths = {{1, 0, {3, 4, 5}}};
	const std::vector<u8> bytes = b.build();

	char dir[] = "/tmp/qv_setup_blockXXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	const std::string recipe = std::string(dir) + "/recipe.json", out = std::string(dir) + "/block.bin";
	// The recipe describes the same block to the Python writer, which builds it again without
	// using any of the bytes above.
	std::ofstream(recipe) << b.recipe();
	const std::string cmd = std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/setup_block.py " + recipe
			+ " " + out;
	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
	std::ifstream in(out, std::ios::binary);
	const std::vector<u8> py((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// With equal sizes the loop below can index both blocks. It stops at the first difference, so
	// the message gives the byte where the writers part.
	ASSERT_EQ(py.size(), bytes.size());
	for (size_t i = 0; i < py.size(); i++) {
		ASSERT_EQ(py[i], bytes[i]) << "byte " << i;
	}
	// A failed assertion returns before this point and leaves the recipe and the block on disk.
	remove(recipe.c_str());
	remove(out.c_str());
	rmdir(dir);
}

TEST(SetupBlock, StreamWalksToItsEndWithTheRecordLengths)
{
	SetupBlockBuilder b;
	const char *kinds[] = {"door", "door_scale", "prop", "key", "alarm", "ammo_crate", "weapon_pickup",
		"character_spawn", "linked_guns", "debris", "hat", "grenade_probability", "lift_door_link", "multi_ammo_crate",
		"shield", "tag", "objective_begin", "objective_end", "objective_destroy_object", "briefing", "gas_bottle",
		"rename_object", "padlocked_door", "glass", "safe", "safe_item", "camera_position", "lift",
		"conditional_scenery", "blocked_path", "fan", "pad_effect", "mine", "escalator_step"};
	for (const char *k : kinds) {
		// The records keep their default fields, because only their type decides how long they
		// are.
		b.add(k);
	}
	std::vector<u8> block = b.build();
	std::vector<u32> offsets(64);
	// The offsets come back in 32-bit words from the start of the stream, not in bytes, which is
	// why they can be added to a u32 pointer below.
	const s32 n = setupIndexStream(block.data(), (u32)block.size(), (u32 *)(block.data() + b.propsAt), offsets.data(),
			63);
	// The end command is not counted. One wrong length would make the walk read the next type from
	// the middle of a record, so the count checks the lengths together before they are compared
	// one by one.
	ASSERT_EQ(n, (s32)(sizeof(kinds) / sizeof(kinds[0])));
	for (s32 i = 0; i < n; i++) {
		const u32 *cmd = (const u32 *)(block.data() + b.propsAt) + offsets[i];
		EXPECT_EQ((size_t)setupGetCmdLength(cmd) * 4, qvtest::setupKinds().at(kinds[i]).words * 4u) << kinds[i];
	}
}

// [SECTION] block helpers

TEST(SetupBlock, PointerResolutionAcceptsOffsetsAndAddressesInsideTheBlockOnly)
{
	std::vector<u8> block(256, 0);
	u8 *b = block.data();
	// raw is either an offset from the block's start or a full address; min is how many bytes must
	// fit there, and align is the alignment asked for. In a block of 256 bytes, 250 with 16 bytes
	// would end at 266, and 66 leaves a remainder of 2 when divided by 4.
	struct Case {
		const char *name;
		u64 raw;
		u32 min, align;
		bool ok;
	} cases[] = {
		{"offset after the header", 64, 16, 4, true},
		{"offset into the header", 32, 16, 4, false},
		{"address inside", (u64)(uintptr_t)(b + 128), 16, 4, true},
		{"minimum past the end", 250, 16, 4, false},
		{"misaligned", 66, 4, 4, false},
		{"unaligned allowed", 66, 2, 1, true},
		{"beyond the size", 4096, 4, 4, false},
		{"zero", 0, 4, 4, false},
	};
	for (const Case &c : cases) {
		u8 *out = nullptr;
		EXPECT_EQ(setupResolvePointerInLoadedSetup(b, 256, c.raw, c.min, c.align, &out), c.ok ? 1 : 0) << c.name;
	}
	u8 *out = nullptr;
	// The header takes 64 bytes, so offset 64 in a block of 64 has no room left for the four bytes
	// wanted.
	EXPECT_EQ(setupResolvePointerInLoadedSetup(b, 64, 64, 4, 4, &out), 0) << "a block of only a header";
}

TEST(SetupBlock, IntroWalkStopsAtItsEndTheBlockOrTheProps)
{
	std::vector<u32> words(64, 0);
	u8 *b = (u8 *)words.data();
	const u32 intro[] = {4, 9, 0, 7, 7, 12}; // types 4 (2 words), 0 (3 words), 12
	// Word 16 is byte 64, the first place behind the header. The commands start at words 16, 18
	// and 21.
	memcpy(&words[16], intro, sizeof(intro));
	EXPECT_EQ(setupIntroCommandsAreValid(b, 256, (const s32 *)&words[16], nullptr), 1);
	// The command at word 18 covers words 18 to 20, so props starting at word 20 cut into it. A
	// block of 20 words ends at the same place and fails the same way.
	EXPECT_EQ(setupIntroCommandsAreValid(b, 256, (const s32 *)&words[16], &words[20]), 0) << "props cut the intro";
	EXPECT_EQ(setupIntroCommandsAreValid(b, 20 * 4, (const s32 *)&words[16], nullptr), 0) << "runs past the block";
	words[16] = 13;
	EXPECT_EQ(setupIntroCommandsAreValid(b, 256, (const s32 *)&words[16], nullptr), 0) << "unknown type";
	EXPECT_EQ(setupIntroCommandWords(12), 1);
	// An unknown type has length 0. A walk that took this as a step would never move on, so it has
	// to be refused.
	EXPECT_EQ(setupIntroCommandWords(13), 0);
}

TEST_F(SetupTest, PathOffsetIsResolvedAndLengthsCounted)
{
	SetupBlockBuilder b;
	b.paths = {{3, 1, {5, 6, 7}}, {4, 0, {}}};
	run(b);
	ASSERT_NE(g_StageSetup.paths, nullptr);
	// The length is counted from the pad list up to its end mark; the paths above give none.
	EXPECT_EQ(g_StageSetup.paths[0].len, 3);
	EXPECT_EQ(g_StageSetup.paths[0].pads[2], 7);
	EXPECT_EQ(g_StageSetup.paths[1].len, 0);
	// The row behind the last path has a null pad list and ends the table.
	EXPECT_EQ(g_StageSetup.paths[2].pads, nullptr);
}

TEST_F(SetupTest, PathsPointingIntoTheHeaderAreDisabled)
{
	SetupBlockBuilder b;
	b.paths = {{3, 1, {5}}};
	std::vector<u8> block = b.build();
	const u64 intoHeader = 16;
	// Overwrites the header slot of the paths, eight bytes per slot, with an offset that lies
	// inside the header. The block is then loaded by hand, since run would build it anew and lose
	// the change.
	memcpy(&block[8 * SETUP_HEADER_SLOT_PATHS], &intoHeader, 8);
	setupFakes().setupBlock = block;
	setupFakes().padsFile = pads.build();
	LogMark mark;
	setupLoadFiles(0x20);
	EXPECT_EQ(g_StageSetup.paths, nullptr);
	EXPECT_EQ(mark.count("SETUP: invalid paths pointer for stagenum=0x20"), 1u);
}

TEST_F(SetupTest, AilistTableReachingTheBlockEndWithoutTerminatorIsDisabled)
{
	SetupBlockBuilder b;
	b.ailists = {{7, std::string("\x01\x02", 2)}};
	std::vector<u8> block = b.build();
	// Cut the block right after the first row: the table has no terminating row inside it.
	const size_t rows = b.ailistsAt;
	// A row takes 16 bytes, the list offset first, so the cut keeps just one complete row.
	std::vector<u8> cut(block.begin(), block.begin() + rows + 16);
	// The row's own list may have lain behind the cut. Pointing it at byte 64, which is still in
	// the block, leaves the missing end row as the fault to be found.
	const u64 listAt = 64;
	memcpy(&cut[rows], &listAt, 8);
	setupFakes().setupBlock = cut;
	setupFakes().padsFile = pads.build();
	LogMark mark;
	setupLoadFiles(0x20);
	EXPECT_EQ(g_StageSetup.ailists, nullptr);
	EXPECT_EQ(g_NumLvAilists, 0);
	EXPECT_EQ(mark.count("reached setup bounds -- disabling ailists"), 1u);
}

TEST_F(SetupTest, AilistsAreResolvedAndSortedById)
{
	SetupBlockBuilder b;
	// Real lists (the loader checks each before it may run): yield-end, end, no-op-end.
	b.ailists = {{0x403, std::string("\x00\x03\x00\x04", 4)}, {0x401, std::string("\x00\x04", 2)},
		{0x402, std::string("\x00\x91\x00\x04", 4)}};
	run(b);
	ASSERT_NE(g_StageSetup.ailists, nullptr);
	EXPECT_EQ(g_NumLvAilists, 3);
	// The rows were given as 0x403, 0x401, 0x402. The second byte of each list shows that the list
	// pointer moved together with its id.
	EXPECT_EQ(g_StageSetup.ailists[0].id, 0x401);
	EXPECT_EQ(g_StageSetup.ailists[0].list[1], 0x04);
	EXPECT_EQ(g_StageSetup.ailists[1].list[1], 0x91);
	EXPECT_EQ(g_StageSetup.ailists[2].id, 0x403);
}

TEST_F(SetupTest, IntroFarFromPropsIsKeptWhenItsFirstTypeIsKnown)
{
	SetupBlockBuilder b;
	b.intro = {0, 1, 2};
	// Forty commands of two words, with the three words before them and the end after, make an
	// intro of 84 words, or 336 bytes.
	for (int i = 0; i < 40; i++) {
		b.intro.push_back(8);
		b.intro.push_back(0);
	}
	b.intro.push_back(12);
	run(b);
	ASSERT_NE(g_StageSetup.intro, nullptr);
	EXPECT_GT((u8 *)g_StageSetup.props - (u8 *)g_StageSetup.intro, 63);

	SetupBlockBuilder bad;
	// Type 40 is not an intro command, so the intro is dropped as a whole and the pointer becomes
	// null.
	bad.intro = {40, 0, 0, 12};
	LogMark mark;
	run(bad);
	EXPECT_EQ(g_StageSetup.intro, nullptr);
	EXPECT_EQ(mark.count("LOAD: invalid intro data (first cmd=40"), 1u);
}

TEST_F(SetupTest, BriefingTakesTheLaterTextAndIgnoresObjectiveSix)
{
	SetupBlockBuilder b;
	b.add("briefing", {{"type", 3}, {"text", 0x5811}});
	b.add("briefing", {{"type", 1}, {"text", 0x5812}});
	b.add("objective_begin", {{"index", 2}, {"text", 0x5820}, {"difficulties", 5}});
	// The briefing has room for objectives 0 to 5. Index 6 would write past the arrays and must be
	// left out.
	b.add("objective_begin", {{"index", 6}, {"text", 0x5821}, {"difficulties", 5}});
	std::vector<u8> block = b.build();
	briefing out = {};
	setupReadBriefing(block.data(), (u32)block.size(), &out);
	EXPECT_EQ(out.briefingtextnum, 0x5812) << "the kind-1 text comes later";
	EXPECT_EQ(out.objectivenames[2], 0x5820);
	EXPECT_EQ(out.objectivedifficulties[2], 5);
	for (int i : {0, 1, 3, 4, 5}) {
		EXPECT_EQ(out.objectivenames[i], 0) << i;
	}

	// The same two texts in the other order: the last one in the stream wins whatever its type. A
	// reader choosing by type would pass only one of the two halves.
	SetupBlockBuilder swapped;
	swapped.add("briefing", {{"type", 1}, {"text", 0x5812}});
	swapped.add("briefing", {{"type", 3}, {"text", 0x5811}});
	block = swapped.build();
	setupReadBriefing(block.data(), (u32)block.size(), &out);
	EXPECT_EQ(out.briefingtextnum, 0x5811);
}

TEST_F(SetupTest, NoSetupStageHasNoStreamAndOneHundredProps)
{
	SetupBlockBuilder b;
	b.add("prop", {{"modelnum", 7}, {"pad", 0}});
	setupFakes().setupBlock = b.build();
	// The block is on offer but must not be used on this stage. With no stream to count, maxprops
	// is just the fixed 100 that other stages add to their model counts.
	setupLoadFiles(0x5b);
	EXPECT_EQ(g_StageSetup.props, nullptr);
	EXPECT_EQ(g_Vars.maxprops, 100);
	EXPECT_EQ(setupFakesCount("scenarioSourceActivateGraphsForStage"), 0);
}

TEST_F(SetupTest, ModelPoolsCountObjectsTinyExtrasCoopBuddiesAndSimulants)
{
	SetupBlockBuilder b;
	b.add("prop", {{"modelnum", 7}, {"pad", 0}});
	b.add("weapon_pickup", {{"modelnum", 3}, {"pad", 1}, {"weaponnum", 5}});
	b.add("mine", {{"modelnum", 3}, {"pad", 1}});
	b.add("character_spawn", {{"chrnum", 1}, {"padnum", 2}});
	b.add("character_spawn", {{"chrnum", 2}, {"padnum", 2}});
	setupFakes().tinyExtras = 2;
	g_Vars.numaibuddies = 3;
	g_MissionConfig.iscoop = 1;
	run(b);
	// Objects: the prop and the weapon (mines are not counted) plus 3 buddies; characters 2 + 4 extras + 3 buddies.
	EXPECT_EQ(g_ModelNumObjs, 5);
	EXPECT_EQ(g_ModelNumChrs, 9);
	// 5 objects, 9 characters and the fixed 100 give 114.
	EXPECT_EQ(g_Vars.maxprops, 5 + 9 + 100);

	setupFakesReset();
	setupFakes().tinyExtras = 0;
	setupFakes().simulants = true;
	setupFakes().activeParticipants = {8, 9, 39, 40};
	// Three buddies are still set, but outside coop they must not be counted.
	g_MissionConfig.iscoop = 0;
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	run(b);
	// Participants 0 to 7 are players, and 8 to 39 are the 32 simulants; 40 is past the last slot.
	EXPECT_EQ(g_ModelNumChrs, 2 + 3) << "participants 8, 9 and 39 are simulant slots";
}

// [SECTION] the two passes

TEST_F(SetupTest, RichStreamCreatesObjectsAndLinks)
{
	SetupBlockBuilder b;
	// add returns the record's index in the stream. Links are stored relative to the record that
	// holds them, so the numbers subtracted below are the holders' own indexes: the tag is record
	// 6, the lift-door link 11, the renaming 17. A record put in between would shift all those
	// after it. The lift is record 5, so its door offset of -5 leads to the door at 0.
	const int door = b.add("door", {{"modelnum", 20}, {"pad", 4}, {"maxfrac", 65536}, {"perimfrac", 32768},
										   {"maxspeed", 6553}, {"accel", 65536000}, {"decel", 32768000}, {"doortype", 0}});
	const int fitted = b.add("prop", {{"modelnum", 21}, {"pad", 1}, {"flags", 0x20}, {"extrascale", 256}});
	const int lock = b.add("prop", {{"modelnum", 22}, {"pad", 0}});
	const int safe = b.add("safe", {{"modelnum", 23}, {"pad", 2}});
	const int item = b.add("key", {{"modelnum", 24}, {"pad", 3}});
	const int lift = b.add("lift", {{"modelnum", 25}, {"pad", 3}, {"pad0", 3}, {"door0", -5}, {"accel", 0x20000}});
	const int tagIdx = b.add("tag", {{"tagnum", 9}, {"cmdoffset", fitted - 6}});
	b.add("objective_begin", {{"index", 1}, {"text", 0x5830}, {"difficulties", 3}});
	b.add("objective_destroy_object", {{"tag", 9}});
	b.add("objective_complete_flags", {{"flags", 0x10}});
	b.add("objective_end");
	int at = b.add("lift_door_link", {{"door", door - 11}, {"lift", lift - 11}, {"stopnum", 1}});
	at = b.add("padlocked_door", {{"door", door - 12}, {"lock", lock - 12}});
	at = b.add("safe_item", {{"item", item - 13}, {"safe", safe - 13}, {"door", door - 13}});
	at = b.add("conditional_scenery", {{"trigger", lock - 14}});
	at = b.add("blocked_path", {{"blocker", safe - 15}, {"waypoint1", 1}, {"waypoint2", 2}});
	const int cam = b.add("camera_position", {{"x", 150}, {"y", -250}, {"z", 1000}, {"theta", 0x20000}});
	b.add("rename_object", {{"objoffset", item - 17}});
	(void)at;
	run(b);

	// Records 0 to 17 are counted and the end command is not, so index 18 is already outside.
	EXPECT_EQ(setupGetNumCmds(), 18);
	EXPECT_EQ(setupGetCmdByIndex(18), nullptr) << "the end command";
	EXPECT_EQ(setupGetCmdByIndex(-1), nullptr);
	EXPECT_EQ(setupGetObjByCmdIndex(tagIdx), nullptr) << "a tag is not an object";

	// The door: converted fields, a prop, lift-door and padlock marks.
	doorobj *d = (doorobj *)cmdAt(door);
	// The prop shows that the door was created; the field checks after it mean little without one.
	ASSERT_NE(val(d->base.prop), val(nullptr));
	// The fractions are 16.16 numbers, so 32768 becomes 0.5. A door's accel and decel carry a
	// further factor of 1000: 65536000 / 65536000 is 1 and 32768000 gives 0.5.
	EXPECT_FLOAT_EQ(d->maxfrac, 1.0f);
	EXPECT_FLOAT_EQ(d->perimfrac, 0.5f);
	EXPECT_FLOAT_EQ(d->accel, 1.0f);
	EXPECT_FLOAT_EQ(d->decel, 0.5f);
	EXPECT_EQ(d->base.hidden & (OBJHFLAG_LIFTDOOR | OBJHFLAG_PADLOCKEDDOOR), OBJHFLAG_LIFTDOOR | OBJHFLAG_PADLOCKEDDOOR);
	EXPECT_EQ(d->base.flags2 & 0x04, 0x04u) << "a safe's door";

	// The tag names the fitted object; the objective went in with its briefing entry.
	EXPECT_EQ(objAt(fitted)->hidden & OBJHFLAG_TAGGED, OBJHFLAG_TAGGED);
	ASSERT_NE(g_TagsLinkedList, nullptr);
	EXPECT_EQ(g_TagsLinkedList->next, nullptr);
	EXPECT_EQ(val(g_TagsLinkedList->obj), val(objAt(fitted)));
	EXPECT_EQ(setupGetCmdIndexByTag(g_TagsLinkedList), tagIdx);
	EXPECT_EQ(val(setupGetCmdIndexByProp(objAt(safe)->prop)), val(safe));
	ASSERT_NE(g_Objectives[1], nullptr);
	// One objective at index 1 gives a count of 2: the count reaches past the highest index and
	// takes in the empty place 0.
	EXPECT_EQ(objectiveGetCount(), 2);
	EXPECT_EQ(g_Briefing.objectivenames[1], 0x5830);
	EXPECT_EQ(g_Briefing.objectivedifficulties[1], 3);

	// Links: pushed at the front, with the graph told of each.
	ASSERT_NE(g_LiftDoors, nullptr);
	EXPECT_EQ(val(g_LiftDoors->door), val(d->base.prop));
	EXPECT_EQ(val(g_LiftDoors->lift), val(objAt(lift)->prop));
	ASSERT_NE(g_PadlockedDoors, nullptr);
	EXPECT_EQ(val(g_PadlockedDoors->door), val(d));
	EXPECT_EQ(val(g_PadlockedDoors->lock), val(objAt(lock)));
	ASSERT_NE(g_SafeItems, nullptr);
	EXPECT_EQ(val(g_SafeItems->item), val(objAt(item)));
	// The safe item link marks both the item and the door with flag 0x04.
	EXPECT_EQ(objAt(item)->flags2 & 0x04, 0x04u);
	ASSERT_NE(g_LinkedScenery, nullptr);
	EXPECT_EQ(val(g_LinkedScenery->trigger), val(objAt(lock)));
	// An offset of 0 would point at the record itself, so it is read as no object.
	EXPECT_EQ(val(g_LinkedScenery->unexp), val(nullptr)) << "both scenery offsets 0 change only the trigger";
	EXPECT_EQ(val(g_LinkedScenery->exp), val(nullptr));
	EXPECT_EQ(objAt(lock)->hidden & OBJHFLAG_CONDITIONALSCENERY, OBJHFLAG_CONDITIONALSCENERY);
	ASSERT_NE(g_BlockedPaths, nullptr);
	EXPECT_EQ(val(g_BlockedPaths->blocker), val(objAt(safe)));
	EXPECT_EQ(objAt(safe)->hidden & OBJHFLAG_BLOCKEDPATH, OBJHFLAG_BLOCKEDPATH);
	// The link types in the order of their records: lift door, padlock, safe item, scenery,
	// blocked path. The graph is told during the walk, so this list changes when the records are
	// reordered.
	const std::vector<s32> kinds = {0x13, 0x26, 0x2c, 0x31, 0x32};
	ASSERT_EQ(setupFakes().links.size(), kinds.size());
	for (size_t i = 0; i < kinds.size(); i++) {
		EXPECT_EQ(setupFakes().links[i].type, kinds[i]);
	}
	EXPECT_EQ(setupFakes().links[3].t1, -1) << "an absent scenery object is -1 for the graph";

	// The lift's door entry became the door; its fixed-point fields were converted.
	liftobj *l = (liftobj *)cmdAt(lift);
	EXPECT_EQ(val(l->doors[0]), d);
	// The lift's accel is a plain 16.16 number, 0x20000 / 0x10000 = 2, without the factor of 1000
	// used for doors.
	EXPECT_FLOAT_EQ(l->accel, 2.0f);
	EXPECT_EQ(setupFakesCount("liftUpdateTiles"), 1);

	// The camera position: hundredths and 16.16.
	cameraposobj *c = (cameraposobj *)cmdAt(cam);
	EXPECT_FLOAT_EQ(c->x, 1.5f);
	EXPECT_FLOAT_EQ(c->y, -2.5f);
	EXPECT_FLOAT_EQ(c->z, 10.0f);
	EXPECT_FLOAT_EQ(c->theta, 2.0f);
	EXPECT_EQ(objAt(item)->hidden & OBJHFLAG_TEXTOVERRIDDEN, OBJHFLAG_TEXTOVERRIDDEN);
	// The inventory is set up once, with 0, as the stream holds no linked guns.
	EXPECT_EQ(setupFakes().invInits, std::vector<s32>{0});
}

TEST_F(SetupTest, BoxFittedObjectScalesItsAxesAndModel)
{
	// The model is a cube of 100 and pad 1's box is 200 wide, 100 high and 100 deep, so the ratios
	// are 2, 1 and 1. The largest becomes the model's scale, and the axes are divided by it.
	setupFakes().boxes[21] = {0, -50, 50, 0, 100, -50, 50};
	SetupBlockBuilder b;
	const int fitted = b.add("prop", {{"modelnum", 21}, {"pad", 1}, {"flags", 0x20}, {"extrascale", 256}});
	run(b);
	defaultobj *obj = objAt(fitted);
	ASSERT_NE(obj->model, nullptr);
	EXPECT_FLOAT_EQ(obj->model->scale, 2.0f) << "pad twice as wide as the model";
	ASSERT_EQ(setupFakes().places.size(), 1u);
	const Mtxf &m = setupFakes().places[0].mtx;
	// Axis scales (1, 0.5, 0.5), then the whole matrix by the model scale 2.
	EXPECT_NEAR(rowLength(m, 0), 2.0f, 1e-4);
	EXPECT_NEAR(rowLength(m, 1), 1.0f, 1e-4);
	// Multiplied back by the model scale, the rows give the ratios 2, 1, 1, so the model fills the
	// pad's box exactly.
	EXPECT_NEAR(rowLength(m, 2), 1.0f, 1e-4);
}

TEST_F(SetupTest, ScaledDoorWithPortalShiftsItsBoxAlongThePortalNormal)
{
	SetupBlockBuilder b;
	// 0x18000 is 1.5 as a 16.16 number.
	b.add("door_scale", {{"scale", 0x18000}});
	const int door = b.add("door", {{"modelnum", 20}, {"pad", 4}, {"flags", 0x10000000}});
	run(b);
	EXPECT_FLOAT_EQ(g_DoorScale, 1.5f);
	doorobj *d = (doorobj *)cmdAt(door);
	ASSERT_EQ(d->portalnum, 0) << "the doorway's portal";
	EXPECT_EQ(setupFakesCount("doorDeactivatePortal"), 1) << "a closed door closes its portal";

	const portalmetric &pm = g_PortalMetrics[0];
	// How far the pad lies from the portal plane along the normal. With the plane at x = 1000 and
	// the pad at 990 the shift comes to -5 whichever way the normal points, because its sign
	// enters twice.
	const f32 dist = pm.normal.x * 990.0f - pm.min;
	const f32 shift = pm.normal.x * 0.5f * dist; // v = n (scale - 1) dist, taken along the pad's normal +x
	pad p{};
	// The box is read back through the pad, so the scaled values must have been written where
	// later readers of the pad find them.
	padUnpack(4, PADFIELD_BBOX, &p);
	// Without this check a zero shift would let the next two lines pass even if the box had only
	// been scaled.
	EXPECT_NE(shift, 0.0f);
	// With a shift of -5 the box runs from -5 to 25, in the world from 985 to 1015. It grows from
	// 20 to 30 and still has the doorway at x = 1000 in its middle.
	EXPECT_NEAR(p.bbox.xmin, 0 * 1.5f + shift, 1e-3);
	EXPECT_NEAR(p.bbox.xmax, 20 * 1.5f + shift, 1e-3);
	// The height stays at 200, since scaling applies to the thickness through the doorway.
	EXPECT_NEAR(p.bbox.ymax, 200, 1e-3);
}

TEST_F(SetupTest, DoorModelStandsAlongThePadsUpAndSpansItsBox)
{
	// A 40-unit cube on the thin door pad (up +y, look +z; 20 thick, 200 high, 200 wide).
	setupFakes().boxes[22] = {0, -20, 20, -20, 20, -20, 20};
	SetupBlockBuilder b;
	b.add("door", {{"modelnum", 22}, {"pad", 4}, {"maxfrac", 65536}});
	run(b);
	ASSERT_EQ(setupFakes().doors.size(), 1u);
	const Mtxf &m = setupFakes().doors[0].mtx;
	// The model's x (its height) along up, its y (width) along look, its z (thickness) across: a door lying on its
	// side would take its height along the look.
	const f32 want[3][3] = {{0, 5, 0}, {0, 0, 5}, {0.5f, 0, 0}};
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_NEAR(m.m[r][c], want[r][c], 0.01f) << "row " << r << " column " << c;
		}
	}
}

TEST_F(SetupTest, WeaponAtLocationGivesTheFollowingCrateItsAmmo)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	mpweapon w = {};
	w.weaponnum = 5;
	w.priammotype = 2;
	w.priammoqty = 30;
	w.secammotype = 4;
	w.secammoqty = 2;
	w.hasweapon = 1;
	w.model = 30;
	w.extrascale = 256;
	// Puts the weapon at location 3 of the match's set, which is what weapon number 243 in the
	// record below refers to.
	setupFakes().locations[3] = w;
	SetupBlockBuilder b;
	const int weapon = b.add("weapon_pickup", {{"weaponnum", 243}, {"modelnum", 1}, {"pad", 0}});
	// The crate has to come after the weapon, because its ammunition is taken from the location
	// handled last.
	const int crate = b.add("multi_ammo_crate", {{"modelnum", 9}, {"pad", 1}});
	run(b);
	weaponobj *wp = (weaponobj *)cmdAt(weapon);
	EXPECT_EQ(wp->gunsettings.weaponnum, 5);
	EXPECT_EQ(wp->base.modelnum, 30);
	EXPECT_EQ(g_SetupCurMpLocation, 3);
	EXPECT_EQ(s_SetupMpWeaponLocationCount, 1);
	EXPECT_EQ(s_SetupMpCreatedWeaponCount, 1);
	multiammocrateobj *c = (multiammocrateobj *)cmdAt(crate);
	// Slots count from 0 and ammunition types from 1, so type 2 fills slot 1 and type 4 fills slot
	// 3.
	EXPECT_EQ(c->slots[1].quantity, 30);
	EXPECT_EQ(c->slots[3].quantity, 2);
	EXPECT_NE(val(c->base.prop), val(nullptr));
	// One weapon for one player is below the four wanted: spawning with a weapon is forced.
	EXPECT_EQ(setupFakes().forcedBits, 0x200000u);
	EXPECT_EQ(g_MpSetup.options & 0x200000, 0x200000u);
}

TEST_F(SetupTest, ExclusionByDifficultyAndPlayerCountAndTheRelaxedLiftMask)
{
	// The rows come in pairs that hold the exclusion flag fixed and change the conditions around
	// it, so each flag is seen both leaving the object out and letting it in.
	struct Case {
		const char *name;
		s32 difficulty, players, stagenum;
		bool match;
		u32 flags2;
		const char *kind;
		bool created;
	} cases[] = {
		{"difficulty 2 excludes 0x40", 2, 1, 0x20, false, 0x40, "prop", false},
		{"difficulty 1 keeps 0x40", 1, 1, 0x20, false, 0x40, "prop", true},
		{"three players exclude 0x800000", 0, 3, 0x20, true, 0x800000, "prop", false},
		{"two players keep 0x800000", 0, 2, 0x20, true, 0x800000, "prop", true},
		{"lift excluded on a plain stage", 0, 1, 0x20, false, 0x10, "lift", false},
		{"lift kept in a match on 0x26", 0, 2, 0x26, true, 0x10, "lift", true},
	};
	for (const Case &c : cases) {
		setupFakesReset();
		setupFakesSetDifficulty(c.difficulty);
		// The number of players is the number of non-null slots, so slots used by the previous
		// case have to be cleared too.
		for (int i = 0; i < 4; i++) {
			g_Vars.players[i] = i < c.players ? &players[i] : nullptr;
		}
		g_Vars.mplayerisrunning = c.match;
		g_Vars.normmplayerisrunning = c.match;
		SetupBlockBuilder b;
		// The builder takes field values as doubles, which hold any 32-bit number exactly.
		const int idx = b.add(c.kind, {{"modelnum", 21}, {"pad", 1}, {"flags2", (double)c.flags2}});
		run(b, c.stagenum);
		// An excluded object keeps its record in the stream, so objAt still finds it and relative
		// links keep their meaning. Only its prop is missing.
		EXPECT_EQ(val(objAt(idx)->prop != nullptr), val(c.created)) << c.name;
	}
}

TEST_F(SetupTest, CheatEighteenSwapsGuardWeaponsExceptSixteenOnThatStage)
{
	struct Case {
		s32 weaponnum, stagenum, difficulty, expect;
	} cases[] = {{5, 0x20, 0, 24}, {16, 0x20, 0, 24}, {16, 0x33, 2, 16}, {16, 0x33, 1, 24}, {29, 0x20, 0, 29}};
	for (const Case &c : cases) {
		setupFakesReset();
		setupFakesSetCheat(18, true);
		setupFakesSetDifficulty(c.difficulty);
		SetupBlockBuilder b;
		b.add("character_spawn", {{"chrnum", 40}, {"padnum", 0}});
		// With the assigned flag the pad field holds a character number. 40 is the character
		// spawned just before and would be no valid pad, as the file has five.
		const int w = b.add("weapon_pickup",
				{{"weaponnum", (double)c.weaponnum}, {"modelnum", 3}, {"pad", 40}, {"flags", OBJFLAG_ASSIGNEDTOCHR}});
		run(b, c.stagenum);
		EXPECT_EQ(((weaponobj *)cmdAt(w))->gunsettings.weaponnum, c.expect) << c.weaponnum << " on " << c.stagenum;
		EXPECT_EQ(setupFakesCount("func0f08b25c"), 1);
	}
	setupFakesSetCheat(18, false);
}

TEST_F(SetupTest, MineInCoopCarriesOwnerBitsTwo)
{
	g_MissionConfig.iscoop = 1;
	SetupBlockBuilder b;
	const int mine = b.add("mine", {{"modelnum", 3}, {"pad", 0}, {"weaponnum", 30}});
	run(b);
	defaultobj *obj = objAt(mine);
	// The mine's record is turned into a weapon while it is set up, so code that runs later sees
	// the weapon type.
	EXPECT_EQ(obj->type, OBJTYPE_WEAPON);
	// The owner is kept in the top four bits of hidden.
	EXPECT_EQ(obj->hidden >> 28, 2u);
}

TEST_F(SetupTest, LinkedGunsNeedTwoWeaponsAndTheGraphsConsent)
{
	SetupBlockBuilder b;
	b.add("weapon_pickup", {{"weaponnum", 5}, {"modelnum", 3}, {"pad", 0}});
	b.add("weapon_pickup", {{"weaponnum", 5}, {"modelnum", 3}, {"pad", 1}});
	b.add("prop", {{"modelnum", 7}, {"pad", 2}});
	// This is record 3, so -3 and -2 lead to the weapons at 0 and 1. The next link is record 4 and
	// reaches weapon 0 and the prop at 2.
	b.add("linked_guns", {{"offset1", -3}, {"offset2", -2}});
	b.add("linked_guns", {{"offset1", -4}, {"offset2", -2}});
	run(b);
	ASSERT_EQ(setupFakes().duals.size(), 1u) << "the second pair names a plain object";
	// The inventory is set up for both link records, although one pair was refused.
	EXPECT_EQ(setupFakes().invInits, std::vector<s32>{2});
}

TEST_F(SetupTest, NoSetupStageGetsNullPoolsButLaptopsPerPlayer)
{
	g_Vars.players[1] = &players[1];
	// propsReset reads the stage from g_Vars, so it can be called here without loading any setup.
	g_Vars.stagenum = 0x5b;
	propsReset();
	EXPECT_EQ(g_WeaponSlots, nullptr);
	EXPECT_EQ(g_MaxWeaponSlots, 0);
	EXPECT_EQ(g_HatSlots, nullptr);
	EXPECT_EQ(g_AmmoCrates, nullptr);
	EXPECT_EQ(g_DebrisSlots, nullptr);
	EXPECT_EQ(g_Projectiles, nullptr);
	EXPECT_EQ(g_Embedments, nullptr);
	// Thrown laptops go by the number of players, not by the setup, so two players get two even on
	// a stage without one.
	EXPECT_EQ(g_MaxThrownLaptops, 2);
	EXPECT_NE(g_ThrownLaptops, nullptr);

	g_Vars.stagenum = 0x20;
	propsReset();
	EXPECT_EQ(g_MaxWeaponSlots, 100);
	ASSERT_NE(g_Projectiles, nullptr);
	// Entries high up in the pools are read, so a loop that marks the free entries and stops too
	// early would show.
	EXPECT_EQ(g_Projectiles[199].flags, 0x80000000u);
	EXPECT_EQ(g_Embedments[159].flags, 1);
	EXPECT_EQ(g_PlayersDetonatingWeaponnum[7], -1);
}

TEST_F(SetupTest, PoolsTheStagePoolCannotHoldStayAbsent)
{
	// 4096 bytes are too few for the pools. A pool that does not fit must leave a null pointer
	// together with a size of 0, so that loops over it do nothing.
	std::vector<u8> tiny(4096);
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], tiny.data(), (u32)tiny.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = tiny.data();
	LogMark mark;
	propsReset();
	EXPECT_EQ(g_WeaponSlots, nullptr);
	EXPECT_EQ(g_MaxWeaponSlots, 0);
	EXPECT_EQ(g_Projectiles, nullptr);
	EXPECT_EQ(g_MaxProjectiles, 0);
	EXPECT_GE(mark.count("PROPS: stage pool cannot hold"), 2u);
	// Goes back to the fixture's pool before tiny is destroyed; TearDown runs later and would find
	// the region on freed memory.
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
	g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
}

TEST_F(SetupTest, SoloLiftOverlayAddsLiftsAndStopsAtItsGuards)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	g_Vars.players[1] = &players[1];
	SetupBlockBuilder solo;
	solo.add("prop", {{"modelnum", 7}, {"pad", 0}});
	// Flag 0x10 would normally leave the lift out. It counts here because that filter is relaxed
	// for matches on this stage.
	const int soloLift = solo.add("lift", {{"modelnum", 25}, {"pad", 3}, {"flags2", 0x10}});
	solo.add("escalator_step", {{"modelnum", 26}, {"pad", 2}});
	setupFakes().soloBlock = solo.build();
	SetupBlockBuilder mp;
	mp.add("prop", {{"modelnum", 7}, {"pad", 1}});
	LogMark mark;
	run(mp, 0x26);
	// The overlay takes the lift and the escalator step from the solo stream and passes over its
	// prop.
	EXPECT_EQ(mark.count("SETUP.LIFT: SP-in-MP stagenum=0x26 lifts=1 escasteps=1"), 1u);
	EXPECT_EQ(g_StageSetup.props[0] >> 24, (u32)OBJTYPE_BASIC) << "the stage's own stream is current again";
	(void)soloLift;

	// A solo stream without an end command trips the block-end guard.
	SetupBlockBuilder noEnd;
	noEnd.add("lift", {{"modelnum", 25}, {"pad", 3}});
	noEnd.withEnd = false;
	std::vector<u8> cut = noEnd.build();
	// A lift record is 46 words long, so the block ends right behind a complete lift. The record
	// is valid and counted, and the walk must stop before reading the next type.
	cut.resize(noEnd.propsAt + 46 * 4);
	setupFakesReset();
	// The reset clears the fakes, so the solo block has to be set after it.
	setupFakes().soloBlock = cut;
	LogMark mark2;
	run(mp, 0x26);
	EXPECT_EQ(mark2.count("SP setup ended before OBJTYPE_END"), 1u);
	EXPECT_EQ(mark2.count("lifts=1 escasteps=0"), 1u);
}

TEST_F(SetupTest, ContainedObjectsMoveIntoTheirOwnerAndCarriedOnesOntoTheirCharacter)
{
	SetupBlockBuilder b;
	const int crate = b.add("prop", {{"modelnum", 7}, {"pad", 0}});
	// With this flag the pad field is the owner's offset from this record: -1 from record 1 leads
	// to the crate at 0.
	const int inside = b.add("key", {{"modelnum", 8}, {"pad", -1}, {"flags", OBJFLAG_INSIDEANOTHEROBJ}});
	// Record 2 plus 40 is 42, and the stream has six records.
	const int orphan = b.add("key", {{"modelnum", 8}, {"pad", 40}, {"flags", OBJFLAG_INSIDEANOTHEROBJ}});
	b.add("character_spawn", {{"chrnum", 12}, {"padnum", 1}});
	const int hat = b.add("hat", {{"modelnum", 9}, {"pad", 12}, {"flags", OBJFLAG_ASSIGNEDTOCHR}});
	const int gun = b.add("weapon_pickup", {{"weaponnum", 5}, {"modelnum", 3}, {"pad", 12}, {"flags", OBJFLAG_ASSIGNEDTOCHR}});
	LogMark mark;
	run(b);
	EXPECT_EQ(objAt(inside)->hidden & OBJHFLAG_HASOWNER, OBJHFLAG_HASOWNER);
	EXPECT_EQ(objAt(orphan)->hidden & OBJHFLAG_HASOWNER, 0u) << "its owner index lies outside the stream";
	EXPECT_EQ(mark.count("names an owner at relative index 40 outside the stream"), 1u);
	EXPECT_EQ(setupFakesCount("hatAssignToChr"), 1);
	EXPECT_EQ(val(objAt(hat)->prop), nullptr) << "a hat on a character is the character's to build";
	// The gun moves first although its record comes last: objects on characters are attached while
	// the stream is walked, contained ones in a later pass when their owners exist whatever the
	// order of the records.
	ASSERT_EQ(setupFakes().reparents.size(), 2u);
	EXPECT_EQ(setupFakes().reparents[0].second, setupFakes().chrs[12]->prop) << "the gun goes to its character";
	EXPECT_EQ(setupFakes().reparents[1].first, val(objAt(inside)->prop));
	EXPECT_EQ(setupFakes().reparents[1].second, val(objAt(crate)->prop));
	EXPECT_EQ(setupFakesCount("func0f08b25c"), 1);
	(void)gun;
}

TEST_F(SetupTest, SimulantsTakeTheActiveEnabledSlotsInDrawOrder)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	setupFakes().simulants = true;
	setupFakes().activeParticipants = {8, 10, 39};
	SetupBlockBuilder b;
	b.add("prop", {{"modelnum", 7}, {"pad", 0}});
	LogMark mark;
	run(b);
	// The slots are drawn in a random order, so they are sorted before comparing.
	std::vector<s32> slots = setupFakes().bots;
	std::sort(slots.begin(), slots.end());
	// A slot is the participant number less 8: 8, 10 and 39 give 0, 2 and 31. The remaining 29 of
	// the 32 slots are logged as skipped.
	EXPECT_EQ(slots, (std::vector<s32>{0, 2, 31}));
	EXPECT_EQ(mark.count("SIMULANT: spawning done total=3"), 1u);
	EXPECT_EQ(mark.count("SIMULANT: SKIP slot="), 29u);
	EXPECT_EQ(setupFakesCount("scenarioInitProps"), 1);
}

TEST_F(SetupTest, OverlayStopsAtARecordRunningPastItsBlock)
{
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	SetupBlockBuilder solo;
	solo.add("lift", {{"modelnum", 25}, {"pad", 3}});
	solo.withEnd = false;
	std::vector<u8> cut = solo.build();
	// The block ends after 20 of the lift's 46 words. The length is checked before the record is
	// used, so the lift is not counted at all.
	cut.resize(solo.propsAt + 20 * 4);
	setupFakes().soloBlock = cut;
	SetupBlockBuilder mp;
	mp.add("prop", {{"modelnum", 7}, {"pad", 1}});
	LogMark mark;
	run(mp, 0x2c);
	EXPECT_EQ(mark.count("SETUP.LIFT: SP-in-MP stagenum=0x2c -- invalid SP setup command type=48 index=0 len=46"), 1u);
	EXPECT_EQ(mark.count("SETUP.LIFT: SP-in-MP stagenum=0x2c lifts=0 escasteps=0"), 1u);
	EXPECT_EQ(mark.count("relaxing LIFT/ESCASTEP exclude filter"), 1u);
}

TEST_F(SetupTest, ReuseTakesAPropLessObjectFirstElseNamesCandidates)
{
	setupFakesSetDifficulty(2);
	SetupBlockBuilder b;
	// Difficulty 2 with flag 0x40 leaves this object out, so it has a record without a prop and
	// can be taken without removing anything from the stage.
	const int unbuilt = b.add("prop", {{"modelnum", 7}, {"pad", 0}, {"flags2", 0x40}});
	const int shown = b.add("prop", {{"modelnum", 7}, {"pad", 1}});
	const int hidden = b.add("prop", {{"modelnum", 7}, {"pad", 2}});
	b.add("weapon_pickup", {{"weaponnum", 5}, {"modelnum", 3}, {"pad", 3}});
	run(b);
	objAt(shown)->prop->flags = 0x02; // on screen
	defaultobj *off = nullptr, *any = nullptr;
	EXPECT_EQ(setupFindObjForReuse(OBJTYPE_BASIC, &off, &any, 0, 0, nullptr), objAt(unbuilt));
	// The 1 asks for an object that has a prop, so the unbuilt one is passed over. Nothing is
	// returned then; the call names the first object with a prop and the first one off screen, and
	// the caller has to choose.
	EXPECT_EQ(setupFindObjForReuse(OBJTYPE_BASIC, &off, &any, 1, 0, nullptr), nullptr);
	EXPECT_EQ(any, objAt(shown));
	EXPECT_EQ(off, objAt(hidden));
	EXPECT_EQ(setupFindObjForReuse(OBJTYPE_WEAPON, &off, &any, 1, 0, nullptr), nullptr);
	// The candidates of the call before are cleared, so a caller does not act on an object of
	// another type.
	EXPECT_EQ(any, nullptr) << "weapons with props are never reused";
}

TEST_F(SetupTest, ObjectBoxesFollowTheirRotationAndEnterRoomsThroughPortals)
{
	setupFakes().boxes[7] = {0, -10, 30, 0, 100, -50, 50};
	SetupBlockBuilder b;
	const int idx = b.add("prop", {{"modelnum", 7}, {"pad", 0}, {"extrascale", 256}});
	run(b);
	defaultobj *obj = objAt(idx);
	f32 turn[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}; // model x along world z
	const coord pos = {{{100, 0, 0}}};
	coord min, max;
	// The corners are not initialised, so a result of 0 has to end the test here.
	ASSERT_EQ(setupGetObjBbox(obj, &pos, turn, &min, &max), 1);
	// The rotation sends model z to minus world x, so -50 to 50 around x = 100 gives 50 to 150.
	// Model x, -10 to 30, goes to world z.
	EXPECT_FLOAT_EQ(min.x, 50);
	EXPECT_FLOAT_EQ(max.x, 150);
	EXPECT_FLOAT_EQ(min.z, -10);
	EXPECT_FLOAT_EQ(max.z, 30);
	EXPECT_FLOAT_EQ(max.y, 100);

	// Standing across the doorway at x = 1000, the box enters room 2 as well.
	obj->prop->pos = {{{990, 50, 0}}};
	const f32 identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	memcpy(obj->realrot, identity, sizeof(identity));
	obj->prop->rooms[0] = 1;
	// -1 ends the room list. The search starts from the rooms listed before it and adds the new
	// one behind them, with a new end mark.
	obj->prop->rooms[1] = -1;
	setup0f0923d4(obj);
	EXPECT_EQ(obj->prop->rooms[0], 1);
	EXPECT_EQ(obj->prop->rooms[1], 2);
	EXPECT_EQ(obj->prop->rooms[2], -1);
	setupFakes().boxes.erase(7);
	EXPECT_EQ(setup0f092304(obj, &min, &max), 0) << "no model box";
}

TEST_F(SetupTest, TinyModeClonesStandBesideTheirSource)
{
	setupFakes().tinyExtras = 2;
	SetupBlockBuilder b;
	b.add("character_spawn", {{"chrnum", 12}, {"padnum", 0}, {"chrindex", 3}});
	run(b);
	// The source and two clones with fresh numbers; the first open spot is one side step (48 units) away, the
	// second clone's mirrored.
	ASSERT_EQ(setupFakes().chrAllocs.size(), 3u);
	EXPECT_EQ(setupFakesCount("chrSetPos"), 2);
	ASSERT_EQ(setupFakes().chrs.size(), 3u);
	std::vector<f32> xs;
	for (auto &[num, chr] : setupFakes().chrs) {
		if (num != 12) {
			// Clones are numbered from 5000 up, which keeps them apart from the character number
			// used in the stream.
			EXPECT_GE(num, 5000);
			xs.push_back(chr->prop->pos.x);
		}
	}
	std::sort(xs.begin(), xs.end());
	EXPECT_EQ(xs, (std::vector<f32>{-48, 48}));
	EXPECT_EQ(g_ModelNumChrs, 3) << "the clones were counted for the model pools";
}

TEST_F(SetupTest, BriefingOfAStageWithoutSetupSourceLogsTheFailure)
{
	std::vector<u8> buffer(4096);
	briefing out = {};
	// A value that the call has to leave alone; an empty briefing could not show whether it was
	// written to.
	out.briefingtextnum = 7;
	LogMark mark;
	setupLoadBriefing(0x20, buffer.data(), (s32)buffer.size(), &out);
	EXPECT_EQ(mark.count("SETUP: failed to load briefing setup fileid="), 1u);
	EXPECT_EQ(out.briefingtextnum, 7) << "nothing else happens";
	setupLoadBriefing(0x5b, buffer.data(), (s32)buffer.size(), &out);
	EXPECT_EQ(mark.count("SETUP: failed to load briefing"), 1u) << "stages without setup have no briefing";
	// What the menus ask before they load it: a stage whose setup has no source is not there.
	EXPECT_EQ(0, setupBriefingIsPresent(0x20));
	EXPECT_EQ(1, setupBriefingIsPresent(0x5b)) << "a stage without setup needs none";
	EXPECT_EQ(0, setupBriefingIsPresent(0xff)) << "no such stage";
}

// [SECTION] malformed streams

TEST_F(SetupTest, MalformedStreamsAreRefusedWithTheirLines)
{
	// The first two cases break the stream as a whole and leave no props. In the last two just one
	// record is bad: it is dropped with a message and the rest of the stream stays.
	struct Case {
		const char *name;
		std::vector<std::vector<u32>> raw; // commands after one prop
		bool end;
		s32 cut;       // bytes cut from the block's end (0 none)
		const char *line;
		bool hasProps;
	} cases[] = {
		{"no end", {}, false, 0, "ended before its end command", false},
		{"record past the block", {{0x01000000u}}, false, 0, "runs past the setup block", false},
		{"index outside", {{0x16000000u, 0x00400000u, 0, 0, 0, 0}}, true, 0, "outside the stream -- skipped", true},
		{"type 0x29", {{0x29000000u}}, true, 0, "type 0x29 holds no object record", true},
	};
	for (const Case &c : cases) {
		setupFakesReset();
		SetupBlockBuilder b;
		b.add("prop", {{"modelnum", 7}, {"pad", 0}});
		for (const auto &words : c.raw) {
			b.addRaw(words);
		}
		b.withEnd = c.end;
		std::vector<u8> block = b.build();
		if (!c.end) {
			// Nothing after the stream: the block ends with it.
			size_t streamEnd = b.propsAt + 28 * 4;
			for (const auto &words : c.raw) streamEnd += words.size() * 4;
			block.resize(streamEnd);
		}
		setupFakes().setupBlock = block;
		setupFakes().padsFile = pads.build();
		LogMark mark;
		setupLoadFiles(0x20);
		propsReset();
		// Creating the props is tried even when the stream was refused, as the stage load goes on
		// and must get through with no stream.
		setupCreateProps(0x20);
		EXPECT_GE(mark.count(c.line), 1u) << c.name;
		EXPECT_EQ(g_StageSetup.props != nullptr, c.hasProps) << c.name;
	}
}

TEST_F(SetupTest, MissingModelSkipsTheObjectAndItsLinks)
{
	setupFakes().missingModels = {22};
	SetupBlockBuilder b;
	const int lock = b.add("prop", {{"modelnum", 22}, {"pad", 0}});
	// This is record 1, so the trigger offset of -1 names the object whose model is missing.
	b.add("conditional_scenery", {{"trigger", lock - 1}});
	LogMark mark;
	run(b);
	EXPECT_EQ(val(objAt(lock)->prop), val(nullptr));
	// The link needs a prop on its trigger. Without one no link is made, so later code does not
	// follow a null prop.
	EXPECT_EQ(g_LinkedScenery, nullptr);
	EXPECT_EQ(mark.count("SETUP: object modelnum 22 modeldef NULL after load"), 1u);
}

} // namespace
