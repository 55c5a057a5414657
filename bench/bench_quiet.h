#ifndef QV_BENCH_QUIET_H
#define QV_BENCH_QUIET_H
/*
 * Standard output to /dev/null for the lifetime of the object, so the log
 * lines of the code under measurement neither cost terminal time nor bury
 * the benchmark's report. The log's pending output is flushed on both sides.
 */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "system.h"

namespace benchquiet {

struct QuietStdout {
	int saved;
	QuietStdout()
	{
		sysLogFlush();
		saved = dup(1);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		close(null);
	}
	~QuietStdout()
	{
		sysLogFlush();
		dup2(saved, 1);
		close(saved);
	}
	QuietStdout(const QuietStdout &) = delete;
	QuietStdout &operator=(const QuietStdout &) = delete;
};

} // namespace benchquiet

#endif
