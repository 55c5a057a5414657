#ifndef QV_FORGE_H
#define QV_FORGE_H
/* The level editor's game-side session: what other subsystems may ask of it. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 while the editor camera flies freely (editing), else 0. */
s32 forgeIsFreefly(void);

#ifdef __cplusplus
}
#endif

#endif
