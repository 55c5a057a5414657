#ifndef QV_TESTS_STUN_FIXTURE_H
#define QV_TESTS_STUN_FIXTURE_H
/*
 * A python STUN responder on a loopback address (tests/fixtures/
 * stun_responder.py), stopped by its process id; it writes a ready file
 * once bound and logs every request it gets.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "https_fixture.h"

namespace stunfx {

/* A python responder on addr:3478 (tests/fixtures/stun_responder.py). */
class Responder {
public:
	~Responder() { stop(); }

	bool start(const std::string &addr, const std::string &mode)
	{
		m_entry = addr + ":3478";
		const std::string tag = addr + "." + mode;
		m_ready = qvtest::absPath("ready." + tag);
		m_log = qvtest::absPath("requests." + tag);
		unlink(m_ready.c_str());
		const std::string script = qvtest::sourceDir() + "/tests/fixtures/stun_responder.py";
		pid_t pid = fork();
		if (pid == 0) {
			execlp("python3", "python3", script.c_str(), addr.c_str(), "3478", mode.c_str(), m_ready.c_str(),
				m_log.c_str(), (char *)NULL);
			_exit(127);
		}
		if (pid < 0) {
			return false;
		}
		m_pid = pid;
		/* The responder writes its ready file once bound (or dies). */
		for (int i = 0; i < 3000; i++) {
			if (access(m_ready.c_str(), F_OK) == 0) {
				return true;
			}
			int status;
			if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
				m_pid = -1;
				return false;
			}
			usleep(10 * 1000);
		}
		stop();
		return false;
	}

	void stop()
	{
		if (m_pid > 0) {
			kill(m_pid, SIGTERM);
			waitpid(m_pid, NULL, 0);
			m_pid = -1;
		}
	}

	/* Lets a "hold" responder send its first answer. */
	void release()
	{
		if (m_pid > 0) {
			kill(m_pid, SIGUSR1);
		}
	}

	const std::string &entry() const { return m_entry; }
	size_t requests() const
	{
		const std::string log = qvtest::readFileBytes(m_log);
		size_t n = 0;
		for (char c : log) {
			n += c == '\n';
		}
		return n;
	}

	/* "addr:port" of the first request's sender, "" before one came. */
	std::string firstSender() const
	{
		const std::string log = qvtest::readFileBytes(m_log);
		return log.substr(0, log.find('\n') == std::string::npos ? 0 : log.find('\n'));
	}

private:
	pid_t m_pid = -1;
	std::string m_entry, m_ready, m_log;
};

} // namespace stunfx

#endif
