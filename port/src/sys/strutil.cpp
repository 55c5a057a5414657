/*
 * String routines: the tokenizer shared by the INI reader and the mod
 * parser, trimming and unquoting, formatting into a per-thread buffer, the
 * handshake's name checksum, and 32-bit `long` number parsing.
 */
#include "strutil.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "system.h"

// [SECTION] name checksum

// The handshake's own table: the reflected CRC-32 table (polynomial
// 0xEDB88320) with a handful of entries changed, so the checksum is not
// standard CRC-32. Every copy of the program must use exactly this table.
static u32 s_Crc32Table[256];
static const struct { u8 index; u32 xorv; } s_Crc32Tweaks[] = {
	{ 0x13, 0x00000100 }, { 0x5a, 0x00010000 }, { 0x91, 0x01000000 }, { 0xc4, 0x00000001 },
};

static void s_crc32BuildTable(void)
{
	for (u32 i = 0; i < 256; i++) {
		u32 c = i;
		for (s32 k = 0; k < 8; k++) {
			c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
		}
		s_Crc32Table[i] = c;
	}
	for (size_t i = 0; i < ARRAYCOUNT(s_Crc32Tweaks); i++) {
		s_Crc32Table[s_Crc32Tweaks[i].index] ^= s_Crc32Tweaks[i].xorv;
	}
}

u32 utilCrc32(const char *str)
{
	static const bool s_built = (s_crc32BuildTable(), true);
	(void)s_built;
	u32 crc = 0xFFFFFFFFu;
	for (const u8 *p = (const u8 *)str; p && *p; p++) {
		crc = (crc >> 8) ^ s_Crc32Table[(crc ^ *p) & 0xFF];
	}
	return crc ^ 0xFFFFFFFFu;
}

// [SECTION] tokenizer

bool isSingleCharToken(s32 ch)
{
	return ch == '\'' || ch == '(' || ch == ')' || ch == ',' || ch == '=' || ch == '[' || ch == ']'
		|| ch == '{' || ch == '}';
}

char *strParseToken(char *str, char *out, s32 *outCount)
{
	if (outCount) {
		*outCount = 0;
	}
	if (!out) {
		return NULL;
	}
	out[0] = '\0';
	if (!str) {
		return NULL;
	}

	s32 len = 0;
	for (;;) {
		if (*str == '\0') {
			return str;
		}
		while (*str >= 1 && *str <= 32) {
			str++;
		}
		if (*str == '\0') {
			return NULL;
		}
		if (*str == ';' || *str == '#' || (str[0] == '/' && str[1] == '/')) {
			while (*str && *str != '\n') {
				str++;
			}
			continue;
		}
		break;
	}

	if (*str == '"') {
		out[len++] = *str++;
		while (*str) {
			if (str[0] == '\\' && str[1] == '"') {
				str++;
				if (len < STR_TOKEN_MAX - 1) {
					out[len++] = *str;
				}
				str++;
				continue;
			}
			char c = *str++;
			if (len < STR_TOKEN_MAX - 1) {
				out[len++] = c;
			}
			if (c == '"') {
				break;
			}
		}
	} else if (isSingleCharToken((u8)*str)) {
		out[len++] = *str++;
	} else {
		while (*str && !isSingleCharToken((u8)*str) && !((u8)*str <= 32)) {
			if (len < STR_TOKEN_MAX - 1) {
				out[len++] = *str;
			}
			str++;
		}
	}
	out[len] = '\0';
	if (outCount) {
		*outCount = len;
	}
	return str;
}

// [SECTION] trimming

static bool s_isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char *strTrim(char *str)
{
	if (!str) {
		return NULL;
	}
	while (*str >= 1 && *str <= 31) {
		str++;
	}
	size_t len = strlen(str);
	while (len > 1 && s_isSpace(str[len - 1])) {
		str[--len] = '\0';
	}
	return str;
}

char *strRightTrim(char *str)
{
	if (!str) {
		return NULL;
	}
	size_t len = strlen(str);
	while (len > 0 && s_isSpace(str[len - 1])) {
		str[--len] = '\0';
	}
	return str;
}

char *strUnquote(char *str)
{
	if (!str) {
		return NULL;
	}
	if (*str == '"') {
		str++;
	}
	size_t len = strlen(str);
	if (len > 0 && str[len - 1] == '"') {
		str[len - 1] = '\0';
	}
	return str;
}

char *strStripControl(char *str)
{
	if (!str) {
		return NULL;
	}
	char *w = str;
	for (char *r = str; *r; r++) {
		u8 c = (u8)*r;
		if (c >= 32 && c != 127) {
			*w++ = *r;
		}
	}
	*w = '\0';
	return str;
}

// [SECTION] formatting

char *strFmt(const char *fmt, ...)
{
	// One buffer per thread: boot workers format keys too.
	static thread_local char s_buf[4096];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_buf, sizeof(s_buf), fmt, ap);
	va_end(ap);
	return s_buf;
}

char *strDuplicate(const char *str)
{
	if (!str) {
		return NULL;
	}
	size_t len = strlen(str) + 1;
	if (len > 0xFFFFFFFFu) {
		return NULL;
	}
	char *p = (char *)sysMemAlloc((u32)len);
	if (p) {
		memcpy(p, str, len);
	}
	return p;
}

// [SECTION] numbers

s32 strToS32(const char *str, char **endp)
{
	if (!str) {
		if (endp) {
			*endp = NULL;
		}
		return 0;
	}
	errno = 0;
	long long v = strtoll(str, endp, 0);
	if (v > 0x7FFFFFFFLL) {
		return 0x7FFFFFFF;
	}
	if (v < -0x80000000LL) {
		return (s32)0x80000000u;
	}
	return (s32)v;
}

u32 strToU32(const char *str, char **endp)
{
	if (!str) {
		if (endp) {
			*endp = NULL;
		}
		return 0;
	}
	// As a 32-bit strtoul: the magnitude saturates at 0xFFFFFFFF, and a
	// leading minus negates the (unsigned) result.
	const char *p = str;
	while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
		p++;
	}
	bool neg = false;
	if (*p == '-' || *p == '+') {
		neg = *p == '-';
		p++;
	}
	if (*p == '-' || *p == '+') {
		if (endp) {
			*endp = (char *)str;
		}
		return 0;
	}
	char *end = NULL;
	errno = 0;
	unsigned long long mag = strtoull(p, &end, 0);
	if (end == p) {
		if (endp) {
			*endp = (char *)str;
		}
		return 0;
	}
	if (endp) {
		*endp = end;
	}
	if (errno == ERANGE || mag > 0xFFFFFFFFull) {
		return 0xFFFFFFFFu;
	}
	return neg ? (u32)(0u - (u32)mag) : (u32)mag;
}
