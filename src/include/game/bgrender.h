#ifndef QV_GAME_BGRENDER_H
#define QV_GAME_BGRENDER_H
/*
 * The background pass of a view (camera hand-over, the per-view scene
 * command, the per-room prop passes and wall hits), the viewport scissors
 * and the light-artifact buffers the sky's sun flares read. Main thread
 * only, while the frame's display list is built.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
typedef s16 RoomNum;
struct textureconfig;

#define BG_MAX_ARTIFACTS 120
#define ARTIFACTTYPE_FREE 0
#define ARTIFACTTYPE_SUN  1
#define ARTIFACTTYPE_GLARE 2

typedef struct artifact {
	u16 type;
	u16 actualdepth;
	u16 expecteddepth;
	u16 *zbufptr;
	u16 visiblelos;
	union {
		void *depthptr;
		struct {
			u16 screeny;
			u16 screenx;
		};
	};
	void *light;
} artifact;

extern artifact g_Artifacts[3][BG_MAX_ARTIFACTS];
extern s32 g_ArtifactsWriteIndex;
extern s32 g_ArtifactsFrontIndex;
extern RoomNum g_GlareRooms[100];
extern s32 g_NumRoomsWithGlares;

Gfx *bgRender(Gfx *gdl);
Gfx *bgRenderSceneAndLoadCandidate(Gfx *gdl);
Gfx *bgRenderScene(Gfx *gdl);
Gfx *bgScissorWithinViewport(Gfx *gdl, s32 viewleft, s32 viewtop, s32 viewright, s32 viewbottom);
Gfx *bgScissorWithinViewportF(Gfx *gdl, f32 viewleft, f32 viewtop, f32 viewright, f32 viewbottom);
Gfx *bgScissorToViewport(Gfx *gdl);
Gfx *bgRenderArtifacts(Gfx *gdl);
artifact *artifactsClear(void);
void artifactsTick(void);
/* Line of sight from the current player's camera to point + roompos along the
 * view ray through screen point (xi, yi); 0 without a current player. */
s32 artifactTestLos(coord *point, coord *roompos, s32 xi, s32 yi);
void bgCalculateGlaresForVisibleRooms(void);
Gfx *artifactsConfigureForGlares(Gfx *gdl);
Gfx *artifactsUnconfigureForGlares(Gfx *gdl);
Gfx *artifactsRenderGlaresForRoom(Gfx *gdl, s32 roomnum);
void artifactsCalculateGlaresForRoom(s32 roomnum);

#ifdef __cplusplus
}
#endif

#endif
