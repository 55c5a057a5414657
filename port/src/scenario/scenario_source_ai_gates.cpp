/*
 * AI graph gates of basic motion, character lifecycle and combat: stop,
 * kneel, surrender, fade out and remove characters; the attack and evasion
 * tries; the attack-state conditions; damage; the grenade throw; dropping
 * items.
 *
 * Every gate follows the handled contract (scenario_source_ai.cpp): 0 lets
 * the handler run its legacy path; nonzero means the gate performed the
 * command with the same operations as that path and has moved the offset.
 * For stop, kneel, surrender and fade out the legacy path performs the very
 * same operation, so the graph changes only what is checked and logged.
 * The differences from the legacy paths: references that the scenario
 * source does not back are reported (fatal under strictness); a character
 * reference the resolver refuses makes remove_chr and the damage commands
 * consume without acting; drop_item takes its false branch when its model
 * or weapon has no catalog entry.
 *
 * Index: [SECTION] basic motion, character lifecycle, combat tries,
 * attack state, other combat.
 */
#include "scenario_source_ai.h"

#include <string.h>

#include "lib/gu.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_svc.h"

namespace {

constexpr const char *BACKEND_BASIC = "graph.ai.action.basic_motion+ai/ailists.json";
constexpr const char *BACKEND_BASIC_OBJECTS = "graph.ai.action.basic_motion+ai/ailists.json+objects.json";
constexpr const char *BACKEND_LIFECYCLE = "graph.ai.action.character_lifecycle+ai/ailists.json";
constexpr const char *BACKEND_COMBAT = "graph.ai.action.combat+ai/ailists.json";
constexpr const char *BACKEND_COMBAT_OBJECTS = "graph.ai.action.combat+ai/ailists.json+objects.json";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

using aigraph::ChrCheck;

/* The running character's checks. The note alone reads their count and number, so they are asked for only while the
 * note is still to be written; the flag is read before the command's operation, which never writes it. */
__attribute__((always_inline)) inline ChrCheck s_optionalState(const char *action, chrdata *chr, const s32 *logged)
{
	return aigraph::optionalChrStatePointer(action, chr, !*logged);
}

__attribute__((always_inline)) inline ChrCheck s_optionalPointer(const char *action, chrdata *chr, const s32 *logged)
{
	return aigraph::optionalChrPointer(action, chr, !*logged);
}

/* kneel, surrender and fade out: node check, the character (optional state), the operation, 2 bytes. */
s32 s_simpleAction(const char *action, s32 node_count, s32 lifecycle, chrdata *chr, s32 (*operation)(chrdata *),
		s32 *logged)
{
	const s32 node = lifecycle ? aigraph::lifecycleNode(action, node_count)
							   : aigraph::basicMotionNode(action, node_count);
	if (!node) {
		return 0;
	}
	const ChrCheck c = s_optionalState(action, chr, logged);
	if (chr && c.ok) {
		operation(chr);
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(logged, "SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d source_chr=%d source=%s backend=%s", action,
			chr ? 1 : 0, c.count, c.chrnum, s_aiGraphAiListsPath(), lifecycle ? BACKEND_LIFECYCLE : BACKEND_BASIC);
	return 1;
}

/* The nine tries: activity, the character (optional), the native try when a character runs, then the combat try's
 * node check, branch and note. */
s32 s_combatTry(const char *action, s32 node_count, chrdata *chr, s32 label, s32 length,
		s32 (*tryop)(chrdata *chr, u32 thingtype, u32 thingid), u32 thingtype, u32 thingid, s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const ChrCheck c = s_optionalPointer(action, chr, logged);
	const s32 started = chr && c.ok && tryop(chr, thingtype, thingid) ? 1 : 0;
	return aigraph::executeCombatTry(action, node_count, chr, label, length, started, c.count, c.chrnum, logged);
}

#define QV_AI_TRY0(fn) [](chrdata *chr, u32, u32) { return fn(chr); }
#define QV_AI_TRY2(fn) [](chrdata *chr, u32 type, u32 id) { return fn(chr, type, (s32)id); }

/* The check of the attack-state conditions and the other combat gates: activity, node, then the character. */
s32 s_combatNode(const char *kind, const char *action, s32 node_count)
{
	if (!S().level_graph_active) {
		return 0;
	}
	return aigraph::combatNode(kind, action, node_count);
}

} // namespace

extern "C" {

// [SECTION] basic motion

s32 scenarioSourceAiGraphExecuteStop(chrdata *chr, chopperobj *hovercar)
{
	scenario_source_graph_state &s = S();
	if (!aigraph::basicMotionNode("stop", s.level_ai_stop_node_count)) {
		return 0;
	}
	const ChrCheck c = s_optionalState("stop", chr, &s.ai_action_stop_logged);
	s32 vehicleRows = 0, vehicleType = -1;
	if (chr) {
		if (c.ok) {
			chrTryStop(chr);
		}
	} else if (hovercar) {
		if (s_aiGraphRequireRuntimeVehicleObjectPointer("stop", &hovercar->base, OBJTYPE_CHOPPER, OBJTYPE_HOVERCAR,
					&vehicleRows, &vehicleType)) {
			chopperStop(hovercar);
		}
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(&s.ai_action_stop_logged,
			"SCENARIO.GRAPH: AI action stop chr=%d chr_rows=%d source_chr=%d hovercar=%d vehicle_rows=%d "
			"source_vehicle_type=%d source=%s objects=%s backend=%s",
			chr ? 1 : 0, c.count, c.chrnum, hovercar ? 1 : 0, vehicleRows, vehicleType, s.ai_lists_path,
			vehicleRows > 0 ? s.objects_path : "", vehicleRows > 0 ? BACKEND_BASIC_OBJECTS : BACKEND_BASIC);
	return 1;
}

s32 scenarioSourceAiGraphExecuteKneel(chrdata *chr)
{
	return s_simpleAction("kneel", S().level_ai_kneel_node_count, 0, chr, chrTryKneel, &S().ai_action_kneel_logged);
}

// [SECTION] character lifecycle

s32 scenarioSourceAiGraphExecuteSurrender(chrdata *chr)
{
	return s_simpleAction("surrender", S().level_ai_surrender_node_count, 1, chr, chrTrySurrender,
			&S().ai_action_surrender_logged);
}

s32 scenarioSourceAiGraphExecuteFadeOut(chrdata *chr)
{
	return s_simpleAction("fade_out", S().level_ai_fade_out_node_count, 1, chr, chrFadeOut,
			&S().ai_action_fade_out_logged);
}

s32 scenarioSourceAiGraphExecuteRemoveChr(chrdata *basechr, s32 chrnum)
{
	scenario_source_graph_state &s = S();
	if (!aigraph::lifecycleNode("remove_chr", s.level_ai_remove_chr_node_count)) {
		return 0;
	}
	s32 count = 0;
	chrdata *target = nullptr;
	if (!aigraph::resolveChrRef("remove_chr", basechr, chrnum, true, !s.ai_action_remove_chr_logged, &count,
				&target)) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 applied = 0;
	if (target && target->prop) {
		target->hidden |= CHRH_REMOVE;
		applied = 1;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_remove_chr_logged,
			"SCENARIO.GRAPH: AI action remove_chr chr=%d chr_rows=%d target_chr=%d applied=%d source=%s backend=%s",
			chrnum, count, target ? target->chrnum : -1, applied, s.ai_lists_path, BACKEND_LIFECYCLE);
	return 1;
}

// [SECTION] combat tries

s32 scenarioSourceAiGraphExecuteTrySidestep(chrdata *chr, s32 label)
{
	return s_combatTry("try_sidestep", S().level_ai_try_sidestep_node_count, chr, label, 3, QV_AI_TRY0(chrTrySidestep),
			0, 0, &S().ai_action_try_sidestep_logged);
}

s32 scenarioSourceAiGraphExecuteTryJumpOut(chrdata *chr, s32 label)
{
	return s_combatTry("try_jump_out", S().level_ai_try_jump_out_node_count, chr, label, 3, QV_AI_TRY0(chrTryJumpOut),
			0, 0, &S().ai_action_try_jump_out_logged);
}

s32 scenarioSourceAiGraphExecuteTryRunSideways(chrdata *chr, s32 label)
{
	return s_combatTry("try_run_sideways", S().level_ai_try_run_sideways_node_count, chr, label, 3,
			QV_AI_TRY0(chrTryRunSideways), 0, 0, &S().ai_action_try_run_sideways_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackWalk(chrdata *chr, s32 label)
{
	return s_combatTry("try_attack_walk", S().level_ai_try_attack_walk_node_count, chr, label, 3,
			QV_AI_TRY0(chrTryAttackWalk), 0, 0, &S().ai_action_try_attack_walk_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackRun(chrdata *chr, s32 label)
{
	return s_combatTry("try_attack_run", S().level_ai_try_attack_run_node_count, chr, label, 3,
			QV_AI_TRY0(chrTryAttackRun), 0, 0, &S().ai_action_try_attack_run_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackRoll(chrdata *chr, s32 label)
{
	return s_combatTry("try_attack_roll", S().level_ai_try_attack_roll_node_count, chr, label, 3,
			QV_AI_TRY0(chrTryAttackRoll), 0, 0, &S().ai_action_try_attack_roll_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackStand(chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	return s_combatTry("try_attack_stand", S().level_ai_try_attack_stand_node_count, chr, label, 7,
			QV_AI_TRY2(chrTryAttackStand), thingtype, thingid, &S().ai_action_try_attack_stand_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackKneel(chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	return s_combatTry("try_attack_kneel", S().level_ai_try_attack_kneel_node_count, chr, label, 7,
			QV_AI_TRY2(chrTryAttackKneel), thingtype, thingid, &S().ai_action_try_attack_kneel_logged);
}

s32 scenarioSourceAiGraphExecuteTryAttackLie(chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	return s_combatTry("try_attack_lie", S().level_ai_try_attack_lie_node_count, chr, label, 7,
			QV_AI_TRY2(chrTryAttackLie), thingtype, thingid, &S().ai_action_try_attack_lie_logged);
}

// [SECTION] attack state

/* if_attack_locked and if_attacking: the branch is taken only for a running character in an attack. */
static s32 s_attackState(const char *name, s32 node_count, chrdata *chr, s32 label, s32 locked, s32 *logged)
{
	if (!s_combatNode("condition", name, node_count)) {
		return 0;
	}
	const ChrCheck c = s_optionalPointer(name, chr, logged);
	s32 taken = chr && c.ok && chr->actiontype == ACT_ATTACK;
	if (taken && locked) {
		taken = chr->act_attack.reaim == 0 && (chr->act_attack.flags & 0x40) != 0;
	}
	aigraph::applyBranch(taken, label, 3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d label=%d result=%d source=%s backend=%s", name,
			c.count, c.chrnum, label, taken, s_aiGraphAiListsPath(), BACKEND_COMBAT);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfAttackLocked(chrdata *chr, s32 label)
{
	return s_attackState("if_attack_locked", S().level_ai_if_attack_locked_node_count, chr, label, 1,
			&S().ai_condition_if_attack_locked_logged);
}

s32 scenarioSourceAiGraphExecuteIfAttacking(chrdata *chr, s32 label)
{
	return s_attackState("if_attacking", S().level_ai_if_attacking_node_count, chr, label, 0,
			&S().ai_condition_if_attacking_logged);
}

// [SECTION] other combat

s32 scenarioSourceAiGraphExecuteTryModifyAttack(chrdata *chr, chopperobj *hovercar, u32 thingtype, u32 thingid,
		s32 label)
{
	scenario_source_graph_state &s = S();
	if (!s_combatNode("action", "try_modify_attack", s.level_ai_try_modify_attack_node_count)) {
		return 0;
	}
	const ChrCheck c = s_optionalPointer("try_modify_attack", chr, &s.ai_action_try_modify_attack_logged);
	s32 started = chr && c.ok && chrTryModifyAttack(chr, thingtype, (s32)thingid) ? 1 : 0;
	s32 vehicleRows = 0, vehicleType = -1;
	if (!started && hovercar) {
		if (s_aiGraphRequireRuntimeVehicleObjectPointer("try_modify_attack", &hovercar->base, OBJTYPE_CHOPPER,
					OBJTYPE_HOVERCAR, &vehicleRows, &vehicleType)) {
			started = chopperAttack(hovercar) ? 1 : 0;
		}
	}
	aigraph::applyBranch(started, label, 7);
	QV_AI_NOTE_ONCE(&s.ai_action_try_modify_attack_logged,
			"SCENARIO.GRAPH: AI action try_modify_attack chr=%d chr_rows=%d source_chr=%d hovercar=%d vehicle_rows=%d "
			"source_vehicle_type=%d label=%d result=%d source=%s objects=%s backend=%s",
			chr ? 1 : 0, c.count, c.chrnum, hovercar ? 1 : 0, vehicleRows, vehicleType, label, started,
			s.ai_lists_path, vehicleRows > 0 ? s.objects_path : "",
			vehicleRows > 0 ? BACKEND_COMBAT_OBJECTS : BACKEND_COMBAT);
	return 1;
}

/* face_entity and consider_grenade_throw: a character operation on an entity, branch on its result. */
static s32 s_entityBranch(const char *kind, const char *name, s32 node_count, chrdata *chr, u32 thingtype,
		u32 thingid, s32 label, s32 (*operation)(chrdata *, u32, s32), s32 *logged)
{
	if (!s_combatNode(kind, name, node_count)) {
		return 0;
	}
	const ChrCheck c = s_optionalPointer(name, chr, logged);
	const s32 result = chr && c.ok && operation(chr, thingtype, (s32)thingid) ? 1 : 0;
	aigraph::applyBranch(result, label, 7);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI %s %s chr=%d chr_rows=%d source_chr=%d type=%u id=%u label=%d result=%d source=%s "
			"backend=%s",
			kind, name, chr ? 1 : 0, c.count, c.chrnum, thingtype, thingid, label, result, s_aiGraphAiListsPath(),
			BACKEND_COMBAT);
	return 1;
}

s32 scenarioSourceAiGraphExecuteFaceEntity(chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	return s_entityBranch("action", "face_entity", S().level_ai_face_entity_node_count, chr, thingtype, thingid, label,
			chrFaceEntity, &S().ai_action_face_entity_logged);
}

s32 scenarioSourceAiGraphExecuteConsiderGrenadeThrow(chrdata *chr, u32 thingtype, u32 thingid, s32 label)
{
	return s_entityBranch("condition", "consider_grenade_throw", S().level_ai_consider_grenade_throw_node_count, chr,
			thingtype, thingid, label, chrConsiderGrenadeThrow, &S().ai_condition_consider_grenade_throw_logged);
}

s32 scenarioSourceAiGraphExecuteApplyGsetDamage(chrdata *basechr, s32 chrnum, s32 hitpart, gset *gs)
{
	scenario_source_graph_state &s = S();
	if (!s_combatNode("action", "apply_gset_damage", s.level_ai_apply_gset_damage_node_count)) {
		return 0;
	}
	s32 count = 0;
	chrdata *target = nullptr;
	if (!aigraph::resolveChrRef("apply_gset_damage", basechr, chrnum, false, !s.ai_action_apply_gset_damage_logged,
				&count, &target)) {
		s_aiGraphConsume(8);
		return 1;
	}
	s32 applied = 0;
	if (target && target->prop && gs) {
		coord zero = {};
		chrDamageByImpact(target, gsetGetDamage(gs), &zero, gs, nullptr, (s8)hitpart);
		applied = 1;
	}
	s_aiGraphConsume(8);
	QV_AI_NOTE_ONCE(&s.ai_action_apply_gset_damage_logged,
			"SCENARIO.GRAPH: AI action apply_gset_damage chr=%d chr_rows=%d target_chr=%d hitpart=%d applied=%d "
			"source=%s backend=%s",
			chrnum, count, target ? target->chrnum : -1, (s8)hitpart, applied, s.ai_lists_path, BACKEND_COMBAT);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrDamageChr(chrdata *basechr, s32 attacker_chrnum, s32 victim_chrnum, s32 hitpart)
{
	scenario_source_graph_state &s = S();
	if (!s_combatNode("action", "chr_damage_chr", s.level_ai_chr_damage_chr_node_count)) {
		return 0;
	}
	s32 attackerRows = 0, victimRows = 0;
	chrdata *attacker = nullptr, *victim = nullptr;
	const bool detail = !s.ai_action_chr_damage_chr_logged;
	if (!aigraph::resolveChrRef("chr_damage_chr", basechr, attacker_chrnum, false, detail, &attackerRows, &attacker)
			|| !aigraph::resolveChrRef("chr_damage_chr", basechr, victim_chrnum, false, detail, &victimRows,
					&victim)) {
		s_aiGraphConsume(5);
		return 1;
	}
	s32 applied = 0;
	if (attacker && attacker->prop && victim && victim->prop) {
		prop *held = chrGetHeldUsableProp(attacker, 0);
		if (!held) {
			held = chrGetHeldUsableProp(attacker, 1);
		}
		if (held && held->obj) {
			gset gs = ((weaponobj *)held->obj)->gunsettings;
			coord dir;
			dir.x = victim->prop->pos.x - attacker->prop->pos.x;
			dir.y = victim->prop->pos.y - attacker->prop->pos.y;
			dir.z = victim->prop->pos.z - attacker->prop->pos.z;
			guNormalize(&dir.x, &dir.y, &dir.z);
			chrDamageByImpact(victim, gsetGetDamage(&gs), &dir, &gs, attacker->prop, (s8)hitpart);
			applied = 1;
		}
	}
	s_aiGraphConsume(5);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_damage_chr_logged,
			"SCENARIO.GRAPH: AI action chr_damage_chr attacker=%d attacker_chr_rows=%d source_attacker_chr=%d "
			"victim=%d victim_chr_rows=%d source_victim_chr=%d hitpart=%d applied=%d source=%s backend=%s",
			attacker_chrnum, attackerRows, attacker ? attacker->chrnum : -1, victim_chrnum, victimRows,
			victim ? victim->chrnum : -1, (s8)hitpart, applied, s.ai_lists_path, BACKEND_COMBAT);
	return 1;
}

s32 scenarioSourceAiGraphExecuteDropItem(chrdata *chr, u32 modelnum, u32 weaponnum, s32 label)
{
	scenario_source_graph_state &s = S();
	if (!s_combatNode("action", "drop_item", s.level_ai_drop_item_node_count)) {
		return 0;
	}
	const ChrCheck c = s_optionalPointer("drop_item", chr, &s.ai_action_drop_item_logged);
	const char *modelId = s_aiGraphResolveModelCatalogId("drop_item", (s32)modelnum, "dropped item");
	const char *weaponId = s_aiGraphResolveWeaponCatalogId("drop_item", (s32)weaponnum, "dropped item");
	if (!modelId || !weaponId || !c.ok) {
		// The legacy path drops without catalog ids; a graph stage drops only what its catalog names.
		aigraph::applyBranch(0, label, 6);
		return 1;
	}
	const s32 result = chr && chrDropItem(chr, modelnum, weaponnum) ? 1 : 0;
	aigraph::applyBranch(result, label, 6);
	QV_AI_NOTE_ONCE(&s.ai_action_drop_item_logged,
			"SCENARIO.GRAPH: AI action drop_item chr=%d chr_rows=%d source_chr=%d model_id=%s weapon_id=%s label=%d "
			"result=%d source=%s backend=%s",
			chr ? 1 : 0, c.count, c.chrnum, modelId, weaponId, label, result, s.ai_lists_path, BACKEND_COMBAT);
	return 1;
}

} // extern "C"
