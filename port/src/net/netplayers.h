#ifndef QV_NETPLAYERS_H
#define QV_NETPLAYERS_H
/* Inside the network library: the preserved-player table of the server. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NET_MAX_PRESERVED 32
#define NET_PRESERVE_TICKS 18000u

typedef struct netpreservedplayer {
	char name[15];
	u8 cookie[16];
	u8 playernum;
	u8 team;
	s16 killcounts[40];
	s16 numdeaths;
	s16 numpoints;
	s32 active;
	u32 preserveframe;
} netpreservedplayer;

extern netpreservedplayer g_NetPreservedPlayers[NET_MAX_PRESERVED];
extern s32 g_NetNumPreserved;

void netPlayersAllocate(void);
/* Empties the table (every stage start). */
void netServerPreservedClear(void);
/* Drops entries older than 18,000 ticks, tested every 600th tick. */
void netServerPreservedTick(void);

#ifdef __cplusplus
}
#endif

#endif
