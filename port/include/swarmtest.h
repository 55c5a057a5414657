#ifndef QV_SWARMTEST_H
#define QV_SWARMTEST_H
/*
 * The swarm stress test's modes and its marking of swarm bots. Main thread
 * only. The per-frame driver (swarmTestTick) is declared in framesvc.h.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;

typedef enum swarm_team_mode_t : s32 {
	SWARM_TEAMS_SIMS_VS_PLAYERS = 0,
	SWARM_TEAMS_TWO_TEAMS_PLUS_PLAYER = 1,
} swarm_team_mode_t;

typedef enum swarm_vis_mode_t : s32 {
	SWARM_VIS_NORMAL = 0,
	SWARM_VIS_ALWAYS_SEE = 1,
	SWARM_VIS_INVISIBLE = 2,
} swarm_vis_mode_t;

typedef enum swarm_spawn_strategy_t : s32 {
	SWARM_SPAWN_RING = 0,
	SWARM_SPAWN_VOLUME = 1,
} swarm_spawn_strategy_t;

/* The hidden-flag bit every swarm bot carries. */
#define SWARM_CHR_HIDDEN_MARK 0x40000u

/* 1 for a swarm bot, 0 for any other character or null. */
s32 swarmTestIsSwarmChr(struct chrdata *chr);
/* Modes 0 and 1 are taken; any other value is ignored. */
void swarmTestSetTeamMode(s32 mode);
void swarmTestSetSpawnStrategy(s32 strategy);
swarm_team_mode_t swarmTestGetTeamMode(void);
swarm_spawn_strategy_t swarmTestGetSpawnStrategy(void);
/* How swarm bots see their target: always (1), never (2) or by the world (0). */
u32 swarmTestGetVisMode(void);

/* The per-frame driver's session: ended when the scenario stops, on a
 * system stage, or here. */
void swarmTestOnSessionEnd(void);
s32 swarmTestGetActiveCount(void);
s32 swarmTestGetKillCount(void);
/* Live bots whose death was not counted. */
s32 swarmTestGetInPlayCount(void);
/* Counted deaths still waiting for their replacement. */
s32 swarmTestGetPendingRespawnCount(void);
s32 swarmTestGetRespawnsThisCycle(void);
void swarmTestRenderHud(void);

#ifdef __cplusplus
}
#endif

#endif
