/* The networking calls of the platform layer for POSIX systems. */
#include "net_platform.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <string.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>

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

u32 platMilliseconds(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (u32)((u64)ts.tv_sec * 1000u + (u64)ts.tv_nsec / 1000000u);
}
