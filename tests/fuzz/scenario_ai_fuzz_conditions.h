/*
 * Runs one perception or character state command from the AI list held in g_Vars, at the current
 * offset. The big-endian opcode there picks a case, which decodes the operand bytes that follow
 * and passes them to the matching gate, usually with the current character. A zero result makes
 * the code here add the command's length to the offset; after a nonzero result the offset stays as
 * the gate left it. The list and the offset are shared global state, so both must be set before a
 * call.
 */
#ifndef QV_TESTS_SCENARIO_AI_FUZZ_CONDITIONS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_CONDITIONS_H
/*
 * The spatial and distance perception and the character lifecycle and
 * state conditions for the AI gate fuzz target: their opcodes, and a run of
 * the one at the offset that decodes its operands as its handler does and
 * asks its gate; when the gate leaves the command, it is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzcond {

// Holds the same opcodes as the cases in run. One added here without a case there would make run
// return false for it.
inline const uint16_t kOpcodes[] = { 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004a, 0x004b, 0x004c, 0x004d, 0x004e,
	0x004f, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005a, 0x000c, 0x0032,
	0x0033, 0x0034, 0x017b, 0x0035, 0x007d, 0x007e, 0x007f, 0x0080, 0x0081, 0x0082, 0x010f, 0x0110, 0x0083, 0x0168,
	0x0088, 0x0089, 0x008e, 0x008f, 0x0090 };

// Counts n from the start of the command, so 0 and 1 are the opcode and operands begin at 2. It
// reads the live offset, so operands must be fetched before the offset moves.
inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

// High byte first: bytes 0x01 0x7b give 0x017b. The result is unsigned, 0 to 65535, so it never
// turns negative when cast to s32.
inline u32 w(s32 n)
{
	return ((u32)b(n) << 8) | b(n + 1);
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = (u16)w(0);
	// Distances are stored in tens: a word of 50 becomes 500.0f. This is worked out for every
	// opcode, but only the cases with their distance at byte 2 use it.
	const f32 d2 = (f32)w(2) * 10.0f;
	s32 g = 0;
	switch (op) {
	case 0x0045: g = scenarioSourceAiGraphExecuteIfLosToChr(c, b(2), b(3)); break;
	case 0x0046: g = scenarioSourceAiGraphExecuteIfNeverBeenOnScreen(c, b(2)); break;
	case 0x0047: g = scenarioSourceAiGraphExecuteIfOnScreen(c, b(2)); break;
	case 0x0048: g = scenarioSourceAiGraphExecuteIfChrInOnScreenRoom(c, b(2), b(3)); break;
	case 0x0049: g = scenarioSourceAiGraphExecuteIfRoomIsOnScreen(c, (s32)w(2), b(4)); break;
	case 0x004a: g = scenarioSourceAiGraphExecuteIfTargetAimingAtMe(c, b(2)); break;
	case 0x004b: g = scenarioSourceAiGraphExecuteIfNearMiss(c, b(2)); break;
	case 0x004c: g = scenarioSourceAiGraphExecuteIfSeesSuspiciousItem(c, b(2)); break;
	case 0x004d: g = scenarioSourceAiGraphExecuteIfTargetInFovLeft(c, b(2), b(3)); break;
	case 0x004e: g = scenarioSourceAiGraphExecuteIfCheckFovWithTarget(c, b(2), b(3), b(4), b(5)); break;
	case 0x004f: g = scenarioSourceAiGraphExecuteIfTargetOutOfFovLeft(c, b(2), b(3)); break;
	case 0x0050: g = scenarioSourceAiGraphExecuteIfTargetInFov(c, b(2), b(3)); break;
	case 0x0051: g = scenarioSourceAiGraphExecuteIfTargetOutOfFov(c, b(2), b(3)); break;
	case 0x0052: g = scenarioSourceAiGraphExecuteIfDistanceToTargetLessThan(c, d2, b(4)); break;
	case 0x0053: g = scenarioSourceAiGraphExecuteIfDistanceToTargetGreaterThan(c, d2, b(4)); break;
	case 0x0054:
	case 0x0055: {
		// Byte 2 is passed as its own operand here, so the distance starts at byte 3 and d2 would
		// mix the two.
		u32 pad = w(5);
		// 9000 selects the character's own preset pad; with no character it is passed on as 9000.
		// The u16 cast keeps the preset within 0 to 65535.
		if (pad == 9000 && c) {
			pad = (u16)c->padpreset1;
		}
		const f32 d3 = (f32)w(3) * 10.0f;
		g = op == 0x0054 ? scenarioSourceAiGraphExecuteIfChrDistanceToPadLessThan(c, b(2), d3, (s32)pad, b(7))
						 : scenarioSourceAiGraphExecuteIfChrDistanceToPadGreaterThan(c, b(2), d3, (s32)pad, b(7));
		break;
	}
	case 0x0056: g = scenarioSourceAiGraphExecuteIfDistanceToChrLessThan(c, d2, b(4), b(5)); break;
	case 0x0057: g = scenarioSourceAiGraphExecuteIfDistanceToChrGreaterThan(c, d2, b(4), b(5)); break;
	case 0x0058: g = scenarioSourceAiGraphExecuteIfAnyChrNearSelf(c, d2, b(4)); break;
	// Here and in the next case the pad word is passed on as read, with no swap for 9000.
	case 0x0059: g = scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadLessThan(c, d2, (s32)w(4), b(6)); break;
	case 0x005a: g = scenarioSourceAiGraphExecuteIfDistanceFromTargetToPadGreaterThan(c, d2, (s32)w(4), b(6)); break;
	case 0x000c: g = scenarioSourceAiGraphExecuteIfIdle(c, b(2)); break;
	case 0x0032: g = scenarioSourceAiGraphExecuteIfStopped(c, b(2)); break;
	case 0x0035: g = scenarioSourceAiGraphExecuteIfCanSeeTarget(c, b(2)); break;
	case 0x0033: g = scenarioSourceAiGraphExecuteIfChrDead(c, b(2), b(3)); break;
	case 0x0034: g = scenarioSourceAiGraphExecuteIfChrDeathAnimationFinished(c, b(2), b(3)); break;
	case 0x017b: g = scenarioSourceAiGraphExecuteIfChrKnockedOut(c, b(2), b(3)); break;
	case 0x007d: g = scenarioSourceAiGraphExecuteIfNumArghsLessThan(c, b(2), b(3)); break;
	case 0x007e: g = scenarioSourceAiGraphExecuteIfNumArghsGreaterThan(c, b(2), b(3)); break;
	case 0x007f: g = scenarioSourceAiGraphExecuteIfNumCloseArghsLessThan(c, b(2), b(3)); break;
	case 0x0080: g = scenarioSourceAiGraphExecuteIfNumCloseArghsGreaterThan(c, b(2), b(3)); break;
	// Health is a byte in tenths, so 25 means 2.5 and the limit is 25.5.
	case 0x0081: g = scenarioSourceAiGraphExecuteIfChrHealthGreaterThan(c, b(2), b(3) * 0.1f, b(4)); break;
	case 0x0082: g = scenarioSourceAiGraphExecuteIfChrHealthLessThan(c, b(2), b(3) * 0.1f, b(4)); break;
	// The shield amount is a word in tenths, which pushes the last operand to byte 5.
	case 0x010f: g = scenarioSourceAiGraphExecuteIfChrShieldLessThan(c, b(2), w(3) * 0.1f, b(5)); break;
	case 0x0110: g = scenarioSourceAiGraphExecuteIfChrShieldGreaterThan(c, b(2), w(3) * 0.1f, b(5)); break;
	case 0x0083: g = scenarioSourceAiGraphExecuteIfInjured(c, b(2), b(3)); break;
	case 0x0168: g = scenarioSourceAiGraphExecuteIfShieldDamaged(c, b(2), b(3)); break;
	case 0x0088: g = scenarioSourceAiGraphExecuteIfMoraleLessThan(c, b(2), b(3)); break;
	case 0x0089: g = scenarioSourceAiGraphExecuteIfMoraleLessThanRandom(c, b(2)); break;
	case 0x008e: g = scenarioSourceAiGraphExecuteIfAlertness(c, b(2), b(3), b(4)); break;
	// The operands go in swapped order: byte 3 first, then byte 2.
	case 0x008f: g = scenarioSourceAiGraphExecuteIfChrAlertnessLessThan(c, b(3), b(2), b(4)); break;
	case 0x0090: g = scenarioSourceAiGraphExecuteIfAlertnessLessThanRandom(c, b(2)); break;
	default:
		// Neither *gate nor the offset has been changed at this point, so the caller must not read
		// *gate after false.
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzcond

#endif
