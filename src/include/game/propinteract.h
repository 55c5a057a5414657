#ifndef QV_GAME_PROPINTERACT_H
#define QV_GAME_PROPINTERACT_H
/*
 * Interaction (src/game/props/propinteract.cpp): which prop the current player
 * could use (the search over the props on screen, nearest first, with each
 * object's and door's own test of reach and facing), the use action by
 * prop type, and the use prompt's label, hold time and press style.
 *
 * Main thread only.
 */
#include "types.h"
#include "game/prop.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Object bits the use test reads. */
#define OBJFLAG3_GRABBABLE      0x00000002
#define OBJFLAG3_HACKABLE       0x00002000
#define OBJFLAG3_USABLE         0x00010000
#define OBJFLAG3_SHORTUSERANGE  0x00200000

/* The search: clears g_InteractProp, walks the on-screen props and returns what it chose (or null). */
struct prop *propFindForInteract(s32 usingeyespy);
/* The use action: 1 when nothing was found, else 0. */
s32 currentPlayerInteract(s32 eyespy);
/* One object's or weapon's use test; it may set g_InteractProp and always answers 1 (keep searching). */
s32 objTestForInteract(struct prop *prop);
/* The use action on an object: the tick operation to apply to it. */
s32 propobjInteract(struct prop *prop);
/* The object tests over the on-screen list for the data uplink; whether the walk ran to its end. */
s32 propFindForUplink(void);
/* The training-hub tag of the object on the hub stage, else 0. */
u32 propobjGetCiTagId(struct prop *prop);

/* The prompt of g_InteractProp: its label (null for none), the hold time of its use and its press style. */
const char *propInteractPromptLabel(void);
s32 propInteractPromptHoldThresholdMs(void);
s32 propInteractPromptPreferPressStyle(void);
/* The hold time that tells a tap of the use action from a hold. */
s32 propGetActionUseHoldThresholdMs(void);
f32 propGetInteractCastHalfAngleRad(void);
/* Clamped to 0..pi/2. */
void propSetInteractCastHalfAngleRad(f32 radians);

/* "Enter <name>" for a hoverbike object, else null. */
const char *propBuildEnterVehicleInteractLabel(struct defaultobj *obj);
/* The text's first segment (up to "|", a line end or the end, at most 71 characters) into buffer; its length. */
s32 propLangCopyTitleSegment(char *buffer, s32 size, s32 textid);
s32 propDefaultVehicleTitleLangId(struct defaultobj *obj);

/* The pickup sound of a weapon, for the current player. */
void weaponPlayPickupSound(s32 weaponnum);

#ifdef __cplusplus
}
#endif

#endif
