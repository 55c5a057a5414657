/*
 * Player statistics: a table of up to 512 named counters filled in order of
 * first use and never reordered, so indexes stay stable for the screens
 * that walk it. The file holds one "key": value member per line; the reader
 * takes exactly that form (it decodes no escapes), so keys holding a quote,
 * a backslash or a control character are refused when created. The file
 * is replaced atomically; a failed save keeps the values dirty.
 */
#include "playerstats.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fs.h"
#include "platform.h"
#include "system.h"

#define STATS_LINE_MAX 511     /* characters of one read piece of a line */
#define STATS_FILE_MAX (4 << 20) /* bytes of the largest file read */

typedef struct stat_entry {
	char key[STATS_KEY_LEN];
	u64 value;
} stat_entry_t;

static stat_entry_t s_Stats[STATS_MAX];
static s32 s_NumStats;
static s32 s_Dirty;
static char s_Path[FS_PATH_MAX];
static s32 s_BadKeyLogged;

const char *statsPath(void)
{
	fsFullPath("$S/playerstats.json", s_Path, sizeof(s_Path));
	return s_Path;
}

static stat_entry_t *findStat(const char *key)
{
	for (s32 i = 0; i < s_NumStats; i++) {
		if (strcmp(s_Stats[i].key, key) == 0) {
			return &s_Stats[i];
		}
	}
	return nullptr;
}

static bool s_keyWritable(const char *key)
{
	for (const char *c = key; *c; c++) {
		if (*c == '"' || *c == '\\' || (unsigned char)*c < 0x20 || *c == 0x7f) {
			return false;
		}
	}
	return true;
}

static stat_entry_t *findOrCreateStat(const char *key)
{
	stat_entry_t *e = findStat(key);
	if (e) {
		return e;
	}
	if (!s_keyWritable(key)) {
		if (!s_BadKeyLogged) {
			s_BadKeyLogged = 1;
			sysLogPrintf(LOG_WARNING, "STATS: refusing a key with a quote, backslash or control character");
		}
		return nullptr;
	}
	if (s_NumStats >= STATS_MAX) {
		sysLogPrintf(LOG_WARNING, "STATS: table full, cannot create '%s'", key);
		return nullptr;
	}
	e = &s_Stats[s_NumStats++];
	snprintf(e->key, sizeof(e->key), "%s", key);
	e->value = 0;
	return e;
}

void statIncrement(const char *key, u64 amount)
{
	if (!key || !key[0]) {
		return;
	}
	stat_entry_t *e = findOrCreateStat(key);
	if (e) {
		e->value += amount;
		s_Dirty = 1;
	}
}

void statSetMax(const char *key, u64 newval)
{
	if (!key || !key[0]) {
		return;
	}
	stat_entry_t *e = findOrCreateStat(key);
	if (e && e->value < newval) {
		e->value = newval;
		s_Dirty = 1;
	}
}

u64 statGet(const char *key)
{
	const stat_entry_t *e = key ? findStat(key) : nullptr;
	return e ? e->value : 0;
}

s32 statsGetCount(void)
{
	return s_NumStats;
}

const char *statsGetKeyByIndex(s32 idx)
{
	return idx >= 0 && idx < s_NumStats ? s_Stats[idx].key : nullptr;
}

u64 statsGetValueByIndex(s32 idx)
{
	return idx >= 0 && idx < s_NumStats ? s_Stats[idx].value : 0;
}

/* One piece of a line: the key between the first two quotes, the number after the next colon. */
static void s_parseLine(const char *line, size_t len)
{
	const char *end = line + len;
	const char *q1 = (const char *)memchr(line, '"', len);
	if (!q1) {
		return;
	}
	const char *q2 = (const char *)memchr(q1 + 1, '"', (size_t)(end - q1 - 1));
	if (!q2 || q2 == q1 + 1 || q2 - q1 - 1 > STATS_KEY_LEN - 1) {
		return;
	}
	const char *colon = (const char *)memchr(q2 + 1, ':', (size_t)(end - q2 - 1));
	if (!colon) {
		return;
	}
	char key[STATS_KEY_LEN];
	memcpy(key, q1 + 1, (size_t)(q2 - q1 - 1));
	key[q2 - q1 - 1] = '\0';
	char num[STATS_LINE_MAX + 1];
	const size_t nlen = (size_t)(end - colon - 1);
	memcpy(num, colon + 1, nlen);
	num[nlen] = '\0';
	// strtoull saturates at 2^64 - 1.
	const u64 value = strtoull(num, nullptr, 10);
	stat_entry_t *e = findOrCreateStat(key);
	if (e) {
		e->value = value;
	}
}

void statsParseText(const char *text, size_t len)
{
	size_t at = 0;
	while (at < len) {
		// A line is taken in pieces of at most 511 characters, the line end ending a piece.
		size_t n = 0;
		while (at + n < len && n < STATS_LINE_MAX && text[at + n] != '\n') {
			n++;
		}
		const bool newline = at + n < len && text[at + n] == '\n' && n < STATS_LINE_MAX;
		s_parseLine(text + at, n);
		at += n + (newline ? 1 : 0);
	}
}

void statsLoad(void)
{
	const char *path = statsPath();
	const s64 size = platFileSize(path);
	if (size < 0 || platPathType(path) != PLAT_PATH_FILE) {
		sysLogPrintf(LOG_NOTE, "STATS: no save file found, starting fresh");
		return;
	}
	if (size > STATS_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "STATS: %s is too large (%lld bytes), starting fresh", path, (long long)size);
		return;
	}
	u32 len = 0;
	char *text = (char *)fsFileLoad(path, &len);
	if (!text) {
		sysLogPrintf(LOG_NOTE, "STATS: no save file found, starting fresh");
		return;
	}
	statsParseText(text, len);
	free(text);
	sysLogPrintf(LOG_NOTE, "STATS: loaded %d stats from %s", s_NumStats, path);
}

void statsSave(void)
{
	if (!s_Dirty && s_NumStats == 0) {
		return;
	}
	const char *path = statsPath();
	std::string out;
	out.reserve((size_t)s_NumStats * 48 + 8);
	out += "{\n";
	char line[STATS_KEY_LEN + 40];
	for (s32 i = 0; i < s_NumStats; i++) {
		const int n = snprintf(line, sizeof(line), "  \"%s\": %llu%s\n", s_Stats[i].key,
			(unsigned long long)s_Stats[i].value, i + 1 < s_NumStats ? "," : "");
		out.append(line, (size_t)n);
	}
	out += "}\n";
	if (platWriteFileAtomic(path, out.data(), out.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "STATS: failed to save to %s", path);
		return;
	}
	s_Dirty = 0;
	sysLogPrintf(LOG_NOTE, "STATS: saved %d stats to %s", s_NumStats, path);
}

void statsInit(void)
{
	memset(s_Stats, 0, sizeof(s_Stats));
	s_NumStats = 0;
	s_Dirty = 0;
	statsLoad();
	sysLogPrintf(LOG_NOTE, "STATS: initialized (%d entries)", s_NumStats);
}

void statsShutdown(void)
{
	statsSave();
	sysLogPrintf(LOG_NOTE, "STATS: shutdown");
}
