#ifndef QV_MANIFEST_H
#define QV_MANIFEST_H
/*
 * The match content manifest: the list of catalog content a stage needs
 * (the stage, weapons, bodies and heads with their dependencies, mods with
 * their content hashes, mod music). A server sends it to its clients, each
 * client checks it against its own catalog; on one machine every stage
 * change diffs the next stage's manifest against the loaded one and loads
 * and releases the difference. The session catalog numbers a match's
 * manifest entries for the wire.
 */
#include "types.h"
#include "netbuf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MANIFEST_TYPE_BODY 0
#define MANIFEST_TYPE_HEAD 1
#define MANIFEST_TYPE_STAGE 2
#define MANIFEST_TYPE_WEAPON 3
#define MANIFEST_TYPE_COMPONENT 4
#define MANIFEST_TYPE_MODEL 5
#define MANIFEST_TYPE_ANIM 6
#define MANIFEST_TYPE_TEXTURE 7
#define MANIFEST_TYPE_LANG 8
#define MANIFEST_TYPE_AUDIO 9
#define MANIFEST_TYPE_PROJECTILE 10
#define MANIFEST_TYPE_ENTITY 11
#define MANIFEST_TYPE_ASSET 12

#define MANIFEST_SLOT_MATCH 255
#define MANIFEST_MAX_ENTRIES 4096
#define MANIFEST_MIN_ENTRIES 64

typedef struct match_manifest_entry_t {
	u32 net_hash;
	char id[64];
	u8 type;
	u8 slot_index;
	u8 sha256[32];
} match_manifest_entry_t;

typedef struct match_manifest_t {
	u32 manifest_hash;
	u16 num_entries;
	u16 capacity;
	match_manifest_entry_t *entries;
} match_manifest_t;

typedef struct manifest_diff_entry_t {
	char id[64];
	u32 net_hash;
	u8 type;
	u8 asset_type;
} manifest_diff_entry_t;

typedef struct manifest_diff_t {
	manifest_diff_entry_t *to_load;
	s32 num_to_load, cap_to_load;
	manifest_diff_entry_t *to_unload;
	s32 num_to_unload, cap_to_unload;
	manifest_diff_entry_t *to_keep;
	s32 num_to_keep, cap_to_keep;
} manifest_diff_t;

extern match_manifest_t g_CurrentLoadedManifest;
extern match_manifest_t g_ClientManifest;
extern match_manifest_t g_ServerManifest;

// [SECTION] entry list

void manifestConfigInit(void);
s32 manifestGetMaxEntries(void);
void manifestSetMaxEntries(s32 n);
void manifestClear(match_manifest_t *m);
void manifestFree(match_manifest_t *m);
void manifestAddEntry(match_manifest_t *m, const char *id, u8 type, u8 slot_index);
void manifestAddModEntry(match_manifest_t *m, const char *id, u8 slot_index, const u8 *sha256);
void manifestComputeHash(match_manifest_t *m);
void manifestLog(const match_manifest_t *m);
/* 32-bit FNV-1a of a text (the hash of ids the local catalog lacks). */
u32 manifestFnv1a(const char *s);
/* The catalog asset type loaded for a manifest kind (0 for none). */
s32 manifestKindAssetType(u8 kind, u8 slot_index);

// [SECTION] builders

void manifestBuild(match_manifest_t *out, const void *room, const void *cfg);
void manifestBuildForHost(match_manifest_t *out);
void manifestBuildMission(s32 stagenum, match_manifest_t *out);
void manifestBuildForMenu(match_manifest_t *out);

// [SECTION] wire form

u32 manifestSerialize(netbuf *dst, const match_manifest_t *m);
s32 manifestDeserialize(netbuf *src, match_manifest_t *out);

// [SECTION] comparison and loading

void manifestDiff(const match_manifest_t *current, const match_manifest_t *needed, manifest_diff_t *out);
void manifestDiffFree(manifest_diff_t *diff);
s32 manifestValidate(manifest_diff_t *diff);
void manifestApplyDiff(const match_manifest_t *needed, manifest_diff_t *diff);
void manifestCheck(const match_manifest_t *m);
s32 manifestEnsureLoaded(s32 kind, const char *catalog_id);

// [SECTION] transitions

void manifestSPTransition(s32 stagenum);
void manifestSPRescanSetup(s32 stagenum);
void manifestMenuTransition(void);
void manifestMPTransition(void);

// [SECTION] session catalog

#define SESSION_CATALOG_MAX 4096

void sessionCatalogBuild(const match_manifest_t *m);
void sessionCatalogBroadcast(void);
/* Sends the table to one client (a server's new lobby client). */
struct netclient;
void sessionCatalogSendTo(struct netclient *cl);
/* The table between matches: every body, then every head, each sorted by id. */
void sessionCatalogBuildLobby(void);
s32 sessionCatalogReceive(netbuf *src);
u16 sessionCatalogGetId(const char *asset_id);
u16 sessionCatalogGetIdByHash(u32 net_hash);
s32 sessionCatalogIsActive(void);
s32 sessionCatalogLocalIsResolved(u16 session_id);
s32 sessionCatalogNumEntries(void);
void sessionCatalogTeardown(void);
void sessionCatalogLogMapping(void);

#ifdef __cplusplus
}
#endif

#endif
