/*
 * The collision-mesh debug key: a summary of the stage's world collision
 * mesh (g_WorldMesh) in the log. No overlay is drawn and no state changes,
 * so pressing the key any number of times leaves the picture as it was.
 */
#include "framesvc.h"
#include "lib/mesh.h"
#include "system.h"

extern "C" void meshDebugToggle(void)
{
	sysLogPrintf(LOG_NOTE, "MESHCOL: world mesh has %d tris, grid %dx%d, ready=%d", g_WorldMesh.numtris,
		g_WorldMesh.cellsx, g_WorldMesh.cellsz, g_WorldMesh.ready);
}
