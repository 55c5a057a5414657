/*
 * What stands behind the file number of the gun loader's queued model: the
 * catalog handle, whether it is a console-format model file read into the
 * gun memory or an external source (OBJ, glTF, GLB, or a .qvmesh archive
 * holding one) that the catalog loads and owns, the source-only debug
 * policy, and the failure report after which the loader retries on its
 * next step. Two process-wide throttles keep a failing file from logging
 * every step; the fallback record is kept on every attempt.
 */
#include "game/bgun_mem.h"

#include <stdio.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "asset_source_debug.h"
#include "game/file.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "system.h"

namespace {

constexpr s32 PATH_CAP = 1025;

// Each throttle remembers one file number, not a set, so two failing files that take turns are
// logged every time. The value -1 can't match in bgunResolveQueuedModelHandle, which turns away
// numbers of 0 and below before it compares.
s32 s_lastMissingFilenum = -1;
s32 s_lastCriticalFilenum = -1;

const char *s_orNull(const char *s)
{
	return s ? s : "(null)";
}

} // namespace

extern "C" {

void bgunResetSourceLogThrottles(void)
{
	s_lastMissingFilenum = -1;
	s_lastCriticalFilenum = -1;
}

asset_data_handle_t bgunNullAssetHandle(void)
{
	return asset_data_handle_t{};
}

// Gives the empty handle when there is none, so callers test provider rather than a return code. A
// number of 0 or below means no file and is neither logged nor recorded.
asset_data_handle_t bgunResolveQueuedModelHandle(s32 filenum)
{
	if (filenum <= 0) {
		return bgunNullAssetHandle();
	}
	const asset_data_handle_t h = catalogHandleByModelSourceFilenum(ASSET_NONE, filenum);
	if (h.provider) {
		return h;
	}
	// Only player 0 logs and moves the throttle. A miss by another player still reaches the
	// fallback record below.
	if (g_Vars.currentplayernum == 0 && filenum != s_lastMissingFilenum) {
		s_lastMissingFilenum = filenum;
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: bgun model filenum=%d has no catalog/provider handle", filenum);
	}
	assetFallbackRecord(ASSET_MODEL, filenum, "bgun model has no catalog/provider handle");
	return bgunNullAssetHandle();
}

s32 bgunPathEndsWithNoCase(const char *path, const char *suffix)
{
	return modeldefPathEndsWithNoCase(path, suffix);
}

s32 bgunResolveCatalogModelSourcePath(const char *sourcepath, char *out, s32 outcap)
{
	// One resolver serves the stage models and the guns.
	return modeldefResolveExternalSourcePath(sourcepath, out, outcap);
}

// The one test for a usable handle; a null player counts as having none, so the loaders below need
// no null test of their own.
s32 bgunQueuedLoadCanUseHandle(struct player *p)
{
	return p && p->gunctrl.loadhandle.provider ? 1 : 0;
}

// Only handles of the file provider have a path here. A handle of another provider can be loadable
// and still give null, which the callers pass on to the path resolver.
const char *bgunQueuedModelSourcePath(struct player *p)
{
	if (!bgunQueuedLoadCanUseHandle(p) || p->gunctrl.loadhandle.provider != fileProvider()) {
		return nullptr;
	}
	return fileProviderPath(p->gunctrl.loadhandle);
}

// Only the resolver's yes or no is wanted; the resolved path is dropped, and
// bgunQueuedLoadCatalogModelSource works it out again.
s32 bgunQueuedLoadUsesExternalModelSource(struct player *p)
{
	char resolved[PATH_CAP];
	return bgunResolveCatalogModelSourcePath(bgunQueuedModelSourcePath(p), resolved, PATH_CAP);
}

// Loads an external source through the catalog, by catalog id and not by path. Each failure
// returns before the gun controller is written, so loadtomodeldef and the file sizes keep their
// old values and the caller can go on to bgunFailQueuedModelLoad.
struct modeldef *bgunQueuedLoadCatalogModelSource(struct player *p)
{
	char resolved[PATH_CAP];
	const char *source = bgunQueuedModelSourcePath(p);
	if (!bgunResolveCatalogModelSourcePath(source, resolved, PATH_CAP)) {
		return nullptr;
	}
	gunctrl *gc = &p->gunctrl;
	const s32 filenum = gc->loadfilenum;
	// Used for the log lines only; the load below goes by id.
	const char *path = resolved[0] ? resolved : s_orNull(source);
	const char *id = catalogIdBySourceHandle(ASSET_MODEL, gc->loadhandle);
	if (!id) {
		sysLogPrintf(LOG_WARNING, "VAREKGUN.SOURCE: external model source filenum=%d path=%s has no ASSET_MODEL catalog id",
			filenum, path);
		return nullptr;
	}
	if (!catalogLoadTypedAsset(ASSET_MODEL, id)) {
		sysLogPrintf(LOG_WARNING, "VAREKGUN.SOURCE: catalog model source load failed filenum=%d id=%s path=%s", filenum,
			id, path);
		return nullptr;
	}
	modeldef *def = catalogGetLoadedModeldef(id);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "VAREKGUN.SOURCE: catalog model source produced NULL modeldef filenum=%d id=%s path=%s",
			filenum, id, path);
		return nullptr;
	}
	if (gc->loadtomodeldef) {
		*gc->loadtomodeldef = def;
	}
	// The catalog holds this model, so no bytes of the gun memory are counted as read or allocated
	// for it.
	gc->fileinfo.loadedsize = 0;
	gc->fileinfo.allocsize = 0;
	gc->nexttexturetoload = 0;
	modelAllocateRwData(def);
	sysLogPrintf(LOG_NOTE, "VAREKGUN.SOURCE: loaded catalog model source filenum=%d id=%s path=%s", filenum, id, path);
	return def;
}

// Gate for the three console-format calls below: 1 lets them go on, 0 refuses, also when there is
// no handle. The debug report runs before the verdict, for handles that pass as well, and context
// tells it which step asked.
s32 bgunQueuedLoadPassesSourceOnlyCheck(struct player *p, const char *context)
{
	if (!bgunQueuedLoadCanUseHandle(p)) {
		return 0;
	}
	const asset_data_handle_t h = p->gunctrl.loadhandle;
	assetSourceDebugFatalHandleFallback(ASSET_MODEL, context, catalogIdBySourceHandle(ASSET_MODEL, h), h);
	return assetSourceDebugHandleRequiresPublicFileSource(ASSET_MODEL, h) ? 0 : 1;
}

void *bgunQueuedLoadToAddr(struct player *p, void *dst, u32 size)
{
	if (!bgunQueuedLoadPassesSourceOnlyCheck(p, "weapon model load-to-addr")) {
		return nullptr;
	}
	return assetLoadToAddr(p->gunctrl.loadhandle, ASSET_LOAD_METHOD_HEADROOM, dst, size);
}

// A result of 0 also stands for a refused handle, so the caller can't take it as a real size.
s32 bgunQueuedGetInflatedSize(struct player *p)
{
	if (!bgunQueuedLoadPassesSourceOnlyCheck(p, "weapon model inflated-size")) {
		return 0;
	}
	return assetLoadGetInflatedSize(p->gunctrl.loadhandle, 6);
}

s32 bgunQueuedGetLoadedSize(struct player *p)
{
	if (!bgunQueuedLoadPassesSourceOnlyCheck(p, "weapon model loaded-size")) {
		return 0;
	}
	return assetLoadGetLoadedSize(p->gunctrl.loadhandle);
}

// Going back to idle is what makes the loader start over; a state left in the middle of a load
// would not be retried. The log line appears once per run of the same file number, the record on
// every call.
void bgunFailQueuedModelLoad(struct player *p)
{
	gunctrl *gc = &p->gunctrl;
	if (gc->loadfilenum != s_lastCriticalFilenum) {
		s_lastCriticalFilenum = gc->loadfilenum;
		sysLogPrintf(LOG_ERROR, "CATALOG_CRITICAL: bgun model filenum=%d failed to load", gc->loadfilenum);
	}
	assetFallbackRecord(ASSET_MODEL, gc->loadfilenum, "bgun model load failed (FLUX retry)");
	gc->gunloadstate = BGUN_GUNLOAD_IDLE;
}

} // extern "C"
