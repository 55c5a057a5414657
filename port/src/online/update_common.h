#ifndef QV_UPDATE_COMMON_H
#define QV_UPDATE_COMMON_H
/*
 * The update library (qv_update_common): what the game's updater and the
 * standalone updater program share. The release feed and its reader, the
 * HTTPS transfers with their caps, the checksum sidecar, the test channel,
 * the hand-over files beside the executable, the protected user paths, the
 * extraction into the staging folder and the folder walks of an install.
 *
 * The library holds no program state but three settings each program makes
 * once at start, before any worker runs (the log hook, the certificate
 * authority of a test channel and whether transfers log an HTTP status
 * other than 200), and the protected list the running install built. It brings no SHA-256, ZIP reader or platform code of its
 * own: the game's core library and the standalone updater each link theirs.
 *
 * Rules of every walk: links are never followed, recursion stops at a depth
 * limit, a folder tree is deleted only inside the folder it belongs to, a
 * path that does not fit is skipped and logged (never cut), and failures
 * are counted.
 */
#include <stddef.h>
#include <atomic>

#include <curl/curl.h>
#include <string>
#include <vector>

#include "types.h"

#define UPD_PATH_MAX 4096          /* characters of a path, terminator included */
#define UPD_MAX_RELEASES 64
#define UPD_USER_AGENT "QorvaneVell-Updater/0.1.102"

// Download caps: a hostile or broken server cannot fill memory or the disk.
#define UPD_FEED_MAX_BYTES (16ll * 1024 * 1024)
#define UPD_SIDECAR_MAX_BYTES (64ll * 1024)
#define UPD_ARCHIVE_MAX_BYTES (2048ll * 1024 * 1024)

// The hand-over files, all in the installation folder.
#define UPD_ARCHIVE_NAME "qv.update.zip"              /* the verified release archive */
#define UPD_VERSION_NAME "qv.update.zip.ver"          /* "%d.%d.%d\n" then the tag and "\n" */
#define UPD_SHA256_NAME "qv.update.zip.sha256"        /* the checksum sidecar as downloaded */
#define UPD_SIG_NAME "qv.update.zip.sig"              /* the signature sidecar as downloaded */
#define UPD_PART_NAME "qv.update.zip.part"            /* a download not verified yet */
#define UPD_STAGING_NAME "qv_update_staging"
#define UPD_OLD_SUFFIX ".old"                         /* after the executable's full path */
#define UPD_INSTALLING_MARKER "qv.update.installing"  /* the standalone's unfinished install */
#define UPD_DEFAULT_PROTECTED "mods,data,extracted,saves,logs"
#define UPD_EXE_MIN_BYTES 1048576ll                   /* a smaller game executable is not a release */

// The game's executable at the root of a release archive.
#ifdef _WIN32
#define UPD_GAME_EXE_NAME "QorvaneVell.exe"
#else
#define UPD_GAME_EXE_NAME "QorvaneVell"
#endif

// [SECTION] log hook

#define UPD_LOG_NOTE 1
#define UPD_LOG_WARNING 2
#define UPD_LOG_ERROR 3

/* Receives every line the library logs (without a tag; the program adds its own). */
typedef void (*upd_log_fn)(s32 level, const char *text);
void updCommonSetLog(upd_log_fn fn);
upd_log_fn updCommonGetLog(void);
void updLog(s32 level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// [SECTION] releases

typedef struct qvver_t {
	s32 major;
	s32 minor;
	s32 patch;
} qvver_t;

typedef struct release_t {
	qvver_t version;
	char tag[64];
	char name[128];
	char body[4096];
	char assetUrl[512];
	char hashUrl[512];
	char sigUrl[512];
	s64 assetSize;
	s32 isPrerelease;
	s32 isDraft;
} release_t;

typedef enum jtok_type_t {
	JTOK_NONE = 0,
	JTOK_LBRACE = 1,
	JTOK_RBRACE = 2,
	JTOK_LBRACKET = 3,
	JTOK_RBRACKET = 4,
	JTOK_COLON = 5,
	JTOK_COMMA = 6,
	JTOK_STRING = 7,
	JTOK_NUMBER = 8,
	JTOK_TRUE = 9,
	JTOK_FALSE = 10,
	JTOK_NULL = 11,
	JTOK_EOF = 12,
	JTOK_ERROR = 13,
} jtok_type_t;

typedef struct jtok_t {
	const char *start;
	s32 len;
	jtok_type_t type;
} jtok_t;

typedef struct jparse_t {
	const char *pos;
	jtok_t cur;
} jparse_t;

// Where releases come from: the release API and the release host, with the
// repository's owner and name. Built in; only a test build's test channel
// may point them elsewhere (a test server), HTTPS only.
typedef struct upd_feed_config {
	char apiUrl[512];
	char downloadUrl[512];
	char owner[128];
	char repo[128];
} upd_feed_config;

void jp_skipws(jparse_t *p);
jtok_t jp_next(jparse_t *p);
void jp_skipval(jparse_t *p);
s32 jp_iskey(const jtok_t *t, const char *key);
void jp_copystr(const jtok_t *t, char *buf, size_t bufsize);
void jp_copystr_unescape(const jtok_t *t, char *buf, size_t bufsize);
/* "%d.%d.%d" after an optional 'v'; 0, or -1 (out zeroed). */
s32 versionParseStr(const char *text, qvver_t *out);
/* A tag "v1.2.3..." or "prefix-v1.2.3..."; 0, or -1. */
s32 versionParseTagStr(const char *tag, qvver_t *out);
s32 versionCmp(const qvver_t *a, const qvver_t *b);
void versionFmt(const qvver_t *v, char *buf, size_t size);
s32 str_ends_with(const char *text, const char *suffix);
/* One release object, its opening brace read; 0, or -1 when it is dropped. */
s32 parseReleaseObj(jparse_t *p, release_t *r, const upd_feed_config *feed);
/* The feed's releases (drafts dropped, pre-releases unless showDev), newest
 * first, at most maxOut; -1 when the text is not an array. */
s32 parseReleasesJson(const char *text, release_t *out, s32 maxOut, s32 showDev, const upd_feed_config *feed);
void updaterFeedDefaults(upd_feed_config *feed);
s32 updaterUrlIsHttps(const char *url);

// [SECTION] test channel

/*
 * A build with the test channel (QV_UPDATER_TEST_CHANNEL, never a release
 * build) reads the release feed, a certificate authority (PEM file) and the
 * release key from the file named by QV_UPDATER_TEST_SETTINGS. Keys:
 * releaseApiUrl=, releaseDownloadUrl=, releaseOwner=, releaseRepo=,
 * caBundle=, releasePublicKey= (64 hexadecimal digits). Only the values the
 * file gives replace the ones passed in; note gets "Test settings replace
 * the built-in ..." naming them, or stays as it was. Returns 1 when the
 * variable named a file that was read, else 0 (always 0 without the channel).
 */
s32 updaterTestChannelRead(upd_feed_config *feed, std::string *caBundle, u8 releasePubKey[32], std::string *note);
/* 1 when the build has the test channel. */
s32 updaterTestChannelBuilt(void);

// [SECTION] transfers

typedef struct curl_buffer_t {
	char *data;
	size_t size;
	size_t capacity;
	size_t cap;        /* the most this buffer accepts; 0 = no cap */
	s32 overCap;       /* set when the answer was cut off at the cap */
} curl_buffer_t;

/* The only authority trusted from now on (a test channel's PEM); empty puts
 * back the built-in bundle beside the system's own store. Set before any
 * transfer starts. */
void updTlsSetCaBundle(const std::string &pem);
/* When on, curlGet logs "GitHub API HTTP %ld (url: %.80s)" as a warning for
 * a status other than 200 (the game's updater; the standalone stays quiet). */
void updCurlSetStatusWarning(s32 on);
/* HTTPS only (redirects too), peer and host verified, the CA above. */
void curlSetupTLS(void *curl);
/* GET url into buf (capped by buf->cap): libcurl's code (CURLE_FAILED_INIT
 * when no handle could be made); the HTTP status through outStatus (0 when
 * the transfer failed). A set cancel flag stops the transfer. */
s32 curlGet(const char *url, curl_buffer_t *buf, long *outStatus, const std::atomic<s32> *cancel = nullptr);
/* Sets up an archive's download on curl: "Accept: application/octet-stream",
 * redirects, a 600 s time-out, the archive cap, TLS as above, the file
 * writer and the progress callback (which stops the transfer when it returns
 * non-zero). The caller frees the header list it returns after the transfer. */
struct curl_slist *curlSetupArchiveGet(CURL *curl, const char *url, curl_write_callback write, void *writeCtx,
	curl_xferinfo_callback progress, void *progressCtx);
/* The checksum sidecar's digest: its first characters up to white space or
 * the end, at most 64; 0 when exactly 64 (outHex holds 65 bytes). */
s32 sidecarParseSha256(const char *body, size_t size, char *outHex);

// [SECTION] hand-over files

typedef struct upd_paths_t {
	char exePath[UPD_PATH_MAX];
	char installDir[UPD_PATH_MAX];
	char updatePath[UPD_PATH_MAX];   /* qv.update.zip */
	char versionPath[UPD_PATH_MAX];  /* qv.update.zip.ver */
	char sha256Path[UPD_PATH_MAX];   /* qv.update.zip.sha256 */
	char sigPath[UPD_PATH_MAX];      /* qv.update.zip.sig */
	char partPath[UPD_PATH_MAX];     /* qv.update.zip.part */
	char stagingDir[UPD_PATH_MAX];   /* qv_update_staging */
	char oldPath[UPD_PATH_MAX];      /* exePath + ".old" */
} upd_paths_t;

/* Derives the paths from the executable's full path. The folder is the text
 * before the last '\\' or '/'; when that is empty, fallbackDir with its
 * trailing slashes removed, and *usedFallback is set. 0, or -1 when a path
 * does not fit. */
s32 updaterPathsDerive(const char *exePath, const char *fallbackDir, upd_paths_t *out, s32 *usedFallback);

#define UPD_TAG_MAX 64               /* a tag's bytes, terminator included */
/* The version file's text: line 1 the version (at most 31 characters, cut
 * at CR or LF), line 2 the tag (at most 63 characters). 0 when line 1 parses;
 * tag gets "" when there is no second line. */
s32 parseStagedVersionText(const char *data, size_t len, qvver_t *ver, char *tag, size_t tagSize);
/* Reads (at most 4 KiB of) the version file; 0, or -1 when absent or bad. */
s32 readStagedVersionFile(const char *path, qvver_t *ver, char *tag, size_t tagSize);
/* Writes "%d.%d.%d\n" and the tag (control characters refused) with "\n",
 * atomically; 0, or -1. */
s32 writeStagedVersionFile(const char *path, const qvver_t *ver, const char *tag);

// [SECTION] protected paths

/* The "ProtectedFolders=" value of the section "[Update]" of an INI text
 * (first such line, at most 511 characters), or UPD_DEFAULT_PROTECTED. */
void protectedFoldersFromIniText(const char *text, size_t len, char *out, size_t outSize);
/* The same for the file at iniPath (at most 1 MiB read). */
void readProtectedFoldersFromIni(const char *iniPath, char *out, size_t outSize);
/* The list: comma-separated entries, spaces and tabs trimmed, at most 62,
 * then "qv.ini" and, when given, extraFile. Entries are compared as written
 * (an entry with upper-case letters protects nothing, and is logged) unless
 * foldCase, which lower-cases them too. */
void buildProtectedList(const char *text, const char *extraFile, s32 foldCase = 0);
/* 1 for a protected relative path: a top-level ROM image, or an entry or
 * below one (compared after '\\' became '/' and lower-casing). */
s32 isProtectedRelPath(const char *rel);
s32 isProtectedRootRomRelPath(const char *normalised);

// [SECTION] install steps

typedef struct upd_dir_entry_t {
	std::string name;
	s32 type;                        /* PLAT_PATH_* of the entry itself */
} upd_dir_entry_t;
typedef std::vector<upd_dir_entry_t> upd_dir_list_t;
/* A folder's entries but "." and "..", sorted by name; 0, or -1. */
s32 updDirList(const char *dir, upd_dir_list_t *out);
/* dir + "/" + name into out (UPD_PATH_MAX bytes); 0, or -1 when it does not fit. */
s32 updPathJoin(char *out, const char *dir, const char *name);

/* Unpacks the archive into a fresh staging folder with the project's ZIP
 * reader; an entry it cannot place inside the folder refuses the whole
 * archive. 0, or -1 with the reason in err. */
s32 extractZipToStaging(const char *zipPath, const char *stagingDir, char *err, size_t errSize);
/* Copies a tree over another (folders made, files replaced); the failures. */
s32 copyDirRecursive(const char *src, const char *dst);
/* Deletes a tree that lies inside within (a link goes as the link); the failures. */
s32 removeDirRecursive(const char *dir, const char *within);
/* Deletes what the installation has and the staging folder lacks, sparing
 * protected paths and names ending ".old", ".zip", ".ver"; the failures. */
s32 cleanupStaleFiles(const char *installDir, const char *stagingDir, const char *relBase);
/* 1 for a name the clean-up never touches at any level: the staging
 * folder's, the standalone's install marker, and names of at least 5
 * characters ending ".old", ".zip" or ".ver". */
s32 updCleanupSkipsName(const char *name);

#endif
