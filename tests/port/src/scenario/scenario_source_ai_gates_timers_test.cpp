// The gates of the running character's or chopper's timer through the character library's handlers, as a table: per
// gate the inactive graph (the legacy path), a success with its note, the refusals (no character, no AI lists, a
// legacy character or vehicle) and the branch edges; then the node counts, the note once per activation and the
// differential against the legacy path. The chopper's timer operations are recording fakes of this test.
#include "scenario_ai_rows_test_util.h"

#include <deque>

#include "game/chr.h"

/* The chopper's timer, as the vehicles' library keeps it (not linked here): recorded, on the chopper's own field. */
extern "C" void chopperRestartTimer(defaultobj *obj)
{
	QV_GATE_CALL("chopperRestartTimer(" + aigate::name(obj) + ")");
	if (obj && obj->type == OBJTYPE_CHOPPER) {
		((chopperobj *)obj)->timer60 = 0;
	}
}

extern "C" f32 chopperGetTimer(chopperobj *chopper)
{
	QV_GATE_CALL("chopperGetTimer(" + aigate::name(chopper) + ")");
	return chopper->timer60 * 0.016666668f;
}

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
		addList("restart_timer", { 0x00b6, json::array() });
		// 3,600 sixtieths: 60 seconds.
		addList("if_timer_less_than", { 0x00bc, { 0x00, 0x0e, 0x10, 7 } });
		addList("if_timer_greater_than", { 0x00bd, { 0x00, 0x0e, 0x10, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";

/* A row's name built from parts, kept for the test program's life. */
const char *intern(const std::string &text)
{
	static std::deque<std::string> texts;
	texts.push_back(text);
	return texts.back().c_str();
}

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

// [SECTION] the timers of a character or a chopper

enum Vehicle { NO_VEHICLE, CHOPPER, HOVERCAR, LEGACY_CHOPPER };

/* A running character (chrnum -1 for none) with its timer and hidden flags, and a running vehicle with its timer. */
airows::Setup running(s32 chrnum, s32 timer60, u32 hidden, Vehicle v = NO_VEHICLE, s32 vehicleTimer60 = 0,
		bool noAiLists = false)
{
	return [=](aigate::World &w, chrdata **chr, chopperobj **h) {
		*chr = chrnum >= 0 ? w.chr(chrnum) : nullptr;
		if (*chr) {
			(*chr)->timer60 = (s16)timer60;
			(*chr)->hidden = hidden;
		}
		*h = v == CHOPPER ? w.chopper : v == HOVERCAR ? w.hovercar : v == LEGACY_CHOPPER ? &w.legacyChopper : nullptr;
		w.chopper->timer60 = vehicleTimer60;
		w.legacyChopper.timer60 = vehicleTimer60;
		if (noAiLists) {
			s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
		}
	};
}

/* The fields after the key of a character-or-vehicle note: the target, the character's rows and number and the
 * vehicle's rows (the world's 11 setup object rows) and type, then the sources; objects are named when a vehicle's
 * rows were counted. */
std::string vehicleNote(const std::string &kind, const std::string &head, s32 chrnum, Vehicle v)
{
	const bool vehicle = v != NO_VEHICLE;
	const std::string target = chrnum >= 0 ? "chr" : vehicle ? "hovercar" : "none";
	return "SCENARIO.GRAPH: AI action " + kind + head + " target=" + target
			+ " chr_rows=" + std::to_string(chrnum >= 0 ? 6 : 0) + " target_chr=" + std::to_string(chrnum)
			+ " vehicle_rows=" + std::to_string(vehicle ? 11 : 0)
			+ " source_vehicle_type=" + (v == HOVERCAR ? "55" : vehicle ? "57" : "-1") + " source={ai} objects="
			+ (vehicle ? "{objects}" : "") + " backend=graph.ai.action." + kind + "+ai/ailists.json"
			+ (vehicle ? "+objects.json" : "");
}

std::string testNote(const std::string &kind, s32 result, s32 chrnum, Vehicle v)
{
	return vehicleNote(kind, " value=60.000000 result=" + std::to_string(result), chrnum, v);
}

std::function<void(aigate::World &)> timersAre(s32 chrnum, s16 timer60, u32 hidden, s32 chopper60)
{
	return [=](aigate::World &w) {
		EXPECT_EQ(w.chr(chrnum)->timer60, timer60);
		EXPECT_EQ(w.chr(chrnum)->hidden, hidden);
		EXPECT_EQ(w.chopper->timer60, chopper60);
	};
}

const char *const NOT_SOURCE_VEHICLE = "runtime vehicle pointer is not source-derived";

std::vector<Row> restartRows()
{
	std::vector<Row> r;
	const std::string chrNote = vehicleNote("restart_timer", "", C10, NO_VEHICLE);
	r.push_back({ "restart_timer: a character's timer restarts and runs", "restart_timer", running(C10, 90, 0x81), {},
			End::Consumed, chrNote, {}, false, timersAre(C10, 0, TIMER_ON | 0x81, 0) });
	r.push_back({ "restart_timer: inactive", "restart_timer", running(C10, 90, 0x81), {}, End::Consumed, "", {}, true,
			timersAre(C10, 0, TIMER_ON | 0x81, 0) });
	// A character runs first: the vehicle alongside is neither restarted nor checked (a legacy one passes).
	r.push_back({ "restart_timer: a character with a chopper restarts the character's only", "restart_timer",
			running(C10, 90, 0, CHOPPER, 500), {}, End::Consumed, chrNote, {}, false,
			timersAre(C10, 0, TIMER_ON, 500) });
	r.push_back({ "restart_timer: a character with a legacy chopper is served", "restart_timer",
			running(C10, 90, 0, LEGACY_CHOPPER, 500), {}, End::Consumed, chrNote, {}, false,
			timersAre(C10, 0, TIMER_ON, 500) });
	r.push_back({ "restart_timer: a chopper's timer restarts", "restart_timer", running(-1, 0, 0, CHOPPER, 500),
			{ "chopperRestartTimer(chopper)" }, End::Consumed, vehicleNote("restart_timer", "", -1, CHOPPER), {},
			false, [](aigate::World &w) { EXPECT_EQ(w.chopper->timer60, 0); } });
	r.push_back({ "restart_timer: a chopper, inactive", "restart_timer", running(-1, 0, 0, CHOPPER, 500),
			{ "chopperRestartTimer(chopper)" }, End::Consumed, "", {}, true });
	// A plain hovercar keeps no timer: checked, noted, nothing restarted.
	r.push_back({ "restart_timer: a plain hovercar has no timer", "restart_timer", running(-1, 0, 0, HOVERCAR), {},
			End::Consumed, vehicleNote("restart_timer", "", -1, HOVERCAR), {} });
	r.push_back({ "restart_timer: a plain hovercar, inactive", "restart_timer", running(-1, 0, 0, HOVERCAR), {},
			End::Consumed, "", {}, true });
	// The vehicle check reports a vehicle outside the setup rows and lets the gate go on.
	r.push_back({ "restart_timer: a legacy chopper is reported and still restarts", "restart_timer",
			running(-1, 0, 0, LEGACY_CHOPPER, 500), { "chopperRestartTimer(legacy_chopper)" }, End::Consumed,
			vehicleNote("restart_timer", "", -1, LEGACY_CHOPPER), { NOT_SOURCE_VEHICLE }, false,
			[](aigate::World &w) { EXPECT_EQ(w.legacyChopper.timer60, 0); } });
	r.push_back({ "restart_timer: a legacy chopper, inactive, restarts", "restart_timer",
			running(-1, 0, 0, LEGACY_CHOPPER, 500), { "chopperRestartTimer(legacy_chopper)" }, End::Consumed, "", {},
			true, [](aigate::World &w) { EXPECT_EQ(w.legacyChopper.timer60, 0); } });
	r.push_back({ "restart_timer: neither a character nor a vehicle", "restart_timer", running(-1, 0, 0), {},
			End::Consumed, vehicleNote("restart_timer", "", -1, NO_VEHICLE), {} });
	r.push_back({ "restart_timer: no AI lists leaves the timer", "restart_timer",
			running(C10, 90, 0, NO_VEHICLE, 0, true), {}, End::Consumed, "", { NO_AI }, false,
			timersAre(C10, 90, 0, 0) });
	r.push_back({ "restart_timer: a character outside the setup rows is served", "restart_timer",
			running(LEGACY_CHR, 90, 0), {}, End::Consumed, vehicleNote("restart_timer", "", LEGACY_CHR, NO_VEHICLE),
			{}, false, [](aigate::World &w) { EXPECT_EQ(w.chr(LEGACY_CHR)->timer60, 0); } });
	return r;
}

/* The rows of a value test, less or greater: below is a timer under 60 seconds (3,000), above one over (4,000). */
std::vector<Row> valueTestRows(const char *kind, bool less)
{
	std::vector<Row> r;
	const s32 hit = less ? 3000 : 4000, miss = less ? 4000 : 3000;
	const std::string k = kind;
	auto name = [&](const std::string &what) { return intern(k + ": " + what); };
	r.push_back({ name("the character's timer"), kind, running(C10, hit, TIMER_ON), {}, End::Taken,
			testNote(k, 1, C10, NO_VEHICLE), {} });
	r.push_back({ name("the character's timer, inactive"), kind, running(C10, hit, TIMER_ON), {}, End::Taken, "", {},
			true });
	r.push_back({ name("the character's timer the other way"), kind, running(C10, miss, TIMER_ON), {},
			End::Consumed, testNote(k, 0, C10, NO_VEHICLE), {} });
	r.push_back({ name("the other way, inactive"), kind, running(C10, miss, TIMER_ON), {}, End::Consumed, "", {},
			true });
	r.push_back({ name("a stopped timer still counts"), kind, running(C10, hit, 0), {}, End::Taken, "-", {} });
	r.push_back({ name("a chopper's timer"), kind, running(-1, 0, 0, CHOPPER, hit), { "chopperGetTimer(chopper)" },
			End::Taken, testNote(k, 1, -1, CHOPPER), {} });
	r.push_back({ name("a chopper's timer, inactive"), kind, running(-1, 0, 0, CHOPPER, hit),
			{ "chopperGetTimer(chopper)" }, End::Taken, "", {}, true });
	r.push_back({ name("a chopper's timer the other way"), kind, running(-1, 0, 0, CHOPPER, miss),
			{ "chopperGetTimer(chopper)" }, End::Consumed, testNote(k, 0, -1, CHOPPER), {} });
	// A plain hovercar keeps no timer: its half is false, whatever the field under its record holds.
	r.push_back({ name("a plain hovercar's half is false"), kind, running(-1, 0, 0, HOVERCAR, hit), {},
			End::Consumed, testNote(k, 0, -1, HOVERCAR), {} });
	r.push_back({ name("a plain hovercar, inactive"), kind, running(-1, 0, 0, HOVERCAR, hit), {}, End::Consumed, "",
			{}, true });
	// Both timers are compared when both run; either one past the value suffices (legacy: the character's only).
	r.push_back({ name("either of two timers suffices: the chopper's"), kind, running(C10, miss, 0, CHOPPER, hit),
			{ "chopperGetTimer(chopper)" }, End::Taken, testNote(k, 1, C10, CHOPPER), {} });
	r.push_back({ name("either of two timers, inactive, reads the character's only"), kind,
			running(C10, miss, 0, CHOPPER, hit), {}, End::Consumed, "", {}, true });
	// The character's timer first: once it suffices the chopper's is not read.
	r.push_back({ name("either of two timers suffices: the character's"), kind, running(C10, hit, 0, CHOPPER, miss),
			{}, End::Taken, "-", {} });
	r.push_back({ name("neither of two timers"), kind, running(C10, miss, 0, CHOPPER, miss),
			{ "chopperGetTimer(chopper)" }, End::Consumed, "-", {} });
	r.push_back({ name("a character with a plain hovercar: the character's"), kind,
			running(C10, hit, 0, HOVERCAR, miss), {}, End::Taken, testNote(k, 1, C10, HOVERCAR), {} });
	// The vehicle is checked alongside a character: one outside the setup rows is reported and still compared.
	r.push_back({ name("a legacy chopper alongside a character is reported and compared"), kind,
			running(C10, miss, 0, LEGACY_CHOPPER, hit), { "chopperGetTimer(legacy_chopper)" }, End::Taken,
			testNote(k, 1, C10, LEGACY_CHOPPER), { NOT_SOURCE_VEHICLE } });
	r.push_back({ name("a legacy chopper alone is reported and compared"), kind,
			running(-1, 0, 0, LEGACY_CHOPPER, hit), { "chopperGetTimer(legacy_chopper)" }, End::Taken,
			testNote(k, 1, -1, LEGACY_CHOPPER), { NOT_SOURCE_VEHICLE } });
	r.push_back({ name("a legacy chopper alone, inactive"), kind, running(-1, 0, 0, LEGACY_CHOPPER, hit),
			{ "chopperGetTimer(legacy_chopper)" }, End::Taken, "", {}, true });
	r.push_back({ name("neither a character nor a vehicle"), kind, running(-1, 0, 0), {}, End::Consumed,
			testNote(k, 0, -1, NO_VEHICLE), {} });
	r.push_back({ name("no AI lists takes the false branch"), kind, running(C10, hit, 0, NO_VEHICLE, 0, true), {},
			End::Consumed, "", { NO_AI } });
	r.push_back({ name("a character outside the setup rows is served"), kind, running(LEGACY_CHR, hit, 0), {},
			End::Taken, testNote(k, 1, LEGACY_CHR, NO_VEHICLE), {} });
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

/* The rows once every timer gate's note is written: the gates then settle the running character's check inline, so
 * each row must change the same fields, end at the same offset and report the same refusals, and write no note. */
std::vector<Row> withNotesWritten(std::vector<Row> rows)
{
	for (Row &r : rows) {
		const airows::Setup setup = r.setup;
		r.setup = [setup](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
			setup(w, chr, hovercar);
			scenario_source_graph_state &s = s_ActiveScenarioGraphs;
			for (s32 *logged : { &s.ai_action_restart_timer_logged, &s.ai_action_reset_timer_logged,
					     &s.ai_action_pause_timer_logged, &s.ai_action_resume_timer_logged,
					     &s.ai_action_if_timer_stopped_logged, &s.ai_action_if_timer_greater_than_random_logged,
					     &s.ai_action_if_timer_less_than_logged, &s.ai_action_if_timer_greater_than_logged }) {
				*logged = 1;
			}
		};
		r.note = "";
	}
	return rows;
}

TEST_F(ScenarioAiTimerGates, EveryRowAnswersTheSameOnceTheNotesAreWritten)
{
	for (const auto &rows : { actionRows(), testRows(), restartRows(), valueTestRows("if_timer_less_than", true),
			     valueTestRows("if_timer_greater_than", false) }) {
		runRows(withNotesWritten(rows));
	}
}

TEST_F(ScenarioAiTimerGates, TimerActionRows)
{
	runRows(actionRows());
}

TEST_F(ScenarioAiTimerGates, TimerTestRows)
{
	runRows(testRows());
}

TEST_F(ScenarioAiTimerGates, RestartTimerRows)
{
	runRows(restartRows());
}

TEST_F(ScenarioAiTimerGates, TimerValueTestRows)
{
	runRows(valueTestRows("if_timer_less_than", true));
	runRows(valueTestRows("if_timer_greater_than", false));
}

TEST_F(ScenarioAiTimerGates, TheNoteIsWrittenOncePerActivation)
{
	expectNoteOncePerActivation({ { "reset_timer", C10, C11, "SCENARIO.GRAPH: AI action reset_timer " },
					    { "if_timer_stopped", C10, C11, "SCENARIO.GRAPH: AI action if_timer_stopped " } },
			[this] {
				EXPECT_EQ(S().ai_action_reset_timer_logged, 1);
				EXPECT_EQ(S().ai_action_if_timer_stopped_logged, 1);
			});
	// The character-or-vehicle gates together with the others, in one activation: each keeps a flag of its own.
	freshWorld();
	expectNoteOncePerActivation({ { "restart_timer", C10, C11, "SCENARIO.GRAPH: AI action restart_timer " },
					    { "if_timer_less_than", C10, C11, "SCENARIO.GRAPH: AI action if_timer_less_than " },
					    { "if_timer_greater_than", C10, C11, "SCENARIO.GRAPH: AI action if_timer_greater_than " },
					    { "pause_timer", C10, C11, "SCENARIO.GRAPH: AI action pause_timer " },
					    { "resume_timer", C10, C11, "SCENARIO.GRAPH: AI action resume_timer " },
					    { "if_timer_greater_than_random", C10, C11,
							    "SCENARIO.GRAPH: AI action if_timer_greater_than_random " } },
			[this] {
				EXPECT_EQ(S().ai_action_restart_timer_logged, 1);
				EXPECT_EQ(S().ai_action_if_timer_less_than_logged, 1);
				EXPECT_EQ(S().ai_action_if_timer_greater_than_logged, 1);
				EXPECT_EQ(S().ai_action_pause_timer_logged, 1);
				EXPECT_EQ(S().ai_action_resume_timer_logged, 1);
				EXPECT_EQ(S().ai_action_if_timer_greater_than_random_logged, 1);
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
	// A running chopper and character whose timers would both restart or pass either test.
	const std::vector<NodeCountCase> vehicleCases = {
		{ "restart_timer", &scenario_source_graph_state::level_ai_restart_timer_node_count,
				"missing scenario.ai.action.restart_timer node" },
		{ "if_timer_less_than", &scenario_source_graph_state::level_ai_if_timer_less_than_node_count,
				"missing scenario.ai.action.if_timer_less_than node" },
		{ "if_timer_greater_than", &scenario_source_graph_state::level_ai_if_timer_greater_than_node_count,
				"missing scenario.ai.action.if_timer_greater_than node" },
	};
	const Watch vehicleUnchanged = [this] {
		const std::vector<std::string> before = timerState();
		const s32 chopper60 = world.chopper->timer60;
		return [this, before, chopper60] {
			EXPECT_EQ(timerState(), before);
			EXPECT_EQ(world.chopper->timer60, chopper60);
			EXPECT_TRUE(aigate::fakes().calls.empty());
		};
	};
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(vehicleCases, count, running(C10, 0, 0, CHOPPER, 0), vehicleUnchanged);
		expectNodeCountReported(vehicleCases, count, running(-1, 0, 0, CHOPPER, 3000), vehicleUnchanged);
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

TEST_F(ScenarioAiTimerGates, TheVehicleTimersChangeTheSameFieldsAndOffsetsAsLegacy)
{
	const State chopperTimers = [this] {
		return std::vector<std::string>{ "chopper=" + std::to_string(world.chopper->timer60),
			"legacy=" + std::to_string(world.legacyChopper.timer60) };
	};
	for (const char *list : { "restart_timer", "if_timer_less_than", "if_timer_greater_than" }) {
		for (s32 timer60 : { 0, 3599, 3600, 3601, 0x7fff }) {
			// A character alone, a vehicle alone (a chopper, a plain hovercar) and nothing running; a character with
			// a vehicle is a legacy difference of the tests (both timers compared).
			expectSameAsLegacyBy(list, running(C11, timer60, 0), { [this] { return timerState(); }, chopperTimers });
			expectSameAsLegacyBy(
					list, running(C11, timer60, TIMER_ON | 0x81), { [this] { return timerState(); }, chopperTimers });
			for (Vehicle v : { CHOPPER, HOVERCAR, NO_VEHICLE }) {
				expectSameAsLegacyBy(
						list, running(-1, 0, 0, v, timer60), { [this] { return timerState(); }, chopperTimers });
			}
		}
	}
}
