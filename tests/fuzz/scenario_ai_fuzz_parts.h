#ifndef QV_TESTS_SCENARIO_AI_FUZZ_PARTS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_PARTS_H
/*
 * The same-floor distance, reference clearing, model part, object health,
 * special death and room-to-search commands for the AI gate fuzz target:
 * their opcodes, and a run of the one at the offset that decodes its
 * operands as its handler does and asks its gate. The five effects the
 * handler consumes must leave the offset alone (else abort), and the run
 * then steps over the command as the handler does; the others step over it
 * when the gate leaves it.
 */
#include <stdlib.h>

#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzparts {

inline const uint16_t kOpcodes[] = { 0x01df, 0x01e0, 0x018c, 0x01d1, 0x019e, 0x019f, 0x01a0, 0x01a1 };

constexpr u16 PAD_PRESET = 9000;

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
	bool consumedByHandler = true;
	s32 g = 0;
	switch (op) {
	case 0x018c: g = scenarioSourceAiGraphExecuteChrToggleModelPart(c, b(2), b(3)); break;
	case 0x01d1: g = scenarioSourceAiGraphExecuteObjSetModelPartVisible(b(2), b(3), b(4)); break;
	case 0x019f: g = scenarioSourceAiGraphExecuteSetObjHealth(b(2), w(3)); break;
	case 0x01a0: g = scenarioSourceAiGraphExecuteSetChrSpecialDeathAnimation(c, b(2), b(3)); break;
	case 0x01a1: g = scenarioSourceAiGraphExecuteSetRoomToSearch(c); break;
	default:
		consumedByHandler = false;
		break;
	}
	if (consumedByHandler) {
		if (g_Vars.aioffset != before) {
			abort(); // an effect the handler consumes never moves the offset
		}
		g_Vars.aioffset += len;
		*gate = g;
		return true;
	}
	switch (op) {
	case 0x01df: {
		const u16 pad = (u16)w(5);
		g = scenarioSourceAiGraphExecuteIfChrSameFloorDistanceToPadLessThan(c, b(2), (f32)w(3) * 10.0f,
				pad == PAD_PRESET && c ? (u16)c->padpreset1 : pad, b(7));
		break;
	}
	case 0x01e0: g = scenarioSourceAiGraphExecuteRemoveReferencesToChr(c); break;
	case 0x019e: g = scenarioSourceAiGraphExecuteIfObjHealthLessThan(b(2), w(3), b(5)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += len;
	}
	*gate = g;
	return true;
}

} // namespace fuzzparts

#endif
