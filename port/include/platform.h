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
s64 platFileMTime(const char *path);                 /* seconds since 1970; -1 when absent */
/* What tells one version of a file from another without reading it. */
typedef struct plat_file_identity_t {
	s64 size;
	s64 mtime_ns; /* nanoseconds since 1970 */
	u64 inode;
	u64 device;
} plat_file_identity_t;
s32 platFileIdentity(const char *path, plat_file_identity_t *out); /* 0, or -1 when absent */
/* An identity's time in the whole seconds platFileMTime gives (rounded down, before 1970 too). */
static inline s64 platMTimeSeconds(s64 mtime_ns)
{
	return mtime_ns >= 0 ? mtime_ns / 1000000000LL : -((-mtime_ns + 999999999LL) / 1000000000LL);
}
s32 platSymlinkCheck(const char *path);              /* 1 when path is a symbolic link */
/* The canonical absolute path (links and ".." resolved); 0 when it does not exist. */
s32 platRealPath(const char *path, char *out, size_t outSize);
/* Writes data to a temporary file beside path, then renames it over path.
 * A symbolic link is written through (its target is replaced, the link
 * stays); a file without write permission is left unchanged (-1). */
s32 platWriteFileAtomic(const char *path, const void *data, size_t len);
/* The same replacement without waiting for the disk: a crash soon after can
 * leave the old file, the new one or an empty one (never a mix), so only for
 * files whose reader falls back to a copy that was saved synced before. */
s32 platWriteFileAtomicUnsynced(const char *path, const void *data, size_t len);
/* platWriteFileAtomic (synced 1) or platWriteFileAtomicUnsynced (0) of a
 * text made while it is written: next gives each piece in turn (1 with data
 * and len set, 0 after the last, -1 to give up and leave the file as it was). */
typedef s32 (*plat_piece_fn)(void *ctx, const void **data, size_t *len);
s32 platWriteFileAtomicStream(const char *path, plat_piece_fn next, void *ctx, s32 synced);
/* The permission bits of a file (st_mode & 0777), following links; -1 when absent. */
s32 platFileModeBits(const char *path);
/* platWriteFileAtomic for a file only its owner may read and write (mode
 * 0600 whatever the umask, the temporary file too), the way a private key
 * is kept. */
s32 platWriteFileAtomicPrivate(const char *path, const void *data, size_t len);
/* 1 when group or others may read the file, 0 when only its owner may, -1 when absent. */
s32 platFileReadableByOthers(const char *path);
/* Restricts a file to its owner (mode 0600). */
s32 platSetOwnerOnly(const char *path);
/* platMkdir of a folder only its owner may enter (mode 0700 when it is made;
 * an existing folder keeps its mode). */
s32 platMkdirPrivate(const char *path);
/* Commits a folder's entries (a rename into it) to disk; 0, or -1. */
s32 platSyncDir(const char *dir);
/* A unique temporary name beside path (same folder), for atomic replacement. */
void platTempNameBeside(const char *path, char *out, size_t outSize);
/* A file with no name yet in the folder of path, open for writing, that
 * platLinkUnnamed names path once it is complete: a new file appears whole
 * without a temporary name, sparing the folder a create and a rename (its
 * lock is what many writers into one folder wait on). -1 where the system
 * has no such files; nothing is left on disk when it is closed unnamed. */
int platOpenUnnamedBeside(const char *path);
/* Names the unnamed file of fd path, replacing a file there as a rename
 * would (one that appeared meanwhile, or where the system cannot name it,
 * gets a copy through a temporary name, synced when synced is 1); 0, or -1
 * with path as it was. fd stays open for the caller to close. */
s32 platLinkUnnamed(int fd, const char *path, s32 synced);

/* Raw descriptors (append-mode log, async-signal-safe crash writes). */
int platOpenAppend(const char *path);                /* creates; -1 on failure */
int platOpenTruncate(const char *path);              /* creates or empties; -1 on failure */
s32 platWriteAll(int fd, const void *data, size_t len);
void platClose(int fd);
/* Descriptor reads and counted writes without stream locks
 * (port/src/platform/fileio_posix.cpp), for parallel hashing and writing. */
int platOpenRead(const char *path);                  /* -1 on failure */
s64 platRead(int fd, void *buf, size_t len);         /* bytes read, 0 at the end, -1 on error */
s64 platWriteCount(int fd, const void *data, size_t len); /* bytes written before the first error */
s32 platCloseChecked(int fd);                        /* 0, or -1 when closing reported an error */
/* Writes all of data at offset without moving the descriptor's position; 0, or -1. */
s32 platWriteAt(int fd, u64 offset, const void *data, size_t len);
/* Commits a descriptor's written data to disk; 0, or -1. */
s32 platSyncFd(int fd);

/* The calling thread's stack: the address just past its highest byte
 * (stacks grow down from there) and its real size in bytes. 0 on success. */
s32 platThreadStackBounds(uintptr_t *top, size_t *size);

/* Time. */
u64 platWallMicroseconds(void);
/* Seconds since 1970 by the system's calendar clock, for times kept in files
 * (platWallMicroseconds counts from an arbitrary start, such as the boot). */
u64 platUnixSeconds(void);
void platLocalTimeString(char *out, size_t outSize, const char *strftimeFmt);
void platSleepHns(s64 hns);
/* CPU time the calling thread has used, in microseconds. */
u64 platThreadCpuMicroseconds(void);
void platCpuRelax(void);
/* Maps the pages of [p, p + size) writable ahead of their first write, their
 * contents unchanged, so that their page faults are taken on the calling
 * thread now rather than by whoever writes them first. 1 when done, 0 when
 * the system cannot (harmless: the first write then maps them). */
s32 platMemPrefault(void *p, size_t size);

/* Process. */
s32 platGetPid(void);
/* Calls onQuit when the process is asked to end (SIGTERM, SIGINT; the
 * console's close and log-off events on Windows). It runs in a signal
 * handler, so it may only set a flag. */
void platInstallQuitHandler(void (*onQuit)(void));
/* Calls onLost, with the display's name, when the connection to the window
 * system breaks under a running window (the X server ends or is killed;
 * port/src/platform/display_x11.cpp). It runs on the thread that noticed,
 * inside the window system's library, and must end the process without
 * touching the window again; should it return, the process ends with 1. */
void platWatchDisplayLoss(void (*onLost)(const char *display));
/* Whether a window manager runs on the window system's connection `display`
 * (an X11 Display*): 1 when one announces itself, 0 when none does (a bare
 * Xvfb), -1 when the system cannot tell. Without one, nothing carries out a
 * window's fullscreen request. */
s32 platDisplayHasWindowManager(void *display);
/* Physical processor cores (hyper-threads of one core count once); 0 when
 * the system cannot tell. */
s32 platPhysicalCores(void);

/*
 * Message boxes. The headless back-end (no display, SDL's dummy video
 * driver, or QV_HEADLESS set) writes the text to standard error instead;
 * nothing ever waits for a click there.
 */
s32 platIsHeadless(void);
const char *platGetEnv(const char *name);          /* the variable's value, or null */
void platMessageBox(const char *title, const char *text);
/*
 * An error box with buttons (port/src/platform/desktop_posix.cpp); returns
 * the index of the button chosen. The return key picks returnDefault, the
 * escape key and closing the box pick escapeDefault, which is also the
 * answer of the headless back-end (the text goes to standard error).
 */
s32 platMessageBoxChoice(const char *title, const char *text, const char *const *buttons, s32 count,
		s32 returnDefault, s32 escapeDefault);
/* Shows a folder in the desktop's file browser. The folder is handed to the
 * opener as one argument, never through a command interpreter. */
s32 platOpenFolder(const char *path);

/*
 * Folder trees and programs (port/src/platform/tree_posix.cpp). Types come
 * from the entry itself, never from what a symbolic link points at, so
 * walks built on these never follow links.
 */
#define PLAT_PATH_NONE  0
#define PLAT_PATH_FILE  1
#define PLAT_PATH_DIR   2
#define PLAT_PATH_LINK  3
#define PLAT_PATH_OTHER 4
s32 platPathType(const char *path);                  /* PLAT_PATH_*, without following links */
/* Calls cb for every entry but "." and ".."; a non-zero cb result stops the
 * walk and is returned. -1 when the folder cannot be opened. */
typedef s32 (*plat_dir_cb)(const char *name, s32 type, void *user);
s32 platDirList(const char *path, plat_dir_cb cb, void *user);
s32 platRmdir(const char *path);                     /* an empty folder */
/* Copies to a temporary file beside dst, then renames it over dst (a
 * running program can be replaced); the permission bits come along. */
s32 platCopyFile(const char *src, const char *dst);
s32 platSetExecutable(const char *path);            /* adds the execute bits */
s32 platExecutablePath(char *out, size_t outSize);  /* full path of this program */
/* Starts a program detached, in its own session, with workDir as its
 * current folder (the Windows shell's "open" verb). */
s32 platShellOpen(const char *path, const char *workDir);
/* Starts the program at path with argv (argv[0] first, null-ended) and this
 * process's environment: no command interpreter, and none of this process's
 * descriptors but standard input, output and error reach it
 * (port/src/platform/process_posix.cpp). It is not waited for. 0, or -1 with
 * the reason in err. */
s32 platSpawnProgram(const char *path, char *const *argv, char *err, size_t errSize);
/* Replaces this process with the program at path, argv as above (no
 * command interpreter): every descriptor but standard input, output and
 * error is marked close-on-exec first. Returns only when the start failed:
 * -1 with the reason in err. */
s32 platExecProgram(const char *path, char *const *argv, char *err, size_t errSize);
/* A path that starts this very program, even after its file was replaced or
 * moved (the running image: "/proc/self/exe" here). */
const char *platSelfExecutablePath(void);

typedef struct plat_local_time {
	u32 year, month, day, hour, minute, second, millisecond;
} plat_local_time;
void platLocalTime(plat_local_time *out);

#ifdef __cplusplus
}
#endif

#endif
