/*
 * The script state of characters: stage flags with their report and the
 * server's message, flag banks, the timer, team comparison, the team and
 * squadron lists and the preset searches, on fixture characters and
 * through the headless tick loop.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "ailist_builder.h"
#include "chrtick.h"
#include "framesvc.h"
#include "game/chrai.h"
#include "game/bg.h"
#include "game/chrmgr.h"
#include "game/setup.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/vars.h"
#include "log_fixture.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b32;
using qvtest::b8;

namespace {
// Each entry is the flags word handed to the objective hook below, kept in call order so that a
// test can check both how many reports came and what each held.
std::vector<u32> s_Reports;
s32 s_Messages = 0;

/* The team and squadron lists a stage with AI lists allocates. */
struct TeamLists {
	// Both arrays start uninitialised, so a test must call rebuildTeams and rebuildSquadrons
	// before it looks anything up in them.
	s16 teams[TEAMLIST_ENTRIES];
	s16 squadrons[SQUADRONLIST_ENTRIES];
	TeamLists()
	{
		g_TeamList = (u8 *)teams;
		g_SquadronList = (u8 *)squadrons;
	}
	// The globals point into this object, so they are cleared before its arrays go away.
	~TeamLists()
	{
		g_TeamList = nullptr;
		g_SquadronList = nullptr;
	}
};
} // namespace

extern "C" {
u8 g_NetGameMode;
void scenarioSourceObjectiveGraphRecordStageFlags(u32 flags)
{
	s_Reports.push_back(flags);
}
u32 netmsgSvcStageFlagWrite(struct netbuf *dst)
{
	(void)dst;
	s_Messages++;
	return 1;
}
}

namespace {

// Characters 1 and 2 stand in a fresh world for each test. Flags, reports and messages are cleared
// in SetUp, while the network mode and the AI list globals are put back in TearDown.
class ChrScript : public ::testing::Test {
protected:
	qvtest::ChrTickWorld world{6};
	TeamLists teamlists;
	chrdata *a = nullptr;
	chrdata *b = nullptr;

	void SetUp() override
	{
		a = world.create(1, 0);
		b = world.create(2, 1);
		ASSERT_NE(a, nullptr);
		ASSERT_NE(b, nullptr);
		g_StageFlags = 0;
		s_Reports.clear();
		s_Messages = 0;
	}
	void TearDown() override
	{
		g_NetMode = 0;
		g_NetGameMode = 0;
		// The list table belongs to the test body and is already gone here, so the pointer to it
		// must not outlive the test.
		g_StageSetup.ailists = nullptr;
		g_NumLvAilists = 0;
		chraiForgetStageLists();
	}
};

TEST_F(ChrScript, GuardWaitsOnAStageFlagAnotherGuardSetsThenBothSwitch)
{
	AiListBuilder waiter, setter, afterA, afterB;
	// 1025: wait for flag 0x10, then go to 1027. 1026: two yields, set the flag, go to 1028.
	waiter.label(1).cmd(0x00a3, {b32(0x10), b8(1), b8(2)}).yield().gotoFirst(1).label(2).setList(253, 1027).end();
	setter.yield().yield().cmd(0x00a1, {b32(0x10)}).setList(253, 1028).end();
	afterA.label(0).yield().gotoFirst(0).end();
	afterB.label(0).yield().gotoFirst(0).end();
	// The row with a null list ends the table. It has no entry in sizes, so the loop below leaves
	// it unregistered, and the count of 4 leaves it out too.
	std::vector<ailist> rows = {{waiter.bytes.data(), 1025}, {setter.bytes.data(), 1026},
		{afterA.bytes.data(), 1027}, {afterB.bytes.data(), 1028}, {nullptr, 0}};
	std::vector<u32> sizes = {waiter.size(), setter.size(), afterA.size(), afterB.size()};
	for (size_t i = 0; i < sizes.size(); i++) {
		// Registration returns the pointer to use from then on. It is stored back in the row
		// before any lookup by id.
		rows[i].list = chraiRegisterList(rows[i].list, sizes[i], rows[i].id);
	}
	g_StageSetup.ailists = rows.data();
	g_NumLvAilists = 4;
	a->ailist = ailistFindById(1025);
	b->ailist = ailistFindById(1026);
	a->aioffset = b->aioffset = 0;

	g_NetMode = 1;
	g_NetGameMode = 1;
	LogMark mark;
	const s32 frames = world.runUntil(20, [&] {
		return a->ailist == ailistFindById(1027) && b->ailist == ailistFindById(1028);
	});
	// Reaching the limit of 20 would mean that the two switches never came together.
	EXPECT_LT(frames, 20);
	// Each character rests in its new list just past the label (3 bytes) and the yield (2 bytes),
	// so the offset is 5.
	EXPECT_EQ(a->aioffset, 5);
	EXPECT_EQ(b->aioffset, 5);
	EXPECT_EQ(s_Reports, std::vector<u32>{0x10});
	EXPECT_EQ(s_Messages, 1);
	EXPECT_EQ(mark.count("NET: chrSetStageFlag 0x00000010 broadcast to clients"), 1u);
}

// A report carries the whole word after the change, not the bits passed in. Setting 0x3 reports
// 0x3; clearing 0x6 from 0x3 leaves 0x1 and reports that. The two calls between change nothing and
// stay silent.
TEST_F(ChrScript, StageFlagsReportAndSendOnlyChanges)
{
	g_NetMode = 1;
	g_NetGameMode = 2;
	chrSetStageFlag(a, 0x3);
	chrSetStageFlag(a, 0x1); // already set
	chrUnsetStageFlag(a, 0x4); // already clear
	chrUnsetStageFlag(a, 0x6);
	EXPECT_EQ(g_StageFlags, 0x1u);
	EXPECT_EQ(s_Reports, (std::vector<u32>{0x3, 0x1}));
	EXPECT_EQ(s_Messages, 2);
	// One shared bit is enough: 0x9 matches the remaining 0x1, while 0x8 alone does not.
	EXPECT_TRUE(chrHasStageFlag(a, 0x9));
	EXPECT_FALSE(chrHasStageFlag(a, 0x8));

	g_NetMode = 2; // a client keeps its change local
	chrSetStageFlag(a, 0x8);
	g_NetMode = 1;
	g_NetGameMode = 0; // nor does a server of a match
	chrSetStageFlag(a, 0x10);
	EXPECT_EQ(s_Messages, 2);
	// The last two changes were still reported locally, which makes four reports against two
	// messages.
	EXPECT_EQ(s_Reports.size(), 4u);
}

TEST_F(ChrScript, FlagBanksAndTimer)
{
	a->flags = a->flags2 = 0;
	chrSetFlags(a, 0x3, 0x100 & 0xff);
	EXPECT_EQ(a->flags, 0x3u) << "bank 0x100 selects flags";
	chrSetFlags(a, 0x8, 1);
	EXPECT_EQ(a->flags2, 0x8u);
	// 0x5 shares only bit 0x1 with the stored 0x3, and that counts as having the flag.
	EXPECT_TRUE(chrHasFlag(a, 0x5, 0));
	chrUnsetFlags(a, 0x1, 0);
	EXPECT_EQ(a->flags, 0x2u);
	// The call goes through a but changes character 2. Bank 0x100 is passed unmasked here and must
	// land in bank 0, where the next line reads it.
	chrSetFlagsById(a, 2, 0x40, 0x100);
	EXPECT_TRUE(chrHasFlagById(a, 2, 0x40, 0));
	// An id that no character has answers false.
	EXPECT_FALSE(chrHasFlagById(a, 99, 0x40, 0));

	chrRestartTimer(a);
	EXPECT_TRUE(a->hidden & CHRH_TIMERON);
	// The timer counts sixtieths of a second, so 90 reads as 1.5 seconds.
	a->timer60 = 90;
	EXPECT_NEAR(chrGetTimer(a), 1.5f, 1e-5);
}

// The last argument picks the question: 0 accepts anyone, 1 asks for a friend, 2 for an enemy, and
// 3 matches nobody. Outside a match, teams are bit masks: 0x1 and 0x3 share a bit and are friends,
// while 0 shares none and is an enemy.
TEST_F(ChrScript, CompareTeams)
{
	chrdata *c = world.create(3, 2);
	ASSERT_NE(c, nullptr);
	a->team = 0x1;
	b->team = 0x3;
	c->team = 0;
	g_Vars.normmplayerisrunning = 0;
	EXPECT_EQ(chrCompareTeams(a, a, 0), 1);
	EXPECT_EQ(chrCompareTeams(a, b, 1), 1);
	EXPECT_EQ(chrCompareTeams(a, b, 2), 0);
	EXPECT_EQ(chrCompareTeams(c, a, 1), 0) << "team 0 is nobody's friend";
	EXPECT_EQ(chrCompareTeams(c, b, 2), 1);
	EXPECT_EQ(chrCompareTeams(a, b, 3), 0);
	// Protection takes b out of the enemies of c, although their teams have not changed.
	b->cutscene_protect = 1;
	EXPECT_EQ(chrCompareTeams(c, b, 2), 0);
	b->cutscene_protect = 0;
	EXPECT_EQ(chrCompareTeams(nullptr, b, 0), 0);

	g_Vars.normmplayerisrunning = 1;
	g_MpSetup.options = 0;
	a->team = b->team = 0x2;
	EXPECT_EQ(chrCompareTeams(a, b, 2), 1) << "no teams: everybody's enemy";
	EXPECT_EQ(chrCompareTeams(a, b, 1), 0);
	// Option bit 0x2 turns teams on for a match; without it, even equal team values made enemies
	// above.
	g_MpSetup.options = 0x2;
	EXPECT_EQ(chrCompareTeams(a, b, 1), 1);
	b->team = 0x3;
	EXPECT_EQ(chrCompareTeams(a, b, 1), 0) << "teams compare whole values";
	// TearDown does not restore these two, so the test must do it.
	g_Vars.normmplayerisrunning = 0;
	g_MpSetup.options = 0;
}

TEST_F(ChrScript, TeamAndSquadronListsAndLookups)
{
	chrdata *c = world.create(3, 2);
	ASSERT_NE(c, nullptr);
	a->team = 0x03;
	b->team = 0x08;
	c->team = 0;
	a->squadron = 0;
	b->squadron = 15;
	c->squadron = 15;
	rebuildTeams();
	rebuildSquadrons();
	// Collects ids up to the -2 terminator. A null list also comes out empty, which is why the
	// out-of-range lookups below compare the pointer itself.
	auto ids = [](const s16 *l) {
		std::vector<s16> out;
		for (; l && *l != -2; l++) {
			out.push_back(*l);
		}
		return out;
	};
	EXPECT_EQ(ids(teamGetChrIds(0)), std::vector<s16>{1});
	// The argument is read in two ways: 1, 2 and 8 act as team bits and give lists 0, 1 and 3,
	// while 0, 3 and 5 are list numbers. Character 1, with team 0x03, is therefore in lists 0 and
	// 1.
	EXPECT_EQ(teamGetChrIds(1), teamGetChrIds(0));
	EXPECT_EQ(ids(teamGetChrIds(2)), std::vector<s16>{1}) << "team 1 by its bit";
	EXPECT_EQ(ids(teamGetChrIds(3)), std::vector<s16>{2}) << "team 3 (bit 0x08)";
	EXPECT_EQ(ids(teamGetChrIds(8)), std::vector<s16>{2});
	EXPECT_EQ(teamGetChrIds(9), nullptr);
	EXPECT_TRUE(ids(teamGetChrIds(5)).empty());
	EXPECT_EQ(ids(squadronGetChrIds(0)), std::vector<s16>{1});
	EXPECT_EQ(ids(squadronGetChrIds(15)), (std::vector<s16>{2, 3}));
	EXPECT_EQ(squadronGetChrIds(16), nullptr);
}

TEST(ChrScriptLists, OverflowingTeamListIsTruncatedWithOneError)
{
	qvtest::ChrTickWorld world{40};
	TeamLists teamlists;
	// The slots are overwritten below and copied back at the end, before the world that set them
	// up is destroyed.
	std::vector<chrdata> saved(g_ChrSlots, g_ChrSlots + g_NumChrSlots);
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		g_ChrSlots[i].chrnum = (s16)(100 + i);
		// All eight bits put every slot in every team list, which overfills the table. Each slot
		// has just one squadron, so that table has room.
		g_ChrSlots[i].team = 0xff;
		g_ChrSlots[i].squadron = (u8)(i % 16);
	}
	LogMark mark;
	rebuildTeams();
	rebuildSquadrons();
	EXPECT_EQ(mark.count("CHRAI: team list full"), 1u);
	EXPECT_EQ(mark.count("CHRAI: squadron list full"), 0u);
	const s16 *list = (const s16 *)g_TeamList;
	s32 total = 0;
	for (s32 t = 0; t < 8; t++) {
		// The first seven entries hold the start indexes of teams 1 to 7. Team 0 has no such
		// entry, as its ids begin right after them at index 7.
		s32 at = t == 0 ? 7 : list[t - 1];
		ASSERT_GE(at, 7);
		while (at < TEAMLIST_ENTRIES && list[at] != -2) {
			total++;
			at++;
		}
		ASSERT_LT(at, TEAMLIST_ENTRIES) << "team " << t << " keeps its terminator";
	}
	// The table is used to the last entry: what is not one of the 7 start indexes or 8 terminators
	// is an id.
	EXPECT_EQ(total, TEAMLIST_ENTRIES - 7 - 8);
	EXPECT_EQ(teamGetChrIds(7)[0], -2) << "the last team is cut, still valid";
	std::copy(saved.begin(), saved.end(), g_ChrSlots);
}

TEST_F(ChrScript, PresetNearAPositionIsAnInclusiveBoxSkippingDeadAndSelf)
{
	const coord at = b->prop->pos;
	const f32 d = 100;
	// This corner is exactly 100 away on each axis, about 173 in a straight line, so a test by
	// radius would miss it. One unit more on x alone already fails.
	coord corner = {at.x - d, at.y - d, at.z - d};
	a->chrpreset1 = -1;
	EXPECT_EQ(chrSetChrPresetToChrNearPos(0, a, d, &corner, b->prop->rooms), 1);
	EXPECT_EQ(a->chrpreset1, 2);
	coord outside = {at.x - d - 1, at.y, at.z};
	a->chrpreset1 = -1;
	EXPECT_EQ(chrSetChrPresetToChrNearPos(0, a, d, &outside, b->prop->rooms), 0);
	EXPECT_EQ(a->chrpreset1, -1);
	EXPECT_EQ(chrSetChrPresetToChrNearPos(0, b, d, &corner, b->prop->rooms), 0) << "not itself";
	b->actiontype = ACT_DEAD;
	EXPECT_EQ(chrSetChrPresetToChrNearPos(0, a, d, &corner, b->prop->rooms), 0) << "not the dead";
	b->actiontype = ACT_STAND;
	a->team = 1;
	b->team = 2;
	EXPECT_EQ(chrSetChrPresetToChrNearPos(1, a, d, &corner, b->prop->rooms), 0) << "not a friend";
	EXPECT_EQ(chrSetChrPresetToChrNearPos(2, a, d, &corner, b->prop->rooms), 1);
}

/* Three waypoints in the arena's room 1: pads 0, 4 and 5, the last nearest the searches below. */
struct ArenaWaypoints {
	// Entries are waypoint indexes and -1 ends the list. The 0x8000 bit marks the entry for
	// waypoint 0 without changing its index.
	s32 links[4] = {0x8000 | 0, 1, -1, -1};
	waypoint w[4];
	s16 nums[3] = {0, 1, 2};
	ArenaWaypoints()
	{
		w[0] = {0, nullptr, 0, 0};
		w[1] = {4, nullptr, 0, 0};
		w[2] = {5, links, 0, 0};
		// Pad -1 ends the waypoint table, so the room counts only the three before it.
		w[3] = {-1, nullptr, 0, 0};
		g_StageSetup.waypoints = w;
		g_Vars.waypointnums = nums;
		g_Rooms[1].firstwaypoint = 0;
		g_Rooms[1].numwaypoints = 3;
	}
	~ArenaWaypoints()
	{
		g_StageSetup.waypoints = nullptr;
		g_Vars.waypointnums = nullptr;
		g_Rooms[1].numwaypoints = 0;
	}
};

TEST_F(ChrScript, WaypointInAQuadrantTurnsTheAngleAndSkipsMarkedNeighbours)
{
	ArenaWaypoints way;
	coord pos = world.padPos(5);
	pos.z -= 100; // pad 5 lies straight ahead (angle 0)
	RoomNum rooms[2] = {1, -1};
	// The result is a pad number, not a waypoint index: the waypoint at index 2 answers with 5.
	EXPECT_EQ(chrFindWaypointWithinPosQuadrant(&pos, rooms, 0, 0), 5);
	EXPECT_EQ(chrFindWaypointWithinPosQuadrant(&pos, rooms, 0, 8), 5) << "8 leaves the angle";
	// Quadrant 1 turns round: pad 5 is behind; pad 0's entry is marked (0x8000), pad 4 (back and right) is taken.
	EXPECT_EQ(chrFindWaypointWithinPosQuadrant(&pos, rooms, 0, 1), 4);
	way.links[0] = 0;
	EXPECT_EQ(chrFindWaypointWithinPosQuadrant(&pos, rooms, 0, 1), 0) << "unmarked, pad 0 comes first";
	// A leading -1 empties the neighbour list, and an angle of 3.0 radians turns the view almost
	// fully round, so pad 5 is behind as well.
	way.links[0] = -1;
	EXPECT_EQ(chrFindWaypointWithinPosQuadrant(&pos, rooms, 3.0f, 0), -1) << "no neighbour in the turned quadrant";

	// The quadrant of the character's own facing: its preset becomes the pad found, else stays.
	a->padpreset1 = 9;
	// Either outcome is accepted, but the return value and the preset must agree. No waypoint uses
	// pad 9, so a pad that was found always shows as a change.
	const s32 found = func0f04a4ec(a, 0);
	EXPECT_EQ(found == 1, a->padpreset1 != 9);
}

TEST_F(ChrScript, PadOnTheRouteIsNoneWhileTheTargetIsInPlainSight)
{
	ArenaWaypoints way;
	// A target is stored as an index into the prop array, hence the pointer difference.
	a->target = (s16)(b->prop - g_Vars.props);
	ASSERT_EQ(chrGetTargetProp(a), b->prop);
	a->padpreset1 = 9;
	EXPECT_EQ(chrSetPadPresetToPadOnRouteToTarget(a), 0);
	EXPECT_EQ(a->padpreset1, 9);
}

TEST_F(ChrScript, PadPresetsResolveThePresetPad)
{
	a->padpreset1 = 3;
	EXPECT_EQ(chrResolvePadId(a, 9000), 3);
	EXPECT_EQ(chrResolvePadId(a, 12), 12);
	EXPECT_EQ(chrSetPadPreset(a, 5), 5);
	// Pad 9000 stands for the preset of the calling character, not of the one being changed: a
	// holds 5 by now, so b receives 5.
	chrSetPadPresetByChrnum(a, 2, 9000);
	EXPECT_EQ(b->padpreset1, 5);
	EXPECT_EQ(chrSetChrPresetToChrNearPad(0, a, 10, -1), 0) << "a negative pad finds nothing";
}

} // namespace
