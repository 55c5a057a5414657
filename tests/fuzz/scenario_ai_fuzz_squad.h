#ifndef QV_TESTS_SCENARIO_AI_FUZZ_SQUAD_H
#define QV_TESTS_SCENARIO_AI_FUZZ_SQUAD_H
/*
 * The pads, paths, cover and squad commands and the target movement,
 * perception and alarm commands for the AI gate fuzz target: their opcodes,
 * and a run of the one at the offset that decodes its operands as its
 * handler does and asks its gate. Where the handler, not the gate, moves
 * the offset (the actions, the out values, the follow-label flag), the run
 * does what the handler does after a nonzero answer; when the gate leaves
 * the command, it is stepped over.
 */
#include "game/ailist_bytecode.h"
#include "game/chr.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

extern "C" u32 chraiGoToLabel(const u8 *ailist, u32 aioffset, u8 label);

namespace fuzzsquad {

inline const uint16_t kOpcodes[] = { 0x001d, 0x001e, 0x001f, 0x0020, 0x0021, 0x0022, 0x00b0, 0x00b1, 0x00b2, 0x00b3,
	0x00b4, 0x0121, 0x0122, 0x0123, 0x0124, 0x0125, 0x012f, 0x0132, 0x0133, 0x0136, 0x0139, 0x013a, 0x013b, 0x013c,
	0x013e, 0x0145, 0x0146, 0x0148, 0x002a, 0x002b, 0x002c, 0x002d, 0x002e, 0x002f, 0x0030, 0x0031, 0x0039, 0x0023,
	0x003a, 0x003b, 0x003c, 0x003d, 0x003e, 0x003f, 0x017a, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u32 w(s32 n)
{
	return ((u32)b(n) << 8) | b(n + 1);
}

inline u32 l(s32 n)
{
	return (w(n) << 16) | w(n + 2);
}

/* The handler's branch on the gate's answer; a label the list lacks at its start steps over the command, as the
 * gates' own branch does (the interpreter's step limit ends such a run otherwise). */
inline void branch(bool taken, u8 label, u32 length)
{
	const u32 target = taken ? chraiGoToLabel(g_Vars.ailist, g_Vars.aioffset, label) : g_Vars.aioffset + length;
	g_Vars.aioffset = target != g_Vars.aioffset ? target : g_Vars.aioffset + length;
}

/* True when the command at the offset is one of these; *gate is its gate's result, the offset moved as after its
 * handler when the gate handled it. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	chopperobj *h = g_Vars.hovercar;
	const u16 op = (u16)w(0);
	const u32 len = chraiCommandLengthForOpcode(op);
	s32 g = 0, out = 0;
	enum { CONSUMES, BRANCHES_ON_OUT, SELF } kind = CONSUMES;
	u8 label = 0;
	switch (op) {
	case 0x001d: g = scenarioSourceAiGraphExecuteJogToPad(c, (s32)w(2)); break;
	case 0x001e: g = scenarioSourceAiGraphExecuteGoToPadPreset(c, b(2)); break;
	case 0x001f: g = scenarioSourceAiGraphExecuteWalkToPad(c, (s32)w(2)); break;
	case 0x0020: g = scenarioSourceAiGraphExecuteRunToPad(c, (s32)w(2)); break;
	case 0x0021: g = scenarioSourceAiGraphExecuteSetPath(c, b(2)); break;
	case 0x0022: g = scenarioSourceAiGraphExecuteStartPatrol(c); break;
	case 0x00b0: g = scenarioSourceAiGraphExecuteSetChrPreset(c, b(2)); break;
	case 0x00b1: g = scenarioSourceAiGraphExecuteSetChrTarget(c, b(2), b(3)); break;
	case 0x00b2: g = c ? scenarioSourceAiGraphExecuteSetPadPreset(c, (s32)w(2)) : 0; break;
	case 0x00b3: g = scenarioSourceAiGraphExecuteChrSetPadPreset(c, b(2), (s32)w(3)); break;
	case 0x00b4: g = scenarioSourceAiGraphExecuteChrCopyPadPreset(c, b(2), b(3)); break;
	case 0x0121:
		kind = BRANCHES_ON_OUT, label = b(4);
		g = scenarioSourceAiGraphExecuteFindCover(c, (u16)w(2), &out);
		break;
	case 0x0122:
		kind = BRANCHES_ON_OUT, label = b(8);
		g = scenarioSourceAiGraphExecuteFindCoverWithinDist(c, (u16)w(2), (s32)l(4), &out);
		break;
	case 0x0123:
		kind = BRANCHES_ON_OUT, label = b(8);
		g = scenarioSourceAiGraphExecuteFindCoverOutsideDist(c, (u16)w(2), (s32)l(4), &out);
		break;
	case 0x0124: g = scenarioSourceAiGraphExecuteGoToCover(c, b(2)); break;
	case 0x0125:
		kind = BRANCHES_ON_OUT, label = b(2);
		g = scenarioSourceAiGraphExecuteCheckCoverOutOfSight(c, &out);
		break;
	case 0x012f: kind = SELF, g = scenarioSourceAiGraphExecuteReleaseCover(c); break;
	case 0x0132: g = scenarioSourceAiGraphExecuteSetAction(c, b(2), b(3) == 0); break;
	case 0x0133:
		kind = BRANCHES_ON_OUT, label = b(3);
		g = scenarioSourceAiGraphExecuteSetTeamOrders(c, &out);
		break;
	case 0x0136: g = scenarioSourceAiGraphExecuteRetreat(c, b(2), b(3)); break;
	case 0x0139: g = scenarioSourceAiGraphExecuteOrbitTarget(c, l(2), b(7), b(6)); break;
	case 0x013a:
		kind = BRANCHES_ON_OUT, label = b(4);
		g = scenarioSourceAiGraphExecuteSetChrPresetToUnalertedTeammate(c, b(2), b(3), &out);
		break;
	case 0x013b: g = scenarioSourceAiGraphExecuteSetSquadron(c, b(2)); break;
	case 0x013c:
		kind = BRANCHES_ON_OUT, label = b(2);
		g = scenarioSourceAiGraphExecuteFaceCover(c, &out);
		break;
	case 0x013e: g = scenarioSourceAiGraphExecuteDangerCover(c); break;
	case 0x0145: g = scenarioSourceAiGraphExecuteRebuildTeams(); break;
	case 0x0146: g = scenarioSourceAiGraphExecuteRebuildSquadrons(); break;
	case 0x0148: g = scenarioSourceAiGraphExecuteChrSetListening(c, b(2), b(3)); break;
	default:
		kind = SELF;
		switch (op) {
		case 0x002a: g = scenarioSourceAiGraphExecuteTryRunFromTarget(c, b(2)); break;
		case 0x002b: g = scenarioSourceAiGraphExecuteTryJogToTargetProp(c, b(2)); break;
		case 0x002c: g = scenarioSourceAiGraphExecuteTryWalkToTargetProp(c, b(2)); break;
		case 0x002d: g = scenarioSourceAiGraphExecuteTryRunToTargetProp(c, b(2)); break;
		case 0x002e: g = scenarioSourceAiGraphExecuteTryGoToCoverProp(c, b(2)); break;
		case 0x002f: g = scenarioSourceAiGraphExecuteTryJogToChr(c, b(2), b(3)); break;
		case 0x0030: g = scenarioSourceAiGraphExecuteTryWalkToChr(c, b(2), b(3)); break;
		case 0x0031: g = scenarioSourceAiGraphExecuteTryRunToChr(c, b(2), b(3)); break;
		case 0x0039: g = scenarioSourceAiGraphExecuteIfCanHearAlarm(c, b(2)); break;
		case 0x0023: g = scenarioSourceAiGraphExecuteIfPatrolling(c, b(2)); break;
		case 0x003a: g = scenarioSourceAiGraphExecuteIfAlarmActive(b(2)); break;
		case 0x003b: g = scenarioSourceAiGraphExecuteIfGasActive(b(2)); break;
		case 0x003c: g = scenarioSourceAiGraphExecuteIfHearsTarget(c, b(2)); break;
		case 0x003d: g = scenarioSourceAiGraphExecuteIfSawInjury(c, b(2), b(3)); break;
		case 0x003e: g = scenarioSourceAiGraphExecuteIfSawDeath(c, b(2), b(3)); break;
		case 0x003f: g = scenarioSourceAiGraphExecuteIfLosToTarget(c, h, b(2)); break;
		case 0x017a: g = scenarioSourceAiGraphExecuteIfLosToAttackTarget(c, h, b(2)); break;
		case 0x0040: g = scenarioSourceAiGraphExecuteIfTargetNearlyInSight(c, l(2), b(6)); break;
		case 0x0041: g = scenarioSourceAiGraphExecuteIfNearlyInTargetsSight(c, l(2), b(6)); break;
		case 0x0042: g = scenarioSourceAiGraphExecuteSetPadPresetToPadOnRouteToTarget(c, b(2)); break;
		case 0x0043: g = scenarioSourceAiGraphExecuteIfSawTargetRecently(c, b(2)); break;
		case 0x0044: g = scenarioSourceAiGraphExecuteIfHeardTargetRecently(c, b(2)); break;
		default: return false;
		}
		break;
	}
	*gate = g;
	if (!g) {
		g_Vars.aioffset += len; // the legacy path is not what this target tries
	} else if (kind == CONSUMES) {
		g_Vars.aioffset += len;
	} else if (kind == BRANCHES_ON_OUT) {
		branch(out != 0, label, len);
	}
	return true;
}

} // namespace fuzzsquad

#endif
