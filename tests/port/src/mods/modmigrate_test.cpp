// Legacy folder migration: one pass per mods folder, called directly and through "QorvaneVell --migrate-qvmod".
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "log_fixture.h"
#include "modmigrate.h"
#include "program_run.h"
#include "zip_fixture.h"

namespace {

// Runs the legacy folder migration over throwaway trees and checks its summary counts, its log
// lines and what is left on disk. ModsDir makes a temporary root on construction and deletes it on
// destruction, so a test that leaves early through a failed ASSERT still cleans up. Each LogMark
// is created just before the pass it watches, because its counts must leave out lines logged by
// earlier passes.
struct ModsDir {
	std::string root; // the mods folder is root/mods
	ModsDir()
	{
		// mkdtemp fills in the X's in place, so the template has to be a writable array; root
		// keeps its own copy of the result.
		char t[] = "/tmp/qv_modmigrate_XXXXXX";
		root = mkdtemp(t);
		(void)!system(("mkdir -p '" + mods() + "'").c_str());
	}
	// Write permission comes back first, since rm cannot empty a directory that is read-only for
	// its owner.
	~ModsDir()
	{
		(void)!system(("chmod -R u+w '" + root + "' 2>/dev/null; rm -rf '" + root + "'").c_str());
	}
	std::string mods() const { return root + "/mods"; }
	void write(const std::string &rel, const std::string &bytes) const
	{
		std::string full = mods() + "/" + rel;
		(void)!system(("mkdir -p \"$(dirname '" + full + "')\"").c_str());
		// The temporary stream closes at the end of this statement, so the bytes are on disk
		// before a migration starts.
		std::ofstream(full, std::ios::binary) << bytes;
	}
	bool isFile(const std::string &rel) const
	{
		struct stat st;
		// lstat does not follow links, so a symlink is neither file nor folder here; a missing
		// path gives false too.
		return lstat((mods() + "/" + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
	}
	bool isDir(const std::string &rel) const
	{
		struct stat st;
		return lstat((mods() + "/" + rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
	}
	/* A: packs; B: has an archive; C: has a backup; D: refused content; Weapons: a category folder. */
	void populate() const
	{
		write("A/mod.json", "{\"id\":\"a\"}");
		write("A/readme.txt", "hello");
		write("B/mod.json", "{\"id\":\"b\"}");
		// The odd content lets a test see that the existing archive was not overwritten.
		write("B.qvmod", "old");
		write("C/mod.json", "{\"id\":\"c\"}");
		write("C.legacy_backup/mod.json", "{}");
		write("D/mod.json", "{\"id\":\"d\"}");
		write("D/level.bin", "x");
		// This folder, Sound and shared have no mod.json directly inside, and they add to none of
		// the three counts.
		write("Weapons/rifle/mod.json", "{}");
		write("Sound/audio.ini", "[audio]\nname = s\n");
		write("shared/S/mod.json", "{}");
	}
};

TEST(ModMigrate, OnePassPacksSkipsAndKeepsFailingFolders)
{
	ModsDir d;
	d.populate();
	// The nines are stale values that the pass has to overwrite.
	mod_migrate_summary_t s = { 9, 9, 9 };
	LogMark mark;
	ASSERT_EQ(modMigrateRun(d.mods().c_str(), &s), 1);
	EXPECT_EQ(s.packaged, 1);
	// B and C are the two skips; with A packed and D failed, four of the seven folders are
	// counted.
	EXPECT_EQ(s.skipped, 2);
	EXPECT_EQ(s.failed, 1);
	EXPECT_TRUE(d.isFile("A.qvmod"));
	EXPECT_TRUE(d.isDir("A.legacy_backup"));
	EXPECT_FALSE(d.isDir("A"));
	EXPECT_TRUE(d.isDir("D"));
	EXPECT_FALSE(d.isFile("D.qvmod"));
	EXPECT_FALSE(d.isFile("Weapons.qvmod"));
	EXPECT_FALSE(d.isFile("Sound.qvmod"));
	EXPECT_FALSE(d.isFile("shared.qvmod"));
	EXPECT_EQ(zipfix::readFile(d.mods() + "/B.qvmod"), "old");
	std::string sentinel = zipfix::readFile(d.mods() + "/.qvmod-migration-done");
	EXPECT_EQ(sentinel.size(), 195u);
	// rfind with position 0 can match only at the start, which makes this a prefix check.
	EXPECT_EQ(sentinel.rfind("# Priority M / B-238 / M-4.1 sentinel.\n", 0), 0u);
	EXPECT_EQ(mark.count("MIGRATE: packaged 'A' -> 'A.qvmod' + renamed source to 'A.legacy_backup'"), 1u);
	EXPECT_EQ(mark.count("MIGRATE: failed to package 'D' (err=-6) -- folder left intact"), 1u);
	EXPECT_EQ(mark.count("MIGRATE: 'C.legacy_backup' already exists -- skipping 'C' to avoid clobber"), 1u);
	EXPECT_EQ(mark.count("MIGRATE: pass complete -- packaged=1 skipped=2 failed=1"), 1u);
	std::string out;
	// Sorting makes the check independent of member order; the names carry no leading "A/".
	ASSERT_EQ(zipfix::shell("unzip -Z1 '" + d.mods() + "/A.qvmod' | sort | tr '\\n' ' '", &out), 0);
	EXPECT_EQ(out, "mod.json readme.txt ");

	// The sentinel makes the next pass return at once, without a line.
	LogMark second;
	// s still holds 1, 2 and 1 from the first pass, so a zero sum shows that the early return
	// clears it. D is not retried: the sentinel is written even when a folder fails.
	EXPECT_EQ(modMigrateRun(d.mods().c_str(), &s), 0);
	EXPECT_EQ(s.packaged + s.skipped + s.failed, 0);
	EXPECT_EQ(second.count("MIGRATE:"), 0u);
	EXPECT_EQ(modMigrateRun("", nullptr), 0);
	EXPECT_EQ(modMigrateRun((d.root + "/none").c_str(), nullptr), 0);
}

TEST(ModMigrate, AFailedRenameRemovesTheArchive)
{
	ModsDir d;
	d.write("A/mod.json", "{\"id\":\"a\"}");
	// A plain file under the backup name is not a backup folder, so the folder is packed, but the
	// rename of a folder over a file fails.
	d.write("A.legacy_backup", "file in the way");
	mod_migrate_summary_t s;
	LogMark mark;
	ASSERT_EQ(modMigrateRun(d.mods().c_str(), &s), 1);
	EXPECT_EQ(s.failed, 1);
	EXPECT_FALSE(d.isFile("A.qvmod"));
	EXPECT_TRUE(d.isDir("A"));
	// The text stops before the errno value, so the check does not depend on its number.
	EXPECT_EQ(mark.count("archive landed but rename to 'A.legacy_backup' failed (errno"), 1u);
	EXPECT_EQ(mark.count("-- archive removed; original folder still active."), 1u);
}

TEST(ModMigrate, TheProgramMigratesItsModsFolder)
{
	ModsDir d;
	d.populate();
	std::string cmd = "cd '" + d.root + "' && '" + programrun::program() + "' --portable --basedir . --migrate-qvmod";
	std::string out;
	int rc = zipfix::shell(cmd + " 2>&1", &out);
	EXPECT_EQ(rc, 1) << out; // D failed
	EXPECT_NE(out.find("MIGRATE: standalone pass: packaged=1 skipped=2 failed=1"), std::string::npos) << out;
	EXPECT_TRUE(d.isFile("A.qvmod"));
	EXPECT_TRUE(d.isDir("A.legacy_backup"));
	EXPECT_TRUE(d.isDir("D"));
	EXPECT_TRUE(d.isFile(".qvmod-migration-done"));
	// Python's zipfile reads every member and checks its CRC, beyond the archive merely existing.
	EXPECT_EQ(zipfix::shell("python3 -m zipfile -t '" + d.mods() + "/A.qvmod' > /dev/null"), 0);

	// The status is now 0 although D is still unpacked, because the sentinel ends the run before
	// any folder is tried.
	rc = zipfix::shell(cmd + " 2>&1", &out);
	EXPECT_EQ(rc, 0) << out;
	EXPECT_NE(out.find("MIGRATE: standalone pass: skipped"), std::string::npos) << out;
	EXPECT_EQ(out.find("MIGRATE: scanning"), std::string::npos) << out;

	// Only successes: status 0.
	ModsDir ok;
	ok.write("A/mod.json", "{}");
	rc = zipfix::shell("cd '" + ok.root + "' && '" + programrun::program() + "' --portable --basedir . --migrate-qvmod 2>&1",
		&out);
	EXPECT_EQ(rc, 0) << out;
	EXPECT_TRUE(ok.isFile("A.qvmod"));
}

} // namespace
