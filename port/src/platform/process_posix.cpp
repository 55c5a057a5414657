/*
 * Program starts of the POSIX platform layer that hand over a whole
 * argument vector (a restart of this program with its own command line).
 * The Windows form uses CreateProcessW without handle inheritance.
 */
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <linux/close_range.h>
#include <sys/syscall.h>

extern char **environ;

/* Clears err; false (with err saying so) when there is no program to start. */
static bool s_programGiven(const char *path, char *const *argv, char *err, size_t errSize)
{
	if (err && errSize) {
		err[0] = '\0';
	}
	if (!path || !*path || !argv || !argv[0]) {
		if (err && errSize) {
			snprintf(err, errSize, "no program to start");
		}
		return false;
	}
	return true;
}

s32 platSpawnProgram(const char *path, char *const *argv, char *err, size_t errSize)
{
	if (!s_programGiven(path, argv, err, errSize)) {
		return -1;
	}
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	// Sockets, log files and the GPU's descriptors of this process must not
	// live on in the new one, whether or not they were opened close-on-exec.
	posix_spawn_file_actions_addclosefrom_np(&fa, 3);
	pid_t pid;
	const int rc = posix_spawn(&pid, path, &fa, NULL, argv, environ);
	posix_spawn_file_actions_destroy(&fa);
	if (rc != 0) {
		if (err && errSize) {
			snprintf(err, errSize, "%s", strerror(rc));
		}
		return -1;
	}
	return 0;
}

s32 platExecProgram(const char *path, char *const *argv, char *err, size_t errSize)
{
	if (!s_programGiven(path, argv, err, errSize)) {
		return -1;
	}
	// Nothing this process opened lives on in the program that replaces it.
	if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
		for (int fd = 3; fd < 65536; fd++) {
			int flags = fcntl(fd, F_GETFD);
			if (flags >= 0) {
				fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
			}
		}
	}
	execv(path, argv);
	if (err && errSize) {
		snprintf(err, errSize, "%s", strerror(errno));
	}
	return -1;
}

const char *platSelfExecutablePath(void)
{
	return "/proc/self/exe";
}
