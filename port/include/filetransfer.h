#ifndef QV_FILETRANSFER_H
#define QV_FILETRANSFER_H
/*
 * Peer file transfer (port/src/online/filetransfer.cpp): friends send each
 * other files (mods, music, images, saves, replays, anything) as signed
 * QVFTX frames of 1320 bytes on UDP 27107, one 1024-byte chunk per frame,
 * each acknowledged by the receiver. Received files land in
 * "social/inbox/<kind folder>/<agent>/<name>" under the per-user home folder
 * with a "<name>.meta.json" sidecar; a received mod archive is installed
 * through the mod manager, enabled at once only when the player asked that
 * friend for it, else left disabled behind an enable prompt. Main thread
 * only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FT_PORT 27107
#define FT_FRAME_SIZE 1320
#define FT_FRAME_VERSION 1
#define FT_CHUNK_SIZE 1024
#define FT_SIGNED_SIZE 1224
#define FT_TAG_SIZE 8
#define FT_MAX_SENDERS 8
#define FT_MAX_RECEIVERS 8
#define FT_MAX_PENDING_PROMPTS 4
/* A sender keeps this many chunks unacknowledged at once. */
#define FT_WINDOW_CHUNKS 128
/* A frame unacknowledged this long is sent again ... */
#define FT_RESEND_MS 250u
/* ... at most this many times before the send is abandoned. */
#define FT_MAX_RESENDS 12u
/* A receiver silent this long is dropped. */
#define FT_RECEIVER_TIMEOUT_MS 30000u
/* How long a "download this mod from friend X" request lets X's archive
 * be enabled without a prompt. */
#define FT_EXPECT_MOD_MS 600000u
/* Bytes of all receives in progress together, reserved on disk only as
 * chunks arrive; an INIT that would pass this total is not taken (yet). */
#define FT_RECEIVE_RESERVE_MAX (512ull * 1024 * 1024)

/* File kinds: the number in the records and the chat attachment kind. */
enum {
	FT_KIND_FILE = 0,
	FT_KIND_MOD = 1,
	FT_KIND_MUSIC = 2,
	FT_KIND_IMAGE = 3,
	FT_KIND_SAVE = 4,
	FT_KIND_REPLAY = 5,
	FT_KIND_COUNT = 6
};

/* The chat attachment kind of a received file of kind FT_KIND_FILE: 0
 * means "no attachment" in a chat history, so generic files are recorded
 * under this value, which fileTransferKindName also names "file". Every
 * other kind is recorded under its own number. */
#define FT_ATTACHMENT_KIND_FILE 6

/* Frame types (byte 6). */
enum {
	FT_TYPE_INIT = 0,
	FT_TYPE_CHUNK = 1,
	FT_TYPE_END = 2,
	FT_TYPE_ACK = 3,
	FT_TYPE_REJECT = 4
};

/* The file-transfer domain tag every peer signs after bytes 0-1223. */
extern const u8 g_FileTransferDomainTag[FT_TAG_SIZE];

void fileTransferInit(void);
void fileTransferShutdown(void);
void fileTransferTick(void);

/* Starts sending a local file to a friend: 0 when started, -1 otherwise
 * (no friend, blocked, no endpoint, no socket, unreadable, empty, over the
 * kind's limit, all 8 senders busy). */
s32 fileTransferSendFile(u32 friendHandle, const char *localPath);

/* The kind of a file name by its extension (after the last '.', compared
 * case-insensitively). */
s32 fileTransferClassifyByExt(const char *filename);
/* "file", "mod", "music", "image", "save", "replay"; "file" for any other
 * value (FT_ATTACHMENT_KIND_FILE among them). */
const char *fileTransferKindName(s32 kind);
/* The largest file of the kind, in bytes (a file of exactly this size passes). */
u64 fileTransferKindSizeLimit(s32 kind);

/* Installs a received mod archive (kept where it is). Enabled at once only
 * when the sender is a friend the player asked for this mod within the
 * last 10 minutes; otherwise installed disabled and queued for the enable
 * prompt naming the sender. 0 when installed, -1 otherwise. */
s32 fileTransferInstallReceivedMod(const char *inboxPath, const char *originalName, u32 senderHandle);
/* Records that the player asked friend `handle` for mod `modId` (the share
 * service's "Request download"): the archive that friend sends with that id
 * within 10 minutes is installed and enabled without a prompt. */
void fileTransferExpectModFrom(u32 handle, const char *modId);

/* The received-mod enable prompts, oldest first (at most 4). */
s32 fileTransferPendingModEnableCount(void);
/* 1 with the oldest prompt's mod id, name and sender; 0 when none. */
s32 fileTransferPendingModEnablePeek(char *outModId, size_t outModIdSize, char *outModName, size_t outModNameSize,
	u32 *outSenderHandle);
/* Enables the oldest prompt's mod and removes the prompt: 0 when enabled, -1 otherwise. */
s32 fileTransferPendingModEnableAccept(void);
/* Leaves the oldest prompt's mod disabled and removes the prompt. */
void fileTransferPendingModEnableDecline(void);

/* Turns a local music file into a mod folder "mods/installed/<id>" under
 * the per-user home folder (id "<creator slug>.<name slug>"); the folder's
 * path goes to outPath. 0 on success, -1 otherwise. description, tags and
 * version may be NULL or empty for their defaults. */
s32 fileTransferConvertMusicToMod(const char *sourcePath, const char *displayName, const char *description,
	const char *creator, const char *tags, const char *version, char *outPath, size_t outPathSize);

/* Transfers in progress (for progress displays, tests and benchmarks). */
s32 fileTransferActiveSendCount(void);
s32 fileTransferActiveReceiveCount(void);

/* The port the socket is bound to, 0 without a socket. */
u16 fileTransferLocalPort(void);
/* One received datagram through the whole receive path (the drain hands
 * each here; tests and the fuzz target call it directly). addr in network
 * byte order, port in host order. */
void fileTransferReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
/* The root of the inbox, "<home>/social/inbox". */
const char *fileTransferInboxRoot(void);

/* The milliseconds tick; tests replace it (Unix seconds come from the
 * social store's clock). */
extern u32 (*g_FileTransferMsClock)(void);
/* The port fileTransferInit binds first (27107) and the port frames go to
 * at a friend's address (27107); tests set their own. */
extern u16 g_FileTransferBindPort;
extern u16 g_FileTransferPeerPort;
/* The cap on the bytes all receives in progress announced together
 * (FT_RECEIVE_RESERVE_MAX); tests lower it. */
extern u64 g_FileTransferReceiveReserveMax;
/* Tests: closes the socket, frees every transfer and forgets every prompt. */
void fileTransferResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
