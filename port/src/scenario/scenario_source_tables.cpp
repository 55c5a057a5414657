/*
 * Spawn and path tables of a scenario package, and the reference, number,
 * stage-flag and vector readers every source table uses.
 *
 * A reference text names a pad, path or room by a word and its number
 * ("pad_12", "path_3", "spawnpad12"): the number is read from the first
 * digit or sign. A segment token is a reference whose index (0 to 16,383)
 * fills bits 0-13 of a segment value; the words "outward" and "inward"
 * anywhere in the token set bits 14 and 15, which travel unchanged into the
 * waypoint neighbour lists as direction restrictions.
 *
 * Numbers follow a target whose long is 32 bits: integer readers saturate
 * at the 32-bit limits. Vectors must hold finite numbers; "nan", "inf" and
 * overflowing values are refused like any malformed value.
 *
 * A load keeps its first error in the table's 192-byte error text and
 * returns 0; rows appended before the failing row stay in the table.
 *
 * Index:
 *   [SECTION] references and numbers
 *   [SECTION] segment tokens and arrays
 *   [SECTION] spawn table
 *   [SECTION] path table
 */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scenario_source_internal.h"
#include "strutil.h"

using scnsrc::s_growArray;
using scnsrc::s_readQuoted;
using scnsrc::s_skipBlanks;

// [SECTION] references and numbers

s32 s_parseIndexedRef(const char *text)
{
	if (!text || !text[0]) {
		return -1;
	}
	const char *p = text;
	while (*p && !isdigit((unsigned char)*p) && *p != '-' && *p != '+') {
		p++;
	}
	if (!*p) {
		return -1;
	}
	errno = 0;
	const long v = strtol(p, nullptr, 10);
	// Saturate as a 32-bit long would.
	return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (s32)v;
}

s32 s_parseRoomRef(const char *text)
{
	return s_parseIndexedRef(text);
}

s32 s_parseInteger(const char *text, s32 *out)
{
	if (!text || !out) {
		return 0;
	}
	char *endp = nullptr;
	const s32 v = strToS32(text, &endp);
	if (!endp || endp == text) {
		return 0;
	}
	*out = v;
	return 1;
}

s32 s_parseU32Value(const char *text, u32 *out)
{
	if (!text || !out) {
		return 0;
	}
	char *endp = nullptr;
	const u32 v = strToU32(text, &endp);
	if (!endp || endp == text) {
		return 0;
	}
	*out = v;
	return 1;
}

namespace {

/* The value of key as text to convert: a string value's copy, or the value where it stands (then *limit is the
 * range end the conversion must not pass). */
const char *s_numberText(const char *start, const char *end, const char *key, char *buf, size_t buf_n, const char **limit)
{
	const char *p = s_jsonValueAfterKey(start, end, key);
	if (!p) {
		return nullptr;
	}
	if (*p == '"') {
		if (!s_jsonReadStringValue(start, end, key, buf, buf_n)) {
			return nullptr;
		}
		*limit = nullptr;
		return buf;
	}
	*limit = end;
	return p;
}

} // namespace

namespace {

/* A key's number through the 32-bit conversion given (base detection). */
template <typename T> s32 s_jsonReadNumber(const char *start, const char *end, const char *key, T *out,
		T (*convert)(const char *, char **))
{
	char buf[64];
	const char *limit = nullptr;
	const char *text = s_numberText(start, end, key, buf, sizeof(buf), &limit);
	if (!text || !out) {
		return 0;
	}
	char *endp = nullptr;
	const T v = convert(text, &endp);
	if (!endp || endp == text || (limit && endp > limit)) {
		return 0;
	}
	*out = v;
	return 1;
}

} // namespace

s32 s_jsonReadS32Value(const char *start, const char *end, const char *key, s32 *out)
{
	return s_jsonReadNumber<s32>(start, end, key, out, strToS32);
}

s32 s_jsonReadU32Value(const char *start, const char *end, const char *key, u32 *out)
{
	return s_jsonReadNumber<u32>(start, end, key, out, strToU32);
}

s32 s_parseStageFlagRef(const char *value, u32 *out)
{
	if (!value || !value[0] || !out) {
		return 0;
	}
	const char *p = strstr(value, "0x");
	if (!p) {
		p = value;
		while (*p && !isxdigit((unsigned char)*p)) {
			p++;
		}
		if (!*p) {
			return 0;
		}
	}
	char *endp = nullptr;
	const u32 v = strToU32(p, &endp);
	*out = endp && endp != p ? v : 0;
	return 1;
}

const char *s_readFloat3(const char *p, const char *end, f32 *out)
{
	if (!p || !out || p >= end || *p != '[') {
		return nullptr;
	}
	p++;
	for (s32 i = 0; i < 3; i++) {
		p = s_skipBlanks(p, end, 0);
		if (i > 0) {
			if (p >= end || *p != ',') {
				return nullptr;
			}
			p = s_skipBlanks(p + 1, end, 0);
		}
		if (p >= end || !*p) {
			return nullptr;
		}
		char *endp = nullptr;
		errno = 0;
		const f32 v = strtof(p, &endp);
		if (!endp || endp == p || endp > end || !isfinite(v) || errno == ERANGE) {
			return nullptr;
		}
		out[i] = v;
		p = endp;
	}
	p = s_skipBlanks(p, end, 0);
	return p < end && *p == ']' ? p + 1 : nullptr;
}

s32 s_jsonReadFloatArray3Value(const char *start, const char *end, const char *key, f32 *out)
{
	return s_readFloat3(s_jsonValueAfterKey(start, end, key), end, out) != nullptr;
}

// [SECTION] segment tokens and arrays

s32 s_parseSegmentToken(const char *text, const char *prefix, u32 *out)
{
	if (!text || !out) {
		return 0;
	}
	if (prefix && prefix[0] && !s_startsWith(text, prefix)) {
		return 0;
	}
	const s32 index = s_parseIndexedRef(text);
	if (index < 0 || index > (s32)SCENARIO_SEGMENT_INDEX_MASK) {
		return 0;
	}
	u32 value = (u32)index;
	if (strstr(text, "outward")) {
		value |= SCENARIO_SEGMENT_OUTWARD;
	}
	if (strstr(text, "inward")) {
		value |= SCENARIO_SEGMENT_INWARD;
	}
	*out = value;
	return 1;
}

namespace {

/* Walks an array of segment tokens; each element is handed to add. 1 when the array closed inside the range. */
template <typename Add> s32 s_walkSegmentArray(const char *start, const char *end, const char *key, const char *prefix,
		Add add)
{
	const char *p = s_jsonValueAfterKey(start, end, key);
	if (!p || *p != '[') {
		return 0;
	}
	for (p++;;) {
		p = s_skipBlanks(p, end, 1);
		if (p >= end || !*p) {
			return 0;
		}
		if (*p == ']') {
			return 1;
		}
		char token[64];
		p = s_readQuoted(p, end, token, sizeof(token));
		u32 value = 0;
		if (!p || !s_parseSegmentToken(token, prefix, &value) || !add(value)) {
			return 0;
		}
	}
}

} // namespace

s32 s_parsePathPadJsonArray(const char *start, const char *end, const char *key, s32 **out_pads, u32 **out_segments,
		s32 *out_count)
{
	if (!out_pads || !out_segments || !out_count) {
		return 0;
	}
	*out_pads = nullptr;
	*out_segments = nullptr;
	*out_count = 0;
	s32 *pads = (s32 *)malloc(8 * sizeof(s32));
	u32 *segments = (u32 *)malloc(8 * sizeof(u32));
	s32 count = 0, padCap = 8, segCap = 8;
	s32 ok = pads && segments;
	if (ok) {
		ok = s_walkSegmentArray(start, end, key, "pad_", [&](u32 value) {
			if (!s_growArray(&pads, &padCap, count, 8) || !s_growArray(&segments, &segCap, count, 8)) {
				return 0;
			}
			pads[count] = (s32)(value & SCENARIO_SEGMENT_INDEX_MASK);
			segments[count] = value;
			count++;
			return 1;
		});
	}
	if (!ok || count < 1) {
		free(pads);
		free(segments);
		return 0;
	}
	*out_pads = pads;
	*out_segments = segments;
	*out_count = count;
	return 1;
}

s32 s_parseSegmentJsonArray(const char *start, const char *end, const char *key, const char *prefix,
		scenario_source_segment_list_t *out_list)
{
	if (!out_list) {
		return 0;
	}
	out_list->values = nullptr;
	out_list->count = 0;
	s32 capacity = 8;
	u32 *values = (u32 *)malloc(8 * sizeof(u32));
	s32 count = 0;
	s32 ok = values != nullptr;
	if (ok) {
		ok = s_walkSegmentArray(start, end, key, prefix, [&](u32 value) {
			if (!s_growArray(&values, &capacity, count, 8)) {
				return 0;
			}
			values[count++] = value;
			return 1;
		});
	}
	if (!ok) {
		free(values);
		return 0;
	}
	out_list->values = values;
	out_list->count = count;
	return 1;
}

// [SECTION] spawn table

void s_spawnTableSetError(scenario_source_spawn_table_t *table, const char *format, const char *a, const char *b)
{
	if (!table || !format || table->error[0]) {
		return;
	}
	snprintf(table->error, sizeof(table->error), format, a ? a : "", b ? b : "");
}

void s_spawnFreeTable(scenario_source_spawn_table_t *table)
{
	if (!table) {
		return;
	}
	free(table->rows);
	memset(table, 0, sizeof(*table));
}

s32 s_spawnAppendRow(scenario_source_spawn_table_t *table, s32 padnum, s32 team)
{
	if (!table || padnum < 0 || padnum > 32767) {
		return 0;
	}
	if (!s_growArray(&table->rows, &table->capacity, table->count, 32)) {
		return 0;
	}
	table->rows[table->count].padnum = padnum;
	table->rows[table->count].team = team < 0 ? 0 : team;
	table->count++;
	return 1;
}

s32 s_spawnAppendIntroWords(scenario_source_spawn_table_t *table, const s32 *words, s32 n)
{
	if (!table || !words || n <= 0 || table->intro_count + n > SCENARIO_INTRO_MAX_WORDS) {
		return 0;
	}
	memcpy(table->intro + table->intro_count, words, sizeof(s32) * (size_t)n);
	table->intro_count += n;
	return 1;
}

s32 s_spawnAppendIntro(scenario_source_spawn_table_t *table, s32 kind, s32 a, s32 b)
{
	const s32 words[4] = {kind, a, b, 0};
	return s_spawnAppendIntroWords(table, words, 4);
}

using scnsrc::s_rowsArrayStarts;
using scnsrc::s_walkRows;

namespace {

/*
 * A row {"spawn_id", "intro": "weapon", "right", "left"} or {"spawn_id", "intro": "ammo", "ammo_type", "count"}: a
 * starting weapon pair (left -1 or absent: none) or an ammunition quantity. The numbers are kept as written; the
 * player's reset checks them against the weapon and ammunition tables when the stage starts.
 *
 * The scenarios' pads: {"intro": "scenario_pad", "command" (9 or 10), "base", "pad"} gives intro command 9 (a
 * base's home pad; a briefcase or uplink pad) or 10 (a base's spawn pad; the same), {"intro": "hill", "pad"}
 * command 11 (a hill pad). Their numbers too are kept as written: the match's intro walk refuses a base outside
 * 0..3 and pads past its lists.
 */
s32 s_spawnIntroRow(scenario_source_spawn_table_t *table, const char *row, const char *rowEnd, const char *kind)
{
	char id[64];
	if (!s_jsonReadStringValue(row, rowEnd, "spawn_id", id, sizeof(id))) {
		s_spawnTableSetError(table, "bad spawn row source", nullptr, nullptr);
		return 0;
	}
	if (!id[0]) {
		return 1;
	}
	s32 a = 0, b = -1;
	bool ok;
	s32 cmd;
	if (strcmp(kind, "weapon") == 0) {
		cmd = 1;
		ok = s_jsonReadS32Value(row, rowEnd, "right", &a) == 1;
		if (ok && s_jsonReadS32Value(row, rowEnd, "left", &b) != 1) {
			b = -1;
		}
	} else if (strcmp(kind, "ammo") == 0) {
		cmd = 2;
		ok = s_jsonReadS32Value(row, rowEnd, "ammo_type", &a) == 1 && s_jsonReadS32Value(row, rowEnd, "count", &b) == 1;
	} else if (strcmp(kind, "scenario_pad") == 0 || strcmp(kind, "hill") == 0) {
		s32 words[3] = {11, 0, 0};
		s32 n = 2;
		if (kind[0] == 's') {
			n = 3;
			ok = s_jsonReadS32Value(row, rowEnd, "command", &words[0]) == 1 && (words[0] == 9 || words[0] == 10) &&
				s_jsonReadS32Value(row, rowEnd, "base", &words[1]) == 1 &&
				s_jsonReadS32Value(row, rowEnd, "pad", &words[2]) == 1;
		} else {
			ok = s_jsonReadS32Value(row, rowEnd, "pad", &words[1]) == 1;
		}
		if (!ok) {
			s_spawnTableSetError(table, "bad intro row '%s'", id, nullptr);
			return 0;
		}
		if (!s_spawnAppendIntroWords(table, words, n)) {
			s_spawnTableSetError(table, "too many intro rows at '%s'", id, nullptr);
			return 0;
		}
		return 1;
	} else {
		ok = false;
		cmd = 0;
	}
	if (!ok) {
		s_spawnTableSetError(table, "bad intro row '%s'", id, nullptr);
		return 0;
	}
	if (!s_spawnAppendIntro(table, cmd, a, b)) {
		s_spawnTableSetError(table, "too many intro rows at '%s'", id, nullptr);
		return 0;
	}
	return 1;
}

} // namespace

s32 s_loadSpawnSourceRows(const char *text, scenario_source_spawn_table_t *table)
{
	if (!table) {
		return 0;
	}
	if (!text) {
		s_spawnTableSetError(table, "missing qv2.scenario.spawns.v1 schema", nullptr, nullptr);
		return 0;
	}
	const char *end = text + strlen(text);
	char schema[64];
	if (!s_jsonReadStringValue(text, end, "schema", schema, sizeof(schema))
			|| strcmp(schema, "qv2.scenario.spawns.v1") != 0) {
		s_spawnTableSetError(table, "missing qv2.scenario.spawns.v1 schema", nullptr, nullptr);
		return 0;
	}
	if (!s_rowsArrayStarts(text, end)) {
		s_spawnTableSetError(table, "missing spawn rows", nullptr, nullptr);
		return 0;
	}
	s_walkRows(
			text, end,
			[&](const char *row, const char *rowEnd) {
				char id[64], pad[64], team[64], intro[16];
				if (s_jsonReadStringValue(row, rowEnd, "intro", intro, sizeof(intro))) {
					return s_spawnIntroRow(table, row, rowEnd, intro);
				}
				if (!s_jsonReadStringValue(row, rowEnd, "spawn_id", id, sizeof(id))
						|| !s_jsonReadStringValue(row, rowEnd, "pad_ref", pad, sizeof(pad))) {
					s_spawnTableSetError(table, "bad spawn row source", nullptr, nullptr);
					return 0;
				}
				if (!s_jsonReadStringValue(row, rowEnd, "team", team, sizeof(team))) {
					strcpy(team, "any");
				}
				if (!id[0] || !pad[0]) {
					return 1;
				}
				const s32 padnum = s_parseIndexedRef(pad);
				const s32 teamnum = (!team[0] || strcmp(team, "any") == 0 || strcmp(team, "default") == 0)
						? 0
						: s_parseIndexedRef(team);
				if (padnum < 0 || padnum > 32767 || teamnum < 0) {
					s_spawnTableSetError(table, "bad spawn row '%s'", id, nullptr);
					return 0;
				}
				if (!s_spawnAppendRow(table, padnum, teamnum)) {
					s_spawnTableSetError(table, "out of memory adding spawn '%s'", nullptr, nullptr);
					return 0;
				}
				return 1;
			},
			[&](s32 unterminated) {
				s_spawnTableSetError(table, unterminated ? "unterminated spawn row" : "bad spawn rows source", nullptr,
						nullptr);
			});
	return table->error[0] == '\0';
}

// [SECTION] path table

void s_pathTableSetError(scenario_source_path_table_t *table, const char *format, const char *a)
{
	if (!table || !format || table->error[0]) {
		return;
	}
	snprintf(table->error, sizeof(table->error), format, a ? a : "");
}

void s_freePathTable(scenario_source_path_table_t *table)
{
	if (!table) {
		return;
	}
	for (s32 i = 0; i < table->count; i++) {
		free(table->rows[i].pads);
		free(table->rows[i].pad_segments);
	}
	free(table->rows);
	memset(table, 0, sizeof(*table));
}

s32 s_countPathRowsWithFlag(const scenario_source_path_table_t *table, u32 flag)
{
	if (!table || !table->rows) {
		return 0;
	}
	s32 n = 0;
	for (s32 i = 0; i < table->count; i++) {
		n += (table->rows[i].flags & flag) != 0;
	}
	return n;
}

s32 s_pathAppendRow(scenario_source_path_table_t *table, scenario_source_path_row_t *row)
{
	if (!table || !row || row->id < 0 || row->id > 255 || row->flags >= 256 || !row->pads || !row->pad_segments
			|| row->pad_count < 1) {
		return 0;
	}
	if (!s_growArray(&table->rows, &table->capacity, table->count, 16)) {
		return 0;
	}
	table->rows[table->count++] = *row;
	memset(row, 0, sizeof(*row));
	return 1;
}

s32 s_loadPathSourceRows(const char *text, scenario_source_path_table_t *table)
{
	if (!table) {
		return 0;
	}
	const char *end = text ? text + strlen(text) : nullptr;
	char schema[64];
	if (!text || !s_jsonReadStringValue(text, end, "schema", schema, sizeof(schema))
			|| strcmp(schema, "qv2.scenario.paths.v1") != 0) {
		s_pathTableSetError(table, "bad paths schema '%s'", nullptr);
		return 0;
	}
	if (!s_rowsArrayStarts(text, end)) {
		s_pathTableSetError(table, "missing paths rows '%s'", nullptr);
		return 0;
	}
	s_walkRows(
			text, end,
			[&](const char *rowStart, const char *rowEnd) {
				char ref[64];
				scenario_source_path_row_t row;
				memset(&row, 0, sizeof(row));
				if (!s_jsonReadStringValue(rowStart, rowEnd, "path_ref", ref, sizeof(ref))
						|| !s_jsonReadU32Value(rowStart, rowEnd, "flags", &row.flags)
						|| !s_parsePathPadJsonArray(rowStart, rowEnd, "pads", &row.pads, &row.pad_segments,
								&row.pad_count)) {
					s_pathTableSetError(table, "bad path row '%s'", nullptr);
					return 0;
				}
				row.id = s_parseIndexedRef(ref);
				if (row.id < 0 || row.id > 255 || row.flags >= 256 || !s_startsWith(ref, "path_")) {
					free(row.pads);
					free(row.pad_segments);
					s_pathTableSetError(table, "bad path row '%s'", ref);
					return 0;
				}
				if (!s_pathAppendRow(table, &row)) {
					free(row.pads);
					free(row.pad_segments);
					s_pathTableSetError(table, "out of memory adding path '%s'", nullptr);
					return 0;
				}
				return 1;
			},
			[&](s32) { s_pathTableSetError(table, "bad path row '%s'", nullptr); });
	return table->error[0] == '\0';
}
