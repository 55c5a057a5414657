#ifndef QV_GAME_MENUFORMAT_H
#define QV_GAME_MENUFORMAT_H
/*
 * Bank texts used as formats. A language text comes from a file the player
 * supplies (or a mod), so it is never handed to printf: menuFormat
 * substitutes only the conversions that match the expected arguments, in
 * order, prints every other "%" sequence literally and always terminates
 * its bounded destination.
 *
 * A conversion is "%" with optional flags "-" and "0", a width of at most
 * two digits, an optional precision of at most two digits and one of
 * d, i, u, x, X (an int argument) or s (a string argument); "%%" prints "%".
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MENUFMT_INT 0
#define MENUFMT_STR 1

typedef struct menufmtarg {
	u8 kind;
	s32 i;
	const char *s;
} menufmtarg;

/* Formats into dst (dstsize bytes, terminated when dstsize > 0); returns
 * the length written. A null text writes an empty string. */
u32 menuFormat(char *dst, u32 dstsize, const char *text, const menufmtarg *args, s32 numargs);

#ifdef __cplusplus
}

static inline menufmtarg menuFmtInt(s32 value)
{
	menufmtarg a = {MENUFMT_INT, value, nullptr};
	return a;
}

static inline menufmtarg menuFmtStr(const char *text)
{
	menufmtarg a = {MENUFMT_STR, 0, text};
	return a;
}
#endif

#endif
