/*
 * Mesh archives: every model file the game can draw, exported once at first
 * start as a typed asset archive ("meshes/<id>.qvmesh") holding the model
 * as OBJ and MTL with its node, part, face and render-command tables
 * (romextract_qvmesh_obj.cpp).
 *
 * The job list is built fresh on each call, in a fixed order that decides
 * which of two jobs with the same effective id survives (the first): model
 * numbers 0..440, the weapons' models and projectiles, the four cartridges,
 * the menu HUD model, heads, bodies and their hands; at most 1,024 jobs.
 * Jobs run one after another on the calling thread: the model conversion's
 * tables are process-wide. The fast-cache stamp is written only after a
 * run without failures; a run with failures records what it saw, and a
 * later start that finds it all unchanged repeats its counts instead.
 *
 * Index:
 *   [SECTION] job list
 *   [SECTION] one job
 *   [SECTION] the export
 */
#include "romextract_qvmesh.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "game/weapontypes.h"
#include "lib/vzip.h"
#include "loader_enum_reverse.h"
#include "platform.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

#define QVMESH_TAG "LOUDFAIL.EXTRACT.QVMESH"

// [SECTION] job list

namespace {

// The array belongs to the caller. count is both the number of jobs stored and the next free slot,
// and ids gains an entry exactly when jobs does, so the two must be changed together.
struct JobList {
	qvmesh_work_t *jobs;
	s32 count;
	s32 cap;
	std::unordered_set<std::string> ids; // the effective ids taken so far
	// Starts as all null. An entry that stays null or empty sends s_qvmeshAddModelnumWork to the
	// readable id instead.
	const char *modelIds[441];           // registered ids of model numbers 0..440
};

// Returns 1 when the job was stored, and 0 for file number 0, a full list or an id already taken.
// The capacity test comes before the insert, so no id is recorded for a job that could not be
// stored.
s32 s_qvmeshAddWorkWithId(JobList &l, u16 filenum, const char *hint, const char *catalogId)
{
	if (filenum == 0 || l.count >= l.cap) {
		return 0;
	}
	// Zero-filled, so that a null hint or id ends up as an empty string, which the later code
	// reads as "not given".
	qvmesh_work_t job{};
	job.filenum = filenum;
	snprintf(job.hint, sizeof(job.hint), "%s", hint ? hint : "");
	snprintf(job.catalog_id, sizeof(job.catalog_id), "%s", catalogId ? catalogId : "");
	char id[128];
	// The id is worked out from the stored job, after any shortening by snprintf, because the
	// export derives its file name from those same fields.
	romExtractQvmeshJobId(&job, id, sizeof(id));
	if (!l.ids.insert(id).second) {
		return 0;
	}
	l.jobs[l.count++] = job;
	return 1;
}

s32 s_qvmeshAddWork(JobList &l, u16 filenum, const char *hint)
{
	return s_qvmeshAddWorkWithId(l, filenum, hint, nullptr);
}

s32 s_qvmeshAddModelnumWork(JobList &l, s32 modelnum)
{
	// Two limits for two tables: 440 is the last slot of modelIds, NUM_MODELSTATES bounds
	// g_ModelStates. Raising one does not allow a larger number in the other.
	if (modelnum < 0 || modelnum > 440 || modelnum >= NUM_MODELSTATES) {
		return 0;
	}
	const u16 filenum = g_ModelStates[modelnum].fileid;
	const char *registered = l.modelIds[modelnum];
	char id[128];
	if (registered && registered[0]) {
		snprintf(id, sizeof(id), "%s", registered);
	} else {
		catalogReadableModelIdForFile(filenum, nullptr, "unlabeled", id, sizeof(id));
	}
	// No hint is passed, so for these jobs romExtractQvmeshLoadSource can tell a gun only by the
	// symbol of its file. Two model numbers sharing a file still make two jobs if their ids
	// differ.
	return s_qvmeshAddWorkWithId(l, filenum, nullptr, id);
}

// The type decides which struct the pointer is cast to, and it is compared as a whole value, so
// any other type adds nothing. A projectile number outside 0..440, such as -1, is dropped by the
// range test in s_qvmeshAddModelnumWork.
s32 s_qvmeshAddWeaponFuncPayloadWork(JobList &l, const weaponfunc *f)
{
	if (!f) {
		return 0;
	}
	if (f->type == 0x201) {
		return s_qvmeshAddModelnumWork(l, ((const weaponfunc_shootprojectile *)f)->projectilemodelnum);
	}
	if (f->type == 2) {
		return s_qvmeshAddModelnumWork(l, ((const weaponfunc_throw *)f)->projectilemodelnum);
	}
	return 0;
}

} // namespace

// An explicit id wins, otherwise the id is built from file and hint. romExtractQvmeshEmitOne
// repeats this choice and must stay in step with it: duplicates are judged by this id, and the
// archive is named after that one.
void romExtractQvmeshJobId(const qvmesh_work_t *job, char *out, s32 outSize)
{
	if (job->catalog_id[0]) {
		snprintf(out, (size_t)outSize, "%s", job->catalog_id);
		return;
	}
	catalogReadableModelIdForFile(job->filenum, job->hint[0] ? job->hint : nullptr, "mesh", out, outSize);
}

s32 romExtractQvmeshBuildJobs(qvmesh_work_t *jobs, s32 cap)
{
	// A cap above QVMESH_MAX_JOBS is lowered to it. With a cap of zero or less each add is refused
	// and the result is 0.
	JobList l{jobs, 0, cap < QVMESH_MAX_JOBS ? cap : QVMESH_MAX_JOBS, {}, {}};
	// Every later start builds this list: one catalog walk for all model
	// numbers, not one per number.
	catalogIdsByRuntime(ASSET_MODEL, l.modelIds, 441);
	for (s32 m = 0; m <= 440; m++) {
		s_qvmeshAddModelnumWork(l, m);
	}
	const s32 weapons = catalogManagerWeaponCount();
	for (s32 i = 0; i < weapons; i++) {
		const weapon *w = catalogManagerGetWeaponByIndex(i);
		if (!w) {
			continue;
		}
		s_qvmeshAddWork(l, w->hi_model, "hi");
		s_qvmeshAddWork(l, w->lo_model, "lo");
		// Entries may be null; the callee skips them.
		for (const weaponfunc *f : w->functions) {
			s_qvmeshAddWeaponFuncPayloadWork(l, f);
		}
	}
	static const char *const k_CartIds[4] = {"base:model_cartridge_rifle", "base:model_cartridge_rifle_alt",
			"base:model_cartridge_blue", "base:model_cartridge_shell"};
	for (s32 i = 0; i < 4; i++) {
		// With an explicit id the hint "cart" no longer shapes the archive name, but it is still
		// stored, hashed in romExtractAllQvmesh and used there to find the old zip.
		s_qvmeshAddWorkWithId(l, g_CartFileNums[i], "cart", k_CartIds[i]);
	}
	char menuId[128];
	catalogReadableModelIdForFile(601, "menu", "menu", menuId, sizeof(menuId));
	s_qvmeshAddWorkWithId(l, 601, "menu", menuId);
	// The table pointer is tested in the loop condition, so an absent table simply adds no jobs.
	for (s32 i = 0; g_HeadData && i < g_HeadDataCount; i++) {
		s_qvmeshAddWork(l, (u16)g_HeadData[i].filenum, nullptr);
	}
	for (s32 i = 0; g_BodyData && i < g_BodyDataCount; i++) {
		s_qvmeshAddWork(l, (u16)g_BodyData[i].filenum, nullptr);
		if (g_BodyData[i].handfilenum != 0) {
			s_qvmeshAddWork(l, (u16)g_BodyData[i].handfilenum, "hand");
		}
	}
	return l.count;
}

// [SECTION] one job

s32 romExtractQvmeshLoadSource(u16 filenum, const char *rel, const char *hint, u8 **outBytes, u32 *outSize,
		u32 *outLoadType)
{
	*outBytes = nullptr;
	*outSize = 0;
	// Returns 1 with a buffer the caller must free, 0 when the file is absent or empty, and -1
	// when allocation, inflating or preprocessing fails. On 0 and -1 the buffer pointer stays null
	// and the load type is left unset.
	u32 raw = 0;
	u8 *file = (u8 *)fsFileLoad(rel, &raw);
	if (!file || raw == 0) {
		free(file);
		return 0;
	}
	const char *sym = loaderEnumNameForFileEnum(filenum);
	// Either sign is enough: the weapon loop passes "hi" or "lo", while a gun file reached through
	// its model number has no hint and is known only by its FILE_G symbol.
	const bool gun = (hint && (strcmp(hint, "hi") == 0 || strcmp(hint, "lo") == 0)) || (sym && strncmp(sym, "FILE_G", 6) == 0);
	const u32 loadType = gun ? LOADTYPE_GUN : LOADTYPE_MODEL;
	// More than 4 bytes are required because the size is read from bytes 2 to 4 just below.
	const bool packed = raw > 4 && vzipIs1173(file, raw);
	// The unpacked size is a 24-bit big-endian number, rounded up to a multiple of 16. Bytes 00 12
	// 34 give 0x1234, and with 15 added and the low four bits cleared, 0x1240.
	const u32 inflated = packed ? ((((u32)file[2] << 16 | (u32)file[3] << 8 | file[4]) + 15) & ~15u) : raw;
	u32 cap = romdataFileGetEstimatedSize(inflated, loadType);
	// The estimate may only enlarge the buffer. Below the inflated size, the memcpy of an unpacked
	// file would run past the end.
	cap = cap < inflated ? inflated : cap;
	u8 *buf = (u8 *)calloc(1, (size_t)cap + 16);
	if (!buf) {
		free(file);
		return -1;
	}
	u32 len = raw;
	if (packed) {
		const s32 n = vzipInflate(file, raw, buf, cap, nullptr);
		if (n <= 0) {
			free(file);
			free(buf);
			return -1;
		}
		// Rounded up like the header size, then held to cap. The padding bytes this takes in lie
		// in the zeroed buffer.
		len = ((u32)n + 15) & ~15u;
		len = len > cap ? cap : len;
	} else {
		memcpy(buf, file, raw);
	}
	free(file);
	sysLogPrintf(LOG_NOTE, "romextract qvmesh: preprocessing filenum=0x%04x loadtype=%u raw_size=%u inflated_size=%u",
			filenum, loadType, raw, len);
	u32 newSize = 0;
	// The preprocessor's current file number is set around the conversion only and put back to -1
	// before the result is checked, so the failure return cannot leave it set.
	preprocessSetFileNum(filenum);
	if (loadType == LOADTYPE_GUN) {
		preprocessGunFile(buf, len, &newSize);
	} else {
		preprocessModelFile(buf, len, &newSize);
	}
	preprocessSetFileNum(-1);
	sysLogPrintf(LOG_NOTE, "romextract qvmesh: preprocessed filenum=0x%04x loadtype=%u new_size=%u", filenum, loadType,
			newSize);
	// newSize starts at 0, so a conversion that never reports a size counts as failed.
	if (newSize == 0 || newSize > cap) {
		free(buf);
		return -1;
	}
	*outBytes = buf;
	*outSize = newSize;
	*outLoadType = loadType;
	return 1;
}

namespace {

const char *const k_MeshProbe[] = {"mesh.ini", "_meta/manifest.json", "model.obj", "export_version.txt", nullptr};

} // namespace

// Returns 0 for a skipped job, -1 for a failure, and otherwise what the archive writer returns.
// The cheap tests come first, so an up-to-date archive costs no model conversion.
s32 romExtractQvmeshEmitOne(u16 filenum, const char *hint, const char *idOverride, const char *outDir, s32 force)
{
	if (filenum == 0) {
		return 0;
	}
	char rel[FS_PATH_MAX];
	if (!romExtractRelPathForFilenum(filenum, rel, (s32)sizeof(rel)) || !rel[0]) {
		sysLogPrintf(LOG_WARNING, "romextract qvmesh: filenum=0x%04x has no extracted .bin path", filenum);
		return -1;
	}
	// A missing source is a skip and not a failure, so it does not stop the run from writing its
	// fast-cache stamp.
	if (fsFileSize(rel) <= 0) {
		sysLogPrintf(LOG_NOTE, "romextract qvmesh: source missing for filenum=0x%04x (rel=\"%s\")", filenum, rel);
		return 0;
	}
	char id[128];
	if (idOverride && idOverride[0]) {
		snprintf(id, sizeof(id), "%s", idOverride);
	} else {
		catalogReadableModelIdForFile(filenum, hint && hint[0] ? hint : nullptr, "mesh", id, sizeof(id));
	}
	char name[128];
	if (!fsIdToFileName(id, name, sizeof(name))) {
		sysLogPrintf(LOG_WARNING, "%s: no file name for id \"%s\" (filenum=0x%04x)", QVMESH_TAG,
				romExtractQvIniText(id).c_str(), filenum);
		return -1;
	}
	char full[FS_PATH_MAX + 160];
	snprintf(full, sizeof(full), "%s/%s.qvmesh", outDir, name);
	// The expected text is the one stored as export_version.txt below, newline included. If the
	// two differed, this test could not recognise the archives written here.
	if (!force && romExtractQvArchiveIsCurrent(full, k_MeshProbe, "export_version.txt", QVMESH_EXPORT_VERSION "\n")) {
		return 0;
	}
	u8 *model = nullptr;
	u32 size = 0, loadType = 0;
	const s32 loaded = romExtractQvmeshLoadSource(filenum, rel, hint, &model, &size, &loadType);
	if (loaded <= 0) {
		sysLogPrintf(LOG_NOTE, "romextract qvmesh: source model unavailable for filenum=0x%04x (rel=\"%s\")", filenum, rel);
		return loaded == 0 ? 0 : -1;
	}
	qvmesh_texts_t t;
	qvmesh_obj_stats_t s;
	const s32 built = romExtractQvmeshBuildObj(model, size, loadType, filenum, &t, &s);
	// The model is released before the texts and statistics are used, so neither t nor s may keep
	// a pointer into it.
	free(model);
// Ten arguments in the order of the format strings of both messages below; a change here needs the
// same change in both. They are logged after a failed build too, so s must hold readable values
// whatever the build returns.
#define QVMESH_DL_COUNTS                                                                                                 \
	s.gdl_count, s.vtx_cmd_count, s.vtx_slot_count, s.mtx_cmd_count, s.mtx_model_ref_count, s.tri_cmd_count,            \
			s.tri_attempt_count, s.tri_missing_slot_count, s.vtx_bad_addr_count, s.mtx_bad_addr_count
	if (built != 0) {
		sysLogPrintf(LOG_WARNING,
				"romextract qvmesh: OBJ export failed for filenum=0x%04x (rel=\"%s\", gdls=%u vtxcmds=%u vtxslots=%u "
				"mtxcmds=%u mtxrefs=%u tricmds=%u triattempts=%u trimiss=%u badvtxaddr=%u badmtxaddr=%u)",
				filenum, rel, QVMESH_DL_COUNTS);
		return -1;
	}
	// A model without triangles is only noted. Its archive is still written, with its node and
	// part tables.
	if (s.triangle_count == 0) {
		sysLogPrintf(LOG_NOTE,
				"romextract qvmesh: exported zero-triangle modeldef for filenum=0x%04x (rel=\"%s\", gdls=%u vtxcmds=%u "
				"vtxslots=%u mtxcmds=%u mtxrefs=%u tricmds=%u triattempts=%u trimiss=%u badvtxaddr=%u badmtxaddr=%u)",
				filenum, rel, QVMESH_DL_COUNTS);
	}
	sysLogPrintf(LOG_NOTE,
			"romextract qvmesh: exported filenum=0x%04x loadtype=%u tris=%u gdls=%u materials=%u textured_materials=%u "
			"material_switches=%u mtxcmds=%u mtxrefs=%u",
			filenum, loadType, s.triangle_count, s.gdl_count, s.material_count, s.textured_material_count,
			s.material_switch_count, s.mtx_cmd_count, s.mtx_model_ref_count);

	const char *sym = loaderEnumNameForFileEnum(filenum);
	const std::string jId = romExtractQvJsonText(id), jSym = romExtractQvJsonText(sym ? sym : ""),
					  jSkel = romExtractQvJsonText(s.skeleton_symbol);
	char manifest[1792];
	// Nine significant digits are enough to bring a 32-bit float back exactly.
	int n = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"mesh\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"source_filenum_symbol\": \"%s\",\n"
			"  \"skeleton_symbol\": \"%s\",\n  \"source_format\": \"QV_MODELDEF\",\n  \"format\": \"OBJ\",\n"
			"  \"obj_export_version\": \"%s\",\n  \"geometry\": \"model.obj\",\n  \"material\": \"model.mtl\",\n"
			"  \"hierarchy\": \"model.nodes.json\",\n  \"parts\": \"model.parts.json\",\n  \"faces\": \"model.faces.json\",\n"
			"  \"render_stream\": \"model.render.json\",\n  \"model_scale\": %.9g,\n  \"triangle_count\": %u,\n"
			"  \"node_count\": %u,\n  \"part_count\": %u,\n  \"material_count\": %u,\n  \"textured_material_count\": %u,\n"
			"  \"material_switch_count\": %u,\n  \"display_list_count\": %u,\n  \"render_command_count\": %u,\n"
			"  \"matrix_command_count\": %u,\n  \"model_matrix_reference_count\": %u\n}\n",
			jId.c_str(), jSym.c_str(), jSkel.c_str(), QVMESH_EXPORT_VERSION, (double)s.model_scale, s.triangle_count,
			s.node_count, s.part_count, s.material_count, s.textured_material_count, s.material_switch_count, s.gdl_count,
			s.render_cmd_count, s.mtx_cmd_count, s.mtx_model_ref_count);
	// snprintf returns the length it needed, so a result equal to the buffer size is already cut:
	// 1792 bytes hold 1791 characters and the terminator.
	if (n < 0 || n >= (int)sizeof(manifest)) {
		sysLogPrintf(LOG_WARNING, "%s: manifest.json snprintf truncated for filenum=0x%04x", QVMESH_TAG, filenum);
		return -1;
	}
	// Saved now because n is reused for the length of the ini text.
	const u32 manifestLen = (u32)n;
	char ini[1200];
	n = snprintf(ini, sizeof(ini),
			"[model]\ncatalog_id = %s\nkind = mesh\nsource_format = QV_MODELDEF\nformat = OBJ\nobj_export_version = %s\n"
			"geometry_file = model.obj\nmaterial_file = model.mtl\nhierarchy_file = model.nodes.json\n"
			"parts_file = model.parts.json\nfaces_file = model.faces.json\nrender_stream_file = model.render.json\n"
			"model_scale = %.9g\nskeleton_symbol = %s\ntriangle_count = %u\nnode_count = %u\npart_count = %u\n"
			"material_count = %u\ntextured_material_count = %u\nmaterial_switch_count = %u\ndisplay_list_count = %u\n"
			"render_command_count = %u\nmatrix_command_count = %u\nmodel_matrix_reference_count = %u\n",
			romExtractQvIniText(id).c_str(), QVMESH_EXPORT_VERSION, (double)s.model_scale,
			romExtractQvIniText(s.skeleton_symbol).c_str(), s.triangle_count, s.node_count, s.part_count, s.material_count,
			s.textured_material_count, s.material_switch_count, s.gdl_count, s.render_cmd_count, s.mtx_cmd_count,
			s.mtx_model_ref_count);
	if (n < 0 || n >= (int)sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, "%s: mesh.ini snprintf truncated for filenum=0x%04x", QVMESH_TAG, filenum);
		return -1;
	}
	static const char k_Version[] = QVMESH_EXPORT_VERSION "\n";
	// The entries point into the strings of t, which must live until the archive is written. The
	// file names are repeated in the manifest and the ini, and the count 7 again in the call
	// below.
	const QvArchiveMember members[7] = {
			{"export_version.txt", k_Version, (u32)sizeof(k_Version) - 1, "version"},
			{"model.obj", t.obj.data(), (u32)t.obj.size(), "geometry"},
			{"model.mtl", t.mtl.data(), (u32)t.mtl.size(), "material"},
			{"model.nodes.json", t.nodes.data(), (u32)t.nodes.size(), "hierarchy"},
			{"model.parts.json", t.parts.data(), (u32)t.parts.size(), "parts"},
			{"model.faces.json", t.faces.data(), (u32)t.faces.size(), "faces"},
			{"model.render.json", t.render.data(), (u32)t.render.size(), "render_stream"},
	};
	char who[32];
	snprintf(who, sizeof(who), "filenum=0x%04x", filenum);
	return romExtractQvWriteArchive(QVMESH_TAG, full, "mesh", id, "romextract_qvmesh", rel, filenum, sym ? sym : "",
			"mesh.ini", ini, (u32)n, manifest, manifestLen, members, 7, who);
}

// [SECTION] the export

s32 romExtractAllQvmesh(s32 forceRewrite)
{
	// Returns the number of archives written, which is 0 when either shortcut applies, or -1 if
	// the folder or the job array cannot be had. Single failed jobs show only in the log.
	char rel[FS_PATH_MAX], full[FS_PATH_MAX];
	if (!romExtractQvOutputDir(QVMESH_TAG, "meshes", rel, sizeof(rel), full, sizeof(full))) {
		return -1;
	}
	qvmesh_work_t *jobs = (qvmesh_work_t *)calloc(QVMESH_MAX_JOBS, sizeof(qvmesh_work_t));
	if (!jobs) {
		return -1;
	}
	const s32 count = romExtractQvmeshBuildJobs(jobs, QVMESH_MAX_JOBS);
	// This runs ahead of both shortcuts, so old zips go even on a start that exports nothing.
	for (s32 i = 0; i < count; i++) {
		// Legacy archives were named after the readable id of file and hint, never the explicit id.
		char id[128], name[128], path[FS_PATH_MAX + 160];
		catalogReadableModelIdForFile(jobs[i].filenum, jobs[i].hint[0] ? jobs[i].hint : nullptr, "mesh", id, sizeof(id));
		if (!fsIdToFileName(id, name, sizeof(name))) {
			continue;
		}
		snprintf(path, sizeof(path), "%s/%s.zip", full, name);
		if (platFileSize(path) >= 0 && platRemove(path) == 0) {
			sysLogPrintf(LOG_NOTE, "romextract qvmesh: removed stale typed-archive zip \"%s\"", path);
		}
	}
	// A run that failed, with nothing it reads or writes changed since (the
	// mesh folder, the extracted files, the jobs), fails the same way again.
	char filesRel[FS_PATH_MAX], filesFull[FS_PATH_MAX];
	fsDataPathFor("files", filesRel, sizeof(filesRel));
	fsFullPath(filesRel, filesFull, sizeof(filesFull));
	// Folder and extension are paired by index. Recall and remember must get the same pairs and
	// the same rows text, or a stored failure would not be matched.
	const char *const watched[] = { full, filesFull };
	const char *const watchedExt[] = { ".qvmesh", ".bin" };
	u32 jobsHash = 2166136261u; // FNV-1a over every job's file, hint and id
	for (s32 i = 0; i < count; i++) {
		const auto mix = [&jobsHash](const void *p, size_t len) {
			for (size_t k = 0; k < len; k++) {
				jobsHash = (jobsHash ^ ((const u8 *)p)[k]) * 16777619u;
			}
		};
		mix(&jobs[i].filenum, sizeof(jobs[i].filenum));
		// The terminator is hashed as well, to keep the fields apart: hint "a" with id "bc" must
		// not feed the same bytes as "ab" with "c".
		mix(jobs[i].hint, strnlen(jobs[i].hint, sizeof(jobs[i].hint)) + 1);
		mix(jobs[i].catalog_id, strnlen(jobs[i].catalog_id, sizeof(jobs[i].catalog_id)) + 1);
	}
	char rows[96], recalled[64], rom[65] = "";
	romdataRomSha256Hex(rom);
	snprintf(rows, sizeof(rows), "%d,%08x,%.64s", (int)count, (unsigned)jobsHash, rom);
	int okRecalled = 0, failedRecalled = 0;
	// A forced run never asks for the remembered result. A stored text that does not parse as two
	// numbers is ignored and the run goes on normally.
	if (!forceRewrite && romExtractQvFailureRecall(QVMESH_CACHE_KIND, watched, watchedExt, 2, rows, recalled,
				sizeof(recalled)) &&
			sscanf(recalled, "%d %d", &okRecalled, &failedRecalled) == 2) {
		bootProgressUpdate(count, count);
		sysLogPrintf(LOG_NOTE, "romextract qvmesh: written=0 skipped=%d failed=%d unique_mesh_jobs=%d (failures remembered: "
				"nothing it reads changed)", okRecalled, failedRecalled, count);
		free(jobs);
		return 0;
	}
	if (romExtractQvFastCacheCanSkip(QVMESH_CACHE_KIND, full, ".qvmesh", forceRewrite)) {
		bootProgressUpdate(count, count);
		sysLogPrintf(LOG_NOTE, "romextract qvmesh: written=0 skipped=%d failed=0 unique_mesh_jobs=%d (fast-cache)", count,
				count);
		free(jobs);
		return 0;
	}
	QvFanoutCounters n;
	n.count = count;
	bootProgressUpdate(0, count);
	for (s32 i = 0; i < count; i++) {
		// A failed job does not end the loop; the others still get their archives.
		const s32 r = romExtractQvmeshEmitOne(jobs[i].filenum, jobs[i].hint, jobs[i].catalog_id, full, forceRewrite);
		const s32 done = n.record(r);
		// Progress moves every 16 jobs and at the end: 441 jobs report at 16, 32 and so on up to
		// 432, then at 441.
		if (done % 16 == 0 || done == count) {
			bootProgressUpdate(done, count);
		}
	}
	bootProgressUpdate(count, count);
	const s32 written = n.written.load(), failed = n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract qvmesh: written=%d skipped=%d failed=%d unique_mesh_jobs=%d", written,
			n.skipped.load(), failed, count);
	// The result is recorded only after the last job, since the mesh folder is itself watched and
	// archives written later would count as a change.
	if (failed == 0) {
		romExtractQvFastCacheWrite(QVMESH_CACHE_KIND, full, ".qvmesh");
		romExtractQvFailureForget(full);
	} else {
		romExtractQvFastCacheSeal(QVMESH_CACHE_KIND, full, ".qvmesh");
		char result[48];
		// Read back by the sscanf above. With 5 written, 430 skipped and 3 failed this stores "435
		// 3", and the next unchanged start logs skipped=435 failed=3.
		snprintf(result, sizeof(result), "%d %d", written + n.skipped.load(), failed);
		romExtractQvFailureRemember(QVMESH_CACHE_KIND, watched, watchedExt, 2, rows, result);
	}
	free(jobs);
	return written;
}
