/*
 * Fast-cache stamps of the per-kind exporters.
 *
 * An exporter writes all its archives into one folder with one extension.
 * After a run without failures it records the folder's fingerprint (number
 * of archives, their total size and the newest modification time) in
 * ".qvextract-cache" there, under its kind label; the next boot skips the
 * whole run while the folder still has exactly that fingerprint. Adding,
 * removing, resizing or touching an archive makes the stamp stale; a new
 * kind label (a new output version) ignores every old stamp. Files that
 * begin with "." (the stamp itself) or have another extension never count.
 *
 * Stamp format, five lines:
 *   schema=qvasset-fast-v1-20260521
 *   kind=<label>
 *   count=<n>
 *   total_bytes=<n>
 *   latest_mtime=<seconds since 1970>
 */
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform.h"
#include "romextract.h"
#include "system.h"

#define QVCACHE_PATH_MAX 1024

namespace {

struct scan_ctx_t {
	const char *dir;
	const char *ext;
	size_t extLen;
	qvextract_dir_fingerprint_t fp;
	bool failed;
};

s32 s_scanEntry(const char *name, s32 type, void *user)
{
	(void)type;
	scan_ctx_t *ctx = (scan_ctx_t *)user;
	const size_t len = strlen(name);
	if (name[0] == '.' || len < ctx->extLen || strcmp(name + len - ctx->extLen, ctx->ext) != 0) {
		return 0;
	}
	char path[QVCACHE_PATH_MAX];
	const int n = snprintf(path, sizeof(path), "%s/%s", ctx->dir, name);
	const s64 size = n > 0 && n < (int)sizeof(path) ? platFileSize(path) : -1;
	const s64 mtime = size >= 0 ? platFileMTime(path) : -1;
	if (size < 0 || mtime < 0) {
		ctx->failed = true;
		return 1;
	}
	ctx->fp.count++;
	ctx->fp.total_bytes += (u64)size;
	if ((u64)mtime > ctx->fp.latest_mtime) {
		ctx->fp.latest_mtime = (u64)mtime;
	}
	return 0;
}

/* The folder's archives (not recursive); false when the folder or an archive cannot be read. */
bool s_scanDir(const char *dir, const char *ext, qvextract_dir_fingerprint_t *out)
{
	scan_ctx_t ctx = { dir, ext, strlen(ext), { 0, 0, 0 }, false };
	if (platDirList(dir, s_scanEntry, &ctx) < 0 || ctx.failed) {
		return false;
	}
	*out = ctx.fp;
	return true;
}

bool s_stampPath(const char *dir, char *out, size_t outSize)
{
	const int n = snprintf(out, outSize, "%s/%s", dir, QVEXTRACT_CACHE_NAME);
	return n > 0 && (size_t)n < outSize;
}

bool s_readStamp(const char *path, const char *kind, qvextract_dir_fingerprint_t *out)
{
	FILE *f = fopen(path, "rb");
	if (!f) {
		return false;
	}
	char schema[128] = "";
	char stampKind[512] = ""; // kinds run past 300 characters (the scenarios' tag)
	int count = 0;
	unsigned long long bytes = 0, mtime = 0;
	const int got = fscanf(f, "schema=%127s kind=%511s count=%d total_bytes=%llu latest_mtime=%llu", schema, stampKind,
			&count, &bytes, &mtime);
	fclose(f);
	if (got < 5 || strcmp(schema, QVEXTRACT_CACHE_SCHEMA) != 0 || strcmp(stampKind, kind) != 0) {
		return false;
	}
	out->count = count;
	out->total_bytes = bytes;
	out->latest_mtime = mtime;
	return true;
}

} // namespace

s32 romExtractQvFastCacheCanSkip(const char *kind, const char *outDir, const char *ext, s32 forceRewrite)
{
	if (forceRewrite || !kind || !outDir || !ext) {
		return 0;
	}
	char path[QVCACHE_PATH_MAX];
	qvextract_dir_fingerprint_t stamp, live;
	if (!s_stampPath(outDir, path, sizeof(path)) || !s_readStamp(path, kind, &stamp) || !s_scanDir(outDir, ext, &live)) {
		return 0;
	}
	if (live.count == stamp.count && live.total_bytes == stamp.total_bytes &&
			live.latest_mtime == stamp.latest_mtime && live.count > 0) {
		sysLogPrintf(LOG_NOTE, "romextract %s: fast-cache valid count=%d bytes=%llu", kind, live.count,
				(unsigned long long)live.total_bytes);
		return 1;
	}
	sysLogPrintf(LOG_NOTE,
			"romextract %s: fast-cache stale (stamp count=%d bytes=%llu mtime=%llu; live count=%d bytes=%llu mtime=%llu)",
			kind, stamp.count, (unsigned long long)stamp.total_bytes, (unsigned long long)stamp.latest_mtime,
			live.count, (unsigned long long)live.total_bytes, (unsigned long long)live.latest_mtime);
	return 0;
}

void romExtractQvFastCacheWrite(const char *kind, const char *outDir, const char *ext)
{
	char path[QVCACHE_PATH_MAX];
	qvextract_dir_fingerprint_t fp;
	if (!kind || !outDir || !ext || !s_scanDir(outDir, ext, &fp) || fp.count == 0 ||
			!s_stampPath(outDir, path, sizeof(path))) {
		return;
	}
	// A stamp that already records this fingerprint stays as it is: a start that changed nothing writes nothing.
	qvextract_dir_fingerprint_t old;
	if (s_readStamp(path, kind, &old) && old.count == fp.count && old.total_bytes == fp.total_bytes &&
			old.latest_mtime == fp.latest_mtime) {
		return;
	}
	char text[1024];
	const int n = snprintf(text, sizeof(text), "schema=%s\nkind=%s\ncount=%d\ntotal_bytes=%llu\nlatest_mtime=%llu\n",
			QVEXTRACT_CACHE_SCHEMA, kind, fp.count, (unsigned long long)fp.total_bytes,
			(unsigned long long)fp.latest_mtime);
	if (n <= 0 || n >= (int)sizeof(text) || platWriteFileAtomic(path, text, (size_t)n) != 0) {
		sysLogPrintf(LOG_WARNING, "romextract %s: could not write fast-cache stamp \"%s\"", kind, path);
	}
}
