// Providers and the load front end: interning and its limits, handles of
// either provider, loads from a loose file, a member of a python3 archive
// and the fixture ROM, stage-pool allocation sizes, truncation, and the
// descriptions.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "catalog/assetcatalog_internal.h"
#include "assetprovider.h"
#include "lib/memp.h"
#include "log_fixture.h"
#include "romdata.h"
#include "../romimport/romimport_test_util.h"

using qvtest::Bytes;

namespace {

// Offset 0 is the answer for "no path", so a real path needs an offset above 0. A file handle
// carries its offset in opaque[0], and a handle made from an empty path has a null provider, which
// is how callers recognise a null handle.
TEST(FileProviderIntern, SamePathSameOffsetAndEmptyPathsGiveNothing)
{
	const s32 a = fileProviderInternPath("mods/a/x.png");
	EXPECT_GT(a, 0);
	EXPECT_EQ(a, fileProviderInternPath("mods/a/x.png"));
	EXPECT_NE(a, fileProviderInternPath("mods/a/X.png")); // case matters
	EXPECT_EQ(0, fileProviderInternPath(""));
	EXPECT_EQ(0, fileProviderInternPath(nullptr));
	EXPECT_EQ(nullptr, fileProviderHandle("").provider);
	const asset_data_handle_t h = fileProviderHandle("mods/a/x.png");
	EXPECT_EQ(fileProvider(), h.provider);
	EXPECT_EQ((u64)a, h.opaque[0]);
	EXPECT_EQ(0u, h.opaque[1]);
	EXPECT_STREQ("mods/a/x.png", fileProviderGetPath(a));
	EXPECT_EQ(nullptr, fileProviderGetPath(0));
	EXPECT_EQ(nullptr, fileProviderGetPath(-4));
	EXPECT_EQ(nullptr, fileProviderGetPath(FILEPROVIDER_POOL_BYTES));
	// Each of the two paths takes 13 bytes with its terminator, so they end at most 26 bytes after
	// a when interned here. The check needs fewer than 100 bytes to be interned after a.
	EXPECT_EQ(nullptr, fileProviderGetPath(a + 100)); // at or past the used bytes

	const asset_data_handle_t rom = romProviderHandle(77);
	EXPECT_EQ(romProvider(), rom.provider);
	EXPECT_EQ(77, romProviderFilenum(rom));
	EXPECT_EQ(-5, romProviderFilenum(romProviderHandle(-5))); // no range test
	// Both accessors check the handle's provider first: a file handle has no file number, and a
	// ROM handle has no path.
	EXPECT_EQ(-1, romProviderFilenum(h));
	EXPECT_EQ(nullptr, fileProviderPath(rom));
	EXPECT_EQ(-1, romProviderFilenum(asset_data_handle_t{}));
}

// The count limit is reached well before the byte limit. The longest path here, "p/16383", takes 8
// bytes with its terminator, so 16,384 of them need at most 131,072 bytes.
TEST(FileProviderIntern, ExhaustionByCountWarnsOnce)
{
	fileProviderResetForTests();
	LogMark mark;
	for (s32 i = 0; i < FILEPROVIDER_MAX_PATHS; i++) {
		ASSERT_GT(fileProviderInternPath(("p/" + std::to_string(i)).c_str()), 0) << i;
	}
	// These are the 16,385th and 16,386th distinct paths. Both are refused, yet the two log counts
	// below stay at 1, because the warning is given once until the pool is reset.
	EXPECT_EQ(0, fileProviderInternPath("p/16384"));
	EXPECT_EQ(0, fileProviderInternPath("p/16385"));
	EXPECT_EQ(1u, mark.count("FileProvider: path intern pool exhausted (16384 paths, "));
	EXPECT_EQ(1u, mark.count("Further mod paths will return null handles until reset."));
	EXPECT_STREQ("p/16383", fileProviderGetPath(fileProviderInternPath("p/16383"))); // earlier paths stay
	EXPECT_EQ(nullptr, fileProviderHandle("p/new").provider);
	// Empties the full pool again; otherwise later tests in this process could intern no new path.
	fileProviderResetForTests();
}

TEST(FileProviderIntern, ExhaustionByBytes)
{
	fileProviderResetForTests();
	LogMark mark;
	const std::string body(1000, 'b');
	s32 n = 0;
	// The number in front makes each path distinct, since an equal path would return its old
	// offset and use no space. The loop ends at the first refusal, so n counts the successes.
	while (fileProviderInternPath((std::to_string(n) + body).c_str()) != 0) {
		n++;
	}
	// Paths of 1,002 to 1,005 bytes with terminators: 1,044 fit in the 1,048,575 usable bytes.
	EXPECT_EQ(1044, n);
	// 10 paths of 1,002 bytes, 90 of 1,003, 900 of 1,004 and 44 of 1,005 make 1,048,110. The
	// logged total is one higher because a byte is kept at the start, so that no path gets offset
	// 0.
	EXPECT_EQ(1u, mark.count("FileProvider: path intern pool exhausted (1044 paths, 1048111 bytes used, need 1005 more)"));
	// 465 bytes are left and "short" needs 6. A refusal for size therefore doesn't close the pool
	// to later paths.
	EXPECT_GT(fileProviderInternPath("short"), 0); // a shorter path still fits
	fileProviderResetForTests();
}

// Gives each load test its own base folder, named after the test, and a fresh stage pool of 64
// MiB. The files are written into the base folder and opened by relative name, so a handle for
// "hundred.bin" finds the copy written here.
class AssetLoad : public ::testing::Test {
protected:
	std::string base;
	std::vector<u8> heap;

	void SetUp() override
	{
		base = romtest::startBase(std::string("asset_load_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		// The vector must have its final size before its address is handed to the pool, and it
		// mustn't be resized afterwards, since that could move the storage under live allocations.
		// It is a member so that it outlives the test body.
		heap.assign(64u << 20, 0);
		mempSetHeap(heap.data(), (u32)heap.size());
		mempResetPool(MEMPOOL_STAGE);
		qvtest::writeBytes(base + "/hundred.bin", qvtest::noiseBytes(100, 1));
		qvtest::writeBytes(base + "/empty.bin", Bytes());
	}
};

// The allocation is measured as the drop in free stage bytes. A 100-byte file takes 128 bytes with
// method 34, and 128 + 32,768 = 32,896 with method 17, while the reported sizes stay at 100.
TEST_F(AssetLoad, StagePoolAllocationsByMethod)
{
	const asset_data_handle_t h = fileProviderHandle("hundred.bin");
	EXPECT_EQ(100, assetLoadGetInflatedSize(h, 6));
	EXPECT_EQ(100, assetLoadGetLoadedSize(h));
	struct Case { u32 method; u32 alloc; };
	for (const Case &c : { Case{ 17, 128 + 0x8000 }, Case{ 34, 128 } }) {
		const u32 before = mempGetStageFree();
		const u8 *buf = (const u8 *)assetLoadToNew(h, c.method, 0);
		ASSERT_NE(nullptr, buf);
		EXPECT_EQ(c.alloc, before - mempGetStageFree()) << c.method;
		EXPECT_EQ(0, memcmp(qvtest::noiseBytes(100, 1).data(), buf, 100));
	}
	LogMark mark;
	EXPECT_EQ(nullptr, assetLoadToNew(fileProviderHandle("empty.bin"), 34, 0));
	// Counted before the two calls below, so it covers the empty file alone.
	EXPECT_EQ(1u, mark.count("assetLoadToNew: FileProvider reports zero size"));
	EXPECT_EQ(nullptr, assetLoadToNew(fileProviderHandle("absent.bin"), 34, 0));
	EXPECT_EQ(nullptr, assetLoadToNew(asset_data_handle_t{}, 34, 0));
}

TEST_F(AssetLoad, TruncationEmptyHandlesAndFailedLoads)
{
	const asset_data_handle_t h = fileProviderHandle("hundred.bin");
	u8 small[10];
	// A buffer that is too small isn't an error here: the first 10 of the 100 bytes are copied and
	// the buffer is returned. assetLoad reports the same cut by returning 10.
	EXPECT_EQ(small, assetLoadToAddr(h, 34, small, sizeof(small)));
	EXPECT_EQ(0, memcmp(qvtest::noiseBytes(100, 1).data(), small, 10));
	EXPECT_EQ(10, assetLoad(h, small, 10));
	EXPECT_EQ(-1, assetLoad(h, nullptr, 10));
	EXPECT_EQ(-1, assetLoad(h, small, 0));
	EXPECT_EQ(-1, assetLoad(asset_data_handle_t{}, small, 10));
	EXPECT_EQ(nullptr, assetLoadToAddr(h, 34, small, 0));
	EXPECT_EQ(0, assetLoadGetInflatedSize(asset_data_handle_t{}, 0));
	LogMark mark;
	EXPECT_EQ(nullptr, assetLoadToAddr(fileProviderHandle("empty.bin"), 34, small, sizeof(small)));
	// An empty file loads as -1, and assetLoadToAddr turns that into null. Callers can't tell an
	// empty file from a failed load by the return value.
	EXPECT_EQ(1u, mark.count("assetLoadToAddr: FileProvider load returned -1 (size=10)"));
	EXPECT_EQ(0, assetLoadGetInflatedSize(fileProviderHandle("absent.bin"), 0));

	// A provider without operations: the front end's neutral answers.
	static const asset_provider_t bare = { nullptr, nullptr, nullptr, nullptr, nullptr };
	// This handle isn't a null handle, as its provider is set; only the operations are missing.
	// The front end has to test each function pointer before calling it.
	asset_data_handle_t b{};
	b.provider = &bare;
	EXPECT_EQ(-1, assetLoad(b, small, 10));
	EXPECT_EQ(0, assetLoadGetInflatedSize(b, 0));
	assetUnload(b);
	char text[32];
	EXPECT_STREQ("?", assetDescribe(b, text, sizeof(text)));
	EXPECT_EQ(nullptr, assetLoadToNew(b, 34, 0));
	// The size of 0 stops the load before any allocation, and the provider's name in the message
	// falls back to the same "?" as the description.
	EXPECT_EQ(1u, mark.count("assetLoadToNew: ? reports zero size"));
}

// The part before "::" names the archive and the part after it the member. The reported size is
// the unpacked one: 12 bytes written 50 times give 600, although the archive stores them deflated.
TEST_F(AssetLoad, FileHandleOnAnArchiveMemberLoadsThatMember)
{
	const std::string py = "import zipfile\n"
			"with zipfile.ZipFile('" + base + "/pack.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
			"    z.writestr('dir/member.bin', b'member-bytes' * 50)\n"
			"    z.writestr('other.bin', b'other')\n";
	qvtest::writeBytes(base + "/make.py", Bytes(py.begin(), py.end()));
	ASSERT_EQ(0, romtest::sh(romtest::python3() + " '" + base + "/make.py'"));
	const asset_data_handle_t h = fileProviderHandle("pack.zip::dir/member.bin");
	EXPECT_EQ(600, assetLoadGetInflatedSize(h, 0));
	const char *buf = (const char *)assetLoadToNew(h, 34, 0);
	ASSERT_NE(nullptr, buf);
	EXPECT_EQ(0, memcmp(buf, "member-bytesmember-bytes", 24));
	// The last copy starts at 49 * 12 = 588, so this check fails if unpacking stops early.
	EXPECT_EQ(0, memcmp(buf + 588, "member-bytes", 12));
}

TEST_F(AssetLoad, RomHandleLoadsTheFixtureFileAndDescribesIt)
{
	qvtest::RomImageBuilder b = qvtest::romStandardImage();
	const Bytes content = qvtest::noiseBytes(300, 7);
	const int num = b.addFile("Zcatalogfix", content);
	// The image has to be in the base folder before romdataInit runs, and addFile has to come
	// before build, because the file number it returns is used for the handle below.
	qvtest::writeBytes(base + "/qv.ntsc-final.z64", b.build());
	romdataInit();
	const asset_data_handle_t h = romProviderHandle(num);
	EXPECT_EQ(300, h.provider->resolve_size(h.provider, h));
	// Larger than the file on purpose: the load must return the 300 bytes of content and not the
	// 400 of the buffer.
	std::vector<u8> buf(400);
	EXPECT_EQ(300, assetLoad(h, buf.data(), (s32)buf.size()));
	EXPECT_EQ(0, memcmp(content.data(), buf.data(), 300));
	const u8 *loaded = (const u8 *)assetLoadRomToNew(num, 34, 0);
	ASSERT_NE(nullptr, loaded);
	EXPECT_EQ(0, memcmp(content.data(), loaded, 300));
	EXPECT_EQ(300, assetLoadGetLoadedSize(h));

	char text[160];
	EXPECT_STREQ(("RomProvider:filenum=" + std::to_string(num) + " (Zcatalogfix)").c_str(), assetDescribe(h, text, sizeof(text)));
	// A number without a known name is described by the number alone, with no brackets.
	EXPECT_STREQ("RomProvider:filenum=5000", assetDescribe(romProviderHandle(5000), text, sizeof(text)));
	EXPECT_STREQ("(null handle)", assetDescribe(asset_data_handle_t{}, text, sizeof(text)));
	EXPECT_STREQ("FileProvider:a/b.png", assetDescribe(fileProviderHandle("a/b.png"), text, sizeof(text)));
	// Without a buffer, or with one of size 0, there is nowhere to put even a terminator, so the
	// result is null.
	EXPECT_EQ(nullptr, assetDescribe(h, nullptr, 10));
	EXPECT_EQ(nullptr, assetDescribe(h, text, 0));
	EXPECT_EQ(nullptr, assetLoadRomToNew(-1, 34, 0));
	EXPECT_EQ(nullptr, assetLoadRomToAddr(-1, 34, buf.data(), 10));
}

} // namespace
