#ifndef QV_CONNECTCODE_H
#define QV_CONNECTCODE_H
/*
 * Connect codes: an IPv4 address (and a port other than 27100) written as
 * four or six English word groups (port/src/net/connectcode.cpp). The 32-bit
 * value carries the address's first octet in its lowest byte.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The port the four-group form stands for. */
#define CONNECTCODE_DEFAULT_PORT 27100
/* The smallest buffer an encoder accepts. */
#define CONNECTCODE_MIN_BUFSIZE 32

/* Writes the four-group code of value; its length, or -1 for a null or
 * short buffer. */
s32 connectCodeEncode(u32 value, char *buf, s32 bufsize);
/* Four groups for port 27100, six (adjective of the high byte, noun of the
 * low byte) for any other port; length or -1. */
s32 connectCodeEncodeWithPort(u32 addr, u16 port, char *buf, s32 bufsize);
/* 0 when code is four groups and separators; -1 otherwise. *out is written
 * whenever four groups matched, also when trailing text makes it -1. */
s32 connectCodeDecode(const char *code, u32 *out);
/* 0 when code is four groups (port 27100) or six; -1 otherwise. port may be
 * null. */
s32 connectCodeDecodeWithPort(const char *code, u32 *addr, u16 *port);

/* 1 and "a.b.c.d:port" in buf when code decodes to a non-zero address and
 * port; else 0. */
s32 netMenuConnectCodeToAddrString(const char *code, char *buf, s32 size);
/* 1 and the code in buf when text is exactly "a.b.c.d" or "a.b.c.d:port"
 * (white space around allowed); else 0. */
s32 netMenuAddrStringToConnectCode(const char *text, char *buf, s32 size);

#ifdef __cplusplus
}
#endif

#endif
