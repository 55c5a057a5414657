/* The multiplayer setup record of the next match (fields in launchsvc.h). */
#include "launchsvc.h"

mpsetup g_MpSetup;
