#ifndef QV_TESTS_SCENARIO_AI_FUZZ_ROOMS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_ROOMS_H
/*
 * The room, carried object, thrown and equipped weapon, unclaimed gun,
 * healthy object and alarm commands for the AI gate fuzz target: their
 * opcodes, and a run of the one at the offset that decodes its operands as
 * its handler does and asks its gate; when the gate leaves the command, it
 * is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzrooms {

inline const uint16_t kOpcodes[] = { 0x005b, 0x005c, 0x005d, 0x005e, 0x005f, 0x0060, 0x0061, 0x0062, 0x0027, 0x0028,
	0x0029 };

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
	switch (op) {
	case 0x005b: g = scenarioSourceAiGraphExecuteIfChrInRoom(c, b(2), b(3), w(4), b(6)); break;
	case 0x005c: g = scenarioSourceAiGraphExecuteIfTargetInRoom(c, w(2), b(4)); break;
	case 0x005d: g = scenarioSourceAiGraphExecuteIfChrHasObject(c, b(2), b(3), b(4)); break;
	case 0x005e: g = scenarioSourceAiGraphExecuteIfWeaponThrown(b(2), b(3)); break;
	case 0x005f: g = scenarioSourceAiGraphExecuteIfWeaponThrownOnObject(b(2), b(3), b(4)); break;
	case 0x0060: g = scenarioSourceAiGraphExecuteIfChrHasWeaponEquipped(c, b(2), b(3), b(4)); break;
	case 0x0061: g = scenarioSourceAiGraphExecuteIfGunUnclaimed(c, b(2), b(3), b(4)); break;
	case 0x0062: g = scenarioSourceAiGraphExecuteIfObjectHealthy(b(2), b(3)); break;
	case 0x0027: g = scenarioSourceAiGraphExecuteTryStartAlarm(c, w(2), b(4)); break;
	case 0x0028: g = scenarioSourceAiGraphExecuteActivateAlarm(); break;
	case 0x0029: g = scenarioSourceAiGraphExecuteDeactivateAlarm(); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzrooms

#endif
