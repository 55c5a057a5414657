#ifndef QV_ROMEXTRACT_H
#define QV_ROMEXTRACT_H
/*
 * First-start extraction and verification: every ROM file and segment is
 * written under the data directory ("data/ntsc-final/files", ".../segs")
 * with a SHA-256 sidecar; every start verifies the copies, quarantines a
 * copy that no longer matches and writes it again, sums the outcome into
 * the boot integrity report and queues toasts for the GUI. Also the
 * fast-cache stamps the per-kind exporters use to skip unchanged output.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ROMEXTRACT_SIDECAR_LEN 65       /* 64 hex digits and a line feed */
#define ROMEXTRACT_MAX_BOOT_TOASTS 16
#define ROMEXTRACT_MAX_FILE_TOASTS 5
#define ROMEXTRACT_TOAST_CATEGORY 4

typedef struct verify_event_t {
	char kind[16];
	char name[96];
	int recovered;
} verify_event_t;

typedef struct romextract_deferred_toast_t {
	u32 category;
	char title[96];
	char body[192];
} romextract_deferred_toast_t;

// [SECTION] extraction and verification (port/src/romimport/romextract.cpp)

s32 romExtractAllFiles(void);
s32 romExtractVerifyAll(void);
s32 romExtractAllSegments(void);
s32 romExtractVerifyAllSegments(void);
void romExtractEmitBootIntegrityReport(void);
void romExtractToastDrain(void);

s32 romExtractRelPathForFilenum(s32 fileNum, char *out, s32 outLen);
s32 romExtractSegmentRelPath(const char *segName, char *out, s32 outLen);
s32 romExtractBuildRelPath(s32 fileNum, char *out, s32 outLen);
s32 romExtractBuildSegRelPath(const char *segName, char *out, s32 outLen);
void romExtractSanitizeName(const char *name, char *out, s32 outLen);
const char *romExtractBasename(const char *path);
s32 romExtractIsBootstrapping(void);
s32 romExtractWriteSidecar(const char *relPath, const void *data, u32 size);
s32 romExtractReadSidecar(const char *relPath, char *outHex);
void romExtractQuarantine(const char *relPath, const char *fullPath);
s32 romExtractFileMatchesSize(const char *fullPath, u32 size);
/* SHA-256 of a block as 64 lower-case hex digits (hex holds 65 bytes); OpenSSL's, for speed at boot. */
void romExtractSha256Hex(const void *data, u64 len, char *hex);

/*
 * Typed archives (meshes, weapons, animations, textures, ...) carry a
 * sidecar "<archive>.sha256": the digest line, then the format label of
 * the exporter that wrote them. romExtractArchiveCheck compares an archive
 * with its sidecar: one whose digest no longer matches is quarantined like
 * a damaged file (CORRECTED), one of another format is removed (OUTDATED);
 * either way the exporter writes it again. Without a readable sidecar
 * (UNSEALED) the archive is left to the exporter's own check.
 * romExtractArchiveSeal writes the sidecar of an archive as it is now (1),
 * leaves one already right alone (0), or fails (-1).
 * romExtractArchiveSealNew does the same for a writer that just listed the
 * folder and found no sidecar there: it neither reads nor replaces one.
 */
#define ROMEXTRACT_ARCHIVE_FORMAT_MAX 511
enum {
	ROMEXTRACT_ARCHIVE_ABSENT = 0,
	ROMEXTRACT_ARCHIVE_VERIFIED,
	ROMEXTRACT_ARCHIVE_UNSEALED,
	ROMEXTRACT_ARCHIVE_CORRECTED,
	ROMEXTRACT_ARCHIVE_OUTDATED,
	ROMEXTRACT_ARCHIVE_FAILED,
};
s32 romExtractArchiveCheck(const char *fullPath, const char *format);
s32 romExtractArchiveSeal(const char *fullPath, const char *format);
s32 romExtractArchiveSealNew(const char *fullPath, const char *format);

/* The deferred toast queue: boot work queues toasts until the GUI runs (16 at most, oldest dropped). */
void romExtractDeferBootToast(u32 category, const char *title, const char *body);
s32 romExtractBootToastCount(void);
const romextract_deferred_toast_t *romExtractBootToastGet(s32 idx);

// [SECTION] fast-cache stamps (port/src/romimport/romextract_qv_cache.cpp)

#define QVEXTRACT_CACHE_NAME ".qvextract-cache"
#define QVEXTRACT_CACHE_SCHEMA "qvasset-fast-v1-20260521"

typedef struct qvextract_dir_fingerprint_t {
	s32 count;
	u64 total_bytes;
	u64 latest_mtime;
} qvextract_dir_fingerprint_t;

s32 romExtractQvFastCacheCanSkip(const char *kind, const char *outDir, const char *ext, s32 forceRewrite);
/* 1 when the folder's stamp vouches for its archives as they are; checks, logs and removes nothing. */
s32 romExtractQvFastCacheVouches(const char *kind, const char *outDir, const char *ext);
void romExtractQvFastCacheWrite(const char *kind, const char *outDir, const char *ext);
/* romExtractQvFastCacheWrite after a run whose writers sealed every archive they wrote and that skipped none
 * (writersSealedAll 1): a folder where each archive has its sidecar is stamped without reading them again. */
void romExtractQvFastCacheWriteAfter(const char *kind, const char *outDir, const char *ext, s32 writersSealedAll);
/* The sealing part of romExtractQvFastCacheWrite alone, for a run with failures (which records no stamp). */
void romExtractQvFastCacheSeal(const char *kind, const char *outDir, const char *ext);
/* The same for a run whose writers sealed some archives themselves: the folder's archives whose file names are not
 * among `sealed` (count names) are sealed now, each once; 1 when every one of them could be. */
s32 romExtractQvFastCacheSealOthers(const char *kind, const char *outDir, const char *ext, const char *const *sealed,
		s32 count);
/*
 * A run with failures records, beside the first folder's stamp, what it saw
 * (".qvextract-failed": the fingerprints of the folders it wrote and read,
 * the rows it had, and its counts as `result`); a later start finding all of
 * them as recorded knows the run would fail the same way and skips it.
 * Recall gives 1 and the recorded result when they match.
 */
#define QVEXTRACT_FAILED_NAME ".qvextract-failed"
s32 romExtractQvFailureRecall(const char *kind, const char *const *dirs, const char *const *exts, s32 n,
		const char *rows, char *result, size_t resultSize);
void romExtractQvFailureRemember(const char *kind, const char *const *dirs, const char *const *exts, s32 n,
		const char *rows, const char *result);
void romExtractQvFailureForget(const char *firstDir);

// [SECTION] per-kind exporters (stand-ins until their issues land: romextract_qv_standins.cpp)

s32 romExtractAllQvmesh(s32 forceRewrite);
s32 romExtractAllQvanim(s32 forceRewrite);
s32 romExtractAllQvsfx(s32 forceRewrite);
s32 romExtractAllQvvoice(s32 forceRewrite);
s32 romExtractAllQvsong(s32 forceRewrite);
s32 romExtractAllQvweapon(s32 forceRewrite);
s32 romExtractAllQvhead(s32 forceRewrite);
s32 romExtractAllQvbody(s32 forceRewrite);
s32 romExtractAllQvcharacter(s32 forceRewrite);
s32 romExtractAllQvarena(s32 forceRewrite);
s32 romExtractAllQvanimChr(s32 forceRewrite);
s32 romExtractAllQvfont(s32 forceRewrite);
s32 romExtractAllQvlang(s32 forceRewrite);
s32 romExtractAllQvtexture(s32 forceRewrite);
s32 romExtractAllQvui(s32 forceRewrite);
s32 romExtractAllQvmeta(s32 forceRewrite);

#ifdef __cplusplus
}
#endif

#endif
