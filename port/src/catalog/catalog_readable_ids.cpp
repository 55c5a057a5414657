/*
 * Readable catalog ids (see catalog_readable_ids.h).
 *
 * Two slug rules build every id:
 *   plain slug  - letters and digits in lower case, every run of anything
 *                 else one "_", none leading, one trailing "_" dropped;
 *   symbol slug - an enum name ("SFX_80B9_THUNDER") loses its family prefix
 *                 and a leading hexadecimal token, then is plain-slugged;
 *                 a name that says nothing but a number (or no name at all)
 *                 becomes "<role>_<ordinal>", and a name that lost its
 *                 number token gets "_<ordinal>" so it stays unique.
 * The ordinal is the alphabetic form of the asset's number, so ids never
 * carry digits that look like console numbers.
 */
#include "catalog_readable_ids.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "fs.h"
#include "loader_enum_reverse.h"

namespace {

#define SYMBOL_SLUG_MAX 96 /* 95 bytes and the terminator */
#define HINT_SLUG_MAX 48   /* 47 bytes and the terminator */

bool s_isAlnum(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool s_isHex(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/* snprintf into the caller's buffer, cut at its size; 1 when non-empty. */
s32 s_put(char *out, s32 outSize, const char *fmt, const char *a, const char *b = nullptr)
{
	if (!out || outSize <= 0) {
		return 0;
	}
	if (b) {
		snprintf(out, (size_t)outSize, fmt, a, b);
	} else {
		snprintf(out, (size_t)outSize, fmt, a);
	}
	return out[0] ? 1 : 0;
}

void s_ordinal(s32 value, char out[16])
{
	if (value < 0) {
		strcpy(out, "unknown");
		return;
	}
	char rev[16];
	s32 n = 0;
	u32 v = (u32)value;
	for (;;) {
		rev[n++] = (char)('a' + v % 26);
		if (v < 26) {
			break;
		}
		v = v / 26 - 1;
	}
	for (s32 i = 0; i < n; i++) {
		out[i] = rev[n - 1 - i];
	}
	out[n] = '\0';
}

void s_slugifyBody(const char *text, char *out, s32 n)
{
	s32 len = 0;
	bool lastSep = true; // nothing written yet: leading separators are dropped
	for (const char *p = text ? text : ""; *p && len + 1 < n; p++) {
		const char c = *p;
		if (s_isAlnum(c)) {
			out[len++] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
			lastSep = false;
		} else if (!lastSep) {
			out[len++] = '_';
			lastSep = true;
		}
	}
	if (len > 0 && out[len - 1] == '_') {
		len--;
	}
	out[len] = '\0';
}

void s_slugFromSymbol(const char *symbol, const char *role, s32 ordinal, char *out, s32 outSize)
{
	static const char *const prefixes[] = {"SFX_", "ANIM_", "FILE_G", "FILE_P", "FILE_"};
	const char *rest = symbol ? symbol : "";
	for (const char *pre : prefixes) {
		const size_t len = strlen(pre);
		if (strncmp(rest, pre, len) == 0) {
			rest += len;
			break;
		}
	}
	char slug[SYMBOL_SLUG_MAX];
	s_slugifyBody(rest, slug, sizeof(slug));

	const char *body = slug;
	bool dropped = false;
	const char *us = strchr(slug, '_');
	if (us && us > slug && us[1]) {
		bool hex = true;
		for (const char *p = slug; p < us; p++) {
			hex = hex && s_isHex(*p);
		}
		if (hex) {
			body = us + 1;
			dropped = true;
		}
	}

	// "Only hex digits and underscores, at least one digit": a bare number.
	bool bare = true, digit = false;
	for (const char *p = body; *p; p++) {
		bare = bare && (s_isHex(*p) || *p == '_');
		digit = digit || (*p >= '0' && *p <= '9');
	}
	char ord[16];
	s_ordinal(ordinal, ord);
	if (!body[0] || (bare && digit)) {
		s_put(out, outSize, "%s_%s", role && role[0] ? role : "unlabeled", ord);
	} else if (dropped) {
		s_put(out, outSize, "%s_%s", body, ord);
	} else {
		s_put(out, outSize, "%s", body);
	}
}

} // namespace

extern "C" {

s32 catalogReadableAlphaOrdinal(s32 value, char *out, s32 outSize)
{
	char ord[16];
	s_ordinal(value, ord);
	return s_put(out, outSize, "%s", ord);
}

s32 catalogReadablePlainSlug(const char *text, char *out, s32 outSize)
{
	if (!out || outSize <= 0) {
		return 0;
	}
	s_slugifyBody(text, out, outSize);
	return out[0] ? 1 : 0;
}

s32 catalogReadableSymbolSlug(const char *symbol, const char *role, s32 ordinal, char *out, s32 outSize)
{
	if (!out || outSize <= 0) {
		return 0;
	}
	s_slugFromSymbol(symbol, role, ordinal, out, outSize);
	return out[0] ? 1 : 0;
}

s32 catalogReadableAnimationId(s32 animnum, const char *fallbackRole, char *out, s32 outSize)
{
	char slug[SYMBOL_SLUG_MAX];
	s_slugFromSymbol(loaderEnumNameForAnimEnum(animnum), fallbackRole && fallbackRole[0] ? fallbackRole : "animation",
			animnum, slug, sizeof(slug));
	return s_put(out, outSize, "base:animation_%s", slug);
}

s32 catalogReadableTextureId(s32 texnum, char *out, s32 outSize)
{
	char ord[16];
	s_ordinal(texnum, ord);
	return s_put(out, outSize, "base:texture_unlabeled_%s", ord);
}

s32 catalogReadableSfxId(s32 soundnum, char *out, s32 outSize)
{
	char slug[SYMBOL_SLUG_MAX];
	s_slugFromSymbol(loaderEnumNameForSfxEnum(soundnum), "unlabeled", soundnum, slug, sizeof(slug));
	return s_put(out, outSize, "base:sfx_%s", slug);
}

s32 catalogReadableVoiceId(s32 soundnum, char *out, s32 outSize)
{
	char slug[SYMBOL_SLUG_MAX];
	s_slugFromSymbol(loaderEnumNameForSfxEnum(soundnum), "line", soundnum, slug, sizeof(slug));
	return s_put(out, outSize, "base:voice_%s", slug);
}

s32 catalogReadableIsVoiceConfig(u16 configIndex)
{
	switch (configIndex) {
	case 1: case 2: case 3: case 47: case 48: case 60: case 62:
		return 1;
	default:
		return 0;
	}
}

s32 catalogReadableSoundIsVoice(s32 soundnum)
{
	if (!g_AudioHaldoMappings) {
		return 0;
	}
	for (s32 i = 0; i < g_NumAudioHaldoMappings; i++) {
		const audiohaldomapping &m = g_AudioHaldoMappings[i];
		if (catalogReadableIsVoiceConfig(m.audioconfig_index) && ((u16)m.soundnum & 0x7FF) == soundnum) {
			return 1;
		}
	}
	return 0;
}

s32 catalogReadableSoundRefId(s32 soundRef, char *out, s32 outSize)
{
	if (!out || outSize <= 0) {
		return 0;
	}
	if (soundRef < 1) {
		out[0] = '\0';
		return 0;
	}
	if (soundRef & 0x8000) {
		return catalogReadableSfxId(soundRef, out, outSize);
	}
	const s32 n = soundRef & 0x7FF;
	return catalogReadableSoundIsVoice(n) ? catalogReadableVoiceId(n, out, outSize)
										  : catalogReadableSfxId(n, out, outSize);
}

s32 catalogReadableSongId(s32 slot, char *out, s32 outSize)
{
	char ord[16];
	s_ordinal(slot, ord);
	return s_put(out, outSize, "base:song_sequence_%s", ord);
}

s32 catalogReadableModelIdForFile(s32 filenum, const char *hint, const char *fallbackRole, char *out, s32 outSize)
{
	char slug[SYMBOL_SLUG_MAX];
	s_slugFromSymbol(loaderEnumNameForFileEnum(filenum), fallbackRole && fallbackRole[0] ? fallbackRole : "unlabeled",
			filenum, slug, sizeof(slug));
	char hintSlug[HINT_SLUG_MAX];
	s_slugifyBody(hint, hintSlug, sizeof(hintSlug));
	return hintSlug[0] ? s_put(out, outSize, "base:model_%s_%s", slug, hintSlug)
					   : s_put(out, outSize, "base:model_%s", slug);
}

s32 catalogReadableModelIdForModelnum(s32 modelnum, s32 filenum, char *out, s32 outSize)
{
	(void)modelnum; // two models of one file share the id; registration separates them
	return catalogReadableModelIdForFile(filenum, nullptr, "unlabeled", out, outSize);
}

s32 catalogReadableStageSceneId(const char *stageId, const char *slot, s32 filenum, char *out, s32 outSize)
{
	const char *text = stageId;
	if (text) {
		const char *colon = strchr(text, ':');
		if (colon) {
			text = colon + 1;
		}
		if (strncmp(text, "stage_", 6) == 0 || strncmp(text, "arena_", 6) == 0) {
			text += 6;
		}
	}
	char stageSlug[SYMBOL_SLUG_MAX];
	s_slugFromSymbol(text, "stage", filenum, stageSlug, sizeof(stageSlug));
	char slotSlug[HINT_SLUG_MAX];
	s_slugifyBody(slot, slotSlug, sizeof(slotSlug));
	return s_put(out, outSize, "base:model_%s_%s", stageSlug, slotSlug[0] ? slotSlug : "scene");
}

s32 catalogIdToFilenameSlug(const char *id, char *out, s32 outSize)
{
	if (!out || outSize <= 0) {
		return 0;
	}
	out[0] = '\0';
	if (!id) {
		return 0;
	}
	// Cut first (63 bytes at most), then the one id-to-file-name rule of every writer.
	char cut[64];
	size_t keep = strlen(id);
	const size_t limit = (size_t)outSize - 1 < sizeof(cut) - 1 ? (size_t)outSize - 1 : sizeof(cut) - 1;
	keep = keep < limit ? keep : limit;
	memcpy(cut, id, keep);
	cut[keep] = '\0';
	return fsIdToFileName(cut, out, (size_t)outSize);
}

} // extern "C"
