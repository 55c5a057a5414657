/*
 * Scenario archives: the public stage package of one stage. The four
 * source files named by the stage's row (tiles, pads, setup, background)
 * are loaded from their extracted copies, run through the package builders
 * and written as members in a fixed order, then "scenario.ini" and the
 * manifest. A group whose file is absent leaves its members out; a group
 * that fails to convert, or a background that gives no scene, fails the
 * archive and the ZIP is abandoned, so the previous archive stays.
 *
 * Index:
 *   [SECTION] names and paths
 *   [SECTION] stage files
 *   [SECTION] scratch
 *   [SECTION] descriptor and manifest
 *   [SECTION] one scenario archive
 */
#include "romextract_qvarena_archive.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "asset_archive_writer.h"
#include "fs.h"
#include "game/stagetable.h"
#include "lib/vzip.h"
#include "modarchive.h"
#include "platform.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

#define QVSCENARIO_TAG "LOUDFAIL.EXTRACT.QVSCENARIO"
// The longest manifest and descriptor accepted, in bytes. A manifest of 4096 bytes already fails
// the archive, so new keys have to fit within this limit.
#define QVSCENARIO_MANIFEST_MAX 4095
#define QVSCENARIO_INI_MAX 2047

extern "C" {

// [SECTION] names and paths

s32 s_qvarenaArchiveRelPath(const char *dir, const char *id, const char *ext, char *out, size_t outSize)
{
	out[0] = '\0';
	char name[128];
	if (!dir || !id || !id[0] || !fsIdToFileName(id, name, sizeof(name))) {
		return 0;
	}
	// snprintf returns the length the full path needs, so n >= outSize means it was cut. Directory
	// "scenarios", name "x" and ".qvscenario" need 22 characters, which takes a buffer of 23. A
	// cut path is emptied, as it would name another file.
	const int n = snprintf(out, outSize, "%s/%s%s", dir, name, ext);
	if (n <= 0 || (size_t)n >= outSize) {
		out[0] = '\0';
		return 0;
	}
	return 1;
}

void s_scenarioCatalogIdFromSlug(const char *slug, char *out, size_t outSize)
{
	out[0] = '\0';
	if (slug && slug[0]) {
		// The prefix takes 14 characters, so the 96-byte buffers used for ids hold a slug of up to
		// 81. A longer one gives an empty id, never a shortened one that might collide with
		// another stage.
		const int n = snprintf(out, outSize, "base:scenario_%s", slug);
		if (n <= 0 || (size_t)n >= outSize) {
			out[0] = '\0';
		}
	}
}

s32 s_arenaStageIndexForScenario(const arena_authored_record_t *a)
{
	// Callers test the result for >= 0, so -1 here also means that the arena archive is not
	// expected to carry a scenario.
	if (!a || a->stagenum == 2 || a->stagenum == 3) {
		return -1;
	}
	return stageGetIndex(a->stagenum);
}

const char *s_kindFromCategory(const char *category)
{
	// The match is exact and case-sensitive; a null category and any other text fall to "mp".
	return category && strcmp(category, "Solo Missions") == 0 ? "solo" : "mp";
}

const char *s_kindFromStageEntry(const asset_entry *e)
{
	// The id is tested before the mode bits, so the firing range keeps its own kind whatever its
	// mode. Among the bits, 1 wins over 4: mode 5 gives "mp", mode 4 "coop" and mode 2 "solo".
	if (strstr(e->id, ":citraining")) {
		return "firingrange";
	}
	if (e->ext.map.mode & 1) {
		return "mp";
	}
	return (e->ext.map.mode & 4) ? "coop" : "solo";
}

} // extern "C"

// [SECTION] stage files

extern "C" s32 s_loadStageFileRaw(s32 filenum, u8 **out_data, u32 *out_size)
{
	*out_data = nullptr;
	*out_size = 0;
	// File number 0 in a stage row is treated as "no file", without a log line.
	if (filenum == 0) {
		return 0;
	}
	char rel[FS_PATH_MAX];
	if (!romExtractRelPathForFilenum(filenum, rel, sizeof(rel)) || !rel[0]) {
		return 0;
	}
	// The size is asked first so that an absent extracted copy is logged with its path and
	// reported as 0, not as a failure.
	if (fsFileSize(rel) <= 0) {
		sysLogPrintf(LOG_NOTE, "romextract qvarena: stage source missing for filenum=0x%04x (rel=\"%s\")", (unsigned)filenum,
				rel);
		return 0;
	}
	u32 size = 0;
	u8 *data = (u8 *)fsFileLoad(rel, &size);
	// An empty buffer is released here, so a result of 1 promises at least one byte.
	if (!data || size == 0) {
		sysMemFree(data);
		return 0;
	}
	*out_data = data;
	*out_size = size;
	return 1;
}

extern "C" s32 s_loadStageFilePreprocessed(s32 filenum, u32 load_type, u8 **out_data, u32 *out_size)
{
	*out_data = nullptr;
	*out_size = 0;
	u8 *raw = nullptr;
	u32 rawSize = 0;
	const s32 loaded = s_loadStageFileRaw(filenum, &raw, &rawSize);
	if (loaded <= 0) {
		return loaded;
	}
	// The length test comes first because the header bytes up to raw[4] are read on the next line.
	const bool packed = rawSize > 4 && vzipIs1173(raw, rawSize);
	// Bytes 2 to 4 hold the inflated size, high byte first, and it is rounded up to a multiple of
	// 16. The bytes 00 12 34 give 0x1234, or 4660, which becomes 4672.
	const u32 inflated = packed ? ((((u32)raw[2] << 16 | (u32)raw[3] << 8 | raw[4]) + 15) & ~15u) : rawSize;
	// The converted form may need more room than the inflated file. The buffer takes the larger of
	// the two sizes, because the data is inflated and converted in the same place.
	const u32 estimate = romdataFileGetEstimatedSize(inflated, load_type);
	const u32 cap = estimate > inflated ? estimate : inflated;
	// Zeroed memory matters: the bytes between the end of the inflated data and its rounded length
	// are passed to the converter, and they read as zero.
	u8 *buf = (u8 *)calloc(1, (size_t)cap + 16);
	if (!buf) {
		sysMemFree(raw);
		return -1;
	}
	u32 len = rawSize;
	if (packed) {
		const s32 n = vzipInflate(raw, rawSize, buf, cap, nullptr);
		if (n <= 0) {
			sysMemFree(raw);
			free(buf);
			return -1;
		}
		// The length is rounded like the header size above but held to cap, so the converter is
		// never told of more bytes than the buffer was sized for.
		len = ((u32)n + 15) & ~15u;
		len = len > cap ? cap : len;
	} else {
		memcpy(buf, raw, rawSize);
	}
	sysMemFree(raw);
	sysLogPrintf(LOG_NOTE, "romextract qvarena: preprocessing filenum=0x%04x loadtype=%u raw_size=%u inflated_size=%u",
			(unsigned)filenum, load_type, rawSize, len);
	u32 converted = len;
	switch (load_type) {
	case LOADTYPE_TILES:
		// The size is cleared before each conversion, so a converter that leaves it unset ends in
		// the failure test below. A load type without a case keeps the inflated length and its
		// bytes as they are.
		converted = 0;
		preprocessTilesFile(buf, len, &converted);
		break;
	case LOADTYPE_PADS:
		converted = 0;
		preprocessPadsFile(buf, len, &converted);
		break;
	case LOADTYPE_SETUP:
		converted = 0;
		preprocessSetupFile(buf, len, &converted);
		break;
	default:
		break;
	}
	if (converted == 0 || converted > cap) {
		free(buf);
		return -1;
	}
	*out_data = buf;
	*out_size = converted;
	return 1;
}

// [SECTION] scratch

namespace {

const qvscenario_scene_ops_t k_exporterScene = { s_qvscenarioSceneNew, s_qvscenarioSceneBuild, s_qvscenarioSceneFree,
	s_qvscenarioPortalsJson };
// Creation and release each read this pointer, so the table must not be exchanged while an
// emission runs; otherwise a scene would be destroyed by another set of calls than the one that
// made it.
std::atomic<const qvscenario_scene_ops_t *> s_sceneOps{ &k_exporterScene };

/* Everything one emission builds; freed together whatever the result. */
struct QvscenarioScratch {
	// The buffers start out zeroed, so the destructor can pass each of them to s_textbufFree,
	// including those that no group filled.
	qvscenario_textbuf_t collision{}, portals{}, pads{}, spawns{}, volumes{}, waypoints{}, waygroups{}, covers{},
			paths{}, objects{}, fields{}, ailists{}, nodes{}, links{}, objectives{}, navigation{}, graph{},
			genCollision{}, genNavmesh{};
	s32 rooms = 0, geos = 0, triangles = 0, portalCount = 0, padCount = 0, objectCount = 0, objectiveCount = 0,
			aiLists = 0, aiCommands = 0, waypointCount = 0, waygroupCount = 0, coverCount = 0, pathCount = 0,
			spawnCount = 0;
	qvscenario_bgscene_t *scene = nullptr;
	// The summary's GLB pointer leads into the scene. Both live in the scratch, so the bytes stay
	// valid until the archive has been written.
	qvscenario_scene_summary_t summary{};

	~QvscenarioScratch()
	{
		for (qvscenario_textbuf_t *b : { &collision, &portals, &pads, &spawns, &volumes, &waypoints, &waygroups, &covers,
					 &paths, &objects, &fields, &ailists, &nodes, &links, &objectives, &navigation, &graph, &genCollision,
					 &genNavmesh }) {
			s_textbufFree(b);
		}
		if (scene) {
			s_sceneOps.load()->destroy(scene);
		}
	}
};

/* The members of the layout that one group did not produce get the empty table of their schema. */
s32 s_emptyTable(qvscenario_textbuf_t *buf, const char *schema)
{
	// The row counter of the archive check reads this text as 0 rows, not as an error: after the
	// opening bracket it meets only white space and then the closing one.
	return s_textbufAppendf(buf, "{\n  \"schema\": \"%s\",\n  \"rows\": [\n  ]\n}\n", schema);
}

struct LoadedFile {
	u8 *data = nullptr;
	u32 size = 0;
	~LoadedFile() { free(data); }
};

// [SECTION] descriptor and manifest

/* "  \"key\": value" lines joined by ",\n"; the caller closes the object. */
struct ManifestLines {
	std::string text = "{\n";
	bool first = true;
	void raw(const char *key, const std::string &value)
	{
		// The comma goes before each entry but the first, so leaving out optional entries never
		// leaves a trailing comma. The calls str("kind", "solo") and num("stagenum", 5) give two
		// indented lines joined by one comma.
		text += first ? "" : ",\n";
		first = false;
		text += "  \"";
		text += key;
		text += "\": ";
		text += value;
	}
	void str(const char *key, const char *value) { raw(key, "\"" + romExtractQvJsonText(value) + "\""); }
	void num(const char *key, long long value) { raw(key, std::to_string(value)); }
};

} // namespace

// [SECTION] one scenario archive

extern "C" void s_qvscenarioSetSceneOps(const qvscenario_scene_ops_t *ops)
{
	// Only the pointer is kept, so a table put in by a test has to outlive its use.
	s_sceneOps.store(ops ? ops : &k_exporterScene);
}

extern "C" s32 s_emitOneQvscenarioSpec(const qvscenario_emit_spec_t *spec, const char *scenarios_dir, s32 force_rewrite)
{
	// These cases return 0, not -1: a stage without a table row has nothing to export, and the
	// caller should not count it as a failure.
	if (!spec || !scenarios_dir || spec->stage_idx < 0) {
		return 0;
	}
	const stagetableentry *row = stageGetEntry(spec->stage_idx);
	if (!row) {
		return 0;
	}
	const char *id = spec->scenario_id;
	char rel[FS_PATH_MAX];
	if (!s_qvarenaArchiveRelPath(scenarios_dir, id, ".qvscenario", rel, sizeof(rel))) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": fsFullPath failed for \"%s\"", id);
		return -1;
	}
	// The costly check of the existing archive is made only when no rewrite is forced. With
	// force_rewrite set, even a current archive is built again.
	if (!force_rewrite && s_existingQvscenarioArchiveIsClean(rel)) {
		return 0;
	}
	char full[FS_PATH_MAX];
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": fsFullPath failed for \"%s\"", rel);
		return -1;
	}
	const char *kind = spec->kind[0] ? spec->kind : "solo";
	QvscenarioScratch s;

	// Tiles.
	s32 tilesResult = 0, padsResult = 0, setupResult = 0, bgResult = 0;
	bool haveTiles = false, havePads = false, haveBg = false, haveScene = false;
	{
		LoadedFile f;
		const s32 r = s_loadStageFilePreprocessed(row->tilefileid, LOADTYPE_TILES, &f.data, &f.size);
		if (r > 0) {
			// The flag says that the source file exists, not that it converted. A failed
			// conversion is carried by tilesResult, which stops the archive before the flag
			// decides about members. Result 0 touches neither.
			haveTiles = true;
			if (s_buildTilesExports(f.data, f.size, &s.collision, &s.rooms, &s.geos, &s.triangles) != 0) {
				sysLogPrintf(LOG_WARNING, "romextract qvscenario: tile conversion failed for \"%s\"", id);
				tilesResult = -1;
			}
		} else if (r < 0) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: tile conversion failed for \"%s\"", id);
			tilesResult = -1;
		}
	}
	// Pads, volumes and the navigation tables.
	{
		LoadedFile f;
		const s32 r = s_loadStageFilePreprocessed(row->padsfileid, LOADTYPE_PADS, &f.data, &f.size);
		if (r > 0) {
			havePads = true;
			// The navigation tables come from the same pad file and are built only when the pad
			// table succeeded.
			if (s_buildPadsJson(f.data, f.size, &s.pads, nullptr, &s.volumes, &s.padCount) != 0) {
				sysLogPrintf(LOG_WARNING, "romextract qvscenario: pads conversion failed for \"%s\"", id);
				padsResult = -1;
			} else if (s_buildNavigationJson(f.data, f.size, &s.waypoints, &s.waygroups, &s.covers, &s.waypointCount,
							   &s.waygroupCount, &s.coverCount) != 0) {
				sysLogPrintf(LOG_WARNING, "romextract qvscenario: navigation table conversion failed for \"%s\"", id);
				padsResult = -1;
			}
		} else if (r < 0) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: pads conversion failed for \"%s\"", id);
			padsResult = -1;
		}
	}
	// Setup: objects, objectives, fields, spawns, AI lists, paths.
	{
		LoadedFile f;
		const s32 r = s_loadStageFilePreprocessed(row->setupfileid, LOADTYPE_SETUP, &f.data, &f.size);
		// Names the first step that failed; the chain stops there, so the log line points at one
		// cause. The spawn table comes from the setup file too, although it is written only when
		// the stage has pads.
		const char *failed = nullptr;
		if (r > 0) {
			if (s_buildSetupTables(f.data, f.size, &s.objects, &s.objectives, &s.fields, &s.objectCount,
						&s.objectiveCount) != 0) {
				failed = "setup table";
			} else if (s_buildIntroSpawnsTable(f.data, f.size, &s.spawns, &s.spawnCount) != 0) {
				failed = "intro spawn";
			} else if (s_buildAiListsTable(f.data, f.size, &s.ailists, &s.nodes, &s.links, &s.aiLists, &s.aiCommands) !=
					0) {
				failed = "AI list";
			} else if (s_buildPathsJson(f.data, f.size, &s.paths, &s.pathCount) != 0) {
				failed = "path table";
			}
		} else if (r < 0) {
			failed = "setup table";
		} else if (s_emptyTable(&s.objects, "qv2.scenario.objects.v1") != 0 ||
				s_emptyTable(&s.fields, "qv2.scenario.setup.fields.v1") != 0 ||
				s_emptyTable(&s.spawns, "qv2.scenario.spawns.v1") != 0 ||
				s_emptyTable(&s.ailists, "qv2.scenario.ai.lists.v1") != 0 ||
				s_emptyTable(&s.objectives, "qv2.scenario.objectives.v1") != 0 ||
				s_emptyTable(&s.paths, "qv2.scenario.paths.v1") != 0) {
			failed = "setup table";
		}
		if (failed) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: %s conversion failed for \"%s\"", failed, id);
			setupResult = -1;
		}
	}
	// Background: the scene and the portal table.
	LoadedFile bg;
	// Unlike the other three files, an absent background fails the archive, because the scene
	// cannot be left out. The file is passed on as stored; inflating it is up to the scene calls.
	if (s_loadStageFileRaw(row->bgfileid, &bg.data, &bg.size) <= 0) {
		sysLogPrintf(LOG_WARNING, "romextract qvscenario: scene.glb source missing for \"%s\"", id);
		bgResult = -1;
	} else {
		haveBg = true;
		const qvscenario_scene_ops_t *ops = s_sceneOps.load();
		// The scene is put in the scratch before it is built, so a failed build is released as
		// well.
		s.scene = ops->create();
		if (!s.scene) {
			// A return of 0 is not enough: the summary must also hold a GLB with at least one
			// byte, as these are the bytes written as scene.glb.
			bgResult = -1;
		} else if (ops->build(bg.data, bg.size, s.scene, &s.summary) == 0 && s.summary.glb &&
				s.summary.glb_size > 0) {
			haveScene = true;
		} else {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: BG visual display-list export failed for \"%s\"", id);
		}
		// The portal table is tried even when the scene failed, so both problems show up in one
		// log.
		if (ops->portals(bg.data, bg.size, &s.portals, &s.portalCount) != 0) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: portal table conversion failed for \"%s\"", id);
			bgResult = -1;
		}
		if (!haveScene) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: scene.glb source missing for \"%s\"", id);
			bgResult = -1;
		}
	}
	// Source files: navigation.ini, the generated descriptors and the level graph.
	{
		// The slots are positional, and null marks a source the stage does not have. The paths are
		// passed without a condition because the setup group fills them even when there is no
		// setup file.
		const qvscenario_textbuf_t *inputs[QV_NAVMESH_TEXT_INPUTS] = { haveTiles ? &s.collision : nullptr, nullptr,
			haveBg ? &s.portals : nullptr, havePads ? &s.pads : nullptr, havePads ? &s.spawns : nullptr,
			havePads ? &s.volumes : nullptr, havePads ? &s.waypoints : nullptr, havePads ? &s.waygroups : nullptr,
			havePads ? &s.covers : nullptr, &s.paths };
		const s32 counts[QV_NAVMESH_COUNTS] = { s.padCount, s.waypointCount, s.waygroupCount, s.coverCount, s.pathCount };
		const qvscenario_graph_counts_t graphCounts = { s.rooms, s.triangles, s.portalCount, s.padCount, s.objectCount,
			s.objectiveCount, s.aiLists, s.aiCommands, s.waypointCount, s.waygroupCount, s.coverCount, s.pathCount };
		// This has to come after the four groups, since it takes their texts and counts. The
		// navmesh descriptor is later compared with hashes of the archive's members, so the
		// buffers must not change between here and the member loop.
		if (s_buildNavigationSources(id, haveScene ? s.summary.glb : nullptr, haveScene ? s.summary.glb_size : 0, inputs,
					counts, &s.navigation, &s.genCollision, &s.genNavmesh) != 0 ||
				s_buildLevelGraph(id, kind, &graphCounts, &s.nodes, &s.links, &s.graph) != 0) {
			sysLogPrintf(LOG_WARNING, "romextract qvscenario: source metadata conversion failed for \"%s\"", id);
			bgResult = -1;
		}
	}
	// Nothing has been opened for writing so far, so a failed conversion leaves the file on disk
	// untouched.
	if (tilesResult < 0 || padsResult < 0 || setupResult < 0 || bgResult < 0) {
		return -1;
	}

	// From here on each way out has to end the ZIP once, by modArchiveAbort or modArchiveFinish,
	// and release the writer record separately.
	mod_archive_writer_t *zip = modArchiveBeginUnnamed(full);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": modArchiveBegin failed for \"%s\"", full);
		return -1;
	}
	// The writer's record is large: off the boot worker's stack.
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	if (!w || assetArchiveWriterInit(w, zip, "scenario", id) != 0) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": assetArchiveWriterInit failed for \"%s\"", full);
		free(w);
		modArchiveAbort(zip);
		return -1;
	}
	assetArchiveWriterSetProvenance(w, "romextract_qvarena", spec->provenance_source ? spec->provenance_source : "stagetable",
			spec->provenance_index, spec->slug);

	struct Member {
		const char *path;
		const char *role;
		const qvscenario_textbuf_t *text; /* null: the scene */
		// False leaves the member out of the archive without an error.
		bool when;
		bool isPublic;
	};
	// The row order is the order of members in the ZIP. The scene row needs no condition, because
	// a run without a usable scene has already returned.
	const Member members[] = {
		{ "scene.glb", "scene", nullptr, true, true },
		{ "collision.obj", "collision", &s.collision, haveTiles, true },
		{ "portals.json", "portals", &s.portals, haveBg, true },
		{ "pads.json", "pads", &s.pads, havePads, true },
		{ "spawns.json", "spawns", &s.spawns, havePads, true },
		{ "volumes.json", "volumes", &s.volumes, havePads, true },
		{ "navigation/waypoints.json", "waypoints", &s.waypoints, havePads, true },
		{ "navigation/waygroups.json", "waygroups", &s.waygroups, havePads, true },
		{ "navigation/covers.json", "covers", &s.covers, havePads, true },
		{ "objects.json", "objects", &s.objects, true, true },
		{ "setup.fields.json", "setup_fields", &s.fields, true, true },
		{ "ai/ailists.json", "ai_lists", &s.ailists, true, true },
		{ "navigation/paths.json", "paths", &s.paths, true, true },
		{ "objectives.json", "objectives", &s.objectives, true, true },
		{ "navigation.ini", "navigation", &s.navigation, true, true },
		{ "level.graph.json", "level_graph", &s.graph, true, true },
		{ "_meta/generated-collision.json", "generated_collision", &s.genCollision, true, false },
		{ "_meta/generated-navmesh.json", "generated_navmesh", &s.genNavmesh, true, false },
	};
	bool ok = true;
	for (const Member &m : members) {
		// After the first failure the remaining rows are passed over, so ok keeps that result and
		// no further calls reach the writer.
		if (!ok || !m.when) {
			continue;
		}
		// A text buffer that was never filled has a null pointer; it is replaced by an empty
		// string so that the writer gets a valid address with length 0.
		const void *data = m.text ? (const void *)(m.text->data ? m.text->data : "") : s.summary.glb;
		const u32 len = m.text ? (u32)m.text->len : s.summary.glb_size;
		// The two generated descriptors under _meta/ take the bundled call and the rest are added
		// as public members.
		const s32 r = m.isPublic ? assetArchiveWriterAddPublicMem(w, m.path, data, len, m.role)
								 : assetArchiveWriterAddBundledMem(w, m.path, data, len, m.role);
		ok = r == 0;
	}
	if (!ok) {
		free(w);
		modArchiveAbort(zip);
		return -1;
	}

	// The first entries are the same set for each stage; those that depend on a source file follow
	// under the flag of their group.
	ManifestLines mf;
	mf.str("qv_kind", "scenario");
	mf.num("qv_schema_version", 1);
	mf.str("id", id);
	mf.str("kind", kind);
	mf.num("stagenum", spec->stagenum);
	mf.str("display_name", spec->slug);
	mf.str("scene", "scene.glb");
	mf.str("scene_format", "GLB");
	mf.str("runtime_source", "scene.glb");
	mf.str("collision_source", "collision.obj");
	mf.str("collision_fallback", "override");
	mf.str("navigation", "navigation.ini");
	mf.str("level_graph", "level.graph.json");
	mf.str("objects", "objects.json");
	mf.str("setup_fields", "setup.fields.json");
	mf.str("ai_lists", "ai/ailists.json");
	mf.str("objectives", "objectives.json");
	mf.str("generated_collision", "_meta/generated-collision.json");
	mf.str("generated_navmesh", "_meta/generated-navmesh.json");
	// Without a tile file these counts are left out instead of being written as 0, so a reader can
	// tell "no source" from "empty".
	if (haveTiles) {
		mf.num("room_count", (u32)s.rooms);
		mf.num("geo_count", (u32)s.geos);
		mf.num("triangle_count", (u32)s.triangles);
	}
	if (haveScene) {
		mf.str("blender_scene", "scene.glb");
		mf.str("scene_source_format", "GLB");
		// The archive check looks for this tag in scene.glb itself, so the copy in the manifest
		// does not decide whether the scene is current.
		mf.str("scene_export_version", QVSCENARIO_SCENE_VERSION_TAG);
		mf.num("visual_room_count", s.summary.room_count);
		mf.num("visual_gdl_count", s.summary.gdl_count);
		mf.num("visual_triangle_count", s.summary.tri_count);
		mf.num("visual_texture_count", s.summary.texture_count);
		mf.num("visual_textures_decoded", s.summary.decoded_texture_count);
		mf.num("visual_textures_failed", s.summary.failed_texture_count);
	}
	if (haveBg) {
		mf.str("portals", "portals.json");
		mf.num("portal_count", (u32)s.portalCount);
	}
	if (havePads) {
		mf.str("pads", "pads.json");
		mf.str("spawns", "spawns.json");
		mf.str("volumes", "volumes.json");
		mf.str("waypoints", "navigation/waypoints.json");
		mf.str("waygroups", "navigation/waygroups.json");
		mf.str("covers", "navigation/covers.json");
		mf.str("paths", "navigation/paths.json");
		mf.num("pad_count", (u32)s.padCount);
		mf.num("spawn_count", (u32)s.spawnCount);
		mf.num("waypoint_count", (u32)s.waypointCount);
		mf.num("waygroup_count", (u32)s.waygroupCount);
		mf.num("cover_count", (u32)s.coverCount);
		mf.num("path_count", (u32)s.pathCount);
	}
	mf.num("ai_list_count", (u32)s.aiLists);
	mf.num("ai_command_count", (u32)s.aiCommands);
	// ManifestLines leaves the object open; without this the manifest would be cut-off JSON.
	mf.text += "\n}\n";

	std::string ini = "[scenario]\n";
	// The form "key = value" with one space on each side is what the archive check searches for in
	// scenario.ini, as in "collision_source = collision.obj".
	const auto line = [&ini](const char *key, const std::string &value) { ini += std::string(key) + " = " + value + "\n"; };
	// The id, kind and slug vary from stage to stage and go through romExtractQvIniText; the file
	// names below are fixed texts and are written as they are.
	line("catalog_id", romExtractQvIniText(id));
	line("kind", romExtractQvIniText(kind));
	line("display_name", romExtractQvIniText(spec->slug));
	line("scene_file", "scene.glb");
	line("scene_format", "GLB");
	line("runtime_source_file", "scene.glb");
	line("collision_source", "collision.obj");
	line("collision_fallback", "override");
	line("portals_file", "portals.json");
	line("navigation_file", "navigation.ini");
	line("level_graph_file", "level.graph.json");
	line("objects_file", "objects.json");
	line("setup_fields_file", "setup.fields.json");
	line("ai_lists_file", "ai/ailists.json");
	line("objectives_file", "objectives.json");
	if (haveTiles) {
		line("source_room_count", std::to_string((u32)s.rooms));
		line("source_triangle_count", std::to_string((u32)s.triangles));
	}
	if (haveScene) {
		line("blender_scene_file", "scene.glb");
		line("scene_export_version", QVSCENARIO_SCENE_VERSION_TAG);
	}
	if (havePads) {
		line("pads_file", "pads.json");
		line("spawns_file", "spawns.json");
		line("volumes_file", "volumes.json");
		line("waypoints_file", "navigation/waypoints.json");
		line("waygroups_file", "navigation/waygroups.json");
		line("covers_file", "navigation/covers.json");
		line("paths_file", "navigation/paths.json");
	}

	// Stays null for the two size limits, which log their own message. The chain stops at the
	// first failure, and each branch but the last falls through to the shared abort at the end.
	const char *failure = nullptr;
	if (mf.text.size() > QVSCENARIO_MANIFEST_MAX) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": manifest snprintf truncated for \"%s\"", id);
	} else if (ini.size() > QVSCENARIO_INI_MAX) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": scenario.ini snprintf truncated for \"%s\"", id);
	} else if (assetArchiveWriterAddDescriptor(w, "scenario.ini", ini.data(), (u32)ini.size()) != 0) {
		failure = "AddFileMem scenario.ini";
	} else if (assetArchiveWriterAddManifestJson(w, mf.text.data(), (u32)mf.text.size()) != 0) {
		failure = "AddFileMem _meta/manifest.json";
	} else if (assetArchiveWriterFinishMetadata(w) != 0) {
		failure = "assetArchiveWriterFinishMetadata";
	} else {
		// The writer record is released before the ZIP is finished. Once modArchiveFinish has been
		// called there is no abort, even when it fails, because the handle has been handed over to
		// it.
		free(w);
		if (modArchiveFinish(zip) != 0) {
			sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": modArchiveFinish failed for \"%s\"", full);
			return -1;
		}
		return 1;
	}
	if (failure) {
		sysLogPrintf(LOG_WARNING, QVSCENARIO_TAG ": %s failed for \"%s\"", failure, full);
	}
	// Shared end of the failures after the member loop: the unfinished ZIP is given up and the
	// caller sees -1.
	free(w);
	modArchiveAbort(zip);
	return -1;
}
