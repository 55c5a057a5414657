#ifndef QV_TESTS_UPDATER_TEST_UTIL_H
#define QV_TESTS_UPDATER_TEST_UTIL_H
// Shared by the updater's tests: files, and the application started on an
// install folder of the test's own.
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "openssl_fixture.h"
#include "https_fixture.h"
#include "updater.h"
#include "updater_window.h"

namespace updtest {

inline bool put(const std::string &path, const std::string &content)
{
	std::string dir = path.substr(0, path.rfind('/'));
	if (qvtest::runCommand("mkdir -p '" + dir + "'") != 0) {
		return false;
	}
	return qvtest::writeFileBytes(path, content);
}

inline bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

inline std::string get(const std::string &path)
{
	return qvtest::readFileBytes(path);
}

inline void freshDir(const std::string &dir)
{
	qvtest::runCommand("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
}

// The application as the program sets it up, with its executable at
// installDir/updater (an absolute path).
inline void startApp(const std::string &installDir)
{
	updaterAppReset();
	std::string exe = qvtest::absPath(installDir) + "/updater";
	updaterPathsSet(exe.c_str());
	showDevReleasesFromQvIni();
	settingsLoad();
	updaterStartupRecover();
}

// Pumps the window until pred holds or the time is up.
inline bool pumpUntil(const std::function<bool()> &pred, int seconds = 60)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (std::chrono::steady_clock::now() < end) {
		if (pred()) {
			return true;
		}
		if (!updaterGuiPump(20)) {
			return pred();
		}
	}
	return pred();
}

inline bool idle()
{
	return !g_App.workerBusy.load() && !updwinHasMessages() && !g_App.hWorker.joinable();
}

// Drains the posted messages a worker left when no window runs.
inline std::vector<u32> takeMessages()
{
	std::vector<u32> out;
	u32 m;
	u64 w;
	s64 l;
	while (updwinPeekMessage(&m, &w, &l)) {
		out.push_back(m);
	}
	return out;
}

} // namespace updtest

#endif
