// The 22 gates of spatial and distance perception through the character library's handlers, as a table: per gate the
// inactive graph, a success with its note once, the refusals and the differences from the legacy path; then the
// differential of the rows that follow the legacy path, and the cases a row cannot show.
#include "scenario_ai_condition_rows.h"

namespace {

using aitest::CondRow;
using aitest::End;
using aitest::running;
using aigate::SOURCE_CHR_FIRST;
using aigate::LEGACY_CHR;
using aigate::DEPARTED_CHR;
using aigate::PROPLESS_CHR;

// Row names and expected notes spell these ids as digits: 10 is the running character in most
// rows, 11 the one it refers to. The literals "sp_los_11" and "source_chr=10" below must change if
// SOURCE_CHR_FIRST does.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// This id has no character behind it. A gate that requires its reference refuses it, while a gate
// with an optional reference goes on and answers false.
constexpr s32 UNKNOWN = 77;

// Registers one named command list per gate and operand set. The constructor of the
// namespace-scope object s_Lists does the work during static initialisation, so the lists exist
// before a test looks one up by name. A row that needs a new id or pad needs its list added here
// first.
struct Lists {
	Lists()
	{
		using aitest::condList;
		// The id becomes part of the list name, so 11 gives "sp_los_11". The four ids cover a
		// present source character, a legacy one, a departed one and nobody. The trailing 7 in the
		// operands is the label that the notes print as label=7.
		for (int id : { C11, LEGACY_CHR, DEPARTED_CHR, UNKNOWN }) {
			condList("sp_los_" + std::to_string(id), 0x0045, { id, 7 });
		}
		condList("sp_never_on_screen", 0x0046, { 7 });
		condList("sp_on_screen", 0x0047, { 7 });
		for (int id : { C11, UNKNOWN }) {
			condList("sp_chr_room_" + std::to_string(id), 0x0048, { id, 7 });
		}
		// Pad numbers go in as two bytes, high byte first: 9000 becomes 35 and 40, since 35 * 256
		// + 40 = 9000. With 12 pad rows, 3 is a valid pad and 12 is the first number past the end.
		// 9000 stands for the character's preset in some gates and for a plain number in others.
		for (int pad : { 3, 12, 9000 }) {
			condList("sp_room_" + std::to_string(pad), 0x0049, { pad >> 8, pad & 0xff, 7 });
		}
		condList("sp_aiming", 0x004a, { 7 });
		condList("sp_near_miss", 0x004b, { 7 });
		condList("sp_suspicious", 0x004c, { 7 });
		// After the angle byte 20 come two switches, use_x and invert. The three lists set
		// neither, the first alone and the second alone, so each switch is tested by itself.
		condList("sp_fov_vertical", 0x004e, { 20, 0, 0, 7 });
		condList("sp_fov_x", 0x004e, { 20, 1, 0, 7 });
		condList("sp_fov_invert", 0x004e, { 20, 0, 1, 7 });
		condList("sp_fov_left", 0x004d, { 128, 7 });
		condList("sp_out_fov_left", 0x004f, { 128, 7 });
		condList("sp_in_fov", 0x0050, { 30, 7 });
		condList("sp_out_fov", 0x0051, { 30, 7 });
		// The operands 0 and 100 are one two-byte distance, high byte first. The gate scales it by
		// ten, which is why the notes show value=1000 and the rows test around 1000 units.
		condList("sp_target_less", 0x0052, { 0, 100, 7 });
		condList("sp_target_greater", 0x0053, { 0, 100, 7 });
		for (int id : { C11, UNKNOWN }) {
			for (int pad : { 3, 12, 9000 }) {
				const std::string suffix = std::to_string(id) + "_" + std::to_string(pad);
				// The character id comes first here, then the distance, then the pad. The
				// target-to-pad lists further down have no id and start with the distance, so
				// operands cannot be copied from one family to the other unchanged.
				condList("sp_chr_pad_less_" + suffix, 0x0054, { id, 0, 100, pad >> 8, pad & 0xff, 7 });
				condList("sp_chr_pad_greater_" + suffix, 0x0055, { id, 0, 100, pad >> 8, pad & 0xff, 7 });
			}
		}
		for (int id : { C11, DEPARTED_CHR, UNKNOWN }) {
			condList("sp_to_chr_less_" + std::to_string(id), 0x0056, { 0, 100, id, 7 });
			condList("sp_to_chr_greater_" + std::to_string(id), 0x0057, { 0, 100, id, 7 });
		}
		condList("sp_any_near", 0x0058, { 0, 100, 7 });
		for (int pad : { 3, 12, 9000 }) {
			condList("sp_target_pad_less_" + std::to_string(pad), 0x0059, { 0, 100, pad >> 8, pad & 0xff, 7 });
			condList("sp_target_pad_greater_" + std::to_string(pad), 0x005a, { 0, 100, pad >> 8, pad & 0xff, 7 });
		}
	}
} s_Lists;

// Builds the exact note of a spatial gate. The value key changes meaning with the gate: the
// referenced id for line of sight, the angle byte for the field of view, the scaled distance for
// target distances, and 0 where the command has no such operand.
std::string spatial(const std::string &name, s32 chrnum, s32 value, s32 result, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI condition " + name + " chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chrnum) + " value=" + std::to_string(value) + " label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.spatial_perception+ai/ailists.json";
}

// Same idea for the character distance gates, but with value ahead of chr_rows. The value is the
// referenced id for the distance to one character and the distance 1000 for the search for anyone
// near.
std::string distance(const std::string &name, s32 value, s32 chrnum, s32 result)
{
	return "SCENARIO.GRAPH: AI condition " + name + " value=" + std::to_string(value) + " chr_rows=6 source_chr="
			+ std::to_string(chrnum) + " label=7 result=" + std::to_string(result)
			+ " source={ai} backend=graph.ai.condition.distance_perception+ai/ailists.json";
}

// Notes of gates that also read the pads. The text fixes found=1, because a pad that fails its
// check ends in a refusal reason and not in a note. The value is the character id in the character
// gates and the distance in the target gates.
std::string padDistance(const std::string &name, s32 value, s32 pad, s32 chrnum, s32 result)
{
	return "SCENARIO.GRAPH: AI condition " + name + " value=" + std::to_string(value) + " pad=" + std::to_string(pad)
			+ " found=1 pad_rows=12 chr_rows=6 source_chr=" + std::to_string(chrnum) + " label=7 result="
			+ std::to_string(result)
			+ " source={ai} pads={pads} backend=graph.ai.condition.distance_perception+ai/ailists.json+pads.json";
}

// Wraps a change to the shared fake senses as the setup of a row. The setup runs when the row
// does, not when the table is built, so the change is captured by value and applied to the senses
// of that moment.
std::function<void(aigate::World &, chrdata **)> sensing(s32 chrnum, std::function<void(aigate::Senses &)> set)
{
	return running(chrnum, [set](aigate::World &, chrdata *) { set(aigate::senses()); });
}

// The 6 is the character row count of the test world, the same number the notes print as
// chr_rows=6. These texts are compared whole, so a change in that count shows up in each refusal
// row.
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string LEGACY_PTR = "runtime character pointer is not source-derived";

// Builds a new table on each call, so the tests share no row objects. After the name, list, setup
// and end come the note, the refusal reasons, a flag for the inactive graph, a flag (same) that
// admits the row to the differential, and an optional check on the world. Inactive and refused
// rows have an empty note; "-" marks rows that do not spell their note out.
std::vector<CondRow> rows()
{
	std::vector<CondRow> r;
	// The parameter is copied into the inner lambda because that lambda outlives this call: it is
	// stored in the row and runs after rows() has returned.
	auto los = [](s32 v) { return [v](aigate::Senses &s) { s.los = v; }; };
	// if_los_to_chr
	r.push_back({ "sees the referenced character", "sp_los_11", sensing(C10, los(1)), End::Taken,
			spatial("if_los_to_chr", C10, C11, 1), {}, false, true });
	r.push_back({ "inactive", "sp_los_11", sensing(C10, los(1)), End::Taken, "", {}, true });
	r.push_back({ "no line of sight", "sp_los_11", sensing(C10, los(0)), End::Consumed, "-", {}, false, true });
	// The fake still answers 1 here, so the result 0 can come only from the character being gone,
	// not from the line of sight.
	r.push_back({ "a departed source character is no failure and is not seen", "sp_los_103", sensing(C10, los(1)),
			End::Consumed, spatial("if_los_to_chr", C10, DEPARTED_CHR, 0), {}, false, true });
	// The sense is again in favour, which shows that the refusal decides the end. Unlike the
	// departed character above, the legacy one gives a reason and no note, and the row stays out
	// of the differential.
	r.push_back({ "a legacy reference is refused", "sp_los_100", sensing(C10, los(1)), End::Consumed, "",
			{ LEGACY_REF } });
	r.push_back({ "an unknown id is refused with the row count", "sp_los_77", sensing(C10, los(1)), End::Consumed, "",
			{ MISSING_77 } });
	// A bad running character differs from a bad reference: the reason is reported, but the
	// condition is still evaluated and its branch taken.
	r.push_back({ "a legacy running character is reported and still looks", "sp_los_11", sensing(LEGACY_CHR, los(1)),
			End::Taken, "-", { LEGACY_PTR } });
	// if_never_been_on_screen, if_on_screen
	r.push_back({ "never drawn", "sp_never_on_screen", running(C10), End::Taken,
			spatial("if_never_been_on_screen", C10, 0, 1), {}, false, true });
	r.push_back({ "inactive", "sp_never_on_screen", running(C10), End::Taken, "", {}, true });
	r.push_back({ "drawn once", "sp_never_on_screen",
			running(C10, [](aigate::World &, chrdata *c) { c->chrflags |= CHRC_DRAWN; }), End::Consumed, "-", {},
			false, true });
	// A character that does not exist has not been drawn either, yet the gate answers 0 and not 1.
	// The note keeps the -1 as source_chr.
	r.push_back({ "no running character: false", "sp_never_on_screen", running(-1), End::Consumed,
			spatial("if_never_been_on_screen", -1, 0, 0), {}, false, true });
	// This row sets prop flag 0x40 and the inactive one sets 0x02. Both expect the branch to be
	// taken, so two different bits are covered as signs of being on screen.
	r.push_back({ "on screen by a prop flag", "sp_on_screen",
			running(C10, [](aigate::World &, chrdata *c) { c->prop->flags |= 0x40; }), End::Taken,
			spatial("if_on_screen", C10, 0, 1), {}, false, true });
	r.push_back({ "inactive", "sp_on_screen",
			running(C10, [](aigate::World &, chrdata *c) { c->prop->flags |= 0x02; }), End::Taken, "", {}, true });
	r.push_back({ "off screen", "sp_on_screen", running(C10), End::Consumed, "-", {}, false, true });
	// The character exists but has no prop, and the note names -1 as its source character. For
	// this gate it counts as no running character at all.
	r.push_back({ "a character without a prop is not on screen", "sp_on_screen", running(PROPLESS_CHR),
			End::Consumed, spatial("if_on_screen", -1, 0, 0), {}, false, true });
	// if_chr_in_on_screen_room
	r.push_back({ "the referenced character's room is on screen", "sp_chr_room_11",
			sensing(C10, [](aigate::Senses &s) { s.roomOnscreen = 1; }), End::Taken,
			spatial("if_chr_in_on_screen_room", C11, C11, 1), {}, false, true });
	r.push_back({ "inactive", "sp_chr_room_11", sensing(C10, [](aigate::Senses &s) { s.roomOnscreen = 1; }), End::Taken,
			"", {}, true });
	r.push_back({ "off screen", "sp_chr_room_11", sensing(C10, [](aigate::Senses &s) { s.roomOnscreen = 0; }),
			End::Consumed, "-", {}, false, true });
	r.push_back({ "an unknown id is refused", "sp_chr_room_77", sensing(C10, [](aigate::Senses &s) { s.roomOnscreen = 1; }),
			End::Consumed, "", { MISSING_77 } });
	// if_room_is_on_screen
	auto room = [](s32 onscreen) {
		// The room number 2 is what the fake returns for the pad, and it comes back as room=2 in
		// the expected note. That ties the note to the looked-up room and not to the pad number 3.
		return sensing(C10, [onscreen](aigate::Senses &s) {
			s.padRoom = 2;
			s.roomOnscreen = onscreen;
		});
	};
	r.push_back({ "the pad's room is on screen", "sp_room_3", room(1), End::Taken,
			"SCENARIO.GRAPH: AI condition if_room_is_on_screen chr_rows=6 source_chr=10 pad=3 found=1 pad_rows=12 "
			"room=2 label=7 result=1 source={ai} pads={pads} "
			"backend=graph.ai.condition.spatial_perception+ai/ailists.json+pads.json",
			{}, false, true });
	r.push_back({ "inactive", "sp_room_3", room(1), End::Taken, "", {}, true });
	r.push_back({ "off screen", "sp_room_3", room(0), End::Consumed, "-", {}, false, true });
	// The pad check does not depend on the running character, so found=1 stays while the room is
	// -1. The gate answers false with a full note and no refusal.
	r.push_back({ "no running character: room -1", "sp_room_3", running(-1), End::Consumed,
			"SCENARIO.GRAPH: AI condition if_room_is_on_screen chr_rows=6 source_chr=-1 pad=3 found=1 pad_rows=12 "
			"room=-1 label=7 result=0 source={ai} pads={pads} "
			"backend=graph.ai.condition.spatial_perception+ai/ailists.json+pads.json",
			{}, false, true });
	// Pads run from 0 to 11, so 12 tests the upper bound exactly. The row is kept out of the
	// differential because the two paths ask different questions here; a test below shows which.
	r.push_back({ "the pad row count fails the pad check before any room", "sp_room_12", room(1), End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	// This gate does not turn 9000 into the preset of the running character, as the pad distance
	// gates do. The number goes straight to the range check and fails it with 9000 in the text.
	r.push_back({ "pad 9000 is a pad number here, beyond a table of 12", "sp_room_9000", room(1), End::Consumed, "",
			{ "missing runtime pad id 9000 (pad rows=12)" } });
	// Runs the normal setup first and then empties the pads path, so the lost source is the one
	// difference from the passing row. The helper room is captured by copy because it is a local
	// of rows() and is gone when the setup runs.
	r.push_back({ "without the pads source the false branch", "sp_room_3",
			[room](aigate::World &w, chrdata **c) {
				room(1)(w, c);
				s_ActiveScenarioGraphs.pads_path[0] = '\0';
			},
			End::Consumed, "", { "missing pads.json source" } });
	// aiming, near miss, suspicious items
	r.push_back({ "the target aims at the character", "sp_aiming", sensing(C10, [](aigate::Senses &s) { s.aiming = 1; }),
			End::Taken, spatial("if_target_aiming_at_me", C10, 0, 1), {}, false, true });
	r.push_back({ "inactive", "sp_aiming", sensing(C10, [](aigate::Senses &s) { s.aiming = 1; }), End::Taken, "", {},
			true });
	r.push_back({ "no aim", "sp_aiming", sensing(C10, [](aigate::Senses &s) { s.aiming = 0; }), End::Consumed, "-", {},
			false, true });
	r.push_back({ "a near miss", "sp_near_miss", sensing(C10, [](aigate::Senses &s) { s.nearMiss = 1; }), End::Taken,
			spatial("if_near_miss", C10, 0, 1), {}, false, true });
	r.push_back({ "inactive", "sp_near_miss", sensing(C10, [](aigate::Senses &s) { s.nearMiss = 1; }), End::Taken, "",
			{}, true });
	// An ordinary world gives a note with result 0, so finding nothing is a regular answer. The
	// next row ends at the same offset, but through a refusal with a reason and no note.
	r.push_back({ "nothing seen", "sp_suspicious", running(C10), End::Consumed, spatial("if_sees_suspicious_item", C10, 0, 0),
			{} });
	r.push_back({ "without the objects source the false branch", "sp_suspicious",
			running(C10, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; }),
			End::Consumed, "", { "missing objects.json source" } });
	// if_check_fov_with_target
	r.push_back({ "the vertical angle test with the angle byte", "sp_fov_vertical",
			sensing(C10, [](aigate::Senses &s) { s.verticalWithin = 1; }), End::Taken,
			spatial("if_check_fov_with_target", C10, 20, 1), {}, false, true });
	r.push_back({ "inactive", "sp_fov_vertical", sensing(C10, [](aigate::Senses &s) { s.verticalWithin = 1; }),
			End::Taken, "", {}, true });
	r.push_back({ "use_x: inside the target's horizontal field", "sp_fov_x",
			sensing(C10, [](aigate::Senses &s) { s.fovX = 1; }), End::Taken, "-", {}, false, true });
	// Inverting is more than negating the angle test. With verticalWithin at 0 a plain negation
	// would be true, but a yvisang of 0 keeps the answer false. The next row changes yvisang to 40
	// and the branch is taken.
	r.push_back({ "invert with yvisang 0: false", "sp_fov_invert",
			sensing(C10, [](aigate::Senses &s) { s.verticalWithin = 0; }), End::Consumed, "-", {}, false, true });
	// This setup edits both the character and the senses without going through running(), so it
	// has to store the running character in *c itself.
	r.push_back({ "invert with a yvisang outside the field", "sp_fov_invert",
			[](aigate::World &w, chrdata **c) {
				*c = w.chr(C10);
				(*c)->yvisang = 40;
				aigate::senses().verticalWithin = 0;
			},
			End::Taken, "-", {}, false, true });
	// fields of view: 128 steps are 3.1410925 rad
	auto angle = [](f32 a) { return sensing(C10, [a](aigate::Senses &s) { s.angle = a; }); };
	// The two test angles, 3.1410 and 3.1412, enclose 3.1410925 and both lie below pi. If 128
	// steps were converted to pi exactly, the row with 3.1412 would be inside the field and would
	// fail, so the pair pins the conversion factor.
	r.push_back({ "128 steps compare with 3.141 rad: just below", "sp_fov_left", angle(3.1410f), End::Taken,
			spatial("if_target_in_fov_left", C10, 128, 1), {}, false, true });
	r.push_back({ "inactive", "sp_fov_left", angle(3.1410f), End::Taken, "", {}, true });
	r.push_back({ "128 steps compare with 3.141 rad: just above", "sp_fov_left", angle(3.1412f), End::Consumed, "-",
			{}, false, true });
	r.push_back({ "out of the left field", "sp_out_fov_left", angle(3.1412f), End::Taken,
			spatial("if_target_out_of_fov_left", C10, 128, 1), {}, false, true });
	r.push_back({ "inactive", "sp_out_fov_left", angle(3.1412f), End::Taken, "", {}, true });
	r.push_back({ "in the field", "sp_in_fov", sensing(C10, [](aigate::Senses &s) { s.inFov = 1; }), End::Taken,
			spatial("if_target_in_fov", C10, 30, 1), {}, false, true });
	r.push_back({ "inactive", "sp_in_fov", sensing(C10, [](aigate::Senses &s) { s.inFov = 1; }), End::Taken, "", {},
			true });
	r.push_back({ "out of the field", "sp_out_fov", sensing(C10, [](aigate::Senses &s) { s.inFov = 0; }), End::Taken,
			spatial("if_target_out_of_fov", C10, 30, 1), {}, false, true });
	r.push_back({ "inactive", "sp_out_fov", sensing(C10, [](aigate::Senses &s) { s.inFov = 0; }), End::Taken, "", {},
			true });
	// With nobody to look, the answer is not the opposite of being in the field. A gate written as
	// a plain negation would take the branch here.
	r.push_back({ "no running character is never out of the field", "sp_out_fov", running(-1), End::Consumed, "-", {},
			false, true });
	// distances to the target (1000 units)
	auto toTarget = [](f32 d) { return sensing(C10, [d](aigate::Senses &s) { s.toTarget = d; }); };
	// The distances 999, 1000 and 1001 show that both comparisons are strict. Exactly 1000
	// satisfies neither less than nor greater than, so the two gates are not complements of each
	// other.
	r.push_back({ "closer than 1000", "sp_target_less", toTarget(999), End::Taken,
			spatial("if_distance_to_target_less_than", C10, 1000, 1), {}, false, true });
	r.push_back({ "inactive", "sp_target_less", toTarget(999), End::Taken, "", {}, true });
	r.push_back({ "exactly 1000 is not less", "sp_target_less", toTarget(1000), End::Consumed, "-", {}, false, true });
	r.push_back({ "farther than 1000", "sp_target_greater", toTarget(1001), End::Taken,
			spatial("if_distance_to_target_greater_than", C10, 1000, 1), {}, false, true });
	r.push_back({ "inactive", "sp_target_greater", toTarget(1001), End::Taken, "", {}, true });
	r.push_back({ "exactly 1000 is not greater", "sp_target_greater", toTarget(1000), End::Consumed, "-", {}, false,
			true });
	// a character to a pad: the optional (less) and the required (greater) reference
	auto toPad = [](f32 d, s32 preset = -1) {
		return running(C10, [d, preset](aigate::World &, chrdata *c) {
			aigate::senses().toPad = d;
			c->padpreset1 = (s16)preset;
		});
	};
	r.push_back({ "the referenced character is near the pad", "sp_chr_pad_less_11_3", toPad(500), End::Taken,
			padDistance("if_chr_distance_to_pad_less_than", C11, 3, C11, 1), {}, false, true });
	r.push_back({ "inactive", "sp_chr_pad_less_11_3", toPad(500), End::Taken, "", {}, true });
	// The optional reference lets id 77 through: the note keeps 77 as the value, shows
	// source_chr=-1 and answers 0. The greater-than gate refuses the same id with a reason and no
	// note, so the two cannot share their reference check.
	r.push_back({ "an id naming nobody passes without a warning and is not near", "sp_chr_pad_less_77_3", toPad(500),
			End::Consumed, padDistance("if_chr_distance_to_pad_less_than", UNKNOWN, 3, -1, 0), {}, false, true });
	r.push_back({ "the pad row count fails the pad check", "sp_chr_pad_less_11_12", toPad(500), End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	// The command holds 9000 but the note says pad=4, the preset given to the running character.
	// Since 4 is below the 12 pad rows, the pad check then passes.
	r.push_back({ "9000 is the running character's preset, put in by the handler", "sp_chr_pad_less_11_9000",
			toPad(500, 4), End::Taken, padDistance("if_chr_distance_to_pad_less_than", C11, 4, C11, 1), {}, false, true });
	r.push_back({ "farther than 1000 from the pad", "sp_chr_pad_greater_11_3", toPad(1500), End::Taken,
			padDistance("if_chr_distance_to_pad_greater_than", C11, 3, C11, 1), {}, false, true });
	r.push_back({ "inactive", "sp_chr_pad_greater_11_3", toPad(1500), End::Taken, "", {}, true });
	r.push_back({ "the required reference refuses an id naming nobody", "sp_chr_pad_greater_77_3", toPad(1500),
			End::Consumed, "", { MISSING_77 } });
	// to a character (the fakes measure 100)
	r.push_back({ "the character is within 1000", "sp_to_chr_less_11", running(C10), End::Taken,
			distance("if_distance_to_chr_less_than", C11, C10, 1), {}, false, true });
	r.push_back({ "inactive", "sp_to_chr_less_11", running(C10), End::Taken, "", {}, true });
	// A missing character has no distance, so less than and greater than are both false for id
	// 103. Treating it as infinitely far away would break the greater-than row below.
	r.push_back({ "a departed character is never close", "sp_to_chr_less_103", running(C10), End::Consumed,
			distance("if_distance_to_chr_less_than", DEPARTED_CHR, C10, 0), {}, false, true });
	r.push_back({ "an unknown id is refused", "sp_to_chr_less_77", running(C10), End::Consumed, "", { MISSING_77 } });
	r.push_back({ "a character 100 away is not beyond 1000", "sp_to_chr_greater_11", running(C10), End::Consumed,
			distance("if_distance_to_chr_greater_than", C11, C10, 0), {}, false, true });
	r.push_back({ "a departed character is never far", "sp_to_chr_greater_103", running(C10), End::Consumed, "-", {},
			false, true });
	// any character near the running one
	r.push_back({ "a character within 1000 becomes the preset", "sp_any_near",
			sensing(C10, [](aigate::Senses &s) { s.anyNear = C11; }), End::Taken,
			distance("if_any_chr_near_self", 1000, C10, 1), {}, false, true,
			[](aigate::World &w) { EXPECT_EQ(w.chr(C10)->chrpreset1, C11); } });
	r.push_back({ "inactive", "sp_any_near", sensing(C10, [](aigate::Senses &s) { s.anyNear = C11; }), End::Taken, "",
			{}, true });
	r.push_back({ "nobody near", "sp_any_near", sensing(C10, [](aigate::Senses &s) { s.anyNear = 0; }), End::Consumed,
			"-", {}, false, true });
	// the target to a pad
	auto targetPad = [](f32 d, s32 preset = -1) {
		return running(C10, [d, preset](aigate::World &, chrdata *c) {
			aigate::senses().targetToPad = d;
			c->padpreset1 = (s16)preset;
		});
	};
	r.push_back({ "the target is near the pad", "sp_target_pad_less_3", targetPad(500), End::Taken,
			padDistance("if_distance_from_target_to_pad_less_than", 1000, 3, C10, 1), {}, false, true });
	r.push_back({ "inactive", "sp_target_pad_less_3", targetPad(500), End::Taken, "", {}, true });
	r.push_back({ "9000 is the preset, resolved by the gate", "sp_target_pad_less_9000", targetPad(500, 4), End::Taken,
			padDistance("if_distance_from_target_to_pad_less_than", 1000, 4, C10, 1), {} });
	// Without a running character there is no preset to read, so the refusal names the missing
	// character. It comes before any range check, which would have complained about pad 9000
	// instead.
	r.push_back({ "9000 without a running character is refused", "sp_target_pad_less_9000", running(-1),
			End::Consumed, "", { "missing chr for PAD_PRESET resolution" } });
	r.push_back({ "the pad row count fails the pad check", "sp_target_pad_greater_12", targetPad(1500), End::Consumed,
			"", { "missing runtime pad id 12 (pad rows=12)" } });
	r.push_back({ "the target is far from the pad", "sp_target_pad_greater_3", targetPad(1500), End::Taken,
			padDistance("if_distance_from_target_to_pad_greater_than", 1000, 3, C10, 1), {}, false, true });
	r.push_back({ "inactive", "sp_target_pad_greater_3", targetPad(1500), End::Taken, "", {}, true });
	return r;
}

class ScenarioAiSpatialGates : public aitest::ConditionGates {};

TEST_F(ScenarioAiSpatialGates, EveryRowEndsItsOffsetAndWritesItsNote)
{
	for (const CondRow &row : rows()) {
		runRow(row);
	}
}

// Notes are written once per gate, so later commands go down a path without the write. The same
// table runs again here to show that the answer does not depend on the logging.
TEST_F(ScenarioAiSpatialGates, EveryRowEndsTheSameOnceItsNoteIsWritten)
{
	for (const CondRow &row : rows()) {
		runRowNoted(row);
	}
}

TEST_F(ScenarioAiSpatialGates, TheLegacyPathGivesTheSameEndsAndQueriesOnTheSameRows)
{
	// The count guards the loop. If the rows lost their same flag, nothing would be compared and
	// the test would still pass; at least 41 compared rows are required.
	s32 n = 0;
	for (const CondRow &row : rows()) {
		if (row.same) {
			runDifferential(row);
			n++;
		}
	}
	EXPECT_GT(n, 40);
}

TEST_F(ScenarioAiSpatialGates, TheRoomIsFoundOnlyAfterThePadCheckUnlikeTheLegacyPath)
{
	// Pass 0 uses the inactive graph and pass 1 the active one, each in a fresh world. For the bad
	// pad 12 the legacy path still asks for a room, while the gate refuses before it asks.
	for (int active = 0; active < 2; active++) {
		SCOPED_TRACE(active);
		freshWorld(active);
		aigate::senses().record = true;
		runHandler("sp_room_12", world.chr(C10));
		const std::vector<std::string> calls = aigate::senses().calls;
		// The recorded call is matched as a whole string, so both the character and the pad number
		// must agree. A query for another pad would not count.
		const bool asked = std::find(calls.begin(), calls.end(), "chrGetPadRoom(chr10,12)") != calls.end();
		EXPECT_EQ(asked, !active);
	}
}

TEST_F(ScenarioAiSpatialGates, TheNearbyCharacterBecomesThePresetOnEveryCommandNotedOnce)
{
	LogMark mark;
	// Two commands with different answers, 11 and then 12, show that the preset is overwritten
	// each time. Storing it only when the note is written would leave 11 in place after the second
	// command.
	for (s32 preset : { C11, C11 + 1 }) {
		aigate::senses().anyNear = preset;
		runHandler("sp_any_near", world.chr(C10));
		EXPECT_EQ(world.chr(C10)->chrpreset1, preset);
	}
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI condition if_any_chr_near_self "), 1u);
}

TEST_F(ScenarioAiSpatialGates, ARefusedNodeCheckTakesTheFalseBranch)
{
	// One broken precondition per case: the list to run, the edit to the graph state and the one
	// reason expected in the log.
	struct Case {
		const char *list;
		std::function<void(scenario_source_graph_state &)> edit;
		const char *reason;
	};
	// A node count of 2 is refused just like 0 and with the same "missing" text, so a check for a
	// nonzero count would not do. The last case leaves the nodes alone and empties the path of the
	// lists instead.
	const Case cases[] = {
		{ "sp_los_11", [](scenario_source_graph_state &s) { s.level_ai_if_los_to_chr_node_count = 0; },
				"missing scenario.ai.condition.if_los_to_chr node" },
		{ "sp_room_3", [](scenario_source_graph_state &s) { s.level_ai_if_room_is_on_screen_node_count = 2; },
				"missing scenario.ai.condition.if_room_is_on_screen node" },
		{ "sp_chr_pad_less_11_3",
				[](scenario_source_graph_state &s) { s.level_ai_if_chr_distance_to_pad_less_than_node_count = 0; },
				"missing scenario.ai.condition.if_chr_distance_to_pad_less_than node" },
		{ "sp_target_less", [](scenario_source_graph_state &s) { s.ai_lists_path[0] = '\0'; },
				"missing ai/ailists.json source" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.list);
		// A new world for each case keeps one edit from leaking into the next. The edit must come
		// after this call, since it changes the graph state of the current world.
		freshWorld(true);
		// The senses are set in favour of the conditions: a distance of 1 is well below 1000, for
		// example. An end at the false branch then points to the refusal and not to a failed
		// comparison.
		aigate::senses().los = 1;
		aigate::senses().roomOnscreen = 1;
		aigate::senses().toPad = 1;
		aigate::senses().toTarget = 1;
		c.edit(S());
		LogMark mark;
		runHandler(c.list, world.chr(C10));
		// An offset equal to the length of the first command means that execution goes on with the
		// next command, which is the false branch. Comparing the whole vector of reasons also
		// catches a second, unwanted message.
		EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
		EXPECT_EQ(reasons(mark), std::vector<std::string>{ c.reason });
	}
}

} // namespace
