#ifndef QV_TESTS_SCENARIO_AI_FUZZ_FLAGS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_FLAGS_H
/*
 * The character stats and flags commands for the AI gate fuzz target: their
 * opcodes, and a run of the one at the offset that decodes its operands as
 * its handler does and asks its gate. The setters are moved past by their
 * handler whatever the gate answers; a test the gate leaves is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzflags {

inline const uint16_t kOpcodes[] = { 0x0097, 0x010e, 0x0098, 0x0099, 0x009a, 0x01c6, 0x01c7, 0x009b, 0x009c, 0x009d,
	0x009e, 0x009f, 0x00a0, 0x00a1, 0x00a2, 0x00a3, 0x00a4, 0x00a5, 0x00a6, 0x00a7, 0x00a8, 0x00a9, 0x011b, 0x011c,
	0x011d, 0x00aa, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x00af, 0x0118, 0x0119, 0x011a };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u32 w(s32 n)
{
	return ((u32)b(n) << 8) | b(n + 1);
}

inline u32 l(s32 n)
{
	return (w(n) << 16) | w(n + 2);
}

/* The bank a handler of an object-flag opcode passes. */
inline s32 objBank(u16 op)
{
	return op >= 0x0118 ? 3 : op >= 0x00ad ? 2 : 1;
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = (u16)w(0);
	s32 g = 0;
	bool performed = true;
	switch (op) {
	case 0x0097: g = scenarioSourceAiGraphExecuteAddHealth(c, w(2) * 0.1f); break;
	case 0x010e: g = scenarioSourceAiGraphExecuteSetShield(c, w(2) * 0.1f); break;
	case 0x0098: g = scenarioSourceAiGraphExecuteSetReactionSpeed(c, (s8)b(2)); break;
	case 0x0099: g = scenarioSourceAiGraphExecuteSetRecoverySpeed(c, (s8)b(2)); break;
	case 0x009a: g = scenarioSourceAiGraphExecuteSetAccuracy(c, (s8)b(2)); break;
	case 0x01c6: g = scenarioSourceAiGraphExecuteSetDodgeRating(c, (s8)b(2), (s8)b(3)); break;
	case 0x01c7: g = scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(c, (s8)b(2)); break;
	case 0x009b: g = scenarioSourceAiGraphExecuteSetFlag(c, l(2), b(6)); break;
	case 0x009c: g = scenarioSourceAiGraphExecuteUnsetFlag(c, l(2), b(6)); break;
	case 0x009e: g = scenarioSourceAiGraphExecuteChrSetFlag(c, b(2), l(3), b(7)); break;
	case 0x009f: g = scenarioSourceAiGraphExecuteChrUnsetFlag(c, b(2), l(3), b(7)); break;
	case 0x00a1: g = scenarioSourceAiGraphExecuteSetStageFlag(l(2)); break;
	case 0x00a2: g = scenarioSourceAiGraphExecuteUnsetStageFlag(l(2)); break;
	case 0x00a4: g = scenarioSourceAiGraphExecuteSetChrflag(c, l(2)); break;
	case 0x00a5: g = scenarioSourceAiGraphExecuteUnsetChrflag(c, l(2)); break;
	case 0x00a7: g = scenarioSourceAiGraphExecuteChrSetChrflag(c, b(2), l(3)); break;
	case 0x00a8: g = scenarioSourceAiGraphExecuteChrUnsetChrflag(c, b(2), l(3)); break;
	case 0x011b: g = scenarioSourceAiGraphExecuteChrSetHiddenFlag(c, b(2), l(3)); break;
	case 0x011c: g = scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(c, b(2), l(3)); break;
	case 0x00aa:
	case 0x00ad:
	case 0x0118: g = scenarioSourceAiGraphExecuteSetObjFlag(b(2), l(3), objBank(op)); break;
	case 0x00ab:
	case 0x00ae:
	case 0x0119: g = scenarioSourceAiGraphExecuteUnsetObjFlag(b(2), l(3), objBank(op)); break;
	default:
		performed = false;
		break;
	}
	if (performed) {
		// The handler moves past the command whatever the gate answered; the offset is the handler's.
		*gate = 0;
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
		(void)g;
		return true;
	}
	switch (op) {
	case 0x009d: g = scenarioSourceAiGraphExecuteIfHasFlag(c, l(2), b(7), b(6) == 0 ? 1 : 0, b(8)); break;
	case 0x00a0: g = scenarioSourceAiGraphExecuteIfChrHasFlag(c, b(2), l(3), b(7), b(8)); break;
	case 0x00a3: g = scenarioSourceAiGraphExecuteIfStageFlagEq(l(2), b(6), b(7)); break;
	case 0x00a6: g = scenarioSourceAiGraphExecuteIfHasChrflag(c, l(2), b(6)); break;
	case 0x00a9: g = scenarioSourceAiGraphExecuteIfChrHasChrflag(c, b(2), l(3), b(7)); break;
	case 0x011d: g = scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(c, b(2), l(3), b(7)); break;
	case 0x00ac:
	case 0x00af:
	case 0x011a: g = scenarioSourceAiGraphExecuteIfObjHasFlag(b(2), l(3), objBank(op), b(7)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzflags

#endif
