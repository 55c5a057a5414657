// The gates of the stage's countdown timer and of the save file's flags through the character library's handlers, as
// a table: per gate the inactive graph (the legacy path), a success with its note, the refusal of the AI lists and the
// edges (300 seconds stored as 18,000 sixtieths, a value exactly at the limit, a running or stopped countdown, a flag
// set or clear, a flag beyond the file's); then the node counts, the note once per activation and the differential
// against the legacy path. The countdown is a recording fake of this test; the flags are the game file's own.
#include "scenario_ai_rows_test_util.h"

#include <string.h>

#include <deque>

#include "game/gamefile.h"

namespace {

/* The countdown as the props' library keeps it (not linked here). */
struct Countdown {
	// Holds one bit per reason for hiding the timer. A call with visible set clears the given bits
	// and one without sets them, so off = 5 with reason 1 shown leaves 4, and the timer stays
	// hidden for the other reason.
	u32 off = 0;
	// Counted in sixtieths of a second, as the setter receives it: 300 seconds is 300 * 60 =
	// 18,000.
	f32 value60 = 0.0f;
	s32 running = 0;
} s_Countdown;

// The same text serves in the recorded calls and in the row names, so the three decimals are part
// of what the rows expect: 18000.0f becomes "18000.000".
std::string s_f(f32 v)
{
	char text[32];
	snprintf(text, sizeof(text), "%.3f", v);
	return text;
}

} // namespace

extern "C" {

// Records the call and then also applies it, so that a row can check both the arguments and the
// state they leave behind.
void countdownTimerSetVisible(u32 reason, s32 visible)
{
	QV_GATE_CALL("countdownTimerSetVisible(" + std::to_string(reason) + "," + std::to_string(visible) + ")");
	// The reason works as a mask: only its own bits change. With off = 0, hiding for reason 1
	// gives 1; with off = 5, showing for reason 1 gives 4.
	s_Countdown.off = visible ? s_Countdown.off & ~reason : s_Countdown.off | reason;
}

// Takes sixtieths, not seconds; the conversion must already have happened when the call arrives
// here.
void countdownTimerSetValue60(f32 value)
{
	QV_GATE_CALL("countdownTimerSetValue60(" + s_f(value) + ")");
	s_Countdown.value60 = value;
}

void countdownTimerSetRunning(s32 running)
{
	QV_GATE_CALL("countdownTimerSetRunning(" + std::to_string(running) + ")");
	s_Countdown.running = running;
}

// Reading is recorded too. The test rows can thus demand the question itself, and the node count
// test can demand that nothing was asked.
s32 countdownTimerIsRunning(void)
{
	QV_GATE_CALL("countdownTimerIsRunning()");
	return s_Countdown.running;
}

f32 countdownTimerGetValue60(void)
{
	QV_GATE_CALL("countdownTimerGetValue60()");
	return s_Countdown.value60;
}

} // extern "C"

namespace {

using airows::End;
using airows::Row;
using json = nlohmann::json;

constexpr u32 FLAG = 0x28;     // a flag of the file's fifth byte
constexpr u32 FAR_FLAG = 0xff; // beyond the file's 80 flags

// Fills the table of named command lists while the program's static objects are set up, before any
// test runs, because the rows refer to the lists by name alone. The test environment has to be
// added this early too: GoogleTest wants it before the tests start, and it takes ownership of the
// object.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// Each entry is the command's number followed by its operand bytes; this command has none.
		addList("show_countdown_timer", { 0x00be, json::array() });
		addList("hide_countdown_timer", { 0x00bf, json::array() });
		// 0x01 0x2c: 300 seconds.
		addList("set_countdown_timer", { 0x00c0, { 0x01, 0x2c } });
		addList("stop_countdown_timer", { 0x00c1, json::array() });
		addList("start_countdown_timer", { 0x00c2, json::array() });
		// The 7 is the label to go to when the test holds. A row expects End::Taken for that
		// branch and End::Consumed when the list simply moves past the command.
		addList("if_countdown_timer_stopped", { 0x00c3, { 7 } });
		// The limit comes as two bytes, high byte first, in seconds: 0x01 * 256 + 0x2c = 256 + 44
		// = 300. The label follows it.
		addList("if_countdown_timer_less_than", { 0x00c4, { 0x01, 0x2c, 7 } });
		addList("if_countdown_timer_greater_than", { 0x00c5, { 0x01, 0x2c, 7 } });
		addList("set_savefile_flag", { 0x0190, { FLAG } });
		addList("unset_savefile_flag", { 0x0191, { FLAG } });
		addList("if_savefile_flag_set", { 0x0192, { FLAG, 7 } });
		addList("if_savefile_flag_unset", { 0x0193, { FLAG, 7 } });
		// The same commands as above under names of their own, with a flag number of 255 where the
		// file holds 80.
		addList("set_savefile_flag_far", { 0x0190, { FAR_FLAG } });
		addList("if_savefile_flag_set_far", { 0x0192, { FAR_FLAG, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// The reason a gate reports when stage() has emptied the path of the AI lists.
const std::string NO_AI = "missing ai/ailists.json source";

/* A row's name built from parts, kept for the test program's life. */
const char *intern(const std::string &text)
{
	// A deque leaves its existing elements where they are when one is added at the end, so the
	// pointers handed out earlier stay valid. A vector could move its strings as it grows, and the
	// names of earlier rows would then dangle.
	static std::deque<std::string> texts;
	texts.push_back(text);
	return texts.back().c_str();
}

// The fields must bring their own leading space, since nothing is put between them and the kind: "
// flag=0x28" gives "set_savefile_flag flag=0x28 source={ai} ...". The kind appears twice, the
// second time in the backend's name. {ai} stays in the text as it is here.
std::string note(const std::string &kind, const std::string &fields = "")
{
	return "SCENARIO.GRAPH: AI action " + kind + fields + " source={ai} backend=graph.ai.action." + kind
			+ "+ai/ailists.json";
}

/* The countdown's state and the file's flags before a run (the flag set or clear); no AI lists when asked. */
airows::Setup stage(f32 value60, s32 running, u32 off, bool flagSet = false, bool noAiLists = false)
{
	// The values are captured by copy, so the setup can be kept in a row and run again after
	// stage() has returned. It leaves the character and chopper pointers alone, as these gates
	// work on global state.
	return [=](aigate::World &, chrdata **, chopperobj **) {
		// The order changes here: stage() takes value, running, off, while the struct holds off,
		// value, running.
		s_Countdown = Countdown{ off, value60, running };
		// Cleared before every run, or a flag set by an earlier row would decide the result of a
		// later one.
		memset(g_GameFile.flags, 0, sizeof(g_GameFile.flags));
		if (flagSet) {
			// Set through the game file's own function, so that this test need not know which byte
			// and bit hold the flag.
			gamefileSetFlag(FLAG);
		}
		if (noAiLists) {
			// An empty path is how the graph state says that a source is absent; the gate then
			// refuses with NO_AI.
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	};
}

// Compares the floats exactly. That works because the values in these rows, such as 5, 600 and
// 18,000, are whole numbers a float holds without rounding.
std::function<void(aigate::World &)> countdownIs(f32 value60, s32 running, u32 off)
{
	return [=](aigate::World &) {
		EXPECT_EQ(s_Countdown.value60, value60);
		EXPECT_EQ(s_Countdown.running, running);
		EXPECT_EQ(s_Countdown.off, off);
	};
}

// The comparison with 0 comes first, so any nonzero answer counts as set.
std::function<void(aigate::World &)> flagIs(bool set)
{
	return [=](aigate::World &) { EXPECT_EQ(gamefileHasFlag(FLAG) != 0, set); };
}

// Most gates get three rows: active with a note, inactive with the same call but no note, and
// without AI lists, where no call is made and the countdown keeps its state. The list moves past
// the command in each of them, so only the calls, the reasons and the final state tell a refusal
// from a success.
std::vector<Row> countdownActionRows()
{
	std::vector<Row> r;
	// Two reasons hide the timer, 1 and 4. Showing it for reason 1 must leave 4; a gate that
	// cleared the whole field would leave 0 and fail.
	const airows::Setup hidden = stage(600.0f, 0, 1 | 4);
	r.push_back({ "show_countdown_timer clears the AI's reason only", "show_countdown_timer", hidden,
			{ "countdownTimerSetVisible(1,1)" }, End::Consumed, note("show_countdown_timer"), {}, false,
			countdownIs(600.0f, 0, 4) });
	r.push_back({ "show_countdown_timer: inactive", "show_countdown_timer", hidden,
			{ "countdownTimerSetVisible(1,1)" }, End::Consumed, "", {}, true, countdownIs(600.0f, 0, 4) });
	// The timer starts hidden for reason 1 and must still be hidden afterwards, which shows that
	// the refusal came before the call.
	r.push_back({ "show_countdown_timer: no AI lists", "show_countdown_timer", stage(600.0f, 0, 1, false, true), {},
			End::Consumed, "", { NO_AI }, false, countdownIs(600.0f, 0, 1) });
	r.push_back({ "hide_countdown_timer", "hide_countdown_timer", stage(600.0f, 0, 0),
			{ "countdownTimerSetVisible(1,0)" }, End::Consumed, note("hide_countdown_timer"), {}, false,
			countdownIs(600.0f, 0, 1) });
	r.push_back({ "hide_countdown_timer: inactive", "hide_countdown_timer", stage(600.0f, 0, 0),
			{ "countdownTimerSetVisible(1,0)" }, End::Consumed, "", {}, true, countdownIs(600.0f, 0, 1) });
	r.push_back({ "hide_countdown_timer: no AI lists", "hide_countdown_timer", stage(600.0f, 0, 0, false, true), {},
			End::Consumed, "", { NO_AI }, false, countdownIs(600.0f, 0, 0) });
	// 0x01 0x2c: 300 seconds, stored as 18,000 sixtieths.
	r.push_back({ "set_countdown_timer: 0x01 0x2c is 18,000 sixtieths", "set_countdown_timer", stage(5.0f, 1, 0),
			{ "countdownTimerSetValue60(18000.000)" }, End::Consumed, note("set_countdown_timer", " seconds=300.000000"),
			{}, false, countdownIs(18000.0f, 1, 0) });
	// The value starts at 5 and the countdown is running, so the row also shows that setting the
	// time does not stop it.
	r.push_back({ "set_countdown_timer: inactive", "set_countdown_timer", stage(5.0f, 1, 0),
			{ "countdownTimerSetValue60(18000.000)" }, End::Consumed, "", {}, true, countdownIs(18000.0f, 1, 0) });
	r.push_back({ "set_countdown_timer: no AI lists keeps the value", "set_countdown_timer",
			stage(5.0f, 1, 0, false, true), {}, End::Consumed, "", { NO_AI }, false, countdownIs(5.0f, 1, 0) });
	// Only the running state changes; the 5 sixtieths that are left stay as they are.
	r.push_back({ "stop_countdown_timer", "stop_countdown_timer", stage(5.0f, 1, 0), { "countdownTimerSetRunning(0)" },
			End::Consumed, note("stop_countdown_timer"), {}, false, countdownIs(5.0f, 0, 0) });
	r.push_back({ "stop_countdown_timer: inactive", "stop_countdown_timer", stage(5.0f, 1, 0),
			{ "countdownTimerSetRunning(0)" }, End::Consumed, "", {}, true, countdownIs(5.0f, 0, 0) });
	r.push_back({ "stop_countdown_timer: no AI lists", "stop_countdown_timer", stage(5.0f, 1, 0, false, true), {},
			End::Consumed, "", { NO_AI }, false, countdownIs(5.0f, 1, 0) });
	r.push_back({ "start_countdown_timer", "start_countdown_timer", stage(5.0f, 0, 0),
			{ "countdownTimerSetRunning(1)" }, End::Consumed, note("start_countdown_timer"), {}, false,
			countdownIs(5.0f, 1, 0) });
	r.push_back({ "start_countdown_timer: inactive", "start_countdown_timer", stage(5.0f, 0, 0),
			{ "countdownTimerSetRunning(1)" }, End::Consumed, "", {}, true, countdownIs(5.0f, 1, 0) });
	r.push_back({ "start_countdown_timer: no AI lists", "start_countdown_timer", stage(5.0f, 0, 0, false, true), {},
			End::Consumed, "", { NO_AI }, false, countdownIs(5.0f, 0, 0) });
	return r;
}

// Each test must ask the countdown exactly one question, and ask it on the legacy path as well;
// only the refused rows ask nothing.
std::vector<Row> countdownTestRows()
{
	std::vector<Row> r;
	const std::vector<std::string> running = { "countdownTimerIsRunning()" };
	const std::vector<std::string> value = { "countdownTimerGetValue60()" };
	r.push_back({ "if_countdown_timer_stopped: stopped", "if_countdown_timer_stopped", stage(5.0f, 0, 0), running,
			End::Taken, note("if_countdown_timer_stopped", " result=1"), {} });
	r.push_back({ "if_countdown_timer_stopped: stopped, inactive", "if_countdown_timer_stopped", stage(5.0f, 0, 0),
			running, End::Taken, "", {}, true });
	r.push_back({ "if_countdown_timer_stopped: running", "if_countdown_timer_stopped", stage(5.0f, 1, 0), running,
			End::Consumed, note("if_countdown_timer_stopped", " result=0"), {} });
	r.push_back({ "if_countdown_timer_stopped: running, inactive", "if_countdown_timer_stopped", stage(5.0f, 1, 0),
			running, End::Consumed, "", {}, true });
	// The countdown is stopped, so the test would branch if it were made. Passing on without a
	// call therefore proves the refusal.
	r.push_back({ "if_countdown_timer_stopped: no AI lists takes the false branch", "if_countdown_timer_stopped",
			stage(5.0f, 0, 0, false, true), {}, End::Consumed, "", { NO_AI } });
	// The value in 60ths against 300 × 60 = 18,000: exactly at it neither test branches.
	struct Edge {
		f32 value60;
		// The end expected of the "less than" list and of the "greater than" list for the same
		// value.
		End less, greater;
	};
	// Both comparisons are strict. 17,999 is less, 18,001 is greater, and 18,000 is neither, so a
	// gate using <= or >= would fail on the middle value.
	for (const Edge &e : { Edge{ 17999.0f, End::Taken, End::Consumed }, Edge{ 18000.0f, End::Consumed, End::Consumed },
				 Edge{ 18001.0f, End::Consumed, End::Taken } }) {
		const std::string v = s_f(e.value60);
		for (bool inactive : { false, true }) {
			const std::string tail = inactive ? ", inactive" : "";
			// The row name is built in this loop and has to outlive it, hence intern(). The result
			// in the note is derived from the expected end, so the two cannot disagree: for 17,999
			// the end is Taken and the note says result=1.
			r.push_back({ intern("if_countdown_timer_less_than: " + v + tail), "if_countdown_timer_less_than",
					stage(e.value60, 1, 0), value, e.less,
					inactive ? ""
							 : note("if_countdown_timer_less_than",
									   std::string(" seconds=300.000000 result=") + (e.less == End::Taken ? "1" : "0")),
					{}, inactive });
			r.push_back({ intern("if_countdown_timer_greater_than: " + v + tail),
					"if_countdown_timer_greater_than", stage(e.value60, 1, 0), value, e.greater,
					inactive ? ""
							 : note("if_countdown_timer_greater_than",
									   std::string(" seconds=300.000000 result=") + (e.greater == End::Taken ? "1" : "0")),
					{}, inactive });
		}
	}
	// 0 is below 18,000, so without the refusal this test would branch.
	r.push_back({ "if_countdown_timer_less_than: no AI lists takes the false branch", "if_countdown_timer_less_than",
			stage(0.0f, 1, 0, false, true), {}, End::Consumed, "", { NO_AI } });
	// 50,000 is above 18,000, so here too only the refusal explains that the list passes on.
	r.push_back({ "if_countdown_timer_greater_than: no AI lists takes the false branch",
			"if_countdown_timer_greater_than", stage(50000.0f, 1, 0, false, true), {}, End::Consumed, "", { NO_AI } });
	return r;
}

// The expected calls are empty throughout, because the flags are kept by the game file's own
// functions, which record nothing. The effect of a command shows only in flagIs(), that of a test
// only in whether it branches.
std::vector<Row> savefileRows()
{
	std::vector<Row> r;
	// set and unset are consumed by the handler in any case.
	r.push_back({ "set_savefile_flag", "set_savefile_flag", stage(0, 0, 0), {}, End::Consumed,
			note("set_savefile_flag", " flag=0x28"), {}, false, flagIs(true) });
	r.push_back({ "set_savefile_flag: inactive", "set_savefile_flag", stage(0, 0, 0), {}, End::Consumed, "", {}, true,
			flagIs(true) });
	// The flag starts clear and must stay clear, although the list moves on just as it does after
	// a success.
	r.push_back({ "set_savefile_flag: no AI lists leaves the flag, the handler steps on", "set_savefile_flag",
			stage(0, 0, 0, false, true), {}, End::Consumed, "", { NO_AI }, false, flagIs(false) });
	r.push_back({ "unset_savefile_flag", "unset_savefile_flag", stage(0, 0, 0, true), {}, End::Consumed,
			note("unset_savefile_flag", " flag=0x28"), {}, false, flagIs(false) });
	r.push_back({ "unset_savefile_flag: inactive", "unset_savefile_flag", stage(0, 0, 0, true), {}, End::Consumed, "",
			{}, true, flagIs(false) });
	// Starts with the flag set, since a flag that was clear already could not show that the
	// command did nothing.
	r.push_back({ "unset_savefile_flag: no AI lists leaves the flag", "unset_savefile_flag",
			stage(0, 0, 0, true, true), {}, End::Consumed, "", { NO_AI }, false, flagIs(true) });
	r.push_back({ "if_savefile_flag_set: set", "if_savefile_flag_set", stage(0, 0, 0, true), {}, End::Taken,
			note("if_savefile_flag_set", " flag=0x28 result=1"), {} });
	r.push_back({ "if_savefile_flag_set: set, inactive", "if_savefile_flag_set", stage(0, 0, 0, true), {}, End::Taken,
			"", {}, true });
	r.push_back({ "if_savefile_flag_set: clear", "if_savefile_flag_set", stage(0, 0, 0), {}, End::Consumed,
			note("if_savefile_flag_set", " flag=0x28 result=0"), {} });
	r.push_back({ "if_savefile_flag_set: no AI lists takes the false branch", "if_savefile_flag_set",
			stage(0, 0, 0, true, true), {}, End::Consumed, "", { NO_AI } });
	r.push_back({ "if_savefile_flag_unset: clear", "if_savefile_flag_unset", stage(0, 0, 0), {}, End::Taken,
			note("if_savefile_flag_unset", " flag=0x28 result=1"), {} });
	r.push_back({ "if_savefile_flag_unset: clear, inactive", "if_savefile_flag_unset", stage(0, 0, 0), {}, End::Taken,
			"", {}, true });
	r.push_back({ "if_savefile_flag_unset: set", "if_savefile_flag_unset", stage(0, 0, 0, true), {}, End::Consumed,
			note("if_savefile_flag_unset", " flag=0x28 result=0"), {} });
	// With the flag clear this test would normally branch, so the false branch can only come from
	// the refusal.
	r.push_back({ "if_savefile_flag_unset: no AI lists takes the false branch", "if_savefile_flag_unset",
			stage(0, 0, 0, false, true), {}, End::Consumed, "", { NO_AI } });
	// A flag beyond the file's is refused by the handler before the gate is asked: no note, stepped over.
	r.push_back({ "set_savefile_flag: a flag beyond the file's is stepped over", "set_savefile_flag_far",
			stage(0, 0, 0), {}, End::Consumed, "", {} });
	r.push_back({ "if_savefile_flag_set: a flag beyond the file's is stepped over", "if_savefile_flag_set_far",
			stage(0, 0, 0), {}, End::Consumed, "", {} });
	return r;
}

} // namespace

class ScenarioAiCountdownGates : public airows::RowTest {
protected:
	// Turns the state these gates can change into text: one entry for the countdown, then one for
	// each byte of the flags, so a failed comparison points at the byte that differs.
	std::vector<std::string> stageState()
	{
		std::vector<std::string> out = { "countdown off=" + std::to_string(s_Countdown.off) + " value60="
				+ s_f(s_Countdown.value60) + " running=" + std::to_string(s_Countdown.running) };
		for (u8 b : g_GameFile.flags) {
			out.push_back(std::to_string(b));
		}
		return out;
	}
};

TEST_F(ScenarioAiCountdownGates, CountdownActionRows)
{
	runRows(countdownActionRows());
}

TEST_F(ScenarioAiCountdownGates, CountdownTestRows)
{
	runRows(countdownTestRows());
}

TEST_F(ScenarioAiCountdownGates, SavefileFlagRows)
{
	runRows(savefileRows());
}

TEST_F(ScenarioAiCountdownGates, TheNoteIsWrittenOncePerActivation)
{
	// Every gate of the file in one activation: each keeps a flag of its own.
	using G = scenario_source_graph_state;
	// Pairs each list with the member that remembers its note. Pointers to members let one loop
	// check them all.
	const std::vector<std::pair<const char *, s32 G::*>> gates = {
		{ "show_countdown_timer", &G::ai_action_show_countdown_timer_logged },
		{ "hide_countdown_timer", &G::ai_action_hide_countdown_timer_logged },
		{ "set_countdown_timer", &G::ai_action_set_countdown_timer_logged },
		{ "stop_countdown_timer", &G::ai_action_stop_countdown_timer_logged },
		{ "start_countdown_timer", &G::ai_action_start_countdown_timer_logged },
		{ "if_countdown_timer_stopped", &G::ai_action_if_countdown_timer_stopped_logged },
		{ "if_countdown_timer_less_than", &G::ai_action_if_countdown_timer_less_than_logged },
		{ "if_countdown_timer_greater_than", &G::ai_action_if_countdown_timer_greater_than_logged },
		{ "set_savefile_flag", &G::ai_action_set_savefile_flag_logged },
		{ "unset_savefile_flag", &G::ai_action_unset_savefile_flag_logged },
		{ "if_savefile_flag_set", &G::ai_action_if_savefile_flag_set_logged },
		{ "if_savefile_flag_unset", &G::ai_action_if_savefile_flag_unset_logged },
	};
	// No stage() setup runs in this test, so flags left by an earlier test are cleared by hand.
	memset(g_GameFile.flags, 0, sizeof(g_GameFile.flags));
	std::vector<NoteRun> runs;
	for (const auto &g : gates) {
		// The trailing space ends the command's name, so the text matches the whole name and stops
		// before the fields, whose result may differ from run to run.
		runs.push_back({ g.first, -1, -1, intern(std::string("SCENARIO.GRAPH: AI action ") + g.first + " ") });
	}
	expectNoteOncePerActivation(runs, [&] {
		for (const auto &g : gates) {
			// The list's name is printed on failure, since the member pointer would say nothing to
			// the reader.
			EXPECT_EQ(S().*g.second, 1) << g.first;
		}
	});
}

TEST_F(ScenarioAiCountdownGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	using G = scenario_source_graph_state;
	const std::vector<NodeCountCase> cases = {
		{ "show_countdown_timer", &G::level_ai_show_countdown_timer_node_count,
				"missing scenario.ai.action.show_countdown_timer node" },
		{ "hide_countdown_timer", &G::level_ai_hide_countdown_timer_node_count,
				"missing scenario.ai.action.hide_countdown_timer node" },
		{ "set_countdown_timer", &G::level_ai_set_countdown_timer_node_count,
				"missing scenario.ai.action.set_countdown_timer node" },
		{ "stop_countdown_timer", &G::level_ai_stop_countdown_timer_node_count,
				"missing scenario.ai.action.stop_countdown_timer node" },
		{ "start_countdown_timer", &G::level_ai_start_countdown_timer_node_count,
				"missing scenario.ai.action.start_countdown_timer node" },
		{ "if_countdown_timer_stopped", &G::level_ai_if_countdown_timer_stopped_node_count,
				"missing scenario.ai.action.if_countdown_timer_stopped node" },
		{ "if_countdown_timer_less_than", &G::level_ai_if_countdown_timer_less_than_node_count,
				"missing scenario.ai.action.if_countdown_timer_less_than node" },
		{ "if_countdown_timer_greater_than", &G::level_ai_if_countdown_timer_greater_than_node_count,
				"missing scenario.ai.action.if_countdown_timer_greater_than node" },
		{ "set_savefile_flag", &G::level_ai_set_savefile_flag_node_count,
				"missing scenario.ai.action.set_savefile_flag node" },
		{ "unset_savefile_flag", &G::level_ai_unset_savefile_flag_node_count,
				"missing scenario.ai.action.unset_savefile_flag node" },
		{ "if_savefile_flag_set", &G::level_ai_if_savefile_flag_set_node_count,
				"missing scenario.ai.action.if_savefile_flag_set node" },
		{ "if_savefile_flag_unset", &G::level_ai_if_savefile_flag_unset_node_count,
				"missing scenario.ai.action.if_savefile_flag_unset node" },
	};
	// Works in two steps: calling it takes a snapshot, and the function it returns compares
	// against that snapshot later. The snapshot is captured by copy, because the local variable is
	// gone by then.
	const Watch unchanged = [this] {
		const std::vector<std::string> before = stageState();
		return [this, before] {
			EXPECT_EQ(stageState(), before);
			// Stricter than an unchanged state: even the two getters must not have been called, so
			// a test command may not look at the countdown either.
			EXPECT_TRUE(aigate::fakes().calls.empty());
		};
	};
	// A stopped countdown at 0 (the less and stopped tests would branch) and the flag clear (the unset test would),
	// then at 50,000 running and the flag set (the greater and set tests would).
	for (s32 count : { 0, 2 }) {
		// Between them the two setups expose the commands as well. Here hide would set bit 1,
		// start would set running and set_savefile_flag would set the flag.
		expectNodeCountReported(cases, count, stage(0.0f, 0, 0), unchanged);
		// In this one show would clear bit 1, stop would clear running and unset_savefile_flag
		// would clear the flag. Setting the time would show in both, as neither starts at 18,000.
		expectNodeCountReported(cases, count, stage(50000.0f, 1, 1, true), unchanged);
	}
}

// Runs 14 lists with 4 values and 2 states each, 112 cases. The setups without AI lists are left
// out on purpose: there the graph refuses what the legacy path carries out.
TEST_F(ScenarioAiCountdownGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	for (const char *list : { "show_countdown_timer", "hide_countdown_timer", "set_countdown_timer",
				 "stop_countdown_timer", "start_countdown_timer", "if_countdown_timer_stopped",
				 "if_countdown_timer_less_than", "if_countdown_timer_greater_than", "set_savefile_flag",
				 "unset_savefile_flag", "if_savefile_flag_set", "if_savefile_flag_unset", "set_savefile_flag_far",
				 "if_savefile_flag_set_far" }) {
		for (f32 value60 : { 0.0f, 17999.0f, 18000.0f, 18001.0f }) {
			for (bool on : { false, true }) {
				// With on, the countdown runs, is visible and the flag is set; otherwise it is
				// stopped, hidden for reason 1 and the flag is clear. Each command thus meets a
				// state it changes and one it leaves as it was.
				expectSameAsLegacyBy(list, stage(value60, on ? 1 : 0, on ? 0 : 1, on),
						{ [this] { return stageState(); } });
			}
		}
	}
}
