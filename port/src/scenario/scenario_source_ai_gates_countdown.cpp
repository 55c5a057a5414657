/*
 * AI graph gates of the stage's countdown timer (shown, hidden, set, stopped,
 * started and tested, in 60ths of a second) and of the save file's flags
 * (set, unset and tested).
 *
 * None of them needs a running character or vehicle: the node and the AI
 * lists are their only checks. A countdown gate or a flag test answers
 * nonzero once it has consumed the command or taken the branch; a refused
 * check consumes the command without effect (a test takes its false
 * offset). Setting or unsetting a flag is consumed by the handler in any
 * case: those two gates never move the offset, and a refused check answers
 * 1 without effect.
 */
#include "scenario_source_ai.h"

#include "game/gamefile.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The countdown lives in a library above this one; a program without it has no countdown to change. */
extern "C" {
void countdownTimerSetVisible(u32 reason, s32 visible) __attribute__((weak));
void countdownTimerSetValue60(f32 value) __attribute__((weak));
void countdownTimerSetRunning(s32 running) __attribute__((weak));
s32 countdownTimerIsRunning(void) __attribute__((weak));
f32 countdownTimerGetValue60(void) __attribute__((weak));
}

namespace {

constexpr u32 COUNTDOWN_REASON_AI = 1; // the AI's own reason to hide the countdown

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The node and the AI lists: 0 inactive (legacy), 1 go on, -1 a reported refusal. */
s32 s_node(const char *kind, s32 node_count)
{
	return aigraph::inlineNode(kind, "missing scenario.ai.action.%s node", node_count,
			{ { S().ai_lists_path, "missing ai/ailists.json source" } });
}

/* The countdown actions that take no operand: the effect, then the two-byte command consumed. */
template <typename F>
s32 s_countdownAction(const char *kind, s32 node_count, s32 *logged, F effect)
{
	const s32 r = s_node(kind, node_count);
	if (r == 0) {
		return 0;
	}
	if (r > 0) {
		effect();
		QV_AI_NOTE_ONCE(logged, "SCENARIO.GRAPH: AI action %s source=%s backend=graph.ai.action.%s+ai/ailists.json",
				kind, S().ai_lists_path, kind);
	}
	s_aiGraphConsume(2);
	return 1;
}

f32 s_countdownValue60()
{
	return countdownTimerGetValue60 ? countdownTimerGetValue60() : 0.0f;
}

/* if_countdown_timer_less_than and if_countdown_timer_greater_than: the value in 60ths against seconds × 60. */
s32 s_countdownCompare(const char *kind, s32 node_count, s32 *logged, f32 seconds, s32 label, bool less)
{
	const s32 r = s_node(kind, node_count);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 5);
		return 1;
	}
	const f32 value = s_countdownValue60();
	const f32 limit = seconds * 60.0f;
	const s32 result = (less ? value < limit : value > limit) ? 1 : 0;
	aigraph::applyBranch(result, label, 5);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s seconds=%f result=%d source=%s backend=graph.ai.action.%s+ai/ailists.json",
			kind, seconds, result, S().ai_lists_path, kind);
	return 1;
}

/* set_savefile_flag and unset_savefile_flag: the effect only; the handler steps over the command. */
s32 s_savefileAction(const char *kind, s32 node_count, s32 *logged, u32 flag, void (*effect)(u32))
{
	const s32 r = s_node(kind, node_count);
	if (r <= 0) {
		return r == 0 ? 0 : 1;
	}
	effect(flag);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s flag=0x%02x source=%s backend=graph.ai.action.%s+ai/ailists.json", kind,
			flag, S().ai_lists_path, kind);
	return 1;
}

/* if_savefile_flag_set and if_savefile_flag_unset: the branch when the flag is as asked. */
s32 s_savefileTest(const char *kind, s32 node_count, s32 *logged, u32 flag, s32 label, bool set)
{
	const s32 r = s_node(kind, node_count);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	const s32 result = (gamefileHasFlag(flag) != 0) == set ? 1 : 0;
	aigraph::applyBranch(result, label, 4);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s flag=0x%02x result=%d source=%s backend=graph.ai.action.%s+ai/ailists.json",
			kind, flag, result, S().ai_lists_path, kind);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] countdown timer

s32 scenarioSourceAiGraphExecuteShowCountdownTimer(void)
{
	return s_countdownAction("show_countdown_timer", S().level_ai_show_countdown_timer_node_count,
			&S().ai_action_show_countdown_timer_logged, [] {
				if (countdownTimerSetVisible) {
					countdownTimerSetVisible(COUNTDOWN_REASON_AI, 1);
				}
			});
}

s32 scenarioSourceAiGraphExecuteHideCountdownTimer(void)
{
	return s_countdownAction("hide_countdown_timer", S().level_ai_hide_countdown_timer_node_count,
			&S().ai_action_hide_countdown_timer_logged, [] {
				if (countdownTimerSetVisible) {
					countdownTimerSetVisible(COUNTDOWN_REASON_AI, 0);
				}
			});
}

s32 scenarioSourceAiGraphExecuteSetCountdownTimerValue(f32 seconds)
{
	const char *kind = "set_countdown_timer";
	const s32 r = s_node(kind, S().level_ai_set_countdown_timer_node_count);
	if (r == 0) {
		return 0;
	}
	if (r > 0) {
		if (countdownTimerSetValue60) {
			countdownTimerSetValue60(seconds * 60.0f);
		}
		QV_AI_NOTE_ONCE(&S().ai_action_set_countdown_timer_logged,
				"SCENARIO.GRAPH: AI action set_countdown_timer seconds=%f source=%s "
				"backend=graph.ai.action.set_countdown_timer+ai/ailists.json",
				seconds, S().ai_lists_path);
	}
	s_aiGraphConsume(4);
	return 1;
}

s32 scenarioSourceAiGraphExecuteStopCountdownTimer(void)
{
	return s_countdownAction("stop_countdown_timer", S().level_ai_stop_countdown_timer_node_count,
			&S().ai_action_stop_countdown_timer_logged, [] {
				if (countdownTimerSetRunning) {
					countdownTimerSetRunning(0);
				}
			});
}

s32 scenarioSourceAiGraphExecuteStartCountdownTimer(void)
{
	return s_countdownAction("start_countdown_timer", S().level_ai_start_countdown_timer_node_count,
			&S().ai_action_start_countdown_timer_logged, [] {
				if (countdownTimerSetRunning) {
					countdownTimerSetRunning(1);
				}
			});
}

s32 scenarioSourceAiGraphExecuteIfCountdownTimerStopped(s32 label)
{
	const char *kind = "if_countdown_timer_stopped";
	const s32 r = s_node(kind, S().level_ai_if_countdown_timer_stopped_node_count);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 3);
		return 1;
	}
	const s32 result = countdownTimerIsRunning && countdownTimerIsRunning() ? 0 : 1;
	aigraph::applyBranch(result, label, 3);
	QV_AI_NOTE_ONCE(&S().ai_action_if_countdown_timer_stopped_logged,
			"SCENARIO.GRAPH: AI action if_countdown_timer_stopped result=%d source=%s "
			"backend=graph.ai.action.if_countdown_timer_stopped+ai/ailists.json",
			result, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfCountdownTimerLessThan(f32 seconds, s32 label)
{
	return s_countdownCompare("if_countdown_timer_less_than", S().level_ai_if_countdown_timer_less_than_node_count,
			&S().ai_action_if_countdown_timer_less_than_logged, seconds, label, true);
}

s32 scenarioSourceAiGraphExecuteIfCountdownTimerGreaterThan(f32 seconds, s32 label)
{
	return s_countdownCompare("if_countdown_timer_greater_than",
			S().level_ai_if_countdown_timer_greater_than_node_count,
			&S().ai_action_if_countdown_timer_greater_than_logged, seconds, label, false);
}

// [SECTION] savefile flags

s32 scenarioSourceAiGraphExecuteSetSavefileFlag(u32 flag)
{
	return s_savefileAction("set_savefile_flag", S().level_ai_set_savefile_flag_node_count,
			&S().ai_action_set_savefile_flag_logged, flag, gamefileSetFlag);
}

s32 scenarioSourceAiGraphExecuteUnsetSavefileFlag(u32 flag)
{
	return s_savefileAction("unset_savefile_flag", S().level_ai_unset_savefile_flag_node_count,
			&S().ai_action_unset_savefile_flag_logged, flag, gamefileUnsetFlag);
}

s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsSet(u32 flag, s32 label)
{
	return s_savefileTest("if_savefile_flag_set", S().level_ai_if_savefile_flag_set_node_count,
			&S().ai_action_if_savefile_flag_set_logged, flag, label, true);
}

s32 scenarioSourceAiGraphExecuteIfSavefileFlagIsUnset(u32 flag, s32 label)
{
	return s_savefileTest("if_savefile_flag_unset", S().level_ai_if_savefile_flag_unset_node_count,
			&S().ai_action_if_savefile_flag_unset_logged, flag, label, false);
}

} // extern "C"
