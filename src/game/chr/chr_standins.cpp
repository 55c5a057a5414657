/*
 * Weak least forms of what character creation, removal and upkeep call of
 * subsystems built later (declared in chr_local.h). Each goes when its
 * owner brings the real one.
 */
#include <string.h>

#include "chr_local.h"
#include "game/chr.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void bgunFreeFireslotWrapper(s32 fireslot)
{
	LINK_FALLBACK();
	(void)fireslot;
}

QV_WEAK void psStopSound(prop *prop, s32 type, u16 channel)
{
	LINK_FALLBACK();
	(void)prop;
	(void)type;
	(void)channel;
}

QV_WEAK void modelFreeVertices(s32 vtxstoretype, struct model *model)
{
	LINK_FALLBACK();
	(void)vtxstoretype;
	(void)model;
}


QV_WEAK void objFreePermanently(defaultobj *obj, s32 freeprop)
{
	LINK_FALLBACK();
	(void)obj;
	(void)freeprop;
}

QV_WEAK void objFree(defaultobj *obj, s32 freeprop, s32 canregen)
{
	LINK_FALLBACK();
	(void)obj;
	(void)freeprop;
	(void)canregen;
}


QV_WEAK void func0f07063c(prop *prop, s32 fulltick)
{
	LINK_FALLBACK();
	(void)prop;
	(void)fulltick;
}

QV_WEAK void func0f0706f8(prop *prop, s32 fulltick)
{
	LINK_FALLBACK();
	(void)prop;
	(void)fulltick;
}


} // extern "C"
