// Whole-file replacement: a new file is written without a name and named
// once whole, an existing one through a temporary name; either way the
// folder never shows a partial file or a leftover temporary one.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "zip_fixture.h"

namespace {

std::string listing(const std::string &dir)
{
	std::string out;
	zipfix::shell("ls -A1 '" + dir + "' | sort", &out);
	return out;
}

/* Gives the text in two pieces, checking the folder between them and, when asked, putting a file in the target's place. */
struct Pieces {
	const char *first, *second;
	std::string dir, target, seenBetween, racer;
	int given = 0;
};

s32 nextPiece(void *ctx, const void **data, size_t *len)
{
	Pieces *p = (Pieces *)ctx;
	if (p->given == 1) {
		p->seenBetween = listing(p->dir);
		if (!p->racer.empty()) {
			zipfix::writeFile(p->target, p->racer);
		}
	}
	if (p->given >= 2) {
		return 0;
	}
	const char *piece = p->given++ == 0 ? p->first : p->second;
	*data = piece;
	*len = strlen(piece);
	return 1;
}

TEST(PlatformAtomicWrite, WholeFileAppearsOnlyOnceWrittenAndReplacesWhateverIsThere)
{
	const std::string dir = "aw";
	ASSERT_EQ(0, zipfix::shell("rm -rf aw && mkdir -p aw"));
	struct Case {
		const char *name;
		const char *before; // null: no file there
		const char *racer;  // put in the target's place mid-write (empty: nothing)
		s32 synced;
	};
	const Case cases[] = {
		{ "new file", nullptr, "", 0 },
		{ "new file, synced", nullptr, "", 1 },
		{ "existing file", "old", "", 0 },
		{ "a file appears meanwhile", nullptr, "racer", 0 },
		{ "a file appears meanwhile, synced", nullptr, "racer", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string target = dir + "/f.txt";
		ASSERT_EQ(0, zipfix::shell("rm -f aw/*"));
		if (c.before) {
			zipfix::writeFile(target, c.before);
		}
		Pieces p{ "first half, ", "second half", dir, target, "", c.racer };
		ASSERT_EQ(platWriteFileAtomicStream(target.c_str(), nextPiece, &p, c.synced), 0);
		// Between the pieces the folder held only what was there before (and no temporary name for a new file).
		EXPECT_EQ(p.seenBetween.find("f.txt.tmp") == std::string::npos, c.before == nullptr) << p.seenBetween;
		if (!c.before) {
			EXPECT_EQ(p.seenBetween, "");
		}
		EXPECT_EQ(zipfix::readFile(target), "first half, second half");
		EXPECT_EQ(listing(dir), "f.txt\n");
		struct stat st;
		ASSERT_EQ(stat(target.c_str(), &st), 0);
		EXPECT_EQ(st.st_nlink, 1u);
	}
	// A one-piece write into a folder that is not there fails and leaves nothing.
	EXPECT_NE(platWriteFileAtomicUnsynced("aw/none/f.txt", "x", 1), 0);
	EXPECT_EQ(listing(dir), "f.txt\n");
}

TEST(PlatformAtomicWrite, UnnamedFileGetsItsNameOrACopyAndVanishesUnnamed)
{
	ASSERT_EQ(0, zipfix::shell("rm -rf aw2 && mkdir -p aw2"));
	int fd = platOpenUnnamedBeside("aw2/a.bin");
	ASSERT_GE(fd, 0) << "this system has no unnamed files";
	ASSERT_EQ(platWriteAll(fd, "abc", 3), 0);
	EXPECT_EQ(listing("aw2"), "");
	ASSERT_EQ(platLinkUnnamed(fd, "aw2/a.bin", 0), 0);
	platClose(fd);
	EXPECT_EQ(zipfix::readFile("aw2/a.bin"), "abc");

	// The name is taken: the file there is replaced by a copy, through a temporary name that does not stay.
	fd = platOpenUnnamedBeside("aw2/a.bin");
	ASSERT_GE(fd, 0);
	ASSERT_EQ(platWriteAll(fd, "second", 6), 0);
	ASSERT_EQ(platLinkUnnamed(fd, "aw2/a.bin", 1), 0);
	platClose(fd);
	EXPECT_EQ(zipfix::readFile("aw2/a.bin"), "second");
	EXPECT_EQ(listing("aw2"), "a.bin\n");

	// Closed unnamed: nothing on disk.
	fd = platOpenUnnamedBeside("aw2/b.bin");
	ASSERT_GE(fd, 0);
	ASSERT_EQ(platWriteAll(fd, "gone", 4), 0);
	platClose(fd);
	EXPECT_EQ(listing("aw2"), "a.bin\n");
	EXPECT_EQ(platOpenUnnamedBeside("aw2/none/c.bin"), -1);
	EXPECT_EQ(platLinkUnnamed(-1, "aw2/c.bin", 0), -1);
}

} // namespace
