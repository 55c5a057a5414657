/*
 * Bounded formatting of bank texts (see game/menuformat.h).
 *
 * The text is walked once. Literal characters are copied; a "%" starts a
 * conversion only when its whole form is one this formatter knows and its
 * kind matches the next expected argument; then the argument is printed
 * through a rebuilt, known-safe printf form into the room left. Anything
 * else (an unknown or mismatched conversion, a third "%s" for two strings,
 * "%n", an oversized width, a lone "%") is copied as it stands. The output
 * is cut at the destination's room and always terminated.
 */
#include "game/menuformat.h"

#include <stdio.h>
#include <string.h>

namespace {

struct Out {
	char *dst;
	u32 size;
	u32 len;

	void put(char c)
	{
		if (size > 0 && len + 1 < size) {
			dst[len++] = c;
		}
	}
	void putn(const char *s, u32 n)
	{
		for (u32 i = 0; i < n; i++) {
			put(s[i]);
		}
	}
};

/* Reads at most two digits; false when a third follows. */
bool s_digits(const char *&p)
{
	s32 n = 0;
	while (*p >= '0' && *p <= '9') {
		if (++n > 2) {
			return false;
		}
		p++;
	}
	return true;
}

} // namespace

u32 menuFormat(char *dst, u32 dstsize, const char *text, const menufmtarg *args, s32 numargs)
{
	Out out{dst, dstsize, 0};
	s32 next = 0;
	if (!args) {
		numargs = 0;
	}
	for (const char *p = text; p && *p;) {
		if (*p != '%') {
			out.put(*p++);
			continue;
		}
		if (p[1] == '%') {
			out.put('%');
			p += 2;
			continue;
		}
		// Parse a known form; q ends on the conversion letter.
		const char *q = p + 1;
		while (*q == '-' || *q == '0') {
			q++;
		}
		bool ok = s_digits(q);
		if (ok && *q == '.') {
			q++;
			ok = s_digits(q);
		}
		s32 kind = -1;
		if (ok) {
			switch (*q) {
			case 'd':
			case 'i':
			case 'u':
			case 'x':
			case 'X':
				kind = MENUFMT_INT;
				break;
			case 's':
				kind = MENUFMT_STR;
				break;
			default:
				break;
			}
		}
		if (kind < 0 || next >= numargs || args[next].kind != kind) {
			out.put(*p++);
			continue;
		}
		// The form is at most "%" + flags + 2 + "." + 2 + letter; flags are
		// collapsed to one of each so the copy always fits.
		char conv[16];
		u32 n = 0;
		conv[n++] = '%';
		bool minus = false, zero = false;
		const char *r = p + 1;
		for (; *r == '-' || *r == '0'; r++) {
			(*r == '-' ? minus : zero) = true;
		}
		if (minus) {
			conv[n++] = '-';
		}
		// A zero flag on a string has no defined meaning: dropped.
		if (zero && kind == MENUFMT_INT) {
			conv[n++] = '0';
		}
		for (; r <= q && n < sizeof(conv) - 1; r++) {
			conv[n++] = *r;
		}
		conv[n] = '\0';
		char buf[160];
		s32 w;
		const menufmtarg &a = args[next++];
		if (kind == MENUFMT_INT) {
			w = snprintf(buf, sizeof(buf), conv, a.i);
			if (w > 0) {
				out.putn(buf, (u32)w < sizeof(buf) ? (u32)w : (u32)sizeof(buf) - 1);
			}
		} else {
			// Strings may be long: print straight into the room left.
			const char *s = a.s ? a.s : "";
			if (dstsize > 0 && out.len + 1 < dstsize) {
				w = snprintf(dst + out.len, dstsize - out.len, conv, s);
				if (w > 0) {
					u32 room = dstsize - out.len - 1;
					out.len += (u32)w < room ? (u32)w : room;
				}
			}
		}
		p = q + 1;
	}
	if (dstsize > 0) {
		dst[out.len] = '\0';
	}
	return out.len;
}
