/*
 * AI graph gates of character lifecycle and state conditions: idle,
 * stopped, dead, done dying, knocked out, seeing the target; hits taken,
 * health, shield, the injury and shield-damage bits, morale and
 * alertness.
 *
 * Every gate is a condition of the handled contract (scenario_source_ai.cpp).
 * Those on the running character open with the character condition check:
 * when it answers 0 (no graph, or a refused row count or character) the
 * gate returns 0 and the handler's legacy test runs; their predicate is
 * false without a running character with a prop (the legacy tests read the
 * character without that test). Those on a referenced character take the
 * false branch when the reference or a player slot is refused, and
 * otherwise test what their legacy path tests. All comparisons are strict;
 * the two health tests keep the inverted sense stored lists rely on; the
 * injury tests clear the one bit they report.
 *
 * Index: [SECTION] helpers, lifecycle, character state.
 */
#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrdamage.h"
#include "game/player.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

namespace {

using aigraph::Actor;
using aigraph::conditionActor;
using aigraph::conditionNode;

// [SECTION] helpers

constexpr const char *BACKEND_LIFECYCLE = "graph.ai.condition.lifecycle+ai/ailists.json";
// The backend strings end up only in the note text; no branch depends on them.
constexpr const char *BACKEND_STATE = "graph.ai.condition.character_state+ai/ailists.json";

// Returns a reference, not a copy. The gates pass on the addresses of its logged flags, and those
// must last between calls for each note to stay a one-time note.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* A running-character condition with the lifecycle note's keys. */
template <typename Test>
s32 s_lifecycle(const char *kind, s32 node_count, chrdata *chr, s32 label, s32 *logged, Test test)
{
	// ok and live are separate answers. ok says the graph handles this condition at all, live says
	// the character may be read. With ok but not live the gate still counts as handled and takes
	// the false branch.
	const Actor a = conditionActor(kind, node_count, chr, logged);
	if (!a.ok) {
		return 0;
	}
	// live is tested first, so the predicate never runs on a character that failed that check and
	// needs no null test of its own.
	const s32 taken = a.live && test(chr) ? 1 : 0;
	aigraph::applyBranch(taken, label, 3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d label=%d branch=%d source=%s backend=%s", kind,
			a.count, a.chrnum, label, taken, S().ai_lists_path, BACKEND_LIFECYCLE);
	// 1 means handled, whichever way the branch went; the outcome itself travels only through
	// applyBranch.
	return 1;
}

/* A referenced-character lifecycle condition on byte chrnum (required reference); test gives the branch for the
 * resolved character, which may be none. */
template <typename Test>
s32 s_lifecycleRef(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, s32 label, s32 *logged, Test test)
{
	if (!conditionNode(kind, node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// rows serves the note alone, and the flag passed before it turns false once that note is
	// written. The resolved character is what decides the branch.
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		// A refused reference is still handled: the false branch is applied and 1 returned, so the
		// legacy test does not run as well. No note is written on this path, so the one note is
		// left for a call that resolves.
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	// chr can be null here even though the lookup succeeded, so a predicate passed to this helper
	// has to give its own answer for a missing character.
	const s32 taken = test(chr) ? 1 : 0;
	aigraph::applyBranch(taken, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr=%d chr_rows=%d target_chr=%d label=%d branch=%d source=%s backend=%s",
			kind, chrnum, rows, chr ? chr->chrnum : -1, label, taken, S().ai_lists_path, BACKEND_LIFECYCLE);
	return 1;
}

/* A count or byte of the running character against the threshold: less, or threshold < current. */
template <typename Current>
s32 s_threshold(const char *kind, s32 node_count, chrdata *chr, s32 threshold, s32 label, bool less, s32 *logged,
		Current current)
{
	const Actor a = conditionActor(kind, node_count, chr, logged);
	if (!a.ok) {
		return 0;
	}
	// The 0 for a character that is not live is a filler for the note. It must not decide the
	// branch: with threshold 5, 0 < 5 would hold, which is why live is tested again below.
	const s32 value = a.live ? current(chr) : 0;
	// Only the low byte of the threshold counts, so t is 0 to 255: 256 becomes 0 and -1 becomes
	// 255.
	const s32 t = (u8)threshold;
	// With a current value of 3, the less form branches from threshold 4 upwards and the greater
	// form from threshold 2 downwards. At threshold 3 neither does, so a list that tests both ways
	// can fall through both.
	const s32 taken = a.live && (less ? value < t : t < value) ? 1 : 0;
	aigraph::applyBranch(taken, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d threshold=%d current=%d label=%d branch=%d "
			"source=%s backend=%s",
			kind, a.count, a.chrnum, t, value, label, taken, S().ai_lists_path, BACKEND_STATE);
	return 1;
}

/* A byte of the running character below its random byte; key names the byte in the note. */
s32 s_belowRandom(const char *kind, s32 node_count, chrdata *chr, s32 label, const char *key, u8 chrdata::*field,
		s32 *logged)
{
	const Actor a = conditionActor(kind, node_count, chr, logged);
	if (!a.ok) {
		return 0;
	}
	// field is a pointer to member, so one body serves both morale and alertness; key has to name
	// the same byte or the note would mislead.
	const s32 value = a.live ? chr->*field : 0;
	// The random byte is read, not drawn anew. Two tests in a row agree unless something else
	// changes it in between.
	const s32 random = a.live ? chr->random : 0;
	// A byte of 100 against a random 101 branches, against 100 it does not. A random byte of 0 can
	// never branch, as nothing unsigned lies below it.
	const s32 taken = a.live && value < random ? 1 : 0;
	aigraph::applyBranch(taken, label, 3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d %s=%d random=%d label=%d branch=%d source=%s "
			"backend=%s",
			kind, a.count, a.chrnum, key, value, random, label, taken, S().ai_lists_path, BACKEND_STATE);
	return 1;
}

/* The health tests: greater_than branches when the value exceeds the health, less when the health exceeds it. */
s32 s_health(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, f32 value, s32 label, s32 greater_than,
		s32 *logged)
{
	if (!conditionNode(kind, node_count)) {
		return 0;
	}
	// Once the note is out, its extra values are no longer needed, so non-players take this
	// shorter route. Both routes must keep the same rule, or a list would start to branch
	// differently after its first logged call.
	if (*logged) {
		// The note is written: a character that is no player is compared here, with the comparison's own rule.
		chrdata *chr = nullptr;
		s32 refRows = 0;
		if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, false, &refRows, &chr)) {
			aigraph::applyBranch(0, label, 5);
			return 1;
		}
		// Players fall through to the full comparison on every call, logged or not, because the
		// subtraction below is meant for non-players only.
		if (!aigraph::isPlayerProp(chr)) {
			// Health is what is left: maxdamage 8 with damage 3 gives 5. It goes below zero when
			// damage exceeds maxdamage.
			const f32 health = chr && chr->prop ? chr->maxdamage - chr->damage : 0.0f;
			// With value 3 and health 5, the greater_than form asks 3 > 5 and does not branch,
			// while the less form asks 5 > 3 and does. Equal values branch in neither. A missing
			// character or one without a prop fails both forms, whatever the value.
			const bool holds = chr && chr->prop && (greater_than ? value > health : health > value);
			aigraph::applyBranch(holds ? 1 : 0, label, 5);
			return 1;
		}
	}
	f32 current = 0;
	s32 rows = 0, target = -1, isPlayer = 0, taken = 0;
	// The outputs are used only when this succeeds. A refusal takes the false branch and leaves
	// the note unwritten, so the next call comes this way again.
	if (!s_aiGraphChrHealthComparison(kind, basechr, chrnum, value, greater_than, &current, &rows, &target, &isPlayer,
				&taken)) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	aigraph::applyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr=%d chr_rows=%d target_chr=%d player_checked=%d value=%.3f "
			"current=%.3f label=%d branch=%d source=%s backend=%s",
			kind, chrnum, rows, target, isPlayer, (double)value, (double)current, label, taken, S().ai_lists_path,
			BACKEND_STATE);
	return 1;
}

// Compares in the plain sense of its kind, unlike the health tests: value 2 against a shield of 1
// branches for less and not for greater. Only a missing character is ruled out; a missing prop is
// not tested here.
s32 s_shield(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, f32 value, s32 label, bool less,
		s32 *logged)
{
	if (!conditionNode(kind, node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		aigraph::applyBranch(0, label, 6);
		return 1;
	}
	const f32 current = chr ? chrGetShield(chr) : 0.0f;
	// The chr test matters for the less form: a missing character reads as shield 0, and 2 > 0
	// would otherwise branch.
	const s32 taken = chr && (less ? value > current : value < current) ? 1 : 0;
	aigraph::applyBranch(taken, label, 6);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr=%d chr_rows=%d target_chr=%d value=%.3f current=%.3f label=%d "
			"branch=%d source=%s backend=%s",
			kind, chrnum, rows, chr ? chr->chrnum : -1, (double)value, (double)current, label, taken,
			S().ai_lists_path, BACKEND_STATE);
	return 1;
}

/* The injury bits: the branch is taken, and the bit alone cleared, when it is set. */
s32 s_flagOnce(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, s32 label, u32 flag, s32 *logged)
{
	if (!conditionNode(kind, node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	const s32 taken = chr && (chr->chrflags & flag) ? 1 : 0;
	if (taken) {
		// Reading the bit uses it up: a second test is false until something sets it again. The
		// bit belongs to the referenced character, so one list can use it up before another list
		// that tests the same character sees it.
		chr->chrflags &= ~flag;
	}
	aigraph::applyBranch(taken, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr=%d chr_rows=%d target_chr=%d label=%d branch=%d source=%s backend=%s",
			kind, chrnum, rows, chr ? chr->chrnum : -1, label, taken, S().ai_lists_path, BACKEND_STATE);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] lifecycle

s32 scenarioSourceAiGraphExecuteIfIdle(chrdata *chr, s32 label)
{
	// Written out instead of using s_lifecycle because its note also carries the action type.
	scenario_source_graph_state &s = S();
	const Actor a = conditionActor("if_idle", s.level_ai_if_idle_node_count, chr, &s.ai_condition_if_idle_logged);
	if (!a.ok) {
		return 0;
	}
	// -1 carries the case without a live character into the next line, where it must not equal
	// ACT_ANIM; live is not tested again there.
	const s32 actiontype = a.live ? chr->actiontype : -1;
	// Idle here means exactly ACT_ANIM; a character in any other action does not count, even if it
	// stands still.
	const s32 taken = actiontype == ACT_ANIM ? 1 : 0;
	aigraph::applyBranch(taken, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_idle_logged,
			"SCENARIO.GRAPH: AI condition if_idle chr_rows=%d source_chr=%d actiontype=%d label=%d branch=%d "
			"source=%s backend=%s",
			a.count, a.chrnum, actiontype, label, taken, s.ai_lists_path, BACKEND_LIFECYCLE);
	return 1;
}

// Without a live character the branch is not taken, so a missing character does not count as
// stopped.
s32 scenarioSourceAiGraphExecuteIfStopped(chrdata *chr, s32 label)
{
	return s_lifecycle("if_stopped", S().level_ai_if_stopped_node_count, chr, label,
			&S().ai_condition_if_stopped_logged, [](chrdata *c) { return chrIsStopped(c) != 0; });
}

// The sight check runs afresh each time the gate reaches a live character; no earlier answer is
// kept here.
s32 scenarioSourceAiGraphExecuteIfCanSeeTarget(chrdata *chr, s32 label)
{
	return s_lifecycle("if_can_see_target", S().level_ai_if_can_see_target_node_count, chr, label,
			&S().ai_condition_if_can_see_target_logged, [](chrdata *c) { return chrCheckCanSeeTarget(c) != 0; });
}

/* A player's body never reads as dead (its death is the player's); none, or a body without a model, does. */
s32 scenarioSourceAiGraphExecuteIfChrDead(chrdata *basechr, s32 chrnum, s32 label)
{
	return s_lifecycleRef("if_chr_dead", S().level_ai_if_chr_dead_node_count, basechr, chrnum, label,
			&S().ai_condition_if_chr_dead_logged, [](chrdata *c) {
				// This has to come before the model test, or a player's body without a model would
				// count as dead.
				if (aigraph::isPlayerProp(c)) {
					return false;
				}
				// The order guards the reads: the model is looked at only when there is a
				// character, and chrIsDead is asked only when there is a model.
				return !c || !c->model || chrIsDead(c) != 0;
			});
}

// Unlike if_chr_dead, this can be true for a player, and it looks for a missing prop instead of a
// missing model. It is written out because a player slot can be refused in the middle of the test.
s32 scenarioSourceAiGraphExecuteIfChrDeathAnimationFinished(chrdata *basechr, s32 chrnum, s32 label)
{
	scenario_source_graph_state &s = S();
	const char *kind = "if_chr_death_animation_finished";
	if (!conditionNode(kind, s.level_ai_if_chr_death_animation_finished_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// The other gates pass false here, for a required reference; this one passes true.
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, true, !s.ai_condition_if_chr_death_animation_finished_logged,
				&rows, &chr)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	s32 taken = 0, playerChecked = 0;
	// With no character or no prop left there is nothing to wait for, so the animation counts as
	// finished.
	if (!chr || !chr->prop) {
		taken = 1;
	} else if (aigraph::isPlayerProp(chr)) {
		// p starts null so that a refused slot can be told from an accepted one; a refusal takes
		// the false branch.
		player *p = nullptr;
		s_aiGraphRequireRuntimePlayerSlot(kind, playermgrGetPlayerNumByProp(chr->prop), &p);
		if (!p) {
			aigraph::applyBranch(0, label, 4);
			return 1;
		}
		playerChecked = 1;
		// For a player the player record decides; the action type of the body is not looked at.
		taken = p->isdead != 0;
	} else {
		// Only ACT_DEAD counts. While the character is in any other action, dying included, the
		// branch is not taken.
		taken = chr->actiontype == ACT_DEAD;
	}
	aigraph::applyBranch(taken, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_chr_death_animation_finished_logged,
			"SCENARIO.GRAPH: AI condition if_chr_death_animation_finished chr=%d chr_rows=%d target_chr=%d "
			"player_checked=%d label=%d branch=%d source=%s backend=%s",
			chrnum, rows, chr ? chr->chrnum : -1, playerChecked, label, taken, s.ai_lists_path, BACKEND_LIFECYCLE);
	return 1;
}

// All three drugged actions count, so a character already coming round is still knocked out. A
// non-player that is missing or has no model counts too, but one that is dead and still has its
// model does not.
s32 scenarioSourceAiGraphExecuteIfChrKnockedOut(chrdata *basechr, s32 chrnum, s32 label)
{
	return s_lifecycleRef("if_chr_knocked_out", S().level_ai_if_chr_knocked_out_node_count, basechr, chrnum, label,
			&S().ai_condition_if_chr_knocked_out_logged, [](chrdata *c) {
				if (aigraph::isPlayerProp(c)) {
					return false;
				}
				return !c || !c->model || c->actiontype == ACT_DRUGGEDDROP || c->actiontype == ACT_DRUGGEDKO
						|| c->actiontype == ACT_DRUGGEDCOMINGUP;
			});
}

// [SECTION] character state

s32 scenarioSourceAiGraphExecuteIfNumArghsLessThan(chrdata *chr, s32 threshold, s32 label)
{
	return s_threshold("if_num_arghs_less_than", S().level_ai_if_num_arghs_less_than_node_count, chr, threshold,
			label, true, &S().ai_condition_if_num_arghs_less_than_logged, [](chrdata *c) { return chrGetNumArghs(c); });
}

// Passing false for less turns the test into threshold < current: with threshold 2, a count of 3
// branches and a count of 2 does not.
s32 scenarioSourceAiGraphExecuteIfNumArghsGreaterThan(chrdata *chr, s32 threshold, s32 label)
{
	return s_threshold("if_num_arghs_greater_than", S().level_ai_if_num_arghs_greater_than_node_count, chr, threshold,
			label, false, &S().ai_condition_if_num_arghs_greater_than_logged,
			[](chrdata *c) { return chrGetNumArghs(c); });
}

// Uses the close count, which has its own getter, so its result can differ from the plain count
// tested above for the same threshold.
s32 scenarioSourceAiGraphExecuteIfNumCloseArghsLessThan(chrdata *chr, s32 threshold, s32 label)
{
	return s_threshold("if_num_close_arghs_less_than", S().level_ai_if_num_close_arghs_less_than_node_count, chr,
			threshold, label, true, &S().ai_condition_if_num_close_arghs_less_than_logged,
			[](chrdata *c) { return chrGetNumCloseArghs(c); });
}

// Threshold 0 branches as soon as the close count reaches 1.
s32 scenarioSourceAiGraphExecuteIfNumCloseArghsGreaterThan(chrdata *chr, s32 threshold, s32 label)
{
	return s_threshold("if_num_close_arghs_greater_than", S().level_ai_if_num_close_arghs_greater_than_node_count,
			chr, threshold, label, false, &S().ai_condition_if_num_close_arghs_greater_than_logged,
			[](chrdata *c) { return chrGetNumCloseArghs(c); });
}

// Value 4 branches with 3 health left and not with 5. Stored lists depend on this sense, so the 1
// passed here and the 0 in the gate below must not be swapped.
s32 scenarioSourceAiGraphExecuteIfChrHealthGreaterThan(chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	return s_health("if_chr_health_greater_than", S().level_ai_if_chr_health_greater_than_node_count, basechr, chrnum,
			value, label, 1, &S().ai_condition_if_chr_health_greater_than_logged);
}

// The mirror case: value 4 branches with 5 health left and not with 3.
s32 scenarioSourceAiGraphExecuteIfChrHealthLessThan(chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	return s_health("if_chr_health_less_than", S().level_ai_if_chr_health_less_than_node_count, basechr, chrnum, value,
			label, 0, &S().ai_condition_if_chr_health_less_than_logged);
}

// Branches when the shield is below the value; a shield equal to it does not branch.
s32 scenarioSourceAiGraphExecuteIfChrShieldLessThan(chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	return s_shield("if_chr_shield_less_than", S().level_ai_if_chr_shield_less_than_node_count, basechr, chrnum, value,
			label, true, &S().ai_condition_if_chr_shield_less_than_logged);
}

// Value 0 asks whether there is any shield at all, since 0 < current holds for whatever is above
// zero.
s32 scenarioSourceAiGraphExecuteIfChrShieldGreaterThan(chrdata *basechr, s32 chrnum, f32 value, s32 label)
{
	return s_shield("if_chr_shield_greater_than", S().level_ai_if_chr_shield_greater_than_node_count, basechr, chrnum,
			value, label, false, &S().ai_condition_if_chr_shield_greater_than_logged);
}

// Works once per setting of the bit: a list that must act on the injury has to do so in the branch
// it takes now.
s32 scenarioSourceAiGraphExecuteIfInjured(chrdata *basechr, s32 chrnum, s32 label)
{
	return s_flagOnce("if_injured", S().level_ai_if_injured_node_count, basechr, chrnum, label, CHRC_DAMAGED,
			&S().ai_condition_if_injured_logged);
}

// Tests and clears a different bit from if_injured, so neither gate uses up the other's report.
s32 scenarioSourceAiGraphExecuteIfShieldDamaged(chrdata *basechr, s32 chrnum, s32 label)
{
	return s_flagOnce("if_shield_damaged", S().level_ai_if_shield_damaged_node_count, basechr, chrnum, label,
			CHRC_SHIELDHIT, &S().ai_condition_if_shield_damaged_logged);
}

// Morale is a byte, so threshold 0 never branches and threshold 255 branches for all values but
// 255.
s32 scenarioSourceAiGraphExecuteIfMoraleLessThan(chrdata *chr, s32 threshold, s32 label)
{
	return s_threshold("if_morale_less_than", S().level_ai_if_morale_less_than_node_count, chr, threshold, label, true,
			&S().ai_condition_if_morale_less_than_logged, [](chrdata *c) { return (s32)c->morale; });
}

s32 scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(chrdata *chr, s32 label)
{
	return s_belowRandom("if_morale_less_than_random", S().level_ai_if_morale_less_than_random_node_count, chr, label,
			"morale", &chrdata::morale, &S().ai_condition_if_morale_less_than_random_logged);
}

// mode picks the direction: 0 asks for alertness below the threshold, 1 for alertness above it.
// Other modes never branch but are still handled.
s32 scenarioSourceAiGraphExecuteIfAlertness(chrdata *chr, s32 threshold, s32 mode, s32 label)
{
	scenario_source_graph_state &s = S();
	const Actor a = conditionActor(
			"if_alertness", s.level_ai_if_alertness_node_count, chr, &s.ai_condition_if_alertness_logged);
	if (!a.ok) {
		return 0;
	}
	const s32 t = (u8)threshold;
	const s32 current = a.live ? chr->alertness : 0;
	// With alertness 100 and threshold 100 both modes give 0. The live test covers mode 0, where
	// the filler 0 would lie below any threshold from 1 up.
	const s32 taken = a.live && ((mode == 0 && current < t) || (mode == 1 && t < current)) ? 1 : 0;
	aigraph::applyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_alertness_logged,
			"SCENARIO.GRAPH: AI condition if_alertness chr_rows=%d source_chr=%d threshold=%d mode=%d current=%d "
			"label=%d branch=%d source=%s backend=%s",
			a.count, a.chrnum, t, mode, current, label, taken, s.ai_lists_path, BACKEND_STATE);
	return 1;
}

/* The character byte follows the threshold in the command. */
s32 scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(chrdata *basechr, s32 chrnum, s32 threshold, s32 label)
{
	scenario_source_graph_state &s = S();
	const char *kind = "if_chr_alertness_less_than";
	if (!conditionNode(kind, s.level_ai_if_chr_alertness_less_than_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !s.ai_condition_if_chr_alertness_less_than_logged,
				&rows, &chr)) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	const s32 t = (u8)threshold;
	const s32 current = chr ? chr->alertness : 0;
	// A missing character reads as alertness 0, which is below any threshold from 1 up, so chr has
	// to be tested as well. A character without a prop is still compared.
	const s32 taken = chr && current < t ? 1 : 0;
	aigraph::applyBranch(taken, label, 5);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_chr_alertness_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_chr_alertness_less_than chr=%d chr_rows=%d target_chr=%d threshold=%d "
			"current=%d label=%d branch=%d source=%s backend=%s",
			chrnum, rows, chr ? chr->chrnum : -1, t, current, label, taken, s.ai_lists_path, BACKEND_STATE);
	return 1;
}

// Compares with the same random byte as the morale test, so the two outcomes are linked: with a
// random byte of 120, morale 100 branches and alertness 130 does not.
s32 scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(chrdata *chr, s32 label)
{
	return s_belowRandom("if_alertness_less_than_random", S().level_ai_if_alertness_less_than_random_node_count, chr,
			label, "alertness", &chrdata::alertness, &S().ai_condition_if_alertness_less_than_random_logged);
}

} // extern "C"
