/* A catalog song without a sequence number of its own takes the first free private track. */
#include <cstdio>
#include <cstring>

#include "modsequence.h"
#include "assetcatalog.h"
#include "modsequence_internal.h"
#include "system.h"

/* Weak: the match's music chooser tests give their own slot numbers. */
__attribute__((weak)) s32 modSequenceVirtualTrackForCatalogId(const char *id)
{
	/* Refused rather than cut: two long ids must not share a slot. */
	if (!id || !id[0] || strlen(id) > 63) {
		return -1;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != ASSET_AUDIO || e->ext.audio.category != 1 || e->ext.audio.file_path[0]) {
		return -1;
	}
	for (s32 i = 0; i < MOD_SEQ_VIRTUAL_SLOTS; i++) {
		if (strcmp(g_ModSequenceVirtualSlots[i], id) == 0) {
			return MOD_SEQ_VIRTUAL_BASE + i;
		}
	}
	for (s32 i = 0; i < MOD_SEQ_VIRTUAL_SLOTS; i++) {
		if (!g_ModSequenceVirtualSlots[i][0]) {
			snprintf(g_ModSequenceVirtualSlots[i], sizeof(g_ModSequenceVirtualSlots[i]), "%s", id);
			sysLogPrintf(LOG_NOTE, "CATALOG: music '%s' assigned private sequence slot %d", id, i);
			return MOD_SEQ_VIRTUAL_BASE + i;
		}
	}
	sysLogPrintf(LOG_WARNING, "CATALOG: music '%s' could not get a private sequence slot", id);
	return -1;
}
