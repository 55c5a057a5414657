// The gates of orders, actions, the squad's action, listening, talking, injuries, a player's ammunition, targets, the
// preset's team and the race through the character library's handlers, as a table: per gate the inactive graph (the
// legacy path), a success with its note, the refusals and the differences from the legacy path; then the notes once
// per activation, the node checks and the differential with the legacy path.
#include "scenario_ai_rows_test_util.h"

#include "game/chrai.h"

namespace {

using airows::End;
using airows::nobody;
using airows::Row;
using airows::runs;
using airows::runsWith;
using aigate::LEGACY_CHR;
using aigate::PLAYER_CHR;
using aigate::SOURCE_CHR_FIRST;
using json = nlohmann::json;

// The source characters have consecutive numbers from 10, so the notes below print these four as
// 10 to 13.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 C12 = SOURCE_CHR_FIRST + 2;
constexpr s32 C13 = SOURCE_CHR_FIRST + 3;
constexpr s32 UNKNOWN = 77;
// A selector and not a character's own number: in the target rows 248 resolves to the player's
// character 0.
constexpr s32 VAREK = 248;
// The top bit of chrflags, which if_chr_injured_target clears when it finds it set.
constexpr u32 INJURED = 0x80000000u;

/* The ammunition each player holds of type 3 (the wrapped count), and who was asked. */
std::map<s32, s32> s_Ammo;

} // namespace

// Replaces the real count through the linker's wrap option. The answer depends on the current
// player and not on the ammunition type, so a gate that forgets to switch players gets the wrong
// number. A player without an entry holds 0.
extern "C" s32 __wrap_bgunGetAmmoCount(s32 ammotype)
{
	// The player is part of the recorded text, for example "bgunGetAmmoCount(3)@player1", so the
	// rows can prove as whom the count was asked.
	if (aigate::fakes().record) {
		aigate::fakes().calls.push_back("bgunGetAmmoCount(" + std::to_string(ammotype) + ")@player"
				+ std::to_string(g_Vars.currentplayernum));
	}
	auto it = s_Ammo.find(g_Vars.currentplayernum);
	return it == s_Ammo.end() ? 0 : it->second;
}

namespace {

// Registers the lists before main, as googletest needs its environments before the run starts. The
// last parameter byte of every list is the label 7, where a true condition branches to.
struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("orders", { 0x0134, { 0, 3, 7 } });
		// 0xff is -1 as a signed byte, to pin down how both sides of the comparison are widened.
		addList("orders_ff", { 0x0134, { 0, 0xff, 7 } });
		addList("has_orders", { 0x0135, { 7 } });
		addList("squad_action", { 0x0137, { 2, 7 } });
		// One list per number and command, named like "injured_11": 11 is in the setup rows, 100
		// is in the world but not in the rows, and 77 does not exist.
		for (int id : { C11, LEGACY_CHR, UNKNOWN }) {
			addList("listening_" + std::to_string(id), { 0x0149, { id, 4, 0, 7 } });
			addList("injured_" + std::to_string(id), { 0x0165, { id, 7 } });
			addList("human_" + std::to_string(id), { 0x011e, { id, 7 } });
			addList("zozevo_" + std::to_string(id), { 0x011f, { id, 7 } });
			addList("not_talking_" + std::to_string(id), { 0x01a7, { id, 7 } });
		}
		// The third byte turns on the conversation test. Character 77 does not exist, so this list
		// shows that the number is then not looked up.
		addList("listening_conv", { 0x0149, { UNKNOWN, 4, 1, 7 } });
		addList("listening_conv_11", { 0x0149, { C11, 4, 1, 7 } });
		addList("not_listening", { 0x014b, { 7 } });
		addList("action", { 0x0166, { 2, 7 } });
		for (int id : { PLAYER_CHR, PLAYER_CHR + 1, C11, UNKNOWN }) {
			addList("ammo_" + std::to_string(id), { 0x00eb, { id, 3, 5, 7 } });
		}
		// A quantity of -1, below any count a player can hold.
		addList("ammo_minus_1", { 0x00eb, { PLAYER_CHR, 3, 0xff, 7 } });
		addList("target", { 0x0108, { C11, C12, 0, 7 } });
		// The third byte asks for any target at all, and the second character number is then not
		// used.
		addList("target_any", { 0x0108, { C11, 0, 1, 7 } });
		addList("target_varek", { 0x0108, { VAREK, C12, 0, 7 } });
		addList("target_player", { 0x0108, { PLAYER_CHR, C12, 0, 7 } });
		addList("target_player_any", { 0x0108, { PLAYER_CHR, 0, 1, 7 } });
		addList("target_unknown", { 0x0108, { C11, UNKNOWN, 0, 7 } });
		addList("target_of_unknown", { 0x0108, { UNKNOWN, C12, 0, 7 } });
		addList("presets_team", { 0x010c, { 1, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";
// A character named by number outside the setup rows: the gates that give this text refuse, with
// no branch and no note. The next text is a report after which the condition is still tested.
const std::string LEGACY_REF = "runtime character id 100 does not point at a source character row";
const std::string LEGACY_PTR = "runtime character pointer is not source-derived";
const std::string BACKEND = " source={ai} backend=graph.ai.condition.intent_status+ai/ailists.json";

/* A stand-in model: the gates and the legacy paths only ask whether a character has one. */
alignas(16) u8 s_Model[64];

// All characters share this one address. It must not be followed, since there is no model behind
// it.
model *aModel()
{
	return reinterpret_cast<model *>(s_Model);
}

std::string n(s32 v)
{
	return std::to_string(v);
}

// A setting on the running character itself. The callback is copied into the setup, which runs
// later.
airows::Setup with(s32 chrnum, std::function<void(chrdata *)> more)
{
	return runsWith(chrnum, [more](aigate::World &, chrdata *c) { more(c); });
}

/* The running character 10 and a setting on character chrnum. */
airows::Setup other(s32 chrnum, std::function<void(chrdata *)> more)
{
	// The character is looked up when the setup runs and not here, because each run has its own
	// world.
	return runsWith(C10, [chrnum, more](aigate::World &w, chrdata *) { more(w.chr(chrnum)); });
}

// The note of a condition on the running character. The middle part brings its own leading space,
// and chr is -1 when there is no usable running character.
std::string actorNote(const char *kind, const std::string &middle, s32 rows, s32 chr, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr_rows=" + n(rows) + " source_chr=" + n(chr)
			+ middle + " label=7 branch=" + n(branch) + BACKEND;
}

// The note of a condition on a character named by number: chr is the number in the list and target
// the character found for it, or -1.
std::string refNote(const char *kind, s32 chr, s32 rows, s32 target, s32 branch)
{
	return std::string("SCENARIO.GRAPH: AI condition ") + kind + " chr=" + n(chr) + " chr_rows=" + n(rows)
			+ " target_chr=" + n(target) + " label=7 branch=" + n(branch) + BACKEND;
}

/* Squad 3 of the running character 10: the members in order (-2 ended by the fake), each with a model, friends of
 * 10 by team 1, doing action 2 unless changed after. */
airows::Setup squad(std::vector<s16> ids, std::function<void(aigate::World &)> more = nullptr)
{
	return runsWith(C10, [ids, more](aigate::World &w, chrdata *c) {
		c->squadron = 3;
		c->team = 1;
		c->model = aModel();
		for (s16 id : ids) {
			// The squad may hold numbers the world does not know, such as 77. They stay in the
			// list but have nothing to set.
			if (chrdata *m = w.chr(id)) {
				m->model = aModel();
				m->team = 1;
				m->myaction = 2;
			}
		}
		// The list is stored under 3, the number given to the running character's squadron above.
		// If the two differ the walk finds no members.
		aigate::squadFakes().squadrons[3] = ids;
		// Runs last, so a row can take the model, team or action away from a member again.
		if (more) {
			more(w);
		}
	});
}

// checked is the number of members the walk looked at, up to and including the one that made it
// true.
std::string squadNote(s32 checked, s32 branch, s32 rows = 6, s32 chr = C10)
{
	return "SCENARIO.GRAPH: AI condition if_chr_in_squadron_doing_action chr_rows=" + n(rows) + " source_chr=" + n(chr)
			+ " checked=" + n(checked) + " action=2 label=7 branch=" + n(branch) + BACKEND;
}

std::string listeningNote(s32 chr, s32 rows, s32 target, s32 check, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_chr_listening chr=" + n(chr) + " chr_rows=" + n(rows) + " target_chr="
			+ n(target) + " listening=4 check_convtalk=" + n(check) + " label=7 branch=" + n(branch) + BACKEND;
}

/* Player playernum's ammunition of type 3. */
airows::Setup ammo(std::map<s32, s32> counts)
{
	// The counts are put in place when the setup runs. They lie outside the world, so the tests
	// clear them between runs.
	return runsWith(C10, [counts](aigate::World &, chrdata *) { s_Ammo = counts; });
}

// player_checked tells whether the character is a player's body. If it is 0 no count is asked and
// current stays 0.
std::string ammoNote(s32 chr, s32 rows, s32 checked, s32 quantity, s32 current, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_chr_ammo_quantity_less_than chr=" + n(chr) + " chr_rows=" + n(rows)
			+ " target_chr=" + n(chr) + " player_checked=" + n(checked) + " ammo_type=3 quantity=" + n(quantity)
			+ " current=" + n(current) + " label=7 branch=" + n(branch) + BACKEND;
}

/* Character 11's target is the prop of chrnum (none for -1), its target index target_index. */
airows::Setup targeting(s32 chrnum, s32 target_index = -1)
{
	// The fake has one target prop that is not tied to a character. The player's rows therefore
	// see a matching target too, and are false for another reason.
	return runsWith(C10, [=](aigate::World &w, chrdata *) {
		aigate::squadFakes().target = chrnum < 0 ? nullptr : w.chr(chrnum)->prop;
		w.chr(C11)->target = (s16)target_index;
		// The player gets the same target index, so that "any target" would be true for him if it
		// were tested.
		w.chr(PLAYER_CHR)->target = (s16)target_index;
	});
}

// target_rows is 0 and resolved_target -1 when the target was not looked at, as in the players'
// rows.
std::string targetNote(s32 chr, s32 rows, s32 resolved, s32 target, s32 target_rows, s32 resolved_target, s32 any,
		s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_chr_target chr=" + n(chr) + " chr_rows=" + n(rows) + " resolved_chr="
			+ n(resolved) + " target_chr=" + n(target) + " target_chr_rows=" + n(target_rows)
			+ " resolved_target_chr=" + n(resolved_target) + " any=" + n(any) + " label=7 branch=" + n(branch)
			+ BACKEND;
}

/* The running character 10 (team 1) with character preset chrnum, that character of team team with a model. */
airows::Setup preset(s32 chrnum, u8 team, bool with_model = true)
{
	// The preset may be -1 or a character without a prop. Such a number is stored all the same,
	// and the character's fields are set just if the world knows it.
	return runsWith(C10, [=](aigate::World &w, chrdata *c) {
		c->team = 1;
		c->chrpreset1 = (s16)chrnum;
		if (chrdata *p = w.chr(chrnum)) {
			p->team = team;
			p->model = with_model ? aModel() : nullptr;
		}
		// Puts the player on the runner's team, so a preset that is replaced by the player ends in
		// the true branch.
		w.chr(PLAYER_CHR)->team = 1;
	});
}

std::string presetNote(s32 rows, s32 chr, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition if_compare_chr_presets_team chr_rows=" + n(rows) + " preset_chr=" + n(chr)
			+ " comparison=1 label=7 branch=" + n(branch) + BACKEND;
}

// The condition can write the runner's preset, so the rows check the field as well as the branch.
std::function<void(aigate::World &)> presetIs(s32 chrnum)
{
	return [chrnum](aigate::World &w) { EXPECT_EQ(w.chr(C10)->chrpreset1, chrnum); };
}

std::function<void(aigate::World &)> injuredBit(s32 chrnum, bool set)
{
	return [=](aigate::World &w) { EXPECT_EQ((w.chr(chrnum)->chrflags & INJURED) != 0, set); };
}

std::function<void(aigate::World &)> currentPlayerIs(s32 num)
{
	return [num](aigate::World &) { EXPECT_EQ(g_Vars.currentplayernum, num); };
}

// Inactive rows and refusals have an empty note, the others the full text. Conditions that change
// state or switch the player carry a last check of the world.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// if_orders: the running character's orders (signed bytes as the legacy path compares them)
	r.push_back({ "orders: equal", "orders", with(C10, [](chrdata *c) { c->orders = 3; }), {}, End::Taken,
			actorNote("if_orders", " order=3 current=3", 6, C10, 1) });
	r.push_back({ "orders: inactive", "orders", with(C10, [](chrdata *c) { c->orders = 3; }), {}, End::Taken, "", {},
			true });
	r.push_back({ "orders: others", "orders", with(C10, [](chrdata *c) { c->orders = 4; }), {}, End::Consumed,
			actorNote("if_orders", " order=3 current=4", 6, C10, 0) });
	// The note prints the stored byte as 255 and the order as -1, yet they compare equal, because
	// the comparison takes both as signed bytes.
	r.push_back({ "orders: 0xff is -1 on both sides", "orders_ff", with(C10, [](chrdata *c) { c->orders = 0xff; }),
			{}, End::Taken, actorNote("if_orders", " order=-1 current=255", 6, C10, 1) });
	// With nobody running the current value is -1, which is not order 3, so the condition is false
	// and still noted.
	r.push_back({ "orders: no running character, current -1", "orders", nobody(), {}, End::Consumed,
			actorNote("if_orders", " order=3 current=-1", 6, -1, 0) });
	// A running character outside the setup rows is reported by its pointer, but the test goes on
	// and can be true.
	r.push_back({ "orders: a legacy running character is reported and tested", "orders",
			with(LEGACY_CHR, [](chrdata *c) { c->orders = 3; }), {}, End::Taken,
			actorNote("if_orders", " order=3 current=3", 6, LEGACY_CHR, 1), { LEGACY_PTR } });
	// if_has_orders
	r.push_back({ "has orders", "has_orders", with(C10, [](chrdata *c) { c->orders = 9; }), {}, End::Taken,
			actorNote("if_has_orders", " current=9", 6, C10, 1) });
	r.push_back({ "has orders: inactive", "has_orders", with(C10, [](chrdata *c) { c->orders = 9; }), {}, End::Taken,
			"", {}, true });
	r.push_back({ "has orders: none", "has_orders", runs(C10), {}, End::Consumed,
			actorNote("if_has_orders", " current=0", 6, C10, 0) });
	// A character without a prop counts as no character: its orders are 9, but the note shows -1
	// for both and the branch is not taken.
	r.push_back({ "has orders: a character without a prop", "has_orders",
			with(aigate::PROPLESS_CHR, [](chrdata *c) { c->orders = 9; }), {}, End::Consumed,
			actorNote("if_has_orders", " current=-1", 6, -1, 0) });
	// if_not_listening
	r.push_back({ "not listening", "not_listening", runs(C10), {}, End::Taken,
			actorNote("if_not_listening", " current=0", 6, C10, 1) });
	r.push_back({ "not listening: inactive", "not_listening", runs(C10), {}, End::Taken, "", {}, true });
	r.push_back({ "not listening: listening", "not_listening", with(C10, [](chrdata *c) { c->listening = 4; }), {},
			End::Consumed, actorNote("if_not_listening", " current=4", 6, C10, 0) });
	// if_action
	r.push_back({ "action: equal", "action", with(C10, [](chrdata *c) { c->myaction = 2; }), {}, End::Taken,
			actorNote("if_action", " action=2 current=2", 6, C10, 1) });
	r.push_back({ "action: inactive", "action", with(C10, [](chrdata *c) { c->myaction = 2; }), {}, End::Taken, "",
			{}, true });
	r.push_back({ "action: another", "action", with(C10, [](chrdata *c) { c->myaction = 1; }), {}, End::Consumed,
			actorNote("if_action", " action=2 current=1", 6, C10, 0) });
	// A player's body is in no setup row, which gives chr_rows=0 without a report.
	r.push_back({ "action: the player's character is tested", "action",
			with(PLAYER_CHR, [](chrdata *c) { c->myaction = 2; }), {}, End::Taken,
			actorNote("if_action", " action=2 current=2", 0, PLAYER_CHR, 1) });
	// if_chr_in_squadron_doing_action
	r.push_back({ "squad: a friend doing it", "squad_action", squad({ C10, C11 }), {}, End::Taken,
			squadNote(2, 1) });
	r.push_back({ "squad: inactive", "squad_action", squad({ C10, C11 }), {}, End::Taken, "", {}, true });
	// The member is counted as checked but passed over, even though squad() gave it the wanted
	// action.
	r.push_back({ "squad: the running character itself does not count", "squad_action", squad({ C10 }), {},
			End::Consumed, squadNote(1, 0) });
	r.push_back({ "squad: another action", "squad_action",
			squad({ C11 }, [](aigate::World &w) { w.chr(C11)->myaction = 3; }), {}, End::Consumed, squadNote(1, 0) });
	// 11 has no model, 12 an actiontype of 5 and 13 another team, and 77 is not found. 0 fits and
	// ends the walk. Four are checked, since the number that finds nobody is not counted.
	r.push_back({ "squad: no model, dead, no friend or far do not count; the next member does", "squad_action",
			squad({ C11, C12, C13, UNKNOWN, 0 },
					[](aigate::World &w) {
						w.chr(C11)->model = nullptr;
						w.chr(C12)->actiontype = 5;
						w.chr(C13)->team = 2;
						w.chr(PLAYER_CHR)->model = aModel();
						w.chr(PLAYER_CHR)->team = 1;
						w.chr(PLAYER_CHR)->myaction = 2;
					}),
			{}, End::Taken, squadNote(4, 1) });
	// The distance must be strictly less than 3500.
	r.push_back({ "squad: 3500 is not nearer than 3500", "squad_action",
			squad({ C11 }, [](aigate::World &) { aigate::fakes().chrDistance = 3500.0f; }), {}, End::Consumed,
			squadNote(1, 0) });
	// checked=1 and the lack of a report for 100 both show that the walk never got to the second
	// member.
	r.push_back({ "squad: the walk stops at the first member doing it", "squad_action",
			squad({ C11, LEGACY_CHR }), {}, End::Taken, squadNote(1, 1) });
	r.push_back({ "squad: a legacy member is reported and tested", "squad_action", squad({ LEGACY_CHR, C11 }), {},
			End::Taken, squadNote(1, 1), { LEGACY_PTR } });
	r.push_back({ "squad: no squad list", "squad_action", runs(C10), {}, End::Consumed, squadNote(0, 0) });
	// Rows and checked are 0 and the character is -1, as the gate answers before it looks for a
	// squad.
	r.push_back({ "squad: no running character is false without a walk", "squad_action", nobody(), {}, End::Consumed,
			squadNote(0, 0, 0, -1) });
	// squad() prepares 10 and 11 but not 100, which then takes the place of 10 with the same
	// squadron number. The walk still visits 11, so checked is 1, and the answer is false.
	r.push_back({ "squad: a legacy running character is reported and tested", "squad_action",
			[](aigate::World &w, chrdata **chr, chopperobj **h) {
				squad({ C11 })(w, chr, h);
				*chr = w.chr(LEGACY_CHR);
				(*chr)->squadron = 3;
			},
			{}, End::Consumed, squadNote(1, 0, 6, LEGACY_CHR), { LEGACY_PTR } });
	// if_chr_listening
	r.push_back({ "listening: the character listens to 4", "listening_11", other(C11, [](chrdata *c) {
		c->listening = 4;
	}),
			{}, End::Taken, listeningNote(C11, 6, C11, 0, 1) });
	r.push_back({ "listening: inactive", "listening_11", other(C11, [](chrdata *c) { c->listening = 4; }), {},
			End::Taken, "", {}, true });
	r.push_back({ "listening: to another", "listening_11", other(C11, [](chrdata *c) { c->listening = 5; }), {},
			End::Consumed, listeningNote(C11, 6, C11, 0, 0) });
	r.push_back({ "listening: an unknown character is refused", "listening_77", runs(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "listening: a legacy character is refused", "listening_100", runs(C10), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// The conversation test looks at the running character, who is not talking, so it is true. The
	// unknown number 77 is noted with target -1 and not reported.
	r.push_back({ "listening: the conversation test needs no character of its own", "listening_conv", runs(C10), {},
			End::Taken, listeningNote(UNKNOWN, 6, -1, 1, 1) });
	r.push_back({ "listening: the running character talks", "listening_conv",
			with(C10, [](chrdata *c) { c->convtalk = 1; }), {}, End::Consumed, listeningNote(UNKNOWN, 6, -1, 1, 0) });
	// Nobody running gives false and not true, although nobody is talking.
	r.push_back({ "listening: the conversation test without a running character", "listening_conv", nobody(), {},
			End::Consumed, listeningNote(UNKNOWN, 6, -1, 1, 0) });
	// if_chr_not_talking, by literal number
	r.push_back({ "not talking", "not_talking_11", runs(C10), {}, End::Taken, refNote("if_chr_not_talking", C11, 6,
			C11, 1) });
	r.push_back({ "not talking: inactive", "not_talking_11", runs(C10), {}, End::Taken, "", {}, true });
	r.push_back({ "not talking: a sound playing", "not_talking_11", other(C11, [](chrdata *c) {
		c->propsoundcount = 1;
	}),
			{}, End::Consumed, refNote("if_chr_not_talking", C11, 6, C11, 0) });
	// Unlike the refusals elsewhere, this gate reports the failure, writes its note and takes the
	// false branch.
	r.push_back({ "not talking: no such character is reported and false", "not_talking_77", runs(C10), {},
			End::Consumed, refNote("if_chr_not_talking", UNKNOWN, 0, -1, 0), { "missing runtime character" } });
	r.push_back({ "not talking: a legacy character is reported and tested", "not_talking_100", runs(C10), {},
			End::Taken, refNote("if_chr_not_talking", LEGACY_CHR, 6, LEGACY_CHR, 1), { LEGACY_PTR } });
	// if_chr_injured_target: the bit is consumed
	r.push_back({ "injured: the bit is cleared", "injured_11", other(C11, [](chrdata *c) { c->chrflags = INJURED | 1; }),
			{}, End::Taken, refNote("if_chr_injured_target", C11, 6, C11, 1), {}, false, injuredBit(C11, false) });
	// The legacy path clears the bit as well, so the condition is true once per injury on both
	// paths.
	r.push_back({ "injured: inactive", "injured_11", other(C11, [](chrdata *c) { c->chrflags = INJURED; }), {},
			End::Taken, "", {}, true, injuredBit(C11, false) });
	r.push_back({ "injured: not injured", "injured_11", runs(C10), {}, End::Consumed,
			refNote("if_chr_injured_target", C11, 6, C11, 0) });
	r.push_back({ "injured: an unknown character is refused", "injured_77", runs(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	// The refusal has to come before the bit is cleared, or the injury would be lost without a
	// branch.
	r.push_back({ "injured: a legacy character is refused and keeps its bit", "injured_100",
			other(LEGACY_CHR, [](chrdata *c) { c->chrflags = INJURED; }), {}, End::Consumed, "", { LEGACY_REF }, false,
			injuredBit(LEGACY_CHR, true) });
	// if_human, if_zozevo
	r.push_back({ "human", "human_11", runs(C10), {}, End::Taken, refNote("if_human", C11, 6, C11, 1) });
	r.push_back({ "human: inactive", "human_11", runs(C10), {}, End::Taken, "", {}, true });
	r.push_back({ "human: a zozevo is not", "human_11", other(C11, [](chrdata *c) { c->race = 1; }), {},
			End::Consumed, refNote("if_human", C11, 6, C11, 0) });
	r.push_back({ "human: an unknown character is refused", "human_77", runs(C10), {}, End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "zozevo", "zozevo_11", other(C11, [](chrdata *c) { c->race = 1; }), {}, End::Taken,
			refNote("if_zozevo", C11, 6, C11, 1) });
	r.push_back({ "zozevo: inactive", "zozevo_11", other(C11, [](chrdata *c) { c->race = 1; }), {}, End::Taken, "",
			{}, true });
	r.push_back({ "zozevo: a human is not", "zozevo_11", runs(C10), {}, End::Consumed,
			refNote("if_zozevo", C11, 6, C11, 0) });
	r.push_back({ "zozevo: a legacy character is refused", "zozevo_100", runs(C10), {}, End::Consumed, "",
			{ LEGACY_REF } });
	// if_chr_ammo_quantity_less_than, as the player whose body the character is
	r.push_back({ "ammo: the main player has less", "ammo_0", ammo({ { 0, 4 } }), { "bgunGetAmmoCount(3)@player0" },
			End::Taken, ammoNote(PLAYER_CHR, 0, 1, 5, 4, 1) });
	r.push_back({ "ammo: inactive", "ammo_0", ammo({ { 0, 4 } }), { "bgunGetAmmoCount(3)@player0" }, End::Taken, "",
			{}, true });
	r.push_back({ "ammo: 5 is not less than 5", "ammo_0", ammo({ { 0, 5 } }), { "bgunGetAmmoCount(3)@player0" },
			End::Consumed, ammoNote(PLAYER_CHR, 0, 1, 5, 5, 0) });
	// Player 1 has 4, which is less than 5, and player 0 has 9, which is not. Asking as the wrong
	// player would turn the branch around.
	r.push_back({ "ammo: asked as the second player, the first current again after", "ammo_1",
			ammo({ { 0, 9 }, { 1, 4 } }), { "bgunGetAmmoCount(3)@player1" }, End::Taken,
			ammoNote(PLAYER_CHR + 1, 0, 1, 5, 4, 1), {}, false, currentPlayerIs(0) });
	// The byte 0xff is read as -1, and even a count of 0 is not less than that.
	r.push_back({ "ammo: a quantity of 0xff is -1, nothing is less", "ammo_minus_1", ammo({ { 0, 0 } }),
			{ "bgunGetAmmoCount(3)@player0" }, End::Consumed, ammoNote(PLAYER_CHR, 0, 1, -1, 0, 0) });
	// No count is asked, as the empty call list shows. The 0 in the note is no real count, or 0 <
	// 5 would be true.
	r.push_back({ "ammo: a character that is no player is false whatever it holds", "ammo_11", ammo({ { 0, 0 } }), {},
			End::Consumed, ammoNote(C11, 6, 0, 5, 0, 0) });
	// Character 1 is still known as a player's body, but its slot lookup yields -1, so the gate
	// refuses before it asks for a count.
	r.push_back({ "ammo: a player body in no slot is refused", "ammo_1",
			runsWith(C10, [](aigate::World &, chrdata *) { g_Vars.players[1] = nullptr; }), {}, End::Consumed, "",
			{ "player slot -1 is outside runtime player table" } });
	r.push_back({ "ammo: an unknown character is refused", "ammo_77", ammo({ { 0, 0 } }), {}, End::Consumed, "",
			{ MISSING_77 } });
	// if_chr_target
	r.push_back({ "target: 11 targets 12", "target", targeting(C12), {}, End::Taken,
			targetNote(C11, 6, C11, C12, 6, C12, 0, 1) });
	r.push_back({ "target: inactive", "target", targeting(C12), {}, End::Taken, "", {}, true });
	r.push_back({ "target: another target", "target", targeting(C13), {}, End::Consumed,
			targetNote(C11, 6, C11, C12, 6, C12, 0, 0) });
	r.push_back({ "target: an unknown target character is refused", "target_unknown", targeting(C12), {},
			End::Consumed, "", { MISSING_77 } });
	r.push_back({ "target: an unknown character is refused", "target_of_unknown", targeting(C12), {}, End::Consumed,
			"", { MISSING_77 } });
	// 248 resolves to the player's character 0. Players are ruled out first, so the target 12 is
	// not looked up and its fields stay 0 and -1.
	r.push_back({ "target: the player selector never, its target untested", "target_varek", targeting(C12), {},
			End::Consumed, targetNote(VAREK, 0, PLAYER_CHR, C12, 0, -1, 0, 0) });
	r.push_back({ "target: a player never, its target untested", "target_player", targeting(C12), {}, End::Consumed,
			targetNote(PLAYER_CHR, 0, PLAYER_CHR, C12, 0, -1, 0, 0) });
	r.push_back({ "target: a player with any target never", "target_player_any", targeting(C12, 3), {},
			End::Consumed, targetNote(PLAYER_CHR, 0, PLAYER_CHR, 0, 0, -1, 1, 0) });
	// There is no target prop, but the target index is 3: "any target" goes by the index.
	r.push_back({ "target: any target", "target_any", targeting(-1, 3), {}, End::Taken,
			targetNote(C11, 6, C11, 0, 6, -1, 1, 1) });
	// An index of -1 means no target, and the target rows are then 0.
	r.push_back({ "target: no target at all", "target_any", targeting(-1, -1), {}, End::Consumed,
			targetNote(C11, 6, C11, 0, 0, -1, 1, 0) });
	// if_compare_chr_presets_team
	r.push_back({ "presets team: a friend", "presets_team", preset(C11, 1), {}, End::Taken, presetNote(0, C11, 1),
			{}, false, presetIs(C11) });
	r.push_back({ "presets team: inactive", "presets_team", preset(C11, 1), {}, End::Taken, "", {}, true,
			presetIs(C11) });
	r.push_back({ "presets team: no friend", "presets_team", preset(C11, 2), {}, End::Consumed,
			presetNote(0, C11, 0), {}, false, presetIs(C11) });
	// 11 is on the right team but has no model. The condition replaces the preset with the
	// player's character 0, stores it on the runner and tests that one.
	r.push_back({ "presets team: a preset without a model is picked again, the player", "presets_team",
			preset(C11, 1, false), {}, End::Taken, presetNote(0, PLAYER_CHR, 1), {}, false, presetIs(PLAYER_CHR) });
	r.push_back({ "presets team: no preset is picked again", "presets_team", preset(-1, 1), {}, End::Taken,
			presetNote(0, PLAYER_CHR, 1), {}, false, presetIs(PLAYER_CHR) });
	// A preset outside the setup rows is neither replaced nor reported, as long as it has a prop
	// and a model.
	r.push_back({ "presets team: a legacy preset is the selector's character and kept", "presets_team",
			preset(LEGACY_CHR, 1), {}, End::Taken, presetNote(0, LEGACY_CHR, 1), {}, false, presetIs(LEGACY_CHR) });
	r.push_back({ "presets team: a preset without a prop is picked again", "presets_team",
			preset(aigate::PROPLESS_CHR, 1), {}, End::Taken, presetNote(0, PLAYER_CHR, 1), {}, false,
			presetIs(PLAYER_CHR) });
	r.push_back({ "presets team: the legacy path keeps a legacy preset", "presets_team", preset(LEGACY_CHR, 2), {},
			End::Consumed, "", {}, true, presetIs(LEGACY_CHR) });
	// Without a running character there is no preset to read, so the condition is reported and
	// takes no branch.
	r.push_back({ "presets team: no running character is reported", "presets_team", nobody(), {}, End::Consumed, "",
			{ "missing base chr" } });
	return r;
}

class ScenarioAiIntentGates : public airows::RowTest {
protected:
	void SetUp() override
	{
		RowTest::SetUp();
		// The counts are static and would carry over from the test before.
		s_Ammo.clear();
	}
};

TEST_F(ScenarioAiIntentGates, Rows)
{
	// Loops by itself because the ammunition counts have to be cleared before each row, ahead of
	// the row's own setup.
	for (const Row &row : rows()) {
		s_Ammo.clear();
		runRow(row);
	}
}

TEST_F(ScenarioAiIntentGates, ASecondInjuredTestAtOnceTakesTheFalseBranch)
{
	freshWorld();
	world.chr(C11)->chrflags = INJURED;
	runHandler("injured_11", world.chr(C10), nullptr);
	// A taken branch ends two bytes behind the command, at its label, and an untaken one right
	// behind the command.
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0) + 2);
	// The world is not rebuilt, so this run finds the flags as the first one left them, with the
	// bit cleared.
	runHandler("injured_11", world.chr(C10), nullptr);
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
}

TEST_F(ScenarioAiIntentGates, TheNoteIsWrittenOncePerActivation)
{
	// The prefixes end in a space, so that a condition's name cannot match a longer one that
	// begins with it.
	expectNoteOncePerActivation({ { "orders", C10, C11, "SCENARIO.GRAPH: AI condition if_orders " },
			{ "has_orders", C10, C11, "SCENARIO.GRAPH: AI condition if_has_orders " },
			{ "squad_action", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_in_squadron_doing_action " },
			{ "listening_11", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_listening " },
			{ "not_listening", C10, C11, "SCENARIO.GRAPH: AI condition if_not_listening " },
			{ "injured_11", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_injured_target " },
			{ "action", C10, C11, "SCENARIO.GRAPH: AI condition if_action " },
			{ "ammo_0", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_ammo_quantity_less_than " },
			{ "target", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_target " },
			{ "presets_team", C10, C11, "SCENARIO.GRAPH: AI condition if_compare_chr_presets_team " },
			{ "human_11", C10, C11, "SCENARIO.GRAPH: AI condition if_human " },
			{ "zozevo_11", C10, C11, "SCENARIO.GRAPH: AI condition if_zozevo " },
			{ "not_talking_11", C10, C11, "SCENARIO.GRAPH: AI condition if_chr_not_talking " } });
}

TEST_F(ScenarioAiIntentGates, ANodeCountOtherThanOneIsReportedAndTheConditionStillTested)
{
	using St = scenario_source_graph_state;
	// Makes each condition listed below true, so that the taken branch shows the test was still
	// made after the report. Ammunition 1 is less than the 5 of the list.
	const auto setup = runsWith(C10, [](aigate::World &w, chrdata *c) {
		c->orders = 3;
		c->myaction = 2;
		w.chr(C11)->chrflags = INJURED;
		s_Ammo = { { 0, 1 } };
	});
	expectNodeCountReported({
		{ "orders", &St::level_ai_if_orders_node_count, "missing scenario.ai.condition.if_orders node" },
		{ "has_orders", &St::level_ai_if_has_orders_node_count, "missing scenario.ai.condition.if_has_orders node" },
		{ "not_listening", &St::level_ai_if_not_listening_node_count,
				"missing scenario.ai.condition.if_not_listening node" },
		{ "action", &St::level_ai_if_action_node_count, "missing scenario.ai.condition.if_action node" },
		{ "listening_conv", &St::level_ai_if_chr_listening_node_count,
				"missing scenario.ai.condition.if_chr_listening node" },
		{ "injured_11", &St::level_ai_if_chr_injured_target_node_count,
				"missing scenario.ai.condition.if_chr_injured_target node" },
		{ "ammo_0", &St::level_ai_if_chr_ammo_quantity_less_than_node_count,
				"missing scenario.ai.condition.if_chr_ammo_quantity_less_than node" },
		{ "human_11", &St::level_ai_if_human_node_count, "missing scenario.ai.condition.if_human node" },
		{ "not_talking_11", &St::level_ai_if_chr_not_talking_node_count,
				"missing scenario.ai.condition.if_chr_not_talking node" },
	},
			0, setup, [] { return [] {}; }, 2);
}

TEST_F(ScenarioAiIntentGates, TheSameAsLegacyRowsMakeTheSameCallsAndOffsetsAndFields)
{
	// Each setup meets every list, also those it was not made for, which brings in combinations
	// the rows do not spell out.
	const airows::Setup setups[] = { runs(C10), nobody(),
		with(C10, [](chrdata *c) {
			c->orders = 3;
			c->myaction = 2;
			c->listening = 4;
		}),
		with(C10, [](chrdata *c) { c->orders = 0xff; }), squad({ C10, C11 }), squad({ C11, C12 }),
		squad({ C11 }, [](aigate::World &w) { w.chr(C11)->myaction = 3; }),
		other(C11, [](chrdata *c) {
			c->listening = 4;
			c->chrflags = INJURED;
			c->race = 1;
			c->propsoundcount = 2;
		}),
		ammo({ { 0, 4 }, { 1, 9 } }), targeting(C12), targeting(C13), targeting(-1, 3), preset(C11, 1),
		preset(C11, 2), preset(C11, 1, false), preset(-1, 1) };
	for (const airows::Setup &setup : setups) {
		// Lists naming character 77 or 100 are not here, because several gates refuse those where
		// the legacy path goes on.
		for (const char *list : { "orders", "orders_ff", "has_orders", "not_listening", "action", "squad_action",
				 "listening_11", "listening_conv_11", "not_talking_11", "injured_11", "human_11", "zozevo_11", "ammo_0",
				 "ammo_1", "ammo_minus_1", "target", "target_any", "target_varek", "target_player", "presets_team" }) {
			expectSameAsLegacy(list, [&](aigate::World &w, chrdata **chr, chopperobj **h) {
				// Cleared inside the setup, as it runs anew for each of the two compared runs and
				// just some of the setups fill the counts.
				s_Ammo.clear();
				setup(w, chr, h);
			});
		}
	}
}

} // namespace
