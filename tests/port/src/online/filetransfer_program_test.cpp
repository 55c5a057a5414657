// The built program's "--debug-install-received-mod": an archive made by
// python3's zipfile is installed through the received-mod path and enabled
// (the mods folder and "mods-enabled.json" on disk), and a damaged one
// gives the failed line and leaves both as they were.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "program_run.h"

namespace {

std::string here()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

/* A run folder with its own per-user folder and an archive "in/smoke.qvmod" and its cut copy "in/cut.qvmod". */
void prepare(const std::string &dir)
{
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/in' '" + dir + "/xdg'").c_str()));
	setenv("XDG_DATA_HOME", (here() + "/" + dir + "/xdg").c_str(), 1);
	const std::string py = std::string(QV_PYTHON3) + " -c 'import zipfile, sys\n"
		"z = zipfile.ZipFile(sys.argv[1] + \"/smoke.qvmod\", \"w\")\n"
		"z.writestr(\"mod.json\", \"{\\\"id\\\": \\\"smoke\\\", \\\"name\\\": \\\"Smoke\\\", \\\"version\\\": \\\"1.0\\\"}\")\n"
		"z.writestr(\"data/readme.txt\", \"hello\")\nz.close()\n"
		"b = open(sys.argv[1] + \"/smoke.qvmod\", \"rb\").read()\n"
		"open(sys.argv[1] + \"/cut.qvmod\", \"wb\").write(b[:-30])' '" + dir + "/in'";
	ASSERT_EQ(0, system(py.c_str()));
}

} // namespace

TEST(FileTransferProgram, DebugInstallReceivedModEnablesItOrChangesNothing)
{
	const std::string dir = "ft_prog";
	prepare(dir);
	const std::string abs = here() + "/" + dir;
	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-update-check --debug-install-received-mod '" + abs
		+ "/in/cut.qvmod'", "entering tick loop"));
	std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"BOOT: --debug-install-received-mod installing '" + abs + "/in/cut.qvmod'",
		"FT: received mod archive rejected: ",
		"BOOT: --debug-install-received-mod failed for '" + abs + "/in/cut.qvmod'",
	}));
	EXPECT_EQ(programrun::readFile(dir + "/mods/installed/cut.qvmod"), "");
	EXPECT_EQ(std::string::npos, programrun::readFile(dir + "/save/mods-enabled.json").find("smoke"));

	ASSERT_EQ(0, programrun::run(dir, "--savedir ./save --no-update-check --debug-install-received-mod '" + abs
		+ "/in/smoke.qvmod'", "entering tick loop"));
	out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out, {
		"BOOT: --debug-install-received-mod installing '" + abs + "/in/smoke.qvmod'",
		"FT: installed received mod archive 'smoke' through shared .qvmod installer",
		"FT: enabled received mod 'smoke' (accepted received-mod prompt)",
		"BOOT: --debug-install-received-mod applied '" + abs + "/in/smoke.qvmod'",
	}));
	EXPECT_EQ(programrun::readFile(dir + "/mods/installed/smoke.qvmod"), programrun::readFile(dir + "/in/smoke.qvmod"));
	EXPECT_NE(std::string::npos, programrun::readFile(dir + "/save/mods-enabled.json").find("\"smoke\""));
}
