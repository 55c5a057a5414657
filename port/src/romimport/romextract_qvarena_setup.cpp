/*
 * The setup members of a stage package, written in one walk of the
 * converted setup file's command stream: "objects.json" (a row per record),
 * "objectives.json" (a row per objective and objective step) and
 * "setup.fields.json" (a row per exported field, romextract_qvarena_fields.cpp).
 *
 * Records are numbered from 0 in stream order; "setup_%04u" of that index is
 * a record's id in every member, and records refer to each other by a count
 * relative to their own index. The stream ends at the first type-52 record
 * or the file's end. The scenario compiler reads these members back, so
 * every key and value form here is a contract with that reader.
 *
 * The file is outside data: every record is checked to lie inside it before
 * a byte of it is read, and locations are byte offsets, never addresses.
 *
 * Index:
 *   [SECTION] text buffers
 *   [SECTION] references
 *   [SECTION] rows
 *   [SECTION] the walk
 */
#include "romextract_qvarena.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"
#include "romextract_qvarena_internal.h"
#include "../scenario/scenario_source_setup.h"

// [SECTION] text buffers

extern "C" {

// Turns the command stream of a setup file into three JSON tables, on top of a growable text
// buffer and a set of number and reference writers that the other table builders share. The stream
// is walked three times with the same step: to count and check the records, to collect the tag
// targets, and to write the rows. The targets need a pass of their own because a record may name a
// tag that comes later in the stream. Append helpers return nonzero on failure, and the caller
// frees the buffers.
void s_textbufFree(qvscenario_textbuf_t *buf)
{
	if (buf) {
		free(buf->data);
		buf->data = nullptr;
		// Cleared together with the pointer, so that the buffer can be filled again or freed
		// twice.
		buf->len = buf->cap = 0;
	}
}

// Makes room for more bytes and a closing NUL. On failure the buffer and its text are unchanged.
static s32 s_textbufReserve(qvscenario_textbuf_t *buf, size_t more)
{
	// Keeps the text within 2^31 - 1 bytes. Written as a subtraction so that a huge more cannot
	// wrap the sum.
	if (!buf || more > (size_t)0x7FFFFFFF - buf->len) {
		return -1;
	}
	const size_t need = buf->len + more + 1;
	if (need <= buf->cap) {
		return 0;
	}
	// Doubling keeps the number of reallocations low over thousands of small appends: from empty,
	// a need of 1000 goes 256, 512, 1024.
	size_t cap = buf->cap ? buf->cap : 256;
	while (cap < need) {
		cap *= 2;
	}
	// Held in p first, because after a failed realloc the old block is still valid and still
	// belongs to buf.
	char *p = (char *)realloc(buf->data, cap);
	if (!p) {
		return -1;
	}
	buf->data = p;
	buf->cap = cap;
	return 0;
}

// Appends formatted text. The arguments must not point into the buffer itself, which is written to
// and may move during the call.
s32 s_textbufAppendf(qvscenario_textbuf_t *buf, const char *format, ...)
{
	if (!buf || !format) {
		return -1;
	}
	// Most rows fit the room already reserved: format there first and measure only when they do not.
	const size_t room = buf->cap > buf->len ? buf->cap - buf->len : 0;
	va_list ap;
	va_start(ap, format);
	// With no room the call gets a null pointer and size 0, which vsnprintf allows; it then only
	// reports the length.
	const int n = vsnprintf(room ? buf->data + buf->len : nullptr, room, format, ap);
	va_end(ap);
	if (n < 0) {
		if (room) {
			buf->data[buf->len] = '\0';
		}
		return -1;
	}
	// Strictly less, because the NUL needs a byte as well: ten characters in a room of ten would
	// lose the last one.
	if ((size_t)n < room) {
		buf->len += (size_t)n;
		return 0;
	}
	// Takes back the cut-off text, so that a failure below leaves the buffer as it was.
	if (room) {
		buf->data[buf->len] = '\0';
	}
	if (s_textbufReserve(buf, (size_t)n) != 0) {
		return -1;
	}
	// The first vsnprintf used up the argument list, so it has to be started again.
	va_start(ap, format);
	const int m = vsnprintf(buf->data + buf->len, (size_t)n + 1, format, ap);
	va_end(ap);
	if (m != n) {
		buf->data[buf->len] = '\0';
		return -1;
	}
	buf->len += (size_t)n;
	return 0;
}

// Appends n bytes and keeps the text NUL-terminated. Appending nothing still reserves a byte, so
// data is a valid string after any success. text must not lie inside the buffer, because growing
// may move it.
s32 s_textbufAppendBytes(qvscenario_textbuf_t *buf, const char *text, size_t n)
{
	if (s_textbufReserve(buf, n) != 0) {
		return -1;
	}
	memcpy(buf->data + buf->len, text, n);
	buf->len += n;
	buf->data[buf->len] = '\0';
	return 0;
}

s32 s_textbufAppend(qvscenario_textbuf_t *buf, const char *text)
{
	return s_textbufAppendBytes(buf, text ? text : "", text ? strlen(text) : 0);
}

// Appends text as a quoted JSON string, null as "". Bytes from 0x80 up pass through unchanged, so
// UTF-8 text stays as it is.
s32 s_textbufAppendJsonString(qvscenario_textbuf_t *buf, const char *text)
{
	if (s_textbufAppendBytes(buf, "\"", 1) != 0) {
		return -1;
	}
	// Unsigned, so that bytes from 0x80 up do not compare as negative and fall below 0x20.
	const unsigned char *p = (const unsigned char *)(text ? text : "");
	for (;;) {
		// Runs of plain bytes are copied whole; only the bytes that need an escape are written one by one.
		const unsigned char *run = p;
		while (*p && *p >= 0x20 && *p != '"' && *p != '\\') {
			p++;
		}
		if (p > run && s_textbufAppendBytes(buf, (const char *)run, (size_t)(p - run)) != 0) {
			return -1;
		}
		if (!*p) {
			break;
		}
		char esc[8];
		switch (*p) {
		case '"': strcpy(esc, "\\\""); break;
		case '\\': strcpy(esc, "\\\\"); break;
		case '\b': strcpy(esc, "\\b"); break;
		case '\f': strcpy(esc, "\\f"); break;
		case '\n': strcpy(esc, "\\n"); break;
		case '\r': strcpy(esc, "\\r"); break;
		case '\t': strcpy(esc, "\\t"); break;
		default: snprintf(esc, sizeof esc, "\\u%04x", *p); break;
		}
		if (s_textbufAppend(buf, esc) != 0) {
			return -1;
		}
		p++;
	}
	return s_textbufAppendBytes(buf, "\"", 1);
}

// [SECTION] references

s32 s_findTagTarget(const qvscenario_tag_target_t *targets, s32 count, u32 tag_id)
{
	// The first match wins when a tag id occurs twice. A null table finds nothing.
	for (s32 i = 0; targets && i < count; i++) {
		if (targets[i].tag_id == tag_id) {
			return targets[i].target_index;
		}
	}
	return -1;
}

} // extern "C"

namespace qvarena {

char *dec04(char *w, s32 v, s32 width)
{
	// snprintf counts the sign as part of the width, so -5 in width 4 gives "-005". Its buffer
	// takes 15 characters, so width must stay below 16.
	if (v < 0 || width > 10) {
		return w + snprintf(w, 16, "%0*d", width, v);
	}
	char digits[12];
	s32 n = 0;
	u32 u = (u32)v;
	// Lowest digit first, then zeros up to the width, then the digits in reverse: 42 gives "0042".
	// Zero still produces one digit.
	do {
		digits[n++] = (char)('0' + u % 10);
		u /= 10;
	} while (u);
	for (s32 k = n; k < width; k++) {
		*w++ = '0';
	}
	while (n) {
		*w++ = digits[--n];
	}
	return w;
}

char *fixed6(char *w, double v)
{
	u64 bits;
	memcpy(&bits, &v, sizeof bits);
	// Taken from the sign bit and not from v < 0, so that -0.0 gives "-0.000000" as printf does.
	const bool negative = bits >> 63;
	const s32 biased = (s32)((bits >> 52) & 0x7FF);
	u64 mant = bits & ((1ull << 52) - 1);
	// Beyond 2^50 (and for infinities and NaN) the library's own conversion writes it.
	if (biased == 0x7FF || biased >= 1023 + 50) {
		return w + snprintf(w, 320, "%.6f", v);
	}
	// 1075 is the exponent bias 1023 plus the 52 fraction bits, which makes mant a whole number.
	s32 exp2 = biased - 1075;
	// Zero and subnormal values have no hidden leading bit and share one fixed exponent.
	if (biased == 0) {
		exp2 = -1074;
	} else {
		mant |= 1ull << 52;
	}
	// The value is mant * 2^exp2 exactly; scaled by 10^6 and rounded to the nearest integer, ties to even,
	// as the library rounds the exact binary value.
	// Below 2^50 the exponent is negative: k is at least 3.
	const s32 k = -exp2;
	const unsigned __int128 num = (unsigned __int128)mant * 1000000u; // below 2^73
	unsigned __int128 scaled = 0; // from k = 75 on, below a quarter of a millionth
	if (k < 75) {
		scaled = num >> k;
		const unsigned __int128 rest = num - (scaled << k), half = (unsigned __int128)1 << (k - 1);
		// rest is what the shift dropped and half is the midpoint. 0.0078125 scales to 7812.5, a
		// tie with an even 7812, and gives "0.007812"; 0.0234375 scales to 23437.5 and goes up to
		// the even 23438.
		if (rest > half || (rest == half && (scaled & 1))) {
			scaled++;
		}
	}
	if (negative) {
		*w++ = '-';
	}
	// Split only after rounding, so that a carry reaches the whole part: 0.9999999 rounds to
	// 1000000 and gives "1.000000".
	u64 whole = (u64)(scaled / 1000000u);
	u32 frac = (u32)(scaled % 1000000u);
	char digits[24];
	s32 n = 0;
	do {
		digits[n++] = (char)('0' + whole % 10);
		whole /= 10;
	} while (whole);
	while (n) {
		*w++ = digits[--n];
	}
	*w++ = '.';
	// Filled from the right over exactly six places, which supplies the leading zeros: 7812
	// becomes "007812".
	for (s32 k = 5; k >= 0; k--) {
		w[k] = (char)('0' + frac % 10);
		frac /= 10;
	}
	return w + 6;
}

const char *padRef(char *out, size_t n, s32 padnum)
{
	if (padnum < 0) {
		out[0] = '\0';
	} else {
		snprintf(out, n, "pad_%04d", padnum);
	}
	return out;
}

const char *recordRef(char *out, size_t n, s32 index, s32 count)
{
	if (index < 0 || index >= count) {
		out[0] = '\0';
	} else {
		snprintf(out, n, "setup_%04u", (u32)index);
	}
	return out;
}

const char *tagTargetRef(char *out, size_t n, const qvscenario_tag_target_t *targets, s32 count, u32 tag_id)
{
	const s32 target = s_findTagTarget(targets, count, tag_id);
	if (target < 0) {
		out[0] = '\0';
	} else {
		snprintf(out, n, "setup_%04u", (u32)target);
	}
	return out;
}

const char *catalogId(const char *id)
{
	return id ? id : "";
}

const char *kindName(u8 type)
{
	const char *kind = s_setupKindForType(type);
	// Never null, as the row writers refuse a record without a kind.
	return kind ? kind : "unknown";
}

u32 lengthBytes(u8 type)
{
	// Types without a table row (0, 16, 41, 52, 60 and above) are one word.
	const u32 len = s_setupCommandLengthBytesForType(type);
	// Never 0, so a walk that adds this length always moves forward.
	return len ? len : 4;
}

u32 readU32(const u8 *p)
{
	return readAt<u32>(p);
}

u16 readU16(const u8 *p)
{
	return readAt<u16>(p);
}

} // namespace qvarena

using namespace qvarena;

namespace {

// [SECTION] rows

constexpr u8 kTypeEnd = 52;
// A stream that reaches this count is refused, not cut short, so at most 16383 records pass.
constexpr s32 kMaxRecords = 16384;

// Writes one row of n string pairs. If no value needs an escape, each pair takes a single format
// call; otherwise the values go through the JSON string writer. Both ways give the same text. Keys
// are written as they are and must need no escape.
s32 s_appendRow(qvscenario_textbuf_t *buf, s32 rowIndex, const char *const *keys, const char *const *values, int n)
{
	if (rowIndex > 0 && s_textbufAppend(buf, ",\n") != 0) {
		return -1;
	}
	bool plain = true;
	for (int i = 0; i < n && plain; i++) {
		plain = jsonPlain(values[i]);
	}
	if (s_textbufAppend(buf, "    {\n") != 0) {
		return -1;
	}
	for (int i = 0; plain && i < n; i++) {
		if (s_textbufAppendf(buf, "%s      \"%s\": \"%s\"", i ? ",\n" : "", keys[i], values[i] ? values[i] : "") != 0) {
			return -1;
		}
	}
	for (int i = 0; !plain && i < n; i++) {
		if ((i && s_textbufAppend(buf, ",\n") != 0) || s_textbufAppendf(buf, "      \"%s\": ", keys[i]) != 0 ||
				s_textbufAppendJsonString(buf, values[i]) != 0) {
			return -1;
		}
	}
	return s_textbufAppend(buf, "\n    }");
}

// Swaps the byte order: 0x11223344 becomes 0x44332211.
u32 s_reversed(u32 v)
{
	return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

} // namespace

extern "C" {

s32 s_appendScenarioObjectJsonRow(qvscenario_textbuf_t *buf, s32 row_index, const char *record_id, const char *kind,
		const char *pad_ref, const char *model_id, const char *weapon_id, const char *secondary_weapon_id,
		const char *body_id, const char *head_id, const char *ailist_ref, const char *flags, const char *flags2,
		const char *flags3)
{
	if (!buf || !record_id || !kind) {
		return -1;
	}
	// Keys and values are paired by position, so a new column has to be added at the same place in
	// both arrays and to the count passed below. Null values come out as "".
	static const char *const keys[] = { "record_id", "kind", "pad_ref", "model_catalog_id", "weapon_catalog_id",
		"secondary_weapon_catalog_id", "body_catalog_id", "head_catalog_id", "ailist_ref", "flags", "flags2",
		"flags3" };
	const char *const values[] = { record_id, kind, pad_ref, model_id, weapon_id, secondary_weapon_id, body_id,
		head_id, ailist_ref, flags, flags2, flags3 };
	return s_appendRow(buf, row_index, keys, values, 12);
}

s32 s_appendScenarioObjectiveJsonRow(qvscenario_textbuf_t *buf, s32 row_index, const char *objective_id,
		const char *kind, const char *text_token, const char *difficulty_mask, const char *graph_node,
		const char *operand_kind, const char *target_ref, const char *target_record_ref, const char *pad_ref,
		const char *state_ref, const char *match_value, const char *initial_status)
{
	if (!buf || !objective_id || !kind) {
		return -1;
	}
	static const char *const keys[] = { "objective_id", "kind", "text_token", "difficulty_mask", "graph_node",
		"operand_kind", "target_ref", "target_record_ref", "pad_ref", "state_ref", "match_value", "initial_status" };
	const char *const values[] = { objective_id, kind, text_token, difficulty_mask, graph_node, operand_kind,
		target_ref, target_record_ref, pad_ref, state_ref, match_value, initial_status };
	return s_appendRow(buf, row_index, keys, values, 12);
}

} // extern "C"

namespace {

// Writes the row of one record. Type 9 has a layout of its own, types with the default base share
// their leading fields, and all others fill in just the id and the kind. The fixed offsets rely on
// the type's length covering them, since only the record as a whole was checked against the file.
s32 s_objectRow(qvscenario_textbuf_t *objects, s32 index, const char *id, u8 type, const u8 *rec)
{
	char pad[32] = "", ailist[32] = "", f1[16] = "", f2[16] = "", f3[16] = "";
	const char *model = "", *weapon = "", *second = "", *body = "", *head = "";
	if (type == 9) {
		padRef(pad, sizeof pad, readU16(rec + 10));
		body = catalogId(catalogBodyIdByBodynum(rec[12]));
		head = catalogId(catalogHeadIdByHeadnum((s8)rec[13]));
		snprintf(ailist, sizeof ailist, "ailist_%04u", (u32)readU16(rec + 14));
		snprintf(f1, sizeof f1, "0x%08x", readU32(rec + 24));
		snprintf(f2, sizeof f2, "0x%08x", readU32(rec + 28));
	} else if (s_setupObjTypeHasDefaultBase(type)) {
		// Signed, so that 0xFFFF is -1 and padRef leaves the reference empty.
		padRef(pad, sizeof pad, (s16)readU16(rec + 6));
		model = catalogId(catalogModelIdByModelnum((s16)readU16(rec + 4)));
		snprintf(f1, sizeof f1, "0x%08x", readU32(rec + 8));
		snprintf(f2, sizeof f2, "0x%08x", readU32(rec + 12));
		snprintf(f3, sizeof f3, "0x%08x", readU32(rec + 16));
		if (type == 8 || type == 58) {
			weapon = catalogId(catalogWeaponIdByRuntimeWeaponNum(rec[112]));
			second = catalogId(catalogWeaponIdByRuntimeWeaponNum((s8)rec[117]));
		}
	}
	return s_appendScenarioObjectJsonRow(objects, index, id, kindName(type), pad, model, weapon, second, body, head,
			ailist, f1, f2, f3);
}

// Writes an objective (type 23) or one of its steps. *counter is both the row index and the number
// in the id, so the two kinds share one sequence, such as objective_0000, objective_step_0001,
// objective_0002. It moves on only after the row is written.
s32 s_objectiveRow(qvscenario_textbuf_t *objectives, s32 *counter, u8 type, const u8 *rec, s32 match,
		const qvscenario_tag_target_t *targets, s32 targetCount)
{
	const u32 n = (u32)*counter;
	char id[40], node[48], token[32] = "", mask[16] = "", target[32] = "", targetRec[32] = "", pad[32] = "",
			state[40] = "", matchText[16] = "", status[16] = "";
	const char *operand = "";
	if (type == 23) {
		snprintf(id, sizeof id, "objective_%04u", n);
		snprintf(node, sizeof node, "level.objective.%04u", n);
		snprintf(token, sizeof token, "objective_text_%04d", (s32)readU32(rec + 4));
		snprintf(mask, sizeof mask, "0x%02x", (u32)(s32)(s8)rec[15]);
		if (s_appendScenarioObjectiveJsonRow(objectives, *counter, id, "objective", token, mask, node, "objective",
					"", "", "", "", "", "") != 0) {
			return -1;
		}
		(*counter)++;
		return 0;
	}
	snprintf(id, sizeof id, "objective_step_%04u", n);
	snprintf(node, sizeof node, "level.objective_step.%04u", n);
	s32 stateValue = -1, matchValue = match;
	switch (type) {
	case 25:
	case 28:
	case 29: {
		// The tag number is stored with its bytes the other way round here: a word read as
		// 0x05000000 is tag 5 and gives "tag_0005". Without a target inside the stream the record
		// reference stays empty.
		const u32 tagnum = s_reversed(readU32(rec + 4));
		operand = "tag_target";
		snprintf(target, sizeof target, "tag_%04u", tagnum);
		tagTargetRef(targetRec, sizeof targetRec, targets, targetCount, tagnum);
		break;
	}
	case 26:
	case 27:
		operand = "stage_flag";
		snprintf(state, sizeof state, "stage_flag_0x%08x", s_reversed(readU32(rec + 4)));
		break;
	case 30: {
		const u32 tagnum = readU32(rec + 4);
		operand = "tag_target_status";
		snprintf(target, sizeof target, "tag_%04u", tagnum);
		tagTargetRef(targetRec, sizeof targetRec, targets, targetCount, tagnum);
		stateValue = rec[8];
		break;
	}
	case 32:
		operand = "pad_status";
		padRef(pad, sizeof pad, rec[4]);
		stateValue = rec[8];
		break;
	// Carries three values of its own: the match value at byte 4, the pad at 8 and the state at
	// 12.
	case 33:
		operand = "throw_match_pad_status";
		padRef(pad, sizeof pad, rec[8]);
		matchValue = (s32)readU32(rec + 4);
		stateValue = rec[12];
		break;
	// Of the types the walk sends here, only 31 has no case of its own.
	default:
		operand = "none";
		break;
	}
	snprintf(matchText, sizeof matchText, "%d", matchValue);
	snprintf(status, sizeof status, "%d", stateValue);
	if (s_appendScenarioObjectiveJsonRow(objectives, *counter, id, kindName(type), "", "", node, operand, target,
				targetRec, pad, state, matchText, status) != 0) {
		return -1;
	}
	(*counter)++;
	return 0;
}

/* The length of the record at off, or 0 when it has none or crosses the file end. */
u32 s_recordLength(const u8 *setup, u32 size, u32 off, u8 *type)
{
	*type = setup[off + 3];
	// The caller must have made sure that four bytes are left at off, both for the type byte and
	// so that size - off cannot wrap.
	const u32 len = lengthBytes(*type);
	return len <= size - off ? len : 0;
}

} // namespace

// [SECTION] the walk

extern "C" s32 s_buildSetupTables(const u8 *setup, u32 size, qvscenario_textbuf_t *objects,
		qvscenario_textbuf_t *objectives, qvscenario_textbuf_t *fields, s32 *out_object_count,
		s32 *out_objective_count)
{
	if (out_object_count) {
		*out_object_count = 0;
	}
	if (out_objective_count) {
		*out_objective_count = 0;
	}
	if (!setup || size < 64 || !objects || !objectives || !fields) {
		return -1;
	}
	u64 props64;
	memcpy(&props64, setup + 32, 8);
	// Compared in 64 bits before it is narrowed; cut to 32 bits first, 0x100000040 would pass as
	// 0x40.
	if (props64 >= size) {
		return -1;
	}
	const u32 props = (u32)props64;

	// First pass: count the records.
	s32 count = 0;
	// off never passes size, because s_recordLength accepts no record longer than what is left.
	// Fewer than four bytes at the end are ignored.
	for (u32 off = props; size - off >= 4 && count < kMaxRecords;) {
		u8 type;
		const u32 len = s_recordLength(setup, size, off, &type);
		if (type == kTypeEnd) {
			break;
		}
		if (len == 0) {
			return -1;
		}
		count++;
		off += len;
	}
	if (count >= kMaxRecords) {
		return -1;
	}

	// Second pass: the tags' targets inside the stream.
	qvscenario_tag_target_t *targets = (qvscenario_tag_target_t *)calloc((size_t)(count > 0 ? count : 1),
			sizeof(qvscenario_tag_target_t));
	if (!targets) {
		return -1;
	}
	s32 targetCount = 0;
	u32 off = props;
	// Runs over the counted records without checking lengths again, since the first pass accepted
	// every one of them.
	for (s32 index = 0; index < count; index++) {
		u8 type;
		const u32 len = s_recordLength(setup, size, off, &type);
		if (type == 22) {
			// The distance is signed and counted in records, not bytes: tag record 10 with -3
			// points at record 7.
			const s32 target = index + (s16)readU16(setup + off + 6);
			// Tags that point outside the stream are left out, so references to them come out
			// empty. Each record adds at most one target, so count slots are enough.
			if (target >= 0 && target < count) {
				targets[targetCount++] = { readU16(setup + off + 4), target };
			}
		}
		off += len;
	}

	// From here on failures are gathered in rc instead of returning at once, because targets still
	// has to be freed.
	s32 rc = 0;
	if (s_textbufAppend(objects, "{\n  \"schema\": \"qv2.scenario.objects.v1\",\n  \"rows\": [\n") != 0 ||
			s_textbufAppend(fields, "{\n  \"schema\": \"qv2.scenario.setup.fields.v1\",\n  \"rows\": [\n") != 0 ||
			s_textbufAppend(objectives, "{\n  \"schema\": \"qv2.scenario.objectives.v1\",\n  \"rows\": [\n") != 0) {
		rc = -1;
	}
	s32 objectiveRows = 0;
	off = props;
	for (s32 index = 0; rc == 0 && index < count; index++) {
		u8 type;
		const u32 len = s_recordLength(setup, size, off, &type);
		const u8 *rec = setup + off;
		char id[24];
		snprintf(id, sizeof id, "setup_%04u", (u32)index);
		if (s_objectRow(objects, index, id, type, rec) != 0) {
			rc = -1;
			break;
		}
		const s32 match = s_setupAppendCommandFields(fields, id, kindName(type), rec, type, index, count, targets,
				targetCount);
		if (match != 0) {
			rc = -1;
			break;
		}
		// Types 23 and 25 to 33 get an objective row in addition to their object row; type 24 does
		// not.
		if ((type == 23 || (type >= 25 && type <= 33)) &&
				s_objectiveRow(objectives, &objectiveRows, type, rec, match, targets, targetCount) != 0) {
			rc = -1;
			break;
		}
		off += len;
	}
	free(targets);
	if (rc != 0) {
		return -1;
	}
	if (out_object_count) {
		*out_object_count = count;
	}
	if (out_objective_count) {
		*out_objective_count = objectiveRows;
	}
	const char *footer = "\n  ]\n}\n";
	if (s_textbufAppend(objects, footer) != 0 || s_textbufAppend(fields, footer) != 0 ||
			s_textbufAppend(objectives, footer) != 0) {
		return -1;
	}
	return 0;
}
