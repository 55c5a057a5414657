#ifndef QV_LANGMANIFEST_H
#define QV_LANGMANIFEST_H
/*
 * The language manifest: every text bank (1..68) is loaded from a language
 * entry of the asset catalog (ASSET_LANG) - a base ".qvlang" archive or a
 * mod's strings file. The manifest picks the best entry for a bank (a mod's
 * beats every base one; among equals the later catalog entry wins), reads
 * its JSON strings file into a bank table, installs the table in the text
 * module's g_LangBanks, and records which banks are in use and which entry
 * each table came from.
 *
 * Bank table: one zero-filled block of 4,096 bytes holding 512 u64 slots,
 * then the texts. Slot i holds the byte offset of string i's NUL-terminated
 * text from the block's start, or 0 when string i is absent. The manifest
 * owns every table it builds; a table lives until the next reset or until
 * the same bank is loaded again.
 *
 * Strings file (UTF-8, a leading EF BB BF is skipped): one object whose
 * "strings" member is an array of objects, each with "index" (an integer,
 * decimal, 0x hexadecimal or leading-0 octal, 0..511) and "text" (a JSON
 * string). Other keys are ignored; a repeated index keeps the last text.
 *
 * Main thread only (stage loading and catalog entry loading).
 */
#include <stddef.h>

#include "types.h"
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LANG_MANIFEST_BANKS 69        /* banks 1..68; index 0 never holds one */
#define LANG_BANK_SLOTS 512
#define LANG_BANK_TABLE_BYTES (LANG_BANK_SLOTS * 8)

typedef struct lang_manifest_t {
	s32 bank_ids[LANG_MANIFEST_BANKS]; /* banks in use, in first-recorded order; -1 past count */
	s32 count;
} lang_manifest_t;

extern lang_manifest_t g_LangManifest;

/* Loads a bank (1..68) from its best catalog entry; 1 on success, else 0 with a warning. */
s32 langManifestLoadBankFromCatalog(s32 bank);
/* The best enabled language entry with a strings file for a bank, or null. */
const asset_entry *langManifestFindBestEntryForBank(s32 bank);
/* Reads the entry's strings file and installs it as its bank's table; 1 on success. */
s32 langManifestLoadExternalJson(const asset_entry *e);
/* Makes the bank of a language entry (by catalog id) available and records it; 1 on success. */
s32 langManifestEnsureId(const char *catalogId);
/* Records a bank (1..68) as in use, once. */
void langManifestRecordBank(s32 bank);
/* Frees every table built here, forgets every recorded bank and catalog id. */
void langManifestReset(void);
/* The table built here for a bank (null when none) and the catalog id it came from ("" when none). */
const u8 *langManifestBankTable(s32 bank);
/* The size in bytes of that table (0 when none). */
size_t langManifestBankSize(s32 bank);
const char *langManifestBankCatalogId(s32 bank);

/* The path of an entry's strings file (may name an archive member "a.qvlang::strings.json"), or null. */
const char *langEntryFilePath(const asset_entry *e);

/*
 * Builds a bank table from a strings file of len bytes (need not be
 * NUL-terminated). Returns the heap table (free()) and its size, or null
 * with *outErr set: 1 malformed object, 2 no "strings" array, 3 malformed
 * array, 4 out of memory (*outSize holds the wanted size).
 */
u8 *langManifestBuildBankTable(const char *json, size_t len, size_t *outSize, s32 *outErr);

/*
 * Decodes the body of a JSON string (the bytes between its quotes, len of
 * them) into out (at least len + 1 bytes): escapes \b \f \n \r \t \" \\ \/;
 * \uXXXX as one byte for 1..255, two-byte UTF-8 up to 2,047, three-byte
 * above, "?" for 0 (surrogates are not paired); any other backslash is
 * copied. Returns the decoded length (out is NUL-terminated).
 */
size_t jsonDecodeString(const char *in, size_t len, char *out);

#ifdef __cplusplus
}
#endif

#endif
