#ifndef QV_LOADER_ENUM_REVERSE_H
#define QV_LOADER_ENUM_REVERSE_H
/*
 * Symbolic names of console-era numbers in archives: animations, sound
 * effects, ROM files, weapon text ids, head and body types and arena load
 * modes. Extractors name numbers, loaders resolve the names back; both
 * directions read the same constant tables, so any thread may call them.
 *
 * Resolving gives the fallback for a null or unknown name (names compare
 * byte for byte, case-sensitive); naming gives null for an unknown number.
 * The weapon text name lives in a per-thread buffer that the thread's next
 * call overwrites.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct enum_reverse_entry_t {
	const char *name;
	s32 value;
} enum_reverse_entry_t;

/* Sorted by name in byte order; values unique within a table. */
extern const enum_reverse_entry_t k_AnimEnum[];
extern const s32 k_AnimEnum_count;
extern const enum_reverse_entry_t k_SfxEnum[];
extern const s32 k_SfxEnum_count;
extern const enum_reverse_entry_t k_FileEnum[];
extern const s32 k_FileEnum_count;

s32 loaderEnumResolveAnimEnum(const char *name, s32 fallback);
s32 loaderEnumResolveSfxEnum(const char *name, s32 fallback);
s32 loaderEnumResolveFileEnum(const char *name, s32 fallback);
s32 loaderEnumResolveLangEnum(const char *name, s32 fallback);

const char *loaderEnumNameForAnimEnum(s32 value);
const char *loaderEnumNameForSfxEnum(s32 value);
const char *loaderEnumNameForFileEnum(s32 value);
const char *loaderEnumNameForLangEnum(s32 value);
const char *loaderEnumNameForHeadbodyType(s32 value);
const char *loaderEnumNameForArenaLoadMode(s32 value);

#ifdef __cplusplus
}
#endif

#endif
