// The gates of the running character's timer through the character library's handlers, as a table: per gate the
// inactive graph (the legacy path), a success with its note, the refusals (no character, no AI lists, a legacy
// character) and the branch edges; then the node counts, the note once per activation and the differential against
// the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "game/chr.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr u32 TIMER_ON = CHRH_TIMERON;

struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("reset_timer", { 0x00b7, json::array() });
		addList("pause_timer", { 0x00b8, json::array() });
		addList("resume_timer", { 0x00b9, json::array() });
		addList("if_timer_stopped", { 0x00ba, { 7 } });
		addList("if_timer_greater_than_random", { 0x00bb, { 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";

std::string note(const std::string &kind, s32 chrnum, const std::string &fields = "")
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr_rows=6 target_chr=" + std::to_string(chrnum) + fields
			+ " source={ai} backend=graph.ai.action." + kind + "+ai/ailists.json";
}

/* The running character with its timer, hidden flags and random byte set. */
airows::Setup timer(s32 chrnum, s16 timer60, u32 hidden, u8 random = 0, bool noAiLists = false)
{
	return runsWith(chrnum, [=](aigate::World &, chrdata *c) {
		c->timer60 = timer60;
		c->hidden = hidden;
		c->random = random;
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	});
}

std::function<void(aigate::World &)> chrIs(s32 chrnum, s16 timer60, u32 hidden)
{
	return [=](aigate::World &w) {
		EXPECT_EQ(w.chr(chrnum)->timer60, timer60);
		EXPECT_EQ(w.chr(chrnum)->hidden, hidden);
	};
}

std::vector<Row> actionRows()
{
	std::vector<Row> r;
	// reset_timer
	r.push_back({ "reset_timer", "reset_timer", timer(C10, 90, TIMER_ON | 1), {}, End::Consumed,
			note("reset_timer", C10), {}, false, chrIs(C10, 0, TIMER_ON | 1) });
	r.push_back({ "reset_timer: inactive", "reset_timer", timer(C10, 90, TIMER_ON | 1), {}, End::Consumed, "", {},
			true, chrIs(C10, 0, TIMER_ON | 1) });
	r.push_back({ "reset_timer: no running character", "reset_timer", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	r.push_back({ "reset_timer: no AI lists leaves the timer", "reset_timer", timer(C10, 90, 0, 0, true), {},
			End::Consumed, "", { NO_AI }, false, chrIs(C10, 90, 0) });
	// The state check takes any running character once the AI lists are there, one outside the setup rows too.
	r.push_back({ "reset_timer: a character outside the setup rows is served", "reset_timer",
			timer(LEGACY_CHR, 90, 0), {}, End::Consumed, note("reset_timer", LEGACY_CHR), {}, false,
			chrIs(LEGACY_CHR, 0, 0) });
	// pause_timer, resume_timer: bit 0x40 only
	r.push_back({ "pause_timer clears the running bit only", "pause_timer", timer(C10, 30, TIMER_ON | 0x81), {},
			End::Consumed, note("pause_timer", C10), {}, false, chrIs(C10, 30, 0x81) });
	r.push_back({ "pause_timer: inactive", "pause_timer", timer(C10, 30, TIMER_ON | 0x81), {}, End::Consumed, "", {},
			true, chrIs(C10, 30, 0x81) });
	r.push_back({ "pause_timer: no AI lists", "pause_timer", timer(C10, 30, TIMER_ON, 0, true), {}, End::Consumed,
			"", { NO_AI }, false, chrIs(C10, 30, TIMER_ON) });
	r.push_back({ "resume_timer sets the running bit", "resume_timer", timer(C11, 30, 0x01), {}, End::Consumed,
			note("resume_timer", C11), {}, false, chrIs(C11, 30, TIMER_ON | 0x01) });
	r.push_back({ "resume_timer: inactive", "resume_timer", timer(C11, 30, 0x01), {}, End::Consumed, "", {}, true,
			chrIs(C11, 30, TIMER_ON | 0x01) });
	r.push_back({ "resume_timer: no running character", "resume_timer", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	return r;
}

std::vector<Row> testRows()
{
	std::vector<Row> r;
	// if_timer_stopped: a never-restarted timer (bit clear) is stopped
	r.push_back({ "if_timer_stopped: a never-started timer is stopped", "if_timer_stopped", timer(C10, 0, 0), {},
			End::Taken, note("if_timer_stopped", C10, " result=1"), {} });
	r.push_back({ "if_timer_stopped: inactive", "if_timer_stopped", timer(C10, 0, 0), {}, End::Taken, "", {}, true });
	r.push_back({ "if_timer_stopped: running", "if_timer_stopped", timer(C10, 0, TIMER_ON), {}, End::Consumed,
			note("if_timer_stopped", C10, " result=0"), {} });
	r.push_back({ "if_timer_stopped: running, inactive", "if_timer_stopped", timer(C10, 0, TIMER_ON), {},
			End::Consumed, "", {}, true });
	r.push_back({ "if_timer_stopped: no running character takes the false branch", "if_timer_stopped", nobody(), {},
			End::Consumed, "", { "missing chr" } });
	r.push_back({ "if_timer_stopped: no AI lists takes the false branch", "if_timer_stopped",
			timer(C10, 0, 0, 0, true), {}, End::Consumed, "", { NO_AI } });
	r.push_back({ "if_timer_stopped: a character outside the setup rows is served", "if_timer_stopped",
			timer(LEGACY_CHR, 0, 0), {}, End::Taken, note("if_timer_stopped", LEGACY_CHR, " result=1"), {} });
	// if_timer_greater_than_random: strictly above the random byte, in seconds
	r.push_back({ "if_timer_greater_than_random: above", "if_timer_greater_than_random", timer(C10, 600, TIMER_ON, 5),
			{}, End::Taken, note("if_timer_greater_than_random", C10, " timer=10.000001 random=5 result=1"), {} });
	r.push_back({ "if_timer_greater_than_random: above, inactive", "if_timer_greater_than_random",
			timer(C10, 600, TIMER_ON, 5), {}, End::Taken, "", {}, true });
	// The timer is 60ths times the single-precision sixtieth, as the legacy test reads it: 300 is just above 5.
	r.push_back({ "if_timer_greater_than_random: 300 sixtieths are above 5", "if_timer_greater_than_random",
			timer(C10, 300, TIMER_ON, 5), {}, End::Taken, "-", {} });
	r.push_back({ "if_timer_greater_than_random: 300 sixtieths, inactive", "if_timer_greater_than_random",
			timer(C10, 300, TIMER_ON, 5), {}, End::Taken, "", {}, true });
	r.push_back({ "if_timer_greater_than_random: below does not branch", "if_timer_greater_than_random",
			timer(C10, 299, TIMER_ON, 5), {}, End::Consumed, "-", {} });
	r.push_back({ "if_timer_greater_than_random: below, inactive", "if_timer_greater_than_random",
			timer(C10, 299, TIMER_ON, 5), {}, End::Consumed, "", {}, true });
	r.push_back({ "if_timer_greater_than_random: a stopped timer still counts", "if_timer_greater_than_random",
			timer(C10, 600, 0, 5), {}, End::Taken, "-", {} });
	r.push_back({ "if_timer_greater_than_random: random 255", "if_timer_greater_than_random",
			timer(C10, 0x7fff, TIMER_ON, 255), {}, End::Taken, "-", {} });
	r.push_back({ "if_timer_greater_than_random: no running character", "if_timer_greater_than_random", nobody(), {},
			End::Consumed, "", { "missing chr" } });
	r.push_back({ "if_timer_greater_than_random: no AI lists", "if_timer_greater_than_random",
			timer(C10, 600, TIMER_ON, 5, true), {}, End::Consumed, "", { NO_AI } });
	return r;
}

} // namespace

class ScenarioAiTimerGates : public airows::RowTest {
protected:
	std::vector<std::string> timerState()
	{
		std::vector<std::string> out;
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " timer60=" + std::to_string(c.timer60)
					+ " hidden=" + std::to_string(c.hidden) + " random=" + std::to_string(c.random));
		}
		return out;
	}
};

TEST_F(ScenarioAiTimerGates, TimerActionRows)
{
	runRows(actionRows());
}

TEST_F(ScenarioAiTimerGates, TimerTestRows)
{
	runRows(testRows());
}

TEST_F(ScenarioAiTimerGates, TheNoteIsWrittenOncePerActivation)
{
	expectNoteOncePerActivation({ { "reset_timer", C10, C11, "SCENARIO.GRAPH: AI action reset_timer " },
					    { "if_timer_stopped", C10, C11, "SCENARIO.GRAPH: AI action if_timer_stopped " } },
			[this] {
				EXPECT_EQ(S().ai_action_reset_timer_logged, 1);
				EXPECT_EQ(S().ai_action_if_timer_stopped_logged, 1);
			});
}

TEST_F(ScenarioAiTimerGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	const std::vector<NodeCountCase> cases = {
		{ "reset_timer", &scenario_source_graph_state::level_ai_reset_timer_node_count,
				"missing scenario.ai.action.reset_timer node" },
		{ "pause_timer", &scenario_source_graph_state::level_ai_pause_timer_node_count,
				"missing scenario.ai.action.pause_timer node" },
		{ "resume_timer", &scenario_source_graph_state::level_ai_resume_timer_node_count,
				"missing scenario.ai.action.resume_timer node" },
		{ "if_timer_stopped", &scenario_source_graph_state::level_ai_if_timer_stopped_node_count,
				"missing scenario.ai.action.if_timer_stopped node" },
		{ "if_timer_greater_than_random",
				&scenario_source_graph_state::level_ai_if_timer_greater_than_random_node_count,
				"missing scenario.ai.action.if_timer_greater_than_random node" },
	};
	// A stopped timer far past the random byte: either test would branch if the gate went on.
	const airows::Setup setup = timer(C10, 600, 0, 5);
	const Watch unchanged = [this] {
		const std::vector<std::string> before = timerState();
		return [this, before] { EXPECT_EQ(timerState(), before); };
	};
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(cases, count, setup, unchanged);
	}
}

TEST_F(ScenarioAiTimerGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	for (const char *list :
			{ "reset_timer", "pause_timer", "resume_timer", "if_timer_stopped", "if_timer_greater_than_random" }) {
		for (u32 hidden : { 0u, TIMER_ON, TIMER_ON | 0x81u }) {
			for (s16 timer60 : { (s16)0, (s16)299, (s16)300, (s16)301 }) {
				expectSameAsLegacyBy(list, timer(C11, timer60, hidden, 5), { [this] { return timerState(); } });
			}
		}
	}
}
