/*
 * What the gun effects call of the gun code not built yet (fire slots and the
 * casing model); weak least forms are in gunfx_standins.cpp.
 */
#ifndef QV_GAME_GUNFX_LOCAL_H
#define QV_GAME_GUNFX_LOCAL_H
#include "types.h"
#include "gbi.h"

struct beam;
struct casing;
struct modeldef;

extern "C" {

/* One of the 20 fire slots, -1 when all are taken. */
s32 bgunAllocateFireslot(void);
/* The beam of a fire slot, null when it has none. */
struct beam *bgunGetFireslotBeam(s32 slot);
/* The current gun's casing model, null when it has none. */
struct modeldef *bgunGetCartModeldef(void);

}

#endif
