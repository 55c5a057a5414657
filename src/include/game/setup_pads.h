#ifndef QV_GAME_SETUP_PADS_H
#define QV_GAME_SETUP_PADS_H
/*
 * Preparation of the stage's loaded pads file before its props are
 * created: pad rooms, stored boxes, the waypoint and waygroup tables made
 * into pointers, the cover table classified, and the waypoints sorted by
 * room for route finding. Every check disables only the part concerned.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 16 bytes per cover of route-finding candidates (pool 4; null without cover). */
extern u8 *g_CoverCandidates;

void setupPreparePads(void);
/* True when the pads file has a positive size, size is not negative and [offset, offset + size) lies in it. */
s32 setupPadFileContains(u64 offset, s32 size);
/* True when offset is word-aligned, holds a word, and a negative s32 follows before the file ends. */
s32 setupPadFileListHasTerminator(u64 offset);
s32 setupPromoteWaypointOffsets(void);
s32 setupPromoteWaygroupOffsets(void);
/* Disables waypoints and waygroups when a link or member names a row outside its table; 1 when all are inside. */
s32 setupCheckWaypointLinks(void);
void setupPrepareCover(void);
void coverAllocateSpecial(const u16 *specialcovernums, s32 count);
void setupLoadWaypoints(void);

#ifdef __cplusplus
}
#endif

#endif
