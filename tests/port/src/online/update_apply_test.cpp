// The shared update rules as the game's apply at start uses them: the
// protected list and its settings line, the clean-up's spared names, the
// version file, the hand-over paths, and an apply whose new program cannot
// be started.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "update_apply.h"
#include "update_apply_release.h"
#include "update_common.h"

namespace {

namespace fs = std::filesystem;
using updapply::tree;
using updapply::writeAll;

// Gives an absolute path for a name. The tests keep apart by the first part of that name ("prot",
// "clean", "ver", "apply"), so a new test needs one of its own.
std::string here(const std::string &name)
{
	return qvtest::absPath(name);
}

TEST(UpdateProtected, EntriesAsWrittenAndRomImagesAtTopLevelOnly)
{
	// want is compared with the exact return value, so a match has to be 1 and not just non-zero.
	struct Case {
		const char *list;
		const char *rel;
		int want;
	} cases[] = {
		{ "mods,data,extracted,saves,logs", "saves", 1 },
		{ "mods,data,extracted,saves,logs", "saves/agent.json", 1 },
		{ "mods,data,extracted,saves,logs", "Saves\\profile.json", 1 }, // paths are folded, entries are not
		{ "mods,data,extracted,saves,logs", "savesold/x", 0 },
		{ "mods,data,extracted,saves,logs", "logs/qv.log", 1 },
		{ "mods, saves", "logs/qv.log", 0 },
		{ "mods, saves", "saves/a", 1 },
		{ " \tmods\t ,,  saves  ", "mods/x", 1 },
		{ "Mods", "mods/x", 0 },                 // an entry with capitals protects nothing
		{ "Mods", "Mods/x", 0 },
		{ "mods", "qv.ini", 1 },                 // always kept
		{ "mods", "QV.INI", 1 },
		{ "mods", "qv.ini.bak", 0 },
		{ "mods", "qv-updater.ini", 0 },         // the standalone's file is the standalone's rule
		{ "mods", "game.z64", 1 },
		{ "mods", "Game.V64", 1 },
		{ "mods", "g.tovan", 1 },
		{ "mods", "sub/game.z64", 0 },           // ROM images count at the top level only
		{ "data", "data/game.z64", 1 },          // ... or through their folder's entry
		{ "mods", "z64", 0 },
		{ "mods", "QorvaneVell", 0 },
		{ "", "mods/x", 0 },
	};
	for (const Case &c : cases) {
		// The list is state shared with isProtectedRelPath, which takes only a path, so it has to
		// be built before the question is asked. Each build replaces the one before: "logs" is
		// protected by the first rows and no longer by "mods, saves".
		buildProtectedList(c.list, NULL);
		EXPECT_EQ(c.want, isProtectedRelPath(c.rel)) << "list '" << c.list << "' path '" << c.rel << "'";
	}
	// 62 entries at most, then qv.ini.
	std::string many;
	// Makes d0 to d69, eight entries more than the list takes. The surplus is dropped without an
	// error: d61 is the 62nd and last one kept, d62 the first one lost.
	for (int i = 0; i < 70; i++) {
		many += "d" + std::to_string(i) + ",";
	}
	buildProtectedList(many.c_str(), NULL);
	EXPECT_EQ(1, isProtectedRelPath("d61/x"));
	EXPECT_EQ(0, isProtectedRelPath("d62/x"));
	// qv.ini keeps its place even when the settings line has more entries than fit.
	EXPECT_EQ(1, isProtectedRelPath("qv.ini"));
}

TEST(UpdateProtected, TheUpdateSectionsFirstProtectedFoldersLineCounts)
{
	// ini is a std::string because one row holds a NUL in the middle. The text is handed over with
	// its length, so it is the parser that has to stop there.
	struct Case {
		const char *name;
		std::string ini;
		std::string want;
	} cases[] = {
		{ "none", "", UPD_DEFAULT_PROTECTED },
		{ "plain", "[Update]\nProtectedFolders=mods, saves\n", "mods, saves" },
		{ "crlf", "[Video]\r\nX=1\r\n[Update]\r\nProtectedFolders=mods\r\n", "mods" },
		{ "first counts", "[Update]\nProtectedFolders=a\nProtectedFolders=b\n", "a" },
		{ "other section", "[Updates]\nProtectedFolders=a\n", UPD_DEFAULT_PROTECTED },
		{ "section ended", "[Update]\n[Other]\nProtectedFolders=a\n", UPD_DEFAULT_PROTECTED },
		{ "header exactly", "[Update] \nProtectedFolders=a\n", UPD_DEFAULT_PROTECTED },
		{ "key exactly", "[Update]\n ProtectedFolders=a\nprotectedfolders=b\n", UPD_DEFAULT_PROTECTED },
		{ "empty value", "[Update]\nProtectedFolders=\n", "" },
		{ "no newline", "[Update]\nProtectedFolders=x", "x" },
		{ "second section", "[Update]\nA=1\n[B]\n[Update]\nProtectedFolders=y\n", "y" },
		{ "nul ends", std::string("[Update]\n\0ProtectedFolders=z\n", 28), UPD_DEFAULT_PROTECTED },
		{ "511 kept", "[Update]\nProtectedFolders=" + std::string(600, 'q') + "\n", std::string(511, 'q') },
	};
	for (const Case &c : cases) {
		// 512 bytes hold 511 characters and the terminator, which is where the "511 kept" row gets
		// its number: 600 go in, 511 come out.
		char out[512];
		protectedFoldersFromIniText(c.ini.data(), c.ini.size(), out, sizeof(out));
		EXPECT_EQ(c.want, out) << c.name;
	}
	// From the file; a missing file gives the default list.
	const std::string ini = here("prot/qv.ini");
	ASSERT_TRUE(writeAll(ini, "[Update]\nProtectedFolders=mods,saves\n"));
	char out[512];
	readProtectedFoldersFromIni(ini.c_str(), out, sizeof(out));
	EXPECT_STREQ("mods,saves", out);
	// out still holds "mods,saves" from the call above, so the default list can only be there if
	// the missing file made the function write it.
	readProtectedFoldersFromIni(here("prot/absent.ini").c_str(), out, sizeof(out));
	EXPECT_STREQ(UPD_DEFAULT_PROTECTED, out);
}

TEST(UpdateProtected, CleanupSparesProtectedArchivesVersionFilesAndStaging)
{
	const std::string in = here("clean"), st = in + "/qv_update_staging";
	// Files left by an earlier run would show up in the tree compared below.
	fs::remove_all(in);
	for (const char *f : { "mods/m.txt", "saves/s.json", "logs/qv.log", "qv.ini", "game.z64", "sub/game.z64",
			 "sub/keep.txt", "backup.zip", "old.ver", "x.old", "sub/deep/a.zip", "sub/deep/b.ver", ".zip", "stale.txt",
			 "Mods/cap.txt", "Saves2/x", "qv_update_staging/sub/keep.txt", "qv_update_staging/sub/deep/new.txt" }) {
		ASSERT_TRUE(writeAll(in + "/" + f, "x"));
	}
	// "Mods" on disk is "mods" to the comparison; the entry "Saves2" matches nothing.
	buildProtectedList("mods, saves, Saves2", NULL);
	// A file stays if it is protected, has a spared ending, or has a counterpart at the same
	// relative path in the staging folder. sub/keep.txt stays for its staged twin, while
	// stale.txt, logs/qv.log and sub/game.z64 have none of these and go. A file named just ".zip"
	// goes too, since the ending needs a name before it.
	EXPECT_EQ(0, cleanupStaleFiles(in.c_str(), st.c_str(), ""));
	// Folders are listed with a slash, files with their size. logs/ and Saves2/ are missing
	// because a folder emptied by the clean-up is removed with its files. sub/deep/new.txt appears
	// only under staging: the clean-up deletes and does not install.
	EXPECT_EQ((std::vector<std::string>{ "Mods/", "Mods/cap.txt 1", "backup.zip 1", "game.z64 1", "mods/",
				  "mods/m.txt 1", "old.ver 1", "qv.ini 1", "qv_update_staging/", "qv_update_staging/sub/",
				  "qv_update_staging/sub/deep/", "qv_update_staging/sub/deep/new.txt 1",
				  "qv_update_staging/sub/keep.txt 1", "saves/", "saves/s.json 1", "sub/", "sub/deep/",
				  "sub/deep/a.zip 1", "sub/deep/b.ver 1", "sub/keep.txt 1", "x.old 1" }),
		tree(in));
}

TEST(UpdateVersionFile, WritesVersionAndTagAndReadsThemBack)
{
	const std::string path = here("ver/qv.update.zip.ver");
	fs::create_directories(here("ver"));
	qvver_t v = { 0, 2, 10 };
	ASSERT_EQ(0, writeStagedVersionFile(path.c_str(), &v, "v0.2.10-rc1"));
	EXPECT_EQ("0.2.10\nv0.2.10-rc1\n", qvtest::readFileBytes(path));
	qvver_t back;
	char tag[UPD_TAG_MAX];
	ASSERT_EQ(0, readStagedVersionFile(path.c_str(), &back, tag, sizeof(tag)));
	EXPECT_EQ(0, versionCmp(&v, &back));
	EXPECT_STREQ("v0.2.10-rc1", tag);
	// A tag that would not read back as itself is refused, the file kept.
	EXPECT_EQ(-1, writeStagedVersionFile(path.c_str(), &v, "v1\nv2"));
	// 64 characters are one more than the 63 the reader keeps, so this tag would come back
	// shortened.
	EXPECT_EQ(-1, writeStagedVersionFile(path.c_str(), &v, std::string(64, 't').c_str()));
	EXPECT_EQ("0.2.10\nv0.2.10-rc1\n", qvtest::readFileBytes(path));
	EXPECT_EQ(-1, readStagedVersionFile(here("ver/absent").c_str(), &back, tag, sizeof(tag)));

	// A null tag marks the row whose expected tag is built in the loop, 63 times 'a'. In the "line
	// over 31 cut" row the third number still has far too many digits after the cut, so it clamps
	// to 0x7fffffff, and the rest of that line is not taken for the tag.
	struct Case {
		const char *name;
		std::string text;
		int rc;
		qvver_t ver;
		const char *tag;
	} cases[] = {
		{ "crlf", "1.2.3\r\nv1.2.3\r\n", 0, { 1, 2, 3 }, "v1.2.3" },
		{ "no tag line", "1.2.3\n", 0, { 1, 2, 3 }, "" },
		{ "no newline", "1.2.3", 0, { 1, 2, 3 }, "" },
		{ "v prefix", "v4.5.6\nv4.5.6\n", 0, { 4, 5, 6 }, "v4.5.6" },
		{ "tag cut at 63", "1.0.0\n" + std::string(80, 'a') + "\n", 0, { 1, 0, 0 }, nullptr },
		{ "two numbers", "1.2\nv1.2\n", -1, { 0, 0, 0 }, "" },
		{ "empty", "", -1, { 0, 0, 0 }, "" },
		{ "words", "latest\n", -1, { 0, 0, 0 }, "" },
		{ "empty first line", "\n1.2.3\n", -1, { 0, 0, 0 }, "" },
		{ "line over 31 cut", "1.2.3" + std::string(40, '9') + "\n", 0, { 1, 2, 0x7fffffff }, "" },
		{ "huge clamps", "99999999999.0.0\n", 0, { 0x7fffffff, 0, 0 }, "" },
		{ "nul ends", std::string("1.2.3\0\nx", 8), 0, { 1, 2, 3 }, "" },
	};
	for (const Case &c : cases) {
		// got and t are left unset on purpose of the check: the rows with -1 expect 0.0.0 and an
		// empty tag, so the parser has to fill both on failure as well.
		qvver_t got;
		char t[UPD_TAG_MAX];
		EXPECT_EQ(c.rc, parseStagedVersionText(c.text.data(), c.text.size(), &got, t, sizeof(t))) << c.name;
		EXPECT_EQ(0, versionCmp(&c.ver, &got)) << c.name;
		if (c.tag) {
			EXPECT_STREQ(c.tag, t) << c.name;
		} else {
			EXPECT_EQ(std::string(63, 'a'), t) << c.name;
		}
	}
}

TEST(UpdatePaths, DerivedFromTheExecutablesPathWithTheEmptyFolderFallback)
{
	upd_paths_t *p = new upd_paths_t;
	// Neither 0 nor 1, so the checks below see whether the call wrote the flag.
	s32 fallback = -1;
	// The folder comes from the executable's path, and the second argument is not used as long as
	// that path has a folder part.
	ASSERT_EQ(0, updaterPathsDerive("/opt/q v/QorvaneVell", "/ignored/", p, &fallback));
	EXPECT_EQ(0, fallback);
	EXPECT_STREQ("/opt/q v", p->installDir);
	EXPECT_STREQ("/opt/q v/qv.update.zip", p->updatePath);
	EXPECT_STREQ("/opt/q v/qv.update.zip.ver", p->versionPath);
	EXPECT_STREQ("/opt/q v/qv.update.zip.sha256", p->sha256Path);
	EXPECT_STREQ("/opt/q v/qv.update.zip.sig", p->sigPath);
	EXPECT_STREQ("/opt/q v/qv.update.zip.part", p->partPath);
	EXPECT_STREQ("/opt/q v/qv_update_staging", p->stagingDir);
	EXPECT_STREQ("/opt/q v/QorvaneVell.old", p->oldPath);
	// A backslash separates folders just as a slash does.
	ASSERT_EQ(0, updaterPathsDerive("C:\\Games\\QV\\QorvaneVell.exe", "", p, &fallback));
	EXPECT_STREQ("C:\\Games\\QV", p->installDir);
	// A bare program name has no folder, so the second argument is taken, its trailing slashes are
	// removed and the flag becomes 1.
	ASSERT_EQ(0, updaterPathsDerive("QorvaneVell", "/srv/game//", p, &fallback));
	EXPECT_EQ(1, fallback);
	EXPECT_STREQ("/srv/game", p->installDir);
	EXPECT_STREQ("/srv/game/qv.update.zip", p->updatePath);
	// A path that does not fit is refused; a shortened one would name a different file.
	EXPECT_EQ(-1, updaterPathsDerive(("/" + std::string(UPD_PATH_MAX, 'x')).c_str(), "", p, &fallback));
	delete p;
}

class UpdateApply : public ::testing::Test {
protected:
	void SetUp() override
	{
		m_base = here("apply");
		// Both tests of this fixture use the same base folder, so the first one's install must not
		// reach the second.
		fs::remove_all(m_base);
		fs::create_directories(m_base);
		ASSERT_TRUE(qvtest::opensslMakeEd25519Key(m_base, "release", &m_key));
		// The key has to exist before the channel file is written from it, and the apply finds
		// that file through the environment variable set next.
		ASSERT_TRUE(updapply::writeTestChannel(m_base + "/channel.ini", m_key));
		setenv("QV_UPDATER_TEST_SETTINGS", (m_base + "/channel.ini").c_str(), 1);
	}
	// The variable belongs to the whole process and would otherwise still point later tests at
	// this channel.
	void TearDown() override { unsetenv("QV_UPDATER_TEST_SETTINGS"); }

	std::string m_base;
	// The same pair signs the staged release and goes into the channel file. With two different
	// keys the apply would not accept the release.
	qvtest::OpensslEd25519Key m_key;
};

// A new program the system cannot start (1 MiB that is neither a binary nor
// a script): installed, and the apply says so with 1 and the old process
// runs on.
TEST_F(UpdateApply, ANewProgramThatCannotStartReturnsOne)
{
	ASSERT_EQ(1, updaterTestChannelBuilt()) << "the test build reads the release key from the test channel";
	// The space and the apostrophe check that the install path survives wherever it is passed on.
	const std::string in = m_base + "/it's here";
	ASSERT_TRUE(writeAll(in + "/QorvaneVell", "old program"));
	ASSERT_TRUE(writeAll(in + "/saves/s.json", "{}"));
	// Left over from a download that never finished. It is not in the tree expected below, so the
	// apply has to remove it.
	ASSERT_TRUE(writeAll(in + "/qv.update.zip.part", "unfinished"));
	updapply::Release r;
	r.entries = { { "QorvaneVell", std::string(1048576, '\x01') }, { "data/new.txt", "new" } };
	// The scratch folder lies outside the install folder, so its files do not appear in the tree.
	ASSERT_TRUE(updapply::stage(r, m_key, m_base + "/scratch", in));
	const std::string exe = in + "/QorvaneVell";
	char *argv[] = { (char *)exe.c_str(), (char *)"--no-update-check", NULL };
	EXPECT_EQ(1, updaterApplyPendingAt(exe.c_str(), argv));
	// "QorvaneVell.old 11" is the 11 bytes of "old program", moved aside and not overwritten.
	// saves/s.json is not in the release and stays because it is protected. The archive, its
	// sidecars and the staging folder are gone.
	EXPECT_EQ((std::vector<std::string>{ "QorvaneVell 1048576", "QorvaneVell.old 11", "data/", "data/new.txt 3",
				  "saves/", "saves/s.json 2" }),
		tree(in));
	// 0100 is the owner's execute bit.
	EXPECT_NE(0, platFileModeBits(exe.c_str()) & 0100) << "the new program is made executable";
	// Nothing is waiting any more; the next start deletes ".old".
	EXPECT_EQ(0, updaterApplyPendingAt(exe.c_str(), argv));
	// The call before returned 0 for nothing installed, yet it did this tidying.
	EXPECT_FALSE(fs::exists(in + "/QorvaneVell.old"));
}

// A folder that did not hold the game's executable (the program runs under
// another name) gets the release, the new program at its own path too, and
// no clean-up: nothing there is known to be the game's.
TEST_F(UpdateApply, WithoutTheGameExecutableInTheFolderNothingIsCleanedUp)
{
	const std::string in = m_base + "/other";
	ASSERT_TRUE(writeAll(in + "/qvgame", "old program"));
	ASSERT_TRUE(writeAll(in + "/notes.txt", "mine"));
	updapply::Release r;
	r.entries = { { "QorvaneVell", std::string(1048576, '\x01') } };
	ASSERT_TRUE(updapply::stage(r, m_key, m_base + "/scratch", in));
	const std::string exe = in + "/qvgame";
	char *argv[] = { (char *)exe.c_str(), NULL };
	EXPECT_EQ(1, updaterApplyPendingAt(exe.c_str(), argv));
	// The release's one program is there twice with the same size, under its own name and under
	// the name that was started, and the ".old" name follows the started one. notes.txt is not in
	// the release, so a clean-up would have treated it like stale.txt in the clean-up test.
	EXPECT_EQ((std::vector<std::string>{ "QorvaneVell 1048576", "notes.txt 4", "qvgame 1048576", "qvgame.old 11" }),
		tree(in));
}

} // namespace
