#ifndef QV_SCENARIO_SOURCE_MISSION_H
#define QV_SCENARIO_SOURCE_MISSION_H
/*
 * The mission of a solo stage's scenario: the mission search, the mission
 * graph's objectives path, the two formats of the objectives table with
 * their difficulty masks, the mission step of an activation, and the
 * objective graph runtime the objectives code reports into.
 */
#include "scenario_source_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

struct objective;

typedef struct scenario_source_objective_node {
	char objective_id[32];
	char graph_node[96];
	char text_token[64];
	char difficulty_mask[32];
	u32 difficulty_bits;
	s32 criteria_start;
	s32 criteria_count;
	s32 inserted;
} scenario_source_objective_node;

typedef struct scenario_source_objective_criteria {
	char objective_id[32];
	char kind[64];
	char graph_node[96];
	char operand_kind[48];
	char target_ref[32];
	char target_record_ref[32];
	char pad_ref[32];
	char state_ref[64];
	u8 type;
	u32 stage_flag_mask;
	s32 tag_id;
	s32 pad;
	s32 match_value;
	s32 initial_status;
	s32 runtime_status;
	s32 runtime_status_valid;
	s32 runtime_object_state_valid;
	s32 runtime_object_present;
	s32 runtime_object_healthy;
	s32 runtime_object_held_by_player;
	s32 objective_index;
	s32 matched;
	const void *runtime_criteria;
} scenario_source_objective_criteria;

/* The copy of a criterion row handed to a caller. */
typedef struct scenario_source_objective_operand {
	u8 type;
	u32 stage_flag_mask;
	s32 tag_id;
	s32 pad;
	s32 match_value;
	s32 initial_status;
	s32 runtime_status;
	s32 runtime_status_valid;
	s32 runtime_object_state_valid;
	s32 runtime_object_present;
	s32 runtime_object_healthy;
	s32 runtime_object_held_by_player;
} scenario_source_objective_operand;

typedef struct scenario_source_mission_match {
	const asset_entry *scenario;
	const asset_entry *archive_match;
	const asset_entry *graph_match;
	char scenario_slug[64];
} scenario_source_mission_match;

// [SECTION] the mission and its paths (scenario_source_mission.cpp)

const asset_entry *s_findMissionForScenario(const asset_entry *scenario);
void s_matchMissionEntry(const asset_entry *entry, void *userdata);
s32 s_missionGraphMentionsScenario(const asset_entry *mission, const char *scenario_id);
s32 s_missionGraphMemberPath(const asset_entry *mission, const char *member, char *out, size_t out_n);
s32 s_bindMissionGraphObjectivesPath(const asset_entry *mission, const char *graph_text, char *out, size_t out_n);
/* The non-overlapping occurrences of the phase node kind in a mission graph text. */
s32 s_countMissionPhaseNodes(const char *graph_text);

// [SECTION] objectives tables (scenario_source_mission_rows.cpp)

s32 s_parseDifficultyMask(const char *value, u32 *out);
/* The native command type of a criterion kind ("objective_" and a name), 0 when it is none. */
u8 s_objectiveCriterionKindType(const char *kind);
s32 s_objectiveCriterionUsesGraphStatus(u8 type);
s32 s_objectiveCriterionUsesObjectState(u8 type);

typedef struct scenario_source_objective_rows {
	scenario_source_objective_node *objectives;
	s32 objective_count;
	s32 objective_capacity;
	scenario_source_objective_criteria *criteria;
	s32 criteria_count;
	s32 criteria_capacity;
	s32 current; /* the objective row new criteria belong to, -1 before the first */
} scenario_source_objective_rows;

s32 s_addMissionObjectiveSourceRow(const char *objective_id, const char *kind, const char *text_token,
		const char *difficulty_mask, const char *graph_node, const char *operand_kind, const char *target_ref,
		const char *target_record_ref, const char *pad_ref, const char *state_ref, const char *match_value,
		s32 initial_status, const char *graph_text, scenario_source_objective_rows *rows);
/* The rows of a table text in either format (the loader's steps after the text is read). */
s32 s_parseMissionObjectiveSourceRows(const char *text, const char *graph_text,
		scenario_source_objective_node **out_objectives, s32 *out_objective_count,
		scenario_source_objective_criteria **out_criteria, s32 *out_criteria_count);
s32 s_loadMissionObjectiveSourceRows(const char *path, const char *graph_text,
		scenario_source_objective_node **out_objectives, s32 *out_objective_count,
		scenario_source_objective_criteria **out_criteria, s32 *out_criteria_count);

// [SECTION] the objective graph runtime (scenario_source_mission_runtime.cpp)

/* Binds a native objective to its rows; the walk never passes stream_end (null: the current setup stream's end). */
s32 s_missionObjectiveGraphInsert(const struct objective *objective, const u8 *stream_end);
s32 s_missionObjectiveGraphRecordObjectState(s32 tag_id, s32 present, s32 healthy, s32 held_by_player);
s32 s_missionObjectiveGraphRecordStageFlags(u32 flags);
s32 s_missionObjectiveGraphGetOperand(s32 index, s32 criterion_index, scenario_source_objective_operand *out);
s32 s_missionObjectiveGraphRuntimeFailure(const char *action, s32 index, const char *reason);

#ifdef __cplusplus
}
#endif

#endif
