/*
 * The connection waterfall and the UDP hole punch.
 *
 * A join from the menus goes through netStartClientWithHolePunch: a direct
 * ENet connect with a short timeout (phase 1); when that times out and the
 * local NAT is not known to be symmetric, one PUNCH_REQ datagram from the
 * client's own ENet socket to the server (phase 2), so the client's NAT
 * maps the ENet port toward it; after the server's PUNCH_ACK, or after
 * 500 ms without one, a second ENet connect with a longer timeout (phase 3).
 * Phase 4 is the end, connected or failed with one of four texts. The punch
 * is tried once per start.
 *
 * Punch datagrams are raw UDP payloads on the ENet sockets, outside the
 * ENet protocol: "QVPH", a kind byte (1 request, 2 acknowledgement), then a
 * body nobody reads. Fields are big-endian.
 *
 * The server answers a request with three acknowledgements 50 ms apart,
 * which opens its own NAT toward the client. Any sender can ask, so the
 * later two wait in a small table that the frame loop drains; the server
 * never sleeps, and only requests the query rate table admits are answered.
 *
 * Main thread only; the phase clock is g_NetMsClock, which tests replace.
 *
 * Index: [SECTION] state, client waterfall, server acknowledgements.
 */
#include "net_internal.h"
#include "netpunch.h"

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>

#include "net_platform.h"
#include "stun.h"
#include "system.h"

// [SECTION] state

#define PUNCH_KIND_REQ 1
#define PUNCH_KIND_ACK 2
#define PUNCH_REQ_LEN 15
#define PUNCH_ACK_LEN 12
#define PUNCH_ACK_WAIT_MS 500
#define PUNCH_ACK_SPACING_MS 50
#define PUNCH_ACK_COUNT 3
#define PUNCH_DIRECT_TIMEOUT_MS 3000
#define PUNCH_RETRY_TIMEOUT_MS 5000
#define PUNCH_TIMEOUT_LIMIT 32
#define PUNCH_TIMEOUT_MIN_MS 300
/* Requests whose later acknowledgements are still due; a full table sends
 * a new request only its first. */
#define PUNCH_PENDING_MAX 32

static const u8 s_PunchMagic[4] = {'Q', 'V', 'P', 'H'};

static s32 s_ConnPhase;
static u32 s_PhaseStartMs;
static s32 s_GotAck;
static char s_ConnAddr[NET_ADDR_MAX];
static ENetAddress s_ServerAddr;
static char s_ErrorMsg[256];

struct punchpending {
	ENetHost *host;
	ENetAddress to;
	u32 nextMs;
	s32 left;
};
static punchpending s_Pending[PUNCH_PENDING_MAX];

static void punchPut32(u8 *p, u32 v)
{
	p[0] = (u8)(v >> 24);
	p[1] = (u8)(v >> 16);
	p[2] = (u8)(v >> 8);
	p[3] = (u8)v;
}

static s32 punchIsKind(const u8 *data, size_t len, u8 kind)
{
	return data && len >= 5 && memcmp(data, s_PunchMagic, 4) == 0 && data[4] == kind;
}

static void punchSend(ENetHost *host, const ENetAddress *to, const u8 *data, size_t len)
{
	ENetBuffer buf;
	buf.data = (void *)data;
	buf.dataLength = len;
	if (enet_socket_send(host->socket, to, &buf, 1) < 0) {
		sysLogPrintf(LOG_VERBOSE, "NET: hole punch datagram to %s not sent", netFormatAddr(to));
	}
}

static void punchSetError(const char *text)
{
	snprintf(s_ErrorMsg, sizeof(s_ErrorMsg), "%s", text);
}

static void punchEnterPhase(s32 phase)
{
	s_ConnPhase = phase;
	s_PhaseStartMs = g_NetMsClock();
}

// [SECTION] client waterfall

extern "C" {

s32 netGetConnectionPhase(void)
{
	return s_ConnPhase;
}

const char *netHolePunchGetError(void)
{
	return s_ErrorMsg;
}

void netHolePunchReset(void)
{
	s_ConnPhase = NETPUNCH_PHASE_IDLE;
	s_PhaseStartMs = 0;
	s_GotAck = 0;
	s_ConnAddr[0] = '\0';
	s_ErrorMsg[0] = '\0';
	memset(&s_ServerAddr, 0, sizeof(s_ServerAddr));
	/* The host the acknowledgements go out of is being destroyed. */
	memset(s_Pending, 0, sizeof(s_Pending));
}

int netHolePunchClientIntercept(ENetHost *host, ENetEvent *event)
{
	(void)event;
	if (!host || !punchIsKind(host->receivedData, host->receivedDataLength, PUNCH_KIND_ACK)) {
		return 0;
	}
	if (s_ConnPhase == NETPUNCH_PHASE_PUNCH) {
		sysLogPrintf(LOG_NOTE, "NET: PUNCH_ACK received — NAT hole open");
		s_GotAck = 1;
	}
	return 1;
}

s32 netStartClientWithHolePunch(const char *addrtext)
{
	snprintf(s_ConnAddr, sizeof(s_ConnAddr), "%.256s", addrtext ? addrtext : "");
	ENetAddress addr;
	if (!addrtext || !netParseAddr(&addr, addrtext)) {
		char clean[NET_ADDR_MAX];
		netSanitizeText(clean, sizeof(clean), s_ConnAddr);
		sysLogPrintf(LOG_ERROR, "NET: hole punch: invalid address '%s'", clean);
		return -2;
	}
	const s32 rc = netStartClient(addrtext);
	if (rc != 0) {
		return rc;
	}
	netSanitizeText(s_ConnAddr, sizeof(s_ConnAddr), addrtext);
	s_ServerAddr = addr;
	g_NetHost->intercept = netHolePunchClientIntercept;
	if (g_NetLocalClient && g_NetLocalClient->peer) {
		enet_peer_timeout(g_NetLocalClient->peer, PUNCH_TIMEOUT_LIMIT, PUNCH_TIMEOUT_MIN_MS, PUNCH_DIRECT_TIMEOUT_MS);
	}
	punchEnterPhase(NETPUNCH_PHASE_DIRECT);
	s_GotAck = 0;
	s_ErrorMsg[0] = '\0';
	sysLogPrintf(LOG_NOTE, "NET: starting connection waterfall to %s", s_ConnAddr);
	return 0;
}

/* The request carries what STUN learnt of this side, or zeros. */
static void punchBuildReq(u8 *out)
{
	u32 extAddr = 0;
	u16 extPort = 0;
	if (stunGetStatus() == STUN_STATUS_DONE) {
		u32 ip;
		if (platParseIPv4(stunGetExternalIP(), &ip)) {
			const u8 *b = (const u8 *)&ip; /* network order */
			extAddr = ((u32)b[0] << 24) | ((u32)b[1] << 16) | ((u32)b[2] << 8) | b[3];
		}
		extPort = stunGetExternalPort();
	}
	memcpy(out, s_PunchMagic, 4);
	out[4] = PUNCH_KIND_REQ;
	punchPut32(out + 5, extAddr);
	out[9] = (u8)(extPort >> 8);
	out[10] = (u8)extPort;
	punchPut32(out + 11, NET_PROTOCOL_VER);
}

s32 netHolePunchHandleTimeout(void)
{
	const s32 nat = stunGetNatType();
	if (s_ConnPhase == NETPUNCH_PHASE_DIRECT) {
		if (nat == STUN_NAT_SYMMETRIC) {
			sysLogPrintf(LOG_WARNING, "NET: direct connect timed out. NAT type is symmetric — hole punch not viable. "
									  "Try UPnP or manual port forwarding.");
			punchSetError("Your NAT type (symmetric) doesn't support hole punching. Try UPnP or manual port forwarding.");
			punchEnterPhase(NETPUNCH_PHASE_DONE);
			return 0;
		}
		if (!g_NetHost) {
			return 0;
		}
		sysLogPrintf(LOG_NOTE, "NET: direct connect to %s timed out (NAT type: %s) — trying hole punch", s_ConnAddr,
			nat == STUN_NAT_CONE ? "cone" : "unknown");
		u8 req[PUNCH_REQ_LEN];
		punchBuildReq(req);
		punchSend(g_NetHost, &s_ServerAddr, req, sizeof(req));
		sysLogPrintf(LOG_NOTE, "NET: PUNCH_REQ sent to %s, waiting up to %dms for ACK", s_ConnAddr, PUNCH_ACK_WAIT_MS);
		punchEnterPhase(NETPUNCH_PHASE_PUNCH);
		s_GotAck = 0;
		return 1;
	}
	if (s_ConnPhase == NETPUNCH_PHASE_RETRY) {
		if (nat == STUN_NAT_CONE) {
			sysLogPrintf(LOG_WARNING, "NET: hole punch failed (cone NAT). The server may be behind a symmetric NAT or firewall.");
			punchSetError("Hole punch failed. The server may be behind a symmetric NAT or firewall. Ask the server host to "
						  "enable UPnP or port forward.");
		} else {
			sysLogPrintf(LOG_WARNING, "NET: hole punch failed. Could not connect to %s.", s_ConnAddr);
			punchSetError("Could not connect to server. Check that the server is running and reachable, or try manual "
						  "port forwarding.");
		}
		punchEnterPhase(NETPUNCH_PHASE_DONE);
		return 0;
	}
	return 0;
}

void netHolePunchClientTick(void)
{
	if (s_ConnPhase != NETPUNCH_PHASE_PUNCH || !g_NetHost) {
		return;
	}
	if (!s_GotAck && (u32)(g_NetMsClock() - s_PhaseStartMs) < PUNCH_ACK_WAIT_MS) {
		return;
	}
	sysLogPrintf(LOG_NOTE, s_GotAck ? "NET: hole punch confirmed, retrying ENet connect..."
									: "NET: PUNCH_ACK timeout — retrying ENet connect optimistically");
	if (g_NetLocalClient && g_NetLocalClient->peer) {
		g_NetLocalClient->peer->data = nullptr;
		enet_peer_reset(g_NetLocalClient->peer);
		g_NetLocalClient->peer = nullptr;
	}
	ENetPeer *peer = enet_host_connect(g_NetHost, &s_ServerAddr, NET_NUM_CHANNELS, NET_PROTOCOL_VER);
	if (!peer) {
		sysLogPrintf(LOG_WARNING, "NET: hole punch: enet_host_connect failed");
		punchSetError("Could not start post-punch connection. Internal error.");
		punchEnterPhase(NETPUNCH_PHASE_DONE);
		return;
	}
	if (!g_NetLocalClient) {
		sysLogPrintf(LOG_WARNING, "NET: hole punch missing local client for post-punch connect");
		enet_peer_reset(peer);
		punchEnterPhase(NETPUNCH_PHASE_DONE);
		return;
	}
	enet_peer_timeout(peer, PUNCH_TIMEOUT_LIMIT, PUNCH_TIMEOUT_MIN_MS, PUNCH_RETRY_TIMEOUT_MS);
	g_NetLocalClient->peer = peer;
	peer->data = g_NetLocalClient;
	g_NetLocalClient->state = CLSTATE_CONNECTING;
	punchEnterPhase(NETPUNCH_PHASE_RETRY);
	sysLogPrintf(LOG_NOTE, "NET: ENet connect fired (post-punch, %dms timeout)", PUNCH_RETRY_TIMEOUT_MS);
}

void netHolePunchOnConnect(void)
{
	if (s_ConnPhase != NETPUNCH_PHASE_DIRECT && s_ConnPhase != NETPUNCH_PHASE_RETRY) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "NET: connected via %s", s_ConnPhase == NETPUNCH_PHASE_DIRECT ? "direct" : "hole punch");
	punchEnterPhase(NETPUNCH_PHASE_DONE);
}

// [SECTION] server acknowledgements

static void punchSendAck(ENetHost *host, const ENetAddress *to)
{
	u8 ack[PUNCH_ACK_LEN];
	memcpy(ack, s_PunchMagic, 4);
	ack[4] = PUNCH_KIND_ACK;
	punchPut32(ack + 5, 0);
	ack[9] = (u8)(host->address.port >> 8);
	ack[10] = (u8)host->address.port;
	ack[11] = 1;
	punchSend(host, to, ack, sizeof(ack));
}

s32 netServerHandlePunchReq(ENetHost *host, const ENetAddress *from, const u8 *data, u32 len)
{
	if (!host || !from || !punchIsKind(data, len, PUNCH_KIND_REQ)) {
		return 0;
	}
	if (!netServerQueryRateAllow(from)) {
		return 1;
	}
	const u8 *b = (const u8 *)&from->host; /* network order */
	sysLogPrintf(LOG_NOTE, "NET: PUNCH_REQ from %u.%u.%u.%u:%u — sending PUNCH_ACK x3", b[0], b[1], b[2], b[3],
		(u32)from->port);
	punchSendAck(host, from);
	for (punchpending &p : s_Pending) {
		if (p.left == 0) {
			p.host = host;
			p.to = *from;
			p.nextMs = g_NetMsClock() + PUNCH_ACK_SPACING_MS;
			p.left = PUNCH_ACK_COUNT - 1;
			return 1;
		}
	}
	sysLogPrintf(LOG_VERBOSE, "NET: hole punch table full, one PUNCH_ACK only for %s", netFormatAddr(from));
	return 1;
}

void netHolePunchServerTick(ENetHost *host)
{
	const u32 now = g_NetMsClock();
	for (punchpending &p : s_Pending) {
		if (p.left == 0 || p.host != host) {
			continue;
		}
		/* A late frame sends what is due, one per frame, keeping the spacing. */
		if ((s32)(now - p.nextMs) >= 0) {
			punchSendAck(host, &p.to);
			p.left--;
			p.nextMs += PUNCH_ACK_SPACING_MS;
		}
	}
}

} // extern "C"
