#ifndef QV_TESTS_SCENARIO_AI_FUZZ_INTENT_H
#define QV_TESTS_SCENARIO_AI_FUZZ_INTENT_H
/*
 * The intent and status conditions, the prop preset and target commands and
 * the vehicle and investigation commands for the AI gate fuzz target: their
 * opcodes, and a run of the one at the
 * offset that decodes its operands as its handler does and asks its gate.
 * remove_object_at_prop_preset and set_target are moved past by their
 * handler whatever the gate answers; a condition the gate leaves is stepped
 * over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzintent {

inline const uint16_t kOpcodes[] = { 0x01a7, 0x0134, 0x0135, 0x0137, 0x0149, 0x014b, 0x0165, 0x0166, 0x00eb, 0x0108,
	0x010c, 0x011e, 0x011f, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0109, 0x010a, 0x013d, 0x013f, 0x0140, 0x0141,
	0x0142, 0x0143, 0x0144 };

/* A terminal map with a repeated object pad and preset pads in and out of a small pad table. */
inline const u16 kPadMap[] = { 0, 1, 1, 3, 0, 9, 2, 600 };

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
	s32 g = 0;
	bool performed = false;
	switch (op) {
	case 0x01a7: g = scenarioSourceAiGraphExecuteIfChrNotTalking(b(2), b(3)); break;
	case 0x0134: g = scenarioSourceAiGraphExecuteIfOrders(c, (s8)b(3), b(4)); break;
	case 0x0135: g = scenarioSourceAiGraphExecuteIfHasOrders(c, b(2)); break;
	case 0x0137: g = scenarioSourceAiGraphExecuteIfChrInSquadronDoingAction(c, b(2), b(3)); break;
	case 0x0149: g = scenarioSourceAiGraphExecuteIfChrListening(c, b(2), b(3), b(4), b(5)); break;
	case 0x014b: g = scenarioSourceAiGraphExecuteIfNotListening(c, b(2)); break;
	case 0x0165: g = scenarioSourceAiGraphExecuteIfChrInjuredTarget(c, b(2), b(3)); break;
	case 0x0166: g = scenarioSourceAiGraphExecuteIfAction(c, (s8)b(2), b(3)); break;
	case 0x00eb: g = scenarioSourceAiGraphExecuteIfChrAmmoQuantityLessThan(c, b(2), (s8)b(3), (s8)b(4), b(5)); break;
	case 0x0108: g = scenarioSourceAiGraphExecuteIfChrTarget(c, b(2), b(3), b(4), b(5)); break;
	case 0x010c: g = scenarioSourceAiGraphExecuteIfCompareChrPresetsTeam(c, b(2), b(3)); break;
	case 0x011e: g = scenarioSourceAiGraphExecuteIfHuman(c, b(2), b(3)); break;
	case 0x011f: g = scenarioSourceAiGraphExecuteIfZozevo(c, b(2), b(3)); break;
	case 0x0103: g = scenarioSourceAiGraphExecuteIfPropPresetIsBlockingSightToTarget(c, b(2)); break;
	case 0x0104:
		scenarioSourceAiGraphExecuteRemoveObjectAtPropPreset(c);
		performed = true;
		break;
	case 0x0105: g = scenarioSourceAiGraphExecuteIfPropPresetHeightLessThan(c, w(2), b(4)); break;
	case 0x0106:
		scenarioSourceAiGraphExecuteSetTarget(c, g_Vars.hovercar, b(2), b(3), b(4));
		performed = true;
		break;
	case 0x0107: g = scenarioSourceAiGraphExecuteIfPresetsTargetIsNotMyTarget(c, b(2)); break;
	case 0x0109: g = scenarioSourceAiGraphExecuteSetChrPresetToChrNearSelf(c, b(2), (f32)w(3) * 10.0f, b(5)); break;
	case 0x010a:
		g = scenarioSourceAiGraphExecuteSetChrPresetToChrNearPad(c, b(2), (f32)w(3) * 10.0f, w(5), b(7));
		break;
	case 0x013d: g = scenarioSourceAiGraphExecuteIfDangerousObjectNearby(c, b(2), b(3)); break;
	case 0x013f: g = scenarioSourceAiGraphExecuteIfHeliWeaponsArmed(g_Vars.hovercar, b(2)); break;
	case 0x0140: g = scenarioSourceAiGraphExecuteIfHoverbotNextStep(g_Vars.hovercar, b(2), b(3), b(4)); break;
	case 0x0141:
		g = scenarioSourceAiGraphExecuteShuffleInvestigationTerminals(b(2), b(3), b(4), b(5), b(6), b(7), b(8));
		break;
	case 0x0142:
		g = scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(c, b(2), kPadMap,
				(s32)(sizeof(kPadMap) / sizeof(kPadMap[0])));
		break;
	case 0x0143: g = scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(g_Vars.hovercar, 1); break;
	case 0x0144: g = scenarioSourceAiGraphExecuteHeliSetWeaponsArmed(g_Vars.hovercar, 0); break;
	default:
		return false;
	}
	if (performed || !g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
		g = 0;
	}
	*gate = g;
	return true;
}

} // namespace fuzzintent

#endif
