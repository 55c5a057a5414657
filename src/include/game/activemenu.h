#ifndef QV_GAME_ACTIVEMENU_H
#define QV_GAME_ACTIVEMENU_H
/*
 * The active (quick) menu: opened over play with a button, it offers the
 * inventory's weapons, the current weapon's functions and, for a player
 * commanding simulants, their orders.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void amReset(void);
void amOpen(void);
void amClose(void);
void amTick(void);
void amSetSelectedSlot(s32 slotnum);

#ifdef __cplusplus
}
#endif

#endif
