/*
 * Mod animation hooks: the animation player's data for rows whose frames
 * come from a file or a generated clip (row data 0xFFFFFFFF), and the
 * catalog's replacements of console animations.
 *
 * A catalog entry naming a glTF or GLB source is compiled by the mod asset
 * compiler into a clip; the clip's table row replaces the animation's row
 * and its frame data (owned by the catalog entry) is returned. Any other
 * override path is loaded whole. Rows made external by a descriptor read
 * "animations/%04x.bin".
 *
 * Mod data never ends the process: a clip that does not compile or a
 * missing file is logged once with its number and path, recorded as a
 * fallback, and the player goes on without the data (a console row keeps
 * the console frames). Only when the source policy names animations is
 * such a fallback fatal.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <unordered_set>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "fs.h"
#include "lib/anim.h"
#include "lib/modelsvc.h"
#include "modhooks.h"
#include "system.h"

/* Row data of an animation whose frames come from a file or a generated clip. */
#define MODANIM_DATA_EXTERNAL 0xFFFFFFFFu

static std::mutex s_FailLock;
static std::unordered_set<s32> s_Failed;

/* True the first time a number fails: later asks stay quiet. */
static bool s_firstFailure(s32 n)
{
	std::lock_guard<std::mutex> guard(s_FailLock);
	return s_Failed.insert(n).second;
}

static bool s_strict(void)
{
	return assetSourceDebugIsEnabledFor(ASSET_ANIMATION) != 0;
}

static const char *s_idOf(const CatalogResolveResult &r)
{
	return r.catalog_id >= 0 ? catalogEntryIdAt(r.catalog_id) : nullptr;
}

[[noreturn]] static void s_fatalPublicSource(s32 n, const CatalogResolveResult &r, const char *reason)
{
	const char *id = s_idOf(r);
	sysFatalError("ASSET.SOURCE_ONLY: animation %d maps to public animation source '%s' for animation '%s' but %s; "
		"refusing ROM/static fallback.",
		n, r.path ? r.path : "?", id ? id : "?", reason ? reason : "runtime clip build failed");
}

static CatalogResolveResult s_resolve(s32 n)
{
	CatalogResolveResult r = catalogResolveAnim(n);
	if (r.source_only_blocked) {
		const char *id = s_idOf(r);
		sysFatalError("ASSET.SOURCE_ONLY: animation %d maps to '%s' but has no public FileProvider source; refusing "
			"ROM/static fallback.",
			n, id ? id : "?");
	}
	return r;
}

extern "C" u8 *modAnimationLoadCatalogClip(const CatalogResolveResult *r, s32 animnum, u32 *out_len)
{
	*out_len = 0;
	if (!r || r->catalog_id < 0 || !r->path || !modAssetCompilerIsAnimationSource(r->path)) {
		return nullptr;
	}
	const asset_entry *e = assetCatalogGetByIndex(r->catalog_id);
	if (!e || e->type != ASSET_ANIMATION || !catalogLoadTypedAsset(ASSET_ANIMATION, e->id)) {
		return nullptr;
	}
	const animtableentry *row = nullptr;
	u32 size = 0;
	const void *data = catalogGetLoadedAnimationClip(e->id, &row, &size);
	if (!data || size == 0) {
		return nullptr;
	}
	if (row && g_Anims && animnum >= 0 && animnum < animGetTotalCount()) {
		g_Anims[animnum] = *row;
		g_Anims[animnum].data = MODANIM_DATA_EXTERNAL;
	}
	// A copy for the animation player, which keeps it for the run: the entry's own clip is freed whenever the
	// entry is loaded again (a probe, a reload) while the player may still be reading it.
	u8 *copy = (u8 *)malloc(size);
	if (!copy) {
		return nullptr;
	}
	memcpy(copy, data, size);
	sysLogPrintf(LOG_NOTE, "CATALOG: anim %d -> generated clip \"%s\" (entry %d, %u bytes)", animnum, r->path,
		r->catalog_id, size);
	*out_len = size;
	return copy;
}

extern "C" u8 *modAnimationLoadData(s32 animnum, u32 *out_len)
{
	*out_len = 0;
	s32 n = animnum;
	CatalogResolveResult r = s_resolve(n);
	if (r.is_mod_override && r.path) {
		if (modAssetCompilerIsAnimationSource(r.path)) {
			u8 *clip = modAnimationLoadCatalogClip(&r, n, out_len);
			if (clip) {
				return clip;
			}
			if (s_strict()) {
				s_fatalPublicSource(n, r, "runtime clip compilation failed");
			}
			if (s_firstFailure(n)) {
				sysLogPrintf(LOG_ERROR, "External animation %04x failed to compile from %s.", (unsigned)n, r.path);
				assetFallbackRecord(ASSET_ANIMATION, n, "clip compile failed -> no data");
			}
			return nullptr;
		}
		if (s_strict()) {
			s_fatalPublicSource(n, r, "the selected public source is not editable GLTF/GLB animation source");
		}
		u32 len = 0;
		u8 *data = (u8 *)fsFileLoad(r.path, &len);
		if (data && len > 0) {
			sysLogPrintf(LOG_NOTE, "CATALOG: anim %d \xe2\x86\x92 mod override \"%s\" (entry %d)", n, r.path,
				r.catalog_id);
			*out_len = len;
			return data;
		}
		free(data);
		sysLogPrintf(LOG_WARNING, "MOD: animation %d catalog override failed (%s), falling back to legacy path", n,
			r.path);
	} else if (r.catalog_id < 0) {
		sysLogPrintf(LOG_VERBOSE, "CATALOG: anim %d \xe2\x86\x92 base (not cataloged)", n);
	} else {
		sysLogPrintf(LOG_NOTE, "CATALOG: anim %d \xe2\x86\x92 base (entry %d)", n, r.catalog_id);
	}

	char name[32];
	snprintf(name, sizeof(name), "animations/%04x.bin", (unsigned)(n & 0xffff));
	u32 len = 0;
	u8 *data = fsFileSize(name) > 0 ? (u8 *)fsFileLoad(name, &len) : nullptr;
	if (data && len > 0) {
		// Bounded to what the row names: bytes past its last frame are never handed on.
		if (g_Anims && n >= 0 && n < animGetTotalCount()) {
			const animtableentry *row = &g_Anims[n];
			const u64 need = (u64)row->headerlen + (u64)row->numframes * row->bytesperframe;
			if (need > 0 && need < len) {
				len = (u32)need;
			}
		}
		*out_len = len;
		return data;
	}
	free(data);
	if (s_strict()) {
		sysFatalError("External animation %04x has no data file.\nEnsure that it is placed at %s or delete the "
			"descriptor.",
			(unsigned)n, name);
	}
	if (s_firstFailure(n)) {
		sysLogPrintf(LOG_ERROR, "External animation %04x has no data file; expected at %s", (unsigned)n, name);
		assetFallbackRecord(ASSET_ANIMATION, n, "data file missing -> no data");
	}
	return nullptr;
}

extern "C" u8 *modAnimationTryCatalogOverride(s32 animnum, u32 *out_len)
{
	*out_len = 0;
	s32 n = animnum;
	CatalogResolveResult r = s_resolve(n);
	if (!r.is_mod_override || !r.path) {
		return nullptr;
	}
	// The base game's own extracted archives stand for the console animation they were exported from: the console
	// data is used for them. Their glTF form does not keep everything the game measures from an animation (the
	// root steps the walk and run speeds come from), so compiling it back would change how characters move.
	const asset_entry *e = r.catalog_id >= 0 ? assetCatalogGetByIndex(r.catalog_id) : nullptr;
	if (e && e->bundled) {
		return nullptr;
	}
	if (modAssetCompilerIsAnimationSource(r.path)) {
		u8 *clip = modAnimationLoadCatalogClip(&r, n, out_len);
		if (clip) {
			return clip;
		}
		if (s_strict()) {
			s_fatalPublicSource(n, r, "runtime clip compilation failed");
		}
		if (s_firstFailure(n)) {
			sysLogPrintf(LOG_WARNING, "C-6: generated clip for ROM anim %d failed to build: %s", n, r.path);
			assetFallbackRecord(ASSET_ANIMATION, n, "clip compile failed -> ROM segment");
		}
		return nullptr;
	}
	if (s_strict()) {
		s_fatalPublicSource(n, r, "the selected public source is not editable GLTF/GLB animation source");
	}
	u32 len = 0;
	u8 *data = (u8 *)fsFileLoad(r.path, &len);
	if (data && len > 0) {
		sysLogPrintf(LOG_NOTE, "CATALOG: anim %d \xe2\x86\x92 mod override (ROM base) \"%s\"", n, r.path);
		*out_len = len;
		return data;
	}
	free(data);
	if (s_firstFailure(n)) {
		sysLogPrintf(LOG_WARNING, "C-6: catalog override for ROM anim %d failed to load: %s", n, r.path);
		assetFallbackRecord(ASSET_ANIMATION, n, "override load failed -> ROM segment");
	}
	return nullptr;
}
