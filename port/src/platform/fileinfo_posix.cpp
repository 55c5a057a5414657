/* File facts beyond the size: the modification time. */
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
