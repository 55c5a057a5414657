#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "pak_fixture.h"
#include "program_run.h"

namespace {

using pakfix::at;

/* Starts the program on the fixture ROM in dir with dir/save as its save
 * folder (kept between runs) and asks it to quit once its tick loop runs, by
 * which time the saves are set up. A fixed smoke exit could land while a slow
 * first start is still booting, before the image exists. */
int runGame(const std::string &dir, const std::string &extra, std::string *out)
{
	if (system(("mkdir -p '" + dir + "/save'").c_str()) != 0) {
		return -1;
	}
	const std::string args = programrun::withFixtureRom(dir, extra);
	// The earlier run's output goes first, or the wait could find its line.
	const std::string cmd = "cd '" + dir + "' && rm -f out.txt && { '" + programrun::program() + "' --savedir ./save " + args
		+ " > out.txt 2>&1 & pid=$!; i=0; while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null"
		  " && ! grep -q 'entering tick loop' out.txt; do sleep 0.1; i=$((i+1)); done;"
		  " kill -TERM $pid 2>/dev/null; wait $pid; }";
	const int rc = system(cmd.c_str());
	*out = pakfix::readFile(dir + "/out.txt");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

/* The first line of a command's output ("" when it gives none). */
std::string firstLine(const std::string &cmd)
{
	const std::string out = programrun::output(cmd);
	const size_t end = out.find('\n');
	return end == std::string::npos ? out : out.substr(0, end + 1);
}

std::string sha256(const std::string &path)
{
	return firstLine("sha256sum '" + path + "'").substr(0, 64);
}

TEST(SavesProgram, FirstStartWritesTheImageASecondKeepsItAndScrubRecreatesIt)
{
	const std::string dir = "saves_prog";
	ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
	std::string out;
	ASSERT_EQ(runGame(dir, "", &out), 0) << out;
	const std::string image = dir + "/save/eeprom.bin";
	ASSERT_EQ(pakfix::readFile(image).size(), 2048u) << out;

	const std::vector<std::string> listing = pakfix::tool(QV_PYTHON3, "list '" + image + "'");
	pakfix::expectFreshLayout(listing, 6842); // serial 0x1ABA
	// The boss defaults: tracknum 255 and all 48 track bits from bit 665, the rest zero.
	const std::string boss = at(listing, 0);
	EXPECT_NE(boss.find(" occupied=1 "), std::string::npos) << boss;
	EXPECT_NE(boss.find("bodysum=ok body=" + std::string(166, '0') + "7fffffffffffff80"),
		std::string::npos)
		<< boss;

	const std::string first = sha256(image);
	ASSERT_EQ(first.size(), 64u);
	ASSERT_EQ(system(("cp '" + image + "' '" + dir + "/first.bin'").c_str()), 0);
	ASSERT_EQ(runGame(dir, "", &out), 0) << out;
	EXPECT_EQ(system(("cmp -s '" + image + "' '" + dir + "/first.bin'").c_str()), 0);
	EXPECT_EQ(sha256(image), first) << "a second start leaves the image byte for byte";

	ASSERT_EQ(system(("cp '" + image + "' '" + dir + "/before-scrub.bin'").c_str()), 0);
	ASSERT_EQ(runGame(dir, "-scrub", &out), 0) << out;
	const std::vector<std::string> scrubbed = pakfix::tool(QV_PYTHON3, "list '" + image + "'");
	pakfix::expectFreshLayout(scrubbed, 2986);
	EXPECT_NE(out.find("the previous image was copied to `"), std::string::npos) << out;
	EXPECT_EQ(system(("cmp -s " + dir + "/save/eeprom.bin.bak-* '" + dir + "/before-scrub.bin'").c_str()), 0)
		<< "the backup holds the image from before";
}

/* The file's modification time to the nanosecond: any write moves it, a rewrite of the same bytes too. */
std::string mtime(const std::string &path)
{
	return firstLine("stat -c %y '" + path + "'");
}

/* A good image through 300 frames of a --smoke run: the frame count is read from the verbose log's poll lines
 * (every 120th frame), and neither the bytes nor the modification time of the image change. */
TEST(SavesProgram, ThreeHundredFramesOnAGoodImageWriteNothing)
{
	const std::string dir = "saves_prog_idle";
	ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
	std::string out;
	ASSERT_EQ(runGame(dir, "", &out), 0) << out;
	const std::string image = dir + "/save/eeprom.bin";
	ASSERT_EQ(pakfix::readFile(image).size(), 2048u) << out;
	const std::string sum = sha256(image), when = mtime(image);
	ASSERT_EQ(sum.size(), 64u);
	ASSERT_FALSE(when.empty());

	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 60, "verbose": 1,
		"input_sequence": [{"at_ms": 50000, "type": "wait"}]})";
	// Read while the program still runs, past frame 300.
	const std::string then = "stat -c %y save/eeprom.bin > running_mtime.txt";
	ASSERT_EQ(programrun::run(dir, "--savedir ./save --verbose --smoke idle.json", "DIAG poll: frame=361", then),
		0);
	out = pakfix::readFile(dir + "/out.txt");
	ASSERT_TRUE(programrun::inOrder(out, {"SMOKE: harness init, test=idle.json", "DIAG poll: frame=241",
		"DIAG poll: frame=361", "SYS: quit requested"})) << out;
	EXPECT_EQ(pakfix::readFile(dir + "/running_mtime.txt"), when) << "the image was written within 360 frames";
	EXPECT_EQ(sha256(image), sum);
}

TEST(SavesProgram, AnImageWhoseRepairFailsIsBackedUpRecreatedAndTheLossIsTold)
{
	const std::string dir = "saves_prog_lost";
	ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
	std::string out;
	ASSERT_EQ(runGame(dir, "", &out), 0) << out;
	const std::string image = dir + "/save/eeprom.bin";
	// A header of length 0 cannot be walked past: the repair gives up.
	pakfix::tool(QV_PYTHON3, "set '" + image + "' '" + image + "' 704 filelen=0");
	ASSERT_EQ(system(("cp '" + image + "' '" + dir + "/damaged.bin'").c_str()), 0);

	ASSERT_EQ(runGame(dir, "", &out), 0) << out;
	EXPECT_NE(out.find("SAVE: the save file system of pak 4 could not be repaired; creating a new one"),
		std::string::npos) << out;
	EXPECT_NE(out.find("the previous image was copied to `"), std::string::npos) << out;
	EXPECT_NE(out.find("SAVE: the saved data of pak 4 was lost and a new save file system was made"),
		std::string::npos) << out;
	pakfix::expectFreshLayout(pakfix::tool(QV_PYTHON3, "list '" + image + "'"), 2986);
	EXPECT_EQ(system(("cmp -s " + dir + "/save/eeprom.bin.bak-* '" + dir + "/damaged.bin'").c_str()), 0)
		<< "the backup holds the damaged image";
}

} // namespace
