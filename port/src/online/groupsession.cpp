/*
 * The group session: up to four friends, each a member slot. A member comes
 * in by one of two invitation paths -- we invited them (INVITED, waiting for
 * their answer) or we accepted their invitation (straight to RESOLVING) --
 * and while RESOLVING a peer pair (p2p.h) climbs the tier ladder toward the
 * friend. When the pair opens the member is CONNECTED; if nothing else holds
 * the network yet, the first opened member's endpoint is handed to the
 * client connection waterfall, so the invitee joins the inviter's game.
 * A failed pair, a refused invitation or a protocol mismatch ends in FAILED
 * with a reason the friends panel shows until the member is dropped.
 *
 * The authority is the connected member with the highest reported
 * bandwidth, else the local player; nothing reports bandwidth yet, so the
 * local player stays the authority.
 *
 * Index:
 *   [SECTION] texts
 *   [SECTION] members
 *   [SECTION] lifecycle and invitations
 *   [SECTION] per-frame step and election
 */
#include "groupsession.h"

#include <stdio.h>
#include <string.h>

#include "framesvc.h"
#include "net.h"
#include "p2p.h"
#include "presence.h"
#include "social.h"
#include "system.h"

#define GROUP_LOCAL_IDX 255
#define GROUP_LOCAL_VERSION "0.0.0"

extern "C" {
/* The connection waterfall lives in the network library; weak, since not
 * every program that carries the social services links it. */
s32 netStartClientWithHolePunch(const char *addrtext) __attribute__((weak));
}

static group_session_t s_Session;
static s32 s_Init;

// [SECTION] texts

const char *groupPeerStateName(s32 state)
{
	switch (state) {
	case GROUP_PEER_UNKNOWN: return "UNKNOWN";
	case GROUP_PEER_INVITED: return "INVITED";
	case GROUP_PEER_RESOLVING: return "RESOLVING";
	case GROUP_PEER_CONNECTED: return "CONNECTED";
	case GROUP_PEER_FAILED: return "FAILED";
	default: return "?";
	}
}

const char *groupFailReasonText(s32 reason)
{
	switch (reason) {
	case GROUP_FAIL_NONE: return "none";
	case GROUP_FAIL_VERSION_MISMATCH: return "version mismatch";
	case GROUP_FAIL_NETWORK_BLOCKED: return "network blocked";
	case GROUP_FAIL_PEER_OFFLINE: return "peer offline";
	case GROUP_FAIL_REJECTED: return "invite rejected";
	case GROUP_FAIL_INTERNAL: return "internal";
	default: return "?";
	}
}

void groupSessionFormatVersionMismatch(const group_peer_t *member, char *buf, s32 bufSize)
{
	if (!buf || bufSize <= 0) {
		return;
	}
	if (!member) {
		buf[0] = '\0';
		return;
	}
	char agent[sizeof(member->their_agent)];
	memcpy(agent, member->their_agent, sizeof(agent));
	agent[sizeof(agent) - 1] = '\0';
	const u32 theirs = member->their_proto;
	const char *tail = theirs < NET_PROTOCOL_VER ? "old)" : theirs == NET_PROTOCOL_VER ? ")" : "you're old)";
	snprintf(buf, (size_t)bufSize, "Invite failed. Version info (you: %s [proto v%u], %s: proto v%u %s%s)",
		GROUP_LOCAL_VERSION, (u32)NET_PROTOCOL_VER, agent[0] ? agent : "friend", theirs, "(", tail);
}

// [SECTION] members

static group_peer_t *s_member(u32 handle)
{
	if (!handle) {
		return nullptr;
	}
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		if (s_Session.peers[i].handle == handle) {
			return &s_Session.peers[i];
		}
	}
	return nullptr;
}

static group_peer_t *s_allocPeer(u32 handle)
{
	group_peer_t *m = s_member(handle);
	if (m) {
		return m;
	}
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		group_peer_t *p = &s_Session.peers[i];
		if (!p->handle) {
			memset(p, 0, sizeof(*p));
			p->handle = handle;
			p->entered_state_ms = p2pNowMs();
			s_Session.in_session = 1;
			return p;
		}
	}
	return nullptr;
}

static void s_enterState(group_peer_t *m, group_peer_state_t state)
{
	if (m->state == state) {
		return;
	}
	const group_peer_state_t old = m->state;
	m->state = state;
	m->entered_state_ms = p2pNowMs();
	sysLogPrintf(LOG_NOTE, "GROUP.SESSION: peer 0x%08x %s -> %s", m->handle, groupPeerStateName(old),
		groupPeerStateName(state));
}

static void s_enterFailure(group_peer_t *m, group_fail_reason_t reason)
{
	m->fail = reason;
	s_enterState(m, GROUP_PEER_FAILED);
	sysLogPrintf(LOG_WARNING, "GROUP.SESSION: peer 0x%08x FAILED reason=%s", m->handle, groupFailReasonText(reason));
}

/* The friend's address: the stored endpoint while it has not expired, else
 * the address presence last heard the friend from; 0 when neither. */
static void s_findAddress(u32 handle, u32 *ip, u16 *port)
{
	*ip = 0;
	*port = 0;
	if (socialFriendGetEndpoint(handle, ip, port) && *ip) {
		return;
	}
	*ip = 0;
	*port = 0;
	const presence_peer_t *p = presencePeerByHandle(handle);
	if (p && p->cached_ipv4) {
		*ip = p->cached_ipv4;
		*port = p->cached_port;
	}
}

static s32 s_beginPair(group_peer_t *m)
{
	u32 ip;
	u16 port;
	s_findAddress(m->handle, &ip, &port);
	const u32 id = p2pPairBegin(m->handle, ip, port);
	if (!id) {
		s_enterFailure(m, GROUP_FAIL_INTERNAL);
		return -1;
	}
	m->pair_id = id;
	s_enterState(m, GROUP_PEER_RESOLVING);
	return 0;
}

static s32 s_refused(u32 handle)
{
	return !handle || socialBlockIsHandle(handle);
}

// [SECTION] lifecycle and invitations

void groupSessionInit(void)
{
	if (s_Init) {
		return;
	}
	memset(&s_Session, 0, sizeof(s_Session));
	// The local player is the authority until a connected member reports more.
	s_Session.authority_idx = GROUP_LOCAL_IDX;
	s_Session.authority_handle = socialMyHandle();
	s_Session.is_local_authority = 1;
	s_Init = 1;
	sysLogPrintf(LOG_NOTE, "GROUP.SESSION: initialised (max peers=%d)", GROUP_MAX_PEERS);
}

void groupSessionShutdown(void)
{
	if (!s_Init) {
		return;
	}
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		if (s_Session.peers[i].handle && s_Session.peers[i].pair_id) {
			p2pPairCancel(s_Session.peers[i].pair_id);
		}
	}
	memset(&s_Session, 0, sizeof(s_Session));
	s_Init = 0;
}

s32 groupSessionRecordSentInvite(u32 inviteeHandle)
{
	if (!s_Init || s_refused(inviteeHandle)) {
		return -1;
	}
	group_peer_t *m = s_allocPeer(inviteeHandle);
	if (!m) {
		sysLogPrintf(LOG_WARNING, "GROUP.SESSION: peer table full -- cannot track invite to 0x%08x", inviteeHandle);
		return -1;
	}
	if (m->state == GROUP_PEER_UNKNOWN || m->state == GROUP_PEER_FAILED) {
		m->fail = GROUP_FAIL_NONE;
		s_enterState(m, GROUP_PEER_INVITED);
	}
	return 0;
}

s32 groupSessionAcceptInvite(u32 inviterHandle)
{
	if (!s_Init || s_refused(inviterHandle)) {
		return -1;
	}
	group_peer_t *m = s_allocPeer(inviterHandle);
	if (!m) {
		return -1;
	}
	m->fail = GROUP_FAIL_NONE;
	const presence_peer_t *pp = presencePeerByHandle(inviterHandle);
	if (pp && pp->proto_version && pp->proto_version != NET_PROTOCOL_VER) {
		m->their_proto = pp->proto_version;
		memset(m->their_agent, 0, sizeof(m->their_agent));
		const social_friend_t *f = socialFriendByHandle(inviterHandle);
		if (f) {
			snprintf(m->their_agent, sizeof(m->their_agent), "%.15s", f->agent_name);
		}
		s_enterFailure(m, GROUP_FAIL_VERSION_MISMATCH);
		return -1;
	}
	return s_beginPair(m);
}

void groupSessionOnInviteResponse(u32 senderHandle, s32 accepted)
{
	if (!s_Init) {
		return;
	}
	group_peer_t *m = s_member(senderHandle);
	if (!m) {
		return;
	}
	if (!accepted) {
		s_enterFailure(m, GROUP_FAIL_REJECTED);
		return;
	}
	if (m->state == GROUP_PEER_INVITED) {
		s_beginPair(m);
	}
}

void groupSessionDropPeer(u32 handle)
{
	if (!s_Init) {
		return;
	}
	group_peer_t *m = s_member(handle);
	if (!m) {
		return;
	}
	if (m->pair_id) {
		p2pPairCancel(m->pair_id);
	}
	memset(m, 0, sizeof(*m));
	u8 any = 0;
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		any = any || s_Session.peers[i].handle != 0;
	}
	s_Session.in_session = any;
	groupSessionRecomputeAuthority();
}

void groupSessionUpdateKbps(u32 handle, u32 kbps)
{
	if (!s_Init) {
		return;
	}
	group_peer_t *m = s_member(handle);
	if (!m || m->last_kbps == kbps) {
		return;
	}
	m->last_kbps = kbps;
	p2pTurnRegisterCandidate(m->handle, m->ipv4, m->port, kbps);
	groupSessionRecomputeAuthority();
}

const group_session_t *groupSessionGet(void)
{
	return &s_Session;
}

u32 groupSessionAuthorityHandle(void)
{
	return s_Session.authority_handle;
}

s32 groupSessionIsLocalAuthority(void)
{
	return s_Session.is_local_authority;
}

// [SECTION] per-frame step and election

static void s_onPairOpen(group_peer_t *m, const p2p_endpoint_t *ep)
{
	m->ipv4 = ep->ipv4;
	m->port = ep->port;
	s_enterState(m, GROUP_PEER_CONNECTED);
	char addr[32];
	snprintf(addr, sizeof(addr), "%u.%u.%u.%u:%u", (ep->ipv4 >> 24) & 0xFF, (ep->ipv4 >> 16) & 0xFF,
		(ep->ipv4 >> 8) & 0xFF, ep->ipv4 & 0xFF, (u32)ep->port);
	// A running match connection (or our own server) keeps its place; only
	// an idle network joins the member's game.
	if (g_NetMode == NETMODE_NONE) {
		const s32 rc = netStartClientWithHolePunch ? netStartClientWithHolePunch(addr) : -1;
		sysLogPrintf(LOG_NOTE, "GROUP.SESSION: handing peer 0x%08x to netStartClientWithHolePunch(%s) rc=%d",
			m->handle, addr, rc);
	}
	groupSessionRecomputeAuthority();
}

static void s_onPairFailed(group_peer_t *m)
{
	const presence_peer_t *pp = presencePeerByHandle(m->handle);
	if (pp && pp->proto_version && pp->proto_version != NET_PROTOCOL_VER) {
		m->their_proto = pp->proto_version;
		s_enterFailure(m, GROUP_FAIL_VERSION_MISMATCH);
	} else {
		s_enterFailure(m, GROUP_FAIL_NETWORK_BLOCKED);
	}
	p2pPairCancel(m->pair_id);
	m->pair_id = 0;
}

void groupSessionTick(void)
{
	if (!s_Init) {
		return;
	}
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		group_peer_t *m = &s_Session.peers[i];
		if (!m->handle || m->state != GROUP_PEER_RESOLVING || !m->pair_id) {
			continue;
		}
		const p2p_pair_state_t st = p2pPairGetState(m->pair_id);
		if (st == P2P_PAIR_OPEN) {
			p2p_endpoint_t ep;
			memset(&ep, 0, sizeof(ep));
			if (p2pPairGetEndpoint(m->pair_id, &ep)) {
				s_onPairOpen(m, &ep);
			}
		} else if (st == P2P_PAIR_FAILED) {
			s_onPairFailed(m);
		}
	}
}

void groupSessionRecomputeAuthority(void)
{
	u32 bestHandle = socialMyHandle();
	u32 bestKbps = 0;
	u8 bestIdx = GROUP_LOCAL_IDX;
	for (s32 i = 0; i < GROUP_MAX_PEERS; i++) {
		const group_peer_t *m = &s_Session.peers[i];
		if (m->handle && m->state == GROUP_PEER_CONNECTED && m->last_kbps > bestKbps) {
			bestHandle = m->handle;
			bestKbps = m->last_kbps;
			bestIdx = (u8)i;
		}
	}
	const u8 local = bestIdx == GROUP_LOCAL_IDX;
	const s32 changed = bestHandle != s_Session.authority_handle || local != s_Session.is_local_authority;
	s_Session.authority_handle = bestHandle;
	s_Session.authority_idx = bestIdx;
	s_Session.is_local_authority = local;
	if (changed) {
		sysLogPrintf(LOG_NOTE, "GROUP.SESSION: authority elected handle=0x%08x kbps=%u local=%d", bestHandle,
			bestKbps, (s32)local);
	}
}
