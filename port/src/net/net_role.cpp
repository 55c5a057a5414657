/*
 * The process's network role, decided before networking starts: the log
 * layer reads it at its first line to name the log file.
 */
#include "types.h"

extern "C" {
/* 0 no session, 1 server, 2 client: read by code that runs without the network library too. */
s32 g_NetMode = 0;
s32 g_NetDedicated = 0;
s32 g_NetHostLatch = 0;
s32 g_NetJoinLatch = 0;
}
