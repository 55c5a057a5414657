/*
 * The presence service: who of the player's friends is online, what they
 * do, where they can be reached, and the invitations between them.
 *
 * Every message is one signed QVPRS frame of 184 bytes on UDP 27105: a
 * ping every 30 s to each friend (once an agent is loaded and the player
 * does not appear offline), a pong answering each ping with the ping's
 * nonce, invitations and their responses, and a bye when the service
 * stops. A peer is online while its frames keep coming at least every 60 s.
 *
 * A received frame passes, in this order: size, magic and version; a
 * sender who is a friend (or someone we invited) and not blocked, and a
 * target that is us; an allowance per source address (before any
 * signature work); the handle binding the carried key, the signature and
 * the key bound on first use; then one frame per 5 s per sender for each
 * kind class (ping and pong, invitation and response, bye), counted on
 * verified frames only, so a stranger who knows a friend's handle cannot
 * use up that friend's allowance.
 *
 * Endpoints: the address at which chat, files and voice reach a friend
 * (the social store's endpoint, and the peer record's cached address) moves
 * only on a pong that echoes a nonce we sent that friend within 60 s, from
 * the address we sent it to. Any other verified frame only leaves its
 * source as a probe address our next ping tries (soon, when the friend has
 * no endpoint), so a replayed frame from a forged source cannot redirect
 * the friend's traffic. Pings are answered whatever their source, so first
 * contact works.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] frames and sending
 *   [SECTION] contacts and invitations
 *   [SECTION] receiving
 *   [SECTION] lifecycle and tick
 *   [SECTION] interface
 */
#include "presence.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "chat.h"
#include "ed25519.h"
#include "identity.h"
#include "net.h"
#include "net_platform.h"
#include "peerguard.h"
#include "social.h"
#include "system.h"

extern "C" {
/* The GUI's toast queue; weak, since not every program carries the GUI. */
s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body) __attribute__((weak));
}

// [SECTION] state

// The project's own presence domain tag (the protocol leaves its value to
// us): 14 ASCII bytes, the same on every peer.
const u8 g_PresenceDomainTag[PRESENCE_TAG_SIZE] = {
	'q', 'o', 'r', 'v', 'a', 'n', 'e', '-', 'p', 'r', 's', '-', 'v', '1',
};

static u32 s_defaultClock(void)
{
	return platMilliseconds();
}

u32 (*g_PresenceMsClock)(void) = s_defaultClock;
u16 g_PresenceBindPort = PRESENCE_PORT;

#define PING_INTERVAL_MS 30000u
#define ONLINE_WINDOW_MS 60000u
#define INVITE_LIFETIME_MS 180000u
#define RATE_WINDOW_MS 5000u
#define ENDPOINT_TTL_S 300u
#define NONCE_LIFETIME_MS 60000u
/* A friend without an endpoint whose ping we answered is pinged back this
 * soon (after the 5 s the sender's own allowance needs between its ping and
 * our answer's pong). */
#define PROBE_DELAY_MS 5001u
#define MAX_SCHEDULE 128
#define RATE_BUCKETS 64
#define NONCE_SLOTS 64
/* Per source address: friends ping every 30 s, so a few each second is
 * already a crowd behind one address. */
#define SOURCE_WINDOW_MS 1000u
#define SOURCE_MAX_FRAMES 32u
/* Datagrams read per tick at most: a flood of 20,000 a second is some 333 a
 * frame, and what is left unread fills the socket's buffer until the kernel
 * drops a friend's frames with the forged ones. Each costs a table lookup
 * before any signature work. */
#define DRAIN_MAX 1024u
/* Key objects kept for the keys frames were checked against: parsing a key
 * for each frame costs a twentieth of its verification. */
#define VERIFY_KEY_SLOTS 16
/* Last-seen times and endpoints reach the files at most this often (and at exit). */
#define SEEN_SAVE_INTERVAL_MS 30000u
/* A drop warning about one handle is written once in this window; the rest are counted. */
#define DROP_LOG_WINDOW_MS 60000u
#define DROP_LOG_SLOTS 32

namespace {

struct schedule_t {
	u32 handle;
	u32 last_ping_ms;
};

struct pending_t {
	u32 handle;
	u32 added_ms;
	u8 in_use;
};

/* One per sender and kind class. */
struct rate_t {
	u32 handle;
	u32 last_ms;
	u8 kind_class;
	u8 in_use;
};

/* A nonce we sent in a ping, awaiting its pong. */
struct nonce_t {
	u32 handle;
	u32 nonce;
	u32 sent_ms;
	u32 addr_host;
	u8 in_use;
};

struct frame_t {
	u8 kind;
	u8 state;
	u32 sender;
	u32 target;
	u16 proto;
	u8 arg;
	u8 input_class;
	u32 nonce;
	char agent[16];
	char status[48];
};

} // namespace

static presence_peer_t s_Peers[PRESENCE_MAX_PEERS];
static s32 s_NumPeers;
static presence_invite_t s_Inbox[PRESENCE_MAX_INVITES];
static s32 s_NumInbox;
static schedule_t s_Schedule[MAX_SCHEDULE];
static s32 s_NumScheduled;
static pending_t s_Pending[PRESENCE_MAX_PENDING];
static rate_t s_RateBuckets[RATE_BUCKETS];
static nonce_t s_Nonces[NONCE_SLOTS];
static peerguard_t s_Sources;
static s32 s_LocalState = PRESENCE_BOOTSTRAP;
static char s_LocalBlurb[64];
static s32 s_AgentConfirmed;
static peersock_t s_Net = { -1, 0, 0 };
static ed25519_key_t *s_VerifyKeys[VERIFY_KEY_SLOTS];
static u32 s_NextVerifyKey;

static u32 s_now(void)
{
	return g_PresenceMsClock();
}

/* Drop warnings, one per handle and reason a minute with a count of the rest:
 * a flood of forged frames would otherwise write a line each. */
struct droplog_t {
	u32 handle;
	u32 first_ms;
	u32 suppressed;
	u8 reason;
	u8 in_use;
};
static droplog_t s_DropLog[DROP_LOG_SLOTS];
static u32 s_LastSeenSaveMs;

enum { DROP_UNBOUND = 0, DROP_BAD_SIGNATURE = 1, DROP_KEY_CHANGED = 2 };

static void s_dropWrite(u8 reason, u32 handle)
{
	switch (reason) {
	case DROP_UNBOUND:
		sysLogPrintf(LOG_WARNING, "PRESENCE: drop -- handle 0x%08x does not bind sender pubkey", handle);
		break;
	case DROP_BAD_SIGNATURE:
		sysLogPrintf(LOG_WARNING, "PRESENCE: drop -- bad signature from handle 0x%08x", handle);
		break;
	default:
		sysLogPrintf(LOG_WARNING,
			"PRESENCE: drop -- handle 0x%08x pubkey changed from cached (possible identity rotation, ignoring "
			"until user re-adds)",
			handle);
		break;
	}
}

static void s_drop(u8 reason, u32 handle)
{
	const u32 now = s_now();
	droplog_t *slot = nullptr;
	droplog_t *oldest = &s_DropLog[0];
	for (droplog_t &d : s_DropLog) {
		if (d.in_use && d.handle == handle && d.reason == reason) {
			slot = &d;
			break;
		}
		if (!d.in_use || (oldest->in_use && now - d.first_ms > now - oldest->first_ms)) {
			oldest = &d;
		}
	}
	if (slot && now - slot->first_ms < DROP_LOG_WINDOW_MS) {
		slot->suppressed++;
		return;
	}
	if (slot && slot->suppressed) {
		sysLogPrintf(LOG_NOTE, "PRESENCE: %u more such drops from handle 0x%08x in the last minute", slot->suppressed,
			handle);
	}
	if (!slot) {
		slot = oldest;
	}
	*slot = { handle, now ? now : 1, 0, reason, 1 };
	s_dropWrite(reason, handle);
}


const char *presenceStateName(s32 state)
{
	static const char *const kNames[] = { "offline", "bootstrap", "online", "in-match", "in-mission", "spectating",
		"appear-offline" };
	return state >= 0 && state <= PRESENCE_APPEAR_OFFLINE ? kNames[state] : "?";
}

static presence_peer_t *s_peer(u32 handle)
{
	for (s32 i = 0; i < s_NumPeers; i++) {
		if (s_Peers[i].handle == handle) {
			return &s_Peers[i];
		}
	}
	return nullptr;
}

static schedule_t *s_scheduled(u32 handle)
{
	for (s32 i = 0; i < s_NumScheduled; i++) {
		if (s_Schedule[i].handle == handle) {
			return &s_Schedule[i];
		}
	}
	return nullptr;
}

static void s_scheduleFriends(void)
{
	for (s32 i = 0; i < socialFriendCount() && s_NumScheduled < MAX_SCHEDULE; i++) {
		const social_friend_t *f = socialFriendAt(i);
		if (f && f->handle && !s_scheduled(f->handle)) {
			s_Schedule[s_NumScheduled].handle = f->handle;
			s_Schedule[s_NumScheduled].last_ping_ms = 0;
			s_NumScheduled++;
		}
	}
}

static s32 s_pendingIndex(u32 handle)
{
	for (s32 i = 0; i < PRESENCE_MAX_PENDING; i++) {
		if (s_Pending[i].in_use && s_Pending[i].handle == handle) {
			return i;
		}
	}
	return -1;
}

// [SECTION] frames and sending

/* Where to reach handle (host order): the store's endpoint while valid,
 * the address that answered our ping, for pings also the unconfirmed
 * probe address, then LAN discovery. */
static s32 s_resolveEndpoint(u32 handle, s32 forPing, u32 *ip, u16 *port)
{
	u32 a = 0;
	u16 p = 0;
	if (socialFriendGetEndpoint(handle, &a, &p) && a) {
		*ip = a;
		*port = p ? p : PRESENCE_PORT;
		return 1;
	}
	const presence_peer_t *peer = s_peer(handle);
	if (peer && peer->cached_ipv4) {
		*ip = peer->cached_ipv4;
		*port = peer->cached_port ? peer->cached_port : PRESENCE_PORT;
		return 1;
	}
	if (forPing && peer && peer->probe_ipv4) {
		*ip = peer->probe_ipv4;
		*port = peer->probe_port ? peer->probe_port : PRESENCE_PORT;
		return 1;
	}
	if (p2pLanLookup(handle, &a, nullptr) && a) {
		*ip = a;
		*port = PRESENCE_PORT;
		return 1;
	}
	return 0;
}

/* 1 when the frame went out. */
static s32 s_sendFrame(u8 kind, u32 target, u32 nonce, u8 arg, u32 ipHost, u16 port)
{
	if (!s_Net.ready) {
		return 0;
	}
	const u8 *pub = identityGetPubkey();
	if (!pub) {
		return 0;
	}
	u8 frame[PRESENCE_FRAME_SIZE];
	memset(frame, 0, sizeof(frame));
	memcpy(frame, "QVPRS", 5);
	frame[5] = PRESENCE_FRAME_VERSION;
	frame[6] = kind;
	frame[7] = (u8)s_LocalState;
	peerWr32(frame + 8, socialMyHandle());
	peerWr32(frame + 12, target);
	peerWr16(frame + 16, NET_PROTOCOL_VER);
	frame[18] = arg;
	frame[19] = (u8)actionmapGetLastInputClass();
	peerWr32(frame + 20, nonce);
	peerCopyCut((char *)frame + 24, 16, socialMyAgentName(), 15);
	peerCopyCut((char *)frame + 40, 48, s_LocalBlurb, 47);
	memcpy(frame + 88, pub, 32);
	u8 msg[PRESENCE_SIGNED_SIZE + PRESENCE_TAG_SIZE];
	memcpy(msg, frame, PRESENCE_SIGNED_SIZE);
	memcpy(msg + PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE);
	if (identitySign(msg, sizeof(msg), frame + 120) != 1) {
		sysLogPrintf(LOG_WARNING, "PRESENCE: failed to sign outbound frame");
		return 0;
	}
	return platUdpSendTo(s_Net.fd, peerHostToNet(ipHost), port, frame, sizeof(frame)) == (s32)sizeof(frame);
}

static void s_rememberNonce(u32 handle, u32 nonce, u32 ipHost)
{
	const u32 now = s_now();
	nonce_t *slot = &s_Nonces[0];
	for (s32 i = 0; i < NONCE_SLOTS; i++) {
		nonce_t *n = &s_Nonces[i];
		if (!n->in_use) {
			slot = n;
			break;
		}
		if (now - n->sent_ms > now - slot->sent_ms) {
			slot = n;
		}
	}
	slot->handle = handle;
	slot->nonce = nonce;
	slot->sent_ms = now;
	slot->addr_host = ipHost;
	slot->in_use = 1;
}

/* 1 when a pong's nonce answers a ping we sent handle at that address in
 * the last 60 s; the nonce is used up. */
static s32 s_takeNonce(u32 handle, u32 nonce, u32 ipHost)
{
	const u32 now = s_now();
	for (s32 i = 0; i < NONCE_SLOTS; i++) {
		nonce_t *n = &s_Nonces[i];
		if (n->in_use && n->handle == handle && n->nonce == nonce && n->addr_host == ipHost
				&& now - n->sent_ms <= NONCE_LIFETIME_MS) {
			n->in_use = 0;
			return 1;
		}
	}
	return 0;
}

static void s_pingAt(u32 handle, u32 ip, u16 port)
{
	const u32 nonce = handle ^ s_now();
	if (s_sendFrame(PRESENCE_KIND_PING, handle, nonce, 0, ip, port)) {
		s_rememberNonce(handle, nonce, ip);
	}
}

/* Without a fresh endpoint a friend is pinged both where it last answered
 * and where its last frame came from: a friend who moved is found again,
 * and a forged source alone cannot stop our pings to the real one. */
static void s_sendPing(u32 handle)
{
	u32 ip;
	u16 port;
	const presence_peer_t *peer = s_peer(handle);
	if (socialFriendGetEndpoint(handle, &ip, &port) && ip) {
		s_pingAt(handle, ip, port ? port : PRESENCE_PORT);
		return;
	}
	s32 sent = 0;
	if (peer && peer->cached_ipv4) {
		s_pingAt(handle, peer->cached_ipv4, peer->cached_port ? peer->cached_port : PRESENCE_PORT);
		sent = 1;
	}
	if (peer && peer->probe_ipv4 && (peer->probe_ipv4 != peer->cached_ipv4 || peer->probe_port != peer->cached_port)) {
		s_pingAt(handle, peer->probe_ipv4, peer->probe_port ? peer->probe_port : PRESENCE_PORT);
		sent = 1;
	}
	if (!sent && s_resolveEndpoint(handle, 1, &ip, &port)) {
		s_pingAt(handle, ip, port);
	}
}

// [SECTION] contacts and invitations

static void s_recordContact(const frame_t &fr, u32 ipHost, u16 port, s32 confirmed)
{
	presence_peer_t *peer = s_peer(fr.sender);
	if (!peer) {
		if (s_NumPeers >= PRESENCE_MAX_PEERS) {
			return;
		}
		peer = &s_Peers[s_NumPeers++];
		memset(peer, 0, sizeof(*peer));
		peer->handle = fr.sender;
	}
	const s32 prevState = peer->state;
	const u32 prevLast = peer->last_pong_ms;
	u32 now = s_now();
	peer->last_pong_ms = now ? now : 1; /* 0 means never */
	peer->state = (presence_state_t)fr.state;
	peer->proto_version = fr.proto;
	peer->input_class = fr.input_class;
	peerCopyCut(peer->status_blurb, sizeof(peer->status_blurb), fr.status, 63);
	if (confirmed) {
		peer->cached_ipv4 = ipHost;
		peer->cached_port = port;
	} else {
		peer->probe_ipv4 = ipHost;
		peer->probe_port = port;
	}

	const social_friend_t *f = socialFriendByHandle(fr.sender);
	if (!f) {
		return;
	}
	char code[96];
	peerCopyCut(code, sizeof(code), f->connect_code, 95);
	// A new name rewrites the social files at once; the last-seen time and the
	// endpoint reach them with the tick's periodic save.
	if (fr.agent[0]) {
		socialFriendUpdateAgentName(code, fr.agent);
	}
	socialFriendTouchSeen(code);
	if (confirmed) {
		socialFriendUpdateEndpoint(fr.sender, ipHost, port, ENDPOINT_TTL_S);
	}

	const s32 st = fr.state;
	const s32 wasAway = prevLast == 0 || prevState == PRESENCE_OFFLINE || prevState == PRESENCE_APPEAR_OFFLINE;
	const s32 isOn = st == PRESENCE_ONLINE_IDLE || st == PRESENCE_IN_MATCH || st == PRESENCE_IN_MISSION
		|| st == PRESENCE_SPECTATING;
	if (wasAway && isOn) {
		f = socialFriendByHandle(fr.sender);
		const char *name = f && f->agent_name[0] ? f->agent_name : "";
		char title[96];
		snprintf(title, sizeof(title), "%s came online", name[0] ? name : "A friend");
		if (qvguiToastEnqueue) {
			qvguiToastEnqueue(fr.sender, 1, title, presenceStateName(st));
		}
		char line[96];
		snprintf(line, sizeof(line), "%s came online", name[0] ? name : "friend");
		chatHistoryAppendSystem(fr.sender, line);
	}
}

static void s_enqueueInvite(u32 from, u8 kind, const char *frameAgent)
{
	for (s32 i = 0; i < s_NumInbox; i++) {
		if (s_Inbox[i].from_handle == from && s_Inbox[i].kind == kind) {
			s_Inbox[i].received_ms = s_now();
			return;
		}
	}
	const social_friend_t *f = socialFriendByHandle(from);
	const char *name = f && f->agent_name[0] ? f->agent_name : frameAgent && frameAgent[0] ? frameAgent : "Someone";
	char title[96], body[96];
	snprintf(title, sizeof(title), "%s invited you", name);
	snprintf(body, sizeof(body), "Tap the sidebar to Accept or Decline (%s)",
		kind == 1 ? "to play" : kind == 2 ? "to a group" : "to a listening room");
	if (qvguiToastEnqueue) {
		qvguiToastEnqueue(from, 2, title, body);
	}
	if (s_NumInbox == PRESENCE_MAX_INVITES) {
		memmove(&s_Inbox[0], &s_Inbox[1], sizeof(s_Inbox[0]) * (PRESENCE_MAX_INVITES - 1));
		s_NumInbox--;
	}
	presence_invite_t *inv = &s_Inbox[s_NumInbox++];
	memset(inv, 0, sizeof(*inv));
	inv->from_handle = from;
	inv->kind = kind;
	inv->received_ms = s_now();
	peerCopyCut(inv->from_agent, sizeof(inv->from_agent), name, 15);
	sysLogPrintf(LOG_NOTE, "PRESENCE: invite from 0x%08x kind=%u", from, kind);
}

static void s_removeInvite(s32 idx)
{
	memmove(&s_Inbox[idx], &s_Inbox[idx + 1], sizeof(s_Inbox[0]) * (size_t)(s_NumInbox - idx - 1));
	s_NumInbox--;
	memset(&s_Inbox[s_NumInbox], 0, sizeof(s_Inbox[0]));
}

// [SECTION] receiving

/* As ed25519Verify, through the kept object of pub; the slot made longest
 * ago gives way to a key not kept. */
static s32 s_verify(const u8 *signature, const u8 *msg, size_t msgLen, const u8 *pub)
{
	ed25519_key_t *key = nullptr;
	for (ed25519_key_t *k : s_VerifyKeys) {
		if (k && memcmp(ed25519KeyPubkey(k), pub, ED25519_PUBKEY_SIZE) == 0) {
			key = k;
			break;
		}
	}
	if (!key) {
		ed25519_key_t *&slot = s_VerifyKeys[s_NextVerifyKey++ % VERIFY_KEY_SLOTS];
		ed25519KeyFree(slot);
		slot = key = ed25519KeyFromPubkey(pub);
	}
	return key ? ed25519KeyVerify(key, signature, msg, msgLen) : -1;
}

/* The kind classes that share one allowance per sender. */
static u8 s_kindClass(u8 kind)
{
	return kind <= PRESENCE_KIND_PONG ? 0 : kind <= PRESENCE_KIND_INVITE_RESPONSE ? 1 : 2;
}

/* One frame per 5 s per sender and kind class. */
static s32 s_rateAllow(u32 handle, u8 kindClass)
{
	const u32 now = s_now();
	rate_t *slot = nullptr;
	rate_t *victim = nullptr;
	for (s32 i = 0; i < RATE_BUCKETS; i++) {
		rate_t *b = &s_RateBuckets[i];
		if (b->in_use && b->handle == handle && b->kind_class == kindClass) {
			slot = b;
			break;
		}
		if (!b->in_use) {
			if (!victim || victim->in_use) {
				victim = b;
			}
		} else if (!victim || (victim->in_use && now - b->last_ms > now - victim->last_ms)) {
			victim = b;
		}
	}
	if (slot) {
		if (now - slot->last_ms < RATE_WINDOW_MS) {
			return 0;
		}
		slot->last_ms = now;
		return 1;
	}
	victim->in_use = 1;
	victim->handle = handle;
	victim->kind_class = kindClass;
	victim->last_ms = now;
	return 1;
}

static s32 s_acceptableSender(u32 handle)
{
	if (!handle || handle == socialMyHandle() || socialBlockIsHandle(handle)) {
		return 0;
	}
	return socialFriendByHandle(handle) || s_pendingIndex(handle) >= 0;
}

/* A frame must be addressed to us: the local handle, or its bootstrap form
 * (a friend who added us before we loaded an agent). */
static s32 s_targetsUs(u32 target)
{
	if (target && target == socialMyHandle()) {
		return 1;
	}
	const u8 *pub = identityGetPubkey();
	return pub && target == socialDeriveHandleFromPubkey(pub);
}

void presenceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	if (!data || len != PRESENCE_FRAME_SIZE || memcmp(data, "QVPRS", 5) != 0 || data[5] != PRESENCE_FRAME_VERSION) {
		return;
	}
	frame_t fr;
	memset(&fr, 0, sizeof(fr));
	fr.kind = data[6];
	fr.state = data[7];
	fr.sender = peerRd32(data + 8);
	fr.target = peerRd32(data + 12);
	fr.proto = peerRd16(data + 16);
	fr.arg = data[18];
	fr.input_class = data[19];
	fr.nonce = peerRd32(data + 20);
	if (!s_acceptableSender(fr.sender) || !s_targetsUs(fr.target)) {
		return;
	}
	if (!peerguardAllow(&s_Sources, addr, s_now(), SOURCE_WINDOW_MS, SOURCE_MAX_FRAMES)) {
		return;
	}
	peerCopyCut(fr.agent, sizeof(fr.agent), (const char *)data + 24, 15);
	peerCopyCut(fr.status, sizeof(fr.status), (const char *)data + 40, 47);
	const u8 *pub = data + 88;
	if (!socialHandleBindsPubkeyForAgent(fr.sender, pub, fr.agent)) {
		s_drop(DROP_UNBOUND, fr.sender);
		return;
	}
	u8 msg[PRESENCE_SIGNED_SIZE + PRESENCE_TAG_SIZE];
	memcpy(msg, data, PRESENCE_SIGNED_SIZE);
	memcpy(msg + PRESENCE_SIGNED_SIZE, g_PresenceDomainTag, PRESENCE_TAG_SIZE);
	if (s_verify(data + 120, msg, sizeof(msg), pub) != 1) {
		s_drop(DROP_BAD_SIGNATURE, fr.sender);
		return;
	}
	if (socialFriendBindPubkey(fr.sender, pub) < 0) {
		s_drop(DROP_KEY_CHANGED, fr.sender);
		return;
	}
	if (!s_rateAllow(fr.sender, s_kindClass(fr.kind))) {
		return;
	}

	const u32 ipHost = peerNetToHost(addr);
	switch (fr.kind) {
	case PRESENCE_KIND_PING: {
		s_recordContact(fr, ipHost, port, 0);
		s_sendFrame(PRESENCE_KIND_PONG, fr.sender, fr.nonce, 0, ipHost, port);
		// A friend we cannot reach yet gets our own ping at this address
		// soon; its pong then confirms the address.
		schedule_t *s = s_scheduled(fr.sender);
		u32 ep;
		if (s && s->last_ping_ms && !socialFriendGetEndpoint(fr.sender, &ep, nullptr)) {
			const u32 now = s_now();
			const u32 early = now - (PING_INTERVAL_MS - PROBE_DELAY_MS);
			if (now - s->last_ping_ms < PING_INTERVAL_MS - PROBE_DELAY_MS) {
				s->last_ping_ms = early ? early : 1;
			}
		}
		break;
	}
	case PRESENCE_KIND_PONG:
		s_recordContact(fr, ipHost, port, s_takeNonce(fr.sender, fr.nonce, ipHost));
		break;
	case PRESENCE_KIND_INVITE:
		s_recordContact(fr, ipHost, port, 0);
		s_enqueueInvite(fr.sender, fr.arg, fr.agent);
		break;
	case PRESENCE_KIND_INVITE_RESPONSE:
		s_recordContact(fr, ipHost, port, 0);
		groupSessionOnInviteResponse(fr.sender, fr.arg != 0);
		break;
	case PRESENCE_KIND_BYE: {
		presence_peer_t *peer = s_peer(fr.sender);
		if (peer) {
			peer->state = PRESENCE_OFFLINE;
			peer->last_pong_ms = 0;
		}
		groupSessionDropPeer(fr.sender);
		break;
	}
	default:
		break;
	}
}

static void s_onDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	presenceReceiveDatagram(data, len, addr, port);
}

static void s_drain(void)
{
	u8 buf[512];
	platUdpDrain(s_Net.fd, buf, sizeof(buf), DRAIN_MAX, s_onDatagram, nullptr);
}

// [SECTION] lifecycle and tick

static void s_clearTables(void)
{
	memset(s_Peers, 0, sizeof(s_Peers));
	s_NumPeers = 0;
	memset(s_Inbox, 0, sizeof(s_Inbox));
	s_NumInbox = 0;
	memset(s_Schedule, 0, sizeof(s_Schedule));
	s_NumScheduled = 0;
	memset(s_Pending, 0, sizeof(s_Pending));
	memset(s_RateBuckets, 0, sizeof(s_RateBuckets));
	memset(s_Nonces, 0, sizeof(s_Nonces));
	memset(&s_Sources, 0, sizeof(s_Sources));
	memset(s_DropLog, 0, sizeof(s_DropLog));
	s_LastSeenSaveMs = 0;
	for (ed25519_key_t *&k : s_VerifyKeys) {
		ed25519KeyFree(k);
		k = nullptr;
	}
	s_NextVerifyKey = 0;
}

static void s_closeSocket(void)
{
	peerSockClose(&s_Net);
}

void presenceInit(void)
{
	s_closeSocket();
	s_clearTables();
	s_LocalState = PRESENCE_BOOTSTRAP;
	s_AgentConfirmed = 0;
	// No address reuse: with it a second game on this machine would share
	// the port and take the first one's datagrams instead of moving to a
	// free port.
	const s32 sock = platUdpOpenService(peerBindAddress(), g_PresenceBindPort, PLAT_UDP_FALLBACK_PORT, &s_Net.port);
	if (sock >= 0) {
		s_Net.fd = sock;
		s_Net.ready = 1;
		sysLogPrintf(LOG_NOTE, "PRESENCE: socket bound on UDP %u", s_Net.port);
	} else {
		sysLogPrintf(LOG_WARNING, "PRESENCE: could not open a UDP socket -- friends will not see this player");
	}
	s_scheduleFriends();
	sysLogPrintf(LOG_NOTE, "PRESENCE: initialised state=%s scheduled=%d (awaiting agent load)",
		presenceStateName(s_LocalState), s_NumScheduled);
}

void presenceShutdown(void)
{
	if (!s_Net.ready) {
		return;
	}
	for (s32 i = 0; i < s_NumPeers; i++) {
		if (s_Peers[i].cached_ipv4 && s_Peers[i].cached_port) {
			s_sendFrame(PRESENCE_KIND_BYE, s_Peers[i].handle, 0, 0, s_Peers[i].cached_ipv4, s_Peers[i].cached_port);
		}
	}
	s_closeSocket();
	s_LocalState = PRESENCE_OFFLINE;
}

void presenceMarkAgentLoaded(void)
{
	if (s_AgentConfirmed) {
		return;
	}
	s_AgentConfirmed = 1;
	s_LocalState = socialVisibilityGet() == SOCIAL_VIS_APPEAR_OFFLINE ? PRESENCE_APPEAR_OFFLINE : PRESENCE_ONLINE_IDLE;
	sysLogPrintf(LOG_NOTE, "PRESENCE: agent loaded -- state=%s, social hub activity enabled",
		presenceStateName(s_LocalState));
}

s32 presenceIsAgentLoaded(void)
{
	return s_AgentConfirmed;
}

void presenceSetLocalState(s32 state)
{
	if (state == s_LocalState) {
		return;
	}
	s_LocalState = state;
	sysLogPrintf(LOG_NOTE, "PRESENCE: local state -> %s", presenceStateName(state));
}

s32 presenceGetLocalState(void)
{
	return s_LocalState;
}

void presenceSetLocalBlurb(const char *text)
{
	peerCopyCut(s_LocalBlurb, sizeof(s_LocalBlurb), text, 63);
}

void presenceTick(void)
{
	if (!s_Net.ready) {
		return;
	}
	if (!s_AgentConfirmed) {
		s_drain();
		return;
	}
	if (socialVisibilityGet() == SOCIAL_VIS_APPEAR_OFFLINE) {
		presenceSetLocalState(PRESENCE_APPEAR_OFFLINE);
	}
	s_drain();
	s_scheduleFriends();
	const u32 now = s_now();
	if (now - s_LastSeenSaveMs >= SEEN_SAVE_INTERVAL_MS) {
		s_LastSeenSaveMs = now;
		socialSaveIfChanged();
	}
	for (s32 i = 0; i < s_NumScheduled; i++) {
		schedule_t *s = &s_Schedule[i];
		if (s->last_ping_ms == 0 || now - s->last_ping_ms >= PING_INTERVAL_MS) {
			s->last_ping_ms = now ? now : 1;
			if (s_LocalState != PRESENCE_APPEAR_OFFLINE && socialFriendByHandle(s->handle)) {
				s_sendPing(s->handle);
			}
		}
	}
	s32 kept = 0;
	for (s32 i = 0; i < s_NumInbox; i++) {
		if (now - s_Inbox[i].received_ms < INVITE_LIFETIME_MS) {
			s_Inbox[kept++] = s_Inbox[i];
		}
	}
	for (s32 i = kept; i < s_NumInbox; i++) {
		memset(&s_Inbox[i], 0, sizeof(s_Inbox[i]));
	}
	s_NumInbox = kept;
	for (s32 i = 0; i < PRESENCE_MAX_PENDING; i++) {
		if (s_Pending[i].in_use && now - s_Pending[i].added_ms > INVITE_LIFETIME_MS) {
			memset(&s_Pending[i], 0, sizeof(s_Pending[i]));
		}
	}
	for (s32 i = 0; i < s_NumPeers; i++) {
		if (s_Peers[i].last_pong_ms && now - s_Peers[i].last_pong_ms > ONLINE_WINDOW_MS) {
			s_Peers[i].state = PRESENCE_OFFLINE;
		}
	}
}

// [SECTION] interface

const presence_peer_t *presencePeerByHandle(u32 handle)
{
	return s_peer(handle);
}

s32 presencePeerIsOnline(u32 handle)
{
	const presence_peer_t *p = s_peer(handle);
	return p && p->last_pong_ms && s_now() - p->last_pong_ms <= ONLINE_WINDOW_MS && p->state != PRESENCE_OFFLINE
		&& p->state != PRESENCE_APPEAR_OFFLINE;
}

s32 presenceSendInvite(u32 friendHandle, u8 kind)
{
	u32 ip;
	u16 port;
	if (!friendHandle || !socialFriendByHandle(friendHandle) || !s_resolveEndpoint(friendHandle, 0, &ip, &port)) {
		return -1;
	}
	// A frame that never left (no socket, no key, signing failed) is no invitation.
	if (!s_sendFrame(PRESENCE_KIND_INVITE, friendHandle, friendHandle ^ s_now(), kind, ip, port)) {
		return -1;
	}
	groupSessionRecordSentInvite(friendHandle);
	sysLogPrintf(LOG_NOTE, "PRESENCE: invite sent handle=0x%08x kind=%u via %u.%u.%u.%u:%u", friendHandle, kind,
		ip >> 24, (ip >> 16) & 0xff, (ip >> 8) & 0xff, ip & 0xff, port);
	return 0;
}

s32 presencePendingInviteAdd(u32 handle)
{
	if (!handle) {
		return -1;
	}
	const s32 at = s_pendingIndex(handle);
	if (at >= 0) {
		s_Pending[at].added_ms = s_now();
		return 0;
	}
	for (s32 i = 0; i < PRESENCE_MAX_PENDING; i++) {
		if (!s_Pending[i].in_use) {
			s_Pending[i].in_use = 1;
			s_Pending[i].handle = handle;
			s_Pending[i].added_ms = s_now();
			return 0;
		}
	}
	return -1;
}

void presencePendingInviteRemove(u32 handle)
{
	const s32 at = s_pendingIndex(handle);
	if (at >= 0) {
		memset(&s_Pending[at], 0, sizeof(s_Pending[at]));
	}
}

s32 presenceInviteCount(void)
{
	return s_NumInbox;
}

const presence_invite_t *presenceInviteAt(s32 idx)
{
	return idx >= 0 && idx < s_NumInbox ? &s_Inbox[idx] : nullptr;
}

s32 presenceInviteAccept(s32 idx)
{
	if (idx < 0 || idx >= s_NumInbox) {
		return -1;
	}
	const presence_invite_t inv = s_Inbox[idx];
	u32 ip;
	u16 port;
	if (s_resolveEndpoint(inv.from_handle, 0, &ip, &port)) {
		s_sendFrame(PRESENCE_KIND_INVITE_RESPONSE, inv.from_handle, inv.from_handle ^ s_now(), 1, ip, port);
	}
	/* Only a match or a group is joined over a peer pair; a listening room's
	 * invitation is followed by the room itself and opens no game connection. */
	if (inv.kind == 1 || inv.kind == 2) {
		groupSessionAcceptInvite(inv.from_handle);
	}
	s_removeInvite(idx);
	return 0;
}

s32 presenceInviteDecline(s32 idx)
{
	if (idx < 0 || idx >= s_NumInbox) {
		return -1;
	}
	const presence_invite_t inv = s_Inbox[idx];
	u32 ip;
	u16 port;
	if (s_resolveEndpoint(inv.from_handle, 0, &ip, &port)) {
		s_sendFrame(PRESENCE_KIND_INVITE_RESPONSE, inv.from_handle, inv.from_handle ^ s_now(), 0, ip, port);
	}
	s_removeInvite(idx);
	return 0;
}

u16 presenceLocalPort(void)
{
	return s_Net.ready ? s_Net.port : 0;
}

void presenceResetForTest(void)
{
	s_closeSocket();
	s_clearTables();
	s_LocalState = PRESENCE_BOOTSTRAP;
	s_LocalBlurb[0] = '\0';
	s_AgentConfirmed = 0;
	g_PresenceMsClock = s_defaultClock;
	g_PresenceBindPort = PRESENCE_PORT;
}
