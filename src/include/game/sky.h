/*
 * Sky points start as skyvtx3d values, whose colours are filled in by separate cloud and water
 * functions, and pass through a matrix in skyConvertVertex to become skyvtx2d values. Drawing
 * functions thread a display list pointer through their argument and return value. Cloud, wind,
 * sun and teleport state is global, so every caller shares it.
 */
#ifndef QV_GAME_SKY_H
#define QV_GAME_SKY_H
/*
 * Sky, water, suns, flares and overexposure of each view.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct artifact;

/* A sky point before projection: the plane hit / 30, texture coordinates and colour. */
typedef struct skyvtx3d {
	// World units divided by 30: a plane hit at x 3000 is stored as 100.
	f32 x;
	f32 y;
	f32 z;
	f32 s;
	f32 t;
	u8 r;
	u8 g;
	u8 b;
	u8 a;
} skyvtx3d;

/* A projected sky point: screen x and y in quarter pixels. */
typedef struct skyvtx2d {
	f32 pos[4];
	f32 r;
	f32 g;
	f32 b;
	f32 a;
	f32 s;
	f32 t;
	// In quarter pixels, so screen x 160 is stored as 640.
	f32 x;
	f32 y;
	f32 z;
	f32 recip;
} skyvtx2d;

// This sizes g_SunPositions, while the other sun arrays have four elements; an index from 0 to 2
// is valid in all of them.
#define SKY_MAX_SUNS 3
#define SKY_HORIZONTAL_CAP 300000.0f

extern f32 g_SkyCloudOffset;
extern f32 g_SkyWindSpeed;
extern s32 g_SkyLightningActive;
extern Mtxf g_SkyMtx;

extern coord g_SunPositions[SKY_MAX_SUNS];
extern f32 g_SunScreenXPositions[4];
extern f32 g_SunScreenYPositions[4];
extern f32 g_SunAlphaFracs[4];
extern s32 g_SunFlareTimers240[4];
extern coord g_TeleportToPos;
extern coord g_TeleportToLook;
extern coord g_TeleportToUp;

// [SECTION] sky and water

void skyReset(s32 stagenum);
void skyTick(void);
Gfx *skyRender(Gfx *gdl);
void skyGetWorldPosFromScreenPos(f32 left, f32 top, coord *dst);
s32 skyIsScreenCornerInSky(coord *ray, coord *dstpos, f32 *dstfrac);
s32 skyIsCornerInWater(coord *ray, coord *dstpos, f32 *dstfrac);
void skyCalculateEdgeVertex(coord *base, coord *ref, coord *out);
void skyChooseCloudVtxColour(skyvtx3d *vtx, f32 frac);
void skyChooseWaterVtxColour(skyvtx3d *vtx, f32 frac);
void skyConvertVertex(skyvtx3d *src, Mtxf *mtx, u16 k, f32 sscale, f32 tscale, skyvtx2d *dst);
f32 skyClamp(f32 value, f32 min, f32 max);

// [SECTION] suns, flares and overexposure

Gfx *skyRenderSuns(Gfx *gdl, s32 xray);
f32 skyGetArtifactGroupIntensityFrac(struct artifact *artifacts);
void skyCreateSunArtifact(struct artifact *artifact, s32 x, s32 y);
void skySetOverexposure(s32 r, s32 g, s32 b);
Gfx *skyRenderArtifacts(Gfx *gdl);
Gfx *skyRenderFlare(Gfx *gdl, f32 x, f32 y, f32 intensityfrac, f32 size, s32 flaretimer240, f32 alphafrac);
Gfx *skyRenderTeleportFlares(Gfx *gdl);
Gfx *skyRenderTeleportFlare(Gfx *gdl, f32 x, f32 y, f32 z, f32 size, f32 intensityfrac);
// The trailing underscore is needed because new is a keyword in C++, which can also include this
// header.
s32 skyCalculateOverexposureComponent(s32 old, s32 new_);
Gfx *skyRenderOverexposure(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
