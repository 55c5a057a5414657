#ifndef QV_TESTS_NET_PROC_H
#define QV_TESTS_NET_PROC_H
/*
 * A child process (the network harness or the game program) with its
 * output in a file of its own, watched for log lines with deadlines and
 * ended by its pid. Used by tests and by the load benchmark.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace netproc {

inline std::string binary(const char *name)
{
	const char *bin = getenv("QV_BINARY_DIR");
#ifdef QV_BINARY_DIR_DEFAULT
	// A program started outside CTest (a benchmark) finds its peers in the folder it was built in.
	if (!bin) {
		bin = QV_BINARY_DIR_DEFAULT;
	}
#endif
	return std::string(bin ? bin : ".") + "/bin/" + name;
}

struct Proc {
	pid_t pid = -1;
	std::string out;

	/* Starts program with args in the current folder, or in dir (which
	 * then holds the output file, name + ".txt", too). */
	Proc(const std::string &name, const std::string &program, const std::vector<std::string> &args,
		const std::string &dir = "")
	{
		const std::string file = name + ".txt";
		out = dir.empty() ? file : dir + "/" + file;
		std::vector<std::string> argv = {program};
		argv.insert(argv.end(), args.begin(), args.end());
		std::vector<char *> cargv;
		for (auto &a : argv) {
			cargv.push_back(a.data());
		}
		cargv.push_back(nullptr);
		posix_spawn_file_actions_t fa;
		posix_spawn_file_actions_init(&fa);
		if (!dir.empty()) {
			posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
		}
		posix_spawn_file_actions_addopen(&fa, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		posix_spawn_file_actions_adddup2(&fa, 1, 2);
		if (posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ) != 0) {
			pid = -1;
		}
		posix_spawn_file_actions_destroy(&fa);
	}
	~Proc() { end(SIGKILL); }
	Proc(const Proc &) = delete;
	Proc &operator=(const Proc &) = delete;

	/* Sends sig and waits; a process still running after graceSeconds is
	 * killed. Returns the wait status. */
	int end(int sig, int graceSeconds = 0)
	{
		int status = -1;
		if (pid <= 0) {
			return status;
		}
		kill(pid, sig);
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
		while (waitpid(pid, &status, WNOHANG) == 0) {
			if (std::chrono::steady_clock::now() >= until) {
				kill(pid, SIGKILL);
				waitpid(pid, &status, 0);
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		pid = -1;
		return status;
	}
	/* Whether the process still runs (an ended one is left for end() to reap). */
	bool running() const
	{
		siginfo_t info = {};
		return pid > 0 && waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
	}
	std::string text() const
	{
		std::ifstream f(out);
		std::stringstream ss;
		ss << f.rdbuf();
		return ss.str();
	}
	size_t count(const std::string &needle) const
	{
		const std::string t = text();
		size_t n = 0;
		for (size_t at = t.find(needle); at != std::string::npos; at = t.find(needle, at + 1)) {
			n++;
		}
		return n;
	}
	bool waitFor(const std::string &needle, int seconds, size_t times = 1) const
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (std::chrono::steady_clock::now() < end) {
			if (count(needle) >= times) {
				return true;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return false;
	}
};

} // namespace netproc

#endif
