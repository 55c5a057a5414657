/*
 * STUN discovery: a background worker learns how the internet sees one
 * local UDP port (the server's game port) from Binding Requests to the
 * servers of the "Net.Stun.Servers" setting (host:port entries separated by
 * commas or white space, tried in order), and tells a cone NAT (two servers
 * saw the same external port) from a symmetric one (they saw different
 * ports).
 *
 * The probes must travel through the NAT mapping of the game port itself.
 * When that port is the running server's, the worker sends through the
 * server's own ENet socket: a second socket bound to the port would take
 * the server's datagrams while it lives. The answers then arrive on that
 * socket, where the main thread's connectionless intercept offers them
 * here (stunOfferDatagram) and the waiting worker takes them. For any
 * other port the worker binds a socket of its own (on the --bind address
 * when one is given). Either way an answer counts only when it comes from
 * the address and port the probe was sent to; the transaction ids come
 * from the system's random source.
 *
 * The worker writes its results before its status (release order); readers
 * read the status (acquire order) before any result. A start while a worker
 * runs is ignored, so at most one runs. A cancel wakes a waiting probe and
 * joins the worker, so it never outlives a server's socket or the process;
 * the server cancels before it closes its socket.
 *
 * Index
 *   [SECTION] state and settings
 *   [SECTION] messages
 *   [SECTION] answers through the server's socket
 *   [SECTION] probe
 *   [SECTION] worker
 *   [SECTION] interface
 */
#include <stdio.h>
#include <string.h>

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "connectcode.h"
#include "crash.h"
#include "framesvc.h"
#include "net.h"
#include "net_platform.h"
#include "stun.h"
#include "stun_internal.h"
#include "system.h"

// [SECTION] state and settings

enum {
	STUN_PROBE_TIMEOUT_MS = 3000,
	/* How often a wait on the worker's own socket looks at the cancel flag. */
	STUN_CANCEL_POLL_MS = 50,
	STUN_MAX_DATAGRAM = 512,
	STUN_ENTRY_MAX = 255,
	STUN_MAX_SERVERS = 8,
	STUN_DEFAULT_PORT = 3478,
};

static u16 s_BindPort;
static std::atomic<s32> s_StunStatus{STUN_STATUS_IDLE};
static std::atomic<s32> s_StunNatType{STUN_NAT_UNKNOWN};
static char s_StunExternalIP[64];
static std::atomic<u16> s_StunPort{0};
static std::atomic<s32> s_StunCancel{0};
u32 g_StunProbeTimeoutMs = STUN_PROBE_TIMEOUT_MS;
/* The build's default list (three public servers in a release build). */
static char s_StunServers[256] = QV_STUN_SERVERS;

__attribute__((constructor)) static void stunConfigInit(void)
{
	configRegisterString("Net.Stun.Servers", s_StunServers, sizeof(s_StunServers) - 1);
}

// [SECTION] messages

static u16 s_rd16(const u8 *p)
{
	return (u16)(p[0] << 8 | p[1]);
}

static u32 s_rd32(const u8 *p)
{
	return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | (u32)p[3];
}

/* Network byte order from a host-order value whose highest byte is the
 * first octet. */
static u32 s_toNetOrder(u32 v)
{
	u8 b[4] = {(u8)(v >> 24), (u8)(v >> 16), (u8)(v >> 8), (u8)v};
	u32 out;
	memcpy(&out, b, 4);
	return out;
}

void stunBuildRequest(u8 *out, const u8 *txid)
{
	out[0] = 0x00;
	out[1] = 0x01; /* Binding Request */
	out[2] = 0x00;
	out[3] = 0x00; /* no attributes */
	out[4] = (u8)(STUN_MAGIC_COOKIE >> 24);
	out[5] = (u8)(STUN_MAGIC_COOKIE >> 16);
	out[6] = (u8)(STUN_MAGIC_COOKIE >> 8);
	out[7] = (u8)STUN_MAGIC_COOKIE;
	memcpy(out + 8, txid, STUN_TXID_SIZE);
}

s32 stunParseResponse(const u8 *data, u32 len, const u8 *txid, u32 *addr, u16 *port)
{
	if (!data || len < STUN_HEADER_SIZE) {
		return 0;
	}
	if (s_rd16(data) != 0x0101 || s_rd32(data + 4) != STUN_MAGIC_COOKIE
		|| memcmp(data + 8, txid, STUN_TXID_SIZE) != 0) {
		return 0;
	}
	const u32 msglen = s_rd16(data + 2);
	if (msglen + STUN_HEADER_SIZE > len) {
		return 0;
	}
	const u32 end = msglen + STUN_HEADER_SIZE;
	u32 ip = 0;
	u16 pt = 0;
	s32 haveXor = 0;
	u32 at = STUN_HEADER_SIZE;
	while (at + 4 <= end) {
		const u16 type = s_rd16(data + at);
		const u32 alen = s_rd16(data + at + 2);
		const u32 padded = (alen + 3) & ~3u;
		if (at + 4 + padded > end) {
			break; /* runs past the message */
		}
		const u8 *v = data + at + 4;
		if (alen >= 8 && v[1] == 1) {
			if (type == 0x0020) {
				pt = (u16)(s_rd16(v + 2) ^ (STUN_MAGIC_COOKIE >> 16));
				ip = s_rd32(v + 4) ^ STUN_MAGIC_COOKIE;
				haveXor = 1;
			} else if (type == 0x0001 && !haveXor) {
				pt = s_rd16(v + 2);
				ip = s_rd32(v + 4);
			}
		}
		at += 4 + padded;
	}
	if (ip == 0 || pt == 0) {
		return 0;
	}
	*addr = s_toNetOrder(ip);
	*port = pt;
	return 1;
}

// [SECTION] answers through the server's socket

/* The one probe that waits for an answer on the server's socket. The
 * worker arms it before it sends, so an answer the main thread sees at
 * once is not lost; the intercept fills it; the worker takes it. A cancel
 * is flagged under the same lock, so a waiting worker cannot miss it. */
static struct {
	std::mutex lock;
	std::condition_variable cv;
	bool armed = false;
	bool got = false;
	u32 server = 0;
	u16 serverPort = 0;
	u32 len = 0;
	u8 data[STUN_MAX_DATAGRAM];
} s_Answer;

static void s_armAnswer(u32 server, u16 serverPort)
{
	std::lock_guard<std::mutex> hold(s_Answer.lock);
	s_Answer.armed = true;
	s_Answer.got = false;
	s_Answer.server = server;
	s_Answer.serverPort = serverPort;
	s_Answer.len = 0;
}

static void s_disarmAnswer(void)
{
	std::lock_guard<std::mutex> hold(s_Answer.lock);
	s_Answer.armed = false;
	s_Answer.got = false;
}

s32 stunOfferDatagram(u32 from, u16 fromPort, const u8 *data, u32 len)
{
	if (!data) {
		return 0;
	}
	/* A Binding success or error response. Read as an ENet header, 0x0101
	 * and 0x0111 name peers 257 and 273, which no host of ours has: ENet
	 * would drop them anyway. */
	const u16 type = len >= STUN_HEADER_SIZE ? s_rd16(data) : 0;
	const bool stunForm =
		len >= STUN_HEADER_SIZE && s_rd32(data + 4) == STUN_MAGIC_COOKIE && (type == 0x0101 || type == 0x0111);
	bool awaited = false;
	{
		std::lock_guard<std::mutex> hold(s_Answer.lock);
		/* Whatever the probed server sends while it is awaited is its answer,
		 * as on a socket of the worker's own; from anyone else it is not. */
		if (s_Answer.armed && !s_Answer.got && from == s_Answer.server && fromPort == s_Answer.serverPort) {
			s_Answer.len = len < STUN_MAX_DATAGRAM ? len : (u32)STUN_MAX_DATAGRAM;
			memcpy(s_Answer.data, data, s_Answer.len);
			s_Answer.got = true;
			awaited = true;
		}
	}
	if (awaited) {
		s_Answer.cv.notify_all();
	}
	return awaited || stunForm;
}

enum {
	STUN_WAIT_ANSWER = 1,
	STUN_WAIT_TIMEOUT = 0,
	STUN_WAIT_CANCELLED = -1,
	STUN_WAIT_ERROR = -2,
};

/* Waits for the armed answer (the server's socket): its bytes into buf. */
static s32 s_waitOffered(u8 *buf, s32 *n)
{
	std::unique_lock<std::mutex> hold(s_Answer.lock);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_StunProbeTimeoutMs);
	s_Answer.cv.wait_until(hold, deadline, [] { return s_Answer.got || s_StunCancel.load(); });
	s32 r = STUN_WAIT_TIMEOUT;
	if (s_Answer.got) {
		memcpy(buf, s_Answer.data, s_Answer.len);
		*n = (s32)s_Answer.len;
		r = STUN_WAIT_ANSWER;
	} else if (s_StunCancel.load()) {
		r = STUN_WAIT_CANCELLED;
	}
	s_Answer.armed = false;
	s_Answer.got = false;
	return r;
}

/* Waits for a datagram from server:serverPort on the worker's own socket. */
static s32 s_waitOwn(s32 sock, u32 server, u16 serverPort, u8 *buf, s32 *n)
{
	const u32 start = platMilliseconds();
	for (;;) {
		if (s_StunCancel.load()) {
			return STUN_WAIT_CANCELLED;
		}
		const u32 spent = platMilliseconds() - start;
		if (spent >= g_StunProbeTimeoutMs) {
			return STUN_WAIT_TIMEOUT;
		}
		const u32 left = g_StunProbeTimeoutMs - spent;
		const s32 ready = platUdpWaitReadable(sock, left < STUN_CANCEL_POLL_MS ? left : (u32)STUN_CANCEL_POLL_MS);
		if (ready < 0) {
			return STUN_WAIT_TIMEOUT;
		}
		if (ready == 0) {
			continue;
		}
		u32 from = 0;
		u16 fromPort = 0;
		*n = platUdpRecvFrom(sock, buf, STUN_MAX_DATAGRAM, &from, &fromPort);
		if (*n < 0) {
			return STUN_WAIT_ERROR;
		}
		if (*n > 0 && from == server && fromPort == serverPort) {
			return STUN_WAIT_ANSWER;
		}
		/* not the probed server: anyone could send it */
	}
}

// [SECTION] probe

/* The server's address of entry "host[:port]" (3478 without a colon). */
static s32 s_resolveEntry(const char *entry, u32 *addr, u16 *port)
{
	char host[STUN_ENTRY_MAX + 1];
	snprintf(host, sizeof(host), "%s", entry);
	u32 p = STUN_DEFAULT_PORT;
	char *colon = strrchr(host, ':');
	if (colon) {
		*colon = '\0';
		const char *d = colon + 1;
		p = 0;
		if (!*d) {
			return 0;
		}
		for (; *d; d++) {
			if (*d < '0' || *d > '9' || (p = p * 10 + (u32)(*d - '0')) > 65535) {
				return 0;
			}
		}
		if (p == 0) {
			return 0;
		}
	}
	if (!host[0]) {
		return 0;
	}
	if (!platParseIPv4(host, addr) && platResolveIPv4(host, addr) != PLAT_RESOLVE_OK) {
		return 0;
	}
	*port = (u16)p;
	return 1;
}

/* One Binding Request to entry, sent on sock: 1 with the mapped address
 * and port. shared says sock is the server's, whose answers are offered. */
static s32 stunProbe(s32 sock, bool shared, const char *entry, u32 *mappedAddr, u16 *mappedPort)
{
	u32 server;
	u16 serverPort;
	if (!s_resolveEntry(entry, &server, &serverPort)) {
		sysLogPrintf(LOG_WARNING, "STUN: could not resolve %s", entry);
		return 0;
	}
	u8 txid[STUN_TXID_SIZE];
	if (platRandomBytes(txid, sizeof(txid)) != 0) {
		sysLogPrintf(LOG_WARNING, "STUN: no random bytes for a transaction id to %s", entry);
		return 0;
	}
	u8 req[STUN_HEADER_SIZE];
	stunBuildRequest(req, txid);
	if (shared) {
		s_armAnswer(server, serverPort);
	}
	if (platUdpSendTo(sock, server, serverPort, req, sizeof(req)) < 0) {
		if (shared) {
			s_disarmAnswer();
		}
		sysLogPrintf(LOG_WARNING, "STUN: sendto failed for %s", entry);
		return 0;
	}
	u8 buf[STUN_MAX_DATAGRAM];
	s32 n = 0;
	const s32 r = shared ? s_waitOffered(buf, &n) : s_waitOwn(sock, server, serverPort, buf, &n);
	if (r == STUN_WAIT_CANCELLED) {
		return 0; /* the cancel ends the walk; nothing timed out */
	}
	if (r == STUN_WAIT_TIMEOUT) {
		sysLogPrintf(LOG_WARNING, "STUN: timeout waiting for response from %s", entry);
		return 0;
	}
	if (r == STUN_WAIT_ERROR) {
		sysLogPrintf(LOG_WARNING, "STUN: receive failed for %s", entry);
		return 0;
	}
	if (!stunParseResponse(buf, (u32)n, txid, mappedAddr, mappedPort)) {
		sysLogPrintf(LOG_WARNING, "STUN: invalid response from %s", entry);
		return 0;
	}
	return 1;
}

// [SECTION] worker

static void s_formatAddr(u32 netAddr, char *out, size_t size)
{
	const u8 *b = (const u8 *)&netAddr;
	snprintf(out, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

/* hostSock is the server's socket when the probed port is its port, else
 * -1: the worker then binds a socket of its own. */
static void stunWorkerThread(u32 bindAddr, s32 hostSock, std::vector<std::string> servers)
{
	crashThreadInit(); // a fault here still writes the crash report
	const bool shared = hostSock >= 0;
	const s32 sock = shared ? hostSock : platUdpOpen(bindAddr, s_BindPort);
	if (sock < 0) {
		if (sock == -1) {
			sysLogPrintf(LOG_WARNING, "STUN: [thread] could not create socket");
		} else {
			sysLogPrintf(LOG_WARNING, "STUN: [thread] bind to port %u failed", s_BindPort);
		}
		s_StunStatus.store(STUN_STATUS_FAILED, std::memory_order_release);
		return;
	}
	sysLogPrintf(LOG_NOTE, "STUN: [thread] probing (bound to port %u)...", platUdpLocalPort(sock));
	s32 successes = 0;
	u32 firstAddr = 0;
	u16 firstPort = 0;
	for (const std::string &entry : servers) {
		if (successes >= 2 || s_StunCancel.load()) {
			break;
		}
		u32 addr;
		u16 port;
		if (!stunProbe(sock, shared, entry.c_str(), &addr, &port)) {
			continue;
		}
		if (++successes == 1) {
			firstAddr = addr;
			firstPort = port;
			s_formatAddr(addr, s_StunExternalIP, sizeof(s_StunExternalIP));
			s_StunPort.store(port);
			sysLogPrintf(LOG_NOTE, "STUN: [thread] probe 1 => %s:%u via %s", s_StunExternalIP, port, entry.c_str());
		} else if (port == firstPort) {
			const u8 *b = (const u8 *)&addr;
			s_StunNatType.store(STUN_NAT_CONE);
			sysLogPrintf(LOG_NOTE, "STUN: [thread] probe 2 => %u.%u.%u.%u:%u (port match — cone NAT, hole punch viable)",
				b[0], b[1], b[2], b[3], port);
		} else {
			s_StunNatType.store(STUN_NAT_SYMMETRIC);
			sysLogPrintf(LOG_WARNING,
				"STUN: [thread] probe 2 => port %u (different from %u) — symmetric NAT, hole punch will likely fail", port,
				firstPort);
		}
	}
	if (!shared) {
		platUdpClose(sock);
	}
	if (successes > 0) {
		/* In network byte order the first octet is the first byte in memory:
		 * the value connect codes read has it in the lowest byte. */
		const u8 *b = (const u8 *)&firstAddr;
		const u32 value = (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;
		char code[128];
		if (connectCodeEncodeWithPort(value, firstPort, code, sizeof(code)) > 0) {
			sysLogPrintf(LOG_NOTE, "STUN: Connect code: %s", code);
		}
		s_StunStatus.store(STUN_STATUS_DONE, std::memory_order_release);
		return;
	}
	if (!s_StunCancel.load()) {
		sysLogPrintf(LOG_WARNING, "STUN: [thread] all servers failed — external address unknown");
	}
	s_StunStatus.store(STUN_STATUS_FAILED, std::memory_order_release);
}

/* The setting's entries, in order. */
static std::vector<std::string> s_serverList(void)
{
	std::vector<std::string> out;
	const char *p = s_StunServers;
	while (*p && out.size() < STUN_MAX_SERVERS) {
		while (*p == ',' || *p == ' ' || *p == '\t') {
			p++;
		}
		const char *start = p;
		while (*p && *p != ',' && *p != ' ' && *p != '\t') {
			p++;
		}
		if (p > start) {
			out.emplace_back(start, (size_t)(p - start) > STUN_ENTRY_MAX ? (size_t)STUN_ENTRY_MAX : (size_t)(p - start));
		}
	}
	return out;
}

// [SECTION] interface

/* The worker, joined before anything it uses goes away: a cancel, a reset
 * and the end of the process each wait for it. */
static struct StunWorkerThread {
	std::thread thread;
	~StunWorkerThread();
} s_Worker;

/* Wakes a waiting probe, stops the walk before its next probe and waits for
 * the worker to end (at most one name lookup or own-socket wait slice). */
static void s_stopWorker(void)
{
	{
		std::lock_guard<std::mutex> hold(s_Answer.lock);
		s_StunCancel.store(1);
	}
	s_Answer.cv.notify_all();
	if (s_Worker.thread.joinable()) {
		s_Worker.thread.join();
	}
}

StunWorkerThread::~StunWorkerThread()
{
	s_stopWorker();
}

static void s_reset(void)
{
	s_StunNatType.store(STUN_NAT_UNKNOWN);
	s_StunCancel.store(0);
	s_StunPort.store(0);
	s_StunExternalIP[0] = '\0';
}

void stunInit(void)
{
	s_stopWorker();
	s_reset();
	s_BindPort = 0;
	s_StunStatus.store(STUN_STATUS_IDLE, std::memory_order_release);
}

void stunShutdown(void)
{
	stunInit();
}

/* The server's socket when localport is the running server's port, else -1. */
static s32 s_serverSocketFor(u16 localport)
{
	if (localport == 0 || !g_NetHost || g_NetMode != NETMODE_SERVER || g_NetHost->address.port != localport) {
		return -1;
	}
	return (s32)g_NetHost->socket;
}

s32 stunDiscoverAsync(u16 localport)
{
	s32 expected = s_StunStatus.load(std::memory_order_acquire);
	if (expected == STUN_STATUS_RUNNING
		|| !s_StunStatus.compare_exchange_strong(expected, STUN_STATUS_RUNNING, std::memory_order_acq_rel)) {
		return 0;
	}
	/* The last worker has written its status: it is ending, if not gone. */
	if (s_Worker.thread.joinable()) {
		s_Worker.thread.join();
	}
	s_reset();
	s_BindPort = localport;
	u32 bindAddr = 0;
	if (g_NetBindAddr[0] && !platParseIPv4(g_NetBindAddr, &bindAddr)) {
		bindAddr = 0; /* the session logs an unusable bind address */
	}
	sysLogPrintf(LOG_NOTE, "STUN: starting async discovery for port %u...", localport);
	try {
		s_Worker.thread = std::thread(stunWorkerThread, bindAddr, s_serverSocketFor(localport), s_serverList());
	} catch (...) {
		sysLogPrintf(LOG_WARNING, "STUN: could not create worker thread");
		s_StunStatus.store(STUN_STATUS_FAILED, std::memory_order_release);
		return -1;
	}
	return 0;
}

void stunCancel(void)
{
	s_stopWorker();
}

s32 stunGetStatus(void)
{
	return s_StunStatus.load(std::memory_order_acquire);
}

s32 stunGetNatType(void)
{
	return s_StunNatType.load();
}

const char *stunGetExternalIP(void)
{
	return s_StunExternalIP;
}

u16 stunGetExternalPort(void)
{
	return s_StunPort.load();
}
