#ifndef QV_PLATFORM_H
#define QV_PLATFORM_H
/*
 * The platform layer: every call into the operating system goes through
 * here, so the rest of the program builds on any target. This tree carries
 * the POSIX form (port/src/platform/platform_posix.cpp); the Windows form
 * implements the same functions with Win32.
 *
 * Paths are UTF-8 with forward slashes. Functions return 0 on success and
 * -1 on failure unless they say otherwise.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Files and directories. */
s32 platMkdir(const char *path);                    /* 0 also when it already is a directory */
s32 platRename(const char *from, const char *to);   /* replaces an existing target */
s32 platRemove(const char *path);
s32 platIsDir(const char *path);                     /* 1 directory, 0 otherwise */
s64 platFileSize(const char *path);                  /* -1 when absent; 0 for a directory */
s32 platSymlinkCheck(const char *path);              /* 1 when path is a symbolic link */
/* Writes data to a temporary file beside path, then renames it over path. */
s32 platWriteFileAtomic(const char *path, const void *data, size_t len);
/* A unique temporary name beside path (same folder), for atomic replacement. */
void platTempNameBeside(const char *path, char *out, size_t outSize);

/* Raw descriptors (append-mode log, async-signal-safe crash writes). */
int platOpenAppend(const char *path);                /* creates; -1 on failure */
int platOpenTruncate(const char *path);              /* creates or empties; -1 on failure */
s32 platWriteAll(int fd, const void *data, size_t len);
void platClose(int fd);

/* Time. */
u64 platWallMicroseconds(void);
void platLocalTimeString(char *out, size_t outSize, const char *strftimeFmt);
void platSleepHns(s64 hns);
void platCpuRelax(void);

/* Process. */
s32 platGetPid(void);
s32 platPhysicalCores(void);

/*
 * Message boxes. The headless back-end (no display, SDL's dummy video
 * driver, or QV_HEADLESS set) writes the text to standard error instead;
 * nothing ever waits for a click there.
 */
s32 platIsHeadless(void);
void platMessageBox(const char *title, const char *text);

#ifdef __cplusplus
}
#endif

#endif
