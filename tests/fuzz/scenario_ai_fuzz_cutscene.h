#ifndef QV_TESTS_SCENARIO_AI_FUZZ_CUTSCENE_H
#define QV_TESTS_SCENARIO_AI_FUZZ_CUTSCENE_H
/*
 * The cutscene and player control commands for the AI gate fuzz target:
 * their opcodes, and a run of the one at the offset that decodes its
 * operands as its handler does and asks its gate; when the gate leaves the
 * command, it is stepped over. A tag past the stage's tags is refused
 * before the gate is asked, as its handler does. The camera animation may
 * yield: its offset must then stand still, the running character sleeps,
 * and the run steps over it as the next run with a body would.
 */
#include <stdlib.h>

#include "game/ailist_bytecode.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzcutscene {

inline const uint16_t kOpcodes[] = { 0x00dc, 0x00dd, 0x00de, 0x0111, 0x0113, 0x0174, 0x0175, 0x00df, 0x00e0, 0x00e1,
	0x00e3, 0x00e4, 0x00e5, 0x00f4, 0x00f5, 0x00f6 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u16 w(s32 n)
{
	return (u16)(((u32)b(n) << 8) | b(n + 1));
}

/* True when the command at the offset is one of these; *gate is its gate's result (1 for a refused tag and a
 * camera yield, whose offset this run moves). */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = w(0);
	const u32 len = chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	s32 g = 0;
	switch (op) {
	case 0x00dc: g = scenarioSourceAiGraphExecuteEndLevel(c); break;
	case 0x00dd: g = scenarioSourceAiGraphExecuteEndCutscene(); break;
	case 0x00de: g = scenarioSourceAiGraphExecuteWarpMirToPad(w(2)); break;
	case 0x0111: {
		const u32 at = g_Vars.aioffset;
		g = scenarioSourceAiGraphExecuteSetCameraAnimation((s16)w(2));
		if (g == 2) {
			if (g_Vars.aioffset != at || !c || c->sleep != -1) {
				abort(); // a yield leaves the command in place with its character asleep
			}
			g_Vars.aioffset += len;
			g = 1;
		}
		break;
	}
	case 0x0113: g = scenarioSourceAiGraphExecuteIfInCutscene(b(2)); break;
	case 0x0174: g = scenarioSourceAiGraphExecuteIfCutsceneButtonPressed(b(2)); break;
	case 0x0175: g = scenarioSourceAiGraphExecuteReorientForCutsceneStop(b(2)); break;
	case 0x00df:
		if (b(2) >= g_NumTags) {
			g_Vars.aioffset += len;
			*gate = 1;
			return true;
		}
		g = scenarioSourceAiGraphExecuteWarpMirToTag(b(2), w(3), w(5));
		break;
	case 0x00e0: g = scenarioSourceAiGraphExecuteRevokeControl(c, b(2), b(3)); break;
	case 0x00e1: g = scenarioSourceAiGraphExecuteGrantControl(c, b(2)); break;
	case 0x00e3: g = scenarioSourceAiGraphExecutePlayerFadeIn(c, b(2)); break;
	case 0x00e4: g = scenarioSourceAiGraphExecutePlayersFadeOut(); break;
	case 0x00e5: g = scenarioSourceAiGraphExecuteIfColourFadeComplete(c, b(2), b(3)); break;
	case 0x00f4:
		g = scenarioSourceAiGraphExecutePrepareWarpOrbit(w(2), (s16)w(4), (s16)w(6), w(8), (s16)w(10), w(12));
		break;
	case 0x00f5: g = scenarioSourceAiGraphExecuteBeginWarpLatch(); break;
	case 0x00f6: g = scenarioSourceAiGraphExecuteIfWarpLatchComplete(b(2)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += len;
	}
	*gate = g;
	return true;
}

} // namespace fuzzcutscene

#endif
