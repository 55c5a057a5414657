#ifndef QV_INPUTCTX_H
#define QV_INPUTCTX_H
/*
 * The input context stack: who owns the keyboard, mouse and pads (gameplay,
 * a menu, the pause menu, the debug overlay, the level editor's panel), and
 * whether gameplay actions are silenced.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Window focus changes from the window back end: 0 lost, 1 gained. */
void inputCtxNotifyFocus(s32 gained);
s32 inputCtxIsFocusLost(void);
/* 1 while a non-gameplay owner holds input or the window has no focus. */
s32 gameplayInputSuppressed(void);

#ifdef __cplusplus
}
#endif

#endif
