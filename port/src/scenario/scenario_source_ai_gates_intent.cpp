/*
 * AI graph gates of what characters intend and are: orders, actions and
 * those of the squad, listening and talking, injuries, a player's
 * ammunition, targets, the preset character's team and the race.
 *
 * These gates follow the handled contract: 0 lets the handler run its legacy
 * path; nonzero means the gate has taken the branch. The node check reports
 * and goes on. The running-character conditions (orders, has orders, not
 * listening, action) hand a refused actor to the legacy path; the others
 * take the false branch on a refused reference. The predicates are the
 * legacy paths'; what differs is that references are checked first, a
 * player's ammunition is counted as that player, a player or the player
 * selector is never the subject of if_chr_target, and a preset character
 * that is not source-backed is picked again.
 *
 * The prop preset and target gates test and clear the running character's
 * prop preset, set its target and pick its character preset near itself or
 * a pad; without a running character a condition is false and an action
 * does nothing. remove_object_at_prop_preset and set_target follow the
 * performed contract: the handler advances whatever they answer, after a
 * refusal too.
 *
 * The vehicle gates test and arm a chopper's weapons and compare a
 * hoverbot's next step on its path; the danger test asks the running
 * character. Without a hovercar the vehicle conditions are false. The
 * prop preset family's and these families' node checks refuse (a
 * condition takes its false branch, an action is consumed). The
 * investigation gates shuffle the terminals' tags (drawing only when the
 * shuffle is on) and give the running character the preset pad of every
 * pair of the map that matches the tagged terminal's pad.
 *
 * Index: [SECTION] helpers, the running character, referenced characters, prop presets and targets, vehicles,
 * investigation terminals.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
/* The guns' library lies above the characters'; a program without it counts no ammunition. */
s32 bgunGetAmmoCount(s32 ammotype) __attribute__((weak));
s32 chrIsPropPresetBlockingSightToTarget(chrdata *chr);
s32 chrSetChrPresetToChrNearSelf(u8 checktype, chrdata *chr, f32 distance);
s32 chrSetChrPresetToChrNearPad(u32 checktype, chrdata *chr, f32 distance, s32 padnum);
void chopperSetTarget(defaultobj *obj, u32 chrnum);
void propGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
u32 rngRandom(void);
/* The choppers' library lies above the characters'; without it the armed state is set in the record itself. */
s32 chopperSetArmed(defaultobj *obj, s32 armed) __attribute__((weak));
}

namespace {

using aigraph::Actor;
using aigraph::conditionActor;
using aigraph::conditionNode;
using aigraph::memberPasses;

// [SECTION] helpers

constexpr const char *BACKEND = "graph.ai.condition.intent_status+ai/ailists.json";
// The bit if_chr_injured_target tests and clears in a character's chrflags.
constexpr u32 CHRCFLAG_INJURED = 0x80000000u;
// The squad gate compares with a strict less-than, so a member at exactly 3500 is out of range and
// one at 3499 is in.
constexpr s32 SQUAD_RANGE = 3500;
// The lengths of the commands, handed to applyBranch or s_aiGraphConsume. A gate passes the same
// length on each of its handled exits, refused or not, so a new early exit has to use the length
// of the gate it is in.
constexpr s32 LEN3 = 3;
constexpr s32 LEN4 = 4;
constexpr s32 LEN5 = 5;
constexpr s32 LEN6 = 6;
constexpr s32 LEN8 = 8;
// The bit of an object's hidden field that remove_object_at_prop_preset clears; the field's other
// bits stay as they are.
constexpr u32 OBJHFLAG_PROPPRESETHIDDEN = 0x200000u;
constexpr s32 VEHICLE_CHOPPER = 57;
constexpr s32 VEHICLE_HOVERBOT = 55;
constexpr const char *BACKEND_PROP_OBJECTS = "graph.ai.condition.prop_target+ai/ailists.json+objects.json";
constexpr const char *BACKEND_PROP = "graph.ai.condition.prop_target+ai/ailists.json";
constexpr const char *BACKEND_PROP_ACTION = "graph.ai.action.prop_target+ai/ailists.json";

// Returned by reference because the gates write to it: besides the node counts and source paths it
// holds the logged flags, whose addresses go to the note macro.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* A running-character condition on one of its fields: read gives the field (-1 without a live character), test the
 * branch of a live one. The note names the operand by key; a null key is a condition without one. */
template <typename Read, typename Test>
s32 s_fieldCondition(const char *kind, s32 node_count, chrdata *chr, s32 *logged, s32 label, s32 length,
		const char *key, s32 operand, Read read, Test test)
{
	// A null character can still be an accepted actor. So ok decides between this gate and the
	// legacy path, while live decides whether chr may be read at all.
	const Actor a = conditionActor(kind, node_count, chr, logged);
	if (!a.ok) {
		return 0;
	}
	// The value serves the note alone. The branch rests on test, so a field that really holds -1
	// is not mistaken for a missing character.
	const s32 current = a.live ? read(chr) : -1;
	// The read and test functions passed in dereference the character without a check of their
	// own, so live has to be asked first here and on the line above.
	const s32 taken = a.live && test(chr) ? 1 : 0;
	aigraph::applyBranch(taken, label, length);
	if (key) {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d %s=%d current=%d label=%d branch=%d "
				"source=%s backend=%s",
				kind, a.count, a.chrnum, key, operand, current, label, taken, S().ai_lists_path, BACKEND);
	} else {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d current=%d label=%d branch=%d source=%s "
				"backend=%s",
				kind, a.count, a.chrnum, current, label, taken, S().ai_lists_path, BACKEND);
	}
	return 1;
}

/* The character reference resolver; the count only the note reads is asked while the note is still to be written. */
s32 s_ref(const char *kind, chrdata *basechr, s32 chr_id, s32 *rows, chrdata **out, const s32 *logged)
{
	return aigraph::resolveChrRef(kind, basechr, chr_id, false, !*logged, rows, out);
}

/* The end of a squadron's list: the table's end when it lies in the table, else a table's length past it. */
const s16 *s_listEnd(const s16 *ids)
{
	return aigraph::listEnd(ids, g_SquadronList, SQUADRONLIST_ENTRIES, SQUADRONLIST_ENTRIES);
}

/* A referenced character's condition on byte chrnum: test gives the branch for the resolved character. */
template <typename Test>
s32 s_refTest(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, s32 label, s32 *logged, Test test)
{
	if (!conditionNode(kind, node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// A refused reference answers 1 and not 0: the false branch is already applied, and a 0 would
	// make the handler run its legacy path over the same command as well.
	if (!s_ref(kind, basechr, chrnum, &rows, &chr, logged)) {
		aigraph::applyBranch(0, label, LEN4);
		return 1;
	}
	// The test runs exactly once for a command, and the note prints the stored result. This
	// matters because a test may change the character: the injury test clears the bit it has seen,
	// so a second call would answer false. The tests also check chr for null themselves.
	const s32 taken = test(chr) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr=%d chr_rows=%d target_chr=%d label=%d branch=%d source=%s backend=%s",
			kind, chrnum, rows, chr ? chr->chrnum : -1, label, taken, S().ai_lists_path, BACKEND);
	return 1;
}

/* The prop preset and vehicle families' node check: 0 inactive, 1 ready, -1 refused (reported). */
s32 s_familyNode(s32 (*full)(const char *, const char *, s32, s32, s32), const char *kind, const char *name,
		s32 node_count, s32 objects, s32 pads)
{
	// Here kind is the category, "condition" or "action", and name is the node's name. In the
	// gates below the variable called kind holds the node's name and is passed as name.
	const scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	// The quick way through: exactly one node, and the sources this node needs are present. The
	// objects and pads arguments say whether those two files are needed, so a node that passes 0
	// for both is ready with the AI lists alone.
	if (node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path)
			&& (!objects || s_aiGraphSourcePresent(s.objects_path)) && (!pads || s_aiGraphSourcePresent(s.pads_path))) {
		return 1;
	}
	// Anything else goes to the family's full check, which may still pass the node with a positive
	// result. Zero and negative results both become -1, never 0, since 0 would tell the gate that
	// the graph is inactive and send an active level down the legacy path.
	return full(kind, name, node_count, objects, pads) > 0 ? 1 : -1;
}

// Ties the prop preset gates to their own full check; s_vehicleNode does the same for the vehicle,
// danger and investigation gates.
s32 s_propNode(const char *kind, const char *name, s32 node_count, s32 objects, s32 pads)
{
	return s_familyNode(s_aiGraphRequirePropPresetTargetNode, kind, name, node_count, objects, pads);
}

s32 s_vehicleNode(const char *kind, const char *name, s32 node_count, s32 objects, s32 pads)
{
	return s_familyNode(s_aiGraphRequireVehicleInvestigationNode, kind, name, node_count, objects, pads);
}

/* The running character, when there is one, passes the character check: 0 refused. */
s32 s_running(const char *kind, chrdata *chr, s32 *rows, s32 *chrnum)
{
	*rows = 0;
	*chrnum = -1;
	// A null character passes, with rows 0 and chrnum -1 left for the note. A caller that gets
	// nonzero back must therefore still test chr before it reads from it.
	return chr ? aigraph::requireChrPointer(kind, chr, rows, chrnum) : 1;
}

/* The prop table's entry of the running character's prop preset, null when it names none. */
prop *s_presetProp(const chrdata *chr)
{
	// The preset is an index into the prop table and must lie from 0 to maxprops - 1. With
	// maxprops 200, preset 199 gives the last entry while 200 and -1 give null, so a stale index
	// cannot reach past the table.
	if (!chr || chr->proppreset1 < 0 || !g_Vars.props || chr->proppreset1 >= g_Vars.maxprops) {
		return nullptr;
	}
	return &g_Vars.props[chr->proppreset1];
}

/* The object of a preset prop: a character's prop shares the object's place and is none. */
defaultobj *s_presetObject(prop *p)
{
	// The type has to be known before p->obj is read, because that pointer means an object for
	// these three types only here; a prop of another type gives null.
	if (!p || !(p->type == PROPTYPE_OBJ || p->type == PROPTYPE_DOOR || p->type == PROPTYPE_WEAPON)) {
		return nullptr;
	}
	return p->obj;
}

} // namespace

extern "C" {

// [SECTION] the running character

s32 scenarioSourceAiGraphExecuteIfOrders(chrdata *chr, s32 order, s32 label)
{
	scenario_source_graph_state &s = S();
	// Both sides are cut to a signed byte before they are compared, so an operand of 255 becomes
	// -1 and matches a field that holds either 255 or -1. The note still prints the operand as it
	// was passed.
	return s_fieldCondition("if_orders", s.level_ai_if_orders_node_count, chr, &s.ai_condition_if_orders_logged, label,
			LEN5, "order", order, [](const chrdata *c) { return (s32)c->orders; },
			[&](const chrdata *c) { return (s8)c->orders == (s8)order; });
}

s32 scenarioSourceAiGraphExecuteIfHasOrders(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	// The null key picks the note without an operand, so the 0 after it is never printed or
	// compared.
	return s_fieldCondition("if_has_orders", s.level_ai_if_has_orders_node_count, chr,
			&s.ai_condition_if_has_orders_logged, label, LEN3, nullptr, 0,
			[](const chrdata *c) { return (s32)c->orders; }, [](const chrdata *c) { return c->orders != 0; });
}

s32 scenarioSourceAiGraphExecuteIfNotListening(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_fieldCondition("if_not_listening", s.level_ai_if_not_listening_node_count, chr,
			&s.ai_condition_if_not_listening_logged, label, LEN3, nullptr, 0,
			[](const chrdata *c) { return (s32)c->listening; }, [](const chrdata *c) { return c->listening == 0; });
}

s32 scenarioSourceAiGraphExecuteIfAction(chrdata *chr, s32 action, s32 label)
{
	scenario_source_graph_state &s = S();
	// As with orders, both sides are compared as signed bytes: operand 255 and a field of -1 are
	// equal here.
	return s_fieldCondition("if_action", s.level_ai_if_action_node_count, chr, &s.ai_condition_if_action_logged, label,
			LEN4, "action", action, [](const chrdata *c) { return (s32)c->myaction; },
			[&](const chrdata *c) { return (s8)c->myaction == (s8)action; });
}

s32 scenarioSourceAiGraphExecuteIfChrInSquadronDoingAction(chrdata *chr, s32 action, s32 label)
{
	const char *kind = "if_chr_in_squadron_doing_action";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_chr_in_squadron_doing_action_node_count)) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_in_squadron_doing_action_logged;
	s32 rows = 0, chrnum = -1, checked = 0;
	bool holds = false;
	// Without a running character there is no squadron to search, so holds stays false and the
	// false branch is taken with checked at 0.
	if (chr) {
		if (!aigraph::requireChrPointer(kind, chr, &rows, &chrnum)) {
			aigraph::applyBranch(0, label, LEN4);
			return 1;
		}
		const s16 *ids = squadronGetChrIds(chr->squadron);
		const s16 *end = s_listEnd(ids);
		// The walk ends at the -2 marker, at the computed end, at a null list or at the first
		// member that fits. The end test stands before the read of *id, so a list without a marker
		// is not read beyond that bound.
		for (const s16 *id = ids; id && id < end && *id != -2 && !holds; id++) {
			chrdata *m = chrFindByLiteralId(*id);
			// An id with no character behind it is passed over and not counted; the search goes on
			// with the next id.
			if (!m) {
				continue;
			}
			// A member that exists but fails its check is treated differently from a missing one:
			// it ends the whole condition with the false branch, even if a later member would have
			// fitted.
			if (!memberPasses(kind, m)) {
				aigraph::applyBranch(0, label, LEN4);
				return 1;
			}
			checked++;
			// The member must have a model, be alive by both tests, pass the team comparison, be
			// someone other than the running character and be near it. The self test is needed
			// because the running character can stand in its own squadron's list and would
			// otherwise satisfy the condition alone. The action is cut to an unsigned byte, so 259
			// is compared as 3.
			holds = m->model && !chrIsDead(m) && m->actiontype != ACT_DEAD && chrCompareTeams(chr, m, 1) && m != chr
					&& chrGetDistanceToChr(chr, m->chrnum) < SQUAD_RANGE && m->myaction == (u8)action;
		}
	}
	aigraph::applyBranch(holds ? 1 : 0, label, LEN4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_in_squadron_doing_action chr_rows=%d source_chr=%d checked=%d "
			"action=%d label=%d branch=%d source=%s backend=%s",
			rows, chrnum, checked, action, label, holds ? 1 : 0, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] referenced characters

s32 scenarioSourceAiGraphExecuteIfChrNotTalking(s32 chrnum, s32 label)
{
	// The character is found by its literal number, not against the running one.
	const char *kind = "if_chr_not_talking";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_chr_not_talking_node_count)) {
		return 0;
	}
	s32 rows = 0, target = -1;
	chrdata *talker = chrFindByLiteralId(chrnum);
	if (!aigraph::requireChrPointer(kind, talker, &rows, &target)) {
		aigraph::applyBranch(0, label, LEN4);
		return 1;
	}
	// A character that was not found does not count as silent: the branch needs a real character
	// whose propsoundcount is 0.
	const s32 taken = talker && talker->propsoundcount == 0 ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_chr_not_talking_logged,
			"SCENARIO.GRAPH: AI condition if_chr_not_talking chr=%d chr_rows=%d target_chr=%d label=%d branch=%d "
			"source=%s backend=%s",
			chrnum, rows, talker ? talker->chrnum : -1, label, taken, s.ai_lists_path, BACKEND);
	return 1;
}

// The gate has two modes. With check_convtalk nonzero, chrnum and listening do not affect the
// branch and appear only in the note; with it zero, the referenced character's listening field is
// compared.
s32 scenarioSourceAiGraphExecuteIfChrListening(chrdata *basechr, s32 chrnum, s32 listening, s32 check_convtalk,
		s32 label)
{
	const char *kind = "if_chr_listening";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_chr_listening_node_count)) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_listening_logged;
	s32 rows = 0;
	chrdata *chr = nullptr;
	s32 taken = 0;
	if (check_convtalk != 0) {
		// The running character's conversation is asked, no reference: only the rows are checked.
		if (!s_aiGraphCountRuntimeSetupChrRowsFromSource(kind, &rows)) {
			aigraph::applyBranch(0, label, LEN6);
			return 1;
		}
		// The branch is taken when convtalk is 0. In this mode chr is never resolved, so the note
		// prints target_chr as -1.
		taken = basechr && basechr->convtalk == 0 ? 1 : 0;
	} else {
		if (!s_ref(kind, basechr, chrnum, &rows, &chr, logged)) {
			aigraph::applyBranch(0, label, LEN6);
			return 1;
		}
		// The operand is cut to an unsigned byte before the comparison, so 257 is compared as 1.
		taken = chr && chr->listening == (u8)listening ? 1 : 0;
	}
	aigraph::applyBranch(taken, label, LEN6);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_listening chr=%d chr_rows=%d target_chr=%d listening=%d "
			"check_convtalk=%d label=%d branch=%d source=%s backend=%s",
			chrnum, rows, chr ? chr->chrnum : -1, listening, check_convtalk, label, taken, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrInjuredTarget(chrdata *basechr, s32 chrnum, s32 label)
{
	// The bit is consumed when it is seen: the same test at once finds it clear.
	return s_refTest("if_chr_injured_target", S().level_ai_if_chr_injured_target_node_count, basechr, chrnum, label,
			&S().ai_condition_if_chr_injured_target_logged, [](chrdata *chr) {
				// A missing character and a clear bit both give the false branch and change
				// nothing.
				if (!chr || !(chr->chrflags & CHRCFLAG_INJURED)) {
					return false;
				}
				chr->chrflags &= ~CHRCFLAG_INJURED;
				return true;
			});
}

s32 scenarioSourceAiGraphExecuteIfHuman(chrdata *basechr, s32 chrnum, s32 label)
{
	// A character without a prop fails whatever its race is. A false result here therefore does
	// not prove another race.
	return s_refTest("if_human", S().level_ai_if_human_node_count, basechr, chrnum, label,
			&S().ai_condition_if_human_logged,
			[](chrdata *chr) { return chr && chr->prop && chr->race == RACE_HUMAN; });
}

s32 scenarioSourceAiGraphExecuteIfZozevo(chrdata *basechr, s32 chrnum, s32 label)
{
	// The same prop requirement holds as in if_human, so a character without a prop takes the
	// false branch in both gates.
	return s_refTest("if_zozevo", S().level_ai_if_zozevo_node_count, basechr, chrnum, label,
			&S().ai_condition_if_zozevo_logged,
			[](chrdata *chr) { return chr && chr->prop && chr->race == RACE_ZOZEVO; });
}

s32 scenarioSourceAiGraphExecuteIfChrAmmoQuantityLessThan(chrdata *basechr, s32 chrnum, s32 ammo_type, s32 quantity,
		s32 label)
{
	const char *kind = "if_chr_ammo_quantity_less_than";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_chr_ammo_quantity_less_than_node_count)) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_ammo_quantity_less_than_logged;
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!s_ref(kind, basechr, chrnum, &rows, &chr, logged)) {
		aigraph::applyBranch(0, label, LEN6);
		return 1;
	}
	// These values stand for a character that is not a player: taken stays 0 for any quantity, and
	// player_checked=0 in the note tells this case from a player with enough ammunition.
	s32 checked = 0, current = 0, taken = 0;
	if (aigraph::isPlayerProp(chr)) {
		const s32 num = playermgrGetPlayerNumByProp(chr->prop);
		player *p = nullptr;
		// The pointer is the answer that counts here: p starts as null, and if the slot check has
		// not filled it the gate ends with the false branch before the current player is switched.
		s_aiGraphRequireRuntimePlayerSlot(kind, num, &p);
		if (!p) {
			aigraph::applyBranch(0, label, LEN6);
			return 1;
		}
		checked = 1;
		// The ammunition call has no player argument and counts for the current player, so that
		// player is switched around it. The old number must be saved first and restored before the
		// gate goes on; a return put between the two calls would leave the rest of the game
		// running as the wrong player.
		const s32 prev = g_Vars.currentplayernum;
		setCurrentPlayerNum(num);
		// The function is a weak symbol, so its address is null in a program that does not link it
		// and must be tested before the call. The count is then 0, which is less than any positive
		// quantity.
		current = bgunGetAmmoCount ? bgunGetAmmoCount((s8)ammo_type) : 0;
		setCurrentPlayerNum(prev);
		// The quantity is read as a signed byte and the comparison is strict. With a quantity of
		// 10, a count of 9 takes the branch and 10 does not; an operand of 200 is compared as -56,
		// which a count of 0 is not below.
		taken = current < (s8)quantity ? 1 : 0;
	}
	aigraph::applyBranch(taken, label, LEN6);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_ammo_quantity_less_than chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d ammo_type=%d quantity=%d current=%d label=%d branch=%d source=%s backend=%s",
			chrnum, rows, chr ? chr->chrnum : -1, checked, (s8)ammo_type, (s8)quantity, current, label, taken,
			s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfChrTarget(chrdata *basechr, s32 chrnum, s32 target_chrnum, s32 require_any_target,
		s32 label)
{
	const char *kind = "if_chr_target";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_chr_target_node_count)) {
		return 0;
	}
	s32 *logged = &s.ai_condition_if_chr_target_logged;
	s32 rows = 0, targetRows = 0;
	chrdata *chr = nullptr, *target = nullptr;
	if (!s_ref(kind, basechr, chrnum, &rows, &chr, logged)) {
		aigraph::applyBranch(0, label, LEN6);
		return 1;
	}
	s32 taken = 0;
	// The player selector and a player are never the subject: their target is not an AI target.
	if (chrnum != CHRREF_VAREK && !aigraph::isPlayerProp(chr)) {
		if (require_any_target == 0) {
			// The target reference is resolved from the running character, as the subject was, and
			// not from the subject. A relative reference in target_chrnum thus means the same
			// character whoever the subject is.
			if (!s_ref(kind, basechr, target_chrnum, &targetRows, &target, logged)) {
				aigraph::applyBranch(0, label, LEN6);
				return 1;
			}
			// The props are compared as pointers. The target must have a prop first, otherwise two
			// null pointers could pass for a match.
			taken = chr && target && target->prop && chrGetTargetProp(chr) == target->prop ? 1 : 0;
		} else {
			// In this mode target_chrnum plays no part in the branch; any value other than -1 in
			// the subject's target field is enough, provided the subject has a prop.
			taken = chr && chr->prop && chr->target != -1 ? 1 : 0;
			// The rows are counted only when the branch would be taken, and a failed count turns
			// that into the false branch. When taken is 0 the count is skipped and the note shows
			// 0 rows.
			if (taken && !s_aiGraphCountRuntimeSetupChrRowsFromSource(kind, &targetRows)) {
				aigraph::applyBranch(0, label, LEN6);
				return 1;
			}
		}
	}
	aigraph::applyBranch(taken, label, LEN6);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_chr_target chr=%d chr_rows=%d resolved_chr=%d target_chr=%d "
			"target_chr_rows=%d resolved_target_chr=%d any=%d label=%d branch=%d source=%s backend=%s",
			chrnum, rows, chr ? chr->chrnum : -1, target_chrnum, targetRows, target ? target->chrnum : -1,
			require_any_target, label, taken, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfCompareChrPresetsTeam(chrdata *chr, s32 comparison, s32 label)
{
	const char *kind = "if_compare_chr_presets_team";
	scenario_source_graph_state &s = S();
	if (!conditionNode(kind, s.level_ai_if_compare_chr_presets_team_node_count)) {
		return 0;
	}
	// The comparison needs the running character's own team and preset, so a null one is reported
	// here and not passed on to the resolver.
	if (!chr) {
		s_aiGraphRuntimeFailure(kind, "missing base chr");
		aigraph::applyBranch(0, label, LEN4);
		return 1;
	}
	s32 *logged = &s.ai_condition_if_compare_chr_presets_team_logged;
	s32 rows = 0;
	chrdata *preset = nullptr;
	if (!s_ref(kind, chr, CHRREF_PRESET, &rows, &preset, logged)) {
		aigraph::applyBranch(0, label, LEN4);
		return 1;
	}
	// A preset that is no source character, or a body without a model, is replaced before it is compared.
	s32 backedRows = 0;
	chrdata *backed = nullptr;
	// Two cases lead to a new pick: the preset does not look source-backed, or it resolved to a
	// character without a model. A player is exempt from the model test. The results in backedRows
	// and backed are not read again; only the answer counts.
	if (!s_aiGraphRuntimeCharacterRefLooksSourceBacked(chr, CHRREF_PRESET, &backedRows, &backed)
			|| (preset && !preset->model && !aigraph::isPlayerProp(preset))) {
		// This writes to the running character, so the condition can leave a different preset
		// behind for the commands that follow, not just for its own comparison.
		chrSetChrPreset(chr, CHRREF_VAREK);
		// The old pointer belongs to the preset that was just replaced. It is cleared and resolved
		// again so that the comparison cannot use the former character.
		preset = nullptr;
		if (!s_ref(kind, chr, CHRREF_PRESET, &rows, &preset, logged)) {
			aigraph::applyBranch(0, label, LEN4);
			return 1;
		}
	}
	// The preset comes first and the running character second, and comparison is passed through
	// unchanged. A preset that is still null gives the false branch.
	const s32 taken = preset && chrCompareTeams(preset, chr, comparison) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition if_compare_chr_presets_team chr_rows=%d preset_chr=%d comparison=%d "
			"label=%d branch=%d source=%s backend=%s",
			rows, preset ? preset->chrnum : -1, comparison, label, taken, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] prop presets and targets

s32 scenarioSourceAiGraphExecuteIfPropPresetIsBlockingSightToTarget(chrdata *chr, s32 label)
{
	const char *kind = "if_prop_preset_blocking_sight_to_target";
	scenario_source_graph_state &s = S();
	// The last two arguments ask for source files: 1 means that the objects are needed, 0 that the
	// pads are not.
	const s32 node = s_propNode("condition", kind, s.level_ai_if_prop_preset_blocking_sight_to_target_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN3);
		return 1;
	}
	const s32 taken = chr && chrIsPropPresetBlockingSightToTarget(chr) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_prop_preset_blocking_sight_to_target_logged,
			"SCENARIO.GRAPH: AI condition if_prop_preset_blocking_sight_to_target chr_rows=%d source_chr=%d label=%d "
			"branch=%d source=%s objects=%s backend=%s",
			rows, chrnum, label, taken, s.ai_lists_path, s.objects_path, BACKEND_PROP_OBJECTS);
	return 1;
}

s32 scenarioSourceAiGraphExecuteRemoveObjectAtPropPreset(chrdata *chr)
{
	const char *kind = "remove_object_at_prop_preset";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("action", kind, s.level_ai_remove_object_at_prop_preset_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	// On a refusal neither the object nor the preset is touched, so the character keeps its prop
	// preset.
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		return 1; // the handler advances
	}
	s32 cleared = 0;
	if (chr && chr->proppreset1 >= 0) {
		// The object is looked up before the preset is reset, because s_presetProp reads
		// proppreset1. Nothing is deleted here: one bit of the object's hidden field is cleared.
		if (defaultobj *obj = s_presetObject(s_presetProp(chr))) {
			obj->hidden &= ~OBJHFLAG_PROPPRESETHIDDEN;
			cleared = 1;
		}
		// The preset is dropped even when no object was found, as for a character's prop or an
		// index outside the table. The note then shows cleared=0 although the preset is now -1.
		chr->proppreset1 = -1;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_remove_object_at_prop_preset_logged,
			"SCENARIO.GRAPH: AI action remove_object_at_prop_preset chr_rows=%d source_chr=%d cleared=%d source=%s "
			"objects=%s backend=graph.ai.action.prop_target+ai/ailists.json+objects.json",
			rows, chrnum, cleared, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfPropPresetHeightLessThan(chrdata *chr, s32 value, s32 label)
{
	const char *kind = "if_prop_preset_height_less_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("condition", kind, s.level_ai_if_prop_preset_height_less_than_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN5);
		return 1;
	}
	f32 height = 0;
	s32 taken = 0;
	// Without a valid preset prop the branch is not taken, although height stays at 0 and any
	// positive value would be greater than it.
	if (prop *p = s_presetProp(chr)) {
		f32 radius = 0, ymax = 0, ymin = 0;
		propGetBbox(p, &radius, &ymax, &ymin);
		height = ymax - ymin;
		// The comparison is strict. With ymax 150 and ymin -20 the height is 170: a value of 171
		// takes the branch and 170 does not.
		taken = (f32)value > height ? 1 : 0;
	}
	aigraph::applyBranch(taken, label, LEN5);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_prop_preset_height_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_prop_preset_height_less_than chr_rows=%d source_chr=%d value=%.3f "
			"height=%.3f label=%d branch=%d source=%s objects=%s backend=%s",
			rows, chrnum, (double)value, (double)height, label, taken, s.ai_lists_path, s.objects_path,
			BACKEND_PROP_OBJECTS);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetTarget(chrdata *chr, chopperobj *hovercar, s32 chrnum, s32 mode, s32 flags)
{
	const char *kind = "set_target";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("action", kind, s.level_ai_set_target_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		return 1; // the handler advances
	}
	s32 rows = 0, source = -1, targetRows = 0, selector = 0, vehicleRows = 0, vehicleType = -1, target = -1;
	s32 applied = 0;
	chrdata *resolved = nullptr;
	// The running character goes first: the hovercar is looked at only when chr is null. Each
	// refusal in either part returns 1 before a target is written.
	if (chr) {
		if (!s_aiGraphRequireOptionalRuntimeCharacterStatePointer(kind, chr, &rows, &source)) {
			return 1;
		}
		// A character without a prop gets no target; the gate then falls through to the note with
		// applied=0 and still answers 1.
		if (chr->prop) {
			if (flags != 0) {
				s_aiGraphRuntimeFailure(kind, "unsupported legacy set_target flags");
				return 1;
			}
			if (!s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(kind, chr, chrnum, &targetRows, &resolved,
						&selector)) {
				return 1;
			}
			// The current target is the starting value, so a reference that resolves to no
			// character changes nothing and the note prints the target that is kept.
			target = chr->target;
			if (resolved) {
				// With mode nonzero the character takes over what the resolved character is
				// targeting. With mode 0 it targets the referenced character itself, through that
				// character's prop index.
				target = mode != 0 ? resolved->target : propGetIndexByChrId(chr, chrnum);
				// The resets happen only on a real change of target. Setting the same target again
				// keeps the times at which it was last visible, seen and heard; without this test
				// a script that repeats the command would wipe them each time.
				if (target != chr->target) {
					chr->lastvisibletarget60 = 0;
					chr->lastseetarget60 = 0;
					chr->lastheartarget60 = 0;
					chr->hidden &= ~0x2u;
					chr->chrflags &= ~0x4u;
					chr->target = (s16)target;
					applied = 1;
				}
			}
		}
	} else if (hovercar) {
		// Both checks must pass before the hovercar is changed. In this part mode and flags have
		// no effect and appear only in the note, whereas a running character refuses nonzero
		// flags.
		if (!s_aiGraphCountRuntimeSetupChrRowsFromSource(kind, &rows)
				|| !s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &hovercar->base, VEHICLE_CHOPPER,
						VEHICLE_HOVERBOT, &vehicleRows, &vehicleType)) {
			return 1;
		}
		chopperSetTarget(&hovercar->base, (u32)chrnum);
		// For a hovercar the noted target is the character number as passed; for a running
		// character it is a prop index. The two cannot be compared across notes.
		target = chrnum;
		applied = 1;
	}
	// The objects are named only when the vehicle check counted their rows.
	const bool objects = vehicleRows > 0;
	QV_AI_NOTE_ONCE(&s.ai_action_set_target_logged,
			"SCENARIO.GRAPH: AI action set_target chr_rows=%d source_chr=%d target_chr_rows=%d target_chr=%d "
			"resolved_target_chr=%d vehicle_rows=%d source_vehicle_type=%d mode=%d flags=%d target=%d applied=%d "
			"source=%s objects=%s backend=%s%s",
			rows, source, targetRows, chrnum, resolved ? resolved->chrnum : -1, vehicleRows, vehicleType, mode, flags,
			target, applied, s.ai_lists_path, objects ? s.objects_path : "", BACKEND_PROP_ACTION,
			objects ? "+objects.json" : "");
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfPresetsTargetIsNotMyTarget(chrdata *chr, s32 label)
{
	const char *kind = "if_presets_target_is_not_my_target";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("condition", kind, s.level_ai_if_presets_target_is_not_my_target_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN3);
		return 1;
	}
	s32 presetTarget = -1, target = -1, taken = 0;
	if (chr) {
		// This is the prop index of the preset character itself, not of whatever that character is
		// targeting. A preset of -1 skips the lookup and gives -1.
		presetTarget = chr->chrpreset1 == -1 ? -1 : propGetIndexByChrId(chr, chr->chrpreset1);
		target = chr->target;
		// A character without a target takes the false branch. One with a target but no preset
		// takes the true one: target 12 against -1 differs. Target 12 with the preset character at
		// prop 12 gives false.
		taken = target != -1 && target != presetTarget ? 1 : 0;
	}
	aigraph::applyBranch(taken, label, LEN3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_presets_target_is_not_my_target_logged,
			"SCENARIO.GRAPH: AI condition if_presets_target_is_not_my_target chr_rows=%d source_chr=%d "
			"preset_target=%d target=%d label=%d branch=%d source=%s backend=%s",
			rows, chrnum, presetTarget, target, label, taken, s.ai_lists_path, BACKEND_PROP);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearSelf(chrdata *chr, s32 preset, f32 distance, s32 label)
{
	const char *kind = "set_chr_preset_to_chr_near_self";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("action", kind, s.level_ai_set_chr_preset_to_chr_near_self_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN6);
		return 1;
	}
	// Despite its name, preset is passed as the check type of the search and cut to a byte. A
	// nonzero answer takes the branch; a null character is not searched for and takes the false
	// one.
	const s32 taken = chr && chrSetChrPresetToChrNearSelf((u8)preset, chr, distance) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN6);
	QV_AI_NOTE_ONCE(&s.ai_action_set_chr_preset_to_chr_near_self_logged,
			"SCENARIO.GRAPH: AI action set_chr_preset_to_chr_near_self chr_rows=%d source_chr=%d preset=%d "
			"distance=%.3f label=%d branch=%d source=%s backend=%s",
			rows, chrnum, preset, (double)distance, label, taken, s.ai_lists_path, BACKEND_PROP_ACTION);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetChrPresetToChrNearPad(chrdata *chr, s32 preset, f32 distance, s32 padnum,
		s32 label)
{
	const char *kind = "set_chr_preset_to_chr_near_pad";
	scenario_source_graph_state &s = S();
	const s32 node = s_propNode("action", kind, s.level_ai_set_chr_preset_to_chr_near_pad_node_count, 0, 1);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1, padRows = 0;
	// The checks run from left to right and stop at the first refusal. The pad is checked before
	// the character, so a refused pad leaves the character unchecked, and no search starts from a
	// pad that did not pass.
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, padnum, &padRows) || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN8);
		return 1;
	}
	const s32 taken = chr && chrSetChrPresetToChrNearPad((u32)preset, chr, distance, padnum) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN8);
	// The note says found=1 as a fixed text because it is reached only after the pad has passed
	// its check.
	QV_AI_NOTE_ONCE(&s.ai_action_set_chr_preset_to_chr_near_pad_logged,
			"SCENARIO.GRAPH: AI action set_chr_preset_to_chr_near_pad chr_rows=%d source_chr=%d preset=%d "
			"distance=%.3f pad=%d found=1 pad_rows=%d label=%d branch=%d source=%s pads=%s "
			"backend=graph.ai.action.prop_target+ai/ailists.json+pads.json",
			rows, chrnum, preset, (double)distance, padnum, padRows, label, taken, s.ai_lists_path, s.pads_path);
	return 1;
}

// [SECTION] vehicles

s32 scenarioSourceAiGraphExecuteIfDangerousObjectNearby(chrdata *chr, s32 flags, s32 label)
{
	const char *kind = "if_dangerous_object_nearby";
	scenario_source_graph_state &s = S();
	const s32 node = s_vehicleNode("condition", kind, s.level_ai_if_dangerous_object_nearby_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !s_running(kind, chr, &rows, &chrnum)) {
		aigraph::applyBranch(0, label, LEN4);
		return 1;
	}
	// The flags go to the detector unchanged. Without a running character it is not called and the
	// false branch is taken.
	const s32 taken = chr && chrDetectDangerousObject(chr, flags) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_dangerous_object_nearby_logged,
			"SCENARIO.GRAPH: AI condition if_dangerous_object_nearby chr_rows=%d source_chr=%d flags=%d label=%d "
			"branch=%d source=%s objects=%s "
			"backend=graph.ai.condition.vehicle_investigation+ai/ailists.json+objects.json",
			rows, chrnum, flags, label, taken, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfHeliWeaponsArmed(chopperobj *hovercar, s32 label)
{
	const char *kind = "if_heli_weapons_armed";
	scenario_source_graph_state &s = S();
	const s32 node = s_vehicleNode("condition", kind, s.level_ai_if_heli_weapons_armed_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, type = -1;
	if (node < 0 || !s_aiGraphRequireRuntimeChopperPointer(kind, hovercar, &rows, &type)) {
		aigraph::applyBranch(0, label, LEN3);
		return 1;
	}
	// The pointer is tested again before weaponsarmed is read, so this line does not depend on how
	// the check above treats a null hovercar.
	const s32 taken = hovercar && hovercar->weaponsarmed ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_heli_weapons_armed_logged,
			"SCENARIO.GRAPH: AI condition if_heli_weapons_armed vehicle_rows=%d source_vehicle_type=%d label=%d "
			"branch=%d source=%s objects=%s "
			"backend=graph.ai.condition.vehicle_investigation+ai/ailists.json+objects.json",
			rows, type, label, taken, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfHoverbotNextStep(chopperobj *hovercar, s32 comparison, s32 value, s32 label)
{
	const char *kind = "if_hoverbot_next_step";
	scenario_source_graph_state &s = S();
	const s32 node = s_vehicleNode("condition", kind, s.level_ai_if_hoverbot_next_step_node_count, 0, 0);
	if (node == 0) {
		return 0;
	}
	// This test must come before hovercar->path is read below.
	if (node < 0 || !hovercar) {
		aigraph::applyBranch(0, label, LEN5); // no hovercar: nothing to note
		return 1;
	}
	s32 rows = 0, type = -1, pathRows = 0, padRows = 0;
	path *p = hovercar->path;
	// The path pointer is only passed along until all of these have accepted it. The final null
	// test makes sure that p->len and p->id can be read afterwards, whatever the checks answer for
	// a null path.
	if (!s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &hovercar->base, VEHICLE_HOVERBOT, VEHICLE_CHOPPER, &rows,
				&type)
			|| !s_aiGraphRequireRuntimePathPointer(kind, p, &pathRows)
			|| !s_aiGraphRequireRuntimePathPads(kind, p, &padRows) || !p) {
		aigraph::applyBranch(0, label, LEN5);
		return 1;
	}
	const s32 next = hovercar->nextstep;
	// The step must index the path: with a length of 5, steps 0 to 4 are compared, while 5 and -1
	// are reported and take the false branch. The length is cast so that the comparison is made on
	// signed numbers.
	if (next < 0 || next >= (s32)p->len) {
		s_aiGraphRuntimeFailuref(kind, 128, "hoverbot nextstep %d outside path id %d length %u", next, p->id,
				(u32)p->len);
		aigraph::applyBranch(0, label, LEN5);
		return 1;
	}
	// Comparison 1 asks for greater and 0 for less, both strictly. With the next step at 3, value
	// 2 passes for 1 and value 4 for 0; value 3 passes for neither. Any other comparison gives the
	// false branch.
	const s32 taken = (comparison == 1 && next > value) || (comparison == 0 && next < value) ? 1 : 0;
	aigraph::applyBranch(taken, label, LEN5);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_hoverbot_next_step_logged,
			"SCENARIO.GRAPH: AI condition if_hoverbot_next_step vehicle_rows=%d source_vehicle_type=%d comparison=%d "
			"value=%d path=%d path_rows=%d path_pads=%d pad_rows=%d nextstep=%d label=%d branch=%d source=%s "
			"objects=%s backend=graph.ai.condition.vehicle_investigation+ai/ailists.json+objects.json"
			"+navigation/paths.json+pads.json",
			rows, type, comparison, value, p->id, pathRows, (s32)p->len, padRows, next, label, taken, s.ai_lists_path,
			s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(chopperobj *hovercar, s32 armed)
{
	// Two nodes share this gate. The armed argument picks the name, the node count and the logged
	// flag together, so arming and unarming are checked and noted separately.
	const char *kind = armed ? "heli_arm_weapons" : "heli_unarm_weapons";
	scenario_source_graph_state &s = S();
	const s32 count = armed ? s.level_ai_heli_arm_weapons_node_count : s.level_ai_heli_unarm_weapons_node_count;
	const s32 node = s_vehicleNode("action", kind, count, 0, 0);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, type = -1;
	if (node < 0 || !s_aiGraphRequireRuntimeChopperPointer(kind, hovercar, &rows, &type)) {
		// A refused action is still stepped over, by the same 2 as a performed one. Returning 1
		// without this would leave the handler on the same command.
		s_aiGraphConsume(2);
		return 1;
	}
	if (hovercar) {
		// The weak function is preferred when it is linked in, so its address is tested before the
		// call.
		if (chopperSetArmed) {
			chopperSetArmed(&hovercar->base, armed);
		} else {
			hovercar->weaponsarmed = (s16)armed;
		}
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(armed ? &s.ai_action_heli_arm_weapons_logged : &s.ai_action_heli_unarm_weapons_logged,
			"SCENARIO.GRAPH: AI action %s vehicle_rows=%d source_vehicle_type=%d armed=%d source=%s objects=%s "
			"backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json",
			kind, rows, type, armed, s.ai_lists_path, s.objects_path);
	return 1;
}

// [SECTION] investigation terminals

s32 scenarioSourceAiGraphExecuteShuffleInvestigationTerminals(s32 goodtag_id, s32 badtag_id, s32 pc1_id, s32 pc2_id,
		s32 pc3_id, s32 pc4_id, s32 enabled)
{
	const char *kind = "shuffle_investigation_terminals";
	constexpr s32 LEN = 9;
	scenario_source_graph_state &s = S();
	const s32 node = s_vehicleNode("action", kind, s.level_ai_shuffle_investigation_terminals_node_count, 1, 0);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(LEN);
		return 1;
	}
	s32 tags = 0;
	// The fourth terminal is checked with the others but never picked.
	for (s32 id : { goodtag_id, badtag_id, pc1_id, pc2_id, pc3_id, pc4_id }) {
		// All six tags are checked before a random number is drawn or a placement is copied. A
		// refused tag therefore leaves both the random sequence and the terminals as they were.
		if (!s_aiGraphRequireRuntimeSetupTag(kind, id, &tags)) {
			s_aiGraphConsume(LEN);
			return 1;
		}
	}
	// Zero is the value that shuffles, whatever the parameter's name suggests. With a nonzero
	// value the tags are still checked and the command consumed, but nothing is drawn or moved.
	if (enabled == 0) {
		const s32 sources[3] = { pc1_id, pc2_id, pc3_id };
		// Both numbers are drawn up front, even when they collide, so a shuffle always advances
		// the random sequence by two. The first draw belongs to the good tag and the second to the
		// bad one; swapping them would change the outcome for a given sequence.
		const u32 r1 = rngRandom();
		const u32 r2 = rngRandom();
		const s32 good = (s32)(r1 % 3);
		s32 bad = (s32)(r2 % 3);
		// A collision is settled without another draw: 0 moves to 1, 1 to 0 and 2 to 1, so the two
		// picks always differ. With draws 7 and 4 both remainders are 1; good stays at 1, the
		// second terminal, and bad becomes 0, the first.
		if (bad == good) {
			bad = bad > 0 ? bad - 1 : 1;
		}
		// A nonzero answer from the copy counts as a failure here. If the first copy fails, the
		// second is not tried, and the gate consumes the command without a note.
		if (s_aiGraphCopyTagPlacementChecked(kind, goodtag_id, sources[good], &tags)
				|| s_aiGraphCopyTagPlacementChecked(kind, badtag_id, sources[bad], &tags)) {
			s_aiGraphConsume(LEN);
			return 1;
		}
	}
	s_aiGraphConsume(LEN);
	QV_AI_NOTE_ONCE(&s.ai_action_shuffle_investigation_terminals_logged,
			"SCENARIO.GRAPH: AI action shuffle_investigation_terminals enabled=%d setup_tags=%d source=%s objects=%s "
			"backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json",
			enabled, tags, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(chrdata *chr, s32 tag_id, const u16 *pad_map,
		s32 pad_map_count)
{
	const char *kind = "set_pad_preset_to_investigation_terminal";
	scenario_source_graph_state &s = S();
	const s32 node =
			s_vehicleNode("action", kind, s.level_ai_set_pad_preset_to_investigation_terminal_node_count, 1, 1);
	if (node == 0) {
		return 0;
	}
	s32 objectRows = 0, padRows = 0;
	// The tag must pass the object check before it is looked up below; on a refusal the
	// character's pad preset stays as it was.
	if (node < 0 || !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &objectRows)) {
		s_aiGraphConsume(LEN4);
		return 1;
	}
	s32 pad = -1, applied = 0;
	const defaultobj *obj = objFindByTagId(tag_id);
	// If the object, the character or the map is missing, the loop is skipped; the command is
	// still consumed and the note shows pad=-1 and applied=0.
	if (obj && chr && pad_map) {
		// Every matching pair is given in order: a terminal pad listed twice ends on its later pair's pad.
		for (s32 i = 0; i + 1 < pad_map_count; i += 2) {
			// With the map 10, 20, 30, 40 and a terminal at pad 30, the first pair is passed over
			// and the second gives the character pad 40.
			if (obj->pad != pad_map[i]) {
				continue;
			}
			// The pad is checked just before it is given. A refusal ends the gate at once, but a
			// preset set by an earlier matching pair remains.
			if (!s_aiGraphRequireRuntimePad(kind, pad_map[i + 1], &padRows)) {
				s_aiGraphConsume(LEN4);
				return 1;
			}
			chrSetPadPreset(chr, pad_map[i + 1]);
			pad = pad_map[i + 1];
			applied = 1;
		}
	}
	s_aiGraphConsume(LEN4);
	QV_AI_NOTE_ONCE(&s.ai_action_set_pad_preset_to_investigation_terminal_logged,
			"SCENARIO.GRAPH: AI action set_pad_preset_to_investigation_terminal tag=%d object_rows=%d pad=%d found=%d "
			"pad_rows=%d applied=%d source=%s objects=%s pads=%s "
			"backend=graph.ai.action.vehicle_investigation+ai/ailists.json+objects.json+pads.json",
			tag_id, objectRows, pad, applied, padRows, applied, s.ai_lists_path, s.objects_path, s.pads_path);
	return 1;
}

} // extern "C"
