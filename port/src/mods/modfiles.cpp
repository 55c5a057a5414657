/* File helpers shared by the mod files; see modfiles_internal.h. */
#include "modfiles_internal.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fs.h"
#include "platform.h"

s32 modFileReadAll(const char *path, u64 cap, char **outData, u64 *outSize)
{
	*outData = nullptr;
	if (outSize) {
		*outSize = 0;
	}
	if (!path || platPathType(path) != PLAT_PATH_FILE) {
		return MODREAD_MISSING;
	}
	s64 size = platFileSize(path);
	if (size < 0) {
		return MODREAD_MISSING;
	}
	if (outSize) {
		*outSize = (u64)size;
	}
	if ((u64)size > cap) {
		return MODREAD_TOO_LARGE;
	}
	int fd = platOpenRead(path);
	if (fd < 0) {
		return MODREAD_MISSING;
	}
	char *buf = (char *)malloc((size_t)size + 1);
	if (!buf) {
		platClose(fd);
		return MODREAD_NOMEM;
	}
	u64 got = 0;
	while (got < (u64)size) {
		s64 n = platRead(fd, buf + got, (size_t)((u64)size - got));
		if (n <= 0) {
			break;
		}
		got += (u64)n;
	}
	platClose(fd);
	if (got != (u64)size) {
		free(buf);
		return MODREAD_SHORT;
	}
	buf[size] = '\0';
	*outData = buf;
	return MODREAD_OK;
}

s32 modDirListSorted(const char *path, std::vector<ModDirEntry> *out)
{
	out->clear();
	s32 rc = platDirList(path, [](const char *name, s32 type, void *user) -> s32 {
		((std::vector<ModDirEntry> *)user)->push_back({ name, type });
		return 0;
	}, out);
	if (rc < 0) {
		return -1;
	}
	// Directory order differs between file systems; results must not.
	std::sort(out->begin(), out->end(), [](const ModDirEntry &a, const ModDirEntry &b) { return a.name < b.name; });
	return 0;
}

s32 modWriteFileAtomic(const char *path, const void *data, size_t len)
{
	return platWriteFileAtomic(path, data, len) == 0 ? 1 : 0;
}

s32 modMakeDirs(const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	std::string p(path);
	for (size_t i = 1; i <= p.size(); i++) {
		if (i == p.size() || p[i] == '/') {
			std::string part = p.substr(0, i);
			// A drive prefix such as "C:" is not a folder to create.
			if (part.size() == 2 && part[1] == ':') {
				continue;
			}
			if (platMkdir(part.c_str()) != 0) {
				return 0;
			}
		}
	}
	return platIsDir(path) ? 1 : 0;
}

s32 modOutsideNameSafe(const char *name, std::string *normalised)
{
	if (!name) {
		return 0;
	}
	std::string n(name);
	std::replace(n.begin(), n.end(), '\\', '/');
	if (normalised) {
		*normalised = n;
	}
	return fsOutsideNameCheck(n.c_str(), 0, nullptr) ? 1 : 0;
}
