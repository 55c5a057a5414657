#ifndef QV_TESTS_SCENARIO_AI_FUZZ_GUNS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_GUNS_H
/*
 * The gun, auto-walk, object room, inventory, release, grab and lights
 * commands for the AI gate fuzz target: their opcodes, and a run of the one
 * at the offset that decodes its operands as its handler does and asks its
 * gate. The lights command is stepped over whatever its gate answers, as its
 * handler does; the others move the offset themselves when their gate
 * answers nonzero, else they are stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzguns {

inline const uint16_t kOpcodes[] = { 0x0170, 0x0172, 0x0177, 0x00ef, 0x01dc, 0x01ae, 0x01ad, 0x01af, 0x0102 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u16 w(s32 n)
{
	return (u16)(((u32)b(n) << 8) | b(n + 1));
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	bool performed = false;
	s32 g = 0;
	switch (w(0)) {
	case 0x0170: g = scenarioSourceAiGraphExecuteDoGunCommand(c, b(2), b(3)); break;
	case 0x0172: g = scenarioSourceAiGraphExecuteRecoverGun(c, b(3)); break;
	case 0x0177:
		g = scenarioSourceAiGraphExecutePlayerAutoWalk(c, b(2), (s16)w(3), b(5), b(6), b(7), b(8));
		break;
	case 0x00ef: g = scenarioSourceAiGraphExecuteIfObjInRoom(c, b(2), w(3), b(5)); break;
	case 0x01dc: g = scenarioSourceAiGraphExecuteRemoveWeaponFromInventory(b(2)); break;
	case 0x01ae: g = scenarioSourceAiGraphExecuteClearInventory(); break;
	case 0x01ad: g = scenarioSourceAiGraphExecuteReleaseObject(); break;
	case 0x01af: g = scenarioSourceAiGraphExecuteChrGrabObject(c, b(2), b(3)); break;
	case 0x0102:
		g = scenarioSourceAiGraphExecuteSetLights(c, w(2), b(4), b(5), (s8)b(6), b(7));
		performed = true;
		break;
	default: return false;
	}
	*gate = performed ? 1 : g;
	if (performed || !g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	return true;
}

} // namespace fuzzguns

#endif
