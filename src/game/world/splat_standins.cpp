/*
 * Stand-ins for the wall-hit decals the splats place: weak, they place and
 * remove nothing; the real ones replace them wherever they are linked.
 */
#include "splat_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void wallhitCreateWith20Args(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2,
		s16 texnum, RoomNum room, prop *objprop, prop *chrprop, s8 mtxindex, s8 flag, struct chrdata *chr, f32 width,
		f32 height, u8 minalpha, u8 maxalpha, s32 rotdeg, u32 timermax, u32 timerspeed, s32 xlu)
{
	LINK_FALLBACK();
	(void)relpos, (void)normal, (void)viewpos, (void)edge1, (void)edge2, (void)texnum, (void)room, (void)objprop;
	(void)chrprop, (void)mtxindex, (void)flag, (void)chr, (void)width, (void)height, (void)minalpha, (void)maxalpha;
	(void)rotdeg, (void)timermax, (void)timerspeed, (void)xlu;
}

QV_WEAK void wallhitChooseBloodColour(prop *prop) { LINK_FALLBACK(); (void)prop; }
QV_WEAK void wallhitRemoveOldestWoundedSplatByChr(prop *chrprop) { LINK_FALLBACK(); (void)chrprop; }

} // extern "C"
