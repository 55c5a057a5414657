/*
 * Objectives and tags over setup streams built with the setup block
 * builder: the stream is indexed as the setup does it, its tags,
 * objectives and criteria registered, and the objectives evaluated against
 * recording fakes of the graph, HUD, inventory and object health. Bank 44
 * of the test banks holds the HUD texts 22572-22575 ("B44 S44".."B44 S47").
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <string>
#include <vector>

#include "game/chrmgr.h"
#include "game/lang.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "lang_fixture.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "log_fixture.h"
#include "net.h"
#include "objectives_fakes.h"
#include "setup_block.h"

using qvtest::SetupBlockBuilder;

namespace {

// Builds a short stream of setup commands per test, registers its objects, tags, objectives and
// criteria, and compares the verdicts of the objective functions with what the fakes were told. A
// test adds its commands to `b` and then calls load(), which turns them into `block`; commands
// added later would not be in the stream. From there the test changes the fakes or g_StageFlags
// and checks again, reading return values, g_ObjectiveStatuses and the fakes' records. Statuses
// are 0 for incomplete, 1 for complete and 2 for failed. Fakes and game globals are shared between
// tests, so SetUp puts them back to a known state.
constexpr u32 w(u32 type)
{
	// The type goes in the top byte, where load() reads it back with cmd[0] >> 24: w(0x19) is
	// 0x19000000.
	return type << 24;
}

// Owns the memory that the game globals point into during a test: pool, stream, props and players.
class ObjectivesTest : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(4u << 20);
	// Registered tags, objectives and criteria are pointers into these bytes, so the vector must
	// not be rebuilt or resized after load().
	std::vector<u8> block;
	// A deque because push_back leaves existing elements where they are; objects and the fakes'
	// sets hold pointers to these props, which a growing vector would move.
	std::deque<prop> props;
	player players[2] = {};
	SetupBlockBuilder b;

	static void SetUpTestSuite()
	{
		// A writable array, since mkdtemp replaces the X characters in place.
		char dir[] = "/tmp/qv_objectives_langXXXXXX";
		ASSERT_TRUE(mkdtemp(dir));
		qvtest::registerTextBank(dir, 44, 48);
		langLoad(44);
	}

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		// The fakes are one shared instance, so settings and records of the previous test would
		// otherwise carry over.
		objectiveFakesReset();
		// Set ahead of objectivesReset(), which looks at the stage number: on 0x5a it keeps the
		// old statuses and count.
		g_Vars.stagenum = 0x20;
		objectivesReset();
		// Clears pointers into the players of an earlier fixture before slot 0 is filled with this
		// one's.
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &players[0];
		g_Vars.varekplayernum = 0;
		// -1 stands for no such player; HudMessagesGoToTheAgentAndBuddyOnly puts real numbers
		// here.
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		setCurrentPlayerNum(0);
		g_StageFlags = 0;
		g_NetMode = 0;
		g_NetGameMode = 0;
	}

	void TearDown() override
	{
		// The stream is freed with the fixture, so the global must not keep pointing into it.
		g_StageSetup.props = nullptr;
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
	}

	/* Adds an object with a tag pointing at it; returns the object's command index. */
	int taggedObject(int tagnum)
	{
		const int obj = b.add("prop", {{"modelnum", 1}});
		// The offset counts commands from the tag itself, so -1 is the object just added: a tag at
		// index 1 reaches object 0.
		b.add("tag", {{"tagnum", (double)tagnum}, {"cmdoffset", -1}});
		return obj;
	}

	/* Builds and indexes the stream, gives every object a prop, and registers what the setup would. */
	void load()
	{
		block = b.build();
		setupAdoptStream(block.data(), (u32)block.size(), (u32 *)(block.data() + b.propsAt));
		const s32 n = setupGetNumCmds();
		// Objects are added ahead of their tags, so one forward pass has given an object its prop
		// by the time a tag refers to it.
		for (s32 i = 0; i < n; i++) {
			u32 *cmd = setupGetCmdByIndex(i);
			switch (cmd[0] >> 24) {
			case OBJTYPE_BASIC: {
				defaultobj *obj = setupGetObjByCmdIndex(i);
				props.push_back(prop{});
				props.back().type = PROPTYPE_OBJ;
				props.back().obj = obj;
				// Linked in both directions: the fakes look up carried and on-screen things by
				// prop, while health goes by object.
				obj->prop = &props.back();
				break;
			}
			case OBJTYPE_TAG: {
				tag *t = (tag *)cmd;
				t->obj = setupGetObjByCmdIndex(i + t->cmdoffset);
				// A tag without an object is still inserted below, just with a null target.
				if (t->obj) {
					// Lookups depend on this bit: TagTableByNumberFirstInsertedWins clears it and
					// the object is no longer found by its tag.
					t->obj->hidden |= OBJHFLAG_TAGGED;
				}
				tagInsert(t);
				break;
			}
			// Registers the begin command alone. The requirements after it stay in the stream and
			// are read from there when the objective is checked.
			case OBJTYPE_BEGINOBJECTIVE:
				objectiveInsert((objective *)cmd);
				break;
			case OBJECTIVETYPE_HOLOGRAPH:
				objectiveAddHolographCriteria((criteria_holograph *)cmd);
				break;
			case OBJECTIVETYPE_ENTERROOM:
				objectiveAddRoomEnteredCriteria((criteria_roomentered *)cmd);
				break;
			case OBJECTIVETYPE_THROWINROOM:
				objectiveAddThrowInRoomCriteria((criteria_throwinroom *)cmd);
				break;
			}
		}
		// Comes after the walk, when the tags of the stream have been inserted and their objects
		// resolved.
		tagsReset();
	}

	defaultobj *obj(int index)
	{
		return setupGetObjByCmdIndex(index);
	}

	// Opens an objective; the caller adds the requirements and normally the end command. Bit n of
	// difficulties admits difficulty n, so 15 covers 0 to 3. Text 0x5801 is string 1 of bank 44,
	// as 44 * 512 + 1 = 22529.
	void begin(int index, int difficulties = 15, int flags = 0)
	{
		b.add("objective_begin", {{"index", (double)index}, {"text", 0x5801}, {"difficulties", (double)difficulties},
			{"flags", (double)flags}});
	}
};

TEST_F(ObjectivesTest, RequirementsMergeIntoTheObjectiveStatus)
{
	const int crate = taggedObject(3);
	begin(0);
	b.add("objective_destroy_object", {{"tag", 3}});
	// The second word is the flag mask: the requirement fails once g_StageFlags has 0x40.
	b.addRaw({w(OBJECTIVETYPE_FAILFLAGS), 0x40});
	b.add("objective_end");
	load();
	// Destroy on an intact object (0) with clear fail flags (1): incomplete.
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_INCOMPLETE);
	// Health is asked for again at each check, so changing the fake is enough and nothing needs
	// reloading.
	objectiveFakes().unhealthy.insert(obj(crate));
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_COMPLETE);
	// A set fail flag fails it, whatever the rest says.
	g_StageFlags = 0x40;
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_FAILED);
	// With the object intact again the two requirements give 0 and 2, so failed outranks
	// incomplete as well as complete.
	objectiveFakes().unhealthy.clear();
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_FAILED);
}

// Calls the evaluation directly on hand-made command words, so the stream needs just the tagged
// object and no objective.
TEST_F(ObjectivesTest, EachRequirementYieldsItsStatus)
{
	const int o = taggedObject(1);
	load();
	defaultobj *object = obj(o);
	// The three booleans describe the object: broken, held by player 0, or without a prop. flags
	// becomes g_StageFlags and want is the expected status.
	struct Case {
		const char *name;
		std::vector<u32> cmd;
		bool unhealthy, carried, gone;
		u32 flags;
		s32 want;
	};
	// Two results are easy to get wrong: a tag that resolves to nothing counts as destroyed, and a
	// carried but broken object fails a collect. For holograph and room criteria the done state
	// sits in the command itself, in word 2, or in word 3 for a throw, which has a weapon word as
	// well.
	const std::vector<Case> cases = {
		{"destroy intact", {w(0x19), 1}, false, false, false, 0, 0},
		{"destroy missing tag", {w(0x19), 9}, false, false, false, 0, 1},
		{"complete flags clear", {w(0x1a), 4}, false, false, false, 0, 0},
		{"complete flags set", {w(0x1a), 4}, false, false, false, 4, 1},
		{"collect not carried", {w(0x1c), 1}, false, false, false, 0, 0},
		{"collect carried", {w(0x1c), 1}, false, true, false, 0, 1},
		{"collect broken", {w(0x1c), 1}, true, true, false, 0, 2},
		{"keep away carried", {w(0x1d), 1}, false, true, false, 0, 0},
		{"keep away free", {w(0x1d), 1}, false, false, false, 0, 1},
		{"keep away gone", {w(0x1d), 1}, false, false, true, 0, 1},
		{"holograph open", {w(0x1e), 1, 0, 0, 0, 0}, false, false, false, 0, 0},
		{"holograph done", {w(0x1e), 1, 1, 0, 0, 0}, false, false, false, 0, 1},
		{"holograph broken", {w(0x1e), 1, 0, 0, 0, 0}, true, false, false, 0, 2},
		{"enter room open", {w(0x20), 5, 0, 0, 0, 0}, false, false, false, 0, 0},
		{"enter room done", {w(0x20), 5, 1, 0, 0, 0}, false, false, false, 0, 1},
		{"throw in room done", {w(0x21), 3, 5, 1, 0, 0}, false, false, false, 0, 1},
		{"other type", {w(0x2a)}, false, false, false, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		objectiveFakes().unhealthy.clear();
		objectiveFakes().carried.clear();
		if (c.unhealthy) objectiveFakes().unhealthy.insert(object);
		if (c.carried) objectiveFakes().carried[0].insert(object->prop);
		// The object is shared by the cases, so the prop taken away for a "gone" case must be put
		// back before the next one.
		prop *saved = object->prop;
		if (c.gone) object->prop = nullptr;
		g_StageFlags = c.flags;
		// A copy, because the table is const and the evaluation takes a writable command.
		std::vector<u32> cmd = c.cmd;
		EXPECT_EQ(objectiveEvaluateRequirement(cmd.data()), c.want);
		object->prop = saved;
	}
	// Evaluating the collect and keep-away cases must not leave a different player current.
	EXPECT_EQ(g_Vars.currentplayernum, 0);
}

TEST_F(ObjectivesTest, HudNumbersSkipObjectivesOutsideTheDifficulty)
{
	for (int i = 0; i < 3; i++) {
		begin(i, i == 1 ? 0x2 : 0x1); // the second exists only at difficulty 1
		// Objective i waits for stage flag 1 << i, which lets the flag value pick the objectives
		// that are complete.
		b.addRaw({w(OBJECTIVETYPE_COMPFLAGS), 1u << i});
		b.add("objective_end");
	}
	load();
	objectivesCheckAll(); // all incomplete: stored 0 already, nothing to show
	EXPECT_TRUE(objectiveFakes().hudmsgs.empty());
	ASSERT_FALSE(objectiveFakes().phases.empty());
	EXPECT_EQ(objectiveFakes().phases.back().first, "active");
	EXPECT_EQ(objectiveFakes().phases.back().second, "objectives.check");

	g_StageFlags = 0x7;
	objectivesCheckAll();
	// The second changed too and is stored, but shows nothing; the third is number 2.
	EXPECT_EQ(g_ObjectiveStatuses[1], (u32)OBJECTIVE_COMPLETE);
	ASSERT_EQ(objectiveFakes().hudmsgs.size(), 2u);
	// Label, number, then the status text: S45 for complete, S47 for failed.
	EXPECT_EQ(objectiveFakes().hudmsgs[0].first, "B44 S44 1: B44 S45");
	EXPECT_EQ(objectiveFakes().hudmsgs[1].first, "B44 S44 2: B44 S45");
	EXPECT_EQ(objectiveFakes().hudmsgs[1].second, 1);
	EXPECT_EQ(objectiveFakes().phases.back().first, "complete");

	// objectiveIsAllComplete ignores the second even when it is incomplete.
	g_StageFlags = 0x5;
	EXPECT_EQ(objectiveIsAllComplete(), 1);
	EXPECT_EQ(objectiveFakes().phases.back().second, "objectiveIsAllComplete");
	// Now the third objective, which does exist at difficulty 0, lacks its flag 0x4, so the
	// mission is not complete.
	g_StageFlags = 0x1;
	EXPECT_EQ(objectiveIsAllComplete(), 0);
	EXPECT_EQ(objectiveFakes().phases.back().first, "active");
}

TEST_F(ObjectivesTest, FailedObjectiveShowsTheFailedTextAndPhase)
{
	begin(0);
	b.addRaw({w(OBJECTIVETYPE_FAILFLAGS), 0x2});
	b.add("objective_end");
	load();
	objectivesCheckAll(); // 0 -> 1
	g_StageFlags = 0x2;
	objectivesCheckAll(); // 1 -> 2
	// One message for becoming complete and one for failing, since both checks changed the stored
	// status.
	ASSERT_EQ(objectiveFakes().hudmsgs.size(), 2u);
	EXPECT_EQ(objectiveFakes().hudmsgs[1].first, "B44 S44 1: B44 S47");
	EXPECT_EQ(objectiveFakes().hudmsgs[1].second, 2);
	EXPECT_EQ(objectiveFakes().phases.back().first, "failed");
	// With the flag cleared the objective would evaluate to complete again; the status staying
	// failed shows that the check did nothing.
	objectivesDisableChecking();
	g_StageFlags = 0;
	objectivesCheckAll();
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_FAILED);
}

TEST_F(ObjectivesTest, HudTextIsCutToItsFiftyByteBuffer)
{
	char dir[] = "/tmp/qv_objectives_longXXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	begin(0);
	b.add("objective_end");
	load();
	// A message needs a change of status, so the stored value is set to something the evaluation
	// will not return.
	g_ObjectiveStatuses[0] = OBJECTIVE_FAILED; // becomes complete (no requirements)
	objectivesCheckAll();
	ASSERT_EQ(objectiveFakes().hudmsgs.size(), 1u);
	// Fifty bytes hold at most 49 characters and the terminator.
	EXPECT_LT(objectiveFakes().hudmsgs[0].first.size(), 50u);
}

// Both objectives carry flag 0x01. The first is still incomplete and the second failed when
// objectivesStop() runs; the first is raised to complete and the second keeps its failure.
TEST_F(ObjectivesTest, StageEndCompletesFlaggedObjectivesUnlessFailed)
{
	begin(0, 15, 0x01);
	b.addRaw({w(OBJECTIVETYPE_COMPFLAGS), 0x1});
	b.add("objective_end");
	begin(1, 15, 0x01);
	b.addRaw({w(OBJECTIVETYPE_FAILFLAGS), 0x2});
	b.add("objective_end");
	load();
	g_StageFlags = 0x2;
	objectivesCheckAll();
	objectivesStop();
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_COMPLETE);
	EXPECT_EQ(g_ObjectiveStatuses[1], (u32)OBJECTIVE_FAILED);
}

TEST_F(ObjectivesTest, TitleStageKeepsTheMissionResults)
{
	begin(0);
	b.add("objective_end");
	load();
	objectivesCheckAll();
	g_Vars.stagenum = 0x5a;
	// On stage 0x5a the reset drops the objective and tag pointers, which belong to the old
	// stream, but keeps statuses and count.
	objectivesReset();
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_COMPLETE);
	EXPECT_EQ(objectiveGetCount(), 1);
	EXPECT_EQ(g_Objectives[0], nullptr);
	EXPECT_EQ(g_TagsLinkedList, nullptr);
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_COMPLETE); // an empty slot gives its stored status
	g_Vars.stagenum = 0x20;
	objectivesReset();
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_INCOMPLETE);
	EXPECT_EQ(objectiveGetCount(), 0);
}

TEST_F(ObjectivesTest, NetworkClientSkipsAndUsesCachedStatuses)
{
	begin(0);
	b.add("objective_end");
	load();
	g_NetMode = NETMODE_CLIENT;
	g_NetGameMode = 1;
	// Marked ahead of the calls, so the counts cover log lines from this point on.
	LogMark mark;
	objectivesCheckAll();
	EXPECT_EQ(mark.count("NET: objectivesCheckAll skipped on client (server-authoritative)"), 1u);
	// An objective without requirements evaluates to complete, so a status still incomplete proves
	// the client did not evaluate it.
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_INCOMPLETE);
	EXPECT_EQ(objectiveIsAllComplete(), 0);
	EXPECT_EQ(mark.count("NET: objectiveIsAllComplete using cached status[0]=0 (client)"), 1u);

	g_NetMode = NETMODE_SERVER;
	objectivesCheckAll();
	// On the server the same check runs and reports the change 0 to 1 once, as objective 0 with
	// status 1.
	ASSERT_EQ(objectiveFakes().netStatuses.size(), 1u);
	EXPECT_EQ(objectiveFakes().netStatuses[0], std::make_pair(0, 1));
}

TEST_F(ObjectivesTest, HudMessagesGoToTheAgentAndBuddyOnly)
{
	begin(0);
	b.add("objective_end");
	load();
	player more[2] = {};
	g_Vars.players[1] = &more[0];
	g_Vars.players[2] = &more[1];
	g_Vars.coopplayernum = 1;
	g_Vars.antiplayernum = 2;
	// The opposing player is current during the check, which must skip that player for messages
	// and still make them current again afterwards.
	setCurrentPlayerNum(2);
	objectivesCheckAll();
	EXPECT_EQ(objectiveFakes().hudPlayers, (std::vector<s32>{0, 1}));
	EXPECT_EQ(g_Vars.currentplayernum, 2);
	// `more` is local to this test, so the global slots must be emptied before it goes out of
	// scope.
	g_Vars.players[1] = g_Vars.players[2] = nullptr;
	setCurrentPlayerNum(0);
}

TEST_F(ObjectivesTest, TagTableByNumberFirstInsertedWins)
{
	const int first = taggedObject(2);
	const int second = taggedObject(2);
	const int other = taggedObject(0);
	load();
	EXPECT_EQ(g_NumTags, 3);
	// Two objects share number 2, and the lookup gives the one inserted first; the second still
	// reports 2 as its own number.
	EXPECT_EQ(objFindByTagId(2), obj(first));
	EXPECT_EQ(objFindByTagId(0), obj(other));
	// Covers a gap in the numbers, one past the highest number, and a negative.
	EXPECT_EQ(tagFindById(1), nullptr);
	EXPECT_EQ(tagFindById(3), nullptr);
	EXPECT_EQ(tagFindById(-1), nullptr);
	EXPECT_EQ(objGetTagNum(obj(second)), 2);
	EXPECT_EQ(objGetTagNum(nullptr), -1);
	obj(first)->hidden &= ~OBJHFLAG_TAGGED;
	// Untagging the first object does not make the lookup fall back to the second one with the
	// same number.
	EXPECT_EQ(objFindByTagId(2), nullptr);
	EXPECT_EQ(objGetTagNum(obj(first)), -1);
}

TEST_F(ObjectivesTest, ObjectiveWalkStopsAtTheStreamEnd)
{
	begin(0);
	b.addRaw({w(OBJECTIVETYPE_COMPFLAGS), 0x1}); // no end command follows
	load();
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_INCOMPLETE);
	EXPECT_EQ(objectiveGetText(0), langGet(0x5801));
	// An index outside the table gives no text, while an empty slot reports the mask for all four
	// difficulties.
	EXPECT_EQ(objectiveGetText(10), nullptr);
	EXPECT_EQ(objectiveGetDifficultyBits(5), 15);
}

TEST_F(ObjectivesTest, DebugCompletionCompletesObjectivesOfTheDifficulty)
{
	begin(0, 0x1);
	b.addRaw({w(OBJECTIVETYPE_COMPFLAGS), 0x1});
	b.add("objective_end");
	begin(1, 0x2);
	b.add("objective_end");
	load();
	EXPECT_EQ(objectivesDebugCompleteCurrentMission(), 1);
	// Flag 0x1 is still clear, so the forced completion has to survive a fresh check.
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_COMPLETE);
	EXPECT_EQ(g_ObjectiveStatuses[0], (u32)OBJECTIVE_COMPLETE);
}

TEST_F(ObjectivesTest, RoomEnteredAndThrowInRoomCriteria)
{
	// The words after the type are the pad and the status; the throw criterion has the weapon
	// number in front of its pad.
	const int entered = b.addRaw({w(OBJECTIVETYPE_ENTERROOM), 7, 0, 0, 0, 0});
	const int thrown = b.addRaw({w(OBJECTIVETYPE_THROWINROOM), 30, 8, 0, 0, 0});
	load();
	auto *room = (criteria_roomentered *)setupGetCmdByIndex(entered);
	auto *throwin = (criteria_throwinroom *)setupGetCmdByIndex(thrown);
	// The graph answers for pad 7 and matches room 4 alone, so room 3 leaves the criterion open.
	objectiveFakes().padRoomAnswers[7] = {true, 4};
	objectiveCheckRoomEntered(3);
	EXPECT_EQ(room->status, 0u);
	objectiveCheckRoomEntered(4);
	EXPECT_EQ(room->status, 1u);

	// The room list ends with -1.
	RoomNum rooms[] = {2, 6, -1};
	objectiveFakes().padRoomAnswers[8] = {true, 9};
	objectiveCheckThrowInRoom(30, rooms);
	EXPECT_EQ(throwin->status, 0u) << "the graph answered and matched no room";
	// Weapon 31 is tried first with the pad matching no listed room, then with room 6, so a wrong
	// weapon is refused even where the room fits.
	objectiveCheckThrowInRoom(31, rooms);
	objectiveFakes().padRoomAnswers[8] = {true, 6};
	objectiveCheckThrowInRoom(31, rooms);
	EXPECT_EQ(throwin->status, 0u) << "another weapon";
	objectiveCheckThrowInRoom(30, rooms);
	EXPECT_EQ(throwin->status, 1u);
	// One report for each criterion that became done; the attempts that missed reported nothing.
	ASSERT_EQ(objectiveFakes().criterionStatuses.size(), 2u);
	EXPECT_EQ(objectiveFakes().criterionStatuses[1].first, (void *)throwin);
}

TEST_F(ObjectivesTest, TwoHolographCriteriaAreJudgedAgainstOneDistance)
{
	const int near = taggedObject(1);
	const int far = taggedObject(2);
	const int a = b.addRaw({w(OBJECTIVETYPE_HOLOGRAPH), 1, 0, 0, 0, 0});
	const int c = b.addRaw({w(OBJECTIVETYPE_HOLOGRAPH), 2, 0, 0, 0, 0});
	load();
	viSetViewPosition(0, 0);
	viSetViewSize(320, 240);
	players[0].cam_pos = {0, 0, 0};
	for (int o : {near, far}) {
		prop *p = obj(o)->prop;
		p->flags |= 0x02;
		objectiveFakes().screen[p] = {10, 100, 100, 120, 120};
	}
	// The distances are about 304 and 502 with the height of 50 counted, or 300 and 500 without,
	// so a limit of 400 separates the two either way.
	obj(near)->prop->pos = {300, 50, 0};
	obj(far)->prop->pos = {0, 50, 500};
	objectiveCheckHolograph(400);
	EXPECT_EQ(((criteria_holograph *)setupGetCmdByIndex(a))->status, 1u);
	EXPECT_EQ(((criteria_holograph *)setupGetCmdByIndex(c))->status, 0u);
	// No distance limit: the far one qualifies too; off the view it does not.
	objectiveFakes().screen[obj(far)->prop] = {10, 100, 100, 330, 120};
	// The box's right edge at 330 lies beyond the 320-wide view, so the criterion stays open
	// although 0 sets no distance limit.
	objectiveCheckHolograph(0);
	EXPECT_EQ(((criteria_holograph *)setupGetCmdByIndex(c))->status, 0u);
	objectiveFakes().screen[obj(far)->prop] = {10, 100, 100, 120, 120};
	objectiveCheckHolograph(0);
	EXPECT_EQ(((criteria_holograph *)setupGetCmdByIndex(c))->status, 1u);
}

TEST_F(ObjectivesTest, GraphMismatchesAreReportedAndTheNativeResultUsed)
{
	const int o = taggedObject(1);
	begin(0);
	b.add("objective_destroy_object", {{"tag", 1}});
	b.addRaw({w(OBJECTIVETYPE_COMPFLAGS), 0x1});
	b.add("objective_end");
	load();
	(void)o;
	objectiveFakes().graphActive = true;
	// The graph's own view of tag 1: an object that is there, healthy, and whose state has been
	// recorded.
	objective_graph_operand present{};
	present.tagid = 1;
	present.present = present.healthy = present.objectstatevalid = 1;
	objective_graph_operand flags{};
	flags.stageflags = 0x1;
	const ObjectiveFakeCriterion destroy{OBJECTIVETYPE_DESTROYOBJ, present};
	const ObjectiveFakeCriterion comp{OBJECTIVETYPE_COMPFLAGS, flags};
	struct Case {
		std::vector<ObjectiveFakeCriterion> graph;
		bool flagsRecorded;
		const char *reason;
	};
	// Each variant spoils one thing in an otherwise matching criterion, so that a single reason
	// can be reported.
	ObjectiveFakeCriterion noType = destroy;
	noType.hasType = false;
	ObjectiveFakeCriterion noOperand = destroy;
	noOperand.hasOperand = false;
	ObjectiveFakeCriterion noState = destroy;
	noState.op.objectstatevalid = 0;
	// The stream holds a destroy followed by a flag requirement; a graph list is compared with
	// that pair by length, order and recorded data.
	const std::vector<Case> cases = {
		{{destroy}, true, "runtime has more criteria than graph source"},
		{{destroy, comp, comp}, true, "runtime has fewer criteria than graph source"},
		{{comp, comp}, true, "criteria type differs from graph source"},
		{{noType, comp}, true, "missing criteria source node"},
		{{noOperand, comp}, true, "missing criteria graph operand"},
		{{noState, comp}, true, "missing graph object state"},
		{{destroy, comp}, false, "missing graph mission flag state"},
	};
	g_StageFlags = 0x1; // natively: destroy open (0) and flags set (1) -> incomplete
	for (const Case &c : cases) {
		SCOPED_TRACE(c.reason);
		objectiveFakes().mismatches.clear();
		objectiveFakes().graph[0] = c.graph;
		objectiveFakes().graphFlagsRecorded = c.flagsRecorded;
		EXPECT_EQ(objectiveCheck(0), OBJECTIVE_INCOMPLETE);
		ASSERT_EQ(objectiveFakes().mismatches.size(), 1u);
		EXPECT_EQ(objectiveFakes().mismatches[0].second, std::string("evaluate: ") + c.reason);
	}
	// No source node for the objective.
	objectiveFakes().mismatches.clear();
	objectiveFakes().graph.erase(0);
	objectiveCheck(0);
	ASSERT_EQ(objectiveFakes().mismatches.size(), 1u);
	EXPECT_EQ(objectiveFakes().mismatches[0].second, "evaluate: missing objective source node");

	// A matching graph decides with its recorded values: its object is gone, its flags set -> complete.
	objectiveFakes().mismatches.clear();
	objectiveFakes().graphFlagsRecorded = true;
	objectiveFakes().graphStageFlags = 0x1;
	ObjectiveFakeCriterion gone = destroy;
	// The real object is still intact, so a complete result can come just from the graph's record.
	gone.op.present = 0;
	objectiveFakes().graph[0] = {gone, comp};
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_COMPLETE);
	EXPECT_TRUE(objectiveFakes().mismatches.empty());
	// The graph refuses the evaluation: the native result, silently.
	objectiveFakes().evaluateAccepts = false;
	EXPECT_EQ(objectiveCheck(0), OBJECTIVE_INCOMPLETE);
	EXPECT_TRUE(objectiveFakes().mismatches.empty());
}

TEST_F(ObjectivesTest, TagsResetSeedsTheGraphObjectStates)
{
	objectiveFakes().graphActive = true;
	objective_graph_operand op{};
	op.tagid = 4;
	objective_graph_operand missing{};
	missing.tagid = 9;
	// Set before load(), whose closing tagsReset() already reads the graph. The flag criterion
	// also has tag 4 in its operand but must add no object state.
	objectiveFakes().graph[0] = {{OBJECTIVETYPE_COLLECTOBJ, op}, {OBJECTIVETYPE_DESTROYOBJ, missing},
		{OBJECTIVETYPE_COMPFLAGS, op}};
	const int o = taggedObject(4);
	load();
	// Possible only after load(), which creates the prop; the records of that first reset are then
	// dropped and the reset repeated.
	objectiveFakes().carried[0].insert(obj(o)->prop);
	objectiveFakes().objectStates.clear();
	tagsReset();
	EXPECT_EQ(objectiveFakes().objectStates,
			(std::vector<std::vector<s32>>{{4, 1, 1, 1}, {9, 0, 0, 0}}));
}

} // namespace
