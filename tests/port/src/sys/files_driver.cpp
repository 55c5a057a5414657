// The game's start-up up to the archive modes: arguments, system services,
// the path layer, then the modes (which end the process when asked for).
#include "fs.h"
#include "modarchive.h"
#include "system.h"

int main(int argc, char **argv)
{
	sysInitArgs(argc, argv);
	sysInit();
	fsInit();
	modArchiveRunBenchmark();
	sysLogPrintf(LOG_NOTE, "DRIVER: no archive mode requested");
	return 0;
}
