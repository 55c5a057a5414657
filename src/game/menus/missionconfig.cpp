/* The solo mission configuration (the front end is not built yet). */
#include "launchsvc.h"

#include <stddef.h>

static_assert(offsetof(missionconfig, qvmodehealthf) >= MISSIONCONFIG_LAUNCH_CLEAR, "launch clears 88 bytes");

missionconfig g_MissionConfig;
s32 g_PostExitMainMenuView = -1;
