#ifndef QV_TESTS_SCENARIO_AI_FUZZ_PROPS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_PROPS_H
/*
 * The gun distance, auto-walk test, looking-at-object, property copy, kill,
 * target-is-player, p1p2, cloak and autogun team commands for the AI gate fuzz
 * target: their opcodes, and a run of the one at the offset that decodes its
 * operands as its handler does and asks its gate; when the gate leaves the
 * command, it is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzprops {

inline const uint16_t kOpcodes[] = { 0x0171, 0x0173, 0x01db, 0x0183, 0x01b3, 0x01b5, 0x01b8, 0x0178, 0x0181, 0x01b7 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = (u16)(((u32)b(0) << 8) | b(1));
	s32 g = 0;
	switch (op) {
	case 0x0171:
		g = scenarioSourceAiGraphExecuteIfDistanceToGunLessThan(c, (f32)((b(2) << 8) | b(3)) * 10.0f, b(4));
		break;
	case 0x0173: g = scenarioSourceAiGraphExecuteChrCopyProperties(c, b(2), b(3)); break;
	case 0x01db: g = scenarioSourceAiGraphExecuteChrKill(c, b(2)); break;
	case 0x0183: g = scenarioSourceAiGraphExecuteIfTargetIsPlayer(c, b(2)); break;
	case 0x01b3: g = scenarioSourceAiGraphExecuteToggleP1P2(c, b(2)); break;
	case 0x01b5: g = scenarioSourceAiGraphExecuteChrSetP1P2(c, b(2), b(3)); break;
	case 0x01b8: g = scenarioSourceAiGraphExecuteSetAutogunTargetTeam(b(2), b(3)); break;
	case 0x0178: g = scenarioSourceAiGraphExecuteIfPlayerAutoWalkFinished(c, b(2), b(3)); break;
	case 0x01b7: g = scenarioSourceAiGraphExecuteChrSetCloaked(c, b(2), b(3), b(4)); break;
	case 0x0181: g = scenarioSourceAiGraphExecuteIfPlayerLookingAtObject(c, b(2), b(3), b(4)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzprops

#endif
