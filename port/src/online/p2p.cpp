/*
 * The peer-pair ladder: a fixed table of 64 pairs, each an attempt to find
 * a UDP endpoint at which one friend (a social handle) can be reached.
 *
 * A pair climbs six tiers in order (LAN, direct, STUN, UPnP, candidates,
 * relay; the tiers live in p2p_tiers.cpp). Entering a tier starts it; the
 * tier answers through p2pInternalReportSuccess / p2pInternalReportFailure,
 * at once from its start function or later from its poll. A failure, or
 * 2,500 ms in one tier, moves the pair to the next tier; past the last the
 * pair is FAILED. The first success makes it OPEN. OPEN and FAILED pairs
 * keep their slot until cancelled, and beginning a pair for a handle that
 * has one returns the old pair, so a fresh attempt needs a cancel first.
 *
 * A start function that fails at once escalates inside the call, so one
 * enterTier can pass through several tiers (at most six deep). Reports of
 * a tier other than the current one are late: a late success still opens
 * the pair, a late failure changes nothing.
 *
 * Ids count up from 1 and skip 0, which means no pair. Main thread only;
 * time is p2pNowMs (tests replace the clock).
 *
 * Index
 *   [SECTION] state
 *   [SECTION] tier names
 *   [SECTION] ladder steps
 *   [SECTION] interface
 */
#include "p2p.h"

#include <stdio.h>
#include <string.h>

#include "net_platform.h"
#include "system.h"

// [SECTION] state

namespace {

struct p2p_pair_t {
	u32 pair_id;
	u32 peer_handle;
	u32 hint_ipv4;
	u16 hint_port;
	p2p_pair_state_t state;
	p2p_tier_t current_tier;
	p2p_tier_t last_attempted_tier;
	u32 attempt_count;
	u32 start_ms;
	u32 tier_start_ms;
	u32 tier_attempt_ms;
	p2p_endpoint_t endpoint;
	char last_error[96];
	u8 in_use;
};

} // namespace

static p2p_pair_t s_Pairs[P2P_MAX_PAIRS];
static u32 s_NextId = 1;
static s32 s_Up;

u32 (*g_P2pMsClock)(void) = nullptr;

static s32 s_lanStart(u32 pairId, u32 ip, u16 port)
{
	(void)pairId;
	(void)ip;
	(void)port;
	p2pLanTick();
	return 0;
}

static s32 s_directStart(u32 pairId, u32 ip, u16 port)
{
	return p2pDirectStart(pairId, ip, port);
}

static s32 s_stunStart(u32 pairId, u32 ip, u16 port)
{
	(void)ip;
	(void)port;
	return p2pStunStart(pairId);
}

static s32 s_upnpStart(u32 pairId, u32 ip, u16 port)
{
	(void)ip;
	(void)port;
	return p2pUpnpStart(pairId);
}

static s32 s_iceStart(u32 pairId, u32 ip, u16 port)
{
	(void)ip;
	(void)port;
	return p2pIceStart(pairId);
}

static s32 s_turnStart(u32 pairId, u32 ip, u16 port)
{
	(void)ip;
	(void)port;
	return p2pTurnStart(pairId);
}

/* Starts and polls in ladder order; the LAN step is both. */
p2p_tier_ops_t g_P2pTierOps[P2P_TIER_COUNT] = {
	{s_lanStart, p2pLanTick},
	{s_directStart, p2pDirectPoll},
	{s_stunStart, p2pStunPoll},
	{s_upnpStart, p2pUpnpPoll},
	{s_iceStart, p2pIcePoll},
	{s_turnStart, p2pTurnPoll},
};

u32 p2pNowMs(void)
{
	return g_P2pMsClock ? g_P2pMsClock() : platMilliseconds();
}

static p2p_pair_t *s_findPair(u32 pairId)
{
	if (!pairId) {
		return nullptr;
	}
	for (s32 i = 0; i < P2P_MAX_PAIRS; i++) {
		if (s_Pairs[i].in_use && s_Pairs[i].pair_id == pairId) {
			return &s_Pairs[i];
		}
	}
	return nullptr;
}

static u32 s_takeId(void)
{
	const u32 id = s_NextId;
	s_NextId = s_NextId == 0xFFFFFFFFu ? 1 : s_NextId + 1;
	return id;
}

// [SECTION] tier names

const char *p2pTierName(s32 tier)
{
	static const char *const names[P2P_TIER_COUNT] = {"LAN", "DIRECT", "STUN", "UPNP", "ICE", "TURN"};
	return tier >= 0 && tier < P2P_TIER_COUNT ? names[tier] : "NONE";
}

const char *p2pTierUxLabel(s32 tier)
{
	static const char *const labels[P2P_TIER_COUNT] = {
		"Looking for LAN peers...",
		"Trying direct connection...",
		"Trying NAT traversal...",
		"Trying NAT port mapping...",
		"Negotiating connection candidates...",
		"Trying relay...",
	};
	return tier >= 0 && tier < P2P_TIER_COUNT ? labels[tier] : "";
}

/* The first match in the order relay, punch, mapped, ice. */
static const char *s_endpointKind(u16 flags)
{
	if (flags & P2P_EP_RELAYED) {
		return "relay";
	}
	if (flags & P2P_EP_PUNCHED) {
		return "punch";
	}
	if (flags & P2P_EP_MAPPED) {
		return "mapped";
	}
	if (flags & P2P_EP_ICE) {
		return "ice";
	}
	return "direct";
}

// [SECTION] ladder steps

static void s_enterTier(p2p_pair_t *p, p2p_tier_t tier);

static void s_escalate(p2p_pair_t *p, const char *reason)
{
	const s32 next = (s32)p->current_tier + 1;
	sysLogPrintf(LOG_NOTE, "P2P.NAT: pair=%u peer=0x%08x tier=%s -> tier=%s reason=%s", p->pair_id, p->peer_handle,
		p2pTierName(p->current_tier), p2pTierName(next), reason && reason[0] ? reason : "timeout");
	if (next >= P2P_TIER_COUNT) {
		p->state = P2P_PAIR_FAILED;
		snprintf(p->last_error, sizeof(p->last_error), "all tiers exhausted (%.70s)", reason ? reason : "");
		sysLogPrintf(LOG_WARNING, "P2P.NAT: pair=%u peer=0x%08x FAILED -- %s", p->pair_id, p->peer_handle,
			p->last_error);
		return;
	}
	s_enterTier(p, (p2p_tier_t)next);
}

static void s_enterTier(p2p_pair_t *p, p2p_tier_t tier)
{
	const u32 now = p2pNowMs();
	p->current_tier = tier;
	p->tier_start_ms = now;
	p->tier_attempt_ms = now;
	if ((s32)tier > (s32)p->last_attempted_tier) {
		p->last_attempted_tier = tier;
	}
	p->attempt_count++;
	sysLogPrintf(LOG_NOTE, "P2P.NAT: pair=%u peer=0x%08x enter tier=%s", p->pair_id, p->peer_handle,
		p2pTierName(tier));
	// A start may report, and a failure re-enters here for the next tier;
	// the slot stays valid throughout (only a cancel clears it).
	if ((s32)tier >= 0 && (s32)tier < P2P_TIER_COUNT && g_P2pTierOps[tier].start) {
		g_P2pTierOps[tier].start(p->pair_id, p->hint_ipv4, p->hint_port);
	}
}

// [SECTION] interface

void p2pInit(void)
{
	if (s_Up) {
		return;
	}
	memset(s_Pairs, 0, sizeof(s_Pairs));
	s_NextId = 1;
	s_Up = 1;
	p2pLanStart();
	sysLogPrintf(LOG_NOTE, "P2P.NAT: layer initialised (max pairs=%d)", P2P_MAX_PAIRS);
}

void p2pShutdown(void)
{
	if (!s_Up) {
		return;
	}
	p2pLanStop();
	memset(s_Pairs, 0, sizeof(s_Pairs));
	s_Up = 0;
}

s32 p2pIsUp(void)
{
	return s_Up;
}

u32 p2pPairBegin(u32 peerHandle, u32 hintIpv4, u16 hintPort)
{
	if (!s_Up || !peerHandle) {
		return 0;
	}
	for (s32 i = 0; i < P2P_MAX_PAIRS; i++) {
		p2p_pair_t *p = &s_Pairs[i];
		if (p->in_use && p->peer_handle == peerHandle) {
			if (hintIpv4 && !p->hint_ipv4) {
				p->hint_ipv4 = hintIpv4;
				p->hint_port = hintPort;
			}
			return p->pair_id;
		}
	}
	p2p_pair_t *p = nullptr;
	for (s32 i = 0; i < P2P_MAX_PAIRS && !p; i++) {
		if (!s_Pairs[i].in_use) {
			p = &s_Pairs[i];
		}
	}
	if (!p) {
		sysLogPrintf(LOG_WARNING, "P2P.NAT: pair table full -- refusing peer=0x%08x", peerHandle);
		return 0;
	}
	memset(p, 0, sizeof(*p));
	p->in_use = 1;
	p->pair_id = s_takeId();
	p->peer_handle = peerHandle;
	p->hint_ipv4 = hintIpv4;
	p->hint_port = hintPort;
	p->state = P2P_PAIR_WORKING;
	p->current_tier = P2P_TIER_NONE;
	p->last_attempted_tier = P2P_TIER_NONE;
	p->start_ms = p2pNowMs();
	const u32 id = p->pair_id;
	s_enterTier(p, P2P_TIER_LAN);
	return id;
}

void p2pPairCancel(u32 pairId)
{
	p2p_pair_t *p = s_findPair(pairId);
	if (!p) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "P2P.NAT: pair=%u peer=0x%08x cancel", p->pair_id, p->peer_handle);
	memset(p, 0, sizeof(*p));
}

p2p_pair_state_t p2pPairGetState(u32 pairId)
{
	const p2p_pair_t *p = s_findPair(pairId);
	return p ? p->state : P2P_PAIR_IDLE;
}

s32 p2pPairGetEndpoint(u32 pairId, p2p_endpoint_t *out)
{
	const p2p_pair_t *p = s_findPair(pairId);
	if (!p || p->state != P2P_PAIR_OPEN) {
		return 0;
	}
	if (out) {
		*out = p->endpoint;
	}
	return 1;
}

s32 p2pPairDiag(u32 pairId, p2p_pair_diag_t *out)
{
	const p2p_pair_t *p = s_findPair(pairId);
	if (!p || !out) {
		return 0;
	}
	memset(out, 0, sizeof(*out));
	const u32 now = p2pNowMs();
	out->pair_id = p->pair_id;
	out->peer_handle = p->peer_handle;
	out->state = p->state;
	out->current_tier = p->current_tier;
	out->last_attempted_tier = p->last_attempted_tier;
	out->attempt_count = p->attempt_count;
	out->ms_since_pair_start = now - p->start_ms;
	out->ms_in_current_tier = now - p->tier_start_ms;
	out->endpoint = p->endpoint;
	memcpy(out->last_error, p->last_error, sizeof(out->last_error));
	out->last_error[sizeof(out->last_error) - 1] = '\0';
	return 1;
}

s32 p2pPairCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < P2P_MAX_PAIRS; i++) {
		n += s_Pairs[i].in_use ? 1 : 0;
	}
	return n;
}

u32 p2pPairIdAt(s32 index)
{
	if (index < 0) {
		return 0;
	}
	for (s32 i = 0; i < P2P_MAX_PAIRS; i++) {
		if (s_Pairs[i].in_use && index-- == 0) {
			return s_Pairs[i].pair_id;
		}
	}
	return 0;
}

s32 p2pInternalPairHint(u32 pairId, u32 *outIpv4, u16 *outPort)
{
	const p2p_pair_t *p = s_findPair(pairId);
	if (outIpv4) {
		*outIpv4 = p ? p->hint_ipv4 : 0;
	}
	if (outPort) {
		*outPort = p ? p->hint_port : 0;
	}
	return p && p->hint_ipv4 ? 1 : 0;
}

u32 p2pInternalPairPeer(u32 pairId)
{
	const p2p_pair_t *p = s_findPair(pairId);
	return p ? p->peer_handle : 0;
}

void p2pInternalReportSuccess(u32 pairId, s32 tier, const p2p_endpoint_t *ep)
{
	p2p_pair_t *p = s_findPair(pairId);
	if (!p || p->state != P2P_PAIR_WORKING || !ep) {
		return;
	}
	if (tier != (s32)p->current_tier) {
		sysLogPrintf(LOG_NOTE, "P2P.NAT: pair=%u late success on tier=%s (was on %s)", p->pair_id, p2pTierName(tier),
			p2pTierName(p->current_tier));
	}
	p->endpoint = *ep;
	p->state = P2P_PAIR_OPEN;
	p->last_error[0] = '\0';
	const u32 a = ep->ipv4;
	sysLogPrintf(LOG_NOTE, "P2P.NAT: pair=%u peer=0x%08x OPEN via %s tier=%s endpoint=%u.%u.%u.%u:%u", p->pair_id,
		p->peer_handle, s_endpointKind(ep->flags), p2pTierName(tier), a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
		a & 0xFF, (u32)ep->port);
}

void p2pInternalReportFailure(u32 pairId, s32 tier, const char *reason)
{
	p2p_pair_t *p = s_findPair(pairId);
	if (!p || p->state != P2P_PAIR_WORKING || tier != (s32)p->current_tier) {
		return;
	}
	if (reason && reason[0]) {
		snprintf(p->last_error, sizeof(p->last_error), "%.95s", reason);
	}
	s_escalate(p, reason);
}

void p2pTick(void)
{
	if (!s_Up) {
		return;
	}
	for (s32 t = 0; t < P2P_TIER_COUNT; t++) {
		if (g_P2pTierOps[t].poll) {
			g_P2pTierOps[t].poll();
		}
	}
	for (s32 i = 0; i < P2P_MAX_PAIRS; i++) {
		p2p_pair_t *p = &s_Pairs[i];
		if (!p->in_use || p->state != P2P_PAIR_WORKING) {
			continue;
		}
		if (p->current_tier == P2P_TIER_LAN) {
			u32 ip = 0;
			u16 port = 0;
			if (p2pLanLookup(p->peer_handle, &ip, &port) && ip) {
				p->hint_ipv4 = ip;
				p->hint_port = port;
				// The friend's game host listens on the game port, not the LAN one.
				p2p_endpoint_t ep;
				memset(&ep, 0, sizeof(ep));
				ep.ipv4 = ip;
				ep.port = P2P_GAME_PORT;
				p2pInternalReportSuccess(p->pair_id, P2P_TIER_LAN, &ep);
				continue;
			}
		}
		if (p2pNowMs() - p->tier_start_ms >= P2P_TIER_TIMEOUT_MS) {
			s_escalate(p, "timeout");
		}
	}
}

void p2pResetForTest(void)
{
	p2pTiersResetForTest();
	memset(s_Pairs, 0, sizeof(s_Pairs));
	s_NextId = 1;
	s_Up = 0;
}
