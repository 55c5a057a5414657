// The objective graph runtime over rows of a parsed table: the insert walk over written command streams, the
// getters, evaluation and check routing, criterion and object states, stage flags, phases, the inactive runtime and
// the failure report with and without mission strictness.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "game/chrmgr.h"
#include "game/objectivesvc.h"
#include "game/setup.h"
#include "framesvc.h"
#include "log_fixture.h"
#include "mission_package.h"
#include "../romimport/romimport_test_util.h"
#include "scenario/scenario_source_mission.h"
#include "scenario/scenario_source_setup.h"
#include "scenario_test_util.h"

namespace {

using missionpkg::Row;
using missionpkg::crit;
using missionpkg::kCritNode;
using missionpkg::kObjNode;
// The tests spell this path out in the log lines they expect, so a change here has to be made in
// those strings too.
const char kPath[] = "m.qvmission::objectives.json";

/* Makes the rows of the table the active mission, as the mission step commits them. */
void activate(const std::vector<Row> &rows, s32 phases = 5)
{
	// Drops the rows, bindings and once-only notes of an earlier activation. The tests that
	// activate several times rely on this.
	s_resetActiveScenarioGraphs();
	scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	// A failed ASSERT leaves only this helper, not the calling test. The active flags below are
	// then never set, and the test goes on with the runtime as the reset left it.
	ASSERT_EQ(1, s_parseMissionObjectiveSourceRows(missionpkg::jsonTable(rows).c_str(), "", &s->mission_objectives,
						 &s->mission_objective_nodes, &s->mission_objective_criteria,
						 &s->mission_objective_criteria_nodes));
	s_copyString(s->mission_id, sizeof(s->mission_id), "mod:mission_stage");
	s_copyString(s->mission_graph_path, sizeof(s->mission_graph_path), "m.qvmission::mission.graph.json");
	s_copyString(s->mission_objectives_path, sizeof(s->mission_objectives_path), kPath);
	// The phase recorder refuses every phase when this count is 4, so the default of 5 is what
	// lets ordinary tests record phases.
	s->mission_phase_node_count = phases;
	s->mission_graph_active = 1;
	s->mission_objective_runtime_active = 1;
	// With this set, a flag query is answered before any flag word is recorded. At 0 the query
	// returns 0, whatever the word holds.
	s->mission_stage_flags_valid = 1;
}

/* An objective's command stream: begin, the criterion commands of the types, then end (unless left out). */
struct Stream {
	std::vector<u8> bytes;
	// Type 23 begins the objective and type 24 ends it. Stream(0, 15, { 26 }) therefore holds
	// three commands: 23, 26, 24.
	Stream(s32 index, u8 difficulties, const std::vector<u8> &types, bool end = true)
	{
		// Lengths come from the same setup function that at() steps with, so the written stream
		// and the offsets read from it agree.
		missionpkg::appendCommand(bytes, 23, s_setupCommandLengthBytesForType(23));
		for (u8 t : types) {
			missionpkg::appendCommand(bytes, t, s_setupCommandLengthBytesForType(t));
		}
		if (end) {
			missionpkg::appendCommand(bytes, 24, s_setupCommandLengthBytesForType(24));
		}
		missionpkg::setObjectiveFields(bytes, index, difficulties);
	}
	// The begin command lies at offset 0, so the buffer's start is read as the objective. A
	// successful insert keeps addresses inside this buffer, so the Stream must outlive every later
	// use of the binding.
	const objective *obj() const { return (const objective *)bytes.data(); }
	// Command 0 is the begin command, so at(1) is the first criterion. For types { 32, 25 }, at(2)
	// is the command of type 25 and at(3) the end. The index must lie within the stream, because
	// the steps are not bounded.
	const u8 *at(size_t command) const
	{
		size_t off = 0;
		for (size_t i = 0; i < command; i++) {
			u32 w;
			memcpy(&w, &bytes[off], 4);
			// The type is the top byte of the command's first word in native byte order: a word of
			// 0x1a000000 gives type 26.
			off += s_setupCommandLengthBytesForType((u8)(w >> 24));
		}
		return bytes.data() + off;
	}
	const u8 *end() const { return bytes.data() + bytes.size(); }
};

// The graph state is one global that every test shares, so it is reset before and after each test.
// A test that activates nothing therefore sees an inactive runtime.
class ScenarioMissionRuntime : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The running test's name goes into the base name, so no two tests of this fixture use the
		// same one.
		romtest::startBase(std::string("scenario_mission_rt_")
				+ ::testing::UnitTest::GetInstance()->current_test_info()->name());
		s_resetActiveScenarioGraphs();
	}
	void TearDown() override
	{
		// Strictness is global too. Left set, it would turn a later test's expected warning into a
		// program exit.
		assetSourceDebugSetOnlyType(0);
		s_resetActiveScenarioGraphs();
	}
};

// Builds the whole expected warning, so a test checks action, index and reason together. The
// mission id is the one activate() sets; a test that changes the id must write its text out. Index
// -1 stands where no objective is known, as with a null pointer.
std::string warning(const char *action, s32 index, const char *reason)
{
	return std::string("MISSION.GRAPH: cannot ") + action + " runtime objective index " + std::to_string(index)
			+ " for 'mod:mission_stage' (" + reason + ")";
}

// [SECTION] insert binding

TEST_F(ScenarioMissionRuntime, InsertRefusesEveryDisagreementWithItsReason)
{
	const Row obj = missionpkg::objective("obj_a", "all", kObjNode);
	// The arguments of crit() after the type are object tag, pad, stage flags and initial status,
	// each left empty when unused. Type names map to command numbers: objective_complete_flags is
	// 26 and objective_fail_flags 27, which is why { 26, 27 } agrees with these rows.
	const std::vector<Row> twoFlags = { obj, crit("objective_complete_flags", "", "", "0x10"),
		crit("objective_fail_flags", "", "", "0x20") };
	const std::vector<Row> threeFlags = { obj, crit("objective_complete_flags", "", "", "0x10"),
		crit("objective_fail_flags", "", "", "0x20"), crit("objective_marker") };
	const std::vector<Row> oneFlag = { obj, crit("objective_complete_flags", "", "", "0x10") };
	// The fifth argument, the initial status, is left out here. An enter-room criterion (32)
	// cannot be bound without it, although type and count agree.
	const std::vector<Row> room = { obj, crit("objective_enter_room", "", "pad_1") };
	// Each case differs from its table in one respect, so the expected reason cannot be hidden by
	// another. The table's "all" corresponds to mask 15, so mask 7 is refused for the missing bit
	// 8. The case with type 27 against 26 keeps the count equal, so that the type comparison is
	// what fails.
	struct Case {
		const char *name;
		std::vector<Row> rows;
		Stream stream;
		const char *reason;
		// Without a bound, the walk stops only at an end command or a refusal. The stream that
		// lacks its end command must be bounded, or the walk would read past the buffer.
		bool bounded; // the walk is given the stream's end
	} cases[] = {
		{ "difficulty 7 against all", twoFlags, Stream(0, 7, { 26, 27 }), "difficulty mask differs from graph source",
				false },
		{ "two commands, three criteria", threeFlags, Stream(0, 15, { 26, 27 }),
				"runtime has fewer criteria than graph source", false },
		{ "two commands, one criterion", oneFlag, Stream(0, 15, { 26, 27 }),
				"runtime has more criteria than graph source", false },
		{ "another type", oneFlag, Stream(0, 15, { 27 }), "criteria type differs from graph source", false },
		{ "enter room without initial status", room, Stream(0, 15, { 32 }),
				"criteria graph state has no initial status", false },
		{ "an index without a row", oneFlag, Stream(3, 15, { 26 }), "missing objective source node", false },
		{ "a type without a length", oneFlag, Stream(0, 15, { 0xee }), "objective command has no source length", false },
		{ "no end before the block ends", oneFlag, Stream(0, 15, { 26 }, false),
				"objective command stream did not terminate", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Activating per case gives fresh rows, so the check that nothing was inserted cannot be
		// affected by the case before.
		activate(c.rows);
		LogMark mark;
		EXPECT_EQ(0, s_missionObjectiveGraphInsert(c.stream.obj(), c.bounded ? c.stream.end() : nullptr));
		// Read from the stream because one case uses index 3, which has no row; its warning names
		// 3, not the table's only objective.
		const s32 index = c.stream.obj()->index;
		EXPECT_EQ(1u, mark.count(warning("insert", index, c.reason).c_str())) << mark.lines().back();
		EXPECT_EQ(0, s_ActiveScenarioGraphs.mission_objectives[0].inserted);
		EXPECT_EQ(0u, mark.count("insert matched"));
	}
	// No objective means no index to read, so the warning carries -1.
	activate(oneFlag);
	LogMark mark;
	EXPECT_EQ(0, s_missionObjectiveGraphInsert(nullptr, nullptr));
	EXPECT_EQ(1u, mark.count(warning("insert", -1, "missing objective pointer").c_str()));
}

TEST_F(ScenarioMissionRuntime, InsertWalksAtMostOneHundredAndTwentyEightCommands)
{
	// Begin, 126 markers and the end: the end is the 128th command.
	std::vector<Row> rows = { missionpkg::objective("obj_a", "all", kObjNode) };
	for (int i = 0; i < 126; i++) {
		rows.push_back(crit("objective_marker"));
	}
	activate(rows);
	// The parentheses matter: they make 126 elements of value 31. Braces would make a list of just
	// two types, 126 and 31.
	const Stream fits(0, 15, std::vector<u8>(126, 31));
	EXPECT_EQ(1, s_missionObjectiveGraphInsert(fits.obj(), fits.end()));
	// A row is added along with the extra marker, so rows and commands still agree. The end
	// becomes command 129 (1 + 127 + 1), and only the limit can refuse the stream.
	rows.push_back(crit("objective_marker"));
	activate(rows);
	const Stream late(0, 15, std::vector<u8>(127, 31));
	LogMark mark;
	EXPECT_EQ(0, s_missionObjectiveGraphInsert(late.obj(), late.end()));
	EXPECT_EQ(1u, mark.count(warning("insert", 0, "objective command stream did not terminate").c_str()));
}

TEST_F(ScenarioMissionRuntime, InsertBindsEachCriterionAndNotesTheFirstSuccessOnce)
{
	// A criterion row belongs to the nearest objective row above it. The criteria array runs on
	// across objectives, so obj_b's only criterion is entry 2, not entry 0.
	activate({ missionpkg::objective("obj_a", "agent", kObjNode), crit("objective_enter_room", "", "pad_1", "", "0"),
			crit("objective_destroy_object", "tag_4"), missionpkg::objective("obj_b", "agent", kObjNode),
			crit("objective_holograph", "tag_5", "", "", "complete") });
	const Stream a(0, 1, { 32, 25 });
	const Stream b(1, 1, { 30 });
	LogMark mark;
	EXPECT_EQ(1, s_missionObjectiveGraphInsert(a.obj(), a.end()));
	EXPECT_EQ(1, s_missionObjectiveGraphInsert(b.obj(), b.end()));
	const scenario_source_graph_state *s = &s_ActiveScenarioGraphs;
	EXPECT_EQ(1, s->mission_objectives[0].inserted);
	EXPECT_EQ(1, s->mission_objectives[1].inserted);
	// The binding is the address of the command inside the stream, not a copy. Later status
	// updates find their row by this address.
	EXPECT_EQ(a.at(1), s->mission_objective_criteria[0].runtime_criteria);
	EXPECT_EQ(a.at(2), s->mission_objective_criteria[1].runtime_criteria);
	EXPECT_EQ(1, s->mission_objective_criteria[0].matched);
	EXPECT_EQ(1, s->mission_objective_criteria[0].runtime_status_valid) << "a graph-status type";
	EXPECT_EQ(0, s->mission_objective_criteria[1].runtime_status_valid);
	// The initial status "complete" is stored as 1, already at the insert.
	EXPECT_EQ(1, s->mission_objective_criteria[2].runtime_status);
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: objective insert matched graph source 'm.qvmission::objectives.json' "
							 "index=0 node=mission.objective.source:obj_a criteria=2"));
	// Two inserts succeeded, but only the first is written, so this counts the message under any
	// index.
	EXPECT_EQ(1u, mark.count("insert matched"));
}

// [SECTION] getters, evaluation and checks

TEST_F(ScenarioMissionRuntime, GettersAnswerRowsInRangeOnly)
{
	// Criterion indexes count within their objective, so the type query for (0, 1) finds the flags
	// row.
	activate({ missionpkg::objective("obj_a", "all", kObjNode), crit("objective_collect_object", "tag_9"),
			crit("objective_complete_flags", "", "", "0x10") });
	EXPECT_EQ(2, scenarioSourceObjectiveGraphGetCriterionCount(0));
	// An unknown objective gives -1, which keeps it apart from an objective that has no criteria.
	EXPECT_EQ(-1, scenarioSourceObjectiveGraphGetCriterionCount(1));
	EXPECT_EQ(-1, scenarioSourceObjectiveGraphGetCriterionCount(-1));
	// The odd start value shows that the getter writes on both paths: 26 for a row it finds, then
	// 0 for one it does not.
	s32 type = 99;
	EXPECT_EQ(1, scenarioSourceObjectiveGraphGetCriterionType(0, 1, &type));
	EXPECT_EQ(26, type);
	EXPECT_EQ(0, scenarioSourceObjectiveGraphGetCriterionType(0, 2, &type));
	EXPECT_EQ(0, type);
	EXPECT_EQ(0, scenarioSourceObjectiveGraphGetCriterionType(0, 0, nullptr));
	scenario_source_objective_operand op;
	EXPECT_EQ(1, s_missionObjectiveGraphGetOperand(0, 0, &op));
	EXPECT_EQ(28, op.type);
	EXPECT_EQ(9, op.tag_id);
	EXPECT_EQ(-1, op.pad);
	// A refused query still fills the operand with "none" values, -1 for tag, pad and status and 0
	// for type, so nothing of the earlier answer (tag 9) remains.
	EXPECT_EQ(0, s_missionObjectiveGraphGetOperand(0, -1, &op));
	EXPECT_EQ(-1, op.tag_id);
	EXPECT_EQ(-1, op.pad);
	EXPECT_EQ(-1, op.initial_status);
	EXPECT_EQ(0, op.type);
	objective_graph_operand native;
	EXPECT_EQ(1, scenarioSourceObjectiveGraphGetCriterionOperand(0, 1, &native));
	EXPECT_EQ(26, native.type);
	EXPECT_EQ(0x10u, native.stageflags);
}

TEST_F(ScenarioMissionRuntime, EvaluateAndCheckConfirmTheBindingAndWarnOutOfRangeOncePerActivation)
{
	std::vector<Row> rows;
	for (int i = 0; i < 5; i++) {
		rows.push_back(missionpkg::objective("obj_" + std::to_string(i), "all", kObjNode));
	}
	// The criterion follows the fifth objective and so belongs to index 4. Objectives 0 to 3 have
	// none.
	rows.push_back(crit("objective_complete_flags", "", "", "0x10"));
	activate(rows);
	LogMark mark;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordEvaluate(4, 1));
	EXPECT_EQ(1u, mark.count(warning("evaluate", 4, "objective was not inserted from graph source").c_str()));
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordEvaluate(7, 1));
	EXPECT_EQ(1u, mark.count(warning("evaluate", 7, "missing objective source node").c_str()));
	// A check hands back the status it was given, here 2, even when the binding is missing. An
	// evaluation answers 0 instead.
	EXPECT_EQ(2, scenarioSourceObjectiveGraphRecordCheck(4, 2));
	EXPECT_EQ(2, scenarioSourceObjectiveGraphRecordCheck(4, 2));
	EXPECT_EQ(2u, mark.count(warning("check", 4, "objective was not inserted from graph source").c_str()))
			<< "every call";
	const Stream s(4, 15, { 26 });
	ASSERT_EQ(1, s_missionObjectiveGraphInsert(s.obj(), s.end()));
	// Two criteria were evaluated but the row holds one, so the evaluation is refused although the
	// insert succeeded.
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordEvaluate(4, 2));
	EXPECT_EQ(1u, mark.count(warning("evaluate", 4, "criteria count differs from graph source").c_str()));
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordEvaluate(4, 1));
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordEvaluate(4, 1));
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: objective criteria evaluated from graph source "
							 "'m.qvmission::objectives.json' index=4 criteria=1 backend=graph.objective.operands+"
							 "graph.objective.state+graph.objective.object_state+graph.mission.flags"));
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCheck(4, 1));
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordCheck(4, 0));
	// Both checks above succeed, with status 1 and then 0, but only the first is logged. Here
	// nodes=5 is the number of objective rows in the table, not of those inserted.
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: objective check routed through graph source "
							 "'m.qvmission::objectives.json' nodes=5 criteria=1 backend="));
	// Index 12 of five rows: the status passes, the warning is written once.
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCheck(12, 1));
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordCheck(12, 0));
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: runtime objective index 12 is outside graph objective nodes=5 for "
							 "'mod:mission_stage'"));
	// A new activation writes it again.
	activate(rows);
	LogMark again;
	scenarioSourceObjectiveGraphRecordCheck(12, 1);
	EXPECT_EQ(1u, again.count("runtime objective index 12 is outside"));
}

// [SECTION] states, flags and phases

TEST_F(ScenarioMissionRuntime, CriterionAndObjectStatesReachTheirRows)
{
	activate({ missionpkg::objective("obj_a", "all", kObjNode), crit("objective_enter_room", "", "pad_1", "", "0"),
			crit("objective_destroy_object", "tag_4"), crit("objective_marker", "tag_4") });
	const Stream s(0, 15, { 32, 25, 31 });
	ASSERT_EQ(1, s_missionObjectiveGraphInsert(s.obj(), s.end()));
	const scenario_source_graph_state *st = &s_ActiveScenarioGraphs;
	LogMark mark;
	// The row is found by the command's address, so this works only after the insert has bound
	// s.at(1).
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCriterionStatus((void *)s.at(1), 1));
	EXPECT_EQ(1, st->mission_objective_criteria[0].runtime_status);
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCriterionStatus((void *)s.at(1), 0));
	EXPECT_EQ(0, st->mission_objective_criteria[0].runtime_status);
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: objective state updated from graph source 'm.qvmission::objectives.json' "
							 "objective=0 node=mission.objective.criteria.source:obj_a.0 status=1 "
							 "backend=graph.objective.state"));
	// The second update, back to status 0, changed the row without a log line.
	EXPECT_EQ(1u, mark.count("objective state updated"));
	// No insert bound this buffer, so its address matches no row.
	u8 unbound[64] = {};
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordCriterionStatus(unbound, 1));
	EXPECT_EQ(1u, mark.count(warning("state", -1, "objective criteria status was not bound to graph source").c_str()));
	EXPECT_EQ(0, scenarioSourceObjectiveGraphRecordCriterionStatus(nullptr, 1));
	EXPECT_EQ(1u, mark.count(warning("state", -1, "missing objective criteria pointer").c_str()));

	// Only object-state types of the tag take the state.
	EXPECT_EQ(1, s_missionObjectiveGraphRecordObjectState(4, 1, 0, 5));
	EXPECT_EQ(1, st->mission_objective_criteria[1].runtime_object_state_valid);
	EXPECT_EQ(1, st->mission_objective_criteria[1].runtime_object_present);
	EXPECT_EQ(0, st->mission_objective_criteria[1].runtime_object_healthy);
	EXPECT_EQ(1, st->mission_objective_criteria[1].runtime_object_held_by_player);
	EXPECT_EQ(0, st->mission_objective_criteria[2].runtime_object_state_valid) << "a marker is no object state";
	// Objects that no criterion names are normal and succeed silently. Only a negative tag is
	// refused.
	EXPECT_EQ(1, s_missionObjectiveGraphRecordObjectState(9, 0, 0, 0)) << "no row of the tag";
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: objective object state updated from graph source "
							 "'m.qvmission::objectives.json' objective=0 node=mission.objective.criteria.source:obj_a.0 "
							 "tag=4 present=1 healthy=0 held=1 backend=graph.objective.object_state"));
	EXPECT_EQ(0, s_missionObjectiveGraphRecordObjectState(-1, 0, 0, 0));
	EXPECT_EQ(1u, mark.count(warning("object-state", -1, "missing objective object state source").c_str()));
}

TEST_F(ScenarioMissionRuntime, StageFlagsAreKnownFromTheActivationOnAndTheFirstChangeIsNoted)
{
	activate({ missionpkg::objective("obj_a", "all", kObjNode) });
	// The return value says whether the flag word is known, and the output says whether the flag
	// is set. The start value 7 shows that the output is written.
	s32 has = 7;
	EXPECT_EQ(1, scenarioSourceObjectiveGraphHasStageFlag(0x10, &has)) << "the activation declares the word known";
	EXPECT_EQ(0, has);
	LogMark mark;
	scenarioSourceObjectiveGraphRecordStageFlags(0); // the stage reset's word changes nothing
	scenarioSourceObjectiveGraphRecordStageFlags(0x10);
	scenarioSourceObjectiveGraphRecordStageFlags(0x30);
	EXPECT_EQ(1, scenarioSourceObjectiveGraphHasStageFlag(0x10, &has));
	EXPECT_EQ(1, has);
	// The word is now 0x30. Flag 0x40 is not in it, so the query succeeds with the answer 0.
	EXPECT_EQ(1, scenarioSourceObjectiveGraphHasStageFlag(0x40, &has));
	EXPECT_EQ(0, has);
	// An empty mask names no flag, so the query is refused even though the word is known.
	EXPECT_EQ(0, scenarioSourceObjectiveGraphHasStageFlag(0, &has));
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: mission flags updated in graph runtime 'm.qvmission::objectives.json' "
							 "flags=0x00000010 backend=graph.mission.flags"));
	EXPECT_EQ(1u, mark.count("mission flags updated"));
	// The word still holds 0x30, but once it is marked unknown the query returns 0.
	s_ActiveScenarioGraphs.mission_stage_flags_valid = 0;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphHasStageFlag(0x10, &has));
}

TEST_F(ScenarioMissionRuntime, EveryPhaseChangeIsNotedAndARepeatIsNot)
{
	activate({ missionpkg::objective("obj_a", "all", kObjNode) });
	LogMark mark;
	// A phase is compared with the last one only. The second "active" is a repeat, while the one
	// after "complete" is a change, so five calls leave four notes.
	for (const char *p : { "active", "active", "complete", "active", "end" }) {
		// Only "end" starts with e and gets a reason. The others pass null, which is logged as
		// "runtime".
		EXPECT_EQ(1, scenarioSourceMissionGraphRecordPhase(p, p[0] == 'e' ? "mainEndStage" : nullptr));
	}
	const std::vector<std::string> notes = mark.matching("phase transition");
	// An ASSERT, because the checks below index the list up to notes[3].
	ASSERT_EQ(4u, notes.size());
	EXPECT_EQ("MISSION.GRAPH: phase transition from graph source 'm.qvmission::mission.graph.json' phase=active "
			  "reason=runtime backend=graph.mission.phase",
			notes[0]);
	EXPECT_NE(std::string::npos, notes[3].find("phase=end reason=mainEndStage"));
	EXPECT_EQ(0, scenarioSourceMissionGraphRecordPhase("", "x"));
	EXPECT_EQ(1u, mark.count(warning("phase", -1, "missing mission phase").c_str()));
	// The phase name is valid here; the table's four phase nodes in place of five cause the
	// refusal.
	activate({ missionpkg::objective("obj_a", "all", kObjNode) }, 4);
	EXPECT_EQ(0, scenarioSourceMissionGraphRecordPhase("active", "x"));
	EXPECT_EQ(1u, mark.count(warning("phase", -1, "missing mission phase source nodes").c_str()));
}

TEST_F(ScenarioMissionRuntime, InactiveRuntimeAnswersAtOnceAndLogsNothing)
{
	// There is no activate() in this test, so the runtime is as SetUp's reset left it.
	const Stream s(0, 15, { 26 });
	LogMark mark;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphIsActive());
	// While inactive, the recording calls report success and a check returns its status, but the
	// getters find nothing. The null pointer and the tag -1 below are accepted too, though an
	// active runtime refuses both with a warning.
	EXPECT_EQ(1, s_missionObjectiveGraphInsert(s.obj(), s.end()));
	scenarioSourceObjectiveGraphRecordInsert((objective *)s.obj());
	EXPECT_EQ(-1, scenarioSourceObjectiveGraphGetCriterionCount(0));
	s32 type = 5;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphGetCriterionType(0, 0, &type));
	objective_graph_operand op;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphGetCriterionOperand(0, 0, &op));
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordEvaluate(0, 1));
	EXPECT_EQ(2, scenarioSourceObjectiveGraphRecordCheck(12, 2));
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCriterionStatus(nullptr, 1));
	EXPECT_EQ(1, s_missionObjectiveGraphRecordObjectState(-1, 0, 0, 0));
	EXPECT_EQ(1, s_missionObjectiveGraphRecordStageFlags(0x10));
	s32 has = 3;
	EXPECT_EQ(0, scenarioSourceObjectiveGraphHasStageFlag(0x10, &has));
	EXPECT_EQ(0, has);
	scenarioSourceObjectiveGraphReportRuntimeMismatch(0, "evaluate", "x");
	EXPECT_EQ(1, scenarioSourceMissionGraphRecordPhase("active", "lvTick.start"));
	EXPECT_EQ(0u, mark.count("MISSION.GRAPH"));
}

TEST_F(ScenarioMissionRuntime, MismatchReportsWarnOnEveryCallWithDefaults)
{
	activate({ missionpkg::objective("obj_a", "all", kObjNode) });
	// An empty id is printed as '?', so warning() cannot build the text expected here.
	s_ActiveScenarioGraphs.mission_id[0] = '\0';
	LogMark mark;
	scenarioSourceObjectiveGraphReportRuntimeMismatch(0, "evaluate", "missing graph object state");
	scenarioSourceObjectiveGraphReportRuntimeMismatch(0, "evaluate", "missing graph object state");
	// A null action falls back to "validate" and an empty reason to "graph mismatch".
	scenarioSourceObjectiveGraphReportRuntimeMismatch(2, nullptr, "");
	EXPECT_EQ(2u, mark.count("MISSION.GRAPH: cannot evaluate runtime objective index 0 for '?' (missing graph object state)"));
	EXPECT_EQ(1u, mark.count("MISSION.GRAPH: cannot validate runtime objective index 2 for '?' (graph mismatch)"));
}

// This test does not use the fixture, so it starts its own bases and must reset the globals itself
// at the end.
TEST(ScenarioMissionRuntimeDeath, MissionStrictnessEndsTheProgramWithTheReport)
{
	// In this style the death statement runs in a newly started process that repeats the test up
	// to that point. Each statement therefore builds its whole state itself, and nothing it
	// changes reaches this process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const Row obj = missionpkg::objective("obj_a", "all", kObjNode);
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_mission_rt_strict");
				activate({ obj, crit("objective_complete_flags", "", "", "0x10") });
				assetSourceDebugSetOnlyType(ASSET_MISSION);
				const Stream s(0, 7, { 26 });
				s_missionObjectiveGraphInsert(s.obj(), s.end());
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: mission graph 'mod:mission_stage' cannot insert runtime objective "
							 "index 0 from public source (difficulty mask differs from graph source); refusing "
							 "legacy-only objective behavior."));
	// Under mission strictness the out-of-range check ends the program instead of handing the
	// status back.
	EXPECT_EXIT(
			{
				romtest::startBase("scenario_mission_rt_strict_check");
				activate({ obj });
				assetSourceDebugSetOnlyType(ASSET_MISSION);
				scenarioSourceObjectiveGraphRecordCheck(12, 1);
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: mission graph 'mod:mission_stage' has no objective node for runtime "
							 "objective index 12 (nodes=1); refusing legacy-only objective result."));
	// Strictness for scenarios (30) leaves mission failures warnings.
	romtest::startBase("scenario_mission_rt_other_type");
	// This part runs in the test's own process, so the strictness set below really does stay until
	// it is cleared.
	activate({ obj });
	assetSourceDebugSetOnlyType(ASSET_SCENARIO);
	LogMark mark;
	EXPECT_EQ(1, scenarioSourceObjectiveGraphRecordCheck(12, 1));
	EXPECT_EQ(1u, mark.count("runtime objective index 12 is outside"));
	assetSourceDebugSetOnlyType(0);
	s_resetActiveScenarioGraphs();
}

} // namespace
