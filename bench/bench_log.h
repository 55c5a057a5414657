#ifndef QV_BENCH_LOG_H
#define QV_BENCH_LOG_H
/*
 * Reading what a benchmarked program printed: its whole log, and the time
 * of a log line from the "[mm:ss.cc]" stamp the program puts before every
 * line (seconds since its start, 10 ms resolution).
 */
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

namespace benchlog {

inline std::string readText(const std::string &path)
{
	std::ifstream f(path);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

/* Seconds of the stamp of the first line holding key; -1 when there is none. */
inline double secondsAt(const std::string &log, const std::string &key)
{
	const size_t at = log.find(key);
	const size_t start = at == std::string::npos ? at : log.rfind('\n', at);
	const size_t line = start == std::string::npos ? 0 : start + 1;
	int minutes = 0;
	double seconds = 0;
	if (at == std::string::npos || sscanf(log.c_str() + line, "[%d:%lf]", &minutes, &seconds) != 2) {
		return -1;
	}
	return minutes * 60.0 + seconds;
}

} // namespace benchlog

#endif
