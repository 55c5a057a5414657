#ifndef QV_ROMEXTRACT_QVARENA_ARCHIVE_H
#define QV_ROMEXTRACT_QVARENA_ARCHIVE_H
/*
 * Arena and scenario archives: one scenario archive per stage (the stage
 * package members in a fixed order with "scenario.ini" and its manifest),
 * one arena archive per authored arena row (with a copy of its stage's
 * scenario archive), the checks that decide whether an archive already on
 * disk is current, and the run over every arena and standalone stage.
 */
#include <stddef.h>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "romextract_qvarena.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVARENA_CACHE_KIND "qvarena_clean_public_v8_qvscenario_v91"
/* The scenario tag: the scenarios' fast-cache kind and every arena's "scenario_graph_cache". */
#define QVSCENARIO_CACHE_KIND                                                                                         \
	"qvscenario_scene_glb_clean_public_v96_standalone_backfill_collision_obj_dccuv_rsptexscale_texshift_samplerwrap_" \
	"untextured_uvbound_color0_alphamask_quip_shuffle_graph_portals_json_objects_json_setup_fields_json_ai_lists_"    \
	"json_ai_command_graph_navhashes_objectives_spawns_volumes_pads_paths_json_navtables_json"
/* The stage scene's version tag, written into every scene.glb and required of existing ones. */
#define QVSCENARIO_SCENE_VERSION_TAG \
	"bg_visual_scene_glb_v11_dccuv_rsptexscale_texshift_samplerwrap_untextured_uvbound_color0_alphamask_materialextras_dualtex"
#define QVSCENARIO_STANDALONE_MAX 128

/* One scenario archive to write. */
typedef struct qvscenario_emit_spec_t {
	char scenario_id[96];
	char slug[96];
	char kind[32];
	s32 stagenum;
	s32 stage_idx;
	const char *provenance_source;
	s32 provenance_index;
} qvscenario_emit_spec_t;

/* The standalone stage specs of one run, in catalog pool order. */
typedef struct qvscenario_spec_list_t {
	qvscenario_emit_spec_t specs[QVSCENARIO_STANDALONE_MAX];
	s32 count;
} qvscenario_spec_list_t;

/*
 * The stage scene as the background exporter builds it. The assembly reads
 * the finished GLB and the counts it puts in the manifest.
 */
struct qvscenario_bgscene_t;
typedef struct qvscenario_scene_summary_t {
	const u8 *glb;
	u32 glb_size;
	u32 room_count, gdl_count, tri_count, texture_count, decoded_texture_count, failed_texture_count;
} qvscenario_scene_summary_t;

// [SECTION] scenario archive

/* 1 written, 0 skipped (no spec, no stage row, a clean archive), -1 failed. */
s32 s_emitOneQvscenarioSpec(const qvscenario_emit_spec_t *spec, const char *scenarios_dir, s32 force_rewrite);
/* The extracted copy of a ROM file read whole: 1 with a heap buffer (sysMemFree), 0 when there is none. */
s32 s_loadStageFileRaw(s32 filenum, u8 **out_data, u32 *out_size);
/* The same, inflated and converted by load type (2 tiles, 4 setup, 5 pads): 1, 0 none, -1 failed. */
s32 s_loadStageFilePreprocessed(s32 filenum, u32 load_type, u8 **out_data, u32 *out_size);

/*
 * The background exporter's scene: built (0) or not (-1) from the raw BG
 * file into a fresh scene that s_qvscenarioSceneFree releases whatever
 * the result; the summary points into the scene.
 */
struct qvscenario_bgscene_t *s_qvscenarioSceneNew(void);
s32 s_qvscenarioSceneBuild(const u8 *bg, u32 size, struct qvscenario_bgscene_t *scene,
		qvscenario_scene_summary_t *out_summary);
void s_qvscenarioSceneFree(struct qvscenario_bgscene_t *scene);
/* "portals.json" of the raw BG file appended to out; 0 or -1. */
s32 s_qvscenarioPortalsJson(const u8 *bg, u32 size, qvscenario_textbuf_t *out, s32 *out_portal_count);
/* The four scene calls the assembly makes; tests put their own scene in (null: the exporter's). */
typedef struct qvscenario_scene_ops_t {
	struct qvscenario_bgscene_t *(*create)(void);
	s32 (*build)(const u8 *, u32, struct qvscenario_bgscene_t *, qvscenario_scene_summary_t *);
	void (*destroy)(struct qvscenario_bgscene_t *);
	s32 (*portals)(const u8 *, u32, qvscenario_textbuf_t *, s32 *);
} qvscenario_scene_ops_t;
void s_qvscenarioSetSceneOps(const qvscenario_scene_ops_t *ops);

// [SECTION] names and paths

/* "<dir>/<id as file name><ext>" into out; 0 (out empty) for an empty id or a name that does not fit. */
s32 s_qvarenaArchiveRelPath(const char *dir, const char *id, const char *ext, char *out, size_t outSize);
/* "base:scenario_<slug>", or "" for a null or empty slug. */
void s_scenarioCatalogIdFromSlug(const char *slug, char *out, size_t outSize);
/* The stage table index of an arena row's stage, or -1 (random arenas, no stage row). */
s32 s_arenaStageIndexForScenario(const arena_authored_record_t *a);
const char *s_kindFromCategory(const char *category);
const char *s_kindFromStageEntry(const asset_entry *e);

// [SECTION] arena archives and the run

s32 s_emitOneQvscenario(const arena_authored_record_t *a, const char *scenarios_dir, s32 force_rewrite);
s32 s_emitOneQvarena(const arena_authored_record_t *a, s32 arena_index, const char *arenas_dir,
		const char *scenarios_dir, s32 force_rewrite);
/* The catalog walk's callback (userdata: qvscenario_spec_list_t). */
void s_collectStandaloneStageScenario(const asset_entry *e, void *userdata);
void s_cleanupLegacyQvarenaZipSiblings(const char *arenas_dir, const char *scenarios_dir);

// [SECTION] existing archive checks (relative paths; 1 true, 0 false)

s32 s_existingZipArchive(const char *path);
s32 s_existingArchiveHasEntry(const char *path, const char *member);
s32 s_existingArchiveHasEntryPrefix(const char *path, const char *prefix);
s32 s_existingArchiveEntryContains(const char *path, const char *member, const char *needle);
s32 s_existingArchiveTextContains(const char *text, u32 size, const char *needle);
/* Top-level objects of the "rows" array, or -1. */
s32 s_countExistingArchiveJsonRows(const char *text, u32 size, const char *schema);
s32 s_existingQvscenarioGeneratedNavmeshIsCurrent(const char *path);
s32 s_existingQvarenaArchiveIsClean(const char *path, s32 scenario_expected);
s32 s_existingQvscenarioArchiveIsClean(const char *path);
s32 s_qvarenaOutputsCleanForFastCache(const char *arenas_dir, const char *scenarios_dir,
		const qvscenario_spec_list_t *standalone);
/* 64 lower-case hex digits, or "" for no data. */
void s_bytesSha256Hex(const void *data, size_t len, char out[65]);

#ifdef __cplusplus
}
#endif

#endif
