#ifndef QV_FRAMECAPTURE_H
#define QV_FRAMECAPTURE_H
/* Reading back the frame the renderer just drew, before it is shown. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The window's back buffer as RGBA rows, top row first (malloc'd, the
 * caller frees), with its size in *w and *h; null when there is no GL
 * context to read (the headless back-end, a failed start). */
u8 *gfxCaptureFrame(s32 *w, s32 *h);

#ifdef __cplusplus
}
#endif

#endif
