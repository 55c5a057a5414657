#ifndef QV_TESTS_SCENARIO_AI_FUZZ_OBJECTS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_OBJECTS_H
/*
 * The object interaction and animation commands for the AI gate fuzz target:
 * their opcodes, and a run of the one at the offset that decodes its operands
 * as its handler does and asks its gate. The seven object actions follow the
 * performed contract: their gate must leave the offset alone (else abort) and
 * the run then steps over the command, as the handler does whatever the gate
 * answered. The others step over the command when the gate leaves it.
 */
#include <stdlib.h>

#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzobjects {

inline const uint16_t kOpcodes[] = { 0x0063, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006a, 0x006b, 0x000b, 0x000d,
	0x000e, 0x00ff };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline s32 w(s32 n)
{
	return (s32)(((u32)b(n) << 8) | b(n + 1));
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = (u16)w(0);
	const u32 before = g_Vars.aioffset;
	const u32 len = chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	bool performed = true;
	s32 g = 0;
	switch (op) {
	case 0x0065: g = scenarioSourceAiGraphExecuteObjInteract(b(2)); break;
	case 0x0066: g = scenarioSourceAiGraphExecuteDestroyObject(b(2)); break;
	case 0x0067: g = scenarioSourceAiGraphExecuteDropObjectFromChr(b(2)); break;
	case 0x0068: g = scenarioSourceAiGraphExecuteChrDropItems(c, b(2)); break;
	case 0x0069: g = scenarioSourceAiGraphExecuteChrDropWeapon(c, b(2)); break;
	case 0x006a: g = scenarioSourceAiGraphExecuteGiveObjectToChr(c, b(2), b(3)); break;
	case 0x006b: g = scenarioSourceAiGraphExecuteObjectMoveToPad(b(2), w(3)); break;
	default:
		performed = false;
		break;
	}
	if (performed) {
		if (g_Vars.aioffset != before) {
			abort(); // a performed gate never moves the offset
		}
		g_Vars.aioffset += len;
		*gate = g;
		return true;
	}
	switch (op) {
	case 0x0063: g = scenarioSourceAiGraphExecuteIfChrActivatedObject(b(2), b(3), b(4)); break;
	case 0x000b:
		g = scenarioSourceAiGraphExecuteChrDoAnimation(c, w(2), w(4), w(6), b(8), b(9), b(10), b(11));
		break;
	case 0x000d: g = scenarioSourceAiGraphExecuteBeSurprisedOneHand(c); break;
	case 0x000e: g = scenarioSourceAiGraphExecuteBeSurprisedLookAround(c); break;
	case 0x00ff: g = scenarioSourceAiGraphExecuteBeSurprisedSurrender(c); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += len;
	}
	*gate = g;
	return true;
}

} // namespace fuzzobjects

#endif
