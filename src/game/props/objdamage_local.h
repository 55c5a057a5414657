#ifndef QV_GAME_OBJDAMAGE_LOCAL_H
#define QV_GAME_OBJDAMAGE_LOCAL_H
/* What object damage calls of its neighbours; the ones not built yet are stand-ins (objdamage_standins.cpp). */
#include "types.h"
#include "net.h"
#include "game/prop.h"
#include "game/setup.h"

/* The top of p's parent chain. Parent chains are short; the bound keeps a corrupt cycle from hanging the tick. */
static inline prop *objdamageRootProp(prop *p)
{
	for (s32 i = 0; p && p->parent && i < 256; i++) {
		p = p->parent;
	}
	return p;
}

#ifdef __cplusplus
extern "C" {
#endif

void objSetDropped(prop *prop, u32 reason);
void objFall(defaultobj *obj, s32 playernum);
void objDestroySupportedObjects(prop *prop, s32 playernum);
void objBounce(defaultobj *obj, coord *dir);
void gasReleaseFromPos(coord *pos);
void tvscreenSetCmdlist(tvscreen *screen, u32 *cmdlist);
extern u32 g_TvCmdlist14[];
void hovercarStartNextPath(hovercarobj *car);
void bgunCalculatePlayerShotSpread(coord *origin, coord *dir, s32 handnum, s32 dorandom);
struct doorobj;
struct model;
struct modelnode;
void shieldhitCreate(prop *root, f32 shield, prop *hitprop, struct modelnode *node, struct model *model, s32 side,
	s16 *pos);
void frCalculateHit(defaultobj *obj, coord *hitpos, f32 veravocharge);
void cctvHandleLensShot(defaultobj *obj);
void doorDestroyGlass(struct doorobj *door);
void func0f082e84(defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 arg4);
/* The network library's (a weak reference: not every program has it). */
u32 netmsgSvcPropDamageWrite(netbuf *dst, prop *prop, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
	__attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
