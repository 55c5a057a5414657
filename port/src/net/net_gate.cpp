/*
 * The server's connection gate: what stands between a datagram from anyone
 * and one of the host's peer slots.
 *
 * ENet gives a peer slot to every CONNECT datagram at once and keeps it
 * while it waits for the other side to acknowledge its answer; a sender
 * that never does holds the slot until ENet's own timeout, 13 to 30 s
 * later. A handful of such datagrams from one address would fill every
 * slot. So the server's intercept looks at each CONNECT before ENet does:
 *
 *   - An unfinished handshake is a peer ENet has answered but that has not
 *     completed (acknowledging the connect, pending, or succeeded but not
 *     yet handed to us).
 *   - One source address and port has at most one unfinished handshake:
 *     the same CONNECT again (same connect id) is ENet's to ignore, a new
 *     one is refused. One address has at most half the slots unfinished,
 *     and at most the clients' slots and two spares in all (ENet's
 *     duplicatePeers), so others can always be told why they are refused.
 *   - A refused address is logged once (per server start), the totals
 *     when the server stops; the datagram is dropped before ENet sees it.
 *   - netGateSweep, every server frame, resets a handshake left unfinished
 *     for NET_GATE_HANDSHAKE_MS: the slot is free again long before ENet
 *     would give up on it.
 */
#include <enet/enet.h>
#include <stdio.h>
#include <string.h>

#include <unordered_set>
#include <vector>

#include "net_internal.h"
#include "system.h"

namespace {

struct Tracked {
	bool open = false;
	u32 connectId = 0;
	u32 since = 0;
};

ENetHost *g_GateHost = nullptr;
std::vector<Tracked> g_GateTracked;
std::unordered_set<u32> g_GateRefusedLogged, g_GateTimedOutLogged;
size_t g_GateUnfinishedPerAddress = 1;
u64 g_GateRefused = 0, g_GateClosed = 0;
int (*g_GateNext)(ENetHost *, ENetEvent *) = nullptr;

bool s_unfinished(const ENetPeer *p)
{
	return p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p->state == ENET_PEER_STATE_CONNECTION_PENDING ||
		p->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

void s_addrText(u32 host, char *out, size_t size)
{
	const u8 *b = (const u8 *)&host; // network order
	snprintf(out, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

void s_refuse(u32 host, const char *why)
{
	g_GateRefused++;
	if (g_GateRefusedLogged.size() < 4096 && g_GateRefusedLogged.insert(host).second) {
		char text[32];
		s_addrText(host, text, sizeof(text));
		sysLogPrintf(LOG_WARNING, "NET: refused connections from %s: %s (logged once)", text, why);
	}
}

/* 1 when the datagram is a CONNECT the gate refuses (dropped), else 0. */
int s_gateConnect(ENetHost *host)
{
	const u8 *d = host->receivedData;
	const size_t n = host->receivedDataLength;
	if (!d || n < 2) {
		return 0;
	}
	const u16 word = (u16)(d[0] << 8 | d[1]);
	if ((word & (u16)ENET_PROTOCOL_MAXIMUM_PEER_ID) != (u16)ENET_PROTOCOL_MAXIMUM_PEER_ID ||
		(word & (u16)ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) {
		return 0; // for a peer we have, or compressed (which ENet drops: we set no compressor)
	}
	size_t at = (word & (u16)ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
	at += host->checksum ? sizeof(enet_uint32) : 0;
	if (n < at + sizeof(ENetProtocolConnect) ||
		(d[at] & (u8)ENET_PROTOCOL_COMMAND_MASK) != (u8)ENET_PROTOCOL_COMMAND_CONNECT) {
		return 0; // ENet reads nothing else from an unknown peer
	}
	ENetProtocolConnect c;
	memcpy(&c, d + at, sizeof(c));
	const ENetAddress &from = host->receivedAddress;
	size_t unfinished = 0, all = 0;
	bool portBusy = false;
	for (size_t i = 0; i < host->peerCount; i++) {
		const ENetPeer *p = &host->peers[i];
		if (p->state == ENET_PEER_STATE_DISCONNECTED || p->address.host != from.host) {
			continue;
		}
		all++;
		if (!s_unfinished(p)) {
			continue;
		}
		unfinished++;
		if (p->address.port == from.port) {
			if (p->connectID == c.connectID) {
				return 0; // the same CONNECT again: ENet ignores it
			}
			portBusy = true;
		}
	}
	if (portBusy) {
		s_refuse(from.host, "a new handshake from a port whose last one is unfinished");
		return 1;
	}
	if (unfinished >= g_GateUnfinishedPerAddress) {
		s_refuse(from.host, "too many unfinished handshakes from one address");
		return 1;
	}
	if (all >= host->duplicatePeers) {
		s_refuse(from.host, "too many connections from one address");
		return 1;
	}
	return 0;
}

int s_intercept(ENetHost *host, ENetEvent *event)
{
	if (host == g_GateHost && s_gateConnect(host)) {
		return 1;
	}
	return g_GateNext ? g_GateNext(host, event) : 0;
}

} // namespace

void netGateStart(ENetHost *host, s32 maxclients, int (*next)(ENetHost *, ENetEvent *))
{
	g_GateHost = host;
	g_GateNext = next;
	g_GateTracked.assign(host ? host->peerCount : 0, Tracked());
	g_GateRefusedLogged.clear();
	g_GateTimedOutLogged.clear();
	g_GateRefused = g_GateClosed = 0;
	if (!host) {
		return;
	}
	const size_t clients = maxclients > 0 ? (size_t)maxclients : 1;
	host->duplicatePeers = clients + 2 < host->peerCount ? clients + 2 : host->peerCount;
	g_GateUnfinishedPerAddress = host->peerCount / 2 > 0 ? host->peerCount / 2 : 1;
	host->intercept = s_intercept;
}

void netGateStop(void)
{
	if (g_GateRefused || g_GateClosed) {
		sysLogPrintf(LOG_NOTE, "NET: the connection gate refused %llu CONNECTs and closed %llu unfinished handshakes",
			(unsigned long long)g_GateRefused, (unsigned long long)g_GateClosed);
	}
	g_GateHost = nullptr;
	g_GateNext = nullptr;
	g_GateTracked.clear();
}

s32 netGateSweep(ENetHost *host, u32 nowMs)
{
	if (!host || host != g_GateHost || g_GateTracked.size() != host->peerCount) {
		return 0;
	}
	s32 closed = 0;
	for (size_t i = 0; i < host->peerCount; i++) {
		ENetPeer *p = &host->peers[i];
		Tracked &t = g_GateTracked[i];
		// A succeeded handshake is only waiting for the next service to be handed over.
		const bool waiting =
			p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p->state == ENET_PEER_STATE_CONNECTION_PENDING;
		if (!waiting) {
			t.open = false;
			continue;
		}
		if (!t.open || t.connectId != p->connectID) {
			t = Tracked{true, p->connectID, nowMs};
			continue;
		}
		if ((u32)(nowMs - t.since) < NET_GATE_HANDSHAKE_MS) {
			continue;
		}
		if (g_GateTimedOutLogged.size() < 4096 && g_GateTimedOutLogged.insert(p->address.host).second) {
			char text[32];
			s_addrText(p->address.host, text, sizeof(text));
			sysLogPrintf(LOG_NOTE, "NET: closed a handshake from %s left unfinished for %u ms (logged once)", text,
				(u32)NET_GATE_HANDSHAKE_MS);
		}
		enet_peer_reset(p);
		t.open = false;
		closed++;
		g_GateClosed++;
	}
	return closed;
}
