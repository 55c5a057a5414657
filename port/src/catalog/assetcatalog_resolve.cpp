/*
 * Stage activation and the stage diff.
 *
 * When a stage loads, the enabled mod map (else scenario, else arena) that
 * provides its stage number becomes the active mod stage: its folder is
 * then the first place the path layer (fsFullPath) looks for every relative
 * path, and the files of its "bgdata" folder stand in for the stage's
 * background files by role (the suffix of the file name), whatever the
 * requested name's stage prefix. The bgdata folder is read in byte order of
 * names, so which of two files of the same role wins never depends on the
 * file system. Names are joined below the mod folder only when they pass
 * the shared check of names from outside.
 *
 * catalogComputeStageDiff then lists the held mod entries to release and
 * the entries of the new stage's category to load.
 *
 * Activation and the diff run on the main thread; resolves come from any
 * thread and answer in a per-thread buffer.
 *
 * [SECTION] activation
 * [SECTION] path resolution
 * [SECTION] stage diff
 */
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "assetcatalog_internal.h"
#include "fs.h"
#include "platform.h"
#include "system.h"

namespace {

// [SECTION] activation

constexpr s32 kRoles = 5;
constexpr size_t kPathBuf = 1025;

struct BgSuffix {
	const char *suffix;
	size_t len;
	s32 role;
};

const BgSuffix s_BgSuffixes[] = {
	{ "_mpsetupZ", 9, 4 },
	{ "_setupZ", 7, 3 },
	{ "_tilesZ", 7, 2 },
	{ "_padsZ", 6, 1 },
	{ ".seg", 4, 0 },
};

std::mutex s_StageMutex;
std::atomic<s32> s_ActiveStagenum{-1};
asset_entry *s_ActiveEntry = nullptr;
char s_ActiveDir[kPathBuf];
char s_BgFilePaths[kRoles][kPathBuf];
s32 s_BgFileValid[kRoles];

s32 s_roleOf(const char *name)
{
	const size_t n = strlen(name);
	for (const BgSuffix &s : s_BgSuffixes) {
		if (n >= s.len && memcmp(name + n - s.len, s.suffix, s.len) == 0) {
			return s.role;
		}
	}
	return -1;
}

void s_clearLocked()
{
	s_ActiveStagenum = -1;
	s_ActiveEntry = nullptr;
	s_ActiveDir[0] = '\0';
	memset(s_BgFileValid, 0, sizeof(s_BgFileValid));
	memset(s_BgFilePaths, 0, sizeof(s_BgFilePaths));
}

s32 s_collectName(const char *name, s32 type, void *user)
{
	(void)type;
	((std::vector<std::string> *)user)->push_back(name);
	return 0;
}

void s_scanBgdataLocked(const char *dirpath)
{
	memset(s_BgFileValid, 0, sizeof(s_BgFileValid));
	memset(s_BgFilePaths, 0, sizeof(s_BgFilePaths));
	char folder[kPathBuf];
	if (snprintf(folder, sizeof(folder), "%s/bgdata", dirpath) >= (int)sizeof(folder)) {
		return;
	}
	std::vector<std::string> names;
	if (platDirList(folder, s_collectName, &names) < 0) {
		return;
	}
	std::sort(names.begin(), names.end());
	for (const std::string &name : names) {
		if (name[0] == '.') {
			continue;
		}
		const s32 role = s_roleOf(name.c_str());
		if (role < 0 || s_BgFileValid[role]) {
			continue;
		}
		char *path = s_BgFilePaths[role];
		if (snprintf(path, kPathBuf, "%s/%s", folder, name.c_str()) < (int)kPathBuf &&
				platPathType(path) == PLAT_PATH_FILE) {
			s_BgFileValid[role] = 1;
			sysLogPrintf(LOG_NOTE, "CATALOG RESOLVE: bgdata[%d] = %s", role, name.c_str());
		} else {
			path[0] = '\0';
		}
	}
}

struct FindCtx {
	s32 stagenum;
	asset_type_e type;
	asset_entry *found;
};

void s_findVisit(const asset_entry *e, void *ud)
{
	FindCtx *c = (FindCtx *)ud;
	if (c->found || e->bundled) {
		return;
	}
	s32 num;
	switch (c->type) {
	case ASSET_MAP: num = e->ext.map.stagenum; break;
	case ASSET_SCENARIO: num = e->ext.scenario.stagenum; break;
	default: num = e->ext.arena.stagenum; break;
	}
	if (num == c->stagenum) {
		c->found = (asset_entry *)e;
	}
}

} // namespace

asset_entry *assetCatalogFindModMapByStagenum(s32 stagenum)
{
	for (asset_type_e type : { ASSET_MAP, ASSET_SCENARIO, ASSET_ARENA }) {
		FindCtx c{stagenum, type, nullptr};
		assetCatalogIterateByType(type, s_findVisit, &c);
		if (c.found) {
			return c.found;
		}
	}
	return nullptr;
}

void assetCatalogActivateStage(s32 stagenum)
{
	asset_entry *e = stagenum > 0 ? assetCatalogFindModMapByStagenum(stagenum) : nullptr;
	std::lock_guard<std::mutex> lock(s_StageMutex);
	if (!e || !e->dirpath[0]) {
		s_clearLocked();
		return;
	}
	s_ActiveEntry = e;
	catalogCopyText(s_ActiveDir, sizeof(s_ActiveDir), e->dirpath, 1023);
	s_scanBgdataLocked(s_ActiveDir);
	s_ActiveStagenum = stagenum;
	sysLogPrintf(LOG_NOTE, "CATALOG RESOLVE: activated stage 0x%02x -> %s", stagenum, s_ActiveDir);
}

void assetCatalogDeactivateStage(void)
{
	std::lock_guard<std::mutex> lock(s_StageMutex);
	if (s_ActiveStagenum >= 0) {
		sysLogPrintf(LOG_NOTE, "CATALOG RESOLVE: deactivated stage 0x%02x", s_ActiveStagenum.load());
	}
	s_clearLocked();
}

// [SECTION] path resolution

const char *assetCatalogResolvePath(const char *relPath)
{
	if (s_ActiveStagenum.load(std::memory_order_acquire) < 0 || !relPath || !relPath[0]) {
		return nullptr;
	}
	thread_local char s_ResolveBuf[kPathBuf];
	std::lock_guard<std::mutex> lock(s_StageMutex);
	if (!s_ActiveEntry) {
		return nullptr;
	}
	const char *rest = strncmp(relPath, "files/", 6) == 0 ? relPath + 6 : relPath;
	if (strncmp(rest, "bgdata/", 7) == 0) {
		const s32 role = s_roleOf(rest + 7);
		if (role >= 0 && s_BgFileValid[role]) {
			catalogCopyText(s_ResolveBuf, sizeof(s_ResolveBuf), s_BgFilePaths[role], 1024);
			return s_ResolveBuf;
		}
	}
	if (!fsOutsideNameJoin(s_ActiveDir, rest, s_ResolveBuf, sizeof(s_ResolveBuf))) {
		return nullptr;
	}
	return platPathType(s_ResolveBuf) == PLAT_PATH_FILE ? s_ResolveBuf : nullptr;
}

// [SECTION] stage diff

namespace {

constexpr s32 kDiffMax = 256;
const asset_entry *s_LoadedIds[kDiffMax];
const asset_entry *s_NeededIds[kDiffMax];

bool s_listed(const asset_entry *const *list, s32 n, const char *id)
{
	for (s32 i = 0; i < n; i++) {
		if (strncmp(list[i]->id, id, 64) == 0) {
			return true;
		}
	}
	return false;
}

} // namespace

s32 catalogComputeStageDiff(const char *newStageId, const char **loadList, s32 *loadCount, const char **unloadList,
		s32 *unloadCount, s32 maxItems)
{
	if (!loadList || !loadCount || !unloadList || !unloadCount || maxItems <= 0) {
		return -1;
	}
	*loadCount = 0;
	*unloadCount = 0;
	char category[64] = "";
	if (newStageId && newStageId[0]) {
		const asset_entry *stage = assetCatalogGetMutable(newStageId);
		if (stage && stage->category[0]) {
			catalogCopyText(category, sizeof(category), stage->category, 63);
		}
	}
	s32 loaded = 0, needed = 0;
	{
		std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
		const s32 size = catalogPoolSizeLocked();
		for (s32 pos = 0; pos < size && loaded < kDiffMax; pos++) {
			const asset_entry *e = catalogPoolAtLocked(pos);
			if (e->occupied && !e->bundled &&
					(e->load_state == ASSET_STATE_LOADED || e->load_state == ASSET_STATE_ACTIVE)) {
				s_LoadedIds[loaded++] = e;
			}
		}
		if (category[0]) {
			for (s32 pass = 0; pass < 2; pass++) {
				for (s32 pos = 0; pos < size && needed < kDiffMax; pos++) {
					const asset_entry *e = catalogPoolAtLocked(pos);
					const bool first = e->type == ASSET_MAP || e->type == ASSET_CHARACTER;
					if (first == (pass == 0) && e->occupied && e->enabled && !e->bundled &&
							strncmp(e->category, category, 64) == 0) {
						s_NeededIds[needed++] = e;
					}
				}
			}
		}
	}
	for (s32 i = 0; i < loaded && *unloadCount < maxItems; i++) {
		if (!s_listed(s_NeededIds, needed, s_LoadedIds[i]->id)) {
			unloadList[(*unloadCount)++] = s_LoadedIds[i]->id;
		}
	}
	for (s32 i = 0; i < needed && *loadCount < maxItems; i++) {
		if (!s_listed(s_LoadedIds, loaded, s_NeededIds[i]->id)) {
			loadList[(*loadCount)++] = s_NeededIds[i]->id;
		}
	}
	return *unloadCount + *loadCount;
}
