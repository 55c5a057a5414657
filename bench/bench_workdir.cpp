/*
 * Every benchmark works in its run's temporary folder (bench_temp.h), removed
 * at exit: the log the code under measurement opens below the working folder
 * ("logs/game client/"), and anything else it writes there, never lands in
 * the folder the benchmark was started in. qv_bench links this file into
 * every benchmark; it runs before the program's static constructors, so not
 * even a line logged while they register settings escapes.
 *
 * A relative "--benchmark_out=" file is the user's, not the benchmark's: it
 * is made absolute against the starting folder first, so the report still
 * lands where it was asked for.
 */
#include <errno.h>
#include <string.h>

#include <string>

#include "bench_temp.h"

namespace {

/* glibc hands the main program's constructors the arguments main receives. */
__attribute__((constructor(101))) void s_enterRunFolder(int argc, char **argv, char **)
{
	std::string tag = program_invocation_short_name; // "qv_log_bench": "/tmp/qv_log_bench_XXXXXX"
	if (tag.rfind("qv_", 0) == 0) {
		tag.erase(0, 3);
	}
	benchtemp::enter(tag.c_str());
	const std::string &start = benchtemp::startFolder();
	static const char k_Out[] = "--benchmark_out=";
	const size_t n = sizeof(k_Out) - 1;
	for (int i = 1; i < argc && !start.empty(); i++) {
		if (strncmp(argv[i], k_Out, n) == 0 && argv[i][n] != '\0' && argv[i][n] != '/') {
			argv[i] = strdup((k_Out + start + "/" + (argv[i] + n)).c_str());
		}
	}
}

} // namespace
