// Archives and the archive VFS used from several threads at once, as the
// boot workers use them: one archive object shared by readers, the per-thread
// last error, mounts changing while workers resolve, and typed validation of
// different archives on the boot pool. Built in the ThreadSanitizer run too.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "asset_archive_policy.h"
#include "bootpool.h"
#include "modarchive.h"
#include "modvfs.h"
#include "modarchive_test_util.h"
#include "zip_fixture.h"

namespace {

using zipfix::Archive;
using zipfix::Entry;
using archtest::extract;
using archtest::makeArchive;

// Hands back a copy of the resolved bytes, or a marker text when the lookup yields null, so a
// failed resolve in a worker counts as a mismatch and does not dereference null. The buffer
// belongs to the caller and is released with free.
std::string resolve(const char *path)
{
	u32 size = 0;
	char *data = (char *)modVfsResolveAnyAlloc(path, &size, nullptr, 0);
	if (!data) {
		return "<none>";
	}
	std::string s(data, size);
	free(data);
	return s;
}

TEST(ModArchiveReader, OneArchiveServesSeveralThreads)
{
	Archive a;
	for (int i = 0; i < 8; i++) {
		// Lengths run from 80000 to 80007, so the bytes of one entry can never pass for those of
		// another.
		a.entries.push_back(Entry{ "e" + std::to_string(i), zipfix::noise(40000 + i, i + 1) + std::string(40000, 'r'), 8 });
	}
	zipfix::writeFile("rd_threads.zip", zipfix::build(a));
	mod_archive_t *arc = modArchiveOpen("rd_threads.zip");
	ASSERT_NE(arc, nullptr);
	std::vector<std::thread> threads;
	// One int per thread lets the plain increments go without a lock; the slots are read after the
	// joins.
	std::vector<int> bad(8, 0);
	for (int t = 0; t < 8; t++) {
		// t is copied because the loop changes it while threads start; the rest is captured by
		// reference and must outlive the joins.
		threads.emplace_back([&, t] {
			for (int round = 0; round < 20; round++) {
				// Threads at the same round read different entries: thread 3 in round 6 takes (3 +
				// 6) % 8 = 1. Twenty rounds take each thread through all eight entries at least
				// twice.
				int i = (t + round) % 8;
				if (extract(arc, ("e" + std::to_string(i)).c_str()) != a.entries[i].data) {
					bad[t]++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(bad, std::vector<int>(8, 0));
	modArchiveClose(arc);
}

TEST(ModArchiveReader, LastErrorBelongsToTheThread)
{
	EXPECT_EQ(modArchiveOpen("rd_nothing_here.zip"), nullptr);
	// Starts at 99 so that the 0 expected below must have come from the new thread.
	s32 other = 99;
	std::thread([&] { other = modArchiveLastError(); }).join();
	EXPECT_EQ(other, 0);
	// The other thread's query must not have cleared this thread's code.
	EXPECT_EQ(modArchiveLastError(), MODARCHIVE_ERR_OPEN);
}

TEST(ModVfs, ServesWorkersWhileTheMainThreadMounts)
{
	std::vector<Entry> entries;
	for (int i = 0; i < 16; i++) {
		// Odd entries are deflated (8) and even ones stored (0), so both read paths run.
		entries.push_back(Entry{ "e" + std::to_string(i), zipfix::noise(20000 + i * 100, i + 1), (u16)(i % 2 ? 8 : 0) });
	}
	mod_archive_t *stay = makeArchive("vfs_threads.zip", entries);
	// Holds no name the workers ask for, so mounting or unmounting it must not change their
	// results.
	mod_archive_t *churn = makeArchive("vfs_churn.zip", { Entry{ "c", "c" } });
	ASSERT_EQ(modVfsMount("stay", stay), 1);
	modVfsSetCacheCapMB(0); // constant eviction
	std::atomic<int> bad{0};
	std::atomic<bool> stop{false};
	std::vector<std::thread> workers;
	for (int t = 0; t < 6; t++) {
		workers.emplace_back([&, t] {
			for (int round = 0; round < 200; round++) {
				// Spreads the starting points: workers 1, 2 and 3 begin at entries 7, 14 and 5.
				int i = (t * 7 + round) % 16;
				if (resolve(("e" + std::to_string(i)).c_str()) != entries[i].data) {
					bad++;
				}
				mod_vfs_stats_t st;
				modVfsGetStats(&st);
			}
		});
	}
	std::thread mounter([&] {
		while (!stop) {
			modVfsMount("churn", churn);
			modVfsSetCacheCapMB(1);
			modVfsUnmount("churn");
			modVfsSetCacheCapMB(0);
		}
	});
	for (std::thread &w : workers) {
		w.join();
	}
	// Set after the workers are joined, so mounts keep changing for as long as they resolve;
	// without it the next join would never return.
	stop = true;
	mounter.join();
	EXPECT_EQ(bad.load(), 0);
	// Unmounting precedes the closes, so no mount refers to an archive that is gone.
	modVfsUnmountAll();
	modArchiveClose(stay);
	modArchiveClose(churn);
}

// bytes and paths share an index and are filled before the pool starts. Workers write to wrong
// alone, hence the atomic.
struct ValidateJob {
	std::vector<std::string> bytes;
	std::vector<std::string> paths;
	std::atomic<int> wrong{0};
};

// Each worker validates its own archive, from memory and from disk, with
// the lookups, the in-memory index and the budgets of its own call.
TEST(ArchiveWorkers, TypedArchivesValidateOnTheBootPool)
{
	ValidateJob job;
	for (int i = 0; i < 24; i++) {
		Archive a;
		a.entries.push_back(Entry{ "mesh.ini", "[mesh]\nobj_file = m" + std::to_string(i) + ".obj\n" });
		a.entries.push_back(Entry{ "m" + std::to_string(i) + ".obj", "mtllib a.mtl\n", 8 });
		// Every third archive names a texture it lacks, so 0, 3, 6 and so on must fail.
		a.entries.push_back(Entry{ "a.mtl", i % 3 ? "map_Kd t.png\n" : "map_Kd missing.png\n" });
		a.entries.push_back(Entry{ "t.png", "png" });
		job.bytes.push_back(zipfix::build(a));
		job.paths.push_back("workers_" + std::to_string(i) + ".qvmesh");
		zipfix::writeFile(job.paths.back(), job.bytes.back());
	}
	bootPoolInit();
	// The 192 indices cover each archive eight times: index 27 is archive 3, where -1 is wanted.
	// The lambda captures nothing and gets its state through ctx.
	bootPoolForRangeBlocking(0, 24 * 8, [](s32 index, void *ctx) {
		ValidateJob *j = (ValidateJob *)ctx;
		int i = index % 24;
		char err[256];
		s32 want = i % 3 ? 0 : -1;
		s32 rcMem = assetArchiveValidateBytes(j->bytes[i].data(), (u32)j->bytes[i].size(), j->paths[i].c_str(),
			ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err));
		s32 rcFile = assetArchiveValidateFile(j->paths[i].c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err));
		if (rcMem != want || rcFile != want) {
			j->wrong++;
		}
	}, &job);
	bootPoolShutdown();
	EXPECT_EQ(job.wrong.load(), 0);
}

} // namespace
