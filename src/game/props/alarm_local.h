#ifndef QV_GAME_ALARM_LOCAL_H
#define QV_GAME_ALARM_LOCAL_H
/*
 * What the alarm, gas and countdown call of subsystems not built yet (weak
 * stand-ins in machines_standins.cpp) or declared only in their own local
 * headers.
 */
#include "types.h"
#include "gbi.h"
#include "netbuf.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct gset;

/* The network library's (a weak reference: not every program has it). */
u32 netmsgSvcAlarmWrite(netbuf *dst, u8 active) __attribute__((weak));
Gfx *bgunDrawHudInteger(Gfx *gdl, s32 value, s32 x, s32 halign, s32 y, s32 valign, u32 colour);
Gfx *bgunDrawHudString(Gfx *gdl, const char *text, s32 x, s32 halign, s32 y, s32 valign, u32 colour);
void chrDamageByMisc(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *prop);

#ifdef __cplusplus
}
#endif

#endif
