#ifndef QV_GAME_BGUN_H
#define QV_GAME_BGUN_H
/*
 * The current player's guns as the rest of the game asks about them:
 * weapon and function lookups (graph values first), the weapon-graph
 * properties of guns and projectiles, equip requests and the automatic
 * switch, ammunition, and the trigger and gun-function toggles.
 *
 * Weapon numbers 0..85 are the game's own, 86..95 the catalog's custom
 * slots; every lookup answers "nothing" for a number without a definition.
 */
#include "types.h"
#include "game/guntypes.h"
#include "game/weapontypes.h"
#include "lib/mathtypes.h"
#include "weapon_graph_registry.h"

#ifdef __cplusplus
extern "C" {
#endif

struct weaponobj;

#define NUM_AMMOTYPES 33

typedef struct ammotype {
	s32 capacity;
	u32 unk04;
	f32 unk08;
} ammotype;

extern ammotype g_AmmoTypes[NUM_AMMOTYPES];
extern const s32 g_AutoSwitchWeaponsPrimary[35];
extern const s32 g_AutoSwitchWeaponsSecondary[7];

// [SECTION] weapon and function lookups (bgun_lookup.cpp)

struct weapon *weaponFindById(s32 itemid);
struct weaponfunc *weaponGetFunctionById(u32 weaponnum, u32 which);
struct weaponfunc *gsetGetWeaponFunction(struct gset *gset);
struct weaponfunc *gsetGetWeaponFunction2(struct gset *gset);
struct weaponfunc *weaponGetFunction(struct gset *gset, s32 which);
struct weaponfunc *currentPlayerGetWeaponFunction(u32 hand);
s32 weaponGetNumFunctions(u32 weaponnum);
struct invaimsettings *gsetGetAimSettings(struct gset *gset);
struct inventory_ammo *weaponGetAmmoByFunction(u32 weaponnum, u32 funcnum);
struct inventory_ammo *gsetGetAmmoDefinition(struct gset *gset);
s32 handGetCasingEject(struct gset *gset);
struct weapon *currentPlayerGetWeaponPos(struct coord *pos);
f32 handGetXShift(s32 handnum);
/* The hand's base x position: the weapon's posx, mirrored for the left hand, shifted in a vertical split. */
f32 func0f0b131c(s32 hand);
s32 weaponHasFlag(s32 itemid, u32 flag);
s32 weaponHasAimFlag(s32 weaponnum, u32 flag);
s32 weaponHasAmmoFlag(s32 weaponnum, s32 funcnum, u32 flag);
s32 weaponGetFileNum(s32 weaponnum);
s32 weaponGetFileNum2(s32 weaponnum);
void gsetPopulateFromCurrentPlayer(s32 handnum, struct gset *gset);
f32 gsetGetDamage(struct gset *gset);
f32 gsetGetImpactForce(struct gset *gset);
s32 gsetGetSinglePenetration(struct gset *gset);
s32 gsetGetFireslotDuration(struct gset *gset);
s32 gsetGetSingleShootSound(struct gset *gset);
s32 gsetHasFunctionFlags(struct gset *gset, u32 flags);
s32 weaponGetNumTicksPerShot(u32 weaponnum, u32 funcindex);
void gsetGetNoiseSettings(struct gset *gset, struct noisesettings *dst);
struct guncmd *handGetEquipAnim(struct gset *gset);
struct guncmd *handGetUnequipAnim(struct gset *gset);
struct guncmd *gsetGetPriToSecAnim(struct gset *gset);
struct guncmd *gsetGetSecToPriAnim(struct gset *gset);
f32 currentPlayerGetGunZoomFov(void);
void currentPlayerZoomIn(f32 fovpersec);
void currentPlayerZoomOut(f32 fovpersec);
u32 currentPlayerGetSight(void);
s32 currentPlayerGetDeviceState(s32 weaponnum);
void currentPlayerSetDeviceActive(s32 weaponnum, s32 active);

// [SECTION] weapon-graph properties (weapongraph_props.cpp)

const weapon_graph_held_function_t *bgunGetHeldGraph(const struct gset *gset);
const weapon_graph_projectile_runtime_t *bgunGetProjectileGraph(const weapon_graph_held_function_t *held);
const weapon_graph_entity_runtime_t *bgunGetEntityGraph(const weapon_graph_held_function_t *held);
s32 bgunGetFunctionTypeFromGraph(const struct weaponfunc *func, const weapon_graph_held_function_t *held);
s32 bgunGetAmmoIndexFromGraph(const struct weaponfunc *func, const weapon_graph_held_function_t *held);
s32 bgunGetProjectileModelnumFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback);
s32 bgunGetThrownModelnumFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, const weapon_graph_entity_runtime_t *entity, s32 fallback);
f32 bgunGetProjectileScaleFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback);
f32 bgunGetProjectileSpeedFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback);
s32 bgunGetProjectileTravelFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback);
s32 bgunGetProjectileTimerFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, s32 fallback);
s32 bgunGetActivationTimeFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, const weapon_graph_entity_runtime_t *entity, s32 fallback);
f32 bgunGetProjectileReflectFromGraph(const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile, f32 fallback);
s32 bgunGetProjectileSoundFromGraph(const weapon_graph_held_function_t *held, s32 fallback);
u32 bgunGetProjectileFlagsFromGraph(u32 fallback, const weapon_graph_held_function_t *held,
	const weapon_graph_projectile_runtime_t *projectile);
s32 bgunGraphTicks60To240(s32 ticks60);
s32 bgunGraphClampTicks240(s32 ticks240);
void bgunApplyEntityGraphToWeapon(struct weaponobj *weapon, const weapon_graph_entity_runtime_t *entity);
s32 bgunShouldRenderLasersight(const struct hand *hand);

// [SECTION] equip, cycle, automatic switch and ammunition (bgun_equip.cpp)

void bgunEquipWeapon(s32 weaponnum);
void bgunEquipWeapon2(s32 handnum, s32 weaponnum);
s32 bgunGetSwitchToWeapon(s32 handnum);
void bgunCycleForward(void);
void bgunCycleBack(void);
void bgunSwitchToPrevious(void);
void bgunAutoSwitchWeapon(void);
char *bgunGetName(s32 weaponnum);
char *bgunGetShortName(s32 weaponnum);
s32 bgunGetNameId(s32 weaponnum);
s32 bgunGetAmmoCount(s32 ammotype);
s32 bgunGetReservedAmmoCount(s32 ammotype);
s32 bgunHasAmmoForWeapon(s32 weaponnum);
s32 bgunGetCapacityByAmmotype(s32 ammotype);
s32 bgunAmmotypeAllowsUnlimitedAmmo(u32 ammotype);
s32 bgunGetAmmoTypeForWeapon(u32 weaponnum, u32 func);
s32 bgunGetAmmoQtyForWeapon(u32 weaponnum, u32 func);
void bgunSetAmmoQtyForWeapon(u32 weaponnum, u32 func, u32 quantity);
s32 bgunGetAmmoCapacityForWeapon(s32 weaponnum, s32 func);
void bgunSetAmmoQuantity(s32 ammotype, s32 quantity);
void bgunGiveMaxAmmo(s32 force);
void bgunReloadIfPossible(s32 handnum);
s32 bgun0f0a1a10(s32 weaponnum);
void bgunSetGunAmmoVisible(u32 reason, s32 enable);
void bgunResetAbmag(struct abmag *abmag);

// [SECTION] trigger and gun functions (bgun_funcs.cpp)

void bgunSetTriggerOn(s32 handnum, s32 on);
s32 bgunIsUsingSecondaryFunction(void);
s32 bgunConsiderToggleGunFunction(s32 usedowntime, s32 trigpressed, s32 fromactivemenu, s32 fromdedicatedbutton);
void bgun0f0a8c50(void);
void bgunSetPassiveMode(s32 enable);
/* True when the function is no usable fall-back (it cannot stand in for a dry one). */
s32 bgun0f0990b0(struct weaponfunc *func, struct weapon *weapon);
void bgunSetSightVisible(u32 reason, s32 visible);

// [SECTION] services of the hands (the hand state machine)

s32 bgunIsFiring(s32 handnum);

// [SECTION] the weapon tick and hand states (bgun_tick.cpp)

/* Hand states (hand.state); a value without a tick does nothing. */
#define HANDSTATE_IDLE        0
#define HANDSTATE_RELOAD      1
#define HANDSTATE_2           2
#define HANDSTATE_ATTACKEMPTY 3
#define HANDSTATE_ATTACK      4
#define HANDSTATE_CHANGEGUN   5
#define HANDSTATE_CHANGEFUNC  7
#define HANDSTATE_AUTOSWITCH  8

/* The arm pitch of a fully lowered gun (radians). */
#define BGUN_ARMPITCH_LOWERED 0.8725257f

void bgunTickGameplay(s32 triggeron);
void bgunTickHand(s32 handnum);
s32 bgunTickInc(struct handweaponinfo *info, s32 handnum, s32 lvupdate);
s32 bgunSetState(s32 handnum, s32 state);
s32 bgunTickIncIdle(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncAutoSwitch(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncAttackEmpty(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncChangeFunc(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncState2(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickSwitch(void);
void bgunGetWeaponInfo(struct handweaponinfo *info, s32 handnum);
s32 bgunIsReadyToSwitch(s32 handnum);
s32 bgunCanFreeWeapon(s32 handnum);
/* Clip status of one function: -1 cannot fire or reload, 0 must reload, 1 can fire and reload,
 * 2 can fire but not reload, 3 full or needs no ammunition. */
s32 bgun0f098ca0(s32 funcnum, struct handweaponinfo *info, struct hand *hand);
s32 bgun0f099008(s32 handnum);
s32 bgun0f099188(struct hand *hand, s32 gunfunc);
s32 bgunGetMinClipQty(s32 weaponnum, s32 funcnum);
s32 bgunGetAttackType(s32 handnum);
s32 bgunIsReloading(struct hand *hand);
s32 bgunIsLoaded(void);

// [SECTION] weapon change and reload (bgun_change.cpp)

s32 bgunTickIncChangeGun(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncReload(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickSwitch2(void);
void bgunFreeWeapon(s32 handnum);
void bgun0f098df8(s32 weaponfunc, struct handweaponinfo *info, struct hand *hand, u8 onebullet, u8 checkunequipped);
void bgun0f098f8c(struct handweaponinfo *info, struct hand *hand);
s32 bgunGetUnequippedReloadIndex(s32 weaponnum);
void bgunTickUnequippedReload(void);
s32 bgun0f09bf44(s32 handnum);

// [SECTION] reset, stop, death and disarm (bgun_reset.cpp)

void bgunReset(void);
void bgunStop(void);
void bgunHandlePlayerDead(void);
void bgunDisarm(struct prop *attackerprop);
s32 bgunIsMissionCritical(s32 weaponnum);

// [SECTION] attack states (bgun_attack.cpp)

s32 bgunTickIncAttack(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate);
s32 bgunTickIncAttackingShoot(struct handweaponinfo *info, s32 handnum, struct hand *hand);
s32 bgunTickIncAttackingThrow(s32 handnum, struct hand *hand);
s32 bgunTickIncAttackingMelee(s32 handnum, struct hand *hand);
s32 bgunTickIncAttackingSpecial(struct hand *hand);
/* The fire decision: 1 fire and go on, 2 fire this last shot, 0 wait, -1 stop. */
s32 bgun0f09a3f8(struct hand *hand, struct weaponfunc *func);
/* Takes the shots of the frame. */
void bgun0f09a6f8(struct handweaponinfo *info, s32 handnum, struct hand *hand, struct weaponfunc *func);
/* The recoil step; true when the shooting attack is over. */
s32 bgun0f09aba4(struct hand *hand, struct handweaponinfo *info, s32 handnum, struct weaponfunc *func);
void bgunRumble(s32 handnum, s32 weaponnum);

// [SECTION] aim (bgun_aim.cpp; the swivel calls are declared with the movement input)

void bgunSetAimPos(struct coord *pos);
void bgunSetAimType(u32 aimtype);
void bgunSetHitPos(struct coord *pos);
/* Operation 0 forgets both hands' laser dot. */
void bgun0f0a9494(s32 operation);
/* Operation 0 stores the laser dot when the point lies within 100000 on each axis. */
void bgun0f0a94d0(s32 operation, struct coord *pos, struct coord *rot);

// [SECTION] hand animation and sway (bgun_hands.cpp)

void bgunStartAnimation(struct guncmd *cmds, s32 hand, struct hand *handptr);
/* Whether the command's condition holds for the hand's setting. */
s32 bgun0f098884(struct guncmd *cmd, struct gset *gset);
/* The current frame of the playing list (counted from its end when it plays backwards). */
f32 bgun0f09815c(struct hand *hand);
/* True once the playing animation has reached the cue. */
s32 bgun0f098a44(struct hand *hand, s32 time);
s32 bgunIsAnimBusy(struct hand *hand);
void bgunResetAnim(struct hand *hand);
void bgunInitHandAnims(void);
void bgunSetArmPitch(struct hand *hand, f32 angle);
void bgunCalculateBlend(s32 hand);
void bgunUpdateBlend(struct hand *hand, s32 handnum);
/* Sway from the movement: breathing and four movement amounts. */
void bgun0f09d8dc(f32 breathing, f32 alpha, f32 beta, f32 gamma, f32 delta);
/* The per-frame animation step of a hand's gun model. */
void bgun0f0981e8(struct hand *hand, struct modeldef *modeldef);
s32 bgunTestGunVisCommand(struct gunviscmd *cmd, struct hand *hand);
void bgunSetPartVisible(s16 partnum, s32 visible, struct hand *hand, struct modeldef *modeldef);
void bgunExecuteGunVisCommands(struct hand *hand, struct modeldef *modeldef, struct gunviscmd *cmd);
/* The weapon's part visibility for this frame (commands, part 66, visible cartridges). */
void bgun0f098030(struct hand *hand, struct modeldef *modeldef);

// [SECTION] services the hand states call (gun memory, shots, sight)

void bgunStartSlide(s32 handnum);
void bgunTickLoad(void);
void bgunSetGunMemWeapon(s32 weaponnum);
u32 bgunCalculateGunMemCapacity(void);
void bgunFreeHeldRocket(s32 handnum);
void bgunDecreaseNoiseRadius(void);
void bgun0f0abd30(s32 handnum);
void func0f0d7364(void);

#ifdef __cplusplus
}
#endif

#endif
