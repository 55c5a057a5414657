/* File helpers shared by the mod files; see modfiles_internal.h. */
#include "modfiles_internal.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "fs.h"
#include "platform.h"

// Files are read whole under a size cap, and folders are listed in byte order. ModListings keeps
// those listings and answers existence and type questions by binary search, which works only
// because modDirListSorted sorted them. Where a listing cannot settle the question, such as at a
// link, the platform is asked about the path itself.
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
	// The extra byte holds the terminator, so an empty file still yields a valid one-byte buffer.
	char *buf = (char *)malloc((size_t)size + 1);
	if (!buf) {
		platClose(fd);
		return MODREAD_NOMEM;
	}
	u64 got = 0;
	// One read may return less than asked, so reading continues until the measured size is
	// reached. A file that shrank meanwhile ends the loop early and gives MODREAD_SHORT.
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

namespace {

// lower_bound gives the first name not less than the one sought, so equality is still tested: "b"
// sought among "a" and "c" lands on "c".
const ModDirEntry *s_findIn(const std::vector<ModDirEntry> &list, const std::string &name)
{
	auto at = std::lower_bound(list.begin(), list.end(), name,
		[](const ModDirEntry &e, const std::string &n) { return e.name < n; });
	return at != list.end() && at->name == name ? &*at : nullptr;
}

} // namespace

// A failed listing is remembered too, so a folder created later stays null in this object.
// Returned pointers survive later calls because map nodes do not move on insertion.
const std::vector<ModDirEntry> *ModListings::get(const std::string &path)
{
	auto it = m_.find(path);
	if (it == m_.end()) {
		Listing l;
		l.ok = modDirListSorted(path.c_str(), &l.entries) == 0;
		it = m_.emplace(path, std::move(l)).first;
	}
	return it->second.ok ? &it->second.entries : nullptr;
}

// For "a/b.txt" this finds "a" in root's listing, then "b.txt" in the listing of root/a, and
// returns that entry's type.
s32 ModListings::typeBelow(const std::string &root, const char *rel)
{
	std::string dir = root;
	for (const char *part = rel;;) {
		const char *slash = strchr(part, '/');
		const std::string name = slash ? std::string(part, (size_t)(slash - part)) : std::string(part);
		const std::vector<ModDirEntry> *list = get(dir);
		if (!list || name.empty() || name == "." || name == "..") {
			return platPathType((root + "/" + rel).c_str());
		}
		const ModDirEntry *e = s_findIn(*list, name);
		// Absence from a listing is final: the disk is not asked, so a file created after the
		// listing was taken is not seen.
		if (!e) {
			return PLAT_PATH_NONE;
		}
		if (!slash) {
			return e->type;
		}
		if (e->type != PLAT_PATH_DIR) {
			return platPathType((root + "/" + rel).c_str());
		}
		dir += "/" + name;
		part = slash + 1;
	}
}

bool ModListings::isDirIn(const std::string &here, const std::string &name)
{
	const std::string full = here + "/" + name;
	const std::vector<ModDirEntry> *list = get(here);
	if (!list || name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
		return platIsDir(full.c_str()) != 0;
	}
	const ModDirEntry *e = s_findIn(*list, name);
	if (!e) {
		return false;
	}
	// The listing records a link as a link, so only the platform can tell whether it leads to a
	// folder.
	return e->type == PLAT_PATH_DIR || (e->type == PLAT_PATH_LINK && platIsDir(full.c_str()));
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
	// "a/b/c" creates "a", "a/b" and "a/b/c" in turn. Starting at 1 keeps a leading slash from
	// producing an empty first part.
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
	// The normalised text is stored before the check, so the caller receives it for a refused name
	// as well.
	if (normalised) {
		*normalised = n;
	}
	return fsOutsideNameCheck(n.c_str(), 0, nullptr) ? 1 : 0;
}
