/*
 * The six tiers of the peer-pair ladder (p2p.cpp), each one way of reaching
 * a friend, each reporting to the ladder with its pair id and tier number:
 *
 *   LAN     friends announce themselves by broadcast ("QVLAN", UDP 27101);
 *           a cache keeps each for 15 s after its last announce.
 *   DIRECT  one probe ("QVDIR") to the pair's hint address on UDP 27102;
 *           the friend's tier socket answers with an acknowledgement.
 *   STUN    opens once the local host knows its reflexive address (the
 *           discovery worker of stun.cpp fills a 60 s cache).
 *   UPNP    opens once the gateway has mapped the game port (netupnp.cpp).
 *   ICE     probes ("QVICE", UDP 27103) the local host's own candidates
 *           and the friend's, and opens on the first acknowledgement.
 *   TURN    asks the friend with the most offered bandwidth to relay
 *           ("QVTRN", UDP 27104).
 *
 * What an open pair carries: the friend's address as the tier learned it
 * (the LAN announce, the hint the caller gave, a candidate of the friend's)
 * and the game port, since the ladder's user connects a game client there.
 * The STUN, UPnP and candidate tiers prove only that the local side can be
 * reached, so without a friend's address to report they fail ("no hint")
 * rather than open a pair at nowhere. The relay tier reports the relay.
 *
 * Frames are raw little-endian datagrams: a 5-byte magic, version 1, a kind
 * or flags byte, a zero byte, then fixed fields. They come from anyone, so
 * every receive path checks the exact size, magic and version, drops
 * blocked senders, answers probes within a per-source allowance, and takes
 * an acknowledgement only when it matches a nonce of ours and comes from
 * the address the probe went to. Each poll reads a bounded number of
 * datagrams per frame.
 *
 * Sockets open on first use and stay open (the LAN one follows the
 * ladder's init and shut-down). The LAN listener binds every interface
 * with address reuse, so processes on one machine all hear a broadcast;
 * the other tier sockets bind the "--bind" address when one is given.
 * Announces go to the "Net.P2P.LanAnnounceAddr" setting (empty: none are
 * sent) and carry the "--bind" address as the listen address; nothing is
 * announced while the player appears offline.
 *
 * Index
 *   [SECTION] state and settings
 *   [SECTION] sockets and frames
 *   [SECTION] LAN discovery
 *   [SECTION] direct probes
 *   [SECTION] STUN
 *   [SECTION] UPnP
 *   [SECTION] candidates
 *   [SECTION] relay
 *   [SECTION] tests
 */
#include "p2p.h"

#include <stdio.h>
#include <string.h>

#include "config.h"
#include "framesvc.h"
#include "net_platform.h"
#include "peerguard.h"
#include "social.h"
#include "stun.h"
#include "system.h"

/* The discovery workers sit in the network library; programs of the core
 * alone have none, and their tiers then wait out their deadlines. */
extern "C" {
s32 stunDiscoverAsync(u16 localport) __attribute__((weak));
s32 stunGetStatus(void) __attribute__((weak));
s32 stunGetNatType(void) __attribute__((weak));
const char *stunGetExternalIP(void) __attribute__((weak));
u16 stunGetExternalPort(void) __attribute__((weak));
s32 netUpnpSetup(u16 port) __attribute__((weak));
s32 netUpnpGetStatus(void) __attribute__((weak));
const char *netUpnpGetExternalIP(void) __attribute__((weak));
}

// [SECTION] state and settings

#define P2P_MAGIC_SIZE 5
#define P2P_FRAME_VERSION 1
#define LAN_FRAME_SIZE 32
#define PROBE_FRAME_SIZE 16
#define TURN_FRAME_SIZE 24
#define LAN_FLAG_LEAVING 1
#define LAN_FLAG_APPEAR_OFFLINE 2
#define LAN_PROTOCOL 51
#define LAN_ANNOUNCE_INTERVAL_MS 2999u
#define LAN_CACHE_SIZE 64
#define DIRECT_SLOTS 32
#define STUN_SLOTS 16
#define UPNP_SLOTS 16
#define ICE_SLOTS 32
#define ICE_MAX_CANDS 8
#define TURN_SLOTS 16
#define RELAY_SLOTS 16
#define ATTEMPT_MS 2500u
#define STUN_FRESH_MS 60000u
/* Enough for any frame of ours; longer datagrams read as this many bytes
 * and so fail every exact-size check. */
#define RECV_CAP 64
/* Datagrams read per socket and frame: friends send a few a second, and
 * what a flood leaves unread the kernel drops. */
#define DRAIN_MAX 256u
/* Probes answered per source address: a handful a second is plenty for
 * friends, and an answer is no larger than the probe. */
#define ANSWER_WINDOW_MS 1000u
#define ANSWER_MAX 16u
/* The UPnP worker's statuses (netupnp.cpp). */
#define UPNP_STATUS_SUCCESS 2
#define UPNP_STATUS_FAILED 3
/* Any routable address serves to find the interface the system would use;
 * nothing is sent to it. */
#define ICE_ROUTE_PROBE_ADDR 0x08080808u
#define ICE_ROUTE_PROBE_PORT 53

enum { CAND_LOCAL = 0, CAND_REFLEXIVE = 1, CAND_PEER = 2 };

namespace {

struct lan_peer_t {
	u32 handle;
	u32 ipv4;
	u16 port;
	u32 last_seen_ms;
	u8 in_use;
};

struct direct_attempt_t {
	u32 pair_id;
	u32 peer_handle;
	u32 ipv4;
	u16 port;
	u32 nonce;
	u32 deadline_ms;
	u8 in_use;
};

struct await_attempt_t {
	u32 pair_id;
	u32 deadline_ms;
	u8 in_use;
	u8 awaiting;
};

struct ice_cand_t {
	u32 ipv4;
	u16 port;
	u8 tried;
	u8 source;
};

struct ice_pair_t {
	u32 pair_id;
	u32 peer_handle;
	u32 nonce_base;
	u32 deadline_ms;
	u8 in_use;
	u8 ncands;
	ice_cand_t cands[ICE_MAX_CANDS];
};

struct relay_cand_t {
	u32 peer_handle;
	u32 ipv4;
	u16 port;
	u32 reported_kbps;
	u8 in_use;
};

struct turn_attempt_t {
	u32 pair_id;
	u32 deadline_ms;
	u32 nonce;
	u32 relay_ipv4;
	u16 relay_port;
	u8 in_use;
	u8 awaiting_ack;
};

/* A tier's socket: opened on first use, a failure warned about once. */
struct tier_sock_t {
	peersock_t s;
	u8 warned;
};

} // namespace

u16 g_P2pLanPort = P2P_LAN_PORT;
u16 g_P2pDirectPort = P2P_DIRECT_PORT;
u16 g_P2pIcePort = P2P_ICE_PORT;
u16 g_P2pTurnPort = P2P_TURN_PORT;
u32 g_P2pBindIpv4 = 0;

static char s_LanAnnounceAddr[64] = "255.255.255.255";

static tier_sock_t s_LanSock = {{-1, 0, 0}, 0};
static s32 s_LanRunning;
static s32 s_LanAnnounced;
static u32 s_LanLastAnnounceMs;
static u8 s_LanAddrWarned;
static lan_peer_t s_LanCache[LAN_CACHE_SIZE];

static tier_sock_t s_DirSock = {{-1, 0, 0}, 0};
static direct_attempt_t s_Direct[DIRECT_SLOTS];
static peerguard_t s_DirGuard;

static await_attempt_t s_Stun[STUN_SLOTS];
static u32 s_LastReflexiveIpv4;
static u16 s_LastReflexivePort;
static u32 s_LastStunAtMs;
static s32 s_StunActive;

static await_attempt_t s_Upnp[UPNP_SLOTS];
static s32 s_UpnpKicked;

static tier_sock_t s_IceSock = {{-1, 0, 0}, 0};
static ice_pair_t s_Ice[ICE_SLOTS];
static peerguard_t s_IceGuard;

static tier_sock_t s_TurnSock = {{-1, 0, 0}, 0};
static turn_attempt_t s_Turn[TURN_SLOTS];
static relay_cand_t s_Relays[RELAY_SLOTS];

__attribute__((constructor)) static void p2pTiersConfigInit(void)
{
	configRegisterString("Net.P2P.LanAnnounceAddr", s_LanAnnounceAddr, sizeof(s_LanAnnounceAddr) - 1);
}

// [SECTION] sockets and frames

/* The address the tier sockets bind (network byte order). */
static u32 s_bindAddress(void)
{
	return g_P2pBindIpv4 ? peerHostToNet(g_P2pBindIpv4) : peerBindAddress();
}

static s32 s_past(u32 now, u32 deadline)
{
	return (s32)(now - deadline) > 0;
}

/* Opens the tier's socket on first use (the fixed port, else one the system
 * picks); 1 when it is open. */
static s32 s_sockEnsure(tier_sock_t *t, u16 port, const char *tag, const char *readyLine)
{
	if (t->s.ready) {
		return 1;
	}
	u16 bound = 0;
	const s32 fd = platUdpOpenService(s_bindAddress(), port, PLAT_UDP_REUSE_ADDR | PLAT_UDP_FALLBACK_PORT, &bound);
	if (fd < 0) {
		if (!t->warned) {
			sysLogPrintf(LOG_WARNING, "%s socket on UDP %u could not be opened; the tier reports failures", tag,
				(u32)port);
			t->warned = 1;
		}
		return 0;
	}
	t->s.fd = fd;
	t->s.ready = 1;
	t->s.port = bound;
	sysLogPrintf(LOG_NOTE, "%s", readyLine);
	return 1;
}

static void s_writeHead(u8 *f, const char *magic, u8 kind)
{
	memcpy(f, magic, P2P_MAGIC_SIZE);
	f[5] = P2P_FRAME_VERSION;
	f[6] = kind;
	f[7] = 0;
}

static s32 s_headIs(const u8 *data, const char *magic)
{
	return memcmp(data, magic, P2P_MAGIC_SIZE) == 0 && data[5] == P2P_FRAME_VERSION;
}

/* A 16-byte probe or acknowledgement (QVDIR, QVICE). */
static void s_sendProbe(const tier_sock_t *t, const char *magic, u8 kind, u32 nonce, u32 addrNet, u16 port)
{
	u8 f[PROBE_FRAME_SIZE];
	s_writeHead(f, magic, kind);
	peerWr32(f + 8, socialMyHandle());
	peerWr32(f + 12, nonce);
	platUdpSendTo(t->s.fd, addrNet, port, f, sizeof(f));
}

static p2p_endpoint_t s_endpoint(u32 ipv4, u16 port, u16 flags)
{
	p2p_endpoint_t ep;
	memset(&ep, 0, sizeof(ep));
	ep.ipv4 = ipv4;
	ep.port = port;
	ep.flags = flags;
	return ep;
}

/* Reports the pair open at its friend's hint address and the game port. */
static void s_reportAtHint(u32 pairId, s32 tier, u16 flags)
{
	u32 ip = 0;
	if (!p2pInternalPairHint(pairId, &ip, nullptr)) {
		p2pInternalReportFailure(pairId, tier, "no hint");
		return;
	}
	const p2p_endpoint_t ep = s_endpoint(ip, P2P_GAME_PORT, flags);
	p2pInternalReportSuccess(pairId, tier, &ep);
}

static void s_drain(tier_sock_t *t, plat_udp_datagram_fn fn)
{
	if (!t->s.ready) {
		return;
	}
	u8 buf[RECV_CAP];
	platUdpDrain(t->s.fd, buf, sizeof(buf), DRAIN_MAX, fn, nullptr);
}

// [SECTION] LAN discovery

/* The announce destination (network byte order); 0 when announces are off. */
static u32 s_lanAnnounceTarget(void)
{
	if (!s_LanAnnounceAddr[0]) {
		return 0;
	}
	u32 addr = 0;
	if (!platParseIPv4(s_LanAnnounceAddr, &addr) || !addr) {
		if (!s_LanAddrWarned) {
			sysLogPrintf(LOG_WARNING,
				"P2P.LAN: Net.P2P.LanAnnounceAddr \"%.40s\" is no IPv4 address; nothing is announced "
				"(set a broadcast address such as 255.255.255.255)",
				s_LanAnnounceAddr);
			s_LanAddrWarned = 1;
		}
		return 0;
	}
	return addr;
}

static void s_lanSend(u8 flags)
{
	const u32 target = s_lanAnnounceTarget();
	if (!s_LanSock.s.ready || !target) {
		return;
	}
	u8 f[LAN_FRAME_SIZE];
	memset(f, 0, sizeof(f));
	s_writeHead(f, "QVLAN", flags);
	peerWr32(f + 8, socialMyHandle());
	// Our source address on a broadcast is the system's pick; the --bind
	// address is the one our sockets listen on.
	peerWr32(f + 12, peerNetToHost(s_bindAddress()));
	peerWr16(f + 16, g_P2pLanPort);
	peerWr16(f + 18, LAN_PROTOCOL);
	peerWr32(f + 20, p2pNowMs());
	platUdpSendTo(s_LanSock.s.fd, target, g_P2pLanPort, f, sizeof(f));
}

static void s_lanPrune(u32 now)
{
	for (s32 i = 0; i < LAN_CACHE_SIZE; i++) {
		if (s_LanCache[i].in_use && now - s_LanCache[i].last_seen_ms > P2P_LAN_TTL_MS) {
			memset(&s_LanCache[i], 0, sizeof(s_LanCache[i]));
		}
	}
}

static void s_lanRecord(u32 handle, u32 ipv4, u16 port, u32 now)
{
	lan_peer_t *slot = nullptr;
	lan_peer_t *free = nullptr;
	lan_peer_t *oldest = nullptr;
	for (s32 i = 0; i < LAN_CACHE_SIZE; i++) {
		lan_peer_t *e = &s_LanCache[i];
		if (e->in_use && e->handle == handle) {
			slot = e;
			break;
		}
		if (!e->in_use) {
			if (!free) {
				free = e;
			}
		} else if (!oldest || now - e->last_seen_ms > now - oldest->last_seen_ms) {
			oldest = e;
		}
	}
	if (!slot) {
		slot = free ? free : oldest;
	}
	slot->handle = handle;
	slot->ipv4 = ipv4;
	slot->port = port;
	slot->last_seen_ms = now;
	slot->in_use = 1;
}

void p2pLanReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	if (!data || len != LAN_FRAME_SIZE || !s_headIs(data, "QVLAN")) {
		return;
	}
	const u8 flags = data[6];
	const u32 handle = peerRd32(data + 8);
	if (!handle || handle == socialMyHandle() || socialBlockIsHandle(handle) || (flags & LAN_FLAG_APPEAR_OFFLINE)) {
		return;
	}
	if (flags & LAN_FLAG_LEAVING) {
		for (s32 i = 0; i < LAN_CACHE_SIZE; i++) {
			if (s_LanCache[i].in_use && s_LanCache[i].handle == handle) {
				memset(&s_LanCache[i], 0, sizeof(s_LanCache[i]));
			}
		}
		return;
	}
	if (peerRd16(data + 18) != LAN_PROTOCOL) {
		return;
	}
	const u32 listenIp = peerRd32(data + 12);
	const u16 listenPort = peerRd16(data + 16);
	s_lanRecord(handle, listenIp ? listenIp : peerNetToHost(addr), listenPort ? listenPort : port, p2pNowMs());
}

static void s_lanOnDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	p2pLanReceiveDatagram(data, len, addr, port);
}

void p2pLanStart(void)
{
	if (s_LanRunning) {
		return;
	}
	memset(s_LanCache, 0, sizeof(s_LanCache));
	s_LanAnnounced = 0;
	u16 bound = 0;
	// Every interface, so that a broadcast reaches each process of the machine.
	const s32 fd = platUdpOpenService(0, g_P2pLanPort, PLAT_UDP_REUSE_ADDR | PLAT_UDP_BROADCAST, &bound);
	if (fd == -1) {
		sysLogPrintf(LOG_WARNING, "P2P.LAN: socket() failed");
		return;
	}
	if (fd < 0) {
		sysLogPrintf(LOG_WARNING, "P2P.LAN: bind(%u) failed", (u32)g_P2pLanPort);
		return;
	}
	s_LanSock.s.fd = fd;
	s_LanSock.s.ready = 1;
	s_LanSock.s.port = bound;
	s_LanRunning = 1;
	sysLogPrintf(LOG_NOTE, "P2P.LAN: listener bound on UDP %u", (u32)bound);
}

void p2pLanTick(void)
{
	if (!s_LanRunning) {
		return;
	}
	s_drain(&s_LanSock, s_lanOnDatagram);
	const u32 now = p2pNowMs();
	if (!s_LanAnnounced || now - s_LanLastAnnounceMs > LAN_ANNOUNCE_INTERVAL_MS) {
		if (socialVisibilityGet() != SOCIAL_VIS_APPEAR_OFFLINE) {
			s_lanSend(0);
		}
		s_LanAnnounced = 1;
		s_LanLastAnnounceMs = now;
	}
	s_lanPrune(now);
}

void p2pLanStop(void)
{
	if (!s_LanRunning) {
		return;
	}
	if (socialVisibilityGet() != SOCIAL_VIS_APPEAR_OFFLINE) {
		s_lanSend(LAN_FLAG_LEAVING);
	}
	peerSockClose(&s_LanSock.s);
	s_LanRunning = 0;
	sysLogPrintf(LOG_NOTE, "P2P.LAN: listener stopped");
}

s32 p2pLanIsRunning(void)
{
	return s_LanRunning;
}

s32 p2pLanLookup(u32 handle, u32 *outIpv4, u16 *outPort)
{
	s_lanPrune(p2pNowMs());
	for (s32 i = 0; handle && i < LAN_CACHE_SIZE; i++) {
		if (s_LanCache[i].in_use && s_LanCache[i].handle == handle) {
			if (outIpv4) {
				*outIpv4 = s_LanCache[i].ipv4;
			}
			if (outPort) {
				*outPort = s_LanCache[i].port;
			}
			return 1;
		}
	}
	return 0;
}

// [SECTION] direct probes

/* A probe frame of the tier's head: answers a probe from a sender not
 * blocked (within the answer allowance) and gives the nonce of an
 * acknowledgement, the only frame the caller goes on with. */
static bool s_probeAcknowledged(const u8 *data, u32 len, u32 addr, u16 port, const char *head, tier_sock_t *sock,
	peerguard_t *guard, u32 *outNonce)
{
	if (!data || len != PROBE_FRAME_SIZE || !s_headIs(data, head)) {
		return false;
	}
	const u32 sender = peerRd32(data + 8);
	const u32 nonce = peerRd32(data + 12);
	if (socialBlockIsHandle(sender)) {
		return false;
	}
	if (data[6] == 0) {
		if (sock->s.ready && peerguardAllow(guard, addr, p2pNowMs(), ANSWER_WINDOW_MS, ANSWER_MAX)) {
			s_sendProbe(sock, head, 1, nonce, addr, port);
		}
		return false;
	}
	*outNonce = nonce;
	return data[6] == 1;
}

s32 p2pDirectStart(u32 pairId, u32 ipv4, u16 port)
{
	// Probes go to the friend's direct-probe port; the hint's own port is
	// that of whichever service learned the address.
	(void)port;
	if (!ipv4) {
		p2pInternalReportFailure(pairId, P2P_TIER_DIRECT, "no hint");
		return -1;
	}
	if (!s_sockEnsure(&s_DirSock, g_P2pDirectPort, "P2P.DIRECT:", "P2P.DIRECT: probe socket ready")) {
		p2pInternalReportFailure(pairId, P2P_TIER_DIRECT, "socket");
		return -1;
	}
	direct_attempt_t *rec = nullptr;
	for (s32 i = 0; i < DIRECT_SLOTS && !rec; i++) {
		if (s_Direct[i].in_use && s_Direct[i].pair_id == pairId) {
			rec = &s_Direct[i];
		}
	}
	for (s32 i = 0; i < DIRECT_SLOTS && !rec; i++) {
		if (!s_Direct[i].in_use) {
			rec = &s_Direct[i];
		}
	}
	if (!rec) {
		p2pInternalReportFailure(pairId, P2P_TIER_DIRECT, "table full");
		return -1;
	}
	const u32 now = p2pNowMs();
	memset(rec, 0, sizeof(*rec));
	rec->in_use = 1;
	rec->pair_id = pairId;
	rec->ipv4 = ipv4;
	rec->port = g_P2pDirectPort;
	rec->nonce = (pairId << 16) ^ now;
	rec->deadline_ms = now + ATTEMPT_MS;
	s_sendProbe(&s_DirSock, "QVDIR", 0, rec->nonce, peerHostToNet(ipv4), rec->port);
	return 0;
}

void p2pDirectReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	u32 nonce;
	if (!s_probeAcknowledged(data, len, addr, port, "QVDIR", &s_DirSock, &s_DirGuard, &nonce)) {
		return;
	}
	const u32 from = peerNetToHost(addr);
	for (s32 i = 0; i < DIRECT_SLOTS; i++) {
		direct_attempt_t *rec = &s_Direct[i];
		// The answer must come from where the probe went, or anyone who
		// guesses a nonce could open the pair.
		if (rec->in_use && rec->nonce == nonce && rec->ipv4 == from) {
			const u32 pairId = rec->pair_id;
			const p2p_endpoint_t ep = s_endpoint(rec->ipv4, P2P_GAME_PORT, 0);
			memset(rec, 0, sizeof(*rec));
			p2pInternalReportSuccess(pairId, P2P_TIER_DIRECT, &ep);
			return;
		}
	}
}

static void s_dirOnDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	p2pDirectReceiveDatagram(data, len, addr, port);
}

void p2pDirectPoll(void)
{
	s_drain(&s_DirSock, s_dirOnDatagram);
	const u32 now = p2pNowMs();
	for (s32 i = 0; i < DIRECT_SLOTS; i++) {
		direct_attempt_t *rec = &s_Direct[i];
		if (rec->in_use && s_past(now, rec->deadline_ms)) {
			const u32 pairId = rec->pair_id;
			memset(rec, 0, sizeof(*rec));
			p2pInternalReportFailure(pairId, P2P_TIER_DIRECT, "no ack");
		}
	}
}

// [SECTION] STUN

static await_attempt_t *s_awaitSlot(await_attempt_t *table, s32 count, u32 pairId, s32 reuse)
{
	for (s32 i = 0; reuse && i < count; i++) {
		if (table[i].in_use && table[i].pair_id == pairId) {
			return &table[i];
		}
	}
	for (s32 i = 0; i < count; i++) {
		if (!table[i].in_use) {
			return &table[i];
		}
	}
	return nullptr;
}

s32 p2pStunStart(u32 pairId)
{
	if (!p2pInternalPairHint(pairId, nullptr, nullptr)) {
		p2pInternalReportFailure(pairId, P2P_TIER_STUN, "no hint");
		return -1;
	}
	await_attempt_t *rec = s_awaitSlot(s_Stun, STUN_SLOTS, pairId, 1);
	if (!rec) {
		p2pInternalReportFailure(pairId, P2P_TIER_STUN, "table full");
		return -1;
	}
	const u32 now = p2pNowMs();
	rec->in_use = 1;
	rec->pair_id = pairId;
	rec->deadline_ms = now + ATTEMPT_MS;
	rec->awaiting = 0;
	if (s_LastReflexiveIpv4 && now - s_LastStunAtMs < STUN_FRESH_MS) {
		memset(rec, 0, sizeof(*rec));
		s_reportAtHint(pairId, P2P_TIER_STUN, P2P_EP_PUNCHED);
		return 0;
	}
	if (!s_StunActive) {
		// A discovery already running (the server's) is waited for.
		if (stunDiscoverAsync && stunDiscoverAsync(0) == 0) {
			s_StunActive = 1;
		}
		s_LastStunAtMs = now;
		sysLogPrintf(LOG_NOTE, "P2P.STUN: kicked async discovery for pair=%u", pairId);
	}
	rec->awaiting = 1;
	return 0;
}

void p2pStunPoll(void)
{
	const u32 now = p2pNowMs();
	if (s_StunActive) {
		const s32 st = stunGetStatus ? stunGetStatus() : STUN_STATUS_FAILED;
		if (st == STUN_STATUS_DONE) {
			const char *ip = stunGetExternalIP ? stunGetExternalIP() : "";
			u32 net = 0;
			s_LastReflexiveIpv4 = ip && platParseIPv4(ip, &net) ? peerNetToHost(net) : 0;
			s_LastReflexivePort = stunGetExternalPort ? stunGetExternalPort() : 0;
			s_StunActive = 0;
			s_LastStunAtMs = now;
			sysLogPrintf(LOG_NOTE, "P2P.STUN: discovery success ip=%.40s port=%u nat=%d", ip ? ip : "",
				(u32)s_LastReflexivePort, stunGetNatType ? stunGetNatType() : STUN_NAT_UNKNOWN);
		} else if (st != STUN_STATUS_RUNNING) {
			// Failed, or cancelled under us (idle): either way nothing comes.
			s_StunActive = 0;
			sysLogPrintf(LOG_WARNING, "P2P.STUN: discovery failed");
		}
	}
	for (s32 i = 0; i < STUN_SLOTS; i++) {
		await_attempt_t *rec = &s_Stun[i];
		if (!rec->in_use || !rec->awaiting) {
			continue;
		}
		const u32 pairId = rec->pair_id;
		if (s_LastReflexiveIpv4) {
			memset(rec, 0, sizeof(*rec));
			s_reportAtHint(pairId, P2P_TIER_STUN, P2P_EP_PUNCHED);
		} else if (s_past(now, rec->deadline_ms)) {
			memset(rec, 0, sizeof(*rec));
			p2pInternalReportFailure(pairId, P2P_TIER_STUN, "stun timeout");
		}
	}
}

s32 p2pStunCachedReflexive(u32 *outIpv4, u16 *outPort)
{
	if (outIpv4) {
		*outIpv4 = s_LastReflexiveIpv4;
	}
	if (outPort) {
		*outPort = s_LastReflexivePort;
	}
	return s_LastReflexiveIpv4 ? 1 : 0;
}

void p2pPublishMyReflexive(u32 ipv4, u16 port)
{
	s_LastReflexiveIpv4 = ipv4;
	s_LastReflexivePort = port;
	s_LastStunAtMs = p2pNowMs();
	if (ipv4 && port) {
		sysLogPrintf(LOG_NOTE, "P2P.STUN: published reflexive %u.%u.%u.%u:%u", ipv4 >> 24, (ipv4 >> 16) & 0xFF,
			(ipv4 >> 8) & 0xFF, ipv4 & 0xFF, (u32)port);
	}
}

// [SECTION] UPnP

/* 1 when the gateway mapped the port and its external address parses. */
static s32 s_upnpMapped(void)
{
	if (!netUpnpGetStatus || netUpnpGetStatus() != UPNP_STATUS_SUCCESS) {
		return 0;
	}
	const char *ip = netUpnpGetExternalIP ? netUpnpGetExternalIP() : "";
	u32 net = 0;
	return ip && platParseIPv4(ip, &net) && net ? 1 : 0;
}

s32 p2pUpnpStart(u32 pairId)
{
	if (!p2pInternalPairHint(pairId, nullptr, nullptr)) {
		p2pInternalReportFailure(pairId, P2P_TIER_UPNP, "no hint");
		return -1;
	}
	await_attempt_t *rec = s_awaitSlot(s_Upnp, UPNP_SLOTS, pairId, 0);
	if (!rec) {
		p2pInternalReportFailure(pairId, P2P_TIER_UPNP, "table full");
		return -1;
	}
	rec->in_use = 1;
	rec->pair_id = pairId;
	rec->deadline_ms = p2pNowMs() + ATTEMPT_MS;
	rec->awaiting = 1;
	if (!s_UpnpKicked) {
		s_UpnpKicked = 1;
		if (netUpnpSetup) {
			netUpnpSetup((u16)(g_NetServerPort ? g_NetServerPort : P2P_GAME_PORT));
		}
		sysLogPrintf(LOG_NOTE, "P2P.UPNP: kicked async port mapping");
	}
	if (s_upnpMapped()) {
		memset(rec, 0, sizeof(*rec));
		s_reportAtHint(pairId, P2P_TIER_UPNP, P2P_EP_MAPPED);
	}
	return 0;
}

void p2pUpnpPoll(void)
{
	const s32 st = netUpnpGetStatus ? netUpnpGetStatus() : 0;
	const s32 mapped = s_upnpMapped();
	const u32 now = p2pNowMs();
	for (s32 i = 0; i < UPNP_SLOTS; i++) {
		await_attempt_t *rec = &s_Upnp[i];
		if (!rec->in_use || !rec->awaiting) {
			continue;
		}
		const u32 pairId = rec->pair_id;
		if (mapped) {
			memset(rec, 0, sizeof(*rec));
			s_reportAtHint(pairId, P2P_TIER_UPNP, P2P_EP_MAPPED);
		} else if (st == UPNP_STATUS_FAILED) {
			memset(rec, 0, sizeof(*rec));
			p2pInternalReportFailure(pairId, P2P_TIER_UPNP, "router rejected mapping");
		} else if (s_past(now, rec->deadline_ms)) {
			memset(rec, 0, sizeof(*rec));
			p2pInternalReportFailure(pairId, P2P_TIER_UPNP, "upnp timeout");
		}
	}
}

// [SECTION] candidates

static void s_iceAdd(ice_pair_t *set, u32 ipv4, u16 port, u8 source)
{
	if (!ipv4 || !port || set->ncands >= ICE_MAX_CANDS) {
		return;
	}
	for (u32 i = 0; i < set->ncands; i++) {
		if (set->cands[i].ipv4 == ipv4 && set->cands[i].port == port) {
			return;
		}
	}
	ice_cand_t *c = &set->cands[set->ncands++];
	c->ipv4 = ipv4;
	c->port = port;
	c->tried = 0;
	c->source = source;
}

static ice_pair_t *s_iceSet(u32 pairId)
{
	for (s32 i = 0; i < ICE_SLOTS; i++) {
		if (s_Ice[i].in_use && s_Ice[i].pair_id == pairId) {
			return &s_Ice[i];
		}
	}
	for (s32 i = 0; i < ICE_SLOTS; i++) {
		if (!s_Ice[i].in_use) {
			return &s_Ice[i];
		}
	}
	return nullptr;
}

static void s_iceFresh(ice_pair_t *set, u32 pairId)
{
	const u32 now = p2pNowMs();
	memset(set, 0, sizeof(*set));
	set->in_use = 1;
	set->pair_id = pairId;
	set->peer_handle = p2pInternalPairPeer(pairId);
	set->nonce_base = (pairId << 4) ^ now;
	set->deadline_ms = now + ATTEMPT_MS;
}

static void s_iceProbe(ice_pair_t *set, u32 idx)
{
	ice_cand_t *c = &set->cands[idx];
	c->tried = 1;
	if (s_IceSock.s.ready) {
		s_sendProbe(&s_IceSock, "QVICE", 0, set->nonce_base + idx, peerHostToNet(c->ipv4), c->port);
	}
}

s32 p2pIceStart(u32 pairId)
{
	if (!s_sockEnsure(&s_IceSock, g_P2pIcePort, "P2P.ICE:", "P2P.ICE: probe socket ready")) {
		p2pInternalReportFailure(pairId, P2P_TIER_ICE, "no socket");
		return -1;
	}
	ice_pair_t *set = s_iceSet(pairId);
	if (!set) {
		p2pInternalReportFailure(pairId, P2P_TIER_ICE, "table full");
		return -1;
	}
	if (!p2pInternalPairHint(pairId, nullptr, nullptr)) {
		memset(set, 0, sizeof(*set));
		p2pInternalReportFailure(pairId, P2P_TIER_ICE, "no hint");
		return -1;
	}
	s_iceFresh(set, pairId);
	// With --bind our sockets answer on that address alone; else the
	// interface the system would route out of.
	u32 local = s_bindAddress();
	if (!local && !platUdpLocalAddressFor(peerHostToNet(ICE_ROUTE_PROBE_ADDR), ICE_ROUTE_PROBE_PORT, &local)) {
		local = 0;
	}
	s_iceAdd(set, peerNetToHost(local), s_IceSock.s.port, CAND_LOCAL);
	s_iceAdd(set, s_LastReflexiveIpv4, s_LastReflexivePort, CAND_REFLEXIVE);
	if (!set->ncands) {
		memset(set, 0, sizeof(*set));
		p2pInternalReportFailure(pairId, P2P_TIER_ICE, "no candidates");
		return -1;
	}
	for (u32 i = 0; i < set->ncands; i++) {
		s_iceProbe(set, i);
	}
	sysLogPrintf(LOG_NOTE, "P2P.ICE: pair=%u probing %u candidates", pairId, (u32)set->ncands);
	return 0;
}

s32 p2pIceAddPeerCandidate(u32 pairId, u32 ipv4, u16 port)
{
	ice_pair_t *set = s_iceSet(pairId);
	if (!set) {
		return -1;
	}
	if (!set->in_use) {
		s_iceFresh(set, pairId);
	}
	s_sockEnsure(&s_IceSock, g_P2pIcePort, "P2P.ICE:", "P2P.ICE: probe socket ready");
	s_iceAdd(set, ipv4, port, CAND_PEER);
	for (u32 i = 0; i < set->ncands; i++) {
		if (!set->cands[i].tried) {
			s_iceProbe(set, i);
			break;
		}
	}
	return 0;
}

void p2pIceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	u32 nonce;
	if (!s_probeAcknowledged(data, len, addr, port, "QVICE", &s_IceSock, &s_IceGuard, &nonce)) {
		return;
	}
	const u32 from = peerNetToHost(addr);
	for (s32 i = 0; i < ICE_SLOTS; i++) {
		ice_pair_t *set = &s_Ice[i];
		const u32 idx = nonce - set->nonce_base;
		if (!set->in_use || idx >= set->ncands || set->cands[idx].ipv4 != from) {
			continue;
		}
		const u32 pairId = set->pair_id;
		const ice_cand_t cand = set->cands[idx];
		memset(set, 0, sizeof(*set));
		if (cand.source == CAND_PEER) {
			const p2p_endpoint_t ep = s_endpoint(cand.ipv4, P2P_GAME_PORT, P2P_EP_ICE);
			p2pInternalReportSuccess(pairId, P2P_TIER_ICE, &ep);
		} else {
			s_reportAtHint(pairId, P2P_TIER_ICE, P2P_EP_ICE);
		}
		return;
	}
}

static void s_iceOnDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	p2pIceReceiveDatagram(data, len, addr, port);
}

void p2pIcePoll(void)
{
	s_drain(&s_IceSock, s_iceOnDatagram);
	const u32 now = p2pNowMs();
	for (s32 i = 0; i < ICE_SLOTS; i++) {
		ice_pair_t *set = &s_Ice[i];
		if (set->in_use && s_past(now, set->deadline_ms)) {
			const u32 pairId = set->pair_id;
			memset(set, 0, sizeof(*set));
			p2pInternalReportFailure(pairId, P2P_TIER_ICE, "ice timeout");
		}
	}
}

// [SECTION] relay

void p2pTurnRegisterCandidate(u32 peerHandle, u32 ipv4, u16 port, u32 kbps)
{
	if (!peerHandle) {
		return;
	}
	relay_cand_t *slot = nullptr;
	for (s32 i = 0; i < RELAY_SLOTS && !slot; i++) {
		if (s_Relays[i].in_use && s_Relays[i].peer_handle == peerHandle) {
			slot = &s_Relays[i];
		}
	}
	if (!kbps) {
		if (slot) {
			memset(slot, 0, sizeof(*slot));
		}
		return;
	}
	for (s32 i = 0; i < RELAY_SLOTS && !slot; i++) {
		if (!s_Relays[i].in_use) {
			slot = &s_Relays[i];
		}
	}
	if (!slot) {
		return;
	}
	slot->in_use = 1;
	slot->peer_handle = peerHandle;
	slot->ipv4 = ipv4;
	slot->port = port;
	slot->reported_kbps = kbps;
	sysLogPrintf(LOG_NOTE, "P2P.TURN: relay candidate peer=0x%08x kbps=%u", peerHandle, kbps);
}

s32 p2pTurnStart(u32 pairId)
{
	if (!s_sockEnsure(&s_TurnSock, g_P2pTurnPort, "P2P.TURN:", "P2P.TURN: relay socket ready")) {
		p2pInternalReportFailure(pairId, P2P_TIER_TURN, "no socket");
		return -1;
	}
	const relay_cand_t *best = nullptr;
	for (s32 i = 0; i < RELAY_SLOTS; i++) {
		const relay_cand_t *c = &s_Relays[i];
		if (c->in_use && c->ipv4 && c->reported_kbps && (!best || c->reported_kbps > best->reported_kbps)) {
			best = c;
		}
	}
	if (!best) {
		p2pInternalReportFailure(pairId, P2P_TIER_TURN, "no relay available");
		return -1;
	}
	turn_attempt_t *at = nullptr;
	for (s32 i = 0; i < TURN_SLOTS && !at; i++) {
		if (!s_Turn[i].in_use) {
			at = &s_Turn[i];
		}
	}
	if (!at) {
		p2pInternalReportFailure(pairId, P2P_TIER_TURN, "table full");
		return -1;
	}
	const u32 now = p2pNowMs();
	memset(at, 0, sizeof(*at));
	at->in_use = 1;
	at->pair_id = pairId;
	at->nonce = (pairId << 8) ^ now;
	at->relay_ipv4 = best->ipv4;
	at->relay_port = best->port ? best->port : g_P2pTurnPort;
	at->deadline_ms = now + ATTEMPT_MS;
	at->awaiting_ack = 1;
	u8 f[TURN_FRAME_SIZE];
	memset(f, 0, sizeof(f));
	s_writeHead(f, "QVTRN", 0);
	peerWr32(f + 8, socialMyHandle());
	peerWr32(f + 12, best->peer_handle);
	peerWr32(f + 16, at->nonce);
	platUdpSendTo(s_TurnSock.s.fd, peerHostToNet(at->relay_ipv4), at->relay_port, f, sizeof(f));
	sysLogPrintf(LOG_NOTE, "P2P.TURN: pair=%u allocate via relay 0x%08x (kbps=%u)", pairId, best->peer_handle,
		best->reported_kbps);
	return 0;
}

void p2pTurnReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)port;
	if (!data || len < TURN_FRAME_SIZE || !s_headIs(data, "QVTRN") || data[6] != 1) {
		return;
	}
	const u32 nonce = peerRd32(data + 16);
	const u32 from = peerNetToHost(addr);
	for (s32 i = 0; i < TURN_SLOTS; i++) {
		turn_attempt_t *at = &s_Turn[i];
		if (at->in_use && at->awaiting_ack && at->nonce == nonce && at->relay_ipv4 == from) {
			const u32 pairId = at->pair_id;
			p2p_endpoint_t ep = s_endpoint(0, 0, P2P_EP_RELAYED);
			ep.relay_ipv4 = at->relay_ipv4;
			ep.relay_port = at->relay_port;
			memset(at, 0, sizeof(*at));
			p2pInternalReportSuccess(pairId, P2P_TIER_TURN, &ep);
			return;
		}
	}
}

static void s_turnOnDatagram(void *user, const u8 *data, u32 len, u32 addr, u16 port)
{
	(void)user;
	p2pTurnReceiveDatagram(data, len, addr, port);
}

void p2pTurnPoll(void)
{
	s_drain(&s_TurnSock, s_turnOnDatagram);
	const u32 now = p2pNowMs();
	for (s32 i = 0; i < TURN_SLOTS; i++) {
		turn_attempt_t *at = &s_Turn[i];
		if (at->in_use && s_past(now, at->deadline_ms)) {
			const u32 pairId = at->pair_id;
			memset(at, 0, sizeof(*at));
			p2pInternalReportFailure(pairId, P2P_TIER_TURN, "relay no ack");
		}
	}
}

// [SECTION] tests

void p2pTiersResetForTest(void)
{
	peerSockClose(&s_LanSock.s);
	peerSockClose(&s_DirSock.s);
	peerSockClose(&s_IceSock.s);
	peerSockClose(&s_TurnSock.s);
	s_LanSock.warned = s_DirSock.warned = s_IceSock.warned = s_TurnSock.warned = 0;
	s_LanRunning = 0;
	s_LanAnnounced = 0;
	s_LanLastAnnounceMs = 0;
	s_LanAddrWarned = 0;
	memset(s_LanCache, 0, sizeof(s_LanCache));
	memset(s_Direct, 0, sizeof(s_Direct));
	memset(&s_DirGuard, 0, sizeof(s_DirGuard));
	memset(s_Stun, 0, sizeof(s_Stun));
	s_LastReflexiveIpv4 = 0;
	s_LastReflexivePort = 0;
	s_LastStunAtMs = 0;
	s_StunActive = 0;
	memset(s_Upnp, 0, sizeof(s_Upnp));
	s_UpnpKicked = 0;
	memset(s_Ice, 0, sizeof(s_Ice));
	memset(&s_IceGuard, 0, sizeof(s_IceGuard));
	memset(s_Turn, 0, sizeof(s_Turn));
	memset(s_Relays, 0, sizeof(s_Relays));
}
