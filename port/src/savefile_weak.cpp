/* The boss file record and title flags, for programs linked without the
 * console save layer (the system file reads and writes them). */
#include "game/bossfile.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK bossfile g_BossFile;
QV_WEAK u8 g_AltTitleUnlocked;
QV_WEAK u8 g_AltTitleEnabled;

// [SECTION] multiplayer character operations

#include <stdio.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "savefile.h"
#include "standin.h"

/* STANDIN: until the multiplayer character code provides them: the index and
 * the id of the first registered entry of that kind with that list index. */
static void s_setByIndex(char *id, size_t idSize, u8 *num, s32 index, asset_type_e type)
{
	*num = (u8)index;
	id[0] = '\0';
	for (s32 i = 0;; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e) {
			return;
		}
		if (e->type == type && e->mp_index == index) {
			snprintf(id, idSize, "%s", e->id);
			return;
		}
	}
}

QV_WEAK void mpchrSetHeadByIndex(struct mpplayerconfig *config, s32 index)
{
	STANDIN();
	s_setByIndex(config->base.head_id, sizeof(config->base.head_id), &config->base.mpheadnum, index, ASSET_HEAD);
}

QV_WEAK void mpchrSetBodyByIndex(struct mpplayerconfig *config, s32 index)
{
	STANDIN();
	s_setByIndex(config->base.body_id, sizeof(config->base.body_id), &config->base.mpbodynum, index, ASSET_BODY);
}
