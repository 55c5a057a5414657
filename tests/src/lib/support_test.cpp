// The console-era support routines: the argument string, ROM copies,
// remote-monitor reports, the graphics task and the AI-list lookup.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/stubs.h"
#include "lib/ailist.h"
#include "lib/args.h"
#include "lib/base.h"
#include "lib/dma.h"
#include "lib/fault.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/pathblocker.h"
#include "lib/rdp.h"
#include "lib/rmon.h"
#include "system.h"

namespace {

// Copies argv into strings so that a whole argument list can be compared by content, with argc as
// the bound.
std::vector<std::string> args()
{
	std::vector<std::string> out;
	for (s32 i = 0; i < argc; i++) {
		out.push_back(argv[i]);
	}
	return out;
}

TEST(Args, SplitsAtBlanksAndFindsByPrefix)
{
	argSetString("  -ma400 -mvtx50");
	// The empty argv[0] counts, and the two leading blanks add nothing more: "", "-ma400" and
	// "-mvtx50" make 3.
	EXPECT_EQ(argc, 3);
	EXPECT_STREQ(argFindByPrefix(1, "-ma"), "400");
	// The number picks the nth argument that has the prefix, counted from 1, and the result is the
	// text after the prefix. "-m" matches both words, so 1 gives "a400", 2 gives "vtx50" and 3
	// gives null.
	EXPECT_STREQ(argFindByPrefix(1, "-m"), "a400");
	EXPECT_STREQ(argFindByPrefix(2, "-m"), "vtx50");
	EXPECT_EQ(argFindByPrefix(3, "-m"), nullptr);
	EXPECT_STREQ(argv[0], "");

	// The two strings the main loop sets.
	argSetString("          -ml0 -me0 -mgfx100 -mvtx50 -mt700 -ma400");
	EXPECT_EQ(args(), (std::vector<std::string>{"", "-ml0", "-me0", "-mgfx100", "-mvtx50", "-mt700", "-ma400"}));
	EXPECT_EQ(argFindByPrefix(1, "-play"), nullptr);
	argSetString("-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma700");
	EXPECT_STREQ(argFindByPrefix(1, "-mgfxtra"), "80");
	// "-mgfx" is a prefix of "-mgfxtra80" too; match 1 is "110" because "-mgfx110" stands first in
	// the string.
	EXPECT_STREQ(argFindByPrefix(1, "-mgfx"), "110");
	EXPECT_EQ(argFindByPrefix(1, "-play"), nullptr);

	// Trailing blanks give a last, empty argument.
	argSetString("-a ");
	EXPECT_EQ(args(), (std::vector<std::string>{"", "-a", ""}));
}

TEST(Args, BoundedByBufferArrayAndControlCharacters)
{
	std::string longText(130, 'x');
	argSetString(longText.c_str());
	// The 130 characters are cut to 119, which still form one word after the empty argv[0].
	EXPECT_EQ(strlen(g_ArgBuffer), 119u);
	EXPECT_EQ(argc, 2);

	// Forty words: argv keeps 16 of them and nothing past its 17 entries is written.
	std::string many;
	// Forty times three characters is 120, one more than the buffer keeps, so only the last blank
	// is lost and all forty words reach the parser.
	for (int i = 0; i < 40; i++) {
		many += "-a ";
	}
	argSetString(many.c_str());
	EXPECT_EQ(argc, ARG_MAX_ARGV);

	// A tab ends parsing and the word before it.
	argSetString("-ma400\t-mvtx50");
	EXPECT_EQ(args(), (std::vector<std::string>{"", "-ma400"}));
	// The hex escape ends at the blank, so the string holds the single byte 1 between two blanks.
	// Unlike the trailing blank of "-a ", the blank before it leaves no empty argument.
	argSetString("-ma400 \x01 -mvtx50");
	EXPECT_EQ(args(), (std::vector<std::string>{"", "-ma400"}));
}

TEST(Args, LevelNumber)
{
	// A start value that no string here names, so the 9 can only come from the argument. "09" is
	// read as decimal.
	s32 stage = 77;
	argSetString("-ml0 -level_09 -ma400");
	argGetLevel(&stage);
	EXPECT_EQ(stage, 9);
	argSetString("-ml0 -ma400");
	argGetLevel(&stage);
	EXPECT_EQ(stage, 9) << "unchanged without -level_";
	argSetString("-level_x");
	argGetLevel(&stage);
	// No digit follows the prefix, so the earlier 9 stays.
	EXPECT_EQ(stage, 9);
	EXPECT_EQ(argsParseDebugArgs(), 0);
	// "-level_x" had left two entries, the empty one and the word; one remains after
	// argsParseDebugArgs.
	EXPECT_EQ(argc, 1);
}

TEST(Dma, CopiesAndAligns)
{
	u8 rom[256];
	for (int i = 0; i < 256; i++) {
		rom[i] = (u8)i;
	}
	u8 mem[64] = {};
	// The ROM address is an ordinary memory address held as an integer, so offset 10 reads the
	// bytes 10 to 14.
	dmaExec(mem, (uintptr_t)rom + 10, 5);
	EXPECT_EQ(mem[0], 10);
	EXPECT_EQ(mem[4], 14);
	dmaExecHighPriority(mem, (uintptr_t)rom, 3);
	EXPECT_EQ(mem[2], 2);

	// An odd ROM address: the copy starts one byte early and the result is odd.
	alignas(16) u8 dst[96];
	memset(dst, 0xee, sizeof(dst));
	// Rounding up to 16 adds at most 15, so the address lies at most 48 bytes into rom and the 20
	// bytes stay inside it.
	uintptr_t romaddr = ((uintptr_t)rom + 15) / 16 * 16 + 33; // odd
	u8 *data = (u8 *)dmaExecWithAutoAlign(dst + 1, romaddr, 20);
	// dst + 1 is rounded up to dst + 16, where the byte before romaddr lands; the wanted data
	// follows at dst + 17.
	EXPECT_EQ(data, dst + 17);
	EXPECT_EQ(*data, *(u8 *)romaddr);
	EXPECT_EQ(data[19], ((u8 *)romaddr)[19]);
	// 20 + 1 bytes round up to 32, filling dst[16] to dst[47]. The byte that lands in dst[47] is
	// rom[63] to rom[78], depending on rom's alignment, so it cannot equal the 0xee fill.
	EXPECT_NE(dst[16 + 32 - 1], 0xee) << "len + 1 rounded up to 32 bytes";
	EXPECT_EQ(dst[16 + 32], 0xee);

	dmaInit();
	EXPECT_EQ(g_DmaNumSlotsBusy, 0u);
	dmaWait();
}

// Searches every line the log ring holds, including those of earlier tests in the same process, so
// a needle must be specific to its caller.
bool logHas(const char *needle)
{
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		if (strstr(sysLogRingGetLine(i), needle)) {
			return true;
		}
	}
	return false;
}

TEST(Rmon, ReportsAreNotes)
{
	faultAssert("x > 0", "door.c", 1234);
	EXPECT_TRUE(logHas("rmonPrintf: ASSERTION : door.c, 1234: (\"x > 0\")"));
	EXPECT_EQ(rmonIsDisabled(), 1);
	EXPECT_EQ(rmon0002fa10(), -1);
	EXPECT_EQ(rmonProut(nullptr, "abc", 3), 1);
}

TEST(Base, EncodesBackwards)
{
	// Base 2 needs 64 digits for a 64-bit value, so 70 bytes leave room for them and the
	// terminator. Digits are written backwards from end, and the returned pointer is the first
	// digit.
	char buf[70];
	char *end = buf + sizeof(buf) - 1;
	*end = '\0';
	EXPECT_STREQ(baseEncode(255, end, 16, 0), "ff");
	EXPECT_STREQ(baseEncode(255, end, 16, 1), "FF");
	EXPECT_STREQ(baseEncode(0xffffffffffffffffull, end, 2, 0), std::string(64, '1').c_str());
	// Zero produces no digit at all: the result is end itself, an empty string rather than "0".
	EXPECT_EQ(baseEncode(0, end, 10, 0), end);
	EXPECT_EQ(baseEncode(5, end, 1, 0), end) << "no base below 2";
	EXPECT_EQ(base000138e0(), 0);
	EXPECT_EQ(stub0f176008(7, 1, 2, 3), 7);
	EXPECT_EQ(stub0f175f68(7, 1), 0);
}

TEST(Rdp, TasksTakeTurns)
{
	// Static, because the global pool is still set up on this memory when the test ends. Its
	// 131072 bytes are twice the output buffer checked below.
	static u8 heap[0x20000];
	mempInitRegion(&g_MempOnboardPools[MEMPOOL_PERMANENT], heap, sizeof(heap));
	mempResetPool(MEMPOOL_PERMANENT);
	rdpInit();
	ASSERT_NE(g_RdpOutBufferStart, nullptr);
	EXPECT_EQ((u8 *)g_RdpOutBufferEnd - (u8 *)g_RdpOutBufferStart, 65536);

	EXPECT_EQ(g_RdpCurTask, &g_RdpTaskA);
	EXPECT_EQ(g_RdpTaskA.sctask.list.t.type, 1u);
	EXPECT_EQ(g_RdpTaskA.sctask.list.t.flags, 2u);
	EXPECT_EQ(g_RdpTaskB.sctask.list.t.ucode_size, 4096u);
	EXPECT_EQ(g_RdpTaskB.sctask.list.t.dram_stack_size, 1024u);

	u64 gdl[8];
	static u16 framebuffer[4];
	// The framebuffer is set on the current task beforehand; rdpCreateTask carries it into the
	// scheduler task, then makes the other task current.
	g_RdpTaskA.framebuffer = framebuffer;
	rdpCreateTask(gdl, gdl + 6, 0, 0x1234);
	const OSScTask &t = g_RdpTaskA.sctask;
	EXPECT_EQ(t.list.t.data_ptr, gdl);
	// Six 8-byte commands lie between the two pointers.
	EXPECT_EQ(t.list.t.data_size, 48u);
	EXPECT_EQ(t.list.t.output_buff, g_RdpOutBufferStart);
	// Despite its name this field holds the end address of the buffer, not a byte count.
	EXPECT_EQ(t.list.t.output_buff_size, g_RdpOutBufferEnd);
	EXPECT_EQ(t.list.t.yield_data_size, 0xb00u);
	EXPECT_EQ(t.flags, 0x63u);
	EXPECT_EQ(t.msgQ, &g_MainMesgQueue);
	EXPECT_EQ((uintptr_t)t.msg, 0x1234u);
	EXPECT_EQ(t.framebuffer, framebuffer);
	EXPECT_EQ(t.next, nullptr);
	EXPECT_EQ(g_RdpCurTask, &g_RdpTaskB);
	rdpCreateTask(gdl, gdl + 1, 0, 0);
	EXPECT_EQ(g_RdpCurTask, &g_RdpTaskA);
}

TEST(Ailist, BinarySearchOverSortedRows)
{
	static u8 cmds[4];
	ailist rows[] = {{&cmds[0], 1025}, {&cmds[1], 1030}, {&cmds[2], 2000}, {&cmds[3], 4000}, {nullptr, 0}};
	g_StageSetup.ailists = nullptr;
	EXPECT_EQ(ailistFindById(1030), nullptr) << "stage without lists";
	EXPECT_NE(ailistFindById(5), nullptr) << "a built-in global list";
	EXPECT_EQ(ailistFindById(46), nullptr) << "past the 46 global lists";

	g_StageSetup.ailists = rows;
	// The closing null row is not counted.
	g_NumLvAilists = 4;
	EXPECT_EQ(ailistFindById(1025), &cmds[0]);
	EXPECT_EQ(ailistFindById(1030), &cmds[1]);
	EXPECT_EQ(ailistFindById(2000), &cmds[2]);
	EXPECT_EQ(ailistFindById(4000), &cmds[3]);
	// 1500 falls in the gap between 1030 and 2000, and 9999 lies above the last row.
	EXPECT_EQ(ailistFindById(1500), nullptr);
	EXPECT_EQ(ailistFindById(9999), nullptr);
	// rows lives on this test's stack, so the global pointer must not outlive it.
	g_StageSetup.ailists = nullptr;
}

// The blocker switches its segment in the stage's navigation graph: waypoints
// 2 and 3 lose their link to each other and get it back.
TEST(PathBlocker, SwitchesTheSegmentOfItsBlocker)
{
	// Each row lists one waypoint's neighbours and ends at -1. The links are kept in both
	// directions, so a segment takes an entry in two rows.
	static s32 links[4][3] = {{1, -1, -1}, {0, -1, -1}, {3, -1, -1}, {2, -1, -1}};
	static s32 members[] = {0, 1, 2, 3, -1};
	static s32 grouplinks[] = {-1};
	static waypoint waypoints[5] = {
		{0, links[0], 0, 0}, {1, links[1], 0, 0}, {2, links[2], 0, 0}, {3, links[3], 0, 0}, {-1, nullptr, 0, 0}};
	static waygroup groups[2] = {{grouplinks, members, 0}, {nullptr, nullptr, 0}};
	defaultobj door = {};
	defaultobj crate = {};
	blockedpathobj second = {0, &door, 2, 3, nullptr};
	// The crate's entry heads the list, so the door is found only by following the link to the
	// second entry.
	blockedpathobj first = {0, &crate, 0, 1, &second};
	g_StageSetup.waypoints = waypoints;
	g_StageSetup.waygroups = groups;
	g_BlockedPaths = &first;

	// Not marked as a path blocker: nothing happens.
	objSetBlockedPathUnblocked(&door, 0);
	EXPECT_EQ(links[2][0], 3);

	door.hidden = 0x02000000;
	objSetBlockedPathUnblocked(&door, 0);
	EXPECT_EQ(links[2][0], -1);
	EXPECT_EQ(links[3][0], -1);
	EXPECT_EQ(links[0][0], 1) << "the crate's segment stays";
	objSetBlockedPathUnblocked(&door, 1);
	EXPECT_EQ(links[2][0], 3);
	EXPECT_EQ(links[3][0], 2);
	// The link came back once, with the end mark right behind it.
	EXPECT_EQ(links[2][1], -1);

	// The list entries and objects are locals, so the global pointer is cleared before they go.
	g_BlockedPaths = nullptr;
	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
}

} // namespace
