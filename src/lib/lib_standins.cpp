/*
 * Stand-ins for the services of other subsystems that the support routines
 * call (declared in lib/libsvc.h). Each is the least version of the
 * service; the owning subsystem replaces it and deletes it here
 * (`git grep STANDIN`).
 */
#include "lib/libsvc.h"
#include "standin.h"

// STANDIN: the stage setup (stage lifecycle) and the global AI lists (AI).
stagesetup g_StageSetup;
ailist g_GlobalAilists[1] = {{nullptr, 0}};
s32 g_NumGlobalAilists;
s32 g_NumLvAilists;

// STANDIN: the stage's blocked paths (props).
blockedpathobj *g_BlockedPaths;


