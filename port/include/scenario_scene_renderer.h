#ifndef QV_SCENARIO_SCENE_RENDERER_H
#define QV_SCENARIO_SCENE_RENDERER_H
/*
 * The stage's scene background, drawn by the frame driver into the game's
 * framebuffer before the display list.
 */
#ifdef __cplusplus
extern "C" {
#endif

/* Draws the active scene (if any) into the bound framebuffer. */
void scenarioSceneRendererRender(int width, int height);

#ifdef __cplusplus
}
#endif

#endif
