#ifndef QV_LIB_PROFILE_H
#define QV_LIB_PROFILE_H
/* The console profiler: kept as hooks that do nothing. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The display-list command (the renderer defines it as union Gfx). */
#ifndef QV_GFX_DECLARED
#define QV_GFX_DECLARED
typedef union Gfx Gfx;
#endif

void profileInit(void);
void profileTick(void);
void profileReset(void);
void profile00009a98(void);
void profileSetMarker(u32 marker);
Gfx *profileRender(Gfx *gdl);

void vmPrintStatsIfEnabled(void);
void func00004f60nb(void);
void func000034d0(void);
void func000034d8(void);
void func000034e0(void);
void func00014850(void);

#ifdef __cplusplus
}
#endif

#endif
