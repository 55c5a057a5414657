/*
 * Plain descriptor reads and counted writes. Boot workers hash and write
 * thousands of files at once; these go straight to the kernel, without the
 * C library's stream locks that would serialise them.
 */
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int platOpenRead(const char *path)
{
	if (!path || !*path) {
		return -1;
	}
	return open(path, O_RDONLY | O_CLOEXEC);
}

s64 platRead(int fd, void *buf, size_t len)
{
	for (;;) {
		const ssize_t n = read(fd, buf, len);
		if (n >= 0) {
			return (s64)n;
		}
		if (errno != EINTR) {
			return -1;
		}
	}
}

s64 platWriteCount(int fd, const void *data, size_t len)
{
	const char *p = (const char *)data;
	size_t done = 0;
	while (done < len) {
		const ssize_t n = write(fd, p + done, len - done);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			break;
		}
		if (n == 0) {
			break;
		}
		done += (size_t)n;
	}
	return (s64)done;
}

s32 platCloseChecked(int fd)
{
	return fd >= 0 && close(fd) == 0 ? 0 : -1;
}

s32 platWriteAt(int fd, u64 offset, const void *data, size_t len)
{
	const char *p = (const char *)data;
	size_t done = 0;
	while (done < len) {
		const ssize_t n = pwrite(fd, p + done, len - done, (off_t)(offset + done));
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			return -1;
		}
		done += (size_t)n;
	}
	return 0;
}

s32 platSyncFd(int fd)
{
	return fd >= 0 && fsync(fd) == 0 ? 0 : -1;
}
