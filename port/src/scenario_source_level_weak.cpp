/*
 * Stand-in for the mission step of a level graph activation, until mission
 * graphs are built: no scenario has a mission, so the mission fields of the
 * active graph state stay zero.
 */
#include "scenario_source_level.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 s_activateMissionGraphForScenario(const asset_entry *scenario)
{
	STANDIN();
	(void)scenario;
	return 0;
}
