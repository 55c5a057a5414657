// The built program at start with a staged release beside it, in an install
// folder of its own: it checks the release again, installs it sparing the
// player's files, and starts the new program with its own arguments; a
// release that fails a check leaves the old program running and the
// installation as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "update_apply_release.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using updapply::writeAll;

std::string builtProgram()
{
	const char *bin = getenv("QV_BINARY_DIR");
	return std::string(bin ? bin : ".") + "/bin/QorvaneVell";
}

// The release's new program: a script that writes its own path and its
// arguments, one a line, to "marker.txt" beside itself, padded past 1 MiB.
std::string markerProgram()
{
	std::string s = "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
					"> \"$(dirname \"$0\")/marker.txt\"\nexit 0\n";
	s.resize(1048576 + 100, '#');
	s.back() = '\n';
	return s;
}

// A private copy of the built program (a build that relinks it meanwhile
// cannot touch it), placed into installations as links to it.
std::string privateProgram(const std::string &base)
{
	const std::string copy = base + "/program/QorvaneVell";
	std::error_code ec;
	if (!fs::exists(copy)) {
		fs::create_directories(base + "/program", ec);
		fs::copy_file(builtProgram(), copy, ec);
	}
	return copy;
}

bool placeProgram(const std::string &from, const std::string &to)
{
	std::error_code ec;
	fs::remove(to, ec);
	fs::create_hard_link(from, to, ec);
	if (ec) {
		ec.clear();
		fs::copy_file(from, to, ec);
		fs::permissions(to, fs::perms::owner_all, fs::perm_options::add, ec);
	}
	return !ec;
}

struct ProgramRun {
	int status = -1;       // exit status, or -1
	bool sawLine = false;
	std::string out;
};

// Starts exe with argv (no shell), output into outPath. Once `line` shows in
// the output the program is asked to quit (TERM); a program that ends by
// itself first ends the wait. The bounds only stop a hung run.
ProgramRun runProgram(const std::string &exe, const std::vector<std::string> &args, const std::string &outPath,
	const std::string &channel, const std::string &line)
{
	ProgramRun r;
	std::vector<std::string> env = { "QV_UPDATER_TEST_SETTINGS=" + channel, "ASAN_OPTIONS=detect_leaks=0" };
	for (char **e = environ; *e; e++) {
		if (strncmp(*e, "QV_UPDATER_TEST_SETTINGS=", 25) != 0 && strncmp(*e, "ASAN_OPTIONS=", 13) != 0) {
			env.push_back(*e);
		}
	}
	std::vector<char *> envp, argv;
	for (std::string &e : env) {
		envp.push_back(e.data());
	}
	envp.push_back(nullptr);
	std::vector<std::string> a = args;
	for (std::string &s : a) {
		argv.push_back(s.data());
	}
	argv.push_back(nullptr);
	posix_spawn_file_actions_t fa;
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&fa, 1, 2);
	pid_t pid;
	int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&fa);
	if (rc != 0) {
		r.out = std::string("could not start: ") + strerror(rc);
		return r;
	}
	int status = 0;
	bool ended = false;
	for (int i = 0; i < 1800 && !ended; i++) {
		if (waitpid(pid, &status, WNOHANG) == pid) {
			ended = true;
			break;
		}
		if (!line.empty() && qvtest::readFileBytes(outPath).find(line) != std::string::npos) {
			r.sawLine = true;
			break;
		}
		usleep(100 * 1000);
	}
	if (!ended) {
		kill(pid, SIGTERM);
		for (int i = 0; i < 900 && waitpid(pid, &status, WNOHANG) != pid; i++) {
			usleep(100 * 1000);
		}
		if (kill(pid, 0) == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
		}
	}
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.out = qvtest::readFileBytes(outPath);
	r.sawLine = r.sawLine || (!line.empty() && r.out.find(line) != std::string::npos);
	return r;
}

// Each of lines stands in text, in this order.
::testing::AssertionResult inOrder(const std::string &text, const std::vector<std::string> &lines)
{
	size_t at = 0;
	for (const std::string &l : lines) {
		size_t found = text.find(l, at);
		if (found == std::string::npos) {
			return ::testing::AssertionFailure() << "missing (in order): " << l << "\nin:\n" << text;
		}
		at = found + l.size();
	}
	return ::testing::AssertionSuccess();
}

class UpdateApplyProgram : public ::testing::Test {
protected:
	void SetUp() override
	{
		m_base = qvtest::absPath("applyprog");
		fs::remove_all(m_base);
		fs::create_directories(m_base);
		ASSERT_TRUE(qvtest::opensslMakeEd25519Key(m_base, "release", &m_key));
		m_channel = m_base + "/channel.ini";
		ASSERT_TRUE(updapply::writeTestChannel(m_channel, m_key));
		m_program = privateProgram(m_base);
		ASSERT_TRUE(fs::exists(m_program));
	}

	// An installation as a player has it: the program, their files, a ROM
	// image, the settings naming the protected folders, and a stale folder.
	void install(const std::string &in)
	{
		fs::remove_all(in);
		fs::create_directories(in);
		ASSERT_TRUE(placeProgram(m_program, in + "/QorvaneVell"));
		for (const char *f : { "mods/mine/mod.json", "saves/agent.json", "game.z64", "logs/old.log", "data/old.bin",
				 "stale.txt" }) {
			ASSERT_TRUE(writeAll(in + "/" + f, std::string("player's ") + f));
		}
		ASSERT_TRUE(writeAll(in + "/qv.ini", "[Video]\nWidth=640\n[Update]\nProtectedFolders=mods, saves\n"));
	}

	std::vector<qvtest::ZipEntry> release()
	{
		return { { "QorvaneVell", markerProgram() }, { "data/new.bin", "new data" }, { "docs/readme.txt", "read me" },
			{ "mods/bundled/mod.json", "bundled" } };
	}

	std::string m_base, m_channel, m_program;
	qvtest::OpensslEd25519Key m_key;
};

TEST_F(UpdateApplyProgram, InstallsTheReleaseKeepsThePlayersFilesAndRestartsWithTheSameArguments)
{
	const std::string in = m_base + "/it's installed";
	install(in);
	updapply::Release r;
	r.entries = release();
	ASSERT_TRUE(updapply::stage(r, m_key, m_base + "/scratch", in));

	const std::string exe = in + "/QorvaneVell";
	const std::vector<std::string> args = { exe, "--no-update-check", "two words", "it's" };
	ProgramRun run = runProgram(exe, args, m_base + "/out.txt", m_channel, "");
	EXPECT_EQ(0, run.status) << run.out;

	// The new program ran at the old one's path with the same arguments.
	EXPECT_EQ(exe + "\n--no-update-check\ntwo words\nit's\n", qvtest::readFileBytes(in + "/marker.txt")) << run.out;
	EXPECT_EQ(markerProgram(), qvtest::readFileBytes(exe));
	EXPECT_EQ(fs::file_size(m_program), fs::file_size(in + "/QorvaneVell.old"));
	// The player's files stay; what the old release had and the new one lacks goes.
	for (const char *f : { "mods/mine/mod.json", "saves/agent.json", "game.z64" }) {
		EXPECT_EQ(std::string("player's ") + f, qvtest::readFileBytes(in + "/" + f)) << f;
	}
	EXPECT_EQ("[Video]\nWidth=640\n[Update]\nProtectedFolders=mods, saves\n", qvtest::readFileBytes(in + "/qv.ini"));
	EXPECT_EQ("new data", qvtest::readFileBytes(in + "/data/new.bin"));
	EXPECT_EQ("bundled", qvtest::readFileBytes(in + "/mods/bundled/mod.json"));
	EXPECT_EQ("read me", qvtest::readFileBytes(in + "/docs/readme.txt"));
	for (const char *gone : { "logs", "stale.txt", "data/old.bin", "qv.update.zip", "qv.update.zip.ver",
			 "qv.update.zip.sha256", "qv.update.zip.sig", "qv_update_staging" }) {
		EXPECT_FALSE(fs::exists(in + "/" + gone)) << gone;
	}
	EXPECT_TRUE(inOrder(run.out, { "UPDATER: Checking for pending update at: " + in + "/qv.update.zip\n",
		"UPDATER: Current exe path: " + exe + "\n", "UPDATER: Extracting ZIP to staging: " + in + "/qv_update_staging\n",
		"UPDATER: Copying staging → install dir: " + in + "\n",
		"UPDATER: Protected folders: mods, saves (+ qv.ini always)\n", "UPDATER: Cleaning up stale files...\n",
		"UPDATER: Removed stale file: data/old.bin\n", "UPDATER: Removed stale dir: logs\n",
		"UPDATER: Preserved protected path: mods\n", "UPDATER: Removed stale file: stale.txt\n",
		"UPDATER: Update applied — restarting...\n" }));

	// The next start of a program there deletes ".old" and an unfinished download.
	ASSERT_TRUE(placeProgram(m_program, exe));
	ASSERT_TRUE(writeAll(in + "/qv.update.zip.part", "cut off"));
	ProgramRun next = runProgram(exe, { exe, "--no-update-check" }, m_base + "/out2.txt", m_channel,
		"UPDATER: No pending update found (file does not exist)");
	EXPECT_TRUE(next.sawLine) << next.out;
	EXPECT_FALSE(fs::exists(in + "/QorvaneVell.old"));
	EXPECT_FALSE(fs::exists(in + "/qv.update.zip.part"));
}

TEST_F(UpdateApplyProgram, AReleaseFailingACheckLeavesTheOldProgramAndTheInstallation)
{
	qvtest::OpensslEd25519Key other;
	ASSERT_TRUE(qvtest::opensslMakeEd25519Key(m_base, "other", &other));
	struct Case {
		const char *name;
		std::vector<qvtest::ZipEntry> entries;
		long flip;
		bool withVer;
		bool otherKey;
		const char *line;
		bool handOverKept; // the archive with its files stays for the next start (or the standalone updater)
	} cases[] = {
		{ "program in a subfolder", { { "bin/QorvaneVell", markerProgram() }, { "data/new.bin", "n" } }, -1, true, false,
			"UPDATER: Staging appears empty or invalid", true },
		{ "one byte flipped", release(), 200, true, false, "UPDATER: Staged update failed verification", false },
		{ "signed by another key", release(), -1, true, true, "UPDATER: Staged update failed verification", false },
		{ "no version file", release(), -1, false, false, "has no version file; left for the standalone updater", true },
		{ "program too small", { { "QorvaneVell", "#!/bin/sh\nexit 0\n" } }, -1, true, false,
			"UPDATER: Extracted QorvaneVell is too small", true },
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string in = m_base + "/case" + std::to_string(n++);
		install(in);
		updapply::Release r;
		r.entries = c.entries;
		r.flipByteAt = c.flip;
		r.withVer = c.withVer;
		ASSERT_TRUE(updapply::stage(r, c.otherKey ? other : m_key, m_base + "/scratch" + std::to_string(n), in));
		const std::vector<std::string> before = updapply::tree(in);

		const std::string exe = in + "/QorvaneVell";
		ProgramRun run = runProgram(exe, { exe, "--no-update-check" }, m_base + "/out" + std::to_string(n) + ".txt", m_channel,
			c.line);
		EXPECT_TRUE(run.sawLine) << "status " << run.status << ": " << run.out;
		EXPECT_FALSE(fs::exists(in + "/marker.txt"));
		EXPECT_FALSE(fs::exists(in + "/QorvaneVell.old"));
		EXPECT_FALSE(fs::exists(in + "/qv_update_staging"));
		EXPECT_EQ(fs::file_size(m_program), fs::file_size(exe));
		// Every file of the installation is still there as it was; the
		// hand-over files only where the release is kept.
		const std::vector<std::string> after = updapply::tree(in);
		for (const std::string &e : before) {
			const bool handOver = e.rfind("qv.update.zip", 0) == 0;
			if (handOver && !c.handOverKept) {
				EXPECT_EQ(after.end(), std::find(after.begin(), after.end(), e)) << e << " should be deleted";
			} else {
				EXPECT_NE(after.end(), std::find(after.begin(), after.end(), e)) << e;
			}
		}
		EXPECT_EQ("player's stale.txt", qvtest::readFileBytes(in + "/stale.txt"));
		EXPECT_EQ("player's logs/old.log", qvtest::readFileBytes(in + "/logs/old.log"));
	}
}

} // namespace
