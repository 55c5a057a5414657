// The 21 gates of character lifecycle and state conditions through the character library's handlers, as a table: per
// gate the inactive graph, a success with its note once, the refusals and the differences from the legacy path; then
// the differential of the rows that follow the legacy path, and the cases a row cannot show.
#include "scenario_ai_condition_rows.h"

namespace {

using aitest::CondRow;
using aitest::End;
using aitest::running;
using aigate::SOURCE_CHR_FIRST;
using aigate::LEGACY_CHR;
using aigate::DEPARTED_CHR;
using aigate::PROPLESS_CHR;
using aigate::PLAYER_CHR;

// List names and expected notes contain these ids as plain digits, such as "st_dead_11" and
// "source_chr=10". Changing a constant alone leaves those literals behind.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;
constexpr s32 UNKNOWN = 77;

/* Any model: the gates and the wrapped queries only ask whether there is one. */
u8 s_Model[64];

// Registers the lists by name during static initialisation through the object s_Lists. Each gate
// with a character operand gets four lists, for a present, a departed, an unknown and a player
// character, so a row can pick a case by its suffix, such as _103 or _0.
struct Lists {
	Lists()
	{
		using aitest::condList;
		condList("st_idle", 0x000c, { 7 });
		condList("st_stopped", 0x0032, { 7 });
		condList("st_can_see", 0x0035, { 7 });
		for (int id : { C11, DEPARTED_CHR, UNKNOWN, PLAYER_CHR }) {
			const std::string s = std::to_string(id);
			condList("st_dead_" + s, 0x0033, { id, 7 });
			condList("st_death_anim_" + s, 0x0034, { id, 7 });
			condList("st_knocked_out_" + s, 0x017b, { id, 7 });
			condList("st_injured_" + s, 0x0083, { id, 7 });
			condList("st_shield_damaged_" + s, 0x0168, { id, 7 });
			// The health operand is one byte in tenths: 50 is the 5.0 that the notes print as
			// value=5.000. The shield operand below takes two bytes, high byte first, so 0 and 30
			// give 3.0.
			condList("st_health_greater_" + s, 0x0081, { id, 50, 7 });
			condList("st_health_less_" + s, 0x0082, { id, 50, 7 });
			condList("st_shield_less_" + s, 0x010f, { id, 0, 30, 7 });
			condList("st_shield_greater_" + s, 0x0110, { id, 0, 30, 7 });
			// The threshold comes before the character id here, the reverse of the health lists.
			// Swapped operands would ask for character 50 with a threshold of 11.
			condList("st_chr_alertness_" + s, 0x008f, { 50, id, 7 });
		}
		condList("st_arghs_less", 0x007d, { 3, 7 });
		condList("st_arghs_greater", 0x007e, { 3, 7 });
		condList("st_close_arghs_less", 0x007f, { 3, 7 });
		condList("st_close_arghs_greater", 0x0080, { 3, 7 });
		condList("st_morale_less", 0x0088, { 6, 7 });
		condList("st_morale_random", 0x0089, { 7 });
		// Mode 0 tests for below and mode 1 for above. Mode 2 is neither of them and checks that
		// an unknown mode stays false.
		for (int mode : { 0, 1, 2 }) {
			condList("st_alertness_" + std::to_string(mode), 0x008e, { 50, mode, 7 });
		}
		condList("st_alertness_random", 0x0090, { 7 });
	}
} s_Lists;

const std::string MISSING_77 = "missing runtime character id 77 (character rows=6)";

// Builds the note of a gate that looks at the running character. The extra text goes between
// source_chr and label and must bring its own leading space, as in " actiontype=3".
std::string lifecycle(const std::string &kind, s32 chrnum, s32 branch, const std::string &extra = "")
{
	return "SCENARIO.GRAPH: AI condition " + kind + " chr_rows=6 source_chr=" + std::to_string(chrnum) + extra
			+ " label=7 branch=" + std::to_string(branch)
			+ " source={ai} backend=graph.ai.condition.lifecycle+ai/ailists.json";
}

// Notes of gates that look at a referenced character. The row count is a parameter because a
// player reference is noted with chr_rows=0 and not 6. The target is -1 when the id leads to no
// character, while chr still holds the id from the command.
std::string lifecycleRef(const std::string &kind, s32 chr, s32 rows, s32 target, s32 branch,
		const std::string &extra = "")
{
	return "SCENARIO.GRAPH: AI condition " + kind + " chr=" + std::to_string(chr) + " chr_rows=" + std::to_string(rows)
			+ " target_chr=" + std::to_string(target) + extra + " label=7 branch=" + std::to_string(branch)
			+ " source={ai} backend=graph.ai.condition.lifecycle+ai/ailists.json";
}

// The state gates differ in their keys, so the caller writes out the middle part and this adds the
// common start and end. The order of the keys matters, since the note is one string.
std::string state(const std::string &kind, const std::string &keys, s32 branch)
{
	return "SCENARIO.GRAPH: AI condition " + kind + " " + keys + " label=7 branch=" + std::to_string(branch)
			+ " source={ai} backend=graph.ai.condition.character_state+ai/ailists.json";
}

/* The running character C10, with C11 (the referenced one) edited. */
std::function<void(aigate::World &, chrdata **)> other(std::function<void(chrdata *)> edit)
{
	return running(C10, [edit](aigate::World &w, chrdata *) { edit(w.chr(C11)); });
}

// Edits the running character itself. The edit is skipped when there is none, so a setup passed
// here may use its pointer without a test of its own.
std::function<void(aigate::World &, chrdata **)> self(s32 chrnum, std::function<void(chrdata *)> edit)
{
	return running(chrnum, [edit](aigate::World &, chrdata *c) {
		if (c) {
			edit(c);
		}
	});
}

std::vector<CondRow> rows()
{
	std::vector<CondRow> r;
	// ACT_ANIM is the action that counts as idle, and it appears as actiontype=3 in the note.
	auto idle = [](chrdata *c) { c->actiontype = ACT_ANIM; };
	// if_idle
	r.push_back({ "idle", "st_idle", self(C10, idle), End::Taken, lifecycle("if_idle", C10, 1, " actiontype=3"), {},
			false, true });
	r.push_back({ "inactive", "st_idle", self(C10, idle), End::Taken, "", {}, true });
	r.push_back({ "busy", "st_idle", self(C10, [](chrdata *c) { c->actiontype = ACT_DEAD; }), End::Consumed, "-", {},
			false, true });
	// The action would qualify, but without a prop the gate treats the character as absent and
	// notes -1 for both the character and the action. The next row runs the same setup with the
	// inactive graph and takes the branch, so neither row may enter the differential.
	r.push_back({ "no prop: not idle, actiontype -1", "st_idle", self(PROPLESS_CHR, idle), End::Consumed,
			lifecycle("if_idle", -1, 0, " actiontype=-1"), {} });
	r.push_back({ "no prop, legacy path: idle", "st_idle", self(PROPLESS_CHR, idle), End::Taken, "", {}, true });
	// A refusal normally ends at the false branch. Here the reason is logged but the legacy test
	// still decides, and it finds the character without a prop idle. Both the reason and the taken
	// branch are needed to tell this case from the two rows above.
	r.push_back({ "a refused row count answers 0: the legacy test runs", "st_idle",
			self(PROPLESS_CHR,
					[](chrdata *c) {
						c->actiontype = ACT_ANIM;
						s_ActiveScenarioGraphs.spawns_path[0] = '\0';
					}),
			End::Taken, "", { "missing setup.fields.json or spawns.json source" } });
	// if_stopped, if_can_see_target
	r.push_back({ "stopped", "st_stopped", self(C10, [](chrdata *) { aigate::senses().stopped = 1; }), End::Taken,
			lifecycle("if_stopped", C10, 1), {}, false, true });
	r.push_back({ "inactive", "st_stopped", self(C10, [](chrdata *) { aigate::senses().stopped = 1; }), End::Taken, "",
			{}, true });
	r.push_back({ "moving", "st_stopped", self(C10, [](chrdata *) { aigate::senses().stopped = 0; }), End::Consumed,
			"-", {}, false, true });
	r.push_back({ "no running character", "st_stopped", running(-1), End::Consumed, lifecycle("if_stopped", -1, 0),
			{}, false, true });
	r.push_back({ "sees the target", "st_can_see", self(C10, [](chrdata *) { aigate::senses().canSee = 1; }),
			End::Taken, lifecycle("if_can_see_target", C10, 1), {}, false, true });
	r.push_back({ "inactive", "st_can_see", self(C10, [](chrdata *) { aigate::senses().canSee = 1; }), End::Taken, "",
			{}, true });
	// if_chr_dead
	auto dead = [](s32 v) {
		// The model has to be set before the dead sense means anything, because a character
		// without a model already counts as dead. Without that line the row "alive" would take the
		// branch.
		return other([v](chrdata *c) {
			c->model = (model *)s_Model;
			aigate::senses().dead = v;
		});
	};
	r.push_back({ "dead", "st_dead_11", dead(1), End::Taken, lifecycleRef("if_chr_dead", C11, 6, C11, 1), {}, false,
			true });
	r.push_back({ "inactive", "st_dead_11", dead(1), End::Taken, "", {}, true });
	r.push_back({ "alive", "st_dead_11", dead(0), End::Consumed, "-", {}, false, true });
	// Nothing is prepared on character 11, so the missing model alone makes it dead. This is the
	// case that the helper above has to rule out.
	r.push_back({ "without a model: dead", "st_dead_11", running(C10), End::Taken, "-", {}, false, true });
	// The id 103 is still accepted, but no character stands behind it, hence target_chr=-1. For
	// this condition being gone equals being dead, whereas the health gate below answers false for
	// the same id.
	r.push_back({ "a departed source character: dead", "st_dead_103", running(C10), End::Taken,
			lifecycleRef("if_chr_dead", DEPARTED_CHR, 6, -1, 1), {}, false, true });
	r.push_back({ "a player's body never", "st_dead_0", running(C10), End::Consumed,
			lifecycleRef("if_chr_dead", PLAYER_CHR, 0, PLAYER_CHR, 0), {}, false, true });
	// The graph path refuses id 77 and goes to the false branch, while the legacy path takes a
	// character it cannot find for dead. The ends are opposite, so the case is written as two rows
	// outside the differential.
	r.push_back({ "an unknown id is refused: the false branch", "st_dead_77", running(C10), End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "an unknown id, legacy path: dead", "st_dead_77", running(C10), End::Taken, "", {}, true });
	// if_chr_death_animation_finished
	r.push_back({ "dying done", "st_death_anim_11", other([](chrdata *c) { c->actiontype = ACT_DEAD; }), End::Taken,
			lifecycleRef("if_chr_death_animation_finished", C11, 6, C11, 1, " player_checked=0"), {}, false, true });
	r.push_back({ "inactive", "st_death_anim_11", other([](chrdata *c) { c->actiontype = ACT_DEAD; }), End::Taken, "",
			{}, true });
	r.push_back({ "still dying", "st_death_anim_11", other([](chrdata *c) { c->actiontype = ACT_DIE; }),
			End::Consumed, "-", {}, false, true });
	// This gate lets an unknown id through and answers true, with a full note and no reason. The
	// dead test above refuses the same id, so a shared reference check would break one of the two.
	r.push_back({ "an id naming nobody passes: taken", "st_death_anim_77", running(C10), End::Taken,
			lifecycleRef("if_chr_death_animation_finished", UNKNOWN, 6, -1, 1, " player_checked=0"), {}, false, true });
	// For a player the answer comes from isdead in the player's own data and not from an action
	// type, which the note marks with player_checked=1.
	r.push_back({ "a dead player", "st_death_anim_0",
			running(C10, [](aigate::World &w, chrdata *) { w.players[0]->isdead = 1; }), End::Taken,
			lifecycleRef("if_chr_death_animation_finished", PLAYER_CHR, 0, PLAYER_CHR, 1, " player_checked=1"), {},
			false, true });
	r.push_back({ "a living player", "st_death_anim_0", running(C10), End::Consumed, "-", {}, false, true });
	// if_chr_knocked_out
	r.push_back({ "knocked out", "st_knocked_out_11", other([](chrdata *c) {
		c->model = (model *)s_Model;
		c->actiontype = ACT_DRUGGEDKO;
	}),
			End::Taken, lifecycleRef("if_chr_knocked_out", C11, 6, C11, 1), {}, false, true });
	r.push_back({ "inactive", "st_knocked_out_11", other([](chrdata *c) {
		c->model = (model *)s_Model;
		c->actiontype = ACT_DRUGGEDCOMINGUP;
	}),
			End::Taken, "", {}, true });
	r.push_back({ "standing", "st_knocked_out_11", other([](chrdata *c) { c->model = (model *)s_Model; }),
			End::Consumed, "-", {}, false, true });
	r.push_back({ "without a model: taken", "st_knocked_out_11", running(C10), End::Taken, "-", {}, false, true });
	r.push_back({ "a player never", "st_knocked_out_0", running(C10), End::Consumed, "-", {}, false, true });
	// arghs
	auto arghs = [](s32 n) { return self(C10, [n](chrdata *) { aigate::senses().arghs = n; }); };
	auto closeArghs = [](s32 n) { return self(C10, [n](chrdata *) { aigate::senses().closeArghs = n; }); };
	r.push_back({ "fewer hits than 3", "st_arghs_less", arghs(2), End::Taken,
			state("if_num_arghs_less_than", "chr_rows=6 source_chr=10 threshold=3 current=2", 1), {}, false, true });
	r.push_back({ "inactive", "st_arghs_less", arghs(2), End::Taken, "", {}, true });
	r.push_back({ "3 is not fewer than 3", "st_arghs_less", arghs(3), End::Consumed, "-", {}, false, true });
	r.push_back({ "3 is not more than 3", "st_arghs_greater", arghs(3), End::Consumed,
			state("if_num_arghs_greater_than", "chr_rows=6 source_chr=10 threshold=3 current=3", 0), {}, false, true });
	r.push_back({ "more hits than 3", "st_arghs_greater", arghs(4), End::Taken, "-", {}, false, true });
	r.push_back({ "fewer close hits", "st_close_arghs_less", closeArghs(0), End::Taken,
			state("if_num_close_arghs_less_than", "chr_rows=6 source_chr=10 threshold=3 current=0", 1), {}, false,
			true });
	r.push_back({ "more close hits", "st_close_arghs_greater", closeArghs(9), End::Taken,
			state("if_num_close_arghs_greater_than", "chr_rows=6 source_chr=10 threshold=3 current=9", 1), {}, false,
			true });
	r.push_back({ "inactive", "st_close_arghs_greater", closeArghs(9), End::Taken, "", {}, true });
	// health: the value 5.0 exceeding the health takes greater_than
	auto health = [](f32 left) { return other([left](chrdata *c) { c->damage = c->maxdamage - left; }); };
	// The command value stands on the left of the comparison: greater_than is taken because 5.0 >
	// 3.0, although the character has less health than 5.0. Turning it round to match the name
	// would swap the ends of these rows.
	r.push_back({ "5.0 against 3.0 left: taken", "st_health_greater_11", health(3), End::Taken,
			state("if_chr_health_greater_than",
					"chr=11 chr_rows=6 target_chr=11 player_checked=0 value=5.000 current=3.000", 1),
			{}, false, true });
	r.push_back({ "inactive", "st_health_greater_11", health(3), End::Taken, "", {}, true });
	r.push_back({ "5.0 against 7.0 left: not", "st_health_greater_11", health(7), End::Consumed, "-", {}, false, true });
	r.push_back({ "5.0 against 7.0 left: less_than taken", "st_health_less_11", health(7), End::Taken,
			state("if_chr_health_less_than",
					"chr=11 chr_rows=6 target_chr=11 player_checked=0 value=5.000 current=7.000", 1),
			{}, false, true });
	r.push_back({ "exactly 5.0 is neither", "st_health_less_11", health(5), End::Consumed, "-", {}, false, true });
	// The factor 8 brings a player's health to the scale of the other characters: a current of
	// 4.000 means 0.5 of its own. Then 5.0 > 4.0 takes the branch; without the factor the branch
	// would be taken too, and only the note would show the difference.
	r.push_back({ "a player's health is 8 times its own", "st_health_greater_0", running(C10), End::Taken,
			state("if_chr_health_greater_than",
					"chr=0 chr_rows=0 target_chr=0 player_checked=1 value=5.000 current=4.000", 1),
			{}, false, true });
	// The note gives the health as 0.000, and 5.0 > 0.0 would hold. The branch is still not taken,
	// because the missing target decides before the numbers do.
	r.push_back({ "a departed character: not", "st_health_greater_103", running(C10), End::Consumed,
			state("if_chr_health_greater_than",
					"chr=103 chr_rows=6 target_chr=-1 player_checked=0 value=5.000 current=0.000", 0),
			{}, false, true });
	r.push_back({ "an unknown id is refused", "st_health_less_77", running(C10), End::Consumed, "", { MISSING_77 } });
	// shield (3.0)
	auto shield = [](f32 v) { return running(C10, [v](aigate::World &, chrdata *) { aigate::senses().shield = v; }); };
	r.push_back({ "shield below 3.0", "st_shield_less_11", shield(2), End::Taken,
			state("if_chr_shield_less_than", "chr=11 chr_rows=6 target_chr=11 value=3.000 current=2.000", 1), {},
			false, true });
	r.push_back({ "inactive", "st_shield_less_11", shield(2), End::Taken, "", {}, true });
	r.push_back({ "exactly 3.0 is not below", "st_shield_less_11", shield(3), End::Consumed, "-", {}, false, true });
	r.push_back({ "shield above 3.0", "st_shield_greater_11", shield(4), End::Taken,
			state("if_chr_shield_greater_than", "chr=11 chr_rows=6 target_chr=11 value=3.000 current=4.000", 1), {},
			false, true });
	// A shield of 0 would be below 3.0, so the false end shows that the gate needs a character and
	// does not settle for a default value of 0.
	r.push_back({ "nobody has no shield to compare", "st_shield_less_103", shield(0), End::Consumed, "-", {}, false,
			true });
	// injury bits
	const u32 others = 0x1 | CHRC_DRAWN | 0x80000000u;
	auto flags = [others](u32 set) { return other([set, others](chrdata *c) { c->chrflags = set | others; }); };
	// The test consumes the injury: CHRC_DAMAGED is cleared as it is read, while CHRC_SHIELDHIT
	// and the unrelated bits stay. The shield row below is the mirror image, clearing
	// CHRC_SHIELDHIT and leaving CHRC_DAMAGED.
	r.push_back({ "injured: the bit alone goes", "st_injured_11", flags(CHRC_DAMAGED | CHRC_SHIELDHIT), End::Taken,
			state("if_injured", "chr=11 chr_rows=6 target_chr=11", 1), {}, false, true,
			[others](aigate::World &w) { EXPECT_EQ(w.chr(C11)->chrflags, others | CHRC_SHIELDHIT); } });
	r.push_back({ "inactive", "st_injured_11", flags(CHRC_DAMAGED), End::Taken, "", {}, true });
	// The false answer must leave the flags alone too, even with the neighbouring shield bit set.
	r.push_back({ "not injured", "st_injured_11", flags(CHRC_SHIELDHIT), End::Consumed, "-", {}, false, true,
			[others](aigate::World &w) { EXPECT_EQ(w.chr(C11)->chrflags, others | CHRC_SHIELDHIT); } });
	r.push_back({ "shield damaged: the bit alone goes", "st_shield_damaged_11", flags(CHRC_DAMAGED | CHRC_SHIELDHIT),
			End::Taken, state("if_shield_damaged", "chr=11 chr_rows=6 target_chr=11", 1), {}, false, true,
			[others](aigate::World &w) { EXPECT_EQ(w.chr(C11)->chrflags, others | CHRC_DAMAGED); } });
	r.push_back({ "an unknown id is refused", "st_injured_77", running(C10), End::Consumed, "", { MISSING_77 } });
	// morale
	r.push_back({ "morale 5 below 6", "st_morale_less", self(C10, [](chrdata *c) { c->morale = 5; }), End::Taken,
			state("if_morale_less_than", "chr_rows=6 source_chr=10 threshold=6 current=5", 1), {}, false, true });
	r.push_back({ "inactive", "st_morale_less", self(C10, [](chrdata *c) { c->morale = 5; }), End::Taken, "", {},
			true });
	r.push_back({ "morale 6 is not below 6", "st_morale_less", self(C10, [](chrdata *c) { c->morale = 6; }),
			End::Consumed, "-", {}, false, true });
	// A morale of 0 is below 6, so the comparison itself would succeed. The graph path treats the
	// character as absent for want of a prop and answers false, with source_chr=-1 in the note.
	// The legacy path differs, so the row has no same flag.
	r.push_back({ "no prop: never, the legacy path reads the byte", "st_morale_less",
			self(PROPLESS_CHR, [](chrdata *c) { c->morale = 0; }), End::Consumed,
			state("if_morale_less_than", "chr_rows=6 source_chr=-1 threshold=6 current=0", 0), {} });
	// The random byte is a field of the character, so the row can fix it and the result is
	// repeatable: 5 < 9 takes the branch.
	r.push_back({ "morale below the random byte", "st_morale_random", self(C10, [](chrdata *c) {
		c->morale = 5;
		c->random = 9;
	}),
			End::Taken, state("if_morale_less_than_random", "chr_rows=6 source_chr=10 morale=5 random=9", 1), {}, false,
			true });
	r.push_back({ "inactive", "st_morale_random", self(C10, [](chrdata *c) {
		c->morale = 5;
		c->random = 9;
	}),
			End::Taken, "", {}, true });
	// alertness
	auto alert = [](u8 a) { return self(C10, [a](chrdata *c) { c->alertness = a; }); };
	r.push_back({ "mode 0: below", "st_alertness_0", alert(40), End::Taken,
			state("if_alertness", "chr_rows=6 source_chr=10 threshold=50 mode=0 current=40", 1), {}, false, true });
	r.push_back({ "inactive", "st_alertness_0", alert(40), End::Taken, "", {}, true });
	r.push_back({ "mode 0: 50 is not below 50", "st_alertness_0", alert(50), End::Consumed, "-", {}, false, true });
	r.push_back({ "mode 1: above", "st_alertness_1", alert(60), End::Taken,
			state("if_alertness", "chr_rows=6 source_chr=10 threshold=50 mode=1 current=60", 1), {}, false, true });
	// Together with the next row this tests mode 2 on both sides of 50, with 40 and 60. A gate
	// that treated each nonzero mode as above would pass the first row and fail the second.
	r.push_back({ "mode 2 never, below", "st_alertness_2", alert(40), End::Consumed,
			state("if_alertness", "chr_rows=6 source_chr=10 threshold=50 mode=2 current=40", 0), {}, false, true });
	r.push_back({ "mode 2 never, above", "st_alertness_2", alert(60), End::Consumed, "-", {}, false, true });
	// The alertness is set on character 11 while 10 runs the command, so reading the running
	// character by mistake would not give current=40.
	r.push_back({ "the referenced character below 50", "st_chr_alertness_11",
			other([](chrdata *c) { c->alertness = 40; }), End::Taken,
			state("if_chr_alertness_less_than", "chr=11 chr_rows=6 target_chr=11 threshold=50 current=40", 1), {},
			false, true });
	r.push_back({ "inactive", "st_chr_alertness_11", other([](chrdata *c) { c->alertness = 40; }), End::Taken, "", {},
			true });
	r.push_back({ "an unknown id is refused", "st_chr_alertness_77", running(C10), End::Consumed, "",
			{ MISSING_77 } });
	r.push_back({ "alertness below the random byte", "st_alertness_random", self(C10, [](chrdata *c) {
		c->alertness = 1;
		c->random = 2;
	}),
			End::Taken, state("if_alertness_less_than_random", "chr_rows=6 source_chr=10 alertness=1 random=2", 1), {},
			false, true });
	// The problem with the running character is logged, but 1 < 2 is still evaluated and the
	// branch taken. It is a report and not a refusal, unlike the unknown id in the
	// referenced-character gates.
	r.push_back({ "a legacy running character is reported and still tested", "st_alertness_random",
			self(LEGACY_CHR, [](chrdata *c) {
				c->alertness = 1;
				c->random = 2;
			}),
			End::Taken, "-", { "runtime character pointer is not source-derived" } });
	return r;
}

class ScenarioAiStateGates : public aitest::ConditionGates {};

TEST_F(ScenarioAiStateGates, EveryRowEndsItsOffsetAndWritesItsNote)
{
	for (const CondRow &row : rows()) {
		runRow(row);
	}
}

// The second pass over the table covers commands that come after a gate has logged its note. Some
// gates clear flags as they answer, so that work must not hang on the write of the note.
TEST_F(ScenarioAiStateGates, EveryRowEndsTheSameOnceItsNoteIsWritten)
{
	for (const CondRow &row : rows()) {
		runRowNoted(row);
	}
}

TEST_F(ScenarioAiStateGates, TheLegacyPathGivesTheSameEndsAndQueriesOnTheSameRows)
{
	// Counting the compared rows keeps the test from passing on an empty selection: with no row
	// flagged as same, the loop would check nothing.
	s32 n = 0;
	for (const CondRow &row : rows()) {
		if (row.same) {
			runDifferential(row);
			n++;
		}
	}
	EXPECT_GT(n, 40);
}

TEST_F(ScenarioAiStateGates, ASecondInjuryTestFallsThroughAndTheNoteIsWrittenOnce)
{
	// The extra bit 0x1 is there to survive. After both commands the flags must be exactly 0x1,
	// with the injury bit gone and nothing else touched.
	world.chr(C11)->chrflags = CHRC_DAMAGED | 0x1;
	LogMark mark;
	runHandler("st_injured_11", world.chr(C10));
	// The taken branch ends two bytes beyond the first command. The second run, with the bit
	// already cleared, stops right after the command, so one injury answers true once.
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0) + 2);
	runHandler("st_injured_11", world.chr(C10));
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
	EXPECT_EQ(world.chr(C11)->chrflags, 0x1u);
	// The space at the end of the searched text closes the gate's name, so the note of a gate
	// whose name merely starts the same way would not be counted. One note for two commands covers
	// the true and the false answer alike.
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI condition if_injured "), 1u);
}

TEST_F(ScenarioAiStateGates, ARefusedPlayerSlotTakesTheFalseBranch)
{
	// The player character's slot holds no player any more.
	g_Vars.players[0] = nullptr;
	LogMark mark;
	// The command still names the player character, but its slot is empty, so no player health can
	// be read. The gate has to log a reason and go to the false branch without touching the
	// player.
	runHandler("st_health_greater_0", world.chr(C10));
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
	EXPECT_EQ(reasons(mark).size(), 1u);
	runHandler("st_death_anim_0", world.chr(C10));
	EXPECT_EQ(g_Vars.aioffset, chraiGetCommandLength(g_Vars.ailist, 0));
	// The log mark is not renewed between the two commands, so the count is cumulative: one reason
	// from the health gate and a second from the death animation gate. The same fault in another
	// gate is logged again.
	EXPECT_EQ(reasons(mark).size(), 2u);
}

} // namespace
