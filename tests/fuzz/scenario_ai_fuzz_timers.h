#ifndef QV_TESTS_SCENARIO_AI_FUZZ_TIMERS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_TIMERS_H
/*
 * The timer, countdown and save-file flag commands for the AI gate fuzz
 * target: their opcodes, and a run of the one at the offset that decodes
 * its operands as its handler does and asks its gate; when the gate leaves
 * the command, it is stepped over. Setting or unsetting a flag is stepped
 * over in any case, as its handler does, and a flag beyond the file's is
 * refused before the gate is asked.
 */
#include "game/ailist_bytecode.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzztimers {

inline const uint16_t kOpcodes[] = { 0x00b6, 0x00b7, 0x00b8, 0x00b9, 0x00ba, 0x00bb, 0x00bc, 0x00bd, 0x00be, 0x00bf,
	0x00c0, 0x00c1, 0x00c2, 0x00c3, 0x00c4, 0x00c5, 0x0190, 0x0191, 0x0192, 0x0193 };

constexpr u32 FLAG_COUNT = 80; // the game file's flags

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline s32 w(s32 n)
{
	return (s32)(((u32)b(n) << 8) | b(n + 1));
}

/* The 24-bit time of the timer tests in seconds, as the handler reads it. */
inline f32 seconds24()
{
	return (s32)(((u32)b(2) << 16) | ((u32)b(3) << 8) | b(4)) / 60.0f;
}

/* True when the command at the offset is one of these; *gate is its gate's result (1 for a flag set or unset, whose
 * offset this run moves). */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	chopperobj *h = g_Vars.hovercar;
	const u16 op = (u16)w(0);
	s32 g = 0;
	switch (op) {
	case 0x00b6: g = scenarioSourceAiGraphExecuteRestartTimer(c, h); break;
	case 0x00b7: g = scenarioSourceAiGraphExecuteResetTimer(c); break;
	case 0x00b8: g = scenarioSourceAiGraphExecutePauseTimer(c); break;
	case 0x00b9: g = scenarioSourceAiGraphExecuteResumeTimer(c); break;
	case 0x00ba: g = scenarioSourceAiGraphExecuteIfTimerStopped(c, b(2)); break;
	case 0x00bb: g = scenarioSourceAiGraphExecuteIfTimerGreaterThanRandom(c, b(2)); break;
	case 0x00bc: g = scenarioSourceAiGraphExecuteIfTimerLessThan(c, h, seconds24(), b(5)); break;
	case 0x00bd: g = scenarioSourceAiGraphExecuteIfTimerGreaterThan(c, h, seconds24(), b(5)); break;
	case 0x00be: g = scenarioSourceAiGraphExecuteShowCountdownTimer(); break;
	case 0x00bf: g = scenarioSourceAiGraphExecuteHideCountdownTimer(); break;
	case 0x00c0: g = scenarioSourceAiGraphExecuteSetCountdownTimerValue((f32)w(2)); break;
	case 0x00c1: g = scenarioSourceAiGraphExecuteStopCountdownTimer(); break;
	case 0x00c2: g = scenarioSourceAiGraphExecuteStartCountdownTimer(); break;
	case 0x00c3: g = scenarioSourceAiGraphExecuteIfCountdownTimerStopped(b(2)); break;
	case 0x00c4: g = scenarioSourceAiGraphExecuteIfCountdownTimerLessThan((f32)w(2), b(4)); break;
	case 0x00c5: g = scenarioSourceAiGraphExecuteIfCountdownTimerGreaterThan((f32)w(2), b(4)); break;
	case 0x0190:
	case 0x0191:
		if (b(2) < FLAG_COUNT) {
			(op == 0x0190 ? scenarioSourceAiGraphExecuteSetSavefileFlag : scenarioSourceAiGraphExecuteUnsetSavefileFlag)(
					b(2));
		}
		g_Vars.aioffset += 3;
		*gate = 1;
		return true;
	case 0x0192:
	case 0x0193:
		if (b(2) < FLAG_COUNT) {
			g = (op == 0x0192 ? scenarioSourceAiGraphExecuteIfSavefileFlagIsSet
							  : scenarioSourceAiGraphExecuteIfSavefileFlagIsUnset)(b(2), b(3));
		}
		break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzztimers

#endif
