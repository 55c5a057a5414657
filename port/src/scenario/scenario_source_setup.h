#ifndef QV_SCENARIO_SOURCE_SETUP_H
#define QV_SCENARIO_SOURCE_SETUP_H
/*
 * The stage setup compiled from a scenario package: the table of setup
 * records that "setup.fields.json" and "objects.json" fill, the field
 * appliers, the AI lists of "ai/ailists.json", the setup behaviour links
 * and the stage setup block laid out from all of them.
 */
#include "scenario_source_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SETUP_RECORD_ID_MAX 32
#define SETUP_ERROR_MAX 192
#define SETUP_END_COMMAND_TYPE 52

// [SECTION] setup records and the setup table (scenario_source_setup.cpp)

/* Formats into error (n bytes, cut) only while it is empty: the first error wins; null arguments print empty. */
void s_setFirstError(char *error, size_t n, const char *format, const char *a, const char *b);
/* Checks a member's opening: 0 when its "schema" is schema and its "rows" an array (*out_end the text's end),
 * 1 for a bad schema, 2 for missing rows. */
s32 s_sourceTableOpens(const char *text, const char *schema, const char **out_end);

typedef struct scenario_source_setup_record {
	char id[SETUP_RECORD_ID_MAX];
	char kind[64];
	u8 type;
	s32 order;
	u8 *bytes;
	u32 len;
} scenario_source_setup_record;

typedef struct scenario_source_setup_table {
	scenario_source_setup_record *records;
	s32 count;
	s32 capacity;
	char error[SETUP_ERROR_MAX];
	/* The id index beside the records (owned; dropped when the table is sorted or freed). */
	void *index;
} scenario_source_setup_table;

s32 s_setupKindToObjType(const char *kind, u8 *out_type);
/* The kind of a type, or null. */
const char *s_setupKindForType(u8 type);
u32 s_setupCommandLengthBytesForType(u8 type);
s32 s_setupObjTypeHasDefaultBase(u8 type);
scenario_source_setup_record *s_setupFindOrAddRecord(scenario_source_setup_table *table, const char *record_id,
		const char *kind, s32 default_order);
void s_setupInitRecordBytes(scenario_source_setup_record *record);
s32 s_setupWriteRaw(scenario_source_setup_record *record, u32 offset, const void *source, u32 size);
s32 s_setupWriteU8(scenario_source_setup_record *record, u32 offset, u32 value);
s32 s_setupWriteS8(scenario_source_setup_record *record, u32 offset, s32 value);
s32 s_setupWriteU16(scenario_source_setup_record *record, u32 offset, u32 value);
s32 s_setupWriteS16(scenario_source_setup_record *record, u32 offset, s32 value);
s32 s_setupWriteU32(scenario_source_setup_record *record, u32 offset, u32 value);
s32 s_setupWriteS32(scenario_source_setup_record *record, u32 offset, s32 value);
s32 s_setupWriteF32(scenario_source_setup_record *record, u32 offset, f32 value);
s32 s_setupWriteVehicleAilistRef(scenario_source_setup_record *record, u32 list_id);
s32 s_setupRecordOrderFromId(const char *record_id, s32 fallback_order);
s32 s_setupRecordRefOffset(const scenario_source_setup_record *record, const char *ref_record_id, s32 *out);
s32 s_setupWriteRecordRefS16(scenario_source_setup_record *record, u32 offset, const char *ref_record_id);
s32 s_setupWriteRecordRefS32(scenario_source_setup_record *record, u32 offset, const char *ref_record_id);
int s_setupCompareRecords(const void *a, const void *b);
/* Sorts the records (order, then id) and checks that the orders are then 0 ... n-1, each once; 0 with the
 * table's error otherwise. */
s32 s_setupSortTable(scenario_source_setup_table *table);
void s_setupFreeTable(scenario_source_setup_table *table);
void s_setupTableSetError(scenario_source_setup_table *table, const char *format, const char *a, const char *b);
s32 s_setupParseFieldsJson(const char *text, scenario_source_setup_table *table);

// [SECTION] field application (scenario_source_setup_fields.cpp)

s32 s_parseFloat(const char *value, f32 *out);
s32 s_setupResolveModelnum(const char *catalog_id, s32 *out);
s32 s_setupResolveWeaponnum(const char *catalog_id, s32 *out);
s32 s_setupResolveBodyNum(const char *catalog_id, s32 *out);
s32 s_setupResolveHeadNum(const char *catalog_id, s32 *out);
s32 s_setupResolveWeaponSelector(const char *value, s32 *out);
const char *s_setupFieldAfterPrefix(const char *field, const char *prefix);
s32 s_setupApplyKnownField(scenario_source_setup_table *table, scenario_source_setup_record *record, const char *field,
		const char *type, const char *value, const char *catalog_id, const char *ref_record_id);
s32 s_setupApplyDefaultField(scenario_source_setup_record *record, const char *field, const char *type,
		const char *value, const char *catalog_id);
s32 s_setupApplyCharacterField(scenario_source_setup_record *record, const char *field, const char *type,
		const char *value, const char *catalog_id);

/* One row of the field table, for walking every place: its type (0 for the object header fields), name, reader
 * (0 integer, 1 unsigned, 2 float, 3 reference, 4 record reference, 5 tag, 6 holograph object, 7 stage flag),
 * place and width, and shape (0 the name, 1 "[i]" below count, 2 "[r][c]", 3 ".x" to ".z"). */
typedef struct scenario_source_field_place {
	u8 type;
	const char *name;
	s32 reader;
	u32 offset, size;
	s32 shape;
	u32 count;
} scenario_source_field_place;

s32 s_setupFieldPlaceCount(void);
s32 s_setupFieldPlaceAt(s32 index, scenario_source_field_place *out);

// [SECTION] AI lists (scenario_source_ailists.cpp)

typedef struct scenario_source_ai_command {
	u16 opcode;
	u8 *operands;
	u32 operand_count;
} scenario_source_ai_command;

typedef struct scenario_source_ai_list {
	char ref[32];
	s32 id;
	scenario_source_ai_command *commands;
	s32 count;
	s32 capacity;
	u32 byte_count;
} scenario_source_ai_list;

typedef struct scenario_source_ai_table {
	scenario_source_ai_list *lists;
	s32 count;
	s32 capacity;
	u32 byte_count;
	char error[SETUP_ERROR_MAX];
} scenario_source_ai_table;

s32 s_loadAiListSourceJson(const char *text, scenario_source_ai_table *table);
scenario_source_ai_list *s_aiFindOrAddList(scenario_source_ai_table *table, const char *ref, s32 id);
s32 s_aiAppendCommand(scenario_source_ai_table *table, scenario_source_ai_list *list, scenario_source_ai_command *cmd);
s32 s_aiParseOperandsJsonArray(const char *start, const char *end, const char *key, u8 **out_bytes, u32 *out_count);
s32 s_aiApplyCatalogOperands(scenario_source_ai_table *table, scenario_source_ai_command *cmd, const char *model_id,
		const char *weapon_id, const char *body_id, const char *head_id);
void s_aiFreeTable(scenario_source_ai_table *table);
void s_aiTableSetError(scenario_source_ai_table *table, const char *format, const char *a, const char *b);
/* The list's stream (opcodes high byte first) into out, which holds its byte_count bytes. */
void s_aiWriteListBytes(const scenario_source_ai_list *list, u8 *out);

// [SECTION] behaviour links (scenario_source_setup_links.cpp)

typedef struct scenario_source_setup_link {
	char record_id[32];
	char kind[64];
	u8 type;
	s32 order;
	s32 target[3];
	s32 aux[2];
	s32 matched;
} scenario_source_setup_link;

const char *s_setupBehaviorLinkKindForType(u8 type);
u32 s_setupBehaviorLinkLogBit(u8 type);
s32 s_setupReadS16Field(const scenario_source_setup_record *record, u32 offset, s32 *out);
s32 s_setupReadS32Field(const scenario_source_setup_record *record, u32 offset, s32 *out);
s32 s_setupTargetOrderFromS16(const scenario_source_setup_record *record, u32 offset, s32 optional_zero, s32 *out);
s32 s_setupTargetOrderFromS32(const scenario_source_setup_record *record, u32 offset, s32 optional_zero, s32 *out);
s32 s_setupFillBehaviorLink(const scenario_source_setup_record *record, scenario_source_setup_link *link);
const scenario_source_setup_record *s_setupFindRecordByOrder(const scenario_source_setup_table *table, s32 order);
s32 s_setupValidateBehaviorLinkTarget(const scenario_source_setup_table *table, const scenario_source_setup_link *link,
		const char *source_path, const char *field, s32 target_order, s32 optional, s32 expected_type);
s32 s_setupValidateBehaviorLinkSourceTargets(const scenario_source_setup_table *table,
		const scenario_source_setup_link *link, const char *source_path);
s32 s_setupCollectBehaviorLinkSource(const asset_entry *scenario, const char *source_path,
		const scenario_source_setup_table *table);
s32 s_setupBehaviorLinkTargetsMatch(const scenario_source_setup_link *link, const s32 targets[3], const s32 aux[2]);
void s_setupClearBehaviorLinks(void);
s32 s_setupGraphValidateBlockedPathWaypoints(u8 type, s32 record_index, s32 waypoint1, s32 waypoint2);
s32 s_setupGraphRuntimeFailure(u8 type, s32 record_index, const char *reason);
s32 scenarioSourceSetupGraphRecordBehaviorLink(s32 type, s32 record_index, s32 target0, s32 target1, s32 target2,
		s32 aux0, s32 aux1);

// [SECTION] objects and the stage setup block (scenario_source_setup_block.cpp)

s32 s_setupApplyObjectsJson(const char *text, scenario_source_setup_table *table);
void *s_setupBuildStageBlock(const scenario_source_setup_table *table, const scenario_source_spawn_table_t *spawns,
		const scenario_source_ai_table *ai, const scenario_source_path_table_t *paths, const char *scenario_id,
		u32 *out_size);
void s_activeGraphSetSourceSetupChrRefs(const scenario_source_setup_table *table);
enum {
	SETUP_MEMBER_FIELDS,
	SETUP_MEMBER_OBJECTS,
	SETUP_MEMBER_SPAWNS,
	SETUP_MEMBER_PATHS,
	SETUP_MEMBER_AILISTS,
	SETUP_MEMBER_COUNT
};

/* The member texts of one compile (null: missing) and their paths for the log. */
typedef struct scenario_source_setup_members {
	const char *text[SETUP_MEMBER_COUNT];
	const char *path[SETUP_MEMBER_COUNT];
} scenario_source_setup_members;

/* The compile of loaded members; record_state 0 leaves the active graph state alone. */
void *s_scenarioSourceCompileSetupMembers(const asset_entry *scenario, const catalog_stage_result_t *stage,
		const scenario_source_setup_members *members, u32 *out_size, s32 record_state);
/* The compile; record_state 0 leaves the active graph state (links and source counts) alone. */
void *s_scenarioSourceCompileSetup(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 record_state);
void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size);

#ifdef __cplusplus
}
#endif

#endif
