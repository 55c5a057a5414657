#ifndef QV_LIB_MP3_H
#define QV_LIB_MP3_H
/*
 * The MP3 voice-line stream as the synthesizer's main bus sees it: once per
 * 184-sample block it asks the stream for its samples.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes nsamples into the main bus's dry buffers and returns 1, or returns
 * 0 when it produced nothing (the main bus then clears them itself). */
s32 func00037fc0(s32 nsamples, Acmd *cmd);

#ifdef __cplusplus
}
#endif

#endif
