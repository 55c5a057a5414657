// The ROM image: refusals with their exact messages (death tests over the
// fixture's knobs), the missing-ROM README, segment placement, lengths,
// overrides and conversion, the lazy read of an image the digest cache
// vouches for, the accessors, the release onto disk copies and
// the companion ROM check.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string.h>

#include <string>

#include "lib/anim.h"
#include "fs.h"
#include "log_fixture.h"
#include "platform.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport_test_util.h"

using namespace qvtest;
using romtest::startBase;
using romtest::startWithRom;

namespace {

// Checks the life of the ROM image: found and verified, read whole or on demand, cut into
// segments, then released in favour of disk copies. Tests prepare a base folder with startBase or
// startWithRom, run romdataInit or just romdataLoadRom, and inspect the globals g_RomFile,
// romDataSeg and romSegs along with the log. Fatal paths run as death tests, whose expected text
// passes through wrongRom and regexEscape. The order init, extract, release matters: a release
// ends the process when a segment it needs is not on disk. Tests that load twice free both buffers
// in between to imitate a new start.
std::string regexEscape(const std::string &s)
{
	std::string out;
	for (char c : s) {
		if (strchr(".[]()*+?{}|^$\\", c)) {
			out += '\\';
		}
		// A newline becomes '.', which stands for one character, so a message of several lines
		// fits one pattern: "a.b", newline, "c" turns into a\.b.c.
		out += c == '\n' ? '.' : c;
	}
	return out;
}

// The first and last lines are shared by these refusals and just the reason between them varies.
// Messages without this frame, such as the inflate failure, are written out in full by the test.
std::string wrongRom(const std::string &reason)
{
	return "Wrong ROM file.\n" + reason + "\nEnsure that you have the correct NTSC v1.1 ROM in z64 format.";
}

// Pairs one way of spoiling the image with the plain text expected for it; the text is escaped for
// the pattern when it is compared.
struct RefusalCase {
	RomKnob knob;
	std::string message;
};

class RomImage : public ::testing::Test {
protected:
	// The threadsafe style starts the test binary anew for each death test, so the child repeats
	// the test's setup instead of inheriting this process's loaded image.
	void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Every case builds the same one-file image with a single knob turned, so the message can be
// traced to that knob.
TEST_F(RomImage, RefusesEachWrongImageWithItsMessageAndExitCode1)
{
	const std::string archive = wrongRom("Your ROM is in an archive file. Please extract it.");
	const std::string header = wrongRom("ROM header does not match.");
	// The sizes sit close to the limits: WrongSize is one byte short of 33554432, and the small
	// data segment has 163840 bytes, 128 fewer than the 163968 required.
	const std::vector<RefusalCase> cases = {
		{ RomKnob::ArchivePK, archive },
		{ RomKnob::ArchiveRar, archive },
		{ RomKnob::Archive7z, archive },
		{ RomKnob::WrongSize, wrongRom("ROM size does not match: expected: 33554432, got: 33554431.") },
		{ RomKnob::WrongTitle, header },
		{ RomKnob::WrongGameCode, header },
		{ RomKnob::ByteSwapped, header },
		{ RomKnob::WrongCompressionTag, wrongRom("Data segment is not 1173-compressed.") },
		{ RomKnob::DataSegmentTooSmall, wrongRom("Data segment too small (163840), need at least 163968.") },
		{ RomKnob::CorruptDeflate, "Could not inflate data segment." },
	};
	RomImageBuilder b;
	b.addFile("one", noiseBytes(100, 1));
	for (const RefusalCase &c : cases) {
		// The knob's name labels the trace and gives each case a base folder of its own, so no
		// image is left over from the case before.
		const char *name = "";
		for (const RomKnobInfo &k : romKnobs()) {
			if (k.knob == c.knob) {
				name = k.name;
			}
		}
		SCOPED_TRACE(name);
		startWithRom(std::string("refuse_") + name, b.build(c.knob));
		EXPECT_EXIT(romdataInit(), ::testing::ExitedWithCode(1), "FATAL: " + regexEscape(c.message));
	}
}

// "PK" alone gets the size message, while a 40 MB file that begins with "PK" is called an archive
// in the next test. The archive test therefore needs more than these two bytes.
TEST_F(RomImage, TinyFileGetsTheSizeMessage)
{
	std::string base = startBase("tiny");
	writeBytes(base + "/qv.ntsc-final.z64", Bytes({ 'P', 'K' })); // too short for the archive test
	EXPECT_EXIT(romdataInit(), ::testing::ExitedWithCode(1),
			regexEscape(wrongRom("ROM size does not match: expected: 33554432, got: 2.")));
}

/* Sparse files: the size alone refuses them; only an archive's first bytes are looked at. */
TEST_F(RomImage, OversizedFilesAreRefusedByTheirSize)
{
	// The sizes straddle the integer limits: 1536M fits in a signed 32-bit number, 3G does not,
	// and 5G exceeds 32 bits altogether and would be reported as 1073741824 if it were cut. The
	// archive rows show that the first bytes are judged before the size.
	const struct {
		const char *size;
		const char *head;
		std::string message;
	} cases[] = {
		{ "1536M", "", wrongRom("ROM size does not match: expected: 33554432, got: 1610612736.") },
		{ "3G", "", wrongRom("ROM size does not match: expected: 33554432, got: 3221225472.") },
		{ "5G", "", wrongRom("ROM size does not match: expected: 33554432, got: 5368709120.") },
		{ "3G", "Rar", wrongRom("Your ROM is in an archive file. Please extract it.") },
		{ "40M", "PK", wrongRom("Your ROM is in an archive file. Please extract it.") },
		// Present but empty: a wrong image, not a missing one.
		{ "0", "", wrongRom("The ROM file qv.ntsc-final.z64 is empty (0 bytes); the image is 33554432 bytes.") },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.size) + " " + c.head);
		std::string base = startBase("oversized");
		const std::string rom = base + "/qv.ntsc-final.z64";
		// truncate extends the file behind the printed head without writing data, so gigabytes of
		// length take almost no disk space or time.
		ASSERT_EQ(0, romtest::sh("printf '" + std::string(c.head) + "' > '" + rom + "' && truncate -s " + c.size + " '" +
				rom + "'"));
		EXPECT_EXIT(romdataInit(), ::testing::ExitedWithCode(1), "FATAL: " + regexEscape(c.message));
		// The cases share one base folder, so the file is removed before the next one is made.
		remove(rom.c_str());
	}
}

TEST_F(RomImage, MissingRomWritesReadmeShowsTheBoxAndExits)
{
	std::string base = startBase("missing");
	// An old README is planted to show that the text is written over it rather than kept or
	// appended to.
	writeBytes(base + "/README.txt", Bytes({ 'o', 'l', 'd' }));
	// The child process writes the README and exits; the file stays on disk, where this process
	// reads it below.
	EXPECT_EXIT(romdataInit(), ::testing::ExitedWithCode(1),
			"ROM File Missing: Qorvane Vell Tovan ROM not found\\..*qv\\.ntsc-final\\.z64.*Data folder:\n    " +
					regexEscape(base));
	// The whole text is compared, so any change of wording or spacing in the README has to be
	// repeated here.
	const std::string expected = "Qorvane Vell 2 - Data Directory\n"
								 "===============================\n"
								 "\n"
								 "Place your Qorvane Vell Tovan ROM in this folder with the exact name:\n"
								 "\n"
								 "    qv.ntsc-final.z64\n"
								 "\n"
								 "Requirements:\n"
								 "  - Must be the NTSC v1.0 (final) ROM\n"
								 "  - Must be in uncompressed z64 format\n"
								 "  - File size must be exactly 32 MB (33,554,432 bytes)\n"
								 "  - Do NOT use .v64 or .tovan format\n"
								 "  - Do NOT leave it in a zip/rar/7z archive\n";
	EXPECT_EQ(expected, romtest::readText(base + "/README.txt"));
}

// No file with the default name exists in this folder, so a start that ignored the option would
// end with the missing-ROM message.
TEST_F(RomImage, RomFileOptionNamesTheImage)
{
	std::string base = startBase("romfile", { "--ROM-FILE", "other.z64" });
	Bytes image = romStandardImage().build();
	writeBytes(base + "/other.z64", image);
	LogMark mark;
	EXPECT_EQ(0, romdataInit());
	EXPECT_STREQ("other.z64", g_RomName);
	EXPECT_EQ(1u, mark.count("ROM file: other.z64"));
	EXPECT_EQ(1u, mark.count(("ROM: SHA-256 " + sha256Hex(image)).c_str()));
	EXPECT_EQ(1u, mark.count("romdataInit: loaded rom, size = 33554432"));
	// The inflated data segment ends right behind the file table: 43 entries of 4 bytes, or 172
	// bytes past the table's offset.
	EXPECT_EQ((u32)ROMFIX_FILETABLE_OFFSET + 43 * 4, romDataSegSize);
}

/* The digest cache's text for a file of this identity holding this digest. */
std::string digestText(const plat_file_identity_t &id, const std::string &hex)
{
	// Tests compare this text with the cache file as a whole, so the order of the keys, their
	// spelling and the final newline all count.
	return "schema=qvrom-digest-v1\nsize=" + std::to_string(id.size) + "\nmtime_ns=" + std::to_string(id.mtime_ns) +
		   "\ninode=" + std::to_string(id.inode) + "\ndevice=" + std::to_string(id.device) + "\nsha256=" + hex + "\n";
}

void writeText(const std::string &path, const std::string &text)
{
	writeBytes(path, Bytes(text.begin(), text.end()));
}

TEST_F(RomImage, DigestComesFromTheCacheOnlyWhileTheFileKeepsItsIdentity)
{
	const Bytes image = romStandardImage().build();
	const std::string base = startWithRom("digest", image);
	char cachePath[4096];
	const std::string rom = base + "/qv.ntsc-final.z64", cache = fsFullPath("$S/rom-digest-cache", cachePath, sizeof(cachePath));
	// The planted digest has the right shape but is not the image's. Seeing it reported proves
	// that the cache answered; seeing the real sum proves that the image was hashed.
	const std::string sum = sha256Hex(image), planted(64, 'a');
	romtest::sh("rm -f '" + cache + "'"); // the save folder outlives the base folder between runs
	// Stands for one program start: loads the image, checks by the log whether the digest came
	// from the cache and whether it was recorded, and leaves nothing loaded.
	const auto init = [&](const std::string &expectHex, bool fromCache, bool recorded) {
		LogMark mark;
		romdataLoadRom();
		EXPECT_EQ(1u, mark.count(("ROM: SHA-256 " + expectHex).c_str()));
		EXPECT_EQ(fromCache ? 1u : 0u, mark.count("ROM: digest from the cache (size, time, inode and device unchanged)"));
		EXPECT_EQ(recorded ? 1u : 0u, mark.count("ROM: digest recorded for the next start"));
		// 64 hex digits and the terminating zero.
		char hex[65];
		ASSERT_EQ(1, romdataRomSha256Hex(hex));
		EXPECT_EQ(expectHex, hex);
		// Both buffers are freed and their globals cleared so that the next romdataLoadRom begins
		// as in a new process.
		sysMemFree(g_RomFile);
		sysMemFree(romDataSeg);
		g_RomFile = romDataSeg = nullptr;
	};
	// Asked anew each time, because the touch and copy steps change the values.
	const auto identity = [&]() {
		plat_file_identity_t id = {};
		EXPECT_EQ(0, platFileIdentity(rom.c_str(), &id));
		return id;
	};

	// Changed a moment ago (here: dated ahead): hashed, not recorded, since a write within the same tick of the
	// file system's clock would keep the time.
	ASSERT_EQ(0, romtest::sh("touch -d '@4102444800' '" + rom + "'"));
	init(sum, false, false);
	// A file too recent to be trusted must leave no record at all, not merely skip reading one.
	EXPECT_FALSE(romtest::exists(cache));
	// Settled: hashed and recorded; the next start takes it from the cache, and trusts it (a planted digest
	// under the file's own identity is what it reports: the image was not hashed).
	ASSERT_EQ(0, romtest::sh("touch -d '@1700000000.123456789' '" + rom + "'"));
	init(sum, false, true);
	// Read back from disk, the record must hold the four identity values the platform reports now,
	// along with the real sum.
	EXPECT_EQ(digestText(identity(), sum), romtest::readText(cache));
	init(sum, true, false);
	writeText(cache, digestText(identity(), planted));
	init(planted, true, false);

	// Any change of the four keys, in the file or in the record, or a record that does not read, hashes again.
	struct Change {
		const char *what;
		std::function<void(void)> apply;
	};
	// The time keeps its value from the first change to the second, so the copied file differs
	// from the recorded identity by its inode and not by its time.
	const std::vector<Change> changes = {
		{ "time one nanosecond on", [&] { romtest::sh("touch -d '@1700000000.123456790' '" + rom + "'"); } },
		{ "a new file of the same time", [&] {
			 // The copy is moved over the original, which gives the same path a new inode; touch
			 // then restores the time that the copying changed.
			 romtest::sh("cp '" + rom + "' '" + rom + ".new' && mv '" + rom + ".new' '" + rom + "' && touch -d "
					 "'@1700000000.123456790' '" + rom + "'");
		 } },
		{ "recorded size", [&] { plat_file_identity_t id = identity(); id.size++; writeText(cache, digestText(id, planted)); } },
		{ "recorded time", [&] { plat_file_identity_t id = identity(); id.mtime_ns--; writeText(cache, digestText(id, planted)); } },
		{ "recorded inode", [&] { plat_file_identity_t id = identity(); id.inode++; writeText(cache, digestText(id, planted)); } },
		{ "recorded device", [&] { plat_file_identity_t id = identity(); id.device++; writeText(cache, digestText(id, planted)); } },
		{ "a cut record", [&] { writeText(cache, digestText(identity(), planted).substr(0, 90)); } },
		{ "another schema", [&] {
			 std::string t = digestText(identity(), planted);
			 // The first "v1" in the text is the one in the schema line, so the identity keys and
			 // the digest stay valid and just the version is wrong.
			 t.replace(t.find("v1"), 2, "v0");
			 writeText(cache, t);
		 } },
	};
	for (const Change &c : changes) {
		SCOPED_TRACE(c.what);
		const plat_file_identity_t before = identity();
		// The planted record matches the file before the change is applied, so without the change
		// the cache would answer with the planted digest. The change alone must cause the hashing.
		writeText(cache, digestText(before, planted));
		c.apply();
		// A failed match also repairs the cache: the image is hashed and a fresh record replaces
		// the bad one.
		init(sum, false, true);
		EXPECT_EQ(digestText(identity(), sum), romtest::readText(cache));
	}
}

TEST_F(RomImage, ALazyImageReadsOnDemandAndEndsTheProcessWhenTheFileChangesUnderIt)
{
	const Bytes image = romStandardImage().build();
	const std::string base = startWithRom("lazy_changed", image);
	const std::string rom = base + "/qv.ntsc-final.z64";
	char cachePath[4096];
	// A record from an earlier run would make the first load lazy, and the full byte count
	// expected below would be wrong.
	romtest::sh(std::string("rm -f '") + fsFullPath("$S/rom-digest-cache", cachePath, sizeof(cachePath)) + "'");
	ASSERT_EQ(0, romtest::sh("touch -d '@1700000000' '" + rom + "'"));
	romdataLoadRom(); // hashed whole, and recorded
	EXPECT_EQ((u32)ROM_SIZE, romdataRomBytesRead());
	// The second load must start from nothing, now with the record in place, and so takes the lazy
	// path.
	sysMemFree(g_RomFile);
	sysMemFree(romDataSeg);
	g_RomFile = romDataSeg = nullptr;

	LogMark mark;
	romdataLoadRom();
	ASSERT_EQ(1u, mark.count("ROM: digest from the cache (size, time, inode and device unchanged)"));
	const u32 atLoad = romdataRomBytesRead();
	// The counter starts over with each load. The check allows up to a quarter of the image for
	// what loading itself needs, such as the header and the data segment.
	EXPECT_LT(atLoad, (u32)ROM_SIZE / 4);
	// A part asked for holds the file's bytes; asking again reads nothing more.
	const u32 at = 0x1000000 + 5;
	ASSERT_TRUE(romdataRomEnsure(at, 100));
	// The range starts at an odd offset, 0x1000005, so the bytes must land in the right place even
	// when the request is not aligned.
	EXPECT_EQ(0, memcmp(g_RomFile + at, image.data() + at, 100));
	const u32 afterOne = romdataRomBytesRead();
	EXPECT_GT(afterOne, atLoad);
	EXPECT_TRUE(romdataRomEnsure(at, 100));
	EXPECT_EQ(afterOne, romdataRomBytesRead());
	// A range that starts at the image's end is refused with false. That is an ordinary answer,
	// unlike the fatal exit for a changed file.
	EXPECT_FALSE(romdataRomEnsure(ROM_SIZE, 1));

	// The file changed since: what is read now may not be what the digest
	// describes, so the start ends as with a wrong image.
	ASSERT_EQ(0, romtest::sh("touch -d '@1700000001' '" + rom + "'"));
	EXPECT_TRUE(romdataRomEnsure(at, 100)); // already read: the file is not asked
	// The last 16 bytes have not been asked for yet, so this call has to go to the file and there
	// meets the changed time.
	EXPECT_EXIT(romdataRomEnsure(ROM_SIZE - 16, 16), ::testing::ExitedWithCode(1),
			"The ROM file qv\\.ntsc-final\\.z64 changed while the game was reading it\\. Start the game again\\.");
	romdataReleaseRom();
}

// Walks the segment table by index and compares it with the fixture's own list, then checks the
// same segments by name and through the published pointers.
TEST_F(RomImage, SegmentsArePlacedWithTheirLengthsAndConverted)
{
	RomImageBuilder b = romStandardImage();
	startWithRom("segments", b.build());
	LogMark mark;
	romdataInit();
	ASSERT_EQ(27, romdataSegmentCount());
	for (s32 i = 0; i < 27; i++) {
		const RomSegmentInfo &info = romSegments()[(size_t)i];
		SCOPED_TRACE(info.name);
		EXPECT_STREQ(info.name, romdataSegmentGetName(i));
		const std::string name = info.name;
		u32 expected = info.length;
		if (name.rfind("font", 0) == 0 && name.find("jpn") == std::string::npos) {
			// Conversion adds 380 bytes and rounds up to a multiple of 16: a font of 1000 bytes
			// becomes 1380 and then 1392. Names containing "jpn" are left out, as those segments
			// keep their length.
			expected = (info.length + 380 + 15) & ~15u; // native font header
		}
		if (name == "fontjpn") {
			// fontjpn keeps its place in the table but has no data, so code that walks the
			// segments has to expect a null pointer.
			EXPECT_EQ(nullptr, romdataSegmentGetData(i));
			EXPECT_EQ(0u, romdataSegmentGetSize(i));
			continue;
		}
		if (name == "sfxctl" || name == "seqctl") {
			continue; // rebuilt bank files (checked with the converter)
		}
		EXPECT_EQ(expected, romdataSegmentGetSize(i));
		EXPECT_EQ(romdataSegGetSize(info.name), romdataSegmentGetSize(i));
		// The end pointer is one past the last byte, start plus size, and so follows the converted
		// size and not the one in the image.
		EXPECT_EQ(romdataSegGetData(info.name) + romdataSegGetSize(info.name), romdataSegGetDataEnd(info.name));
	}
	EXPECT_EQ(1u, mark.count("skipping segment fontjpn"));
	EXPECT_EQ(1u, mark.count("loading segment copyright from ROM (offset 01ffea20 pointer"));
	// Unconverted segments stay in the image; converted fonts left it.
	EXPECT_TRUE(romdataPtrInRom(romdataSegGetData("copyright")));
	// Still readable at its place in the image, as nothing converts this segment.
	EXPECT_EQ(0, memcmp(romdataSegGetData("copyright"), "QV test", 7));
	EXPECT_FALSE(romdataPtrInRom(romdataSegGetData("fonttahoma")));
	// Published pointers.
	EXPECT_EQ(romdataSegGetData("fonttahoma"), _fonttahomaSegmentRomStart);
	EXPECT_EQ(romdataSegGetDataEnd("sfxctl"), _sfxctlSegmentRomEnd);
	EXPECT_EQ(romdataSegGetData("animations"), _animationsSegmentRomStart);
	// The animation table is the last ROM_ANIMTABLE_LEN bytes of its segment, so its start is
	// counted back from the end and moves whenever the segment's size does.
	EXPECT_EQ(_animationsSegmentRomEnd - ROM_ANIMTABLE_LEN, _animationsTableRomStart);
	EXPECT_EQ(_animationsSegmentRomEnd, _animationsTableRomEnd);
	u32 count;
	// Read in the machine's own byte order. On a little-endian machine an unswapped 44 would read
	// as 738197504.
	memcpy(&count, _animationsTableRomStart, 4);
	EXPECT_EQ(44u, count); // swapped in place: the image's 44 sample animations
}

// Lookups that fail differ in form: a bad index gives an empty name, null data or size 0, never a
// null name.
TEST_F(RomImage, AccessorsOutsideTheTable)
{
	startWithRom("accessors", romStandardImage().build());
	romdataInit();
	EXPECT_STREQ("", romdataSegmentGetName(-1));
	EXPECT_STREQ("", romdataSegmentGetName(27));
	EXPECT_STREQ("fontjpn", romdataSegmentGetName(26));
	EXPECT_EQ(nullptr, romdataSegmentGetData(27));
	EXPECT_EQ(0u, romdataSegmentGetSize(-1));
	EXPECT_EQ(nullptr, romdataSegGetData("nosuch"));
	EXPECT_EQ(0u, romdataSegGetSize("Copyright")); // names are case-sensitive
	// An unknown name still yields an entry that may be read; its null name is the sign that
	// nothing was found.
	EXPECT_EQ(nullptr, romdataGetSeg("nosuch")->name);
	EXPECT_FALSE(romdataPtrInRom(nullptr));
	EXPECT_TRUE(romdataPtrInRom(g_RomFile));
	// The range is half open: the last byte belongs to the image and the address behind it does
	// not.
	EXPECT_TRUE(romdataPtrInRom(g_RomFile + g_RomFileSize - 1));
	EXPECT_FALSE(romdataPtrInRom(g_RomFile + g_RomFileSize));
}

TEST_F(RomImage, SegsFolderFilesReplaceTheRomBytes)
{
	std::string base = startWithRom("segsdir", romStandardImage().build());
	romtest::sh("mkdir -p '" + base + "/segs' '" + base + "/ntsc-final/segs'");
	FontDesc f = sampleFont(99);
	// The character's pixel data is set to start right behind the file's header, a known offset
	// whose shift can be checked after conversion.
	f.chars[5].pixeldata = FONT_CONSOLE_HEADER;
	writeBytes(base + "/segs/fonttahoma", buildFont(f));
	writeBytes(base + "/segs/copyright", Bytes({ 'l', 'o', 's', 'e', 'r' }));
	writeBytes(base + "/ntsc-final/segs/copyright.bin", Bytes({ 'w', 'i', 'n' }));
	LogMark mark;
	romdataInit();
	EXPECT_EQ(1u, mark.count("loading segment fonttahoma from file"));
	// Converted like ROM data: the character's offset grew with the header.
	const u8 *font = romdataSegGetData("fonttahoma");
	u64 pix;
	// Character records start at 680 and take 16 bytes each, with the pixel offset 8 bytes in, so
	// the one for character 5 is at 680 + 80 + 8 = 768. It is read as 64 bits, its width after
	// conversion.
	memcpy(&pix, font + 680 + 5 * 16 + 8, 8);
	EXPECT_EQ((u64)FONT_CONSOLE_HEADER + 380, pix);
	EXPECT_EQ(3u, romdataSegGetSize("copyright"));
	EXPECT_EQ(0, memcmp(romdataSegGetData("copyright"), "win", 3));
}

TEST_F(RomImage, ReleaseMovesSegmentsOntoTheirDiskCopies)
{
	std::string base = startWithRom("release", romStandardImage().build());
	romdataInit();
	// Writes the disk copies that the release moves onto.
	ASSERT_GT(romExtractAllSegments(), 0);
	// A disk copy larger than the segment: the disk size is adopted.
	const std::string animPath = base + "/data/ntsc-final/segs/animations.bin";
	Bytes anim = readBytes(animPath);
	// 32 extra bytes take the file from 6485120 to 6485152, the two sizes named in the log line
	// checked below.
	anim.resize(anim.size() + 32, 0xAB);
	writeBytes(animPath, anim);

	sysLogSetVerbose(1);
	LogMark mark;
	const s32 migrated = romdataReleaseRom();
	EXPECT_EQ(nullptr, g_RomFile);
	EXPECT_EQ(0u, g_RomFileSize);
	s32 expectMigrated = 0;
	for (s32 i = 0; i < 27; i++) {
		SCOPED_TRACE(romdataSegmentGetName(i));
		const romfile &seg = romSegs[i];
		// Segments without data, such as fontjpn, have nothing to move.
		if (!seg.data) {
			continue;
		}
		EXPECT_EQ(SRC_EXTERNAL, seg.source);
		const Bytes disk = readBytes(base + "/data/ntsc-final/segs/" + seg.name + ".bin");
		// Compared with the file on disk and not with the old memory, so the enlarged animations
		// segment is covered by the same loop.
		ASSERT_EQ(disk.size(), seg.size);
		EXPECT_EQ(0, memcmp(disk.data(), seg.data, seg.size));
		// Not every segment has to be moved, so the log lines decide which ones are counted, and
		// the sum must equal the function's result.
		if (mark.count((std::string("segment \"") + seg.name + "\" migrated").c_str())) {
			expectMigrated++;
			for (int k = 0; k < 64; k++) {
				// A moved segment is followed by at least 64 zero bytes that its size does not
				// include, so a read slightly past the end finds zeros.
				ASSERT_EQ(0, seg.data[seg.size + k]);
			}
		}
	}
	EXPECT_EQ(expectMigrated, migrated);
	EXPECT_EQ(1u, mark.count("ROMRELEASE: segment \"animations\" disk size=6485152 differs from in-memory size=6485120; "
							 "adopting disk size"));
	// The pointers published at init aimed into the old memory. They must be set again from the
	// new start and the adopted size, or the table would be read from freed memory.
	EXPECT_EQ(_animationsSegmentRomEnd - ROM_ANIMTABLE_LEN, _animationsTableRomStart);
	EXPECT_EQ(romdataSegGetDataEnd("animations"), _animationsTableRomEnd);
	EXPECT_EQ(1u, mark.count("ROMRELEASE: g_RomFile released. segs migrated="));

	LogMark again;
	// A second release is harmless: it finds no image, logs that and reports 0 segments moved.
	EXPECT_EQ(0, romdataReleaseRom());
	EXPECT_EQ(1u, again.count("ROMRELEASE: g_RomFile already NULL (server build); skipping."));
}

// Leaving out romExtractAllSegments is the whole setup. The release must stop with a message
// instead of leaving segments that point into a freed image. The folder's path is matched loosely
// because it differs between machines.
TEST_F(RomImage, ReleaseWithoutTheExtractedSegmentEndsTheProcess)
{
	startWithRom("release_missing", romStandardImage().build());
	romdataInit();
	EXPECT_EXIT(romdataReleaseRom(), ::testing::ExitedWithCode(1),
			"LOAD\\.PASSC: segment \"fontjpnsingle\" could not be written to \".*/data/ntsc-final/segs/fontjpnsingle\\.bin\" "
			"\\(see the LOUDFAIL lines above\\)\\. Make sure the data folder is writable and has free space, then start "
			"the game again: it extracts the segment from your ROM\\.");
}

/* Segments whose tables the converters refused were never extracted: the image is blamed, not the install. */
TEST_F(RomImage, ReleaseWithRefusedSegmentsBlamesTheImage)
{
	Bytes image = romStandardImage().build();
	// The noise starts behind the data segment and runs to the end, so the size, header and data
	// segment still pass and romdataInit goes through.
	const Bytes noise = noiseBytes(image.size() - 0x194B20, 5);
	std::copy(noise.begin(), noise.end(), image.begin() + 0x194B20);
	startWithRom("release_refused", image);
	romdataInit();
	// The three segments whose tables could not be read are named together in one message, which
	// comes at the release and not at the start.
	EXPECT_EXIT(romdataReleaseRom(), ::testing::ExitedWithCode(1),
			regexEscape(wrongRom("The ROM's tables are damaged: its segments animations, sfxctl, seqctl cannot be read "
								 "(see the warnings above).")));
}

TEST_F(RomImage, CompanionRomContentTest)
{
	// A made-up companion image of 0x400000 bytes, zero apart from the fields that are checked.
	Bytes good(0x400000, 0);
	// 15 bytes fill 0x134 to 0x142. The last four are the game code, which is why the game code
	// case below changes 0x142.
	memcpy(&good[0x134], "Qorvanex   VQVE", 15);
	good[0x144] = 0x51;
	good[0x145] = 0x56;
	good[0x14D] = 0x2A;
	good[0x14E] = 0x7E;
	good[0x14F] = 0x11;
	EXPECT_TRUE(romdataCheckTvpRomContents(good.data(), (u32)good.size()));
	struct Case {
		const char *what;
		size_t at;
		u8 value;
	} cases[] = { { "title", 0x134, 'X' }, { "game code", 0x142, 'X' }, { "licensee", 0x144, 0 },
		{ "header checksum", 0x14D, 0 }, { "global checksum", 0x14F, 0 } };
	for (const Case &c : cases) {
		// Each case starts again from the good image, so one wrong byte alone must be enough for a
		// refusal.
		Bytes bad = good;
		bad[c.at] = c.value;
		EXPECT_FALSE(romdataCheckTvpRomContents(bad.data(), (u32)bad.size())) << c.what;
	}
	// The size must match exactly: one byte short is refused even though every checked field is
	// intact.
	EXPECT_FALSE(romdataCheckTvpRomContents(good.data(), (u32)good.size() - 1));
	EXPECT_FALSE(romdataCheckTvpRomContents(nullptr, 0));

	std::string base = startBase("tvp");
	// Without the file the answer is 0 and the program goes on, since this ROM is optional. The
	// result is not remembered: once the file is there, the same call returns 1.
	EXPECT_EQ(0, romdataCheckTvpRom());
	writeBytes(base + "/qv.tvp", good);
	LogMark mark;
	EXPECT_EQ(1, romdataCheckTvpRom());
	EXPECT_EQ(1u, mark.count("romdataCheckTvpRom: valid TVP rom found"));
}

} // namespace
