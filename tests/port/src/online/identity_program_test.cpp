// The built program and its identity file: the first start writes version 3
// for the owner alone, with the handle python derives from the stored key;
// a copy others can read is refused at the next start and left as it was;
// restricted again, it loads with the same handle.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "program_run.h"

namespace {

std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

int modeOf(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 0777) : -1;
}

/* The "SOCIAL: ready handle=0x........" text of a run's log. */
std::string readyHandle(const std::string &out)
{
	const std::string tag = "SOCIAL: ready handle=";
	const size_t at = out.find(tag);
	return at == std::string::npos ? "" : out.substr(at + tag.size(), 10);
}

} // namespace

TEST(IdentityProgram, FirstStartWritesAPrivateFileAndAReadableCopyIsRefused)
{
	const std::string dir = "ident_prog";
	const std::string xdg = cwd() + "/" + dir + "/xdg";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + xdg + "'").c_str()));
	setenv("XDG_DATA_HOME", xdg.c_str(), 1);
	const std::string path = xdg + "/qorvanevell/qv-identity.dat";
	const std::string args = "--savedir ./save --no-net --no-update-check";

	ASSERT_EQ(0, programrun::run(dir, args));
	std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("IDENTITY: no valid qv-identity.dat, creating new identity")) << out;
	EXPECT_NE(std::string::npos, out.find("IDENTITY: generated new Ed25519 keypair")) << out;
	const std::string file = programrun::readFile(path);
	ASSERT_EQ(25u + 148 + 64, file.size());
	EXPECT_EQ("QVID", file.substr(0, 4));
	EXPECT_EQ(3, file[4]);
	EXPECT_EQ(0600, modeOf(path));
	// The logged handle is python's derivation of the stored public key with the label.
	const std::string src = getenv("QV_SOURCE_DIR") ? getenv("QV_SOURCE_DIR") : ".";
	const std::string py = programrun::output(std::string(QV_PYTHON3) + " '" + src + "/tests/fixtures/identity_file.py' read '"
		+ path + "' | " + QV_PYTHON3 + " -c 'import json,sys; d=json.load(sys.stdin); "
		  "print(\"0x%08x\" % d[\"handle\"] if d[\"pub\"] == d[\"derived\"] else \"mismatch\", d[\"seed\"])'");
	const std::string handle = readyHandle(out);
	ASSERT_EQ(10u + 1 + 64 + 1, py.size()) << py;
	EXPECT_EQ(handle, py.substr(0, 10)) << out;
	// The seed is in no line of the log; the social folder is the owner's alone.
	EXPECT_EQ(std::string::npos, out.find(py.substr(11, 64)));
	EXPECT_EQ(0700, modeOf(xdg + "/qorvanevell/social"));

	ASSERT_EQ(0, chmod(path.c_str(), 0644));
	ASSERT_EQ(0, programrun::run(dir, args));
	out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("IDENTITY: " + path + " is readable by other users -- not loaded")) << out;
	EXPECT_EQ(std::string::npos, out.find("IDENTITY: generated")) << out;
	EXPECT_EQ(file, programrun::readFile(path));
	EXPECT_EQ(0644, modeOf(path));
	EXPECT_NE(handle, readyHandle(out));

	ASSERT_EQ(0, chmod(path.c_str(), 0600));
	ASSERT_EQ(0, programrun::run(dir, args));
	out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("IDENTITY: loaded, UUID=")) << out;
	EXPECT_EQ(handle, readyHandle(out));
	EXPECT_EQ(file, programrun::readFile(path));
	unsetenv("XDG_DATA_HOME");
}
