#ifndef QV_GAME_VTXSTORE_H
#define QV_GAME_VTXSTORE_H
/*
 * The vertex store: private vertex and colour blocks of deformed models.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void vtxstoreReset(void);
void vtxstoreTick(void);

#ifdef __cplusplus
}
#endif

#endif
