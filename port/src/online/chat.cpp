/*
 * The chat service: short text messages between friends and the per-friend
 * timeline the chat panel shows.
 *
 * A message of up to 511 bytes goes out as 1 to 3 signed QVCHT frames of
 * 320 bytes (192 text bytes each) to port 27106 at the friend's endpoint,
 * which presence confirms (a friend without a fresh endpoint cannot be
 * written to). The receiver puts the chunks of one message id back
 * together in one of 8 reassembly slots, in any order; a message whose
 * chunks stop coming is dropped 10 s after its last one.
 *
 * A received frame passes, in this order: size, magic, version and kind; a
 * sender who is a friend and not blocked; the frame's own chunk fields; an
 * allowance per source address (before any signature work); the handle
 * binding the carried key, the signature and the key bound on first use;
 * then 16 frames per second per sender, counted on verified frames only.
 *
 * Each friend has one history of its last 128 entries (sent, received,
 * system lines, received files), kept in "social/chat/<handle>.json".
 * Sent and received messages and attachments are written at once, system
 * lines and clears at the next flush (once a second from the tick); a
 * history whose write failed stays dirty and is tried again.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] histories
 *   [SECTION] history files
 *   [SECTION] sending
 *   [SECTION] receiving
 *   [SECTION] lifecycle
 */
#include "chat.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ed25519.h"
#include "identity.h"
#include "net_platform.h"
#include "peerguard.h"
#include "platform.h"
#include "social.h"
#include "system.h"

// [SECTION] state

// The project's own chat domain tag (the protocol leaves its value to us):
// 10 ASCII bytes, the same on every peer.
const u8 g_ChatDomainTag[CHAT_TAG_SIZE] = { 'q', 'v', '-', 'c', 'h', 'a', 't', '-', 'v', '1' };

static u32 s_defaultClock(void)
{
	return platMilliseconds();
}

u32 (*g_ChatMsClock)(void) = s_defaultClock;
u16 g_ChatBindPort = CHAT_PORT;
u16 g_ChatPeerPort = CHAT_PORT;

#define REASSEMBLY_SLOTS 8
#define REASSEMBLY_TIMEOUT_MS 10000u
#define RATE_SLOTS 64
#define RATE_WINDOW_MS 1000u
#define RATE_MAX_FRAMES 16u
#define FLUSH_INTERVAL_MS 1000u
#define DUPLICATE_LOOKBACK 8
/* Per source address: a little more than one friend's full allowance. */
#define SOURCE_WINDOW_MS 1000u
#define SOURCE_MAX_FRAMES 64u
/* Read per tick at most; as for presence, enough that a flood never fills the socket's buffer. */
#define DRAIN_MAX 1024u

namespace {

struct history_t {
	u32 handle;
	s32 count;
	chat_message_t ring[CHAT_HISTORY_MAX];
	s32 dirty;
};

struct reassembly_t {
	u32 src_handle;
	u64 msg_id;
	u16 expected_chunks;
	u16 received_chunks;
	u32 total_text_len;
	char text[512];
	u32 last_recv_ms;
	u8 chunk_present[CHAT_MAX_CHUNKS];
	u8 in_use;
};

struct rate_t {
	u32 handle;
	u32 last_window_ms;
	u32 frames_in_window;
};

} // namespace

static history_t s_Histories[CHAT_MAX_HISTORIES];
static s32 s_NumHistories;
static reassembly_t s_Reassembly[REASSEMBLY_SLOTS];
static rate_t s_Rate[RATE_SLOTS];
static peerguard_t s_Sources;
static u16 s_NextMsgIdCounter;
static peersock_t s_Net = { -1, 0, 0 };
static u32 s_LastFlushMs;
static char s_Dir[512];

static u32 s_now(void)
{
	return g_ChatMsClock();
}

static u32 s_unixNow(void)
{
	return (u32)g_SocialUnixClock();
}

static const char *s_dir(void)
{
	if (!s_Dir[0]) {
		char home[480];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_Dir, sizeof(s_Dir), "%s/social/chat", home);
	}
	return s_Dir;
}

void chatHistoryPath(u32 friendHandle, char *out, size_t outSize)
{
	snprintf(out, outSize, "%s/%08x.json", s_dir(), friendHandle);
}

// [SECTION] histories

static history_t *s_history(u32 handle)
{
	for (s32 i = 0; i < s_NumHistories; i++) {
		if (s_Histories[i].handle == handle) {
			return &s_Histories[i];
		}
	}
	return nullptr;
}

static history_t *s_historyMake(u32 handle)
{
	history_t *h = s_history(handle);
	if (h || s_NumHistories >= CHAT_MAX_HISTORIES) {
		return h;
	}
	h = &s_Histories[s_NumHistories++];
	memset(h, 0, sizeof(*h));
	h->handle = handle;
	return h;
}

/* The entry to fill at the end; a full history drops its oldest. */
static chat_message_t *s_append(history_t *h)
{
	if (h->count == CHAT_HISTORY_MAX) {
		memmove(&h->ring[0], &h->ring[1], sizeof(h->ring[0]) * (CHAT_HISTORY_MAX - 1));
		h->count--;
	}
	chat_message_t *m = &h->ring[h->count++];
	memset(m, 0, sizeof(*m));
	m->peer_handle = h->handle;
	m->timestamp_unix = s_unixNow();
	return m;
}

s32 chatHistoryCount(u32 friendHandle)
{
	const history_t *h = s_history(friendHandle);
	return h ? h->count : 0;
}

const chat_message_t *chatHistoryAt(u32 friendHandle, s32 idx)
{
	const history_t *h = s_history(friendHandle);
	return h && idx >= 0 && idx < h->count ? &h->ring[idx] : nullptr;
}

// [SECTION] history files

/* A JSON string of text: control characters dropped, quotes and
 * backslashes escaped; bytes that are not UTF-8 become U+FFFD, so every
 * JSON reader takes the file. */
static void s_jsonString(std::string *out, const char *text)
{
	std::string clean;
	for (const char *p = text; p && *p; p++) {
		if ((u8)*p >= 0x20) {
			clean += *p;
		}
	}
	*out += nlohmann::json(clean).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/* Built in one buffer reused by every save. */
static std::string s_SaveText;

static s32 s_save(history_t *h)
{
	std::string &t = s_SaveText;
	t.clear();
	t += "{\n  \"version\": 1,\n  \"messages\": [";
	for (s32 i = 0; i < h->count; i++) {
		const chat_message_t &m = h->ring[i];
		t += i ? ",\n    " : "\n    ";
		t += "{\"id\": " + std::to_string(m.msg_id) + ", \"dir\": " + std::to_string((s32)m.direction)
			+ ", \"ts\": " + std::to_string(m.timestamp_unix) + ", \"text\": ";
		s_jsonString(&t, m.text);
		if (m.attachment_kind) {
			t += ", \"att\": {\"kind\": " + std::to_string(m.attachment_kind) + ", \"size\": "
				+ std::to_string(m.attachment_size) + ", \"name\": ";
			s_jsonString(&t, m.attachment_name);
			t += ", \"path\": ";
			s_jsonString(&t, m.attachment_path);
			t += "}";
		}
		t += "}";
	}
	t += "\n  ]\n}\n";
	char path[600];
	chatHistoryPath(h->handle, path, sizeof(path));
	if (platWriteFileAtomic(path, t.data(), t.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "CHAT: failed to write %s", path);
		h->dirty = 1;
		return -1;
	}
	h->dirty = 0;
	return 0;
}

void chatFlush(void)
{
	for (s32 i = 0; i < s_NumHistories; i++) {
		if (s_Histories[i].dirty) {
			s_save(&s_Histories[i]);
		}
	}
}

namespace {

s64 s_toS64(double v)
{
	return v >= -9.2e18 && v <= 9.2e18 ? (s64)v : 0;
}

/*
 * Walks a history file's JSON events: the top object, its "messages"
 * list, one entry, an entry's "att" object, or a value skipped whole. An
 * entry is appended when its object closes, so a file damaged inside an
 * entry keeps those before it; a file of more than 128 keeps its last 128.
 */
struct ChatSax : nlohmann::json_sax<nlohmann::json> {
	enum Frame { TOP, LIST, ENTRY, ATT, SKIP };
	history_t *h;
	std::vector<Frame> stack;
	std::string curKey;
	bool started = false;
	s32 read = 0;
	chat_message_t m{};

	explicit ChatSax(history_t *hist) : h(hist) {}

	bool scalar(s64 num, bool isNum, const std::string *str)
	{
		if (!started) {
			return false;
		}
		const Frame f = stack.back();
		if (f == LIST) {
			return false; // elements must be objects: the list ends here
		}
		if (f == ENTRY) {
			if (isNum && curKey == "id") {
				m.msg_id = (u64)num;
			} else if (isNum && curKey == "dir") {
				m.direction = (chat_direction_t)(s32)num;
			} else if (isNum && curKey == "ts") {
				m.timestamp_unix = (u32)num;
			} else if (str && curKey == "text") {
				peerCopyCut(m.text, sizeof(m.text), str->c_str(), CHAT_TEXT_MAX);
			}
		} else if (f == ATT) {
			if (isNum && curKey == "kind") {
				m.attachment_kind = (u32)num;
			} else if (isNum && curKey == "size") {
				m.attachment_size = (u64)num;
			} else if (str && curKey == "name") {
				peerCopyCut(m.attachment_name, sizeof(m.attachment_name), str->c_str(), 63);
			} else if (str && curKey == "path") {
				peerCopyCut(m.attachment_path, sizeof(m.attachment_path), str->c_str(), 255);
			}
		}
		return true;
	}

	bool null() override { return scalar(0, false, nullptr); }
	bool boolean(bool) override { return scalar(0, false, nullptr); }
	bool number_integer(number_integer_t v) override { return scalar((s64)v, true, nullptr); }
	bool number_unsigned(number_unsigned_t v) override { return scalar((s64)v, true, nullptr); }
	bool number_float(number_float_t v, const string_t &) override { return scalar(s_toS64(v), true, nullptr); }
	bool string(string_t &v) override { return scalar(0, false, &v); }
	bool binary(binary_t &) override { return scalar(0, false, nullptr); }

	bool open(bool isObject)
	{
		if (!started) {
			if (!isObject) {
				return false;
			}
			started = true;
			stack.push_back(TOP);
			return true;
		}
		const Frame f = stack.back();
		if (f == TOP && !isObject && curKey == "messages") {
			stack.push_back(LIST);
		} else if (f == LIST) {
			if (!isObject) {
				return false;
			}
			m = chat_message_t{};
			stack.push_back(ENTRY);
		} else if (f == ENTRY && isObject && curKey == "att") {
			stack.push_back(ATT);
		} else {
			stack.push_back(SKIP);
		}
		curKey.clear();
		return true;
	}

	bool close()
	{
		const Frame f = stack.back();
		stack.pop_back();
		if (f == ENTRY) {
			chat_message_t *e = s_append(h);
			m.peer_handle = h->handle;
			*e = m;
			read++;
		}
		curKey.clear();
		return !stack.empty();
	}

	bool start_object(std::size_t) override { return open(true); }
	bool end_object() override { return close(); }
	bool start_array(std::size_t) override { return open(false); }
	bool end_array() override { return close(); }
	bool key(string_t &k) override
	{
		curKey = k;
		return true;
	}
	bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
	{
		return false;
	}
};

} // namespace

s32 chatHistoryApplyText(u32 friendHandle, const char *text, size_t len)
{
	if (!text) {
		return -1;
	}
	size_t i = 0;
	while (i < len && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
		i++;
	}
	if (i >= len || text[i] != '{') {
		return -1;
	}
	history_t *h = s_historyMake(friendHandle);
	if (!h) {
		return -1;
	}
	ChatSax sax(h);
	nlohmann::json::sax_parse(text + i, text + len, &sax, nlohmann::json::input_format_t::json, false);
	return sax.read;
}

static void s_loadHistory(u32 handle)
{
	char path[600];
	chatHistoryPath(handle, path, sizeof(path));
	std::string text;
	if (!peerReadFileCapped(path, CHAT_FILE_MAX, &text)) {
		return;
	}
	chatHistoryApplyText(handle, text.data(), text.size());
	history_t *h = s_history(handle);
	if (h) {
		h->dirty = 0;
	}
}

void chatHistoryClear(u32 friendHandle)
{
	history_t *h = s_history(friendHandle);
	if (!h) {
		return;
	}
	memset(h->ring, 0, sizeof(h->ring));
	h->count = 0;
	h->dirty = 1;
	char path[600];
	chatHistoryPath(friendHandle, path, sizeof(path));
	platRemove(path);
}

s32 chatHistoryAppendSystem(u32 friendHandle, const char *text)
{
	if (!text) {
		return -1;
	}
	history_t *h = s_historyMake(friendHandle);
	if (!h) {
		return -1;
	}
	chat_message_t *m = s_append(h);
	m->direction = CHAT_DIR_SYS;
	peerCopyCut(m->text, sizeof(m->text), text, CHAT_TEXT_MAX);
	h->dirty = 1;
	return 0;
}

s32 chatHistoryAppendAttachment(u32 friendHandle, u32 kind, const char *name, const char *path, u64 size)
{
	history_t *h = s_historyMake(friendHandle);
	if (!h) {
		return -1;
	}
	chat_message_t *m = s_append(h);
	m->direction = CHAT_DIR_IN;
	m->attachment_kind = kind;
	m->attachment_size = size;
	peerCopyCut(m->attachment_name, sizeof(m->attachment_name), name, 63);
	peerCopyCut(m->attachment_path, sizeof(m->attachment_path), path, 255);
	s_save(h);
	return 0;
}

// [SECTION] sending

static void s_openSocket(void)
{
	if (s_Net.ready) {
		return;
	}
	// No address reuse: with it a second game on this machine would share
	// the port and take the first one's datagrams instead of moving to a
	// free port.
	const s32 sock = platUdpOpenService(peerBindAddress(), g_ChatBindPort, PLAT_UDP_FALLBACK_PORT, &s_Net.port);
	if (sock < 0) {
		return;
	}
	s_Net.fd = sock;
	s_Net.ready = 1;
	sysLogPrintf(LOG_NOTE, "CHAT: socket bound on UDP %u", s_Net.port);
}

s32 chatGetSocket(void)
{
	s_openSocket();
	return s_Net.ready ? s_Net.fd : -1;
}

u16 chatLocalPort(void)
{
	return s_Net.ready ? s_Net.port : 0;
}

s32 chatSendText(u32 friendHandle, const char *text)
{
	if (!friendHandle || !text || !text[0] || socialBlockIsHandle(friendHandle) || !socialFriendByHandle(friendHandle)) {
		return -1;
	}
	s_openSocket();
	if (!s_Net.ready) {
		return -1;
	}
	u32 len = 0;
	while (len < CHAT_TEXT_MAX && text[len]) {
		len++;
	}
	u32 ipHost = 0;
	u16 port = 0;
	if (!socialFriendGetEndpoint(friendHandle, &ipHost, &port) || !ipHost) {
		return -1;
	}
	const u8 *pub = identityGetPubkey();
	if (!pub) {
		return -1;
	}
	const u64 msgId = (u64)s_unixNow() << 16 | s_NextMsgIdCounter;
	const u32 chunks = (len + CHAT_CHUNK_MAX - 1) / CHAT_CHUNK_MAX;
	u32 sent = 0;
	for (u32 i = 0; i < chunks; i++) {
		const u32 off = CHAT_CHUNK_MAX * i;
		const u32 n = len - off < CHAT_CHUNK_MAX ? len - off : CHAT_CHUNK_MAX;
		u8 frame[CHAT_FRAME_SIZE];
		memset(frame, 0, sizeof(frame));
		memcpy(frame, "QVCHT", 5);
		frame[5] = CHAT_FRAME_VERSION;
		peerWr32(frame + 8, socialMyHandle());
		peerWr32(frame + 12, friendHandle);
		peerWr64(frame + 16, msgId);
		peerWr16(frame + 24, (u16)n);
		peerWr16(frame + 26, (u16)i);
		peerWr16(frame + 28, (u16)chunks);
		memcpy(frame + 32, text + off, n);
		memcpy(frame + 224, pub, 32);
		u8 msg[CHAT_SIGNED_SIZE + CHAT_TAG_SIZE];
		memcpy(msg, frame, CHAT_SIGNED_SIZE);
		memcpy(msg + CHAT_SIGNED_SIZE, g_ChatDomainTag, CHAT_TAG_SIZE);
		if (identitySign(msg, sizeof(msg), frame + 256) != 1) {
			break;
		}
		if (platUdpSendTo(s_Net.fd, peerHostToNet(ipHost), g_ChatPeerPort, frame, sizeof(frame)) != (s32)sizeof(frame)) {
			break;
		}
		sent++;
	}
	// A message the friend cannot put together was not sent.
	if (sent != chunks) {
		return -1;
	}
	s_NextMsgIdCounter++;
	history_t *h = s_historyMake(friendHandle);
	if (h) {
		chat_message_t *m = s_append(h);
		m->msg_id = msgId;
		m->direction = CHAT_DIR_OUT;
		memcpy(m->text, text, len);
		m->text[len] = '\0';
		s_save(h);
	}
	sysLogPrintf(LOG_NOTE, "CHAT: out -> 0x%08x (%u bytes, %u frames)", friendHandle, len, chunks);
	return 0;
}

// [SECTION] receiving

/* 16 frames per window of 1 s per sender; rejected frames do not count. */
static s32 s_rateAllow(u32 handle)
{
	const u32 now = s_now();
	rate_t *slot = nullptr;
	rate_t *victim = nullptr;
	for (s32 i = 0; i < RATE_SLOTS; i++) {
		rate_t *r = &s_Rate[i];
		if (r->handle == handle && r->handle) {
			slot = r;
			break;
		}
		if (!r->handle) {
			if (!victim || victim->handle) {
				victim = r;
			}
		} else if (!victim || (victim->handle && now - r->last_window_ms > now - victim->last_window_ms)) {
			victim = r;
		}
	}
	if (!slot) {
		victim->handle = handle;
		victim->last_window_ms = now;
		victim->frames_in_window = 1;
		return 1;
	}
	if (now - slot->last_window_ms >= RATE_WINDOW_MS) {
		slot->last_window_ms = now;
		slot->frames_in_window = 1;
		return 1;
	}
	if (slot->frames_in_window >= RATE_MAX_FRAMES) {
		return 0;
	}
	slot->frames_in_window++;
	return 1;
}

static void s_commitInbound(u32 from, u64 msgId, const char *text, u32 len)
{
	if (!socialFriendByHandle(from) || socialBlockIsHandle(from)) {
		return;
	}
	history_t *h = s_historyMake(from);
	if (!h) {
		return;
	}
	if (len > CHAT_TEXT_MAX) {
		len = CHAT_TEXT_MAX;
	}
	for (s32 i = h->count - 1; i >= 0 && i >= h->count - DUPLICATE_LOOKBACK; i--) {
		if (h->ring[i].direction == CHAT_DIR_IN && h->ring[i].msg_id == msgId) {
			return;
		}
	}
	chat_message_t *m = s_append(h);
	m->msg_id = msgId;
	m->direction = CHAT_DIR_IN;
	peerCopyCut(m->text, sizeof(m->text), text, len);
	s_save(h);
	sysLogPrintf(LOG_NOTE, "CHAT: in <- 0x%08x (%u bytes)", from, len);
}

static void s_reassemble(u32 from, u64 msgId, u16 count, u16 seq, const u8 *chunk, u16 len)
{
	const u32 now = s_now();
	reassembly_t *slot = nullptr;
	for (s32 i = 0; i < REASSEMBLY_SLOTS; i++) {
		if (s_Reassembly[i].in_use && s_Reassembly[i].src_handle == from && s_Reassembly[i].msg_id == msgId) {
			slot = &s_Reassembly[i];
			break;
		}
	}
	if (!slot) {
		for (s32 i = 0; i < REASSEMBLY_SLOTS && !slot; i++) {
			if (!s_Reassembly[i].in_use) {
				slot = &s_Reassembly[i];
			}
		}
		if (!slot) {
			slot = &s_Reassembly[0];
			for (s32 i = 1; i < REASSEMBLY_SLOTS; i++) {
				if (now - s_Reassembly[i].last_recv_ms > now - slot->last_recv_ms) {
					slot = &s_Reassembly[i];
				}
			}
		}
		memset(slot, 0, sizeof(*slot));
		slot->in_use = 1;
		slot->src_handle = from;
		slot->msg_id = msgId;
		slot->expected_chunks = count;
	}
	slot->last_recv_ms = now;
	const u32 off = (u32)CHAT_CHUNK_MAX * seq;
	if (count != slot->expected_chunks || seq >= CHAT_MAX_CHUNKS || slot->chunk_present[seq]
			|| off + len > sizeof(slot->text)) {
		return;
	}
	memcpy(slot->text + off, chunk, len);
	slot->chunk_present[seq] = 1;
	slot->received_chunks++;
	if (seq == count - 1) {
		slot->total_text_len = off + len;
	}
	if (slot->received_chunks == slot->expected_chunks) {
		char text[512];
		const u32 total = slot->total_text_len < sizeof(text) ? slot->total_text_len : (u32)sizeof(text) - 1;
		memcpy(text, slot->text, total);
		text[total] = '\0';
		const u32 src = slot->src_handle;
		const u64 id = slot->msg_id;
		memset(slot, 0, sizeof(*slot));
		s_commitInbound(src, id, text, total);
	}
}

void chatReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)port;
	if (!data || len != CHAT_FRAME_SIZE || memcmp(data, "QVCHT", 5) != 0 || data[5] != CHAT_FRAME_VERSION
			|| data[6] != 0) {
		return;
	}
	const u32 from = peerRd32(data + 8);
	if (!from || !socialFriendByHandle(from) || socialBlockIsHandle(from)) {
		return;
	}
	const u64 msgId = peerRd64(data + 16);
	const u16 clen = peerRd16(data + 24);
	const u16 seq = peerRd16(data + 26);
	const u16 count = peerRd16(data + 28);
	if (clen > CHAT_CHUNK_MAX || count == 0 || count > CHAT_MAX_CHUNKS || seq >= count) {
		return;
	}
	if (!peerguardAllow(&s_Sources, addr, s_now(), SOURCE_WINDOW_MS, SOURCE_MAX_FRAMES)) {
		return;
	}
	const u8 *pub = data + 224;
	if (!socialHandleBindsPubkey(from, pub)) {
		return;
	}
	u8 msg[CHAT_SIGNED_SIZE + CHAT_TAG_SIZE];
	memcpy(msg, data, CHAT_SIGNED_SIZE);
	memcpy(msg + CHAT_SIGNED_SIZE, g_ChatDomainTag, CHAT_TAG_SIZE);
	if (ed25519Verify(data + 256, msg, sizeof(msg), pub) != 1 || socialFriendBindPubkey(from, pub) < 0) {
		return;
	}
	if (!s_rateAllow(from)) {
		return;
	}
	if (count == 1) {
		char text[CHAT_CHUNK_MAX + 1];
		memcpy(text, data + 32, clen);
		text[clen] = '\0';
		s_commitInbound(from, msgId, text, clen);
		return;
	}
	s_reassemble(from, msgId, count, seq, data + 32, clen);
}

static void s_onDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	chatReceiveDatagram(data, len, addr, port);
}

static void s_expireReassembly(void)
{
	const u32 now = s_now();
	for (s32 i = 0; i < REASSEMBLY_SLOTS; i++) {
		if (s_Reassembly[i].in_use && now - s_Reassembly[i].last_recv_ms > REASSEMBLY_TIMEOUT_MS) {
			memset(&s_Reassembly[i], 0, sizeof(s_Reassembly[i]));
		}
	}
}

// [SECTION] lifecycle

static void s_closeSocket(void)
{
	peerSockClose(&s_Net);
}

static void s_clearAll(void)
{
	memset(s_Histories, 0, sizeof(s_Histories));
	s_NumHistories = 0;
	memset(s_Reassembly, 0, sizeof(s_Reassembly));
	memset(s_Rate, 0, sizeof(s_Rate));
	memset(&s_Sources, 0, sizeof(s_Sources));
	s_NextMsgIdCounter = 0;
}

void chatInit(void)
{
	s_closeSocket();
	s_clearAll();
	s_Dir[0] = '\0';
	char social[512];
	snprintf(social, sizeof(social), "%s", s_dir());
	char *slash = strrchr(social, '/');
	if (slash) {
		*slash = '\0';
		platMkdirPrivate(social);
	}
	if (platMkdirPrivate(s_dir()) != 0) {
		sysLogPrintf(LOG_WARNING, "CHAT: could not create %s -- chat histories will not be kept", s_dir());
	}
	s_openSocket();
	for (s32 i = 0; i < socialFriendCount(); i++) {
		const social_friend_t *f = socialFriendAt(i);
		if (f && f->handle) {
			s_loadHistory(f->handle);
		}
	}
	s_LastFlushMs = s_now();
	sysLogPrintf(LOG_NOTE, "CHAT: ready histories=%d", s_NumHistories);
}

void chatShutdown(void)
{
	chatFlush();
	s_closeSocket();
}

void chatTick(void)
{
	if (!s_Net.ready) {
		return;
	}
	u8 buf[1024];
	platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_onDatagram, nullptr);
	s_expireReassembly();
	const u32 now = s_now();
	if (now - s_LastFlushMs >= FLUSH_INTERVAL_MS) {
		s_LastFlushMs = now;
		chatFlush();
	}
}

void chatResetForTest(void)
{
	s_closeSocket();
	s_clearAll();
	s_Dir[0] = '\0';
	g_ChatMsClock = s_defaultClock;
	g_ChatBindPort = CHAT_PORT;
	g_ChatPeerPort = CHAT_PORT;
}
