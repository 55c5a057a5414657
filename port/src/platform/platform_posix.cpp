/*
 * POSIX form of the platform layer (see platform.h). The Windows build
 * provides platform_win32.cpp with the same functions.
 */
#include "platform.h"
#include "platform_posix.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include <set>
#include <utility>
#include <thread>

// Supplies file, clock, thread, memory, signal and desktop services on POSIX. Whole-file writes
// share one path: a piece callback feeds a temporary file in the target's folder, which takes the
// target's name only after everything was written. Readers therefore see the old content or the
// new, not a mixture. Most file calls return 0 for success and -1 for failure, whereas the yes/no
// queries return 1 or 0.
s32 platMkdir(const char *path)
{
	if (!path || !*path) {
		return -1;
	}
	if (mkdir(path, 0755) == 0) {
		return 0;
	}
	// EEXIST is also reported when a plain file holds the name, so the existing entry must prove
	// to be a folder.
	return (errno == EEXIST && platIsDir(path)) ? 0 : -1;
}

s32 platRename(const char *from, const char *to)
{
	return rename(from, to) == 0 ? 0 : -1;
}

s32 platRemove(const char *path)
{
	return remove(path) == 0 ? 0 : -1;
}

s32 platIsDir(const char *path)
{
	struct stat st;
	return (path && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

// Gives 0 for a folder and -1 when the path can't be examined, so 0 doesn't prove an empty file.
s64 platFileSize(const char *path)
{
	struct stat st;
	if (!path || stat(path, &st) != 0) {
		return -1;
	}
	return S_ISDIR(st.st_mode) ? 0 : (s64)st.st_size;
}

// Uses lstat to look at the entry itself; stat would follow the link and report its target.
s32 platSymlinkCheck(const char *path)
{
	struct stat st;
	return (path && lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) ? 1 : 0;
}

// The name stays in the target's folder because rename can't cross file systems. The process id
// separates processes and the atomic counter separates calls within one: for "/a/b.cfg" in process
// 812 the first name is "/a/b.cfg.tmp812.0".
void platTempNameBeside(const char *path, char *out, size_t outSize)
{
	static std::atomic<u32> s_counter{0};
	snprintf(out, outSize, "%s.tmp%d.%u", path, (int)getpid(), (unsigned)s_counter.fetch_add(1));
}

int platOpenUnnamedBeside(const char *path)
{
#ifdef O_TMPFILE
	if (!path || !path[0]) {
		return -1;
	}
	// O_TMPFILE wants a folder, so the last component is cut off: "save.dat" gives ".",
	// "/save.dat" gives "/" and "/home/save.dat" gives "/home".
	const char *slash = strrchr(path, '/');
	char dir[PATH_MAX];
	if (!slash) {
		snprintf(dir, sizeof(dir), ".");
	} else if (slash == path) {
		snprintf(dir, sizeof(dir), "/");
	} else if ((size_t)(slash - path) < sizeof(dir)) {
		memcpy(dir, path, (size_t)(slash - path));
		dir[slash - path] = '\0';
	} else {
		return -1;
	}
	return open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0644); // readable for a copy when it cannot be named
#else
	(void)path;
	return -1;
#endif
}

/* Copies what fd holds (from its start) into a new temporary file beside path, then renames it over path. */
static s32 s_renameUnnamedCopy(int fd, const char *path, bool synced)
{
	char tmp[4096];
	platTempNameBeside(path, tmp, sizeof(tmp));
	int out = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (out < 0) {
		return -1;
	}
	bool ok = true;
	char buf[65536];
	for (off_t at = 0;;) {
		// The writer has left the descriptor's position at the end of the data, so the copy reads
		// at explicit offsets from 0 instead.
		const ssize_t n = pread(fd, buf, sizeof(buf), at);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			ok = n == 0;
			break;
		}
		if (platWriteAll(out, buf, (size_t)n) != 0) {
			ok = false;
			break;
		}
		at += n;
	}
	// The flush has to come before the rename, or a crash could leave the final name on data that
	// never reached the disk.
	ok = ok && (!synced || fsync(out) == 0);
	if (close(out) != 0) {
		ok = false;
	}
	if (!ok || rename(tmp, path) != 0) {
		unlink(tmp);
		return -1;
	}
	return 0;
}

// Gives a file from platOpenUnnamedBeside its name. linkat refuses a name that already exists, and
// then the copy and rename take over. The descriptor must be readable for that copy, and it stays
// open for the caller to close.
s32 platLinkUnnamed(int fd, const char *path, s32 synced)
{
	if (fd < 0 || !path || !path[0]) {
		return -1;
	}
	// Naming a descriptor directly needs a privilege; its /proc entry does not.
	char self[64];
	snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
	if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) {
		return 0;
	}
	return s_renameUnnamedCopy(fd, path, synced != 0);
}

// Returns 1 on success and 0 on failure, unlike the 0/-1 calls around it. A result that doesn't
// fit with its terminator counts as failure, and out is left untouched.
s32 platRealPath(const char *path, char *out, size_t outSize)
{
	char buf[PATH_MAX];
	if (!path || !out || outSize == 0 || !realpath(path, buf) || strlen(buf) >= outSize) {
		return 0;
	}
	memcpy(out, buf, strlen(buf) + 1);
	return 1;
}

/* ownerOnly: the file is the owner's alone (mode 0600 whatever the umask),
 * from the moment its temporary file exists. */
static s32 s_writeFileAtomic(const char *path, plat_piece_fn next, void *ctx, bool synced, bool ownerOnly = false)
{
	// A symbolic link is written through: the file it names is replaced
	// (the temporary file beside it) and the link stays a link.
	char target[PATH_MAX];
	struct stat st;
	if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
		if (!realpath(path, target)) {
			return -1; // a dangling link names no file to replace
		}
		path = target;
	}
	// A file without write permission stays as it is, even for a user who
	// could replace it anyway.
	const bool exists = stat(path, &st) == 0;
	// Only a missing file counts as absent. Another stat error, such as a folder that can't be
	// searched, takes the temporary-name route. errno has to be read before another call changes
	// it.
	const bool absent = !exists && errno == ENOENT;
	if (exists && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
		errno = EACCES;
		return -1;
	}
	// A new file is written unnamed and named once whole; one that exists, or
	// where the system has no unnamed files, through a temporary name.
	// An owner-only file always goes through a temporary name: the unnamed
	// file's fallback copy would be made readable.
	int fd = absent && !ownerOnly ? platOpenUnnamedBeside(path) : -1;
	const bool unnamed = fd >= 0;
	char tmp[4096];
	tmp[0] = '\0';
	if (!unnamed) {
		platTempNameBeside(path, tmp, sizeof(tmp));
		fd = ownerOnly ? open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
					   : open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (fd < 0) {
			return -1;
		}
		// The umask can remove bits from the mode given to open, so the mode is set again on the
		// descriptor before any data is written.
		if (ownerOnly && fchmod(fd, 0600) != 0) {
			close(fd);
			unlink(tmp);
			return -1;
		}
	}
	s32 ok = 1;
	for (;;) {
		const void *data = nullptr;
		size_t len = 0;
		// The callback returns a positive value with a piece, 0 at the end and a negative value to
		// abandon the write, which leaves the target as it was. A piece need only stay valid until
		// the next call.
		const s32 more = next(ctx, &data, &len);
		if (more <= 0) {
			ok = more == 0;
			break;
		}
		if (platWriteAll(fd, data, len) != 0) {
			ok = 0;
			break;
		}
	}
	ok = ok && (!synced || fsync(fd) == 0);
	if (unnamed) {
		// A file that appeared meanwhile is replaced, as a rename would.
		ok = ok && platLinkUnnamed(fd, path, synced ? 1 : 0) == 0;
		// close stands first in the test so that the descriptor is released even when ok is
		// already 0.
		return close(fd) == 0 && ok ? 0 : -1;
	}
	if (close(fd) != 0) {
		ok = 0;
	}
	// On any failure the temporary file is removed and the old target remains.
	if (!ok || rename(tmp, path) != 0) {
		unlink(tmp);
		return -1;
	}
	return 0;
}

namespace {

// State that lets a single buffer pass through the piece callback. The data is borrowed, so it
// must outlive the write.
struct OnePiece {
	const void *data;
	size_t len;
	bool given;
};

s32 s_onePiece(void *ctx, const void **data, size_t *len)
{
	OnePiece *p = (OnePiece *)ctx;
	// The second call reports the end. A zero-length buffer is still handed over once and produces
	// an empty file.
	if (p->given) {
		return 0;
	}
	p->given = true;
	*data = p->data;
	*len = p->len;
	return 1;
}

} // namespace

s32 platFileModeBits(const char *path)
{
	struct stat st;
	return path && stat(path, &st) == 0 ? (s32)(st.st_mode & 0777) : -1;
}

// Flushes a folder's entries. The atomic writers sync only file contents, so a new name isn't
// certain to survive a power loss until its folder is synced too.
s32 platSyncDir(const char *dir)
{
	const int fd = dir ? open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
	if (fd < 0) {
		return -1;
	}
	const int rc = fsync(fd);
	close(fd);
	return rc == 0 ? 0 : -1;
}

s32 platWriteFileAtomic(const char *path, const void *data, size_t len)
{
	OnePiece piece = { data, len, false };
	return s_writeFileAtomic(path, s_onePiece, &piece, true);
}

s32 platWriteFileAtomicUnsynced(const char *path, const void *data, size_t len)
{
	OnePiece piece = { data, len, false };
	return s_writeFileAtomic(path, s_onePiece, &piece, false);
}

s32 platWriteFileAtomicStream(const char *path, plat_piece_fn next, void *ctx, s32 synced)
{
	return s_writeFileAtomic(path, next, ctx, synced != 0);
}

s32 platWriteFileAtomicPrivate(const char *path, const void *data, size_t len)
{
	OnePiece piece = { data, len, false };
	return s_writeFileAtomic(path, s_onePiece, &piece, true, true);
}

// Returns 1 when group or others may read, 0 when neither may and -1 when the mode can't be read:
// 0640 gives 1, 0600 gives 0.
s32 platFileReadableByOthers(const char *path)
{
	const s32 mode = platFileModeBits(path);
	return mode < 0 ? -1 : (mode & (S_IRGRP | S_IROTH)) ? 1 : 0;
}

s32 platSetOwnerOnly(const char *path)
{
	return path && chmod(path, 0600) == 0 ? 0 : -1;
}

s32 platMkdirPrivate(const char *path)
{
	if (!path || !*path) {
		return -1;
	}
	if (mkdir(path, 0700) == 0) {
		return 0;
	}
	return (errno == EEXIST && platIsDir(path)) ? 0 : -1;
}

int platOpenAppend(const char *path)
{
	return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

int platOpenTruncate(const char *path)
{
	return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// write may accept only part of the data, so the loop advances by what was taken. After a failure
// an unknown part may already be in the file, which is why the atomic writers discard theirs.
s32 platWriteAll(int fd, const void *data, size_t len)
{
	const char *p = (const char *)data;
	while (len > 0) {
		ssize_t n = write(fd, p, len);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			return -1;
		}
		p += n;
		len -= (size_t)n;
	}
	return 0;
}

void platClose(int fd)
{
	if (fd >= 0) {
		close(fd);
	}
}

// The system reports the lowest address and the length; top is one past the highest byte, where a
// downward-growing stack begins. Neither output is written on failure.
s32 platThreadStackBounds(uintptr_t *top, size_t *size)
{
	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) != 0) {
		return -1;
	}
	void *addr = nullptr;
	size_t len = 0;
	const int rc = pthread_attr_getstack(&attr, &addr, &len);
	pthread_attr_destroy(&attr);
	if (rc != 0 || !addr || len == 0) {
		return -1;
	}
	*top = (uintptr_t)addr + len;
	*size = len;
	return 0;
}

// Reads the monotonic clock, so the value serves for measuring intervals and is not a date;
// platUnixSeconds gives calendar time.
u64 platWallMicroseconds(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (u64)ts.tv_sec * 1000000ull + (u64)ts.tv_nsec / 1000ull;
}

u64 platUnixSeconds(void)
{
	struct timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	return ts.tv_sec > 0 ? (u64)ts.tv_sec : 0;
}

void platLocalTimeString(char *out, size_t outSize, const char *strftimeFmt)
{
	time_t now = time(NULL);
	struct tm tmv;
	localtime_r(&now, &tmv);
	// strftime returns 0 when the text doesn't fit and leaves the buffer's contents undefined, so
	// it is made an empty string.
	if (strftime(out, outSize, strftimeFmt, &tmv) == 0 && outSize) {
		out[0] = '\0';
	}
}

void platSleepHns(s64 hns)
{
	if (hns <= 0) {
		return;
	}
	// The unit is 100 ns: 15000000 becomes 1 second and 500000000 ns. When a signal interrupts the
	// sleep, nanosleep stores the remaining time in ts and the loop sleeps just that.
	struct timespec ts;
	ts.tv_sec = (time_t)(hns / 10000000);
	ts.tv_nsec = (long)((hns % 10000000) * 100);
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
	}
}

u64 platThreadCpuMicroseconds(void)
{
	struct timespec ts;
	if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) {
		return 0;
	}
	return (u64)ts.tv_sec * 1000000u + (u64)ts.tv_nsec / 1000u;
}

void platCpuRelax(void)
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#else
	std::this_thread::yield();
#endif
}

// Returns 1 when the pages were made present for writing and 0 when nothing was done or the
// request failed.
s32 platMemPrefault(void *p, size_t size)
{
#ifdef MADV_POPULATE_WRITE
	if (!p || size == 0) {
		return 0;
	}
	static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
	// madvise needs a page-aligned start, so the range is widened to whole pages. With 4096-byte
	// pages, 8 bytes at 0x1ffc cover 0x1000 to 0x3000, two pages.
	const uintptr_t first = (uintptr_t)p & ~(page - 1);
	const uintptr_t end = ((uintptr_t)p + size + page - 1) & ~(page - 1);
	return madvise((void *)first, end - first, MADV_POPULATE_WRITE) == 0 ? 1 : 0;
#else
	(void)p;
	(void)size;
	return 0;
#endif
}

s32 platGetPid(void)
{
	return (s32)getpid();
}

static void (*volatile s_OnQuit)(void);

// Runs inside a signal handler, so the installed callback may use only async-signal-safe
// operations, such as setting a flag.
static void s_quitSignal(int sig)
{
	(void)sig;
	if (s_OnQuit) {
		s_OnQuit();
	}
}

void platInstallQuitHandler(void (*onQuit)(void))
{
	// Stored before the handlers are installed, so the first signal already finds its callback.
	s_OnQuit = onQuit;
	struct sigaction sa;
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = s_quitSignal;
	sa.sa_flags = SA_RESTART;
	sigemptyset(&sa.sa_mask);
	sigaction(SIGTERM, &sa, NULL);
	sigaction(SIGINT, &sa, NULL);
}

static s32 s_readTopologyId(const char *cpuDir, const char *cpu, const char *field, long *out)
{
	char path[512];
	snprintf(path, sizeof(path), "%s/%s/topology/%s", cpuDir, cpu, field);
	FILE *f = fopen(path, "r");
	if (!f) {
		return 0;
	}
	s32 ok = fscanf(f, "%ld", out) == 1;
	fclose(f);
	return ok;
}

s32 platPosixCountCores(const char *cpuDir)
{
	// A core is one (package, core) pair; its hyper-threads share the pair.
	// Offline processors have no topology folder and are not counted.
	DIR *d = opendir(cpuDir);
	if (!d) {
		return 0;
	}
	std::set<std::pair<long, long>> cores;
	while (struct dirent *e = readdir(d)) {
		const char *n = e->d_name;
		// Accepts "cpu" followed by digits alone: "cpu0" and "cpu12" pass, while "cpufreq" and
		// "cpuidle" don't.
		if (strncmp(n, "cpu", 3) != 0 || n[3] < '0' || n[3] > '9' || strspn(n + 3, "0123456789") != strlen(n + 3)) {
			continue;
		}
		// The package stays 0 when its file can't be read, so a system without that field still
		// counts its cores. If cpu0 and cpu4 both read (0, 0), the set holds one core.
		long package = 0, core = 0;
		if (s_readTopologyId(cpuDir, n, "core_id", &core)) {
			s_readTopologyId(cpuDir, n, "physical_package_id", &package);
			cores.insert({ package, core });
		}
	}
	closedir(d);
	return (s32)cores.size();
}

s32 platPhysicalCores(void)
{
	return platPosixCountCores("/sys/devices/system/cpu");
}

const char *platGetEnv(const char *name)
{
	return name ? getenv(name) : NULL;
}

// QV_HEADLESS decides first, but only to say yes: unset, empty or "0" passes on to the SDL driver
// name and then to the display variables. One non-empty display variable is enough for 0.
s32 platIsHeadless(void)
{
	const char *h = getenv("QV_HEADLESS");
	if (h && *h && strcmp(h, "0") != 0) {
		return 1;
	}
	const char *drv = getenv("SDL_VIDEODRIVER");
	if (drv && (strcmp(drv, "dummy") == 0 || strcmp(drv, "offscreen") == 0)) {
		return 1;
	}
	const char *x = getenv("DISPLAY");
	const char *w = getenv("WAYLAND_DISPLAY");
	return ((x && *x) || (w && *w)) ? 0 : 1;
}

void platMessageBox(const char *title, const char *text)
{
	// The headless test comes first so that SDL isn't asked for a window without a display; a box
	// that fails to open also falls back to stderr.
	if (platIsHeadless() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, NULL) != 0) {
		fprintf(stderr, "%s: %s\n", title, text);
		fflush(stderr);
	}
}
