/*
 * Component INI files: parsing into one flat record, the three getters and
 * writing back.
 *
 * The record is flat on purpose: the first section header names the kind,
 * later headers only group lines for a human reader, so keys of every
 * section land in one list in file order (a repeated key is stored twice and
 * the getters see the first). Lines end at LF, CR or CR LF; there are no
 * quotes or escapes, and a ";" or "#" after a value belongs to the value.
 * Everything stored is cut to the record's capacity, never refused.
 */
#include "modini.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "modfiles_internal.h"
#include "strutil.h"
#include "system.h"

#define INI_FILE_CAP (16u * 1024 * 1024)

// [SECTION] parsing

static bool s_isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

static void s_copyCut(char *dst, size_t cap, const char *src, size_t len)
{
	if (len > cap - 1) {
		len = cap - 1;
	}
	memcpy(dst, src, len);
	dst[len] = '\0';
}

static void s_trim(const char **start, const char **end)
{
	while (*start < *end && s_isSpace(**start)) {
		(*start)++;
	}
	while (*end > *start && s_isSpace((*end)[-1])) {
		(*end)--;
	}
}

static void s_parseLine(const char *ls, const char *le, ini_section *out, bool *inSection)
{
	s_trim(&ls, &le);
	if (ls == le || *ls == '#' || *ls == ';') {
		return;
	}
	if (*ls == '[') {
		const char *close = (const char *)memchr(ls, ']', (size_t)(le - ls));
		if (!close) {
			return;
		}
		if (!*inSection) {
			s_copyCut(out->type, sizeof(out->type), ls + 1, (size_t)(close - ls - 1));
			*inSection = true;
		}
		return;
	}
	if (!*inSection) {
		return;
	}
	const char *eq = (const char *)memchr(ls, '=', (size_t)(le - ls));
	if (!eq || out->count >= INI_MAX_PAIRS) {
		return;
	}
	const char *ks = ls, *ke = eq, *vs = eq + 1, *ve = le;
	s_trim(&ks, &ke);
	s_trim(&vs, &ve);
	ini_pair *pair = &out->pairs[out->count++];
	s_copyCut(pair->key, sizeof(pair->key), ks, (size_t)(ke - ks));
	s_copyCut(pair->value, sizeof(pair->value), vs, (size_t)(ve - vs));
}

s32 iniParseBuffer(const char *label, const char *data, size_t len, ini_section *out)
{
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	if (!data || !out) {
		return 0;
	}
	// A zero byte ends the text; lines are taken in place, nothing is copied whole.
	const char *nul = (const char *)memchr(data, '\0', len);
	const char *end = nul ? nul : data + len;
	bool inSection = false;
	const char *p = data;
	while (p < end) {
		const char *ls = p;
		while (p < end && *p != '\n' && *p != '\r') {
			p++;
		}
		const char *le = p;
		if (p < end && *p == '\r') {
			p++;
			if (p < end && *p == '\n') {
				p++;
			}
		} else if (p < end) {
			p++;
		}
		s_parseLine(ls, le, out, &inSection);
	}
	(void)label;
	return out->type[0] != '\0';
}

s32 iniParse(const char *path, ini_section *out)
{
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	if (!path || !out) {
		return 0;
	}
	char *data = nullptr;
	u64 size = 0;
	if (modFileReadAll(path, INI_FILE_CAP, &data, &size) != MODREAD_OK) {
		return 0;
	}
	s32 ok = iniParseBuffer(path, data, (size_t)size, out);
	free(data);
	return ok;
}

// [SECTION] getters

const char *iniGet(const ini_section *sec, const char *key, const char *def)
{
	if (!sec || !key) {
		return def;
	}
	for (s32 i = 0; i < sec->count && i < INI_MAX_PAIRS; i++) {
		if (strcmp(sec->pairs[i].key, key) == 0) {
			return sec->pairs[i].value;
		}
	}
	return def;
}

s32 iniGetInt(const ini_section *sec, const char *key, s32 def)
{
	const char *v = iniGet(sec, key, nullptr);
	if (!v) {
		return def;
	}
	// Read as on the target, whose long is 32 bits.
	return strToS32(v, nullptr);
}

f32 iniGetFloat(const ini_section *sec, const char *key, f32 def)
{
	const char *v = iniGet(sec, key, nullptr);
	if (!v) {
		return def;
	}
	return (f32)strtod(v, nullptr);
}

// [SECTION] writing

s32 iniWriteBuffer(const ini_section *sec, char *out, size_t cap, size_t *outLen)
{
	if (outLen) {
		*outLen = 0;
	}
	if (!sec || !out || cap == 0 || !sec->type[0]) {
		return 0;
	}
	size_t used = 0;
	char line[384];
	auto put = [&](void) -> bool {
		size_t n = strlen(line);
		if (used + n + 1 > cap) {
			return false;
		}
		memcpy(out + used, line, n);
		used += n;
		out[used] = '\0';
		return true;
	};
	snprintf(line, sizeof(line), "[%s]\n", sec->type);
	if (!put()) {
		out[0] = '\0';
		return 0;
	}
	for (s32 i = 0; i < sec->count && i < INI_MAX_PAIRS; i++) {
		snprintf(line, sizeof(line), "%s = %s\n", sec->pairs[i].key, sec->pairs[i].value);
		// One pair per line: control characters from a value would split it.
		size_t n = strlen(line), w = 0;
		for (size_t c = 0; c < n; c++) {
			bool keep = (unsigned char)line[c] >= 0x20 || line[c] == '\t' || (c + 1 == n && line[c] == '\n');
			if (keep) {
				line[w++] = line[c];
			}
		}
		line[w] = '\0';
		if (!put()) {
			out[0] = '\0';
			return 0;
		}
	}
	if (outLen) {
		*outLen = used;
	}
	return 1;
}

s32 iniWriteFile(const char *path, const ini_section *sec)
{
	if (!path) {
		return 0;
	}
	char *buf = (char *)malloc(INI_WRITE_FILE_CAP);
	if (!buf) {
		return 0;
	}
	size_t len = 0;
	s32 ok = iniWriteBuffer(sec, buf, INI_WRITE_FILE_CAP, &len) && modWriteFileAtomic(path, buf, len);
	free(buf);
	return ok;
}
