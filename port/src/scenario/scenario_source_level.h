#ifndef QV_SCENARIO_SOURCE_LEVEL_H
#define QV_SCENARIO_SOURCE_LEVEL_H
/*
 * The level graph of a stage's scenario package: its activation (census of
 * the node kinds, identity, table bindings, the generated navigation
 * binding, the trigger volume rows), the trigger volume decisions of the
 * objectives code, the level tick confirmation and the runtime failures.
 */
#include "scenario_source_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct scenario_source_volume_row {
	char id[32];
	char kind[32];
	char shape[16];
	s32 padnum;
	s32 room;
	f32 min[3];
	f32 max[3];
} scenario_source_volume_row;

s32 scenarioSourceActivateGraphsForStage(const catalog_stage_result_t *stage, s32 prefer_mp);
s32 scenarioSourceLevelGraphCheckPadRoom(s32 pad, s32 room, const char *reason, s32 *out_matches);
s32 scenarioSourceLevelGraphRecordTick(const char *reason);

s32 s_bindLevelGraphTablePath(const asset_entry *scenario, const char *graph_text, const char *graph_path,
		const char *key, char *out, size_t out_n);
/* Volume rows from a "volumes.json" text (the loader's steps after the text is read); 1 with a new array (null
 * without rows) and its count, 0 with null and 0. */
s32 s_parseLevelVolumeRows(const char *text, scenario_source_volume_row **out_rows, s32 *out_count);
s32 s_loadLevelVolumeSourceRows(const char *path, scenario_source_volume_row **out_rows, s32 *out_count);
scenario_source_volume_row *s_findLevelVolumeForPad(s32 pad);
s32 s_levelGraphVolumeRuntimeFailure(s32 pad, s32 room, const char *reason);
s32 s_scenarioGraphRuntimeFailure(const char *action, const char *reason);

/* Counts every node kind of the census in text into the state's count members (kinds in census order). */
void s_levelGraphCensus(const char *text, scenario_source_graph_state *state);

s32 s_bindNavigationGenerateSource(const asset_entry *scenario, const char *graph_text, const char *graph_path,
		char *nav_ini_out, size_t nav_ini_out_size, char *nav_cache_out, size_t nav_cache_out_size,
		const char *portals_path, const char *pads_path, const char *spawns_path, const char *volumes_path,
		const char *waypoints_path, const char *waygroups_path, const char *covers_path, const char *paths_path,
		scenario_nav_source_counts *counts_out, scenario_nav_source_hashes *hashes_out);

/* The mission step of a solo activation; 1 when the scenario's mission graph became active. */
s32 s_activateMissionGraphForScenario(const asset_entry *scenario);

#ifdef __cplusplus
}
#endif

#endif
