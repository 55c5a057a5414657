#ifndef QV_NETQUERY_H
#define QV_NETQUERY_H
/*
 * Server queries: the small connectionless datagrams a server answers on its
 * game port beside ENet (a challenge, then the answer to a query that
 * carries the challenge's token back), and the client's query passes over
 * the recent-server list (port/src/net/netquery.cpp).
 *
 * Menus start a pass with netQueryRecentServers and call
 * netPollRecentServers every frame: nothing here blocks.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _ENetHost;
struct _ENetAddress;

#define NETQUERY_MAGIC_LEN     5
#define NETQUERY_CHALLENGE_LEN 17
#define NETQUERY_AUTH_LEN      13
#define NETQUERY_RESPONSE_MAX  512
#define NETQUERY_PROTOCOL      51
/* A pass gives up on servers that have not answered this long after it began. */
#define NETQUERY_PASS_MS       2000

// [SECTION] server side

/* 1 when the datagram was a query or a hole-punch request (consumed), 0 to
 * leave it to ENet. */
s32 netServerConnectionlessPacket(struct _ENetHost *host, const struct _ENetAddress *from, const u8 *data, u32 len);
/* The rate table's key of an address: its /24 network. */
u32 netServerAddrSubnet24(const struct _ENetAddress *addr);
s32 netServerQueryRateAllow(const struct _ENetAddress *addr);
void netServerEnsureQuerySecret(void);
void netServerComputeQueryToken(const struct _ENetAddress *addr, u64 slot, u64 *out);
void netServerSendQueryChallenge(struct _ENetHost *host, const struct _ENetAddress *addr);
s32 netServerVerifyQueryToken(const struct _ENetAddress *addr, const u8 *token);
/* Builds the answer into out (NETQUERY_RESPONSE_MAX bytes); its length. */
u32 netServerBuildQueryResponse(u8 *out);
void netServerQueryResponse(struct _ENetHost *host, const struct _ENetAddress *addr);
/* CRC-16 (polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR). */
u16 netQueryCrc16(const u8 *data, u32 len);
/* Clears the rate table (a new test, a fuzz input). */
void netServerQueryReset(void);

/* Wall-clock seconds since 1970 of the token slots; tests may replace it. */
extern u64 (*g_NetWallSeconds)(void);

// [SECTION] client side

/* A challenge (17 bytes) from addr:port (network order, host order) is
 * answered with the authenticated query through sock; 1 when it was one. */
s32 netClientHandleQueryChallenge(s32 sock, u32 addr, u16 port, const u8 *data, u32 len);
/* Starts a query pass over the recent servers (every entry is offline
 * until it answers); answers are read by netPollRecentServers. */
void netQueryRecentServers(void);
void netQueryRecentServersAsync(void);
/* Reads every waiting answer of the pass in flight; ends the pass
 * NETQUERY_PASS_MS after its start. */
void netPollRecentServers(void);
/* 1 while a pass is in flight. */
s32 netQueryPassInFlight(void);
/* Applies an answer from addrtext ("a.b.c.d:port") to the recent server at
 * that address and port (27100 for an entry stored without one). */
void netRecentServerUpdate(const char *addrtext, const u8 *data, u32 len);

#ifdef __cplusplus
}
#endif

#endif
