#ifndef QV_GAME_SHARDS_H
#define QV_GAME_SHARDS_H
/*
 * Glass shards flying from broken glass.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SHARDTYPE_GLASS 0
#define SHARDTYPE_BOTTLE 1
#define SHARDTYPE_WOOD 2

typedef struct shard {
	RoomNum room;
	s32 age60; /* 0: free */
	coord pos;
	coord rot;
	coord vel;      /* per 60th */
	coord rotspeed; /* per 60th */
	Vtx vertices[3];
	Col colours[3];
	u8 type;
} shard;

extern shard *g_Shards;
extern s32 g_MaxShards;
extern s32 g_NextShardNum;
extern s32 g_ShardsActive;

void shardsReset(void);
void shardsTick(void);
void shardsStop(void);
Gfx *shardsRender(Gfx *gdl);
Gfx *shardsRenderWood(Gfx *gdl);
Gfx *shardsRenderGlass(Gfx *gdl);
/* Breaks the rectangle spanned by rotx and roty (extents in units of their lengths) into shards, with
 * the breaking sound at the prop. */
void shardsCreate(coord *pos, f32 *rotx, f32 *roty, f32 *rotz, f32 relxmin, f32 relxmax, f32 relymin, f32 relymax,
	s32 type, prop *prop);
void shardCreate(RoomNum room, coord *pos, f32 rotx, f32 size, s32 type);

#ifdef __cplusplus
}
#endif

#endif
