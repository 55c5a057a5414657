// The 28 gates of character stats and flags through the character library's handlers, as a table: per gate the
// inactive graph (the legacy path), a success with its note, the refusals and the differences from the legacy path;
// then the node counts, the note once per activation and the differential against the legacy path.
#include "scenario_ai_rows_test_util.h"

#include <deque>

#include "game/chrmgr.h"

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

// The rows spell list names and notes out with plain numbers, such as chr_set_flag_11, while the
// lists are built from these constants. The names meet only while SOURCE_CHR_FIRST is 10,
// LEGACY_CHR is 100 and CHRREF_TARGET is 246.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
// An id that no source row backs. MISSING_77 and the chr_set_flag_77 and if_chr_has_flag_77 names
// repeat the number, so change them together.
constexpr s32 UNKNOWN = 77;
constexpr s32 PLAIN_TAG = 2; // tag 2 names the first plain object
constexpr s32 UNKNOWN_TAG = 50;

// Plain static state outside the world: a row's setup or a test sets it, it keeps its value across
// the rows of one test, and SetUp clears it.
bool s_Cheat12 = false;

/* A row's name or list built from parts, kept for the test program's life. */
const char *intern(const std::string &text)
{
	// A deque leaves its existing elements where they are on push_back, so pointers handed out
	// earlier stay valid. A vector would move its strings when it grows, and the c_str() of a
	// short string moves with it.
	static std::deque<std::string> texts;
	texts.push_back(text);
	return texts.back().c_str();
}

} // namespace

// The shield cheat as a row sets it (the link wraps cheatIsActive).
extern "C" s32 __wrap_cheatIsActive(s32 cheat_id)
{
	// Every other cheat id reads as off, whatever s_Cheat12 holds.
	return cheat_id == 12 && s_Cheat12 ? 1 : 0;
}

namespace {

// Splits a flag word into four bytes, highest first: word(0x11) gives 0, 0, 0, 0x11.
json word(u32 w)
{
	return { (w >> 24) & 0xff, (w >> 16) & 0xff, (w >> 8) & 0xff, w & 0xff };
}

// Flattens one level, so that single bytes and word() arrays can be mixed in one parameter list:
// cat({ 11, word(0x04), 1 }) gives 11, 0, 0, 0, 4, 1. An array nested deeper would stay an array.
json cat(std::initializer_list<json> parts)
{
	json out = json::array();
	for (const json &p : parts) {
		if (p.is_array()) {
			for (const json &b : p) {
				out.push_back(b);
			}
		} else {
			out.push_back(p);
		}
	}
	return out;
}

// Registers the lists from a static object's constructor, because the test environment has to be
// added before the tests are started. GoogleTest takes ownership of the Env pointer and deletes
// it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		// The amount is two bytes, high byte first, in tenths: 0x0005 is 5 and comes out as 0.500
		// in the note. The shield lists use the same scale, where 0x005a is 90 and gives 9.000.
		addList("add_health", { 0x0097, { 0x00, 0x05 } });
		addList("set_shield", { 0x010e, { 0x00, 0x05 } });
		addList("set_shield_big", { 0x010e, { 0x00, 0x5a } });
		// One signed byte: 0xf6 is 246, which reads as 246 - 256 = -10.
		addList("set_reaction_speed", { 0x0098, { 0xf6 } });
		addList("set_recovery_speed", { 0x0099, { 20 } });
		addList("set_accuracy", { 0x009a, { 30 } });
		// The mode byte chooses the field: 0 writes dodgerating, 1 writes maxdodgerating and 2
		// writes both.
		for (int mode : { 0, 1, 2 }) {
			addList("set_dodge_rating_" + std::to_string(mode), { 0x01c6, { mode, 40 } });
		}
		addList("set_unarmed_dodge_rating", { 0x01c7, { 50 } });
		// The byte after the flag word chooses the bank: 0 is flags, 1 is flags2.
		for (int bank : { 0, 1 }) {
			addList("set_flag_" + std::to_string(bank), { 0x009b, cat({ word(0x11), bank }) });
		}
		addList("unset_flag", { 0x009c, cat({ word(0x01), 0 }) });
		// The byte after the flag word is the sense: 1 branches when the flag is set, 0 when it is
		// clear. The note prints it the other way round, as invert=0 for sense 1. The bank byte
		// follows it.
		for (int sense : { 0, 1 }) {
			addList("if_has_flag_" + std::to_string(sense), { 0x009d, cat({ word(0x01), sense, 0, 7 }) });
		}
		addList("if_has_flag_word_0", { 0x009d, cat({ word(0), 1, 0, 7 }) });
		// One id the sources back, one that nobody has and one character that only the legacy path
		// knows. All three lists use bank 1, so the rows look at flags2.
		for (int id : { C11, UNKNOWN, LEGACY_CHR }) {
			const std::string s = std::to_string(id);
			addList("chr_set_flag_" + s, { 0x009e, cat({ id, word(0x04), 1 }) });
			addList("chr_unset_flag_" + s, { 0x009f, cat({ id, word(0x04), 1 }) });
			addList("if_chr_has_flag_" + s, { 0x00a0, cat({ id, word(0x04), 1, 7 }) });
		}
		// Two bits, 0x02 and 0x04, so that the tests below can tell "some bit set" from "every bit
		// set".
		addList("set_stage_flag", { 0x00a1, word(0x06) });
		addList("unset_stage_flag", { 0x00a2, word(0x06) });
		// The value 2 is there because the test compares with 0 or 1, so it can match neither
		// outcome.
		for (int expected : { 0, 1, 2 }) {
			addList("if_stage_flag_eq_" + std::to_string(expected), { 0x00a3, cat({ word(0x06), expected, 7 }) });
		}
		addList("set_chrflag", { 0x00a4, word(0x08) });
		addList("unset_chrflag", { 0x00a5, word(0x08) });
		// Tests two bits, 0x08 and 0x10, while the set and unset lists use just 0x08. A character
		// holding one of them must fail the test.
		addList("if_has_chrflag", { 0x00a6, cat({ word(0x18), 7 }) });
		addList("if_has_chrflag_0", { 0x00a6, cat({ word(0), 7 }) });
		// CHRREF_TARGET is not a character's number but a selector, resolved through the running
		// character's target field when the command runs.
		for (int id : { C11, LEGACY_CHR, CHRREF_TARGET }) {
			const std::string s = std::to_string(id);
			addList("chr_set_chrflag_" + s, { 0x00a7, cat({ id, word(0x08) }) });
			addList("chr_unset_chrflag_" + s, { 0x00a8, cat({ id, word(0x08) }) });
			addList("if_chr_has_chrflag_" + s, { 0x00a9, cat({ id, word(0x18), 7 }) });
			addList("chr_set_hidden_flag_" + s, { 0x011b, cat({ id, word(0x40) }) });
			addList("chr_unset_hidden_flag_" + s, { 0x011c, cat({ id, word(0x40) }) });
			addList("if_chr_has_hidden_flag_" + s, { 0x011d, cat({ id, word(0x40), 7 }) });
		}
		addList("if_chr_has_chrflag_0", { 0x00a9, cat({ C11, word(0), 7 }) });
		// A row per bank and, within it, set, unset and test in that order. The bank is not a
		// parameter here: the command number itself chooses flags, flags2 or flags3.
		const u16 ops[3][3] = { { 0x00aa, 0x00ab, 0x00ac }, { 0x00ad, 0x00ae, 0x00af }, { 0x0118, 0x0119, 0x011a } };
		for (int bank = 1; bank <= 3; bank++) {
			for (int tag : { PLAIN_TAG, UNKNOWN_TAG }) {
				// Names end in bank, then tag: set_obj_flag_2_50 is bank 2 on the unknown tag.
				const std::string s = std::to_string(bank) + "_" + std::to_string(tag);
				addList("set_obj_flag_" + s, { ops[bank - 1][0], cat({ tag, word(0x20) }) });
				addList("unset_obj_flag_" + s, { ops[bank - 1][1], cat({ tag, word(0x20) }) });
				addList("if_obj_has_flag_" + s, { ops[bank - 1][2], cat({ tag, word(0x30), 7 }) });
			}
		}
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string BACKEND_AI = "+ai/ailists.json";
// The count 6 is the same one the notes print as chr_rows=6. A world with another number of source
// characters needs both changed.
const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string NO_AI = "missing ai/ailists.json source";

// The note of a command on the running character. It prints source_chr=-1 when nobody runs. The
// fields go in as ready text, so their spacing and number format must match the handler's to the
// letter.
std::string active(const std::string &kind, s32 chrnum, const std::string &fields, s32 rows = 6)
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chrnum) + " " + fields + " source={ai} backend=graph.ai.action." + kind + BACKEND_AI;
}

// Pads to eight digits, as the notes do: 8 becomes 0x00000008.
std::string hex(u32 w)
{
	char buf[16];
	snprintf(buf, sizeof(buf), "0x%08x", w);
	return buf;
}

/* A setup on the running character C10 that also changes the graph state or the world. */
airows::Setup c10(std::function<void(aigate::World &, chrdata *)> more)
{
	return runsWith(C10, more);
}

// Empties the path but leaves the graph active. This gives the refusal case, where the graph is
// responsible yet has no source to act from, and not the inactive case.
airows::Setup withoutAiLists(s32 chrnum)
{
	return runsWith(chrnum, [](aigate::World &, chrdata *) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; });
}

// The character is looked up when the check runs, not when the row is built. A row therefore holds
// a number and no pointer into a world that may have been rebuilt since.
std::function<void(aigate::World &)> chrIs(s32 chrnum, std::function<void(const chrdata &)> test)
{
	return [chrnum, test](aigate::World &w) { test(*w.chr(chrnum)); };
}

// In all the row tables here, an empty note goes with an inactive graph or an expected failure
// report. The note "-" goes with an active graph and no failure, where the row does not spell a
// note out. The flag before the check is true on the inactive rows.
std::vector<Row> activeRows()
{
	std::vector<Row> r;
	// The cheat is set inside the setup, so it takes effect when its row runs. The value stays for
	// the following rows, which is why the row without the cheat asks for false explicitly.
	auto shield = [](bool cheat) {
		return c10([cheat](aigate::World &, chrdata *) { s_Cheat12 = cheat; });
	};
	// add_health
	r.push_back({ "add_health", "add_health", runs(C10), {}, End::Consumed, active("add_health", C10, "amount=0.500"),
			{}, false, chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.damage, -0.5f); }) });
	// Health is added by lowering damage, so 0.5 more health takes damage from 0 to -0.5. The
	// legacy path has to reach the same value as the graph.
	r.push_back({ "add_health: inactive", "add_health", runs(C10), {}, End::Consumed, "", {}, true,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.damage, -0.5f); }) });
	// For this command nobody running is a success with source_chr=-1 and no failure report.
	// set_chrflag treats the same situation as a failure.
	r.push_back({ "add_health: no running character changes nothing", "add_health", nobody(), {}, End::Consumed,
			active("add_health", -1, "amount=0.500"), {} });
	r.push_back({ "add_health: a character without a prop is left alone", "add_health", runs(PROPLESS_CHR), {},
			End::Consumed, "-", {}, false,
			chrIs(PROPLESS_CHR, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.damage, 0.0f); }) });
	// Damage staying at 0 shows that the refusal does not fall back to the legacy path, which
	// would have made it -0.5.
	r.push_back({ "add_health: no AI lists", "add_health", withoutAiLists(C10), {}, End::Consumed, "", { NO_AI },
			false, chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.damage, 0.0f); }) });
	// set_shield: the cheat raises a small amount to 8
	r.push_back({ "set_shield under cheat 12", "set_shield", shield(true), {}, End::Consumed,
			active("set_shield", C10, "value=8.000"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.cshield, 8.0f); }) });
	// The plain value of the same list: 5 tenths, 0.5. Together with the row above it shows that
	// the 8 comes from the cheat.
	r.push_back({ "set_shield without the cheat", "set_shield", shield(false), {}, End::Consumed,
			active("set_shield", C10, "value=0.500"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.cshield, 0.5f); }) });
	// 90 tenths is 9, already above 8. The cheat sets a lower limit and not a fixed value, so 9
	// stays.
	r.push_back({ "set_shield: the cheat keeps a large amount", "set_shield_big", shield(true), {}, End::Consumed,
			active("set_shield", C10, "value=9.000"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.cshield, 9.0f); }) });
	// The legacy path asks the same wrapped cheat function, so the same list gives 8 here too.
	r.push_back({ "set_shield: inactive, under the cheat", "set_shield", shield(true), {}, End::Consumed, "", {}, true,
			chrIs(C10, [](const chrdata &c) { EXPECT_FLOAT_EQ(c.cshield, 8.0f); }) });
	// the ratings
	r.push_back({ "set_reaction_speed: signed", "set_reaction_speed", runs(C10), {}, End::Consumed,
			active("set_reaction_speed", C10, "value=-10"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.speedrating, -10); }) });
	r.push_back({ "set_reaction_speed: inactive", "set_reaction_speed", runs(C10), {}, End::Consumed, "", {}, true,
			chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.speedrating, -10); }) });
	r.push_back({ "set_recovery_speed", "set_recovery_speed", runs(C10), {}, End::Consumed,
			active("set_recovery_speed", C10, "value=20"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.arghrating, 20); }) });
	r.push_back({ "set_accuracy", "set_accuracy", runs(C10), {}, End::Consumed, active("set_accuracy", C10, "value=30"),
			{}, false, chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.accuracyrating, 30); }) });
	r.push_back({ "set_accuracy: no AI lists", "set_accuracy", withoutAiLists(C10), {}, End::Consumed, "", { NO_AI },
			false, chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.accuracyrating, 0); }) });
	// Checks both fields each time, so that a mode which also writes the other field, or the wrong
	// one, fails the row.
	auto dodge = [](s32 d, s32 maxd) {
		return chrIs(C10, [d, maxd](const chrdata &c) {
			EXPECT_EQ(c.dodgerating, d);
			EXPECT_EQ(c.maxdodgerating, maxd);
		});
	};
	r.push_back({ "set_dodge_rating mode 0", "set_dodge_rating_0", runs(C10), {}, End::Consumed,
			active("set_dodge_rating", C10, "mode=0 value=40"), {}, false, dodge(40, 0) });
	r.push_back({ "set_dodge_rating mode 1: the maximum only", "set_dodge_rating_1", runs(C10), {}, End::Consumed,
			active("set_dodge_rating", C10, "mode=1 value=40"), {}, false, dodge(0, 40) });
	r.push_back({ "set_dodge_rating mode 2: both", "set_dodge_rating_2", runs(C10), {}, End::Consumed,
			active("set_dodge_rating", C10, "mode=2 value=40"), {}, false, dodge(40, 40) });
	r.push_back({ "set_dodge_rating: inactive", "set_dodge_rating_2", runs(C10), {}, End::Consumed, "", {}, true,
			dodge(40, 40) });
	r.push_back({ "set_unarmed_dodge_rating", "set_unarmed_dodge_rating", runs(C10), {}, End::Consumed,
			active("set_unarmed_dodge_rating", C10, "value=50"), {}, false,
			chrIs(C10, [](const chrdata &c) { EXPECT_EQ(c.unarmeddodgerating, 50); }) });
	// the script flag banks
	auto banks = [](u32 f, u32 f2) {
		// Checks both words, so a write to the wrong bank shows up even if the right one is
		// correct.
		return chrIs(C10, [f, f2](const chrdata &c) {
			EXPECT_EQ(c.flags, f);
			EXPECT_EQ(c.flags2, f2);
		});
	};
	r.push_back({ "set_flag bank 0", "set_flag_0", runs(C10), {}, End::Consumed,
			active("set_flag", C10, "flags=0x00000011 bank=0"), {}, false, banks(0x11, 0) });
	r.push_back({ "set_flag bank 1: flags2", "set_flag_1", runs(C10), {}, End::Consumed,
			active("set_flag", C10, "flags=0x00000011 bank=1"), {}, false, banks(0, 0x11) });
	r.push_back({ "set_flag: inactive", "set_flag_1", runs(C10), {}, End::Consumed, "", {}, true, banks(0, 0x11) });
	// 0x03 without bit 0x01 leaves 0x02: the neighbouring bit must survive.
	r.push_back({ "unset_flag", "unset_flag", c10([](aigate::World &, chrdata *c) { c->flags = 0x03; }), {},
			End::Consumed, active("unset_flag", C10, "flags=0x00000001 bank=0"), {}, false, banks(0x02, 0) });
	auto flagged = [](u32 f) { return c10([f](aigate::World &, chrdata *c) { c->flags = f; }); };
	r.push_back({ "if_has_flag: set", "if_has_flag_1", flagged(0x01), {}, End::Taken,
			active("if_has_flag", C10, "flags=0x00000001 bank=0 invert=0 result=1"), {} });
	r.push_back({ "if_has_flag: inactive", "if_has_flag_1", flagged(0x01), {}, End::Taken, "", {}, true });
	r.push_back({ "if_has_flag: clear", "if_has_flag_1", flagged(0x02), {}, End::Consumed, "-", {} });
	// 0x02 & 0x01 is 0, and the inverted sense turns that into a branch. The result in the note is
	// the answer after the inversion, hence invert=1 with result=1.
	r.push_back({ "if_has_flag byte 6 0: branches when clear", "if_has_flag_0", flagged(0x02), {}, End::Taken,
			active("if_has_flag", C10, "flags=0x00000001 bank=0 invert=1 result=1"), {} });
	r.push_back({ "if_has_flag byte 6 0: set does not branch", "if_has_flag_0", flagged(0x01), {}, End::Consumed, "-",
			{} });
	// 0xff & 0 is 0, so even a character with many flags set does not match. The chrflag tests
	// answer the opposite way for a word of 0.
	r.push_back({ "if_has_flag: a flag word of 0 never branches", "if_has_flag_word_0", flagged(0xff), {},
			End::Consumed, "-", {} });
	// An inverted test of a clear flag would normally branch. It does not here, so the missing
	// prop must be decided before the inversion and not be treated as "flag clear".
	r.push_back({ "if_has_flag inverted: no prop never branches", "if_has_flag_0", runs(PROPLESS_CHR), {},
			End::Consumed, "-", {} });
	// The flag is set on purpose: the graph or the legacy test would branch on it. Consuming the
	// command without a branch therefore shows that neither one answered.
	r.push_back({ "if_has_flag: no AI lists takes the false branch", "if_has_flag_1",
			runsWith(C10, [](aigate::World &, chrdata *c) {
				c->flags = 1;
				s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
			}),
			{}, End::Consumed, "", { NO_AI } });
	return r;
}

// The bank is fixed at 1 because the by-id lists are all built with that bank. The tail carries
// the result of the test command and is empty for set and unset.
std::string byId(const std::string &kind, s32 chr, s32 target, u32 flags, const std::string &tail)
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(target) + " flags=" + hex(flags) + " bank=1" + tail
			+ " source={ai} backend=graph.ai.action."
			+ kind + BACKEND_AI;
}

// Stage flags belong to no character, so this note has neither chr_rows nor a character number.
std::string stage(const std::string &kind, const std::string &fields)
{
	return "SCENARIO.GRAPH: AI action " + kind + " " + fields + " source={ai} backend=graph.ai.action." + kind
			+ BACKEND_AI;
}

airows::Setup stageFlags(u32 flags)
{
	return c10([flags](aigate::World &, chrdata *) { g_StageFlags = flags; });
}

std::function<void(aigate::World &)> stageIs(u32 flags)
{
	return [flags](aigate::World &) { EXPECT_EQ(g_StageFlags, flags); };
}

std::vector<Row> flagRows()
{
	std::vector<Row> r;
	// Looks at flags2 because the by-id lists write bank 1.
	auto flags2 = [](s32 chrnum, u32 f2) {
		return chrIs(chrnum, [f2](const chrdata &c) { EXPECT_EQ(c.flags2, f2); });
	};
	// C10 runs the command while the flags lie on C11, so a handler that used the running
	// character in place of the named one would give a wrong result.
	auto c11flags2 = [](u32 f2) {
		return c10([f2](aigate::World &w, chrdata *) { w.chr(C11)->flags2 = f2; });
	};
	// chr_set_flag, chr_unset_flag, if_chr_has_flag
	r.push_back({ "chr_set_flag", "chr_set_flag_11", runs(C10), {}, End::Consumed,
			byId("chr_set_flag", C11, C11, 0x04, ""), {}, false, flags2(C11, 0x04) });
	r.push_back({ "chr_set_flag: inactive", "chr_set_flag_11", runs(C10), {}, End::Consumed, "", {}, true,
			flags2(C11, 0x04) });
	// A base character is needed to resolve the id, even a plain number such as 11. Without one
	// the command is consumed, and C11 stays untouched by the legacy path as well.
	r.push_back({ "chr_set_flag: no base character", "chr_set_flag_11", nobody(), {}, End::Consumed, "",
			{ "missing base chr" }, false, flags2(C11, 0) });
	r.push_back({ "chr_set_flag: an unknown id", "chr_set_flag_77", runs(C10), {}, End::Consumed, "", { MISSING_77 } });
	// A refusal without a fallback: flags2 stays 0. chr_set_chrflag on the same character reports
	// the same reason but does write, so the two groups must not be made alike.
	r.push_back({ "chr_set_flag: a legacy character is refused and left alone", "chr_set_flag_100", runs(C10), {},
			End::Consumed, "", { LEGACY_REF }, false, flags2(LEGACY_CHR, 0) });
	// 0x06 without 0x04 leaves 0x02.
	r.push_back({ "chr_unset_flag", "chr_unset_flag_11", c11flags2(0x06), {}, End::Consumed,
			byId("chr_unset_flag", C11, C11, 0x04, ""), {}, false, flags2(C11, 0x02) });
	r.push_back({ "if_chr_has_flag: set", "if_chr_has_flag_11", c11flags2(0x04), {}, End::Taken,
			byId("if_chr_has_flag", C11, C11, 0x04, " result=1"), {} });
	r.push_back({ "if_chr_has_flag: inactive", "if_chr_has_flag_11", c11flags2(0x04), {}, End::Taken, "", {}, true });
	r.push_back({ "if_chr_has_flag: clear", "if_chr_has_flag_11", c11flags2(0), {}, End::Consumed, "-", {} });
	// C11 carries the flag, so a look-up that slipped to another character could show as a branch.
	r.push_back({ "if_chr_has_flag: an unknown id takes the false branch", "if_chr_has_flag_77", c11flags2(0x04), {},
			End::Consumed, "", { MISSING_77 } });
	// the stage flags
	r.push_back({ "set_stage_flag", "set_stage_flag", stageFlags(0x01), {}, End::Consumed,
			stage("set_stage_flag", "flags=0x00000006"), {}, false, stageIs(0x07) });
	// 0x01 | 0x06 is 0x07: the bit that was there before is kept.
	r.push_back({ "set_stage_flag: inactive", "set_stage_flag", stageFlags(0x01), {}, End::Consumed, "", {}, true,
			stageIs(0x07) });
	// This setup leaves the running character pointer alone and changes just the global. The
	// command needs no character, so it succeeds with its normal note.
	r.push_back({ "set_stage_flag: no running character is no failure", "set_stage_flag",
			[](aigate::World &, chrdata **, chopperobj **) { g_StageFlags = 0; }, {}, End::Consumed,
			stage("set_stage_flag", "flags=0x00000006"), {}, false, stageIs(0x06) });
	r.push_back({ "set_stage_flag: no AI lists", "set_stage_flag",
			c10([](aigate::World &, chrdata *) {
				g_StageFlags = 0;
				s_ActiveScenarioGraphs.ai_lists_path[0] = '\0';
			}),
			{}, End::Consumed, "", { NO_AI }, false, stageIs(0) });
	// 0x0f without 0x06 leaves 0x09.
	r.push_back({ "unset_stage_flag", "unset_stage_flag", stageFlags(0x0f), {}, End::Consumed,
			stage("unset_stage_flag", "flags=0x00000006"), {}, false, stageIs(0x09) });
	// 0x02 & 0x06 is not 0, which counts as 1 and equals the expected 1. Any one bit is enough
	// here, while the chrflag tests want all of them.
	r.push_back({ "if_stage_flag_eq 1: one bit of several counts", "if_stage_flag_eq_1", stageFlags(0x02), {},
			End::Taken, stage("if_stage_flag_eq", "flags=0x00000006 expected=1 result=1"), {} });
	r.push_back({ "if_stage_flag_eq 1: inactive", "if_stage_flag_eq_1", stageFlags(0x02), {}, End::Taken, "", {},
			true });
	r.push_back({ "if_stage_flag_eq 1: none set", "if_stage_flag_eq_1", stageFlags(0x01), {}, End::Consumed, "-", {} });
	// 0x01 & 0x06 is 0, which equals the expected 0. The unrelated bit 0x01 must not count as set.
	r.push_back({ "if_stage_flag_eq 0: none set", "if_stage_flag_eq_0", stageFlags(0x01), {}, End::Taken,
			stage("if_stage_flag_eq", "flags=0x00000006 expected=0 result=1"), {} });
	// The bit test gives 0 or 1, so it cannot equal 2 even with both bits set. The note is written
	// all the same, with result=0: a note does not depend on the branch being taken.
	r.push_back({ "if_stage_flag_eq 2 never branches: set", "if_stage_flag_eq_2", stageFlags(0x06), {},
			End::Consumed, stage("if_stage_flag_eq", "flags=0x00000006 expected=2 result=0"), {} });
	r.push_back({ "if_stage_flag_eq 2 never branches: clear", "if_stage_flag_eq_2", stageFlags(0), {}, End::Consumed,
			"-", {} });
	return r;
}

// The running character appears as target_chr here, where the notes from active() call it
// source_chr. The two formats are not interchangeable.
std::string own(const std::string &kind, s32 target, u32 flags, const std::string &tail = "")
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr_rows=6 target_chr=" + std::to_string(target) + " flags="
			+ hex(flags) + tail + " source={ai} backend=graph.ai.action." + kind + BACKEND_AI;
}

// The chr field is the id as the list gives it, target_chr the character it led to, or -1 for
// none. The selector field is 0 for a plain number and 1 for a reference such as CHRREF_TARGET.
// There is no bank field.
std::string byIdWord(const std::string &kind, s32 chr, s32 target, s32 selector, u32 flags, const std::string &tail)
{
	return "SCENARIO.GRAPH: AI action " + kind + " chr=" + std::to_string(chr) + " chr_rows=6 target_chr="
			+ std::to_string(target) + " selector=" + std::to_string(selector) + " flags=" + hex(flags) + tail
			+ " source={ai} backend=graph.ai.action." + kind + BACKEND_AI;
}

std::vector<Row> chrflagRows()
{
	std::vector<Row> r;
	auto chrflags = [](s32 chrnum, u32 f) {
		return chrIs(chrnum, [f](const chrdata &c) { EXPECT_EQ(c.chrflags, f); });
	};
	auto hidden = [](s32 chrnum, u32 f) {
		return chrIs(chrnum, [f](const chrdata &c) { EXPECT_EQ(c.hidden, f); });
	};
	// C10 runs in every case, whichever character gets the flags. Both words are set together, so
	// each row states its full starting point.
	auto with = [](s32 chrnum, u32 chrf, u32 hid) {
		return c10([=](aigate::World &w, chrdata *) {
			w.chr(chrnum)->chrflags = chrf;
			w.chr(chrnum)->hidden = hid;
		});
	};
	// set_chrflag, unset_chrflag, if_has_chrflag
	r.push_back({ "set_chrflag", "set_chrflag", with(C10, 0x01, 0), {}, End::Consumed, own("set_chrflag", C10, 0x08),
			{}, false, chrflags(C10, 0x09) });
	r.push_back({ "set_chrflag: inactive", "set_chrflag", with(C10, 0x01, 0), {}, End::Consumed, "", {}, true,
			chrflags(C10, 0x09) });
	// Unlike add_health, this command reports a missing running character as a failure.
	r.push_back({ "set_chrflag: no running character", "set_chrflag", nobody(), {}, End::Consumed, "",
			{ "missing chr" } });
	r.push_back({ "unset_chrflag", "unset_chrflag", with(C10, 0x09, 0), {}, End::Consumed,
			own("unset_chrflag", C10, 0x08), {}, false, chrflags(C10, 0x01) });
	r.push_back({ "if_has_chrflag: every bit", "if_has_chrflag", with(C10, 0x18, 0), {}, End::Taken,
			own("if_has_chrflag", C10, 0x18, " result=1"), {} });
	r.push_back({ "if_has_chrflag: inactive", "if_has_chrflag", with(C10, 0x18, 0), {}, End::Taken, "", {}, true });
	// 0x08 & 0x18 is 0x08 and not the whole 0x18, so the test fails. Compared with "not 0" it
	// would wrongly pass.
	r.push_back({ "if_has_chrflag: one bit of two is not enough", "if_has_chrflag", with(C10, 0x08, 0), {},
			End::Consumed, "-", {} });
	// The test asks whether (chrflags & word) equals word. With a word of 0 that is 0 == 0, so it
	// branches even for a character with no flags.
	r.push_back({ "if_has_chrflag: a word of 0 always branches", "if_has_chrflag_0", with(C10, 0, 0), {}, End::Taken,
			own("if_has_chrflag", C10, 0, " result=1"), {} });
	r.push_back({ "if_has_chrflag: no running character takes the false branch", "if_has_chrflag", nobody(), {},
			End::Consumed, "", { "missing chr" } });
	// by id: chrflags
	r.push_back({ "chr_set_chrflag", "chr_set_chrflag_11", runs(C10), {}, End::Consumed,
			byIdWord("chr_set_chrflag", C11, C11, 0, 0x08, " applied=1"), {}, false, chrflags(C11, 0x08) });
	r.push_back({ "chr_set_chrflag: inactive", "chr_set_chrflag_11", runs(C10), {}, End::Consumed, "", {}, true,
			chrflags(C11, 0x08) });
	// The failure is reported, yet the flag ends up set: for this command the refusal hands over
	// to the legacy path. The check on chrflags is what tells this apart from chr_set_flag_100.
	r.push_back({ "chr_set_chrflag: a legacy character is refused, and the legacy path sets it",
			"chr_set_chrflag_100", runs(C10), {}, End::Consumed, "", { LEGACY_REF }, false,
			chrflags(LEGACY_CHR, 0x08) });
	// With target at -1 the selector resolves to nobody. That is a valid outcome and not a
	// failure: the note is written with target_chr=-1 and applied=0.
	r.push_back({ "chr_set_chrflag: a selector naming no live character", "chr_set_chrflag_246",
			c10([](aigate::World &, chrdata *c) { c->target = -1; }), {}, End::Consumed,
			byIdWord("chr_set_chrflag", CHRREF_TARGET, -1, 1, 0x08, " applied=0"), {} });
	// 0x0c without 0x08 leaves 0x04.
	r.push_back({ "chr_unset_chrflag", "chr_unset_chrflag_11", with(C11, 0x0c, 0), {}, End::Consumed,
			byIdWord("chr_unset_chrflag", C11, C11, 0, 0x08, " applied=1"), {}, false, chrflags(C11, 0x04) });
	r.push_back({ "if_chr_has_chrflag: every bit", "if_chr_has_chrflag_11", with(C11, 0x18, 0), {}, End::Taken,
			byIdWord("if_chr_has_chrflag", C11, C11, 0, 0x18, " result=1"), {} });
	r.push_back({ "if_chr_has_chrflag: inactive", "if_chr_has_chrflag_11", with(C11, 0x18, 0), {}, End::Taken, "", {},
			true });
	r.push_back({ "if_chr_has_chrflag: one bit of two", "if_chr_has_chrflag_11", with(C11, 0x10, 0), {},
			End::Consumed, "-", {} });
	r.push_back({ "if_chr_has_chrflag: a word of 0 branches", "if_chr_has_chrflag_0", with(C11, 0, 0), {}, End::Taken,
			byIdWord("if_chr_has_chrflag", C11, C11, 0, 0, " result=1"), {} });
	// The branch is taken in spite of the failure report, because the legacy test gives the answer
	// and the character holds both bits.
	r.push_back({ "if_chr_has_chrflag: a legacy character goes to the legacy test", "if_chr_has_chrflag_100",
			with(LEGACY_CHR, 0x18, 0), {}, End::Taken, "", { LEGACY_REF } });
	// by id: hidden
	r.push_back({ "chr_set_hidden_flag", "chr_set_hidden_flag_11", with(C11, 0, 0x01), {}, End::Consumed,
			byIdWord("chr_set_hidden_flag", C11, C11, 0, 0x40, " applied=1"), {}, false, hidden(C11, 0x41) });
	r.push_back({ "chr_set_hidden_flag: inactive", "chr_set_hidden_flag_11", with(C11, 0, 0x01), {}, End::Consumed, "",
			{}, true, hidden(C11, 0x41) });
	// Follows the chrflag command and not the chr_set_flag one: reported as refused by the graph,
	// then written by the legacy path.
	r.push_back({ "chr_set_hidden_flag: a legacy character by the legacy path", "chr_set_hidden_flag_100", runs(C10),
			{}, End::Consumed, "", { LEGACY_REF }, false, hidden(LEGACY_CHR, 0x40) });
	r.push_back({ "chr_unset_hidden_flag", "chr_unset_hidden_flag_11", with(C11, 0, 0x41), {}, End::Consumed,
			byIdWord("chr_unset_hidden_flag", C11, C11, 0, 0x40, " applied=1"), {}, false, hidden(C11, 0x01) });
	r.push_back({ "if_chr_has_hidden_flag", "if_chr_has_hidden_flag_11", with(C11, 0, 0x40), {}, End::Taken,
			byIdWord("if_chr_has_hidden_flag", C11, C11, 0, 0x40, " result=1"), {} });
	r.push_back({ "if_chr_has_hidden_flag: inactive", "if_chr_has_hidden_flag_11", with(C11, 0, 0x40), {}, End::Taken,
			"", {}, true });
	// A test on nobody answers false with a normal note, the counterpart of applied=0 for the set
	// commands.
	r.push_back({ "if_chr_has_hidden_flag: a selector naming nobody", "if_chr_has_hidden_flag_246",
			c10([](aigate::World &, chrdata *c) { c->target = -1; }), {}, End::Consumed,
			byIdWord("if_chr_has_hidden_flag", CHRREF_TARGET, -1, 1, 0x40, " result=0"), {} });
	return r;
}

// The row count comes in as text because it is read from the running world and not fixed like
// chr_rows. The backend names objects.json alone, without the AI list part the character notes
// carry.
std::string obj(const std::string &kind, s32 tag, const std::string &rows, s32 bank, u32 flags, const std::string &tail)
{
	return "SCENARIO.GRAPH: AI action " + kind + " tag=" + std::to_string(tag) + " object_rows=" + rows + " bank="
			+ std::to_string(bank) + " flags=" + hex(flags) + tail
			+ " source={ai} objects={objects} backend=graph.ai.action."
			+ kind + "+objects.json";
}

// Compares all three words, since the usual mistake to catch is a write to a neighbouring bank.
std::function<void(aigate::World &)> objIs(u32 f, u32 f2, u32 f3)
{
	return [f, f2, f3](aigate::World &w) {
		const defaultobj *o = w.objects[PLAIN_TAG];
		EXPECT_EQ(o->flags, f);
		EXPECT_EQ(o->flags2, f2);
		EXPECT_EQ(o->flags3, f3);
	};
}

airows::Setup objWith(u32 f, u32 f2, u32 f3, bool noObjectsSource = false)
{
	return c10([=](aigate::World &w, chrdata *) {
		defaultobj *o = w.objects[PLAIN_TAG];
		o->hidden |= OBJHFLAG_TAGGED; // as the setup marks a tagged object; the legacy look-up asks for it
		o->flags = f;
		o->flags2 = f2;
		o->flags3 = f3;
		// Empties the objects path alone. The AI lists stay present, so the refusal can come only
		// from the objects source.
		if (noObjectsSource) {
			s_ActiveScenarioGraphs.objects_path[0] = '\0';
		}
	});
}

} // namespace

class ScenarioAiFlagGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		// The base class goes first. The cheat and the stage flags are globals beside the world,
		// so they are cleared by hand to keep one test's values from the next.
		RowTest::SetUp();
		s_Cheat12 = false;
		g_StageFlags = 0;
	}

	void TearDown() override
	{
		g_StageFlags = 0;
		RowTest::TearDown();
	}

	/* The object rows the notes print, once the world is built. */
	std::string objectRows()
	{
		// The tag can be resolved only in a built world. Any world built earlier is replaced, so
		// nothing that points into it may be used after this call.
		freshWorld();
		s32 rows = 0;
		defaultobj *o = nullptr;
		// Called for the count it writes to rows. Asking the resolver itself keeps the expected
		// notes right if the test world gains or loses objects.
		s_aiGraphResolveOptionalRuntimeObjectTag("test", PLAIN_TAG, &rows, &o);
		return std::to_string(rows);
	}

	// A member, unlike the other row tables, because the notes need the object count and that
	// needs the fixture's world.
	std::vector<Row> objRows()
	{
		const std::string rows = objectRows();
		auto note = [rows](const std::string &kind, s32 bank, u32 flags, const std::string &tail) {
			return obj(kind, PLAIN_TAG, rows, bank, flags, tail);
		};
		std::vector<Row> r;
		// Index 0 is a filler in this table and the two below, so that they can be indexed with
		// the bank number 1 to 3.
		const char *bankName[] = { "", "1", "2", "3" };
		for (int bank = 1; bank <= 3; bank++) {
			const std::string b = bankName[bank];
			// The three words after setting 0x20 where each began as 1. Only the bank's own word
			// becomes 0x21: for bank 2 that is 1, 0x21, 1.
			const u32 set[] = { 0, bank == 1 ? 0x21u : 1u, bank == 2 ? 0x21u : 1u, bank == 3 ? 0x21u : 1u };
			// The three words after clearing 0x20 where each began as 0x21. For bank 2 that is
			// 0x21, 0x01, 0x21.
			const u32 unset[] = { 0, bank == 1 ? 0x01u : 0x21u, bank == 2 ? 0x01u : 0x21u, bank == 3 ? 0x01u : 0x21u };
			r.push_back({ intern("set_obj_flag: bank " + b + " changes its word only"),
					intern("set_obj_flag_" + b + "_2"),
					objWith(1, 1, 1), {}, End::Consumed, note("set_obj_flag", bank, 0x20, " applied=1"), {}, false,
					objIs(set[1], set[2], set[3]) });
			r.push_back({ "set_obj_flag: inactive", intern("set_obj_flag_" + b + "_2"), objWith(1, 1, 1), {},
					End::Consumed, "", {}, true, objIs(set[1], set[2], set[3]) });
			r.push_back({ "unset_obj_flag", intern("unset_obj_flag_" + b + "_2"), objWith(0x21, 0x21, 0x21), {},
					End::Consumed, note("unset_obj_flag", bank, 0x20, " applied=1"), {}, false,
					objIs(unset[1], unset[2], unset[3]) });
			// Only the bank's own word holds 0x30. A handler reading another bank would see 0 and
			// not branch.
			r.push_back({ "if_obj_has_flag: every bit of the bank's word", intern("if_obj_has_flag_" + b + "_2"),
					objWith(bank == 1 ? 0x30 : 0, bank == 2 ? 0x30 : 0, bank == 3 ? 0x30 : 0), {}, End::Taken,
					note("if_obj_has_flag", bank, 0x30, " result=1"), {} });
			// The mirror image: the two other words hold every bit and the bank's own is 0, so a
			// handler reading either of them would branch.
			r.push_back({ "if_obj_has_flag: another bank's word does not count", intern("if_obj_has_flag_" + b + "_2"),
					objWith(bank == 1 ? 0 : 0x30, bank == 2 ? 0 : 0x30, bank == 3 ? 0 : 0x30), {}, End::Consumed,
					"-", {} });
			r.push_back({ "if_obj_has_flag: inactive", intern("if_obj_has_flag_" + b + "_2"),
					objWith(0x30, 0x30, 0x30), {}, End::Taken, "", {}, true });
		}
		// Each word stays 1, which shows that a missing objects source is not passed on to the
		// legacy path.
		r.push_back({ "set_obj_flag: no objects source", "set_obj_flag_2_2", objWith(1, 1, 1, true), {},
				End::Consumed, "", { "missing ai/ailists.json or objects.json source" }, false, objIs(1, 1, 1) });
		// All three words hold 0x30, so any real test would branch. The false branch comes from
		// the refusal.
		r.push_back({ "if_obj_has_flag: no objects source takes the false branch", "if_obj_has_flag_2_2",
				objWith(0x30, 0x30, 0x30, true), {}, End::Consumed, "",
				{ "missing ai/ailists.json or objects.json source" } });
		// The tag resolves but the object has no prop. As with a selector naming nobody, this is a
		// success with applied=0, and the words stay at 0.
		r.push_back({ "set_obj_flag: an object without a prop is not applied", "set_obj_flag_2_2",
				c10([](aigate::World &w, chrdata *) { w.objects[PLAIN_TAG]->prop = nullptr; }), {}, End::Consumed,
				note("set_obj_flag", 2, 0x20, " applied=0"), {}, false, objIs(0, 0, 0) });
		return r;
	}

	/* The fields these commands write, of every character and object of the world, and the stage flags. */
	std::vector<std::string> flagState()
	{
		std::vector<std::string> out;
		// Covers every slot and not just the character a command names, so that a write to the
		// wrong character makes two states differ.
		for (const chrdata &c : world.slots) {
			char buf[256];
			snprintf(buf, sizeof(buf),
					"chr%d flags=%x flags2=%x chrflags=%x hidden=%x damage=%.3f shield=%.3f ratings=%d,%d,%d,%u,%u,%u",
					c.chrnum, c.flags, c.flags2, c.chrflags, c.hidden, c.damage, c.cshield, c.speedrating,
					c.arghrating, c.accuracyrating, c.dodgerating, c.maxdodgerating, c.unarmeddodgerating);
			out.push_back(buf);
		}
		for (const defaultobj *o : world.objects) {
			out.push_back(aigate::name(o) + " " + std::to_string(o->flags) + "," + std::to_string(o->flags2) + ","
					+ std::to_string(o->flags3));
		}
		out.push_back("stage " + std::to_string(g_StageFlags));
		return out;
	}

	void expectSameAsLegacy(const std::string &list, const airows::Setup &setup)
	{
		// The stage flags begin at 0x05 because it holds one bit of the lists' 0x06 and lacks the
		// other. Setting gives 0x07 and clearing gives 0x01, so both commands make a visible
		// change.
		expectSameAsLegacyBy(list, setup, { [this] { return flagState(); } }, [] { g_StageFlags = 0x05; });
	}
};

TEST_F(ScenarioAiFlagGates, ActiveCharacterRows)
{
	runRows(activeRows());
}

TEST_F(ScenarioAiFlagGates, FlagsByIdAndStageFlagRows)
{
	runRows(flagRows());
}

TEST_F(ScenarioAiFlagGates, ChrflagAndHiddenFlagRows)
{
	runRows(chrflagRows());
}

TEST_F(ScenarioAiFlagGates, ObjectFlagRowsChooseTheWordByTheHandlersBank)
{
	runRows(objRows());
}

TEST_F(ScenarioAiFlagGates, AnUnknownTagChangesNothingAndTakesTheFalseBranch)
{
	freshWorld();
	const std::string rows = objectRows();
	// The 50 is UNKNOWN_TAG written out, and the count is the one the object notes print.
	const std::string reason = "missing runtime setup object tag 50 (object rows=" + rows + ")";
	// The setup and the check use the object of tag 2, to see that a failed look-up does not write
	// to an existing object.
	runRow({ "set_obj_flag: unknown tag", "set_obj_flag_3_50", objWith(1, 1, 1), {}, End::Consumed, "", { reason },
			false, objIs(1, 1, 1) });
	runRow({ "if_obj_has_flag: unknown tag", "if_obj_has_flag_1_50", objWith(0x30, 0x30, 0x30), {}, End::Consumed, "",
			{ reason } });
}

TEST_F(ScenarioAiFlagGates, TheNoteIsWrittenOncePerActivation)
{
	// One command that works on a character and one that works on the stage. The prefixes use the
	// action's name and not the list's, and their closing space keeps them from matching a longer
	// action name.
	expectNoteOncePerActivation({ { "set_accuracy", C10, C11, "SCENARIO.GRAPH: AI action set_accuracy " },
					    { "if_stage_flag_eq_0", C10, C11, "SCENARIO.GRAPH: AI action if_stage_flag_eq " } },
			[this] { EXPECT_EQ(S().ai_action_set_accuracy_logged, 1); });
}

// A handler may take a different way through its checks once its note is out. This test holds both
// ways to the same offset, failure reports and fields, for accepted and refused characters alike.
TEST_F(ScenarioAiFlagGates, OnceTheNoteIsWrittenTheActiveCharacterCheckAnswersAsBefore)
{
	using G = scenario_source_graph_state;
	// Pointers to members let one loop reach the note marker and the node count of different
	// actions in s_ActiveScenarioGraphs.
	struct Gate {
		const char *list;
		s32 G::*logged;
		s32 G::*nodes;
	};
	// if_has_flag stands here twice, once per sense, with the same marker and count. The inverted
	// sense matters because a refusal mistaken for "flag clear" would branch.
	const Gate gates[] = {
		{ "add_health", &G::ai_action_add_health_logged, &G::level_ai_add_health_node_count },
		{ "set_shield", &G::ai_action_set_shield_logged, &G::level_ai_set_shield_node_count },
		{ "set_accuracy", &G::ai_action_set_accuracy_logged, &G::level_ai_set_accuracy_node_count },
		{ "set_dodge_rating_2", &G::ai_action_set_dodge_rating_logged, &G::level_ai_set_dodge_rating_node_count },
		{ "set_flag_1", &G::ai_action_set_flag_logged, &G::level_ai_set_flag_node_count },
		{ "unset_flag", &G::ai_action_unset_flag_logged, &G::level_ai_unset_flag_node_count },
		{ "if_has_flag_0", &G::ai_action_if_has_flag_logged, &G::level_ai_if_has_flag_node_count },
		{ "if_has_flag_1", &G::ai_action_if_has_flag_logged, &G::level_ai_if_has_flag_node_count },
	};
	struct Case {
		const char *name;
		s32 chrnum;
		std::function<void(const Gate &)> more;
	};
	// The number -1 stands for no running character. The later cases keep C10 and spoil one part
	// of the graph state each, including both wrong node counts, 0 and 2.
	const Case cases[] = {
		{ "a source character", C10, [](const Gate &) {} },
		{ "a character the sources do not back", LEGACY_CHR, [](const Gate &) {} },
		{ "a character without a prop", PROPLESS_CHR, [](const Gate &) {} },
		{ "no running character", -1, [](const Gate &) {} },
		{ "the graph inactive", C10, [](const Gate &) { s_ActiveScenarioGraphs.level_graph_active = 0; } },
		{ "no AI lists", C10, [](const Gate &) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; } },
		{ "no node", C10, [](const Gate &g) { s_ActiveScenarioGraphs.*g.nodes = 0; } },
		{ "two nodes", C10, [](const Gate &g) { s_ActiveScenarioGraphs.*g.nodes = 2; } },
	};
	// Where the offset ends, the failure reports and the fields, with the note written before the run or not.
	auto run = [this](const Gate &g, const Case &c, bool noted) {
		// Each run builds its own world, so the flags one run writes are not the starting point of
		// the other.
		freshWorld();
		chrdata *chr = c.chrnum < 0 ? nullptr : world.chr(c.chrnum);
		// With flags at 0x01 the two senses of if_has_flag give different answers and unset_flag
		// has a bit to clear. With flags2 at 0x10, set_flag_1 has the bit 0x01 left to add.
		if (chr) {
			chr->flags = 0x01;
			chr->flags2 = 0x10;
		}
		c.more(g);
		if (noted) {
			// The marker is set by hand and not by running the command once before. That way it is
			// the single difference between the two runs.
			s_ActiveScenarioGraphs.*g.logged = 1;
		}
		// Taken after the setup, so that the reports compared come from the handler run.
		LogMark mark;
		runHandler(g.list, chr, nullptr);
		// Collects failure reports only. The success note is expected in just one of the two runs
		// and would make equal behaviour look different.
		std::vector<std::string> out = mark.matching("SCENARIO.GRAPH: cannot ");
		out.push_back("offset " + std::to_string(g_Vars.aioffset));
		for (const std::string &f : flagState()) {
			out.push_back(f);
		}
		return out;
	};
	for (const Gate &g : gates) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(g.list) + ": " + c.name);
			EXPECT_EQ(run(g, c, true), run(g, c, false));
		}
	}
}

TEST_F(ScenarioAiFlagGates, ANodeCountOtherThanOneIsReportedAndTheCommandConsumed)
{
	// A sample across the groups: the running character, ids, the stage, chrflags, hidden flags
	// and objects. An action with a node count of its own can be added as one more line.
	expectNodeCountReported({
		{ "add_health", &scenario_source_graph_state::level_ai_add_health_node_count,
				"missing scenario.ai.action.add_health node" },
		{ "if_has_flag_1", &scenario_source_graph_state::level_ai_if_has_flag_node_count,
				"missing scenario.ai.action.if_has_flag node" },
		{ "chr_set_flag_11", &scenario_source_graph_state::level_ai_chr_set_flag_node_count,
				"missing scenario.ai.action.chr_set_flag node" },
		{ "if_stage_flag_eq_1", &scenario_source_graph_state::level_ai_if_stage_flag_eq_node_count,
				"missing scenario.ai.action.if_stage_flag_eq node" },
		{ "set_chrflag", &scenario_source_graph_state::level_ai_set_chrflag_node_count,
				"missing scenario.ai.action.set_chrflag node" },
		{ "if_chr_has_hidden_flag_11", &scenario_source_graph_state::level_ai_if_chr_has_hidden_flag_node_count,
				"missing scenario.ai.action.if_chr_has_hidden_flag node" },
		{ "unset_obj_flag_3_2", &scenario_source_graph_state::level_ai_unset_obj_flag_node_count,
				"missing scenario.ai.action.unset_obj_flag node" },
	},
			2,
			runsWith(C10,
					[](aigate::World &w, chrdata *c) {
						// These three values make each test command in the table true: 0x06 for
						// if_stage_flag_eq_1, flags 1 for if_has_flag_1 and hidden 0x40 for C11. A
						// handler that went on despite the wrong count would then branch.
						g_StageFlags = 0x06;
						c->flags = 1;
						w.chr(C11)->hidden = 0x40;
					}),
			[this] {
				// The state is captured by value in the returned check, since the local is gone by
				// the time that check compares it.
				const std::vector<std::string> before = flagState();
				return [this, before] { EXPECT_EQ(flagState(), before); };
			}); // consumed, no branch
}

TEST_F(ScenarioAiFlagGates, TheSameAsLegacyRowsChangeTheSameFieldsAndOffsets)
{
	// Chosen so that the tests have bits to find and the unset commands bits to clear. For
	// example, unset_flag takes flags from 0x03 to 0x02, and if_chr_has_chrflag_11 finds all of
	// 0x18.
	auto set = runsWith(C10, [](aigate::World &w, chrdata *c) {
		c->flags = 0x03;
		c->flags2 = 0x04;
		c->chrflags = 0x18;
		w.chr(C11)->flags2 = 0x04;
		w.chr(C11)->chrflags = 0x18;
		w.chr(C11)->hidden = 0x40;
		defaultobj *o = w.objects[PLAIN_TAG];
		// The legacy look-up wants this mark on the object. Without it the two paths would differ
		// because of the setup and not because of the command.
		o->hidden |= OBJHFLAG_TAGGED;
		o->flags = o->flags2 = o->flags3 = 0x30;
	});
	// Holds the lists on which both paths must agree. chr_set_chrflag_100 and
	// if_chr_has_chrflag_100 belong here because their refusal goes on to the legacy path.
	// chr_set_flag_100 does not, as it is refused without a write.
	for (const char *list : { "add_health", "set_reaction_speed", "set_recovery_speed", "set_accuracy",
				 "set_dodge_rating_0", "set_dodge_rating_1", "set_dodge_rating_2", "set_unarmed_dodge_rating",
				 "set_flag_0", "set_flag_1", "unset_flag", "if_has_flag_0", "if_has_flag_1", "chr_set_flag_11",
				 "chr_unset_flag_11", "if_chr_has_flag_11", "set_stage_flag", "unset_stage_flag",
				 "if_stage_flag_eq_0", "if_stage_flag_eq_1", "if_stage_flag_eq_2", "set_chrflag", "unset_chrflag",
				 "if_has_chrflag", "if_has_chrflag_0", "chr_set_chrflag_11", "chr_unset_chrflag_11",
				 "if_chr_has_chrflag_11", "chr_set_hidden_flag_11", "chr_unset_hidden_flag_11",
				 "if_chr_has_hidden_flag_11", "chr_set_chrflag_100", "if_chr_has_chrflag_100", "set_obj_flag_1_2",
				 "unset_obj_flag_2_2", "if_obj_has_flag_3_2", "set_obj_flag_3_2", "if_obj_has_flag_1_2" }) {
		expectSameAsLegacy(list, set);
	}
	// The cheat is set before the call because runs(C10) does not touch it, so both paths see the
	// same value. It is left on after the loop, and SetUp clears it for the next test.
	for (bool cheat : { false, true }) {
		s_Cheat12 = cheat;
		expectSameAsLegacy("set_shield", runs(C10));
	}
}
