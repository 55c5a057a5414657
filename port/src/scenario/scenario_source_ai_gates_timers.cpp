/*
 * AI graph gates of the running character's timer: reset, pause and resume
 * it, and the tests of a stopped timer and of a timer past the character's
 * random byte.
 *
 * Each answers nonzero once it has consumed the command or taken the
 * branch; a refused check consumes the command without effect (a test takes
 * its false offset). The node comes first, then the running character, then
 * the AI lists.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

namespace {

constexpr u32 TIMER_ON = 0x40; // the running bit of a character's hidden flags

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The checks of a timer command: 0 inactive (legacy), 1 go on with rows and chrnum, -1 a reported refusal. */
s32 s_timerChecks(const char *kind, s32 node_count, chrdata *chr, s32 *rows, s32 *chrnum)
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
	return s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, rows, chrnum) ? 1 : -1;
}

/* reset_timer, pause_timer and resume_timer: the effect on the character, then the two-byte command consumed. */
template <typename F>
s32 s_timerAction(const char *kind, s32 node_count, chrdata *chr, s32 *logged, F effect)
{
	s32 rows = 0, chrnum = -1;
	const s32 r = s_timerChecks(kind, node_count, chr, &rows, &chrnum);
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

} // namespace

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
	const s32 r = s_timerChecks(kind, S().level_ai_if_timer_stopped_node_count, chr, &rows, &chrnum);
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
	const s32 r = s_timerChecks(kind, S().level_ai_if_timer_greater_than_random_node_count, chr, &rows, &chrnum);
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
