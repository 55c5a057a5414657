#ifndef QV_QVGUI_SKIN_UV_H
#define QV_QVGUI_SKIN_UV_H
/*
 * The UV outline of a character body: up to 2048 segments joining the
 * consecutive vertices of the body model's display-list nodes, in the
 * texture's 0..1 space (v downward). A guide drawn over the skin canvas and
 * burned into exported templates, not an exact wireframe. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SKIN_UV_MAX_LINES 2048

/* Replaces the outline with that of the body with catalog id body_id,
 * normalised by texW x texH (the canvas size). */
void skinUvExtract(const char *body_id, s32 texW, s32 texH);
void skinUvClear(void);
s32 skinUvGetNumLines(void);
/* Four zeros for an index outside the lines; outputs may be null. */
void skinUvGetLine(s32 idx, f32 *u0, f32 *v0, f32 *u1, f32 *v1);

#ifdef __cplusplus
}
#endif

#endif
