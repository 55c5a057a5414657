/* The entry point of the build-time tool qv_stagepack (stagepack_main.cpp). */
#include "stagepack.h"

int main(int argc, char **argv)
{
	return stagepackMain(argc, argv);
}
