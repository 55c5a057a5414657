/*
 * Objects that block a path (a door, a crate) switch one segment of the
 * stage's navigation graph: when such an object is destroyed or opened the
 * characters may route through again. Only objects marked as path blockers
 * (hidden bit 0x02000000) are looked up in the stage's blocked-path list.
 */
#include "lib/libsvc.h"
#include "lib/pathblocker.h"

#define OBJHFLAG_BLOCKEDPATH 0x02000000

extern "C" void objSetBlockedPathUnblocked(defaultobj *blocker, s32 unblocked)
{
	if (!(blocker->hidden & OBJHFLAG_BLOCKEDPATH) || !g_StageSetup.waypoints) {
		return;
	}
	for (blockedpathobj *path = g_BlockedPaths; path; path = path->next) {
		if (path->blocker == blocker) {
			waypoint *a = &g_StageSetup.waypoints[path->waypoint1];
			waypoint *b = &g_StageSetup.waypoints[path->waypoint2];
			if (unblocked) {
				navEnableSegment(a, b);
			} else {
				navDisableSegment(a, b);
			}
			return;
		}
	}
}
