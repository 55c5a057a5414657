// Physical cores from a sysfs CPU topology: hyper-threads of one core count
// once, cores of different packages count apart, offline CPUs (no topology
// folder) and unrelated entries are ignored.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <fstream>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_posix.h"

namespace {

struct Cpu {
	const char *name;
	long package, core; // core < 0: no topology folder
};

// Starts from an emptied folder, so CPUs left by an earlier run can't be counted again. The
// cpufreq and cpuidle folders and the online file are there to be passed over: they must not
// change the count.
std::string makeTree(const std::string &dir, const std::vector<Cpu> &cpus)
{
	std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "/cpufreq' '" + dir + "/cpuidle'";
	EXPECT_EQ(0, system(cmd.c_str()));
	for (const Cpu &c : cpus) {
		std::string cpu = dir + "/" + c.name;
		if (c.core < 0) {
			EXPECT_EQ(0, system(("mkdir -p '" + cpu + "'").c_str()));
			continue;
		}
		EXPECT_EQ(0, system(("mkdir -p '" + cpu + "/topology'").c_str()));
		// Both streams are temporaries that close at the end of their statement, so the files are
		// complete before the count reads them.
		std::ofstream(cpu + "/topology/core_id") << c.core << "\n";
		std::ofstream(cpu + "/topology/physical_package_id") << c.package << "\n";
	}
	std::ofstream(dir + "/online") << "0-3\n";
	return dir;
}

TEST(PlatformCores, CountsDistinctCoresOfEachPackage)
{
	struct Case {
		const char *what;
		std::vector<Cpu> cpus;
		s32 cores;
	};
	// A core is told apart by its package and core id together. Two packages with ids 0 and 1 give
	// 4, while cpu10 and cpu11 share core 5 and make 2 with cpu0.
	const Case cases[] = {
		{ "two threads per core", { { "cpu0", 0, 0 }, { "cpu1", 0, 0 }, { "cpu2", 0, 1 }, { "cpu3", 0, 1 } }, 2 },
		{ "one thread per core", { { "cpu0", 0, 0 }, { "cpu1", 0, 1 }, { "cpu2", 0, 2 }, { "cpu3", 0, 3 } }, 4 },
		{ "same core ids on two packages", { { "cpu0", 0, 0 }, { "cpu1", 0, 1 }, { "cpu2", 1, 0 }, { "cpu3", 1, 1 } }, 4 },
		{ "offline cpu", { { "cpu0", 0, 0 }, { "cpu1", 0, 1 }, { "cpu2", 0, -1 } }, 2 },
		{ "double-digit names", { { "cpu0", 0, 0 }, { "cpu10", 0, 5 }, { "cpu11", 0, 5 } }, 2 },
		{ "no cpus", {}, 0 },
	};
	s32 n = 0;
	for (const Case &c : cases) {
		std::string dir = makeTree("cores" + std::to_string(n++), c.cpus);
		EXPECT_EQ(c.cores, platPosixCountCores(dir.c_str())) << c.what;
	}
	// A folder that can't be read gives the same 0 as a tree without CPUs.
	EXPECT_EQ(0, platPosixCountCores("no-such-folder"));
}

TEST(PlatformCores, ThisMachineHasAtLeastOneCore)
{
	EXPECT_GE(platPhysicalCores(), 1);
}

} // namespace
