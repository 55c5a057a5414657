/*
 * The radar of each player's view (src/game/weapons/radar.cpp).
 */
#ifndef QV_GAME_RADAR_H
#define QV_GAME_RADAR_H

#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct coord;
struct textureconfig;

extern s32 g_RadarX;
extern s32 g_RadarY;
extern s32 g_RadarYIndicatorsEnabled;
extern u32 g_TeamColours[8];

Gfx *radarRender(Gfx *gdl);
Gfx *radarRenderBackground(Gfx *gdl, struct textureconfig *tconfig, s32 x, s32 y, s32 halfsize);
Gfx *radarDrawDot(Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2, s32 swapcolours);
Gfx *radarRenderRTrackedProps(Gfx *gdl);
s32 radarGetTeamIndex(s32 team);
/* Sets g_RadarX and g_RadarY for the current player's view. */
void radarPlace(void);

#ifdef __cplusplus
}
#endif

#endif
