/* The multiplayer setup (not built yet: only its option word). */
#include "launchsvc.h"

mpsetup g_MpSetup;
