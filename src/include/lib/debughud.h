#ifndef QV_LIB_DEBUGHUD_H
#define QV_LIB_DEBUGHUD_H
/* The console's debug text overlay: kept as hooks that do nothing. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The display-list command (the renderer defines it as union Gfx). */
#ifndef QV_GFX_DECLARED
#define QV_GFX_DECLARED
typedef union Gfx Gfx;
#endif

void dhudInit(void);
void dhudReset(void);
void dhudResetPos(void);
void dhudClear(void);
void dhudSetPos(s32 x, s32 y);
void dhudSetFgColour(s32 r, s32 g, s32 b, s32 a);
void dhudSetBgColour(s32 r, s32 g, s32 b, s32 a);
void dhudPrintChar(u8 c);
void dhudPrintCharAt(s32 x, s32 y, u8 c);
void dhudPrintString(const char *text);
void dhudPrintStringAt(s32 x, s32 y, const char *text);
Gfx *dhudRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
