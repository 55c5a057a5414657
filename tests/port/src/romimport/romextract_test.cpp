// First-start extraction and verification: the written layout checked with
// sha256sum and the independent lister, sidecars, a second run writing
// nothing, quarantine and repair of corrupted copies, sidecar edge cases,
// short rewrites, toasts and the integrity report, segments, and loads
// from disk after the release. Every test runs with the boot pool started.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "bootpool.h"
#include "log_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport_test_util.h"

using namespace qvtest;
using romtest::exists;
using romtest::readText;
using romtest::startWithRom;

namespace {

/* Extraction and verification run on the boot pool, as at boot. */
class BootPoolEnvironment : public ::testing::Environment {
public:
	// googletest calls this once, before the first test and after the static objects below exist,
	// so one pool serves the whole test binary.
	void SetUp() override { bootPoolInit(); }
	// Runs once after the last test. Tests must therefore leave no pool work pending that still
	// needs their own folders.
	void TearDown() override { bootPoolShutdown(); }
};
// Registration happens while static objects are built, which is before main can start the tests.
// googletest takes ownership of the environment, so nothing here deletes it; the pointer exists
// only to give the call a place to run.
const ::testing::Environment *const s_PoolEnv = ::testing::AddGlobalTestEnvironment(new BootPoolEnvironment);

// Both folders begin and end with a slash, so a path is base + kFiles + name. Log lines and the
// functions taking relative names use the same path without the leading slash.
const std::string kFiles = "/data/ntsc-final/files/";
const std::string kSegs = "/data/ntsc-final/segs/";

// The names come back in the order ls sorts them, without the folder part. A folder that does not
// exist gives an empty list, because the error text is thrown away, and names starting with a dot
// are not listed.
std::vector<std::string> listDir(const std::string &dir)
{
	std::string out;
	romtest::sh("ls -1 '" + dir + "' 2>/dev/null", &out);
	std::vector<std::string> names;
	std::istringstream s(out);
	std::string line;
	while (std::getline(s, line)) {
		if (!line.empty()) {
			names.push_back(line);
		}
	}
	return names;
}

/* Flips one byte of a file, keeping its size. */
void corrupt(const std::string &path)
{
	// A fatal assertion returns from this helper only; the calling test goes on after it, with the
	// failure recorded.
	Bytes b = readBytes(path);
	ASSERT_FALSE(b.empty()) << path;
	// XOR with a non-zero value changes the byte whatever it was. The index is valid for every
	// non-empty file: size 1 gives index 0. Keeping the size matters, since extraction accepts an
	// existing copy of the right size and only the digest can tell it is wrong.
	b[b.size() / 2] ^= 0x5A;
	writeBytes(path, b);
}

// Gives a test its starting state: a base folder with an image, and every file already extracted
// from it. A custom image can be passed in place of the standard one.
std::string extracted(const std::string &tag, const RomImageBuilder &b = romStandardImage())
{
	std::string base = startWithRom(tag, b.build());
	// The image has to be loaded first; without it extraction writes nothing and returns 0.
	romdataInit();
	// EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
	EXPECT_GT(romExtractAllFiles(), 0);
	return base;
}

TEST(RomExtract, FilesMatchTheListerAndSha256sum)
{
	RomImageBuilder b = romStandardImage();
	std::string base = startWithRom("layout", b.build());
	romdataInit();
	LogMark mark;
	// The return value is the number of files written, not the number of files looked at.
	EXPECT_EQ(39, romExtractAllFiles());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT: starting first-launch extraction (g_RomFileSize=33554432, max_files=2048, "
							 "target=data/ntsc-final/files/)"));
	// The counts cover 39 + 2008 = 2047 numbers, one fewer than the max_files of 2048 in the
	// starting line.
	EXPECT_EQ(1u, mark.count("ROMEXTRACT: complete. wrote=39, skipped_existing=0, skipped_empty=2008, failed=0"));

	// The lister's digest of every file equals sha256sum of its copy and its sidecar.
	std::string listing;
	// The lister reads the image on its own, so the digests do not come from the code under test.
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/rom_list.py' '" +
			base + "/qv.ntsc-final.z64'", &listing));
	std::istringstream lines(listing);
	std::string line;
	int checked = 0;
	while (std::getline(lines, line)) {
		// Each line has five fields parted by tabs: number, offset, size, digest, name. The last
		// one is read to the end of the line.
		std::istringstream f(line);
		std::string num, off, size, sha, name;
		std::getline(f, num, '\t');
		std::getline(f, off, '\t');
		std::getline(f, size, '\t');
		std::getline(f, sha, '\t');
		std::getline(f, name);
		char rel[1024];
		// The function gives a path relative to the base folder and returns 0 on failure, hence
		// the check before the path is used.
		ASSERT_GT(romExtractRelPathForFilenum(std::stoi(num), rel, sizeof(rel)), 0);
		const std::string path = base + "/" + rel;
		std::string sum;
		ASSERT_EQ(0, romtest::sh("sha256sum '" + path + "'", &sum)) << sum;
		// sha256sum prints 64 hex digits and then the file name, so only the first 64 characters
		// are compared.
		EXPECT_EQ(sha, sum.substr(0, 64)) << line;
		// A sidecar is exactly the lower-case digest and one newline. An extra blank or a missing
		// newline would fail here.
		EXPECT_EQ(sha + "\n", readText(path + ".sha256")) << line;
		checked++;
	}
	// Without this count an empty listing would pass, since the loop would never run.
	EXPECT_EQ(39, checked);

	// Names: blanks and colons become "_", long names are cut at 127, a nameless file is G_<hex>.
	const std::string dir = base + kFiles;
	EXPECT_TRUE(exists(dir + "with_blank.bin"));
	EXPECT_TRUE(exists(dir + "colon_name.bin"));
	// The cut applies to the name before ".bin" is added, so the whole file name is 131 characters
	// long.
	EXPECT_TRUE(exists(dir + std::string(127, 'L') + ".bin"));
	// The number is written as four hex digits: file 7 gives 0007.
	EXPECT_TRUE(exists(dir + "G_0007.bin"));
	// An empty entry gets no file at all, not one of zero bytes.
	EXPECT_FALSE(exists(dir + "Zempty.bin"));
	EXPECT_EQ(78u, listDir(dir).size()); // 39 copies and their sidecars, no leftovers
}

TEST(RomExtract, ASecondRunWritesNothing)
{
	std::string base = extracted("second");
	std::string before;
	// Path, size and modification time with its fraction are recorded, so even a rewrite with
	// identical bytes would show. The sort is needed because find promises no order.
	romtest::sh("cd '" + base + "' && find data -type f -printf '%p %s %T@\\n' | sort", &before);
	LogMark mark;
	EXPECT_EQ(0, romExtractAllFiles());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT: complete. wrote=0, skipped_existing=39, skipped_empty=2008, failed=0"));
	// Verification returns the number of corrected files; intact ones are counted only in the log
	// line.
	EXPECT_EQ(0, romExtractVerifyAll());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.VERIFY: verified=39, corrected=0, baselined=0, skipped_empty=2008, failed=0"));
	std::string after;
	romtest::sh("cd '" + base + "' && find data -type f -printf '%p %s %T@\\n' | sort", &after);
	EXPECT_EQ(before, after);
}

TEST(RomExtract, ACorruptedCopyIsQuarantinedAndRewritten)
{
	std::string base = extracted("corrupt");
	const std::string path = base + kFiles + "Zfile20.bin";
	// Read before the damage, as this is what the repaired copy must equal.
	const Bytes good = readBytes(path);
	corrupt(path);
	// The damaged bytes are kept to check both the digest in the log and the content of the
	// quarantined file.
	const Bytes bad = readBytes(path);

	LogMark mark;
	EXPECT_EQ(0, romExtractAllFiles()); // same size: survives extraction
	// Hashing finds what the size check let through: the copy is moved away and written again from
	// the image, which counts as one correction.
	EXPECT_EQ(1, romExtractVerifyAll());
	EXPECT_EQ(good, readBytes(path));
	EXPECT_EQ(sha256Hex(good) + "\n", readText(path + ".sha256"));
	EXPECT_EQ(1u, mark.count(("LOUDFAIL.LOAD: SHA-256 mismatch on \"data/ntsc-final/files/Zfile20.bin\" (expected " +
			sha256Hex(good) + ", got " + sha256Hex(bad) + "); quarantining + re-extracting").c_str()));
	auto q = listDir(base + "/data/_quarantine/ntsc-final");
	ASSERT_EQ(1u, q.size());
	// The name starts with a part that depends on the time, so only its end can be compared.
	EXPECT_NE(std::string::npos, q[0].find("_Zfile20.bin"));
	// The quarantine holds the damaged bytes unchanged, as evidence of what was on disk.
	EXPECT_EQ(bad, readBytes(base + "/data/_quarantine/ntsc-final/" + q[0]));

	romExtractEmitBootIntegrityReport();
	// The 39 files split into 38 that verified and the 1 that was repaired.
	EXPECT_EQ(1u, mark.count("DATA INTEGRITY: 38 validated, 1 re-extracted, 0 unrecoverable"));
	// One toast was queued by the verification for the file, the other by the report as a summary.
	// Index 0 is the older one.
	ASSERT_EQ(2, romExtractBootToastCount());
	EXPECT_STREQ("File recovered", romExtractBootToastGet(0)->title);
	EXPECT_STREQ("Re-extracted Zfile20.bin from ROM after corruption.", romExtractBootToastGet(0)->body);
	EXPECT_EQ(4u, romExtractBootToastGet(0)->category);
	EXPECT_STREQ("Boot data integrity recovered", romExtractBootToastGet(1)->title);
	EXPECT_STREQ("1 asset(s) re-extracted from ROM after corruption.", romExtractBootToastGet(1)->body);
	romExtractEmitBootIntegrityReport(); // once per process
	// The mark still covers the first call, so a count of 1 shows the second call logged nothing.
	EXPECT_EQ(1u, mark.count("DATA INTEGRITY:"));

	LogMark drain;
	// Draining empties the queue; the count of 0 that follows depends on it.
	romExtractToastDrain();
	EXPECT_EQ(1u, drain.count("ROMEXTRACT.TOAST: drained 2/2 deferred boot toast(s)."));
	EXPECT_EQ(0, romExtractBootToastCount());
	romExtractToastDrain();
	// The second drain found an empty queue and logged nothing, so the one line is from the first.
	EXPECT_EQ(1u, drain.count("ROMEXTRACT.TOAST"));
}

TEST(RomExtract, SidecarCasesUpperCaseAndMissing)
{
	std::string base = extracted("sidecars");
	const std::string upper = base + kFiles + "Zfile21.bin.sha256";
	std::string text = readText(upper);
	for (char &c : text) {
		// The cast to unsigned char is required: toupper is undefined for negative values other
		// than EOF. Digits and the newline stay as they are.
		c = (char)toupper((unsigned char)c);
	}
	writeBytes(upper, Bytes(text.begin(), text.end()));
	// Room for 64 hex digits and the terminating zero.
	char hex[65];
	ASSERT_EQ(1, romExtractReadSidecar("data/ntsc-final/files/Zfile21.bin", hex)); // valid, but not lower case
	const std::string missing = base + kFiles + "Zfile22.bin.sha256";
	const std::string want = readText(missing);
	// Deleted only after its text was read, so the rebuilt sidecar can be compared with the first
	// one.
	ASSERT_EQ(0, remove(missing.c_str()));
	writeBytes(base + kFiles + "Zfile23.bin.sha256", Bytes(10, 'a')); // too short: no valid sidecar

	LogMark mark;
	EXPECT_EQ(1, romExtractVerifyAll());
	// The upper-case sidecar counts as a correction, the deleted and the short one as baselined:
	// 36 + 1 + 2 = 39.
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.VERIFY: verified=36, corrected=1, baselined=2, skipped_empty=2008, failed=0"));
	std::string lower = text;
	for (char &c : lower) {
		c = (char)tolower((unsigned char)c);
	}
	EXPECT_EQ(lower, readText(upper)); // rewritten in lower case
	EXPECT_EQ(want, readText(missing));
	// The copy beside the upper-case sidecar was intact, yet it was treated as a mismatch and
	// quarantined. The two baselined copies stayed where they were.
	EXPECT_EQ(1u, listDir(base + "/data/_quarantine/ntsc-final").size());
}

/* A copy without a valid sidecar is compared with the image, never trusted. */
TEST(RomExtract, ACopyWithoutAValidSidecarIsComparedWithTheImage)
{
	std::string base = extracted("nosidecar");
	ASSERT_EQ(26, romExtractAllSegments());
	// Each row combines the state of a copy with the state of its sidecar, for files and for
	// segments. A null pointer removes the sidecar, while "" leaves an empty one on disk.
	const struct {
		std::string rel;
		bool corrupted;
		const char *sidecar; // nullptr: deleted
		bool segment;
	} cases[] = {
		{ kFiles + "Zfile24.bin", true, nullptr, false },   // corrupted, sidecar deleted
		{ kFiles + "Zfile25.bin", true, "xyz", false },     // corrupted, sidecar unreadable
		{ kFiles + "Zfile26.bin", false, nullptr, false },  // intact, sidecar deleted
		{ kSegs + "copyright.bin", true, nullptr, true },
		{ kSegs + "mpstringsE.bin", false, "", true },
	};
	std::map<std::string, Bytes> good, bad;
	for (const auto &c : cases) {
		const std::string path = base + c.rel;
		good[c.rel] = readBytes(path);
		if (c.corrupted) {
			corrupt(path);
		}
		// For an intact row this equals the good bytes, which the quarantine check below relies
		// on.
		bad[c.rel] = readBytes(path);
		if (c.sidecar) {
			// The range ends before the terminating zero, so "xyz" writes three bytes and ""
			// writes none.
			writeBytes(path + ".sha256", Bytes(c.sidecar, c.sidecar + strlen(c.sidecar)));
		} else {
			ASSERT_EQ(0, remove((path + ".sha256").c_str()));
		}
	}

	LogMark mark;
	// The two damaged files are corrected and the intact Zfile26 only gets a new sidecar: 36 + 2 +
	// 1 = 39.
	EXPECT_EQ(2, romExtractVerifyAll());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.VERIFY: verified=36, corrected=2, baselined=1, skipped_empty=2008, failed=0"));
	EXPECT_EQ(1, romExtractVerifyAllSegments());
	// One damaged and one intact segment of 26 leave 24 that verified by their sidecars.
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.SEGS.VERIFY: verified=24, corrected=1, baselined=1, skipped_empty=1, failed=0"));
	// No sidecar was there to supply the expected digest, so it has to come from the image.
	EXPECT_EQ(1u, mark.count(("LOUDFAIL.LOAD: SHA-256 mismatch on seg \"data/ntsc-final/segs/copyright.bin\" (expected " +
			sha256Hex(good[kSegs + "copyright.bin"]) + ", got " + sha256Hex(bad[kSegs + "copyright.bin"]) + ")").c_str()));

	std::vector<Bytes> quarantined;
	for (const std::string &n : listDir(base + "/data/_quarantine/ntsc-final")) {
		quarantined.push_back(readBytes(base + "/data/_quarantine/ntsc-final/" + n));
	}
	for (const auto &c : cases) {
		const std::string path = base + c.rel;
		EXPECT_EQ(good[c.rel], readBytes(path)) << c.rel; // the image's bytes, whatever happened
		EXPECT_EQ(sha256Hex(good[c.rel]) + "\n", readText(path + ".sha256")) << c.rel;
		// Damaged bytes must be in quarantine exactly once. For an intact row the bytes looked for
		// are the good ones, and they must not be there at all.
		EXPECT_EQ(c.corrupted ? 1 : 0, std::count(quarantined.begin(), quarantined.end(), bad[c.rel])) << c.rel;
	}
	EXPECT_EQ(3u, quarantined.size());

	// The next start verifies them all.
	LogMark again;
	// Corrections and new sidecars have to last: this pass succeeds only if each copy now matches
	// a valid sidecar.
	EXPECT_EQ(0, romExtractVerifyAll());
	EXPECT_EQ(0, romExtractVerifyAllSegments());
	EXPECT_EQ(1u, again.count("ROMEXTRACT.VERIFY: verified=39, corrected=0, baselined=0"));
	EXPECT_EQ(1u, again.count("ROMEXTRACT.SEGS.VERIFY: verified=26, corrected=0, baselined=0"));
}

/* Verification skips what is not a file there; the next extraction writes what is missing. */
TEST(RomExtract, MissingOrNonFileCopiesAreSkippedByVerification)
{
	std::string base = extracted("missing");
	ASSERT_EQ(0, remove((base + kFiles + "Zfile27.bin").c_str()));
	ASSERT_EQ(0, remove((base + kFiles + "Zfile28.bin").c_str()));
	// Zfile28 becomes a folder and Zfile29 a link to Zfile30. The link is made under another name
	// and moved over the copy, as ln would refuse an existing name. Its target is a real file, so
	// code that followed the link would find data to read.
	ASSERT_EQ(0, romtest::sh("mkdir '" + base + kFiles + "Zfile28.bin' && ln -s Zfile30.bin '" + base + kFiles +
			"Zfile29.bin.lnk' && mv '" + base + kFiles + "Zfile29.bin.lnk' '" + base + kFiles + "Zfile29.bin'"));
	LogMark mark;
	EXPECT_EQ(0, romExtractVerifyAll());
	// The three changed entries move from verified to skipped_empty: 39 - 3 = 36 and 2008 + 3 =
	// 2011.
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.VERIFY: verified=36, corrected=0, baselined=0, skipped_empty=2011, failed=0"));
	EXPECT_FALSE(exists(base + kFiles + "Zfile27.bin"));
	EXPECT_TRUE(romtest::sh("test -d '" + base + kFiles + "Zfile28.bin'") == 0);
	EXPECT_TRUE(romtest::sh("test -L '" + base + kFiles + "Zfile29.bin'") == 0);
	// The link is replaced by a real copy; a folder in the way is a failure.
	EXPECT_EQ(2, romExtractAllFiles());
	// Zfile27 and Zfile29 are written and the folder at Zfile28 fails: 2 + 36 + 1 = 39. The
	// failure does not stop the other files.
	EXPECT_EQ(1u, mark.count("ROMEXTRACT: complete. wrote=2, skipped_existing=36, skipped_empty=2008, failed=1"));
	EXPECT_TRUE(exists(base + kFiles + "Zfile27.bin"));
	// test -f follows links, so it alone would accept the old link; the second test rules that
	// out.
	EXPECT_TRUE(romtest::sh("test -f '" + base + kFiles + "Zfile29.bin' && test ! -L '" + base + kFiles +
			"Zfile29.bin'") == 0);
}

TEST(RomExtract, QuarantineNamesNeverCollide)
{
	std::string base = romtest::startBase("qnames");
	romtest::sh("mkdir -p '" + base + kFiles + "' '" + base + kSegs + "' '" + base + "/data/_quarantine/ntsc-final'");
	// A name an earlier start may have left for this very second is kept.
	const long long now = (long long)time(nullptr);
	// Three seconds are covered, so the first name the function would choose is taken even if the
	// clock moves on during the test.
	for (long long t = now; t <= now + 2; t++) {
		writeBytes(base + "/data/_quarantine/ntsc-final/" + std::to_string(t) + "-0_copyright.bin", Bytes{ 'o' });
	}
	writeBytes(base + kFiles + "copyright.bin", Bytes{ 'f' });
	writeBytes(base + kSegs + "copyright.bin", Bytes{ 's' });
	// The first argument is the relative name and the second the full path of the same file. The
	// two sources share a base name, so they compete for one quarantine name.
	romExtractQuarantine("data/ntsc-final/files/copyright.bin", (base + kFiles + "copyright.bin").c_str());
	romExtractQuarantine("data/ntsc-final/segs/copyright.bin", (base + kSegs + "copyright.bin").c_str());
	EXPECT_FALSE(exists(base + kFiles + "copyright.bin"));
	EXPECT_FALSE(exists(base + kSegs + "copyright.bin"));
	std::string all;
	for (const std::string &n : listDir(base + "/data/_quarantine/ntsc-final")) {
		EXPECT_NE(std::string::npos, n.find("_copyright.bin")) << n;
		all += readText(base + "/data/_quarantine/ntsc-final/" + n);
	}
	std::sort(all.begin(), all.end());
	// One letter per file: the three "o" files placed earlier, "f" and "s". A file overwritten by
	// another would leave a letter out.
	EXPECT_EQ("fooos", all);
}

TEST(RomExtract, SixCorruptedFilesGiveFiveToastsThenTheReport)
{
	std::string base = extracted("six");
	// Files 10 to 15, one more than the number of toasts queued for single files.
	for (int i = 10; i < 16; i++) {
		corrupt(base + kFiles + "Zfile" + std::to_string(i) + ".bin");
	}
	EXPECT_EQ(6, romExtractVerifyAll());
	// The sixth repair is still made and counted but gets no toast of its own.
	EXPECT_EQ(5, romExtractBootToastCount());
	romExtractEmitBootIntegrityReport();
	ASSERT_EQ(6, romExtractBootToastCount());
	// The report's toast is added after the five, at index 5, and its text counts all six repairs.
	EXPECT_STREQ("6 asset(s) re-extracted from ROM after corruption.", romExtractBootToastGet(5)->body);
}

TEST(RomExtract, SeventeenQueuedToastsKeepTheNewestSixteen)
{
	for (int i = 0; i < 17; i++) {
		// The 300-character body is longer than a toast can hold, so the loop tests cutting as
		// well as overflow.
		romExtractDeferBootToast(4, ("t" + std::to_string(i)).c_str(), std::string(300, 'b').c_str());
	}
	ASSERT_EQ(16, romExtractBootToastCount());
	// Seventeen toasts for sixteen places push out the oldest, t0; index 0 is then t1 and index 15
	// is t16.
	EXPECT_STREQ("t1", romExtractBootToastGet(0)->title);
	EXPECT_STREQ("t16", romExtractBootToastGet(15)->title);
	EXPECT_EQ(191u, strlen(romExtractBootToastGet(0)->body));
	// An index equal to the count gives a null pointer, not an old entry.
	EXPECT_EQ(nullptr, romExtractBootToastGet(16));
}

/* In a child process: every rewrite is cut short by the file size limit. */
void s_verifyWithTinyFileLimit()
{
	// By default this signal ends the process. When it is ignored, a write past the limit fails or
	// comes back short, which is the case wanted here.
	signal(SIGXFSZ, SIG_IGN);
	struct rlimit lim = { 100, 100 };
	// The limit holds for the whole process and its hard part cannot be raised again without
	// privilege, so it must stay in the child.
	setrlimit(RLIMIT_FSIZE, &lim);
	LogMark mark;
	const s32 corrected = romExtractVerifyAll();
	romExtractEmitBootIntegrityReport();
	// Failed EXPECTs in the child would not reach the parent, so the conditions are gathered in
	// one value that decides the exit code.
	const bool ok = corrected == 0 &&
			mark.count("LOUDFAIL.LOAD: re-extract short write for \"data/ntsc-final/files/Zfile40.bin\"") == 1 &&
			mark.count("failed=1") == 1 && mark.count("DATA INTEGRITY: 1 unrecoverable file(s)/segment(s);") == 1 &&
			romExtractBootToastCount() == 2 && strcmp(romExtractBootToastGet(0)->title, "File unrecoverable") == 0 &&
			strcmp(romExtractBootToastGet(1)->title, "ROM integrity check failed") == 0;
	exit(ok ? 0 : 3);
}

TEST(RomExtract, AShortRewriteIsAFailureNotACorrection)
{
	// The child starts the test binary afresh and runs this test up to the death statement, so it
	// has its own pool. A plain fork would copy only the calling thread and leave the pool without
	// workers.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	std::string base = extracted("short");
	const std::string path = base + kFiles + "Zfile40.bin";
	corrupt(path);
	// In a child process the file size limit cuts every rewrite short.
	EXPECT_EXIT(s_verifyWithTinyFileLimit(), ::testing::ExitedWithCode(0), "");
	// The corrupted copy went to quarantine; no partial file took its name.
	EXPECT_FALSE(exists(path));
	EXPECT_EQ(1u, listDir(base + "/data/_quarantine/ntsc-final").size());
	for (const std::string &n : listDir(base + kFiles)) {
		EXPECT_EQ(std::string::npos, n.find(".tmp")) << n;
	}
}

TEST(RomExtract, SegmentsAreWrittenVerifiedAndRepaired)
{
	std::string base = startWithRom("segs", romStandardImage().build());
	romdataInit();
	LogMark mark;
	// 26 segments are written and one is empty, so the image knows 27; the loop below takes the 26
	// with data.
	EXPECT_EQ(26, romExtractAllSegments());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.SEGS: complete. wrote=26, skipped_existing=0, skipped_empty=1, failed=0"));
	for (s32 i = 0; i < 26; i++) {
		const std::string path = base + kSegs + romdataSegmentGetName(i) + ".bin";
		const Bytes disk = readBytes(path);
		// The sizes must agree before memcmp, which would otherwise read past the shorter buffer.
		ASSERT_EQ(romdataSegmentGetSize(i), disk.size()) << path;
		EXPECT_EQ(0, memcmp(disk.data(), romdataSegmentGetData(i), disk.size())) << path;
		EXPECT_EQ(sha256Hex(disk) + "\n", readText(path + ".sha256"));
	}
	corrupt(base + kSegs + "copyright.bin");
	remove((base + kSegs + "mpstringsE.bin.sha256").c_str());
	// Neither change is extraction's concern: both copies still exist with the right size, so
	// nothing is written. Verification repairs them.
	EXPECT_EQ(0, romExtractAllSegments());
	EXPECT_EQ(1, romExtractVerifyAllSegments());
	EXPECT_EQ(1u, mark.count("LOUDFAIL.LOAD: SHA-256 mismatch on seg \"data/ntsc-final/segs/copyright.bin\""));
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.SEGS.VERIFY: verified=24, corrected=1, baselined=1, skipped_empty=1, failed=0"));
	// Only the repaired segment gives a toast; writing a missing sidecar gives none.
	ASSERT_EQ(1, romExtractBootToastCount());
	EXPECT_STREQ("Segment recovered", romExtractBootToastGet(0)->title);
	EXPECT_STREQ("Re-extracted copyright.bin from ROM after corruption.", romExtractBootToastGet(0)->body);
	EXPECT_EQ(0, memcmp(readBytes(base + kSegs + "copyright.bin").data(), "QV test", 7));
}

TEST(RomExtract, AfterTheReleaseFilesLoadFromDisk)
{
	std::string base = extracted("fromdisk");
	romExtractAllSegments();
	u32 size = 0;
	const u8 *image = romdataFileGetRomData(12, &size);
	// The pointer leads into the loaded image, so the bytes are copied before the release makes it
	// invalid.
	const Bytes rom(image, image + size);
	romdataReleaseRom();
	LogMark mark;
	const u8 *p = romdataFileLoad(12, &size);
	ASSERT_NE(nullptr, p);
	EXPECT_EQ(rom, Bytes(p, p + size));
	// Right bytes alone would not show where they came from; this line proves the load used the
	// extracted copy.
	EXPECT_EQ(1u, mark.count("file 12 (Zfile12) loaded from per-romid disk \"data/ntsc-final/files/Zfile12.bin\""));
	EXPECT_EQ(0u, mark.count("LOUDFAIL"));
	EXPECT_STREQ("Zfile12", romdataFileGetName(12)); // names survive the image
	// The name must have its own storage, or it would point into memory that has been given back.
	EXPECT_FALSE(romdataPtrInRom(romdataFileGetName(12)));
}

TEST(RomExtract, WithoutAnImageNothingHappens)
{
	// Only the folder is prepared and romdataInit is not called, so there is no image to work on.
	romtest::startBase("noimage");
	LogMark mark;
	EXPECT_EQ(0, romExtractAllFiles());
	EXPECT_EQ(0, romExtractVerifyAll());
	EXPECT_EQ(0, romExtractAllSegments());
	EXPECT_EQ(0, romExtractVerifyAllSegments());
	EXPECT_EQ(1u, mark.count("ROMEXTRACT: g_RomFile not loaded (server build or pre-romdata-init); skipping extraction."));
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.VERIFY: g_RomFile not loaded (server build); skipping."));
	EXPECT_EQ(1u, mark.count("ROMEXTRACT.SEGS.VERIFY: g_RomFile not loaded; skipping."));
}

TEST(RomExtract, NamesAndPaths)
{
	// A replaced character is a byte, not a letter: each "\xc3\xa9" is two bytes and becomes "__".
	// Dots are kept, so "../up" loses only its slash and stays a single name.
	const struct {
		const char *in;
		std::string out;
	} names[] = {
		{ "with blank", "with_blank" }, { "a:b", "a_b" }, { "ok-1.2_x", "ok-1.2_x" }, { "../up", ".._up" },
		{ "\xc3\xa9t\xc3\xa9", "__t__" }, { "", "" },
	};
	for (const auto &c : names) {
		char out[256];
		romExtractSanitizeName(c.in, out, sizeof(out));
		EXPECT_EQ(c.out, out) << c.in;
	}
	char out[256];
	romExtractSanitizeName(std::string(200, 'x').c_str(), out, sizeof(out));
	EXPECT_EQ(127u, strlen(out));

	EXPECT_STREQ("b.bin", romExtractBasename("data/x/b.bin"));
	// A backslash counts as a separator too, on every platform.
	EXPECT_STREQ("c", romExtractBasename("a\\c"));
	EXPECT_STREQ("", romExtractBasename(nullptr));

	// The old text shows that a failed call clears the buffer. The path needs 32 characters and a
	// terminating zero, far more than 8 bytes.
	char small[8] = "junk";
	EXPECT_EQ(0, romExtractRelPathForFilenum(26, small, sizeof(small)));
	EXPECT_STREQ("", small);
	EXPECT_EQ(0, romExtractRelPathForFilenum(26, nullptr, 10));
	char big[256];
	EXPECT_GT(romExtractRelPathForFilenum(26, big, sizeof(big)), 0);
	// 26 is 1a in hex, padded to four digits.
	EXPECT_STREQ("data/ntsc-final/files/G_001a.bin", big); // no table: nameless
	// An empty name and a buffer of size zero both give 0, the same failure value as a path that
	// does not fit.
	EXPECT_EQ(0, romExtractSegmentRelPath("", big, sizeof(big)));
	EXPECT_EQ(0, romExtractSegmentRelPath("copyright", big, 0));
	EXPECT_GT(romExtractSegmentRelPath("copyright", big, sizeof(big)), 0);
	EXPECT_STREQ("data/ntsc-final/segs/copyright.bin", big);
}

} // namespace
