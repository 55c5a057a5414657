/*
 * Stand-ins for the services of other subsystems that the support routines
 * call (declared in lib/libsvc.h). Each is the least version of the
 * service; the owning subsystem replaces it and deletes it here
 * (`git grep STANDIN`).
 */
#include "lib/libsvc.h"
#include "standin.h"

// STANDIN: the stage setup (stage lifecycle).
stagesetup g_StageSetup;

// STANDIN: the stage's blocked paths (props).
blockedpathobj *g_BlockedPaths;


