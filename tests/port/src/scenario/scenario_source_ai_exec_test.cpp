// Executors the AI graph gates share: go to pad, the cover search, the safety score with its teammates, rooms on
// screen, suspicious items in sight, quips and the teleport sound.
#include "scenario_ai_test_util.h"
#include "game/chrai.h"

namespace {

using aitest::GateTest;
using aigate::SOURCE_CHR_FIRST;
using Calls = std::vector<std::string>;

// The executors are called directly, without a script handler. A result of 1 means that the graph
// has dealt with the request, even by refusing it; 0 means that it has not. What really happened
// has to be read from the recorded backend calls, the log and the out parameters.
class ScenarioAiExec : public GateTest {};

TEST_F(ScenarioAiExec, GoToPadChecksThePadBeforeSendingTheCharacter)
{
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	s32 logged = 0;
	LogMark mark;
	// The stage has 12 pads, so 11 is the last valid id and 12 is the first one refused. The
	// refusal still returns 1, sends nobody and leaves `logged` at 0, so the note remains to be
	// written by the next success.
	EXPECT_EQ(s_aiGraphExecuteGoToPad(chr, 12, 1, "jog_to_pad", "backend=b", &logged), 1);
	EXPECT_EQ(aigate::fakes().calls, Calls{}) << "a pad id equal to the count is refused";
	EXPECT_EQ(mark.count("(missing runtime pad id 12 (pad rows=12))"), 1u);
	EXPECT_EQ(logged, 0);
	EXPECT_EQ(s_aiGraphExecuteGoToPad(chr, 3, 1, "jog_to_pad", "backend=b", &logged), 1);
	// The record is not cleared after the refusal, so finding exactly one call also proves that
	// pad 12 sent nothing.
	EXPECT_EQ(aigate::fakes().calls, Calls{ "chrGoToPad(chr10,3,1)" });
	EXPECT_EQ(scnstage::count(mark, paths("SCENARIO.GRAPH: AI action jog_to_pad chr_rows=6 source_chr=10 pad=3 found=1 "
											  "pad_rows=12 source={pads} backend=b")),
			1u);
	EXPECT_EQ(s_aiGraphExecuteGoToPad(nullptr, 3, 1, "jog_to_pad", "backend=b", &logged), 1);
	EXPECT_EQ(mark.count("(missing chr)"), 1u);
	EXPECT_EQ(g_Vars.aioffset, 0u) << "the performed contract leaves the offset to the handler";
	// The same arguments that succeeded above now return 0, so the inactive graph alone makes the
	// difference.
	S().level_graph_active = 0;
	EXPECT_EQ(s_aiGraphExecuteGoToPad(chr, 3, 1, "jog_to_pad", "backend=b", &logged), 0);
}

TEST_F(ScenarioAiExec, TheCoverSearchHandsBackWhetherACoverWasAssigned)
{
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	// Starting at -1, a value the executor is not expected to give, shows that `assigned` was
	// really written.
	s32 logged = 0, assigned = -1;
	// With three cover rows, 2 is the last valid cover the search can answer. Below, 3 is out of
	// range and -1 stands for no cover; both end in assigned 0 while the call itself still returns
	// 1.
	aigate::fakes().coverResult = 2;
	EXPECT_EQ(s_aiGraphExecuteFindCoverByCriteria(chr, 0x12, 300, "find_cover", 1, "backend=c", &logged, &assigned), 1);
	EXPECT_EQ(assigned, 1);
	aigate::fakes().coverResult = 3;
	LogMark mark;
	EXPECT_EQ(s_aiGraphExecuteFindCoverByCriteria(chr, 0x12, 300, "find_cover", 1, "backend=c", &logged, &assigned), 1);
	EXPECT_EQ(assigned, 0) << "cover 3 of 3 is not a cover";
	EXPECT_EQ(mark.count("(missing runtime cover id 3 (cover rows=3))"), 1u);
	aigate::fakes().coverResult = -1;
	EXPECT_EQ(s_aiGraphExecuteFindCoverByCriteria(chr, 0x12, 300, "find_cover", 1, "backend=c", &logged, &assigned), 1);
	EXPECT_EQ(assigned, 0);
	// The argument that changes from 1 to 2 is the node count. Two nodes are reported in the same
	// words as none, because exactly one is wanted.
	EXPECT_EQ(s_aiGraphExecuteFindCoverByCriteria(chr, 0x12, 300, "find_cover", 2, "backend=c", &logged, &assigned), 1);
	EXPECT_EQ(mark.count("(missing scenario.ai.action cover-search node)"), 1u);
}

TEST_F(ScenarioAiExec, TheSafetyScoreStopsAtTheTeamTablesLength)
{
	// A list without its end mark inside a table's length (a table the stage has not rebuilt reads as one) is walked
	// no further than the table's length.
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	chr->team = 2;
	// The list is five entries too long and names only the character itself. The walk must stop at
	// TEAMLIST_ENTRIES, and nearby stays 0 because the character is not its own teammate.
	aigate::fakes().teams[2] = std::vector<s16>(TEAMLIST_ENTRIES + 5, SOURCE_CHR_FIRST);
	s32 nearby = -1, tested = 0, score = 0;
	EXPECT_EQ(s_aiGraphSafety2Score(chr, &nearby, nullptr, nullptr, &tested, &score), 1);
	EXPECT_EQ(tested, TEAMLIST_ENTRIES);
	EXPECT_EQ(nearby, 0);
}

TEST_F(ScenarioAiExec, TheSafetyScoreCountsNearbyTeammates)
{
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	chr->team = 2;
	chr->squadron = 1;
	// Characters 11 to 13 get a model, an alertness and the same squadron as the asking one, so
	// that in the rows below only the team list decides how many are counted.
	for (s32 i = 1; i < 4; i++) {
		chrdata *mate = world.chr(SOURCE_CHR_FIRST + i);
		mate->model = (struct model *)mate; // any model
		mate->alertness = 150;
		mate->squadron = 1;
	}
	world.players[0]->hands[0].inuse = 1;
	world.players[0]->gunctrl.weaponnum = 5; // leaves the score: 6 without hits
	struct Case {
		const char *name;
		std::vector<s16> team;
		s32 nearby, score;
	};
	// Character 10 is in each list and is tested but not counted: { 10, 11, 12 } gives tested 3
	// and nearby 2. The score starts at 6 and ends at 6, 5 or 4.
	const Case cases[] = {
		{ "two teammates keep the score", { 10, 11, 12 }, 2, 6 },
		{ "one teammate loses one", { 10, 11 }, 1, 5 },
		{ "none loses two", { 10 }, 0, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		aigate::fakes().teams[2] = c.team;
		s32 nearby = -1, count = 0, source = 0, tested = 0, score = 0;
		EXPECT_EQ(s_aiGraphSafety2Score(chr, &nearby, &count, &source, &tested, &score), 1);
		EXPECT_EQ(nearby, c.nearby);
		EXPECT_EQ(score, c.score);
		EXPECT_EQ(tested, (s32)c.team.size());
		EXPECT_EQ(source, SOURCE_CHR_FIRST);
	}
	// Hits and a strong gun: 4 - 2 = 2, then no teammate: 0 and it never rises to 3.
	chr->numarghs = 1;
	world.players[0]->gunctrl.weaponnum = 22;
	aigate::fakes().teams[2] = { 10 };
	s32 nearby = 0, score = -1;
	s_aiGraphSafety2Score(chr, &nearby, nullptr, nullptr, nullptr, &score);
	EXPECT_EQ(score, 0);
	// The base score is still 2 here. The lift to 3 needs a teammate nearby, which is why the call
	// before, with character 10 alone, could fall to 0.
	aigate::fakes().teams[2] = { 10, 11 };
	s_aiGraphSafety2Score(chr, &nearby, nullptr, nullptr, nullptr, &score);
	EXPECT_EQ(score, 3) << "with a teammate nearby a score of 2 or less becomes 3";
	// A teammate that is not source-backed ends the whole score.
	aigate::fakes().teams[2] = { 10, aigate::LEGACY_CHR };
	// A teammate without a source row still returns 1, whereas clearing the spawns source below
	// returns 0.
	EXPECT_EQ(s_aiGraphSafety2Score(chr, &nearby, nullptr, nullptr, nullptr, &score), 1);
	S().spawns_path[0] = '\0';
	EXPECT_EQ(s_aiGraphSafety2Score(chr, &nearby, nullptr, nullptr, nullptr, &score), 0);
	// The spawns path is still empty, so a result of 1 shows that a null character is answered
	// before the source is looked at. The score is set to 0 for it.
	EXPECT_EQ(s_aiGraphSafety2Score(nullptr, &nearby, nullptr, nullptr, nullptr, &score), 1);
	EXPECT_EQ(score, 0);
}

TEST_F(ScenarioAiExec, RoomsOnScreenAndSuspiciousItems)
{
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	// The room list ends at -1. The room put on screen below is the second one, so the test also
	// needs the search to go past the first.
	chr->prop->rooms[0] = 2;
	chr->prop->rooms[1] = 3;
	chr->prop->rooms[2] = -1;
	EXPECT_EQ(s_aiGraphChrInOnScreenRoom(chr), 0);
	world.rooms[3].flags |= ROOMFLAG_ONSCREEN;
	EXPECT_EQ(s_aiGraphChrInOnScreenRoom(chr), 1);
	EXPECT_EQ(s_aiGraphChrInOnScreenRoom(nullptr), 0);

	// The plain object in room 3 becomes suspicious when hidden's bit 20 is set, or when it is no longer healthy.
	defaultobj *obj = world.objects[2];
	// The prop has to leave its old room while `rooms` still names it, and join room 3 after the
	// change. Changing the list in between keeps the rooms' records in step with the prop.
	propDeregisterRooms(obj->prop);
	obj->prop->rooms[0] = 3;
	propRegisterRooms(obj->prop);
	EXPECT_EQ(s_aiGraphChrSeesSuspiciousItem(chr), 0);
	obj->hidden |= 0x100000;
	EXPECT_EQ(s_aiGraphChrSeesSuspiciousItem(chr), 1);
	EXPECT_EQ(aigate::fakes().calls.back(), "chrHasLosToProp(chr10,object0_prop)");
	// Clearing the bit first makes the object's health the only reason left for the next answer.
	obj->hidden = 0;
	aigate::fakes().objHealthy = 0;
	EXPECT_EQ(s_aiGraphChrSeesSuspiciousItem(chr), 1);
	aigate::fakes().losResult = 0;
	EXPECT_EQ(s_aiGraphChrSeesSuspiciousItem(chr), 0) << "not in sight";
}

TEST_F(ScenarioAiExec, QuipsAndTheTeleportSound)
{
	chrdata *chr = world.chr(SOURCE_CHR_FIRST);
	s_aiGraphPlayQuipSound(chr, 1015);
	EXPECT_EQ(aigate::fakes().calls, Calls{}) << "a stand-still line waits for the target to move";
	aigate::fakes().distanceLost = -60;
	s_aiGraphPlayQuipSound(chr, 1015);
	s_aiGraphPlayQuipSound(chr, 300);
	s_aiGraphPlayQuipSound(nullptr, 300);
	// A played quip makes two calls: it stops the prop's sounds of type 9, then creates the new
	// one. Three requests give four calls because the null character adds none.
	EXPECT_EQ(aigate::fakes().calls, (Calls{ "psStopSound(prop10,9,65535)", "psCreate(prop10,1015,-1,-1,8,0,9,-1,-1,-1)",
											 "psStopSound(prop10,9,65535)", "psCreate(prop10,300,-1,-1,8,0,9,-1,-1,-1)" }));
	aigate::fakes().calls.clear();
	s_aiGraphPlayTeleportSound(0x2a);
	// The audio event follows only a sound that started. Sound 0x2b (43) is still tried, but no
	// event comes after it.
	aigate::fakes().soundStarts = false;
	s_aiGraphPlayTeleportSound(0x2b);
	EXPECT_EQ(aigate::fakes().calls, (Calls{ "sndStart(42,-1,-1,-1)", "audioPostEvent(16,0.4)", "sndStart(43,-1,-1,-1)" }));
}

} // namespace
