#ifndef QV_TESTS_SCENARIO_AI_FUZZ_SPAWN_H
#define QV_TESTS_SCENARIO_AI_FUZZ_SPAWN_H
/*
 * The spawning and equipment commands for the AI gate fuzz target (a
 * character spawned at a pad or beside another, a weapon and a hat, a
 * monitor's image, an object's animation, a door opened at once): their
 * opcodes, and a run of the one at the offset that decodes its operands as
 * its handler does and asks its gate; when the gate leaves the command, it
 * is stepped over. An object animation with a negative number or a tag
 * past the stage's tags is refused before the gate is asked, as its handler
 * does (the handler's bound on the animation table is left to the gate's
 * catalog check, so the gate sees every number).
 */
#include <stdio.h>

#include "assetcatalog.h"
#include "game/ailist_bytecode.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzspawn {

inline const uint16_t kOpcodes[] = { 0x00c6, 0x00c7, 0x00c8, 0x00c9, 0x00da, 0x0112, 0x00e8 };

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

/* Bodies 0 to 7 in the catalog, so that spawns get past their ids. */
inline void registerBodies()
{
	for (s32 n = 0; n < 8; n++) {
		char id[32];
		snprintf(id, sizeof(id), "fuzz:body_%d", n);
		assetCatalogRegister(id, ASSET_BODY)->runtime_index = n;
	}
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(s32 *gate)
{
	chrdata *c = g_Vars.chrdata;
	s32 g = 0;
	switch ((u16)w(0)) {
	case 0x00c6:
		g = scenarioSourceAiGraphExecuteSpawnChrAtPad(c, b(2), (s8)b(3), (s32)w(4), (u16)w(6), l(8), b(12));
		break;
	case 0x00c7: g = scenarioSourceAiGraphExecuteSpawnChrAtChr(c, b(2), (s8)b(3), b(4), (u16)w(5), l(7), b(11)); break;
	case 0x00c8: g = scenarioSourceAiGraphExecuteTryEquipWeapon(w(2), b(4), l(5), b(9)); break;
	case 0x00c9: g = scenarioSourceAiGraphExecuteTryEquipHat(w(2), l(4), b(8)); break;
	case 0x00da: g = scenarioSourceAiGraphExecuteSetObjImage(b(2), b(3), b(4)); break;
	case 0x0112:
		if ((s16)w(2) >= 0 && (b(4) == 255 || b(4) < g_NumTags)) {
			g = scenarioSourceAiGraphExecuteObjectDoAnimation((s16)w(2), b(4), b(5), (s32)w(6));
		}
		break;
	case 0x00e8: g = scenarioSourceAiGraphExecuteSetDoorOpen(b(2)); break;
	default: return false;
	}
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzspawn

#endif
