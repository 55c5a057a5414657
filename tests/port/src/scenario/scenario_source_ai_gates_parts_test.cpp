// The gates of a character's same-floor distance to a pad, the clearing of references to a character, model parts,
// object health, special death animations and the room to search through the character library's handlers, as a
// table: per gate the inactive graph (the legacy path), a success with its note, the refusals and the differences
// from the legacy path; then the node counts, the note once per activation and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::PROPLESS_CHR;
using aigate::SOURCE_CHR_FIRST;

// The expected notes and the list names spell these numbers out (chr=10, target_chr=11,
// "floor_10"), so SOURCE_CHR_FIRST must stay 10 or the rows have to be rewritten with it.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// An id that no character in the test world has; MISSING_77 repeats the number in its text.
constexpr s32 UNKNOWN = 77;

// What the wrapped services answer, set by a row.
f32 s_FloorDistance = 300.0f;
// The special death mode whose animation look-up is to fail. -1 equals no mode, so by default
// modes 1 to 6 all resolve.
s32 s_UnresolvedSpecial = -1;

// Built as the static s_Lists before main runs, so that the command lists and the environment are
// registered before googletest starts a test. googletest takes ownership of the environment, which
// is why it is never deleted here.
struct Lists {
	Lists()
	{
		using aitest::addList;
		for (s32 chr : { C10, PLAYER_CHR, PROPLESS_CHR, LEGACY_CHR, UNKNOWN }) {
			// The character number becomes the suffix of the list name, and the rows pick their
			// list by that name: "floor_102" is the distance test on PROPLESS_CHR.
			const std::string c = std::to_string(chr);
			// 50 × 10 = a threshold of 500 to pad 4.
			addList("floor_" + c, { 0x01df, { chr, 0, 50, 0, 4, 7 } });
			addList("toggle_" + c, { 0x018c, { chr, 3 } });
			// One mode for each way the gate can go: 0 has no animation, 3 has a single one, 6 has
			// the chair's three and 7 is outside the valid range.
			for (s32 v : { 0, 3, 6, 7 }) {
				addList("special_" + c + "_" + std::to_string(v), { 0x01a0, { chr, v } });
			}
		}
		addList("floor_pad_12", { 0x01df, { C10, 0, 50, 0, 12, 7 } });
		// Two-byte values stand high byte first: 0x23 * 256 + 0x28 = 35 * 256 + 40 = 9000.
		addList("floor_preset", { 0x01df, { C10, 0, 50, 0x23, 0x28, 7 } }); // pad 9000: the running padpreset1
		addList("references", { 0x01e0, json_empty() });
		// 9 is neither 0 nor 1 and shows what each path does with a byte that is not a plain
		// boolean.
		for (s32 v : { 0, 1, 9 }) {
			addList("part_visible_2_" + std::to_string(v), { 0x01d1, { 2, 5, v } });
		}
		addList("part_visible_7_1", { 0x01d1, { 7, 5, 1 } });
		// The value is 0 * 256 + 100 = 100, and the last byte is the label to branch to. Tag 2 is
		// the object the rows set up, tag 7 is one the object list does not have.
		addList("health_less_2_100", { 0x019e, { 2, 0, 100, 7 } });
		addList("health_less_2_0", { 0x019e, { 2, 0, 0, 7 } });
		addList("health_less_7_100", { 0x019e, { 7, 0, 100, 7 } });
		// High byte first again: 1 * 256 + 44.
		addList("set_health_2", { 0x019f, { 2, 1, 44 } }); // 300
		addList("set_health_7", { 0x019f, { 7, 1, 44 } });
		addList("room_to_search", { 0x01a1, json_empty() });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}

	// An explicit empty array, for the commands that carry no parameters.
	static aitest::json json_empty() { return aitest::json::array(); }
} s_Lists;

const std::string NO_AI = "missing ai/ailists.json source";
const std::string NO_AI_PADS = "missing ai/ailists.json or pads.json source";
const std::string NO_AI_OBJECTS = "missing ai/ailists.json or objects.json source";
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string NOT_SOURCE = "runtime character pointer is not source-derived";
const char *PART_BACKEND = "backend=graph.ai.action.model_part+ai/ailists.json+objects.json";
const char *HEALTH_BACKEND = "backend=graph.ai.action.object_health+ai/ailists.json+objects.json";

std::string str(s32 v)
{
	return std::to_string(v);
}

// Must format as the note does, with two decimals: 300 becomes "300.00", beside the fixed "500.00"
// of the threshold.
std::string fixed2(f32 v)
{
	char buf[32];
	snprintf(buf, sizeof(buf), "%.2f", (double)v);
	return buf;
}

/* The running character C10 with the world's tagged object and the row's settings. */
airows::Setup at(s32 chrnum = C10, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	// The lambda captures more by value because it runs long after at() has returned.
	return runsWith(chrnum, [more](aigate::World &w, chrdata *c) {
		// Both settings are globals that an earlier row may have changed, so each setup puts them
		// back before anything else.
		s_FloorDistance = 300.0f;
		s_UnresolvedSpecial = -1;
		// Tag 2 counts as in play only with this flag; the "out of play" rows clear it again
		// through more.
		w.objects[2]->hidden |= OBJHFLAG_TAGGED;
		w.objects[2]->damage = 0;
		// Comes last so that a row can override any of the settings above.
		if (more) {
			more(w, c);
		}
	});
}

airows::Setup nobodyAt()
{
	// The world is prepared exactly as for C10 and only then is the running character taken away,
	// so the row differs from the ordinary ones in that pointer alone.
	return [](aigate::World &w, chrdata **chr, chopperobj **h) {
		at()(w, chr, h);
		*chr = nullptr;
	};
}

// Blanking the first character of a path takes that one source away. The rows using these three
// expect the matching "missing ..." message.
const auto noAi = [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; };
const auto noPads = [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.pads_path[0] = '\0'; };
const auto noObjects = [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.objects_path[0] = '\0'; };

// [SECTION] same-floor distance and references

std::string floorNote(s32 chr, s32 rows, s32 target, s32 pad, f32 actual, s32 branch)
{
	// The threshold, the label and the 12 pad rows are fixed because the lists share them. {ai}
	// and {pads} stay as placeholders in the returned text. A rows value of 0 goes with a player,
	// a target of -1 with a character that has no prop.
	return "SCENARIO.GRAPH: AI condition if_chr_same_floor_distance_to_pad_less_than chr=" + str(chr) + " chr_rows="
			+ str(rows) + " target_chr=" + str(target) + " pad=" + str(pad) + " found=1 pad_rows=12 actual="
			+ fixed2(actual) + " threshold=500.00 branch=" + str(branch)
			+ " label=7 source={ai} pads={pads} backend=graph.ai.action.pad_reference+ai/ailists.json+pads.json";
}

std::string floorCall(const char *chr, s32 pad)
{
	// Has to match, character for character, what the wrapped distance function records.
	return std::string("chrGetSameFloorDistanceToPad(") + chr + "," + str(pad) + ")";
}

airows::Setup distance(f32 actual, s32 chrnum = C10, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return at(chrnum, [actual, more](aigate::World &w, chrdata *c) {
		// Set inside the hook of at(), after the reset to 300, so the row's distance is the one
		// that counts.
		s_FloorDistance = actual;
		if (more) {
			more(w, c);
		}
	});
}

std::vector<Row> floorRows()
{
	// Columns in order: name, list, setup, expected calls, end, note, failures, whether the graph
	// is inactive, and a final check. The note is empty for inactive and refused rows; "-" is used
	// where a row does not spell the note out.
	std::vector<Row> r;
	// Changes only the running character's preset, which is where pad 9000 is looked up.
	const auto preset = [](s16 pad) { return [pad](aigate::World &, chrdata *c) { c->padpreset1 = pad; }; };
	// 300 < 500, so the label is taken and the note says branch=1.
	r.push_back({ "floor: nearer than the threshold branches", "floor_10", distance(300), { floorCall("chr10", 4) },
			End::Taken, floorNote(10, 6, 10, 4, 300, 1) });
	// The same list and distance on the legacy path: same call, same branch, but no note.
	r.push_back({ "floor: nearer, inactive", "floor_10", distance(300), { floorCall("chr10", 4) }, End::Taken, "", {},
			true });
	r.push_back({ "floor: farther gives +8", "floor_10", distance(600), { floorCall("chr10", 4) }, End::Consumed,
			floorNote(10, 6, 10, 4, 600, 0) });
	// The comparison is strict: 500 < 500 is false.
	r.push_back({ "floor: the threshold itself is not less", "floor_10", distance(500), { floorCall("chr10", 4) },
			End::Consumed, floorNote(10, 6, 10, 4, 500, 0) });
	r.push_back({ "floor: another floor's great distance never branches", "floor_10", distance(100000000.0f),
			{ floorCall("chr10", 4) }, End::Consumed, "-" });
	r.push_back({ "floor: a player character", "floor_0", distance(300), { floorCall("chr0", 4) }, End::Taken,
			floorNote(0, 0, 0, 4, 300, 1) });
	// The note says actual=0.00, but nothing was measured. Although 0 < 500 the branch is not
	// taken, because a missing prop decides before the comparison.
	r.push_back({ "floor: a character without a prop gives +8 and asks nothing", "floor_102", distance(300), {},
			End::Consumed, floorNote(102, 6, -1, 4, 0, 0) });
	// Unlike the legacy path, which measures from a character without a prop.
	r.push_back({ "floor: a character without a prop, inactive, is measured", "floor_102", distance(300),
			{ floorCall("chr102", 4) }, End::Taken, "", {}, true });
	// The note and the call both show the resolved pad 4, not 9000.
	r.push_back({ "floor: pad 9000 is the running character's preset pad", "floor_preset",
			distance(300, C10, preset(4)), { floorCall("chr10", 4) }, End::Taken, floorNote(10, 6, 10, 4, 300, 1) });
	// Unlike the legacy path, which measures to pads outside the table.
	r.push_back({ "floor: a negative preset is a pad outside the table, refused", "floor_preset",
			distance(300, C10, preset(-1)), {}, End::Consumed, "",
			{ "missing runtime pad id 65535 (pad rows=12)" } });
	r.push_back({ "floor: a negative preset, inactive, is measured", "floor_preset", distance(300, C10, preset(-1)),
			{ floorCall("chr10", 65535) }, End::Taken, "", {}, true });
	// With 12 rows the last pad is 11, so 12 is the first number outside and tests the edge of the
	// range.
	r.push_back({ "floor: a pad outside the table is refused", "floor_pad_12", distance(300), {}, End::Consumed, "",
			{ "missing runtime pad id 12 (pad rows=12)" } });
	r.push_back({ "floor: a pad outside the table, inactive, is measured", "floor_pad_12", distance(300),
			{ floorCall("chr10", 12) }, End::Taken, "", {}, true });
	// The expected calls are empty: the reference is turned down before the distance is asked for.
	// The inactive row below measures from the same character.
	r.push_back({ "floor: a legacy reference is refused", "floor_100", distance(300), {}, End::Consumed, "",
			{ LEGACY_REF } });
	r.push_back({ "floor: a legacy reference, inactive, is measured", "floor_100", distance(300),
			{ floorCall("chr100", 4) }, End::Taken, "", {}, true });
	r.push_back({ "floor: an unknown character is refused", "floor_77", distance(300), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "floor: no AI lists is refused", "floor_10", distance(300, C10, noAi), {}, End::Consumed, "",
			{ NO_AI_PADS } });
	// One message covers both sources, so this row and the one before it expect the same text.
	r.push_back({ "floor: no pads source is refused", "floor_10", distance(300, C10, noPads), {}, End::Consumed, "",
			{ NO_AI_PADS } });
	return r;
}

std::string referencesNote(s32 prop, s32 rows, s32 chr)
{
	// applied follows from the prop index: 0 is a valid index and gives 1, and only a negative one
	// gives 0.
	return "SCENARIO.GRAPH: AI action remove_references_to_chr prop=" + str(prop) + " applied=" + str(prop >= 0 ? 1 : 0)
			+ " chr_rows=" + str(rows) + " source_chr=" + str(chr)
			+ " source={ai} backend=graph.ai.action.pad_reference+ai/ailists.json";
}

std::vector<Row> referenceRows()
{
	std::vector<Row> r;
	// Characters' prop indexes are their slots: C10 0, the legacy character 4, the main player 7.
	r.push_back({ "references: the running character's prop", "references", at(), { "chrClearReferences(0)" },
			End::Consumed, referencesNote(0, 6, 10) });
	r.push_back({ "references: inactive", "references", at(), { "chrClearReferences(0)" }, End::Consumed, "", {},
			true });
	// For a player the note has chr_rows=0 and source_chr=0, while the prop index is still the
	// real one, 7.
	r.push_back({ "references: a player", "references", at(PLAYER_CHR), { "chrClearReferences(7)" }, End::Consumed,
			referencesNote(7, 0, 0) });
	// Even with nobody running the note is written, with -1 for both the prop and the character
	// and the row count still 6.
	r.push_back({ "references: no running character clears nothing", "references", nobodyAt(), {}, End::Consumed,
			referencesNote(-1, 6, -1) });
	// source_chr is -1 here too, not 102: a character without a prop is noted just like no
	// character.
	r.push_back({ "references: a running character without a prop clears nothing", "references", at(PROPLESS_CHR), {},
			End::Consumed, referencesNote(-1, 6, -1) });
	// The running character's check is reported and the gate goes on.
	r.push_back({ "references: a legacy running character is reported and cleared", "references", at(LEGACY_CHR),
			{ "chrClearReferences(4)" }, End::Consumed, referencesNote(4, 6, 100), { NOT_SOURCE } });
	r.push_back({ "references: no AI lists is refused", "references", at(C10, noAi), {}, End::Consumed, "",
			{ NO_AI } });
	return r;
}

// [SECTION] model parts

std::string toggleNote(s32 chr, s32 rows, s32 target)
{
	// Part 3 is fixed because every toggle list names that part.
	return "SCENARIO.GRAPH: AI action chr_toggle_model_part chr=" + str(chr) + " chr_rows=" + str(rows)
			+ " target_chr=" + str(target) + " part=3 source={ai} objects={objects} " + PART_BACKEND;
}

std::vector<Row> toggleRows()
{
	std::vector<Row> r;
	// Run by C11 on purpose: the recorded chr10 shows that the character comes from the command's
	// parameter and not from whoever runs the list.
	r.push_back({ "toggle: the character's part", "toggle_10", at(C11), { "chrToggleModelPart(chr10,3)" },
			End::Consumed, toggleNote(10, 6, 10) });
	r.push_back({ "toggle: inactive", "toggle_10", at(C11), { "chrToggleModelPart(chr10,3)" }, End::Consumed, "", {},
			true });
	r.push_back({ "toggle: a player's part", "toggle_0", at(), { "chrToggleModelPart(chr0,3)" }, End::Consumed,
			toggleNote(0, 0, 0) });
	// The gate still counts as done and writes its note, with target_chr=-1, but the part is not
	// toggled.
	r.push_back({ "toggle: a character without a prop does nothing", "toggle_102", at(), {}, End::Consumed,
			toggleNote(102, 6, -1) });
	r.push_back({ "toggle: a character without a prop, inactive, toggles", "toggle_102", at(),
			{ "chrToggleModelPart(chr102,3)" }, End::Consumed, "", {}, true });
	r.push_back({ "toggle: a legacy reference is refused", "toggle_100", at(), {}, End::Consumed, "", { LEGACY_REF } });
	r.push_back({ "toggle: a legacy reference, inactive, toggles", "toggle_100", at(), { "chrToggleModelPart(chr100,3)" },
			End::Consumed, "", {}, true });
	r.push_back({ "toggle: an unknown character is refused", "toggle_77", at(), {}, End::Consumed, "", { MISSING_77 } });
	// The family check reports a missing source and lets the gate go on.
	r.push_back({ "toggle: no objects source is reported and the part toggled", "toggle_10", at(C10, noObjects),
			{ "chrToggleModelPart(chr10,3)" }, End::Consumed, "-", { NO_AI_OBJECTS } });
	return r;
}

std::string visibleNote(s32 visible)
{
	return "SCENARIO.GRAPH: AI action obj_set_model_part_visible tag=2 object_rows=11 part=5 visible=" + str(visible)
			+ " source={ai} objects={objects} " + PART_BACKEND;
}

std::string visibleCall(s32 visible)
{
	// The recorded name is object0 although the test world holds the object at objects[2]; the two
	// numbers are not the same index.
	return "objSetModelPartVisible(object0,5," + str(visible) + ")";
}

std::vector<Row> visibleRows()
{
	std::vector<Row> r;
	// Runs after at() has set the flag, so the object ends up untagged.
	const auto untagged = [](aigate::World &w, chrdata *) { w.objects[2]->hidden &= ~OBJHFLAG_TAGGED; };
	r.push_back({ "visible: shows the part", "part_visible_2_1", at(), { visibleCall(1) }, End::Consumed,
			visibleNote(1) });
	r.push_back({ "visible: inactive", "part_visible_2_1", at(), { visibleCall(1) }, End::Consumed, "", {}, true });
	r.push_back({ "visible: hides the part", "part_visible_2_0", at(), { visibleCall(0) }, End::Consumed,
			visibleNote(0) });
	// Unlike the legacy path, which passes the byte on.
	r.push_back({ "visible: any other byte shows it as 1", "part_visible_2_9", at(), { visibleCall(1) }, End::Consumed,
			visibleNote(1) });
	r.push_back({ "visible: any other byte, inactive, is passed on", "part_visible_2_9", at(), { visibleCall(9) },
			End::Consumed, "", {}, true });
	// The note reports the visibility asked for, visible=1, even though no call was made. It does
	// not prove that the part changed.
	r.push_back({ "visible: an object out of play does nothing", "part_visible_2_1", at(C10, untagged), {},
			End::Consumed, visibleNote(1) });
	r.push_back({ "visible: a tag outside the list is refused", "part_visible_7_1", at(), {}, End::Consumed, "",
			{ "missing runtime setup object tag 7 (object rows=11)" } });
	// Two messages in this order: the source check reports and goes on, then the look-up of tag 2
	// fails because it needs the same source.
	r.push_back({ "visible: no objects source is reported, then the tag refused", "part_visible_2_1",
			at(C10, noObjects), {}, End::Consumed, "", { NO_AI_OBJECTS, "missing objects.json source" } });
	return r;
}

// [SECTION] object health

std::string healthNote(s32 value, s32 result)
{
	// The field called damage holds the value the command compares with, not the object's own
	// damage: an undamaged object tested against 100 gives damage=100.
	return "SCENARIO.GRAPH: AI action if_obj_health_less_than tag=2 object_rows=11 damage=" + str(value)
			+ " result=" + str(result) + " source={ai} objects={objects} " + HEALTH_BACKEND;
}

airows::Setup damaged(s16 damage, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return at(C10, [damage, more](aigate::World &w, chrdata *c) {
		// Overrides the 0 that at() has just stored. more follows, so a row can also untag the
		// object or take a source away.
		w.objects[2]->damage = damage;
		if (more) {
			more(w, c);
		}
	});
}

std::function<void(aigate::World &)> damageIs(s16 damage)
{
	// Checks the object itself, since setting health makes no recorded call that a row could
	// compare.
	return [damage](aigate::World &w) { EXPECT_EQ(w.objects[2]->damage, damage); };
}

std::vector<Row> healthRows()
{
	std::vector<Row> r;
	const auto untagged = [](aigate::World &w, chrdata *) { w.objects[2]->hidden &= ~OBJHFLAG_TAGGED; };
	r.push_back({ "health: an undamaged object passes any value above 0", "health_less_2_100", damaged(0), {},
			End::Taken, healthNote(100, 1) });
	r.push_back({ "health: undamaged, inactive", "health_less_2_100", damaged(0), {}, End::Taken, "", {}, true });
	// 0 < 0 is false, so even an undamaged object does not pass.
	r.push_back({ "health: nothing is below 0", "health_less_2_0", damaged(0), {}, End::Consumed, healthNote(0, 0) });
	r.push_back({ "health: 99 is below 100", "health_less_2_100", damaged(99), {}, End::Taken, healthNote(100, 1) });
	r.push_back({ "health: 100 is not below 100", "health_less_2_100", damaged(100), {}, End::Consumed,
			healthNote(100, 0) });
	// The damage of 0 would be below 100; result=0 shows that being out of play decides first.
	r.push_back({ "health: an object out of play is not below", "health_less_2_100", damaged(0, untagged), {},
			End::Consumed, healthNote(100, 0) });
	// Without a branch the script simply goes on after the command, so a bad tag looks to it like
	// a false condition; only the failure message tells them apart.
	r.push_back({ "health: a tag outside the list takes the false branch", "health_less_7_100", damaged(0), {},
			End::Consumed, "", { "missing runtime setup object tag 7 (object rows=11)" } });
	// Starts from 7, so that both the change to 300 and, in the refusal rows, the lack of any
	// change can be seen.
	r.push_back({ "set health: the object's damage", "set_health_2", damaged(7), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_obj_health tag=2 object_rows=11 damage=300 source={ai} objects={objects} "
					+ std::string(HEALTH_BACKEND),
			{}, false, damageIs(300) });
	r.push_back({ "set health: inactive", "set_health_2", damaged(7), {}, End::Consumed, "", {}, true, damageIs(300) });
	r.push_back({ "set health: an object out of play keeps its damage", "set_health_2", damaged(7, untagged), {},
			End::Consumed, "-", {}, false, damageIs(7) });
	r.push_back({ "set health: a tag outside the list is refused", "set_health_7", damaged(7), {}, End::Consumed, "",
			{ "missing runtime setup object tag 7 (object rows=11)" }, false, damageIs(7) });
	r.push_back({ "set health: no objects source is reported, then the tag refused", "set_health_2",
			damaged(7, noObjects), {}, End::Consumed, "", { NO_AI_OBJECTS, "missing objects.json source" }, false,
			damageIs(7) });
	return r;
}

// [SECTION] special death and room to search

std::string specialNote(s32 chr, s32 rows, s32 target, s32 mode, const std::string &anim,
		const std::string &alternate = "none", const std::string &fallback = "none")
{
	// The two chair animations default to "none"; only mode 6 fills them in.
	return "SCENARIO.GRAPH: AI action set_chr_special_death_animation chr=" + str(chr) + " chr_rows=" + str(rows)
			+ " target_chr=" + str(target) + " specialdie=" + str(mode) + " anim_id=" + anim + " alt_anim_id="
			+ alternate + " chair_fallback_anim_id=" + fallback
			+ " source={ai} backend=graph.ai.action.special_death+ai/ailists.json";
}

/* Every character starts with special death 2. */
airows::Setup special(std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return at(C10, [more](aigate::World &w, chrdata *c) {
		// 2 is not used by any of the lists (0, 3, 6, 7), so a field that still holds 2 was
		// certainly not written.
		for (chrdata &slot : w.slots) {
			slot.specialdie = 2;
		}
		if (more) {
			more(w, c);
		}
	});
}

std::function<void(aigate::World &)> specialIs(s32 chrnum, u32 mode)
{
	return [chrnum, mode](aigate::World &w) { EXPECT_EQ(w.chr(chrnum)->specialdie, mode); };
}

std::vector<Row> specialRows()
{
	std::vector<Row> r;
	r.push_back({ "special: mode 3 with its animation", "special_10_3", special(), {}, End::Consumed,
			specialNote(10, 6, 10, 3, "fake:special_3"), {}, false, specialIs(C10, 3) });
	r.push_back({ "special: inactive", "special_10_3", special(), {}, End::Consumed, "", {}, true, specialIs(C10, 3) });
	// Aimed at the player, so this row also covers a player as the target: chr_rows=0 and
	// target_chr=0.
	r.push_back({ "special: mode 6 names the chair's three animations", "special_0_6", special(), {}, End::Consumed,
			specialNote(0, 0, 0, 6, "fake:chair", "fake:chair_alternate", "fake:chair_fallback"), {}, false,
			specialIs(PLAYER_CHR, 6) });
	r.push_back({ "special: mode 0 needs no animation", "special_10_0", special(), {}, End::Consumed,
			specialNote(10, 6, 10, 0, "none"), {}, false, specialIs(C10, 0) });
	// The animation is resolved and named in the note although nobody receives it: target_chr is
	// -1 and the field keeps its 2.
	r.push_back({ "special: a character without a prop is left alone", "special_102_3", special(), {}, End::Consumed,
			specialNote(102, 6, -1, 3, "fake:special_3"), {}, false, specialIs(PROPLESS_CHR, 2) });
	r.push_back({ "special: a character without a prop, inactive, is set", "special_102_3", special(), {},
			End::Consumed, "", {}, true, specialIs(PROPLESS_CHR, 3) });
	// Unlike the legacy path, which stores any byte.
	r.push_back({ "special: mode 7 is refused", "special_10_7", special(), {}, End::Consumed, "",
			{ "invalid special death animation mode 7" }, false, specialIs(C10, 2) });
	r.push_back({ "special: mode 7, inactive, is stored", "special_10_7", special(), {}, End::Consumed, "", {}, true,
			specialIs(C10, 7) });
	r.push_back({ "special: an unresolved animation is refused", "special_10_3",
			special([](aigate::World &, chrdata *) { s_UnresolvedSpecial = 3; }), {}, End::Consumed, "",
			{ "unresolved special death animation catalog id for runtime animation 3" }, false, specialIs(C10, 2) });
	r.push_back({ "special: a legacy reference is refused", "special_100_3", special(), {}, End::Consumed, "",
			{ LEGACY_REF }, false, specialIs(LEGACY_CHR, 2) });
	// There is no character 77 to look at, so the check is that the running character was not
	// changed in its place.
	r.push_back({ "special: an unknown character is refused", "special_77_3", special(), {}, End::Consumed, "",
			{ MISSING_77 }, false, specialIs(C10, 2) });
	r.push_back({ "special: no AI lists is refused", "special_10_3", special(noAi), {}, End::Consumed, "", { NO_AI },
			false, specialIs(C10, 2) });
	return r;
}

std::string roomNote(s32 rows, s32 chr, s32 target, s32 room)
{
	// target_selector=1 is the same in every row. chr is the running character, target the
	// character it is after and room the one stored, or -1 if none.
	return "SCENARIO.GRAPH: AI action set_room_to_search chr_rows=" + str(rows) + " chr=" + str(chr)
			+ " target_chr=" + str(target) + " target_selector=1 room=" + str(room)
			+ " source={ai} scene=scene.glb backend=graph.ai.action.room_search+ai/ailists.json+scene.glb";
}

/* The running character targets the prop of character target (none for -1); C11's prop is in room 3. */
airows::Setup targeting(s32 target, s32 runner = C10, std::function<void(aigate::World &, chrdata *)> more = nullptr)
{
	return at(runner, [target, more](aigate::World &w, chrdata *c) {
		// Only C11 gets room 3. The player and the legacy character keep the room 1 of the test
		// world, so the room number tells whose prop was read.
		w.chr(C11)->prop->rooms[0] = 3;
		for (chrdata &slot : w.slots) {
			// 9 is neither 3 nor 1, so a 9 after the run means that nothing was stored.
			slot.roomtosearch = 9;
		}
		// The target's prop comes from the fake target look-up, as the index would name it.
		aigate::squadFakes().target = target < 0 ? nullptr : w.chr(target)->prop;
		// The index in the character and the prop from the fake look-up must name the same target.
		// c is tested because the prop index can only be stored in a running character.
		if (c) {
			c->target = target < 0 ? (s16)-1 : (s16)w.propIndex(w.chr(target)->prop);
		}
		if (more) {
			more(w, c);
		}
	});
}

std::function<void(aigate::World &)> searches(s32 chrnum, u16 room)
{
	return [chrnum, room](aigate::World &w) { EXPECT_EQ(w.chr(chrnum)->roomtosearch, room); };
}

std::vector<Row> roomRows()
{
	std::vector<Row> r;
	r.push_back({ "room: the target's first room", "room_to_search", targeting(C11), {}, End::Consumed,
			roomNote(6, 10, 11, 3), {}, false, searches(C10, 3) });
	r.push_back({ "room: inactive", "room_to_search", targeting(C11), {}, End::Consumed, "", {}, true,
			searches(C10, 3) });
	r.push_back({ "room: a player target", "room_to_search", targeting(PLAYER_CHR), {}, End::Consumed,
			roomNote(6, 10, 0, 1), {}, false, searches(C10, 1) });
	// Finding no target is not a failure: the note is written with -1 for target and room, and the
	// earlier 9 stays.
	r.push_back({ "room: no target keeps the room", "room_to_search", targeting(-1), {}, End::Consumed,
			roomNote(6, 10, -1, -1), {}, false, searches(C10, 9) });
	// Differs from the commands that name a character by number, where character 100 is refused:
	// here it is reached through the target and accepted.
	r.push_back({ "room: a legacy target is a selector's character", "room_to_search", targeting(LEGACY_CHR), {},
			End::Consumed, roomNote(6, 10, 100, 1), {}, false, searches(C10, 1) });
	r.push_back({ "room: a legacy running character is reported and goes on", "room_to_search",
			targeting(C11, LEGACY_CHR), {}, End::Consumed, roomNote(6, 100, 11, 3), { NOT_SOURCE }, false,
			searches(LEGACY_CHR, 3) });
	r.push_back({ "room: no AI lists is refused", "room_to_search", targeting(C11, C10, noAi), {}, End::Consumed, "",
			{ NO_AI }, false, searches(C10, 9) });
	// Prepares C10 with a target first and clears the running pointer afterwards, so C10 still
	// holds 9 and any write to it would show.
	const airows::Setup nobodySearches = [](aigate::World &w, chrdata **chr, chopperobj **h) {
		targeting(C11)(w, chr, h);
		*chr = nullptr;
	};
	// The note has chr_rows=0 here, while the references command without a running character still
	// counts 6 rows.
	r.push_back({ "room: no running character is reported and changes nothing", "room_to_search", nobodySearches, {},
			End::Consumed, roomNote(0, -1, -1, -1), { "missing runtime character" }, false, searches(C10, 9) });
	r.push_back({ "room: no running character, inactive, changes nothing", "room_to_search", nobodySearches, {},
			End::Consumed, "", {}, true, searches(C10, 9) });
	return r;
}

} // namespace

// The wrapped services: the distance answers the row's value; each call is recorded.
extern "C" f32 __wrap_chrGetSameFloorDistanceToPad(chrdata *chr, s32 pad)
{
	// Calls to the real function reach this one through the linker's --wrap option. The recorded
	// text is what floorCall builds, so the two must change together.
	QV_GATE_CALL("chrGetSameFloorDistanceToPad(" + aigate::name(chr) + "," + str(pad) + ")");
	return s_FloorDistance;
}

// Records the call and clears nothing, so the rows prove which prop index is passed on, not what
// the clearing does.
extern "C" void __wrap_chrClearReferences(s32 propnum)
{
	QV_GATE_CALL("chrClearReferences(" + str(propnum) + ")");
}

extern "C" void __wrap_chrToggleModelPart(chrdata *chr, s32 partnum)
{
	QV_GATE_CALL("chrToggleModelPart(" + aigate::name(chr) + "," + str(partnum) + ")");
}

// The props library's part visibility, which this test links without.
extern "C" void objSetModelPartVisible(defaultobj *obj, s32 partnum, s32 visible)
{
	QV_GATE_CALL("objSetModelPartVisible(" + aigate::name(obj) + "," + str(partnum) + "," + str(visible) + ")");
}

// The special death catalog: modes 1 to 6 have ids but the one a row leaves unresolved; 0 and the invalid modes go
// to the real resolver, which needs no catalog for them.
extern "C" s32 __real_s_aiGraphResolveSpecialDeathAnimationCatalogIds(const char *action, s32 specialdie,
		const char **out_anim, const char **out_alternate, const char **out_chair_fallback);
extern "C" s32 __wrap_s_aiGraphResolveSpecialDeathAnimationCatalogIds(const char *action, s32 specialdie,
		const char **out_anim, const char **out_alternate, const char **out_chair_fallback)
{
	// Mode 0 and mode 7 take this way: the real resolver answers "none" for the first and reports
	// the second as invalid.
	if (specialdie < 1 || specialdie > 6) {
		return __real_s_aiGraphResolveSpecialDeathAnimationCatalogIds(action, specialdie, out_anim, out_alternate,
				out_chair_fallback);
	}
	// The caller receives bare pointers into these strings, so they must outlive the call. A deque
	// leaves existing elements in place when it grows; a vector could move them and leave earlier
	// pointers dangling.
	static std::deque<std::string> ids;
	*out_anim = *out_alternate = *out_chair_fallback = "none";
	// The outputs already hold "none" at this point, so a failed look-up leaves no pointer unset.
	if (specialdie == s_UnresolvedSpecial) {
		// Uses the graph's own failure report, so the message arrives where the rows look for
		// failures.
		s_aiGraphRuntimeFailuref(action, 128, "unresolved special death animation catalog id for runtime animation %d",
				specialdie);
		return 0;
	}
	// String literals live for the whole program and need no place in the deque.
	if (specialdie == 6) {
		*out_anim = "fake:chair";
		*out_alternate = "fake:chair_alternate";
		*out_chair_fallback = "fake:chair_fallback";
		return 1;
	}
	ids.push_back("fake:special_" + std::to_string(specialdie));
	*out_anim = ids.back().c_str();
	return 1;
}

class ScenarioAiPartsGates : public airows::RowTest {
protected:
	// The base class prepares the world first. The globals are reset here as well because the test
	// of the single note does not go through at().
	void SetUp() override
	{
		RowTest::SetUp();
		s_FloorDistance = 300.0f;
		s_UnresolvedSpecial = -1;
	}

	/* The fields these commands write: every character's special death and room to search, the object's damage. */
	std::vector<std::string> partsState()
	{
		// Text rather than numbers, so that a mismatch names the field at fault, for instance
		// "chr10 specialdie=2 room=9". The order is fixed, characters before objects, and two
		// snapshots can be compared directly.
		std::vector<std::string> out;
		for (const chrdata &c : world.slots) {
			out.push_back("chr" + std::to_string(c.chrnum) + " specialdie=" + std::to_string(c.specialdie)
					+ " room=" + std::to_string(c.roomtosearch));
		}
		for (const defaultobj *o : world.objects) {
			out.push_back(aigate::name(o) + " damage=" + std::to_string(o->damage));
		}
		return out;
	}
};

TEST_F(ScenarioAiPartsGates, SameFloorDistanceRows)
{
	runRows(floorRows());
}

TEST_F(ScenarioAiPartsGates, RemoveReferencesRows)
{
	runRows(referenceRows());
}

TEST_F(ScenarioAiPartsGates, ChrToggleModelPartRows)
{
	runRows(toggleRows());
}

TEST_F(ScenarioAiPartsGates, ObjSetModelPartVisibleRows)
{
	runRows(visibleRows());
}

TEST_F(ScenarioAiPartsGates, ObjectHealthRows)
{
	runRows(healthRows());
}

TEST_F(ScenarioAiPartsGates, SpecialDeathRows)
{
	runRows(specialRows());
}

TEST_F(ScenarioAiPartsGates, RoomToSearchRows)
{
	runRows(roomRows());
}

TEST_F(ScenarioAiPartsGates, TheNoteIsWrittenOncePerActivation)
{
	// The cases below carry no setup of their own, so the flag that at() would set is set by hand.
	world.objects[2]->hidden |= OBJHFLAG_TAGGED;
	// Each case gives only the start of its note, up to the space after the command's name, so the
	// match does not depend on the fields that vary with the character.
	expectNoteOncePerActivation(
			{ { "floor_10", C10, C11,
					  "SCENARIO.GRAPH: AI condition if_chr_same_floor_distance_to_pad_less_than " },
					{ "references", C10, C11, "SCENARIO.GRAPH: AI action remove_references_to_chr " },
					{ "toggle_10", C10, C11, "SCENARIO.GRAPH: AI action chr_toggle_model_part " },
					{ "part_visible_2_1", C10, C11, "SCENARIO.GRAPH: AI action obj_set_model_part_visible " },
					{ "health_less_2_100", C10, C11, "SCENARIO.GRAPH: AI action if_obj_health_less_than " },
					{ "set_health_2", C10, C11, "SCENARIO.GRAPH: AI action set_obj_health " },
					{ "special_10_3", C10, C11, "SCENARIO.GRAPH: AI action set_chr_special_death_animation " },
					{ "room_to_search", C10, C11, "SCENARIO.GRAPH: AI action set_room_to_search " } },
			[this] {
				// Each command has its own mark. All must stand at 1 after the repeated runs,
				// which shows that no command borrows another one's.
				EXPECT_EQ(S().ai_action_if_chr_same_floor_distance_to_pad_less_than_logged, 1);
				EXPECT_EQ(S().ai_action_remove_references_to_chr_logged, 1);
				EXPECT_EQ(S().ai_action_chr_toggle_model_part_logged, 1);
				EXPECT_EQ(S().ai_action_obj_set_model_part_visible_logged, 1);
				EXPECT_EQ(S().ai_action_if_obj_health_less_than_logged, 1);
				EXPECT_EQ(S().ai_action_set_obj_health_logged, 1);
				EXPECT_EQ(S().ai_action_set_chr_special_death_animation_logged, 1);
				EXPECT_EQ(S().ai_action_set_room_to_search_logged, 1);
			});
}

TEST_F(ScenarioAiPartsGates, AnInlineNodeCountOtherThanOneIsReportedAndNothingDone)
{
	using St = scenario_source_graph_state;
	const std::vector<NodeCountCase> consumed = {
		{ "references", &St::level_ai_remove_references_to_chr_node_count,
				"missing scenario.ai.action.remove_references_to_chr node" },
		{ "special_10_3", &St::level_ai_set_chr_special_death_animation_node_count,
				"missing scenario.ai.action.set_chr_special_death_animation node" },
		{ "room_to_search", &St::level_ai_set_room_to_search_node_count,
				"missing scenario.ai.action.set_room_to_search node" },
		// The distance test would branch (300 < 500) if the gate went on.
		{ "floor_10", &St::level_ai_if_chr_same_floor_distance_to_pad_less_than_node_count,
				"missing scenario.ai.condition.if_chr_same_floor_distance_to_pad_less_than node" },
	};
	// Gives C10 a target in room 3 and a stored room of 9, so the search command would visibly
	// change something if it went on.
	const airows::Setup setup = targeting(C11);
	// The outer function takes the snapshot and the function it returns compares with it later.
	// before is therefore copied into the inner one.
	const Watch unchanged = [this] {
		const std::vector<std::string> before = partsState();
		return [this, before] {
			EXPECT_EQ(partsState(), before);
			// State alone would not catch the distance test or the clearing of references, which
			// only leave recorded calls.
			EXPECT_TRUE(aigate::fakes().calls.empty());
		};
	};
	// 0 is a graph without the node and 2 one with a duplicate; both are to be reported in the
	// same way.
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported(consumed, count, setup, unchanged);
	}
}

TEST_F(ScenarioAiPartsGates, AFamilyNodeCountOtherThanOneIsReportedAndTheCommandPerformed)
{
	using St = scenario_source_graph_state;
	// calls and damage are what must hold after the command has run in spite of the report. damage
	// is 7, the starting value, except for set_health_2, which stores 300. extra is handed on to
	// expectNodeCountReported and is 2 only for the health condition, the one case that branches
	// (7 < 100).
	struct Case {
		NodeCountCase c;
		std::vector<std::string> calls;
		s16 damage;
		u32 extra;
	};
	const std::vector<Case> cases = {
		{ { "toggle_10", &St::level_ai_chr_toggle_model_part_node_count,
				  "missing scenario.ai.action.chr_toggle_model_part node" },
				{ "chrToggleModelPart(chr10,3)" }, 7, 0 },
		{ { "part_visible_2_1", &St::level_ai_obj_set_model_part_visible_node_count,
				  "missing scenario.ai.action.obj_set_model_part_visible node" },
				{ visibleCall(1) }, 7, 0 },
		{ { "health_less_2_100", &St::level_ai_if_obj_health_less_than_node_count,
				  "missing scenario.ai.action.if_obj_health_less_than node" },
				{}, 7, 2 },
		{ { "set_health_2", &St::level_ai_set_obj_health_node_count, "missing scenario.ai.action.set_obj_health node" },
				{}, 300, 0 },
	};
	for (s32 count : { 0, 2 }) {
		for (const Case &k : cases) {
			// Holds k by reference, which works because cases outlives the loop and the check is
			// used within the same round.
			const Watch performed = [&k] {
				return [&k] {
					// Compares the whole list, so a call made twice fails as well as one left out.
					EXPECT_EQ(aigate::fakes().calls, k.calls);
					EXPECT_EQ(aitest::currentWorld()->objects[2]->damage, k.damage);
				};
			};
			expectNodeCountReported({ k.c }, count, damaged(7), performed, k.extra);
		}
	}
}

TEST_F(ScenarioAiPartsGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	// Passed to each comparison so that the fields these commands write are compared too.
	const State state = [this] { return partsState(); };
	// One distance below the threshold of 500, one equal to it and one above.
	for (f32 d : { 300.0f, 500.0f, 600.0f }) {
		// Only characters that both paths treat alike. Those without a prop, legacy ones and
		// unknown ones are left out because the rows above show the paths differing there.
		for (const char *list : { "floor_10", "floor_0" }) {
			expectSameAsLegacyBy(list, distance(d), { state });
		}
	}
	// The runner without a prop belongs here: the toggle acts on the character named in the
	// command, and clearing references has nothing to clear.
	for (s32 runner : { C10, PLAYER_CHR, PROPLESS_CHR }) {
		expectSameAsLegacyBy("references", at(runner), { state });
		for (const char *list : { "toggle_10", "toggle_0" }) {
			expectSameAsLegacyBy(list, at(runner), { state });
		}
	}
	expectSameAsLegacyBy("references", nobodyAt(), { state });
	// part_visible_2_9 is left out, since the graph passes 1 where the legacy path passes 9.
	for (const char *list : { "part_visible_2_0", "part_visible_2_1", "health_less_2_100", "health_less_2_0",
				 "set_health_2" }) {
		// Values on both sides of the threshold 100: 0 and 99 are below it, 100 and 500 are not.
		for (s16 damage : { (s16)0, (s16)99, (s16)100, (s16)500 }) {
			expectSameAsLegacyBy(list, damaged(damage), { state });
		}
	}
	// Mode 7 is absent because the graph refuses it while the legacy path stores it.
	for (const char *list : { "special_10_0", "special_10_3", "special_0_6" }) {
		expectSameAsLegacyBy(list, special(), { state });
	}
	// A legacy character is a fair target here, as both paths read the room from its prop; -1
	// covers having no target.
	for (s32 target : { C11, PLAYER_CHR, LEGACY_CHR, -1 }) {
		expectSameAsLegacyBy("room_to_search", targeting(target), { state });
	}
}
