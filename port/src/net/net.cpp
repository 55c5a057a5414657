/*
 * Null forms of the network entry points the core library names, for
 * executables that link the core without the network library (the core's
 * tests and tools). They are weak, so the game program gets the real ones;
 * here networking never starts.
 */
#include "bootsvc.h"
#include "manifest.h"
#include "netdistrib.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_NetInit = 0;

QV_WEAK void netInit(void)
{
}

QV_WEAK s32 netDisconnect(void)
{
	return -1;
}

QV_WEAK void netConfigSanitizeLoadedAddresses(void)
{
}

/* Without the network library nothing is ever installed for one run. */
QV_WEAK void netDistribStartupRecovery(void)
{
}

QV_WEAK void netDistribExitCleanup(void)
{
}

/* Without the network library there is no networked stage to end. */
QV_WEAK void netServerStageEnd(void)
{
}

/* Without the network library there is no match content: every stage
 * change and late add finds nothing to load. */
QV_WEAK match_manifest_t g_ClientManifest;

QV_WEAK void manifestClear(match_manifest_t *m)
{
	m->num_entries = 0;
	m->manifest_hash = 0;
}

QV_WEAK void manifestMenuTransition(void)
{
}

QV_WEAK void manifestMPTransition(void)
{
}

QV_WEAK void manifestSPTransition(s32 stagenum)
{
	(void)stagenum;
}

QV_WEAK void manifestSPRescanSetup(s32 stagenum)
{
	(void)stagenum;
}

/* Without the network library no client record takes a player and no
 * prop a network identity. */
QV_WEAK void netPlayersAllocate(void)
{
}

QV_WEAK s32 netLocalPlayerSlot(s32 slot)
{
	return slot;
}

QV_WEAK void netServerStageStart(void)
{
}

QV_WEAK void netServerStageStartMark(void)
{
}

QV_WEAK void netClientSyncRng(void)
{
}

QV_WEAK void netSyncIdsAllocate(void)
{
}

QV_WEAK void netSyncIdMapSet(u32 syncid, struct prop *p)
{
	(void)syncid;
	(void)p;
}

QV_WEAK s32 manifestEnsureLoaded(s32 kind, const char *catalog_id)
{
	(void)kind;
	(void)catalog_id;
	return 0;
}

/* Without the network library no client takes part in a match. */
QV_WEAK s32 mpNetMaxClients(void)
{
	return 0;
}

QV_WEAK s32 mpNetClientState(s32 client)
{
	(void)client;
	return 0;
}

/* Without the network library no match starts. */
QV_WEAK s32 matchStart(void)
{
	return -1;
}

/* Nor does a challenge's match. */
QV_WEAK s32 matchStartFromChallenge(s32 slot)
{
	(void)slot;
	return -1;
}

}
