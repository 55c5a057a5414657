#ifndef QV_TESTS_SCENARIO_AI_FUZZ_LIFECYCLE_H
#define QV_TESTS_SCENARIO_AI_FUZZ_LIFECYCLE_H
/*
 * The lifecycle commands for the AI gate fuzz target (a clone, characters
 * and objects enabled and disabled, a move to a pad or beside a character,
 * a team, damage, the preset animations, the portal distance and reposition
 * tests): their opcodes, and a run of the one at the offset that decodes its
 * operands as its handler does and asks its gate; when the gate leaves the
 * command, it is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzlifecycle {

inline const uint16_t kOpcodes[] = { 0x00ca, 0x0114, 0x0115, 0x0116, 0x0117, 0x00e2, 0x010b, 0x016e, 0x01a3, 0x01aa,
	0x01b4 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u32 w(s32 n)
{
	return ((u32)b(n) << 8) | b(n + 1);
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	s32 g = 0;
	switch ((u16)w(0)) {
	case 0x00ca: g = scenarioSourceAiGraphExecuteDuplicateChr(c, b(2), (s32)w(3), (w(5) << 16) | w(7), b(9)); break;
	case 0x0114: g = scenarioSourceAiGraphExecuteEnableChr(c, b(2)); break;
	case 0x0115: g = scenarioSourceAiGraphExecuteDisableChr(c, b(2)); break;
	case 0x0116: g = scenarioSourceAiGraphExecuteEnableObj(b(2)); break;
	case 0x0117: g = scenarioSourceAiGraphExecuteDisableObj(b(2)); break;
	case 0x00e2: g = scenarioSourceAiGraphExecuteChrMoveToPad(c, b(2), (s32)w(3), b(5), b(6)); break;
	case 0x010b: g = scenarioSourceAiGraphExecuteChrSetTeam(c, b(2), b(3)); break;
	case 0x016e: g = scenarioSourceAiGraphExecuteDamageChrByAmount(c, b(2), b(3), b(4)); break;
	case 0x01a3: g = scenarioSourceAiGraphExecuteDoPresetAnimation(c, b(2)); break;
	case 0x01aa: g = scenarioSourceAiGraphExecuteIfPlayerChrPortalDistanceLessThan(c, b(2)); break;
	case 0x01b4: g = scenarioSourceAiGraphExecuteIfChrRepositionValid(c, b(2)); break;
	default: return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzlifecycle

#endif
