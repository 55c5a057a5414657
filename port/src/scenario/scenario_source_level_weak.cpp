/*
 * Null form of the mission step of a level graph activation, for programs
 * that link the level graph without the mission library: no scenario has a
 * mission there, so the mission fields of the active graph state stay zero.
 */
#include "scenario_source_level.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 s_activateMissionGraphForScenario(const asset_entry *scenario)
{
	(void)scenario;
	return 0;
}
