/*
 * The console-OS call shim (least form until it is built): the memory size
 * the game settings derive.
 */
#include "gamesettings.h"

u32 osMemSize = 16777216;
