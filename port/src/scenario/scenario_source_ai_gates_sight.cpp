/*
 * AI graph gates of target movement, perception and the alarm: the tries
 * of running from or going to the target, the cover prop or a character;
 * the conditions on the alarm, gas, hearing, injuries and deaths seen, the
 * line of sight (with a chopper's view when no character runs), being
 * nearly in sight and recent sightings; and the pad preset on the route to
 * the target.
 *
 * Every gate here follows the handled contract: when it answers nonzero it
 * has taken the branch (the label when the test holds or the move started,
 * else past the command). The differences from the legacy paths: the
 * running character is checked before its predicate (no character: the
 * branch is not taken), the chopper's view counts only for a source
 * vehicle row, and the route action asks for a route only for a character
 * with a prop and a target, keeping the new preset only when it is a source
 * pad.
 *
 * Index: [SECTION] target movement, perception and alarm.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_svc.h"

extern "C" {
// The characters' operations (game/chraction.h, game/chrspecial.h, game/chrdamage.h; their other declarations clash
// with the gates' service header).
s32 chrGoToChr(chrdata *chr, u32 dst_chrnum, u32 goposflags);
s32 chrGoToTarget(chrdata *chr, u32 goposflags);
s32 chrTryRunFromTarget(chrdata *chr);
s32 chrGoToCoverProp(chrdata *chr);
s32 chrCanHearAlarm(chrdata *chr);
s32 chrIsHearingTarget(chrdata *chr);
s32 chrSawInjury(chrdata *chr, u8 mode);
s32 chrSawDeath(chrdata *chr, u8 mode);
s32 chrHasLosToTarget(chrdata *chr);
s32 chrHasLosToAttackTarget(chrdata *chr, coord *pos, RoomNum *rooms, s32 allowextraheight);
s32 chrIsTargetNearlyInSight(chrdata *chr, s32 distance);
s32 chrIsNearlyInTargetsSight(chrdata *chr, s32 distance);
s32 chrSawTargetRecently(chrdata *chr);
s32 chrHeardTargetRecently(chrdata *chr);
/* The props' library (the alarm and gas) and the machines' (the chopper) lie above the characters'; a program
 * without them has no alarm, no gas and no chopper to ask. */
s32 alarmIsActive(void) __attribute__((weak));
s32 gasIsActive(void) __attribute__((weak));
s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov) __attribute__((weak));
s32 chopperCheckTargetInSight(defaultobj *obj) __attribute__((weak));
}

namespace {

constexpr const char *BACKEND_PERCEPTION = "graph.ai.condition.perception_alarm+ai/ailists.json";
constexpr const char *BACKEND_PERCEPTION_OBJECTS = "graph.ai.condition.perception_alarm+ai/ailists.json+objects.json";
constexpr u8 CHOPPER_LOS_FOV = 64;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// [SECTION] target movement

s32 s_tryToTargetProp(const char *action, s32 node_count, chrdata *chr, s32 label, s32 speed, s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 node = s_aiGraphRequireTargetMovementNode(action, node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	s32 count = 0, chrnum = -1;
	const s32 ok = aigraph::requireOptionalChrStatePointer(action, chr, &count, &chrnum);
	const s32 started = chr && ok && chrGoToTarget(chr, (u32)speed) ? 1 : 0;
	return s_aiGraphExecuteTargetMovementTry(action, node_count, chr, label, 3, started, -1, count, chrnum, 0, -1,
			logged);
}

s32 s_tryToChr(const char *action, s32 node_count, chrdata *chr, s32 chrnum, s32 label, s32 speed, s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 node = s_aiGraphRequireTargetMovementNode(action, node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, 4);
		return 1;
	}
	s32 count = 0, source = -1, targetCount = 0;
	chrdata *target = nullptr;
	const s32 ok = aigraph::requireOptionalChrPointer(action, chr, &count, &source);
	s32 started = 0;
	if (chr) {
		if (!aigraph::resolveChrRef(action, chr, chrnum, false, !*logged, &targetCount, &target)) {
			s_aiGraphApplyBranch(0, label, 4); // a refused reference: consumed as not started
			return 1;
		}
		started = ok && chrGoToChr(chr, (u32)chrnum, (u32)speed) ? 1 : 0;
	}
	return s_aiGraphExecuteTargetMovementTry(action, node_count, chr, label, 4, started, chrnum, count, source,
			targetCount, target ? target->chrnum : -1, logged);
}

/* try_run_from_target and try_go_to_cover_prop: the character (optional) and their own operation. */
s32 s_tryOperation(const char *action, s32 node_count, chrdata *chr, s32 label, s32 (*operation)(chrdata *),
		s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 node = s_aiGraphRequireTargetMovementNode(action, node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	s32 count = 0, chrnum = -1;
	const s32 ok = aigraph::requireOptionalChrPointer(action, chr, &count, &chrnum);
	const s32 started = chr && ok && operation(chr) ? 1 : 0;
	return s_aiGraphExecuteTargetMovementTry(action, node_count, chr, label, 3, started, -1, count, chrnum, 0, -1,
			logged);
}

// [SECTION] perception and alarm

/* s_aiGraphRequirePerceptionAlarmActor with kind "condition", its ready path inline. */
s32 s_perceptionActor(const char *name, s32 node_count, chrdata *chr, s32 *out_count, s32 *out_chrnum)
{
	if (node_count == 1 && s_aiGraphSourcePresent(S().ai_lists_path)) {
		return aigraph::requireOptionalChrStatePointer(name, chr, out_count, out_chrnum) ? 1 : -1;
	}
	return s_aiGraphRequirePerceptionAlarmActor("condition", name, node_count, chr, out_count, out_chrnum);
}

/* The character conditions: activity, the actor check, the predicate for a running character, the branch. */
template <typename Predicate>
s32 s_condition(const char *name, s32 node_count, chrdata *chr, s32 label, s32 length, s32 value, Predicate predicate,
		s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	s32 count = 0, chrnum = -1;
	const s32 actor = s_perceptionActor(name, node_count, chr, &count, &chrnum);
	if (actor == 0) {
		return 0;
	}
	if (actor < 0) {
		s_aiGraphApplyBranch(0, label, length);
		return 1;
	}
	const s32 taken = chr && predicate(chr) ? 1 : 0;
	return s_aiGraphExecutePerceptionAlarmBranch("condition", name, node_count, label, length, taken, value, count,
			chrnum, logged);
}

/* The stage-wide conditions: no character is asked for. */
s32 s_worldCondition(const char *name, s32 node_count, s32 label, s32 (*predicate)(void), s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	const s32 taken = predicate && predicate() ? 1 : 0;
	return s_aiGraphExecutePerceptionAlarmBranch("condition", name, node_count, label, 3, taken, 0, 0, -1, logged);
}

/* The two line-of-sight conditions: the character's test, else a running chopper's or hovercar's view. */
s32 s_lineOfSight(const char *name, s32 node_count, chrdata *chr, chopperobj *hovercar, s32 label,
		bool (*sees)(chrdata *), s32 *logged)
{
	if (!S().level_graph_active) {
		return 0;
	}
	s32 count = 0, chrnum = -1;
	const s32 actor = s_perceptionActor(name, node_count, chr, &count, &chrnum);
	if (actor == 0) {
		return 0;
	}
	if (actor < 0) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	bool taken = chr && sees(chr);
	s32 vehicleRows = 0, vehicleType = -1;
	if (!taken && hovercar) {
		s_aiGraphRequireRuntimeVehicleObjectPointer(name, &hovercar->base, OBJTYPE_CHOPPER, OBJTYPE_HOVERCAR,
				&vehicleRows, &vehicleType);
		// The vehicle's view counts only for a source vehicle row.
		taken = vehicleRows > 0 && s_runtimeSetupContainsObjectRow(&hovercar->base) && chopperCheckTargetInFov
				&& chopperCheckTargetInSight && chopperCheckTargetInFov(&hovercar->base, CHOPPER_LOS_FOV)
				&& chopperCheckTargetInSight(&hovercar->base);
	}
	const s32 r = s_aiGraphRequirePerceptionAlarmNode("condition", name, node_count);
	if (r == 0) {
		return 0;
	}
	s_aiGraphApplyBranch(r > 0 && taken, label, 3);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI condition %s chr_rows=%d source_chr=%d vehicle_rows=%d source_vehicle_type=%d "
			"value=%d label=%d result=%d source=%s objects=%s backend=%s",
			name, count, chrnum, vehicleRows, vehicleType, hovercar ? 1 : 0, label, taken ? 1 : 0, S().ai_lists_path,
			vehicleRows > 0 ? S().objects_path : "", vehicleRows > 0 ? BACKEND_PERCEPTION_OBJECTS : BACKEND_PERCEPTION);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] target movement

s32 scenarioSourceAiGraphExecuteTryRunFromTarget(chrdata *chr, s32 label)
{
	return s_tryOperation("try_run_from_target", S().level_ai_try_run_from_target_node_count, chr, label,
			chrTryRunFromTarget, &S().ai_action_try_run_from_target_logged);
}

s32 scenarioSourceAiGraphExecuteTryJogToTargetProp(chrdata *chr, s32 label)
{
	return s_tryToTargetProp("try_jog_to_target_prop", S().level_ai_try_jog_to_target_prop_node_count, chr, label, 1,
			&S().ai_action_try_jog_to_target_prop_logged);
}

s32 scenarioSourceAiGraphExecuteTryWalkToTargetProp(chrdata *chr, s32 label)
{
	return s_tryToTargetProp("try_walk_to_target_prop", S().level_ai_try_walk_to_target_prop_node_count, chr, label, 0,
			&S().ai_action_try_walk_to_target_prop_logged);
}

s32 scenarioSourceAiGraphExecuteTryRunToTargetProp(chrdata *chr, s32 label)
{
	return s_tryToTargetProp("try_run_to_target_prop", S().level_ai_try_run_to_target_prop_node_count, chr, label, 2,
			&S().ai_action_try_run_to_target_prop_logged);
}

s32 scenarioSourceAiGraphExecuteTryGoToCoverProp(chrdata *chr, s32 label)
{
	return s_tryOperation("try_go_to_cover_prop", S().level_ai_try_go_to_cover_prop_node_count, chr, label,
			chrGoToCoverProp, &S().ai_action_try_go_to_cover_prop_logged);
}

s32 scenarioSourceAiGraphExecuteTryJogToChr(chrdata *chr, s32 chrnum, s32 label)
{
	return s_tryToChr("try_jog_to_chr", S().level_ai_try_jog_to_chr_node_count, chr, chrnum, label, 1,
			&S().ai_action_try_jog_to_chr_logged);
}

s32 scenarioSourceAiGraphExecuteTryWalkToChr(chrdata *chr, s32 chrnum, s32 label)
{
	return s_tryToChr("try_walk_to_chr", S().level_ai_try_walk_to_chr_node_count, chr, chrnum, label, 0,
			&S().ai_action_try_walk_to_chr_logged);
}

s32 scenarioSourceAiGraphExecuteTryRunToChr(chrdata *chr, s32 chrnum, s32 label)
{
	return s_tryToChr("try_run_to_chr", S().level_ai_try_run_to_chr_node_count, chr, chrnum, label, 2,
			&S().ai_action_try_run_to_chr_logged);
}

// [SECTION] perception and alarm

s32 scenarioSourceAiGraphExecuteIfCanHearAlarm(chrdata *chr, s32 label)
{
	return s_condition("if_can_hear_alarm", S().level_ai_if_can_hear_alarm_node_count, chr, label, 3, 0,
			[](chrdata *c) { return chrCanHearAlarm(c) != 0; }, &S().ai_condition_if_can_hear_alarm_logged);
}

s32 scenarioSourceAiGraphExecuteIfPatrolling(chrdata *chr, s32 label)
{
	return s_condition("if_patrolling", S().level_ai_if_patrolling_node_count, chr, label, 3, 0,
			[](chrdata *c) {
				return c->actiontype == ACT_PATROL || (c->actiontype == ACT_GOPOS && (c->act_gopos.flags & 0x08));
			},
			&S().ai_condition_if_patrolling_logged);
}

s32 scenarioSourceAiGraphExecuteIfAlarmActive(s32 label)
{
	return s_worldCondition("if_alarm_active", S().level_ai_if_alarm_active_node_count, label, alarmIsActive,
			&S().ai_condition_if_alarm_active_logged);
}

s32 scenarioSourceAiGraphExecuteIfGasActive(s32 label)
{
	return s_worldCondition("if_gas_active", S().level_ai_if_gas_active_node_count, label, gasIsActive,
			&S().ai_condition_if_gas_active_logged);
}

s32 scenarioSourceAiGraphExecuteIfHearsTarget(chrdata *chr, s32 label)
{
	return s_condition("if_hears_target", S().level_ai_if_hears_target_node_count, chr, label, 3, 0,
			[](chrdata *c) { return chrIsHearingTarget(c) != 0; }, &S().ai_condition_if_hears_target_logged);
}

s32 scenarioSourceAiGraphExecuteIfSawInjury(chrdata *chr, s32 value, s32 label)
{
	return s_condition("if_saw_injury", S().level_ai_if_saw_injury_node_count, chr, label, 4, value,
			[value](chrdata *c) { return chrSawInjury(c, (u8)value) != 0; }, &S().ai_condition_if_saw_injury_logged);
}

s32 scenarioSourceAiGraphExecuteIfSawDeath(chrdata *chr, s32 value, s32 label)
{
	return s_condition("if_saw_death", S().level_ai_if_saw_death_node_count, chr, label, 4, value,
			[value](chrdata *c) { return chrSawDeath(c, (u8)value) != 0; }, &S().ai_condition_if_saw_death_logged);
}

s32 scenarioSourceAiGraphExecuteIfLosToTarget(chrdata *chr, chopperobj *hovercar, s32 label)
{
	return s_lineOfSight("if_los_to_target", S().level_ai_if_los_to_target_node_count, chr, hovercar, label,
			[](chrdata *c) { return chrHasLosToTarget(c) != 0; }, &S().ai_condition_if_los_to_target_logged);
}

s32 scenarioSourceAiGraphExecuteIfLosToAttackTarget(chrdata *chr, chopperobj *hovercar, s32 label)
{
	return s_lineOfSight("if_los_to_attack_target", S().level_ai_if_los_to_attack_target_node_count, chr, hovercar,
			label,
			[](chrdata *c) {
				return c->prop && chrHasLosToAttackTarget(c, &c->prop->pos, c->prop->rooms, 1) != 0;
			},
			&S().ai_condition_if_los_to_attack_target_logged);
}

s32 scenarioSourceAiGraphExecuteIfTargetNearlyInSight(chrdata *chr, u32 distance, s32 label)
{
	return s_condition("if_target_nearly_in_sight", S().level_ai_if_target_nearly_in_sight_node_count, chr, label, 7,
			(s32)distance, [distance](chrdata *c) { return chrIsTargetNearlyInSight(c, (s32)distance) != 0; },
			&S().ai_condition_if_target_nearly_in_sight_logged);
}

s32 scenarioSourceAiGraphExecuteIfNearlyInTargetsSight(chrdata *chr, u32 distance, s32 label)
{
	return s_condition("if_nearly_in_targets_sight", S().level_ai_if_nearly_in_targets_sight_node_count, chr, label, 7,
			(s32)distance, [distance](chrdata *c) { return chrIsNearlyInTargetsSight(c, (s32)distance) != 0; },
			&S().ai_condition_if_nearly_in_targets_sight_logged);
}

s32 scenarioSourceAiGraphExecuteIfSawTargetRecently(chrdata *chr, s32 label)
{
	return s_condition("if_saw_target_recently", S().level_ai_if_saw_target_recently_node_count, chr, label, 3, 0,
			[](chrdata *c) { return chrSawTargetRecently(c) != 0; }, &S().ai_condition_if_saw_target_recently_logged);
}

s32 scenarioSourceAiGraphExecuteIfHeardTargetRecently(chrdata *chr, s32 label)
{
	return s_condition("if_heard_target_recently", S().level_ai_if_heard_target_recently_node_count, chr, label, 3, 0,
			[](chrdata *c) { return chrHeardTargetRecently(c) != 0; },
			&S().ai_condition_if_heard_target_recently_logged);
}

s32 scenarioSourceAiGraphExecuteSetPadPresetToPadOnRouteToTarget(chrdata *chr, s32 label)
{
	const char *name = "set_pad_preset_to_pad_on_route_to_target";
	scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	const s32 node = s_aiGraphRequirePerceptionAlarmNode("action", name, s.level_ai_set_pad_preset_to_pad_on_route_to_target_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	if (!s_aiGraphSourcePresent(s.pads_path) || !s_aiGraphSourcePresent(s.waypoints_path)
			|| !s_aiGraphSourcePresent(s.waygroups_path) || !s_aiGraphSourcePresent(s.paths_path)) {
		s_aiGraphRuntimeFailure(name, "missing pads.json or navigation source");
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	s32 pads = 0, waypoints = 0, waygroups = 0;
	if (!s_aiGraphRequireRuntimeNavigationTables(name, &pads, &waypoints, &waygroups)) {
		s_aiGraphApplyBranch(0, label, 3);
		return 1;
	}
	s32 count = 0, chrnum = -1;
	const s32 ok = aigraph::requireOptionalChrPointer(name, chr, &count, &chrnum);
	s32 pad = -1, result = 0;
	if (chr && ok && chr->prop && chrGetTargetProp(chr) && chrSetPadPresetToPadOnRouteToTarget(chr)) {
		pad = chr->padpreset1;
		// Only a source pad is accepted as the new preset.
		result = s_aiGraphRequireRuntimePad(name, pad, &pads) ? 1 : 0;
	}
	s_aiGraphApplyBranch(result, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_action_set_pad_preset_to_pad_on_route_to_target_logged,
			"SCENARIO.GRAPH: AI action set_pad_preset_to_pad_on_route_to_target chr_rows=%d source_chr=%d label=%d "
			"pad=%d found=%d pad_rows=%d waypoint_rows=%d waygroup_rows=%d result=%d source=%s pads=%s waypoints=%s "
			"waygroups=%s paths=%s "
			"backend=graph.ai.condition.perception_alarm+ai/ailists.json+pads.json+navigation/paths.json",
			count, chrnum, label, pad, result, pads, waypoints, waygroups, result, s.ai_lists_path, s.pads_path,
			s.waypoints_path, s.waygroups_path, s.paths_path);
	return 1;
}

} // extern "C"
