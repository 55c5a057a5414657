#ifndef QV_GAME_BGSVC_H
#define QV_GAME_BGSVC_H
/*
 * What the stage background calls of other subsystems: the scene
 * renderer (its own header), the room-matrix, wall-hit and portal
 * module resets, the camera's projection used by visibility and the shot's
 * line-of-sight test the light artifacts use. Declared
 * here so the background builds before those subsystems; weak stand-ins in
 * src/game/world/bg_standins.cpp serve executables without them.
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

/*
 * The camera: the projection of a camera-space point to screen x, y (the
 * portal outline in camera space is game/portal.h's).
 */
void cam0f0b4d68(const coord *in, f32 out[2]);
/* World to camera space. */
void bgCameraTransform(const coord *world, coord *cam);

/* The view ray through a screen point in camera space, scaled to length
 * (z negative); the camera-to-world matrix of the current view. */
f32 cam0f0b4c3c(const f32 *pos2d, coord *dir, f32 length);
Mtxf *camGetProjectionMtxF(void);
/* Whether nothing solid lies between start and end (the shot's test). */
s32 shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d);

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
void setVar80084040(s32 value);

#ifdef __cplusplus
}
#endif

#endif
