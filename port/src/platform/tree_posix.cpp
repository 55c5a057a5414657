/*
 * Folder trees, file copies and program starts, POSIX form (see
 * platform.h). Entry types come from lstat/d_type, so a symbolic link is
 * reported as a link and never walked into.
 */
#include "platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

// Classifies paths, lists folders, copies files, adjusts execute permission, locates the running
// program, starts other programs and reads local time. Listing and path queries share one
// mode-to-type mapping, which sees links only because its callers avoid following them. Copying
// reuses the platform layer's temporary name and full-write helpers, so a destination is replaced
// in one rename after the data is flushed.
extern char **environ;

static s32 s_typeOfMode(mode_t m)
{
	if (S_ISLNK(m)) {
		return PLAT_PATH_LINK;
	}
	if (S_ISDIR(m)) {
		return PLAT_PATH_DIR;
	}
	return S_ISREG(m) ? PLAT_PATH_FILE : PLAT_PATH_OTHER;
}

s32 platPathType(const char *path)
{
	struct stat st;
	if (!path || !*path || lstat(path, &st) != 0) {
		return PLAT_PATH_NONE;
	}
	return s_typeOfMode(st.st_mode);
}

// Stops at the first non-zero callback result and returns it. An unopenable folder gives -1, so a
// callback that also returns -1 can't be told apart from that. The name passed to the callback is
// valid only during the call.
s32 platDirList(const char *path, plat_dir_cb cb, void *user)
{
	DIR *d = path ? opendir(path) : NULL;
	if (!d) {
		return -1;
	}
	s32 result = 0;
	struct dirent *e;
	while (result == 0 && (e = readdir(d)) != NULL) {
		if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) {
			continue;
		}
		s32 type;
		switch (e->d_type) {
		case DT_REG: type = PLAT_PATH_FILE; break;
		case DT_DIR: type = PLAT_PATH_DIR; break;
		case DT_LNK: type = PLAT_PATH_LINK; break;
		case DT_UNKNOWN: {
			// Some file systems leave the type out; ask the entry itself.
			struct stat st;
			type = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? s_typeOfMode(st.st_mode) : PLAT_PATH_NONE;
			break;
		}
		default: type = PLAT_PATH_OTHER; break;
		}
		result = cb(e->d_name, type, user);
	}
	closedir(d);
	return result;
}

s32 platRmdir(const char *path)
{
	return (path && rmdir(path) == 0) ? 0 : -1;
}

s32 platCopyFile(const char *src, const char *dst)
{
	// O_NOFOLLOW makes the open fail when the source itself is a symbolic link, so a link is not
	// copied as its target.
	int in = open(src, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (in < 0) {
		return -1;
	}
	struct stat st;
	// Checked on the open descriptor, so the type and mode belong to the very file being read.
	// Folders and devices are refused.
	if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(in);
		return -1;
	}
	char tmp[4096];
	platTempNameBeside(dst, tmp, sizeof(tmp));
	int out = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
	if (out < 0) {
		close(in);
		return -1;
	}
	s32 ok = 1;
	char buf[65536];
	for (;;) {
		ssize_t n = read(in, buf, sizeof(buf));
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			ok = n == 0;
			break;
		}
		if (platWriteAll(out, buf, (size_t)n) != 0) {
			ok = 0;
			break;
		}
	}
	close(in);
	// The umask may have cut the bits at creation; the copy keeps the source's.
	if (fchmod(out, st.st_mode & 0777) != 0 || fsync(out) != 0) {
		ok = 0;
	}
	if (close(out) != 0) {
		ok = 0;
	}
	// Until this rename the old destination is intact; after any earlier failure only the
	// temporary file is removed.
	if (!ok || rename(tmp, dst) != 0) {
		unlink(tmp);
		return -1;
	}
	return 0;
}

s32 platSetExecutable(const char *path)
{
	struct stat st;
	if (!path || stat(path, &st) != 0) {
		return -1;
	}
	mode_t m = st.st_mode & 07777;
	// Shifting the read bits right by two lands them on the execute bits: 0644 gives 0444 >> 2 =
	// 0111 and so 0755, and 0640 becomes 0750.
	m |= (m & 0444) >> 2; // execute wherever reading is allowed
	return chmod(path, m) == 0 ? 0 : -1;
}

s32 platExecutablePath(char *out, size_t outSize)
{
	if (!out || outSize < 2) {
		return -1;
	}
	ssize_t n = readlink("/proc/self/exe", out, outSize - 1);
	// readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
	// treated as cut. With outSize 16, a 14-character path is accepted and one of 15 is refused.
	if (n <= 0 || (size_t)n >= outSize - 1) {
		out[0] = '\0';
		return -1;
	}
	out[n] = '\0';
	return 0;
}

// Starts the file itself with no arguments and no PATH search, and returns without waiting for it.
s32 platShellOpen(const char *path, const char *workDir)
{
	if (!path || !*path) {
		return -1;
	}
	posix_spawn_file_actions_t fa;
	posix_spawnattr_t attr;
	posix_spawn_file_actions_init(&fa);
	posix_spawnattr_init(&attr);
	if (workDir && *workDir) {
		// The folder change happens in the child before the program is loaded, so a relative path
		// is looked up from workDir.
		posix_spawn_file_actions_addchdir_np(&fa, workDir);
	}
	// A session of its own detaches the child from this process's terminal, so Ctrl+C there
	// doesn't reach it.
	posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
	char *argv[] = { (char *)path, NULL };
	pid_t pid;
	int rc = posix_spawn(&pid, path, &fa, &attr, argv, environ);
	posix_spawnattr_destroy(&attr);
	posix_spawn_file_actions_destroy(&fa);
	return rc == 0 ? 0 : -1;
}

void platLocalTime(plat_local_time *out)
{
	struct timeval tv;
	// One reading supplies both the seconds and the milliseconds, so they can't come from
	// different moments.
	gettimeofday(&tv, NULL);
	time_t secs = tv.tv_sec;
	struct tm tmv;
	localtime_r(&secs, &tmv);
	// tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become 2025 and 1.
	out->year = (u32)tmv.tm_year + 1900;
	out->month = (u32)tmv.tm_mon + 1;
	out->day = (u32)tmv.tm_mday;
	out->hour = (u32)tmv.tm_hour;
	out->minute = (u32)tmv.tm_min;
	out->second = (u32)tmv.tm_sec;
	out->millisecond = (u32)(tv.tv_usec / 1000);
}
