// The gates of the danger test, a chopper's weapons (tested, armed and unarmed) and a hoverbot's next step through
// the character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its
// note, the refusals and the differences from the legacy path; then the notes once per activation, the node checks
// and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <set>
#include <sstream>

#include "game/chrai.h"
#include "game/setup.h"
#include "lib/rng.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The id of the character most setups here make the running one; it is also the number expected
// after source_chr in the danger notes.
constexpr s32 C10 = SOURCE_CHR_FIRST;
// Serves both as a setup tag and as an index into world.objects. The two agree because the tags
// follow the objects' order: 0 is the hovercar, 1 the chopper, 2 object0. A layout that broke this
// order would make the terminal setups change the wrong object.
constexpr s32 OBJECT_TAG = 2; // object0

s32 s_Danger = 1;

void s_call(const std::string &text)
{
	QV_GATE_CALL(text);
}

std::string n(s32 v)
{
	return std::to_string(v);
}

} // namespace

extern "C" {

// The __wrap_ prefix is the linker's --wrap naming: calls to the plain name land here. That needs
// the unmangled symbol extern "C" gives. The call is recorded with its arguments, so a row can
// tell a question answered with false from a question not asked.
s32 __wrap_chrDetectDangerousObject(chrdata *chr, s32 flags)
{
	s_call("chrDetectDangerousObject(" + aigate::name(chr) + "," + n(flags) + ")");
	return s_Danger;
}

// Besides recording the call, this writes the flag into the vehicle, so that a row can check the
// resulting field as well as the call. Without the write, chopperArmed(1) would fail after a
// correct call.
s32 __wrap_chopperSetArmed(defaultobj *obj, s32 armed)
{
	s_call("chopperSetArmed(" + aigate::name(obj) + "," + n(armed) + ")");
	((chopperobj *)obj)->weaponsarmed = (s16)armed;
	return 1;
}

} // extern "C"

namespace {

// The constructor of the static s_Lists registers the lists before main runs, so they exist by the
// time any test asks for one by name. The names given here are the strings the rows and runHandler
// use.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The operands are the flags, 5, and the label to branch to, 7. Both appear in the
		// expected note, and the 5 also in the recorded call.
		addList("danger", { 0x013d, { 5, 7 } });
		addList("heli_armed", { 0x013f, { 7 } });
		// Operands are comparison, value and label. Comparison 1 branches when the next step is
		// greater than the value, 0 when it is less. With next step 1, "after 0" and "before 2"
		// both hold; comparison 2 is neither and does not branch.
		addList("hoverbot_after", { 0x0140, { 1, 0, 7 } });
		addList("hoverbot_before", { 0x0140, { 0, 2, 7 } });
		addList("hoverbot_2", { 0x0140, { 2, 0, 7 } });
		addList("arm", { 0x0143, json::array() }, true);
		addList("unarm", { 0x0144, json::array() }, true);
		// Tags 0 and 1 receive the good and the bad terminal, tags 2 to 5 are the four terminals,
		// and the last operand is the switch: 0 shuffles, 1 leaves everything in place.
		addList("shuffle", { 0x0141, { 0, 1, 2, 3, 4, 5, 0 } }, true);
		addList("shuffle_off", { 0x0141, { 0, 1, 2, 3, 4, 5, 1 } }, true);
		// The layout for these rows has the tags 0 to 5, so 9 is a tag that does not exist. Here
		// it replaces the fourth terminal, in the next list the first.
		addList("shuffle_tag_9", { 0x0141, { 0, 1, 2, 3, 4, 9, 0 } }, true);
		addList("shuffle_source_9", { 0x0141, { 0, 1, 9, 3, 4, 5, 0 } }, true);
		addList("terminal", { 0x0142, { 2, 0 } }, true);
		addList("terminal_9", { 0x0142, { 9, 0 } }, true);
		// The environment that builds the package of every list is the intent gates' test's: one per program.
	}
} s_Lists;

// The tail shared by the danger and the weapon notes. The next step's note spells out its own,
// because it also names the paths and pads as sources.
const std::string BACKEND_COND = " source={ai} objects={objects} "
								 "backend=graph.ai.condition.vehicle_investigation+ai/ailists.json+objects.json";

// The answer is stored when the setup runs, not when the table is built. rows() builds every row
// before the first one runs, so an assignment made here directly would leave all rows with the
// last answer.
airows::Setup danger(s32 answer)
{
	return runsWith(C10, [answer](aigate::World &, chrdata *) { s_Danger = answer; });
}

// Without a running character the note is still expected, with 0 rows and character -1. Flags and
// label are fixed text because one list serves all these rows.
std::string dangerNote(s32 rows, s32 chr, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_dangerous_object_nearby chr_rows=" + n(rows) + " source_chr=" + n(chr)
			+ " flags=5 label=7 branch=" + n(branch) + BACKEND_COND;
}

// Which vehicle a setup makes the running one; None stands for a null vehicle pointer.
enum class Vehicle { None, Chopper, Hovercar, Legacy };

/* No running character; the vehicle runs with its weapons armed or not and, a hoverbot, next step next on path 0. */
airows::Setup running(Vehicle v, s32 armed = 0, s32 next = 1, bool with_path = true)
{
	// Captures by value, since the setup runs long after running() has returned. The character
	// pointer is left as the caller had it, so a test that needs both a character and a vehicle
	// sets the character itself. The fields are written only when there is a vehicle.
	return [=](aigate::World &w, chrdata **, chopperobj **h) {
		*h = v == Vehicle::Chopper ? w.chopper
				: v == Vehicle::Hovercar ? w.hovercar
				: v == Vehicle::Legacy ? &w.legacyChopper
									   : nullptr;
		if (*h) {
			(*h)->weaponsarmed = (s16)armed;
			(*h)->nextstep = next;
			(*h)->path = with_path ? &g_StageSetup.paths[0] : nullptr;
		}
	};
}

// The type is 57 for the chopper and 55 for the hovercar. With no vehicle the note carries 0 rows
// and type -1.
std::string armedNote(s32 rows, s32 type, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_heli_weapons_armed vehicle_rows=" + n(rows) + " source_vehicle_type="
			+ n(type) + " label=7 branch=" + n(branch) + BACKEND_COND;
}

// The path numbers are fixed because the rows that expect this note run on path 0, which has two
// pads. Its valid next steps are therefore 0 and 1; any other is reported instead and gets no such
// note.
std::string stepNote(s32 type, s32 comparison, s32 value, s32 next, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_hoverbot_next_step vehicle_rows=11 source_vehicle_type=" + n(type)
			+ " comparison=" + n(comparison) + " value=" + n(value)
			+ " path=0 path_rows=2 path_pads=2 pad_rows=12 nextstep=" + n(next) + " label=7 branch=" + n(branch)
			+ " source={ai} objects={objects} backend=graph.ai.condition.vehicle_investigation+ai/ailists.json"
			  "+objects.json+navigation/paths.json+pads.json";
}

// The first literal is wrapped in std::string because two char pointers cannot be added. The armed
// value is the state the action sets, not the one it found: 1 for arming, 0 for unarming.
std::string armNote(const char *kind, s32 rows, s32 type, s32 armed)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " vehicle_rows=" + n(rows) + " source_vehicle_type="
			+ n(type) + " armed=" + n(armed)
			+ " source={ai} objects={objects} backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json";
}

// A check to run after a row. It reads the world's own chopper, so it suits rows whose vehicle is
// that chopper.
std::function<void(aigate::World &)> chopperArmed(s32 armed)
{
	return [armed](aigate::World &w) { EXPECT_EQ(w.chopper->weaponsarmed, armed); };
}

// Each row gives its name, list, setup, expected calls, how the list ends, the note and the
// reported reasons; then come a flag, true for the inactive graph, and a check of the world.
// Trailing members may be left out, so an omitted flag means the graph is active.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// if_dangerous_object_nearby
	r.push_back({ "danger", "danger", danger(1), { "chrDetectDangerousObject(chr10,5)" }, End::Taken,
			dangerNote(6, C10, 1) });
	r.push_back({ "danger: inactive", "danger", danger(1), { "chrDetectDangerousObject(chr10,5)" }, End::Taken, "",
			{}, true });
	r.push_back({ "danger: none", "danger", danger(0), { "chrDetectDangerousObject(chr10,5)" }, End::Consumed,
			dangerNote(6, C10, 0) });
	r.push_back({ "danger: no running character is false unasked", "danger", nobody(), {}, End::Consumed,
			dangerNote(0, -1, 0) });
	r.push_back({ "danger: without objects", "danger",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				// The ordinary setup runs first and the objects path is emptied after it, so the
				// missing source is the one difference from the successful row.
				danger(1)(w, c, h);
				s_ActiveScenarioGraphs.objects_path[0] = '\0';
			},
			{}, End::Consumed, "", { "missing ai/ailists.json or objects.json source" } });
	// if_heli_weapons_armed
	r.push_back({ "heli armed", "heli_armed", running(Vehicle::Chopper, 1), {}, End::Taken, armedNote(11, 57, 1) });
	r.push_back({ "heli armed: inactive", "heli_armed", running(Vehicle::Chopper, 1), {}, End::Taken, "", {}, true });
	r.push_back({ "heli armed: unarmed", "heli_armed", running(Vehicle::Chopper, 0), {}, End::Consumed,
			armedNote(11, 57, 0) });
	r.push_back({ "heli armed: no hovercar", "heli_armed", running(Vehicle::None), {}, End::Consumed,
			armedNote(0, -1, 0) });
	// The wrong vehicle type is reported but does not stop the test: the flag is still read, and
	// being 1 it takes the branch. This row expects both a note and a reason.
	r.push_back({ "heli armed: a hovercar is no chopper, reported", "heli_armed", running(Vehicle::Hovercar, 1), {},
			End::Taken, armedNote(11, 55, 1),
			{ "runtime vehicle pointer is source type 55, expected source type 57 for chopper weapon state" } });
	// if_hoverbot_next_step
	r.push_back({ "hoverbot: after step 0", "hoverbot_after", running(Vehicle::Hovercar, 0, 1), {}, End::Taken,
			stepNote(55, 1, 0, 1, 1) });
	r.push_back({ "hoverbot: inactive", "hoverbot_after", running(Vehicle::Hovercar, 0, 1), {}, End::Taken, "", {},
			true });
	r.push_back({ "hoverbot: before step 2", "hoverbot_before", running(Vehicle::Hovercar, 0, 1), {}, End::Taken,
			stepNote(55, 0, 2, 1, 1) });
	r.push_back({ "hoverbot: step 0 is not after 0", "hoverbot_after", running(Vehicle::Hovercar, 0, 0), {},
			End::Consumed, stepNote(55, 1, 0, 0, 0) });
	r.push_back({ "hoverbot: comparison 2 never branches", "hoverbot_2", running(Vehicle::Hovercar, 0, 1), {},
			End::Consumed, stepNote(55, 2, 0, 1, 0) });
	// The type is not a condition here, unlike in the weapon test: a chopper with a path gets its
	// step compared with no reason logged, and the note shows type 57.
	r.push_back({ "hoverbot: a chopper on a path is asked too", "hoverbot_after", running(Vehicle::Chopper, 0, 1), {},
			End::Taken, stepNote(57, 1, 0, 1, 1) });
	// Differs from the weapon test, which writes a note with 0 rows when there is no vehicle. Here
	// silence is expected, with neither a note nor a reason.
	r.push_back({ "hoverbot: no hovercar, no note", "hoverbot_after", running(Vehicle::None), {}, End::Consumed, "" });
	// Path 0 has length 2, so step 2 is just past its end. A bare comparison would be true, 2
	// being greater than 0; the expected Consumed shows that the range is checked first.
	r.push_back({ "hoverbot: a next step off the path is reported and false", "hoverbot_after",
			running(Vehicle::Hovercar, 0, 2), {}, End::Consumed, "",
			{ "hoverbot nextstep 2 outside path id 0 length 2" } });
	r.push_back({ "hoverbot: the legacy path compares a step off the path", "hoverbot_after",
			running(Vehicle::Hovercar, 0, 2), {}, End::Taken, "", {}, true });
	// Uses the "before 2" list on purpose: -1 is less than 2, so a gate that skipped the range
	// check would branch and the row would notice.
	r.push_back({ "hoverbot: a negative next step is reported", "hoverbot_before", running(Vehicle::Hovercar, 0, -1),
			{}, End::Consumed, "", { "hoverbot nextstep -1 outside path id 0 length 2" } });
	// Step 1 is before 2, so a bare comparison would branch here too. The same reason is expected
	// twice for a single run of the list.
	r.push_back({ "hoverbot: no path is reported and false", "hoverbot_before",
			running(Vehicle::Hovercar, 0, 1, false), {}, End::Consumed, "",
			{ "missing runtime path", "missing runtime path" } });
	// heli_arm_weapons, heli_unarm_weapons
	r.push_back({ "arm", "arm", running(Vehicle::Chopper, 0), { "chopperSetArmed(chopper,1)" }, End::Consumed,
			armNote("heli_arm_weapons", 11, 57, 1), {}, false, chopperArmed(1) });
	r.push_back({ "arm: inactive", "arm", running(Vehicle::Chopper, 0), { "chopperSetArmed(chopper,1)" },
			End::Consumed, "", {}, true, chopperArmed(1) });
	r.push_back({ "unarm", "unarm", running(Vehicle::Chopper, 1), { "chopperSetArmed(chopper,0)" }, End::Consumed,
			armNote("heli_unarm_weapons", 11, 57, 0), {}, false, chopperArmed(0) });
	// No call may be made on a null vehicle, yet the command is consumed and noted, with 0 rows
	// and type -1.
	r.push_back({ "arm: no hovercar", "arm", running(Vehicle::None), {}, End::Consumed,
			armNote("heli_arm_weapons", 0, -1, 1) });
	// An action differs from a condition here. Without objects the danger test asks nothing and is
	// false, while arming reports the missing source and still makes the call, so the chopper ends
	// up armed.
	r.push_back({ "arm: without objects the chopper is reported and armed", "arm",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				running(Vehicle::Chopper, 0)(w, c, h);
				s_ActiveScenarioGraphs.objects_path[0] = '\0';
			},
			{ "chopperSetArmed(chopper,1)" }, End::Consumed, "-",
			{ "missing objects.json source for vehicle weapon state" }, false, chopperArmed(1) });
	return r;
}

/* Six tags on six objects (hovercar, chopper, object0 to object3) and pads enough for the terminals' preset pads. */
aigate::WorldLayout terminals(s32 pads = 200)
{
	aigate::WorldLayout l;
	l.objects = 4;
	l.tags = 6;
	l.pads = pads;
	return l;
}

/* The running character 10; object0 (tag 2) stands on pad objpad. */
airows::Setup terminalOn(s32 objpad)
{
	return runsWith(C10, [objpad](aigate::World &w, chrdata *) {
		w.objects[OBJECT_TAG]->pad = (s16)objpad;
		w.objects[OBJECT_TAG]->hidden |= OBJHFLAG_TAGGED;
	});
}

// Found and applied carry the same value, and the pad row count is 0 when nothing was given. For
// example, pad 123 reads "found=1 pad_rows=200 applied=1", and pad -1 reads "found=0 pad_rows=0
// applied=0".
std::string terminalNote(s32 pad, s32 applied, s32 pads = 200)
{
	return "SCENARIO.GRAPH: AI action set_pad_preset_to_investigation_terminal tag=2 object_rows=16 pad=" + n(pad)
			+ " found=" + n(applied) + " pad_rows=" + n(applied ? pads : 0) + " applied=" + n(applied)
			+ " source={ai} objects={objects} pads={pads} "
			  "backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json+pads.json";
}

// Reads character 10 from the world, not the running character, so it also works for the row that
// runs without one.
std::function<void(aigate::World &)> padPresetIs(s32 pad)
{
	return [pad](aigate::World &w) { EXPECT_EQ(w.chr(C10)->padpreset1, pad); };
}

// The number is the list's last operand as it stands, so a shuffle that takes place reads
// enabled=0 and one that is off reads enabled=1.
std::string shuffleNote(s32 enabled)
{
	return "SCENARIO.GRAPH: AI action shuffle_investigation_terminals enabled=" + n(enabled)
			+ " setup_tags=6 source={ai} objects={objects} "
			  "backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json";
}

// Kept apart from rows() because these need the layout with six tags, which TerminalRows passes
// along with each row.
std::vector<Row> terminalRows()
{
	std::vector<Row> r;
	r.push_back({ "terminal: pad 582 gives 123", "terminal", terminalOn(582), {}, End::Consumed,
			terminalNote(123, 1), {}, false, padPresetIs(123) });
	r.push_back({ "terminal: inactive", "terminal", terminalOn(582), {}, End::Consumed, "", {}, true,
			padPresetIs(123) });
	r.push_back({ "terminal: pad 601 gives 186", "terminal", terminalOn(601), {}, End::Consumed,
			terminalNote(186, 1), {}, false, padPresetIs(186) });
	r.push_back({ "terminal: a pad of no terminal gives none", "terminal", terminalOn(3), {}, End::Consumed,
			terminalNote(-1, 0), {}, false, padPresetIs(-1) });
	r.push_back({ "terminal: a tag the setup does not have is refused", "terminal_9", terminalOn(582), {},
			End::Consumed, "", { "missing runtime setup object tag 9 (object rows=16)" }, false, padPresetIs(-1) });
	// The object is set up as in the successful row and just the character is taken away. The
	// check then looks at character 10, whose preset must still be -1.
	r.push_back({ "terminal: no running character is given nothing", "terminal",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				terminalOn(582)(w, c, h);
				*c = nullptr;
			},
			{},
			End::Consumed, terminalNote(-1, 0), {}, false, padPresetIs(-1) });
	r.push_back({ "shuffle: on", "shuffle", runs(C10), {}, End::Consumed, shuffleNote(0) });
	r.push_back({ "shuffle: off", "shuffle_off", runs(C10), {}, End::Consumed, shuffleNote(1) });
	// The fourth terminal is not among those the shuffle picks from, yet its tag must exist, or
	// the whole command is refused.
	r.push_back({ "shuffle: the fourth terminal's tag is checked", "shuffle_tag_9", runs(C10), {}, End::Consumed, "",
			{ "missing runtime setup tag 9 (setup tags=6)" } });
	// Tag 0 still leading to world object 0 shows that the tags are checked before any is changed.
	r.push_back({ "shuffle: a source terminal's tag is the gate's refusal, nothing moved", "shuffle_source_9",
			runs(C10), {}, End::Consumed, "", { "missing runtime setup tag 9 (setup tags=6)" }, false,
			[](aigate::World &w) { EXPECT_EQ(tagFindById(0)->obj, w.objects[0]); } });
	return r;
}

class ScenarioAiVehicleGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		s_Danger = 1;
	}
};

TEST_F(ScenarioAiVehicleGates, Rows)
{
	for (const Row &row : rows()) {
		// A danger(0) row leaves 0 behind. The reset keeps rows that do not choose an answer
		// independent of their place in the table.
		s_Danger = 1;
		runRow(row);
	}
}

// Runs five lists twice and expects one note of each kind. Arming and unarming are counted apart,
// so a "written" mark shared by the two would lose the second note and fail here.
TEST_F(ScenarioAiVehicleGates, TheNoteIsWrittenOncePerActivationAndEachArmingKindHasItsOwn)
{
	LogMark mark;
	for (int i = 0; i < 2; i++) {
		runHandler("danger", world.chr(C10), nullptr);
		runHandler("heli_armed", nullptr, world.chopper);
		// The next step gate writes its note only for a vehicle on a path with a valid step, so
		// both are set before the handler runs.
		world.hovercar->path = &g_StageSetup.paths[0];
		world.hovercar->nextstep = 1;
		runHandler("hoverbot_after", nullptr, world.hovercar);
		runHandler("arm", nullptr, world.chopper);
		runHandler("unarm", nullptr, world.chopper);
	}
	for (const char *kind : { "condition if_dangerous_object_nearby ", "condition if_heli_weapons_armed ",
			 "condition if_hoverbot_next_step ", "action heli_arm_weapons ", "action heli_unarm_weapons " }) {
		EXPECT_EQ(mark.count((std::string("SCENARIO.GRAPH: AI ") + kind).c_str()), 1u) << kind;
	}
	// Activating again makes the note due once more. The world is rebuilt before the new mark is
	// taken, so the count covers just the handler's own output.
	aitest::reactivate();
	world.build();
	LogMark again;
	runHandler("arm", nullptr, world.chopper);
	EXPECT_EQ(again.count("SCENARIO.GRAPH: AI action heli_arm_weapons "), 1u);
}

TEST_F(ScenarioAiVehicleGates, ANodeCountOtherThanOneIsAReportedRefusal)
{
	using St = scenario_source_graph_state;
	// One setup has to serve all five lists: the danger test needs a character, the others a
	// vehicle. The chopper is also on a path at step 1, so the next step gate has no other reason
	// to refuse.
	const airows::Setup setup = [](aigate::World &w, chrdata **c, chopperobj **h) {
		running(Vehicle::Chopper, 1)(w, c, h);
		*c = w.chr(C10);
	};
	expectNodeCountReported({
		{ "danger", &St::level_ai_if_dangerous_object_nearby_node_count,
				"missing scenario.ai.condition.if_dangerous_object_nearby node" },
		{ "heli_armed", &St::level_ai_if_heli_weapons_armed_node_count,
				"missing scenario.ai.condition.if_heli_weapons_armed node" },
		{ "hoverbot_after", &St::level_ai_if_hoverbot_next_step_node_count,
				"missing scenario.ai.condition.if_hoverbot_next_step node" },
		{ "arm", &St::level_ai_heli_arm_weapons_node_count, "missing scenario.ai.action.heli_arm_weapons node" },
		{ "unarm", &St::level_ai_heli_unarm_weapons_node_count,
				"missing scenario.ai.action.heli_unarm_weapons node" },
	},
			0, setup, [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()) << "nothing asked or done"; }; });
}

// Runs every list with every setup, including pairs that do not belong together, such as arming a
// hovercar. Steps off the path, a missing path and missing sources are left out, because there the
// gates differ from the legacy path by design.
TEST_F(ScenarioAiVehicleGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	const airows::Setup setups[] = { danger(1), danger(0), nobody(), running(Vehicle::Chopper, 1),
		running(Vehicle::Chopper, 0, 0), running(Vehicle::Hovercar, 0, 1), running(Vehicle::Hovercar, 0, 0),
		running(Vehicle::None) };
	for (const airows::Setup &setup : setups) {
		for (const char *list : { "danger", "heli_armed", "hoverbot_after", "hoverbot_before", "hoverbot_2", "arm",
				 "unarm" }) {
			expectSameAsLegacy(list, [&](aigate::World &w, chrdata **chr, chopperobj **h) {
				// Comes before the setup so that danger(0) can still override it. Setups that
				// choose no answer get 1 on each run, whatever the previous combination left.
				s_Danger = 1;
				setup(w, chr, h);
			});
		}
	}
}

TEST_F(ScenarioAiVehicleGates, TerminalRows)
{
	for (const Row &row : terminalRows()) {
		runRow(row, terminals());
	}
	// A preset pad outside the pads is refused: with 12 pads, 123 is none.
	runRow({ "terminal: a preset pad outside the pads is refused", "terminal", terminalOn(582), {}, End::Consumed, "",
				   { "missing runtime pad id 123 (pad rows=12)" }, false, padPresetIs(-1) },
			terminals(12));
}

// Calls the gate directly instead of through the handler, so the test can supply its own map. The
// map is a flat array of pairs, an object's pad followed by the preset it gives.
TEST_F(ScenarioAiVehicleGates, EveryMatchingPairIsGivenInOrderTheLaterPadLast)
{
	freshWorld(true, terminals(12));
	world.objects[OBJECT_TAG]->pad = 5;
	world.objects[OBJECT_TAG]->hidden |= OBJHFLAG_TAGGED;
	std::vector<u8> &list = aitest::shared().lists.at("terminal");
	chraiForgetStageLists();
	chraiRegisterList(list.data(), (u32)list.size(), 1025);
	// Rewinds the list and clears the preset, so nothing from the previous map shows. A return of
	// 1 and an offset of 4, two bytes of command and two of operands, are expected for a refused
	// map as well: a refusal still consumes the command.
	const auto run = [&](std::vector<u16> map) {
		g_Vars.ailist = list.data();
		g_Vars.aioffset = 0;
		world.chr(C10)->padpreset1 = -1;
		LogMark mark;
		EXPECT_EQ(scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(world.chr(C10), 2, map.data(),
						  (s32)map.size()),
				1);
		EXPECT_EQ(g_Vars.aioffset, 4u);
		return reasons(mark);
	};
	// The object stands on pad 5. The first pair gives 3, the second is for pad 6 and is passed
	// over, the third gives 7, which stays. Stopping at the first match would leave 3.
	EXPECT_TRUE(run({ 5, 3, 6, 4, 5, 7 }).empty());
	EXPECT_EQ(world.chr(C10)->padpreset1, 7);
	// A refused later pair stops the gate after the earlier pair was given.
	EXPECT_EQ(run({ 5, 3, 5, 12 }), std::vector<std::string>({ "missing runtime pad id 12 (pad rows=12)" }));
	EXPECT_EQ(world.chr(C10)->padpreset1, 3);
	// An odd count's last entry is no pair.
	EXPECT_TRUE(run({ 5, 3, 5 }).empty());
	EXPECT_EQ(world.chr(C10)->padpreset1, 3);
}

/* The objects of tags 0 and 1 after the shuffle with the generator at seed, and the generator's state after it. */
struct Shuffled {
	s32 good = -1; // indexes of the world's objects
	s32 bad = -1;
	u64 rng = 0;
	bool operator==(const Shuffled &o) const { return good == o.good && bad == o.bad && rng == o.rng; }
};

TEST_F(ScenarioAiVehicleGates, TheShuffleNeverPicksTheFourthTerminalAndGoodDiffersFromBad)
{
	// The seed is set after the world is built, so nothing done while building can shift the
	// draws. The offset of 9 is two bytes of command and seven operands.
	const auto shuffle = [&](const char *list, bool active, u64 seed) {
		freshWorld(active, terminals());
		rngSetSeed(seed);
		runHandler(list, world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 9u);
		// Turns an object pointer into its index, which can be compared between two separately
		// built worlds where pointers could not. An object that is not the world's gives -1 and
		// fails the range check below.
		const auto at = [&](const defaultobj *o) {
			auto it = std::find(world.objects.begin(), world.objects.end(), o);
			return it == world.objects.end() ? -1 : (s32)(it - world.objects.begin());
		};
		return Shuffled{ at(tagFindById(0)->obj), at(tagFindById(1)->obj), g_RngSeed };
	};
	std::set<s32> goods, bads;
	for (u64 i = 0; i < 48; i++) {
		const u64 seed = i * 0x9e3779b97f4a7c15ull; // spread: neighbouring seeds draw alike
		SCOPED_TRACE(seed);
		const Shuffled gate = shuffle("shuffle", true, seed);
		const Shuffled legacy = shuffle("shuffle", false, seed);
		// The same two draws in the same order as the legacy path, so the same choice.
		EXPECT_TRUE(gate == legacy);
		EXPECT_NE(gate.good, gate.bad);
		// Indexes 2, 3 and 4 are the objects behind the first three terminal tags; index 5 belongs
		// to the fourth.
		for (s32 o : { gate.good, gate.bad }) {
			EXPECT_TRUE(o == 2 || o == 3 || o == 4) << "a source terminal, never tag 5's object: " << o;
		}
		goods.insert(gate.good);
		bads.insert(gate.bad);
	}
	// Over the 48 seeds each of the three terminals must turn up as the good one and as the bad
	// one. A shuffle with a fixed choice would pass the checks in the loop but not these.
	EXPECT_EQ(goods.size(), 3u);
	EXPECT_EQ(bads.size(), 3u);
}

TEST_F(ScenarioAiVehicleGates, AShuffleThatIsOffDrawsNothingWhereTheLegacyPathDrawsTwice)
{
	for (bool active : { true, false }) {
		freshWorld(active, terminals());
		rngSetSeed(7);
		const u64 before = g_RngSeed;
		runHandler("shuffle_off", world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 9u);
		EXPECT_EQ(tagFindById(0)->obj, world.objects[0]) << "nothing moved";
		if (active) {
			// Compares the generator's whole state, so even one draw whose result was thrown away
			// would show.
			EXPECT_EQ(g_RngSeed, before);
		} else {
			rngSetSeed(7);
			rngRandom();
			rngRandom();
			const u64 twice = g_RngSeed;
			EXPECT_NE(before, twice);
		}
	}
}

/* The first count numbers of the main generator after rngSetSeed (seed), from the python model. */
std::vector<u32> modelDraws(u64 seed, int count)
{
	char hex[32];
	snprintf(hex, sizeof(hex), "%llx", (unsigned long long)seed);
	std::string out;
	// The seed is passed as bare hexadecimal digits without a 0x prefix. The script's output is
	// read below as hexadecimal words separated by white space.
	EXPECT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/mathref.py' rng " + hex
							 + " " + std::to_string(count),
						 &out));
	std::vector<u32> draws;
	std::istringstream in(out);
	for (std::string word; in >> word;) {
		draws.push_back((u32)std::stoul(word, nullptr, 16));
	}
	EXPECT_EQ(draws.size(), (size_t)count) << out;
	// The expectation above does not stop the function, so a short answer is filled up with zeros.
	// Callers can then index all count numbers without reading past the end.
	draws.resize((size_t)count);
	return draws;
}

TEST_F(ScenarioAiVehicleGates, TheShuffleMatchesTheGeneratorModel)
{
	for (u64 seed : { 0x1234ull, 0x9e3779b97f4a7c15ull, 0xffffffffull }) {
		SCOPED_TRACE(seed);
		const std::vector<u32> draws = modelDraws(seed, 3);
		// The first draw picks the good terminal and the second the bad one. On a clash the bad
		// one moves down a place, or from 0 up to 1: 2 and 2 give good 2 and bad 1, 0 and 0 give
		// good 0 and bad 1.
		const s32 good = (s32)(draws[0] % 3);
		s32 bad = (s32)(draws[1] % 3);
		if (bad == good) {
			bad = bad > 0 ? bad - 1 : 1;
		}
		freshWorld(true, terminals());
		// Taken before the handler runs, so the expected objects do not depend on what the shuffle
		// does to the tags.
		defaultobj *const sources[3] = { world.objects[2], world.objects[3], world.objects[4] };
		rngSetSeed(seed);
		runHandler("shuffle", world.chr(C10), nullptr);
		EXPECT_EQ(tagFindById(0)->obj, sources[good]);
		EXPECT_EQ(tagFindById(1)->obj, sources[bad]);
		// Two draws and no more: the next number is the model's third.
		EXPECT_EQ(rngRandom(), draws[2]);
	}
}

TEST_F(ScenarioAiVehicleGates, TheTerminalPadPresetIsTheLegacyPathsForEveryPadOfTheMap)
{
	// Four pads of terminals and pad 3, which belongs to none, so the case without a match is
	// compared too.
	for (s32 objpad : { 582, 589, 590, 601, 3 }) {
		SCOPED_TRACE(objpad);
		s32 pads[2] = {}, offsets[2] = {};
		// The loop variable is also the index: slot 0 holds the legacy path's result, slot 1 the
		// gate's. Each pass gets a fresh world, so a preset given in the first cannot hide a
		// missing one in the second.
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0, terminals());
			chrdata *chr = nullptr;
			chopperobj *h = nullptr;
			terminalOn(objpad)(world, &chr, &h);
			runHandler("terminal", chr, h);
			pads[active] = world.chr(C10)->padpreset1;
			offsets[active] = (s32)g_Vars.aioffset;
		}
		EXPECT_EQ(pads[0], pads[1]);
		EXPECT_EQ(offsets[0], offsets[1]);
	}
}

} // namespace
