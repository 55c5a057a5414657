#ifndef QV_SOCIAL_H
#define QV_SOCIAL_H
/*
 * The social store (port/src/online/social.cpp): the local handle and
 * connect code, friends (128), blocks (64), presence visibility and the
 * notification mask, kept in "social/friends.json", "blocks.json" and
 * "presence.json" under the per-user home folder; and the rules that tie a
 * handle to the Ed25519 key a signed frame carries. Main thread only.
 *
 * Record pointers from the getters stay valid until the next add or remove.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SOCIAL_MAX_FRIENDS 128
#define SOCIAL_MAX_BLOCKS 64
/* Files larger than this are not read. */
#define SOCIAL_FILE_MAX (4 * 1024 * 1024)

typedef struct social_friend_s {
	char connect_code[96]; /* as entered or stored, at most 95 characters */
	char agent_name[16];   /* as last seen, may be empty */
	char nickname[32];     /* local, may be empty */
	u32 handle;
	u8 muted;
	u8 has_pubkey; /* pubkey holds the key bound on first contact */
	u8 _pad[2];
	u64 last_seen_unix; /* 0 for never */
	u8 pubkey[32];
	u32 endpoint_ipv4; /* host byte order, 0 for none */
	u16 endpoint_port;
	u16 _pad2;
	u64 endpoint_ttl_unix; /* stale after this, 0 for none */
} social_friend_t;

typedef struct social_block_s {
	char connect_code[96];
	char agent_name[16];
	u32 handle;
	u32 _pad;
} social_block_t;

typedef enum {
	SOCIAL_VIS_PUBLIC = 0,
	SOCIAL_VIS_FRIENDS_ONLY = 1,
	SOCIAL_VIS_APPEAR_OFFLINE = 2
} social_visibility_t;

/* Notification mask bits (toast categories). */
#define SOCIAL_NOTIF_SOCIAL 1u
#define SOCIAL_NOTIF_INVITES 2u

/* The project's own handle label: 21 bytes, the last a line feed; every
 * peer must use the same. */
#define SOCIAL_HANDLE_LABEL_SIZE 21
extern const u8 g_SocialHandleLabel[SOCIAL_HANDLE_LABEL_SIZE];

/* Lifecycle and the local player. */
void socialInit(void);
void socialRebindToActiveAgent(const char *agentName);
s32 socialIsReady(void);
u32 socialMyHandle(void);
const char *socialMyConnectCode(void);
const char *socialMyAgentName(void);
void socialSave(void);
/* Writes the files when a last-seen time or an endpoint changed since the last save. */
void socialSaveIfChanged(void);
s32 socialEncodeHandle(u32 handle, char *out, s32 outsize);
s32 socialDecodeHandle(const char *code, u32 *outHandle);

/* Handles: the first four bytes (little-endian) of SHA-256 of the bytes and
 * the label; agent-bound handles take the key and up to 15 bytes of the name. */
u32 socialDeriveHandleFromBytes(const u8 *bytes, size_t len);
u32 socialDeriveHandleFromPubkey(const u8 *pubkey);
u32 socialDeriveHandleFromPubkeyAgent(const u8 *pubkey, const char *agentName);
s32 socialHandleBindsPubkeyForAgent(u32 handle, const u8 *pubkey, const char *agentName);
s32 socialHandleBindsPubkey(u32 handle, const u8 *pubkey);

/* Friends. */
s32 socialFriendCount(void);
const social_friend_t *socialFriendAt(s32 idx);
const social_friend_t *socialFriendByCode(const char *code);
const social_friend_t *socialFriendByHandle(u32 handle);
s32 socialFriendAdd(const char *code, const char *agentName);
s32 socialFriendRemove(const char *code);
s32 socialFriendSetNickname(const char *code, const char *nickname);
s32 socialFriendSetMuted(const char *code, s32 muted);
s32 socialFriendUpdateAgentName(const char *code, const char *agentName);
s32 socialFriendTouchSeen(const char *code);
/* Trust on first use: 1 bound now or the same key, -1 another key is bound,
 * 0 not ready, no key or no such friend. */
s32 socialFriendBindPubkey(u32 handle, const u8 *pubkey);
s32 socialFriendUpdateEndpoint(u32 handle, u32 ipv4, u16 port, u32 ttlSeconds);
s32 socialFriendGetEndpoint(u32 handle, u32 *outIpv4, u16 *outPort);
void socialFormatDisplay(const social_friend_t *f, char *out, s32 outsize);

/* Blocks. */
s32 socialBlockCount(void);
const social_block_t *socialBlockAt(s32 idx);
s32 socialBlockIs(const char *code);
s32 socialBlockIsHandle(u32 handle);
s32 socialBlockAdd(const char *code, const char *agentName);
s32 socialBlockRemove(const char *code);

/* Settings. */
s32 socialVisibilityGet(void);
void socialVisibilitySet(s32 v);
u32 socialNotifMaskGet(void);
void socialNotifMaskSet(u32 mask);
s32 socialNotifIsSet(u32 category);

/* The file readers over text in memory (bounded by len): each clears the
 * list it reads once the text begins with an object, keeps what it read
 * before any damage, and returns the count read (presence: 1 when read). */
s32 socialFriendsApplyText(const char *text, size_t len);
s32 socialBlocksApplyText(const char *text, size_t len);
s32 socialPresenceApplyText(const char *text, size_t len);

/* Unix seconds; tests replace it. */
extern u64 (*g_SocialUnixClock)(void);
/* Tests: forget everything, so socialInit runs again under the then current
 * home folder. */
void socialResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
