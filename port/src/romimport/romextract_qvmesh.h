#ifndef QV_ROMEXTRACT_QVMESH_H
#define QV_ROMEXTRACT_QVMESH_H
/* The mesh exporter's pieces that tests, the fuzz target and the benchmark drive. */
#include <string>

#include "types.h"

#define QVMESH_EXPORT_VERSION "model_obj_mtx_v20_materials_hierarchy_parts_faces_json_relations_raw_mtx_render_commands_json"
#define QVMESH_CACHE_KIND \
	"qvmesh_model_obj_mtx_v23_materials_hierarchy_parts_faces_json_relations_raw_mtx_render_commands_json_allmodels_menuhud_zero_tri_models"
#define QVMESH_MAX_JOBS 1024

struct qvmesh_obj_stats_t {
	u32 triangle_count, gdl_count, vtx_cmd_count, vtx_slot_count, tri_cmd_count, tri_attempt_count,
			tri_missing_slot_count, render_cmd_count, vtx_bad_addr_count, mtx_cmd_count, popmtx_cmd_count,
			mtx_model_ref_count, mtx_bad_addr_count, transformed_vertex_count;
	u32 gdl_cycle_count; // display-list calls skipped because they close a cycle
	char skeleton_symbol[64];
	u32 material_count, textured_material_count, material_switch_count, node_count, part_count;
	f32 model_scale;
};

/* The six texts of one model. */
struct qvmesh_texts_t {
	std::string obj, mtl, nodes, parts, faces, render;
};

struct qvmesh_work_t {
	u16 filenum;
	char hint[8];
	char catalog_id[64];
};

/*
 * Converts one preprocessed model (size bytes, load type 6 or 7) into the
 * texts; 0 on success with stats filled, -1 on failure (stats hold the
 * display-list counters reached). The bytes are not changed.
 */
s32 romExtractQvmeshBuildObj(const u8 *model, u32 size, u32 loadType, u16 filenum, qvmesh_texts_t *out,
		qvmesh_obj_stats_t *stats);
/*
 * Reads and converts the extracted copy at rel: 1 with *outBytes (free())
 * and its size and load type, 0 when missing or empty, -1 when inflation or
 * conversion failed.
 */
s32 romExtractQvmeshLoadSource(u16 filenum, const char *rel, const char *hint, u8 **outBytes, u32 *outSize,
		u32 *outLoadType);
/* The job list (at most cap jobs); its length. */
s32 romExtractQvmeshBuildJobs(qvmesh_work_t *jobs, s32 cap);
/* The effective id of a job. */
void romExtractQvmeshJobId(const qvmesh_work_t *job, char *out, s32 outSize);
/* Exports one job into outDir (full path): 1 written, 0 skipped, -1 failed. */
s32 romExtractQvmeshEmitOne(u16 filenum, const char *hint, const char *idOverride, const char *outDir, s32 force);

extern "C" const char *modAssetCompilerSkeletonSymbolForPointer(const void *skel);

#endif
