/*
 * Stand-ins for what the object records, geometry, ticks and drawing call
 * of subsystems not built yet: door and glass portals,
 * inventories, wall hits, smoke, the held-object ticks. Each is weak and
 * changes nothing; the real one replaces it wherever it is linked.
 */
#include "propobj_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Proximity devices live in the weapon-object library; programs that link
 * the objects without it have none to trigger. */
QV_WEAK void coordTriggerProxies(coord *pos, s32 arg1)
{
	LINK_FALLBACK();
	(void)pos, (void)arg1;
}

QV_WEAK void weaponUnregisterProxy(struct weaponobj *weapon)
{
	LINK_FALLBACK();
	(void)weapon;
}

QV_WEAK void portalSetXluFrac(s32 portalnum, f32 frac)
{
	LINK_FALLBACK();
	(void)portalnum, (void)frac;
}

QV_WEAK void invRemoveProp(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK void wallhitsFreeByProp(prop *prop, s8 layer)
{
	LINK_FALLBACK();
	(void)prop, (void)layer;
}

QV_WEAK void smokeClearForProp(prop *prop)
{
	LINK_FALLBACK();
	(void)prop;
}

QV_WEAK Gfx *wallhitRenderPropHits(Gfx *gdl, prop *prop, s32 xlu)
{
	LINK_FALLBACK();
	(void)prop, (void)xlu;
	return gdl;
}


// [SECTION] null forms for executables without the movement library

QV_WEAK void bmoveSetMode(u32 movemode)
{
	(void)movemode;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void objTickType(prop *prop, s32 moved)
{
	(void)prop, (void)moved;
}

QV_WEAK void autogunTickShoot(prop *prop)
{
	(void)prop;
}

QV_WEAK Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour)
{
	(void)x, (void)y, (void)z, (void)angle, (void)radius, (void)colour;
	return gdl;
}

QV_WEAK void glassUpdatePortal(prop *prop, s32 playercount, s32 *checkfade)
{
	(void)prop, (void)playercount;
	*checkfade = 1;
}

QV_WEAK void fanUpdateModel(prop *prop)
{
	(void)prop;
}

QV_WEAK void cctvInitMatrices(prop *prop, Mtxf *place)
{
	(void)prop, (void)place;
}

QV_WEAK void autogunInitMatrices(prop *prop, Mtxf *place)
{
	(void)prop, (void)place;
}

QV_WEAK f32 hoverpropGetTurnAngle(defaultobj *obj)
{
	(void)obj;
	return 0.0f;
}

QV_WEAK void dropshipUpdateInterior(prop *prop)
{
	(void)prop;
}

QV_WEAK void chopperInitMatrices(prop *prop)
{
	(void)prop;
}

} // extern "C"
