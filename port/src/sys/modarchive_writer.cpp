/*
 * ZIP archive writer.
 *
 * Every ZIP the program produces goes through here. A writer streams each
 * entry's local header, name and data into "<target>.tmp" as it is added,
 * keeping a small record per entry; finishing appends the central directory
 * and the end record and renames the temporary file over the target in one
 * step, so readers of an older archive see either the old or the new file,
 * never a partial one. Abort, and any failure on the way, deletes the
 * temporary file and leaves the target untouched.
 *
 * Each entry is deflated in memory in one pass and stored instead when that
 * does not make it smaller. Sizes and offsets are 32-bit (no ZIP64): an add
 * that would push the archive past 4 GiB is refused before anything is
 * written, and an archive holds at most 65535 entries.
 */
#include "modarchive.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "modarchive_internal.h"
#include "platform.h"

#define SIG_LFH  0x04034B50u
#define SIG_CDH  0x02014B50u
#define SIG_EOCD 0x06054B50u
#define LFH_SIZE 30u
#define CDH_SIZE 46u
#define EOCD_SIZE 22u
#define ZIP_VERSION 20

static void setError(s32 code)
{
	modArchiveSetLastError(code);
}

static void writeU16LE(u8 *p, u16 v)
{
	p[0] = (u8)v;
	p[1] = (u8)(v >> 8);
}

static void writeU32LE(u8 *p, u32 v)
{
	p[0] = (u8)v;
	p[1] = (u8)(v >> 8);
	p[2] = (u8)(v >> 16);
	p[3] = (u8)(v >> 24);
}

static bool s_isAsciiLetter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

s32 writerNameSafe(const char *name)
{
	if (!name || !name[0] || name[0] == '/' || name[0] == '\\') {
		return MODARCHIVE_ERR_NAME;
	}
	if (s_isAsciiLetter(name[0]) && name[1] == ':') {
		return MODARCHIVE_ERR_NAME;
	}
	if (strchr(name, '\\') || strlen(name) > 0xFFFF) {
		return MODARCHIVE_ERR_NAME;
	}
	const char *seg = name;
	for (const char *p = name;; p++) {
		if (*p != '/' && *p != '\0') {
			continue;
		}
		size_t len = (size_t)(p - seg);
		if (len == 0 && *p == '/') {
			return MODARCHIVE_ERR_NAME; // a//b
		}
		if (len == 2 && seg[0] == '.' && seg[1] == '.') {
			return MODARCHIVE_ERR_NAME;
		}
		if (*p == '\0') {
			break;
		}
		seg = p + 1;
	}
	return MODARCHIVE_OK;
}

static s32 writerGrowEntries(mod_archive_writer_t *w)
{
	if (w->entry_count < w->entry_cap) {
		return MODARCHIVE_OK;
	}
	s32 cap = w->entry_cap ? w->entry_cap * 2 : 16;
	mawritten_entry *grown = (mawritten_entry *)realloc(w->entries, (size_t)cap * sizeof(mawritten_entry));
	if (!grown) {
		return MODARCHIVE_ERR_NOMEM;
	}
	w->entries = grown;
	w->entry_cap = cap;
	return MODARCHIVE_OK;
}

/* Writes all of data; a short write marks the writer aborted. */
static s32 writerWrite(mod_archive_writer_t *w, const void *data, u32 len)
{
	if (len > 0 && fwrite(data, 1, len, w->fp) != len) {
		w->aborted = 1;
		return MODARCHIVE_ERR_IO;
	}
	w->bytesWritten += len;
	return MODARCHIVE_OK;
}

static void s_freeWriter(mod_archive_writer_t *w)
{
	for (s32 i = 0; i < w->entry_count; i++) {
		free(w->entries[i].name);
	}
	free(w->entries);
	free(w->comment);
	free(w);
}

mod_archive_writer_t *modArchiveBegin(const char *path)
{
	if (!path || !path[0] || strlen(path) > MODARCHIVE_PATH_MAX) {
		setError(MODARCHIVE_ERR_OPEN);
		return nullptr;
	}
	mod_archive_writer_t *w = (mod_archive_writer_t *)calloc(1, sizeof(mod_archive_writer_t));
	if (!w) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	snprintf(w->finalPath, sizeof(w->finalPath), "%s", path);
	snprintf(w->tempPath, sizeof(w->tempPath), "%s.tmp", path);
	w->fp = fopen(w->tempPath, "wb");
	if (!w->fp) {
		free(w);
		setError(MODARCHIVE_ERR_OPEN);
		return nullptr;
	}
	setError(MODARCHIVE_OK);
	return w;
}

mod_archive_writer_t *modArchiveBeginUnnamed(const char *path)
{
	if (!path || !path[0] || strlen(path) > MODARCHIVE_PATH_MAX || platFileSize(path) >= 0) {
		return modArchiveBegin(path);
	}
	return modArchiveBeginAbsent(path);
}

mod_archive_writer_t *modArchiveBeginAbsent(const char *path)
{
	if (!path || !path[0] || strlen(path) > MODARCHIVE_PATH_MAX) {
		return modArchiveBegin(path);
	}
	const int fd = platOpenUnnamedBeside(path);
	FILE *fp = fd >= 0 ? fdopen(fd, "wb") : nullptr;
	if (!fp) {
		if (fd >= 0) {
			platClose(fd);
		}
		return modArchiveBegin(path);
	}
	mod_archive_writer_t *w = (mod_archive_writer_t *)calloc(1, sizeof(mod_archive_writer_t));
	if (!w) {
		fclose(fp);
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	snprintf(w->finalPath, sizeof(w->finalPath), "%s", path);
	snprintf(w->tempPath, sizeof(w->tempPath), "%s.tmp", path);
	w->fp = fp;
	w->unnamed = 1;
	setError(MODARCHIVE_OK);
	return w;
}

/*
 * One deflate state a thread, reset between entries: setting one up costs
 * more than deflating a small entry (an export writes thousands of small
 * archives), and a reset stream writes the same bytes as a new one.
 */
struct DeflateState {
	z_stream zs;
	bool ready = false;
	~DeflateState()
	{
		if (ready) {
			deflateEnd(&zs);
		}
	}
};

/* Raw deflate of the whole input in one call; *out is null when stored is as small. */
static s32 s_deflate(const void *data, u32 len, u8 **out, u32 *outLen)
{
	*out = nullptr;
	uLong bound = compressBound(len);
	u8 *buf = (u8 *)malloc(bound);
	if (!buf) {
		return MODARCHIVE_ERR_NOMEM;
	}
	static thread_local DeflateState t_State;
	z_stream &zs = t_State.zs;
	if (!t_State.ready) {
		memset(&zs, 0, sizeof(zs));
		if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
			free(buf);
			return MODARCHIVE_ERR_INFLATE;
		}
		t_State.ready = true;
	} else if (deflateReset(&zs) != Z_OK) {
		free(buf);
		return MODARCHIVE_ERR_INFLATE;
	}
	zs.next_in = (Bytef *)data;
	zs.avail_in = len;
	zs.next_out = buf;
	zs.avail_out = (uInt)bound;
	int ret = deflate(&zs, Z_FINISH);
	uLong produced = zs.total_out;
	if (ret != Z_STREAM_END) {
		free(buf);
		return MODARCHIVE_ERR_INFLATE;
	}
	if (produced < len) {
		*out = buf;
		*outLen = (u32)produced;
	} else {
		free(buf);
	}
	return MODARCHIVE_OK;
}

s32 modArchiveAddFileMem(mod_archive_writer_t *w, const char *name, const void *data, u32 len)
{
	if (!w || w->aborted || (len > 0 && !data)) {
		return MODARCHIVE_ERR_IO;
	}
	if (writerNameSafe(name) != MODARCHIVE_OK) {
		return MODARCHIVE_ERR_NAME;
	}
	if (w->entry_count >= MODARCHIVE_MAX_ENTRIES) {
		return MODARCHIVE_ERR_ZIP64;
	}
	if (writerGrowEntries(w) != MODARCHIVE_OK) {
		return MODARCHIVE_ERR_NOMEM;
	}
	u32 crc = (u32)crc32(0L, (const Bytef *)data, len);
	u8 *packed = nullptr;
	u32 packedLen = 0;
	if (len > 0) {
		s32 rc = s_deflate(data, len, &packed, &packedLen);
		if (rc != MODARCHIVE_OK) {
			return rc;
		}
	}
	u16 method = packed ? 8 : 0;
	u32 csize = packed ? packedLen : len;
	u16 nameLen = (u16)strlen(name);

	// Offsets are 32-bit: refuse what would wrap them rather than write a
	// corrupt archive (the directory adds its own share at finish).
	u64 after = (u64)w->bytesWritten + LFH_SIZE + nameLen + csize;
	if (after > 0xFFFFFFFFull) {
		free(packed);
		return MODARCHIVE_ERR_ZIP64;
	}

	u8 lfh[LFH_SIZE];
	writeU32LE(lfh + 0, SIG_LFH);
	writeU16LE(lfh + 4, ZIP_VERSION);
	writeU16LE(lfh + 6, 0);
	writeU16LE(lfh + 8, method);
	writeU16LE(lfh + 10, 0);
	writeU16LE(lfh + 12, 0);
	writeU32LE(lfh + 14, crc);
	writeU32LE(lfh + 18, csize);
	writeU32LE(lfh + 22, len);
	writeU16LE(lfh + 26, nameLen);
	writeU16LE(lfh + 28, 0);

	u32 offset = w->bytesWritten;
	s32 rc = writerWrite(w, lfh, LFH_SIZE);
	if (rc == MODARCHIVE_OK) {
		rc = writerWrite(w, name, nameLen);
	}
	if (rc == MODARCHIVE_OK) {
		rc = writerWrite(w, packed ? packed : data, csize);
	}
	free(packed);
	if (rc != MODARCHIVE_OK) {
		return rc;
	}
	char *copy = strdup(name);
	if (!copy) {
		w->aborted = 1; // the bytes are in the file but the directory cannot list them
		return MODARCHIVE_ERR_NOMEM;
	}
	mawritten_entry *e = &w->entries[w->entry_count++];
	e->name = copy;
	e->lfh_offset = offset;
	e->size_compressed = csize;
	e->size_uncompressed = len;
	e->crc32 = crc;
	e->method = method;
	e->nameLen = nameLen;
	return MODARCHIVE_OK;
}

s32 modArchiveAddFileDisk(mod_archive_writer_t *w, const char *name, const char *srcpath)
{
	if (!w || !name || !srcpath) {
		return MODARCHIVE_ERR_IO;
	}
	FILE *f = fopen(srcpath, "rb");
	if (!f) {
		return MODARCHIVE_ERR_OPEN;
	}
	long size = -1;
	if (fseek(f, 0, SEEK_END) == 0) {
		size = ftell(f);
	}
	if (size < 0 || (unsigned long)size > 0xFFFFFFFFul || fseek(f, 0, SEEK_SET) != 0) {
		fclose(f);
		return MODARCHIVE_ERR_OPEN;
	}
	u8 *buf = (u8 *)malloc(size > 0 ? (size_t)size : 1);
	if (!buf) {
		fclose(f);
		return MODARCHIVE_ERR_NOMEM;
	}
	size_t got = size > 0 ? fread(buf, 1, (size_t)size, f) : 0;
	fclose(f);
	if (got != (size_t)size) {
		free(buf);
		return MODARCHIVE_ERR_IO;
	}
	s32 rc = modArchiveAddFileMem(w, name, buf, (u32)size);
	free(buf);
	return rc;
}

void modArchiveSetComment(mod_archive_writer_t *w, const char *comment)
{
	if (!w) {
		return;
	}
	free(w->comment);
	w->comment = nullptr;
	w->commentLen = 0;
	if (!comment || !comment[0]) {
		return;
	}
	size_t len = strlen(comment);
	if (len > MODARCHIVE_COMMENT_MAX) {
		len = MODARCHIVE_COMMENT_MAX;
	}
	w->comment = (char *)malloc(len);
	if (w->comment) {
		memcpy(w->comment, comment, len);
		w->commentLen = (u32)len;
	}
}

void modArchiveAbort(mod_archive_writer_t *w)
{
	if (!w) {
		return;
	}
	if (w->fp) {
		fclose(w->fp);
	}
	if (!w->unnamed) {
		platRemove(w->tempPath); // an unnamed file is gone once closed
	}
	s_freeWriter(w);
}

static s32 s_failFinish(mod_archive_writer_t *w)
{
	modArchiveAbort(w);
	setError(MODARCHIVE_ERR_IO);
	return MODARCHIVE_ERR_IO;
}

s32 modArchiveFinish(mod_archive_writer_t *w)
{
	if (!w) {
		setError(MODARCHIVE_ERR_IO);
		return MODARCHIVE_ERR_IO;
	}
	if (w->aborted) {
		return s_failFinish(w);
	}
	u64 cdBytes = 0;
	for (s32 i = 0; i < w->entry_count; i++) {
		cdBytes += CDH_SIZE + w->entries[i].nameLen;
	}
	if ((u64)w->bytesWritten + cdBytes + EOCD_SIZE + w->commentLen > 0xFFFFFFFFull) {
		return s_failFinish(w);
	}
	u32 cdOffset = w->bytesWritten;
	for (s32 i = 0; i < w->entry_count; i++) {
		const mawritten_entry *e = &w->entries[i];
		u8 cdh[CDH_SIZE];
		writeU32LE(cdh + 0, SIG_CDH);
		writeU16LE(cdh + 4, ZIP_VERSION);
		writeU16LE(cdh + 6, ZIP_VERSION);
		writeU16LE(cdh + 8, 0);
		writeU16LE(cdh + 10, e->method);
		writeU16LE(cdh + 12, 0);
		writeU16LE(cdh + 14, 0);
		writeU32LE(cdh + 16, e->crc32);
		writeU32LE(cdh + 20, e->size_compressed);
		writeU32LE(cdh + 24, e->size_uncompressed);
		writeU16LE(cdh + 28, e->nameLen);
		writeU16LE(cdh + 30, 0);
		writeU16LE(cdh + 32, 0);
		writeU16LE(cdh + 34, 0);
		writeU16LE(cdh + 36, 0);
		writeU32LE(cdh + 38, 0);
		writeU32LE(cdh + 42, e->lfh_offset);
		if (writerWrite(w, cdh, CDH_SIZE) != MODARCHIVE_OK || writerWrite(w, e->name, e->nameLen) != MODARCHIVE_OK) {
			return s_failFinish(w);
		}
	}
	u8 eocd[EOCD_SIZE];
	writeU32LE(eocd + 0, SIG_EOCD);
	writeU16LE(eocd + 4, 0);
	writeU16LE(eocd + 6, 0);
	writeU16LE(eocd + 8, (u16)w->entry_count);
	writeU16LE(eocd + 10, (u16)w->entry_count);
	writeU32LE(eocd + 12, w->bytesWritten - cdOffset);
	writeU32LE(eocd + 16, cdOffset);
	writeU16LE(eocd + 20, (u16)w->commentLen);
	if (writerWrite(w, eocd, EOCD_SIZE) != MODARCHIVE_OK || writerWrite(w, w->comment, w->commentLen) != MODARCHIVE_OK) {
		return s_failFinish(w);
	}
	if (w->unnamed) {
		// Every byte is flushed before the name is given: the named file is whole.
		const bool named = fflush(w->fp) == 0 && platLinkUnnamed(fileno(w->fp), w->finalPath, 0) == 0;
		fclose(w->fp);
		w->fp = nullptr;
		if (!named) {
			return s_failFinish(w);
		}
		s_freeWriter(w);
		setError(MODARCHIVE_OK);
		return MODARCHIVE_OK;
	}
	s32 closeFailed = fclose(w->fp) != 0;
	w->fp = nullptr;
	if (closeFailed || platRename(w->tempPath, w->finalPath) != 0) {
		return s_failFinish(w);
	}
	s_freeWriter(w);
	setError(MODARCHIVE_OK);
	return MODARCHIVE_OK;
}
