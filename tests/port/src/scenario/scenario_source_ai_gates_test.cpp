// The 22 gates of basic motion, character lifecycle and combat through their test handlers, as a table: each row
// runs one AI list of the generated package on a world and names the native calls expected in order, where the
// offset ends, the note line and the warnings. Per gate the inactive graph, a success with its note once, the
// refusals and the differences from the legacy path.
#include "scenario_ai_test_util.h"

#include "game/chrai.h"

namespace {

using aitest::GateTest;
using aigate::SOURCE_CHR_FIRST;
using aigate::LEGACY_CHR;
using aigate::DEPARTED_CHR;
using json = nlohmann::json;

// The first two source characters, numbered 10 and 11. The expected strings below spell these
// numbers out (chr10, source_chr=11), so a change of SOURCE_CHR_FIRST breaks the strings and not
// just the ids.
constexpr s32 C10 = SOURCE_CHR_FIRST;
constexpr s32 C11 = SOURCE_CHR_FIRST + 1;

// Registers the lists from the constructor of a static object, before main starts the tests. The
// names given here are the keys that Row::list uses, so a new row needs its list added here first.
// The test environment is handed over as a raw pointer because googletest takes ownership of it
// and deletes it.
struct Lists {
	Lists()
	{
		using aitest::addList;
		addList("stop", { 0x0009, json::array() });
		addList("kneel", { 0x000a, json::array() });
		addList("surrender", { 0x0024, json::array() });
		addList("fade_out", { 0x0025, json::array() });
		// One list per way an id can resolve: 10 is a source character, LEGACY_CHR (100) a
		// character outside the source rows, DEPARTED_CHR (103) a source character that is gone,
		// 77 names nobody and 253 is the selector for the running character itself.
		for (int id : { C10, LEGACY_CHR, DEPARTED_CHR, 77, 253 }) {
			addList("remove_chr_" + std::to_string(id), { 0x0026, { id } });
		}
		// Commands of three bytes: a 2-byte command number and the label. With label 7,
		// try_sidestep is 00 0f 07, so the next command stands at offset 3.
		const std::pair<const char *, int> tries3[] = { { "try_sidestep", 0x000f }, { "try_jump_out", 0x0010 },
			{ "try_run_sideways", 0x0011 }, { "try_attack_walk", 0x0012 }, { "try_attack_run", 0x0013 },
			{ "try_attack_roll", 0x0014 }, { "if_attack_locked", 0x00f0 }, { "if_attacking", 0x00f1 } };
		for (const auto &t : tries3) {
			addList(t.first, { t.second, { 7 } });
		}
		// A yield first: the try stands at offset 2, so a missing label sends the list back to 0.
		aitest::listSources().push_back({ "try_sidestep_nolabel",
				json::array({ json::array({ 0x0003, json::array() }), json::array({ 0x000f, json::array({ 7 }) }),
						json::array({ 0x0004, json::array() }) }) });
		addList("try_sidestep_nolabel_first", { 0x000f, { 7 } }, true);
		// Commands of seven bytes: the command number, two 16-bit values with the high byte first,
		// and the label. The operands 0, 1, 0, 2, 7 are therefore 1, 2 and label 7, which is why
		// the expected calls end in ",1,2)". The two values differ so that a swap of them would
		// show.
		const std::pair<const char *, int> tries7[] = { { "try_attack_stand", 0x0015 }, { "try_attack_kneel", 0x0016 },
			{ "try_attack_lie", 0x01ba }, { "try_modify_attack", 0x0017 }, { "face_entity", 0x0018 },
			{ "consider_grenade_throw", 0x001b } };
		for (const auto &t : tries7) {
			addList(t.first, { t.second, { 0, 1, 0, 2, 7 } });
		}
		for (int id : { C10, LEGACY_CHR, DEPARTED_CHR, 77 }) {
			// The operands are the character, the hit part (3) and four bytes that begin with the
			// weapon (5). The expected call shows both numbers again, the weapon before the hit
			// part.
			addList("apply_gset_damage_" + std::to_string(id), { 0x0019, { id, 3, 5, 0, 0, 0 } });
		}
		// Hit part 0xff tells a signed from an unsigned read: the expected call has -1, where an
		// unsigned read would give 255.
		addList("apply_gset_damage_signed", { 0x0019, { C10, 0xff, 5, 0, 0, 0 } });
		// Attacker, victim, hit part. The next list swaps the two characters, so that 11, who
		// holds nothing, attacks.
		addList("chr_damage_chr", { 0x001a, { C10, C11, 2 } });
		addList("chr_damage_chr_unarmed", { 0x001a, { C11, C10, 2 } });
		addList("chr_damage_chr_legacy", { 0x001a, { LEGACY_CHR, C10, 2 } });
		for (int w : { 5, 0, 255 }) {
			// The model is a 16-bit value (0, 42), followed by the weapon and the label. Weapons 0
			// and 255 are the two values that the gate reports as no weapon.
			addList("drop_item_" + std::to_string(w), { 0x001c, { 0, 42, w, 7 } });
		}
		// Model 43 is left out of the catalog by the fixture's SetUp, which registers 42, so this
		// list reaches the refusal for a model without a catalog id.
		addList("drop_item_unresolved", { 0x001c, { 0, 43, 5, 7 } });
		::testing::AddGlobalTestEnvironment(new aitest::Env);
	}
} s_Lists;

/* Where the offset ends: past the command, at label 7 (after the command and a 2-byte yield), at 0. */
enum class End { Consumed, Taken, Start };

// One case of the table, filled by position, so the order of the fields matters to every row.
// Setup receives the address of a null character and a null hovercar pointer and sets the one that
// is to run the list. The note may hold {ai} and {objects}, which paths() replaces before the
// comparison.
struct Row {
	const char *name;
	const char *list;
	std::function<void(aigate::World &, chrdata **, chopperobj **)> setup;
	std::vector<std::string> calls;
	End end;
	std::string note;                  // the note line, "" for none, "-" unchecked
	std::vector<std::string> warnings; // reasons of the failure reports, in order
	bool inactive = false;             // run with no active graph (the legacy path)
};

void chrRuns(s32 chrnum, aigate::World &w, chrdata **chr)
{
	*chr = w.chr(chrnum);
}

// The number is captured by value because the returned function is called long after this one has
// returned.
std::function<void(aigate::World &, chrdata **, chopperobj **)> runs(s32 chrnum)
{
	return [chrnum](aigate::World &w, chrdata **chr, chopperobj **) { chrRuns(chrnum, w, chr); };
}

// Leaves both pointers null, so the command runs with neither a character nor a vehicle. The
// interpreter test skips these rows, as it has no owner to run the list for.
std::function<void(aigate::World &, chrdata **, chopperobj **)> nobody()
{
	return [](aigate::World &, chrdata **, chopperobj **) {};
}

// Builds the table anew for each test that walks it. Rows come in groups per command; where a row
// is marked inactive, it expects the calls and the offset of the legacy path and an empty log.
std::vector<Row> rows()
{
	std::vector<Row> r;
	// stop
	r.push_back({ "stop: inactive, legacy path", "stop", runs(C10), { "chrTryStop(chr10)" }, End::Consumed, "", {}, true });
	// In this note chr=1 is a flag that a character runs the list, while source_chr holds its
	// number. In the remove_chr and apply_gset_damage notes further down, chr is the id from the
	// command.
	r.push_back({ "stop: source character", "stop", runs(C10), { "chrTryStop(chr10)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action stop chr=1 chr_rows=6 source_chr=10 hovercar=0 vehicle_rows=0 "
			"source_vehicle_type=-1 source={ai} objects= backend=graph.ai.action.basic_motion+ai/ailists.json",
			{} });
	// With nobody to stop, the command is still consumed and still writes its note, with both row
	// counts 0 and -1 for the missing character and vehicle type.
	r.push_back({ "stop: neither a character nor a hovercar", "stop", nobody(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action stop chr=0 chr_rows=0 source_chr=-1 hovercar=0 vehicle_rows=0 "
			"source_vehicle_type=-1 source={ai} objects= backend=graph.ai.action.basic_motion+ai/ailists.json",
			{} });
	r.push_back({ "stop: source hovercar", "stop",
			[](aigate::World &w, chrdata **, chopperobj **h) { *h = w.hovercar; }, { "chopperStop(hovercar)" },
			End::Consumed,
			"SCENARIO.GRAPH: AI action stop chr=0 chr_rows=0 source_chr=-1 hovercar=1 vehicle_rows=11 "
			"source_vehicle_type=55 source={ai} objects={objects} "
			"backend=graph.ai.action.basic_motion+ai/ailists.json+objects.json",
			{} });
	// A vehicle outside the source rows gets a warning as well as its note, and the stop is still
	// carried out. A legacy character named by id is treated differently: remove_chr refuses it
	// and does nothing.
	r.push_back({ "stop: a chopper outside the source rows is reported and still stopped", "stop",
			[](aigate::World &w, chrdata **, chopperobj **h) { *h = &w.legacyChopper; },
			{ "chopperStop(legacy_chopper)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action stop chr=0 chr_rows=0 source_chr=-1 hovercar=1 vehicle_rows=11 "
			"source_vehicle_type=57 source={ai} objects={objects} "
			"backend=graph.ai.action.basic_motion+ai/ailists.json+objects.json",
			{ "runtime vehicle pointer is not source-derived" } });
	// Both pointers are set here. The single expected call shows that the character wins and
	// chopperStop is not reached.
	r.push_back({ "stop: the running character first, the hovercar untouched", "stop",
			[](aigate::World &w, chrdata **c, chopperobj **h) {
				*c = w.chr(C10);
				*h = w.hovercar;
			},
			{ "chrTryStop(chr10)" }, End::Consumed, "-", {} });
	// kneel, surrender, fade out
	const std::pair<const char *, const char *> simple[] = { { "kneel", "chrTryKneel" },
		{ "surrender", "chrTrySurrender" }, { "fade_out", "chrFadeOut" } };
	// Three commands without operands share their rows. They differ in the native call and in the
	// backend named by the note: kneel belongs to basic_motion, the other two to
	// character_lifecycle.
	for (const auto &s : simple) {
		const bool lifecycle = strcmp(s.first, "kneel") != 0;
		const std::string note = std::string("SCENARIO.GRAPH: AI action ") + s.first
				+ " chr=1 chr_rows=6 source_chr=11 source={ai} backend=graph.ai.action."
				+ (lifecycle ? "character_lifecycle" : "basic_motion") + "+ai/ailists.json";
		r.push_back({ s.first, s.first, runs(C11), { std::string(s.second) + "(chr11)" }, End::Consumed, note, {} });
		r.push_back({ s.first, s.first, runs(C11), { std::string(s.second) + "(chr11)" }, End::Consumed, "", {},
				true });
		// With no character there must be no native call; the note's text is left unchecked here.
		r.push_back({ s.first, s.first, nobody(), {}, End::Consumed, "-", {} });
	}
	// remove_chr
	r.push_back({ "remove_chr: a source character", "remove_chr_10", runs(C11), { "hidden(chr10)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action remove_chr chr=10 chr_rows=6 target_chr=10 applied=1 source={ai} "
			"backend=graph.ai.action.character_lifecycle+ai/ailists.json",
			{} });
	r.push_back({ "remove_chr: inactive, legacy path", "remove_chr_10", runs(C11), { "hidden(chr10)" }, End::Consumed,
			"", {}, true });
	// A departed character still has its source row, so the gate accepts the id, finds nobody to
	// remove and writes the note with target_chr=-1 and applied=0. No warning is expected.
	r.push_back({ "remove_chr: a departed source character is no failure", "remove_chr_103", runs(C11), {},
			End::Consumed,
			"SCENARIO.GRAPH: AI action remove_chr chr=103 chr_rows=6 target_chr=-1 applied=0 source={ai} "
			"backend=graph.ai.action.character_lifecycle+ai/ailists.json",
			{} });
	// Unlike apply_gset_damage, which refuses id 77 with a warning, removing somebody who does not
	// exist counts as done.
	r.push_back({ "remove_chr: an id that names nobody is no failure", "remove_chr_77", runs(C11), {}, End::Consumed,
			"-", {} });
	// Character 11 runs the list, so 253 must hide 11. A plain lookup of the number 253 would hide
	// nobody.
	r.push_back({ "remove_chr: self resolves through the selector", "remove_chr_253", runs(C11), { "hidden(chr11)" },
			End::Consumed, "-", {} });
	// A refusal has three marks in this table: no call, an empty note and one warning with the
	// reason. The offset still moves past the command, so the list goes on.
	r.push_back({ "remove_chr: a legacy character is refused, consumed without acting", "remove_chr_100", runs(C11),
			{}, End::Consumed, "", { "runtime character id 100 does not point at a source character row" } });
	// the nine tries
	const std::pair<const char *, const char *> tries[] = { { "try_sidestep", "chrTrySidestep(chr10)" },
		{ "try_jump_out", "chrTryJumpOut(chr10)" }, { "try_run_sideways", "chrTryRunSideways(chr10)" },
		{ "try_attack_walk", "chrTryAttackWalk(chr10)" }, { "try_attack_run", "chrTryAttackRun(chr10)" },
		{ "try_attack_roll", "chrTryAttackRoll(chr10)" }, { "try_attack_stand", "chrTryAttackStand(chr10,1,2)" },
		{ "try_attack_kneel", "chrTryAttackKneel(chr10,1,2)" }, { "try_attack_lie", "chrTryAttackLie(chr10,1,2)" } };
	// Each try succeeds, so the note has result=1 and the list branches to label 7. The second row
	// of each pair expects the same call and branch from the legacy path, without the note.
	for (const auto &t : tries) {
		const std::string note = std::string("SCENARIO.GRAPH: AI action ") + t.first
				+ " chr=1 chr_rows=6 source_chr=10 label=7 result=1 source={ai} "
				  "backend=graph.ai.action.combat+ai/ailists.json";
		r.push_back({ t.first, t.first, runs(C10), { t.second }, End::Taken, note, {} });
		r.push_back({ t.first, t.first, runs(C10), { t.second }, End::Taken, "", {}, true });
	}
	// The combat note gives the six character rows even when no character runs, unlike the stop
	// note, which gives 0. Result 0 means no branch, so the offset ends just past the command.
	r.push_back({ "try_sidestep: no character runs, nothing starts", "try_sidestep", nobody(), {}, End::Consumed,
			"SCENARIO.GRAPH: AI action try_sidestep chr=0 chr_rows=6 source_chr=-1 label=7 result=0 source={ai} "
			"backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	// The running character is only checked and reported, not refused: the warning comes first and
	// the sidestep is still tried, with its branch.
	r.push_back({ "try_sidestep: a legacy character is reported and still tries", "try_sidestep", runs(LEGACY_CHR),
			{ "chrTrySidestep(chr100)" }, End::Taken, "-", { "runtime character pointer is not source-derived" } });
	// The run begins at offset 2, behind the yield. The try succeeds but label 7 is not in the
	// list, so the offset falls back to 0, which can be told apart from both 2 and 5.
	r.push_back({ "try_sidestep: a missing label restarts the list", "try_sidestep_nolabel", runs(C10),
			{ "chrTrySidestep(chr10)" }, End::Start, "-", {} });
	// Here the try itself stands at offset 0, so a restart would leave the offset where it was and
	// run the same command again. The expected end is 3, past the command.
	r.push_back({ "try_sidestep: a missing label never leaves the first command standing", "try_sidestep_nolabel_first",
			runs(C10), { "chrTrySidestep(chr10)" }, End::Consumed, "-", {} });
	// attack state
	auto attacking = [](u32 flags, s32 reaim) {
		// Puts character 10 into an attack with the given flags and re-aim value. The action type
		// is set along with them because act_attack holds the state of that action.
		return [flags, reaim](aigate::World &w, chrdata **c, chopperobj **) {
			*c = w.chr(C10);
			(*c)->actiontype = ACT_ATTACK;
			(*c)->act_attack.flags = flags;
			(*c)->act_attack.reaim = reaim;
		};
	};
	// Locked needs the 0x40 flag set and reaim at 0. The rows below change one of the two at a
	// time, and each change is enough to lose the branch.
	r.push_back({ "if_attack_locked: locked", "if_attack_locked", attacking(0x40, 0), {}, End::Taken,
			"SCENARIO.GRAPH: AI condition if_attack_locked chr_rows=6 source_chr=10 label=7 result=1 source={ai} "
			"backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "if_attack_locked: inactive, legacy path", "if_attack_locked", attacking(0x40, 0), {}, End::Taken,
			"", {}, true });
	r.push_back({ "if_attack_locked: re-aiming", "if_attack_locked", attacking(0x40, 1), {}, End::Consumed, "-",
			{} });
	r.push_back({ "if_attack_locked: without the lock flag", "if_attack_locked", attacking(0, 0), {}, End::Consumed,
			"-", {} });
	r.push_back({ "if_attack_locked: no character runs", "if_attack_locked", nobody(), {}, End::Consumed, "-", {} });
	// Flags and reaim are both 0, the values that are not locked above, yet the branch is taken:
	// for this condition the attack action is enough.
	r.push_back({ "if_attacking: attacking", "if_attacking", attacking(0, 0), {}, End::Taken,
			"SCENARIO.GRAPH: AI condition if_attacking chr_rows=6 source_chr=10 label=7 result=1 source={ai} "
			"backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "if_attacking: standing", "if_attacking", runs(C10), {}, End::Consumed, "-", {} });
	// try_modify_attack
	r.push_back({ "try_modify_attack: the character's attack", "try_modify_attack", runs(C10),
			{ "chrTryModifyAttack(chr10,1,2)" }, End::Taken,
			"SCENARIO.GRAPH: AI action try_modify_attack chr=1 chr_rows=6 source_chr=10 hovercar=0 vehicle_rows=0 "
			"source_vehicle_type=-1 label=7 result=1 source={ai} objects= backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "try_modify_attack: inactive, legacy path", "try_modify_attack", runs(C10),
			{ "chrTryModifyAttack(chr10,1,2)" }, End::Taken, "", {}, true });
	// Without a character the same command goes to the vehicle, which calls chopperAttack without
	// the two values 1 and 2. The note then also names the objects source.
	r.push_back({ "try_modify_attack: a source hovercar attacks", "try_modify_attack",
			[](aigate::World &w, chrdata **, chopperobj **h) { *h = w.hovercar; }, { "chopperAttack(hovercar)" },
			End::Taken,
			"SCENARIO.GRAPH: AI action try_modify_attack chr=0 chr_rows=6 source_chr=-1 hovercar=1 vehicle_rows=11 "
			"source_vehicle_type=55 label=7 result=1 source={ai} objects={objects} "
			"backend=graph.ai.action.combat+ai/ailists.json+objects.json",
			{} });
	r.push_back({ "try_modify_attack: a chopper outside the source rows is reported and still attacks",
			"try_modify_attack", [](aigate::World &w, chrdata **, chopperobj **h) { *h = &w.legacyChopper; },
			{ "chopperAttack(legacy_chopper)" }, End::Taken, "-",
			{ "runtime vehicle pointer is not source-derived" } });
	// face_entity, consider_grenade_throw
	r.push_back({ "face_entity", "face_entity", runs(C10), { "chrFaceEntity(chr10,1,2)" }, End::Taken,
			"SCENARIO.GRAPH: AI action face_entity chr=1 chr_rows=6 source_chr=10 type=1 id=2 label=7 result=1 "
			"source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "face_entity: inactive", "face_entity", runs(C10), { "chrFaceEntity(chr10,1,2)" }, End::Taken, "",
			{}, true });
	r.push_back({ "consider_grenade_throw", "consider_grenade_throw", runs(C10), { "chrConsiderGrenadeThrow(chr10,1,2)" },
			End::Taken,
			"SCENARIO.GRAPH: AI condition consider_grenade_throw chr=1 chr_rows=6 source_chr=10 type=1 id=2 label=7 "
			"result=1 source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "consider_grenade_throw: inactive", "consider_grenade_throw", runs(C10),
			{ "chrConsiderGrenadeThrow(chr10,1,2)" }, End::Taken, "", {}, true });
	// apply_gset_damage
	r.push_back({ "apply_gset_damage: a source character", "apply_gset_damage_10", runs(C11),
			{ "chrDamageByImpact(chr10,2.5,(0,0,0),5,null,3)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action apply_gset_damage chr=10 chr_rows=6 target_chr=10 hitpart=3 applied=1 "
			"source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "apply_gset_damage: inactive", "apply_gset_damage_10", runs(C11),
			{ "chrDamageByImpact(chr10,2.5,(0,0,0),5,null,3)" }, End::Consumed, "", {}, true });
	r.push_back({ "apply_gset_damage: the hit part is a signed byte", "apply_gset_damage_signed", runs(C11),
			{ "chrDamageByImpact(chr10,2.5,(0,0,0),5,null,-1)" }, End::Consumed, "-", {} });
	// A departed character is accepted by its row and takes no damage: a note with applied=0 and
	// no warning. The two rows after it are refusals, one for a legacy character and one for an id
	// that names nobody.
	r.push_back({ "apply_gset_damage: a departed source character takes nothing", "apply_gset_damage_103", runs(C11),
			{}, End::Consumed,
			"SCENARIO.GRAPH: AI action apply_gset_damage chr=103 chr_rows=6 target_chr=-1 hitpart=3 applied=0 "
			"source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "apply_gset_damage: a legacy character is refused", "apply_gset_damage_100", runs(C11), {},
			End::Consumed, "", { "runtime character id 100 does not point at a source character row" } });
	r.push_back({ "apply_gset_damage: an unknown id is refused with the row count", "apply_gset_damage_77", runs(C11),
			{}, End::Consumed, "", { "missing runtime character id 77 (character rows=6)" } });
	// chr_damage_chr
	r.push_back({ "chr_damage_chr: the attacker's gun hits the victim", "chr_damage_chr", runs(C11),
			{ "chrDamageByImpact(chr11,2.5,(1,0,0),5,prop10,2)" }, End::Consumed,
			"SCENARIO.GRAPH: AI action chr_damage_chr attacker=10 attacker_chr_rows=6 source_attacker_chr=10 victim=11 "
			"victim_chr_rows=6 source_victim_chr=11 hitpart=2 applied=1 source={ai} "
			"backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	// The damage needs the attacker's held gun. Character 11 has none, so nothing is called and
	// applied is 0, but both characters resolve and the command counts as a success with its note.
	r.push_back({ "chr_damage_chr: an attacker holding nothing", "chr_damage_chr_unarmed", runs(C11), {},
			End::Consumed,
			"SCENARIO.GRAPH: AI action chr_damage_chr attacker=11 attacker_chr_rows=6 source_attacker_chr=11 victim=10 "
			"victim_chr_rows=6 source_victim_chr=10 hitpart=2 applied=0 source={ai} "
			"backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	// The attacker's id is refused before any damage is done, although the victim, 10, is a source
	// character.
	r.push_back({ "chr_damage_chr: a legacy attacker is refused", "chr_damage_chr_legacy", runs(C11), {},
			End::Consumed, "", { "runtime character id 100 does not point at a source character row" } });
	// drop_item
	r.push_back({ "drop_item", "drop_item_5", runs(C10), { "chrDropItem(chr10,42,5)" }, End::Taken,
			"SCENARIO.GRAPH: AI action drop_item chr=1 chr_rows=6 source_chr=10 model_id=base:model_42 "
			"weapon_id=base:weapon_5 label=7 result=1 source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	// Having no weapon to name is no failure: the note says none and the number is passed on
	// unchanged. A model without a catalog id, two rows below, stops the drop.
	r.push_back({ "drop_item: weapon 0 names none and still drops", "drop_item_0", runs(C10), { "chrDropItem(chr10,42,0)" },
			End::Taken,
			"SCENARIO.GRAPH: AI action drop_item chr=1 chr_rows=6 source_chr=10 model_id=base:model_42 weapon_id=none "
			"label=7 result=1 source={ai} backend=graph.ai.action.combat+ai/ailists.json",
			{} });
	r.push_back({ "drop_item: weapon 255 names none and still drops", "drop_item_255", runs(C10),
			{ "chrDropItem(chr10,42,255)" }, End::Taken, "-", {} });
	// A refused drop also takes the false branch: no item, no jump to label 7.
	r.push_back({ "drop_item: a model without catalog entry drops nothing", "drop_item_unresolved", runs(C10), {},
			End::Consumed, "", { "unresolved dropped item model catalog id for runtime model 43" } });
	// The same list as in the row above, with the opposite result: the legacy path works on the
	// numbers alone, so model 43 is dropped and the list branches.
	r.push_back({ "drop_item: inactive, legacy path drops without catalog ids", "drop_item_unresolved", runs(C10),
			{ "chrDropItem(chr10,43,5)" }, End::Taken, "", {}, true });
	return r;
}

// Adds to the gate fixture the two catalog entries that drop_item needs and a way to start over
// between the rows of one test.
class ScenarioAiGates : public GateTest {
protected:
	void SetUp() override
	{
		GateTest::SetUp();
		asset_entry *model = assetCatalogRegister("base:model_42", ASSET_MODEL);
		asset_entry *weapon = assetCatalogRegister("base:weapon_5", ASSET_WEAPON);
		// Stops the setup before the null pointers would be written through below.
		ASSERT_TRUE(model && weapon);
		// The gate starts from the runtime number in the command, so the entry has to carry it: 42
		// leads to base:model_42 in the note. The same holds for weapon 5.
		model->runtime_index = 42;
		weapon->runtime_index = 5;
	}

	/* A fresh world with no calls recorded; an inactive run has no level graph. */
	void freshWorld(bool active = true)
	{
		// The graph state has to be brought back here because an inactive row before this one has
		// zeroed it, and the note flags have to be clear again or a second row of the same gate
		// would find no note. The recorded calls are cleared in the same step.
		restore();
		aigate::fakesReset();
		world.build();
		if (!active) {
			// Comes after the build so that nothing done there can make the graph active again.
			// Zeroing the whole state also clears the node counts and the source paths.
			memset(&s_ActiveScenarioGraphs, 0, sizeof(s_ActiveScenarioGraphs));
		}
	}
};

/* The trace of a run with the character's hidden flag shown as a call. */
std::vector<std::string> traceWithHidden(const aigate::World &w)
{
	// Works on a copy, so the recorded calls stay as they are. remove_chr marks the character with
	// a flag instead of calling a native function; the flag is added as "hidden(chr10)" so that a
	// row can expect it like a call. These entries come after the real calls, in slot order.
	std::vector<std::string> calls = aigate::fakes().calls;
	for (const chrdata &c : w.slots) {
		if (c.hidden & CHRH_REMOVE) {
			calls.push_back("hidden(chr" + std::to_string(c.chrnum) + ")");
		}
	}
	return calls;
}

// Runs one command per row through the test handlers and checks where it stops, what it called and
// what it logged.
TEST_F(ScenarioAiGates, EveryRowMakesItsCallsEndsItsOffsetAndWritesItsNote)
{
	for (const Row &row : rows()) {
		SCOPED_TRACE(std::string(row.name) + " [" + row.list + "]");
		freshWorld(!row.inactive);
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		row.setup(world, &chr, &hovercar);
		// Set after the world and the row are prepared, so that only lines written by the command
		// itself are counted.
		LogMark mark;
		const u32 start = std::string(row.list) == "try_sidestep_nolabel" ? 2 : 0;
		const aigate::Step step = runList(row.list, chr, hovercar, start);
		// This is the offset of the next command, start included. For try_sidestep at 0 it is 3;
		// taken adds the 2-byte yield and ends at 5, on the label. For the list started at 2 it is
		// 5, and the expected restart is 0.
		const u32 len = start + chraiGetCommandLength(g_Vars.ailist, start);
		const u32 expected = row.end == End::Consumed ? len : row.end == End::Taken ? len + 2 : 0;
		EXPECT_TRUE(step.known);
		// An active run must go through a gate and an inactive one must not; otherwise a row could
		// pass on the wrong path with the same calls.
		EXPECT_EQ(step.gate != 0, !row.inactive);
		EXPECT_EQ(g_Vars.aioffset, expected);
		EXPECT_EQ(traceWithHidden(world), row.calls);
		const std::vector<std::string> graph = mark.matching("SCENARIO.GRAPH:");
		std::vector<std::string> warnings;
		for (const std::string &l : graph) {
			// Failure reports start with "cannot" and notes with "AI action" or "AI condition", so
			// the start of the line is enough to separate them.
			if (l.find("SCENARIO.GRAPH: cannot ") == 0) {
				warnings.push_back(l);
			}
		}
		// Fatal on a mismatch because the loop below uses the same index in both lists.
		ASSERT_EQ(warnings.size(), row.warnings.size());
		for (size_t i = 0; i < warnings.size(); i++) {
			EXPECT_NE(warnings[i].find("(" + row.warnings[i] + ")"), std::string::npos) << warnings[i];
			// The report says "AI action" for conditions too, so this text fits every row.
			EXPECT_NE(warnings[i].find("AI action for 'mod:scenario_stage'"), std::string::npos) << warnings[i];
		}
		if (row.note != "-") {
			const std::string note = paths(row.note);
			if (note.empty()) {
				// With an empty note, every graph line must be one of the warnings. This catches a
				// gate that refuses and still writes its success note.
				EXPECT_EQ(graph.size(), warnings.size()) << "no note line";
			} else {
				EXPECT_EQ(scnstage::count(mark, note), 1u) << note;
			}
		}
		if (row.inactive) {
			EXPECT_TRUE(graph.empty()) << "an inactive graph writes nothing";
		}
	}
}

TEST_F(ScenarioAiGates, TheInterpreterRunsEachListThroughItsGateWithTheSameCallsNotesAndOffsets)
{
	// The character library's handlers, run by chraiExecute on the owner, make the test handlers' calls and notes;
	// the run goes on to the yield (consumed), to the end after label 7 (taken) or to the yield at 0 (restart).
	s32 ran = 0;
	for (const Row &row : rows()) {
		SCOPED_TRACE(std::string(row.name) + " [" + row.list + "]");
		freshWorld(!row.inactive);
		chrdata *chr = nullptr;
		chopperobj *hovercar = nullptr;
		row.setup(world, &chr, &hovercar);
		// Decides whether there is an owner for the list. A character comes first, as in the
		// gates; a vehicle counts if its type is hovercar or chopper, which covers both vehicles
		// used by the rows.
		const bool vehicle = !chr && hovercar && (hovercar->base.type == OBJTYPE_HOVERCAR || hovercar->base.type == OBJTYPE_CHOPPER);
		if (!chr && !vehicle) {
			continue; // no owner to run a list for
		}
		// A reference, not a copy: the list is registered in place, as the check below confirms,
		// and the owner's ailist points into these bytes while it runs.
		std::vector<u8> &bytes = aitest::shared().lists[row.list];
		u8 *list = chraiRegisterList(bytes.data(), (u32)bytes.size(), 1025);
		ASSERT_EQ(list, bytes.data());
		const u32 start = std::string(row.list) == "try_sidestep_nolabel" ? 2 : 0;
		// The length of the command alone, without start, unlike len in the test above; start is
		// added when the expected offset is worked out.
		const u32 len = chraiGetCommandLength(list, start);
		LogMark mark;
		if (chr) {
			chr->ailist = list;
			chr->aioffset = (u16)start;
			chraiExecute(chr, PROPTYPE_CHR);
		} else {
			hovercar->ailist = list;
			hovercar->aioffset = (u16)start;
			chraiExecute(hovercar, PROPTYPE_OBJ);
		}
		// The interpreter does not stop after one command. Consumed goes on through the 2-byte
		// yield: 3 + 2 = 5 for try_sidestep. Taken passes over the yield and runs the 3-byte
		// label: 3 + 2 + 3 = 8. A restart runs the yield at 0 and ends at 2.
		const u32 expected = row.end == End::Consumed ? start + len + 2 : row.end == End::Taken ? start + len + 5 : 2;
		EXPECT_EQ(g_Vars.aioffset, expected);
		EXPECT_EQ(traceWithHidden(world), row.calls);
		if (row.note != "-" && !paths(row.note).empty()) {
			EXPECT_EQ(scnstage::count(mark, paths(row.note)), 1u) << paths(row.note);
		}
		if (row.inactive) {
			EXPECT_EQ(mark.count("SCENARIO.GRAPH:"), 0u) << "an inactive graph writes nothing";
		}
		ran++;
	}
	// Rows without an owner are skipped, so this makes sure that the loop has tested a good part
	// of the table.
	EXPECT_GT(ran, 40);
	chraiForgetStageLists();
}

TEST_F(ScenarioAiGates, TheNoteIsWrittenOncePerActivation)
{
	LogMark mark;
	// Two different characters kneel, yet one note is expected: the flag belongs to the graph
	// state, not to the character.
	runList("kneel", world.chr(C10));
	runList("kneel", world.chr(C11));
	EXPECT_EQ(mark.count("SCENARIO.GRAPH: AI action kneel "), 1u);
	EXPECT_EQ(S().ai_action_kneel_logged, 1);
	// The next activation zeroes the flags: the note comes again.
	aitest::reactivate();
	world.build();
	LogMark again;
	runList("kneel", world.chr(C10));
	EXPECT_EQ(again.count("SCENARIO.GRAPH: AI action kneel "), 1u);
}

TEST_F(ScenarioAiGates, InactiveAndActiveGraphsGiveTheSameTracesForTheSimpleActions)
{
	// Includes a legacy character and one without a prop: for these four commands they must be
	// handled just as the legacy path handles them.
	for (const char *list : { "stop", "kneel", "surrender", "fade_out" }) {
		for (s32 chrnum : { C10, LEGACY_CHR, aigate::PROPLESS_CHR }) {
			SCOPED_TRACE(std::string(list) + " chr" + std::to_string(chrnum));
			std::vector<std::string> traces[2];
			u32 offsets[2];
			// Index 0 is the inactive run and index 1 the active one. Each gets a fresh world, so
			// the first run leaves nothing behind for the second.
			for (int active = 0; active < 2; active++) {
				freshWorld(active);
				runList(list, world.chr(chrnum));
				traces[active] = aigate::fakes().calls;
				offsets[active] = g_Vars.aioffset;
			}
			EXPECT_EQ(traces[0], traces[1]);
			EXPECT_EQ(offsets[0], offsets[1]);
			// Two empty traces would also be equal, so one call is required.
			EXPECT_EQ(traces[1].size(), 1u);
		}
	}
}

// For these gates a failed check of the node count or of the source path is a report and no
// refusal: the native call is still made and the list moves on.
TEST_F(ScenarioAiGates, NodeCheckFailuresAreReportedAndTheGateGoesOn)
{
	struct Case {
		const char *list;
		std::function<void(scenario_source_graph_state &)> edit;
		const char *reason;
		std::vector<std::string> calls;
	};
	// A count of 2 is reported with the same "missing" text as 0, since exactly one node is
	// expected. if_attacking expects no calls because it reads the character's state and calls
	// nothing native.
	const Case cases[] = {
		{ "stop", [](scenario_source_graph_state &s) { s.level_ai_stop_node_count = 0; },
				"missing scenario.ai.action.stop node", { "chrTryStop(chr10)" } },
		{ "surrender", [](scenario_source_graph_state &s) { s.level_ai_surrender_node_count = 2; },
				"missing scenario.ai.action.surrender node", { "chrTrySurrender(chr10)" } },
		{ "kneel", [](scenario_source_graph_state &s) { s.ai_lists_path[0] = '\0'; }, "missing ai/ailists.json source",
				{ "chrTryKneel(chr10)" } },
		{ "try_sidestep", [](scenario_source_graph_state &s) { s.level_ai_try_sidestep_node_count = 0; },
				"missing scenario.ai.action.try_sidestep node", { "chrTrySidestep(chr10)" } },
		{ "if_attacking", [](scenario_source_graph_state &s) { s.level_ai_if_attacking_node_count = 0; },
				"missing scenario.ai.condition.if_attacking node", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.list);
		freshWorld();
		// The edit follows freshWorld, which would otherwise undo it.
		c.edit(S());
		LogMark mark;
		const aigate::Step step = runList(c.list, world.chr(C10));
		EXPECT_NE(step.gate, 0);
		// The offset must have moved; a gate that left it at 0 would run the same command again.
		EXPECT_NE(g_Vars.aioffset, 0u);
		EXPECT_EQ(aigate::fakes().calls, c.calls);
		EXPECT_EQ(mark.count((std::string("(") + c.reason + ")").c_str()), 1u);
	}
}

TEST(ScenarioAiGatesDeath, UnderStrictnessTheFirstFailedCheckEndsTheProgram)
{
	// The threadsafe style starts the test program again for the child process instead of going on
	// from a bare fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// A fixture made by hand, because the setup has to run inside the child process. Deriving from
	// GateTest gives access to its protected members, and the empty TestBody is needed as
	// googletest declares it pure virtual.
	class Probe : public GateTest {
	public:
		void TestBody() override {}
		void run()
		{
			SetUp();
			// Set after SetUp and inside the child, so the strict setting ends with that process
			// and does not reach other tests.
			assetSourceDebugSetOnlyType(30);
			runList("remove_chr_100", world.chr(C11));
		}
	};
	// Passes if the child exits with code 1 and its error output matches the message. The list is
	// the one that the table expects to be refused with a warning; here the same reason ends the
	// program. If run() returned, the test would fail.
	EXPECT_EXIT(
			{
				Probe p;
				p.run();
			},
			::testing::ExitedWithCode(1),
			scntest::literal("ASSET.SOURCE_ONLY: scenario graph 'mod:scenario_stage' cannot remove_chr AI action from "
							 "public source (runtime character id 100 does not point at a source character row); "
							 "refusing legacy-only AI behavior."));
}

} // namespace
