#ifndef QV_INPUTSVC_H
#define QV_INPUTSVC_H
/*
 * What the input context stack and scene events call of the GUI's menu
 * pool, which is not built yet. Declared here until the pool brings its own
 * header; port/src/input/menupool.cpp holds its least form meanwhile.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] GUI menu pool (port/src/input/menupool.cpp)

/* Registers the console dialogs; once, from inputCtxInit. */
void menupoolInit(void);
/* Releases every menu slot, deferred-popping the contexts the pool pushed. */
void menupoolReleaseAll(void);

#ifdef __cplusplus
}
#endif

#endif
