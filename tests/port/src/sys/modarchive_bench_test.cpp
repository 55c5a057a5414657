// The "--bench-qvmod" and "--migrate-qvmod" modes: called directly (their
// log lines from the log ring) and as a process through the start-up driver.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs.h"
#include "modarchive.h"
#include "modvfs.h"
#include "system.h"
#include "zip_fixture.h"

namespace {

std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

void startWith(const std::vector<std::string> &args)
{
	static std::vector<std::string> s_store;
	static std::vector<char *> s_ptrs;
	setenv("XDG_DATA_HOME", (cwd() + "/bench_xdg").c_str(), 1);
	s_store = args;
	s_store.insert(s_store.begin(), "qv_files_test");
	s_ptrs.clear();
	for (std::string &s : s_store) {
		s_ptrs.push_back(s.data());
	}
	sysInitArgs((s32)s_store.size(), s_ptrs.data());
	fsInit();
}

// Returns each matching log line from the prefix onwards, so whatever the logger puts in front
// does not matter. The ring also holds lines from earlier runs in the same process, which is why
// some callers look only at the last ones.
std::vector<std::string> logLines(const char *prefix)
{
	std::vector<std::string> out;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		if (strstr(line, prefix)) {
			out.push_back(strstr(line, prefix));
		}
	}
	return out;
}

std::string driver()
{
	const char *bin = getenv("QV_BINARY_DIR");
	// Without QV_BINARY_DIR the driver is looked for below the working folder.
	return std::string(bin ? bin : ".") + "/bin/qv_files_driver";
}

TEST(ModArchiveBench, SemiRandomFillIsTheXorshiftSequence)
{
	u8 a[64];
	u8 b[64];
	// Seed 0 must give the same bytes as 0x12345678. Xorshift maps zero to zero, so a zero state
	// would fill the buffer with zeros.
	fillSemiRandom(a, sizeof(a), 0);
	fillSemiRandom(b, sizeof(b), 0x12345678u);
	EXPECT_EQ(memcmp(a, b, sizeof(a)), 0);
	// One xorshift step done by hand with shifts 13, 17 and 5. The first output byte is the low
	// byte of the state after that step, not of the seed itself.
	u32 x = 0xC0FFEEu + 1;
	x ^= x << 13;
	x ^= x >> 17;
	x ^= x << 5;
	fillSemiRandom(a, 1, 0xC0FFEEu + 1);
	EXPECT_EQ(a[0], (u8)x);
}

TEST(ModArchiveBench, SyntheticArchiveHoldsTheManifestAndThreePayloads)
{
	ASSERT_EQ(writeSyntheticArchive("bench_synth.qvmod"), 1);
	mod_archive_t *arc = modArchiveOpen("bench_synth.qvmod");
	ASSERT_NE(arc, nullptr);
	const char *names[] = { "mod.json", "small.txt", "med.tex", "large.tex" };
	// In order: the manifest's 166 bytes, then 4 KiB, 512 KiB and 4 MiB.
	const u32 sizes[] = { 166, 4096, 524288, 4194304 };
	ASSERT_EQ(modArchiveGetEntryCount(arc), 4);
	for (s32 i = 0; i < 4; i++) {
		EXPECT_STREQ(modArchiveGetEntryName(arc, i), names[i]);
		EXPECT_EQ(modArchiveGetEntrySize(arc, i), sizes[i]);
	}
	u32 size = 0;
	char *manifest = (char *)modArchiveReadManifest(arc, &size);
	ASSERT_NE(manifest, nullptr);
	EXPECT_NE(strstr(manifest, "\"id\": \"bench.synthetic\""), nullptr);
	free(manifest);
	u8 *med = (u8 *)modArchiveExtractAlloc(arc, 2, &size);
	ASSERT_NE(med, nullptr);
	std::vector<u8> expect(524288);
	// med.tex is entry 2 and its seed is 0xC0FFEE + 2, so its content can be rebuilt here and
	// compared byte by byte.
	fillSemiRandom(expect.data(), 524288, 0xC0FFEEu + 2);
	EXPECT_EQ(memcmp(med, expect.data(), 524288), 0);
	free(med);
	modArchiveClose(arc);
	// The writer does not create parent folders; a path in an absent folder gives 0.
	EXPECT_EQ(writeSyntheticArchive("bench_no_such_dir/x.qvmod"), 0);
}

TEST(ModArchiveBench, BenchmarkRunLogsEveryMeasurementAndCleansUp)
{
	std::string save = cwd() + "/bench_save";
	zipfix::shell("mkdir -p '" + save + "'");
	startWith({ "--savedir", save, "--bench-qvmod" });
	ASSERT_EQ(modArchiveBenchRun(), 0);
	std::vector<std::string> lines = logLines("BENCH: ");
	// The exact count needs a process whose ring holds no BENCH lines from an earlier run.
	ASSERT_EQ(lines.size(), 10u);
	EXPECT_EQ(lines[0], "BENCH: writing synthetic .qvmod to " + save + "/bench-qvmod-synthetic.qvmod");
	// rfind with position 0 tests only whether the line starts with the text. Timings differ from
	// run to run, so just the fixed labels and columns are compared.
	EXPECT_EQ(lines[1].rfind("BENCH: write+deflate    4 entries in ", 0), 0u) << lines[1];
	EXPECT_EQ(lines[2].rfind("BENCH: modArchiveOpen          ", 0), 0u) << lines[2];
	EXPECT_NE(lines[2].find(" us  (budget <5000) "), std::string::npos) << lines[2];
	EXPECT_EQ(lines[3].rfind("BENCH: read mod.json ( 166 B)  ", 0), 0u) << lines[3];
	EXPECT_EQ(lines[4].rfind("BENCH: small.txt    (   4096 B)  cold=", 0), 0u) << lines[4];
	EXPECT_EQ(lines[5].rfind("BENCH: med.tex      ( 524288 B)  cold=", 0), 0u) << lines[5];
	EXPECT_EQ(lines[6].rfind("BENCH: large.tex    (4194304 B)  cold=", 0), 0u) << lines[6];
	EXPECT_NE(lines[6].find(" us (>512KB)                warm="), std::string::npos) << lines[6];
	// The largest payload is over 512 KB and its row shows no budget, so it must not be marked as
	// too slow on any machine.
	EXPECT_EQ(lines[6].find("NEEDS-OPTIMIZATION  "), std::string::npos) << lines[6];
	EXPECT_EQ(lines[7].rfind("BENCH: modArchiveClose         ", 0), 0u) << lines[7];
	EXPECT_NE(lines[7].find(" us  (budget <10000) "), std::string::npos) << lines[7];
	// Three misses and three hits match one cold and one warm read of each of the three payloads.
	// The cap of 268435456 bytes is 256 MiB, and resident=0 shows that nothing stays cached.
	EXPECT_EQ(lines[8], "BENCH: vfs final stats hits=3 misses=3 cap_bytes=268435456 resident=0 evicted=0");
	EXPECT_EQ(lines[9], "BENCH: complete -- exit");
	// The run must delete its synthetic archive and, as checked below, leave no mount behind.
	EXPECT_NE(access((save + "/bench-qvmod-synthetic.qvmod").c_str(), F_OK), 0);
	mod_vfs_stats_t st;
	modVfsGetStats(&st);
	EXPECT_EQ(st.mounts_active, 0);
}

TEST(ModArchiveBench, MigrationWithoutAModsFolderEndsWithTwoAndLeavesNothing)
{
	zipfix::shell("mkdir -p mig_none mig_none_base");
	ASSERT_EQ(0, chdir("mig_none"));
	std::string before;
	// The listing is taken before the start and compared after the run, so any file or folder that
	// either creates shows up. Only paths beginning with ./logs are left out.
	zipfix::shell("find . ../mig_none_base -not -path './logs*' | sort", &before);
	startWith({ "--basedir", cwd() + "/../mig_none_base", "--portable", "--migrate-qvmod" });
	EXPECT_EQ(modArchiveMigrateRun(), 2);
	std::string after;
	zipfix::shell("find . ../mig_none_base -not -path './logs*' | sort", &after);
	EXPECT_EQ(before, after);
	EXPECT_EQ(logLines("MIGRATE: ").back(), "MIGRATE: no mods directory found in candidate roots");
	ASSERT_EQ(0, chdir(".."));
}

/* The working folder's "mods" counts only when it is the base folder: started
 * elsewhere, the base folder's is taken and the working folder's left alone. */
TEST(ModArchiveBench, MigrationTargetsTheFirstModsFolderFound)
{
	zipfix::shell("mkdir -p mig_some/mods mig_some_base/mods");
	ASSERT_EQ(0, chdir("mig_some"));
	startWith({ "--basedir", cwd() + "/../mig_some_base", "--portable" });
	EXPECT_EQ(modArchiveMigrateRun(), 0);
	std::vector<std::string> lines = logLines("MIGRATE: ");
	ASSERT_GE(lines.size(), 2u);
	// The last MIGRATE line is the summary of the pass, so the chosen folder is named in the one
	// before it.
	EXPECT_EQ(lines[lines.size() - 2], "MIGRATE: targeting '" + std::string(fsGetBaseDir()) + "/mods'");
	std::string inCwd;
	// ls -A also lists names that begin with a dot, so a hidden marker file would be noticed too.
	zipfix::shell("ls -A mods", &inCwd);
	EXPECT_EQ("", inCwd) << "the working folder's mods folder is not marked";
	ASSERT_EQ(0, chdir(".."));
	zipfix::shell("mkdir -p mig_base/mods");
	ASSERT_EQ(0, chdir("mig_base"));
	// Now the base folder and the working folder are the same, so the relative ./mods is the
	// expected target.
	startWith({ "--basedir", cwd(), "--portable" });
	EXPECT_EQ(modArchiveMigrateRun(), 0);
	lines = logLines("MIGRATE: ");
	ASSERT_GE(lines.size(), 2u);
	EXPECT_EQ(lines[lines.size() - 2], "MIGRATE: targeting './mods'") << "started in the base folder";
	EXPECT_EQ(lines.back().rfind("MIGRATE: standalone pass: ", 0), 0u);
	ASSERT_EQ(0, chdir(".."));
}

TEST(ModArchiveBench, ModesRunAsProcesses)
{
	zipfix::shell("mkdir -p proc_save proc_none");
	setenv("XDG_DATA_HOME", (cwd() + "/proc_xdg").c_str(), 1);
	std::string out;
	int rc = zipfix::shell("'" + driver() + "' --savedir '" + cwd() + "/proc_save' --bench-qvmod", &out);
	EXPECT_EQ(rc, 0) << out;
	EXPECT_NE(out.find("BENCH: vfs final stats hits=3 misses=3 "), std::string::npos) << out;
	EXPECT_NE(out.find("BENCH: complete -- exit\n"), std::string::npos) << out;
	// The driver logs this line only after the mode call returns. Its absence shows that the mode
	// ended the process itself.
	EXPECT_EQ(out.find("DRIVER:"), std::string::npos) << out;

	// No mods folder at any candidate: status 2; with both options only the migration runs.
	std::string cmd = "cd proc_none && '" + driver() + "' --portable --basedir . --bench-qvmod --migrate-qvmod";
	rc = zipfix::shell(cmd, &out);
	// The process status equals the value modArchiveMigrateRun returns when it finds no mods
	// folder.
	EXPECT_EQ(rc, 2) << out;
	EXPECT_NE(out.find("ERROR: MIGRATE: no mods directory found in candidate roots"), std::string::npos) << out;
	EXPECT_EQ(out.find("BENCH:"), std::string::npos) << out;

	// With neither option the mode call returns, and main reaches its own log line and status 0.
	rc = zipfix::shell("cd proc_none && '" + driver() + "' --portable --basedir .", &out);
	EXPECT_EQ(rc, 0) << out;
	EXPECT_NE(out.find("DRIVER: no archive mode requested"), std::string::npos) << out;
}

} // namespace
