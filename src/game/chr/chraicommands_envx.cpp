/*
 * The AI commands on room lights, portal flags, the alternative sky, tinted
 * glass and the sky's wind (the rest of the environment family is in
 * chraicommands_env.cpp).
 *
 * A light command's room operand below 10000 is a room number; 10000 and
 * more is 10000 plus a pad id, resolved against the running character to the
 * pad's room (a pad that does not resolve makes the command only advance).
 * Room and portal numbers outside the stage's tables are refused with a
 * warning (the command still advances): scripts come from mods.
 */
#include "chrai_local.h"
#include "game/bg.h"
#include "game/chraction.h"
#include "game/env.h"
#include "game/roomlight.h"
#include "game/setup.h"
#include "game/sky.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

namespace {

constexpr s32 LIGHTOP_ON = 6;
constexpr s32 LIGHTOP_OFF = 7;

} // namespace

extern "C" {

s32 aiSwitchToAltSky(void)
{
	if (!scenarioSourceAiGraphExecuteSwitchToAltSky()) {
		envApplyTransitionFrac(1.0f);
	}
	chraiNext(2);
	return 0;
}

s32 aiSetLights(void)
{
	const u16 operand = chraiWord(2);
	const u8 op = chraiByte(4), to = chraiByte(5), from = chraiByte(6), duration60 = chraiByte(7);
	const s32 roomnum = chrGetPadRoom(g_Vars.chrdata, operand);
	if (roomnum >= g_Vars.roomcount || (roomnum >= 0 && !g_Rooms)) {
		return chraiRefuseCommand("the stage has no such room");
	}
	if (!scenarioSourceAiGraphExecuteSetLights(g_Vars.chrdata, operand, op, to, (s8)from, duration60) && roomnum >= 0) {
		if (op == LIGHTOP_ON) {
			roomSetLightsOn(roomnum, 1);
		} else if (op == LIGHTOP_OFF) {
			roomSetLightsOn(roomnum, 0);
		} else {
			roomSetLightOp(roomnum, op, to, from, duration60);
		}
	}
	chraiNext(11);
	return 0;
}

s32 aiSetTintedGlassEnabled(void)
{
	const u8 on = chraiByte(2);
	if (scenarioSourceAiGraphExecuteSetTintedGlassEnabled(on)) {
		return 0;
	}
	g_TintedGlassEnabled = on;
	chraiNext(3);
	return 0;
}

s32 aiSetWindSpeed(void)
{
	const u8 tenths = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteSetWindSpeed(tenths)) {
		g_SkyWindSpeed = tenths * 0.1f;
	}
	chraiNext(3);
	return 0;
}

s32 aiSetPortalFlag(void)
{
	const s32 portalnum = (s16)chraiWord(2);
	const u8 flags = chraiByte(4);
	// The gate tests the number against the source-built table itself.
	if (!scenarioSourceAiGraphExecuteSetPortalFlag(portalnum, flags)) {
		if (!g_BgPortals || portalnum < 0 || portalnum >= bgGetNumPortals()) {
			return chraiRefuseCommand("the stage has no such portal");
		}
		// Bits are only ever set: a script opens a see-through portal for good.
		g_BgPortals[portalnum].flags |= flags;
	}
	chraiNext(5);
	return 0;
}

} // extern "C"
