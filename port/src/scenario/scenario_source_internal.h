#ifndef QV_SCENARIO_SOURCE_INTERNAL_H
#define QV_SCENARIO_SOURCE_INTERNAL_H
/*
 * Helpers shared by the readers of scenario packages: member paths, member
 * loading and hashing, the JSON text scanner, the reference and number
 * readers, the spawn and path tables, and the graph text utilities.
 *
 * The scanner searches text; it builds no tree. A "range" is a start and an
 * end pointer into one NUL-terminated text, and every search stays inside
 * its range (rows that lack an optional key cost their own length only).
 */
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "scenario_source_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct scenario_source_match {
	const catalog_stage_result_t *stage;
	s32 desired_mode;
	const asset_entry *category_exact;
	const asset_entry *exact;
	const asset_entry *category_fallback;
	const asset_entry *fallback;
} scenario_source_match;

// [SECTION] packages and member paths (scenario_source.cpp)

const asset_entry *s_findScenarioForStage(const catalog_stage_result_t *stage, s32 prefer_mp);
const asset_entry *s_findScenarioByDerivedStageId(const catalog_stage_result_t *stage);
void s_matchScenarioEntry(const asset_entry *entry, void *userdata);
void s_catalogIdToFilenameSlug(const char *id, char *out, size_t out_n);
void s_copyMemberPath(char *out, size_t out_n, const char *archive_member_path, const char *fallback_member);
s32 s_scenarioMemberPath(const asset_entry *scenario, const char *member, char *out, size_t out_n);
s32 s_graphMemberPath(const asset_entry *scenario, const char *member, char *out, size_t out_n);
s32 s_scenarioDeclaredOrMemberPath(const asset_entry *scenario, const char *declared_path, const char *fallback_member,
		char *out, size_t out_n);
s32 s_scenarioSetupFieldsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioObjectsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioSpawnsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioAiListsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioPathsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioPortalsPath(const asset_entry *scenario, char *out, size_t out_n);
s32 s_scenarioPadsPath(const asset_entry *scenario, char *out, size_t out_n);

char *s_loadOptionalText(const char *path, u32 *out_size);
s32 s_hashSourceFileHex(const char *path, char *out_hash);
void s_hashSourceTextHex(const char *text, size_t size, char *out_hash);
/* The text of a stage's member (path_of gives its path); null when the stage has no scenario (silently) or the
 * member is missing or empty (logged as "missing public <member>"). *out_scenario is set once a path is formed. */
char *s_loadStageMember(const catalog_stage_result_t *stage, s32 prefer_mp,
		s32 (*path_of)(const asset_entry *, char *, size_t), const char *member, const asset_entry **out_scenario,
		char *path, size_t path_n);
/* The id of the stage's catalog entry for log lines, "?" without one. */
const char *s_stageIdText(const catalog_stage_result_t *stage);
void s_copyString(char *out, size_t out_n, const char *value);
s32 s_startsWith(const char *value, const char *prefix);

// [SECTION] JSON text scanner (scenario_source.cpp)

const char *s_jsonFindKeyInRange(const char *start, const char *end, const char *key);
const char *s_jsonValueAfterKey(const char *start, const char *end, const char *key);
s32 s_jsonReadStringValue(const char *start, const char *end, const char *key, char *out, size_t out_n);
void s_jsonReadOptionalStringValue(const char *start, const char *end, const char *key, char *out, size_t out_n);
const char *s_jsonFindObjectEnd(const char *open, const char *end);
char *s_jsonObjectForKeyOccurrence(const char *text, const char *key_pos);
s32 s_jsonStringValueForKey(const char *text, const char *key, char *out, size_t out_n);
s32 s_countTextOccurrences(const char *text, const char *needle);
char *s_nextLine(char **cursor);
char *s_nextField(char **cursor);

// [SECTION] references, numbers and source tables (scenario_source_tables.cpp)

#define SCENARIO_SEGMENT_INDEX_MASK 0x3fffu
#define SCENARIO_SEGMENT_OUTWARD 0x4000u
#define SCENARIO_SEGMENT_INWARD 0x8000u

typedef struct scenario_source_segment_list_t {
	u32 *values;
	s32 count;
} scenario_source_segment_list_t;

typedef struct scenario_source_spawn_row_t {
	s32 padnum;
	s32 team;
} scenario_source_spawn_row_t;

/* The starting weapons and ammunition a stage gives (intro rows of "spawns.json"): the words of intro weapon and
 * ammo commands, laid after the spawn commands. */
#define SCENARIO_INTRO_MAX_WORDS 256

typedef struct scenario_source_spawn_table_t {
	scenario_source_spawn_row_t *rows;
	s32 count;
	s32 capacity;
	char error[192];
	s32 intro[SCENARIO_INTRO_MAX_WORDS];
	s32 intro_count;
} scenario_source_spawn_table_t;

typedef struct scenario_source_path_row_t {
	s32 id;
	u32 flags;
	s32 *pads;
	u32 *pad_segments;
	s32 pad_count;
} scenario_source_path_row_t;

typedef struct scenario_source_path_table_t {
	scenario_source_path_row_t *rows;
	s32 count;
	s32 capacity;
	char error[192];
} scenario_source_path_table_t;

s32 s_parseIndexedRef(const char *text);
s32 s_parseRoomRef(const char *text);
s32 s_parseInteger(const char *text, s32 *out);
s32 s_parseU32Value(const char *text, u32 *out);
s32 s_jsonReadS32Value(const char *start, const char *end, const char *key, s32 *out);
s32 s_jsonReadU32Value(const char *start, const char *end, const char *key, u32 *out);
s32 s_parseStageFlagRef(const char *value, u32 *out);
s32 s_jsonReadFloatArray3Value(const char *start, const char *end, const char *key, f32 *out);
/* Three finite numbers between '[' and ']' at p (white space around each, commas between); the byte after the
 * ']', or null (numbers read before a failure stay written). */
const char *s_readFloat3(const char *p, const char *end, f32 *out);
s32 s_parseSegmentToken(const char *text, const char *prefix, u32 *out);
s32 s_parsePathPadJsonArray(const char *start, const char *end, const char *key, s32 **out_pads, u32 **out_segments,
		s32 *out_count);
s32 s_parseSegmentJsonArray(const char *start, const char *end, const char *key, const char *prefix,
		scenario_source_segment_list_t *out_list);

s32 s_loadSpawnSourceRows(const char *text, scenario_source_spawn_table_t *table);
s32 s_loadPathSourceRows(const char *text, scenario_source_path_table_t *table);
void s_spawnFreeTable(scenario_source_spawn_table_t *table);
void s_freePathTable(scenario_source_path_table_t *table);
s32 s_countPathRowsWithFlag(const scenario_source_path_table_t *table, u32 flag);
s32 s_spawnAppendRow(scenario_source_spawn_table_t *table, s32 padnum, s32 team);
/* Appends one intro command of four words (kind, two operands, selector 0); 0 when the table is full. */
s32 s_spawnAppendIntro(scenario_source_spawn_table_t *table, s32 kind, s32 a, s32 b);
/* Appends one intro command of n words (its command number first); 0 when the table has no room. */
s32 s_spawnAppendIntroWords(scenario_source_spawn_table_t *table, const s32 *words, s32 n);
s32 s_pathAppendRow(scenario_source_path_table_t *table, scenario_source_path_row_t *row);
void s_spawnTableSetError(scenario_source_spawn_table_t *table, const char *format, const char *a, const char *b);
void s_pathTableSetError(scenario_source_path_table_t *table, const char *format, const char *a);

// [SECTION] active graph state and graph texts (scenario_source_graph.cpp)

void s_resetActiveScenarioGraphs(void);
void s_freeMissionObjectiveSourceRows(struct scenario_source_objective_node *objectives,
		struct scenario_source_objective_criteria *criteria);
/* The record side of filling the source setup references from a compiled setup table: begin zeroes the four
 * fields, each record then adds its order and, for a character record (is_chr), its character number. */
void s_activeGraphBeginSourceSetupRefs(void);
void s_activeGraphAddSourceSetupRecord(s32 order, s32 is_chr, s32 chrnum);
s32 s_sourceSetupContainsChrnum(s32 chrnum);
s32 s_sourceSetupContainsRecordOrder(s32 order);
s32 s_activeGraphPathForScenario(const asset_entry *scenario, const char *path, char *out, size_t out_n);

char *s_loadGraphText(const char *path, u32 *out_size);
s32 s_validateGraphText(asset_type_e type, const char *asset_id, const char *path, const char *text, const char *schema,
		const char *required_ref);
void s_graphFailure(asset_type_e type, const char *asset_id, const char *path, const char *reason);
s32 s_countAndHashSourceJsonRows(const char *path, const char *schema_name, s32 *out_rows, char *out_hash);
/* The row count of a loaded table text (NUL after size bytes): 1 when its "schema" is schema_name and its "rows"
 * array holds only objects up to its end, else 0 with 0 rows. */
s32 s_countSourceJsonRowsText(const char *text, size_t size, const char *schema_name, s32 *out_rows);


// [SECTION] pads and navigation tables (scenario_source_pads.cpp)

typedef struct scenario_source_pad_row_t {
	s32 room;
	s32 liftnum;
	u32 flags;
	f32 pos[3];
	f32 up[3];
	f32 look[3];
	f32 bbox[6]; /* xmin, xmax, ymin, ymax, zmin, zmax */
} scenario_source_pad_row_t;

typedef struct scenario_source_waypoint_row_t {
	s32 padnum;
	s32 groupnum;
	s32 step;
	scenario_source_segment_list_t neighbours;
} scenario_source_waypoint_row_t;

typedef struct scenario_source_waygroup_row_t {
	s32 step;
	scenario_source_segment_list_t waypoints;
	scenario_source_segment_list_t neighbours;
} scenario_source_waygroup_row_t;

typedef struct scenario_source_cover_row_t {
	f32 pos[3];
	f32 look[3];
	u32 flags;
} scenario_source_cover_row_t;

typedef struct scenario_source_navigation_t {
	scenario_source_waypoint_row_t *waypoints;
	s32 waypoint_count;
	scenario_source_waygroup_row_t *waygroups;
	s32 waygroup_count;
	scenario_source_cover_row_t *covers;
	s32 cover_count;
} scenario_source_navigation_t;

/* Null on any failure; a valid table without rows gives a (non-null) array of zero rows. */
scenario_source_pad_row_t *s_parsePadsJson(const char *text, s32 *out_count);
s32 s_parseWaypointsJson(const char *text, scenario_source_navigation_t *nav);
s32 s_parseWaygroupsJson(const char *text, scenario_source_navigation_t *nav);
s32 s_parseCoversJson(const char *text, scenario_source_navigation_t *nav);
void s_freeNavigation(scenario_source_navigation_t *nav);
s32 s_countNavigationWaypointNeighbourRefs(const scenario_source_navigation_t *nav);
s32 s_countNavigationWaypointEdges(const scenario_source_navigation_t *nav);
s32 s_countNavigationWaygroupNeighbourRefs(const scenario_source_navigation_t *nav);
s32 s_countNavigationBranchWaypoints(const scenario_source_navigation_t *nav);
s32 s_countNavigationDirectionalSegments(const scenario_source_navigation_t *nav);

// [SECTION] generated navigation and navigation loading (scenario_source_nav.cpp)

#define SCENARIO_NAV_GENERATE_MAX_PADS 16384

s32 s_generateNavigationTablesFromPads(const scenario_source_pad_row_t *pads, s32 pad_count,
		const scenario_source_path_table_t *path_table, scenario_source_navigation_t *nav);
s32 s_generateNavigationWaygroupsFromEdges(scenario_source_navigation_t *nav);
s32 s_generatedNavigationAddEdge(scenario_source_navigation_t *nav, s32 a, s32 b, u32 flags);
s32 s_segmentListAppendOrMerge(scenario_source_segment_list_t *list, u32 value);
u32 s_reverseSegmentFlags(u32 value);
/* The references between the three tables: a waypoint's neighbours and group, a waygroup's members and
 * neighbours must name rows of their tables. 0 after logging the first bad reference. */
s32 s_checkNavigationReferences(const scenario_source_navigation_t *nav, const char *waypoints_path,
		const char *waygroups_path);
s32 s_loadNavigationTables(const asset_entry *scenario, const scenario_source_pad_row_t *pads, s32 pad_count,
		const char *pads_path, scenario_source_navigation_t *nav);

// [SECTION] the source padfile (scenario_source_pads_file.cpp)

#define SCENARIO_PADFILE_HEADER_SIZE 32
#define SCENARIO_PAD_RECORD_SIZE 64
#define SCENARIO_PADFILE_NARROW_MAX 65535

void *s_buildPadfile(const scenario_source_pad_row_t *rows, s32 row_count, const scenario_source_navigation_t *nav,
		u32 *out_size);
void s_writePadRecord(u8 *dst, const scenario_source_pad_row_t *row);
u32 s_scenarioPadFlags(u32 flags);
u8 *s_writeFloat(u8 *cursor, f32 value);
u64 s_alignSize(u64 size, u64 alignment);
void s_clearSourceWidePadOffsets(void);

// [SECTION] portals and the tile cache (scenario_source_portal.cpp, scenario_source_tiles.cpp)

#define SCENARIO_PORTAL_MAX_VERTICES 32
#define SCENARIO_PORTAL_TABLE_MAX 65535
#define SCENARIO_TILE_STRIDE 52

typedef struct scenario_source_portal_row_t {
	s32 room1;
	s32 room2;
	u32 flags;
	s32 vertex_count;
	f32 vertices[SCENARIO_PORTAL_MAX_VERTICES][3];
} scenario_source_portal_row_t;

scenario_source_portal_row_t *s_parsePortalsJson(const char *text, s32 *out_count);
s32 s_parsePortalVerticesJson(const char *start, const char *end, scenario_source_portal_row_t *row);
/* The native table of the rows (size rounded up to 16, zero-filled) from the stage pool; null when it would exceed
 * 65,535 bytes or the pool cannot give it (*out_size then holds the size it would need, 0 for a bad room). */
void *s_buildPortalTable(const scenario_source_portal_row_t *rows, s32 count, const char *scenario_id, u32 *out_size);
u32 s_sourceTileStride(void);
void s_sourceTileSetBounds(u8 *tile);
/* The tile cache of a mesh, from the stage pool; null when the mesh has no room-tagged triangle or the cache
 * cannot be given (logged with the scenario id). */
void *s_buildTileCache(const struct colmesh *mesh, const char *scenario_id, u32 *out_size, s32 *out_rooms,
		s32 *out_tiles);

#ifdef __cplusplus
}

/* Scanning helpers of the table readers. */
namespace scnsrc {

inline const char *s_skipBlanks(const char *p, const char *end, s32 commas)
{
	while (p < end && *p && (isspace((unsigned char)*p) || (commas && *p == ','))) {
		p++;
	}
	return p;
}

/* A value of the form "..." at p: its text (backslash dropped, next kept) cut to out_n - 1; the byte after the
 * closing quote, or null when the string does not end inside the range. */
inline const char *s_readQuoted(const char *p, const char *end, char *out, size_t out_n)
{
	size_t n = 0;
	out[0] = '\0';
	if (p >= end || *p != '"') {
		return nullptr;
	}
	for (p++; p < end && *p && *p != '"'; p++) {
		if (*p == '\\') {
			p++;
			if (p >= end || !*p) {
				return nullptr;
			}
		}
		if (n + 1 < out_n) {
			out[n++] = *p;
		}
	}
	out[n] = '\0';
	return p < end && *p == '"' ? p + 1 : nullptr;
}

/* Makes room for one more element: the first growth gives initial, each later one doubles. */
template <typename T> s32 s_growArray(T **array, s32 *capacity, s32 count, s32 initial)
{
	if (count < *capacity && *array) {
		return 1;
	}
	const s32 next = *capacity > 0 ? *capacity * 2 : initial;
	if (next <= 0 || next > INT_MAX / 2) {
		return 0;
	}
	T *grown = (T *)realloc(*array, (size_t)next * sizeof(T));
	if (!grown) {
		return 0;
	}
	*array = grown;
	*capacity = next;
	return 1;
}

inline s32 s_rowsArrayStarts(const char *text, const char *end)
{
	const char *p = s_jsonValueAfterKey(text, end, "rows");
	return p && *p == '[';
}

/* Walks the objects of the "rows" array (which must start, see s_rowsArrayStarts); row() handles one object and
 * returns 0 to stop. A shape error is handed to err(): 0 an element that is no object, 1 an unterminated one. */
template <typename Row, typename Err> void s_walkRows(const char *text, const char *end, Row row, Err err)
{
	const char *p = s_jsonValueAfterKey(text, end, "rows") + 1;
	for (;;) {
		p = s_skipBlanks(p, end, 1);
		if (p >= end || !*p || *p == ']') {
			return;
		}
		if (*p != '{') {
			err(0);
			return;
		}
		const char *close = s_jsonFindObjectEnd(p, end);
		if (!close) {
			err(1);
			return;
		}
		if (!row(p, close + 1)) {
			return;
		}
		p = close + 1;
	}
}

/* 1 when the text's "schema" is a string equal to schema. */
inline s32 s_schemaIs(const char *text, const char *end, const char *schema)
{
	char value[64];
	return text && s_jsonReadStringValue(text, end, "schema", value, sizeof(value)) && strcmp(value, schema) == 0;
}

} // namespace scnsrc
#endif

#endif
