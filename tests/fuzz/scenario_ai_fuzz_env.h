#ifndef QV_TESTS_SCENARIO_AI_FUZZ_ENV_H
#define QV_TESTS_SCENARIO_AI_FUZZ_ENV_H
/*
 * The door, lift, weather, sky, room, cutscene-character and
 * target-distance commands for the AI
 * gate fuzz target: their opcodes, and a run of the one at the offset that
 * decodes its operands as its handler does and asks its gate. The effect
 * commands are stepped over whatever their gate answers, as their handlers
 * do; the door and distance conditions move the offset themselves when
 * their gate answers nonzero, else they are stepped over.
 */
#include "game/ailist_bytecode.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzenv {

inline const uint16_t kOpcodes[] = { 0x006c, 0x006d, 0x006e, 0x006f, 0x0070, 0x0071, 0x0072, 0x018b, 0x01b6, 0x00f2,
	0x01b2, 0x01d4, 0x01d6, 0x01d5, 0x01d7, 0x01d8, 0x0188, 0x0189, 0x018a, 0x018d, 0x01a5 };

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
	const u16 op = w(0);
	bool condition = false;
	s32 g = 0;
	switch (op) {
	case 0x006c: g = scenarioSourceAiGraphExecuteOpenDoor(b(2)); break;
	case 0x006d: g = scenarioSourceAiGraphExecuteCloseDoor(b(2)); break;
	case 0x006e: g = scenarioSourceAiGraphExecuteIfDoorState(b(2), b(3), b(4)), condition = true; break;
	case 0x006f: g = scenarioSourceAiGraphExecuteIfObjectIsDoor(b(2), b(3)), condition = true; break;
	case 0x0070: g = scenarioSourceAiGraphExecuteLockDoor(b(2), b(3)); break;
	case 0x0071: g = scenarioSourceAiGraphExecuteUnlockDoor(b(2), b(3)); break;
	case 0x0072: g = scenarioSourceAiGraphExecuteIfDoorLocked(b(2), b(3), b(4)), condition = true; break;
	case 0x018b: g = scenarioSourceAiGraphExecuteConfigureRain(b(2)); break;
	case 0x01b6: g = scenarioSourceAiGraphExecuteConfigureSnow(b(2)); break;
	case 0x00f2: g = scenarioSourceAiGraphExecuteSwitchToAltSky(); break;
	case 0x01b2: g = scenarioSourceAiGraphExecuteSetWindSpeed(b(2)); break;
	case 0x01d4: g = scenarioSourceAiGraphExecuteSetRoomFlag((s16)w(2), (s16)w(4)); break;
	case 0x01d6: g = scenarioSourceAiGraphExecuteConfigureEnvironment((s16)w(2), b(4), b(5)); break;
	case 0x01d5: g = scenarioSourceAiGraphExecuteShowCutsceneChrs(b(2)); break;
	case 0x0188: g = scenarioSourceAiGraphExecuteIfLiftStationary(b(2), b(3)), condition = true; break;
	case 0x0189: g = scenarioSourceAiGraphExecuteLiftGoToStop(b(2), b(3)); break;
	case 0x018a: g = scenarioSourceAiGraphExecuteIfLiftAtStop(b(2), b(3), b(4)), condition = true; break;
	case 0x018d: g = scenarioSourceAiGraphExecuteActivateLift(b(2), b(3)); break;
	case 0x01a5: g = scenarioSourceAiGraphExecuteIfUsingLift(g_Vars.chrdata, b(2)), condition = true; break;
	case 0x01d7:
	case 0x01d8:
		g = scenarioSourceAiGraphExecuteIfDistanceToTarget2(g_Vars.chrdata, w(2) * 10.0f, op == 0x01d8, b(4));
		condition = true;
		break;
	default: return false;
	}
	*gate = condition ? g : 1;
	if (!condition || !g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	return true;
}

} // namespace fuzzenv

#endif
