/*
 * qv_stagepack: builds a stage package at build time.
 *
 *     qv_stagepack SOURCE_DIR OUT.qvscenario
 *
 * Exit status 0 when the package was written, 1 when a source file was
 * refused (the reason, with the refusing reader's message, on standard
 * error), 2 for a wrong command line. The tool keeps no log file: the
 * readers' own log lines go to the console beside its message.
 *
 * A material of SOURCE_DIR/scene.materials.json is a colour or a pattern
 * description ({"pattern": "brick", "colour": [156, 74, 52], ...}), from
 * which the tool generates the surface's image; stagepack_scene.cpp lists
 * the keys.
 */
#include <stdio.h>

#include <string>

#include "assetcatalog.h"
#include "assetcatalog_base.h"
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
	// The base game's catalog, as the program has it at a stage's load: the setup's objects name their models and
	// weapons by its ids, and the check compiles the setup as the load will.
	assetCatalogInit();
	assetCatalogRegisterBaseGame();
	std::string err;
	if (stagepackBuild(argv[1], argv[2], &err) != 0) {
		fprintf(stderr, "qv_stagepack: %s\n", err.c_str());
		return 1;
	}
	printf("qv_stagepack: wrote %s\n", argv[2]);
	return 0;
}
