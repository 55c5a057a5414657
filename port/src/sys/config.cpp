/*
 * The configuration registry and its INI file.
 *
 * A key is "Section.Name" (the section may itself hold dots: the name is the
 * text after the last one). Components register keys bound to their
 * variables, mostly from static constructors, so every key exists before
 * "$S/qv.ini" is read. A file value for a key nobody registered yet is
 * stashed as text and applied when the key is registered; a key nobody ever
 * registers is written back unchanged. Keys match without regard to case.
 * The table keeps first-seen order, which is also the order of the file.
 *
 * Writes go to a temporary file renamed over the old one, so a crash in the
 * middle of a save loses nothing. String values lose their control
 * characters, so no value can start a new line (and a new key) in the file.
 */
#include "config.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "fs.h"
#include "platform.h"
#include "strutil.h"
#include "system.h"

static configentry s_Settings[CONFIG_MAX_SETTINGS];
static s32 s_NumSettings;
static u8 s_ConfigMaxWarningLogged;

// [SECTION] entries

static s32 s_lastDot(const char *key)
{
	const char *dot = strrchr(key, '.');
	return (dot && dot != key) ? (s32)(dot - key) : 0;
}

static configentry *configAddEntry(const char *key)
{
	if (s_NumSettings >= CONFIG_MAX_SETTINGS) {
		if (!s_ConfigMaxWarningLogged) {
			s_ConfigMaxWarningLogged = 1;
			sysLogPrintf(LOG_WARNING, "Maximum number of configuration entries exceeded: %d", CONFIG_MAX_SETTINGS);
		}
		return NULL;
	}
	configentry *e = &s_Settings[s_NumSettings++];
	memset(e, 0, sizeof(*e));
	snprintf(e->key, sizeof(e->key), "%.255s", key);
	e->seclen = s_lastDot(e->key);
	e->type = CFG_NONE;
	return e;
}

static configentry *s_find(const char *key)
{
	for (s32 i = 0; i < s_NumSettings; i++) {
		if (strncasecmp(s_Settings[i].key, key, CONFIG_MAX_KEYNAME) == 0) {
			return &s_Settings[i];
		}
	}
	return NULL;
}

static configentry *configFindOrAddEntry(const char *key)
{
	configentry *e = s_find(key);
	return e ? e : configAddEntry(key);
}

const configentry *configFind(const char *key)
{
	return key ? s_find(key) : NULL;
}

s32 configGetCount(void)
{
	return s_NumSettings;
}

void configResetForTests(void)
{
	memset(s_Settings, 0, sizeof(s_Settings));
	s_NumSettings = 0;
	s_ConfigMaxWarningLogged = 0;
}

static void configStashPending(configentry *e, const char *value)
{
	snprintf(e->pending, sizeof(e->pending), "%.255s", value);
	strStripControl(e->pending);
	e->has_pending = 1;
}

static void configApplyEntry(configentry *e, const char *value)
{
	switch (e->type) {
	case CFG_S32: {
		s32 v = strToS32(value, NULL);
		if (e->min_s32 < e->max_s32) {
			v = v < e->min_s32 ? e->min_s32 : v > e->max_s32 ? e->max_s32 : v;
		}
		*(s32 *)e->ptr = v;
		break;
	}
	case CFG_U32: {
		u32 v = strToU32(value, NULL);
		if (e->min_u32 < e->max_u32) {
			v = v < e->min_u32 ? e->min_u32 : v > e->max_u32 ? e->max_u32 : v;
		}
		*(u32 *)e->ptr = v;
		break;
	}
	case CFG_F32: {
		f32 v = strtof(value, NULL);
		if (!isfinite(v)) {
			// An infinite or NaN setting would poison every computation that reads it.
			sysLogPrintf(LOG_WARNING, "CONFIG: ignoring non-finite value for %s", e->key);
			break;
		}
		if (e->min_f32 < e->max_f32) {
			v = v < e->min_f32 ? e->min_f32 : v > e->max_f32 ? e->max_f32 : v;
		}
		*(f32 *)e->ptr = v;
		break;
	}
	case CFG_STR: {
		u32 n = e->max_str ? e->max_str - 1 : 4095;
		char *dst = (char *)e->ptr;
		size_t len = strlen(value);
		if (len > n) {
			len = n;
		}
		memmove(dst, value, len);
		dst[len] = '\0';
		dst[n] = '\0';
		strStripControl(dst);
		break;
	}
	case CFG_NONE:
		break;
	}
}

static void configReplayPending(configentry *e)
{
	if (e->has_pending) {
		configApplyEntry(e, e->pending);
		e->has_pending = 0;
		e->pending[0] = '\0';
	}
}

void configSetFromString(const char *key, const char *value)
{
	configentry *e = configFindOrAddEntry(key);
	if (!e) {
		return;
	}
	if (e->type == CFG_NONE) {
		configStashPending(e, value);
	} else {
		configApplyEntry(e, value);
	}
}

// [SECTION] registration

static configentry *s_register(const char *key, configtype type, void *var)
{
	configentry *e = configFindOrAddEntry(key);
	if (e) {
		e->type = type;
		e->ptr = var;
	}
	return e;
}

void configRegisterInt(const char *key, s32 *var, s32 min, s32 max)
{
	configentry *e = s_register(key, CFG_S32, var);
	if (e) {
		e->min_s32 = min;
		e->max_s32 = max;
		configReplayPending(e);
	}
}

void configRegisterUInt(const char *key, u32 *var, u32 min, u32 max)
{
	configentry *e = s_register(key, CFG_U32, var);
	if (e) {
		e->min_u32 = min;
		e->max_u32 = max;
		configReplayPending(e);
	}
}

void configRegisterFloat(const char *key, f32 *var, f32 min, f32 max)
{
	configentry *e = s_register(key, CFG_F32, var);
	if (e) {
		e->min_f32 = min;
		e->max_f32 = max;
		configReplayPending(e);
	}
}

void configRegisterString(const char *key, char *var, u32 maxstr)
{
	configentry *e = s_register(key, CFG_STR, var);
	if (e) {
		e->max_str = maxstr;
		configReplayPending(e);
	}
}

// [SECTION] reading

/* The next whole line of f, its line break included; false at the end of
 * the file. A line of more than CONFIG_LINE_MAX bytes (the break not
 * counted) is read to its end but not kept (*tooLong). */
static bool s_readLine(FILE *f, std::string &out, bool *tooLong)
{
	out.clear();
	*tooLong = false;
	int c;
	bool any = false;
	while ((c = fgetc(f)) != EOF) {
		any = true;
		if (out.size() < CONFIG_LINE_MAX) {
			out += (char)c;
		} else if (c != '\n') {
			*tooLong = true;
		}
		if (c == '\n') {
			break;
		}
	}
	return any;
}

s32 configLoad(const char *fname)
{
	FILE *f = fsFileOpenRead(fname);
	if (!f) {
		return 0;
	}
	char token[STR_TOKEN_MAX];
	char section[128] = "";
	std::string whole;
	s32 lineNum = 0;
	bool tooLong = false;
	while (s_readLine(f, whole, &tooLong)) {
		lineNum++;
		if (tooLong) {
			// Read in pieces, a long value's tail would be a line of its own
			// and could set another key.
			char shown[4096];
			sysLogPrintf(LOG_WARNING, "CONFIG: line %d of %s is longer than %d bytes; the line is ignored", lineNum,
				fsFullPath(fname, shown, sizeof(shown)), CONFIG_LINE_MAX);
			continue;
		}
		char *line = whole.data();
		char *p = strParseToken(line, token, NULL);
		if (!token[0]) {
			continue;
		}
		if (strcmp(token, "[") == 0) {
			p = strParseToken(p, token, NULL);
			if (!token[0] || strcmp(token, "]") == 0) {
				sysLogPrintf(LOG_ERROR, "configLoad: malformed section line: %s", strTrim(line));
				continue;
			}
			snprintf(section, sizeof(section), "%.127s", token);
			strParseToken(p, token, NULL);
			if (strcmp(token, "]") != 0) {
				sysLogPrintf(LOG_ERROR, "configLoad: malformed section line: %s", strTrim(line));
			}
			continue;
		}
		std::string key = std::string(section) + "." + token;
		key.resize(key.size() < CONFIG_MAX_KEYNAME ? key.size() : CONFIG_MAX_KEYNAME);
		p = strParseToken(p, token, NULL);
		if (strcmp(token, "=") != 0 || !p) {
			sysLogPrintf(LOG_ERROR, "configLoad: malformed keyvalue line: %s", strTrim(line));
			continue;
		}
		char *value = strTrim(p);
		if (value[0] == '"') {
			value = strUnquote(value);
		}
		configSetFromString(key.c_str(), value);
	}
	fclose(f);
	return 1;
}

void configInit(void)
{
	if (fsFileSize("$S/qv.ini") > 0) {
		configLoad("$S/qv.ini");
	}
}

// [SECTION] writing

static void configGetSection(char *buf, const configentry *e)
{
	if (e->seclen >= 1 && e->seclen <= CONFIG_MAX_SECNAME) {
		snprintf(buf, CONFIG_MAX_SECNAME + 1, "%.*s", e->seclen, e->key);
	} else {
		snprintf(buf, CONFIG_MAX_SECNAME + 1, "%.128s", e->key);
	}
}

// True for keys read before any section line: they are written back before
// the first section line, so they read back as the same keys.
static bool s_isSectionless(const configentry *e)
{
	return e->key[0] == '.' && e->seclen == 0;
}

/* A text value is written as it is, unless it begins with a double quote:
 * reading drops a leading quote and then a trailing one, so such a value
 * gets one more pair around it and reads back unchanged. */
static void s_textLine(char *buf, size_t size, const char *name, const char *v)
{
	const char *q = v[0] == '"' ? "\"" : "";
	snprintf(buf, size, "%s=%s%s%s\n", name, q, v, q);
}

static bool configSaveEntry(configentry *e, std::string &out)
{
	const char *dot = strrchr(e->key, '.');
	const char *name = dot ? dot + 1 : e->key;
	char buf[4096 + 300];
	switch (e->type) {
	case CFG_S32: {
		s32 *v = (s32 *)e->ptr;
		if (e->min_s32 < e->max_s32) {
			*v = *v < e->min_s32 ? e->min_s32 : *v > e->max_s32 ? e->max_s32 : *v;
		}
		snprintf(buf, sizeof(buf), "%s=%d\n", name, *v);
		break;
	}
	case CFG_U32: {
		u32 *v = (u32 *)e->ptr;
		if (e->min_u32 < e->max_u32) {
			*v = *v < e->min_u32 ? e->min_u32 : *v > e->max_u32 ? e->max_u32 : *v;
		}
		snprintf(buf, sizeof(buf), "%s=%u\n", name, *v);
		break;
	}
	case CFG_F32: {
		f32 *v = (f32 *)e->ptr;
		if (e->min_f32 < e->max_f32) {
			*v = *v < e->min_f32 ? e->min_f32 : *v > e->max_f32 ? e->max_f32 : *v;
		}
		snprintf(buf, sizeof(buf), "%s=%f\n", name, (f64)*v);
		break;
	}
	case CFG_STR: {
		char *v = (char *)e->ptr;
		strStripControl(v);
		s_textLine(buf, sizeof(buf), name, v);
		break;
	}
	case CFG_NONE:
		if (!e->has_pending) {
			return false;
		}
		s_textLine(buf, sizeof(buf), name, e->pending);
		break;
	}
	out += buf;
	return true;
}

std::string configSaveText(void)
{
	std::string out;
	for (s32 i = 0; i < s_NumSettings; i++) {
		if (s_isSectionless(&s_Settings[i])) {
			configSaveEntry(&s_Settings[i], out);
		}
	}
	char cursec[CONFIG_MAX_SECNAME + 1] = "";
	bool first = true;
	for (s32 i = 0; i < s_NumSettings; i++) {
		configentry *e = &s_Settings[i];
		if (s_isSectionless(e)) {
			continue;
		}
		char sec[CONFIG_MAX_SECNAME + 1];
		configGetSection(sec, e);
		if (first || strncmp(sec, cursec, CONFIG_MAX_SECNAME) != 0) {
			out += first ? "" : "\n";
			out += "[";
			out += sec;
			out += "]\n";
			snprintf(cursec, sizeof(cursec), "%.127s", sec);
			first = false;
		}
		configSaveEntry(e, out);
	}
	return out;
}

s32 configSaveTextTo(const char *path, const std::string &text)
{
	if (platWriteFileAtomic(path, text.data(), text.size()) != 0) {
		// A read-only file is the user's way to keep it as it is.
		sysLogPrintf(LOG_WARNING, "CONFIG: could not write %s; settings not saved", path);
		return 0;
	}
	return 1;
}

s32 configSave(const char *fname)
{
	const std::string text = configSaveText();
	char path[4096];
	fsFullPath(fname, path, sizeof(path));
	return configSaveTextTo(path, text);
}
