// The 22 gates of target movement, perception and the alarm through the character library's handlers, as a table:
// per gate the inactive graph, a success with its note, the refusals and the differences from the legacy path (the
// running character tested first, the chopper's view only for a source vehicle, the route preset only for a source
// pad); then the "same as the legacy path" differential.
#include "scenario_ai_rows_test_util.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::DEPARTED_CHR;
using aigate::LEGACY_CHR;
using aigate::SOURCE_CHR_FIRST;

// The expected calls and notes spell these characters as the literals chr10, chr11, source_chr=10
// and so on, so the tables hold only while SOURCE_CHR_FIRST is 10.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;

// Rows name their AI list by string, so each name must be registered first. The constructor of the
// global s_Lists does this during static initialisation, before a test body runs. An entry is a
// command number followed by its operand bytes.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// These commands take a label as their sole operand. The label is 7 throughout, which is
		// why the note builders below can hard-code label=7.
		const std::pair<const char *, int> label3[] = { { "try_run_from_target", 0x002a },
			{ "try_jog_to_target_prop", 0x002b }, { "try_walk_to_target_prop", 0x002c },
			{ "try_run_to_target_prop", 0x002d }, { "try_go_to_cover_prop", 0x002e }, { "if_patrolling", 0x0023 },
			{ "if_can_hear_alarm", 0x0039 }, { "if_alarm_active", 0x003a }, { "if_gas_active", 0x003b },
			{ "if_hears_target", 0x003c }, { "if_los_to_target", 0x003f }, { "if_los_to_attack_target", 0x017a },
			{ "pad_route", 0x0042 }, { "if_saw_target_recently", 0x0043 },
			{ "if_heard_target_recently", 0x0044 } };
		for (const auto &l : label3) {
			addList(l.first, { l.second, { 7 } });
		}
		// Three kinds of target id: a source character that exists, a source id whose character is
		// absent, and an id outside the source. The id becomes part of the list name, so the rows
		// that ask for try_jog_to_chr_103 rely on DEPARTED_CHR being 103.
		for (int id : { C11, DEPARTED_CHR, 77 }) {
			addList("try_jog_to_chr_" + std::to_string(id), { 0x002f, { id, 7 } });
		}
		addList("try_walk_to_chr", { 0x0030, { C11, 7 } });
		addList("try_run_to_chr", { 0x0031, { C11, 7 } });
		addList("if_saw_injury", { 0x003d, { 2, 7 } });
		addList("if_saw_death", { 0x003e, { 2, 7 } });
		// The distance is spread over four bytes, highest first, ahead of the label: 0, 0, 0x01,
		// 0x2c gives 1 * 256 + 44 = 300. The next list's 0, 1, 0, 0 gives 65536. The perception
		// table expects exactly these two values in the call and in the note.
		addList("if_target_nearly_in_sight", { 0x0040, { 0, 0, 0x01, 0x2c, 7 } });
		addList("if_nearly_in_targets_sight", { 0x0041, { 0, 1, 0, 0, 7 } });
	}
} s_Lists;

// Here chr is a 0 or 1 flag for whether a character runs, while source is that character's id, or
// -1 for nobody. The {ai} mark is left in the text as a placeholder for the list file's path.
std::string moveNote(const char *kind, s32 chr, s32 source, s32 target, s32 targetRows, s32 resolved, s32 result)
{
	// Without a running character the optional state check counts no rows.
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr=" + std::to_string(chr)
			+ " chr_rows=" + (chr ? "6" : "0") + " source_chr="
			+ std::to_string(source) + " target_chr=" + std::to_string(target) + " target_chr_rows="
			+ std::to_string(targetRows) + " resolved_target_chr=" + std::to_string(resolved) + " label=7 result="
			+ std::to_string(result) + " source={ai} backend=graph.ai.action.target_movement+ai/ailists.json";
}

// The value is the command's operand, or 0 for a command that has none. With nobody running, rows
// is 0 and source is -1, but the value is still reported.
std::string seeNote(const char *kind, s32 rows, s32 source, s32 value, s32 result)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(source) + " value=" + std::to_string(value) + " label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.perception_alarm+ai/ailists.json";
}

// Runs chrnum with the fakes' yes or no answer forced to value. The lambda captures value by copy
// because it runs later, after this function has returned.
airows::Setup predicate(s32 chrnum, s32 value)
{
	return runsWith(chrnum, [value](aigate::World &, chrdata *) { aigate::squadFakes().predicate = value; });
}

std::vector<Row> movementRows()
{
	std::vector<Row> r;
	// The last argument of chrGoToTarget is the pace: 0 walks, 1 jogs and 2 runs. The chrGoToChr
	// rows further down use the same numbers.
	const std::tuple<const char *, const char *> props[] = { { "try_jog_to_target_prop", "chrGoToTarget(chr10,1)" },
		{ "try_walk_to_target_prop", "chrGoToTarget(chr10,0)" }, { "try_run_to_target_prop", "chrGoToTarget(chr10,2)" },
		{ "try_run_from_target", "chrTryRunFromTarget(chr10)" }, { "try_go_to_cover_prop", "chrGoToCoverProp(chr10)" } };
	for (const auto &[kind, call] : props) {
		// These commands carry no character id, so the note reports target -1, no target rows and
		// resolved -1. The second row repeats the case with the graph inactive: the same call and
		// branch, but no note.
		r.push_back({ kind, kind, runs(C10), { call }, End::Taken, moveNote(kind, 1, 10, -1, 0, -1, 1), {} });
		r.push_back({ kind, kind, runs(C10), { call }, End::Taken, "", {}, true });
	}
	// The call is still made, but moveResult 0 makes it report failure, so the label is not taken
	// and the note ends in result=0.
	r.push_back({ "try_jog_to_target_prop: not started", "try_jog_to_target_prop",
			runsWith(C10, [](aigate::World &, chrdata *) { aigate::squadFakes().moveResult = 0; }),
			{ "chrGoToTarget(chr10,1)" }, End::Consumed, moveNote("try_jog_to_target_prop", 1, 10, -1, 0, -1, 0), {} });
	r.push_back({ "try_jog_to_target_prop: nobody runs", "try_jog_to_target_prop", nobody(), {}, End::Consumed,
			moveNote("try_jog_to_target_prop", 0, -1, -1, 0, -1, 0), {} });
	// The full note for a character target is compared separately, in
	// TryJogToChrNotesTheReferenceItResolved.
	r.push_back({ "try_jog_to_chr: a source character", "try_jog_to_chr_11", runs(C10), { "chrGoToChr(chr10,11,1)" },
			End::Taken, "-", {} });
	r.push_back({ "try_walk_to_chr", "try_walk_to_chr", runs(C10), { "chrGoToChr(chr10,11,0)" }, End::Taken, "-", {} });
	r.push_back({ "try_run_to_chr", "try_run_to_chr", runs(C10), { "chrGoToChr(chr10,11,2)" }, End::Taken, "-", {} });
	// A source id is enough to pass the reference check, even with no live character behind it.
	// The id 103 is handed on unchanged and the label is taken.
	r.push_back({ "try_jog_to_chr: a source id without a character still goes", "try_jog_to_chr_103", runs(C10),
			{ "chrGoToChr(chr10,103,1)" }, End::Taken, "-", {} });
	// The id is checked before the move is attempted, so the call list stays empty. The next row
	// runs the same list with the graph inactive, where 77 goes straight through to chrGoToChr.
	r.push_back({ "try_jog_to_chr: an id outside the source is consumed as not started", "try_jog_to_chr_77", runs(C10),
			{}, End::Consumed, "", { "missing runtime character id 77 (character rows=6)" } });
	r.push_back({ "try_jog_to_chr: the legacy path goes to any id", "try_jog_to_chr_77", runs(C10),
			{ "chrGoToChr(chr10,77,1)" }, End::Taken, "", {}, true });
	return r;
}

std::vector<Row> perceptionRows()
{
	std::vector<Row> r;
	// Each entry holds the list name, the one call expected and the value for the note. The value
	// repeats the operand seen in the call, such as 2 for the injury and death lists.
	const std::tuple<const char *, const char *, s32> preds[] = { { "if_can_hear_alarm", "chrCanHearAlarm(chr10)", 0 },
		{ "if_hears_target", "chrIsHearingTarget(chr10)", 0 }, { "if_saw_injury", "chrSawInjury(chr10,2)", 2 },
		{ "if_saw_death", "chrSawDeath(chr10,2)", 2 }, { "if_saw_target_recently", "chrSawTargetRecently(chr10)", 0 },
		{ "if_heard_target_recently", "chrHeardTargetRecently(chr10)", 0 },
		{ "if_target_nearly_in_sight", "chrIsTargetNearlyInSight(chr10,300)", 300 },
		{ "if_nearly_in_targets_sight", "chrIsNearlyInTargetsSight(chr10,65536)", 65536 } };
	for (const auto &[kind, call, value] : preds) {
		// Four rows per predicate: yes, no, inactive graph, nobody running. The first sets no
		// answer and still expects the label, so it depends on the fakes answering yes by default.
		// The last expects no call at all, since there is no character to ask about.
		r.push_back({ kind, kind, runs(C10), { call }, End::Taken, seeNote(kind, 6, 10, value, 1), {} });
		r.push_back({ kind, kind, predicate(C10, 0), { call }, End::Consumed, "-", {} });
		r.push_back({ kind, kind, runs(C10), { call }, End::Taken, "", {}, true });
		r.push_back({ kind, kind, nobody(), {}, End::Consumed, seeNote(kind, 0, -1, value, 0), {} });
	}
	// Patrolling is read straight from the character's own state, so these rows set the action
	// type and flags and expect no calls. ACT_PATROL counts by itself, while ACT_GOPOS counts only
	// with flag 0x08 set.
	auto acting = [](s32 type, u32 flags) {
		return runsWith(C10, [type, flags](aigate::World &, chrdata *c) {
			c->actiontype = (s8)type;
			c->act_gopos.flags = flags;
		});
	};
	r.push_back({ "if_patrolling: patrolling", "if_patrolling", acting(ACT_PATROL, 0), {}, End::Taken,
			seeNote("if_patrolling", 6, 10, 0, 1), {} });
	r.push_back({ "if_patrolling: going to a position on a patrol", "if_patrolling", acting(ACT_GOPOS, 0x08), {},
			End::Taken, "-", {} });
	r.push_back({ "if_patrolling: going to a position", "if_patrolling", acting(ACT_GOPOS, 0), {}, End::Consumed, "-",
			{} });
	// The character and vehicle pointers are left untouched, so nobody runs. The alarm and gas
	// conditions must still be answered, with chr_rows=0 and source_chr=-1 in their notes.
	auto world = [](s32 alarm, s32 gas) {
		return [alarm, gas](aigate::World &, chrdata **, chopperobj **) {
			aigate::squadFakes().alarm = alarm;
			aigate::squadFakes().gas = gas;
		};
	};
	r.push_back({ "if_alarm_active: no running character needed", "if_alarm_active", world(1, 0), { "alarmIsActive()" },
			End::Taken, seeNote("if_alarm_active", 0, -1, 0, 1), {} });
	r.push_back({ "if_alarm_active: quiet", "if_alarm_active", world(0, 0), { "alarmIsActive()" }, End::Consumed, "-",
			{} });
	r.push_back({ "if_alarm_active: inactive", "if_alarm_active", world(1, 0), { "alarmIsActive()" }, End::Taken, "", {},
			true });
	r.push_back({ "if_gas_active", "if_gas_active", world(0, 1), { "gasIsActive()" }, End::Taken,
			seeNote("if_gas_active", 0, -1, 0, 1), {} });
	return r;
}

std::vector<Row> sightRows()
{
	std::vector<Row> r;
	// A vehicle changes the note's tail as well as its numbers: with vrows above 0 it names the
	// objects file and adds objects.json to the backend, otherwise the objects field is empty.
	auto losNote = [](const char *kind, s32 rows, s32 source, s32 vrows, s32 vtype, s32 value, s32 result) {
		return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr_rows=" + std::to_string(rows) + " source_chr="
				+ std::to_string(source) + " vehicle_rows=" + std::to_string(vrows) + " source_vehicle_type="
				+ std::to_string(vtype) + " value=" + std::to_string(value) + " label=7 result=" + std::to_string(result)
				+ " source={ai} objects=" + (vrows > 0 ? "{objects}" : "") + " backend="
				+ (vrows > 0 ? "graph.ai.condition.perception_alarm+ai/ailists.json+objects.json"
							 : "graph.ai.condition.perception_alarm+ai/ailists.json");
	};
	// Supplies a vehicle and no character. w.chopper belongs to the source rows and
	// w.legacyChopper does not, which decides whether the active graph will ask it anything.
	auto flying = [](bool legacy) {
		return [legacy](aigate::World &w, chrdata **, chopperobj **h) { *h = legacy ? &w.legacyChopper : w.chopper; };
	};
	r.push_back({ "if_los_to_target: the character sees", "if_los_to_target", runs(C10), { "chrHasLosToTarget(chr10)" },
			End::Taken, losNote("if_los_to_target", 6, 10, 0, -1, 0, 1), {} });
	r.push_back({ "if_los_to_target: inactive", "if_los_to_target", runs(C10), { "chrHasLosToTarget(chr10)" },
			End::Taken, "", {}, true });
	// A vehicle sees the target only through two checks in this order, field of view and then
	// sight. The expected call list fixes that order.
	r.push_back({ "if_los_to_target: a chopper's list tests only the chopper", "if_los_to_target", flying(false),
			{ "chopperCheckTargetInFov(chopper,64)", "chopperCheckTargetInSight(chopper)" }, End::Taken,
			losNote("if_los_to_target", 0, -1, 11, 57, 1, 1), {} });
	r.push_back({ "if_los_to_target: a source hovercar's view", "if_los_to_target",
			[](aigate::World &w, chrdata **, chopperobj **h) { *h = w.hovercar; },
			{ "chopperCheckTargetInFov(hovercar,64)", "chopperCheckTargetInSight(hovercar)" }, End::Taken,
			losNote("if_los_to_target", 0, -1, 11, 55, 1, 1), {} });
	// Setting predicate to 0 makes the character's own check fail, which lets the handler go on to
	// the vehicle. The vehicle checks do not follow predicate, so the label is still taken.
	r.push_back({ "if_los_to_target: a character that does not see, then the hovercar", "if_los_to_target",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				*c = w.chr(C10);
				*h = w.hovercar;
				aigate::squadFakes().predicate = 0;
			},
			{ "chrHasLosToTarget(chr10)", "chopperCheckTargetInFov(hovercar,64)", "chopperCheckTargetInSight(hovercar)" },
			End::Taken, losNote("if_los_to_target", 6, 10, 11, 55, 1, 1), {} });
	// The pointer is refused before either vehicle check runs, so no calls are expected. A note
	// with result=0 is still written alongside the refusal.
	r.push_back({ "if_los_to_target: a chopper outside the source rows sees nothing", "if_los_to_target", flying(true),
			{}, End::Consumed, losNote("if_los_to_target", 0, -1, 11, 57, 1, 0),
			{ "runtime vehicle pointer is not source-derived" } });
	r.push_back({ "if_los_to_target: the legacy path asks any chopper", "if_los_to_target", flying(true),
			{ "chopperCheckTargetInFov(legacy_chopper,64)", "chopperCheckTargetInSight(legacy_chopper)" }, End::Taken,
			"", {}, true });
	r.push_back({ "if_los_to_attack_target: from the character's prop", "if_los_to_attack_target", runs(C11),
			{ "chrHasLosToAttackTarget(chr11,100,1,1)" }, End::Taken, losNote("if_los_to_attack_target", 6, 11, 0, -1, 0, 1),
			{} });
	// The line of sight starts at the character's prop, so without one the handler answers no and
	// makes no call.
	r.push_back({ "if_los_to_attack_target: a character without a prop is not asked", "if_los_to_attack_target",
			runs(aigate::PROPLESS_CHR), {}, End::Consumed, "-", {} });
	// the pad on the route to the target
	auto route = [](bool target, s32 pad, s32 result) {
		// The tables are static because g_StageSetup keeps pointers to them after this lambda has
		// returned.
		return runsWith(C10, [target, pad, result](aigate::World &w, chrdata *) {
			// Two waypoints in one group: the navigation tables the route needs.
			static s32 links[] = { -1 }, members[] = { 0, 1, -1 };
			// Two waypoints on pads 0 and 1, closed by an entry with pad -1. The group table ends
			// with null pointers. The terminators are not counted, hence waypoint_rows=2 and
			// waygroup_rows=1 in the notes.
			static waypoint wps[] = { { 0, links, 0, 0 }, { 1, links, 0, 0 }, { -1, nullptr, 0, 0 } };
			static waygroup wgs[] = { { links, members, 0 }, { nullptr, nullptr, 0 } };
			g_StageSetup.waypoints = wps;
			g_StageSetup.waygroups = wgs;
			aigate::squadFakes().target = target ? w.chr(C11)->prop : nullptr;
			aigate::squadFakes().routePad = pad;
			aigate::squadFakes().routeResult = result;
		});
	};
	// The found argument is printed twice, as found and again as result, because finding a pad is
	// what takes the label.
	auto routeNote = [](s32 pad, s32 found, s32 waypoints, s32 waygroups) {
		return "SCENARIO.GRAPH: AI action set_pad_preset_to_pad_on_route_to_target chr_rows=6 source_chr=10 label=7 pad="
				+ std::to_string(pad) + " found=" + std::to_string(found) + " pad_rows=12 waypoint_rows="
				+ std::to_string(waypoints) + " waygroup_rows=" + std::to_string(waygroups) + " result="
				+ std::to_string(found)
				+ " source={ai} pads={pads} waypoints={waypoints} waygroups={waygroups} paths={paths} "
				  "backend=graph.ai.condition.perception_alarm+ai/ailists.json+pads.json+navigation/paths.json";
	};
	const char *kind = "pad_route";
	// Pad 3 lies within the 12 pad rows, so it is accepted. The closing check confirms that the
	// preset really was stored on the character, which the branch and the note alone would not
	// show.
	r.push_back({ "route: a source pad on the way", kind, route(true, 3, 1), { "chrSetPadPresetToPadOnRouteToTarget(chr10)" },
			End::Taken, routeNote(3, 1, 2, 1), {}, false, [](aigate::World &w) { EXPECT_EQ(w.chr(C10)->padpreset1, 3); } });
	// The fake would report success with pad 3 if it were asked, so pad=-1 and the empty call list
	// show that the missing target stops the handler first.
	r.push_back({ "route: no target takes the false branch", kind, route(false, 3, 1), {}, End::Consumed,
			routeNote(-1, 0, 2, 1), {} });
	// Plain runs() installs no tables. Earlier rows did install them in the global g_StageSetup,
	// so this row depends on that state not carrying over.
	r.push_back({ "route: without the navigation tables", kind, runs(C10), {}, End::Consumed, "",
			{ "missing source-derived runtime waypoint table" } });
	// The pad is known only after the route call has chosen it, so here the call does happen. Pad
	// 40 is then checked against 12 rows and the label is not taken.
	r.push_back({ "route: a new preset beyond the pads is refused", kind, route(true, 40, 1),
			{ "chrSetPadPresetToPadOnRouteToTarget(chr10)" }, End::Consumed, "-",
			{ "missing runtime pad id 40 (pad rows=12)" } });
	// The inactive path makes the route call with a null target, where the active graph would have
	// stopped, and takes the label on the fake's success.
	r.push_back({ "route: inactive asks without a target", kind, route(false, 3, 1),
			{ "chrSetPadPresetToPadOnRouteToTarget(chr10)" }, End::Taken, "", {}, true });
	return r;
}

class ScenarioAiSightGates : public airows::RowTest {};

TEST_F(ScenarioAiSightGates, TargetMovementRows)
{
	runRows(movementRows());
}

TEST_F(ScenarioAiSightGates, PerceptionAndAlarmRows)
{
	runRows(perceptionRows());
}

TEST_F(ScenarioAiSightGates, LineOfSightAndRouteRows)
{
	runRows(sightRows());
}

TEST_F(ScenarioAiSightGates, TryJogToChrNotesTheReferenceItResolved)
{
	// The mark is taken before the handler runs, so the count covers just the lines this call
	// logs.
	LogMark mark;
	runHandler("try_jog_to_chr_103", world.chr(C10), nullptr);
	// Exactly one note is expected. It keeps the requested id 103 beside resolved_target_chr=-1,
	// with result=1 because the move was still started.
	EXPECT_EQ(scnstage::count(mark,
					  paths("SCENARIO.GRAPH: AI action try_jog_to_chr chr=1 chr_rows=6 source_chr=10 target_chr=103 "
							"target_chr_rows=6 resolved_target_chr=-1 label=7 result=1 source={ai} "
							"backend=graph.ai.action.target_movement+ai/ailists.json")),
			1u);
}

TEST_F(ScenarioAiSightGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsets)
{
	// Lists where the two paths differ on purpose are left out: the id outside the source and the
	// pad route. The line of sight lists stay because no vehicle is supplied here.
	for (const char *list : { "try_jog_to_target_prop", "try_walk_to_target_prop", "try_run_to_target_prop",
				 "try_run_from_target", "try_go_to_cover_prop", "try_jog_to_chr_11", "try_walk_to_chr", "try_run_to_chr",
				 "if_can_hear_alarm", "if_hears_target", "if_saw_injury", "if_saw_death", "if_target_nearly_in_sight",
				 "if_nearly_in_targets_sight", "if_saw_target_recently", "if_heard_target_recently", "if_patrolling",
				 "if_los_to_target", "if_los_to_attack_target" }) {
		// Both outcomes are compared, once through the predicate answer and once through the move
		// result. A list that reads just one of these runs with the default answer in the other
		// pass.
		for (s32 value : { 0, 1 }) {
			expectSameAsLegacy(list, predicate(C10, value));
			expectSameAsLegacy(list, runsWith(C10, [value](aigate::World &, chrdata *) {
				aigate::squadFakes().moveResult = value;
			}));
		}
	}
	// These two need no running character and read their own fakes, so they get a separate setup.
	// Alarm and gas are set together, which lets one setup serve both lists.
	for (const char *list : { "if_alarm_active", "if_gas_active" }) {
		for (s32 value : { 0, 1 }) {
			expectSameAsLegacy(list, [value](aigate::World &, chrdata **, chopperobj **) {
				aigate::squadFakes().alarm = value;
				aigate::squadFakes().gas = value;
			});
		}
	}
}

} // namespace
