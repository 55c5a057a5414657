#ifndef QV_TESTS_SCENARIO_AI_FUZZ_LISTS_H
#define QV_TESTS_SCENARIO_AI_FUZZ_LISTS_H
/*
 * The random, print, no-operation and special-list commands for the AI gate
 * fuzz target: their opcodes, and a run of the one at the offset that
 * decodes its operands as its handler does and asks its gate. These gates
 * move the offset themselves whenever they answer nonzero; when the gate
 * leaves the command, it is stepped over.
 */
#include <vector>

#include "game/ailist_bytecode.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzlists {

// print (0x00b5) is written by the list generator with a text of its own.
inline const uint16_t kOpcodes[] = { 0x0036, 0x0037, 0x0038, 0x00b5, 0x0091, 0x00d8, 0x00d9, 0x00db, 0x010d, 0x0100,
	0x0101, 0x016c, 0x01bb, 0x0007, 0x01c1, 0x01c2, 0x01c3, 0x01c4 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline u16 w(s32 n)
{
	return (u16)(((u32)b(n) << 8) | b(n + 1));
}

/* Writes print's operands: up to three non-zero text bytes from next() and the terminator. */
template <typename Next> void printText(std::vector<u8> &list, Next next)
{
	const u8 n = next() % 4;
	for (u8 i = 0; i < n; i++) {
		list.push_back((u8)(next() | 1));
	}
	list.push_back(0);
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	const u16 op = w(0);
	s32 g = 0;
	switch (op) {
	case 0x0036: g = scenarioSourceAiGraphExecuteRandom(c); break;
	case 0x0037: g = scenarioSourceAiGraphExecuteIfRandomLessThan(c, g_Vars.hovercar, b(2), b(3)); break;
	case 0x0038: g = scenarioSourceAiGraphExecuteIfRandomGreaterThan(c, g_Vars.hovercar, b(2), b(3)); break;
	case 0x00b5: g = scenarioSourceAiGraphExecutePrint(); break;
	case 0x0091: g = scenarioSourceAiGraphExecuteNoOp("0091", 2); break;
	case 0x00d8: g = scenarioSourceAiGraphExecuteNoOp("00d8", 3); break;
	case 0x00d9: g = scenarioSourceAiGraphExecuteNoOp("00d9", 3); break;
	case 0x00db: g = scenarioSourceAiGraphExecuteNoOp("00db", 3); break;
	case 0x010d: g = scenarioSourceAiGraphExecuteNoOp("010d", 2); break;
	case 0x0100: g = scenarioSourceAiGraphExecuteNoOp("0100", 3); break;
	case 0x0101: g = scenarioSourceAiGraphExecuteNoOp("0101", 3); break;
	case 0x016c: g = scenarioSourceAiGraphExecuteNoOp("016c", 2); break;
	case 0x01bb: g = scenarioSourceAiGraphExecuteNoOp("01bb", 4); break;
	case 0x0007: g = scenarioSourceAiGraphExecuteSetShotList(w(2)); break;
	case 0x01c1: g = scenarioSourceAiGraphExecuteSetPunchDodgeList(w(2)); break;
	case 0x01c2: g = scenarioSourceAiGraphExecuteSetShootingAtMeList(w(2)); break;
	case 0x01c3: g = scenarioSourceAiGraphExecuteSetDarkRoomList(w(2)); break;
	case 0x01c4: g = scenarioSourceAiGraphExecuteSetPlayerDeadList(w(2)); break;
	default: return false;
	}
	*gate = g;
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	return true;
}

} // namespace fuzzlists

#endif
