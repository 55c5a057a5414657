/*
 * Least forms of what object damage calls of subsystems not built yet
 * (falling and bouncing objects, gas, TV screens).
 * All are weak: the real service replaces its stand-in wherever it is
 * linked.
 */
#include "objdamage_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void objFall(defaultobj *obj, s32 playernum)
{
	LINK_FALLBACK();
	(void)obj, (void)playernum;
}

QV_WEAK void objDestroySupportedObjects(prop *prop, s32 playernum)
{
	LINK_FALLBACK();
	(void)prop, (void)playernum;
}

QV_WEAK void objBounce(defaultobj *obj, coord *dir)
{
	LINK_FALLBACK();
	(void)obj, (void)dir;
}

/* The character library's shield hits; programs without it show none. */
QV_WEAK void shieldhitCreate(prop *root, f32 shield, prop *hitprop, struct modelnode *node, struct model *model,
	s32 side, s16 *pos)
{
	LINK_FALLBACK();
	(void)root, (void)shield, (void)hitprop, (void)node, (void)model, (void)side, (void)pos;
}

QV_WEAK void frCalculateHit(defaultobj *obj, coord *hitpos, f32 veravocharge)
{
	LINK_FALLBACK();
	(void)obj, (void)hitpos, (void)veravocharge;
}

QV_WEAK void doorDestroyGlass(struct doorobj *door)
{
	LINK_FALLBACK();
	(void)door;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void gasReleaseFromPos(coord *pos)
{
	(void)pos;
}

QV_WEAK void cctvHandleLensShot(defaultobj *obj)
{
	(void)obj;
}

QV_WEAK void tvscreenSetCmdlist(tvscreen *screen, u32 *cmdlist)
{
	(void)screen, (void)cmdlist;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void hovercarStartNextPath(hovercarobj *car)
{
	(void)car;
}

}
