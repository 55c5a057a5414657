#ifndef QV_CHAT_H
#define QV_CHAT_H
/*
 * The chat service (port/src/online/chat.cpp): text messages between
 * friends as up to three signed QVCHT frames on UDP 27106, reassembled on
 * arrival and kept per friend in a history of the last 128 entries, stored
 * as "social/chat/<handle>.json" under the per-user home folder. Main
 * thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
	CHAT_DIR_OUT = 0,
	CHAT_DIR_IN = 1,
	CHAT_DIR_SYS = 2
} chat_direction_t;

#define CHAT_PORT 27106
#define CHAT_FRAME_SIZE 320
#define CHAT_FRAME_VERSION 1
#define CHAT_SIGNED_SIZE 224
#define CHAT_TAG_SIZE 10
#define CHAT_CHUNK_MAX 192
#define CHAT_MAX_CHUNKS 8
#define CHAT_TEXT_MAX 511
#define CHAT_MAX_HISTORIES 128
#define CHAT_HISTORY_MAX 128
/* History files larger than this are not read. */
#define CHAT_FILE_MAX (8 * 1024 * 1024)

/* The chat domain tag every peer signs after the frame. */
extern const u8 g_ChatDomainTag[CHAT_TAG_SIZE];

typedef struct chat_message_s {
	u64 msg_id; /* 0 for system lines and attachments */
	u32 peer_handle;
	chat_direction_t direction;
	u32 timestamp_unix;
	u32 attachment_kind; /* 0 for none */
	u64 attachment_size;
	char attachment_name[64];
	char attachment_path[256];
	char text[512];
} chat_message_t;

void chatInit(void);
void chatShutdown(void);
void chatTick(void);
/* 0 when every frame of the message went out and it was stored; -1, with
 * nothing stored, otherwise (no friend, no endpoint, no socket, no key). */
s32 chatSendText(u32 friendHandle, const char *text);
s32 chatHistoryCount(u32 friendHandle);
const chat_message_t *chatHistoryAt(u32 friendHandle, s32 idx);
void chatHistoryClear(u32 friendHandle);
s32 chatHistoryAppendSystem(u32 friendHandle, const char *text);
s32 chatHistoryAppendAttachment(u32 friendHandle, u32 kind, const char *name, const char *path, u64 size);
s32 chatGetSocket(void);

/* The port the socket is bound to, 0 without a socket. */
u16 chatLocalPort(void);
/* One received datagram through the whole receive path (addr in network
 * byte order, port in host order); tests and the fuzz target call it. */
void chatReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
/* Saves every dirty history now. */
void chatFlush(void);
/* The path of a friend's history file. */
void chatHistoryPath(u32 friendHandle, char *out, size_t outSize);
/* Reads history text (bounded by len) into the friend's history as chatInit
 * does: the entries read; -1 when the text does not begin with an object. */
s32 chatHistoryApplyText(u32 friendHandle, const char *text, size_t len);

/* The milliseconds tick; tests replace it (Unix seconds come from the
 * social store's clock). */
extern u32 (*g_ChatMsClock)(void);
/* The port chatInit binds first (27106) and the port frames go to at a
 * friend's address (27106); tests set their own. */
extern u16 g_ChatBindPort;
extern u16 g_ChatPeerPort;
/* Tests: closes the socket and forgets every history. */
void chatResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
