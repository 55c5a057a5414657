#ifndef QV_SHARE_H
#define QV_SHARE_H
/*
 * The share service (port/src/online/share.cpp): once a minute it tells
 * every friend, in signed QVSHR frames on UDP 27109, which mods this player
 * has marked public (kept in "social/mod-public.json" under the per-user
 * home folder), a few lifetime statistics and, while hosting a listening
 * room, the room's track list. It keeps what friends announce (their public
 * mods and statistics) for the friends surfaces, and answers a friend's
 * request for one of its public mods by handing the archive (a folder mod
 * packed first) to the peer file transfer. Main thread only.
 *
 * Pointers from the getters stay valid until the next frame is received or
 * the list changes.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SHARE_PORT 27109
#define SHARE_FRAME_VERSION 1
#define SHARE_HEADER_SIZE 22
#define SHARE_PAYLOAD_MAX 1024
/* Header, public key and signature: a frame is this plus its payload. */
#define SHARE_FRAME_OVERHEAD 118
#define SHARE_FRAME_MAX (SHARE_FRAME_OVERHEAD + SHARE_PAYLOAD_MAX)
#define SHARE_TAG_SIZE 11
#define SHARE_MAX_PUBLIC 64
#define SHARE_MAX_AGGREGATE 64
#define SHARE_MAX_PROFILES 64
/* Own public mods announced per broadcast at most. */
#define SHARE_ANNOUNCE_MAX 32
#define SHARE_BROADCAST_INTERVAL_MS 60000u
/* The public list file is read when it is 1 byte to this size. */
#define SHARE_PUBLIC_FILE_MAX (256 * 1024)

/* Payload kinds (byte 6). */
enum {
	SHARE_KIND_LISTEN_ROOM = 1,
	SHARE_KIND_PUBLIC_MODS = 2,
	SHARE_KIND_PROFILE_STATS = 3,
	SHARE_KIND_MOD_REQUEST = 4
};

/* The share domain tag every peer signs after the frame's first 54 + L bytes. */
extern const u8 g_ShareDomainTag[SHARE_TAG_SIZE];

/* One of the player's own public mods. */
typedef struct mod_public_entry_s {
	char mod_id[64];
	char display_name[64];
	char version[16];
	u32 size_bytes;
} mod_public_entry_t;

/* One public mod a friend announced, keyed by owner and mod id. */
typedef struct share_mod_entry_s {
	u32 owner_handle;
	char mod_id[64];
	char display_name[64];
	char version[16];
	u32 size_bytes;
	u8 has_sha256; /* always 0 */
	u8 _pad[3];
	u8 sha256[32];
	u32 last_seen_ms; /* service clock of the last announcement */
} share_mod_entry_t;

/* A friend's last announced statistics. */
typedef struct share_profile_s {
	u32 owner_handle;
	u32 kills;
	u32 deaths;
	u32 missions_completed;
	u32 last_seen_ms;
} share_profile_t;

void shareInit(void);
void shareShutdown(void);
void shareTick(void);

/* 1 added, 0 already public, -1 refused (unsafe id, no such valid mod in the
 * mod manager, table full). An empty name or version or a zero size is taken
 * from the mod manager's record. Saves the file. */
s32 shareModPublicAdd(const char *mod_id, const char *display_name, const char *version, u32 size_bytes);
/* 1 removed (and saved), 0 not found. */
s32 shareModPublicRemove(const char *mod_id);
s32 shareModPublicCount(void);
const char *shareModPublicIdAt(s32 idx);
const char *shareModPublicNameAt(s32 idx);
/* 1 when mod_id is in the own public list. */
s32 shareModPublicIs(const char *mod_id);

/* "Request download": asks a friend for one of its public mods. 0 sent,
 * -1 refused (no socket, handle 0, unsafe id, blocked, not a friend, no
 * known endpoint). A sent request lets that friend's archive of the mod be
 * installed and enabled without a prompt for 10 minutes. */
s32 shareSendModRequest(u32 friend_handle, const char *mod_id);

s32 shareAggregateModCount(void);
const share_mod_entry_t *shareAggregateModAt(s32 idx);
const share_profile_t *shareProfileFor(u32 friend_handle);

/* The three periodic broadcasts (shareTick sends them once a minute). */
void shareBroadcastListeningRoom(void);
void shareBroadcastPublicMods(void);
void shareBroadcastProfileStats(void);

/* 1 to 63 letters, digits, '-', '.', '_'; no leading or trailing '.', no "..". */
s32 shareModIdIsSafe(const char *id);

/* The port the socket is bound to, 0 without a socket. */
u16 shareLocalPort(void);
/* One received datagram through the whole receive path (the drain hands
 * each here; tests and the fuzz target call it directly). addr in network
 * byte order, port in host order. */
void shareReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
/* The public list file, "<home>/social/mod-public.json". */
const char *sharePublicListPath(void);
/* Replaces the own public list with what the text (bounded by len) holds,
 * as loading the file does; the count kept. */
s32 sharePublicListApplyText(const char *text, u32 len);

/* The milliseconds tick; tests replace it. */
extern u32 (*g_ShareMsClock)(void);
/* The port shareInit binds first (27109) and the port frames go to at a
 * friend's address (27109); tests set their own. */
extern u16 g_ShareBindPort;
extern u16 g_SharePeerPort;
/* Tests: closes the socket and forgets every table. */
void shareResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
