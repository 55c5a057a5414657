/*
 * Base-game registration: one catalog entry for every asset the console
 * game has, before any mod or extracted archive is looked at.
 *
 * Order (one boot, on the boot catalog job's thread):
 *   assetCatalogRegisterBaseGame      B1 stages, B2/B3 multiplayer bodies and
 *                                     heads, B4 arenas, B5-B7 single-player
 *                                     bodies and heads from the authored
 *                                     records, B8 the UI panel, then the
 *                                     extended steps (assetcatalog_base_extended.cpp)
 *   assetCatalogRegisterStageSceneFiles   model files of every stage's scene
 *   ... extractors and archive walkers ...
 *   assetCatalogRegisterWeaponModelFiles  weapon, cartridge and menu models
 *
 * Ids are "base:" plus a readable slug. Base entries are bundled (they
 * survive mod changes) and pinned, because their data are served on demand
 * from extracted files or the ROM; a later archive or mod that registers the
 * same id replaces the entry in place. A failed registration logs its line
 * and the steps go on; rows outside the table they index are skipped
 * silently. Model files keyed by ROM file number get negative runtime
 * numbers so they stay out of the runtime table.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "assetcatalog_base.h"
#include "assetcatalog_base_internal.h"
#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "game/weapontypes.h"
#include "system.h"

// [SECTION] shared helpers

void catalogBaseFill(asset_entry *e, const char *category)
{
	catalogCopyText(e->category, sizeof(e->category), category, 63);
	e->bundled = 1;
	e->enabled = 1;
}

void catalogBasePin(asset_entry *e)
{
	e->load_state = ASSET_STATE_LOADED;
	e->ref_count = CATALOG_PINNED_REFS;
}

void catalogBaseLogFailed(const char *kind, const char *id)
{
	sysLogPrintf(LOG_ERROR, "assetcatalog: failed to register %s %s", kind, id);
}

s32 catalogBaseMemberPath(const asset_entry *e, const char *dir, const char *ext, const char *member, char *field,
		size_t fieldSize)
{
	field[0] = '\0';
	char slug[ASSET_ID_MAX];
	if (!catalogIdToFilenameSlug(e->id, slug, sizeof(slug))) {
		return 0;
	}
	char rel[256];
	snprintf(rel, sizeof(rel), "%s/%s%s::%s", dir, slug, ext, member);
	char full[512];
	fsDataPathFor(rel, full, sizeof(full));
	if (strlen(full) >= fieldSize) {
		return 0;
	}
	memcpy(field, full, strlen(full) + 1);
	return 1;
}

CatalogModelFiles::CatalogModelFiles()
{
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && e->type == ASSET_MODEL && e->source_filenum > 0
				&& !assetHandleIsEmpty(catalogEffectiveHandle(e))) {
			bound.insert(e->source_filenum);
		}
	}
}

bool CatalogModelFiles::has(s32 filenum) const
{
	if (bound.count(filenum)) {
		return true;
	}
	// As the handle lookup by source number answers: an extracted archive
	// registered under the file's readable id counts as bound too.
	char id[ASSET_ID_MAX];
	if (filenum < 1 || !catalogReadableModelIdForFile(filenum, nullptr, "unlabeled", id, sizeof(id))) {
		return false;
	}
	const asset_entry *e = assetCatalogResolve(id);
	return e && catalogEffectiveHandle(e).provider == fileProvider();
}

// [SECTION] rig classes and active heads

const char *rigClassForHeadBodyType(u8 type)
{
	switch (type) {
	case 0: return "human_male_neck_standard";
	case 1:
	case 2: return "human_female_neck_standard";
	case 3: return "doroz_tall_neck";
	case 4: return "zavi_neck";
	case 5: return "mrzevazu_neck";
	default: return "";
	}
}

s32 bodiesGetActiveHeadCountForStageId(const char *stageId, s32 defaultCount)
{
	if (!stageId || !stageId[0]) {
		return defaultCount;
	}
	if (strcmp(stageId, "base:infiltration") == 0 || strcmp(stageId, "base:escape") == 0) {
		return 5;
	}
	if (strcmp(stageId, "base:rescue") == 0) {
		return 4;
	}
	return defaultCount;
}

// [SECTION] B1..B9

namespace {

#define BODYHEAD_FLAG_MAX 151

s32 s_registerStages(void)
{
	if (!g_Stages || g_NumStages <= 0) {
		return 0;
	}
	s32 count = 0;
	char id[ASSET_ID_MAX + 8];
	for (s32 r = 0; r < k_BaseStagesCount; r++) {
		const s32 index = k_BaseStages[r].index;
		if (index < 0 || index >= g_NumStages) {
			continue;
		}
		snprintf(id, sizeof(id), "base:%s", k_BaseStages[r].name);
		asset_entry *e = assetCatalogRegisterMap(id, g_Stages[index].id, "");
		if (!e) {
			catalogBaseLogFailed("base stage", id);
			continue;
		}
		catalogBaseFill(e, "base");
		e->runtime_index = index;
		catalogBasePin(e);
		count++;
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base stages", count);
	return count;
}

void s_bindAuthored(asset_entry *e, u16 filenum, u8 type, bool isBody)
{
	e->source_filenum = filenum;
	catalogBindPrimaryFromDiskOrRom(e, filenum);
	if (isBody) {
		catalogSetBodyRigClass(e, rigClassForHeadBodyType(type));
	} else {
		catalogSetHeadRigClass(e, rigClassForHeadBodyType(type));
	}
}

/* A multiplayer body or head: base fill, its number, pinned, and its authored record's file and rig. */
bool s_finishMultiplayer(asset_entry *e, const char *id, s16 num, bool isBody)
{
	if (!e) {
		catalogBaseLogFailed(isBody ? "base body" : "base head", id);
		return false;
	}
	catalogBaseFill(e, "base");
	e->runtime_index = num;
	e->model_scale = 1.0f;
	catalogBasePin(e);
	if (isBody) {
		const body_authored_record_t *rec = bodyDataLookupByBodynum(num);
		s_bindAuthored(e, rec ? rec->filenum : 0, rec ? rec->type : 0, true);
	} else {
		const head_authored_record_t *rec = headDataLookupByHeadnum(num);
		s_bindAuthored(e, rec ? rec->filenum : 0, rec ? rec->type : 0, false);
	}
	return true;
}

s32 s_registerMpBodies(bool flags[BODYHEAD_FLAG_MAX + 1])
{
	s32 count = 0;
	char id[ASSET_ID_MAX + 8];
	for (s32 r = 0; r < k_BaseBodiesCount; r++) {
		const s32 k = k_BaseBodies[r].index;
		if (k < 0 || k >= NUM_MPBODIES) {
			continue;
		}
		const mpbody &mp = g_MpBodies[k];
		if (mp.bodynum >= 1 && mp.bodynum <= BODYHEAD_FLAG_MAX) {
			flags[mp.bodynum] = true;
		}
		snprintf(id, sizeof(id), "base:%s", k_BaseBodies[r].name);
		asset_entry *e = assetCatalogRegisterBody(id, mp.bodynum, mp.name, mp.headnum, mp.requirefeature);
		if (!s_finishMultiplayer(e, id, mp.bodynum, true)) {
			continue;
		}
		if (k_BaseBodies[r].desc && k_BaseBodies[r].desc[0]) {
			catalogSetBodyDisplayName(e, k_BaseBodies[r].desc);
		}
		count++;
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base bodies", count);
	return count;
}

s32 s_registerMpHeads(bool flags[BODYHEAD_FLAG_MAX + 1])
{
	s32 count = 0;
	char id[ASSET_ID_MAX + 8];
	for (s32 k = 0; k < NUM_MPHEADS; k++) {
		const char *slug = nullptr;
		for (s32 r = 0; r < k_BaseHeadsCount && !slug; r++) {
			slug = k_BaseHeads[r].index == k ? k_BaseHeads[r].name : nullptr;
		}
		if (slug) {
			snprintf(id, sizeof(id), "base:%s", slug);
		} else {
			snprintf(id, sizeof(id), "base:head_%d", k);
		}
		const mphead &mp = g_MpHeads[k];
		// Only numbers reached through a row of the base head table are taken.
		if (slug && mp.headnum >= 1 && mp.headnum <= BODYHEAD_FLAG_MAX) {
			flags[mp.headnum] = true;
		}
		asset_entry *e = assetCatalogRegisterHead(id, mp.headnum, mp.requirefeature);
		if (s_finishMultiplayer(e, id, mp.headnum, false)) {
			count++;
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base heads (all g_MpHeads[])", count);
	return count;
}

s32 s_registerArenas(void)
{
	s32 count = 0;
	for (s32 i = 0; g_ArenaData && i < g_ArenaDataCount; i++) {
		const arena_authored_record_t &row = g_ArenaData[i];
		asset_entry *e = assetCatalogRegisterArena(row.catalog_id, row.stagenum, row.requirefeature, row.name_langid);
		if (!e) {
			catalogBaseLogFailed("base arena", row.catalog_id ? row.catalog_id : "");
			continue;
		}
		catalogCopyText(e->category, sizeof(e->category), row.category, 63);
		e->bundled = 1;
		e->enabled = 1;
		e->runtime_index = i;
		catalogBasePin(e);
		e->ext.arena.load_mode = row.load_mode;
		sysLogPrintf(LOG_NOTE, "assetcatalog: arena[%d] id=\"%s\" stagenum=0x%02x langid=0x%04x cat=\"%s\" loadmode=%s", i,
				e->id, (unsigned)row.stagenum, (unsigned)row.name_langid, row.category ? row.category : "",
				row.load_mode == 1 ? "canvas" : "playable");
		count++;
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base arenas", count);
	return count;
}

/* B6 and B7: the authored records whose numbers no multiplayer row took. */
template <typename Rec, typename RegisterFn>
s32 s_registerSp(const Rec *rows, s32 count, s16 Rec::*num, const bool flags[BODYHEAD_FLAG_MAX + 1], bool isBody,
		RegisterFn reg)
{
	s32 done = 0;
	for (s32 i = 0; rows && i < count; i++) {
		const Rec &row = rows[i];
		const s32 n = row.*num;
		if (n < 1 || n > BODYHEAD_FLAG_MAX || flags[n] || n == 112 || row.filenum == 0) {
			continue;
		}
		asset_entry *e = reg(row.catalog_id, (s16)n);
		if (!e) {
			catalogBaseLogFailed(isBody ? "base body" : "base head", row.catalog_id ? row.catalog_id : "");
			continue;
		}
		catalogBaseFill(e, "sp");
		e->runtime_index = n;
		catalogBasePin(e);
		s_bindAuthored(e, row.filenum, row.type, isBody);
		done++;
	}
	return done;
}

// [SECTION] pages mapped ahead

/*
 * A catalog entry is large and a fresh one faults on its first writes, so
 * with some seven thousand of them the registration thread spends much of
 * its time in the kernel. Idle workers map the pages of the entries to come
 * while it registers; they stop once the pool reaches the size the base
 * game's registrations bring it to, or once the registration ended.
 */
constexpr s32 kBaseEntries = 7168;
constexpr s32 kPrefaultJobs = 3;

/* The registration the jobs work for (a job of an earlier one stops) and the pool size it brings. */
std::atomic<u32> s_PrefaultRun{0};
std::atomic<s32> s_PrefaultTarget{0};

s32 s_poolSize(void)
{
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	return catalogPoolSizeLocked();
}

void s_prefaultJob(void *arg)
{
	const u32 run = (u32)(uintptr_t)arg;
	s32 left;
	while (s_PrefaultRun.load(std::memory_order_relaxed) == run
			&& (left = s_PrefaultTarget.load(std::memory_order_relaxed) - s_poolSize()) > 0
			&& catalogPrepareAhead(left) > 0) {
	}
}

/* Starts the jobs for one registration and ends their work when it returns; a job that starts later does nothing. */
struct prefault_scope_t {
	prefault_scope_t()
	{
		// Without a worker a job would run here and now, before the registration it is meant to precede.
		if (bootPoolGetWorkerCount() < 2) {
			return;
		}
		s_PrefaultTarget.store(s_poolSize() + kBaseEntries);
		const u32 run = s_PrefaultRun.fetch_add(1) + 1;
		for (s32 i = 0; i < kPrefaultJobs; i++) {
			bootPoolEnqueue(s_prefaultJob, (void *)(uintptr_t)run);
		}
	}
	~prefault_scope_t() { s_PrefaultRun.fetch_add(1); }
};

} // namespace

s32 assetCatalogRegisterBaseGame(void)
{
	const prefault_scope_t prefault;
	bool flags[BODYHEAD_FLAG_MAX + 1] = {};
	s32 total = s_registerStages();
	total += s_registerMpBodies(flags);
	total += s_registerMpHeads(flags);
	total += s_registerArenas();

	const s32 spHeads = s_registerSp(g_HeadData, g_HeadDataCount, &head_authored_record_t::headnum, flags, false,
			[](const char *id, s16 n) { return assetCatalogRegisterHead(id, n, 0); });
	const s32 spBodies = s_registerSp(g_BodyData, g_BodyDataCount, &body_authored_record_t::bodynum, flags, true,
			[](const char *id, s16 n) { return assetCatalogRegisterBody(id, n, 0, -1, 0); });
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d sp bodies, %d sp heads from authoring tables", spBodies, spHeads);
	total += spBodies + spHeads;

	// The UI panel stays registered only: it is loaded like a mod asset.
	if (asset_entry *e = assetCatalogRegister("ui/test_panel", ASSET_UI)) {
		e->bundled = 1;
		e->enabled = 1;
		total++;
	}

	sysLogPrintf(LOG_NOTE, "assetcatalog: base game registration complete (%d total entries)", total);
	const s32 extended = assetCatalogRegisterBaseGameExtended();
	if (extended > 0) {
		total += extended;
		sysLogPrintf(LOG_NOTE, "assetcatalog: extended registration added %d entries (%d total)", extended, total);
	}
	return total;
}

// [SECTION] S: stage scene files

s32 assetCatalogRegisterStageSceneFiles(void)
{
	if (!g_Stages || g_NumStages <= 0) {
		return 0;
	}
	static const char *const slots[] = {"bg", "tile", "pads", "setup", "mpsetup"};
	CatalogModelFiles files;
	// The stage id of each table row, from one pool scan (the later entry of
	// a row wins, as in the runtime lookup) instead of a scan per row.
	std::vector<std::string> stageIds((size_t)g_NumStages);
	{
		std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
		const s32 size = catalogPoolSizeLocked();
		for (s32 pos = 0; pos < size; pos++) {
			const asset_entry *e = catalogPoolAtLocked(pos);
			if (e->occupied && e->type == ASSET_MAP && e->runtime_index >= 0 && e->runtime_index < g_NumStages) {
				stageIds[(size_t)e->runtime_index] = e->id;
			}
		}
	}
	s32 count = 0, skippedBound = 0, skippedZero = 0;
	char id[ASSET_ID_MAX];
	for (s32 i = 0; i < g_NumStages; i++) {
		const stagetableentry &row = g_Stages[i];
		const u16 nums[5] = {row.bgfileid, row.tilefileid, row.padsfileid, row.setupfileid, row.mpsetupfileid};
		for (s32 s = 0; s < 5; s++) {
			const s32 f = nums[s];
			if (f == 0) {
				skippedZero++;
				continue;
			}
			if (files.has(f)) {
				skippedBound++;
				continue;
			}
			const std::string &stageId = stageIds[(size_t)i];
			catalogReadableStageSceneId(stageId.empty() ? nullptr : stageId.c_str(), slots[s], f, id, sizeof(id));
			asset_entry *e = assetCatalogRegister(id, ASSET_MODEL);
			if (!e) {
				catalogBaseLogFailed("stage scene file", id);
				continue;
			}
			catalogBaseFill(e, "base");
			e->runtime_index = -f - 200000;
			catalogBindPrimaryFromDiskOrRom(e, f);
			catalogBasePin(e);
			files.bound.insert(f);
			count++;
		}
	}
	sysLogPrintf(LOG_NOTE,
			"assetcatalog: registered %d stage scene files across %d stages (ASSET_MODEL); skipped %d already-registered, %d zero filenums",
			count, g_NumStages, skippedBound, skippedZero);
	return count;
}

// [SECTION] W: weapon, cartridge and menu model files

namespace {

struct ModelFileStep {
	CatalogModelFiles files;
	s32 count = 0, skippedBound = 0, skippedZero = 0;

	void add(s32 f, const char *id, const char *kind)
	{
		if (f < 1) {
			skippedZero++;
			return;
		}
		if (files.has(f)) {
			skippedBound++;
			return;
		}
		asset_entry *e = assetCatalogRegister(id, ASSET_MODEL);
		if (!e) {
			catalogBaseLogFailed(kind, id);
			return;
		}
		catalogBaseFill(e, "base");
		e->runtime_index = -f - 100000;
		catalogBindPrimaryFromDiskOrRom(e, f);
		catalogBasePin(e);
		files.bound.insert(f);
		count++;
	}
};

} // namespace

s32 assetCatalogRegisterWeaponModelFiles(void)
{
	ModelFileStep step;
	char id[ASSET_ID_MAX];
	const s32 weapons = catalogManagerWeaponCount();
	for (s32 i = 0; i < weapons; i++) {
		const weapon *w = catalogManagerGetWeaponByIndex(i);
		if (!w) {
			continue;
		}
		const struct {
			s32 file;
			const char *hint;
		} models[] = {{w->hi_model, "hi"}, {w->lo_model, "lo"}};
		for (const auto &m : models) {
			if (m.file >= 1) {
				catalogReadableModelIdForFile(m.file, m.hint, "weapon", id, sizeof(id));
			}
			step.add(m.file, id, "weapon model");
		}
	}
	static const char *const cartNames[] = {"rifle", "rifle_alt", "blue", "shell"};
	for (s32 i = 0; i < 4; i++) {
		snprintf(id, sizeof(id), "base:model_cartridge_%s", cartNames[i]);
		step.add(g_CartFileNums[i], id, "cartridge model");
	}
	catalogReadableModelIdForFile(601, "menu", "menu", id, sizeof(id));
	step.add(601, id, "menu model");
	sysLogPrintf(LOG_NOTE,
			"assetcatalog: registered %d weapon/menu-pipeline model files (ASSET_MODEL); skipped %d already-registered, %d zero filenums",
			step.count, step.skippedBound, step.skippedZero);
	return step.count;
}
