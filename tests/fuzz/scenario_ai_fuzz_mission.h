#ifndef QV_TESTS_SCENARIO_AI_FUZZ_MISSION_H
#define QV_TESTS_SCENARIO_AI_FUZZ_MISSION_H
/*
 * The mission global, quadrant preset, pounce, training computer and device
 * commands for the AI gate fuzz target: their opcodes, and a run of the one
 * at the offset that decodes its operands as its handler does and asks its
 * gate; when the gate leaves the command, it is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzmission {

inline const uint16_t kOpcodes[] = { 0x0073, 0x0074, 0x00f7, 0x0077, 0x0078, 0x0079, 0x007a, 0x007b, 0x007c, 0x0075,
	0x0076, 0x00ea, 0x00fc, 0x01ab, 0x00fe, 0x01bc, 0x01bd, 0x01be };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline s32 w(s32 n)
{
	return (s32)(((u32)b(n) << 8) | b(n + 1));
}

/* Two waypoints on pads 0 and 1 (every fuzz world has two pads), neighbours in one group: the navigation tables
 * the quadrant gates need before they ask their routines. */
inline void navigate()
{
	static s32 next0[] = { 1, -1 }, next1[] = { 0, -1 }, none[] = { -1 }, members[] = { 0, 1, -1 };
	static waypoint points[] = { { 0, next0, 0, 0 }, { 1, next1, 0, 0 }, { -1, nullptr, 0, 0 } };
	static waygroup groups[] = { { none, members, 0 }, { nullptr, nullptr, 0 } };
	g_StageSetup.waypoints = points;
	g_StageSetup.waygroups = groups;
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = (u16)w(0);
	s32 g = 0;
	switch (op) {
	case 0x0073: g = scenarioSourceAiGraphExecuteIfObjectiveComplete(b(2), b(3)); break;
	case 0x0074: g = scenarioSourceAiGraphExecuteIfObjectiveFailed(b(2), b(3)); break;
	case 0x00f7: g = scenarioSourceAiGraphExecuteIfAllObjectivesComplete(b(2)); break;
	case 0x0077: g = scenarioSourceAiGraphExecuteIfDifficultyLessThan(b(2), b(3)); break;
	case 0x0078: g = scenarioSourceAiGraphExecuteIfDifficultyGreaterThan(b(2), b(3)); break;
	case 0x0079: g = scenarioSourceAiGraphExecuteIfStageTimerLessThan((f32)w(2), b(4)); break;
	case 0x007a: g = scenarioSourceAiGraphExecuteIfStageTimerGreaterThan((f32)w(2), b(4)); break;
	case 0x007b: g = scenarioSourceAiGraphExecuteIfStageIdLessThan(b(2), b(3)); break;
	case 0x007c: g = scenarioSourceAiGraphExecuteIfStageIdGreaterThan(b(2), b(3)); break;
	case 0x0075: g = scenarioSourceAiGraphExecuteIfWaypointWithinQuadrant(c, b(2), b(3)); break;
	case 0x0076: g = scenarioSourceAiGraphExecuteSetPadPresetToTargetQuadrant(c, b(2), b(3)); break;
	case 0x00ea: g = scenarioSourceAiGraphExecuteIfNumPlayersLessThan((s8)b(2), b(3)); break;
	case 0x00fc: g = scenarioSourceAiGraphExecuteIfKillCountGreaterThan(b(2), b(3)); break;
	case 0x01ab: g = scenarioSourceAiGraphExecuteIfNumKnockedOutChrs(b(2), b(3), b(4)); break;
	case 0x00fe: g = scenarioSourceAiGraphExecuteKillVarek(); break;
	case 0x01bc: g = scenarioSourceAiGraphExecuteIfPouncebitsEq(c, b(2), b(3)); break;
	case 0x01bd: g = scenarioSourceAiGraphExecuteIfTrainingPcHolographed(b(2)); break;
	case 0x01be: g = scenarioSourceAiGraphExecuteIfPlayerUsingDevice(c, b(2), b(3), b(4)); break;
	default:
		return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzmission

#endif
