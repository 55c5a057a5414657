#ifndef QV_QVGUI_SKIN_CANVAS_H
#define QV_QVGUI_SKIN_CANVAS_H
/*
 * The skin editor's paint surface: one process-wide image of at most
 * 256 x 256 pixels made of up to 8 RGBA layers (rows top to bottom), each
 * with a name, visibility, opacity, blend mode and lock. The visible layers
 * are composited into one RGBA image on the next update, which also uploads
 * it into a GL texture when a context exists (pixel work never needs GL).
 * A 32-step ring of whole-layer snapshots serves undo and redo. Main thread
 * only.
 *
 * Layer 0 of a new canvas is the opaque white, locked "Background"; a
 * locked layer refuses single-pixel writes, while whole-image replacement
 * and direct buffer writes (followed by skinCanvasMarkDirty) ignore the lock.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SKIN_CANVAS_MAX_SIZE 256
#define SKIN_CANVAS_MAX_LAYERS 8
#define SKIN_CANVAS_UNDO_SLOTS 32

enum SkinBlendMode {
	SKIN_BLEND_NORMAL = 0,
	SKIN_BLEND_MULTIPLY = 1,
	SKIN_BLEND_SCREEN = 2,
	SKIN_BLEND_HUE = 3,
	SKIN_BLEND_BURN = 4,
	SKIN_BLEND_SATURATION = 5,
	SKIN_BLEND_COUNT = 6,
};

/* The editor's label of a blend mode ("Normal" .. "Saturation"); "" outside 0..5. */
const char *skinCanvasBlendModeName(s32 mode);

/* Lifetime. Create destroys an existing canvas first; -1 for a size outside
 * 1..256 or short memory (no canvas is left then). */
s32 skinCanvasCreate(s32 width, s32 height);
void skinCanvasDestroy(void);

/* Queries. */
s32 skinCanvasGetWidth(void);
s32 skinCanvasGetHeight(void);
s32 skinCanvasGetNumLayers(void);
s32 skinCanvasGetActiveLayer(void);
u32 skinCanvasGetGlTexture(void); /* 0 when none */
u8 *skinCanvasGetActivePixels(void); /* null when the active index is invalid */
const u8 *skinCanvasGetCompositePixels(void); /* as of the last update */

/* Layers: an index outside 0..count-1 makes a setter do nothing and a
 * getter return 0 (or "" for the name). */
void skinCanvasSetActiveLayer(s32 idx);
s32 skinCanvasAddLayer(void); /* new index or -1 */
s32 skinCanvasRemoveLayer(s32 idx); /* 0 or -1 */
s32 skinCanvasGetLayerVisible(s32 idx);
void skinCanvasSetLayerVisible(s32 idx, s32 visible);
f32 skinCanvasGetLayerOpacity(s32 idx);
void skinCanvasSetLayerOpacity(s32 idx, f32 opacity);
s32 skinCanvasGetLayerBlendMode(s32 idx);
void skinCanvasSetLayerBlendMode(s32 idx, s32 mode);
const char *skinCanvasGetLayerName(s32 idx);

/* Pixels: coordinates outside the canvas, or no canvas, do nothing or read
 * as 0, 0, 0, 0; any output pointer may be null. */
void skinCanvasSetPixel(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a);
void skinCanvasGetPixel(s32 x, s32 y, u8 *r, u8 *g, u8 *b, u8 *a);
void skinCanvasGetCompositePixel(s32 x, s32 y, u8 *r, u8 *g, u8 *b, u8 *a);
/* Replaces a layer's whole image (ignoring the lock), resampled by nearest
 * neighbour when srcW x srcH is not the canvas size. */
void skinCanvasSetLayerPixels(s32 idx, const u8 *rgba, s32 srcW, s32 srcH);
void skinCanvasMarkDirty(void);

/* Display: when dirty, recomposites and uploads the GL texture (created on
 * the first update with a context). */
void skinCanvasUpdate(void);

/* Undo ring of whole-layer snapshots. */
void skinCanvasUndoPush(void);
s32 skinCanvasUndo(void); /* 0 or -1 */
s32 skinCanvasRedo(void); /* 0 or -1 */

#ifdef __cplusplus
}
#endif

#endif
