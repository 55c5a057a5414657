/* Start-up state of the file selection (set by the launch options). */
#include "bootsvc.h"

s32 g_FileAutoSelect = -1;
s32 g_ValidTvpRomFound = 0;
