#ifndef QV_GAME_HOVER_H
#define QV_GAME_HOVER_H
/*
 * Vehicles that move by themselves or float (src/game/props/hover.cpp,
 * hovercar.cpp, chopper.cpp): hover props and hoverbikes that hold a
 * height over the ground, hover cars on the stage's pad paths, the attack
 * chopper and the dropship's interior.
 */
#include "types.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;

/* Per-type bits of defaultobj.flags on these types. */
#define OBJFLAG_HOVERFLAT            0x10000000
#define OBJFLAG_HOVERALTPUSH         0x20000000
#define OBJFLAG_HOVERBIKECOASTING    0x40000000
#define OBJFLAG_HOVERSETTLING        0x80000000
#define OBJFLAG_HOVERCARINSTANTTURN  0x20000000
#define OBJFLAG_CHOPPERINSTANTTURN   0x20000000
#define OBJFLAG_DROPSHIPHIDEINTERIOR 0x10000000

#define HOVFLAG_SNAPTOGROUND 0x01

#define PATHFLAG_LOOP     0x01
#define PATHFLAG_HOVERCAR 0x02
#define PATHFLAG_TAKEN    0x04

/* One row of the hover types: heights in units, angles in radians, speeds per 60th. */
typedef struct hovtype {
	f32 bobymid, bobyminradius, bobyrandradius, bobyaccel, bobymaxspeed;
	f32 bobpitchminangle, bobpitchrandangle, bobpitchaccel, bobpitchmaxspeed;
	f32 bobrollminangle, bobrollrandangle, bobrollaccel, bobrollmaxspeed;
} hovtype;

#define HOVTYPE_COUNT 5
extern hovtype g_HovTypes[HOVTYPE_COUNT];

// [SECTION] hover props and hoverbikes (hover.cpp)

s32 objIsHoverpropOrBike(defaultobj *obj);
f32 hoverpropGetTurnAngle(defaultobj *obj);
void hoverpropSetTurnAngle(defaultobj *obj, f32 angle);
f32 objGetHovBobOffsetY(defaultobj *obj);
/* Finds the ground under pos (rooms -1 ended) and stores it in h->ground. */
void hovUpdateGround(defaultobj *obj, hov *h, coord *pos, RoomNum *rooms, f32 rot[3][3]);
void hovTick(defaultobj *obj, hov *h);
void hoverpropTick(struct prop *prop, s32 moved);
void hoverbikeTick(struct prop *prop, s32 moved);
void hoverbikeUpdateMovement(hoverbikeobj *bike, f32 speedforwards, f32 speedsideways, f32 speedtheta);
s32 currentPlayerTryMountHoverbike(struct prop *prop);
/* The collision result of moving by (d.x, d.z) while turning by angle: 1 free. apply: make a free move. */
s32 func0f072144(defaultobj *obj, coord *delta, f32 angle, s32 apply);

// [SECTION] hover cars (hovercar.cpp)

void hovercarFindNextPath(hovercarobj *car);
void hovercarStartNextPath(hovercarobj *car);
void hovercarIncrementStep(hovercarobj *car);
void hovercarTick(struct prop *prop);

// [SECTION] chopper and dropship (chopper.cpp)

chopperobj *chopperFromHovercar(defaultobj *obj);
struct prop *chopperGetTargetProp(chopperobj *chopper);
void chopperSetTarget(defaultobj *obj, u32 chrnum);
s32 chopperAttack(chopperobj *obj);
s32 chopperStop(chopperobj *obj);
s32 chopperSetArmed(defaultobj *obj, s32 armed);
void chopperRestartTimer(defaultobj *obj);
f32 chopperGetTimer(chopperobj *chopper);
void chopperSetMaxDamage(chopperobj *chopper, s32 maxdamage);
s32 chopperCheckTargetInFov(defaultobj *obj, u8 fov);
s32 chopperCheckTargetInSight(defaultobj *obj);
void chopperFireRocket(chopperobj *chopper, s32 side);
void chopperIncrementMovement(struct prop *prop, f32 goalroty, f32 goalrotx, coord *dir, s32 firing);
void chopperIncrementBarrel(struct prop *prop, s32 firing);
f32 func0f07b164(coord *p1, coord *p2, coord *p3, coord *out);
void chopperTickIdle(struct prop *prop);
void chopperTickPatrol(struct prop *prop);
void chopperTickCombat(struct prop *prop);
void chopperTickFall(struct prop *prop);
/* The per-frame dispatch by attack mode. */
void chopperTick(struct prop *prop);
void chopperInitMatrices(struct prop *prop);
void dropshipUpdateInterior(struct prop *prop);

/* A shot or rocket of a gun without hands (fireslot null for rockets). */
void projectileCreate(struct prop *fromprop, fireslotthing *fireslot, coord *pos, coord *dir, u8 weaponnum,
	struct prop *targetprop);

#ifdef __cplusplus
}
#endif

#endif
