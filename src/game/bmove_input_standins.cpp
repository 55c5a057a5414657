/*
 * Weak least forms of what the input stage calls of code built later: the
 * walk, grab and move-mode operations of the movement frame, the guns, the
 * inventory, the active menu, props, the pause dialog and the player
 * statistics message (declared in game/bmove.h and game/bmove_input.h).
 * Each does nothing or answers "nothing there", and goes when its owner
 * brings the real one.
 */
#include "game/bmove_input.h"

#include "actionmap.h"
#include "standin.h"
#include "weapon_graph_registry.h"
#include "game/player.h"
#include "lib/vars.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

// [SECTION] weapons, inventory and the active menu

QV_WEAK s32 weaponHasAimFlag(s32 weaponnum, s32 flag) { STANDIN(); (void)weaponnum; (void)flag; return 0; }
QV_WEAK s32 weaponHasFlag(s32 weaponnum, u32 flag) { STANDIN(); (void)weaponnum; (void)flag; return 0; }
QV_WEAK void amOpen(void) { STANDIN(); }
QV_WEAK void amClose(void) { STANDIN(); }
QV_WEAK void amSetSelectedSlot(s32 slotnum) { STANDIN(); (void)slotnum; }
QV_WEAK s32 bgunConsiderToggleGunFunction(s32 usedowntime, s32 trigpressed, s32 fromactivemenu, s32 ispc)
{
	STANDIN();
	(void)usedowntime;
	(void)trigpressed;
	(void)fromactivemenu;
	(void)ispc;
	return 0;
}
QV_WEAK void bgun0f0a8c50(void) { STANDIN(); }
QV_WEAK s32 invGetCount(void) { STANDIN(); return 0; }
QV_WEAK s32 invGetWeaponNumByIndex(s32 index) { STANDIN(); (void)index; return 0; }
QV_WEAK void invSetCurrentIndex(s32 index) { STANDIN(); (void)index; }
QV_WEAK s32 invHasDoubleWeaponIncAllGuns(s32 weapon1, s32 weapon2) { STANDIN(); (void)weapon1; (void)weapon2; return 0; }
QV_WEAK s32 invHasSingleWeaponIncAllGuns(s32 weaponnum) { STANDIN(); (void)weaponnum; return 0; }
QV_WEAK s32 currentPlayerGetDeviceState(s32 weaponnum) { STANDIN(); (void)weaponnum; return -1; }
QV_WEAK void currentPlayerSetDeviceActive(s32 weaponnum, s32 active) { STANDIN(); (void)weaponnum; (void)active; }
QV_WEAK void bgunEquipWeapon(s32 weaponnum) { STANDIN(); (void)weaponnum; }
QV_WEAK void bgunTickGameplay(s32 triggeron) { STANDIN(); (void)triggeron; }
QV_WEAK s32 bgunIsFiring(s32 handnum) { STANDIN(); (void)handnum; return 0; }
QV_WEAK f32 bgunGetNoiseRadius(s32 handnum) { STANDIN(); (void)handnum; return 0.0f; }
QV_WEAK void bgunSetSightVisible(u32 bits, s32 visible) { STANDIN(); (void)bits; (void)visible; }
QV_WEAK void currentPlayerZoomOut(f32 fovpersec) { STANDIN(); (void)fovpersec; }
QV_WEAK void currentPlayerZoomIn(f32 fovpersec) { STANDIN(); (void)fovpersec; }
QV_WEAK f32 currentPlayerGetGunZoomFov(void) { STANDIN(); return 0.0f; }
QV_WEAK void bgunCycleBack(void) { STANDIN(); }
QV_WEAK void bgunCycleForward(void) { STANDIN(); }
QV_WEAK void bgunSetAimType(u32 aimtype) { STANDIN(); (void)aimtype; }
QV_WEAK void bgunSwivel(f32 x, f32 y, f32 crossdamp, f32 aimdamp)
{
	STANDIN();
	(void)x;
	(void)y;
	(void)crossdamp;
	(void)aimdamp;
}
QV_WEAK void bgunSwivelWithDamp(f32 x, f32 y, f32 crossdamp) { STANDIN(); (void)x; (void)y; (void)crossdamp; }
QV_WEAK void bgunSwivelWithoutDamp(f32 x, f32 y) { STANDIN(); (void)x; (void)y; }
QV_WEAK struct weaponfunc *currentPlayerGetWeaponFunction(u32 hand) { STANDIN(); (void)hand; return nullptr; }
/* No weapon graphs without the graph runtime. */
QV_WEAK const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex)
{
	STANDIN();
	(void)weaponnum;
	(void)funcindex;
	return nullptr;
}

// [SECTION] props, pause and network

/* The action map's own use-hold threshold until props bring theirs. */
QV_WEAK s32 propGetActionUseHoldThresholdMs(void)
{
	STANDIN();
	return actionmapGetUseHoldThresholdMs();
}
QV_WEAK void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum)
{
	STANDIN();
	(void)playernum;
	(void)weaponnum;
}
QV_WEAK void mpPushPauseDialog(void) { STANDIN(); }
QV_WEAK void playerPause(s32 root) { STANDIN(); (void)root; }
QV_WEAK u32 netmsgSvcPlayerStatsWrite(struct netbuf *dst, struct netclient *cl)
{
	STANDIN();
	(void)dst;
	(void)cl;
	return 0;
}

} // extern "C"
