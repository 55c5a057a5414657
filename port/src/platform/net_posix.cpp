/* The networking calls of the platform layer for POSIX systems. */
#include "net_platform.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

// Fills buffers with kernel randomness, resolves and parses addresses, reads a millisecond clock
// and runs IPv4 datagram sockets. IPv4 addresses pass through in network byte order, while ports
// are in host order and are swapped at the socket calls. Both open functions give a non-blocking
// descriptor, which the caller later hands to the close function. The receive function returns 0
// when nothing is waiting, and the drain loop is built on that result.
s32 platRandomBytes(void *out, u32 n)
{
	u8 *p = (u8 *)out;
	u32 got = 0;
	while (got < n) {
		const ssize_t r = getrandom(p + got, n - got, 0);
		if (r < 0) {
			if (errno == EINTR) {
				continue;
			}
			return -1;
		}
		got += (u32)r;
	}
	return 0;
}

// Asks for both address families so that a host with IPv6 addresses alone can be told from one
// that fails to resolve. The first IPv4 result wins; an IPv6 one only changes the return code and
// the search goes on. The output is written only on PLAT_RESOLVE_OK.
s32 platResolveIPv4(const char *host, u32 *out)
{
	struct addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_DGRAM;
	struct addrinfo *res = nullptr;
	if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
		return PLAT_RESOLVE_FAILED;
	}
	s32 rc = PLAT_RESOLVE_FAILED;
	for (struct addrinfo *ai = res; ai; ai = ai->ai_next) {
		if (ai->ai_family == AF_INET) {
			*out = ((const struct sockaddr_in *)ai->ai_addr)->sin_addr.s_addr;
			rc = PLAT_RESOLVE_OK;
			break;
		}
		if (ai->ai_family == AF_INET6) {
			rc = PLAT_RESOLVE_IPV6_ONLY;
		}
	}
	freeaddrinfo(res);
	return rc;
}

s32 platParseIPv4(const char *text, u32 *out)
{
	struct in_addr a;
	if (inet_pton(AF_INET, text, &a) != 1) {
		return 0;
	}
	*out = a.s_addr;
	return 1;
}

s32 platIsIPv6Literal(const char *text)
{
	struct in6_addr a;
	return inet_pton(AF_INET6, text, &a) == 1;
}

s32 platParseIPv6(const char *text, u8 *out)
{
	struct in6_addr a;
	if (!text || inet_pton(AF_INET6, text, &a) != 1) {
		return 0;
	}
	memcpy(out, &a, 16);
	return 1;
}

// Wraps to 0 after 2^32 ms, about 49.7 days, so compare two readings only by unsigned subtraction,
// as platUdpWaitReadable does.
u32 platMilliseconds(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (u32)((u64)ts.tv_sec * 1000u + (u64)ts.tv_nsec / 1000000u);
}

// Returns -1 when no socket could be made and -2 when the bind failed; the descriptor is closed in
// the second case.
s32 platUdpOpen(u32 bindAddr, u16 port)
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		return -1;
	}
	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_addr.s_addr = bindAddr;
	sa.sin_port = htons(port);
	if (bind(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0) {
		close(fd);
		return -2;
	}
	return fd;
}

s32 platUdpSendTo(s32 sock, u32 addr, u16 port, const void *data, u32 len)
{
	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_addr.s_addr = addr;
	sa.sin_port = htons(port);
	const ssize_t n = sendto(sock, data, len, 0, (struct sockaddr *)&sa, sizeof(sa));
	// A datagram goes out whole or not at all, so any count other than len is a failure. Sending 0
	// bytes successfully returns 0.
	return n == (ssize_t)len ? (s32)n : -1;
}

s32 platUdpRecvFrom(s32 sock, void *buf, u32 cap, u32 *addr, u16 *port)
{
	struct sockaddr_in sa;
	socklen_t salen = sizeof(sa);
	// MSG_TRUNC makes the call return the datagram's real length even when the buffer is shorter.
	// With cap 1400 and a 2000-byte datagram, n is 2000 and the function returns 1400.
	const ssize_t n = recvfrom(sock, buf, cap, MSG_TRUNC, (struct sockaddr *)&sa, &salen);
	if (n < 0) {
		return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
	}
	if (addr) {
		*addr = sa.sin_addr.s_addr;
	}
	if (port) {
		*port = ntohs(sa.sin_port);
	}
	/* A datagram longer than the buffer still counts as one: report what was kept. */
	return n > (ssize_t)cap ? (s32)cap : (s32)n;
}

// Returns 1 when a read will find something, 0 on timeout and -1 on an error.
s32 platUdpWaitReadable(s32 sock, u32 timeoutMs)
{
	struct pollfd pfd;
	pfd.fd = sock;
	pfd.events = POLLIN;
	pfd.revents = 0;
	const u32 start = platMilliseconds();
	for (;;) {
		// Recomputed on each pass so that signals interrupting poll don't extend the wait. The
		// subtraction survives a clock wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
		const u32 spent = platMilliseconds() - start;
		const int left = spent >= timeoutMs ? 0 : (int)(timeoutMs - spent);
		const int n = poll(&pfd, 1, left);
		if (n > 0) {
			return (pfd.revents & POLLIN) ? 1 : -1;
		}
		if (n == 0) {
			return 0;
		}
		if (errno != EINTR) {
			return -1;
		}
	}
}

u16 platUdpLocalPort(s32 sock)
{
	struct sockaddr_in sa;
	socklen_t salen = sizeof(sa);
	if (getsockname(sock, (struct sockaddr *)&sa, &salen) != 0) {
		return 0;
	}
	return ntohs(sa.sin_port);
}

void platUdpClose(s32 sock)
{
	if (sock >= 0) {
		close(sock);
	}
}

s32 platUdpOpenService(u32 bindAddr, u16 port, u32 flags, u16 *outPort)
{
	// Cleared first so that every failure path leaves 0 here.
	if (outPort) {
		*outPort = 0;
	}
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		return -1;
	}
	// Address reuse affects the bind itself, so it must be set before that call.
	if (flags & PLAT_UDP_REUSE_ADDR) {
		const int one = 1;
		setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
	}
	if (flags & PLAT_UDP_BROADCAST) {
		const int one = 1;
		setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
	}
	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_addr.s_addr = bindAddr;
	sa.sin_port = htons(port);
	if (bind(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0) {
		// Port 0 lets the system pick a free port. This second bind is tried only with
		// PLAT_UDP_FALLBACK_PORT set and a non-zero port requested, so the caller must read
		// outPort to learn the real one.
		sa.sin_port = 0;
		if (!(flags & PLAT_UDP_FALLBACK_PORT) || port == 0 || bind(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0) {
			close(fd);
			return -2;
		}
	}
	if (outPort) {
		*outPort = platUdpLocalPort(fd);
	}
	return fd;
}

s32 platUdpSetBuffers(s32 sock, u32 bytes)
{
	const int n = bytes > 0x7fffffffu ? 0x7fffffff : (int)bytes;
	const int r = setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &n, sizeof(n));
	const int w = setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &n, sizeof(n));
	return r == 0 && w == 0 ? 0 : -1;
}

// Returns the number of datagrams taken, or -1 when the very first read fails; an error after some
// were read ends the loop with the count so far. The same buffer is used for each read, so fn must
// copy what it wants to keep.
s32 platUdpDrain(s32 sock, u8 *buf, u32 cap, u32 maxCount, plat_udp_datagram_fn fn, void *user)
{
	s32 count = 0;
	while ((u32)count < maxCount) {
		u32 addr = 0;
		u16 port = 0;
		const s32 n = platUdpRecvFrom(sock, buf, cap, &addr, &port);
		if (n < 0) {
			return count ? count : -1;
		}
		if (n == 0) {
			// An empty datagram reads as 0 too; only a waiting one is worth another read.
			struct pollfd pfd = { sock, POLLIN, 0 };
			if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN)) {
				break;
			}
			// Counted without calling fn, which keeps a stream of empty datagrams bounded by
			// maxCount.
			count++;
			continue;
		}
		count++;
		if (fn) {
			fn(user, buf, (u32)n, addr, port);
		}
	}
	return count;
}

s32 platUdpLocalAddressFor(u32 addr, u16 port, u32 *outAddr)
{
	const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		return 0;
	}
	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_addr.s_addr = addr;
	sa.sin_port = htons(port);
	s32 ok = 0;
	// Connecting a datagram socket sends nothing; it makes the system choose a route and with it
	// the local address, which getsockname then reads.
	if (connect(fd, (struct sockaddr *)&sa, sizeof(sa)) == 0) {
		struct sockaddr_in local;
		socklen_t len = sizeof(local);
		if (getsockname(fd, (struct sockaddr *)&local, &len) == 0 && local.sin_addr.s_addr != 0) {
			if (outAddr) {
				*outAddr = local.sin_addr.s_addr;
			}
			ok = 1;
		}
	}
	close(fd);
	return ok;
}
