/*
 * The asset source policy: a debugging switch that, for one asset type,
 * stops the program at any fallback to console data, so that a complete
 * public source for that type can be proven. A source is public when it is
 * a file-provider path that is no raw extracted ROM payload (a ".bin" file,
 * or a path under the data folder's "files" or "segments").
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "asset_source_debug.h"
#include "assetcatalog_internal.h"
#include "config.h"
#include "system.h"

/* Read in place by the catalog's load-path resolves (assetcatalog_internal.h), which ask it on every query. */
s32 g_AssetSourceOnlyType;

namespace {

bool s_segmentMatches(const char *start, size_t len, const char *word)
{
	return strlen(word) == len && strncasecmp(start, word, len) == 0;
}

} // namespace

__attribute__((constructor)) void assetSourceDebugConfigInit(void)
{
	configRegisterInt("Debug.AssetSourceOnlyType", &g_AssetSourceOnlyType, 0, 31);
}

s32 assetSourceDebugOnlyType(void)
{
	const s32 t = __atomic_load_n(&g_AssetSourceOnlyType, __ATOMIC_RELAXED);
	return t >= 1 && t <= 31 ? t : 0;
}

void assetSourceDebugSetOnlyType(s32 type)
{
	__atomic_store_n(&g_AssetSourceOnlyType, type >= 1 && type <= 31 ? type : 0, __ATOMIC_RELAXED);
}

s32 assetSourceDebugIsEnabledFor(s32 type)
{
	return type != 0 && type == assetSourceDebugOnlyType() ? 1 : 0;
}

s32 assetSourceDebugPathIsRawRomPayload(const char *path)
{
	if (!path || !path[0]) {
		return 1;
	}
	const size_t len = strlen(path);
	if (len >= 4 && strcasecmp(path + len - 4, ".bin") == 0) {
		return 1;
	}
	bool data = false;
	bool files = false;
	const char *seg = path;
	for (const char *p = path;; p++) {
		if (*p == '/' || *p == '\\' || *p == '\0') {
			const size_t n = (size_t)(p - seg);
			data = data || s_segmentMatches(seg, n, "data");
			files = files || s_segmentMatches(seg, n, "files") || s_segmentMatches(seg, n, "segments");
			if (*p == '\0') {
				break;
			}
			seg = p + 1;
		}
	}
	return data && files ? 1 : 0;
}

s32 assetSourceDebugHandleUsesPublicFileSource(asset_data_handle_t h)
{
	if (!h.provider || h.provider != fileProvider()) {
		return 0;
	}
	return assetSourceDebugPathIsRawRomPayload(fileProviderPath(h)) ? 0 : 1;
}

s32 assetSourceDebugEntryUsesPublicFileSource(const asset_entry *e)
{
	if (!e) {
		return 0;
	}
	return assetSourceDebugHandleUsesPublicFileSource(catalogEffectiveHandle(e));
}

s32 assetSourceDebugEntryRequiresPublicFileSource(const asset_entry *e)
{
	return e && assetSourceDebugIsEnabledFor((s32)e->type) && !assetSourceDebugEntryUsesPublicFileSource(e) ? 1 : 0;
}

s32 assetSourceDebugHandleRequiresPublicFileSource(s32 type, asset_data_handle_t h)
{
	return assetSourceDebugIsEnabledFor(type) && !assetSourceDebugHandleUsesPublicFileSource(h) ? 1 : 0;
}

const char *assetSourceDebugTypeLabel(s32 type)
{
	static const char *const labels[ASSET_TYPE_COUNT] = { "None", "Map", "Character", "Skin", "Bot Variant", "Weapon",
		"Texture Pack", "SFX", "Music", "Prop", "Vehicle", "Mission", "UI", "Tool", "Arena", "Body", "Head", "Animation",
		"Texture", "Gamemode", "Audio", "HUD", "Effect", "Model", "Language", "Bot Profile", "Projectile", "Entity",
		"Material", "Font", "Scenario", "Theme" };
	return type >= 0 && type < ASSET_TYPE_COUNT ? labels[type] : "Unknown";
}

void assetSourceDebugFatalHandleFallback(s32 type, const char *context, const char *assetId, asset_data_handle_t h)
{
	if (!assetSourceDebugHandleRequiresPublicFileSource(type, h)) {
		return;
	}
	char desc[160];
	assetDescribe(h, desc, sizeof(desc));
	sysFatalError("ASSET.SOURCE_ONLY: %s '%s' %s still uses %s; refusing ROM/static fallback.", assetSourceDebugTypeLabel(type),
			assetId && assetId[0] ? assetId : "?", context && context[0] ? context : "runtime payload", desc);
}
