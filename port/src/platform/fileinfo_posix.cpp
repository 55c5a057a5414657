/* File facts beyond the size: the modification time and the file's identity. */
#include "platform.h"

#include <sys/stat.h>

s64 platFileMTime(const char *path)
{
	struct stat st;
	if (!path || stat(path, &st) != 0) {
		return -1;
	}
	return (s64)st.st_mtime;
}

s32 platFileIdentity(const char *path, plat_file_identity_t *out)
{
	struct stat st;
	if (!path || !out || stat(path, &st) != 0) {
		return -1;
	}
	out->size = (s64)st.st_size;
	out->mtime_ns = (s64)st.st_mtim.tv_sec * 1000000000LL + (s64)st.st_mtim.tv_nsec;
	out->inode = (u64)st.st_ino;
	out->device = (u64)st.st_dev;
	return 0;
}
