/*
 * The social store: who the local player is on the social network and who
 * their friends and blocked players are.
 *
 * A handle is a 32-bit name of a player; a connect code writes it as four
 * words (connectcode.h), which is what players exchange. The local handle
 * comes from the identity's public key: at start-up the key alone (the
 * bootstrap handle), once an agent is loaded the key followed by the
 * agent's name (at most 15 bytes), so one installation is one player per
 * agent. Without a key pair the handle comes from the device UUID.
 *
 * A signed frame carries its sender's handle and public key. The handle
 * binds the key when it is the key's bootstrap handle, or its agent-bound
 * handle for the name the frame carries or the name presence stored for
 * that friend. The first key a friend's frames bind is kept (trust on first
 * use); frames with another key are dropped from then on.
 *
 * The lists are kept in insertion order; a removal shifts the later entries
 * down. Every change that matters is written at once: the three files
 * "friends.json", "blocks.json" and "presence.json" in the "social" folder
 * of the home folder (owner-only), each replaced whole through a temporary
 * file. The readers take what they can from a damaged file: entries read
 * before the damage are kept.
 *
 * Index:
 *   [SECTION] state and helpers
 *   [SECTION] handles
 *   [SECTION] files: writing
 *   [SECTION] files: reading
 *   [SECTION] lifecycle
 *   [SECTION] friends
 *   [SECTION] blocks
 *   [SECTION] settings
 */
#include "social.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "connectcode.h"
#include "identity.h"
#include "peerguard.h"
#include "platform.h"
#include "sha256.h"
#include "system.h"

// [SECTION] state and helpers

// The project's own label (the protocol leaves its value to us): 20
// characters and a line feed, the same on every peer.
const u8 g_SocialHandleLabel[SOCIAL_HANDLE_LABEL_SIZE] = {
	'q', 'o', 'r', 'v', 'a', 'n', 'e', '-', 's', 'o', 'c', 'i', 'a', 'l', '-', 'h', 'd', 'l', '-', '1', '\n',
};

/* Last-seen times and endpoint lifetimes are kept in the files across runs and reboots: calendar seconds. */
static u64 s_wallSeconds(void)
{
	return platUnixSeconds();
}

u64 (*g_SocialUnixClock)(void) = s_wallSeconds;

static social_friend_t s_Friends[SOCIAL_MAX_FRIENDS];
static s32 s_NumFriends;
static social_block_t s_Blocks[SOCIAL_MAX_BLOCKS];
static s32 s_NumBlocks;
static u32 s_MyHandle;
static char s_MyConnectCode[96];
static char s_MyAgentName[16];
static s32 s_Visibility = SOCIAL_VIS_FRIENDS_ONLY;
static u32 s_NotifMask = SOCIAL_NOTIF_SOCIAL | SOCIAL_NOTIF_INVITES;
static s32 s_Ready;
static char s_Dir[512];

static const char *const kVisNames[3] = { "public", "friends_only", "appear_offline" };

/* Copies at most dstsize-1 bytes of src. */
static void s_copy(char *dst, size_t dstsize, const char *src)
{
	snprintf(dst, dstsize, "%s", src ? src : "");
}

namespace {

/* A name from outside, fit for a log line: control characters become '?'. */
struct LogSafe {
	char text[128];
	explicit LogSafe(const char *s)
	{
		size_t i = 0;
		for (; s && s[i] && i < sizeof(text) - 1; i++) {
			text[i] = (u8)s[i] < 0x20 || s[i] == 0x7f ? '?' : s[i];
		}
		text[i] = '\0';
	}
};

} // namespace

static const char *s_dir(void)
{
	if (!s_Dir[0]) {
		char home[480];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_Dir, sizeof(s_Dir), "%s/social", home);
	}
	return s_Dir;
}

static std::string s_filePath(const char *name)
{
	return std::string(s_dir()) + "/" + name;
}

// [SECTION] handles

u32 socialDeriveHandleFromBytes(const u8 *bytes, size_t len)
{
	sha256_ctx ctx;
	u8 digest[32];
	sha256Init(&ctx);
	if (bytes && len) {
		sha256Update(&ctx, bytes, len);
	}
	sha256Update(&ctx, g_SocialHandleLabel, sizeof(g_SocialHandleLabel));
	sha256Final(&ctx, digest);
	return (u32)digest[0] | (u32)digest[1] << 8 | (u32)digest[2] << 16 | (u32)digest[3] << 24;
}

u32 socialDeriveHandleFromPubkey(const u8 *pubkey)
{
	return pubkey ? socialDeriveHandleFromBytes(pubkey, 32) : 0;
}

u32 socialDeriveHandleFromPubkeyAgent(const u8 *pubkey, const char *agentName)
{
	if (!pubkey) {
		return 0;
	}
	if (!agentName || !agentName[0]) {
		return socialDeriveHandleFromPubkey(pubkey);
	}
	u8 buf[32 + 15];
	const size_t n = strnlen(agentName, 15);
	memcpy(buf, pubkey, 32);
	memcpy(buf + 32, agentName, n);
	return socialDeriveHandleFromBytes(buf, 32 + n);
}

s32 socialHandleBindsPubkeyForAgent(u32 handle, const u8 *pubkey, const char *agentName)
{
	if (!pubkey) {
		return 0;
	}
	if (handle == socialDeriveHandleFromPubkey(pubkey)) {
		return 1;
	}
	if (agentName && agentName[0] && handle == socialDeriveHandleFromPubkeyAgent(pubkey, agentName)) {
		return 1;
	}
	const social_friend_t *f = socialFriendByHandle(handle);
	if (f && f->agent_name[0] && handle == socialDeriveHandleFromPubkeyAgent(pubkey, f->agent_name)) {
		return 1;
	}
	return 0;
}

s32 socialHandleBindsPubkey(u32 handle, const u8 *pubkey)
{
	return socialHandleBindsPubkeyForAgent(handle, pubkey, nullptr);
}

/* The local handle for an agent name ("" for the bootstrap handle). */
static u32 s_localHandle(const char *agentName)
{
	if (const u8 *pub = identityGetPubkey()) {
		return socialDeriveHandleFromPubkeyAgent(pub, agentName);
	}
	const qv_identity_t *id = identityGet();
	static const u8 kZero[16] = {};
	if (id && memcmp(id->device_uuid, kZero, sizeof(kZero)) != 0) {
		return socialDeriveHandleFromBytes(id->device_uuid, sizeof(id->device_uuid));
	}
	return 0;
}

s32 socialEncodeHandle(u32 handle, char *out, s32 outsize)
{
	if (!out || outsize < CONNECTCODE_MIN_BUFSIZE) {
		return -1;
	}
	return connectCodeEncode(handle, out, outsize) < 0 ? -1 : 0;
}

s32 socialDecodeHandle(const char *code, u32 *outHandle)
{
	if (!code || !outHandle) {
		return -1;
	}
	u32 h = 0;
	if (connectCodeDecode(code, &h) != 0) {
		return -1;
	}
	*outHandle = h;
	return 0;
}

static void s_encodeMine(void)
{
	if (socialEncodeHandle(s_MyHandle, s_MyConnectCode, sizeof(s_MyConnectCode)) != 0) {
		s_copy(s_MyConnectCode, sizeof(s_MyConnectCode), "unknown");
	}
}

// [SECTION] files: writing

/* A JSON string of text: control characters dropped, quotes and
 * backslashes escaped; bytes that are not UTF-8 become U+FFFD (the readers
 * take only valid UTF-8). */
static std::string s_jsonString(const char *text)
{
	std::string clean;
	for (const char *p = text; p && *p; p++) {
		if ((u8)*p >= 0x20) {
			clean += *p;
		}
	}
	return nlohmann::json(clean).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/* A key's 32 bytes as 64 lowercase hex digits (the digest writer does the same for any 32 bytes). */
static std::string s_keyHex(const u8 *key)
{
	char hex[65];
	sha256ToHex(key, hex);
	return hex;
}

static std::string s_listFrame(const char *key, const std::vector<std::string> &rows)
{
	std::string t = "{\n  \"version\": 1,\n  \"" + std::string(key) + "\": [";
	for (size_t i = 0; i < rows.size(); i++) {
		t += (i ? ",\n    " : "\n    ") + rows[i];
	}
	t += "\n  ]\n}\n";
	return t;
}

static std::string s_friendsText(void)
{
	std::vector<std::string> rows;
	for (s32 i = 0; i < s_NumFriends; i++) {
		const social_friend_t &f = s_Friends[i];
		std::string r = "{\"code\": " + s_jsonString(f.connect_code) + ", \"agent\": " + s_jsonString(f.agent_name)
			+ ", \"nick\": " + s_jsonString(f.nickname) + ", \"handle\": " + std::to_string(f.handle)
			+ ", \"muted\": " + (f.muted ? "true" : "false") + ", \"lastSeen\": " + std::to_string(f.last_seen_unix);
		if (f.has_pubkey) {
			r += ", \"pubkey\": \"" + s_keyHex(f.pubkey) + "\"";
		}
		if (f.endpoint_ipv4 && f.endpoint_port) {
			r += ", \"endpoint\": {\"ipv4\": " + std::to_string(f.endpoint_ipv4) + ", \"port\": "
				+ std::to_string(f.endpoint_port) + ", \"ttl\": " + std::to_string(f.endpoint_ttl_unix) + "}";
		}
		rows.push_back(r + "}");
	}
	return s_listFrame("friends", rows);
}

static std::string s_blocksText(void)
{
	std::vector<std::string> rows;
	for (s32 i = 0; i < s_NumBlocks; i++) {
		const social_block_t &b = s_Blocks[i];
		rows.push_back("{\"code\": " + s_jsonString(b.connect_code) + ", \"agent\": " + s_jsonString(b.agent_name)
			+ ", \"handle\": " + std::to_string(b.handle) + "}");
	}
	return s_listFrame("blocks", rows);
}

static std::string s_presenceText(void)
{
	const s32 v = s_Visibility >= 0 && s_Visibility <= 2 ? s_Visibility : SOCIAL_VIS_FRIENDS_ONLY;
	return std::string("{\n  \"version\": 1,\n  \"visibility\": \"") + kVisNames[v] + "\",\n  \"notify\": {\"social\": "
		+ ((s_NotifMask & SOCIAL_NOTIF_SOCIAL) ? "true" : "false") + ", \"invites\": "
		+ ((s_NotifMask & SOCIAL_NOTIF_INVITES) ? "true" : "false") + "}\n}\n";
}

static void s_writeFile(const char *name, const std::string &text)
{
	const std::string path = s_filePath(name);
	if (platWriteFileAtomic(path.c_str(), text.data(), text.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "SOCIAL: failed to write %s", path.c_str());
	}
}

/* Set when a last-seen time or an endpoint changed in memory only: the files
 * catch up at the next save, or at socialSaveIfChanged. */
static bool s_Unsaved = false;

static void s_saveAll(void)
{
	s_Unsaved = false;
	s_writeFile("friends.json", s_friendsText());
	s_writeFile("blocks.json", s_blocksText());
	s_writeFile("presence.json", s_presenceText());
}

void socialSave(void)
{
	if (s_Ready) {
		s_saveAll();
	}
}

void socialSaveIfChanged(void)
{
	if (s_Ready && s_Unsaved) {
		s_saveAll();
	}
}

// [SECTION] files: reading

namespace {

/* Which file a reader walks. */
enum class FileKind { Friends, Blocks, Presence };

/* Numbers narrow to their field as the game's own readers do. */
s64 s_toS64(double v)
{
	return v >= -9.2e18 && v <= 9.2e18 ? (s64)v : 0;
}

bool s_isHex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

u8 s_hexValue(char c)
{
	return (u8)(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

/*
 * Walks the JSON events of one file. Each level of nesting is one frame:
 * the top object, the list, one entry, an entry's endpoint, presence's
 * notify object, or a value skipped whole. An entry is kept when its object
 * closes, so a file cut or damaged inside an entry keeps those before it.
 */
struct SocialSax : nlohmann::json_sax<nlohmann::json> {
	enum Frame { TOP, LIST, ENTRY, ENDPOINT, NOTIFY, SKIP };
	FileKind kind;
	std::vector<Frame> stack;
	std::string curKey;
	bool started = false;
	s32 read = 0;
	social_friend_t fr{};
	social_block_t bl{};

	explicit SocialSax(FileKind k) : kind(k) {}

	Frame top() const { return stack.back(); }

	// A scalar value of the current key, in the current frame.
	bool scalar(s64 num, bool isNum, bool b, bool isBool, const std::string *str)
	{
		if (!started || stack.empty()) {
			return false; // the text must begin with an object; nothing follows it
		}
		const Frame f = top();
		if (f == LIST) {
			return false; // elements must be objects: the list ends here
		}
		if (f == ENTRY && kind == FileKind::Friends) {
			if (str && curKey == "code") {
				s_copy(fr.connect_code, sizeof(fr.connect_code), str->c_str());
			} else if (str && curKey == "agent") {
				s_copy(fr.agent_name, sizeof(fr.agent_name), str->c_str());
			} else if (str && curKey == "nick") {
				s_copy(fr.nickname, sizeof(fr.nickname), str->c_str());
			} else if (isNum && curKey == "handle") {
				fr.handle = (u32)num;
			} else if (isBool && curKey == "muted") {
				fr.muted = b ? 1 : 0;
			} else if (isNum && curKey == "lastSeen") {
				fr.last_seen_unix = (u64)num;
			} else if (str && curKey == "pubkey") {
				bool hex = str->size() >= 64;
				for (size_t i = 0; hex && i < 64; i++) {
					hex = s_isHex((*str)[i]);
				}
				if (hex) {
					for (size_t i = 0; i < 32; i++) {
						fr.pubkey[i] = (u8)(s_hexValue((*str)[i * 2]) << 4 | s_hexValue((*str)[i * 2 + 1]));
					}
					fr.has_pubkey = 1;
				}
			}
		} else if (f == ENTRY && kind == FileKind::Blocks) {
			if (str && curKey == "code") {
				s_copy(bl.connect_code, sizeof(bl.connect_code), str->c_str());
			} else if (str && curKey == "agent") {
				s_copy(bl.agent_name, sizeof(bl.agent_name), str->c_str());
			} else if (isNum && curKey == "handle") {
				bl.handle = (u32)num;
			}
		} else if (f == ENDPOINT && isNum) {
			if (curKey == "ipv4") {
				fr.endpoint_ipv4 = (u32)num;
			} else if (curKey == "port") {
				fr.endpoint_port = (u16)num;
			} else if (curKey == "ttl") {
				fr.endpoint_ttl_unix = (u64)num;
			}
		} else if (f == NOTIFY && isBool && b) {
			if (curKey == "social") {
				s_NotifMask |= SOCIAL_NOTIF_SOCIAL;
			} else if (curKey == "invites") {
				s_NotifMask |= SOCIAL_NOTIF_INVITES;
			}
		} else if (f == TOP && kind == FileKind::Presence && str && curKey == "visibility") {
			s_Visibility = *str == "public" ? SOCIAL_VIS_PUBLIC
				: *str == "appear_offline" ? SOCIAL_VIS_APPEAR_OFFLINE : SOCIAL_VIS_FRIENDS_ONLY;
			read = 1;
		}
		return true;
	}

	bool null() override { return scalar(0, false, false, false, nullptr); }
	bool boolean(bool v) override { return scalar(0, false, v, true, nullptr); }
	bool number_integer(number_integer_t v) override { return scalar((s64)v, true, false, false, nullptr); }
	bool number_unsigned(number_unsigned_t v) override { return scalar((s64)v, true, false, false, nullptr); }
	bool number_float(number_float_t v, const string_t &) override
	{
		return scalar(s_toS64(v), true, false, false, nullptr);
	}
	bool string(string_t &v) override { return scalar(0, false, false, false, &v); }
	bool binary(binary_t &) override { return scalar(0, false, false, false, nullptr); }

	bool open(bool isObject)
	{
		if (!started) {
			if (!isObject) {
				return false;
			}
			started = true;
			stack.push_back(TOP);
			if (kind == FileKind::Friends) {
				memset(s_Friends, 0, sizeof(s_Friends));
				s_NumFriends = 0;
			} else if (kind == FileKind::Blocks) {
				memset(s_Blocks, 0, sizeof(s_Blocks));
				s_NumBlocks = 0;
			}
			return true;
		}
		if (stack.empty()) {
			return false;
		}
		const Frame f = top();
		const char *listKey = kind == FileKind::Friends ? "friends" : "blocks";
		if (f == TOP && !isObject && kind != FileKind::Presence && curKey == listKey) {
			stack.push_back(LIST);
		} else if (f == TOP && isObject && kind == FileKind::Presence && curKey == "notify") {
			s_NotifMask = 0;
			read = 1;
			stack.push_back(NOTIFY);
		} else if (f == LIST) {
			if (!isObject) {
				return false; // elements must be objects: the list ends here
			}
			fr = social_friend_t{};
			bl = social_block_t{};
			stack.push_back(ENTRY);
		} else if (f == ENTRY && isObject && kind == FileKind::Friends && curKey == "endpoint") {
			stack.push_back(ENDPOINT);
		} else {
			stack.push_back(SKIP);
		}
		curKey.clear();
		return true;
	}

	bool close()
	{
		if (stack.empty()) {
			return false;
		}
		const Frame f = top();
		stack.pop_back();
		if (f == ENTRY) {
			keepEntry();
		}
		curKey.clear();
		return true;
	}

	void keepEntry()
	{
		if (kind == FileKind::Friends) {
			if (!fr.connect_code[0] || s_NumFriends >= SOCIAL_MAX_FRIENDS) {
				return;
			}
			if (!fr.handle) {
				socialDecodeHandle(fr.connect_code, &fr.handle);
			}
			s_Friends[s_NumFriends++] = fr;
		} else {
			if (!bl.connect_code[0] || s_NumBlocks >= SOCIAL_MAX_BLOCKS) {
				return;
			}
			if (!bl.handle) {
				socialDecodeHandle(bl.connect_code, &bl.handle);
			}
			s_Blocks[s_NumBlocks++] = bl;
		}
		read++;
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
		return false; // what was kept so far stays
	}
};

s32 s_applyText(FileKind kind, const char *text, size_t len)
{
	if (!text) {
		return 0;
	}
	SocialSax sax(kind);
	nlohmann::json::sax_parse(text, text + len, &sax, nlohmann::json::input_format_t::json, false);
	return sax.read;
}

/* The file's text, or false when it is missing, unreadable or too large. */
bool s_readFile(const std::string &path, std::string *out)
{
	return peerReadFileCapped(path.c_str(), SOCIAL_FILE_MAX, out) != 0;
}

void s_loadFile(FileKind kind, const char *name)
{
	std::string text;
	if (s_readFile(s_filePath(name), &text)) {
		s_applyText(kind, text.data(), text.size());
	}
}

} // namespace

s32 socialFriendsApplyText(const char *text, size_t len)
{
	return s_applyText(FileKind::Friends, text, len);
}

s32 socialBlocksApplyText(const char *text, size_t len)
{
	return s_applyText(FileKind::Blocks, text, len);
}

s32 socialPresenceApplyText(const char *text, size_t len)
{
	return s_applyText(FileKind::Presence, text, len);
}

// [SECTION] lifecycle

void socialInit(void)
{
	if (s_Ready) {
		return;
	}
	memset(s_Friends, 0, sizeof(s_Friends));
	memset(s_Blocks, 0, sizeof(s_Blocks));
	s_NumFriends = 0;
	s_NumBlocks = 0;
	s_Visibility = SOCIAL_VIS_FRIENDS_ONLY;
	s_NotifMask = SOCIAL_NOTIF_SOCIAL | SOCIAL_NOTIF_INVITES;
	s_MyHandle = s_localHandle("");
	s_encodeMine();
	if (platMkdirPrivate(s_dir()) != 0) {
		sysLogPrintf(LOG_WARNING, "SOCIAL: could not create %s -- friends and settings will not be kept", s_dir());
	}
	s_loadFile(FileKind::Friends, "friends.json");
	s_loadFile(FileKind::Blocks, "blocks.json");
	s_loadFile(FileKind::Presence, "presence.json");
	s_Ready = 1;
	sysLogPrintf(LOG_NOTE, "SOCIAL: ready handle=0x%08x code=\"%s\" friends=%d blocks=%d vis=%s notify=0x%x",
		s_MyHandle, s_MyConnectCode, s_NumFriends, s_NumBlocks, kVisNames[s_Visibility], s_NotifMask);
}

void socialRebindToActiveAgent(const char *agentName)
{
	s_copy(s_MyAgentName, sizeof(s_MyAgentName), agentName && agentName[0] ? agentName : "Agent");
	const u32 old = s_MyHandle;
	char oldCode[sizeof(s_MyConnectCode)];
	memcpy(oldCode, s_MyConnectCode, sizeof(oldCode));
	s_MyHandle = s_localHandle(identityGetPubkey() ? s_MyAgentName : "");
	s_encodeMine();
	if (s_MyHandle != old) {
		sysLogPrintf(LOG_NOTE, "SOCIAL: rebind agent='%s' handle=0x%08x->0x%08x code=\"%s\"->\"%s\"",
			LogSafe(s_MyAgentName).text, old, s_MyHandle, oldCode, s_MyConnectCode);
	}
}

s32 socialIsReady(void)
{
	return s_Ready;
}

u32 socialMyHandle(void)
{
	return s_MyHandle;
}

const char *socialMyConnectCode(void)
{
	return s_MyConnectCode;
}

const char *socialMyAgentName(void)
{
	if (s_MyAgentName[0]) {
		return s_MyAgentName;
	}
	const char *name = identityGetActiveName();
	return name && name[0] ? name : "Agent";
}

void socialResetForTest(void)
{
	memset(s_Friends, 0, sizeof(s_Friends));
	memset(s_Blocks, 0, sizeof(s_Blocks));
	s_NumFriends = 0;
	s_NumBlocks = 0;
	s_MyHandle = 0;
	s_MyConnectCode[0] = '\0';
	s_MyAgentName[0] = '\0';
	s_Visibility = SOCIAL_VIS_FRIENDS_ONLY;
	s_NotifMask = SOCIAL_NOTIF_SOCIAL | SOCIAL_NOTIF_INVITES;
	s_Ready = 0;
	s_Unsaved = false;
	s_Dir[0] = '\0';
	g_SocialUnixClock = s_wallSeconds;
}

// [SECTION] friends

static social_friend_t *s_friendByCode(const char *code)
{
	if (!code || !code[0]) {
		return nullptr;
	}
	for (s32 i = 0; i < s_NumFriends; i++) {
		if (strcmp(s_Friends[i].connect_code, code) == 0) {
			return &s_Friends[i];
		}
	}
	return nullptr;
}

static social_friend_t *s_friendByHandle(u32 handle)
{
	for (s32 i = 0; i < s_NumFriends; i++) {
		if (s_Friends[i].handle == handle) {
			return &s_Friends[i];
		}
	}
	return nullptr;
}

static void s_friendRemoveAt(s32 idx)
{
	memmove(&s_Friends[idx], &s_Friends[idx + 1], (size_t)(s_NumFriends - idx - 1) * sizeof(s_Friends[0]));
	s_NumFriends--;
	memset(&s_Friends[s_NumFriends], 0, sizeof(s_Friends[0]));
}

s32 socialFriendCount(void)
{
	return s_NumFriends;
}

const social_friend_t *socialFriendAt(s32 idx)
{
	return idx >= 0 && idx < s_NumFriends ? &s_Friends[idx] : nullptr;
}

const social_friend_t *socialFriendByCode(const char *code)
{
	return s_friendByCode(code);
}

const social_friend_t *socialFriendByHandle(u32 handle)
{
	return s_friendByHandle(handle);
}

s32 socialFriendAdd(const char *code, const char *agentName)
{
	if (!s_Ready || !code || !code[0] || s_NumFriends >= SOCIAL_MAX_FRIENDS) {
		return -1;
	}
	u32 handle = 0;
	if (socialDecodeHandle(code, &handle) != 0) {
		return -1;
	}
	if (handle == s_MyHandle) {
		sysLogPrintf(LOG_NOTE, "SOCIAL: refused self-friend (handle 0x%08x)", handle);
		return -1;
	}
	if (social_friend_t *f = s_friendByHandle(handle)) {
		if (agentName && agentName[0]) {
			s_copy(f->agent_name, sizeof(f->agent_name), agentName);
		}
		s_saveAll();
		return 0;
	}
	social_friend_t *f = &s_Friends[s_NumFriends++];
	memset(f, 0, sizeof(*f));
	s_copy(f->connect_code, sizeof(f->connect_code), code);
	s_copy(f->agent_name, sizeof(f->agent_name), agentName);
	f->handle = handle;
	s_saveAll();
	sysLogPrintf(LOG_NOTE, "SOCIAL: friend added handle=0x%08x agent=\"%s\"", handle, LogSafe(f->agent_name).text);
	return 1;
}

s32 socialFriendRemove(const char *code)
{
	if (!s_Ready) {
		return 0;
	}
	social_friend_t *f = s_friendByCode(code);
	if (!f) {
		return 0;
	}
	s_friendRemoveAt((s32)(f - s_Friends));
	s_saveAll();
	return 1;
}

s32 socialFriendSetNickname(const char *code, const char *nickname)
{
	social_friend_t *f = s_Ready ? s_friendByCode(code) : nullptr;
	if (!f) {
		return 0;
	}
	s_copy(f->nickname, sizeof(f->nickname), nickname);
	s_saveAll();
	return 1;
}

s32 socialFriendSetMuted(const char *code, s32 muted)
{
	social_friend_t *f = s_Ready ? s_friendByCode(code) : nullptr;
	if (!f) {
		return 0;
	}
	f->muted = muted ? 1 : 0;
	s_saveAll();
	return 1;
}

s32 socialFriendUpdateAgentName(const char *code, const char *agentName)
{
	social_friend_t *f = s_Ready && agentName ? s_friendByCode(code) : nullptr;
	if (!f) {
		return 0;
	}
	char name[sizeof(f->agent_name)];
	s_copy(name, sizeof(name), agentName);
	// A friend's every frame carries the name: only a new one is worth three synced files on the main thread.
	if (strcmp(name, f->agent_name) == 0) {
		return 1;
	}
	memcpy(f->agent_name, name, sizeof(name));
	s_saveAll();
	return 1;
}

s32 socialFriendTouchSeen(const char *code)
{
	social_friend_t *f = s_Ready ? s_friendByCode(code) : nullptr;
	if (!f) {
		return 0;
	}
	f->last_seen_unix = g_SocialUnixClock();
	s_Unsaved = true;
	return 1;
}

s32 socialFriendBindPubkey(u32 handle, const u8 *pubkey)
{
	social_friend_t *f = s_Ready && pubkey ? s_friendByHandle(handle) : nullptr;
	if (!f) {
		return 0;
	}
	if (f->has_pubkey) {
		return memcmp(f->pubkey, pubkey, sizeof(f->pubkey)) == 0 ? 1 : -1;
	}
	memcpy(f->pubkey, pubkey, sizeof(f->pubkey));
	f->has_pubkey = 1;
	s_saveAll();
	sysLogPrintf(LOG_NOTE, "SOCIAL: TOFU bind pubkey for handle=0x%08x agent=\"%s\"", handle,
		LogSafe(f->agent_name).text);
	return 1;
}

s32 socialFriendUpdateEndpoint(u32 handle, u32 ipv4, u16 port, u32 ttlSeconds)
{
	social_friend_t *f = s_Ready ? s_friendByHandle(handle) : nullptr;
	if (!f) {
		return 0;
	}
	f->endpoint_ipv4 = ipv4;
	f->endpoint_port = port;
	f->endpoint_ttl_unix = ipv4 && port && ttlSeconds ? g_SocialUnixClock() + ttlSeconds : 0;
	s_Unsaved = true;
	return 1;
}

s32 socialFriendGetEndpoint(u32 handle, u32 *outIpv4, u16 *outPort)
{
	const social_friend_t *f = s_Ready ? s_friendByHandle(handle) : nullptr;
	if (!f || !f->endpoint_ipv4 || !f->endpoint_port || g_SocialUnixClock() >= f->endpoint_ttl_unix) {
		return 0;
	}
	if (outIpv4) {
		*outIpv4 = f->endpoint_ipv4;
	}
	if (outPort) {
		*outPort = f->endpoint_port;
	}
	return 1;
}

void socialFormatDisplay(const social_friend_t *f, char *out, s32 outsize)
{
	if (!out || outsize <= 0) {
		return;
	}
	if (!f) {
		out[0] = '\0';
	} else if (f->nickname[0]) {
		snprintf(out, (size_t)outsize, "%s: %s", f->nickname, f->agent_name);
	} else if (f->agent_name[0]) {
		snprintf(out, (size_t)outsize, "%s", f->agent_name);
	} else {
		snprintf(out, (size_t)outsize, "%s", f->connect_code);
	}
}

// [SECTION] blocks

s32 socialBlockCount(void)
{
	return s_NumBlocks;
}

const social_block_t *socialBlockAt(s32 idx)
{
	return idx >= 0 && idx < s_NumBlocks ? &s_Blocks[idx] : nullptr;
}

static s32 s_blockIndexByCode(const char *code)
{
	if (!code || !code[0]) {
		return -1;
	}
	for (s32 i = 0; i < s_NumBlocks; i++) {
		if (strcmp(s_Blocks[i].connect_code, code) == 0) {
			return i;
		}
	}
	return -1;
}

s32 socialBlockIs(const char *code)
{
	return s_blockIndexByCode(code) >= 0 ? 1 : 0;
}

s32 socialBlockIsHandle(u32 handle)
{
	for (s32 i = 0; i < s_NumBlocks; i++) {
		if (s_Blocks[i].handle == handle) {
			return 1;
		}
	}
	return 0;
}

s32 socialBlockAdd(const char *code, const char *agentName)
{
	if (!s_Ready || !code || !code[0] || s_NumBlocks >= SOCIAL_MAX_BLOCKS) {
		return -1;
	}
	u32 handle = 0;
	if (socialDecodeHandle(code, &handle) != 0) {
		return -1;
	}
	if (socialBlockIsHandle(handle)) {
		return 0;
	}
	// The blocked player stops being a friend, however their code was
	// spelt when they were added.
	for (s32 i = s_NumFriends - 1; i >= 0; i--) {
		if (s_Friends[i].handle == handle || strcmp(s_Friends[i].connect_code, code) == 0) {
			s_friendRemoveAt(i);
		}
	}
	social_block_t *b = &s_Blocks[s_NumBlocks++];
	memset(b, 0, sizeof(*b));
	s_copy(b->connect_code, sizeof(b->connect_code), code);
	s_copy(b->agent_name, sizeof(b->agent_name), agentName);
	b->handle = handle;
	s_saveAll();
	sysLogPrintf(LOG_NOTE, "SOCIAL: blocked handle=0x%08x agent=\"%s\"", handle, LogSafe(b->agent_name).text);
	return 1;
}

s32 socialBlockRemove(const char *code)
{
	if (!s_Ready) {
		return 0;
	}
	const s32 idx = s_blockIndexByCode(code);
	if (idx < 0) {
		return 0;
	}
	memmove(&s_Blocks[idx], &s_Blocks[idx + 1], (size_t)(s_NumBlocks - idx - 1) * sizeof(s_Blocks[0]));
	s_NumBlocks--;
	memset(&s_Blocks[s_NumBlocks], 0, sizeof(s_Blocks[0]));
	s_saveAll();
	return 1;
}

// [SECTION] settings

s32 socialVisibilityGet(void)
{
	return s_Visibility;
}

void socialVisibilitySet(s32 v)
{
	if (v < 0 || v > SOCIAL_VIS_APPEAR_OFFLINE || v == s_Visibility) {
		return;
	}
	s_Visibility = v;
	if (s_Ready) {
		s_writeFile("presence.json", s_presenceText());
	}
}

u32 socialNotifMaskGet(void)
{
	return s_NotifMask;
}

void socialNotifMaskSet(u32 mask)
{
	if (mask == s_NotifMask) {
		return;
	}
	s_NotifMask = mask;
	if (s_Ready) {
		s_writeFile("presence.json", s_presenceText());
	}
}

s32 socialNotifIsSet(u32 category)
{
	return (category & s_NotifMask) != 0 ? 1 : 0;
}
