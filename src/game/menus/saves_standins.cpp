/*
 * Stand-ins for the services of other subsystems that the save layer calls.
 * Each is the least version of the service; the owning subsystem replaces
 * it and deletes it here (`git grep STANDIN`).
 */
#include <string.h>

#include "game/bossfile.h"
#include "standin.h"

// STANDIN: the title screen's flags (stage lifecycle).
u8 g_AltTitleUnlocked;
u8 g_AltTitleEnabled;

