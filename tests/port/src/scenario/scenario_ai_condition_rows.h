#ifndef QV_TESTS_SCENARIO_AI_CONDITION_ROWS_H
#define QV_TESTS_SCENARIO_AI_CONDITION_ROWS_H
/*
 * Rows of the AI condition gates run through the character library's own
 * handlers (the interpreter's command table): each row builds a world, sets
 * the senses the queries answer, runs one command of the generated package
 * with a running character and names where the offset ends, the note line
 * and the warnings; a check may look at the world after. Rows marked
 * "same" are run again with the graph inactive and must end at the same
 * offset with the same queries asked.
 */
#include "scenario_ai_test_util.h"

#include <functional>

#include "ai_gate_senses.h"
#include "game/chrai.h"

/* The interpreter's command table, filled once (the character library's own header holds it). */
extern "C" void chraiInitCommands(void);

namespace aitest {

/* Where the offset ends: past the command, or at label 7 (after the command and a 2-byte yield). */
enum class End { Consumed, Taken };

struct CondRow {
	std::string name;
	std::string list;
	std::function<void(aigate::World &, chrdata **)> setup;
	End end;
	std::string note;                  // the note line, "" for none, "-" unchecked
	std::vector<std::string> warnings; // reasons of the failure reports, in order
	bool inactive = false;             // run with no active graph (the legacy path)
	bool same = false;                 // the legacy path ends the same way with the same queries
	std::function<void(aigate::World &)> check = nullptr;
};

inline std::function<void(aigate::World &, chrdata **)> running(s32 chrnum,
		std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return [chrnum, more](aigate::World &w, chrdata **c) {
		*c = chrnum < 0 ? nullptr : w.chr(chrnum);
		if (more) {
			more(w, *c);
		}
	};
}

/* A list of one command: [opcode, operand bytes], then the harness's yield, label 7 and end. */
inline void condList(const std::string &ref, int opcode, std::vector<int> bytes)
{
	addList(ref, json::array({ opcode, bytes }));
}

class ConditionGates : public GateTest {
protected:
	void SetUp() override
	{
		GateTest::SetUp();
		aigate::sensesReset();
		chraiInitCommands();
	}
	void TearDown() override
	{
		chraiForgetStageLists();
		aigate::sensesReset();
		GateTest::TearDown();
	}

	void freshWorld(bool active)
	{
		restore();
		aigate::fakesReset();
		aigate::sensesReset();
		world.build();
		if (!active) {
			memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
		}
	}

	/* Runs the command at the start of the list through the character library's handler. */
	void runHandler(const std::string &ref, chrdata *chr)
	{
		auto it = shared().lists.find(ref);
		ASSERT_NE(it, shared().lists.end()) << ref;
		// The interpreter finds a list's labels only in a list it knows.
		static s32 ids = 1500;
		u8 *list = chraiRegisterList(it->second.data(), (u32)it->second.size(), ids++);
		ASSERT_EQ(list, it->second.data());
		g_Vars.ailist = list;
		g_Vars.aioffset = 0;
		g_Vars.chrdata = chr;
		g_Vars.hovercar = nullptr;
		const u16 opcode = (u16)((g_Vars.ailist[0] << 8) | g_Vars.ailist[1]);
		ASSERT_NE(g_CommandPointers[opcode], nullptr);
		g_CommandPointers[opcode]();
	}

	u32 expectedEnd(const CondRow &row)
	{
		const u32 len = chraiGetCommandLength(g_Vars.ailist, 0);
		return row.end == End::Consumed ? len : len + 2;
	}

	/* One row: the offset, the warnings, the note once, nothing written by an inactive graph, the check. */
	void runRow(const CondRow &row)
	{
		SCOPED_TRACE(row.name + " [" + row.list + "]");
		freshWorld(!row.inactive);
		chrdata *chr = nullptr;
		row.setup(world, &chr);
		LogMark mark;
		runHandler(row.list, chr);
		EXPECT_EQ(g_Vars.aioffset, expectedEnd(row));
		const std::vector<std::string> got = reasons(mark);
		EXPECT_EQ(got, row.warnings);
		if (row.note != "-") {
			const std::string note = paths(row.note);
			if (note.empty()) {
				EXPECT_EQ(mark.matching("SCENARIO.GRAPH:").size(), got.size()) << "no note line";
			} else {
				EXPECT_EQ(scnstage::count(mark, note), 1u) << note;
			}
		}
		if (row.inactive) {
			EXPECT_EQ(mark.count("SCENARIO.GRAPH:"), 0u) << "an inactive graph writes nothing";
		}
		if (row.check) {
			row.check(world);
		}
	}

	/* Every AI log-once flag set, as the notes leave them. */
	void markNoted()
	{
		s32 n = 0;
		const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
		for (s32 i = 0; i < n; i++) {
			if (kinds[i].flag_member) {
				*(s32 *)((u8 *)&S() + kinds[i].flag_offset) = 1;
			}
		}
	}

	/* An active row once its note is written (the gates' quick paths): the same end, the same warnings, no note. */
	void runRowNoted(const CondRow &row)
	{
		if (row.inactive) {
			return;
		}
		SCOPED_TRACE(row.name + " [" + row.list + "], noted");
		freshWorld(true);
		chrdata *chr = nullptr;
		row.setup(world, &chr);
		markNoted();
		LogMark mark;
		runHandler(row.list, chr);
		EXPECT_EQ(g_Vars.aioffset, expectedEnd(row));
		EXPECT_EQ(reasons(mark), row.warnings);
		EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI condition"), 0u);
		if (row.check) {
			row.check(world);
		}
	}

	/* A "same" row with the graph inactive and active: the same end and the same queries, in order. */
	void runDifferential(const CondRow &row)
	{
		SCOPED_TRACE(row.name + " [" + row.list + "]");
		u32 ends[2];
		std::vector<std::string> calls[2];
		for (int active = 0; active < 2; active++) {
			freshWorld(active);
			chrdata *chr = nullptr;
			row.setup(world, &chr);
			aigate::senses().record = true;
			runHandler(row.list, chr);
			ends[active] = g_Vars.aioffset;
			calls[active] = aigate::senses().calls;
			for (const std::string &c : aigate::fakes().calls) {
				calls[active].push_back(c);
			}
		}
		EXPECT_EQ(ends[0], ends[1]);
		EXPECT_EQ(calls[0], calls[1]);
	}
};

} // namespace aitest

#endif
