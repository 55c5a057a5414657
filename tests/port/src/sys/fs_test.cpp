// The path layer: directory choice, name syntax and the search chain,
// loading from disk, nested archives and mounted archives, and the shared
// check for names from outside.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs.h"
#include "modvfs.h"
#include "system.h"
#include "zip_fixture.h"

namespace {

using zipfix::Archive;
using zipfix::Entry;

std::string cwd()
{
	// The fallback to "." keeps the helper usable when getcwd fails: paths built from it are then
	// relative to the working folder.
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

std::string exeDir()
{
	char buf[2048];
	sysGetExecutablePath(buf, sizeof(buf));
	return buf;
}

/* Starts the path layer with these options; the per-user folder lies in the test's own folder. */
void start(const std::string &tag, std::vector<std::string> args)
{
	// Both are static so that the argument strings and the pointer array outlive this call. The
	// next start() refills them, so a pointer taken from an earlier start must not be used
	// afterwards.
	static std::vector<std::string> s_store;
	static std::vector<char *> s_ptrs;
	std::string home = cwd() + "/" + tag + "_xdg";
	// This has to come before fsInit, which chooses the per-user folder. The last argument 1
	// replaces the value that an earlier start() in the same process left behind.
	setenv("XDG_DATA_HOME", home.c_str(), 1);
	s_store = args;
	// Slot 0 is the program name as in a real argv, so the options begin at index 1.
	s_store.insert(s_store.begin(), "qv_files_test");
	s_ptrs.clear();
	// Pointers are taken only once the vector is complete. The insert at the front moves the
	// strings, and a short string keeps its characters inside the string object, so earlier
	// pointers would go stale.
	for (std::string &s : s_store) {
		s_ptrs.push_back(s.data());
	}
	// A real argv ends with a null pointer. The count passed below comes from s_store, so this
	// extra slot is not counted.
	s_ptrs.push_back(nullptr);
	sysInitArgs((s32)s_store.size(), s_ptrs.data());
	fsInit();
}

std::string full(const char *name)
{
	char out[4096];
	return fsFullPath(name, out, sizeof(out));
}

// Turns a null result into the text "<null>", so content and failure can both be checked with one
// string comparison.
std::string load(const char *name, u32 *sizeOut = nullptr)
{
	// 12345 is a marker for "not written": a missing file leaves it in place, while an empty file
	// sets the size to 0.
	u32 size = 12345;
	char *data = (char *)fsFileLoad(name, &size);
	if (sizeOut) {
		*sizeOut = size;
	}
	if (!data) {
		return "<null>";
	}
	// Loaded data carries a NUL just past its end, so the buffer holds size + 1 bytes and text can
	// be used as a C string.
	EXPECT_EQ(data[size], '\0') << name;
	std::string s(data, size);
	// The loaded buffer belongs to the caller and is released with free.
	free(data);
	return s;
}

void mkdirs(const std::string &path)
{
	// ASSERT in a helper only leaves the helper, not the calling case. The path stands in single
	// quotes, so it must not contain one itself.
	ASSERT_EQ(0, zipfix::shell("mkdir -p '" + path + "'"));
}

TEST(FsPaths, PrefixesAndNameForms)
{
	// The base folder ends in "/./.", and the expectations below want it trimmed to "/games/x".
	// "C:/u/app" counts as absolute because of its drive letter and is taken as it stands.
	start("pre", { "--savedir", "C:/u/app", "--basedir", "/games/x/./." });
	struct Case {
		const char *in;
		std::string out;
	} cases[] = {
		{ "$S/qv.ini", "C:/u/app/qv.ini" },
		{ "$B/data", "/games/x/data" },
		{ "$E/x", exeDir() + "/x" },
		{ "$Xfoo", "$Xfoo" },
		{ "$M/mods/x", "$M/mods/x" },  // no mod directory: unchanged
		{ "$s/lower", "$s/lower" },
		{ "/abs/path", "/abs/path" },
		{ "D:/win", "D:/win" },
		{ "./here", "./here" },
		{ "../up", "../up" },
		{ ".\\dos", ".\\dos" },
		{ ".", "." },
		{ "plain/name.txt", "/games/x/plain/name.txt" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(full(c.in), c.out) << c.in;
	}
	EXPECT_STREQ(fsGetBaseDir(), "/games/x");
	EXPECT_EQ(fsGetModDir(), nullptr);

	// Eight bytes hold seven characters and the NUL, so "C:/u/app/qv.ini" is cut to "C:/u/ap". A
	// long path is shortened without any error value.
	char small[8];
	EXPECT_STREQ(fsFullPath("$S/qv.ini", small, sizeof(small)), "C:/u/ap");
	// Without an output buffer the name itself comes back, and a null name gives an empty string,
	// so the result can be used as a string in each of these calls.
	EXPECT_STREQ(fsFullPath("keep", nullptr, 10), "keep");
	EXPECT_STREQ(fsFullPath(nullptr, nullptr, 0), "");
	EXPECT_STREQ(fsFullPath(nullptr, small, sizeof(small)), "");

	// A drive prefix needs a letter before the colon: "c:" is absolute and "1:" is not. Likewise
	// ".x" is an ordinary hidden name, while ".." refers to the working folder.
	EXPECT_EQ(fsPathIsAbsolute("/x"), 1);
	EXPECT_EQ(fsPathIsAbsolute("c:"), 1);
	EXPECT_EQ(fsPathIsAbsolute("1:"), 0);
	EXPECT_EQ(fsPathIsAbsolute("x"), 0);
	EXPECT_EQ(fsPathIsCwdRelative(".x"), 0);
	EXPECT_EQ(fsPathIsCwdRelative(".."), 1);
}

TEST(FsPaths, PlainNamesResolveToThemselvesBeforeInit)
{
	// Nothing has run fsInit in this process yet.
	EXPECT_EQ(full("plain.txt"), "plain.txt");
	// This holds only in a process where no case has called start(). In a shared process
	// PrefixesAndNameForms would run first and set the base folder, so each case needs a process
	// of its own.
	EXPECT_EQ(fsGetBaseDir(), nullptr);
}

TEST(FsPaths, PortableUsesTheExecutablesFolderAndMigratesNothing)
{
	mkdirs("port_run");
	// The working folder is shared by the whole process. It must be restored at the end, and
	// start() derives its per-user folder from the new one.
	ASSERT_EQ(0, chdir("port_run"));
	// This file is bait: in the next case a qv.ini in the working folder is copied into a new save
	// folder. In portable mode no copy may turn up beside the executable.
	zipfix::writeFile("qv.ini", "[Game]\n");
	start("port", { "--portable" });
	EXPECT_EQ(full("$H/x"), exeDir() + "/x");
	EXPECT_EQ(full("$S/x"), exeDir() + "/x");
	EXPECT_STREQ(fsGetBaseDir(), exeDir().c_str());
	EXPECT_FALSE(access((exeDir() + "/qv.ini").c_str(), F_OK) == 0);
	ASSERT_EQ(0, chdir(".."));
}

TEST(FsPaths, MigratesOldFilesIntoANewSaveFolderOnce)
{
	// Results of an earlier run must go first. A save folder that still held qv.ini would keep its
	// own copy, and the first check would then fail.
	ASSERT_EQ(0, zipfix::shell("rm -rf mig_run"));
	mkdirs("mig_run");
	ASSERT_EQ(0, chdir("mig_run"));
	zipfix::writeFile("qv.ini", "[Game]\nMemorySize=128\n");
	// The 2048 bytes contain no line end or NUL, and the comparison covers the whole string, so a
	// shortened copy is noticed.
	zipfix::writeFile("eeprom.bin", std::string(2048, '\x5a'));
	std::string save = cwd() + "/save_new";
	start("mig", { "--savedir", save });
	EXPECT_EQ(zipfix::readFile(save + "/qv.ini"), "[Game]\nMemorySize=128\n");
	EXPECT_EQ(zipfix::readFile(save + "/eeprom.bin"), std::string(2048, '\x5a'));

	// A save folder that already holds the file keeps its own copy.
	zipfix::writeFile(save + "/qv.ini", "mine");
	zipfix::writeFile("qv.ini", "older");
	// The second start sees "older" in the working folder and "mine" in the save folder. The save
	// folder wins, so migration never overwrites a player's current settings.
	start("mig", { "--savedir", save });
	EXPECT_EQ(zipfix::readFile(save + "/qv.ini"), "mine");
	std::string listing;
	zipfix::shell("ls -a '" + save + "'", &listing);
	// A leftover .tmp name would mean that a copy stopped before its final name was in place.
	EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
	ASSERT_EQ(0, chdir(".."));
}

TEST(FsPaths, DefaultSaveFolderIsThePerUserFolder)
{
	// Without options, both $S and $H lead to the qorvanevell folder below XDG_DATA_HOME, which
	// start() has set to home_xdg.
	start("home", {});
	std::string home = cwd() + "/home_xdg/qorvanevell";
	EXPECT_EQ(full("$S/qv.ini"), home + "/qv.ini");
	EXPECT_EQ(full("$H/x"), home + "/x");
}

TEST(FsPaths, ModDirIsFoundBelowTheWorkingFolderAndJoinsTheSearchChain)
{
	mkdirs("md_base/data");
	mkdirs("md_mods/data");
	zipfix::writeFile("md_base/data/both.txt", "base");
	zipfix::writeFile("md_mods/data/both.txt", "mod");
	zipfix::writeFile("md_base/data/baseonly.txt", "base only");
	std::string base = cwd() + "/md_base";
	// The mod folder is given as a bare name and found below the working folder, hence the "./" in
	// the expected paths. The base folder is absolute.
	start("md", { "--basedir", base, "--moddir", "md_mods" });
	EXPECT_EQ(full("$M"), "./md_mods");
	EXPECT_STREQ(fsGetModDir(), "./md_mods");
	// The mod folder is searched before the base folder, so the file present in both comes from
	// the mod. A name found in neither resolves to the base folder, which gives new files their
	// place.
	EXPECT_EQ(full("data/both.txt"), "./md_mods/data/both.txt");
	EXPECT_EQ(load("data/both.txt"), "mod");
	EXPECT_EQ(full("data/baseonly.txt"), base + "/data/baseonly.txt");
	EXPECT_EQ(full("data/nowhere.txt"), base + "/data/nowhere.txt");

	// A start with an absent mod folder must also clear the one found by the previous start.
	// Without one, $M is left unexpanded.
	start("md", { "--basedir", base, "--moddir", "md_absent" });
	EXPECT_EQ(fsGetModDir(), nullptr);
	EXPECT_EQ(full("$M/x"), "$M/x");
	start("md", { "--basedir", base, "--moddir", cwd() + "/md_mods" });
	EXPECT_STREQ(fsGetModDir(), (cwd() + "/md_mods").c_str());
}

TEST(FsLoad, WholeFilesSizesAndCopies)
{
	mkdirs("ld_base");
	zipfix::writeFile("ld_base/text.txt", "some text");
	zipfix::writeFile("ld_base/empty.txt", "");
	mkdirs("ld_base/folder");
	start("ld", { "--basedir", cwd() + "/ld_base" });

	u32 size = 0;
	EXPECT_EQ(load("text.txt", &size), "some text");
	EXPECT_EQ(size, 9u);
	// An empty file and a missing file both load as null. Only the size tells them apart: 0 for
	// the empty file, untouched for the missing one.
	EXPECT_EQ(load("empty.txt", &size), "<null>");
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(load("missing.txt", &size), "<null>");
	EXPECT_EQ(size, 12345u); // untouched

	EXPECT_EQ(fsFileSize("text.txt"), 9);
	EXPECT_EQ(fsFileSize("empty.txt"), 0);
	// A folder reports 0 just like an empty file, so 0 proves that the name exists but not that it
	// can be loaded. Only -1 means missing.
	EXPECT_EQ(fsFileSize("folder"), 0);
	EXPECT_EQ(fsFileSize("missing.txt"), -1);

	char buf[16];
	EXPECT_EQ(fsFileLoadTo("text.txt", buf, sizeof(buf)), 9);
	EXPECT_EQ(std::string(buf, 9), "some text");
	// The whole file must fit: 9 bytes do not go into 8, and the answer is -1 rather than a cut
	// copy.
	EXPECT_EQ(fsFileLoadTo("text.txt", buf, 8), -1);
	EXPECT_EQ(fsFileLoadTo("empty.txt", buf, sizeof(buf)), -1);
	EXPECT_EQ(fsFileLoadTo("missing.txt", buf, sizeof(buf)), -1);

	FILE *f = fsFileOpenWrite("written.bin");
	ASSERT_NE(f, nullptr);
	fputs("out", f);
	// The written text must reach the disk here, because the next line reads the file back by its
	// path.
	fsFileFree(f);
	EXPECT_EQ(zipfix::readFile("ld_base/written.bin"), "out");
	f = fsFileOpenRead("written.bin");
	ASSERT_NE(f, nullptr);
	fsFileFree(f);
	EXPECT_EQ(fsFileOpenRead("missing.txt"), nullptr);

	EXPECT_EQ(fsCreateDir("newdir"), 1);
	// A folder that already exists counts as success, so callers can repeat the call. A plain file
	// of that name does not.
	EXPECT_EQ(fsCreateDir("newdir"), 1);
	EXPECT_EQ(fsCreateDir("text.txt"), 0);
	EXPECT_EQ(fsCreateDir("deep/er/dir"), 0); // parents are not created
}

TEST(FsLoad, LetterCaseOnDiskIsMatchedWhenOnlyAnotherCaseExists)
{
	mkdirs("cs_base/Textures/Sub");
	zipfix::writeFile("cs_base/Textures/Sub/Wall.TEX", "wall");
	zipfix::writeFile("cs_base/Textures/exact.tex", "exact");
	// The disk must tell letter case apart here, or this write would replace exact.tex. In byte
	// order "EXACT.tex" comes before "exact.tex", which decides the lookup of "Exact.tex" below.
	zipfix::writeFile("cs_base/Textures/EXACT.tex", "upper");
	start("cs", { "--basedir", cwd() + "/cs_base" });
	EXPECT_EQ(load("textures/sub/wall.tex"), "wall");
	EXPECT_EQ(fsFileSize("TEXTURES/SUB/WALL.TEX"), 4);
	EXPECT_EQ(load("Textures/exact.tex"), "exact");
	EXPECT_EQ(load("textures/Exact.tex"), "upper"); // both match: the first in name order
	EXPECT_EQ(load("textures/sub/none.tex"), "<null>");
	// Writing follows the same case matching as reading: the existing Wall.TEX is rewritten
	// instead of a second file appearing beside it.
	FILE *f = fsFileOpenWrite("textures/sub/WALL.tex");
	ASSERT_NE(f, nullptr);
	fputs("rewritten", f);
	fsFileFree(f);
	EXPECT_EQ(zipfix::readFile("cs_base/Textures/Sub/Wall.TEX"), "rewritten");
}

TEST(FsLoad, NestedArchiveNames)
{
	Archive c;
	c.entries.push_back(Entry{ "c.txt", "the innermost text" });
	c.entries.push_back(Entry{ "dir/d.txt", "dee" });
	Archive b;
	// The variable b becomes a.zip on disk and holds c as its entry b.zip. Method 8 is deflate, so
	// the inner archive has to be unpacked before c.txt can be looked up.
	b.entries.push_back(Entry{ "b.zip", zipfix::build(c), 8 });
	mkdirs("ns_base");
	zipfix::writeFile("ns_base/a.zip", zipfix::build(b));
	start("ns", { "--basedir", cwd() + "/ns_base" });

	u32 size = 0;
	EXPECT_EQ(load("a.zip::b.zip::c.txt", &size), "the innermost text");
	EXPECT_EQ(size, 18u);
	// Each part of the name is normalised by itself: leading separators are dropped and
	// backslashes become slashes.
	EXPECT_EQ(load("a.zip::/b.zip::\\dir\\d.txt"), "dee");
	EXPECT_EQ(load("$B/a.zip::b.zip::dir/d.txt"), "dee");
	EXPECT_EQ(fsFileSize("a.zip::b.zip::c.txt"), 18);
	EXPECT_EQ(fsFileSize("a.zip::b.zip::nope.txt"), -1);
	// These have an empty part at the start, the end or the middle, an outer file that does not
	// exist, a skipped level, or an inner name in the wrong case. Unlike names on disk, entry
	// names are matched exactly.
	const char *broken[] = { "a.zip::", "::c.txt", "a.zip::b.zip::", "a.zip::b.zip::::c.txt", "missing.zip::c.txt",
		"a.zip::c.txt", "a.zip::B.ZIP::c.txt" };
	for (const char *name : broken) {
		EXPECT_EQ(fsLoadNestedArchiveEntry(name, &size), nullptr) << name;
		EXPECT_EQ(load(name), "<null>") << name;
	}
	char buf[32];
	EXPECT_EQ(fsFileLoadTo("a.zip::b.zip::c.txt", buf, sizeof(buf)), 18);
	EXPECT_EQ(fsFileLoadTo("a.zip::b.zip::c.txt", buf, 10), -1);

	std::string outer = zipfix::build(b);
	// The outer archive is already in memory, so the chain starts with the entry inside it and
	// does not name a.zip.
	char *data = (char *)fsExtractNestedArchiveChain(outer.data(), (u32)outer.size(), "b.zip::c.txt", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_STREQ(data, "the innermost text");
	free(data);

	char name[16];
	// The return value is the length of the cleaned name, here 3 for "a/b". A name that consists
	// only of separators leaves nothing and gives -1.
	EXPECT_EQ(fsCopyArchiveEntryName("//\\a\\b", name, sizeof(name)), 3);
	EXPECT_STREQ(name, "a/b");
	EXPECT_EQ(fsCopyArchiveEntryName("///", name, sizeof(name)), -1);
	EXPECT_EQ(fsCopyArchiveEntryName(std::string(1025, 'n').c_str(), name, sizeof(name)), -1);
	EXPECT_EQ(fsNestedArchiveSeparator("plain"), nullptr);
}

TEST(FsLoad, MountedArchivesComeBeforeTheDiskAndHoldNestedArchives)
{
	Archive inner;
	inner.entries.push_back(Entry{ "deep.txt", "deep in the mod" });
	Archive mod;
	mod.entries.push_back(Entry{ "data/shadow.txt", "from the archive" });
	mod.entries.push_back(Entry{ "pack.zip", zipfix::build(inner) });
	zipfix::writeFile("mt_mod.qvmod", zipfix::build(mod));
	mkdirs("mt_base/data");
	zipfix::writeFile("mt_base/data/shadow.txt", "from the disk");
	start("mt", { "--basedir", cwd() + "/mt_base" });
	EXPECT_EQ(load("data/shadow.txt"), "from the disk");

	mod_archive_t *arc = modArchiveOpen("mt_mod.qvmod");
	ASSERT_NE(arc, nullptr);
	ASSERT_EQ(modVfsMount("mt.mod", arc), 1);
	EXPECT_EQ(load("data/shadow.txt"), "from the archive");
	EXPECT_EQ(fsFileSize("data/shadow.txt"), 16);
	// pack.zip exists only inside the mounted archive, so the outer part of a nested name is also
	// looked up in the mounts.
	EXPECT_EQ(load("pack.zip::deep.txt"), "deep in the mod");
	char buf[8];
	EXPECT_EQ(fsFileLoadTo("data/shadow.txt", buf, sizeof(buf)), -1);
	// Unmounting comes before closing, so that no mount is left pointing at a closed archive. The
	// last load shows that the disk file is visible again.
	modVfsUnmount("mt.mod");
	modArchiveClose(arc);
	EXPECT_EQ(load("data/shadow.txt"), "from the disk");
}

TEST(FsData, DataDirectoryNames)
{
	mkdirs("dd_base");
	start("dd", { "--basedir", cwd() + "/dd_base" });
	char out[64];
	EXPECT_STREQ(fsDataDir(out, sizeof(out)), "data/ntsc-final");
	// The result is relative and does not include the base folder. Leading separators are dropped
	// and backslashes turned, so "//\files/x.bin" is appended as "files/x.bin".
	EXPECT_STREQ(fsDataPathFor("//\\files/x.bin", out, sizeof(out)), "data/ntsc-final/files/x.bin");
	EXPECT_STREQ(fsDataPathFor("", out, sizeof(out)), "data/ntsc-final");
	EXPECT_STREQ(fsDataPathFor(nullptr, out, sizeof(out)), "data/ntsc-final");
	EXPECT_STREQ(fsDataPathFor("x", nullptr, 5), "");
	EXPECT_STREQ(fsDataDir(out, 0), "");
	// Only dd_base exists so far, so this has to create both data and ntsc-final, whereas
	// fsCreateDir does not create parents. The size 0 below means the folder exists.
	EXPECT_EQ(fsDataDirEnsure(), 1);
	EXPECT_EQ(fsFileSize("$B/data/ntsc-final"), 0);

	mkdirs("dd_blocked");
	zipfix::writeFile("dd_blocked/data", "a file where the folder should be");
	start("dd", { "--basedir", cwd() + "/dd_blocked" });
	EXPECT_EQ(fsDataDirEnsure(), 0);
}

TEST(FsOutsideNames, CheckTable)
{
	// A single letter before a colon reads as a drive, so "a:b" is refused while "ab:c" and "1:x"
	// pass. "::" is accepted only with FSNAME_NESTED, and then each part must pass by itself:
	// "x.zip::../y" fails on its second part.
	struct Case {
		const char *name;
		u32 flags;
		int safe;
	} cases[] = {
		{ "textures/wall.png", 0, 1 }, { "maps/", 0, 1 }, { "a.b.c", 0, 1 }, { "...", 0, 1 },
		{ "", 0, 0 }, { "/etc/passwd", 0, 0 }, { "\\x", 0, 0 }, { "C:x", 0, 0 }, { "c:/x", 0, 0 },
		{ "$S/qv.ini", 0, 0 }, { "a\\b", 0, 0 }, { "../x", 0, 0 }, { "a/../b", 0, 0 }, { "..", 0, 0 },
		{ "./x", 0, 0 }, { "a//b", 0, 0 }, { "a\tb", 0, 0 }, { "a\x7f", 0, 0 }, { "a\nb", 0, 0 },
		{ "x.zip::y.txt", 0, 0 }, { "x.zip::y.txt", FSNAME_NESTED, 1 }, { "x.zip::../y", FSNAME_NESTED, 0 },
		{ "x.zip::", FSNAME_NESTED, 0 }, { "::y", FSNAME_NESTED, 0 }, { "a.zip::b.zip::c", FSNAME_NESTED, 1 },
		{ "a.zip::/abs", FSNAME_NESTED, 0 }, { "a:b", 0, 0 }, { "ab:c", 0, 1 }, { "1:x", 0, 1 },
	};
	for (const Case &c : cases) {
		// The preset text shows whether an accepted name really clears the reason to null instead
		// of leaving it alone.
		const char *reason = "unset";
		EXPECT_EQ(fsOutsideNameCheck(c.name, c.flags, &reason), c.safe) << c.name;
		EXPECT_EQ(reason == nullptr, c.safe == 1) << c.name;
	}
	EXPECT_EQ(fsOutsideNameCheck(nullptr, 0, nullptr), 0);
	const char *reason = nullptr;
	// The ten bytes are "ok", a NUL and "../../x". Only the counted form sees past the NUL; a
	// check that stopped there would accept "ok".
	EXPECT_EQ(fsOutsideNameCheckN("ok\0../../x", 10, 0, &reason), 0);
	EXPECT_STREQ(reason, "NUL byte");
	EXPECT_EQ(fsOutsideNameCheckN("ok.txt", 6, 0, nullptr), 1);

	char out[32];
	EXPECT_EQ(fsOutsideNameJoin("/mods/x/", "a/b.txt", out, sizeof(out)), 1);
	EXPECT_STREQ(out, "/mods/x/a/b.txt");
	EXPECT_EQ(fsOutsideNameJoin("/mods/x", "../y", out, sizeof(out)), 0);
	EXPECT_STREQ(out, "");
	// Folder, slash and 40 characters make 48, too many for 32 bytes. The join fails instead of
	// returning a shortened path that names another file.
	EXPECT_EQ(fsOutsideNameJoin("/mods/x", std::string(40, 'n').c_str(), out, sizeof(out)), 0);
}

TEST(FsOutsideNames, IdsBecomeOneFileNameComponent)
{
	// In these cases separators, colons, blanks, control and non-ASCII bytes each become "_", as
	// does a leading dot: "../../etc" gives "_._.._etc". A two-byte letter gives two underscores.
	// Different ids can share a file name: "a:b" and "a/b" would both give "a_b".
	struct Case {
		const char *id;
		const char *file;
	} cases[] = {
		{ "mymod:weapon_x", "mymod_weapon_x" }, { "base:villa", "base_villa" }, { "../../etc", "_._.._etc" },
		{ ".hidden", "_hidden" }, { "a/b\\c", "a_b_c" }, { "Name-1.2", "Name-1.2" }, { "..", "_." },
		{ "sp ace\t", "sp_ace_" }, { "\xc3\xa9t\xc3\xa9", "__t__" },
	};
	for (const Case &c : cases) {
		char out[64];
		EXPECT_EQ(fsIdToFileName(c.id, out, sizeof(out)), 1) << c.id;
		EXPECT_STREQ(out, c.file);
		EXPECT_EQ(fsOutsideNameCheck(out, 0, nullptr), 1) << out;
	}
	char small[4];
	// An id that does not fit fails and leaves an empty string, never a shortened name that
	// another id might share.
	EXPECT_EQ(fsIdToFileName("toolong", small, sizeof(small)), 0);
	EXPECT_STREQ(small, "");
	EXPECT_EQ(fsIdToFileName("", small, sizeof(small)), 0);
	EXPECT_EQ(fsIdToFileName(nullptr, small, sizeof(small)), 0);
}

} // namespace
