#ifndef QV_JSTREAM_H
#define QV_JSTREAM_H
/*
 * A small pull reader for JSON texts (archive manifests, command files).
 * It works on the caller's text without a tree: one token of look-ahead,
 * keys compared raw and in place, unknown values skipped. It never
 * allocates and never fails hard: a lexical fault becomes a JT_ERROR token,
 * sets `error` and consumes one byte, so reading always moves forward and
 * every loop ends at JT_EOF.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum jtok_kind_t {
	JT_LBRACE = 0,
	JT_RBRACE = 1,
	JT_LBRACK = 2,
	JT_RBRACK = 3,
	JT_COLON = 4,
	JT_COMMA = 5,
	JT_STRING = 6,
	JT_NUMBER = 7,
	JT_TRUE = 8,
	JT_FALSE = 9,
	JT_NULL = 10,
	JT_EOF = 11,
	JT_ERROR = 12,
} jtok_kind_t;

typedef struct jtok_t {
	jtok_kind_t kind;
	const char *start; /* strings: after the opening quote */
	s32 len;           /* strings: raw bytes between the quotes */
	s64 ival;
	f64 fval;
	s32 is_float;
} jtok_t;

typedef struct jstream_t {
	const char *src;
	const char *pos;
	const char *end; /* one past the last byte; no terminator needed */
	jtok_t cur;
	s32 error; /* set by any lexical fault, never cleared */
	s32 line;
} jstream_t;

typedef void (*jstream_record_fn)(jstream_t *s);
typedef void *(*jstream_element_fn)(jstream_t *s);

void jstream_advance(jstream_t *s);
void jstream_skip_value(jstream_t *s);
s32 jstream_str_eq(const jtok_t *t, const char *lit);
void jstream_str_copy(const jtok_t *t, char *dst, s32 size);
void jread_string_buf(jstream_t *s, char *dst, s32 size);
s32 jread_int(jstream_t *s, s32 fallback);
f32 jread_float(jstream_t *s, f32 fallback);
void parsePairArray(jstream_t *s, void **first, void **second, jstream_element_fn parse);
/* 1 when the text had no lexical fault; says nothing about the record. */
s32 s_parseOneRecord(const char *text, s32 length, jstream_record_fn parse);

/*
 * The object convention every record parser follows: calls `on_key` with
 * the key token and `cur` on the value's first token; `on_key` must
 * consume the value (skip it when the key is unknown).
 */
typedef void (*jstream_key_fn)(jstream_t *s, const jtok_t *key, void *ctx);
void jstream_read_object(jstream_t *s, jstream_key_fn on_key, void *ctx);
/* The array convention: `on_element` consumes one element per call. */
typedef void (*jstream_element_visit_fn)(jstream_t *s, void *ctx);
void jstream_read_array(jstream_t *s, jstream_element_visit_fn on_element, void *ctx);

#ifdef __cplusplus
}
#endif

#endif
