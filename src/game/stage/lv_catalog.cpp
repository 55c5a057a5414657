/*
 * The stage loop's part in the catalog: the asset switch between stages
 * and the lookups a stage load makes of it.
 *
 * Between two stages the catalog is asked what the new stage needs that is
 * not loaded and what the old one held that is no longer needed. Everything
 * to unload is released before anything is loaded, so an asset named in
 * both lists ends up loaded. While a match manifest from the host owns the
 * loaded set, the switch is left to it.
 */
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "framesvc.h"
#include "game/lv.h"
#include "lib/vars.h"
#include "system.h"

#define LV_MAX_DIFF_IDS 64

static const asset_entry *s_stageMapEntry(s32 stagenum)
{
	const asset_entry *e = assetCatalogFindModMapByStagenum(stagenum);
	return e && e->enabled ? e : nullptr;
}

asset_type_e lvCatalogAssetTypeForId(const char *id)
{
	const asset_entry *e = id ? assetCatalogResolve(id) : nullptr;
	return e ? e->type : (asset_type_e)0;
}

s32 lvResolveStageForScenarioSource(s32 stagenum, catalog_stage_result_t *out)
{
	const asset_entry *e = s_stageMapEntry(stagenum);
	const char *id = e ? e->id : catalogStageIdByStagenum(stagenum);

	if (!out || !id || !id[0]) {
		return 0;
	}

	return catalogResolveStage(id, out);
}

const char *lvSwitchStageCatalog(s32 stagenum)
{
	assetCatalogActivateStage(stagenum);

	const asset_entry *map = assetCatalogFindModMapByStagenum(stagenum);
	const char *category = map && map->category[0] ? map->category : nullptr;

	if (g_ClientManifest.num_entries > 0) {
		sysLogPrintf(LOG_NOTE,
			"CATALOG: stage 0x%02x diff skipped during MP manifest ownership (manifest=%d netmode=%d normmplay=%d "
			"mplay=%d)",
			stagenum, g_ClientManifest.num_entries, g_NetMode, (s32)g_Vars.normmplayerisrunning,
			(s32)g_Vars.mplayerisrunning);
		return category;
	}

	const char *load[LV_MAX_DIFF_IDS] = {};
	const char *unload[LV_MAX_DIFF_IDS] = {};
	s32 numload = 0;
	s32 numunload = 0;

	if (catalogComputeStageDiff(map ? map->id : nullptr, load, &numload, unload, &numunload, LV_MAX_DIFF_IDS) > 0) {
		// Counts beyond the lists' size are not trusted.
		numload = numload < 0 ? 0 : (numload > LV_MAX_DIFF_IDS ? LV_MAX_DIFF_IDS : numload);
		numunload = numunload < 0 ? 0 : (numunload > LV_MAX_DIFF_IDS ? LV_MAX_DIFF_IDS : numunload);

		sysLogPrintf(LOG_NOTE, "CATALOG: stage 0x%02x diff load:%d unload:%d", stagenum, numload, numunload);

		for (s32 i = 0; i < numunload; i++) {
			catalogReleaseTypedAsset(lvCatalogAssetTypeForId(unload[i]), unload[i]);
		}
		for (s32 i = 0; i < numload; i++) {
			catalogLoadTypedAsset(lvCatalogAssetTypeForId(load[i]), load[i]);
		}
	}

	return category;
}
