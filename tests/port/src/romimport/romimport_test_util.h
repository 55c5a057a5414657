#ifndef QV_TESTS_ROMIMPORT_TEST_UTIL_H
#define QV_TESTS_ROMIMPORT_TEST_UTIL_H
/*
 * Shared set-up of the ROM import tests: each test gets its own base
 * folder (under the test's working folder) holding a fixture ROM image, and
 * starts the path layer on it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fs.h"
#include "rom_fixture.h"
#include "system.h"

namespace romtest {

inline std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

inline int sh(const std::string &cmd, std::string *out = nullptr)
{
	// Tests run as separate processes in one folder: one output file each.
	const std::string file = "romtest_sh." + std::to_string(getpid()) + ".out";
	std::string full = "(" + cmd + ") > " + file + " 2>&1";
	int rc = system(full.c_str());
	if (out) {
		std::ifstream f(file);
		std::stringstream ss;
		ss << f.rdbuf();
		*out = ss.str();
	}
	remove(file.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string readText(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

inline bool exists(const std::string &path)
{
	return access(path.c_str(), F_OK) == 0;
}

/* Starts the path layer with base folder <cwd>/<tag> (created empty) and extra arguments. */
inline std::string startBase(const std::string &tag, std::vector<std::string> extra = {})
{
	static std::vector<std::string> s_store;
	static std::vector<char *> s_ptrs;
	const std::string base = cwd() + "/" + tag;
	sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	setenv("XDG_DATA_HOME", (base + "_xdg").c_str(), 1);
	s_store = { "qv_romimport_test", "--basedir", base };
	s_store.insert(s_store.end(), extra.begin(), extra.end());
	s_ptrs.clear();
	for (std::string &s : s_store) {
		s_ptrs.push_back(s.data());
	}
	s_ptrs.push_back(nullptr);
	sysInitArgs((s32)s_store.size(), s_ptrs.data());
	fsInit();
	return base;
}

/* The base folder with the image written as the default ROM name. */
inline std::string startWithRom(const std::string &tag, const qvtest::Bytes &image, std::vector<std::string> extra = {})
{
	std::string base = startBase(tag, extra);
	qvtest::writeBytes(base + "/qv.ntsc-final.z64", image);
	return base;
}

inline std::string python3()
{
#ifdef QV_PYTHON3
	return QV_PYTHON3;
#else
	return "/usr/bin/python3";
#endif
}

inline std::string sourceDir()
{
	const char *s = getenv("QV_SOURCE_DIR");
	return s ? s : ".";
}

inline std::string binaryDir()
{
	const char *s = getenv("QV_BINARY_DIR");
	return s ? s : ".";
}

/* Runs the built program with "--extract-assets-only" in base (output in base/out.txt, read into log): its exit code. */
inline int runExtractOnly(const std::string &base, std::string *log, int timeoutSeconds = 600)
{
	const std::string cmd = "cd '" + base + "' && timeout " + std::to_string(timeoutSeconds) + " '" + binaryDir() +
			"/bin/QorvaneVell' --basedir '" + base + "' --savedir ./save --extract-assets-only > out.txt 2>&1";
	const int rc = sh(cmd);
	*log = readText(base + "/out.txt");
	return rc;
}

/* Writes a python script to path and runs it with the arguments (each quoted): its output, "" when it cannot be written. */
inline std::string runPythonScript(const std::string &path, const char *text, const std::vector<std::string> &args)
{
	FILE *f = fopen(path.c_str(), "w");
	if (!f) {
		return "";
	}
	fputs(text, f);
	fclose(f);
	std::string cmd = python3() + " '" + path + "'";
	for (const std::string &a : args) {
		cmd += " '" + a + "'";
	}
	std::string out;
	sh(cmd, &out);
	return out;
}

/* A digest of the folder's files (not those beginning with "."), their sizes and modification times (in nanoseconds). */
inline std::string folderListing(const std::string &dir)
{
	std::string out;
	sh("cd '" + dir + "' && ls -l --time-style=+%s.%N . | md5sum", &out);
	return out;
}

} // namespace romtest

#endif
