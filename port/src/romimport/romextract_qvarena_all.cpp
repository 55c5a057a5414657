/*
 * Arena and scenario archives for every start: one arena archive per
 * authored arena row (its catalog metadata and, when the arena has a
 * playable stage, a copy of that stage's scenario archive), the scenario
 * archives of those stages, and the scenarios of the other base stages the
 * catalog registered (the standalone stages). A start where every archive
 * is current answers from the two fast-cache stamps; one where a run failed
 * and nothing it reads changed since answers from the failures it recorded.
 *
 * Runs on one thread, one item after another: the stage file converters
 * keep process-wide state. During boot that thread is a pool worker beside
 * the texture export, which shares nothing with it.
 *
 * Index:
 *   [SECTION] arena archive
 *   [SECTION] standalone stages
 *   [SECTION] the run
 */
#include "romextract_qvarena_archive.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "asset_archive_writer.h"
#include "bootprogress.h"
#include "fs.h"
#include "game/stagetable.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "platform.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// A string literal, so that it joins with the message text behind it at compile time; it cannot be
// replaced by a variable.
#define QVARENA_TAG "LOUDFAIL.EXTRACT.QVARENA"
// Longest manifest accepted, in bytes. A longer one fails the arena instead of being shortened.
#define QVARENA_MANIFEST_MAX 1535
#define QVARENA_INI_MAX 1023
// Folder inside the arena archive that holds the scenario copy. The manifest, the ini and the
// copied entry all use the path built from it, so they agree.
#define QVARENA_DEPENDENCY_DIR "dependencies/assets/scenarios/"

namespace {

// Treats null as an empty string and cuts a long source to the buffer, always with a terminator.
void s_copy(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

/* The scenario archive of an arena row: its id and path, both empty without a scenario. */
bool s_arenaScenario(const arena_authored_record_t *a, const char *scenarios_dir, char *id, size_t idSize, char *rel,
		size_t relSize)
{
	// Both outputs are emptied first, so a caller that gets false can still test them as strings.
	id[0] = rel[0] = '\0';
	if (s_arenaStageIndexForScenario(a) < 0) {
		return false;
	}
	// Uses the same slug conversion as s_emitOneQvscenario, which is how the arena finds the
	// scenario archive written for it. Changing one without the other would break the copy step.
	s_scenarioCatalogIdFromSlug(a->slug, id, idSize);
	s_qvarenaArchiveRelPath(scenarios_dir, id, ".qvscenario", rel, relSize);
	// Only the id decides the result. A path that could not be built shows up later as an empty
	// one, which s_emitOneQvarena tests before it copies.
	return id[0] != '\0';
}

void s_removeRelpathIfExists(const char *rel, const char *kind)
{
	char full[FS_PATH_MAX];
	// A file that is missing or empty counts as nothing to remove.
	if (!rel[0] || !fsFullPath(rel, full, sizeof(full)) || !full[0] || platFileSize(full) <= 0) {
		return;
	}
	// Only a successful removal is logged. A failed one is passed over, and the next run tries
	// again.
	if (platRemove(full) == 0) {
		sysLogPrintf(LOG_NOTE, "romextract %s: removed stale typed-archive zip \"%s\"", kind ? kind : "qvasset", rel);
	}
}

} // namespace

extern "C" {

// Turns an arena row into the spec that standalone stages use too, so that both go through the
// same writer. Returns 0 for an arena without a playable stage, and otherwise whatever the writer
// returns.
s32 s_emitOneQvscenario(const arena_authored_record_t *a, const char *scenarios_dir, s32 force_rewrite)
{
	const s32 stageIdx = s_arenaStageIndexForScenario(a);
	if (stageIdx < 0) {
		return 0;
	}
	// Starts from an all-zero spec, so fields that are not set here have a defined value.
	qvscenario_emit_spec_t spec{};
	s_scenarioCatalogIdFromSlug(a->slug, spec.scenario_id, sizeof(spec.scenario_id));
	s_copy(spec.slug, sizeof(spec.slug), a->slug);
	s_copy(spec.kind, sizeof(spec.kind), s_kindFromCategory(a->category));
	spec.stagenum = a->stagenum;
	spec.stage_idx = stageIdx;
	spec.provenance_source = "stagetable";
	spec.provenance_index = stageIdx;
	return s_emitOneQvscenarioSpec(&spec, scenarios_dir, force_rewrite);
}

// [SECTION] arena archive

s32 s_emitOneQvarena(const arena_authored_record_t *a, s32 arena_index, const char *arenas_dir,
		const char *scenarios_dir, s32 force_rewrite)
{
	// Without a catalog id there is no name for the archive, so the row is skipped with 0 and not
	// reported as a failure.
	if (!a || !a->catalog_id || !a->catalog_id[0]) {
		return 0;
	}
	char rel[FS_PATH_MAX], scenarioId[96], scenarioRel[FS_PATH_MAX], scenarioName[128] = "";
	if (!s_qvarenaArchiveRelPath(arenas_dir, a->catalog_id, ".qvarena", rel, sizeof(rel))) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": fsFullPath failed for \"%s\"", a->catalog_id);
		return -1;
	}
	// This one answer steers the check of the existing archive, the manifest, the ini and the copy
	// step, which keeps them consistent with each other.
	const bool hasScenario = s_arenaScenario(a, scenarios_dir, scenarioId, sizeof(scenarioId), scenarioRel,
			sizeof(scenarioRel));
	if (hasScenario) {
		fsIdToFileName(scenarioId, scenarioName, sizeof(scenarioName));
	}
	// Passes on whether a scenario is expected, so the existing archive is judged against the
	// current row. Returning 0 means nothing was written.
	if (!force_rewrite && s_existingQvarenaArchiveIsClean(rel, hasScenario)) {
		return 0;
	}
	char full[FS_PATH_MAX];
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": fsFullPath failed for \"%s\"", rel);
		return -1;
	}

	// Can be null for a value without a name. The manifest then stores the bare number instead of
	// a quoted name.
	const char *loadMode = loaderEnumNameForArenaLoadMode(a->load_mode);
	// Built even without a scenario, when the file name part is empty; it is used only under
	// hasScenario.
	const std::string dependency = std::string(QVARENA_DEPENDENCY_DIR) + scenarioName + ".qvscenario";
	std::string manifest = "{\n";
	// The escaped texts are temporaries that live until this call ends, so their c_str() pointers
	// are valid here but must not be kept.
	romExtractQvAppendf(manifest,
			"  \"qv_kind\": \"arena\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"arena_index\": %d,\n"
			"  \"slug\": \"%s\",\n  \"category\": \"%s\",\n  \"stagenum\": %d,\n  \"requirefeature\": %u,\n"
			"  \"name_langid\": %d,\n",
			romExtractQvJsonText(a->catalog_id).c_str(), arena_index, romExtractQvJsonText(a->slug).c_str(),
			romExtractQvJsonText(a->category).c_str(), (int)a->stagenum, (unsigned)a->requirefeature, a->name_langid);
	if (loadMode) {
		romExtractQvAppendf(manifest, "  \"load_mode\": \"%s\",\n", romExtractQvJsonText(loadMode).c_str());
	} else {
		romExtractQvAppendf(manifest, "  \"load_mode\": %u,\n", (unsigned)a->load_mode);
	}
	// Each branch writes the last field without a comma and closes the object, so a new manifest
	// field has to go above this point.
	if (hasScenario) {
		romExtractQvAppendf(manifest, "  \"scenario\": \"%s\",\n  \"scenario_archive\": \"%s\"\n}\n",
				romExtractQvJsonText(scenarioId).c_str(), romExtractQvJsonText(dependency.c_str()).c_str());
	} else {
		manifest += "  \"scenario\": null\n}\n";
	}
	std::string ini = "[arena]\n";
	romExtractQvAppendf(ini,
			"catalog_id = %s\narena_index = %d\nslug = %s\ncategory = %s\nrequirefeature = %u\nname_langid = %d\n"
			"load_mode = %s\n",
			romExtractQvIniText(a->catalog_id).c_str(), arena_index, romExtractQvIniText(a->slug).c_str(),
			romExtractQvIniText(a->category).c_str(), (unsigned)a->requirefeature, a->name_langid,
			loadMode ? loadMode : "ARENA_LOADMODE_PLAYABLE");
	if (hasScenario) {
		romExtractQvAppendf(ini, "scenario = %s\nscenario_archive = %s\nscenario_graph_cache = %s\n",
				romExtractQvIniText(scenarioId).c_str(), dependency.c_str(), QVSCENARIO_CACHE_KIND);
	}
	// Both size limits are checked before the archive is opened, so these exits have nothing to
	// clean up.
	if (manifest.size() > QVARENA_MANIFEST_MAX) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": manifest snprintf truncated for \"%s\"", a->catalog_id);
		return -1;
	}
	if (ini.size() > QVARENA_INI_MAX) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": arena.ini snprintf truncated for \"%s\"", a->catalog_id);
		return -1;
	}

	// From here until modArchiveFinish, every error exit has to free the writer and abort the
	// archive.
	mod_archive_writer_t *zip = modArchiveBeginUnnamed(full);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": modArchiveBegin failed for \"%s\"", full);
		return -1;
	}
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	const char *failure = nullptr;
	// A failed allocation and a failed init share one path. The null test comes first, and free()
	// further down accepts null.
	if (!w || assetArchiveWriterInit(w, zip, "arena", a->catalog_id) != 0) {
		failure = "assetArchiveWriterInit";
	} else {
		assetArchiveWriterSetProvenance(w, "romextract_qvarena", "arenadata_authored", arena_index, a->slug);
		if (assetArchiveWriterAddDescriptor(w, "arena.ini", ini.data(), (u32)ini.size()) != 0) {
			failure = "AddFileMem arena.ini";
		} else if (assetArchiveWriterAddManifestJson(w, manifest.data(), (u32)manifest.size()) != 0) {
			failure = "AddFileMem _meta/manifest.json";
		}
	}
	// Steps after the first failure are skipped, so the message names the step that went wrong
	// first.
	if (!failure && hasScenario) {
		// The scenario archive this item just wrote, or the one it left in place.
		char scenarioFull[FS_PATH_MAX];
		// The tests run left to right, so scenarioFull is read only after fsFullPath has filled
		// it. The scenario file must exist and not be empty. If writing the scenario failed and no
		// earlier archive is in place, the arena fails here as well.
		const bool copied = scenarioRel[0] && fsFullPath(scenarioRel, scenarioFull, sizeof(scenarioFull)) &&
				scenarioFull[0] && platFileSize(scenarioFull) > 0 && dependency.size() < 1024 &&
				assetArchiveWriterAddPublicDisk(w, dependency.c_str(), scenarioFull, "scenario") == 0;
		// Has its own exit because the message names the source path as well as the target; it
		// does the same cleanup as the common failure path.
		if (!copied) {
			sysLogPrintf(LOG_WARNING, QVARENA_TAG ": scenario dependency copy failed for \"%s\" from \"%s\"", full,
					scenarioRel[0] ? scenarioRel : "(missing)");
			free(w);
			modArchiveAbort(zip);
			return -1;
		}
	}
	// Comes after all entries have been added, the scenario copy included, so that the metadata
	// can cover them.
	if (!failure && assetArchiveWriterFinishMetadata(w) != 0) {
		failure = "assetArchiveWriterFinishMetadata";
	}
	// The writer is only a helper on top of the archive, so it is released on success and failure
	// alike before the archive is finished or aborted.
	free(w);
	if (failure) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": %s failed for \"%s\"", failure, full);
		modArchiveAbort(zip);
		return -1;
	}
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": modArchiveFinish failed for \"%s\"", full);
		return -1;
	}
	// A result of 1 means written, 0 skipped and -1 failed; the run adds these up in its counters.
	return 1;
}

// [SECTION] standalone stages

void s_collectStandaloneStageScenario(const asset_entry *e, void *userdata)
{
	qvscenario_spec_list_t *list = (qvscenario_spec_list_t *)userdata;
	// Called once for each map entry of the catalog. Only bundled entries of the category "base"
	// go on.
	if (!list || !e || e->type != ASSET_MAP || !e->bundled || strcmp(e->category, "base") != 0) {
		return;
	}
	const s32 stagenum = e->ext.map.stagenum;
	// A minted private stage number is a mod's stage, never a base one.
	if (stagenum >= CATALOG_CUSTOM_STAGE_BASE && stagenum < CATALOG_CUSTOM_STAGE_BASE + 32) {
		return;
	}
	// A stage that an arena row already covers gets its scenario through that row. An arena that
	// shares the stage number but has no playable scenario does not count, so its stage can still
	// be collected here.
	for (s32 i = 0; g_ArenaData && i < g_ArenaDataCount; i++) {
		if (g_ArenaData[i].stagenum == stagenum && s_arenaStageIndexForScenario(&g_ArenaData[i]) >= 0) {
			return;
		}
	}
	// The stage must be known to the stage table, because the spec carries its index there.
	const s32 stageIdx = stageGetIndex(stagenum);
	if (stageIdx < 0 || !stageGetEntry(stageIdx)) {
		return;
	}
	// Stages beyond the capacity are dropped with a warning each, and the run continues with those
	// already in the list.
	if (list->count >= QVSCENARIO_STANDALONE_MAX) {
		sysLogPrintf(LOG_WARNING, "romextract qvscenario: standalone stage scenario spec capacity exceeded at '%s'", e->id);
		return;
	}
	// Takes the part after the first colon: "base:abc" gives "abc". An id without a colon, or with
	// nothing after it, is used whole.
	const char *colon = strchr(e->id, ':');
	const char *slug = colon && colon[1] ? colon + 1 : e->id;
	if (!slug[0]) {
		return;
	}
	// The slot is claimed only after every check has passed, so the list holds no half-filled
	// specs.
	qvscenario_emit_spec_t *spec = &list->specs[list->count++];
	memset(spec, 0, sizeof(*spec));
	snprintf(spec->scenario_id, sizeof(spec->scenario_id), "base:scenario_%s", slug);
	s_copy(spec->slug, sizeof(spec->slug), slug);
	s_copy(spec->kind, sizeof(spec->kind), s_kindFromStageEntry(e));
	spec->stagenum = stagenum;
	spec->stage_idx = stageIdx;
	spec->provenance_source = "stagecatalog";
	spec->provenance_index = stageIdx;
}

// Removes files with the ending .zip that sit beside the current archives under the same names.
// The names come from the arena rows, so zips of standalone stages are not touched.
void s_cleanupLegacyQvarenaZipSiblings(const char *arenas_dir, const char *scenarios_dir)
{
	for (s32 i = 0; g_ArenaData && i < g_ArenaDataCount; i++) {
		const arena_authored_record_t *a = &g_ArenaData[i];
		char rel[FS_PATH_MAX];
		if (a->catalog_id && s_qvarenaArchiveRelPath(arenas_dir, a->catalog_id, ".zip", rel, sizeof(rel))) {
			s_removeRelpathIfExists(rel, "qvarena");
		}
		// Handled apart from the arena's own zip, since a scenario name depends on the slug and
		// not on the catalog id.
		char id[96], scenarioRel[FS_PATH_MAX];
		if (s_arenaScenario(a, scenarios_dir, id, sizeof(id), scenarioRel, sizeof(scenarioRel)) &&
				s_qvarenaArchiveRelPath(scenarios_dir, id, ".zip", rel, sizeof(rel))) {
			s_removeRelpathIfExists(rel, "qvscenario");
		}
	}
}

// [SECTION] the run

s32 romExtractAllQvarena(s32 forceRewrite)
{
	// The run returns -1 when it cannot start, and otherwise the number of archives written.
	// Failures of single items do not change that value; they appear in the log and the counters.
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, QVARENA_TAG ": fsDataDirEnsure failed; cannot create output dir");
		return -1;
	}
	// The extra 16 bytes leave room for the folder name, of which "/scenarios" is the longest at
	// 10 characters.
	char dataDir[FS_PATH_MAX], arenasDir[FS_PATH_MAX + 16], scenariosDir[FS_PATH_MAX + 16];
	fsDataDir(dataDir, sizeof(dataDir));
	snprintf(arenasDir, sizeof(arenasDir), "%s/arenas", dataDir);
	snprintf(scenariosDir, sizeof(scenariosDir), "%s/scenarios", dataDir);
	for (const char *dir : { (const char *)arenasDir, (const char *)scenariosDir }) {
		if (!fsCreateDir(dir)) {
			sysLogPrintf(LOG_WARNING, QVARENA_TAG ": fsCreateDir(\"%s\") failed", dir);
			return -1;
		}
	}
	s_cleanupLegacyQvarenaZipSiblings(arenasDir, scenariosDir);

	// Zeroed, so the count starts at 0. Every exit below this point has to free the list.
	qvscenario_spec_list_t *standalone = (qvscenario_spec_list_t *)calloc(1, sizeof(qvscenario_spec_list_t));
	if (!standalone) {
		return -1;
	}
	// Must run before the totals and the hash below, because both depend on the collected list.
	assetCatalogIterateByType(ASSET_MAP, s_collectStandaloneStageScenario, standalone);
	const s32 arenaCount = g_ArenaData ? g_ArenaDataCount : 0;
	const s32 total = arenaCount + standalone->count;

	char arenasFull[FS_PATH_MAX], scenariosFull[FS_PATH_MAX];
	fsFullPath(arenasDir, arenasFull, sizeof(arenasFull));
	fsFullPath(scenariosDir, scenariosFull, sizeof(scenariosFull));
	// A run that failed, with nothing it writes or reads changed since
	// (its two folders, the extracted stage files, its rows), fails the
	// same way again: its counts are repeated instead.
	char filesDir[FS_PATH_MAX + 16], filesFull[FS_PATH_MAX];
	snprintf(filesDir, sizeof(filesDir), "%s/files", dataDir);
	fsFullPath(filesDir, filesFull, sizeof(filesFull));
	// The folders and the endings pair up by index, and the count of 3 passed with them must
	// match. Recall and remember need the same arrays.
	const char *const watched[] = { arenasFull, scenariosFull, filesFull };
	const char *const watchedExt[] = { ".qvarena", ".qvscenario", ".bin" };
	char rows[160], recalled[128];
	u32 specsHash = 2166136261u; // FNV-1a over the standalone stages' scenario ids
	for (s32 i = 0; i < standalone->count; i++) {
		for (const char *c = standalone->specs[i].scenario_id; *c; c++) {
			specsHash = (specsHash ^ (u8)*c) * 16777619u;
		}
		// Ends each id with a zero byte in the hash. Without it, the ids "ab" and "c" would hash
		// the same as "a" and "bc".
		specsHash = (specsHash ^ 0u) * 16777619u;
	}
	// Room for 64 hex digits and the terminator; it starts empty, so the key below is well defined
	// in any case.
	char rom[65] = "";
	romdataRomSha256Hex(rom); // a new image rewrites the stage files anyway; the digest says so at once
	// Key of the remembered failure. Another number of arenas or standalone stages, other scenario
	// ids or another image gives a different string, and so asks for a new run.
	snprintf(rows, sizeof(rows), "%d,%d,%08x,%.64s", (int)arenaCount, (int)standalone->count, (unsigned)specsHash, rom);
	int aOk = 0, aFailed = 0, sOk = 0, sFailed = 0;
	// A forced run ignores remembered failures. All four counts must be read, otherwise the start
	// continues as if nothing had been remembered.
	if (!forceRewrite && romExtractQvFailureRecall(QVARENA_CACHE_KIND, watched, watchedExt, 3, rows, recalled,
				sizeof(recalled)) &&
			sscanf(recalled, "%d %d %d %d", &aOk, &aFailed, &sOk, &sFailed) == 4) {
		bootProgressUpdate(total, total);
		sysLogPrintf(LOG_NOTE, "romextract qvarena: arenas written=0 skipped=%d failed=%d total=%d (failures remembered: "
				"nothing it reads changed)", aOk, aFailed, arenaCount);
		sysLogPrintf(LOG_NOTE, "romextract qvscenario: written=0 skipped=%d failed=%d standalone=%d (failures remembered)",
				sOk, sFailed, standalone->count);
		free(standalone);
		// Returns 0 because nothing was written, although the repeated counts contain failures.
		return 0;
	}
	// Stamps that vouch for both folders stand for archives of this exporter's
	// format as they were written: such a start opens none of them. Only when
	// one does not are the archives opened to find a stale one.
	const bool vouched = !forceRewrite && romExtractQvFastCacheVouches(QVARENA_CACHE_KIND, arenasFull, ".qvarena") &&
			romExtractQvFastCacheVouches(QVSCENARIO_CACHE_KIND, scenariosFull, ".qvscenario");
	// If the stamps vouch, the short circuit avoids the check that opens the archives. Both
	// folders must then agree to the skip; one that does not sends the run through all items,
	// where current archives are still skipped one by one.
	if ((vouched || s_qvarenaOutputsCleanForFastCache(arenasDir, scenariosDir, standalone)) &&
			romExtractQvFastCacheCanSkip(QVARENA_CACHE_KIND, arenasFull, ".qvarena", forceRewrite) &&
			romExtractQvFastCacheCanSkip(QVSCENARIO_CACHE_KIND, scenariosFull, ".qvscenario", forceRewrite)) {
		bootProgressUpdate(total, total);
		sysLogPrintf(LOG_NOTE, "romextract qvarena: arenas written=0 skipped=%d failed=0 total=%d (fast-cache)",
				arenaCount, arenaCount);
		sysLogPrintf(LOG_NOTE, "romextract qvscenario: written=0 skipped=%d failed=0 standalone=%d (fast-cache)", total,
				standalone->count);
		free(standalone);
		return 0;
	}

	// The counters are atomic and so are read with load(), though the loops below run one item
	// after another.
	QvFanoutCounters arenas, scenarios;
	std::atomic<s32> processed{0};
	const auto step = [&processed, total]() {
		const s32 before = processed.fetch_add(1);
		// Reports after every eighth item and after the last one: with 20 items, at 8, 16 and 20.
		if (before % 8 == 7 || before + 1 == total) {
			bootProgressUpdate(before + 1, total);
		}
	};
	bootProgressUpdate(0, total);
	for (s32 i = 0; i < arenaCount; i++) {
		// The scenario first: the arena archive copies it.
		scenarios.record(s_emitOneQvscenario(&g_ArenaData[i], scenariosDir, forceRewrite));
		// The index is the row's position in the table and is stored in the archive as
		// arena_index.
		arenas.record(s_emitOneQvarena(&g_ArenaData[i], i, arenasDir, scenariosDir, forceRewrite));
		step();
	}
	for (s32 i = 0; i < standalone->count; i++) {
		scenarios.record(s_emitOneQvscenarioSpec(&standalone->specs[i], scenariosDir, forceRewrite));
		step();
	}
	bootProgressUpdate(total, total);
	sysLogPrintf(LOG_NOTE, "romextract qvarena: arenas written=%d skipped=%d failed=%d total=%d", arenas.written.load(),
			arenas.skipped.load(), arenas.failed.load(), arenaCount);
	sysLogPrintf(LOG_NOTE, "romextract qvscenario: written=%d skipped=%d failed=%d standalone=%d",
			scenarios.written.load(), scenarios.skipped.load(), scenarios.failed.load(), standalone->count);
	// One failure in either group denies both folders the plain stamp. A clean run also drops any
	// failure recorded earlier, so that it is not recalled.
	if (arenas.failed.load() <= 0 && scenarios.failed.load() <= 0) {
		romExtractQvFastCacheWrite(QVARENA_CACHE_KIND, arenasFull, ".qvarena");
		romExtractQvFastCacheWrite(QVSCENARIO_CACHE_KIND, scenariosFull, ".qvscenario");
		romExtractQvFailureForget(arenasFull);
	} else {
		romExtractQvFastCacheSeal(QVARENA_CACHE_KIND, arenasFull, ".qvarena");
		romExtractQvFastCacheSeal(QVSCENARIO_CACHE_KIND, scenariosFull, ".qvscenario");
		char result[128];
		// The order must match the sscanf above: good and failed arenas, then good and failed
		// scenarios. Written and skipped are added together because at the next start the archives
		// written now are already in place. For 3 written, 5 skipped and 1 failed arena the text
		// starts with "8 1".
		snprintf(result, sizeof(result), "%d %d %d %d", arenas.written.load() + arenas.skipped.load(),
				arenas.failed.load(), scenarios.written.load() + scenarios.skipped.load(), scenarios.failed.load());
		// Recorded after the last archive, because the run itself changes two of the three watched
		// folders.
		romExtractQvFailureRemember(QVARENA_CACHE_KIND, watched, watchedExt, 3, rows, result);
	}
	free(standalone);
	return arenas.written.load() + scenarios.written.load();
}

} // extern "C"
