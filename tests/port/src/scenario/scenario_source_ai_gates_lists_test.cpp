// The gates of random draws, print, the no-operations and the running character's special lists through the
// character library's handlers, as a table: per gate the inactive graph (the legacy path), a success with its note,
// the refusals and the hovercar's fresh draw; then the shared no-op note, the node failures and the "same as the
// legacy path" differential, which also counts the draws.
#include "scenario_ai_rows_test_util.h"

#include "game/chr.h"
#include "lib/libsvc.h"
#include "lib/rng.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The expected notes print this number as source_chr=10, and the character next to it as
// target_chr=11.
constexpr s32 C10 = SOURCE_CHR_FIRST;
// A fixed seed makes draws repeatable. Setups that need a known draw reseed with it right before
// the handler runs, so the handler's first draw equals firstDraw().
constexpr u64 SEED = 0x5eed;

// s_Lists constructs this during static initialisation, so the lists exist before a test looks one
// up, and the environment is added before the run starts, as gtest requires. A list is given as
// its command number and operand bytes, without the two bytes the command number itself takes;
// rows refer to it by name.
struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("random", { 0x0036, json::array() });
		// The thresholds sit at the edges of a byte-sized draw: 0 and 255 are its limits, and 40
		// and 41 lie on either side of the strict comparison with a stored 40. The second operand,
		// 7, is the label the notes print.
		for (int t : { 0, 40, 41, 255 }) {
			addList("if_random_less_than_" + std::to_string(t), { 0x0037, { t, 7 } });
			addList("if_random_greater_than_" + std::to_string(t), { 0x0038, { t, 7 } });
		}
		// The operands are the text with its terminating zero. The command has no length field, so
		// its size has to be found by scanning for that zero.
		addList("print_hi", { 0x00b5, { 'h', 'i', 0 } });
		addList("print_empty", { 0x00b5, { 0 } });
		addList("noop_0091", { 0x0091, json::array() });
		addList("noop_00d8", { 0x00d8, { 1 } });
		addList("noop_00d9", { 0x00d9, { 1 } });
		addList("noop_00db", { 0x00db, { 1 } });
		addList("noop_010d", { 0x010d, json::array() });
		addList("noop_0100", { 0x0100, { 1 } });
		addList("noop_0101", { 0x0101, { 1 } });
		addList("noop_016c", { 0x016c, json::array() });
		addList("noop_01bb", { 0x01bb, { 1, 2 } });
		// The last two operands are the list id, high byte first: 0x04, 0x01 is 4 * 256 + 1 =
		// 1025, the id of kListA.
		addList("set_list_other", { 0x0005, { SOURCE_CHR_FIRST + 1, 0x04, 0x01 } });
		addList("set_list_self", { 0x0005, { CHRREF_SELF, 0x04, 0x02 } });
		// 0x07, 0xd0 is id 2000, which is not in kStageLists, so the lookup finds nothing.
		addList("set_list_unknown", { 0x0005, { SOURCE_CHR_FIRST + 1, 0x07, 0xd0 } });
		addList("set_list_propless", { 0x0005, { aigate::PROPLESS_CHR, 0x04, 0x01 } });
		addList("set_return_list_other", { 0x0006, { SOURCE_CHR_FIRST + 1, 0x04, 0x02 } });
		addList("set_return_list_self", { 0x0006, { CHRREF_SELF, 0x04, 0x02 } });
		addList("set_return_list_propless", { 0x0006, { aigate::PROPLESS_CHR, 0x04, 0x02 } });
		addList("return_list", { 0x0008, json::array() });
		addList("set_shot_list", { 0x0007, { 0x04, 0x01 } });
		// 0x8001 is 32769 as an unsigned id and -32767 once held in the signed 16-bit field.
		addList("set_shot_list_high", { 0x0007, { 0x80, 0x01 } });
		// These commands name no character: they act on whoever runs the list. The ids 1026 to
		// 1029 have to agree with the id column of kListFields.
		addList("set_punch_dodge_list", { 0x01c1, { 0x04, 0x02 } });
		addList("set_shooting_at_me_list", { 0x01c2, { 0x04, 0x03 } });
		addList("set_dark_room_list", { 0x01c3, { 0x04, 0x04 } });
		addList("set_player_dead_list", { 0x01c4, { 0x04, 0x05 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

/* The low byte of the first draw after SEED. */
u8 firstDraw()
{
	// This moves the shared generator, so a caller that afterwards needs the same draw from a
	// handler has to seed again.
	rngSetSeed(SEED);
	// The cast keeps the low 8 bits, because chrdata::random holds a byte.
	return (u8)rngRandom();
}

// Builds the exact line expected from a random condition. label=7 is fixed because the lists here
// use that label, and branch is 1 when the jump is taken. The {ai} token stays in the text and has
// to be expanded, as paths() does in the tests below, before it is compared with the log.
std::string randomNote(const char *kind, s32 rows, s32 chr, s32 threshold, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr_rows=" + std::to_string(rows)
			+ " source_chr=" + std::to_string(chr) + " threshold=" + std::to_string(threshold) + " label=7 branch="
			+ std::to_string(branch) + " source={ai} backend=graph.ai.control.random+ai/ailists.json";
}

// list is unsigned so that an id such as 0x8001 prints as 32769 and not as a negative number.
// applied is 0 when no character was there to receive the list; rows is then 0 and chr is -1.
std::string listNote(const char *kind, s32 rows, s32 chr, u32 list, s32 applied)
{
	return std::string("SCENARIO.GRAPH: AI action ") + kind + " chr_rows=" + std::to_string(rows) + " source_chr="
			+ std::to_string(chr) + " list=" + std::to_string(list) + " applied=" + std::to_string(applied)
			+ " source={ai} backend=graph.ai.action.list_control+ai/ailists.json";
}

// opcode is passed as text to keep its leading zeros, for example "00d8".
std::string noopNote(const char *opcode, s32 len)
{
	return std::string("SCENARIO.GRAPH: AI action noop opcode=") + opcode + " len=" + std::to_string(len)
			+ " source={ai} backend=graph.ai.action.debug_noop+ai/ailists.json";
}

/* The running character with its last draw. */
airows::Setup drew(s32 chrnum, u8 value)
{
	// The comparisons test the draw a character already holds, so storing a value here decides
	// their outcome without touching the generator.
	return runsWith(chrnum, [value](aigate::World &, chrdata *c) { c->random = value; });
}

/* No character, the world's hovercar running and the generator at SEED. */
airows::Setup hovercarRuns()
{
	// The character pointer is left as the caller set it, which is null in the tests below.
	// Seeding happens inside the setup, so nothing can draw between the seed and the handler.
	return [](aigate::World &w, chrdata **, chopperobj **hovercar) {
		*hovercar = w.hovercar;
		rngSetSeed(SEED);
	};
}

std::function<void(aigate::World &)> randomIs(s32 chrnum, u8 value)
{
	// Looks the character up again after the run by number, so the check needs no pointer from the
	// setup.
	return [chrnum, value](aigate::World &w) { EXPECT_EQ(w.chr(chrnum)->random, value); };
}

std::vector<Row> randomRows()
{
	std::vector<Row> r;
	// Taken once while the table is built. The rows below derive their expected result from it and
	// do not hardcode what the generator yields.
	const u8 drawn = firstDraw();
	auto seeded = runsWith(C10, [](aigate::World &, chrdata *c) {
		// Clearing the old value first lets a handler that stores no draw show up as 0 instead of
		// passing on a leftover.
		c->random = 0;
		rngSetSeed(SEED);
	});
	// A row reads: name, list, setup, expected calls, how the run ends, note, expected reports,
	// whether the graph is inactive, and a check on the world afterwards. Here the legacy path has
	// to store the same byte as the active graph does in the next row.
	r.push_back({ "random: inactive, legacy path", "random", seeded, {}, End::Consumed, "", {}, true,
			randomIs(C10, drawn) });
	r.push_back({ "random: the running character draws", "random", seeded, {}, End::Consumed,
			"SCENARIO.GRAPH: AI action random chr_rows=6 source_chr=10 value=" + std::to_string(drawn)
					+ " source={ai} backend=graph.ai.control.random+ai/ailists.json",
			{}, false, randomIs(C10, drawn) });
	// With nobody running there is nowhere to store a draw, so the gate reports it, writes no note
	// and still steps over the command.
	r.push_back({ "random: without a character it only consumes", "random", nobody(), {}, End::Consumed, "",
			{ "missing runtime character" } });
	r.push_back({ "random: a legacy character draws too", "random", runs(LEGACY_CHR), {}, End::Consumed, "-", {} });

	r.push_back({ "if_random_less_than: inactive", "if_random_less_than_41", drew(C10, 40), {}, End::Taken, "", {},
			true });
	r.push_back({ "if_random_less_than: 40 < 41", "if_random_less_than_41", drew(C10, 40), {}, End::Taken,
			randomNote("if_random_less_than", 6, 10, 41, 1), {} });
	// The comparison is strict: 40 < 40 is false, so the run goes on behind the command and the
	// note says branch=0.
	r.push_back({ "if_random_less_than: 40 is not below 40", "if_random_less_than_40", drew(C10, 40), {},
			End::Consumed, randomNote("if_random_less_than", 6, 10, 40, 0), {} });
	// A draw of 0 is the smallest there is, and 0 < 0 is still false, so this threshold can't be
	// met.
	r.push_back({ "if_random_less_than: threshold 0 never branches for a character", "if_random_less_than_0",
			drew(C10, 0), {}, End::Consumed, randomNote("if_random_less_than", 6, 10, 0, 0), {} });
	r.push_back({ "if_random_greater_than: 40 > 0", "if_random_greater_than_0", drew(C10, 40), {}, End::Taken,
			randomNote("if_random_greater_than", 6, 10, 0, 1), {} });
	// 255 is the largest byte, and 255 > 255 is false, so no draw gets past this threshold.
	r.push_back({ "if_random_greater_than: 255 is never exceeded", "if_random_greater_than_255", drew(C10, 255), {},
			End::Consumed, randomNote("if_random_greater_than", 6, 10, 255, 0), {} });
	r.push_back({ "if_random_greater_than: inactive", "if_random_greater_than_40", drew(C10, 41), {}, End::Taken, "",
			{}, true });
	// Nobody and no vehicle runs: the optional character passes and nothing holds.
	r.push_back({ "if_random_less_than: nobody runs", "if_random_less_than_255", nobody(), {}, End::Consumed,
			randomNote("if_random_less_than", 0, -1, 255, 0), {} });
	// A hovercar draws anew: the first draw after SEED decides.
	r.push_back({ "if_random_less_than: a hovercar below its draw", "if_random_less_than_255", hovercarRuns(), {},
			drawn < 255 ? End::Taken : End::Consumed,
			randomNote("if_random_less_than", 0, -1, 255, drawn < 255 ? 1 : 0), {} });
	// A draw of 0 would fail the test 0 > 0, so both the end and the branch in the note follow the
	// actual draw. The note has chr_rows=0 and source_chr=-1 because no character took part.
	r.push_back({ "if_random_greater_than: a hovercar above 0", "if_random_greater_than_0", hovercarRuns(), {},
			drawn > 0 ? End::Taken : End::Consumed, randomNote("if_random_greater_than", 0, -1, 0, drawn > 0 ? 1 : 0),
			{} });
	// The legacy path draws for a hovercar as well, so from the same seed it has to end the same
	// way, just without a note.
	r.push_back({ "if_random_greater_than: a hovercar, inactive", "if_random_greater_than_0", hovercarRuns(), {},
			drawn > 0 ? End::Taken : End::Consumed, "", {}, true });
	return r;
}

std::vector<Row> debugRows()
{
	std::vector<Row> r;
	r.push_back({ "print: inactive", "print_hi", runs(C10), {}, End::Consumed, "", {}, true });
	// The offset after the run is 5: two bytes of command number, then 'h', 'i' and the zero. The
	// note's len has to give the same number.
	r.push_back({ "print: 2 + the text + its terminator", "print_hi", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action print len=5 source={ai} backend=graph.ai.action.debug_noop+ai/ailists.json", {},
			false, [](aigate::World &) { EXPECT_EQ(g_Vars.aioffset, 5u); } });
	r.push_back({ "print: an empty text consumes 3", "print_empty", nobody(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action print len=3 source={ai} backend=graph.ai.action.debug_noop+ai/ailists.json", {},
			false, [](aigate::World &) { EXPECT_EQ(g_Vars.aioffset, 3u); } });
	// len is the whole command: two bytes of number plus the operands registered in Lists. 0091
	// has none and takes 2, 00d8 has one and takes 3, 01bb has two and takes 4.
	struct NoOp {
		const char *list, *opcode;
		s32 len;
	};
	const NoOp noops[] = { { "noop_0091", "0091", 2 }, { "noop_00d8", "00d8", 3 }, { "noop_00d9", "00d9", 3 },
		{ "noop_00db", "00db", 3 }, { "noop_010d", "010d", 2 }, { "noop_0100", "0100", 3 }, { "noop_0101", "0101", 3 },
		{ "noop_016c", "016c", 2 }, { "noop_01bb", "01bb", 4 } };
	for (const auto &[list, opcode, len] : noops) {
		r.push_back({ "noop: inactive", list, nobody(), {}, End::Consumed, "", {}, true });
		// len is captured by value because the check runs after this loop has moved on to the next
		// entry.
		r.push_back({ "noop: consumes its length and names itself", list, runs(C10), {},
				End::Consumed, noopNote(opcode, len), {}, false, [len](aigate::World &) {
					EXPECT_EQ(g_Vars.aioffset, (u32)len);
				} });
	}
	return r;
}

// Ties a command to the field it has to write. kind is its name in the note, list its name in
// Lists, field a pointer to the chrdata member, and id the value its operands encode.
struct ListField {
	const char *kind;
	const char *list;
	s16 chrdata::*field;
	u16 id;
};

// Every entry has its own id and field, so a command that wrote a neighbour's field would fail
// listsAre twice: once for the field left at -1 and once for the one that was changed.
const ListField kListFields[] = {
	{ "set_shot_list", "set_shot_list", &chrdata::aishotlist, 0x0401 },
	{ "set_punch_dodge_list", "set_punch_dodge_list", &chrdata::aipunchdodgelist, 0x0402 },
	{ "set_shooting_at_me_list", "set_shooting_at_me_list", &chrdata::aishootingatmelist, 0x0403 },
	{ "set_dark_room_list", "set_dark_room_list", &chrdata::aidarkroomlist, 0x0404 },
	{ "set_player_dead_list", "set_player_dead_list", &chrdata::aiplayerdeadlist, 0x0405 },
};

/* Every special list of chrnum: only field holds id, the others keep -1. */
std::function<void(aigate::World &)> listsAre(s32 chrnum, s16 chrdata::*field, s16 id)
{
	// Meaningful only after listsCleared has put -1 into the five fields. The pointer to member is
	// compared with the table's to tell the one expected to change from the rest.
	return [chrnum, field, id](aigate::World &w) {
		const chrdata *c = w.chr(chrnum);
		for (const ListField &f : kListFields) {
			EXPECT_EQ(c->*f.field, f.field == field ? id : (s16)-1) << f.kind;
		}
	};
}

// Sets the known starting value that listsAre relies on for the fields that must not change.
airows::Setup listsCleared(s32 chrnum)
{
	return runsWith(chrnum, [](aigate::World &, chrdata *c) {
		for (const ListField &f : kListFields) {
			c->*f.field = -1;
		}
	});
}

std::vector<Row> listRows()
{
	std::vector<Row> r;
	for (const ListField &f : kListFields) {
		r.push_back({ f.kind, f.list, listsCleared(C10), {}, End::Consumed, listNote(f.kind, 6, 10, f.id, 1), {},
				false, listsAre(C10, f.field, (s16)f.id) });
		r.push_back({ "inactive", f.list, listsCleared(C10), {}, End::Consumed, "", {}, true,
				listsAre(C10, f.field, (s16)f.id) });
		// Having no runner is not an error here: no report is expected, and the note itself
		// records that nothing was set, with applied=0.
		r.push_back({ "nobody runs: nothing set, consumed", f.list, nobody(), {}, End::Consumed,
				listNote(f.kind, 0, -1, f.id, 0), {} });
	}
	// The id is 16 bits; the field keeps its bits.
	r.push_back({ "set_shot_list: an id above 0x7fff", "set_shot_list_high", listsCleared(C10), {}, End::Consumed,
			listNote("set_shot_list", 6, 10, 0x8001, 1), {}, false,
			listsAre(C10, &chrdata::aishotlist, (s16)0x8001) });
	return r;
}

/* Two stage lists, 1025 and 1026, that ailistFindById finds. */
u8 kListA[] = { 0x00, 0x03, 0x00, 0x04 };
// The contents differ from kListA, but the tests compare addresses: g_Vars.ailist or a character's
// ailist has to point at exactly this array.
u8 kListB[] = { 0x00, 0x03, 0x00, 0x03, 0x00, 0x04 };
// The ids match the operands 0x0401 and 0x0402 used in Lists. The null entry ends the table and is
// not part of the count of 2 that stageLists stores.
ailist kStageLists[] = { { kListA, 1025 }, { kListB, 1026 }, { nullptr, 0 } };

void stageLists()
{
	g_StageSetup.ailists = kStageLists;
	g_NumLvAilists = 2;
}

// Installs the tables before running more, so the wrapped setup can already rely on them or
// replace them.
airows::Setup withStageLists(airows::Setup more)
{
	return [more](aigate::World &w, chrdata **chr, chopperobj **hovercar) {
		stageLists();
		more(w, chr, hovercar);
	};
}

std::vector<Row> switchRows()
{
	std::vector<Row> r;
	const std::string setListNote = "SCENARIO.GRAPH: AI action set_list target=11 chr_rows=6 target_chr=11 list=1025 "
									"source={ai} backend=graph.ai.action.list_control+ai/ailists.json";
	// Giving another character a list also rewinds it to offset 0 and wakes it; a leftover offset
	// would point into the middle of the new list.
	auto elevenRuns = [](u8 *list) {
		return [list](aigate::World &w) {
			const chrdata *c = w.chr(C10 + 1);
			EXPECT_EQ(c->ailist, list);
			EXPECT_EQ(c->aioffset, 0);
			EXPECT_EQ(c->sleep, 0);
		};
	};
	// Character 11 starts with sleep 9 and offset 6, so the zeros expected by elevenRuns can only
	// come from the command.
	auto asleep = withStageLists(runsWith(C10, [](aigate::World &w, chrdata *) {
		chrdata *c = w.chr(C10 + 1);
		c->sleep = 9;
		c->aioffset = 6;
	}));
	// The run ends as consumed because the switch concerns character 11; character 10 carries on
	// with its own list.
	r.push_back({ "set_list: another character", "set_list_other", asleep, {}, End::Consumed, setListNote, {}, false,
			elevenRuns(kListA) });
	r.push_back({ "set_list: inactive", "set_list_other", asleep, {}, End::Consumed, "", {}, true,
			elevenRuns(kListA) });
	// Id 2000 resolves to nothing: ailist becomes null, while offset and sleep are reset as for a
	// known id.
	r.push_back({ "set_list: an id no list has leaves the list null", "set_list_unknown", asleep, {}, End::Consumed,
			"-", {}, false, elevenRuns(nullptr) });
	// Unlike set_list, this stores the id itself and not a pointer, so the list is looked up when
	// return_list runs.
	r.push_back({ "set_return_list: another character", "set_return_list_other", runs(C10), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action set_return_list target=11 chr_rows=6 source_chr=10 target_chr=11 "
			"vehicle_rows=0 source_vehicle_type=-1 list=1026 source={ai} objects={objects} "
			"backend=graph.ai.action.list_control+ai/ailists.json+objects.json",
			{}, false, [](aigate::World &w) { EXPECT_EQ(w.chr(C10 + 1)->aireturnlist, 1026); } });
	r.push_back({ "set_return_list: the running character", "set_return_list_self", runs(C10), {}, End::Consumed,
			"-", {}, false, [](aigate::World &w) { EXPECT_EQ(w.chr(C10)->aireturnlist, 1026); } });
	// Finds the character by number in w.slots and compares the id left in its return list.
	auto proplessKeeps = [](s16 expected) {
		return [expected](aigate::World &w) {
			for (chrdata &c : w.slots) {
				if (c.chrnum == aigate::PROPLESS_CHR) {
					EXPECT_EQ(c.aireturnlist, expected);
				}
			}
		};
	};
	// Clears the return lists first, so that "kept" has a known value, -1, which differs from the
	// 1026 the command carries.
	auto proplessCleared = runsWith(C10, [](aigate::World &w, chrdata *) {
		for (chrdata &c : w.slots) {
			c.aireturnlist = -1;
		}
	});
	// This row and the next are a deliberate difference: with the graph active a target without a
	// prop is passed over and keeps -1, while the legacy path writes 1026.
	r.push_back({ "set_return_list: a character without a prop keeps its list", "set_return_list_propless",
			proplessCleared, {}, End::Consumed, "-", {}, false, proplessKeeps(-1) });
	r.push_back({ "set_return_list: the legacy path sets it", "set_return_list_propless", proplessCleared, {},
			End::Consumed, "", {}, true, proplessKeeps(1026) });
	// The operand names character 11, yet with the hovercar running it is the hovercar's own
	// return list that receives the id.
	r.push_back({ "set_return_list: the running hovercar", "set_return_list_other",
			[](aigate::World &w, chrdata **, chopperobj **hovercar) { *hovercar = w.hovercar; }, {}, End::Consumed,
			"-", {}, false, [](aigate::World &w) { EXPECT_EQ(w.hovercar->aireturnlist, 1026); } });
	return r;
}

// Adds a check for commands that replace the running list. Their result is a new list pointer with
// offset 0, which is neither a jump to a label nor a step past the command.
class ScenarioAiListGates : public airows::RowTest {
protected:
	/* Runs list with the graph inactive and active: where the run goes on (list and offset), in both. */
	void expectRunGoesOn(const std::string &list, const airows::Setup &setup, const u8 *expected,
			const std::string &note)
	{
		SCOPED_TRACE(list);
		for (int active = 0; active < 2; active++) {
			// A new world per pass keeps the inactive run from influencing the active one.
			freshWorld(active != 0);
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			withStageLists(setup)(world, &chr, &hovercar);
			// Set after the setup, so only lines logged by the handler are counted.
			LogMark mark;
			runHandler(list, chr, hovercar);
			EXPECT_EQ(g_Vars.ailist, expected) << "active=" << active;
			EXPECT_EQ(g_Vars.aioffset, 0u) << "active=" << active;
			// The note belongs to the active graph: one line there and none on the legacy path,
			// although both have to land in the same place.
			EXPECT_EQ(scnstage::count(mark, paths(note)), active ? 1u : 0u) << note;
			EXPECT_EQ(reasons(mark), std::vector<std::string>());
		}
	}
};

TEST_F(ScenarioAiListGates, RandomRows)
{
	runRows(randomRows());
}

TEST_F(ScenarioAiListGates, PrintAndNoOpRows)
{
	runRows(debugRows());
}

TEST_F(ScenarioAiListGates, SpecialListRows)
{
	runRows(listRows());
}

TEST_F(ScenarioAiListGates, SetListAndReturnListRows)
{
	runRows(switchRows());
}

// The list is registered with CHRREF_SELF, which the note prints as target=253. The runner is not
// reported as a looked-up character, hence chr_rows=0 and target_chr=-1.
TEST_F(ScenarioAiListGates, SetList253RestartsTheRunningListAtTheStartOfTheNewOne)
{
	expectRunGoesOn("set_list_self", runs(C10), kListB,
			"SCENARIO.GRAPH: AI action set_list target=253 chr_rows=0 target_chr=-1 list=1026 source={ai} "
			"backend=graph.ai.action.list_control+ai/ailists.json");
}

TEST_F(ScenarioAiListGates, ReturnListGoesToTheRunnersReturnList)
{
	const std::string chrNote = "SCENARIO.GRAPH: AI action return_list chr_rows=6 source_chr=10 vehicle_rows=0 "
								"source_vehicle_type=-1 list=1025 source={ai} objects={objects} "
								"backend=graph.ai.action.list_control+ai/ailists.json+objects.json";
	// The stored id 1025 is resolved through kStageLists to kListA.
	expectRunGoesOn("return_list", runsWith(C10, [](aigate::World &, chrdata *c) { c->aireturnlist = 1025; }), kListA,
			chrNote);
	// Nothing runs: no list, as on the legacy path.
	expectRunGoesOn("return_list", nobody(), nullptr,
			"SCENARIO.GRAPH: AI action return_list chr_rows=0 source_chr=-1 vehicle_rows=0 source_vehicle_type=-1 "
			"list=-1 source={ai} objects={objects} backend=graph.ai.action.list_control+ai/ailists.json+objects.json");
}

// A hovercar keeps its own return list. Id 1026 has to lead to kListB with no character running at
// all.
TEST_F(ScenarioAiListGates, ReturnListOfTheRunningHovercar)
{
	for (int active = 0; active < 2; active++) {
		freshWorld(active != 0);
		stageLists();
		world.hovercar->aireturnlist = 1026;
		LogMark mark;
		runHandler("return_list", nullptr, world.hovercar);
		EXPECT_EQ(g_Vars.ailist, kListB) << "active=" << active;
		EXPECT_EQ(g_Vars.aioffset, 0u);
		EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI action return_list "), active ? 1u : 0u);
	}
}

// The no-ops share one logged flag. The first to run, 00d8, is named in the note and the later
// ones stay silent until an activation clears the flag, after which 01bb can be the one named.
TEST_F(ScenarioAiListGates, TheNineNoOpsShareOneNoteNamingTheFirst)
{
	LogMark mark;
	for (const char *list : { "noop_00d8", "noop_0091", "noop_01bb", "noop_016c" }) {
		runHandler(list, world.chr(C10), nullptr);
	}
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI action noop "), 1u);
	EXPECT_EQ(scnstage::count(mark, paths(noopNote("00d8", 3))), 1u);
	EXPECT_EQ(S().ai_action_noop_logged, 1);
	aitest::reactivate();
	world.build();
	LogMark again;
	runHandler("noop_01bb", world.chr(C10), nullptr);
	EXPECT_EQ(scnstage::count(again, paths(noopNote("01bb", 4))), 1u);
}

TEST_F(ScenarioAiListGates, ANodeCountOtherThanOneIsReportedAndTheGateGoesOn)
{
	struct Case {
		const char *list;
		// Points at the node counter belonging to the gate, so the loop can spoil exactly that
		// one.
		s32 scenario_source_graph_state::*count;
		const char *reason;
		const char *note;
	};
	const Case cases[] = {
		{ "random", &scenario_source_graph_state::level_ai_random_node_count,
				"missing scenario.ai.action.random node", "SCENARIO.GRAPH: AI action random " },
		{ "if_random_less_than_41", &scenario_source_graph_state::level_ai_if_random_less_than_node_count,
				"missing scenario.ai.condition.if_random_less_than node",
				"SCENARIO.GRAPH: AI condition if_random_less_than " },
		{ "print_hi", &scenario_source_graph_state::level_ai_print_node_count, "missing scenario.ai.action.print node",
				"SCENARIO.GRAPH: AI action print " },
		{ "noop_0091", &scenario_source_graph_state::level_ai_noop_node_count, "missing scenario.ai.action.noop node",
				"SCENARIO.GRAPH: AI action noop " },
		{ "set_dark_room_list", &scenario_source_graph_state::level_ai_set_dark_room_list_node_count,
				"missing scenario.ai.action.set_dark_room_list node",
				"SCENARIO.GRAPH: AI action set_dark_room_list " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.list);
		freshWorld();
		// Two nodes are as wrong as none, and the report uses the same "missing" text for both. It
		// does not stop the gate: the note is still written once.
		S().*c.count = 2;
		LogMark mark;
		runHandler(c.list, world.chr(C10), nullptr);
		EXPECT_EQ(reasons(mark), std::vector<std::string>({ c.reason }));
		EXPECT_EQ(mark.count(c.note), 1u);
		// At least, not equal: a condition may jump ahead to its label, which leaves an offset
		// beyond the command's own length.
		EXPECT_GE(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
	}
}

/* Once a random gate's note is written its character check is asked inline: every refusal, report, offset and draw
 * stays as with the note unwritten. */
TEST_F(ScenarioAiListGates, OnceTheNoteIsWrittenTheRandomGatesAnswerAsBefore)
{
	using G = scenario_source_graph_state;
	// Names a gate's list, the flag that says its note was written, and its node counter, so that
	// a case can be applied to any of the three gates.
	struct Gate {
		const char *list;
		s32 G::*logged;
		s32 G::*nodes;
	};
	const Gate gates[] = {
		{ "random", &G::ai_action_random_logged, &G::level_ai_random_node_count },
		{ "if_random_less_than_41", &G::ai_condition_if_random_less_than_logged,
				&G::level_ai_if_random_less_than_node_count },
		{ "if_random_greater_than_40", &G::ai_condition_if_random_greater_than_logged,
				&G::level_ai_if_random_greater_than_node_count },
	};
	// more runs after setup and can damage the active graph state for one gate, for example by
	// emptying a path or changing a node count.
	struct Case {
		const char *name;
		airows::Setup setup;
		std::function<void(const Gate &)> more;
	};
	const Case cases[] = {
		{ "a source character", drew(C10, 40), [](const Gate &) {} },
		{ "a character the sources do not back", drew(LEGACY_CHR, 40), [](const Gate &) {} },
		{ "no running character", nobody(), [](const Gate &) {} },
		{ "the running hovercar", hovercarRuns(), [](const Gate &) {} },
		{ "the graph inactive", drew(C10, 40), [](const Gate &) { s_ActiveScenarioGraphs.level_graph_active = 0; } },
		{ "no AI lists", drew(C10, 40), [](const Gate &) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; } },
		{ "no AI lists, no running character", nobody(),
				[](const Gate &) { s_ActiveScenarioGraphs.ai_lists_path[0] = '\0'; } },
		{ "no node", drew(C10, 40), [](const Gate &g) { s_ActiveScenarioGraphs.*g.nodes = 0; } },
		{ "two nodes", drew(C10, 40), [](const Gate &g) { s_ActiveScenarioGraphs.*g.nodes = 2; } },
	};
	// Runs one gate in one case and flattens what can be observed into strings, so two runs
	// compare as a whole and a mismatch prints readably.
	auto run = [this](const Gate &g, const Case &c, bool noted) {
		freshWorld();
		rngSetSeed(SEED);
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		c.setup(world, &chr, &hovercar);
		c.more(g);
		if (noted) {
			// Setting the flag by hand stands for an earlier note and avoids a first run that
			// would itself draw or change the character.
			S().*g.logged = 1;
		}
		LogMark mark;
		runHandler(g.list, chr, hovercar);
		std::vector<std::string> out = reasons(mark);
		out.push_back("offset " + std::to_string(g_Vars.aioffset));
		out.push_back("random " + std::to_string(chr ? chr->random : -1));
		// The generator's next value reveals how often the gate drew: one draw more or less shifts
		// the sequence.
		out.push_back("next draw " + std::to_string(rngRandom()));
		return out;
	};
	for (const Gate &g : gates) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(g.list) + ": " + c.name);
			// Nothing absolute is expected here. The run without the flag is the reference for the
			// run with it, refusals included.
			EXPECT_EQ(run(g, c, true), run(g, c, false));
		}
	}
}

/* The offset, the character's draw and lists, the calls and the generator's next draw, graph inactive and active. */
TEST_F(ScenarioAiListGates, TheSameAsLegacyRowsMakeTheSameCallsOffsetsFieldsAndDraws)
{
	// Holds cases where both paths must agree. A return list for a character without a prop is
	// left out, because there the two differ by design.
	const std::vector<std::pair<std::string, airows::Setup>> cases = {
		{ "random", runs(C10) },
		{ "random", nobody() },
		{ "random", hovercarRuns() },
		{ "if_random_less_than_41", drew(C10, 40) },
		{ "if_random_less_than_40", drew(C10, 40) },
		{ "if_random_greater_than_40", drew(C10, 41) },
		{ "if_random_less_than_255", hovercarRuns() },
		{ "if_random_greater_than_0", hovercarRuns() },
		{ "if_random_greater_than_0", nobody() },
		{ "print_hi", runs(C10) },
		{ "print_empty", nobody() },
		{ "noop_0091", runs(C10) },
		{ "noop_00d8", runs(C10) },
		{ "noop_01bb", nobody() },
		{ "set_list_other", withStageLists(runs(C10)) },
		{ "set_list_unknown", runs(C10) },
		{ "set_return_list_other", runs(C10) },
		{ "set_return_list_self", runs(C10) },
		{ "set_shot_list", listsCleared(C10) },
		{ "set_shot_list_high", listsCleared(C10) },
		{ "set_punch_dodge_list", listsCleared(C10) },
		{ "set_shooting_at_me_list", listsCleared(C10) },
		{ "set_dark_room_list", nobody() },
		{ "set_player_dead_list", listsCleared(C10) },
	};
	for (const auto &[list, setup] : cases) {
		SCOPED_TRACE(list);
		std::vector<std::string> traces[2];
		u32 offsets[2] = {};
		u32 nextDraw[2] = {};
		std::vector<s32> fields[2];
		for (int active = 0; active < 2; active++) {
			freshWorld(active != 0);
			rngSetSeed(SEED);
			chrdata *chr = nullptr;
			chopperobj *hovercar = nullptr;
			setup(world, &chr, &hovercar);
			runHandler(list, chr, hovercar);
			// Copied out before the next pass builds its world.
			traces[active] = aigate::fakes().calls;
			offsets[active] = g_Vars.aioffset;
			// This draw changes the generator, so it has to come after the handler has finished.
			nextDraw[active] = rngRandom();
			const chrdata *c = world.chr(C10);
			const chrdata *d = world.chr(C10 + 1);
			// Both characters are recorded in every case, whoever runs. The list pointer is
			// reduced to whether it is kListA so that it fits among the integers.
			fields[active] = { c->random, c->aishotlist, c->aipunchdodgelist, c->aishootingatmelist,
				c->aidarkroomlist, c->aiplayerdeadlist, c->aireturnlist, d->aireturnlist, d->aioffset, d->sleep,
				d->ailist == kListA };
		}
		EXPECT_EQ(traces[0], traces[1]);
		EXPECT_EQ(offsets[0], offsets[1]);
		EXPECT_EQ(nextDraw[0], nextDraw[1]) << "a gate drew more or less than the legacy path";
		EXPECT_EQ(fields[0], fields[1]);
	}
}

} // namespace
