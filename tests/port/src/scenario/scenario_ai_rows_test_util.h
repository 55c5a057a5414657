#ifndef QV_TESTS_SCENARIO_AI_ROWS_TEST_UTIL_H
#define QV_TESTS_SCENARIO_AI_ROWS_TEST_UTIL_H
/*
 * Rows of the AI graph gate harness run through the character library's
 * own handlers: the command at the start of a list of the generated package
 * is dispatched to its handler (the interpreter's table, by opcode) with the
 * running character or vehicle set, and the row names the recorded calls in
 * order, where the offset ends, the note line and the warnings; a check may
 * look at the world after the run. Used by the gate tests of pads, paths,
 * cover and squads and of target movement and perception.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai_gate_squad_fakes.h"
#include "game/chrai.h"
#include "scenario_ai_test_util.h"

#define AI_COMMAND(opcode, name) extern "C" s32 name(void);
#include "../../../../src/game/chr/chraicommands_list.h"
#undef AI_COMMAND

namespace airows {

/* The handler of an opcode, from the interpreter's list of built commands. */
inline s32 (*handler(u16 opcode))(void)
{
	static const std::map<u16, s32 (*)(void)> table = {
#define AI_COMMAND(opcode, name) { (u16)(opcode), name },
#include "../../../../src/game/chr/chraicommands_list.h"
#undef AI_COMMAND
	};
	auto it = table.find(opcode);
	return it == table.end() ? nullptr : it->second;
}

/* Where the offset ends: past the command, or at label 7 (after the command and a 2-byte yield). */
enum class End { Consumed, Taken };

using Setup = std::function<void(aigate::World &, chrdata **, chopperobj **)>;

struct Row {
	const char *name;
	const char *list;
	Setup setup;
	std::vector<std::string> calls;
	End end;
	std::string note;                  // the note line, "" for none, "-" unchecked
	std::vector<std::string> warnings; // reasons of the failure reports, in order
	bool inactive = false;             // run with no active graph (the legacy path)
	std::function<void(aigate::World &)> check = nullptr;
};

inline Setup runs(s32 chrnum)
{
	return [chrnum](aigate::World &w, chrdata **chr, chopperobj **) { *chr = w.chr(chrnum); };
}

inline Setup nobody()
{
	return [](aigate::World &, chrdata **, chopperobj **) {};
}

/* runs(chrnum) and then more settings. */
inline Setup runsWith(s32 chrnum, std::function<void(aigate::World &, chrdata *)> more)
{
	return [chrnum, more](aigate::World &w, chrdata **chr, chopperobj **) {
		*chr = w.chr(chrnum);
		more(w, *chr);
	};
}

class RowTest : public aitest::GateTest {
protected:
	void SetUp() override
	{
		GateTest::SetUp();
		aigate::squadFakes() = aigate::SquadFakes();
	}

	void TearDown() override
	{
		chraiForgetStageLists();
		GateTest::TearDown();
	}

	void freshWorld(bool active = true, const aigate::WorldLayout &layout = aigate::WorldLayout())
	{
		restore();
		aigate::fakesReset();
		aigate::squadFakes() = aigate::SquadFakes();
		world.build(layout);
		if (!active) {
			memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
		}
	}

	/* paths(), and "{paths}", "{waypoints}", "{waygroups}" too. */
	std::string allPaths(std::string text)
	{
		const std::pair<const char *, const char *> keys[] = { { "{paths}", S().paths_path },
			{ "{waypoints}", S().waypoints_path }, { "{waygroups}", S().waygroups_path } };
		for (const auto &k : keys) {
			for (size_t at; (at = text.find(k.first)) != std::string::npos;) {
				text.replace(at, strlen(k.first), k.second);
			}
		}
		return paths(text);
	}

	/* Runs the first command of list ref through its handler. */
	void runHandler(const std::string &ref, chrdata *chr, chopperobj *hovercar)
	{
		auto it = aitest::shared().lists.find(ref);
		ASSERT_NE(it, aitest::shared().lists.end()) << ref;
		// The interpreter finds labels within a list it knows the length of.
		chraiForgetStageLists();
		ASSERT_EQ(chraiRegisterList(it->second.data(), (u32)it->second.size(), 1025), it->second.data());
		g_Vars.ailist = it->second.data();
		g_Vars.aioffset = 0;
		g_Vars.chrdata = chr;
		g_Vars.hovercar = hovercar;
		const u16 opcode = (u16)((g_Vars.ailist[0] << 8) | g_Vars.ailist[1]);
		s32 (*h)(void) = handler(opcode);
		ASSERT_NE(h, nullptr) << "no handler for " << opcode;
		h();
	}

	void runRow(const Row &row, const aigate::WorldLayout &layout = aigate::WorldLayout())
	{
		SCOPED_TRACE(std::string(row.name) + " [" + row.list + "]");
		freshWorld(!row.inactive, layout);
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		row.setup(world, &chr, &hovercar);
		LogMark mark;
		runHandler(row.list, chr, hovercar);
		const u32 len = chraiGetCommandLength(g_Vars.ailist, 0);
		EXPECT_EQ(g_Vars.aioffset, row.end == End::Consumed ? len : len + 2);
		EXPECT_EQ(aigate::fakes().calls, row.calls);
		const std::vector<std::string> graph = mark.matching("SCENARIO.GRAPH:");
		std::vector<std::string> warnings;
		for (const std::string &l : graph) {
			if (l.find("SCENARIO.GRAPH: cannot ") == 0) {
				warnings.push_back(l);
			}
		}
		EXPECT_EQ(warnings.size(), row.warnings.size());
		for (size_t i = 0; i < warnings.size() && i < row.warnings.size(); i++) {
			EXPECT_NE(warnings[i].find("(" + row.warnings[i] + ")"), std::string::npos) << warnings[i];
		}
		if (row.note != "-") {
			const std::string note = allPaths(row.note);
			if (note.empty()) {
				EXPECT_EQ(graph.size(), warnings.size()) << "no note line";
			} else {
				EXPECT_EQ(scnstage::count(mark, note), 1u) << note << "\n got: " << (graph.empty() ? "" : graph.back());
			}
		}
		if (row.inactive) {
			EXPECT_TRUE(graph.empty()) << "an inactive graph writes nothing";
		}
		if (row.check) {
			row.check(world);
		}
	}

	void runRows(const std::vector<Row> &rows, const aigate::WorldLayout &layout = aigate::WorldLayout())
	{
		for (const Row &row : rows) {
			runRow(row, layout);
		}
	}

	/* A list run twice in one activation, by the characters first and second, writes its note once. */
	struct NoteRun {
		const char *list;
		s32 first;
		s32 second;
		const char *note; // the note line's start
	};

	/* Every run notes once; after a new activation the first list notes again. counted, when given, looks at the
	 * state's own count of the notes before the new activation. */
	void expectNoteOncePerActivation(const std::vector<NoteRun> &runs, const std::function<void()> &counted = nullptr)
	{
		ASSERT_FALSE(runs.empty());
		LogMark mark;
		for (const NoteRun &r : runs) {
			runHandler(r.list, world.chr(r.first), nullptr);
			runHandler(r.list, world.chr(r.second), nullptr);
		}
		for (const NoteRun &r : runs) {
			EXPECT_EQ(mark.count(r.note), 1u) << r.note;
		}
		if (counted) {
			counted();
		}
		aitest::reactivate();
		world.build();
		LogMark again;
		runHandler(runs[0].list, world.chr(runs[0].first), nullptr);
		EXPECT_EQ(again.count(runs[0].note), 1u) << runs[0].note;
	}

	/* A command whose node count is set to a value other than one. */
	struct NodeCountCase {
		const char *list;
		s32 scenario_source_graph_state::*count;
		const char *reason;
	};

	/* Before each run watch looks at the world and gives the check of what must not have changed after it. */
	using Watch = std::function<std::function<void()>()>;

	/* Each case, in a fresh world prepared by setup and with its node count set to count, reports its one reason and
	 * ends its offset past the command plus extra (2 for a test that still takes its branch). */
	void expectNodeCountReported(const std::vector<NodeCountCase> &cases, s32 count, const airows::Setup &setup,
			const Watch &watch, u32 extra = 0)
	{
		for (const NodeCountCase &c : cases) {
			SCOPED_TRACE(c.list);
			freshWorld();
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			setup(world, &chr, &hovercar);
			S().*c.count = count;
			const std::function<void()> unchanged = watch();
			LogMark mark;
			runHandler(c.list, chr, hovercar);
			EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0) + extra);
			EXPECT_EQ(reasons(mark), std::vector<std::string>({ c.reason }));
			unchanged();
		}
	}

	/* The character fields these commands write, of every character of the world. */
	std::vector<std::string> chrState()
	{
		std::vector<std::string> out;
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " pad=" + std::to_string(c.padpreset1)
					+ " preset=" + std::to_string(c.chrpreset1) + " action=" + std::to_string(c.myaction)
					+ " orders=" + std::to_string(c.orders) + " listening=" + std::to_string(c.listening)
					+ " squadron=" + std::to_string(c.squadron) + " path=" + std::to_string(c.path));
		}
		return out;
	}

	/* A view of the world after a run, compared between the legacy and the graph run. */
	using State = std::function<std::vector<std::string>()>;

	/* The calls, the end offset and each of the states after a list run with the graph inactive and active, for the
	 * same setup; before, when given, runs on each fresh world ahead of setup. */
	void expectSameAsLegacyBy(const std::string &list, const airows::Setup &setup, const std::vector<State> &states,
			const std::function<void()> &before = nullptr)
	{
		SCOPED_TRACE(list);
		std::vector<std::string> traces[2];
		std::vector<std::vector<std::string>> seen[2];
		u32 offsets[2] = {};
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0);
			if (before) {
				before();
			}
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			setup(world, &chr, &hovercar);
			runHandler(list, chr, hovercar);
			traces[active] = aigate::fakes().calls;
			offsets[active] = g_Vars.aioffset;
			for (const State &state : states) {
				seen[active].push_back(state());
			}
		}
		EXPECT_EQ(traces[0], traces[1]);
		EXPECT_EQ(offsets[0], offsets[1]);
		for (size_t i = 0; i < states.size(); i++) {
			EXPECT_EQ(seen[0][i], seen[1][i]) << "state " << i;
		}
	}

	/* expectSameAsLegacyBy, comparing the characters' fields. */
	void expectSameAsLegacy(const std::string &list, const airows::Setup &setup)
	{
		expectSameAsLegacyBy(list, setup, { [this] { return chrState(); } });
	}
};

} // namespace airows

#endif
