/*
 * Lookups over the loader's enum tables (port/src/catalog/loader_enum_tables.cpp).
 *
 * Names resolve by binary search, since the tables are sorted by name in
 * byte order and names are unique; numbers name through a dense index by
 * value built once on first use (thread-safe static initialisation). Both
 * give the same answers as a scan from the first row would, because names
 * and values are each unique.
 *
 * Weapon text ids are not tabled: L_GUN_000..L_GUN_243 are 0x4C00 + N and
 * L_GUN_END is 19700.
 */
#include "loader_enum_reverse.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

s32 s_resolve(const enum_reverse_entry_t *table, s32 count, const char *name, s32 fallback)
{
	if (!name) {
		return fallback;
	}
	s32 lo = 0, hi = count;
	while (lo < hi) {
		const s32 mid = lo + (hi - lo) / 2;
		const s32 cmp = strcmp(table[mid].name, name); // strcmp orders as unsigned bytes
		if (cmp == 0) {
			return table[mid].value;
		}
		if (cmp < 0) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return fallback;
}

/* Row of each value in [lo, lo + span), -1 where the table has none. */
struct ValueIndex {
	s32 lo = 0;
	std::vector<s32> rows;

	ValueIndex(const enum_reverse_entry_t *table, s32 count, s32 low, s32 span) : lo(low), rows((size_t)span, -1)
	{
		for (s32 i = 0; i < count; i++) {
			const s32 at = table[i].value - lo;
			if (at >= 0 && at < span && rows[(size_t)at] < 0) {
				rows[(size_t)at] = i;
			}
		}
	}

	const char *name(const enum_reverse_entry_t *table, s32 value) const
	{
		const s64 at = (s64)value - lo;
		if (at < 0 || at >= (s64)rows.size() || rows[(size_t)at] < 0) {
			return nullptr;
		}
		return table[rows[(size_t)at]].name;
	}
};

} // namespace

extern "C" {

s32 loaderEnumResolveAnimEnum(const char *name, s32 fallback)
{
	return s_resolve(k_AnimEnum, k_AnimEnum_count, name, fallback);
}

s32 loaderEnumResolveSfxEnum(const char *name, s32 fallback)
{
	return s_resolve(k_SfxEnum, k_SfxEnum_count, name, fallback);
}

s32 loaderEnumResolveFileEnum(const char *name, s32 fallback)
{
	return s_resolve(k_FileEnum, k_FileEnum_count, name, fallback);
}

const char *loaderEnumNameForAnimEnum(s32 value)
{
	static const ValueIndex index(k_AnimEnum, k_AnimEnum_count, 0, 1208);
	return index.name(k_AnimEnum, value);
}

const char *loaderEnumNameForSfxEnum(s32 value)
{
	// Sound numbers run 0..1545, one at 0x6455 and the aliases 0x8000..0x81BB.
	static const ValueIndex low(k_SfxEnum, k_SfxEnum_count, 0, 0x6456);
	static const ValueIndex alias(k_SfxEnum, k_SfxEnum_count, 0x8000, 0x1000);
	return value >= 0x8000 ? alias.name(k_SfxEnum, value) : low.name(k_SfxEnum, value);
}

const char *loaderEnumNameForFileEnum(s32 value)
{
	static const ValueIndex index(k_FileEnum, k_FileEnum_count, 0, 2016);
	return index.name(k_FileEnum, value);
}

// [SECTION] weapon text ids

#define LANG_GUN_FIRST 0x4C00
#define LANG_GUN_COUNT 244
#define LANG_GUN_END 19700

s32 loaderEnumResolveLangEnum(const char *name, s32 fallback)
{
	if (!name) {
		return fallback;
	}
	if (strcmp(name, "L_GUN_END") == 0) {
		return LANG_GUN_END;
	}
	if (strncmp(name, "L_GUN_", 6) != 0) {
		return fallback;
	}
	const char *d = name + 6;
	for (s32 i = 0; i < 3; i++) {
		if (d[i] < '0' || d[i] > '9') {
			return fallback;
		}
	}
	if (d[3] != '\0') {
		return fallback;
	}
	const s32 n = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
	return n < LANG_GUN_COUNT ? LANG_GUN_FIRST + n : fallback;
}

const char *loaderEnumNameForLangEnum(s32 value)
{
	if (value == LANG_GUN_END) {
		return "L_GUN_END";
	}
	if (value < LANG_GUN_FIRST || value >= LANG_GUN_FIRST + LANG_GUN_COUNT) {
		return nullptr;
	}
	// Extractors name texts on several workers at once: one buffer per thread.
	static thread_local char s_buf[16];
	snprintf(s_buf, sizeof(s_buf), "L_GUN_%03d", (int)(value - LANG_GUN_FIRST));
	return s_buf;
}

// [SECTION] fixed name lists

const char *loaderEnumNameForHeadbodyType(s32 value)
{
	static const char *const names[] = {"HEADBODYTYPE_DEFAULT", "HEADBODYTYPE_FEMALE", "HEADBODYTYPE_FEMALEGUARD",
		"HEADBODYTYPE_ZAVI", "HEADBODYTYPE_DOROZ", "HEADBODYTYPE_MRZEVAZU"};
	return value >= 0 && value < (s32)(sizeof(names) / sizeof(names[0])) ? names[value] : nullptr;
}

const char *loaderEnumNameForArenaLoadMode(s32 value)
{
	return value == 0 ? "ARENA_LOADMODE_PLAYABLE" : value == 1 ? "ARENA_LOADMODE_CANVAS" : nullptr;
}

} // extern "C"
