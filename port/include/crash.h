#ifndef QV_CRASH_H
#define QV_CRASH_H
/*
 * Crash handling: on a fault, a diagnostic line, a backtrace, the character
 * tick watermark and the latest breadcrumbs are written to the log (or to
 * "qv.crash.log" when no log exists yet), then the process ends without
 * running exit handlers, so nothing is saved from a broken state.
 */
#include <stdio.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CRASH_BC_COUNT 256
#define CRASH_BC_TEXT 112

#define CRASH_BC_VALUES 5

typedef struct CrashBc {
	u64 timestamp_us;
	u32 sequence;
	/* A value breadcrumb's format (static storage) and values; null for a text one. */
	const char *valuefmt;
	s64 values[CRASH_BC_VALUES];
	char text[CRASH_BC_TEXT];
} CrashBc;

extern s32 g_CrashEnabled;
/* Character tick state the crash report names (written by the character code). */
extern s32 g_ChrLastTickedIndex;
extern u32 g_ChrTickMaxStackUsed;
extern uintptr_t g_ChrTickStackBase;

void crashInit(void);
void crashShutdown(void);
/* Gives the calling thread its own alternate signal stack, so a stack
 * overflow on it still writes the crash report. Every thread the program
 * starts calls it first (crashCreateSdlThread does it for SDL threads); a
 * thread SDL starts by itself (an audio callback) calls it on its first
 * callback. Once per thread; later calls return at once. 1 when the thread
 * has its stack. */
s32 crashThreadInit(void);
/* 1 when the calling thread's alternate stack is large enough for the report. */
s32 crashThreadHasAltStack(void);
typedef int (*crash_thread_fn)(void *data);
/* SDL_CreateThread for the program's own threads: the thread runs
 * crashThreadInit before fn. Returns the SDL_Thread, or null. */
struct SDL_Thread *crashCreateSdlThread(crash_thread_fn fn, const char *name, void *data);
void crashBreadcrumbInit(void);
/* Empties the ring, numbering from 1 again (a test starting from none). No
 * other thread may push meanwhile. */
void crashBreadcrumbClear(void);
void crashBreadcrumbPush(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* A breadcrumb for hot paths: keeps the format and up to five values and
 * formats them only when the ring is read (a dump, the log, a crash
 * report). fmt must stay valid for the program's life (a literal) and holds
 * only %d (a value as a signed number), %x (its low 32 bits in hex), both
 * with an optional 0 flag and width, %p (a value as a pointer, as printf
 * shows it) and %%; values past its conversions are ignored. */
void crashBreadcrumbPushValues(const char *fmt, s64 a, s64 b, s64 c, s64 d, s64 e);
u32 crashBreadcrumbCount(void);
void crashBreadcrumbDump(FILE *f, u32 entriesWanted);
void crashBreadcrumbLogRecent(u32 count);

/* Console-era hooks kept for their callers; they do nothing. */
void crashCreateThread(void);
void crashSetMessage(const char *string);
void crashReset(void);
void crashAppendChar(char c);

#ifdef __cplusplus
}
#endif

#endif
