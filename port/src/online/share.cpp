/*
 * The share service: what friends offer each other, and fetching it.
 *
 * Once a minute the tick sends every friend with a known endpoint up to
 * three signed QVSHR frames on UDP 27109: the listening room's track list
 * while this player hosts one, the mods this player marked public, and the
 * lifetime statistics. Friends' announcements fill the aggregate of their
 * public mods and their statistics, which live in memory only until the
 * next shareInit; a host's track list fills the listening room of a player
 * who follows that host. A friend's request for one of our public mods is
 * answered through the peer file transfer: an archive mod as it is, a
 * folder mod packed first into "social/outbox/mods/<id>.qvmod". A request
 * we send tells the file transfer to install and enable that friend's
 * archive of the mod without a prompt.
 *
 * Frame: magic, version 1, kind, 0, sender, target, sequence, payload
 * length L (at most 1,024), the payload, the sender's public key and the
 * signature over the first 54 + L bytes and the domain tag; 118 + L bytes.
 *
 * A received frame passes, in this order: size, magic, version and length;
 * a sender who is a friend and not blocked, and a target that is us; an
 * allowance per source address (before any signature work); the handle
 * binding the carried key, the signature and the key bound on first use;
 * then one frame per 5 s per sender and kind, counted on verified frames
 * only (a stranger who knows a friend's handle cannot use up that friend's
 * allowance, and the three broadcasts that leave a sender together all
 * pass).
 *
 * The own public list is "social/mod-public.json", rewritten whole (temp
 * file, then rename) on every change.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] public list file
 *   [SECTION] public list
 *   [SECTION] socket and sending
 *   [SECTION] receiving
 *   [SECTION] mod requests
 *   [SECTION] broadcasts and tick
 *   [SECTION] interface
 */
#include "share.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ed25519.h"
#include "filetransfer.h"
#include "identity.h"
#include "listenroom.h"
#include "modmgr.h"
#include "modpack_qvmod.h"
#include "net_platform.h"
#include "peerguard.h"
#include "platform.h"
#include "playerstats.h"
#include "presence.h"
#include "social.h"
#include "system.h"

extern "C" {
/* The packer lives in the mods library, which not every program carries
 * (the core's tests and tools): without it a folder mod cannot be offered. */
s32 modpackQvmodFromFolder(const char *src_folder, const char *out_path) __attribute__((weak));
const char *modpackQvmodLastError(void) __attribute__((weak));
}

// [SECTION] state

// The project's own share domain tag (the protocol leaves its value to us):
// 11 ASCII bytes, the same on every peer.
const u8 g_ShareDomainTag[SHARE_TAG_SIZE] = { 'q', 'v', '-', 's', 'h', 'a', 'r', 'e', '-', 'v', '1' };

static u32 s_defaultClock(void)
{
	return platMilliseconds();
}

u32 (*g_ShareMsClock)(void) = s_defaultClock;
u16 g_ShareBindPort = SHARE_PORT;
u16 g_SharePeerPort = SHARE_PORT;

#define RATE_WINDOW_MS 5000u
/* One bucket per sender and kind: four kinds of up to 128 friends. */
#define RATE_BUCKETS 512
/* Per source address: friends send three frames a minute each, so this is
 * already a crowd behind one address. */
#define SOURCE_WINDOW_MS 1000u
#define SOURCE_MAX_FRAMES 32u
/* Datagrams read per tick at most, as for presence: a flood never holds
 * the frame, and what waits is read next frame. */
#define DRAIN_MAX 1024u

namespace {

struct rate_bucket_t {
	u32 handle;
	u32 last_recv_ms;
	u8 kind;
	u8 in_use;
};

} // namespace

static mod_public_entry_t s_MyPublicMods[SHARE_MAX_PUBLIC];
static s32 s_NumMyPublicMods;
static share_mod_entry_t s_AggregateMods[SHARE_MAX_AGGREGATE];
static s32 s_NumAggregateMods;
static share_profile_t s_Profiles[SHARE_MAX_PROFILES];
static s32 s_NumProfiles;
static rate_bucket_t s_RateBuckets[RATE_BUCKETS];
static peerguard_t s_Sources;
static peersock_t s_Net = { -1, 0, 0 };
static u32 s_NextSeq;
static u32 s_LastBroadcastMs;
static s32 s_Broadcasted;
static s32 s_SocketWarned;
/* Closed until shareInit (the hub coming online): the main tick runs from
 * the first frame, also with "--no-net". */
static s32 s_Open;
static char s_Path[600];

static u32 s_now(void)
{
	return g_ShareMsClock();
}

s32 shareModIdIsSafe(const char *id)
{
	if (!id) {
		return 0;
	}
	const size_t n = strnlen(id, 64);
	if (n < 1 || n > 63 || id[0] == '.' || id[n - 1] == '.') {
		return 0;
	}
	for (size_t i = 0; i < n; i++) {
		const char c = id[i];
		const s32 ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
			|| c == '.' || c == '_';
		if (!ok || (c == '.' && id[i + 1] == '.')) {
			return 0;
		}
	}
	return 1;
}

/* Outside text for a log line: control bytes become '?'. */
static void s_logText(char *dst, size_t cap, const char *src)
{
	peerCopyCut(dst, cap, src, cap - 1);
	for (char *p = dst; *p; p++) {
		if ((u8)*p < 0x20 || *p == 0x7f) {
			*p = '?';
		}
	}
}

// [SECTION] public list file

const char *sharePublicListPath(void)
{
	if (!s_Path[0]) {
		char home[480];
		sysGetHomePath(home, sizeof(home));
		snprintf(s_Path, sizeof(s_Path), "%s/social/mod-public.json", home);
	}
	return s_Path;
}

/* Length of the UTF-8 sequence at p (at most n bytes), 0 when it is not one. */
static size_t s_utf8Len(const u8 *p, size_t n)
{
	size_t len;
	u32 min;
	if (p[0] < 0x80) {
		return 1;
	} else if ((p[0] & 0xe0) == 0xc0) {
		len = 2;
		min = 0x80;
	} else if ((p[0] & 0xf0) == 0xe0) {
		len = 3;
		min = 0x800;
	} else if ((p[0] & 0xf8) == 0xf0) {
		len = 4;
		min = 0x10000;
	} else {
		return 0;
	}
	if (len > n) {
		return 0;
	}
	u32 cp = p[0] & (0x7f >> len);
	for (size_t i = 1; i < len; i++) {
		if ((p[i] & 0xc0) != 0x80) {
			return 0;
		}
		cp = cp << 6 | (p[i] & 0x3f);
	}
	return cp >= min && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff) ? len : 0;
}

/* A JSON string: the short escapes, other control bytes as \u00XX, and a
 * byte that does not start valid UTF-8 as U+FFFD, so any JSON reader takes
 * the file. */
static void s_jsonString(std::string *out, const char *s)
{
	*out += '"';
	const size_t n = strlen(s);
	for (size_t i = 0; i < n;) {
		const u8 c = (u8)s[i];
		switch (c) {
		case '\b': *out += "\\b"; break;
		case '\t': *out += "\\t"; break;
		case '\n': *out += "\\n"; break;
		case '\f': *out += "\\f"; break;
		case '\r': *out += "\\r"; break;
		case '"': *out += "\\\""; break;
		case '\\': *out += "\\\\"; break;
		default:
			if (c < 0x20) {
				char esc[8];
				snprintf(esc, sizeof(esc), "\\u%04x", c);
				*out += esc;
			} else if (c < 0x80) {
				*out += (char)c;
			} else {
				const size_t len = s_utf8Len((const u8 *)s + i, n - i);
				if (!len) {
					*out += "\xef\xbf\xbd";
					i++;
					continue;
				}
				out->append(s + i, len);
				i += len;
				continue;
			}
			break;
		}
		i++;
	}
	*out += '"';
}

/* A failed write leaves the list in memory; the next change tries again. */
static void s_saveMyPublicMods(void)
{
	std::string t = "{\n  \"version\": 1,\n  \"mods\": [\n";
	for (s32 i = 0; i < s_NumMyPublicMods; i++) {
		const mod_public_entry_t &e = s_MyPublicMods[i];
		t += "    { \"id\": ";
		s_jsonString(&t, e.mod_id);
		t += ", \"name\": ";
		s_jsonString(&t, e.display_name);
		t += ", \"version\": ";
		s_jsonString(&t, e.version);
		t += ", \"size\": " + std::to_string(e.size_bytes) + " }";
		t += i + 1 < s_NumMyPublicMods ? ",\n" : "\n";
	}
	t += "  ]\n}\n";
	char dir[600];
	snprintf(dir, sizeof(dir), "%s", sharePublicListPath());
	char *slash = strrchr(dir, '/');
	if (slash) {
		*slash = '\0';
		platMkdirPrivate(dir);
	}
	if (platWriteFileAtomic(sharePublicListPath(), t.data(), t.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "SHARE: failed to write %s -- the public mods list is kept in memory only",
			sharePublicListPath());
	}
}

static s32 s_publicIndex(const char *id)
{
	for (s32 i = 0; i < s_NumMyPublicMods; i++) {
		if (strcmp(s_MyPublicMods[i].mod_id, id) == 0) {
			return i;
		}
	}
	return -1;
}

static u32 s_jsonU32(const nlohmann::json &v)
{
	if (v.is_number_unsigned()) {
		const u64 n = v.get<u64>();
		return n > 0xffffffffull ? 0xffffffffu : (u32)n;
	}
	if (v.is_number_integer()) {
		return 0;
	}
	if (v.is_number_float()) {
		const double d = v.get<double>();
		return d >= 0 && d <= 4294967295.0 ? (u32)d : 0;
	}
	return 0;
}

static void s_jsonText(const nlohmann::json &obj, const char *key, char *out, size_t cap, size_t maxlen)
{
	out[0] = '\0';
	const auto it = obj.find(key);
	if (it != obj.end() && it->is_string()) {
		const std::string &s = it->get_ref<const std::string &>();
		peerCopyCut(out, cap, s.c_str(), maxlen);
	}
}

s32 sharePublicListApplyText(const char *text, u32 len)
{
	memset(s_MyPublicMods, 0, sizeof(s_MyPublicMods));
	s_NumMyPublicMods = 0;
	if (!text || !len) {
		return 0;
	}
	const nlohmann::json doc = nlohmann::json::parse(text, text + len, nullptr, false);
	if (!doc.is_object()) {
		sysLogPrintf(LOG_WARNING, "SHARE: %s is not a JSON object -- no mods are public until one is flagged again",
			sharePublicListPath());
		return 0;
	}
	const auto mods = doc.find("mods");
	if (mods == doc.end() || !mods->is_array()) {
		return 0;
	}
	for (const nlohmann::json &m : *mods) {
		if (s_NumMyPublicMods >= SHARE_MAX_PUBLIC) {
			break;
		}
		if (!m.is_object()) {
			continue;
		}
		mod_public_entry_t e;
		memset(&e, 0, sizeof(e));
		s_jsonText(m, "id", e.mod_id, sizeof(e.mod_id), 63);
		if (!shareModIdIsSafe(e.mod_id) || s_publicIndex(e.mod_id) >= 0) {
			continue;
		}
		s_jsonText(m, "name", e.display_name, sizeof(e.display_name), 63);
		s_jsonText(m, "version", e.version, sizeof(e.version), 15);
		const auto size = m.find("size");
		e.size_bytes = size != m.end() ? s_jsonU32(*size) : 0;
		s_MyPublicMods[s_NumMyPublicMods++] = e;
	}
	return s_NumMyPublicMods;
}

static void s_loadMyPublicMods(void)
{
	memset(s_MyPublicMods, 0, sizeof(s_MyPublicMods));
	s_NumMyPublicMods = 0;
	std::string text;
	if (peerReadFileCapped(sharePublicListPath(), SHARE_PUBLIC_FILE_MAX, &text)) {
		sharePublicListApplyText(text.data(), (u32)text.size());
	}
}

// [SECTION] public list

static const modinfo *s_validMod(const char *id)
{
	const modinfo *m = modmgrFindMod(id);
	return m && m->valid ? m : nullptr;
}

s32 shareModPublicAdd(const char *mod_id, const char *display_name, const char *version, u32 size_bytes)
{
	if (!shareModIdIsSafe(mod_id)) {
		return -1;
	}
	if (s_publicIndex(mod_id) >= 0) {
		return 0;
	}
	const modinfo *m = s_validMod(mod_id);
	if (!m || s_NumMyPublicMods >= SHARE_MAX_PUBLIC) {
		return -1;
	}
	mod_public_entry_t *e = &s_MyPublicMods[s_NumMyPublicMods++];
	memset(e, 0, sizeof(*e));
	peerCopyCut(e->mod_id, sizeof(e->mod_id), mod_id, 63);
	peerCopyCut(e->display_name, sizeof(e->display_name), display_name && display_name[0] ? display_name : m->name, 63);
	peerCopyCut(e->version, sizeof(e->version), version && version[0] ? version : m->version, 15);
	e->size_bytes = size_bytes ? size_bytes : m->size_bytes;
	s_saveMyPublicMods();
	return 1;
}

s32 shareModPublicRemove(const char *mod_id)
{
	const s32 i = mod_id ? s_publicIndex(mod_id) : -1;
	if (i < 0) {
		return 0;
	}
	memmove(&s_MyPublicMods[i], &s_MyPublicMods[i + 1],
		sizeof(s_MyPublicMods[0]) * (size_t)(s_NumMyPublicMods - i - 1));
	s_NumMyPublicMods--;
	memset(&s_MyPublicMods[s_NumMyPublicMods], 0, sizeof(s_MyPublicMods[0]));
	s_saveMyPublicMods();
	return 1;
}

s32 shareModPublicCount(void)
{
	return s_NumMyPublicMods;
}

const char *shareModPublicIdAt(s32 idx)
{
	return idx >= 0 && idx < s_NumMyPublicMods ? s_MyPublicMods[idx].mod_id : nullptr;
}

const char *shareModPublicNameAt(s32 idx)
{
	return idx >= 0 && idx < s_NumMyPublicMods ? s_MyPublicMods[idx].display_name : nullptr;
}

s32 shareModPublicIs(const char *mod_id)
{
	return mod_id && s_publicIndex(mod_id) >= 0;
}

// [SECTION] socket and sending

static s32 s_ensureSocket(void)
{
	if (s_Net.ready) {
		return 1;
	}
	if (!s_Open) {
		return 0;
	}
	// No address reuse, as for presence: a second game on this machine
	// moves to a free port instead of sharing this one.
	const s32 sock = platUdpOpenService(peerBindAddress(), g_ShareBindPort, PLAT_UDP_FALLBACK_PORT, &s_Net.port);
	if (sock < 0) {
		if (!s_SocketWarned) {
			s_SocketWarned = 1;
			sysLogPrintf(LOG_WARNING, "SHARE: could not open a UDP socket -- friends will not see public mods");
		}
		return 0;
	}
	s_Net.fd = sock;
	s_Net.ready = 1;
	sysLogPrintf(LOG_NOTE, "SHARE: socket bound on UDP %u", s_Net.port);
	return 1;
}

/* The presence service's confirmed address of the friend, else the
 * store's endpoint while valid (host order). */
static s32 s_resolveFriendEndpoint(u32 handle, u32 *ipHost)
{
	const presence_peer_t *p = presencePeerByHandle(handle);
	if (p && p->cached_ipv4) {
		*ipHost = p->cached_ipv4;
		return 1;
	}
	u32 a = 0;
	if (socialFriendGetEndpoint(handle, &a, nullptr) && a) {
		*ipHost = a;
		return 1;
	}
	return 0;
}

/* 1 when the frame went out. */
static s32 s_sendFrameTo(u8 kind, u32 target, const u8 *payload, u32 len, u32 ipHost)
{
	if (!s_Net.ready || len > SHARE_PAYLOAD_MAX) {
		return 0;
	}
	const u8 *pub = identityGetPubkey();
	if (!pub) {
		return 0;
	}
	u8 frame[SHARE_FRAME_MAX + SHARE_TAG_SIZE];
	memcpy(frame, "QVSHR", 5);
	frame[5] = SHARE_FRAME_VERSION;
	frame[6] = kind;
	frame[7] = 0;
	peerWr32(frame + 8, socialMyHandle());
	peerWr32(frame + 12, target);
	peerWr32(frame + 16, s_NextSeq++);
	peerWr16(frame + 20, (u16)len);
	if (len) {
		memcpy(frame + SHARE_HEADER_SIZE, payload, len);
	}
	memcpy(frame + SHARE_HEADER_SIZE + len, pub, 32);
	// The tag goes where the signature will be while signing: the signed
	// message is the first 54 + L bytes followed by it.
	const u32 body = SHARE_HEADER_SIZE + len + 32;
	memcpy(frame + body, g_ShareDomainTag, SHARE_TAG_SIZE);
	u8 sig[64];
	if (identitySign(frame, body + SHARE_TAG_SIZE, sig) != 1) {
		sysLogPrintf(LOG_WARNING, "SHARE: failed to sign outbound frame");
		return 0;
	}
	memcpy(frame + body, sig, 64);
	const u32 total = body + 64;
	return platUdpSendTo(s_Net.fd, peerHostToNet(ipHost), g_SharePeerPort, frame, total) == (s32)total;
}

/* One frame to each friend whose endpoint resolves; the count sent. */
static s32 s_broadcastToFriends(u8 kind, const u8 *payload, u32 len)
{
	s32 sent = 0;
	for (s32 i = 0; i < socialFriendCount(); i++) {
		const social_friend_t *f = socialFriendAt(i);
		u32 ip;
		if (f && f->handle && !socialBlockIsHandle(f->handle) && s_resolveFriendEndpoint(f->handle, &ip)) {
			sent += s_sendFrameTo(kind, f->handle, payload, len, ip);
		}
	}
	return sent;
}

// [SECTION] receiving

/* One frame per 5 s per sender and kind. */
static s32 s_rateLimitAllow(u32 handle, u8 kind)
{
	const u32 now = s_now();
	rate_bucket_t *victim = nullptr;
	for (s32 i = 0; i < RATE_BUCKETS; i++) {
		rate_bucket_t *b = &s_RateBuckets[i];
		if (b->in_use && b->handle == handle && b->kind == kind) {
			if (now - b->last_recv_ms < RATE_WINDOW_MS) {
				return 0;
			}
			b->last_recv_ms = now;
			return 1;
		}
		if (!b->in_use) {
			if (!victim || victim->in_use) {
				victim = b;
			}
		} else if (!victim || (victim->in_use && now - b->last_recv_ms > now - victim->last_recv_ms)) {
			victim = b;
		}
	}
	victim->in_use = 1;
	victim->handle = handle;
	victim->kind = kind;
	victim->last_recv_ms = now;
	return 1;
}

/* A length-prefixed text of the payload: 1 with it cut to maxlen in out
 * and *off moved past it, 0 when it does not fit. */
static s32 s_readText(const u8 *p, u32 len, u32 *off, char *out, size_t cap, size_t maxlen)
{
	if (*off >= len) {
		return 0;
	}
	const u32 n = p[*off];
	if (*off + 1 + n > len) {
		return 0;
	}
	const size_t keep = n < maxlen ? n : maxlen;
	const size_t fit = keep < cap - 1 ? keep : cap - 1;
	memcpy(out, p + *off + 1, fit);
	out[fit] = '\0';
	*off += 1 + n;
	return 1;
}

static void s_onListeningRoomManifest(u32 sender, const u8 *p, u32 len)
{
	if (len < 1) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "SHARE: lr manifest from 0x%08x tracks=%u", sender, p[0]);
	lr_track_t tracks[LR_MAX_TRACKS];
	memset(tracks, 0, sizeof(tracks));
	s32 n = 0;
	s32 current = -1;
	u32 off = 1;
	for (u32 i = 0; i < p[0] && n < LR_MAX_TRACKS; i++) {
		lr_track_t t;
		memset(&t, 0, sizeof(t));
		if (!s_readText(p, len, &off, t.track_id, sizeof(t.track_id), 63)
				|| !s_readText(p, len, &off, t.display_name, sizeof(t.display_name), 63) || off + 5 > len) {
			break;
		}
		t.duration_ms = peerRd32(p + off);
		const u8 playing = p[off + 4];
		off += 5;
		if (playing && current < 0) {
			current = n;
		}
		tracks[n++] = t;
	}
	listeningRoomApplyHostTracks(sender, tracks, n, current);
}

static void s_onPublicMods(u32 sender, const u8 *p, u32 len)
{
	if (len < 1) {
		return;
	}
	const u32 now = s_now();
	u32 off = 1;
	for (u32 i = 0; i < p[0]; i++) {
		char id[64], name[64], version[16];
		if (!s_readText(p, len, &off, id, sizeof(id), 63) || !s_readText(p, len, &off, name, sizeof(name), 63)
				|| !s_readText(p, len, &off, version, sizeof(version), 15) || off + 5 > len) {
			break;
		}
		const u32 size = peerRd32(p + off);
		const u8 hasHash = p[off + 4];
		off += 5;
		if (hasHash) {
			if (off + 32 > len) {
				break;
			}
			off += 32;
		}
		// Ids go back to the owner in a request and name files there: an
		// unsafe one could never be fetched, so it is not listed.
		if (!shareModIdIsSafe(id)) {
			continue;
		}
		share_mod_entry_t *e = nullptr;
		for (s32 k = 0; k < s_NumAggregateMods; k++) {
			if (s_AggregateMods[k].owner_handle == sender && strcmp(s_AggregateMods[k].mod_id, id) == 0) {
				e = &s_AggregateMods[k];
				break;
			}
		}
		if (!e) {
			if (s_NumAggregateMods >= SHARE_MAX_AGGREGATE) {
				continue;
			}
			e = &s_AggregateMods[s_NumAggregateMods++];
			memset(e, 0, sizeof(*e));
			e->owner_handle = sender;
			memcpy(e->mod_id, id, sizeof(id));
		}
		memcpy(e->display_name, name, sizeof(name));
		memcpy(e->version, version, sizeof(version));
		e->size_bytes = size;
		e->last_seen_ms = now;
	}
	sysLogPrintf(LOG_NOTE, "SHARE: mods manifest from 0x%08x (now %d aggregate)", sender, s_NumAggregateMods);
}

static void s_onProfileStats(u32 sender, const u8 *p, u32 len)
{
	if (len < 16) {
		return;
	}
	share_profile_t *pr = (share_profile_t *)shareProfileFor(sender);
	if (!pr) {
		if (s_NumProfiles >= SHARE_MAX_PROFILES) {
			return;
		}
		pr = &s_Profiles[s_NumProfiles++];
		memset(pr, 0, sizeof(*pr));
		pr->owner_handle = sender;
	}
	pr->kills = peerRd32(p);
	pr->deaths = peerRd32(p + 4);
	pr->missions_completed = peerRd32(p + 8);
	pr->last_seen_ms = s_now();
}

static void s_handleModRequest(u32 sender, const u8 *p, u32 len);

/* A frame must be addressed to us: the local handle, or its bootstrap form
 * (a friend who added us before we loaded an agent). Without this check a
 * frame a friend sent someone else could be replayed here, and a replayed
 * mod request would make us send that friend a file it never asked us for. */
static s32 s_targetsUs(u32 target)
{
	if (target && target == socialMyHandle()) {
		return 1;
	}
	const u8 *pub = identityGetPubkey();
	return pub && target == socialDeriveHandleFromPubkey(pub);
}

void shareReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)port;
	if (!data || len < SHARE_FRAME_OVERHEAD || memcmp(data, "QVSHR", 5) != 0 || data[5] != SHARE_FRAME_VERSION) {
		return;
	}
	const u32 L = peerRd16(data + 20);
	if (L > SHARE_PAYLOAD_MAX || len != L + SHARE_FRAME_OVERHEAD) {
		return;
	}
	const u8 kind = data[6];
	const u32 sender = peerRd32(data + 8);
	if (!sender || sender == socialMyHandle() || !socialFriendByHandle(sender) || socialBlockIsHandle(sender)
			|| !s_targetsUs(peerRd32(data + 12))) {
		return;
	}
	if (!peerguardAllow(&s_Sources, addr, s_now(), SOURCE_WINDOW_MS, SOURCE_MAX_FRAMES)) {
		return;
	}
	const u32 body = SHARE_HEADER_SIZE + L + 32;
	const u8 *pub = data + SHARE_HEADER_SIZE + L;
	if (!socialHandleBindsPubkey(sender, pub)) {
		return;
	}
	u8 msg[SHARE_FRAME_MAX];
	memcpy(msg, data, body);
	memcpy(msg + body, g_ShareDomainTag, SHARE_TAG_SIZE);
	if (ed25519Verify(data + body, msg, body + SHARE_TAG_SIZE, pub) != 1 || socialFriendBindPubkey(sender, pub) < 0) {
		return;
	}
	if (kind < SHARE_KIND_LISTEN_ROOM || kind > SHARE_KIND_MOD_REQUEST || !s_rateLimitAllow(sender, kind)) {
		return;
	}
	const u8 *payload = data + SHARE_HEADER_SIZE;
	switch (kind) {
	case SHARE_KIND_LISTEN_ROOM:
		s_onListeningRoomManifest(sender, payload, L);
		break;
	case SHARE_KIND_PUBLIC_MODS:
		s_onPublicMods(sender, payload, L);
		break;
	case SHARE_KIND_PROFILE_STATS:
		s_onProfileStats(sender, payload, L);
		break;
	default:
		s_handleModRequest(sender, payload, L);
		break;
	}
}

static void s_onDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	shareReceiveDatagram(data, len, addr, port);
}

// [SECTION] mod requests

/* Packs a folder mod into "<home>/social/outbox/mods/<id>.qvmod" (over an
 * earlier one); 0 with its path in outPath, -1 after a warning. */
static s32 s_packFolderModForPublicShare(const modinfo *mod, char *outPath, size_t outSize)
{
	if (!mod || !mod->dirpath[0] || !shareModIdIsSafe(mod->id)) {
		return -1;
	}
	char home[480];
	sysGetHomePath(home, sizeof(home));
	const std::string social = std::string(home) + "/social";
	const std::string outbox = social + "/outbox";
	const std::string mods = outbox + "/mods";
	platMkdirPrivate(social.c_str());
	platMkdirPrivate(outbox.c_str());
	platMkdirPrivate(mods.c_str());
	const std::string out = mods + "/" + mod->id + ".qvmod";
	if (out.size() >= outSize) {
		sysLogPrintf(LOG_WARNING,
			"SHARE: public folder mod \"%s\" failed to package for transfer rc=-1 detail=path too long", mod->id);
		return -1;
	}
	memcpy(outPath, out.c_str(), out.size() + 1);
	const s32 rc = modpackQvmodFromFolder ? modpackQvmodFromFolder(mod->dirpath, outPath) : -1;
	if (rc != 0) {
		char detail[256];
		s_logText(detail, sizeof(detail),
			modpackQvmodFromFolder && modpackQvmodLastError && modpackQvmodLastError() ? modpackQvmodLastError()
				: modpackQvmodFromFolder ? "" : "no mod packer in this program");
		sysLogPrintf(LOG_WARNING, "SHARE: public folder mod \"%s\" failed to package for transfer rc=%d detail=%s",
			mod->id, rc, detail);
		return -1;
	}
	return 0;
}

static void s_handleModRequest(u32 sender, const u8 *p, u32 len)
{
	if (len < 1 || 1u + p[0] > len) {
		return;
	}
	char id[64];
	u32 off = 0;
	s_readText(p, len, &off, id, sizeof(id), 63);
	if (!shareModIdIsSafe(id)) {
		sysLogPrintf(LOG_WARNING, "SHARE: unsafe mod id request from 0x%08x", sender);
		return;
	}
	if (s_publicIndex(id) < 0) {
		sysLogPrintf(LOG_WARNING, "SHARE: non-public mod \"%s\" requested from 0x%08x", id, sender);
		return;
	}
	const modinfo *m = s_validMod(id);
	if (!m) {
		sysLogPrintf(LOG_WARNING, "SHARE: public mod \"%s\" no longer valid; ignoring request from 0x%08x", id, sender);
		return;
	}
	char shown[600];
	if (m->is_archive && m->archive_path[0]) {
		s_logText(shown, sizeof(shown), m->archive_path);
		if (fileTransferSendFile(sender, m->archive_path) != 0) {
			sysLogPrintf(LOG_WARNING, "SHARE: file transfer refused the offer of \"%s\" to 0x%08x (archive=%s)", id,
				sender, shown);
			return;
		}
		sysLogPrintf(LOG_NOTE, "SHARE: mod offer -> 0x%08x archive=%s", sender, shown);
		return;
	}
	if (!m->dirpath[0]) {
		sysLogPrintf(LOG_WARNING, "SHARE: public mod \"%s\" has no folder/archive path", id);
		return;
	}
	char packed[600];
	if (s_packFolderModForPublicShare(m, packed, sizeof(packed)) != 0) {
		sysLogPrintf(LOG_WARNING, "SHARE: public folder mod \"%s\" could not be packaged; ignoring request from 0x%08x",
			id, sender);
		return;
	}
	s_logText(shown, sizeof(shown), packed);
	if (fileTransferSendFile(sender, packed) != 0) {
		sysLogPrintf(LOG_WARNING, "SHARE: file transfer refused the offer of \"%s\" to 0x%08x (packaged=%s)", id,
			sender, shown);
		return;
	}
	sysLogPrintf(LOG_NOTE, "SHARE: mod offer -> 0x%08x packaged=%s", sender, shown);
}

s32 shareSendModRequest(u32 friend_handle, const char *mod_id)
{
	if (!s_ensureSocket() || !friend_handle || !shareModIdIsSafe(mod_id) || socialBlockIsHandle(friend_handle)
			|| !socialFriendByHandle(friend_handle)) {
		return -1;
	}
	u32 ip;
	if (!s_resolveFriendEndpoint(friend_handle, &ip)) {
		return -1;
	}
	u8 payload[64];
	const size_t n = strnlen(mod_id, 63);
	payload[0] = (u8)n;
	memcpy(payload + 1, mod_id, n);
	// A request that never left (no key, signing or the send failed) is no request.
	if (!s_sendFrameTo(SHARE_KIND_MOD_REQUEST, friend_handle, payload, (u32)n + 1, ip)) {
		return -1;
	}
	fileTransferExpectModFrom(friend_handle, mod_id);
	sysLogPrintf(LOG_NOTE, "SHARE: mod request -> 0x%08x mod_id=\"%s\"", friend_handle, mod_id);
	return 0;
}

// [SECTION] broadcasts and tick

/* Appends a length-prefixed text (cut to maxlen); 0 when it does not fit in cap. */
static s32 s_putText(u8 *buf, u32 cap, u32 *off, const char *s, size_t maxlen)
{
	const size_t n = strnlen(s, maxlen);
	if (*off + 1 + n > cap) {
		return 0;
	}
	buf[*off] = (u8)n;
	memcpy(buf + *off + 1, s, n);
	*off += 1 + (u32)n;
	return 1;
}

void shareBroadcastListeningRoom(void)
{
	if (!s_ensureSocket() || !listeningRoomIsHosting()) {
		return;
	}
	u8 buf[SHARE_PAYLOAD_MAX];
	u32 off = 1;
	s32 n = 0;
	for (s32 i = 0; i < listeningRoomTrackCount() && i < 255; i++) {
		const lr_track_t *t = listeningRoomTrackAt(i);
		const u32 at = off;
		if (!s_putText(buf, sizeof(buf), &off, t->track_id, 63)
				|| !s_putText(buf, sizeof(buf), &off, t->display_name, 63) || off + 5 > sizeof(buf)) {
			off = at;
			break;
		}
		peerWr32(buf + off, t->duration_ms);
		buf[off + 4] = i == listeningRoomCurrentIdx() ? 1 : 0;
		off += 5;
		n++;
	}
	// The count says what follows, so a receiver never looks for tracks
	// that did not fit.
	buf[0] = (u8)n;
	s_broadcastToFriends(SHARE_KIND_LISTEN_ROOM, buf, off);
	sysLogPrintf(LOG_NOTE, "SHARE: listening-room manifest broadcast (%d tracks)", n);
}

void shareBroadcastPublicMods(void)
{
	if (!s_ensureSocket() || s_NumMyPublicMods == 0) {
		return;
	}
	u8 buf[SHARE_PAYLOAD_MAX];
	u32 off = 1;
	u32 n = 0;
	for (s32 i = 0; i < s_NumMyPublicMods && i < SHARE_ANNOUNCE_MAX; i++) {
		const mod_public_entry_t &e = s_MyPublicMods[i];
		if (!shareModIdIsSafe(e.mod_id) || !s_validMod(e.mod_id)) {
			continue;
		}
		const u32 at = off;
		if (!s_putText(buf, sizeof(buf), &off, e.mod_id, 64) || !s_putText(buf, sizeof(buf), &off, e.display_name, 64)
				|| !s_putText(buf, sizeof(buf), &off, e.version, 16) || off + 5 > sizeof(buf)) {
			off = at;
			break;
		}
		peerWr32(buf + off, e.size_bytes);
		buf[off + 4] = 0;
		off += 5;
		n++;
	}
	if (!n) {
		return;
	}
	buf[0] = (u8)n;
	s_broadcastToFriends(SHARE_KIND_PUBLIC_MODS, buf, off);
	sysLogPrintf(LOG_NOTE, "SHARE: public mods manifest broadcast (%u/%d mods)", n, s_NumMyPublicMods);
}

static u32 s_stat32(const char *key)
{
	const u64 v = statGet(key);
	return v > 0xffffffffull ? 0xffffffffu : (u32)v;
}

void shareBroadcastProfileStats(void)
{
	if (!s_ensureSocket()) {
		return;
	}
	u8 buf[16];
	peerWr32(buf, s_stat32("kills.total"));
	peerWr32(buf + 4, s_stat32("deaths.total"));
	peerWr32(buf + 8, s_stat32("missions.completed"));
	peerWr32(buf + 12, 0);
	s_broadcastToFriends(SHARE_KIND_PROFILE_STATS, buf, sizeof(buf));
}

void shareTick(void)
{
	if (!s_Open) {
		return;
	}
	if (s_Net.ready) {
		u8 buf[2048];
		platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_onDatagram, nullptr);
	}
	const u32 now = s_now();
	if (s_Broadcasted && now - s_LastBroadcastMs < SHARE_BROADCAST_INTERVAL_MS) {
		return;
	}
	s_Broadcasted = 1;
	s_LastBroadcastMs = now;
	// A player who appears offline tells friends nothing a minute
	// broadcast would give away.
	if (socialVisibilityGet() == SOCIAL_VIS_APPEAR_OFFLINE) {
		return;
	}
	shareBroadcastListeningRoom();
	shareBroadcastPublicMods();
	shareBroadcastProfileStats();
}

// [SECTION] interface

s32 shareAggregateModCount(void)
{
	return s_NumAggregateMods;
}

const share_mod_entry_t *shareAggregateModAt(s32 idx)
{
	return idx >= 0 && idx < s_NumAggregateMods ? &s_AggregateMods[idx] : nullptr;
}

const share_profile_t *shareProfileFor(u32 friend_handle)
{
	for (s32 i = 0; i < s_NumProfiles; i++) {
		if (s_Profiles[i].owner_handle == friend_handle) {
			return &s_Profiles[i];
		}
	}
	return nullptr;
}

u16 shareLocalPort(void)
{
	return s_Net.ready ? s_Net.port : 0;
}

static void s_closeSocket(void)
{
	peerSockClose(&s_Net);
}

static void s_clearTables(void)
{
	memset(s_AggregateMods, 0, sizeof(s_AggregateMods));
	s_NumAggregateMods = 0;
	memset(s_Profiles, 0, sizeof(s_Profiles));
	s_NumProfiles = 0;
	memset(s_RateBuckets, 0, sizeof(s_RateBuckets));
	memset(&s_Sources, 0, sizeof(s_Sources));
	s_NextSeq = 0;
	s_LastBroadcastMs = 0;
	s_Broadcasted = 0;
}

void shareInit(void)
{
	s_closeSocket();
	s_clearTables();
	s_SocketWarned = 0;
	s_Path[0] = '\0';
	s_loadMyPublicMods();
	s_Open = 1;
	s_ensureSocket();
}

void shareShutdown(void)
{
	s_Open = 0;
	s_closeSocket();
}

void shareResetForTest(void)
{
	s_Open = 0;
	s_closeSocket();
	s_clearTables();
	memset(s_MyPublicMods, 0, sizeof(s_MyPublicMods));
	s_NumMyPublicMods = 0;
	s_SocketWarned = 0;
	s_Path[0] = '\0';
	g_ShareMsClock = s_defaultClock;
	g_ShareBindPort = SHARE_PORT;
	g_SharePeerPort = SHARE_PORT;
}
