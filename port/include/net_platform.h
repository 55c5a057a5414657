#ifndef QV_NET_PLATFORM_H
#define QV_NET_PLATFORM_H
/*
 * The operating-system calls networking needs beyond ENet: the system's
 * preferred random source, IPv4 name resolution and a monotonic
 * millisecond clock (port/src/platform/net_posix.cpp).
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
/* Milliseconds of a monotonic clock. */
u32 platMilliseconds(void);

#ifdef __cplusplus
}
#endif

#endif
