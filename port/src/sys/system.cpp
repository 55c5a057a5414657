/*
 * System services: the log, the command-line store, the clock, the
 * executable and per-user directories, the fatal-error exit and heap
 * wrappers.
 *
 * The log. Every line is filtered (verbose switch, channel mask, weapon
 * diagnostics) before anything else: a dropped line costs a level test
 * (made at the call site by system.h's inline filter, so a dropped verbose
 * line makes no call), or a prefix test on the format when its tag is
 * literal text; only lines whose tag comes from an argument are formatted
 * to be classified. A kept line is formatted (2048 bytes at most), then
 * under one mutex stored in a 2048-slot ring for the GUI's log viewer,
 * appended to the per-role log file with one write (held open in append
 * mode, so every line reaches the file at once, even when the process dies
 * next) and copied to standard output or standard error. A block of lines
 * (sysLogLines, a 4,096-entry list) passes the same filters line by line,
 * then goes into the ring, the file and standard output in one go. The
 * standard-output copy is buffered: it is flushed before anything goes to
 * standard error (so the two keep their order), once per frame and boot
 * wait (sysLogFlush), at exit and on a fatal error; the crash handler
 * writes out what is still buffered. The log
 * file is chosen once, lazily by the first line; the program's waits (its
 * lines kept in memory) until the path layer names the base folder, whose
 * "logs" folder holds it. The on-screen console
 * echo happens after the mutex is released.
 *
 * Ending the process. sysExit is the one way out for code that ends the
 * process on purpose (fatal errors, the smoke harness, the window's quit,
 * a quit request): it stops and joins the boot pool first, so no worker
 * runs while exit handlers run. Only the main thread ends the process: a
 * fatal error or an exit on another thread logs, hands its message to the
 * main thread and waits for ever, and the main thread's next poll
 * (sysEndProcessPoll) shows the message and exits; a worker that exited
 * itself would run the exit handlers under the main thread's drawing.
 * SIGTERM and SIGINT only set the quit request (sysQuitRequested), which the
 * boot wait and the main loop honour with the same orderly shut-down as
 * closing the window. A display that goes
 * away under the window (sysExitDisplayLost) ends the run with 1 at once,
 * from inside the window system's library, through the same exit handler;
 * noticed off the main thread, it is handed over like a fatal error.
 *
 * Channels: a line's leading tag ("NET:", "CATALOG:" ...) selects one of 14
 * channels; "Debug.LogChannelMask" filters tagged verbose and note lines.
 * Kept warnings then pass the folding of system_logfold.cpp (repeats
 * counted, not logged; a kind past its first lines demoted to verbose).
 */
#include "system.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bootpool.h"
#include "config.h"
#include "console.h"
#include "platform.h"
#include "smoke.h"
#include "strutil.h"
#include "system_logfold.h"

extern "C" s32 g_NetDedicated;
extern "C" s32 g_NetHostLatch;

extern "C" {
__attribute__((visibility("default"))) u32 NvOptimusEnablement = 1;
__attribute__((visibility("default"))) u32 AmdPowerXpressRequestHighPerformance = 1;
}

#include "qv_version.h"

// [SECTION] state

static LogEntry s_LogRing[LOG_RING_SIZE];
static s32 s_LogRingHead;
static s32 s_LogRingCount;
static u32 s_LogSequence;
static std::recursive_mutex s_LogMutex;
static u32 s_LogChannelMask = 0xFFFF;
s32 g_SysLogVerbose;
static std::atomic<s32> s_WeaponDiagLogging{-1};
static char s_LogPath[2048];
/* Where the program's "logs" folder lies (its base folder), once the path
 * layer knows it. Until then the program's lines wait in s_LogEarly (bounded)
 * for the file, so none lands in whatever folder the program started in. */
static char s_LogBaseDir[2048];
static s32 s_LogAwaitBase;
static std::string s_LogEarly;
#define LOG_EARLY_MAX (1 << 20)
static s32 s_LogSilent; /* no file and no standard streams (fuzz targets) */
/* Set once s_LogPath holds a path: read without the lock by every line
 * (through the __atomic builtins: the header's inline filter reads it too). */
s32 g_SysLogPathSet;
static int s_LogFd = -1;
static std::atomic<s32> s_QuitRequested{0};
static std::atomic<s32> s_DisplayLost{0};
// The main thread stopped for an exit that another thread began on display loss.
static std::atomic<s32> s_MainParkedForDisplay{0};
static std::atomic<s32> s_DisplayLostOffMain{0};
static u64 s_StartTick;
static s32 s_SysArgc;
static char **s_SysArgv;

static const char *const s_ChannelPrefixes[LOGCH_COUNT][13] = {
	/* Network */ { "NET:", "UPNP:", "SERVER:", "LOBBY:", "MATCHSETUP:" },
	/* Game */ { "STAGE:", "INTRO:", "LOAD:", "PLAYER:", "SIMULANT:", "SETUP:", "TICK:", "JUMP:", "CAPSULE:" },
	/* Combat */ { "COMBAT:", "DAMAGE:", "WEAPON:", "AMMO:", "HEALTH:", "PICKUP:" },
	/* Audio */ { "SND:", "AUDIO:", "AUDIO.", "MUSIC:", "MUSIC.", "SFX:" },
	/* Menu */ { "MENU:", "HOTSWAP:", "DIALOG:", "FONT" },
	/* Save */ { "SAVE:", "SAVEMIGRATE:", "CONFIG:" },
	/* Mods */ { "MOD:", "MODMGR:", "MODLOAD:" },
	/* System */ { "SYS:", "MEM:", "MEMPC:", "CRASH:", "FS:", "UPDATER:" },
	/* Match */ { "MATCH:", "MATCHSTART.", "MATCHSTART:", "SPAWN:", "SPAWN.", "CHRSLOTS:", "BOT_ALLOC:" },
	/* Catalog */ { "CATALOG:", "CATALOG.", "MANIFEST:", "MANIFEST-", "ASSET:", "ASSET.", "LOADER.", "romextract ",
	                "SCENARIO.SOURCE:", "SCENARIO.GRAPH:", "MISSION.GRAPH:", "MODASSET.COMPILER:" },
	/* Distrib */ { "DISTRIB:" },
	/* Render */ { "RENDER:", "GFX:", "TEXTURE:", "RASTREL:", "SCENARIO.RENDER:", "MODASSET.RENDER:",
	               "MODELDEF.SOURCE:", "VAREKGUN.SOURCE:", "BGUN.ANIM.SOURCE:", "LOG.WPN.DIAG:", "MESHCOL:" },
	/* Benchmark */ { "BENCHMARK." },
	/* TestScen */ { "TESTSCEN.", "TESTSCEN:" },
};

const char *sysLogChannelNames[LOGCH_COUNT] = {
	"Network", "Game", "Combat", "Audio", "Menu", "Save", "Mods",
	"System", "Match", "Catalog", "Distrib", "Render", "Benchmark", "TestScen",
};

const u32 sysLogChannelBits[LOGCH_COUNT] = {
	LOGCH_NETWORK, LOGCH_GAME, LOGCH_COMBAT, LOGCH_AUDIO, LOGCH_MENU, LOGCH_SAVE, LOGCH_MODS,
	LOGCH_SYSTEM, LOGCH_MATCH, LOGCH_CATALOG, LOGCH_DISTRIB, LOGCH_RENDER, LOGCH_BENCHMARK, LOGCH_TESTSCEN,
};

// Channels are tried in this order, not table order: Match early, System late.
static const s32 s_ClassifyOrder[LOGCH_COUNT] = { 0, 1, 8, 2, 3, 4, 5, 6, 9, 10, 11, 7, 12, 13 };

static const char *s_LevelPrefix[5] = { "VERBOSE: ", "", "WARNING: ", "ERROR: ", "CHAT: " };

// [SECTION] logging

/* The tags in classification order with their lengths, built once: every
 * kept line is classified, so a tag is compared only when its first
 * character matches. */
struct LogTag {
	const char *text;
	size_t len;
	u32 bit;
};

static const std::vector<LogTag> &s_tagsInOrder(void)
{
	// Never destroyed: a detached worker (the gateway mapping) may still log
	// while the exit handlers run.
	static const std::vector<LogTag> &tags = *new std::vector<LogTag>([] {
		std::vector<LogTag> out;
		for (s32 i = 0; i < LOGCH_COUNT; i++) {
			s32 ch = s_ClassifyOrder[i];
			for (s32 j = 0; j < 13 && s_ChannelPrefixes[ch][j]; j++) {
				out.push_back({ s_ChannelPrefixes[ch][j], strlen(s_ChannelPrefixes[ch][j]), sysLogChannelBits[ch] });
			}
		}
		return out;
	}());
	return tags;
}

/* The text after a leading "WARNING: " or "ERROR: ". */
static const char *s_afterLevel(const char *msg)
{
	if (strncmp(msg, "WARNING: ", 9) == 0) {
		return msg + 9;
	}
	return strncmp(msg, "ERROR: ", 7) == 0 ? msg + 7 : msg;
}

/* The tag the text (after its level) begins with, or null. */
static const LogTag *s_classifyTag(const char *text)
{
	for (const LogTag &t : s_tagsInOrder()) {
		if (t.text[0] == text[0] && strncmp(text, t.text, t.len) == 0) {
			return &t;
		}
	}
	return nullptr;
}

u32 sysLogClassifyMessage(const char *msg)
{
	if (!msg) {
		return 0;
	}
	const LogTag *t = s_classifyTag(s_afterLevel(msg));
	return t ? t->bit : 0;
}

void *sysLogGetMutex(void)
{
	return &s_LogMutex;
}

static void s_logEnsureDirRel(const char *dir)
{
	platMkdir(dir);
}

void sysLogEnsureDir(const char *dir)
{
	s_logEnsureDirRel(dir);
}

void sysLogRotate(const char *dir, const char *fname)
{
	char stem[256];
	char ext[64];
	const char *dot = strrchr(fname, '.');
	if (!dot || dot == fname) {
		snprintf(stem, sizeof(stem), "%s", fname);
		ext[0] = '\0';
	} else {
		size_t n = (size_t)(dot - fname);
		if (n > sizeof(stem) - 1) {
			n = sizeof(stem) - 1;
		}
		memcpy(stem, fname, n);
		stem[n] = '\0';
		snprintf(ext, sizeof(ext), "%s", dot);
	}
	char from[4096];
	char to[4096];
	snprintf(to, sizeof(to), "%s/%s.%d%s", dir, stem, 4, ext);
	platRemove(to);
	for (s32 i = 3; i >= 1; i--) {
		snprintf(from, sizeof(from), "%s/%s.%d%s", dir, stem, i, ext);
		snprintf(to, sizeof(to), "%s/%s.%d%s", dir, stem, i + 1, ext);
		platRename(from, to);
	}
	snprintf(from, sizeof(from), "%s/%s", dir, fname);
	snprintf(to, sizeof(to), "%s/%s.1%s", dir, stem, ext);
	platRename(from, to);
}

static void s_logOpen(void)
{
	platClose(s_LogFd);
	s_LogFd = platOpenTruncate(s_LogPath);
	if (s_LogFd >= 0) {
		// Reopen in append mode so lines written by anyone else are never overwritten.
		platClose(s_LogFd);
		s_LogFd = platOpenAppend(s_LogPath);
	}
}

void sysLogSetPath(const char *dir, const char *fname)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	// The folder above dir first ("logs" of "logs/game client").
	const char *slash = strrchr(dir, '/');
	if (slash && slash != dir) {
		const std::string parent(dir, (size_t)(slash - dir));
		sysLogEnsureDir(parent.c_str());
	}
	sysLogEnsureDir(dir);
	snprintf(s_LogPath, sizeof(s_LogPath), dir[0] == '/' ? "%s/%s" : "./%s/%s", dir, fname);
	__atomic_store_n(&g_SysLogPathSet, 1, __ATOMIC_RELEASE);
	sysLogRotate(dir, fname);
	s_logOpen();
	if (s_LogFd >= 0) {
		return;
	}

	char home[1024];
	char buf[2048];
	sysGetHomePath(home, sizeof(home));
	snprintf(buf, sizeof(buf), "%s/%s", home, "logs");
	sysLogEnsureDir(buf);
	snprintf(buf, sizeof(buf), "%s/%s", home, dir);
	sysLogEnsureDir(buf);
	snprintf(s_LogPath, sizeof(s_LogPath), "%s/%s/%s", home, dir, fname);
	sysLogRotate(buf, fname);
	s_logOpen();
}

void sysLogSetDefaultPath(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	if (__atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE)) {
		return; // another thread chose it first
	}
	if (s_LogSilent) {
		__atomic_store_n(&g_SysLogPathSet, 1, __ATOMIC_RELEASE); // no file, ever
		return;
	}
	if (s_LogAwaitBase && !s_LogBaseDir[0]) {
		return; // chosen once the base folder is known
	}
	const char *fname = "qv-client.log";
	if (g_NetDedicated || sysArgCheck("--dedicated")) {
		fname = "qv-server.log";
	} else if (g_NetHostLatch || sysArgCheck("--host")) {
		fname = "qv-host.log";
	}
	if (s_LogBaseDir[0]) {
		const std::string dir = std::string(s_LogBaseDir) + "/logs/game client";
		sysLogSetPath(dir.c_str(), fname);
	} else {
		sysLogSetPath("logs/game client", fname);
	}
	if (s_LogFd >= 0 && !s_LogEarly.empty()) {
		platWriteAll(s_LogFd, s_LogEarly.data(), s_LogEarly.size());
	}
	s_LogEarly.clear();
	s_LogEarly.shrink_to_fit();
}

void sysLogAwaitBaseDir(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	s_LogAwaitBase = 1;
}

void sysLogSetBaseDir(const char *dir)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	if (!s_LogAwaitBase) {
		return; // not the program: the first line chose (or chooses) the working folder
	}
	snprintf(s_LogBaseDir, sizeof(s_LogBaseDir), "%s", dir && dir[0] ? dir : ".");
	if (s_LogAwaitBase && !__atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE)) {
		sysLogSetDefaultPath();
	}
	s_LogAwaitBase = 0;
}

void sysLogSilence(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	s_LogSilent = 1;
	platClose(s_LogFd);
	s_LogFd = -1;
	if (!__atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE)) {
		sysLogSetDefaultPath();
	}
}

s32 sysLogIsOpen(void)
{
	return __atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE) ? 1 : 0;
}

const char *sysLogGetPath(void)
{
	return s_LogPath;
}

int sysLogGetFd(void)
{
	return s_LogFd;
}

s32 sysWeaponDiagLoggingEnabled(void)
{
	s32 v = s_WeaponDiagLogging.load();
	if (v < 0) {
		v = (sysArgCheck("--debug-weapon-diag") || sysArgCheck("--debug-force-first-person")
				|| sysArgCheck("--debug-generated-mesh-render-audit")) ? 1 : 0;
		s_WeaponDiagLogging.store(v);
	}
	return v;
}

/* Longest text the channel filter looks at: "WARNING: " and the longest tag. */
#define LOG_TAG_SCAN 32

/* Characters of fmt before its first conversion, counted up to LOG_TAG_SCAN. */
static s32 s_literalHead(const char *fmt)
{
	s32 i = 0;
	while (i < LOG_TAG_SCAN && fmt[i] && fmt[i] != '%') {
		i++;
	}
	return fmt[i] == '\0' ? LOG_TAG_SCAN : i;
}

/* 1 when no tag is a proper prefix of another: then at most one tag can
 * match a text, and a tag found in a format's literal head is the tag of
 * every line formatted from it. */
static bool s_tagsPrefixFree(void)
{
	static const bool free = [] {
		for (s32 a = 0; a < LOGCH_COUNT; a++) {
			for (s32 i = 0; i < 13 && s_ChannelPrefixes[a][i]; i++) {
				for (s32 b = 0; b < LOGCH_COUNT; b++) {
					for (s32 j = 0; j < 13 && s_ChannelPrefixes[b][j]; j++) {
						const char *p = s_ChannelPrefixes[a][i];
						const char *q = s_ChannelPrefixes[b][j];
						if (p != q && strncmp(q, p, strlen(p)) == 0) {
							return false;
						}
					}
				}
			}
		}
		return true;
	}();
	return free;
}

/* What the filters make of a line from its format alone: 1 dropped, 0 kept,
 * -1 when only the formatted text can tell (a tag may come from an argument). */
static s32 s_logDropsFormat(s32 sev, const char *fmt)
{
	const bool masked = sev <= LOG_NOTE && s_LogChannelMask != 0xFFFF;
	u32 ch = 0;
	if (masked) {
		ch = sysLogClassifyMessage(fmt);
		/* No tag holds a '%', so a tag found in the format begins every line
		 * made from it and, the tags being prefix-free, no other tag can: the
		 * mask decides at once, without the format's literal head. Only a line
		 * under the weapon diagnostics' own tag can be a weapon diagnostic. */
		if (ch && s_tagsPrefixFree()) {
			if (ch == LOGCH_RENDER && strncmp(fmt, "LOG.WPN.DIAG:", 13) == 0 && !sysWeaponDiagLoggingEnabled()) {
				return 1;
			}
			return (ch & s_LogChannelMask) ? 0 : 1;
		}
	}
	const s32 literal = s_literalHead(fmt);
	s32 unknown = 0;
	if (strncmp(fmt, "LOG.WPN.DIAG:", 13) == 0) {
		if (!sysWeaponDiagLoggingEnabled()) {
			return 1;
		}
	} else if (literal < 13 && !sysWeaponDiagLoggingEnabled()) {
		unknown = 1;
	}
	if (masked) {
		if (ch && literal >= LOG_TAG_SCAN) {
			return (ch & s_LogChannelMask) ? 0 : 1;
		}
		if (literal < LOG_TAG_SCAN) {
			unknown = 1;
		}
	}
	return unknown ? -1 : 0;
}

/* The same decision on the formatted text, whose channel is known. */
static s32 s_logDropsTextOf(s32 sev, const char *text, u32 channel)
{
	if (strncmp(text, "LOG.WPN.DIAG:", 13) == 0 && !sysWeaponDiagLoggingEnabled()) {
		return 1;
	}
	return sev <= LOG_NOTE && s_LogChannelMask != 0xFFFF && channel && !(channel & s_LogChannelMask) ? 1 : 0;
}

static s32 s_logDropsText(s32 sev, const char *text)
{
	return s_logDropsTextOf(sev, text, sev <= LOG_NOTE && s_LogChannelMask != 0xFFFF ? sysLogClassifyMessage(text) : 0);
}

static thread_local s32 t_LogHold = 0;
static thread_local u32 t_LogHeldLines = 0;

s32 sysLogThreadHold(s32 hold)
{
	const s32 prev = t_LogHold;
	t_LogHold = hold ? 1 : 0;
	return prev;
}

u32 sysLogThreadHeldLines(void)
{
	return t_LogHeldLines;
}

/* The "[mm:ss.cc]" in front of a line, from the process clock. */
static void s_timeText(char *out, size_t size)
{
	const f32 secs = sysGetSeconds();
	const s32 minutes = (s32)(secs / 60.0f);
	const f32 rest = secs - (f32)minutes * 60.0f;
	snprintf(out, size, "[%02d:%05.2f]", minutes, rest);
}

/* One message (len bytes, cut to the entry's text) into the viewer's ring; the caller holds the log lock. */
static void s_ringPush(u32 channel, s32 sev, f32 now, const char *text, size_t len)
{
	LogEntry *e = &s_LogRing[s_LogRingHead];
	e->channel = channel;
	e->level = sev;
	e->timestamp = now;
	e->sequence = ++s_LogSequence;
	const size_t tlen = len < sizeof(e->text) - 1 ? len : sizeof(e->text) - 1;
	memcpy(e->text, text, tlen);
	e->text[tlen] = '\0';
	s_LogRingHead = (s_LogRingHead + 1) % LOG_RING_SIZE;
	s_LogRingCount++;
}

void sysLogVPrintf(s32 level, const char *fmt, va_list ap)
{
	if (!__atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE)) {
		sysLogSetDefaultPath();
	}
	if (!fmt) {
		fmt = "";
	}
	s32 sev = level & 0xF;
	if (sev == LOG_VERBOSE && !g_SysLogVerbose) {
		return;
	}
	const s32 verdict = s_logDropsFormat(sev, fmt);
	if (verdict == 1) {
		return;
	}

	char msg[2048];
	vsnprintf(msg, sizeof(msg), fmt, ap);
	if (verdict < 0 && s_logDropsText(sev, msg)) {
		return;
	}
	if (t_LogHold && sev != LOG_ERROR) {
		t_LogHeldLines++; // before the fold: a held warning must not fold away its real one
		return;
	}
	if (sev == LOG_WARNING && !(level & LOGFLAG_NOFOLD)) {
		const s32 fold = sysLogFoldWarning(fmt, msg);
		if (fold == SYSLOG_FOLD_REPEAT || (fold == SYSLOG_FOLD_KIND && !g_SysLogVerbose)) {
			return;
		}
		if (fold == SYSLOG_FOLD_KIND) {
			sev = LOG_VERBOSE;
		}
	}
	const char *prefix = sev <= LOG_CHAT ? s_LevelPrefix[sev] : "";

	char timetext[32];
	s_timeText(timetext, sizeof(timetext));

	char line[2200];
	int n = snprintf(line, sizeof(line), "%s %s%s\n", timetext, prefix, msg);
	if (n > (int)sizeof(line) - 1) {
		n = (int)sizeof(line) - 1;
		line[n - 1] = '\n';
	}

	const u32 channel = sysLogClassifyMessage(msg);
	{
		std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
		s_ringPush(channel, sev, sysGetSeconds(), msg, strlen(msg));

		if (s_LogFd >= 0) {
			platWriteAll(s_LogFd, line, (size_t)n);
		} else if (s_LogAwaitBase && s_LogEarly.size() + (size_t)n <= LOG_EARLY_MAX) {
			s_LogEarly.append(line, (size_t)n);
		}

		if (s_LogSilent) {
			// the ring only
		} else if (sev == LOG_VERBOSE || sev == LOG_NOTE || sev == LOG_CHAT) {
			fwrite(line, 1, (size_t)n, stdout);
		} else {
			fflush(stdout);
			fwrite(line, 1, (size_t)n, stderr);
			fflush(stderr);
		}
	}

	if (!(level & LOGFLAG_NOCON)) {
		conPrintLn((level & LOGFLAG_SHOWMSG) ? 1 : 0, msg);
	}
}

void sysLogLines(s32 level, const char *text)
{
	if (!text || !text[0]) {
		return;
	}
	if (!__atomic_load_n(&g_SysLogPathSet, __ATOMIC_ACQUIRE)) {
		sysLogSetDefaultPath();
	}
	const s32 sev = level & 0xF;
	if (sev == LOG_VERBOSE && !g_SysLogVerbose) {
		return;
	}
	const char *const end = text + strlen(text);
	char msg[2048];
	/* The next message from p into msg, cut as a "%s" line's formatting cuts it; p moves past its line feed. */
	auto next = [&msg, end](const char *&p) {
		const char *nl = (const char *)memchr(p, '\n', (size_t)(end - p));
		const char *stop = nl ? nl : end;
		const size_t n = (size_t)(stop - p) < sizeof(msg) ? (size_t)(stop - p) : sizeof(msg) - 1;
		memcpy(msg, p, n);
		msg[n] = '\0';
		p = nl ? nl + 1 : end;
		return n;
	};
	if (sev != LOG_VERBOSE && sev != LOG_NOTE && sev != LOG_CHAT) {
		// Warnings fold by call site and go to the other stream: each is a line of its own.
		for (const char *p = text; p < end;) {
			next(p);
			sysLogPrintf(level | LOGFLAG_NOFOLD, "%s", msg);
		}
		return;
	}

	/* The kept lines, whole in out: the time, a space, the level's prefix, the message and a line feed. */
	struct Kept {
		size_t line;
		u32 msglen, channel;
	};
	size_t lines = 1;
	for (const char *p = text; (p = (const char *)memchr(p, '\n', (size_t)(end - p))) != nullptr; p++) {
		lines++;
	}
	std::vector<Kept> kept;
	kept.reserve(lines);
	char timetext[32];
	s_timeText(timetext, sizeof(timetext));
	const char *prefix = s_LevelPrefix[sev];
	const size_t head = strlen(timetext) + 1 + strlen(prefix);
	std::string out;
	out.reserve((size_t)(end - text) + lines * (head + 1));
	/* The tags are prefix-free, so a message that begins with the last line's tag has that tag. */
	const bool sameTagSuffices = s_tagsPrefixFree();
	const LogTag *lastTag = nullptr;
	bool whole = true; /* every line kept as it is */
	for (const char *p = text; p < end;) {
		const char *const start = p;
		const size_t n = next(p);
		whole = whole && n == (size_t)(p - start) - (p[-1] == '\n' ? 1 : 0);
		const char *body = s_afterLevel(msg);
		const bool sameTag = sameTagSuffices && lastTag && strncmp(body, lastTag->text, lastTag->len) == 0;
		const LogTag *tag = sameTag ? lastTag : s_classifyTag(body);
		lastTag = tag;
		if (s_logDropsTextOf(sev, msg, tag ? tag->bit : 0)) {
			whole = false;
			continue;
		}
		if (t_LogHold) {
			t_LogHeldLines++;
			whole = false;
			continue;
		}
		kept.push_back({out.size(), (u32)n, tag ? tag->bit : 0u});
		out.append(timetext);
		out += ' ';
		out.append(prefix);
		out.append(msg, n);
		out += '\n';
	}
	if (kept.empty()) {
		return;
	}
	{
		std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
		const f32 now = sysGetSeconds();
		for (const Kept &k : kept) {
			s_ringPush(k.channel, sev, now, out.data() + k.line + head, k.msglen);
		}
		if (s_LogFd >= 0) {
			platWriteAll(s_LogFd, out.data(), out.size());
		} else if (s_LogAwaitBase) {
			for (const Kept &k : kept) {
				const size_t linelen = head + k.msglen + 1;
				if (s_LogEarly.size() + linelen <= LOG_EARLY_MAX) {
					s_LogEarly.append(out, k.line, linelen);
				}
			}
		}
		if (!s_LogSilent) {
			fwrite(out.data(), 1, out.size(), stdout);
		}
	}
	if (level & LOGFLAG_NOCON) {
		return;
	}
	if (whole && !(level & LOGFLAG_SHOWMSG)) {
		// The messages as they came are the console's rows.
		conPrint(0, text);
		if (end[-1] != '\n') {
			conPrint(0, "\n");
		}
		return;
	}
	for (const Kept &k : kept) {
		memcpy(msg, out.data() + k.line + head, k.msglen);
		msg[k.msglen] = '\0';
		conPrintLn((level & LOGFLAG_SHOWMSG) ? 1 : 0, msg);
	}
}

void sysLogFlush(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	fflush(stdout);
	fflush(stderr);
}

void sysLogPrintf(s32 level, const char *fmt, ...)
{
	// The commonest drop first, before any argument is touched (once the
	// first line has chosen the log file); GCC callers made this test inline.
	if ((level & 0xF) == LOG_VERBOSE && !__atomic_load_n(&g_SysLogVerbose, __ATOMIC_RELAXED)
			&& __atomic_load_n(&g_SysLogPathSet, __ATOMIC_RELAXED)) {
		return;
	}
	va_list ap;
	va_start(ap, fmt);
	sysLogVPrintf(level, fmt, ap);
	va_end(ap);
}

void sysLogSetChannelMask(u32 mask)
{
	if (mask == s_LogChannelMask) {
		return;
	}
	s_LogChannelMask = mask;
	if (mask == 0) {
		sysLogPrintf(LOG_NOTE, "LOG: All log channels deactivated in settings");
	} else if (mask == 0xFFFF) {
		sysLogPrintf(LOG_NOTE, "LOG: All log channels active");
	} else {
		char names[256] = "";
		size_t len = 0;
		for (s32 i = 0; i < LOGCH_COUNT; i++) {
			if (mask & sysLogChannelBits[i]) {
				int n = snprintf(names + len, sizeof(names) - len, "%s%s", len ? ", " : "", sysLogChannelNames[i]);
				if (n < 0 || (size_t)n >= sizeof(names) - len) {
					break;
				}
				len += (size_t)n;
			}
		}
		sysLogPrintf(LOG_NOTE, "LOG: Active channels: %s", names);
	}
}

u32 sysLogGetChannelMask(void)
{
	return s_LogChannelMask;
}

void sysLogSetVerbose(s32 enabled)
{
	g_SysLogVerbose = enabled ? 1 : 0;
	sysLogPrintf(LOG_NOTE, "LOG: Verbose logging %s", g_SysLogVerbose ? "enabled" : "disabled");
}

s32 sysLogGetVerbose(void)
{
	return g_SysLogVerbose;
}

s32 sysLogRingGetCount(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	return s_LogRingCount < LOG_RING_SIZE ? s_LogRingCount : LOG_RING_SIZE;
}

const LogEntry *sysLogEntryGet(s32 idx)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	s32 count = s_LogRingCount < LOG_RING_SIZE ? s_LogRingCount : LOG_RING_SIZE;
	if (idx < 0 || idx >= count) {
		return NULL;
	}
	s32 oldest = s_LogRingCount < LOG_RING_SIZE ? 0 : s_LogRingHead;
	return &s_LogRing[(oldest + idx) % LOG_RING_SIZE];
}

const char *sysLogRingGetLine(s32 idx)
{
	const LogEntry *e = sysLogEntryGet(idx);
	return e ? e->text : "";
}

s32 sysLogEntryGetCount(void)
{
	return sysLogRingGetCount();
}

u32 sysLogEntryGetSequence(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_LogMutex);
	return s_LogSequence;
}

// [SECTION] arguments

void sysInitArgs(s32 argc, char **argv)
{
	s_SysArgc = argc;
	s_SysArgv = argv;
}

s32 sysGetArgc(void)
{
	return s_SysArgc;
}

char **sysGetArgv(void)
{
	return s_SysArgv;
}

s32 sysArgCheck(const char *arg)
{
	for (s32 i = 1; i < s_SysArgc; i++) {
		if (s_SysArgv[i] && strcasecmp(s_SysArgv[i], arg) == 0) {
			return 1;
		}
	}
	return 0;
}

const char *sysArgGetString(const char *arg)
{
	for (s32 i = 1; i < s_SysArgc; i++) {
		if (s_SysArgv[i] && strcasecmp(s_SysArgv[i], arg) == 0) {
			return (i + 1 < s_SysArgc) ? s_SysArgv[i + 1] : NULL;
		}
	}
	return NULL;
}

s32 sysArgGetInt(const char *arg, s32 defval)
{
	const char *v = sysArgGetString(arg);
	return v ? strToS32(v, NULL) : defval;
}

// [SECTION] time, paths, process

u64 sysGetMicroseconds(void)
{
	return platWallMicroseconds() - s_StartTick;
}

f32 sysGetSeconds(void)
{
	return (f32)((f64)sysGetMicroseconds() / 1000000.0);
}

const char *sysGetVersionString(void)
{
	return QV_VERSION_TEXT;
}

void sysInit(void)
{
	s_StartTick = platWallMicroseconds();
	if (!s_LogPath[0]) {
		sysLogSetDefaultPath();
	}
	char date[128];
	platLocalTimeString(date, sizeof(date), "%d %b %Y %H:%M:%S");
	sysLogPrintf(LOG_NOTE, "version: %s", sysGetVersionString());
	sysLogPrintf(LOG_NOTE, "startup date: %s", date);

	sysLogFoldSetEnabled(1);
	configRegisterInt("Debug.VerboseLogging", &g_SysLogVerbose, 0, 1);
	configRegisterUInt("Debug.LogChannelMask", &s_LogChannelMask, 0, 0xFFFF);

	if (sysArgCheck("--verbose")) {
		g_SysLogVerbose = 1;
	}
	sysLogPrintf(LOG_NOTE, "LOG: Channel filter mask: 0x%04X (%s), verbose: %s", s_LogChannelMask,
			s_LogChannelMask == 0xFFFF ? "all channels active" : s_LogChannelMask == 0 ? "all channels disabled" : "partial",
			g_SysLogVerbose ? "on" : "off");
}

/* A platform path that does not fit the caller's buffer gives the working
 * folder (with a warning naming what), never a cut or untouched buffer. */
static void s_copyPlatformPath(char *platPath, char *outPath, u32 outLen, const char *fallback, const char *what)
{
	if (!outPath || outLen == 0) {
		return;
	}
	if (platPath && platPath[0]) {
		size_t len = strlen(platPath);
		if (len > 1 && (platPath[len - 1] == '/' || platPath[len - 1] == '\\')) {
			len--;
		}
		if (len < outLen) {
			memcpy(outPath, platPath, len);
			outPath[len] = '\0';
		} else {
			snprintf(outPath, outLen, ".");
			sysLogPrintf(LOG_WARNING, "SYS: the %s path is %zu characters, more than %u; using the working folder",
					what, len, outLen - 1);
		}
	} else {
		snprintf(outPath, outLen, "%s", fallback);
	}
	for (char *p = outPath; *p; p++) {
		if (*p == '\\') {
			*p = '/';
		}
	}
}

void sysGetHomePath(char *outPath, u32 outLen)
{
	char *p = SDL_GetPrefPath("", "qorvanevell");
	s_copyPlatformPath(p, outPath, outLen, ".", "per-user folder");
	SDL_free(p);
}

void sysGetExecutablePath(char *outPath, u32 outLen)
{
	char *p = SDL_GetBasePath();
	if (p && p[0]) {
		s_copyPlatformPath(p, outPath, outLen, ".", "executable folder");
	} else {
		// Derive the directory from the program's first argument.
		char dir[2048] = ".";
		if (s_SysArgc > 0 && s_SysArgv && s_SysArgv[0] && s_SysArgv[0][0]) {
			snprintf(dir, sizeof(dir), "%s", s_SysArgv[0]);
			char *slash = strrchr(dir, '/');
			char *bslash = strrchr(dir, '\\');
			if (bslash && (!slash || bslash > slash)) {
				slash = bslash;
			}
			if (slash && slash != dir) {
				*slash = '\0';
			} else if (slash) {
				slash[1] = '\0';
			} else {
				snprintf(dir, sizeof(dir), ".");
			}
		}
		s_copyPlatformPath(NULL, outPath, outLen, dir, "executable folder");
	}
	SDL_free(p);
}

// [SECTION] ending the process

/* An end asked for by a thread other than the main one, waiting for the
 * main thread's next poll. Written once (the first asker wins), then only
 * read. */
static std::atomic<s32> s_EndHandOff{0}; /* the main thread polls for ends */
static std::atomic<s32> s_EndPending{0};
static std::atomic<s32> s_EndTaken{0};
static std::atomic<s32> s_EndCode{0};
static void (*s_EndShow)(void *ctx);
static void *s_EndShowCtx;
static std::thread::id s_MainThread;

void sysEndOnMainThread(void)
{
	s_MainThread = std::this_thread::get_id();
	s_EndHandOff.store(1);
}

s32 sysIsMainThread(void)
{
	return !s_EndHandOff.load() || std::this_thread::get_id() == s_MainThread ? 1 : 0;
}

/* The asking thread stops for good: it holds no lock of the log, and the
 * main thread's exit neither joins nor waits for it. */
__attribute__((noreturn)) static void s_parkForever(void)
{
	bootPoolParkCurrentThread();
	for (;;) {
		platSleepHns(10000000);
	}
}

void sysEndProcess(s32 code, void (*show)(void *ctx), void *ctx)
{
	if (sysIsMainThread()) {
		if (s_EndPending.load()) {
			sysEndProcessPoll(); // another thread's end came first
		}
		if (show) {
			show(ctx);
		}
		sysExit(code);
	}
	if (!s_EndTaken.exchange(1)) {
		s_EndCode.store(code);
		s_EndShow = show;
		s_EndShowCtx = ctx;
		s_EndPending.store(1);
		bootPoolStopAndJoin(); // from a worker this only asks the others to stop
	}
	s_parkForever();
}

s32 sysEndProcessPending(void)
{
	return s_EndPending.load();
}

void sysEndProcessPoll(void)
{
	if (!s_EndPending.load() || !sysIsMainThread()) {
		return;
	}
	if (s_EndShow) {
		s_EndShow(s_EndShowCtx);
	}
	sysExit(s_EndCode.load());
}

static char s_FatalMsg[2048];

static void s_showFatal(void *ctx)
{
	(void)ctx;
	if (!smokeHarnessIsActive()) {
		platMessageBox("Fatal error", s_FatalMsg);
	}
}

void sysFatalError(const char *fmt, ...)
{
	static std::atomic<s32> s_InFatal{0};
	static thread_local s32 t_InFatal;
	if (t_InFatal) {
		abort();
	}
	t_InFatal = 1;
	if (s_InFatal.exchange(1)) {
		// A fatal error on another thread is being handled: its message is
		// the one shown.
		sysEndProcess(1, nullptr, nullptr);
	}
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_FatalMsg, sizeof(s_FatalMsg), fmt, ap);
	va_end(ap);

	sysLogPrintf(LOG_ERROR, "FATAL: %s", s_FatalMsg);
	fflush(stdout);
	fflush(stderr);
	// Shown and ended by the main thread: a worker that ended the process
	// would run the exit handlers under the main thread's drawing.
	sysEndProcess(1, s_showFatal, nullptr);
}

/* The renderer's render thread, where the program links it. */
#pragma weak gfx_opengl_thread_stop
extern "C" void gfx_opengl_thread_stop(void);

__attribute__((noreturn)) static void s_exitNow(s32 code)
{
	// Joined before the exit handlers take down what its frame still reads.
	if (gfx_opengl_thread_stop) {
		gfx_opengl_thread_stop();
	}
	bootPoolStopAndJoin();
	sysLogFoldEnd();
	sysLogFlush();
	exit(code);
}

void sysExit(s32 code)
{
	if (!sysIsMainThread()) {
		sysEndProcess(code, nullptr, nullptr);
	}
	s_exitNow(code);
}

static void s_onQuitSignal(void)
{
	s_QuitRequested.store(1);
}

void sysInstallQuitHandler(void)
{
	// SDL would turn the signals into a quit event that only a window pumps;
	// a headless run or a dedicated server never reads it.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	platInstallQuitHandler(s_onQuitSignal);
}

void sysRequestQuit(void)
{
	s_QuitRequested.store(1);
}

s32 sysQuitRequested(void)
{
	return s_QuitRequested.load(std::memory_order_relaxed);
}

void sysExitDisplayLost(const char *display)
{
	s_DisplayLost.store(1);
	sysLogPrintf(LOG_ERROR, "SYS: lost the connection to display %s; ending the run",
		display && *display ? display : "(unnamed)");
	// On the thread that noticed, whichever: the main thread may itself be
	// stuck on the dead connection (behind the lock this thread holds) and
	// never poll for a handed-over end. Noticed off the main thread (the
	// render thread swaps on the same connection), the exit waits a little
	// for the main thread to stop at its next safe point, so the exit
	// handlers never run under its drawing; a main thread stuck in the
	// window system is not drawing either.
	if (!sysIsMainThread()) {
		s_DisplayLostOffMain.store(1);
		for (s32 i = 0; i < 2000 && !s_MainParkedForDisplay.load(); i++) {
			platSleepHns(10000);
		}
	}
	s_exitNow(1);
}

s32 sysDisplayLost(void)
{
	return s_DisplayLost.load();
}

void sysDisplayLostSafePoint(void)
{
	if (s_DisplayLostOffMain.load() && sysIsMainThread()) {
		s_MainParkedForDisplay.store(1);
		for (;;) {
			platSleepHns(10000000);
		}
	}
}

void *sysMemAlloc(u32 size)
{
	return malloc(size);
}

void *sysMemZeroAlloc(u32 size)
{
	return calloc(1, size);
}

void *sysMemRealloc(void *ptr, u32 newSize)
{
	return realloc(ptr, newSize);
}

void sysMemFree(void *ptr)
{
	free(ptr);
}

void sysSleep(s64 hns)
{
	platSleepHns(hns);
}

void sysCpuRelax(void)
{
	platCpuRelax();
}
