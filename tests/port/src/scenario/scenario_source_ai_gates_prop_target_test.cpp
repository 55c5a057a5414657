// The gates of the prop preset (sight, removal, height), the target, the preset's target and the character presets
// near the running character or a pad through the character library's handlers, as a table: per gate the inactive
// graph (the legacy path), a success with its note, the refusals and the differences from the legacy path; then the
// notes once per activation, the node checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "game/chrai.h"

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
constexpr s32 C12 = SOURCE_CHR_FIRST + 2;
// A character number that is in neither the source rows nor the legacy world, for the set_target
// row where nobody is found.
constexpr s32 UNKNOWN = 77;
constexpr s32 OBJECT = 2; // object0
// The number of pads and so also the first invalid pad id: 0 to 11 exist, and near_pad_pads uses
// 12.
constexpr s32 PADS = 12;
// The bit of an object's hidden field that presetOn sets and that remove_object_at_prop_preset is
// expected to clear.
constexpr u32 PRESET_HIDDEN = 0x200000u;

/* What the wrapped queries answer. */
struct Answers {
	s32 blocking = 1;
	// The height is the difference of the two, 60 - 10 = 50, which is below the 100 that the
	// height list asks for. A row that wants the false branch has to raise ymax.
	f32 ymax = 60.0f, ymin = 10.0f;
	s32 near = 1;
} s_Answers;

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

// The wrapped queries first record that they were asked and then give the prepared answer. An
// empty call list in a row therefore proves that the gate decided without asking.
s32 __wrap_chrIsPropPresetBlockingSightToTarget(chrdata *chr)
{
	s_call("chrIsPropPresetBlockingSightToTarget(" + aigate::name(chr) + ")");
	return s_Answers.blocking;
}

// The radius is a fixed value that the height rows don't depend on; ymax and ymin come from
// s_Answers so that a setup can choose the height.
void __wrap_propGetBbox(prop *p, f32 *radius, f32 *ymax, f32 *ymin)
{
	s_call("propGetBbox(" + aigate::name(p) + ")");
	*radius = 5;
	*ymax = s_Answers.ymax;
	*ymin = s_Answers.ymin;
}

s32 __wrap_chrSetChrPresetToChrNearSelf(u8 checktype, chrdata *chr, f32 distance)
{
	// The distance is recorded as a whole number after the command's scaling, so the operand 50 of
	// the list appears here as 500.
	s_call("chrSetChrPresetToChrNearSelf(" + n(checktype) + "," + aigate::name(chr) + "," + n((s32)distance) + ")");
	return s_Answers.near;
}

s32 __wrap_chrSetChrPresetToChrNearPad(u32 checktype, chrdata *chr, f32 distance, s32 padnum)
{
	s_call("chrSetChrPresetToChrNearPad(" + n((s32)checktype) + "," + aigate::name(chr) + "," + n((s32)distance) + ","
			+ n(padnum) + ")");
	return s_Answers.near;
}

// Only records the call and leaves the vehicle alone. That is enough to count how often the target
// is set, which differs between the active and the legacy path.
void __wrap_chopperSetTarget(defaultobj *obj, u32 chrnum)
{
	s_call("chopperSetTarget(" + aigate::name(obj) + "," + n((s32)chrnum) + ")");
}

} // extern "C"

namespace {

struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("blocking", { 0x0103, { 7 } });
		// The command has no operands. The empty array is spelled out because bare braces don't
		// produce an empty array in nlohmann::json.
		addList("remove_preset", { 0x0104, json::array() }, true);
		// The height is a two-byte number, high byte first, followed by the label: 0,100 is 100,
		// shown as value=100.000 in the note.
		addList("height", { 0x0105, { 0, 100, 7 } });
		for (int id : { C11, LEGACY_CHR, UNKNOWN }) {
			// The operands are the character number, the mode and the flags. Mode 0 takes the
			// character's own prop as the target; the list below sets mode 1, which takes the
			// target that this character has.
			addList("set_target_" + n(id), { 0x0106, { id, 0, 0 } }, true);
			addList("set_target_own_" + n(id), { 0x0106, { id, 1, 0 } }, true);
		}
		addList("set_target_flags", { 0x0106, { C11, 0, 1 } }, true);
		addList("presets_target", { 0x0107, { 7 } });
		// Preset 4, a two-byte distance, then the label. The distance is in tenths of what the
		// query receives: 0,50 becomes 500.
		addList("near_self", { 0x0109, { 4, 0, 50, 7 } });
		addList("near_pad", { 0x010a, { 4, 0, 50, 0, 3, 7 } });
		// The same command as near_pad with a pad number one past the last, for the bounds check.
		addList("near_pad_pads", { 0x010a, { 4, 0, 50, 0, PADS, 7 } });
		// The environment that builds the package of every list is the intent gates' test's: one per program.
	}
} s_Lists;

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_PTR = "runtime character pointer is not source-derived";
const std::string PAD_12 = "missing runtime pad id 12 (pad rows=12)";

/* The running character chrnum with its prop preset on object0's prop (or the index given). */
airows::Setup presetOn(s32 chrnum = C10, std::optional<s32> index = std::nullopt)
{
	// The index is captured by value, since the setup runs after presetOn has returned. Without
	// one the preset goes to the prop of object0; -1 means no preset, and 0 is character 10's
	// prop.
	return runsWith(chrnum, [index](aigate::World &w, chrdata *c) {
		// Set even when the preset points elsewhere, so that a row can show the object staying
		// hidden when it is not the one to be removed.
		w.objects[OBJECT]->hidden |= PRESET_HIDDEN;
		if (c) {
			c->proppreset1 = (s16)(index ? *index : w.propIndex(w.objects[OBJECT]->prop));
		}
	});
}

// The argument tells whether object0's bit should be gone. The preset of character 10 is expected
// to be -1 in both cases, because the command clears it even if it pointed at no object.
std::function<void(aigate::World &)> presetCleared(bool hidden_cleared)
{
	return [hidden_cleared](aigate::World &w) {
		EXPECT_EQ((w.objects[OBJECT]->hidden & PRESET_HIDDEN) == 0, hidden_cleared);
		EXPECT_EQ(w.chr(C10)->proppreset1, -1);
	};
}

std::string note(const char *word, const char *kind, const std::string &rest)
{
	return std::string("SCENARIO.GRAPH: AI ") + word + " " + kind + " " + rest;
}

// Without a running character the expected values are 0 rows and a source_chr of -1, so the row
// count is a parameter and not fixed at 6.
std::string blockingNote(s32 rows, s32 chr, s32 branch)
{
	return note("condition", "if_prop_preset_blocking_sight_to_target",
			"chr_rows=" + n(rows) + " source_chr=" + n(chr) + " label=7 branch=" + n(branch)
					+ " source={ai} objects={objects} backend=graph.ai.condition.prop_target+ai/ailists.json+objects.json");
}

// The value cleared is 1 only if an object was shown again. Clearing a preset that sits on a
// character's prop still gives 0.
std::string removeNote(s32 rows, s32 chr, s32 cleared)
{
	return note("action", "remove_object_at_prop_preset",
			"chr_rows=" + n(rows) + " source_chr=" + n(chr) + " cleared=" + n(cleared)
					+ " source={ai} objects={objects} backend=graph.ai.action.prop_target+ai/ailists.json+objects.json");
}

// The height is passed as text with three decimals, as the note prints it. The defaults cover
// character 10; the legacy character's row supplies its own number.
std::string heightNote(const char *height, s32 branch, s32 rows = 6, s32 chr = C10)
{
	return note("condition", "if_prop_preset_height_less_than",
			"chr_rows=" + n(rows) + " source_chr=" + n(chr) + " value=100.000 height=" + height + " label=7 branch="
					+ n(branch)
					+ " source={ai} objects={objects} backend=graph.ai.condition.prop_target+ai/ailists.json+objects.json");
}

/* The running character 10's target is target_index; character 11's own target own. */
airows::Setup targets(s32 target_index, s32 own = -1)
{
	return runsWith(C10, [=](aigate::World &w, chrdata *c) {
		// The last-seen time and the two flag bits start out nonzero so that targetIs can tell a
		// target that was newly set, which resets them, from one that was left alone.
		c->target = (s16)target_index;
		c->lastseetarget60 = 5;
		c->chrflags = 0x4;
		c->hidden = 0x2;
		// Character 11's own target matters only to mode 1. With 4 there, set_target_own_11 has to
		// give character 10 the target 4, while mode 0 gives prop index 1.
		w.chr(C11)->target = (s16)own;
	});
}

// The target is the prop index after the command, and applied tells whether it changed. Setting
// target 1 again is noted as target=1 applied=0; an unknown character gives resolved -1 and leaves
// the target at -1.
std::string targetNote(s32 target_rows, s32 chrnum, s32 resolved, s32 mode, s32 target, s32 applied)
{
	return note("action", "set_target",
			"chr_rows=6 source_chr=10 target_chr_rows=" + n(target_rows) + " target_chr=" + n(chrnum)
					+ " resolved_target_chr=" + n(resolved) + " vehicle_rows=0 source_vehicle_type=-1 mode=" + n(mode)
					+ " flags=0 target=" + n(target) + " applied=" + n(applied)
					+ " source={ai} objects= backend=graph.ai.action.prop_target+ai/ailists.json");
}

// With reset true the last-seen time and both flag bits must be zero, with false they must still
// hold what targets() stored. Checking only the target would miss a needless reset when the same
// target is set again.
std::function<void(aigate::World &)> targetIs(s32 index, bool reset)
{
	return [=](aigate::World &w) {
		chrdata *c = w.chr(C10);
		EXPECT_EQ(c->target, index);
		EXPECT_EQ(c->lastseetarget60 == 0, reset);
		EXPECT_EQ(c->chrflags & 0x4u, reset ? 0u : 0x4u);
		EXPECT_EQ(c->hidden & 0x2u, reset ? 0u : 0x2u);
	};
}

/* No running character, the chopper or hovercar of the world running. */
airows::Setup vehicle(bool chopper, bool legacy = false)
{
	// Leaves the character pointer alone and fills in only the vehicle. If legacy is true it wins
	// over the choice of chopper or hovercar.
	return [=](aigate::World &w, chrdata **, chopperobj **h) {
		*h = legacy ? &w.legacyChopper : chopper ? w.chopper : w.hovercar;
	};
}

// For a vehicle the character number itself is the target, so the note says target=11 and not prop
// index 1 as for a character. It is not looked up in the character rows either, hence
// target_chr_rows=0 and resolved_target_chr=-1.
std::string vehicleTargetNote(s32 type)
{
	return note("action", "set_target",
			"chr_rows=6 source_chr=-1 target_chr_rows=0 target_chr=11 resolved_target_chr=-1 vehicle_rows=11 "
			"source_vehicle_type="
					+ n(type)
					+ " mode=0 flags=0 target=11 applied=1 source={ai} objects={objects} "
					  "backend=graph.ai.action.prop_target+ai/ailists.json+objects.json");
}

/* The running character 10's character preset chrnum (-1 none), its target target_index. */
airows::Setup presetTarget(s32 chrnum, s32 target_index)
{
	return runsWith(C10, [=](aigate::World &, chrdata *c) {
		c->chrpreset1 = (s16)chrnum;
		c->target = (s16)target_index;
	});
}

// The preset's value is the prop index of the preset character, 1 for character 11 and -1 for
// none. The branch is taken if the running character has a target and it differs: 3 against 1
// jumps, 1 against 1 does not, and neither does a target of -1.
std::string presetTargetNote(s32 preset_target, s32 target, s32 branch)
{
	return note("condition", "if_presets_target_is_not_my_target",
			"chr_rows=6 source_chr=10 preset_target=" + n(preset_target) + " target=" + n(target)
					+ " label=7 branch=" + n(branch) + " source={ai} backend=graph.ai.condition.prop_target+ai/ailists.json");
}

// The answers are copied into the setup and stored only when it runs, so they survive the reset to
// the defaults that comes before each row.
airows::Setup answers(Answers a, s32 chrnum = C10)
{
	return runsWith(chrnum, [a](aigate::World &, chrdata *) { s_Answers = a; });
}

std::string nearSelfNote(s32 branch, s32 rows = 6, s32 chr = C10)
{
	return note("action", "set_chr_preset_to_chr_near_self",
			"chr_rows=" + n(rows) + " source_chr=" + n(chr) + " preset=4 distance=500.000 label=7 branch=" + n(branch)
					+ " source={ai} backend=graph.ai.action.prop_target+ai/ailists.json");
}

std::string nearPadNote(s32 branch)
{
	return note("action", "set_chr_preset_to_chr_near_pad",
			"chr_rows=6 source_chr=10 preset=4 distance=500.000 pad=3 found=1 pad_rows=12 label=7 branch=" + n(branch)
					+ " source={ai} pads={pads} backend=graph.ai.action.prop_target+ai/ailists.json+pads.json");
}

// Sets the two answers and, if given, the top of the box. The bottom stays at 10, so the default
// height is 50.
Answers with(s32 blocking, s32 near, f32 ymax = 60.0f)
{
	Answers a;
	a.blocking = blocking;
	a.near = near;
	a.ymax = ymax;
	return a;
}

std::vector<Row> rows()
{
	std::vector<Row> r;
	// if_prop_preset_blocking_sight_to_target
	r.push_back({ "blocking", "blocking", answers(with(1, 1)), { "chrIsPropPresetBlockingSightToTarget(chr10)" },
			End::Taken, blockingNote(6, C10, 1) });
	r.push_back({ "blocking: inactive", "blocking", answers(with(1, 1)),
			{ "chrIsPropPresetBlockingSightToTarget(chr10)" }, End::Taken, "", {}, true });
	r.push_back({ "blocking: not", "blocking", answers(with(0, 1)), { "chrIsPropPresetBlockingSightToTarget(chr10)" },
			End::Consumed, blockingNote(6, C10, 0) });
	// The prepared answer is 1, so a false branch with no recorded call shows that the missing
	// character is noticed before the query.
	r.push_back({ "blocking: no running character is false unasked", "blocking", nobody(), {}, End::Consumed,
			blockingNote(0, -1, 0) });
	// The path is emptied after the normal setup has run. The same pattern is used below wherever
	// a row needs one thing changed on top of a shared setup.
	r.push_back({ "blocking: without objects", "blocking",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				runs(C10)(w, c, h);
				s_ActiveScenarioGraphs.objects_path[0] = '\0';
			},
			{}, End::Consumed, "", { "missing ai/ailists.json or objects.json source" } });
	// remove_object_at_prop_preset (performed: the handler advances)
	r.push_back({ "remove: the object shows again", "remove_preset", presetOn(), {}, End::Consumed,
			removeNote(6, C10, 1), {}, false, presetCleared(true) });
	r.push_back({ "remove: inactive", "remove_preset", presetOn(), {}, End::Consumed, "", {}, true,
			presetCleared(true) });
	// The object is still hidden afterwards, because only the preset leads the command to it.
	r.push_back({ "remove: no preset", "remove_preset", presetOn(C10, -1), {}, End::Consumed, removeNote(6, C10, 0),
			{}, false, [](aigate::World &w) { EXPECT_NE(w.objects[OBJECT]->hidden & PRESET_HIDDEN, 0u); } });
	// Prop index 0 belongs to character 10, who gets the same bit in his own hidden field. It must
	// survive: the command may unhide objects only, though the preset is cleared all the same.
	r.push_back({ "remove: a preset on a character's prop is cleared, the character untouched", "remove_preset",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				presetOn(C10, 0)(w, c, h);
				w.chr(C10)->hidden = PRESET_HIDDEN;
			},
			{}, End::Consumed, removeNote(6, C10, 0), {}, false, [](aigate::World &w) {
				presetCleared(false)(w);
				EXPECT_EQ(w.chr(C10)->hidden, PRESET_HIDDEN);
			} });
	// The gate reports the missing source and writes no note, yet the object shows again and the
	// preset is cleared, because the handler does this itself.
	r.push_back({ "remove: without objects nothing but the handler's clearing", "remove_preset",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				presetOn()(w, c, h);
				s_ActiveScenarioGraphs.objects_path[0] = '\0';
			},
			{}, End::Consumed, "", { "missing ai/ailists.json or objects.json source" }, false, presetCleared(true) });
	// if_prop_preset_height_less_than
	r.push_back({ "height: 50 is less than 100", "height", presetOn(), { "propGetBbox(object0_prop)" }, End::Taken,
			heightNote("50.000", 1) });
	r.push_back({ "height: inactive", "height", presetOn(), { "propGetBbox(object0_prop)" }, End::Taken, "", {},
			true });
	// The comparison is strict: 110 - 10 = 100 is not less than 100, so the branch is not taken.
	r.push_back({ "height: 100 is not", "height",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				presetOn()(w, c, h);
				s_Answers.ymax = 110.0f;
			},
			{ "propGetBbox(object0_prop)" }, End::Consumed, heightNote("100.000", 0) });
	// The noted height of 0 would be less than 100. The false branch therefore comes from the
	// missing preset and not from the comparison.
	r.push_back({ "height: no preset is false unmeasured", "height", presetOn(C10, -1), {}, End::Consumed,
			heightNote("0.000", 0) });
	// A running character outside the source rows is reported but not refused: the height is still
	// measured and the branch taken. This differs from a legacy character as an operand, which
	// set_target refuses.
	r.push_back({ "height: a legacy running character is reported and measured", "height", presetOn(LEGACY_CHR),
			{ "propGetBbox(object0_prop)" }, End::Taken, heightNote("50.000", 1, 6, LEGACY_CHR), { LEGACY_PTR } });
	// set_target (performed: the handler advances by 5)
	r.push_back({ "set target: character 11's prop", "set_target_11", targets(-1), {}, End::Consumed,
			targetNote(6, C11, C11, 0, 1, 1), {}, false, targetIs(1, true) });
	r.push_back({ "set target: inactive", "set_target_11", targets(-1), {}, End::Consumed, "", {}, true,
			targetIs(1, true) });
	// Besides the target, the last-seen time and the flag bits must keep their values, since
	// nothing counts as a new target.
	r.push_back({ "set target: the same target changes nothing", "set_target_11", targets(1), {}, End::Consumed,
			targetNote(6, C11, C11, 0, 1, 0), {}, false, targetIs(1, false) });
	r.push_back({ "set target: mode 1 takes 11's own target", "set_target_own_11", targets(-1, 4), {}, End::Consumed,
			targetNote(6, C11, C11, 1, 4, 1), {}, false, targetIs(4, true) });
	// Nonzero flags stop the command on both paths. The active gate differs only in reporting
	// them.
	r.push_back({ "set target: flags are reported and change nothing", "set_target_flags", targets(-1), {},
			End::Consumed, "", { "unsupported legacy set_target flags" }, false, targetIs(-1, false) });
	r.push_back({ "set target: the legacy path ignores flags too", "set_target_flags", targets(-1), {}, End::Consumed,
			"", {}, true, targetIs(-1, false) });
	r.push_back({ "set target: an unknown character changes nothing", "set_target_77", targets(-1), {},
			End::Consumed, targetNote(6, UNKNOWN, -1, 0, -1, 0), {}, false, targetIs(-1, false) });
	r.push_back({ "set target: a legacy character is refused", "set_target_100", targets(-1), {}, End::Consumed, "",
			{ "runtime character id 100 does not point at a source character row" }, false, targetIs(-1, false) });
	// One call comes from the gate and the second from the handler, which goes on after it. The
	// repeat sets the same target again; the inactive row further down expects a single call.
	r.push_back({ "set target: the chopper, set again by the handler", "set_target_11", vehicle(true),
			{ "chopperSetTarget(chopper,11)", "chopperSetTarget(chopper,11)" }, End::Consumed, vehicleTargetNote(57) });
	r.push_back({ "set target: the hovercar", "set_target_11", vehicle(false),
			{ "chopperSetTarget(hovercar,11)", "chopperSetTarget(hovercar,11)" }, End::Consumed,
			vehicleTargetNote(55) });
	r.push_back({ "set target: the legacy path sets a vehicle once", "set_target_11", vehicle(true),
			{ "chopperSetTarget(chopper,11)" }, End::Consumed, "", {}, true });
	r.push_back({ "set target: a legacy chopper is reported and set", "set_target_11",
			vehicle(true, true), { "chopperSetTarget(legacy_chopper,11)", "chopperSetTarget(legacy_chopper,11)" },
			End::Consumed, "-", { "runtime vehicle pointer is not source-derived" } });
	// if_presets_target_is_not_my_target
	r.push_back({ "presets target: another target", "presets_target", presetTarget(C11, 3), {}, End::Taken,
			presetTargetNote(1, 3, 1) });
	r.push_back({ "presets target: inactive", "presets_target", presetTarget(C11, 3), {}, End::Taken, "", {}, true });
	r.push_back({ "presets target: the preset's prop", "presets_target", presetTarget(C11, 1), {}, End::Consumed,
			presetTargetNote(1, 1, 0) });
	r.push_back({ "presets target: no preset", "presets_target", presetTarget(-1, 3), {}, End::Taken,
			presetTargetNote(-1, 3, 1) });
	// The values -1 and 1 differ, but a character without a target takes the false branch, so a
	// plain comparison of the two indices would not be enough.
	r.push_back({ "presets target: no target", "presets_target", presetTarget(C11, -1), {}, End::Consumed,
			presetTargetNote(1, -1, 0) });
	// set_chr_preset_to_chr_near_self, near_pad: they branch like conditions
	r.push_back({ "near self: found", "near_self", answers(with(1, 1)), { "chrSetChrPresetToChrNearSelf(4,chr10,500)" },
			End::Taken, nearSelfNote(1) });
	r.push_back({ "near self: inactive", "near_self", answers(with(1, 1)),
			{ "chrSetChrPresetToChrNearSelf(4,chr10,500)" }, End::Taken, "", {}, true });
	r.push_back({ "near self: none", "near_self", answers(with(1, 0)), { "chrSetChrPresetToChrNearSelf(4,chr10,500)" },
			End::Consumed, nearSelfNote(0) });
	r.push_back({ "near self: no running character is false unasked", "near_self", nobody(), {}, End::Consumed,
			nearSelfNote(0, 0, -1) });
	r.push_back({ "near pad: found", "near_pad", answers(with(1, 1)), { "chrSetChrPresetToChrNearPad(4,chr10,500,3)" },
			End::Taken, nearPadNote(1) });
	r.push_back({ "near pad: inactive", "near_pad", answers(with(1, 1)),
			{ "chrSetChrPresetToChrNearPad(4,chr10,500,3)" }, End::Taken, "", {}, true });
	r.push_back({ "near pad: none", "near_pad", answers(with(1, 0)), { "chrSetChrPresetToChrNearPad(4,chr10,500,3)" },
			End::Consumed, nearPadNote(0) });
	// The answer is prepared as found, so the refusal with an empty call list shows that pad 12 is
	// turned away before the query can run.
	r.push_back({ "near pad: a pad operand equal to the pad count is refused unasked", "near_pad_pads",
			answers(with(1, 1)), {}, End::Consumed, "", { PAD_12 } });
	return r;
}

class ScenarioAiPropTargetGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		// Puts the default answers back for the tests that don't go through the row loop.
		s_Answers = Answers();
	}
};

TEST_F(ScenarioAiPropTargetGates, Rows)
{
	for (const Row &row : rows()) {
		// Needed for every row and not just once per test: the row with a height of 100 leaves
		// ymax at 110, and later rows would otherwise inherit it. The setup runs inside runRow and
		// can then override the defaults.
		s_Answers = Answers();
		runRow(row);
	}
}

TEST_F(ScenarioAiPropTargetGates, TheNoteIsWrittenOncePerActivation)
{
	// The set_target case pairs character 10 with 12, as 11 is already the target named in its
	// list.
	expectNoteOncePerActivation({
			{ "blocking", C10, C11, "SCENARIO.GRAPH: AI condition if_prop_preset_blocking_sight_to_target " },
			{ "remove_preset", C10, C11, "SCENARIO.GRAPH: AI action remove_object_at_prop_preset " },
			{ "height", C10, C11, "SCENARIO.GRAPH: AI condition if_prop_preset_height_less_than " },
			{ "set_target_11", C10, C12, "SCENARIO.GRAPH: AI action set_target " },
			{ "presets_target", C10, C11, "SCENARIO.GRAPH: AI condition if_presets_target_is_not_my_target " },
			{ "near_self", C10, C11, "SCENARIO.GRAPH: AI action set_chr_preset_to_chr_near_self " },
			{ "near_pad", C10, C11, "SCENARIO.GRAPH: AI action set_chr_preset_to_chr_near_pad " } });
}

// The setup puts a preset on object0, so the height command would normally measure it. The empty
// call list shows that the node count is checked before anything is asked. For set_target the
// unchanged -1 plays the same part, as it makes no recorded call for a character.
TEST_F(ScenarioAiPropTargetGates, ANodeCountOtherThanOneIsAReportedRefusal)
{
	using St = scenario_source_graph_state;
	// The conditions and the preset pickers take their false branch unasked.
	expectNodeCountReported({
		{ "blocking", &St::level_ai_if_prop_preset_blocking_sight_to_target_node_count,
				"missing scenario.ai.condition.if_prop_preset_blocking_sight_to_target node" },
		{ "height", &St::level_ai_if_prop_preset_height_less_than_node_count,
				"missing scenario.ai.condition.if_prop_preset_height_less_than node" },
		{ "presets_target", &St::level_ai_if_presets_target_is_not_my_target_node_count,
				"missing scenario.ai.condition.if_presets_target_is_not_my_target node" },
		{ "near_self", &St::level_ai_set_chr_preset_to_chr_near_self_node_count,
				"missing scenario.ai.action.set_chr_preset_to_chr_near_self node" },
		{ "near_pad", &St::level_ai_set_chr_preset_to_chr_near_pad_node_count,
				"missing scenario.ai.action.set_chr_preset_to_chr_near_pad node" },
	},
			0, presetOn(), [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()); }; });
	// set_target changes nothing; the handler advances.
	expectNodeCountReported({ { "set_target_11", &St::level_ai_set_target_node_count,
									"missing scenario.ai.action.set_target node" } },
			2, targets(-1), [this] { return [this] { EXPECT_EQ(world.chr(C10)->target, -1); }; });
}

TEST_F(ScenarioAiPropTargetGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Each setup is combined with every list below, also with lists it was not written for, so
	// that presets, targets and a missing character meet commands that don't expect them. No
	// vehicle is among them, because there the active path sets the target twice and the legacy
	// path once.
	const airows::Setup setups[] = { runs(C10), nobody(), presetOn(), presetOn(C10, -1), targets(-1), targets(1),
		targets(-1, 4), presetTarget(C11, 3), presetTarget(C11, 1), presetTarget(-1, 3), answers(with(0, 0)) };
	for (const airows::Setup &setup : setups) {
		// The lists with flags, with unknown or legacy characters and with the pad out of range
		// are left to the rows, which state their outcome one by one.
		for (const char *list : { "blocking", "remove_preset", "height", "set_target_11", "set_target_own_11",
				 "presets_target", "near_self", "near_pad" }) {
			expectSameAsLegacy(list, [&](aigate::World &w, chrdata **chr, chopperobj **h) {
				// Reset before the setup and not after it, otherwise the zero answers of the last
				// setup would be overwritten. The reset also gives both paths the same starting
				// answers.
				s_Answers = Answers();
				setup(w, chr, h);
			});
		}
	}
}

} // namespace
