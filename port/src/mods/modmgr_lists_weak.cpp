/*
 * The mod manager's multiplayer lists for executables without the mod
 * manager (qv_mods): the base lists as they are, and no arenas. The model catalog in the
 * engine library reads them.
 */
#include "assetcatalog_svc.h"
#include "modmgr.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK s32 modmgrGetTotalBodies(void)
{
	return NUM_MPBODIES;
}

QV_WEAK mpbody *modmgrGetBody(s32 index)
{
	return &g_MpBodies[index >= 0 && index < NUM_MPBODIES ? index : 0];
}

QV_WEAK s32 modmgrGetTotalHeads(void)
{
	return NUM_MPHEADS;
}

QV_WEAK mphead *modmgrGetHead(s32 index)
{
	return &g_MpHeads[index >= 0 && index < NUM_MPHEADS ? index : 0];
}

/* Arenas come only from the catalog the mod manager merges: none without it. */
QV_WEAK s32 modmgrGetTotalArenas(void)
{
	return 0;
}

QV_WEAK mparena *modmgrGetArena(s32 index)
{
	(void)index;
	return nullptr;
}
