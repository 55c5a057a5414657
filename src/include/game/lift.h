#ifndef QV_GAME_LIFT_H
#define QV_GAME_LIFT_H
/*
 * Lifts, escalator steps and what they carry (src/game/props/lift.cpp): lifts
 * by number, their floor height and tiles, legs between stops, calls from
 * lift doors and buttons, and the carrying of riders.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/prop.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lift bits of flags. */
#define OBJFLAG_LIFTFROZEN         0x10000000
#define OBJFLAG_LIFTCARRYSIDEWAYS  0x20000000
#define OBJFLAG_LIFTFREEZENEXT     0x40000000
#define OBJFLAG_LIFTCHECKDESCENT   0x80000000u
/* Escalator step bits of flags. */
#define OBJFLAG_ESCASTEPZ          0x10000000
#define OBJFLAG_ESCASTEPNOFLOORCOL 0x00000400

typedef struct escastepkeyframe {
	s32 frame; /* ticks; -1 ends the table */
	coord pos;
} escastepkeyframe;

extern const escastepkeyframe g_EscaStepKeyframesX[7];
extern const escastepkeyframe g_EscaStepKeyframesZ[7];

void liftActivate(struct prop *prop, u8 liftnum);
struct prop *liftFindByPad(s16 padnum);
f32 liftGetY(liftobj *lift);
void liftUpdateTiles(liftobj *lift, s32 stationary);
void liftGoToStop(liftobj *lift, s32 stop);
void liftTick(struct prop *liftprop);
s32 doorCallLift(struct prop *doorprop, s32 allowclose);
void platformDisplaceProps(struct prop *platform, s16 *propnums, coord *prevpos, coord *newpos);
/* Objects and weapons resting on the platform (above it, inside its first geometry entry) take the
 * transform mtx, applied after their own matrix. */
void platformDisplaceProps2(struct prop *platform, Mtxf *mtx);
void escastepTick(struct prop *stepprop);

/* The server's lift message (weak stand-in until the network's lift messages land). */
/* The network library's (a weak reference: not every program has it). */
void netmsgSvcPropLiftWrite(struct prop *liftprop) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
