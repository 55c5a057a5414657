// The streaming JSON reader: token rules, skipping, typed readers and the
// object and array conventions, as tables of small texts.
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "jstream.h"

namespace {

// The stream points into the text: the caller keeps it alive.
jstream_t streamOf(const std::string &&) = delete;
// Runs the streaming JSON reader over small texts, checking each value and the token that follows
// it. The helper reads the first token itself, so cur is ready when a test begins, and a reader
// takes its whole value and leaves cur on the next token. Object and array readers hand each value
// to a callback, which must consume exactly that value. The stream keeps pointers into the text,
// so each test holds its string in a named variable.
jstream_t streamOf(const std::string &text)
{
	jstream_t s = {};
	s.src = s.pos = text.data();
	s.end = text.data() + text.size();
	s.line = 1;
	jstream_advance(&s);
	return s;
}

struct NumberCase {
	const char *text;
	s32 isFloat;
	s64 ival;
	f64 fval;
	s32 len;
};

TEST(Jstream, NumbersFollowTheTokenRules)
{
	// Must outlive the table, which keeps only its pointer. With 64 digits the token still has its
	// full length, but both values come out as 0.
	const std::string longDigits(64, '7');
	const NumberCase cases[] = {
		{"1e3", 1, 1000, 1000.0, 3},
		{"3.9", 1, 3, 3.9, 3},
		{"-0", 0, 0, 0.0, 2},
		{"-12", 0, -12, -12.0, 3},
		{"1-2", 0, 1, 1.0, 3}, // no grammar check: one token, conversion stops at "-"
		{"1e", 1, 1, 1.0, 2},
		{"-3.5E1", 1, -35, -35.0, 6},
		{"9223372036854775807", 0, INT64_MAX, (f64)INT64_MAX, 19},
		{longDigits.c_str(), 0, 0, 0.0, 64},
	};
	for (const NumberCase &c : cases) {
		SCOPED_TRACE(c.text);
		// The comma shows that the number token ended where its text did.
		std::string text = std::string(c.text) + ",";
		jstream_t s = streamOf(text);
		ASSERT_EQ(JT_NUMBER, s.cur.kind);
		EXPECT_EQ(c.isFloat, s.cur.is_float);
		EXPECT_EQ(c.ival, s.cur.ival);
		EXPECT_DOUBLE_EQ(c.fval, s.cur.fval);
		EXPECT_EQ(c.len, s.cur.len);
		jstream_advance(&s);
		EXPECT_EQ(JT_COMMA, s.cur.kind);
		EXPECT_EQ(0, s.error);
	}
}

TEST(Jstream, TokenKindsErrorsAndLines)
{
	struct Case {
		const char *text;
		jtok_kind_t kinds[6];
		// Only the first count kinds are compared.
		s32 count;
		s32 error;
		s32 lines;
	} cases[] = {
		{"{}[]:,", {JT_LBRACE, JT_RBRACE, JT_LBRACK, JT_RBRACK, JT_COLON, JT_COMMA}, 6, 0, 1},
		{"true false null", {JT_TRUE, JT_FALSE, JT_NULL, JT_EOF}, 4, 0, 1},
		{"nul", {JT_ERROR, JT_ERROR, JT_ERROR, JT_EOF}, 4, 1, 1}, // one byte per error token: always moves forward
		{"\n\t\r x", {JT_ERROR, JT_EOF}, 2, 1, 2},
		{"\"abc", {JT_STRING, JT_EOF}, 2, 0, 1}, // unterminated: runs to the end, no error
		{"tru", {JT_ERROR, JT_ERROR, JT_ERROR, JT_ERROR}, 3, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::string text = c.text;
		jstream_t s = streamOf(text);
		for (s32 i = 0; i < c.count; i++) {
			EXPECT_EQ(c.kinds[i], s.cur.kind) << "token " << i;
			jstream_advance(&s);
		}
		// The error flag stays set once raised: "nul" reaches the end of the text and still
		// reports 1.
		EXPECT_EQ(c.error, s.error);
		EXPECT_EQ(c.lines, s.line);
	}
}

TEST(Jstream, StringsStayRawAndCopyBounded)
{
	const std::string text = R"("a\"b" "xyz")";
	jstream_t s = streamOf(text);
	ASSERT_EQ(JT_STRING, s.cur.kind);
	// The four raw bytes are a, backslash, quote and b, since the escape is not decoded.
	EXPECT_EQ(4, s.cur.len);
	EXPECT_TRUE(jstream_str_eq(&s.cur, "a\\\"b"));
	EXPECT_FALSE(jstream_str_eq(&s.cur, "a\"b"));
	// Room for two characters and the terminator, so the copy stops after the backslash.
	char buf[3];
	jstream_str_copy(&s.cur, buf, sizeof(buf));
	EXPECT_STREQ("a\\", buf);
	jstream_advance(&s);
	char full[8] = "junk";
	jread_string_buf(&s, full, sizeof(full));
	EXPECT_STREQ("xyz", full);
	EXPECT_EQ(JT_EOF, s.cur.kind);

	// A non-string value is skipped and empties the destination.
	const std::string other = "[1,{\"a\":2}] 5";
	jstream_t n = streamOf(other);
	jread_string_buf(&n, full, sizeof(full));
	// The buffer held "xyz" before, so the empty string proves that it was cleared.
	EXPECT_STREQ("", full);
	EXPECT_EQ(JT_NUMBER, n.cur.kind);
	jtok_t num = n.cur;
	jstream_str_copy(&num, full, sizeof(full));
	EXPECT_STREQ("", full);
}

// Brackets inside strings must not change the depth, or the skip would end in the wrong place.
TEST(Jstream, SkipValueCountsOnlyRealBrackets)
{
	struct Case {
		const char *text;
		jtok_kind_t after;
	} cases[] = {
		{R"({"a":[1,{"b":"}"}],"c":"}"} 7)", JT_NUMBER},
		{R"([[[]],"]"] :)", JT_COLON},
		{"5 ,", JT_COMMA},
		{"{\"a\":[1,2", JT_EOF}, // truncated: ends at the end of text
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const std::string text = c.text;
		jstream_t s = streamOf(text);
		jstream_skip_value(&s);
		EXPECT_EQ(c.after, s.cur.kind);
		EXPECT_EQ(0, s.error);
	}
	// Deep nesting costs no recursion.
	std::string deep = std::string(200000, '[') + std::string(200000, ']') + "1";
	jstream_t d = streamOf(deep);
	jstream_skip_value(&d);
	EXPECT_EQ(JT_NUMBER, d.cur.kind);
}

// 4294967297 is 2 to the 32nd plus 1: as an integer its low 32 bits give 1, and as a float it
// rounds to 4294967296. Any other kind of value gives the default and is skipped whole, containers
// included.
TEST(Jstream, TypedReadersTakeTheirKindAndFallBackOtherwise)
{
	struct Case {
		const char *text;
		s32 i;
		f32 f;
	} cases[] = {
		{"42", 42, 42.0f},
		{"2.75", 2, 2.75f},
		{"4294967297", 1, 4294967296.0f}, // low 32 bits
		{"null", -9, -9.0f},
		{"\"7\"", -9, -9.0f},
		{"{\"x\":1}", -9, -9.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::string text = std::string(c.text) + " ]";
		jstream_t s = streamOf(text);
		EXPECT_EQ(c.i, jread_int(&s, -9));
		EXPECT_EQ(JT_RBRACK, s.cur.kind);
		// The first stream has already consumed the value, so the float reader needs its own.
		jstream_t t = streamOf(text);
		EXPECT_FLOAT_EQ(c.f, jread_float(&t, -9.0f));
		EXPECT_EQ(JT_RBRACK, t.cur.kind);
	}
}

struct Rec {
	s32 a = -1;
	s32 b = -1;
	s32 keysSeen = 0;
};

// Called with the stream standing on the key's value. Each branch must consume it, unknown keys
// included, or the object reader would take the leftovers for the next key.
void recKey(jstream_t *s, const jtok_t *k, void *ctx)
{
	Rec *r = (Rec *)ctx;
	r->keysSeen++;
	if (jstream_str_eq(k, "a")) {
		r->a = jread_int(s, -1);
	} else if (jstream_str_eq(k, "b")) {
		r->b = jread_int(s, -1);
	} else {
		jstream_skip_value(s);
	}
}

Rec s_Rec;

// The parser callback receives no context, so the record is a global. It is reset first to keep
// one case's fields out of the next.
void recParse(jstream_t *s)
{
	s_Rec = Rec();
	jstream_read_object(s, recKey, &s_Rec);
}

// The result reports lexical errors, not shape: a missing brace or a top-level array still gives
// 1. After nul the parse goes on, so b is read as 2 although the result is 0.
TEST(Jstream, ObjectConventionAsOneRecord)
{
	struct Case {
		const char *text;
		s32 ok;
		s32 a;
		s32 b;
	} cases[] = {
		{R"({"a":1,"b":})", 1, 1, -1},            // b's colon then the closing brace: b keeps its default
		{R"({"a" 1,"b":2})", 1, -1, 2},           // no colon: key dropped and the 1 skipped
		{R"({"b":3,"a":4,"b":5})", 1, 4, 5},      // a later key overwrites
		{R"({"a":7,"b":8)", 1, 7, 8},             // no closing brace: fields read so far
		{R"({"a":nul,"b":2})", 0, -1, 2},         // lexical error: parse finishes, result 0
		{R"({"x":{"a":9},"a":1})", 1, 1, -1},     // nested keys are not ours
		{R"([1,2])", 1, -1, -1},                  // not an object: defaults
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(c.ok, s_parseOneRecord(c.text, (s32)strlen(c.text), recParse));
		EXPECT_EQ(c.a, s_Rec.a);
		EXPECT_EQ(c.b, s_Rec.b);
	}
	// Empty text, a null parser and null text are each refused with 0.
	EXPECT_EQ(0, s_parseOneRecord("", 0, recParse));
	EXPECT_EQ(0, s_parseOneRecord("{}", 2, nullptr));
	EXPECT_EQ(0, s_parseOneRecord(nullptr, 5, recParse));
}

s32 s_ElementsParsed;

// Carries the number in the pointer itself, so nothing is allocated and an unset slot reads as 0.
void *countingElement(jstream_t *s)
{
	s_ElementsParsed++;
	void *r = (void *)(intptr_t)jread_int(s, 0);
	return r;
}

// A third element is parsed but not kept, which moves the stream past the closing bracket. A value
// that is not an array is skipped without calling the element parser.
TEST(Jstream, PairArrayKeepsTheFirstTwo)
{
	struct Case {
		const char *text;
		s32 parsed;
		intptr_t first;
		intptr_t second;
		jtok_kind_t after;
	} cases[] = {
		{"[1,2,3] :", 3, 1, 2, JT_COLON},
		{"[4] :", 1, 4, 0, JT_COLON},
		{"[] :", 0, 0, 0, JT_COLON},
		{"{\"a\":1} :", 0, 0, 0, JT_COLON},
		{"[5,6", 2, 5, 6, JT_EOF},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		s_ElementsParsed = 0;
		const std::string text = c.text;
		jstream_t s = streamOf(text);
		// Both start non-null, so the zeros expected for missing elements must have been written.
		void *a = (void *)1;
		void *b = (void *)1;
		parsePairArray(&s, &a, &b, countingElement);
		EXPECT_EQ(c.parsed, s_ElementsParsed);
		EXPECT_EQ(c.first, (intptr_t)a);
		EXPECT_EQ(c.second, (intptr_t)b);
		EXPECT_EQ(c.after, s.cur.kind);
	}
}

} // namespace
