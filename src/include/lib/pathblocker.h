#ifndef QV_LIB_PATHBLOCKER_H
#define QV_LIB_PATHBLOCKER_H
/* The switch between an object that blocks a path and the navigation graph. */
#include "game/prop.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Enables (unblocked non-zero) or disables the waypoint segment the object blocks. */
void objSetBlockedPathUnblocked(defaultobj *blocker, s32 unblocked);

#ifdef __cplusplus
}
#endif

#endif
