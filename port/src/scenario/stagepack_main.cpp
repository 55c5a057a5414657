/*
 * qv_stagepack: builds a stage package at build time.
 *
 *     qv_stagepack SOURCE_DIR OUT.qvscenario
 *
 * Exit status 0 when the package was written, 1 when a source file was
 * refused (the reason, with the refusing reader's message, on standard
 * error), 2 for a wrong command line. The tool keeps no log file: the
 * readers' own log lines go to the console beside its message.
 */
#include <stdio.h>

#include <string>

#include "stagepack.h"
#include "system.h"

extern "C" int stagepackMain(int argc, char **argv)
{
	// Console only: a build step must not leave log folders in the build tree.
	__atomic_store_n(&g_SysLogPathSet, 1, __ATOMIC_RELEASE);
	if (argc != 3) {
		fprintf(stderr, "usage: qv_stagepack SOURCE_DIR OUT.qvscenario\n");
		return 2;
	}
	std::string err;
	if (stagepackBuild(argv[1], argv[2], &err) != 0) {
		fprintf(stderr, "qv_stagepack: %s\n", err.c_str());
		return 1;
	}
	printf("qv_stagepack: wrote %s\n", argv[2]);
	return 0;
}
