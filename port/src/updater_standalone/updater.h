#ifndef QV_UPDATER_STANDALONE_H
#define QV_UPDATER_STANDALONE_H
/*
 * The standalone updater's internals, shared by its source files and its
 * tests. Nothing outside port/src/updater_standalone includes this: the
 * game and the updater share the update library (update_common.h) and the
 * files in the install directory.
 */
#include <stddef.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "types.h"
#include "update_common.h"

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

void filterReleases(void);
void populateList(void);
void onCheck(void);
void checkThread(void *arg);

// [SECTION] updater_download.cpp: download and verification

void onUpdate(void);
void downloadThread(void *arg);

// [SECTION] updater_install.cpp: installation

void applyThread(void *arg);
/* The shared list with this program's settings file always protected too. */
void buildProtectedList(const char *text);
/* The update library's log lines into this program's log. */
void updaterLogHook(s32 level, const char *text);
/* Removes temporary files of interrupted copies below installDir (protected paths spared); the count. */
s32 removeTempLeftovers(const char *installDir);

#endif
