#ifndef QV_GAME_ZBUF_H
#define QV_GAME_ZBUF_H
/*
 * The z-buffer set-up of each view.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void zbufReset(void);

#ifdef __cplusplus
}
#endif

#endif
