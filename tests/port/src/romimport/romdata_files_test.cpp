// The file table and file loading: the table read as an independent python
// lister reads it, invalid numbers, the source order (loose files with the
// solo flag, extracted copies, the image), patches, estimated sizes, names,
// a table entry outside the image, and the missing source after release.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <sstream>
#include <string>

#include "log_fixture.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport_svc.h"
#include "romimport_test_util.h"

using namespace qvtest;
using romtest::startBase;
using romtest::startWithRom;

namespace {

// Checks how a file number becomes bytes, a size and a name. Apart from the plain size arithmetic,
// a test builds an image, starts a base folder around it, often drops loose or extracted files
// beside it, and calls romdataInit, which fills the global fileSlots from the image's table. A
// load resolves a slot and later calls answer from that slot, so a changed flag or file shows only
// after the slot is freed or reset. Tests that release the image extract the segments first,
// because romdataReleaseRom needs their disk copies. LogMark counts the lines logged since it was
// made, which tells which source answered.
Bytes inflateRaw(const Bytes &in, size_t outLen)
{
	Bytes out(outLen);
	z_stream zs;
	// zlib reads zalloc, zfree and opaque during init; zeroed, they select its own allocator.
	memset(&zs, 0, sizeof(zs));
	// Negative window bits mean a bare deflate stream with a 32 KB window: no zlib header and no
	// checksum at the end.
	inflateInit2(&zs, -15);
	zs.next_in = (Bytef *)in.data();
	zs.avail_in = (uInt)in.size();
	zs.next_out = out.data();
	zs.avail_out = (uInt)out.size();
	// Z_FINISH does the whole job in one call, which works because the output buffer already has
	// the full inflated length.
	inflate(&zs, Z_FINISH);
	inflateEnd(&zs);
	return out;
}

/* Rewrites entry i of the image's file table. */
void patchTableEntry(Bytes &image, u32 i, u32 value)
{
	const size_t at = ROMFIX_DATASEG_OFFSET;
	// Bytes 2 to 4 of the segment hold the inflated length, big-endian, and the stream starts at
	// byte 5. For example 02 80 80 gives 0x28080, or 163968 bytes.
	const u32 len = (u32)image[at + 2] << 16 | (u32)image[at + 3] << 8 | image[at + 4];
	// The slice may run past the end of the stream: inflate stops at the stream's own end marker,
	// so the bytes behind it are not looked at.
	Bytes seg = inflateRaw(Bytes(image.begin() + at + 5, image.begin() + 0x194B20), len);
	// Entries are 4 bytes wide and big-endian, so entry 2 lies 8 bytes into the table.
	putBE32(seg, ROMFIX_FILETABLE_OFFSET + 4 * i, value);
	Bytes packed = compress1173(seg);
	// The repacked segment, header included, overwrites the old one in place. The image keeps its
	// length, so the size check in romdataInit still passes.
	std::copy(packed.begin(), packed.end(), image.begin() + at);
}

// The lister reads the same image file from disk in a separate program, so a misreading in the C
// code cannot hide by appearing on both sides of the comparison.
TEST(RomFiles, TableMatchesTheIndependentLister)
{
	RomImageBuilder b = romStandardImage();
	Bytes image = b.build();
	std::string base = startWithRom("lister", image);
	romdataInit();
	std::string out;
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/rom_list.py' '" + base +
			"/qv.ntsc-final.z64'", &out)) << out;
	std::istringstream lines(out);
	std::string line;
	int listed = 0;
	while (std::getline(lines, line)) {
		// One line per file, with tabs between number, hex offset, size, digest and name. The name
		// takes the rest of the line.
		std::istringstream f(line);
		std::string num, off, size, sha, name;
		std::getline(f, num, '\t');
		std::getline(f, off, '\t');
		std::getline(f, size, '\t');
		std::getline(f, sha, '\t');
		std::getline(f, name);
		const s32 n = std::stoi(num);
		SCOPED_TRACE(line);
		u32 romSize = 0;
		const u8 *data = romdataFileGetRomData(n, &romSize);
		ASSERT_NE(nullptr, data);
		// File data is a pointer into the loaded image, so its distance from g_RomFile is the
		// file's offset.
		EXPECT_EQ(std::stoul(off, nullptr, 16), (unsigned long)(data - g_RomFile));
		EXPECT_EQ(std::stoul(size), romSize);
		EXPECT_EQ(sha, sha256Hex(Bytes(data, data + romSize)));
		EXPECT_EQ(name, romdataFileGetName(n));
		EXPECT_EQ((s32)romSize, romdataFileGetSize(n));
		listed++;
	}
	// Without this count an empty listing would skip the loop and pass.
	EXPECT_EQ(39, listed); // 40 files, one empty
	EXPECT_EQ(nullptr, romdataFileGetRomData(8, nullptr)); // the empty file
	EXPECT_STREQ("Zempty", romdataFileGetName(8));
	EXPECT_EQ(nullptr, romdataFileGetRomData(41, nullptr)); // the name table itself
	// Names are known for numbers that have no bytes in this image too; 0 and 2048 lie outside the
	// range and have none.
	EXPECT_STREQ("Czozevo2Z", romdataFileGetName(2015));
	EXPECT_EQ(nullptr, romdataFileGetName(0));
	EXPECT_EQ(nullptr, romdataFileGetName(2048));
}

// The load, size, preprocess and free calls each check the number themselves and log under their
// own prefix; the free call's line begins with fsFileFree.
TEST(RomFiles, InvalidNumbersAreRefusedWithALogLine)
{
	startWithRom("invalid", romStandardImage().build());
	romdataInit();
	for (s32 n : { 0, 2048, -1 }) {
		SCOPED_TRACE(n);
		// A fresh mark for each number keeps the expected count at one line per call.
		LogMark mark;
		// 77 is a marker: a refused number must leave the caller's size untouched, so callers
		// cannot rely on it being cleared.
		u32 size = 77;
		EXPECT_EQ(nullptr, romdataFileLoad(n, &size));
		EXPECT_EQ(77u, size);
		EXPECT_EQ(-1, romdataFileGetSize(n));
		u8 buf[4] = { 1, 2, 3, 4 };
		romdataFilePreprocess(n, LOADTYPE_LANG, buf, 4, &size);
		romdataFileFree(n);
		const std::string num = std::to_string(n);
		EXPECT_EQ(1u, mark.count(("romdataFileLoad: invalid file num " + num).c_str()));
		EXPECT_EQ(1u, mark.count(("romdataFileGetSize: invalid file num " + num).c_str()));
		EXPECT_EQ(1u, mark.count(("romdataFilePreprocess: invalid file num " + num).c_str()));
		EXPECT_EQ(1u, mark.count(("fsFileFree: invalid file num " + num).c_str()));
	}
}

// File 1 has a loose copy, file 11 just an extracted one, and file 10 an empty loose one, so the
// three loads end at three different sources.
TEST(RomFiles, SourcesInOrderLooseFileThenExtractedCopyThenTheImage)
{
	RomImageBuilder b = romStandardImage();
	std::string base = startWithRom("sources", b.build());
	romtest::sh("mkdir -p '" + base + "/files' '" + base + "/data/ntsc-final/files'");
	writeBytes(base + "/files/Ztitle", Bytes({ 'l', 'o', 'o', 's', 'e' }));
	writeBytes(base + "/files/Czozevo2Z", Bytes({ 'z' }));
	writeBytes(base + "/files/Zfile10", Bytes()); // empty: falls through
	// Extracted copies carry a .bin suffix after the file's name; loose files use the bare name.
	writeBytes(base + "/data/ntsc-final/files/Zfile11.bin", Bytes({ 'd', 'i', 's', 'k' }));
	romdataInit();

	sysLogSetVerbose(1);
	LogMark mark;
	u32 size = 0;
	const u8 *loose = romdataFileLoad(1, &size);
	ASSERT_EQ(5u, size);
	EXPECT_EQ(0, memcmp(loose, "loose", 5));
	EXPECT_EQ(SRC_EXTERNAL, fileSlots[1].source);
	EXPECT_EQ(1u, mark.count("file 1 (Ztitle) loaded externally"));

	const u8 *disk = romdataFileLoad(11, &size);
	ASSERT_EQ(4u, size);
	EXPECT_EQ(0, memcmp(disk, "disk", 4));
	EXPECT_EQ(1u, mark.count("file 11 (Zfile11) loaded from per-romid disk \"data/ntsc-final/files/Zfile11.bin\""));

	// The empty loose file counts as absent and there is no extracted copy, so the load ends at
	// the image and logs that fallback loudly.
	const u8 *rom = romdataFileLoad(10, &size);
	EXPECT_TRUE(romdataPtrInRom(rom));
	EXPECT_EQ(SRC_ROM, fileSlots[10].source);
	EXPECT_EQ(1u, mark.count("LOUDFAIL.FALLBACK: file 10 (Zfile10) extracted cache missing -> raw ROM re-read"));
	EXPECT_EQ(1u, mark.count("CATALOG: file 10 → base (not cataloged)"));

	// A resolved slot answers without looking again.
	LogMark again;
	EXPECT_EQ(rom, romdataFileLoad(10, &size));
	EXPECT_EQ(0u, again.lines().size());

	// Freeing unresolves: the next load looks again.
	romdataFileFree(1);
	EXPECT_EQ(SRC_UNLOADED, fileSlots[1].source);
	EXPECT_EQ(nullptr, fileSlots[1].data);
	romdataFileFree(10);
	// Freeing a slot that points into the image does not clear the pointer, while the loose file's
	// slot above goes back to null.
	EXPECT_EQ(rom, fileSlots[10].data); // the image pointer stays
}

TEST(RomFiles, TheSoloFlagIgnoresLooseFilesButTwoOfThem)
{
	std::string base = startWithRom("solo", romStandardImage().build());
	romtest::sh("mkdir -p '" + base + "/files'");
	writeBytes(base + "/files/Czozevo2Z", Bytes({ 'z' }));
	writeBytes(base + "/files/Chalvard2Z", Bytes({ 'c' }));
	writeBytes(base + "/files/Ztitle", Bytes({ 't' }));
	romdataInit();
	// The flag is read when a slot is resolved, so it has to be set before the first load of these
	// files.
	g_NotLoadMod = 1;
	u32 size = 0;
	const u8 *p = romdataFileLoad(2015, &size);
	ASSERT_NE(nullptr, p);
	EXPECT_EQ('z', p[0]);
	// The null proves that Chalvard2Z was skipped: the image holds nothing for 2014, so the loose
	// 'c' would have been the only possible answer.
	EXPECT_EQ(nullptr, romdataFileLoad(2014, &size)); // loose file ignored, no ROM data
	EXPECT_TRUE(romdataPtrInRom(romdataFileLoad(1, &size)));
	// 2016 has no loose file: null, and the slot stays resolved until freed.
	EXPECT_EQ(nullptr, romdataFileGetData(2016));
	// A lookup that found nothing still marks the slot as resolved from the image, so null data
	// does not mean an unloaded slot.
	EXPECT_EQ(SRC_ROM, fileSlots[2016].source);
	EXPECT_EQ(-1, romdataFileGetSize(2016));
	g_NotLoadMod = 0;
	// Clearing the flag is not enough: slot 2014 was resolved while it was set and would go on
	// answering null. Freeing it makes the next load look again.
	romdataFileFree(2014);
	p = romdataFileLoad(2014, &size);
	ASSERT_NE(nullptr, p);
	EXPECT_EQ('c', p[0]);
}

// Joined to the files folder, the name "../escape" would reach the one-byte file in the base
// folder. Getting 64 bytes from the image shows that the path was not followed.
TEST(RomFiles, LooseFileNamesFromTheRomStayInsideTheFilesFolder)
{
	RomImageBuilder b;
	b.addFile("../escape", noiseBytes(64, 3));
	std::string base = startWithRom("escape", b.build());
	writeBytes(base + "/escape", Bytes({ 'x' }));
	// The folder must exist, or files/../escape could not be opened anyway and the test would
	// prove nothing.
	romtest::sh("mkdir -p '" + base + "/files'");
	romdataInit();
	u32 size = 0;
	EXPECT_TRUE(romdataPtrInRom(romdataFileLoad(1, &size)));
	EXPECT_EQ(64u, size);
}

TEST(RomFiles, PatchesApplyToRomBytesButNotToLooseFiles)
{
	RomImageBuilder b;
	// 314 filler files come first so that Usetup gets number 315, the number under which the
	// patches are logged.
	b.addNoiseFiles(314, 16, 16, 5);
	// 0x9400 bytes are enough to reach past both patched offsets, the higher being 0x92B0.
	Bytes setup = noiseBytes(0x9400, 315);
	// The test plants 0x6C at both offsets and expects the patch to turn it into 0x99, so either
	// value tells whether the patch ran.
	setup[0x92A2] = 0x6C;
	setup[0x92B0] = 0x6C;
	b.addFile("Usetup", setup);
	std::string base = startWithRom("patches", b.build());
	romdataInit();

	// Works on a copy, since preprocessing changes its buffer in place and the image must keep the
	// unpatched bytes. Whether patches apply depends on the source recorded in slot 315 at that
	// moment, not on the pointer passed in.
	auto convert = [&](const u8 *src, u32 size) {
		Bytes buf(romdataFileGetEstimatedSize(size, LOADTYPE_SETUP));
		memcpy(buf.data(), src, size);
		u32 out = 0;
		romdataFilePreprocess(315, LOADTYPE_SETUP, buf.data(), size, &out);
		// Noise is no setup file: the converter refuses it and leaves the patched bytes in place.
		EXPECT_EQ(0u, out);
		return buf;
	};
	LogMark mark;
	u32 size = 0;
	const u8 *rom = romdataFileLoad(315, &size);
	Bytes fromRom = convert(rom, size);
	EXPECT_EQ(0x99, fromRom[0x92A2]);
	EXPECT_EQ(0x99, fromRom[0x92B0]);
	EXPECT_EQ(1u, mark.count("file 315 (Usetup) patched at offset 0x92a2"));
	EXPECT_EQ(1u, mark.count("file 315 (Usetup) patched at offset 0x92b0"));
	// Already patched bytes are left alone.
	Bytes twice = convert(fromRom.data(), size);
	EXPECT_EQ(0x99, twice[0x92A2]);

	// The slot still points at the image; without the free, the new loose file would not be
	// noticed.
	romdataFileFree(315);
	romtest::sh("mkdir -p '" + base + "/files'");
	// The loose copy holds the same unpatched bytes as the image, so the source is the one thing
	// that differs between the two conversions.
	writeBytes(base + "/files/Usetup", setup);
	const u8 *loose = romdataFileLoad(315, &size);
	Bytes fromLoose = convert(loose, size);
	EXPECT_EQ(0x6C, fromLoose[0x92A2]);
	EXPECT_EQ(0x6C, fromLoose[0x92B0]);
}

// The estimate is the buffer size a caller allocates before converting in place, so it must leave
// room for growth: 1000 bytes of type 3 need 1300.
TEST(RomFiles, EstimatedSizesByLoadType)
{
	const struct {
		u32 type;
		u32 expected;
	} cases[] = { { 1, 1100 }, { 2, 1100 }, { 3, 1300 }, { 4, 1500 }, { 5, 1700 }, { 6, 1700 }, { 7, 1700 } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.expected, romdataFileGetEstimatedSize(1000, c.type)) << c.type;
	}
	LogMark mark;
	// A type without a growth rule gets the size back unchanged; type 9 also logs a line.
	EXPECT_EQ(1000u, romdataFileGetEstimatedSize(1000, 9));
	EXPECT_EQ(1000u, romdataFileGetEstimatedSize(1000, 0));
	EXPECT_EQ(1u, mark.count("romdataFileGetEstimatedSize: wrong loadtype 9"));
	// Grown the way 1000 grows to 1700, this size no longer fits in 32 bits. A wrapped result
	// would be small and the caller's buffer far too short.
	EXPECT_GE(romdataFileGetEstimatedSize(0xFFFFFFF0u, 6), 0xFFFFFF00u); // no wrap
}

// Files are numbered from 1 in the order added, so "Aa" is 1 and the two "dup" files are 2 and 3;
// the search returns 2.
TEST(RomFiles, NumForNameFindsTheLowestNumber)
{
	RomImageBuilder b;
	b.addFile("Aa", noiseBytes(8, 1));
	b.addFile("dup", noiseBytes(8, 2));
	b.addFile("dup", noiseBytes(8, 3));
	startWithRom("names", b.build());
	romdataInit();
	EXPECT_EQ(2, romdataFileGetNumForName("dup"));
	EXPECT_EQ(1, romdataFileGetNumForName("Aa"));
	// The comparison is case-sensitive, and an empty or null name gives -1 instead of matching an
	// unnamed slot.
	EXPECT_EQ(-1, romdataFileGetNumForName("aa"));
	EXPECT_EQ(-1, romdataFileGetNumForName(""));
	EXPECT_EQ(-1, romdataFileGetNumForName(nullptr));
	EXPECT_EQ(2016, romdataFileGetNumForName("Ghand_zudedoZ"));
}

// A file's size is the next entry minus its own. With entries 0x1FFFFF0 and 0x2000100, file 2 gets
// 0x110, or 272 bytes, and ends 256 bytes past the 0x2000000-byte image. Moving entry 2 also
// stretches file 1, which still ends inside.
TEST(RomFiles, TableEntriesOutsideTheImageGiveNoData)
{
	RomImageBuilder b;
	b.addFile("one", noiseBytes(32, 1));
	b.addFile("two", noiseBytes(32, 2));
	b.addFile("three", noiseBytes(32, 3));
	Bytes image = b.build();
	patchTableEntry(image, 2, 0x1FFFFF0); // file 2 runs past the end
	patchTableEntry(image, 3, 0x2000100); // file 3 starts past the end (and ends before it begins)
	startWithRom("outside", image);
	// The mark is set before romdataInit because the range check logs while the table is read.
	LogMark mark;
	romdataInit();
	EXPECT_EQ(1u, mark.count("romdataInitFiles: file 2 (offset 0x1fffff0, size 272) lies outside the ROM image"));
	EXPECT_EQ(nullptr, romdataFileGetRomData(2, nullptr));
	EXPECT_EQ(nullptr, romdataFileGetRomData(3, nullptr));
	u32 size = 0;
	EXPECT_NE(nullptr, romdataFileGetRomData(1, &size)); // long, but inside the image
	EXPECT_EQ(0x1FFFFF0u - ROMFIX_FREE_START, size);
	// A refused range costs the file its bytes but not its name.
	EXPECT_STREQ("three", romdataFileGetName(3));
}

// Unlike freeing a loose file, which leaves a null pointer, a reset points the slot back at its
// bytes in the image while marking it unloaded.
TEST(RomFiles, ResetReturnsASlotToTheTable)
{
	std::string base = startWithRom("reset", romStandardImage().build());
	romtest::sh("mkdir -p '" + base + "/files'");
	writeBytes(base + "/files/Zfile10", Bytes({ 'l' }));
	romdataInit();
	u32 size = 0;
	romdataFileLoad(10, &size);
	ASSERT_EQ(SRC_EXTERNAL, fileSlots[10].source);
	romdataResetFile(10);
	EXPECT_EQ(SRC_UNLOADED, fileSlots[10].source);
	EXPECT_TRUE(romdataPtrInRom(fileSlots[10].data));
	EXPECT_EQ(romdataFileGetRomData(10, nullptr), fileSlots[10].data);
	romdataFileFreeForSolo(); // slots 9, 10, 11 … reset; nothing leaks or crashes
	EXPECT_EQ(SRC_UNLOADED, fileSlots[9].source);
}

/*
 * Presence answers what an optional load would find, from the same sources in the same order, without reading a
 * file, resolving a slot or writing a log line: before and after the image's release.
 */
TEST(RomFiles, PresenceAnswersAsTheOptionalLoadWithoutLoadingOrLogging)
{
	std::string base = startWithRom("presence", romStandardImage().build());
	romtest::sh("mkdir -p '" + base + "/files' '" + base + "/data/ntsc-final/files'");
	writeBytes(base + "/files/Ztitle", Bytes({ 'l' }));
	writeBytes(base + "/files/Zfile10", Bytes()); // empty: the image's bytes answer
	romdataInit();
	// One number per situation: a loose file, an empty loose file, two files held by the image,
	// three numbers out of range, and one with no bytes at all.
	const s32 nums[] = { 1, 10, 11, 12, 0, -3, ROM_NUM_FILESLOTS, 2014 };
	// Asks for presence first, while the slot is unresolved, and then compares the answer with a
	// real optional load. The other order would test just the resolved slot.
	const auto check = [&](const char *when) {
		for (s32 n : nums) {
			SCOPED_TRACE(std::string(when) + " file " + std::to_string(n));
			LogMark mark;
			const s32 present = romdataFileIsPresent(n);
			EXPECT_EQ(0u, mark.lines().size());
			if (n >= 1 && n < ROM_NUM_FILESLOTS) {
				EXPECT_EQ(SRC_UNLOADED, fileSlots[n].source);
			}
			u32 size = 0;
			// Numbers out of range stop at the comparisons and never reach the load; for them
			// presence must be 0. A load of zero bytes counts as not found.
			const bool found = n >= 1 && n < ROM_NUM_FILESLOTS && romdataFileLoadIfPresent(n, &size) && size > 0;
			EXPECT_EQ(found ? 1 : 0, present);
			if (n >= 1 && n < ROM_NUM_FILESLOTS) {
				EXPECT_EQ(present, romdataFileIsPresent(n)) << "a resolved slot answers alike";
				// Frees the slot so that the second round, after the release, starts unresolved
				// again.
				romdataFileFree(n);
			}
		}
	};
	check("with the image");
	EXPECT_EQ(1, romdataFileIsPresent(1));
	EXPECT_EQ(1, romdataFileIsPresent(12));
	EXPECT_EQ(0, romdataFileIsPresent(2014)); // a file the table does not give, with no loose copy

	// Must come before the release, which ends the process if a segment has no copy on disk.
	ASSERT_GT(romExtractAllSegments(), 0);
	romdataReleaseRom();
	// Extraction covers segments, not files, so file 11 has a source after the release just
	// because this copy is written. File 12 had the image alone and is now absent.
	writeBytes(base + "/data/ntsc-final/files/Zfile11.bin", Bytes({ 'd' }));
	check("after the release");
	EXPECT_EQ(1, romdataFileIsPresent(1));
	EXPECT_EQ(1, romdataFileIsPresent(11));
	EXPECT_EQ(0, romdataFileIsPresent(12));
}

TEST(RomFiles, AFileWithoutSourceAfterTheReleaseEndsTheProcess)
{
	// In this style the child runs the test again from its start, so the setup below is repeated
	// there before the exit is checked.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	startWithRom("nosource", romStandardImage().build());
	romdataInit();
	ASSERT_GT(romExtractAllSegments(), 0);
	romdataReleaseRom();
	// File 12 has neither a loose nor an extracted copy, and its last source, the image, is gone.
	// A required load then ends the process instead of returning null.
	EXPECT_EXIT(romdataFileLoad(12, nullptr), ::testing::ExitedWithCode(1),
			"LOAD\\.PASSC: file 12 \\(Zfile12\\) has no source -- g_RomFile released, no override, no per-romid disk "
			"file\\.  Reinstall data/ntsc-final/files/\\.");
}

/*
 * A file the caller can go on without is refused instead: one warning names it, later tries answer null without
 * looking or logging again, a required load of it still ends the process, and a reset slot looks afresh.
 */
TEST(RomFiles, AnOptionalFileWithoutSourceAfterTheReleaseIsRefusedWithOneWarning)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	startWithRom("nosource_optional", romStandardImage().build());
	romdataInit();
	ASSERT_GT(romExtractAllSegments(), 0);
	romdataReleaseRom();
	LogMark mark;
	// 7 is a marker: an optional load that is refused sets the size to 0, whereas an invalid
	// number leaves it alone.
	u32 size = 7;
	EXPECT_EQ(nullptr, romdataFileLoadIfPresent(12, &size));
	EXPECT_EQ(0u, size);
	EXPECT_EQ(1u, mark.count("LOAD.PASSC: file 12 (Zfile12) has no source -- refused; reinstall "
		"data/ntsc-final/files/ to have it."));
	LogMark again;
	// The refusal is remembered in the slot, so a caller may ask again and again without filling
	// the log.
	EXPECT_EQ(nullptr, romdataFileLoadIfPresent(12, &size));
	EXPECT_EQ(0u, again.lines().size());
	// A remembered refusal does not soften a required load. The exit happens in a child process,
	// so the slot here is unchanged afterwards.
	EXPECT_EXIT(romdataFileLoad(12, nullptr), ::testing::ExitedWithCode(1),
		"LOAD\\.PASSC: file 12 \\(Zfile12\\) has no source -- g_RomFile released");
	// Freeing forgets the refusal, which lets a file that was put back be found without a restart.
	romdataFileFree(12);
	EXPECT_EQ(SRC_UNLOADED, fileSlots[12].source);
}

} // namespace
