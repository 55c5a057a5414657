// The quips, the staff quips, the two setup shuffles, the attack order and the 14 character stat gates through the character
// library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its note, the refusals
// and the differences from the legacy path; then the node counts, the note once per activation and the differential
// against the legacy path. The shuffles' and staff lines' draws are checked against the generator's model.
#include "scenario_ai_rows_test_util.h"

#include <deque>
#include <sstream>

#include "game/chraiquips.h"
#include "game/chrmgr.h"
#include "lib/rng.h"
#include "mathref.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PROPLESS_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// SOURCE_CHR_FIRST has to be 10: list names such as "chr_add_morale_11", the fakes' "prop10" and
// the "source_chr=10" texts below spell the numbers out while the code uses these constants. The
// same holds for LEGACY_CHR (100) and PROPLESS_CHR (102).
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 C12 = SOURCE_CHR_FIRST + 2;
constexpr s32 C13 = SOURCE_CHR_FIRST + 3;
// An id that no character of the test world carries. The refusal text MISSING_77 and the list name
// ending in _77 repeat the number, so change them together.
constexpr s32 UNKNOWN = 77;
constexpr s32 TEAM = 2;

// Read by the link wrapper below when a handler asks for cheat 21. It is process-wide state, so
// the stat fixture clears it before each of its tests.
bool s_Cheat21 = false;

/* A row's name or list built from parts, kept for the test program's life. */
const char *intern(const std::string &text)
{
	// A deque, because push_back leaves the existing strings where they are. In a vector a
	// reallocation would move short strings, whose characters live inside the object, and the
	// pointers handed out earlier would dangle.
	static std::deque<std::string> texts;
	texts.push_back(text);
	return texts.back().c_str();
}

} // namespace

// The view distance cheat as a row sets it (the link wraps cheatIsActive).
extern "C" s32 __wrap_cheatIsActive(s32 cheat_id)
{
	// Ids other than 21 always read as off, so no other cheat can influence a row.
	return cheat_id == 21 && s_Cheat21 ? 1 : 0;
}

namespace {

// Registers the command lists under the names the rows use. The work happens in the constructor of
// the static s_Lists, before main, so the lists and the test environment are in place when the
// tests start. It uses nothing but constexpr numbers from above; the std::string constants further
// down are not constructed yet at that point.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// Pillars: tags 0-2 from 3-7; mines: tags 8-10 from 11-15.
		// say_quip: character, row, probability, gap, nearby mode, flags, text row, colour
		addList("say_quip_zero", { 0x0130, { 253, 0, 0, 5, 0, 0, 1, 2 } });
		// Character 253 resolves to the running character: the notes show chr=253 with
		// target_chr=10. The text row counts from one, so 1 reads g_QuipTexts[0], and 0 means that
		// no text is shown.
		addList("say_quip", { 0x0130, { 253, 1, 255, 5, 0, 0, 1, 2 } });
		addList("say_quip_special", { 0x0130, { 253, 1, 255, 5, 0, 1, 1, 2 } });
		// Two flags in one byte: 0x01 takes the special bank and 0x80 takes the column from the
		// character's tude instead of from a draw.
		addList("say_quip_tude", { 0x0130, { 253, 1, 255, 5, 0, 0x81, 1, 2 } });
		// Row 2 is the guards' row that the quip fixture fills with sound 846.
		addList("say_quip_846", { 0x0130, { 253, 2, 255, 5, 0, 0, 0, 2 } });
		addList("say_quip_nearby", { 0x0130, { 253, 1, 255, 5, 1, 0, 0, 2 } });
		addList("say_quip_alone", { 0x0130, { 253, 1, 255, 5, 255, 0, 0, 2 } });
		addList("say_quip_half", { 0x0130, { 253, 1, 128, 5, 0, 0, 0, 2 } });
		// Row 9 lies past the Doroz rows that can be named directly, so the command draws row 0 or
		// 1 for a Doroz speaker. That adds a draw in front of the chance draw.
		addList("say_quip_doroz", { 0x0130, { 253, 9, 255, 5, 0, 0, 1, 2 } });
		addList("say_quip_row_99", { 0x0130, { 253, 99, 255, 5, 0, 0, 1, 2 } });
		for (int id : { 0, 1 }) {
			addList("say_quip_player_" + std::to_string(id), { 0x0130, { id, 1, 255, 5, 0, 0, 1, 2 } });
		}
		// Types 0 to 2 read the greeting, main and annoyed tables and 3 the thanks table. Type 4
		// has no table and checks the fall-through.
		for (int type : { 0, 1, 2, 3, 4 }) {
			// The channel is a signed byte: 0xff arrives as -1, which is the channel the expected
			// calls and notes show.
			addList("say_ci_staff_quip_" + std::to_string(type), { 0x01a2, { type, 0xff } });
		}
		addList("say_ci_staff_quip_channel_3", { 0x01a2, { 0, 3 } });
		// Sixteen operand bytes, one per tag, in target and source groups: 0 to 2 filled from 3 to
		// 7, 8 to 10 filled from 11 to 15. With the two opcode bytes the command is 18 long, which
		// the shuffle test checks through the offset.
		addList("shuffle_ruins_pillars", { 0x01b1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } });
		addList("shuffle_pelagic_switches", { 0x01b9, json::array() });
		addList("try_attack_amount", { 0x0184, { 20, 80 } });
		addList("set_morale", { 0x0084, { 40 } });
		// 200 is large enough to overflow a byte from the rows' starting value of 100, so the add
		// rows exercise the upper limit.
		addList("add_morale", { 0x0085, { 200 } });
		addList("subtract_morale", { 0x0087, { 50 } });
		addList("set_alertness", { 0x008a, { 60 } });
		addList("add_alertness", { 0x008b, { 200 } });
		addList("subtract_alertness", { 0x008d, { 50 } });
		// One id per way a reference can resolve: a source character, nobody, a character outside
		// the source rows and one without a prop.
		for (int id : { C11, UNKNOWN, LEGACY_CHR, PROPLESS_CHR }) {
			const std::string s = std::to_string(id);
			// The operand order differs between these commands: the two adds take the amount first
			// and then the id, set_max_damage takes the id first and then the value's high and low
			// byte.
			addList("chr_add_morale_" + s, { 0x0086, { 200, id } });
			addList("chr_add_alertness_" + s, { 0x008c, { 200, id } });
			addList("set_max_damage_" + s, { 0x0096, { id, 0x01, 0x2c } }); // 300 x 0.1
		}
		addList("increase_squadron_alertness", { 0x0131, { 30 } });
		addList("set_hear_distance", { 0x0092, { 0x09, 0xc4 } }); // 2500 / 1000
		addList("set_view_distance", { 0x0093, { 70 } });
		addList("set_grenade_probability", { 0x0094, { 90 } });
		addList("set_chr_num", { 0x0095, { 44 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

// Ends the backend part of a note, right after the action's own name.
const std::string BACKEND_AI = "+ai/ailists.json";
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string NO_AI = "missing ai/ailists.json source";

// The note expected from a gate that acts on the running character. {ai} stays a literal
// placeholder in the text for the source path. A chrnum of -1 is what a gate writes when no
// character is running.
std::string active(const std::string &kind, s32 chrnum, const std::string &fields, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chrnum) + " " + fields + " source={ai} backend=graph.ai.action." + kind + BACKEND_AI;
}

// The note of a gate that addresses a character by id. chr is the id as the command gives it and
// target_chr is what it resolved to: the two match for C11, while a character without a prop shows
// its own id and target_chr=-1.
std::string byId(const std::string &kind, s32 chr, s32 target, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(target) + " " + fields + " source={ai} backend=graph.ai.action." + kind + BACKEND_AI;
}

// The note of set_max_damage, which can serve a character or a vehicle and so reports both sides.
// The value is fixed at 30.000 because the registered lists carry 300 tenths. With no vehicle the
// caller passes 0 rows and type -1.
std::string maxDamage(s32 chr, s32 rows, s32 target, s32 vehicleRows, s32 vehicleType, s32 applied)
{
	return "SCENARIO.GRAPH: AI action set_max_damage chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr=" + std::to_string(target) + " vehicle_rows=" + std::to_string(vehicleRows)
			+ " source_vehicle_type=" + std::to_string(vehicleType) + " value=30.000 applied="
			+ std::to_string(applied)
			+ " source={ai} objects={objects} backend=graph.ai.action.set_max_damage+ai/ailists.json+objects.json";
}

airows::Setup c10(std::function<void(aigate::World &, chrdata *)> more)
{
	return runsWith(C10, more);
}

// Empties the AI list path after the world is built, so an active gate finds no source and reports
// NO_AI. The rows using it expect the command to be consumed all the same.
airows::Setup withoutAiLists(s32 chrnum)
{
	return runsWith(chrnum, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; });
}

// Makes a check that runs after the handler. The character is looked up by number at that moment
// and dereferenced, so the number must still exist then; the set_chr_num rows therefore do their
// own look-up.
std::function<void(aigate::World &)> chrIs(s32 chrnum, std::function<void(const chrdata &)> test)
{
	return [chrnum, test](aigate::World &w) { test(*w.chr(chrnum)); };
}

std::function<void(aigate::World &)> morale(s32 chrnum, u8 value)
{
	// The value is captured by copy because the check is stored in a row and runs long after this
	// function has returned.
	return chrIs(chrnum, [value](const chrdata &c) { EXPECT_EQ(c.morale, value); });
}

std::function<void(aigate::World &)> alertness(s32 chrnum, u8 value)
{
	return chrIs(chrnum, [value](const chrdata &c) { EXPECT_EQ(c.alertness, value); });
}

/* The running character C10 and C11 with these morale and alertness bytes. */
airows::Setup bytes(u8 m10, u8 a10, u8 m11 = 0, u8 a11 = 0)
{
	// Writes the four bytes whether or not the caller named them: leaving out m11 and a11 puts C11
	// at 0, which gives the checks a known start.
	return c10([=](aigate::World &w, chrdata *c) {
		c->morale = m10;
		c->alertness = a10;
		w.chr(C11)->morale = m11;
		w.chr(C11)->alertness = a11;
	});
}

// Row fields in order: name, list, setup, expected calls, how the command ends, the note, the
// reported reasons, then optionally whether the graph is inactive and a check of the world. An
// empty note means none is written; "-" stands where a row does not spell the note out.
std::vector<Row> orderRows()
{
	std::vector<Row> r;
	// 20 and 80 are the list's operands; 512 and 0 are supplied by the command itself.
	const std::vector<std::string> attack = { "chrTryAttackAmount(chr10,512,0,20,80)" };
	const std::string note = "SCENARIO.GRAPH: AI action try_attack_amount chr_rows=6 source_chr=10 arg0=20 arg1=80 "
							 "source={ai} backend=graph.ai.action.orders+ai/ailists.json";
	r.push_back({ "try_attack_amount", "try_attack_amount", runs(C10), attack, End::Consumed, note, {} });
	// The trailing true runs the legacy path. It must make the same call but write no graph note.
	r.push_back({ "try_attack_amount: inactive", "try_attack_amount", runs(C10), attack, End::Consumed, "", {}, true });
	// The attack is made to report failure, yet the row expects the same ending and the same note:
	// the script does not branch on the result.
	r.push_back({ "try_attack_amount: the attack's result is ignored", "try_attack_amount",
			c10([](aigate::World &, chrdata *) { aigate::fakes().tryResult = 0; }), attack, End::Consumed, note, {} });
	r.push_back({ "try_attack_amount: no running character is consumed", "try_attack_amount", nobody(), {},
			End::Consumed, "", { "missing chr" } });
	r.push_back({ "try_attack_amount: no AI lists is consumed", "try_attack_amount", withoutAiLists(C10), {},
			End::Consumed, "", { NO_AI } });
	r.push_back({ "try_attack_amount: a character without a prop is reported and not attacked with",
			"try_attack_amount", runs(PROPLESS_CHR), {}, End::Consumed, "-", { "missing runtime character" } });
	return r;
}

std::vector<Row> moraleRows()
{
	std::vector<Row> r;
	// Starting from 5 rather than 0 or 40 makes the write visible.
	r.push_back({ "set_morale", "set_morale", bytes(5, 0), {}, End::Consumed, active("set_morale", C10, "value=40"), {},
			false, morale(C10, 40) });
	r.push_back({ "set_morale: inactive", "set_morale", bytes(5, 0), {}, End::Consumed, "", {}, true,
			morale(C10, 40) });
	// Unlike the attack order, this gate still writes its note without a running character, with
	// -1 in place of the number.
	r.push_back({ "set_morale: no running character changes nothing", "set_morale", nobody(), {}, End::Consumed,
			active("set_morale", -1, "value=40"), {} });
	// The character's morale is still 0 afterwards, so the 40 was not written although the command
	// was consumed.
	r.push_back({ "set_morale: a character without a prop is left alone", "set_morale", runs(PROPLESS_CHR), {},
			End::Consumed, "-", {}, false, morale(PROPLESS_CHR, 0) });
	r.push_back({ "set_morale: no AI lists", "set_morale", withoutAiLists(C10), {}, End::Consumed, "", { NO_AI },
			false, morale(C10, 0) });
	// 100 + 200 is 300, which would wrap to 44 in a byte. The expected 255 shows that the sum is
	// limited before it is stored.
	r.push_back({ "add_morale 200 on 100 saturates at 255", "add_morale", bytes(100, 0), {}, End::Consumed,
			active("add_morale", C10, "amount=200"), {}, false, morale(C10, 255) });
	r.push_back({ "add_morale: inactive", "add_morale", bytes(100, 0), {}, End::Consumed, "", {}, true,
			morale(C10, 255) });
	// 20 - 50 is -30, which would wrap to 226 in a byte. The row after it, 80 - 50 = 30, covers
	// the plain case.
	r.push_back({ "subtract_morale 50 from 20 floors at 0", "subtract_morale", bytes(20, 0), {}, End::Consumed,
			active("subtract_morale", C10, "amount=50"), {}, false, morale(C10, 0) });
	r.push_back({ "subtract_morale from 80", "subtract_morale", bytes(80, 0), {}, End::Consumed,
			active("subtract_morale", C10, "amount=50"), {}, false, morale(C10, 30) });
	r.push_back({ "set_alertness", "set_alertness", bytes(0, 5), {}, End::Consumed,
			active("set_alertness", C10, "value=60"), {}, false, alertness(C10, 60) });
	r.push_back({ "add_alertness 200 on 100 saturates at 255", "add_alertness", bytes(0, 100), {}, End::Consumed,
			active("add_alertness", C10, "amount=200"), {}, false, alertness(C10, 255) });
	r.push_back({ "add_alertness: inactive", "add_alertness", bytes(0, 100), {}, End::Consumed, "", {}, true,
			alertness(C10, 255) });
	r.push_back({ "subtract_alertness 50 from 20 floors at 0", "subtract_alertness", bytes(0, 20), {}, End::Consumed,
			active("subtract_alertness", C10, "amount=50"), {}, false, alertness(C10, 0) });
	// another character's morale and alertness
	r.push_back({ "chr_add_morale", "chr_add_morale_11", bytes(0, 0, 100, 0), {}, End::Consumed,
			byId("chr_add_morale", C11, C11, "amount=200"), {}, false, morale(C11, 255) });
	r.push_back({ "chr_add_morale: inactive", "chr_add_morale_11", bytes(0, 0, 100, 0), {}, End::Consumed, "", {},
			true, morale(C11, 255) });
	// The command names C11 explicitly, but it still needs a running character as the base for
	// resolving the id. Without one nothing is raised.
	r.push_back({ "chr_add_morale: no base character", "chr_add_morale_11", nobody(), {}, End::Consumed, "",
			{ "missing base chr" }, false, morale(C11, 0) });
	r.push_back({ "chr_add_morale: no AI lists", "chr_add_morale_11", withoutAiLists(C10), {}, End::Consumed, "",
			{ NO_AI }, false, morale(C11, 0) });
	r.push_back({ "chr_add_morale: an unknown id goes to the legacy look-up", "chr_add_morale_77", runs(C10), {},
			End::Consumed, "", { MISSING_77 } });
	// The gate reports that it cannot tie the character to a source row, then leaves the work to
	// the legacy path: the morale goes from 0 to 200 even though a reason is logged.
	r.push_back({ "chr_add_morale: a legacy character is raised by the legacy path", "chr_add_morale_100",
			runs(C10), {}, End::Consumed, "", { LEGACY_REF }, false, morale(LEGACY_CHR, 200) });
	// The reference to a character without a prop resolves to none: unlike the legacy look-up, nothing is raised.
	r.push_back({ "chr_add_morale: a character without a prop is not raised", "chr_add_morale_102", runs(C10), {},
			End::Consumed, byId("chr_add_morale", PROPLESS_CHR, -1, "amount=200"), {}, false,
			morale(PROPLESS_CHR, 0) });
	// The counterpart of the row before it: here the legacy look-up finds the character despite
	// the absent prop and raises it from 0 to 200. This is a deliberate difference between the two
	// paths that the tables pin down.
	r.push_back({ "chr_add_morale: inactive, a character without a prop is raised", "chr_add_morale_102", runs(C10),
			{}, End::Consumed, "", {}, true, morale(PROPLESS_CHR, 200) });
	// This note ends in an applied flag, which the morale version does not have. It is 1 here and
	// 0 in the row for the character without a prop.
	r.push_back({ "chr_add_alertness", "chr_add_alertness_11", bytes(0, 0, 0, 100), {}, End::Consumed,
			byId("chr_add_alertness", C11, C11, "amount=200 applied=1"), {}, false, alertness(C11, 255) });
	r.push_back({ "chr_add_alertness: inactive", "chr_add_alertness_11", bytes(0, 0, 0, 100), {}, End::Consumed, "",
			{}, true, alertness(C11, 255) });
	r.push_back({ "chr_add_alertness: a character without a prop is not raised", "chr_add_alertness_102", runs(C10),
			{}, End::Consumed, byId("chr_add_alertness", PROPLESS_CHR, -1, "amount=200 applied=0"), {},
			false, alertness(PROPLESS_CHR, 0) });
	// Reported and then raised by the legacy path, as with morale: 0 becomes 200.
	r.push_back({ "chr_add_alertness: a legacy character is raised by the legacy path", "chr_add_alertness_100",
			runs(C10), {}, End::Consumed, "", { LEGACY_REF }, false, alertness(LEGACY_CHR, 200) });
	return r;
}

std::vector<Row> senseRows()
{
	std::vector<Row> r;
	// Sets the cheat and a starting range of 9, a value the command never writes. A result of 9
	// therefore means the command left the field alone and 70 means it was applied.
	auto cheat = [](bool on) {
		return c10([on](aigate::World &, chrdata *c) {
			s_Cheat21 = on;
			c->visionrange = 9;
		});
	};
	auto vision = [](u8 v) { return chrIs(C10, [v](const chrdata &c) { EXPECT_FLOAT_EQ(c.visionrange, (f32)v); }); };
	// The two operand bytes form 9 * 256 + 196 = 2500, which is stored as 2.5. The note prints it
	// with three decimals.
	r.push_back({ "set_hear_distance", "set_hear_distance", runs(C10), {}, End::Consumed,
			active("set_hear_distance", C10, "value=2.500"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.hearingscale, 2.5f); }) });
	r.push_back({ "set_hear_distance: inactive", "set_hear_distance", runs(C10), {}, End::Consumed, "", {}, true,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.hearingscale, 2.5f); }) });
	r.push_back({ "set_view_distance", "set_view_distance", cheat(false), {}, End::Consumed,
			active("set_view_distance", C10, "value=70 applied=1"), {}, false, vision(70) });
	// The note is written even though nothing changes; applied=0 records that the cheat suppressed
	// the new range.
	r.push_back({ "set_view_distance under cheat 21 is not applied", "set_view_distance", cheat(true), {},
			End::Consumed, active("set_view_distance", C10, "value=70 applied=0"), {}, false, vision(9) });
	r.push_back({ "set_view_distance: inactive, under cheat 21", "set_view_distance", cheat(true), {}, End::Consumed,
			"", {}, true, vision(9) });
	r.push_back({ "set_view_distance: a character without a prop is not applied", "set_view_distance",
			runs(PROPLESS_CHR), {}, End::Consumed, "-", {}, false,
			chrIs(PROPLESS_CHR, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.visionrange, 0.0f); }) });
	r.push_back({ "set_grenade_probability", "set_grenade_probability", runs(C10), {}, End::Consumed,
			active("set_grenade_probability", C10, "value=90"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.grenadeprob, 90); }) });
	// The note carries the number from before the change, 13. Afterwards the character must be
	// found under 44, and the library's own look-up has to return the same object: changing the
	// field without updating that look-up would fail here.
	r.push_back({ "set_chr_num", "set_chr_num", runs(C13), {}, End::Consumed, active("set_chr_num", C13, "value=44"),
			{}, false, [](aigate::World &w) {
				ASSERT_NE(w.chr(44), nullptr);
				EXPECT_EQ(chrFindByLiteralId(44), w.chr(44));
			} });
	r.push_back({ "set_chr_num: inactive", "set_chr_num", runs(C13), {}, End::Consumed, "", {}, true,
			[](aigate::World &w) { EXPECT_EQ(chrFindByLiteralId(44), w.chr(44)); } });
	return r;
}

// The rows follow the order in which the command picks its target: a hovercar comes before the
// addressed character, and the character is served if there is no hovercar. A max damage of 10 is
// the world's starting value, so 10 means untouched and 30 means set.
std::vector<Row> maxDamageRows()
{
	std::vector<Row> r;
	auto damage = [](s32 chrnum, f32 v) {
		return chrIs(chrnum, [v](const chrdata &c) { EXPECT_FLOAT_EQ(c.maxdamage, v); });
	};
	// The action is put on C11, the addressed character. The running character C10 keeps its own,
	// since it is the target's state that decides.
	auto acting = [](s8 action) {
		return c10([action](aigate::World &w, chrdata *) { w.chr(C11)->actiontype = action; });
	};
	// Builds a setup that hands the handler a vehicle, with or without a running character. The
	// legacy chopper takes the place of the hovercar when legacy is set; it exists in the world
	// but not among the source vehicles.
	auto vehicle = [](bool withChr, bool legacy) {
		return [=](aigate::World &w, chrdata **chr, chopperobj **h) {
			*chr = withChr ? w.chr(C10) : nullptr;
			*h = legacy ? &w.legacyChopper : w.hovercar;
		};
	};
	r.push_back({ "set_max_damage", "set_max_damage_11", runs(C10), {}, End::Consumed,
			maxDamage(C11, 6, C11, 0, -1, 1), {}, false, damage(C11, 30.0f) });
	r.push_back({ "set_max_damage: inactive", "set_max_damage_11", runs(C10), {}, End::Consumed, "", {}, true,
			damage(C11, 30.0f) });
	// Dying, dead and drugged characters keep their max damage. A row is made per action so that a
	// failure names the one that broke.
	for (s8 a : { ACT_DIE, ACT_DEAD, ACT_DRUGGEDDROP, ACT_DRUGGEDKO, ACT_DRUGGEDCOMINGUP }) {
		r.push_back({ intern("set_max_damage: action " + std::to_string(a) + " is left alone"), "set_max_damage_11",
				acting(a), {}, End::Consumed, "-", {}, false, damage(C11, 10.0f) });
	}
	r.push_back({ "set_max_damage: a character without a prop is left alone", "set_max_damage_102", runs(C10), {},
			End::Consumed, "-", {}, false, damage(PROPLESS_CHR, 10.0f) });
	r.push_back({ "set_max_damage: a legacy character goes to the legacy path", "set_max_damage_100", runs(C10), {},
			End::Consumed, "", { LEGACY_REF }, false, damage(LEGACY_CHR, 30.0f) });
	// With both present only the vehicle is set: the call reaches the hovercar with 30 and C11,
	// although addressed by the command, stays at 10.
	r.push_back({ "set_max_damage: a hovercar and a character set the hovercar's only", "set_max_damage_11",
			vehicle(true, false), { "chopperSetMaxDamage(hovercar,30)" }, End::Consumed, "-", {}, false,
			damage(C11, 10.0f) });
	r.push_back({ "set_max_damage: inactive, a hovercar and a character", "set_max_damage_11", vehicle(true, false),
			{ "chopperSetMaxDamage(hovercar,30)" }, End::Consumed, "", {}, true, damage(C11, 10.0f) });
	r.push_back({ "set_max_damage: a hovercar alone", "set_max_damage_11", vehicle(false, false),
			{ "chopperSetMaxDamage(hovercar,30)" }, End::Consumed, "-", {} });
	// The gate reports that the vehicle has no source row, but the damage is still set, as the
	// recorded call shows.
	r.push_back({ "set_max_damage: a legacy vehicle is reported", "set_max_damage_11", vehicle(false, true),
			{ "chopperSetMaxDamage(legacy_chopper,30)" }, End::Consumed, "-",
			{ "runtime vehicle pointer is not source-derived" } });
	r.push_back({ "set_max_damage: neither a character nor a hovercar", "set_max_damage_11", nobody(), {},
			End::Consumed, "", { "missing base chr or hovercar" } });
	r.push_back({ "set_max_damage: no AI lists", "set_max_damage_11", withoutAiLists(C10), {}, End::Consumed, "",
			{ NO_AI }, false, damage(C11, 10.0f) });
	return r;
}

} // namespace

// Runs the attack order, morale, alertness, sense, number and max damage commands. It adds a
// squadron setup and a textual snapshot of the fields these commands write, which the refusal and
// legacy comparisons use.
class ScenarioAiStatGates : public airows::RowTest {
protected:
	// The cheat is cleared after the base set-up because the sense rows leave it in whatever state
	// the last of them chose.
	void SetUp() override
	{
		RowTest::SetUp();
		s_Cheat21 = false;
	}

	/* A team of the running character C10 and C11 to C13 (and the legacy character), all with models, in squadron 3,
	 * alertness 100. */
	static void team(aigate::World &w, chrdata *self)
	{
		// The alertness command skips members without a model, so the members need a non-null
		// pointer. The buffer is static because the characters keep pointing at it after this
		// function returns.
		static u8 model[64];
		// A test that needs another team list must assign it after calling team, otherwise this
		// line overwrites it.
		aigate::fakes().teams[TEAM] = { (s16)C10, (s16)C11, (s16)C12, (s16)C13 };
		for (s32 n : { C10, C11, C12, C13 }) {
			chrdata *c = w.chr(n);
			c->team = TEAM;
			c->squadron = 3;
			c->alertness = 100;
			c->model = (struct model *)model;
		}
		(void)self;
	}

	/* The fields these commands write, of every character of the world. */
	std::vector<std::string> statState()
	{
		// One line of text per character, taken from the whole world rather than from the target
		// alone, so that a write to the wrong character shows up too. Floats are compared as
		// printed, to three decimals, and a mismatch reads clearly in the test output.
		std::vector<std::string> out;
		for (const chrdata &c : world.slots) {
			char buf[192];
			snprintf(buf, sizeof(buf), "chr%d morale=%u alertness=%u hearing=%.3f vision=%.3f grenade=%u maxdamage=%.3f",
					c.chrnum, c.morale, c.alertness, c.hearingscale, c.visionrange, c.grenadeprob, c.maxdamage);
			out.push_back(buf);
		}
		return out;
	}

	void expectSameAsLegacy(const std::string &list, const airows::Setup &setup)
	{
		// The snapshot is passed as a callable, so it is taken when the helper asks for it and not
		// at this point, before anything has run.
		expectSameAsLegacyBy(list, setup, { [this] { return statState(); } });
	}
};

TEST_F(ScenarioAiStatGates, AttackOrderRows)
{
	runRows(orderRows());
}

TEST_F(ScenarioAiStatGates, MoraleAndAlertnessRows)
{
	runRows(moraleRows());
}

TEST_F(ScenarioAiStatGates, SenseAndNumberRows)
{
	runRows(senseRows());
}

TEST_F(ScenarioAiStatGates, MaxDamageRowsServeTheHovercarFirst)
{
	runRows(maxDamageRows());
}

TEST_F(ScenarioAiStatGates, IncreaseSquadronAlertnessRaisesNearSquadronMembers)
{
	// The common start of the expected notes; the case's fields string continues it with the
	// counts.
	const std::string note = "SCENARIO.GRAPH: AI action increase_squadron_alertness chr_rows=6 source_chr=10 ";
	// One situation for the squadron walk. "more" adjusts the world after the standard team is set
	// up, and distance is applied to C11, C12 and C13 alike.
	struct Case {
		const char *name;
		std::function<void(aigate::World &, chrdata *)> more;
		f32 distance;
		std::string fields; // checked=... amount=... affected=...
		std::vector<u8> alert;  // C11, C12, C13 afterwards
	};
	// In the counts, checked is the number of team ids that led to a character, including the
	// running one and members that are then skipped; affected is the number actually raised. A
	// full team of four therefore gives 4 and 3, and a member in another squadron, dead or without
	// a model lowers affected but not checked.
	const std::vector<Case> cases = {
		{ "near members of the squadron", [](aigate::World &, chrdata *) {}, 100.0f,
				"checked=4 amount=30 affected=3", { 130, 130, 130 } },
		{ "1000 away is too far", [](aigate::World &, chrdata *) {}, 1000.0f, "checked=4 amount=30 affected=0",
				{ 100, 100, 100 } },
		{ "flag 0x80000 raises at any distance", [](aigate::World &, chrdata *c) { c->flags |= 0x80000; }, 5000.0f,
				"checked=4 amount=30 affected=3", { 130, 130, 130 } },
		{ "another squadron, a dead and a model-less member are skipped",
				[](aigate::World &w, chrdata *) {
					w.chr(C11)->squadron = 4;
					w.chr(C12)->actiontype = ACT_DEAD;
					w.chr(C13)->model = nullptr;
				},
				100.0f, "checked=4 amount=30 affected=0", { 100, 100, 100 } },
		{ "squadron 255 takes every squadron",
				[](aigate::World &w, chrdata *c) {
					c->squadron = 255;
					w.chr(C11)->squadron = 4;
				},
				100.0f, "checked=4 amount=30 affected=3", { 130, 130, 130 } },
		{ "raises saturate at 255", [](aigate::World &w, chrdata *) { w.chr(C12)->alertness = 240; }, 100.0f,
				"checked=4 amount=30 affected=3", { 130, 255, 130 } },
		{ "ids without a character are skipped and not counted",
				[](aigate::World &, chrdata *) {
					// Of three ids one has no character, giving checked=2. C13 is no longer on the
					// list, so it stays at 100 while C11 and C12 go to 130.
					aigate::fakes().teams[TEAM] = { (s16)C11, (s16)UNKNOWN, (s16)C12 };
				},
				100.0f, "checked=2 amount=30 affected=2", { 130, 130, 100 } },
	};
	for (const Case &c : cases) {
		// Both paths run against the same expected alertness values; the inactive pass differs
		// only in that no note may appear.
		for (bool inactive : { false, true }) {
			const f32 distance = c.distance;
			const std::vector<u8> alert = c.alert;
			runRow({ intern(std::string(c.name) + (inactive ? " (inactive)" : "")), "increase_squadron_alertness",
					runsWith(C10,
							[&c, distance](aigate::World &w, chrdata *self) {
								// The team comes first and the case's changes second, because team
								// resets squadron, alertness, model and the id list of its
								// members.
								team(w, self);
								c.more(w, self);
								// The distance has to be given twice: the gate asks the fake, the
								// legacy path works from the prop positions set below. Setting
								// just one would make the two passes see different worlds.
								aigate::fakes().chrDistance = distance;
								// The legacy path measures between the props.
								for (s32 n : { C11, C12, C13 }) {
									w.chr(n)->prop->pos.x = self->prop->pos.x + distance;
								}
							}),
					{}, End::Consumed,
					inactive ? "" : note + c.fields + " source={ai} backend=graph.ai.action.increase_squadron_alertness"
								+ BACKEND_AI,
					{}, inactive, [alert](aigate::World &w) {
						EXPECT_EQ(w.chr(C11)->alertness, alert[0]);
						EXPECT_EQ(w.chr(C12)->alertness, alert[1]);
						EXPECT_EQ(w.chr(C13)->alertness, alert[2]);
						// The running character is on its own team list and counted in checked, so
						// this confirms that the walk passes over it when raising.
						EXPECT_EQ(w.chr(C10)->alertness, 100) << "the running character is not raised";
					} });
		}
	}
}

// Shows two kinds of refusal during the walk. A legacy member is reported but raised around, so
// members after it still get their 30; a member whose source rows cannot be read ends the walk.
// Raises already made are kept in both cases.
TEST_F(ScenarioAiStatGates, IncreaseSquadronAlertnessKeepsRaisesBeforeARefusedMember)
{
	runRow({ "a legacy member is reported and the walk goes on", "increase_squadron_alertness",
			runsWith(C10,
					[](aigate::World &w, chrdata *self) {
						team(w, self);
						// The legacy character stands between two source members, so the 130 on
						// C12 proves that the walk continued past it.
						aigate::fakes().teams[TEAM] = { (s16)C11, (s16)LEGACY_CHR, (s16)C12 };
					}),
			{}, End::Consumed, "-", { "runtime character pointer is not source-derived" }, false,
			[](aigate::World &w) {
				EXPECT_EQ(w.chr(C11)->alertness, 130);
				EXPECT_EQ(w.chr(C12)->alertness, 130);
			} });
	// A spawned character runs without character rows: the player's character passes, the setup member after it is
	// refused and ends the walk; the raise before it stays.
	runRow({ "a refused member ends the walk", "increase_squadron_alertness",
			runsWith(aigate::SPAWNED_CHR,
					[](aigate::World &w, chrdata *self) {
						// The running character is the spawned one, so the standard team is built
						// for C10 to C13 and the player and spawned characters are added to it by
						// hand below.
						team(w, w.chr(C10));
						for (s32 n : { aigate::PLAYER_CHR, aigate::SPAWNED_CHR }) {
							chrdata *c = w.chr(n);
							c->team = TEAM;
							c->squadron = 3;
							c->alertness = 100;
							c->model = w.chr(C10)->model;
						}
						// The order matters: the player's character is raised first, C11 triggers
						// the refusal, and C12 shows whether anything after it was still visited.
						aigate::fakes().teams[TEAM] = { (s16)aigate::PLAYER_CHR, (s16)C11, (s16)C12 };
						// Without the spawns path the setup member C11 is refused, while the
						// player's character needs no such row and passes.
						s_ActiveScenarioGraphs.spawns_path[0] = '\0';
					}),
			{}, End::Consumed, "", { "missing setup.fields.json or spawns.json source" }, false, [](aigate::World &w) {
				EXPECT_EQ(w.chr(aigate::PLAYER_CHR)->alertness, 130);
				EXPECT_EQ(w.chr(C11)->alertness, 100);
				EXPECT_EQ(w.chr(C12)->alertness, 100);
			} });
	runRow({ "no running character", "increase_squadron_alertness", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	// The team set-up is not called here, so there are no ids to walk. The command still succeeds
	// and notes checked=0 and affected=0.
	runRow({ "no team list raises nobody", "increase_squadron_alertness", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action increase_squadron_alertness chr_rows=6 source_chr=10 checked=0 amount=30 "
			"affected=0 source={ai} backend=graph.ai.action.increase_squadron_alertness"
					+ BACKEND_AI,
			{} });
}

TEST_F(ScenarioAiStatGates, TheNoteIsWrittenOncePerActivation)
{
	// Each entry names a list, two different running characters and the start of its note: the
	// limit is per activation, not per character. The space that ends the text keeps it from
	// matching an action whose name merely begins the same way.
	expectNoteOncePerActivation({ { "set_morale", C10, C11, "SCENARIO.GRAPH: AI action set_morale " },
					    { "try_attack_amount", C10, C11, "SCENARIO.GRAPH: AI action try_attack_amount " },
					    { "set_max_damage_11", C10, C12, "SCENARIO.GRAPH: AI action set_max_damage " } },
			[this] { EXPECT_EQ(S().ai_action_set_morale_logged, 1); });
}

TEST_F(ScenarioAiStatGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	using St = scenario_source_graph_state;
	// Pairs a list with the counter its gate consults, as a pointer to member, so one helper can
	// alter the counter, run the command and expect the reason. A new gate in this group needs an
	// entry here.
	std::vector<NodeCountCase> cases = {
		{ "try_attack_amount", &St::level_ai_try_attack_amount_node_count,
				"missing scenario.ai.action.try_attack_amount node" },
		{ "set_morale", &St::level_ai_set_morale_node_count, "missing scenario.ai.action.set_morale node" },
		{ "add_morale", &St::level_ai_add_morale_node_count, "missing scenario.ai.action.add_morale node" },
		{ "chr_add_morale_11", &St::level_ai_chr_add_morale_node_count,
				"missing scenario.ai.action.chr_add_morale node" },
		{ "subtract_morale", &St::level_ai_subtract_morale_node_count,
				"missing scenario.ai.action.subtract_morale node" },
		{ "set_alertness", &St::level_ai_set_alertness_node_count, "missing scenario.ai.action.set_alertness node" },
		{ "add_alertness", &St::level_ai_add_alertness_node_count, "missing scenario.ai.action.add_alertness node" },
		{ "chr_add_alertness_11", &St::level_ai_chr_add_alertness_node_count,
				"missing scenario.ai.action.chr_add_alertness node" },
		{ "subtract_alertness", &St::level_ai_subtract_alertness_node_count,
				"missing scenario.ai.action.subtract_alertness node" },
		{ "increase_squadron_alertness", &St::level_ai_increase_squadron_alertness_node_count,
				"missing scenario.ai.action.increase_squadron_alertness node" },
		{ "set_hear_distance", &St::level_ai_set_hear_distance_node_count,
				"missing scenario.ai.action.set_hear_distance node" },
		{ "set_view_distance", &St::level_ai_set_view_distance_node_count,
				"missing scenario.ai.action.set_view_distance node" },
		{ "set_grenade_probability", &St::level_ai_set_grenade_probability_node_count,
				"missing scenario.ai.action.set_grenade_probability node" },
		{ "set_chr_num", &St::level_ai_set_chr_num_node_count, "missing scenario.ai.action.set_chr_num node" },
		{ "set_max_damage_11", &St::level_ai_set_max_damage_node_count,
				"missing scenario.ai.action.set_max_damage node" },
	};
	// Zero nodes and two nodes are both refused and share the same "missing ... node" text, since
	// a gate accepts exactly one.
	for (s32 count : { 0, 2 }) {
		// The team is set up so that the squadron command would have members to raise. Without
		// them an unchanged state would prove nothing for that command.
		expectNodeCountReported(cases, count, runsWith(C10, [](aigate::World &w, chrdata *self) { team(w, self); }),
				[this] {
					// The outer function takes the snapshot before the command runs, and the one
					// it returns compares afterwards. The snapshot is copied into the second
					// function because the local is gone by then.
					const std::vector<std::string> before = statState();
					return [this, before] {
						EXPECT_EQ(statState(), before);
						EXPECT_TRUE(aigate::fakes().calls.empty());
					};
				});
	}
}

TEST_F(ScenarioAiStatGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	// The values push the arithmetic to its limits: C11's 250 + 200 must stop at 255 and the
	// running character's alertness of 20 - 50 must stop at 0, while its morale of 100 - 50 gives
	// a plain 50.
	auto set = runsWith(C10, [](aigate::World &w, chrdata *self) {
		team(w, self);
		self->morale = 100;
		self->alertness = 20;
		w.chr(C11)->morale = 250;
	});
	for (const char *list : { "try_attack_amount", "set_morale", "add_morale", "subtract_morale", "set_alertness",
				 "add_alertness", "subtract_alertness", "chr_add_morale_11", "chr_add_morale_100",
				 "chr_add_alertness_11", "chr_add_alertness_100", "chr_add_alertness_102",
				 "increase_squadron_alertness", "set_hear_distance", "set_view_distance", "set_grenade_probability",
				 "set_max_damage_11", "set_max_damage_100", "set_max_damage_102" }) {
		expectSameAsLegacy(list, set);
	}
	// The range command is compared with the cheat off and on. The flag is set here because the
	// plain setup does not touch it.
	for (bool cheat : { false, true }) {
		s_Cheat21 = cheat;
		expectSameAsLegacy("set_view_distance", runs(C10));
	}
	// Offers a character and a hovercar together, so that the comparison also covers which of the
	// two the paths choose.
	auto both = [](aigate::World &w, chrdata **chr, chopperobj **h) {
		*chr = w.chr(C10);
		*h = w.hovercar;
	};
	expectSameAsLegacy("set_max_damage_11", both);
	// The number follows the character on both paths.
	expectSameAsLegacy("set_chr_num", runs(C13));
}

namespace {

/* Sixteen tags, tag i naming object i (the hovercar, the chopper and 14 plain objects). */
aigate::WorldLayout shuffleWorld()
{
	// The two vehicles and 14 plain objects make 16, one for each tag. The notes repeat this count
	// as setup_tags=16.
	aigate::WorldLayout l;
	l.objects = 14;
	l.tags = 16;
	return l;
}

/* The generator model's first count draws after rngSetSeed (seed). */
std::vector<u32> modelDraws(u64 seed, s32 count)
{
	// Runs the reference model as an outside program with arguments such as "rng 5eed 24", the
	// seed in hex and the count in decimal, and parses its answer as hex words. If it cannot be
	// run the result is empty, so callers test for that before indexing and skip the test.
	std::string out;
	std::vector<u32> draws;
	char args[64];
	snprintf(args, sizeof(args), "rng %llx %d", (unsigned long long)seed, count);
	if (!mathRefRun(args, "", &out)) {
		return draws;
	}
	std::istringstream words(out);
	for (std::string w; words >> w;) {
		draws.push_back((u32)std::stoul(w, nullptr, 16));
	}
	return draws;
}

/* The ruins choice from the model's draws: three draws, then redraws; *used is the number drawn. */
std::vector<u32> ruinsChoice(const std::vector<u32> &d, size_t *used)
{
	// The third value is drawn before a clash between the first two is settled, so the order of
	// draws is part of the result. If the draws modulo 5 are 2, 2, 4, 1, the second is redrawn as
	// 1 and the choice is 2, 1, 4 after four draws. The number of redraws varies, so d must hold a
	// generous number of draws.
	size_t k = 0;
	const u32 i1 = d[k++] % 5;
	u32 i2 = d[k++] % 5;
	u32 i3 = d[k++] % 5;
	while (i2 == i1) {
		i2 = d[k++] % 5;
	}
	// Compared with the first two only after the second is final; checking earlier could accept a
	// value that the redrawn second then takes.
	while (i3 == i2 || i3 == i1) {
		i3 = d[k++] % 5;
	}
	*used = k;
	return { i1, i2, i3 };
}

/* The switches' sources for tags 8 to 15 from the model's draws (eight draws). */
std::vector<u32> pelagicChoice(const std::vector<u32> &d)
{
	// Takes the low three bits of a draw as the source, or the lowest free source if that one is
	// taken. Masked draws 3, 3, 0 give 3, 0, 1. There are no redraws, so it uses exactly eight
	// draws. The inner scan always finds a free place because at most seven are taken when it
	// starts.
	bool used[8] = {};
	std::vector<u32> out;
	for (size_t i = 0; i < 8; i++) {
		u32 s = d[i] & 7;
		if (used[s]) {
			for (s = 0; used[s]; s++) {
			}
		}
		used[s] = true;
		out.push_back(s);
	}
	return out;
}

// Both shuffles share this ending, since they report the same action group and read the same two
// sources.
const std::string SHUFFLE_BACKEND = " source={ai} objects={objects} backend=graph.ai.action.quip_shuffle"
									"+ai/ailists.json+objects.json";

} // namespace

// Runs the two setup shuffles. Results are judged by which object each tag names, and the draws by
// comparing the generator's next value with the model's.
class ScenarioAiShuffleGates : public airows::RowTest {
protected:
	/* The object each tag names now, by the world's names. */
	std::vector<std::string> placements()
	{
		// The position in the result is the tag number. Copying the names gives a snapshot that
		// later changes to the tags do not affect.
		std::vector<std::string> out;
		for (tag *t : world.tagPtrs) {
			out.push_back(aigate::name(t->obj));
		}
		return out;
	}
};

TEST_F(ScenarioAiShuffleGates, RuinsPillarsTakeThreeDifferentPillarsAsTheModelDraws)
{
	for (u64 seed : { 0x5eedull, 0x1234ull, 0x77ull, 0x9ull }) {
		SCOPED_TRACE(seed);
		// Three draws are the minimum; the rest leave room for redraws and for the following draw
		// that is checked at the end.
		const std::vector<u32> d = modelDraws(seed, 24);
		if (d.empty()) {
			GTEST_SKIP() << "python3 is missing";
		}
		size_t used = 0;
		const std::vector<u32> pick = ruinsChoice(d, &used);
		EXPECT_NE(pick[0], pick[1]);
		EXPECT_NE(pick[0], pick[2]);
		EXPECT_NE(pick[1], pick[2]);
		for (bool active : { true, false }) {
			// A new world for each mode, because a shuffle changes the tags and the second run has
			// to start from the same placement.
			freshWorld(active, shuffleWorld());
			const std::vector<std::string> before = placements();
			// Seeded immediately before the command so that its first draw is the model's first.
			rngSetSeed(seed);
			LogMark mark;
			runHandler("shuffle_ruins_pillars", world.chr(C10), nullptr);
			EXPECT_EQ(g_Vars.aioffset, 18u);
			std::vector<std::string> want = before;
			// One choice moves a pillar and its mine together. A first pick of 2 gives tag 0 the
			// object of tag 5 and tag 8 the object of tag 13. Targets and sources do not overlap,
			// so the snapshot taken before the run is enough to work out the result.
			for (u32 i = 0; i < 3; i++) {
				want[i] = before[3 + pick[i]];
				want[8 + i] = before[11 + pick[i]];
			}
			EXPECT_EQ(placements(), want);
			// If the command drew once too often or too seldom, the generator would be at another
			// place and this value would differ, even when the placement happens to be right.
			EXPECT_EQ(rngRandom(), d[used]) << "the draws are the model's in number";
			if (active) {
				const std::string note = "SCENARIO.GRAPH: AI action shuffle_ruins_pillars choices="
						+ std::to_string(pick[0]) + "/" + std::to_string(pick[1]) + "/" + std::to_string(pick[2])
						+ " setup_tags=16" + SHUFFLE_BACKEND;
				EXPECT_EQ(scnstage::count(mark, allPaths(note)), 1u) << note;
			} else {
				EXPECT_TRUE(mark.matching("SCENARIO.GRAPH:").empty());
			}
		}
	}
}

TEST_F(ScenarioAiShuffleGates, PelagicSwitchesGiveEachTagADifferentSourceAsTheModelDraws)
{
	for (u64 seed : { 0x5eedull, 0x1234ull, 0x3ull }) {
		SCOPED_TRACE(seed);
		// Eight draws for the eight switches and a ninth to compare with the generator afterwards.
		const std::vector<u32> d = modelDraws(seed, 9);
		if (d.empty()) {
			GTEST_SKIP() << "python3 is missing";
		}
		const std::vector<u32> src = pelagicChoice(d);
		std::vector<u32> sorted = src;
		std::sort(sorted.begin(), sorted.end());
		// Checks the model side first: the sources must be a permutation of 0 to 7, otherwise two
		// tags would be expected to share an object.
		EXPECT_EQ(sorted, std::vector<u32>({ 0, 1, 2, 3, 4, 5, 6, 7 }));
		for (bool active : { true, false }) {
			freshWorld(active, shuffleWorld());
			const std::vector<std::string> before = placements();
			rngSetSeed(seed);
			LogMark mark;
			runHandler("shuffle_pelagic_switches", world.chr(C10), nullptr);
			// The command has no operands, so the offset moves by the two opcode bytes alone.
			EXPECT_EQ(g_Vars.aioffset, 2u);
			std::vector<std::string> want = before;
			// Tags 8 to 15 take their objects from tags 0 to 7, which keep theirs. Because no
			// source is overwritten, the order of the copies does not affect the result.
			for (u32 i = 0; i < 8; i++) {
				want[8 + i] = before[src[i]];
			}
			EXPECT_EQ(placements(), want);
			EXPECT_EQ(rngRandom(), d[8]) << "eight draws";
			if (active) {
				const std::string note = "SCENARIO.GRAPH: AI action shuffle_pelagic_switches setup_tags=16"
						+ SHUFFLE_BACKEND;
				EXPECT_EQ(scnstage::count(mark, allPaths(note)), 1u) << note;
			}
		}
	}
}

TEST_F(ScenarioAiShuffleGates, ARefusedCopyConsumesTheCommandWithoutANote)
{
	for (const char *list : { "shuffle_ruins_pillars", "shuffle_pelagic_switches" }) {
		SCOPED_TRACE(list);
		freshWorld(true, shuffleWorld());
		// Without the setup fields the first copy is already refused. A single reason is expected
		// although many copies were due, so the command stops at the first refusal.
		s_ActiveScenarioGraphs.setup_fields_path[0] = '\0';
		const std::vector<std::string> before = placements();
		LogMark mark;
		runHandler(list, world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
		EXPECT_EQ(reasons(mark), std::vector<std::string>({ "missing setup.fields.json source" }));
		EXPECT_EQ(placements(), before);
	}
	// A copy refused after others: those made stay, the rest are not made. Tag 12 is a tag outside the setup.
	static tag stray;
	for (u64 seed : { 0x5eedull, 0x1234ull }) {
		const std::vector<u32> d = modelDraws(seed, 9);
		if (d.empty()) {
			GTEST_SKIP() << "python3 is missing";
		}
		const std::vector<u32> src = pelagicChoice(d);
		freshWorld(true, shuffleWorld());
		// The copy has the same contents but a different address, and the gate still refuses it: a
		// tag is recognised by where it lies in the setup, not by what it holds.
		stray = *world.tagPtrs[12];
		world.tagPtrs[12] = &stray;
		const std::vector<std::string> before = placements();
		rngSetSeed(seed);
		LogMark mark;
		runHandler("shuffle_pelagic_switches", world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, 2u);
		EXPECT_EQ(reasons(mark), std::vector<std::string>({ "missing runtime setup tag 12 (setup tags=16)" }));
		std::vector<std::string> want = before;
		// The copies run in tag order, so the four before tag 12 are done when the refusal comes
		// and the ones after it are never tried.
		for (u32 i = 0; i < 4; i++) {
			want[8 + i] = before[src[i]];
		}
		EXPECT_EQ(placements(), want) << "tags 8 to 11 copied, 12 to 15 left";
	}
}

TEST_F(ScenarioAiShuffleGates, ANodeCountOtherThanOneOrNoObjectsSourceConsumesTheCommand)
{
	// The counter to alter, its value, whether the objects source is kept, and the reason to
	// expect. An empty reason means that one must be reported but its wording is not compared.
	struct Case {
		const char *list;
		s32 scenario_source_graph_state::*count;
		s32 value;
		bool objects;
		std::string reason;
	};
	using St = scenario_source_graph_state;
	const std::vector<Case> cases = {
		{ "shuffle_ruins_pillars", &St::level_ai_shuffle_ruins_pillars_node_count, 0, true,
				"missing scenario.ai.action.shuffle_ruins_pillars node" },
		{ "shuffle_ruins_pillars", &St::level_ai_shuffle_ruins_pillars_node_count, 2, true,
				"missing scenario.ai.action.shuffle_ruins_pillars node" },
		{ "shuffle_pelagic_switches", &St::level_ai_shuffle_pelagic_switches_node_count, 2, true,
				"missing scenario.ai.action.shuffle_pelagic_switches node" },
		{ "shuffle_ruins_pillars", &St::level_ai_shuffle_ruins_pillars_node_count, 1, false, "" },
		{ "shuffle_pelagic_switches", &St::level_ai_shuffle_pelagic_switches_node_count, 1, false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.value));
		freshWorld(true, shuffleWorld());
		// Changed after the world is built, because freshWorld sets up the active graph this line
		// modifies.
		S().*c.count = c.value;
		if (!c.objects) {
			S().objects_path[0] = '\0';
		}
		const std::vector<std::string> before = placements();
		// Takes the seed's first value and seeds again. If the refused command had drawn anything,
		// the comparison at the end would meet a later value instead of this one.
		rngSetSeed(0x5eed);
		const u32 next = rngRandom();
		rngSetSeed(0x5eed);
		LogMark mark;
		runHandler(c.list, world.chr(C10), nullptr);
		EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
		const std::vector<std::string> got = reasons(mark);
		ASSERT_EQ(got.size(), 1u);
		if (!c.reason.empty()) {
			EXPECT_EQ(got[0], c.reason);
		}
		EXPECT_EQ(placements(), before);
		EXPECT_EQ(rngRandom(), next) << "a refused shuffle draws nothing";
	}
}

TEST_F(ScenarioAiShuffleGates, TheNoteIsWrittenOncePerActivation)
{
	for (const char *list : { "shuffle_ruins_pillars", "shuffle_pelagic_switches" }) {
		SCOPED_TRACE(list);
		const std::string note = std::string("SCENARIO.GRAPH: AI action ") + (list + 0) + " ";
		freshWorld(true, shuffleWorld());
		LogMark mark;
		// Two characters run the same list within one activation, and a single note is expected
		// from both together.
		runHandler(list, world.chr(C10), nullptr);
		runHandler(list, world.chr(C11), nullptr);
		EXPECT_EQ(mark.count(note.c_str()), 1u);
		// A new activation clears the memory of written notes. The world is then built again so
		// that the shuffle has its tags in place before the next run.
		aitest::reactivate();
		world.build(shuffleWorld());
		// A second mark counts from this point on, which keeps the note of the first activation
		// out of the new count.
		LogMark again;
		runHandler(list, world.chr(C10), nullptr);
		EXPECT_EQ(again.count(note.c_str()), 1u);
	}
}

namespace {

constexpr s16 UNRESOLVED_SOUND = 222; // the audio catalog knows no id for it
// The role most recently passed to the audio resolver, so that a test can check how a gate
// describes its sound.
std::string s_LastAudioRole;

} // namespace

// The audio catalog as the rows set it: every sound has an id but one (the link wraps the resolver).
extern "C" const char *__wrap_s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role)
{
	// The caller receives a bare pointer, so the strings stay in a static deque, where adding more
	// does not move them.
	static std::deque<std::string> ids;
	(void)action;
	(void)role;
	ids.push_back("fake:text_" + std::to_string(text_id));
	return ids.back().c_str();
}

extern "C" const char *__wrap_s_aiGraphResolveAudioCatalogId(const char *action, s32 audio_id, const char *role)
{
	static std::deque<std::string> ids;
	// Recorded before the unresolved case returns, so the role is known for failed look-ups too.
	s_LastAudioRole = role ? role : "";
	if (audio_id == UNRESOLVED_SOUND) {
		// Reports through the graph's own failure routine, so the row sees a reason in the log,
		// and then returns null as the sign that the sound has no id.
		s_aiGraphRuntimeFailuref(action, 128, "unresolved %s audio catalog id for runtime audio %d", role, audio_id);
		return nullptr;
	}
	ids.push_back("fake:sound_" + std::to_string(audio_id));
	return ids.back().c_str();
}

// Runs the staff lines against tables filled with numbers of its own. The real tables are global,
// so they are saved before each test and put back after it.
class ScenarioAiStaffQuipGates : public airows::RowTest {
protected:
	// The sizes have to match the library's tables, because the copies below take their length
	// from these arrays.
	s16 greeting[10][3], main_[6][3], annoyed[10][3], thanks[10];

	void SetUp() override
	{
		RowTest::SetUp();
		memcpy(greeting, g_CiGreetingQuips, sizeof(greeting));
		memcpy(main_, g_CiMainQuips, sizeof(main_));
		memcpy(annoyed, g_CiAnnoyedQuips, sizeof(annoyed));
		memcpy(thanks, g_CiThanksQuips, sizeof(thanks));
		// The test's own lines: table t (1 to 3), row m, column c is t * 1000 + m * 10 + c; thanks 4000 + m.
		for (s32 m = 0; m < 10; m++) {
			// The number tells where it came from: 1042 is the greeting table, row 4, column 2. A
			// gate that reads the wrong table, row or column is thus visible in the expected call.
			for (s32 c = 0; c < 3; c++) {
				g_CiGreetingQuips[m][c] = (s16)(1000 + m * 10 + c);
				g_CiAnnoyedQuips[m][c] = (s16)(3000 + m * 10 + c);
				// The main table has six rows where the others have ten.
				if (m < 6) {
					g_CiMainQuips[m][c] = (s16)(2000 + m * 10 + c);
				}
			}
			g_CiThanksQuips[m] = (s16)(4000 + m);
		}
	}

	void TearDown() override
	{
		// Undoes both the fixture's numbers and the changes single rows make to the thanks table.
		// It also runs after a failed or skipped test.
		memcpy(g_CiGreetingQuips, greeting, sizeof(greeting));
		memcpy(g_CiMainQuips, main_, sizeof(main_));
		memcpy(g_CiAnnoyedQuips, annoyed, sizeof(annoyed));
		memcpy(g_CiThanksQuips, thanks, sizeof(thanks));
		RowTest::TearDown();
	}

	// The audio text is a catalog id when a line is played and "none" when the command succeeds
	// without one.
	static std::string note(s32 type, s32 channel, const std::string &audio, s32 rows = 6, s32 chr = C10)
	{
		return "SCENARIO.GRAPH: AI action say_ci_staff_quip chr_rows=" + std::to_string(rows) + " target_chr="
				+ std::to_string(chr) + " type=" + std::to_string(type) + " channel=" + std::to_string(channel)
				+ " audio_id=" + audio + " source={ai} backend=graph.ai.action.quip_shuffle+ai/ailists.json+audio";
	}

	/* C10 with this morale, the generator at the seed. */
	static airows::Setup staff(u8 morale, u64 seed = 0x5eed)
	{
		// The generator is seeded at the end of the setup, so the handler's first draw is the
		// first after the seed.
		return runsWith(C10, [morale, seed](aigate::World &, chrdata *c) {
			c->morale = morale;
			rngSetSeed(seed);
		});
	}

	static std::string play(s32 channel, s32 sound)
	{
		return "psPlayFromProp(" + std::to_string(channel) + "," + std::to_string(sound) + ",0,prop10,9,0)";
	}
};

TEST_F(ScenarioAiStaffQuipGates, EachTypeSpeaksItsTablesLineByMoraleAndADraw)
{
	rngSetSeed(0x5eed);
	// The column is worked out with the linked generator itself, so this test does not depend on
	// the reference model and is never skipped.
	const u32 r = rngRandom() % 3;
	std::vector<Row> rows;
	const s32 base[3] = { 1000, 2000, 3000 };
	for (s32 type = 0; type < 3; type++) {
		// Morale selects the row and the draw the column: morale 4 with a draw of 2 in the main
		// table gives 2000 + 40 + 2 = 2042.
		const s32 sound = base[type] + 4 * 10 + (s32)r;
		const char *list = intern("say_ci_staff_quip_" + std::to_string(type));
		rows.push_back({ intern("type " + std::to_string(type)), list, staff(4), { play(-1, sound) }, End::Consumed,
				note(type, -1, "fake:sound_" + std::to_string(sound)), {} });
		rows.push_back({ intern("type " + std::to_string(type) + ": inactive"), list, staff(4), { play(-1, sound) },
				End::Consumed, "", {}, true });
	}
	// The thanks table has a single column, so the morale alone determines the line and nothing is
	// added for a draw.
	rows.push_back({ "thanks by morale", "say_ci_staff_quip_3", staff(4), { play(-1, 4004) }, End::Consumed,
			note(3, -1, "fake:sound_4004"), {} });
	rows.push_back({ "another type plays nothing", "say_ci_staff_quip_4", staff(4), {}, End::Consumed,
			note(4, -1, "none"), {} });
	rows.push_back({ "another type: inactive", "say_ci_staff_quip_4", staff(4), {}, End::Consumed, "", {}, true });
	rows.push_back({ "the channel byte is signed", "say_ci_staff_quip_channel_3", staff(0), { play(3, 1000 + (s32)r) },
			End::Consumed, note(0, 3, "fake:sound_" + std::to_string(1000 + r)), {} });
	// A zero entry means there is no line. The command counts as a success, so a note with "none"
	// is expected and no reason.
	rows.push_back({ "a sound of 0 plays nothing", "say_ci_staff_quip_3",
			runsWith(C10, [](aigate::World &, chrdata *c) {
				c->morale = 2;
				// The change stays in the table for the rows that follow. None of them depends on
				// entry 2, and likewise not on entry 1 changed further down.
				g_CiThanksQuips[2] = 0;
			}),
			{}, End::Consumed, note(3, -1, "none"), {} });
	rows.push_back({ "no running character is consumed", "say_ci_staff_quip_0", nobody(), {}, End::Consumed, "",
			{ "missing runtime character" } });
	rows.push_back({ "a character without a prop is consumed", "say_ci_staff_quip_0", runs(PROPLESS_CHR), {},
			End::Consumed, "", { "missing runtime character" } });
	rows.push_back({ "no AI lists is consumed", "say_ci_staff_quip_3", withoutAiLists(C10), {}, End::Consumed, "",
			{ NO_AI } });
	// Here the line exists but its sound has no catalog id: a reason is reported, nothing is
	// played and no note is written. This differs from a zero entry, which is a success.
	rows.push_back({ "an unresolved sound is consumed without a line", "say_ci_staff_quip_3",
			runsWith(C10, [](aigate::World &, chrdata *c) {
				c->morale = 1;
				g_CiThanksQuips[1] = UNRESOLVED_SOUND;
			}),
			{}, End::Consumed, "", { "unresolved CI staff quip audio catalog id for runtime audio 222" } });
	// Past the table's rows the gate plays nothing (the legacy path refuses the command).
	rows.push_back({ "a morale past the main table plays nothing", "say_ci_staff_quip_1", staff(6), {}, End::Consumed,
			note(1, -1, "none"), {} });
	runRows(rows);
	EXPECT_EQ(s_LastAudioRole, "CI staff quip");
}

TEST_F(ScenarioAiStaffQuipGates, TheDrawsAreTheModelsInNumber)
{
	for (u64 seed : { 0x5eedull, 0x1234ull, 0x42ull }) {
		SCOPED_TRACE(seed);
		// Two values are enough: one for the column at most, and the one after it for the
		// comparison.
		const std::vector<u32> d = modelDraws(seed, 2);
		if (d.empty()) {
			GTEST_SKIP() << "python3 is missing";
		}
		for (s32 type : { 0, 3 }) {
			runRow({ "a staff line", intern("say_ci_staff_quip_" + std::to_string(type)), staff(7, seed),
					{ play(-1, type == 0 ? 1000 + 70 + (s32)(d[0] % 3) : 4007) }, End::Consumed, "-", {}, false,
					[&d, type](aigate::World &) {
						// A greeting uses d[0] for its column, so d[1] comes next. A thanks line
						// draws nothing, so d[0] must still be waiting.
						EXPECT_EQ(rngRandom(), d[type == 0 ? 1 : 0]) << "one draw for a table of three, none for thanks";
					} });
		}
	}
}

TEST_F(ScenarioAiStaffQuipGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	for (s32 count : { 0, 2 }) {
		// No state needs to be saved beforehand, so the outer function just returns the check that
		// no sound was played.
		expectNodeCountReported({ { "say_ci_staff_quip_0",
										&scenario_source_graph_state::level_ai_say_ci_staff_quip_node_count,
										"missing scenario.ai.action.say_ci_staff_quip node" } },
				count, staff(4), [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()); }; });
	}
}

TEST_F(ScenarioAiStaffQuipGates, TheNoteIsWrittenOncePerActivation)
{
	expectNoteOncePerActivation({ { "say_ci_staff_quip_3", C10, C11, "SCENARIO.GRAPH: AI action say_ci_staff_quip " } },
			[this] { EXPECT_EQ(S().ai_action_say_ci_staff_quip_logged, 1); });
}

TEST_F(ScenarioAiStaffQuipGates, TheSameAsLegacyRowsMakeTheSameCallsAndDraws)
{
	for (const char *list : { "say_ci_staff_quip_0", "say_ci_staff_quip_1", "say_ci_staff_quip_2",
				 "say_ci_staff_quip_3", "say_ci_staff_quip_4", "say_ci_staff_quip_channel_3" }) {
		// Morale 5 is the last row of the main table, so the comparison covers both ends of it
		// without going past.
		for (u8 morale : { 0, 4, 5 }) {
			SCOPED_TRACE(morale);
			u32 next[2] = {};
			// The setup seeds the generator again for each run, so both passes have to leave it at
			// the same place.
			for (int pass = 0; pass < 2; pass++) {
				expectSameAsLegacy(list, staff(morale));
				next[pass] = rngRandom();
			}
			EXPECT_EQ(next[0], next[1]);
		}
	}
}

// Runs say_quip, the command with the most inputs: character, bank, row, chance, gap, nearby mode,
// recent sounds and text. The banks, texts and ring of recent sounds are globals that each test
// overwrites, so they are saved and restored around it.
class ScenarioAiQuipGates : public airows::RowTest {
protected:
	// As in the staff fixture, the sizes must equal those of the library's tables because the
	// copies use the length of these arrays.
	s16 guard[164][4], special[46][4], zozevo[7][4], doroz[4][4], texts[10][4];
	s32 recent[5];
	u8 recentIndex;

	void SetUp() override
	{
		RowTest::SetUp();
		memcpy(guard, g_GuardQuipBank, sizeof(guard));
		memcpy(special, g_SpecialQuipBank, sizeof(special));
		memcpy(zozevo, g_ZozevoQuipBank, sizeof(zozevo));
		memcpy(doroz, g_DorozQuipBank, sizeof(doroz));
		memcpy(texts, g_QuipTexts, sizeof(texts));
		memcpy(recent, g_RecentQuipsPlayed, sizeof(recent));
		recentIndex = g_RecentQuipsIndex;
		// The test's own rows: row 1 of each bank says 5x1 to 5x3 (x the bank), row 2 of the guards' 846 only.
		const s16 rows[][4] = { { 1, 501, 502, 503 } };
		// Writes base + 1 to base + 3 into columns 1 to 3 and leaves column 0 alone. The sound
		// number then shows both the bank and the column that was picked.
		auto fill = [](s16(*bank)[4], s32 row, s16 base) {
			for (s32 i = 1; i <= 3; i++) {
				bank[row][i] = (s16)(base + i);
			}
		};
		(void)rows;
		fill(g_GuardQuipBank, 1, 500);
		// The guards' bank is divided by voice. This is row 1 of voice 1, given other numbers than
		// row 1 of voice 0 so that the voicebox's effect can be seen.
		fill(g_GuardQuipBank, QUIPBANK_GUARD_ROWS_PER_VOICE + 1, 510);
		fill(g_SpecialQuipBank, 1, 600);
		fill(g_ZozevoQuipBank, 1, 700);
		// Both rows the Doroz draw can choose are filled, ten apart, so the sound tells which one
		// it was: 80x or 81x.
		fill(g_DorozQuipBank, 0, 800);
		fill(g_DorozQuipBank, 1, 810);
		for (s32 i = 1; i <= 3; i++) {
			g_GuardQuipBank[2][i] = 846;
			// The text column matches the sound column: sound 502 goes with text 9002. This lets
			// the rows check that both come from the same pick.
			g_QuipTexts[0][i] = (s16)(9000 + i);
		}
		forgetRecent();
	}

	void TearDown() override
	{
		memcpy(g_GuardQuipBank, guard, sizeof(guard));
		memcpy(g_SpecialQuipBank, special, sizeof(special));
		memcpy(g_ZozevoQuipBank, zozevo, sizeof(zozevo));
		memcpy(g_DorozQuipBank, doroz, sizeof(doroz));
		memcpy(g_QuipTexts, texts, sizeof(texts));
		memcpy(g_RecentQuipsPlayed, recent, sizeof(recent));
		g_RecentQuipsIndex = recentIndex;
		RowTest::TearDown();
	}

	// Empties the ring by filling it with -1, which none of the test sounds equals, and resets the
	// write position.
	static void forgetRecent()
	{
		for (s32 &s : g_RecentQuipsPlayed) {
			s = -1;
		}
		g_RecentQuipsIndex = 0;
	}

	/* C10 speaking, the generator at the seed, the recent ring empty; more changes the world. */
	static airows::Setup speaker(std::function<void(aigate::World &, chrdata *)> more = nullptr, u64 seed = 0x5eed)
	{
		// The order is significant. The ring is emptied before "more" runs, so a row can mark
		// sounds as recent there, and the seed comes last, so nothing done in the setup shifts the
		// draws. A gap of 0 with a timer of 100 lets the character speak at once.
		return runsWith(C10, [more, seed](aigate::World &w, chrdata *c) {
			forgetRecent();
			c->soundgap = 0;
			c->soundtimer = 100;
			c->team = TEAM;
			c->squadron = 3;
			if (more) {
				more(w, c);
			}
			rngSetSeed(seed);
		});
	}

	/* The column the model's draws pick without the tude flag: the draw after the chance draw (and the row's). */
	static s32 column(u64 seed, size_t at = 1)
	{
		// The first draw decides whether to speak and the second picks the column, hence the
		// default index of 1. A remainder of 2 gives column 3. The answer is -1 when the model
		// cannot be run, which the tests take as the signal to skip.
		const std::vector<u32> d = modelDraws(seed, 4);
		return d.size() > at ? 1 + (s32)(d[at] % 3) : -1;
	}

	static std::vector<std::string> spoken(s32 sound, s32 text = -1, s32 asPlayer = 0)
	{
		// A spoken line first stops the prop's current sound and then starts the new one, so the
		// two calls are expected in this order. The message comes last, and is left out when no
		// text is given.
		std::vector<std::string> calls = { "psStopSound(prop10,9,65535)",
			"psCreate(prop10," + std::to_string(sound) + ",-1,-1,8,0,9,-1,-1,-1)" };
		if (text >= 0) {
			calls.push_back("hudmsgCreateWithColour(text" + std::to_string(text) + ",6,2) as player "
					+ std::to_string(asPlayer));
		}
		return calls;
	}

	// chr is the id written in the command and target what it resolved to. checked counts team
	// members looked at and player_checked the players considered for the text. A silent command
	// still writes this note, with "none" for sound and text.
	static std::string note(s32 row, const std::string &audio, const std::string &text, s32 checked = 0,
			s32 chr = 253, s32 target = C10, s32 playerChecked = 0)
	{
		return "SCENARIO.GRAPH: AI action say_quip chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
				+ std::to_string(target) + " source_chr=10 checked=" + std::to_string(checked)
				+ " player_checked=" + std::to_string(playerChecked) + " row=" + std::to_string(row)
				+ " audio_id=" + audio + " text_id=" + text
				+ " source={ai} backend=graph.ai.action.quip_shuffle+ai/ailists.json+audio+lang";
	}

	static std::string sound(s32 n)
	{
		return "fake:sound_" + std::to_string(n);
	}

	static std::string text(s32 n)
	{
		return "fake:text_" + std::to_string(n);
	}

	/* The rows of the nearby modes: two squadron members near or far, talking or not; c is the model's column. */
	static std::vector<Row> nearbyRows(s32 c)
	{
		// Members need a non-null model to be counted, and the static buffer outlives the setups
		// that point at it.
		static u8 model[64];
		// The second member's sound timer is the first's unless given.
		auto mates = [](s32 soundtimer, f32 distance, s32 second = -1) {
			// A sound timer of 10 makes a member count as still talking, 100 as quiet. The
			// negative default for the second member means "the same as the first", so one row can
			// let only the second one talk.
			return speaker([soundtimer, distance, second](aigate::World &w, chrdata *ch) {
				aigate::fakes().teams[TEAM] = { (s16)C10, (s16)C11, (s16)C12 };
				// Given both as the fake's answer and, below, as the prop's position, since the
				// gate and the legacy path measure in different ways.
				aigate::fakes().chrDistance = distance;
				for (s32 n : { C11, C12 }) {
					chrdata *m = w.chr(n);
					m->team = TEAM;
					m->squadron = 3;
					m->alertness = 100;
					m->model = (struct model *)model;
					m->soundtimer = n == C12 && second >= 0 ? second : soundtimer;
					m->prop->pos.x = ch->prop->pos.x + distance;
				}
			});
		};
		std::vector<Row> r;
		// Three modes are covered: 0 speaks when nobody is near, 1 speaks when someone is near and
		// none of them is talking, and 255 speaks whatever the members do. checked=3 includes the
		// speaker, who is on the list too.
		r.push_back({ "mode 0 with nobody near speaks", "say_quip", mates(100, 8000.0f), spoken(500 + c, 9000 + c),
				End::Consumed, note(1, sound(500 + c), text(9000 + c), 3), {} });
		r.push_back({ "mode 0 with members near is silent", "say_quip", mates(100, 100.0f), {}, End::Consumed,
				note(1, "none", "none", 3), {} });
		r.push_back({ "mode 0 with members near: inactive", "say_quip", mates(100, 100.0f), {}, End::Consumed, "", {},
				true });
		r.push_back({ "mode 1 with members near speaks", "say_quip_nearby", mates(100, 100.0f), spoken(500 + c),
				End::Consumed, "-", {} });
		r.push_back({ "mode 1 while a member talks is silent", "say_quip_nearby", mates(10, 100.0f), {},
				End::Consumed, "-", {} });
		// The first member is quiet, so a walk that settled the answer on the first near member
		// would speak here by mistake.
		r.push_back({ "mode 1 while the second member talks is silent", "say_quip_nearby", mates(100, 100.0f, 10), {},
				End::Consumed, "-", {} });
		r.push_back({ "mode 1 with nobody near is silent", "say_quip_nearby", mates(100, 8000.0f), {}, End::Consumed,
				"-", {} });
		r.push_back({ "mode 255 with nobody near speaks", "say_quip_alone", mates(10, 8000.0f), spoken(500 + c),
				End::Consumed, "-", {} });
		// The same world silences mode 1, which shows that mode 255 does not look at the talking
		// member.
		r.push_back({ "mode 255 with a talking member near speaks", "say_quip_alone", mates(10, 100.0f),
				spoken(500 + c), End::Consumed, "-", {} });
		return r;
	}
};

TEST_F(ScenarioAiQuipGates, BanksRowsAndTheModelsColumn)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	auto timer = [](s32 v) { return chrIs(C10, [v](const chrdata &ch) { EXPECT_EQ(ch.soundtimer, v); }); };
	std::vector<Row> r;
	// Speaking restarts the timer at 0, stores the command's gap of 5 and counts one sound on the
	// character.
	r.push_back({ "a guard's line and its text", "say_quip", speaker(), spoken(500 + c, 9000 + c), End::Consumed,
			note(1, sound(500 + c), text(9000 + c)), {}, false, [](aigate::World &w) {
				EXPECT_EQ(w.chr(C10)->soundtimer, 0);
				EXPECT_EQ(w.chr(C10)->soundgap, 5);
				EXPECT_EQ(w.chr(C10)->propsoundcount, 1);
			} });
	r.push_back({ "a guard's line: inactive", "say_quip", speaker(), spoken(500 + c, 9000 + c), End::Consumed, "", {},
			true });
	r.push_back({ "the voicebox picks the guards' rows, limited to 3", "say_quip",
			speaker([](aigate::World &, chrdata *ch) { ch->voicebox = 1; }), spoken(510 + c, 9000 + c),
			End::Consumed, "-", {} });
	// The rows of voice 3 are not filled by the fixture, so the expected sound is read from the
	// bank itself. The check also makes sure that the limited value is written back to the
	// character and not just used for the look-up.
	r.push_back({ "a voicebox past 3 is stored back as 3", "say_quip",
			speaker([](aigate::World &, chrdata *ch) { ch->voicebox = 9; }),
			spoken(g_GuardQuipBank[3 * QUIPBANK_GUARD_ROWS_PER_VOICE + 1][c], 9000 + c), End::Consumed, "-", {}, false,
			chrIs(C10, [](const chrdata &ch) { EXPECT_EQ(ch.voicebox, 3); }) });
	r.push_back({ "byte 7 takes the special bank", "say_quip_special", speaker(), spoken(600 + c, 9000 + c),
			End::Consumed, "-", {} });
	r.push_back({ "race 1 takes the Zozevo bank", "say_quip", speaker([](aigate::World &, chrdata *ch) { ch->race = 1; }),
			spoken(700 + c, 9000 + c), End::Consumed, "-", {} });
	// With a tude of 1 the column is 2, one more than the tude, so the expected numbers are fixed
	// and do not depend on the model's column.
	r.push_back({ "the tude column with bit 0x80", "say_quip_tude",
			speaker([](aigate::World &, chrdata *ch) { ch->tude = 1; }), spoken(602, 9002), End::Consumed, "-", {} });
	// A tude of 3 would give column 4, past the last one; it is limited to column 3 and sound 603.
	r.push_back({ "a tude past 2 says the last column", "say_quip_tude",
			speaker([](aigate::World &, chrdata *ch) { ch->tude = 3; }), spoken(603, 9003), End::Consumed, "-", {} });
	// This is an early way out: the timer goes from 100 to 0, but neither a note nor a sound
	// follows, even with the graph active.
	r.push_back({ "all of row, probability and nearby mode 0: only the timer is cleared", "say_quip_zero", speaker(),
			{}, End::Consumed, "", {}, false, timer(0) });
	r.push_back({ "all zero: inactive", "say_quip_zero", speaker(), {}, End::Consumed, "", {}, true, timer(0) });
	// The timer stays at 120, so staying silent because of the gap does not restart the wait. The
	// note is still written, since the command ran normally.
	r.push_back({ "a gap not yet over is silent", "say_quip",
			speaker([](aigate::World &, chrdata *ch) {
				ch->soundgap = 2;
				ch->soundtimer = 120;
			}),
			{}, End::Consumed, note(1, "none", "none"), {}, false, timer(120) });
	// A row beyond the bank is a reported refusal, not silence: there is a reason and no note.
	r.push_back({ "a row outside its bank is reported", "say_quip_row_99", speaker(), {}, End::Consumed, "",
			{ "quip row 99 or text row 1 outside its table" } });
	r.push_back({ "no running character is consumed", "say_quip", nobody(), {}, End::Consumed, "",
			{ "missing runtime character" } });
	runRows(r);
}

TEST_F(ScenarioAiQuipGates, SilentHeadsSpeakOnlyFromTheSpecialBank)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	for (s16 head : { 5, 15, 40, 58 }) {
		// The race is a parameter because it selects the bank: the same head is tried with the
		// guards' and the Zozevo bank, and then with the special bank by way of the command's
		// flag.
		auto withHead = [head](s32 race) {
			return speaker([head, race](aigate::World &, chrdata *ch) {
				ch->headnum = head;
				ch->race = (u8)race;
			});
		};
		runRows({ { intern("head " + std::to_string(head) + ": the guards' bank is silent"), "say_quip", withHead(0),
						  {}, End::Consumed, note(1, "none", "none"), {} },
				{ intern("head " + std::to_string(head) + ": the Zozevo bank is silent"), "say_quip", withHead(1), {},
						End::Consumed, "-", {} },
				{ intern("head " + std::to_string(head) + ": the special bank speaks"), "say_quip_special",
						withHead(0), spoken(600 + c, 9000 + c), End::Consumed, "-", {} } });
	}
}

TEST_F(ScenarioAiQuipGates, RecentSoundsTakeAnAlternativeOrSilence)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	// The sounds are marked inside the speaker setup, after it has emptied the ring, so they are
	// the only recent ones when the command runs.
	auto recent = [](std::vector<s16> sounds, u8 race = 0) {
		return speaker([sounds, race](aigate::World &, chrdata *ch) {
			ch->race = race;
			for (s16 s : sounds) {
				audioMarkAsRecentlyPlayed(s);
			}
		});
	};
	// The first column whose sound was not played recently.
	const s32 alt = c == 1 ? 2 : 1;
	std::vector<Row> r;
	// If the draw picks column 2 and 502 is recent, the line becomes 501 with text 9001: the text
	// moves along with the replaced sound.
	r.push_back({ "a recent line takes the first fresh column", "say_quip", recent({ (s16)(500 + c) }),
			spoken(500 + alt, 9000 + alt), End::Consumed, note(1, sound(500 + alt), text(9000 + alt)), {} });
	// The recent list is not consulted for this race, so the drawn column is played again although
	// it is marked.
	r.push_back({ "race 1 repeats a recent sound", "say_quip", recent({ (s16)(700 + c) }, 1), spoken(700 + c, 9000 + c),
			End::Consumed, "-", {} });
	// All three columns are recent, so nothing can be said, yet the timer and the gap are set as
	// if a line had been spoken. The flag word starts as 0x8000001 to show that the one bit is
	// removed and the other kept.
	r.push_back({ "no alternative: silence, the gap set and flag 0x8000000 cleared", "say_quip",
			runsWith(C10,
					[](aigate::World &, chrdata *ch) {
						forgetRecent();
						ch->soundgap = 0;
						ch->soundtimer = 100;
						ch->flags2 = 0x8000001;
						audioMarkAsRecentlyPlayed(501);
						audioMarkAsRecentlyPlayed(502);
						audioMarkAsRecentlyPlayed(503);
						rngSetSeed(0x5eed);
					}),
			{}, End::Consumed, note(1, "none", "none"), {}, false, [](aigate::World &w) {
				EXPECT_EQ(w.chr(C10)->flags2, 0x1u);
				EXPECT_EQ(w.chr(C10)->soundtimer, 0);
				EXPECT_EQ(w.chr(C10)->soundgap, 5);
			} });
	r.push_back({ "no alternative: inactive", "say_quip",
			runsWith(C10,
					[](aigate::World &, chrdata *ch) {
						forgetRecent();
						ch->soundtimer = 100;
						ch->flags2 = 0x8000001;
						audioMarkAsRecentlyPlayed(501);
						audioMarkAsRecentlyPlayed(502);
						audioMarkAsRecentlyPlayed(503);
					}),
			{}, End::Consumed, "", {}, true, [](aigate::World &w) { EXPECT_EQ(w.chr(C10)->flags2, 0x1u); } });
	// The substitution happens before the sound is recorded: the ring contains 845 while 846 still
	// counts as not played, and the note shows 845 as well.
	r.push_back({ "846 is played and recorded as 845", "say_quip_846", speaker(), spoken(845), End::Consumed,
			note(2, sound(845), "none"), {}, false, [](aigate::World &) {
				EXPECT_FALSE(audioWasNotPlayedRecently(845));
				EXPECT_TRUE(audioWasNotPlayedRecently(846));
			} });
	runRows(r);
}

TEST_F(ScenarioAiQuipGates, NearbySquadronMembersDecideByTheMode)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	runRows(nearbyRows(c));
}

/* Once the note is written the walk of the team may stop where its answer is settled: the same calls and draws. */
TEST_F(ScenarioAiQuipGates, AfterTheNoteTheNearbyModesGiveTheSameAnswers)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	std::vector<Row> rows;
	for (Row r : nearbyRows(c)) {
		// The inactive row is left out because the flag set below concerns the graph's own note.
		if (r.inactive) {
			continue;
		}
		// The original setup is copied first. The new one calls it, and reading it through r
		// instead would make the function call itself.
		const airows::Setup setup = r.setup;
		r.setup = [setup](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
			setup(w, chr, hovercar);
			// Marks the note as already written, so the gate may take its shorter walk. This comes
			// after the original setup so that it is in force when the handler runs.
			s_ActiveScenarioGraphs.ai_action_say_quip_logged = 1;
		};
		r.note = "";
		rows.push_back(r);
	}
	// nearbyRows has nine rows, one of them inactive. The count guards against rows being lost
	// from this loop unnoticed, so adjust it when rows are added.
	ASSERT_EQ(rows.size(), 8u);
	runRows(rows);
}

TEST_F(ScenarioAiQuipGates, AnAddressedPlayerSeesTheTextAndTheCurrentPlayerComesBack)
{
	const s32 c = column(0x5eed);
	if (c < 0) {
		GTEST_SKIP() << "python3 is missing";
	}
	// Makes player 1 the co-op partner, optionally dead, on top of the normal speaker. The
	// addressed player decides who sees the text, while the sound still comes from C10's prop.
	auto coop = [](bool dead) {
		return speaker([dead](aigate::World &w, chrdata *) {
			g_Vars.varekplayernum = 0;
			g_Vars.coopplayernum = 1;
			w.players[1]->isdead = dead ? 1 : 0;
		});
	};
	// The command switches the current player to show the text. Whatever path it takes, silence
	// included, player 0 has to be current again afterwards.
	auto back = [](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, 0); };
	runRows({ { "player 1 addressed", "say_quip_player_1", coop(false), spoken(500 + c, 9000 + c, 1), End::Consumed,
					  note(1, sound(500 + c), text(9000 + c), 0, 1, 1, 1), {}, false, back },
			{ "player 1 addressed: inactive", "say_quip_player_1", coop(false), spoken(500 + c, 9000 + c, 1),
					End::Consumed, "", {}, true, back },
			{ "a dead co-op player hands the text to the other", "say_quip_player_1", coop(true),
					spoken(500 + c, 9000 + c, 0), End::Consumed, note(1, sound(500 + c), text(9000 + c), 0, 1, 1, 2),
					{}, false, back },
			{ "silent, the player comes back too", "say_quip_player_1",
					speaker([](aigate::World &, chrdata *ch) {
						ch->soundgap = 3;
						ch->soundtimer = 0;
					}),
					{}, End::Consumed, "-", {}, false, back } });
}

TEST_F(ScenarioAiQuipGates, TheDrawsAreTheModelsInNumberAndOrder)
{
	for (u64 seed : { 0x5eedull, 0x1234ull, 0x42ull, 0x7ull }) {
		SCOPED_TRACE(seed);
		const std::vector<u32> d = modelDraws(seed, 4);
		if (d.empty()) {
			GTEST_SKIP() << "python3 is missing";
		}
		// probability 128: the chance draw's low byte decides; then the column draw.
		const bool speaks = (d[0] & 0xff) < 128;
		const s32 col = 1 + (s32)(d[1] % 3);
		runRow({ "half the time", "say_quip_half", speaker(nullptr, seed),
				speaks ? spoken(500 + col) : std::vector<std::string>{}, End::Consumed, "-", {}, false,
				[&d, speaks](aigate::World &) { EXPECT_EQ(rngRandom(), d[speaks ? 2 : 1]); } });
		// The Doroz row past 2 draws its row (0 or 1) first.
		const s32 drow = (s32)(d[0] & 1);
		const s32 dcol = 1 + (s32)(d[2] % 3);
		runRow({ "the Doroz row", "say_quip_doroz",
				speaker([](aigate::World &, chrdata *ch) { ch->headnum = 41; }, seed),
				spoken(800 + drow * 10 + dcol, 9000 + dcol), End::Consumed, "-", {}, false,
				[&d](aigate::World &) { EXPECT_EQ(rngRandom(), d[3]); } });
	}
}

TEST_F(ScenarioAiQuipGates, TheSameAsLegacyRowsMakeTheSameCallsAndDraws)
{
	static u8 model[64];
	// A quiet squadron member close by, so that the nearby modes of both paths have someone to
	// consider in addition to the runs where the speaker is alone.
	auto near = speaker([](aigate::World &w, chrdata *ch) {
		aigate::fakes().teams[TEAM] = { (s16)C10, (s16)C11 };
		chrdata *m = w.chr(C11);
		m->team = TEAM;
		m->squadron = 3;
		m->alertness = 100;
		m->model = (struct model *)model;
		m->soundtimer = 100;
		m->prop->pos.x = ch->prop->pos.x + 100.0f;
	});
	for (const char *list : { "say_quip", "say_quip_special", "say_quip_tude", "say_quip_zero", "say_quip_nearby",
				 "say_quip_alone", "say_quip_half", "say_quip_doroz", "say_quip_player_1" }) {
		for (u64 seed : { 0x5eedull, 0x1234ull }) {
			u32 next[2] = {};
			// Each run starts from the same seed, so the value drawn after it has to agree between
			// the passes.
			for (int pass = 0; pass < 2; pass++) {
				expectSameAsLegacy(list, speaker(nullptr, seed));
				next[pass] = rngRandom();
			}
			EXPECT_EQ(next[0], next[1]) << list;
			expectSameAsLegacy(list, near);
		}
	}
}

TEST_F(ScenarioAiQuipGates, ANodeCountOtherThanOneIsReportedAndTheNoteWrittenOnce)
{
	for (s32 count : { 0, 2 }) {
		expectNodeCountReported({ { "say_quip", &scenario_source_graph_state::level_ai_say_quip_node_count,
										"missing scenario.ai.action.say_quip node" } },
				count, speaker(), [] { return [] { EXPECT_TRUE(aigate::fakes().calls.empty()); }; });
	}
	// Starts the check of the single note from a new world, separate from the refused runs above.
	freshWorld();
	expectNoteOncePerActivation({ { "say_quip", C10, C11, "SCENARIO.GRAPH: AI action say_quip " } });
}
