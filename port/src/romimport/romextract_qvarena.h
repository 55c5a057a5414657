#ifndef QV_ROMEXTRACT_QVARENA_H
#define QV_ROMEXTRACT_QVARENA_H
/*
 * Stage package members built from a stage's converted setup file: the walk
 * of its command stream that writes "objects.json", "objectives.json" and
 * "setup.fields.json" in one pass, the growable text buffers they are
 * written into, and the reference strings every member shares.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Growable NUL-terminated text; every append reports failure. */
typedef struct qvscenario_textbuf_t {
	char *data;
	size_t len;
	size_t cap;
} qvscenario_textbuf_t;

void s_textbufFree(qvscenario_textbuf_t *buf);
/* 0, or -1 when the text cannot be measured, reserved or formatted to the measured length. */
s32 s_textbufAppendf(qvscenario_textbuf_t *buf, const char *format, ...) __attribute__((format(printf, 2, 3)));
s32 s_textbufAppend(qvscenario_textbuf_t *buf, const char *text);
/* n bytes of text (no NUL needed in them). */
s32 s_textbufAppendBytes(qvscenario_textbuf_t *buf, const char *text, size_t n);
/* A JSON string in quotes: null as "", quote and backslash escaped, \b \f \n \r \t, other bytes below 0x20 as \u. */
s32 s_textbufAppendJsonString(qvscenario_textbuf_t *buf, const char *text);

/* One tag record's target. */
typedef struct qvscenario_tag_target_t {
	u32 tag_id;
	s32 target_index;
} qvscenario_tag_target_t;

/* The target index of the first entry with that tag number, or -1. */
s32 s_findTagTarget(const qvscenario_tag_target_t *targets, s32 count, u32 tag_id);

/*
 * The three setup members of one converted setup file (native order, 64-bit
 * offset slots). 0, or -1 with the buffers partly written: a file under 64
 * bytes, props past the file, a record of no length or crossing the file
 * end, 16,384 records before the end record, a failed append.
 */
s32 s_buildSetupTables(const u8 *setup, u32 size, qvscenario_textbuf_t *objects, qvscenario_textbuf_t *objectives,
		qvscenario_textbuf_t *fields, s32 *out_object_count, s32 *out_objective_count);

/* The field rows of one record (after its objects.json row); 0, or -1 when a row fails. */
s32 s_setupAppendCommandFields(qvscenario_textbuf_t *fields, const char *record_id, const char *kind, const u8 *record,
		u8 type, s32 record_index, s32 record_count, const qvscenario_tag_target_t *targets, s32 target_count);

/* "collision.obj" of a converted tiles file: 0, or -1 for a bad header or room table or a failed append. */
s32 s_buildTilesExports(const u8 *tiles, u32 size, qvscenario_textbuf_t *obj, s32 *out_rooms, s32 *out_geos,
		s32 *out_triangles);
/* A geometry record's length by its type and vertex count, or -1. */
s32 s_tilesGeoStride(const u8 *record);
/* A triangle's planar texture coordinates (nine coordinates in, six out). */
void s_triUvs(const f32 *p, f32 *uv);

/* "pads.json" and (volumes non-null) "volumes.json" of a converted pads file; spawns is not written. */
s32 s_buildPadsJson(const u8 *pads, u32 size, qvscenario_textbuf_t *out, qvscenario_textbuf_t *spawns,
		qvscenario_textbuf_t *volumes, s32 *out_count);
/* The waypoint, waygroup and cover tables of a converted pads file. */
s32 s_buildNavigationJson(const u8 *pads, u32 size, qvscenario_textbuf_t *waypoints, qvscenario_textbuf_t *waygroups,
		qvscenario_textbuf_t *covers, s32 *out_waypoints, s32 *out_waygroups, s32 *out_covers);
/* "navigation/paths.json" and "spawns.json" of a converted setup file. */
s32 s_buildPathsJson(const u8 *setup, u32 size, qvscenario_textbuf_t *paths, s32 *out_count);
s32 s_buildIntroSpawnsTable(const u8 *setup, u32 size, qvscenario_textbuf_t *spawns, s32 *out_count);
/*
 * "ai/ailists.json" (one row per AI command) with one level-graph command
 * node and one link per command, each fragment starting ",\n".
 */
s32 s_buildAiListsTable(const u8 *setup, u32 size, qvscenario_textbuf_t *ailists, qvscenario_textbuf_t *nodes,
		qvscenario_textbuf_t *links, s32 *out_lists, s32 *out_commands);
const char *s_aiOpcodeName(u16 opcode);
void s_aiOpcodeSemanticKind(u16 opcode, const char *name, char *out, size_t n);
s32 s_appendAiOperandsJsonArray(qvscenario_textbuf_t *buf, const u8 *cmd, u32 len);
/*
 * "navigation.ini", "_meta/generated-collision.json" and
 * "_meta/generated-navmesh.json". inputs: collision.obj, (ignored: this
 * call's navigation.ini), portals.json, pads.json, spawns.json,
 * volumes.json, waypoints, waygroups, covers and paths buffers (null or
 * never written: "" as the hash); counts: pads, waypoints, waygroups,
 * covers, paths. scene may be null (no scene bytes).
 */
#define QV_NAVMESH_TEXT_INPUTS 10
#define QV_NAVMESH_COUNTS 5
extern const char *const g_QvNavigationIni;
s32 s_buildNavigationSources(const char *scenario_id, const u8 *scene, u32 scene_size,
		const qvscenario_textbuf_t *const inputs[QV_NAVMESH_TEXT_INPUTS], const s32 counts[QV_NAVMESH_COUNTS],
		qvscenario_textbuf_t *navigation_ini, qvscenario_textbuf_t *collision_meta, qvscenario_textbuf_t *navmesh_meta);
/* The counts a level graph names. */
typedef struct qvscenario_graph_counts_t {
	s32 rooms, triangles, portals, pads, objects, objectives, ai_lists, ai_commands, waypoints, waygroups, covers, paths;
} qvscenario_graph_counts_t;

/*
 * "level.graph.json": tables, fixed nodes, the 420 AI catalog nodes, a
 * trigger node per pad, the AI command nodes (s_buildAiListsTable's
 * fragment), then the fixed and catalog links (546), the trigger links, the
 * command links and the counts. kind null gives "scenario".
 */
s32 s_buildLevelGraph(const char *scenario_id, const char *kind, const qvscenario_graph_counts_t *counts,
		const qvscenario_textbuf_t *command_nodes, const qvscenario_textbuf_t *command_links, qvscenario_textbuf_t *graph);
/* One -1 ended segment list as a JSON array of "<prefix>_%04u[|outward][|inward]"; offset 0 gives []. */
s32 s_appendSegmentListJson(qvscenario_textbuf_t *buf, const u8 *data, u32 size, u64 offset, const char *prefix);
s32 s_appendSegmentRef(qvscenario_textbuf_t *buf, s32 entry, const char *prefix);
s32 s_offsetRangeValid(u32 size, u64 offset, u64 length);

#ifdef __cplusplus
}
#endif

#endif
