#ifndef QV_GAME_DOOR_H
#define QV_GAME_DOOR_H
/*
 * Doors (src/game/props/door.cpp, door_use.cpp): one open fraction per door,
 * groups of doors linked through `sibling` that always move together,
 * the portal each door shuts, the door sound table, ranges of automatic
 * doors, locks and the player's use.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/prop.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DOORMODE_IDLE       0
#define DOORMODE_OPENING    1
#define DOORMODE_CLOSING    2
#define DOORMODE_QUEUEDOPEN 3

#define DOORTYPE_SLIDE      0
#define DOORTYPE_SLIDE1     1
#define DOORTYPE_SLIDE2     2
#define DOORTYPE_SLIDE3     3
#define DOORTYPE_RISE       4
#define DOORTYPE_SWING      5
#define DOORTYPE_INPLACE6   6
#define DOORTYPE_INPLACE7   7
#define DOORTYPE_DROPOUT    8
#define DOORTYPE_SWINGZ     9
#define DOORTYPE_SWINGAXIS  10
#define DOORTYPE_BEAM       11

#define DOORFLAG_TALLBLOCK    0x0001
#define DOORFLAG_WINDOWED     0x0002
#define DOORFLAG_CLIPMESH     0x0004
#define DOORFLAG_MIRRORED     0x0008
#define DOORFLAG_AUTOMATIC    0x0010
#define DOORFLAG_BLOCKBUILT   0x0020
#define DOORFLAG_ROTATEDPAD   0x0040
#define DOORFLAG_SLIDES       0x0080
#define DOORFLAG_WIDEUSE      0x0100
#define DOORFLAG_LONGRANGE    0x0200
#define DOORFLAG_BLOCKONCLOSE 0x0800

#define OBJFLAG_UNUSABLE          0x02000000
#define OBJFLAG_DOORHASPORTAL     0x10000000
#define OBJFLAG_DOORSWINGREVERSED 0x20000000
#define OBJFLAG_DOORKEEPOPEN      0x40000000
#define OBJFLAG_DOORTWOWAY        0x80000000u

#define OBJFLAG2_DOORSILENTLOCK    0x00000004
#define OBJFLAG2_DOORTRIEDLOCKED   0x00000008
#define OBJFLAG2_USENEEDSLOS       0x00000800
#define OBJFLAG2_DOORBACKUNLOCKED  0x08000000
#define OBJFLAG2_DOORFRONTUNLOCKED 0x10000000
#define OBJFLAG2_DOORAIRLOCK       0x40000000
#define OBJFLAG2_DOORUSEALTAXES    0x80000000u

#define CHRHFLAG_BLOCKINGDOOR 0x00000010

/* The game's full turn and degree. */
#define DOOR_TURN   6.282185f
#define DOOR_DEGREE 0.017450513f

struct prop *doorInit(doorobj *door, coord *pos, Mtxf *mtx, RoomNum *rooms, coord *slide, coord *centre);
void doorTick(struct prop *doorprop);
void doorUpdatePortalIfWindowed(struct prop *doorprop, s32 playercount);
void doorSetMode(doorobj *door, s32 newmode);
void doorsRequestMode(doorobj *door, s32 newmode);
s32 doorIsClosed(doorobj *door);
s32 doorIsOpen(doorobj *door);
s32 doorIsPosInRange(doorobj *door, coord *pos, f32 distance, s32 isbike);
s32 doorIsObjInRange(doorobj *door, defaultobj *obj, s32 isbike);
s32 doorIsRangeEmpty(doorobj *door);
s32 posIsInFrontOfDoor(coord *pos, doorobj *door);
s32 vectorIsInFrontOfDoor(doorobj *door, coord *vec);
void doorGetBbox(doorobj *door, struct modelrodata_bbox *dst);
/* The door's placement: realrot with the prop's position, the local z axis flipped for mirrored doors. */
void doorGetMtx(doorobj *door, Mtxf *mtx);
void doorUpdateTiles(doorobj *door);
/* The drawing matrices: the door matrix, and the leaves or blades of the two-leaf and six-blade models. */
void doorInitMatrices(struct prop *doorprop);
void doorActivatePortal(doorobj *door);
void doorDeactivatePortal(doorobj *door);
/* Breaks a windowed door's glass: shards over its pane, its wall hits gone, the glass toggle off. */
void doorDestroyGlass(doorobj *door);
void doorPlayOpeningSound(s32 soundtype, struct prop *prop);
void doorPlayClosingSound(s32 soundtype, struct prop *prop);
void doorPlayOpenedSound(s32 soundtype, struct prop *prop);
void doorPlayClosedSound(s32 soundtype, struct prop *prop);
f32 gasGetDoorFrac(s32 tag_id);
s32 doorIsOpenOrOpening(s32 tag_id);

/* Use, locks and automatic opening. */
void doorsActivate(struct prop *doorprop, s32 allowliftclose);
void doorsCheckAutomatic(void);
s32 propdoorInteract(struct prop *doorprop);
/* The use search's candidate test: 0 when the door became g_InteractProp, 1 when it is no candidate. */
s32 doorTestForInteract(struct prop *doorprop);
s32 doorIsUnlocked(struct prop *playerprop, struct prop *doorprop);
void doorsChooseSwingDirection(struct prop *chrprop, doorobj *door);

/* Services of other subsystems (weak stand-ins in door_standins.cpp until they land). */
s32 doorIsPadlockFree(doorobj *door);
/* The network library's (a weak reference: not every program has it). */
void netmsgSvcPropDoorWrite(struct prop *doorprop, s32 clientnum) __attribute__((weak));
s32 glassCalculateOpacity(coord *pos, f32 xludist, f32 opadist, f32 arg3);
/* Gives the object a projectile record so that it flies (hidden OBJHFLAG_PROJECTILE when it has one). */
void func0f0685e4(struct prop *prop);

/* The run-time data of a windowed door's glass toggle (part 1); null, logged under site, when missing. */
void *doorGetWindowedDoorToggleRwData(struct model *m, const char *site);

#ifdef __cplusplus
}
#endif

#endif
