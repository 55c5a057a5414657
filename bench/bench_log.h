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

#include "log_stamp.h"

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
	return logstamp::secondsAt(log, key);
}

} // namespace benchlog

#endif
