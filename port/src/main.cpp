/*
 * Program entry. Start-up order: arguments, crash handler, system services
 * and the log, the path layer, the configuration file; shut-down writes the
 * configuration back. The later stages of start-up (window, boot job, main
 * loop) join this order as their subsystems arrive.
 */
#include <stdlib.h>

#include "config.h"
#include "crash.h"
#include "fs.h"
#include "standin.h"
#include "system.h"

static void s_cleanup(void)
{
	sysLogPrintf(LOG_NOTE, "shutdown");
	configSave("$S/qv.ini");
	crashShutdown();
}

int main(int argc, char **argv)
{
	sysInitArgs(argc, argv);
	if (!sysArgCheck("--no-crash-handler")) {
		crashInit();
	}
	sysInit();
	fsInit();
	configInit();

	STANDIN(); // the boot job and the main loop come with their subsystems
	atexit(s_cleanup);
	return 0;
}
