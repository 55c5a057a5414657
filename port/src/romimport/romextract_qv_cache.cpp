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
 * The kind label is also each archive's format: a run seals every archive
 * of the folder with a sidecar holding its digest and the label (see
 * romExtractArchiveSeal). A stamp vouches for the folder only while every
 * archive has its sidecar, so archives it vouches for are never hashed.
 * When the stamp does not vouch, every sealed archive is checked against
 * its sidecar on the boot pool before the exporter runs: a damaged one is
 * quarantined, one of another format removed, and the exporter, finding
 * them missing, writes them again ("ROMEXTRACT.ARCHIVES.VERIFY: qvmesh
 * verified=.., corrected=.., outdated=.., unsealed=.., failed=..").
 *
 * A run with failures writes no stamp; it records instead, in
 * ".qvextract-failed" beside where the stamp would be, the fingerprints of
 * every folder it wrote or read (with their unsealed counts) and its rows.
 * A start that finds all of them as recorded would fail the same way, so it
 * repeats the recorded counts instead of running.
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

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "bootpool.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

#define QVCACHE_PATH_MAX 1024

namespace {

/* A folder's archives, listed first and then looked at on the boot pool: a folder holds thousands. */
struct scan_ctx_t {
	const char *dir;
	const char *ext;
	size_t extLen;
	std::vector<std::string> names;
	std::atomic<s32> count{0};
	std::atomic<u64> totalBytes{0};
	std::atomic<u64> latestMtime{0};
	std::atomic<bool> failed{false};
	std::atomic<s32> unsealed{0}; // archives without their sidecar
	std::vector<char> nonEmpty; // per name: the archive has bytes (each item writes its own)
};

s32 s_scanEntry(const char *name, s32 type, void *user)
{
	(void)type;
	scan_ctx_t *ctx = (scan_ctx_t *)user;
	const size_t len = strlen(name);
	if (name[0] != '.' && len >= ctx->extLen && strcmp(name + len - ctx->extLen, ctx->ext) == 0) {
		ctx->names.emplace_back(name);
	}
	return 0;
}

void s_scanItem(s32 i, void *arg)
{
	scan_ctx_t *ctx = (scan_ctx_t *)arg;
	if (ctx->failed.load(std::memory_order_relaxed)) {
		return;
	}
	char path[QVCACHE_PATH_MAX];
	const int n = snprintf(path, sizeof(path), "%s/%s", ctx->dir, ctx->names[(size_t)i].c_str());
	// One look at the file gives its size and time.
	plat_file_identity_t id;
	if (n <= 0 || n >= (int)sizeof(path) || platFileIdentity(path, &id) != 0 || id.size < 0 || id.mtime_ns < 0) {
		ctx->failed.store(true);
		return;
	}
	char sidecar[QVCACHE_PATH_MAX + 8];
	snprintf(sidecar, sizeof(sidecar), "%s.sha256", path);
	if (platFileSize(sidecar) < ROMEXTRACT_SIDECAR_LEN) {
		ctx->unsealed.fetch_add(1);
	}
	ctx->nonEmpty[(size_t)i] = id.size > 0 ? 1 : 0;
	ctx->count.fetch_add(1);
	ctx->totalBytes.fetch_add((u64)id.size);
	const u64 mtime = (u64)(id.mtime_ns / 1000000000LL);
	u64 seen = ctx->latestMtime.load();
	while (mtime > seen && !ctx->latestMtime.compare_exchange_weak(seen, mtime)) {
	}
}

/*
 * The folder's archives (not recursive); false when the folder or an archive
 * cannot be read. `present`, when given, gets the full paths of the archives
 * that have bytes.
 */
bool s_scanDir(const char *dir, const char *ext, qvextract_dir_fingerprint_t *out, s32 *unsealed = nullptr,
	std::vector<std::string> *present = nullptr)
{
	scan_ctx_t ctx;
	ctx.dir = dir;
	ctx.ext = ext;
	ctx.extLen = strlen(ext);
	if (platDirList(dir, s_scanEntry, &ctx) < 0) {
		return false;
	}
	ctx.nonEmpty.assign(ctx.names.size(), 0);
	bootPoolForRangeBlocking(0, (s32)ctx.names.size(), s_scanItem, &ctx);
	if (ctx.failed.load()) {
		return false;
	}
	out->count = ctx.count.load();
	out->total_bytes = ctx.totalBytes.load();
	out->latest_mtime = ctx.latestMtime.load();
	if (unsealed) {
		*unsealed = ctx.unsealed.load();
	}
	if (present) {
		present->clear();
		present->reserve(ctx.names.size());
		const size_t dirLen = strlen(dir);
		for (size_t i = 0; i < ctx.names.size(); i++) {
			if (ctx.nonEmpty[i]) {
				std::string path;
				path.reserve(dirLen + 1 + ctx.names[i].size());
				path.append(dir, dirLen).append(1, '/').append(ctx.names[i]);
				present->push_back(std::move(path));
			}
		}
	}
	return true;
}

// [SECTION] sidecars of the folder's archives

struct archive_pass_t {
	const char *kind;
	std::vector<std::string> paths;
	QvArchiveTally tally;
	std::vector<char> verified; // per path, when asked for: its check found it matching its sidecar
};

s32 s_listArchive(const char *name, s32 type, void *user)
{
	archive_pass_t *pass = (archive_pass_t *)user;
	if (type == PLAT_PATH_FILE) { // never a folder, never through a link
		pass->paths.emplace_back(name);
	}
	return 0;
}

/* The folder's archives as full paths, sorted; false when the folder cannot be listed. */
bool s_listArchives(const char *dir, const char *ext, archive_pass_t *pass)
{
	if (platDirList(dir, s_listArchive, pass) < 0) {
		return false;
	}
	const size_t extLen = strlen(ext);
	std::vector<std::string> kept;
	for (const std::string &name : pass->paths) {
		if (name[0] != '.' && name.size() >= extLen && name.compare(name.size() - extLen, extLen, ext) == 0) {
			kept.push_back(std::string(dir) + "/" + name);
		}
	}
	std::sort(kept.begin(), kept.end());
	pass->paths.swap(kept);
	return true;
}

void s_checkItem(s32 i, void *arg)
{
	archive_pass_t *pass = (archive_pass_t *)arg;
	const s32 state = pass->tally.record(romExtractArchiveCheck(pass->paths[(size_t)i].c_str(), pass->kind));
	if (!pass->verified.empty()) {
		pass->verified[(size_t)i] = state == ROMEXTRACT_ARCHIVE_VERIFIED ? 1 : 0;
	}
}

void s_sealItem(s32 i, void *arg)
{
	archive_pass_t *pass = (archive_pass_t *)arg;
	if (romExtractArchiveSeal(pass->paths[(size_t)i].c_str(), pass->kind) < 0) {
		pass->tally.record(ROMEXTRACT_ARCHIVE_FAILED);
	}
}

/*
 * Checks every archive of the folder against its sidecar on the boot pool;
 * the number corrected. `verified`, when given, gets the file names of those
 * that matched, in the listing's (sorted) order.
 */
s32 s_verifyArchives(const char *kind, const char *dir, const char *ext, std::vector<std::string> *verified = nullptr)
{
	archive_pass_t pass;
	pass.kind = kind;
	if (!s_listArchives(dir, ext, &pass) || pass.paths.empty()) {
		return 0;
	}
	if (verified) {
		pass.verified.assign(pass.paths.size(), 0);
	}
	bootPoolForRangeBlocking(0, (s32)pass.paths.size(), s_checkItem, &pass);
	romExtractQvArchiveTallyLog(ext[0] == '.' ? ext + 1 : ext, pass.tally);
	for (size_t i = 0; verified && i < pass.paths.size(); i++) {
		if (pass.verified[i]) {
			verified->push_back(pass.paths[i].substr(pass.paths[i].rfind('/') + 1));
		}
	}
	return pass.tally.outcome[ROMEXTRACT_ARCHIVE_CORRECTED].load();
}

/* Seals every archive of the folder as it is now; false when one could not be sealed. */
bool s_sealArchives(const char *kind, const char *dir, const char *ext)
{
	archive_pass_t pass;
	pass.kind = kind;
	if (!s_listArchives(dir, ext, &pass)) {
		return false;
	}
	bootPoolForRangeBlocking(0, (s32)pass.paths.size(), s_sealItem, &pass);
	return pass.tally.outcome[ROMEXTRACT_ARCHIVE_FAILED].load() == 0;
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

void romExtractQvArchiveTallyLog(const char *name, const QvArchiveTally &tally)
{
	s32 checked = 0;
	for (const std::atomic<s32> &o : tally.outcome) {
		checked += o.load();
	}
	checked -= tally.outcome[ROMEXTRACT_ARCHIVE_ABSENT].load();
	if (checked <= 0) {
		return;
	}
	const s32 corrected = tally.outcome[ROMEXTRACT_ARCHIVE_CORRECTED].load();
	sysLogPrintf(corrected > 0 ? LOG_WARNING : LOG_NOTE,
			"ROMEXTRACT.ARCHIVES.VERIFY: %s verified=%d, corrected=%d, outdated=%d, unsealed=%d, failed=%d", name,
			tally.outcome[ROMEXTRACT_ARCHIVE_VERIFIED].load(), corrected,
			tally.outcome[ROMEXTRACT_ARCHIVE_OUTDATED].load(), tally.outcome[ROMEXTRACT_ARCHIVE_UNSEALED].load(),
			tally.outcome[ROMEXTRACT_ARCHIVE_FAILED].load());
}

bool romExtractQvArchiveVouched(const char *fullPath, const char *format, QvArchiveTally *tally,
		bool (*current)(const char *fullPath))
{
	const s32 state = tally->record(romExtractArchiveCheck(fullPath, format));
	if (state == ROMEXTRACT_ARCHIVE_VERIFIED) {
		return true;
	}
	if (state != ROMEXTRACT_ARCHIVE_UNSEALED || !current(fullPath)) {
		return false;
	}
	romExtractArchiveSeal(fullPath, format);
	return true;
}

s32 romExtractQvFastCacheVouches(const char *kind, const char *outDir, const char *ext)
{
	char path[QVCACHE_PATH_MAX];
	qvextract_dir_fingerprint_t stamp, live;
	s32 unsealed = 0;
	return kind && outDir && ext && s_stampPath(outDir, path, sizeof(path)) && s_readStamp(path, kind, &stamp) &&
			s_scanDir(outDir, ext, &live, &unsealed) && live.count == stamp.count &&
			live.total_bytes == stamp.total_bytes && live.latest_mtime == stamp.latest_mtime && live.count > 0 &&
			unsealed == 0;
}

s32 romExtractQvFastCacheCanSkip(const char *kind, const char *outDir, const char *ext, s32 forceRewrite)
{
	return romExtractQvFastCacheCanSkipListed(kind, outDir, ext, forceRewrite, nullptr);
}

namespace {

s32 s_canSkip(const char *kind, const char *outDir, const char *ext, s32 forceRewrite, std::vector<std::string> *present,
		std::vector<std::string> *verified)
{
	if (present) {
		present->clear();
	}
	if (verified) {
		verified->clear();
	}
	if (forceRewrite || !kind || !outDir || !ext) {
		return 0;
	}
	char path[QVCACHE_PATH_MAX];
	qvextract_dir_fingerprint_t stamp, live;
	s32 unsealed = 0;
	if (!s_stampPath(outDir, path, sizeof(path)) || !s_readStamp(path, kind, &stamp) ||
			!s_scanDir(outDir, ext, &live, &unsealed, present)) {
		s_verifyArchives(kind, outDir, ext, verified);
		return 0;
	}
	if (live.count == stamp.count && live.total_bytes == stamp.total_bytes &&
			live.latest_mtime == stamp.latest_mtime && live.count > 0 && unsealed == 0) {
		sysLogPrintf(LOG_NOTE, "romextract %s: fast-cache valid count=%d bytes=%llu", kind, live.count,
				(unsigned long long)live.total_bytes);
		return 1;
	}
	if (present) {
		present->clear(); // the stamp does not vouch for them
	}
	sysLogPrintf(LOG_NOTE,
			"romextract %s: fast-cache stale (stamp count=%d bytes=%llu mtime=%llu; live count=%d bytes=%llu mtime=%llu "
			"unsealed=%d)",
			kind, stamp.count, (unsigned long long)stamp.total_bytes, (unsigned long long)stamp.latest_mtime,
			live.count, (unsigned long long)live.total_bytes, (unsigned long long)live.latest_mtime, unsealed);
	s_verifyArchives(kind, outDir, ext, verified);
	return 0;
}

} // namespace

s32 romExtractQvFastCacheCanSkipListed(const char *kind, const char *outDir, const char *ext, s32 forceRewrite,
	std::vector<std::string> *present)
{
	return s_canSkip(kind, outDir, ext, forceRewrite, present, nullptr);
}

s32 romExtractQvFastCacheCanSkipVerified(const char *kind, const char *outDir, const char *ext, s32 forceRewrite,
	std::vector<std::string> *verified)
{
	return s_canSkip(kind, outDir, ext, forceRewrite, nullptr, verified);
}

void romExtractQvFastCacheSeal(const char *kind, const char *outDir, const char *ext)
{
	if (kind && outDir && ext) {
		s_sealArchives(kind, outDir, ext);
	}
}

s32 romExtractQvFastCacheSealOthers(const char *kind, const char *outDir, const char *ext, const char *const *sealed,
		s32 count)
{
	archive_pass_t pass;
	pass.kind = kind;
	if (!kind || !outDir || !ext || !s_listArchives(outDir, ext, &pass)) {
		return 0;
	}
	std::vector<std::string> others;
	for (const std::string &path : pass.paths) {
		const char *name = path.c_str() + path.rfind('/') + 1;
		bool done = false;
		for (s32 i = 0; i < count && !done; i++) {
			done = sealed[i] && strcmp(sealed[i], name) == 0;
		}
		if (!done) {
			others.push_back(path);
		}
	}
	pass.paths.swap(others);
	bootPoolForRangeBlocking(0, (s32)pass.paths.size(), s_sealItem, &pass);
	return pass.tally.outcome[ROMEXTRACT_ARCHIVE_FAILED].load() == 0;
}

void romExtractQvFastCacheWrite(const char *kind, const char *outDir, const char *ext)
{
	romExtractQvFastCacheWriteAfter(kind, outDir, ext, 0);
}

void romExtractQvFastCacheWriteAfter(const char *kind, const char *outDir, const char *ext, s32 writersSealedAll)
{
	char path[QVCACHE_PATH_MAX];
	qvextract_dir_fingerprint_t fp;
	if (!kind || !outDir || !ext) {
		return;
	}
	// Archives their writers sealed a moment ago need no second reading; a
	// folder that still holds one without its sidecar is sealed whole.
	s32 unsealed = 1;
	if (writersSealedAll && !s_scanDir(outDir, ext, &fp, &unsealed)) {
		return;
	}
	if (unsealed != 0 && !s_sealArchives(kind, outDir, ext)) {
		return; // an unsealed archive keeps the stamp from vouching anyway
	}
	if ((unsealed != 0 && !s_scanDir(outDir, ext, &fp)) || fp.count == 0 || !s_stampPath(outDir, path, sizeof(path))) {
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
	// Whole or absent, never synced: the archives it vouches for are not synced either, so a sync bought no
	// safety, only a wait on the disk at every start that writes one. A stamp lost in a crash costs one check.
	if (n <= 0 || n >= (int)sizeof(text) || platWriteFileAtomicUnsynced(path, text, (size_t)n) != 0) {
		sysLogPrintf(LOG_WARNING, "romextract %s: could not write fast-cache stamp \"%s\"", kind, path);
	}
}

// [SECTION] remembered failures

namespace {

#define QVEXTRACT_FAILED_SCHEMA "qvasset-failed-v1"

/* What a failing run saw, as text; false when a folder cannot be read. */
bool s_failureKey(const char *kind, const char *const *dirs, const char *const *exts, s32 n, const char *rows,
		std::string *out)
{
	*out = std::string("schema=" QVEXTRACT_FAILED_SCHEMA "\nkind=") + kind + "\nrows=" + rows + "\n";
	for (s32 i = 0; i < n; i++) {
		qvextract_dir_fingerprint_t fp;
		s32 unsealed = 0;
		if (!s_scanDir(dirs[i], exts[i], &fp, &unsealed)) {
			return false;
		}
		char line[128];
		snprintf(line, sizeof(line), "folder%d=%d,%llu,%llu,%d\n", (int)i, fp.count, (unsigned long long)fp.total_bytes,
				(unsigned long long)fp.latest_mtime, (int)unsealed);
		*out += line;
	}
	return true;
}

bool s_failurePath(const char *dir, char *out, size_t outSize)
{
	const int n = snprintf(out, outSize, "%s/%s", dir, QVEXTRACT_FAILED_NAME);
	return n > 0 && (size_t)n < outSize;
}

} // namespace

s32 romExtractQvFailureRecall(const char *kind, const char *const *dirs, const char *const *exts, s32 n,
		const char *rows, char *result, size_t resultSize)
{
	char path[QVCACHE_PATH_MAX];
	std::string key;
	if (!kind || !dirs || !exts || n <= 0 || !rows || !result || resultSize == 0 ||
			!s_failurePath(dirs[0], path, sizeof(path))) {
		return 0;
	}
	FILE *f = fopen(path, "rb");
	if (!f) {
		return 0;
	}
	char text[2048];
	const size_t got = fread(text, 1, sizeof(text) - 1, f);
	fclose(f);
	text[got] = '\0';
	if (!s_failureKey(kind, dirs, exts, n, rows, &key) || key.size() >= got ||
			memcmp(text, key.data(), key.size()) != 0 || strncmp(text + key.size(), "result=", 7) != 0) {
		return 0;
	}
	const char *value = text + key.size() + 7;
	const char *end = strchr(value, '\n');
	if (!end || (size_t)(end - value) >= resultSize) {
		return 0;
	}
	memcpy(result, value, (size_t)(end - value));
	result[end - value] = '\0';
	return 1;
}

void romExtractQvFailureRemember(const char *kind, const char *const *dirs, const char *const *exts, s32 n,
		const char *rows, const char *result)
{
	char path[QVCACHE_PATH_MAX];
	std::string key;
	if (!kind || !dirs || !exts || n <= 0 || !rows || !result || strchr(result, '\n') ||
			!s_failurePath(dirs[0], path, sizeof(path)) || !s_failureKey(kind, dirs, exts, n, rows, &key)) {
		return;
	}
	key += std::string("result=") + result + "\n";
	if (platWriteFileAtomic(path, key.data(), key.size()) != 0) {
		sysLogPrintf(LOG_WARNING, "romextract %s: could not record the run's failures in \"%s\"", kind, path);
	}
}

void romExtractQvFailureForget(const char *firstDir)
{
	char path[QVCACHE_PATH_MAX];
	if (firstDir && s_failurePath(firstDir, path, sizeof(path)) && platFileSize(path) >= 0) {
		platRemove(path);
	}
}
