/*
 * The standalone updater: a small program beside the game's executable that
 * lists the game's releases, downloads the chosen one with its checksum and
 * signature, verifies both and installs it over the install directory while
 * keeping the user's data. It shares nothing with the game at run time but
 * files in the install directory.
 *
 * One window thread owns the window and every field of g_App that is not
 * marked otherwise; at most one worker runs at a time (release check,
 * download, installation) and talks to the window only by posted messages
 * (UPD_WM_APP + 1 ... + 9), by errorMsg and the scratch release list under
 * g_App.cs, and by the atomic counters and flags. The window joins each
 * worker when its final message arrives, and the program never ends while a
 * worker runs: closing during a download cancels it and waits, closing
 * during an installation waits for it.
 *
 * Files: "qv-updater.ini" (settings), "logs/updater/qv-updater.log" (log),
 * and the hand-over files shared with the game: "qv.update.zip" and its
 * ".ver" file, the folder "qv_update_staging", and this program's own path
 * with ".old" appended after it replaced itself.
 *
 * Where releases come from and who signs them is built in: "qv-updater.ini"
 * lies in the install folder, and a file anyone can write there must not
 * take over every future update. Only a build with the test channel
 * (QV_UPDATER_TEST_CHANNEL, never a release build) reads the feed, the
 * certificate authority and the release key from the file named by the
 * environment variable QV_UPDATER_TEST_SETTINGS; while any of them is in
 * force the status line and every confirmation box say so.
 *
 * An interrupted update leaves "qv.update.zip.part", the staging folder or
 * temporary files of a copy behind; start-up removes them. The install
 * writes "qv.update.installing" (the release's tag) before it copies and
 * removes it once done: found at start, the window says the last install is
 * incomplete and offers that release again (the copy is repeatable).
 *
 * Index
 *   [SECTION] state
 *   [SECTION] log and status
 *   [SECTION] paths and settings
 *   [SECTION] workers
 *   [SECTION] window procedure
 *   [SECTION] window life and start-up
 */
#include <curl/curl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "ed25519.h"
#include "platform.h"
#include "updater.h"
#include "updater_pubkey.h"
#include "updater_window.h"

#ifndef QV_RELEASES_PAGE_URL
#define QV_RELEASES_PAGE_URL "https://github.com/QorvaneVell/QorvaneVell/releases"
#endif

// [SECTION] state

app_state_t g_App;

static s32 s_FirstCheckDone;
static std::mutex s_LogLock;

const char *updaterGameExeName(void)
{
	return UPD_GAME_EXE_NAME;
}

void updaterAppReset(void)
{
	updaterJoinWorker();
	g_App.showDevReleases = 0;
	g_App.currentVersion = { 0, 1, 102 };
	versionFmt(&g_App.currentVersion, g_App.versionStr, sizeof(g_App.versionStr));
	g_App.exePath[0] = g_App.installDir[0] = g_App.settingsPath[0] = '\0';
	g_App.updateZipPath[0] = g_App.stagingDir[0] = g_App.selfOldPath[0] = g_App.logPath[0] = '\0';
	memset(g_App.allReleases, 0, sizeof(g_App.allReleases));
	memset(g_App.releases, 0, sizeof(g_App.releases));
	memset(g_App.scratchReleases, 0, sizeof(g_App.scratchReleases));
	g_App.allReleaseCount = g_App.releaseCount = g_App.scratchCount = 0;
	g_App.selectedIndex = -1;
	g_App.cancelFlag = 0;
	g_App.workerBusy = 0;
	g_App.bytesDone = 0;
	g_App.bytesTotal = 0;
	g_App.errorMsg[0] = '\0';
	updaterFeedDefaults(&g_App.feed);
	g_App.caBundle.clear();
	updCommonSetLog(updaterLogHook);
	updTlsSetCaBundle(g_App.caBundle);
	memcpy(g_App.releasePubKey, UPDATER_PUBKEY, sizeof(g_App.releasePubKey));
	g_App.verifiedArchive = 0;
	memset(g_App.verifiedDigest, 0, sizeof(g_App.verifiedDigest));
	g_App.closing = 0;
	g_App.overrideNote.clear();
	g_App.verifiedTag[0] = '\0';
	g_App.incompleteTag[0] = '\0';
	s_FirstCheckDone = 0;
}

// [SECTION] log and status

void updaterLog(const char *fmt, ...)
{
	if (!g_App.logPath[0]) {
		return;
	}
	char msg[2048];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(msg, sizeof(msg), fmt, ap);
	va_end(ap);
	// Texts from outside (file names, server answers) never put raw control
	// characters into the log.
	for (char *p = msg; *p; p++) {
		if ((unsigned char)*p < 0x20 || *p == 0x7f) {
			*p = '?';
		}
	}
	plat_local_time t;
	platLocalTime(&t);
	char line[2200];
	s32 n = snprintf(line, sizeof(line), "[%04u-%02u-%02u %02u:%02u:%02u.%03u] %s\n", t.year, t.month, t.day, t.hour,
		t.minute, t.second, t.millisecond, msg);
	if (n < 0) {
		return;
	}
	if ((size_t)n >= sizeof(line)) {
		n = (s32)sizeof(line) - 1;
		line[n - 1] = '\n';
	}
	std::lock_guard<std::mutex> lock(s_LogLock);
	int fd = platOpenAppend(g_App.logPath);
	if (fd >= 0) {
		platWriteAll(fd, line, (size_t)n);
		platClose(fd);
	}
}

void setError(const char *text)
{
	updaterLog("ERROR: %s", text ? text : "(null)");
	std::lock_guard<std::mutex> lock(g_App.cs);
	snprintf(g_App.errorMsg, sizeof(g_App.errorMsg), "%s", text ? text : "(null)");
}

void postApplyStatus(const char *text)
{
	updaterLog("%s", text);
	{
		std::lock_guard<std::mutex> lock(g_App.cs);
		snprintf(g_App.errorMsg, sizeof(g_App.errorMsg), "%s", text);
	}
	updwinPostMessage(UPD_WM_APP + 7, 0, 0);
}

void setStatus(const char *fmt, ...)
{
	char text[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	if (g_App.overrideNote.empty()) {
		updwinSetText(UPD_ID_STATUS, text);
		return;
	}
	std::string withNote = std::string(text) + "  [" + g_App.overrideNote + "]";
	updwinSetText(UPD_ID_STATUS, withNote.c_str());
}

s32 updaterConfirm(const char *text, const char *caption, u32 flags)
{
	if (g_App.overrideNote.empty()) {
		return updwinMessageBox(text, caption, flags);
	}
	std::string withNote = std::string(text) + "\n\n" + g_App.overrideNote + ".";
	return updwinMessageBox(withNote.c_str(), caption, flags);
}

void showProgress(s32 visible)
{
	updwinShow(UPD_ID_PROGRESS, visible);
}

static std::string s_errorText(void)
{
	std::lock_guard<std::mutex> lock(g_App.cs);
	return g_App.errorMsg;
}

// [SECTION] paths and settings

static s32 s_join(char *out, const char *dir, const char *name)
{
	s32 n = snprintf(out, UPD_PATH_MAX, "%s/%s", dir, name);
	return (n < 0 || n >= UPD_PATH_MAX) ? -1 : 0;
}

s32 updaterPathsSet(const char *exePath)
{
	if (!exePath || strlen(exePath) + 8 >= UPD_PATH_MAX) {
		return -1;
	}
	snprintf(g_App.exePath, sizeof(g_App.exePath), "%s", exePath);
	snprintf(g_App.installDir, sizeof(g_App.installDir), "%s", exePath);
	char *cut = strrchr(g_App.installDir, '\\');
	if (!cut) {
		cut = strrchr(g_App.installDir, '/');
	}
	if (cut) {
		*cut = '\0';
	} else {
		snprintf(g_App.installDir, sizeof(g_App.installDir), ".");
	}
	char logsDir[UPD_PATH_MAX], updaterDir[UPD_PATH_MAX];
	if (s_join(g_App.settingsPath, g_App.installDir, "qv-updater.ini") != 0
		|| s_join(g_App.updateZipPath, g_App.installDir, "qv.update.zip") != 0
		|| s_join(g_App.stagingDir, g_App.installDir, "qv_update_staging") != 0
		|| snprintf(g_App.selfOldPath, UPD_PATH_MAX, "%s.old", g_App.exePath) >= UPD_PATH_MAX
		|| s_join(logsDir, g_App.installDir, "logs") != 0 || s_join(updaterDir, logsDir, "updater") != 0) {
		return -1;
	}
	platMkdir(logsDir);
	platMkdir(updaterDir);
	char logPath[UPD_PATH_MAX];
	if (s_join(logPath, updaterDir, "qv-updater.log") != 0) {
		return -1;
	}
	platClose(platOpenAppend(logPath));
	snprintf(g_App.logPath, sizeof(g_App.logPath), "%s", logPath);
	updaterLog("Updater start exe='%s' install='%s'", g_App.exePath, g_App.installDir);
	return 0;
}

s32 pathsDetect(void)
{
	char exe[UPD_PATH_MAX];
	if (platExecutablePath(exe, sizeof(exe)) != 0) {
		return -1;
	}
	return updaterPathsSet(exe);
}

static void s_stripEol(char *line)
{
	line[strcspn(line, "\r\n")] = '\0';
}

// The number after "=" as the C library's strtol reads it, clamped to 32
// bits; non-zero means on.
static s32 s_flagValue(const char *text)
{
	long long v = strtoll(text, NULL, 10);
	return v != 0;
}

void showDevReleasesFromQvIni(void)
{
	char path[UPD_PATH_MAX];
	if (s_join(path, g_App.installDir, "qv.ini") != 0) {
		return;
	}
	FILE *f = fopen(path, "r");
	if (!f) {
		return;
	}
	char line[512];
	s32 inUpdates = 0;
	while (fgets(line, sizeof(line), f)) {
		s_stripEol(line);
		if (line[0] == '[') {
			inUpdates = strcmp(line, "[Updates]") == 0;
			continue;
		}
		if (inUpdates && strncmp(line, "ShowDevReleases=", 16) == 0) {
			g_App.showDevReleases = s_flagValue(line + 16);
			break;
		}
	}
	fclose(f);
}

static const char *const s_OverrideKeys[] = {
	"releaseApiUrl=", "releaseDownloadUrl=", "releaseOwner=", "releaseRepo=", "caBundle=", "releasePublicKey=",
};

static s32 s_isOverrideKey(const char *line)
{
	for (const char *key : s_OverrideKeys) {
		if (strncmp(line, key, strlen(key)) == 0) {
			return 1;
		}
	}
	return 0;
}

void settingsLoad(void)
{
	if (FILE *f = fopen(g_App.settingsPath, "r")) {
		char line[UPD_PATH_MAX + 64];
		while (fgets(line, sizeof(line), f)) {
			s_stripEol(line);
			if (strncmp(line, "showDevReleases=", 16) == 0) {
				g_App.showDevReleases = s_flagValue(line + 16);
			} else if (s_isOverrideKey(line)) {
				// The install folder cannot choose where updates come from.
				char key[32];
				snprintf(key, sizeof(key), "%.*s", (int)(strchr(line, '=') - line), line);
				updaterLog("Ignored %s in qv-updater.ini: the release feed, authority and key are built in", key);
			}
		}
		fclose(f);
	}
	// The test channel (test builds only): what its file names replaces the
	// built-in value, and the note lists what was replaced.
	if (updaterTestChannelRead(&g_App.feed, &g_App.caBundle, g_App.releasePubKey, &g_App.overrideNote)) {
		updTlsSetCaBundle(g_App.caBundle);
	}
}

// Rewrites the switch's line and keeps every other line of the file (the
// feed, authority and key settings), through a temporary file.
void settingsSave(void)
{
	std::string out;
	char buf[64];
	snprintf(buf, sizeof(buf), "showDevReleases=%d\n", g_App.showDevReleases);
	out = buf;
	if (FILE *f = fopen(g_App.settingsPath, "r")) {
		char line[UPD_PATH_MAX + 64];
		while (fgets(line, sizeof(line), f)) {
			s_stripEol(line);
			if (strncmp(line, "showDevReleases=", 16) != 0 && line[0]) {
				out += line;
				out += "\n";
			}
		}
		fclose(f);
	}
	platWriteFileAtomic(g_App.settingsPath, out.data(), out.size());
}

void cleanupSelfOld(void)
{
	platRemove(g_App.selfOldPath);
}

void updaterStartupRecover(void)
{
	char path[UPD_PATH_MAX + 16];
	snprintf(path, sizeof(path), "%s.part", g_App.updateZipPath);
	if (platRemove(path) == 0) {
		updaterLog("Removed an unfinished download: %s", path);
	}
	if (platPathType(g_App.stagingDir) != PLAT_PATH_NONE) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		updaterLog("Removed a stale staging folder: %s", g_App.stagingDir);
	}
	char marker[UPD_PATH_MAX];
	if (s_join(marker, g_App.installDir, UPD_INSTALLING_MARKER) != 0 || platPathType(marker) != PLAT_PATH_FILE) {
		return;
	}
	// Only an interrupted install leaves copies half-written beside their targets.
	s32 removed = removeTempLeftovers(g_App.installDir);
	char tag[64] = "";
	if (FILE *f = fopen(marker, "r")) {
		if (fgets(tag, sizeof(tag), f)) {
			s_stripEol(tag);
		}
		fclose(f);
	}
	for (char *p = tag; *p; p++) {
		if ((unsigned char)*p < 0x20 || *p == 0x7f) {
			*p = '?';
		}
	}
	snprintf(g_App.incompleteTag, sizeof(g_App.incompleteTag), "%s", tag[0] ? tag : "unknown release");
	updaterLog("The last install (%s) is incomplete; %d temporary files removed", g_App.incompleteTag, removed);
}

// [SECTION] workers

void updaterStartWorker(void (*fn)(void *), void *arg)
{
	updaterJoinWorker();
	g_App.hWorker = std::thread(fn, arg);
}

void updaterJoinWorker(void)
{
	if (g_App.hWorker.joinable()) {
		g_App.hWorker.join();
	}
}

// [SECTION] window procedure

static void s_onToggleDev(void)
{
	if (g_App.workerBusy.load()) {
		// Ignored while busy: the box shows the setting that is in force.
		updwinSetChecked(UPD_ID_SHOW_DEV, g_App.showDevReleases);
		return;
	}
	g_App.showDevReleases = updwinIsChecked(UPD_ID_SHOW_DEV) ? 1 : 0;
	settingsSave();
	if (g_App.allReleaseCount > 0) {
		filterReleases();
		populateList();
	}
}

static void s_onCheckDone(s32 count)
{
	{
		std::lock_guard<std::mutex> lock(g_App.cs);
		if (count > g_App.scratchCount) {
			count = g_App.scratchCount;
		}
		if (count > UPD_MAX_RELEASES) {
			count = UPD_MAX_RELEASES;
		}
		memcpy(g_App.allReleases, g_App.scratchReleases, sizeof(release_t) * (size_t)count);
		g_App.allReleaseCount = count;
	}
	filterReleases();
	populateList();
	updwinEnable(UPD_ID_CHECK, 1);
	if (g_App.incompleteTag[0]) {
		// The interrupted install is offered again: its row is selected.
		for (s32 i = 0; i < g_App.releaseCount; i++) {
			if (strcmp(g_App.releases[i].tag, g_App.incompleteTag) == 0) {
				updwinListSelect(i);
				g_App.selectedIndex = i;
				updwinSetText(UPD_ID_NOTES, g_App.releases[i].body);
				break;
			}
		}
		setStatus("The last install (%s) is incomplete. Press Update to install it again.", g_App.incompleteTag);
		return;
	}
	if (g_App.releaseCount > 0 && versionCmp(&g_App.releases[0].version, &g_App.currentVersion) > 0) {
		char ver[48];
		versionFmt(&g_App.releases[0].version, ver, sizeof(ver));
		setStatus("Update available: v%s (you have v%s).", ver, g_App.versionStr);
	} else if (g_App.releaseCount > 0) {
		setStatus("You are up to date.");
	} else {
		setStatus("No %s releases found.", g_App.showDevReleases ? "stable or dev" : "stable");
	}
}

static void s_onProgress(void)
{
	s64 done = g_App.bytesDone.load();
	s64 total = g_App.bytesTotal.load();
	if (total < 1) {
		setStatus("Downloading...  %.1f MB", done / 1048576.0);
		return;
	}
	s64 p = done * 1000 / total;
	updwinProgressSetPos((s32)(p > 1000 ? 1000 : p));
	setStatus("Downloading...  %.1f / %.1f MB  (%d%%)", done / 1048576.0, total / 1048576.0, (s32)(p / 10));
}

// A worker's final message: it has posted its last word, so it ends now.
static void s_workerFinished(void)
{
	updaterJoinWorker();
}

static void s_quitIfClosing(void)
{
	if (g_App.closing && !g_App.workerBusy.load()) {
		updwinPostMessage(UPD_WM_QUIT, 0, 0);
	}
}

static void s_onVerified(void)
{
	if (g_App.closing) {
		// The user chose to cancel: a finished download is not installed, and
		// no archive is left for a later start to pick up.
		platRemove(g_App.updateZipPath);
		g_App.verifiedArchive = 0;
		updaterLog("Download finished after cancel; archive removed");
		s_quitIfClosing();
		return;
	}
	updwinProgressSetPos(UPDWIN_PROGRESS_MAX);
	setStatus("Download complete. Installing...");
	g_App.workerBusy = 1;
	updaterStartWorker(applyThread, NULL);
}

static void s_onInstalled(void)
{
	showProgress(0);
	setStatus("Update installed. Launch %s to play.", updaterGameExeName());
	updwinEnable(UPD_ID_CHECK, 1);
	updwinEnable(UPD_ID_UPDATE, 0);
	if (g_App.closing) {
		return;
	}
	if (updaterConfirm("Update installed successfully.\n\nLaunch Qorvane Vell now?", "Update complete",
			UPDWIN_MB_YESNO | UPDWIN_MB_ICONINFO) == UPDWIN_IDYES) {
		char game[UPD_PATH_MAX];
		if (s_join(game, g_App.installDir, updaterGameExeName()) == 0 && platShellOpen(game, g_App.installDir) != 0) {
			updaterLog("ERROR: could not start '%s'", game);
		}
	}
}

static void s_onFailed(const char *statusFmt, const char *caption)
{
	std::string err = s_errorText();
	showProgress(0);
	updwinEnable(UPD_ID_UPDATE, 1);
	updwinEnable(UPD_ID_CHECK, 1);
	setStatus(statusFmt, err.c_str());
	if (!g_App.closing) {
		updwinMessageBox(err.c_str(), caption, UPDWIN_MB_OK | UPDWIN_MB_ICONERROR);
	}
}

void updaterWndProc(u32 msg, u64 wParam, s64 lParam)
{
	switch (msg) {
	case UPD_WM_COMMAND:
		switch ((s32)wParam) {
		case UPD_ID_SHOW_DEV: s_onToggleDev(); break;
		case UPD_ID_CHECK: onCheck(); break;
		case UPD_ID_UPDATE: onUpdate(); break;
		case UPD_ID_CLOSE: onClose(); break;
		}
		return;
	case UPD_WM_NOTIFY:
		if (wParam == UPD_ID_LIST && lParam >= 0 && lParam < g_App.releaseCount) {
			g_App.selectedIndex = (s32)lParam;
			updwinSetText(UPD_ID_NOTES, g_App.releases[lParam].body);
		}
		return;
	case UPD_WM_CLOSE:
		onClose();
		return;
	case UPD_WM_APP + 1:
		s_workerFinished();
		s_FirstCheckDone = 1;
		s_onCheckDone((s32)wParam);
		break;
	case UPD_WM_APP + 2:
		s_workerFinished();
		s_FirstCheckDone = 1;
		updwinEnable(UPD_ID_CHECK, 1);
		setStatus("%s", s_errorText().c_str());
		break;
	case UPD_WM_APP + 3:
		showProgress(1);
		updwinProgressSetPos(0);
		setStatus("Downloading...");
		return;
	case UPD_WM_APP + 4:
		s_onProgress();
		return;
	case UPD_WM_APP + 5:
		s_workerFinished();
		s_onVerified();
		return;
	case UPD_WM_APP + 6:
		s_workerFinished();
		s_onFailed("Download failed: %s", "Download failed");
		break;
	case UPD_WM_APP + 7:
		setStatus("%s", s_errorText().c_str());
		return;
	case UPD_WM_APP + 8:
		s_workerFinished();
		s_onInstalled();
		break;
	case UPD_WM_APP + 9:
		s_workerFinished();
		s_onFailed("Install failed: %s", "Install failed");
		break;
	default:
		return;
	}
	s_quitIfClosing();
}

void onClose(void)
{
	if (g_App.closing) {
		return;
	}
	if (g_App.workerBusy.load()) {
		if (updaterConfirm("An update is in progress. Cancel and quit?", UPD_CAPTION,
				UPDWIN_MB_YESNO | UPDWIN_MB_ICONWARNING) != UPDWIN_IDYES) {
			return;
		}
		// A download stops at its next block; an installation is waited for.
		g_App.cancelFlag = 1;
		g_App.closing = 1;
		updwinEnable(UPD_ID_CHECK, 0);
		updwinEnable(UPD_ID_UPDATE, 0);
		updwinEnable(UPD_ID_SHOW_DEV, 0);
		s_quitIfClosing();
		return;
	}
	g_App.closing = 1;
	updwinPostMessage(UPD_WM_QUIT, 0, 0);
}

// [SECTION] window life and start-up

static void s_createControls(void)
{
	char text[96];
	updwinSetText(UPD_ID_TITLE, "Qorvane Vell 2 Updater");
	snprintf(text, sizeof(text), "Installed version: v%s", g_App.versionStr);
	updwinSetText(UPD_ID_CURRENT_VER, text);
	updwinSetText(UPD_ID_SHOW_DEV, "Show Dev Releases");
	updwinSetChecked(UPD_ID_SHOW_DEV, g_App.showDevReleases);
	updwinSetText(UPD_ID_CHECK, "Check for Updates");
	updwinSetText(UPD_ID_LBL_RELEASES, "Available releases:");
	updwinSetText(UPD_ID_LBL_NOTES, "Release notes:");
	updwinSetText(UPD_ID_NOTES, "");
	updwinShow(UPD_ID_PROGRESS, 0);
	updwinSetText(UPD_ID_STATUS, "");
	updwinSetText(UPD_ID_UPDATE, "Update");
	updwinEnable(UPD_ID_UPDATE, 0);
	updwinSetText(UPD_ID_CLOSE, "Close");
}

static s32 s_headless = -1;

s32 updaterGuiOpen(void)
{
	if (s_headless < 0) {
		s_headless = platIsHeadless();
	}
	updwinSetProc(updaterWndProc);
	updwinClearMessages();
	if (updwinCreate(s_headless) != 0) {
		updaterLog("ERROR: window: %s", updwinLastError());
		platMessageBox(UPD_CAPTION, "Failed to create main window.");
		return 1;
	}
	s_createControls();
	setStatus("Checking for updates...");
	updwinPostMessage(UPD_WM_COMMAND, UPD_ID_CHECK, 0);
	return 0;
}

// For tests: which back-end updaterGuiOpen picks (-1: by the environment).
void updaterGuiForceBackend(s32 headless)
{
	s_headless = headless;
}

s32 updaterGuiPump(s32 waitMs)
{
	updwinPumpEvents(waitMs);
	if (updwinDispatchPending()) {
		u32 m;
		u64 w;
		s64 l;
		updwinPeekMessage(&m, &w, &l); // the quit message
		return 0;
	}
	updwinDraw();
	return 1;
}

void updaterGuiClose(void)
{
	updaterJoinWorker();
	updwinDestroy();
	updwinClearMessages();
}

s32 runGui(void)
{
	if (updaterGuiOpen() != 0) {
		return 1;
	}
	s32 headless = updwinIsHeadless();
	while (updaterGuiPump(headless ? 50 : 100)) {
		// Without a display nobody can click: once the first check has been
		// shown and nothing is running, the program ends.
		if (headless && s_FirstCheckDone && !g_App.workerBusy.load() && !updwinHasMessages()) {
			printf("%s\n", updwinGetText(UPD_ID_STATUS));
			for (s32 i = 0; i < updwinListCount(); i++) {
				const updwin_row *r = updwinListRow(i);
				printf("  %s  %s  %s\n", r->version, r->type, r->title);
			}
			fflush(stdout);
			onClose();
		}
	}
	updaterGuiClose();
	return 0;
}

s32 updaterMain(void)
{
	updaterAppReset();
	if (pathsDetect() != 0) {
		platMessageBox(UPD_CAPTION, "The updater's folder could not be determined (path too long?).");
		return 1;
	}
	showDevReleasesFromQvIni();
	settingsLoad();
	cleanupSelfOld();
	updaterStartupRecover();
	if (ed25519SelfTest() != 1) {
		platMessageBox(UPD_CAPTION,
			"Ed25519 self-test failed in this Updater.exe build.\n\n"
			"Release signature verification cannot be trusted. Please update\n"
			"Qorvane Vell 2 manually from the official releases page:\n\n" QV_RELEASES_PAGE_URL);
		return 1;
	}
	curl_global_init(CURL_GLOBAL_ALL);
	s32 rc = runGui();
	curl_global_cleanup();
	return rc;
}
