// Catalog dependencies and the ROM hash cache: duplicate pairs, bundled
// owners, growth and a failed growth, ClearMods order; the cache written,
// verified, changed, read past extra keys, refused when short, past byte
// 255 or garbage, and left alone for a missing ROM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "catalog/assetcatalog_internal.h"
#include "log_fixture.h"
#include "../romimport/romimport_test_util.h"

namespace {

// The lambda captures nothing so that it can convert to a plain function pointer; the vector
// travels through the user pointer instead. The result keeps the order in which the pairs are
// visited.
std::vector<std::string> depsOf(const char *owner)
{
	std::vector<std::string> out;
	catalogDepForEach(owner, [](const char *dep, void *u) { ((std::vector<std::string> *)u)->push_back(dep); }, &out);
	return out;
}

// The pair table is global to the process, so the test clears it at the start and again at the
// end.
TEST(CatalogDeps, PairsOrderBundledOwnersAndGrowth)
{
	catalogDepClear();
	catalogDepRegister("mod:a", "mod:x", 0);
	catalogDepRegister("mod:a", "mod:x", 0);
	catalogDepRegister("mod:a", "mod:y", 0);
	catalogDepRegister("base:b", "mod:z", 1);
	catalogDepRegister("base:b", "mod:z", 0); // already present: stays bundled
	catalogDepRegister("mod:a", "", 0);
	catalogDepRegister(nullptr, "mod:x", 0);
	// Left are a-x, a-y and b-z: the repeats, the empty dependency and the null owner add nothing.
	EXPECT_EQ(3, catalogDepCount());
	EXPECT_EQ((std::vector<std::string>{ "mod:x", "mod:y" }), depsOf("mod:a"));
	// A bundled owner's pairs are stored and counted, but the walk does not report them.
	EXPECT_TRUE(depsOf("base:b").empty());
	EXPECT_TRUE(depsOf("").empty());

	catalogDepRegister("base:c", "d1", 1);
	catalogDepRegister("mod:e", "d2", 0);
	catalogDepRegister("base:c", "d3", 1);
	catalogDepClearMods();
	// Six pairs were present; the three owned by mods go, although they lie between bundled ones,
	// and b-z, c-d1 and c-d3 stay.
	EXPECT_EQ(3, catalogDepCount());
	EXPECT_TRUE(depsOf("mod:a").empty());

	catalogDepClear();
	// Clearing gives the storage back as well, so the growth checks below start from zero.
	EXPECT_EQ(0, catalogDepCapacityForTests());
	// Fills the table exactly to its capacity, so that the next new pair must grow it.
	for (s32 i = 0; i < 256; i++) {
		catalogDepRegister("mod:o", ("d" + std::to_string(i)).c_str(), 0);
	}
	EXPECT_EQ(256, catalogDepCapacityForTests());
	LogMark mark;
	catalogDepFailNextGrowthForTests();
	// The failed growth loses just this pair; the 256 stored before it must survive.
	catalogDepRegister("mod:o", "dropped", 0);
	EXPECT_EQ(1u, mark.count("CATALOG-DEPS: realloc failed (cap=256), dropping dep 'mod:o' -> 'dropped'"));
	EXPECT_EQ(256, catalogDepCount());
	catalogDepRegister("mod:o", "d256", 0);
	// The failure applies to one growth only: the next pair doubles the capacity and is stored.
	EXPECT_EQ(512, catalogDepCapacityForTests());
	EXPECT_EQ(257u, depsOf("mod:o").size());
	EXPECT_EQ("d256", depsOf("mod:o").back());
	catalogDepClear();
}

TEST(CatalogCacheParse, Table)
{
	const std::string hash(64, 'a');
	struct Case { std::string text; bool ok; };
	// The reader sees the first 255 bytes. With 150 filler characters the hash ends at byte 240
	// and is found; with 200 it would end at 286 and is refused.
	const Case cases[] = {
		{ "{\"version\":1,\"rom_hash\":\"" + hash + "\"}\n", true },
		{ "{\"rom_hash\" :\t \"" + hash + "\"", true },
		{ "{\"a\":\"" + std::string(150, 'x') + "\",\"b\":2,\"rom_hash\":\"" + hash + "\"}", true }, // extra keys first
		{ "{\"rom_hash\":\"" + std::string(60, 'a') + "\"}" + std::string(10, ' '), false },       // 60 digits
		{ "{\"pad\":\"" + std::string(200, 'x') + "\",\"rom_hash\":\"" + hash + "\"}", false },    // past byte 255
		{ "{\"rom_hash\":" + hash + "}", false },                                                  // no quote
		{ "\x01\x02garbage\xff", false },
		{ "", false },
	};
	for (const Case &c : cases) {
		char out[65] = {};
		EXPECT_EQ(c.ok ? 1 : 0, catalogCacheParse(c.text.data(), c.text.size(), out)) << c.text;
		if (c.ok) {
			EXPECT_EQ(hash, out);
		}
	}
	// A terminating zero inside the 64 characters refuses the text.
	std::string withZero = "{\"rom_hash\":\"" + hash + "\"}";
	// The hash starts at offset 13, so offset 20 is its eighth digit.
	withZero[20] = '\0';
	char out[65];
	EXPECT_EQ(0, catalogCacheParse(withZero.data(), withZero.size(), out));
}

// Gives each test its own save folder and a small made-up ROM; the cache file itself does not
// exist until a test or the verifier writes it.
class CatalogCache : public ::testing::Test {
protected:
	std::string base;
	std::string cache;
	std::string rom;

	void SetUp() override
	{
		// Tests run as parallel processes in one folder: each takes its own base.
		const std::string tag = std::string("catalog_cache_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		base = romtest::startBase(tag, { "--savedir", romtest::cwd() + "/" + tag + "/save" });
		romtest::sh("mkdir -p '" + base + "/save'");
		cache = base + "/save/catalog-hash-cache.json";
		rom = base + "/rom.z64";
		qvtest::writeBytes(rom, qvtest::Bytes(1000, 0x5a));
	}

	// Takes the expected hash from the sha256sum tool, independently of the code under test. The
	// tool prints the file name after the digest, so only the first 64 characters are kept.
	std::string sum(const std::string &path)
	{
		std::string out;
		romtest::sh("sha256sum '" + path + "'", &out);
		return out.substr(0, 64);
	}
};

// Walks through the three states in order: no cache yet (1, written), same ROM (1, verified),
// changed ROM (0, rewritten).
TEST_F(CatalogCache, WritesVerifiesAndRewritesOnChange)
{
	const std::string hash = sum(rom);
	LogMark mark;
	char hex[65] = {};
	EXPECT_EQ(1, catalogCacheVerifyRom(rom.c_str(), hex));
	EXPECT_EQ(hash, hex);
	EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + hash + "\"}\n", romtest::readText(cache));
	EXPECT_EQ(1u, mark.count(("CATALOG: ROM hash cached (" + hash + ")").c_str()));

	EXPECT_EQ(1, catalogCacheVerifyRom(rom.c_str(), nullptr));
	EXPECT_EQ(1u, mark.count("CATALOG: ROM hash verified"));

	// The length stays 1000 bytes, so only the contents can reveal the change.
	qvtest::writeBytes(rom, qvtest::Bytes(1000, 0x5b));
	const std::string changed = sum(rom);
	EXPECT_EQ(0, catalogCacheVerifyRom(rom.c_str(), nullptr));
	EXPECT_EQ(1u, mark.count(("CATALOG: ROM hash changed — expected " + hash.substr(0, 8) + "... got " +
			changed.substr(0, 8) + "... (ROM replaced or corrupted; re-registering catalog)").c_str()));
	// The new hash replaces the old one even though the call returned 0, so the change is reported
	// once.
	EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + changed + "\"}\n", romtest::readText(cache));
}

TEST_F(CatalogCache, HandMadeFiles)
{
	const std::string hash = sum(rom);
	// An unreadable cache counts as none and gives 1; only a well-formed hash that differs gives
	// 0.
	struct Case { std::string text; s32 result; bool rewritten; };
	const Case cases[] = {
		{ "{\"rom_hash\":\"" + hash.substr(0, 60) + "\"}", 1, true },                                  // 60 digits: no cache
		{ "{\"x\":1,\"name\":\"q\",\"rom_hash\":\"" + hash + "\"}", 1, false },                         // extra keys first
		{ "{\"pad\":\"" + std::string(250, 'p') + "\",\"rom_hash\":\"" + hash + "\"}", 1, true },       // past byte 255
		{ "\x01\x7f garbage", 1, true },
		{ "{\"rom_hash\":\"" + std::string(64, 'e') + "\"}", 0, true },                                  // another ROM
	};
	for (const Case &c : cases) {
		qvtest::writeBytes(cache, qvtest::Bytes(c.text.begin(), c.text.end()));
		EXPECT_EQ(c.result, catalogCacheVerifyRom(rom.c_str(), nullptr)) << c.text;
		const std::string now = romtest::readText(cache);
		// A matching cache is left byte for byte as it was, even when its layout differs from what
		// the verifier writes itself.
		EXPECT_EQ(c.rewritten, now != c.text) << c.text;
		if (c.rewritten) {
			EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + hash + "\"}\n", now);
		}
	}
}

// When the ROM cannot be hashed the result is -1, and both the cache file and the caller's buffer
// keep their contents.
TEST_F(CatalogCache, MissingRomLeavesTheCacheAlone)
{
	const std::string text = "{\"rom_hash\":\"" + std::string(64, 'c') + "\"}";
	qvtest::writeBytes(cache, qvtest::Bytes(text.begin(), text.end()));
	LogMark mark;
	char hex[65] = "untouched";
	EXPECT_EQ(-1, catalogCacheVerifyRom((base + "/absent.z64").c_str(), hex));
	EXPECT_EQ(-1, catalogCacheVerifyRom("", nullptr));
	EXPECT_EQ(-1, catalogCacheVerifyRom(nullptr, nullptr));
	EXPECT_STREQ("untouched", hex);
	EXPECT_EQ(text, romtest::readText(cache));
	// Three calls failed but one line is expected: an empty or null path returns without this
	// message.
	EXPECT_EQ(1u, mark.count("CATALOG: ROM hash cache: could not hash '"));
}

} // namespace
