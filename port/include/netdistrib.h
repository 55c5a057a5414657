#ifndef QV_NETDISTRIB_H
#define QV_NETDISTRIB_H
/*
 * Mod distribution: a server advertises its catalog, a client asks for the
 * components it lacks, the server streams each as a compressed component
 * archive with its SHA-256, and the client verifies, unpacks and registers
 * it without a restart. Components asked for one run only go under the
 * mods folder's ".temp" and are discarded at the next start or a normal
 * exit. The GUI's status calls are in qvgui_lobby.h, the kill-feed ring in
 * netroom.h. Main thread only.
 */
#include "types.h"
#include "netbuf.h"

#ifdef __cplusplus
extern "C" {
#endif

struct netclient;

#define DISTRIB_STATE_IDLE 0
#define DISTRIB_STATE_REQUESTED 1
#define DISTRIB_STATE_RECEIVING 2
#define DISTRIB_STATE_COMPLETE 3
#define DISTRIB_STATE_FAILED 4

#define DISTRIB_RECV_SLOTS 4
#define DISTRIB_CHUNK_BYTES 16384u
#define DISTRIB_CHUNK_READ_MAX 32768u
#define DISTRIB_FILE_CAP (50u * 1024 * 1024)
#define DISTRIB_ARCHIVE_CAP (50u * 1024 * 1024)
#define DISTRIB_BEGIN_ARCHIVE_MAX (512u * 1024 * 1024)
#define DISTRIB_END_ARCHIVE_MAX (256u * 1024 * 1024)
#define DISTRIB_SESSION_CAP (200u * 1024 * 1024)
#define DISTRIB_RECV_BUF_CAP (128u * 1024 * 1024)
#define DISTRIB_TRUST_DEFAULT_MB 256
/* Network ticks (60 a second): a requested id without BEGIN this long after
 * the last distribution activity fails the set; an early END waits this long
 * for its chunks. */
#define DISTRIB_IDLE_TIMEOUT_TICKS 1800
#define DISTRIB_EARLY_END_TICKS 600
/* Chunks one client is sent per network frame; the rest go in later frames.
 * Each 16 KiB chunk leaves as a dozen datagrams, so this bounds the frame's
 * sending work (256 KiB a client and frame, 30 MiB/s at 120 Hz). */
#define DISTRIB_CHUNKS_PER_FRAME 16
/* Commands (a chunk makes about a dozen) a client's connection may hold
 * unsent before the stream waits for it; about two windows of ENet's. */
#define DISTRIB_PEER_QUEUE_MAX 128
/* The folder marker of component folders distribution created. */
#define DISTRIB_FOLDER_MARKER ".qv_distrib"

#define CRASH_RECOVERY_NONE 0
#define CRASH_RECOVERY_NEEDED 1
#define CRASH_RECOVERY_CLEAN 2

typedef struct crash_recovery_state {
	s32 status;
	s32 crash_count;
	char suspect_id[64];
	s32 temp_component_count;
} crash_recovery_state;

// [SECTION] the messages (netmsg_distrib.cpp)

u32 catalogInfoStringWireSize(const char *str);
void catalogInfoPatchU16(netbuf *dst, u32 pos, u16 value);
u32 netmsgSvcCatalogInfoWriteChunk(netbuf *dst, u16 start_offset, u16 *next_offset, u16 *total_count);
u32 netmsgSvcCatalogInfoWrite(netbuf *dst);
u32 netmsgClcCatalogDiffWrite(netbuf *dst, const char (*missing_ids)[64], u16 count, u8 temporary);
u32 netmsgSvcDistribBeginWrite(netbuf *dst, const char *catalog_id, const char *category, u32 total_chunks,
	u32 archive_bytes, const u8 *expected_sha256);
u32 netmsgSvcDistribChunkWrite(netbuf *dst, const char *catalog_id, u16 chunk_idx, u8 compression, const u8 *data,
	u16 data_len);
u32 netmsgSvcDistribEndWrite(netbuf *dst, const char *catalog_id, u8 success);
u32 netmsgSvcCatalogInfoRead(netbuf *src);
u32 netmsgClcCatalogDiffRead(netbuf *src, struct netclient *cl);
u32 netmsgSvcDistribBeginRead(netbuf *src);
u32 netmsgSvcDistribChunkRead(netbuf *src);
u32 netmsgSvcDistribEndRead(netbuf *src);

// [SECTION] server

void netDistribInit(void);
void netDistribServerSendCatalogInfo(struct netclient *cl);
void netDistribServerHandleDiff(struct netclient *cl, const char (*missing_ids)[64], s32 count, s32 temporary);
/* The frame end: the server's queue and streams, the client's timers. */
void netDistribTick(void);
void netDistribServerTick(void);
void netDistribServerRebroadcastCatalog(void);
/* The entries of the catalog the server advertises. */
u32 netDistribAdvertisedCount(void);

// [SECTION] client

void netDistribClientHandleCatalogInfo(const char (*ids)[64], const char (*categories)[64], u16 count,
	u16 batch_offset, u16 total_count);
void netDistribClientHandleBegin(const char *catalog_id, const char *category, u32 total_chunks, u32 archive_bytes,
	const u8 *expected_sha256, s32 temporary);
void netDistribClientHandleChunk(const char *catalog_id, u16 chunk_idx, u8 compression, const u8 *data, u16 data_len);
void netDistribClientHandleEnd(const char *catalog_id, u8 success);
void netDistribClientTick(void);
/* The ids a NEED_ASSETS answer asks for: expected as one-run components. */
void netDistribClientExpectManifestIds(const char (*ids)[64], s32 count);
/* The SHA-256 of "mod.json" of a mod installed for this run under ".temp";
 * 1 when id is one. */
s32 netDistribTempModHash(const char *id, u8 *sha256_out);
s32 netDistribGetPendingApproval(char *name_out, u32 *size_out);
void netDistribApproveTransfer(s32 slot_idx);
void netDistribDeclineTransfer(s32 slot_idx);
void netDistribClientDeclineActiveManifest(const char *reason);
s32 netDistribGetTrustThresholdMb(void);

// [SECTION] crash recovery of one-run components

s32 netCrashRecoveryCheck(crash_recovery_state *out);
void netCrashRecoveryApply(s32 action);
void netCrashRecoveryMarkLaunching(void);
void netCrashRecoveryMarkClean(void);
/* Start-up: one-run components left over are discarded (with the recovery
 * warning after a crash). */
void netDistribStartupRecovery(void);
/* A normal exit: one-run components are discarded and the run marked clean. */
void netDistribExitCleanup(void);

#ifdef __cplusplus
}
#endif

#endif
