#ifndef QV_GAME_WEAPONOBJ_H
#define QV_GAME_WEAPONOBJ_H
/*
 * Weapons as things in the world (lying about, held, thrown, planted or
 * fired), the hats characters wear and the run-time ammo crates: their slot
 * pools, creation for characters, hands and muzzle flash, the proximity
 * table, remote detonation and the per-frame weapon tick with its fuses.
 */
#include "types.h"
#include "game/prop.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct modeldef;
struct model;
struct skeleton;

/* Weapon object flags (flags, flags2, flags3). */
#define OBJFLAG_WEAPON_LEFTHANDED   0x10000000
#define OBJFLAG_WEAPON_NOTINHAND    0x20000000
#define OBJFLAG_WEAPON_NOAMMO       0x40000000
#define OBJFLAG_WEAPON_ISDUAL       0x80000000u
#define OBJFLAG2_WEAPON_BIGEXPLOSION 0x80000000u
#define OBJFLAG3_CANFADEOUT         0x00000080

/* How many proximity devices characters' positions can reach, and the weapons on screen a
 * frame keeps before the next fading-capable one starts to fade. */
#define WEAPON_MAX_PROXIES 120
#define WEAPON_MAX_ONSCREEN_HARDFREEABLE 20

/* Skeletons of the Zozevo and of guns held by characters (with their muzzle parts 0 and 2);
 * null until the model import installs them. */
extern struct skeleton *g_SkelZozevo;
extern struct skeleton *g_SkelChrGun;

// [SECTION] slots and creation (weaponobj.cpp)

weaponobj *weaponCreate(s32 musthaveprop, s32 musthavemodel, struct modeldef *def);
weaponobj *func0f08a364(void);
/* Makes a record taken from the slots a fresh weapon object (type, model number, set-up pad, flags, identity
 * rotation, undamaged, no dual weapon, no timer); its gun settings are left to the caller. */
void weaponResetRecord(weaponobj *weapon, s32 modelnum, s32 pad, u32 flags, u32 flags3);
struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, weaponobj *obj,
	struct modeldef *modeldef);
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags);
weaponobj *weaponCreateProjectileFromGset(s32 modelnum, struct gset *gset, struct chrdata *chr);
weaponobj *weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, struct chrdata *chr);
/* Sets the timer (240ths) of a weapon prop's object; nothing for any other prop. */
void propSetTimer240(struct prop *prop, s32 timer240);
struct prop *func0f08adc8(weaponobj *weapon, struct modeldef *modeldef, struct prop *prop, struct model *model);
struct prop *func0f08ae0c(weaponobj *weapon, struct modeldef *modeldef);
struct prop *func0f08b108(weaponobj *weapon, struct chrdata *chr, struct modeldef *modeldef, struct prop *prop,
	struct model *model);
void func0f08b208(weaponobj *weapon, struct chrdata *chr);
void func0f08b25c(weaponobj *weapon, struct chrdata *chr);

// [SECTION] hands and muzzle flash (weaponobj.cpp)

s32 chrEquipWeapon(weaponobj *weapon, struct chrdata *chr);
void propweaponSetDual(weaponobj *weapon1, weaponobj *weapon2);
void weaponDeleteFromChr(struct chrdata *chr, s32 hand);
s32 weaponSetGunfireVisible(struct prop *prop, s32 visible, RoomNum room);
s32 weaponIsGunfireVisible(struct prop *prop);

// [SECTION] proximity, remote detonation and lookups (weaponobj.cpp)

void weaponRegisterProxy(weaponobj *weapon);
void weaponUnregisterProxy(weaponobj *weapon);
void coordTriggerProxies(coord *pos, s32 arg1);
void chrsTriggerProxies(void);
void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum);
weaponobj *weaponFindChildByWeaponNum(s32 weaponnum, struct prop *prop);
weaponobj *weaponFindLanded(s32 weaponnum);
/* The graphs of a custom weapon's object (null below the catalog slots or when the graph has none): the projectile
 * graph of the function it was fired or thrown with, that graph when it has an impact consumed on hit, the entity
 * graph of that function, and that graph when it has a sticky device. */
const struct weapon_graph_projectile_runtime_t *weaponGetCustomProjectileGraph(weaponobj *weapon);
const struct weapon_graph_projectile_runtime_t *weaponGetContactImpactGraph(weaponobj *weapon);
const struct weapon_graph_entity_runtime_t *weaponGetEntityGraphForGameplay(weaponobj *weapon);
const struct weapon_graph_entity_runtime_t *weaponGetStickyDeviceGraph(weaponobj *weapon);
/* A custom weapon's steered or homing rocket, which goes off on what it strikes as the built-in rockets do. */
s32 weaponIsCustomRocket(weaponobj *weapon);
s32 weaponGraphTicks60To240(s32 ticks60);
s32 weaponGraphClampTicks240(s32 ticks240);

// [SECTION] player drops (weaponobj_drop.cpp)

/* A weapon for the current player thrown into the world; null on a client or when none could be made. */
struct prop *weaponCreateForPlayerDrop(s32 weaponnum);
void currentPlayerDropAllItems(void);

// [SECTION] the tick (weaponobj_tick.cpp)

/* Returns TICKOP_NONE. */
s32 weaponTick(struct prop *prop);

// [SECTION] hats and ammo crates (hat.cpp)

hatobj *hatCreate(s32 musthaveprop, s32 musthavemodel, struct modeldef *def);
hatobj *func0f08a6fc(void);
struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags);
struct prop *hatApplyToChr(hatobj *hat, struct chrdata *chr, struct modeldef *modeldef, struct prop *prop,
	struct model *model);
struct prop *hatLoadAndApplyToChr(hatobj *hat, struct chrdata *chr);
void hatAssignToChr(hatobj *hat, struct chrdata *chr);
s32 hatGetType(struct prop *prop);
ammocrateobj *ammocrateAllocate(void);

// [SECTION] thrown laptops (laptop.cpp)

#define THROWNLAPTOP_MAX_SLOTS 12

/* The weapon-graph settings of one player slot's sentry. */
typedef struct thrownlaptoplatch {
	s32 valid;
	s32 fireinterval;     /* ticks between shots */
	s32 alternate;        /* alternate muzzles; -1 not given */
	s32 beaminterval;     /* ticks between beams */
	s32 ffsuppress;       /* friendly-fire suppression; -1 not given */
	s32 pickuprecover;    /* may be picked up again; -1 not given */
	s32 recoverweaponnum; /* given back on pickup */
	s32 recoverammonone;  /* 1: no ammunition given back */
	s32 pickupsound;      /* 0 none */
	s32 interactanyone;   /* 1: not only the owner may interact */
	s32 ownerdeathmode;   /* 0 nothing, 1 explode, 2 delete */
} thrownlaptoplatch;

extern thrownlaptoplatch g_ThrownLaptopLatch[THROWNLAPTOP_MAX_SLOTS];

/* A sentry for the thrower's slot from a thrown laptop (null gset: the plain laptop gun); null when the slot is
 * out of range, the graph allows none or refuses a second, or no prop or model could be had. */
autogunobj *laptopDeploy(s32 modelnum, struct gset *gset, struct chrdata *chr);
/* The latch entry of one of the slots' records; null for any other record. */
thrownlaptoplatch *thrownLaptopLatchGet(autogunobj *laptop);
void thrownLaptopLatchResetAll(void);

// [SECTION] pushes between objects and the slide (propobj_push.cpp, propobj_slide.cpp)

/* A push from a contact at pos along dir by a mover of that velocity. */
void func0f082e84(struct defaultobj *obj, coord *pos, coord *dir, coord *velocity, s32 addrotation);
/* After a blocked move: pushes the obstacle when it is a pushable object; the rebound scale (0.5 after a
 * push, else 1). */
f32 objCollide(struct defaultobj *movingobj, coord *disp, f32 rotation);
/* Puts the object into the slide with that speed (per 60th) and spin (radians per 60th), set or added;
 * nothing when no projectile record can be had. */
void objApplyMomentum(struct defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation);
/* One tick of the slide of an object whose projectile is sliding; 1. */
s32 objTickPushedSlide(struct defaultobj *obj);

#ifdef __cplusplus
}
#endif

#endif
