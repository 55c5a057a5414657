#ifndef QV_LIB_PORTAL_H
#define QV_LIB_PORTAL_H
/*
 * Portal geometry: whether a segment passes through one of the stage's
 * portals, and which rooms a straight line passes (the room tracer every
 * line-of-sight and line-movement query runs first). The portal tables
 * themselves belong to the stage world (game/bg.h).
 *
 * The tracer keeps a crossing cache with one entry per portal, stamped with
 * the trace that computed it, so that each portal is tested at most once per
 * trace although the rooms on both of its sides look at it. The cache grows
 * with the stage's portal count. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;

#define PORTAL_CACHE_MIN 456
#define PORTAL_STAMP_STALE 255

/* The stamp of the current trace (0 to 254; starts at 254). */
extern u8 var8005ef20;

void portalGetAvgVertexPos(s32 portalnum, coord *avg);
void portal00017dc4(RoomNum *rooms, RoomNum roomnum);
s32 portalCalculateIntersection(s32 portalnum, const coord *pos1, const coord *pos2);
void portal00018148(const coord *pos1, const coord *pos2, const RoomNum *rooms1, RoomNum *rooms2,
		RoomNum *rooms3, s32 max);

/* The cache entry of a portal: [0] the stamp, [1] the crossing result; null
 * when the portal lies beyond the cache. For tests and diagnostics. */
const u8 *portalGetCacheEntry(s32 portalnum);

#ifdef __cplusplus
}
#endif

#endif
