// The path layer asks the mod manager from boot workers while the table is
// scanned, reordered and applied on another thread: every answer is a whole
// path of one of the mods that hold the file, or null, never a torn one.
// ThreadSanitizer builds this test too (label tsan).
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "system.h"

namespace {

TEST(ModMgrThreads, LookupsDuringRescansSwapsAndApplies)
{
	char t[] = "/tmp/qv_modmgr_thread_XXXXXX";
	const std::string root = mkdtemp(t);
	char cwd[PATH_MAX];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_EQ(0, chdir(root.c_str()));
	ASSERT_EQ(0, system("mkdir -p mods/One/data mods/Two/data save"));
	std::ofstream("mods/" + std::string(modMigrateSentinelName())) << "done\n";
	std::ofstream("mods/One/mod.json") << "{\"id\":\"one\",\"name\":\"Aaa\"}";
	std::ofstream("mods/Two/mod.json") << "{\"id\":\"two\",\"name\":\"Bbb\"}";
	std::ofstream("mods/One/data/x.txt") << "1";
	std::ofstream("mods/Two/data/x.txt") << "2";
	std::ofstream("save/mods-enabled.json") << "[\"one\",\"two\"]";
	std::vector<std::string> args = { "qv_modmgr_thread_test", "--savedir", root + "/save", "--basedir", root };
	std::vector<char *> argv;
	for (std::string &s : args) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	sysInitArgs((s32)args.size(), argv.data());
	fsInit();
	assetCatalogInit();
	modmgrInit();
	ASSERT_EQ(modmgrGetCount(), 2);

	const std::string one = std::string(modmgrGetModsDir()) + "/One/data/x.txt";
	const std::string two = std::string(modmgrGetModsDir()) + "/Two/data/x.txt";
	std::atomic<bool> stop{false};
	std::atomic<int> found{0}, torn{0};
	std::vector<std::thread> readers;
	for (int i = 0; i < 4; i++) {
		readers.emplace_back([&] {
			while (!stop.load()) {
				const char *p = modmgrResolvePath("data/x.txt");
				if (p) {
					std::string s = p;
					found++;
					if (s != one && s != two) {
						torn++;
					}
				}
			}
		});
	}
	for (int round = 0; round < 12; round++) {
		modmgrSwapOrder(0, 1);
		modmgrRescanDirectory();
		modmgrSetEnabled(round % 2, 0);
		modmgrApplyChanges();
		modmgrSetEnabled(round % 2, 1);
		modmgrApplyChanges();
	}
	stop = true;
	for (std::thread &th : readers) {
		th.join();
	}
	EXPECT_GT(found.load(), 0);
	EXPECT_EQ(torn.load(), 0);
	modmgrShutdown();
	ASSERT_EQ(0, chdir(cwd));
	(void)!system(("rm -rf '" + root + "'").c_str());
}

} // namespace
