#ifndef QV_NET_INTERNAL_H
#define QV_NET_INTERNAL_H
/*
 * Inside the network library: what its files share, and the services of
 * later network pieces it calls (their least forms are in net_standins.cpp).
 */
#include "net.h"
#include "netmsg.h"
#include "netroom.h"
#include "manifest.h"
#include "netdistrib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The millisecond clock of the chat rate limit; tests may replace it. */
extern u32 (*g_NetMsClock)(void);
/* Host-name resolution of address parsing (platResolveIPv4); fuzzing
 * replaces it so no name ever reaches the system resolver. */
extern s32 (*g_NetResolveIPv4)(const char *host, u32 *out);

/* Runs the dispatcher of the session's mode over one received packet for
 * the record, and leaves no buffer pointing into it. */
void netDispatchPacket(netclient *cl, u8 *data, u32 size);
/* A listen host is its own server: hands the record its local client wrote
 * (message type first) to the server's reader as if it had arrived, then
 * empties the local client's outgoing buffer. */
void netServeLocalRecord(u32 (*reader)(netbuf *, netclient *));

/* Traffic accounting (nettrace.cpp). netTraceMessages gives the ids of
 * the messages noted in a buffer about to be sent (its first len bytes);
 * netTraceSent counts a packet of len bytes handed to ENet for
 * a client, and its messages when it is reliable. A client counts each
 * message it dispatches from a reliable packet. */
u32 netTraceMessages(const netbuf *buf, u32 len, const u8 **ids);
/* Whether ENet counts the record's peer as connected: the peers a
 * broadcast goes to. */
s32 netPeerConnected(const netclient *cl);
void netTraceSent(const netclient *cl, const u8 *ids, u32 n, u32 len, s32 reliable);
void netTraceReceiving(s32 reliable);
void netTraceReceived(u8 id);
/* "NET.TRACE: totals": a client's for the whole run; a server's for one
 * client (when it leaves, after which its counts restart) or for all. */
void netTraceLogClient(const netclient *cl);
void netTraceLogTotals(void);
/* The server's load: the thread time of the network calls and of the
 * frame, and bytes per client a second, logged every 600 ticks. */
void netLoadNetCallBegin(void);
void netLoadNetCallEnd(void);
void netLoadFrameMark(void);

/* The client's own side of a disconnect reason (logs, then netDisconnect). */
void netClientEvDisconnect(u32 reason);

/* Name of the active mod directory ("" for none). */
const char *netActiveModDirName(void);
/* Copies text without control characters (for log lines of outside text). */
void netSanitizeText(char *out, size_t outsize, const char *in);
/* 16 fresh bytes for a reconnect cookie. */
void netServerIssueCookie(u8 *out);

// [SECTION] services of later network pieces (least forms)

void netSendSchedule(void);
s32 serverBansIsBanned(const char *addr);
void stunInit(void);
s32 stunDiscoverAsync(u16 localport);
void stunCancel(void);
s32 stunGetStatus(void);
const char *stunGetExternalIP(void);
/* The public address as an HTTP service answers it; 0 on success. Blocks. */
s32 netHttpGetPublicIP(char *buf, s32 size);
void netHolePunchClientTick(void);
void netHolePunchOnConnect(void);
s32 netHolePunchHandleTimeout(void); /* 1 when it took the timeout over */
void netHolePunchReset(void);
/* The server's answer to a PUNCH_REQ ("QVPH", kind 1, at least 5 bytes)
 * that the connectionless intercept hands over from the server's socket:
 * three PUNCH_ACKs to from (network order) at 0, 50 and 100 ms, the later
 * two sent from the frame loop. 1 when the datagram was taken (answered or
 * refused by the rate table), 0 when it is no PUNCH_REQ. */
s32 netServerHandlePunchReq(struct _ENetHost *host, const struct _ENetAddress *from, const u8 *data, u32 len);
/* Sends the acknowledgements due by now from host; the server's frame. */
void netHolePunchServerTick(struct _ENetHost *host);
/* The raw-datagram intercept of the client host: takes PUNCH_ACKs. */
int netHolePunchClientIntercept(struct _ENetHost *host, struct _ENetEvent *event);
/* The query rate table (one entry per /24): 1 when a datagram from addr may
 * be answered now, 0 refused. */
s32 netServerQueryRateAllow(const struct _ENetAddress *addr);
void netServerPreservePlayer(netclient *cl);
s32 netServerHasPreserved(void);
void *netServerFindPreserved(const char *name);
void *netServerFindPreservedByCookie(const char *name, const u8 *cookie);
void netServerRestorePreserved(netclient *cl, void *entry);
void netSyncIdsClear(void);
u16 sessionCatalogRefFor(const char *id);
const char *sessionCatalogResolve(u16 ref);
const char *identityGetActiveName(void);
const char *saveGetAgentName(void);
void menuStop(void);
void qvguiMainMenuReset(void);
/* The intercept for raw datagrams on the server's port (queries, hole punch). */
int netServerConnectionlessIntercept(struct _ENetHost *host, struct _ENetEvent *event);
/* The server's connection gate (net_gate.cpp): limits on unfinished
 * handshakes and peers per address, checked on each CONNECT before ENet
 * takes a slot for it; other datagrams go on to next (may be null). */
#define NET_GATE_HANDSHAKE_MS 3000
void netGateStart(struct _ENetHost *host, s32 maxclients, int (*next)(struct _ENetHost *, struct _ENetEvent *));
void netGateStop(void);
/* Resets every handshake unfinished for NET_GATE_HANDSHAKE_MS by nowMs
 * (ENet's clock); the count closed. */
s32 netGateSweep(struct _ENetHost *host, u32 nowMs);
/* Services of neighbours the rooms and the gate call (least forms in
 * netroom_standins.cpp until they are built). */
void qvguiSetInRoom(s32 inRoom);
void qvguiCountdownReset(void);
/* Weak references: the GUI's toasts and kill feed are not linked into every
 * program that carries the network library. */
s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body)
	__attribute__((weak));
void qvguiKillfeedPush(const char *attacker, s32 attackerteam, const char *victim, s32 victimteam, s32 suicide)
	__attribute__((weak));
u32 socialMyHandle(void);
void netServerCoopStageStart(u8 stagenum, u8 difficulty);
/* The session catalog's reader of SVC_SESSION_CATALOG (manifest.h has the rest). */
u32 netmsgSvcSessionCatalogRead(netbuf *src);
/* Empties the session catalog without a log line (fuzz targets, per input). */
void sessionCatalogReset(void);
/* The per-message readers of later pieces: refuse with a log line. */
u32 netmsgStandinRead(netbuf *src, netclient *cl, const netmsginfo *info);

#ifdef __cplusplus
}
#endif

#endif
