#ifndef QV_ROMEXTRACT_QVUI_H
#define QV_ROMEXTRACT_QVUI_H
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the built-in UI textures as ".qvui" archives (all when forced, else the missing ones); the number written, -1 on failure. */
s32 qvguiThemeEmitQvuiZips(s32 force);

#ifdef __cplusplus
}
#endif

#endif
