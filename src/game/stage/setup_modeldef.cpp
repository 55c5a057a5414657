/*
 * Model definitions of setup objects: resolved in the catalog by model
 * number, checked against the source-only policy, loaded into the model
 * table once per stage, and their read-only node data validated so that a
 * broken generated model is reported once at load rather than at every
 * tick. Model numbers index the 473-row table: others are refused with the
 * "FIX-B.2:" warning.
 *
 * Read-only data is judged against the definition's own loaded block (the
 * length promotion recorded): no page query, no read that may fault.
 */
#include <stdint.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/modeldef.h"
#include "game/setup_modeldef.h"
#include "lib/model.h"
#include "lib/modelsvc.h"
#include "system.h"

namespace {

const char *s_idOr(const asset_entry *e, const char *fallback)
{
	return e && e->id[0] ? e->id : fallback;
}

/* Read-only bytes inside the definition's loaded block (any non-null data when no block length was recorded). */
bool s_rodataReadable(const modeldef *def, const void *rodata, size_t bytes)
{
	if (!rodata) {
		return false;
	}
	if (def->blocklen == 0) {
		return true;
	}
	const uintptr_t start = (uintptr_t)def, end = start + def->blocklen, at = (uintptr_t)rodata;
	return at >= start && at <= end && bytes <= end - at;
}

} // namespace

extern "C" {

s32 setupModelHandlePassesSourceOnlyCheck(s32 modelnum, const char *id, asset_data_handle_t handle)
{
	assetSourceDebugFatalHandleFallback(ASSET_MODEL, "setup modeldef", id, handle);
	if (assetSourceDebugHandleRequiresPublicFileSource(ASSET_MODEL, handle)) {
		sysLogPrintf(LOG_WARNING, "SETUP.MODELDEF: source-only model '%s' modelnum=%d refused non-public model handle",
				id ? id : "(null)", modelnum);
		return 0;
	}
	return 1;
}

void setupValidateModeldefRodata(s32 modelnum, modeldef *def, s32 fileid, const char *id)
{
	if (!def || !def->rootnode) {
		return;
	}
	u32 counts[32] = {};
	u32 nodes = 0, bad = 0;
	modelnode *node = def->rootnode;
	// A broken tree could loop: the walk stops at a node count no real model reaches.
	while (node && nodes < 0x10000) {
		const u32 type = node->type & 0xff;
		nodes++;
		if (type < 32) {
			counts[type]++;
		}
		size_t need = 0;
		switch (type) {
		case 8: need = 24; break;
		case 9: need = 48; break;
		case 10: need = 28; break;
		case 18: need = 16; break;
		default: break;
		}
		if (need && !s_rodataReadable(def, node->rodata, need)) {
			modelRodataLogMiss("LoadValidate", nullptr, node, node->rodata, need, node->rodata ? "page-unmapped" : "NULL");
			bad++;
		}
		// Depth first: the child, else the next sibling, else up to the first parent with a next sibling.
		if (node->child) {
			node = node->child;
			continue;
		}
		while (node && node != def->rootnode && !node->next) {
			node = node->parent;
		}
		node = node && node != def->rootnode ? node->next : nullptr;
	}
	if (bad) {
		sysLogPrintf(LOG_WARNING,
				"MODEL.RODATA.LOAD: PARTIAL modelnum=%d fileid=0x%04x id=%s nodes=%u bad=%u reorder=%u distance=%u "
				"toggle=%u bbox=%u dl=%u -- ticks of this model will skip bad nodes",
				modelnum, fileid, id ? id : "<unknown>", nodes, bad, counts[9], counts[8], counts[18], counts[10],
				counts[24]);
	}
}

s32 setupLoadModeldef(s32 modelnum)
{
	if (modelnum < 0 || modelnum >= NUM_MODELSTATES) {
		sysLogPrintf(LOG_WARNING, "FIX-B.2: modelnum %d missing catalog entry -- entity skipped", modelnum);
		return 0;
	}
	catalog_model_result_t res = {};
	const s32 found = catalogResolveModelByModelnum(modelnum, &res);
	if (found && res.entry && res.entry->id[0]) {
		manifestEnsureLoaded(5, res.entry->id);
	}
	if (g_ModelStates[modelnum].modeldef) {
		return 0;
	}
	if (!found) {
		sysLogPrintf(LOG_WARNING, "FIX-B.2: modelnum %d missing catalog entry -- entity skipped", modelnum);
		return 0;
	}
	const char *id = res.entry && res.entry->id[0] ? res.entry->id : nullptr;
	if (!setupModelHandlePassesSourceOnlyCheck(modelnum, id, res.handle)) {
		return 0;
	}
	modeldef *def = modeldefLoadToNewFromHandle(res.handle, res.filenum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "FIX-B.2: modelnum %d (fileid=0x%04x, id=%s) failed to load -- entity skipped", modelnum,
				res.filenum, s_idOr(res.entry, "<unknown>"));
		return 0;
	}
	g_ModelStates[modelnum].modeldef = def;
	modelAllocateRwData(def);
	setupValidateModeldefRodata(modelnum, def, res.filenum, id);
	return 1;
}

} // extern "C"
