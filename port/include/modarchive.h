#ifndef QV_MODARCHIVE_H
#define QV_MODARCHIVE_H
/*
 * ZIP archives: the reader (archives on disk and in memory), the writer
 * (temporary file moved over the target on finish), and the two one-shot
 * start-up modes "--bench-qvmod" and "--migrate-qvmod".
 *
 * Mod archives (".qvmod"), typed asset archives (".qvmesh", ".qvweapon" ...)
 * and archives nested inside them are plain ZIP files: stored or deflated
 * entries, 32-bit sizes and offsets, no ZIP64, no encryption.
 *
 * Buffers returned here are heap blocks the caller frees with free()
 * (sysMemFree is the same). Every failing operation sets the calling
 * thread's last error (modArchiveLastError); the reader and the writer log
 * nothing, callers report the code.
 *
 * Entry names are normalised before they are listed or compared: "\" turns
 * into "/", a trailing "/" is dropped, and names that are absolute, carry a
 * drive letter, an empty, "." or ".." segment are left out of the index, so
 * no listed name can leave the folder it is extracted into.
 */
#include <stdio.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODARCHIVE_PATH_MAX 1024     /* characters of a path or an entry name */
#define MODARCHIVE_MAX_ENTRIES 65535 /* written entries; the end record's u16 */
#define MODARCHIVE_COMMENT_MAX 65535

/* Error codes shared by the reader and the writer. */
#define MODARCHIVE_OK           0
#define MODARCHIVE_ERR_OPEN    -1 /* no path; file cannot be opened, sized or created; empty file */
#define MODARCHIVE_ERR_FORMAT  -2 /* not a usable archive or entry */
#define MODARCHIVE_ERR_NOTFOUND -3 /* entry not found, index out of range, missing argument */
#define MODARCHIVE_ERR_INFLATE -4 /* inflate/deflate failed, size or CRC-32 mismatch */
#define MODARCHIVE_ERR_NOMEM   -5 /* out of memory, or an entry above the size cap */
#define MODARCHIVE_ERR_IO      -6 /* seek, read, write, close or rename failed; writer aborted */
#define MODARCHIVE_ERR_NAME    -7 /* unsafe entry name (writer) */
#define MODARCHIVE_ERR_ZIP64   -8 /* ZIP64 escape values; 65535 entries already written */

// [SECTION] reader

typedef struct mod_archive_entry {
	const char *name;      /* into the names pool, normalised */
	u32 size_compressed;
	u32 size_uncompressed;
	u32 crc32;
	u32 lfh_offset;        /* offset of the local header in the file */
	u16 method;            /* 0 stored, 8 deflate */
	u32 data_limit;        /* the entry's data must end here: the next local header, the directory or the end */
} mod_archive_entry;

/* The result of a lookup in an archive held in memory. */
typedef struct mod_archive_mem_entry {
	u32 size_compressed;
	u32 size_uncompressed;
	u32 crc32;
	u32 lfh_offset;
	u16 method;
} mod_archive_mem_entry;

/*
 * An open archive. The file stays open until modArchiveClose. Extraction
 * takes the archive's own lock, so one archive may be read from several
 * threads (the archive VFS serves boot workers from shared mounts).
 */
typedef struct mod_archive_t {
	char path[MODARCHIVE_PATH_MAX + 1];
	FILE *fp;
	u32 file_size;
	s32 entry_count;
	mod_archive_entry *entries;
	char *names_pool;
	u32 names_pool_used;
	char *comment;         /* zero-terminated; "" when there is none */
	void *lock;            /* guards the file position */
	void *name_index;      /* hash index of the entry names, built at open */
	s64 pos;               /* the stream's file position when known, else -1; under the lock */
} mod_archive_t;

/* Returns non-zero to stop the walk; that value becomes the walk's result. */
typedef s32 (*mod_archive_mem_entry_cb)(const char *entryName, u32 uncompressedSize, void *user);
/*
 * The same walk with the whole record: every record with a safe name, usable
 * or not (usable: the records modArchiveMemForEachEntry delivers).
 */
typedef s32 (*mod_archive_mem_record_cb)(const char *entryName, const mod_archive_mem_entry *entry, s32 usable,
	void *user);

mod_archive_t *modArchiveOpen(const char *path);
void modArchiveClose(mod_archive_t *arc);
s32 modArchiveGetEntryCount(const mod_archive_t *arc);
const char *modArchiveGetEntryName(const mod_archive_t *arc, s32 idx);
u32 modArchiveGetEntrySize(const mod_archive_t *arc, s32 idx);
u32 modArchiveGetEntryCrc32(const mod_archive_t *arc, s32 idx);
const char *modArchiveGetPath(const mod_archive_t *arc);
const char *modArchiveGetComment(const mod_archive_t *arc);
/* Exact, case-sensitive; -1 when absent. */
s32 modArchiveFindEntry(const mod_archive_t *arc, const char *name);
/* Exactly the entry's bytes (no terminator); a size-0 entry gives one zero byte. */
void *modArchiveExtractAlloc(mod_archive_t *arc, s32 idx, u32 *outSize);
/*
 * The first maxBytes bytes of an entry (all of it, checked like the whole
 * extraction, when it is not longer); a partial read skips the CRC, so it
 * suits up-to-date probes, not integrity checks.
 */
void *modArchiveExtractPrefixAlloc(mod_archive_t *arc, s32 idx, u32 maxBytes, u32 *outSize);
/* Non-zero stops a stream; that value becomes its result. */
typedef s32 (*mod_archive_chunk_cb)(const u8 *chunk, u32 len, void *user);
/*
 * Hands an entry's bytes to cb in chunks of at most 64 KiB, inflating as it
 * goes: the memory used never depends on the entry's size. The stream
 * fails (an error code) as soon as it passes the declared size, and at the
 * end when its length or CRC-32 differ; otherwise 0, or cb's stop value.
 */
s32 modArchiveStreamEntry(mod_archive_t *arc, s32 idx, mod_archive_chunk_cb cb, void *user);
/* "mod.json", zero-terminated; outSize excludes the terminator. */
void *modArchiveReadManifest(mod_archive_t *arc, u32 *outSize);
s32 modArchiveSha256(const char *path, u8 *digest);
s32 modArchiveLastError(void);

/* Archives held in memory: nothing is copied, the bytes must outlive the call. */
void *modArchiveExtractMemAlloc(const void *archiveBytes, u32 archiveSize, const char *entryName, u32 *outSize);
s32 modArchiveMemForEachEntry(const void *archiveBytes, u32 archiveSize, mod_archive_mem_entry_cb cb, void *user);
s32 modArchiveMemFindForbiddenBinPayload(const void *archiveBytes, u32 archiveSize, char *outName, u32 outNameCap);
/* Walks every safe-named record (for callers that index the archive once). */
s32 modArchiveMemForEachRecord(const void *archiveBytes, u32 archiveSize, mod_archive_mem_record_cb cb, void *user);
/* Extracts one record found by a walk of the same bytes; the checks of modArchiveExtractMemAlloc. */
void *modArchiveExtractMemEntryAlloc(const void *archiveBytes, u32 archiveSize, const mod_archive_mem_entry *entry,
	u32 *outSize);

/*
 * The largest entry the reader inflates or copies, checked before anything
 * is allocated (a small archive must not force a 4 GiB allocation). Set from
 * "Mods.ArchiveEntryMaxMB" (default 512); larger entries fail with -5.
 */
u64 modArchiveGetEntryCapBytes(void);
void modArchiveSetEntryCapBytes(u64 bytes);

/* Inner operations, public for the path layer, the VFS and tests. */
s32 sanitiseEntryName(char *name, u32 len);       /* in place; 1 safe, 0 unsafe */
s32 memEntryNameHasForbiddenBinPayload(const char *name);
s32 walkMemCentralDirectory(const void *bytes, u32 size, const char *targetName,
	mod_archive_mem_entry *outEntry, char *outForbidden, u32 outForbiddenCap);

// [SECTION] writer

typedef struct mawritten_entry {
	char *name;
	u32 lfh_offset;
	u32 size_compressed;
	u32 size_uncompressed;
	u32 crc32;
	u16 method;
	u16 nameLen;
} mawritten_entry;

typedef struct mod_archive_writer_t {
	char finalPath[MODARCHIVE_PATH_MAX + 1];
	char tempPath[MODARCHIVE_PATH_MAX + 1 + 4];
	FILE *fp;
	u32 bytesWritten;
	mawritten_entry *entries;
	s32 entry_count;
	s32 entry_cap;
	char *comment;
	u32 commentLen;
	int aborted;
	int unnamed; /* fp is an unnamed file, named finalPath at finish */
} mod_archive_writer_t;

mod_archive_writer_t *modArchiveBegin(const char *path);
/* modArchiveBegin for a writer of many archives into one folder: a new
 * archive is written as an unnamed file and named at finish (no "<path>.tmp",
 * no rename); an existing one, or where the system has no unnamed files,
 * as modArchiveBegin does. The same bytes either way. */
mod_archive_writer_t *modArchiveBeginUnnamed(const char *path);
/* modArchiveBeginUnnamed without its look for path, for a writer that just
 * listed the folder and did not find it there: a name looked up in a folder
 * others are writing into waits for each of them. Should the archive be
 * there after all, finishing replaces it. */
mod_archive_writer_t *modArchiveBeginAbsent(const char *path);
s32 modArchiveAddFileMem(mod_archive_writer_t *w, const char *name, const void *data, u32 len);
s32 modArchiveAddFileDisk(mod_archive_writer_t *w, const char *name, const char *srcpath);
void modArchiveSetComment(mod_archive_writer_t *w, const char *comment);
s32 modArchiveFinish(mod_archive_writer_t *w);
void modArchiveAbort(mod_archive_writer_t *w);
/* Writer's name rule: 0 when the name may be written, -7 when not. */
s32 writerNameSafe(const char *name);

// [SECTION] one-shot modes

typedef struct bench_asset_t {
	const char *name;
	u32 size;
} bench_asset_t;

/*
 * Called by the entry right after fsInit: runs "--migrate-qvmod" or else
 * "--bench-qvmod" and ends the process with its status; returns at once
 * when neither option is given.
 */
void modArchiveRunBenchmark(void);
void runStandaloneMigration(void);
s32 writeSyntheticArchive(const char *outPath);
void fillSemiRandom(u8 *buf, u32 size, u32 seed);
/* The two modes' bodies: run and return the exit status instead of exiting. */
s32 modArchiveBenchRun(void);
s32 modArchiveMigrateRun(void);

#ifdef __cplusplus
}
#endif

#endif
