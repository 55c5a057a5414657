// Display-list memory (sizes by players and options, reservations, swaps,
// free space) and command replacement by group over lists and room trees.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "boot.h"
#include "game/gfx.h"
#include "game/player.h"
#include "lib/args.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"

namespace {

// Indexed by player count minus one: display lists start at 128 KiB and grow by 64 KiB per player,
// vertex memory starts at 64 KiB and grows by 32 KiB.
const u32 kGfxDefault[8] = { 131072, 196608, 262144, 327680, 393216, 458752, 524288, 589824 };
const u32 kVtxDefault[8] = { 65536, 98304, 131072, 163840, 196608, 229376, 262144, 294912 };

class GfxMemory : public qvtest::StageHeapTest {
protected:
	// Used only for their addresses: a non-null entry in g_Vars.players makes a player count as
	// present.
	player m_Players[8];

	void SetUp() override
	{
		StageHeapTest::SetUp();
		// gfxReset() writes option values into these tables, so they are restored here; otherwise
		// one test's options would size the next test's buffers.
		memcpy(g_GfxSizesByPlayerCount, kGfxDefault, sizeof(kGfxDefault));
		memcpy(g_VtxSizesByPlayerCount, kVtxDefault, sizeof(kVtxDefault));
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		argSetString("");
	}

	void players(s32 n)
	{
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		for (s32 i = 0; i < n; i++) {
			g_Vars.players[i] = &m_Players[i];
		}
	}

	// Neighbouring buffers share a boundary, so the distance between two start pointers is the
	// size of the first.
	static u64 gfxSize() { return (u64)(g_GfxBuffers[1] - g_GfxBuffers[0]); }
	static u64 vtxSize() { return (u64)(g_VtxBuffers[1] - g_VtxBuffers[0]); }
};

TEST_F(GfxMemory, BuffersAreSizedByPlayersAndOptions)
{
	// Option values are in KiB and scaled by player count. -mgfx256 gives 2 * 256 KiB = 524288 for
	// two players and twice that for five; -mvtx98 is doubled for six players, while -mvtx100
	// stays 102400 for two. -mgfxtra80 adds to -mgfx110 with two players in co-operative play, but
	// not without co-op or with three players.
	struct Case {
		const char *args;
		s32 players;
		s32 coop;
		u64 gfx, vtx;
	} cases[] = {
		{ "", 1, -1, 131072, 65536 },
		{ "", 5, -1, 393216, 196608 },
		{ "", 0, -1, 131072, 65536 }, // the title stages have no players
		{ "-mgfx256", 2, -1, 524288, 98304 },
		{ "-mgfx256", 5, -1, 1048576, 196608 },
		{ "-mgfx0x100", 2, -1, 524288, 98304 },
		{ "-mgfxtra80 -mgfx110 -mvtx100", 2, 1, 2 * (110 + 80) * 1024, 102400 },
		{ "-mgfx110 -mgfxtra80", 2, -1, 2 * 110 * 1024, 98304 },
		{ "-mgfx110 -mgfxtra80", 3, 1, 2 * 110 * 1024, 131072 },
		{ "-ml0 -me0 -mgfx80 -mvtx20 -ma001", 1, -1, 163840, 20480 },
		{ "-mvtx98", 6, -1, 458752, 2 * 98 * 1024 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.args) + " players " + std::to_string(c.players));
		// Called by hand for every row, so each one starts from the default tables and a new heap.
		// It also clears players, co-op and options, so these must be set after it.
		SetUp();
		players(c.players);
		g_Vars.coopplayernum = c.coop;
		argSetString(c.args);
		gfxReset();
		ASSERT_NE(nullptr, g_GfxBuffers[0]);
		EXPECT_EQ(c.gfx, gfxSize());
		// Three pointers bound two buffers, so the second pair checks that both halves are equally
		// large.
		EXPECT_EQ(c.gfx, (u64)(g_GfxBuffers[2] - g_GfxBuffers[1]));
		EXPECT_EQ(c.vtx, vtxSize());
		EXPECT_EQ(c.vtx, (u64)(g_VtxBuffers[2] - g_VtxBuffers[1]));
		EXPECT_EQ(g_VtxBuffers[0], g_GfxMemPos);
		EXPECT_EQ(0u, g_GfxActiveBufferIndex);
	}

	// The options rewrite the table for the rest of the process.
	SetUp();
	players(2);
	argSetString("-mgfx256");
	gfxReset();
	// With the option gone, the size stays 524288 instead of returning to the default 196608 for
	// two players.
	argSetString("");
	gfxReset();
	EXPECT_EQ(524288u, gfxSize());
}

TEST_F(GfxMemory, HugeOptionValuesAreCappedWithAWarning)
{
	players(1);
	LogMark mark;
	// The first value does not fit 32 bits at all. The second does, but 70000 KiB is 71680000
	// bytes, above the cap of 64 MiB.
	argSetString("-mgfx99999999999 -mvtx70000");
	gfxReset();
	EXPECT_EQ(64u * 1024 * 1024, g_GfxSizesByPlayerCount[0]);
	EXPECT_EQ(64u * 1024 * 1024, g_VtxSizesByPlayerCount[0]);
	EXPECT_EQ(2u, mark.count("capped at 67108864")) << "one capped size each";
}

TEST_F(GfxMemory, ReservationsAreAlignedAndStopAtTheAreaEnd)
{
	players(1);
	// Makes the vertex area just 1024 bytes for one player, small enough to run to its end.
	argSetString("-mvtx1");
	gfxReset();
	u8 *start = g_GfxMemPos;
	ASSERT_EQ(1024u, gfxGetFreeVtx());
	for (int i = 0; i < 3; i++) {
		// Sizes are rounded up to 16. Four vertices take 48 bytes further down, so a single one
		// needs 12 but moves the position by 16.
		EXPECT_EQ(start + 16 * i, (u8 *)gfxAllocateVertices(1));
	}
	EXPECT_EQ(start + 48, g_GfxMemPos);
	EXPECT_EQ(start + 48, (u8 *)gfxAllocateMatrix());
	// The matrix before it took 64 bytes, 48 to 112. Three colours advance the position by 16 to
	// 128, and two look-ats by 128 to 256.
	EXPECT_EQ(start + 112, (u8 *)gfxAllocateColours(3));
	EXPECT_EQ(start + 128, (u8 *)gfxAllocateLookAt(2));
	EXPECT_EQ(start + 256, (u8 *)gfxAllocate(1));
	EXPECT_EQ(start + 272, (u8 *)gfxAllocateVertices(4));
	EXPECT_EQ(1024u - 320, gfxGetFreeVtx());
	// 320 bytes are used and 704 are left, so 705 must fail and 704 below must succeed. That 704
	// still fits also shows that the refused requests took nothing.
	EXPECT_EQ(nullptr, gfxAllocate(705)) << "past the end";
	// At 12 bytes each this is 0x180000000 bytes; cut to 32 bits it would be 0x80000000, so the
	// size has to be computed wider.
	EXPECT_EQ(nullptr, gfxAllocateVertices(0x20000000)) << "a count whose size overflows 32 bits";
	EXPECT_EQ(nullptr, gfxAllocateColours(-1));
	EXPECT_NE(nullptr, gfxAllocate(704));
	EXPECT_EQ(0u, gfxGetFreeVtx());
	EXPECT_EQ(nullptr, gfxAllocateMatrix());
}

TEST_F(GfxMemory, SwapsAlternateBuffersAndRecycleEveryOtherFrame)
{
	players(1);
	gfxReset();
	Gfx *first = gfxGetMasterDisplayList();
	EXPECT_EQ((Gfx *)g_GfxBuffers[0], first);
	EXPECT_EQ(1, g_GfxRequestedDisplayList);
	// The free space is counted in commands of 16 bytes, 8192 for the whole buffer, measured from
	// the pointer passed in.
	EXPECT_EQ(131072 / 16, gfxGetFreeGfx(first));
	EXPECT_EQ(131072 / 16 - 3, gfxGetFreeGfx(first + 3));
	// The first reservation in buffer 0, remembered to see whether the same address returns two
	// swaps later.
	u8 *v0 = (u8 *)gfxAllocateMatrix();

	// A swap stamps the newly active buffer with the current count and then raises it: buffer 1
	// gets 2 and the count becomes 3, which buffer 0 gets on the next swap.
	g_GfxNumSwaps = 2;
	gfxSwapBuffers();
	EXPECT_EQ(1u, g_GfxActiveBufferIndex);
	EXPECT_EQ(0, g_GfxRequestedDisplayList);
	EXPECT_EQ(g_VtxBuffers[1], g_GfxMemPos);
	EXPECT_EQ((Gfx *)g_GfxBuffers[1], gfxGetMasterDisplayList());
	EXPECT_EQ(2u, g_GfxNumSwapsPerBuffer[1]);
	EXPECT_EQ(3u, g_GfxNumSwaps);
	EXPECT_EQ(65536u - 0, gfxGetFreeVtx());

	gfxSwapBuffers();
	EXPECT_EQ(first, gfxGetMasterDisplayList());
	EXPECT_EQ(v0, (u8 *)gfxAllocateMatrix()) << "frame memory of two swaps ago comes back";
	EXPECT_EQ(3u, g_GfxNumSwapsPerBuffer[0]);

	// The next value would be 0xFFFFFFFF, which is -1 as a signed number. The buffer still gets
	// 0xFFFFFFFE, and the count continues at 2, passing over 0 and 1 too.
	g_GfxNumSwaps = 0xFFFFFFFEu;
	gfxSwapBuffers();
	EXPECT_EQ(0xFFFFFFFEu, g_GfxNumSwapsPerBuffer[1]);
	EXPECT_EQ(2u, g_GfxNumSwaps) << "the count skips -1 and goes on at 2";
}

// [SECTION] replacement

// The rule table: group, then rules "first second -> new first new second" separated by ";".
const char *const kRules =
	"0: 0xfc26a004 0x1f1093ff -> 0xfc232dff 0xfffffe38\n"
	"1: 0xb900031d 0x0c192078 -> 0xb900031d 0xc8112078; 0xb900031d 0x0c182078 -> 0xb900031d 0xc8102078; 0xb900031d 0x0c192d58 -> 0xb900031d 0xc8112d58; 0xb900031d 0x0c184dd8 -> 0xb900031d 0xc8104dd8; 0xb900031d 0x0c1849d8 -> 0xb900031d 0xc81049d8; 0xb900031d 0x0c193078 -> 0xb900031d 0xc8113078; 0xb900031d 0x0c192048 -> 0xb900031d 0xc8112048; 0xb900031d 0x0c182048 -> 0xb900031d 0xc8102048; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfcffffff 0xfffe7838 -> 0xfcffffff 0xfffe7a38; 0xfcffffff 0xfffe793c -> 0xfcffffff 0xfffe7b3d; 0xfc26e404 0x1f10ffff -> 0xfc26e404 0x1f14ffff\n"
	"2: 0xb900031d 0x005049d8 -> 0xb900031d 0x00553078; 0xb900031d 0x0c1849d8 -> 0xb900031d 0x0c193078\n"
	"3: 0xb900031d 0x00552078 -> 0xb900031d 0x00502078; 0xb900031d 0x0c192078 -> 0xb900031d 0x0c182078\n"
	"4: 0xb900031d 0x0c1849d8 -> 0xb900031d 0x0c184b50\n"
	"5: 0xb900031d 0x0c184dd8 -> 0xb900031d 0xc8104dd8; 0xb900031d 0x0c1849d8 -> 0xb900031d 0xc81049d8; 0xb900031d 0x0c193078 -> 0xb900031d 0xc8113078; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfcffffff 0xfffe7838 -> 0xfcffffff 0xfffe7a38; 0xfcffffff 0xfffe793c -> 0xfcffffff 0xfffe7b3d; 0xfc26e404 0x1f10ffff -> 0xfc26e404 0x1f14ffff\n"
	"6: 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfcffffff 0xfffe7838 -> 0xfcffffff 0xfffe7a38; 0xfcffffff 0xfffe793c -> 0xfcffffff 0xfffe7b3d\n"
	"7: 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfc26a004 0x1f1093ff -> 0xfc26a004 0x1f1493ff; 0xfc121824 0xff33ffff -> 0xfc121a24 0xff37ffff; 0xfc26a004 0x1ffc93fc -> 0xfc26a004 0x1ffc93fd; 0xfc127e24 0xfffff9fc -> 0xfc127e24 0xfffffbfd; 0xfcffffff 0xfffe7838 -> 0xfcffffff 0xfffe7a38; 0xfcffffff 0xfffe793c -> 0xfcffffff 0xfffe7b3d\n"
	;

// w0 and w1 are the command words to match; n0 and n1 replace them.
struct Rule {
	u64 w0, w1, n0, n1;
};

// Each line starts with a one-digit group, a colon and a space, so the rules begin at index 3.
// With semicolons turned into spaces, every rule is five words: two to match, the arrow and two
// new ones. Rules stay in table order, which expectReplaced() relies on.
std::map<int, std::vector<Rule>> parseRules()
{
	std::map<int, std::vector<Rule>> out;
	std::istringstream lines(kRules);
	std::string line;
	while (std::getline(lines, line)) {
		const int group = line[0] - '0';
		std::string body = line.substr(3);
		for (char &c : body) {
			c = c == ';' ? ' ' : c;
		}
		std::istringstream words(body);
		Rule r;
		std::string arrow;
		// At the end of the line the reads fail and the loop stops, so a partly filled rule is not
		// added.
		while (words >> std::hex >> r.w0 >> r.w1 >> arrow >> r.n0 >> r.n1) {
			out[group].push_back(r);
		}
	}
	return out;
}

Gfx cmd(u64 w0, u64 w1)
{
	Gfx g;
	g.words.w0 = (uintptr_t)w0;
	g.words.w1 = (uintptr_t)w1;
	return g;
}

/* Every rule's command, the same first word with a different second word, and a
 * command with bits above the console word, then the end-of-list command. */
std::vector<Gfx> listFor(const std::vector<Rule> &rules)
{
	// Three commands per rule: rule i has its exact match at 3 * i, its near miss at 3 * i + 1 and
	// its wide word at 3 * i + 2. expectReplaced() depends on this layout.
	std::vector<Gfx> list;
	for (const Rule &r : rules) {
		list.push_back(cmd(r.w0, r.w1));
		list.push_back(cmd(r.w0, r.w1 ^ 0x100));
		list.push_back(cmd(r.w0 | 0x100000000ull, r.w1));
	}
	list.push_back(cmd(0xb8000000, 0));
	return list;
}

// upTo counts commands, not rules. Rules whose exact match lies at or beyond it must still show
// their old words.
void expectReplaced(const std::vector<Gfx> &list, const std::vector<Rule> &rules, size_t upTo)
{
	for (size_t i = 0; i < rules.size(); i++) {
		const Rule &r = rules[i];
		// The first rule that matches decides (no replacement matches a later rule).
		const Rule *first = nullptr;
		// Some groups list the same rule twice, so the search starts from the front. It cannot end
		// with a null pointer, because r itself is in the list.
		for (const Rule &q : rules) {
			if (q.w0 == r.w0 && q.w1 == r.w1) {
				first = &q;
				break;
			}
		}
		const bool inRange = 3 * i < upTo;
		EXPECT_EQ(inRange ? first->n0 : r.w0, (u64)list[3 * i].words.w0) << i;
		EXPECT_EQ(inRange ? first->n1 : r.w1, (u64)list[3 * i].words.w1) << i;
		EXPECT_EQ(r.w1 ^ 0x100, (u64)list[3 * i + 1].words.w1) << "near miss " << i;
		EXPECT_EQ(r.w0 | 0x100000000ull, (u64)list[3 * i + 2].words.w0) << "wide word " << i;
	}
}

TEST(GfxReplace, EveryGroupRewritesExactMatchesOnly)
{
	const auto groups = parseRules();
	ASSERT_EQ(8u, groups.size());
	for (const auto &[group, rules] : groups) {
		SCOPED_TRACE(group);
		std::vector<Gfx> list = listFor(rules);
		// With a null end, the walk stops at the end-of-list command that listFor() appends.
		gfxReplaceGbiCommands(list.data(), nullptr, group);
		expectReplaced(list, rules, list.size());
		EXPECT_EQ(0xb8000000u, (u64)list.back().words.w0);

		// With an end, commands from the end on stay, and no end-of-list command is needed.
		std::vector<Gfx> part = listFor(rules);
		// Without the closing command, the end pointer is the only thing that can stop the walk.
		part.pop_back();
		// Covers the first half of the rules. A group with one rule gives 1 / 2 = 0, an empty
		// range in which nothing may change.
		const size_t end = 3 * (rules.size() / 2);
		gfxReplaceGbiCommands(part.data(), part.data() + end, group);
		expectReplaced(part, rules, end);
	}

	// Commands after the end-of-list command, and groups outside 0..7, are left alone.
	std::vector<Gfx> list = { cmd(0xb8000000, 0), cmd(0xb900031d, 0x0c1849d8) };
	gfxReplaceGbiCommands(list.data(), nullptr, 4);
	EXPECT_EQ(0x0c1849d8u, (u64)list[1].words.w1);
	// The range holds just the matching command, so it stays the same only because the group
	// number is refused.
	gfxReplaceGbiCommands(list.data() + 1, list.data() + 2, 8);
	gfxReplaceGbiCommands(list.data() + 1, list.data() + 2, -1);
	EXPECT_EQ(0x0c1849d8u, (u64)list[1].words.w1);
}

TEST(GfxReplace, RoomTreesAreWalkedThroughBranchesUntilAnUnknownBlock)
{
	// Makes a fresh list for each leaf, with one command that group 4 rewrites, so a changed word
	// shows that the leaf was visited.
	auto list = [] { return std::vector<Gfx> { cmd(0xb900031d, 0x0c1849d8), cmd(0xb8000000, 0) }; };
	std::vector<Gfx> a = list(), b = list(), c = list(), d = list();
	roomblock leafA {}, branch {}, leafB {}, leafC {}, stop {}, leafD {};
	// The walk should go leafA, then branch with its child leafB, then leafC, and end at stop.
	// leafD hangs behind the type-2 block and must keep its command.
	leafA.type = 0, leafA.gdl = a.data(), leafA.next = &branch;
	branch.type = 1, branch.child = &leafB, branch.next = &leafC;
	leafB.type = 0, leafB.gdl = b.data();
	leafC.type = 0, leafC.gdl = c.data(), leafC.next = &stop;
	stop.type = 2, stop.next = &leafD;
	leafD.type = 0, leafD.gdl = d.data();
	gfxReplaceGbiCommandsRecursively(&leafA, 4);
	EXPECT_EQ(0x0c184b50u, (u64)a[0].words.w1);
	EXPECT_EQ(0x0c184b50u, (u64)b[0].words.w1);
	EXPECT_EQ(0x0c184b50u, (u64)c[0].words.w1);
	EXPECT_EQ(0x0c1849d8u, (u64)d[0].words.w1) << "the walk stopped at the type-2 block";

	// A chain that loops back on itself ends.
	roomblock loop {};
	loop.type = 1;
	// Child and next both lead back to the block itself, so following either without a limit would
	// not end. The test passes by returning; a null root must return as well.
	loop.child = &loop;
	loop.next = &loop;
	gfxReplaceGbiCommandsRecursively(&loop, 1);
	gfxReplaceGbiCommandsRecursively(nullptr, 1);
}

} // namespace
