// Release installation: protected paths, the stale-file clean-up, safe
// folder walks, extraction through the ZIP reader, and the installation
// worker's refusals and results.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "release_fixture.h"
#include "sha256.h"
#include "updater.h"
#include "updater_test_util.h"
#include "updater_window.h"

namespace {

using qvtest::ZipEntry;
using updtest::exists;
using updtest::get;
using updtest::put;

TEST(UpdaterInstall, ProtectedPathsFollowTheListAndRootRomImages)
{
	// The list handed over here is state of the updater that isProtectedRelPath reads afterwards,
	// so it has to be built before the first question is asked.
	buildProtectedList("mods,data,extracted,saves,logs");
	// Listed names match whole path components, ignore case and accept either slash:
	// "Saves\profile.json" is protected, "savesold" and "data2/x" are not. ROM suffixes count only
	// directly in the install folder, so game.Z64 is kept and sub/game.z64 is not, while a bare
	// "z64" has no suffix at all.
	struct Case {
		const char *rel;
		int want;
	} cases[] = {
		{ "saves", 1 }, { "saves/agent.json", 1 }, { "Saves\\profile.json", 1 }, { "savesold", 0 },
		{ "mods/x", 1 }, { "data", 1 }, { "extracted/a/b", 1 }, { "logs/updater/qv-updater.log", 1 },
		{ "qv.ini", 1 }, { "QV-UPDATER.INI", 1 }, { "qv.ini.bak", 0 }, { "game.Z64", 1 }, { "g.v64", 1 },
		{ "g.tovan", 1 }, { "sub/game.z64", 0 }, { "z64", 0 }, { "QorvaneVell", 0 }, { "data2/x", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.want, isProtectedRelPath(c.rel)) << c.rel;
	}
	// Building again replaces the earlier list: data was protected above and is missing here, so
	// data/y must now answer 0. The spaces, the tab and the empty items check that names are
	// trimmed and that a blank item does not match everything.
	buildProtectedList(" Mods , \tsaves,, ,x");
	EXPECT_EQ(1, isProtectedRelPath("mods/a"));
	EXPECT_EQ(1, isProtectedRelPath("x/y"));
	EXPECT_EQ(0, isProtectedRelPath("data/y"));
	EXPECT_EQ(1, isProtectedRelPath("qv-updater.ini")); // the two files are always kept
}

TEST(UpdaterInstall, CleanupKeepsProtectedAndSkippedNamesAndRemovesTheRest)
{
	const std::string in = qvtest::absPath("clean_install"), st = in + "/qv_update_staging";
	updtest::freshDir(in);
	// Each file holds its own name as content. Several names differ in one respect only:
	// backup.zip stays while BACKUP.ZIP and .zip go, so the skipped suffix is case-sensitive and
	// needs a name before it, unlike the protected names, where case does not matter.
	for (const char *f : { "Saves/profile.json", "mods/x", "qv.ini", "QV-UPDATER.INI", "game.Z64", "sub/game.z64",
			 "backup.zip", "old.ver", "x.old", "keep/backup.zip", "keep/a.txt", "keep/b.txt", ".zip", "BACKUP.ZIP",
			 "stale.txt", "gone/deep/c.txt", "QorvaneVell" }) {
		ASSERT_TRUE(put(in + "/" + f, f));
	}
	// The staging tree plays the new release. It has keep/ and sub/, so the clean-up must look
	// inside those folders, but no gone/, which is therefore removed with everything below it.
	for (const char *f : { "keep/a.txt", "QorvaneVell", "sub/other.txt" }) {
		ASSERT_TRUE(put(st + "/" + f, "new"));
	}
	buildProtectedList("mods,data,extracted,saves,logs");
	EXPECT_EQ(0, cleanupStaleFiles(in.c_str(), st.c_str(), ""));
	// The staging folder lies inside the folder being cleaned and is on neither the protected list
	// nor in the release, so its survival shows that the walk leaves it out by itself.
	for (const char *f : { "Saves/profile.json", "mods/x", "qv.ini", "QV-UPDATER.INI", "game.Z64", "backup.zip",
			 "old.ver", "x.old", "keep/backup.zip", "keep/a.txt", "QorvaneVell", "qv_update_staging/keep/a.txt" }) {
		EXPECT_TRUE(exists(in + "/" + f)) << f;
	}
	for (const char *f : { "sub/game.z64", "keep/b.txt", ".zip", "BACKUP.ZIP", "stale.txt", "gone" }) {
		EXPECT_FALSE(exists(in + "/" + f)) << f;
	}
	EXPECT_TRUE(exists(in + "/sub")); // present in the release: cleaned file by file
}

TEST(UpdaterInstall, LinksAreRemovedAsLinksAndNeverFollowed)
{
	const std::string base = qvtest::absPath("links"), in = base + "/install", st = in + "/qv_update_staging";
	updtest::freshDir(base);
	ASSERT_TRUE(put(base + "/outside/dir/precious.txt", "p"));
	ASSERT_TRUE(put(base + "/outside/file.txt", "f"));
	ASSERT_TRUE(put(in + "/QorvaneVell", "x"));
	ASSERT_TRUE(put(st + "/QorvaneVell", "y"));
	ASSERT_TRUE(put(st + "/tree/a.txt", "a"));
	// Both top-level links are absent from the release and so count as stale, while tree/inner
	// sits in a folder the release does have and is met only on the way down. All of them point
	// outside the install folder, where a walk that followed them would delete precious.txt or
	// file.txt.
	ASSERT_EQ(0, symlink((base + "/outside/dir").c_str(), (in + "/linkdir").c_str()));
	ASSERT_EQ(0, symlink((base + "/outside/file.txt").c_str(), (in + "/linkfile").c_str()));
	ASSERT_TRUE(put(in + "/tree/a.txt", "old"));
	ASSERT_EQ(0, symlink((base + "/outside/dir").c_str(), (in + "/tree/inner").c_str()));

	buildProtectedList("mods,data,extracted,saves,logs");
	EXPECT_EQ(0, cleanupStaleFiles(in.c_str(), st.c_str(), ""));
	// exists() uses lstat, so it asks about the link itself and would still report one whose
	// target had vanished.
	EXPECT_FALSE(exists(in + "/linkdir"));
	EXPECT_FALSE(exists(in + "/linkfile"));
	EXPECT_FALSE(exists(in + "/tree/inner"));
	EXPECT_EQ("p", get(base + "/outside/dir/precious.txt"));
	EXPECT_EQ("f", get(base + "/outside/file.txt"));

	// A whole tree holding a link goes; what the link points at stays.
	ASSERT_TRUE(put(in + "/gone/x.txt", "x"));
	ASSERT_EQ(0, symlink((base + "/outside/dir").c_str(), (in + "/gone/l").c_str()));
	EXPECT_EQ(0, removeDirRecursive((in + "/gone").c_str(), in.c_str()));
	EXPECT_FALSE(exists(in + "/gone"));
	EXPECT_EQ("p", get(base + "/outside/dir/precious.txt"));
}

TEST(UpdaterInstall, TreesAreDeletedOnlyInsideTheirFolder)
{
	const std::string base = qvtest::absPath("rmtree");
	updtest::freshDir(base);
	ASSERT_TRUE(put(base + "/a/b/file", "x"));
	ASSERT_TRUE(put(base + "/c/file", "x"));
	// The permitted folder is base/c. The four paths are one outside it, one that climbs out
	// through "..", the folder itself, and the folder with a trailing slash. The last three all
	// begin with the text of base/c, so a bare prefix comparison would let them through.
	for (const std::string &dir : { base + "/a/b", base + "/c/../a", base + "/c", base + "/c/" }) {
		EXPECT_NE(0, removeDirRecursive(dir.c_str(), (base + "/c").c_str())) << dir;
	}
	EXPECT_TRUE(exists(base + "/a/b/file"));
	EXPECT_TRUE(exists(base + "/c/file"));
}

// The label also names the case's zip and its own folder under the base, so labels must differ or
// two cases would share a staging folder.
struct ExtractCase {
	const char *label;
	std::vector<ZipEntry> entries;
	const char *error; // part of the refusal, or null when it extracts
};

TEST(UpdaterInstall, ExtractionRefusesEntriesThatWouldLeaveTheStagingFolder)
{
	const std::string base = qvtest::absPath("extract");
	updtest::freshDir(base);
	// The bad entry comes last in three cases and first in "drive", so the refusal cannot depend
	// on its position. With backslashes read as separators, a\..\..\evil.txt goes down one level
	// and up two, ending one above the staging folder. In "plain", "dir/" is a folder entry and
	// empty.txt must appear although it has no bytes.
	ExtractCase cases[] = {
		{ "plain", { { "QorvaneVell", "exe" }, { "dir/", "" }, { "dir/sub/f.txt", "f" }, { "empty.txt", "" } }, NULL },
		{ "dotdot", { { "QorvaneVell", "exe" }, { "../evil.txt", "evil" } }, "would leave the staging folder" },
		{ "absolute", { { "QorvaneVell", "exe" }, { "/tmp/qv_abs_evil.txt", "evil" } }, "would leave the staging folder" },
		{ "drive", { { "C:evil.txt", "evil" }, { "QorvaneVell", "exe" } }, "would leave the staging folder" },
		{ "backslashes", { { "QorvaneVell", "exe" }, { "a\\..\\..\\evil.txt", "evil" } }, "would leave the staging folder" },
	};
	for (const ExtractCase &c : cases) {
		std::string zip = base + "/" + c.label + ".zip", st = base + "/" + c.label + "/qv_update_staging";
		ASSERT_TRUE(qvtest::makeZip(zip, c.entries)) << c.label;
		ASSERT_TRUE(put(st + "/leftover.txt", "from an earlier run"));
		// Cleared for each case, so a message left by the previous one cannot satisfy the search
		// below.
		char err[256] = "";
		int rc = extractZipToStaging(zip.c_str(), st.c_str(), err, sizeof(err));
		if (!c.error) {
			EXPECT_EQ(0, rc) << c.label << ": " << err;
			EXPECT_EQ("f", get(st + "/dir/sub/f.txt"));
			EXPECT_EQ("exe", get(st + "/QorvaneVell"));
			EXPECT_TRUE(exists(st + "/empty.txt"));
			EXPECT_FALSE(exists(st + "/leftover.txt")) << "a stale staging folder is not reused";
		} else {
			EXPECT_EQ(-1, rc) << c.label;
			EXPECT_NE(std::string::npos, std::string(err).find(c.error)) << c.label << ": " << err;
		}
	}
	EXPECT_FALSE(exists(base + "/evil.txt"));
	EXPECT_FALSE(exists("/tmp/qv_abs_evil.txt"));

	// These bytes open with the signature of a ZIP local header but have no central directory, so
	// a look at the first four bytes is not enough to reject the file. The readme is written only
	// to create the parent of the staging folder.
	ASSERT_TRUE(put(base + "/notzip.zip", "PK\x03\x04 but nothing more"));
	ASSERT_TRUE(put(base + "/nz/readme", ""));
	char err[256] = "";
	EXPECT_EQ(-1, extractZipToStaging((base + "/notzip.zip").c_str(), (base + "/nz/qv_update_staging").c_str(), err,
		sizeof(err)));
	EXPECT_NE(std::string::npos, std::string(err).find("cannot be read")) << err;
}

// The installation worker on a prepared install folder, run on this thread.
class UpdaterApply : public ::testing::Test {
protected:
	// Set by prepare(), so in a test that prepares several folders it names the latest one.
	std::string in;

	// Builds an old install and a verified release beside it. It returns void because the ASSERT
	// macros need that.
	void prepare(const std::string &name, const std::vector<ZipEntry> &release)
	{
		in = qvtest::absPath("apply_" + name);
		updtest::freshDir(in);
		ASSERT_TRUE(put(in + "/QorvaneVell", "old game"));
		ASSERT_TRUE(put(in + "/updater", "old updater"));
		ASSERT_TRUE(put(in + "/saves/profile.json", "mine"));
		ASSERT_TRUE(put(in + "/stale.txt", "old"));
		// This points g_App.updateZipPath into the new folder, so the archive, its .ver file and
		// the verified state can only be set up afterwards.
		updtest::startApp(in);
		ASSERT_TRUE(qvtest::makeZip(g_App.updateZipPath, release));
		ASSERT_TRUE(put(std::string(g_App.updateZipPath) + ".ver", "0.2.0\n"));
		markVerified();
	}

	// Takes the place of the download's check: it records the digest of the archive as it is now
	// and raises the flag. The worker wants both, and a later change to the file makes the digest
	// stale.
	void markVerified()
	{
		ASSERT_EQ(0, sha256HashFile(g_App.updateZipPath, g_App.verifiedDigest));
		g_App.verifiedArchive = 1;
	}

	// Runs the worker; true when it reported success.
	bool apply()
	{
		// Old messages must go first, since the verdict is read from the last message in the
		// queue.
		updwinClearMessages();
		// The worker is called directly, so the busy flag is raised by hand; the check after the
		// call shows that the worker lowers it itself.
		g_App.workerBusy = 1;
		applyThread(NULL);
		std::vector<u32> msgs = updtest::takeMessages();
		EXPECT_EQ(0, g_App.workerBusy.load());
		EXPECT_FALSE(msgs.empty());
		// Progress messages may come before the verdict, so only the last one counts. The test for
		// empty is still needed because a failed EXPECT does not stop the function, and back() on
		// an empty vector is undefined.
		return !msgs.empty() && msgs.back() == UPD_WM_APP + 8;
	}
};

TEST_F(UpdaterApply, InstallsOverTheFolderKeepingUserDataAndReplacesItself)
{
	prepare("ok", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "updater", "new updater" },
					  { "lib/new.txt", "n" }, { "saves/profile.json", "from the release" } });
	ASSERT_TRUE(apply()) << g_App.errorMsg;
	EXPECT_EQ(qvtest::fakeGameProgram(), get(in + "/QorvaneVell"));
	struct stat st;
	ASSERT_EQ(0, stat((in + "/QorvaneVell").c_str(), &st));
	EXPECT_TRUE(st.st_mode & S_IXUSR);
	EXPECT_EQ("n", get(in + "/lib/new.txt"));
	EXPECT_EQ("from the release", get(in + "/saves/profile.json")); // the copy writes what the release has
	EXPECT_FALSE(exists(in + "/stale.txt"));
	// The old program is moved aside rather than overwritten, so both versions exist until the
	// next start.
	EXPECT_EQ("new updater", get(in + "/updater"));
	EXPECT_EQ("old updater", get(in + "/updater.old"));
	EXPECT_FALSE(exists(in + "/qv_update_staging"));
	EXPECT_FALSE(exists(in + "/qv.update.zip"));
	EXPECT_FALSE(exists(in + "/qv.update.zip.ver"));
	std::string log = get(in + "/logs/updater/qv-updater.log");
	// Each text runs from the bracket that closes the line's prefix to the newline, which pins the
	// whole message but not what stands in the brackets.
	for (const char *line : { "] Extracting archive...\n", "] Freeing updater...\n", "] Copying new files...\n",
			 "] Removed stale file: stale.txt\n", "] Preserved protected path: saves\n", "] Finalising...\n" }) {
		EXPECT_NE(std::string::npos, log.find(line)) << line;
	}
	// The next start deletes the program moved aside.
	cleanupSelfOld();
	EXPECT_FALSE(exists(in + "/updater.old"));
}

TEST_F(UpdaterApply, RefusesReleasesWithoutAPlausibleGameProgram)
{
	// "subexe" shows that only a program at the archive's root counts. 1048575 is one byte under 1
	// MiB (1024 * 1024) and is refused as truncated; the 1048576 after the loop is the smallest
	// size that installs.
	struct Case {
		const char *name;
		std::vector<ZipEntry> release;
		const char *error;
	} cases[] = {
		{ "noexe", { { "readme.txt", "r" } }, "Extracted archive is missing QorvaneVell." },
		{ "subexe", { { "bin/QorvaneVell", qvtest::fakeGameProgram() } }, "Extracted archive is missing QorvaneVell." },
		{ "small", { { "QorvaneVell", qvtest::fakeGameProgram(1048575) } }, "Extracted QorvaneVell looks truncated." },
		{ "slip", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "../slip.txt", "x" } },
			"ZIP extraction failed (1 of its entries would leave the staging folder or cannot be read)." },
	};
	for (const Case &c : cases) {
		prepare(c.name, c.release);
		EXPECT_FALSE(apply()) << c.name;
		EXPECT_STREQ(c.error, g_App.errorMsg) << c.name;
		// A refusal has to come before the first change to the install: the old program and even
		// the stale file are still there, and only the staging folder is cleared away.
		EXPECT_EQ("old game", get(in + "/QorvaneVell")) << c.name;
		EXPECT_TRUE(exists(in + "/stale.txt")) << c.name;
		EXPECT_FALSE(exists(in + "/qv_update_staging")) << c.name;
		EXPECT_TRUE(exists(in + "/qv.update.zip")) << c.name << ": the archive stays for another try";
	}
	prepare("bigenough", { { "QorvaneVell", qvtest::fakeGameProgram(1048576) } });
	EXPECT_TRUE(apply()) << g_App.errorMsg;
}

TEST_F(UpdaterApply, InstallsOnlyTheArchiveVerifiedInThisRun)
{
	prepare("unverified", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	// The recorded digest still fits the archive, so the flag alone must stop the installation.
	g_App.verifiedArchive = 0;
	EXPECT_FALSE(apply());
	EXPECT_STREQ("The update archive was not verified in this run; it is not installed.", g_App.errorMsg);

	prepare("swapped", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	// The archive is rewritten after its digest was taken while the flag stays 1, so the worker
	// has to hash the file again. The replacement is a plausible release, which leaves the digest
	// as the only ground for refusal.
	ASSERT_TRUE(qvtest::makeZip(g_App.updateZipPath, { { "QorvaneVell", qvtest::fakeGameProgram(2000000) } }));
	EXPECT_FALSE(apply());
	EXPECT_STREQ("The update archive was not verified in this run; it is not installed.", g_App.errorMsg);
	EXPECT_EQ("old game", get(in + "/QorvaneVell"));
}

TEST_F(UpdaterApply, FailedCopiesMakeAFailedInstall)
{
	prepare("copyfail", { { "QorvaneVell", qvtest::fakeGameProgram() }, { "conflict", "a file in the release" } });
	// Made after prepare(), which empties the folder first. The release's file "conflict" now
	// meets a folder of that name with something in it, so the copy cannot succeed.
	ASSERT_TRUE(put(in + "/conflict/inside.txt", "a folder in the install"));
	EXPECT_FALSE(apply());
	EXPECT_NE(nullptr, strstr(g_App.errorMsg, "files could not be copied or deleted")) << g_App.errorMsg;
}

TEST_F(UpdaterApply, CleanupRunsOnlyWhereTheGameWasInstalled)
{
	prepare("elsewhere", { { "QorvaneVell", qvtest::fakeGameProgram() } });
	// Without the old program the folder does not count as an existing install. The release still
	// goes in, but nothing is cleaned, so even stale.txt, which a normal update removes, stays.
	ASSERT_EQ(0, remove((in + "/QorvaneVell").c_str()));
	ASSERT_TRUE(put(in + "/my-document.txt", "not the game's"));
	EXPECT_TRUE(apply()) << g_App.errorMsg;
	EXPECT_EQ("not the game's", get(in + "/my-document.txt"));
	EXPECT_TRUE(exists(in + "/stale.txt"));
	EXPECT_NE(std::string::npos, get(in + "/logs/updater/qv-updater.log").find("Stale-file clean-up skipped"));
}

} // namespace
