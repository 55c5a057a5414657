#ifndef QV_ROMEXTRACT_QVMETA_INTERNAL_H
#define QV_ROMEXTRACT_QVMETA_INTERNAL_H
/*
 * What the metadata exporter's files share (romextract_qvmeta.cpp,
 * romextract_qvmission.cpp): the run's context, the growable text buffer,
 * the archive open and finish, the tests of archives already on disk, the
 * eight per-kind writers and the mission writer with its objective reader.
 * Everything lives in the namespace qvmeta; tests include this header.
 */
#include <stddef.h>

#include <atomic>
#include <string>

#include "asset_archive_writer.h"
#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "modarchive.h"
#include "types.h"

#define QVMETA_TAG "LOUDFAIL.EXTRACT.QVMETA"
#define QVMETA_CACHE_KIND "qvmeta_table_backed_v11_gamemode_botprofile_manifest_source_fields"
#define QVMETA_MAX_OBJECTIVE_ROWS 512
/* The scenario extraction a mission was built against ("scenario_graph_cache"). */
#define QVMETA_SCENARIO_GRAPH_CACHE                                                                                   \
	"qvscenario_scene_glb_clean_public_v96_standalone_backfill_collision_obj_dccuv_rsptexscale_texshift_samplerwrap_" \
	"untextured_uvbound_color0_alphamask_quip_shuffle_graph_portals_json_objects_json_setup_fields_json_ai_lists_"    \
	"json_ai_command_graph_navhashes_objectives_spawns_volumes_pads_paths_json_navtables_json"

namespace qvmeta {

struct qvmeta_ctx {
	char gamemodes_dir[320], botprofiles_dir[320], hud_dir[320], missions_dir[320], scenarios_dir[320],
			materials_dir[320], skins_dir[320], effects_dir[320], props_dir[320], vehicles_dir[320], meshes_dir[320];
	s32 force_rewrite;
	std::atomic<s32> written{ 0 }, skipped{ 0 }, failed{ 0 };
};

// [SECTION] text buffer

/* A heap text, always terminated once anything was appended. */
struct qvmeta_textbuf {
	char *data;
	size_t len;
	size_t cap;
};

s32 s_textbufReserve(qvmeta_textbuf *b, size_t extra);
s32 s_textbufAppend(qvmeta_textbuf *b, const char *text);
s32 s_textbufAppendf(qvmeta_textbuf *b, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The text between double quotes with JSON escapes; a missing text as "". */
s32 s_textbufAppendJsonString(qvmeta_textbuf *b, const char *text);
void s_textbufFree(qvmeta_textbuf *b);
/* A value as one JSON string, quotes included (DECISIONS 7); a missing text as "". */
std::string s_jsonQuoted(const char *text);

// [SECTION] archives

/* "<dir>/<id as file name><ext>"; false when the id has no file name or it does not fit. */
bool s_archiveRelPath(const char *dir, const char *id, const char *ext, char *out, size_t outSize);
s32 s_openWriter(const char *relpath, const char *family, const char *catalog_id, const char *tool,
		const char *source, s32 source_index, mod_archive_writer_t **out_zip, asset_archive_writer **out_writer);
/* 1, or -1 (the writer is freed and the ZIP finished or abandoned in every case). */
s32 s_finishWriter(mod_archive_writer_t *zip, asset_archive_writer *w, const char *relpath);
/* Abandons an archive being written (after a failing add). */
void s_abortWriter(mod_archive_writer_t *zip, asset_archive_writer *w);
s32 s_existingArchiveSize(const char *relpath);
s32 s_existingArchiveHasEntry(const char *relpath, const char *entry);
s32 s_existingArchiveEntryContains(const char *relpath, const char *entry, const char *needle);
char *s_archiveEntryTextAlloc(const char *relpath, const char *entry, u32 *out_size);

// [SECTION] kinds (romextract_qvmeta.cpp)

const char *s_modeKey(s32 mode_id);
const char *s_botTypeKey(s32 type);
const char *s_botDifficultyKey(s32 difficulty);
const char *s_hudElementKey(s32 element_type);
const char *s_propKey(s32 prop_type);
const char *s_effectTypeKey(s32 effect_type);
const char *s_effectTargetKey(s32 target);
const char *s_materialPresetKey(const char *catalog_id);
const char *s_materialName(const char *catalog_id);

s32 s_emitGamemode(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitBotProfile(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitHud(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitMaterial(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitEffect(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitProp(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitSkin(const asset_entry *e, const char *out_dir, s32 force_rewrite);
s32 s_emitVehicle(const asset_entry *e, const char *out_dir, const char *meshes_dir, s32 force_rewrite);
void s_emitEntryArchive(const asset_entry *e, qvmeta_ctx *ctx);

// [SECTION] missions (romextract_qvmission.cpp)

struct qvmeta_objective_row {
	char objective_id[64];
	char kind[64];
	char text_token[64];
	char difficulty_mask[32];
	char scenario_node[96];
	char operand_kind[48];
	char target_ref[32];
	char target_record_ref[32];
	char pad_ref[32];
	char state_ref[64];
	char match_value[32];
	char initial_status[32];
};

/* Rows of a scenario's "objectives.json" text (text, size): the count, or -1. */
s32 s_parseScenarioObjectiveRows(const char *text, size_t size, qvmeta_objective_row *rows, s32 max_rows);
s32 s_loadScenarioObjectiveRows(const char *scenario_relpath, qvmeta_objective_row *rows, s32 max_rows);
/* The string value of key inside [obj, end): 1 found, 0 absent, -1 malformed. */
s32 s_jsonObjectStringValue(const char *obj, const char *end, const char *key, char *out, size_t outSize);
/* The brace closing the object that opens at obj, or null when it does not end before end. */
const char *s_jsonFindObjectEnd(const char *obj, const char *end);
void s_missionObjectiveNodeId(const qvmeta_objective_row *row, s32 index, char *out, size_t outSize);
s32 s_buildMissionGraph(const char *mission_id, const char *scenario_id, const char *scenario_file, const char *slug,
		const qvmeta_objective_row *rows, s32 count, qvmeta_textbuf *out);
s32 s_buildMissionObjectivesJson(const char *scenario_file, const qvmeta_objective_row *rows, s32 count,
		qvmeta_textbuf *out);
s32 s_emitMission(const arena_authored_record_t *row, const char *missions_dir, const char *scenarios_dir,
		s32 arena_index, s32 force_rewrite);

} // namespace qvmeta

#endif
