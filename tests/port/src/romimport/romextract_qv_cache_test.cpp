// Fast-cache stamps: the stamp written after a run, and every reason the
// next run may or may not skip; typed archives checked against their
// sidecars.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <functional>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "rom_fixture.h"
#include "romextract.h"
#include "romimport_test_util.h"

using qvtest::Bytes;
using qvtest::writeBytes;

namespace {

// Clears what an earlier run left under this tag, since the stamp counts whatever matches in the
// folder and a leftover archive would change the expected totals. The path goes into the shell in
// single quotes, so a tag must not contain one.
std::string freshDir(const std::string &tag)
{
	const std::string dir = romtest::cwd() + "/" + tag;
	romtest::sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
	return dir;
}

// Sets access and modification time to the same whole second, which lets the tests predict
// latest_mtime exactly. ASSERT_EQ leaves only this helper when it fails; the calling test goes on
// with the failure recorded.
void setMtime(const std::string &path, time_t t)
{
	struct utimbuf u = { t, t };
	ASSERT_EQ(0, utime(path.c_str(), &u));
}

TEST(RomExtractCache, StampWrittenAfterARunLetsTheNextRunSkip)
{
	const std::string dir = freshDir("cache_ok");
	// The sizes and dates are chosen so that each field of the stamp has one possible source: 10 +
	// 20 = 30 bytes, and the later of 1000 and 2000 is the recorded time. The two files written
	// after these must add nothing to either figure.
	writeBytes(dir + "/a.qvlang", Bytes(10, 1));
	writeBytes(dir + "/b.qvlang", Bytes(20, 2));
	writeBytes(dir + "/.qvlang", Bytes(5, 3)); // begins with "." : never counted
	writeBytes(dir + "/c.txt", Bytes(7, 3));
	setMtime(dir + "/a.qvlang", 1000);
	setMtime(dir + "/b.qvlang", 2000);
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("lang-v3", dir.c_str(), ".qvlang", 0)); // no stamp yet
	romExtractQvFastCacheWrite("lang-v3", dir.c_str(), ".qvlang");
	EXPECT_EQ("schema=qvasset-fast-v1-20260521\nkind=lang-v3\ncount=2\ntotal_bytes=30\nlatest_mtime=2000\n",
			romtest::readText(dir + "/.qvextract-cache"));
	// The mark is taken right before the call, so the count covers the lines logged from here on
	// and not those of the earlier calls.
	LogMark mark;
	EXPECT_EQ(1, romExtractQvFastCacheCanSkip("lang-v3", dir.c_str(), ".qvlang", 0));
	EXPECT_EQ(1u, mark.count("romextract lang-v3: fast-cache valid count=2 bytes=30"));
	// Written again over an unchanged folder, the stamp is left alone; a changed folder rewrites it.
	setMtime(dir + "/.qvextract-cache", 500);
	romExtractQvFastCacheWrite("lang-v3", dir.c_str(), ".qvlang");
	struct stat st = {};
	ASSERT_EQ(0, stat((dir + "/.qvextract-cache").c_str(), &st));
	EXPECT_EQ(500, st.st_mtime);
	// Moving the newest archive from 2000 to 2500 changes one figure of the stamp while count and
	// bytes stay the same, which must be enough to have it rewritten.
	setMtime(dir + "/b.qvlang", 2500);
	romExtractQvFastCacheWrite("lang-v3", dir.c_str(), ".qvlang");
	EXPECT_EQ("schema=qvasset-fast-v1-20260521\nkind=lang-v3\ncount=2\ntotal_bytes=30\nlatest_mtime=2500\n",
			romtest::readText(dir + "/.qvextract-cache"));
	// Another extension is not looked at; force_rewrite never reads the stamp.
	writeBytes(dir + "/d.txt", Bytes(9, 4));
	EXPECT_EQ(1, romExtractQvFastCacheCanSkip("lang-v3", dir.c_str(), ".qvlang", 0));
	// The stamp is still valid here, as the call before shows, so the 0 comes from the
	// force_rewrite argument alone. The call after it differs from the valid one only in its null
	// kind, which is refused too.
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("lang-v3", dir.c_str(), ".qvlang", 1));
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip(nullptr, dir.c_str(), ".qvlang", 0));
}

TEST(RomExtractCache, ChangesMakeTheStampStale)
{
	struct Case {
		const char *what;
		// A plain function pointer, so the lambdas below cannot capture and get the folder as
		// their argument.
		void (*change)(const std::string &dir);
	};
	// The folder starts with two files of 10 bytes dated 3000. "touched" moves only the latest
	// time, to 5000. "added" gives 3 files and 11 + 10 bytes short of nothing else: its date of
	// 100 keeps the latest time at 3000. "removed" leaves 1 file and 10 bytes. "resized" gives 11
	// + 10 = 21 bytes and sets the date back to 3000, so the size alone must be noticed.
	const Case cases[] = {
		{ "touched", [](const std::string &d) { setMtime(d + "/a.qvx", 5000); } },
		{ "added", [](const std::string &d) { writeBytes(d + "/new.qvx", Bytes(1, 0)); setMtime(d + "/new.qvx", 100); } },
		{ "removed", [](const std::string &d) { remove((d + "/a.qvx").c_str()); } },
		{ "resized", [](const std::string &d) { writeBytes(d + "/a.qvx", Bytes(11, 0)); setMtime(d + "/a.qvx", 3000); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string dir = freshDir(std::string("cache_") + c.what);
		writeBytes(dir + "/a.qvx", Bytes(10, 1));
		writeBytes(dir + "/b.qvx", Bytes(10, 1));
		setMtime(dir + "/a.qvx", 3000);
		setMtime(dir + "/b.qvx", 3000);
		romExtractQvFastCacheWrite("k", dir.c_str(), ".qvx");
		c.change(dir);
		LogMark mark;
		EXPECT_EQ(0, romExtractQvFastCacheCanSkip("k", dir.c_str(), ".qvx", 0));
		// The recorded half is the same in every case, 2 files of 10 bytes dated 3000, so it is
		// matched in full. The text stops at "live count=" because the live half differs from case
		// to case.
		EXPECT_EQ(1u, mark.count("romextract k: fast-cache stale (stamp count=2 bytes=20 mtime=3000; live count="));
	}
}

TEST(RomExtractCache, StampsThatNeverSkip)
{
	// An empty folder never skips, even with a stamp of count 0.
	const std::string empty = freshDir("cache_empty");
	romExtractQvFastCacheWrite("k", empty.c_str(), ".qvx");
	EXPECT_FALSE(romtest::exists(empty + "/.qvextract-cache")); // nothing to record
	// Written by hand because the writer leaves no stamp for an empty folder. Its zeros agree with
	// what the folder holds, so a plain comparison of the figures would allow a skip; the check
	// must refuse it all the same.
	const std::string zero = "schema=qvasset-fast-v1-20260521\nkind=k\ncount=0\ntotal_bytes=0\nlatest_mtime=0\n";
	writeBytes(empty + "/.qvextract-cache", Bytes(zero.begin(), zero.end()));
	LogMark mark;
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("k", empty.c_str(), ".qvx", 0));
	EXPECT_EQ(1u, mark.count("fast-cache stale"));

	// Another schema, a truncated stamp, another kind (a newer label): no skip without a stale line; the
	// archives are checked against their sidecars instead, and those of another format removed.
	const std::string dir = freshDir("cache_kind");
	writeBytes(dir + "/a.qvx", Bytes(4, 1));
	// This also seals a.qvx with the format mesh-v2. The verified and outdated results below
	// depend on that sidecar.
	romExtractQvFastCacheWrite("mesh-v2", dir.c_str(), ".qvx");
	// Stays in place over the next three checks, so the counts further down are totals for all of
	// them.
	LogMark quiet;
	const std::string stamp = romtest::readText(dir + "/.qvextract-cache");
	std::string other = stamp;
	other.replace(other.find("20260521"), 8, "20250101");
	writeBytes(dir + "/.qvextract-cache", Bytes(other.begin(), other.end()));
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("mesh-v2", dir.c_str(), ".qvx", 0));
	// Cuts the stamp after its count line, so the total_bytes and latest_mtime lines are gone
	// while schema and kind are still right.
	const std::string cut = stamp.substr(0, stamp.find("total_bytes"));
	writeBytes(dir + "/.qvextract-cache", Bytes(cut.begin(), cut.end()));
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("mesh-v2", dir.c_str(), ".qvx", 0));
	// Puts the valid stamp back so that the next check differs from it in the kind alone. That
	// check has to come last, because it finds the archive sealed as mesh-v2 instead of mesh-v3
	// and removes it together with its sidecar.
	writeBytes(dir + "/.qvextract-cache", Bytes(stamp.begin(), stamp.end()));
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("mesh-v3", dir.c_str(), ".qvx", 0));
	EXPECT_EQ(0u, quiet.count("fast-cache stale"));
	// The two verified results come from the changed schema and the cut stamp, both asked for with
	// mesh-v2. The outdated one comes from mesh-v3. With three lines logged in total, nothing else
	// was reported.
	EXPECT_EQ(2u, quiet.count("ROMEXTRACT.ARCHIVES.VERIFY: qvx verified=1, corrected=0, outdated=0, unsealed=0, failed=0"));
	EXPECT_EQ(1u, quiet.count("ROMEXTRACT.ARCHIVES.VERIFY: qvx verified=0, corrected=0, outdated=1, unsealed=0, failed=0"));
	EXPECT_EQ(3u, quiet.lines().size());
	EXPECT_FALSE(romtest::exists(dir + "/a.qvx"));
	EXPECT_FALSE(romtest::exists(dir + "/a.qvx.sha256"));
	// A missing folder: no skip, nothing written.
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("mesh-v2", (dir + "/nope").c_str(), ".qvx", 0));
	romExtractQvFastCacheWrite("mesh-v2", (dir + "/nope").c_str(), ".qvx");
}

TEST(RomExtractCache, AnEntryNamedLikeTheExtensionCounts)
{
	const std::string dir = freshDir("cache_bare");
	writeBytes(dir + "/qvx", Bytes(3, 1)); // does not end with ".qvx"
	writeBytes(dir + "/x.QVX", Bytes(3, 1)); // case-sensitive
	// Neither name matches yet: "qvx" lacks the dot and "x.QVX" differs in case. With nothing
	// counted, no stamp is written.
	romExtractQvFastCacheWrite("k", dir.c_str(), ".qvx");
	EXPECT_FALSE(romtest::exists(dir + "/.qvextract-cache"));
	writeBytes(dir + "/z.qvx", Bytes(3, 1));
	// Without the dot the extension is a bare ending, so "qvx" matches as a whole name and "z.qvx"
	// by its last three letters: 2 files, 3 + 3 = 6 bytes. "x.QVX" still does not count.
	romExtractQvFastCacheWrite("k", dir.c_str(), "qvx"); // the bare "qvx" entry counts now
	EXPECT_NE(std::string::npos, romtest::readText(dir + "/.qvextract-cache").find("count=2\ntotal_bytes=6\n"));
}

} // namespace

TEST(RomExtractCache, LongKindsRoundTrip)
{
	// The scenarios' kind runs past 300 characters; a stamp cut short would never let them skip.
	const std::string kind = "qvscenario_" + std::string(300, 'k');
	const std::string dir = freshDir("cache_long_kind");
	writeBytes(dir + "/a.qvx", Bytes(4, 1));
	romExtractQvFastCacheWrite(kind.c_str(), dir.c_str(), ".qvx");
	EXPECT_EQ(1, romExtractQvFastCacheCanSkip(kind.c_str(), dir.c_str(), ".qvx", 0));
	// Differs from the recorded kind only in a 312th character, after the 311 of "qvscenario_" and
	// the 300 letters. A comparison limited to the shorter length would accept it. It is asked
	// last because a check under another kind removes archives sealed with the old one.
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip((kind + "x").c_str(), dir.c_str(), ".qvx", 0));
}

namespace {

std::string sidecarOf(const std::string &archive)
{
	return romtest::readText(archive + ".sha256");
}

} // namespace

// Every case starts from the same 300 bytes, is sealed or left unsealed, then damaged or left as
// it is, and is judged against the format tex-v1. A wrong digest leads to quarantine, an older
// format to plain removal, and a missing or unreadable sidecar leaves the archive in place.
TEST(RomExtractCache, EachArchiveIsJudgedByItsSidecar)
{
	struct Case {
		const char *name;
		const char *sealedAs;      // format it was sealed with, null for no sidecar
		// Runs after sealing, so the sidecar describes the undamaged archive; null leaves the
		// files as sealed.
		void (*damage)(const std::string &archive);
		s32 want;
		bool kept;                 // the archive is still there afterwards
		bool quarantined;
	};
	static const Case cases[] = {
		{ "intact", "tex-v1", nullptr, ROMEXTRACT_ARCHIVE_VERIFIED, true, false },
		{ "flipped", "tex-v1",
				[](const std::string &a) {
					Bytes b = qvtest::readBytes(a);
					// Byte 150 of 300. Flipping a bit always changes it and keeps the size, so
					// only the digest can reveal the damage.
					b[b.size() / 2] ^= 0x01;
					writeBytes(a, b);
				},
				ROMEXTRACT_ARCHIVE_CORRECTED, false, true },
		{ "grown", "tex-v1", [](const std::string &a) { romtest::sh("printf x >> '" + a + "'"); },
				ROMEXTRACT_ARCHIVE_CORRECTED, false, true },
		{ "older", "tex-v0", nullptr, ROMEXTRACT_ARCHIVE_OUTDATED, false, false },
		{ "unsealed", nullptr, nullptr, ROMEXTRACT_ARCHIVE_UNSEALED, true, false },
		{ "garbled", "tex-v1", [](const std::string &a) { writeBytes(a + ".sha256", Bytes(70, 'z')); },
				ROMEXTRACT_ARCHIVE_UNSEALED, true, false },
		{ "absent", "tex-v1", [](const std::string &a) { romtest::sh("rm -f '" + a + "'"); },
				ROMEXTRACT_ARCHIVE_ABSENT, false, false },
	};
	// Quarantined copies go under the base folder's data folder.
	const std::string base = romtest::startBase("archive_check");
	const std::string dir = base + "/data/ntsc-final/textures";
	romtest::sh("mkdir -p '" + dir + "'");
	const std::string quarantine = base + "/data/_quarantine/ntsc-final";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string archive = dir + "/" + c.name + ".qvx";
		writeBytes(archive, qvtest::noiseBytes(300, 7));
		if (c.sealedAs) {
			// 1 means that a sidecar was written; sealing an archive again in the same format
			// gives 0.
			ASSERT_EQ(1, romExtractArchiveSeal(archive.c_str(), c.sealedAs));
			// The sidecar's first line is the SHA-256 digest as 64 hex digits and a newline, so
			// the format's line begins at offset 65.
			EXPECT_EQ(std::string(c.sealedAs) + "\n", sidecarOf(archive).substr(65));
		}
		if (c.damage) {
			c.damage(archive);
		}
		std::string before;
		// Counted before and after the check, so that copies already in quarantine do not matter
		// and the difference is what this check added. A quarantined copy keeps the archive's name
		// at the end, after an underscore. While the folder does not exist, grep gets no input and
		// still prints 0.
		romtest::sh("ls '" + quarantine + "' 2>/dev/null | grep -c '_" + c.name + ".qvx$'", &before);
		EXPECT_EQ(c.want, romExtractArchiveCheck(archive.c_str(), "tex-v1"));
		EXPECT_EQ(c.kept, romtest::exists(archive));
		if (c.want == ROMEXTRACT_ARCHIVE_VERIFIED) {
			EXPECT_TRUE(romtest::exists(archive + ".sha256"));
		}
		if (c.want == ROMEXTRACT_ARCHIVE_CORRECTED || c.want == ROMEXTRACT_ARCHIVE_OUTDATED) {
			EXPECT_FALSE(romtest::exists(archive + ".sha256")); // the exporter writes it again with the archive
		}
		std::string after;
		romtest::sh("ls '" + quarantine + "' 2>/dev/null | grep -c '_" + c.name + ".qvx$'", &after);
		EXPECT_EQ(c.quarantined ? 1 : 0, atoi(after.c_str()) - atoi(before.c_str()));
	}
}

TEST(RomExtractCache, SealingTwiceLeavesTheSidecarAndTheStampVouchesOnlyForSealedArchives)
{
	const std::string dir = freshDir("cache_sealed");
	writeBytes(dir + "/a.qvx", Bytes(10, 1));
	writeBytes(dir + "/b.qvx", Bytes(20, 2));
	romExtractQvFastCacheWrite("k-v1", dir.c_str(), ".qvx");
	ASSERT_TRUE(romtest::exists(dir + "/a.qvx.sha256"));
	ASSERT_TRUE(romtest::exists(dir + "/b.qvx.sha256"));
	// A date that a rewrite would replace, which shows that the second sealing leaves the sidecar
	// untouched. Dating it back must not make the stamp stale either.
	setMtime(dir + "/a.qvx.sha256", 700);
	EXPECT_EQ(0, romExtractArchiveSeal((dir + "/a.qvx").c_str(), "k-v1"));
	struct stat st = {};
	ASSERT_EQ(0, stat((dir + "/a.qvx.sha256").c_str(), &st));
	EXPECT_EQ(700, st.st_mtime);
	EXPECT_EQ(1, romExtractQvFastCacheCanSkip("k-v1", dir.c_str(), ".qvx", 0));

	// A lost sidecar: the stamp no longer vouches, the archive left is verified, the unsealed one judged by its
	// exporter and sealed after the run.
	romtest::sh("rm '" + dir + "/b.qvx.sha256'");
	LogMark mark;
	EXPECT_EQ(0, romExtractQvFastCacheCanSkip("k-v1", dir.c_str(), ".qvx", 0));
	// The closing parenthesis picks out the line about the stamp; in the VERIFY line the same
	// figure is followed by a comma.
	EXPECT_EQ(1u, mark.count("unsealed=1)"));
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.ARCHIVES.VERIFY: qvx verified=1, corrected=0, outdated=0, unsealed=1, failed=0"));
	EXPECT_TRUE(romtest::exists(dir + "/b.qvx"));
	// Seals b.qvx again, after which the stamp vouches for the folder once more.
	romExtractQvFastCacheWrite("k-v1", dir.c_str(), ".qvx");
	EXPECT_EQ(1, romExtractQvFastCacheCanSkip("k-v1", dir.c_str(), ".qvx", 0));
}

namespace {

// A run with failures is recalled only while every folder it wrote or read, its rows and its kind are as
// recorded; anything else runs it again.
TEST(RomExtractCache, FailuresAreRecalledOnlyWhileNothingTheRunSawChanged)
{
	const std::string out = freshDir("failed_out"), in = freshDir("failed_in");
	writeBytes(out + "/a.qvmesh", Bytes(10, 1));
	// Filler of a sidecar's length and not a real digest of a.qvmesh. Recall accepts it, so it
	// does not compare the archive with its digest.
	writeBytes(out + "/a.qvmesh.sha256", Bytes(ROMEXTRACT_SIDECAR_LEN, '0'));
	writeBytes(in + "/G_0001.bin", Bytes(30, 2));
	setMtime(out + "/a.qvmesh", 1000);
	setMtime(in + "/G_0001.bin", 900);
	const std::string dirs[] = { out, in };
	// These point into the strings of dirs, which must outlive them. Each folder is paired with
	// the extension at the same index, and the first folder is the one that receives the record.
	const char *const dirPaths[] = { dirs[0].c_str(), dirs[1].c_str() };
	const char *const exts[] = { ".qvmesh", ".bin" };
	char result[64] = "";
	EXPECT_EQ(0, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
	romExtractQvFailureRemember("mesh-v1", dirPaths, exts, 2, "159,abc", "157 2");
	EXPECT_EQ(1, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
	EXPECT_STREQ("157 2", result);
	// Kept so that the damaged record case can cut the file to its first 40 bytes and then restore
	// it exactly.
	const std::string memo = romtest::readText(out + "/" QVEXTRACT_FAILED_NAME);

	struct Change {
		const char *what;
		// std::function is needed here because these lambdas capture the folders and the record.
		// Each undo must restore sizes, dates and names exactly, or the recall after it and all
		// later cases would fail.
		std::function<void(void)> apply, undo;
	};
	const std::vector<Change> changes = {
		{ "an output touched", [&] { setMtime(out + "/a.qvmesh", 1001); }, [&] { setMtime(out + "/a.qvmesh", 1000); } },
		{ "an output added", [&] { writeBytes(out + "/b.qvmesh", Bytes(1, 1)); },
				[&] { romtest::sh("rm '" + out + "/b.qvmesh'"); } },
		{ "an output's sidecar gone", [&] { romtest::sh("mv '" + out + "/a.qvmesh.sha256' '" + out + "/keep'"); },
				[&] { romtest::sh("mv '" + out + "/keep' '" + out + "/a.qvmesh.sha256'"); } },
		{ "an input resized", [&] { writeBytes(in + "/G_0001.bin", Bytes(31, 2)); setMtime(in + "/G_0001.bin", 900); },
				[&] { writeBytes(in + "/G_0001.bin", Bytes(30, 2)); setMtime(in + "/G_0001.bin", 900); } },
		{ "an input added", [&] { writeBytes(in + "/G_0002.bin", Bytes(1, 1)); },
				[&] { romtest::sh("rm '" + in + "/G_0002.bin'"); } },
		{ "a damaged record", [&] { writeBytes(out + "/" QVEXTRACT_FAILED_NAME, Bytes(memo.begin(), memo.begin() + 40)); },
				[&] { writeBytes(out + "/" QVEXTRACT_FAILED_NAME, Bytes(memo.begin(), memo.end())); } },
	};
	for (const Change &c : changes) {
		SCOPED_TRACE(c.what);
		c.apply();
		EXPECT_EQ(0, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
		c.undo();
		// Shows that the change alone caused the refusal, and that a refused recall leaves the
		// record usable once the folders are as they were.
		EXPECT_EQ(1, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
	}
	// Other rows or another format: not this run.
	EXPECT_EQ(0, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "160,abc", result, sizeof(result)));
	EXPECT_EQ(0, romExtractQvFailureRecall("mesh-v2", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
	// A run without failures forgets it.
	romExtractQvFailureForget(out.c_str());
	EXPECT_FALSE(romtest::exists(out + "/" QVEXTRACT_FAILED_NAME));
	// Folders, rows and kind are again as recorded, so this refusal comes only from the record
	// being gone.
	EXPECT_EQ(0, romExtractQvFailureRecall("mesh-v1", dirPaths, exts, 2, "159,abc", result, sizeof(result)));
}

} // namespace
