/*
 * The language manifest (see langmanifest.h for the bank table and the
 * strings file).
 *
 * Order of things: at every stage start the text module clears its bank
 * pointers and calls langManifestReset; it then loads the banks every stage
 * needs through langManifestLoadBankFromCatalog and records them; catalog
 * loads of a language entry come through langManifestEnsureId.
 *
 * The strings file is scanned in place, never built into a tree: the top
 * object and the "strings" array are matched to their closing brackets
 * first (strings and their escapes skipped), then each element object is
 * searched for its "index" and "text" members. Keys compare as the raw
 * bytes between their quotes. A string holding a \u escape without four
 * hexadecimal digits cannot be matched, which makes the object or array
 * around it malformed.
 *
 * Index:
 *   [SECTION] scanning
 *   [SECTION] decoding and building a table
 *   [SECTION] entries and paths
 *   [SECTION] loading and recording
 */
#include "langmanifest.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "catalog_jsonscan.h"
#include "fs.h"
#include "system.h"

using namespace jsonscan;

lang_manifest_t g_LangManifest = {
	{ -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
	0,
};

namespace {

u8 *s_ModLangBuffers[LANG_MANIFEST_BANKS];
size_t s_ModLangSizes[LANG_MANIFEST_BANKS];
char s_ModLangCatalogIds[LANG_MANIFEST_BANKS][64];

bool s_validBank(s32 bank)
{
	return bank >= 1 && bank <= 68;
}

s32 s_hexValue(char c)
{
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	return c - 'A' + 10;
}

} // namespace

// [SECTION] scanning

bool jsonscan::parseInt32(Span v, s32 *out)
{
	char buf[64];
	v.p = skipWs(v.p, v.e);
	while (v.e > v.p && isWs(v.e[-1])) {
		v.e--;
	}
	const size_t n = (size_t)(v.e - v.p);
	if (n == 0 || n >= sizeof(buf)) {
		return false;
	}
	memcpy(buf, v.p, n);
	buf[n] = '\0';
	char *endp = nullptr;
	long long x = strtoll(buf, &endp, 0);
	if (endp == buf || *endp) {
		return false;
	}
	if (x > 2147483647LL) {
		x = 2147483647LL;
	} else if (x < -2147483647LL - 1) {
		x = -2147483647LL - 1;
	}
	*out = (s32)x;
	return true;
}

/* "index" may be given as a number or as a string holding one. */
static bool s_parseIndex(Span v, s32 *out)
{
	if (v.e - v.p >= 2 && *v.p == '"') {
		v.p++;
		v.e--;
	}
	return parseInt32(v, out);
}

// [SECTION] decoding and building a table

size_t jsonDecodeString(const char *in, size_t len, char *out)
{
	size_t o = 0;
	for (size_t i = 0; i < len; i++) {
		const char c = in[i];
		if (c != '\\' || i + 1 >= len) {
			out[o++] = c;
			continue;
		}
		const char e = in[i + 1];
		char simple = 0;
		switch (e) {
		case 'b': simple = '\b'; break;
		case 'f': simple = '\f'; break;
		case 'n': simple = '\n'; break;
		case 'r': simple = '\r'; break;
		case 't': simple = '\t'; break;
		case '"': simple = '"'; break;
		case '\\': simple = '\\'; break;
		case '/': simple = '/'; break;
		default: break;
		}
		if (simple) {
			out[o++] = simple;
			i++;
			continue;
		}
		if (e == 'u' && i + 5 < len && isHex(in[i + 2]) && isHex(in[i + 3]) && isHex(in[i + 4]) &&
				isHex(in[i + 5])) {
			const u32 cp = (u32)(s_hexValue(in[i + 2]) << 12 | s_hexValue(in[i + 3]) << 8 | s_hexValue(in[i + 4]) << 4 |
					s_hexValue(in[i + 5]));
			if (cp == 0) {
				out[o++] = '?';
			} else if (cp <= 255) {
				out[o++] = (char)cp;
			} else if (cp <= 2047) {
				out[o++] = (char)(0xC0 | (cp >> 6));
				out[o++] = (char)(0x80 | (cp & 0x3F));
			} else {
				out[o++] = (char)(0xE0 | (cp >> 12));
				out[o++] = (char)(0x80 | ((cp >> 6) & 0x3F));
				out[o++] = (char)(0x80 | (cp & 0x3F));
			}
			i += 5;
			continue;
		}
		// Not an escape we know: the backslash is an ordinary character.
		out[o++] = c;
	}
	out[o] = '\0';
	return o;
}

u8 *langManifestBuildBankTable(const char *json, size_t len, size_t *outSize, s32 *outErr)
{
	*outSize = 0;
	*outErr = 1;
	const char *end = json + len;
	const char *p = skipBomWs(json, end);
	if (p >= end || *p != '{') {
		return nullptr;
	}
	const char *close = matchClose(p, end);
	if (!close) {
		return nullptr;
	}
	Span arr;
	if (!findMember(p, close, "strings", &arr) || *arr.p != '[') {
		*outErr = 2;
		return nullptr;
	}
	const char *arrClose = matchClose(arr.p, close);
	if (!arrClose) {
		*outErr = 3;
		return nullptr;
	}

	Span texts[LANG_BANK_SLOTS];
	for (const char *q = arr.p + 1; q < arrClose;) {
		if (isWs(*q) || *q == ',') {
			q++;
			continue;
		}
		if (*q != '{') {
			// Not an object: skip the element as a whole value.
			const char *ve = valueEnd(q, arrClose);
			if (!ve || ve == q) {
				break;
			}
			q = ve;
			continue;
		}
		const char *oc = matchClose(q, arrClose);
		if (!oc) {
			break;
		}
		Span idx, text;
		s32 index = -1;
		if (findMember(q, oc, "index", &idx) && findMember(q, oc, "text", &text) && *text.p == '"' &&
				s_parseIndex(idx, &index) && index >= 0 && index < LANG_BANK_SLOTS) {
			texts[index].p = text.p + 1;
			texts[index].e = text.e - 1;
		}
		q = oc + 1;
	}

	// Decoding never grows a text, so the raw lengths bound the table.
	size_t bound = LANG_BANK_TABLE_BYTES;
	for (const Span &t : texts) {
		if (t.p) {
			bound += (size_t)(t.e - t.p) + 1;
		}
	}
	u8 *table = (u8 *)calloc(1, bound);
	if (!table) {
		*outSize = bound;
		*outErr = 4;
		return nullptr;
	}
	size_t at = LANG_BANK_TABLE_BYTES;
	for (s32 i = 0; i < LANG_BANK_SLOTS; i++) {
		if (!texts[i].p) {
			continue;
		}
		const u64 off = at;
		memcpy(table + (size_t)i * 8, &off, 8);
		at += jsonDecodeString(texts[i].p, (size_t)(texts[i].e - texts[i].p), (char *)table + at) + 1;
	}
	*outSize = at;
	*outErr = 0;
	return table;
}

// [SECTION] entries and paths

const char *langEntryFilePath(const asset_entry *e)
{
	if (!e) {
		return nullptr;
	}
	if (e->source.primary.provider == fileProvider()) {
		const char *p = fileProviderPath(e->source.primary);
		if (p && p[0]) {
			return p;
		}
	}
	return e->ext.lang.strings_file[0] ? e->ext.lang.strings_file : nullptr;
}

const asset_entry *langManifestFindBestEntryForBank(s32 bank)
{
	if (!s_validBank(bank)) {
		return nullptr;
	}
	const asset_entry *best = nullptr;
	s32 bestScore = 0;
	const s32 n = assetCatalogGetPoolSize();
	for (s32 i = 0; i < n; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || !e->occupied || e->type != ASSET_LANG || !e->enabled || e->ext.lang.bank_id != bank ||
				!langEntryFilePath(e)) {
			continue;
		}
		const s32 score = e->bundled ? 1 : 2;
		if (score >= bestScore) {
			best = e;
			bestScore = score;
		}
	}
	return best;
}

// [SECTION] loading and recording

s32 langManifestLoadExternalJson(const asset_entry *e)
{
	if (!e || e->type != ASSET_LANG || !s_validBank(e->ext.lang.bank_id)) {
		return 0;
	}
	const char *path = langEntryFilePath(e);
	if (!path) {
		return 0;
	}
	const s32 bank = e->ext.lang.bank_id;
	u32 size = 0;
	char *text = (char *)fsFileLoad(path, &size);
	if (!text || size == 0) {
		free(text);
		sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: failed to load JSON '%s' for '%s'", path, e->id);
		return 0;
	}
	size_t tableSize = 0;
	s32 err = 0;
	u8 *table = langManifestBuildBankTable(text, size, &tableSize, &err);
	free(text);
	if (!table) {
		switch (err) {
		case 2:
			sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: JSON bank '%s' missing strings array (%s)", e->id, path);
			break;
		case 3:
			sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: malformed strings array in '%s' (%s)", e->id, path);
			break;
		case 4:
			sysLogPrintf(LOG_ERROR, "LANG-MANIFEST: OOM building JSON bank '%s' (%zu bytes)", e->id, tableSize);
			break;
		default:
			sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: malformed JSON bank '%s' (%s)", e->id, path);
			break;
		}
		return 0;
	}
	free(s_ModLangBuffers[bank]);
	s_ModLangBuffers[bank] = table;
	s_ModLangSizes[bank] = tableSize;
	g_LangBanks[bank] = table;
	snprintf(s_ModLangCatalogIds[bank], sizeof(s_ModLangCatalogIds[bank]), "%s", e->id);
	sysLogPrintf(LOG_NOTE, "LANG-MANIFEST: loaded JSON bank %d (%s) from %s", bank, e->id, path);
	return 1;
}

s32 langManifestLoadBankFromCatalog(s32 bank)
{
	const asset_entry *e = langManifestFindBestEntryForBank(bank);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: no enabled FileProvider .qvlang source for bank %d", bank);
		return 0;
	}
	return langManifestLoadExternalJson(e);
}

void langManifestRecordBank(s32 bank)
{
	if (!s_validBank(bank)) {
		return;
	}
	for (s32 i = 0; i < g_LangManifest.count; i++) {
		if (g_LangManifest.bank_ids[i] == bank) {
			return;
		}
	}
	if (g_LangManifest.count < LANG_MANIFEST_BANKS) {
		g_LangManifest.bank_ids[g_LangManifest.count++] = bank;
	}
}

void langManifestReset(void)
{
	for (s32 i = 0; i < LANG_MANIFEST_BANKS; i++) {
		free(s_ModLangBuffers[i]);
		s_ModLangBuffers[i] = nullptr;
		s_ModLangSizes[i] = 0;
		s_ModLangCatalogIds[i][0] = '\0';
		g_LangManifest.bank_ids[i] = -1;
	}
	g_LangManifest.count = 0;
}

const u8 *langManifestBankTable(s32 bank)
{
	return bank >= 0 && bank < LANG_MANIFEST_BANKS ? s_ModLangBuffers[bank] : nullptr;
}

size_t langManifestBankSize(s32 bank)
{
	return bank >= 0 && bank < LANG_MANIFEST_BANKS && s_ModLangBuffers[bank] ? s_ModLangSizes[bank] : 0;
}

const char *langManifestBankCatalogId(s32 bank)
{
	return bank >= 0 && bank < LANG_MANIFEST_BANKS ? s_ModLangCatalogIds[bank] : "";
}

s32 langManifestEnsureId(const char *catalogId)
{
	if (!catalogId || !catalogId[0]) {
		return 0;
	}
	const asset_entry *e = assetCatalogResolve(catalogId);
	if (!e || e->type != ASSET_LANG) {
		sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: unknown lang id '%s'", catalogId);
		return 0;
	}
	const s32 bank = e->ext.lang.bank_id;
	if (!s_validBank(bank)) {
		sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: invalid bank_id %d for '%s'", bank, catalogId);
		return 0;
	}
	if (langEntryFilePath(e)) {
		const bool current = langIsBankLoaded(bank) && s_ModLangBuffers[bank] &&
				strcmp(s_ModLangCatalogIds[bank], e->id) == 0;
		if (!current && !langManifestLoadExternalJson(e)) {
			return 0;
		}
	} else if (!langIsBankLoaded(bank)) {
		if (!langManifestLoadBankFromCatalog(bank)) {
			sysLogPrintf(LOG_WARNING, "LANG-MANIFEST: failed to load catalog bank %d (%s)", bank, catalogId);
			return 0;
		}
		sysLogPrintf(LOG_NOTE, "LANG-MANIFEST: loaded catalog bank %d (%s)", bank, catalogId);
	}
	langManifestRecordBank(bank);
	return 1;
}
