#ifndef QV_SCENARIO_SCENE_RENDERER_H
#define QV_SCENARIO_SCENE_RENDERER_H
/*
 * The stage's scene background: a binary glTF file ("scene.glb") of a
 * public stage package, activated when the stage starts, given the player's
 * camera every frame and drawn into the game's framebuffer under the display
 * list with a shared depth buffer. Main thread only (it owns the context).
 */
#ifdef __cplusplus
extern "C" {
#endif

/* Makes the file the active scene; 1 on success (or when it already is), 0 otherwise. */
int scenarioSceneRendererActivate(const char *scenario_id, const char *scene_path);
/* Releases the active scene's GL objects and pixels; safe without one. */
void scenarioSceneRendererDeactivate(void);
int scenarioSceneRendererIsActive(void);
/* The camera for the next draws; null vectors or bad numbers reject the frame. */
void scenarioSceneRendererSetCameraFrame(const float *position, const float *look, const float *up, float fovy_degrees,
	float aspect, float znear, float zfar);
/* Draws the active scene into the bound framebuffer with a width x height viewport at the origin. */
void scenarioSceneRendererRender(int width, int height);
/* The last accepted camera's combined matrix (16 floats, column-major); 0 when the camera is not valid. */
int scenarioSceneRendererGetViewProjection(float out[16]);

/* The per-view record GBI_DRAWSCENE_EXT names (in frame memory). */
typedef struct gfxsceneview {
	float view_projection[16];
} gfxsceneview;
/* Fills the record from the accepted camera; 0 (record untouched) when the camera was rejected. */
int scenarioSceneRendererFillView(gfxsceneview *view);
/*
 * Draws the active scene with the given matrix into the current viewport
 * and scissor (the per-view command's path); null draws nothing.
 */
void scenarioSceneRendererRenderView(const float *view_projection);

#ifdef __cplusplus
}
#endif

#endif
