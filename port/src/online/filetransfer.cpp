/*
 * Peer file transfer: files between friends over signed QVFTX frames.
 *
 * Every datagram is one frame of exactly 1320 bytes on UDP 27107: INIT
 * announces a transfer (id, size, SHA-256, kind, name), CHUNK carries one
 * 1024-byte piece, ACK acknowledges the INIT (sequence 0xFFFFFFFF) or one
 * chunk, END closes a send. The receiver acknowledges every frame it takes
 * and every duplicate, so a lost acknowledgement only costs a resend.
 *
 * Sending: once the INIT is acknowledged the sender keeps up to 128 chunks
 * unacknowledged at once (at most 64 new or repeated frames leave per tick,
 * so one tick's burst fits the peer's socket buffer); a frame unacknowledged
 * for 250 ms is sent again, and a send whose frame went unanswered through
 * 12 resends is abandoned. The receiver takes chunks in any order.
 *
 * Receiving: chunks are written as they arrive into "<inbox file>.part"
 * (mode 0600) beside their destination, so memory does not grow with the
 * file; the bytes announced by all receives in progress together stay
 * under a cap. When every chunk is there the part file is hashed from disk
 * and, if it matches the announced digest, renamed into place; then the
 * ".meta.json" sidecar is written (temporary file, then rename), a mod
 * archive is installed and the file goes into the friend's chat history
 * (a generic file as FT_ATTACHMENT_KIND_FILE, since kind 0 there means no
 * attachment and would drop its name and path).
 *
 * A received frame passes, in this order: size, magic and version; a
 * sender who is a friend and not blocked; an allowance per source address
 * (before any signature work); the handle binding the carried key, the
 * signature and the key bound on first use; then an allowance per handle
 * and frame class (control frames and data frames), counted on verified
 * frames only.
 *
 * Names from the peer are reduced to a base name without the characters
 * the target's file systems refuse; "", "." and ".." become "received", so
 * a received file never lands outside its inbox folder.
 *
 * Received mods: installed through the mod manager, and enabled at once
 * only when the player asked that friend for that mod within the last 10
 * minutes (fileTransferExpectModFrom); any other archive is installed
 * disabled and queued for the enable prompt (4 entries) naming the sender.
 * An unasked archive never replaces an installed mod of the same id or
 * file name (that would switch on content nobody accepted).
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] kinds and names
 *   [SECTION] frames and socket
 *   [SECTION] sending
 *   [SECTION] receiving
 *   [SECTION] completing a receive
 *   [SECTION] received mods and prompts
 *   [SECTION] music to mod
 *   [SECTION] lifecycle and tick
 */
#include "filetransfer.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat.h"
#include "ed25519.h"
#include "identity.h"
#include "matchconfig.h"
#include "modarchive.h"
#include "modmgr.h"
#include "net_platform.h"
#include "peerguard.h"
#include "platform.h"
#include "sha256.h"
#include "social.h"
#include "system.h"

// The mod manager lives in the mods library, which programs of the core
// alone (its tests and tools) do not link: its calls are weak references
// there, and received archives are then left in the inbox.
#pragma weak modmgrValidateArchiveFile
#pragma weak modmgrInstallArchiveFile
#pragma weak modmgrCheckDependencies
#pragma weak modmgrSetEnabled
#pragma weak modmgrApplyChanges
#pragma weak modmgrSyncCatalogToRegistry
#pragma weak modmgrParseModJsonBuf
#pragma weak modmgrSanitizeInstallFilename
#pragma weak modmgrPathEqualsNoCase
#pragma weak modmgrPathLeaf

static s32 s_haveModManager(void)
{
	return modmgrValidateArchiveFile && modmgrInstallArchiveFile && modmgrCheckDependencies && modmgrSetEnabled
		&& modmgrApplyChanges && modmgrSyncCatalogToRegistry && modmgrParseModJsonBuf
		&& modmgrSanitizeInstallFilename && modmgrPathEqualsNoCase && modmgrPathLeaf;
}

// [SECTION] state

// The project's own file-transfer domain tag (the protocol leaves its value
// to us): 8 ASCII bytes, the same on every peer.
const u8 g_FileTransferDomainTag[FT_TAG_SIZE] = { 'q', 'v', '-', 'f', 't', 'x', '-', '1' };

static u32 s_defaultClock(void)
{
	return platMilliseconds();
}

u32 (*g_FileTransferMsClock)(void) = s_defaultClock;
u16 g_FileTransferBindPort = FT_PORT;
u16 g_FileTransferPeerPort = FT_PORT;
u64 g_FileTransferReceiveReserveMax = FT_RECEIVE_RESERVE_MAX;

#define INIT_WAITING 0xFFFFFFFFu
/* Frames (new chunks and repeats) a sender puts out per tick. */
#define BURST_PER_TICK 64u
/* Read per tick at most: a few ticks' worth of every transfer's frames. */
#define DRAIN_MAX 2048u
/* Per source address, before any signature work: a little more than the
 * frames one peer's transfers can send in a second. */
#define SOURCE_WINDOW_MS 1000u
#define SOURCE_MAX_FRAMES 8192u
/* Per verified handle and frame class, a window of 1 s. */
#define RATE_SLOTS 64
#define RATE_WINDOW_MS 1000u
#define RATE_MAX_CONTROL 32u
#define RATE_MAX_DATA 8192u
#define EXPECT_SLOTS 16
#define SOCKET_BUFFER_BYTES (2u * 1024 * 1024)
#define NAME_MAX_CHARS 95
#define MUSIC_NAME_MAX_CHARS 127
#define SLUG_MAX 63

namespace {

struct sender_t {
	u8 in_use;
	u32 friend_handle;
	u64 transfer_id;
	u32 chunk_total;
	u32 next_seq;     /* the lowest unacknowledged chunk; INIT_WAITING before the INIT's acknowledgement */
	u32 next_new;     /* the first chunk never sent */
	u32 last_send_ms; /* the INIT's last send, then the last acknowledgement */
	u32 attempts;     /* sends of the INIT */
	u64 file_size;
	s32 kind;
	u8 sha256[32];
	char path[400];
	FILE *fp;
	char name[96];
	u32 ipv4;
	u16 port;
	/* The window, by chunk % FT_WINDOW_CHUNKS, for chunks [next_seq, next_new). */
	u32 sent_ms[FT_WINDOW_CHUNKS];
	u8 sends[FT_WINDOW_CHUNKS];
	u8 acked[FT_WINDOW_CHUNKS];
};

struct receiver_t {
	u8 in_use;
	u32 src_handle;
	u64 transfer_id;
	u32 chunk_total;
	u32 received_chunks;
	u32 last_recv_ms;
	u64 file_size;
	s32 kind;
	u8 expected_sha256[32];
	std::vector<u8> chunk_present;
	FILE *part;
	char name[96];
	char inbox_path[600];
	char part_path[610];
	u32 ipv4;
	u16 port;
};

struct prompt_t {
	u8 in_use;
	u32 sender_handle;
	char mod_id[64];
	char mod_name[128];
};

struct rate_t {
	u32 handle;
	u8 cls;
	u32 window_ms;
	u32 frames;
};

struct expect_t {
	u32 handle;
	u32 at_ms;
	char mod_id[64];
};

} // namespace

static sender_t s_Senders[FT_MAX_SENDERS];
static receiver_t s_Receivers[FT_MAX_RECEIVERS];
static prompt_t s_Prompts[FT_MAX_PENDING_PROMPTS];
static rate_t s_Rate[RATE_SLOTS];
static expect_t s_Expect[EXPECT_SLOTS];
static peerguard_t s_Sources;
static u64 s_NextTransferId;
static peersock_t s_Net = { -1, 0, 0 };
static char s_InboxRoot[512];
/* The last refused INIT that was logged, so a sender's repeats log once. */
static u64 s_LastRefusedTid;
static u32 s_LastRefusedHandle;

static u32 s_now(void)
{
	return g_FileTransferMsClock();
}

/* Outside text for a log line: control characters shown as '?'. */
static std::string s_logText(const char *text)
{
	std::string out;
	for (const char *p = text; p && *p; p++) {
		out += (u8)*p < 0x20 || *p == 0x7f ? '?' : *p;
	}
	return out;
}

/* A JSON string of text, escaped; bytes that are not UTF-8 become U+FFFD. */
static std::string s_jsonString(const char *text)
{
	return nlohmann::json(std::string(text ? text : ""))
		.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// [SECTION] kinds and names

namespace {
struct kind_row_t {
	const char *wire;
	const char *folder;
	u64 limit;
	const char *exts[5];
};
} // namespace

static const kind_row_t k_Kinds[FT_KIND_COUNT] = {
	{ "file", "files", 52428800ull, { nullptr } },
	{ "mod", "mods", 262144000ull, { "qvmod", "zip", nullptr } },
	{ "music", "music", 52428800ull, { "mp3", "ogg", "wav", "flac", nullptr } },
	{ "image", "images", 26214400ull, { "png", "jpg", "jpeg", "bmp", nullptr } },
	{ "save", "saves", 5242880ull, { "sav", "save", nullptr } },
	{ "replay", "replays", 104857600ull, { "qvrep", "replay", nullptr } },
};

s32 fileTransferClassifyByExt(const char *filename)
{
	const char *dot = filename ? strrchr(filename, '.') : nullptr;
	if (!dot) {
		return FT_KIND_FILE;
	}
	char ext[16];
	size_t n = 0;
	for (const char *p = dot + 1; *p && n < sizeof(ext) - 1; p++) {
		ext[n++] = (char)tolower((u8)*p);
	}
	ext[n] = '\0';
	for (s32 k = 1; k < FT_KIND_COUNT; k++) {
		for (s32 e = 0; k_Kinds[k].exts[e]; e++) {
			if (strcmp(ext, k_Kinds[k].exts[e]) == 0) {
				return k;
			}
		}
	}
	return FT_KIND_FILE;
}

const char *fileTransferKindName(s32 kind)
{
	return kind >= 0 && kind < FT_KIND_COUNT ? k_Kinds[kind].wire : k_Kinds[0].wire;
}

u64 fileTransferKindSizeLimit(s32 kind)
{
	return kind >= 0 && kind < FT_KIND_COUNT ? k_Kinds[kind].limit : k_Kinds[0].limit;
}

static s32 s_kindFromWire(const char *name)
{
	for (s32 k = 1; k < FT_KIND_COUNT; k++) {
		if (strcmp(name, k_Kinds[k].wire) == 0) {
			return k;
		}
	}
	return FT_KIND_FILE;
}

/* A peer's file name as one safe path component: the part after the last
 * '/' and then the last '\'; quote, '*', ':', '<', '>', '?', '|' and control
 * characters become '_'; at most maxChars; "", "." and ".." become
 * "received". */
static void s_sanitizeName(const char *in, char *out, size_t outSize, size_t maxChars)
{
	const char *base = in ? in : "";
	const char *s = strrchr(base, '/');
	base = s ? s + 1 : base;
	s = strrchr(base, '\\');
	base = s ? s + 1 : base;
	size_t n = 0;
	for (const char *p = base; *p && n < maxChars && n + 1 < outSize; p++) {
		char c = *p;
		if (c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|' || (u8)c < 0x20
				|| c == 0x7f) {
			c = '_';
		}
		out[n++] = c;
	}
	out[n] = '\0';
	if (!out[0] || strcmp(out, ".") == 0 || strcmp(out, "..") == 0) {
		snprintf(out, outSize, "received");
	}
}

const char *fileTransferInboxRoot(void)
{
	if (!s_InboxRoot[0]) {
		char home[480];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_InboxRoot, sizeof(s_InboxRoot), "%s/social/inbox", home);
	}
	return s_InboxRoot;
}

static void s_makeInboxRoot(void)
{
	char social[512];
	snprintf(social, sizeof(social), "%s", fileTransferInboxRoot());
	char *slash = strrchr(social, '/');
	if (slash) {
		*slash = '\0';
		platMkdirPrivate(social);
	}
	platMkdirPrivate(fileTransferInboxRoot());
}

/* A stored name never ends like the files the receiver keeps beside one
 * (".part" while it arrives, ".meta.json" after): a peer's "x.meta.json"
 * would replace the sidecar of its own "x". Such a name gains a '_'. */
static void s_keepOffSideFileNames(char *leaf, size_t leafSize, size_t maxChars)
{
	static const char *const k_Ends[] = { ".part", ".meta.json" };
	const size_t n = strlen(leaf);
	for (const char *end : k_Ends) {
		const size_t e = strlen(end);
		size_t same = 0;
		while (same < e && n >= e && tolower((u8)leaf[n - e + same]) == end[same]) {
			same++;
		}
		if (n >= e && same == e) {
			if (n < maxChars && n + 1 < leafSize) {
				leaf[n] = '_';
				leaf[n + 1] = '\0';
			} else {
				leaf[n - 1] = '_';
			}
			return;
		}
	}
}

/* root / kind folder / agent folder / name; the folders made as needed. 0, or -1. */
static s32 s_inboxPath(s32 kind, const char *agent, const char *name, char *out, size_t outSize)
{
	s_makeInboxRoot();
	char agentDir[32];
	s_sanitizeName(agent && agent[0] ? agent : "anonymous", agentDir, sizeof(agentDir), NAME_MAX_CHARS);
	char leaf[NAME_MAX_CHARS + 1];
	s_sanitizeName(name, leaf, sizeof(leaf), NAME_MAX_CHARS);
	s_keepOffSideFileNames(leaf, sizeof(leaf), NAME_MAX_CHARS);
	char dir[560];
	// The wire names are singular, the folders plural.
	snprintf(dir, sizeof(dir), "%s/%s", fileTransferInboxRoot(), k_Kinds[kind].folder);
	platMkdirPrivate(dir);
	const size_t dirLen = strlen(dir);
	snprintf(dir + dirLen, sizeof(dir) - dirLen, "/%s", agentDir);
	platMkdirPrivate(dir);
	if (!platIsDir(dir)) {
		return -1;
	}
	const s32 n = snprintf(out, outSize, "%s/%s", dir, leaf);
	return n > 0 && (size_t)n < outSize ? 0 : -1;
}

// [SECTION] frames and socket

static void s_openSocket(void)
{
	if (s_Net.ready) {
		return;
	}
	// No address reuse, as for chat: with it a second game on this machine
	// would share the port and take the first one's datagrams.
	const s32 sock = platUdpOpenService(peerBindAddress(), g_FileTransferBindPort, PLAT_UDP_FALLBACK_PORT, &s_Net.port);
	if (sock < 0) {
		return;
	}
	// A tick's burst of chunks (or of their acknowledgements) from each
	// transfer must fit the queue until the next tick drains it; the
	// system's default holds fewer than 128 frames.
	platUdpSetBuffers(sock, SOCKET_BUFFER_BYTES);
	s_Net.fd = sock;
	s_Net.ready = 1;
	sysLogPrintf(LOG_NOTE, "FT: socket bound on UDP %u", s_Net.port);
}

u16 fileTransferLocalPort(void)
{
	return s_Net.ready ? s_Net.port : 0;
}

/* Signs and sends a frame whose fields are filled; 0 when it went out. */
static s32 s_sendFrame(u8 *frame, u32 ipHost, u16 port)
{
	const u8 *pub = identityGetPubkey();
	if (!pub || !s_Net.ready) {
		return -1;
	}
	memcpy(frame, "QVFTX", 5);
	frame[5] = FT_FRAME_VERSION;
	frame[7] = 0;
	peerWr32(frame + 8, socialMyHandle());
	memcpy(frame + FT_SIGNED_SIZE, pub, 32);
	u8 msg[FT_SIGNED_SIZE + FT_TAG_SIZE];
	memcpy(msg, frame, FT_SIGNED_SIZE);
	memcpy(msg + FT_SIGNED_SIZE, g_FileTransferDomainTag, FT_TAG_SIZE);
	if (identitySign(msg, sizeof(msg), frame + FT_SIGNED_SIZE + 32) != 1) {
		return -1;
	}
	return platUdpSendTo(s_Net.fd, peerHostToNet(ipHost), port, frame, FT_FRAME_SIZE) == FT_FRAME_SIZE ? 0 : -1;
}

static void s_frameHeader(u8 *frame, u8 type, u32 recipient, u64 tid, u32 seq, u32 total)
{
	memset(frame, 0, FT_FRAME_SIZE);
	frame[6] = type;
	peerWr32(frame + 12, recipient);
	peerWr64(frame + 16, tid);
	peerWr32(frame + 24, seq);
	peerWr32(frame + 28, total);
}

static void s_sendAck(u32 toHandle, u64 tid, u32 seq, u32 ipHost, u16 port)
{
	u8 frame[FT_FRAME_SIZE];
	s_frameHeader(frame, FT_TYPE_ACK, toHandle, tid, seq, 0);
	s_sendFrame(frame, ipHost, port);
}

// [SECTION] sending

static void s_freeSender(sender_t *s)
{
	if (s->fp) {
		fclose(s->fp);
	}
	memset(s, 0, sizeof(*s));
}

static s32 s_sendInit(sender_t *s)
{
	u8 frame[FT_FRAME_SIZE];
	s_frameHeader(frame, FT_TYPE_INIT, s->friend_handle, s->transfer_id, 0, s->chunk_total);
	peerWr64(frame + 32, s->file_size);
	memcpy(frame + 40, s->sha256, 32);
	const char *kind = fileTransferKindName(s->kind);
	memcpy(frame + 72, kind, strlen(kind));
	memcpy(frame + 104, s->name, strnlen(s->name, NAME_MAX_CHARS));
	return s_sendFrame(frame, s->ipv4, s->port);
}

/* Reads and sends chunk seq; a failed seek or an empty read sends nothing. */
static void s_sendChunk(sender_t *s, u32 seq)
{
	u8 frame[FT_FRAME_SIZE];
	s_frameHeader(frame, FT_TYPE_CHUNK, s->friend_handle, s->transfer_id, seq, s->chunk_total);
	const u64 off = (u64)seq * FT_CHUNK_SIZE;
	const u64 left = s->file_size - off;
	const size_t want = left < FT_CHUNK_SIZE ? (size_t)left : FT_CHUNK_SIZE;
	if (fseeko(s->fp, (off_t)off, SEEK_SET) != 0) {
		return;
	}
	const size_t got = fread(frame + 200, 1, want, s->fp);
	if (got == 0) {
		return;
	}
	s_sendFrame(frame, s->ipv4, s->port);
}

s32 fileTransferSendFile(u32 friendHandle, const char *localPath)
{
	if (!friendHandle || !localPath || !localPath[0] || socialBlockIsHandle(friendHandle)
			|| !socialFriendByHandle(friendHandle)) {
		return -1;
	}
	s_openSocket();
	if (!s_Net.ready) {
		return -1;
	}
	u32 ipHost = 0;
	u16 port = 0;
	if (!socialFriendGetEndpoint(friendHandle, &ipHost, &port) || !ipHost) {
		return -1;
	}
	if (platIsDir(localPath)) {
		sysLogPrintf(LOG_WARNING, "FT: cannot open %s", s_logText(localPath).c_str());
		return -1;
	}
	FILE *fp = fopen(localPath, "rb");
	if (!fp) {
		sysLogPrintf(LOG_WARNING, "FT: cannot open %s", s_logText(localPath).c_str());
		return -1;
	}
	const s64 size = platFileSize(localPath);
	if (size <= 0) {
		fclose(fp);
		return -1;
	}
	const s32 kind = fileTransferClassifyByExt(localPath);
	if ((u64)size > fileTransferKindSizeLimit(kind)) {
		sysLogPrintf(LOG_WARNING, "FT: refusing oversize local file %s (%lld bytes)", s_logText(localPath).c_str(),
			(long long)size);
		fclose(fp);
		return -1;
	}
	sender_t *s = nullptr;
	for (sender_t &c : s_Senders) {
		if (!c.in_use) {
			s = &c;
			break;
		}
	}
	if (!s) {
		fclose(fp);
		return -1;
	}
	memset(s, 0, sizeof(*s));
	s->in_use = 1;
	s->friend_handle = friendHandle;
	s->transfer_id = s_NextTransferId++;
	s->file_size = (u64)size;
	s->chunk_total = (u32)(((u64)size + FT_CHUNK_SIZE - 1) / FT_CHUNK_SIZE);
	s->next_seq = INIT_WAITING;
	s->kind = kind;
	s->fp = fp;
	s->ipv4 = ipHost;
	s->port = g_FileTransferPeerPort;
	if (sha256HashFile(localPath, s->sha256) != 0) {
		s_freeSender(s);
		return -1;
	}
	const char *base = strrchr(localPath, '/');
	base = base ? base + 1 : localPath;
	const char *bs = strrchr(base, '\\');
	base = bs ? bs + 1 : base;
	peerCopyCut(s->name, sizeof(s->name), base, NAME_MAX_CHARS);
	peerCopyCut(s->path, sizeof(s->path), localPath, sizeof(s->path) - 1);
	s_sendInit(s);
	s->last_send_ms = s_now();
	s->attempts = 1;
	sysLogPrintf(LOG_NOTE, "FT: send -> 0x%08x kind=%s size=%llu chunks=%u file=\"%s\"", friendHandle,
		fileTransferKindName(kind), (unsigned long long)s->file_size, s->chunk_total, s_logText(s->name).c_str());
	return 0;
}

/* Resends what waited 250 ms, then fills the window, at most BURST_PER_TICK frames. */
static void s_tickSender(sender_t *s)
{
	const u32 now = s_now();
	if (s->next_seq == INIT_WAITING) {
		if (now - s->last_send_ms < FT_RESEND_MS) {
			return;
		}
		if (s->attempts > FT_MAX_RESENDS) {
			sysLogPrintf(LOG_WARNING, "FT: send abandoned (no init ack) -> 0x%08x", s->friend_handle);
			s_freeSender(s);
			return;
		}
		s->attempts++;
		s_sendInit(s);
		s->last_send_ms = now;
		return;
	}
	u32 budget = BURST_PER_TICK;
	for (u32 seq = s->next_seq; seq < s->next_new && budget; seq++) {
		const u32 w = seq % FT_WINDOW_CHUNKS;
		if (s->acked[w] || now - s->sent_ms[w] < FT_RESEND_MS) {
			continue;
		}
		if (s->sends[w] > FT_MAX_RESENDS) {
			sysLogPrintf(LOG_WARNING, "FT: send abandoned (no chunk ack) -> 0x%08x seq=%u", s->friend_handle, seq);
			s_freeSender(s);
			return;
		}
		s_sendChunk(s, seq);
		s->sent_ms[w] = now;
		s->sends[w]++;
		budget--;
	}
	while (budget && s->next_new < s->chunk_total && s->next_new - s->next_seq < FT_WINDOW_CHUNKS) {
		const u32 w = s->next_new % FT_WINDOW_CHUNKS;
		s_sendChunk(s, s->next_new);
		s->sent_ms[w] = now;
		s->sends[w] = 1;
		s->acked[w] = 0;
		s->next_new++;
		budget--;
	}
}

static sender_t *s_senderById(u64 tid)
{
	for (sender_t &s : s_Senders) {
		if (s.in_use && s.transfer_id == tid) {
			return &s;
		}
	}
	return nullptr;
}

static void s_onAck(u32 from, u64 tid, u32 seq)
{
	sender_t *s = s_senderById(tid);
	if (!s || s->friend_handle != from) {
		return;
	}
	const u32 now = s_now();
	if (seq == INIT_WAITING) {
		if (s->next_seq == INIT_WAITING) {
			s->next_seq = 0;
			s->next_new = 0;
			s->last_send_ms = now;
			s->attempts = 0;
		}
		return;
	}
	if (s->next_seq == INIT_WAITING || seq >= s->chunk_total || seq < s->next_seq || seq >= s->next_new) {
		return;
	}
	s->acked[seq % FT_WINDOW_CHUNKS] = 1;
	s->last_send_ms = now;
	while (s->next_seq < s->next_new && s->acked[s->next_seq % FT_WINDOW_CHUNKS]) {
		s->acked[s->next_seq % FT_WINDOW_CHUNKS] = 0;
		s->next_seq++;
	}
	if (s->next_seq == s->chunk_total) {
		u8 frame[FT_FRAME_SIZE];
		s_frameHeader(frame, FT_TYPE_END, s->friend_handle, s->transfer_id, 0, s->chunk_total);
		s_sendFrame(frame, s->ipv4, s->port);
		sysLogPrintf(LOG_NOTE, "FT: send complete -> 0x%08x tid=%llu", s->friend_handle,
			(unsigned long long)s->transfer_id);
		s_freeSender(s);
	}
}

s32 fileTransferActiveSendCount(void)
{
	s32 n = 0;
	for (const sender_t &s : s_Senders) {
		n += s.in_use;
	}
	return n;
}

// [SECTION] receiving

static void s_freeReceiver(receiver_t *r, s32 removePart)
{
	if (r->part) {
		fclose(r->part);
	}
	if (removePart && r->part_path[0]) {
		platRemove(r->part_path);
	}
	r->chunk_present.clear();
	r->chunk_present.shrink_to_fit();
	r->in_use = 0;
	r->part = nullptr;
	r->src_handle = 0;
	r->transfer_id = 0;
	r->part_path[0] = r->inbox_path[0] = '\0';
}

s32 fileTransferActiveReceiveCount(void)
{
	s32 n = 0;
	for (const receiver_t &r : s_Receivers) {
		n += r.in_use;
	}
	return n;
}

static receiver_t *s_receiverFor(u32 from, u64 tid)
{
	for (receiver_t &r : s_Receivers) {
		if (r.in_use && r.src_handle == from && r.transfer_id == tid) {
			return &r;
		}
	}
	return nullptr;
}

/* 1 for the first refusal of this transfer (its repeats are not logged). */
static s32 s_firstRefusal(u32 from, u64 tid)
{
	if (s_LastRefusedHandle == from && s_LastRefusedTid == tid) {
		return 0;
	}
	s_LastRefusedHandle = from;
	s_LastRefusedTid = tid;
	return 1;
}

static void s_completeReceive(receiver_t *r);

static void s_onInit(const u8 *data, u32 from, u64 tid, u32 addr, u16 port)
{
	if (peerRd32(data + 12) != socialMyHandle()) {
		return;
	}
	const u64 size = peerRd64(data + 32);
	const u32 total = peerRd32(data + 28);
	if (!size || (size + FT_CHUNK_SIZE - 1) / FT_CHUNK_SIZE != (u64)total) {
		return;
	}
	char kindName[32];
	peerCopyCut(kindName, sizeof(kindName), (const char *)data + 72, 31);
	const s32 kind = s_kindFromWire(kindName);
	const u64 limit = fileTransferKindSizeLimit(kind);
	const u32 ipHost = peerNetToHost(addr);
	if (size > limit) {
		if (s_firstRefusal(from, tid)) {
			sysLogPrintf(LOG_WARNING, "FT: refusing oversize %s (%llu > %llu) from 0x%08x", fileTransferKindName(kind),
				(unsigned long long)size, (unsigned long long)limit, from);
		}
		return;
	}
	receiver_t *r = s_receiverFor(from, tid);
	if (r) {
		r->last_recv_ms = s_now();
		s_sendAck(from, tid, INIT_WAITING, ipHost, port);
		return;
	}
	u64 reserved = 0;
	for (receiver_t &o : s_Receivers) {
		if (o.in_use) {
			reserved += o.file_size;
		} else if (!r) {
			r = &o;
		}
	}
	if (!r) {
		if (s_firstRefusal(from, tid)) {
			sysLogPrintf(LOG_WARNING, "FT: receiver table full");
		}
		return;
	}
	// Dropped without reply, as a full table: the sender's repeats get in
	// once enough of the receives in progress have finished.
	if (reserved + size > g_FileTransferReceiveReserveMax) {
		if (s_firstRefusal(from, tid)) {
			sysLogPrintf(LOG_WARNING, "FT: receives in progress hold %llu bytes; %llu more from 0x%08x wait (cap %llu)",
				(unsigned long long)reserved, (unsigned long long)size, from,
				(unsigned long long)g_FileTransferReceiveReserveMax);
		}
		return;
	}
	char name[96];
	peerCopyCut(name, sizeof(name), (const char *)data + 104, NAME_MAX_CHARS);
	const social_friend_t *f = socialFriendByHandle(from);
	char inbox[600];
	if (s_inboxPath(kind, f ? f->agent_name : nullptr, name, inbox, sizeof(inbox)) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: failed to open %s for write", s_logText(inbox).c_str());
		return;
	}
	// Two transfers of one name from one friend would share the part file:
	// the second waits (the sender repeats its INIT) until the first is done.
	for (const receiver_t &o : s_Receivers) {
		if (o.in_use && strcmp(o.inbox_path, inbox) == 0) {
			if (s_firstRefusal(from, tid)) {
				sysLogPrintf(LOG_WARNING, "FT: %s is already being received; transfer %llu from 0x%08x waits",
					s_logText(inbox).c_str(), (unsigned long long)tid, from);
			}
			return;
		}
	}
	char part[610];
	snprintf(part, sizeof(part), "%s.part", inbox);
	// Made empty and owner-only before any byte goes in; a leftover or a
	// link of that name is replaced, never written through.
	platRemove(part);
	FILE *fp = nullptr;
	if (platWriteFileAtomicPrivate(part, "", 0) == 0 && platPathType(part) == PLAT_PATH_FILE) {
		fp = fopen(part, "r+b");
	}
	if (!fp) {
		platRemove(part);
		sysLogPrintf(LOG_WARNING, "FT: failed to open %s for write", s_logText(part).c_str());
		return;
	}
	r->in_use = 1;
	r->src_handle = from;
	r->transfer_id = tid;
	r->chunk_total = total;
	r->received_chunks = 0;
	r->last_recv_ms = s_now();
	r->file_size = size;
	r->kind = kind;
	memcpy(r->expected_sha256, data + 40, 32);
	r->chunk_present.assign(total, 0);
	r->part = fp;
	snprintf(r->name, sizeof(r->name), "%s", name);
	snprintf(r->inbox_path, sizeof(r->inbox_path), "%s", inbox);
	snprintf(r->part_path, sizeof(r->part_path), "%s", part);
	r->ipv4 = ipHost;
	r->port = port;
	sysLogPrintf(LOG_NOTE, "FT: init <- 0x%08x kind=%s size=%llu chunks=%u name=\"%s\"", from,
		fileTransferKindName(kind), (unsigned long long)size, total, s_logText(name).c_str());
	s_sendAck(from, tid, INIT_WAITING, ipHost, port);
}

static void s_onChunk(const u8 *data, u32 from, u64 tid, u32 addr, u16 port)
{
	receiver_t *r = s_receiverFor(from, tid);
	const u32 seq = peerRd32(data + 24);
	if (!r || seq >= r->chunk_total) {
		return;
	}
	const u32 ipHost = peerNetToHost(addr);
	r->last_recv_ms = s_now();
	if (r->chunk_present[seq]) {
		s_sendAck(from, tid, seq, ipHost, port);
		return;
	}
	const u64 off = (u64)seq * FT_CHUNK_SIZE;
	const u64 len = seq == r->chunk_total - 1 ? r->file_size - off : FT_CHUNK_SIZE;
	if (off + len > r->file_size) {
		return;
	}
	if (fseeko(r->part, (off_t)off, SEEK_SET) != 0 || fwrite(data + 200, 1, (size_t)len, r->part) != (size_t)len) {
		sysLogPrintf(LOG_WARNING, "FT: short write to %s", s_logText(r->part_path).c_str());
		s_freeReceiver(r, 1);
		return;
	}
	r->chunk_present[seq] = 1;
	r->received_chunks++;
	s_sendAck(from, tid, seq, ipHost, port);
	if (r->received_chunks == r->chunk_total) {
		s_completeReceive(r);
	}
}

/* 1 when a verified frame of this class from handle fits its allowance. */
static s32 s_rateAllow(u32 handle, u8 cls)
{
	const u32 now = s_now();
	const u32 cap = cls ? RATE_MAX_DATA : RATE_MAX_CONTROL;
	rate_t *victim = nullptr;
	for (rate_t &r : s_Rate) {
		if (r.handle == handle && r.cls == cls) {
			if (now - r.window_ms >= RATE_WINDOW_MS) {
				r.window_ms = now;
				r.frames = 1;
				return 1;
			}
			if (r.frames >= cap) {
				return 0;
			}
			r.frames++;
			return 1;
		}
		if (!r.handle) {
			if (!victim || victim->handle) {
				victim = &r;
			}
		} else if (!victim || (victim->handle && now - r.window_ms > now - victim->window_ms)) {
			victim = &r;
		}
	}
	victim->handle = handle;
	victim->cls = cls;
	victim->window_ms = now;
	victim->frames = 1;
	return 1;
}

void fileTransferReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	if (!data || len != FT_FRAME_SIZE || memcmp(data, "QVFTX", 5) != 0 || data[5] != FT_FRAME_VERSION) {
		return;
	}
	const u32 from = peerRd32(data + 8);
	if (!from || !socialFriendByHandle(from) || socialBlockIsHandle(from)) {
		return;
	}
	if (!peerguardAllow(&s_Sources, addr, s_now(), SOURCE_WINDOW_MS, SOURCE_MAX_FRAMES)) {
		return;
	}
	const u8 *pub = data + FT_SIGNED_SIZE;
	if (!socialHandleBindsPubkey(from, pub)) {
		return;
	}
	u8 msg[FT_SIGNED_SIZE + FT_TAG_SIZE];
	memcpy(msg, data, FT_SIGNED_SIZE);
	memcpy(msg + FT_SIGNED_SIZE, g_FileTransferDomainTag, FT_TAG_SIZE);
	if (ed25519Verify(data + FT_SIGNED_SIZE + 32, msg, sizeof(msg), pub) != 1 || socialFriendBindPubkey(from, pub) < 0) {
		return;
	}
	const u8 type = data[6];
	if (!s_rateAllow(from, type == FT_TYPE_CHUNK || type == FT_TYPE_ACK)) {
		return;
	}
	const u64 tid = peerRd64(data + 16);
	switch (type) {
	case FT_TYPE_INIT:
		s_onInit(data, from, tid, addr, port);
		break;
	case FT_TYPE_CHUNK:
		s_onChunk(data, from, tid, addr, port);
		break;
	case FT_TYPE_ACK:
		s_onAck(from, tid, peerRd32(data + 24));
		break;
	case FT_TYPE_REJECT: {
		sender_t *s = s_senderById(tid);
		if (s && s->friend_handle == from) {
			sysLogPrintf(LOG_WARNING, "FT: peer 0x%08x rejected transfer %llu", from, (unsigned long long)tid);
			s_freeSender(s);
		}
		break;
	}
	default:
		// END and unknown types: a receiver completes on its own.
		break;
	}
}

static void s_onDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	fileTransferReceiveDatagram(data, len, addr, port);
}

// [SECTION] completing a receive

static s32 s_writeSidecar(const receiver_t *r, const char *agent)
{
	char hex[65];
	sha256ToHex(r->expected_sha256, hex);
	std::string t = "{\n";
	t += "  \"sender_handle\": " + std::to_string(r->src_handle) + ",\n";
	t += "  \"sender_agent\": " + s_jsonString(agent) + ",\n";
	t += "  \"received_at\": " + std::to_string((unsigned long long)g_SocialUnixClock()) + ",\n";
	t += "  \"original_name\": " + s_jsonString(r->name) + ",\n";
	t += "  \"sha256\": " + s_jsonString(hex) + ",\n";
	t += "  \"size_bytes\": " + std::to_string((unsigned long long)r->file_size) + ",\n";
	t += "  \"kind\": " + s_jsonString(fileTransferKindName(r->kind)) + "\n";
	t += "}\n";
	const std::string path = std::string(r->inbox_path) + ".meta.json";
	if (platWriteFileAtomicPrivate(path.c_str(), t.data(), t.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: failed to write %s", s_logText(path.c_str()).c_str());
		return -1;
	}
	return 0;
}

static void s_completeReceive(receiver_t *r)
{
	const s32 flushed = fflush(r->part) == 0;
	fclose(r->part);
	r->part = nullptr;
	u8 digest[32];
	if (!flushed || platFileSize(r->part_path) != (s64)r->file_size) {
		sysLogPrintf(LOG_WARNING, "FT: short write to %s", s_logText(r->part_path).c_str());
		s_freeReceiver(r, 1);
		return;
	}
	if (sha256HashFile(r->part_path, digest) != 0 || memcmp(digest, r->expected_sha256, 32) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: hash mismatch on transfer %llu from 0x%08x -- rejecting",
			(unsigned long long)r->transfer_id, r->src_handle);
		s_freeReceiver(r, 1);
		return;
	}
	if (platRename(r->part_path, r->inbox_path) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: failed to open %s for write", s_logText(r->inbox_path).c_str());
		s_freeReceiver(r, 1);
		return;
	}
	const social_friend_t *f = socialFriendByHandle(r->src_handle);
	const char *agent = f && f->agent_name[0] ? f->agent_name : "anonymous";
	s_writeSidecar(r, agent);
	if (r->kind == FT_KIND_MOD) {
		fileTransferInstallReceivedMod(r->inbox_path, r->name, r->src_handle);
	}
	char leaf[NAME_MAX_CHARS + 1];
	s_sanitizeName(r->name, leaf, sizeof(leaf), NAME_MAX_CHARS);
	chatHistoryAppendAttachment(r->src_handle, r->kind == FT_KIND_FILE ? FT_ATTACHMENT_KIND_FILE : (u32)r->kind, leaf,
		r->inbox_path, r->file_size);
	sysLogPrintf(LOG_NOTE, "FT: complete <- 0x%08x kind=%s size=%llu path=%s", r->src_handle,
		fileTransferKindName(r->kind), (unsigned long long)r->file_size, s_logText(r->inbox_path).c_str());
	r->part_path[0] = '\0';
	s_freeReceiver(r, 0);
}

static void s_expireReceivers(void)
{
	const u32 now = s_now();
	for (receiver_t &r : s_Receivers) {
		if (r.in_use && now - r.last_recv_ms > FT_RECEIVER_TIMEOUT_MS) {
			sysLogPrintf(LOG_WARNING, "FT: receiver timed out tid=%llu", (unsigned long long)r.transfer_id);
			s_freeReceiver(&r, 1);
		}
	}
}

// [SECTION] received mods and prompts

void fileTransferExpectModFrom(u32 handle, const char *modId)
{
	if (!handle || !modId || !modId[0]) {
		return;
	}
	const u32 now = s_now();
	expect_t *slot = nullptr;
	for (expect_t &e : s_Expect) {
		if (e.handle == handle && strcmp(e.mod_id, modId) == 0) {
			slot = &e;
			break;
		}
		if (!slot || (slot->handle && (!e.handle || now - e.at_ms > now - slot->at_ms))) {
			slot = &e;
		}
	}
	slot->handle = handle;
	slot->at_ms = now;
	peerCopyCut(slot->mod_id, sizeof(slot->mod_id), modId, sizeof(slot->mod_id) - 1);
}

/* 1 (and the request used up) when the player asked this friend for this mod within 10 minutes. */
static s32 s_takeExpected(u32 handle, const char *modId)
{
	if (!handle || !socialFriendByHandle(handle) || socialBlockIsHandle(handle)) {
		return 0;
	}
	const u32 now = s_now();
	for (expect_t &e : s_Expect) {
		if (e.handle == handle && strcmp(e.mod_id, modId) == 0 && now - e.at_ms <= FT_EXPECT_MOD_MS) {
			memset(&e, 0, sizeof(e));
			return 1;
		}
	}
	return 0;
}

static s32 s_indexOf(const modinfo_t *m)
{
	for (s32 i = 0; m && i < modmgrGetCount(); i++) {
		if (modmgrGetMod(i) == m) {
			return i;
		}
	}
	return -1;
}

/* Enables an installed mod; 0 when it is enabled afterwards. */
static s32 s_enableMod(s32 index, const char *reason)
{
	modinfo_t *m = index >= 0 && s_haveModManager() ? modmgrGetMod(index) : nullptr;
	if (!m || !m->valid) {
		sysLogPrintf(LOG_WARNING, "FT: cannot enable received mod at index %d (%s)", index,
			m && m->validation_error[0] ? s_logText(m->validation_error).c_str() : "invalid");
		return -1;
	}
	char missing[256];
	if (modmgrCheckDependencies(index, missing, sizeof(missing)) > 0) {
		sysLogPrintf(LOG_WARNING, "FT: received mod '%s' left disabled; missing dependencies: %s",
			s_logText(m->id).c_str(), s_logText(missing).c_str());
		return -1;
	}
	char id[64];
	snprintf(id, sizeof(id), "%s", m->id);
	if (m->enabled) {
		modmgrSyncCatalogToRegistry();
	} else {
		modmgrSetEnabled(index, 1);
		modmgrApplyChanges();
	}
	if (reason && reason[0]) {
		sysLogPrintf(LOG_NOTE, "FT: enabled received mod '%s' (%s)", s_logText(id).c_str(), reason);
	} else {
		sysLogPrintf(LOG_NOTE, "FT: enabled received mod '%s'", s_logText(id).c_str());
	}
	const modinfo_t *again = modmgrFindMod(id);
	return again && again->enabled ? 0 : -1;
}

static void s_queuePrompt(u32 sender, const char *id, const char *name)
{
	for (prompt_t &p : s_Prompts) {
		if (p.in_use && strcmp(p.mod_id, id) == 0) {
			p.sender_handle = sender;
			peerCopyCut(p.mod_name, sizeof(p.mod_name), name, sizeof(p.mod_name) - 1);
			return;
		}
	}
	for (prompt_t &p : s_Prompts) {
		if (!p.in_use) {
			p.in_use = 1;
			p.sender_handle = sender;
			peerCopyCut(p.mod_id, sizeof(p.mod_id), id, sizeof(p.mod_id) - 1);
			peerCopyCut(p.mod_name, sizeof(p.mod_name), name, sizeof(p.mod_name) - 1);
			sysLogPrintf(LOG_NOTE, "FT: queued enable prompt for received mod '%s' from 0x%08x", s_logText(id).c_str(),
				sender);
			return;
		}
	}
	sysLogPrintf(LOG_WARNING, "FT: received mod '%s' installed disabled; enable prompt queue full",
		s_logText(id).c_str());
}

/* The archive's manifest as the manager would read it; 1 when valid. */
static s32 s_readManifest(const char *path, modinfo_t *out)
{
	mod_archive_t *arc = modArchiveOpen(path);
	if (!arc) {
		snprintf(out->validation_error, sizeof(out->validation_error), "invalid .qvmod archive");
		return 0;
	}
	u32 size = 0;
	char *manifest = (char *)modArchiveReadManifest(arc, &size);
	modArchiveClose(arc);
	if (!manifest) {
		snprintf(out->validation_error, sizeof(out->validation_error), "Archive is missing root mod.json");
		return 0;
	}
	out->is_archive = 1;
	snprintf(out->archive_path, sizeof(out->archive_path), "%s", path);
	const s32 parsed = modmgrParseModJsonBuf(out, manifest, size, "mod.json");
	free(manifest);
	if (!parsed) {
		snprintf(out->validation_error, sizeof(out->validation_error), "mod.json is not an object");
		return 0;
	}
	return out->valid && out->id[0];
}

/* What the installer would name the archive in "installed". */
static s32 s_installedLeafExists(const char *path)
{
	char leaf[256];
	modmgrSanitizeInstallFilename(path, leaf, sizeof(leaf));
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo_t *m = modmgrGetMod(i);
		if (m->is_archive && modmgrPathEqualsNoCase(modmgrPathLeaf(m->archive_path), leaf)) {
			return 1;
		}
	}
	return 0;
}

/* Installs; for a solicited archive also enables. The installed mod's id in
 * outId. 0 when installed. */
static s32 s_install(const char *inboxPath, u32 sender, char *outId, size_t outIdSize)
{
	if (!inboxPath || !inboxPath[0]) {
		return -1;
	}
	char err[256];
	const std::string where = s_logText(inboxPath);
	if (!s_haveModManager()) {
		sysLogPrintf(LOG_WARNING, "FT: received mod archive install failed: %s (%s)", "no mod manager in this program",
			where.c_str());
		return -1;
	}
	if (!modmgrValidateArchiveFile(inboxPath, err, sizeof(err))) {
		sysLogPrintf(LOG_WARNING, "FT: received mod archive rejected: %s (%s)",
			err[0] ? s_logText(err).c_str() : "invalid .qvmod archive", where.c_str());
		return -1;
	}
	// Checked before the installer copies anything, so a broken manifest
	// leaves the installed mods as they were.
	static modinfo_t s_Probe;
	memset(&s_Probe, 0, sizeof(s_Probe));
	if (!s_readManifest(inboxPath, &s_Probe)) {
		sysLogPrintf(LOG_WARNING, "FT: received mod archive rejected: %s (%s)",
			s_Probe.validation_error[0] ? s_logText(s_Probe.validation_error).c_str() : "invalid .qvmod archive",
			where.c_str());
		return -1;
	}
	char id[64];
	snprintf(id, sizeof(id), "%s", s_Probe.id);
	const s32 asked = s_takeExpected(sender, id);
	if (!asked && (modmgrFindMod(id) || s_installedLeafExists(inboxPath))) {
		sysLogPrintf(LOG_WARNING,
			"FT: received mod archive install failed: a mod '%s' or a file of that name is already installed; "
			"unrequested archives do not replace it (%s)",
			s_logText(id).c_str(), where.c_str());
		return -1;
	}
	const s32 index = modmgrInstallArchiveFile(inboxPath, 0, err, sizeof(err));
	if (index < 0) {
		sysLogPrintf(LOG_WARNING, "FT: received mod archive install failed: %s (%s)",
			err[0] ? s_logText(err).c_str() : "install failed", where.c_str());
		return -1;
	}
	const modinfo_t *m = modmgrGetMod(index);
	if (!m || !m->valid) {
		sysLogPrintf(LOG_WARNING, "FT: installed received mod archive is invalid: %s",
			m && m->validation_error[0] ? s_logText(m->validation_error).c_str() : where.c_str());
		return -1;
	}
	snprintf(outId, outIdSize, "%s", m->id);
	sysLogPrintf(LOG_NOTE, "FT: installed received mod archive '%s' through shared .qvmod installer",
		s_logText(m->id).c_str());
	if (asked) {
		s_enableMod(index, "friend request-download");
	} else {
		s_queuePrompt(sender, m->id, m->name[0] ? m->name : m->id);
	}
	return 0;
}

s32 fileTransferInstallReceivedMod(const char *inboxPath, const char *originalName, u32 senderHandle)
{
	(void)originalName;
	char id[64];
	return s_install(inboxPath, senderHandle, id, sizeof(id));
}

s32 fileTransferPendingModEnableCount(void)
{
	s32 n = 0;
	for (const prompt_t &p : s_Prompts) {
		n += p.in_use;
	}
	return n;
}

static prompt_t *s_oldestPrompt(void)
{
	for (prompt_t &p : s_Prompts) {
		if (p.in_use) {
			return &p;
		}
	}
	return nullptr;
}

s32 fileTransferPendingModEnablePeek(char *outModId, size_t outModIdSize, char *outModName, size_t outModNameSize,
	u32 *outSenderHandle)
{
	const prompt_t *p = s_oldestPrompt();
	if (!p) {
		return 0;
	}
	if (outModId && outModIdSize) {
		snprintf(outModId, outModIdSize, "%s", p->mod_id);
	}
	if (outModName && outModNameSize) {
		snprintf(outModName, outModNameSize, "%s", p->mod_name);
	}
	if (outSenderHandle) {
		*outSenderHandle = p->sender_handle;
	}
	return 1;
}

static s32 s_acceptPrompt(prompt_t *p)
{
	if (!p) {
		return -1;
	}
	char id[64];
	snprintf(id, sizeof(id), "%s", p->mod_id);
	memset(p, 0, sizeof(*p));
	const s32 index = s_indexOf(modmgrFindMod(id));
	if (index < 0) {
		sysLogPrintf(LOG_WARNING, "FT: pending received mod '%s' is no longer installed", s_logText(id).c_str());
		return -1;
	}
	return s_enableMod(index, "accepted received-mod prompt");
}

s32 fileTransferPendingModEnableAccept(void)
{
	return s_acceptPrompt(s_oldestPrompt());
}

void fileTransferPendingModEnableDecline(void)
{
	prompt_t *p = s_oldestPrompt();
	if (!p) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "FT: received mod '%s' kept disabled by user", s_logText(p->mod_id).c_str());
	memset(p, 0, sizeof(*p));
}

extern "C" s32 fileTransferDebugInstallReceivedModForSmoke(const char *path, s32 accept)
{
	if (!path || !path[0]) {
		return -1;
	}
	char id[64] = "";
	// A failed install is a failure, whether or not a prompt was to be accepted.
	if (s_install(path, 0, id, sizeof(id)) != 0) {
		return -1;
	}
	if (!accept) {
		return 0;
	}
	for (prompt_t &p : s_Prompts) {
		if (p.in_use && strcmp(p.mod_id, id) == 0) {
			return s_acceptPrompt(&p);
		}
	}
	// The queue was full: enable it as the prompt would have.
	return s_enableMod(s_indexOf(modmgrFindMod(id)), "accepted received-mod prompt");
}

// [SECTION] music to mod

static void s_slug(const char *in, char *out, size_t outSize)
{
	size_t n = 0;
	for (const char *p = in; p && *p && n < SLUG_MAX && n + 1 < outSize; p++) {
		const u8 c = (u8)*p;
		out[n++] = isalnum(c) && c < 0x80 ? (char)tolower(c) : '_';
	}
	out[n] = '\0';
	if (!out[0]) {
		snprintf(out, outSize, "untitled");
	}
}

s32 fileTransferConvertMusicToMod(const char *sourcePath, const char *displayName, const char *description,
	const char *creator, const char *tags, const char *version, char *outPath, size_t outPathSize)
{
	if (!sourcePath || !sourcePath[0] || !displayName || !displayName[0] || !creator || !creator[0]
			|| fileTransferClassifyByExt(sourcePath) != FT_KIND_MUSIC) {
		return -1;
	}
	char a[SLUG_MAX + 1], b[SLUG_MAX + 1];
	s_slug(creator, a, sizeof(a));
	s_slug(displayName, b, sizeof(b));
	const std::string id = std::string(a) + "." + b;
	char home[480];
	sysGetHomePath(home, sizeof(home));
	const std::string mods = std::string(home) + "/mods";
	const std::string installed = mods + "/installed";
	const std::string dir = installed + "/" + id;
	platMkdir(mods.c_str());
	platMkdir(installed.c_str());
	platMkdir(dir.c_str());
	platMkdir((dir + "/audio").c_str());
	char leaf[MUSIC_NAME_MAX_CHARS + 1];
	s_sanitizeName(sourcePath, leaf, sizeof(leaf), MUSIC_NAME_MAX_CHARS);
	if (!platIsDir((dir + "/audio").c_str()) || platPathType(sourcePath) != PLAT_PATH_FILE
			|| platCopyFile(sourcePath, (dir + "/audio/" + leaf).c_str()) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: could not copy %s into %s/audio", s_logText(sourcePath).c_str(),
			s_logText(dir.c_str()).c_str());
		return -1;
	}
	std::string t = "{\n";
	t += "  \"id\": " + s_jsonString(id.c_str()) + ",\n";
	t += "  \"name\": " + s_jsonString(displayName) + ",\n";
	t += "  \"version\": " + s_jsonString(version && version[0] ? version : "1.0.0") + ",\n";
	t += "  \"creator\": " + s_jsonString(creator) + ",\n";
	t += "  \"description\": " + s_jsonString(description ? description : "") + ",\n";
	t += "  \"tags\": " + s_jsonString(tags && tags[0] ? tags : "music,user-converted") + ",\n";
	t += "  \"_converted_from\": {\"source\": " + s_jsonString(leaf) + ", \"type\": \"music\"}\n";
	t += "}\n";
	if (platWriteFileAtomic((dir + "/mod.json").c_str(), t.data(), t.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "FT: failed to write %s/mod.json", s_logText(dir.c_str()).c_str());
		return -1;
	}
	if (outPath && outPathSize) {
		snprintf(outPath, outPathSize, "%s", dir.c_str());
	}
	sysLogPrintf(LOG_NOTE, "FT: converted %s -> mod \"%s\" at %s", s_logText(sourcePath).c_str(), id.c_str(),
		s_logText(dir.c_str()).c_str());
	return 0;
}

// [SECTION] lifecycle and tick

static void s_closeSocket(void)
{
	peerSockClose(&s_Net);
}

static void s_clearAll(void)
{
	for (sender_t &s : s_Senders) {
		s_freeSender(&s);
	}
	for (receiver_t &r : s_Receivers) {
		s_freeReceiver(&r, 1);
	}
	memset(s_Prompts, 0, sizeof(s_Prompts));
	memset(s_Rate, 0, sizeof(s_Rate));
	memset(s_Expect, 0, sizeof(s_Expect));
	memset(&s_Sources, 0, sizeof(s_Sources));
	s_LastRefusedTid = 0;
	s_LastRefusedHandle = 0;
}

void fileTransferInit(void)
{
	s_closeSocket();
	for (sender_t &s : s_Senders) {
		s_freeSender(&s);
	}
	for (receiver_t &r : s_Receivers) {
		s_freeReceiver(&r, 1);
	}
	memset(s_Rate, 0, sizeof(s_Rate));
	memset(&s_Sources, 0, sizeof(s_Sources));
	s_NextTransferId = (u64)g_SocialUnixClock() << 16;
	s_InboxRoot[0] = '\0';
	s_makeInboxRoot();
	s_openSocket();
}

void fileTransferShutdown(void)
{
	for (sender_t &s : s_Senders) {
		s_freeSender(&s);
	}
	for (receiver_t &r : s_Receivers) {
		s_freeReceiver(&r, 1);
	}
	s_closeSocket();
}

void fileTransferTick(void)
{
	if (!s_Net.ready) {
		return;
	}
	static u8 buf[FT_FRAME_SIZE + 1];
	// One byte more than a frame, so an oversized datagram is seen as such.
	platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_onDatagram, nullptr);
	for (sender_t &s : s_Senders) {
		if (s.in_use) {
			s_tickSender(&s);
		}
	}
	s_expireReceivers();
}

void fileTransferResetForTest(void)
{
	s_closeSocket();
	s_clearAll();
	s_InboxRoot[0] = '\0';
	s_NextTransferId = 0;
	g_FileTransferMsClock = s_defaultClock;
	g_FileTransferBindPort = FT_PORT;
	g_FileTransferPeerPort = FT_PORT;
	g_FileTransferReceiveReserveMax = FT_RECEIVE_RESERVE_MAX;
}
