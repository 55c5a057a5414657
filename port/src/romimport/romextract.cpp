/*
 * First-start extraction and verification.
 *
 * Before the ROM image is released, every ROM file and every placed segment
 * is written under the data directory, each with a sidecar holding its
 * SHA-256 as 64 lower-case hex digits and a line feed:
 *   data/ntsc-final/files/<name>.bin (or G_<number>.bin)  the stored bytes
 *   data/ntsc-final/segs/<segment>.bin                     converted segment
 *   <data file>.sha256                                     the sidecar
 *   data/_quarantine/ntsc-final/<time>_<name>             set aside copies
 * Files are written from the image's own bytes (never from a loose override
 * or a mod), so what is on disk always describes the ROM. A copy that
 * already exists with the right size is not rewritten; verification, on
 * every start, hashes each copy: a copy that no longer matches its sidecar
 * is moved to quarantine and written again from the image. A copy without
 * a valid sidecar is compared with the image's bytes, never trusted: equal,
 * it gets its sidecar (baselined); different, it is quarantined and
 * rewritten like any mismatch. Only a rewrite of the whole file counts as
 * corrected. Quarantine names carry the time and a counter, so two copies
 * of one base name set aside in the same second both survive. Outcomes are
 * summed into the boot integrity report; toasts for the GUI are queued and
 * handed over once it runs.
 *
 * Order on the boot job: romExtractAllFiles, romExtractVerifyAll,
 * romExtractAllSegments, romExtractVerifyAllSegments,
 * romExtractEmitBootIntegrityReport; romExtractToastDrain later runs on the
 * main thread. Each pass fans its files or segments out on the boot pool,
 * every number or segment to exactly one thread; existence checks, reads
 * (plain descriptors, no stream locks), hashing and writes all happen on
 * the workers. Outcomes that must appear in order (segment toasts) are
 * gathered per index and emitted after the pass.
 *
 * A copy that replaces an existing file is written to a temporary name and
 * renamed into place; a first copy goes straight to its name (a partial one
 * left by a crash has the wrong size and is replaced on the next start).
 * No failure here ends the process: each is a warning line and a counter.
 *
 * The typed archives the exporters write (meshes, weapons, animations,
 * textures, ...) carry the same sidecar with one more line, the format
 * label of the exporter that wrote them. romExtractArchiveCheck judges an
 * archive by it with the same digest and the same quarantine: damaged, it
 * is set aside and counted corrected; of another format, it is removed;
 * either way its exporter writes it again. The fast cache decides when
 * that check runs (romextract_qv_cache.cpp).
 *
 * Index:
 *   [SECTION] paths and names
 *   [SECTION] hashing, writing and sidecars
 *   [SECTION] quarantine
 *   [SECTION] toasts
 *   [SECTION] typed archives
 *   [SECTION] writing files
 *   [SECTION] verifying files
 *   [SECTION] segments
 *   [SECTION] the integrity report
 */
#include "romextract.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "platform.h"
#include "romdata.h"
#include "romimport_svc.h"
#include "sha256.h"
#include "system.h"

#define ROMEXTRACT_MAX_FILES 2048
#define ROMEXTRACT_PROGRESS_STEP 32
#define ROMEXTRACT_THREAD_EVENTS 32
#define ROMEXTRACT_BATCH_EVENTS 256
#define ROMEXTRACT_NAME_MAX 127
#define ROMEXTRACT_QUARANTINE_TRIES 10000

static std::atomic<s32> s_BootstrapDepth{0};
static std::atomic<s32> s_AggValidated{0};
static std::atomic<s32> s_AggRecovered{0};
static std::atomic<s32> s_AggUnrecoverable{0};
static std::atomic<s32> s_AggReportEmitted{0};
static std::atomic<u32> s_QuarantineSeq{0};

/* A folder's entries and their types, read once before a pass. */
struct dir_listing_t {
	bool listed = false;
	std::string dirFull;
	std::unordered_map<std::string, s32> types;
};

static std::mutex s_ToastMutex;
static romextract_deferred_toast_t s_BootToasts[ROMEXTRACT_MAX_BOOT_TOASTS];
static s32 s_NumBootToasts = 0;
static s32 s_PerFileToastsEmitted = 0;

// [SECTION] paths and names

void romExtractSanitizeName(const char *name, char *out, s32 outLen)
{
	if (!out || outLen <= 0) {
		return;
	}
	s32 n = 0;
	for (; name && name[n] && n < ROMEXTRACT_NAME_MAX && n < outLen - 1; n++) {
		const char c = name[n];
		const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
				c == '.' || c == '_';
		out[n] = keep ? c : '_';
	}
	out[n] = '\0';
}

s32 romExtractBuildRelPath(s32 fileNum, char *out, s32 outLen)
{
	const char *name = romdataFileGetName(fileNum);
	if (name && name[0]) {
		char clean[ROMEXTRACT_NAME_MAX + 1];
		romExtractSanitizeName(name, clean, sizeof(clean));
		return snprintf(out, (size_t)outLen, "data/%s/files/%s.bin", ROM_VERSION_DIR, clean);
	}
	return snprintf(out, (size_t)outLen, "data/%s/files/G_%04x.bin", ROM_VERSION_DIR, (u32)fileNum);
}

s32 romExtractBuildSegRelPath(const char *segName, char *out, s32 outLen)
{
	char clean[ROMEXTRACT_NAME_MAX + 1];
	romExtractSanitizeName(segName, clean, sizeof(clean));
	return snprintf(out, (size_t)outLen, "data/%s/segs/%s.bin", ROM_VERSION_DIR, clean);
}

s32 romExtractRelPathForFilenum(s32 fileNum, char *out, s32 outLen)
{
	if (!out || outLen <= 0) {
		return 0;
	}
	const s32 len = romExtractBuildRelPath(fileNum, out, outLen);
	if (len <= 0 || len >= outLen) {
		out[0] = '\0';
		return 0;
	}
	return len;
}

s32 romExtractSegmentRelPath(const char *segName, char *out, s32 outLen)
{
	if (!out || outLen <= 0) {
		return 0;
	}
	if (!segName || !segName[0]) {
		out[0] = '\0';
		return 0;
	}
	const s32 len = romExtractBuildSegRelPath(segName, out, outLen);
	if (len <= 0 || len >= outLen) {
		out[0] = '\0';
		return 0;
	}
	return len;
}

const char *romExtractBasename(const char *path)
{
	if (!path) {
		return "";
	}
	const char *base = path;
	for (const char *p = path; *p; p++) {
		if (*p == '/' || *p == '\\') {
			base = p + 1;
		}
	}
	return base;
}

s32 romExtractIsBootstrapping(void)
{
	return s_BootstrapDepth.load() > 0 ? 1 : 0;
}

s32 romExtractFileMatchesSize(const char *fullPath, u32 size)
{
	return fullPath && platPathType(fullPath) == PLAT_PATH_FILE && platFileSize(fullPath) == (s64)size ? 1 : 0;
}

// [SECTION] hashing, writing and sidecars

/* SHA-256 through the program's one hashing path (OpenSSL underneath). */
void romExtractSha256Hex(const void *data, u64 len, char *hex)
{
	u8 md[32];
	sha256Hash(data, (size_t)len, md);
	sha256ToHex(md, hex);
}

/* 0, or -1 when the file cannot be opened or read. */
static s32 s_sha256FileHex(const char *fullPath, char *hex)
{
	u8 md[32];
	if (sha256HashFile(fullPath, md) != 0) {
		return -1;
	}
	sha256ToHex(md, hex);
	return 0;
}

enum { WRITE_OK = 0, WRITE_OPEN_FAILED = -1, WRITE_SHORT = -2 };

/*
 * Writes the whole file; *written receives the bytes that reached it. A
 * short write never leaves a partial file under the name. With replace set
 * the bytes go to a temporary name beside it first and are renamed into
 * place, so an existing copy is only ever swapped for a complete one; a
 * first write (nothing there yet) goes straight to the name.
 */
static s32 s_writeWhole(const char *fullPath, const void *data, u32 size, size_t *written, bool replace)
{
	char tmp[FS_PATH_MAX + 64];
	const char *target = fullPath;
	if (replace) {
		platTempNameBeside(fullPath, tmp, sizeof(tmp));
		target = tmp;
	}
	*written = 0;
	const int fd = platOpenTruncate(target);
	if (fd < 0) {
		return WRITE_OPEN_FAILED;
	}
	*written = (size_t)platWriteCount(fd, data, size);
	const bool closed = platCloseChecked(fd) == 0;
	if (*written != size || !closed) {
		platRemove(target);
		if (*written == size) {
			*written = size - 1; // the data did not reach the disk whole
		}
		return WRITE_SHORT;
	}
	if (replace && platRename(tmp, fullPath) != 0) {
		platRemove(tmp);
		return WRITE_OPEN_FAILED;
	}
	return WRITE_OK;
}

/* fresh: its data file was just created, so no sidecar worth keeping is there. */
static s32 s_writeSidecarHex(const char *relPath, const char *hex, bool fresh)
{
	char rel[FS_PATH_MAX + 16];
	char full[FS_PATH_MAX + 16];
	snprintf(rel, sizeof(rel), "%s.sha256", relPath);
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for sidecar \"%s\"", rel);
		return 0;
	}
	char text[ROMEXTRACT_SIDECAR_LEN];
	memcpy(text, hex, 64);
	text[64] = '\n';
	size_t written = 0;
	const s32 rc = s_writeWhole(full, text, sizeof(text), &written, !fresh && platFileSize(full) >= 0);
	if (rc == WRITE_OPEN_FAILED) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for sidecar \"%s\"", rel);
		return 0;
	}
	if (rc == WRITE_SHORT) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: short write on sidecar \"%s\"", rel);
		return 0;
	}
	return 1;
}

s32 romExtractWriteSidecar(const char *relPath, const void *data, u32 size)
{
	char hex[65];
	romExtractSha256Hex(data, size, hex);
	return s_writeSidecarHex(relPath, hex, false);
}

static bool s_isHexDigit(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

s32 romExtractReadSidecar(const char *relPath, char *outHex)
{
	if (!relPath || !outHex) {
		return 0;
	}
	outHex[0] = '\0';
	char rel[FS_PATH_MAX + 16];
	char full[FS_PATH_MAX + 16];
	snprintf(rel, sizeof(rel), "%s.sha256", relPath);
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		return 0;
	}
	const int fd = platOpenRead(full);
	if (fd < 0) {
		return 0;
	}
	char text[64];
	size_t n = 0;
	while (n < sizeof(text)) {
		const s64 got = platRead(fd, text + n, sizeof(text) - n);
		if (got <= 0) {
			break;
		}
		n += (size_t)got;
	}
	platClose(fd);
	if (n < 64) {
		return 0;
	}
	for (s32 i = 0; i < 64; i++) {
		if (!s_isHexDigit(text[i])) {
			return 0;
		}
	}
	memcpy(outHex, text, 64);
	outHex[64] = '\0';
	return 1;
}

// [SECTION] folder listings

/*
 * A pass lists its folder once, so the thousands of copies need no look-up
 * each: on a first start the folder is empty, later starts learn every
 * copy's type from one read of the folder. Creating files holds the
 * folder's lock, so every look-up saved is one wait less.
 */
static s32 s_addListed(const char *name, s32 type, void *user)
{
	((std::unordered_map<std::string, s32> *)user)->emplace(name, type);
	return 0;
}

static void s_listDir(const char *relDir, dir_listing_t *listing)
{
	char full[FS_PATH_MAX];
	if (fsFullPath(relDir, full, sizeof(full)) && full[0]) {
		listing->dirFull = full;
		listing->listed = platDirList(full, s_addListed, &listing->types) == 0;
	}
}

/* The PLAT_PATH_* type of a full path: from the listing when the path lies
 * in the listed folder, else from the file system. */
static s32 s_listedType(const dir_listing_t *listing, const char *full)
{
	const char *base = romExtractBasename(full);
	const size_t dirLen = base > full ? (size_t)(base - full) - 1 : 0;
	if (!listing->listed || base == full || dirLen != listing->dirFull.size() ||
			strncmp(full, listing->dirFull.c_str(), dirLen) != 0) {
		return platPathType(full);
	}
	const auto it = listing->types.find(base);
	return it == listing->types.end() ? PLAT_PATH_NONE : it->second;
}

// [SECTION] quarantine

void romExtractQuarantine(const char *relPath, const char *fullPath)
{
	char dir[64];
	fsCreateDir("data/_quarantine");
	snprintf(dir, sizeof(dir), "data/_quarantine/%s", ROM_VERSION_DIR);
	fsCreateDir(dir);
	char qrel[FS_PATH_MAX + 64];
	char qfull[FS_PATH_MAX + 64];
	// The counter keeps names of one second apart within this process; a
	// name left by an earlier start is stepped over, never replaced.
	const long long now = (long long)time(nullptr);
	for (s32 tries = 0;; tries++) {
		snprintf(qrel, sizeof(qrel), "data/_quarantine/%s/%lld-%u_%s", ROM_VERSION_DIR, now,
				(unsigned)s_QuarantineSeq.fetch_add(1), romExtractBasename(relPath));
		if (!fsFullPath(qrel, qfull, sizeof(qfull)) || !qfull[0] || tries >= ROMEXTRACT_QUARANTINE_TRIES) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.LOAD: quarantine path resolution failed for \"%s\"", relPath);
			return;
		}
		if (platPathType(qfull) == PLAT_PATH_NONE) {
			break;
		}
	}
	if (platRename(fullPath, qfull) != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.LOAD: rename(\"%s\" -> \"%s\") failed; deleting in place instead", fullPath,
				qfull);
		platRemove(fullPath);
	}
}

// [SECTION] toasts

/* Appends a toast, dropping the oldest when 16 are queued. Caller holds s_ToastMutex. */
static void s_deferBootToastLocked(u32 category, const char *title, const char *body)
{
	if (s_NumBootToasts >= ROMEXTRACT_MAX_BOOT_TOASTS) {
		memmove(&s_BootToasts[0], &s_BootToasts[1], sizeof(s_BootToasts[0]) * (ROMEXTRACT_MAX_BOOT_TOASTS - 1));
		s_NumBootToasts = ROMEXTRACT_MAX_BOOT_TOASTS - 1;
	}
	romextract_deferred_toast_t *t = &s_BootToasts[s_NumBootToasts++];
	t->category = category;
	snprintf(t->title, sizeof(t->title), "%.95s", title ? title : "");
	snprintf(t->body, sizeof(t->body), "%.191s", body ? body : "");
}

void romExtractDeferBootToast(u32 category, const char *title, const char *body)
{
	std::lock_guard<std::mutex> lock(s_ToastMutex);
	s_deferBootToastLocked(category, title, body);
}

/* Per-file toasts: at most five per process, the rest dropped silently. */
static void s_emitPerFileToast(const char *kind, const char *name, bool recovered)
{
	char title[96];
	char body[192];
	if (recovered) {
		snprintf(title, sizeof(title), "%s recovered", kind);
		snprintf(body, sizeof(body), "Re-extracted %s from ROM after corruption.", name);
	} else {
		snprintf(title, sizeof(title), "%s unrecoverable", kind);
		snprintf(body, sizeof(body), "Could not recover %s. Verify your ROM.", name);
	}
	std::lock_guard<std::mutex> lock(s_ToastMutex);
	if (s_PerFileToastsEmitted >= ROMEXTRACT_MAX_FILE_TOASTS) {
		return;
	}
	s_PerFileToastsEmitted++;
	s_deferBootToastLocked(ROMEXTRACT_TOAST_CATEGORY, title, body);
}

s32 romExtractBootToastCount(void)
{
	std::lock_guard<std::mutex> lock(s_ToastMutex);
	return s_NumBootToasts;
}

const romextract_deferred_toast_t *romExtractBootToastGet(s32 idx)
{
	std::lock_guard<std::mutex> lock(s_ToastMutex);
	return idx >= 0 && idx < s_NumBootToasts ? &s_BootToasts[idx] : nullptr;
}

void romExtractToastDrain(void)
{
	std::lock_guard<std::mutex> lock(s_ToastMutex);
	if (s_NumBootToasts == 0) {
		return;
	}
	s32 accepted = 0;
	for (s32 i = 0; i < s_NumBootToasts; i++) {
		const romextract_deferred_toast_t *t = &s_BootToasts[i];
		if (qvguiToastEnqueue(0, t->category, t->title, t->body)) {
			accepted++;
		}
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.TOAST: drained %d/%d deferred boot toast(s).", accepted, s_NumBootToasts);
	s_NumBootToasts = 0;
}

// [SECTION] typed archives

/*
 * A typed archive's sidecar is "<archive>.sha256": the digest line of the
 * files above, then the format label of the exporter that wrote it and a
 * line feed. Readers of plain sidecars see the digest line alone.
 */
#define ROMEXTRACT_ARCHIVE_SIDECAR_MAX (ROMEXTRACT_SIDECAR_LEN + ROMEXTRACT_ARCHIVE_FORMAT_MAX + 2)

static bool s_archiveSidecarPath(const char *fullPath, char *out, size_t outSize)
{
	const int n = snprintf(out, outSize, "%s.sha256", fullPath);
	return n > 0 && (size_t)n < outSize;
}

/*
 * The digest and format a sidecar holds; false when it is absent or not of
 * that shape. *absent, when given, tells the first from the second.
 */
static bool s_readArchiveSidecar(const char *sidecar, char *hex, char *format, size_t formatSize,
		bool *absent = nullptr)
{
	const int fd = platOpenRead(sidecar);
	if (absent) {
		*absent = fd < 0;
	}
	if (fd < 0) {
		return false;
	}
	char text[ROMEXTRACT_ARCHIVE_SIDECAR_MAX + 1];
	size_t n = 0;
	while (n < sizeof(text) - 1) {
		const s64 got = platRead(fd, text + n, sizeof(text) - 1 - n);
		if (got <= 0) {
			break;
		}
		n += (size_t)got;
	}
	platClose(fd);
	text[n] = '\0';
	if (n < ROMEXTRACT_SIDECAR_LEN || text[64] != '\n') {
		return false;
	}
	for (s32 i = 0; i < 64; i++) {
		if (!s_isHexDigit(text[i])) {
			return false;
		}
	}
	memcpy(hex, text, 64);
	hex[64] = '\0';
	const char *f = text + ROMEXTRACT_SIDECAR_LEN;
	const char *end = strchr(f, '\n');
	const size_t len = end ? (size_t)(end - f) : 0;
	if (len >= formatSize) {
		return false;
	}
	memcpy(format, f, len);
	format[len] = '\0';
	return true;
}

s32 romExtractArchiveCheck(const char *fullPath, const char *format)
{
	if (!fullPath || !format || platPathType(fullPath) != PLAT_PATH_FILE) {
		return ROMEXTRACT_ARCHIVE_ABSENT;
	}
	char sidecar[FS_PATH_MAX + 16];
	char want[65], have[65];
	char stored[ROMEXTRACT_ARCHIVE_FORMAT_MAX + 1];
	if (!s_archiveSidecarPath(fullPath, sidecar, sizeof(sidecar)) ||
			!s_readArchiveSidecar(sidecar, want, stored, sizeof(stored))) {
		return ROMEXTRACT_ARCHIVE_UNSEALED; // written before sidecars, or by a failed run: the exporter's own check decides
	}
	if (strcmp(stored, format) != 0) {
		// Another exporter format: written again from the ROM, nothing to keep.
		platRemove(fullPath);
		platRemove(sidecar);
		return ROMEXTRACT_ARCHIVE_OUTDATED;
	}
	if (s_sha256FileHex(fullPath, have) != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: could not read \"%s\" to verify it", fullPath);
		return ROMEXTRACT_ARCHIVE_FAILED;
	}
	if (strncasecmp(have, want, 64) == 0) {
		return ROMEXTRACT_ARCHIVE_VERIFIED;
	}
	sysLogPrintf(LOG_WARNING,
			"ROMEXTRACT.ARCHIVE: \"%s\" does not match its digest; set aside in data/_quarantine and written again from "
			"the ROM",
			fullPath);
	romExtractQuarantine(fullPath, fullPath);
	platRemove(sidecar);
	s_emitPerFileToast("Archive", romExtractBasename(fullPath), true);
	return ROMEXTRACT_ARCHIVE_CORRECTED;
}

/* known: the caller's listing found no sidecar, so none is read. */
static s32 s_sealArchive(const char *fullPath, const char *format, bool known)
{
	char sidecar[FS_PATH_MAX + 16];
	char hex[65], oldHex[65];
	char oldFormat[ROMEXTRACT_ARCHIVE_FORMAT_MAX + 1];
	if (!fullPath || !format || strlen(format) > ROMEXTRACT_ARCHIVE_FORMAT_MAX ||
			!s_archiveSidecarPath(fullPath, sidecar, sizeof(sidecar)) || s_sha256FileHex(fullPath, hex) != 0) {
		return -1;
	}
	bool absent = known;
	if (!known && s_readArchiveSidecar(sidecar, oldHex, oldFormat, sizeof(oldFormat), &absent) &&
			strncasecmp(oldHex, hex, 64) == 0 && strcmp(oldFormat, format) == 0) {
		return 0; // a start that changed nothing writes nothing
	}
	char text[ROMEXTRACT_ARCHIVE_SIDECAR_MAX];
	const int n = snprintf(text, sizeof(text), "%s\n%s\n", hex, format);
	// A first sidecar goes straight to its name, as a first copy does (a first start writes thousands, and the
	// temporary file and its naming cost more than the write): one cut short reads as unsealed or of another
	// format, and its archive is checked or written again. One that replaces a sidecar is swapped in whole.
	size_t written = 0;
	if (n <= 0 || n >= (int)sizeof(text) ||
			(absent ? s_writeWhole(sidecar, text, (u32)n, &written, false) != WRITE_OK
					: platWriteFileAtomicUnsynced(sidecar, text, (size_t)n) != 0)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: could not write sidecar \"%s\"", sidecar);
		return -1;
	}
	return 1;
}

s32 romExtractArchiveSeal(const char *fullPath, const char *format)
{
	return s_sealArchive(fullPath, format, false);
}

s32 romExtractArchiveSealNew(const char *fullPath, const char *format)
{
	return s_sealArchive(fullPath, format, true);
}

// [SECTION] writing files

namespace {

/* Counters of one extraction pass, shared by the threads that run it. */
struct extract_batch_t {
	std::atomic<s32> wrote{0};
	std::atomic<s32> skippedExisting{0};
	std::atomic<s32> skippedEmpty{0};
	std::atomic<s32> failed{0};
	std::atomic<s32> done{0};
	s32 total = 0; // progress denominator
	dir_listing_t listing;
};

} // namespace

/*
 * Writes one copy and its sidecar unless a file of that size is already
 * there. WRITE_OK with *existing set when nothing had to be written.
 */
/*
 * The image's bytes of one file or segment, fetched only when a copy is
 * written or repaired: a later start that finds every copy in place reads
 * none of them from the ROM file.
 */
struct rom_source_t {
	s32 index;
	bool segment;
};

static const u8 *s_sourceBytes(const rom_source_t &src)
{
	u32 len = 0;
	return src.segment ? romdataSegmentGetImageData(src.index) : romdataFileGetRomData(src.index, &len);
}

static s32 s_extractCopy(const extract_batch_t *batch, const rom_source_t &src, u32 len, const char *rel,
		const char *full, size_t *written, bool *existing)
{
	const s64 have = s_listedType(&batch->listing, full) == PLAT_PATH_NONE ? -1 : platFileSize(full);
	*existing = have == (s64)len;
	if (*existing) {
		return WRITE_OK;
	}
	const u8 *bytes = s_sourceBytes(src);
	const s32 rc = s_writeWhole(full, bytes, len, written, have >= 0);
	if (rc == WRITE_OK) {
		char hex[65];
		romExtractSha256Hex(bytes, len, hex);
		s_writeSidecarHex(rel, hex, have < 0);
	}
	return rc;
}

static void s_extractFile(s32 n, void *ctx)
{
	extract_batch_t *batch = (extract_batch_t *)ctx;
	const u32 len = romdataFileGetRomSize(n);
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	s32 relLen = 0;
	size_t written = 0;
	bool existing = false;
	if ((s32)len <= 0) {
		batch->skippedEmpty++;
	} else if ((relLen = romExtractBuildRelPath(n, rel, sizeof(rel))) < 1 || relLen > (s32)sizeof(rel) - 1) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: path build failed for fileNum=%d (relLen=%d)", n, relLen);
		batch->failed++;
	} else if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFullPath returned empty for \"%s\"", rel);
		batch->failed++;
	} else {
		const s32 rc = s_extractCopy(batch, rom_source_t{ n, false }, len, rel, full, &written, &existing);
		if (rc == WRITE_OPEN_FAILED) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for \"%s\" (fileNum=%d size=%d)", rel,
					n, (s32)len);
			batch->failed++;
		} else if (rc == WRITE_SHORT) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: short write for \"%s\" (wrote=%zu, expected=%d)", rel,
					written, (s32)len);
			batch->failed++;
		} else if (existing) {
			batch->skippedExisting++;
		} else {
			batch->wrote++;
		}
	}
	const s32 done = ++batch->done;
	if (done % ROMEXTRACT_PROGRESS_STEP == 0) {
		bootProgressUpdate(done, batch->total);
	}
}

s32 romExtractAllFiles(void)
{
	if (!g_RomFile || g_RomFileSize == 0) {
		sysLogPrintf(LOG_NOTE,
				"ROMEXTRACT: g_RomFile not loaded (server build or pre-romdata-init); skipping extraction.");
		return 0;
	}
	if (!fsDataDirEnsure()) {
		return -1;
	}
	char dir[64];
	snprintf(dir, sizeof(dir), "data/%s/files", ROM_VERSION_DIR);
	fsCreateDir(dir);
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT: starting first-launch extraction (g_RomFileSize=%u, max_files=%d, target=data/%s/files/)",
			g_RomFileSize, ROMEXTRACT_MAX_FILES, ROM_VERSION_DIR);
	s_BootstrapDepth++;
	bootProgressUpdate(0, ROMEXTRACT_MAX_FILES);

	extract_batch_t batch;
	batch.total = ROMEXTRACT_MAX_FILES;
	s_listDir(dir, &batch.listing);
	bootPoolForRangeBlocking(1, ROMEXTRACT_MAX_FILES, s_extractFile, &batch);

	s_BootstrapDepth--;
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT: complete. wrote=%d, skipped_existing=%d, skipped_empty=%d, failed=%d",
			batch.wrote.load(), batch.skippedExisting.load(), batch.skippedEmpty.load(), batch.failed.load());
	return batch.wrote.load();
}

// [SECTION] verifying files

namespace {

struct verify_thread_state_t {
	int verified = 0;
	int corrected = 0;
	int baselined = 0;
	int skippedEmpty = 0;
	int failed = 0;
	int event_count = 0;
	verify_event_t events[ROMEXTRACT_THREAD_EVENTS];
};

struct verify_batch_t {
	int next_file_num = 1;
	int max_file_num = ROMEXTRACT_MAX_FILES;
	std::mutex mutex;
	int verified = 0;
	int corrected = 0;
	int baselined = 0;
	int skippedEmpty = 0;
	int failed = 0;
	verify_event_t events[ROMEXTRACT_BATCH_EVENTS];
	int event_count = 0;
	std::atomic<int> files_done{0};
	dir_listing_t listing;
};

/* Messages of the two verification passes (files and segments). */
struct verify_msgs_t {
	const char *hashFailed;
	const char *mismatch;
	const char *openFailed;
	const char *shortWrite;
};

const verify_msgs_t s_FileMsgs = {
	"LOUDFAIL.LOAD: sha256HashFile failed for \"%s\"; re-extracting",
	"LOUDFAIL.LOAD: SHA-256 mismatch on \"%s\" (expected %s, got %s); quarantining + re-extracting",
	"LOUDFAIL.LOAD: re-extract fopen failed for \"%s\"",
	"LOUDFAIL.LOAD: re-extract short write for \"%s\"",
};

const verify_msgs_t s_SegMsgs = {
	"LOUDFAIL.LOAD: sha256HashFile failed for seg \"%s\"; re-extracting",
	"LOUDFAIL.LOAD: SHA-256 mismatch on seg \"%s\" (expected %s, got %s); quarantining + re-extracting",
	"LOUDFAIL.LOAD: re-extract fopen failed for seg \"%s\"",
	"LOUDFAIL.LOAD: re-extract short write for seg \"%s\"",
};

enum verify_outcome_t {
	VERIFY_SKIPPED_EMPTY,
	VERIFY_VERIFIED,
	VERIFY_BASELINED,
	VERIFY_CORRECTED,
	VERIFY_UNRECOVERED,
	VERIFY_FAILED_PATH, // no path to verify: failed, without a toast
};

} // namespace

/*
 * Verifies one disk copy against its sidecar and the bytes it must hold;
 * quarantines and rewrites a copy that does not match.
 */
static verify_outcome_t s_verifyCopy(const dir_listing_t *listing, const rom_source_t &src, u32 len,
		const char *rel, const char *full, const verify_msgs_t *msgs)
{
	if (s_listedType(listing, full) != PLAT_PATH_FILE) {
		return VERIFY_SKIPPED_EMPTY; // not extracted (a missing copy is not written here)
	}
	char disk[65];
	char want[65];
	if (s_sha256FileHex(full, disk) != 0) {
		sysLogPrintf(LOG_WARNING, msgs->hashFailed, rel);
	} else if (!romExtractReadSidecar(rel, want)) {
		// Without a sidecar the image's own bytes are the reference: a copy
		// that differs is corrupted, whatever it holds.
		romExtractSha256Hex(s_sourceBytes(src), len, want);
		if (strcmp(want, disk) == 0) {
			s_writeSidecarHex(rel, want, false);
			return VERIFY_BASELINED;
		}
		sysLogPrintf(LOG_WARNING, msgs->mismatch, rel, want, disk);
	} else if (strcmp(want, disk) == 0) {
		return VERIFY_VERIFIED;
	} else {
		sysLogPrintf(LOG_WARNING, msgs->mismatch, rel, want, disk);
	}
	romExtractQuarantine(rel, full);
	const u8 *bytes = s_sourceBytes(src);
	size_t written = 0;
	const s32 rc = s_writeWhole(full, bytes, len, &written, true);
	if (rc == WRITE_OPEN_FAILED) {
		sysLogPrintf(LOG_WARNING, msgs->openFailed, rel);
		return VERIFY_UNRECOVERED;
	}
	if (rc == WRITE_SHORT) {
		sysLogPrintf(LOG_WARNING, msgs->shortWrite, rel);
		return VERIFY_UNRECOVERED;
	}
	romExtractWriteSidecar(rel, bytes, len);
	return VERIFY_CORRECTED;
}

static void s_recordEvent(verify_thread_state_t *st, const char *rel, bool recovered)
{
	if (st->event_count >= ROMEXTRACT_THREAD_EVENTS) {
		return;
	}
	verify_event_t *e = &st->events[st->event_count++];
	snprintf(e->kind, sizeof(e->kind), "File");
	snprintf(e->name, sizeof(e->name), "%.95s", romExtractBasename(rel)); // names are kept to 95 characters
	e->recovered = recovered ? 1 : 0;
}

static void s_verifyFile(const dir_listing_t *listing, s32 n, verify_thread_state_t *st)
{
	const u32 len = romdataFileGetRomSize(n);
	if ((s32)len <= 0) {
		st->skippedEmpty++;
		return;
	}
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	if (romExtractRelPathForFilenum(n, rel, sizeof(rel)) <= 0 || !fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		st->failed++;
		return;
	}
	switch (s_verifyCopy(listing, rom_source_t{ n, false }, len, rel, full, &s_FileMsgs)) {
	case VERIFY_SKIPPED_EMPTY:
		st->skippedEmpty++;
		break;
	case VERIFY_VERIFIED:
		st->verified++;
		break;
	case VERIFY_BASELINED:
		st->baselined++;
		break;
	case VERIFY_CORRECTED:
		st->corrected++;
		s_recordEvent(st, rel, true);
		break;
	case VERIFY_UNRECOVERED:
		st->failed++;
		s_recordEvent(st, rel, false);
		break;
	case VERIFY_FAILED_PATH:
		st->failed++;
		break;
	}
}

static void s_verifyWorker(s32 index, void *ctx)
{
	(void)index;
	verify_batch_t *batch = (verify_batch_t *)ctx;
	verify_thread_state_t st;
	for (;;) {
		s32 n;
		{
			std::lock_guard<std::mutex> lock(batch->mutex);
			if (batch->next_file_num >= batch->max_file_num) {
				break;
			}
			n = batch->next_file_num++;
		}
		s_verifyFile(&batch->listing, n, &st);
		const s32 done = ++batch->files_done;
		if (done % ROMEXTRACT_PROGRESS_STEP == 0) {
			bootProgressUpdate(done, ROMEXTRACT_MAX_FILES);
		}
	}
	std::lock_guard<std::mutex> lock(batch->mutex);
	batch->verified += st.verified;
	batch->corrected += st.corrected;
	batch->baselined += st.baselined;
	batch->skippedEmpty += st.skippedEmpty;
	batch->failed += st.failed;
	for (s32 i = 0; i < st.event_count && batch->event_count < ROMEXTRACT_BATCH_EVENTS; i++) {
		batch->events[batch->event_count++] = st.events[i];
	}
}

s32 romExtractVerifyAll(void)
{
	if (!g_RomFile || g_RomFileSize == 0) {
		sysLogPrintf(LOG_NOTE, "ROMEXTRACT.VERIFY: g_RomFile not loaded (server build); skipping.");
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.VERIFY: scanning data/%s/files/", ROM_VERSION_DIR);
	s_BootstrapDepth++;
	bootProgressUpdate(0, ROMEXTRACT_MAX_FILES);

	s32 workers = bootPoolGetWorkerCount();
	if (workers < 1) {
		workers = 1;
	}
	verify_batch_t *batch = new verify_batch_t;
	char dir[64];
	snprintf(dir, sizeof(dir), "data/%s/files", ROM_VERSION_DIR);
	s_listDir(dir, &batch->listing);
	// Each worker loop takes file numbers one at a time under the batch
	// mutex, so every number goes to exactly one thread.
	bootPoolForRangeBlocking(0, workers, s_verifyWorker, batch);

	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.VERIFY: verified=%d, corrected=%d, baselined=%d, skipped_empty=%d, failed=%d",
			batch->verified, batch->corrected, batch->baselined, batch->skippedEmpty, batch->failed);
	for (s32 i = 0; i < batch->event_count; i++) {
		s_emitPerFileToast(batch->events[i].kind, batch->events[i].name, batch->events[i].recovered != 0);
	}
	s_BootstrapDepth--;
	s_AggValidated += batch->verified + batch->baselined;
	s_AggRecovered += batch->corrected;
	s_AggUnrecoverable += batch->failed;
	bootProgressUpdate(ROMEXTRACT_MAX_FILES, ROMEXTRACT_MAX_FILES);
	const s32 corrected = batch->corrected;
	delete batch;
	return corrected;
}

// [SECTION] segments

static void s_extractSegment(s32 i, void *ctx)
{
	extract_batch_t *batch = (extract_batch_t *)ctx;
	const u32 size = romdataSegmentGetPlacedSize(i);
	const char *name = romdataSegmentGetName(i);
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	s32 relLen = 0;
	size_t written = 0;
	bool existing = false;
	if (size == 0 || !name || !name[0]) {
		batch->skippedEmpty++;
	} else if ((relLen = romExtractSegmentRelPath(name, rel, sizeof(rel))) <= 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: seg path build failed for \"%s\" (relLen=%d)", name, relLen);
		batch->failed++;
	} else if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFullPath returned empty for seg \"%s\"", name);
		batch->failed++;
	} else {
		const s32 rc = s_extractCopy(batch, rom_source_t{ i, true }, size, rel, full, &written, &existing);
		if (rc == WRITE_OPEN_FAILED) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for seg \"%s\" (size=%u)", name, size);
			batch->failed++;
		} else if (rc == WRITE_SHORT) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: short write for seg \"%s\" (wrote=%zu, expected=%u)", name,
					written, size);
			batch->failed++;
		} else if (existing) {
			batch->skippedExisting++;
		} else {
			batch->wrote++;
		}
	}
	bootProgressUpdate(++batch->done, batch->total);
}

s32 romExtractAllSegments(void)
{
	if (!g_RomFile || g_RomFileSize == 0) {
		sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS: g_RomFile not loaded (server build or pre-romdata-init); skipping "
							   "segment extraction.");
		return 0;
	}
	if (!fsDataDirEnsure()) {
		return -1;
	}
	char dir[64];
	snprintf(dir, sizeof(dir), "data/%s/segs", ROM_VERSION_DIR);
	fsCreateDir(dir);
	const s32 count = romdataSegmentCount();
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS: starting first-launch segment extraction (segments=%d, target=data/%s/segs/)",
			count, ROM_VERSION_DIR);
	bootProgressUpdate(0, count);

	extract_batch_t batch;
	batch.total = count;
	s_listDir(dir, &batch.listing);
	bootPoolForRangeBlocking(0, count, s_extractSegment, &batch);

	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS: complete. wrote=%d, skipped_existing=%d, skipped_empty=%d, failed=%d",
			batch.wrote.load(), batch.skippedExisting.load(), batch.skippedEmpty.load(), batch.failed.load());
	return batch.wrote.load();
}

namespace {

/* One segment verification pass: an outcome per index, toasts after the pass. */
struct seg_verify_batch_t {
	verify_outcome_t outcome[ROM_NUM_SEGMENTS + 1];
	char base[ROM_NUM_SEGMENTS + 1][96];
	std::atomic<s32> done{0};
	s32 count = 0;
	dir_listing_t listing;
};

} // namespace

static void s_verifySegment(s32 i, void *ctx)
{
	seg_verify_batch_t *batch = (seg_verify_batch_t *)ctx;
	const u32 size = romdataSegmentGetPlacedSize(i);
	const char *name = romdataSegmentGetName(i);
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	batch->base[i][0] = '\0';
	if (size == 0 || !name || !name[0]) {
		batch->outcome[i] = VERIFY_SKIPPED_EMPTY;
	} else if (romExtractSegmentRelPath(name, rel, sizeof(rel)) <= 0 || !fsFullPath(rel, full, sizeof(full)) ||
			!full[0]) {
		batch->outcome[i] = VERIFY_FAILED_PATH;
	} else {
		batch->outcome[i] = s_verifyCopy(&batch->listing, rom_source_t{ i, true }, size, rel, full, &s_SegMsgs);
		snprintf(batch->base[i], sizeof(batch->base[i]), "%.95s", romExtractBasename(rel));
	}
	bootProgressUpdate(++batch->done, batch->count);
}

s32 romExtractVerifyAllSegments(void)
{
	if (!g_RomFile || g_RomFileSize == 0) {
		sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS.VERIFY: g_RomFile not loaded; skipping.");
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS.VERIFY: scanning data/%s/segs/", ROM_VERSION_DIR);
	seg_verify_batch_t *batch = new seg_verify_batch_t;
	char dir[64];
	snprintf(dir, sizeof(dir), "data/%s/segs", ROM_VERSION_DIR);
	s_listDir(dir, &batch->listing);
	batch->count = romdataSegmentCount();
	if (batch->count > ROM_NUM_SEGMENTS + 1) {
		batch->count = ROM_NUM_SEGMENTS + 1;
	}
	bootProgressUpdate(0, batch->count);
	bootPoolForRangeBlocking(0, batch->count, s_verifySegment, batch);

	s32 verified = 0, corrected = 0, baselined = 0, skippedEmpty = 0, failed = 0;
	for (s32 i = 0; i < batch->count; i++) {
		switch (batch->outcome[i]) {
		case VERIFY_SKIPPED_EMPTY:
			skippedEmpty++;
			break;
		case VERIFY_VERIFIED:
			verified++;
			break;
		case VERIFY_BASELINED:
			baselined++;
			break;
		case VERIFY_CORRECTED:
			corrected++;
			s_emitPerFileToast("Segment", batch->base[i], true);
			break;
		case VERIFY_UNRECOVERED:
			failed++;
			s_emitPerFileToast("Segment", batch->base[i], false);
			break;
		case VERIFY_FAILED_PATH:
			failed++;
			break;
		}
	}
	delete batch;
	sysLogPrintf(LOG_NOTE,
			"ROMEXTRACT.SEGS.VERIFY: verified=%d, corrected=%d, baselined=%d, skipped_empty=%d, failed=%d", verified,
			corrected, baselined, skippedEmpty, failed);
	s_AggValidated += verified + baselined;
	s_AggRecovered += corrected;
	s_AggUnrecoverable += failed;
	return corrected;
}

// [SECTION] the integrity report

void romExtractEmitBootIntegrityReport(void)
{
	if (s_AggReportEmitted.exchange(1)) {
		return;
	}
	const s32 validated = s_AggValidated.load();
	const s32 recovered = s_AggRecovered.load();
	const s32 unrecoverable = s_AggUnrecoverable.load();
	sysLogPrintf(LOG_NOTE, "DATA INTEGRITY: %d validated, %d re-extracted, %d unrecoverable", validated, recovered,
			unrecoverable);
	char body[192];
	if (unrecoverable > 0) {
		sysLogPrintf(LOG_WARNING,
				"DATA INTEGRITY: %d unrecoverable file(s)/segment(s); the user's ROM may be corrupted or different from "
				"the original extraction. Verify the ROM and the data/_quarantine/ subdirectory.",
				unrecoverable);
		snprintf(body, sizeof(body), "%d asset(s) could not be recovered. Verify your ROM.", unrecoverable);
		romExtractDeferBootToast(ROMEXTRACT_TOAST_CATEGORY, "ROM integrity check failed", body);
	} else if (recovered > 0) {
		snprintf(body, sizeof(body), "%d asset(s) re-extracted from ROM after corruption.", recovered);
		romExtractDeferBootToast(ROMEXTRACT_TOAST_CATEGORY, "Boot data integrity recovered", body);
	}
}
