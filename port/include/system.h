#ifndef QV_SYSTEM_H
#define QV_SYSTEM_H
/*
 * System services: the log, the command-line store, the clock, the
 * executable and per-user directories, the fatal-error exit, heap wrappers
 * and a precise sleep. Callable from any thread (the log takes a mutex).
 */
#include <stdarg.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum LogLevel {
	LOG_VERBOSE = 0,
	LOG_NOTE = 1,
	LOG_WARNING = 2,
	LOG_ERROR = 3,
	LOG_CHAT = 4,
};

#define LOGFLAG_NOCON   0x10 /* no echo to the on-screen console */
#define LOGFLAG_SHOWMSG 0x20 /* show as a transient on-screen message */
#define LOGFLAG_NOFOLD  0x40 /* a warning every instance of which is logged */

#define LOG_RING_SIZE 2048
#define LOG_RING_TEXT 256

#define LOGCH_NETWORK   0x1
#define LOGCH_GAME      0x2
#define LOGCH_COMBAT    0x4
#define LOGCH_AUDIO     0x8
#define LOGCH_MENU      0x10
#define LOGCH_SAVE      0x20
#define LOGCH_MODS      0x40
#define LOGCH_SYSTEM    0x80
#define LOGCH_MATCH     0x100
#define LOGCH_CATALOG   0x200
#define LOGCH_DISTRIB   0x400
#define LOGCH_RENDER    0x800
#define LOGCH_BENCHMARK 0x1000
#define LOGCH_TESTSCEN  0x2000
#define LOGCH_COUNT     14

typedef struct LogEntry {
	u32 channel;
	s32 level;
	f32 timestamp;
	u32 sequence;
	char text[LOG_RING_TEXT];
} LogEntry;

extern const char *sysLogChannelNames[LOGCH_COUNT];
extern const u32 sysLogChannelBits[LOGCH_COUNT];

void sysLogPrintf(s32 level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The verbose switch and "the log file is chosen", owned by the log and
 * read by the inline filter below. */
extern s32 g_SysLogVerbose;
extern s32 g_SysLogPathSet;
#if defined(__GNUC__) && !defined(__clang__)
/* With GCC a dropped verbose line costs its caller two loads and a branch:
 * the level test runs inline at the call site, before any call is made,
 * and kept lines go on to sysLogPrintf itself (the same symbol, reached
 * through sysLogPrintfOutOfLine) with their arguments passed on unchanged.
 * The arguments are evaluated either way, as for any call. Other compilers
 * make the same test at the top of sysLogPrintf. */
void sysLogPrintfOutOfLine(s32 level, const char *fmt, ...) __asm__("sysLogPrintf") __attribute__((format(printf, 2, 3)));
extern __inline__ __attribute__((always_inline, gnu_inline, format(printf, 2, 3))) void sysLogPrintf(s32 level, const char *fmt, ...)
{
	if ((level & 0xF) == LOG_VERBOSE && !__atomic_load_n(&g_SysLogVerbose, __ATOMIC_RELAXED)
			&& __atomic_load_n(&g_SysLogPathSet, __ATOMIC_RELAXED)) {
		return;
	}
	sysLogPrintfOutOfLine(level, fmt, __builtin_va_arg_pack());
}
#endif
void sysLogVPrintf(s32 level, const char *fmt, va_list ap);
/* A list of lines at once (a 4,096-entry manifest): text holds messages
 * ended by '\n' (the last one may lack it), each logged as
 * sysLogPrintf(level, "%s", message) would log it, with the same filters,
 * hold, ring entries, file lines and console rows, but under one lock, with
 * one clock reading and one write each to the file and the standard
 * output. Warnings and errors go line by line, unfolded. */
void sysLogLines(s32 level, const char *text);
u32 sysLogClassifyMessage(const char *msg);
void sysLogSetChannelMask(u32 mask);
u32 sysLogGetChannelMask(void);
void sysLogSetVerbose(s32 enabled);
s32 sysLogGetVerbose(void);
/*
 * Work done ahead of its turn on another thread (a boot worker compiling
 * what registration needs later) keeps its lines out of the log: while the
 * calling thread's hold is on, a line that would be written is only counted
 * and touches nothing else (no warning fold, no ring, no console); errors
 * are always written. The caller throws such work away when it counted a
 * line, so the lines come from the work done in its turn. Returns the
 * previous state; sysLogThreadHeldLines counts this thread's held lines.
 */
s32 sysLogThreadHold(s32 hold);
u32 sysLogThreadHeldLines(void);
void sysLogSetPath(const char *dir, const char *fname);
void sysLogSetDefaultPath(void);
/* The program's log file lies in "logs/game client" of its base folder, not
 * of the working folder: the entry calls sysLogAwaitBaseDir first thing, so
 * lines wait (in memory, bounded) until the path layer hands over the base
 * folder with sysLogSetBaseDir. Without the first call (test programs) the
 * default file is chosen by the first line, in the working folder, and
 * sysLogSetBaseDir does nothing. */
void sysLogAwaitBaseDir(void);
void sysLogSetBaseDir(const char *dir);
/* No log file and nothing on the standard streams from now on; the ring
 * still fills (fuzz targets, whose inputs would write gigabytes). */
void sysLogSilence(void);
void sysLogRotate(const char *dir, const char *fname);
void sysLogEnsureDir(const char *dir);
s32 sysLogIsOpen(void);
const char *sysLogGetPath(void);
/* The descriptor lines are appended to, or -1 (read by the crash handler). */
int sysLogGetFd(void);
s32 sysLogRingGetCount(void);
const char *sysLogRingGetLine(s32 idx);
s32 sysLogEntryGetCount(void);
const LogEntry *sysLogEntryGet(s32 idx);
u32 sysLogEntryGetSequence(void);
s32 sysWeaponDiagLoggingEnabled(void);
void *sysLogGetMutex(void);
/* Warning folding (system_logfold.cpp): within a scope a repeated warning
 * is logged once and counted, and a kind (one call site) shows its first
 * eight distinct lines as warnings, the rest as verbose lines. Off until
 * enabled (the program's sysInit turns it on). sysLogFoldEnd ends the
 * scope (every stage end, and exit): it logs each count ("... (repeated N
 * times)") and each kind's hidden count, and starts a new scope. */
void sysLogFoldSetEnabled(s32 enabled);
void sysLogFoldEnd(void);

void sysInitArgs(s32 argc, char **argv);
s32 sysArgCheck(const char *arg);
const char *sysArgGetString(const char *arg);
s32 sysArgGetInt(const char *arg, s32 defval);
s32 sysGetArgc(void);
char **sysGetArgv(void);

void sysInit(void);
u64 sysGetMicroseconds(void);
f32 sysGetSeconds(void);
void sysGetExecutablePath(char *outPath, u32 outLen);
void sysGetHomePath(char *outPath, u32 outLen);
void sysFatalError(const char *fmt, ...) __attribute__((noreturn, format(printf, 1, 2)));
/* Ends the process with code, running exit handlers, after the boot pool's
 * workers are stopped and joined and the log streams flushed. Every
 * deliberate end of the process goes through here; on a thread other than
 * the main one it is handed to the main thread (sysEndProcess). */
void sysExit(s32 code) __attribute__((noreturn));
/* Only the main thread ends the process. Called once by the entry on its
 * own thread; from then on a fatal error or an end raised on any other
 * thread is handed to the main thread: the asking thread logs, stops the
 * boot pool and waits for ever, and the main thread's next poll
 * (sysEndProcessPoll: the boot wait, the main loop, a range waiting for a
 * stopped worker) shows the message and ends the process. Before the call
 * (test programs) every thread is taken for the main one. */
void sysEndOnMainThread(void);
s32 sysIsMainThread(void);
/* Ends the process with code after show(ctx) (may be null) has run on the
 * main thread; never returns. The first asker's code and show win. */
void sysEndProcess(s32 code, void (*show)(void *ctx), void *ctx) __attribute__((noreturn));
/* 1 once another thread asked to end the process. */
s32 sysEndProcessPending(void);
/* On the main thread: ends the process when another thread asked for it. */
void sysEndProcessPoll(void);
/* SIGTERM and SIGINT (and sysRequestQuit) only ask to quit; the boot wait
 * and the main loop see sysQuitRequested and shut down in order. */
void sysInstallQuitHandler(void);
void sysRequestQuit(void);
s32 sysQuitRequested(void);
/* The window's display went away under the running program (the platform
 * layer's report, platWatchDisplayLoss): logs it and ends the run with 1
 * through sysExit. The exit handler still shuts down and saves in order but
 * leaves SDL's video alone (sysDisplayLost), whose teardown would wait on the
 * dead connection for ever. */
void sysExitDisplayLost(const char *display) __attribute__((noreturn));
s32 sysDisplayLost(void);
/* On the main thread at a wait where it holds nothing: stops it for good once
 * another thread noticed the display go away and is ending the process. */
void sysDisplayLostSafePoint(void);
/* Writes out the buffered standard-output copy of the log. */
void sysLogFlush(void);
void *sysMemAlloc(u32 size);
void *sysMemZeroAlloc(u32 size);
void *sysMemRealloc(void *ptr, u32 newSize);
void sysMemFree(void *ptr);
void sysSleep(s64 hns);
void sysCpuRelax(void);

/* Version text of this build: kind, short revision and target. */
const char *sysGetVersionString(void);

/* Exported for hybrid-graphics drivers. */
extern u32 NvOptimusEnablement;
extern u32 AmdPowerXpressRequestHighPerformance;

#ifdef __cplusplus
}
#endif

#endif
