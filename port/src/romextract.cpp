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
 * every start, hashes each copy: a copy without a sidecar gets one computed
 * from the disk file, a copy that no longer matches its sidecar is moved to
 * quarantine and written again from the image. Only a rewrite of the whole
 * file counts as corrected. Outcomes are summed into the boot integrity
 * report; toasts for the GUI are queued and handed over once it runs.
 *
 * Order on the boot job: romExtractAllFiles, romExtractVerifyAll (files
 * fanned out on the boot pool, each number to exactly one worker),
 * romExtractAllSegments, romExtractVerifyAllSegments,
 * romExtractEmitBootIntegrityReport; romExtractToastDrain later runs on the
 * main thread.
 *
 * A copy that replaces an existing file is written to a temporary name and
 * renamed into place; a first copy goes straight to its name (a partial one
 * left by a crash has the wrong size and is replaced on the next start).
 * No failure here ends the process: each is a warning line and a counter.
 *
 * Index:
 *   [SECTION] paths and names
 *   [SECTION] hashing, writing and sidecars
 *   [SECTION] quarantine
 *   [SECTION] toasts
 *   [SECTION] writing files
 *   [SECTION] verifying files
 *   [SECTION] segments
 *   [SECTION] the integrity report
 */
#include "romextract.h"

#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "platform.h"
#include "romdata.h"
#include "romimport_svc.h"
#include "system.h"

#define ROMEXTRACT_MAX_FILES 2048
#define ROMEXTRACT_PROGRESS_STEP 32
#define ROMEXTRACT_THREAD_EVENTS 32
#define ROMEXTRACT_BATCH_EVENTS 256
#define ROMEXTRACT_NAME_MAX 127

static std::atomic<s32> s_BootstrapDepth{0};
static std::atomic<s32> s_AggValidated{0};
static std::atomic<s32> s_AggRecovered{0};
static std::atomic<s32> s_AggUnrecoverable{0};
static std::atomic<s32> s_AggReportEmitted{0};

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

/* SHA-256 through OpenSSL: boot hashes the whole image's worth of files. */
void romExtractSha256Hex(const void *data, u64 len, char *hex)
{
	u8 md[EVP_MAX_MD_SIZE];
	unsigned int mdlen = 0;
	EVP_Digest(data, (size_t)len, md, &mdlen, EVP_sha256(), nullptr);
	static const char digits[] = "0123456789abcdef";
	for (s32 i = 0; i < 32; i++) {
		hex[i * 2] = digits[md[i] >> 4];
		hex[i * 2 + 1] = digits[md[i] & 15];
	}
	hex[64] = '\0';
}

/* 0, or -1 when the file cannot be opened or read. */
static s32 s_sha256FileHex(const char *fullPath, char *hex)
{
	FILE *f = fopen(fullPath, "rb");
	if (!f) {
		return -1;
	}
	EVP_MD_CTX *ctx = EVP_MD_CTX_new();
	s32 rc = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 ? 0 : -1;
	static thread_local u8 buf[1 << 16];
	size_t n;
	while (rc == 0 && (n = fread(buf, 1, sizeof(buf), f)) > 0) {
		if (EVP_DigestUpdate(ctx, buf, n) != 1) {
			rc = -1;
		}
	}
	if (ferror(f)) {
		rc = -1;
	}
	fclose(f);
	u8 md[EVP_MAX_MD_SIZE];
	unsigned int mdlen = 0;
	if (rc == 0 && EVP_DigestFinal_ex(ctx, md, &mdlen) == 1) {
		static const char digits[] = "0123456789abcdef";
		for (s32 i = 0; i < 32; i++) {
			hex[i * 2] = digits[md[i] >> 4];
			hex[i * 2 + 1] = digits[md[i] & 15];
		}
		hex[64] = '\0';
	} else {
		rc = -1;
	}
	EVP_MD_CTX_free(ctx);
	return rc;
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
	FILE *f = fopen(target, "wb");
	if (!f) {
		return WRITE_OPEN_FAILED;
	}
	*written = size ? fwrite(data, 1, size, f) : 0;
	const bool closed = fclose(f) == 0;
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

static s32 s_writeSidecarHex(const char *relPath, const char *hex)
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
	const s32 rc = s_writeWhole(full, text, sizeof(text), &written, platFileSize(full) >= 0);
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
	return s_writeSidecarHex(relPath, hex);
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
	FILE *f = fopen(full, "rb");
	if (!f) {
		return 0;
	}
	char text[64];
	const size_t n = fread(text, 1, sizeof(text), f);
	fclose(f);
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

// [SECTION] quarantine

void romExtractQuarantine(const char *relPath, const char *fullPath)
{
	char dir[64];
	fsCreateDir("data/_quarantine");
	snprintf(dir, sizeof(dir), "data/_quarantine/%s", ROM_VERSION_DIR);
	fsCreateDir(dir);
	char qrel[FS_PATH_MAX + 64];
	char qfull[FS_PATH_MAX + 64];
	snprintf(qrel, sizeof(qrel), "data/_quarantine/%s/%lld_%s", ROM_VERSION_DIR, (long long)time(nullptr),
			romExtractBasename(relPath));
	if (!fsFullPath(qrel, qfull, sizeof(qfull)) || !qfull[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.LOAD: quarantine path resolution failed for \"%s\"", relPath);
		return;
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
		if (qvguiToastEnqueue(nullptr, t->category, t->title, t->body)) {
			accepted++;
		}
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.TOAST: drained %d/%d deferred boot toast(s).", accepted, s_NumBootToasts);
	s_NumBootToasts = 0;
}

// [SECTION] writing files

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

	s32 wrote = 0, skippedExisting = 0, skippedEmpty = 0, failed = 0;
	for (s32 n = 1; n < ROMEXTRACT_MAX_FILES; n++) {
		if (n % ROMEXTRACT_PROGRESS_STEP == 0) {
			bootProgressUpdate(n, ROMEXTRACT_MAX_FILES);
		}
		u32 len = 0;
		const u8 *bytes = romdataFileGetRomData(n, &len);
		if (!bytes || (s32)len <= 0) {
			skippedEmpty++;
			continue;
		}
		char rel[FS_PATH_MAX];
		char full[FS_PATH_MAX];
		const s32 relLen = romExtractBuildRelPath(n, rel, sizeof(rel));
		if (relLen < 1 || relLen > (s32)sizeof(rel) - 1) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: path build failed for fileNum=%d (relLen=%d)", n, relLen);
			failed++;
			continue;
		}
		if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFullPath returned empty for \"%s\"", rel);
			failed++;
			continue;
		}
		const s64 have = platFileSize(full);
		if (have == (s64)len) {
			skippedExisting++;
			continue;
		}
		size_t written = 0;
		const s32 rc = s_writeWhole(full, bytes, len, &written, have >= 0);
		if (rc == WRITE_OPEN_FAILED) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for \"%s\" (fileNum=%d size=%d)", rel, n,
					(s32)len);
			failed++;
			continue;
		}
		if (rc == WRITE_SHORT) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: short write for \"%s\" (wrote=%zu, expected=%d)", rel, written,
					(s32)len);
			failed++;
			continue;
		}
		romExtractWriteSidecar(rel, bytes, len);
		wrote++;
	}

	s_BootstrapDepth--;
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT: complete. wrote=%d, skipped_existing=%d, skipped_empty=%d, failed=%d", wrote,
			skippedExisting, skippedEmpty, failed);
	return wrote;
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
};

} // namespace

/*
 * Verifies one disk copy against its sidecar and the bytes it must hold;
 * quarantines and rewrites a copy that does not match.
 */
static verify_outcome_t s_verifyCopy(const u8 *bytes, u32 len, const char *rel, const char *full,
		const verify_msgs_t *msgs)
{
	if (platPathType(full) != PLAT_PATH_FILE) {
		return VERIFY_SKIPPED_EMPTY; // not extracted (a missing copy is not written here)
	}
	char disk[65];
	char want[65];
	if (s_sha256FileHex(full, disk) != 0) {
		sysLogPrintf(LOG_WARNING, msgs->hashFailed, rel);
	} else if (!romExtractReadSidecar(rel, want)) {
		// A lost sidecar describes the copy on disk.
		s_writeSidecarHex(rel, disk);
		return VERIFY_BASELINED;
	} else if (strcmp(want, disk) == 0) {
		return VERIFY_VERIFIED;
	} else {
		sysLogPrintf(LOG_WARNING, msgs->mismatch, rel, want, disk);
	}
	romExtractQuarantine(rel, full);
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

static void s_verifyFile(s32 n, verify_thread_state_t *st)
{
	u32 len = 0;
	const u8 *bytes = romdataFileGetRomData(n, &len);
	if (!bytes || (s32)len <= 0) {
		st->skippedEmpty++;
		return;
	}
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	if (romExtractRelPathForFilenum(n, rel, sizeof(rel)) <= 0 || !fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		st->failed++;
		return;
	}
	switch (s_verifyCopy(bytes, len, rel, full, &s_FileMsgs)) {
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
		s_verifyFile(n, &st);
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

	s32 wrote = 0, skippedExisting = 0, skippedEmpty = 0, failed = 0;
	for (s32 i = 0; i < count; i++) {
		bootProgressUpdate(i, count);
		const u8 *data = romdataSegmentGetData(i);
		const u32 size = romdataSegmentGetSize(i);
		const char *name = romdataSegmentGetName(i);
		if (!data || size == 0 || !name || !name[0]) {
			skippedEmpty++;
			continue;
		}
		char rel[FS_PATH_MAX];
		char full[FS_PATH_MAX];
		const s32 relLen = romExtractSegmentRelPath(name, rel, sizeof(rel));
		if (relLen <= 0) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: seg path build failed for \"%s\" (relLen=%d)", name, relLen);
			failed++;
			continue;
		}
		if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFullPath returned empty for seg \"%s\"", name);
			failed++;
			continue;
		}
		const s64 have = platFileSize(full);
		if (have == (s64)size) {
			skippedExisting++;
			continue;
		}
		size_t written = 0;
		const s32 rc = s_writeWhole(full, data, size, &written, have >= 0);
		if (rc == WRITE_OPEN_FAILED) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: fsFileOpenWrite failed for seg \"%s\" (size=%u)", name, size);
			failed++;
			continue;
		}
		if (rc == WRITE_SHORT) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT: short write for seg \"%s\" (wrote=%zu, expected=%u)", name,
					written, size);
			failed++;
			continue;
		}
		romExtractWriteSidecar(rel, data, size);
		wrote++;
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS: complete. wrote=%d, skipped_existing=%d, skipped_empty=%d, failed=%d",
			wrote, skippedExisting, skippedEmpty, failed);
	return wrote;
}

s32 romExtractVerifyAllSegments(void)
{
	if (!g_RomFile || g_RomFileSize == 0) {
		sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS.VERIFY: g_RomFile not loaded; skipping.");
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "ROMEXTRACT.SEGS.VERIFY: scanning data/%s/segs/", ROM_VERSION_DIR);
	const s32 count = romdataSegmentCount();
	bootProgressUpdate(0, count);
	s32 verified = 0, corrected = 0, baselined = 0, skippedEmpty = 0, failed = 0;
	for (s32 i = 0; i < count; i++) {
		bootProgressUpdate(i, count);
		const u8 *data = romdataSegmentGetData(i);
		const u32 size = romdataSegmentGetSize(i);
		const char *name = romdataSegmentGetName(i);
		if (!data || size == 0 || !name || !name[0]) {
			skippedEmpty++;
			continue;
		}
		char rel[FS_PATH_MAX];
		char full[FS_PATH_MAX];
		if (romExtractSegmentRelPath(name, rel, sizeof(rel)) <= 0 || !fsFullPath(rel, full, sizeof(full)) ||
				!full[0]) {
			failed++;
			continue;
		}
		switch (s_verifyCopy(data, size, rel, full, &s_SegMsgs)) {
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
			s_emitPerFileToast("Segment", romExtractBasename(rel), true);
			break;
		case VERIFY_UNRECOVERED:
			failed++;
			s_emitPerFileToast("Segment", romExtractBasename(rel), false);
			break;
		}
	}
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
