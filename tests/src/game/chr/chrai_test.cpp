/*
 * The AI list interpreter on fixture characters: list checks before the
 * first run, the run and its saved position, resynchronisation, the step
 * limit, the control commands and the pre-emptions by special lists.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "game/chrai.h"
#include "game/setup.h"
#include "lib/ailist.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {

// Fixture for lists run by two characters, number 1 (guard) and number 2 (other). A test fills
// lists, calls installStage, points a character at an id with give and then calls run once per
// tick. That order matters, because give looks the id up in the table that installStage builds.
class AiRun : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{4};
	chrdata *guard = nullptr;
	chrdata *other = nullptr;
	// Owns the bytes that the stage table and the characters point into, so it may not grow or
	// change between installStage and a run; a test that replaces a list's bytes installs the
	// stage again.
	std::vector<AiListBuilder> lists;
	std::vector<ailist> rows;

	void SetUp() override
	{
		guard = world.create(1, 0);
		other = world.create(2, 1);
		ASSERT_NE(guard, nullptr);
		ASSERT_NE(other, nullptr);
		// The dark-room list is not taken on stage 0x1c, so the tests start on a different stage,
		// where that check can act.
		g_Vars.stagenum = 0x20;
	}
	void TearDown() override
	{
		// These globals outlive the test while rows and lists do not. Registrations go by address,
		// so they are dropped too: a later test's buffer could land on an address that still
		// counted as checked.
		g_StageSetup.ailists = nullptr;
		g_NumLvAilists = 0;
		chraiForgetStageLists();
	}

	/* Installs the lists as the stage's table under ids 1025, 1026, ... */
	void installStage()
	{
		rows.clear();
		for (size_t i = 0; i < lists.size(); i++) {
			rows.push_back({lists[i].bytes.data(), (s32)(1025 + i)});
		}
		// The closing null row is not counted in g_NumLvAilists: two lists give three rows and a
		// count of 2.
		rows.push_back({nullptr, 0});
		g_StageSetup.ailists = rows.data();
		g_NumLvAilists = (s32)lists.size();
		for (size_t i = 0; i < lists.size(); i++) {
			// Registration returns the list itself when it passes the checks and the idle list
			// when it is refused. Writing the result back makes an id lookup yield the idle list
			// in place of a refused one.
			rows[i].list = chraiRegisterList(rows[i].list, lists[i].size(), rows[i].id);
		}
	}
	void give(chrdata *chr, s32 id)
	{
		chr->ailist = ailistFindById(id);
		chr->aioffset = 0;
	}
	void run(chrdata *chr) { chraiExecute(chr, PROPTYPE_CHR); }
};

// [SECTION] the builder and the checks

TEST(AiListBuilder, WritesTheBytesOfTheTestAssembler)
{
	AiListBuilder b;
	b.label(7).print("abc").cmd(0x009b, {b32(0x01020304), b8(1)}).setList(253, 1030).cmd(0x00c0, {b16(0x1234)}).end();
	char path[] = "/tmp/qv_ailist_XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	close(fd);
	{
		std::ofstream f(path);
		// The same commands in the assembler's own form: decimal opcodes with operands given byte
		// by byte, high byte first. Opcode 155 is 0x009b, list id 1030 is 4, 6 and 0x1234 is 18,
		// 52.
		f << R"({"a": [[2, [7]], [181, ["abc"]], [155, [1, 2, 3, 4, 1]], [5, [253, 4, 6]], [192, [18, 52]], [4, []]]})";
	}
	FILE *p = popen((std::string(QV_PYTHON3) + " " + QV_SOURCE_DIR + "/tests/fixtures/ailist_asm.py asm " + path).c_str(),
			"r");
	ASSERT_NE(p, nullptr);
	char out[512] = {};
	const size_t n = fread(out, 1, sizeof(out) - 1, p);
	pclose(p);
	unlink(path);
	std::string hex;
	for (u8 c : b.bytes) {
		char h[3];
		snprintf(h, sizeof(h), "%02x", c);
		hex += h;
	}
	EXPECT_EQ(std::string(out, n), "{\"a\": \"" + hex + "\"}\n");
}

TEST_F(AiRun, RefusedListsIdleWithOneWarningNamingIdOffsetAndReason)
{
	AiListBuilder noend, print, toolong;
	// The walk passes the label (3 bytes) and the yield (2) and runs out of list at 5, the offset
	// the warning names.
	noend.label(1).yield();
	// Raw bytes leave out the NUL that ends a print text. The offset reported is that of the print
	// command itself, at 3 behind the label.
	print.label(1).raw(0x00b5, {b8('a'), b8('b')});
	// 32,768 yields fill bytes 0 to 65535. The last of them starts at 65534 and would leave an
	// offset of 65536, which 16 bits cannot hold.
	for (u32 i = 0; i < 32768; i++) {
		toolong.yield();
	}
	toolong.end();
	const struct {
		AiListBuilder *list;
		const char *reason;
		u32 offset;
	} cases[] = {
		{&noend, "no end command", 5},
		{&print, "print text has no NUL", 3},
		{&toolong, "65,536 bytes", 65534},
	};
	for (const auto &c : cases) {
		LogMark mark;
		u8 *list = c.list->registered(1100);
		EXPECT_EQ(list, chraiGetIdleList()) << c.reason;
		const auto lines = mark.matching("CHRAI: AI list 1100 refused");
		ASSERT_EQ(lines.size(), 1u) << c.reason;
		EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
		EXPECT_NE(lines[0].find("offset " + std::to_string(c.offset)), std::string::npos) << lines[0];
	}
	// The idle list yields every tick: the refused list's owner stands still but its frame goes on.
	guard->ailist = noend.registered(1100);
	run(guard);
	EXPECT_EQ(guard->aioffset, 5);
	AiListBuilder longest;
	for (u32 i = 0; i < 32765; i++) {
		longest.yield();
	}
	longest.label(0).end();
	EXPECT_EQ(longest.size(), 65535u);
	EXPECT_EQ(longest.registered(1101), longest.bytes.data()) << "65,535 bytes still fit 16-bit offsets";
}

TEST_F(AiRun, StageListsAreCheckedAgainstTheEndOfTheSetupBlock)
{
	AiListBuilder good;
	good.label(3).yield().end();
	std::vector<u8> block = good.bytes;
	block.insert(block.end(), {0x00, 0x02, 0x05, 0x00, 0x03}); // a second list cut by the block's end
	ailist table[] = {{block.data(), 1025}, {block.data() + good.size(), 1026}, {nullptr, 0}};
	LogMark mark;
	// The second list starts at 7 in the block and has 5 bytes before the block's end, so the walk
	// runs out at 5, counted from the list's own start. The refused row is replaced in the table
	// itself.
	chraiRegisterStageLists(table, 2, block.data() + block.size());
	EXPECT_EQ(table[0].list, block.data());
	EXPECT_EQ(chraiGetValidatedLength(block.data()), good.size());
	EXPECT_EQ(table[1].list, chraiGetIdleList());
	EXPECT_EQ(mark.count("AI list 1026 refused at offset 5: no end command"), 1u);
	chraiForgetStageLists();
	EXPECT_EQ(chraiGetValidatedLength(block.data()), 0u);
}

TEST_F(AiRun, BuiltInGlobalListsAreCheckedAndIdle)
{
	chraiInitGlobalLists();
	for (s32 id = 0; id < AI_NUM_GLOBAL_LISTS; id++) {
		u8 *list = ailistFindById(id);
		ASSERT_NE(list, nullptr) << id;
		EXPECT_GT(chraiGetValidatedLength(list), 0u) << id;
		s32 global = 0;
		EXPECT_EQ(chraiGetListIdByList(list, &global), id);
		EXPECT_EQ(global, 1);
	}
	EXPECT_EQ(ailistFindById(AI_NUM_GLOBAL_LISTS), nullptr);
	give(guard, 0);
	// The first tick enters at 0 and the later ones resume at 12, yet each ends at 12, so the list
	// loops back to the same yield.
	for (int tick = 0; tick < 3; tick++) {
		run(guard);
		EXPECT_EQ(guard->ailist, ailistFindById(0));
		EXPECT_EQ(guard->aioffset, 7 + 5) << "after the print, the label and the yield";
	}
}

TEST_F(AiRun, AnInstalledGlobalTableReplacesTheBuiltInOne)
{
	AiListBuilder mine, broken;
	mine.cmd(0x0085, {b8(3)}).yield().end();
	broken.yield();
	const ailist rows[] = {{broken.bytes.data(), 9}, {mine.bytes.data(), 2}};
	const u32 sizes[] = {broken.size(), mine.size()};
	LogMark mark;
	chraiInstallGlobalLists(rows, sizes, 2);
	EXPECT_EQ(ailistFindById(2), mine.bytes.data());
	EXPECT_EQ(ailistFindById(9), chraiGetIdleList());
	EXPECT_EQ(ailistFindById(5), nullptr);
	EXPECT_EQ(mark.count("AI list 9 refused"), 1u);
	give(guard, 2);
	guard->morale = 0;
	run(guard);
	EXPECT_EQ(guard->morale, 3);
	// A count of -1 brings the built-in table back. This has to happen before the builders leave
	// scope, because the installed table hands out pointers into their bytes.
	chraiInstallGlobalLists(nullptr, nullptr, -1);
	EXPECT_NE(ailistFindById(5), nullptr);
	EXPECT_NE(ailistFindById(2), mine.bytes.data());
}

TEST_F(AiRun, UnregisteredListRunsNothing)
{
	// These bytes form a well-formed list (random, yield, end), but it was never registered. Had
	// it run, the saved offset would be 4.
	static u8 stray[] = {0x00, 0x36, 0x00, 0x03, 0x00, 0x04};
	guard->ailist = stray;
	guard->random = 9;
	LogMark mark;
	run(guard);
	run(guard);
	EXPECT_EQ(guard->aioffset, 0);
	EXPECT_EQ(guard->random, 9);
	EXPECT_EQ(mark.count("list not registered"), 1u);
}

// [SECTION] the run

TEST_F(AiRun, LabelYieldGoToFirstSavesOffsetFiveEveryTick)
{
	lists.resize(1);
	// The label fills bytes 0 to 2 and the yield 3 and 4, so the first tick saves 5. Later ticks
	// start at the goto there, jump back to the label and reach the yield again.
	lists[0].label(7).yield().gotoFirst(7).end();
	installStage();
	give(guard, 1025);
	for (int tick = 0; tick < 4; tick++) {
		run(guard);
		EXPECT_EQ(guard->aioffset, 5) << tick;
	}
}

TEST_F(AiRun, EndWithoutYieldKeepsTheSavedPositionAndReruns)
{
	lists.resize(1);
	lists[0].cmd(0x0085, {b8(10)}).end();
	installStage();
	give(guard, 1025);
	guard->morale = 0;
	run(guard);
	run(guard);
	EXPECT_EQ(guard->aioffset, 0);
	EXPECT_EQ(guard->morale, 20);
}

TEST_F(AiRun, Opcode512StepsOneByteAndReadsOn)
{
	lists.resize(1);
	lists[0].raw(0x0200).bytes.pop_back(); // 02 00 then 03: opcode 512 at 0, the yield 00 03 at 1
	lists[0].bytes.push_back(0x00);
	lists[0].bytes.push_back(0x03);
	lists[0].end();
	ASSERT_EQ(lists[0].bytes, (std::vector<u8>{0x02, 0x00, 0x03, 0x00, 0x04}));
	installStage();
	give(guard, 1025);
	LogMark mark;
	run(guard);
	EXPECT_EQ(guard->aioffset, 3);
	run(guard);
	run(guard);
	EXPECT_EQ(mark.count("no command of that opcode"), 1u) << "one warning per list";
}

TEST_F(AiRun, EmptySlotIsSteppedOverWithoutAHandler)
{
	lists.resize(1);
	// 00 64 is an empty slot: its 00, then 64 00 (opcode 0x6400, above 480) are stepped over, then 00 85 0a runs.
	lists[0].raw(0x0064).cmd(0x0085, {b8(10)}).yield().end();
	installStage();
	give(guard, 1025);
	guard->morale = 1;
	run(guard);
	EXPECT_EQ(guard->morale, 11);
	EXPECT_EQ(guard->aioffset, 7);
}

TEST_F(AiRun, YieldlessLoopStopsAtTheStepLimitWithOneWarning)
{
	lists.resize(1);
	// The addition stands before the loop, so it counts entries into the list: one run leaves
	// morale at 1 however often the goto loops.
	lists[0].cmd(0x0085, {b8(1)}).label(1).gotoFirst(1).end();
	installStage();
	give(guard, 1025);
	guard->morale = 0;
	LogMark mark;
	run(guard);
	EXPECT_EQ(guard->aioffset, 0) << "the owner keeps its saved position";
	EXPECT_EQ(guard->morale, 1);
	run(guard);
	EXPECT_EQ(mark.count("commands without a yield"), 1u);
}

TEST_F(AiRun, LabelSearchFindsTheFirstLabelAfterTheJumpOrRestarts)
{
	lists.resize(1);
	// goto-next 4 (missing) restarts at 0; goto-first 2 reaches the first label 2.
	lists[0]
			.cmd(0x0037, {b8(0), b8(9)}) // never holds: next
			.label(2)
			.cmd(0x0085, {b8(1)})
			.yield()
			.label(2)
			.cmd(0x0085, {b8(100)})
			.gotoNext(2)
			.end();
	installStage();
	give(guard, 1025);
	guard->morale = 0;
	run(guard);
	EXPECT_EQ(guard->morale, 1);
	// The random test takes 4 bytes, the first label 2 stands at 4, the addition at 7 and the
	// yield at 10. The saved position is therefore 12, where the second label 2 begins.
	EXPECT_EQ(guard->aioffset, 12);
	run(guard); // label 2, +100, goto-next 2: none after it, so back to 0, +1, yield
	EXPECT_EQ(guard->morale, 102);
	EXPECT_EQ(guard->aioffset, 12);
}

TEST_F(AiRun, LabelSearchesAnswerAsTheWalkThroughEveryRegistration)
{
	// Two lists of one buffer, registered in turn at the same address: labels 1 to 3 in other places, a print
	// (its own length), flag operands holding the bytes of a label 7 command, and the end.
	AiListBuilder first, second;
	// The operand bytes 00 02 07 look like a label 7 command. A walk from 0 steps over them, but a
	// start at 5 lands right on them, and both searches have to agree there as well.
	first.label(1)
			.cmd(0x009b, {b32(0x00020700), b8(0)})
			.print("go")
			.label(2)
			.cmd(0x0085, {b8(3)})
			.label(1)
			.yield()
			.label(3)
			.end();
	second.cmd(0x0085, {b8(1)})
			.label(3)
			.print("stay here")
			.label(2)
			.cmd(0x009c, {b32(0x02010000), b8(1)})
			.label(1)
			.end();
	// Both lists share this one address, so a label position wrongly kept from the previous list
	// would show up as a different answer. The padding leaves room for starts past the end of a
	// list.
	std::vector<u8> buffer(std::max(first.size(), second.size()) + 8, 0xff);
	const u8 labels[] = {0, 1, 2, 3, 7};

	// Every start (between commands and inside them) and label, asked twice: the kept answer is the walk's.
	const auto compare = [&](const AiListBuilder &list, const char *what) {
		SCOPED_TRACE(what);
		std::copy(list.bytes.begin(), list.bytes.end(), buffer.begin());
		ASSERT_EQ(buffer.data(), chraiRegisterList(buffer.data(), list.size(), 1030));
		// The searches take no list argument: they work on g_Vars.ailist, which outside a run has
		// to be set by hand.
		g_Vars.ailist = buffer.data();
		EXPECT_EQ(list.size(), chraiRunLength());
		s32 found = 0;
		for (u32 start = 0; start < list.size() + 2; start++) {
			for (u8 label : labels) {
				const u32 walked = chraiFindLabelInRun(start, label);
				EXPECT_EQ(walked, chraiGoToLabelInRun(start, label)) << "start " << start << " label " << (int)label;
				EXPECT_EQ(walked, chraiGoToLabelInRun(start, label)) << "again: start " << start << " label " << (int)label;
				found += walked != 0;
			}
		}
		EXPECT_GT(found, 0);
	};
	compare(first, "the first list");
	compare(second, "the second list in its place");
	// The first list's own answers, kept from the first round, hold for it again once it is registered again.
	compare(first, "the first list again");

	// Forgotten (the stage's lists dropped, as at a stage change): nothing is found, kept or not.
	chraiForgetStageLists();
	g_Vars.ailist = buffer.data();
	EXPECT_EQ(0u, chraiRunLength());
	EXPECT_EQ(0u, chraiGoToLabelInRun(0, 1));
	// The buffer dies with this test, so the global may not keep pointing at it.
	g_Vars.ailist = nullptr;
}

// [SECTION] control commands

TEST_F(AiRun, SetListOnSelfThenEndResumesTheOldList)
{
	lists.resize(2);
	lists[0].label(1).yield().cmd(0x0085, {b8(1)}).setList(253, 1026).end();
	lists[1].cmd(0x0085, {b8(50)}).end();
	installStage();
	give(guard, 1025);
	guard->morale = 0;
	run(guard); // label, yield at 5
	run(guard); // +1, into 1026: +50, end
	EXPECT_EQ(guard->morale, 51);
	// The end inside 1026 stops the run before a yield. A switch of list is saved by a yield just
	// as the offset is, so the character still holds 1025 at 5.
	EXPECT_EQ(guard->ailist, ailistFindById(1025));
	EXPECT_EQ(guard->aioffset, 5);
}

TEST_F(AiRun, SetListOnAnotherRestartsItAndWakesItEvenForNoList)
{
	lists.resize(2);
	lists[0].setList(2, 1026).setList(2, 1500).yield().end();
	lists[1].yield().end();
	installStage();
	give(guard, 1025);
	other->sleep = 20;
	other->aioffset = 7;
	run(guard);
	EXPECT_EQ(other->ailist, nullptr) << "1500 names no list";
	EXPECT_EQ(other->aioffset, 0);
	EXPECT_EQ(other->sleep, 0);
	EXPECT_EQ(guard->aioffset, 12);
}

TEST_F(AiRun, ReturnGoesToTheReturnListAndEndsTheRunForNone)
{
	lists.resize(2);
	lists[0].cmd(0x0006, {b8(253), b16(1026)}).cmd(0x0008).end();
	lists[1].cmd(0x0085, {b8(5)}).yield().end();
	installStage();
	give(guard, 1025);
	guard->morale = 0;
	run(guard);
	EXPECT_EQ(guard->aireturnlist, 1026);
	EXPECT_EQ(guard->ailist, ailistFindById(1026));
	EXPECT_EQ(guard->morale, 5);

	lists[0].bytes = AiListBuilder().cmd(0x0008).end().bytes;
	installStage();
	give(guard, 1025);
	guard->aireturnlist = -1;
	run(guard);
	EXPECT_EQ(guard->ailist, ailistFindById(1025)) << "no list has id -1: the run ends";
}

TEST_F(AiRun, SpecialListSettersAndRandomTests)
{
	lists.resize(1);
	lists[0]
			.cmd(0x0007, {b16(1030)})
			.cmd(0x01c1, {b16(1031)})
			.cmd(0x01c2, {b16(1032)})
			.cmd(0x01c3, {b16(1033)})
			.cmd(0x01c4, {b16(0xffff)})
			.cmd(0x0037, {b8(0), b8(1)})   // below 0: never
			.cmd(0x0038, {b8(255), b8(1)}) // above 255: never
			.cmd(0x0091)
			.print("")
			.yield()
			.label(1)
			.end();
	installStage();
	give(guard, 1025);
	for (u8 r : {0, 128, 255}) {
		guard->random = r;
		guard->aioffset = 0;
		run(guard);
		// After the yield come 3 bytes of label and 2 of end, so the size minus 5 is the position
		// that the yield saves. A random test that jumped would land on label 1, meet the end and
		// leave 0.
		EXPECT_EQ(guard->aioffset, lists[0].size() - 5) << (int)r;
	}
	EXPECT_EQ(guard->aishotlist, 1030);
	EXPECT_EQ(guard->aipunchdodgelist, 1031);
	EXPECT_EQ(guard->aishootingatmelist, 1032);
	EXPECT_EQ(guard->aidarkroomlist, 1033);
	EXPECT_EQ(guard->aiplayerdeadlist, -1);
}

TEST_F(AiRun, RandomStoresTheLowByteOfTheSharedGenerator)
{
	lists.resize(1);
	lists[0].cmd(0x0036).cmd(0x0037, {b8(128), b8(4)}).cmd(0x0085, {b8(1)}).label(4).yield().end();
	installStage();
	give(guard, 1025);
	// Seeding twice with the same value lets the test draw the number first and then have the
	// command draw the same one.
	rngSetSeed(77);
	const u8 expect = (u8)rngRandom();
	rngSetSeed(77);
	guard->morale = 0;
	run(guard);
	EXPECT_EQ(guard->random, expect);
	EXPECT_EQ(guard->morale, expect < 128 ? 0 : 1);
}

TEST_F(AiRun, VehicleRunsItsListAndCharacterCommandsOnlyAdvance)
{
	lists.resize(1);
	lists[0].cmd(0x0036).cmd(0x0085, {b8(9)}).cmd(0x0006, {b8(2), b16(1030)}).yield().end();
	installStage();
	// The run picks the vehicle's own list fields by base.type, so the zeroed object needs just
	// its type and a list.
	chopperobj chopper = {};
	chopper.base.type = OBJTYPE_CHOPPER;
	chopper.ailist = ailistFindById(1025);
	other->aireturnlist = -1;
	chraiExecute(&chopper, PROPTYPE_OBJ);
	// 2 + 3 + 5 + 2 bytes: commands that act on a character are still stepped over at full length.
	EXPECT_EQ(chopper.aioffset, 12);
	EXPECT_EQ(chopper.aireturnlist, 1030);
	EXPECT_EQ(other->aireturnlist, -1) << "a vehicle's return list ignores the character byte";

	// A hovercar's random test draws a fresh byte (the draw is behaviour for peers), a character's does not.
	lists[0].bytes = AiListBuilder().cmd(0x0037, {b8(0), b8(1)}).label(1).yield().end().bytes;
	installStage();
	hovercarobj hovercar = {};
	hovercar.base.type = OBJTYPE_HOVERCAR;
	hovercar.ailist = ailistFindById(1025);
	rngSetSeed(11);
	rngRandom();
	const u32 second = rngRandom();
	rngSetSeed(11);
	chraiExecute(&hovercar, PROPTYPE_OBJ);
	EXPECT_EQ(hovercar.aioffset, 9);
	// One draw was used up, so the next number is the second of the sequence. For the guard
	// further down it is still the first.
	EXPECT_EQ(rngRandom(), second);
	rngSetSeed(11);
	const u32 first = rngRandom();
	rngSetSeed(11);
	give(guard, 1025);
	run(guard);
	EXPECT_EQ(rngRandom(), first);

	defaultobj plain = {};
	plain.type = 1;
	chraiExecute(&plain, PROPTYPE_OBJ);
	EXPECT_EQ(g_Vars.ailist, nullptr);
}

// [SECTION] pre-emption

TEST_F(AiRun, DodgeRatingDoublesUpToItsCapWhenTheListIsNotTaken)
{
	lists.resize(2);
	lists[0].label(1).yield().end();
	lists[1].yield().end();
	installStage();
	give(guard, 1025);
	guard->aishootingatmelist = 1026;
	guard->dodgerating = 40;
	guard->maxdodgerating = 100;
	guard->flags |= 0x00010000; // the list is never taken
	// 40 doubles to 80, then 160 is held at 100, where it stays. The run clears the flag, so each
	// pass sets it again.
	for (u8 want : {80, 100, 100}) {
		guard->chrflags |= 0x08000000;
		run(guard);
		EXPECT_EQ(guard->dodgerating, want);
		EXPECT_FALSE(guard->chrflags & 0x08000000);
	}
	EXPECT_EQ(guard->ailist, ailistFindById(1025));
}

TEST_F(AiRun, ShootingAtMeDrawsOnlyOnceTheConditionsBeforeItHold)
{
	lists.resize(2);
	lists[0].label(1).yield().end();
	lists[1].yield().end();
	installStage();
	give(guard, 1025);
	guard->dodgerating = 100;
	guard->maxdodgerating = 100;
	rngSetSeed(5);
	const u32 first = rngRandom();
	rngSetSeed(5);
	guard->aishootingatmelist = -1; // no list: nothing drawn
	guard->chrflags |= 0x08000000;
	run(guard);
	EXPECT_EQ(rngRandom(), first);

	// A rating of 100 makes the draw succeed, and once the list is taken the rating starts again
	// from 0.
	rngSetSeed(5);
	guard->aishootingatmelist = 1026;
	guard->chrflags |= 0x08000000;
	run(guard);
	EXPECT_EQ(guard->ailist, ailistFindById(1026)) << "100% dodge: taken, saved at the yield";
	EXPECT_EQ(guard->dodgerating, 0);
}

TEST_F(AiRun, ShotListWaitsForTheSnipingAnimationToChange)
{
	lists.resize(2);
	lists[0].label(1).yield().end();
	lists[1].yield().end();
	installStage();
	give(guard, 1025);
	ASSERT_NE(guard->model, nullptr);
	ASSERT_NE(guard->model->anim, nullptr);
	guard->aishotlist = 1026;
	guard->cshield = 0;
	guard->damage = 0;
	guard->chrflags |= 0x00200000 | 0x08000000;
	guard->darkroomthing = 1;
	// Both special lists are 1026, so the list alone would not show which check acted; the flag
	// and darkroomthing do.
	guard->aidarkroomlist = 1026;
	guard->model->anim->animnum = 618;
	run(guard);
	EXPECT_TRUE(guard->chrflags & 0x00200000);
	EXPECT_TRUE(guard->chrflags & 0x08000000) << "the shooting-at-me check waits";
	EXPECT_EQ(guard->darkroomthing, 1u);
	EXPECT_EQ(guard->ailist, ailistFindById(1025));

	guard->model->anim->animnum = 1;
	run(guard);
	EXPECT_FALSE(guard->chrflags & 0x00200000);
	EXPECT_EQ(guard->ailist, ailistFindById(1026));
}

TEST_F(AiRun, DarkRoomListPreemptsExceptOnTheCrashSite)
{
	lists.resize(2);
	lists[0].label(1).yield().end();
	lists[1].yield().end();
	installStage();
	for (s32 stage : {0x1c, 0x20}) {
		// Taking the list changes these fields, so each stage has to start from the same values.
		give(guard, 1025);
		g_Vars.stagenum = stage;
		guard->darkroomthing = 1;
		guard->aidarkroomlist = 1026;
		guard->flags2 = 0;
		guard->alertness = 90;
		run(guard);
		if (stage == 0x1c) {
			EXPECT_EQ(guard->darkroomthing, 1u);
			EXPECT_EQ(guard->ailist, ailistFindById(1025));
		} else {
			EXPECT_EQ(guard->darkroomthing, 0u);
			EXPECT_EQ(guard->ailist, ailistFindById(1026));
			EXPECT_EQ(guard->flags2, 0x10000400u);
			EXPECT_EQ(guard->alertness, 0);
		}
	}
}

} // namespace
