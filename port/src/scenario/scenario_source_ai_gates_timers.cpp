/*
 * AI graph gates of the running character's timer: restart, reset, pause
 * and resume it, the tests of a stopped timer and of a timer past the
 * character's random byte, and the tests of a timer below or above a value,
 * which read the running chopper's timer as well.
 *
 * Each answers nonzero once it has consumed the command or taken the
 * branch; a refused check consumes the command without effect (a test takes
 * its false offset). The node comes first, then the running character, then
 * the AI lists; the gates that serve a vehicle too test the AI lists before
 * the character and the vehicle.
 *
 * Only a chopper keeps a timer: a plain hovercar passes the vehicle check
 * but has no timer to restart, and its half of a timer test is false.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "game/hover.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The vehicles sit in a library above this one; a program without them has no chopper timer. */
extern "C" {
void chopperRestartTimer(defaultobj *obj) __attribute__((weak));
f32 chopperGetTimer(chopperobj *chopper) __attribute__((weak));
}

namespace {

constexpr u32 TIMER_ON = 0x40; // the running bit of a character's hidden flags

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The running character's state check; once the note is written (detail false) the passing answer is read inline,
 * and rows and chrnum stay as they were. */
__attribute__((always_inline)) inline bool s_chrState(const char *kind, chrdata *chr, bool detail, s32 *rows,
		s32 *chrnum)
{
	if (!detail && aigraph::chrStatePassesWithLists(chr)) {
		return true;
	}
	return s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, rows, chrnum) != 0;
}

/* The checks of a timer command: 0 inactive (legacy), 1 go on with rows and chrnum, -1 a reported refusal. rows
 * and chrnum are filled only with detail (the note still to write). */
s32 s_timerChecks(const char *kind, s32 node_count, chrdata *chr, s32 *rows, s32 *chrnum, bool detail)
{
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailuref(kind, 128, "missing scenario.ai.action.%s node", kind);
		return -1;
	}
	if (!chr) {
		s_aiGraphRuntimeFailure(kind, "missing chr");
		return -1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		return -1;
	}
	return s_chrState(kind, chr, detail, rows, chrnum) ? 1 : -1;
}

/* reset_timer, pause_timer and resume_timer: the effect on the character, then the two-byte command consumed. */
template <typename F>
s32 s_timerAction(const char *kind, s32 node_count, chrdata *chr, s32 *logged, F effect)
{
	s32 rows = 0, chrnum = -1;
	const s32 r = s_timerChecks(kind, node_count, chr, &rows, &chrnum, !logged || !*logged);
	if (r == 0) {
		return 0;
	}
	if (r > 0) {
		effect(chr);
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr_rows=%d target_chr=%d source=%s "
				"backend=graph.ai.action.%s+ai/ailists.json",
				kind, rows, chrnum, S().ai_lists_path, kind);
	}
	s_aiGraphConsume(2);
	return 1;
}

/* What the character-or-vehicle timer gates found: the character's rows and number, the vehicle's rows and type. */
struct Running {
	s32 rows = 0;
	s32 chrnum = -1;
	s32 vehicleRows = 0;
	s32 vehicleType = -1;
};

/* The running hovercar when it is a chopper, the only vehicle with a timer. */
chopperobj *s_chopperOf(chopperobj *hovercar)
{
	return hovercar && hovercar->base.type == OBJTYPE_CHOPPER ? hovercar : nullptr;
}

/* The checks of restart_timer and the two value tests: 0 inactive (legacy), 1 go on, -1 a reported refusal. The
 * character's state is checked when one runs; the vehicle (a chopper or a hovercar) when one runs and, for
 * restart_timer (vehicleAlongside false), only when no character does. */
s32 s_runningChecks(const char *kind, s32 node_count, chrdata *chr, chopperobj *hovercar, bool vehicleAlongside,
		Running *out, bool detail)
{
	const s32 node = aigraph::inlineNode(kind, "missing scenario.ai.action.%s node", node_count,
			{ { S().ai_lists_path, "missing ai/ailists.json source" } });
	if (node <= 0) {
		return node;
	}
	if (chr && !s_chrState(kind, chr, detail, &out->rows, &out->chrnum)) {
		return -1;
	}
	if (hovercar && (vehicleAlongside || !chr)
			&& !s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &hovercar->base, OBJTYPE_CHOPPER, OBJTYPE_HOVERCAR,
					&out->vehicleRows, &out->vehicleType)) {
		return -1;
	}
	return 1;
}

const char *s_target(const chrdata *chr, const chopperobj *hovercar)
{
	return chr ? "chr" : hovercar ? "hovercar" : "none";
}

/* if_timer_less_than and if_timer_greater_than: either timer past the value in the asked direction branches. */
s32 s_timerValueTest(const char *kind, s32 node_count, s32 *logged, chrdata *chr, chopperobj *hovercar, f32 value,
		s32 label, bool less)
{
	Running run;
	const s32 r = s_runningChecks(kind, node_count, chr, hovercar, true, &run, !logged || !*logged);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 6);
		return 1;
	}
	auto past = [&](f32 timer) { return less ? value > timer : value < timer; };
	chopperobj *chopper = s_chopperOf(hovercar);
	const s32 result = (chr && past(chrGetTimer(chr))) || (chopper && chopperGetTimer && past(chopperGetTimer(chopper)))
			? 1
			: 0;
	aigraph::applyBranch(result, label, 6);
	// The objects are named only when the vehicle check counted their rows.
	const bool objects = run.vehicleRows > 0;
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s value=%f result=%d target=%s chr_rows=%d target_chr=%d vehicle_rows=%d "
			"source_vehicle_type=%d source=%s objects=%s backend=graph.ai.action.%s+ai/ailists.json%s",
			kind, value, result, s_target(chr, hovercar), run.rows, run.chrnum, run.vehicleRows, run.vehicleType,
			S().ai_lists_path, objects ? S().objects_path : "", kind, objects ? "+objects.json" : "");
	return 1;
}

} // namespace

s32 scenarioSourceAiGraphExecuteRestartTimer(chrdata *chr, chopperobj *hovercar)
{
	const char *kind = "restart_timer";
	Running run;
	const s32 r = s_runningChecks(kind, S().level_ai_restart_timer_node_count, chr, hovercar, false, &run,
			!S().ai_action_restart_timer_logged);
	if (r == 0) {
		return 0;
	}
	if (r > 0) {
		if (chr) {
			chrRestartTimer(chr);
		} else if (chopperobj *chopper = s_chopperOf(hovercar); chopper && chopperRestartTimer) {
			chopperRestartTimer(&chopper->base);
		}
		const bool objects = run.vehicleRows > 0;
		QV_AI_NOTE_ONCE(&S().ai_action_restart_timer_logged,
				"SCENARIO.GRAPH: AI action restart_timer target=%s chr_rows=%d target_chr=%d vehicle_rows=%d "
				"source_vehicle_type=%d source=%s objects=%s backend=graph.ai.action.restart_timer+ai/ailists.json%s",
				s_target(chr, hovercar), run.rows, run.chrnum, run.vehicleRows, run.vehicleType, S().ai_lists_path,
				objects ? S().objects_path : "", objects ? "+objects.json" : "");
	}
	s_aiGraphConsume(2);
	return 1;
}

s32 scenarioSourceAiGraphExecuteResetTimer(chrdata *chr)
{
	return s_timerAction("reset_timer", S().level_ai_reset_timer_node_count, chr, &S().ai_action_reset_timer_logged,
			[](chrdata *c) { c->timer60 = 0; });
}

s32 scenarioSourceAiGraphExecutePauseTimer(chrdata *chr)
{
	return s_timerAction("pause_timer", S().level_ai_pause_timer_node_count, chr, &S().ai_action_pause_timer_logged,
			[](chrdata *c) { c->hidden &= ~TIMER_ON; });
}

s32 scenarioSourceAiGraphExecuteResumeTimer(chrdata *chr)
{
	return s_timerAction("resume_timer", S().level_ai_resume_timer_node_count, chr,
			&S().ai_action_resume_timer_logged, [](chrdata *c) { c->hidden |= TIMER_ON; });
}

s32 scenarioSourceAiGraphExecuteIfTimerStopped(chrdata *chr, s32 label)
{
	const char *kind = "if_timer_stopped";
	s32 rows = 0, chrnum = -1;
	const s32 r = s_timerChecks(kind, S().level_ai_if_timer_stopped_node_count, chr, &rows, &chrnum,
			!S().ai_action_if_timer_stopped_logged);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 3);
		return 1;
	}
	const s32 result = (chr->hidden & TIMER_ON) == 0 ? 1 : 0;
	aigraph::applyBranch(result, label, 3);
	QV_AI_NOTE_ONCE(&S().ai_action_if_timer_stopped_logged,
			"SCENARIO.GRAPH: AI action if_timer_stopped chr_rows=%d target_chr=%d result=%d source=%s "
			"backend=graph.ai.action.if_timer_stopped+ai/ailists.json",
			rows, chrnum, result, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTimerGreaterThanRandom(chrdata *chr, s32 label)
{
	const char *kind = "if_timer_greater_than_random";
	s32 rows = 0, chrnum = -1;
	const s32 r = s_timerChecks(kind, S().level_ai_if_timer_greater_than_random_node_count, chr, &rows, &chrnum,
			!S().ai_action_if_timer_greater_than_random_logged);
	if (r == 0) {
		return 0;
	}
	if (r < 0) {
		aigraph::applyBranch(0, label, 3);
		return 1;
	}
	const f32 timer = chrGetTimer(chr);
	const u32 random = chr->random;
	const s32 result = timer > random ? 1 : 0;
	aigraph::applyBranch(result, label, 3);
	QV_AI_NOTE_ONCE(&S().ai_action_if_timer_greater_than_random_logged,
			"SCENARIO.GRAPH: AI action if_timer_greater_than_random chr_rows=%d target_chr=%d timer=%f random=%u "
			"result=%d source=%s backend=graph.ai.action.if_timer_greater_than_random+ai/ailists.json",
			rows, chrnum, timer, random, result, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTimerLessThan(chrdata *chr, chopperobj *hovercar, f32 value, s32 label)
{
	return s_timerValueTest("if_timer_less_than", S().level_ai_if_timer_less_than_node_count,
			&S().ai_action_if_timer_less_than_logged, chr, hovercar, value, label, true);
}

s32 scenarioSourceAiGraphExecuteIfTimerGreaterThan(chrdata *chr, chopperobj *hovercar, f32 value, s32 label)
{
	return s_timerValueTest("if_timer_greater_than", S().level_ai_if_timer_greater_than_node_count,
			&S().ai_action_if_timer_greater_than_logged, chr, hovercar, value, label, false);
}
