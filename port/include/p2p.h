#ifndef QV_P2P_H
#define QV_P2P_H
/*
 * Peer pairs: reaching a friend (a social handle) at a UDP endpoint. A pair
 * climbs six tiers, cheapest first (LAN, direct, STUN, UPnP, candidates,
 * relay), each given 2.5 s, until one reports an endpoint or all failed.
 * The ladder is port/src/online/p2p.cpp, the tiers p2p_tiers.cpp. Main
 * thread only; time is a monotonic millisecond tick (p2pNowMs).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define P2P_MAX_PAIRS 64
#define P2P_TIER_TIMEOUT_MS 2500
/* The friend's game host: every open pair's endpoint port (relayed ones aside). */
#define P2P_GAME_PORT 27100
/* The tiers' fixed UDP ports. */
#define P2P_LAN_PORT 27101
#define P2P_DIRECT_PORT 27102
#define P2P_ICE_PORT 27103
#define P2P_TURN_PORT 27104
/* How long the LAN cache keeps a friend after its last announce. */
#define P2P_LAN_TTL_MS 15000

typedef enum p2p_tier_t {
	P2P_TIER_NONE = -1,
	P2P_TIER_LAN = 0,
	P2P_TIER_DIRECT = 1,
	P2P_TIER_STUN = 2,
	P2P_TIER_UPNP = 3,
	P2P_TIER_ICE = 4,
	P2P_TIER_TURN = 5,
	P2P_TIER_COUNT = 6,
} p2p_tier_t;

typedef enum p2p_pair_state_t {
	P2P_PAIR_IDLE = 0,
	P2P_PAIR_WORKING = 1,
	P2P_PAIR_OPEN = 2,
	P2P_PAIR_FAILED = 3,
} p2p_pair_state_t;

/* flags: how the endpoint was reached; none set means direct. */
#define P2P_EP_PUNCHED 1
#define P2P_EP_MAPPED 2
#define P2P_EP_ICE 4
#define P2P_EP_RELAYED 8

typedef struct p2p_endpoint_s {
	u32 ipv4; /* first octet in the most significant byte */
	u16 port;
	u16 flags;
	u32 relay_ipv4;
	u16 relay_port;
	u16 reserved;
} p2p_endpoint_t;

typedef struct p2p_pair_diag_s {
	u32 pair_id;
	u32 peer_handle;
	p2p_pair_state_t state;
	p2p_tier_t current_tier;
	p2p_tier_t last_attempted_tier;
	u32 attempt_count;
	u32 ms_since_pair_start;
	u32 ms_in_current_tier;
	p2p_endpoint_t endpoint;
	char last_error[96];
} p2p_pair_diag_t;

// [SECTION] the ladder (p2p.cpp)

void p2pInit(void);
void p2pShutdown(void);
s32 p2pIsUp(void);
/* The pair's id, 0 on refusal; an existing pair of the handle is returned as it is. */
u32 p2pPairBegin(u32 peerHandle, u32 hintIpv4, u16 hintPort);
void p2pPairCancel(u32 pairId);
p2p_pair_state_t p2pPairGetState(u32 pairId);
s32 p2pPairGetEndpoint(u32 pairId, p2p_endpoint_t *out);
s32 p2pPairDiag(u32 pairId, p2p_pair_diag_t *out);
s32 p2pPairCount(void);
u32 p2pPairIdAt(s32 index);
const char *p2pTierName(s32 tier);
const char *p2pTierUxLabel(s32 tier);
void p2pInternalReportSuccess(u32 pairId, s32 tier, const p2p_endpoint_t *ep);
void p2pInternalReportFailure(u32 pairId, s32 tier, const char *reason);
/* For the tiers: the pair's hint address and port (1 when it has an
 * address), and its friend's handle (0 for an unknown pair). */
s32 p2pInternalPairHint(u32 pairId, u32 *outIpv4, u16 *outPort);
u32 p2pInternalPairPeer(u32 pairId);
void p2pTick(void);
u32 p2pNowMs(void);
/* Tests: the millisecond clock the ladder and tiers read (null: the platform's monotonic one). */
extern u32 (*g_P2pMsClock)(void);

// [SECTION] the tiers (p2p_tiers.cpp)

void p2pLanStart(void);
void p2pLanStop(void);
void p2pLanTick(void);
s32 p2pLanIsRunning(void);
/* 1 and the cached address (host order) of a friend seen on the LAN in the last 15 s. */
s32 p2pLanLookup(u32 handle, u32 *outIpv4, u16 *outPort);
s32 p2pDirectStart(u32 pairId, u32 ipv4, u16 port);
s32 p2pStunStart(u32 pairId);
s32 p2pUpnpStart(u32 pairId);
s32 p2pIceStart(u32 pairId);
s32 p2pTurnStart(u32 pairId);
void p2pDirectPoll(void);
void p2pStunPoll(void);
void p2pUpnpPoll(void);
void p2pIcePoll(void);
void p2pTurnPoll(void);
/* The STUN tier's cached reflexive address; 0 when none. */
s32 p2pStunCachedReflexive(u32 *outIpv4, u16 *outPort);
/* Registers, updates or (kbps 0) removes a relay candidate. */
void p2pTurnRegisterCandidate(u32 peerHandle, u32 ipv4, u16 port, u32 kbps);
/* Stores a reflexive address in the STUN tier's cache, refreshed now. */
void p2pPublishMyReflexive(u32 ipv4, u16 port);
/* Adds a candidate of the friend's to the pair's set and probes it; 0, or
 * -1 when no set is free. */
s32 p2pIceAddPeerCandidate(u32 pairId, u32 ipv4, u16 port);

// [SECTION] tests and fuzz targets

/* One received datagram through a tier's receive path (the polls drain
 * their sockets into these). addr in network byte order, port in host order. */
void p2pLanReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
void p2pDirectReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
void p2pIceReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
void p2pTurnReceiveDatagram(const u8 *data, u32 len, u32 addr, u16 port);
/* The tiers' ports (P2P_*_PORT; tests move them off the fixed ones) and
 * the address their sockets bind, host order (0: the --bind address). */
extern u16 g_P2pLanPort;
extern u16 g_P2pDirectPort;
extern u16 g_P2pIcePort;
extern u16 g_P2pTurnPort;
extern u32 g_P2pBindIpv4;
/* How the ladder starts and polls each tier, in ladder order (the real
 * tiers by default; the ladder's tests script their own). The LAN entry's
 * start ignores its arguments. */
typedef struct p2p_tier_ops_s {
	s32 (*start)(u32 pairId, u32 hintIpv4, u16 hintPort);
	void (*poll)(void);
} p2p_tier_ops_t;
extern p2p_tier_ops_t g_P2pTierOps[P2P_TIER_COUNT];
/* p2pResetForTest: the tiers' reset below, and the ladder goes down with
 * its table cleared and its ids from 1 again. p2pTiersResetForTest closes
 * every tier socket and forgets every tier table, the STUN cache and the
 * UPnP request. */
void p2pResetForTest(void);
void p2pTiersResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
