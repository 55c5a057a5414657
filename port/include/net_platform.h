#ifndef QV_NET_PLATFORM_H
#define QV_NET_PLATFORM_H
/*
 * The operating-system calls networking needs beyond ENet: the system's
 * preferred random source, IPv4 name resolution, a monotonic
 * millisecond clock and plain non-blocking IPv4 UDP sockets for the probes
 * and queries that travel beside ENet (port/src/platform/net_posix.cpp).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills out with n bytes from the system's random source; 0 on success. */
s32 platRandomBytes(void *out, u32 n);

enum {
	PLAT_RESOLVE_OK = 0,
	PLAT_RESOLVE_FAILED = -1,
	PLAT_RESOLVE_IPV6_ONLY = -2, /* the name has addresses, none of them IPv4 */
};
/* Resolves a host name to its first IPv4 address (network byte order). */
s32 platResolveIPv4(const char *host, u32 *out);
/* Parses a dotted IPv4 literal (network byte order); 1 when it is one. */
s32 platParseIPv4(const char *text, u32 *out);
/* 1 when text is an IPv6 literal. */
s32 platIsIPv6Literal(const char *text);
/* Parses an IPv6 literal into its 16 bytes; 1 when it is one. */
s32 platParseIPv6(const char *text, u8 *out);
/* Milliseconds of a monotonic clock. */
u32 platMilliseconds(void);

/*
 * Non-blocking IPv4 UDP sockets; addresses in network byte order, ports in
 * host order. platUdpOpen binds bindAddr (0 for any) and port (0 for any)
 * and gives a handle: -1 when no socket could be made, -2 when the bind
 * failed (the port is taken, say). platUdpRecvFrom gives the bytes of one
 * waiting datagram (cut to cap), 0 when none is waiting, -1 on an error.
 */
s32 platUdpOpen(u32 bindAddr, u16 port);
s32 platUdpSendTo(s32 sock, u32 addr, u16 port, const void *data, u32 len);
s32 platUdpRecvFrom(s32 sock, void *buf, u32 cap, u32 *addr, u16 *port);
/* The port a socket is bound to (host order), 0 when unknown. */
u16 platUdpLocalPort(s32 sock);
/* Waits up to timeoutMs for a datagram: 1 when one waits, 0 on timeout,
 * -1 on an error. */
s32 platUdpWaitReadable(s32 sock, u32 timeoutMs);
void platUdpClose(s32 sock);

/*
 * The peer services' sockets (presence, chat and their siblings). Flags:
 * PLAT_UDP_REUSE_ADDR sets address reuse before the bind (on POSIX a second
 * socket with the flag can then share the port, and unicast datagrams reach
 * only one of them); PLAT_UDP_FALLBACK_PORT binds any free port when port
 * is taken. Gives the handle (the bound port in *outPort), or -1 / -2 as
 * platUdpOpen.
 */
#define PLAT_UDP_REUSE_ADDR 1u
#define PLAT_UDP_FALLBACK_PORT 2u
/* PLAT_UDP_BROADCAST allows sending to broadcast addresses. */
#define PLAT_UDP_BROADCAST 4u
s32 platUdpOpenService(u32 bindAddr, u16 port, u32 flags, u16 *outPort);
/* Asks for send and receive buffers of `bytes` each (the system may give
 * less), for services that send a burst of datagrams per frame; 0 when the
 * system took both requests. */
s32 platUdpSetBuffers(s32 sock, u32 bytes);
/*
 * Reads waiting datagrams (each cut to cap bytes of buf) and hands each to
 * fn until none waits or maxCount were read, so a flood cannot hold the
 * caller. Gives the count read, or -1 when the socket reported an error.
 */
typedef void (*plat_udp_datagram_fn)(void *user, const u8 *data, u32 len, u32 addr, u16 port);
s32 platUdpDrain(s32 sock, u8 *buf, u32 cap, u32 maxCount, plat_udp_datagram_fn fn, void *user);
/* The local address the system would send from to reach addr:port (network
 * byte order), learnt by connecting a throw-away UDP socket; nothing is
 * sent. 1 when known. */
s32 platUdpLocalAddressFor(u32 addr, u16 port, u32 *outAddr);

/*
 * Local stream sockets (AF_UNIX on POSIX), for programs on the same
 * machine that listen on a well-known name, such as a chat program's
 * rich-presence socket (port/src/platform/ipc_posix.cpp). Handles are
 * non-blocking and close on exec.
 *
 * platIpcConnectNamed looks for `name` in the folders $XDG_RUNTIME_DIR,
 * $TMPDIR, $TMP, $TEMP and /tmp, in that order (unset or empty variables are
 * skipped), and connects to the first socket there that accepts; the
 * handle, or -1 when none does. platIpcConnect connects to one path.
 * platIpcWrite gives the bytes taken (fewer than len when the socket's
 * buffer is full, 0 when it takes none now) or -1 on an error (the other
 * end gone, say; never a signal). platIpcRead gives the bytes read, 0 when
 * none wait, -1 on an error or when the other end has closed.
 */
s32 platIpcConnectNamed(const char *name);
s32 platIpcConnect(const char *path);
s32 platIpcWrite(s32 handle, const void *data, u32 len);
s32 platIpcRead(s32 handle, void *buf, u32 cap);
void platIpcClose(s32 handle);

#ifdef __cplusplus
}
#endif

#endif
