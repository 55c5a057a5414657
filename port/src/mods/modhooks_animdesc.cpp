/*
 * External animation descriptors: "animations/%04x.txt" beside the game
 * data rewrites an animation's table row while the ROM's table is
 * converted at start-up, and makes the row file-backed ("animations/%04x.bin"
 * supplies its frames later, through modAnimationLoadData).
 *
 * A descriptor is key and value tokens as the configuration reader splits
 * them (white space between, ";", "#" and "//" start comments):
 * numframes, bytesperframe and headerlen take 0 to 65535, framelen and
 * flags 0 to 255; values are C integer literals. The row changes only when
 * the whole descriptor reads and the ".bin" holds at least the header and
 * every frame the new row names: a half-applied row, or one whose frames
 * lie past its file, would send the player reading beyond its data.
 *
 * Runs on a boot worker during the catalog job; nothing else touches the
 * folder flag meanwhile.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fs.h"
#include "lib/anim.h"
#include "modhooks.h"
#include "romimport_svc.h"
#include "strutil.h"
#include "system.h"

/* Descriptors are a few lines; a larger file is no descriptor. */
#define MODANIM_DESC_MAX (64 * 1024)

static s32 s_AnimDirKnown;
static s32 s_AnimDirPresent;

/* A C integer literal: a reading of 0 must be the whole token; a non-zero one may be followed by anything. */
static bool s_parseValue(const char *tok, long long max, long long *out)
{
	char *end = nullptr;
	long long v = strtoll(tok, &end, 0);
	if (end == tok || (v == 0 && *end != '\0') || v < 0 || v > max) {
		return false;
	}
	*out = v;
	return true;
}

extern "C" s32 modAnimationParseDescriptor(const char *path, const char *text, size_t len, animtableentry *entry)
{
	std::string buf(text, len);
	char tok[STR_TOKEN_MAX];
	char value[STR_TOKEN_MAX];
	animtableentry row = *entry;
	char *p = buf.data();
	for (;;) {
		p = strParseToken(p, tok, nullptr);
		if (!p || !tok[0]) {
			break;
		}
		struct Key {
			const char *name;
			long long max;
		} keys[] = {{"numframes", 65535}, {"bytesperframe", 65535}, {"headerlen", 65535}, {"framelen", 255},
			{"flags", 255}};
		s32 k = -1;
		for (s32 i = 0; i < 5; i++) {
			if (strcmp(tok, keys[i].name) == 0) {
				k = i;
			}
		}
		if (k < 0) {
			sysLogPrintf(LOG_ERROR, "mod: %s: invalid key: %s", path, tok);
			return 0;
		}
		p = strParseToken(p, value, nullptr);
		long long v = 0;
		if (!value[0] || !s_parseValue(value, keys[k].max, &v)) {
			sysLogPrintf(LOG_ERROR, "mod: %s: invalid %s value: %s", path, keys[k].name, value);
			return 0;
		}
		switch (k) {
		case 0: row.numframes = (u16)v; break;
		case 1: row.bytesperframe = (u16)v; break;
		case 2: row.headerlen = (u16)v; break;
		case 3: row.framelen = (u8)v; break;
		default: row.flags = (u8)v; break;
		}
		if (!p) {
			break;
		}
	}
	*entry = row;
	return 1;
}

extern "C" s32 modAnimationLoadDescriptor(s32 animnum, struct animtableentry *entry)
{
	if (!entry) {
		return 0;
	}
	if (!s_AnimDirKnown) {
		s_AnimDirPresent = fsFileSize("animations/") >= 0;
		s_AnimDirKnown = 1;
	}
	if (!s_AnimDirPresent) {
		return 0;
	}
	char path[32];
	snprintf(path, sizeof(path), "animations/%04x.txt", (unsigned)(animnum & 0xffff));
	s32 size = fsFileSize(path);
	if (size <= 0) {
		return 0;
	}
	if (size > MODANIM_DESC_MAX) {
		sysLogPrintf(LOG_ERROR, "mod: %s: descriptor larger than %d bytes, ignored", path, MODANIM_DESC_MAX);
		return 0;
	}
	u32 len = 0;
	char *text = (char *)fsFileLoad(path, &len);
	if (!text) {
		return 0;
	}
	animtableentry row = *entry;
	s32 ok = modAnimationParseDescriptor(path, text, len, &row);
	free(text);
	if (!ok) {
		return 0;
	}
	char bin[32];
	snprintf(bin, sizeof(bin), "animations/%04x.bin", (unsigned)(animnum & 0xffff));
	const s64 need = (s64)row.headerlen + (s64)row.numframes * row.bytesperframe;
	const s32 have = fsFileSize(bin);
	if (have < 0 || (s64)have < need) {
		sysLogPrintf(LOG_ERROR, "mod: %s: %s holds %d bytes, the row needs %lld; descriptor ignored", path, bin,
			have < 0 ? 0 : have, (long long)need);
		return 0;
	}
	*entry = row;
	sysLogPrintf(LOG_NOTE, "mod: loaded external animation %04x", (unsigned)(animnum & 0xffff));
	return 1;
}
