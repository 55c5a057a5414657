/*
 * The object type tick of the full tick: each machine type's own step.
 * Doors tick in the object tick itself; hover vehicles and the chopper are
 * handed to their own ticks.
 */
#include "game/machines.h"

#include "game/hover.h"
#include "game/lv.h"
#include "game/objdamage.h"
#include "propobj_local.h"

extern "C" {

void objTickType(prop *prop, s32 moved)
{
	defaultobj *obj = prop->obj;
	switch (obj->type) {
	case OBJTYPE_CCTV:
		if (!(obj->flags & OBJFLAG_CCTVDESTROYED)) {
			cctvTick(prop);
		}
		break;
	case OBJTYPE_FAN:
		fanTick(prop);
		break;
	case OBJTYPE_AUTOGUN:
		if (!(obj->flags & OBJFLAG_AUTOGUNDESTROYED)) {
			autogunTick(prop);
		}
		break;
	case OBJTYPE_HOVERCAR:
		hovercarTick(prop);
		break;
	case OBJTYPE_HOVERPROP:
		hoverpropTick(prop, moved);
		break;
	case OBJTYPE_HOVERBIKE:
		hoverbikeTick(prop, moved);
		break;
	case OBJTYPE_CHOPPER:
		chopperTick(prop);
		break;
	default:
		break;
	}
}

} // extern "C"
