/*
 * Streaming JSON reader.
 *
 * Tokens point into the caller's text; strings stay raw (escapes are not
 * decoded, so a key compares equal only to its raw bytes). Numbers take a
 * leading "-" and then every digit, ".", "e", "E", "+" or "-" without a
 * grammar check, and are converted from a 64-byte stack copy in the C
 * locale; a longer token reads as 0. Skipping counts braces or brackets
 * without recursion, so nesting depth costs nothing.
 */
#include "jstream.h"

#include <stdlib.h>
#include <string.h>

#include <locale.h>

namespace {

constexpr s32 k_NumberTextMax = 63;

locale_t jstreamCLocale(void)
{
	// The locale object is created on the first call and kept for the life of the process, so
	// nothing frees it.
	static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
	return loc;
}

bool jstreamIsNumberByte(char c)
{
	return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

void jstreamWord(jstream_t *s, const char *word, s32 n, jtok_kind_t kind)
{
	jtok_t *t = &s->cur;
	// Only the word's own bytes are compared: "trueX" gives JT_TRUE first and an error at "X" on
	// the next advance. The length test comes first because the text need not end in a NUL.
	if (s->end - s->pos >= n && memcmp(s->pos, word, (size_t)n) == 0) {
		t->kind = kind;
		t->len = n;
		s->pos += n;
		return;
	}
	t->kind = JT_ERROR;
	t->len = 1;
	// Nothing in the reader clears this flag again, so one bad byte makes s_parseOneRecord return
	// 0 even though reading goes on.
	s->error = 1;
	s->pos++;
}

void jstreamNumber(jstream_t *s)
{
	jtok_t *t = &s->cur;
	const char *p = s->pos;
	// The caller has already seen "-" or a digit here, so the token holds at least one byte. A
	// lone "-" converts to 0.
	if (*p == '-') {
		p++;
	}
	while (p < s->end && jstreamIsNumberByte(*p)) {
		if (*p == '.' || *p == 'e' || *p == 'E') {
			t->is_float = 1;
		}
		p++;
	}
	t->kind = JT_NUMBER;
	t->len = (s32)(p - s->pos);
	// For a longer token ival and fval keep the zeros that jstream_advance put there, but the
	// whole token is still consumed.
	if (t->len <= k_NumberTextMax) {
		char buf[k_NumberTextMax + 1];
		memcpy(buf, s->pos, (size_t)t->len);
		buf[t->len] = '\0';
		if (t->is_float) {
			t->fval = strtod_l(buf, nullptr, jstreamCLocale());
			// Truncation toward zero, clamped so an out-of-range value cannot trap.
			if (t->fval >= 9.2233720368547758e18) {
				t->ival = INT64_MAX;
			} else if (t->fval <= -9.2233720368547758e18) {
				t->ival = INT64_MIN;
			} else if (t->fval == t->fval) {
				t->ival = (s64)t->fval;
			}
		} else {
			// Whole numbers stay out of floating point, since a double rounds above 2^53.
			// strtoll_l stops at the first byte that does not fit: "12-5" is one token of length 4
			// with ival 12.
			t->ival = strtoll_l(buf, nullptr, 10, jstreamCLocale());
			t->fval = (f64)t->ival;
		}
	}
	s->pos = p;
}

} // namespace

// Moves one token ahead: cur describes the token and pos stands just past it. At the end of the
// text further calls keep giving JT_EOF.
void jstream_advance(jstream_t *s)
{
	while (s->pos < s->end) {
		char c = *s->pos;
		if (c == '\n') {
			s->line++;
		} else if (c != ' ' && c != '\t' && c != '\r') {
			break;
		}
		s->pos++;
	}
	// The token is cleared as a whole, so is_float or a number from the token before cannot show
	// through.
	jtok_t *t = &s->cur;
	*t = {};
	t->start = s->pos;
	if (s->pos >= s->end) {
		t->kind = JT_EOF;
		return;
	}
	char c = *s->pos;
	switch (c) {
	case '{': t->kind = JT_LBRACE; break;
	case '}': t->kind = JT_RBRACE; break;
	case '[': t->kind = JT_LBRACK; break;
	case ']': t->kind = JT_RBRACK; break;
	case ':': t->kind = JT_COLON; break;
	case ',': t->kind = JT_COMMA; break;
	case '"': {
		const char *p = s->pos + 1;
		t->start = p;
		while (p < s->end && *p != '"') {
			// A backslash takes the next byte with it, so an escaped quote does not end the
			// string. A backslash that is the very last byte counts alone, which keeps p from
			// passing end.
			p += (*p == '\\' && p + 1 < s->end) ? 2 : 1;
		}
		t->kind = JT_STRING;
		t->len = (s32)(p - t->start);
		// A string cut off by the end of the text has no closing quote to step over; the next
		// advance then gives JT_EOF.
		s->pos = p < s->end ? p + 1 : p;
		return;
	}
	case 't': jstreamWord(s, "true", 4, JT_TRUE); return;
	case 'f': jstreamWord(s, "false", 5, JT_FALSE); return;
	case 'n': jstreamWord(s, "null", 4, JT_NULL); return;
	default:
		if (c == '-' || (c >= '0' && c <= '9')) {
			jstreamNumber(s);
			return;
		}
		t->kind = JT_ERROR;
		s->error = 1;
		break;
	}
	t->len = 1;
	s->pos++;
}

// Expects cur on the first token of a value and leaves it on the token after the value.
void jstream_skip_value(jstream_t *s)
{
	jtok_kind_t open = s->cur.kind;
	if (open == JT_LBRACE || open == JT_LBRACK) {
		jtok_kind_t close = open == JT_LBRACE ? JT_RBRACE : JT_RBRACK;
		s32 depth = 1;
		// Only the opener's own kind is counted. For [1,[2],{"a":3}] depth runs 1, 2, 1, 0 and the
		// braces are ignored.
		while (depth > 0) {
			jstream_advance(s);
			if (s->cur.kind == JT_EOF) {
				break;
			}
			if (s->cur.kind == open) {
				depth++;
			} else if (s->cur.kind == close) {
				depth--;
			}
		}
	}
	jstream_advance(s);
}

s32 jstream_str_eq(const jtok_t *t, const char *lit)
{
	if (!t || !lit || t->kind != JT_STRING) {
		return 0;
	}
	size_t n = strlen(lit);
	// The token has no terminator, so the lengths must agree before any bytes are compared.
	return (size_t)t->len == n && memcmp(t->start, lit, n) == 0;
}

void jstream_str_copy(const jtok_t *t, char *dst, s32 size)
{
	if (!dst || size <= 0) {
		return;
	}
	s32 n = 0;
	if (t && t->kind == JT_STRING) {
		// One byte is kept for the terminator: with size 4 the token abcdef is copied as "abc".
		n = t->len < size - 1 ? t->len : size - 1;
		memcpy(dst, t->start, (size_t)n);
	}
	dst[n] = '\0';
}

void jread_string_buf(jstream_t *s, char *dst, s32 size)
{
	if (s->cur.kind == JT_STRING) {
		jstream_str_copy(&s->cur, dst, size);
		jstream_advance(s);
		return;
	}
	jstream_skip_value(s);
	if (dst && size > 0) {
		dst[0] = '\0';
	}
}

s32 jread_int(jstream_t *s, s32 fallback)
{
	if (s->cur.kind == JT_NUMBER) {
		// Keeps the low 32 bits, so 4294967295 reads as -1. A token such as 2.9 gives 2, because
		// ival already holds the truncated value.
		s32 v = (s32)(u32)(u64)s->cur.ival;
		jstream_advance(s);
		return v;
	}
	jstream_skip_value(s);
	return fallback;
}

f32 jread_float(jstream_t *s, f32 fallback)
{
	if (s->cur.kind == JT_NUMBER) {
		f32 v = s->cur.is_float ? (f32)s->cur.fval : (f32)s->cur.ival;
		jstream_advance(s);
		return v;
	}
	jstream_skip_value(s);
	return fallback;
}

void jstream_read_array(jstream_t *s, jstream_element_visit_fn on_element, void *ctx)
{
	if (s->cur.kind != JT_LBRACK) {
		jstream_skip_value(s);
		return;
	}
	jstream_advance(s);
	while (s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF) {
		// pos changes with each token taken, so an equal pos after the call means the handler
		// consumed nothing.
		const char *before = s->pos;
		on_element(s, ctx);
		if (s->cur.kind == JT_COMMA) {
			jstream_advance(s);
		} else if (s->pos == before && s->cur.kind != JT_RBRACK && s->cur.kind != JT_EOF) {
			// An element handler that consumed nothing must not stall the loop.
			jstream_skip_value(s);
		}
	}
	if (s->cur.kind == JT_RBRACK) {
		jstream_advance(s);
	}
}

namespace {

struct PairCtx {
	void **first;
	void **second;
	jstream_element_fn parse;
	s32 index;
};

void pairElement(jstream_t *s, void *ctx)
{
	PairCtx *p = (PairCtx *)ctx;
	void *r = p->parse(s);
	if (p->index == 0) {
		*p->first = r;
	} else if (p->index == 1) {
		*p->second = r;
	}
	// Elements after the second are still parsed, which moves the stream on, but their results are
	// dropped.
	p->index++;
}

} // namespace

void parsePairArray(jstream_t *s, void **first, void **second, jstream_element_fn parse)
{
	*first = nullptr;
	*second = nullptr;
	// Both results were set to null beforehand, so an array of one element leaves the second null.
	PairCtx ctx{first, second, parse, 0};
	jstream_read_array(s, pairElement, &ctx);
}

void jstream_read_object(jstream_t *s, jstream_key_fn on_key, void *ctx)
{
	if (s->cur.kind != JT_LBRACE) {
		jstream_skip_value(s);
		return;
	}
	jstream_advance(s);
	for (;;) {
		if (s->cur.kind == JT_RBRACE) {
			jstream_advance(s);
			return;
		}
		if (s->cur.kind == JT_EOF) {
			return;
		}
		if (s->cur.kind != JT_STRING) {
			// Anything but a string where a key should stand, such as an extra comma, is passed
			// over one token at a time.
			jstream_advance(s);
			continue;
		}
		// The key is copied because the next advance overwrites cur; its start still points into
		// the caller's text.
		jtok_t key = s->cur;
		jstream_advance(s);
		if (s->cur.kind != JT_COLON) {
			continue; // the key is dropped; the current token is read as usual
		}
		jstream_advance(s);
		const char *before = s->pos;
		on_key(s, &key, ctx);
		if (s->pos == before && s->cur.kind != JT_EOF) {
			// A handler that consumed nothing would stall on the same token.
			jstream_skip_value(s);
		}
		if (s->cur.kind == JT_COMMA) {
			jstream_advance(s);
		}
	}
}

s32 s_parseOneRecord(const char *text, s32 length, jstream_record_fn parse)
{
	if (!text || length <= 0 || !parse) {
		return 0;
	}
	jstream_t s = {};
	s.src = text;
	s.pos = text;
	s.end = text + length;
	s.line = 1;
	s.error = 0;
	jstream_advance(&s);
	parse(&s);
	// The result depends on the error flag alone, so a record that parse itself turned down for
	// its contents can still give 1.
	return s.error == 0 ? 1 : 0;
}
