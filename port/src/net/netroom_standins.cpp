/*
 * Least forms of what the rooms and the ready gate call of pieces not built
 * yet: the GUI's in-room flag and countdown reset, the social store's own
 * handle, and the co-operative stage start. None of them changes a state
 * the network code reads back. The manifest's wire form is read for real,
 * so a lobby start's last field never spills into the next message; the
 * least manifest keeps only its entry count.
 */
#include "net_internal.h"
#include "standin.h"

#define WEAK __attribute__((weak))

WEAK void qvguiSetInRoom(s32 inRoom)
{
	STANDIN();
	(void)inRoom;
}

WEAK void qvguiCountdownReset(void)
{
	STANDIN();
}

WEAK u32 socialMyHandle(void)
{
	STANDIN();
	return 0;
}

WEAK void netServerCoopStageStart(u8 stagenum, u8 difficulty)
{
	STANDIN();
	(void)stagenum;
	(void)difficulty;
}

/* The server's manifest until the manifest builders land: empty, hash 0. */
WEAK match_manifest_t g_ServerManifest;

WEAK void manifestBuild(match_manifest_t *out, const void *room, const void *cfg)
{
	STANDIN();
	(void)room;
	(void)cfg;
	out->num_entries = 0;
	out->manifest_hash = 0;
}

WEAK void manifestBuildForHost(match_manifest_t *out)
{
	STANDIN();
	out->num_entries = 0;
	out->manifest_hash = 0;
}

WEAK u32 manifestSerialize(netbuf *dst, const match_manifest_t *m)
{
	STANDIN();
	(void)m;
	netbufWriteU16(dst, 0);
	return dst->error;
}

WEAK s32 manifestDeserialize(netbuf *src, match_manifest_t *out)
{
	STANDIN();
	const s32 before = out->num_entries;
	const u16 count = netbufReadU16(src);
	if (src->error || count > 4096) {
		sysLogPrintf(LOG_WARNING, "MANIFEST: deserialize: bad entry count %u", count);
		return 1;
	}
	for (s32 i = 0; i < count; i++) {
		const u8 kind = netbufReadU8(src);
		netbufReadU8(src);
		netbufReadStr(src);
		if (kind == 4) {
			netbufReadSkip(src, 32);
		}
		if (src->error) {
			sysLogPrintf(LOG_WARNING, "MANIFEST: deserialize: truncated at entry %d", i);
			out->num_entries = before;
			return 1;
		}
		out->num_entries++;
	}
	return 0;
}

WEAK void manifestFree(match_manifest_t *m)
{
	STANDIN();
	m->num_entries = 0;
	m->manifest_hash = 0;
}

WEAK void manifestAddEntry(match_manifest_t *m, const char *id, u8 type, u8 slot_index)
{
	STANDIN();
	(void)id;
	(void)type;
	(void)slot_index;
	m->num_entries++;
}

WEAK void manifestComputeHash(match_manifest_t *m)
{
	STANDIN();
	(void)m;
}

WEAK void manifestLog(const match_manifest_t *m)
{
	STANDIN();
	(void)m;
}

WEAK void manifestCheck(const match_manifest_t *m)
{
	STANDIN();
	(void)m;
}

WEAK void sessionCatalogBuild(const match_manifest_t *m)
{
	STANDIN();
	(void)m;
}

WEAK void sessionCatalogBroadcast(void) { STANDIN(); }
