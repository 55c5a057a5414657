/*
 * Weapon archives: every slot of the authored weapon table becomes one
 * typed archive "weapons/<id as file name>.qvweapon" holding its
 * descriptor "weapon.ini", a manifest that dumps the whole definition, the
 * two mode graphs with their companion files, the nested projectile and
 * entity archives it launches, and copies of every mesh, animation and
 * sound archive it needs with the binding files that name them.
 *
 * Order of one weapon: the dependencies are collected and the nested
 * payloads planned and written first, so the manifest can carry the
 * SHA-256 of every member it names; then the texts and graphs, and the
 * archive, which replaces an older one only when it is complete. Every
 * failure logs one "LOUDFAIL.EXTRACT.QVWEAPON" warning naming its step,
 * removes the temporary files made so far and leaves the old archive.
 *
 * Slots run in parallel on the boot worker pool; each writes only files
 * named after its own catalog id. A run without failures writes the
 * fast-cache stamp, and the next start with nothing changed skips at once.
 *
 * Index:
 *   [SECTION] existing archives
 *   [SECTION] weapon.ini
 *   [SECTION] one weapon
 *   [SECTION] the run
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "romextract_qvweapon_internal.h"
#include "system.h"
#include "weapondata.h"

namespace qvweapon {

// [SECTION] existing archives

namespace {

/* An opened archive's members as terminated texts. */
struct OpenArchive {
	mod_archive_t *arc = nullptr;
	explicit OpenArchive(const char *path) : arc(path ? modArchiveOpen(path) : nullptr) {}
	~OpenArchive()
	{
		if (arc) {
			modArchiveClose(arc);
		}
	}
	bool has(const char *entry) const { return arc && modArchiveFindEntry(arc, entry) >= 0; }
	std::string text(const char *entry) const
	{
		const s32 idx = arc ? modArchiveFindEntry(arc, entry) : -1;
		if (idx < 0) {
			return std::string();
		}
		u32 size = 0;
		char *bytes = (char *)modArchiveExtractAlloc(arc, idx, &size);
		std::string out = bytes ? std::string(bytes, size) : std::string();
		free(bytes);
		return out;
	}
};

bool s_contains(const std::string &text, const char *needle)
{
	return !text.empty() && text.find(needle) != std::string::npos;
}

} // namespace

s32 s_existingWeaponArchiveComplete(const char *fullpath, const weapon *wpn)
{
	OpenArchive a(fullpath);
	if (!a.arc || !wpn) {
		return 0;
	}
	const std::string ini = a.text("weapon.ini");
	const std::string manifest = a.text("_meta/manifest.json");
	static const char k_IniModel[] = "model_file = " QVWEAPON_HELD_HI_ENTRY;
	static const char k_ManifestModel[] = "\"model_file\": \"" QVWEAPON_HELD_HI_ENTRY "\"";
	if (wpn->hi_model != 0) {
		if (!a.has(QVWEAPON_HELD_HI_ENTRY) || !s_contains(ini, k_IniModel) || !s_contains(manifest, k_ManifestModel)) {
			return 0;
		}
	} else if (s_contains(ini, k_IniModel) || s_contains(manifest, k_ManifestModel)) {
		return 0;
	}
	for (const char *entry : { "weapon.ini", "_meta/manifest.json", "behavior/primary.graph.json",
				 "behavior/secondary.graph.json", "_meta/nested-payloads.json" }) {
		if (!a.has(entry)) {
			return 0;
		}
	}
	for (const char *line : { "dependency_closure = embedded.v14", "primary_graph = behavior/primary.graph.json",
				 "secondary_graph = behavior/secondary.graph.json",
				 "shared_context_file = behavior/shared-context.json", "settings_file = behavior/settings.json",
				 "variables_file = behavior/variables.json" }) {
		if (!s_contains(ini, line)) {
			return 0;
		}
	}
	for (const char *key : { "\"primary_graph\": \"behavior/primary.graph.json\"",
				 "\"secondary_graph\": \"behavior/secondary.graph.json\"",
				 "\"shared_context_file\": \"behavior/shared-context.json\"",
				 "\"settings_file\": \"behavior/settings.json\"", "\"variables_file\": \"behavior/variables.json\"" }) {
		if (!s_contains(manifest, key)) {
			return 0;
		}
	}
	for (const char *old : { "shared_context = behavior/shared-context.json", "settings = behavior/settings.json",
				 "variables = behavior/variables.json", "weapon_id" }) {
		if (s_contains(ini, old)) {
			return 0;
		}
	}
	if (s_contains(a.text("behavior/settings.json"), "weapon_id")) {
		return 0;
	}
	const std::string primary = a.text("behavior/primary.graph.json");
	const std::string secondary = a.text("behavior/secondary.graph.json");
	for (const std::string *g : { &primary, &secondary }) {
		if (g->empty() || s_contains(*g, "MODEL_") || s_contains(*g, "soundnum") ||
				s_contains(*g, "temporary.legacy_weapon_manifest")) {
			return 0;
		}
	}
	return s_contains(primary, "\"graph_id\": \"primary\"") && s_contains(secondary, "\"graph_id\": \"secondary\"") ? 1
																												   : 0;
}

// [SECTION] weapon.ini

s32 s_formatWeaponIni(const char *catalog_id, bool hasHiModel, char *out, size_t cap)
{
	if (!out || cap == 0) {
		return -1;
	}
	const std::string id = romExtractQvIniText(catalog_id);
	const int n = snprintf(out, cap,
			"[weapon]\n"
			"schema = qv.weapon.v1\n"
			"category = base\n"
			"bundled = 1\n"
			"dependency_closure = embedded.v14\n"
			"catalog_id = %s\n"
			"manifest = _meta/manifest.json\n"
			"primary_graph = behavior/primary.graph.json\n"
			"secondary_graph = behavior/secondary.graph.json\n"
			"shared_context_file = behavior/shared-context.json\n"
			"settings_file = behavior/settings.json\n"
			"variables_file = behavior/variables.json\n"
			"nested_payloads = _meta/nested-payloads.json\n"
			"%s",
			id.c_str(), hasHiModel ? "model_file = " QVWEAPON_HELD_HI_ENTRY "\n" : "");
	return n <= 0 || (size_t)n >= cap ? -1 : n;
}

// [SECTION] one weapon

namespace {

void s_removeIfExists(const char *rel)
{
	char full[FS_PATH_MAX];
	if (rel && rel[0] && fsFullPath(rel, full, sizeof(full)) && full[0] && platFileSize(full) > 0) {
		platRemove(full);
	}
}

/* The work of one weapon: its paths, what it made so far, and the clean-up of every failure. */
struct WeaponJob {
	const char *catalog_id;
	char slug[128] = "";
	char rel[FS_PATH_MAX + 160] = "";
	char full[FS_PATH_MAX] = "";
	char manifestTmp[FS_PATH_MAX + 200] = "";
	char primaryTmp[FS_PATH_MAX + 200] = "";
	char secondaryTmp[FS_PATH_MAX + 200] = "";
	char legacyGraphTmp[FS_PATH_MAX + 200] = "";
	std::unique_ptr<qvweapon_payload_plan_t> plan;
	mod_archive_writer_t *zip = nullptr;
	asset_archive_writer *writer = nullptr;
	void *manifest = nullptr;
	bool graphsMade = false;

	explicit WeaponJob(const char *id) : catalog_id(id) {}
	~WeaponJob()
	{
		free(writer);
		free(manifest);
	}

	void removeGraphs()
	{
		if (graphsMade) {
			s_removeIfExists(primaryTmp);
			s_removeIfExists(secondaryTmp);
			s_removeIfExists(legacyGraphTmp);
		}
	}

	/* Logs the warning (fmt takes one text, or two for R, T and U), cleans up, -1. */
	s32 fail(const char *message)
	{
		sysLogPrintf(LOG_WARNING, "%s", message);
		removeGraphs();
		s_payloadPlanCleanup(plan.get());
		if (zip) {
			modArchiveAbort(zip);
			zip = nullptr;
		}
		return -1;
	}
	s32 fail(const char *step, const char *who)
	{
		char line[2400];
		snprintf(line, sizeof(line), QVWEAPON_TAG ": %s for \"%s\"", step, who ? who : "");
		return fail((const char *)line);
	}
};

/* The manifest through its temporary file: 0, or -1 after warning A or B. */
s32 s_writeManifest(WeaponJob &job, const qvweapon_manifest_inputs_t &in, u32 *outSize)
{
	FILE *fp = s_openScratchWrite(job.manifestTmp);
	if (!fp) {
		return job.fail("fsFileOpenWrite failed", job.manifestTmp);
	}
	jw_t w{ fp, 0, 0 };
	s_emitWeaponManifest(&w, &in);
	const bool streamError = ferror(fp) != 0;
	if (fclose(fp) != 0 || streamError) {
		s_removeIfExists(job.manifestTmp);
		return job.fail("fsFileOpenWrite failed", job.manifestTmp);
	}
	job.manifest = fsFileLoad(job.manifestTmp, outSize);
	s_removeIfExists(job.manifestTmp);
	if (!job.manifest || *outSize == 0) {
		return job.fail("temporary manifest load failed", job.manifestTmp);
	}
	return 0;
}

} // namespace

s32 s_emitOneWeapon(s32 weapon_id, const weapon *wpn, const aibotweaponpreference *bp, const char *catalog_id,
		const char *out_dir, s32 force_rewrite)
{
	WeaponJob job(catalog_id);
	if (!wpn || !catalog_id || !out_dir || !fsIdToFileName(catalog_id, job.slug, sizeof(job.slug))) {
		return job.fail("fsFullPath failed", catalog_id ? catalog_id : "(null)");
	}
	snprintf(job.rel, sizeof(job.rel), "%s/%s.qvweapon", out_dir, job.slug);
	char stale[sizeof(job.rel)];
	snprintf(stale, sizeof(stale), "%s/%s%s", out_dir, job.slug, ".qvwpn");
	s_removeIfExists(stale);
	if (!fsFullPath(job.rel, job.full, sizeof(job.full)) || !job.full[0]) {
		return job.fail("fsFullPath failed", job.rel);
	}
	if (!force_rewrite && platFileSize(job.full) > 0 && s_existingWeaponArchiveComplete(job.full, wpn)) {
		return 0;
	}

	// Dependencies, then the nested payloads of both modes.
	qvweapon_anim_deps_t anim;
	qvweapon_audio_deps_t audio;
	s_collectWeaponDependencies(wpn, &anim, &audio);
	job.plan.reset(new (std::nothrow) qvweapon_payload_plan_t());
	if (!job.plan) {
		return job.fail("nested payload planning failed", catalog_id);
	}
	char projectileRef[2][64], entityRef[2][64];
	for (s32 mode = 0; mode < 2; mode++) {
		if (s_planPayloadsForFunction(job.plan.get(), catalog_id, out_dir, job.slug, mode, wpn->functions[mode],
					projectileRef[mode], entityRef[mode]) != 0) {
			return job.fail("nested payload planning failed", catalog_id);
		}
	}
	if (s_emitNestedPayloadArchives(job.plan.get()) != 0) {
		return job.fail("nested payload archive emit failed", catalog_id);
	}
	std::vector<char> nested(8192);
	if (weaponGraphArchiveFormatNestedPayloadsJson(catalog_id, &job.plan->inventory, nested.data(), (u32)nested.size()) !=
			0) {
		return job.fail("nested_payloads.json snprintf truncated", catalog_id);
	}

	// The manifest, the descriptor, the graphs and their companions.
	snprintf(job.manifestTmp, sizeof(job.manifestTmp), "%s/%s.qvweapon.manifest.tmp", out_dir, job.slug);
	const qvweapon_manifest_inputs_t in{ catalog_id, weapon_id, wpn, bp, &anim, &audio, job.plan.get() };
	u32 manifestSize = 0;
	if (s_writeManifest(job, in, &manifestSize) != 0) {
		return -1;
	}
	char ini[768];
	const s32 iniLen = s_formatWeaponIni(catalog_id, wpn->hi_model != 0, ini, sizeof(ini));
	if (iniLen <= 0) {
		return job.fail("weapon.ini snprintf truncated", catalog_id);
	}
	snprintf(job.primaryTmp, sizeof(job.primaryTmp), "%s/%s.qvweapon.primary.tmp", out_dir, job.slug);
	snprintf(job.secondaryTmp, sizeof(job.secondaryTmp), "%s/%s.qvweapon.secondary.tmp", out_dir, job.slug);
	snprintf(job.legacyGraphTmp, sizeof(job.legacyGraphTmp), "%s/%s.qvweapon.graph.tmp", out_dir, job.slug);
	job.graphsMade = true;
	if (s_emitWeaponModeGraphFile(job.primaryTmp, catalog_id, wpn->functions[0], 0, projectileRef[0], entityRef[0]) != 0) {
		return job.fail("primary behavior graph emit failed", catalog_id);
	}
	if (s_emitWeaponModeGraphFile(job.secondaryTmp, catalog_id, wpn->functions[1], 1, projectileRef[1], entityRef[1]) !=
			0) {
		return job.fail("secondary behavior graph emit failed", catalog_id);
	}
	char shared[2048], settings[1024], variables[512];
	const s32 sharedLen = s_buildWeaponSharedContextJson(catalog_id, shared, sizeof(shared));
	const s32 settingsLen = s_buildWeaponSettingsJson(catalog_id, settings, sizeof(settings));
	const s32 variablesLen = s_buildWeaponVariablesJson(catalog_id, variables, sizeof(variables));
	if (sharedLen < 0 || settingsLen < 0 || variablesLen < 0) {
		return job.fail("behavior metadata emit failed", catalog_id);
	}
	char primaryFull[FS_PATH_MAX], secondaryFull[FS_PATH_MAX];
	if (!fsFullPath(job.primaryTmp, primaryFull, sizeof(primaryFull)) || !primaryFull[0] ||
			!fsFullPath(job.secondaryTmp, secondaryFull, sizeof(secondaryFull)) || !secondaryFull[0]) {
		return job.fail("temporary behavior graph path failed", catalog_id);
	}

	// The archive, in the layout's order.
	job.zip = modArchiveBeginUnnamed(job.full);
	if (!job.zip) {
		return job.fail("modArchiveBegin failed", job.full);
	}
	job.writer = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	if (!job.writer || assetArchiveWriterInit(job.writer, job.zip, "weapon", catalog_id) != 0) {
		return job.fail("assetArchiveWriterInit failed", job.full);
	}
	asset_archive_writer *w = job.writer;
	assetArchiveWriterSetProvenance(w, "romextract_qvweapon", "weapondata_authored", weapon_id, catalog_id);
	if (assetArchiveWriterAddDescriptor(w, "weapon.ini", ini, (u32)iniLen) != 0) {
		return job.fail("AddDescriptor weapon.ini failed", job.full);
	}
	if (assetArchiveWriterAddManifestJson(w, job.manifest, manifestSize) != 0) {
		return job.fail("AddManifestJson failed", job.full);
	}
	if (assetArchiveWriterAddPublicDisk(w, "behavior/primary.graph.json", primaryFull, "behavior") != 0 ||
			assetArchiveWriterAddPublicDisk(w, "behavior/secondary.graph.json", secondaryFull, "behavior") != 0 ||
			assetArchiveWriterAddPublicMem(w, "behavior/shared-context.json", shared, (u32)sharedLen, "behavior") != 0 ||
			assetArchiveWriterAddPublicMem(w, "behavior/settings.json", settings, (u32)settingsLen, "settings") != 0 ||
			assetArchiveWriterAddPublicMem(w, "behavior/variables.json", variables, (u32)variablesLen, "variables") !=
					0) {
		return job.fail("behavior entry embed failed", job.full);
	}
	if (assetArchiveWriterAddMetaJson(w, "nested-payloads.json", nested.data(), (u32)strlen(nested.data())) != 0) {
		return job.fail("AddMetaJson nested-payloads failed", job.full);
	}
	char line[2400];
	for (s32 i = 0; i < job.plan->count; i++) {
		const qvweapon_nested_payload_t &p = job.plan->payloads[i];
		if (assetArchiveWriterAddPublicDisk(w, p.archive_entry, p.temp_fullpath,
					p.type == ASSET_ENTITY ? "entity" : "projectile") != 0) {
			snprintf(line, sizeof(line), QVWEAPON_TAG ": AddFileDisk %s failed for \"%s\"", p.archive_entry, job.full);
			return job.fail((const char *)line);
		}
	}
	if (s_addWeaponMeshDependency(w, catalog_id, wpn->hi_model, "hi", QVWEAPON_HELD_HI_ENTRY) != 0 ||
			s_addWeaponMeshDependency(w, catalog_id, wpn->lo_model, "lo", QVWEAPON_HELD_LO_ENTRY) != 0) {
		return job.fail("held model dependency embed failed", catalog_id);
	}
	for (s32 i = 0; i < anim.count; i++) {
		if (s_addWeaponAnimationDependency(w, catalog_id, anim.names[i]) != 0) {
			snprintf(line, sizeof(line), QVWEAPON_TAG ": animation dependency embed failed for \"%s\" (%s)", catalog_id,
					anim.names[i]);
			return job.fail((const char *)line);
		}
	}
	std::unordered_set<std::string> embeddedAudio;
	for (s32 i = 0; i < audio.count; i++) {
		if (s_addWeaponAudioDependency(w, catalog_id, audio.sfx[i], &embeddedAudio) != 0) {
			snprintf(line, sizeof(line), QVWEAPON_TAG ": audio dependency embed failed for \"%s\" (sfx=%d)", catalog_id,
					audio.sfx[i]);
			return job.fail((const char *)line);
		}
	}
	if (s_addDependencyManifests(w, &anim, &audio) != 0) {
		return job.fail("dependency manifest embed failed", catalog_id);
	}
	if (assetArchiveWriterFinishMetadata(w) != 0) {
		return job.fail("assetArchiveWriterFinishMetadata failed", job.full);
	}
	job.removeGraphs();
	free(job.manifest);
	job.manifest = nullptr;
	mod_archive_writer_t *zip = job.zip;
	job.zip = nullptr;
	if (modArchiveFinish(zip) != 0) {
		return job.fail("modArchiveFinish failed", job.full);
	}
	s_payloadPlanCleanup(job.plan.get());
	return 1;
}

} // namespace qvweapon

// [SECTION] the run

using namespace qvweapon;

namespace {

struct qvweapon_fanout_ctx_t {
	char weapons_dir[FS_PATH_MAX + 16];
	char weapons_full[FS_PATH_MAX];
	s32 force_rewrite;
	QvFanoutCounters n;
	// Per slot, each written by its own item: the archive's file name once
	// its item tried to seal it, and whether that failed.
	std::vector<std::string> sealedName;
	std::vector<char> sealFailed;
	// The archives the fast cache's check just found matching their sidecars (sorted names).
	std::vector<std::string> verified;
};

/*
 * Seals the slot's archive while its bytes are still warm, so the run's
 * closing pass reads only the folder's other archives. An archive kept as
 * it was (kept) that the check has just verified is sealed already.
 */
void s_sealSlotArchive(qvweapon_fanout_ctx_t *ctx, s32 i, const char *catalog_id, bool kept)
{
	char slug[128];
	if (!ctx->weapons_full[0] || !catalog_id || !fsIdToFileName(catalog_id, slug, sizeof(slug))) {
		return; // the closing pass seals it
	}
	ctx->sealedName[(size_t)i] = std::string(slug) + ".qvweapon";
	if (kept && std::binary_search(ctx->verified.begin(), ctx->verified.end(), ctx->sealedName[(size_t)i])) {
		return;
	}
	const std::string path = std::string(ctx->weapons_full) + "/" + ctx->sealedName[(size_t)i];
	ctx->sealFailed[(size_t)i] = romExtractArchiveSeal(path.c_str(), QVWEAPON_CACHE_KIND) < 0 ? 1 : 0;
}

void s_qvweaponWork(s32 i, void *arg)
{
	qvweapon_fanout_ctx_t *ctx = (qvweapon_fanout_ctx_t *)arg;
	if (i < 0 || i >= ctx->n.count) {
		return;
	}
	const weapon *wpn = g_WeaponData ? g_WeaponData[i] : nullptr;
	s32 result = 0;
	if (wpn) {
		const aibotweaponpreference *bp = g_BotPrefData && i < g_BotPrefDataCount ? &g_BotPrefData[i] : nullptr;
		result = s_emitOneWeapon(i, wpn, bp, g_WeaponDataCatalogIds[i], ctx->weapons_dir, ctx->force_rewrite);
		if (result >= 0) {
			s_sealSlotArchive(ctx, i, g_WeaponDataCatalogIds[i], result == 0);
		}
	}
	const s32 done = ctx->n.record(result);
	if (done % 8 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

void s_cleanupLegacyBaseWeaponSlugArchives(const char *dir)
{
	static const char *const legacy_names[] = { "base_raduvu2silencer.qvweapon", "base_raduvu2scope.qvweapon" };
	for (const char *name : legacy_names) {
		char rel[FS_PATH_MAX + 64];
		snprintf(rel, sizeof(rel), "%s/%s", dir, name);
		s_removeIfExists(rel);
	}
}

/*
 * Seals the folder's archives no item tried to seal, each once as the
 * folder's whole seal would; true when every archive of the folder is
 * sealed as it is now.
 */
bool s_sealRemainingArchives(const qvweapon_fanout_ctx_t *ctx, const char *dir)
{
	std::vector<const char *> tried;
	bool ok = true;
	for (size_t i = 0; i < ctx->sealedName.size(); i++) {
		if (!ctx->sealedName[i].empty()) {
			tried.push_back(ctx->sealedName[i].c_str());
			ok = ok && !ctx->sealFailed[i];
		}
	}
	return romExtractQvFastCacheSealOthers(QVWEAPON_CACHE_KIND, dir, ".qvweapon", tried.data(), (s32)tried.size()) && ok;
}

} // namespace

s32 romExtractAllQvweapon(s32 forceRewrite)
{
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, QVWEAPON_TAG ": fsDataDirEnsure failed; cannot create output dir");
		return -1;
	}
	std::unique_ptr<qvweapon_fanout_ctx_t> ctx(new qvweapon_fanout_ctx_t());
	char dataDir[FS_PATH_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	snprintf(ctx->weapons_dir, sizeof(ctx->weapons_dir), "%s/weapons", dataDir);
	if (!fsCreateDir(ctx->weapons_dir)) {
		sysLogPrintf(LOG_WARNING, QVWEAPON_TAG ": fsCreateDir(\"%s\") failed", ctx->weapons_dir);
		return -1;
	}
	s_cleanupLegacyBaseWeaponSlugArchives(ctx->weapons_dir);
	const s32 count = g_WeaponDataCount < WEAPONDATA_SLOT_COUNT ? g_WeaponDataCount : WEAPONDATA_SLOT_COUNT;
	char full[FS_PATH_MAX] = "";
	if (!fsFullPath(ctx->weapons_dir, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, QVWEAPON_TAG ": fsFullPath(\"%s\") failed", ctx->weapons_dir);
		return -1;
	}
	if (romExtractQvFastCacheCanSkipVerified(QVWEAPON_CACHE_KIND, full, ".qvweapon", forceRewrite, &ctx->verified)) {
		bootProgressUpdate(count, count);
		sysLogPrintf(LOG_NOTE, "romextract qvweapon: written=0 skipped=%d failed=0 total=%d (fast-cache)", count, count);
		return 0;
	}
	ctx->force_rewrite = forceRewrite;
	ctx->n.count = count;
	snprintf(ctx->weapons_full, sizeof(ctx->weapons_full), "%s", full);
	ctx->sealedName.assign((size_t)(count > 0 ? count : 0), std::string());
	ctx->sealFailed.assign((size_t)(count > 0 ? count : 0), 0);
	bootProgressUpdate(0, count);
	bootPoolForRangeBlocking(0, count, s_qvweaponWork, ctx.get());
	bootProgressUpdate(count, count);
	const s32 written = ctx->n.written.load(), failed = ctx->n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract qvweapon: written=%d skipped=%d failed=%d total=%d", written,
			ctx->n.skipped.load(), failed, count);
	// The items sealed their archives; the folder's others are sealed here, and a folder all sealed gets its stamp.
	const bool sealed = s_sealRemainingArchives(ctx.get(), full);
	if (failed == 0 && sealed) {
		romExtractQvFastCacheWriteAfter(QVWEAPON_CACHE_KIND, full, ".qvweapon", 1);
	}
	return written;
}
