// The archive VFS: mount order, the shared LRU cache and its counters,
// nested paths inside a mount (use from several threads: modarchive_thread_test.cpp).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "modvfs.h"
#include "modarchive_test_util.h"
#include "zip_fixture.h"

namespace {

using zipfix::Archive;
using zipfix::Entry;
using archtest::makeArchive;

std::string resolve(const char *path, std::string *modId = nullptr)
{
	u32 size = 0;
	char id[64] = "";
	char *data = (char *)modVfsResolveAnyAlloc(path, &size, id, sizeof(id));
	if (!data) {
		return "<none>";
	}
	// The reported size leaves out the terminator, so the buffer must hold at least size + 1
	// bytes.
	EXPECT_EQ(data[size], '\0');
	std::string s(data, size);
	free(data);
	if (modId) {
		*modId = id;
	}
	return s;
}

mod_vfs_stats_t stats()
{
	mod_vfs_stats_t st;
	modVfsGetStats(&st);
	return st;
}

TEST(ModVfs, MountOrderDecidesAndUnmountKeepsTheRestInOrder)
{
	mod_archive_t *a = makeArchive("vfs_order_a.zip", { Entry{ "shared.txt", "from a" }, Entry{ "only_a.txt", "a" } });
	mod_archive_t *b = makeArchive("vfs_order_b.zip", { Entry{ "shared.txt", "from b" } });
	mod_archive_t *c = makeArchive("vfs_order_c.zip", { Entry{ "shared.txt", "from c" } });
	ASSERT_EQ(modVfsMount("mod.a", a), 1);
	ASSERT_EQ(modVfsMount("mod.b", b), 1);
	ASSERT_EQ(modVfsMount("mod.c", c), 1);
	std::string id;
	EXPECT_EQ(resolve("shared.txt", &id), "from a");
	EXPECT_EQ(id, "mod.a");
	// Unmounting does not close the archive: the same handle is mounted again further down and
	// closed by the test itself at the end.
	modVfsUnmount("mod.a");
	// b was mounted before c, so b still comes first.
	EXPECT_EQ(resolve("shared.txt", &id), "from b");
	EXPECT_EQ(id, "mod.b");
	EXPECT_EQ(resolve("only_a.txt"), "<none>");
	modVfsUnmount("mod.b");
	EXPECT_EQ(resolve("shared.txt"), "from c");
	// An id that is not mounted is ignored; the count stays at 1 for mod.c.
	modVfsUnmount("not.mounted");
	EXPECT_EQ(stats().mounts_active, 1);
	// Unmounting all drops every mount's cached entries, not only the first one's.
	ASSERT_EQ(modVfsMount("mod.a", a), 1);
	// The cache now holds entries of two mounts, shared.txt from mod.c and only_a.txt from mod.a,
	// so the zeros below prove that both were dropped.
	EXPECT_EQ(resolve("only_a.txt"), "a");
	modVfsUnmountAll();
	EXPECT_EQ(stats().mounts_active, 0);
	EXPECT_EQ(stats().entries_resident, 0);
	EXPECT_EQ(stats().bytes_resident, 0u);
	EXPECT_EQ(resolve("shared.txt"), "<none>");
	ASSERT_EQ(modVfsMount("mod.b", b), 1);
	EXPECT_EQ(resolve("shared.txt", &id), "from b");
	EXPECT_EQ(id, "mod.b");
	modVfsUnmountAll();
	modArchiveClose(a);
	modArchiveClose(b);
	modArchiveClose(c);
}

TEST(ModVfs, RefusesDuplicateIdsAndTheThirtyThirdMount)
{
	mod_archive_t *arc = makeArchive("vfs_dup.zip", { Entry{ "x", "x" } });
	ASSERT_EQ(modVfsMount("dup", arc), 1);
	EXPECT_EQ(modVfsMount("dup", arc), 0);
	// Starts at 1 because "dup" already has a slot; the loop fills the others. One archive handle
	// may be mounted under several ids.
	for (int i = 1; i < MODVFS_MAX_MOUNTS; i++) {
		EXPECT_EQ(modVfsMount(("m" + std::to_string(i)).c_str(), arc), 1);
	}
	EXPECT_EQ(modVfsMount("one.more", arc), 0);
	EXPECT_EQ(modVfsMount("", arc), 0);
	EXPECT_EQ(modVfsMount(nullptr, arc), 0);
	EXPECT_EQ(modVfsMount("null.archive", nullptr), 0);
	// The refused calls took no slot.
	EXPECT_EQ(stats().mounts_active, MODVFS_MAX_MOUNTS);
	modVfsShutdown();
	EXPECT_EQ(stats().mounts_active, 0);
	modArchiveClose(arc);
}

TEST(ModVfs, CacheCountsHitsAndMissesAndEvictsLeastRecent)
{
	// 600 KiB is 614400 bytes: one such entry fits under the 1 MiB cap of 1048576, two (1228800)
	// do not.
	const u32 k600 = 600 * 1024;
	mod_archive_t *arc = makeArchive("vfs_cache.zip",
		{ Entry{ "one.tex", zipfix::noise(k600, 1) }, Entry{ "two.tex", zipfix::noise(k600, 2) },
		  Entry{ "three.tex", zipfix::noise(k600, 3) }, Entry{ "small.txt", "small" } });
	ASSERT_EQ(modVfsMount("cache.mod", arc), 1);

	// A path that no mount has counts as neither hit nor miss; a miss is an entry that exists but
	// had to be loaded.
	EXPECT_EQ(resolve("missing.txt"), "<none>");
	EXPECT_EQ(stats().hits, 0u);
	EXPECT_EQ(stats().misses, 0u);

	EXPECT_EQ(resolve("small.txt"), "small");
	EXPECT_EQ(resolve("small.txt"), "small");
	EXPECT_EQ(stats().misses, 1u);
	EXPECT_EQ(stats().hits, 1u);

	modVfsSetCacheCapMB(1);
	EXPECT_EQ(stats().cap_bytes, 1u << 20);
	EXPECT_EQ(resolve("one.tex"), zipfix::noise(k600, 1));
	EXPECT_EQ(resolve("two.tex"), zipfix::noise(k600, 2));
	EXPECT_EQ(resolve("three.tex"), zipfix::noise(k600, 3));
	mod_vfs_stats_t st = stats();
	EXPECT_EQ(st.entries_resident, 1);
	EXPECT_EQ(st.bytes_resident, k600);
	// Loading two.tex brings the total to 5 + 614400 + 614400, so small.txt goes first (5 bytes)
	// and, as that is not enough, one.tex as well. Loading three.tex then pushes out two.tex: 5 +
	// 2 * 614400 = 1228805.
	EXPECT_EQ(st.bytes_evicted_total, 2ull * k600 + 5); // and the small entry on the way
	// Only the last one is still cached.
	u64 hits = st.hits;
	EXPECT_EQ(resolve("three.tex"), zipfix::noise(k600, 3));
	EXPECT_EQ(stats().hits, hits + 1);
	EXPECT_EQ(resolve("one.tex"), zipfix::noise(k600, 1));
	EXPECT_EQ(stats().hits, hits + 1);

	// A cap of 0 keeps only the most recent entry; negative counts as 0.
	modVfsSetCacheCapMB(-5);
	EXPECT_EQ(stats().cap_bytes, 0u);
	// Lowering the cap evicts at once, not at the next lookup. The entry loaded after that stays
	// although its 5 bytes exceed a cap of 0.
	EXPECT_EQ(stats().entries_resident, 0);
	EXPECT_EQ(resolve("small.txt"), "small");
	EXPECT_EQ(stats().entries_resident, 1);

	EXPECT_EQ(modVfsCanResolve("two.tex"), 1);
	EXPECT_EQ(modVfsGetSize("two.tex"), (s32)k600);
	// Names are matched by exact case.
	EXPECT_EQ(modVfsCanResolve("TWO.TEX"), 0);
	EXPECT_EQ(modVfsGetSize("nope"), -1);
	modVfsUnmountAll();
	modArchiveClose(arc);
}

TEST(ModVfs, NestedPathResolvesOneLevelFromTheCachedOuterArchive)
{
	Archive inner;
	inner.entries.push_back(Entry{ "y.txt", "inside y" });
	Archive deeper;
	deeper.entries.push_back(Entry{ "b.txt", "deep" });
	inner.entries.push_back(Entry{ "a.zip", zipfix::build(deeper) });
	mod_archive_t *arc = makeArchive("vfs_nested.zip", { Entry{ "x.zip", zipfix::build(inner), 8 } });
	ASSERT_EQ(modVfsMount("nested.mod", arc), 1);

	EXPECT_EQ(resolve("x.zip::y.txt"), "inside y");
	EXPECT_EQ(resolve("x.zip::/y.txt"), "inside y");
	// Only the outer archive is counted: the first lookup loads x.zip (one miss), and the next two
	// find it cached (two hits). The slash after "::" makes no difference.
	EXPECT_EQ(stats().misses, 1u);
	EXPECT_EQ(resolve("x.zip::y.txt"), "inside y");
	EXPECT_EQ(stats().hits, 2u);
	EXPECT_EQ(stats().entries_resident, 1); // the outer archive only
	// a.zip does exist inside x.zip and holds b.txt, but a second "::" is not followed. An empty
	// inner name finds nothing either.
	EXPECT_EQ(resolve("x.zip::a.zip::b.txt"), "<none>");
	EXPECT_EQ(resolve("x.zip::"), "<none>");
	EXPECT_EQ(modVfsGetSize("x.zip::y.txt"), 8);
	u32 size = 0;
	char *data = (char *)modVfsResolveAllocFromMount("nested.mod", "x.zip::y.txt", &size);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(size, 8u);
	free(data);
	// The path exists in nested.mod, yet asking for it under another id must not fall back to that
	// mount.
	EXPECT_EQ(modVfsResolveAllocFromMount("other.mod", "x.zip::y.txt", &size), nullptr);
	modVfsUnmountAll();
	modArchiveClose(arc);
}

} // namespace
