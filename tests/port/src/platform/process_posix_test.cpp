// A program started through the platform layer: it gets exactly the
// argument vector handed over (spaces and quotes stay inside their
// argument: no command interpreter splits them) and none of the starter's
// descriptors beyond standard input, output and error, even one opened
// without close-on-exec. The started python3 writes what it saw to a file,
// named whole by a rename, which the test waits for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform.h"

namespace {

std::string readWhenThere(const std::string &path)
{
	// The child's start is its own business; a generous bound only keeps a broken start from hanging the run.
	for (int i = 0; i < 6000; i++) {
		std::ifstream in(path);
		if (in) {
			std::stringstream ss;
			ss << in.rdbuf();
			return ss.str();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return "";
}

TEST(PlatSpawnProgram, PassesArgumentsAsGivenAndNoDescriptors)
{
	char dir[] = "/tmp/qv_spawn_XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string out = std::string(dir) + "/seen.txt";
	const std::string leak = std::string(dir) + "/leak.txt";
	// Opened without O_CLOEXEC on purpose.
	const int opened = ::open(leak.c_str(), O_WRONLY | O_CREAT, 0600);
	ASSERT_GE(opened, 0);
	const int fd = ::dup2(opened, 77);
	ASSERT_EQ(fd, 77);
	::close(opened);
	const char *script =
		"import os,sys\n"
		"fds=sorted(int(f) for f in os.listdir('/proc/self/fd'))\n"
		"t=sys.argv[1]+'.tmp'\n"
		"open(t,'w').write('\\n'.join(sys.argv[2:])+'\\n--\\n'+' '.join(map(str,fds))+'\\n')\n"
		"os.rename(t,sys.argv[1])\n";
	std::string a0 = "python3", a1 = "-c", a2 = script, a3 = out, a4 = "two words", a5 = "'; echo x", a6 = "$HOME";
	char *argv[] = { a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr };
	char err[128] = "unset";
	ASSERT_EQ(platSpawnProgram(QV_PYTHON3, argv, err, sizeof(err)), 0) << err;
	EXPECT_STREQ(err, "");
	const std::string seen = readWhenThere(out);
	ASSERT_FALSE(seen.empty());
	const size_t sep = seen.find("\n--\n");
	ASSERT_NE(sep, std::string::npos);
	EXPECT_EQ(seen.substr(0, sep), "two words\n'; echo x\n$HOME");
	std::istringstream fds(seen.substr(sep + 4));
	int n, count = 0;
	while (fds >> n) {
		EXPECT_NE(n, fd) << "the starter's descriptor reached the child";
		count++;
	}
	EXPECT_GE(count, 3);
	::close(fd);
	unlink(out.c_str());
	unlink(leak.c_str());
	rmdir(dir);
}

TEST(PlatSpawnProgram, MissingProgramFailsWithItsReason)
{
	char a0[] = "nowhere";
	char *argv[] = { a0, nullptr };
	char err[128];
	EXPECT_EQ(platSpawnProgram("/nonexistent/qv_no_such_program", argv, err, sizeof(err)), -1);
	EXPECT_STREQ(err, "No such file or directory");
	EXPECT_EQ(platSpawnProgram("", argv, err, sizeof(err)), -1);
	EXPECT_STRNE(err, "");
	EXPECT_EQ(platSpawnProgram("/bin/true", nullptr, err, sizeof(err)), -1);
}

} // namespace
