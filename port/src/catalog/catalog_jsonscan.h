#ifndef QV_CATALOG_JSONSCAN_H
#define QV_CATALOG_JSONSCAN_H
/*
 * In-place scanning of small JSON texts for the language manifest and the
 * font catalog: nothing is copied or built, every function takes the end of
 * the text and never reads past it.
 *
 * Strings end at their closing quote; a \u escape must be followed by four
 * hexadecimal digits, else the string (and whatever encloses it) does not
 * match. Objects and arrays match their closer with strings skipped. Keys
 * compare as the raw bytes between their quotes; only an object's own
 * members are searched.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "types.h"

namespace jsonscan {

inline bool isWs(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isHex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline const char *skipWs(const char *p, const char *end)
{
	while (p < end && isWs(*p)) {
		p++;
	}
	return p;
}

/* p after a UTF-8 byte-order mark and white space. */
inline const char *skipBomWs(const char *p, const char *end)
{
	if (end - p >= 3 && (u8)p[0] == 0xEF && (u8)p[1] == 0xBB && (u8)p[2] == 0xBF) {
		p += 3;
	}
	return skipWs(p, end);
}

/* p at an opening quote: the closing quote, or null. */
inline const char *stringEnd(const char *p, const char *end)
{
	for (p++; p < end; p++) {
		if (*p == '"') {
			return p;
		}
		if (*p == '\\') {
			if (p + 1 >= end) {
				return nullptr;
			}
			if (p[1] == 'u') {
				if (end - p < 6 || !isHex(p[2]) || !isHex(p[3]) || !isHex(p[4]) || !isHex(p[5])) {
					return nullptr;
				}
				p += 5;
			} else {
				p++;
			}
		}
	}
	return nullptr;
}

/* p at '{' or '[': the matching closer, or null. */
inline const char *matchClose(const char *p, const char *end)
{
	std::vector<char> stack;
	for (; p < end; p++) {
		const char c = *p;
		if (c == '"') {
			p = stringEnd(p, end);
			if (!p) {
				return nullptr;
			}
		} else if (c == '{' || c == '[') {
			stack.push_back(c == '{' ? '}' : ']');
		} else if (c == '}' || c == ']') {
			if (stack.empty() || stack.back() != c) {
				return nullptr;
			}
			stack.pop_back();
			if (stack.empty()) {
				return p;
			}
		}
	}
	return nullptr;
}

/* One value at p: one past its last byte, or null. A scalar runs to the next ',', '}' or ']'. */
inline const char *valueEnd(const char *p, const char *end)
{
	if (p >= end) {
		return nullptr;
	}
	if (*p == '"') {
		const char *q = stringEnd(p, end);
		return q ? q + 1 : nullptr;
	}
	if (*p == '{' || *p == '[') {
		const char *q = matchClose(p, end);
		return q ? q + 1 : nullptr;
	}
	const char *q = p;
	while (q < end && *q != ',' && *q != '}' && *q != ']') {
		q++;
	}
	return q;
}

struct Span {
	const char *p = nullptr;
	const char *e = nullptr;
};

/*
 * The value of key among the members of the object from open ('{') to
 * close (its '}'); false when absent, or when the walk meets something
 * that is not a member (a key without a colon ends the search).
 */
inline bool findMember(const char *open, const char *close, const char *key, Span *out)
{
	const size_t keyLen = strlen(key);
	const char *p = open + 1;
	for (;;) {
		p = skipWs(p, close);
		if (p >= close || *p != '"') {
			return false;
		}
		const char *ke = stringEnd(p, close);
		if (!ke) {
			return false;
		}
		const char *k = p + 1;
		p = skipWs(ke + 1, close);
		if (p >= close || *p != ':') {
			return false;
		}
		p = skipWs(p + 1, close);
		const char *ve = valueEnd(p, close);
		if (!ve) {
			return false;
		}
		if ((size_t)(ke - k) == keyLen && memcmp(k, key, keyLen) == 0) {
			out->p = p;
			out->e = ve;
			return true;
		}
		p = skipWs(ve, close);
		if (p < close && *p == ',') {
			p++;
		}
	}
}

/*
 * An integer token (decimal, 0x hexadecimal or leading-0 octal; white space
 * around it allowed), saturated to 32 bits as the target's 32-bit long
 * parses it. False when the span holds anything else.
 */
bool parseInt32(Span v, s32 *out);

} // namespace jsonscan

#endif
