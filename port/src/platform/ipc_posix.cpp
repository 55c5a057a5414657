/* Local stream sockets of the platform layer for POSIX systems (AF_UNIX). */
#include "net_platform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

s32 platIpcConnect(const char *path)
{
	struct sockaddr_un sa;
	memset(&sa, 0, sizeof(sa));
	sa.sun_family = AF_UNIX;
	// A path the address cannot hold whole would name another socket.
	if (!path || !path[0] || strlen(path) >= sizeof(sa.sun_path)) {
		return -1;
	}
	memcpy(sa.sun_path, path, strlen(path) + 1);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0) {
		return -1;
	}
	// A local connect completes at once or fails; EAGAIN means the listener's
	// queue is full, which counts as not listening.
	if (connect(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

s32 platIpcConnectNamed(const char *name)
{
	if (!name || !name[0] || strchr(name, '/')) {
		return -1;
	}
	const char *const vars[] = { "XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP" };
	const char *dirs[5];
	u32 n = 0;
	for (const char *v : vars) {
		const char *d = getenv(v);
		if (d && d[0]) {
			dirs[n++] = d;
		}
	}
	dirs[n++] = "/tmp";
	for (u32 i = 0; i < n; i++) {
		char path[sizeof(((struct sockaddr_un *)nullptr)->sun_path)];
		const int len = snprintf(path, sizeof(path), "%s/%s", dirs[i], name);
		if (len < 0 || (size_t)len >= sizeof(path)) {
			continue;
		}
		struct stat st;
		if (stat(path, &st) != 0 || !S_ISSOCK(st.st_mode)) {
			continue;
		}
		// A stale socket left in one folder does not hide a live one in the next.
		const s32 fd = platIpcConnect(path);
		if (fd >= 0) {
			return fd;
		}
	}
	return -1;
}

s32 platIpcWrite(s32 handle, const void *data, u32 len)
{
	if (handle < 0) {
		return -1;
	}
	for (;;) {
		const ssize_t n = send(handle, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (n >= 0) {
			return (s32)n;
		}
		if (errno == EINTR) {
			continue;
		}
		return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
	}
}

s32 platIpcRead(s32 handle, void *buf, u32 cap)
{
	if (handle < 0) {
		return -1;
	}
	for (;;) {
		const ssize_t n = recv(handle, buf, cap, MSG_DONTWAIT);
		if (n > 0) {
			return (s32)n;
		}
		if (n == 0) {
			// The other end has closed (or cap was 0, which no caller asks).
			return cap ? -1 : 0;
		}
		if (errno == EINTR) {
			continue;
		}
		return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
	}
}

void platIpcClose(s32 handle)
{
	if (handle >= 0) {
		close(handle);
	}
}
