#ifndef QV_TESTS_SCENARIO_AI_FUZZ_SAFETY_H
#define QV_TESTS_SCENARIO_AI_FUZZ_SAFETY_H
/*
 * The safety, enemy search, target movement, squadron, natural animation,
 * height, sound timer and effect commands for the AI gate fuzz target: their
 * opcodes, and a run of the one at the offset that decodes its operands as
 * its handler does and asks its gate. A command is stepped over when its
 * gate answers 0; else the gate has moved the offset itself. The punch,
 * pounce and avoid commands are left out: their gates hand the character to
 * the character library's own moves, which the fuzz world does not feed.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzsafety {

inline const uint16_t kOpcodes[] = { 0x0120, 0x0126, 0x0127, 0x0128, 0x0129, 0x012a, 0x012b, 0x012c, 0x0147, 0x014a,
	0x0152, 0x0169, 0x016a, 0x0186, 0x01a6, 0x00fb, 0x0157, 0x0167, 0x016d, 0x0187, 0x018f, 0x01c8, 0x01c9, 0x01d2,
	0x01d3 };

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
	s32 g = 0;
	switch (w(0)) {
	case 0x0120: g = scenarioSourceAiGraphExecuteIfSafety2LessThan(c, b(2), b(3)); break;
	case 0x0126: g = scenarioSourceAiGraphExecuteIfPlayerUsingCmpOrAr34(b(2)); break;
	case 0x0127: g = scenarioSourceAiGraphExecuteDetectEnemyOnSameFloor(c, b(2)); break;
	case 0x0128: g = scenarioSourceAiGraphExecuteDetectEnemy(c, b(2), b(3)); break;
	case 0x0129: g = scenarioSourceAiGraphExecuteIfSafetyLessThan(c, b(2), b(3)); break;
	case 0x012a: g = scenarioSourceAiGraphExecuteIfTargetMovingSlowly(c, b(2), b(3)); break;
	case 0x012b: g = scenarioSourceAiGraphExecuteIfTargetMovingCloser(c, b(2)); break;
	case 0x012c: g = scenarioSourceAiGraphExecuteIfTargetMovingAway(c, b(2)); break;
	case 0x0147: g = scenarioSourceAiGraphExecuteIfSquadronIsDead(c, b(2), b(3)); break;
	case 0x014a: g = scenarioSourceAiGraphExecuteIfTrue(c, b(5)); break;
	case 0x0152: g = scenarioSourceAiGraphExecuteIfNumChrsInSquadronGreaterThan(c, b(2), b(3), b(4)); break;
	case 0x0169: g = scenarioSourceAiGraphExecuteIfNaturalAnim(c, b(2), b(3)); break;
	case 0x016a: g = scenarioSourceAiGraphExecuteIfY(c, b(2), (s16)w(3), b(5), b(6)); break;
	case 0x0186: g = scenarioSourceAiGraphExecuteIfSoundTimer(c, w(2), b(4), b(5)); break;
	case 0x01a6: g = scenarioSourceAiGraphExecuteIfTargetYDifferenceLessThan(c, b(2), b(3)); break;
	case 0x00fb: g = scenarioSourceAiGraphExecuteChrExplosions(c, b(2)); break;
	case 0x0157: g = scenarioSourceAiGraphExecuteSetTintedGlassEnabled(b(2)); break;
	case 0x0167: g = scenarioSourceAiGraphExecuteHovercopterFireRocket(b(2)); break;
	case 0x016d: g = scenarioSourceAiGraphExecuteChrAdjustMotionBlur(c, b(2), b(3), b(4)); break;
	case 0x0187: g = scenarioSourceAiGraphExecuteSetTargetToEyespyIfInSight(c, b(2)); break;
	case 0x018f: g = scenarioSourceAiGraphExecuteIfObjectDistanceToPadLessThan(c, b(2), w(3), w(5), b(7)); break;
	case 0x01c8: g = scenarioSourceAiGraphExecuteTitleInitMode(b(2)); break;
	case 0x01c9: g = scenarioSourceAiGraphExecuteTryExitTitle(b(2)); break;
	case 0x01d2: g = scenarioSourceAiGraphExecuteChrEmitSparks(c, b(2)); break;
	case 0x01d3: g = scenarioSourceAiGraphExecuteSetDrZudedoImages(c, b(2), b(3), b(4)); break;
	default: return false;
	}
	*gate = g;
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	return true;
}

} // namespace fuzzsafety

#endif
