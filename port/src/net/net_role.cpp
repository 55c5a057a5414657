/*
 * The process's network role, decided before networking starts: the log
 * layer reads it at its first line to name the log file.
 */
#include "types.h"

extern "C" {
s32 g_NetDedicated = 0;
s32 g_NetHostLatch = 0;
s32 g_NetJoinLatch = 0;
}
