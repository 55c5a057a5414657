#ifndef QV_TESTS_SCENARIO_AI_FUZZ_HUD_H
#define QV_TESTS_SCENARIO_AI_FUZZ_HUD_H
/*
 * The HUD message and vehicle commands for the AI gate fuzz target: their
 * opcodes, and a run of the one at the offset that decodes its operands as
 * its handler does and asks its gate; when the gate leaves the command, it
 * is stepped over. The vehicle commands run with a truck and a helicopter
 * chosen from the step (the world's own when its layout has them, else
 * ones outside the setup rows, or none), taken away again afterwards.
 */
#include "ai_gate_world.h"
#include "game/ailist_bytecode.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace fuzzhud {

inline const uint16_t kOpcodes[] = { 0x00cb, 0x00cc, 0x01a4, 0x00d5, 0x00d6, 0x00d7 };

inline u8 b(s32 n)
{
	return g_Vars.ailist[g_Vars.aioffset + (u32)n];
}

inline s32 w(s32 n)
{
	return (s32)(((u32)b(n) << 8) | b(n + 1));
}

/* The world's first object of the type, else the loose one. */
template <typename T>
T *vehicle(aigate::World &world, u32 type, T *loose)
{
	for (defaultobj *o : world.objects) {
		if (o->type == type) {
			return (T *)o;
		}
	}
	return loose;
}

/* True when the command at the offset is one of these; *gate is its gate's result. */
inline bool run(aigate::World &world, s32 *gate)
{
	static truckobj looseTruck;
	static heliobj looseHeli;
	const u16 op = (u16)w(0);
	if (op != 0x00cb && op != 0x00cc && op != 0x01a4 && op != 0x00d5 && op != 0x00d6 && op != 0x00d7) {
		return false;
	}
	chrdata *c = g_Vars.chrdata;
	const u32 pick = g_Vars.aioffset + (c ? 0u : 1u) + (g_Vars.hovercar ? 2u : 0u);
	looseTruck = truckobj();
	looseTruck.base.type = OBJTYPE_TRUCK;
	looseHeli = heliobj();
	looseHeli.base.type = OBJTYPE_HELI;
	g_Vars.truck = (pick & 1) ? vehicle(world, OBJTYPE_TRUCK, &looseTruck) : (pick & 4) ? &looseTruck : nullptr;
	g_Vars.heli = (pick & 2) ? vehicle(world, OBJTYPE_HELI, &looseHeli) : (pick & 8) ? &looseHeli : nullptr;
	s32 g = 0;
	switch (op) {
	case 0x00cb: g = scenarioSourceAiGraphExecuteShowHudmsg(c, b(2), w(3)); break;
	case 0x00cc: g = scenarioSourceAiGraphExecuteShowHudmsgTopMiddle(c, b(2), w(3), b(5)); break;
	case 0x01a4: g = scenarioSourceAiGraphExecuteShowHudmsgMiddle(c, b(2), b(3), w(4)); break;
	case 0x00d5: g = scenarioSourceAiGraphExecuteHovercarBeginPath(b(2)); break;
	case 0x00d6: g = scenarioSourceAiGraphExecuteSetVehicleSpeed(w(2), w(4)); break;
	default: g = scenarioSourceAiGraphExecuteSetRotorSpeed(w(2), w(4)); break;
	}
	g_Vars.truck = nullptr;
	g_Vars.heli = nullptr;
	if (!g) {
		g_Vars.aioffset += chraiGetCommandLength(g_Vars.ailist, g_Vars.aioffset);
	}
	*gate = g;
	return true;
}

} // namespace fuzzhud

#endif
