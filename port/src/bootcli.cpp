/*
 * Command-line launch, automation and debug latches. Only the stage-id
 * resolver exists in full (the first-stage rule needs it); the fast paths
 * and the first-person view options are least forms until the automation
 * work builds them.
 */
#include "boot.h"

#include <ctype.h>

#include "assetcatalog.h"
#include "standin.h"

s32 bootResolveStageIdToNum(const char *id)
{
	if (!id || !*id) {
		return -1;
	}
	if (isdigit((unsigned char)id[0])) {
		// "0x" means hexadecimal; a leading 0 alone does not mean octal.
		s32 hex = id[0] == '0' && (id[1] == 'x' || id[1] == 'X');
		const char *p = hex ? id + 2 : id;
		s32 base = hex ? 16 : 10;
		s64 v = 0;
		s32 whole = *p != '\0';
		for (; *p && whole; p++) {
			s32 d = isdigit((unsigned char)*p) ? *p - '0'
					: (hex && isxdigit((unsigned char)*p)) ? tolower((unsigned char)*p) - 'a' + 10
					: -1;
			if (d < 0) {
				whole = 0;
			} else if (v <= 255) {
				v = v * base + d;
			}
		}
		if (whole && v >= 1 && v <= 255) {
			return (s32)v;
		}
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (e) {
		s32 stage = 0;
		if (e->type == ASSET_MAP) {
			stage = e->ext.map.stagenum;
		} else if (e->type == ASSET_SCENARIO) {
			stage = e->ext.scenario.stagenum;
		} else if (e->type == ASSET_ARENA) {
			stage = e->ext.arena.stagenum;
		}
		if (stage > 0) {
			return stage;
		}
	}
	return -1;
}

void bootApplyCliFastPaths(void)
{
	STANDIN();
	bootArmDebugLoadCatalogAssets();
	bootApplyDeferredDebugLoadCatalogAssets();
}

void bootApplyDebugForceFirstPersonLook(const char *value)
{
	STANDIN();
	(void)value;
}

void bootApplyDebugForceFirstPersonCamOffset(const char *value)
{
	STANDIN();
	(void)value;
}
