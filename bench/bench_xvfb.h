#ifndef QV_BENCH_XVFB_H
#define QV_BENCH_XVFB_H
/*
 * Benchmarks that open real windows run on the X display they are given, or
 * start again under their own Xvfb when there is none; `flag` names the
 * environment switch that keeps the second start from doing it again.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "bench_temp.h"

namespace benchxvfb {

/* Returns only when the benchmark can run here (or exec failed: 1 to return from main). */
inline int reexecUnderXvfbIfNoDisplay(int argc, char **argv, const char *flag)
{
	const char *display = getenv("DISPLAY");
	if ((display && *display) || getenv(flag)) {
		return 0;
	}
	setenv(flag, "1", 1);
	std::vector<char *> args = { (char *)"xvfb-run", (char *)"-a", (char *)"-s",
		(char *)"-screen 0 1280x1024x24 -noreset" };
	for (int i = 0; i < argc; i++) {
		args.push_back(argv[i]);
	}
	args.push_back(nullptr);
	// The second start makes a run folder of its own; exec runs no exit handler to remove this one.
	benchtemp::leave();
	execvp("xvfb-run", args.data());
	perror("xvfb-run");
	return 1;
}

} // namespace benchxvfb

#endif
