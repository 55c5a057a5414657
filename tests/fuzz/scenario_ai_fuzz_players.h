#ifndef QV_TESTS_SCENARIO_AI_FUZZ_PLAYERS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_PLAYERS_H
/*
 * The player weapon, teleport, cutscene weapon and cutscene presentation
 * commands for the AI gate fuzz target: their opcodes, and a run of the one
 * at the offset that decodes its operands as its handler does and asks its
 * gate. The presentation actions are stepped over whatever their gate
 * answers, as their handlers do; the others move the offset themselves when
 * their gate answers nonzero, else they are stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzplayers {

inline const uint16_t kOpcodes[] = { 0x00ec, 0x00ed, 0x00ee, 0x00f3, 0x00f8, 0x016f, 0x00e9, 0x00fd, 0x01bf, 0x01c0,
	0x01ca, 0x01cb, 0x01cc, 0x01cd, 0x01ce, 0x01cf, 0x01d0 };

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
	case 0x00ec: g = scenarioSourceAiGraphExecuteChrDrawWeapon(c, b(2), (s8)b(3)); break;
	case 0x00ed: g = scenarioSourceAiGraphExecuteChrDrawWeaponInCutscene(c, b(2), (s8)b(3)); break;
	case 0x00ee: g = scenarioSourceAiGraphExecuteSetPlayerForceSpeed(c, b(2), (s8)b(3), (s8)b(4)); break;
	case 0x00f3: g = scenarioSourceAiGraphExecuteChrSetInvincible(c, b(2)); break;
	case 0x00f8: g = scenarioSourceAiGraphExecuteIfPlayerIsInvincible(c, b(2), b(3)); break;
	case 0x016f: g = scenarioSourceAiGraphExecuteIfChrHasNoGun(c, b(2), b(4)); break;
	case 0x00e9: g = scenarioSourceAiGraphExecuteChrDeleteWeapon(c, b(2), b(3)); break;
	case 0x00fd: g = scenarioSourceAiGraphExecuteIfTriggerShotList(c, b(2), b(3)); break;
	case 0x01bf: g = scenarioSourceAiGraphExecuteChrBeginOrEndTeleport(c, b(4), w(2)); break;
	case 0x01c0: g = scenarioSourceAiGraphExecuteIfChrTeleportFullWhite(c, b(3), b(2)); break;
	case 0x01ca: g = scenarioSourceAiGraphExecuteChrSetCutsceneWeapon(c, b(2), b(3), b(4)); break;
	case 0x01cc: g = scenarioSourceAiGraphExecuteIfFadeComplete(b(2)); break;
	case 0x01cb:
		g = scenarioSourceAiGraphExecuteFadeScreen(((u32)w(2) << 16) | w(4), (s16)w(6));
		performed = true;
		break;
	case 0x01cd:
		g = scenarioSourceAiGraphExecuteSetChrHudpieceVisible(c, b(2), b(3));
		performed = true;
		break;
	case 0x01ce:
		g = scenarioSourceAiGraphExecuteSetPassiveMode(b(2));
		performed = true;
		break;
	case 0x01cf:
		g = scenarioSourceAiGraphExecuteChrSetFiringInCutscene(c, b(2), b(3));
		performed = true;
		break;
	case 0x01d0:
		g = scenarioSourceAiGraphExecuteSetPortalFlag((s16)w(2), b(4));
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

} // namespace fuzzplayers

#endif
