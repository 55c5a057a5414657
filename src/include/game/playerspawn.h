#ifndef QV_GAME_PLAYERSPAWN_H
#define QV_GAME_PLAYERSPAWN_H
/*
 * Where players start and start again: the per-stage reset of the current
 * player (player_reset.cpp), the stage's spawn pool for matches
 * (player_spawnpool.cpp), the choice of a spawn location
 * (player_spawnchoice.cpp) and the spawn that gives a player its life
 * (player_life.cpp).
 *
 * Angles here are radians on the game's circle of 6.282185; `vv_theta` is
 * degrees (360 × angle / 6.282185).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
struct prop;
struct chrdata;
struct playervarek;

#define MAX_SPAWNPOINTS 40
#define SPAWNPOOL_MAX_POINTS 40
#define SPAWNPOOL_SMOKE_MAX 128

// [SECTION] per-stage reset (player_reset.cpp)

extern s16 g_SpawnPoints[MAX_SPAWNPOINTS];
extern s32 g_NumSpawnPoints;
extern s32 g_DefaultWeapons[2];
extern s32 g_PlayerInvincible;
extern u8 *g_CurrentAxCreditsData;

void playerLoadDefaults(void);
void playerReset(void);
void playerResetVarek(struct playervarek *pb, coord *pos);
s32 playerResetGroundIsValid(f32 groundy);
f32 playerResetWallProbeAngle(coord *pos, RoomNum *rooms);
s32 playerResetFindPublicPadFallback(coord *pos, RoomNum *rooms, f32 *turnanglerad);
/* Gives the current player an eyespy drone, held, unless it has one (also on pick-up and by the AI). */
void playerInitEyespy(void);

/*
 * The stage's intro commands, walked inside the setup block [block, block +
 * blocksize): each command is handed to `fn` (kind, its words, their count)
 * until the end command, the block's end or `maxcmds` commands. A command
 * that runs past the block stops the walk with a "LOAD:" warning. Returns
 * the number of commands walked, end command included.
 */
typedef void (*introcmdfn)(void *ctx, s32 kind, const s32 *cmd, s32 words);
s32 playerWalkIntro(const u8 *block, u32 blocksize, const s32 *intro, s32 maxcmds, introcmdfn fn, void *ctx);
/* Words of an intro command of this kind (1 for kinds the walk does not know). */
s32 playerIntroCmdWords(s32 kind);

// [SECTION] spawn pool (player_spawnpool.cpp)

typedef struct spawn_point_t {
	coord pos;
	RoomNum room;
	s16 source_pad; /* -1 for grid, ring and forge points */
	u8 layer;       /* 1 declared pads, 2 waypoints, 3 grid, 4 ring */
	f32 budget_score;
	f32 angle_rad;
} spawn_point_t;

typedef struct spawn_pool_t {
	spawn_point_t points[SPAWNPOOL_MAX_POINTS];
	s32 count;
	u32 seed;
	s32 needed; /* as asked, before the cap */
	u8 max_layer_used;
} spawn_pool_t;

typedef enum spawn_select_tier_t {
	SPAWN_TIER_NONE = 0,
	SPAWN_TIER_1_OPTIMAL = 1,
	SPAWN_TIER_2_CYCLED = 2,
	SPAWN_TIER_3_REUSED = 3,
	SPAWN_TIER_4_LASTRESORT = 4,
} spawn_select_tier_t;

typedef struct spawn_smoke_record {
	char stage_id[64];
	s32 needed;
	s32 produced;
	u8 max_layer;
	char source; /* 'L' live build, 'O' offline sweep */
	u32 time_ms;
} spawn_smoke_record;

void spawnRngSeed(u32 seed);
u32 spawnRngNext(void);
u32 spawnHashString(const char *text);

void spawnPoolBuild(spawn_pool_t *pool, const char *stage_id, u32 match_seed, s32 needed);
void spawnPoolBuildGlobal(const char *stage_id, u32 match_seed, s32 needed);
void spawnPoolReset(void);
/* Frees every point the spawn choice reserved this frame. */
void spawnPoolClearReservations(void);
spawn_pool_t *spawnPoolGet(void);
s32 spawnPoolIsReady(void);
s32 spawnPoolSelectTiered(spawn_pool_t *pool, coord *occupied, s32 num_occupied, s32 team, s32 num_teams,
	coord *pool_center, coord *teammate_positions, s32 num_teammates, spawn_select_tier_t *out_tier);
spawn_select_tier_t spawnPoolLastResort(coord *occupied, s32 num_occupied, coord *out_pos, RoomNum *out_room,
	f32 *out_angle);
const char *spawnPoolTierName(spawn_select_tier_t tier);
/* The stage's box: the union of rooms 1..roomcount-1, (0,0,0)-(1000,1000,1000) without any; always valid. */
void spawnPoolComputeAABB(coord *min, coord *max, s32 *valid);
f32 spawnPoolComputeMinSpacing(const coord *min, const coord *max, s32 needed);
f32 spawnPoolRaycastBudget(const coord *pos, RoomNum room);
f32 spawnPoolValidateCandidate(coord *pos, RoomNum *room, const spawn_pool_t *pool, f32 min_spacing);
s32 spawnPoolFindClearPosition(coord *pos, RoomNum *rooms, f32 radius, f32 height);
s32 spawnPoolCorrectPosition(coord *pos, RoomNum *room, f32 chr_radius, f32 chr_height);
f32 spawnPoolGetChrCapsuleHeight(struct chrdata *chr);
s32 spawnPoolAppendForgePoints(coord *positions, f32 *facing_rads, s32 count);
s32 spawnPoolSmokeTest(void);
s32 spawnPoolSmokeAll(void);
/* Writes the smoke records as CSV through a temporary file; 1 when written. */
s32 spawnPoolSmokeWriteCSV(const char *path);
/* The run's smoke records (tests and the map-import screen read them). */
const spawn_smoke_record *spawnPoolSmokeRecords(s32 *count);
void spawnPoolSmokeRecord(const char *stage_id, s32 needed, s32 produced, u8 max_layer, char source, u32 ms);
void spawnPoolSmokeClear(void);

// [SECTION] spawn choice (player_spawnchoice.cpp)

f32 playerChooseGeneralSpawnLocation(f32 chrradius, coord *pos, RoomNum *rooms, struct prop *prop);
f32 playerChooseSpawnLocation(f32 chrradius, coord *dstpos, RoomNum *dstrooms, struct prop *prop, s16 *pads,
	s32 numpads);
s32 playerTrySelectPoolSpawn(coord *dstpos, RoomNum *dstrooms, struct prop *selfprop);
void playerMpResolveTeamSpawnParams(struct prop *selfprop, s32 *team, s32 *num_teams);
s32 playerCollectMpTeammatePositions(struct prop *selfprop, coord *out, s32 max_out);
void playerApplyOrchestratedSpawnFromPool(s32 playernum, s32 pool_idx);

// [SECTION] spawn and life (player_life.cpp)

void playerSpawn(void);
void playerStartNewLife(void);
void playerDieByShooter(s32 shooter, s32 force);
void playerDie(s32 force);
void playerChooseBodyAndHead(s32 *bodynum, s32 *headnum, s32 *third);
/* The counter-operative takes over hostchr's body; 0 when the unforced move onto it fails. */
s32 playerSpawnAnti(struct chrdata *hostchr, s32 force);

#ifdef __cplusplus
}
#endif

#endif
