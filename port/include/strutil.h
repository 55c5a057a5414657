#ifndef QV_STRUTIL_H
#define QV_STRUTIL_H
/*
 * String routines of the configuration reader and the mod parser, the name
 * checksum of the network handshake, and number parsing with the target
 * platform's 32-bit `long` semantics.
 */
#include <stdbool.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STR_TOKEN_MAX 1024

u32 utilCrc32(const char *str);
char *strParseToken(char *str, char *out, s32 *outCount);
bool isSingleCharToken(s32 ch);
char *strTrim(char *str);
char *strRightTrim(char *str);
char *strUnquote(char *str);
/* Formats into a per-thread 4096-byte buffer, overwritten by the next call. */
char *strFmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char *strDuplicate(const char *str);

/*
 * strtol/strtoul with base 0 as on a platform whose long is 32 bits:
 * out-of-range values saturate the way that platform's library does.
 * endp (optional) receives the end of the parsed text.
 */
s32 strToS32(const char *str, char **endp);
u32 strToU32(const char *str, char **endp);

/* Replaces control characters (bytes 1 to 31, 127) with nothing, in place. */
char *strStripControl(char *str);

#ifdef __cplusplus
}
#endif

#endif
