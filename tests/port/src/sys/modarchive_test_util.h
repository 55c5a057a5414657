#ifndef QV_TESTS_MODARCHIVE_TEST_UTIL_H
#define QV_TESTS_MODARCHIVE_TEST_UTIL_H
// Shared by the archive and VFS tests: an entry's bytes or why not, and an
// archive built from raw records and opened.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "modarchive.h"
#include "zip_fixture.h"

namespace archtest {

/* The entry's bytes, "<absent>", or "<error N>" with the reader's code. */
inline std::string extract(mod_archive_t *arc, const char *name)
{
	s32 idx = modArchiveFindEntry(arc, name);
	if (idx < 0) {
		return "<absent>";
	}
	u32 size = 0;
	char *data = (char *)modArchiveExtractAlloc(arc, idx, &size);
	if (!data) {
		return "<error " + std::to_string(modArchiveLastError()) + ">";
	}
	std::string s(data, size);
	free(data);
	return s;
}

inline mod_archive_t *makeArchive(const std::string &path, const std::vector<zipfix::Entry> &entries)
{
	zipfix::Archive a;
	a.entries = entries;
	zipfix::writeFile(path, zipfix::build(a));
	mod_archive_t *arc = modArchiveOpen(path.c_str());
	EXPECT_NE(arc, nullptr) << path;
	return arc;
}

} // namespace archtest

#endif
