#ifndef QV_GAME_BGSVC_H
#define QV_GAME_BGSVC_H
/*
 * What the stage background calls of other subsystems: the scene
 * renderer (its own header), the room-matrix, wall-hit and portal
 * module resets, and the camera's projection used by visibility. Declared
 * here so the background builds before those subsystems; weak stand-ins in
 * src/game/bg_standins.cpp serve executables without them.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "scenario_scene_renderer.h" /* activation, camera and the per-view record of GBI_DRAWSCENE_EXT */

#ifdef __cplusplus
extern "C" {
#endif

void roomsReset(void);
void wallhitReset(void);
void portal0f0b65a8(s32 numportals);

/*
 * The camera: the portal outline in camera space, clipped at the camera
 * plane (z <= 0 in front), into out (room for count + 8 points); and the
 * projection of a camera-space point to screen x, y.
 */
void portalConvertCoordinates(s32 portalnum, s32 *numpoints, coord *out);
void cam0f0b4d68(const coord *in, f32 out[2]);
/* World to camera space. */
void bgCameraTransform(const coord *world, coord *cam);

/* A pinhole camera for the stand-ins above: position, look and up vectors,
 * vertical field of view in degrees and the view rectangle in pixels. */
void bgStandinSetPinholeCamera(const coord *pos, const coord *look, const coord *up, f32 fovy, f32 left, f32 top,
		f32 width, f32 height);

typedef union Gfx Gfx;

/* Fog, sky, props, wall hits and the camera's matrices as the background pass calls them. */
Gfx *envStartFog(Gfx *gdl, s32 xlupass);
Gfx *envStopFog(Gfx *gdl);
Gfx *skyRenderSuns(Gfx *gdl, s32 xray);
Gfx *skyRenderArtifacts(Gfx *gdl);
Gfx *propsRender(Gfx *gdl, s16 roomnum, s32 renderpass, const s16 *roomnumsbyprop);
Gfx *wallhitRenderBgHits(s32 roomnum, Gfx *gdl);
Mtx *camGetPerspectiveMtxL(void);
Mtx *camGetOrthogonalMtxL(void);
LookAt *camGetLookAt(void);
Gfx *playerLoadMatrix(Gfx *gdl);
s32 getVar80084040(void);

#ifdef __cplusplus
}
#endif

#endif
