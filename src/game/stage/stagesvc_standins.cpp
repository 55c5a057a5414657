/*
 * Weak stand-ins for what the stage services call of subsystems not built
 * yet: removing a character and freeing its prop. Each goes when its owner
 * brings the real one. Also null forms of the scenario runtime's tile
 * compiler and fatal fall-back for executables without the scenario
 * library (no stage has a tile source there), and of the objective graph's
 * record of the stage flags for those without the mission library.
 */
#include "game/chrmgr.h"
#include "scenario_source_runtime.h"
#include "standin.h"
#include "system.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK void chrRemove(prop *prop, s32 delete_)
{
	LINK_FALLBACK();
	(void)prop;
	(void)delete_;
}

/* Null form for programs without the mission library: no mission graph records the flags there. */
QV_WEAK void scenarioSourceObjectiveGraphRecordStageFlags(u32 flags)
{
	(void)flags;
}

QV_WEAK void *scenarioSourceLoadTilesForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 *out_rooms, s32 *out_tiles)
{
	(void)stage;
	(void)prefer_mp;
	*out_size = 0;
	*out_rooms = 0;
	*out_tiles = 0;
	return nullptr;
}

QV_WEAK void scenarioSourceFatalRuntimeFallbackForStage(const catalog_stage_result_t *stage, s32 prefer_mp,
		const char *payload, s32 legacy_id, const char *reason)
{
	(void)stage;
	(void)prefer_mp;
	sysFatalError("SCENARIO.SOURCE: stage has no %s source (legacy %d): %s", payload, legacy_id, reason);
}
