#ifndef QV_ROMEXTRACT_QVLANG_H
#define QV_ROMEXTRACT_QVLANG_H
/*
 * Language archives: each of the 68 text banks (one ROM file per bank,
 * English) becomes "<data>/lang/base_lang_<bank>_en.qvlang", a typed asset
 * archive of kind "lang" holding "lang.ini", "_meta/manifest.json" and the
 * bank's strings as "strings.json". romExtractAllQvlang (romextract.h) runs
 * the banks on the boot pool; the pieces below are exposed for tests and
 * fuzzing.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVLANG_EXTRACT_VERSION "strings_json_vzip_v1"
#define QVLANG_CACHE_KIND "qvlang_strings_json_vzip_v1"

/* The bank name of a file symbol ("FILE_LAMEE" -> "ame"), or "%02x" of the bank without one. */
void romExtractQvlangBankName(const char *symbol, s32 bank, char *out, u32 outSize);
/* "stage" (1..37), "system" (38, 41, 42) or "mp_ui". */
const char *romExtractQvlangCategory(s32 bank);
/*
 * A console text bank (inflated) as the "strings.json" text: a heap block
 * (free()) of *outLen bytes plus a NUL, and the string count; null when the
 * count is 0 or above 512.
 */
char *romExtractQvlangBuildStringsJson(const u8 *data, u32 len, u32 *outLen, u32 *outCount);
/*
 * The source as stored: a studio-compressed file (longer than 4 bytes,
 * starting 0x11 0x73) is inflated into a new heap block; any other file is
 * copied. Null when the announced length is 0 or the stream does not give
 * exactly that many bytes.
 */
u8 *romExtractQvlangPrepareSource(const u8 *stored, u32 len, u32 *outLen);

#ifdef __cplusplus
}
#endif

#endif
