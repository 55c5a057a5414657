// The file table: the inflated-size estimate and the buffers it sizes, the
// gap a compressed file needs in the caller's buffer, raw copies, refused
// numbers and methods, the pool release, and the size setters.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "boot.h"
#include "game/file.h"
#include "lib/memp.h"
#include "log_fixture.h"
#include "romdata.h"
#include "romimport/romimport_test_util.h"

using namespace qvtest;

namespace {

// The numbers are what the ROM builder returned for the added files, and the tests pass them to
// the file functions. The byte vectors keep the contents, so a loaded buffer can be compared with
// what went in.
struct FileImage {
	int est = 0;      // 1000 bytes of a setup-like block, compressed
	int noise = 0;    // 100 bytes of noise, compressed (barely shrinks)
	int raw = 0;      // 200 bytes stored as they are
	// Both forms of the noise file are kept: an ordinary load must give noisePlain, while a load
	// with size 0 must give noiseStored.
	Bytes noiseStored;
	Bytes noisePlain;
	Bytes rawBytes;
};

class FileTable : public ::testing::Test {
protected:
	static FileImage s_Image;
	static u8 *s_Heap;

	// Runs once for the suite. The files must be added before b.build(), and the image must be
	// started before romdataInit() reads it. The heap is only allocated here; SetUp() builds the
	// pools on it again for each test.
	static void SetUpTestSuite()
	{
		RomImageBuilder b = romStandardImage();
		Bytes est(1000);
		for (size_t i = 0; i < est.size(); i++) {
			// The pattern repeats every seven bytes, so it compresses well, and a test can check
			// byte i as i % 7 without a copy of the block.
			est[i] = (u8)(i % 7);
		}
		s_Image.est = b.addCompressedFile("Zestimate", est);
		s_Image.noisePlain = noiseBytes(100, 99);
		// Compressed by hand and added with addFile, because the tests need the exact stored bytes
		// and their length.
		s_Image.noiseStored = compress1173(s_Image.noisePlain);
		s_Image.noise = b.addFile("Znoise", s_Image.noiseStored);
		s_Image.rawBytes = noiseBytes(200, 98);
		s_Image.raw = b.addFile("Zraw", s_Image.rawBytes);
		// The process id in the name keeps test processes that run at the same time apart.
		romtest::startWithRom("filetable" + std::to_string(getpid()), b.build());
		ASSERT_EQ(0, romdataInit());
		g_MempHeapSize = 64u * 1024 * 1024;
		s_Heap = (u8 *)calloc(1, g_MempHeapSize);
		g_MempHeap = s_Heap;
	}

	void SetUp() override
	{
		// Each test starts with an empty stage pool, and filesInit() clears the sizes recorded by
		// the test before it.
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		filesInit();
	}
};

/* Backgrounds load unconverted (the stage loader converts their sections), so a
   loaded buffer holds the stored bytes and its size follows the 1.1 estimate. */
constexpr u32 kUnconverted = 1;

FileImage FileTable::s_Image;
u8 *FileTable::s_Heap;

TEST_F(FileTable, EstimateAndNewBuffersFollowTheHeaderAndMethod)
{
	// Type 4 estimates one and a half times the plain size: 1000 bytes give 1500.
	EXPECT_EQ(1500, fileGetInflatedSize(s_Image.est, 4));
	EXPECT_EQ(0, fileGetInflatedSize(s_Image.raw, 4)) << "not compressed";
	EXPECT_EQ(0, fileGetInflatedSize(2000, 4)) << "no such file";

	// Both allocations cover the 1100 bytes of the 1.1 estimate and are multiples of 16. The
	// second is exactly 32768 bytes larger than the first: 1120 + 32768 = 33888.
	struct Case {
		u32 method;
		u32 alloc;
	} cases[] = { { FILELOADMETHOD_DEFAULT, 1120 }, { FILELOADMETHOD_EXTRAMEM, 33888 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		// Emptying the pool makes the fall in free space below the net cost of this one load.
		mempResetPool(MEMPOOL_STAGE);
		const u32 before = mempGetStageFree();
		const u8 *buf = (const u8 *)fileLoadRomToNew(s_Image.est, c.method, kUnconverted);
		ASSERT_NE(nullptr, buf);
		// The recorded allocation is the size of the buffer first reserved. With the default
		// method it stays 1120 although 112 bytes go back to the pool and only 1008 remain taken.
		EXPECT_EQ(c.alloc, fileGetAllocationSize(s_Image.est));
		EXPECT_EQ(1008, fileGetLoadedSize(s_Image.est)) << "1000 rounded up to 16";
		for (int i = 0; i < 1000; i++) {
			ASSERT_EQ(i % 7, buf[i]) << i;
		}
		// Method 34 gives the spare room back; 17 keeps it.
		EXPECT_EQ(c.method == FILELOADMETHOD_DEFAULT ? 1008u : c.alloc, before - mempGetStageFree());
	}

	// The factor depends on the type: for 1000 plain bytes, 1.1 gives 1100, 1.3 gives 1300 and 1.7
	// gives 1700.
	struct { u32 type; s32 estimate; } types[] = { { 1, 1100 }, { 3, 1300 }, { 5, 1700 } };
	for (const auto &t : types) {
		EXPECT_EQ(t.estimate, fileGetInflatedSize(s_Image.est, t.type)) << t.type;
	}
}

TEST_F(FileTable, CompressedDataNeedsMoreThanSevenBytesOfGap)
{
	// Rounds the stored size up to a multiple of 8; a stored size of 105, for example, would
	// become 112. The gap is counted from this rounded size.
	const u32 rounded = ((u32)s_Image.noiseStored.size() + 7) & ~7u;
	// The buffer is larger than the largest size passed below, so the size argument alone decides
	// whether a load is refused.
	std::vector<u8> buf(rounded + 16, 0xEE);

	// A gap of 8 loads and a gap of 7 does not. The last size, rounded - 8, is smaller than the
	// stored data itself.
	struct Case {
		u32 size;
		bool loads;
	} cases[] = { { rounded + 8, true }, { rounded + 7, false }, { rounded, false }, { rounded - 8, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.size);
		LogMark mark;
		void *got = fileLoadRomToAddr(s_Image.noise, FILELOADMETHOD_DEFAULT, buf.data(), c.size);
		// The caller's size is recorded as the allocation even when the load is then refused.
		EXPECT_EQ(c.size, fileGetAllocationSize(s_Image.noise));
		if (c.loads) {
			EXPECT_EQ(buf.data(), got);
			EXPECT_EQ(0, memcmp(buf.data(), s_Image.noisePlain.data(), 100));
			EXPECT_EQ(112, fileGetLoadedSize(s_Image.noise));
		} else {
			EXPECT_EQ(nullptr, got);
			// The first case left a loaded size of 112 (100 rounded up to 16), so this also shows
			// that a failed load resets it.
			EXPECT_EQ(0, fileGetLoadedSize(s_Image.noise));
			EXPECT_EQ(1u, mark.count(("fileLoadRomToAddr: file " + std::to_string(s_Image.noise) +
					" failed to load (size=" + std::to_string(c.size) + "), returning NULL").c_str()));
		}
	}
}

TEST_F(FileTable, SizeZeroCopiesTheStoredBytesUnchanged)
{
	// Exactly as long as the stored data. Size 0 asks for a copy without inflating, so the caller
	// must already know the stored length, and no loaded size is recorded.
	std::vector<u8> buf(s_Image.noiseStored.size());
	EXPECT_EQ(buf.data(), fileLoadRomToAddr(s_Image.noise, FILELOADMETHOD_DEFAULT, buf.data(), 0));
	EXPECT_EQ(s_Image.noiseStored, Bytes(buf.begin(), buf.end()));
	EXPECT_EQ(0, fileGetLoadedSize(s_Image.noise));
}

TEST_F(FileTable, RawFilesLoadAsTheyAreWhenTheyFit)
{
	const u8 *buf = (const u8 *)fileLoadRomToNew(s_Image.raw, FILELOADMETHOD_DEFAULT, 0);
	ASSERT_NE(nullptr, buf);
	EXPECT_EQ(0, memcmp(buf, s_Image.rawBytes.data(), 200));
	// Raw files keep their exact size; the rounding up to 16 seen with compressed files does not
	// apply.
	EXPECT_EQ(200, fileGetLoadedSize(s_Image.raw));

	// One byte too few: the load is refused as a whole, not cut short.
	std::vector<u8> small(199);
	EXPECT_EQ(nullptr, fileLoadRomToAddr(s_Image.raw, FILELOADMETHOD_DEFAULT, small.data(), (u32)small.size()));
}

TEST_F(FileTable, RefusesNumbersOutsideTheTableAndOtherMethods)
{
	u8 buf[64];
	// The smallest int is written as a subtraction because 2147483648 does not fit an int: the
	// negated literal would have a wider type, and the braced list could not deduce one element
	// type.
	for (s32 n : { 0, -1, 2048, 5000, -2147483647 - 1 }) {
		SCOPED_TRACE(n);
		LogMark mark;
		EXPECT_EQ(nullptr, fileLoadRomToNew(n, FILELOADMETHOD_DEFAULT, 0));
		EXPECT_EQ(1u, mark.count("CATALOG_CRITICAL: filenum="));
		EXPECT_EQ(nullptr, fileLoadRomToAddr(n, FILELOADMETHOD_DEFAULT, buf, sizeof(buf)));
		EXPECT_EQ(0, fileGetLoadedSize(n));
		EXPECT_EQ(0u, fileGetAllocationSize(n));
		EXPECT_EQ(0, fileGetRomSize(n));
		EXPECT_EQ(nullptr, fileGetRomAddress(n));
		// These two return nothing to check; the test requires that they come back for a number
		// outside the table.
		fileSetSize(n, nullptr, 10, 0);
		fileRemove(n);
	}
	LogMark mark;
	EXPECT_EQ(nullptr, fileLoadRomToNew(2000, FILELOADMETHOD_DEFAULT, 0)) << "a number without a file";
	EXPECT_EQ(1u, mark.count("CATALOG_CRITICAL: filenum=2000 not found in ROM data (loadtype=0) -- this asset "
							 "should be in the catalog but is missing"));
	// The values 16, 18, 33 and 35 are the direct neighbours of the accepted methods 17 and 34, so
	// a range check in place of an exact match would fail here.
	for (u32 method : { 0u, 16u, 18u, 33u, 35u }) {
		LogMark m;
		const u32 free0 = mempGetStageFree();
		EXPECT_EQ(nullptr, fileLoadRomToNew(s_Image.est, method, 0)) << method;
		EXPECT_EQ(nullptr, fileLoadRomToAddr(s_Image.est, method, buf, sizeof(buf))) << method;
		EXPECT_EQ(2u, m.count("FILE: load method")) << method;
		// The method is refused without any lasting cost to the stage pool.
		EXPECT_EQ(free0, mempGetStageFree());
	}
	// Table addresses map back to numbers; the stored size of a table entry is the file's.
	EXPECT_EQ((u32)s_Image.noiseStored.size(), fileGetRomSizeByTableAddress(&g_FileTable[s_Image.noise]));
	EXPECT_EQ(0u, fileGetRomSizeByTableAddress(&g_FileTable[0]));
	EXPECT_EQ(0u, file0f166ea8(&g_FileTable[s_Image.noise]));
}

TEST_F(FileTable, PoolReleaseClearsLoadedSizesOnlyForTheStagePool)
{
	ASSERT_NE(nullptr, fileLoadRomToNew(s_Image.est, FILELOADMETHOD_DEFAULT, kUnconverted));
	ASSERT_NE(nullptr, fileLoadRomToNew(s_Image.raw, FILELOADMETHOD_EXTRAMEM, 0));
	// Neither the release of another pool nor func0f167330() may touch the loaded sizes; only the
	// stage pool's release clears them.
	filesStop(5);
	func0f167330();
	EXPECT_EQ(1008, fileGetLoadedSize(s_Image.est));
	EXPECT_EQ(200, fileGetLoadedSize(s_Image.raw));
	filesStop(MEMPOOL_STAGE);
	EXPECT_EQ(0, fileGetLoadedSize(s_Image.est));
	EXPECT_EQ(0, fileGetLoadedSize(s_Image.raw));
	EXPECT_EQ(1120u, fileGetAllocationSize(s_Image.est)) << "the allocation size stays";
	filesInit();
	EXPECT_EQ(0u, fileGetAllocationSize(s_Image.est));
}

TEST_F(FileTable, SetSizeRecordsAndResizesTheLatestBlock)
{
	// The extra-memory method keeps its whole 33888-byte block, which leaves something to give
	// back when the size is set lower.
	u8 *buf = (u8 *)fileLoadRomToNew(s_Image.est, FILELOADMETHOD_EXTRAMEM, kUnconverted);
	ASSERT_NE(nullptr, buf);
	const u32 free0 = mempGetStageFree();
	// The last argument asks for the block to be resized too: going from 33888 to 2048 returns
	// 31840 bytes. With 0, as below, just the numbers are recorded.
	fileSetSize(s_Image.est, buf, 2048, 1);
	EXPECT_EQ(2048, fileGetLoadedSize(s_Image.est));
	EXPECT_EQ(2048u, fileGetAllocationSize(s_Image.est));
	EXPECT_EQ(free0 + 33888 - 2048, mempGetStageFree());
	fileSetSize(s_Image.est, buf, 4096, 0);
	EXPECT_EQ(free0 + 33888 - 2048, mempGetStageFree()) << "no reallocation asked";

	EXPECT_NE(nullptr, fileGetRomAddress(s_Image.noise));
	EXPECT_EQ((s32)s_Image.noiseStored.size(), fileGetRomSize(s_Image.noise));
	// A non-zero entry is planted first, so the zero found afterwards must come from fileRemove().
	// The entry is cleared, but the ROM bytes can still be reached by number.
	g_FileTable[s_Image.noise] = 1;
	fileRemove(s_Image.noise);
	EXPECT_EQ(0u, g_FileTable[s_Image.noise]);
	EXPECT_EQ(s_Image.noiseStored, Bytes(fileGetRomAddress(s_Image.noise),
			fileGetRomAddress(s_Image.noise) + fileGetRomSize(s_Image.noise))) << "ROM import serves it again";
}

} // namespace
