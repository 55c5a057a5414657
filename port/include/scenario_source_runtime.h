#ifndef QV_SCENARIO_SOURCE_RUNTIME_H
#define QV_SCENARIO_SOURCE_RUNTIME_H
/*
 * Scenario sources: the public ".qvscenario" package of a stage and the
 * record of the level and mission graphs active for the running stage.
 *
 * A stage finds its scenario entry in the asset catalog (category match,
 * then mode compatibility, then an id derived from the map id); the members
 * of the package are JSON tables read by a small text scanner. The active
 * graph state is one static record, zero until the first activation and
 * reset at the start of every activation; the gates read its node counts,
 * its source paths and its active flag.
 */
#include <stddef.h>
#include "types.h"
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] the active graph state

/* Rows owned by later stages of the subsystem; the record only holds and frees them. */
struct scenario_source_setup_link;
struct scenario_source_volume_row;
struct scenario_source_objective_node;
struct scenario_source_objective_criteria;
struct chrdata;

#define SCENARIO_SOURCE_PATH_MAX 1025
#define SCENARIO_SOURCE_CHR_REFS_MAX 2048
#define SCENARIO_SOURCE_RECORD_REFS_MAX 4096
#define SCENARIO_SOURCE_SPAWNED_CHRS_MAX 512

#define SCENARIO_SOURCE_NODE_KIND_COUNT 426
#define SCENARIO_SOURCE_AI_KIND_COUNT 420
#define SCENARIO_SOURCE_AI_FLAG_COUNT 419
#define SCENARIO_SOURCE_GROUP_COUNT 68

typedef struct scenario_nav_source_counts {
	s32 pads, volumes, waypoints, waygroups, covers, paths;
} scenario_nav_source_counts;

typedef struct scenario_nav_source_hashes {
	char scene[65], collision[65], navigation_ini[65], portals[65], pads[65], spawns[65], volumes[65], waypoints[65],
			waygroups[65], covers[65], paths[65];
} scenario_nav_source_hashes;

typedef struct scenario_source_graph_state {
	char scenario_id[64];
	char level_graph_path[SCENARIO_SOURCE_PATH_MAX];
	char mission_id[64];
	char mission_graph_path[SCENARIO_SOURCE_PATH_MAX];
	char mission_objectives_path[SCENARIO_SOURCE_PATH_MAX];
	char portals_path[SCENARIO_SOURCE_PATH_MAX];
	char pads_path[SCENARIO_SOURCE_PATH_MAX];
	char spawns_path[SCENARIO_SOURCE_PATH_MAX];
	char objects_path[SCENARIO_SOURCE_PATH_MAX];
	char setup_fields_path[SCENARIO_SOURCE_PATH_MAX];
	char ai_lists_path[SCENARIO_SOURCE_PATH_MAX];
	char volumes_path[SCENARIO_SOURCE_PATH_MAX];
	char objectives_path[SCENARIO_SOURCE_PATH_MAX];
	char waypoints_path[SCENARIO_SOURCE_PATH_MAX];
	char waygroups_path[SCENARIO_SOURCE_PATH_MAX];
	char covers_path[SCENARIO_SOURCE_PATH_MAX];
	char paths_path[SCENARIO_SOURCE_PATH_MAX];
	char navigation_ini_path[SCENARIO_SOURCE_PATH_MAX];
	char navmesh_cache_path[SCENARIO_SOURCE_PATH_MAX];
	scenario_nav_source_counts nav_source_counts;
	scenario_nav_source_hashes nav_source_hashes;
	u32 level_graph_size;
	u32 mission_graph_size;
	struct scenario_source_setup_link *setup_links;
	s32 setup_link_count;
	struct scenario_source_volume_row *level_volumes;
	s32 level_volume_count;
	s32 source_setup_chr_count;
	s32 source_setup_chr_ref_count;
	s32 source_setup_chr_refs[SCENARIO_SOURCE_CHR_REFS_MAX];
	s32 source_setup_record_count;
	s32 source_setup_record_ref_count;
	s32 source_setup_record_refs[SCENARIO_SOURCE_RECORD_REFS_MAX];
	struct chrdata *source_spawned_chrs[SCENARIO_SOURCE_SPAWNED_CHRS_MAX];
	s32 source_spawned_chr_count;
	/* One count per node kind, in census order. */
#define QV_SCN_SOURCE_KIND(kind, group, count) s32 count;
#define QV_SCN_AI_KIND(kind, group, count, flag, owns_flag) s32 count;
#include "scenario_source_kinds.def"
	char level_global_settings_scenario[64];
	char level_global_settings_kind[32];
	struct scenario_source_objective_node *mission_objectives;
	struct scenario_source_objective_criteria *mission_objective_criteria;
	s32 mission_objective_nodes;
	s32 mission_objective_criteria_nodes;
	s32 level_graph_active;
	s32 mission_graph_active;
	s32 mission_objective_runtime_active;
	s32 mission_objective_insert_logged;
	s32 mission_objective_evaluate_logged;
	s32 mission_objective_check_logged;
	s32 mission_objective_state_logged;
	s32 mission_objective_object_state_logged;
	u32 setup_link_logged_mask;
	/* One log-once flag per AI kind, in census order (the two target2 kinds share one). */
#define QV_SCN_AI_KIND(kind, group, count, flag, owns_flag) QV_SCN_FLAG_##owns_flag(flag)
#define QV_SCN_FLAG_1(flag) s32 flag;
#define QV_SCN_FLAG_0(flag)
#include "scenario_source_kinds.def"
#undef QV_SCN_FLAG_1
#undef QV_SCN_FLAG_0
	s32 level_volume_eval_logged;
	s32 level_volume_missing_logged;
	s32 level_graph_tick_logged;
	u32 mission_stage_flags;
	s32 mission_stage_flags_valid;
	s32 mission_stage_flags_logged;
	s32 mission_objective_range_warning_logged;
	s32 mission_phase_node_count;
	char mission_phase_state[32];
} scenario_source_graph_state;
typedef scenario_source_graph_state scenario_source_graph_state_t;

extern scenario_source_graph_state s_ActiveScenarioGraphs;

/* One node kind: its text, group (0 none), count member and log-once flag (null for source kinds). */
typedef struct scenario_source_node_kind {
	const char *kind;
	s32 group;
	const char *count_member;
	size_t count_offset;
	const char *flag_member;
	size_t flag_offset;
} scenario_source_node_kind;

/* The 426 kinds in census order. */
const scenario_source_node_kind *scenarioSourceNodeKinds(s32 *outCount);
/* The failure reason of a group (1 to 68), or null. */
const char *scenarioSourceGroupReason(s32 group);
/* The count member of a kind in a record. */
s32 *scenarioSourceNodeCount(scenario_source_graph_state *state, const scenario_source_node_kind *kind);

// [SECTION] stage entry points

const asset_entry *scenarioSourceFindEntryForStage(const catalog_stage_result_t *stage, s32 prefer_mp);
s32 scenarioSourceValidateBackgroundGeometryForStage(const catalog_stage_result_t *stage, s32 prefer_mp);
void scenarioSourceFatalRuntimeFallbackForStage(const catalog_stage_result_t *stage, s32 prefer_mp, const char *payload,
		s32 legacy_id, const char *reason) __attribute__((noreturn));

/* The stage's padfile compiled from its pads and navigation tables (stage pool), or null; *out_size its bytes. */
void *scenarioSourceLoadPadsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size);
/* The 32-bit pad offsets of padfiledata when it is the buffer the last pad load wrote in the wide form, else null
 * with *out_count 0. */
const u32 *scenarioSourcePadsGetWideOffsets(const void *padfiledata, s32 *out_count);
/* The stage's portal table from "portals.json" (stage pool), or null; *out_count the portals. */
void *scenarioSourceLoadPortalsForStage(const catalog_stage_result_t *stage, s32 prefer_mp, s32 *out_count);
/* The stage's tile cache from the room-tagged triangles of its collision mesh (stage pool), or null. */
void *scenarioSourceLoadTilesForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 *out_rooms, s32 *out_tiles);
/* Forgets what the compiled stage tables recorded of the stage pool (the wide pad offsets); called when the stage
 * pool is emptied, so a later buffer at the same address is never taken for a wide padfile. */
void scenarioSourceStageReset(void);
/* Forgets what the AI graph gates cached of the stage's setup stream and tag list; called by the reset above. */
void scenarioSourceAiGraphStageReset(void);

#ifdef __cplusplus
}
#endif

#endif
