#ifndef QV_UPDATER_H
#define QV_UPDATER_H
/*
 * The standalone updater's internals, shared by its source files and its
 * tests. Nothing outside port/src/updater_standalone includes this: the
 * game and the updater share only files in the install directory.
 */
#include <stddef.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "types.h"

#define UPD_PATH_MAX 4096          /* characters of a path, terminator included */
#define UPD_MAX_RELEASES 64
#define UPD_ERROR_MAX 512

// Messages between the workers and the window. The numbers follow the
// Windows message numbers the window protocol was designed around.
#define UPD_WM_COMMAND 0x0111
#define UPD_WM_NOTIFY  0x004E      /* wParam: control id, lParam: row index */
#define UPD_WM_CLOSE   0x0010
#define UPD_WM_QUIT    0x0012
#define UPD_WM_APP     0x8000

// Control identifiers.
#define UPD_ID_CURRENT_VER 1001
#define UPD_ID_SHOW_DEV    1002
#define UPD_ID_CHECK       1003
#define UPD_ID_LIST        1004
#define UPD_ID_NOTES       1005
#define UPD_ID_PROGRESS    1006
#define UPD_ID_STATUS      1007
#define UPD_ID_UPDATE      1008
#define UPD_ID_CLOSE       1009
#define UPD_ID_TITLE       1010
#define UPD_ID_LBL_RELEASES 1011
#define UPD_ID_LBL_NOTES   1012

#define UPD_CAPTION "Qorvane Vell 2 -- Updater"
#define UPD_USER_AGENT "QorvaneVell-Updater/0.1.102"

// Download caps: a hostile or broken server cannot fill memory or the disk.
#define UPD_FEED_MAX_BYTES (16ll * 1024 * 1024)
#define UPD_SIDECAR_MAX_BYTES (64ll * 1024)
#define UPD_ARCHIVE_MAX_BYTES (2048ll * 1024 * 1024)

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

// [SECTION] application state

typedef struct app_state_t {
	s32 showDevReleases;
	qvver_t currentVersion;
	char versionStr[32];
	char exePath[UPD_PATH_MAX];
	char installDir[UPD_PATH_MAX];
	char settingsPath[UPD_PATH_MAX];
	char updateZipPath[UPD_PATH_MAX];
	char stagingDir[UPD_PATH_MAX];
	char selfOldPath[UPD_PATH_MAX];
	char logPath[UPD_PATH_MAX];
	release_t allReleases[UPD_MAX_RELEASES];
	s32 allReleaseCount;
	release_t releases[UPD_MAX_RELEASES];
	s32 releaseCount;
	s32 selectedIndex;
	std::mutex cs;                       /* errorMsg, scratchReleases, scratchCount */
	std::thread hWorker;                 /* joined by the window before the next starts */
	std::atomic<s32> cancelFlag;
	std::atomic<s32> workerBusy;
	std::atomic<s64> bytesDone;
	std::atomic<s64> bytesTotal;
	char errorMsg[UPD_ERROR_MAX];
	release_t scratchReleases[UPD_MAX_RELEASES];
	s32 scratchCount;

	// Settings beyond the dev-release switch (all default to the build's).
	upd_feed_config feed;
	std::string caBundle;                /* PEM text of a configured authority; "" = built-in */
	u8 releasePubKey[32];
	// The archive this run downloaded and verified (its digest): only that
	// archive is installed.
	s32 verifiedArchive;
	u8 verifiedDigest[32];
	// Set once the user chose to quit: no further message boxes, and the
	// window ends as soon as no worker runs.
	s32 closing;
	// What the test channel replaced ("" in a release build): named in the
	// status line and every confirmation box.
	std::string overrideNote;
	char verifiedTag[64];                /* the tag of the verified archive */
	char incompleteTag[64];              /* an interrupted install found at start; "" when none */
} app_state_t;

// Written before the install copies and removed once it is done.
#define UPD_INSTALLING_MARKER "qv.update.installing"

extern app_state_t g_App;

// [SECTION] updater_gui.cpp: state, log, settings, start-up, window procedure

void updaterAppReset(void);
s32 updaterPathsSet(const char *exePath);
s32 pathsDetect(void);
void showDevReleasesFromQvIni(void);
void settingsLoad(void);
void settingsSave(void);
void cleanupSelfOld(void);
void updaterLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void setError(const char *text);
void postApplyStatus(const char *text);
void setStatus(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* A question box; names the test channel's replacements when any are in force. */
s32 updaterConfirm(const char *text, const char *caption, u32 flags);
/* Start-up: removes what an interrupted update left and notes an unfinished install. */
void updaterStartupRecover(void);
void showProgress(s32 visible);
void updaterStartWorker(void (*fn)(void *), void *arg);
void updaterJoinWorker(void);
void updaterWndProc(u32 msg, u64 wParam, s64 lParam);
void onClose(void);
const char *updaterGameExeName(void);

// The window's life, split so tests can drive it frame by frame.
s32 updaterGuiOpen(void);
void updaterGuiForceBackend(s32 headless); /* tests: 1 headless, 0 window, -1 by environment */
s32 updaterGuiPump(s32 waitMs);          /* 0 once the window has ended */
void updaterGuiClose(void);
s32 runGui(void);
s32 updaterMain(void);                   /* the whole program: the exit code */

// [SECTION] updater_feed.cpp: release list

void jp_skipws(jparse_t *p);
jtok_t jp_next(jparse_t *p);
void jp_skipval(jparse_t *p);
s32 jp_iskey(const jtok_t *t, const char *key);
void jp_copystr(const jtok_t *t, char *buf, size_t bufsize);
void jp_copystr_unescape(const jtok_t *t, char *buf, size_t bufsize);
s32 versionParseStr(const char *text, qvver_t *out);
s32 versionParseTagStr(const char *tag, qvver_t *out);
s32 versionCmp(const qvver_t *a, const qvver_t *b);
void versionFmt(const qvver_t *v, char *buf, size_t size);
s32 str_ends_with(const char *text, const char *suffix);
s32 parseReleaseObj(jparse_t *p, release_t *r, const upd_feed_config *feed);
s32 parseReleasesJson(const char *text, release_t *out, s32 maxOut, s32 showDev, const upd_feed_config *feed);
void filterReleases(void);
void populateList(void);
void onCheck(void);
void checkThread(void *arg);
void updaterFeedDefaults(upd_feed_config *feed);
s32 updaterUrlIsHttps(const char *url);

typedef struct curl_buffer_t {
	char *data;
	size_t size;
	size_t capacity;
	size_t cap;        /* the most this buffer accepts; 0 = no cap */
	s32 overCap;       /* set when the answer was cut off at the cap */
} curl_buffer_t;

void curlSetupTLS(void *curl);
s32 curlGet(const char *url, curl_buffer_t *buf, long *outStatus);

// [SECTION] updater_download.cpp: download and verification

void onUpdate(void);
void downloadThread(void *arg);
s32 sidecarParseSha256(const char *body, size_t size, char *outHex);

// [SECTION] updater_install.cpp: installation

void applyThread(void *arg);
s32 extractZipToStaging(const char *zipPath, const char *stagingDir, char *err, size_t errSize);
s32 copyDirRecursive(const char *src, const char *dst);
s32 removeDirRecursive(const char *dir, const char *within);
void buildProtectedList(const char *text);
s32 isProtectedRelPath(const char *rel);
s32 isProtectedRootRomRelPath(const char *normalised);
s32 cleanupStaleFiles(const char *installDir, const char *stagingDir, const char *relBase);
/* Removes temporary files of interrupted copies below installDir (protected paths spared); the count. */
s32 removeTempLeftovers(const char *installDir);

#endif
