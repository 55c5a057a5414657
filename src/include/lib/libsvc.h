#ifndef QV_LIB_LIBSVC_H
#define QV_LIB_LIBSVC_H
/*
 * What the console-era support routines call of other subsystems: the
 * stage setup's waypoints and AI lists, the global AI lists and the
 * navigation switches (stage lifecycle and AI), the stage's blocked paths
 * (props), the scheduler and the main loop's message queue (start-up). Declared here so the engine builds before
 * those subsystems; their owners define them (stand-ins in
 * src/lib/lib_standins.cpp until then) and may move the records into their
 * own headers.
 */
#include "game/prop.h"
#include "lib/rdp.h"
#include "oslib.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One waypoint of the stage's navigation graph (24 bytes). */
typedef struct waypoint {
	s32 padnum;
	s32 *neighbours;
	s32 groupnum;
	s32 step;
} waypoint;

/* One cluster of waypoints: its group links and its waypoints (-1 ended). */
typedef struct waygroup {
	s32 *neighbours;
	s32 *waypoints;
	s32 step;
} waygroup;

/* One AI command list: rows are sorted by id and end with a null list. */
#pragma pack(push, 4) /* rows of the word-aligned setup block */
typedef struct ailist {
	u8 *list;
	s32 id;
	u32 : 32;
} ailist;
#pragma pack(pop)

/* The loaded setup of the current stage, as far as the engine reads it. */
typedef struct stagesetup {
	waypoint *waypoints;
	ailist *ailists; /* null when the stage has none */
	waygroup *waygroups; /* ends with a group whose neighbours is null */
	/* The rest of the loaded setup (game/setup.h). */
	void *cover;
	s32 *intro;
	u32 *props;
	struct path *paths;
	u8 *padfiledata;
} stagesetup;

extern stagesetup g_StageSetup;
extern ailist g_GlobalAilists[];
extern s32 g_NumGlobalAilists; /* index of the global terminating row */
extern s32 g_NumLvAilists;     /* index of the stage's terminating row */

void navEnableSegment(waypoint *a, waypoint *b);
void navDisableSegment(waypoint *a, waypoint *b);

/* A path segment that an object blocks while it stands (a list set up by the stage's objects). */
#pragma pack(push, 4) /* a record of the word-aligned setup stream */
typedef struct blockedpathobj {
	u32 unk00;
	u32 : 32;
	defaultobj *blocker;
	s16 waypoint1;
	s16 waypoint2;
	u32 : 32;
	struct blockedpathobj *next;
} blockedpathobj;
#pragma pack(pop)

extern blockedpathobj *g_BlockedPaths;

struct OSSched;
extern struct OSSched g_Sched;
extern OSMesgQueue g_MainMesgQueue;
void schedSubmitTask(struct OSSched *sc, OSScTask *t);

#ifdef __cplusplus
}
#endif

#endif
