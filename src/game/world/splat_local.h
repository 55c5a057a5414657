#ifndef QV_GAME_SPLAT_LOCAL_H
#define QV_GAME_SPLAT_LOCAL_H
/*
 * What the splats call of the wall hits and smoke (stand-ins in
 * splat_standins.cpp and propshot_standins.cpp until those land).
 */
#include "game/splat.h"

#ifdef __cplusplus
extern "C" {
#endif

void wallhitCreateWith20Args(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, prop *chrprop, s8 mtxindex, s8 flag, struct chrdata *chr, f32 width, f32 height,
		u8 minalpha, u8 maxalpha, s32 rotdeg, u32 timermax, u32 timerspeed, s32 xlu);
void wallhitChooseBloodColour(prop *prop);
void wallhitRemoveOldestWoundedSplatByChr(prop *chrprop);
struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type);

#ifdef __cplusplus
}
#endif

#endif
