#ifndef QV_GAME_NAV_H
#define QV_GAME_NAV_H
/*
 * Waypoint route finding on the stage's navigation graph: a breadth-first
 * search over waygroups, then inside each group, with the search state kept
 * in the tables' own step fields; retreat points; switching links off and
 * on. Link entries: bits 0-13 the target, 0x4000 skipped when tracing back,
 * 0x8000 skipped by forward searches, a negative entry ends the list. Link
 * numbers outside their table are skipped. Main thread only.
 */
#include "types.h"
#include "lib/libsvc.h"
#include "lib/mathtypes.h"

typedef s16 RoomNum;

#ifdef __cplusplus
extern "C" {
#endif

#define NAV_LINK_MASK     0x3fff
#define NAV_LINK_NOTRACE  0x4000
#define NAV_LINK_NOSEARCH 0x8000
#define NAV_MAX_WAYGROUPS 4096

void navSetSeed(u32 upper, u32 lower);
s32 navFindRoute(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen);
waypoint *navChooseRetreatPoint(waypoint *chrpoint, waypoint *tarpoint);
/* The best waypoint to head for from pos in rooms (-1 ended): the nearest of the rooms' and their neighbours'
 * waypoints that can be walked to, else one round a blocking edge, else the nearest; null without any. */
waypoint *waypointFindClosestToPos(coord *pos, RoomNum *rooms);
void navDisableSegmentInDirection(waypoint *a, waypoint *b);
void navEnableSegmentInDirection(waypoint *a, waypoint *b);
/* Forgets the spare link slots that disables left: call when the stage's navigation tables are replaced. */
void navResetSegments(void);

s32 waygroupDiscoverSteps(waygroup *from, waygroup *to, waygroup *groups, s32 discoverall, u32 ignoremask);
s32 waygroupDiscoverOneStep(waygroup *groups, s32 step, u32 ignoremask);
void waygroupSetStepIfUndiscovered(const s32 *groupnums, s32 step, u32 ignoremask);
waygroup *waygroupChooseNeighbour(const s32 *groupnums, s32 step, u32 ignoremask);
s32 waygroupFindRoute(waygroup *from, waygroup *to, waygroup *groups);
waygroup *waygroupFindRandomAtStep(const s32 *groupnums, s32 step);
s32 waypointDiscoverSteps(waypoint *from, waypoint *to, s32 discoverall, u32 ignoremask);
s32 waypointDiscoverOneStep(const s32 *pointnums, s32 step, s32 groupnum, u32 ignoremask);
void waypointSetStepIfUndiscovered(const s32 *pointnums, s32 value, s32 groupnum, u32 ignoremask);
waypoint *waypointChooseNeighbour(const s32 *pointnums, s32 step, s32 groupnum, u32 ignoremask);
void waypointFindRoute(waypoint *from, waypoint *to);
waypoint *waypointFindRandomAtStep(const s32 *pointnums, s32 step);
s32 waypointCollectLocal(waypoint *from, waypoint *to, waypoint **arr, s32 arrlen);
void waypointFindSegmentIntoGroup(waygroup *fromgroup, waygroup *togroup, waypoint **frompoint, waypoint **topoint);
void waypointResetAllSteps(void);

#ifdef __cplusplus
}
#endif

#endif
