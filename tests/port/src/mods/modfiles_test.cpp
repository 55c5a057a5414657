// Folder listings read many times: every answer equals the direct lookup of
// the same path (platPathType, platIsDir) over a tree with folders, files,
// links to both, a dangling link and a pipe, and a listing stays as it was
// when first read.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "mods/modfiles_internal.h"
#include "platform.h"
#include "zip_fixture.h"

namespace {

// A folder tree for one test, deleted with all its contents when the object goes. linkdir leads to
// a, linkfile to file, and dangling to a name that is not there.
struct Tree {
	std::string root;

	Tree()
	{
		// mkdtemp writes the chosen name over the X characters, so the template has to be a
		// writable array.
		char t[] = "/tmp/qv_modfiles_XXXXXX";
		root = mkdtemp(t);
		zipfix::shell("cd '" + root + "' && mkdir -p a/sub && : > a/f && : > a/sub/g && : > file && ln -s a linkdir && "
			"ln -s file linkfile && ln -s nowhere dangling && mkfifo fifo");
	}
	~Tree() { zipfix::shell("rm -rf '" + root + "'"); }
};

TEST(ModListings, AnswersAsTheDirectLookupsDo)
{
	Tree t;
	ModListings listings;
	for (const char *rel : {"a", "a/f", "a/sub", "a/sub/g", "a/missing", "a/sub/missing/deeper", "missing",
			 "missing/x", "file", "file/x", "linkdir", "linkdir/f", "linkdir/sub/g", "linkdir/missing", "linkfile",
			 "linkfile/x", "dangling", "dangling/x", "fifo", "a//f", "a/./f", "a/../file", ".", "a/sub/.."}) {
		EXPECT_EQ(platPathType((t.root + "/" + rel).c_str()), listings.typeBelow(t.root, rel)) << rel;
	}
	for (const char *here : {"", "/a", "/linkdir", "/missing"}) {
		for (const char *name : {"a", "sub", "f", "file", "linkdir", "linkfile", "dangling", "fifo", "missing", ".",
				 "..", "", "sub/g", "a/sub"}) {
			const std::string dir = t.root + here;
			// With an empty name the path is the folder itself, and sub/g or a/sub reach below it,
			// so these are not names of entries in dir, yet must agree with the direct lookup too.
			EXPECT_EQ(platIsDir((dir + "/" + name).c_str()) != 0, listings.isDirIn(dir, name)) << here << " " << name;
		}
	}
	EXPECT_EQ(PLAT_PATH_NONE, listings.typeBelow(t.root + "/missing", "a"));
	EXPECT_EQ(nullptr, listings.get(t.root + "/missing"));
	ASSERT_NE(nullptr, listings.get(t.root + "/a"));
	// The two entries are f and sub; "." and ".." are not counted.
	EXPECT_EQ(2u, listings.get(t.root + "/a")->size());
}

TEST(ModListings, AListingStaysAsItWasWhenFirstRead)
{
	Tree t;
	ModListings held;
	// This miss already fixes the listings of both the root and a, which is why the later changes
	// to a/new, a/f and fresh stay unseen by this object.
	EXPECT_EQ(PLAT_PATH_NONE, held.typeBelow(t.root, "a/new"));
	zipfix::shell("cd '" + t.root + "' && : > a/new && rm a/f && mkdir fresh");
	EXPECT_EQ(PLAT_PATH_NONE, held.typeBelow(t.root, "a/new"));
	EXPECT_EQ(PLAT_PATH_FILE, held.typeBelow(t.root, "a/f"));
	EXPECT_FALSE(held.isDirIn(t.root, "fresh"));
	ModListings fresh;
	EXPECT_EQ(PLAT_PATH_FILE, fresh.typeBelow(t.root, "a/new"));
	EXPECT_EQ(PLAT_PATH_NONE, fresh.typeBelow(t.root, "a/f"));
	EXPECT_TRUE(fresh.isDirIn(t.root, "fresh"));
}

} // namespace
