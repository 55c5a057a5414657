#ifndef QV_TESTS_SCENARIO_AI_FUZZ_STATS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_STATS_H
/*
 * The quip, staff quip, setup shuffle, attack order and character stat
 * commands for the AI gate fuzz target: their opcodes, and a run of the one
 * at the offset that decodes its operands as its handler does and asks its
 * gate.
 * The stat setters are moved past by their handler whatever the gate
 * answers; a quip, staff quip, shuffle or attack order the gate leaves is
 * stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzstats {

inline const uint16_t kOpcodes[] = { 0x0084, 0x0085, 0x0086, 0x0087, 0x008a, 0x008b, 0x008c, 0x008d, 0x0131, 0x0092,
	0x0093, 0x0094, 0x0095, 0x0096, 0x0184, 0x01b1, 0x01b9, 0x01a2, 0x0130 };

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
	const u16 op = (u16)w(0);
	s32 g = 0;
	bool performed = true;
	switch (op) {
	case 0x0084: g = scenarioSourceAiGraphExecuteSetMorale(c, b(2)); break;
	case 0x0085: g = scenarioSourceAiGraphExecuteAddMorale(c, b(2)); break;
	case 0x0086: g = scenarioSourceAiGraphExecuteChrAddMorale(c, b(2), b(3)); break;
	case 0x0087: g = scenarioSourceAiGraphExecuteSubtractMorale(c, b(2)); break;
	case 0x008a: g = scenarioSourceAiGraphExecuteSetAlertness(c, b(2)); break;
	case 0x008b: g = scenarioSourceAiGraphExecuteAddAlertness(c, b(2)); break;
	case 0x008c: g = scenarioSourceAiGraphExecuteChrAddAlertness(c, b(2), b(3)); break;
	case 0x008d: g = scenarioSourceAiGraphExecuteSubtractAlertness(c, b(2)); break;
	case 0x0131: g = scenarioSourceAiGraphExecuteIncreaseSquadronAlertness(c, b(2)); break;
	case 0x0092: g = scenarioSourceAiGraphExecuteSetHearDistance(c, w(2) / 1000.0f); break;
	case 0x0093: g = scenarioSourceAiGraphExecuteSetViewDistance(c, b(2)); break;
	case 0x0094: g = scenarioSourceAiGraphExecuteSetGrenadeProbability(c, b(2)); break;
	case 0x0095: g = scenarioSourceAiGraphExecuteSetChrNum(c, b(2)); break;
	case 0x0096: g = scenarioSourceAiGraphExecuteSetMaxDamage(c, g_Vars.hovercar, b(2), w(3) * 0.1f); break;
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
	case 0x0184: g = scenarioSourceAiGraphExecuteTryAttackAmount(c, b(2), b(3)); break;
	case 0x01b1: g = scenarioSourceAiGraphExecuteShuffleRuinsPillars(&g_Vars.ailist[g_Vars.aioffset]); break;
	case 0x01b9: g = scenarioSourceAiGraphExecuteShufflePelagicSwitches(); break;
	case 0x01a2: g = scenarioSourceAiGraphExecuteSayCiStaffQuip(c, b(2), (s8)b(3)); break;
	case 0x0130: g = scenarioSourceAiGraphExecuteSayQuip(c, b(2), b(3), b(4), b(5), b(6), b(7), b(8), b(9)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzstats

#endif
